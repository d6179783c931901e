// The long options: --help and --version answer and exit 0, an unknown "--" option exits 2,
// all before the banner or any window.
#include <gtest/gtest.h>

#include "run_program.h"

namespace {

struct CliCase {
    std::vector<std::string> args;
    int code;
    const char* out_has; // in standard output
    const char* err_has; // in standard error
};

class Cli : public testing::TestWithParam<CliCase> {};

TEST_P(Cli, AnswersAndExits)
{
    const CliCase& c = GetParam();
    const std::string dir = make_temp_dir("cli");
    // No display on purpose: the answer must not need one.
    const RUN_RESULT r = run_program(ZV_PROGRAM, c.args, dir, {"ZORVEX_VIDEO=sdl", "SDL_VIDEODRIVER=nonexistent"});
    EXPECT_EQ(r.code, c.code) << r.out << r.err;
    EXPECT_NE(r.out.find(c.out_has), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.err_has), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("Initializing buffers"), std::string::npos) << "the program started";
}

INSTANTIATE_TEST_SUITE_P(
    Table, Cli,
    testing::Values(CliCase{{"--help"}, 0, "Usage:", ""},
                    CliCase{{"circuit.asc", "--help"}, 0, "ZORVEX_SETTINGS", ""},
                    CliCase{{"--version"}, 0, "zorvex 0.9", ""},
                    CliCase{{"--fullscreen"}, 2, "", "unknown option --fullscreen"},
                    CliCase{{"circuit.asc", "-nosound", "--x"}, 2, "", "unknown option --x"}));

TEST(Cli, HelpNamesTheEditorTheControlsKeyAndThePad)
{
    const RUN_RESULT r = run_program(ZV_PROGRAM, {"--help"}, make_temp_dir("cli"));
    for (const char* s : {"editor", "-nosound", "ZORVEX_SCRIPT", "XDG_DATA_HOME", "title screen", "controller"})
        EXPECT_NE(r.out.find(s), std::string::npos) << s;
}

} // namespace
