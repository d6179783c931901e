// assets_test: the game's data as mkassets makes it: every file exists with the size and
// format its reader expects and loads through the program's own readers; the pictures use
// the colours every screen loads; the modules play long enough and loop; mkassets gives the
// same bytes twice; trackcheck passes the circuit and catches broken tracks.
#include <gtest/gtest.h>

#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "3d_img.h"
#include "3d_io.h"
#include "3d_mat.h"
#include "3d_sprte.h"
#include "fixture_files.h"
#include "ring_track.h"
#include "run_program.h"
#include "scene.h"

namespace {

const std::string GAME = ZV_GAME_DIR;
const std::string BIN = ZV_BINARY_DIR;

std::vector<uint8_t> bytes_of(const std::string& name)
{
    std::string s = read_text_file(GAME + "/" + name);
    return std::vector<uint8_t>(s.begin(), s.end());
}

unsigned be16(const std::vector<uint8_t>& b, size_t at) { return unsigned(b[at]) << 8 | b[at + 1]; }

TEST(Assets, HeaderlessFilesHaveTheirFixedSizes)
{
    struct {
        const char* name;
        size_t size;
    } files[] = {{"material/hintergr.raw", 155648}, {"data/panel.raw", 16000}, {"data/font_sm.raw", 350},
                 {"data/font_bi.raw", 770}, {"material/shadetab.dat", 8192}, {"data/highscor.hi", 264}};
    for (const auto& f : files) EXPECT_EQ(bytes_of(f.name).size(), f.size) << f.name;
    // And the race's own loaders take them.
    std::vector<uint8_t> bg(HINTERGR_WIDTH * HINTERGR_ROWS), panel(16000), pic(64000);
    ASSERT_TRUE(read_hintergr((GAME + "/material/hintergr.raw").c_str(), bg.data()));
    EXPECT_EQ(std::vector<uint8_t>(bg.begin() + 512, bg.begin() + 1024), std::vector<uint8_t>(bg.begin(), bg.begin() + 512));
    EXPECT_TRUE(read_raw((GAME + "/data/panel.raw").c_str(), panel.data(), panel.size()));
    EXPECT_TRUE(read_HSI_picture((GAME + "/data/flagge.raw").c_str(), pic.data(), pic.size(), nullptr));
}

// Pictures shown on the race and highscore screens may use only entries 1 .. 239 (0 too in
// sprites, where it is transparent): 240 and up are GUI colours there.
void expect_race_colours(const std::vector<uint8_t>& px, bool zero_ok, const std::string& what)
{
    for (size_t i = 0; i < px.size(); i++) {
        ASSERT_LT(px[i], 240) << what << " pixel " << i;
        if (!zero_ok) {
            ASSERT_NE(px[i], 0) << what << " pixel " << i;
        }
    }
}

TEST(Assets, PicturesAreHsiImagesOfTheirSize)
{
    struct {
        const char* name;
        unsigned w, h;
    } pics[] = {{"data/titel.raw", 640, 480}, {"data/flagge.raw", 320, 200}, {"data/highscor.raw", 320, 200}};
    for (const auto& p : pics) {
        std::vector<uint8_t> b = bytes_of(p.name);
        ASSERT_EQ(b.size(), 800 + size_t(p.w) * p.h) << p.name;
        EXPECT_EQ(be16(b, 8), p.w);
        EXPECT_EQ(be16(b, 10), p.h);
    }
    std::vector<uint8_t> flag = bytes_of("data/flagge.raw"), hs = bytes_of("data/highscor.raw");
    expect_race_colours({flag.begin() + 800, flag.end()}, false, "flagge");
    expect_race_colours({hs.begin() + 800, hs.end()}, false, "highscor");
    expect_race_colours(bytes_of("material/hintergr.raw"), false, "hintergr");
    expect_race_colours(bytes_of("data/panel.raw"), false, "panel");
}

TEST(Assets, BackgroundWrapsWithoutASeam)
{
    std::vector<uint8_t> bg = bytes_of("material/hintergr.raw");
    // Across the seam the picture changes no more than between neighbouring columns elsewhere.
    auto differ = [&](int a, int b) {
        int n = 0;
        for (int y = 0; y < HINTERGR_ROWS; y++) n += bg[y * 512 + a] != bg[y * 512 + b];
        return n;
    };
    int usual = 0;
    for (int x = 0; x < 511; x++) usual = std::max(usual, differ(x, x + 1));
    EXPECT_LE(differ(511, 0), usual);
}

TEST(Assets, SpritesLoadThroughReadHsi)
{
    const char* names[] = {"s_turn", "s_finish", "s_eckro", "s_eckru", "s_ecklo", "s_ecklu", "s_start1",
                           "s_start2", "s_start3", "s_start4", "s_rec", "s_font", "s_fontr", "s_zorvex",
                           "s_final", "s_car1", "s_car2", "s_desc1", "s_desc2", "s_desc3"};
    for (const char* n : names) {
        std::string path = GAME + "/data/" + n + ".raw";
        SPRITE s{};
        read_HSI(path.c_str(), &s);
        ASSERT_NE(s.data, nullptr) << n;
        EXPECT_GE(s.width, 5) << n;
        EXPECT_GE(s.height, 5) << n;
        std::vector<uint8_t> px(s.data, s.data + size_t(s.width * s.height));
        expect_race_colours(px, true, n);
        std::free(s.data);
    }
}

TEST(Assets, TextFontsHoldDigitsToZWithTheTimeSeparators)
{
    for (const char* n : {"s_font", "s_fontr"}) {
        SPRITE s{};
        read_HSI((GAME + "/data/" + n + ".raw").c_str(), &s);
        EXPECT_EQ(s.height, 7);
        EXPECT_GE(s.width, ('Z' - '0' + 1) * 5);
        // ';' and '<' (codes 59, 60) are drawn, and every glyph leaves its fifth column free.
        for (int code : {';', '<', '0', 'T'}) {
            int lit = 0;
            for (int y = 0; y < 7; y++)
                for (int x = 0; x < 5; x++) lit += s.data[y * int(s.width) + (code - 48) * 5 + x] != 0;
            EXPECT_GT(lit, 0) << char(code);
        }
        for (int g = 0; g <= 'Z' - '0'; g++)
            for (int y = 0; y < 7; y++) EXPECT_EQ(s.data[y * int(s.width) + g * 5 + 4], 0);
        std::free(s.data);
    }
}

// Digits are copied opaque and the one-pixel gaps between them are left as the panel has
// them: the panel must show the digit strips' background there and around the digits.
TEST(Assets, PanelDigitWindowsMatchTheDigitBackground)
{
    std::vector<uint8_t> panel = bytes_of("data/panel.raw"), big = bytes_of("data/font_bi.raw"),
                         small = bytes_of("data/font_sm.raw");
    uint8_t bg = big[0];
    EXPECT_EQ(small[0], bg);
    struct {
        int row, h;
        std::vector<int> columns; // background columns: before, between and after the digits
    } places[] = {
        {177, 11, {50, 58, 76, 94, 102}},   // race time: pairs at 51, 69, 87, 7 wide
        {166, 7, {62, 68, 82, 96, 102}},    // best lap: pairs at 63, 77, 91, 5 wide
        {181, 7, {161, 167, 173, 179}},     // speed: three digits at 162
    };
    for (const auto& p : places)
        for (int col : p.columns)
            for (int y = p.row; y < p.row + p.h; y++) EXPECT_EQ(panel[(y - 150) * 320 + col], bg) << "row " << y << " column " << col;
}

TEST(Assets, ShadingTableIsComputedFromThePalette)
{
    std::vector<uint8_t> want(SHADE_TAB_BYTES);
    build_shade_table(pal, want.data());
    EXPECT_EQ(bytes_of("material/shadetab.dat"), want);
}

TEST(Assets, HighscoresArePrefilledAndSorted)
{
    std::vector<uint8_t> b = bytes_of("data/highscor.hi");
    ASSERT_EQ(b.size(), 264u);
    auto time = [&](int r) { return uint32_t(b[r * 24 + 20]) | uint32_t(b[r * 24 + 21]) << 8 | uint32_t(b[r * 24 + 22]) << 16 | uint32_t(b[r * 24 + 23]) << 24; };
    for (int r = 0; r < 11; r++) {
        EXPECT_NE(std::memchr(&b[r * 24], 0, 20), nullptr) << r;
        EXPECT_GT(b[r * 24], 0) << r;
        EXPECT_GT(time(r), 0u) << r;
    }
    for (int r = 1; r < 5; r++) EXPECT_LE(time(r), time(r + 1));
    for (int r = 6; r < 10; r++) EXPECT_LE(time(r), time(r + 1));
    EXPECT_LT(time(1), time(6));
}

// ---- modules ----

struct MODULE_INFO {
    int instruments = 0, duration_ms = 0;
    std::vector<bool> loops;
    std::vector<int> loop_jump, peak; // step across the loop point, largest sample
};

MODULE_INFO module_info(const std::string& name)
{
    MODULE_INFO r;
    xmp_context c = xmp_create_context();
    if (xmp_load_module(c, (GAME + "/" + name).c_str()) == 0) {
        xmp_module_info mi;
        xmp_get_module_info(c, &mi);
        r.instruments = mi.mod->ins;
        r.duration_ms = mi.seq_data[0].duration;
        for (int i = 0; i < mi.mod->ins; i++) {
            const xmp_sample& s = mi.mod->xxs[mi.mod->xxi[i].sub[0].sid];
            r.loops.push_back((s.flg & XMP_SAMPLE_LOOP) != 0);
            const int16_t* d = reinterpret_cast<const int16_t*>(s.data);
            int peak = 0;
            for (int k = 0; k < s.len; k++) peak = std::max(peak, std::abs(int(d[k])));
            r.peak.push_back(peak);
            r.loop_jump.push_back(s.lpe > s.lps ? std::abs(int(d[s.lpe - 1]) - int(d[s.lps])) : 0);
        }
        xmp_release_module(c);
    }
    xmp_free_context(c);
    return r;
}

TEST(Assets, SongsLastOverAMinute)
{
    for (const char* n : {"data/proba.xm", "data/incident.xm"}) {
        MODULE_INFO m = module_info(n);
        EXPECT_GE(m.instruments, 4) << n;
        EXPECT_GE(m.duration_ms, 60000) << n;
    }
}

TEST(Assets, EffectBankHasEightSoundsWithLoopingEngineAndSkid)
{
    MODULE_INFO m = module_info("data/effects.xm");
    ASSERT_EQ(m.instruments, 8);
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(m.loops[i], i == 5 || i == 7) << "effect " << i + 1;
        // A loop that jumps clicks on every pass.
        EXPECT_LT(m.loop_jump[i], m.peak[i] / 8) << "effect " << i + 1;
    }
}

