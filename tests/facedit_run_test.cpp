// The face editor end to end: the real program, headless, under a script that loads the
// shipped circuit, works in the Material screen (stepping, view, All Obj., texture picking,
// new and loaded materials, deletions, detail levels) and saves; then the saved scene and the
// material files are read back and the screenshots checked.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "3d_io.h"
#include "3d_mat.h"
#include "mylib/pngshot.h"
#include "fixture_files.h"
#include "run_program.h"
#include "scene.h"

namespace fs = std::filesystem;

namespace {

// A run folder: the circuit and the data folder linked, a material folder of its own (each
// shipped file linked) so that the materials made in the run stay in it, and BLUE.mat.
std::string run_folder()
{
    const fs::path game = ZV_GAME_DIR;
    const fs::path dir = fs::canonical(make_temp_dir("facedit_run"));
    fs::create_symlink(game / "circuit.asc", dir / "circuit.asc");
    fs::create_symlink(game / "data", dir / "data");
    fs::create_directory(dir / "material");
    for (const auto& e : fs::directory_iterator(game / "material"))
        fs::create_symlink(e.path(), dir / "material" / e.path().filename());
    write_file((dir / "material" / "BLUE.mat").string(), "Material BLUE\nConstant color\nColor: 100\n");
    return dir.string();
}

struct PICTURE {
    uint32_t* px = nullptr;
    int w = 0, h = 0;
    explicit PICTURE(const std::string& path) { EXPECT_TRUE(read_png_rgb(path.c_str(), &px, &w, &h)) << path; }
    ~PICTURE() { std::free(px); }
    uint32_t at(int x, int y) const { return px ? px[y * w + x] : 0; }
};

// Pixels that differ between two pictures inside a rectangle.
int differing(const PICTURE& a, const PICTURE& b, int x1, int y1, int x2, int y2)
{
    int n = 0;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            n += a.at(x, y) != b.at(x, y);
    return n;
}

const FACE* face_of(const char* object, uint32_t f)
{
    const OBJECT* o = find_object_by_name(object);
    return o && f < o->num_faces ? &o->faces[f] : nullptr;
}

void expect_points(const FACE* f, const float (&t)[4][2], const char* what)
{
    ASSERT_NE(f, nullptr) << what;
    ASSERT_EQ(f->num, 4u) << what;
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(f->vertices[i].t.p[0], t[i][0], 0.01) << what << " corner " << i;
        EXPECT_NEAR(f->vertices[i].t.p[1], t[i][1], 0.01) << what << " corner " << i;
    }
}

} // namespace

TEST(FaceEditorRun, TexturesDeletesAndSavesTheCircuit)
{
    const std::string dir = run_folder();
    const RUN_RESULT r = run_program(ZV_PROGRAM, {}, dir,
                                     {"ZORVEX_VIDEO=null", "ZORVEX_AUDIO=null",
                                      "ZORVEX_SCRIPT=" ZV_SOURCE_DIR "/tests/fixtures/editor/facedit_run.script"});
    ASSERT_EQ(r.code, 0) << r.err;

    // The new materials' files as the library writes them.
    const std::string red = read_text_file(dir + "/material/RED2.mat");
    EXPECT_NE(red.find("Flat color\n"), std::string::npos) << red;
    EXPECT_NE(red.find("Color: 37\n"), std::string::npos) << red;
    EXPECT_NE(red.find("Shininess: 12\n"), std::string::npos) << red;
    const std::string asph = read_text_file(dir + "/material/ASPH2.mat");
    EXPECT_NE(asph.find("Constant texture\nTexture name: asphalt\n"), std::string::npos) << asph;

    // The saved scene read back.
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    replace_material_answer = 1;
    ASSERT_EQ(load_material("material\\grau.mat"), 1);
    read_asc("saved.asc");
    ASSERT_NE(find_object_by_name("pits"), nullptr);
    EXPECT_EQ(find_object_by_name("pits")->num_faces, 5u); // one of six deleted
    const float picked[4][2] = {{16, 19}, {236, 19}, {236, 239}, {16, 239}};
    expect_points(face_of("pits", 0), picked, "asphalt face");
    EXPECT_STREQ(face_of("pits", 0)->material->material_name, "asphalt");
    EXPECT_STREQ(face_of("pits", 1)->material->material_name, "RED2");
    const float whole[4][2] = {{0, 0}, {255, 0}, {255, 255}, {0, 255}};
    expect_points(face_of("pits", 2), whole, "ASPH2 face");
    EXPECT_STREQ(face_of("pits", 2)->material->material_name, "ASPH2");
    EXPECT_STREQ(face_of("pits", 3)->material->material_name, "BLUE");
    ASSERT_NE(find_object_by_name("tower1"), nullptr);
    EXPECT_EQ(find_object_by_name("tower1")->num_faces, 1u); // the last face was kept
    EXPECT_EQ(find_object_by_name("house1"), nullptr);
    ASSERT_NE(find_object_by_name("house2"), nullptr);
    EXPECT_EQ(find_object_by_name("house2")->detail_level, 0u);
    release_scene_and_default_material();
    fs::current_path(before);

    // The screenshots show what was done.
    const auto shot = [&](const char* name) { return dir + "/" + name; };
    const PICTURE picking(shot("04_picking.png")), assigned(shot("05_assigned.png"));
    // Mid-pick the bands (two edges, the band to the pointer and the closing band) lie on the
    // texture; afterwards the repainted texture has none.
    EXPECT_GT(differing(picking, assigned, 4, 201, 259, 456), 400);
    EXPECT_NE(picking.at(40, 310), assigned.at(40, 310)); // the closing band's middle
    const PICTURE flat(shot("07_flat_color.png"));
    EXPECT_EQ(flat.at(200, 245), flat.at(188, 159)); // colour 37 in the preview box
    const PICTURE level0(shot("15_level0.png")), level3(shot("16_level3.png"));
    EXPECT_GT(differing(level0, level3, 292, 3, 611, 202), 500); // the 3D view re-rendered
    const PICTURE screen(shot("01_screen.png")), turned(shot("02_turned.png"));
    EXPECT_GT(differing(screen, turned, 2, 2, 277, 197), 1000); // the wireframe turned
    fs::remove_all(dir);
}
