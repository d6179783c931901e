// Replays in the game, scripted and headless: a finished race is kept as the last race and
// beside the table rows it entered; the table marks those rows, L plays the last race and
// V the selected row's, each returning to the table; a race after it shows the ghost of the
// best lap, which G hides.
#include <algorithm>
#include <cstring>

#include "frontend_fixture.h"
#include "game/highscore.h"
#include "game/replay.h"

namespace {

const std::vector<std::string> HEADLESS = {"ZORVEX_VIDEO=null", "ZORVEX_AUDIO=null", "ZORVEX_PROCESSOR=5"};

struct PNG {
    uint32_t* px = nullptr;
    int w = 0, h = 0;
    explicit PNG(const std::string& path) { read_png_rgb(path.c_str(), &px, &w, &h); }
    ~PNG() { std::free(px); }
    PNG(const PNG&) = delete;
    PNG& operator=(const PNG&) = delete;
};

int differing(const std::string& a, const std::string& b)
{
    PNG p(a), q(b);
    if (!p.px || !q.px || p.w != q.w || p.h != q.h)
        return -1;
    int n = 0;
    for (int i = 0; i < p.w * p.h; i++)
        n += p.px[i] != q.px[i];
    return n;
}

void keep(const std::string& from, const char* as)
{
    const fs::path dir = fs::path(ZV_BINARY_DIR) / "screenshots" / "replay";
    fs::create_directories(dir);
    if (fs::exists(from))
        fs::copy_file(from, dir / as, fs::copy_options::overwrite_existing);
}

} // namespace

TEST(ReplayGame, FinishedRaceKeepsItsReplaysAndTheTablePlaysThem)
{
    const std::string dir = frontend_run_folder("replay_game", false);
    write_file(dir + "/game.script",
               "10 press Space\n35 press 3\n40 press Return\n"
               "5000 shot prompt.png\n5005 type Ann\n5010 press Return\n"
               "5020 shot table.png\n"
               "5030 press L\n5600 shot last.png\n5610 press Escape\n"
               "5620 shot table2.png\n"
               "5630 press Up\n5640 press V\n6200 shot row0.png\n6210 press Escape\n"
               "6220 shot table3.png\n6230 press Escape\n6240 press Q\n6250 press Return\n");
    std::vector<std::string> env = HEADLESS;
    env.push_back("ZORVEX_SCRIPT=" + dir + "/game.script");
    env.push_back("ZORVEX_AUTOPILOT=1");
    const RUN_RESULT r = run_program(ZV_PROGRAM, {"circuit.asc"}, dir, env);
    ASSERT_EQ(r.code, 0) << r.err;

    // The last race and the rows it entered (best lap and a 3-lap total) have their replay.
    REPLAY last, row0;
    std::string msg;
    ASSERT_TRUE(read_replay_file((dir + "/data/lastrace.rpl").c_str(), &last, &msg)) << msg;
    ASSERT_TRUE(read_replay_file((dir + "/data/hisc00.rpl").c_str(), &row0, &msg)) << msg;
    EXPECT_EQ(last.steps, row0.steps);
    EXPECT_EQ(last.laps_done, 3);
    highscore_entry t[HIGHSCORE_ROWS];
    ASSERT_TRUE(read_highscore_file((dir + "/data/highscor.hi").c_str(), t));
    int row = -1;
    for (int k = 1; k <= 5; k++)
        if (std::strcmp(t[k].name, "Ann") == 0)
            row = k;
    ASSERT_GE(row, 1);
    EXPECT_EQ(t[row].time, last.race_time);
    char name[32];
    std::snprintf(name, sizeof name, "/data/hisc%02d.rpl", row);
    EXPECT_TRUE(fs::exists(dir + name));
    for (int k = 6; k <= 10; k++) {
        std::snprintf(name, sizeof name, "/data/hisc%02d.rpl", k);
        EXPECT_FALSE(fs::exists(dir + name)) << k;
    }

    // Both replays played (the REPLAY sign's frames differ from the table) and the table came
    // back the same after each.
    EXPECT_EQ(PNG(dir + "/last.png").w, 320);
    EXPECT_GT(differing(dir + "/last.png", dir + "/table.png"), 10000);
    EXPECT_GT(differing(dir + "/row0.png", dir + "/table.png"), 10000);
    EXPECT_EQ(differing(dir + "/table2.png", dir + "/table.png"), 0);
    keep(dir + "/table.png", "table_with_replays.png");
    keep(dir + "/last.png", "last_race_from_table.png");
    fs::remove_all(dir);
}

