// 3d_fil_a: the texture span fillers (see 3d_fil_a.h); slow_map_line in 3d_fill is their
// plain twin.
//
// Inner loop layout: u and v travel together in one 64-bit register, v (16.16) in the high
// half and u + 2^31 in the low half. A run's u values lie between its two end quotients,
// which fit 32 bits, so with the bias the low half stays inside 0..2^32-1: adding the packed
// step never carries into v, and both halves step exactly as two 32-bit values would. (Only
// a run ending at the overflow fallback, 32,768 texels out, may see v off by 1/65536.) The texel index
// (v mod 256) * 256 + (u mod 256) is then bits 48..55 and 16..23 of the register, which one
// bit-extract instruction gathers where the processor has it.
#include "3d_fil_a.h"

#include "3d_fill.h"

bool fill_use_pext = false;

void select_fill_loops()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    fill_use_pext = __builtin_cpu_supports("bmi2");
#else
    fill_use_pext = false;
#endif
}

constexpr uint64_t UV_INDEX_MASK = 0x00FF000000FF0000ull;

template <bool PEXT>
static inline uint64_t texel_index(uint64_t uv)
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if constexpr (PEXT) {
        uint64_t index;
        asm("pext %2, %1, %0" : "=r"(index) : "r"(uv), "r"(UV_INDEX_MASK));
        return index;
    }
#endif
    return ((uv >> 40) & 0xFF00) | ((uv >> 16) & 0xFF);
}

static inline uint64_t pack_uv(int32_t u, int32_t v)
{
    return (uint64_t(uint32_t(v)) << 32) | uint32_t(uint32_t(u) + 0x80000000u);
}

static inline uint64_t pack_step(int64_t du, int64_t dv)
{
    return (uint64_t(dv) << 32) + uint64_t(du);
}

// Everything one run of pixels needs; the run loop keeps all of it in registers.
struct RUN {
    uint8_t* scr;
    uint32_t* zb;
    uint32_t t, dz;    // tagged depth and its step
    uint64_t uv, duv;  // packed texel position and step
    const uint8_t* map;
    const uint8_t* shade; // the shade row of the span's level
};

template <int MODE, bool PEXT>
static inline __attribute__((always_inline)) void run_pixel(RUN& r, int i)
{
    // Most tested pixels are drawn: keep that path straight.
    if (__builtin_expect(r.zb[i] < r.t, 1)) {
        const uint8_t texel = r.map[texel_index<PEXT>(r.uv)];
        if constexpr (MODE == TEXEL_MASKED || MODE == TEXEL_SHADED_MASKED) {
            if (texel != 0) {
                r.scr[i] = MODE == TEXEL_SHADED_MASKED ? r.shade[texel] : texel;
                r.zb[i] = r.t;
            }
        } else {
            r.scr[i] = MODE == TEXEL_SHADED ? r.shade[texel] : texel;
            r.zb[i] = r.t;
        }
    }
    r.t += r.dz;
    r.uv += r.duv;
}

// Draws a run of m (1..16) pixels, fully unrolled: a shorter run enters the same sequence
// at position 16 - m. Pixels are addressed from the end of the run, so that every position
// has a fixed offset (-16 .. -1) whatever m is.
template <int MODE, bool PEXT>
static inline void draw_run(RUN r, int m)
{
    r.scr += m;
    r.zb += m;
    switch (m) {
    case 16:
        run_pixel<MODE, PEXT>(r, -16);
        [[fallthrough]];
    case 15:
        run_pixel<MODE, PEXT>(r, -15);
        [[fallthrough]];
    case 14:
        run_pixel<MODE, PEXT>(r, -14);
        [[fallthrough]];
    case 13:
        run_pixel<MODE, PEXT>(r, -13);
        [[fallthrough]];
    case 12:
        run_pixel<MODE, PEXT>(r, -12);
        [[fallthrough]];
    case 11:
        run_pixel<MODE, PEXT>(r, -11);
        [[fallthrough]];
    case 10:
        run_pixel<MODE, PEXT>(r, -10);
        [[fallthrough]];
    case 9:
        run_pixel<MODE, PEXT>(r, -9);
        [[fallthrough]];
    case 8:
        run_pixel<MODE, PEXT>(r, -8);
        [[fallthrough]];
    case 7:
        run_pixel<MODE, PEXT>(r, -7);
        [[fallthrough]];
    case 6:
        run_pixel<MODE, PEXT>(r, -6);
        [[fallthrough]];
    case 5:
        run_pixel<MODE, PEXT>(r, -5);
        [[fallthrough]];
    case 4:
        run_pixel<MODE, PEXT>(r, -4);
        [[fallthrough]];
    case 3:
        run_pixel<MODE, PEXT>(r, -3);
        [[fallthrough]];
    case 2:
        run_pixel<MODE, PEXT>(r, -2);
        [[fallthrough]];
    case 1:
        run_pixel<MODE, PEXT>(r, -1);
    }
}

