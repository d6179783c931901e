// Replays: the file format (round trip, compactness, every kind of broken file with its own
// message), the atomic write, and end to end: an autopilot race recorded by the race runner
// and played back by the program gives the live race's frames at the same ticks and its lap
// times; pausing, stepping and jumping land on identical frames.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/replay.h"
#include "replay_sample.h"
#include "mylib/pngshot.h"
#include "run_program.h"
#include "scripted_run.h"

namespace {

std::vector<uint8_t> with(std::vector<uint8_t> b, size_t at, uint8_t v)
{
    b[at] = v;
    return b;
}

TEST(ReplayFile, RoundTripKeepsEveryField)
{
    const REPLAY r = sample();
    const std::vector<uint8_t> bytes = encode_replay(r);
    REPLAY back;
    std::string msg;
    ASSERT_TRUE(decode_replay(bytes.data(), bytes.size(), &back, &msg)) << msg;
    EXPECT_EQ(back.frames, r.frames);
    EXPECT_EQ(back.steps, r.steps);
    EXPECT_EQ(back.clocks, r.clocks);
    EXPECT_EQ(back.track_hash, r.track_hash);
    EXPECT_EQ(back.car_hash, r.car_hash);
    EXPECT_EQ(back.car, 1);
    EXPECT_EQ(back.laps, 3);
    EXPECT_EQ(back.lap_times[2], 1190u);
    EXPECT_EQ(back.race_time, 3624u);
    EXPECT_STREQ(back.program, "0.9");
    EXPECT_EQ(back.view.clip_h, 1200.0f);
    // Runs keep it small: 862 stream entries in well under a tenth of that many bytes.
    EXPECT_LT(bytes.size(), size_t(REPLAY_HEADER_BYTES) + 200);
}

TEST(ReplayFile, EveryBrokenFileGetsItsOwnMessage)
{
    const std::vector<uint8_t> good = encode_replay(sample());
    std::vector<uint8_t> newer = good;
    newer[4] = uint8_t(REPLAY_VERSION + 1);
    std::vector<uint8_t> flipped = good;
    flipped[good.size() - 3] ^= 0x10;
    std::vector<uint8_t> header_flip = good;
    header_flip[40] ^= 1;
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    REPLAY bad_car = sample();
    bad_car.car = 7;
    REPLAY no_steps = sample();
    no_steps.steps.push_back(0); // one step more than the frames ran
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"empty", {}, "too short"},
        {"magic only", {good.begin(), good.begin() + 4}, "too short"},
        {"wrong magic", with(good, 0, 'X'), "not a Zorvex replay"},
        {"newer version", newer, "newer version"},
        {"truncated header", {good.begin(), good.begin() + 60}, "cut short in its header"},
        {"truncated controls", {good.begin(), good.end() - 5}, "controls are incomplete"},
        {"flipped byte in the controls", flipped, "controls checksum"},
        {"flipped byte in the header", header_flip, "header checksum"},
        {"bytes after the end", longer, "after its end"},
        {"impossible car", encode_replay(bad_car), "header values"},
        {"frames and steps disagree", encode_replay(no_steps), "disagree"},
    };
    for (const auto& c : cases) {
        REPLAY r;
        std::string msg;
        EXPECT_FALSE(decode_replay(c.bytes.data(), c.bytes.size(), &r, &msg)) << c.name;
        EXPECT_NE(msg.find(c.message), std::string::npos) << c.name << ": " << msg;
    }
}

TEST(ReplayFile, FailedWriteLeavesTheOldFile)
{
    const std::string dir = make_temp_dir("replay");
    const std::string path = dir + "/last.rpl";
    std::string msg;
    ASSERT_TRUE(write_replay_file(path.c_str(), sample(), &msg)) << msg;
    const std::string before = read_text_file(path);
    // A folder the temporary file cannot be made in: the write fails and says so.
    ::chmod(dir.c_str(), 0500);
    REPLAY other = sample();
    other.race_time = 1;
    const bool wrote = write_replay_file(path.c_str(), other, &msg);
    ::chmod(dir.c_str(), 0700);
    if (::geteuid() != 0) {
        EXPECT_FALSE(wrote);
        EXPECT_NE(msg.find("Cannot write the replay"), std::string::npos) << msg;
        EXPECT_EQ(read_text_file(path), before);
    }
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    std::filesystem::remove_all(dir);
}

// ---- end to end ----

const std::string RACERUN = std::string(ZV_BINARY_DIR) + "/racerun";

