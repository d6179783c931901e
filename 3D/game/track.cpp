// track: road elements, laps and border collisions (see track.h).
#include "game/track.h"
#include "game/sounds.h"

#include <cstring>

#include "3d_vecs.h"
#include "game/car.h"
#include "game/racestate.h"
#include "mylib/pad.h"
#include "services/services.h"

OBJECT* road_object = nullptr;
int num_of_road_elements = 0;
signed char drive_direction = 1;
signed char passed[MAX_ROAD_ELEMENTS];
int num_passed = 0;
int start_stueck = 0;
signed char lap_finished = 0;
int old_found = 0;
signed char turn_around = 0;
int turn_count = 0;
int do_collision = 1;
int current_road_element = 3, found_num = 3;
int relevant_road_elements[5] = {3, 3, 3, 3, 3};
signed char coll_front, coll_right, coll_back, coll_left, collision_flag;

void road_corners(int i, VECTOR out[4])
{
    const FACE& f = road_object->faces[i];
    if (f.num == 0) {
        for (int k = 0; k < 4; k++)
            out[k] = VECTOR{{0, 0, 0}};
        return;
    }
    for (int k = 0; k < 4; k++) {
        // A triangle repeats its last corner, so it tests as a quadrilateral with one
        // empty edge.
        const uint32_t c = k < int(f.num) ? uint32_t(k) : f.num - 1;
        const long idx = f.vertices[c].v - road_object->vertices;
        out[k] = road_object->vectors[idx];
    }
}

void init_road_elements()
{
    std::memset(passed, 0, sizeof passed);
    num_passed = 0;
    start_stueck = 0;
    lap_finished = 0;
}

void init_track(OBJECT* road)
{
    road_object = road;
    num_of_road_elements = road ? int(road->num_faces / 5) : 0;
    if (num_of_road_elements > MAX_ROAD_ELEMENTS)
        num_of_road_elements = MAX_ROAD_ELEMENTS;
    init_road_elements();
    turn_count = 0;
    turn_around = 0;
    current_road_element = found_num = 3;
    for (int& r : relevant_road_elements)
        r = 3;
}

signed char before(int x, int y)
{
    const int n = num_of_road_elements;
    if (x == n - 1 && y == 0)
        return 1;
    if (x == 0 && y == n - 1)
        return 0;
    return x < y ? 1 : 0;
}

void pass_road_element(int n)
{
    if (num_passed == 0) {
        passed[n] = 1;
        start_stueck = n;
        num_passed = 1;
    } else if (!passed[n]) {
        passed[n] = 1;
        num_passed++;
    }
    if (num_passed == num_of_road_elements && n == start_stueck)
        lap_finished = 1;
}

static bool point_in_element(const VECTOR& p, int s)
{
    VECTOR c[4];
    road_corners(s, c);
    int inside = 0;
    for (int k = 0; k < 4; k++)
        if (!right_of_vector(p, c[k], c[(k + 1) % 4]))
            inside++;
    return inside == 4;
}

static int wrap(int i)
{
    const int n = num_of_road_elements;
    if (i < 0)
        return i + n;
    if (i >= n)
        return i - n;
    return i;
}

int find_and_judge(float car_speed)
{
    const VECTOR p4 = {{v_car_points[4].p[0], v_car_points[4].p[1], v_car_points[4].p[2]}};
    for (int t = 0; t < 5; t++)
        if (point_in_element(p4, relevant_road_elements[t]))
            found_num = relevant_road_elements[t];
    int lap = 0;
    if (car_speed > 0) {
        if (found_num != old_found) {
            turn_around = before(current_road_element, found_num) ? drive_direction : !drive_direction;
            turn_count++;
            old_found = found_num;
            if (!turn_around) {
                pass_road_element(found_num);
                if (lap_finished) {
                    lap = 1;
                    init_road_elements();
                    pass_road_element(found_num);
                }
                turn_count = 0;
            }
        }
    } else {
        old_found = found_num;
    }
    current_road_element = found_num;
    for (int t = 0; t < 5; t++)
        relevant_road_elements[t] = wrap(current_road_element - 2 + t);
    return lap;
}

