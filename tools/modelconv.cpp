// modelconv [-scale S] [-zup] [-dither] IN OUT: converts between model files and ASC scenes.
// IN is an ASC scene (read with the program's reader) or any model Assimp reads (OBJ, glTF,
// 3DS, PLY, ...); OUT is an ASC scene or an OBJ / glTF model (.obj, .gltf, .glb). Imported
// textures become material files in "material" of the current folder, so run it in the game
// folder. -scale multiplies the model's units, -zup says the model's up axis is +z already,
// -dither dithers the textures as they are fitted to the palette.
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "3d_io.h"
#include "3d_mat.h"
#include "modelio.h"
#include "mylib/dosfile.h"
#include "mylib/errors.h"
#include "mylib/fataltrap.h"
#include "scene.h"

namespace {

bool ends_with_asc(const char* name)
{
    const size_t n = std::strlen(name);
    return n >= 4 && strcasecmp(name + n - 4, ".asc") == 0;
}

// Entry 0 as the program has it, or a grey stand-in where the folder has no grau.mat.
void set_default_material()
{
    if (load_material("material\\grau.mat"))
        return;
    material_list = static_cast<MATERIAL*>(ZV_CALLOC(1, sizeof(MATERIAL)));
    std::strcpy(material_list[0].material_name, "grau");
    material_list[0].flags = MAT_CONSTANT_COLOR;
    material_count = 1;
}

bool read_input(const char* in, const MODEL_OPTIONS& opt)
{
    if (!ends_with_asc(in))
        return import_model(in, opt);
    FILE* f = dos_fopen(in, "r");
    if (!f) {
        std::fprintf(stderr, "Unable to open file <%s>\n", in);
        return false;
    }
    std::fclose(f);
    char msg[512];
    if (!run_trapped([](const char* name) { read_asc(name); }, in, msg, sizeof msg)) {
        for (char* c = msg; *c; c++)
            if (*c == '\n')
                *c = ' ';
        std::fprintf(stderr, "%s: %s\n", in, msg);
        return false;
    }
    return true;
}

bool write_output(const char* out)
{
    if (!ends_with_asc(out))
        return export_model(out);
    // write_asc reports a failure itself and leaves an older file as it was: a file that is
    // not there afterwards, or not new, was not written.
    const std::string path = dos_path(out);
    struct stat before {};
    const bool existed = ::stat(path.c_str(), &before) == 0;
    write_asc(out);
    struct stat after {};
    if (::stat(path.c_str(), &after) != 0)
        return false;
    return !existed || after.st_mtim.tv_sec != before.st_mtim.tv_sec ||
           after.st_mtim.tv_nsec != before.st_mtim.tv_nsec || after.st_ino != before.st_ino;
}

int usage()
{
    std::fprintf(stderr, "usage: modelconv [-scale S] [-zup] [-dither] IN OUT\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    MODEL_OPTIONS opt;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; i++) {
        if (std::strcmp(argv[i], "-scale") == 0 && i + 1 < argc) {
            char* end = nullptr;
            opt.scale = std::strtof(argv[++i], &end);
            if (*end || !(opt.scale > 0))
                return usage();
        } else if (std::strcmp(argv[i], "-zup") == 0) {
            opt.y_up = false;
        } else if (std::strcmp(argv[i], "-dither") == 0) {
            opt.dither = true;
        } else {
            return usage();
        }
    }
    if (argc - i != 2)
        return usage();
    set_default_material();
    if (!read_input(argv[i], opt) || !write_output(argv[i + 1]))
        return 1;
    unsigned long faces = 0;
    for (uint32_t k = 0; k < object_list.num_objects; k++)
        faces += object_list.objects[k].num_faces;
    std::printf("%s: %u objects, %lu faces\n", argv[i + 1], object_list.num_objects, faces);
    return 0;
}
