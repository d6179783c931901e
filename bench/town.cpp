// bench_town: renders the shared benchmark town (peer-bench's scene/ folder: town.asc, the
// palette, four raw 256 x 256 textures and a camera path) along its 300 cameras at 320 x 150
// and times every frame. It speaks the peer harness's product contract:
//   bench_town --scene DIR --reps N --warmup N --times FILE [--frames N] [--no-count]
// writes one frame time in microseconds per line to FILE (reps x cameras, in camera order)
// and prints "RESULT pixels_per_frame=.. cpu_us_per_frame=.. tris_submitted=.. ...".
// Further options: --snap DIR writes frame_000/100/200 (and every 100th) as PNG through the
// scene's palette; --check HEX exits with 1 when the checksum of all frames differs; --loops
// picks the loops (plain everywhere, or pext: the span loops with the bit-extract instruction
// and the vector loops of spans and points where the processor has them).
//
// The scene is read with our ASC reader; its materials are constant textures (the masked one
// a constant masked texture), so the frames are unlit like the harness's main rows. A frame
// is timed from the start of the transformation to the end of update_screen: the sky fill,
// transformation, clipping, projection, drawing and the copy to the screen memory; the 8-bit
// frame is not converted to RGB. Our depth buffer needs no clearing (frame tags).
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "3d_clip.h"
#include "3d_draw.h"
#include "3d_fil_a.h"
#include "3d_fill.h"
#include "3d_io.h"
#include "3d_trans.h"
#include "3d_vecs.h"
#include "frame.h"
#include "mylib/display.h"
#include "mylib/errors.h"
#include "mylib/pngshot.h"
#include "mylib/vgaio.h"
#include "scene.h"

namespace {

constexpr int WIDTH = 320, HEIGHT = 150;

struct OPTIONS {
    std::string scene, times, snap;
    int reps = 5, warmup = 1, frames = 0;
    bool count = true;
    std::string check;
    std::string loops; // plain or pext; empty: what the processor has
};

struct CAMERA {
    double x, y, z, yaw; // world position (Z up) and heading in degrees from +X
};

[[noreturn]] void usage(const char* why)
{
    std::fprintf(stderr, "bench_town: %s\nusage: bench_town --scene DIR --reps N --warmup N --times FILE "
                         "[--frames N] [--no-count] [--snap DIR] [--check HEX] [--loops plain|pext]\n",
                 why);
    std::exit(2);
}

OPTIONS parse(int argc, char** argv)
{
    OPTIONS o;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                usage(("missing value of " + a).c_str());
            return argv[++i];
        };
        if (a == "--scene")
            o.scene = value();
        else if (a == "--reps")
            o.reps = std::atoi(value().c_str());
        else if (a == "--warmup")
            o.warmup = std::atoi(value().c_str());
        else if (a == "--times")
            o.times = value();
        else if (a == "--frames")
            o.frames = std::atoi(value().c_str());
        else if (a == "--no-count")
            o.count = false;
        else if (a == "--snap")
            o.snap = value();
        else if (a == "--check")
            o.check = value();
        else if (a == "--loops")
            o.loops = value();
        else
            usage(("unknown option " + a).c_str());
    }
    if (o.scene.empty())
        usage("--scene is required");
    return o;
}

std::vector<uint8_t> read_file(const std::string& path, size_t size)
{
    std::vector<uint8_t> data(size);
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f || std::fread(data.data(), 1, size, f) != size) {
        std::fprintf(stderr, "bench_town: cannot read %zu bytes of %s\n", size, path.c_str());
        std::exit(1);
    }
    std::fclose(f);
    return data;
}

// The library the scene's faces name: entry 0 the default colour, then one constant texture
// material per line of materials.txt ("name file masked").
void load_materials(const std::string& dir, std::vector<std::vector<uint8_t>>& textures)
{
    std::vector<MATERIAL> lib(1);
    std::strcpy(lib[0].material_name, "grau");
    lib[0].flags = MAT_CONSTANT_COLOR;
    lib[0].color.i = 15;
    FILE* f = std::fopen((dir + "/materials.txt").c_str(), "r");
    if (!f)
        usage("no materials.txt in the scene folder");
    char name[64], file[64];
    int masked;
    textures.reserve(16);
    while (std::fscanf(f, "%63s %63s %d", name, file, &masked) == 3) {
        textures.push_back(read_file(dir + "/" + file, 65536));
        MATERIAL m{};
        std::snprintf(m.material_name, sizeof m.material_name, "%.8s", name);
        std::snprintf(m.texture_name, sizeof m.texture_name, "%.8s", name);
        m.flags = masked ? MAT_CONSTANT_MASKED_TEXTURE : MAT_CONSTANT_TEXTURE;
        m.texture = textures.back().data();
        lib.push_back(m);
    }
    std::fclose(f);
    material_list = static_cast<MATERIAL*>(ZV_REALLOC(material_list, lib.size() * sizeof(MATERIAL)));
    std::memcpy(material_list, lib.data(), lib.size() * sizeof(MATERIAL));
    material_count = int32_t(lib.size());
}

