// An end-cut builder taking over the cut another end cut wrote on its face:
// faces with hand-set attributes, one case a row, and a real end cut's face
// whose cut a second builder repeats on another flat bar.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "steel_fixtures.h"
#include "ship/no/ind/ShipJA_EndCutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelFeatureSpreadsheetBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/body_topology.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_formula.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/jam.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/selection.h"
#include "vemo/spreadsheet.h"

namespace fs = std::filesystem;
using Vemo::FEATURE_RECORD;
using Vemo::UString;
using Vemo::ShipJA::EndCutBuilder;
using Vemo::ShipJA::EndCutBuilderFactory;
using Vemo::ShipJA::SteelFeatureSpreadsheetBuilder;
using Vemo::Spreadsheet::Cell;
using Vemo::Spreadsheet::Sheet;

namespace {

// The order counts. The tests set the tilt label through index 0 and the offset label through
// index 2, and the repeat test pairs all five entries with its own list by position, so moving an
// entry here means changing those places too.
const char* const kInheritLabelDefaults[] = {
    "PMAN_Steel_Features_end_cut_tilt_angle_attr_label", "PMAN_Steel_Features_end_cut_shear_angle_attr_label",
    "PMAN_Steel_Features_end_cut_offset_attr_label", "PMAN_Steel_Features_end_cut_taper_angle_attr_label",
    "PMAN_Steel_Features_end_cut_taper_offset_attr_label"};

// Every cell is made as text, numbers included, and an empty string still takes up a cell. Without
// that, the blank columns of the registration rows would shift the cells after them.
std::vector<Cell> InheritRow(std::initializer_list<const char*> cells) {
    std::vector<Cell> r;
    for (const char* c : cells) r.push_back(Cell::Text(c));
    return r;
}

// Name = value of a sketch sub-builder's cached spreadsheet data.
std::map<std::string, std::string> CachedSheet(SteelFeatureSpreadsheetBuilder* sketch) {
    // A map makes the comparison independent of the order of the parameters. If a name came twice,
    // the later value would replace the earlier one.
    std::map<std::string, std::string> out;
    // Stops at the shorter of the two counts, so a name without a value, or a value without a
    // name, is never asked for by index.
    for (int i = 0; i < sketch->GetParamNameCount() && i < sketch->GetParamValueCount(); ++i)
        out[sketch->GetParamName(i).str()] = sketch->GetParamValue(i).str();
    return out;
}

// An attribute that cannot be read gives "(none)", so two faces that both lack a title compare
// equal, while a face that has it differs from one that does not.
std::string FaceText(tag_t face, const char* title) {
    UString value;
    return Vemo::Ship::SHIP_UTILS_GetAttributeValue(face, title, &value) ? value.str() : "(none)";
}

// Gives each test its own sketch library on disk, a registration workbook that names it, and a
// marked flat bar in a new part. The builders find their sections through that registration, so it
// is written and set before a test makes its first builder.
class EndCutInherit : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        // The process id keeps apart the directories of test processes that run at the same time,
        // since TearDown removes the whole directory.
        dir = fs::temp_directory_path() / ("endcut_inherit_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        SteelFx::WriteEndCutLibrary(dir.string());
        // Besides the plain web notch, the same notch as section "WEBAB"
        // with parameters A, B and TILT, and the toe with C and TILT.
        const std::string d = dir.string();
        // The row under the names holds zeros and the next one the values that get loaded: a
        // builder that picks WEBAB starts with A = 1, B = 2 and TILT = 3. The tests tell an
        // inherited value from a loaded one by these numbers, so keep them distinct.
        Vemo::Spreadsheet::WriteWorkbook(d + "/web_ab.xlsx", {Sheet{"Web", {InheritRow({"PARAMETERS"}),
                                                                           InheritRow({"A", "B", "TILT"}),
                                                                           InheritRow({"0", "0", "0"}),
                                                                           InheritRow({"1", "2", "3"}),
                                                                           InheritRow({"END"})}}});
        // TILT is a parameter of the toe as well as of WEBAB. This lets a case show whether an
        // item with that name went to the web, to the toe or to the builder's own tilt angle. The
        // loaded values here are C = 7 and TILT = 8.
        Vemo::Spreadsheet::WriteWorkbook(d + "/toe_c.xlsx", {Sheet{"Toe", {InheritRow({"PARAMETERS"}),
                                                                          InheritRow({"C", "TILT"}),
                                                                          InheritRow({"0", "0"}),
                                                                          InheritRow({"7", "8"}),
                                                                          InheritRow({"END"})}}});
        const std::string reg = d + "/reg.xlsx";
        // A failure here ends SetUp at once and gtest skips the test body, but TearDown still
        // runs. The plain WEB section is registered with no data workbook, WEBAB and TOE each with
        // their own.
        ASSERT_EQ(Vemo::Spreadsheet::WriteWorkbook(
                      reg, {Sheet{"Reg_mm",
                                  {InheritRow({"Ship_No", "FEATURE_TYPE", "CONTEXT_ATTRIBUTE", "SECTION_TYPE", "MODEL",
                                               "MODEL_PATH", "DATA", "DATA_PATH"}),
                                   InheritRow({"100", "Endcut_Web", "", "WEB", "web.prt", d.c_str(), "NONE", ""}),
                                   InheritRow({"100", "Endcut_Web", "", "WEBAB", "web.prt", d.c_str(), "web_ab.xlsx",
                                               d.c_str()}),
                                   InheritRow({"100", "Endcut_Toe", "", "TOE", "toe.prt", d.c_str(), "toe_c.xlsx",
                                               d.c_str()})}}}),
                  0);
        PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", reg.c_str());
        PlateFx::NewPart("endcut_inherit");
        bar = SteelFx::MarkedFlatBar();
        // The end to cut faces +y, and the placement edge is the one it shares with the face
        // towards -z.
        endFace = PlateFx::FaceFacing(bar, 0, 1, 0);
        sideEdge = PlateFx::EdgeBetween(bar, {0, 1, 0}, {0, 0, -1});
    }
    // The labels are set through the environment rather than kept in the fixture, so they are
    // emptied here for the next test. The parts are closed before the library directory is
    // removed.
    void TearDown() override {
        for (const char* key : kInheritLabelDefaults) PMAN_set_builtin(key, "");
        PART_close_all();
        SteelFx::ForgetEndCutLibrary();
        fs::remove_all(dir);
    }
    // Needs the work part that SetUp makes. The returned pointer owns the builder, so it goes at
    // the end of the scope or on reset().
    SteelFx::BuilderPtr<EndCutBuilder> NewBuilder() {
        return SteelFx::BuilderPtr<EndCutBuilder>(
            EndCutBuilderFactory::Create(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), nullptr));
    }
    // Inherits through the automation class, as a journal or program does.
    static int Inherit(EndCutBuilder* b, tag_t face) {
        // Both the builder and the face go in as tags, and the face is not looked at here. This is
        // how tag 0 or the tag of a deleted face can reach the member and have its code returned.
        Vemo::JAM::ProgramCall call(OM_ask_object_tag(b));
        call.AddTag(face);
        return Vemo::JAM::CallMember("Features.ShipDesign.EndCutBuilder", 0, "InheritParametersFromEndcutFace", call,
                                     false);
    }

    fs::path dir;
    tag_t bar = NULL_TAG, endFace = NULL_TAG, sideEdge = NULL_TAG;
};

