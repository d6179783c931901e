// textout: the text mode on standard output. Code page 437 bytes are written as their UTF-8
// characters; colours (the 16 text colours of the PC) become ANSI sequences only when
// standard output is a terminal. Used by the start-up banner and the exit screen.
#pragma once

#include <string>

void text_color(int c);
void text_background(int c);
// Writes s (code page 437 bytes) at the cursor.
void text_puts(const char* s);
// The UTF-8 form of code page 437 text.
std::string cp437_to_utf8(const char* s);
// Ends colouring (back to the terminal's own colours).
void text_reset();

// Makes standard output remember its last byte, so that text_fresh_line knows where the
// cursor stands. Called once at start-up, before anything is printed.
void text_track_stdout();
// Starts a new line unless the cursor is at the start of one: text that follows a mode
// switch or an exit report must not continue a progress line ("Loading Mesh...").
void text_fresh_line();
