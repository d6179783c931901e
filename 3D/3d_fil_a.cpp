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
//
// On processors with AVX2 and that instruction, usual spans (depths 1 .. 2^21 - 1, at most
// 1024 pixels) take vector loops with the same arithmetic: u and v of a run end divided side
// by side, each run's end divided one run ahead, and the depth test done eight pixels at a
// time; textured faces are walked there by a copy of the edge walker (3d_walk.h) with the
// spans drawn in place.
#include "3d_fil_a.h"

#include "3d_fill.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ZV_VECTOR_SPANS 1
// The fast loops' instruction sets; a processor with them is chosen at start-up.
#define ZV_FAST_TARGET __attribute__((target("avx2,bmi2")))
#else
#define ZV_VECTOR_SPANS 0
#endif

bool fill_use_pext = false;

void select_fill_loops()
{
#if ZV_VECTOR_SPANS
    __builtin_cpu_init();
    fill_use_pext = __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("avx2");
#else
    fill_use_pext = false;
#endif
}

// 1 / n rounded up. The correctly rounded 1 / n is M / 2^k with M a whole number below 2^53;
// it is below 1 / n exactly when M * n < 2^k, and then the next double, (M + 1) / 2^k, is
// the one wanted. All of it is exact in double and 64-bit arithmetic.
static constexpr double reciprocal_up(int n)
{
    const double r = 1.0 / n;
    double scaled = r;
    int k = 0;
    while (scaled < 4503599627370496.0) { // 2^52
        scaled *= 2.0;
        k++;
    }
    const uint64_t m = static_cast<uint64_t>(scaled);
    if (m * uint64_t(n) >= (uint64_t(1) << k))
        return r;
    double up = double(m + 1);
    for (int i = 0; i < k; i++)
        up *= 0.5;
    return up;
}

static constexpr std::array<double, 1025> reciprocals()
{
    std::array<double, 1025> r{};
    for (int n = 1; n <= 1024; n++)
        r[size_t(n)] = reciprocal_up(n);
    return r;
}
constexpr std::array<double, 1025> count_reciprocal = reciprocals();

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
            // Whether a texel is transparent is known only after the span's divisions and
            // follows the leaves of a tree, which branches guess badly; a wrong guess here
            // would also throw away the next span's divisions already under way. So it is a
            // select, hidden from the compiler so that it stays one: a transparent texel
            // writes back what was there.
            const uint8_t shown = MODE == TEXEL_SHADED_MASKED ? r.shade[texel] : texel;
            uint32_t keep = uint32_t(texel != 0) - 1u; // all ones where transparent
            asm("" : "+r"(keep));
            r.scr[i] = uint8_t((shown & ~keep) | (r.scr[i] & keep));
            r.zb[i] = (r.t & ~keep) | (r.zb[i] & keep);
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
static inline __attribute__((always_inline)) void draw_run(RUN r, int m)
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

// Any span: depths of any value, any length.
template <int MODE, bool PEXT>
[[gnu::noinline]] static void map_span_general(int x1, int x2, const SPAN_END& l, const SPAN_END& r, int y,
                             const MAP_FACE& face)
{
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

#if ZV_VECTOR_SPANS
// The spans of a normal frame: depths 1 .. 2^21 - 1 at both ends and at most 1024 pixels.
// Every run's end depth then lies between the two, so no run needs the depth's range check,
// and the count divisions have numerators far below 2^40.
static inline bool span_is_usual(int n, int32_t z1, int32_t z2)
{
    constexpr uint32_t top = (uint32_t(1) << 21) - 1;
    return n <= 1024 && uint32_t(z1 - 1) < top && uint32_t(z2 - 1) < top;
}

// u / z and v / z of one run end, both in one vector division. A quotient outside int
// converts to INT_MIN, and so does -2^31 itself; those few go through quotient_or_numerator,
// which tells them apart.
ZV_FAST_TARGET static inline __m128i divide_run_end(__m128d uv, double z)
{
    const __m128d q = _mm_div_pd(uv, _mm_set1_pd(z));
    const __m128i e = _mm_cvttpd_epi32(q);
    const __m128i off = _mm_cmpeq_epi32(e, _mm_set1_epi32(INT32_MIN));
    if (__builtin_expect((_mm_movemask_ps(_mm_castsi128_ps(off)) & 3) != 0, 0)) {
        const uint32_t u = uint32_t(quotient_or_numerator(_mm_cvtsd_f64(q), _mm_cvtsd_f64(uv)));
        const uint32_t v = uint32_t(quotient_or_numerator(_mm_cvtsd_f64(_mm_unpackhi_pd(q, q)),
                                                          _mm_cvtsd_f64(_mm_unpackhi_pd(uv, uv))));
        return _mm_setr_epi32(int32_t(u), int32_t(v), 0, 0);
    }
    return e;
}

// The depth test of eight pixels: which lanes of zb keep their depth (zb >= t, the pixel is
// not drawn), as a vector and as eight bits.
struct DEPTH_TEST {
    __m256i old, kept;
    unsigned fail;
};

ZV_FAST_TARGET static inline __attribute__((always_inline)) DEPTH_TEST depth_test8(const uint32_t* zb, __m256i tv)
{
    const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(zb));
    const __m256i kept = _mm256_cmpeq_epi32(_mm256_max_epu32(old, tv), old);
    return DEPTH_TEST{old, kept, unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(kept)))};
}