// What a face's attributes give a builder that starts with limit type
// "Plane", the plain web section and all values 0. Labels are set only where
// a case gives them.
TEST_F(EndCutInherit, FaceAttributesGoToTheirPlaces) {
    // One row gives the labels, the texts on the face and the state expected afterwards. An empty
    // web or toe map does not mean "no parameters": it means that end must keep the section and
    // values it had before the call.
    struct Case {
        const char* name;
        const char* tiltLabel;
        const char* offsetLabel;
        const char* size;    // nullptr: no attribute
        const char* params;  // nullptr: no attribute
        const char* size2;
        const char* params2;
        int code;
        double tilt, offset;
        JA_END_CUT_BUILDER_LimitTypes limit;
        std::map<std::string, std::string> web, toe;  // expected cached values
        int logged;  // 1 logged, 0 not, -1 either
    };
    const std::map<std::string, std::string> webAsLoaded{{"A", "1"}, {"B", "2"}, {"TILT", "3"}};
    const std::map<std::string, std::string> toeAsLoaded{{"C", "7"}, {"TILT", "8"}};
    // The limit type turns to Value only in the rows where the web section is found and its
    // parameter text is taken. A toe alone, an unknown web section or a section without parameter
    // text leaves Plane.
    const JA_END_CUT_BUILDER_LimitTypes value = JA_END_CUT_BUILDER_LimitTypes_Value;
    const JA_END_CUT_BUILDER_LimitTypes plane = JA_END_CUT_BUILDER_LimitTypes_Plane;
    // Names match in any case: "webab" finds WEBAB, and "tilt = 5" under the label TILT sets the
    // tilt angle to 5 while the section's own TILT stays 3. If two labels match, as "X" and "x"
    // do, the tilt gets the 7 and the offset stays 0. The refused formula also holds back A = 10
    // and the whole toe, whereas the unknown section NOSUCH drops only the web text and the toe
    // still gets C = 9.
    const Case cases[] = {
        {"items of the section", "", "", "WEBAB", "A = 10, B=20", nullptr, nullptr, 0, 0, 0, value,
         {{"A", "10"}, {"B", "20"}, {"TILT", "3"}}, {}, 1},
        {"a labelled item is the builder's", "TILT", "", "webab", "A = 10, tilt = 5", nullptr, nullptr, 0, 5, 0, value,
         {{"A", "10"}, {"B", "2"}, {"TILT", "3"}}, {}, 1},
        {"the first label wins", "X", "x", "WEBAB", "X = 7", nullptr, nullptr, 0, 7, 0, value, webAsLoaded, {}, 1},
        {"toe items all go to the toe", "TILT", "", nullptr, nullptr, "TOE", "C = 9, TILT = 4", 0, 0, 0, plane, {},
         {{"C", "9"}, {"TILT", "4"}}, 1},
        {"unnamed items without labels", "", "", "WEBAB", "A = 10,  = 5, = 2.00", nullptr, nullptr, 0, 0, 0, value,
         {{"A", "10"}, {"B", "2"}, {"TILT", "3"}}, {}, 1},
        {"a neat trim's approximate angle", "TILT", "", "WEBAB", "TILT = 12.50 (APPROXIMATE)", nullptr, nullptr, 0, 12.5,
         0, value, webAsLoaded, {}, 1},
        {"a formula is refused", "TILT", "", "WEBAB", "A = 10, TILT = p1+5", "TOE", "C = 9", Vemo::Exp::EXP_ERR_SYNTAX, 0, 0, plane,
         {}, {}, -1},
        {"an unknown section leaves its end", "TILT", "", "NOSUCH", "TILT = 5", "TOE", "C = 9", 0, 0, 0, plane, {},
         {{"C", "9"}, {"TILT", "8"}}, 1},
        {"no attributes", "TILT", "", nullptr, nullptr, nullptr, nullptr, 0, 0, 0, plane, {}, {}, 0},
        {"a section without parameters", "TILT", "", "WEBAB", nullptr, nullptr, nullptr, 0, 0, 0, plane, webAsLoaded,
         {}, 1},
    };
    const tag_t work = OM_ask_object_tag(CONTEXT_ask_work_part());
    // With p1 = 3 in the part, "p1+5" could be evaluated, so that row shows a formula being
    // refused as such and not for an unknown name.
    EXP_create_exp(work, "p1", "3", "mm");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PMAN_set_builtin(kInheritLabelDefaults[0], c.tiltLabel);
        PMAN_set_builtin(kInheritLabelDefaults[2], c.offsetLabel);
        // A new bar for each row, so no attribute of an earlier row is left on the face.
        const tag_t face = PlateFx::FaceFacing(SteelFx::MarkedFlatBar(), 0, 1, 0);
        const struct {
            const char* title;
            const char* text;
        } attributes[] = {{"VUZ_SIZE", c.size}, {"VUZ_PARAMETER", c.params}, {"VUZ_SIZE2", c.size2},
                          {"VUZ_PARAMETER2", c.params2}};
        // A null text writes nothing, which keeps a missing attribute apart from an empty one.
        for (const auto& a : attributes)
            if (a.text) Vemo::Ship::SHIP_UTILS_SetAttributeValue(face, a.title, UString(a.text));

        auto b = NewBuilder();
        // Starts from a type other than Value, otherwise the change that some rows expect could
        // not be seen.
        b->SetLimitType(JA_END_CUT_BUILDER_LimitTypes_Plane);
        SteelFeatureSpreadsheetBuilder* web = b->GetWebSketchData();
        SteelFeatureSpreadsheetBuilder* toe = b->GetToeSketchData();
        const int webBefore = web->GetSectionType(), toeBefore = toe->GetSectionType();
        // Taken before the call, because an end that is not inherited is compared with its own
        // earlier state and not with fixed values.
        const std::map<std::string, std::string> webCached = CachedSheet(web), toeCached = CachedSheet(toe);
        const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "inherit");
        // Read after the mark and all the set-up, so that only what the call itself records makes
        // the log longer.
        const std::size_t logged = UNDO_ZAN_ask_log_length();

        EXPECT_EQ(Inherit(b.get(), face), c.code);

        EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(b->GetTiltAngle()), c.tilt);
        EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(b->GetOffset()), c.offset);
        // No row sets a label for these three, so no item may reach them.
        for (Vemo::EXP_expression* e : {b->GetShearAngle(), b->GetDraftAngle(), b->GetDraftOffset()})
            EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(e), 0.0);
        EXPECT_EQ(b->GetLimitType(), c.limit);
        // An end whose section is taken has that section and its values; the
        // other keeps what it had.
        if (!c.web.empty()) {
            EXPECT_EQ(web->GetSectionType(), web->FindSectionType(UString("WEBAB")));
            EXPECT_EQ(CachedSheet(web), c.web);
            // Stops the test before the pointer is used. The next check makes sure that the sketch
            // data holds the same A as the cached values, since the two are read separately.
            ASSERT_NE(web->GetKRUData(), nullptr);
            EXPECT_EQ(web->GetKRUData()->FindParameter(UString("A"))->GetValue().str(), c.web.at("A"));
        } else {
            EXPECT_EQ(web->GetSectionType(), webBefore);
            EXPECT_EQ(CachedSheet(web), webCached);
        }
        if (!c.toe.empty()) {
            EXPECT_EQ(CachedSheet(toe), c.toe);
        } else {
            EXPECT_EQ(toe->GetSectionType(), toeBefore);
            EXPECT_EQ(CachedSheet(toe), toeCached);
        }
        if (c.logged >= 0) {
            EXPECT_EQ(UNDO_ZAN_ask_log_length() > logged, c.logged == 1);
        }
        UNDO_ZAN_delete_mark(mark, nullptr);
    }
}

