// End-to-end race runs: the race runner (the program's race without the title screen) races
// the shipped circuit headless with the autopilot (null display and audio, scripted virtual
// clock): three laps with car 0 and car 1, the same frames and times on every run, the
// countdown, engine, lap and finish sounds in the WAV, the in-race menu on Esc, and the
// refusals of a missing track or a track without road or radar.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "game/race.h"
#include "mylib/errors.h"
#include "race_fixture.h"
#include "run_program.h"
#include "scene.h"
#include "scripted_run.h"

namespace {

std::string script_file(const std::string& dir, const std::string& text)
{
    const std::string path = dir + "/race.script";
    write_file(path, text);
    return path;
}

const std::string RACERUN = std::string(ZV_BINARY_DIR) + "/racerun";

// Races circuit.asc in the game folder with a script (none: empty) and extra environment.
RUN_RESULT race(const std::string& script, std::vector<std::string> env, std::vector<std::string> args = {},
                const std::string& track = "circuit.asc")
{
    env.insert(env.end(), HEADLESS.begin(), HEADLESS.end());
    if (!script.empty())
        env.push_back("ZORVEX_SCRIPT=" + script);
    args.insert(args.begin(), track);
    return run_program(RACERUN, args, ZV_GAME_DIR, env);
}

// Lap times "Lap N: MM:SS.hh" in hundredths.
std::vector<int> lap_times_of(const std::string& out)
{
    std::vector<int> laps;
    std::regex re("Lap [0-9]: ([0-9]{2}):([0-9]{2})\\.([0-9]{2})");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), re); it != std::sregex_iterator(); ++it)
        laps.push_back(std::stoi((*it)[1]) * 6000 + std::stoi((*it)[2]) * 100 + std::stoi((*it)[3]));
    return laps;
}

class RaceRun : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override { dir = make_temp_dir("race"); }
};

TEST_F(RaceRun, AutopilotFinishesThreeLapsWithCarZeroAndCarOne)
{
    const std::string script = script_file(dir, "9000 quit\n");
    for (const char* car : {"0", "1"}) {
        RUN_RESULT r = race(script, {"ZORVEX_AUTOPILOT=1"}, {std::string("-car") + car});
        EXPECT_EQ(r.code, 0) << car << r.err;
        const std::vector<int> laps = lap_times_of(r.out);
        ASSERT_EQ(laps.size(), 3u) << car << r.out;
        for (int t : laps) {
            EXPECT_GT(t, 500) << car;   // a real lap, not a counting slip
            EXPECT_LT(t, 6000) << car;  // and under a minute
        }
        EXPECT_NE(r.out.find("Race time:"), std::string::npos) << car;
    }
}

TEST_F(RaceRun, SameScriptSameFramesAndTimes)
{
    const std::string script = script_file(dir,
        "300 shot " + dir + "/a.png\n1500 press F7\n1600 shot " + dir + "/b.png\n2200 press F9\n"
        "2300 shot " + dir + "/c.png\n9000 quit\n");
    std::array<std::string, 3> first;
    std::string first_out;
    for (int run = 0; run < 2; run++) {
        RUN_RESULT r = race(script, {"ZORVEX_AUTOPILOT=1"});
        ASSERT_EQ(r.code, 0) << r.err;
        const std::array<std::string, 3> shots = {read_text_file(dir + "/a.png"), read_text_file(dir + "/b.png"),
                                                  read_text_file(dir + "/c.png")};
        for (const std::string& s : shots)
            ASSERT_GT(s.size(), 1000u);
        if (run == 0) {
            first = shots;
            first_out = r.out;
        } else {
            EXPECT_EQ(shots, first);
            EXPECT_EQ(lap_times_of(r.out), lap_times_of(first_out));
        }
    }
}

// The left channel of a 16-bit stereo WAV.
std::vector<int16_t> wav_left(const std::string& bytes, int* rate)
{
    std::vector<int16_t> left;
    if (bytes.size() < 44)
        return left;
    uint32_t r;
    std::memcpy(&r, bytes.data() + 24, 4);
    *rate = int(r);
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        uint32_t size;
        std::memcpy(&size, bytes.data() + pos + 4, 4);
        if (bytes.compare(pos, 4, "data") == 0) {
            const size_t end = std::min(bytes.size(), pos + 8 + size_t(size));
            for (size_t p = pos + 8; p + 4 <= end; p += 4) {
                int16_t s;
                std::memcpy(&s, bytes.data() + p, 2);
                left.push_back(s);
            }
            break;
        }
        pos += 8 + size;
    }
    return left;
}

double rms(const std::vector<int16_t>& s, double from, double seconds, int rate)
{
    const size_t a = size_t(from * rate), b = std::min(s.size(), size_t((from + seconds) * rate));
    double sum = 0;
    for (size_t i = a; i < b; i++)
        sum += double(s[i]) * s[i];
    return b > a ? std::sqrt(sum / double(b - a)) : 0;
}

double crossings_per_second(const std::vector<int16_t>& s, double from, double seconds, int rate)
{
    const size_t a = size_t(from * rate), b = std::min(s.size(), size_t((from + seconds) * rate));
    int n = 0;
    for (size_t i = a + 1; i < b; i++)
        n += (s[i - 1] < 0) != (s[i] < 0);
    return n / seconds;
}

// The amplitude of the component at hz in the window (one bin of a Fourier transform).
double tone(const std::vector<int16_t>& s, double from, double seconds, int rate, double hz)
{
    const size_t a = size_t(from * rate), b = std::min(s.size(), size_t((from + seconds) * rate));
    double re = 0, im = 0;
    for (size_t i = a; i < b; i++) {
        const double w = 2 * M_PI * hz * double(i) / rate;
        re += s[i] * std::cos(w);
        im += s[i] * std::sin(w);
    }
    return b > a ? 2 * std::hypot(re, im) / double(b - a) : 0;
}

