// Timing and HUD tests: the time format, countdown stages and the green light, lap ends and
// the best lap, the dashboard time, volume keys, engine sound values, the skid-mark ring and
// the overlays that follow the bottom of the view.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frame.h"
#include "game/camera.h"
#include "game/car.h"
#include "game/gameload.h"
#include "game/hud.h"
#include "game/racekeys.h"
#include "game/racestate.h"
#include "game/skid.h"
#include "game/timing.h"
#include "game/track.h"
#include "mylib/errors.h"
#include "effect_recorder.h"
#include "run_program.h"
#include "scene.h"

namespace {

TEST(TimeFormat, MinutesSecondsHundredths)
{
    struct { uint32_t t; const char* text; } cases[] = {
        {1234, "00;12<34"}, {1200, "00;12<00"}, {0, "00;00<00"}, {6000, "01;00<00"},
        {6000 * 61 + 5999, "01;59<99"},
    };
    for (auto& c : cases) {
        char buf[16];
        format_time(c.t, buf, sizeof buf);
        EXPECT_STREQ(buf, c.text) << c.t;
    }
}

TEST(Countdown, StagesByRetraceCount)
{
    struct { int vb, stage; } cases[] = {{0, 1}, {69, 1}, {70, 2}, {139, 2}, {140, 3}, {209, 3},
                                         {210, 4}, {279, 4}, {280, 0}, {5000, 0}};
    for (auto& c : cases)
        EXPECT_EQ(countdown_stage(c.vb), c.stage) << c.vb;
}

class TimingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        laps_per_race = 3;
        init_timing();
        own_vb_count = 0;
    }
};

TEST_F(TimingTest, GreenLightStartsTheClockOnceAndNeverShowsANegativeTime)
{
    own_vb_count = 100;
    countdown_frame();
    EXPECT_EQ(f_s2, 1);
    EXPECT_EQ(dashboard_time(), 0u);
    own_vb_count = 210;
    current_time = 0; // read at the frame's start, before the clock was taken
    countdown_frame();
    EXPECT_EQ(f_s4, 1);
    const uint32_t s = start_time;
    EXPECT_EQ(start_lap, s);
    current_time = s > 0 ? s - 1 : 0;
    EXPECT_EQ(dashboard_time(), 0u);
    EXPECT_EQ(running_lap_time(), 0u);
    own_vb_count = 250;
    countdown_frame();
    EXPECT_EQ(start_time, s); // the action runs only on the stage's first frame
    current_time = s + 1234;
    EXPECT_EQ(dashboard_time(), 1234u);
}

TEST_F(TimingTest, LapsBestLapAndFinish)
{
    start_time = start_lap = 1000;
    own_vb_count = 300;
    const uint32_t ends[3] = {1000 + 7000, 8000 + 5000, 13000 + 5500};
    best_lap_num = 2; // kept from an earlier race
    current_time = ends[0];
    lap_end();
    EXPECT_EQ(laps_to_drive, 2);
    EXPECT_EQ(best_lap, 6000u); // a lap of a minute or more never becomes the best
    EXPECT_EQ(best_lap_num, 2);
    EXPECT_FALSE(best_lap_changed);
    current_time = ends[1];
    lap_end();
    EXPECT_EQ(best_lap, 5000u);
    EXPECT_EQ(best_lap_num, 1);
    EXPECT_TRUE(best_lap_changed);
    current_time = ends[2];
    lap_end();
    EXPECT_EQ(laps_to_drive, 0);
    EXPECT_EQ(num_lap, 3);
    EXPECT_EQ(end_time, ends[2] - 1000);
    EXPECT_FLOAT_EQ(lap_times[2], 5500.0f);
    EXPECT_EQ(best_lap_num, 1);
    // The clock stands still after the finish; further laps are not counted.
    current_time = ends[2] + 9000;
    EXPECT_EQ(dashboard_time(), end_time);
    lap_end();
    EXPECT_EQ(laps_to_drive, 0);
    EXPECT_EQ(num_lap, 3);
}

TEST_F(TimingTest, FiveLapRaceFillsEveryLapSlot)
{
    laps_per_race = 5;
    init_timing();
    for (int i = 0; i < 7; i++) {
        current_time = 500 * (i + 1);
        lap_end();
    }
    EXPECT_EQ(num_lap, 5);
    EXPECT_EQ(laps_to_drive, 0);
}