// Faces that are no live face are refused with the object manager's codes
// and change nothing.
TEST_F(EndCutInherit, WhatIsNoFaceIsRefused) {
    // The tag is kept after its face is deleted. Such a tag must give a different code from tag 0,
    // which never named an object.
    const tag_t gone = PlateFx::FaceFacing(SteelFx::MarkedFlatBar(), 0, 1, 0);
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(gone, "VUZ_SIZE", UString("WEBAB"));
    OM_delete_object(TAG_ask_pointer_of_tag(gone));
    auto b = NewBuilder();
    b->SetLimitType(JA_END_CUT_BUILDER_LimitTypes_Plane);
    const struct {
        const char* name;
        tag_t face;
        int code;
    } cases[] = {{"tag 0", NULL_TAG, OM_ERR_BAD_OBJECT},
                 {"a deleted face", gone, OM_ERR_DELETED_TAG},
                 {"a body", bar, OM_ERR_WRONG_CLASS},
                 {"an edge", sideEdge, OM_ERR_WRONG_CLASS}};
    // All four calls use the same builder, so the limit type is checked after each refusal and not
    // just once at the end.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Inherit(b.get(), c.face), c.code);
        EXPECT_EQ(b->GetLimitType(), JA_END_CUT_BUILDER_LimitTypes_Plane);
    }
}

