// Polygon clipping: trivial accept and reject, near and side cuts with their counters, shared
// edges, points on the boundary, the far plane of init_clip_vol, and full stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "3d_clip.h"

namespace {

// Outcodes as prepare_for_clip gives them, from clip-space X, Y, Z.
uint32_t outcode(const VERTEX& v)
{
    const float x = v.p[0], y = v.p[1], z = v.p[2];
    uint32_t f = x > z ? OUT_RIGHT : (x < -z ? OUT_LEFT : 0);
    f |= y > z ? OUT_BOTTOM : (y < -z ? OUT_TOP : 0);
    f |= z > CLIP_H ? OUT_FAR : (z < CLIP_V ? OUT_NEAR : 0);
    return f;
}

VERTEX vertex(float x, float y, float z)
{
    VERTEX v{};
    v.p[0] = x;
    v.p[1] = y;
    v.p[2] = z;
    v.flags = outcode(v);
    return v;
}

// A face over the given vertices (corner i at vertex i, texture point (10 i, 20 i)).
struct TestFace {
    std::vector<VERTEX> points;
    std::vector<CLIPPED_VERTEX> corners;
    FACE face{};

    explicit TestFace(std::vector<VERTEX> p) : points(std::move(p))
    {
        for (size_t i = 0; i < points.size(); i++)
            corners.push_back({&points[i], {{10.0f * i, 20.0f * i}}});
        face.num = uint32_t(corners.size());
        face.vertices = corners.data();
    }
};

class Clip : public testing::Test {
protected:
    void SetUp() override
    {
        CLIP_V = 10.0f;
        CLIP_H = 1200.0f;
        init_clip_vol();
        cur_clip_buffer = 0;
        cur_clip_vertex = 0;
    }
};

TEST_F(Clip, InsideFaceKeepsItsOwnList)
{
    TestFace t({vertex(0, 0, 100), vertex(10, 0, 100), vertex(0, 10, 100)});
    EXPECT_EQ(clip_poly_3d(&t.face), 0);
    EXPECT_EQ(t.face.clipped_vertices, t.face.vertices);
    EXPECT_EQ(t.face.num_clipped, 3u);
    EXPECT_EQ(cur_clip_buffer, 0);
    EXPECT_EQ(cur_clip_vertex, 0);
}

TEST_F(Clip, FaceBeyondOnePlaneIsRejected)
{
    TestFace t({vertex(0, 0, 1300), vertex(10, 0, 1300), vertex(0, 10, 1500)});
    EXPECT_EQ(clip_poly_3d(&t.face), 1);
    EXPECT_EQ(t.face.flags & 1, 1u);
    EXPECT_EQ(t.face.num_clipped, FACE_REJECTED);
    EXPECT_EQ(cur_clip_vertex, 0);
}

// Each corner lies outside a different side plane, yet the triangle passes beside the
// volume's corner: cutting leaves nothing.
TEST_F(Clip, FaceMissingTheVolumeIsCutToNothing)
{
    TestFace t({vertex(-150, -60, 100), vertex(-60, -150, 100), vertex(-200, -200, 100)});
    EXPECT_EQ(t.points[0].flags & t.points[1].flags & t.points[2].flags, 0u);
    EXPECT_EQ(clip_poly_3d(&t.face), 1);
    EXPECT_EQ(t.face.flags & 1, 1u);
    EXPECT_EQ(t.face.num_clipped, FACE_REJECTED);
    EXPECT_EQ(cur_clip_vertex, 0);
}

TEST_F(Clip, NearCornerMakesAQuadrilateral)
{
    TestFace t({vertex(0, 0, 5), vertex(20, 0, 105), vertex(0, 20, 55)});
    EXPECT_EQ(clip_poly_3d(&t.face), 0);
    ASSERT_EQ(t.face.num_clipped, 4u);
    EXPECT_EQ(cur_clip_buffer, 2);
    EXPECT_EQ(cur_clip_vertex, 4);
    EXPECT_EQ(t.face.clipped_vertices, &clip_vertices[0]);
    int created = 0;
    for (uint32_t i = 0; i < 4; i++) {
        const CLIPPED_VERTEX& c = t.face.clipped_vertices[i];
        if (c.v->flags != VERTEX_CREATED)
            continue;
        created++;
        EXPECT_TRUE(c.v >= clip_buffer && c.v < clip_buffer + 2);
        EXPECT_EQ(c.v->p[2], CLIP_V);
        // Texture point at the same lambda as the position: u = 10 i and x = 20 i on the
        // edge to corner 1, v = 20 i and y = 20 i on the edge to corner 2.
        if (c.v->p[0] != 0.0f)
            EXPECT_FLOAT_EQ(c.t.p[0], c.v->p[0] / 2.0f);
        else
            EXPECT_FLOAT_EQ(c.t.p[1], c.v->p[1] * 2.0f);
    }
    EXPECT_EQ(created, 2);
    EXPECT_FLOAT_EQ(clip_buffer[0].p[0] + clip_buffer[1].p[0], 20.0f * 0.05f);
}

TEST_F(Clip, SharedEdgeGivesBitIdenticalPoints)
{
    // Edge a-b crosses the near plane; the faces walk it a->b and b->a.
    const VERTEX a = vertex(3.3f, -7.1f, 2.7f), b = vertex(41.9f, 13.7f, 97.3f);
    TestFace f1({a, b, vertex(-30, 40, 80)});
    TestFace f2({b, a, vertex(50, -40, 60)});
    ASSERT_EQ(clip_poly_3d(&f1.face), 0);
    ASSERT_EQ(clip_poly_3d(&f2.face), 0);
    auto on_edge = [](const FACE& f) {
        for (uint32_t i = 0; i < f.num_clipped; i++) {
            const VERTEX* v = f.clipped_vertices[i].v;
            if (v->flags == VERTEX_CREATED && v->p[0] > 3.0f && v->p[0] < 42.0f && v->p[1] < 13.7f &&
                v->p[1] > -7.2f)
                return f.clipped_vertices[i];
        }
        return CLIPPED_VERTEX{};
    };
    const CLIPPED_VERTEX e1 = on_edge(f1.face), e2 = on_edge(f2.face);
    ASSERT_NE(e1.v, nullptr);
    ASSERT_NE(e2.v, nullptr);
    EXPECT_EQ(std::memcmp(e1.v->p, e2.v->p, sizeof e1.v->p), 0);
}

TEST_F(Clip, PointsOnTheBoundaryStayAndAreNotDuplicated)
{
    // Corner 0 on X = Z and on Z = CLIP_V; corner 2 outside on the right.
    TestFace t({vertex(10, 0, 10), vertex(10, 20, 60), vertex(200, 20, 100)});
    EXPECT_EQ(t.points[0].flags, 0u);
    EXPECT_EQ(clip_poly_3d(&t.face), 0);
    int own0 = 0;
    for (uint32_t i = 0; i < t.face.num_clipped; i++) {
        own0 += t.face.clipped_vertices[i].v == &t.points[0];
        const float* p = t.face.clipped_vertices[i].v->p;
        EXPECT_LE(p[0], p[2]); // the new points lie on X = Z
    }
    EXPECT_EQ(own0, 1);
    EXPECT_EQ(t.face.num_clipped, 4u);
}

TEST_F(Clip, SideCutPutsPointsOnThePlane)
{
    TestFace t({vertex(-300, 0, 100), vertex(50, -20, 100), vertex(50, 20, 140)});
    EXPECT_EQ(clip_poly_3d(&t.face), 0);
    int on_plane = 0;
    for (uint32_t i = 0; i < t.face.num_clipped; i++) {
        const VERTEX* v = t.face.clipped_vertices[i].v;
        if (v->flags == VERTEX_CREATED) {
            EXPECT_EQ(v->p[0], -v->p[2]);
            on_plane++;
        }
    }
    EXPECT_EQ(on_plane, 2);
}

// The side plane X = Z cut of the edge p -> q, computed from p towards q: its Y.
float side_cut_y(const VERTEX& p, const VERTEX& q)
{
    const float dz = q.p[2] - p.p[2];
    const float k = (q.p[0] - p.p[0]) / dz;
    const float d = p.p[0] - p.p[2] * k;
    const float x = -d / (k - 1.0f);
    const float lambda = (x - p.p[2]) / dz;
    return p.p[1] + (q.p[1] - p.p[1]) * lambda;
}

TEST_F(Clip, SideCutsStartFromTheEdgesFirstEntry)
{
    // A inside, B beyond X = Z, C inside: the edge A -> B leaves the volume, B -> C enters
    // it. Both cuts start at the edge's first entry, inside or not; starting from the other
    // end rounds differently for these points.
    const VERTEX a = vertex(28, -1, 90), b = vertex(213, -20, 198), c = vertex(39, 48, 80);
    ASSERT_NE(side_cut_y(a, b), side_cut_y(b, a));
    ASSERT_NE(side_cut_y(b, c), side_cut_y(c, b));
    TestFace t({a, b, c});
    ASSERT_EQ(clip_poly_3d(&t.face), 0);
    ASSERT_EQ(t.face.num_clipped, 4u);
    EXPECT_EQ(t.face.clipped_vertices[1].v->p[1], side_cut_y(a, b));
    EXPECT_EQ(t.face.clipped_vertices[2].v->p[1], side_cut_y(b, c));
}

TEST_F(Clip, FarPlaneIsTheOneOfInitClipVol)
{
    CLIP_H = 400.0f; // outcodes use the new value, cutting still the old 1200
    TestFace t({vertex(0, 0, 100), vertex(10, 0, 100), vertex(0, 10, 800)});
    ASSERT_EQ(clip_poly_3d(&t.face), 0);
    float zmax = 0;
    for (uint32_t i = 0; i < t.face.num_clipped; i++)
        zmax = std::max(zmax, t.face.clipped_vertices[i].v->p[2]);
    EXPECT_GT(zmax, 400.0f); // extrapolated towards Z = 1200
    cur_clip_vertex = cur_clip_buffer = 0;
    init_clip_vol();
    ASSERT_EQ(clip_poly_3d(&t.face), 0);
    zmax = 0;
    for (uint32_t i = 0; i < t.face.num_clipped; i++)
        zmax = std::max(zmax, t.face.clipped_vertices[i].v->p[2]);
    EXPECT_FLOAT_EQ(zmax, 400.0f);
}

// A face that no longer fits the frame stores is not drawn, nor is any face cut after it in
// that frame; faces that need no cutting are unaffected. Nothing is written past a store.
TEST_F(Clip, FullStoreStopsCuttingForTheFrame)
{
    TestFace near({vertex(0, 0, 5), vertex(20, 0, 105), vertex(0, 20, 55)});
    cur_clip_vertex = CLIP_STORE_SIZE - 3; // a quadrilateral does not fit any more
    cur_clip_buffer = 7;
    EXPECT_EQ(clip_poly_3d(&near.face), 1);
    EXPECT_EQ(near.face.flags & 1, 1u);
    EXPECT_EQ(near.face.num_clipped, FACE_REJECTED);
    EXPECT_EQ(cur_clip_buffer, 7);
    EXPECT_EQ(cur_clip_vertex, CLIP_STORE_SIZE);

    TestFace next({vertex(0, 0, 5), vertex(20, 0, 105), vertex(0, 20, 55)});
    EXPECT_EQ(clip_poly_3d(&next.face), 1);
    TestFace inside({vertex(0, 0, 100), vertex(10, 0, 100), vertex(0, 10, 100)});
    EXPECT_EQ(clip_poly_3d(&inside.face), 0);

    // The next frame cuts again.
    cur_clip_vertex = cur_clip_buffer = 0;
    TestFace again({vertex(0, 0, 5), vertex(20, 0, 105), vertex(0, 20, 55)});
    EXPECT_EQ(clip_poly_3d(&again.face), 0);
}

TEST_F(Clip, CreatedVerticesStoreFullRejects)
{
    TestFace near({vertex(0, 0, 5), vertex(20, 0, 105), vertex(0, 20, 55)});
    cur_clip_buffer = CLIP_STORE_SIZE - 1; // two new vertices do not fit
    EXPECT_EQ(clip_poly_3d(&near.face), 1);
    EXPECT_EQ(cur_clip_buffer, CLIP_STORE_SIZE - 1);
}

// A concave face with many teeth crossing the near plane grows past the 32 entries of a
// working list: it is not drawn and the frame's cutting stops.
TEST_F(Clip, OverlongListIsRejected)
{
    std::vector<VERTEX> p;
    for (int i = 0; i < 24; i++)
        p.push_back(vertex(float(i), i % 2 ? 0.0f : 5.0f, i % 2 ? 5.0f : 50.0f));
    TestFace comb(p);
    EXPECT_EQ(clip_poly_3d(&comb.face), 1);
    EXPECT_EQ(comb.face.flags & 1, 1u);
    EXPECT_EQ(cur_clip_vertex, CLIP_STORE_SIZE);
    EXPECT_EQ(cur_clip_buffer, 0);
}

} // namespace
