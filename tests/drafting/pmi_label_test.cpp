// Labels as objects of the part: made with preferences, one line of text,
// origin and orientation; their associations kept in order and replaced by
// position; undone with the part and loaded back from its file. Notes of
// several lines with their lettering, likewise.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <limits>
#include <string>

#include "../part/error_code.h"
#include "vemo/commit_services.h"
#include "vemo/drafting_note.h"
#include "vemo/drawing_view.h"
#include "vemo/error.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/pmi_label.h"

namespace {

// The first two coordinates differ, so swapped components show up when an origin is read back.
const double kOrigin[3] = {10, 20, 0};
// x along y, y along -x: a quarter turn about z.
const double kTurned[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};

// Gives each test a new metric part with a file path of its own. The derived fixtures for notes
// build on it, so a change to the setup or the helpers here reaches their tests too.
class PmiLabel : public ::testing::Test {
protected:
    void SetUp() override {
        // Parts belong to the session, not to the fixture, so whatever is still open is closed
        // before a new part is made.
        PART_close_all();
        // The test name keeps the tests of one process apart, and the process id keeps parallel
        // runs of the same test apart.
        m_path = ::testing::TempDir() + "pmi_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                 "_" + std::to_string(::getpid()) + ".prt";
        std::remove(m_path.c_str());
        m_part = PART_create_part(m_path.c_str(), PART_UNITS_METRIC);
    }
    void TearDown() override {
        // The part is closed before its file is deleted. Tests that never save have no file, and
        // the failed removal is ignored.
        PART_close_all();
        std::remove(m_path.c_str());
    }
    // Only the text height departs from the default preferences. The colour stays at its default,
    // which the test of loading relies on when it compares the two.
    tag_t Label(const char* text = "60.00<$s>") {
        PMI_note_prefs_s prefs = PMI_ask_note_prefs();
        prefs.text_height = 10.0;
        return PMI_create_label(prefs, text, kOrigin, kTurned);
    }
    // Makes a curve for labels to refer to, 100 long and parallel to x. Different values of y give
    // curves that lie apart.
    static tag_t Line(double y) {
        const double a[3] = {0, y, 0}, b[3] = {100, y, 0};
        return CURVE_create_line(a, b);
    }
    std::string m_path;
    Vemo::PART_part* m_part = nullptr;
};

TEST_F(PmiLabel, AssociationsInOrderReplacedAndRemovedByPosition) {
    const tag_t label = Label(), a = Line(0), b = Line(5), c = Line(10);
    EXPECT_TRUE(PMI_is_label(label));
    EXPECT_FALSE(PMI_is_label(a));
    EXPECT_FALSE(PMI_is_label(NULL_TAG));
    EXPECT_EQ(PMI_ask_num_associations(label), 0);
    PMI_add_association(label, a);
    PMI_add_association(label, b);
    // The list goes from {a, b} to {c, b}: replacing keeps both the count and the position.
    PMI_replace_association(label, 0, c);
    ASSERT_EQ(PMI_ask_num_associations(label), 2);
    EXPECT_EQ(PMI_ask_association(label, 0), c);
    EXPECT_EQ(PMI_ask_association(label, 1), b);
    // The lookup from object to label has to follow the replacement as well: c now leads to the
    // label and a no longer does.
    EXPECT_EQ(PMI_ask_labels_of_object(c), std::vector<tag_t>{label});
    EXPECT_TRUE(PMI_ask_labels_of_object(a).empty());
    // Removing position 0 moves b down from 1 to 0.
    PMI_remove_association(label, 0);
    EXPECT_EQ(PMI_ask_num_associations(label), 1);
    EXPECT_EQ(PMI_ask_association(label, 0), b);
    // One association is left, so index 1 is just past the end. Replacing there is refused and
    // does not append.
    EXPECT_NE(CodeOf([&] { PMI_replace_association(label, 1, a); }), 0);
    EXPECT_NE(CodeOf([&] { PMI_ask_association(label, -1); }), 0);
}

TEST_F(PmiLabel, UndoTakesBackLabelsAndAssociations) {
    const tag_t label = Label(), a = Line(0), b = Line(5);
    PMI_add_association(label, a);
    // The mark is set after the first association, so undo must return to a label that refers to
    // a, not to one without associations.
    const int mark = UNDO_ZAN_set_mark(0, "label");
    PMI_replace_association(label, 0, b);
    const tag_t second = Label("(90.20<$s>)");
    UNDO_ZAN_undo_to_mark(mark, "label");
    EXPECT_EQ(PMI_ask_association(label, 0), a);
    // The second label has to be gone both from the part's list and as a tag, which the next line
    // asks directly.
    EXPECT_EQ(PMI_ask_labels(m_part), std::vector<tag_t>{label});
    EXPECT_FALSE(PMI_is_label(second));
}

TEST_F(PmiLabel, SavedLabelsLoadBackWhole) {
    const tag_t label = Label("(90.20<$s>)"), a = Line(0);
    PMI_add_association(label, a);
    PART_save(m_part);
    // Closing makes the open below read the file. From here on the objects are found through the
    // loaded part, not through the tags made above.
    PART_close_all();
    Vemo::PART_part* loaded = PART_open(m_path.c_str());
    const std::vector<tag_t> labels = PMI_ask_labels(loaded);
    // An assertion rather than an expectation, because the lines below index the first label.
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(PMI_ask_text(labels[0]), "(90.20<$s>)");
    EXPECT_EQ(PMI_ask_prefs(labels[0]).text_height, 10.0);
    // The helper never set a colour, so this shows that an untouched preference comes back with
    // its default.
    EXPECT_EQ(PMI_ask_prefs(labels[0]).color, PMI_ask_note_prefs().color);
    double origin[3], m[9];
    PMI_ask_origin(labels[0], origin);
    PMI_ask_orientation(labels[0], m);
    // Compared without a tolerance: the coordinates must come back from the file exactly as given.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(origin[i], kOrigin[i]);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], kTurned[i]);
    ASSERT_EQ(PMI_ask_num_associations(labels[0]), 1);
    // Only the kind of the object is checked, since the line's tag from before the close is not
    // compared with a loaded one.
    EXPECT_TRUE(CURVE_is_curve(PMI_ask_association(labels[0], 0)));
}

TEST_F(PmiLabel, RefusesBadPreferencesPlacementsAndOtherTags) {
    PMI_note_prefs_s prefs;
    // The first two rows are both (1, 0, 0). Their product is 1 where perpendicular rows give 0.
    const double skew[9] = {1, 0, 0, 1, 0, 0, 0, 0, 1};
    const double nan[3] = {std::numeric_limits<double>::quiet_NaN(), 0, 0};
    const struct {
        const char* name;
        double height;
        int color;
        const double* origin;
        const double* orientation;
        int code;
    } cases[] = {
        {"zero height", 0.0, 1, kOrigin, kTurned, PMI_ERR_BAD_PREFS},
        {"negative colour", 3.5, -1, kOrigin, kTurned, PMI_ERR_BAD_PREFS},
        {"origin not a number", 3.5, 1, nan, kTurned, ERROR_INVALID_ARGUMENT},
        {"rows not square", 3.5, 1, kOrigin, skew, ERROR_INVALID_ARGUMENT},
    };
    // Each case spoils one value and keeps the others valid, so the error code can come only from
    // that value. Both preferences are set anew each time, so nothing carries over from the case
    // before.
    for (const auto& c : cases) {
        prefs.text_height = c.height;
        prefs.color = c.color;
        EXPECT_EQ(CodeOf([&] { PMI_create_label(prefs, "x", c.origin, c.orientation); }), c.code) << c.name;
    }
    // A refused call must not leave a half-made label in the part.
    EXPECT_TRUE(PMI_ask_labels(m_part).empty());
    EXPECT_EQ(CodeOf([&] { PMI_ask_text(Line(0)); }), PMI_ERR_NOT_LABEL);
}

// --- notes ---------------------------------------------------------------------------

class DraftNote : public PmiLabel {
protected:
    // The values are exact in binary, 0.25 included, so the tests can compare them for equality
    // after loading. The alignment is left at its default.
    static tag_t Note(const std::vector<std::string>& lines, double spacing = 0.0) {
        DRAFT_lettering_s lettering;
        lettering.char_size = 5.0;
        lettering.text_angle = 0.25;
        lettering.line_spacing = spacing;
        return DRAFT_create_note(lines, lettering, kOrigin, kTurned);
    }
};

// A saved note loads back with its lines as given (control characters,
// empty lines), its lettering, origin and orientation; undo takes back a
// note made after the mark.
TEST_F(DraftNote, LinesAndLetteringSurviveSaveAndUndo) {
    // The carriage return and line feed belong to the first string and must not split it: three
    // lines go in and three come back.
    const std::vector<std::string> lines{"frame 12\r\n", "", "web\x03"};
    const tag_t note = Note(lines, 8.0);
    EXPECT_TRUE(DRAFT_is_note(note));
    EXPECT_FALSE(DRAFT_is_note(Label()));
    const int mark = UNDO_ZAN_set_mark(0, "note");
    const tag_t later = Note({"later"});
    UNDO_ZAN_undo_to_mark(mark, "note");
    EXPECT_FALSE(DRAFT_is_note(later));
    PART_save(m_part);
    PART_close_all();
    Vemo::PART_part* loaded = PART_open(m_path.c_str());
    const std::vector<tag_t> notes = DRAFT_ask_notes(loaded);
    // The part also holds the label made above, so a count of 1 shows both that the later note is
    // gone and that labels are not listed as notes.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(DRAFT_ask_note_lines(notes[0]), lines);
    const DRAFT_lettering_s lettering = DRAFT_ask_note_lettering(notes[0]);
    EXPECT_EQ(lettering.char_size, 5.0);
    EXPECT_EQ(lettering.text_angle, 0.25);
    EXPECT_EQ(lettering.line_spacing, 8.0);
    double origin[3], m[9];
    DRAFT_ask_note_origin(notes[0], origin);
    DRAFT_ask_note_orientation(notes[0], m);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(origin[i], kOrigin[i]);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], kTurned[i]);
}

