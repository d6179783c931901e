// viewer: the editor's spinning 3D view and its frame-rate report (see viewer.h).
#include "viewer.h"

#include <cstring>

#include "3d_draw.h"
#include "3d_img.h"
#include "3d_trans.h"
#include "frame.h"
#include "mouselib.h"
#include "mylib/clock.h"
#include "mylib/display.h"
#include "mylib/events.h"
#include "mylib/keyboard.h"
#include "mylib/vgaio.h"

VIEWER_STATE viewer_start_state()
{
    VIEWER_STATE s{};
    // Just below pi: the float with the bit pattern 0x40490EA7.
    const uint32_t bits = 0x40490EA7u;
    float ax;
    std::memcpy(&ax, &bits, sizeof ax);
    s.a = ANGLE{{ax, 0.0f, 0.0f}};
    s.spin = ANGLE{{0.0f, 0.0f, 0.0f}};
    s.translate = VECTOR{{0.0f, 0.0f, 400.0f}};
    s.pending_scan = -1;
    s.done = false;
    return s;
}

// Spin steps are added in double and kept as floats, so repeated presses accumulate exactly
// as the stored value allows.
static void add_step(float* v, double step)
{
    *v = float(double(*v) + step);
}

void viewer_key(VIEWER_STATE* s, int c)
{
    switch (c) {
    case 'q': add_step(&s->spin.p[0], 0.01); break;
    case 'w': add_step(&s->spin.p[0], -0.01); break;
    case 'a': add_step(&s->spin.p[1], 0.01); break;
    case 's': add_step(&s->spin.p[1], -0.01); break;
    case 'y': add_step(&s->spin.p[2], 0.01); break;
    case 'x': add_step(&s->spin.p[2], -0.01); break;
    case '5': s->spin = ANGLE{{0.0f, 0.0f, 0.0f}}; break;
    case '9': add_step(&s->translate.p[2], 7.0); break;
    case '1': add_step(&s->translate.p[2], -7.0); break;
    case '4': add_step(&s->translate.p[0], -3.0); break;
    case '6': add_step(&s->translate.p[0], 3.0); break;
    case '8': add_step(&s->translate.p[1], -3.0); break;
    case '2': add_step(&s->translate.p[1], 3.0); break;
    case 27: s->done = true; break;
    default: break;
    }
}

uint32_t viewer_rate(uint32_t frames, uint32_t ticks)
{
    return uint32_t(uint64_t(frames) * 182u / (ticks ? ticks : 1u));
}

// One character per pass, as the console read gives it: an extended key is a 0 now and its
// scan code in the next pass.
static void poll_key(VIEWER_STATE* s)
{
    if (s->pending_scan >= 0) {
        const int c = s->pending_scan;
        s->pending_scan = -1;
        viewer_key(s, c);
        return;
    }
    KEY k;
    if (!readkey(&k))
        return;
    if (k.main == 0)
        s->pending_scan = k.extra;
    else
        viewer_key(s, k.main);
}

static void render_frame(const VIEWER_STATE& s, int view_x, int view_y)
{
    init_3d_transformation();
    do_3d_transformation(s.a, VECTOR{{0, 0, 0}}, s.translate, VECTOR{{1, 1, 1}});
    finish_3d_transformation();
    init_screen_background();
    draw_world();
    get_tv_screen();
    update_screen(view_x, view_y);
}

// The viewer renders as fast as it can, without the retrace wait; the frame is still shown
// and window events handled every pass. A scripted run moves its virtual clock one tick per
// frame so that its keys arrive and the rate it reports is the same every time.
static void show_and_pump()
{
    if (clock_virtual) {
        wait_vbl();
    } else {
        display_present();
        pump_events();
    }
}

int show_mode(int view_x, int view_y)
{
    VIEWER_STATE s = viewer_start_state();
    if (display_mode == 1) {
        hidemouse();
        set_video_mode(MODE_320);
    }
    load_palette(0, 240, pal);
    std::memset(z_buffer, 0, size_t(GSCREEN_WIDTH) * size_t(GSCREEN_HEIGHT) * sizeof(uint32_t));
    wait_vbl();
    set_border_color(0);
    const uint32_t start = clock_bios_ticks();
    frames = 0;
    total_frames = 0;
    while (!s.done) {
        for (int i = 0; i < 3; i++)
            s.a.p[i] += s.spin.p[i];
        poll_key(&s);
        render_frame(s, view_x, view_y);
        show_and_pump();
    }
    const uint32_t end = clock_bios_ticks();
    if (display_mode == 1)
        showmouse();
    return int(viewer_rate(uint32_t(total_frames), end - start));
}
