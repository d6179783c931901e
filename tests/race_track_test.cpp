// Road element tests on a hand-built ring: element search, forward and backward changes,
// laps (with a wrong-way detour and a reverse over a boundary), border collisions and the
// response table.
#include <gtest/gtest.h>

#include "game/camera.h"
#include "game/car.h"
#include "game/race.h"
#include "game/racestate.h"
#include "game/track.h"
#include "race_fixture.h"

namespace {

class TrackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_car_constants(0);
        init_car();
        init_track(make_ring_road());
        old_found = 3;
        bang_count = 0;
    }
    void TearDown() override { free_ring_road(road_object); }
    // Moves the front axle along the ring in small steps from angle `from` to `to`, judging
    // each step with the given speed; returns the laps completed.
    int drive(double from, double to, float v, bool forward = true)
    {
        int laps = 0;
        const double step = (to > from ? 1 : -1) * RING_STEP / 6;
        for (double t = from; (step < 0) ? t >= to : t <= to; t += step) {
            place_car(t, forward);
            laps += find_and_judge(v);
        }
        return laps;
    }
};

TEST_F(TrackTest, BeforeWrapsAtTheEnds)
{
    struct { int x, y, r; } cases[] = {{23, 0, 1}, {0, 23, 0}, {2, 3, 1}, {3, 2, 0}, {5, 5, 0}};
    for (auto& c : cases)
        EXPECT_EQ(before(c.x, c.y), c.r) << c.x << "->" << c.y;
}

TEST_F(TrackTest, StartPositionLiesOnElementThree)
{
    EXPECT_EQ(num_of_road_elements, RING_N);
    find_and_judge(0);
    EXPECT_EQ(found_num, 3);
    EXPECT_EQ(ring_element_of_front(), 3);
    const int expect[5] = {1, 2, 3, 4, 5};
    for (int t = 0; t < 5; t++)
        EXPECT_EQ(relevant_road_elements[t], expect[t]);
}

TEST_F(TrackTest, LapEndsWhenElementTwoIsEnteredAgainAfterTheWholeRing)
{
    const double start = M_PI;
    int laps = 0, lap_step_element = -1, last = 3;
    bool all_marked_before = false;
    for (double t = start; t > start - 2 * M_PI - 0.3; t -= RING_STEP / 6) {
        place_car(t);
        const int prev_passed = num_passed;
        if (find_and_judge(3.0f)) {
            laps++;
            lap_step_element = found_num;
            all_marked_before = prev_passed == RING_N;
            EXPECT_EQ(last, 3);
        }
        last = found_num;
    }
    EXPECT_EQ(laps, 1);
    EXPECT_EQ(lap_step_element, 2);
    EXPECT_TRUE(all_marked_before);
    // The element where the lap ended starts the next one.
    EXPECT_EQ(start_stueck, 2);
    EXPECT_GE(num_passed, 1);
}

TEST_F(TrackTest, WrongWayDetourShowsTheSignAndDoesNotShortenTheLap)
{
    // Forward 3 -> 2 -> 1, then turn round and drive back over two boundaries.
    EXPECT_EQ(drive(M_PI, ring_angle(1) + RING_STEP / 2, 3.0f), 0);
    EXPECT_EQ(found_num, 1);
    EXPECT_EQ(drive(ring_angle(1) + RING_STEP / 2, ring_angle(3) + RING_STEP / 2, 3.0f, false), 0);
    EXPECT_EQ(found_num, 3);
    EXPECT_EQ(turn_around, 1);
    EXPECT_EQ(turn_count, 2);
    EXPECT_EQ(passed[3], 0);
    // Forward again: the first forward change clears the count.
    EXPECT_EQ(drive(ring_angle(3) + RING_STEP / 2, ring_angle(2) + RING_STEP / 2, 3.0f), 0);
    EXPECT_EQ(turn_around, 0);
    EXPECT_EQ(turn_count, 0);
    // The lap still needs the whole ring: it ends on re-entering element 2.
    const double from = ring_angle(2) + RING_STEP / 2;
    EXPECT_EQ(drive(from, from - 2 * M_PI + RING_STEP * 0.6, 3.0f), 0);
    EXPECT_EQ(drive(from - 2 * M_PI + RING_STEP * 0.6, from - 2 * M_PI + RING_STEP * 0.3, 3.0f), 1);
}

