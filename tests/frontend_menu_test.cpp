// In-race menu and key help: the buttons' keys, the pause kept out of the race time but in
// the running lap, no catch-up retraces, the help window restoring what it covered, and the
// keyboard handler given back.
#include <SDL_keycode.h>

#include <cstring>

#include "3d_img.h"
#include "effect_recorder.h"
#include "frontend_fixture.h"
#include "game/gamemenu.h"
#include "game/racestate.h"
#include "game/timing.h"
#include "mylib/clock.h"
#include "services/services.h"

class GameMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        frontend_screen();
        frontend_run_folder("fe_menu");
        set_video_mode(MODE_320);
        load_race_palette();
        // A frozen race picture stands in for the race's last frame.
        ASSERT_TRUE(read_HSI_picture("data\\flagge.raw", VRAM, 320 * 200, nullptr));
        VB_Init(70, 1);
        KB_Init();
    }
    void TearDown() override
    {
        KB_Deinit();
        VB_Deinit();
    }
};

TEST_F(GameMenu, EachButtonKeyReturnsItsChoice)
{
    const struct { const char* key; int choice; } cases[] = {
        {"C", MENU_CONTINUE}, {"N", MENU_NEW_GAME}, {"R", MENU_RESTART}, {"Q", MENU_QUIT},
    };
    for (const auto& c : cases) {
        KB_Init();
        frontend_script(std::string("10 press ") + c.key + "\n");
        EXPECT_EQ(game_menu(), c.choice) << c.key;
    }
}

TEST_F(GameMenu, OneMinutePauseIsLeftOutOfTheRaceTimeButKeptInTheLap)
{
    frontend_script("5400 press C\n");
    for (int i = 0; i < 1200; i++) // 17 s of race before Esc
        wait_vbl();
    const uint32_t now = clock_hundredths();
    start_time = now - 1500; // 15 s into the race
    start_lap = now - 500;   // 5 s into the lap
    laps_to_drive = 3;
    own_vb_count = GREEN_LIGHT + 1;
    ASSERT_EQ(game_menu(), MENU_CONTINUE);
    current_time = clock_hundredths();
    const uint32_t pause = current_time - now;
    ASSERT_GE(pause, 6000u);
    ASSERT_LE(pause, 6002u);
    EXPECT_EQ(elapsed(current_time, start_time), 1500u);
    EXPECT_EQ(elapsed(current_time, start_lap), 500u + pause);
    // The retraces of the pause are not made up, and the race gets its keys back.
    EXPECT_EQ(VB_Counter(), 0u);
    EXPECT_EQ(KB_GetKey(), 0);
    input_key(SDLK_r, true);
    input_key(SDLK_r, false);
    EXPECT_EQ(KB_GetKey(), 'r');
}

TEST_F(GameMenu, HelpShowsItsLinesIgnoresOtherKeysAndRestoresTheMenu)
{
    frontend_script("10 shot menu.png\n"
                    "20 press H\n"
                    "30 press C\n"     // ignored: only Esc leaves the help
                    "40 press Return\n"
                    "50 shot help.png\n"
                    "60 press Escape\n"
                    "70 shot after_help.png\n"
                    "80 press C\n");
    const std::vector<uint8_t> race(screen_buf, screen_buf + 320 * 200);
    EXPECT_EQ(game_menu(), MENU_CONTINUE);
    // Everything the menu and the help covered is back.
    EXPECT_EQ(std::memcmp(race.data(), screen_buf, race.size()), 0);
    uint32_t *menu = nullptr, *after = nullptr, *help = nullptr;
    int w, h;
    ASSERT_TRUE(read_png_rgb("menu.png", &menu, &w, &h));
    ASSERT_TRUE(read_png_rgb("after_help.png", &after, &w, &h));
    ASSERT_TRUE(read_png_rgb("help.png", &help, &w, &h));
    EXPECT_EQ(std::memcmp(menu, after, size_t(w) * h * 4), 0) << "the menu is back after the help";
    EXPECT_NE(std::memcmp(menu, help, size_t(w) * h * 4), 0);
    std::free(menu);
    std::free(after);
    std::free(help);
    const fs::path shots = fs::path(ZV_BINARY_DIR) / "screenshots" / "frontend";
    fs::create_directories(shots);
    fs::copy_file("menu.png", shots / "game_menu.png", fs::copy_options::overwrite_existing);
    fs::copy_file("help.png", shots / "help_screen.png", fs::copy_options::overwrite_existing);
}

TEST_F(GameMenu, ClicksOfOpeningHelpAndContinueHaveTheirPitches)
{
    frontend_script("20 press H\n60 press Escape\n80 press C\n");
    EffectRecorder rec;
    EXPECT_EQ(game_menu(), MENU_CONTINUE);
    EXPECT_EQ(rec.log(), (std::vector<STARTED_EFFECT>{played(1, 5, 2.3125), played(1, 5, 3.0),
                                                      played(1, 5, 3.125), played(1, 5, 3.0)}));
}