std::vector<CAMERA> load_cameras(const std::string& dir)
{
    std::vector<CAMERA> cams;
    FILE* f = std::fopen((dir + "/camera_path.txt").c_str(), "r");
    if (!f)
        usage("no camera_path.txt in the scene folder");
    CAMERA c;
    while (std::fscanf(f, "%lf %lf %lf %lf", &c.x, &c.y, &c.z, &c.yaw) == 4)
        cams.push_back(c);
    std::fclose(f);
    return cams;
}

// World (X east, Y north, Z up) to camera space (x right, y down, z away from the eye at
// z = -256). A clip-space X of the right-hand distance makes the view 90 degrees wide; Y
// of the downward distance times CENTERX / CENTERY keeps the pixels square; clip-space Z is
// the distance along the heading, so near 10 and far 1200 are CLIP_V and CLIP_H.
MATRIX view_matrix(const CAMERA& c)
{
    const double a = c.yaw * M_PI / 180.0;
    const double right[3] = {std::sin(a), -std::cos(a), 0};
    const double down[3] = {0, 0, -1};
    const double fwd[3] = {std::cos(a), std::sin(a), 0};
    const double eye[3] = {c.x, c.y, c.z};
    const double kx = GSCREEN_CENTERX / 256.0;
    const double ky = GSCREEN_CENTERX * 1.2 / 256.0;
    const double* rows[3] = {right, down, fwd};
    const double scale[3] = {kx, ky, 1.0};
    MATRIX m{};
    for (int r = 0; r < 3; r++) {
        double t = 0;
        for (int k = 0; k < 3; k++) {
            m.m[r][k] = float(rows[r][k] * scale[r]);
            t -= rows[r][k] * eye[k];
        }
        m.m[r][3] = float(t * scale[r] - (r == 2 ? 256.0 : 0.0));
    }
    m.m[3][3] = 1.0f;
    return m;
}

MATRIX current_view;
uint8_t sky_index = 0;

