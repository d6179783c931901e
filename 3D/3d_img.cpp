// 3d_img: HSI raw images, headerless raw files, the shading table and the palettes.
#include "3d_img.h"

#include <cstdio>
#include <cstring>

#include "3d_scrn.h"
#include "3d_sprte.h"
#include "mylib/dosfile.h"
#include "mylib/errors.h"
#include "mylib/vgaio.h"

// The scene palette. Apart from the dark blue at 0 and the white tail it is made of ramps that run
// from light to dark, so that a colour index plus a lighting offset stays within its hue:
// 16 entries per hue from 32 on, the greys and the blue-grey ramp longer.
const uint8_t pal[768] = {
    // 0: dark blue, the erase colour: what no picture covers shows in it. Pictures and the
    // shading table never choose it.
     0,  0, 33,
    // 1-31: grey ramp, white to almost black
    63, 63, 63, 61, 61, 61, 59, 59, 59, 57, 57, 57,
    55, 55, 55, 53, 53, 53, 51, 51, 51, 49, 49, 49,
    46, 46, 46, 44, 44, 44, 42, 42, 42, 40, 40, 40,
    38, 38, 38, 36, 36, 36, 34, 34, 34, 32, 32, 32,
    30, 30, 30, 28, 28, 28, 26, 26, 26, 24, 24, 24,
    22, 22, 22, 20, 20, 20, 18, 18, 18, 15, 15, 15,
    13, 13, 13, 11, 11, 11,  9,  9,  9,  7,  7,  7,
     5,  5,  5,  3,  3,  3,  1,  1,  1,
    // 32-47: cream to dark brown
    63, 59, 46, 61, 56, 42, 59, 52, 39, 56, 49, 35,
    54, 45, 32, 52, 42, 28, 50, 39, 25, 47, 35, 21,
    43, 32, 19, 38, 28, 17, 34, 25, 15, 30, 22, 13,
    26, 18, 11, 21, 15,  8, 17, 11,  6, 13,  8,  4,
    // 48-63: pale red to dark red
    63, 46, 42, 62, 41, 37, 61, 36, 32, 60, 31, 27,
    59, 26, 22, 58, 21, 18, 57, 16, 13, 55, 12,  9,
    50, 10,  8, 45,  9,  7, 40,  8,  6, 35,  6,  5,
    31,  5,  4, 26,  4,  3, 21,  2,  2, 16,  1,  1,
    // 64-79: lilac to dark purple
    58, 48, 63, 55, 44, 61, 53, 40, 59, 50, 36, 57,
    47, 33, 55, 45, 29, 53, 42, 25, 51, 39, 21, 49,
    36, 19, 45, 32, 17, 41, 29, 15, 37, 25, 12, 32,
    22, 10, 28, 18,  8, 24, 15,  5, 20, 11,  3, 16,
    // 80-95: pale green to dark green
    46, 60, 38, 42, 57, 34, 39, 55, 31, 35, 52, 27,
    32, 50, 24, 28, 47, 20, 25, 45, 17, 21, 42, 14,
    19, 38, 12, 17, 35, 11, 15, 31,  9, 13, 27,  8,
    11, 23,  6,  8, 20,  5,  6, 16,  3,  4, 12,  2,
    // 96-111: skin tone to dark brown
    63, 52, 42, 61, 49, 39, 59, 47, 36, 57, 44, 33,
    55, 41, 30, 53, 39, 27, 51, 36, 24, 49, 33, 21,
    44, 30, 19, 40, 26, 17, 35, 23, 15, 30, 20, 12,
    26, 16, 10, 21, 13,  8, 17,  9,  5, 12,  6,  3,
    // 112-127: pale blue to dark blue
    46, 53, 63, 42, 49, 62, 37, 45, 61, 33, 41, 60,
    28, 37, 59, 24, 33, 58, 19, 29, 57, 16, 25, 55,
    14, 23, 50, 12, 20, 46, 10, 17, 41,  9, 14, 36,
     7, 11, 32,  5,  9, 27,  4,  6, 23,  2,  3, 18,
    // 128-143: cyan to dark blue-green
    42, 63, 63, 37, 60, 61, 33, 58, 59, 28, 55, 56,
    23, 53, 54, 18, 50, 52, 14, 48, 50, 10, 45, 47,
     9, 41, 43,  8, 37, 39,  6, 33, 35,  5, 28, 30,
     4, 24, 26,  3, 20, 22,  2, 16, 18,  1, 12, 14,
    // 144-159: pink to black
    63, 48, 56, 60, 44, 52, 58, 40, 49, 55, 36, 45,
    53, 31, 42, 50, 27, 38, 48, 23, 35, 45, 19, 31,
    39, 17, 27, 34, 15, 24, 28, 12, 20, 23, 10, 16,
    17,  7, 12, 12,  5,  9,  6,  2,  5,  1,  0,  1,
    // 160-175: grey-blue to dark green
    46, 51, 55, 43, 49, 52, 41, 47, 48, 38, 44, 45,
    35, 42, 41, 33, 40, 38, 30, 38, 35, 27, 35, 31,
    25, 32, 28, 22, 29, 25, 19, 27, 21, 16, 24, 18,
    13, 21, 15, 11, 18, 12,  8, 15,  8,  5, 12,  5,
    // 176-191: pale yellow to orange
    63, 63, 46, 63, 62, 41, 63, 61, 37, 63, 60, 32,
    63, 59, 27, 63, 58, 22, 63, 57, 18, 63, 55, 14,
    62, 52, 12, 62, 49, 10, 61, 46,  8, 60, 43,  7,
    60, 39,  5, 59, 36,  3, 59, 33,  2, 58, 30,  0,
    // 192-207: sky blue to dark teal
    44, 55, 63, 41, 53, 61, 37, 51, 59, 34, 48, 57,
    31, 46, 55, 28, 44, 53, 24, 42, 51, 21, 39, 49,
    19, 36, 45, 17, 33, 41, 14, 30, 37, 12, 27, 33,
     9, 24, 29,  7, 21, 25,  4, 18, 21,  2, 15, 17,
    // 208-223: orange through red to purple
    63, 42, 10, 62, 38,  9, 61, 33,  9, 60, 29,  8,
    59, 24,  8, 58, 20,  7, 57, 15,  6, 55, 12,  6,
    51, 11,  8, 47, 10, 10, 43,  8, 12, 38,  7, 14,
    34,  6, 16, 30,  5, 18, 26,  4, 20, 22,  3, 22,
    // 224-245: blue-grey ramp
    60, 61, 61, 58, 59, 59, 56, 57, 57, 54, 55, 55,
    52, 53, 53, 50, 51, 51, 47, 49, 49, 45, 47, 47,
    43, 45, 45, 41, 43, 43, 39, 41, 41, 37, 39, 40,
    35, 37, 38, 33, 35, 36, 31, 33, 34, 29, 31, 32,
    26, 29, 30, 24, 27, 28, 22, 25, 26, 20, 23, 24,
    18, 21, 22, 16, 19, 20,
    // 246-255: white
    63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63,
    63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63,
    63, 63, 63, 63, 63, 63,
};

