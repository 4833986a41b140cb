// Tabular notes (height, sections, cell texts) and dialog enumeration titles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/core/ship_utils_tabnot.h"
#include "ship_fixture.h"
#include "vemo/dialog.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/tabular_note.h"

using namespace Vemo;
using namespace Vemo::Ship;

namespace {

// Sets the host's checking level for the scope.
class CheckLevel {
public:
    explicit CheckLevel(int level) {
        const char* old = std::getenv("KEELFORM_CHECK_LEVEL");
        m_had = old != nullptr;
        if (m_had) m_old = old;
        setenv("KEELFORM_CHECK_LEVEL", std::to_string(level).c_str(), 1);
    }
    ~CheckLevel() {
        if (m_had)
            setenv("KEELFORM_CHECK_LEVEL", m_old.c_str(), 1);
        else
            unsetenv("KEELFORM_CHECK_LEVEL");
    }

private:
    bool m_had = false;
    std::string m_old;
};

class ShipTabnot : public ::testing::Test {
protected:
    void SetUp() override { m_part = ShipFx::NewPart("tabnot"); }
    void TearDown() override { PART_close_all(); }

    tag_t NoteOf(const std::vector<double>& heights) {
        tag_t note = TABNOT_create_note();
        for (double h : heights) TABNOT_add_section(note, h);
        return note;
    }
    PART_part* m_part = nullptr;
};

TEST_F(ShipTabnot, HeightIsTheSumOfTheSectionsInOrder) {
    struct Case {
        const char* what;
        std::vector<double> heights;
        double height;
    } cases[] = {
        {"no sections", {}, 0.0},
        {"one section", {12.5}, 12.5},
        {"several sections", {10.0, 7.5, 0.0, 2.25}, 19.75},
        // Added in order the small sections vanish in the rounding of the
        // large one; added the other way round they would not.
        {"order of the sum", {1e16, 1.0, 1.0}, 1e16},
    };
    for (const Case& c : cases) {
        tag_t note = NoteOf(c.heights);
        EXPECT_EQ(SHIP_TabnotAskHeight(note), c.height) << c.what;
        ASSERT_EQ(SHIP_TabnotAskNumSections(note), static_cast<int>(c.heights.size())) << c.what;
    }
}

TEST_F(ShipTabnot, SectionsAreCountedFromZeroInTheOrderTheyWereAdded) {
    tag_t note = NoteOf({});
    tag_t first = TABNOT_add_section(note, 3.0);
    tag_t second = TABNOT_add_section(note, 4.0);
    EXPECT_EQ(SHIP_TabnotAskIthSection(note, 0), first);
    EXPECT_EQ(SHIP_TabnotAskIthSection(note, 1), second);
    EXPECT_EQ(TABNOT_ask_section_height(SHIP_TabnotAskIthSection(note, 1)), 4.0);
    for (int outside : {-1, 2})
        EXPECT_EQ(ShipFx::CodeOf([&] { SHIP_TabnotAskIthSection(note, outside); }), OM_ERR_INDEX_OUT_OF_RANGE)
            << outside;
    EXPECT_EQ(ShipFx::CodeOf([&] { SHIP_TabnotAskIthSection(NoteOf({}), 0); }), OM_ERR_INDEX_OUT_OF_RANGE);
}

TEST_F(ShipTabnot, SettingACellTextLogsTheCellAndRegeneratesItsDisplay) {
    tag_t note = NoteOf({5.0});
    tag_t section = SHIP_TabnotAskIthSection(note, 0);
    tag_t cell = TABNOT_add_cell(section), other = TABNOT_add_cell(section);
    TABNOT_set_cell_text(other, "kept");
    EXPECT_TRUE(TABNOT_ask_changed_cells(note).empty());

    SHIP_TabnotSetCellText("Frame 12 \xc3\x86", cell);
    EXPECT_EQ(TABNOT_ask_cell_text(cell).str(), "Frame 12 \xc3\x86");
    EXPECT_EQ(TABNOT_ask_cell_display_text(cell).str(), "Frame 12 \xc3\x86");
    EXPECT_EQ(TABNOT_ask_cell_regenerations(cell), 1);
    EXPECT_EQ(TABNOT_ask_changed_cells(note), std::vector<tag_t>{cell});

    // A second change regenerates again; the log names the cell once.
    SHIP_TabnotSetCellText(nullptr, cell);
    EXPECT_EQ(TABNOT_ask_cell_text(cell).str(), "");
    EXPECT_EQ(TABNOT_ask_cell_display_text(cell).str(), "");
    EXPECT_EQ(TABNOT_ask_cell_regenerations(cell), 2);
    EXPECT_EQ(TABNOT_ask_changed_cells(note), std::vector<tag_t>{cell});

    // The other cell's text changed without the module: not shown, not logged.
    EXPECT_EQ(TABNOT_ask_cell_display_text(other).str(), "");
    EXPECT_EQ(TABNOT_ask_cell_regenerations(other), 0);
}

TEST_F(ShipTabnot, TagsOfTheWrongClassFailTheCheckWhenCheckingIsOn) {
    tag_t note = NoteOf({1.0});
    tag_t section = TABNOT_ask_section(note, 0);
    tag_t cell = TABNOT_add_cell(section);
    struct Case {
        const char* what;
        std::function<void()> call;
        int uncheckedCode;  // the host's own refusal without checking
    } cases[] = {
        {"height of a section", [&] { SHIP_TabnotAskHeight(section); }, TABNOT_ERR_NOT_NOTE},
        {"section of a cell", [&] { SHIP_TabnotAskIthSection(cell, 0); }, TABNOT_ERR_NOT_NOTE},
        {"count of a part", [&] { SHIP_TabnotAskNumSections(OM_ask_object_tag(m_part)); }, TABNOT_ERR_NOT_NOTE},
        {"text of a note", [&] { SHIP_TabnotSetCellText("x", note); }, TABNOT_ERR_NOT_CELL},
        {"text of a section", [&] { SHIP_TabnotSetCellText("x", section); }, TABNOT_ERR_NOT_CELL},
    };
    for (const Case& c : cases) {
        {
            CheckLevel on(1);
            EXPECT_EQ(ShipFx::CodeOf(c.call), OM_ERR_WRONG_CLASS) << c.what;
        }
        CheckLevel off(0);
        EXPECT_EQ(ShipFx::CodeOf(c.call), c.uncheckedCode) << c.what;
    }
    // Nothing was written by the refused calls.
    EXPECT_TRUE(TABNOT_ask_changed_cells(note).empty());
    CheckLevel on(1);
    EXPECT_EQ(SHIP_TabnotAskHeight(note), 1.0);
}

TEST(ShipEnumTitles, NullEnumerationOrNoStringsChangeNothing) {
    EXPECT_EQ(SHIP_UTILS_SetEnumTitlesByUStringVector(nullptr, {"a", "b"}), 1);
    DIALOG_enumeration enumeration({"Keep", "These"});
    EXPECT_EQ(SHIP_UTILS_SetEnumTitlesByUStringVector(&enumeration, {}), 1);
    EXPECT_EQ(enumeration.AskMemberTitles(), (std::vector<UString>{"Keep", "These"}));
}

TEST(ShipEnumTitles, TitlesAreSetInVectorOrderAndTheConvertedTextsFreed) {
    DIALOG_enumeration enumeration({"Old"});
    std::size_t blocks = SM_ask_live_count();
    std::vector<UString> titles{"Inboard", "Outboard", "", "\xc3\x98vre"};
    EXPECT_EQ(SHIP_UTILS_SetEnumTitlesByUStringVector(&enumeration, titles), 0);
    EXPECT_EQ(enumeration.AskMemberTitles(), titles);
    EXPECT_EQ(enumeration.AskMemberTitle(1).str(), "Outboard");
    EXPECT_EQ(SM_ask_live_count(), blocks);
}

}  // namespace
