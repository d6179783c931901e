// The whole game, scripted and headless: title, car and laps, an autopilot race to the finish,
// the name prompt and the table file, the in-race menu's Help, Restart, New game and Quit,
// a missing track after the title, and a window closed at the name prompt.
#include <cstring>

#include "frontend_fixture.h"
#include "game/highscore.h"
#include "scripted_run.h"

namespace {

struct GAME_RUN {
    RUN_RESULT r;
    std::string dir;
    std::string file(const char* name) const { return dir + "/" + name; }
};

GAME_RUN play(const std::string& script, bool autopilot, const char* track = "circuit.asc")
{
    GAME_RUN g;
    g.dir = frontend_run_folder("fe_game", false);
    write_file(g.dir + "/game.script", script);
    std::vector<std::string> env = HEADLESS;
    env.push_back("ZORVEX_SCRIPT=" + g.dir + "/game.script");
    if (autopilot)
        env.push_back("ZORVEX_AUTOPILOT=1");
    g.r = run_program(ZV_PROGRAM, {track}, g.dir, env);
    return g;
}

bool game_missing(const GAME_RUN& g)
{
    return g.r.out.find("is not part of this build yet") != std::string::npos;
}

bool exit_screen_shown(const GAME_RUN& g)
{
    return g.r.out.find("Are you sure you have seen everything???") != std::string::npos;
}

// Share of the pixels in rows y1..y2 that differ between two shots of the same size.
double differing(const PNG& a, const PNG& b, int y1, int y2)
{
    return double(differing(a, b, 0, y1, a.w - 1, y2)) / double((y2 - y1 + 1) * a.w);
}

void keep_shot(const GAME_RUN& g, const char* name, const char* as)
{
    const fs::path shots = fs::path(ZV_BINARY_DIR) / "screenshots" / "frontend";
    fs::create_directories(shots);
    if (fs::exists(g.file(name)))
        fs::copy_file(g.file(name), shots / as, fs::copy_options::overwrite_existing);
}

// Enters the title (picture, then the menu) and starts a race: car by Right presses, laps.
std::string start_race(int rights, int laps)
{
    std::string s = "5 shot title.png\n10 press Space\n";
    for (int i = 0; i < rights; i++)
        s += std::to_string(20 + 2 * i) + " press Right\n";
    s += "30 shot menu.png\n";
    s += "35 press " + std::to_string(laps) + "\n40 press Return\n";
    return s;
}

} // namespace

TEST(Game, FinishedRaceNameInTheTableAndTitleAgainThenQuit)
{
    const GAME_RUN g = play(start_race(1, 5) +
                                "9000 shot prompt.png\n"
                                "9005 type Ann\n"
                                "9010 press Return\n"
                                "9020 shot table.png\n"
                                "9030 press Escape\n"
                                "9040 shot title2.png\n"
                                "9050 press Q\n"
                                "9060 press Return\n",
                            true);
    if (game_missing(g))
        GTEST_SKIP() << "the program does not run the game loop yet";
    ASSERT_EQ(g.r.code, 0) << g.r.err;
    EXPECT_TRUE(exit_screen_shown(g));
    EXPECT_EQ(PNG(g.file("title.png")).w, 640);
    EXPECT_EQ(PNG(g.file("title2.png")).w, 320) << "no title picture the second time";

    // The table file: the original with this race entered, byte for byte.
    highscore_entry before[HIGHSCORE_ROWS], after[HIGHSCORE_ROWS];
    const std::string old = file_bytes(std::string(ZV_GAME_DIR) + "/data/highscor.hi");
    const std::string now = file_bytes(g.file("data/highscor.hi"));
    ASSERT_EQ(old.size(), 264u);
    ASSERT_EQ(now.size(), 264u);
    std::memcpy(before, old.data(), 264);
    std::memcpy(after, now.data(), 264);
    int row = -1;
    for (int r = 6; r <= 10; r++)
        if (std::strcmp(after[r].name, "Ann") == 0)
            row = r;
    ASSERT_GE(row, 6) << "the 5-lap group holds the race";
    ASSERT_STREQ(after[0].name, "Ann") << "a lap under the shipped best lap";
    const uint32_t total = after[row].time, lap = after[0].time;
    EXPECT_LT(lap, total / 5 + 1);
    const HIGHSCORE_PLACES p = highscore_places(before, 1, total, lap);
    EXPECT_EQ(p.total_row, row);
    highscore_store(before, p, total, lap, "Ann");
    EXPECT_EQ(std::memcmp(before, after, 264), 0);
    EXPECT_FALSE(fs::exists(g.file("data/highscor.hi.tmp")));

    keep_shot(g, "title.png", "game_title_picture.png");
    keep_shot(g, "menu.png", "game_title_car2.png");
    keep_shot(g, "prompt.png", "game_name_prompt.png");
    keep_shot(g, "table.png", "game_highscore_fresh_entry.png");
}

