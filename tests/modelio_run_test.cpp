// Models through the real programs: the circuit written as OBJ and as glTF by modelconv and
// imported again; from OBJ it passes trackcheck and races to the finish with the autopilot; in the
// editor a textured model is imported through the Files menu, shown in the views and the
// windowed viewer, and exported. Screenshots go to the build's screenshots/import.
#include <stb_image_write.h>

#include <algorithm>
#include <set>

#include "frontend_fixture.h"
#include "scripted_run.h"

namespace {

// A run folder whose material folder is a copy: imports write into it.
std::string import_run_folder(const char* tag)
{
    const std::string dir = frontend_run_folder(tag, false);
    const fs::path material = fs::path(dir) / "material";
    fs::remove(material);
    fs::create_directory(material);
    for (const auto& e : fs::directory_iterator(fs::path(ZV_GAME_DIR) / "material"))
        fs::copy_file(e.path(), material / e.path().filename());
    return dir;
}

RUN_RESULT tool(const char* name, const std::vector<std::string>& args, const std::string& dir)
{
    return run_program(std::string(ZV_BINARY_DIR) + "/" + name, args, dir, {});
}

// Distinct colours in a screenshot: a black or empty screen has one or two.
size_t colours(const std::string& png)
{
    uint32_t* px = nullptr;
    int w = 0, h = 0;
    if (!read_png_rgb(png.c_str(), &px, &w, &h))
        return 0;
    std::set<uint32_t> seen(px, px + size_t(w) * size_t(h));
    std::free(px);
    return seen.size();
}

} // namespace

TEST(ModelRun, CircuitAsObjAndGltfImportedPassesTrackcheckAndRaces)
{
    const std::string dir = import_run_folder("model_track");
    fs::create_directory(dir + "/blend");
    for (const char* ext : {"obj", "gltf"}) {
        const std::string model = std::string("blend/track.") + ext;
        const std::string scene = std::string("imported_") + ext + ".asc";
        RUN_RESULT r = tool("modelconv", {"circuit.asc", model}, dir);
        ASSERT_EQ(r.code, 0) << r.err;
        r = tool("modelconv", {model, scene}, dir);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.out.find(": 71 objects"), std::string::npos) << r.out;
    }
    // OBJ keeps the road's quadrilaterals in their order: the race finds its elements again.
    // (glTF holds triangles only, so a road that went through it has none.)
    const RUN_RESULT check = tool("trackcheck", {"imported_obj.asc"}, dir);
    EXPECT_EQ(check.code, 0) << check.out;
    EXPECT_NE(check.out.find("Road: 710 faces, 142 road elements"), std::string::npos) << check.out;
    EXPECT_TRUE(fs::exists(dir + "/blend/track.mtl"));
    EXPECT_TRUE(fs::exists(dir + "/blend/asphalt.png"));

    // Three laps with the autopilot; the finished race asks for a name for the table.
    const std::string script = "10 press Space\n35 press 3\n40 press Return\n900 shot track_race.png\n"
                               "6000 type Bob\n6010 press Return\n6020 shot track_table.png\n"
                               "6030 press Escape\n6040 press Q\n6050 press Return\n";
    std::vector<std::string> env = HEADLESS;
    env.push_back("ZORVEX_AUTOPILOT=1");
    const RUN_RESULT r = run_script(dir, "race", script, {"imported_obj.asc"}, env);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_GT(colours(dir + "/track_race.png"), 40u);
    EXPECT_NE(file_bytes(dir + "/data/highscor.hi"),
              file_bytes(std::string(ZV_GAME_DIR) + "/data/highscor.hi"))
        << "the race was finished and entered";
    keep_shots(dir, "import", {"track_race", "track_table"});
}

namespace {

void png_to_string(void* ctx, void* data, int size)
{
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), size_t(size));
}

// A 128 x 128 picture: four coloured quarters with a white grid.
std::string quarters_png()
{
    const int n = 128;
    std::vector<uint8_t> px(size_t(n) * n * 3);
    const uint8_t q[4][3] = {{220, 40, 30}, {40, 160, 60}, {40, 80, 220}, {240, 200, 40}};
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            const uint8_t* c = q[(y >= n / 2) * 2 + (x >= n / 2)];
            const bool grid = x % 16 == 0 || y % 16 == 0;
            for (int k = 0; k < 3; k++)
                px[(size_t(y) * n + x) * 3 + size_t(k)] = grid ? 255 : c[k];
        }
    std::string out;
    stbi_write_png_to_func(png_to_string, &out, n, n, 3, px.data(), n * 3);
    return out;
}

} // namespace