// Eight pixels of a run with one depth test: the eight tagged depths in tv against the
// depth buffer. Where all pass (most groups of faces without transparency) the depths are
// stored at once and only the texels are fetched one by one; where none passes only the
// texel position moves on; where some pass, pixel by pixel. With transparency, all eight
// texels are fetched and the pixels that keep what is there (failed depth test, transparent
// texel) are blended back, with no branch per pixel: which texels are transparent follows
// the leaves of a tree, which branches guess badly. (The blend for the mixed groups of
// faces without transparency was measured: no faster, and more instructions.)
template <int MODE>
ZV_FAST_TARGET static inline __attribute__((always_inline)) void draw_group(RUN& r, __m256i tv)
{
    constexpr bool MASKED = MODE == TEXEL_MASKED || MODE == TEXEL_SHADED_MASKED;
    constexpr bool SHADED = MODE == TEXEL_SHADED || MODE == TEXEL_SHADED_MASKED;
    const DEPTH_TEST d = depth_test8(r.zb, tv);
    if (!MASKED && __builtin_expect(d.fail == 0, 1)) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(r.zb), tv);
        for (int j = 0; j < 8; j++) {
            const uint8_t texel = r.map[texel_index<true>(r.uv)];
            r.scr[j] = SHADED ? r.shade[texel] : texel;
            r.uv += r.duv;
        }
    } else if (d.fail == 0xFF) {
        r.uv += r.duv << 3;
    } else if (!MASKED) {
        uint32_t t = uint32_t(_mm256_cvtsi256_si32(tv));
        for (int j = 0; j < 8; j++) {
            if (!(d.fail & (1u << j))) {
                const uint8_t texel = r.map[texel_index<true>(r.uv)];
                r.scr[j] = SHADED ? r.shade[texel] : texel;
                r.zb[j] = t;
            }
            t += r.dz;
            r.uv += r.duv;
        }
    } else {
        uint64_t texels = 0, shown = 0;
        for (int j = 0; j < 8; j++) {
            const uint64_t texel = r.map[texel_index<true>(r.uv)];
            texels |= texel << (8 * j);
            shown |= uint64_t(SHADED ? r.shade[texel] : uint8_t(texel)) << (8 * j);
            r.uv += r.duv;
        }
        // Kept: the depth test failed or the texel is transparent.
        const __m128i clear8 = _mm_cmpeq_epi8(_mm_cvtsi64_si128(int64_t(texels)), _mm_setzero_si128());
        const __m256i keep32 = _mm256_or_si256(d.kept, _mm256_cvtepi8_epi32(clear8));
        const __m128i failed8 = _mm_cvtsi64_si128(int64_t(_pdep_u64(d.fail, 0x0101010101010101ull) * 0xFF));
        const __m128i keep8 = _mm_or_si128(failed8, clear8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(r.zb), _mm256_blendv_epi8(tv, d.old, keep32));
        const __m128i screen = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r.scr));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(r.scr),
                         _mm_blendv_epi8(_mm_cvtsi64_si128(int64_t(shown)), screen, keep8));
    }
    r.scr += 8;
    r.zb += 8;
}

