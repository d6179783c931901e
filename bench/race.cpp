// bench_race: the race benchmark. The autopilot drives the shipped circuit with the null
// display and audio, one physics step per frame, as fast as the machine draws; prints frames
// per second, milliseconds per frame (median and 99th percentile), the split between
// physics, transformation, drawing and overlays, the peak resident memory, and a checksum of
// every drawn 3D view (the same build of the same race always gives the same one, so a
// change of the renderer that must not change the pictures can be checked with it).
//
// Usage: bench_race GAME_DIR [FRAMES [CAR [TRACK [ghost|noghost]]]]
// (defaults: 3000 frames, car 0, circuit.asc, no ghost). With ghost or noghost a first race,
// not measured, drives the best lap; the measured race then shows it as a ghost, or with
// noghost has it hidden (as after G), so that the two runs differ only by the ghost. The
// autopilot drives the same line in every race, so the ghost of its own best lap would sit
// inside the car at times, where it is not drawn; it is started GHOST_AHEAD steps into its
// lap instead, which keeps it in view just ahead of the car, as when racing against it.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/gameload.h"
#include "game/ghost.h"
#include "game/race.h"
#include "game/racestate.h"
#include "frame.h"
#include "kalmend.h"
#include "mylib/platform.h"
#include "settings.h"

static constexpr size_t GHOST_AHEAD = 20;

static double now_ms()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One frame of the measured race. A function of its own, so that an instruction counter can
// be told to count the measured frames alone, without the warm-up race and the checksum:
// valgrind --tool=callgrind --toggle-collect='*measured_frame*' bench_race ...
__attribute__((noinline)) static bool measured_frame()
{
    return race_frame();
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_race GAME_DIR [FRAMES [CAR [TRACK [ghost|noghost]]]]\n");
        return 2;
    }
    if (::chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 2;
    }
    const int frames = argc > 2 ? std::atoi(argv[2]) : 3000;
    const int car = argc > 3 ? std::atoi(argv[3]) : 0;
    char* track = const_cast<char*>(argc > 4 ? argv[4] : "circuit.asc");
    const char* ghost = argc > 5 ? argv[5] : "";
    const bool warm_up = std::strcmp(ghost, "ghost") == 0 || std::strcmp(ghost, "noghost") == 0;
    setenv("ZORVEX_VIDEO", "null", 0);
    setenv("ZORVEX_AUDIO", "null", 0);
    setenv("ZORVEX_AUTOPILOT", "1", 0);
    setenv("ZORVEX_PROCESSOR", "5", 0);
    char prog[] = "zorvex", nosync[] = "-nosync";
    char* args[] = {prog, track, nosync, nullptr};
    platform_init();
    startup(3, args);
    read_options(3, args);
    set_screen_geometry(true);
    load_race_graphics();
    car_num = car;
    laps_per_race = 3;
    if (warm_up) {
        load_race_scene(track);
        race_begin();
        while (race_frame()) {
        }
        race_end();
        ghost_on = std::strcmp(ghost, "ghost") == 0;
        for (GHOST_LAP& g : ghost_laps)
            g.poses.erase(g.poses.begin(), g.poses.begin() + std::min(GHOST_AHEAD, g.poses.size()));
    }
    load_race_scene(track);
    race_begin();
    std::vector<double> ms;
    RACE_PROFILE sum = {};
    int n = 0;
    uint64_t views = 1469598103934665603ull;
    for (; n < frames; n++) {
        const double f0 = now_ms();
        const bool more = measured_frame();
        ms.push_back(now_ms() - f0);
        const size_t pixels = size_t(GSCREEN_WIDTH) * size_t(GSCREEN_HEIGHT);
        for (size_t i = 0; i < pixels; i++)
            views = (views ^ scr_buffer[i]) * 1099511628211ull;
        sum.physics += race_profile.physics;
        sum.transform += race_profile.transform;
        sum.draw += race_profile.draw;
        sum.overlays += race_profile.overlays;
        if (!more)
            break;
    }
    // The frames' own time: the checksum above is not part of a frame.
    double total = 0;
    for (double t : ms)
        total += t;
    const int laps = num_lap;
    race_end();
    std::sort(ms.begin(), ms.end());
    const size_t count = ms.size();
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    const double per = 1e6 * double(count);
    std::printf("\nrace benchmark: car %d, %zu frames, %d laps completed, ghost %s\n", car, count, laps,
                !warm_up ? "none" : ghost_on ? "shown" : "hidden");
    std::printf("frames per second: %.1f\n", double(count) * 1000.0 / total);
    std::printf("ms per frame: median %.3f, 99th percentile %.3f\n", ms[count / 2],
                ms[std::min(count - 1, count * 99 / 100)]);
    std::printf("split (ms per frame): physics %.3f, transformation %.3f, drawing %.3f, overlays and present %.3f\n",
                double(sum.physics) / per, double(sum.transform) / per, double(sum.draw) / per,
                double(sum.overlays) / per);
    std::printf("peak resident memory: %.1f MB\n", double(ru.ru_maxrss) / 1024.0);
    std::printf("views checksum: %016llx\n", static_cast<unsigned long long>(views));
    // The report above is the result; nothing failed.
    errno = 0;
    return 0;
}