// Pixels that differ between two 320 x 200 shots, leaving out the replay sign (bottom left
// of the view) and the dashboard's race-time digits, which differ only by the sign.
int differing(const std::string& a, const std::string& b)
{
    PNG p(a), q(b);
    if (!p.px || !q.px || p.w != q.w || p.h != q.h)
        return -1;
    int n = 0;
    for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++) {
            const bool sign = y >= 138 && y < 150 && x < 200;
            if (!sign && p.px[y * p.w + x] != q.px[y * p.w + x])
                n++;
        }
    return n;
}

int nonblack(const std::string& a)
{
    PNG p(a);
    int n = 0;
    for (int i = 0; p.px && i < p.w * 150; i++)
        n += p.px[i] != 0;
    return n;
}

class ReplayRun : public ::testing::Test {
protected:
    static std::string dir, live_out;
    static RUN_RESULT live;
    static void SetUpTestSuite()
    {
        dir = make_temp_dir("replayrun");
        std::string script = "300 shot " + dir + "/live300.png\n1500 shot " + dir + "/live1500.png\n2600 shot " +
                             dir + "/live2600.png\n";
        // Frames around the places the speed test pauses at.
        for (int t : {30, 31, 32, 33, 34, 35, 36, 37, 38, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215})
            script += std::to_string(t) + " shot " + dir + "/live" + std::to_string(t) + ".png\n";
        write_file(dir + "/live.script", script + "9000 quit\n");
        std::vector<std::string> env = HEADLESS;
        env.push_back("ZORVEX_AUTOPILOT=1");
        env.push_back("ZORVEX_SCRIPT=" + dir + "/live.script");
        live = run_program(RACERUN, {"circuit.asc", "-car1", "-record", dir + "/race.rpl"}, ZV_GAME_DIR, env);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(dir); }

    RUN_RESULT replay(const std::string& script, const std::string& file)
    {
        write_file(dir + "/replay.script", script);
        std::vector<std::string> env = HEADLESS;
        env.push_back("ZORVEX_SCRIPT=" + dir + "/replay.script");
        return run_program(ZV_PROGRAM, {"circuit.asc", "-replay", file}, ZV_GAME_DIR, env);
    }
    std::string shot(const char* name) const { return dir + "/" + name + ".png"; }
};
std::string ReplayRun::dir, ReplayRun::live_out;
RUN_RESULT ReplayRun::live;

TEST_F(ReplayRun, PlaybackShowsTheLiveFramesAndVerifiesTheTimes)
{
    ASSERT_EQ(live.code, 0) << live.err;
    ASSERT_TRUE(std::filesystem::exists(dir + "/race.rpl")) << live.out << live.err;
    EXPECT_LT(std::filesystem::file_size(dir + "/race.rpl"), 16000u);
    const RUN_RESULT r = replay("300 shot " + shot("r300") + "\n1500 shot " + shot("r1500") + "\n2600 shot " +
                                    shot("r2600") + "\n2610 press Escape\n2700 quit\n",
                                dir + "/race.rpl");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("differently"), std::string::npos) << r.err;
    // The re-simulated times, printed as the race runner prints the live race's.
    const size_t lap = live.out.find("Lap 1:"), end = live.out.find("Best lap:");
    ASSERT_NE(lap, std::string::npos) << live.out;
    EXPECT_NE(r.out.find(live.out.substr(lap, end - lap)), std::string::npos) << r.out;
    for (int t : {300, 1500, 2600}) {
        const std::string a = dir + "/live" + std::to_string(t) + ".png";
        const std::string b = shot(("r" + std::to_string(t)).c_str());
        EXPECT_GT(nonblack(b), 20000) << t;
        EXPECT_EQ(differing(a, b), 0) << t;
    }
}

TEST_F(ReplayRun, PauseStepAndJumpsLandOnIdenticalFrames)
{
    ASSERT_TRUE(std::filesystem::exists(dir + "/race.rpl"));
    const RUN_RESULT r = replay("1500 press Space\n"
                                "1502 shot " + shot("p") + "\n"
                                "1503 press Page Down\n"
                                "1505 shot " + shot("ahead") + "\n"
                                "1506 press Page Up\n"
                                "1508 shot " + shot("back") + "\n"
                                "1509 press Right\n"
                                "1511 press Left\n"
                                "1513 shot " + shot("stepped") + "\n"
                                "1514 press Home\n"
                                "1516 press End\n"
                                "1518 press Home\n"
                                "1520 press Page Down\n"
                                "1522 press Page Down\n"
                                "1524 press Page Down\n"
                                "1526 shot " + shot("jumped") + "\n"
                                "1530 press Escape\n1600 quit\n",
                                dir + "/race.rpl");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_GT(differing(shot("p"), shot("ahead")), 1000);
    EXPECT_EQ(differing(shot("p"), shot("back")), 0);
    EXPECT_EQ(differing(shot("p"), shot("stepped")), 0);
    // Home, End, Home and three jumps forward still show a drawn frame.
    EXPECT_GT(nonblack(shot("jumped")), 20000);
}

