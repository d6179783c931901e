// vgaio: video modes, palette, border colour and the retrace wait over the display backend.
#include "mylib/vgaio.h"

#include <cstdio>
#include <cstring>

#include "mylib/clock.h"
#include "mylib/display.h"
#include "mylib/errors.h"
#include "mylib/events.h"
#include "mylib/graph.h"
#include "mylib/keyboard.h"
#include "mylib/textout.h"
#include "services/services.h"

int current_mode = MODE_TEXT;
int active_mode = MODE_TEXT;
uint8_t* screen_buf = nullptr;
int screen_w = 0, screen_h = 0;
uint8_t* VRAM = nullptr;
uint8_t dac[768];
int border_color = 0;
bool half_height = false;

// Both graphics screens live for the whole run; a mode switch only changes which one shows.
static uint8_t screen_320[320 * 200];
static uint8_t screen_640[640 * 480];

void set_video_mode(int mode)
{
    if (mode == MODE_DEFAULT)
        mode = current_mode;
    active_mode = mode;
    half_height = false;
    if (mode == MODE_320) {
        screen_buf = screen_320;
        screen_w = 320;
        screen_h = 200;
    } else if (mode == MODE_640) {
        screen_buf = screen_640;
        screen_w = 640;
        screen_h = 480;
    } else {
        screen_buf = nullptr;
        screen_w = screen_h = 0;
        // On the PC the text mode came back as a fresh screen; here what follows must at
        // least not continue the last progress line.
        text_fresh_line();
    }
    VRAM = mode == MODE_320 ? screen_320 : nullptr;
    if (screen_buf)
        std::memset(screen_buf, 0, size_t(screen_w) * screen_h);
    keyboard_from_stdin = screen_buf == nullptr;
    gr_reset();
    if (display)
        display->set_mode(screen_w, screen_h);
}

int getmode()
{
    current_mode = active_mode;
    return current_mode;
}

void oldmode()
{
    if (active_mode != current_mode)
        set_video_mode(current_mode);
}

void load_palette(int first, int n, const uint8_t* t)
{
    if (first < 0 || n <= 0 || first >= 256)
        return;
    if (first + n > 256)
        n = 256 - first;
    for (int i = 0; i < n * 3; i++)
        dac[first * 3 + i] = t[i] & 63;
}

void set_border_color(int c)
{
    border_color = c & 255;
}

void wait_vbl()
{
    display_present();
    clock_wait_tick();
    SP_Pump();
    pump_events();
}
