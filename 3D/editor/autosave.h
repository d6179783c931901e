// autosave: the editor's safety copy of a changed scene and its recovery. While the scene has
// unsaved changes it is written every minute of editing, and when the window is closed, to
// an autosave file of its own (never over the scene's file); the next start of the editor,
// or the next load of that scene, offers an autosave newer than its scene. The scene's file
// name is kept here too, for the status bar and the save question.
#pragma once

#include <cstdint>
#include <string>

// The file the scene was loaded from or last saved to; empty for none (owner autosave).
extern std::string scene_file_name;

// Ticks of 1/70 s between two autosaves of a changed scene (owner autosave; one minute).
extern uint64_t autosave_interval;

// Where the autosave of the scene file scene goes. In a build folder (the program writes in
// the current folder): beside the scene, under its name with ".autosave" added (a scene
// without a name: "untitled.asc.autosave"). Installed: in the user's data folder, under
// "autosave/", named after the scene's absolute path. The one place that decides where
// autosaves live.
std::string autosave_path(const std::string& scene);

// Called once per pass of the editor's loops: writes the autosave when the scene has unsaved
// changes and a minute has passed since the last write.
void autosave_poll();
// Writes the autosave now when the scene has unsaved changes (a closed window). True when
// one was written.
bool autosave_now();
// Removes the autosave of the current scene (it was saved, or its changes were discarded).
void autosave_remove();

// Offers the autosave of scene when it is newer than the scene's file. On Yes the scene
// becomes the autosave's content under the scene's name, with unsaved changes; Yes and No
// both remove the autosave. True when it was taken.
bool offer_recovery(const std::string& scene);
// At the editor's start: offers the autosaves found in the current folder, one at a time,
// until one is taken.
void offer_recoveries_at_start();
