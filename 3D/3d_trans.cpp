// 3d_trans: per-frame transformation, culling, clip space and projection (see 3d_trans.h).
#include "3d_trans.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ZV_VECTOR_POINTS 1
#else
#define ZV_VECTOR_POINTS 0
#endif

#include "3d_clip.h"
#include "3d_vecs.h"
#include "frame.h"

void init_3d_transformation()
{
    cur_clip_buffer = 0;
    cur_clip_vertex = 0;
}

static bool object_selected(const OBJECT& obj, int index)
{
    if (obj.detail_level > static_cast<uint32_t>(detail_level))
        return false;
    return show_all_objects == 1 || selected_object == index;
}

// One row of the centre's transformation: the arithmetic of mul_vector_matrix without its
// set-up for many points.
static float center_row(const OBJECT& obj, const MATRIX& m, int r)
{
    const float* c = obj.center.p;
    return float(double(m.m[r][0]) * c[0] + double(m.m[r][1]) * c[1] + double(m.m[r][2]) * c[2] +
                 m.m[r][3]);
}

// A matrix row as doubles, for the many objects that share one matrix.
struct ROW {
    double m[4];
};

static ROW row_of(const MATRIX& m, int r)
{
    return ROW{{m.m[r][0], m.m[r][1], m.m[r][2], m.m[r][3]}};
}

// Depth culling with the bounding sphere: Z of the centre against near and far (z, row 2 of
// the object's matrix, is center_row's arithmetic). Most objects of a big scene fail here, so
// X and Y of the centre are worked out only for those that pass.
static bool object_in_depth_range(OBJECT* obj, const MATRIX& m, const ROW& z_row, float near, float far)
{
    const float* c = obj->center.p;
    const float z = float(z_row.m[0] * c[0] + z_row.m[1] * c[1] + z_row.m[2] * c[2] + z_row.m[3]) + 256.0f;
    const float radius = obj->radius;
    if (z - radius > far || z + radius < near)
        return false;
    obj->trans_center.p[0] = center_row(*obj, m, 0);
    obj->trans_center.p[1] = center_row(*obj, m, 1);
    obj->trans_center.p[2] = z;
    return true;
}

// The planes of the view volume carried into a model space: a model point p lies beyond
// plane i when n[i] . p + d[i] > 0, and len[i] = |n[i]| is how far a model-space offset of
// length 1 can move a point across it (any scaling of the matrix included). The last plane
// is the eye's: beyond it lies what is behind the eye.
enum { PLANE_LEFT, PLANE_RIGHT, PLANE_TOP, PLANE_BOTTOM, PLANE_EYE, PLANES };
struct VIEW_PLANES {
    double n[PLANES][3], d[PLANES], len[PLANES];
    // The four side planes again, one array per value, for testing them side by side.
    alignas(32) double side_n[3][4];
    alignas(32) double side_d[4], side_len[4];
};

static VIEW_PLANES make_view_planes(const MATRIX& m)
{
    // In camera space (x, y, z), with Z = z + 256: X > Z is kx x - z - 256 > 0, and so on.
    const double kx = double(256.0f / GSCREEN_CENTERX * ZOOM_X);
    const double ky = double(256.0f / (GSCREEN_CENTERY * 1.2f) * ZOOM_Y);
    const double cn[PLANES][3] = {{-kx, 0, -1}, {kx, 0, -1}, {0, -ky, -1}, {0, ky, -1}, {0, 0, -1}};
    const double cd[PLANES] = {-256, -256, -256, -256, -256};
    VIEW_PLANES v;
    for (int i = 0; i < PLANES; i++) {
        v.d[i] = cd[i];
        for (int r = 0; r < 3; r++)
            v.d[i] += cn[i][r] * m.m[r][3];
        for (int k = 0; k < 3; k++)
            v.n[i][k] = cn[i][0] * m.m[0][k] + cn[i][1] * m.m[1][k] + cn[i][2] * m.m[2][k];
        v.len[i] = std::sqrt(v.n[i][0] * v.n[i][0] + v.n[i][1] * v.n[i][1] + v.n[i][2] * v.n[i][2]);
    }
    for (int i = PLANE_LEFT; i <= PLANE_BOTTOM; i++) {
        for (int k = 0; k < 3; k++)
            v.side_n[k][i] = v.n[i][k];
        v.side_d[i] = v.d[i];
        v.side_len[i] = v.len[i];
    }
    return v;
}

