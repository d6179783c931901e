// scripted_run: what the scripted end-to-end tests share: the headless environment, the
// program run on a script written into its run folder, the editor's Alt+letter, keeping
// screenshots under build/screenshots/TOPIC, and a screenshot read back as RGB pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "mylib/pngshot.h"
#include "run_program.h"

// No window, no sound, a fixed processor speed: runs that repeat exactly.
inline const std::vector<std::string> HEADLESS = {"ZORVEX_VIDEO=null", "ZORVEX_AUDIO=null",
                                                  "ZORVEX_PROCESSOR=5"};

// The program with args in dir, driven by script (written to dir/NAME.script).
inline RUN_RESULT run_script(const std::string& dir, const char* name, const std::string& script,
                             const std::vector<std::string>& args, std::vector<std::string> env = HEADLESS)
{
    const std::string path = dir + "/" + name + ".script";
    write_file(path, script);
    env.push_back("ZORVEX_SCRIPT=" + path);
    return run_program(ZV_PROGRAM, args, dir, env);
}

// The editor (no arguments) in dir, driven by script.
inline RUN_RESULT run_editor(const std::string& dir, const std::string& script,
                             const std::vector<std::string>& env = HEADLESS)
{
    return run_script(dir, "editor", script, {}, env);
}

// Script lines holding Left Alt around a letter at tick (the editor's menu keys).
inline std::string alt(int tick, char letter)
{
    return std::to_string(tick) + " key Left Alt down\n" + std::to_string(tick + 1) + " press " +
           letter + "\n" + std::to_string(tick + 2) + " key Left Alt up\n";
}

// Copies dir/NAME.png of each name to build/screenshots/topic/, failing on a missing one.
inline void keep_shots(const std::string& dir, const char* topic, const std::vector<const char*>& names)
{
    const std::filesystem::path shots = std::filesystem::path(ZV_BINARY_DIR) / "screenshots" / topic;
    std::filesystem::create_directories(shots);
    for (const char* name : names) {
        const std::string file = dir + "/" + name + ".png";
        ASSERT_TRUE(std::filesystem::exists(file)) << name;
        std::filesystem::copy_file(file, shots / (std::string(name) + ".png"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

// A screenshot's pixels as 0xRRGGBB; px is null when the file cannot be read.
struct PNG {
    uint32_t* px = nullptr;
    int w = 0, h = 0;
    explicit PNG(const std::string& path) { read_png_rgb(path.c_str(), &px, &w, &h); }
    ~PNG() { std::free(px); }
    PNG(const PNG&) = delete;
    PNG& operator=(const PNG&) = delete;
};

// Pixels of the rectangle x1..x2, y1..y2 (inclusive) that differ between two screenshots; a
// screenshot that could not be read fails the test.
inline int differing(const PNG& a, const PNG& b, int x1, int y1, int x2, int y2)
{
    if (!a.px || !b.px) {
        ADD_FAILURE() << "a screenshot could not be read";
        return 0;
    }
    int n = 0;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            n += a.px[y * a.w + x] != b.px[y * b.w + x];
    return n;
}
