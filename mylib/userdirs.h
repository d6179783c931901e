// userdirs: where the program finds its read-only game data and where it writes what it
// writes (highscore table, replays, settings, the editor's autosaves).
//
// Game data: the current folder when it holds the game's files (a build folder, ./run.sh,
// the tests), else $ZORVEX_DATA, else the installed data folder (share/zorvex beside the
// program's bin/, or the folder the build was configured to install to). Files the program
// opens for reading by a relative name are looked up in the current folder first, then in
// the data folder (dosfile).
//
// Written files: when the data was found in the current folder, the program keeps writing
// there as it always did (so a developer's tree and the tests behave the same), unless
// ZORVEX_XDG=1. Otherwise the XDG base directory rules: $XDG_DATA_HOME/zorvex (default
// ~/.local/share/zorvex) for data, $XDG_CONFIG_HOME/zorvex (default ~/.config/zorvex) for
// settings; relative XDG values are ignored, as the rules ask. Folders are made on first use.
#pragma once

#include <string>

// Decides the folders from the environment and the current folder; called once at start-up
// before any game file is read (again by tests after they changed the environment).
void init_user_dirs();

// The data folder files are looked up in after the current folder; "" when the current
// folder holds the game's files.
const char* game_data_dir();

// True when written files go to the current folder (the build-folder rule).
bool writes_in_current_folder();

// THE folder for what the program writes (highscores, replays, autosaves): "." under the
// build-folder rule, else $XDG_DATA_HOME/zorvex. Made on the first call if missing; never
// null. Replays and autosaves go in folders of their own below it.
const char* user_data_dir();

// The folder of the settings file: "." under the build-folder rule, else
// $XDG_CONFIG_HOME/zorvex (made when the settings are first written).
const char* user_config_dir();

// The writable copy of a shipped file: under the build-folder rule the shipped name itself
// (DOS-style, relative); else user_data_dir()/name, copied from the shipped file of the data
// folder when it does not exist yet (the shipped highscore table on the first run).
std::string user_copy_of(const char* shipped, const char* name);

// Makes a folder and its parents; true when it exists afterwards.
bool make_folders(const std::string& path);
