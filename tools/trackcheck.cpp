// trackcheck FILE.asc [--map OUT.png]: checks a race track the way the race will use it and
// prints a report. The file is loaded with the game's own reader, so run it in the game
// folder (materials are looked up in "material" there). Errors (the race would misbehave)
// make the exit code 1; warnings only advise. --map writes a top view of the road. The checks
// themselves are the game's (game/trackcheck), which the editor runs on its scene too.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "3d_io.h"
#include "3d_mat.h"
#include "3d_vecs.h"
#include "game/trackcheck.h"
#include "mylib/errors.h"
#include "mylib/pngshot.h"
#include "scene.h"

namespace {

constexpr float START_X = TRACK_START_X, START_Y = TRACK_START_Y;

// A top view: road elements in grey with every tenth in blue, the other faces of the road in
// green, the start point in red and the cameras in yellow.
void write_map(const char* path)
{
    OBJECT* road = find_object_by_name("Road");
    if (!road) return;
    const int W = 800, H = 800;
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (uint32_t i = 0; i < road->num_points; i++) {
        x0 = std::min(x0, road->vectors[i].p[0]);
        x1 = std::max(x1, road->vectors[i].p[0]);
        y0 = std::min(y0, road->vectors[i].p[1]);
        y1 = std::max(y1, road->vectors[i].p[1]);
    }
    float k = 0.9f * std::min(W / (x1 - x0 + 1), H / (y1 - y0 + 1));
    std::vector<uint32_t> px(W * H, 0x204020);
    auto put = [&](float x, float y, uint32_t c) {
        int sx = int(W / 2 + (x - (x0 + x1) / 2) * k), sy = int(H / 2 - (y - (y0 + y1) / 2) * k);
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++)
                if (sx + dx >= 0 && sx + dx < W && sy + dy >= 0 && sy + dy < H) px[(sy + dy) * W + sx + dx] = c;
    };
    int n = int(road->num_faces / 5);
    for (int pass = 0; pass < 2; pass++)
        for (int e = pass ? 0 : n; e < (pass ? n : int(road->num_faces)); e++)
            for (uint32_t c = 0; c < road->faces[e].num; c++) {
                const VECTOR& a = model_corner(road, e, c);
                const VECTOR& b = model_corner(road, e, (c + 1) % road->faces[e].num);
                uint32_t col = !pass ? 0x50a050 : e % 10 ? 0xa0a0a0 : 0x4060ff;
                for (int s = 0; s <= 20; s++) put(a.p[0] + (b.p[0] - a.p[0]) * s / 20, a.p[1] + (b.p[1] - a.p[1]) * s / 20, col);
            }
    for (int t = 0; t < 5; t++) put(START_X, START_Y + t * 1.6f, 0xff2020);
    for (int c = 0; c < camera_count; c++) put(-cameras[c].p[0], -cameras[c].p[1], 0xffff40);
    if (!write_png_rgb(path, px.data(), W, H)) std::printf("warning: cannot write the map\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: trackcheck FILE.asc [--map OUT.png]   (run in the game folder)\n");
        return 2;
    }
    std::atexit(print_fault);
    FILE* f = std::fopen(argv[1], "r");
    if (!f) {
        std::fprintf(stderr, "trackcheck: cannot open %s\n", argv[1]);
        return 2;
    }
    std::fclose(f);
    load_default_material();
    read_asc(argv[1]);
    std::printf("Track %s\n", argv[1]);
    const TRACK_REPORT r = check_track();
    for (const TRACK_FINDING& f : r.findings) std::printf("%s\n", finding_line(f).c_str());
    if (argc >= 4 && std::strcmp(argv[2], "--map") == 0) write_map(argv[3]);
    std::printf("%s: %d error(s), %d warning(s)\n", r.errors ? "BROKEN" : "OK", r.errors, r.warnings);
    return r.errors ? 1 : 0;
}
