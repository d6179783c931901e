// fuzz hsi: feeds arbitrary bytes to every reader of HSI raw images, and uses what each
// accepts as the program does: a sprite drawn at the corners and the middle of the race
// frame, a texture of 256 x 256 texels, a full-screen picture with its own palette.
#include <cstdint>
#include <cstdlib>

#include "3d_img.h"
#include "3d_sprte.h"
#include "frame.h"
#include "tests/fuzz/common/harness.h"

static void draw_sprite_around(const SPRITE& s)
{
    const int w = int(GSCREEN_WIDTH);
    const int h = int(GSCREEN_HEIGHT);
    const int places[][2] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w / 2, h / 2}, {w - 1, h - 1}};
    for (const auto& p : places)
        put_sprite(p[1] * w + p[0], w - int(s.width), &s, scr_buffer);
}

// Outside the guarded call: a fatal exit in the reader unwinds past it.
static SPRITE spr;

static void sprite(void*)
{
    read_HSI("data\\fuzz.hsi", &spr);
    draw_sprite_around(spr);
}

static void texture(void*)
{
    static uint8_t tex[TEXTURE_BYTES];
    read_HSI_material("data\\fuzz.hsi", tex);
}

static void picture(void*)
{
    static uint8_t pixels[320 * 200];
    static uint8_t palette[768];
    if (read_HSI_picture("data\\fuzz.hsi", pixels, sizeof pixels, palette))
        load_picture_palette(palette);
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_enter_work_dir("hsi");
    fuzz_headless_platform();
    alloc_frame_buffers();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_write_file("data/fuzz.hsi", data, size);
    fuzz_guard(sprite, nullptr);
    std::free(spr.data);
    spr = SPRITE{};
    fuzz_guard(texture, nullptr);
    fuzz_guard(picture, nullptr);
    return 0;
}