// What a usual span carries from run to run.
struct VECTOR_SPAN {
    RUN run;
    __m128d uv, step, step16; // u and v numerators (times 65536) and their steps
    double zd, dz16;          // the depth as a double, and 16 steps of it
    int32_t z, dz;
    uint32_t tag;
    __m128i start, end;       // the run's first and last u and v (int lanes 0 and 1)
    __m128d start_d;          // the start as doubles
    __m256i ramp, dz8;        // 0, dz, .. 7 dz; 8 dz
};

// Two steps that fit 32 bits, in lanes 0 and 1, as the packed step of RUN.duv: (dv << 32) +
// du. Read out they are (dv << 32) | (du mod 2^32); adding du's sign extension to the high
// half makes the sum.
ZV_FAST_TARGET static inline uint64_t packed_steps(__m128i steps)
{
    const uint64_t lanes = uint64_t(_mm_cvtsi128_si64(steps));
    return lanes + (uint64_t(int64_t(int32_t(uint32_t(lanes)))) & 0xFFFFFFFF00000000ull);
}

// The exact coordinates at the end of the run of m pixels (FULL: 16) that follows the last
// one divided.
template <bool FULL>
ZV_FAST_TARGET static inline __attribute__((always_inline)) void divide_next_end(VECTOR_SPAN& s, int m)
{
    if (FULL) {
        s.uv = _mm_add_pd(s.uv, s.step16);
        s.zd += s.dz16;
    } else {
        s.uv = _mm_add_pd(s.uv, _mm_mul_pd(s.step, _mm_set1_pd(double(m))));
        s.zd += double(m * s.dz);
    }
    s.end = divide_run_end(s.uv, s.zd);
}

enum NEXT_RUN { NEXT_NONE, NEXT_FULL, NEXT_SHORT };

// One run of m pixels of a usual span (FULL: m = 16), its end divided already: the steps
// towards it, the pixels. The end of the next run (NEXT: none, 16 pixels or next_m) is
// divided first, so that the division does not wait for this run's pixels.
template <int MODE, bool FULL, NEXT_RUN NEXT>
ZV_FAST_TARGET static inline __attribute__((always_inline)) void vector_run(VECTOR_SPAN& s, int m, int next_m)
{
    const __m128i end = s.end;
    if (NEXT != NEXT_NONE)
        divide_next_end<NEXT == NEXT_FULL>(s, next_m);
    const int32_t z_end = s.z + m * s.dz;
    RUN& run = s.run;
    run.t = static_cast<uint32_t>(s.z) | s.tag;
    const uint64_t start = uint64_t(_mm_cvtsi128_si64(s.start)); // v in the high half, u in the low
    run.uv = start ^ 0x80000000u;
    if (FULL) {
        // (end - start) >> 4 for both: the differences are exact in double, a sixteenth of
        // them too, and the floor of that is the arithmetic shift (the steps are below 2^28).
        const __m128d end_d = _mm_cvtepi32_pd(end);
        const __m128d q = _mm_floor_pd(_mm_mul_pd(_mm_sub_pd(end_d, s.start_d), _mm_set1_pd(1.0 / 16)));
        run.duv = packed_steps(_mm_cvttpd_epi32(q));
        s.start_d = end_d;
    } else {
        // (end - start) / m for both, truncated (divide_by_count_reciprocal): the quotients
        // of differences below 2^32 by at least 2 fit 32 bits. A one-pixel run never uses its
        // step, so its quotient may be any value.
        const __m128d d = _mm_sub_pd(_mm_cvtepi32_pd(end), s.start_d);
        const __m128d q = _mm_mul_pd(d, _mm_set1_pd(count_reciprocal[size_t(m)]));
        run.duv = packed_steps(_mm_cvttpd_epi32(q));
    }
    int left = m;
    __m256i tv = _mm256_add_epi32(_mm256_set1_epi32(int32_t(run.t)), s.ramp);
    for (; left >= 8; left -= 8) {
        draw_group<MODE>(run, tv);
        tv = _mm256_add_epi32(tv, s.dz8);
    }
    run.t = uint32_t(_mm256_cvtsi256_si32(tv));
    if (left > 0) {
        draw_run<MODE, true>(run, left);
        run.scr += left;
        run.zb += left;
    }
    s.z = z_end;
    s.start = end;
}

