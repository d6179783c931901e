// 3d_fil_a: the texture span fillers, the renderer's hot loops. Same spans, buffers and depth
// rule as 3d_fill.h. Texel coordinates are divided exactly at the start of the span and at
// the end of every run of 16 pixels (the last run shorter, with exact end values) and stepped
// linearly in between; the texel at (u, v) is map[(v mod 256) * 256 + (u mod 256)] of the
// integer parts, so textures repeat in both directions. The divisions are done in double
// precision where that gives exactly the quotients of the plain integer divisions (below).
#pragma once

#include <array>
#include <cstddef>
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

// Exact division by a pixel or row count: x / n truncated towards zero, as the integer
// division gives it, worked out in double precision for |x| <= 2^40 and 1 <= n <= 1024 (other
// values are divided as integers). Both operands are exact doubles and the quotient is
// correctly rounded; a quotient that is not whole lies at least 1/n >= 2^-10 from the next
// whole number, far more than half a unit in the last place of any double below 2^41
// (2^-13), so truncating the rounded quotient gives the exact one.
inline int64_t divide_by_count(int64_t x, int n)
{
    if (uint64_t(x) + (uint64_t(1) << 40) > (uint64_t(2) << 40) || unsigned(n - 1) >= 1024u)
        return x / n;
    return int64_t(double(x) / double(n));
}

// Division by a pixel count through the count's reciprocal rounded up (count_reciprocal[n],
// the least double not below 1 / n), a multiplication in place of the slower division:
// exact for |x| < 2^34 and 1 <= n <= 1024. With a = |x| and k = floor(a / n), the product
// a * r lies in [a / n, a / n + 2^-18): not below k, so a whole quotient cannot round below
// itself, and for a quotient that is not whole (at most k + 1 - 1/n, with 1/n >= 2^-10)
// more than 2^-19 below k + 1, so it cannot round up to k + 1. Truncating the rounded
// product gives the exact quotient, for either sign.
extern const std::array<double, 1025> count_reciprocal;

inline int64_t divide_by_count_reciprocal(int64_t x, int n)
{
    return int64_t(double(x) * count_reciprocal[std::size_t(n)]);
}

// The perspective division of the fast loops. A numerator is u * depth (or v * depth) times
// 65536, a whole number carried in a double (exact while |u * depth| < 2^53, which spans
// keep far below). For depths 1 <= z < 2^22 one correctly rounded division gives what
// perspective_divide (3d_fill.h) gives: a quotient that is not whole lies at least
// 1/z > 2^-22 from the next whole number, more than half a unit in the last place of any
// double below 2^31 (2^-23), so truncation finds the exact quotient, and the rounded quotient
// reaches 2^31 exactly when the exact one does (then the numerator itself is the result).
// Other depths go to perspective_divide.
inline constexpr double TEXEL_SCALE = 65536.0;

inline int32_t quotient_or_numerator(double q, double numerator)
{
    if (__builtin_expect(q < 2147483648.0 && q > -2147483648.0, 1))
        return static_cast<int32_t>(q);
    return static_cast<int32_t>(static_cast<int64_t>(numerator * (1.0 / TEXEL_SCALE)));
}

// The rare division at a depth outside 1 .. 2^22 - 1, kept out of line so that it does not
// crowd the span loop.
[[gnu::noinline, gnu::cold]] inline int32_t perspective_divide_rarely(double numerator, int64_t z)
{
    return perspective_divide(static_cast<int64_t>(numerator * (1.0 / TEXEL_SCALE)), z);
}

inline int32_t perspective_divide_scaled(double numerator, int64_t z)
{
    if (__builtin_expect(uint64_t(z - 1) >= (uint64_t(1) << 22) - 1, 0))
        return perspective_divide_rarely(numerator, z);
    return quotient_or_numerator(numerator / double(z), numerator);
}

// Both texel coordinates at one depth (the pair shares the depth's conversion and check).
struct TEXEL_PAIR {
    int32_t u, v;
};

inline TEXEL_PAIR perspective_divide_pair(double nu, double nv, int64_t z)
{
    if (__builtin_expect(uint64_t(z - 1) >= (uint64_t(1) << 22) - 1, 0))
        return {perspective_divide_rarely(nu, z), perspective_divide_rarely(nv, z)};
    const double d = double(z);
    return {quotient_or_numerator(nu / d, nu), quotient_or_numerator(nv / d, nv)};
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
// fast loops (bit-extract texel index, and on x86 the vector loops of usual spans; callers
// choose it once per face from fill_use_pext).
template <int MODE, bool PEXT>
void map_span(int x1, int x2, const SPAN_END& l, const SPAN_END& r, int y, const MAP_FACE& face);

// A whole textured face (preprocessed) through the fast loops, its rows walked as the tracers
// walk them (3d_trace): the way map_constant and its kin go where fill_use_pext is set.
struct FACE;
template <int MODE>
void map_face_fast(FACE* face, const MAP_FACE& bound);
// A whole flat, depth-tested face the same way: what trace draws.
void trace_fast(FACE* face, int color, int frame);

// Whether the fast loops are used: the processor has the bit-extract instruction and AVX2
// (chosen at start-up from the processor's features by init_fill_pointers; tests switch it to
// check both paths, which give the same pixels). Owner 3d_fil_a.
extern bool fill_use_pext;
// Sets fill_use_pext from the processor's features.
void select_fill_loops();
