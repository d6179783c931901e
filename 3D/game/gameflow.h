// gameflow: one race without the title screen: loads the race graphics and the race scene
// of a track for a given car and race length, runs the race and prints its times on the text
// screen. Used by the race runner tool (test drives of tracks, scripted race tests); the
// game itself runs the title, race and highscore loop of gameloop.
#pragma once

// One race of track with car (0..2) and laps (3 or 5). Returns the game_mode the race left;
// the text mode is set again and the lap times, race time and best lap are printed.
int race_once(const char* track, int car, int laps);

// One race on the scene in memory as the track (the editor's test drive): the race objects
// are appended to it, the race runs at 320 x 200 and returns at its end or when left through
// its menu, with the game_mode it left. The scene then holds the race's objects: the caller
// puts its own scene back. Nothing is printed.
int race_scene(int car, int laps);

// The lap times, race time and best lap of the race just run, on standard output.
void print_race_result();
