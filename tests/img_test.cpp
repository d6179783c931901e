// Raw images and palettes: HSI headers, texture reading and its refusals, headerless files,
// the built-in palettes, what each screen loads, and the shading table.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fixture_files.h"
#include "3d_img.h"
#include "3d_sprte.h"
#include "mylib/vgaio.h"

namespace {

using testing::HasSubstr;

class ImageFiles : public testing::Test {
protected:
    std::string dir;

    void SetUp() override
    {
        char tmpl[] = "/tmp/img_testXXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string path(const char* name) const { return dir + "/" + name; }

    void write_file(const std::string& p, const std::vector<uint8_t>& bytes) const
    {
        FILE* f = std::fopen(p.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
};

uint8_t pixel(unsigned x, unsigned y)
{
    return uint8_t(x * 7 + y * 13 + 1);
}

// An HSI image w x h with pixel(x, y), a palette of junk, cut to keep bytes if keep > 0.
std::vector<uint8_t> hsi(unsigned w, unsigned h, size_t keep = 0)
{
    std::vector<uint8_t> b(800 + size_t(w) * h);
    std::memcpy(b.data(), "mhwanh\0\4", 8);
    b[8] = uint8_t(w >> 8);
    b[9] = uint8_t(w);
    b[10] = uint8_t(h >> 8);
    b[11] = uint8_t(h);
    for (int i = 32; i < 800; i++)
        b[i] = uint8_t(255 - i);
    for (unsigned y = 0; y < h; y++)
        for (unsigned x = 0; x < w; x++)
            b[800 + size_t(y) * w + x] = pixel(x, y);
    if (keep)
        b.resize(keep);
    return b;
}

TEST(HsiHeader, SizeIsBigEndian)
{
    HSI_HEADER h{};
    h.width[0] = 0x01;
    h.width[1] = 0x40;
    h.height[0] = 0x00;
    h.height[1] = 0xC8;
    EXPECT_EQ(hsi_width(h), 320u);
    EXPECT_EQ(hsi_height(h), 200u);
}

struct TextureCase {
    unsigned w, h;
    size_t keep; // 0: the whole file
    bool ok;
    const char* message; // part of the message when refused
};

class Texture : public ImageFiles, public testing::WithParamInterface<TextureCase> {};

TEST_P(Texture, ReadsTheTopLeftSquareOrRefuses)
{
    const TextureCase& c = GetParam();
    write_file(path("t.raw"), hsi(c.w, c.h, c.keep));
    std::vector<uint8_t> tex(65536, 0xEE);
    testing::internal::CaptureStderr();
    const int result = read_HSI_material(path("t.raw").c_str(), tex.data());
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(result, c.ok ? 1 : 0) << err;
    if (!c.ok) {
        EXPECT_THAT(err, HasSubstr(shown(c.message)));
        return;
    }
    EXPECT_EQ(err, "");
    for (unsigned y = 0; y < 256; y++)
        for (unsigned x = 0; x < 256; x++)
            ASSERT_EQ(tex[y * 256 + x], pixel(x, y)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, Texture,
    testing::Values(TextureCase{256, 256, 0, true, ""},
                    TextureCase{300, 300, 0, true, ""}, // 44 bytes per row skipped
                    TextureCase{256, 512, 0, true, ""}, // lower half ignored
                    TextureCase{1280, 256, 0, true, ""},
                    TextureCase{256, 255, 0, false, "Must be at least 256 \nlines high"},
                    TextureCase{255, 256, 0, false, "Must be at least 256 \npixels wide"},
                    TextureCase{1281, 256, 0, false, "Must be at most 1280 \npixels wide"},
                    TextureCase{0, 0, 0, false, "lines high"},
                    TextureCase{300, 256, 800 + 300 * 255 + 256, false, "is too short"},
                    TextureCase{256, 256, 500, false, "is too short"},
                    TextureCase{256, 256, 10, false, "is too short"}));

TEST_F(ImageFiles, MissingTextureIsReported)
{
    std::vector<uint8_t> tex(65536);
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_HSI_material(path("none.raw").c_str(), tex.data()), 0);
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                HasSubstr(shown("Unable to open file\n<" + path("none.raw") + ">")));
}

TEST_F(ImageFiles, SpriteHoldsThePixelsAsStored)
{
    write_file(path("s.raw"), hsi(3, 2));
    SPRITE s{};
    read_HSI(path("s.raw").c_str(), &s);
    EXPECT_EQ(s.width, 3.0f);
    EXPECT_EQ(s.height, 2.0f);
    for (unsigned y = 0; y < 2; y++)
        for (unsigned x = 0; x < 3; x++)
            EXPECT_EQ(s.data[y * 3 + x], pixel(x, y));
    std::free(s.data);
}

TEST_F(ImageFiles, BrokenSpritesAreFatal)
{
    write_file(path("short.raw"), hsi(40, 40, 800 + 40 * 39));
    SPRITE s{};
    EXPECT_EXIT(read_HSI(path("missing.raw").c_str(), &s), testing::ExitedWithCode(255), "");
    EXPECT_EXIT(read_HSI(path("short.raw").c_str(), &s), testing::ExitedWithCode(255), "");
}

TEST_F(ImageFiles, PictureGivesPixelsAndItsOwnPalette)
{
    write_file(path("p.raw"), hsi(4, 2));
    uint8_t px[8], file_pal[768];
    ASSERT_TRUE(read_HSI_picture(path("p.raw").c_str(), px, 8, file_pal));
    EXPECT_EQ(px[5], pixel(1, 1));
    EXPECT_EQ(file_pal[0], 255 - 32);
    EXPECT_FALSE(read_HSI_picture(path("none.raw").c_str(), px, 8, nullptr));
}

TEST_F(ImageFiles, HeaderlessFilesLeaveMissingBytesZero)
{
    write_file(path("panel.raw"), std::vector<uint8_t>(10, 7));
    std::vector<uint8_t> buf(16, 0xEE);
    ASSERT_TRUE(read_raw(path("panel.raw").c_str(), buf.data(), buf.size()));
    EXPECT_EQ(buf[9], 7);
    EXPECT_EQ(buf[10], 0);
    EXPECT_FALSE(read_raw(path("none.raw").c_str(), buf.data(), buf.size()));
}

TEST_F(ImageFiles, BackgroundRowsAreStoredTwice)
{
    std::vector<uint8_t> file(512 * 304);
    for (size_t i = 0; i < file.size(); i++)
        file[i] = uint8_t(i / 512 + i % 512);
    file.resize(512 * 303); // the last row is missing
    write_file(path("hintergr.raw"), file);
    std::vector<uint8_t> bg(1024 * 304, 0xEE);
    ASSERT_TRUE(read_hintergr(path("hintergr.raw").c_str(), bg.data()));
    for (int r : {0, 150, 302})
        for (int x : {0, 1, 511}) {
            EXPECT_EQ(bg[r * 1024 + x], uint8_t(r + x));
            EXPECT_EQ(bg[r * 1024 + 512 + x], uint8_t(r + x));
        }
    EXPECT_EQ(bg[303 * 1024 + 700], 0);
}

int brightness(const uint8_t* p, int c)
{
    return 3 * p[c * 3] + 4 * p[c * 3 + 1] + 2 * p[c * 3 + 2];
}

TEST(Palettes, RampLayout)
{
    for (int i = 0; i < 768; i++)
        ASSERT_LE(pal[i], 63) << i;
    const uint8_t dark_blue[3] = {0, 0, 33}; // the erase colour
    EXPECT_EQ(std::memcmp(pal, dark_blue, 3), 0);
    EXPECT_EQ(brightness(pal, 1), 9 * 63);
    EXPECT_EQ(brightness(pal, 31), 9);
    for (int i = 2; i <= 31; i++) {
        EXPECT_TRUE(pal[i * 3] == pal[i * 3 + 1] && pal[i * 3] == pal[i * 3 + 2]) << i;
        EXPECT_NEAR(pal[(i - 1) * 3] - pal[i * 3], 2, 1) << i;
    }
    // Every ramp of 16 runs from light to dark.
    for (int first = 32; first < 224; first += 16)
        for (int i = first + 1; i < first + 16; i++)
            EXPECT_LT(brightness(pal, i), brightness(pal, i - 1)) << i;
    const uint8_t blue_grey_top[3] = {60, 61, 61}, blue_grey_end[3] = {16, 19, 20};
    EXPECT_EQ(std::memcmp(pal + 224 * 3, blue_grey_top, 3), 0);
    EXPECT_EQ(std::memcmp(pal + 245 * 3, blue_grey_end, 3), 0);
    for (int i = 225; i <= 245; i++)
        EXPECT_LE(brightness(pal, i), brightness(pal, i - 1)) << i;
    for (int i = 246 * 3; i < 768; i++)
        EXPECT_EQ(pal[i], 63);
}

TEST(Palettes, GuiColours)
{
    const uint8_t expected[27] = {0,  0,  33, 63, 63, 63, 47, 47, 63, 46, 46, 51, 36, 36,
                                  45, 28, 28, 40, 21, 21, 35, 15, 15, 30, 63, 0,  0};
    EXPECT_EQ(std::memcmp(menu_pal, expected, 27), 0);
}

TEST(Palettes, WhatEachScreenLoads)
{
    std::memset(dac, 5, sizeof dac);
    load_title_palette();
    EXPECT_EQ(std::memcmp(dac, pal, 240 * 3), 0);
    EXPECT_EQ(dac[240 * 3], 5); // the GUI entries stay

    std::memset(dac, 5, sizeof dac);
    load_race_palette();
    EXPECT_EQ(std::memcmp(dac, pal, 240 * 3), 0);
    EXPECT_EQ(std::memcmp(dac + 240 * 3, menu_pal, 27), 0);
    EXPECT_EQ(dac[249 * 3], 5);

    load_editor_palette();
    EXPECT_EQ(std::memcmp(dac + 240 * 3, menu_pal, 27), 0);
    EXPECT_EQ(std::memcmp(dac + 249 * 3, pal + 249 * 3, 7 * 3), 0);

    uint8_t file_pal[768];
    for (int i = 0; i < 768; i++)
        file_pal[i] = uint8_t(i * 3);
    load_picture_palette(file_pal);
    for (int i : {0, 1, 100, 767})
        EXPECT_EQ(dac[i], uint8_t(i * 3) >> 2) << i;
}

class ShadeTable : public testing::Test {
protected:
    static uint8_t tab[8192];
    static void SetUpTestSuite() { build_shade_table(pal, tab); }
};
uint8_t ShadeTable::tab[8192];

TEST_F(ShadeTable, LevelSixteenIsEveryColourItself)
{
    for (int c = 0; c < 256; c++)
        EXPECT_EQ(tab[16 * 256 + c], c);
}

TEST_F(ShadeTable, OtherLevelsUseOnlyTheScenePart)
{
    for (int s = 0; s < 32; s++)
        for (int c = 0; c < 256; c++)
            if (s != 16) {
                ASSERT_GE(tab[s * 256 + c], 1) << s << "," << c;
                ASSERT_LE(tab[s * 256 + c], 239) << s << "," << c;
            }
}

TEST_F(ShadeTable, LevelsRunFromBlackToLight)
{
    for (int c = 1; c < 240; c++) {
        EXPECT_LE(brightness(pal, tab[c]), 9 * 2) << c; // level 0: black or nearly
        EXPECT_GE(brightness(pal, tab[31 * 256 + c]), brightness(pal, c)) << c;
    }
    // Greys get lighter level by level.
    for (int c = 1; c <= 31; c++)
        for (int s = 1; s < 32; s++)
            EXPECT_GE(brightness(pal, tab[s * 256 + c]), brightness(pal, tab[(s - 1) * 256 + c]))
                << c << " level " << s;
}

TEST_F(ShadeTable, NearbyLevelsKeepTheHue)
{
    // A mid red, a grass green and a sky blue a few levels darker or lighter keep their
    // strongest component.
    const struct {
        int colour, strongest;
    } cases[] = {{55, 0}, {86, 1}, {118, 2}};
    for (const auto& k : cases)
        for (int s : {12, 14, 15, 17, 18, 20}) {
            const uint8_t* rgb = pal + tab[s * 256 + k.colour] * 3;
            for (int other = (k.strongest + 1) % 3; other != k.strongest; other = (other + 1) % 3)
                EXPECT_GT(rgb[k.strongest], rgb[other]) << k.colour << " level " << s;
        }
}

} // namespace