// The planes for m, made again only when m, the frame size or the zoom changed since the
// last call (the objects of a frame share one or a few matrices).
static const VIEW_PLANES& view_planes(const MATRIX& m)
{
    struct KEY {
        MATRIX m;
        float center_x, center_y, zoom_x, zoom_y;
    };
    static KEY last;
    static VIEW_PLANES planes;
    static bool made = false;
    const KEY key{m, GSCREEN_CENTERX, GSCREEN_CENTERY, ZOOM_X, ZOOM_Y};
    if (!made || std::memcmp(&key, &last, sizeof key) != 0) {
        planes = make_view_planes(m);
        last = key;
        made = true;
    }
    return planes;
}

// Whether a sphere lies wholly beyond plane i (side > 0) or wholly on its inner side
// (side < 0). The points are rounded to floats on their way to clip space, so a margin far
// above that rounding is kept: a sphere called beyond never has a point inside. The margin
// is worked out only for spheres that come near the decision.
static bool sphere_clear_of(const VIEW_PLANES& v, int i, const double c[3], double radius, int side)
{
    const double* n = v.n[i];
    const double s = side * (n[0] * c[0] + n[1] * c[1] + n[2] * c[2] + v.d[i]);
    const double reach = v.len[i] * radius;
    if (!(s > reach))
        return false;
    const double margin = 1e-4 * (std::fabs(n[0] * c[0]) + std::fabs(n[1] * c[1]) +
                                  std::fabs(n[2] * c[2]) + std::fabs(v.d[i]) + reach) + 1e-3;
    return s > reach + margin;
}

#if ZV_VECTOR_POINTS
// The first test of sphere_clear_of for the four side planes at once (the same sums per
// plane): bit i is set where the centre lies farther beyond plane i than the sphere reaches.
__attribute__((target("avx2"))) static unsigned side_planes_passed(const VIEW_PLANES& v, const double c[3],
                                                                    double radius)
{
    __m256d s = _mm256_add_pd(_mm256_mul_pd(_mm256_load_pd(v.side_n[0]), _mm256_set1_pd(c[0])),
                              _mm256_mul_pd(_mm256_load_pd(v.side_n[1]), _mm256_set1_pd(c[1])));
    s = _mm256_add_pd(_mm256_add_pd(s, _mm256_mul_pd(_mm256_load_pd(v.side_n[2]), _mm256_set1_pd(c[2]))),
                      _mm256_load_pd(v.side_d));
    const __m256d reach = _mm256_mul_pd(_mm256_load_pd(v.side_len), _mm256_set1_pd(radius));
    return unsigned(_mm256_movemask_pd(_mm256_cmp_pd(s, reach, _CMP_GT_OQ)));
}
#endif

// Whether a sphere lies wholly beyond one side plane. Behind the eye a point can lie beyond
// two opposite side planes at once and carries only one of their outcodes, so only spheres
// wholly in front of the eye are judged.
static bool sphere_beside(const VIEW_PLANES& v, const double c[3], double radius)
{
    if (!sphere_clear_of(v, PLANE_EYE, c, radius, -1))
        return false;
#if ZV_VECTOR_POINTS
    if (trans_use_vectors) {
        // Only the planes that pass the first test are judged in full.
        for (unsigned passed = side_planes_passed(v, c, radius); passed; passed &= passed - 1)
            if (sphere_clear_of(v, __builtin_ctz(passed), c, radius, 1))
                return true;
        return false;
    }
#endif
    for (int i = PLANE_LEFT; i <= PLANE_BOTTOM; i++)
        if (sphere_clear_of(v, i, c, radius, 1))
            return true;
    return false;
}

bool object_beside_view(const OBJECT& obj, const MATRIX& m)
{
    const double c[3] = {obj.center.p[0], obj.center.p[1], obj.center.p[2]};
    return sphere_beside(view_planes(m), c, obj.radius);
}

// Camera-space normal into the face's plane, and whether the face turns towards the eye:
// the normal against the ray from the eye (z = -256) to the first corner must be negative.
static void classify_face(FACE* face)
{
    if (face->num < 3) {
        face->flags = 1;
        return;
    }
    const VERTEX& a = *face->vertices[0].v;
    normal_vector(&face->plane, a, *face->vertices[1].v, *face->vertices[2].v);
    const float* n = face->plane.normal.p;
    const float s = n[0] * a.p[0] + n[1] * a.p[1] + n[2] * (a.p[2] + 256.0f);
    face->flags = s < 0.0f ? 0 : 1;
}