namespace {

// Two races in one game; with_g presses G before the second race's start. Returns the run
// folder, in which the second race's first second of racing is shot as ghostN.png.
std::string two_races(bool with_g)
{
    const std::string dir = frontend_run_folder(with_g ? "ghost_g" : "ghost", false);
    std::string script = "10 press Space\n35 press 3\n40 press Return\n"
                         "5000 type Ann\n5010 press Return\n5020 press Escape\n"
                         "5030 press 3\n5040 press Return\n";
    if (with_g)
        script += "5100 press G\n";
    script += "5260 shot ghost1.png\n5300 shot ghost2.png\n5310 press Escape\n5320 press Q\n5330 press Return\n";
    write_file(dir + "/game.script", script);
    std::vector<std::string> env = HEADLESS;
    env.push_back("ZORVEX_SCRIPT=" + dir + "/game.script");
    env.push_back("ZORVEX_AUTOPILOT=1");
    const RUN_RESULT r = run_program(ZV_PROGRAM, {"circuit.asc"}, dir, env);
    EXPECT_EQ(r.code, 0) << r.err;
    return dir;
}

// Pixels that differ and the box around them.
int diff_box(const std::string& a, const std::string& b, int* w, int* h)
{
    PNG p(a), q(b);
    if (!p.px || !q.px || p.w != q.w || p.h != q.h)
        return -1;
    int n = 0, x0 = p.w, y0 = p.h, x1 = -1, y1 = -1;
    for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++)
            if (p.px[y * p.w + x] != q.px[y * p.w + x]) {
                n++;
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    *w = x1 - x0 + 1;
    *h = y1 - y0 + 1;
    return n;
}

} // namespace

TEST(ReplayGame, SecondRaceShowsTheFirstRacesBestLapAsAGhostThatGHides)
{
    const std::string shown = two_races(false), hidden = two_races(true);
    // The only difference is the ghost ahead of the car: a small car-sized patch of every
    // other pixel; the race itself (car, camera, scenery, times) is the same.
    for (const char* shot : {"/ghost1.png", "/ghost2.png"}) {
        int w = 0, h = 0;
        const int n = diff_box(shown + shot, hidden + shot, &w, &h);
        EXPECT_GT(n, 20) << shot;
        EXPECT_LT(w, 80) << shot;
        EXPECT_LT(h, 40) << shot;
        EXPECT_LE(n, w * h / 2 + w + h) << shot << ": see-through, at most every other pixel";
    }
    keep(shown + "/ghost1.png", "ghost_second_race.png");
    keep(hidden + "/ghost1.png", "ghost_hidden_by_g.png");
    fs::remove_all(shown);
    fs::remove_all(hidden);
}

TEST(ReplayGame, ReplaysThatCannotBeWrittenCostOnlyTheReplays)
{
    const std::string dir = frontend_run_folder("replay_unwritable", false);
    // Names taken by folders: every replay write fails, the table's does not.
    fs::create_directories(dir + "/data/lastrace.rpl/x");
    fs::create_directories(dir + "/data/hisc00.rpl/x");
    write_file(dir + "/game.script", "10 press Space\n35 press 3\n40 press Return\n"
                                     "5000 type Ann\n5010 press Return\n5020 shot table.png\n"
                                     "5030 press Escape\n5040 press Q\n5050 press Return\n");
    std::vector<std::string> env = HEADLESS;
    env.push_back("ZORVEX_SCRIPT=" + dir + "/game.script");
    env.push_back("ZORVEX_AUTOPILOT=1");
    const RUN_RESULT r = run_program(ZV_PROGRAM, {"circuit.asc"}, dir, env);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("Cannot write the replay data/lastrace.rpl"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Cannot write the replay data/hisc00.rpl"), std::string::npos) << r.err;
    highscore_entry t[HIGHSCORE_ROWS];
    ASSERT_TRUE(read_highscore_file((dir + "/data/highscor.hi").c_str(), t));
    EXPECT_STREQ(t[0].name, "Ann");
    EXPECT_FALSE(fs::exists(dir + "/data/lastrace.rpl.tmp"));
    keep(dir + "/table.png", "table_replay_not_saved.png");
    fs::remove_all(dir);
}
