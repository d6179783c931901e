// desktop: the desktop entry and the icon an installed game is started from (zorvex.desktop,
// zorvex.png), written into a folder of their own beside the game data.
#pragma once

#include <string>

// Writes zorvex.desktop and the 64 x 64 zorvex.png into dir; false after a message.
bool make_desktop_files(const std::string& dir);