TEST_F(TrackTest, ReversingOverABoundaryJudgesNothing)
{
    // Facing forward but rolling backwards: element 3 -> 4.
    EXPECT_EQ(drive(M_PI, ring_angle(4) + RING_STEP / 2, -1.0f), 0);
    EXPECT_EQ(current_road_element, 4);
    EXPECT_EQ(passed[4], 0);
    EXPECT_EQ(num_passed, 0);
    EXPECT_EQ(turn_around, 0);
    EXPECT_EQ(turn_count, 0);
    EXPECT_EQ(old_found, 4);
}

TEST_F(TrackTest, ElementZeroToLastIsForward)
{
    drive(M_PI, ring_angle(0) + RING_STEP / 2, 3.0f);
    ASSERT_EQ(found_num, 0);
    drive(ring_angle(0) + RING_STEP / 2, ring_angle(0) - RING_STEP / 2, 3.0f);
    EXPECT_EQ(found_num, RING_N - 1);
    EXPECT_EQ(turn_around, 0);
    EXPECT_EQ(passed[RING_N - 1], 1);
    drive(ring_angle(0) - RING_STEP / 2, ring_angle(0) + RING_STEP / 2, 3.0f, false);
    EXPECT_EQ(found_num, 0);
    EXPECT_EQ(turn_around, 1);
}

TEST_F(TrackTest, OffTheRoadKeepsTheLastElement)
{
    place_car(M_PI, true, 600);
    find_and_judge(1.0f);
    EXPECT_EQ(found_num, 3);
}

TEST_F(TrackTest, CollisionSidesAgainstTheBorders)
{
    struct { double r, yaw; bool f, rt, b, l; const char* what; } cases[] = {
        {RING_R, 0, false, false, false, false, "centre of the road"},
        // The borders are chords: at the middle of element 3 the outer one lies at 317.3
        // from the centre and the inner one at 277.6; the car is 17.3 wide.
        {308, 0.15, true, false, false, true, "front left corner over the outer border"},
        {287, -0.15, true, true, false, false, "front right corner over the inner border"},
        {312, 0, true, false, true, false, "whole left side beyond the outer border"},
    };
    for (auto& c : cases) {
        place_car(M_PI, true, c.r, c.yaw);
        find_and_judge(0);
        test_collisions();
        EXPECT_EQ(coll_front != 0, c.f) << c.what;
        EXPECT_EQ(coll_right != 0, c.rt) << c.what;
        EXPECT_EQ(coll_back != 0, c.b) << c.what;
        EXPECT_EQ(coll_left != 0, c.l) << c.what;
        EXPECT_EQ(collision_flag != 0, c.f || c.rt || c.b || c.l) << c.what;
    }
    do_collision = 0;
    place_car(M_PI, true, 308, 0.15);
    test_collisions();
    EXPECT_EQ(collision_flag, 0);
    do_collision = 1;
}

TEST(CollisionResponse, TableOfSideCombinations)
{
    // Sides as F, L, R, B.
    struct { const char* sides; COLLISION_RESPONSE r; } cases[] = {
        {"", RESP_NONE},        {"F", RESP_BOUNCE},       {"B", RESP_BOUNCE},
        {"FLR", RESP_BOUNCE},   {"FB", RESP_BOUNCE},      {"FLB", RESP_BOUNCE},
        {"FRB", RESP_BOUNCE},   {"FLRB", RESP_BOUNCE},    {"LRB", RESP_BOUNCE},
        {"L", RESP_GLANCE_LEFT}, {"FL", RESP_GLANCE_LEFT}, {"LR", RESP_GLANCE_LEFT},
        {"R", RESP_GLANCE_RIGHT}, {"FR", RESP_GLANCE_RIGHT},
        {"LB", RESP_REAR_LEFT}, {"RB", RESP_REAR_RIGHT},
    };
    for (auto& c : cases) {
        const std::string s = c.sides;
        auto has = [&](char ch) { return s.find(ch) != std::string::npos; };
        EXPECT_EQ(response_for(has('F'), has('L'), has('R'), has('B')), c.r) << c.sides;
    }
}

