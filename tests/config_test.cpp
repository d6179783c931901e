// The settings file and the player's own keys: every setting round-trips, bad lines are
// warned once each and ignored, shared keys are refused, rebound keys reach the race as the
// keys they replace; scripted games that rebind a key on the controls screen, drive with it,
// and find it again in the next run.
#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <cstring>

#include "frontend_fixture.h"
#include "game/config.h"
#include "game/controls.h"
#include "game/racestate.h"
#include "mylib/display.h"
#include "scripted_run.h"

namespace {

// Builds a settings value that differs from the defaults in every field, formats it, parses the
// text into fresh defaults and checks that both the text and each field come back unchanged, so no
// setting is lost or rewritten on the way.
TEST(Settings, EverySettingRoundTrips)
{
    CONFIG c = config_defaults();
    c.music_volume = 0;
    c.effects_volume = 12345;
    c.fullscreen = true;
    c.window_w = 1280;
    c.window_h = 800;
    c.car = 2;
    c.laps = 5;
    c.keys[ACT_THROTTLE] = SDLK_w;
    c.keys[ACT_BRAKE] = SDLK_UP;      // swapped with throttle's old key
    c.keys[ACT_FASTER] = SDLK_RSHIFT;
    c.keys[ACT_MENU] = SDLK_p;
    c.keys[ACT_MUSIC_UP] = SDLK_KP_PLUS;
    // A pad entry of -1 has to survive formatting and parsing just as an action number does.
    c.pad[PAD_A] = -1;
    c.pad[PAD_DPUP] = ACT_CAMERA_UP;
    c.pad[PAD_RTRIGGER] = ACT_BRAKE;
    const std::string text = config_format(c);
    CONFIG back = config_defaults();
    std::vector<std::string> warnings;
    config_parse(text, "zorvex.ini", &back, &warnings);
    // The streamed warnings[0] is evaluated only when the expectation fails, and then the vector
    // is not empty.
    EXPECT_TRUE(warnings.empty()) << warnings[0];
    // Formatting the parsed value again and comparing whole texts catches a field the checks below
    // do not name, or a change in line order.
    EXPECT_EQ(config_format(back), text);
    EXPECT_EQ(back.music_volume, 0);
    EXPECT_EQ(back.effects_volume, 12345);
    EXPECT_TRUE(back.fullscreen);
    EXPECT_EQ(back.window_w, 1280);
    EXPECT_EQ(back.window_h, 800);
    EXPECT_EQ(back.car, 2);
    EXPECT_EQ(back.laps, 5);
    // memcmp over the whole arrays compares every action and pad button, including those left at
    // their defaults.
    EXPECT_EQ(0, std::memcmp(back.keys, c.keys, sizeof c.keys));
    EXPECT_EQ(0, std::memcmp(back.pad, c.pad, sizeof c.pad));
}

struct BadLine {
    const char* line;
    const char* why;
};

// Each bad line must leave the settings untouched and give exactly one warning, in file order,
// carrying the file name, the line number and the reason.
TEST(Settings, BadLinesAreWarnedOnceEachAndIgnored)
{
    const BadLine bad[] = {
        {"music_volume = 70000", "0 .. 65536"},
        {"effects_volume = -1", "0 .. 65536"},
        {"music_volume = 12abc", "0 .. 65536"},
        {"fullscreen = maybe", "yes or no"},
        {"window_width = 100", "320 .. 16384"},
        {"window_height = ", "200 .. 16384"},
        {"car = 3", "0, 1 or 2"},
        {"laps = 4", "3 or 5"},
        {"key.throttle = NoSuchKey", "no such key"},
        {"key.jump = Space", "no such race key"},
        {"pad.z = throttle", "no such pad button"},
        {"pad.a = jump", "no such race key"},
        {"colour = red", "unknown setting"},
        {"just words", "not a \"name = value\" line"},
        {"\x01\xff\xfe binary", "not a \"name = value\" line"},
    };
    std::string text = "# comment\n; another\n\n";
    // The lines end in "\r\n", so the parser must accept those endings without counting extra
    // lines or taking the '\r' into a value.
    for (const BadLine& b : bad)
        text += std::string(b.line) + "\r\n";
    CONFIG c = config_defaults();
    std::vector<std::string> warnings;
    config_parse(text, "s.ini", &c, &warnings);
    EXPECT_EQ(config_format(c), config_format(config_defaults())) << "nothing was taken";
    // One warning per bad line, and no warnings for the three leading lines.
    ASSERT_EQ(warnings.size(), std::size(bad));
    for (size_t i = 0; i < std::size(bad); i++) {
        EXPECT_NE(warnings[i].find("s.ini, line " + std::to_string(i + 4) + ":"), std::string::npos) << warnings[i];
        EXPECT_NE(warnings[i].find(bad[i].why), std::string::npos) << warnings[i];
    }
}

TEST(Settings, AKeySharedByTwoActionsIsRefusedOnTheLaterLine)
{
    CONFIG c = config_defaults();
    std::vector<std::string> warnings;
    config_parse("key.throttle = W\nkey.camera = W\n", "s.ini", &c, &warnings);
    EXPECT_EQ(c.keys[ACT_THROTTLE], SDLK_w);
    EXPECT_EQ(c.keys[ACT_CAMERA], SDLK_F7);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("line 2"), std::string::npos);
    // A line that takes the default key of an action not rebound in the file.
    c = config_defaults();
    warnings.clear();
    // Up is throttle's default, so the camera is refused it even though no line in this text
    // touches throttle.
    config_parse("key.camera = Up\n", "s.ini", &c, &warnings);
    EXPECT_EQ(c.keys[ACT_CAMERA], SDLK_F7);
    EXPECT_EQ(warnings.size(), 1u);
}

