// Start-up and exit: options, the processor question, fatal exits and their reports.
#include <gtest/gtest.h>

#include <algorithm>

#include <SDL_keycode.h>

#include <cmath>
#include <cstdio>

#include "kalmend.h"
#include "mylib/errors.h"
#include "mylib/script.h"
#include "run_program.h"

namespace {

struct OptionCase {
    std::vector<const char*> args;
    int mixing;
    int no_sound, no_sync, interpolate;
};

class Options : public testing::TestWithParam<OptionCase> {};

TEST_P(Options, ReadFromTheSecondArgumentOn)
{
    const OptionCase& c = GetParam();
    mixing = 16000;
    no_sound = no_sync = interpolate = 0;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("zorvex"));
    for (const char* a : c.args)
        argv.push_back(const_cast<char*>(a));
    read_options(int(argv.size()), argv.data());
    EXPECT_EQ(mixing, c.mixing);
    EXPECT_EQ(no_sound, c.no_sound);
    EXPECT_EQ(no_sync, c.no_sync);
    EXPECT_EQ(interpolate, c.interpolate);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Options,
    testing::Values(OptionCase{{"t.asc", "-rate30000"}, 22050, 0, 0, 0},
                    OptionCase{{"t.asc", "-rate"}, 16000, 0, 0, 0},
                    OptionCase{{"t.asc", "-rate8"}, 8, 0, 0, 0},
                    OptionCase{{"t.asc", "-rate8", "-rate11025"}, 11025, 0, 0, 0},
                    OptionCase{{"t.asc", "-i", "-nosound"}, 16000, 1, 0, 1},
                    OptionCase{{"t.asc", "-nosync", "-x", "nosound"}, 16000, 0, 1, 0},
                    OptionCase{{"-nosound"}, 16000, 0, 0, 0},
                    OptionCase{{"-nosync", "t.asc"}, 16000, 0, 0, 0}));

TEST(ErrorTable, KnownAndUnknownCodes)
{
    EXPECT_STREQ(my_strerror(4000), "Error 4000: No Mousedriver found.");
    EXPECT_STREQ(my_strerror(500), "Error 500: Out of high memory.");
    EXPECT_STREQ(my_strerror(0), "Error 0: No Error.");
    EXPECT_STREQ(my_strerror(42), "Error 42: Unknown Error.");
    int n = 0;
    while (my_error_strings[n])
        n++;
    EXPECT_EQ(n, 30);
}

TEST(ErrorTable, SquareRootOfANegativeNumberIsTheRootOfItsMagnitude)
{
    EXPECT_EQ(my_sqrt(-4.0), 2.0);
    EXPECT_EQ(my_sqrt(9.0), 3.0);
}

TEST(ErrorTable, ModuleNameDropsFolderAndExtension)
{
    EXPECT_STREQ(module_name("/src/3D/3d_io.cpp"), "3d_io");
    EXPECT_STREQ(module_name("kalmend.cpp"), "kalmend");
    EXPECT_STREQ(module_name("3d_scrn"), "3d_scrn");
}

TEST(FatalExits, EndWithCode255)
{
    EXPECT_EXIT(FATAL_ALLOC(), testing::ExitedWithCode(255), "");
    EXPECT_EXIT(FATAL_MSG("broken"), testing::ExitedWithCode(255), "");
    EXPECT_EXIT(FATAL(), testing::ExitedWithCode(255), "");
}

TEST(FatalExits, PrintFaultReportsAMessageAlone)
{
    EXPECT_EXIT(
        {
            std::atexit(print_fault);
            my_error = 8;
            FATAL_MSG("the message");
        },
        testing::ExitedWithCode(255), "");
    // The report itself is checked end to end below.
}

// The processor question reads keys until y, n or Enter; others are ignored.
struct QuestionCase {
    const char* keys; // script lines after the tick
    int no_sync;
};

class Question : public testing::TestWithParam<QuestionCase> {};

TEST_P(Question, AnswersSetNoSync)
{
    std::string dir = make_temp_dir("question");
    std::string script = dir + "/keys.txt";
    write_file(script, GetParam().keys);
    ASSERT_TRUE(script_load(script.c_str()));
    no_sync = 0;
    ask_processor_question();
    EXPECT_EQ(no_sync, GetParam().no_sync);
}

