// frontend_fixture: the set-up shared by the front-end tests: the null display and audio, a
// run folder of the game's data in which the table file is a private copy, scripts given
// as text, and screenshots of the displayed screen.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "settings.h"
#include "mylib/keyboard.h"
#include "mylib/platform.h"
#include "mylib/pngshot.h"
#include "mylib/script.h"
#include "mylib/vgaio.h"
#include "headless.h"
#include "run_program.h"

namespace fs = std::filesystem;

inline void frontend_platform_once()
{
    headless_platform_once();
}

// A run folder: every file of the game folder linked, except data\highscor.hi, which is a
// copy the test may change. Returns its path; with enter, the process works in it from now on.
inline std::string frontend_run_folder(const char* tag, bool enter = true)
{
    const std::string dir = make_temp_dir(tag);
    const fs::path game = ZV_GAME_DIR;
    fs::create_directories(fs::path(dir) / "data");
    for (const auto& e : fs::directory_iterator(game)) {
        if (e.path().filename() != "data")
            fs::create_symlink(e.path(), fs::path(dir) / e.path().filename());
    }
    for (const auto& e : fs::directory_iterator(game / "data")) {
        const fs::path to = fs::path(dir) / "data" / e.path().filename();
        if (e.path().filename() == "highscor.hi")
            fs::copy_file(e.path(), to);
        else
            fs::create_symlink(e.path(), to);
    }
    if (enter) {
        EXPECT_EQ(::chdir(dir.c_str()), 0);
    }
    return dir;
}

// Loads a script given as text; its ticks count from this call (the first wait is tick 1).
inline void frontend_script(const std::string& text)
{
    static std::string dir = make_temp_dir("fe_script");
    const std::string path = dir + "/script.txt";
    write_file(path, text);
    ASSERT_TRUE(script_load(path.c_str()));
}

// The game's 320 x 200 screen geometry for the GUI routines, keys emptied.
inline void frontend_screen()
{
    frontend_platform_once();
    set_screen_geometry(true);
    keyboard_reset();
    frontend_script("# no events: a fresh virtual clock\n");
}

// Saves the displayed screen under tests/screenshots/frontend/ of the build folder.
inline void frontend_shot(const char* name)
{
    const fs::path dir = fs::path(ZV_BINARY_DIR) / "screenshots" / "frontend";
    fs::create_directories(dir);
    write_png_indexed((dir / name).string().c_str(), screen_buf, screen_w, screen_h, dac);
}

inline std::string file_bytes(const std::string& path)
{
    return read_text_file(path);
}
