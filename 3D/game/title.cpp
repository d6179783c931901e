// title: the title picture, the car and race-length menu and its preview (see title.h).
#include "game/title.h"

#include <cstdlib>
#include <cstring>

#include "3d_clip.h"
#include "3d_draw.h"
#include "3d_fill.h"
#include "3d_img.h"
#include "3d_io.h"
#include "3d_sprte.h"
#include "3d_trans.h"
#include "frame.h"
#include "game/gameload.h"
#include "game/highscore.h"
#include "game/racestate.h"
#include "settings.h"
#include "mylib/errors.h"
#include "mylib/graph.h"
#include "mylib/keyboard.h"
#include "mylib/vgaio.h"
#include "scene.h"
#include "services/services.h"

int menu_line = 0;

static constexpr int TITLE_W = 640, TITLE_H = 480;
static constexpr int FLAG_BYTES = 320 * 200;
static constexpr int VIEW_ROWS = 150; // the 3D window above the menu
static constexpr int MENU_X = 90, MENU_Y = 150;
static constexpr int COLOR_LINE = 15, COLOR_SELECTED = 1;
// Menu clicks: effect 5 on channel 1 at these 16.16 pitch factors.
static constexpr int32_t PITCH_MOVE = 196608;   // 3.0
static constexpr int32_t PITCH_SELECT = 131072; // 2.0
// Scan codes of the cursor keys in KEY.extra.
static constexpr int SCAN_UP = 72, SCAN_DOWN = 80, SCAN_LEFT = 75, SCAN_RIGHT = 77;

static const char* const menu_text[TITLE_LINES] = {
    " \x11 SELECT  CAR \x10 ",
    "   3 LAPS GAME   ",
    "   5 LAPS GAME   ",
    "  VIEW HISCORES  ",
    "    QUIT GAME    ",
};

// The flag picture of the running call (320 x 200 pixels), owner title; null outside it.
static uint8_t* flag = nullptr;

static void click(int32_t pitch)
{
    SP_StartEffect(1, 5, 0, 65536, pitch, 32768);
}

static void draw_menu_line(int line, int color)
{
    text_3d(menu_text[line], MENU_X, MENU_Y + 10 * line, color);
}

// The lower part of the flag and the menu, as after entry or the table screen.
static void draw_menu()
{
    std::memcpy(VRAM + 320 * VIEW_ROWS, flag + 320 * VIEW_ROWS, 320 * (200 - VIEW_ROWS));
    for (int i = 0; i < TITLE_LINES; i++)
        draw_menu_line(i, i == menu_line ? COLOR_SELECTED : COLOR_LINE);
}

static void move_highlight(int line)
{
    click(PITCH_MOVE);
    draw_menu_line(menu_line, COLOR_LINE);
    menu_line = line;
    draw_menu_line(menu_line, COLOR_SELECTED);
}

static void load_preview_car()
{
    free_object_mem();
    read_asc(car_file(car_num));
}

// The first call's full-screen picture with its own palette, until a key.
static void title_picture(uint8_t* picture, uint8_t* palette)
{
    set_video_mode(MODE_640);
    uint8_t* pixels = picture + 6;
    if (!read_HSI_picture("data\\titel.raw", pixels, size_t(TITLE_W) * TITLE_H, palette))
        frontend_file_exit("file <data\\titel.raw> not found");
    const uint16_t header[3] = {TITLE_W, TITLE_H, 8};
    std::memcpy(picture, header, sizeof header);
    load_picture_palette(palette);
    gr_putimage(0, 0, picture, PLOT_REPLACE);
    KEY key;
    do {
        wait_vbl();
    } while (!readkey(&key));
}

static void start_title_sound()
{
    if (!no_sound) {
        int card = 1, port = 0, irq = 0, dma = 0;
        SP_SoundCardDetect(&card, &port, &irq, &dma);
        if (card == 1) {
            no_sound = 1;
        } else {
            SP_SetSoundCard(card, port, irq, dma);
            SP_SetMixingRate(mixing);
            SP_SetInterpolation(interpolate);
            SP_Load(2, "data\\proba.xm", 2, "data\\effects.xm", 4);
        }
    }
    VB_Init(70, 1);
    SP_Start();
}

static int direct_line(int c)
{
    switch (c) {
    case 'S': case 's': return LINE_SELECT_CAR;
    case '3': return LINE_3_LAPS;
    case '5': return LINE_5_LAPS;
    case 'V': case 'v': return LINE_HISCORES;
    case 'Q': case 'q': return LINE_QUIT;
    default: return -1;
    }
}

static void change_car(int car)
{
    click(PITCH_SELECT);
    car_num = car;
    load_preview_car();
}

static int start_race(int laps)
{
    click(PITCH_SELECT);
    laps_per_race = laps_to_drive = laps;
    return TITLE_RACE;
}