// ---- scenes, through the program's reader ----

class Scenes : public testing::Test {
protected:
    std::string old_cwd;
    void SetUp() override
    {
        old_cwd = std::filesystem::current_path();
        std::filesystem::current_path(GAME);
        replace_material_answer = 1;
        ASSERT_EQ(load_material("material\\grau.mat"), 1);
    }
    void TearDown() override
    {
        release_scene_and_default_material();
        std::filesystem::current_path(old_cwd);
    }
    OBJECT* find(const char* name)
    {
        for (uint32_t i = 0; i < object_list.num_objects; i++)
            if (std::strcmp(object_list.names[i].name, name) == 0) return &object_list.objects[i];
        return nullptr;
    }
};

TEST_F(Scenes, CarsFitTheCollisionOutlineAndStandOnTheGround)
{
    for (const char* file : {"ncar2.asc", "ncar4.asc", "ncar6.asc"}) {
        read_asc(file);
        for (const char* part : {"car", "Tire00", "Tire01", "Tire02", "Tire03"}) {
            OBJECT* o = find(part);
            ASSERT_NE(o, nullptr) << file << " " << part;
            for (uint32_t i = 0; i < o->num_points; i++) {
                EXPECT_GE(o->vectors[i].p[0], -108.0f) << file;
                EXPECT_LE(o->vectors[i].p[0], 108.0f) << file;
                EXPECT_GE(o->vectors[i].p[1], -83.91f) << file;
                EXPECT_LE(o->vectors[i].p[1], 246.83f) << file;
                EXPECT_GE(o->vectors[i].p[2], -0.01f) << file;
            }
        }
        // Right wheels on the right, rear ones at the rear axle.
        EXPECT_GT(find("Tire00")->center.p[0], 0);
        EXPECT_LT(find("Tire01")->center.p[0], 0);
        EXPECT_NEAR(find("Tire00")->center.p[1], 0, 1);
        EXPECT_GT(find("Tire02")->center.p[1], 100);
        free_object_mem();
    }
}

