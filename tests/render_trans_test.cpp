// Transformation pipeline: selection by detail level and selection, culling by the bounding
// sphere (depth and sides), back faces, outcodes on the boundary, projection values and
// rounding, own matrices, clipped vertices projected at the end of the frame, and the
// editor's wireframe projection.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "3d_clip.h"
#include "3d_trans.h"
#include "3d_vecs.h"
#include "render_frame.h"
#include "render_scene.h"

namespace {

using namespace render_test;

class Trans : public testing::Test {
protected:
    void SetUp() override
    {
        make_frame(320, 150);
        CLIP_V = 10.0f;
        CLIP_H = 1200.0f;
        init_clip_vol();
        detail_level = 3;
        show_all_objects = 1;
        selected_object = 0;
        init_3d_transformation();
    }
    void TearDown() override { clear_scene(); }

    // The camera transform of these tests: none (model space is camera space).
    void transform()
    {
        init_3d_transformation();
        do_3d_transformation(EANGLE, EVECTOR, EVECTOR, EVECTOR1);
        finish_3d_transformation();
    }
};

// A triangle in the plane z whose corners run counter-clockwise on screen; its bounding
// sphere has radius 5.
OBJECT* visible_triangle(const char* name, float z = 100.0f)
{
    OBJECT* o = add_object(name, {vec(0, 0, z), vec(0, 6, z), vec(8, 6, z)});
    add_face(o, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, nullptr);
    finish_object(o);
    return o;
}

TEST_F(Trans, DetailLevelSelectsObjects)
{
    detail_level = 1;
    for (uint32_t level : {2u, 0u, 1u})
        visible_triangle("t")->detail_level = level;
    transform();
    EXPECT_EQ(object_list.objects[0].flags & 1, 1u);
    EXPECT_EQ(object_list.objects[1].flags & 1, 0u);
    EXPECT_EQ(object_list.objects[2].flags & 1, 0u);
}

TEST_F(Trans, OnlyTheSelectedObjectWhenNotShowingAll)
{
    for (int i = 0; i < 5; i++)
        visible_triangle("t");
    object_list.objects[3].vertices[0].p[0] = 12345.0f; // untouched unless transformed
    object_list.objects[1].vertices[0].p[0] = 12345.0f;
    show_all_objects = 0;
    selected_object = 3;
    transform();
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(object_list.objects[i].flags & 1, i == 3 ? 0u : 1u) << i;
    EXPECT_NE(object_list.objects[3].vertices[0].p[0], 12345.0f);
    EXPECT_EQ(object_list.objects[1].vertices[0].p[0], 12345.0f);
}

TEST_F(Trans, DepthCullingWithTheRadius)
{
    const float r = 5.0f; // centre z = clip Z - 256
    struct Case {
        float z_minus_r; // clip-space Z of the centre minus the radius
        bool culled;
    } cases[] = {{CLIP_H, false}, {CLIP_H + 0.5f, true}, {500.0f, false}};
    for (const Case& c : cases) {
        clear_scene();
        visible_triangle("t", c.z_minus_r + r - 256.0f);
        transform();
        EXPECT_EQ(object_list.objects[0].flags & 1, c.culled ? 1u : 0u) << c.z_minus_r;
    }
    // In front of the near plane by more than the radius.
    clear_scene();
    visible_triangle("t", CLIP_V - r - 1.0f - 256.0f);
    transform();
    EXPECT_EQ(object_list.objects[0].flags & 1, 1u);
}

// Whole objects beside the view: at centre depth Z = 356 (camera z 100) the right plane
// lies at camera x = 356 * 159 / 256 = 221.1; a triangle whose bounding sphere (radius 5)
// lies wholly beyond it is culled (its vertices stay untouched), one whose sphere reaches
// back across is kept. The planes are slanted, so the sphere clears the right plane only
// with its centre 5 * 1.90 / 1.61 = 5.9 beyond the edge.
TEST_F(Trans, ObjectsBesideTheViewAreCulled)
{
    const float edge = 356.0f * 159.0f / 256.0f;
    struct Case {
        float x, y; // centre of a triangle of radius 5 at camera z 100
        bool culled;
    } cases[] = {
        {edge + 6.5f, 0, true},  {edge + 4.0f, 0, false},   // right
        {-edge - 6.5f, 0, true}, {-edge - 4.0f, 0, false},  // left
        {0, 356.0f * 74 * 1.2f / 256 + 6, true}, {0, 356.0f * 74 * 1.2f / 256 + 4, false}, // bottom
        {0, -356.0f * 74 * 1.2f / 256 - 6, true}, {0, 0, false},
    };
    for (const Case& c : cases) {
        clear_scene();
        OBJECT* o = add_object("t", {vec(c.x - 4, c.y - 3, 100), vec(c.x - 4, c.y + 3, 100),
                                     vec(c.x + 4, c.y + 3, 100)});
        add_face(o, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, nullptr);
        finish_object(o);
        o->vertices[0].p[0] = 12345.0f;
        transform();
        EXPECT_EQ(o->flags & 1, c.culled ? 1u : 0u) << c.x << ", " << c.y;
        EXPECT_EQ(o->vertices[0].p[0] == 12345.0f, c.culled) << c.x << ", " << c.y;
    }
}

// The sphere test never culls an object with a point inside the view: for random boxes
// under random rotations, scalings and shifts, every culled box has all its corners beyond
// one side plane (by the outcodes the clipper would use).
TEST_F(Trans, CulledObjectsHaveEveryCornerBesideTheView)
{
    std::mt19937 rng(19);
    auto rnd = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    int culled = 0, kept = 0;
    for (int i = 0; i < 4000; i++) {
        clear_scene();
        const VECTOR c = vec(rnd(-900, 900), rnd(-600, 600), rnd(-200, 1000));
        const VECTOR h = vec(rnd(1, 200), rnd(1, 200), rnd(1, 200));
        std::vector<VECTOR> corners;
        for (int k = 0; k < 8; k++)
            corners.push_back(vec(c.p[0] + (k & 1 ? h.p[0] : -h.p[0]), c.p[1] + (k & 2 ? h.p[1] : -h.p[1]),
                                  c.p[2] + (k & 4 ? h.p[2] : -h.p[2])));
        OBJECT* o = add_object("box", corners);
        finish_object(o);
        MATRIX m;
        create_rotation_matrix(&m, ANGLE{{rnd(-3, 3), rnd(-3, 3), rnd(-3, 3)}},
                               vec(rnd(0.3f, 3), rnd(0.3f, 3), rnd(0.3f, 3)), vec(rnd(-300, 300), 0, 0),
                               vec(0, rnd(-300, 300), rnd(0, 600)));
        if (!object_beside_view(*o, m)) {
            kept++;
            continue;
        }
        culled++;
        mul_vector_matrix(o->vertices, o->vectors, m, 8);
        prepare_for_clip(o->vertices, 8);
        uint32_t common = OUT_LEFT | OUT_RIGHT | OUT_TOP | OUT_BOTTOM;
        for (int k = 0; k < 8; k++)
            common &= o->vertices[k].flags;
        ASSERT_NE(common, 0u) << "box " << i << " was culled with a corner inside";
    }
    EXPECT_GT(culled, 500);
    EXPECT_GT(kept, 500);
}

TEST_F(Trans, BackFacesAndCollinearFaces)
{
    OBJECT* o = add_object("t", {vec(0, 0, 100), vec(0, 1, 100), vec(1, 1, 100), vec(1, 0, 100),
                                 vec(2, 2, 100)});
    add_face(o, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, nullptr); // counter-clockwise on screen
    add_face(o, {{0, 0, 0}, {3, 0, 0}, {2, 0, 0}}, nullptr); // clockwise: turned away
    add_face(o, {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}}, nullptr); // collinear: zero normal
    finish_object(o);
    o->faces[1].flags = 6; // other bits are cleared each frame
    transform();
    EXPECT_EQ(o->faces[0].flags, 0u);
    EXPECT_EQ(o->faces[1].flags, 1u);
    EXPECT_EQ(o->faces[2].flags, 1u);
}

