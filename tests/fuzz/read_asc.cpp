// fuzz read_asc: feeds arbitrary bytes to the ASC reader as a scene file; a scene it accepts
// is saved with write_asc and read back, and must come back the same: object names, counts,
// corner indices, coordinates to the six decimals written, cameras to the whole units
// written. A malformed file ends the program through the fatal-error exit, which here ends
// only the input.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "3d_io.h"
#include "scene.h"
#include "tests/fuzz/common/harness.h"

namespace {

// What a scene must keep through a save and a load.
struct SHAPE {
    std::vector<std::string> names;
    std::vector<uint32_t> counts;  // per object: points, faces, then each face's corners
    std::vector<float> coords;     // per object: x, y, z of each point
    std::vector<float> cameras;    // x, y of each camera
};

SHAPE taken;
bool reading_back = false; // a fatal exit from here on is a scene the writer made unloadable

SHAPE take_shape()
{
    SHAPE s;
    for (uint32_t i = 0; i < object_list.num_objects; i++) {
        const OBJECT& o = object_list.objects[i];
        s.names.push_back(object_list.names[i].name);
        s.counts.push_back(o.num_points);
        s.counts.push_back(o.num_faces);
        for (uint32_t f = 0; f < o.num_faces; f++) {
            s.counts.push_back(o.faces[f].num);
            for (uint32_t k = 0; k < o.faces[f].num; k++)
                s.counts.push_back(uint32_t(o.faces[f].vertices[k].v - o.vertices));
        }
        for (uint32_t k = 0; k < o.num_points; k++)
            for (int a = 0; a < 3; a++)
                s.coords.push_back(o.vectors[k].p[a]);
    }
    for (int c = 0; c < camera_count; c++)
        for (int a = 0; a < 2; a++)
            s.cameras.push_back(cameras[c].p[a]);
    return s;
}

// A coordinate written with six decimals reads back within half a millionth, plus what
// the float it lands in can hold.
bool same_coord(float a, float b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    if (std::isinf(a) || std::isinf(b))
        return a == b;
    return std::fabs(double(a) - double(b)) <= 1e-6 + 1e-6 * std::fabs(double(a));
}

// Cameras are written as whole units; only those an int holds are compared.
bool same_camera(float a, float b)
{
    if (!(std::fabs(a) < 1e9f))
        return true;
    return std::trunc(a) == b;
}

void fail(const char* what)
{
    std::fprintf(stderr, "round trip: %s (after saving and reading back)\n", what);
    std::abort();
}

void compare(const SHAPE& a, const SHAPE& b)
{
    if (a.names != b.names)
        fail("object names or object count differ");
    if (a.counts != b.counts)
        fail("point, face or corner counts or corner indices differ");
    if (a.coords.size() != b.coords.size() || a.cameras.size() != b.cameras.size())
        fail("point or camera count differs");
    for (size_t i = 0; i < a.coords.size(); i++)
        if (!same_coord(a.coords[i], b.coords[i]))
            fail("a coordinate differs");
    for (size_t i = 0; i < a.cameras.size(); i++)
        if (!same_camera(a.cameras[i], b.cameras[i]))
            fail("a camera position differs");
}

void round_trip(void*)
{
    read_asc("input.asc");
    taken = take_shape();
    write_asc("output.asc");
    free_object_mem();
    reading_back = true;
    read_asc("output.asc");
    reading_back = false;
    compare(taken, take_shape());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // TMPDIR=/dev/shm keeps write_asc's fsync of every saved scene cheap.
    fuzz_enter_work_dir("read_asc");
    material_list = static_cast<MATERIAL*>(std::calloc(1, sizeof(MATERIAL)));
    std::strcpy(material_list[0].material_name, "grau");
    material_list[0].flags = MAT_CONSTANT_COLOR;
    material_count = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_write_file("input.asc", data, size);
    reading_back = false;
    if (!fuzz_guard(round_trip, nullptr) && reading_back)
        fail("the saved scene no longer loads");
    free_object_mem();
    return 0;
}