TEST(Game, EscHelpEscRestartRacesAgainWithoutTheTitle)
{
    // Car 2, 5 laps, the autopilot drives. 400 ticks in (the car has left the start) the menu
    // opens; after Restart the new race's countdown must look like the first one's.
    const GAME_RUN g = play(start_race(1, 5) +
                                "150 shot countdown1.png\n"
                                "400 shot driving.png\n"
                                "405 press Escape\n"
                                "420 shot menu_open.png\n"
                                "430 press H\n"
                                "440 shot help.png\n"
                                "450 press Escape\n"
                                "460 press R\n"
                                "570 shot countdown2.png\n"
                                "12000 type Bo\n"
                                "12010 press Return\n"
                                "12020 press Escape\n"
                                "12030 press Q\n"
                                "12040 press Return\n",
                            true);
    if (game_missing(g))
        GTEST_SKIP() << "the program does not run the game loop yet";
    ASSERT_EQ(g.r.code, 0) << g.r.err;
    ASSERT_TRUE(fs::exists(g.file("help.png"))) << "the race must open game_menu() on Esc";
    const PNG c1(g.file("countdown1.png")), c2(g.file("countdown2.png")), d(g.file("driving.png"));
    ASSERT_EQ(c2.w, 320);
    EXPECT_GT(differing(c1, d, 0, 149), 0.2) << "the car had moved on";
    EXPECT_LT(differing(c1, c2, 0, 149), 0.05) << "a fresh race: car back at the start";
    // Same laps: the finished second race lands in the 5-lap group.
    highscore_entry t[HIGHSCORE_ROWS];
    const std::string now = file_bytes(g.file("data/highscor.hi"));
    ASSERT_EQ(now.size(), 264u);
    std::memcpy(t, now.data(), 264);
    bool in_5 = false;
    for (int r = 6; r <= 10; r++)
        in_5 = in_5 || std::strcmp(t[r].name, "Bo") == 0;
    EXPECT_TRUE(in_5);
    for (int r = 1; r <= 5; r++)
        EXPECT_STRNE(t[r].name, "Bo");
    keep_shot(g, "menu_open.png", "game_race_menu.png");
    keep_shot(g, "help.png", "game_help.png");
}

TEST(Game, EscNewGameBringsTheTitleBackWithoutItsPicture)
{
    const GAME_RUN g = play(start_race(0, 3) +
                                "300 press Escape\n"
                                "310 press N\n"
                                "330 shot title2.png\n"
                                "340 press Q\n"
                                "350 press Return\n",
                            false);
    if (game_missing(g))
        GTEST_SKIP() << "the program does not run the game loop yet";
    ASSERT_EQ(g.r.code, 0) << g.r.err;
    EXPECT_TRUE(exit_screen_shown(g));
    const PNG menu(g.file("menu.png")), again(g.file("title2.png"));
    ASSERT_EQ(again.w, 320) << "the menu, not the title picture";
    EXPECT_EQ(differing(menu, again, 150, 199), 0.0) << "the same menu lines, line 0 highlighted";
    EXPECT_EQ(file_bytes(g.file("data/highscor.hi")),
              file_bytes(std::string(ZV_GAME_DIR) + "/data/highscor.hi"));
}

