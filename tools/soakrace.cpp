// soakrace: the soak race. The autopilot drives RACES races of 5 laps on TRACK one after
// another, the race scene loaded afresh for each as the game does, and after every race the
// resident memory is printed. A race that leaks shows as memory that keeps growing; the
// figures after lap 10 and after the last lap are compared at the end (limit 1 MB).
// Runs in the game folder like the program; meant for -nosync with the null display and
// audio, and for the sanitized build with leak checking.
//
// Usage: soakrace TRACK [RACES] [program options]      (RACES defaults to 40: 200 laps)
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/gameflow.h"
#include "game/racestate.h"
#include "kalmend.h"
#include "mylib/events.h"
#include "mylib/platform.h"
#include "settings.h"

// Resident set size of this process in kB, from /proc.
static long resident_kb()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1)
            break;
    std::fclose(f);
    return kb;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: soakrace TRACK [RACES] [program options]\n");
        return 2;
    }
    int races = 40;
    if (argc > 2 && argv[2][0] != '-')
        races = std::atoi(argv[2]);
    if (races < 2) {
        std::fprintf(stderr, "soakrace: at least 2 races\n");
        return 2;
    }
    ::setenv("ZORVEX_AUTOPILOT", "1", 1);
    platform_init();
    quit_handler = exit_screen;
    startup(argc, argv);
    set_screen_geometry(true);
    read_options(argc, argv);
    long at_lap10 = -1, last = -1;
    int laps = 0;
    for (int r = 0; r < races; r++) {
        race_once(argv[1], r % 3, 5);
        if (laps_to_drive > 0) {
            std::printf("soak: race %d not finished\n", r + 1);
            return 1;
        }
        laps += 5;
        last = resident_kb();
        if (laps == 10)
            at_lap10 = last;
        std::printf("soak: race %d lap %d resident %ld kB\n", r + 1, laps, last);
        std::fflush(stdout);
    }
    const long growth = last - at_lap10;
    std::printf("soak: %d laps, resident after lap 10 %ld kB, after lap %d %ld kB, growth %ld kB\n",
                laps, at_lap10, laps, last, growth);
    if (growth >= 1024) {
        std::printf("soak: FAILED: memory grew by 1 MB or more\n");
        return 1;
    }
    exit_screen();
}
