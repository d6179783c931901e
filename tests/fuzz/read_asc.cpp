// fuzz read_asc: feeds arbitrary bytes to the ASC reader as a scene file; a scene it accepts
// is saved with write_asc and read back, and must come back as it was saved (names, counts,
// detail levels, corners and materials exactly, positions to six decimals, texture points
// to one, cameras truncated to whole numbers); a difference aborts. A malformed file ends the program
// through the fatal-error exit; here that exit is caught and the run goes on with the next
// input, so that only crashes, sanitizer reports, leaks and hangs count as findings.
//
// Run it with its current directory in an empty temporary folder: the reader loads the
// materials a scene names from "material" below it.
#include <dlfcn.h>
#include <unistd.h>

#include <csetjmp>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "3d_io.h"
#include "3d_mat.h"
#include "mylib/errors.h"
#include "scene.h"

namespace {

std::jmp_buf back;
bool in_run = false;
std::string work_dir, input_path, output_path;

void remove_work_dir()
{
    ::unlink(input_path.c_str());
    ::unlink(output_path.c_str());
    ::rmdir(work_dir.c_str()); // stays when libFuzzer put its logs there
}

// What the writer keeps of the scene, flattened: exact values and values with their
// tolerance.
struct SAVED {
    std::vector<std::string> names;
    std::vector<int64_t> exact;
    std::vector<double> approx, tolerance;
};

void keep(SAVED* s, double v, double tolerance)
{
    s->approx.push_back(v);
    s->tolerance.push_back(tolerance);
}

SAVED saved_scene()
{
    SAVED s;
    for (uint32_t i = 0; i < object_list.num_objects; i++) {
        const OBJECT* obj = &object_list.objects[i];
        s.names.push_back(object_list.names[i].name);
        s.exact.insert(s.exact.end(), {obj->num_points, obj->num_faces, obj->detail_level});
        for (uint32_t k = 0; k < obj->num_points; k++)
            for (float c : obj->vectors[k].p)
                keep(&s, c, 5e-7 + std::fabs(double(c)) * 1e-7);
        for (uint32_t f = 0; f < obj->num_faces; f++) {
            const FACE* face = &obj->faces[f];
            s.names.push_back(face->material->material_name);
            s.exact.push_back(face->num);
            const bool textured = is_texture_type(face->material->flags);
            for (uint32_t k = 0; k < face->num; k++) {
                s.exact.push_back(face->vertices[k].v - obj->vertices);
                for (float c : face->vertices[k].t.p)
                    keep(&s, textured ? c : 0.0, textured ? 0.05 + std::fabs(double(c)) * 1e-6 : 0.0);
            }
        }
    }
    // Cameras are saved as whole numbers of the file's axes, which hold the negated values;
    // beyond the range of int they are limited.
    for (int k = 0; k < camera_count; k++)
        for (int c = 0; c < 3; c++) {
            const double saved = std::clamp(std::trunc(-double(cameras[k].p[c])), double(INT_MIN), double(INT_MAX));
            keep(&s, c < 2 ? double(-float(saved)) : 0.0, 0.0);
        }
    return s;
}

bool same(const SAVED& a, const SAVED& b)
{
    if (a.names != b.names || a.exact != b.exact || a.approx.size() != b.approx.size())
        return false;
    for (size_t i = 0; i < a.approx.size(); i++)
        if (!(std::fabs(a.approx[i] - b.approx[i]) <= a.tolerance[i]))
            return false;
    return true;
}

} // namespace

// The fatal-error exits call exit(); while an input runs, return to the harness instead.
// Everything between here and the harness holds only trivially destructible locals.
extern "C" void exit(int code) noexcept
{
    if (in_run) {
        in_run = false;
        std::longjmp(back, 1);
    }
    using exit_fn = void (*)(int);
    auto real_exit = reinterpret_cast<exit_fn>(::dlsym(RTLD_NEXT, "exit"));
    real_exit(code);
    __builtin_unreachable();
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // TMPDIR=/dev/shm keeps write_asc's fsync of every saved scene cheap.
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_read_ascXXXXXX";
    if (!::mkdtemp(templ.data()) || ::chdir(templ.c_str()) != 0)
        std::abort();
    work_dir = templ;
    input_path = work_dir + "/input.asc";
    output_path = work_dir + "/output.asc";
    std::atexit(remove_work_dir);
    material_list = static_cast<MATERIAL*>(std::calloc(1, sizeof(MATERIAL)));
    std::strcpy(material_list[0].material_name, "grau");
    material_list[0].flags = MAT_CONSTANT_COLOR;
    material_count = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(input_path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);

    // Filled before the jump point, so that a fatal exit cannot leave them half built.
    static SAVED before, after;
    before = after = SAVED{};
    ::unlink(output_path.c_str());
    static volatile int accepted, finished; // the input was read; the round trip ran through
    accepted = 0;
    finished = 0;
    if (setjmp(back) == 0) {
        in_run = true;
        read_asc(input_path.c_str());
        accepted = 1;
        before = saved_scene();
        write_asc(output_path.c_str());
        free_object_mem();
        read_asc(output_path.c_str());
        after = saved_scene();
        finished = 1;
        in_run = false;
    }
    // Every scene the reader accepts is one the writer can save and the reader take back
    // as it was: a fatal exit on the saved file is as much a finding as a difference.
    if (accepted && (!finished || !same(before, after)))
        std::abort();
    free_object_mem();
    user_error = 0;
    my_error = 0;
    return 0;
}
