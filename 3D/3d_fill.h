// 3d_fill: the span fillers without texture (flat spans with and without the depth test),
// the binding of the frame buffers to all fillers, and the slow reference twins of the
// texture fillers of 3d_fil_a. A span is one scan line of a face: pixels x1..x2 inclusive at
// row offset y (row * GSCREEN_WIDTH), so pixel p = y + x indexes scr_buffer and z_buffer.
//
// Depth: z is 256 / Z in 16.16 (below 2^21); the tagged depth of a pixel is
// t = (frame << 21) | z, and a pixel is drawn only if its z_buffer entry is below t
// (unsigned), which then stores t. Spans must lie inside the bound frame.
#pragma once

#include <cstdint>

// The buffers every filler writes (owner 3d_fill; bound by init_fill_pointers).
extern uint8_t* fill_scr_buffer;        // scr_buffer
extern uint32_t* fill_z_buffer;         // z_buffer
extern const uint8_t* fill_shade_tab;   // shade_tab, 32 levels x 256 colours

// Binds scr_buffer, z_buffer and shade_tab to all fillers. The start-up calls it after
// allocating the buffers and loading the shading table, and again if any of them moves.
void init_fill_pointers();

// Sets pixels x1..x2 of row offset y_offset to the low 8 bits of c; no depth test, no depth
// write. Nothing when x1 > x2.
void fill_line(int x1, int x2, int y_offset, int c);

// Depth-tested flat span: depth steps by (z2 - z1) / n per pixel (n pixels, truncated).
void z_buffer_line(int x1, int x2, int z1, int z2, int y, int c, int frame);

// What a texture filler does with a texel that passed the depth test.
enum TEXEL_MODE : int {
    TEXEL_CONST = 0,         // draw the texel
    TEXEL_MASKED = 1,        // texel 0 draws nothing (no colour, no depth)
    TEXEL_SHADED = 2,        // draw shade_tab[level * 256 + texel]
    TEXEL_SHADED_MASKED = 3, // texel 0 draws nothing, others shaded
};

// The arguments of one texture span, as the tracers hand them over: depth z1, z2 at the ends
// and u * depth, v * depth (lu, lv left; ru, rv right). brightness is the shade level 0..31.
struct TEXTURE_SPAN {
    int x1, x2;
    int z1, z2;
    int lu, lv, ru, rv;
    int y;
    const uint8_t* map; // 256 x 256 texels, row-major
    int frame;
    int brightness;
};

// Texel coordinate in 16.16 at a point: (uz * 65536) / z, or uz itself when that quotient
// would not fit 32 bits, i.e. when |uz| / 2^15 >= |z| (this includes z = 0). The quotient
// truncates towards zero, so it fits exactly when it lies in -(2^31 - 1) .. 2^31 - 1.
// The product and quotient are worked out in 128 bits, so that numerators of 2^47 and more
// (far beyond any face, but a caller's mistake must not overflow) fall back as well.
inline int32_t perspective_divide(int64_t uz, int64_t z)
{
    if (z == 0)
        return static_cast<int32_t>(uz);
    const __int128 q = static_cast<__int128>(uz) * 65536 / z;
    if (q > 0x7FFFFFFF || q < -0x7FFFFFFF)
        return static_cast<int32_t>(uz);
    return static_cast<int32_t>(q);
}

// The slow twin of the texture fillers: every pixel computed one by one in the plain order of
// the algorithm (runs of 16 pixels with exact divisions at their ends). The tests compare the
// fast fillers with it.
void slow_map_line(const TEXTURE_SPAN& s, TEXEL_MODE mode);
