// The face editor driven by scripts in-process on a small scene: entry without objects,
// stepping with wrap-around, leaving, assigning with texture-point picking, deleting faces
// and objects, All Obj., detail levels, Add Material and Load Material; plus the wireframe
// projection of points on the eye plane.
#include "gui_fixture.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "3d_trans.h"
#include "editor/editmenus.h"
#include "editor/editor.h"
#include "editor/facedit.h"
#include "editor/info.h"
#include "editor/undo.h"
#include "editor/wireframe.h"
#include "fixture_files.h"
#include "render_frame.h"
#include "render_scene.h"

namespace fs = std::filesystem;
using render_test::add_face;
using render_test::add_panel;

// Scene: QUADS (a quad and two triangles, faces 0..2), ONE (one quad), THIRD (one quad),
// side by side in front of the view. Library: GREY constant colour 250, RED flat colour,
// WALL constant texture of colour 20, FLATWALL flat texture.
class FaceEditor : public ::testing::Test {
protected:
    std::string start, home;

    static MATERIAL make(const char* name, uint32_t type, int color, bool texture)
    {
        MATERIAL m{};
        std::strcpy(m.material_name, name);
        m.flags = type;
        if (type == MAT_CONSTANT_COLOR)
            m.color.i = color;
        else
            m.color.f = float(color);
        if (texture) {
            std::strcpy(m.texture_name, "BRICK");
            m.texture = static_cast<uint8_t*>(std::malloc(65536));
            std::memset(m.texture, 20, 65536);
        }
        return m;
    }

    void SetUp() override
    {
        start = fs::current_path().string();
        home = fs::canonical(make_temp_dir("facedit")).string();
        write_file(home + "/material/BRICK.RAW", texture_file(256, 256, 20));
        home_dir = home.data();
        gui_screen();
        render_test::make_frame(320, 200);
        window_width = SCREEN_CENTERX - 43;
        window_height = SCREEN_CENTERY - 43;
        static bool menus = false;
        if (!menus)
            build_editor_menus();
        menus = true;
        move_mouse(630, 5);

        material_count = 4;
        material_list = static_cast<MATERIAL*>(std::malloc(sizeof(MATERIAL) * 4));
        material_list[0] = make("GREY", MAT_CONSTANT_COLOR, 250, false);
        material_list[1] = make("RED", MAT_FLAT_COLOR, 40, false);
        material_list[2] = make("WALL", MAT_CONSTANT_TEXTURE, 0, true);
        material_list[3] = make("FLATWALL", MAT_FLAT_TEXTURE, 0, true);
        MATERIAL* grey = &material_list[0];
        OBJECT* quads = add_panel("QUADS", -50, 50, -50, 50, 0, grey, 255);
        // Two triangles in the quad's own corner order, so they face the eye too.
        int c[4];
        for (int i = 0; i < 4; i++)
            c[i] = int(quads->faces[0].vertices[i].v - quads->vertices);
        add_face(quads, {{c[0], 0, 0}, {c[1], 0, 0}, {c[2], 0, 0}}, grey);
        add_face(quads, {{c[0], 0, 0}, {c[2], 0, 0}, {c[3], 0, 0}}, grey);
        render_test::finish_object(quads);
        add_panel("ONE", 60, 100, -20, 20, 0, grey, 255);
        add_panel("THIRD", -100, -60, -20, 20, 0, grey, 255);
        selected_object = selected_face = selected_material = 0;
        show_all_objects = 0;
        detail_level = 3;
        zoom_left = 0.4f;
        undo_reset();
    }

    void TearDown() override
    {
        EXPECT_EQ(fs::current_path().string(), start);
        EXPECT_EQ(::chdir(start.c_str()), 0);
        release_scene_and_default_material();
        home_dir = nullptr;
        fs::remove_all(home);
    }

    void run(const std::string& script)
    {
        gui_script(script);
        material_mode();
    }

    OBJECT& obj(int i) { return object_list.objects[i]; }

    // Pixels of colour c in the rectangle, edges included.
    static int count(int c, int x1, int y1, int x2, int y2)
    {
        hidemouse();
        int n = 0;
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++)
                n += pixel(x, y) == c;
        showmouse();
        return n;
    }
    // The object box shows the selected object as it is now.
    static bool object_box_is_current()
    {
        hidemouse();
        const auto shown = screen_copy();
        show_object_info(selected_object);
        const bool same = screen_copy() == shown;
        showmouse();
        return same;
    }
    static int wire_count(int c) { return count(c, 2, 2, 277, 197); }
    static int view_count(int c) { return count(c, 292, 3, 611, 202); }
};

