// settings: the start-up settings and the GUI screen geometry; owned here, set by the shell.
#include "settings.h"

signed char no_sound = 0;
signed char no_sync = 0;
int mixing = 16000;
signed char interpolate = 0;
char* home_dir = nullptr;
int window_width = 0;
int window_height = 0;
int SCREEN_WIDTH = 640, SCREEN_HEIGHT = 480, SCREEN_CENTERX = 319, SCREEN_CENTERY = 239;

void set_screen_geometry(bool game)
{
    SCREEN_WIDTH = game ? 320 : 640;
    SCREEN_HEIGHT = game ? 200 : 480;
    SCREEN_CENTERX = game ? 160 : 319;
    SCREEN_CENTERY = game ? 99 : 239;
}