// bind_action_key returns nullptr on success and a message on refusal. key_remap turns a pressed
// key into the default key of the action it now drives, so race code written for the default keys
// keeps working.
TEST(Controls, ReboundKeysStandForTheKeysTheyReplace)
{
    controls_defaults();
    // With every key at its default there is nothing to translate, and key_remap stays null.
    EXPECT_EQ(key_remap, nullptr) << "nothing to translate with the keys as they came";
    EXPECT_STREQ(bind_action_key(ACT_CAMERA, SDLK_UP), "Up is Throttle already");
    EXPECT_STREQ(bind_action_key(ACT_CAMERA, SDLK_PRINTSCREEN), "PrintScreen cannot be bound");
    ASSERT_EQ(bind_action_key(ACT_THROTTLE, SDLK_w), nullptr);
    ASSERT_EQ(bind_action_key(ACT_BRAKE, SDLK_UP), nullptr); // Up was given away: free again
    // W reaches Up because throttle's default is Up, and Up reaches Down because brake's default
    // is Down. A default key that no action holds any more gives 0, and a key no action uses
    // passes through unchanged.
    const struct { int pressed, reaches; } table[] = {
        {SDLK_w, SDLK_UP},       // the new throttle key
        {SDLK_UP, SDLK_DOWN},    // now the brake
        {SDLK_DOWN, 0},          // the brake's old key does nothing
        {SDLK_F7, SDLK_F7},      // not rebound
        {SDLK_q, SDLK_q},        // no race key at all
    };
    ASSERT_NE(key_remap, nullptr);
    for (auto t : table)
        EXPECT_EQ(key_remap(t.pressed), t.reaches) << key_name(t.pressed);
    // Resetting the controls also clears key_remap, so later tests start without a translation.
    controls_defaults();
    EXPECT_EQ(key_remap, nullptr);
}