// Every race sound at the pitch its sample was recorded for: lights, green light, lap,
// finish, crash and skid.
TEST_F(TimingTest, EverySoundEventPlaysAtItsPitch)
{
    struct Case {
        const char* what;
        void (*event)();
        std::vector<STARTED_EFFECT> sounds;
    } cases[] = {
        {"second light", [] { own_vb_count = 70; countdown_frame(); }, {played(1, 1, 3.0)}},
        {"third light", [] { own_vb_count = 140; countdown_frame(); }, {played(1, 2, 3.0)}},
        {"green light", [] { own_vb_count = 210; countdown_frame(); },
         {played(2, 6, 2.0), played(1, 3, 3.0)}},
        {"lap", [] { lap_end(); }, {played(1, 5, 3.0)}},
        {"finish", [] { laps_to_drive = 1; lap_end(); }, {played(1, 4, 2.4375)}},
        {"crash", [] { init_car(); speed = 2.0f; bang_count = 0; coll_front = 1; answer_collision(); },
         {played(3, 7, 3.0)}},
        {"skid", [] {
             set_car_constants(1);
             init_car();
             speed = 4.9f;
             align_motion_to_speed();
             direction = 0.03f;
             DRIVE_KEYS k = {};
             k.alt = k.right = true;
             drive_car(k, true);
         },
         {played(4, 8, 3.0)}},
    };
    for (const Case& c : cases) {
        EffectRecorder rec;
        c.event();
        EXPECT_EQ(rec.log(), c.sounds) << c.what;
    }
}

TEST(Volumes, HeldKeysStepAndClamp)
{
    music_volume = 36864;
    effects_volume = 65536;
    volume_keys(true, true, false, false); // PgUp wins over PgDn
    EXPECT_EQ(music_volume, 37164);
    volume_keys(false, true, false, true);
    EXPECT_EQ(music_volume, 36864);
    EXPECT_EQ(effects_volume, 65236);
    for (int i = 0; i < 500; i++)
        volume_keys(true, false, true, false);
    EXPECT_EQ(music_volume, 65536);
    EXPECT_EQ(effects_volume, 65536);
    for (int i = 0; i < 500; i++)
        volume_keys(false, true, false, true);
    EXPECT_EQ(music_volume, 0);
    EXPECT_EQ(effects_volume, 0);
    music_volume = 36864;
    effects_volume = 65536;
}

TEST(EngineSound, VolumeFloorAndPitch)
{
    EXPECT_EQ(engine_volume(0), 65536);
    EXPECT_EQ(engine_volume(100), 65536 - 15000);
    EXPECT_EQ(engine_volume(1e6f), 3000);
    EXPECT_EQ(engine_pitch(0), 131072);
    EXPECT_EQ(engine_pitch(-2), 131072 + 57344);
    EXPECT_EQ(engine_pitch(5), 131072 + 143360);
}

// 256 mark objects like the loaded ring: one quad face each, switched off.
class SkidTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        free_object_mem();
        first_wheel_track = int(object_list.num_objects);
        for (int i = 0; i < SKID_MARKS; i++) {
            ASSERT_TRUE(grow_object_list());
            OBJECT& o = object_list.objects[object_list.num_objects - 1];
            std::memset(&o, 0, sizeof o);
            o.vectors = static_cast<VECTOR*>(std::calloc(4, sizeof(VECTOR)));
            o.vertices = static_cast<VERTEX*>(std::calloc(4, sizeof(VERTEX)));
            o.faces = static_cast<FACE*>(std::calloc(1, sizeof(FACE)));
            o.faces[0].num = 4;
            o.faces[0].vertices = static_cast<CLIPPED_VERTEX*>(std::calloc(4, sizeof(CLIPPED_VERTEX)));
            for (int k = 0; k < 4; k++)
                o.faces[0].vertices[k].v = &o.vertices[k];
            o.detail_level = 1000;
            o.flags = 1;
            std::snprintf(object_list.names[object_list.num_objects - 1].name, 20, "_TRACK%03d", i);
        }
    }
    void TearDown() override { free_object_mem(); }
    int marks_laid()
    {
        int n = 0;
        for (int i = 0; i < SKID_MARKS; i++)
            n += object_list.objects[first_wheel_track + i].num_faces == 1;
        return n;
    }
    void drift_steps(int car, int steps)
    {
        set_car_constants(car);
        init_car();
        init_skid_marks();
        speed = 4.9f;
        align_motion_to_speed();
        direction = 0.03f;
        DRIVE_KEYS k = {};
        k.alt = k.right = true;
        for (int i = 0; i < steps; i++) {
            remember_car_state();
            drive_car(k, true);
            orient_car();
            lay_skid_marks();
        }
    }
};

