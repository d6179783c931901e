// editor: the scene editor's shell. Sets up the 640 x 480 screen, the pointer and the
// palette, builds every menu and button group of the editor once, and runs the main loop
// that dispatches the menu bar to loading and saving, face merging, the face editor, the 3D
// viewer, the scene information, the About box and quitting. Returns when the user confirms
// quitting; the caller's exit path follows.
#pragma once

#include <cstdint>
#include <string>

#include "gui.h"

// The editor's menus and button groups, built once by editor_main in this order and kept for
// the whole run (owner editor).
extern MENU main_menu;        // Files Edit Material Show Info About Quit
extern MENU buttons;          // Zoom + / Zoom -
extern MENU file_menu;        // Load ASC-File, Save ASC-File, Main Menu
extern MENU edit_menu;        // Unite, Main Menu, Undo, Redo, Track Check
extern MENU material_menu;    // Add Material, Load Material, Main Menu (the face editor's)
extern MENU material_buttons; // the face editor's 30 buttons
extern MENU display_menu;     // Full Screen, Windowed, Main Menu, Test Drive

// Wireframe colours of the shell's views: lines very dark grey, vertices white.
enum : int { EDITOR_LINE_COLOR = 247, EDITOR_VERTEX_COLOR = 241 };

// Runs the editor until the user confirms quitting.
void editor_main();

// Repaints the whole editor screen: views, menu bar, zoom buttons, status bar.
void show_main_screen();
// The status bar at the bottom of the screen (also the progress bar's place).
void show_status_bar();

// The scale factor of one press of Zoom + or Zoom - (the latter computed in double as 1 / 1.3
// and stored as a float).
float zoom_in(float zoom);
float zoom_out(float zoom);

// Texts of the shell's reports.
void format_speed(char* text, int size, int fps);             // "25.3 frames/s "
void format_unite(char* text, int size, int before, int after); // "Before: ..\nAfter: .."
void format_about(char* text, int size);

// The face count of the whole scene.
int scene_face_count();

// Loads a scene in place of the current one. A file that cannot be read is reported; a file
// that is malformed part-way is reported with the reader's message and leaves an empty scene.
// The selection starts again at the first object, face and material.
void editor_load(const char* name);
// With unsaved changes, asks "Unsaved changes: save them?" (Save / Discard / Cancel); true
// when the caller may go on (saved, discarded, or nothing to save).
bool settle_unsaved_changes();
// The status bar's text: the scene's file name, with " *" while it has unsaved changes.
std::string status_text();

// Merges coplanar faces of every object; returns the face counts before and after.
void editor_unite(int* before, int* after);
