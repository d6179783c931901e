// Renderer regression: a scene of textured, lit, masked and flat objects, partly behind the
// near plane, rendered at 320 x 150 (with the race background) and 320 x 200. The frame's
// checksum must match tests/fixtures/render_scene.sum; ZV_REFRESH_RENDER=1 rewrites that file
// and the pictures in tests/screenshots/ on purpose. The PNGs of every run are written to the
// build folder for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "3d_clip.h"
#include "3d_draw.h"
#include "3d_img.h"
#include "3d_trans.h"
#include "mylib/pngshot.h"
#include "render_frame.h"
#include "render_scene.h"

namespace {

using namespace render_test;

const std::string sums_path = std::string(ZV_SOURCE_DIR) + "/tests/fixtures/render_scene.sum";

uint64_t checksum(const uint8_t* p, size_t n)
{
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; i++)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

std::map<std::string, std::string> read_sums()
{
    std::map<std::string, std::string> sums;
    std::ifstream in(sums_path);
    std::string key, value;
    while (in >> key >> value)
        sums[key] = value;
    return sums;
}

void write_sums(const std::map<std::string, std::string>& sums)
{
    std::ofstream out(sums_path);
    for (const auto& [k, v] : sums)
        out << k << " " << v << "\n";
}

// The race background: a sky ramp over a band of hills, 512 pixels repeated.
std::vector<uint8_t> background()
{
    std::vector<uint8_t> pic(HINTERGR_WIDTH * HINTERGR_ROWS);
    for (int r = 0; r < HINTERGR_ROWS; r++)
        for (int c = 0; c < HINTERGR_WIDTH; c++) {
            const int x = c % HINTERGR_FILE_WIDTH;
            const int hill = 150 + int(18 * std::sin(x * 0.0491) + 9 * std::sin(x * 0.173));
            pic[r * HINTERGR_WIDTH + c] =
                uint8_t(r > hill ? 80 + 6 + ((r - hill) / 12 % 8) : 192 + std::min(15, r / 12));
        }
    return pic;
}

struct Scene : SCENE_MATERIALS {
    MATERIAL red = color_material(MAT_CONSTANT_COLOR, 52);
    MATERIAL sign = color_material(MAT_CONSTANT_COLOR_NO_Z, 184);
    MATERIAL plain{}; // no known type: default lighting