TEST_F(SkidTest, ADriftLaysMarksDuringItsFirst32Steps)
{
    drift_steps(1, 40); // car 1 slides on for all 40 steps
    EXPECT_EQ(drift_flag, 1);
    EXPECT_EQ(actual_wheel_track, 64);
    EXPECT_EQ(marks_laid(), 64);
    const OBJECT& m = object_list.objects[first_wheel_track];
    EXPECT_EQ(m.detail_level, 0u);
    EXPECT_EQ(m.num_points, 4u);
    // A strip 3 units wide at the height of the car's outline.
    EXPECT_NEAR(std::hypot(m.vectors[0].p[0] - m.vectors[3].p[0], m.vectors[0].p[1] - m.vectors[3].p[1]), 3.0, 1e-3);
    EXPECT_FLOAT_EQ(m.vectors[0].p[2], 300.0f);
}

TEST_F(SkidTest, MarksStopWhenAShortDriftEndsWhileAltIsHeld)
{
    drift_steps(0, 80); // car 0's drift ends after about 28 steps; Alt then brakes
    EXPECT_EQ(drift_flag, 0);
    EXPECT_EQ(actual_wheel_track, 64);
}

TEST_F(SkidTest, ACollisionStopsTheMarksOfThatDrift)
{
    drift_steps(1, 5);
    drift_num = 1000;
    const int laid = actual_wheel_track;
    DRIVE_KEYS k = {};
    k.alt = true;
    for (int i = 0; i < 10; i++) {
        drive_car(k, true);
        orient_car();
        lay_skid_marks();
    }
    EXPECT_EQ(actual_wheel_track, laid);
}

TEST_F(SkidTest, TheRingReusesTheOldestMark)
{
    init_car();
    init_skid_marks();
    actual_wheel_track = 255;
    drift_num = 0;
    lay_skid_marks();
    EXPECT_EQ(actual_wheel_track, 1);
    EXPECT_EQ(object_list.objects[first_wheel_track + 255].num_faces, 1u);
    EXPECT_EQ(object_list.objects[first_wheel_track].num_faces, 1u);
}

// A triangle mesh named name with points points (all on the plane z = 0) and one face.
std::string tri_mesh(const char* name, int points)
{
    std::string s = std::string("Named object: \"") + name + "\"\nTri-mesh, Vertices: " +
                    std::to_string(points) + " Faces: 1\nVertex list:\n";
    for (int i = 0; i < points; i++)
        s += "Vertex " + std::to_string(i) + ": X:" + std::to_string(i) + " Y:" +
             std::to_string(i * i) + " Z:0\n";
    return s + "Face list:\nFace 0: A:0 B:1 C:2\n";
}

// Loads a race scene from tiny files in a folder of its own, track.asc holding marks.
class SkidRingLoad : public ::testing::Test {
protected:
    std::string dir, old_cwd;
    void SetUp() override
    {
        dir = make_temp_dir("skidring");
        old_cwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        write_file(dir + "/circuit.asc", tri_mesh("Road", 3));
        write_file(dir + "/" + car_file(0), tri_mesh("car", 3));
        write_file(dir + "/chopper1.asc", tri_mesh("chopper", 3));
        material_list = static_cast<MATERIAL*>(std::calloc(1, sizeof(MATERIAL)));
        material_count = 1;
        car_num = 0;
    }
    void TearDown() override
    {
        free_object_mem();
        std::free(material_list);
        material_list = nullptr;
        material_count = 0;
        std::filesystem::current_path(old_cwd);
        std::filesystem::remove_all(dir);
    }
};

TEST_F(SkidRingLoad, TheRingIs256CopiesOfTheFirstObjectWhateverFollowsIt)
{
    write_file(dir + "/track.asc", tri_mesh("mark", 4) + tri_mesh("extra", 3) + tri_mesh("more", 5));
    load_race_scene("circuit.asc");
    ASSERT_EQ(first_wheel_track, 3);
    ASSERT_EQ(object_list.num_objects, uint32_t(3 + SKID_MARKS));
    for (int t = 0; t < SKID_MARKS; t++) {
        char name[20];
        std::snprintf(name, sizeof name, "_TRACK%03d", t);
        EXPECT_STREQ(object_list.names[first_wheel_track + t].name, name);
    }
    // Marks laid all round the ring land in copies of the mark, never in a 3-point object.
    init_car();
    init_skid_marks();
    drift_num = 1;
    for (int i = 0; i < SKID_MARKS; i++)
        lay_skid_marks();
    for (int t = 0; t < SKID_MARKS; t++)
        EXPECT_EQ(object_list.objects[first_wheel_track + t].num_points, 4u);
}