TEST_F(Trans, OutcodesAreStrict)
{
    // kx = 1 with a centre of 256; Z = z + 256.
    GSCREEN_CENTERX = 256.0f;
    ZOOM_X = 1.0f;
    VERTEX v[5] = {};
    const float pts[5][3] = {{100, 0, -156}, {100.5f, 0, -156}, {0, 0, CLIP_V - 256},
                             {0, 0, CLIP_V - 256.5f}, {0, 0, CLIP_H - 255}};
    for (int i = 0; i < 5; i++)
        std::memcpy(v[i].p, pts[i], sizeof pts[i]);
    prepare_for_clip(v, 5);
    EXPECT_EQ(v[0].flags, 0u); // X = Z
    EXPECT_EQ(v[1].flags, OUT_RIGHT);
    EXPECT_EQ(v[2].flags, 0u); // Z = CLIP_V
    EXPECT_EQ(v[3].flags, OUT_NEAR);
    EXPECT_EQ(v[4].flags, OUT_FAR);
}

TEST_F(Trans, ProjectionValues)
{
    struct Case {
        float x, y, z;
        int32_t sx, sy, depth;
    } cases[] = {
        {-256, 0, 256, 65536, 75, 65536},          // X = -Z: x 1.0; Z = 256: depth 1.0
        {256, 0, 256, 319 * 65536, 75, 65536},     // X = Z: x 319.0
        {0, 1, 148, 160 * 65536, 76, 113360},      // row 75.5 rounds to the even 76
        {0, 3, 148, 160 * 65536, 76, 113360},      // row 76.5 rounds to the even 76
        {0, -148, 148, 160 * 65536, 1, 113360},    // top edge: row 1
        {0, 0, 10, 160 * 65536, 75, 1677722},      // near plane: 2^24 / 10 rounded
    };
    for (const Case& c : cases) {
        VERTEX v{};
        v.p[0] = c.x;
        v.p[1] = c.y;
        v.p[2] = c.z;
        correct_and_project(&v, 1);
        EXPECT_EQ(v.sx, c.sx) << c.x << "," << c.y << "," << c.z;
        EXPECT_EQ(v.sy, c.sy) << c.x << "," << c.y << "," << c.z;
        EXPECT_EQ(v.depth, c.depth) << c.z;
        EXPECT_EQ(v.p[2], c.z - 256.0f);
    }
}

