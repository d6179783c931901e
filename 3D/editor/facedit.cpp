// facedit: the face and object editor. Until it is built, the entry says so.
#include "facedit.h"

#include "3d_scrn.h"

void material_mode()
{
    show_message("Material", "The face editor is not\npart of this build yet.", " #Ok ");
}
