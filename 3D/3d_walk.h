// 3d_walk: the edge walker of the tracers (3d_trace), kept in a header of its own so that
// the fast span loops (3d_fil_a) can be built into a copy of it for their processors. Each
// file that includes it gets its own copy (unnamed namespace); before the include, a file
// may define ZV_WALK_TARGET as the instruction sets its copy is built for.
#pragma once

#include <cstdint>

#include "3d_fil_a.h"
#include "3d_trace.h"
#include "frame.h"
#include "scene.h"

#ifndef ZV_WALK_TARGET
#define ZV_WALK_TARGET
#endif

namespace {

// One edge of a chain: the values at the current row and their steps per row. x is screen
// x in 16.16, d the depth, u and w the texture coordinates times depth.
struct EDGE {
    int to;    // list index of the edge's end vertex
    int count; // rows left on this edge
    int32_t x, dx;
    SPAN_END at; // depth d and texture u, w at the current row, handed to the span loops
    int32_t dd;
    int64_t du, dw;
    int64_t u_to, w_to; // u and w at the end vertex: where the chain's next edge starts
};

// u * depth and v * depth of a corner of the list.
ZV_WALK_TARGET inline void corner_texture(const CLIPPED_VERTEX& c, int64_t* u, int64_t* w)
{
    *u = texture_times_depth(c.t.p[0], c.v->depth);
    *w = texture_times_depth(c.t.p[1], c.v->depth);
}

// Starts e from corner `from` (whose u and w the caller hands over: a chain's edges share
// their corners) to corner `to`.
template <bool TEXTURE>
ZV_WALK_TARGET inline void start_edge(EDGE* e, const CLIPPED_VERTEX* list, int from, int to, int64_t u_from,
                       int64_t w_from)
{
    const CLIPPED_VERTEX& a = list[from];
    const CLIPPED_VERTEX& b = list[to];
    e->to = to;
    e->count = b.v->sy - a.v->sy;
    if (e->count < 0) // an edge going up: passed over
        e->count = 0;
    const int rows = e->count + 1;
    e->x = a.v->sx;
    e->dx = static_cast<int32_t>(divide_by_count(int64_t(b.v->sx) - a.v->sx, rows));
    e->at.d = a.v->depth;
    e->dd = static_cast<int32_t>(divide_by_count(int64_t(b.v->depth) - a.v->depth, rows));
    if constexpr (TEXTURE) {
        corner_texture(b, &e->u_to, &e->w_to);
        e->at.u = u_from;
        e->du = divide_by_count(e->u_to - u_from, rows);
        e->at.w = w_from;
        e->dw = divide_by_count(e->w_to - w_from, rows);
    } else {
        e->u_to = e->w_to = 0;
    }
}

template <bool TEXTURE>
ZV_WALK_TARGET inline void step_edge(EDGE* e)
{
    e->x += e->dx;
    e->at.d += e->dd;
    if constexpr (TEXTURE) {
        e->at.u += e->du;
        e->at.w += e->dw;
    }
}

// Moves a chain on to its next edge that descends; dir is +1 (left chain, forwards through
// the list) or -1 (right chain). False if none is found within one turn around the face.
template <bool TEXTURE>
ZV_WALK_TARGET inline bool next_edge(EDGE* e, const CLIPPED_VERTEX* list, int n, int dir)
{
    for (int tries = 0; e->count == 0; tries++) {
        if (tries > n)
            return false;
        const int from = e->to;
        int to = from + dir;
        if (to == n)
            to = 0;
        else if (to < 0)
            to = n - 1;
        start_edge<TEXTURE>(e, list, from, to, e->u_to, e->w_to);
    }
    return true;
}

// Walks both chains of a face from its top row down to (not including) its bottom row and
// hands every row to span(left, right, row_offset).
template <bool TEXTURE, class SPAN>
ZV_WALK_TARGET inline void walk_face(const FACE* face, SPAN span)
{
    int row = face->ymin;
    const int ymax = face->ymax;
    const int n = static_cast<int>(face->num_clipped);
    if (row >= ymax || n < 3)
        return;
    const CLIPPED_VERTEX* list = face->clipped_vertices;
    const int top = static_cast<int>(face->ymin_index);
    EDGE left, right;
    int64_t u_top = 0, w_top = 0;
    if constexpr (TEXTURE)
        corner_texture(list[top], &u_top, &w_top);
    start_edge<TEXTURE>(&left, list, top, (top + 1) % n, u_top, w_top);
    start_edge<TEXTURE>(&right, list, top, (top + n - 1) % n, u_top, w_top);
    const int width = static_cast<int>(GSCREEN_WIDTH);
    int offset = static_cast<int>(float(row) * GSCREEN_WIDTH);
    while (row < ymax) {
        if (!next_edge<TEXTURE>(&left, list, n, 1) || !next_edge<TEXTURE>(&right, list, n, -1))
            return;
        int k = left.count < right.count ? left.count : right.count;
        left.count -= k;
        right.count -= k;
        // A concave face can bring a chain back onto an edge above the current row; the
        // bottom row still ends the face.
        if (k > ymax - row)
            k = ymax - row;
        for (; k > 0; k--) {
            step_edge<TEXTURE>(&left);
            step_edge<TEXTURE>(&right);
            span(left, right, offset);
            offset += width;
            row++;
        }
    }
}

} // namespace
