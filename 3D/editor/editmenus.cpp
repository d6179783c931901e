// editmenus: the editor's menu bars and button groups, built once at the editor's start.
#include "editmenus.h"

#include <cstdio>

#include "3d_scrn.h"
#include "editor/editor.h"
#include "settings.h"

// Builds the editor's menu bars and button groups, each with its entries in a fixed order. The
// code that reads a menu's result gets a number that depends on that order, so the enums in
// editmenus.h must follow it. bar starts a menu on the bottom row, SCREEN_HEIGHT - 10, and adds
// the labels in the order given. The face editor's buttons come from one table of label, column
// code and y; column_x turns the column code into an x position.
static void bar(MENU* m, const char* const* labels, int n)
{
    new_menu(m, SCREEN_HEIGHT - 10);
    for (int i = 0; i < n; i++)
        add_menu_entry(m, labels[i]);
}

struct BUTTON_DEF {
    const char* label;
    int column; // 0: SCREEN_CENTERX - 30, 1: SCREEN_CENTERX + 97, 2: SCREEN_WIDTH - 75
    int y;
};

static const BUTTON_DEF face_editor_buttons[] = {
    {" Zoom #+  ", 2, 210},          {" Zoom #-  ", 2, 220},
    {" Prev face F1 &059 ", 0, 210}, {" Next face F2 &060 ", 1, 210},
    {" Prev obj. F3 &061 ", 0, 220}, {" Next obj. F4 &062 ", 1, 220},
    {" Prev mat. F5 &063 ", 0, 230}, {" Next mat. F6 &064 ", 1, 230},
    {" Rot+X #Q ", 2, 240},          {" Rot-X #W ", 2, 250},
    {" Rot+Y #A ", 2, 260},          {" Rot-Y #S ", 2, 270},
    {" Rot+Z #Y ", 2, 280},          {" Rot-Z #X ", 2, 290},
    {" Mov-X #4 ", 2, 310},          {" Mov+X #6 ", 2, 320},
    {" Mov-Y #8 ", 2, 330},          {" Mov+Y #2 ", 2, 340},
    {" Assgn Mat F7 &065 ", 1, 240}, {" Delete Face  &083 ", 1, 260},
    {" All Obj. F10 &068 ", 1, 290}, {" Delete Obj    ", 1, 270},
    {" Obj. D.lev 0 #U ", 1, 310},   {" Obj. D.lev 1 #I ", 1, 320},
    {" Obj. D.lev 2 #O ", 1, 330},   {" Obj. D.lev 3 #P ", 1, 340},
    {" Show D.lev 0 #H ", 1, 350},   {" Show D.lev 1 #J ", 1, 360},
    {" Show D.lev 2 #K ", 1, 370},   {" Show D.lev 3 #L ", 1, 380},
};
// One table row per MB_ constant; adding a button without a matching enum value fails to compile.
static_assert(sizeof face_editor_buttons / sizeof face_editor_buttons[0] == MB_COUNT);

// Any code other than 0 or 1 falls to the right edge. For example, code 2 gives SCREEN_WIDTH - 75.
static int column_x(int column)
{
    switch (column) {
    case 0: return SCREEN_CENTERX - 30;
    case 1: return SCREEN_CENTERX + 97;
    default: return SCREEN_WIDTH - 75;
    }
}

void build_editor_menus()
{
    static const char* const main_labels[] = {" $Files ", " $Edit ", " $Material ", " $Show ",
                                              " $Info ", " $About ", " $Quit "};
    bar(&main_menu, main_labels, 7);
    // The zoom buttons sit at the top right, at y 0 and 10; as the first two entries they are
    // results 0 and 1 for zoom_result.
    new_menu(&buttons, 0);
    add_button(&buttons, " Zoom #+  ", SCREEN_WIDTH - 75, 0);
    add_button(&buttons, " Zoom #-  ", SCREEN_WIDTH - 75, 10);
    static const char* const file_labels[] = {" $Load ASC-File ", " $Save ASC-File ", " $Main Menu ",
                                              " $Import Model ", " E$xport Model "};
    bar(&file_menu, file_labels, 5);
    // New entries go after the first ones, so that these keep their numbers.
    static const char* const edit_labels[] = {" $Unite ", " $Main Menu ", " U$ndo ", " $Redo ",
                                              " $Track Check "};
    // Tying the count to EDIT_COUNT keeps the Esc result apart from every entry's number.
    static_assert(sizeof edit_labels / sizeof edit_labels[0] == EDIT_COUNT);
    bar(&edit_menu, edit_labels, EDIT_COUNT);
    static const char* const material_labels[] = {" $Add Material ", " $Load Material ",
                                                  " $Main Menu "};
    bar(&material_menu, material_labels, 3);
    new_menu(&material_buttons, 0);
    // Buttons are added in table order, so a button's position in the table is its MB_ number.
    for (const BUTTON_DEF& b : face_editor_buttons)
        add_button(&material_buttons, b.label, column_x(b.column), b.y);
    static const char* const display_labels[] = {" $Full Screen ", " $Windowed ", " $Main Menu ",
                                                 " $Test Drive "};
    static_assert(sizeof display_labels / sizeof display_labels[0] == SHOW_COUNT);
    bar(&display_menu, display_labels, SHOW_COUNT);
}
