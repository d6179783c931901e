// edtrack: the editor's track tools on the scene being edited: the Track Check (the race
// track checks of game/trackcheck, their findings in a message box and the road elements
// they name outlined in the views) and the Test Drive (a race of the scene through the game
// flow, after which the scene, the selection and the views are as they were).
#pragma once

#include <string>

#include "game/trackcheck.h"

// The message box text of a report: a summary line, then the errors and warnings, wrapped to
// width characters, as many as fit a message box (at most lines lines and chars characters),
// and a last line counting those left out.
std::string track_report_text(const TRACK_REPORT& r, int width = 60, int lines = 10, int chars = 190);

// Edit, Track Check: runs the checks, shows the findings and outlines the elements they name
// (until the next redraw of the views).
void track_check_action();
// Show, Test Drive: races the scene when it has a "Road" and a "Radar" and the checks pass,
// else shows the findings. The car and race length of the last test drive (car 0 and 3
// laps at first).
void test_drive_action();
