// 3d_io: ASC scene files. read_asc appends a file's objects and cameras to the scene (loading
// the materials it names through 3d_mat); write_asc saves the whole scene in the free-mesh
// form that read_asc reads back.
#pragma once

// Appends the objects and cameras of filename to the scene. Faces of objects already in the
// scene must be in material index mode (convert_material_to_num); on return every face is in
// pointer mode again and planes and radii of all objects are recomputed. A file that cannot
// be opened is reported with show_error and changes nothing; a malformed file ends the
// program with a message naming the line.
void read_asc(const char* filename);

// Saves all cameras and objects to filename. The file is written beside the old one under a
// temporary name and replaces it only when every write succeeded; on failure the old file
// stays as it was and show_error reports "Unable to write file". A symbolic link is written
// through to its file; a read-only file is refused. A scene holding an object name that
// would not read back (asc_name_saves) is not written: show_error names the object.
void write_asc(const char* filename);
// The same without a report: true when the file was written (false also when a name would
// not read back).
bool write_asc_file(const char* filename);

// Whether an object name reads back as written: the reader cuts a name at white space,
// takes "#" for the start of a comment and skips every line holding "Page". The rename
// dialog refuses the same names.
bool asc_name_saves(const char* name);
inline constexpr const char* ASC_NAME_RULE = "no blanks, no \"#\" and no \"Page\"";