TEST_F(Trans, FlaggedVerticesKeepClipSpaceValues)
{
    VERTEX v[2] = {};
    v[0].p[0] = 500;
    v[0].p[2] = 100;
    v[0].flags = OUT_RIGHT;
    v[0].sx = 7;
    v[1] = v[0];
    correct_and_project(v, 1);
    EXPECT_EQ(v[0].p[0], 500.0f);
    EXPECT_EQ(v[0].p[2], 100.0f);
    EXPECT_EQ(v[0].sx, 7);
    // The clipper's vertices are projected whatever their flags; values outside the frame
    // are held at its edge.
    correct_and_project_clip_buffer(&v[1], 1);
    EXPECT_EQ(v[1].sx, 320 * 65536 - 1);
}

TEST_F(Trans, OwnMatrixReplacesTheSceneTransform)
{
    OBJECT* o = visible_triangle("t", 0.0f);
    MATRIX m;
    create_translation_matrix(&m, vec(0, 0, 100));
    o->matrix = &m;
    init_3d_transformation();
    do_3d_transformation(EANGLE, vec(0, 0, 5000), EVECTOR, EVECTOR1); // would cull it
    EXPECT_EQ(o->flags & 1, 0u);
    EXPECT_EQ(o->vertices[0].depth, 47127); // Z = 356: 2^24 / 356
}