    // World space: y down, the ground at y = 80; the eye at (0, -60, -350) looks down and
    // to the left. The wall beside the eye is cut by the near and the left plane.
    Scene()
    {
        add_ground("ground", -800, -600, 16, 16, 100, 80, &ground, 255);
        add_box("wall", vec(-75, 30, -320), vec(45, 50, 80), &brick, 128);
        add_box("lit box", vec(150, 20, 150), vec(60, 60, 60), &lit_blue);
        add_box("red box", vec(-100, 40, 300), vec(40, 40, 40), &red);
        add_box("plain box", vec(-420, 0, 420), vec(50, 80, 50), &plain);
        add_panel("grate", 60, 260, -70, 80, 60, &grate, 512);  // in front of the lit box
        add_panel("fence", -220, 40, 0, 80, 220, &fence, 384);  // in front of the red box
        add_panel("sign", -60, 40, -70, -30, 500, &sign, 1);   // drawn without depth
    }
    ~Scene() { clear_scene(); }
};

// Renders the scene into a fresh w x h frame and returns the frame's checksum.
uint64_t render(int w, int h, int mode, const std::vector<uint8_t>& shades)
{
    make_frame(w, h, shades.data());
    CLIP_V = 10.0f;
    CLIP_H = 1200.0f;
    init_clip_vol();
    detail_level = 3;
    show_all_objects = 1;
    frames = 5;
    display_mode = mode;
    game_hgr_rot = 200;
    const ANGLE a = {{0.3f, 0.15f, 0.0f}};
    init_3d_transformation();
    do_3d_transformation(a, vec(0, 60, 350), vec(0, 0, -256), EVECTOR1);
    finish_3d_transformation();
    init_screen_background();
    draw_world();
    return checksum(scr_buffer, size_t(w) * h);
}

TEST(RenderScene, FramesMatchTheReference)
{
    std::vector<uint8_t> shades(SHADE_TAB_BYTES);
    build_shade_table(pal, shades.data());
    std::vector<uint8_t> sky = background();
    hintergr = sky.data();
    Scene scene;
    const bool refresh = std::getenv("ZV_REFRESH_RENDER") != nullptr;
    std::map<std::string, std::string> sums = read_sums();
    struct View {
        int w, h, mode;
    } views[] = {{320, 150, 2}, {320, 200, 1}};
    for (const View& v : views) {
        const uint64_t sum = render(v.w, v.h, v.mode, shades);
        const std::string key = std::to_string(v.w) + "x" + std::to_string(v.h);
        const std::string png = "render_scene_" + key + ".png";
        EXPECT_TRUE(write_png_indexed((std::string(ZV_BINARY_DIR) + "/" + png).c_str(), scr_buffer,
                                      v.w, v.h, pal));
        // Every face kind must have reached the frame.
        int seen[256] = {};
        for (int i = 0; i < v.w * v.h; i++)
            seen[scr_buffer[i]]++;
        EXPECT_GT(seen[52], 100) << "red box";
        EXPECT_GT(seen[184], 100) << "sign";
        EXPECT_GT(cur_clip_buffer, 0) << "nothing was cut";
        std::ostringstream hex;
        hex << std::hex << sum;
        if (refresh) {
            sums[key] = hex.str();
            write_png_indexed((std::string(ZV_SOURCE_DIR) + "/tests/screenshots/" + png).c_str(),
                              scr_buffer, v.w, v.h, pal);
        } else {
            EXPECT_EQ(sums[key], hex.str()) << key << ": the picture changed; look at "
                                            << ZV_BINARY_DIR << "/" << png
                                            << " and refresh with ZV_REFRESH_RENDER=1 if it is right";
        }
    }
    if (refresh)
        write_sums(sums);
    hintergr = nullptr;
}

// Random faces all around the eye (behind it, across every plane, very near and very far)
// under random views: every frame is drawn inside the buffers (the sanitizer build checks
// each access), and each depth entry holds a tag of a frame already drawn.
TEST(RenderScene, RandomScenesStayInsideTheFrame)
{
    std::vector<uint8_t> shades(SHADE_TAB_BYTES);
    build_shade_table(pal, shades.data());
    const std::vector<uint8_t> tex = checker_texture(80, 32);
    const std::vector<uint8_t> mask = grating_texture(176);
    MATERIAL mats[] = {material(MAT_CONSTANT_TEXTURE, tex.data()), material(MAT_FLAT_TEXTURE, tex.data(), 40.0f),
                       material(MAT_CONSTANT_MASKED_TEXTURE, mask.data()),
                       material(MAT_FLAT_MASKED_TEXTURE, mask.data(), 9.0f), color_material(MAT_CONSTANT_COLOR, 52),
                       color_material(MAT_CONSTANT_COLOR_NO_Z, 184), lit_color_material(119.5f, 7.0f), MATERIAL{}};
    uint32_t seed = 12345;
    auto rnd = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(seed >> 8) / float(1 << 24);
    };
    for (int o = 0; o < 40; o++) {
        std::vector<VECTOR> p;
        const float cx = rnd(-600, 600), cy = rnd(-300, 300), cz = rnd(-700, 1500), size = rnd(1, 900);
        for (int i = 0; i < 6; i++)
            p.push_back(vec(cx + rnd(-size, size), cy + rnd(-size, size), cz + rnd(-size, size)));
        OBJECT* obj = add_object("random", p);
        for (int f = 0; f < 6; f++) {
            MATERIAL* m = &mats[int(rnd(0, 7.99f))];
            const float t = rnd(-600, 600);
            if (f % 2)
                add_face(obj, {{f, t, 0}, {(f + 1) % 6, 0, t}, {(f + 2) % 6, t, t}}, m);
            else
                add_face(obj, {{f, 0, 0}, {(f + 1) % 6, t, 0}, {(f + 3) % 6, t, t}, {(f + 5) % 6, 0, t}}, m);
        }
        finish_object(obj);
    }
    for (const int h : {150, 200, 75}) {
        make_frame(320, 200, shades.data());
        GSCREEN_HEIGHT = float(h);
        GSCREEN_CENTERY = h == 75 ? 37.0f : float((h - 2) / 2);
        ZOOM_Y = h == 75 ? 0.5f : 1.0f;
        CLIP_H = 1200.0f;
        init_clip_vol();
        display_mode = 1;
        frames = 0;
        for (int f = 0; f < 60; f++) {
            const ANGLE a = {{rnd(-3.2f, 3.2f), rnd(-3.2f, 3.2f), rnd(-3.2f, 3.2f)}};
            init_3d_transformation();
            do_3d_transformation(a, vec(rnd(-200, 200), rnd(-200, 200), rnd(-200, 200)), EVECTOR, EVECTOR1);
            finish_3d_transformation();
            init_screen_background();
            draw_world();
            update_screen(0, 0);
        }
        for (int i = 0; i < 320 * 200; i++)
            ASSERT_LT(z_buffer[i] >> 21, 60u) << i;
    }
    clear_scene();
}

} // namespace