static std::string alt(int tick, char c)
{
    return std::to_string(tick) + " key Left Alt down\n" + std::to_string(tick + 1) + " press " +
           c + "\n" + std::to_string(tick + 2) + " key Left Alt up\n";
}

TEST_F(FaceEditor, EmptySceneIsRefusedWithTheZoomKept)
{
    free_object_mem();
    gui_script("5 press Return\n");
    material_mode();
    EXPECT_EQ(clock_ticks(), 5u); // the error box waited for its Ok
    EXPECT_EQ(zoom_left, 0.4f);
}

TEST_F(FaceEditor, ScreenShowsTheObjectTheSelectedFaceAndTheRenderedView)
{
    run("5 press Escape\n");
    EXPECT_GT(view_count(250), 1000);    // the grey quad rendered at (292, 3)
    EXPECT_GT(wire_count(247), 20);      // the triangles' diagonal (the quad is face 0)
    EXPECT_GT(wire_count(241), 50);      // face 0 highlighted
    EXPECT_EQ(wire_count(244), 0);       // no other objects: only the selected one is shown
    EXPECT_EQ(zoom_left, 0.4f);
    // Leaving gives the vertices their model coordinates back.
    EXPECT_EQ(obj(0).vertices[0].p[2], 0.0f);
    EXPECT_EQ(std::fabs(obj(0).vertices[0].p[0]), 50.0f);
}

struct STEP_CASE {
    const char* script;
    int face_before;
    int object, face, material;
};

class FaceEditorStep : public FaceEditor, public ::testing::WithParamInterface<STEP_CASE> {};

TEST_P(FaceEditorStep, WrapsAround)
{
    const STEP_CASE& c = GetParam();
    selected_face = c.face_before;
    run(c.script);
    EXPECT_EQ(selected_object, c.object);
    EXPECT_EQ(selected_face, c.face);
    EXPECT_EQ(selected_material, c.material);
}

INSTANTIATE_TEST_SUITE_P(Keys, FaceEditorStep, ::testing::Values(
    STEP_CASE{"5 press F1\n10 press Escape\n", 0, 0, 2, 0},
    STEP_CASE{"5 press F2\n10 press Escape\n", 2, 0, 0, 0},
    STEP_CASE{"5 press F2\n10 press F2\n15 press Escape\n", 0, 0, 2, 0},
    STEP_CASE{"5 press F3\n10 press Escape\n", 0, 2, 0, 0},
    STEP_CASE{"5 press F4\n10 press Escape\n", 2, 1, 0, 0},
    STEP_CASE{"5 press F4\n10 press F4\n15 press F4\n20 press Escape\n", 0, 0, 0, 0},
    STEP_CASE{"5 press F5\n10 press Escape\n", 0, 0, 0, 3},
    STEP_CASE{"5 press F6\n10 press F6\n15 press F6\n20 press F6\n25 press Escape\n", 0, 0, 0, 0},
    // Buttons by mouse: Next face (416, 210), Prev obj. (289, 220).
    STEP_CASE{"5 click left 430 214\n10 click left 300 224\n15 press Escape\n", 0, 2, 0, 0}));

struct LEAVE_CASE {
    const char* name;
    std::string script;
};

TEST_F(FaceEditor, MainMenuEscAndTheRightButtonLeave)
{
    const LEAVE_CASE cases[] = {
        {"Esc", "5 press Escape\n"},
        {"Alt+M", alt(5, 'm')},
        {"right button", "5 button right down\n6 button right up\n"},
        {"Main Menu clicked", "5 click left " + std::to_string(material_menu.menu_entry[2].x1 + 8) +
                                  " " + std::to_string(material_menu.menu_entry[2].y1 + 4) + "\n"},
    };
    for (const LEAVE_CASE& c : cases) {
        run(c.script);
        EXPECT_LE(clock_ticks(), 7u) << c.name;
    }
}

TEST_F(FaceEditor, SelectionOutsideTheSceneStartsOver)
{
    selected_object = 7;
    selected_face = 9;
    selected_material = 12;
    run("5 press F2\n10 press Escape\n");
    EXPECT_EQ(selected_object, 0);
    EXPECT_EQ(selected_face, 1);
    EXPECT_EQ(selected_material, 0);
}

