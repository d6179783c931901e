// Highscore table: where results go, the time format, the table file (short files, names
// without NUL, the replace-only-when-complete write) and the table screen with its prompt.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <cstring>

#include "failing_write.h"
#include "frontend_fixture.h"
#include "game/highscore.h"

static void fill(highscore_entry* t)
{
    static const uint32_t times[HIGHSCORE_ROWS] = {2600, 8400, 8900, 9500, 10500, 12000,
                                                   14000, 14900, 15800, 17500, 20000};
    for (int r = 0; r < HIGHSCORE_ROWS; r++) {
        std::memset(t[r].name, 0, sizeof t[r].name);
        std::snprintf(t[r].name, sizeof t[r].name, "ROW%d", r);
        t[r].time = times[r];
    }
}

struct PLACE_CASE {
    const char* what;
    int typ;
    uint32_t total, lap;
    int row;
    bool lap_beaten;
};

TEST(HighscorePlaces, TotalsGoAfterEqualTimesAndLapsMustBeStrictlyFaster)
{
    const PLACE_CASE cases[] = {
        {"faster than all 3-lap totals", 0, 100, 9999, 1, false},
        {"equal to row 3 goes after it", 0, 9500, 9999, 4, false},
        {"equal to row 5 is not kept", 0, 12000, 9999, -1, false},
        {"slower than row 5", 0, 12001, 9999, -1, false},
        {"5-lap total before row 6", 1, 13999, 9999, 6, false},
        {"5-lap total between 9 and 10", 1, 19999, 9999, 10, false},
        {"3-lap total never enters the 5-lap group", 0, 13000, 9999, -1, false},
        {"lap equal to the best lap", 0, 99999, 2600, -1, false},
        {"lap one hundredth faster", 0, 99999, 2599, -1, true},
        {"both", 1, 100, 100, 6, true},
    };
    highscore_entry t[HIGHSCORE_ROWS];
    fill(t);
    for (const auto& c : cases) {
        const HIGHSCORE_PLACES p = highscore_places(t, c.typ, c.total, c.lap);
        EXPECT_EQ(p.total_row, c.row) << c.what;
        EXPECT_EQ(p.lap, c.lap_beaten) << c.what;
    }
}

TEST(HighscoreStore, InsertMovesTheGroupDownAndDropsItsLastRow)
{
    highscore_entry t[HIGHSCORE_ROWS], before[HIGHSCORE_ROWS];
    fill(t);
    fill(before);
    highscore_store(t, {6, false}, 500, 0, "NEW");
    EXPECT_STREQ(t[6].name, "NEW");
    EXPECT_EQ(t[6].time, 500u);
    for (int r = 7; r <= 10; r++)
        EXPECT_EQ(std::memcmp(&t[r], &before[r - 1], sizeof t[r]), 0) << r;
    EXPECT_EQ(std::memcmp(t, before, 6 * sizeof t[0]), 0) << "rows 0..5 unchanged";

    fill(t);
    highscore_store(t, {4, false}, 9500, 0, "EQUAL");
    EXPECT_EQ(std::memcmp(&t[3], &before[3], sizeof t[3]), 0);
    EXPECT_STREQ(t[4].name, "EQUAL");
    EXPECT_EQ(std::memcmp(&t[5], &before[4], sizeof t[5]), 0) << "old row 5 dropped";
    EXPECT_EQ(std::memcmp(&t[6], &before[6], 5 * sizeof t[0]), 0);
}

