// unite_test: coplanar face merging: which pairs merge and into what list, the order of the
// search, compaction, the corner limit, the status line, and the fast search against the
// plain one on random meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "3d_unite.h"
#include "3d_vecs.h"
#include "gui_fixture.h"
#include "unite_mesh.h"

using namespace unite_test;

namespace {

using UNITE = void (*)(OBJECT*);

struct SEARCH {
    const char* name;
    UNITE unite;
};

const SEARCH searches[] = {{"fast", unite_faces}, {"plain", unite_faces_plain}};

VECTOR pt(float x, float y, float z = 0)
{
    return VECTOR{{x, y, z}};
}

// The faces of obj as lists of point indices.
std::vector<std::vector<int>> corner_lists(const OBJECT& obj)
{
    std::vector<std::vector<int>> lists;
    for (uint32_t f = 0; f < obj.num_faces; f++) {
        std::vector<int> list;
        for (uint32_t k = 0; k < obj.faces[f].num; k++)
            list.push_back(int(obj.faces[f].vertices[k].v - obj.vertices));
        lists.push_back(list);
    }
    return lists;
}

// Point i on a convex arc around the origin (fans).
VECTOR arc_point(int i, int n)
{
    double t = 3.0 * i / n; // under 180 degrees in all, so the centre stays convex
    return pt(float(100 * std::cos(t)), float(100 * std::sin(t)));
}

MESH fan(int n)
{
    MESH m;
    m.points.push_back(pt(0, 0));
    for (int i = 0; i <= n; i++)
        m.points.push_back(arc_point(i, n));
    for (int i = 0; i < n; i++)
        m.faces.push_back({0, i + 1, i + 2});
    return m;
}

std::vector<int> range(int from, int to)
{
    std::vector<int> r;
    for (int i = from; i <= to; i++)
        r.push_back(i);
    return r;
}

struct CASE {
    std::string name;
    MESH mesh;
    std::vector<std::vector<int>> expected; // corner lists after one run
};

std::vector<CASE> part_cases()
{
    const std::vector<VECTOR> square = {pt(0, 0), pt(1, 0), pt(1, 1), pt(0, 1)};
    const std::vector<VECTOR> pentagon = {pt(0, 0), pt(1, 0), pt(2, 0), pt(2, 2), pt(0, 2)};
    std::vector<VECTOR> bent = pentagon;
    bent[1] = pt(1, -0.5f);
    auto tilted = [&](float h) {
        return std::vector<VECTOR>{pt(0, 0), pt(1000, 0), pt(1000, 1000), pt(0, 1000, h)};
    };
    return {
        {"square", {square, {{0, 1, 2}, {2, 3, 0}}}, {{0, 1, 2, 3}}},
        // Both normals are (-5, -7, 1); its length as a float is rounded by 1e-7 relative.
        {"square on a steep plane",
         {{pt(0, 0, 0), pt(1, 0, 5), pt(1, 1, 12), pt(0, 1, 7)}, {{0, 1, 2}, {2, 3, 0}}},
         {{0, 1, 2, 3}}},
        {"dart", {{pt(0, 0), pt(4, 0), pt(1, 1), pt(0, 4)}, {{0, 1, 2}, {2, 3, 0}}},
         {{0, 1, 2}, {2, 3, 0}}},
        // A face whose list passes a point in the middle of its outer edge.
        {"point in a line", {pentagon, {{2, 3, 0, 1}, {3, 4, 0}}}, {{2, 3, 0, 1}, {3, 4, 0}}},
        {"point bent out", {bent, {{2, 3, 0, 1}, {3, 4, 0}}}, {{2, 3, 4, 0, 1}}},
        // Both run from 2 to 0 and face +z; the second overlaps the first.
        {"edge in the same direction", {{pt(0, 0), pt(1, 0), pt(1, 1), pt(1, 0.2f)},
                                        {{0, 1, 2}, {2, 0, 3}}},
         {{0, 1, 2}, {2, 0, 3}}},
        {"neighbour turned away", {square, {{0, 1, 2}, {0, 3, 2}}}, {{0, 1, 2}, {0, 3, 2}}},
        // Lifting a corner by h tilts the second normal by 1 - cos = h^2 / 10^6.
        {"tilt just inside the tolerance", {tilted(0.30f), {{0, 1, 2}, {2, 3, 0}}}, {{0, 1, 2, 3}}},
        {"tilt just outside the tolerance", {tilted(0.33f), {{0, 1, 2}, {2, 3, 0}}},
         {{0, 1, 2}, {2, 3, 0}}},
        {"fan of 5", fan(5), {range(0, 6)}},
        {"fan of 24 reaches the corner limit", fan(24), {range(0, 25)}},
        {"fan of 25 stops at the corner limit", fan(25), {range(0, 25), {0, 25, 26}}},
    };
}

TEST(Unite, PartCases)
{
    for (const SEARCH& s : searches)
        for (const CASE& c : part_cases()) {
            SCOPED_TRACE(std::string(s.name) + ": " + c.name);
            OBJECT obj = build_object(c.mesh);
            s.unite(&obj);
            EXPECT_EQ(corner_lists(obj), c.expected);
            for (uint32_t f = 0; f < obj.num_faces; f++)
                EXPECT_LE(obj.faces[f].num, UNITE_MAX_CORNERS);
            release_object(&obj);
        }
}

// The shared corners keep the absorbing face's texture points; the others come with their
// own; the merged face keeps its record and draws its own new list.
TEST(Unite, MergedListTakesEntriesWhole)
{
    MATERIAL brick = {}, stone = {};
    MESH m = {{pt(0, 0), pt(1, 0), pt(1, 1), pt(0, 1)}, {{0, 1, 2}, {2, 3, 0}}};
    for (const SEARCH& s : searches) {
        SCOPED_TRACE(s.name);
        OBJECT obj = build_object(m, &brick);
        obj.faces[0].flags = 1; // not drawn in the last frame
        obj.faces[1].material = &stone;
        s.unite(&obj);
        ASSERT_EQ(obj.num_faces, 1u);
        const FACE& f = obj.faces[0];
        const TEXTURE_POINT expected[4] = {corner_texture(0, 0, 0), corner_texture(0, 1, 1),
                                           corner_texture(0, 2, 2), corner_texture(1, 1, 3)};
        for (int k = 0; k < 4; k++) {
            EXPECT_EQ(f.vertices[k].t.p[0], expected[k].p[0]) << k;
            EXPECT_EQ(f.vertices[k].t.p[1], expected[k].p[1]) << k;
        }
        EXPECT_EQ(f.flags, 1u);
        EXPECT_EQ(f.material, &brick);
        EXPECT_EQ(f.clipped_vertices, f.vertices);
        EXPECT_EQ(f.num_clipped, 4u);
        release_object(&obj);
    }
}

// A convex pentagon as a fan T0, T1, T2 around point 0, stored as T0, T2, T1. T0 absorbs
// T1 after it has passed T2, so T2 is not taken in; T2's own turn then absorbs the grown
// face, and the result is T2's record.
TEST(Unite, NeighbourPassedOverWaitsForItsOwnTurn)
{
    MATERIAL first = {}, second = {};
    MESH m = {{pt(0, 0), pt(2, 0), pt(3, 2), pt(1, 3), pt(-1, 2)},
              {{0, 1, 2}, {0, 3, 4}, {0, 2, 3}}};
    for (const SEARCH& s : searches) {
        SCOPED_TRACE(s.name);
        OBJECT obj = build_object(m, &first);
        obj.faces[1].material = &second;
        s.unite(&obj);
        ASSERT_EQ(corner_lists(obj), (std::vector<std::vector<int>>{{0, 1, 2, 3, 4}}));
        EXPECT_EQ(obj.faces[0].material, &second);
        // Point 0 and point 3 carry T2's texture points, points 1 and 2 T0's.
        EXPECT_EQ(obj.faces[0].vertices[0].t.p[0], 1.0f);
        EXPECT_EQ(obj.faces[0].vertices[1].t.p[0], 0.0f);
        EXPECT_EQ(obj.faces[0].vertices[3].t.p[0], 1.0f);
        release_object(&obj);
    }
}

// Faces that stay keep their records and order; the absorbed ones go.
TEST(Unite, CompactionKeepsOrderAndRecords)
{
    // 0: a wall (x = 0 plane); 1 and 3: a square on the floor; 2: a floor triangle elsewhere.
    MESH m = {{pt(0, 0), pt(1, 0), pt(1, 1), pt(0, 1), pt(0, 0, 1), pt(0, 1, 1), pt(5, 5),
               pt(6, 5), pt(6, 6)},
              {{0, 3, 5, 4}, {0, 1, 2}, {6, 7, 8}, {2, 3, 0}}};
    for (const SEARCH& s : searches) {
        SCOPED_TRACE(s.name);
        OBJECT obj = build_object(m);
        const CLIPPED_VERTEX* wall = obj.faces[0].vertices;
        const CLIPPED_VERTEX* other = obj.faces[2].vertices;
        s.unite(&obj);
        ASSERT_EQ(corner_lists(obj),
                  (std::vector<std::vector<int>>{{0, 3, 5, 4}, {0, 1, 2, 3}, {6, 7, 8}}));
        EXPECT_EQ(obj.faces[0].vertices, wall);
        EXPECT_EQ(obj.faces[2].vertices, other);
        release_object(&obj);
    }
}

// Nothing to merge: the faces, their lists and order stay; the working points and planes are
// back in model space whatever the last frame left in them.
TEST(Unite, NoMergeOnlyRecomputesModelSpacePlanes)
{
    MESH tetra = {{pt(0, 0), pt(1, 0), pt(0, 1), pt(0, 0, 1)},
                  {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}}};
    for (const SEARCH& s : searches) {
        SCOPED_TRACE(s.name);
        OBJECT obj = build_object(tetra);
        std::vector<const CLIPPED_VERTEX*> lists;
        for (uint32_t f = 0; f < obj.num_faces; f++) {
            lists.push_back(obj.faces[f].vertices);
            obj.faces[f].plane.normal = pt(3, 1, 4); // a frame's camera-space normal
            obj.faces[f].plane.normal_length = 99;
        }
        for (uint32_t i = 0; i < obj.num_points; i++)
            obj.vertices[i].p[0] = 160.5f; // a frame's screen x
        s.unite(&obj);
        ASSERT_EQ(obj.num_faces, 4u);
        for (uint32_t f = 0; f < obj.num_faces; f++) {
            const FACE& face = obj.faces[f];
            EXPECT_EQ(face.vertices, lists[f]);
            PLANE expected = {};
            VERTEX p[3];
            for (int k = 0; k < 3; k++) {
                const VECTOR& v = obj.vectors[face.vertices[k].v - obj.vertices];
                p[k] = VERTEX{{v.p[0], v.p[1], v.p[2], 0}, 0, 0, 0, 0};
            }
            normal_vector(&expected, p[0], p[1], p[2]);
            for (int k = 0; k < 3; k++)
                EXPECT_EQ(face.plane.normal.p[k], expected.normal.p[k]);
            const float* n = expected.normal.p;
            EXPECT_FLOAT_EQ(face.plane.normal_length, std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]));
        }
        EXPECT_EQ(obj.vertices[1].p[0], 1.0f);
        release_object(&obj);
    }
}