TEST_F(DraftNote, RefusesBadLetteringPlacementsAndOtherTags) {
    const double skew[9] = {1, 0, 0, 1, 0, 0, 0, 0, 1};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double badOrigin[3] = {nan, 0, 0};
    const struct {
        const char* name;
        // The cases give size, angle and spacing in that order and leave the alignment at its
        // default.
        DRAFT_lettering_s lettering;
        const double* origin;
        const double* orientation;
        int code;
    } cases[] = {
        {"zero size", {0.0, 0.0, 0.0}, kOrigin, kTurned, DRAFT_ERR_BAD_LETTERING},
        {"negative spacing", {3.5, 0.0, -1.0}, kOrigin, kTurned, DRAFT_ERR_BAD_LETTERING},
        {"angle not a number", {3.5, nan, 0.0}, kOrigin, kTurned, DRAFT_ERR_BAD_LETTERING},
        {"origin not a number", {3.5, 0.0, 0.0}, badOrigin, kTurned, ERROR_INVALID_ARGUMENT},
        {"rows not square", {3.5, 0.0, 0.0}, kOrigin, skew, ERROR_INVALID_ARGUMENT},
        {"no orientation", {3.5, 0.0, 0.0}, kOrigin, nullptr, ERROR_NULL_PTR},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CodeOf([&] { DRAFT_create_note({"x"}, c.lettering, c.origin, c.orientation); }), c.code) << c.name;
    // Checked before the label below is made, while the part should still hold nothing from the
    // refused calls.
    EXPECT_TRUE(DRAFT_ask_notes(m_part).empty());
    EXPECT_EQ(CodeOf([&] { DRAFT_ask_note_lines(Label()); }), DRAFT_ERR_NOT_NOTE);
}

