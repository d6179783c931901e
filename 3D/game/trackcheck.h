// trackcheck: checks the scene in memory as a race track, the way the race will use it: the
// "Road" object's elements (shape, shared edges, closed ring, the car's start), "Radar", the
// TV monitor, the cameras. Used by the trackcheck tool (on a file) and by the editor's Track
// Check and Test Drive (on the scene being edited). Reads the scene, changes nothing.
#pragma once

#include <string>
#include <vector>

enum TRACK_SEVERITY { TRACK_INFO, TRACK_NOTE, TRACK_WARNING, TRACK_ERROR };

struct TRACK_FINDING {
    TRACK_SEVERITY severity;
    std::string text;
    int element; // the road element (index of a face of "Road") the finding names, or -1
};

struct TRACK_REPORT {
    std::vector<TRACK_FINDING> findings; // in the order the checks ran
    int errors = 0, warnings = 0;
};

// Errors mean the race would misbehave on this track; warnings only advise.
TRACK_REPORT check_track();
// One finding as the tool prints it: "ERROR: ...", "warning: ...", "note: ..." or the text.
std::string finding_line(const TRACK_FINDING& f);

// Where the race puts the car (scene coordinates): the rear axle point's x and y.
constexpr float TRACK_START_X = -750, TRACK_START_Y = -256;