// The square merges although the last frame left screen values and camera-space normals
// that would tell otherwise.
TEST(Unite, MergesInModelSpaceWhateverTheLastFrameLeft)
{
    MESH m = {{pt(0, 0), pt(1, 0), pt(1, 1), pt(0, 1)}, {{0, 1, 2}, {2, 3, 0}}};
    for (const SEARCH& s : searches) {
        SCOPED_TRACE(s.name);
        OBJECT obj = build_object(m);
        obj.vertices[3].p[0] = 5; // the pair would be concave here
        obj.faces[1].plane.normal = pt(0, 1, 0);
        obj.faces[1].plane.normal_length = 1;
        s.unite(&obj);
        EXPECT_EQ(obj.num_faces, 1u);
        release_object(&obj);
    }
}

// Objects without faces, faces of fewer than three corners and faces with three points in a
// line have no plane to merge in, and nothing breaks on them.
TEST(Unite, DegenerateFacesStay)
{
    MESH empty = {{pt(0, 0)}, {}};
    MESH odd = {{pt(0, 0), pt(1, 0), pt(1, 1), pt(0, 1), pt(5, 0), pt(6, 0), pt(7, 0)},
                {{0, 1}, {4, 5, 6}, {0, 1, 2}, {2, 3, 0}}};
    for (const SEARCH& s : searches) {
        SCOPED_TRACE(s.name);
        OBJECT obj = build_object(empty);
        s.unite(&obj);
        EXPECT_EQ(obj.num_faces, 0u);
        release_object(&obj);
        obj = build_object(odd);
        s.unite(&obj);
        // Only the square's two triangles merge; the two-corner face holds their edge 0-1
        // reversed but has no plane.
        EXPECT_EQ(corner_lists(obj), (std::vector<std::vector<int>>{{0, 1}, {4, 5, 6}, {0, 1, 2, 3}}));
        release_object(&obj);
    }
}