TEST_F(TrackTest, ResponsesChangeSpeedSteeringAndRoll)
{
    struct { const char* sides; float speed, direction, roll_sign; } cases[] = {
        {"F", -4.5f, 0.01f, 1}, {"L", 2.5f, 0.04188692f, -1}, {"R", 2.5f, -0.04188692f, 1},
        {"LB", 1.5f, 0.02f, -1}, {"RB", 1.5f, 0.02f, -1},
    };
    for (auto& c : cases) {
        init_car();
        remember_car_state(); // old_direction 0.01 below
        old_direction = 0.01f;
        fwheel.p[0] += 5;
        speed = 5;
        direction = 0.02f;
        drift_num = 3;
        const std::string s = c.sides;
        coll_front = s.find('F') != std::string::npos;
        coll_left = s.find('L') != std::string::npos;
        coll_right = s.find('R') != std::string::npos;
        coll_back = s.find('B') != std::string::npos;
        bang_count = 0;
        const float roll = answer_collision();
        EXPECT_FLOAT_EQ(speed, c.speed) << c.sides;
        EXPECT_FLOAT_EQ(direction, c.direction) << c.sides;
        EXPECT_NEAR(roll, -QUARTER_TURN + c.roll_sign * 0.045f, 1e-6) << c.sides;
        EXPECT_EQ(fwheel.p[0], old_fwheel.p[0]) << c.sides;
        EXPECT_EQ(drift_num, 1000) << c.sides;
        EXPECT_EQ(bang_count, 35) << c.sides;
    }
}

// A crash tilts the view only in the chase camera (mode 1); the track-side, orbit and
// bonnet views stay level.
TEST_F(TrackTest, CrashTiltsOnlyTheChaseCamera)
{
    own_vb_count = 0; // the countdown: the step judges and collides but does not drive
    for (int mode : {1, 2, 4, 5}) {
        camera_mode = mode;
        a1.p[2] = -QUARTER_TURN;
        place_car(M_PI, true, 308, 0.15); // front left corner over the outer border
        speed = 5;
        align_motion_to_speed();
        bang_count = 0;
        physics_step();
        ASSERT_NE(collision_flag, 0) << mode;
        if (mode == 1)
            EXPECT_NEAR(a1.p[2], -QUARTER_TURN - 0.045f, 1e-6) << mode;
        else
            EXPECT_EQ(a1.p[2], -QUARTER_TURN) << mode;
    }
    camera_mode = 1;
}

TEST_F(TrackTest, BounceSendsTheCarBackAtOnce)
{
    init_car();
    speed = 5;
    align_motion_to_speed();
    remember_car_state();
    coll_front = 1;
    coll_left = coll_right = coll_back = 0;
    answer_collision();
    // The movement of the next step already follows the reversed speed.
    EXPECT_NEAR(ahead.p[1], 4.5f, 1e-4);
}

TEST_F(TrackTest, CrashSoundPausesAndNeedsSpeed)
{
    struct { float speed; int bang_before, bang_after; } cases[] = {
        {5, 0, 35}, {5, 10, 10}, {0.9f, 0, 0}, {-3, 0, 0}, {1.0f, 0, 35},
    };
    for (auto& c : cases) {
        init_car();
        remember_car_state();
        speed = c.speed;
        bang_count = c.bang_before;
        coll_front = 1;
        answer_collision();
        EXPECT_EQ(bang_count, c.bang_after) << c.speed;
    }
}

} // namespace
