// The editor's shell, wireframe views, viewer and scene information, in-process: zoom and
// projection arithmetic, the viewer's keys and rate report, clipping of the views, the XOR
// marker, the empty-scene cases, renaming, and loads that fail part-way.
#include <cmath>
#include <cstring>

#include "3d_clip.h"
#include "3d_trans.h"
#include "editor/editor.h"
#include "editor/info.h"
#include "editor/undo.h"
#include "editor/viewer.h"
#include "editor/wireframe.h"
#include "gui_fixture.h"
#include "render_frame.h"
#include "render_scene.h"
#include "scene.h"

using namespace render_test;

namespace {

// The editor's screen with an empty scene and the start zoom.
void editor_screen()
{
    gui_screen();
    clear_scene();
    zoom_left = 0.4f;
    window_width = SCREEN_CENTERX - 43;
    window_height = SCREEN_CENTERY - 43;
}

// One object with one point and no faces.
OBJECT* point_object(float x, float y, float z)
{
    OBJECT* o = add_object("point", {vec(x, y, z)});
    calculate_normal_lengths(o);
    return o;
}

TEST(EditorZoom, TwoZoomInsMultiplyBy169AndZoomOutUndoesOne)
{
    const float twice = zoom_in(zoom_in(0.4f));
    EXPECT_NEAR(twice, 0.4 * 1.69, 1e-6);
    EXPECT_EQ(zoom_out(1.0f), float(0.7692307692307693));
    EXPECT_NEAR(zoom_out(zoom_in(0.4f)), 0.4f, 1e-7);
}

TEST(EditorReports, SpeedInTenthsUniteAndAbout)
{
    struct { int fps; const char* text; } cases[] = {
        {253, "25.3 frames/s "}, {7, "0.7 frames/s "}, {182, "18.2 frames/s "}, {0, "0.0 frames/s "}};
    char text[64];
    for (const auto& c : cases) {
        format_speed(text, sizeof text, c.fps);
        EXPECT_STREQ(text, c.text);
    }
    format_unite(text, sizeof text, 2391, 1523);
    EXPECT_STREQ(text, "Before:     2391\nAfter:      1523");
    char about[200];
    format_about(about, sizeof about);
    EXPECT_EQ(std::string(about).rfind("Kalmend\n", 0), 0u);
    EXPECT_NE(std::strstr(about, "\n \nVERSION:\n"), nullptr);
    EXPECT_NE(std::strstr(about, __DATE__), nullptr);
}

TEST(ViewerRate, TenTimesFramesPerSecondAndNoDivisionByZero)
{
    EXPECT_EQ(viewer_rate(91, 91), 182u); // 91 frames over 5 s
    EXPECT_EQ(viewer_rate(1, 182), 1u);
    EXPECT_EQ(viewer_rate(5, 0), 910u);   // no tick elapsed: counted as one
    EXPECT_EQ(viewer_rate(0, 0), 0u);
    EXPECT_EQ(viewer_rate(20000000, 1000), 3640000u); // no overflow in the product
}

TEST(ViewerKeys, StartValuesSpinAndMoves)
{
    VIEWER_STATE s = viewer_start_state();
    uint32_t bits;
    std::memcpy(&bits, &s.a.p[0], sizeof bits);
    EXPECT_EQ(bits, 0x40490EA7u);
    EXPECT_LT(s.a.p[0], float(M_PI));
    EXPECT_EQ(s.translate.p[2], 400.0f);
    viewer_key(&s, 'q');
    viewer_key(&s, 'q');
    EXPECT_EQ(s.spin.p[0], float(double(float(0.01)) + 0.01));
    viewer_key(&s, 'a');
    viewer_key(&s, 'x');
    viewer_key(&s, '5');
    EXPECT_EQ(s.spin.p[0], 0.0f);
    EXPECT_EQ(s.spin.p[1], 0.0f);
    EXPECT_EQ(s.spin.p[2], 0.0f);
    for (int i = 0; i < 10; i++)
        viewer_key(&s, '9');
    EXPECT_EQ(s.translate.p[2], 470.0f);
    viewer_key(&s, '4');
    viewer_key(&s, '8');
    viewer_key(&s, '2');
    viewer_key(&s, '2');
    EXPECT_EQ(s.translate.p[0], -3.0f);
    EXPECT_EQ(s.translate.p[1], 3.0f);
    viewer_key(&s, 'Q'); // upper case is not in the table
    EXPECT_EQ(s.spin.p[0], 0.0f);
    EXPECT_FALSE(s.done);
    viewer_key(&s, 27);
    EXPECT_TRUE(s.done);
}

TEST(Wireframe, ProjectionOfAPointInEachView)
{
    editor_screen();
    point_object(100, 50, 0);
    show_objects(VIEW_ALL, EDITOR_LINE_COLOR, EDITOR_VERTEX_COLOR);
    const auto shown = screen_without_pointer();
    auto at = [&](int x, int y) { return int(shown[y * 640 + x]); };
    EXPECT_EQ(at(179, 119), EDITOR_VERTEX_COLOR); // front: (138 + 40, 98 + 20) inside (1, 1)
    EXPECT_EQ(at(282 + 138, 1 + 118), EDITOR_VERTEX_COLOR); // side: z right, y down
    EXPECT_EQ(at(1 + 138, 202 + 138), EDITOR_VERTEX_COLOR); // top: z right, x down
    int white = 0;
    for (uint8_t p : shown)
        white += p == EDITOR_VERTEX_COLOR;
    EXPECT_EQ(white, 3);
    clear_scene();
}

TEST(Wireframe, ViewsClipAtTheirEdges)
{
    editor_screen();
    // A long line across all three views and beyond the screen.
    OBJECT* o = add_object("line", {vec(-5000, 0, -5000), vec(5000, 0, 5000), vec(5000, 1, 5000)});
    add_face(o, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, nullptr);
    calculate_normal_lengths(o);
    box(0, 0, 639, 479, 0);
    show_single_object(o, VIEW_ALL, 250, 251);
    const auto shown = screen_without_pointer();
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            const bool front = x >= 1 && x <= 277 && y >= 1 && y <= 197;
            const bool side = x >= 282 && x <= 561 && y >= 1 && y <= 197;
            const bool top = x >= 1 && x <= 277 && y >= 202 && y <= 401;
            if (!front && !side && !top) {
                ASSERT_EQ(shown[y * 640 + x], 0) << x << "," << y;
            }
        }
    clear_scene();
}