// A usual span on a processor with the fast instruction sets: the same runs, divisions and
// steps as map_span_general, with the two coordinates divided side by side and the depth
// test done eight pixels at a time.
template <int MODE>
ZV_FAST_TARGET static inline __attribute__((always_inline)) void draw_span_vector(int x1, int n, const SPAN_END& l,
                                                                                  const SPAN_END& r, int y,
                                                                                  const MAP_FACE& face, uint8_t* scr,
                                                                                  uint32_t* zb)
{
    const int32_t z1 = l.d;
    const int32_t lu = int32_t(l.u), lv = int32_t(l.w);
    // Numerators below 2^33 and counts up to 1024: exact through the reciprocal (see
    // divide_by_count_reciprocal).
    const double reciprocal = count_reciprocal[size_t(n)];
    const int64_t dU = int64_t(double(int64_t(int32_t(r.u)) - lu) * reciprocal);
    const int64_t dV = int64_t(double(int64_t(int32_t(r.w)) - lv) * reciprocal);
    const int32_t dz = int32_t(double(int64_t(r.d) - z1) * reciprocal);
    VECTOR_SPAN s;
    s.run = RUN{scr + y + x1, zb + y + x1, 0, static_cast<uint32_t>(dz), 0, 0, face.map, face.shade};
    s.step = _mm_set_pd(double(dV) * TEXEL_SCALE, double(dU) * TEXEL_SCALE);
    s.step16 = _mm_mul_pd(s.step, _mm_set1_pd(16.0));
    s.uv = _mm_set_pd(double(lv) * TEXEL_SCALE, double(lu) * TEXEL_SCALE);
    s.z = z1;
    s.dz = dz;
    s.zd = double(z1);
    s.tag = face.tag;
    s.start = divide_run_end(s.uv, s.zd);
    s.start_d = _mm_cvtepi32_pd(s.start);
    s.ramp = _mm256_mullo_epi32(_mm256_set1_epi32(dz), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    s.dz8 = _mm256_set1_epi32(dz * 8);
    s.dz16 = double(16 * dz);
    const int full = n >> 4, last = n & 15;
    if (full)
        divide_next_end<true>(s, 16);
    else
        divide_next_end<false>(s, last);
    for (int k = full; k > 1; k--)
        vector_run<MODE, true, NEXT_FULL>(s, 16, 16);
    if (full) {
        if (last)
            vector_run<MODE, true, NEXT_SHORT>(s, 16, last);
        else
            vector_run<MODE, true, NEXT_NONE>(s, 16, 0);
    }
    if (last)
        vector_run<MODE, false, NEXT_NONE>(s, last, 0);
}

// draw_span_vector as a function of its own, for map_span.
template <int MODE>
ZV_FAST_TARGET static void map_span_vector(int x1, int n, const SPAN_END& l, const SPAN_END& r, int y,
                                           const MAP_FACE& face)
{
    draw_span_vector<MODE>(x1, n, l, r, y, face, fill_scr_buffer, fill_z_buffer);
}
#endif

template <int MODE, bool PEXT>
void map_span(int x1, int x2, const SPAN_END& l, const SPAN_END& r, int y, const MAP_FACE& face)
{
    if (x2 < x1)
        return;
#if ZV_VECTOR_SPANS
    if constexpr (PEXT) {
        if (__builtin_expect(span_is_usual(x2 - x1 + 1, l.d, r.d), 1)) {
            map_span_vector<MODE>(x1, x2 - x1 + 1, l, r, y, face);
            return;
        }
    }
#endif
    map_span_general<MODE, PEXT>(x1, x2, l, r, y, face);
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

#if ZV_VECTOR_SPANS
// z_buffer_line's span, eight pixels to a depth test: the same depths (the first one tagged,
// then stepped by dz) and the same rule.
ZV_FAST_TARGET static inline __attribute__((always_inline)) void flat_span_vector(int x1, int x2, int z1, int z2,
                                                                                  int y, uint8_t colour,
                                                                                  uint32_t tag)
{
    if (x1 > x2)
        return;
    const int n = x2 - x1 + 1;
    const uint32_t dz = static_cast<uint32_t>(divide_by_count(int64_t(z2) - z1, n));
    uint8_t* scr = fill_scr_buffer + y + x1;
    uint32_t* zb = fill_z_buffer + y + x1;
    __m256i tv = _mm256_add_epi32(_mm256_set1_epi32(int32_t(static_cast<uint32_t>(z1) | tag)),
                                  _mm256_mullo_epi32(_mm256_set1_epi32(int32_t(dz)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
    const __m256i dz8 = _mm256_set1_epi32(int32_t(dz * 8));
    const __m128i colours = _mm_set1_epi8(char(colour));
    int left = n;
    for (; left >= 8; left -= 8, scr += 8, zb += 8) {
        const DEPTH_TEST d = depth_test8(zb, tv);
        const unsigned fail = d.fail;
        if (fail == 0) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(zb), tv);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(scr), colours);
        } else if (fail != 0xFF) {
            const __m128i keep8 = _mm_cvtsi64_si128(int64_t(_pdep_u64(fail, 0x0101010101010101ull) * 0xFF));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(zb), _mm256_blendv_epi8(tv, d.old, d.kept));
            const __m128i screen = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(scr));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(scr), _mm_blendv_epi8(colours, screen, keep8));
        }
        tv = _mm256_add_epi32(tv, dz8);
    }
    uint32_t t = uint32_t(_mm256_cvtsi256_si32(tv));
    for (int i = 0; i < left; i++, t += dz)
        if (zb[i] < t) {
            scr[i] = colour;
            zb[i] = t;
        }
}
#endif

