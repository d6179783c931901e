// The editor's undo, unsaved-changes question and autosave recovery as a user meets them,
// headless and scripted on the shipped circuit: edits undone to the start and redone, saved
// the same as without the detour; a window closed on unsaved changes and the recovery at the
// next start; Load and Quit asking first. Screenshots go to the build's screenshots/editor.
#include "frontend_fixture.h"
#include "scripted_run.h"

namespace {

// Ctrl+letter pressed at each of the ticks.
std::string ctrl(std::initializer_list<int> ticks, char letter)
{
    std::string s = std::to_string(*ticks.begin() - 1) + " key Left Ctrl down\n";
    int last = 0;
    for (int t : ticks) {
        s += std::to_string(t) + " press " + letter + "\n";
        last = t;
    }
    return s + std::to_string(last + 2) + " key Left Ctrl up\n";
}

// Loads the circuit by name, unites it, and in the Material screen deletes a face and shows
// the selected object alone: three steps, done by tick 180.
std::string load_and_edit()
{
    std::string s = alt(10, 'f') + alt(15, 'l') + "25 type circuit.asc\n40 press Return\n60 shot undo_loaded.png\n";
    s += alt(70, 'e') + alt(75, 'u') + "120 press Return\n";
    s += alt(130, 'm') + "150 press Delete\n160 press F10\n170 press Escape\n180 shot undo_edited.png\n";
    return s;
}

std::string save_as(int tick, const char* name)
{
    return alt(tick, 'f') + alt(tick + 5, 's') + std::to_string(tick + 15) + " type " + name + "\n" +
           std::to_string(tick + 30) + " press Return\n";
}

TEST(EditorUndoSession, UndoToTheStartAndRedoSavesWhatTheEditsAloneSave)
{
    const std::string dir = frontend_run_folder("ed_undo", false);
    std::string detour = load_and_edit() + ctrl({201, 203, 205, 207}, 'z') + "220 shot undo_start.png\n";
    detour += ctrl({231, 233, 235, 237}, 'y') + "250 shot undo_redone.png\n";
    detour += save_as(260, "a.asc") + "310 press Escape\n320 shot undo_quit.png\n330 press y\n";
    RUN_RESULT r = run_editor(dir, detour);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    r = run_editor(dir, load_and_edit() + save_as(260, "b.asc") + "310 press Escape\n330 press y\n");
    EXPECT_EQ(r.code, 0) << r.err;

    const std::string a = read_text_file(dir + "/a.asc"), b = read_text_file(dir + "/b.asc");
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << "the undo detour changed the saved scene";
    EXPECT_FALSE(a == read_text_file(dir + "/circuit.asc"));
    keep_shots(dir, "editor", {"undo_loaded", "undo_edited", "undo_start", "undo_redone", "undo_quit"});
    // Undone to the start, the screen is the loaded one again (name without the mark); redone,
    // it is the edited one.
    EXPECT_TRUE(file_bytes(dir + "/undo_start.png") == file_bytes(dir + "/undo_loaded.png"));
    EXPECT_TRUE(file_bytes(dir + "/undo_redone.png") == file_bytes(dir + "/undo_edited.png"));
    EXPECT_FALSE(file_bytes(dir + "/undo_edited.png") == file_bytes(dir + "/undo_loaded.png"));
    // Saved, the scene has no unsaved changes: the plain quit question.
    EXPECT_FALSE(fs::exists(dir + "/circuit.asc.autosave"));
}

TEST(EditorUndoSession, AClosedWindowKeepsTheChangesForTheNextStart)
{
    const std::string dir = frontend_run_folder("ed_recover", false);
    RUN_RESULT r = run_editor(dir, load_and_edit() + "200 quit\n");
    EXPECT_EQ(r.code, 0) << r.err;
    ASSERT_TRUE(fs::exists(dir + "/circuit.asc.autosave"));
    // The scene's own file is untouched.
    EXPECT_TRUE(fs::is_symlink(dir + "/circuit.asc"));

    r = run_editor(dir, "20 shot undo_recover.png\n30 press y\n50 shot undo_recovered.png\n" + save_as(60, "c.asc") +
                            "110 press Escape\n120 press y\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(fs::exists(dir + "/circuit.asc.autosave"));
    keep_shots(dir, "editor", {"undo_recover", "undo_recovered"});

    r = run_editor(dir, load_and_edit() + save_as(260, "b.asc") + "310 press Escape\n330 press y\n");
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string c = read_text_file(dir + "/c.asc");
    ASSERT_FALSE(c.empty());
    EXPECT_TRUE(c == read_text_file(dir + "/b.asc")) << "the recovered scene differs from the edited one";

    // Declined, the autosave goes too and the editor starts empty.
    r = run_editor(dir, load_and_edit() + "200 quit\n");
    ASSERT_TRUE(fs::exists(dir + "/circuit.asc.autosave"));
    r = run_editor(dir, "30 press n\n50 press Escape\n60 press y\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(fs::exists(dir + "/circuit.asc.autosave"));
}

TEST(EditorUndoSession, AChangedSceneIsAutosavedEveryMinute)
{
    // Runs that stop dead (the script runs out: no exit path, as in a crash): before the first
    // minute nothing was written, after it the autosave holds the edited scene.
    const std::string dir = frontend_run_folder("ed_minute", false);
    RUN_RESULT r = run_editor(dir, load_and_edit() + "3000 shot undo_late.png\n");
    EXPECT_EQ(r.code, 3);
    EXPECT_FALSE(fs::exists(dir + "/circuit.asc.autosave"));
    r = run_editor(dir, load_and_edit() + "4300 shot undo_late.png\n");
    EXPECT_EQ(r.code, 3);
    const std::string autosave = read_text_file(dir + "/circuit.asc.autosave");
    fs::remove(dir + "/circuit.asc.autosave");
    r = run_editor(dir, load_and_edit() + save_as(260, "b.asc") + "310 press Escape\n330 press y\n");
    EXPECT_EQ(r.code, 0) << r.err;
    ASSERT_FALSE(autosave.empty());
    EXPECT_TRUE(autosave == read_text_file(dir + "/b.asc"));
}

TEST(EditorUndoSession, LoadAndQuitAskAboutUnsavedChanges)
{
    const std::string dir = frontend_run_folder("ed_ask", false);
    // Load asks; Cancel keeps the scene and the Files menu open; Esc, then Quit asks again and
    // Discard ends without writing anything.
    std::string s = load_and_edit() + alt(200, 'f') + alt(205, 'l') + "220 shot undo_ask_load.png\n230 press c\n";
    s += "240 shot undo_ask_cancelled.png\n250 press Escape\n260 press Escape\n270 shot undo_ask_quit.png\n";
    s += "280 press d\n";
    RUN_RESULT r = run_editor(dir, s);
    EXPECT_EQ(r.code, 0) << r.err;
    keep_shots(dir, "editor", {"undo_ask_load", "undo_ask_cancelled", "undo_ask_quit"});
    EXPECT_FALSE(fs::exists(dir + "/circuit.asc.autosave"));
    EXPECT_FALSE(file_bytes(dir + "/undo_ask_load.png") == file_bytes(dir + "/undo_ask_cancelled.png"));
}

} // namespace