const uint8_t menu_pal[27] = {
    0,  0,  33, // 240 dark blue
    63, 63, 63, // 241 white
    47, 47, 63, // 242 light blue-grey
    46, 46, 51, // 243 light grey: lit edges of raised boxes
    36, 36, 45, // 244 grey
    28, 28, 40, // 245 mid grey: face of raised boxes
    21, 21, 35, // 246 dark grey
    15, 15, 30, // 247 very dark grey: normal text, shaded edges
    63, 0,  0,  // 248 red
};

unsigned hsi_width(const HSI_HEADER& h)
{
    return unsigned(h.width[0]) << 8 | h.width[1];
}

unsigned hsi_height(const HSI_HEADER& h)
{
    return unsigned(h.height[0]) << 8 | h.height[1];
}

static long file_size(FILE* f)
{
    if (std::fseek(f, 0, SEEK_END) != 0)
        return -1;
    long n = std::ftell(f);
    std::rewind(f);
    return n;
}

void read_HSI(const char* name, SPRITE* sprite)
{
    char msg[320];
    FILE* f = dos_fopen(name, "rb");
    if (!f) {
        std::snprintf(msg, sizeof msg, "Unable to open file\n<%s>", name);
        FATAL_MSG(msg);
    }
    HSI_HEADER h{};
    const long size = file_size(f);
    const size_t got = std::fread(&h, 1, sizeof h, f);
    const size_t w = hsi_width(h), rows = hsi_height(h);
    // Checked before the allocation: a broken header must not ask for gigabytes first.
    if (got < sizeof h || size < HSI_PIXEL_OFFSET + long(w * rows)) {
        std::fclose(f);
        std::snprintf(msg, sizeof msg, "File Error\n<%s>\nis too short", name);
        FATAL_MSG(msg);
    }
    sprite->width = float(w);
    sprite->height = float(rows);
    sprite->data = static_cast<uint8_t*>(ZV_MALLOC(w * rows));
    if (std::fread(sprite->data, 1, w * rows, f) != w * rows)
        FATAL();
    if (std::fclose(f) != 0)
        FATAL();
}

static void report(const char* format, const char* name)
{
    char msg[320];
    std::snprintf(msg, sizeof msg, format, name);
    show_error(msg);
}

// What the header allows, as the message that refuses it, or null for a usable texture.
static const char* texture_size_error(unsigned width, unsigned height)
{
    if (height < TEXTURE_SIZE)
        return "File Error\n \nMust be at least 256 \nlines high";
    if (width < TEXTURE_SIZE)
        return "File Error\n \nMust be at least 256 \npixels wide";
    if (width > TEXTURE_MAX_WIDTH)
        return "File Error\n \nMust be at most 1280 \npixels wide";
    return nullptr;
}

