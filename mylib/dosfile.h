// dosfile: opening the program's files by their DOS names on Linux. '\' becomes '/', and a
// path component that does not exist as written is looked up case-insensitively in its folder
// (the data was named on a case-insensitive system). Every file the program reads goes
// through here.
#pragma once

#include <cstdio>
#include <string>

// The Linux path for a DOS-style path: separators converted, each missing component matched
// case-insensitively against its folder's entries. Components that match nothing are kept as
// written, so a file about to be created gets the name the program gave it.
std::string dos_path(const char* path);

// The folder files to read are looked up in when the current folder lacks them ("" for
// none; set by userdirs at start-up).
extern std::string dos_data_dir;
// The current folder at start-up (set with dos_data_dir): absolute names below it count as
// relative ones for the look-up in dos_data_dir.
extern std::string dos_start_dir;

// The path to read a file from: dos_path of the name, or, for a relative name (or one below
// dos_start_dir) that does not exist, the same name in dos_data_dir when it exists there.
std::string dos_read_path(const char* path);

// fopen through dos_path; a read-only mode ("r", "rb") goes through dos_read_path. A folder
// is not opened (null, errno EISDIR).
FILE* dos_fopen(const char* path, const char* mode);

// Reads a text line as DOS text mode did: at most size - 1 bytes, a carriage return directly
// before the line feed is dropped. Returns null at end of file (like fgets).
char* dos_fgets(char* buf, int size, FILE* f);

// Reads a whole text line of any length into line, line feed included, with a carriage
// return before the line feed dropped. False at end of file.
bool dos_getline(std::string* line, FILE* f);
