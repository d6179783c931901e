// 3d_trans: per-frame transformation, culling, clip space and projection (see 3d_trans.h).
#include "3d_trans.h"

#include <cmath>
#include <cstring>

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

// Depth culling with the bounding sphere: Z of the centre against near and far. Most objects
// of a big scene fail here, so X and Y of the centre are worked out only for those that pass.
static bool object_in_depth_range(OBJECT* obj, const MATRIX& m)
{
    const float z = center_row(*obj, m, 2) + 256.0f;
    if (z - obj->radius > CLIP_H || z + obj->radius < CLIP_V)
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

// Whether a sphere lies wholly beyond one side plane. Behind the eye a point can lie beyond
// two opposite side planes at once and carries only one of their outcodes, so only spheres
// wholly in front of the eye are judged.
static bool sphere_beside(const VIEW_PLANES& v, const double c[3], double radius)
{
    if (!sphere_clear_of(v, PLANE_EYE, c, radius, -1))
        return false;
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

// A face whose corners all lie beyond one plane of the view volume is rejected by the
// clipper whichever way it faces; it is marked not drawn at once, without its normal. Big
// objects (the ground, the road) have most of their faces out of view.
static bool face_outside(const FACE& face)
{
    // All corners, with no early way out: which faces end early is as good as random.
    uint32_t common = 0x3F;
    for (uint32_t c = 0; c < face.num && common; c++)
        common &= face.vertices[c].v->flags;
    return common != 0;
}

// The points of an object into camera space with their outcodes, in one pass: the arithmetic
// of mul_vector_matrix (double products summed in the same order, rounded to float) with the
// first two rows side by side, then outcodes_of on the rounded values.
static void transform_points(VERTEX* dest, const VECTOR* source, const MATRIX& x, int n, float kx, float ky)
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

static void transform_object(OBJECT* obj, const MATRIX& m)
{
    obj->flags &= ~1u;
    const int n = static_cast<int>(obj->num_points);
    const float kx = 256.0f / GSCREEN_CENTERX * ZOOM_X;
    const float ky = 256.0f / (GSCREEN_CENTERY * 1.2f) * ZOOM_Y;
    transform_points(obj->vertices, obj->vectors, m, n, kx, ky);
    for (uint32_t f = 0; f < obj->num_faces; f++) {
        FACE* face = &obj->faces[f];
        if (face->num >= 3 && face_outside(*face))
            face->flags = 1;
        else
            classify_face(face);
    }
    // Clip space: what prepare_for_clip does, less the outcodes, which are in place already.
    for (int i = 0; i < n; i++) {
        float* p = obj->vertices[i].p;
        p[0] *= kx;
        p[1] *= ky;
        p[2] += 256.0f;
    }
    for (uint32_t f = 0; f < obj->num_faces; f++)
        if (obj->faces[f].flags != 1)
            clip_poly_3d(&obj->faces[f]);
    correct_and_project(obj->vertices, n);
}

void do_3d_transformation(ANGLE a, VECTOR translate1, VECTOR translate2, VECTOR scale)
{
    MATRIX scene;
    create_rotation_matrix(&scene, a, scale, translate1, translate2);
    const MATRIX* planes_of = nullptr;
    const VIEW_PLANES* planes = nullptr;
    for (uint32_t o = 0; o < object_list.num_objects; o++) {
        OBJECT* obj = &object_list.objects[o];
        if (!object_selected(*obj, static_cast<int>(o))) {
            obj->flags |= 1;
            continue;
        }
        const MATRIX& m = obj->matrix ? *obj->matrix : scene;
        if (!object_in_depth_range(obj, m)) {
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

void correct_and_project(VERTEX* vec, int n)
{
    for (int i = 0; i < n; i++)
        if (vec[i].flags == 0)
            project(&vec[i]);
}

void correct_and_project_clip_buffer(VERTEX* vec, int n)
{
    for (int i = 0; i < n; i++)
        project(&vec[i]);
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
