// editmenus: builds the editor's menu bars and button groups (the records live in editor.h).
#pragma once

// The face editor's buttons, in the order check_menu numbers them.
enum : int {
    MB_ZOOM_IN, MB_ZOOM_OUT, MB_PREV_FACE, MB_NEXT_FACE, MB_PREV_OBJ, MB_NEXT_OBJ,
    MB_PREV_MAT, MB_NEXT_MAT, MB_ROT_PX, MB_ROT_MX, MB_ROT_PY, MB_ROT_MY, MB_ROT_PZ, MB_ROT_MZ,
    MB_MOV_MX, MB_MOV_PX, MB_MOV_MY, MB_MOV_PY, MB_ASSIGN, MB_DEL_FACE, MB_ALL_OBJ,
    MB_DEL_OBJ, MB_OBJ_LEVEL0, MB_SHOW_LEVEL0 = MB_OBJ_LEVEL0 + 4, MB_COUNT = MB_SHOW_LEVEL0 + 4,
};

// main_menu, buttons, file_menu, edit_menu, material_menu, material_buttons, display_menu, in
// this order.
void build_editor_menus();

// The Edit menu's entries in the order check_menu numbers them; EDIT_COUNT is its Esc result.
enum : int { EDIT_UNITE, EDIT_MAIN_MENU, EDIT_UNDO, EDIT_REDO, EDIT_TRACK_CHECK, EDIT_COUNT };
// The Show menu's entries; SHOW_COUNT is its Esc result.
enum : int { SHOW_FULL_SCREEN, SHOW_WINDOWED, SHOW_MAIN_MENU, SHOW_TEST_DRIVE, SHOW_COUNT };
