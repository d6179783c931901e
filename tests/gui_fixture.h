// gui_fixture: the set-up shared by the GUI tests: the null display, the 640 x 480 editor
// screen with its palette and software pointer, and scripts loaded from text in the test.
#pragma once

#include <gtest/gtest.h>
#include <SDL_keycode.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "3d_img.h"
#include "3d_scrn.h"
#include "frame.h"
#include "settings.h"
#include "mouselib.h"
#include "mylib/graph.h"
#include "mylib/keyboard.h"
#include "mylib/clock.h"
#include "mylib/display.h"
#include "mylib/mousedrv.h"
#include "mylib/pngshot.h"
#include "mylib/platform.h"
#include "mylib/script.h"
#include "mylib/vgaio.h"
#include "headless.h"
#include "run_program.h"

inline void gui_platform_once()
{
    headless_platform_once();
}

// Loads a script given as text; its ticks count from this call (the first wait is tick 1).
inline void gui_script(const std::string& text)
{
    static std::string dir = make_temp_dir("gui_script");
    const std::string path = dir + "/script.txt";
    write_file(path, text);
    ASSERT_TRUE(script_load(path.c_str()));
}

// A screen as the editor sets it up: 640 x 480 (or 320 x 200), cleared to colour 0, the GUI
// palette, the pointer at (0, 0) shown.
inline void gui_screen(bool small = false)
{
    gui_platform_once();
    free_mouse_pointer(); // removes the cross before the mode switch clears the screen
    set_video_mode(small ? MODE_320 : MODE_640);
    SCREEN_WIDTH = small ? 320 : 640;
    SCREEN_HEIGHT = small ? 200 : 480;
    SCREEN_CENTERX = small ? 160 : 319;
    SCREEN_CENTERY = small ? 99 : 239;
    load_editor_palette();
    keyboard_reset();
    display_mode = 0;
    mouse_in_use = nullptr;
    mouse_host_button(1, false);
    mouse_host_button(2, false);
    mouse_host_motion(0, 0);
    init_mouse_pointer();
    initmouse(SCREEN_WIDTH, SCREEN_HEIGHT);
    init_mouse_handler(1);
    showmouse();
    gui_script("# no events: a fresh virtual clock\n");
}

inline int pixel(int x, int y)
{
    return screen_buf[y * screen_w + x];
}

inline std::vector<uint8_t> screen_copy()
{
    return std::vector<uint8_t>(screen_buf, screen_buf + screen_w * screen_h);
}

// The screen as it is under the pointer.
inline std::vector<uint8_t> screen_without_pointer()
{
    hidemouse();
    auto s = screen_copy();
    showmouse();
    return s;
}

// A key press as the window delivers it: modifiers held around the key.
inline void press_key(int sym, unsigned mods = 0)
{
    if (mods & KM_LSHIFT) input_key(SDLK_LSHIFT, true);
    if (mods & KM_LALT) input_key(SDLK_LALT, true);
    input_key(sym, true);
    input_key(sym, false);
    if (mods & KM_LALT) input_key(SDLK_LALT, false);
    if (mods & KM_LSHIFT) input_key(SDLK_LSHIFT, false);
}

inline KEY next_key()
{
    KEY k;
    readkey(&k);
    return k;
}

// Moves the pointer as the window does (the move handler runs).
inline void move_mouse(int x, int y)
{
    mouse_host_motion(x, y);
}
