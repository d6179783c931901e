// fuzz raw: feeds arbitrary bytes to the headerless readers as the dashboard, the digit
// fonts, the race background and the shading table, and uses each as the race does: the
// panel copied, numbers and glyph strings drawn from the font strips, the background rows
// read, the table looked up at every level.
#include <cstdint>
#include <cstring>

#include "3d_img.h"
#include "3d_sprte.h"
#include "frame.h"
#include "game/gameload.h"
#include "tests/fuzz/common/harness.h"
#include "mylib/vgaio.h"

static uint8_t panel_buf[PANEL_BYTES];
static uint8_t small_buf[SMALL_FONT_BYTES];
static uint8_t big_buf[BIG_FONT_BYTES];
static uint8_t background[HINTERGR_WIDTH * HINTERGR_ROWS];
static uint8_t table[SHADE_TAB_BYTES];

static void use_all(void*)
{
    read_raw("data\\fuzz.raw", panel_buf, sizeof panel_buf);
    read_raw("data\\fuzz.raw", small_buf, sizeof small_buf);
    read_raw("data\\fuzz.raw", big_buf, sizeof big_buf);
    read_hintergr("data\\fuzz.raw", background);
    read_raw("data\\fuzz.raw", table, sizeof table);

    print_num(1234567, 0, 0, 7, small_buf, 5, 7);
    print_num(-98, 200, 180, 3, big_buf, 7, 11);
    SPRITE font{5.0f * 10, 7.0f, small_buf};
    put_string("0123456789 :", scr_buffer, &font, int(GSCREEN_WIDTH), 5, 7, 5, 48);
    // Every table entry is a colour: any byte is one, so the lookup cannot leave the palette.
    unsigned sum = 0;
    for (int level = 0; level < SHADE_LEVELS; level++)
        for (int c = 0; c < 256; c++)
            sum += table[level * 256 + c];
    scr_buffer[0] = uint8_t(sum);
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_enter_work_dir("raw");
    fuzz_headless_platform();
    alloc_frame_buffers();
    set_video_mode(MODE_320);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_write_file("data/fuzz.raw", data, size);
    fuzz_guard(use_all, nullptr);
    return 0;
}
