// display_sdl: the real window. The indexed frame goes through the palette into a streaming
// ARGB texture that the renderer scales into a 4:3 area of the window, the border colour
// around it. Alt+Enter toggles full screen; closing the window quits through the program's
// normal exit path.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mylib/display.h"
#include "mylib/errors.h"
#include "mylib/events.h"
#include "mylib/keyboard.h"
#include "mylib/mousedrv.h"
#include "mylib/quiet.h"
#include "mylib/script.h"

static SDL_Window* window = nullptr;
static SDL_Renderer* renderer = nullptr;
static SDL_Texture* texture = nullptr;
static int tex_w = 0, tex_h = 0;
static SDL_Rect picture; // where the picture lies in the window, in window pixels
static uint32_t border_argb = 0;

static void open_video()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return;
    const char* why = nullptr;
    // Failed attempts of the display drivers SDL tries are reported below in one line.
    int saved = quiet_begin();
    int failed = SDL_InitSubSystem(SDL_INIT_VIDEO);
    quiet_end(saved);
    if (failed != 0) {
        why = SDL_GetError();
    } else if (!std::getenv("SDL_VIDEODRIVER")) {
        // Without a display SDL falls back to drivers that show nothing; the user would
        // see no window and no message, so treat those as no display unless asked for.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
            why = "no display found";
    }
    if (why) {
        std::fprintf(stderr, "zorvex: no display available (%s); set ZORVEX_VIDEO=null to run without a window\n",
                     why);
        exit_after_message(1);
    }
}

static void close_window()
{
    if (texture)
        SDL_DestroyTexture(texture);
    if (renderer)
        SDL_DestroyRenderer(renderer);
    if (window)
        SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    tex_w = tex_h = 0;
}

static void sdl_set_mode(int w, int h)
{
    if (w == 0) {
        close_window();
        if (SDL_WasInit(SDL_INIT_VIDEO))
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    open_video();
    if (!window) {
        window = SDL_CreateWindow("Zorvex", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, display_window_w,
                                  display_window_h,
                                  SDL_WINDOW_RESIZABLE | (display_fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
        if (window)
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (window && !renderer)
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (!window || !renderer) {
            std::fprintf(stderr, "zorvex: cannot open a window (%s); set ZORVEX_VIDEO=null to run without one\n",
                         SDL_GetError());
            exit_after_message(1);
        }
        SDL_ShowCursor(SDL_DISABLE);
    }
    if (w != tex_w || h != tex_h) {
        if (texture)
            SDL_DestroyTexture(texture);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        tex_w = w;
        tex_h = h;
    }
}

// The largest 4:3 rectangle centred in the window.
static void place_picture()
{
    int ww, wh;
    SDL_GetRendererOutputSize(renderer, &ww, &wh);
    int pw = ww, ph = ww * 3 / 4;
    if (ph > wh) {
        ph = wh;
        pw = wh * 4 / 3;
    }
    picture = {(ww - pw) / 2, (wh - ph) / 2, pw, ph};
}

static uint32_t argb(const uint8_t* dac, int c)
{
    const uint8_t* p = dac + c * 3;
    return 0xFF000000u | uint32_t(p[0] * 255 / 63) << 16 | uint32_t(p[1] * 255 / 63) << 8 |
           uint32_t(p[2] * 255 / 63);
}

// Border, then the picture scaled into its 4:3 place.
static void draw_picture()
{
    uint32_t b = border_argb;
    SDL_SetRenderDrawColor(renderer, uint8_t(b >> 16), uint8_t(b >> 8), uint8_t(b), 255);
    SDL_RenderClear(renderer);
    place_picture();
    SDL_RenderCopy(renderer, texture, nullptr, &picture);
}

static void sdl_present(const uint8_t* pixels, int w, int h, const uint8_t* dac, int border, bool half)
{
    if (!texture)
        sdl_set_mode(w, h);
    if (!texture)
        return;
    uint32_t lut[256];
    for (int i = 0; i < 256; i++)
        lut[i] = argb(dac, i);
    void* dst;
    int pitch;
    if (SDL_LockTexture(texture, nullptr, &dst, &pitch) != 0)
        return;
    for (int y = 0; y < h; y++) {
        const uint8_t* src = pixels + size_t(half ? y / 2 : y) * w;
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst) + size_t(y) * pitch);
        for (int x = 0; x < w; x++)
            row[x] = lut[src[x]];
    }
    SDL_UnlockTexture(texture);
    border_argb = lut[border & 255];
    draw_picture();
    SDL_RenderPresent(renderer);
}

// Window pixel to logical screen pixel.
static void to_screen(int wx, int wy, int* sx, int* sy)
{
    int ww, wh, rw, rh;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GetRendererOutputSize(renderer, &rw, &rh);
    // Window coordinates may differ from renderer pixels on high-density displays.
    double fx = ww ? double(rw) / ww : 1.0, fy = wh ? double(rh) / wh : 1.0;
    double px = wx * fx - picture.x, py = wy * fy - picture.y;
    *sx = picture.w ? int(px * tex_w / picture.w) : 0;
    *sy = picture.h ? int(py * tex_h / picture.h) : 0;
    if (*sx < 0) *sx = 0;
    if (*sy < 0) *sy = 0;
    if (*sx >= tex_w) *sx = tex_w - 1;
    if (*sy >= tex_h) *sy = tex_h - 1;
}

static int button_bit(int sdl_button)
{
    switch (sdl_button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
    }
}

static void window_changed()
{
    if (display_window_changed)
        display_window_changed();
}

static void toggle_fullscreen()
{
    display_fullscreen = !display_fullscreen;
    if (window)
        SDL_SetWindowFullscreen(window, display_fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window_changed();
}

// A size the player gave the window (not the full-screen one) is kept for the next start.
static void window_resized(int w, int h)
{
    if (display_fullscreen || (w == display_window_w && h == display_window_h))
        return;
    display_window_w = w;
    display_window_h = h;
    window_changed();
}

static void handle(const SDL_Event& e)
{
    const bool scripted = script_active;
    switch (e.type) {
    case SDL_QUIT:
        input_quit();
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (scripted)
            break;
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)) {
            toggle_fullscreen();
            break;
        }
        input_key(e.key.keysym.sym, e.type == SDL_KEYDOWN);
        break;
    case SDL_MOUSEMOTION:
        if (!scripted && window) {
            int sx, sy;
            to_screen(e.motion.x, e.motion.y, &sx, &sy);
            mouse_host_motion(sx, sy);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (!scripted)
            mouse_host_button(button_bit(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && !scripted)
            keyboard_reset();
        if (e.window.event == SDL_WINDOWEVENT_RESIZED)
            window_resized(e.window.data1, e.window.data2);
        break;
    default:
        break;
    }
}

static void sdl_pump()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    SDL_Event e;
    while (SDL_PollEvent(&e))
        handle(e);
}

static bool sdl_read_window(uint32_t** pixels, int* w, int* h)
{
    if (!renderer || !texture)
        return false;
    // The back buffer is undefined after a present: draw the picture again before reading.
    draw_picture();
    SDL_GetRendererOutputSize(renderer, w, h);
    *pixels = static_cast<uint32_t*>(std::malloc(size_t(*w) * *h * 4));
    if (!*pixels)
        return false;
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, *pixels, *w * 4) != 0) {
        std::free(*pixels);
        return false;
    }
    for (size_t i = 0; i < size_t(*w) * *h; i++)
        (*pixels)[i] &= 0xFFFFFF;
    return true;
}

const DISPLAY_BACKEND display_sdl = {"sdl", sdl_set_mode, sdl_present, sdl_pump, sdl_read_window};
