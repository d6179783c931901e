// Span fillers: flat spans, the depth rule, runs of 16 with exact divisions, texel wrap,
// masks, shading, the division fallback, and the fast texture loops against their slow twin.
#include <gtest/gtest.h>

#include <random>

#include "3d_fil_a.h"
#include "3d_fill.h"
#include "render_frame.h"

namespace {

using namespace render_test;

constexpr int W = 320;
constexpr uint32_t TAG_MASK = 0x1FFFFF;

class Fill : public testing::Test {
protected:
    void SetUp() override { make_frame(W, 8); }
};

TEST_F(Fill, FillLineSetsLowByteAndNothingWhenReversed)
{
    fill_line(5, 7, W, 0x1234);
    EXPECT_EQ(scr_buffer[W + 4], 0);
    for (int x = 5; x <= 7; x++)
        EXPECT_EQ(scr_buffer[W + x], 0x34);
    EXPECT_EQ(scr_buffer[W + 8], 0);
    fill_line(9, 8, W, 1);
    EXPECT_EQ(scr_buffer[W + 8], 0);
    EXPECT_EQ(scr_buffer[W + 9], 0);
    EXPECT_EQ(z_buffer[W + 5], 0u); // no depth write
}

TEST_F(Fill, ZBufferLineStepsDepthAndKeepsEqualDepth)
{
    z_buffer_line(0, 3, 100, 200, 0, 9, 3); // dz = 25
    for (int x = 0; x < 4; x++) {
        EXPECT_EQ(scr_buffer[x], 9);
        EXPECT_EQ(z_buffer[x], (3u << 21) | uint32_t(100 + 25 * x));
    }
    // Same depth again: not drawn. Farther in a later frame: drawn.
    z_buffer_line(0, 3, 100, 200, 0, 5, 3);
    EXPECT_EQ(scr_buffer[0], 9);
    z_buffer_line(0, 0, 1, 1, 0, 6, 4);
    EXPECT_EQ(scr_buffer[0], 6);
    EXPECT_EQ(z_buffer[0], (4u << 21) | 1u);
}

TEST_F(Fill, OnePixelSpanUsesStartDepthAndStartTexel)
{
    const auto tex = column_texture();
    // depth 65536 (Z = 256): u = lu exactly; u = 37.5 texels.
    z_buffer_map_line_const(10, 10, 65536, 90000, 37 * 65536 + 32768, 0, 0, 0, 0, tex.data(), 1);
    EXPECT_EQ(scr_buffer[10], 37);
    EXPECT_EQ(z_buffer[10], (1u << 21) | 65536u);
    EXPECT_EQ(scr_buffer[9], 0);
    EXPECT_EQ(scr_buffer[11], 0);
}

// Each run starts from an exactly divided coordinate: the pixel at the start of every run
// shows the texel of (U * 65536) / z there, whatever the linear steps before it.
TEST_F(Fill, RunsOf16StartFromExactDivisions)
{
    const auto tex = column_texture();
    for (int n : {16, 17, 40}) {
        SCOPED_TRACE(n);
        make_frame(W, 8);
        const int z1 = 40000, z2 = 160000; // strong perspective
        const int lu = int((int64_t(2) * 65536 * z1) >> 16), ru = int((int64_t(250) * 65536 * z2) >> 16);
        z_buffer_map_line_const(0, n - 1, z1, z2, lu, 0, ru, 0, 0, tex.data(), 0);
        const int64_t dU = (int64_t(ru) - lu) / n, dz = (int64_t(z2) - z1) / n;
        for (int start = 0; start < n; start += 16) {
            const int64_t u = ((lu + start * dU) * 65536) / (z1 + start * dz);
            EXPECT_EQ(scr_buffer[start], uint8_t(u >> 16)) << "run at " << start;
        }
        EXPECT_EQ(z_buffer[n - 1] & TAG_MASK, uint32_t(z1 + (n - 1) * dz));
        EXPECT_EQ(scr_buffer[n], 0);
    }
}

// The steps of a full run are the difference shifted right by 4: rounded down, not towards
// zero. Here u falls by 1123486 / 65536 texels over the run (u_end from the division at the
// run's end): a step of -70218 puts pixel 14 just below texel 85, one of -70217 just above.
TEST_F(Fill, FullRunStepsAreShiftedNotDivided)
{
    const auto tex = column_texture();
    const uint8_t expected[16] = {100, 98, 97, 96, 95, 94, 93, 92, 91, 90, 89, 88, 87, 86, 84, 83};
    z_buffer_map_line_const(0, 15, 65536, 66560, 6553600, 0, 5514959, 0, 0, tex.data(), 0);
    TEXTURE_SPAN s{};
    s.x1 = 0;
    s.x2 = 15;
    s.z1 = 65536;
    s.z2 = 66560;
    s.lu = 6553600;
    s.ru = 5514959;
    s.y = W;
    s.map = tex.data();
    slow_map_line(s, TEXEL_CONST);
    for (int x = 0; x < 16; x++) {
        EXPECT_EQ(scr_buffer[x], expected[x]) << x;
        EXPECT_EQ(scr_buffer[W + x], expected[x]) << "slow twin, " << x;
    }
}

TEST_F(Fill, DepthStepZeroOverSixteenPixels)
{
    const auto tex = column_texture();
    z_buffer_map_line_const(0, 15, 1 << 20, (1 << 20) + 15, 0, 0, 0, 0, 0, tex.data(), 5);
    for (int x = 0; x < 16; x++)
        EXPECT_EQ(z_buffer[x], (5u << 21) | (1u << 20));
}

TEST_F(Fill, TexelColumnAndRowWrap)
{
    const auto cols = column_texture();
    const auto rows = row_texture();
    // u from 254 to 258 texels at depth 65536, one texel per pixel.
    const int lu = 254 * 65536, ru = 258 * 65536;
    z_buffer_map_line_const(0, 3, 65536, 65536, lu, lu, ru, ru, 0, cols.data(), 0);
    EXPECT_EQ(scr_buffer[0], 254);
    EXPECT_EQ(scr_buffer[1], 255);
    EXPECT_EQ(scr_buffer[2], 0);
    EXPECT_EQ(scr_buffer[3], 1);
    z_buffer_map_line_const(0, 3, 65536, 65536, lu, lu, ru, ru, W, rows.data(), 0);
    EXPECT_EQ(scr_buffer[W + 1], 255);
    EXPECT_EQ(scr_buffer[W + 2], 0);
    // Negative coordinates wrap the same way: -1 is texel 255.
    z_buffer_map_line_const(0, 0, 65536, 65536, -65536, 0, 0, 0, 2 * W, cols.data(), 0);
    EXPECT_EQ(scr_buffer[2 * W], 255);
}

TEST_F(Fill, MaskedTexelZeroLeavesColourAndDepth)
{
    std::vector<uint8_t> tex(65536, 0); // everything transparent but texel column 1
    for (int v = 0; v < 256; v++)
        tex[v * 256 + 1] = 77;
    z_buffer_map_line_const_masked(0, 1, 65536, 65536, 0, 0, 2 * 65536, 0, 0, tex.data(), 2);
    EXPECT_EQ(scr_buffer[0], 0);
    EXPECT_EQ(z_buffer[0], 0u);
    EXPECT_EQ(scr_buffer[1], 77);
    EXPECT_EQ(z_buffer[1], (2u << 21) | 65536u);
    // A farther face drawn later still shows through the hole.
    z_buffer_line(0, 1, 1000, 1000, 0, 12, 2);
    EXPECT_EQ(scr_buffer[0], 12);
    EXPECT_EQ(scr_buffer[1], 77);
}

TEST_F(Fill, ShadedSpanLooksUpLevelRow)
{
    std::vector<uint8_t> tex(65536, 37);
    z_buffer_map_line_shaded(0, 0, 65536, 65536, 0, 0, 0, 0, 0, tex.data(), 0, 16);
    EXPECT_EQ(scr_buffer[0], shade_tab[16 * 256 + 37]);
    // Masked and shaded: texel 0 is transparent before shading (shade_tab row 16 maps 0 to
    // 112, which must not appear).
    std::vector<uint8_t> zero(65536, 0);
    z_buffer_map_line_shaded_masked(1, 1, 65536, 65536, 0, 0, 0, 0, 0, zero.data(), 0, 16);
    EXPECT_EQ(scr_buffer[1], 0);
    EXPECT_EQ(z_buffer[1], 0u);
    // Levels above 31 stay inside the table.
    z_buffer_map_line_shaded(2, 2, 65536, 65536, 0, 0, 0, 0, 0, tex.data(), 0, 200);
    EXPECT_EQ(scr_buffer[2], shade_tab[31 * 256 + 37]);
}

TEST(PerspectiveDivide, QuotientOrFallback)
{
    struct Case {
        int64_t uz, z;
        int32_t expected;
    } cases[] = {
        {128 * 65536, 65536, 128 * 65536},   // u = 128 at Z = 256
        {-3 * 65536, 65536, -3 * 65536},     // negative: truncated towards zero
        {65536, 3, int32_t(65536LL * 65536 / 3)},
        {int64_t(1) << 30, 1 << 15, int32_t(int64_t(1) << 30)}, // |U| / 2^15 = |z|: fallback
        {(int64_t(1) << 30) - 1, 1 << 15, int32_t((((int64_t(1) << 30) - 1) << 16) >> 15)},
        {-(int64_t(1) << 30), 1 << 15, -(1 << 30)},             // quotient -2^31: fallback
        {int64_t(1) << 30, -(1 << 15), 1 << 30},                // the same with z < 0
        {(int64_t(1) << 30) - 1, -(1 << 15), -int32_t((((int64_t(1) << 30) - 1) << 16) >> 15)},
        {12345, 0, 12345}, // z = 0: fallback, no division
        {int64_t(1) << 50, int64_t(1) << 40, int32_t(int64_t(1) << 26)}, // product beyond 64 bits
        {int64_t(1) << 50, 3, 0},                                        // and its fallback
    };
    for (const Case& c : cases)
        EXPECT_EQ(perspective_divide(c.uz, c.z), c.expected) << c.uz << " / " << c.z;
}

// Division through the reciprocal: every count, numerators just around its multiples (where
// a product a little short would truncate wrongly) up to the edge of the range, both signs.
TEST(ExactDivide, ReciprocalMatchesIntegerDivision)
{
    const int64_t edge = int64_t(1) << 34;
    for (int n = 1; n <= 1024; n++)
        for (int64_t k : {int64_t(0), int64_t(1), int64_t(2), int64_t(1000003), (edge - 2) / n / 3, (edge - 2) / n})
            for (int64_t d : {-1, 0, 1})
                for (int64_t sign : {1, -1}) {
                    const int64_t x = sign * (k * n + d);
                    if (x <= -edge || x >= edge)
                        continue;
                    ASSERT_EQ(divide_by_count_reciprocal(x, n), x / n) << x << " / " << n;
                }
    std::mt19937_64 rng(34);
    for (int i = 0; i < 200000; i++) {
        const int64_t x = int64_t(rng() >> (30 + rng() % 34)) * (rng() & 1 ? 1 : -1);
        const int n = 1 + int(rng() % 1024);
        ASSERT_EQ(divide_by_count_reciprocal(x, n), x / n) << x << " / " << n;
    }
}

// The double-precision divisions of the fast loops give exactly what the integer divisions
// give: at the limits of their ranges, just beyond them (where they divide as integers), at
// quotients on either side of 2^31, and for random values.
TEST(ExactDivide, MatchesIntegerDivision)
{
    const int64_t big = int64_t(1) << 40;
    const int64_t xs[] = {0, 1, -1, 15, -15, 16, 1023, 1024, 1025, big - 1, -(big - 1), big, -big, big + 1, -(big + 1),
                          (big - 1) / 7 * 7, 3 * 5 * 7 * 11 * 13 * 64, int64_t(1) << 33};
    for (int64_t x : xs)
        for (int n : {1, 2, 3, 7, 15, 16, 151, 319, 320, 1023, 1024, 1025})
            EXPECT_EQ(divide_by_count(x, n), x / n) << x << " / " << n;
    const int64_t uzs[] = {0, 1, -1, 128 * 65536, (int64_t(1) << 47) - 1, -((int64_t(1) << 47) - 1),
                           int64_t(1) << 47, int64_t(1) << 30, (int64_t(1) << 30) - 1, -(int64_t(1) << 30)};
    for (int64_t uz : uzs)
        for (int64_t z : {int64_t(1), int64_t(3), int64_t(1) << 15, (int64_t(1) << 21) - 1,
                          (int64_t(1) << 22) - 1, int64_t(1) << 22, (int64_t(1) << 32) - 1,
                          int64_t(1) << 32, int64_t(0), int64_t(-5)})
            EXPECT_EQ(perspective_divide_scaled(double(uz) * 65536, z), perspective_divide(uz, z))
                << uz << " / " << z;
    // Quotients of exactly 2^31 - 1 (fits), 2^31 and -2^31 (do not fit), and one below.
    for (int64_t z : {int64_t(1), int64_t(7), int64_t(65535), (int64_t(1) << 22) - 1})
        for (int64_t q : {(int64_t(1) << 31) - 1, int64_t(1) << 31, -(int64_t(1) << 31),
                          -(int64_t(1) << 31) + 1})
            for (int64_t k : {int64_t(0), int64_t(1), int64_t(-1)}) {
                const int64_t uz = (q * z + k * 65535) / 65536;
                EXPECT_EQ(perspective_divide_scaled(double(uz) * 65536, z), perspective_divide(uz, z))
                    << uz << " / " << z;
                const TEXEL_PAIR p = perspective_divide_pair(double(uz) * 65536, double(-uz) * 65536, z);
                EXPECT_EQ(p.u, perspective_divide(uz, z));
                EXPECT_EQ(p.v, perspective_divide(-uz, z));
            }
    std::mt19937_64 rng(19);
    for (int i = 0; i < 200000; i++) {
        const int64_t x = int64_t(rng() >> (24 + rng() % 40)) * (rng() & 1 ? 1 : -1);
        const int n = 1 + int(rng() % 1100);
        ASSERT_EQ(divide_by_count(x, n), x / n) << x << " / " << n;
        const int64_t z = int64_t(rng() >> (31 + rng() % 33));
        ASSERT_EQ(perspective_divide_scaled(double(x) * 65536, z), perspective_divide(x, z)) << x << " / " << z;
        const int64_t near_z = 1 + int64_t(rng() % ((uint64_t(1) << 22) - 1)); // the fast range
        ASSERT_EQ(perspective_divide_scaled(double(x) * 65536, near_z), perspective_divide(x, near_z))
            << x << " / " << near_z;
    }
}

// The fast loops (with and without the bit-extract instruction) leave the same frame and
// depth buffer as the slow twin for random spans over random buffer contents.
TEST_F(Fill, FastLoopsMatchSlowTwin)
{
    std::mt19937 rng(4);
    std::vector<uint8_t> tex(65536);
    for (auto& t : tex)
        t = uint8_t(rng() % 4 == 0 ? 0 : rng());
    const int size = frame_size();
    std::vector<uint8_t> start_scr(size), slow_scr(size);
    std::vector<uint32_t> start_z(size), slow_z(size);
    const bool had_pext = fill_use_pext;
    for (int i = 0; i < 3000; i++) {
        TEXTURE_SPAN s;
        s.x1 = int(rng() % W);
        s.x2 = s.x1 + int(rng() % 80) - 4;
        if (s.x2 >= W)
            s.x2 = W - 1;
        s.z1 = 8000 + int(rng() % 1600000);
        s.z2 = 8000 + int(rng() % 1600000);
        const auto coord = [&](int z) {
            const int64_t u = int64_t(rng() % (2000 << 16)) - (1000 << 16);
            return int32_t((u * z) >> 16);
        };
        s.lu = coord(s.z1);
        s.lv = coord(s.z1);
        s.ru = coord(s.z2);
        s.rv = coord(s.z2);
        s.y = int(rng() % 8) * W;
        s.map = tex.data();
        s.frame = int(rng() % 2047);
        s.brightness = int(rng() % 32);
        const auto mode = TEXEL_MODE(rng() % 4);
        for (int k = 0; k < size; k++) {
            start_scr[k] = uint8_t(rng());
            start_z[k] = uint32_t(rng() % (2047u << 21));
        }
        std::memcpy(scr_buffer, start_scr.data(), size);
        std::memcpy(z_buffer, start_z.data(), size * 4);
        slow_map_line(s, mode);
        std::memcpy(slow_scr.data(), scr_buffer, size);
        std::memcpy(slow_z.data(), z_buffer, size * 4);
        for (bool pext : {false, true}) {
            if (pext && !had_pext)
                continue;
            fill_use_pext = pext;
            std::memcpy(scr_buffer, start_scr.data(), size);
            std::memcpy(z_buffer, start_z.data(), size * 4);
            switch (mode) {
            case TEXEL_CONST:
                z_buffer_map_line_const(s.x1, s.x2, s.z1, s.z2, s.lu, s.lv, s.ru, s.rv, s.y, s.map, s.frame);
                break;
            case TEXEL_MASKED:
                z_buffer_map_line_const_masked(s.x1, s.x2, s.z1, s.z2, s.lu, s.lv, s.ru, s.rv, s.y, s.map, s.frame);
                break;
            case TEXEL_SHADED:
                z_buffer_map_line_shaded(s.x1, s.x2, s.z1, s.z2, s.lu, s.lv, s.ru, s.rv, s.y, s.map, s.frame, s.brightness);
                break;
            case TEXEL_SHADED_MASKED:
                z_buffer_map_line_shaded_masked(s.x1, s.x2, s.z1, s.z2, s.lu, s.lv, s.ru, s.rv, s.y, s.map, s.frame, s.brightness);
                break;
            }
            ASSERT_EQ(std::memcmp(scr_buffer, slow_scr.data(), size), 0) << "span " << i << " pext " << pext;
            ASSERT_EQ(std::memcmp(z_buffer, slow_z.data(), size * 4), 0) << "span " << i << " pext " << pext;
        }
    }
    fill_use_pext = had_pext;
}

// Depths outside the usual 0..2^21 (a caller's mistake, but drawn on all the same): every run
// after the first starts from the low 21 bits of the depth, however the tag and the carry
// out of those bits fall.
TEST_F(Fill, FastLoopsMatchSlowTwinForDepthsOutsideRange)
{
    std::vector<uint8_t> tex(65536);
    for (int i = 0; i < 65536; i++)
        tex[i] = uint8_t(i * 7 + (i >> 8) * 3);
    struct Case {
        int z1, z2, frame;
    } cases[] = {
        {(1 << 21) - 40, (1 << 21) + 900, 3},      // runs across 2^21
        {(1 << 21) + 5000, (1 << 22), 2046},        // wholly above, top tag
        {300, -4000, 1},                            // down through 0
        {-70000, -1000, 5},                         // wholly below 0
        {int(0x7FFFFFF0), int(0x7FFF0000), 7},      // near the top of int
    };
    const int size = frame_size();
    std::vector<uint8_t> slow_scr(size);
    std::vector<uint32_t> slow_z(size);
    const bool had_pext = fill_use_pext;
    for (const Case& c : cases) {
        for (bool pext : {false, true}) {
            if (pext && !had_pext)
                continue;
            SCOPED_TRACE(testing::Message() << c.z1 << " .. " << c.z2 << " pext " << pext);
            TEXTURE_SPAN s{3, 3 + 52, c.z1, c.z2, 5 << 20, 9 << 20, 200 << 20, -(3 << 20),
                           W, tex.data(), c.frame, 0};
            std::memset(scr_buffer, 0, size);
            std::memset(z_buffer, 0, size * 4);
            slow_map_line(s, TEXEL_CONST);
            std::memcpy(slow_scr.data(), scr_buffer, size);
            std::memcpy(slow_z.data(), z_buffer, size * 4);
            std::memset(scr_buffer, 0, size);
            std::memset(z_buffer, 0, size * 4);
            fill_use_pext = pext;
            z_buffer_map_line_const(s.x1, s.x2, s.z1, s.z2, s.lu, s.lv, s.ru, s.rv, s.y, s.map,
                                    s.frame);
            EXPECT_EQ(std::memcmp(scr_buffer, slow_scr.data(), size), 0);
            EXPECT_EQ(std::memcmp(z_buffer, slow_z.data(), size * 4), 0);
        }
    }
    fill_use_pext = had_pext;
}

} // namespace