// The outcodes of a camera-space point, from the clip-space values it will have (the same
// float arithmetic as the move to clip space), without changing the point.
static uint32_t outcodes_of(const float* p, float kx, float ky)
{
    const float x = p[0] * kx, y = p[1] * ky, z = p[2] + 256.0f;
    uint32_t f = x > z ? OUT_RIGHT : (x < -z ? OUT_LEFT : 0);
    f |= y > z ? OUT_BOTTOM : (y < -z ? OUT_TOP : 0);
    f |= z > CLIP_H ? OUT_FAR : (z < CLIP_V ? OUT_NEAR : 0);
    return f;
}

// The points of an object into camera space with their outcodes, in one pass: the arithmetic
// of mul_vector_matrix (double products summed in the same order, rounded to float) with the
// first two rows side by side, then outcodes_of on the rounded values.
static void transform_points_plain(VERTEX* dest, const VECTOR* source, const MATRIX& x, int n, float kx, float ky)
{
    typedef double PAIR __attribute__((vector_size(16)));
    const PAIR c0 = {x.m[0][0], x.m[1][0]}, c1 = {x.m[0][1], x.m[1][1]};
    const PAIR c2 = {x.m[0][2], x.m[1][2]}, c3 = {x.m[0][3], x.m[1][3]};
    const double z0 = x.m[2][0], z1 = x.m[2][1], z2 = x.m[2][2], z3 = x.m[2][3];
    for (int i = 0; i < n; i++) {
        const double s0 = source[i].p[0], s1 = source[i].p[1], s2 = source[i].p[2];
        const PAIR xy = c0 * PAIR{s0, s0} + c1 * PAIR{s1, s1} + c2 * PAIR{s2, s2} + c3;
        float* p = dest[i].p;
        p[0] = float(xy[0]);
        p[1] = float(xy[1]);
        p[2] = float(z0 * s0 + z1 * s1 + z2 * s2 + z3);
        dest[i].flags = outcodes_of(p, kx, ky);
    }
}

#if ZV_VECTOR_POINTS
// Four points at a time in AVX2 vectors: per point the same double products and sums in the
// same order, the same roundings to float and the same float comparisons as
// transform_points_plain (no fused multiply-add: the instruction set is not enabled here).
// The shuffles that move the lanes picked by a 4-bit mask to the front, in order.
struct LANE_PICKS {
    alignas(16) uint8_t bytes[16][16];
    constexpr LANE_PICKS() : bytes{}
    {
        for (int m = 0; m < 16; m++) {
            int k = 0;
            for (int lane = 0; lane < 4; lane++)
                if (m & (1 << lane)) {
                    for (int b = 0; b < 4; b++)
                        bytes[m][4 * k + b] = uint8_t(4 * lane + b);
                    k++;
                }
            for (; k < 4; k++)
                for (int b = 0; b < 4; b++)
                    bytes[m][4 * k + b] = 0x80;
        }
    }
};
static constexpr LANE_PICKS lane_picks;

