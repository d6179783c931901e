// title: the game's front end before every race: the title picture on the first call, then
// the five-line menu under the chosen car turning on the flag picture, with the menu music.
// It leaves the choice in car_num, laps_per_race and laps_to_drive; loading the race is
// gameload's, the table screen highscore's.
#pragma once

enum : int { TITLE_RACE = 1, TITLE_QUIT = 2 };

enum : int {
    LINE_SELECT_CAR = 0, LINE_3_LAPS = 1, LINE_5_LAPS = 2, LINE_HISCORES = 3, LINE_QUIT = 4,
    TITLE_LINES = 5,
};

// The highlighted menu line, owner title; 0 at the start of every call.
extern int menu_line;
// The line highlighted when the title next opens (then back to 0): the settings' last race
// length. Owner: config.
extern int title_first_line;

// stit 1: the first call of the run (the title picture first). Returns TITLE_RACE with the
// race length chosen, or TITLE_QUIT. Leaves the scene empty and the default mode set.
int show_titel1(signed char stit);