TEST(FaceEditorView, EighteenRotationStepsTurnByAlmostExactlyHalfATurn)
{
    float a = 0.0f;
    for (int i = 0; i < 18; i++)
        a = add_rotation(a, ROTATION_STEP);
    EXPECT_NEAR(a, 3.1415193, 2e-6);
    for (int i = 0; i < 18; i++)
        a = add_rotation(a, -ROTATION_STEP);
    EXPECT_NEAR(a, 0.0, 2e-6);
}

// ---- Assign ----

TEST_F(FaceEditor, AssigningAColourMaterialSelectsTheNextFace)
{
    selected_material = 1;
    selected_face = 2;
    run("5 press F7\n10 press Escape\n");
    EXPECT_EQ(obj(0).faces[2].material, &material_list[1]);
    EXPECT_EQ(selected_face, 0);
    EXPECT_EQ(obj(0).faces[0].material, &material_list[0]);
}

TEST_F(FaceEditor, TexturePointsOfAQuadAreTheClickedTexelsWithThePointerHeldOnTheTexture)
{
    selected_material = 2;
    // Top-left and bottom-right pixels of the texture, and two presses with the pointer
    // pushed beyond its edges: it stays on the texture's border.
    run("5 press F7\n10 click left 4 201\n15 mouse 600 50\n16 button left down\n17 button left up\n"
        "20 click left 259 456\n25 mouse 0 470\n26 button left down\n27 button left up\n"
        "30 mouse 600 50\n35 press Escape\n");
    const CLIPPED_VERTEX* v = obj(0).faces[0].vertices;
    const float expected[4][2] = {{0, 0}, {255, 0}, {255, 255}, {0, 255}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(v[i].t.p[0], expected[i][0]) << i;
        EXPECT_EQ(v[i].t.p[1], expected[i][1]) << i;
    }
    EXPECT_EQ(obj(0).faces[0].material, &material_list[2]);
    EXPECT_EQ(selected_face, 1);
    EXPECT_EQ(getmousex(), 600); // the whole screen again after the last corner
    EXPECT_EQ(getmousey(), 50);
    // The bands are gone with the repainted texture.
    EXPECT_EQ(count(20, 4, 201, 259, 456), 256 * 256);
}

// A pixel near (x, y) in the shot differs from the plain texture's colour.
static bool band_near(const uint32_t* px, int w, int x, int y, uint32_t plain)
{
    for (int dx = -1; dx <= 1; dx++)
        for (int dy = -1; dy <= 1; dy++)
            if (px[(y + dy) * w + x + dx] != plain)
                return true;
    return false;
}

TEST_F(FaceEditor, TriangleTakesThreeClicksAndTheLastBandClosesToTheFirstCorner)
{
    selected_material = 3;
    selected_face = 1;
    const std::string shot = make_temp_dir("facedit_shot") + "/band.png";
    run("5 press F7\n10 click left 4 201\n15 click left 259 201\n20 mouse 130 401\n22 shot " + shot +
        "\n25 click left 130 401\n30 press Escape\n");
    const CLIPPED_VERTEX* v = obj(0).faces[1].vertices;
    EXPECT_EQ(v[2].t.p[0], 126.0f);
    EXPECT_EQ(v[2].t.p[1], 200.0f);
    EXPECT_EQ(selected_face, 2);
    uint32_t* px = nullptr;
    int w = 0, h = 0;
    ASSERT_TRUE(read_png_rgb(shot.c_str(), &px, &w, &h));
    const uint32_t plain = px[430 * w + 20];
    EXPECT_TRUE(band_near(px, w, 130, 201, plain));  // the edge from corner 0 to corner 1
    EXPECT_TRUE(band_near(px, w, 67, 301, plain));   // corner 0 to the pointer (closing)
    EXPECT_TRUE(band_near(px, w, 195, 301, plain));  // corner 1 to the pointer
    EXPECT_FALSE(band_near(px, w, 200, 420, plain)); // nowhere else
    std::free(px);
}

// ---- Delete ----

