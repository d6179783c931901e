// matdlg: the face editor's material preview and the four dialogs that collect a new
// material's values (constant colour, flat colour, constant texture, flat texture). The
// dialogs only fill a MATERIAL record; creating the material (texture, file, library entry)
// is add_material's, called by the face editor.
#pragma once

#include "scene.h"

// The preview of material_list[index] on the editor screen: the texture at (4, 201) or
// "No Texture", the panel with type, name, colour and shininess, the palette grid with a
// frame around the material's colour. An index outside the library draws nothing.
void show_material(int index);

// The dialogs: true with the record filled (name included) when the user confirmed, false
// on Cancel or Esc (the record is then left as it was). The colour starts at 0, the
// shininess at 0, the texture name empty.
bool mat_constant_color(MATERIAL* m);
bool mat_flat_color(MATERIAL* m);
bool mat_constant_texture(MATERIAL* m);
bool mat_flat_texture(MATERIAL* m);

// The dialog for the answer k of the type question (0 .. 3, in the order above).
bool material_dialog(int k, MATERIAL* m);

// The palette colour of the grid's swatch under (x, y), -1 outside the grid.
int grid_color_at(int x, int y);
// A texture file name as the library names the texture: its first 9 characters cut at the
// first ".": "BRICK.RAW" -> "BRICK". name receives at most 9 characters and the end mark.
void texture_base_name(const char* file_name, char (&name)[10]);
// The shininess field's text as a number: decimal, empty or invalid text 0.
int shininess_value(const char* text);
// The type line of the preview ("Flat Color      "); empty for types the editor cannot make.
const char* material_type_text(uint32_t type);
// The colour the preview frames: the integer for types 1 and 5, else the float truncated,
// limited to the palette (0 .. 255).
int material_preview_color(const MATERIAL& m);
