// 3d_trans: the per-frame pipeline from model space to screen space: object selection by
// detail level and selection, per-object matrices, culling of whole objects by their
// bounding sphere, back faces, clip space with outcodes, clipping (3d_clip) and projection
// to fixed point; plus the editor's plain wireframe projection. Drawing the result is
// 3d_draw's.
//
// Spaces, all in OBJECT.vertices:
//   camera  p[0..2]: x right, y down, z away from the eye at z = -256; at z = 0 one unit is
//           one pixel across (zoom 1).
//   clip    p[0..2] after prepare_for_clip: X = x * 256 / GSCREEN_CENTERX * ZOOM_X,
//           Y = y * 256 / (GSCREEN_CENTERY * 1.2) * ZOOM_Y, Z = z + 256; flags = outcodes.
//   screen  after projection: sx = screen x in 16.16, sy = row (integer), depth = 256 / Z in
//           16.16 (2^24 / Z; larger is nearer, below 2^21), p[2] = Z - 256 again; p[0], p[1]
//           and p[3] keep their clip-space values.
#pragma once

#include "scene.h"

// v rounded to the nearest integer, halves to even, for |v| < 2^51: adding and removing
// 1.5 * 2^52 leaves no fraction bits, so the sum is rounded by the FPU's nearest-even mode
// (a libm call would cost more than the rest of a vertex's projection).
inline double round_even(double v)
{
    constexpr double magic = 6755399441055744.0;
    return (v + magic) - magic;
}

// Whether points are transformed and projected four at a time in AVX2 vectors (chosen at
// start-up from the processor's features; tests switch it to compare both ways, which give
// the same values). Owner 3d_trans.
extern bool trans_use_vectors;

// Start of a frame: empties the clipper's frame stores.
void init_3d_transformation();

// Transforms, culls, clips and projects every selected object. The scene matrix moves model
// points by translate1, rotates by a, scales and moves by translate2; objects with their own
// matrix use that instead (it must reach camera space by itself).
void do_3d_transformation(ANGLE a, VECTOR translate1, VECTOR translate2, VECTOR scale);

// Whether every point of obj lies in front of the eye and outside one side plane of the view
// (left, right, top or bottom), judged by its bounding sphere under m: such an object is
// neither transformed nor clipped, since the clipper would reject all its faces.
bool object_beside_view(const OBJECT& obj, const MATRIX& m);

// Whether all corners of face lie beyond one plane of the view volume (a common outcode):
// the clipper would reject it whichever way it faces, so it is marked not drawn at once,
// without its normal. Big objects (the ground, the road) have most of their faces out of
// view. Inline: the transformation asks it of every face.
inline bool face_outside(const FACE& face)
{
    // All corners, four at a time, with no early way out: which faces could end early is as
    // good as random, and the branch would cost more than the corners.
    const CLIPPED_VERTEX* v = face.vertices;
    const uint32_t n = face.num;
    uint32_t common = 0x3F, c = 0;
    for (; c + 4 <= n; c += 4)
        common &= v[c].v->flags & v[c + 1].v->flags & v[c + 2].v->flags & v[c + 3].v->flags;
    for (; c < n; c++)
        common &= v[c].v->flags;
    return common != 0;
}

// Projects the vertices the clipper created this frame (after all objects are done).
void finish_3d_transformation();

// Camera space to clip space with outcodes, n vertices.
void prepare_for_clip(VERTEX* vertex, int n);

// Clip space to screen space for the vertices whose flags are 0; the others keep their clip
// space values (they are reached only through clipped lists).
void correct_and_project(VERTEX* vec, int n);

// The same for all n vertices whatever their flags (the clipper's vertices).
void correct_and_project_clip_buffer(VERTEX* vec, int n);

// Editor wireframes: every point of every object rotated by a, moved by t, and divided by
// w = (z + 256) / 256 (kept in p[3]); x and y are then pixels from the view centre at zoom 1,
// z stays camera z. No culling, clipping or flags. A point within one unit of the eye plane
// (z = -256) is divided by 1/256 (keeping the sign of w) instead, so every result is finite.
void calc_rotation(ANGLE a, VECTOR t);
