// 3d_filereq: the file requester: a modal dialog listing the subdirectories and the files
// matching a wildcard of the current directory, with a slider, a file-name line and the
// buttons Ok, Cancel and Drives. It changes the program's current directory as the user
// navigates and leaves it there. Drives offers the start directory, the home directory and
// the root directory.
#pragma once

#include <cstdint>

#include "gui.h"

// The list currently shown (owner 3d_filereq): visible rows and entries.
extern int32_t max_lines;
extern int32_t num_of_files;

// Fills the geometry for the window (x1, y1)-(x2, y2); leaves the results alone.
void init_file_request(FILEREQUEST* fr, int x1, int y1, int x2, int y2);
// Runs the requester titled text for files matching wildcard ("*.asc", letters matched
// without regard to case). 1 with fr->file_name and fr->file_path set, 0 when cancelled.
int file_request(FILEREQUEST* fr, const char* text, const char* wildcard);
// The sorted entries of directory path (directories first, then the files matching
// wildcard, each part byte-wise by name); *list is released first. Returns the count.
// A wildcard may list several patterns separated by ';'.
int read_files(const char* path, FILE_ENTRY** list, const char* wildcard);
int file_compare(const void* a, const void* b);
void show_files(const FILE_ENTRY* list, int first, const FILEREQUEST* fr);
// Entry in the row y pixels below the list's top; normal 0 draws it highlighted.
void show_file_name(const FILE_ENTRY* entry, int y, const FILEREQUEST* fr, int normal);
// A one-line text field from x1 to x2 at y showing text (its end when it is too long).
void show_input_line(int x1, int x2, int y, const char* text);
// The drive dialog: the start, home and root directory as buttons; the chosen one becomes
// the current directory.
void select_drive();
