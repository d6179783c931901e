// 3d_trace: edge tracing of projected faces into spans (see 3d_trace.h).
#include "3d_trace.h"

#include <cmath>

#include "3d_fil_a.h"
#include "3d_fill.h"
#include "3d_trans.h"
#include "3d_walk.h"
#include "frame.h"

void preprocess_face(FACE* face)
{
    const CLIPPED_VERTEX* list = face->clipped_vertices;
    const int n = static_cast<int>(face->num_clipped);
    int ymin = list[0].v->sy, ymax = ymin, top = 0;
    for (int i = 1; i < n; i++) {
        const int y = list[i].v->sy;
        if (y < ymin) {
            ymin = y;
            top = i;
        }
        if (y > ymax)
            ymax = y;
    }
    face->ymin = ymin;
    face->ymax = ymax;
    face->ymin_index = static_cast<uint32_t>(top);
}

void trace(FACE* face, int color, int frame)
{
    if (fill_use_pext) {
        trace_fast(face, color, frame);
        return;
    }
    walk_face<false>(face, [=](const EDGE& l, const EDGE& r, int y) {
        z_buffer_line(l.x >> 16, r.x >> 16, l.at.d, r.at.d, y, color, frame);
    });
}

void trace_noz(FACE* face, int color)
{
    walk_face<false>(face, [=](const EDGE& l, const EDGE& r, int y) {
        fill_line(l.x >> 16, r.x >> 16, y, color);
    });
}

// A textured face: the face's values are bound once, and every row goes straight to the
// span loop of the face's kind, the bit-extract one where the processor has it.
template <int MODE>
static void map_face(FACE* face, const uint8_t* map, int frame, int brightness)
{
    const MAP_FACE bound = bind_map_face(map, frame, brightness);
    if (fill_use_pext)
        map_face_fast<MODE>(face, bound);
    else
        walk_face<true>(face, [&](const EDGE& l, const EDGE& r, int y) {
            map_span<MODE, false>(l.x >> 16, r.x >> 16, l.at, r.at, y, bound);
        });
}

void map_constant(FACE* face, const uint8_t* map, int frame)
{
    map_face<TEXEL_CONST>(face, map, frame, 0);
}

void map_constant_masked(FACE* face, const uint8_t* map, int frame)
{
    map_face<TEXEL_MASKED>(face, map, frame, 0);
}

void map_flat(FACE* face, const uint8_t* map, int frame, unsigned char brightness)
{
    map_face<TEXEL_SHADED>(face, map, frame, brightness);
}

void map_flat_masked(FACE* face, const uint8_t* map, int frame, unsigned char brightness)
{
    map_face<TEXEL_SHADED_MASKED>(face, map, frame, brightness);
}
