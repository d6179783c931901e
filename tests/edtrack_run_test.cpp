// The editor's Track Check and Test Drive as a user meets them, headless and scripted: a
// broken ring track reported and its bad element outlined; the report's text as it fits a
// message box; a test drive of the shipped circuit with the autopilot to the finish and back
// into the editor with the scene as it was. Screenshots go to the build's screenshots/editor.
#include "editor/edtrack.h"
#include "frontend_fixture.h"
#include "ring_track.h"
#include "scripted_run.h"

namespace {

std::string load(const char* name)
{
    return alt(10, 'f') + alt(15, 'l') + "25 type " + name + "\n40 press Return\n";
}

TEST(EditorTrackCheck, ABrokenRingIsReportedWithItsElementOutlined)
{
    const std::string dir = frontend_run_folder("ed_track", false);
    write_file(dir + "/ring.asc", ring_text({.gap = 5}));
    // Zoomed out four times, the whole ring is in the front view.
    std::string s = load("ring.asc") + "50 click left 590 14\n52 click left 590 14\n54 click left 590 14\n56 click left 590 14\n65 shot trackcheck_loaded.png\n";
    s += alt(70, 'e') + alt(75, 't') + "90 shot trackcheck_report.png\n100 press Return\n110 shot trackcheck_outline.png\n";
    // The outline goes with the next redraw of the views (a zoom in and out).
    s += "120 click left 590 4\n130 click left 590 14\n140 shot trackcheck_redrawn.png\n";
    // Test Drive refuses the broken track with the same findings.
    s += alt(150, 's') + alt(155, 't') + "170 shot testdrive_refused.png\n180 press Return\n";
    s += "200 press Escape\n210 press y\n";
    RUN_RESULT r = run_editor(dir, s);
    EXPECT_EQ(r.code, 0) << r.err;
    keep_shots(dir, "editor", {"trackcheck_loaded", "trackcheck_report", "trackcheck_outline", "trackcheck_redrawn",
                     "testdrive_refused"});
    const auto shot = [&](const char* n) { return file_bytes(dir + "/" + n + ".png"); };
    EXPECT_FALSE(shot("trackcheck_outline") == shot("trackcheck_loaded"));
    EXPECT_FALSE(shot("trackcheck_redrawn") == shot("trackcheck_outline"));
}

TEST(EditorTrackCheck, ReportTextKeepsToTheMessageBox)
{
    TRACK_REPORT r;
    r.errors = 12;
    for (int e = 0; e < 12; e++)
        r.findings.push_back({TRACK_ERROR, "road elements " + std::to_string(e) + " and " + std::to_string(e + 1) +
                                               " do not share an edge", e});
    r.findings.push_back({TRACK_INFO, "Road: 60 faces, 12 road elements", -1});
    const std::string text = track_report_text(r);
    EXPECT_LE(text.size(), 199u);
    EXPECT_EQ(text.rfind("BROKEN: 12 error(s), 0 warning(s)\nERROR: road elements 0 and 1", 0), 0u) << text;
    EXPECT_NE(text.find(" more)"), std::string::npos) << text;
    EXPECT_EQ(text.find("Road: 60"), std::string::npos) << "information lines stay out";
    // A long line is cut at a blank and goes on indented.
    TRACK_REPORT one;
    one.warnings = 1;
    one.findings.push_back({TRACK_WARNING, std::string(50, 'a') + " " + std::string(20, 'b'), -1});
    EXPECT_EQ(track_report_text(one), "OK: 0 error(s), 1 warning(s)\nwarning: " + std::string(50, 'a') + "\n  " +
                                          std::string(20, 'b'));
}

TEST(EditorTestDrive, TheAutopilotFinishesAndTheEditorComesBackAsItWas)
{
    const std::string dir = frontend_run_folder("ed_drive", false);
    std::string s = load("circuit.asc") + alt(50, 'i') + "60 press Escape\n70 shot testdrive_before.png\n";
    s += alt(80, 's') + alt(85, 't') + "1000 shot testdrive_race.png\n";
    s += "9500 shot testdrive_after.png\n";
    s += alt(9510, 'f') + alt(9515, 's') + "9525 type after.asc\n9540 press Return\n9560 press Escape\n9570 press y\n";
    std::vector<std::string> env = HEADLESS;
    env.push_back("ZORVEX_AUTOPILOT=1");
    RUN_RESULT r = run_editor(dir, s, env);
    EXPECT_EQ(r.code, 0) << r.err;
    keep_shots(dir, "editor", {"testdrive_before", "testdrive_race", "testdrive_after"});
    EXPECT_TRUE(file_bytes(dir + "/testdrive_after.png") == file_bytes(dir + "/testdrive_before.png"));
    EXPECT_FALSE(file_bytes(dir + "/testdrive_race.png") == file_bytes(dir + "/testdrive_before.png"));
    // The scene saved after the drive is the circuit as loaded.
    r = run_editor(dir, load("circuit.asc") + alt(50, 'f') + alt(55, 's') + "65 type before.asc\n80 press Return\n"
                                                 "100 press Escape\n110 press y\n");
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string after = read_text_file(dir + "/after.asc");
    ASSERT_FALSE(after.empty());
    EXPECT_TRUE(after == read_text_file(dir + "/before.asc"));
}

TEST(EditorTestDrive, AWindowClosedDuringTheDriveKeepsTheEditorsScene)
{
    const std::string dir = frontend_run_folder("ed_drive_quit", false);
    // An unsaved change (all objects shown or not), then the drive, then the window closes.
    std::string s = load("circuit.asc") + alt(50, 'm') + "70 press F10\n80 press Escape\n";
    s += alt(90, 's') + alt(95, 't') + "600 quit\n";
    std::vector<std::string> env = HEADLESS;
    env.push_back("ZORVEX_AUTOPILOT=1");
    RUN_RESULT r = run_editor(dir, s, env);
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string autosave = read_text_file(dir + "/circuit.asc.autosave");
    ASSERT_FALSE(autosave.empty());
    EXPECT_EQ(autosave.find("Named object: \"Tire00\""), std::string::npos) << "the race's car was kept";
    EXPECT_NE(autosave.find("Named object: \"Road\""), std::string::npos);
}

} // namespace