TEST_F(FaceEditor, DeleteFaceKeepsTheOnlyFaceAndSelectsTheFaceAfterTheDeletedOne)
{
    // The middle face: the one after it moves into its place and stays selected.
    const CLIPPED_VERTEX* third = obj(0).faces[2].vertices;
    selected_face = 1;
    run("5 press Delete\n10 press Escape\n");
    ASSERT_EQ(obj(0).num_faces, 2u);
    EXPECT_EQ(selected_face, 1);
    EXPECT_EQ(obj(0).faces[1].vertices, third);
    EXPECT_TRUE(object_box_is_current());
    // The last face: the selection goes to face 0.
    run("5 press Delete\n10 press Escape\n");
    EXPECT_EQ(obj(0).num_faces, 1u);
    EXPECT_EQ(selected_face, 0);
    // The only face: the error box, and the face stays.
    run("5 press Delete\n10 press Return\n15 press Escape\n");
    EXPECT_EQ(obj(0).num_faces, 1u);
    EXPECT_EQ(clock_ticks(), 15u);
}

TEST_F(FaceEditor, DeleteObjectMovesTheOthersDownAndKeepsOne)
{
    // "Delete Obj" is a mouse-only button at (416, 270).
    const std::string del = "click left 430 274\n";
    selected_object = 1;
    selected_face = 0;
    run("5 " + del + "10 press Escape\n");
    ASSERT_EQ(object_list.num_objects, 2u);
    EXPECT_STREQ(object_list.names[1].name, "THIRD");
    EXPECT_EQ(selected_object, 1); // the object now in the deleted one's place
    EXPECT_TRUE(object_box_is_current());
    // The last object of the list: the selection goes to object 0, face 0.
    selected_face = 0;
    run("5 " + del + "10 press Escape\n");
    ASSERT_EQ(object_list.num_objects, 1u);
    EXPECT_STREQ(object_list.names[0].name, "QUADS");
    EXPECT_EQ(selected_object, 0);
    EXPECT_EQ(selected_face, 0);
    // The only object: the error box.
    run("5 " + del + "10 press Return\n15 press Escape\n");
    EXPECT_EQ(object_list.num_objects, 1u);
    EXPECT_EQ(obj(0).num_faces, 3u);
    EXPECT_EQ(clock_ticks(), 15u);
}

TEST_F(FaceEditor, DeletingTheLastObjectWhileOnItsLastFaceResetsTheFace)
{
    selected_object = 0;
    selected_face = 2;
    run("5 press F3\n10 press F2\n15 click left 430 274\n20 press F2\n25 press Escape\n");
    EXPECT_EQ(object_list.num_objects, 2u);
    EXPECT_EQ(selected_object, 0);
    EXPECT_EQ(selected_face, 1); // face 0 after the deletion, then F2
}

// ---- visibility and detail ----

TEST_F(FaceEditor, AllObjectsToggleShowsTheOthersGreyAndTwiceRestores)
{
    run("5 press F10\n10 press Escape\n");
    EXPECT_EQ(show_all_objects, 1);
    EXPECT_GT(wire_count(244), 20);
    EXPECT_GT(view_count(250), 1500); // all three quads rendered
    run("5 press F10\n10 press F10\n15 press Escape\n");
    EXPECT_EQ(show_all_objects, 1);
    show_all_objects = 5; // anything but 1 counts as "only the selected one"
    run("5 press F10\n10 press Escape\n");
    EXPECT_EQ(show_all_objects, 1);
    run("5 press F10\n10 press Escape\n");
    EXPECT_EQ(show_all_objects, 0);
    EXPECT_EQ(wire_count(244), 0);
}

struct LEVEL_CASE {
    const char* script;
    uint32_t object_level;
    int global_level;
    bool drawn;
};

class FaceEditorLevel : public FaceEditor, public ::testing::WithParamInterface<LEVEL_CASE> {};

TEST_P(FaceEditorLevel, ObjectAndGlobalLevelsRerenderTheView)
{
    const LEVEL_CASE& c = GetParam();
    run(c.script);
    EXPECT_EQ(obj(0).detail_level, c.object_level);
    EXPECT_EQ(obj(1).detail_level, 0u);
    EXPECT_EQ(detail_level, c.global_level);
    EXPECT_EQ(view_count(250) > 1000, c.drawn);
}

