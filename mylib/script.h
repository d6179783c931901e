// script: scripted runs. ZORVEX_SCRIPT=FILE replaces the keyboard and mouse by the file's
// events and the clock by the virtual one. Lines are "TICK COMMAND ..." ('#' starts a
// comment): key NAME down|up, press NAME, type TEXT, mouse X Y, button left|right|middle
// down|up, click BUTTON X Y, shot FILE.png, windowshot FILE.png, quit, and for a virtual game
// controller: pad connect, pad disconnect, pad button NAME down|up, pad press NAME, pad axis
// NAME VALUE (names as SDL's mappings write them: a, b, x, y, back, start, leftshoulder, dpup,
// ...; axes leftx, lefty, rightx, righty, lefttrigger, righttrigger; values -32768..32767).
// An event is delivered
// at the first wait at or after its tick. A run whose virtual time passes the last tick by
// 700 ticks ends with a message on standard error and exit code 3.
#pragma once

extern bool script_active;

// Loads the script named by ZORVEX_SCRIPT, if any; a broken script ends the program with
// a message naming the file and line.
void script_init_from_env();
// Loads a script file (tests); false with a message on standard error if it is broken.
bool script_load(const char* path);
// Delivers every event due at the current virtual tick; ends the run after the time-out.
void script_poll();