// ... and with the outcodes, the list of the points inside the view volume (outcodes 0),
// the ones to be projected: their indices go to inside[*count ..], which must have room for
// four more than there are points.
__attribute__((target("avx2"))) static void transform_points_avx2(VERTEX* dest, const VECTOR* source,
                                                                   const MATRIX& x, int n, float kx, float ky,
                                                                   uint32_t* inside, int* count)
{
    __m256d m[3][4];
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 4; c++)
            m[r][c] = _mm256_set1_pd(double(x.m[r][c]));
    const __m128 kxv = _mm_set1_ps(kx), kyv = _mm_set1_ps(ky), k256 = _mm_set1_ps(256.0f);
    const __m128 far = _mm_set1_ps(CLIP_H), near = _mm_set1_ps(CLIP_V);
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128i left = _mm_set1_epi32(OUT_LEFT), right = _mm_set1_epi32(OUT_RIGHT);
    const __m128i top = _mm_set1_epi32(OUT_TOP), bottom = _mm_set1_epi32(OUT_BOTTOM);
    const __m128i out_far = _mm_set1_epi32(OUT_FAR), out_near = _mm_set1_epi32(OUT_NEAR);
    const __m128i xyz_mask = _mm_setr_epi32(-1, -1, -1, 0);
    // One of two outcodes along an axis: `hi` where above, else `lo` where below.
    const auto pick = [](__m128 above, __m128 below, __m128i hi, __m128i lo) __attribute__((always_inline)) {
        const __m128i a = _mm_castps_si128(above), b = _mm_castps_si128(below);
        return _mm_or_si128(_mm_and_si128(a, hi), _mm_andnot_si128(a, _mm_and_si128(b, lo)));
    };
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        // x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3 into x0..x3, y0..y3, z0..z3.
        const float* f = source[i].p;
        const __m128 a = _mm_loadu_ps(f), b = _mm_loadu_ps(f + 4), c = _mm_loadu_ps(f + 8);
        const __m128 X = _mm_insert_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 2, 3, 0)), c, (1 << 6) | (3 << 4));
        const __m128 Z = _mm_insert_ps(_mm_shuffle_ps(b, c, _MM_SHUFFLE(3, 0, 1, 1)), a, (2 << 6) | (0 << 4));
        const __m128 Y = _mm_permute_ps(_mm_insert_ps(_mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 2, 3, 0)), a, (1 << 6) | (3 << 4)),
                                        _MM_SHUFFLE(2, 1, 0, 3));
        const __m256d s0 = _mm256_cvtps_pd(X), s1 = _mm256_cvtps_pd(Y), s2 = _mm256_cvtps_pd(Z);
        __m128 row[3];
        for (int r = 0; r < 3; r++) {
            __m256d t = _mm256_add_pd(_mm256_mul_pd(m[r][0], s0), _mm256_mul_pd(m[r][1], s1));
            t = _mm256_add_pd(t, _mm256_mul_pd(m[r][2], s2));
            row[r] = _mm256_cvtpd_ps(_mm256_add_pd(t, m[r][3]));
        }
        const __m128 cx = _mm_mul_ps(row[0], kxv), cy = _mm_mul_ps(row[1], kyv), cz = _mm_add_ps(row[2], k256);
        const __m128 ncz = _mm_xor_ps(cz, sign);
        __m128i flags = pick(_mm_cmp_ps(cx, cz, _CMP_GT_OQ), _mm_cmp_ps(cx, ncz, _CMP_LT_OQ), right, left);
        flags = _mm_or_si128(flags, pick(_mm_cmp_ps(cy, cz, _CMP_GT_OQ), _mm_cmp_ps(cy, ncz, _CMP_LT_OQ), bottom, top));
        flags = _mm_or_si128(flags, pick(_mm_cmp_ps(cz, far, _CMP_GT_OQ), _mm_cmp_ps(cz, near, _CMP_LT_OQ), out_far, out_near));
        // Back to one point per vector (x y z _), stored without touching p[3].
        const __m128 xy_lo = _mm_unpacklo_ps(row[0], row[1]); // x0 y0 x1 y1
        const __m128 xy_hi = _mm_unpackhi_ps(row[0], row[1]); // x2 y2 x3 y3
        const __m128 z_lo = _mm_unpacklo_ps(row[2], row[2]);  // z0 z0 z1 z1
        const __m128 z_hi = _mm_unpackhi_ps(row[2], row[2]);  // z2 z2 z3 z3
        _mm_maskstore_ps(dest[i].p, xyz_mask, _mm_movelh_ps(xy_lo, z_lo));
        _mm_maskstore_ps(dest[i + 1].p, xyz_mask, _mm_shuffle_ps(xy_lo, z_lo, _MM_SHUFFLE(3, 2, 3, 2)));
        _mm_maskstore_ps(dest[i + 2].p, xyz_mask, _mm_movelh_ps(xy_hi, z_hi));
        _mm_maskstore_ps(dest[i + 3].p, xyz_mask, _mm_shuffle_ps(xy_hi, z_hi, _MM_SHUFFLE(3, 2, 3, 2)));
        dest[i].flags = uint32_t(_mm_cvtsi128_si32(flags));
        dest[i + 1].flags = uint32_t(_mm_extract_epi32(flags, 1));
        dest[i + 2].flags = uint32_t(_mm_extract_epi32(flags, 2));
        dest[i + 3].flags = uint32_t(_mm_extract_epi32(flags, 3));
        const int zero = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(flags, _mm_setzero_si128())));
        const __m128i index = _mm_add_epi32(_mm_set1_epi32(i), _mm_setr_epi32(0, 1, 2, 3));
        const __m128i pick = _mm_load_si128(reinterpret_cast<const __m128i*>(lane_picks.bytes[zero]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(inside + *count), _mm_shuffle_epi8(index, pick));
        *count += __builtin_popcount(unsigned(zero));
    }
    // The last few go the plain way; the vector registers' upper halves are cleared first, as
    // the compiler does not when the call ends the function, and plain SSE code after AVX
    // code that leaves them set runs slowly.
    _mm256_zeroupper();
    transform_points_plain(dest + i, source + i, x, n - i, kx, ky);
    for (; i < n; i++)
        if (dest[i].flags == 0)
            inside[(*count)++] = uint32_t(i);
}

