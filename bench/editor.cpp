// bench_editor: the editor's drawing costs on a scene: the three wireframe views
// (show_objects) and the 3D viewer's frames per second, windowed and full screen, with the
// null display.
//
// Usage: bench_editor GAME_DIR [SCENE [FRAMES]]   (defaults: circuit.asc, 2000 frames)
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "3d_img.h"
#include "3d_io.h"
#include "3d_draw.h"
#include "editor/viewer.h"
#include "editor/wireframe.h"
#include "frame.h"
#include "kalmend.h"
#include "mouselib.h"
#include "mylib/platform.h"
#include "mylib/script.h"
#include "mylib/vgaio.h"

static double now_ms()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The viewer run for frames frames: a script presses Esc at that tick of the virtual clock,
// which moves one tick per frame; the wall time is measured around it.
static double viewer_fps(int mode, int frames)
{
    const std::string path = "/tmp/bench_editor_script.txt";
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return 0;
    std::fprintf(f, "%d press Escape\n", frames);
    std::fclose(f);
    script_load(path.c_str());
    display_mode = mode;
    const double t0 = now_ms();
    show_mode(mode ? 0 : 283, mode ? 0 : 202);
    const double t1 = now_ms();
    if (mode)
        set_video_mode(MODE_640);
    copy_vertex_vector();
    return total_frames * 1000.0 / (t1 - t0);
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_editor GAME_DIR [SCENE [FRAMES]]\n");
        return 2;
    }
    if (::chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 2;
    }
    const char* scene = argc > 2 ? argv[2] : "circuit.asc";
    const int frames = argc > 3 ? std::atoi(argv[3]) : 2000;
    setenv("ZORVEX_VIDEO", "null", 0);
    setenv("ZORVEX_AUDIO", "null", 0);
    setenv("ZORVEX_PROCESSOR", "5", 0);
    char prog[] = "zorvex";
    char* args[] = {prog, nullptr};
    platform_init();
    startup(1, args);
    set_video_mode(MODE_640);
    load_editor_palette();
    init_mouse_pointer();
    initmouse(640, 480);
    read_asc(scene);
    std::vector<double> ms;
    for (int i = 0; i < 200; i++) {
        const double t0 = now_ms();
        show_objects(VIEW_ALL, 247, 241);
        ms.push_back(now_ms() - t0);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("scene %s: %u objects\n", scene, object_list.num_objects);
    std::printf("show_objects: median %.3f ms, best %.3f ms (200 runs)\n", ms[ms.size() / 2], ms[0]);
    std::printf("viewer windowed: %.0f frames/s (%d frames)\n", viewer_fps(0, frames), frames);
    std::printf("viewer full screen: %.0f frames/s (%d frames)\n", viewer_fps(1, frames), frames);
    errno = 0; // the exit report prints a leftover errno
    return 0;
}