TEST(Wireframe, MarkerIsRemovedByASecondCall)
{
    editor_screen();
    OBJECT* o = add_object("tri", {vec(0, 0, 0), vec(50, 0, 0), vec(0, 50, 0)});
    add_face(o, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, nullptr);
    calculate_normal_lengths(o);
    show_objects(VIEW_ALL, EDITOR_LINE_COLOR, EDITOR_VERTEX_COLOR);
    const auto before = screen_without_pointer();
    mark_points(&o->faces[0]);
    const auto marked = screen_without_pointer();
    EXPECT_NE(marked, before);
    // The ring sits around the first corner, projected to (138, 98) in the front view.
    EXPECT_NE(marked[(1 + 98) * 640 + 1 + 138 + 3], before[(1 + 98) * 640 + 1 + 138 + 3]);
    mark_points(&o->faces[0]);
    EXPECT_EQ(screen_without_pointer(), before);
    EXPECT_EQ(gr_getplotmode(), PLOT_REPLACE);
    clear_scene();
}

TEST(EmptyScene, ViewsUniteAndInfo)
{
    editor_screen();
    show_objects(VIEW_ALL, EDITOR_LINE_COLOR, EDITOR_VERTEX_COLOR);
    for (uint8_t p : screen_without_pointer())
        ASSERT_NE(p, EDITOR_VERTEX_COLOR);
    int before = -1, after = -1;
    editor_unite(&before, &after);
    EXPECT_EQ(before, 0);
    EXPECT_EQ(after, 0);
    char line[100];
    format_scene_totals(line, sizeof line);
    EXPECT_STREQ(line, "Objects: 0       Vertices: 0       Faces: 0     ");
    // A double click on the empty list does nothing; Esc closes and restores the screen.
    const auto shown = screen_without_pointer();
    gui_script("5 click left 200 100\n7 click left 200 100\n20 press Escape\n");
    show_objects_info();
    EXPECT_EQ(screen_without_pointer(), shown);
}

TEST(EmptyScene, ViewerStillReportsARate)
{
    editor_screen();
    make_frame(320, 200);
    init_clip_vol();
    display_mode = 0;
    gui_script("350 press Escape\n");
    const int fps = show_mode(283, 202);
    // One frame per tick of the virtual clock: 70 frames a second, measured in 18.2 Hz ticks.
    EXPECT_GT(fps, 680);
    EXPECT_LT(fps, 720);
}