TEST_F(Scenes, ChopperAndSkidQuad)
{
    read_asc("chopper1.asc");
    EXPECT_NE(find("chopper"), nullptr);
    OBJECT* rotor = find("rotor1");
    ASSERT_NE(rotor, nullptr);
    EXPECT_NEAR(rotor->center.p[0], 0, 1); // turns about the model's z axis
    EXPECT_NEAR(rotor->center.p[1], 0, 1);
    EXPECT_NE(find("rotor2"), nullptr);
    free_object_mem();
    read_asc("track.asc");
    ASSERT_EQ(object_list.num_objects, 1u);
    EXPECT_EQ(object_list.objects[0].num_faces, 1u);
}

TEST_F(Scenes, CircuitHasTheRaceObjectsAndScenery)
{
    read_asc("circuit.asc");
    OBJECT* road = find("Road");
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(road->num_faces % 5, 0u);
    for (const char* n : {"Radar", "TV-MONITOR", "giant_w1", "donut"}) EXPECT_NE(find(n), nullptr) << n;
    EXPECT_GE(camera_count, 6);
    int per_level[4] = {};
    bool masked = false, lit_colour = false, grau = false;
    for (uint32_t o = 0; o < object_list.num_objects; o++) {
        const OBJECT& obj = object_list.objects[o];
        ASSERT_LE(obj.detail_level, 3u);
        per_level[obj.detail_level]++;
        for (uint32_t f = 0; f < obj.num_faces; f++) {
            const MATERIAL* m = obj.faces[f].material;
            masked |= m->flags == MAT_CONSTANT_MASKED_TEXTURE || m->flags == MAT_FLAT_MASKED_TEXTURE;
            lit_colour |= m->flags == MAT_FLAT_COLOR;
            grau |= m == &material_list[0];
        }
    }
    for (int l = 0; l < 4; l++) EXPECT_GT(per_level[l], 0) << "level " << l;
    EXPECT_TRUE(masked);
    EXPECT_TRUE(lit_colour);
    // The giant wheel turns about its pivot: its points lie around it.
    OBJECT* wheel = find("giant_w1");
    EXPECT_NEAR(wheel->center.p[0], 385.22f, 2);
    EXPECT_NEAR(wheel->center.p[1], 361.16f, 2);
    EXPECT_TRUE(grau);
}

