// ring_track: small ring race tracks in the ASC text form, whole or with one fault, for the
// tests of the track checks (the trackcheck tool and the editor's Track Check).
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

// A small ring track in the ASC text form: n elements around a centre east of the start, so
// that the start point is on element 3 and forward (i to i - 1) runs clockwise.
struct RING {
    int n = 12;
    bool clockwise_corners = false; // the corners in the wrong turning order
    bool reversed = false;          // numbered the other way round
    double shift = 0;               // turns the ring so that another element is at the start
    int gap = -1;                   // this element is moved off its neighbours
    bool radar = true;
    int monitor_faces = 14;
};

inline std::string ring_text(const RING& r)
{
    const double R = 200, W = 30, cx = -750 + R, cy = -250;
    double step = 2 * M_PI / r.n;
    std::string s = "Named object: \"Road\"\nFree-mesh, Vertices: " + std::to_string(20 * r.n) +
                    " Faces: " + std::to_string(5 * r.n) + "\nVertex list:\n";
    char buf[200];
    int v = 0;
    for (int f = 0; f < 5 * r.n; f++) {
        int i = f % r.n;
        double a = M_PI + (r.reversed ? -1 : 1) * (i - 3.5 + r.shift) * step, b = a + (r.reversed ? -step : step);
        if (r.reversed) std::swap(a, b);
        double off = i == r.gap ? 15 : 0, ring = f < r.n ? 0 : 3 * W * (f / r.n);
        double rad[4] = {R + W + ring, R + W + ring, R - W + ring, R - W + ring}, ang[4] = {a, b, b, a};
        for (int k = 0; k < 4; k++) {
            int kk = r.clockwise_corners ? 3 - k : k;
            std::snprintf(buf, sizeof buf, "Vertex %d: X:%f Y:%f Z:299.5\n", v++, cx + rad[kk] * std::cos(ang[kk]) + off,
                          cy + rad[kk] * std::sin(ang[kk]));
            s += buf;
        }
    }
    s += "Face list:\n";
    for (int f = 0; f < 5 * r.n; f++) {
        std::snprintf(buf, sizeof buf, "Face %d: Num: 4 Vnum:%d :%d :%d :%d\nMaterial: grau\n", f, 4 * f, 4 * f + 1, 4 * f + 2, 4 * f + 3);
        s += buf;
    }
    if (r.radar) s += "Named object: \"Radar\"\nFree-mesh, Vertices: 3 Faces: 1\nVertex list:\nVertex 0: X:0 Y:0 Z:0\nVertex 1: X:1 Y:0 Z:0\nVertex 2: X:0 Y:1 Z:0\nFace list:\nFace 0: Num: 3 Vnum:0 :1 :2\nMaterial: grau\n";
    s += "Named object: \"TV-MONITOR\"\nFree-mesh, Vertices: 4 Faces: " + std::to_string(r.monitor_faces) +
         "\nVertex list:\nVertex 0: X:0 Y:0 Z:0\nVertex 1: X:0 Y:0 Z:1\nVertex 2: X:1 Y:0 Z:1\nVertex 3: X:1 Y:0 Z:0\nFace list:\n";
    for (int f = 0; f < r.monitor_faces; f++) {
        std::snprintf(buf, sizeof buf, "Face %d: Num: 4 Vnum:0 :1 :2 :3\nMaterial: %s\n", f, f == 13 ? "tvscreen" : "grau");
        s += buf;
        if (f == 13) s += "U:0 V:0 U:0 V:150 U:255 V:150 U:255 V:0\n";
    }
    for (int c = 0; c < 6; c++) s += "Named object: \"Cam\"\nCamera\nPosition: X:-700 Y:330 Z:" + std::to_string(-300 + 50 * c) + "\n";
    return s + "\n";
}