// The 256 texture rows, each followed by the part of the image row right of column 255.
static bool read_texture_rows(FILE* f, unsigned width, uint8_t* buffer)
{
    uint8_t scratch[TEXTURE_SKIP_MAX];
    const size_t skip = width - TEXTURE_SIZE;
    for (int r = 0; r < TEXTURE_SIZE; r++) {
        if (std::fread(buffer + r * TEXTURE_SIZE, 1, TEXTURE_SIZE, f) != TEXTURE_SIZE)
            return false;
        if (skip && std::fread(scratch, 1, skip, f) != skip)
            return false;
    }
    return true;
}

int read_HSI_material(const char* name, uint8_t* buffer)
{
    FILE* f = dos_fopen(name, "rb");
    if (!f) {
        report("Unable to open file\n<%s>", name);
        return 0;
    }
    HSI_HEADER h{};
    const size_t got = std::fread(&h, 1, sizeof h, f);
    const char* size_error =
        got >= offsetof(HSI_HEADER, unused2) ? texture_size_error(hsi_width(h), hsi_height(h)) : nullptr;
    if (size_error) {
        std::fclose(f);
        show_error(size_error);
        return 0;
    }
    // A truncated texture is an error the user can mend; in the race show_error still ends
    // the program, in the editor the scene being edited survives it.
    if (got < sizeof h || !read_texture_rows(f, hsi_width(h), buffer)) {
        std::fclose(f);
        report("File Error\n<%s>\nis too short", name);
        return 0;
    }
    if (std::fclose(f) != 0)
        FATAL();
    return 1;
}

bool read_HSI_picture(const char* name, uint8_t* dest, size_t n, uint8_t* palette)
{
    FILE* f = dos_fopen(name, "rb");
    if (!f)
        return false;
    HSI_HEADER h{};
    std::memset(dest, 0, n);
    if (std::fread(&h, 1, sizeof h, f) == sizeof h)
        std::fread(dest, 1, n, f);
    if (palette)
        std::memcpy(palette, h.palette, sizeof h.palette);
    std::fclose(f);
    return true;
}

bool read_raw(const char* name, uint8_t* dest, size_t n)
{
    FILE* f = dos_fopen(name, "rb");
    if (!f)
        return false;
    std::memset(dest, 0, n);
    std::fread(dest, 1, n, f);
    std::fclose(f);
    return true;
}

bool read_hintergr(const char* name, uint8_t* dest)
{
    FILE* f = dos_fopen(name, "rb");
    if (!f)
        return false;
    std::memset(dest, 0, size_t(HINTERGR_WIDTH) * HINTERGR_ROWS);
    for (int r = 0; r < HINTERGR_ROWS; r++) {
        uint8_t* row = dest + r * HINTERGR_WIDTH;
        std::fread(row, 1, HINTERGR_FILE_WIDTH, f);
        std::memcpy(row + HINTERGR_FILE_WIDTH, row, HINTERGR_FILE_WIDTH);
    }
    std::fclose(f);
    return true;
}

// Shades are chosen among the entries every screen loads from pal: 0 is the erase colour,
// and 240..248 hold the GUI colours in the race and the editor.
constexpr int SHADE_FIRST = 1;
constexpr int SHADE_LAST = 239;

// Colour c of palette at level s, as 6-bit components: darker in equal steps down to black
// at level 0, lighter towards white above 16 (three quarters of the way at level 31, so the
// brightest faces keep a trace of their hue).
static void shaded_colour(const uint8_t* palette, int c, int s, float out[3])
{
    for (int k = 0; k < 3; k++) {
        const float v = palette[c * 3 + k];
        out[k] = s <= SHADE_NEUTRAL ? v * s / SHADE_NEUTRAL : v + (63 - v) * (s - SHADE_NEUTRAL) / 20.0f;
    }
}

// Green weighs most and blue least, roughly as the eye sees differences.
static int nearest_entry(const uint8_t* palette, const float rgb[3])
{
    int best = SHADE_FIRST;
    float best_d = 1e30f;
    for (int e = SHADE_FIRST; e <= SHADE_LAST; e++) {
        const float dr = rgb[0] - palette[e * 3];
        const float dg = rgb[1] - palette[e * 3 + 1];
        const float db = rgb[2] - palette[e * 3 + 2];
        const float d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (d < best_d) {
            best_d = d;
            best = e;
        }
    }
    return best;
}

void build_shade_table(const uint8_t* palette, uint8_t* out)
{
    for (int s = 0; s < SHADE_LEVELS; s++) {
        for (int c = 0; c < 256; c++) {
            if (s == SHADE_NEUTRAL) {
                out[s * 256 + c] = uint8_t(c);
                continue;
            }
            float rgb[3];
            shaded_colour(palette, c, s, rgb);
            out[s * 256 + c] = uint8_t(nearest_entry(palette, rgb));
        }
    }
}

void load_race_palette()
{
    load_palette(0, 240, pal);
    load_palette(240, 9, menu_pal);
}

void load_title_palette()
{
    load_palette(0, 240, pal);
}

void load_editor_palette()
{
    load_palette(0, 256, pal);
    load_palette(240, 9, menu_pal);
}

void load_picture_palette(const uint8_t* file_palette)
{
    uint8_t p[768];
    for (int i = 0; i < 768; i++)
        p[i] = uint8_t(file_palette[i] >> 2);
    load_palette(0, 256, p);
}
