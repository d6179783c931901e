// wireframe: front, side and top views of the scene's points in the editor's 640 x 480 screen.
#include "wireframe.h"

#include "3d_scrn.h"
#include "mouselib.h"
#include "settings.h"
#include "mylib/graph.h"

float zoom_left = 0.4f;

// Front takes the top-left quarter, side the top-right and top the bottom-left; any other value
// gives the front rectangle.
VIEW_RECT view_viewport(int view)
{
    switch (view) {
    case VIEW_SIDE:
        return {SCREEN_CENTERX - 37, 1, SCREEN_WIDTH - 79, SCREEN_CENTERY - 42};
    case VIEW_TOP:
        return {1, SCREEN_CENTERY - 37, SCREEN_CENTERX - 42, SCREEN_HEIGHT - 79};
    default:
        return {1, 1, SCREEN_CENTERX - 42, SCREEN_CENTERY - 42};
    }
}

int project_coord(float origin, float coord)
{
    // Points far outside the view (or not numbers at all, from a broken scene) stay on a
    // line far off the screen: converting them unchecked to int is undefined.
    constexpr float far_off = 1 << 20;
    const float v = origin + zoom_left * coord;
    // Written as a negated comparison so that a NaN, which fails every comparison, takes this
    // branch too.
    if (!(v > -far_off))
        return -int(far_off);
    return v < far_off ? int(v) : int(far_off);
}

// The origin is half the window size, whatever the view; side puts z across and y down, top puts z
// across and x down, front x across and y down.
void project_point(const VERTEX& v, int view, int* x, int* y)
{
    const float ox = float(window_width / 2), oy = float(window_height / 2);
    switch (view) {
    case VIEW_SIDE:
        *x = project_coord(ox, v.p[2]);
        *y = project_coord(oy, v.p[1]);
        break;
    case VIEW_TOP:
        *x = project_coord(ox, v.p[2]);
        *y = project_coord(oy, v.p[0]);
        break;
    default:
        *x = project_coord(ox, v.p[0]);
        *y = project_coord(oy, v.p[1]);
        break;
    }
}

static void set_view(int view)
{
    const VIEW_RECT r = view_viewport(view);
    gr_setviewport(r.x1, r.y1, r.x2, r.y2);
}

static void full_viewport()
{
    gr_setviewport(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
}

// The outline of a face in one view with the current viewport, colour and plot mode.
static void outline(const FACE* face, int view)
{
    // No corners, nothing drawn; otherwise the last line closes the outline back to the first
    // corner.
    if (face->num == 0)
        return;
    int x0, y0, x, y;
    project_point(*face->vertices[0].v, view, &x0, &y0);
    gr_moveto(x0, y0);
    for (uint32_t i = 1; i < face->num; i++) {
        project_point(*face->vertices[i].v, view, &x, &y);
        gr_lineto(x, y);
    }
    gr_lineto(x0, y0);
}

// Uses the object's working vertices, not its vectors; the points are drawn after the edges so
// they sit on top of them.
static void draw_object_view(const OBJECT* object, int view, int line_color, int vertex_color)
{
    set_view(view);
    gr_setcolor(line_color);
    for (uint32_t f = 0; f < object->num_faces; f++)
        outline(&object->faces[f], view);
    gr_setcolor(vertex_color);
    for (uint32_t i = 0; i < object->num_points; i++) {
        int x, y;
        project_point(object->vertices[i], view, &x, &y);
        gr_setpixel(x, y);
    }
}

// The views selected by display, in drawing order.
static int selected_views(int display, int* views)
{
    int n = 0;
    // VIEW_FRONT_ONLY also selects the front view, and the caller's array needs room for all
    // three.
    if (display & (VIEW_FRONT | VIEW_FRONT_ONLY))
        views[n++] = VIEW_FRONT;
    if (display & VIEW_SIDE)
        views[n++] = VIEW_SIDE;
    if (display & VIEW_TOP)
        views[n++] = VIEW_TOP;
    return n;
}

void show_single_object(const OBJECT* object, int display, int line_color, int vertex_color)
{
    hidemouse();
    gr_setplotmode(PLOT_REPLACE);
    int views[3];
    const int n = selected_views(display, views);
    for (int i = 0; i < n; i++)
        draw_object_view(object, views[i], line_color, vertex_color);
    // Returns to the whole screen so that later drawing is not clipped to the last view.
    full_viewport();
    showmouse();
}

void show_objects(int display, int line_color, int vertex_color)
{
    // Each frame sits one pixel outside its view's viewport, for example the front viewport at (1,
    // 1) inside the frame from (0, 0).
    box_3d(0, 0, SCREEN_CENTERX - 41, SCREEN_CENTERY - 41);
    box_3d(SCREEN_CENTERX - 38, 0, SCREEN_WIDTH - 78, SCREEN_CENTERY - 41);
    box_3d(0, SCREEN_CENTERY - 38, SCREEN_CENTERX - 41, SCREEN_HEIGHT - 78);
    hidemouse();
    for (uint32_t i = 0; i < object_list.num_objects; i++)
        show_single_object(&object_list.objects[i], display, line_color, vertex_color);
    showmouse();
}

void show_face(const FACE* face, int display, int color)
{
    hidemouse();
    int views[3];
    const int n = selected_views(display, views);
    // Unlike show_single_object, this keeps whatever plot mode is set.
    gr_setcolor(color);
    for (int i = 0; i < n; i++) {
        set_view(views[i]);
        outline(face, views[i]);
    }
    full_viewport();
    showmouse();
}

void show_single_face(const FACE* face, int color)
{
    // The VIEW_FRONT bit alone selects only the front view.
    show_face(face, VIEW_FRONT, color);
}

void mark_points(const FACE* face)
{
    if (face->num == 0)
        return;
    hidemouse();
    const int old_mode = gr_getplotmode();
    int px, py;
    // The projection does not depend on the viewport, so it can come before set_view.
    project_point(*face->vertices[0].v, VIEW_FRONT, &px, &py);
    set_view(VIEW_FRONT);
    // XOR inverts what is under the 7 x 7 circle, so drawing it again at the same place restores
    // the pixels; the old mode is put back afterwards.
    gr_setplotmode(PLOT_XOR);
    gr_setcolor(255);
    gr_ellipse(px - 3, py - 3, px + 3, py + 3);
    gr_setplotmode(old_mode);
    full_viewport();
    showmouse();
}