TEST_F(RaceRun, WavHasCountdownEngineLapAndFinishSounds)
{
    // PgDn held during the countdown turns the music down, leaving the effects alone.
    const std::string script = script_file(dir, "1 key Page Down down\n200 key Page Down up\n9000 quit\n");
    const std::string wav = dir + "/race.wav";
    RUN_RESULT r = race(script, {"ZORVEX_AUTOPILOT=1", "ZORVEX_AUDIO_OUT=" + wav});
    ASSERT_EQ(r.code, 0) << r.err;
    int rate = 0;
    const std::vector<int16_t> s = wav_left(read_text_file(wav), &rate);
    ASSERT_GT(rate, 0);
    const double idle = rms(s, 0.2, 0.6, rate);
    ASSERT_GT(idle, 100.0); // the engine idles from the start
    // Beeps one and two seconds in, the start sound at three.
    EXPECT_GT(rms(s, 1.05, 0.2, rate), 2 * idle);
    EXPECT_GT(rms(s, 2.05, 0.2, rate), 2 * idle);
    EXPECT_GT(rms(s, 3.0, 0.2, rate), 1.5 * idle);
    // The beeps sound at 880 Hz for about a quarter of a second, the start sound at 1320 Hz:
    // each clearly above what the idle engine has at that frequency and at a third of it.
    for (double beep : {1.0, 2.0}) {
        const double at = tone(s, beep + 0.05, 0.2, rate, 880);
        EXPECT_GT(at, 10 * tone(s, 0.2, 0.6, rate, 880)) << "beep at " << beep << " s";
        EXPECT_GT(at, 5 * tone(s, beep + 0.05, 0.2, rate, 880 / 3.0)) << "beep at " << beep << " s";
        EXPECT_LT(tone(s, beep + 0.45, 0.2, rate, 880), 0.1 * at) << "beep at " << beep << " s ended";
    }
    const double start = tone(s, 3.05, 0.2, rate, 1320);
    EXPECT_GT(start, 10 * tone(s, 0.2, 0.6, rate, 1320));
    EXPECT_GT(start, 5 * tone(s, 3.05, 0.2, rate, 1320 / 3.0));
    // The engine sounds higher at racing speed than at rest.
    EXPECT_GT(crossings_per_second(s, 12, 6, rate), 1.4 * crossings_per_second(s, 0.2, 0.6, rate));
    // The lap and finish sounds at the moments the laps ended (the clock starts at 3 s).
    const std::vector<int> laps = lap_times_of(r.out);
    ASSERT_EQ(laps.size(), 3u);
    double t = 3.0;
    for (int lap : laps) {
        t += lap / 100.0;
        double peak = 0;
        for (double w = t - 0.1; w < t + 0.2; w += 0.025)
            peak = std::max(peak, rms(s, w, 0.05, rate));
        EXPECT_GT(peak, 1.25 * rms(s, t - 1.5, 1.0, rate)) << "sound at " << t << " s";
    }
}

TEST_F(RaceRun, AutopilotWithoutScriptTimesTheRaceInSteps)
{
    // One step per frame as fast as the machine draws: the times count the steps.
    const RUN_RESULT a = race("", {"ZORVEX_AUTOPILOT=1"}, {"-nosync"});
    const RUN_RESULT b = race("", {"ZORVEX_AUTOPILOT=1"}, {"-nosync"});
    ASSERT_EQ(a.code, 0) << a.err;
    ASSERT_EQ(b.code, 0) << b.err;
    EXPECT_EQ(lap_times_of(a.out).size(), 3u);
    EXPECT_EQ(lap_times_of(a.out), lap_times_of(b.out));
}

TEST_F(RaceRun, EscOpensTheMenuAndQuitEndsTheRace)
{
    const std::string script = script_file(dir, "400 press Escape\n410 shot " + dir + "/menu.png\n420 press Q\n2000 quit\n");
    RUN_RESULT r = race(script, {"ZORVEX_AUTOPILOT=1"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir + "/menu.png"));
    EXPECT_NE(r.out.find("Race not finished (0 of 3 laps)"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("time"), std::string::npos) << "ended by the choice, not the script's time-out";
}

TEST_F(RaceRun, MissingTrackIsAFatalError)
{
    const std::string script = script_file(dir, "100 quit\n");
    RUN_RESULT r = race(script, {}, {}, "nothere.asc");
    EXPECT_EQ(r.code, 255);
    EXPECT_NE((r.out + r.err).find("File <nothere.asc> not found!"), std::string::npos) << r.out << r.err;
}

TEST(RaceObjects, ASceneWithoutRoadOrRadarIsRefused)
{
    // The report goes to standard output; the death test reads standard error.
    free_object_mem();
    EXPECT_EXIT(
        {
            ::dup2(2, 1);
            std::atexit(print_fault);
            find_race_objects();
        },
        ::testing::ExitedWithCode(255), "race, Line [0-9]+: The track has no object \"Road\"");
    ASSERT_TRUE(grow_object_list());
    object_list.objects[object_list.num_objects - 1] = *make_ring_road();
    std::snprintf(object_list.names[object_list.num_objects - 1].name, 20, "Road");
    EXPECT_EXIT(
        {
            ::dup2(2, 1);
            std::atexit(print_fault);
            find_race_objects();
        },
        ::testing::ExitedWithCode(255), "The track has no object \"Radar\"");
}

} // namespace
