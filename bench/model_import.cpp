// bench model_import: imports a generated OBJ of 100,352 triangles (a 224 x 224 grid of
// squares, each cut in two, with texture points and a 512 x 512 PNG texture) and prints how
// long the import takes, the whole call and Assimp's reading alone, and the palette fitting
// of one picture;
// then the export of that scene as OBJ and as glTF.
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "3d_img.h"
#include "modelio.h"
#include "palfit.h"
#include "settings.h"
#include "scene.h"

namespace {

constexpr int GRID = 224;

double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void write_grid(const std::string& dir)
{
    FILE* f = std::fopen((dir + "/grid.obj").c_str(), "w");
    std::fprintf(f, "mtllib grid.mtl\no Grid\n");
    for (int y = 0; y <= GRID; y++)
        for (int x = 0; x <= GRID; x++)
            std::fprintf(f, "v %d %.3f %d\nvt %.5f %.5f\n", x * 10, 0.5 * ((x * 7 + y * 3) % 11), y * 10,
                         x / double(GRID), y / double(GRID));
    std::fprintf(f, "usemtl pic\n");
    for (int y = 0; y < GRID; y++)
        for (int x = 0; x < GRID; x++) {
            const int a = y * (GRID + 1) + x + 1, b = a + 1, c = a + GRID + 2, d = a + GRID + 1;
            std::fprintf(f, "f %d/%d %d/%d %d/%d\nf %d/%d %d/%d %d/%d\n", a, a, b, b, c, c, a, a, c, c, d, d);
        }
    std::fclose(f);
    f = std::fopen((dir + "/grid.mtl").c_str(), "w");
    std::fprintf(f, "newmtl pic\nmap_Kd pic.png\n");
    std::fclose(f);
    std::vector<uint8_t> px(512 * 512 * 3);
    for (int i = 0; i < 512 * 512; i++) {
        px[size_t(i) * 3] = uint8_t(i % 512 / 2);
        px[size_t(i) * 3 + 1] = uint8_t(i / 512 / 2);
        px[size_t(i) * 3 + 2] = uint8_t((i % 512 + i / 512) / 4);
    }
    stbi_write_png((dir + "/pic.png").c_str(), 512, 512, 3, px.data(), 512 * 3);
}

} // namespace

int main()
{
    std::string dir = (std::filesystem::temp_directory_path() / "bench_modelXXXXXX").string();
    if (!::mkdtemp(dir.data()))
        return 1;
    std::filesystem::create_directory(dir + "/material");
    home_dir = dir.data();
    material_list = static_cast<MATERIAL*>(std::calloc(1, sizeof(MATERIAL)));
    std::strcpy(material_list[0].material_name, "grau");
    material_count = 1;
    write_grid(dir);

    // A picture of many colours: every texel asks the colour search anew.
    std::vector<uint8_t> rgba(512 * 512 * 4, 255), tex(TEXTURE_BYTES);
    for (size_t i = 0; i < 512 * 512; i++) {
        rgba[i * 4] = uint8_t(i % 512 / 2);
        rgba[i * 4 + 1] = uint8_t(i / 512 / 2);
        rgba[i * 4 + 2] = uint8_t((i * 7) % 256);
    }
    auto t0 = std::chrono::steady_clock::now();
    fit_texture(rgba.data(), 512, 512, false, tex.data());
    const double fit = seconds_since(t0);

    t0 = std::chrono::steady_clock::now();
    {
        Assimp::Importer importer;
        importer.ReadFile(dir + "/grid.obj", aiProcess_ValidateDataStructure);
    }
    const double library = seconds_since(t0);

    t0 = std::chrono::steady_clock::now();
    const bool ok = import_model((dir + "/grid.obj").c_str(), MODEL_OPTIONS{});
    const double import = seconds_since(t0);
    unsigned long faces = 0;
    for (uint32_t i = 0; i < object_list.num_objects; i++)
        faces += object_list.objects[i].num_faces;
    std::printf("import of a %d-triangle OBJ with a 512 x 512 texture: %.3f s (%s, %lu faces)\n",
                GRID * GRID * 2, import, ok ? "ok" : "FAILED", faces);
    std::printf("  of which Assimp reading the file: %.3f s\n", library);
    std::printf("palette fitting of one 512 x 512 picture of many colours: %.3f s\n", fit);
    for (const char* out : {"/out.obj", "/out.gltf"}) {
        t0 = std::chrono::steady_clock::now();
        const bool done = export_model((dir + out).c_str());
        std::printf("export as %s: %.3f s (%s)\n", out + 1, seconds_since(t0), done ? "ok" : "FAILED");
    }
    free_object_mem();
    std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
}
