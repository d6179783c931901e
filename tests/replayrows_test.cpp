// Replays of the highscore rows: a race stored at a row pushes the replays below it down
// one row with their rows (a row without one leaves none behind it, the group's last is
// dropped, the other group is not touched), and a row plays only a replay of its own time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/highscore.h"
#include "game/replay.h"
#include "game/racestate.h"
#include "game/replayrows.h"
#include "game/vcr.h"
#include "replay_sample.h"
#include "run_program.h"

namespace {

class ReplayRows : public ::testing::Test {
protected:
    std::string dir, cwd;
    void SetUp() override
    {
        dir = make_temp_dir("replayrows");
        std::filesystem::create_directories(dir + "/data");
        char* here = ::getcwd(nullptr, 0);
        cwd = here;
        std::free(here);
        ASSERT_EQ(::chdir(dir.c_str()), 0);
    }
    void TearDown() override
    {
        ASSERT_EQ(::chdir(cwd.c_str()), 0);
        std::filesystem::remove_all(dir);
    }

    // Row row gets a replay whose race time is time.
    static void put_row(int row, uint32_t time)
    {
        REPLAY r = sample();
        r.race_time = time;
        std::string msg;
        ASSERT_TRUE(write_replay_file(row_replay_path(row).c_str(), r, &msg)) << msg;
    }
    // The race time of row's replay, 0 when it has none.
    static uint32_t row_time(int row)
    {
        REPLAY r;
        std::string msg;
        return read_replay_file(row_replay_path(row).c_str(), &r, &msg) ? r.race_time : 0;
    }
};

TEST_F(ReplayRows, StoredRaceMovesTheRowsBelowDownWithTheirReplays)
{
    // 3-lap rows 1..5 hold 100..500 but row 3 has no replay; 5-lap row 6 holds 600.
    for (int row : {1, 2, 4, 5, 6})
        put_row(row, uint32_t(100 * row));
    the_record = sample();
    the_record.race_time = 150;
    std::string msg;
    ASSERT_TRUE(store_row_replays(HIGHSCORE_PLACES{2, false}, 0, &msg)) << msg;
    const uint32_t expect[] = {0, 100, 150, 200, 0, 400, 600, 0};
    for (int row = 0; row <= 7; row++)
        EXPECT_EQ(row_time(row), expect[row]) << "row " << row;

    // A best lap also gives row 0 the race; a 5-lap total moves only its own group.
    the_record.race_time = 90;
    ASSERT_TRUE(store_row_replays(HIGHSCORE_PLACES{6, true}, 1, &msg)) << msg;
    EXPECT_EQ(row_time(0), 90u);
    EXPECT_EQ(row_time(6), 90u);
    EXPECT_EQ(row_time(7), 600u);
    EXPECT_EQ(row_time(1), 100u);
    EXPECT_EQ(row_time(5), 400u);
}

TEST(ReplayFitsRow, ARowPlaysOnlyAReplayOfItsOwnTime)
{
    highscore_entry table[HIGHSCORE_ROWS] = {};
    table[0].time = 1190; // best lap
    table[2].time = 3624;
    const uint32_t laps[MAX_LAPS] = {1234, 1200, 1190, 0, 0};
    const struct {
        int row;
        uint32_t race_time;
        int laps_done;
        bool fits;
    } cases[] = {
        {2, 3624, 3, true},   // the row's total
        {2, 3625, 3, false},  // a replay left from another race
        {3, 3624, 3, false},  // another row
        {0, 9999, 3, true},   // row 0 goes by the best lap
        {0, 9999, 2, false},  // the best lap is not among the laps driven
        {-1, 3624, 3, false}, // no such row
        {HIGHSCORE_ROWS, 3624, 3, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(replay_fits_row(c.row, c.race_time, laps, c.laps_done, table), c.fits)
            << "row " << c.row << ", time " << c.race_time << ", laps " << c.laps_done;
}

// The refusals a row's replay can meet are said on the table's one line of 39 characters in
// words that keep their meaning, not cut in the middle of the reason.
TEST_F(ReplayRows, RefusalsFitTheLineBelowTheTable)
{
    const auto write = [](const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    std::streamsize(bytes.size()));
    };
    write("track.asc", {'n', 'o', 't', ' ', 'i', 't'});
    const std::vector<uint8_t> good = encode_replay(sample());
    std::vector<uint8_t> newer = good;
    newer[4] = uint8_t(REPLAY_VERSION + 1);
    write("empty.rpl", {});
    write("header.rpl", std::vector<uint8_t>(good.begin(), good.begin() + 12));
    write("controls.rpl", std::vector<uint8_t>(good.begin(), good.end() - 20));
    write("newer.rpl", newer);
    write("other.rpl", good);
    const struct {
        const char* file;
        const char* line;
    } cases[] = {
        {"missing.rpl", "The replay file cannot be opened"},
        {"empty.rpl", "The replay file is too short"},
        {"header.rpl", "The replay file is cut short"},
        {"controls.rpl", "The replay file is cut short"},
        {"newer.rpl", "The replay is from a newer version"},
        {"other.rpl", "The replay is of another track"},
    };
    for (const auto& c : cases) {
        std::string msg;
        EXPECT_FALSE(play_replay("track.asc", c.file, &msg)) << c.file;
        const std::string line = replay_table_line(msg);
        EXPECT_LE(line.size(), 39u) << msg;
        EXPECT_EQ(line, c.line) << c.file << ": " << msg;
    }
    EXPECT_EQ(replay_table_line("This row has no replay"), "This row has no replay");
}

} // namespace