static void view_highscores()
{
    click(PITCH_SELECT);
    const int car = car_num, laps = laps_per_race;
    show_highscore(0, 0, 0, 0);
    if (highscore_replay_watched) {
        // The replay loaded its race and its own song and timer: the title's come back.
        highscore_replay_watched = false;
        car_num = car;
        laps_per_race = laps;
        set_video_mode(MODE_320);
        start_title_sound();
        load_title_palette();
        set_border_color(31);
        init_fill_pointers();
        init_clip_vol();
        load_preview_car();
    }
    click(PITCH_MOVE);
    draw_menu();
}

// The action of the highlighted line for this key.
static int line_action(KEY key)
{
    const bool enter = key.main == 13;
    switch (menu_line) {
    case LINE_SELECT_CAR:
        if (key.main == 0 && key.extra == SCAN_LEFT)
            change_car((car_num + 1) % 3);
        else if (key.main == 0 && key.extra == SCAN_RIGHT)
            change_car((car_num + 2) % 3);
        return 0;
    case LINE_3_LAPS: return enter ? start_race(3) : 0;
    case LINE_5_LAPS: return enter ? start_race(5) : 0;
    case LINE_HISCORES:
        if (enter)
            view_highscores();
        return 0;
    default:
        if (!enter)
            return 0;
        click(PITCH_SELECT);
        return TITLE_QUIT;
    }
}

// One key of the menu loop: moves the highlight, then runs the highlighted line's action.
// 0 while the menu goes on, else the call's result.
static int title_key(KEY key)
{
    const int line = key.main > 0 ? direct_line(key.main) : -1;
    if (line >= 0)
        move_highlight(line);
    else if (key.main == 0 && key.extra == SCAN_UP)
        move_highlight((menu_line + TITLE_LINES - 1) % TITLE_LINES);
    else if (key.main == 0 && key.extra == SCAN_DOWN)
        move_highlight((menu_line + 1) % TITLE_LINES);
    return line_action(key);
}

static const SPRITE* description(int car)
{
    static const SPRITE* desc[3] = {&spr_desc1, &spr_desc3, &spr_desc2};
    return desc[car >= 0 && car < 3 ? car : 0];
}

static void sprite_at(const SPRITE* s, int x, int y)
{
    const int w = int(s->width);
    put_sprite(y * 320 + x, 320 - w, s, scr_buffer);
}

static void draw_preview(ANGLE angle)
{
    const VECTOR translate1 = {{0, -80, -100}}, translate2 = {{0, 0, 0}};
    const VECTOR scale = {{0.5f, 0.5f, 0.5f}};
    show_all_objects = 1;
    selected_object = 0;
    display_mode = 1;
    show_tv = 0;
    init_3d_transformation();
    do_3d_transformation(angle, translate1, translate2, scale);
    finish_3d_transformation();
    std::memcpy(scr_buffer, flag, 320 * VIEW_ROWS);
    sprite_at(description(car_num), 5, 80);
    draw_world();
    sprite_at(&spr_zorvex, (320 - int(spr_zorvex.width)) / 2, 20);
    get_tv_screen();
    update_screen(0, 0);
}

static int menu_loop()
{
    constexpr float HALF_PI = 1.5707964f;
    ANGLE angle = {{HALF_PI, HALF_PI, -HALF_PI}};
    for (;;) {
        wait_vbl();
        KEY key;
        readkey(&key);
        const int result = title_key(key);
        if (result)
            return result;
        draw_preview(angle);
        angle.p[0] = float(double(angle.p[0]) + 0.01);
    }
}

int show_titel1(signed char stit)
{
    uint8_t* palette = static_cast<uint8_t*>(ZV_MALLOC(768));
    uint8_t* picture = static_cast<uint8_t*>(ZV_MALLOC(size_t(TITLE_W) * TITLE_H + 6));
    if (stit == 1)
        title_picture(picture, palette);
    if (!read_HSI_picture("data\\flagge.raw", picture, FLAG_BYTES, nullptr))
        frontend_file_exit("file <data\\flagge.raw> not found");
    flag = picture;
    set_video_mode(MODE_320);
    start_title_sound();
    load_title_palette();
    set_border_color(31);
    // The preview is the first drawing of the run: bind the fillers to this run's frame
    // buffers and shading table and build the clip volume, whoever did it before.
    init_fill_pointers();
    init_clip_vol();
    menu_line = 0;
    draw_menu();
    load_preview_car();
    const int result = menu_loop();
    free_object_mem();
    flag = nullptr;
    std::free(picture);
    std::free(palette);
    show_tv = 1;
    SP_Stop();
    VB_Deinit();
    set_video_mode(MODE_DEFAULT);
    return result;
}