TEST_F(Trans, FaceCrossingTheNearPlaneIsClippedAndProjected)
{
    // A floor triangle below the eye, seen from above, whose near corners lie at Z = 6.
    OBJECT* o = add_object("t", {vec(-2, 1, -250), vec(2, 1, -250), vec(0, 1, 300)});
    add_face(o, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, nullptr);
    finish_object(o);
    transform();
    const FACE& f = o->faces[0];
    ASSERT_EQ(f.flags & 1, 0u);
    ASSERT_EQ(f.num_clipped, 3u); // two corners replaced by two points on the near plane
    EXPECT_EQ(cur_clip_buffer, 2);
    for (uint32_t i = 0; i < 3; i++) {
        const VERTEX* v = f.clipped_vertices[i].v;
        if (v->flags != VERTEX_CREATED)
            continue;
        EXPECT_EQ(v->depth, 1677722); // Z = CLIP_V
        EXPECT_EQ(v->p[2], CLIP_V - 256.0f);
    }
}

TEST_F(Trans, CalcRotationDividesByW)
{
    OBJECT* o = add_object("t", {vec(0, 0, 0), vec(10, 20, 256)});
    finish_object(o);
    calc_rotation(EANGLE, vec(10, 20, 256));
    EXPECT_FLOAT_EQ(o->vertices[0].p[3], 2.0f);
    EXPECT_FLOAT_EQ(o->vertices[0].p[0], 5.0f);
    EXPECT_FLOAT_EQ(o->vertices[0].p[1], 10.0f);
    EXPECT_FLOAT_EQ(o->vertices[0].p[2], 256.0f);
    EXPECT_FLOAT_EQ(o->vertices[1].p[3], 3.0f);
    EXPECT_FLOAT_EQ(o->vertices[1].p[0], 20.0f / 3.0f);
}

// Tests that run the transformation the plain way and the vector way (where the processor
// has it) and compare; the choice is put back afterwards.
class BothWays : public Trans {
protected:
    void SetUp() override
    {
        Trans::SetUp();
        if (!had_vectors)
            GTEST_SKIP() << "the processor has no AVX2";
    }
    void TearDown() override
    {
        trans_use_vectors = had_vectors;
        Trans::TearDown();
    }
    const bool had_vectors = trans_use_vectors;
};

