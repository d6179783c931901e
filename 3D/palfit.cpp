// palfit: true colour to the scene palette (see palfit.h).
#include "palfit.h"

#include <algorithm>
#include <cmath>

#include "3d_img.h"

namespace {

struct LAB {
    float l, a, b;
};

double srgb_to_linear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double lab_f(double t)
{
    return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
}

LAB to_lab(double r8, double g8, double b8)
{
    const double r = srgb_to_linear(r8 / 255.0), g = srgb_to_linear(g8 / 255.0),
                 b = srgb_to_linear(b8 / 255.0);
    // sRGB to XYZ, relative to the D65 white.
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    const double fx = lab_f(x), fy = lab_f(y), fz = lab_f(z);
    return {float(116.0 * fy - 16.0), float(500.0 * (fx - fy)), float(200.0 * (fy - fz))};
}

// The palette in L*a*b*, computed once.
const LAB* palette_lab()
{
    static LAB lab[256];
    static bool made = false;
    if (!made) {
        for (int i = 0; i < 256; i++) {
            uint8_t rgb[3];
            palette_rgb(i, rgb);
            lab[i] = to_lab(rgb[0], rgb[1], rgb[2]);
        }
        made = true;
    }
    return lab;
}

// A texture texel gets the same answer many times over: remember the last colour.
struct NEAREST_CACHE {
    int key = -1;
    int index = 0;
    int get(int r, int g, int b)
    {
        const int k = r << 16 | g << 8 | b;
        if (k != key) {
            key = k;
            index = nearest_palette_color(r, g, b);
        }
        return index;
    }
};

int clamp8(double v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : int(v + 0.5));
}

// The 4 x 4 Bayer matrix, thresholds 0..15.
constexpr int BAYER[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
// Dither amplitude in 8-bit steps: about the distance between neighbours of a ramp.
constexpr double DITHER_SPREAD = 12.0;

// One texel's RGBA: the average of the source pixels under it when the picture is larger,
// the bilinear blend at its centre when it is smaller.
void sample(const uint8_t* rgba, int w, int h, int tx, int ty, double* out)
{
    const double sx = double(w) / TEXTURE_SIZE, sy = double(h) / TEXTURE_SIZE;
    for (int c = 0; c < 4; c++)
        out[c] = 0;
    if (sx >= 1 && sy >= 1) {
        const int x0 = int(tx * sx), x1 = std::max(x0 + 1, int((tx + 1) * sx));
        const int y0 = int(ty * sy), y1 = std::max(y0 + 1, int((ty + 1) * sy));
        for (int y = y0; y < y1 && y < h; y++)
            for (int x = x0; x < x1 && x < w; x++)
                for (int c = 0; c < 4; c++)
                    out[c] += rgba[(size_t(y) * w + x) * 4 + c];
        const double n = double(std::min(x1, w) - x0) * (std::min(y1, h) - y0);
        for (int c = 0; c < 4; c++)
            out[c] /= n;
        return;
    }
    const double fx = std::clamp((tx + 0.5) * sx - 0.5, 0.0, double(w - 1));
    const double fy = std::clamp((ty + 0.5) * sy - 0.5, 0.0, double(h - 1));
    const int x0 = int(fx), y0 = int(fy);
    const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    const double ax = fx - x0, ay = fy - y0;
    const int xs[2] = {x0, x1}, ys[2] = {y0, y1};
    const double wx[2] = {1 - ax, ax}, wy[2] = {1 - ay, ay};
    for (int j = 0; j < 2; j++)
        for (int i = 0; i < 2; i++)
            for (int c = 0; c < 4; c++)
                out[c] += wx[i] * wy[j] * rgba[(size_t(ys[j]) * w + xs[i]) * 4 + c];
}

} // namespace

void palette_rgb(int i, uint8_t* rgb)
{
    for (int c = 0; c < 3; c++) {
        const uint8_t v = pal[i * 3 + c];
        rgb[c] = uint8_t(v << 2 | v >> 4);
    }
}

int nearest_palette_color(int r, int g, int b)
{
    const LAB* lab = palette_lab();
    const LAB p = to_lab(r, g, b);
    int best = FIT_FIRST;
    float best_d = 1e30f;
    for (int i = FIT_FIRST; i <= FIT_LAST; i++) {
        const float dl = p.l - lab[i].l, da = p.a - lab[i].a, db = p.b - lab[i].b;
        const float d = dl * dl + da * da + db * db;
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}

bool fit_texture(const uint8_t* rgba, int w, int h, bool dither, uint8_t* out)
{
    NEAREST_CACHE cache;
    bool masked = false;
    for (int ty = 0; ty < TEXTURE_SIZE; ty++) {
        for (int tx = 0; tx < TEXTURE_SIZE; tx++) {
            double px[4];
            sample(rgba, w, h, tx, ty, px);
            uint8_t& texel = out[ty * TEXTURE_SIZE + tx];
            if (px[3] < ALPHA_OPAQUE) {
                texel = MASK_TEXEL;
                masked = true;
                continue;
            }
            const double d = dither ? (BAYER[ty & 3][tx & 3] - 7.5) / 16.0 * DITHER_SPREAD : 0;
            texel = uint8_t(cache.get(clamp8(px[0] + d), clamp8(px[1] + d), clamp8(px[2] + d)));
        }
    }
    return masked;
}
