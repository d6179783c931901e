// config: the settings that outlive a run, in one small text file: music and effects volume,
// full screen or window and its size, the key and pad bindings, the last car and race length.
// One "name = value" a line; '#' or ';' starts a comment line. Read at start-up; written
// atomically whenever something in it changed. A line that cannot be read, or names nothing
// known, is reported once on standard error and ignored; a missing file means defaults.
//
// The file: ZORVEX_SETTINGS if set; else zorvex.ini in the settings folder (userdirs). A
// scripted run without ZORVEX_SETTINGS reads and writes none, so that it plays the same every
// time.
#pragma once

#include <string>
#include <vector>

#include "game/controls.h"

struct CONFIG {
    int music_volume;     // 0 .. 65536
    int effects_volume;   // 0 .. 65536
    bool fullscreen;
    int window_w, window_h; // the window's size when not full screen
    int car;              // 0 .. 2
    int laps;             // 3 or 5; 0 when none was chosen yet
    int keys[ACTION_COUNT];  // SDL key code of each action
    int pad[PAD_INPUTS];     // action of each pad input, -1 none
};

// The settings of a first start.
CONFIG config_defaults();
// Reads the lines of a settings file over c; a warning for each line that is ignored
// ("FILE, line N: ...").
void config_parse(const std::string& text, const char* file, CONFIG* c, std::vector<std::string>* warnings);
// The file's text for c.
std::string config_format(const CONFIG& c);

// The settings file in use, "" when none.
const std::string& config_path();
// At start-up: chooses the file, reads it (warnings on standard error), and applies the
// window and the bindings.
void config_load();
// At the start of the game: the car, the first highlighted title line, the volumes.
void config_start_game();
// The car and race length chosen last (car 0 and 3 laps when none was chosen yet).
void config_last_race(int* car, int* laps);
// The title started a race: its car and race length are kept (written at once).
void config_race_chosen();
// Takes the current volumes, window, bindings, car and race length and writes the file if
// they changed since it was read or last written.
void config_save();