INSTANTIATE_TEST_SUITE_P(Keys, FaceEditorLevel, ::testing::Values(
    LEVEL_CASE{"5 press i\n10 press h\n15 press Escape\n", 1, 0, false},
    LEVEL_CASE{"5 press i\n10 press h\n15 press j\n20 press Escape\n", 1, 1, true},
    LEVEL_CASE{"5 press l\n10 press p\n15 press k\n20 press Escape\n", 3, 2, false},
    LEVEL_CASE{"5 press p\n10 press o\n15 press u\n20 press h\n25 press Escape\n", 0, 0, true}));

// ---- materials ----

TEST_F(FaceEditor, AddFlatColourWritesItsFileAndSelectsIt)
{
    // Type question: F2; the grid's colour 37; shininess 12; Ok; the name.
    run(alt(5, 'a') + "15 press F2\n20 click left 188 159\n25 click left 180 259\n30 type 12\n"
        "35 press Return\n40 click left 410 124\n50 type RED2\n60 press Return\n70 press Escape\n");
    ASSERT_EQ(material_count, 5);
    EXPECT_EQ(selected_material, 4);
    EXPECT_STREQ(material_list[4].material_name, "RED2");
    EXPECT_EQ(material_list[4].flags, MAT_FLAT_COLOR);
    const std::string file = read_text_file(home + "/material/RED2.mat");
    EXPECT_NE(file.find("Color: 37\n"), std::string::npos) << file;
    EXPECT_NE(file.find("Shininess: 12\n"), std::string::npos) << file;
    // The faces still reach their materials in the grown library.
    EXPECT_EQ(obj(0).faces[0].material, &material_list[0]);
}

TEST_F(FaceEditor, AddTextureMaterialWithTheTextureFromTheRequester)
{
    selected_material = 1;
    run(alt(5, 'a') + "15 press F3\n20 click left 280 124\n30 click left 300 255\n"
        "33 click left 300 255\n40 click left 410 124\n50 type NEWWALL\n60 press Return\n"
        "70 press Escape\n");
    ASSERT_EQ(material_count, 5);
    EXPECT_EQ(selected_material, 4);
    EXPECT_STREQ(material_list[4].texture_name, "BRICK");
    ASSERT_NE(material_list[4].texture, nullptr);
    EXPECT_EQ(material_list[4].texture[0], 20);
}

TEST_F(FaceEditor, CancelAndAMissingTextureAddNothingAndKeepTheSelection)
{
    selected_material = 2;
    const MATERIAL* list = material_list;
    run(alt(5, 'a') + "15 press F1\n20 click left 410 136\n30 press Escape\n");
    EXPECT_EQ(material_count, 4);
    EXPECT_EQ(selected_material, 2);
    // No texture chosen: add_material reports the missing file.
    run(alt(5, 'a') + "15 press F4\n20 click left 410 124\n30 type NOTEX\n35 press Return\n"
        "45 press Return\n50 press Return\n60 press Escape\n");
    EXPECT_EQ(material_count, 4);
    EXPECT_EQ(selected_material, 2);
    EXPECT_EQ(clock_ticks(), 60u); // the reader's and the library's error boxes took a Return each
    EXPECT_FALSE(fs::exists(home + "/material/NOTEX.mat"));
    EXPECT_EQ(obj(0).faces[0].material, &material_list[0]);
    (void)list;
}

TEST_F(FaceEditor, LoadMaterialFromTheMaterialFolder)
{
    write_file(home + "/material/extra.mat", "Material EXTRA\nConstant color\nColor: 7\n");
    // The list in the material folder: ".", "..", "extra.mat" (row 2).
    run(alt(5, 'l') + "15 click left 300 255\n18 click left 300 255\n30 press Escape\n");
    ASSERT_EQ(material_count, 5);
    EXPECT_EQ(selected_material, 4);
    EXPECT_STREQ(material_list[4].material_name, "EXTRA");
    // Cancelled: nothing changes, and the working folder is the same.
    run(alt(5, 'l') + "15 press Escape\n25 press Escape\n");
    EXPECT_EQ(material_count, 5);
}

// ---- undo and redo ----

struct UNDO_CASE {
    const char* name;
    std::string edit; // a script that makes one change and leaves the screen
};

class FaceEditorUndo : public FaceEditor, public ::testing::WithParamInterface<UNDO_CASE> {};

