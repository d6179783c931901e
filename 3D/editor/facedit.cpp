// facedit: the face editor's screen, main loop, stepping, view buttons and the material
// menu (Add Material, Load Material). The edits of faces and objects are in facedit_edit.cpp.
#include "facedit.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "3d_draw.h"
#include "3d_filereq.h"
#include "3d_mat.h"
#include "3d_scrn.h"
#include "3d_trans.h"
#include "editor/autosave.h"
#include "editor/editmenus.h"
#include "editor/editor.h"
#include "editor/info.h"
#include "editor/matdlg.h"
#include "editor/undo.h"
#include "editor/wireframe.h"
#include "frame.h"
#include "mouselib.h"
#include "settings.h"
#include "mylib/dosfile.h"
#include "mylib/vgaio.h"

float add_rotation(float angle, double step)
{
    return float(double(angle) + step);
}

int32_t step_index(int32_t i, int32_t count, int dir)
{
    if (count <= 0 || i < 0 || i >= count)
        return 0;
    i += dir;
    if (i < 0)
        return count - 1;
    return i >= count ? 0 : i;
}

TEXTURE_POINT texel_at(int x, int y)
{
    return TEXTURE_POINT{{float(x - 4), float(y - (SCREEN_CENTERY - 38))}};
}

// ---- redraws -------------------------------------------------------------------------

namespace {

constexpr int WIRE_LINE = 247;     // the selected object
constexpr int WIRE_OTHER = 244;    // the other objects while all are shown
constexpr int WIRE_SELECTED = 241; // the selected face

OBJECT* current_object()
{
    return &object_list.objects[selected_object];
}

// The selected face, or null for an object without faces.
const FACE* current_face()
{
    const OBJECT* o = current_object();
    return o->num_faces ? &o->faces[selected_face] : nullptr;
}

void draw_current_face(int color)
{
    if (const FACE* f = current_face())
        show_single_face(f, color);
}

} // namespace

void facedit_refresh_3d(const FACEDIT_VIEW& v)
{
    init_3d_transformation();
    do_3d_transformation(v.a, VECTOR{{0, 0, 0}}, v.t, VECTOR{{1, 1, 1}});
    finish_3d_transformation();
    init_screen_background();
    draw_world();
    get_tv_screen();
    update_screen(SCREEN_CENTERX - 27, 3);
}

void facedit_refresh_wire(const FACEDIT_VIEW& v)
{
    calc_rotation(v.a, v.t);
    box_3d(1, 1, SCREEN_CENTERX - 41, SCREEN_CENTERY - 41);
    if (show_all_objects == 1)
        for (uint32_t i = 0; i < object_list.num_objects; i++)
            if (int32_t(i) != selected_object)
                show_single_object(&object_list.objects[i], VIEW_FRONT_ONLY, WIRE_OTHER, WIRE_OTHER);
    show_single_object(current_object(), VIEW_FRONT_ONLY, WIRE_LINE, WIRE_LINE);
    draw_current_face(WIRE_SELECTED);
}

void facedit_refresh_all(const FACEDIT_VIEW& v)
{
    facedit_refresh_3d(v);
    show_object_info(selected_object);
    facedit_refresh_wire(v);
}

// ---- stepping ------------------------------------------------------------------------