template <int MODE, bool PEXT>
void map_span(int x1, int x2, const SPAN_END& l, const SPAN_END& r, int y, const MAP_FACE& face)
{
    if (x2 < x1)
        return;
    const int n = x2 - x1 + 1;
    const int32_t z1 = l.d;
    const int32_t lu = int32_t(l.u), lv = int32_t(l.w);
    const int64_t dU = divide_by_count(int64_t(int32_t(r.u)) - lu, n);
    const int64_t dV = divide_by_count(int64_t(int32_t(r.w)) - lv, n);
    const int64_t dz = divide_by_count(int64_t(r.d) - z1, n);
    // The numerators travel as doubles scaled by 65536: whole numbers far below 2^53 here,
    // so every sum is exact and equals the integer sum times 65536.
    const double step_u = double(dU) * TEXEL_SCALE, step_v = double(dV) * TEXEL_SCALE;
    double U = double(lu) * TEXEL_SCALE, V = double(lv) * TEXEL_SCALE;
    int64_t z = z1;
    const TEXEL_PAIR first = perspective_divide_pair(U, V, z1);
    int32_t u_start = first.u, v_start = first.v;
    RUN run{fill_scr_buffer + y + x1, fill_z_buffer + y + x1, 0, static_cast<uint32_t>(dz),
            0, 0, face.map, face.shade};
    // One run of m pixels: the exact coordinates at its end, the steps towards them, the
    // pixels. The full runs of 16 and the shorter last one are separate copies, so that the
    // full ones shift and unroll with no test of m.
    const auto one_run = [&](int m, bool full) __attribute__((always_inline)) {
        U += m * step_u;
        V += m * step_v;
        const int64_t z_end = z + m * dz;
        const TEXEL_PAIR end = perspective_divide_pair(U, V, z_end);
        run.t = static_cast<uint32_t>(z) | face.tag;
        run.uv = pack_uv(u_start, v_start);
        if (full)
            run.duv = pack_step((int64_t(end.u) - u_start) >> 4, (int64_t(end.v) - v_start) >> 4);
        else
            run.duv = pack_step(divide_by_count(int64_t(end.u) - u_start, m),
                                divide_by_count(int64_t(end.v) - v_start, m));
        draw_run<MODE, PEXT>(run, m);
        // The next run starts at the untagged depth after this one's last step. The tag is a
        // multiple of 2^21, so these low 21 bits are those of z_end whatever the tag.
        z = static_cast<uint32_t>(z_end) & 0x1FFFFF;
        run.scr += m;
        run.zb += m;
        u_start = end.u;
        v_start = end.v;
    };
    for (int k = n >> 4; k > 0; k--)
        one_run(16, true);
    if (n & 15)
        one_run(n & 15, false);
}

#define ZV_MAP_SPAN(MODE)                                                                     \
    template void map_span<MODE, false>(int, int, const SPAN_END&, const SPAN_END&, int,      \
                                        const MAP_FACE&);                                     \
    template void map_span<MODE, true>(int, int, const SPAN_END&, const SPAN_END&, int,       \
                                       const MAP_FACE&);
ZV_MAP_SPAN(TEXEL_CONST)
ZV_MAP_SPAN(TEXEL_MASKED)
ZV_MAP_SPAN(TEXEL_SHADED)
ZV_MAP_SPAN(TEXEL_SHADED_MASKED)
#undef ZV_MAP_SPAN

MAP_FACE bind_map_face(const uint8_t* map, int frame, int brightness)
{
    const int level = brightness < 0 ? 0 : (brightness > 31 ? 31 : brightness);
    return MAP_FACE{map, fill_shade_tab + level * 256, static_cast<uint32_t>(frame) << 21};
}

template <int MODE>
static void map_line(int x1, int x2, int z1, int z2, int lu, int lv, int ru, int rv, int y,
                     const uint8_t* map, int frame, int brightness)
{
    const SPAN_END l{z1, lu, lv}, r{z2, ru, rv};
    const MAP_FACE face = bind_map_face(map, frame, brightness);
    if (fill_use_pext)
        map_span<MODE, true>(x1, x2, l, r, y, face);
    else
        map_span<MODE, false>(x1, x2, l, r, y, face);
}

void z_buffer_map_line_const(int x1, int x2, int z1, int z2, int lu, int lv, int ru, int rv,
                             int y, const uint8_t* map, int frame)
{
    map_line<TEXEL_CONST>(x1, x2, z1, z2, lu, lv, ru, rv, y, map, frame, 0);
}

void z_buffer_map_line_const_masked(int x1, int x2, int z1, int z2, int lu, int lv, int ru,
                                    int rv, int y, const uint8_t* map, int frame)
{
    map_line<TEXEL_MASKED>(x1, x2, z1, z2, lu, lv, ru, rv, y, map, frame, 0);
}

void z_buffer_map_line_shaded(int x1, int x2, int z1, int z2, int lu, int lv, int ru, int rv,
                              int y, const uint8_t* map, int frame, int brightness)
{
    map_line<TEXEL_SHADED>(x1, x2, z1, z2, lu, lv, ru, rv, y, map, frame, brightness);
}

void z_buffer_map_line_shaded_masked(int x1, int x2, int z1, int z2, int lu, int lv, int ru,
                                     int rv, int y, const uint8_t* map, int frame,
                                     int brightness)
{
    map_line<TEXEL_SHADED_MASKED>(x1, x2, z1, z2, lu, lv, ru, rv, y, map, frame, brightness);
}
