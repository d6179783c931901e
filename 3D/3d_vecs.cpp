// 3d_vecs: vector and matrix arithmetic. Sums and trigonometry run in double, every stored
// result is a float.
#include "3d_vecs.h"

#include <cmath>

const MATRIX EMATRIX = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
const VECTOR EVECTOR = {{0, 0, 0}};
const VECTOR EVECTOR1 = {{1, 1, 1}};
const ANGLE EANGLE = {{0, 0, 0}};
float ZOOM_X = 1.0f;
float ZOOM_Y = 1.0f;

static void set_rows(MATRIX* x, const double r[3][3])
{
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++)
            x->m[i][j] = float(r[i][j]);
        x->m[i][3] = 0.0f;
    }
    x->m[3][0] = x->m[3][1] = x->m[3][2] = 0.0f;
    x->m[3][3] = 1.0f;
}

void create_x_rotation_matrix(MATRIX* x, float a)
{
    double c = std::cos(double(a)), s = std::sin(double(a));
    const double r[3][3] = {{1, 0, 0}, {0, c, -s}, {0, s, c}};
    set_rows(x, r);
}

void create_y_rotation_matrix(MATRIX* x, float a)
{
    double c = std::cos(double(a)), s = std::sin(double(a));
    const double r[3][3] = {{c, 0, s}, {0, 1, 0}, {-s, 0, c}};
    set_rows(x, r);
}

void create_z_rotation_matrix(MATRIX* x, float a)
{
    double c = std::cos(double(a)), s = std::sin(double(a));
    const double r[3][3] = {{c, -s, 0}, {s, c, 0}, {0, 0, 1}};
    set_rows(x, r);
}

void create_translation_matrix(MATRIX* x, const VECTOR& v)
{
    *x = EMATRIX;
    for (int i = 0; i < 3; i++)
        x->m[i][3] = v.p[i];
}

void create_rotation_matrix(MATRIX* x, const ANGLE& a, const VECTOR& scale,
                            const VECTOR& translate1, const VECTOR& translate2)
{
    double sx = std::sin(double(a.p[0])), cx = std::cos(double(a.p[0]));
    double sy = std::sin(double(a.p[1])), cy = std::cos(double(a.p[1]));
    double sz = std::sin(double(a.p[2])), cz = std::cos(double(a.p[2]));
    // Rz . Rx . Ry: the rotation about y applies first, then x, then z.
    const double r[3][3] = {
        {cy * cz - sy * sx * sz, -cx * sz, sy * cz + cy * sx * sz},
        {cy * sz + sy * sx * cz, cx * cz, sy * sz - cy * sx * cz},
        {-sy * cx, sx, cy * cx},
    };
    set_rows(x, r);
    // Scaling by rows scales along the destination axes, after the rotation.
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            x->m[i][j] = float(double(x->m[i][j]) * scale.p[i]);
    for (int i = 0; i < 3; i++) {
        double t = double(x->m[i][0]) * translate1.p[0] + double(x->m[i][1]) * translate1.p[1] +
                   double(x->m[i][2]) * translate1.p[2] + translate2.p[i];
        x->m[i][3] = float(t);
    }
}

void mul_vector_matrix(VERTEX* dest, const VECTOR* source, const MATRIX& x, int n)
{
    // The matrix in double, once: the stores into dest could otherwise alias x for the
    // compiler, which would then reload and convert it for every point.
    double m[3][4];
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 4; c++)
            m[r][c] = x.m[r][c];
    for (int i = 0; i < n; i++) {
        const double s0 = source[i].p[0], s1 = source[i].p[1], s2 = source[i].p[2];
        for (int r = 0; r < 3; r++)
            dest[i].p[r] = float(m[r][0] * s0 + m[r][1] * s1 + m[r][2] * s2 + m[r][3]);
    }
}

void mul_matrix_matrix(MATRIX* dest, const MATRIX& s1, const MATRIX& s2)
{
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) {
            double sum = 0;
            for (int k = 0; k < 4; k++)
                sum += double(s2.m[i][k]) * s1.m[k][j];
            dest->m[i][j] = float(sum);
        }
}

