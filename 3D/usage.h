// usage: the long options that answer and end the program before anything starts: --help
// prints the usage, --version the version (exit code 0); any other argument that starts with
// "--" is refused with a message (exit code 2). Called by the shell first thing.
#pragma once

#include <cstdio>

constexpr const char* ZORVEX_VERSION = "0.9";

// What the long options ask for: 0 go on, 1 help, 2 version, 3 an unknown "--" option
// (*bad then points at it).
int long_option(int argc, char** argv, const char** bad);

// The usage text (the game, the editor, options, environment, keys).
void print_usage(FILE* out);

// Answers --help, --version and unknown "--" options and ends the process; returns when none
// was given.
void handle_long_options(int argc, char** argv);
