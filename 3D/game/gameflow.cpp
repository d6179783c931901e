// gameflow: one race without the title screen (see gameflow.h).
#include "game/gameflow.h"

#include <cstdio>

#include "game/gameload.h"
#include "game/race.h"
#include "game/racestate.h"
#include "settings.h"
#include "mylib/vgaio.h"

// "MM:SS.hh" for the text screen (the race's fonts draw ':' and '.' as ';' and '<').
static void text_time(uint32_t v, char* out, int size)
{
    // v is in hundredths of a second: 12345 gives "02:03.45"; minutes wrap past 59.
    std::snprintf(out, size, "%02u:%02u.%02u", (v / 6000) % 60, (v / 100) % 60, v % 100);
}

void print_race_result()
{
    char t[16];
    // Never prints more than MAX_LAPS lap times, however high num_lap is.
    for (int k = 0; k < num_lap && k < MAX_LAPS; k++) {
        text_time(uint32_t(lap_times[k]), t, sizeof t);
        std::printf("Lap %d: %s\n", k + 1, t);
    }
    // Laps still to drive mean the race was left early; no race time or best lap is shown then.
    if (laps_to_drive > 0) {
        std::printf("Race not finished (%d of %d laps)\n", num_lap, laps_per_race);
        return;
    }
    text_time(end_time, t, sizeof t);
    std::printf("Race time: %s\n", t);
    text_time(best_lap, t, sizeof t);
    // 6000 hundredths is one minute.
    std::printf("Best lap: %s\n", best_lap < 6000 ? t : "none under a minute");
}

int race_once(const char* track, int car, int laps)
{
    load_race_graphics();
    // A car outside 0..2 becomes 0, and any lap count other than 5 becomes 3.
    car_num = car >= 0 && car <= 2 ? car : 0;
    laps_per_race = laps == 5 ? 5 : 3;
    game_mode = 0;
    load_race_scene(track);
    show_game(0, 0);
    // The text mode comes back first, so that the results are printed on the text screen.
    set_video_mode(MODE_DEFAULT);
    print_race_result();
    return game_mode;
}

int race_scene(int car, int laps)
{
    load_race_graphics();
    car_num = car >= 0 && car <= 2 ? car : 0;
    laps_per_race = laps == 5 ? 5 : 3;
    game_mode = 0;
    set_screen_geometry(true);
    add_race_objects();
    show_game(0, 0);
    return game_mode;
}
