// palfit: fitting true-colour pictures to the scene palette: the nearest palette entry in a
// perceptual colour space (CIE L*a*b*), ordered dithering, and scaling any picture to one
// 256 x 256 texture. RGBA bytes in, palette indices out; files are the callers' business.
#pragma once

#include <cstdint>

// Entries a fitted texel may take: 1..239. Entry 0 is the transparent texel of the masked
// texture types, and 240..255 show the GUI colours while the editor runs.
constexpr int FIT_FIRST = 1;
constexpr int FIT_LAST = 239;
constexpr uint8_t MASK_TEXEL = 0;
// Texels with an alpha below this are transparent.
constexpr int ALPHA_OPAQUE = 128;

// The palette entry in FIT_FIRST..FIT_LAST closest to the 8-bit colour (r, g, b) in L*a*b*.
int nearest_palette_color(int r, int g, int b);

// Scales an RGBA picture (w x h, rows top first, 4 bytes a pixel) to 256 x 256 and fits it
// to the palette into out (65,536 bytes). Transparent pixels become MASK_TEXEL. dither adds
// a 4 x 4 ordered dither before the colour search. Returns true when any texel is masked.
bool fit_texture(const uint8_t* rgba, int w, int h, bool dither, uint8_t* out);

// The 8-bit RGB of palette entry i (6-bit components widened), for pictures going out.
void palette_rgb(int i, uint8_t* rgb);
