// events: the event pump at every wait.
#include "mylib/events.h"

#include <cstdlib>

#include "mylib/display.h"
#include "mylib/errors.h"
#include "mylib/pad.h"
#include "mylib/script.h"

void (*quit_handler)() = nullptr;

void pump_events()
{
    if (display)
        display->pump();
    if (script_active)
        script_poll();
    pad_pump();
}

void input_quit()
{
    if (quit_handler)
        quit_handler();
    exit_after_message(0);
}
