// Ghost laps: which lap becomes the ghost of a track file and car (the fastest, kept until a
// faster one), which pose a frame shows, and the see-through pattern.
#include <gtest/gtest.h>

#include <vector>

#include "game/car.h"
#include "game/ghost.h"
#include "game/racestate.h"
#include "game/timing.h"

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
