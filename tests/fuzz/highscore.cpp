// fuzz highscore: feeds arbitrary bytes to the highscore table reader, draws the table as
// its screen does, enters a race's results and writes the table; the written file reads
// back to the same table.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "3d_sprte.h"
#include "game/highscore.h"
#include "mylib/vgaio.h"
#include "tests/fuzz/common/harness.h"

static highscore_entry table[HIGHSCORE_ROWS];

static void read_enter_write(void*)
{
    std::memset(table, 0, sizeof table);
    if (!read_highscore_file("data/highscor.hi", table))
        std::abort(); // the file was just written
    for (int r = 0; r < HIGHSCORE_ROWS; r++) {
        char time[9];
        highscore_time_text(table[r].time, time);
        text_3d(table[r].name, 100, 10 * r, 15);
        text_3d(time, 200, 10 * r, 15);
    }
    // Results that land in the middle, at the end and nowhere.
    const uint32_t totals[] = {0, table[3].time, 0xffffffffu};
    for (int typ = 0; typ < 2; typ++)
        for (uint32_t t : totals) {
            HIGHSCORE_PLACES p = highscore_places(table, typ, t, t / 3);
            highscore_store(table, p, t, t / 3, "A NAME OF NINETEEN..");
        }
    if (!write_highscore_file("data/written.hi", table))
        std::abort();
    highscore_entry back[HIGHSCORE_ROWS];
    std::memset(back, 0x55, sizeof back);
    if (!read_highscore_file("data/written.hi", back) || std::memcmp(back, table, sizeof back) != 0)
        std::abort(); // what was written must read back the same
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_enter_work_dir("highscore");
    fuzz_headless_platform();
    set_video_mode(MODE_320);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_write_file("data/highscor.hi", data, size);
    fuzz_guard(read_enter_write, nullptr);
    return 0;
}
