// trackcheck: the checks of a race track on the scene in memory (see trackcheck.h).
#include "game/trackcheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "3d_vecs.h"
#include "scene.h"

namespace {

// Where the race puts the car (scene coordinates, the ground's negated): the rear axle
// point, and the front middle point that finds the road element.
constexpr float START_X = TRACK_START_X, START_Y = TRACK_START_Y, FRONT_Y = TRACK_START_Y + 80 * 0.08f;
constexpr int MAX_ELEMENTS = 300, MIN_ELEMENTS = 4, MONITOR_SCREEN = 13;
constexpr float SAME = 0.01f;       // corners closer than this are the same point
constexpr float SKID_Z = 300;       // height of the skid marks

TRACK_REPORT* report = nullptr; // the report being filled by check_track

std::string format(const char* fmt, int a, int b)
{
    char text[200];
    std::snprintf(text, sizeof text, fmt, a, b);
    return text;
}

void add(TRACK_SEVERITY s, int element, const char* fmt, int a = 0, int b = 0)
{
    report->findings.push_back({s, format(fmt, a, b), element});
    report->errors += s == TRACK_ERROR;
    report->warnings += s == TRACK_WARNING;
}

void error(const char* fmt, int a = 0, int b = 0)
{
    add(TRACK_ERROR, -1, fmt, a, b);
}

// An error about one road element, which the editor outlines.
void error_at(int element, const char* fmt, int a = 0, int b = 0)
{
    add(TRACK_ERROR, element, fmt, a, b);
}

void warning(const char* fmt, int a = 0, int b = 0)
{
    add(TRACK_WARNING, -1, fmt, a, b);
}

bool same_xy(const VECTOR& a, const VECTOR& b)
{
    return std::fabs(a.p[0] - b.p[0]) < SAME && std::fabs(a.p[1] - b.p[1]) < SAME;
}

double cross_xy(const VECTOR& a, const VECTOR& b, const VECTOR& c)
{
    return double(b.p[0] - a.p[0]) * (c.p[1] - b.p[1]) - double(b.p[1] - a.p[1]) * (c.p[0] - b.p[0]);
}

// Inside exactly as the race finds it: not right of any edge.
bool inside(const OBJECT* road, uint32_t e, const VECTOR& p)
{
    for (uint32_t k = 0; k < 4; k++)
        if (right_of_vector(p, model_corner(road, e, k), model_corner(road, e, (k + 1) % 4))) return false;
    return true;
}

void check_element_shapes(const OBJECT* road, int n)
{
    for (int e = 0; e < n; e++) {
        if (road->faces[e].num != 4) {
            error_at(e, "road element %d has %d corners, not 4", e, int(road->faces[e].num));
            continue;
        }
        for (uint32_t k = 0; k < 4; k++) {
            double c = cross_xy(model_corner(road, e, k), model_corner(road, e, (k + 1) % 4), model_corner(road, e, (k + 2) % 4));
            if (c <= 0) {
                error_at(e, "road element %d is not convex and counter-clockwise from above (corner %d)", e, int((k + 1) % 4));
                break;
            }
        }
        double len = std::hypot(model_corner(road, e, 1).p[0] - model_corner(road, e, 0).p[0], model_corner(road, e, 1).p[1] - model_corner(road, e, 0).p[1]);
        if (len < 8) add(TRACK_WARNING, e, "road element %d is very short (%d units): a fast car may skip it", e, int(len));
    }
}

// Neighbours share edges: either every element's edge 1-2 is the next lower element's edge
// 3-0, or every element's edge 3-0 is the next lower element's edge 1-2.
void check_shared_edges(const OBJECT* road, int n)
{
    int lower_ahead = 0, lower_behind = 0;
    std::vector<int> bad_a, bad_b;
    for (int e = 0; e < n; e++) {
        int d = (e + n - 1) % n;
        if (road->faces[e].num != 4 || road->faces[d].num != 4) continue;
        if (same_xy(model_corner(road, e, 1), model_corner(road, d, 0)) && same_xy(model_corner(road, e, 2), model_corner(road, d, 3))) lower_ahead++;
        else bad_a.push_back(e);
        if (same_xy(model_corner(road, e, 0), model_corner(road, d, 1)) && same_xy(model_corner(road, e, 3), model_corner(road, d, 2))) lower_behind++;
        else bad_b.push_back(e);
    }
    if (lower_ahead == n || lower_behind == n) return;
    const std::vector<int>& bad = lower_ahead >= lower_behind ? bad_a : bad_b;
    for (int e : bad) {
        if (e == 0) error_at(e, "the circuit does not close: element 0 does not meet element %d", n - 1);
        else error_at(e, "road elements %d and %d do not share an edge", e, e - 1);
    }
}

void check_start(const OBJECT* road, int n)
{
    VECTOR front{{START_X, FRONT_Y, 0}}, rear{{START_X, START_Y, 0}};
    if (n <= 3 || !inside(road, 3, front)) {
        int found = -1;
        for (int e = 0; e < n && found < 0; e++)
            if (road->faces[e].num == 4 && inside(road, e, front)) found = e;
        error_at(n > 3 ? 3 : -1, "the car's start point (scene %d, %d) is not on road element 3", int(START_X), int(FRONT_Y));
        if (found >= 0) add(TRACK_INFO, found, "       it lies on element %d", found);
        return;
    }
    // Forward is from element 3 to element 2; the car starts facing scene +y.
    auto centre = [&](int e) {
        double x = 0, y = 0;
        for (uint32_t k = 0; k < 4; k++) {
            x += model_corner(road, e, k).p[0] / 4;
            y += model_corner(road, e, k).p[1] / 4;
        }
        return std::pair<double, double>(x, y);
    };
    auto c3 = centre(3), c2 = centre(2);
    if (c2.second - c3.second <= 0) error_at(3, "the car starts facing away from element 2: forward runs from element 3 to 2");
    bool rear_on = false;
    for (int e = 0; e < n; e++)
        if (road->faces[e].num == 4 && inside(road, e, rear)) rear_on = true;
    if (!rear_on) warning("the car's rear axle point is not on the road");
}

void check_height(const OBJECT* road, int n)
{
    float lo = 1e9f, hi = -1e9f;
    for (int e = 0; e < n; e++)
        for (uint32_t k = 0; k < road->faces[e].num; k++) {
            lo = std::min(lo, model_corner(road, e, k).p[2]);
            hi = std::max(hi, model_corner(road, e, k).p[2]);
        }
    if (hi > SKID_Z) warning("the road rises above z = 300 (up to %d): skid marks would be hidden", int(std::ceil(hi)));
    if (lo < SKID_Z - 20) warning("the road lies well below z = 300 (down to %d): the car floats over it", int(lo));
}

void check_road()
{
    OBJECT* road = find_object_by_name("Road");
    if (!road) {
        error("no object \"Road\"");
        return;
    }
    int n = int(road->num_faces / 5);
    add(TRACK_INFO, -1, "Road: %d faces, %d road elements", int(road->num_faces), n);
    if (road->num_faces % 5) warning("the face count of \"Road\" is not a multiple of 5");
    if (n < MIN_ELEMENTS || n > MAX_ELEMENTS) {
        error("%d road elements: the race needs %d to 300", n, MIN_ELEMENTS);
        return;
    }
    if (road->detail_level != 0) error("\"Road\" has detail level %d: it must be 0 to be drawn always", int(road->detail_level));
    check_element_shapes(road, n);
    check_shared_edges(road, n);
    check_start(road, n);
    check_height(road, n);
}

void check_monitor()
{
    OBJECT* tv = find_object_by_name("TV-MONITOR");
    if (!tv) {
        warning("no \"TV-MONITOR\": the track-side TV is not shown");
        return;
    }
    if (tv->num_faces <= MONITOR_SCREEN) {
        error("\"TV-MONITOR\" has %d faces: face 13 is its screen", int(tv->num_faces));
        return;
    }
    const FACE& s = tv->faces[MONITOR_SCREEN];
    if (s.num != 4) error("the monitor's screen (face 13) has %d corners, not 4", int(s.num));
    if (!s.material || !s.material->texture) {
        error("the monitor's screen (face 13) has no texture material");
        return;
    }
    for (uint32_t o = 0; o < object_list.num_objects; o++) {
        const OBJECT& obj = object_list.objects[o];
        for (uint32_t f = 0; f < obj.num_faces; f++)
            if (&obj.faces[f] != &s && obj.faces[f].material == s.material)
                error("the monitor's screen texture is also used by object %d face %d", int(o), int(f));
    }
}

void check_objects()
{
    OBJECT* radar = find_object_by_name("Radar");
    if (!radar) error("no object \"Radar\"");
    else if (radar->detail_level != 0) error("\"Radar\" has detail level %d, not 0", int(radar->detail_level));
    check_monitor();
    for (const char* name : {"giant_w1", "donut"})
        if (!find_object_by_name(name)) report->findings.push_back({TRACK_NOTE, std::string("no \"") + name + "\" (optional)", -1});
    std::set<uint32_t> levels;
    for (uint32_t i = 0; i < object_list.num_objects; i++) levels.insert(object_list.objects[i].detail_level);
    std::string used = format("Objects: %d, detail levels used:", int(object_list.num_objects), 0);
    for (uint32_t l : levels) used += " " + std::to_string(l);
    report->findings.push_back({TRACK_INFO, used, -1});
}

void check_cameras()
{
    add(TRACK_INFO, -1, "Track-side cameras: %d", int(camera_count));
    if (camera_count < 6) warning("only %d track-side cameras: the TV view wants one near every part of the circuit", int(camera_count));
}

} // namespace

TRACK_REPORT check_track()
{
    TRACK_REPORT r;
    report = &r;
    check_road();
    check_objects();
    check_cameras();
    report = nullptr;
    return r;
}

std::string finding_line(const TRACK_FINDING& f)
{
    switch (f.severity) {
    case TRACK_ERROR: return "ERROR: " + f.text;
    case TRACK_WARNING: return "warning: " + f.text;
    case TRACK_NOTE: return "note: " + f.text;
    default: return f.text;
    }
}