#endif

bool trans_use_vectors = [] {
#if ZV_VECTOR_POINTS
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}();


// Clip space: what prepare_for_clip does, less the outcodes, which are in place already.
// Each point in one vector: x * kx, y * ky, z + 256, and w * 1 + -0, which is w itself.
static void to_clip_space(VERTEX* v, int n, float kx, float ky)
{
#if ZV_VECTOR_POINTS
    const __m128 scale = _mm_setr_ps(kx, ky, 1.0f, 1.0f), shift = _mm_setr_ps(0.0f, 0.0f, 256.0f, -0.0f);
    for (int i = 0; i < n; i++)
        _mm_storeu_ps(v[i].p, _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(v[i].p), scale), shift));
#else
    for (int i = 0; i < n; i++) {
        float* p = v[i].p;
        p[0] *= kx;
        p[1] *= ky;
        p[2] += 256.0f;
    }
#endif
}

static void project_listed(VERTEX* vec, const uint32_t* list, int count);

static void transform_object(OBJECT* obj, const MATRIX& m)
{
    obj->flags &= ~1u;
    const int n = static_cast<int>(obj->num_points);
    const float kx = 256.0f / GSCREEN_CENTERX * ZOOM_X;
    const float ky = 256.0f / (GSCREEN_CENTERY * 1.2f) * ZOOM_Y;
    // The vector way lists the points to project as it goes (clipping changes no point's
    // outcodes), so that projection need not look at every point again.
    static std::vector<uint32_t> inside;
    int inside_count = 0;
    const bool vectors = ZV_VECTOR_POINTS && trans_use_vectors;
#if ZV_VECTOR_POINTS
    if (vectors) {
        if (inside.size() < size_t(n) + 4)
            inside.resize(size_t(n) + 4);
        transform_points_avx2(obj->vertices, obj->vectors, m, n, kx, ky, inside.data(), &inside_count);
    }
#endif
    if (!vectors)
        transform_points_plain(obj->vertices, obj->vectors, m, n, kx, ky);
    for (uint32_t f = 0; f < obj->num_faces; f++) {
        FACE* face = &obj->faces[f];
        if (face->num >= 3 && face_outside(*face))
            face->flags = 1;
        else
            classify_face(face);
    }
    to_clip_space(obj->vertices, n, kx, ky);
    for (uint32_t f = 0; f < obj->num_faces; f++)
        if (obj->faces[f].flags != 1)
            clip_poly_3d(&obj->faces[f]);
    if (vectors)
        project_listed(obj->vertices, inside.data(), inside_count);
    else
        correct_and_project(obj->vertices, n);
}

void do_3d_transformation(ANGLE a, VECTOR translate1, VECTOR translate2, VECTOR scale)
{
    MATRIX scene;
    create_rotation_matrix(&scene, a, scale, translate1, translate2);
    const MATRIX* planes_of = nullptr;
    const VIEW_PLANES* planes = nullptr;
    const MATRIX* z_row_of = nullptr;
    ROW z_row{};
    // Nothing below changes the list or the clipping planes.
    OBJECT* const objects = object_list.objects;
    const uint32_t count = object_list.num_objects;
    const float near = CLIP_V, far = CLIP_H;
    for (uint32_t o = 0; o < count; o++) {
        OBJECT* obj = &objects[o];
        if (!object_selected(*obj, static_cast<int>(o))) {
            obj->flags |= 1;
            continue;
        }
        const MATRIX& m = obj->matrix ? *obj->matrix : scene;
        if (&m != z_row_of) {
            z_row = row_of(m, 2);
            z_row_of = &m;
        }
        if (!object_in_depth_range(obj, m, z_row, near, far)) {
            obj->flags |= 1;
            continue;
        }
        // The matrices stay as they are through the call: the planes are looked up again only
        // when the next object has another matrix.
        if (&m != planes_of) {
            planes = &view_planes(m);
            planes_of = &m;
        }
        const double c[3] = {obj->center.p[0], obj->center.p[1], obj->center.p[2]};
        if (sphere_beside(*planes, c, obj->radius)) {
            obj->flags |= 1;
            continue;
        }
        transform_object(obj, m);
    }
}

