// mousedrv: the mouse driver over window events: position in driver units, ranges, ratio,
// buttons, and the user event routine called from the event pump.
#include "mylib/mousedrv.h"

#include <cstdint>

static int pos_x = 0, pos_y = 0;       // driver units
static int min_x = 0, max_x = 639;     // ranges, driver units
static int min_y = 0, max_y = 199;
static int ratio_x = 8, ratio_y = 8;   // mickeys per 8 pixels
static int buttons = 0;
static int mickey_x = 0, mickey_y = 0; // counts since the last event routine call
static int handler_mask = 0;
static MOUSE_HANDLER handler = nullptr;
static int host_x = 0, host_y = 0;     // last pointer pixel from the window

static int clamp(int v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// A pixel in driver units, clamped to the range. Widened first: a script may name pixels far
// off the screen, and px * 8 must not overflow.
static int pixel_to_units(int px, int ratio, int lo, int hi)
{
    const int64_t v = int64_t(px) * 8 / ratio;
    return v < lo ? lo : v > hi ? hi : int(v);
}

int mouse_reset()
{
    handler = nullptr;
    handler_mask = 0;
    ratio_x = ratio_y = 8;
    min_x = 0;
    max_x = 639;
    min_y = 0;
    max_y = 199;
    pos_x = clamp(host_x, min_x, max_x);
    pos_y = clamp(host_y, min_y, max_y);
    buttons = 0;
    return -1;
}

void mouse_show_cursor() {}
void mouse_hide_cursor() {}

void mouse_get_state(int* x, int* y, int* b)
{
    *x = pos_x;
    *y = pos_y;
    *b = buttons;
}

void mouse_set_xrange(int lo, int hi)
{
    min_x = lo < hi ? lo : hi;
    max_x = lo < hi ? hi : lo;
    pos_x = clamp(pos_x, min_x, max_x);
}

void mouse_set_yrange(int lo, int hi)
{
    min_y = lo < hi ? lo : hi;
    max_y = lo < hi ? hi : lo;
    pos_y = clamp(pos_y, min_y, max_y);
}

void mouse_set_handler(int mask, MOUSE_HANDLER fn)
{
    handler_mask = mask;
    handler = fn;
}

void mouse_set_ratio(int h, int v)
{
    ratio_x = h > 0 ? h : 1;
    ratio_y = v > 0 ? v : 1;
}

static void call_handler(int event)
{
    if (handler && (event & handler_mask))
        handler(event, buttons, pos_x, pos_y, mickey_x, mickey_y);
}

void mouse_host_motion(int px, int py)
{
    host_x = px;
    host_y = py;
    // One pixel is 8 / ratio driver units; the pointer sits in the middle of its unit span.
    int nx = pixel_to_units(px, ratio_x, min_x, max_x);
    int ny = pixel_to_units(py, ratio_y, min_y, max_y);
    if (nx == pos_x && ny == pos_y)
        return;
    // The editor's ratio makes one mickey one driver unit.
    mickey_x += nx - pos_x;
    mickey_y += ny - pos_y;
    pos_x = nx;
    pos_y = ny;
    call_handler(ME_MOVED);
}

void mouse_host_button(int bit, bool down)
{
    if (bit == 0)
        return;
    buttons = down ? buttons | bit : buttons & ~bit;
    int event = 0;
    if (bit == 1) event = down ? ME_LEFT_DOWN : ME_LEFT_UP;
    if (bit == 2) event = down ? ME_RIGHT_DOWN : ME_RIGHT_UP;
    if (bit == 4) event = down ? ME_MIDDLE_DOWN : ME_MIDDLE_UP;
    call_handler(event);
}
