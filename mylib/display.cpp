// display: backend choice, the shown frame, screenshots, and the null backend.
#include "mylib/display.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mylib/pngshot.h"
#include "mylib/vgaio.h"

bool display_fullscreen = false;
int display_window_w = 960, display_window_h = 720;
void (*display_window_changed)() = nullptr;

uint8_t* shown_pixels = nullptr;
int shown_w = 0, shown_h = 0;
uint8_t shown_dac[768];
bool shown_half = false;
uint64_t frames_presented = 0;

static uint8_t shown_store[640 * 480];

static void null_set_mode(int, int) {}
static void null_present(const uint8_t*, int, int, const uint8_t*, int, bool) {}
static void null_pump() {}
static bool null_read_window(uint32_t**, int*, int*)
{
    return false;
}

const DISPLAY_BACKEND display_null = {"null", null_set_mode, null_present, null_pump,
                                      null_read_window};
const DISPLAY_BACKEND* display = nullptr;

void display_init()
{
    const char* v = std::getenv("ZORVEX_VIDEO");
    display = v && std::strcmp(v, "null") == 0 ? &display_null : &display_sdl;
}

void display_present()
{
    if (!screen_buf)
        return;
    shown_w = screen_w;
    shown_h = screen_h;
    std::memcpy(shown_store, screen_buf, size_t(screen_w) * screen_h);
    std::memcpy(shown_dac, dac, sizeof shown_dac);
    shown_half = half_height;
    shown_pixels = shown_store;
    frames_presented++;
    if (display)
        display->present(shown_store, shown_w, shown_h, shown_dac, border_color, shown_half);
}

bool display_screenshot(const char* path)
{
    if (!shown_pixels)
        display_present();
    if (!shown_pixels)
        return false;
    if (!shown_half)
        return write_png_indexed(path, shown_pixels, shown_w, shown_h, shown_dac);
    // The half-height view as the monitor shows it: the top half, each row twice.
    static uint8_t doubled[640 * 480];
    for (int y = 0; y < shown_h; y++)
        std::memcpy(doubled + size_t(y) * shown_w, shown_pixels + size_t(y / 2) * shown_w, shown_w);
    return write_png_indexed(path, doubled, shown_w, shown_h, shown_dac);
}

void display_printscreen()
{
    char name[32];
    for (int i = 0; i < 1000; i++) {
        std::snprintf(name, sizeof name, "zorvex%03d.png", i);
        struct stat st;
        if (::stat(name, &st) != 0) {
            display_screenshot(name);
            return;
        }
    }
}
