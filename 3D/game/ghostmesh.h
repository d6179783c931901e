// ghostmesh: the ghost car's parts as compact meshes, and the ghost's own pass through the
// pipeline (transformation, culling, clipping, projection, drawing). A part as loaded gives
// every face corners of its own (the first car's body: 320 points for 92 places); its
// compact copy lets faces share one corner wherever their model places are the same bits,
// so each place is transformed and projected once, and the faces turned away from the eye
// are found before any point is clipped or projected. Faces, texture points and materials
// are the part's own, and the pictures are those the frame's own pass draws of the part.
// Takes a matrix to camera space (as OBJECT.matrix); writes the clipper's frame stores,
// scr_buffer and z_buffer through 3d_trans, 3d_clip and 3d_draw.
#pragma once

#include <cstdint>
#include <vector>

#include "scene.h"

struct GHOST_MESH {
    OBJECT obj{}; // the copy; its arrays are the vectors below (num_points places)
    std::vector<VECTOR> vectors;
    std::vector<VERTEX> vertices;
    std::vector<FACE> faces;
    std::vector<CLIPPED_VERTEX> corners; // every face's corners, one run per face
    std::vector<uint8_t> used;           // places of faces turned towards the eye, per pass

    GHOST_MESH() = default;
    // obj points into the vectors: a mesh stays where it was made.
    GHOST_MESH(const GHOST_MESH&) = delete;
    GHOST_MESH& operator=(const GHOST_MESH&) = delete;
};

// Makes m the compact copy of part (any earlier content goes). The copy refers to part's
// materials: it is made again whenever the scene is loaded again.
void make_ghost_mesh(GHOST_MESH* m, const OBJECT& part);

// Transforms, culls, clips and projects m at matrix into the clipper's current frame:
// init_3d_transformation before the first mesh of the pass, finish_3d_transformation after
// the last one and before drawing. False when no face of m is in view.
bool transform_ghost_mesh(GHOST_MESH* m, const MATRIX& matrix);

// Widens the box x0..x1, y0..y1 (pixels, inclusive) by the screen corners of the faces m
// will draw.
void ghost_mesh_box(const GHOST_MESH& m, int* x0, int* y0, int* x1, int* y1);

// Draws m's faces as draw_world draws an object; slot, an object of the scene's list, lends
// its place for the call and is the same afterwards.
void draw_ghost_mesh(const GHOST_MESH& m, OBJECT* slot);
