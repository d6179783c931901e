// bench pad: the cost of reading the game controller at every wait, with no controller and
// with a virtual one held in the race and on a menu screen; prints microseconds per wait.
#include <chrono>
#include <cstdio>

#include "game/controls.h"
#include "mylib/keyboard.h"
#include "mylib/pad.h"

namespace {

void race_key(int, bool) {}

double micros_per_pump(int n)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; i++)
        pad_pump();
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(t1 - t0).count() / n;
}

} // namespace

int main()
{
    constexpr int N = 200000;
    controls_defaults();
    pad_pump(); // brings SDL's game-controller subsystem up
    std::printf("no controller:            %.3f us per wait\n", micros_per_pump(N));
    if (!pad_virtual_attach()) {
        std::printf("no virtual controller available\n");
        return 0;
    }
    pad_virtual_axis("righttrigger", 32767);
    pad_virtual_axis("leftx", -30000);
    key_listener = race_key;
    std::printf("controller, race keys:    %.3f us per wait\n", micros_per_pump(N));
    key_listener = nullptr;
    std::printf("controller, menu screen:  %.3f us per wait\n", micros_per_pump(N));
    KEY k;
    readkey(&k);
    pad_virtual_detach();
    return 0;
}