TEST_F(SkidRingLoad, AMarkWithFewerThanFourPointsIsRefused)
{
    write_file(dir + "/track.asc", tri_mesh("mark", 3));
    EXPECT_EXIT(
        {
            std::atexit([] { std::fprintf(stderr, "message: %s\n", user_string); });
            load_race_scene("circuit.asc");
        },
        testing::ExitedWithCode(255), "skid-mark object of track.asc needs 4 points and a face");
}

// Overlays placed relative to the bottom of the view follow it in the half-height view.
TEST(Overlays, CornerSpritesFollowTheBottomOfTheView)
{
    alloc_frame_buffers();
    static uint8_t px[4] = {7, 7, 7, 7};
    SPRITE corner = {2, 2, px};
    spr_eck_lo = spr_eck_ro = spr_eck_ru = spr_eck_lu = corner;
    laps_to_drive = 3;
    camera_mode = 2;
    show_radar = 0;
    for (bool half : {false, true}) {
        set_half_height_view(half);
        std::memset(scr_buffer, 0, 320 * 150);
        draw_overlays();
        const int h = half ? 75 : 150;
        EXPECT_EQ(scr_buffer[4 * 320 + 4], 7) << half;                    // top left
        EXPECT_EQ(scr_buffer[(h - 6) * 320 + 320 - 6], 7) << half;        // bottom right
        EXPECT_EQ(scr_buffer[(h - 6) * 320 + 4], 7) << half;              // bottom left
        if (half) {
            EXPECT_EQ(scr_buffer[(150 - 6) * 320 + 4], 0);
        }
    }
    set_half_height_view(false);
    camera_mode = 1;
    show_radar = 1;
}

// The final-lap sign blinks in the last lap's first 210 retraces; the lap counter shows
// after the start lights and until the finish.
TEST(Overlays, FinalLapSignAndLapCounter)
{
    alloc_frame_buffers();
    set_half_height_view(false);
    static uint8_t sign_px[4] = {9, 9, 9, 9};
    static uint8_t font_px[5 * 43 * 7];
    std::memset(font_px, 5, sizeof font_px);
    spr_final_lap = SPRITE{2, 2, sign_px};
    spr_font = SPRITE{5 * 43, 7, font_px};
    spr_finish = SPRITE{0, 0, nullptr};
    camera_mode = 1;
    show_radar = 0;
    laps_per_race = 3;
    struct { int laps_left, blink, final_blinks, vb; bool sign, counter; } cases[] = {
        {1, 40, 100, 1000, true, true},   {1, 30, 100, 1000, false, true},
        {1, 40, 210, 1000, false, true},  {2, 40, 100, 1000, false, true},
        {3, 40, 100, 281, false, true},   {3, 40, 100, 280, false, false},
        {0, 40, 100, 1000, false, false},
    };
    for (auto& c : cases) {
        laps_to_drive = c.laps_left;
        camera_blink = c.blink;
        final_blinks = c.final_blinks;
        own_vb_count = c.vb;
        num_lap = laps_per_race - c.laps_left;
        std::memset(scr_buffer, 0, 320 * 150);
        draw_overlays();
        EXPECT_EQ(scr_buffer[20 * 320 + 159] == 9, c.sign) << c.laps_left << " " << c.blink << " " << c.final_blinks;
        EXPECT_EQ(scr_buffer[5 * 320 + 130] == 5, c.counter) << c.laps_left << " " << c.vb;
    }
    show_radar = 1;
    camera_mode = 1;
    finish_flag = 0;
    spr_final_lap = spr_font = SPRITE{0, 0, nullptr};
}

// The wrong-way sign shows once the car has gone the wrong way for more than one element.
TEST(Overlays, WrongWaySignNeedsTwoElementsTheWrongWay)
{
    alloc_frame_buffers();
    set_half_height_view(false);
    static uint8_t sign_px[4] = {6, 6, 6, 6};
    spr_turn_around = SPRITE{2, 2, sign_px};
    camera_mode = 1;
    show_radar = 0;
    laps_to_drive = 0;
    own_vb_count = 0;
    struct { int turn_around, turn_count; bool shown; } cases[] = {
        {1, 0, false}, {1, 1, false}, {1, 2, true}, {1, 7, true}, {0, 5, false},
    };
    for (auto& c : cases) {
        turn_around = c.turn_around;
        turn_count = c.turn_count;
        std::memset(scr_buffer, 0, 320 * 150);
        draw_overlays();
        EXPECT_EQ(scr_buffer[20 * 320 + 159] == 6, c.shown) << c.turn_around << " " << c.turn_count;
    }
    turn_around = turn_count = 0;
    show_radar = 1;
    spr_turn_around = SPRITE{0, 0, nullptr};
}

} // namespace
