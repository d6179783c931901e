// fuzz module: feeds arbitrary bytes through the sound services with the null audio device,
// as song and as effect bank at once: loaded, started, mixed for a second with every effect
// channel playing the bank's instruments, then unloaded.
#include <cstdint>

#include "mylib/clock.h"
#include "services/services.h"
#include "tests/fuzz/common/harness.h"

static void play(void*)
{
    SP_Load(2, "data\\fuzz.xm", 2, "data\\fuzz.xm", 4);
    SP_Start();
    for (int tick = 0; tick < 70; tick++) {
        if (tick % 10 == 0)
            for (int ch = 1; ch <= 4; ch++)
                SP_StartEffect(ch, 1 + (tick / 10 + ch) % 8, tick % 3, 65536, 32768 + 8192 * ch, 16384 * ch);
        clock_wait_tick();
        SP_Pump();
    }
    SP_Unload();
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_enter_work_dir("module");
    fuzz_headless_platform();
    clock_virtual = true; // the null device mixes what the program clock says is due
    SYS_Init();
    SP_SetMixingRate(11025); // a second of sound costs little
    int card = 0, port = 0, irq = 0, dma = 0;
    SP_SoundCardDetect(&card, &port, &irq, &dma);
    SP_SetSoundCard(card, port, irq, dma);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_write_file("data/fuzz.xm", data, size);
    if (!fuzz_guard(play, nullptr))
        SP_Unload(); // a module that failed to load leaves the other one loaded
    return 0;
}
