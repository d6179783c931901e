// timing: countdown, lap ends, time format and volume keys (see timing.h).
#include "game/timing.h"

#include <cstdio>

#include "game/autopilot.h"
#include "game/racestate.h"
#include "game/replay.h"
#include "settings.h"
#include "mylib/clock.h"
#include "services/services.h"

bool best_lap_changed = false;

static constexpr int32_t CENTRE = 32768;
static constexpr int32_t FULL = 65536;

void init_timing()
{
    laps_to_drive = laps_per_race;
    num_lap = 0;
    finish_flag = 0;
    final_blinks = 0;
    start_time = start_lap = end_lap = end_time = 0;
    for (float& t : lap_times)
        t = 0;
    best_lap = 6000;
    f_s1 = f_s2 = f_s3 = f_s4 = 0;
    best_lap_changed = false;
}

int countdown_stage(int vb_count)
{
    if (vb_count < 70)
        return 1;
    if (vb_count < 140)
        return 2;
    if (vb_count < 210)
        return 3;
    if (vb_count < 280)
        return 4;
    return 0;
}

static void green_light()
{
    SP_Stop();
    SP_SetMusicVolume(music_volume);
    SP_Start();
    SP_StartEffect(2, 6, 0, FULL, 2 * FULL, CENTRE);
    SP_StartEffect(1, 3, 0, FULL, FULL, CENTRE);
    start_time = start_lap = race_clock();
}

uint32_t race_clock()
{
    // A replay reads the clock as the recorded race read it.
    if (replay_playing)
        return replay_clock();
    const uint32_t t = autopilot_on && no_sync ? uint32_t(uint64_t(own_vb_count) * 100 / 70)
                                               : clock_hundredths();
    replay_note_clock(t);
    return t;
}

void countdown_frame()
{
    switch (countdown_stage(own_vb_count)) {
    case 1:
        f_s1 = 1;
        break;
    case 2:
        if (!f_s2)
            SP_StartEffect(1, 1, 0, FULL, FULL, CENTRE);
        f_s2 = 1;
        break;
    case 3:
        if (!f_s3)
            SP_StartEffect(1, 2, 0, FULL, FULL, CENTRE);
        f_s3 = 1;
        break;
    case 4:
        if (!f_s4)
            green_light();
        f_s4 = 1;
        break;
    default:
        break;
    }
}

uint32_t elapsed(uint32_t now, uint32_t since)
{
    return now > since ? now - since : 0;
}

void lap_end()
{
    if (laps_to_drive <= 0 || num_lap >= MAX_LAPS)
        return;
    laps_to_drive--;
    if (laps_to_drive > 0) {
        SP_StartEffect(1, 5, 0, FULL, 3 * FULL, CENTRE);
    } else {
        SP_StartEffect(1, 4, 0, FULL, 159744, CENTRE); // pitch factor 2.4375
        end_time = elapsed(current_time, start_time);
    }
    end_lap = current_time;
    const uint32_t lap = elapsed(end_lap, start_lap);
    lap_times[num_lap] = float(lap);
    if (lap < best_lap) {
        best_lap = lap;
        best_lap_num = num_lap;
        best_lap_changed = true;
    }
    start_lap = end_lap;
    num_lap++;
}

uint32_t dashboard_time()
{
    if (own_vb_count < GREEN_LIGHT)
        return 0;
    if (laps_to_drive > 0)
        return elapsed(current_time, start_time);
    return end_time;
}

uint32_t running_lap_time()
{
    return elapsed(current_time, start_lap);
}

void format_time(uint32_t t, char* out, int size)
{
    std::snprintf(out, size, "%02u;%02u<%02u", (t / 6000) % 60, (t / 100) % 60, t % 100);
}

static void step_volume(int* v, bool up, bool down)
{
    if (up)
        *v = *v + 300 > 65536 ? 65536 : *v + 300;
    else if (down)
        *v = *v - 300 < 0 ? 0 : *v - 300;
}

void volume_keys(bool pgup, bool pgdn, bool ins, bool del)
{
    step_volume(&music_volume, pgup, pgdn);
    step_volume(&effects_volume, ins, del);
}
