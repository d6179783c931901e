// Platform layer: PC key codes, readkey, the mouse driver's units, scripts and the clock.
#include <gtest/gtest.h>

#include <climits>

#include <SDL_keycode.h>

#include "mylib/clock.h"
#include "mylib/dosfile.h"
#include "mylib/keyboard.h"
#include "mylib/mousedrv.h"
#include "mylib/pngshot.h"
#include "mylib/script.h"
#include "mylib/vgaio.h"
#include "run_program.h"

namespace {

struct KeyCase {
    int sym;
    unsigned mods;
    int main, extra;
};

class KeyCodes : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyCodes, AsThePcGivesThem)
{
    KEY k = translate_key(GetParam().sym, GetParam().mods);
    EXPECT_EQ(k.main, GetParam().main);
    EXPECT_EQ(k.extra, GetParam().extra);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyCodes,
    testing::Values(KeyCase{'a', 0, 97, -1}, KeyCase{'a', KM_LSHIFT, 'A', -1},
                    KeyCase{'a', KM_CAPS, 'A', -1}, KeyCase{'a', KM_CAPS | KM_RSHIFT, 'a', -1},
                    KeyCase{'f', KM_LALT, 0, 33}, KeyCase{'q', KM_RALT, 0, 16},
                    KeyCase{'z', KM_LALT, 0, 44}, KeyCase{'c', KM_LCTRL, 3, -1},
                    KeyCase{'1', KM_LSHIFT, '!', -1}, KeyCase{'/', KM_LSHIFT, '?', -1},
                    KeyCase{' ', 0, 32, -1}, KeyCase{SDLK_RETURN, 0, 13, -1},
                    KeyCase{SDLK_ESCAPE, 0, 27, -1}, KeyCase{SDLK_BACKSPACE, 0, 8, -1},
                    KeyCase{SDLK_F1, 0, 0, 59}, KeyCase{SDLK_F7, 0, 0, 65},
                    KeyCase{SDLK_F10, 0, 0, 68}, KeyCase{SDLK_F11, 0, 0, 133},
                    KeyCase{SDLK_F12, 0, 0, 134}, KeyCase{SDLK_F1, KM_LSHIFT, 0, 84},
                    KeyCase{SDLK_UP, 0, 0, 72}, KeyCase{SDLK_DOWN, 0, 0, 80},
                    KeyCase{SDLK_LEFT, 0, 0, 75}, KeyCase{SDLK_RIGHT, 0, 0, 77},
                    KeyCase{SDLK_HOME, 0, 0, 71}, KeyCase{SDLK_END, 0, 0, 79},
                    KeyCase{SDLK_PAGEUP, 0, 0, 73}, KeyCase{SDLK_PAGEDOWN, 0, 0, 81},
                    KeyCase{SDLK_INSERT, 0, 0, 82}, KeyCase{SDLK_DELETE, 0, 0, 83},
                    KeyCase{SDLK_KP_8, 0, 0, 72}, KeyCase{SDLK_KP_8, KM_NUM, '8', -1},
                    KeyCase{SDLK_LSHIFT, 0, -1, -1}, KeyCase{SDLK_LALT, 0, -1, -1}));

TEST(Readkey, EmptyQueueGivesMinusOnes)
{
    keyboard_reset();
    KEY k{5, 5};
    EXPECT_EQ(readkey(&k), 0);
    EXPECT_EQ(k.main, -1);
    EXPECT_EQ(k.extra, -1);
}

TEST(Readkey, TypeAheadIsDropped)
{
    keyboard_reset();
    input_key('a', true);
    input_key('a', false);
    input_key('b', true);
    input_key(SDLK_F1, true);
    KEY k;
    EXPECT_EQ(readkey(&k), 1);
    EXPECT_EQ(k.main, 'a');
    EXPECT_EQ(readkey(&k), 0);
}

TEST(Readkey, ModifiersFollowTheEvents)
{
    keyboard_reset();
    KEY k;
    input_key(SDLK_LALT, true);
    input_key('f', true);
    ASSERT_EQ(readkey(&k), 1);
    EXPECT_EQ(k.main, 0);
    EXPECT_EQ(k.extra, 33);
    input_key(SDLK_LALT, false);
    input_key('f', true);
    ASSERT_EQ(readkey(&k), 1);
    EXPECT_EQ(k.main, 'f');
}

TEST(Readkey, AListenerTakesTheKeysInstead)
{
    keyboard_reset();
    static int seen = 0;
    key_listener = [](int, bool) { seen++; };
    input_key('x', true);
    input_key('x', false);
    key_listener = nullptr;
    KEY k;
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(readkey(&k), 0);
}

TEST(MouseDriver, EighthPixelUnitsWithTheEditorsRatio)
{
    mouse_reset();
    mouse_set_xrange(0, 8 * 640);
    mouse_set_yrange(0, 8 * 480);
    mouse_set_ratio(1, 1);
    mouse_host_motion(639, 479);
    int x, y, b;
    mouse_get_state(&x, &y, &b);
    EXPECT_EQ(x, 5112);
    EXPECT_EQ(x >> 3, 639);
    EXPECT_EQ(y >> 3, 479);
    mouse_set_xrange(0, 800); // confining the pointer clamps it
    mouse_get_state(&x, &y, &b);
    EXPECT_EQ(x, 800);
    // Positions far beyond the screen (a script may give any number) clamp to the range.
    mouse_host_motion(1 << 28, -(1 << 30));
    mouse_get_state(&x, &y, &b);
    EXPECT_EQ(x, 800);
    EXPECT_EQ(y, 0);
    mouse_host_motion(INT_MIN, INT_MAX);
    mouse_get_state(&x, &y, &b);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 8 * 480);
}