namespace {

// Only the two face outlines change: the 3D view stays as it is.
void step_face(int dir)
{
    const OBJECT* o = current_object();
    if (!o->num_faces)
        return;
    draw_current_face(WIRE_LINE);
    selected_face = step_index(selected_face, int32_t(o->num_faces), dir);
    draw_current_face(WIRE_SELECTED);
}

void step_object(const FACEDIT_VIEW& v, int dir)
{
    selected_object = step_index(selected_object, int32_t(object_list.num_objects), dir);
    selected_face = 0;
    show_object_info(selected_object);
    facedit_refresh_wire(v);
}

void step_material(int dir)
{
    selected_material = step_index(selected_material, material_count, dir);
    show_material(selected_material);
}

// ---- the material menu -----------------------------------------------------------------

void add_material_action()
{
    const int k = show_message("Request", "Please select\nmaterial-type",
                               " Constant Color      F1&059 \n Flat Shaded Color   F2&060 \n"
                               " Constant Texture    F3&061 \n Flat Shaded Texture F4&062 ");
    const int32_t before = material_count;
    // The library may move while it grows: the faces hold indices meanwhile.
    convert_material_to_num();
    MATERIAL m{};
    if (material_dialog(k, &m))
        add_material(m.flags, m.material_name, m.texture_name, int(m.shininess),
                     int(material_color_float(m.color)));
    convert_num_to_material();
    if (material_count > before) {
        selected_material = material_count - 1;
        show_material(selected_material);
    }
}

// The folder of the material files, as a Linux path.
std::string material_folder()
{
    return dos_path((std::string(home_dir ? home_dir : ".") + "\\material").c_str());
}

void load_material_action()
{
    char* before = ::getcwd(nullptr, 0);
    if (::chdir(material_folder().c_str()) != 0) {
        std::free(before);
        show_error("Unable to open the material folder");
        return;
    }
    FILEREQUEST fr;
    init_file_request(&fr, SCREEN_CENTERX - 38, SCREEN_CENTERY - 38, SCREEN_WIDTH - 78,
                      SCREEN_HEIGHT - 78);
    if (file_request(&fr, "Load Material", "*.mat")) {
        const int32_t count = material_count;
        convert_material_to_num();
        const int ok = load_material(fr.file_name);
        convert_num_to_material();
        // A new entry is selected; a replaced one keeps its place, and a failed load (or a
        // declined replacement) leaves the selection where it was.
        if (ok && material_count > count)
            selected_material = material_count - 1;
        if (ok)
            show_material(selected_material);
    }
    if (before && ::chdir(before) != 0)
        show_error("Unable to return to the working folder");
    std::free(before);
}

// ---- buttons ---------------------------------------------------------------------------

void rotate(FACEDIT_VIEW* v, int axis, double step)
{
    v->a.p[axis] = add_rotation(v->a.p[axis], step);
    facedit_refresh_all(*v);
}

void move(float* value, float by, const FACEDIT_VIEW& v)
{
    *value += by;
    facedit_refresh_all(v);
}

void view_button(FACEDIT_VIEW* v, int b)
{
    switch (b) {
    case MB_ZOOM_IN: move(&v->t.p[2], -10.0f, *v); break;
    case MB_ZOOM_OUT: move(&v->t.p[2], 10.0f, *v); break;
    case MB_ROT_PX: rotate(v, 0, ROTATION_STEP); break;
    case MB_ROT_MX: rotate(v, 0, -ROTATION_STEP); break;
    case MB_ROT_PY: rotate(v, 1, ROTATION_STEP); break;
    case MB_ROT_MY: rotate(v, 1, -ROTATION_STEP); break;
    case MB_ROT_PZ: rotate(v, 2, ROTATION_STEP); break;
    case MB_ROT_MZ: rotate(v, 2, -ROTATION_STEP); break;
    case MB_MOV_MX: move(&v->t.p[0], -10.0f, *v); break;
    case MB_MOV_PX: move(&v->t.p[0], 10.0f, *v); break;
    case MB_MOV_MY: move(&v->t.p[1], -10.0f, *v); break;
    case MB_MOV_PY: move(&v->t.p[1], 10.0f, *v); break;
    default: break;
    }
}

// After deleting a face the 3D view shows the new scene, the object box the new count and
// the new selection is marked; the deleted outline stays in the wireframe until its next
// redraw, which saves redrawing a large object for every face.
void after_face_delete(const FACEDIT_VIEW& v)
{
    facedit_refresh_3d(v);
    show_object_info(selected_object);
    calc_rotation(v.a, v.t);
    draw_current_face(WIRE_SELECTED);
}

// After deleting an object the selection is another object: everything is redrawn, so that
// neither the object box nor the wireframe shows the deleted one.
void after_object_delete(const FACEDIT_VIEW& v)
{
    facedit_refresh_all(v);
}

void button(FACEDIT_VIEW* v, int b)
{
    if (b >= MB_OBJ_LEVEL0 && b < MB_OBJ_LEVEL0 + 4) {
        current_object()->detail_level = uint32_t(b - MB_OBJ_LEVEL0);
        facedit_refresh_3d(*v);
        return;
    }
    if (b >= MB_SHOW_LEVEL0 && b < MB_SHOW_LEVEL0 + 4) {
        detail_level = b - MB_SHOW_LEVEL0;
        facedit_refresh_3d(*v);
        return;
    }
    switch (b) {
    case MB_PREV_FACE: step_face(-1); break;
    case MB_NEXT_FACE: step_face(1); break;
    case MB_PREV_OBJ: step_object(*v, -1); break;
    case MB_NEXT_OBJ: step_object(*v, 1); break;
    case MB_PREV_MAT: step_material(-1); break;
    case MB_NEXT_MAT: step_material(1); break;
    case MB_ASSIGN: assign_material(*v); break;
    case MB_DEL_FACE: delete_selected_face(); after_face_delete(*v); break;
    case MB_DEL_OBJ: delete_selected_object(); after_object_delete(*v); break;
    case MB_ALL_OBJ:
        show_all_objects = show_all_objects == 1 ? 0 : 1;
        facedit_refresh_all(*v);
        break;
    default: view_button(v, b); break;
    }
}

// ---- entry and the main loop -------------------------------------------------------------

// A scene loaded since the last run may be smaller: the selection starts over where it no
// longer points into the scene or the library.
void check_selection()
{
    if (selected_object < 0 || uint32_t(selected_object) >= object_list.num_objects)
        selected_object = 0;
    if (selected_face < 0 || uint32_t(selected_face) >= current_object()->num_faces)
        selected_face = 0;
    if (selected_material < 0 || selected_material >= material_count)
        selected_material = 0;
}

void draw_screen(const FACEDIT_VIEW& v)
{
    box(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT - 21, 0);
    show_object_info(selected_object);
    facedit_refresh_wire(v);
    box_3d(SCREEN_CENTERX - 30, 1, SCREEN_CENTERX + 294, 205);
    facedit_refresh_3d(v);
    show_menu(&material_menu);
    show_menu(&material_buttons);
    box_3d(1, SCREEN_CENTERY - 40, 261, 458);
    show_material(selected_material);
    wait_vbl();
    set_border_color(0);
}

// Ctrl+Z / Ctrl+Y: one step back or forward, then the whole screen shows the scene and the
// selection of that step.
void undo_key(const FACEDIT_VIEW& v, const KEY& key)
{
    const bool moved = key.main == KEY_CTRL_Z ? undo_step() : key.main == KEY_CTRL_Y && redo_step();
    if (!moved)
        return;
    check_selection();
    draw_screen(v);
}

void main_loop(FACEDIT_VIEW* v)
{
    while (!v->leave) {
        wait_vbl();
        KEY key;
        readkey(&key);
        undo_key(*v, key);
        const int m = check_menu(&material_menu, key);
        switch (m) {
        case 0: add_material_action(); break;
        case 1: load_material_action(); break;
        case 2: case 3: v->leave = true; break;
        default: break;
        }
        const int b = check_menu(&material_buttons, key);
        button(v, b);
        // Each edit becomes one step of its own.
        if (m == 0 || m == 1 || b >= 0)
            undo_checkpoint();
        autosave_poll();
        if (getmousebuttons() == 2)
            v->leave = true;
    }
}

} // namespace

void material_mode()
{
    const float saved_zoom = zoom_left;
    display_mode = 0;
    zoom_left = 1.0f;
    FACEDIT_VIEW v{ANGLE{{0, 0, 0}}, VECTOR{{0, 0, 400}}, false};
    if (object_list.num_objects == 0) {
        show_error("No objects loaded");
        zoom_left = saved_zoom;
        return;
    }
    calc_rotation(v.a, v.t);
    check_selection();
    undo_checkpoint();
    draw_screen(v);
    main_loop(&v);
    copy_vertex_vector();
    zoom_left = saved_zoom;
}