// Notes lettered with the session's preferences at the work coordinate
// system, as the diagram tools make them one text at a time.
class DraftWcsNote : public DraftNote {
protected:
    // The base setup runs first to provide the part. The preferences and the work coordinate
    // system are then saved, because the tests change them and they are not part of the fixture's
    // own state.
    void SetUp() override {
        DraftNote::SetUp();
        DRF_ask_lettering_preferences(&m_saved);
        CONTEXT_ask_wcs_origin(m_savedOrigin);
        CONTEXT_ask_wcs_orientation(m_savedMatrix);
    }
    void TearDown() override {
        DRF_set_lettering_preferences(&m_saved);
        CONTEXT_set_wcs_origin(m_savedOrigin);
        CONTEXT_set_wcs_orientation(m_savedMatrix);
        // The work view is cleared while the part holding the view is still open, so the next test
        // starts in the model view. The base class closes the part afterwards.
        DRAW_set_work_view(NULL_TAG);
        DraftNote::TearDown();
    }
    DRF_lettering_prefs_s m_saved;
    double m_savedOrigin[3], m_savedMatrix[9];
};

// The note stands at the work coordinate system, in its plane, with the
// alignment, angle (degrees turned to radians) and size of the preferences;
// the alignment is stored with the part.
TEST_F(DraftWcsNote, LetteredWithThePreferencesAtTheWorkCoordinateSystem) {
    CONTEXT_set_wcs_origin(kOrigin);
    CONTEXT_set_wcs_orientation(kTurned);
    // Angles are given in degrees, so 90 should be read back as about 1.5708.
    const struct {
        int alignment;
        double angle, size;
    } cases[] = {{1, 0, 3.5}, {2, 0, 5}, {4, 90, 5}, {6, 90, 2.5}, {8, 0, 7}};
    for (const auto& c : cases) {
        DRF_lettering_prefs_s prefs;
        prefs.alignment = c.alignment;
        prefs.angle = c.angle;
        prefs.char_size = c.size;
        // The preferences change before each note, so every note must keep the values in force
        // when it was made. A note that looked them up later would show those of the last case.
        DRF_set_lettering_preferences(&prefs);
        const char* line = "12.5";
        DRF_create_note(1, &line);
    }
    PART_save(m_part);
    PART_close_all();
    const std::vector<tag_t> notes = DRAFT_ask_notes(PART_open(m_path.c_str()));
    ASSERT_EQ(notes.size(), std::size(cases));
    // Relies on the loaded notes being listed in the order they were made, so that index i matches
    // case i.
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const DRAFT_lettering_s l = DRAFT_ask_note_lettering(notes[i]);
        EXPECT_EQ(l.alignment, cases[i].alignment) << i;
        // Only the angle gets a tolerance, because it is converted; the other values are stored as
        // given.
        EXPECT_NEAR(l.text_angle, cases[i].angle * M_PI / 180.0, 1e-15) << i;
        EXPECT_EQ(l.char_size, cases[i].size) << i;
        EXPECT_EQ(DRAFT_ask_note_lines(notes[i]), std::vector<std::string>{"12.5"});
        double origin[3], m[9];
        DRAFT_ask_note_origin(notes[i], origin);
        DRAFT_ask_note_orientation(notes[i], m);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(origin[k], kOrigin[k]) << i;
        for (int k = 0; k < 9; ++k) EXPECT_EQ(m[k], kTurned[k]) << i;
    }
}