// While it works the bar is shown on the status line; at the end the line is empty again.
TEST(Unite, ProgressBarShownThenStatusLineCleared)
{
    gui_screen();
    box_3d(0, SCREEN_HEIGHT - 10, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
    const auto before = screen_without_pointer();
    RNG rng(7);
    MESH m = grid_mesh(rng, 20, 20);
    OBJECT obj = build_object(m);
    const uint64_t presented = frames_presented;
    unite_faces(&obj);
    ASSERT_GT(frames_presented, presented);
    // The virtual clock stands still while the merge runs: the one bar shown is the first, at 0%.
    const int row = SCREEN_HEIGHT - 5;
    EXPECT_EQ(shown_pixels[row * shown_w + 2], 242);
    EXPECT_NE(shown_pixels[row * shown_w + 3], 242);
    EXPECT_EQ(screen_without_pointer(), before);
    release_object(&obj);
}

// Both searches on copies of one object: identical face arrays, corner lists (points and
// texture points), flags and planes.
void expect_same(const OBJECT& fast, const OBJECT& plain)
{
    ASSERT_EQ(fast.num_faces, plain.num_faces);
    for (uint32_t f = 0; f < fast.num_faces; f++) {
        const FACE& a = fast.faces[f];
        const FACE& b = plain.faces[f];
        ASSERT_EQ(a.num, b.num) << "face " << f;
        for (uint32_t k = 0; k < a.num; k++) {
            ASSERT_EQ(a.vertices[k].v - fast.vertices, b.vertices[k].v - plain.vertices)
                << "face " << f << " corner " << k;
            ASSERT_EQ(0, std::memcmp(&a.vertices[k].t, &b.vertices[k].t, sizeof(TEXTURE_POINT)));
        }
        ASSERT_EQ(a.flags, b.flags);
        ASSERT_EQ(0, std::memcmp(&a.plane, &b.plane, sizeof(PLANE)));
        ASSERT_EQ(a.material, b.material);
    }
}

// The fast search must take exactly the plain search's decisions; the meshes make many of
// them depend on the order (convexity refusals, the corner limit, shuffled faces, lists
// starting anywhere, faces turned away, T-junctions), and a second run on the result
// merges what the first passed over.
TEST(Unite, FastSearchEqualsPlainOnRandomMeshes)
{
    int merged = 0, largest = 0;
    for (uint32_t seed = 0; seed < 400; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        OBJECT plain = build_object(random_mesh(seed, seed % 20 == 0 ? 2000 : 300));
        OBJECT fast = clone_object(plain);
        const uint32_t before = plain.num_faces;
        for (int run = 0; run < 2; run++) {
            unite_faces_plain(&plain);
            unite_faces(&fast);
            ASSERT_NO_FATAL_FAILURE(expect_same(fast, plain)) << "run " << run;
        }
        merged += int(before - plain.num_faces);
        for (uint32_t f = 0; f < plain.num_faces; f++)
            largest = std::max(largest, int(plain.faces[f].num));
        release_object(&plain);
        release_object(&fast);
    }
    EXPECT_GT(merged, 10000);
    EXPECT_EQ(largest, int(UNITE_MAX_CORNERS));
}

} // namespace