void normal_vector(PLANE* pqr, const VERTEX& p, const VERTEX& q, const VERTEX& r)
{
    // b is r - q, not r - p: the face's second edge.
    double a[3], b[3];
    for (int i = 0; i < 3; i++) {
        a[i] = double(q.p[i]) - p.p[i];
        b[i] = double(r.p[i]) - q.p[i];
    }
    pqr->normal.p[0] = float(a[1] * b[2] - a[2] * b[1]);
    pqr->normal.p[1] = float(a[2] * b[0] - a[0] * b[2]);
    pqr->normal.p[2] = float(a[0] * b[1] - a[1] * b[0]);
}

void normalize_vector1(VECTOR* pq)
{
    double x = pq->p[0], y = pq->p[1], z = pq->p[2];
    double len = std::sqrt(x * x + y * y + z * z);
    if (!(len > 0))
        return; // a zero (or NaN) vector has no direction; it is left as it is
    for (int i = 0; i < 3; i++)
        pq->p[i] = float(pq->p[i] / len);
}

signed char right_of_plane(const VECTOR& l, const VECTOR& r, const VECTOR& n, const VECTOR& p)
{
    double m[3] = {double(r.p[1]) * n.p[2] - double(r.p[2]) * n.p[1],
                   double(r.p[2]) * n.p[0] - double(r.p[0]) * n.p[2],
                   double(r.p[0]) * n.p[1] - double(r.p[1]) * n.p[0]};
    double dot = 0;
    for (int i = 0; i < 3; i++)
        dot += (double(p.p[i]) - l.p[i]) * m[i];
    return dot < 0 ? 1 : 0;
}

signed char right_of_vector(const VECTOR& p, const VECTOR& l1, const VECTOR& l2)
{
    double ux = double(l2.p[0]) - l1.p[0], uy = double(l2.p[1]) - l1.p[1];
    double wx = double(p.p[0]) - l1.p[0], wy = double(p.p[1]) - l1.p[1];
    return ux * wy - uy * wx < 0 ? 1 : 0;
}

static signed char in_unit(double mu, double lambda)
{
    // -0 compares equal to 0, so a parameter of -0 counts as 0.
    return mu >= 0 && mu <= 1 && lambda >= 0 && lambda <= 1 ? 1 : 0;
}

static void point_on_segment1(VECTOR* p, const VECTOR& p1, const VECTOR& e1, double lambda)
{
    for (int i = 0; i < 3; i++)
        p->p[i] = float(p1.p[i] + lambda * e1.p[i]);
}

signed char line_meets_line_2d(VECTOR* p, const VECTOR& p0, const VECTOR& e0, const VECTOR& p1,
                               const VECTOR& e1)
{
    double wx = double(p1.p[0]) - p0.p[0], wy = double(p1.p[1]) - p0.p[1];
    double mu, lambda;
    if (e0.p[0] != 0 && e0.p[1] != 0) {
        double c2 = wx / e0.p[0], c3 = double(e1.p[0]) / e0.p[0];
        double c4 = wy / e0.p[1], c5 = double(e1.p[1]) / e0.p[1];
        double d1 = c2 - c4, d2 = c5 - c3;
        if (!(std::fabs(d2) >= 1e-7))
            return 0; // parallel (or not a number): p is not written
        lambda = d1 / d2;
        mu = lambda * c5 + c4;
    } else {
        // Segment 0 runs along an axis (or is a point): the quotients above would divide by
        // zero, so solve p0 + mu.e0 = p1 + lambda.e1 by determinants instead.
        double det = double(e1.p[0]) * e0.p[1] - double(e0.p[0]) * e1.p[1];
        if (!(std::fabs(det) >= 1e-7))
            return 0;
        mu = (double(e1.p[0]) * wy - wx * e1.p[1]) / det;
        lambda = (double(e0.p[0]) * wy - double(e0.p[1]) * wx) / det;
    }
    point_on_segment1(p, p1, e1, lambda);
    return in_unit(mu, lambda);
}
