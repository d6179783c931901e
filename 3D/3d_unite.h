// 3d_unite: merges coplanar neighbouring faces of one object into convex polygons (the
// editor's Unite command). Takes an object whose faces share corners by VERTEX record, as the
// scene reader builds them; leaves it with fewer, larger faces in the old order and its
// working points and planes in model space.
#pragma once

#include <cstdint>

#include "3d_clip.h"
#include "scene.h"

// FACE.flags of a face absorbed by a neighbour while a merge runs; such faces are removed
// before unite_faces returns.
constexpr uint32_t FACE_ABSORBED = 2;

// A merged face never gets more corners than this: the clipper cuts lists of CLIP_LIST_MAX
// entries, and each of the six planes of the view volume may add one corner.
constexpr uint32_t UNITE_MAX_CORNERS = CLIP_LIST_MAX - 6;

// Merges, in place, faces of obj that face the same way and share an edge (the same two
// VERTEX records in opposite order) as long as the merged polygon stays convex and within
// UNITE_MAX_CORNERS. Faces are visited in array order; each one absorbs the neighbours it
// meets further on, and a neighbour passed over before the face grew towards it waits for the
// next run. Absorbed faces are removed, the others keep their order, and every face's plane
// is recomputed in model space (calculate_normal_lengths). While it works a progress bar is
// shown on the status line, which is redrawn empty at the end. Called by the editor's Unite
// command for each object. Out of memory ends the program (code 500).
void unite_faces(OBJECT* obj);

// The same merge by the plain search: every face against every other face in array order.
// Quadratic in the number of faces; kept as the reference that unite_faces is tested against.
void unite_faces_plain(OBJECT* obj);
