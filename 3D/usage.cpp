// usage: --help, --version and the refusal of unknown long options (see usage.h).
#include "usage.h"

#include <cstdlib>
#include <cstring>

int long_option(int argc, char** argv, const char** bad)
{
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        if (std::strncmp(a, "--", 2) != 0)
            continue;
        if (std::strcmp(a, "--help") == 0)
            return 1;
        if (std::strcmp(a, "--version") == 0)
            return 2;
        *bad = a;
        return 3;
    }
    return 0;
}

void print_usage(FILE* out)
{
    std::fprintf(out,
        "Usage:\n"
        "  zorvex TRACK.asc [-nosound] [-nosync] [-rateN] [-i]   race on a track (the game)\n"
        "  zorvex                                                the Kalmend scene editor\n"
        "  zorvex --help | --version\n"
        "\n"
        "Options (after the track):\n"
        "  -nosound   play without sound\n"
        "  -nosync    one physics step per drawn frame\n"
        "  -rateN     sound mixing rate in Hz (at most 22050)\n"
        "  -i         mix with interpolation\n"
        "\n"
        "A track not found in the current folder is looked up in the game's data folder\n"
        "(the installed one, e.g. zorvex circuit.asc).\n"
        "\n"
        "Environment:\n"
        "  ZORVEX_DATA=DIR        the game's data folder (default: the current folder when it\n"
        "                         holds the game's files, else the installed share/zorvex)\n"
        "  ZORVEX_XDG=1           write to the XDG folders even when run from the build folder\n"
        "  XDG_DATA_HOME          highscores and replays go to $XDG_DATA_HOME/zorvex\n"
        "                         (default ~/.local/share/zorvex)\n"
        "  XDG_CONFIG_HOME        settings go to $XDG_CONFIG_HOME/zorvex/zorvex.ini\n"
        "                         (default ~/.config/zorvex/zorvex.ini)\n"
        "  ZORVEX_SETTINGS=FILE   the settings file to read and write\n"
        "  ZORVEX_VIDEO=null      no window; everything is drawn into memory\n"
        "  ZORVEX_AUDIO=null      no sound device; sound is mixed into memory\n"
        "  ZORVEX_AUDIO_OUT=FILE  also write the mixed sound as a WAV file\n"
        "  ZORVEX_SCRIPT=FILE     a script replaces keyboard, mouse, pad and clock\n"
        "\n"
        "Keys in the race (change them with C on the title screen):\n"
        "  Up / Down      throttle / brake and reverse\n"
        "  Left / Right   steer (Shift: faster; Ctrl: straighten the wheels)\n"
        "  Alt            brake (start a drift)\n"
        "  F7             next camera; F1/F2 camera up/down, F5/F6 near/far\n"
        "  F3             detail level; F9/F10 half-height view; F11/F12 far plane\n"
        "  R              radar map\n"
        "  PgUp/PgDn      music volume; Ins/Del effects volume\n"
        "  Esc            the in-race menu\n"
        "A game controller works too: stick or d-pad steer, right trigger or A throttle,\n"
        "left trigger or B brake, X or a shoulder drift, Y camera, Back radar, Start menu.\n"
        "Alt+Enter toggles full screen; PrintScreen saves a picture.\n");
}

void handle_long_options(int argc, char** argv)
{
    const char* bad = nullptr;
    switch (long_option(argc, argv, &bad)) {
    case 1:
        print_usage(stdout);
        std::exit(0);
    case 2:
        std::printf("zorvex %s\n", ZORVEX_VERSION);
        std::exit(0);
    case 3:
        std::fprintf(stderr, "zorvex: unknown option %s (zorvex --help lists the options)\n", bad);
        std::exit(2);
    default:
        break;
    }
}
