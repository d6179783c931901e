// gameload: what a race loads. The race graphics once per run (dashboard, digit strips,
// panorama background, sprites) and, before every race, the race scene in its order: the
// track, the car, the helicopter and the ring of 256 skid-mark objects, with the car's
// driving constants and scale. The race itself is race's.
#pragma once

#include <cstdint>

#include "3d_sprte.h"

constexpr int PANEL_WIDTH = 320, PANEL_HEIGHT = 50;
constexpr int PANEL_BYTES = PANEL_WIDTH * PANEL_HEIGHT; // 16000
constexpr int SMALL_FONT_BYTES = 350;                   // ten 5 x 7 digits side by side
constexpr int BIG_FONT_BYTES = 770;                     // ten 7 x 11 digits side by side

// Race graphics, owner gameload; loaded once, never freed.
extern uint8_t* panel;
extern uint8_t* small_font;
extern uint8_t* big_font;
extern SPRITE spr_turn_around, spr_finish, spr_eck_ro, spr_eck_ru, spr_eck_lo, spr_eck_lu,
    spr_start1, spr_start2, spr_start3, spr_start4, spr_record, spr_font, spr_font_red,
    spr_zorvex, spr_final_lap, spr_car1, spr_car2, spr_desc1, spr_desc2, spr_desc3;

// Loads the race graphics (prints "\nLoading gfx-data..."); a missing file ends the program
// with its message. Does nothing the second time.
void load_race_graphics();

// The car scene file of a car number ("ncar2.asc", "ncar4.asc", "ncar6.asc").
const char* car_file(int car);

// Empties the scene and loads the race of track with car car_num: track, car, "chopper1.asc",
// "track.asc" copied into 256 skid-mark objects; sets the car constants and scales the car.
// A missing track file ends the program with "File <%s> not found!\n".
void load_race_scene(const char* track);
// The race's part of that after the track: appends the car, the helicopter and the skid
// marks to the scene in memory (the track), sets the car constants and scales the car.
void add_race_objects();