TEST(ModelRun, EditorImportsATexturedModelShowsItAndExportsIt)
{
    const std::string dir = import_run_folder("model_editor");
    // A crate of side 400 (+y up, imported at half size) with a roof, textured, and a plain base.
    write_file(dir + "/crate.obj", "mtllib crate.mtl\no Crate\n"
                                   "v -200 0 200\nv 200 0 200\nv 200 400 200\nv -200 400 200\n"
                                   "v -200 0 -200\nv 200 0 -200\nv 200 400 -200\nv -200 400 -200\n"
                                   "v 0 600 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvt 0.5 1\n"
                                   "usemtl quarters\n"
                                   "f 1/1 2/2 3/3 4/4\nf 6/1 5/2 8/3 7/4\nf 2/1 6/2 7/3 3/4\nf 5/1 1/2 4/3 8/4\n"
                                   "f 4/1 3/2 9/5\nf 3/1 7/2 9/5\nf 7/1 8/2 9/5\nf 8/1 4/2 9/5\n"
                                   "usemtl base\nf 5/1 6/2 2/3 1/4\n");
    write_file(dir + "/crate.mtl", "newmtl quarters\nmap_Kd quarters.png\nnewmtl base\nKd 0.2 0.6 0.2\n");
    write_file(dir + "/quarters.png", quarters_png());
    // First the requester (an empty name), which lists the models only; cancelled, the Files
    // menu stays open for the typed name.
    std::string s = alt(2, 'f') + alt(5, 'i') + "8 press Return\n15 shot import_requester.png\n";
    s += "18 click left 500 247\n";
    s += alt(21, 'i') + "30 type crate.obj\n60 shot import_name.png\n70 press Return\n";
    s += "80 press Backspace\n85 type 0.5\n90 shot import_scale.png\n95 press Return\n";
    s += "100 shot import_views.png\n";
    s += alt(110, 's') + alt(120, 'w') + "150 press q\n151 press a\n260 shot import_viewer.png\n";
    s += "270 press Escape\n280 press Return\n";
    s += alt(290, 's') + alt(300, 'f') + "330 press w\n331 press s\n420 shot import_full.png\n";
    s += "430 press Escape\n440 press Return\n";
    s += alt(460, 'f') + alt(470, 'x') + "480 type crate.gltf\n500 press Return\n";
    // The imported crate is an unsaved change: quitting asks, and Discard ends.
    s += "520 press Escape\n530 press d\n";
    const RUN_RESULT r = run_editor(dir, s);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::exists(dir + "/material/quarters.mat"));
    EXPECT_TRUE(fs::exists(dir + "/material/quarters.raw"));
    EXPECT_TRUE(fs::exists(dir + "/material/base.mat"));
    EXPECT_TRUE(fs::exists(dir + "/crate.gltf"));
    EXPECT_TRUE(fs::exists(dir + "/quarters.png"));
    EXPECT_GT(colours(dir + "/import_viewer.png"), 20u) << "the textured crate in the viewer";
    EXPECT_GT(colours(dir + "/import_full.png"), 20u) << "and full screen";
    EXPECT_NE(file_bytes(dir + "/import_name.png"), file_bytes(dir + "/import_views.png"));
    EXPECT_NE(file_bytes(dir + "/import_requester.png"), file_bytes(dir + "/import_name.png"));
    keep_shots(dir, "import", {"import_requester", "import_name", "import_scale", "import_views", "import_viewer", "import_full"});
}

TEST(ModelRun, ModelconvSaysWhatWentWrongInOneLine)
{
    const std::string dir = make_temp_dir("modelconv");
    write_file(dir + "/tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    struct CASE {
        std::vector<std::string> args;
        int code;
        const char* says;
    } cases[] = {
        {{"tri.obj"}, 2, "usage: modelconv"},
        {{"-scale", "0", "tri.obj", "t.asc"}, 2, "usage: modelconv"},
        {{"none.obj", "t.asc"}, 1, "Unable to import <none.obj>"},
        {{"none.asc", "t.obj"}, 1, "Unable to open file <none.asc>"},
        {{"tri.obj", "t.fbx"}, 1, "Unable to export <t.fbx>"},
        {{"tri.obj", "missing/t.asc"}, 1, "Unable to write file <missing/t.asc>"},
    };
    for (const CASE& c : cases) {
        const RUN_RESULT r = tool("modelconv", c.args, dir);
        EXPECT_EQ(r.code, c.code) << c.args.back();
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    const RUN_RESULT ok = tool("modelconv", {"-scale", "2", "-zup", "tri.obj", "t.asc"}, dir);
    EXPECT_EQ(ok.code, 0) << ok.err;
    EXPECT_EQ(ok.out, "t.asc: 1 objects, 1 faces\n");
    fs::remove_all(dir);
}
