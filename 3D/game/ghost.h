// ghost: the best lap driven on a track with a car, shown as a see-through car that starts
// with each lap. While racing, every driving step's pose (rear axle point, heading, steering,
// wheel roll) is kept for the lap under way; a lap faster than the best one of its track file
// and car becomes the ghost. Drawing puts the car model at the ghost's pose after the frame's
// other passes and lets every other pixel of the view show through; it is not on the radar,
// collides with nothing and touches no state of the race. G toggles it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scene.h"

struct GHOST_POSE {
    float x, y;      // rear axle point, ground coordinates
    float heading;   // rotation of the car model about z (a.p[2])
    float steer;     // front wheels about z
    float roll;      // wheels about x
};

struct GHOST_LAP {
    uint64_t track_hash;
    int car;
    uint32_t time; // hundredths
    std::vector<GHOST_POSE> poses;
};

// Ghosts of this run, owner ghost: one per track file and car.
extern std::vector<GHOST_LAP> ghost_laps;
extern bool ghost_on; // key G; on at program start
// Set by the game: ghosts are also kept in files of the replay folder, so that a best lap
// outlives the run (test drives without the game keep them in memory only).
extern bool ghost_files; // owner ghost

// The ghost file of a track file's hash and a car, and its bytes: "ZVGH", version u16, 0 u16,
// track hash u64, car u8, 3 zero bytes, lap time u32, poses u32, the poses (five floats
// each), CRC-32 of all before it. decode_ghost refuses anything else.
std::string ghost_path(uint64_t track_hash, int car);
std::vector<uint8_t> encode_ghost(const GHOST_LAP& g);
bool decode_ghost(const uint8_t* data, size_t n, GHOST_LAP* g);

// Race start: which ghost this race shows (by the track file's hash and the car) and a fresh
// lap record.
void ghost_race_begin(uint64_t track_hash, int car);
// Exchanges the ghosts with other (a replay plays with ghosts of its own laps only); the
// race's ghost must be chosen again with ghost_race_begin.
void ghost_swap_store(std::vector<GHOST_LAP>* other);
// End of a physics step: lap_done when a lap was completed in it (lap_time its time).
void ghost_step(bool lap_done, uint32_t lap_time);
// The race's ghost pose of this frame, or null (none, hidden, or past the ghost's lap).
const GHOST_POSE* ghost_pose();
// Draws the ghost into the finished view (after the radar pass).
void draw_ghost();

// The pixels of the view inside x0..x1, y0..y1 (inclusive) where (x + y) is odd are put back
// from under: the ghost's see-through pattern.
void ghost_blend(uint8_t* view, const uint8_t* under, int width, int x0, int y0, int x1, int y1);