// A second builder takes over a committed end cut from its face and makes
// the same cut on another bar: the same section, parameters and values, and
// the same text on the new face.
TEST_F(EndCutInherit, ASecondBuilderRepeatsACommittedCut) {
    // In the order of kInheritLabelDefaults, as the loop below pairs the two lists by index.
    const char* const labels[] = {"TILT", "SHEAR", "OFFSET", "TAPER", "TAPEROFFSET"};
    for (int i = 0; i < 5; ++i) PMAN_set_builtin(kInheritLabelDefaults[i], labels[i]);
    auto first = NewBuilder();
    first->GetPlacementFaces()->Add(endFace);
    first->GetPlacementEdge()->SetValue(sideEdge);
    SteelFeatureSpreadsheetBuilder* web = first->GetWebSketchData();
    // The section is chosen before the edits because A and B are parameters of WEBAB. The values
    // 11 and 22 differ from the loaded 1 and 2, so finding them later proves that they were
    // inherited.
    web->SetSectionType(web->FindSectionType(UString("WEBAB")));
    web->EditParameterValue(UString("A"), UString("11"), false);
    web->EditParameterValue(UString("B"), UString("22"), false);
    web->CacheKRUData();
    EXP_edit_exp(NULL_TAG, first->GetTiltAngle(), "10");
    EXP_edit_exp(NULL_TAG, first->GetOffset(), "4");
    FEATURE_RECORD* cut = nullptr;
    ASSERT_EQ(first->commit_feature(&cut), 0);
    // The first builder is gone before the second one is made; the second is handed nothing but
    // the face.
    first.reset();
    // at() throws if the cut has no top face, which fails the test instead of reading past the
    // end.
    const tag_t cutFace = FREC_ask_top_faces(cut).at(0);
    const std::string written = FaceText(cutFace, "VUZ_PARAMETER");
    ASSERT_NE(written.find("A = 11"), std::string::npos) << written;
    // The tilt entered as 10 is written under its label with two decimals. Checking this first
    // makes sure that the text compared at the end is not an empty one.
    ASSERT_NE(written.find("TILT = 10.00"), std::string::npos) << written;

    auto second = NewBuilder();
    // The second builder has no placement yet: inheriting needs only the face, and the placement
    // on the other bar is given afterwards.
    ASSERT_EQ(Inherit(second.get(), cutFace), 0);
    EXPECT_EQ(second->GetWebSketchData()->GetSectionType(),
              second->GetWebSketchData()->FindSectionType(UString("WEBAB")));
    EXPECT_EQ(CachedSheet(second->GetWebSketchData()).at("A"), "11");
    EXPECT_EQ(CachedSheet(second->GetWebSketchData()).at("B"), "22");
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(second->GetTiltAngle()), 10.0);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(second->GetOffset()), 4.0);
    EXPECT_EQ(second->GetLimitType(), JA_END_CUT_BUILDER_LimitTypes_Value);

    const tag_t other = SteelFx::MarkedFlatBar(100);
    second->GetPlacementFaces()->Add(PlateFx::FaceFacing(other, 0, 1, 0));
    second->GetPlacementEdge()->SetValue(PlateFx::EdgeBetween(other, {0, 1, 0}, {0, 0, -1}));
    FEATURE_RECORD* repeated = nullptr;
    ASSERT_EQ(second->commit_feature(&repeated), 0);
    ASSERT_NE(repeated, cut);
    for (tag_t face : FREC_ask_top_faces(repeated)) {
        EXPECT_EQ(FaceText(face, "VUZ_SIZE"), "WEBAB");
        // The whole text must be equal, so the order of the items and the number format have to
        // match as well as the values.
        EXPECT_EQ(FaceText(face, "VUZ_PARAMETER"), written);
        EXPECT_EQ(FaceText(face, "VUZ_PARAMETER2"), FaceText(cutFace, "VUZ_PARAMETER2"));
    }
    // Measures the tilt on the second bar's body, because the texts could agree even if the end
    // had not been turned.
    EXPECT_NEAR(SteelFx::EndTilt(repeated, SOLID_ask_kernel_body(other)), 10.0, 1e-6);
}

}  // namespace
