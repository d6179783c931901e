// unite_stub: placeholder until coplanar merging lands.
#include "scene.h"
void unite_faces(OBJECT*) {}
