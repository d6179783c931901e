// kalmend: the program shell: start-up, options, the branch to game or editor, exit screen.
#include "kalmend.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "3d_clip.h"
#include "3d_fill.h"
#include "3d_mat.h"
#include "editor/editor.h"
#include "frame.h"
#include "game/gameloop.h"
#include "game/racestate.h"
#include "game/vcr.h"
#include "scene.h"
#include "mylib/dosfile.h"
#include "mylib/errors.h"
#include "mylib/events.h"
#include "mylib/keyboard.h"
#include "mylib/mousedrv.h"
#include "mylib/platform.h"
#include "mylib/sysinfo.h"
#include "mylib/textout.h"
#include "mylib/vgaio.h"
#include "services/services.h"

static const char* BANNER_NAME = " Zorvex v0.9";
static const char* BANNER_NOTICE = "Linux edition, made by the Zorvex team ";

void FatalError(signed char error)
{
    SYS_Deinit();
    std::exit(static_cast<unsigned char>(error));
}

void read_options(int argc, char** argv)
{
    for (int i = 2; i < argc; i++) {
        const char* a = argv[i];
        if (std::strcmp(a, "-nosound") == 0)
            no_sound = 1;
        if (std::strcmp(a, "-nosync") == 0)
            no_sync = 1;
        if (std::strncmp(a, "-rate", 5) == 0) {
            int rate;
            if (std::sscanf(a, "-rate%d", &rate) == 1)
                mixing = rate > 22050 ? 22050 : rate;
        }
        if (std::strcmp(a, "-i") == 0)
            interpolate = 1;
    }
}

// True when "-nosync" is among the second and later arguments.
static bool nosync_given(int argc, char** argv)
{
    for (int i = 2; i < argc; i++)
        if (std::strcmp(argv[i], "-nosync") == 0)
            return true;
    return false;
}

static void print_banner()
{
    char line[81];
    std::snprintf(line, sizeof line, "%-*s%s", int(80 - std::strlen(BANNER_NOTICE)), BANNER_NAME,
                  BANNER_NOTICE);
    text_background(1);
    text_color(15);
    text_puts(line);
    text_reset();
    text_puts("\n");
    text_background(0);
    text_color(15);
}

static void print_system_info()
{
    GetDPMIInfo();
    GetMemInfo();
    std::printf("DPMI: Version: %d.%d Prozessor: 80%d86 VMM: %s\n", DPMIVersionHigh,
                DPMIVersionLow, ProcessorType, VMM == 1 ? "Ja" : "Nein");
    std::printf("Free DPMI Mem: %d Free DOS Mem: %d\n\n", DPMIFreeMem, DOSFreeMem);
}

// Offers unsynchronised timing on processors older than the fifth generation.
void ask_processor_question()
{
    std::printf("ATTENTION!!\n\n");
    std::printf("This game is designed for Pentium-computers.\n");
    std::printf("On some 486-machines or below this game might hang.\n");
    std::printf("In this case it is recommended to start the game with\n");
    std::printf("the -nosync and/or the -nosound option.\n\n");
    std::printf("Do you want to enable the -nosync option now ?");
    std::printf("(Y/n)");
    std::fflush(stdout);
    KEY k;
    for (;;) {
        if (readkey(&k)) {
            int c = k.main;
            if (c == 'y' || c == 'Y' || c == 13) {
                no_sync = 1;
                break;
            }
            if (c == 'n' || c == 'N')
                break;
        }
        wait_vbl();
    }
    std::printf("\n");
}

static void load_shade_table()
{
    shade_tab = static_cast<uint8_t*>(ZV_MALLOC(8192));
    FILE* f = dos_fopen("material\\shadetab.dat", "rb");
    if (!f)
        FATAL_MSG("File <material\\shadetab.dat> not found");
    size_t got = std::fread(shade_tab, 1, 8192, f);
    // A short table keeps black in the rest rather than whatever the allocation held.
    if (got < 8192)
        std::memset(shade_tab + got, 0, 8192 - got);
    std::fclose(f);
}

static void restore_mode_at_exit()
{
    oldmode();
}

