// fuzz material: feeds arbitrary bytes to load_material as a material file. Its texture, if
// it names one, is looked up in "material" where a valid 256 x 256 texture "tex.raw" and a
// short one "short.raw" lie. After each input the library is back to its one default entry.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "3d_mat.h"
#include "scene.h"
#include "tests/fuzz/common/harness.h"

static void load(void*)
{
    load_material("material\\fuzz.mat");
    // A second load of the same file takes the replace path.
    replace_material_answer = 0;
    load_material("material\\fuzz.mat");
    replace_material_answer = 1;
}

static void reset_library()
{
    for (int i = 1; i < material_count; i++)
        std::free(material_list[i].texture);
    material_count = 1;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_enter_work_dir("material");
    std::string tex = fuzz_hsi_image(256, 256);
    fuzz_write_file("material/tex.raw", reinterpret_cast<const uint8_t*>(tex.data()), tex.size());
    std::string small = fuzz_hsi_image(256, 20);
    fuzz_write_file("material/short.raw", reinterpret_cast<const uint8_t*>(small.data()),
                    small.size());
    material_list = static_cast<MATERIAL*>(std::calloc(1, sizeof(MATERIAL)));
    std::strcpy(material_list[0].material_name, "grau");
    material_list[0].flags = MAT_CONSTANT_COLOR;
    material_count = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_write_file("material/fuzz.mat", data, size);
    fuzz_guard(load, nullptr);
    reset_library();
    return 0;
}
