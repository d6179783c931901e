// replay_sample: a small replay record made in code for the replay suites.
#pragma once

#include <cstdint>
#include <cstring>

#include "game/replay.h"

// A small race: 300 steps, one key per frame, some held keys, a menu pause.
inline REPLAY sample()
{
    REPLAY r{};
    std::memcpy(r.program, "0.9", 4);
    r.track_hash = 0x1122334455667788ull;
    r.car_hash = 42;
    r.car = 1;
    r.laps = 3;
    r.laps_done = 3;
    r.lap_times[0] = 1234;
    r.lap_times[1] = 1200;
    r.lap_times[2] = 1190;
    r.race_time = 3624;
    r.view = REPLAY_VIEW{1, 3, 0, 0, 0, 0, -310, 60, -310, 60, 1200};
    for (int f = 0; f < 280; f++)
        r.frames.push_back(uint32_t(f == 100 ? 21 : 1) << 3 | uint32_t(f == 50 ? RKEY_F7 : RKEY_NONE));
    for (int s = 0; s < 300; s++)
        r.steps.push_back(uint8_t((s / 7) % 3 == 0 ? 1 : 5) | (s == 120 ? STEP_MENU : 0));
    for (int c = 0; c < 282; c++)
        r.clocks.push_back(c < 200 ? 0 : -500);
    return r;
}