uint64_t fnv(const uint8_t* p, size_t n, uint64_t h = 1469598103934665603ull)
{
    for (size_t i = 0; i < n; i++)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// The palette entry nearest the harness's clear colour (0.55, 0.72, 0.92).
uint8_t nearest_sky(const uint8_t* rgb)
{
    int best = 1, best_d = 1 << 30;
    for (int i = 1; i < 256; i++) {
        const int dr = rgb[3 * i] - 140, dg = rgb[3 * i + 1] - 184, db = rgb[3 * i + 2] - 235;
        const int d = dr * dr + dg * dg + db * db;
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return uint8_t(best);
}

// One frame: what the timer covers.
void render(const CAMERA& c)
{
    current_view = view_matrix(c);
    std::memset(scr_buffer, sky_index, size_t(WIDTH) * HEIGHT);
    init_3d_transformation();
    do_3d_transformation(EANGLE, EVECTOR, EVECTOR, EVECTOR1);
    finish_3d_transformation();
    draw_world();
    update_screen(0, 0);
}

// Pixels that passed the depth test (or mask) in one frame, object by object: the faces of
// one object of this scene never overlap on screen, so overdraw between objects counts as
// the harness's sample counter counts it.
long drawn_pixels(const CAMERA& c, long* faces_drawn)
{
    current_view = view_matrix(c);
    const size_t n = size_t(WIDTH) * HEIGHT;
    static std::vector<uint32_t> before(n);
    init_3d_transformation();
    do_3d_transformation(EANGLE, EVECTOR, EVECTOR, EVECTOR1);
    finish_3d_transformation();
    long drawn = 0;
    *faces_drawn = 0;
    show_all_objects = 0;
    for (uint32_t o = 0; o < object_list.num_objects; o++) {
        const OBJECT& obj = object_list.objects[o];
        if (obj.flags & 1)
            continue;
        for (uint32_t f = 0; f < obj.num_faces; f++)
            *faces_drawn += !(obj.faces[f].flags & 1);
        selected_object = int(o);
        std::memcpy(before.data(), z_buffer, n * 4);
        draw_world();
        for (size_t i = 0; i < n; i++)
            drawn += z_buffer[i] != before[i];
    }
    show_all_objects = 1;
    update_screen(0, 0);
    return drawn;
}

double cpu_seconds()
{
    rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + 1e-6 * double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
}

} // namespace

int main(int argc, char** argv)
{
    const OPTIONS opt = parse(argc, argv);
    setenv("ZORVEX_VIDEO", "null", 1);
    display_init();
    set_video_mode(MODE_320);

    GSCREEN_WIDTH = WIDTH;
    GSCREEN_HEIGHT = HEIGHT;
    GSCREEN_CENTERX = (WIDTH - 2) / 2;
    GSCREEN_CENTERY = (HEIGHT - 2) / 2;
    ZOOM_Y = 1.0f;
    alloc_frame_buffers();
    std::vector<uint8_t> shades(32 * 256);
    for (int i = 0; i < 32 * 256; i++)
        shades[size_t(i)] = uint8_t(i);
    shade_tab = shades.data();
    init_fill_pointers();
    if (!opt.loops.empty()) {
        if (opt.loops != "plain" && opt.loops != "pext")
            usage("--loops takes plain or pext");
        fill_use_pext = fill_use_pext && opt.loops == "pext";
        trans_use_vectors = trans_use_vectors && opt.loops == "pext";
    }
    display_mode = 1;
    CLIP_V = 10.0f;
    CLIP_H = 1200.0f;
    init_clip_vol();
    detail_level = 3;
    show_all_objects = 1;

    const std::vector<uint8_t> palette = read_file(opt.scene + "/palette.pal", 768);
    sky_index = nearest_sky(palette.data());
    uint8_t dac6[768];
    for (int i = 0; i < 768; i++)
        dac6[i] = uint8_t(palette[size_t(i)] >> 2);
    std::vector<std::vector<uint8_t>> textures;
    load_materials(opt.scene, textures);
    read_asc((opt.scene + "/town.asc").c_str());
    for (uint32_t o = 0; o < object_list.num_objects; o++)
        object_list.objects[o].matrix = &current_view;
    long faces = 0, triangles = 0;
    for (uint32_t o = 0; o < object_list.num_objects; o++)
        for (uint32_t f = 0; f < object_list.objects[o].num_faces; f++) {
            faces++;
            triangles += object_list.objects[o].faces[f].num - 2;
        }

    std::vector<CAMERA> cams = load_cameras(opt.scene);
    if (opt.frames > 0 && size_t(opt.frames) < cams.size())
        cams.resize(size_t(opt.frames));

    for (int w = 0; w < opt.warmup; w++)
        for (const CAMERA& c : cams)
            render(c);

    std::vector<double> us;
    us.reserve(cams.size() * size_t(opt.reps));
    const double cpu0 = cpu_seconds();
    for (int r = 0; r < opt.reps; r++)
        for (const CAMERA& c : cams) {
            const auto t0 = std::chrono::steady_clock::now();
            render(c);
            us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        }
    const double cpu_us = us.empty() ? 0 : (cpu_seconds() - cpu0) * 1e6 / double(us.size());

    if (!opt.times.empty()) {
        FILE* f = std::fopen(opt.times.c_str(), "w");
        if (!f)
            usage("cannot write the times file");
        for (double t : us)
            std::fprintf(f, "%.2f\n", t);
        std::fclose(f);
    }

    // Untimed: the frames' checksum (and pictures), then the drawn pixels.
    uint64_t sum = 1469598103934665603ull;
    for (size_t i = 0; i < cams.size(); i++) {
        render(cams[i]);
        sum = fnv(scr_buffer, size_t(WIDTH) * HEIGHT, sum);
        if (!opt.snap.empty() && i % 100 == 0) {
            char path[512];
            std::snprintf(path, sizeof path, "%s/frame_%03zu.png", opt.snap.c_str(), i);
            write_png_indexed(path, scr_buffer, WIDTH, HEIGHT, dac6);
        }
    }
    double px = -1, px_min = -1, px_max = -1, drawn_faces = 0;
    if (opt.count) {
        double total = 0;
        for (size_t i = 0; i < cams.size(); i++) {
            long nf = 0;
            const double d = double(drawn_pixels(cams[i], &nf));
            total += d;
            drawn_faces += double(nf);
            px_min = i == 0 || d < px_min ? d : px_min;
            px_max = i == 0 || d > px_max ? d : px_max;
        }
        px = total / double(cams.size());
        drawn_faces /= double(cams.size());
    }
    char hex[32];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(sum));
    std::printf("scene: %u objects, %ld faces (%ld triangles), %zu cameras, %d x %d\n",
                object_list.num_objects, faces, triangles, cams.size(), WIDTH, HEIGHT);
    std::printf("RESULT pixels_per_frame=%.0f pixels_min=%.0f pixels_max=%.0f cpu_us_per_frame=%.1f "
                "tris_submitted=%ld faces_drawn_per_frame=%.1f frames_checksum=%s\n",
                px, px_min, px_max, cpu_us, triangles, drawn_faces, hex);
    if (!opt.check.empty() && opt.check != hex) {
        std::fprintf(stderr, "bench_town: frames checksum %s, expected %s: the pictures changed\n", hex,
                     opt.check.c_str());
        return 1;
    }
    return 0;
}
