// Sprites and bitmap text: transparency, rounded sizes, glyph cells, panel digits, centring,
// and what happens at the edges of the target.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "3d_sprte.h"
#include "mylib/graph.h"
#include "mylib/vgaio.h"
#include "render_frame.h"

namespace {

using namespace render_test;

constexpr int W = 320, H = 150;

class Sprite : public testing::Test {
protected:
    std::vector<uint8_t> pixels;
    SPRITE spr{};

    void SetUp() override { make_frame(W, H); }

    // A w x h sprite (as stored: round(w) x round(h) bytes) with pixel (x, y) = 10 + x + 10 y,
    // and row `hole` fully transparent.
    void make(float w, float h, int hole = -1)
    {
        const int iw = int(std::nearbyint(w)), ih = int(std::nearbyint(h));
        pixels.assign(size_t(iw) * ih, 0);
        for (int y = 0; y < ih; y++)
            for (int x = 0; x < iw; x++)
                pixels[y * iw + x] = y == hole ? 0 : uint8_t(10 + x + 10 * y);
        spr = {w, h, pixels.data()};
    }
    uint8_t at(int x, int y) const { return scr_buffer[y * W + x]; }
};

TEST_F(Sprite, TransparentRowLeavesTarget)
{
    std::memset(scr_buffer, 5, W * H);
    make(3, 3, 1);
    put_sprite(10 * W + 20, W - 3, &spr, scr_buffer);
    EXPECT_EQ(at(20, 10), 10);
    EXPECT_EQ(at(22, 12), 10 + 2 + 20);
    EXPECT_EQ(at(21, 11), 5);
    EXPECT_EQ(at(23, 10), 5);
}

TEST_F(Sprite, SizesRoundHalvesToEven)
{
    make(2.5f, 1);
    put_sprite(0, W - 2, &spr, scr_buffer);
    EXPECT_EQ(at(1, 0), 11);
    EXPECT_EQ(at(2, 0), 0);
    make(3.5f, 1);
    put_sprite(W, W - 4, &spr, scr_buffer);
    EXPECT_EQ(at(3, 1), 13);
    EXPECT_EQ(at(4, 1), 0);
}

TEST_F(Sprite, ClippedAtTheEdgesOfTheFrame)
{
    make(8, 8);
    // Past the right edge: the columns beyond 319 are dropped, not wrapped to the next row.
    put_sprite(10 * W + 316, W - 8, &spr, scr_buffer);
    EXPECT_EQ(at(319, 10), 13);
    EXPECT_EQ(at(0, 11), 0);
    // Past the bottom: the rows below the frame are dropped.
    put_sprite((H - 2) * W + 5, W - 8, &spr, scr_buffer);
    EXPECT_EQ(at(5, H - 1), 20);
    // Above the top: only the rows inside are drawn.
    put_sprite(-3 * W + 50, W - 8, &spr, scr_buffer);
    EXPECT_EQ(at(50, 0), 40);
}

TEST_F(Sprite, StringLeavesSpaceCellsAndSkipsUnknownGlyphs)
{
    // A strip of three 2 x 2 glyphs for 'A', 'B', 'C'; glyph g is colour 100 + g with its
    // top-right pixel transparent.
    std::vector<uint8_t> strip(6 * 2);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 6; x++)
            strip[y * 6 + x] = (y == 0 && x % 2 == 1) ? 0 : uint8_t(100 + x / 2);
    SPRITE font{6, 2, strip.data()};
    put_string("A C", scr_buffer + 5 * W + 10, &font, W, 2, 2, 3, 'A');
    EXPECT_EQ(at(10, 5), 100);
    EXPECT_EQ(at(11, 5), 0); // transparent
    EXPECT_EQ(at(11, 6), 100);
    EXPECT_EQ(at(13, 5), 0); // the space's cell
    EXPECT_EQ(at(16, 5), 102);
    // Below the first glyph and beyond the last one: skipped, their cells still taken.
    put_string("@DB", scr_buffer + 20 * W, &font, W, 2, 2, 3, 'A');
    EXPECT_EQ(at(0, 20), 0);
    EXPECT_EQ(at(3, 20), 0);
    EXPECT_EQ(at(6, 20), 101);
}

