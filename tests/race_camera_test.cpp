// Camera tests: the F7 cycle with the saved height and distance, the held-key chain and its
// limits, roll recovery, the orbit, the nearest track-side camera, the fall-back without
// cameras, and the TV monitor's screen.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <filesystem>

#include "3d_clip.h"
#include "3d_draw.h"
#include "3d_vecs.h"
#include "frame.h"
#include "game/camera.h"
#include "game/car.h"
#include "game/gameload.h"
#include "game/race.h"
#include "game/racestate.h"
#include "headless.h"
#include "kalmend.h"

namespace {

class CameraTest : public ::testing::Test {
protected:
    VECTOR cams[3];
    void SetUp() override
    {
        set_car_constants(0);
        init_car();
        camera_height = -310;
        camera_distance = 60;
        camera_mode = 1;
        camera_angle = 0;
        init_camera();
        cameras = nullptr;
        camera_count = 0;
    }
    void TearDown() override
    {
        cameras = nullptr;
        camera_count = 0;
    }
    void use_cameras(int n)
    {
        cameras = cams;
        camera_count = n;
    }
};

TEST_F(CameraTest, F7CyclesThroughBonnetTrackSideAndOrbit)
{
    camera_height = -320;
    camera_distance = 80;
    next_camera_mode();
    EXPECT_EQ(camera_mode, 5);
    EXPECT_FLOAT_EQ(camera_distance, 4.5f);
    EXPECT_FLOAT_EQ(camera_height, -300.0f);
    next_camera_mode();
    EXPECT_EQ(camera_mode, 2);
    EXPECT_FLOAT_EQ(camera_distance, 80.0f);
    EXPECT_FLOAT_EQ(camera_height, -320.0f);
    next_camera_mode();
    EXPECT_EQ(camera_mode, 4);
    next_camera_mode();
    EXPECT_EQ(camera_mode, 1);
}

TEST_F(CameraTest, WithoutTrackSideCamerasTheModeFallsBackToTheChase)
{
    next_camera_mode(); // 5
    next_camera_mode(); // 2
    camera_frame_start(0, 0);
    EXPECT_EQ(camera_mode, 1);
    // Height and distance as they were restored on leaving mode 5.
    EXPECT_FLOAT_EQ(camera_distance, 60.0f);
    use_cameras(1);
    cams[0] = VECTOR{{700, 200, 0}};
    camera_mode = 2;
    camera_frame_start(0, 0);
    EXPECT_EQ(camera_mode, 2);
}

TEST_F(CameraTest, HeldKeysStopAtTheirLimits)
{
    SETTING_KEYS f5 = {}, f6 = {}, f1 = {}, f2 = {};
    f5.f5 = f6.f6 = f1.f1 = f2.f2 = true;
    int n = 0;
    while (camera_distance > 5 && n < 1000) {
        setting_keys(f5);
        n++;
    }
    EXPECT_EQ(n, 37);
    EXPECT_FLOAT_EQ(camera_distance, 4.5f);
    setting_keys(f5);
    EXPECT_FLOAT_EQ(camera_distance, 4.5f);
    camera_distance = 60;
    for (n = 0; camera_distance < 150; n++)
        setting_keys(f6);
    EXPECT_EQ(n, 60);
    for (int i = 0; i < 500; i++)
        setting_keys(f1);
    EXPECT_FLOAT_EQ(camera_height, -280.0f);
    for (int i = 0; i < 500; i++)
        setting_keys(f2);
    EXPECT_FLOAT_EQ(camera_height, -400.0f);
}

TEST_F(CameraTest, OnlyTheFirstHeldKeyOfTheChainActs)
{
    const float clip = CLIP_H;
    SETTING_KEYS k = {};
    k.f11 = k.f5 = true;
    setting_keys(k);
    EXPECT_FLOAT_EQ(CLIP_H, clip - 10);
    EXPECT_FLOAT_EQ(camera_distance, 60.0f);
    EXPECT_FLOAT_EQ(clip_vol[5], CLIP_H);
    SETTING_KEYS up = {};
    up.f12 = true;
    for (int i = 0; i < 300; i++)
        setting_keys(up);
    EXPECT_FLOAT_EQ(CLIP_H, 1900.0f);
    SETTING_KEYS down = {};
    down.f11 = true;
    for (int i = 0; i < 300; i++)
        setting_keys(down);
    EXPECT_FLOAT_EQ(CLIP_H, 400.0f);
    CLIP_H = clip;
    init_clip_vol();
}

TEST_F(CameraTest, RollReturnsToLevelAtPointZeroThreePerFrame)
{
    camera_frame_start(0, 0);
    EXPECT_EQ(a1.p[2], ROLL_LEVEL);
    a1.p[2] = -1.5707596327f + 0.1f;
    int frames = 0;
    while (a1.p[2] != ROLL_LEVEL && frames < 100) {
        camera_frame_start(0, 0);
        frames++;
    }
    EXPECT_EQ(frames, 4);
    a1.p[2] = -1.5707596327f - 0.05f;
    camera_frame_start(0, 0);
    camera_frame_start(0, 0);
    EXPECT_EQ(a1.p[2], ROLL_LEVEL);
    // The bonnet view rolls with the steering instead.
    camera_mode = 5;
    use_cameras(1);
    camera_frame_start(0.04f, 5);
    EXPECT_NEAR(a1.p[2], -1.5707596327 - 0.04 * 5 * 0.4, 1e-6);
}

TEST_F(CameraTest, ChaseCameraHangsOnARopeBehindTheCar)
{
    for (int i = 0; i < 3; i++)
        camera_step(old_car_middle);
    const double d = std::hypot(camera_pos.p[0] - car_middle.p[0], camera_pos.p[1] - car_middle.p[1]);
    EXPECT_NEAR(d, 60.0, 1e-3);
    EXPECT_GT(camera_pos.p[1], car_middle.p[1]); // behind: the car faces ground -y
    EXPECT_NEAR(car_to_camera_distance, std::hypot(camera_pos.p[0] - fwheel.p[0], camera_pos.p[1] - fwheel.p[1]), 1e-3);
}

TEST_F(CameraTest, OrbitAngleWraps)
{
    camera_mode = 4;
    camera_angle = 6.27f;
    camera_step(old_car_middle);
    EXPECT_NEAR(camera_angle, 6.29f - 6.2830385308f, 1e-5);
    EXPECT_NEAR(std::hypot(camera_pos.p[0] - car_middle.p[0], camera_pos.p[1] - car_middle.p[1]), 60.0, 1e-3);
}

TEST_F(CameraTest, NearestCameraPrefersTheFirstOnTiesAndAlwaysAnswers)
{
    use_cameras(3);
    cams[0] = VECTOR{{100, 0, 0}};
    cams[1] = VECTOR{{0, 100, 0}};
    cams[2] = VECTOR{{0, 50, 0}};
    EXPECT_EQ(get_nearest_camera(VECTOR{{0, 0, 0}}), 2);
    cams[2] = VECTOR{{0, 200, 0}};
    EXPECT_EQ(get_nearest_camera(VECTOR{{0, 0, 0}}), 0);
    // Nothing within 100000: the nearest one all the same.
    EXPECT_EQ(get_nearest_camera(VECTOR{{0, 500000, 0}}), 2);
}

TEST_F(CameraTest, TrackSideModeLooksFromTheNearestCamera)
{
    use_cameras(2);
    cams[0] = VECTOR{{750, 150, 0}};
    cams[1] = VECTOR{{900, 300, 0}};
    camera_mode = 2;
    camera_step(old_car_middle);
    EXPECT_EQ(actual_camera, 0);
    EXPECT_FLOAT_EQ(camera_pos.p[0], 750.0f);
    EXPECT_FLOAT_EQ(camera_pos.p[1], 150.0f);
}

TEST_F(CameraTest, WorldMatrixLagsOneStepExceptInTheBonnetView)
{
    camera_step(old_car_middle);
    const VECTOR before = trans1;
    fwheel.p[1] -= 5;
    rwheel.p[1] -= 5;
    car_middle.p[1] -= 5;
    camera_step(old_car_middle);
    // Mode 1: the matrix was built with the previous position, trans1 holds the new one.
    EXPECT_NE(trans1.p[1], before.p[1]);
    MATRIX m;
    create_rotation_matrix(&m, a1, EVECTOR1, before, translate);
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_NEAR(world_total.m[r][c], m.m[r][c], 1e-3);
    camera_mode = 5;
    camera_step(old_car_middle);
    create_rotation_matrix(&m, a1, EVECTOR1, trans1, translate);
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_NEAR(world_total.m[r][c], m.m[r][c], 1e-3);
}

TEST(TvMonitor, ScreenFaceShowsTheViewRows)
{
    static uint8_t texture[256 * 256];
    MATERIAL mat = {};
    mat.texture = texture;
    CLIPPED_VERTEX corners[4] = {};
    FACE faces[14] = {};
    faces[13].num = 4;
    faces[13].vertices = corners;
    faces[13].material = &mat;
    OBJECT tv = {};
    tv.num_faces = 14;
    tv.faces = faces;
    prepare_tv_monitor(&tv);
    EXPECT_EQ(tv_monitor_picture, texture);
    EXPECT_FLOAT_EQ(corners[1].t.p[1], GSCREEN_HEIGHT);
    EXPECT_FLOAT_EQ(corners[2].t.p[1], GSCREEN_HEIGHT);
    EXPECT_FLOAT_EQ(corners[0].t.p[1], 0.0f);
    // Without a textured screen face the monitor is left alone.
    mat.texture = nullptr;
    prepare_tv_monitor(&tv);
    EXPECT_EQ(tv_monitor_picture, nullptr);
    tv.num_faces = 13;
    prepare_tv_monitor(&tv);
    EXPECT_EQ(tv_monitor_picture, nullptr);
    prepare_tv_monitor(nullptr);
    EXPECT_EQ(tv_monitor_picture, nullptr);
}

// In a real race, the monitor's picture is the world of the frame just drawn (shown on the
// monitor in the next frame), without the overlays drawn over it. A countdown light made of
// a checker of colour 250 covers most of the view: its pixels must not reach the monitor,
// and between them the monitor shows exactly what the frame shows.
TEST(TvMonitor, PictureIsTheWorldOfTheFrameWithoutOverlays)
{
    headless_platform_once();
    std::filesystem::current_path(ZV_GAME_DIR);
    char prog[] = "zorvex", track[] = "circuit.asc", nosound[] = "-nosound", nosync[] = "-nosync";
    char* argv[] = {prog, track, nosound, nosync, nullptr};
    startup(4, argv);
    read_options(4, argv);
    load_race_graphics();
    car_num = 0;
    laps_per_race = laps_to_drive = 3;
    load_race_scene("circuit.asc");
    race_begin();
    ASSERT_NE(tv_monitor_picture, nullptr);
    static uint8_t checker[300 * 120];
    for (int r = 0; r < 120; r++)
        for (int c = 0; c < 300; c++)
            checker[r * 300 + c] = (r + c) % 2 ? 250 : 0; // 0 is transparent
    spr_start1 = SPRITE{300, 120, checker};
    spr_font = spr_font_red = SPRITE{0, 0, nullptr}; // no texts
    show_radar = 0;
    for (int frame = 0; frame < 3; frame++) {
        race_frame();
        int overlay = 0, world = 0;
        for (int r = 0; r < 150; r++)
            for (int c = 32; c < 288; c++) {
                const uint8_t shown = scr_buffer[r * 320 + c], tv = tv_monitor_picture[r * 256 + c - 32];
                ASSERT_NE(tv, 250) << "an overlay pixel on the monitor at " << c << "," << r;
                if (shown == 250) {
                    overlay++;
                } else {
                    world++;
                    ASSERT_EQ(tv, shown) << "frame " << frame << " at " << c << "," << r;
                }
            }
        EXPECT_GT(overlay, 10000);
        EXPECT_GT(world, 10000);
    }
    race_end();
    errno = 0; // nothing for the exit report of this test program
}

} // namespace
