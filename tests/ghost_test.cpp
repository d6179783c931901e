// Ghost laps: which lap becomes the ghost of a track file and car (the fastest, kept until a
// faster one), which pose a frame shows, and the see-through pattern.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <vector>

#include "game/car.h"
#include "game/ghost.h"
#include "game/racestate.h"
#include "game/timing.h"
#include "run_program.h"

namespace {

// Drives `steps` racing steps with the car at x = first, first + 1, ... and ends the lap with
// time (0: the lap goes on).
void drive(int steps, float first, uint32_t time)
{
    for (int i = 0; i < steps; i++) {
        rwheel.p[0] = first + float(i);
        own_vb_count++;
        ghost_step(time != 0 && i == steps - 1, time);
    }
}

class Ghost : public ::testing::Test {
protected:
    void SetUp() override
    {
        ghost_laps.clear();
        ghost_on = true;
        laps_to_drive = 3;
        own_vb_count = GREEN_LIGHT + 1;
    }
};

TEST_F(Ghost, FastestLapOfTrackAndCarBecomesTheGhostFromItsFirstStep)
{
    ghost_race_begin(7, 0);
    EXPECT_EQ(ghost_pose(), nullptr);
    drive(10, 100, 0);
    drive(1, 0, 1500); // lap 1 ends: its 10 steps before this one are the ghost
    ASSERT_EQ(ghost_laps.size(), 1u);
    EXPECT_EQ(ghost_laps[0].time, 1500u);
    EXPECT_EQ(ghost_laps[0].poses.size(), 10u);
    // The step that ended the lap is the first of the next one, shown with the ghost's first.
    ASSERT_NE(ghost_pose(), nullptr);
    EXPECT_EQ(ghost_pose()->x, 100.0f);
    drive(4, 500, 0);
    EXPECT_EQ(ghost_pose()->x, 104.0f);
    drive(1, 0, 1600); // slower: the ghost stays
    EXPECT_EQ(ghost_laps[0].time, 1500u);
    drive(5, 300, 1400); // faster: it replaces the ghost
    EXPECT_EQ(ghost_laps[0].time, 1400u);
    EXPECT_EQ(ghost_laps[0].poses.size(), 5u);
    // Past the end of the ghost's lap, and with G, nothing is shown.
    drive(7, 0, 0);
    EXPECT_EQ(ghost_pose(), nullptr);
    ghost_on = false;
    drive(1, 0, 9000);
    EXPECT_EQ(ghost_pose(), nullptr);
}

TEST_F(Ghost, OtherCarOrTrackHasItsOwnGhostAndTheCountdownRecordsNothing)
{
    ghost_race_begin(7, 0);
    drive(3, 0, 1500);
    ghost_race_begin(7, 1);
    EXPECT_EQ(ghost_pose(), nullptr);
    own_vb_count = 0; // countdown: no pose kept
    ghost_step(false, 0);
    own_vb_count = GREEN_LIGHT + 1;
    drive(2, 0, 2000);
    ghost_race_begin(8, 0);
    drive(2, 0, 900);
    ASSERT_EQ(ghost_laps.size(), 3u);
    EXPECT_EQ(ghost_laps[0].time, 1500u);
    EXPECT_EQ(ghost_laps[1].poses.size(), 1u);
    ghost_race_begin(7, 0);
    drive(1, 0, 0);
    EXPECT_NE(ghost_pose(), nullptr);
}

TEST_F(Ghost, GameKeepsTheBestLapInAFileThatALaterRunReads)
{
    const std::string dir = make_temp_dir("ghost");
    std::filesystem::create_directories(dir + "/data");
    char* cwd = ::getcwd(nullptr, 0);
    ASSERT_EQ(::chdir(dir.c_str()), 0);
    ghost_files = true;
    ghost_race_begin(99, 2);
    drive(4, 10, 0);
    drive(1, 0, 1700);
    EXPECT_TRUE(std::filesystem::exists(ghost_path(99, 2)));
    ghost_laps.clear(); // as in a new run of the program
    ghost_race_begin(99, 2);
    drive(1, 0, 0);
    ASSERT_NE(ghost_pose(), nullptr);
    EXPECT_EQ(ghost_pose()->x, 10.0f);
    ghost_files = false;
    ASSERT_EQ(::chdir(cwd), 0);
    std::free(cwd);
    std::filesystem::remove_all(dir);
}

TEST(GhostFile, RoundTripAndEveryDamageRefused)
{
    GHOST_LAP g{0xABCDEF0123456789ull, 2, 1234, {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}}};
    const std::vector<uint8_t> good = encode_ghost(g);
    GHOST_LAP back;
    ASSERT_TRUE(decode_ghost(good.data(), good.size(), &back));
    EXPECT_EQ(back.track_hash, g.track_hash);
    EXPECT_EQ(back.car, 2);
    EXPECT_EQ(back.time, 1234u);
    ASSERT_EQ(back.poses.size(), 2u);
    EXPECT_EQ(back.poses[1].roll, 10.0f);
    std::vector<uint8_t> flipped = good, longer = good;
    flipped[40] ^= 4;
    longer.push_back(0);
    const std::vector<uint8_t> cases[] = {{}, {good.begin(), good.begin() + 20}, {good.begin(), good.end() - 1},
                                          flipped, longer};
    for (const auto& c : cases)
        EXPECT_FALSE(decode_ghost(c.data(), c.size(), &back)) << c.size();
}

TEST(GhostBlend, EveryOtherPixelOfTheBoxComesFromUnder)
{
    std::vector<uint8_t> view(8 * 4, 1), under(8 * 4, 2);
    ghost_blend(view.data(), under.data(), 8, 1, 1, 6, 2);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 8; x++) {
            const bool inside = x >= 1 && x <= 6 && y >= 1 && y <= 2;
            EXPECT_EQ(view[y * 8 + x], inside && (x + y) % 2 == 1 ? 2 : 1) << x << "," << y;
        }
}

} // namespace
