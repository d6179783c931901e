// viewer: the editor's 3D viewer. Renders the scene again and again with the software
// renderer, full screen (320 x 200 mode) or into a 320 x 200 window of the editor screen,
// spins and moves it with keys and measures the frame rate on the 18.2 Hz tick clock.
#pragma once

#include <cstdint>

#include "scene.h"

// The viewer's state of one run (public for the tests).
struct VIEWER_STATE {
    ANGLE a;          // orientation, advanced by spin before every frame
    ANGLE spin;       // radians per frame
    VECTOR translate; // the scene's place in front of the camera
    int pending_scan; // scan code of an extended key, read as a character in the next pass; -1
    bool done;        // Esc was read: this pass's frame is the last
};

// The start values: a = (slightly less than pi, 0, 0), no spin, 400 units away.
VIEWER_STATE viewer_start_state();
// Applies one character of the key table (q w a s y x 5 9 1 4 6 8 2, Esc).
void viewer_key(VIEWER_STATE* s, int c);

// Ten times the frames per second over ticks of about 18.2 per second. No tick elapsed: the
// frames are counted as if one tick had passed, so a run too short to measure still reports
// a rate rather than dividing by zero.
uint32_t viewer_rate(uint32_t frames, uint32_t ticks);

// The viewer: display_mode 1 full screen, 0 the window at (view_x, view_y). Leaves the
// vertices transformed, the palette's entries 0..239 set and, in full screen, the 320 x 200
// mode active; the caller restores them. Returns ten times the frames per second.
int show_mode(int view_x, int view_y);
