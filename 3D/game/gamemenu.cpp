// gamemenu: the in-race menu and the key help (see gamemenu.h).
#include "game/gamemenu.h"
#include "game/sounds.h"

#include <cstdint>

#include "3d_scrn.h"
#include "3d_sprte.h"
#include "game/racestate.h"
#include "game/timing.h"
#include "mylib/keyboard.h"
#include "mylib/vgaio.h"
#include "services/services.h"

int game_menu()
{
    const uint32_t begin = race_clock();
    KB_Deinit();
    SP_ChangeEffect(2, 0, 0, 0);
    int choice = 1000;
    play_sound(SOUND_MENU_OPEN);
    while (choice > MENU_QUIT) {
        choice = show_message(" Zorvex ", " Select ",
                              " #Continue  \n #New game  \n #Restart   \n #Quit game \n #Help      ");
        play_sound(SOUND_MENU_CHOICE);
        if (choice == MENU_HELP) {
            help_screen();
            play_sound(SOUND_HELP_LEFT);
        }
    }
    KB_Init();
    // The retraces of the pause must not come back as catch-up physics steps.
    VB_ResetCounter();
    start_time += race_clock() - begin;
    return choice;
}

void help_screen()
{
    static const char* lines[12] = {
        " F1/F2   :camera up/down ",      " F5/F6   :camera near/far ",
        " F3      :switch detail ",       " F7      :switch camera ",
        " F9/F10  :switch resolution ",   " F11/F12 :distance-clipping +/- ",
        " SHIFT   :turn faster",          " CTRL    :straighten wheels",
        " ALT     :break",                " PgUp/Dn :Music Volume +/-",
        " Inst/Del:Sample Volume +/-",    " R       :Toggle Roadmap",
    };
    WINDOW w;
    open_window(&w, 5, 5, 315, 155, 0);
    center_3d("Zorvex", 160, 10, 1);
    // The keys below are the ones as they came; the title screen's C changes them.
    center_3d("Your own keys: C on the title", 160, 20, 163);
    for (int i = 0; i < 12; i++)
        text_3d(lines[i], 10, 30 + 10 * i, 161);
    KEY key;
    do {
        wait_vbl();
        readkey(&key);
    } while (key.main != 27);
    close_window(&w);
}