// Rows 2k and 2k + 1 of the 150-row view are alike: the view is the 75-row one doubled.
bool shows_half_height_view(const PNG& shot)
{
    for (int y = 0; y < 150; y += 2)
        if (std::memcmp(shot.px + y * shot.w, shot.px + (y + 1) * shot.w, size_t(shot.w) * 4) != 0)
            return false;
    return true;
}

TEST(Game, TheTitleAfterAHalfHeightRaceShowsItsWholeViewAndTheNextRaceIsHalfHeightAgain)
{
    std::string rest = "300 press Escape\n310 press N\n330 shot title2.png\n"
                       "340 press 3\n350 press Return\n600 shot race2.png\n"
                       "610 press Escape\n620 press Q\n";
    const GAME_RUN half = play(start_race(0, 3) + "250 press F9\n" + rest, false);
    const GAME_RUN full = play(start_race(0, 3) + rest, false);
    if (game_missing(half))
        GTEST_SKIP() << "the program does not run the game loop yet";
    ASSERT_EQ(half.r.code, 0) << half.r.err;
    ASSERT_EQ(full.r.code, 0) << full.r.err;
    const PNG title_half(half.file("title2.png")), title_full(full.file("title2.png"));
    ASSERT_EQ(title_half.w, 320);
    EXPECT_EQ(differing(title_half, title_full, 0, 199), 0.0) << "the title as after a full-height race";
    const PNG race_half(half.file("race2.png")), race_full(full.file("race2.png"));
    EXPECT_TRUE(shows_half_height_view(race_half));
    EXPECT_FALSE(shows_half_height_view(race_full));
    keep_shot(half, "title2.png", "game_title_after_half_height_race.png");
    keep_shot(half, "race2.png", "game_second_race_half_height.png");
}

TEST(Game, EscQuitGameEndsWithTheExitScreen)
{
    const GAME_RUN g = play(start_race(0, 3) + "300 press Escape\n310 press Q\n", false);
    if (game_missing(g))
        GTEST_SKIP() << "the program does not run the game loop yet";
    EXPECT_EQ(g.r.code, 0) << g.r.err;
    EXPECT_TRUE(exit_screen_shown(g));
    EXPECT_EQ(g.r.err.find("time"), std::string::npos) << "ended by the choice, not the script's time-out";
}

TEST(Game, MissingTrackIsReportedWhenTheFirstRaceLoads)
{
    const GAME_RUN g = play("5 shot title.png\n10 press Space\n20 press 3\n30 press Return\n", false, "nosuch.asc");
    if (game_missing(g))
        GTEST_SKIP() << "the program does not run the game loop yet";
    EXPECT_EQ(g.r.code, 255);
    EXPECT_TRUE(fs::exists(g.file("title.png"))) << "the title comes first";
    EXPECT_NE((g.r.out + g.r.err).find("File <nosuch.asc> not found!"), std::string::npos) << g.r.out << g.r.err;
}

TEST(Game, WindowClosedAtTheNamePromptLeavesTheTableFileWhole)
{
    const GAME_RUN g = play(start_race(1, 5) + "9000 type Al\n9005 quit\n", true);
    if (game_missing(g))
        GTEST_SKIP() << "the program does not run the game loop yet";
    EXPECT_EQ(g.r.code, 0) << g.r.err;
    EXPECT_TRUE(exit_screen_shown(g));
    EXPECT_EQ(file_bytes(g.file("data/highscor.hi")),
              file_bytes(std::string(ZV_GAME_DIR) + "/data/highscor.hi"));
    EXPECT_FALSE(fs::exists(g.file("data/highscor.hi.tmp")));
}
