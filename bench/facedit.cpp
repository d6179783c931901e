// bench_facedit: the face editor's redraws on the shipped circuit (null display, 640 x 480):
// stepping a face (two outlines), stepping an object (the wireframe), and the full refresh
// that the view buttons do (3D view, object box, wireframe), with all objects shown. Prints
// the time of each, which is why stepping leaves the 3D view alone.
// Usage: bench_facedit GAME_FOLDER [repetitions]   (200 by default)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "3d_clip.h"
#include "3d_fill.h"
#include "3d_io.h"
#include "3d_mat.h"
#include "3d_scrn.h"
#include "3d_trans.h"
#include "editor/facedit.h"
#include "editor/info.h"
#include "editor/wireframe.h"
#include "frame.h"
#include "mouselib.h"
#include "settings.h"
#include "mylib/dosfile.h"
#include "mylib/platform.h"
#include "mylib/vgaio.h"

using clock_type = std::chrono::steady_clock;

namespace {

void load_shade_table()
{
    shade_tab = static_cast<uint8_t*>(std::calloc(8192, 1));
    if (FILE* f = dos_fopen("material\\shadetab.dat", "rb")) {
        if (std::fread(shade_tab, 1, 8192, f) != 8192)
            std::fprintf(stderr, "short shading table\n");
        std::fclose(f);
    }
}

template <typename F>
double micros_each(int reps, F f)
{
    const auto t0 = clock_type::now();
    for (int i = 0; i < reps; i++)
        f(i);
    return std::chrono::duration<double, std::micro>(clock_type::now() - t0).count() / reps;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || ::chdir(argv[1]) != 0) {
        std::fprintf(stderr, "usage: bench_facedit GAME_FOLDER [repetitions]\n");
        return 2;
    }
    const int reps = argc > 2 ? std::atoi(argv[2]) : 200;
    ::setenv("ZORVEX_VIDEO", "null", 1);
    ::setenv("ZORVEX_AUDIO", "null", 1);
    platform_init();
    home_dir = ::getcwd(nullptr, 0);
    set_screen_geometry(false);
    window_width = SCREEN_CENTERX - 43;
    window_height = SCREEN_CENTERY - 43;
    GSCREEN_WIDTH = 320.0f;
    GSCREEN_HEIGHT = 200.0f;
    GSCREEN_CENTERY = 99.0f;
    load_shade_table();
    alloc_frame_buffers();
    load_default_material();
    init_clip_vol();
    init_fill_pointers();
    set_video_mode(MODE_640);
    read_asc("circuit.asc");
    detail_level = 3;
    show_all_objects = 1;
    zoom_left = 1.0f;
    display_mode = 0;

    // The view after eighteen Rot+X: the circuit seen from above.
    FACEDIT_VIEW v{ANGLE{{0, 0, 0}}, VECTOR{{0, 0, 400}}, false};
    for (int i = 0; i < 18; i++)
        v.a.p[0] = add_rotation(v.a.p[0], ROTATION_STEP);
    calc_rotation(v.a, v.t);
    const OBJECT* road = &object_list.objects[0];
    const double face = micros_each(reps, [&](int i) {
        show_single_face(&road->faces[i % road->num_faces], 247);
        show_single_face(&road->faces[(i + 1) % road->num_faces], 241);
    });
    const double object = micros_each(reps, [&](int i) {
        selected_object = i % int(object_list.num_objects);
        show_object_info(selected_object);
        facedit_refresh_wire(v);
    });
    const double full = micros_each(reps, [&](int) { facedit_refresh_all(v); });
    int faces = 0;
    for (uint32_t i = 0; i < object_list.num_objects; i++)
        faces += int(object_list.objects[i].num_faces);
    std::printf("circuit: %u objects, %d faces, %d repetitions\n", object_list.num_objects, faces, reps);
    std::printf("face step (two outlines):          %9.1f us\n", face);
    std::printf("object step (object box, wireframe): %7.1f us\n", object);
    std::printf("full refresh (3D view, box, wire):  %8.1f us\n", full);
    return 0;
}