TEST(HighscoreStore, OneNameForTotalAndLapAndNamesCutTo19)
{
    highscore_entry t[HIGHSCORE_ROWS];
    fill(t);
    highscore_store(t, {1, true}, 100, 90, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_STREQ(t[1].name, "ABCDEFGHIJKLMNOPQRS");
    EXPECT_STREQ(t[0].name, "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(t[0].time, 90u);
    EXPECT_EQ(t[1].time, 100u);
}

TEST(HighscoreTime, MinutesSecondsHundredthsWithMinutesWrappingAt60)
{
    const struct { uint32_t t; const char* text; } cases[] = {
        {0, "00:00:00"},        {99, "00:00:99"},       {100, "00:01:00"},
        {6000, "01:00:00"},     {359999, "59:59:99"},   {360000, "00:00:00"},
        {4294967295u, "27:52:95"},
    };
    for (const auto& c : cases) {
        char out[9];
        highscore_time_text(c.t, out);
        EXPECT_STREQ(out, c.text) << c.t;
    }
}

class HighscoreFile : public ::testing::Test {
protected:
    void SetUp() override { dir = make_temp_dir("fe_hifile"); }
    std::string dir;
};

TEST_F(HighscoreFile, WriteReadRoundTripIsTheMemoryImage)
{
    highscore_entry t[HIGHSCORE_ROWS], back[HIGHSCORE_ROWS] = {};
    fill(t);
    const std::string path = dir + "/highscor.hi";
    ASSERT_TRUE(write_highscore_file(path.c_str(), t));
    const std::string bytes = file_bytes(path);
    ASSERT_EQ(bytes.size(), 264u);
    EXPECT_EQ(std::memcmp(bytes.data(), t, 264), 0);
    EXPECT_EQ(uint8_t(bytes[24 * 10 + 20]), 20000 & 0xFF);
    EXPECT_EQ(uint8_t(bytes[24 * 10 + 21]), 20000 >> 8);
    ASSERT_TRUE(read_highscore_file(path.c_str(), back));
    EXPECT_EQ(std::memcmp(back, t, 264), 0);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(HighscoreFile, ShortFileKeepsTheRowsItLacksAndNamesStopAtTheirRow)
{
    highscore_entry t[HIGHSCORE_ROWS];
    fill(t);
    // Two rows, the first with a 20-byte name and no NUL, followed by a non-zero time.
    std::string bytes(48, '\0');
    std::memset(bytes.data(), 'A', 20);
    bytes[20] = 'Z';
    bytes[21] = 'Z';
    bytes[22] = 'Z';
    bytes[23] = 'Z';
    std::memcpy(bytes.data() + 24, "SECOND", 6);
    write_file(dir + "/short.hi", bytes);
    ASSERT_TRUE(read_highscore_file((dir + "/short.hi").c_str(), t));
    EXPECT_STREQ(t[0].name, "AAAAAAAAAAAAAAAAAAA");
    EXPECT_STREQ(t[1].name, "SECOND");
    EXPECT_EQ(t[1].time, 0u);
    EXPECT_STREQ(t[2].name, "ROW2");
    EXPECT_EQ(t[2].time, 8900u);
    EXPECT_FALSE(read_highscore_file((dir + "/none.hi").c_str(), t));
}

TEST_F(HighscoreFile, FailedWriteLeavesTheOldFileWhole)
{
    highscore_entry t[HIGHSCORE_ROWS];
    fill(t);
    const std::string path = dir + "/highscor.hi";
    const std::string old(264, 'x');
    write_file(path, old);
    for (size_t fits : {size_t(0), size_t(100)}) { // nothing written; half the table
        FailingWrite full(fits);
        errno = 0;
        EXPECT_FALSE(write_highscore_file(path.c_str(), t));
        EXPECT_EQ(errno, ENOSPC);
        EXPECT_EQ(file_bytes(path), old);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    // The race's table write failing ends the game with one line naming the file and why.
    EXPECT_EXIT(
        {
            FailingWrite full(100);
            if (!write_highscore_file(path.c_str(), t))
                frontend_file_exit("file <data\\highscor.hi> not found");
        },
        testing::ExitedWithCode(0),
        testing::HasSubstr("file <data\\highscor.hi> not found: No space left on device\n"));
    EXPECT_EQ(file_bytes(path), old);
}

TEST_F(HighscoreFile, ReadOnlyTableIsRefusedAndALinkIsWrittenThrough)
{
    highscore_entry t[HIGHSCORE_ROWS];
    fill(t);
    const std::string path = dir + "/highscor.hi", real = dir + "/real.hi";
    const std::string old(264, 'y');
    write_file(real, old);
    fs::create_symlink("real.hi", path);
    ASSERT_EQ(::chmod(real.c_str(), 0444), 0);
    EXPECT_FALSE(write_highscore_file(path.c_str(), t));
    EXPECT_EQ(file_bytes(real), old);
    ASSERT_EQ(::chmod(real.c_str(), 0644), 0);
    ASSERT_TRUE(write_highscore_file(path.c_str(), t));
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(file_bytes(real).size(), size_t(HIGHSCORE_BYTES));
}

// ---- the table screen ----

class HighscoreScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        frontend_screen();
        dir = frontend_run_folder("fe_hiscreen");
        original = file_bytes("data/highscor.hi");
    }
    std::string dir, original;
};

static int color_in_row(int x1, int x2, int y, int color)
{
    int n = 0;
    for (int yy = y; yy < y + 8; yy++)
        for (int x = x1; x < x2; x++)
            n += screen_buf[yy * 320 + x] == color;
    return n;
}

TEST_F(HighscoreScreen, ViewingWritesNothingAndDrawsEveryRowInTheRowColour)
{
    const auto before = fs::last_write_time("data/highscor.hi");
    frontend_script("20 press Return\n30 press A\n40 press Escape\n");
    show_highscore(0, 0, 0, 0);
    EXPECT_EQ(file_bytes("data/highscor.hi"), original);
    EXPECT_EQ(fs::last_write_time("data/highscor.hi"), before);
    EXPECT_FALSE(fs::exists("data/highscor.hi.tmp"));
    EXPECT_EQ(active_mode, MODE_320);
    EXPECT_GT(color_in_row(20, 120, 40, 163), 10);
    EXPECT_EQ(color_in_row(20, 300, 40, 1), 0);
    frontend_shot("highscore_view.png");
}

TEST_F(HighscoreScreen, RecordTotalAndLapAskOnceAndAreStoredByteForByte)
{
    frontend_script("30 shot prompt.png\n"
                    "40 type Ann\n"
                    "50 press Return\n"
                    "60 shot entered.png\n"
                    "70 press Escape\n");
    show_highscore(1, 1, 13000, 2000);
    ASSERT_TRUE(fs::exists("prompt.png"));
    highscore_entry expect[HIGHSCORE_ROWS];
    std::memcpy(expect, original.data(), 264);
    highscore_store(expect, {6, true}, 13000, 2000, "Ann");
    const std::string bytes = file_bytes("data/highscor.hi");
    ASSERT_EQ(bytes.size(), 264u);
    EXPECT_EQ(std::memcmp(bytes.data(), expect, 264), 0);
    // Rows 0 and 6 in colour 1, row 1 in the row colour.
    EXPECT_GT(color_in_row(20, 300, 40, 1), 10);
    EXPECT_GT(color_in_row(20, 300, 140, 1), 10);
    EXPECT_EQ(color_in_row(20, 300, 70, 1), 0);
    EXPECT_GT(color_in_row(20, 300, 70, 163), 10);
    frontend_shot("highscore_entered.png");
    fs::copy_file("prompt.png", fs::path(ZV_BINARY_DIR) / "screenshots" / "frontend" / "highscore_prompt.png",
                  fs::copy_options::overwrite_existing);
}

TEST_F(HighscoreScreen, EmptyNameIsNonameAndSlowResultsAskNothingButRewriteTheFile)
{
    frontend_script("30 press Return\n40 press Escape\n");
    show_highscore(1, 0, 100, 999999);
    highscore_entry t[HIGHSCORE_ROWS];
    ASSERT_TRUE(read_highscore_file("data\\highscor.hi", t));
    EXPECT_STREQ(t[1].name, "Noname");
    EXPECT_EQ(t[1].time, 100u);

    const std::string now = file_bytes("data/highscor.hi");
    // Nothing beaten: no prompt, so the first key (Escape) leaves; the file is the same.
    frontend_script("30 press Escape\n");
    show_highscore(1, 0, 999999, 999999);
    EXPECT_EQ(file_bytes("data/highscor.hi"), now);
    EXPECT_EQ(color_in_row(20, 300, 40, 1) + color_in_row(20, 300, 70, 1), 0);
}

TEST_F(HighscoreScreen, MissingFilesEndWithTheirMessageAndExitCode0)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    fs::remove("data/highscor.hi");
    EXPECT_EXIT(show_highscore(0, 0, 0, 0), ::testing::ExitedWithCode(0),
                "file <data\\\\highscor.hi> not found: No such file or directory");
    fs::remove("data/highscor.raw");
    EXPECT_EXIT(show_highscore(0, 0, 0, 0), ::testing::ExitedWithCode(0),
                "file <data\\\\highscor.raw> not found");
}
