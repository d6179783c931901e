// facedit: the face and object editor, the editor's working screen for materials.
#pragma once

// Runs the face editor until the user leaves it.
void material_mode();