void startup(int argc, char** argv)
{
    SYS_Init();
    std::atexit(SYS_Deinit);
    detail_level = 3;
    const bool game = argc >= 2;
    GSCREEN_HEIGHT = game ? 150.0f : 200.0f;
    GSCREEN_CENTERY = game ? 74.0f : 99.0f;
    GSCREEN_WIDTH = 320.0f;
    home_dir = ::getcwd(nullptr, 0);
    if (!home_dir)
        FATAL_ALLOC();
    window_width = SCREEN_CENTERX - 43;
    window_height = SCREEN_CENTERY - 43;
    std::atexit(print_fault);
    getmode();
    std::atexit(restore_mode_at_exit);
    set_video_mode(MODE_TEXT);
    print_banner();
    print_system_info();
    if (ProcessorType < 5 && !(game && nosync_given(argc, argv)))
        ask_processor_question();
    std::printf("Initializing buffers..");
    std::fflush(stdout);
    load_shade_table();
    alloc_frame_buffers();
    load_default_material();
    cur_clip_buffer = 0;
    init_clip_vol();
    init_fill_pointers();
    std::printf("\n");
}

static void padded(const char* s)
{
    char line[128];
    std::snprintf(line, sizeof line, "%-79s\n", s);
    text_puts(line);
}

void exit_screen()
{
    mouse_reset();
    std::fflush(stdout);
    set_video_mode(MODE_DEFAULT);
    if (home_dir && ::chdir(home_dir) != 0)
        std::perror(home_dir);
    text_color(7);
    std::string top = "\xDA" + std::string(77, '\xC4') + "\xBF";
    std::string title = "\xB3" + std::string(28, ' ') + "Zorvex V 0.9";
    title += std::string(78 - title.size(), ' ') + "\xB3";
    std::string bottom = "\xC0" + std::string(77, '\xC4') + "\xD9";
    padded(top.c_str());
    padded(title.c_str());
    padded(bottom.c_str());
    padded("");
    padded("  Game and editor: the Zorvex team");
    padded("  Graphics, tracks, music and sounds: made by our own tools");
    padded("  Thanks for playing!");
    padded("");
    padded("  Are you sure you have seen everything???");
    padded("");
    static const char* checklist[7] = {
        "    *) did you test the camera modes ? (F7 / F1 / F2 / F5 / F6)",
        "    *) did you test the detail levels ? (F3 / F4)",
        "    *) did you hear the music ?",
        "    *) did you test all cars ?",
        "    *) did you see the edit mode ?",
        "    *) did you see the chopper ?",
        "    *) did you see the skid-tracks ?",
    };
    for (int i = 0; i < 7; i++) {
        text_color(i % 2 == 0 ? 12 : 15);
        padded(checklist[i]);
    }
    text_color(7);
    padded("");
    padded("  mailto:");
    padded("  team@zorvex.invalid");
    padded("  https://zorvex.invalid");
    text_reset();
    std::fflush(stdout);
    errno = 0;
    my_error = 0;
    std::exit(0);
}

static void run_editor()
{
    editor_main();
}

// The file after "-replay" among the options ("" when it is the last argument), or null.
static const char* replay_option(int argc, char** argv)
{
    for (int i = 2; i < argc; i++)
        if (std::strcmp(argv[i], "-replay") == 0)
            return i + 1 < argc ? argv[i + 1] : "";
    return nullptr;
}

static void run_game(int argc, char** argv)
{
    set_screen_geometry(true);
    car_num = 0;
    read_options(argc, argv);
    if (const char* replay = replay_option(argc, argv)) {
        std::string msg = "-replay needs the replay file after it";
        if (!replay[0] || !play_replay(argv[1], replay, &msg)) {
            set_video_mode(MODE_DEFAULT);
            std::fprintf(stderr, "%s\n", msg.c_str());
        }
        return;
    }
    play_game(argv[1]);
}

void kalmend_main(int argc, char** argv)
{
    platform_init();
    quit_handler = exit_screen;
    startup(argc, argv);
    if (argc < 2)
        run_editor();
    else
        run_game(argc, argv);
    exit_screen();
}
