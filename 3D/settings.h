// settings: the start-up settings and the active GUI screen's geometry that every part of the
// program reads (game, GUI, file requester, editor). Set by the shell at start-up; this module
// sits below all of them so that none of them depends on the program's entry point.
#pragma once

extern signed char no_sound;    // 1: no sound card is used ("-nosound" or none found)
extern signed char no_sync;     // 1: one physics step per drawn frame ("-nosync")
extern int mixing;              // mixing rate in Hz for the sound services ("-rate%d")
extern signed char interpolate; // 1: the sound services mix with interpolation ("-i")
extern char* home_dir;          // the current directory at start; the exit screen returns to it
extern int window_width;        // the editor viewer's window: SCREEN_CENTERX - 43
extern int window_height;       // SCREEN_CENTERY - 43

// Screen geometry of the active GUI screen, read by every GUI routine: 640 x 480 with centre
// (319, 239) at start; the game sets 320 x 200 with centre (160, 99).
extern int SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_CENTERX, SCREEN_CENTERY;

// Sets the GUI screen geometry of the game (320 x 200) or of the editor (640 x 480).
void set_screen_geometry(bool game);
