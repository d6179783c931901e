// The editor as a user drives it, headless and scripted: load the circuit through the file
// requester, zoom, unite faces, the windowed and full-screen viewer with their speed reports,
// the scene information with a rename, save under a new name, About, and quit through the question.
// The saved file is read back; the screenshots are kept in the build's screenshots/editor.
#include <algorithm>

#include "editor/editor.h"
#include "frontend_fixture.h"
#include "3d_io.h"
#include "3d_mat.h"
#include "scene.h"
#include "scripted_run.h"

namespace {

// Alt+letter as a user types it.
// The default material, loaded once for the in-process reads of saved files.
void default_material_once()
{
    static bool done = false;
    if (!done)
        load_default_material();
    done = true;
}

const char* SHOTS[] = {"start", "requester", "loaded", "zoomed", "unite", "windowed", "speed",
                       "full", "info", "rename", "renamed", "save", "about", "quit"};

// The row of circuit.asc in the requester's list of dir: ".", "..", the folders by name, then
// the scene files by name; rows start at y 236, 10 pixels apart.
int circuit_row_y(const std::string& dir)
{
    std::vector<std::string> folders, scenes;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (fs::is_directory(e.path()))
            folders.push_back(name);
        else if (e.path().extension() == ".asc")
            scenes.push_back(name);
    }
    std::sort(scenes.begin(), scenes.end());
    const int index = 2 + int(folders.size()) +
                      int(std::find(scenes.begin(), scenes.end(), "circuit.asc") - scenes.begin());
    return 236 + 10 * index;
}

std::string session_script(int circuit_y)
{
    std::string s = "20 shot start.png\n";
    s += alt(25, 'f') + alt(30, 'l') + "40 press Return\n80 shot requester.png\n";
    // A double click on circuit.asc in the requester's list loads it.
    const std::string at = std::to_string(circuit_y);
    s += "90 click left 330 " + at + "\n93 click left 330 " + at + "\n150 shot loaded.png\n";
    s += "160 click left 590 4\n170 click left 590 4\n200 shot zoomed.png\n";
    s += alt(210, 'e') + alt(220, 'u') + "300 shot unite.png\n310 press Return\n";
    s += alt(320, 's') + alt(330, 'w') + "340 press q\n345 press a\n350 press 9\n";
    s += "400 shot windowed.png\n420 press Escape\n440 shot speed.png\n450 press Return\n";
    s += alt(460, 's') + alt(470, 'f') + "480 press y\n485 press 1\n490 press 1\n";
    s += "560 shot full.png\n570 press Escape\n610 press Return\n";
    s += alt(620, 'i') + "650 shot info.png\n";
    // Row 0 (Road) of the list: a double click opens the name box with the name in it.
    s += "660 click left 200 94\n662 click left 200 94\n680 shot rename.png\n";
    for (int i = 0; i < 4; i++)
        s += std::to_string(690 + i) + " press Backspace\n";
    s += "700 type Highway\n720 press Return\n730 shot renamed.png\n740 press Escape\n";
    s += alt(760, 'f') + alt(770, 's') + "780 type saved.asc\n800 shot save.png\n810 press Return\n";
    s += alt(820, 'a') + "826 shot about.png\n830 press Return\n";
    s += alt(840, 'q') + "850 press n\n860 press Escape\n870 shot quit.png\n880 press y\n";
    return s;
}

TEST(EditorSession, LoadZoomUniteViewRenameSaveQuit)
{
    const std::string dir = frontend_run_folder("ed_run", false);
    RUN_RESULT r = run_editor(dir, session_script(circuit_row_y(dir)));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Zorvex V 0.9"), std::string::npos) << "the exit screen";
    EXPECT_EQ(r.err, "");

    keep_shots(dir, "editor", {std::begin(SHOTS), std::end(SHOTS)});
    // Each step changed what the screen shows.
    for (size_t i = 1; i < sizeof SHOTS / sizeof SHOTS[0]; i++)
        EXPECT_NE(file_bytes(dir + "/" + SHOTS[i] + ".png"), file_bytes(dir + "/" + SHOTS[i - 1] + ".png"))
            << SHOTS[i];

    // The saved scene: the renamed object, and the faces as Unite left them.
    ASSERT_TRUE(fs::exists(dir + "/saved.asc"));
    ASSERT_EQ(::chdir(dir.c_str()), 0);
    frontend_platform_once();
    default_material_once();
    read_asc("circuit.asc");
    int before = 0, after = 0;
    editor_unite(&before, &after);
    const uint32_t objects = object_list.num_objects;
    free_object_mem();
    read_asc("saved.asc");
    EXPECT_EQ(object_list.num_objects, objects);
    EXPECT_STREQ(object_list.names[0].name, "Highway");
    EXPECT_EQ(scene_face_count(), after);
    free_object_mem();
}

// A flat n x n grid of squares, each cut into two triangles, as a 3D modeller exports it.
std::string triangle_grid(int n, float cell)
{
    std::string s = "Named object: \"terrain\"\nTri-mesh, Vertices: " + std::to_string((n + 1) * (n + 1)) +
                    "     Faces: " + std::to_string(2 * n * n) + "\nVertex list:\n";
    char line[160];
    for (int y = 0; y <= n; y++)
        for (int x = 0; x <= n; x++) {
            std::snprintf(line, sizeof line, "Vertex %d:  X:%.1f     Y:%.1f     Z:0.0\n", y * (n + 1) + x,
                          (x - n / 2.0) * cell, (y - n / 2.0) * cell);
            s += line;
        }
    s += "Face list:\n";
    int f = 0;
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            const int a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            std::snprintf(line, sizeof line, "Face %d:    A:%d B:%d C:%d AB:1 BC:1 CA:1\n", f++, a, b, d);
            s += line;
            std::snprintf(line, sizeof line, "Face %d:    A:%d B:%d C:%d AB:1 BC:1 CA:1\n", f++, a, d, c);
            s += line;
        }
    return s;
}

TEST(EditorSession, LoadByNameUniteAGridAndSave)
{
    const std::string dir = frontend_run_folder("ed_grid", false);
    write_file(dir + "/grid.asc", triangle_grid(8, 40.0f));
    std::string s = alt(10, 'f') + alt(15, 'l') + "25 type grid.asc\n40 press Return\n60 shot grid.png\n";
    s += alt(70, 'e') + alt(75, 'u') + "120 shot grid_unite.png\n130 press Return\n140 shot grid_merged.png\n";
    s += alt(150, 'f') + alt(155, 's') + "165 type merged.asc\n180 press Return\n";
    s += "200 press Escape\n210 press y\n";
    RUN_RESULT r = run_editor(dir, s);
    EXPECT_EQ(r.code, 0) << r.err;
    keep_shots(dir, "editor", {"grid", "grid_unite", "grid_merged"});
    EXPECT_NE(file_bytes(dir + "/grid.png"), file_bytes(dir + "/grid_merged.png"));
    ASSERT_EQ(::chdir(dir.c_str()), 0);
    frontend_platform_once();
    default_material_once();
    read_asc("merged.asc");
    ASSERT_EQ(object_list.num_objects, 1u);
    // The two triangles of every square become one quadrilateral; neighbouring squares stay
    // apart, since their union would have three corners in a line.
    EXPECT_EQ(scene_face_count(), 64);
    for (uint32_t f = 0; f < object_list.objects[0].num_faces; f++)
        EXPECT_EQ(object_list.objects[0].faces[f].num, 4u);
    free_object_mem();
}

} // namespace
