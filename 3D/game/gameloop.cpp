// gameloop: the game's outer loop (see gameloop.h).
#include "game/gameloop.h"

#include "game/gameload.h"
#include "game/ghost.h"
#include "game/highscore.h"
#include "game/race.h"
#include "game/racestate.h"
#include "game/replay.h"
#include "game/title.h"
#include "mylib/vgaio.h"

// The table a finished race goes into: 0 for 3 laps, 1 for 5.
static int highscore_type(int laps)
{
    return laps == 3 ? 0 : 1;
}

void play_game(const char* track)
{
    load_race_graphics();
    // The highscore table plays replays on this track, also before the first race.
    race_track_file = track;
    ghost_files = true;
    int result = 0;
    signed char s_tit = 1;
    while (result != TITLE_QUIT) {
        // Restart races the same car and laps again without the title screen.
        if (game_mode != 3) {
            result = show_titel1(s_tit);
            if (result == TITLE_QUIT)
                continue;
        }
        s_tit = 0;
        load_race_scene(track);
        show_game(0, 0);
        set_video_mode(MODE_DEFAULT);
        if (game_mode == 4)
            result = TITLE_QUIT;
        // A finished race is kept as the last race; a failed write costs only the replay.
        if (game_mode == 5)
            save_last_replay();
        if (game_mode == 5)
            show_highscore(1, highscore_type(laps_per_race), end_time, best_lap);
        highscore_replay_watched = false;
    }
}
