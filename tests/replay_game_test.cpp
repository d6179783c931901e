// Replays in the game, scripted and headless: a finished race is kept as the last race and
// beside the table rows it entered; the table marks those rows, L plays the last race and
// V the selected row's, each returning to the table, also when the table is opened from the
// title menu later; a race after it shows the ghost of the best lap, which G hides.
#include <algorithm>
#include <cstring>
#include <map>

#include "frontend_fixture.h"
#include "game/highscore.h"
#include "game/replay.h"
#include "replay_sample.h"
#include "scripted_run.h"

namespace {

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

// The game on the circuit, started as a player starts it, headless, driven by script from
// its run folder dir; with autopilot the car drives itself once a race starts.
RUN_RESULT run_game(const std::string& dir, const std::string& script, bool autopilot = true)
{
    std::vector<std::string> env = HEADLESS;
    if (autopilot)
        env.push_back("ZORVEX_AUTOPILOT=1");
    return run_script(dir, "game", script, {"circuit.asc"}, env);
}

} // namespace

TEST(ReplayGame, FinishedRaceKeepsItsReplaysAndTheTablePlaysThem)
{
    const std::string dir = frontend_run_folder("replay_game", false);
    const RUN_RESULT r = run_game(dir, "10 press Space\n35 press 3\n40 press Return\n"
                                       "5000 shot prompt.png\n5005 type Ann\n5010 press Return\n"
                                       "5020 shot table.png\n"
                                       "5030 press L\n5600 shot last.png\n5610 press Escape\n"
                                       "5620 shot table2.png\n"
                                       "5630 press Up\n5640 press V\n6200 shot row0.png\n6210 press Escape\n"
                                       "6220 shot table3.png\n6230 press Escape\n6240 press Q\n6250 press Return\n");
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
    const RUN_RESULT r = run_game(dir, script);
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

namespace {

// Pixels of the box x0..x1, y0..y1 (inclusive) that are the same in both shots.
int same_in_box(const PNG& p, const PNG& q, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            n += p.px[y * p.w + x] == q.px[y * q.w + x];
    return n;
}

// Colours of the pixels of a 30 x 7 box at (x0, y0) that are the same in both shots, with
// their counts.
std::map<uint32_t, int> kept_colours(const PNG& p, const PNG& q, int x0, int y0)
{
    std::map<uint32_t, int> n;
    for (int y = y0; y < y0 + 7; y++)
        for (int x = x0; x < x0 + 30; x++)
            if (p.px[y * p.w + x] == q.px[y * q.w + x])
                n[p.px[y * p.w + x]]++;
    return n;
}

} // namespace

TEST(ReplayGame, TitleViewHiscoresPlaysTheSelectedRowsReplayAndEscGoesBackAStepAtATime)
{
    const std::string dir = frontend_run_folder("hiscores_view", false);
    // A race that enters the totals at row 1; back at the title, View Hiscores: row 2 has no
    // replay, row 1 plays; Esc leaves the replay for the table, Esc the table for the title.
    const RUN_RESULT r = run_game(dir, "10 press Space\n35 press 3\n40 press Return\n"
                                       "5000 type Ann\n5010 press Return\n5030 press Escape\n"
                                       "5040 press V\n5045 shot title.png\n5050 press Return\n"
                                       "5060 shot table.png\n"
                                       "5070 press Down\n5080 press V\n5090 shot no_replay.png\n"
                                       "5100 press Up\n5110 press V\n"
                                       "5400 shot replay1.png\n5470 shot replay2.png\n5480 press Escape\n"
                                       "5490 shot table_back.png\n5500 press Escape\n5510 shot title_back.png\n"
                                       "5520 press Q\n5525 press Return\n");
    ASSERT_EQ(r.code, 0) << r.err;
    highscore_entry t[HIGHSCORE_ROWS];
    ASSERT_TRUE(read_highscore_file((dir + "/data/highscor.hi").c_str(), t));
    ASSERT_STREQ(t[1].name, "Ann") << "the script selects row 1";
    // The selected row's replay is the one that played, verified against its times.
    EXPECT_NE(r.out.find("Replay of data/hisc01.rpl: the re-simulated race gives the recorded times"),
              std::string::npos) << r.out;

    // A row without a replay says so below the table (row 2 lies below the race's row).
    const int band = differing(dir + "/no_replay.png", dir + "/table.png");
    EXPECT_GT(band, 100);

    // The replay plays: between two shots one second apart the race has moved, while the
    // REPLAY sign's word stays where it is (bottom left of the view, 6 letters of 5 pixels).
    {
        PNG a(dir + "/replay1.png"), b(dir + "/replay2.png");
        ASSERT_TRUE(a.px && b.px);
        ASSERT_EQ(a.w, 320);
        int moved = 0;
        for (int i = 0; i < a.w * 140; i++)
            moved += a.px[i] != b.px[i];
        EXPECT_GT(moved, 5000);
        // The letters: one colour that both shots keep in the word's box and that the view
        // beside it (the road, moving) does not keep.
        const std::map<uint32_t, int> word = kept_colours(a, b, 10, 140), beside = kept_colours(a, b, 200, 140);
        int letters = 0;
        for (const auto& [colour, n] : word)
            if (!beside.count(colour))
                letters = std::max(letters, n);
        EXPECT_GT(letters, 60) << "the sign's letters";
    }
    EXPECT_GT(differing(dir + "/replay1.png", dir + "/table.png"), 10000);

    // Esc leaves the replay for the same table, a second Esc the table for the title menu,
    // still on its View Hiscores line (the car above it keeps turning).
    EXPECT_EQ(differing(dir + "/table_back.png", dir + "/table.png"), 0);
    {
        PNG a(dir + "/title.png"), b(dir + "/title_back.png");
        ASSERT_TRUE(a.px && b.px);
        ASSERT_EQ(a.w, b.w);
        EXPECT_EQ(same_in_box(a, b, 0, 150, a.w - 1, a.h - 1), a.w * (a.h - 150)) << "the menu";
        EXPECT_LT(same_in_box(a, b, 0, 0, a.w - 1, 149), a.w * 150) << "the turning car";
    }
    keep(dir + "/table.png", "hiscores_view_replay_table.png");
    keep(dir + "/no_replay.png", "hiscores_view_replay_no_replay.png");
    keep(dir + "/replay1.png", "hiscores_view_replay_1.png");
    keep(dir + "/replay2.png", "hiscores_view_replay_2.png");
    keep(dir + "/title_back.png", "hiscores_view_replay_title_back.png");
    fs::remove_all(dir);
}

TEST(ReplayGame, DamagedOrForeignRowReplaysSayWhyAndTheTableStays)
{
    const std::string dir = frontend_run_folder("hiscores_bad_rows", false);
    // Row 1: not a replay at all; row 2: a sound replay of a race of another time (as left
    // by a move that failed half-way); row 3: a sound one of another track at the row's time.
    write_file(dir + "/data/hisc01.rpl", "scratch");
    highscore_entry t[HIGHSCORE_ROWS];
    ASSERT_TRUE(read_highscore_file((dir + "/data/highscor.hi").c_str(), t));
    REPLAY other = sample(), foreign = sample();
    foreign.race_time = t[3].time;
    std::string msg;
    ASSERT_TRUE(write_replay_file((dir + "/data/hisc02.rpl").c_str(), other, &msg)) << msg;
    ASSERT_TRUE(write_replay_file((dir + "/data/hisc03.rpl").c_str(), foreign, &msg)) << msg;
    const RUN_RESULT r = run_game(dir, "10 press Space\n40 press V\n50 press Return\n60 shot table.png\n"
                                       "70 press V\n80 shot row1.png\n90 press Down\n100 press V\n"
                                       "110 shot row2.png\n120 press Down\n130 press V\n140 shot row3.png\n"
                                       "150 press Escape\n160 press Q\n165 press Return\n", false);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.find("Replay of"), std::string::npos) << "no replay played: " << r.out;
    // Each says its own reason on the line below the table; the rows above it stay but for
    // the row marker.
    PNG table(dir + "/table.png");
    ASSERT_TRUE(table.px);
    std::vector<std::string> lines;
    for (const char* shot : {"/row1.png", "/row2.png", "/row3.png"}) {
        PNG p(dir + shot);
        ASSERT_TRUE(p.px && p.w == table.w && p.h == table.h);
        int band = 0, above = 0;
        std::string line;
        for (int y = 0; y < p.h; y++)
            for (int x = 0; x < p.w; x++) {
                const bool differ = p.px[y * p.w + x] != table.px[y * p.w + x];
                (y >= 189 ? band : above) += differ && (y >= 189 || x >= 16);
                if (y >= 189)
                    line += char('0' + (p.px[y * p.w + x] & 7));
            }
        EXPECT_GT(band, 100) << shot;
        EXPECT_EQ(above, 0) << shot;
        lines.push_back(line);
    }
    EXPECT_NE(lines[0], lines[1]);
    EXPECT_NE(lines[1], lines[2]);
    EXPECT_NE(lines[0], lines[2]);
    keep(dir + "/row2.png", "table_row_of_another_race.png");
    keep(dir + "/row3.png", "table_row_of_another_track.png");
    fs::remove_all(dir);
}

TEST(ReplayGame, ReplaysThatCannotBeWrittenCostOnlyTheReplays)
{
    const std::string dir = frontend_run_folder("replay_unwritable", false);
    // Names taken by folders: every replay write fails, the table's does not.
    fs::create_directories(dir + "/data/lastrace.rpl/x");
    fs::create_directories(dir + "/data/hisc00.rpl/x");
    const RUN_RESULT r = run_game(dir, "10 press Space\n35 press 3\n40 press Return\n"
                                       "5000 type Ann\n5010 press Return\n5020 shot table.png\n"
                                       "5030 press Escape\n5040 press Q\n5050 press Return\n");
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
