// race: one race from the countdown to the moment the player leaves it (show_game): set-up,
// the frame loop with its fixed 70 Hz physics steps, rendering passes, overlays, keys, and
// tear-down. The rules of each step live in car, track, camera, skid, timing and hud.
#pragma once

#include <string>

#include "scene.h"

// Objects the race finds by name at its start; null when missing ("Road" and "Radar" are
// required: a scene without them is refused with a fatal message).
struct RACE_OBJECTS {
    OBJECT* tire[4]; // "Tire00".."Tire03"
    OBJECT* car;
    OBJECT* giant_wheel, *donut, *road, *tv_monitor, *chopper, *rotor1, *rotor2, *radar;
};
extern RACE_OBJECTS race_objects; // owner race

// Time spent in the parts of the last frame, in nanoseconds (the benchmark reads them).
struct RACE_PROFILE {
    long long physics, transform, draw, overlays;
};
extern RACE_PROFILE race_profile; // owner race

// Runs one race; view_x and view_y are 0 and have no effect. Returns the frame rate in
// tenths of frames per second; game_mode tells how the race ended.
int show_game(int view_x, int view_y);

// The parts of show_game, for the benchmark: set-up, one frame (false once the race has
// ended), tear-down with the frame rate.
void race_begin();
bool race_frame();
int race_end();

// The track file of the race being set up (set by load_race_scene; replays hash it).
extern std::string race_track_file; // owner race

// A frame's work without its pacing, for replays: the steps of rept, rendering and overlays
// into the shown screen when draw, then the buffered key (key < 0: the next one of the
// buffer) and the dashboard digits. race_frame_advance: counters on by the next frame's steps.
void race_frame_work(bool draw, int key);
void race_frame_advance(int next_steps);
// The race's state as at its start (car, laps, clock, camera, scenery), without touching
// the display, the sound or the keyboard: a replay goes back to the start through it.
void race_restart_state();

// Finds the race's objects; fatal when "Road" or "Radar" is missing.
void find_race_objects();
// One physics step (the loop body of a frame).
void physics_step();