TEST(Settings, AWindowChangeOutsideTheGameKeepsTheGamesSettings)
{
    const std::string ini = make_temp_dir("ctl_editor") + "/zorvex.ini";
    write_file(ini, "car = 2\nmusic_volume = 100\n");
    ::setenv("ZORVEX_SETTINGS", ini.c_str(), 1);
    config_load();
    ::unsetenv("ZORVEX_SETTINGS");
    EXPECT_EQ(config_path(), ini);
    car_num = 0; // the editor never sets the game's globals from the settings
    display_fullscreen = true;
    // Saving takes fullscreen from the display global, yet it must keep car and music volume from
    // the loaded file even though car_num is now 0.
    config_save();
    const std::string text = read_text_file(ini);
    EXPECT_NE(text.find("car = 2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("music_volume = 100\n"), std::string::npos) << text;
    EXPECT_NE(text.find("fullscreen = yes\n"), std::string::npos) << text;
    // The globals and controls are put back so later tests in this process start from defaults.
    display_fullscreen = false;
    controls_defaults();
}

TEST(Settings, TheLastRaceChosenIsWhatTheEditorsTestDriveTakes)
{
    // Missing lines fall back to the defaults: laps 3 when only car is given, and car 0 with laps
    // 3 for an empty file.
    struct { const char* text; int car, laps; } cases[] = {
        {"car = 2\nlaps = 5\n", 2, 5}, {"car = 1\n", 1, 3}, {"", 0, 3}};
    for (const auto& c : cases) {
        const std::string ini = make_temp_dir("ctl_last") + "/zorvex.ini";
        write_file(ini, c.text);
        ::setenv("ZORVEX_SETTINGS", ini.c_str(), 1);
        config_load();
        ::unsetenv("ZORVEX_SETTINGS");
        // Starting at -1 makes a config_last_race that leaves either value unwritten fail the
        // check.
        int car = -1, laps = -1;
        config_last_race(&car, &laps);
        EXPECT_EQ(car, c.car) << c.text;
        EXPECT_EQ(laps, c.laps) << c.text;
    }
    controls_defaults();
}

// ---- scripted games ----

RUN_RESULT play_with(const std::string& dir, const std::string& settings, const std::string& script)
{
    // Adds the settings path to the headless environment and runs the named script with
    // circuit.asc as the scene.
    std::vector<std::string> env = HEADLESS;
    env.push_back("ZORVEX_SETTINGS=" + settings);
    return run_script(dir, "game", script, {"circuit.asc"}, env);
}

// Pixels of the dashboard's speed digits that differ between two shots.
int speed_change(const std::string& a, const std::string& b)
{
    return differing(PNG(a), PNG(b), 150, 170, 200, 190);
}

// Appended to the game scripts, whose own steps all end before its first time stamp.
const char* QUIT_FROM_RACE = "900 press Escape\n910 press Q\n";

TEST(ControlsGame, KeyReboundOnTheControlsScreenDrivesAndIsKeptForTheNextRun)
{
    const std::string dir = frontend_run_folder("ctl_game", false);
    // The "sub" folder is never created here, so the file read back after the run exists only if
    // the game makes the folder when it saves.
    const std::string ini = make_temp_dir("ctl_ini") + "/sub/zorvex.ini";
    // Throttle is rebound to W, and Down then Return picks brake, where F7 is refused because the
    // camera holds it. Up is held from 430 to 530 and W from 540 to 670, each followed by a shot
    // of the speed digits.
    RUN_RESULT r = play_with(dir, ini,
                             "10 press Space\n"
                             "20 press C\n"
                             "30 press Return\n"      // throttle, the first line
                             "40 shot waiting.png\n"
                             "50 press W\n"
                             "60 press Down\n"
                             "62 press Return\n"      // brake
                             "70 press F7\n"          // the camera's: refused
                             "80 shot refused.png\n"
                             "90 press Escape\n"
                             "100 press Escape\n"
                             "110 shot controls.png\n"
                             "120 press Escape\n"
                             "130 press 3\n140 press Return\n"
                             "420 shot standing.png\n"
                             "430 key Up down\n"      // the old throttle key: nothing
                             "520 shot old_key.png\n"
                             "530 key Up up\n"
                             "540 key W down\n"
                             "660 shot new_key.png\n"
                             "670 key W up\n" +
                                 std::string(QUIT_FROM_RACE));
    ASSERT_EQ(r.code, 0) << r.err;
    // No differing pixels means holding Up left the speed digits as they were in the standing
    // shot.
    EXPECT_EQ(speed_change(dir + "/standing.png", dir + "/old_key.png"), 0) << "Up drives no more";
    EXPECT_GT(speed_change(dir + "/standing.png", dir + "/new_key.png"), 0) << "W drives";
    const std::string text = read_text_file(ini);
    EXPECT_NE(text.find("key.throttle = W\n"), std::string::npos) << text;
    EXPECT_NE(text.find("laps = 3\n"), std::string::npos) << text;
    keep_shots(dir, "controls", {"waiting", "refused", "controls"});

    // The next run reads it: W drives again without the controls screen, the 3-lap line is
    // highlighted at once, and a volume key's change is written back.
    const std::string dir2 = frontend_run_folder("ctl_game2", false);
    // No controls screen in this run, so W can drive only if the saved key.throttle line was read
    // back.
    r = play_with(dir2, ini,
                  "10 press Space\n20 press Return\n"
                  "300 shot standing.png\n"
                  "310 key W down\n400 shot new_key.png\n410 key W up\n"
                  "420 key Page Down down\n460 key Page Down up\n" +
                      std::string(QUIT_FROM_RACE));
    ASSERT_EQ(r.code, 0) << r.err;
    // Empty standard error shows that the file the first run wrote parses without a single
    // warning.
    EXPECT_EQ(r.err, "");
    EXPECT_GT(speed_change(dir2 + "/standing.png", dir2 + "/new_key.png"), 0);
    EXPECT_NE(read_text_file(ini).find("music_volume = "), std::string::npos);
    // Page Down is held from 420 to 460, so the file must still hold a music_volume line but not
    // with the value checked here.
    EXPECT_EQ(read_text_file(ini).find("music_volume = 36864"), std::string::npos) << "Page Down lowered it";
    // The save leaves no "ini.tmp" file beside the settings file.
    EXPECT_FALSE(fs::exists(ini + ".tmp"));
}

TEST(ControlsGame, BrokenSettingsFileStartsWithDefaultsAndOneWarningPerLine)
{
    const std::string dir = frontend_run_folder("ctl_broken", false);
    const std::string ini = dir + "/broken.ini";
    // Each of the four lines is bad for its own reason: a car out of range, an empty key, a line
    // without '=', and a volume that is not a number.
    write_file(ini, "car = 7\nkey.throttle = \nwhat\nmusic_volume = loud\n");
    const RUN_RESULT r = play_with(dir, ini, "10 press Space\n20 shot title.png\n30 press Q\n40 press Return\n");
    ASSERT_EQ(r.code, 0) << r.err;
    int lines = 0;
    // Counting newlines shows that standard error holds the four warnings and nothing else.
    for (char c : r.err)
        lines += c == '\n';
    EXPECT_EQ(lines, 4) << r.err;
    for (int n = 1; n <= 4; n++)
        EXPECT_NE(r.err.find("broken.ini, line " + std::to_string(n) + ":"), std::string::npos) << r.err;
}

// Runs the program directly, not through play_with, because play_with always sets ZORVEX_SETTINGS.
TEST(ControlsGame, ScriptedRunWithoutSettingsVariableReadsAndWritesNone)
{
    const std::string dir = frontend_run_folder("ctl_none", false);
    write_file(dir + "/zorvex.ini", "key.throttle = W\n");
    write_file(dir + "/game.script", "10 press Space\n20 press Right\n30 press Q\n40 press Return\n");
    std::vector<std::string> env = HEADLESS;
    env.push_back("ZORVEX_SCRIPT=" + dir + "/game.script");
    const RUN_RESULT r = run_program(ZV_PROGRAM, {"circuit.asc"}, dir, env);
    ASSERT_EQ(r.code, 0) << r.err;
    // The zorvex.ini in the working folder must stay byte for byte as written, so it was neither
    // rewritten by the run nor taken as the settings file.
    EXPECT_EQ(read_text_file(dir + "/zorvex.ini"), "key.throttle = W\n");
}

} // namespace

namespace {

TEST(ControlsGame, RealWindowOpensAtTheSavedSizeAndThePadDrivesInIt)
{
    // The test needs a real X display from xvfb-run and is skipped where that tool is absent.
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    const std::string dir = frontend_run_folder("ctl_window", false);
    write_file(dir + "/s.ini", "window_width = 640\nwindow_height = 480\n");
    write_file(dir + "/s.txt", "2 pad connect\n10 pad press a\n50 pad press dpdown\n60 pad press a\n"
                               "290 windowshot standing.png\n300 pad axis righttrigger 32767\n"
                               "400 windowshot moving.png\n410 pad press start\n"
                               "420 pad press dpdown\n422 pad press dpdown\n424 pad press dpdown\n"
                               "426 pad press dpdown\n430 pad press a\n");
    // env -u drops ZORVEX_VIDEO so that the x11 driver opens a real window, and timeout stops a
    // hung run after 120 seconds. Output goes to files so standard error can be shown if the run
    // fails.
    const std::string cmd = "cd " + shell_quote(dir) +
                            " && env -u ZORVEX_VIDEO SDL_VIDEODRIVER=x11 ZORVEX_AUDIO=null ZORVEX_PROCESSOR=5 "
                            "ZORVEX_SETTINGS=s.ini ZORVEX_SCRIPT=s.txt timeout 120 xvfb-run -a -s '-screen 0 1280x1024x24' " +
                            shell_quote(ZV_PROGRAM) + " circuit.asc >out.txt 2>err.txt";
    const int status = std::system(cmd.c_str());
    // std::system returns a wait status, so the exit code is taken out with WEXITSTATUS.
    ASSERT_EQ(WEXITSTATUS(status), 0) << read_text_file(dir + "/err.txt");
    uint32_t *a = nullptr, *b = nullptr;
    int w = 0, h = 0, w2 = 0, h2 = 0;
    ASSERT_TRUE(read_png_rgb((dir + "/standing.png").c_str(), &a, &w, &h));
    ASSERT_TRUE(read_png_rgb((dir + "/moving.png").c_str(), &b, &w2, &h2));
    // The window size comes from s.ini, not from the program's own default.
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    // The speed digits, at twice their size in this window.
    int n = 0;
    // The size check in the loop condition skips the pixel comparison, leaving n at 0, when the
    // two shots differ in size, so mismatched buffers are never indexed.
    for (int y = 340; y <= 380 && w == w2 && h == h2; y++)
        for (int x = 300; x <= 400; x++)
            n += a[y * w + x] != b[y * w + x];
    EXPECT_GT(n, 0) << "the pad's throttle drove the car";
    std::free(a);
    std::free(b);
}

} // namespace
