// savefile: writing a small file so that it is either the old one or the complete new one,
// never half of each: the bytes go to a temporary file beside it, are flushed to the disk,
// and the temporary file then takes the name.
#pragma once

#include <cstddef>

// Replaces path by the n bytes at data; false (errno set, path untouched) on failure.
bool save_file_atomic(const char* path, const void* data, size_t n);
