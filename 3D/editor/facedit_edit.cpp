// facedit_edit: the face editor's edits of the scene: assigning the selected material to the
// selected face (with the texture points picked on the texture), deleting a face, deleting
// an object. Called from the button dispatch in facedit.cpp.
#include <cstdlib>
#include <cstring>

#include "3d_scrn.h"
#include "3d_trans.h"
#include "editor/facedit.h"
#include "editor/matdlg.h"
#include "editor/wireframe.h"
#include "mouselib.h"
#include "settings.h"
#include "mylib/errors.h"
#include "mylib/graph.h"
#include "mylib/vgaio.h"

namespace {

constexpr int BAND_COLOR = 255;

OBJECT* current_object()
{
    return &object_list.objects[selected_object];
}

// The texture's top-left pixel on the screen.
int texture_x()
{
    return 4;
}

int texture_y()
{
    return SCREEN_CENTERY - 38;
}

// Confines the pointer (driver units, 8 per pixel) and puts the cross where the driver now
// holds the pointer, so that the next move removes it from the right place.
void confine_pointer(int xmin, int ymin, int xmax, int ymax)
{
    hidemouse();
    mouserange(xmin, ymin, xmax, ymax);
    cbd.mousex = cbd.old_mousex = uint16_t(getmousex());
    cbd.mousey = cbd.old_mousey = uint16_t(getmousey());
    showmouse();
}

// The rubber band of corner i to the pointer at (x, y): from corner i - 1, and for the last
// corner also from corner 0. Drawn in XOR, so a second call removes it.
void rubber_band(const FACE* f, uint32_t i, int x, int y)
{
    if (i == 0)
        return;
    const TEXTURE_POINT& prev = f->vertices[i - 1].t;
    line(texture_x() + int(prev.p[0]), texture_y() + int(prev.p[1]), x, y, BAND_COLOR);
    if (i == f->num - 1) {
        const TEXTURE_POINT& first = f->vertices[0].t;
        line(texture_x() + int(first.p[0]), texture_y() + int(first.p[1]), x, y, BAND_COLOR);
    }
}

void wait_buttons_up()
{
    while (getmousebuttons() != 0)
        wait_vbl();
}

// Corner i's texture point: the band follows the pointer until the left button alone is
// down; the band then stays as the edge to this corner.
void pick_corner(FACE* f, uint32_t i)
{
    int x = getmousex(), y = getmousey();
    rubber_band(f, i, x, y);
    while (getmousebuttons() != 1) {
        wait_vbl();
        const int nx = getmousex(), ny = getmousey();
        if (nx != x || ny != y) {
            rubber_band(f, i, x, y);
            x = nx;
            y = ny;
            rubber_band(f, i, x, y);
        }
    }
    f->vertices[i].t = texel_at(x, y);
    wait_buttons_up();
}

void pick_texture_points(FACE* f)
{
    hidemouse();
    mark_points(f);
    confine_pointer(8 * texture_x(), 8 * texture_y(), 8 * (texture_x() + 255),
                    8 * (texture_y() + 255));
    showmouse();
    // A click that chose the button (or the material) must not count as the first corner.
    wait_buttons_up();
    gr_setplotmode(PLOT_XOR);
    for (uint32_t i = 0; i < f->num; i++)
        pick_corner(f, i);
    gr_setplotmode(PLOT_REPLACE);
    show_material(selected_material);
    confine_pointer(0, 0, 8 * (SCREEN_WIDTH - 1), 8 * (SCREEN_HEIGHT - 1));
    mark_points(f);
}

} // namespace

void assign_material(const FACEDIT_VIEW& v)
{
    OBJECT* o = current_object();
    if (!o->num_faces || selected_material < 0 || selected_material >= material_count)
        return;
    FACE* f = &o->faces[selected_face];
    f->material = &material_list[selected_material];
    const uint32_t type = f->material->flags;
    if (type == MAT_CONSTANT_TEXTURE || type == MAT_FLAT_TEXTURE)
        pick_texture_points(f);
    facedit_refresh_3d(v);
    calc_rotation(v.a, v.t);
    show_single_face(f, 247);
    selected_face = step_index(selected_face, int32_t(o->num_faces), 1);
    show_single_face(&o->faces[selected_face], 241);
}

bool delete_selected_face()
{
    OBJECT* o = current_object();
    if (o->num_faces <= 1) {
        show_error("Only 1 face in selected object\nObject would be deleted!");
        return false;
    }
    const uint32_t n = o->num_faces - 1, k = uint32_t(selected_face);
    FACE* faces = static_cast<FACE*>(ZV_MALLOC(sizeof(FACE) * n));
    std::memcpy(faces, o->faces, sizeof(FACE) * k);
    std::memcpy(faces + k, o->faces + k + 1, sizeof(FACE) * (n - k));
    std::free(o->faces[k].vertices);
    std::free(o->faces);
    o->faces = faces;
    o->num_faces = n;
    // The face after the deleted one takes its place; after the last face the first.
    if (uint32_t(selected_face) >= n)
        selected_face = 0;
    return true;
}

bool delete_selected_object()
{
    if (object_list.num_objects <= 1) {
        show_error("Only 1 object left\n1 Object minimum!");
        return false;
    }
    const uint32_t k = uint32_t(selected_object), n = object_list.num_objects - 1;
    OBJECT* o = &object_list.objects[k];
    std::free(o->vectors);
    std::free(o->vertices);
    for (uint32_t f = 0; f < o->num_faces; f++)
        std::free(o->faces[f].vertices);
    std::free(o->faces);
    // The matrix is borrowed (a car's, for instance): its owner releases it.
    std::memmove(object_list.objects + k, object_list.objects + k + 1, sizeof(OBJECT) * (n - k));
    std::memmove(object_list.names + k, object_list.names + k + 1, sizeof(NAMELIST) * (n - k));
    object_list.num_objects = n;
    object_list.objects = static_cast<OBJECT*>(ZV_REALLOC(object_list.objects, sizeof(OBJECT) * n));
    object_list.names = static_cast<NAMELIST*>(ZV_REALLOC(object_list.names, sizeof(NAMELIST) * n));
    if (uint32_t(selected_object) >= n)
        selected_object = 0;
    selected_face = 0;
    return true;
}
