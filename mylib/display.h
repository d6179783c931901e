// display: the backends that show the indexed screen. `sdl` opens a real window (the picture
// scaled with a 4:3 aspect, the border colour around it, Alt+Enter full screen); `null` keeps
// everything in memory. ZORVEX_VIDEO=null chooses the null backend. Called by vgaio (mode
// changes, presents) and by the event pump; nothing else talks to a backend.
#pragma once

#include <cstdint>

struct DISPLAY_BACKEND {
    const char* name;
    // Shows or hides the picture: w, h = 0 for the text modes (window closed).
    void (*set_mode)(int w, int h);
    // Shows one frame: pixels (w x h palette indices), the 6-bit palette, the border colour
    // and the half-height flag (rows 0..h/2-1 each shown twice).
    void (*present)(const uint8_t* pixels, int w, int h, const uint8_t* dac, int border, bool half);
    // Delivers pending window events to the input modules.
    void (*pump)();
    // Reads back what the window shows as 0x00RRGGBB pixels; false if it cannot.
    bool (*read_window)(uint32_t** pixels, int* w, int* h);
};

extern const DISPLAY_BACKEND display_null;
extern const DISPLAY_BACKEND display_sdl;
extern const DISPLAY_BACKEND* display; // the chosen backend, set by display_init

// Chooses the backend from ZORVEX_VIDEO ("null" or "sdl", default sdl).
void display_init();

// The frame shown last, with the palette it was shown with (screenshots use these).
extern uint8_t* shown_pixels;
extern int shown_w, shown_h;
extern uint8_t shown_dac[768];
extern bool shown_half;
extern uint64_t frames_presented; // count of presents since start (both backends)

// The window as the player left it: full screen or not, and its size in window pixels when
// not. Read at start from the settings (before the window opens), updated by the sdl backend
// when the player changes them; display_window_changed (owner: the settings) is then called.
extern bool display_fullscreen;
extern int display_window_w, display_window_h;
extern void (*display_window_changed)();

// Shows the current screen (called by the retrace wait).
void display_present();
// Writes the shown frame as a PNG (palette applied, native size). False on failure.
bool display_screenshot(const char* path);
// PrintScreen in a normal run: the next free zorvexNNN.png in the current directory.
void display_printscreen();
