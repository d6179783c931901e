// wireframe: the editor's three parallel views (front x/y, side z/y, top z/x) of the scene's
// vertices, drawn with the 2D library into fixed viewports of the 640 x 480 screen. The
// points are OBJECT.vertices[i].p[0..2]: model coordinates between renderer runs, or the
// face editor's rotated and perspective-divided points. Keeps no state of its own.
#pragma once

#include "scene.h"

// View selection bits of the display argument; they combine (VIEW_ALL draws all three).
enum : int {
    VIEW_SIDE = 1,     // z right, y down
    VIEW_FRONT = 4,    // x right, y down
    VIEW_TOP = 0x10,   // z right, x down
    VIEW_FRONT_ONLY = 0x80, // the face editor's front view (same place as VIEW_FRONT)
    VIEW_ALL = VIEW_FRONT | VIEW_SIDE | VIEW_TOP,
};

// The views' scale in pixels per model unit (owner wireframe): 0.4 at the editor's start,
// changed by the zoom buttons; 1.0 while the face editor runs.
extern float zoom_left;

// A view's viewport in screen pixels, both corners included.
struct VIEW_RECT {
    int x1, y1, x2, y2;
};
VIEW_RECT view_viewport(int view); // view: VIEW_FRONT, VIEW_SIDE or VIEW_TOP

// The projection of one coordinate pair into a view, relative to its viewport: the origin
// (window_width / 2, window_height / 2) plus zoom_left times the coordinate, truncated.
int project_coord(float origin, float coord);
void project_point(const VERTEX& v, int view, int* x, int* y);

// The three view frames as raised boxes (which clears them), then every object.
void show_objects(int display, int line_color, int vertex_color);
// One object's faces (lines) and vertices (pixels) in the selected views.
void show_single_object(const OBJECT* object, int display, int line_color, int vertex_color);
// The outline of one face in the front view, in color and the current plot mode.
void show_single_face(const FACE* face, int color);
// An XOR ring around the face's first corner in the front view; a second call removes it.
void mark_points(const FACE* face);
// The outline of one face in the selected views.
void show_face(const FACE* face, int display, int color);
