// bench_undo: the cost of the editor's undo steps on the shipped circuit: taking a snapshot
// (done at every checkpoint), comparing two (every checkpoint), restoring one (every undo or
// redo), and the bytes one step of a small edit keeps.
// Usage: bench_undo GAME_FOLDER [repetitions]   (100 by default)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "3d_io.h"
#include "3d_mat.h"
#include "editor/undo.h"
#include "scene.h"

using clock_type = std::chrono::steady_clock;

namespace {

double ms_since(clock_type::time_point t, int n)
{
    return std::chrono::duration<double, std::milli>(clock_type::now() - t).count() / n;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || ::chdir(argv[1]) != 0) {
        std::fprintf(stderr, "usage: bench_undo GAME_FOLDER [repetitions]\n");
        return 2;
    }
    const int n = argc > 2 ? std::atoi(argv[2]) : 100;
    load_default_material();
    read_asc("circuit.asc");
    uint32_t faces = 0;
    for (uint32_t i = 0; i < object_list.num_objects; i++)
        faces += object_list.objects[i].num_faces;
    std::printf("circuit: %u objects, %u faces, %d materials\n", object_list.num_objects, faces, material_count);

    auto t = clock_type::now();
    size_t bytes = 0;
    for (int i = 0; i < n; i++)
        bytes = take_snapshot().data.size();
    std::printf("snapshot: %.3f ms, %zu bytes of geometry\n", ms_since(t, n), bytes);

    const SCENE_SNAPSHOT a = take_snapshot(), b = take_snapshot();
    t = clock_type::now();
    int same = 0;
    for (int i = 0; i < n; i++)
        same += same_scene(a, b);
    std::printf("compare:  %.3f ms (%d equal)\n", ms_since(t, n), same);

    t = clock_type::now();
    for (int i = 0; i < n; i++)
        restore_snapshot(a);
    std::printf("restore:  %.3f ms\n", ms_since(t, n));

    undo_reset();
    for (int i = 0; i < n; i++) {
        object_list.objects[0].detail_level = uint32_t(i % 4);
        show_all_objects = static_cast<signed char>(i % 2);
        undo_checkpoint();
    }
    std::printf("history:  %d steps, %zu bytes (%.0f per step), bound %zu\n", undo_depth(), undo_bytes(),
                double(undo_bytes()) / (undo_depth() ? undo_depth() : 1), undo_limit_bytes);
    return 0;
}
