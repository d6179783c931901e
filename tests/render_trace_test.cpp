// Edge tracing: row ranges, the first and last span of an edge, the top vertex, winding,
// concave faces, depth and texture values carried along the edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "3d_fil_a.h"
#include "3d_trace.h"
#include "render_frame.h"

namespace {

using namespace render_test;

constexpr int W = 320;

// A projected face built directly from screen values: x (pixels, any fraction), row, depth.
struct ScreenFace {
    std::vector<VERTEX> points;
    std::vector<CLIPPED_VERTEX> corners;
    FACE face{};

    ScreenFace(std::initializer_list<std::array<double, 3>> pts, std::vector<std::array<float, 2>> uv = {})
    {
        for (const auto& p : pts) {
            VERTEX v{};
            v.sx = int32_t(p[0] * 65536.0);
            v.sy = int32_t(p[1]);
            v.depth = int32_t(p[2]);
            points.push_back(v);
        }
        for (size_t i = 0; i < points.size(); i++)
            corners.push_back({&points[i], {{i < uv.size() ? uv[i][0] : 0.0f, i < uv.size() ? uv[i][1] : 0.0f}}});
        face.num = face.num_clipped = uint32_t(points.size());
        face.vertices = face.clipped_vertices = corners.data();
        preprocess_face(&face);
    }
};

class Trace : public testing::Test {
protected:
    void SetUp() override { make_frame(W, 60); }

    std::vector<int> drawn_rows() const
    {
        std::vector<int> rows;
        for (int y = 0; y < 60; y++)
            for (int x = 0; x < W; x++)
                if (scr_buffer[y * W + x]) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    }
    int first_pixel(int row) const
    {
        for (int x = 0; x < W; x++)
            if (scr_buffer[row * W + x])
                return x;
        return -1;
    }
};

TEST_F(Trace, BottomRowIsNeverDrawn)
{
    ScreenFace f({{{30, 10, 65536}}, {{10, 20, 65536}}, {{50, 20, 65536}}});
    EXPECT_EQ(f.face.ymin, 10);
    EXPECT_EQ(f.face.ymax, 20);
    trace_noz(&f.face, 5);
    const std::vector<int> rows = drawn_rows();
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows.front(), 10);
    EXPECT_EQ(rows.back(), 19);
}

TEST_F(Trace, EdgeIsSteppedBeforeItsFirstRow)
{
    // Left edge (10, 0) -> (20, 10): step 10 * 65536 / 11 = 59578.
    ScreenFace f({{{10, 0, 65536}}, {{20, 10, 65536}}, {{40, 0, 65536}}});
    EXPECT_EQ(f.face.ymin_index, 0u);
    trace_noz(&f.face, 5);
    EXPECT_EQ(first_pixel(0), 10);  // 10.909
    EXPECT_EQ(first_pixel(9), 19);  // 19.09
    EXPECT_EQ(first_pixel(10), -1); // bottom row
}

TEST_F(Trace, FlatAndClockwiseFacesDrawNothing)
{
    ScreenFace flat({{{10, 5, 65536}}, {{20, 5, 65536}}, {{30, 5, 65536}}});
    trace_noz(&flat.face, 5);
    ScreenFace clockwise({{{30, 10, 65536}}, {{50, 20, 65536}}, {{10, 20, 65536}}});
    trace_noz(&clockwise.face, 5);
    EXPECT_TRUE(drawn_rows().empty());
}

TEST_F(Trace, TopVertexIsTheFirstOnTheTopRow)
{
    ScreenFace f({{{10, 8, 1}}, {{40, 3, 1}}, {{20, 3, 1}}, {{5, 9, 1}}});
    EXPECT_EQ(f.face.ymin, 3);
    EXPECT_EQ(f.face.ymax, 9);
    EXPECT_EQ(f.face.ymin_index, 1u);
}

// A concave face (an arrow with a notch): both chains pass over edges going up, the walk
// ends, and nothing is drawn outside the face's rows.
TEST_F(Trace, ConcaveFaceEndsInsideItsRows)
{
    ScreenFace f({{{40, 5, 65536}}, {{10, 40, 65536}}, {{40, 25, 65536}}, {{70, 40, 65536}}});
    trace_noz(&f.face, 5);
    const std::vector<int> rows = drawn_rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), 5);
    EXPECT_EQ(rows.back(), 39);
    // Row 30 lies below the notch's tip: the span runs over the notch from left to right edge.
    EXPECT_LT(first_pixel(30), 40);
    // Both chains step back up and then run down again from above the current row: the
    // walk still ends at the bottom row, here the last row of the frame.
    make_frame(W, 60);
    ScreenFace w({{{30, 20, 65536}}, {{10, 45, 65536}}, {{25, 30, 65536}}, {{30, 59, 65536}},
                  {{35, 30, 65536}}, {{50, 45, 65536}}});
    trace_noz(&w.face, 5);
    const std::vector<int> w_rows = drawn_rows();
    ASSERT_FALSE(w_rows.empty());
    EXPECT_EQ(w_rows.front(), 20);
    EXPECT_EQ(w_rows.back(), 58);
}

TEST_F(Trace, DepthIsCarriedAlongTheEdges)
{
    // Left edge depth 1000 -> 2100 over rows 0..10: step 100; first row has 1100.
    ScreenFace f({{{10, 0, 1000}}, {{10, 10, 2100}}, {{40, 10, 2100}}, {{40, 0, 1000}}});
    trace(&f.face, 9, 2);
    EXPECT_EQ(z_buffer[10], (2u << 21) | 1100u);
    EXPECT_EQ(z_buffer[9 * W + 10], (2u << 21) | 2000u);
    EXPECT_EQ(scr_buffer[9 * W + 10], 9);
}

