// guidemo: opens one GUI widget on a plain editor-like screen and prints what it returned, so
// that scripted runs (ZORVEX_SCRIPT) can drive every widget and take screenshots of it.
// Usage: guidemo message|quit|input|list|files|menu [320]
#include <cstdio>
#include <cstring>

#include "3d_filereq.h"
#include "3d_gadget.h"
#include "3d_img.h"
#include "3d_scrn.h"
#include "settings.h"
#include "mouselib.h"
#include "mylib/graph.h"
#include "mylib/keyboard.h"
#include "mylib/platform.h"
#include "mylib/vgaio.h"

static void set_screen(bool small)
{
    set_video_mode(small ? MODE_320 : MODE_640);
    SCREEN_WIDTH = small ? 320 : 640;
    SCREEN_HEIGHT = small ? 200 : 480;
    SCREEN_CENTERX = small ? 160 : 319;
    SCREEN_CENTERY = small ? 99 : 239;
    load_editor_palette();
    // A background with some structure, so that saved and restored areas show.
    for (int y = 0; y < screen_h; y += 8) {
        gr_setcolor(240 + (y / 8) % 2 * 6);
        gr_fillrect(0, y, screen_w - 1, y + 7);
    }
    init_mouse_pointer();
    initmouse(SCREEN_WIDTH, SCREEN_HEIGHT);
    init_mouse_handler(1);
    showmouse();
}

static void run_list()
{
    LIST list;
    box_3d(100, 60, 400, 211);
    init_list(&list, 102, 62, 398, 209);
    char row[120];
    for (int i = 0; i < 30; i++) {
        std::snprintf(row, sizeof row, "Object %02d  %s", i, i % 3 ? "cube" : "a rather long name that is cut here");
        add_to_list(&list, row, i % 2 ? 241 : 242);
    }
    MENU done;
    new_menu(&done, 0);
    add_button(&done, " #Done ", 420, 200);
    show_menu(&done);
    for (;;) {
        wait_vbl();
        KEY key;
        readkey(&key);
        if (check_list(&list, key))
            std::printf("double %d\n", list.selected_line);
        const int r = check_menu(&done, key);
        if (r == 0 || r == 1)
            break;
    }
    std::printf("list selected %d position %g\n", list.selected_line, double(list.prop.data2));
    free_menu(&done);
    free_list(&list);
}

static void run_menu()
{
    MENU bar;
    new_menu(&bar, SCREEN_HEIGHT);
    const char* items[] = {" $Files ", " $Edit ", " $View ", " Zoom #+ ", " Prev face F1 &059 ", " #Quit "};
    for (const char* t : items)
        add_menu_entry(&bar, t);
    show_menu(&bar);
    int r;
    do {
        wait_vbl();
        KEY key;
        readkey(&key);
        r = check_menu(&bar, key);
        if (r >= 0)
            std::printf("menu %d\n", r);
    } while (r != 5 && r != bar.menu_entries);
    free_menu(&bar);
}

int main(int argc, char** argv)
{
    platform_init();
    const char* what = argc > 1 ? argv[1] : "message";
    set_screen(argc > 2 && std::strcmp(argv[2], "320") == 0);
    if (std::strcmp(what, "message") == 0) {
        std::printf("message %d\n", show_message("Speed Info", "Frames: 70\nFaces drawn: 1234\nTime: 1.00 s", " #Ok "));
    } else if (std::strcmp(what, "quit") == 0) {
        std::printf("quit %d\n", show_message("Request", "Really quit?", " #Yes \n  #No "));
    } else if (std::strcmp(what, "input") == 0) {
        char text[30] = "track";
        const int r = input_text("Save scene as", text, 30);
        std::printf("input %d \"%s\"\n", r, text);
    } else if (std::strcmp(what, "list") == 0) {
        run_list();
    } else if (std::strcmp(what, "files") == 0) {
        FILEREQUEST fr{};
        init_file_request(&fr, SCREEN_CENTERX - 38, SCREEN_CENTERY - 38, SCREEN_WIDTH - 78, SCREEN_HEIGHT - 78);
        const int r = file_request(&fr, "Load File", "*.asc");
        std::printf("files %d \"%s\" \"%s\"\n", r, fr.file_name, fr.file_path);
    } else if (std::strcmp(what, "menu") == 0) {
        run_menu();
    } else {
        std::fprintf(stderr, "guidemo: unknown widget %s\n", what);
        return 2;
    }
    std::fflush(stdout);
    // The last frame stays for a screenshot taken after the widget closed.
    for (int i = 0; i < 2; i++)
        wait_vbl();
    return 0;
}
