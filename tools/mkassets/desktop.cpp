// desktop: the desktop entry and the icon (see desktop.h).
#include "tools/mkassets/desktop.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "mylib/graph.h"
#include "mylib/pngshot.h"

namespace {

constexpr int ICON = 64;

const char* DESKTOP_ENTRY =
    "[Desktop Entry]\n"
    "Type=Application\n"
    "Name=Zorvex\n"
    "GenericName=Car racing game\n"
    "Comment=Race a car around a 3D circuit drawn by its own software renderer\n"
    "Exec=zorvex circuit.asc\n"
    "Icon=zorvex\n"
    "Terminal=false\n"
    "Categories=Game;ActionGame;\n"
    "Keywords=racing;car;3D;\n";

uint32_t rgb(int r, int g, int b)
{
    return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// A sky over a road vanishing to the horizon, a red car from behind, and a white Z above.
std::vector<uint32_t> icon_pixels()
{
    std::vector<uint32_t> px(ICON * ICON);
    for (int y = 0; y < ICON; y++) {
        for (int x = 0; x < ICON; x++) {
            uint32_t c = y < 30 ? rgb(40 + y * 3, 90 + y * 3, 200) : rgb(40, 120, 40);
            const double half = (y - 28) * 0.9;
            if (y >= 30 && std::fabs(x - 31.5) < half)
                c = (y / 4 % 2 && std::fabs(x - 31.5) < 1.5) ? rgb(240, 240, 240) : rgb(80, 80, 90);
            px[y * ICON + x] = c;
        }
    }
    for (int y = 44; y < 56; y++)
        for (int x = 20; x < 44; x++)
            px[y * ICON + x] = (y < 48 && (x < 24 || x > 39)) ? px[y * ICON + x] : rgb(200, 30, 30);
    for (int y = 56; y < 60; y++)
        for (int x : {21, 22, 23, 24, 39, 40, 41, 42})
            px[y * ICON + x] = rgb(20, 20, 20);
    // The letter Z of the program's own font, three times its size.
    for (int r = 0; r < 8; r++)
        for (int c = 0; c < 8; c++)
            if (font8x8['Z'][r] & (0x80 >> c))
                for (int dy = 0; dy < 3; dy++)
                    for (int dx = 0; dx < 3; dx++)
                        px[(4 + r * 3 + dy) * ICON + 20 + c * 3 + dx] = rgb(255, 255, 255);
    return px;
}

} // namespace

bool make_desktop_files(const std::string& dir)
{
    std::ofstream f(dir + "/zorvex.desktop", std::ios::binary);
    f << DESKTOP_ENTRY;
    f.close();
    const std::vector<uint32_t> px = icon_pixels();
    const bool ok = f.good() && write_png_rgb((dir + "/zorvex.png").c_str(), px.data(), ICON, ICON);
    if (!ok)
        std::fprintf(stderr, "mkassets: cannot write the desktop files in %s\n", dir.c_str());
    return ok;
}