// Ctrl+Z in the face editor brings back the scene of before the edit, Ctrl+Y the edited one.
TEST_P(FaceEditorUndo, CtrlZUndoesTheEditAndCtrlYRedoesIt)
{
    write_file(home + "/material/extra.mat", "Material EXTRA\nConstant color\nColor: 7\n");
    selected_material = 1;
    selected_face = 1;
    const SCENE_SNAPSHOT before = take_snapshot();
    run(GetParam().edit);
    const SCENE_SNAPSHOT after = take_snapshot();
    ASSERT_FALSE(same_scene(before, after));
    const std::string ctrl = "5 key Left Ctrl down\n";
    run(ctrl + "6 press z\n8 key Left Ctrl up\n20 press Escape\n");
    EXPECT_TRUE(same_scene(take_snapshot(), before));
    EXPECT_EQ(selected_face, 1);
    run(ctrl + "6 press y\n8 key Left Ctrl up\n20 press Escape\n");
    EXPECT_TRUE(same_scene(take_snapshot(), after));
}

INSTANTIATE_TEST_SUITE_P(Edits, FaceEditorUndo, ::testing::Values(
    UNDO_CASE{"Assign", "5 press F7\n10 press Escape\n"},
    UNDO_CASE{"DeleteFace", "5 press Delete\n10 press Escape\n"},
    UNDO_CASE{"DeleteObject", "5 click left 420 272\n10 press Escape\n"},
    UNDO_CASE{"AllObjects", "5 press F10\n10 press Escape\n"},
    UNDO_CASE{"ObjectLevel", "5 press p\n10 press Escape\n"},
    UNDO_CASE{"SceneLevel", "5 press h\n10 press Escape\n"},
    UNDO_CASE{"AddMaterial", alt(5, 'a') + "15 press F2\n20 click left 188 159\n25 click left 180 259\n"
                             "30 type 12\n35 press Return\n40 click left 410 124\n50 type RED2\n"
                             "60 press Return\n70 press Escape\n"},
    UNDO_CASE{"LoadMaterial", alt(5, 'l') + "15 click left 300 255\n18 click left 300 255\n30 press Escape\n"}),
    [](const ::testing::TestParamInfo<UNDO_CASE>& i) { return std::string(i.param.name); });

TEST_F(FaceEditor, UndoneTextureMaterialLeavesTheLibraryButKeepsItsFile)
{
    run(alt(5, 'a') + "15 press F3\n20 click left 280 124\n30 click left 300 255\n"
        "33 click left 300 255\n40 click left 410 124\n50 type NEWWALL\n60 press Return\n"
        "70 key Left Ctrl down\n71 press z\n73 key Left Ctrl up\n80 press Escape\n");
    EXPECT_EQ(material_count, 4);
    EXPECT_TRUE(fs::exists(home + "/material/NEWWALL.mat"));
    run("5 key Left Ctrl down\n6 press y\n8 key Left Ctrl up\n20 press Escape\n");
    ASSERT_EQ(material_count, 5);
    ASSERT_NE(material_list[4].texture, nullptr);
    EXPECT_EQ(material_list[4].texture[0], 20);
}

// ---- the wireframe projection ----

TEST_F(FaceEditor, PointsOnTheEyePlaneStayFinite)
{
    // With the view 400 in front, model z = -656 lies on the eye plane (camera z = -256).
    obj(1).vectors[0] = VECTOR{{10, 10, -656}};
    obj(1).vectors[1] = VECTOR{{0, 0, -656}};
    obj(1).vectors[2] = VECTOR{{10, 10, -656.001f}};
    calc_rotation(ANGLE{{0, 0, 0}}, VECTOR{{0, 0, 400}});
    for (int i = 0; i < 3; i++) {
        EXPECT_TRUE(std::isfinite(obj(1).vertices[i].p[0])) << i;
        EXPECT_TRUE(std::isfinite(obj(1).vertices[i].p[1])) << i;
    }
    EXPECT_EQ(obj(1).vertices[0].p[0], 2560.0f);
    // Whatever reaches the wireframe becomes a line far off the view, never an undefined int.
    zoom_left = 1.0f;
    EXPECT_EQ(project_coord(0, 1e30f), 1 << 20);
    EXPECT_EQ(project_coord(0, -1e30f), -(1 << 20));
    EXPECT_EQ(project_coord(0, NAN), -(1 << 20));
    EXPECT_EQ(project_coord(138, 19.5f), 157);
    // The face editor draws such an object without trouble.
    run("5 press F4\n10 press Escape\n");
    EXPECT_EQ(selected_object, 1);
}