void finish_3d_transformation()
{
    correct_and_project_clip_buffer(clip_buffer, cur_clip_buffer);
}

void prepare_for_clip(VERTEX* vertex, int n)
{
    const float kx = 256.0f / GSCREEN_CENTERX * ZOOM_X;
    const float ky = 256.0f / (GSCREEN_CENTERY * 1.2f) * ZOOM_Y;
    for (int i = 0; i < n; i++) {
        float* p = vertex[i].p;
        vertex[i].flags = outcodes_of(p, kx, ky);
        p[0] *= kx;
        p[1] *= ky;
        p[2] += 256.0f;
    }
}

// Nearest integer (halves to even) of v limited to [lo, hi]. Inside the view volume every
// value is in range; the limits keep clipper rounding and degenerate input inside the frame
// and the depth format, and NaN becomes lo.
static int32_t to_fixed(double v, double lo, double hi)
{
    if (!(v >= lo))
        return static_cast<int32_t>(lo);
    if (v > hi)
        return static_cast<int32_t>(hi);
    return static_cast<int32_t>(round_even(v));
}

static void project(VERTEX* v)
{
    const double cx = GSCREEN_CENTERX;
    const double cy = GSCREEN_CENTERY;
    const double z = v->p[2];
    const double x = double(v->p[0]) * cx / z + (cx + 1.0);
    const double y = double(v->p[1]) * cy / z + (cy + 1.0);
    v->sx = to_fixed(x * 65536.0, 0.0, double(GSCREEN_WIDTH) * 65536.0 - 1.0);
    v->sy = to_fixed(y, 0.0, double(GSCREEN_HEIGHT));
    v->depth = to_fixed(16777216.0 / z, 0.0, double((1 << 21) - 1));
    v->p[2] = static_cast<float>(z - 256.0);
}

#if ZV_VECTOR_POINTS
// flags, sx, sy and depth follow p as one 16-byte block, which project4 writes at once.
static_assert(offsetof(VERTEX, flags) == 16 && offsetof(VERTEX, sx) == 20 && offsetof(VERTEX, sy) == 24 &&
              offsetof(VERTEX, depth) == 28);

// to_fixed for four values.
__attribute__((target("avx2"))) static inline __m128i to_fixed4(__m256d v, double lo, double hi)
{
    const __m256d l = _mm256_set1_pd(lo), h = _mm256_set1_pd(hi), magic = _mm256_set1_pd(6755399441055744.0);
    __m256d r = _mm256_blendv_pd(l, v, _mm256_cmp_pd(v, l, _CMP_GE_OQ));
    r = _mm256_blendv_pd(r, h, _mm256_cmp_pd(v, h, _CMP_GT_OQ));
    return _mm256_cvttpd_epi32(_mm256_sub_pd(_mm256_add_pd(r, magic), magic));
}

