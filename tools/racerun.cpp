// racerun: races one track without the title screen, for test drives of a track and for
// scripted race tests. Runs in the game folder like the program; prints the lap times.
//
// Usage: racerun TRACK [-car0|-car1|-car2] [-laps3|-laps5] [-record FILE] [-nosound] [-nosync]
//                [-rate%d] [-i]
// -record FILE writes the race's replay to FILE when the race was finished.
// ZORVEX_AUTOPILOT=1 lets the car drive itself; ZORVEX_VIDEO, ZORVEX_AUDIO and ZORVEX_SCRIPT
// work as for the program.
#include <cstdio>
#include <cstring>
#include <string>

#include "game/gameflow.h"
#include "game/replay.h"
#include "kalmend.h"
#include "mylib/events.h"
#include "mylib/platform.h"
#include "settings.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: racerun TRACK [-car0|-car1|-car2] [-laps3|-laps5] [program options]\n");
        return 2;
    }
    int car = 0, laps = 3;
    for (int i = 2; i < argc; i++) {
        if (std::sscanf(argv[i], "-car%d", &car) == 1 && (car < 0 || car > 2)) {
            std::fprintf(stderr, "racerun: cars are 0, 1 and 2\n");
            return 2;
        }
        if (std::sscanf(argv[i], "-laps%d", &laps) == 1 && laps != 3 && laps != 5) {
            std::fprintf(stderr, "racerun: a race has 3 or 5 laps\n");
            return 2;
        }
    }
    platform_init();
    quit_handler = exit_screen;
    startup(argc, argv);
    set_screen_geometry(true);
    read_options(argc, argv);
    const int mode = race_once(argv[1], car, laps);
    for (int i = 2; i + 1 < argc; i++) {
        std::string msg;
        if (std::strcmp(argv[i], "-record") == 0 && mode == 5 &&
            !write_replay_file(argv[i + 1], the_record, &msg))
            std::fprintf(stderr, "%s\n", msg.c_str());
    }
    exit_screen();
}
