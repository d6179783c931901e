// info: the editor's read-outs of the scene's size: the modal "Scene Info" dialog with one
// list row per object (double click renames it) and the face editor's small object box.
#pragma once

#include <cstddef>
#include <cstdint>

// The list row of object i: name, vertex count and face count in their columns.
void format_object_row(char* row, size_t size, uint32_t i);
// The totals line of the dialog.
void format_scene_totals(char* line, size_t size);

// The "Scene Info" dialog; runs until Ok, o, Enter or Esc and restores the screen under it.
void show_objects_info();
// The object box of the face editor for object (a valid index): name, faces, points.
void show_object_info(int32_t object);