static VECTOR point_of(const VERTEX& v)
{
    return VECTOR{{v.p[0], v.p[1], v.p[2]}};
}

static VECTOR minus(const VECTOR& q, const VECTOR& p)
{
    return VECTOR{{q.p[0] - p.p[0], q.p[1] - p.p[1], q.p[2] - p.p[2]}};
}

// Car sides in the order front, right, back, left: from corner i to corner i + 1 of 0 FL,
// 1 FR, 2 RR, 3 RL.
static bool side_meets(int side, const VECTOR& b0, const VECTOR& d)
{
    const VECTOR p = point_of(v_car_points[side]);
    const VECTOR q = point_of(v_car_points[(side + 1) % 4]);
    VECTOR hit;
    return line_meets_line_2d(&hit, p, minus(q, p), b0, d) != 0;
}

void test_collisions()
{
    coll_front = coll_right = coll_back = coll_left = collision_flag = 0;
    signed char* flags[4] = {&coll_front, &coll_right, &coll_back, &coll_left};
    for (int t = 0; t < 5; t++) {
        VECTOR c[4];
        road_corners(relevant_road_elements[t], c);
        for (int border = 0; border < 2; border++) {
            const VECTOR& b0 = c[border * 2];
            const VECTOR d = minus(c[border * 2 + 1], b0);
            for (int side = 0; side < 4; side++) {
                if (side_meets(side, b0, d)) {
                    *flags[side] = 1;
                    collision_flag = 1;
                }
            }
        }
    }
    if (!do_collision)
        collision_flag = 0;
}

COLLISION_RESPONSE response_for(bool front, bool l, bool r, bool back)
{
    if (!front && !l && !r && !back)
        return RESP_NONE;
    if (front && back)
        return RESP_BOUNCE;
    if (back) {
        if (l && r)
            return RESP_BOUNCE;
        if (l)
            return RESP_REAR_LEFT;
        if (r)
            return RESP_REAR_RIGHT;
        return RESP_BOUNCE;
    }
    if (l && r)
        return front ? RESP_BOUNCE : RESP_GLANCE_LEFT;
    if (l)
        return RESP_GLANCE_LEFT;
    if (r)
        return RESP_GLANCE_RIGHT;
    return RESP_BOUNCE;
}

float answer_collision()
{
    if (bang_count == 0 && speed >= 1.0f) {
        play_sound(SOUND_CRASH);
        pad_rumble(0.8f, 300);
        bang_count = 35;
    }
    const float tilt = 0.009f * speed;
    float roll = -QUARTER_TURN;
    switch (response_for(coll_front, coll_left, coll_right, coll_back)) {
    case RESP_NONE:
        break;
    case RESP_BOUNCE:
        roll = -QUARTER_TURN + tilt;
        speed = -0.9f * speed;
        direction = old_direction;
        break;
    case RESP_GLANCE_LEFT:
        roll = -QUARTER_TURN - tilt;
        speed = 0.5f * speed;
        direction = 0.04188692f;
        break;
    case RESP_GLANCE_RIGHT:
        roll = -QUARTER_TURN + tilt;
        speed = 0.5f * speed;
        direction = -0.04188692f;
        break;
    case RESP_REAR_LEFT:
    case RESP_REAR_RIGHT:
        roll = -QUARTER_TURN - tilt;
        speed = 0.3f * speed;
        break;
    }
    fwheel = old_fwheel;
    rwheel = old_rwheel;
    car_middle = old_car_middle;
    drift_num = 1000;
    orient_car();
    // The next step moves by the new speed: without this the car would first move once more
    // by the old movement, straight back into the border it just hit.
    align_motion_to_speed();
    return roll;
}
