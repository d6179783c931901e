// gameflow: one race without the title screen: loads the race graphics and the race scene
// of a track for a given car and race length, runs the race and prints its times on the text
// screen. Used by the race runner tool (test drives of tracks, scripted race tests); the
// game itself runs the title, race and highscore loop of gameloop.
#pragma once

// One race of track with car (0..2) and laps (3 or 5). Returns the game_mode the race left;
// the text mode is set again and the lap times, race time and best lap are printed.
int race_once(const char* track, int car, int laps);

// The lap times, race time and best lap of the race just run, on standard output.
void print_race_result();
