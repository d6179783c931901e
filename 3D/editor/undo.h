// undo: the editor's undo and redo as whole-scene snapshots. A snapshot holds everything an
// edit can change (objects with their faces, corners and texture points, names, the material
// library, cameras, detail levels, show_all_objects) plus the selection; material references
// are kept as library indices and textures are shared between snapshots, so a snapshot costs
// about the scene's geometry. The shell and the face editor call undo_checkpoint after each
// action; a checkpoint that finds the scene changed pushes the state before it. Per-frame
// state (working vertices, camera-space face planes, clip results, culling bits) is not
// kept: a restored scene has its model-space planes, as after copy_vertex_vector.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct SCENE_SNAPSHOT {
    std::vector<uint8_t> data; // the scene, then the selection
    size_t scene_bytes = 0;    // bytes of data that belong to the scene (not the selection)
    // The textures of the library's texture entries, in library order; shared with other
    // snapshots that hold the same image.
    std::vector<std::shared_ptr<const std::vector<uint8_t>>> textures;
    uint64_t id = 0; // the state's number: equal ids are the same scene
};

SCENE_SNAPSHOT take_snapshot();
// Makes the scene, the library and the selection those of s. Face material references end
// as pointers; the working vertices and planes are those of the model (calculate_normal_lengths).
void restore_snapshot(const SCENE_SNAPSHOT& s);
// True when both hold the same scene (the selection aside).
bool same_scene(const SCENE_SNAPSHOT& a, const SCENE_SNAPSHOT& b);

// The bound of the history in bytes: the oldest steps are dropped beyond it (owner undo;
// 64 MB at start).
extern size_t undo_limit_bytes;

// Forgets the history; the scene as it is now is the saved one (after a load).
void undo_reset();
// Looks at the scene after an action: when it changed since the last checkpoint, the state
// before becomes an undo step and the redo steps are dropped. True when it changed.
bool undo_checkpoint();
// One step back or forward; false when there is none.
bool undo_step();
bool redo_step();
int undo_depth();
int redo_depth();
// What the history holds now: the undo and redo steps, each texture copy counted once and
// only when the current library no longer has that image.
size_t undo_bytes();

// Whether the scene differs from the one last loaded or saved (as of the last checkpoint).
bool scene_changed();
// The scene as of the last checkpoint is the saved one.
void mark_saved();
// The scene as of the last checkpoint counts as changed (a recovered autosave).
void mark_unsaved();

// The keys of undo and redo as readkey gives them: Ctrl+Z and Ctrl+Y.
enum : int { KEY_CTRL_Z = 26, KEY_CTRL_Y = 25 };
