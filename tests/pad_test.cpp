// Game controllers: SDL's virtual controller held and moved in-process (the race's keys from
// buttons, triggers and the stick; menu keys; the name picker; unplugging), and whole scripted
// games driven by the script's pad commands: title, car and laps, a race with throttle,
// steering, drift, camera and the race menu, the pad pulled and plugged in again mid-race,
// and the name prompt.
#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "frontend_fixture.h"
#include "game/car.h"
#include "game/controls.h"
#include "game/highscore.h"
#include "game/racestate.h"
#include "game/track.h"
#include "mylib/keyboard.h"
#include "mylib/pad.h"
#include "mylib/script.h"
#include "scripted_run.h"

namespace {

std::vector<std::pair<int, bool>> sent;
void record(int sym, bool down)
{
    sent.emplace_back(sym, down);
}

// The keys the pad holds now, from what it sent to the race's handler.
std::vector<int> held_keys()
{
    std::vector<int> h;
    for (auto [sym, down] : sent) {
        if (down)
            h.push_back(sym);
        else
            h.erase(std::remove(h.begin(), h.end(), sym), h.end());
    }
    std::sort(h.begin(), h.end());
    return h;
}

struct PadRace : testing::Test {
    void SetUp() override
    {
        headless_platform_once();
        script_active = false;
        controls_defaults();
        sent.clear();
        ASSERT_TRUE(pad_virtual_attach());
        key_listener = record;
        pad_pump();
        ASSERT_TRUE(pad_connected());
    }
    void TearDown() override
    {
        pad_virtual_detach();
        pad_pump();
        key_listener = nullptr;
        pad_text_entry = false;
        keyboard_reset();
    }
};

struct StickCase {
    const char* axis;
    int value;
    std::vector<int> keys;
};

class PadStick : public PadRace, public testing::WithParamInterface<StickCase> {};

TEST_P(PadStick, HoldsTheRaceKeys)
{
    const StickCase& c = GetParam();
    ASSERT_TRUE(pad_virtual_axis(c.axis, c.value));
    pad_pump();
    std::vector<int> want = c.keys;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(held_keys(), want);
    ASSERT_TRUE(pad_virtual_axis(c.axis, 0));
    pad_pump();
    EXPECT_TRUE(held_keys().empty()) << "let go when the stick is back";
}

INSTANTIATE_TEST_SUITE_P(
    Table, PadStick,
    testing::Values(StickCase{"leftx", -PAD_DEAD_ZONE, {}}, // inside the dead zone
                    StickCase{"leftx", -PAD_DEAD_ZONE - 1, {SDLK_LEFT}},
                    StickCase{"leftx", PAD_FAR, {SDLK_RIGHT}},
                    StickCase{"leftx", PAD_FAR + 1, {SDLK_RIGHT, SDLK_LSHIFT}},
                    StickCase{"leftx", -32768, {SDLK_LEFT, SDLK_LSHIFT}},
                    StickCase{"lefty", -32768, {}}, // up and down do not steer
                    StickCase{"righttrigger", PAD_TRIGGER + 500, {SDLK_UP}},
                    StickCase{"righttrigger", PAD_TRIGGER - 500, {}},
                    StickCase{"lefttrigger", 32767, {SDLK_DOWN}}));

TEST_F(PadRace, ButtonsGiveTheirActionsKeysAndTwoInputsOfOneKeyHoldItOnce)
{
    const struct { int input; int sym; } cases[] = {
        {PAD_A, SDLK_UP}, {PAD_B, SDLK_DOWN}, {PAD_X, SDLK_LALT}, {PAD_LSHOULDER, SDLK_LALT},
        {PAD_Y, SDLK_F7}, {PAD_BACK, SDLK_r}, {PAD_START, SDLK_ESCAPE}, {PAD_DPLEFT, SDLK_LEFT},
    };
    for (auto c : cases) {
        sent.clear();
        ASSERT_TRUE(pad_virtual_button(c.input, true));
        pad_pump();
        EXPECT_EQ(held_keys(), std::vector<int>{c.sym}) << pad_input_name(c.input);
        ASSERT_TRUE(pad_virtual_button(c.input, false));
        pad_pump();
        EXPECT_TRUE(held_keys().empty());
    }
    // A and the right trigger both throttle: letting go of one keeps the key held.
    sent.clear();
    pad_virtual_button(PAD_A, true);
    pad_virtual_axis("righttrigger", 32767);
    pad_pump();
    pad_virtual_button(PAD_A, false);
    pad_pump();
    EXPECT_EQ(held_keys(), std::vector<int>{SDLK_UP});
    pad_virtual_axis("righttrigger", 0);
    pad_pump();
    EXPECT_TRUE(held_keys().empty());
}

TEST_F(PadRace, ReboundPadButtonAndUnplugLetsGoOfEverything)
{
    ASSERT_EQ(bind_action_pad(ACT_CAMERA, PAD_A), std::string("pad a is Throttle already"));
    ASSERT_EQ(bind_action_pad(ACT_THROTTLE, PAD_A), nullptr); // taken off throttle
    ASSERT_EQ(bind_action_pad(ACT_CAMERA, PAD_A), nullptr);
    pad_virtual_button(PAD_A, true);
    pad_virtual_axis("leftx", -32768);
    pad_pump();
    std::vector<int> want = {SDLK_LEFT, SDLK_F7, SDLK_LSHIFT};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(held_keys(), want);
    pad_virtual_detach();
    pad_pump();
    EXPECT_FALSE(pad_connected());
    EXPECT_TRUE(held_keys().empty()) << "an unplugged pad holds no key";
    ASSERT_TRUE(pad_virtual_attach());
    pad_pump();
    EXPECT_TRUE(pad_connected()) << "plugged in again: picked up at the next wait";
}

TEST_F(PadRace, RumblesOnACrashAndWhileSkidding)
{
    const int before = pad_rumble_count;
    speed = 5.0f;
    bang_count = 0;
    answer_collision();
    EXPECT_EQ(pad_rumble_count, before + 1) << "a crash";
    answer_collision();
    EXPECT_EQ(pad_rumble_count, before + 1) << "not again while the crash sound may not start";
    start_skid_sound();
    stop_skid_sound();
    EXPECT_EQ(pad_rumble_count, before + 2) << "a skid (its end only stops the motors)";
    speed = 0.0f;
    bang_count = 0;
}

// The keys readkey gives while nothing else is queued, one per wait.
std::vector<KEY> menu_keys(int waits)
{
    std::vector<KEY> keys;
    for (int i = 0; i < waits; i++) {
        pad_pump();
        KEY k;
        if (readkey(&k))
            keys.push_back(k);
    }
    return keys;
}

std::string as_text(const std::vector<KEY>& keys)
{
    std::string s;
    for (KEY k : keys)
        s += k.main > 0 ? std::string(1, char(k.main)) : "<" + std::to_string(k.extra) + ">";
    return s;
}

TEST_F(PadRace, MenusGetArrowsEnterAndEscape)
{
    key_listener = nullptr;
    pad_virtual_button(PAD_DPDOWN, true);
    EXPECT_EQ(as_text(menu_keys(2)), "<80>") << "one press, however long it is held";
    pad_virtual_button(PAD_DPDOWN, false);
    pad_virtual_axis("lefty", -32768); // the stick stands in for the d-pad
    EXPECT_EQ(as_text(menu_keys(2)), "<72>");
    pad_virtual_axis("lefty", 0);
    std::vector<KEY> keys;
    for (int b : {PAD_A, PAD_B, PAD_DPRIGHT}) {
        pad_virtual_button(b, true);
        for (KEY k : menu_keys(1))
            keys.push_back(k);
        pad_virtual_button(b, false);
    }
    EXPECT_EQ(as_text(keys), "\x0d\x1b<77>");
}

TEST_F(PadRace, TheNamePickerTypesLetters)
{
    key_listener = nullptr;
    pad_text_entry = true;
    auto tap = [](int b) {
        pad_virtual_button(b, true);
        pad_pump();
        pad_virtual_button(b, false);
        pad_pump();
    };
    // Up shows A, up again B (A rubbed out), A keeps it; down from B's place then shows A.
    std::string typed;
    auto drain = [&] {
        for (KEY k : menu_keys(8))
            typed += k.main == 8 ? std::string("<bs>") : std::string(1, char(k.main));
    };
    tap(PAD_DPUP);
    drain();
    tap(PAD_DPUP);
    drain();
    tap(PAD_A);
    tap(PAD_DPUP);
    tap(PAD_DPDOWN);
    drain();
    tap(PAD_B);
    tap(PAD_START);
    drain();
    EXPECT_EQ(typed, "A<bs>BB<bs>A<bs>\r");
}

// ---- whole games driven by the script's pad ----

struct RUN {
    RUN_RESULT r;
    std::string dir;
    std::string file(const char* name) const { return dir + "/" + name; }
};

RUN play(const std::string& script, bool autopilot)
{
    RUN g;
    g.dir = frontend_run_folder("pad_game", false);
    std::vector<std::string> env = HEADLESS;
    if (autopilot)
        env.push_back("ZORVEX_AUTOPILOT=1");
    g.r = run_script(g.dir, "game", script, {"circuit.asc"}, env);
    return g;
}

// The dashboard's speed digits.
int speed_change(const RUN& g, const char* a, const char* b)
{
    return differing(PNG(g.file(a)), PNG(g.file(b)), 150, 170, 200, 190);
}

TEST(PadGame, TitleCarRaceMenuAndAPadPulledOutMidRace)
{
    const RUN g = play("2 pad connect\n"
                       "10 pad press a\n"             // past the title picture
                       "22 pad press dpright\n"       // the third car
                       "30 pad press dpdown\n"        // 3 laps
                       "35 shot pad_title.png\n"
                       "40 pad press a\n"
                       "290 shot standing.png\n"
                       "300 pad axis righttrigger 32767\n"
                       "420 shot throttle.png\n"
                       "430 pad axis leftx -32767\n"  // steer hard left
                       "450 pad button x down\n"      // drift brake
                       "470 shot drift.png\n"
                       "480 pad button x up\n"
                       "481 pad axis leftx 0\n"
                       "490 shot before_camera.png\n"
                       "491 pad press y\n"
                       "495 shot camera.png\n"
                       "500 pad disconnect\n"          // with the trigger held
                       "560 shot unplugged1.png\n"
                       "620 shot unplugged2.png\n"
                       "630 pad connect\n"
                       "632 pad axis righttrigger 32767\n"
                       "700 shot replugged.png\n"
                       "710 pad press start\n"
                       "720 pad press dpdown\n"
                       "722 pad press dpdown\n"
                       "724 pad press dpdown\n"
                       "726 pad press dpdown\n"        // Quit game
                       "730 shot pad_menu.png\n"
                       "740 pad press a\n",
                       false);
    ASSERT_EQ(g.r.code, 0) << g.r.err;
    EXPECT_NE(g.r.out.find("Are you sure you have seen everything???"), std::string::npos);
    // Rally 6 chosen on the 3-lap line.
    EXPECT_EQ(PNG(g.file("pad_title.png")).w, 320);
    EXPECT_GT(speed_change(g, "standing.png", "throttle.png"), 0) << "the trigger drove the car";
    EXPECT_GT(differing(PNG(g.file("before_camera.png")), PNG(g.file("camera.png")), 0, 0, 319, 149), 20000)
        << "Y changed the camera";
    EXPECT_GT(differing(PNG(g.file("unplugged1.png")), PNG(g.file("unplugged2.png")), 40, 176, 100, 190), 0)
        << "the race clock went on without the pad";
    EXPECT_GT(speed_change(g, "unplugged2.png", "replugged.png"), 0) << "the pad plugged in again drives";
    keep_shots(g.dir, "pad", {"pad_title", "throttle", "drift", "camera", "unplugged2", "pad_menu"});
}

TEST(PadGame, NamePickedWithThePadAfterAFinishedRace)
{
    const RUN g = play("2 pad connect\n"
                       "10 pad press a\n"
                       "30 pad press dpdown\n"
                       "40 pad press a\n"
                       "6000 shot pad_prompt0.png\n"
                       // A, then B kept; B again, then C kept; one more rubbed out.
                       "6010 pad press dpup\n"
                       "6014 pad press dpup\n"
                       "6020 pad press a\n"
                       "6024 pad press dpup\n"
                       "6028 pad press dpup\n"
                       "6032 pad press a\n"
                       "6036 pad press dpup\n"
                       "6040 pad press b\n"
                       "6044 shot pad_prompt.png\n"
                       "6050 pad press start\n"
                       "6060 shot pad_table.png\n"
                       "6070 pad press b\n"            // leaves the table
                       "6090 pad press dpup\n"         // QUIT GAME
                       "6100 pad press a\n",
                       true);
    ASSERT_EQ(g.r.code, 0) << g.r.err;
    highscore_entry t[HIGHSCORE_ROWS];
    const std::string bytes = file_bytes(g.file("data/highscor.hi"));
    ASSERT_EQ(bytes.size(), sizeof t);
    std::memcpy(t, bytes.data(), sizeof t);
    EXPECT_STREQ(t[0].name, "BC") << "the picker's name went into the table";
    keep_shots(g.dir, "pad", {"pad_prompt", "pad_table"});
}

} // namespace
