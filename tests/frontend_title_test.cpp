// Title screen: the menu's keys (direct letters only highlight, wrapping cursor keys, Left
// and Right only on the car line, Enter's actions), the car choice and its reload, coming
// back from the table with the same line, the title picture, and missing pictures.
#include <cstring>

#include "3d_clip.h"
#include "3d_draw.h"
#include "3d_fill.h"
#include "3d_img.h"
#include "3d_mat.h"
#include "frame.h"
#include "effect_recorder.h"
#include "frontend_fixture.h"
#include "game/gameload.h"
#include "game/racestate.h"
#include "game/title.h"
#include "scene.h"

class Title : public ::testing::Test {
protected:
    void SetUp() override
    {
        frontend_screen();
        frontend_run_folder("fe_title");
        GSCREEN_HEIGHT = 150;
        GSCREEN_CENTERY = 74;
        // The frame buffers, the shade table and the default material are set up only once per
        // process, since put_scr_buffer stays set after alloc_frame_buffers; later tests reuse
        // them.
        if (!put_scr_buffer) {
            alloc_frame_buffers();
            shade_tab = static_cast<uint8_t*>(std::malloc(SHADE_TAB_BYTES));
            // A failed ASSERT here returns from SetUp and marks the test failed, so
            // load_default_material and the loads below it are skipped.
            ASSERT_TRUE(read_raw("material\\shadetab.dat", shade_tab, SHADE_TAB_BYTES));
            load_default_material();
        }
        init_fill_pointers();
        init_clip_vol();
        load_race_graphics();
        // Car, laps and display mode are reset for each test so that one test's choices cannot
        // change the next test's expected results.
        car_num = 0;
        laps_per_race = laps_to_drive = 0;
        display_mode = 0;
    }
    // Runs the title with a script; the first key arrives at tick 10.
    int run(const std::string& script, signed char stit = 0)
    {
        frontend_script(script);
        // With stit 1 the title picture is shown before the menu, as
        // FirstCallShowsTheTitlePictureUntilAKey checks; with 0 the menu comes up at once.
        return show_titel1(stit);
    }
};

// laps is the expected value of both laps_per_race and laps_to_drive after the run, and car the
// expected car_num.
struct TITLE_CASE {
    const char* what;
    const char* script;
    int result, laps, car;
};

TEST_F(Title, MenuKeys)
{
    const TITLE_CASE cases[] = {
        {"Q only highlights, Enter quits", "10 press Q\n20 press Escape\n30 press Return\n", TITLE_QUIT, 0, 0},
        {"Up on line 0 wraps to QUIT", "10 press Up\n20 press Return\n", TITLE_QUIT, 0, 0},
        {"Down on line 4 wraps to line 0", "10 press Q\n20 press Down\n30 press Down\n40 press Return\n", TITLE_RACE, 3, 0},
        {"5 then Enter: five laps", "10 press 5\n20 press Return\n", TITLE_RACE, 5, 0},
        {"Enter on line 0 does nothing", "10 press Return\n20 press 3\n30 press Return\n", TITLE_RACE, 3, 0},
        {"Left and Right off line 0 change nothing", "10 press 3\n20 press Left\n30 press Right\n40 press Right\n50 press Return\n", TITLE_RACE, 3, 0},
        {"Left: 0 -> 1", "10 press Left\n20 press 5\n30 press Return\n", TITLE_RACE, 5, 1},
        {"Right: 0 -> 2", "10 press Right\n20 press 3\n30 press Return\n", TITLE_RACE, 3, 2},
        {"three Lefts: back to 0", "10 press Left\n20 press Left\n30 press Left\n40 press 3\n50 press Return\n", TITLE_RACE, 3, 0},
        {"S after 3 brings the car line back", "10 press 3\n20 press S\n30 press Left\n40 press 3\n50 press Return\n", TITLE_RACE, 3, 1},
    };
    for (const auto& c : cases) {
        // The fixture resets these only once per test, so each case resets them itself before its
        // run.
        car_num = 0;
        laps_per_race = laps_to_drive = 0;
        EXPECT_EQ(run(c.script), c.result) << c.what;
        EXPECT_EQ(laps_per_race, c.laps) << c.what;
        EXPECT_EQ(laps_to_drive, c.laps) << c.what;
        EXPECT_EQ(car_num, c.car) << c.what;
        // After every run, whatever its result, the scene has no objects, the mode is text and
        // show_tv is 1.
        EXPECT_EQ(object_list.num_objects, 0u) << c.what << ": the scene is emptied on return";
        EXPECT_EQ(active_mode, MODE_TEXT) << c.what;
        EXPECT_EQ(show_tv, 1) << c.what;
    }
}

TEST_F(Title, CursorClicksSoundHigherThanCarChangesAndEnter)
{
    car_num = 0;
    EffectRecorder rec;
    // Down and Up move the cursor; Left changes the car; 3 moves; Enter starts the race.
    EXPECT_EQ(run("10 press Down\n20 press Up\n30 press Left\n40 press 3\n50 press Return\n"),
              TITLE_RACE);
    // Cursor moves (Down, Up, 3) click at pitch 3.0, while the car change and Enter click at 2.0.
    EXPECT_EQ(rec.log(), (std::vector<STARTED_EFFECT>{played(1, 5, 3.0), played(1, 5, 3.0),
                                                      played(1, 5, 2.0), played(1, 5, 3.0),
                                                      played(1, 5, 2.0)}));
}