// project for four points at once: the same double arithmetic per point.
__attribute__((target("avx2"))) static void project4(VERTEX* const v[4])
{
    __m128 r0 = _mm_loadu_ps(v[0]->p), r1 = _mm_loadu_ps(v[1]->p);
    __m128 r2 = _mm_loadu_ps(v[2]->p), r3 = _mm_loadu_ps(v[3]->p);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    const __m256d X = _mm256_cvtps_pd(r0), Y = _mm256_cvtps_pd(r1), Z = _mm256_cvtps_pd(r2);
    const double cx = GSCREEN_CENTERX;
    const double cy = GSCREEN_CENTERY;
    const __m256d x = _mm256_add_pd(_mm256_div_pd(_mm256_mul_pd(X, _mm256_set1_pd(cx)), Z), _mm256_set1_pd(cx + 1.0));
    const __m256d y = _mm256_add_pd(_mm256_div_pd(_mm256_mul_pd(Y, _mm256_set1_pd(cy)), Z), _mm256_set1_pd(cy + 1.0));
    const __m128i sx = to_fixed4(_mm256_mul_pd(x, _mm256_set1_pd(65536.0)), 0.0, double(GSCREEN_WIDTH) * 65536.0 - 1.0);
    const __m128i sy = to_fixed4(y, 0.0, double(GSCREEN_HEIGHT));
    const __m128i depth = to_fixed4(_mm256_div_pd(_mm256_set1_pd(16777216.0), Z), 0.0, double((1 << 21) - 1));
    const __m128 pz = _mm256_cvtpd_ps(_mm256_sub_pd(Z, _mm256_set1_pd(256.0)));
    // (flags, sx, sy, depth) of each point: the flags as they were.
    __m128 t0 = _mm_setzero_ps(), t1 = _mm_castsi128_ps(sx), t2 = _mm_castsi128_ps(sy), t3 = _mm_castsi128_ps(depth);
    _MM_TRANSPOSE4_PS(t0, t1, t2, t3);
    const __m128i rows[4] = {_mm_castps_si128(t0), _mm_castps_si128(t1), _mm_castps_si128(t2), _mm_castps_si128(t3)};
    for (int k = 0; k < 4; k++) {
        __m128i* tail = reinterpret_cast<__m128i*>(&v[k]->flags);
        _mm_storeu_si128(tail, _mm_blend_epi32(_mm_loadu_si128(tail), rows[k], 0xE));
    }
    v[0]->p[2] = _mm_cvtss_f32(pz);
    v[1]->p[2] = _mm_cvtss_f32(_mm_shuffle_ps(pz, pz, 1));
    v[2]->p[2] = _mm_cvtss_f32(_mm_shuffle_ps(pz, pz, 2));
    v[3]->p[2] = _mm_cvtss_f32(_mm_shuffle_ps(pz, pz, 3));
}
#endif

// Projects the points that pass `take`, four at a time where the processor allows.
template <class TAKE>
static inline void project_points(VERTEX* vec, int n, TAKE take)
{
#if ZV_VECTOR_POINTS
    if (trans_use_vectors) {
        VERTEX* four[4];
        int k = 0;
        for (int i = 0; i < n; i++)
            if (take(vec[i])) {
                four[k++] = &vec[i];
                if (k == 4) {
                    project4(four);
                    k = 0;
                }
            }
        for (int i = 0; i < k; i++)
            project(four[i]);
        return;
    }
#endif
    for (int i = 0; i < n; i++)
        if (take(vec[i]))
            project(&vec[i]);
}

static void project_listed(VERTEX* vec, const uint32_t* list, int count)
{
    int k = 0;
#if ZV_VECTOR_POINTS
    for (; k + 4 <= count; k += 4) {
        VERTEX* const four[4] = {&vec[list[k]], &vec[list[k + 1]], &vec[list[k + 2]], &vec[list[k + 3]]};
        project4(four);
    }
#endif
    for (; k < count; k++)
        project(&vec[list[k]]);
}

void correct_and_project(VERTEX* vec, int n)
{
    project_points(vec, n, [](const VERTEX& v) { return v.flags == 0; });
}

void correct_and_project_clip_buffer(VERTEX* vec, int n)
{
    project_points(vec, n, [](const VERTEX&) { return true; });
}

// The smallest divisor of the wireframe projection: one unit from the eye plane.
constexpr float EYE_PLANE_MIN_W = 1.0f / 256.0f;

void calc_rotation(ANGLE a, VECTOR t)
{
    MATRIX m;
    create_rotation_matrix(&m, a, EVECTOR1, EVECTOR, t);
    for (uint32_t o = 0; o < object_list.num_objects; o++) {
        OBJECT* obj = &object_list.objects[o];
        mul_vector_matrix(obj->vertices, obj->vectors, m, static_cast<int>(obj->num_points));
        for (uint32_t i = 0; i < obj->num_points; i++) {
            float* p = obj->vertices[i].p;
            p[3] = (p[2] + 256.0f) * (1.0f / 256.0f);
            // A point on the eye plane would divide by zero and one just beside it by almost
            // zero: within one unit of the plane the divisor keeps one unit's worth, so the
            // point lands far out (or flipped, behind the eye) but finite.
            if (!(std::fabs(p[3]) >= EYE_PLANE_MIN_W))
                p[3] = p[3] < 0.0f ? -EYE_PLANE_MIN_W : EYE_PLANE_MIN_W;
            p[0] /= p[3];
            p[1] /= p[3];
        }
    }
}
