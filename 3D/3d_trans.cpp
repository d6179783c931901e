// 3d_trans: per-frame transformation, culling, clip space and projection (see 3d_trans.h).
#include "3d_trans.h"

#include <cmath>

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

// Depth culling with the bounding sphere: Z of the centre against near and far.
static bool object_in_depth_range(OBJECT* obj, const MATRIX& m)
{
    mul_vector_matrix(&obj->trans_center, &obj->center, m, 1);
    obj->trans_center.p[2] += 256.0f;
    const float z = obj->trans_center.p[2];
    return !(z - obj->radius > CLIP_H || z + obj->radius < CLIP_V);
}

bool object_beside_view(const OBJECT& obj, const MATRIX& m)
{
    // Plane i in camera space: n . p + n[2] * 256 > 0 outside (X > Z is kx x - (z + 256) > 0).
    const double kx = double(256.0f / GSCREEN_CENTERX * ZOOM_X);
    const double ky = double(256.0f / (GSCREEN_CENTERY * 1.2f) * ZOOM_Y);
    const double planes[4][3] = {{-kx, 0, -1}, {kx, 0, -1}, {0, -ky, -1}, {0, ky, -1}};
    double c[3];
    for (int r = 0; r < 3; r++)
        c[r] = double(m.m[r][0]) * obj.center.p[0] + double(m.m[r][1]) * obj.center.p[1] +
               double(m.m[r][2]) * obj.center.p[2] + m.m[r][3];
    // Behind the eye a point can lie beyond two opposite planes at once and carries only one
    // of their outcodes; only objects wholly in front of the eye are judged, so that every
    // point of a culled object has the plane's outcode.
    const double depth_reach = std::sqrt(double(m.m[2][0]) * m.m[2][0] + double(m.m[2][1]) * m.m[2][1] +
                                         double(m.m[2][2]) * m.m[2][2]) * double(obj.radius);
    if (c[2] + 256.0 <= depth_reach * (1.0 + 1e-4) + 1e-3)
        return false;
    for (const auto& n : planes) {
        // How far a model-space offset of length 1 can move a point across this plane: the
        // length of the plane normal carried back through the matrix (any scaling included).
        double back[3];
        for (int k = 0; k < 3; k++)
            back[k] = n[0] * m.m[0][k] + n[1] * m.m[1][k] + n[2] * m.m[2][k];
        const double reach = std::sqrt(back[0] * back[0] + back[1] * back[1] + back[2] * back[2]) *
                             double(obj.radius);
        const double side = n[0] * c[0] + n[1] * c[1] + n[2] * (c[2] + 256.0);
        // The vertices are rounded to floats on their way to clip space: keep a margin far
        // above that rounding, so that a culled object never has a corner inside.
        const double margin = 1e-4 * (std::fabs(n[0] * c[0]) + std::fabs(n[1] * c[1]) +
                                      std::fabs(c[2] + 256.0) + reach) + 1e-3;
        if (side > reach + margin)
            return true;
    }
    return false;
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

// The outcodes prepare_for_clip will give a camera-space point, from the same float
// arithmetic, without changing the point.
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
    uint32_t common = 0x3F;
    for (uint32_t c = 0; c < face.num && common; c++)
        common &= face.vertices[c].v->flags;
    return common != 0;
}

static void transform_object(OBJECT* obj, const MATRIX& m)
{
    obj->flags &= ~1u;
    const int n = static_cast<int>(obj->num_points);
    mul_vector_matrix(obj->vertices, obj->vectors, m, n);
    const float kx = 256.0f / GSCREEN_CENTERX * ZOOM_X;
    const float ky = 256.0f / (GSCREEN_CENTERY * 1.2f) * ZOOM_Y;
    for (int i = 0; i < n; i++)
        obj->vertices[i].flags = outcodes_of(obj->vertices[i].p, kx, ky);
    for (uint32_t f = 0; f < obj->num_faces; f++) {
        FACE* face = &obj->faces[f];
        if (face->num >= 3 && face_outside(*face))
            face->flags = 1;
        else
            classify_face(face);
    }
    prepare_for_clip(obj->vertices, n);
    for (uint32_t f = 0; f < obj->num_faces; f++)
        if (obj->faces[f].flags != 1)
            clip_poly_3d(&obj->faces[f]);
    correct_and_project(obj->vertices, n);
}

void do_3d_transformation(ANGLE a, VECTOR translate1, VECTOR translate2, VECTOR scale)
{
    MATRIX scene;
    create_rotation_matrix(&scene, a, scale, translate1, translate2);
    for (uint32_t o = 0; o < object_list.num_objects; o++) {
        OBJECT* obj = &object_list.objects[o];
        if (!object_selected(*obj, static_cast<int>(o))) {
            obj->flags |= 1;
            continue;
        }
        const MATRIX& m = obj->matrix ? *obj->matrix : scene;
        if (!object_in_depth_range(obj, m) || object_beside_view(*obj, m)) {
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
        p[0] *= kx;
        p[1] *= ky;
        p[2] += 256.0f;
        uint32_t f = p[0] > p[2] ? OUT_RIGHT : (p[0] < -p[2] ? OUT_LEFT : 0);
        f |= p[1] > p[2] ? OUT_BOTTOM : (p[1] < -p[2] ? OUT_TOP : 0);
        f |= p[2] > CLIP_H ? OUT_FAR : (p[2] < CLIP_V ? OUT_NEAR : 0);
        vertex[i].flags = f;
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
            p[0] /= p[3];
            p[1] /= p[3];
        }
    }
}