TEST_F(Title, CarChangeReloadsItsFileAndShowsItsDescription)
{
    // Shots of each car a few frames after choosing it.
    const int r = run("20 shot car0.png\n"
                      "30 press Left\n50 shot car1.png\n"
                      "60 press Left\n80 shot car2.png\n"
                      "90 press Q\n100 press Return\n");
    EXPECT_EQ(r, TITLE_QUIT);
    EXPECT_EQ(car_num, 2);
    // read_png_rgb allocates each image; they are freed in the copy loop below.
    uint32_t* px[3];
    int w, h;
    const char* names[3] = {"car0.png", "car1.png", "car2.png"};
    for (int i = 0; i < 3; i++)
        ASSERT_TRUE(read_png_rgb(names[i], &px[i], &w, &h)) << names[i];
    // Only the width is checked; the compared rectangle also needs a height of at least 150 rows.
    ASSERT_EQ(w, 320);
    // The description at row 80, column 5 differs between the cars.
    auto region_differs = [&](int a, int b) {
        for (int y = 80; y < 150; y++)
            for (int x = 5; x < 90; x++)
                if (px[a][y * w + x] != px[b][y * w + x])
                    return true;
        return false;
    };
    EXPECT_TRUE(region_differs(0, 1));
    EXPECT_TRUE(region_differs(1, 2));
    const fs::path shots = fs::path(ZV_BINARY_DIR) / "screenshots" / "frontend";
    fs::create_directories(shots);
    for (int i = 0; i < 3; i++) {
        std::free(px[i]);
        fs::copy_file(names[i], shots / (std::string("title_") + names[i]), fs::copy_options::overwrite_existing);
    }
}

// Right picks car 2, V highlights the table line and Return opens it; Escape comes back to the
// menu on the same line.
TEST_F(Title, ComingBackFromTheTableKeepsTheLineAndTheCar)
{
    // Line 3 stays highlighted: Down then leads to QUIT. Had it gone back to line 0, Down
    // and Enter would start a 3-lap race.
    const int r = run("10 press Right\n"
                      "20 press V\n30 press Return\n"
                      "40 shot table.png\n50 press Escape\n"
                      "60 shot back.png\n"
                      "70 press Down\n80 press Return\n");
    EXPECT_EQ(r, TITLE_QUIT);
    EXPECT_EQ(car_num, 2);
    EXPECT_EQ(laps_per_race, 0);
    // table.png exists only if the table screen was open when the shot was taken at tick 40.
    EXPECT_TRUE(fs::exists("table.png"));
}

TEST_F(Title, FirstCallShowsTheTitlePictureUntilAKey)
{
    EXPECT_EQ(run("5 shot picture.png\n30 shot still.png\n40 press A\n50 shot menu.png\n"
                  "60 press Q\n70 press Return\n", 1), TITLE_QUIT);
    uint32_t *picture = nullptr, *still = nullptr;
    int w, h, w2, h2;
    ASSERT_TRUE(read_png_rgb("picture.png", &picture, &w, &h));
    ASSERT_TRUE(read_png_rgb("still.png", &still, &w2, &h2));
    // The title picture is shot at 640 x 480, and the two shots, taken 25 ticks apart, must match
    // pixel for pixel.
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(std::memcmp(picture, still, size_t(w) * h * 4), 0) << "nothing moves before the key";
    std::free(picture);
    std::free(still);
    const fs::path shots = fs::path(ZV_BINARY_DIR) / "screenshots" / "frontend";
    fs::create_directories(shots);
    fs::copy_file("picture.png", shots / "title_picture.png", fs::copy_options::overwrite_existing);
}

TEST_F(Title, MissingPicturesEndWithTheirMessageAndExitCode0)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    fs::remove("data/titel.raw");
    // In the expected pattern the doubled backslash matches the single backslash in the message.
    EXPECT_EXIT(show_titel1(1), ::testing::ExitedWithCode(0), "file <data\\\\titel.raw> not found: No such file");
    fs::remove("data/flagge.raw");
    EXPECT_EXIT(show_titel1(0), ::testing::ExitedWithCode(0), "file <data\\\\flagge.raw> not found: No such file");
}

TEST_F(Title, SoundSwitchedOffLoadsNoModules)
{
    // Without the music file only a run that never loads it can reach the menu.
    fs::remove("data/proba.xm");
    no_sound = 1;
    EXPECT_EQ(run("10 press Q\n20 press Return\n"), TITLE_QUIT);
    // no_sound is restored before the death test so that the run below loads the music and hits
    // the missing file.
    no_sound = 0;
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // With sound on, the removed proba.xm ends the process with code 255; the empty pattern
    // accepts any output.
    EXPECT_EXIT(run("10 press Q\n20 press Return\n"), ::testing::ExitedWithCode(255), "");
}
