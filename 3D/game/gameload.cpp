// gameload: race graphics and the race scene (see gameload.h).
#include "game/gameload.h"

#include <cstdio>
#include <cstring>

#include "3d_draw.h"
#include "3d_img.h"
#include "3d_io.h"
#include "frame.h"
#include "game/car.h"
#include "game/race.h"
#include "game/racestate.h"
#include "mylib/dosfile.h"
#include "mylib/errors.h"
#include "scene.h"

uint8_t* panel = nullptr;
uint8_t* small_font = nullptr;
uint8_t* big_font = nullptr;
SPRITE spr_turn_around, spr_finish, spr_eck_ro, spr_eck_ru, spr_eck_lo, spr_eck_lu, spr_start1,
    spr_start2, spr_start3, spr_start4, spr_record, spr_font, spr_font_red, spr_zorvex,
    spr_final_lap, spr_car1, spr_car2, spr_desc1, spr_desc2, spr_desc3;

// Reads exactly n bytes into a new buffer that is never freed; a failed read ends the program with
// message.
static uint8_t* load_raw_file(const char* name, size_t n, const char* message)
{
    uint8_t* buf = static_cast<uint8_t*>(ZV_MALLOC(n));
    if (!read_raw(name, buf, n))
        FATAL_MSG(message);
    return buf;
}

void load_race_graphics()
{
    // panel serves as the loaded flag; a second call returns here.
    if (panel)
        return;
    std::printf("\nLoading gfx-data...");
    std::fflush(stdout);
    hintergr = static_cast<uint8_t*>(ZV_MALLOC(size_t(HINTERGR_WIDTH) * HINTERGR_ROWS));
    if (!read_hintergr("material\\hintergr.raw", hintergr))
        FATAL_MSG("Can't open <materialhintergr.raw>");
    panel = load_raw_file("data\\panel.raw", PANEL_BYTES, "File <data\\panel.raw> not found!\n");
    small_font = load_raw_file("data\\font_sm.raw", SMALL_FONT_BYTES,
                               "File <data\\font_sm.raw> not found!\n");
    big_font = load_raw_file("data\\font_bi.raw", BIG_FONT_BYTES, "file data\\font_bi.raw not found!\n");
    struct { const char* file; SPRITE* sprite; } sprites[] = {
        {"data\\s_turn.raw", &spr_turn_around}, {"data\\s_finish.raw", &spr_finish},
        {"data\\s_eckro.raw", &spr_eck_ro},     {"data\\s_eckru.raw", &spr_eck_ru},
        {"data\\s_ecklo.raw", &spr_eck_lo},     {"data\\s_ecklu.raw", &spr_eck_lu},
        {"data\\s_start1.raw", &spr_start1},    {"data\\s_start2.raw", &spr_start2},
        {"data\\s_start3.raw", &spr_start3},    {"data\\s_start4.raw", &spr_start4},
        {"data\\s_rec.raw", &spr_record},       {"data\\s_font.raw", &spr_font},
        {"data\\s_fontr.raw", &spr_font_red},   {"data\\s_zorvex.raw", &spr_zorvex},
        {"data\\s_final.raw", &spr_final_lap},  {"data\\s_car1.raw", &spr_car1},
        {"data\\s_car2.raw", &spr_car2},        {"data\\s_desc1.raw", &spr_desc1},
        {"data\\s_desc2.raw", &spr_desc2},      {"data\\s_desc3.raw", &spr_desc3},
    };
    for (auto& s : sprites)
        read_HSI(s.file, s.sprite);
}

// A car number out of range gives the first car's file.
const char* car_file(int car)
{
    static const char* files[3] = {"ncar2.asc", "ncar4.asc", "ncar6.asc"};
    return car >= 0 && car < 3 ? files[car] : files[0];
}

// Turns the single track.asc object into 256 consecutive objects named _TRACK000 to _TRACK255,
// with each copy appended at the end of the list.
static void make_skid_ring()
{
    // Ten bytes cover the nine characters and their terminator.
    std::strncpy(object_list.names[first_wheel_track].name, "_TRACK000", 10);
    // The first object of "track.asc" is the mark; the ring holds 256 copies of it.
    for (int t = 1; t < 256; t++) {
        copy_object(&object_list.objects[first_wheel_track]);
        const uint32_t last = object_list.num_objects - 1;
        std::snprintf(object_list.names[last].name, sizeof object_list.names[last].name,
                      "_TRACK%03d", t);
    }
}

void load_race_scene(const char* track)
{
    race_track_file = track;
    // Releases the previous scene's objects before the track is read.
    free_object_mem();
    display_mode = 2;
    std::printf("\nLoading Mesh...");
    std::fflush(stdout);
    // Opened only to test that the file exists, so that a missing track ends with its own message.
    FILE* f = dos_fopen(track, "rb");
    if (!f) {
        static char message[300];
        std::snprintf(message, sizeof message, "File <%s> not found!\n", track);
        FATAL_MSG(message);
    }
    std::fclose(f);
    read_asc(track);
    add_race_objects();
}

void add_race_objects()
{
    display_mode = 2;
    convert_material_to_num();
    read_asc(car_file(car_num));
    set_car_constants(car_num);
    convert_material_to_num();
    read_asc("chopper1.asc");
    std::printf("\nCopying objects...");
    // Index where track.asc's objects will begin: the skid-mark ring.
    first_wheel_track = int(object_list.num_objects);
    convert_material_to_num();
    read_asc("track.asc");
    if (int(object_list.num_objects) <= first_wheel_track)
        FATAL_MSG("track.asc holds no skid-mark object");
    // The ring must be 256 consecutive copies of the mark: objects after the first would lie
    // inside it and be overwritten as marks.
    free_objects_from(uint32_t(first_wheel_track) + 1);
    const OBJECT& mark = object_list.objects[first_wheel_track];
    // A laid mark writes four points and shows the first face.
    if (mark.num_points < 4 || mark.num_faces < 1)
        FATAL_MSG("The skid-mark object of track.asc needs 4 points and a face");
    make_skid_ring();
    for (int t = 0; t < 256; t++) {
        OBJECT& o = object_list.objects[first_wheel_track + t];
        // Hidden by its detail level until a mark is laid; the face count stays, so that
        // releasing the scene also releases the face's corner list.
        o.num_points = 0;
        o.detail_level = 1000;
        o.flags |= 1;
    }
    std::printf("\n");
    // Scaled after set_car_constants has set car_scale; a name the scene lacks is skipped.
    static const char* scaled[5] = {"Tire00", "Tire01", "Tire02", "Tire03", "car"};
    for (const char* name : scaled)
        if (OBJECT* o = find_object_by_name(name))
            scale_object(o, car_scale);
}
