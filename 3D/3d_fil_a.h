// 3d_fil_a: the texture span fillers, the renderer's hot loops. Same spans, buffers and depth
// rule as 3d_fill.h. Texel coordinates are divided exactly at the start of the span and at
// the end of every run of 16 pixels (the last run shorter, with exact end values) and stepped
// linearly in between; the texel at (u, v) is map[(v mod 256) * 256 + (u mod 256)] of the
// integer parts, so textures repeat in both directions. The divisions go through reciprocals
// (below) that give exactly the quotients of the plain divisions.
#pragma once

#include <cstdint>

#include "3d_fill.h"

void z_buffer_map_line_const(int x1, int x2, int z1, int z2, int lu, int lv, int ru, int rv,
                             int y, const uint8_t* map, int frame);
// Texel 0 is transparent: neither colour nor depth is written.
void z_buffer_map_line_const_masked(int x1, int x2, int z1, int z2, int lu, int lv, int ru,
                                    int rv, int y, const uint8_t* map, int frame);
// Draws shade_tab[brightness * 256 + texel]; brightness above 31 is taken as 31.
void z_buffer_map_line_shaded(int x1, int x2, int z1, int z2, int lu, int lv, int ru, int rv,
                              int y, const uint8_t* map, int frame, int brightness);
// Texel 0 (before shading) is transparent, the others are shaded.
void z_buffer_map_line_shaded_masked(int x1, int x2, int z1, int z2, int lu, int lv, int ru,
                                     int rv, int y, const uint8_t* map, int frame,
                                     int brightness);

// Exact division by a pixel or row count through a table of reciprocals: x / n truncated
// towards zero, as the division gives it, for |x| < 2^40 and 1 <= n <= 1024 (other values
// are divided). With m = ceil(2^50 / n), floor(|x| * m / 2^50) = floor(|x| / n) for every
// |x| < 2^40, since m * n exceeds 2^50 by less than n <= 2^10.
struct COUNT_RECIPROCALS {
    uint64_t m[1025];
    constexpr COUNT_RECIPROCALS() : m{}
    {
        for (uint64_t n = 1; n <= 1024; n++)
            m[n] = ((uint64_t(1) << 50) + n - 1) / n;
    }
};
inline constexpr COUNT_RECIPROCALS count_reciprocals{};

inline int64_t divide_by_count(int64_t x, int n)
{
    const uint64_t ax = x < 0 ? 0 - uint64_t(x) : uint64_t(x);
    if ((ax >> 40) != 0 || unsigned(n - 1) >= 1024u)
        return x / n;
    const uint64_t q = uint64_t((static_cast<unsigned __int128>(ax) * count_reciprocals.m[n]) >> 50);
    return x < 0 ? -int64_t(q) : int64_t(q);
}

// The perspective division of both texel coordinates at one depth with one division: r is
// floor((2^64 - 1) / z), and the product's high half is the quotient or one less, which one
// multiplication tells apart. Gives exactly what perspective_divide (3d_fill.h) gives; depths
// outside 1 .. 2^32 - 1 and numerators of 2^47 and more go to perspective_divide itself.
struct DEPTH_RECIPROCAL {
    int64_t z;
    uint64_t r; // 0: divide plainly
};

inline DEPTH_RECIPROCAL depth_reciprocal(int64_t z)
{
    const bool usable = z > 0 && z < (int64_t(1) << 32);
    return DEPTH_RECIPROCAL{z, usable ? UINT64_MAX / uint64_t(z) : 0};
}

// The rare plain division kept out of line, so that it does not crowd the span loop.
[[gnu::noinline, gnu::cold]] inline int32_t perspective_divide_rarely(int64_t uz, int64_t z)
{
    return perspective_divide(uz, z);
}

inline int32_t perspective_divide_by(int64_t uz, const DEPTH_RECIPROCAL& d)
{
    const uint64_t a = uz < 0 ? 0 - uint64_t(uz) : uint64_t(uz);
    if (d.r == 0 || (a >> 47) != 0)
        return perspective_divide_rarely(uz, d.z);
    const uint64_t s = a << 16;
    uint64_t q = uint64_t((static_cast<unsigned __int128>(s) * d.r) >> 64);
    if ((q + 1) * uint64_t(d.z) <= s)
        q++;
    if (q > 0x7FFFFFFFu) // does not fit: the numerator itself, as perspective_divide does
        return static_cast<int32_t>(uz);
    return uz < 0 ? -static_cast<int32_t>(q) : static_cast<int32_t>(q);
}

// The tracers' fast way in: the values at one end of a span as a tracer carries them
// (depth, u * depth and v * depth, of which the low 32 bits count) ...
struct SPAN_END {
    int32_t d;
    int64_t u;
    int64_t w;
};

// ... and what stays the same for every span of a face, bound once per face.
struct MAP_FACE {
    const uint8_t* map;
    const uint8_t* shade; // shade_tab row of the face's level (shaded modes), else unused
    uint32_t tag;         // frame << 21
};

// Binds a face's texture, level (clamped to 0..31) and frame.
MAP_FACE bind_map_face(const uint8_t* map, int frame, int brightness);

// Pixels x1..x2 of row offset y, from left end l to right end r: the texture fillers above
// without their per-span argument handling. MODE is a TEXEL_MODE of 3d_fill.h; PEXT picks the
// bit-extract inner loop (callers choose it once per face from fill_use_pext).
template <int MODE, bool PEXT>
void map_span(int x1, int x2, const SPAN_END& l, const SPAN_END& r, int y, const MAP_FACE& face);

// Whether the inner loops use the processor's bit-extract instruction (chosen at start-up
// from the processor's features by init_fill_pointers; tests switch it to check both paths).
// Owner 3d_fil_a.
extern bool fill_use_pext;
// Sets fill_use_pext from the processor's features.
void select_fill_loops();
