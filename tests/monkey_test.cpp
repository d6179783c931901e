// monkey: a minute of virtual time of random keys, clicks and close requests in the game
// (tools/monkey judges the run: exit code, sanitizer reports, hangs, the game folder).
#include <gtest/gtest.h>

#include <string>

#include "tests/run_program.h"

TEST(Monkey, GameMinute)
{
    const std::string dir = make_temp_dir("monkey");
    RUN_RESULT r = run_program(std::string(ZV_BINARY_DIR) + "/monkey",
                               {ZV_PROGRAM, ZV_GAME_DIR, "1", "1", "4200", "game"}, dir);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
}