TEST_F(Trace, TextureTimesDepth)
{
    EXPECT_EQ(texture_times_depth(128.0f, 65536), 128 * 65536);
    EXPECT_EQ(texture_times_depth(128.0f, 32768), 64 * 65536);
    struct Case {
        float t;
        int32_t fixed;
    } cases[] = {{0.0f, 0}, {1.5f, 98304}, {255.99999f, 16777215}, {-1.5f, -98304},
                 {-0.25f, -16384}, {40000.0f, 32767 * 65536}, {-40000.0f, -32767 * 65536}};
    for (const Case& c : cases)
        EXPECT_EQ(texture_fixed(c.t), c.fixed) << c.t;
}

TEST_F(Trace, TextureMappedFaceShowsTheTexture)
{
    // A square at constant depth mapping u 0..64 across 64 pixels and v 0..32 down 32 rows.
    const auto cols = column_texture();
    ScreenFace f({{{0, 0, 65536}}, {{0, 32, 65536}}, {{64, 32, 65536}}, {{64, 0, 65536}}},
                 {{0, 0}, {0, 32}, {64, 32}, {64, 0}});
    map_constant(&f.face, cols.data(), 1);
    // u runs from 0 at the left edge to 64 at pixel 64: 64 / 65 texels per pixel.
    for (int x = 1; x < 60; x += 7)
        EXPECT_NEAR(scr_buffer[5 * W + x], x, 1) << x;
    const auto rows = row_texture();
    make_frame(W, 60);
    map_constant(&f.face, rows.data(), 1);
    for (int y = 0; y < 31; y += 5)
        EXPECT_NEAR(scr_buffer[y * W + 20], y, 1) << y;
}

// The fast walker (with the processor's vector loops) leaves the same frame and depth buffer
// as the plain one for flat and textured faces: random triangles and quads, random depths
// (some far apart, so that faces cross each other) over random buffer contents.
TEST_F(Trace, FastWalkerMatchesPlain)
{
    if (!fill_use_pext)
        GTEST_SKIP() << "the processor has no fast loops";
    std::mt19937 rng(31);
    std::vector<uint8_t> tex(65536);
    for (auto& t : tex)
        t = uint8_t(rng() % 3 == 0 ? 0 : rng());
    const int size = W * 60;
    std::vector<uint8_t> start_scr(size);
    std::vector<uint32_t> start_z(size);
    for (int k = 0; k < size; k++) {
        start_scr[k] = uint8_t(rng());
        start_z[k] = uint32_t(rng() % (5u << 21));
    }
    std::uniform_real_distribution<double> x(0.0, W - 0.01), y(0.0, 60.0);
    const auto face_at = [&](int corners) {
        std::vector<std::array<double, 3>> pts;
        const int depth = 100000 + int(rng() % 1500000);
        for (int c = 0; c < corners; c++)
            pts.push_back({x(rng), y(rng), double(depth + int(rng() % 400000) - 200000)});
        // Counter-clockwise on screen, as the tracers want them: sorted by angle around the middle.
        double mx = 0, my = 0;
        for (const auto& p : pts)
            mx += p[0] / corners, my += p[1] / corners;
        std::sort(pts.begin(), pts.end(), [&](const auto& a, const auto& b) {
            return std::atan2(a[1] - my, a[0] - mx) > std::atan2(b[1] - my, b[0] - mx);
        });
        return pts;
    };
    const bool had = fill_use_pext;
    struct RESTORE {
        bool value;
        ~RESTORE() { fill_use_pext = value; }
    } restore{had};
    for (int i = 0; i < 300; i++) {
        const auto pts = face_at(3 + int(rng() % 2));
        ScreenFace f(pts.size() == 3 ? ScreenFace({pts[0], pts[1], pts[2]}, {{0, 0}, {300, 20}, {40, 270}})
                                     : ScreenFace({pts[0], pts[1], pts[2], pts[3]}, {{0, 0}, {300, 20}, {40, 270}, {9, 9}}));
        const int kind = int(rng() % 5), frame = 1 + int(rng() % 4), colour = 1 + int(rng() % 250);
        std::vector<uint8_t> scr[2];
        std::vector<uint32_t> z[2];
        for (int fast = 0; fast < 2; fast++) {
            fill_use_pext = fast == 1;
            std::memcpy(scr_buffer, start_scr.data(), size);
            std::memcpy(z_buffer, start_z.data(), size * 4);
            switch (kind) {
            case 0: trace(&f.face, colour, frame); break;
            case 1: map_constant(&f.face, tex.data(), frame); break;
            case 2: map_constant_masked(&f.face, tex.data(), frame); break;
            case 3: map_flat(&f.face, tex.data(), frame, 17); break;
            default: map_flat_masked(&f.face, tex.data(), frame, 9); break;
            }
            scr[fast].assign(scr_buffer, scr_buffer + size);
            z[fast].assign(z_buffer, z_buffer + size);
        }
        ASSERT_EQ(scr[0], scr[1]) << "face " << i << " kind " << kind;
        ASSERT_EQ(z[0], z[1]) << "face " << i << " kind " << kind;
    }
}

} // namespace