// Pixels far off the screen (a script may name any) clamp to the range instead of
// overflowing on the way to driver units.
TEST(MouseDriver, FarOffScreenPixelsClampToTheRange)
{
    mouse_reset();
    mouse_set_xrange(0, 8 * 640);
    mouse_set_yrange(0, 8 * 480);
    mouse_set_ratio(1, 1);
    int x, y, b;
    mouse_host_motion(1 << 28, -(1 << 28) - 1);
    mouse_get_state(&x, &y, &b);
    EXPECT_EQ(x, 8 * 640);
    EXPECT_EQ(y, 0);
    mouse_host_motion(INT_MIN, INT_MAX);
    mouse_get_state(&x, &y, &b);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 8 * 480);
}

TEST(MouseDriver, HandlerSeesMovesOnlyWhenAsked)
{
    mouse_reset();
    mouse_set_xrange(0, 8 * 640);
    mouse_set_yrange(0, 8 * 480);
    mouse_set_ratio(1, 1);
    static int calls = 0, last_ax = 0, last_cx = 0, last_bx = 0;
    calls = 0;
    mouse_set_handler(ME_MOVED, [](int ax, int bx, int cx, int, int, int) {
        calls++;
        last_ax = ax;
        last_bx = bx;
        last_cx = cx;
    });
    mouse_host_motion(10, 10);
    mouse_host_button(1, true);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(last_ax, ME_MOVED);
    EXPECT_EQ(last_cx, 80);
    mouse_host_motion(11, 10);
    EXPECT_EQ(last_bx, 1);
    int x, y, b;
    mouse_get_state(&x, &y, &b);
    EXPECT_EQ(b, 1);
    mouse_host_button(1, false);
    mouse_get_state(&x, &y, &b);
    EXPECT_EQ(b, 0);
    mouse_reset();
}

TEST(Clock, VirtualTicksMoveOnlyOnWaits)
{
    clock_virtual = true;
    clock_init();
    EXPECT_EQ(clock_ticks(), 0u);
    for (int i = 0; i < 70; i++)
        clock_wait_tick();
    EXPECT_EQ(clock_ticks(), 70u);
    EXPECT_EQ(clock_hundredths(), 100u);
    EXPECT_EQ(clock_bios_ticks(), 18u);
    clock_virtual = false;
}

TEST(Script, EventsArriveAtTheirTickAndShotsAreWritten)
{
    std::string dir = make_temp_dir("script");
    write_file(dir + "/s.txt", "# a comment\n3 key Left Alt down\n3 press f   # Alt+F\n10 shot " + dir +
                                   "/a.png\n12 mouse 100 50\n12 key Left Alt up\n15 press Page Up\n");
    ASSERT_TRUE(script_load((dir + "/s.txt").c_str()));
    clock_init();
    keyboard_reset();
    set_video_mode(MODE_320);
    screen_buf[0] = 7;
    dac[7 * 3] = 63;
    KEY k;
    int got_at = -1;
    for (int t = 1; t <= 12; t++) {
        wait_vbl();
        if (got_at < 0 && readkey(&k) == 1)
            got_at = t;
    }
    EXPECT_EQ(got_at, 3);
    EXPECT_EQ(k.extra, 33);
    uint32_t* px = nullptr;
    int w, h;
    ASSERT_TRUE(read_png_rgb((dir + "/a.png").c_str(), &px, &w, &h));
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    EXPECT_EQ(px[0], 0xFF0000u);
    std::free(px);
    for (int t = 13; t <= 15; t++)
        wait_vbl();
    ASSERT_EQ(readkey(&k), 1);
    EXPECT_EQ(k.extra, 73);
    set_video_mode(MODE_TEXT);
    script_active = false;
    clock_virtual = false;
}

TEST(Script, BrokenLinesAreRefused)
{
    std::string dir = make_temp_dir("script");
    for (const char* bad : {"x press a\n", "5 jump\n", "5 key Up sideways\n", "5 click left 3\n"}) {
        write_file(dir + "/s.txt", bad);
        EXPECT_FALSE(script_load((dir + "/s.txt").c_str())) << bad;
    }
    script_active = false;
    clock_virtual = false;
}

TEST(DosPath, SeparatorsAndCase)
{
    std::string dir = make_temp_dir("dospath");
    write_file(dir + "/Material/GRAU.mat", "x");
    EXPECT_EQ(dos_path((dir + "\\material\\grau.MAT").c_str()), dir + "/Material/GRAU.mat");
    EXPECT_EQ(dos_path((dir + "/data/new.hi").c_str()), dir + "/data/new.hi");
}

TEST(DosPath, TextLinesLoseTheirCarriageReturn)
{
    std::string dir = make_temp_dir("dosline");
    write_file(dir + "/t.txt", "one\r\ntwo\nthree");
    FILE* f = dos_fopen((dir + "/t.txt").c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[100];
    ASSERT_NE(dos_fgets(buf, sizeof buf, f), nullptr);
    EXPECT_STREQ(buf, "one\n");
    ASSERT_NE(dos_fgets(buf, sizeof buf, f), nullptr);
    EXPECT_STREQ(buf, "two\n");
    ASSERT_NE(dos_fgets(buf, sizeof buf, f), nullptr);
    EXPECT_STREQ(buf, "three");
    EXPECT_EQ(dos_fgets(buf, sizeof buf, f), nullptr);
    std::fclose(f);
}

} // namespace