// The vector way (four points at a time) leaves every point, face and clipped vertex as the
// plain way does: random points around the view volume, points on its planes, behind the
// eye, at zero, huge and not a number, with faces through the finite ones, and every value
// of w kept (-0 included).
TEST_F(BothWays, VectorPointsMatchPlain)
{
    std::mt19937 rng(19);
    std::uniform_real_distribution<float> across(-700.0f, 700.0f), deep(-400.0f, 1500.0f);
    const float kx = 256.0f / GSCREEN_CENTERX * ZOOM_X;
    std::vector<VECTOR> points;
    for (int i = 0; i < 90; i++)
        points.push_back(vec(across(rng), across(rng), deep(rng)));
    const float nan = std::nanf("");
    for (const VECTOR& p : {vec(0, 0, CLIP_V - 256.0f), vec(0, 0, CLIP_H - 256.0f), vec(0, 0, -256.0f),
                            vec(0, 0, 0), vec(100.0f, 0, 100.0f * kx - 256.0f), vec(1e30f, -1e30f, 1e30f),
                            vec(nan, 5, 5), vec(5, nan, 5), vec(5, 5, nan), vec(-0.0f, -0.0f, -0.0f),
                            vec(3, 4, -300.0f), vec(1e-30f, 2e-30f, 1e-3f), vec(7, 7, 7)})
        points.push_back(p); // 103 points: the last three go the plain way
    OBJECT* o = add_object("v", points);
    for (int f = 0; f < 120; f++) {
        const int a = int(rng() % 90), b = int(rng() % 90), c = int(rng() % 90);
        add_face(o, {{a, 0, 0}, {b, 40, 0}, {c, 40, 40}}, nullptr);
    }
    finish_object(o);
    o->center = vec(0, 0, 0); // never culled whole
    o->radius = 1e6f;
    const size_t n = points.size();
    std::vector<VERTEX> start(n);
    for (size_t i = 0; i < n; i++) {
        start[i] = VERTEX{};
        start[i].p[3] = i % 3 == 0 ? -0.0f : float(rng() % 1000) / 7.0f;
        start[i].flags = uint32_t(rng());
    }
    struct RESULT {
        std::vector<VERTEX> points, clipped;
        std::vector<uint32_t> face_flags;
    };
    const auto run = [&](bool vectors) {
        trans_use_vectors = vectors;
        std::memcpy(o->vertices, start.data(), n * sizeof(VERTEX));
        transform();
        RESULT r;
        r.points.assign(o->vertices, o->vertices + n);
        r.clipped.assign(clip_buffer, clip_buffer + cur_clip_buffer);
        for (uint32_t f = 0; f < o->num_faces; f++)
            r.face_flags.push_back(o->faces[f].flags);
        return r;
    };
    const RESULT plain = run(false), vector = run(true);
    ASSERT_EQ(plain.points.size(), vector.points.size());
    EXPECT_EQ(std::memcmp(plain.points.data(), vector.points.data(), n * sizeof(VERTEX)), 0);
    for (size_t i = 0; i < n; i++)
        EXPECT_EQ(std::memcmp(&plain.points[i], &vector.points[i], sizeof(VERTEX)), 0) << "point " << i;
    EXPECT_EQ(plain.face_flags, vector.face_flags);
    ASSERT_EQ(plain.clipped.size(), vector.clipped.size());
    EXPECT_GT(plain.clipped.size(), 0u);
    EXPECT_EQ(std::memcmp(plain.clipped.data(), vector.clipped.data(), plain.clipped.size() * sizeof(VERTEX)), 0);
    // Projection alone, over values no transformation makes: zero and negative depth, huge
    // and not-a-number coordinates, every flag value kept.
    std::vector<VERTEX> raw(37);
    std::uniform_real_distribution<float> any(-3000.0f, 3000.0f);
    for (size_t i = 0; i < raw.size(); i++) {
        raw[i] = VERTEX{{any(rng), any(rng), i % 5 == 0 ? 0.0f : any(rng), -0.0f}, uint32_t(rng()), 1, 2, 3};
        if (i % 7 == 1)
            raw[i].p[i % 3] = i % 2 ? nan : 1e35f;
    }
    std::vector<VERTEX> by_plain = raw, by_vector = raw;
    trans_use_vectors = false;
    correct_and_project_clip_buffer(by_plain.data(), int(raw.size()));
    trans_use_vectors = true;
    correct_and_project_clip_buffer(by_vector.data(), int(raw.size()));
    for (size_t i = 0; i < raw.size(); i++)
        EXPECT_EQ(std::memcmp(&by_plain[i], &by_vector[i], sizeof(VERTEX)), 0) << "raw " << i;
}

// Culling of whole objects beside the view gives the same decisions both ways: small
// objects scattered around the view volume, beside it, behind the eye and across its planes.
TEST_F(BothWays, VectorCullingMatchesPlain)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> across(-900.0f, 900.0f), deep(-500.0f, 1400.0f), size(0.5f, 60.0f);
    for (int i = 0; i < 400; i++) {
        const float x = across(rng), y = across(rng), z = deep(rng), r = size(rng);
        OBJECT* o = add_object("c", {vec(x - r, y, z), vec(x + r, y, z), vec(x, y + r, z)});
        add_face(o, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, nullptr);
        finish_object(o);
    }
    std::vector<uint32_t> flags[2];
    for (int vectors = 0; vectors < 2; vectors++) {
        trans_use_vectors = vectors == 1;
        transform();
        for (uint32_t o = 0; o < object_list.num_objects; o++)
            flags[vectors].push_back(object_list.objects[o].flags & 1);
    }
    EXPECT_EQ(flags[0], flags[1]);
    const long culled = std::count(flags[0].begin(), flags[0].end(), 1u);
    EXPECT_GT(culled, 50);
    EXPECT_LT(culled, 350);
}

} // namespace
