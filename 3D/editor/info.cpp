// info: the scene information dialog and the object box (see info.h).
#include "info.h"

#include <cstdio>
#include <cstring>

#include "3d_gadget.h"
#include "3d_io.h"
#include "3d_scrn.h"
#include "editor/undo.h"
#include "scene.h"
#include "mylib/graph.h"
#include "mylib/vgaio.h"

// Columns are fixed by left-aligned padding (name 16, vertices 7, faces 7), so rows line up under
// the heading printed in show_objects_info; output longer than size is cut by snprintf.
void format_object_row(char* row, size_t size, uint32_t i)
{
    const OBJECT& o = object_list.objects[i];
    std::snprintf(row, size, "%-16s   %-7u        %-7u   ", object_list.names[i].name, o.num_points,
                  o.num_faces);
}

void format_scene_totals(char* line, size_t size)
{
    // The counts are summed as int32_t from the unsigned per-object counts and printed with %d.
    int32_t points = 0, faces = 0;
    for (uint32_t i = 0; i < object_list.num_objects; i++) {
        points += int32_t(object_list.objects[i].num_points);
        faces += int32_t(object_list.objects[i].num_faces);
    }
    std::snprintf(line, size, "Objects: %-6d  Vertices: %-6d  Faces: %-6d",
                  int(object_list.num_objects), int(points), int(faces));
}

// The title bar and body together cover the rectangle that show_objects_info opens as its window.
static void draw_frame()
{
    box_3d(100, 10, 540, 20);
    centerxy("Scene Info", 320, 11);
    box_3d(100, 21, 540, 260);
}

static void fill_list(LIST* list)
{
    char row[100];
    // Rows are added in scene order, so list row i is object i; rename_row relies on this.
    for (uint32_t i = 0; i < object_list.num_objects; i++) {
        format_object_row(row, sizeof row, i);
        add_to_list(list, row, 242);
    }
}

// A double click on a row: the input box pre-filled with the name; confirmed names are kept.
static void rename_row(LIST* list)
{
    const int i = list->selected_line;
    // A row index outside the scene, such as none selected, does nothing.
    if (i < 0 || uint32_t(i) >= object_list.num_objects)
        return;
    char name[20];
    // The name is copied whole and cut at byte 19, so input_text gets a terminated string even
    // when the stored name fills its 20 bytes.
    std::memcpy(name, object_list.names[i].name, sizeof name);
    name[sizeof name - 1] = 0;
    if (input_text("Enter new name", name, 20) != 1)
        return;
    // A name the scene file could not give back is refused here rather than at saving.
    if (!asc_name_saves(name)) {
        char msg[120];
        std::snprintf(msg, sizeof msg, "Object name <%s> cannot be saved:\n%s", name, ASC_NAME_RULE);
        show_error(msg);
        return;
    }
    std::memcpy(object_list.names[i].name, name, sizeof name);
    undo_checkpoint(); // each rename is a step of its own
    char row[100];
    // The row is rebuilt from the renamed object so the list shows the new name at once.
    format_object_row(row, sizeof row, uint32_t(i));
    change_list_entry(list, i, row, 242);
    show_list(list);
}

void show_objects_info()
{
    WINDOW window;
    LIST list;
    MENU ok;
    open_window(&window, 100, 10, 540, 260, WIN_NOFRAME);
    draw_frame();
    init_list(&list, 110, 90, 530, 232);
    box_3d(110, 90, 530, 232);
    new_menu(&ok, 0);
    add_button(&ok, "   #Ok   ", 286, 240);
    show_menu(&ok);
    textxy("Object Name        Vertices       Faces     ", 112, 80);
    fill_list(&list);
    char line[100];
    format_scene_totals(line, sizeof line);
    gr_setcolor(247);
    textxy(line, 110, 30);
    show_list(&list);
    int result = -1;
    // With only the Ok button, check_menu returns 0 for Ok and 1, the entry count, for Esc.
    while (result != 0 && result != 1) {
        wait_vbl();
        KEY key;
        readkey(&key);
        // A result of 1 from check_list is the double click.
        if (check_list(&list, key) == 1)
            rename_row(&list);
        result = check_menu(&ok, key);
    }
    free_menu(&ok);
    free_list(&list);
    close_window(&window);
}

void show_object_info(int32_t object)
{
    box_3d(420, 400, 639, 410);
    box_3d(420, 411, 639, 455);
    const OBJECT& o = object_list.objects[object];
    char line[80];
    // %13s pads short names on the left; longer names are printed whole.
    std::snprintf(line, sizeof line, "Object name: %13s", object_list.names[object].name);
    textxy(line, 425, 401);
    std::snprintf(line, sizeof line, "Num faces : %5u", o.num_faces);
    textxy(line, 425, 415);
    std::snprintf(line, sizeof line, "Num points: %5u", o.num_points);
    textxy(line, 425, 425);
}
