// facedit: the face and object editor, the editor's working screen for materials: the
// selected object in a perspective wireframe, the rendered scene at (292, 3), the selected
// material and 30 buttons that step through faces, objects and materials, turn and move the
// view, assign materials (picking texture points on the texture), delete faces and objects
// and set detail levels. Every edit goes straight into the global scene; the view itself is
// forgotten when the screen is left.
#pragma once

#include <cstdint>

#include "scene.h"

// Runs the face editor until the user leaves it (Main Menu, Esc or the right button).
void material_mode();

// The view of one run: rotation and offset (the wireframe's and the 3D view's second
// translation); both start again at every entry.
struct FACEDIT_VIEW {
    ANGLE a; // starts at (0, 0, 0)
    VECTOR t; // starts at (0, 0, 400)
    bool leave;
};

// One press of a rotation button: ten degrees with pi taken as 3.1415193, added in double
// and kept as a float, so that eighteen presses give the stored 3.1415193 within a float step.
constexpr double ROTATION_STEP = 0.1745288480777778;
float add_rotation(float angle, double step);

// The index one step (dir -1 or +1) from i among count entries, wrapping at both ends. An
// index already outside 0 .. count - 1 starts again at 0.
int32_t step_index(int32_t i, int32_t count, int dir);

// The texture point for the pointer at screen pixel (x, y) while it is held on the texture
// (pixels 4 .. 259 by SCREEN_CENTERY - 38 .. SCREEN_CENTERY + 217): texels 0 .. 255.
TEXTURE_POINT texel_at(int x, int y);

// Redraws of the screen (each hides the pointer while it draws).
void facedit_refresh_3d(const FACEDIT_VIEW& v);   // the rendered scene
void facedit_refresh_wire(const FACEDIT_VIEW& v); // the selected object in the wireframe
void facedit_refresh_all(const FACEDIT_VIEW& v);  // both and the object box

// The edits of the buttons on the selected face and object (facedit_edit.cpp).
void assign_material(const FACEDIT_VIEW& v);
// Removes the selected face; refused (false, with a message) when it is the object's only one.
bool delete_selected_face();
// Removes the selected object; refused (false, with a message) when it is the scene's only one.
bool delete_selected_object();