TEST_F(DraftWcsNote, RefusedPreferencesChangeNothing) {
    // Alignment 6 and size 4 occur in none of the refused cases, so a call that stored some fields
    // before failing would be noticed.
    DRF_lettering_prefs_s good;
    good.alignment = 6;
    good.char_size = 4;
    DRF_set_lettering_preferences(&good);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        // The fields stand in the order alignment, angle, size, spacing.
        DRF_lettering_prefs_s prefs;
    } cases[] = {{"alignment 0", {0, 0, 3.5, 0}},  {"alignment 10", {10, 0, 3.5, 0}},
                 {"size 0", {1, 0, 0, 0}},          {"angle not a number", {1, nan, 3.5, 0}},
                 {"negative spacing", {1, 0, 3.5, -1}}};
    for (const auto& c : cases) {
        EXPECT_EQ(CodeOf([&] { DRF_set_lettering_preferences(&c.prefs); }), DRAFT_ERR_BAD_LETTERING) << c.name;
        DRF_lettering_prefs_s now;
        DRF_ask_lettering_preferences(&now);
        EXPECT_EQ(now.alignment, 6) << c.name;
        EXPECT_EQ(now.char_size, 4) << c.name;
    }
    EXPECT_EQ(CodeOf([&] { DRF_create_note(1, nullptr); }), ERROR_NULL_PTR);
    EXPECT_TRUE(DRAFT_ask_notes(m_part).empty());
}

// A note drafted while a drawing view is the work view belongs to it until
// it is converted into a model object; in the model view it is one from
// the start.
TEST_F(DraftWcsNote, NotesOfADrawingViewConvertIntoModelObjects) {
    const char* line = "Distance";
    // Made while no drawing view is the work view, so it belongs to the model and there is nothing
    // to convert.
    const tag_t modelNote = DRF_create_note(1, &line);
    EXPECT_FALSE(VDE_convert_to_model_filter(modelNote));
    const tag_t view = DRAW_create_view(m_part, "SHEET 1");
    DRAW_set_work_view(view);
    EXPECT_EQ(DRAW_ask_work_view(), view);
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(modelNote, &type, &subtype);
    EXPECT_EQ(type, DRAFT_NOTE_OBJECT_TYPE);
    EXPECT_EQ(subtype, DRAFT_NOTE_SUBTYPE);
    const tag_t viewNote = DRF_create_note(1, &line);
    // Only the note made after the switch is listed; making a view the work view does not draw in
    // older notes.
    EXPECT_EQ(DRAW_ask_view_objects(view), std::vector<tag_t>{viewNote});
    EXPECT_TRUE(VDE_convert_to_model_filter(viewNote));
    const int mark = UNDO_ZAN_set_mark(0, "convert");
    // Converting takes the note out of the view but keeps its tag, and it is still a note.
    VDE_convert_to_model(viewNote);
    EXPECT_FALSE(VDE_convert_to_model_filter(viewNote));
    EXPECT_TRUE(DRAW_ask_view_objects(view).empty());
    EXPECT_TRUE(DRAFT_is_note(viewNote));
    UNDO_ZAN_undo_to_mark(mark, "convert");
    EXPECT_TRUE(VDE_convert_to_model_filter(viewNote));
    EXPECT_EQ(CodeOf([&] { DRAW_set_work_view(modelNote); }), DRAW_ERR_NOT_VIEW);
    DRAW_set_work_view(NULL_TAG);
    // Undo has put the note back into the view, yet the filter now refuses it: its answer depends
    // on the current work view, not on the note alone.
    EXPECT_FALSE(VDE_convert_to_model_filter(viewNote));
}

}  // namespace