TEST(SceneInfo, RowsAndRenameByDoubleClick)
{
    editor_screen();
    point_object(0, 0, 0);
    OBJECT* o = add_object("second", {vec(0, 0, 0), vec(1, 0, 0), vec(0, 1, 0)});
    add_face(o, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, nullptr);
    char row[100];
    format_object_row(row, sizeof row, 1);
    EXPECT_STREQ(row, "second             3              1         ");
    // Row 1 of the list sits 8 pixels below row 0 (y 91): a double click there opens the
    // input box; the name is replaced and confirmed with Enter, then Esc closes the dialog.
    gui_script("5 click left 200 101\n7 click left 200 101\n"
               "20 press Backspace\n21 press Backspace\n22 press Backspace\n"
               "23 press Backspace\n24 press Backspace\n25 press Backspace\n"
               "30 type Renamed\n45 press Return\n60 press Escape\n");
    show_objects_info();
    EXPECT_STREQ(object_list.names[1].name, "Renamed");
    EXPECT_STREQ(object_list.names[0].name, "point");
    // Cancelled: the name stays.
    gui_script("5 click left 200 101\n7 click left 200 101\n20 type X\n30 press Escape\n"
               "45 press Escape\n");
    show_objects_info();
    EXPECT_STREQ(object_list.names[1].name, "Renamed");
    clear_scene();
}

TEST(SceneInfo, EachRenameIsAnUndoStepOfItsOwn)
{
    editor_screen();
    point_object(0, 0, 0);
    point_object(1, 0, 0);
    undo_reset();
    // Rows 0 and 1 renamed in one visit of the dialog.
    gui_script("5 click left 200 93\n7 click left 200 93\n20 type A\n30 press Return\n"
               "40 click left 200 101\n42 click left 200 101\n55 type B\n65 press Return\n80 press Escape\n");
    show_objects_info();
    EXPECT_STREQ(object_list.names[0].name, "pointA");
    EXPECT_STREQ(object_list.names[1].name, "pointB");
    EXPECT_EQ(undo_depth(), 2);
    ASSERT_TRUE(undo_step());
    EXPECT_STREQ(object_list.names[0].name, "pointA");
    EXPECT_STREQ(object_list.names[1].name, "point");
    ASSERT_TRUE(undo_step());
    EXPECT_STREQ(object_list.names[0].name, "point");
    EXPECT_FALSE(scene_changed());
    clear_scene();
}

TEST(SceneInfo, WideCountsWidenTheirColumn)
{
    editor_screen();
    OBJECT* o = point_object(0, 0, 0);
    o->num_points = 123456789;
    char row[100];
    format_object_row(row, sizeof row, 0);
    EXPECT_NE(std::strstr(row, "123456789"), nullptr);
    o->num_points = 1;
    clear_scene();
}

const char* GOOD_AND_BAD =
    "Named object: \"good\"\nTri-mesh, Vertices: 3     Faces: 1\nVertex list:\n"
    "Vertex 0:  X:0  Y:0  Z:0\nVertex 1:  X:1  Y:0  Z:0\nVertex 2:  X:0  Y:1  Z:0\n"
    "Face list:\nFace 0:    A:0 B:1 C:2 AB:1 BC:1 CA:1\n"
    "Named object: \"bad\"\nTri-mesh, Vertices: 3     Faces: 1\nVertex list:\n"
    "Vertex 0:  X:0  Y:0  Z:0\nVertex 2:  X:1  Y:0  Z:0\n";

TEST(EditorLoad, AFileMalformedPartWayLeavesAnEmptyScene)
{
    editor_screen();
    selected_object = 5;
    selected_face = 7;
    const std::string dir = make_temp_dir("ed_load");
    write_file(dir + "/bad.asc", GOOD_AND_BAD);
    gui_script("5 shot " + dir + "/error.png\n10 press Return\n");
    editor_load((dir + "/bad.asc").c_str());
    EXPECT_EQ(object_list.num_objects, 0u);
    EXPECT_EQ(selected_object, 0);
    EXPECT_EQ(selected_face, 0);
    EXPECT_GE(clock_ticks(), 10u) << "the reader's message was shown";
    EXPECT_EQ(errno, 0);
    // The same file without its bad object loads whole.
    write_file(dir + "/good.asc", std::string(GOOD_AND_BAD).substr(0, std::strstr(GOOD_AND_BAD, "Named object: \"bad") - GOOD_AND_BAD));
    gui_script("# nothing to answer\n");
    editor_load((dir + "/good.asc").c_str());
    EXPECT_EQ(object_list.num_objects, 1u);
    free_object_mem();
}

TEST(EditorLoad, AFolderOrAMissingFileIsReportedAndLeavesAnEmptyScene)
{
    editor_screen();
    const std::string dir = make_temp_dir("ed_load_dir");
    for (const std::string& name : {dir, dir + "/missing.asc"}) {
        point_object(0, 0, 0);
        gui_script("5 press Return\n");
        editor_load(name.c_str());
        EXPECT_EQ(object_list.num_objects, 0u) << name;
        EXPECT_GE(clock_ticks(), 5u) << name;
    }
}

} // namespace