TEST(PrintNum, DigitsIntoVram)
{
    set_video_mode(MODE_320);
    GSCREEN_WIDTH = 320;
    // Digit strip of ten 2 x 2 digits: digit d has colour 200 + d, also colour 0 for digit 0.
    std::vector<uint8_t> strip(20 * 2);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 20; x++)
            strip[y * 20 + x] = uint8_t(x / 2 == 0 ? 0 : 200 + x / 2);
    std::memset(VRAM, 9, 320 * 200);
    print_num(7, 10, 160, 3, strip.data(), 2, 2);
    EXPECT_EQ(VRAM[160 * 320 + 10], 0); // leading zero, copied opaquely
    EXPECT_EQ(VRAM[160 * 320 + 12], 9); // the gap between digits stays
    EXPECT_EQ(VRAM[161 * 320 + 13], 0);
    EXPECT_EQ(VRAM[160 * 320 + 16], 207);
    print_num(1234, 10, 170, 2, strip.data(), 2, 2);
    EXPECT_EQ(VRAM[170 * 320 + 10], 203);
    EXPECT_EQ(VRAM[171 * 320 + 14], 204);
    // More digits than seven: the extra ones are 0; negative numbers show their magnitude.
    print_num(-42, 0, 180, 9, strip.data(), 2, 2);
    EXPECT_EQ(VRAM[180 * 320 + 0], 0);
    EXPECT_EQ(VRAM[180 * 320 + 7 * 3], 204);
    EXPECT_EQ(VRAM[180 * 320 + 8 * 3], 202);
    // Past the right and bottom edges of the screen: clipped.
    print_num(55, 317, 199, 2, strip.data(), 2, 2);
    EXPECT_EQ(VRAM[199 * 320 + 317], 205);
    EXPECT_EQ(VRAM[199 * 320 + 318], 205);
    set_video_mode(MODE_TEXT);
}

TEST(Text3d, ShadowAndCentring)
{
    set_video_mode(MODE_320);
    center_3d("ABCDE", 160, 50, 15);
    // The 8 x 8 font's 'A' has set pixels in its top rows; the drawing starts at x = 144.
    int first = -1;
    for (int x = 0; x < 320 && first < 0; x++)
        for (int y = 50; y < 58; y++)
            if (screen_buf[y * 320 + x] == 15) {
                first = x;
                break;
            }
    EXPECT_GE(first, 144);
    EXPECT_LT(first, 152);
    // Centred text is the same text drawn from x - (length / 2) * 8, to the pixel: an odd
    // length sits half a character right of the centre.
    const struct {
        const char* text;
        int start;
    } cases[] = {{"ABCDE", 144}, {"ABCD", 144}, {"ABC", 152}, {"A", 160}, {"", 160}};
    for (const auto& c : cases) {
        set_video_mode(MODE_320);
        center_3d(c.text, 160, 50, 15);
        const std::vector<uint8_t> centred(screen_buf, screen_buf + 320 * 200);
        set_video_mode(MODE_320);
        text_3d(c.text, c.start, 50, 15);
        EXPECT_EQ(std::memcmp(centred.data(), screen_buf, centred.size()), 0) << c.text;
    }
    set_video_mode(MODE_320);
    center_3d("ABCDE", 160, 50, 15);
    // Shadow: colour 31 one pixel down and right of a pixel in the text colour where the
    // text itself does not cover it.
    bool shadow = false;
    for (int y = 50; y < 58; y++)
        for (int x = 144; x < 184; x++)
            if (screen_buf[y * 320 + x] == 15 && screen_buf[(y + 1) * 320 + x + 1] == 31)
                shadow = true;
    EXPECT_TRUE(shadow);
    for (int x = 0; x < 144; x++)
        ASSERT_EQ(screen_buf[51 * 320 + x], 0) << x;
    set_video_mode(MODE_TEXT);
}

} // namespace