// Whole faces through the fast loops: a copy of the edge walker built for the same
// processors, with every row's span drawn in place.
#if ZV_VECTOR_SPANS
#define ZV_WALK_TARGET ZV_FAST_TARGET
#endif
#include "3d_walk.h"

namespace {

// The face's texture and shade row and the buffers are held here as values: read through
// a pointer or from the globals they would be read again for every row, since the pixel
// stores may write anywhere as far as the compiler knows.
template <int MODE>
struct FAST_ROWS {
    MAP_FACE face;
    uint8_t* scr;
    uint32_t* zb;
#if ZV_VECTOR_SPANS
    ZV_FAST_TARGET inline __attribute__((always_inline)) void operator()(const EDGE& l, const EDGE& r, int y) const
    {
        const int x1 = l.x >> 16, x2 = r.x >> 16;
        if (x2 < x1)
            return;
        // The span ends as values: handing the edges' own fields on by address would keep
        // the edges in memory through the whole walk.
        const SPAN_END left = l.at, right = r.at;
        if (__builtin_expect(span_is_usual(x2 - x1 + 1, left.d, right.d), 1)) {
            draw_span_vector<MODE>(x1, x2 - x1 + 1, left, right, y, face, scr, zb);
        } else {
            SPAN_END a = left, b = right;
            map_span_general<MODE, true>(x1, x2, a, b, y, face);
        }
    }
#else
    void operator()(const EDGE& l, const EDGE& r, int y) const
    {
        map_span<MODE, true>(l.x >> 16, r.x >> 16, l.at, r.at, y, face);
    }
#endif
};

} // namespace

template <int MODE>
ZV_WALK_TARGET void map_face_fast(FACE* face, const MAP_FACE& bound)
{
    walk_face<true>(face, FAST_ROWS<MODE>{bound, fill_scr_buffer, fill_z_buffer});
}

// The flat, depth-tested rows of trace.
struct FAST_FLAT_ROWS {
    uint8_t colour;
    uint32_t tag;
#if ZV_VECTOR_SPANS
    ZV_FAST_TARGET inline __attribute__((always_inline)) void operator()(const EDGE& l, const EDGE& r, int y) const
    {
        flat_span_vector(l.x >> 16, r.x >> 16, l.at.d, r.at.d, y, colour, tag);
    }
#else
    void operator()(const EDGE& l, const EDGE& r, int y) const
    {
        z_buffer_line(l.x >> 16, r.x >> 16, l.at.d, r.at.d, y, colour, int(tag >> 21));
    }
#endif
};

ZV_WALK_TARGET void trace_fast(FACE* face, int color, int frame)
{
    walk_face<false>(face, FAST_FLAT_ROWS{static_cast<uint8_t>(color), static_cast<uint32_t>(frame) << 21});
}

template void map_face_fast<TEXEL_CONST>(FACE*, const MAP_FACE&);
template void map_face_fast<TEXEL_MASKED>(FACE*, const MAP_FACE&);
template void map_face_fast<TEXEL_SHADED>(FACE*, const MAP_FACE&);
template void map_face_fast<TEXEL_SHADED_MASKED>(FACE*, const MAP_FACE&);