INSTANTIATE_TEST_SUITE_P(Keys, Question,
                         testing::Values(QuestionCase{"1 press Return\n", 1},
                                         QuestionCase{"1 press Y\n", 1},
                                         QuestionCase{"1 type y\n", 1},
                                         QuestionCase{"1 press n\n", 0},
                                         QuestionCase{"1 press x\n3 press Space\n5 press N\n", 0},
                                         QuestionCase{"1 press q\n3 press Return\n", 1}));

// End to end: the real program in a folder of its own.
class Program : public testing::Test {
protected:
    void SetUp() override
    {
        dir = make_temp_dir("program");
        write_file(dir + "/material/shadetab.dat", std::string(8192, '\x07'));
        write_file(dir + "/material/grau.mat", "Material grau\nFlat color\nColor: 20\nShininess: 10\n");
    }
    RUN_RESULT run(const std::vector<std::string>& args, std::vector<std::string> env = {})
    {
        env.push_back("ZORVEX_VIDEO=null");
        env.push_back("ZORVEX_AUDIO=null");
        // The editor runs until the user quits: Esc, then Yes to "Really quit?".
        bool scripted = false;
        for (const auto& e : env)
            scripted = scripted || e.rfind("ZORVEX_SCRIPT=", 0) == 0;
        if (args.empty() && !scripted) {
            write_file(dir + "/quit.txt", "5 press Escape\n10 press y\n");
            env.push_back("ZORVEX_SCRIPT=quit.txt");
        }
        return run_program(ZV_PROGRAM, args, dir, env);
    }
    std::string dir;
};

TEST_F(Program, NormalQuitShowsTheExitScreenAndReportsNothing)
{
    RUN_RESULT r = run({});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(" Zorvex v0.9"), std::string::npos);
    EXPECT_NE(r.out.find("DPMI: Version: 1.0 Prozessor: 80686 VMM: Ja\n"), std::string::npos);
    EXPECT_NE(r.out.find("Initializing buffers.."), std::string::npos);
    // The frame of the exit screen in box-drawing characters, each line 79 wide.
    std::string top = "\u250C";
    for (int i = 0; i < 77; i++)
        top += "\u2500";
    top += "\u2510\n";
    EXPECT_NE(r.out.find(top), std::string::npos);
    std::string title = "\u2502" + std::string(28, ' ') + "Zorvex V 0.9" + std::string(37, ' ') + "\u2502\n";
    EXPECT_NE(r.out.find(title), std::string::npos);
    EXPECT_NE(r.out.find("    *) did you see the skid-tracks ?" + std::string(79 - 36, ' ') + "\n"),
              std::string::npos);
    EXPECT_EQ(r.out.find("Line"), std::string::npos);
    EXPECT_EQ(r.out.find("\x1b["), std::string::npos) << "no colour codes when not a terminal";
    EXPECT_EQ(r.out.find("ATTENTION"), std::string::npos);
}