TEST_F(ReplayRun, InRaceMenuPauseReplaysWithTheSameTimesAndFrames)
{
    // The menu opened for a while in the second lap and left with Continue.
    write_file(dir + "/menu.script", "1400 press Escape\n1500 press C\n1700 shot " + dir +
                                         "/menu_live.png\n9000 quit\n");
    std::vector<std::string> env = HEADLESS;
    env.push_back("ZORVEX_AUTOPILOT=1");
    env.push_back("ZORVEX_SCRIPT=" + dir + "/menu.script");
    const RUN_RESULT l = run_program(RACERUN, {"circuit.asc", "-car1", "-record", dir + "/menu.rpl"}, ZV_GAME_DIR, env);
    ASSERT_EQ(l.code, 0) << l.err;
    const size_t lap = l.out.find("Lap 1:"), end = l.out.find("Best lap:");
    ASSERT_NE(lap, std::string::npos) << l.out;
    // The replay has no menu: the pause's 100 ticks are not in it.
    const RUN_RESULT r = replay("1600 shot " + shot("menu_replay") + "\n1610 press Escape\n1700 quit\n", dir + "/menu.rpl");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(l.out.substr(lap, end - lap)), std::string::npos) << r.out << r.err;
    EXPECT_EQ(differing(dir + "/menu_live.png", shot("menu_replay")), 0);
}

// The frame of the live race a paused replay shows (its tick), or -1.
int live_frame_like(const std::string& dir, const std::string& shot, int from, int to)
{
    for (int t = from; t <= to; t++)
        if (differing(dir + "/live" + std::to_string(t) + ".png", shot) == 0)
            return t;
    return -1;
}

TEST_F(ReplayRun, SpeedsRunTheirShareOfFramesPerRetrace)
{
    ASSERT_TRUE(std::filesystem::exists(dir + "/race.rpl"));
    // 4x for 50 retraces after 10 at 1x: about frame 210; 1/4x for 100 retraces: about 35.
    const struct {
        const char* key;
        int pause_at, from, to;
    } cases[] = {{"5", 60, 205, 215}, {"1", 110, 30, 38}};
    for (const auto& c : cases) {
        const RUN_RESULT r = replay(std::string("10 press ") + c.key + "\n" + std::to_string(c.pause_at) +
                                        " press Space\n" + std::to_string(c.pause_at + 2) + " shot " +
                                        shot("speed") + "\n" + std::to_string(c.pause_at + 3) +
                                        " press Escape\n" + std::to_string(c.pause_at + 50) + " quit\n",
                                    dir + "/race.rpl");
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NE(live_frame_like(dir, shot("speed"), c.from, c.to), -1) << c.key;
    }
}

TEST_F(ReplayRun, BrokenOrForeignReplaysAreRefusedWithTheirMessage)
{
    ASSERT_TRUE(std::filesystem::exists(dir + "/race.rpl"));
    REPLAY rec;
    std::string msg;
    ASSERT_TRUE(read_replay_file((dir + "/race.rpl").c_str(), &rec, &msg)) << msg;
    const std::string good = read_text_file(dir + "/race.rpl");
    REPLAY other_track = rec, other_car = rec, other_times = rec;
    other_track.track_hash ^= 1;
    other_car.car_hash ^= 1;
    other_times.lap_times[1] += 1;
    ASSERT_TRUE(write_replay_file((dir + "/track.rpl").c_str(), other_track, &msg));
    ASSERT_TRUE(write_replay_file((dir + "/car.rpl").c_str(), other_car, &msg));
    ASSERT_TRUE(write_replay_file((dir + "/times.rpl").c_str(), other_times, &msg));
    write_file(dir + "/empty.rpl", "");
    write_file(dir + "/cut.rpl", good.substr(0, good.size() / 2));
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"empty.rpl", "too short"},
        {"cut.rpl", "controls are incomplete"},
        {"missing.rpl", "Cannot open the replay"},
        {"track.rpl", "another track"},
        {"car.rpl", "another car file"},
        {"times.rpl", "runs differently"},
    };
    for (const auto& c : cases) {
        const RUN_RESULT r = replay("100 quit\n", dir + "/" + c.file);
        EXPECT_EQ(r.code, 0) << c.file << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.file << ": " << r.err;
    }
}

} // namespace
