// fuzz import_obj: feeds arbitrary bytes to the model import as an OBJ file. Beside it lie a
// material library "f.mtl" (a textured and a coloured material) and its picture, so that
// inputs naming them reach the texture fitting. A model it accepts is exported as OBJ and
// imported again, then released. Assimp is fuzzed by its own project; what this looks for is
// a crash, a sanitizer report, a leak or a hang in our conversion: polygons, names, texture
// points, materials, export.
//
// Run it with TMPDIR pointing where it may make its work folder (/dev/shm is quickest), and
// with ASAN_OPTIONS=detect_leaks=0: Assimp 5.2 leaks what it had built of an OBJ it refuses
// (a face with a vertex index out of range), which is not ours to mend. Give the corpus
// folder as an absolute path: the target works in its own folder.
#include <stb_image_write.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "modelio.h"
#include "settings.h"
#include "scene.h"

namespace {

std::string work_dir, input_path, output_path;

void remove_work_dir()
{
    std::error_code ec;
    std::filesystem::remove_all(work_dir, ec);
}

void write_text(const std::string& path, const char* text)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        std::abort();
    std::fputs(text, f);
    std::fclose(f);
}

// Material files an input made; the next input starts from an empty folder.
void clear_material_folder()
{
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(work_dir + "/material", ec))
        std::filesystem::remove(e.path(), ec);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_import_objXXXXXX";
    if (!::mkdtemp(templ.data()) || ::chdir(templ.c_str()) != 0)
        std::abort();
    work_dir = templ;
    input_path = work_dir + "/input.obj";
    output_path = work_dir + "/out/output.obj";
    std::filesystem::create_directory(work_dir + "/material");
    std::filesystem::create_directory(work_dir + "/out");
    std::atexit(remove_work_dir);
    home_dir = work_dir.data();
    write_text(work_dir + "/f.mtl", "newmtl a\nmap_Kd t.png\nnewmtl b\nKd 0.2 0.4 0.9\n");
    const uint8_t px[4 * 4 * 4] = {255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 255, 9, 9, 9, 9};
    stbi_write_png((work_dir + "/t.png").c_str(), 4, 4, 4, px, 16);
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
    // Refusals are reported on standard error; only crashes and hangs count here.
    if (import_model(input_path.c_str(), MODEL_OPTIONS{}) && export_model(output_path.c_str())) {
        free_object_mem();
        import_model(output_path.c_str(), MODEL_OPTIONS{});
    }
    free_object_mem();
    clear_material_folder();
    return 0;
}
