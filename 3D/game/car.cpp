// car: the driving model and the car's drawing matrices (see car.h).
#include "game/car.h"
#include "game/sounds.h"

#include <cmath>

#include "3d_vecs.h"
#include "mylib/pad.h"
#include "services/services.h"

const CAR_TYPE car_types[3] = {
    {5.0f, 2.0f, 4.5f, 3.5f, 0.05f, 2.5f, 0.04f, 3.0f, 6.0f, 0.0008f, 0.975f, 0.08f},
    {5.8f, 2.0f, 4.25f, 2.0f, 0.05f, 2.5f, 0.045f, 2.5f, 6.0f, 0.0012f, 0.98f, 0.08f},
    {6.5f, 2.0f, 4.0f, 0.5f, 0.05f, 2.5f, 0.05f, 2.0f, 6.0f, 0.0015f, 0.99f, 0.08f},
};

int car_type_row(int car)
{
    static const int rows[3] = {0, 2, 1};
    return car >= 0 && car < 3 ? rows[car] : 0;
}

float maximum_speed, backward_speed, drift_speed, drift_end_speed, drift_break, drift_turn_speed,
    acceleration, circle_drift, circle_drift_factor, turning_speed, slow_down, break_speed;

void set_car_constants(int car)
{
    const CAR_TYPE& t = car_types[car_type_row(car)];
    maximum_speed = t.maximum_speed;
    backward_speed = t.backward_speed;
    drift_speed = t.drift_speed;
    drift_end_speed = t.drift_end_speed;
    drift_break = t.drift_break;
    drift_turn_speed = t.drift_turn_speed;
    acceleration = t.acceleration;
    circle_drift = t.circle_drift;
    circle_drift_factor = t.circle_drift_factor;
    turning_speed = t.turning_speed;
    slow_down = t.slow_down;
    break_speed = t.break_speed;
}

const VECTOR car_scale = {{0.08f, 0.08f, 0.08f}};
const VECTOR car_points_model[5] = {
    {{-108.0f, 246.83f, 0.0f}}, {{108.0f, 246.83f, 0.0f}}, {{108.0f, -83.91f, 0.0f}},
    {{-108.0f, -83.91f, 0.0f}}, {{0.0f, 80.0f, 0.0f}},
};

VECTOR fwheel, rwheel, car_middle, ahead, drift, left;
float speed, direction, real_direction;
unsigned char drift_flag;
int drift_num;
float winkel;
ANGLE a;
MATRIX car_only;
VECTOR start_point;
VECTOR old_fwheel, old_rwheel, old_car_middle;
float old_direction;
VECTOR car_points[5];
VERTEX v_car_points[5];
VECTOR wheel_a;

static MATRIX wheel_pivot[4];
static MATRIX car_total, wheel_total[4];

static VECTOR vec(float x, float y, float z)
{
    return VECTOR{{x, y, z}};
}

void init_car()
{
    fwheel = vec(750, 250, 0);
    rwheel = vec(750, 256, 0);
    car_middle = vec(750, 253, 0);
    // The movement vector has the length of the speed; a car at rest does not move when the
    // controls are first read after the countdown.
    ahead = vec(0, 0, 0);
    drift = vec(0, 0, 0);
    left = vec(0, 0, 0);
    speed = direction = real_direction = 0;
    drift_flag = 0;
    drift_num = -1;
    winkel = 0;
    a = ANGLE{{0, 0, -1.5707597f}};
    start_point = vec(750, 256, -310);
    old_fwheel = fwheel;
    old_rwheel = rwheel;
    old_car_middle = car_middle;
    old_direction = 0;
    wheel_a = vec(0, 0, 0);
    // The base outline is kept unscaled, so a second race does not scale it again.
    for (int i = 0; i < 5; i++)
        for (int k = 0; k < 3; k++)
            car_points[i].p[k] = car_points_model[i].p[k] * car_scale.p[k];
    orient_car();
}

void remember_car_state()
{
    old_car_middle = car_middle;
    old_rwheel = rwheel;
    old_fwheel = fwheel;
    old_direction = direction;
}

void start_skid_sound()
{
    play_sound(SOUND_SKID);
    pad_rumble(0.2f, 5000); // lightly, until the skid ends
}

void stop_skid_sound()
{
    SP_StopEffect(SOUND_SKID.channel);
    pad_rumble(0.0f, 0);
}

static void alt_key(bool alt)
{
    if (!alt) {
        if (drift_flag || drift_num >= 0)
            stop_skid_sound();
        drift_flag = 0;
        drift_num = -1;
        return;
    }
    if (drift_flag)
        return;
    if (speed > drift_speed && std::fabs(direction) > DRIFT_MIN_DIRECTION) {
        drift = ahead;
        drift_flag = 1;
        start_skid_sound();
        drift_num = 0;
        return;
    }
    if (speed > 0) {
        speed -= break_speed;
        if (speed < 0)
            speed = 0;
    } else {
        speed += break_speed;
        if (speed > 0)
            speed = 0;
    }
    // A drift that has ended keeps counting while Alt stays down, so the skid marks stop
    // after the drift's first 32 steps instead of trailing every braking step.
    if (drift_num >= 0 && drift_num < 1000)
        drift_num++;
}

static void throttle(const DRIVE_KEYS& keys)
{
    if (keys.up) {
        if (speed < maximum_speed)
            speed += acceleration;
    } else if (keys.down) {
        if (speed > -backward_speed)
            speed -= acceleration;
    } else {
        speed *= slow_down;
    }
}

static void centre_wheels()
{
    if (direction > 0)
        direction = direction < 0.003f ? 0 : direction - 0.003f;
    else if (direction < 0)
        direction = direction > -0.003f ? 0 : direction + 0.003f;
}

