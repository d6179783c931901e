// monkey: a minute of virtual time of random keys, clicks and close requests in the game and
// in the editor (tools/monkey judges each run: exit code, sanitizer reports, hangs, the game
// folder).
#include <gtest/gtest.h>

#include <string>

#include "tests/run_program.h"

class Monkey : public ::testing::TestWithParam<const char*> {};

// Two runs of half a minute each, so that one closed early still leaves the other.
TEST_P(Monkey, AMinuteOfRandomInput)
{
    const std::string dir = make_temp_dir("monkey");
    RUN_RESULT r = run_program(std::string(ZV_BINARY_DIR) + "/monkey",
                               {ZV_PROGRAM, ZV_GAME_DIR, "1", "2", "2100", GetParam()}, dir);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
}

INSTANTIATE_TEST_SUITE_P(Faces, Monkey, ::testing::Values("game", "editor"));
