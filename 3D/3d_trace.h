// 3d_trace: polygon edge tracing. Takes a projected face (FACE.clipped_vertices with screen
// x in 16.16, integer rows and depth 256 / Z in 16.16, 3d_trans) and walks its left chain
// (forwards through the list) and right chain (backwards) from the top vertex row by row,
// in fixed point, handing each row's span to a filler of 3d_fill / 3d_fil_a.
//
// Rows ymin..ymax-1 are drawn: the bottom row never. Every edge is stepped once before its
// first row, with steps (end - start) / (rows + 1). Only faces whose vertices run
// counter-clockwise on screen give spans with x1 <= x2. Texture points are carried as
// u * depth and v * depth (bits 16..47 of the 16.16 coordinate times the depth).
#pragma once

#include <cstdint>

#include "3d_trans.h"
#include "scene.h"

// Fills ymin, ymax and ymin_index (the first corner on the top row); must run before any
// tracer on the face.
void preprocess_face(FACE* face);

void trace(FACE* face, int color, int frame);    // flat, depth-tested
void trace_noz(FACE* face, int color);           // flat, no depth test or write
void map_constant(FACE* face, const uint8_t* map, int frame);
void map_constant_masked(FACE* face, const uint8_t* map, int frame);
void map_flat(FACE* face, const uint8_t* map, int frame, unsigned char brightness);
void map_flat_masked(FACE* face, const uint8_t* map, int frame, unsigned char brightness);

// A texture coordinate in texels as 16.16, rounded to the nearest 1/65536. Negative values
// are converted the same way (two's complement), so they repeat the texture like positive
// ones; values are limited to +-32767 texels, beyond which a 16.16 value cannot hold them.
// (Inline: the tracers' edges take it for every corner.)
inline int32_t texture_fixed(float t)
{
    const double v = double(t) * 65536.0;
    const double limit = 32767.0 * 65536.0;
    if (!(v > -limit))
        return static_cast<int32_t>(-limit);
    if (v > limit)
        return static_cast<int32_t>(limit);
    return static_cast<int32_t>(round_even(v));
}
// u * depth as the tracers carry it: bits 16..47 of the 64-bit product.
inline int32_t texture_times_depth(float t, int32_t depth)
{
    return static_cast<int32_t>((int64_t(texture_fixed(t)) * depth) >> 16);
}