static void steer(const DRIVE_KEYS& keys)
{
    float k = 1;
    if (drift_flag)
        k = keys.shift ? 30 : 10;
    else if (keys.shift)
        k = 3;
    if (keys.right)
        direction += turning_speed * k;
    else if (keys.left)
        direction -= turning_speed * k;
    else
        centre_wheels();
}

static void add(VECTOR* v, const VECTOR& d)
{
    v->p[0] += d.p[0];
    v->p[1] += d.p[1];
}

static void move_car()
{
    if (drift_flag) {
        add(&fwheel, drift);
        add(&rwheel, drift);
        speed -= drift_break;
        if (speed < drift_end_speed) {
            drift_flag = 0;
            stop_skid_sound();
        }
        drift_num++;
    } else {
        add(&fwheel, ahead);
        add(&rwheel, ahead);
    }
}

// Unit vector from p to q in the ground plane; (0, 0, 0) when they coincide.
static VECTOR unit_from_to(const VECTOR& p, const VECTOR& q)
{
    VECTOR u = vec(q.p[0] - p.p[0], q.p[1] - p.p[1], 0);
    normalize_vector1(&u);
    return u;
}

void align_motion_to_speed()
{
    VECTOR u = unit_from_to(rwheel, fwheel);
    ahead = vec(u.p[0] * speed, u.p[1] * speed, 0);
    if (drift_flag) {
        normalize_vector1(&drift);
        drift = vec(drift.p[0] * speed, drift.p[1] * speed, 0);
    }
}

void drive_car(const DRIVE_KEYS& keys, bool laps_left)
{
    if (keys.ctrl && !keys.shift)
        direction = 0;
    alt_key(keys.alt);
    if (laps_left) {
        if (!drift_flag)
            throttle(keys);
        steer(keys);
    } else {
        centre_wheels();
    }
    if (direction > DIRECTION_LIMIT)
        direction = DIRECTION_LIMIT;
    if (direction < -DIRECTION_LIMIT)
        direction = -DIRECTION_LIMIT;
    if (drift_flag)
        direction *= drift_turn_speed;
    move_car();
    if (speed > circle_drift)
        real_direction = direction / (1 + std::fabs(direction) * (speed - circle_drift) * circle_drift_factor);
    else
        real_direction = direction;
    const float s = std::sin(real_direction);
    left = vec(ahead.p[1] * s, -ahead.p[0] * s, 0);
    add(&fwheel, left);
    VECTOR u = unit_from_to(fwheel, rwheel);
    rwheel = vec(fwheel.p[0] + 3 * u.p[0], fwheel.p[1] + 3 * u.p[1], 0);
    car_middle = vec(fwheel.p[0] + 1.5f * u.p[0], fwheel.p[1] + 1.5f * u.p[1], 0);
    align_motion_to_speed();
}

void calc_car_matrix(MATRIX* out, const VECTOR& rw, const VECTOR& sp, const ANGLE& ang,
                     const VECTOR& sc)
{
    const VECTOR p = vec(sp.p[0] - rw.p[0], sp.p[1] - rw.p[1], 0);
    create_rotation_matrix(out, ang, sc, EVECTOR, vec(p.p[0] - 750, p.p[1] - 256, 300));
}

void orient_car()
{
    const double vx = double(fwheel.p[0]) - rwheel.p[0], vy = double(fwheel.p[1]) - rwheel.p[1];
    const double len = std::sqrt(vx * vx + vy * vy);
    if (len > 0) {
        double c = -vx / len;
        c = c > 1 ? 1 : (c < -1 ? -1 : c);
        winkel = float(std::acos(c));
        if (vy > 0)
            winkel = -winkel;
    }
    a.p[2] = winkel - QUARTER_TURN;
    start_point.p[0] = 750;
    start_point.p[1] = 256;
    calc_car_matrix(&car_only, rwheel, start_point, a, EVECTOR1);
    mul_vector_matrix(v_car_points, car_points, car_only, 5);
}

void init_wheel_pivots(const CAR_OBJECTS& objs)
{
    for (int i = 0; i < 4; i++) {
        wheel_pivot[i] = EMATRIX;
        if (!objs.tire[i])
            continue;
        const VECTOR& c = objs.tire[i]->center;
        create_translation_matrix(&wheel_pivot[i], vec(-c.p[0], -c.p[1], -c.p[2]));
    }
}

// pivot, roll about x, steer about z (front wheels), back to the centre, then the car.
static void wheel_matrix(int i, const OBJECT* tire, bool front)
{
    MATRIX r, t, m1, m2;
    create_x_rotation_matrix(&r, wheel_a.p[0]);
    mul_matrix_matrix(&m1, wheel_pivot[i], r);
    if (front) {
        create_z_rotation_matrix(&r, wheel_a.p[1]);
        mul_matrix_matrix(&m2, m1, r);
        m1 = m2;
    }
    create_translation_matrix(&t, tire->center);
    mul_matrix_matrix(&m2, m1, t);
    mul_matrix_matrix(&wheel_total[i], m2, car_total);
}

void build_car_matrices(const CAR_OBJECTS& objs, const MATRIX& world_total)
{
    mul_matrix_matrix(&car_total, car_only, world_total);
    if (objs.body)
        objs.body->matrix = &car_total;
    wheel_a.p[0] -= speed / 13;
    wheel_a.p[1] = -8 * direction;
    for (int i = 0; i < 4; i++) {
        if (!objs.tire[i])
            continue;
        wheel_matrix(i, objs.tire[i], i >= 2);
        objs.tire[i]->matrix = &wheel_total[i];
    }
}
