// kalmend: the program shell: start-up, options, the choice between game and editor, and the
// exit screen. The settings it sets live in settings.h.
#pragma once

#include "settings.h"

// Reads the options of the game from argv[2] on (argv[1] is always the track).
void read_options(int argc, char** argv);

// The start-up up to the branch between game and editor (banner, system information,
// processor question, buffers). game: at least one argument was given.
void startup(int argc, char** argv);

// The question offered on processors older than the fifth generation: reads keys until
// y, n or Enter; y and Enter set no_sync.
void ask_processor_question();

// The exit screen and the end of the process with exit code 0.
[[noreturn]] void exit_screen();

// The whole program: start-up, game or editor, exit screen.
[[noreturn]] void kalmend_main(int argc, char** argv);