TEST_F(Program, MissingShadingTableIsFatalWithAReadableReport)
{
    std::filesystem::remove(dir + "/material/shadetab.dat");
    RUN_RESULT r = run({});
    EXPECT_EQ(r.code, 255);
    EXPECT_NE(r.out.find("kalmend, Line "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(": File <material\\shadetab.dat> not found\n"), std::string::npos) << r.out;
    // The report starts a line of its own after the progress text.
    EXPECT_NE(r.out.find("Initializing buffers..\nkalmend, Line "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Zorvex V 0.9"), std::string::npos);
}

TEST_F(Program, ShadingTableIsFoundWhateverTheCaseOfItsName)
{
    std::filesystem::rename(dir + "/material", dir + "/MATERIAL");
    std::filesystem::rename(dir + "/MATERIAL/shadetab.dat", dir + "/MATERIAL/ShadeTab.DAT");
    EXPECT_EQ(run({}).code, 0);
}

TEST_F(Program, OldProcessorAsksAndScriptAnswers)
{
    write_file(dir + "/keys.txt", "2 press n\n20 press Escape\n25 press y\n");
    RUN_RESULT r = run({}, {"ZORVEX_PROCESSOR=4", "ZORVEX_SCRIPT=keys.txt"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("ATTENTION!!\n\nThis game is designed for Pentium-computers.\n"), std::string::npos);
    EXPECT_NE(r.out.find("Do you want to enable the -nosync option now ?(Y/n)"), std::string::npos);
}

TEST_F(Program, ClosingTheWindowEndsThroughTheExitScreen)
{
    write_file(dir + "/keys.txt", "3 quit\n");
    RUN_RESULT r = run({}, {"ZORVEX_PROCESSOR=4", "ZORVEX_SCRIPT=keys.txt"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Zorvex V 0.9"), std::string::npos);
    EXPECT_EQ(r.out.find("Initializing buffers"), std::string::npos);
}

TEST_F(Program, AFolderAsTheTrackIsNotFound)
{
    write_file(dir + "/keys.txt", "10 press Space\n20 press 3\n30 press Return\n");
    RUN_RESULT r = run_program(ZV_PROGRAM, {"."}, ZV_GAME_DIR,
                               {"ZORVEX_VIDEO=null", "ZORVEX_AUDIO=null", "ZORVEX_SCRIPT=" + dir + "/keys.txt"});
    EXPECT_EQ(r.code, 255);
    EXPECT_NE(r.out.find(": File <.> not found!\n"), std::string::npos) << r.out;
}

TEST_F(Program, NoQuestionWithNosyncInTheGame)
{
    RUN_RESULT r = run({"track.asc", "-nosync"}, {"ZORVEX_PROCESSOR=4"});
    EXPECT_EQ(r.out.find("ATTENTION"), std::string::npos);
}

TEST_F(Program, ScriptThatNeverQuitsEndsWithCode3)
{
    write_file(dir + "/keys.txt", "5 press x\n");
    RUN_RESULT r = run({}, {"ZORVEX_PROCESSOR=4", "ZORVEX_SCRIPT=keys.txt"});
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find("script"), std::string::npos);
}

// Exits that print their own message leave nothing stale for the exit report to add.
TEST_F(Program, ExitsWithTheirOwnMessagePrintOneLineAndNoReport)
{
    write_file(dir + "/keys.txt", "5 press x\n");
    const struct {
        const char* what;
        std::vector<std::string> args, env;
        std::string where; // the folder to run in
        int code;
        const char* err;
    } cases[] = {
        {"broken script", {}, {"ZORVEX_SCRIPT=missing.txt"}, dir, 2, "missing.txt"},
        {"script time-out", {}, {"ZORVEX_PROCESSOR=4", "ZORVEX_SCRIPT=keys.txt"}, dir, 3, "script"},
        {"no display", {"circuit.asc"}, {"ZORVEX_VIDEO=sdl", "SDL_VIDEODRIVER=none_such"},
         ZV_GAME_DIR, 1, "no display available"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> env = c.env;
        env.insert(env.begin(), {"ZORVEX_VIDEO=null", "ZORVEX_AUDIO=null"});
        RUN_RESULT r = run_program(ZV_PROGRAM, c.args, c.where, env);
        EXPECT_EQ(r.code, c.code) << c.what;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
        EXPECT_EQ(r.out.find("Line "), std::string::npos) << c.what << ": " << r.out;
    }
}

// Text after a progress line starts on a line of its own: the exit report and the exit screen.
TEST_F(Program, ReportAndExitScreenStartOnAFreshLine)
{
    RUN_RESULT r = run({"track.asc"});
    EXPECT_EQ(r.code, 255);
    EXPECT_NE(r.out.find("Loading gfx-data...\ngameload, Line "), std::string::npos) << r.out;
    write_file(dir + "/keys.txt", "10 press Space\n20 press Q\n30 press Return\n");
    r = run_program(ZV_PROGRAM, {"circuit.asc"}, ZV_GAME_DIR,
                    {"ZORVEX_VIDEO=null", "ZORVEX_AUDIO=null", "ZORVEX_SCRIPT=" + dir + "/keys.txt"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Loading gfx-data...\n\u250C"), std::string::npos) << r.out;
}

// Without a terminal that answers, the processor question takes the end of input for "n".
TEST_F(Program, EndOfInputAnswersTheProcessorQuestion)
{
    // timeout stops the run should the question wait for ever. The game is asked for (the
    // editor would wait for its user after the question); this folder has no game data, so
    // it ends with a report once the start-up has gone on past the question.
    RUN_RESULT r = run_program("timeout", {"60", ZV_PROGRAM, "none.asc"}, dir,
                               {"ZORVEX_VIDEO=null", "ZORVEX_AUDIO=null", "ZORVEX_PROCESSOR=4"});
    EXPECT_NE(r.code, 124) << "the question waited for ever";
    EXPECT_NE(r.out.find("(Y/n)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Initializing buffers.."), std::string::npos) << r.out;
}

} // namespace
