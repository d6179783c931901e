// bench_render: renders a fixed scene made here (a ground of lit texture quads running under
// the eye, textured, lit and masked objects beside and ahead of it: some 2,600 faces, cut by
// the near and side planes) at 320 x 150 with the race background and the null display, and
// prints frames per second, time per frame and per drawn pixel, and where the time goes.
// Usage: bench_render [frames] [plain]   (3000 frames by default, fewer under valgrind;
// "plain" uses the span loops without the bit-extract instruction)
#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "3d_clip.h"
#include "3d_draw.h"
#include "3d_fil_a.h"
#include "3d_img.h"
#include "3d_trans.h"
#include "3d_vecs.h"
#include "mylib/display.h"
#include "mylib/vgaio.h"
#include "tests/render_frame.h"
#include "tests/render_scene.h"

using namespace render_test;
using clock_type = std::chrono::steady_clock;

namespace {

// World space: y down, the ground at y = 80, the eye near (0, -50, -300) looking along +z.
void build_scene(SCENE_MATERIALS& m)
{
    add_ground("ground", -1200, -600, 48, 40, 50, 80, &m.ground, 255);
    for (int i = 0; i < 30; i++) {
        const float z = -280.0f + i * 60.0f;
        for (int side = -1; side <= 1; side += 2) {
            add_box("post", vec(side * (130.0f + (i % 3) * 20.0f), 40, z), vec(18, 40, 18),
                    i % 2 ? &m.brick : &m.lit_blue, 128);
            if (i % 3 == 0)
                add_panel("panel", side * 240.0f - 60, side * 240.0f + 60, -40, 80, z + 30,
                          side < 0 ? &m.grate : &m.fence, 256);
        }
    }
    for (int i = 0; i < 10; i++)
        add_box("block", vec(-60.0f + (i % 5) * 30.0f, 55, 200.0f + i * 90.0f), vec(12, 25, 12),
                &m.brick, 64);
}

uint32_t count_faces()
{
    uint32_t n = 0;
    for (uint32_t o = 0; o < object_list.num_objects; o++)
        n += object_list.objects[o].num_faces;
    return n;
}

ANGLE camera_angle(int frame)
{
    return ANGLE{{0.22f, 0.35f * std::sin(frame * 0.004f), 0.0f}};
}

const VECTOR camera_shift = {{0, 50, 300}};
const VECTOR camera_eye = {{0, 0, -256}};

double thread_cpu_ns();

// One race-like frame; adds the processor time of its phases to t.
void render_frame(int frame, double t[5])
{
    const double t0 = thread_cpu_ns();
    init_3d_transformation();
    do_3d_transformation(camera_angle(frame), camera_shift, camera_eye, EVECTOR1);
    const double t1 = thread_cpu_ns();
    finish_3d_transformation();
    const double t2 = thread_cpu_ns();
    init_screen_background();
    const double t3 = thread_cpu_ns();
    draw_world();
    const double t4 = thread_cpu_ns();
    update_screen(0, 0);
    const double t5 = thread_cpu_ns();
    t[0] += t1 - t0;
    t[1] += t2 - t1;
    t[2] += t3 - t2;
    t[3] += t4 - t3;
    t[4] += t5 - t4;
}

// The clipping share of the transformation: the same frame's faces brought to clip space
// again and cut, timed alone.
double time_clipping(int frame, int* cut)
{
    MATRIX m;
    create_rotation_matrix(&m, camera_angle(frame), EVECTOR1, camera_shift, camera_eye);
    init_3d_transformation();
    for (uint32_t o = 0; o < object_list.num_objects; o++) {
        OBJECT* obj = &object_list.objects[o];
        mul_vector_matrix(obj->vertices, obj->vectors, m, int(obj->num_points));
        prepare_for_clip(obj->vertices, int(obj->num_points));
    }
    *cut = 0;
    const double t0 = thread_cpu_ns();
    for (uint32_t o = 0; o < object_list.num_objects; o++) {
        OBJECT* obj = &object_list.objects[o];
        if (obj->flags & 1)
            continue;
        for (uint32_t f = 0; f < obj->num_faces; f++) {
            FACE* face = &obj->faces[f];
            if (face->flags == 1)
                continue;
            const int before = cur_clip_vertex;
            clip_poly_3d(face);
            *cut += cur_clip_vertex != before;
        }
    }
    return thread_cpu_ns() - t0;
}

// Pixels that passed the depth test in one frame, object by object (faces of one object do
// not overlap on screen; pixels drawn by several objects count once per object).
long count_drawn_pixels(int frame, long* textured)
{
    const size_t n = size_t(frame_size());
    std::vector<uint32_t> before(n);
    init_3d_transformation();
    do_3d_transformation(camera_angle(frame), camera_shift, camera_eye, EVECTOR1);
    finish_3d_transformation();
    init_screen_background();
    long drawn = 0;
    show_all_objects = 0;
    for (uint32_t o = 0; o < object_list.num_objects; o++) {
        selected_object = int(o);
        std::memcpy(before.data(), z_buffer, n * 4);
        draw_world();
        long d = 0;
        for (size_t i = 0; i < n; i++)
            d += z_buffer[i] != before[i];
        drawn += d;
        const MATERIAL* m = object_list.objects[o].faces[0].material;
        if (is_texture_type(m->flags))
            *textured += d;
    }
    show_all_objects = 1;
    update_screen(0, 0);
    return drawn;
}

// Processor time of this thread: the machine may be shared, and a frame's wall time then
// includes the time other processes ran.
double thread_cpu_ns()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e9 + ts.tv_nsec;
}

} // namespace

