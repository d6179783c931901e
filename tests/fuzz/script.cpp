// fuzz script: feeds arbitrary bytes to the script reader and delivers what it accepts
// for up to 2000 ticks of virtual time to the keyboard and mouse layers, with the editor's
// mouse ranges and ratio. Inputs that ask for screenshots are skipped: their file names are
// the input's, and a fuzzer must not write files wherever an input says.
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "mylib/clock.h"
#include "mylib/events.h"
#include "mylib/keyboard.h"
#include "mylib/mousedrv.h"
#include "mylib/script.h"
#include "mylib/vgaio.h"
#include "tests/fuzz/common/harness.h"

static void run(void*)
{
    if (!script_load("input.txt"))
        return;
    KEY key;
    for (int tick = 0; tick < 2000; tick++) {
        clock_wait_tick();
        script_poll();
        readkey(&key);
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_enter_work_dir("script");
    fuzz_headless_platform();
    set_video_mode(MODE_640); // a graphics screen: readkey takes keys from the events only
    keyboard_from_stdin = false;
    mouse_reset();
    mouse_set_ratio(1, 1); // the editor's: 8 driver units per pixel
    mouse_set_xrange(0, 639 * 8);
    mouse_set_yrange(0, 479 * 8);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (text.find("shot") != std::string::npos)
        return 0;
    fuzz_write_file("input.txt", data, size);
    fuzz_guard(run, nullptr);
    return 0;
}