// ---- mkassets and trackcheck as programs ----

TEST(Mkassets, SameBytesOnEveryRun)
{
    std::string a = make_temp_dir("mka"), b = make_temp_dir("mkb");
    ASSERT_EQ(run_program(BIN + "/mkassets", {a + "/out"}, a).code, 0);
    ASSERT_EQ(run_program(BIN + "/mkassets", {b + "/out"}, b).code, 0);
    int files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(a + "/out")) {
        if (!e.is_regular_file()) continue;
        std::string rel = std::filesystem::relative(e.path(), a + "/out").string();
        EXPECT_EQ(read_text_file(e.path().string()), read_text_file(b + "/out/" + rel)) << rel;
        EXPECT_EQ(read_text_file(e.path().string()), read_text_file(GAME + "/" + rel)) << rel;
        files++;
    }
    EXPECT_GT(files, 60);
    std::filesystem::remove_all(a);
    std::filesystem::remove_all(b);
}

class Trackcheck : public testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        dir = make_temp_dir("track");
        std::filesystem::create_symlink(GAME + "/material", dir + "/material");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    RUN_RESULT check(const std::string& text)
    {
        write_file(dir + "/t.asc", text);
        return run_program(BIN + "/trackcheck", {"t.asc"}, dir);
    }
};

TEST_F(Trackcheck, ShippedCircuitPasses)
{
    std::filesystem::create_symlink(GAME + "/circuit.asc", dir + "/circuit.asc");
    RUN_RESULT r = run_program(BIN + "/trackcheck", {"circuit.asc"}, dir);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("OK: 0 error(s), 0 warning(s)"), std::string::npos) << r.out;
}

TEST_F(Trackcheck, RingPassesAndEachFaultIsNamed)
{
    RUN_RESULT good = check(ring_text({}));
    ASSERT_EQ(good.code, 0) << good.out << good.err;
    struct {
        RING ring;
        const char* says;
    } cases[] = {
        {{.clockwise_corners = true}, "not convex and counter-clockwise"},
        {{.reversed = true}, "facing away from element 2"},
        {{.shift = 2}, "not on road element 3"},
        {{.gap = 5}, "do not share an edge"},
        {{.gap = 0}, "does not close"},
        {{.radar = false}, "no object \"Radar\""},
        {{.monitor_faces = 13}, "face 13 is its screen"},
        {{.n = 3}, "the race needs 4 to 300"},
    };
    for (const auto& c : cases) {
        RUN_RESULT r = check(ring_text(c.ring));
        EXPECT_EQ(r.code, 1) << c.says << "\n" << r.out << r.err;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.says << "\n" << r.out;
    }
}

} // namespace