int main(int argc, char** argv)
{
    const int frame_count = argc > 1 ? std::atoi(argv[1]) : 3000;
    setenv("ZORVEX_VIDEO", "null", 1);
    display_init();
    set_video_mode(MODE_320);

    std::vector<uint8_t> shades(SHADE_TAB_BYTES);
    build_shade_table(pal, shades.data());
    make_frame(320, 150, shades.data());
    std::vector<uint8_t> sky(HINTERGR_WIDTH * HINTERGR_ROWS);
    for (int r = 0; r < HINTERGR_ROWS; r++)
        std::memset(&sky[r * HINTERGR_WIDTH], 192 + r / 20, HINTERGR_WIDTH);
    hintergr = sky.data();
    display_mode = 2;
    CLIP_V = 10.0f;
    CLIP_H = 1200.0f;
    init_clip_vol();
    detail_level = 3;

    SCENE_MATERIALS mats;
    build_scene(mats);
    if (argc > 2 && std::strcmp(argv[2], "plain") == 0) {
        fill_use_pext = false;
        trans_use_vectors = false;
    }

    for (int f = 0; f < 50; f++) { // warm-up
        double t[5] = {};
        render_frame(f, t);
    }
    double t[5] = {};
    const auto start = clock_type::now();
    const double cpu_start = thread_cpu_ns();
    for (int f = 0; f < frame_count; f++)
        render_frame(f, t);
    const double total = std::chrono::duration<double, std::nano>(clock_type::now() - start).count();
    const double cpu = thread_cpu_ns() - cpu_start;

    // Samples for the clipping share, the cut faces and the drawn pixels.
    const int samples = frame_count < 20 ? frame_count : 20;
    double clip_ns = 0;
    long pixels = 0, textured = 0, cut_faces = 0;
    for (int s = 0; s < samples; s++) {
        const int f = s * frame_count / samples;
        int cut;
        clip_ns += time_clipping(f, &cut);
        cut_faces += cut;
        pixels += count_drawn_pixels(f, &textured);
    }
    const double per_frame = total / frame_count;
    const double px = double(pixels) / samples;
    const double clip = clip_ns / samples;
    std::printf("scene: %u faces in %u objects, %.0f faces cut per frame, 320 x 150, %s loops\n",
                count_faces(), object_list.num_objects, double(cut_faces) / samples,
                fill_use_pext ? "fast" : "plain");
    std::printf("frames: %d   processor time: %.0f ns/frame, %.0f fps   (wall clock: %.0f ns/frame)\n",
                frame_count, cpu / frame_count, 1e9 * frame_count / cpu, per_frame);
    std::printf("drawn pixels/frame: %.0f (%.0f textured)   ns/drawn pixel (draw_world): %.2f   "
                "(whole frame): %.2f\n",
                px, double(textured) / samples, t[3] / frame_count / px, cpu / frame_count / px);
    std::printf("split, processor ns/frame: transform, culling, projection %.0f, clipping %.0f, project clipped %.0f, "
                "background %.0f, trace+fill %.0f, show %.0f\n",
                t[0] / frame_count - clip, clip, t[1] / frame_count, t[2] / frame_count,
                t[3] / frame_count, t[4] / frame_count);
    clear_scene();
    return 0;
}
