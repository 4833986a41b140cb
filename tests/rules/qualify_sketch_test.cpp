// Qualifying a library sketch part: the registration flags and the query
// map, a parameter workbook whose sheets row lists sheets (its own one too),
// the parameter data loaded with the legend images of all its sheets,
// the loops of a sketch, the role lines, and the role attributes the
// builder's commit writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_AnchorPoint_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_QualifySketchBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_qualify_sketch_builder_jam.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/rules/Ship_QualifySketchUtils.h"
#include "vemo/attr.h"
#include "vemo/builder.h"
#include "vemo/jam_list.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/text.h"
#include "vemo/error.h"
#include "vemo/journal.h"
#include "vemo/property.h"
#include "vemo/env.h"
#include "vemo/extrude.h"
#include "vemo/feature.h"
#include "vemo/part.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/spreadsheet.h"

namespace fs = std::filesystem;
using namespace Vemo;
using Ship::QualifySketchUtils;
using Spreadsheet::Cell;
using Spreadsheet::Sheet;

namespace {

// A null entry becomes a missing cell and any other a text cell, so a table can show both kinds of
// gap. Numbers are written as text too: "100" is a text cell.
std::vector<Cell> CellRow(std::initializer_list<const char*> cells) {
    std::vector<Cell> r;
    for (const char* c : cells) r.push_back(c ? Cell::Text(c) : Cell::Missing());
    return r;
}

// Points the registration setting at a workbook in a scratch directory and sets ship number 100,
// but writes no workbook. A test that wants one calls WriteRegistration; the others exercise the
// missing file.
class QualifySketch : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        dir = fs::temp_directory_path() / ("qualify_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        // Kept as the full path because the messages about a missing workbook are compared with
        // it, whereas the setting below goes through an environment variable.
        registration = (dir / "registration.xlsx").string();
        ::setenv("QUALIFY_TEST_DIR", dir.c_str(), 1);
        PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", "$QUALIFY_TEST_DIR/registration.xlsx");
        // Rows whose SHIP_NO is "100" are the ones that count as matched.
        PMAN_set_builtin("PMAN_Ship_Number", "100");
        part = PART_create_part((dir / "sketch.prt").string(), PART_UNITS_METRIC);
    }
    void TearDown() override {
        // Parts are closed before the directory that holds their files is removed.
        PART_close_all();
        // The settings made in SetUp are global, so they are put back before another test runs.
        PMAN_reset();
        fs::remove_all(dir);
    }
    // Can be called again within a test to replace the workbook, but a utils or builder object
    // notices only when it reads again. The assertion ends just this helper, so after a failed
    // write the calling test still runs on.
    void WriteRegistration(const std::vector<std::vector<Cell>>& rows) {
        Sheet s;
        s.name = "Reg_mm";
        s.rows = rows;
        ASSERT_EQ(Spreadsheet::WriteWorkbook(registration, {s}), 0);
    }
    // A sketch of its own feature in the work part.
    tag_t NewSketch() {
        // Named dir3 because dir is already the fixture's directory.
        double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, dir3[3] = {0, 0, 1};
        tag_t sketch = SKETCH_create(o, x, y);
        // A sketch needs a feature to belong to, so a small extrude record is made, included in
        // the model and then tied to the sketch, in that order.
        FEATURE_RECORD* record = EXTRUDE_create(0, dir3, "0", "10");
        CM_include_frec(record, false);
        SKETCH_set_feature(sketch, record);
        return sketch;
    }
    static void Rectangle(tag_t sketch, double x0, double y0, double x1, double y1) {
        double p[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        // The modulus closes the outline: for i = 3 the line runs from corner 3 back to corner 0.
        for (int i = 0; i < 4; ++i) SKETCH_add_line(sketch, p[i], p[(i + 1) % 4], false);
    }
    fs::path dir;
    std::string registration;
    PART_part* part = nullptr;
};

// The table has two rows for ship 100 and one whose ship number is "NO_DATA", so the flags are
// tested on a mixed column and the queries on repeated values.
TEST_F(QualifySketch, RegistrationFlagsAndQueries) {
    WriteRegistration({CellRow({"SHIP_NO", "FEATURE_TYPE", "SECTION_TYPE", "MODEL", "DATA"}),
                       CellRow({"100", "Profile", "FB", "fb.prt", "fb.xlsx"}),
                       CellRow({"100", "Profile", "HP", "hp.prt", ""}),
                       CellRow({"NO_DATA", "Pillar", "FB", "pfb.prt", nullptr})});
    QualifySketchUtils utils;
    EXPECT_EQ(utils.GetRegFileName().str(), registration);  // the variable expanded
    utils.ReadRegistrationSpreadsheet();
    EXPECT_TRUE(utils.GetIsValidRegFile());
    EXPECT_TRUE(utils.HasShipNo() && utils.HasFeatureType() && utils.HasSectionType() && utils.HasModelFileName() &&
                utils.HasParaFileName());
    // The header has no column for either path, so both flags must stay down although the file
    // itself is valid.
    EXPECT_FALSE(utils.HasModelPath() || utils.HasParaPath());
    // One matching row is enough; the third row's "NO_DATA" does not spoil it.
    EXPECT_TRUE(utils.IsShipNoMatched());
    EXPECT_FALSE(utils.IsShipNoEmpty() || utils.IsFeatureTypeEmpty() || utils.IsParaFileName());

    // In a query "?" marks the column whose values are wanted and the other entries are conditions
    // that must all hold. Exactly one "?" is required: with two, or with none, the result is
    // empty.
    struct Case {
        const char* what;
        std::map<UString, UString> query;
        std::vector<std::string> values;
    } cases[] = {
        {"a whole column", {{UString("SECTION_TYPE"), UString("?")}}, {"FB", "FB", "HP"}},
        {"one condition, any case",
         {{UString("FEATURE_TYPE"), UString("profile")}, {UString("SECTION_TYPE"), UString("?")}},
         {"FB", "HP"}},
        {"two conditions",
         {{UString("FEATURE_TYPE"), UString("Profile")}, {UString("MODEL"), UString("hp.prt")},
          {UString("SECTION_TYPE"), UString("?")}},
         {"HP"}},
        // The registration reader writes "NO_DATA" for an empty cell; a cell
        // that only repeats the column's name is dropped.
        {"empty cells", {{UString("DATA"), UString("?")}}, {"NO_DATA", "NO_DATA", "fb.xlsx"}},
        {"two wanted columns", {{UString("DATA"), UString("?")}, {UString("MODEL"), UString("?")}}, {}},
        {"no wanted column", {{UString("DATA"), UString("fb.xlsx")}}, {}},
    };
    for (const Case& c : cases) {
        std::multimap<UString, UString> out;
        // Two matching rows with the same value give two results, which is why the whole
        // SECTION_TYPE column yields FB twice.
        utils.QueryRecords(c.query, out);
        std::vector<std::string> got;
        for (const auto& e : out) got.push_back(e.second.str());
        // Order is not part of the rule, so both sides are compared sorted. Capitals sort before
        // small letters, hence "NO_DATA" ahead of "fb.xlsx" in the expected list.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.values) << c.what;
    }

    // Ship numbers that are all "NO_DATA" are neither matched nor empty.
    WriteRegistration({CellRow({"SHIP_NO", "FEATURE_TYPE"}), CellRow({"NO_DATA", "Profile"})});
    // The same object reads the new workbook, so a matched flag left from the first one would be
    // caught here.
    utils.ReadRegistrationSpreadsheet();
    EXPECT_FALSE(utils.IsShipNoMatched());
    EXPECT_FALSE(utils.IsShipNoEmpty());

    // Removing the file and reading again must lower the valid flag that the earlier reads had
    // raised.
    fs::remove(registration);
    utils.ReadRegistrationSpreadsheet();
    EXPECT_FALSE(utils.GetIsValidRegFile());
}

// The lists form a cycle: Main names itself, Loop and Extra, and Loop names Main and itself.
// Validation has to remember the sheets it has visited or it would not end.
TEST_F(QualifySketch, SheetsRowsAreFollowedEachSheetOnce) {
    std::string workbook = (dir / "data.xlsx").string();
    Sheet main, extra, loop;
    main.name = "Main";
    // PARAMETERS and END are here but BITMAP is not, so the bitmap flag can be raised only by
    // following the list to Extra.
    main.rows = {CellRow({"PARAMETERS"}), CellRow({"SHEETS"}), CellRow({"Main"}), CellRow({"Loop"}), CellRow({"Extra"}), CellRow({"END"})};
    loop.name = "Loop";
    loop.rows = {CellRow({"SHEETS"}), CellRow({"Main"}), CellRow({"Loop"})};
    extra.name = "Extra";
    extra.rows = {CellRow({"BITMAP"}), CellRow({"legend.bmp"})};
    ASSERT_EQ(Spreadsheet::WriteWorkbook(workbook, {main, loop, extra}), 0);
    QualifySketchUtils utils;
    utils.ValidateParameterSpreadsheet(UString(workbook));  // the first sheet
    EXPECT_TRUE(utils.GetHasParameter() && utils.GetHasEnd() && utils.GetHasBitmap());

    // The keyword flags add up over calls. Without clearing them the second validation would pass
    // on what the first one found.
    utils.ClearKeywordFlags();
    // The part after "::" chooses the starting sheet. Loop has none of the three keywords itself:
    // PARAMETERS and END come from Main, and BITMAP from Extra by way of Main.
    utils.ValidateParameterSpreadsheet(UString(workbook + "::Loop"));  // lists itself and Main
    EXPECT_TRUE(utils.GetHasParameter() && utils.GetHasEnd() && utils.GetHasBitmap());
}

TEST_F(QualifySketch, ParameterWorkbookLoadedWithTheLegendImagesOfEverySheet) {
    std::string workbook = (dir / "web.xlsx").string();
    // Two parameter columns, SIZE and HEIGHT, and two rows that count as members, 100/50 and
    // 200/80; the row directly below the names is not one of them. The sheet names Toe, which in
    // turn names Web.
    Sheet web{"Web", {CellRow({"PARAMETERS"}), CellRow({"SIZE", "HEIGHT"}), CellRow({"4", "0"}), CellRow({"100", "50"}),
                      CellRow({"200", "80"}), CellRow({"END"}), CellRow({"BITMAP"}), CellRow({"web.png"}), CellRow({"web2.png"}),
                      CellRow({"SHEETS"}), CellRow({"Toe"})}};
    // Its table has one column and one row. It must not replace or extend Web's table: what it
    // contributes is its legend image.
    Sheet toe{"Toe", {CellRow({"PARAMETERS"}), CellRow({"TOE"}), CellRow({"0"}), CellRow({"12"}), CellRow({"END"}), CellRow({"BITMAP"}),
                      CellRow({"/abs/toe.png"}), CellRow({"SHEETS"}), CellRow({"Web"})}};
    ASSERT_EQ(Spreadsheet::WriteWorkbook(workbook, {web, toe}), 0);
    QualifySketchUtils utils;
    // Only stores the name; the workbook is read by the next call.
    utils.SetParameterFileName(UString(workbook));
    utils.ReadParameterSpreadsheet();
    EXPECT_TRUE(utils.GetIsValidParaFile());
    // Two and two are the counts of Web alone. Toe's single parameter would make it 1 or 3 if the
    // tables were replaced or merged.
    EXPECT_EQ(utils.GetParameterTableData().GetNumParameters(), 2);
    EXPECT_EQ(utils.GetParameterTableData().GetMemberNum(), 2);
    std::vector<std::string> images;
    for (const UString& i : utils.GetLegendImages()) images.push_back(i.str());
    // A plain image name is taken relative to the workbook's directory, while an absolute one is
    // kept as it is. The starting sheet's images come first, then those of the sheets it lists.
    EXPECT_EQ(images, (std::vector<std::string>{(dir / "web.png").string(), (dir / "web2.png").string(),
                                                "/abs/toe.png"}));
    EXPECT_EQ(utils.GetNextImage().str(), (dir / "web2.png").string()) << "the first is the current one";
    EXPECT_TRUE(utils.GetHasParameter() && utils.GetHasEnd() && utils.GetHasBitmap());

    // Read again: the images are collected anew, not added to the old ones.
    utils.ReadParameterSpreadsheet();
    // Two images from Web and one from Toe; a list that was not emptied first would have six.
    EXPECT_EQ(utils.GetLegendImages().size(), 3u);
    EXPECT_EQ(utils.GetPrevImage().str(), (dir / "web.png").string());

    // A missing file: no data, no images, the file flagged.
    utils.SetParameterFileName(UString((dir / "missing.xlsx").string()));
    utils.ReadParameterSpreadsheet();
    EXPECT_FALSE(utils.GetIsValidParaFile());
    // The table held two parameters before this read, so a zero shows that a failed read also
    // drops the earlier data.
    EXPECT_EQ(utils.GetParameterTableData().GetNumParameters(), 0);
    EXPECT_TRUE(utils.GetLegendImages().empty());
    utils.SetParameterFileName(UString(""));
    utils.ReadParameterSpreadsheet();
    EXPECT_FALSE(utils.GetIsValidParaFile());
}

// The result is recorded per sketch in two places: a map from the sketch to whether it is a single
// loop, and a collection of sketches with geometry that cannot be judged. The spline ends up only
// in the second, so callers must not take a missing map entry for false.
TEST_F(QualifySketch, LoopsOfTheFirstSketch) {
    // A circle inside a rectangle still counts as one loop. Two rectangles do not, whether apart
    // or sharing the edge at x = 40, and neither does an open chain.
    struct Case {
        const char* what;
        std::function<void(tag_t)> draw;
        bool hasEntry, oneLoop;
        std::size_t invalid;
    } cases[] = {
        {"a rectangle", [](tag_t s) { Rectangle(s, 0, 0, 40, 20); }, true, true, 0},
        {"a rectangle around a circle",
         [](tag_t s) {
             Rectangle(s, 0, 0, 40, 20);
             double c[2] = {20, 10};
             SKETCH_add_arc(s, c, 5, 0, 2 * M_PI, false);
         },
         true, true, 0},
        {"two touching rectangles",
         [](tag_t s) {
             Rectangle(s, 0, 0, 40, 20);
             Rectangle(s, 40, 0, 80, 20);
         },
         true, false, 0},
        {"two rectangles apart",
         [](tag_t s) {
             Rectangle(s, 0, 0, 40, 20);
             Rectangle(s, 50, 0, 80, 20);
         },
         true, false, 0},
        {"an open chain",
         [](tag_t s) {
             double a[2] = {0, 0}, b[2] = {10, 0}, c[2] = {10, 10};
             SKETCH_add_line(s, a, b, false);
             SKETCH_add_line(s, b, c, false);
         },
         true, false, 0},
        {"a spline",
         [](tag_t s) {
             Rectangle(s, 0, 0, 40, 20);
             SKETCH_add_spline(s, {0, 0, 5, 5, 10, 0}, false);
         },
         false, false, 1},
    };
    // Each drawing gets a part of its own, so the one sketch found is the one just drawn. The loop
    // variable is a reference, which makes its distance from the array's start the row number used
    // in the file name.
    for (const Case& c : cases) {
        PART_part* p = PART_create_part((dir / (std::string("loops_") + std::to_string(&c - cases) + ".prt")).string(),
                                        PART_UNITS_METRIC);
        // The new part must be current before NewSketch, which creates its geometry in the work
        // part.
        CONTEXT_set_work_part(p);
        tag_t sketch = NewSketch();
        c.draw(sketch);
        QualifySketchUtils utils;
        utils.FindoutSketchBodies();
        ASSERT_EQ(utils.GetSketchBodies().size(), 1u) << c.what;
        // Finding the bodies also has a side effect: the first sketch becomes the active one.
        EXPECT_EQ(SKETCH_ask_active_sketch(), sketch) << c.what;
        utils.ValidateSketchCurves();
        auto entry = utils.GetIsSketchOnlyOneLoop().find(sketch);
        EXPECT_EQ(entry != utils.GetIsSketchOnlyOneLoop().end(), c.hasEntry) << c.what;
        // The iterator is tested again because a failed expectation above does not stop the test,
        // and reading the end iterator would.
        if (c.hasEntry && entry != utils.GetIsSketchOnlyOneLoop().end()) {
            EXPECT_EQ(entry->second, c.oneLoop) << c.what;
        }
        EXPECT_EQ(utils.GetInvalidGeoms().count(sketch), c.invalid) << c.what;
    }
}

// Runs the whole path for role lines: selections go into the builder, ValidateCurves turns them
// into flags on its utils object, and the commit writes them as attributes on the curves.
TEST_F(QualifySketch, RoleLinesAreCheckedAndWrittenOnCommit) {
    tag_t sketch = NewSketch();
    double a[2] = {0, 0}, b[2] = {40, 0}, c[2] = {40, 20}, d[2] = {0, 20}, centre[2] = {20, 10};
    tag_t base = SKETCH_add_line(sketch, a, b, false);
    tag_t side = SKETCH_add_line(sketch, b, c, false);
    tag_t top = SKETCH_add_line(sketch, c, d, false);  // drawn against the base line's sense
    tag_t mold = SKETCH_add_line(sketch, d, a, false);
    tag_t arc = SKETCH_add_arc(sketch, centre, 3, 0, 1, false);
    // Direction does not matter: base runs from (0,0) to (40,0) and top from (40,20) to (0,20),
    // opposite senses of the same axis.
    EXPECT_TRUE(QualifySketchUtils::Is2LineParallel(base, top));
    EXPECT_FALSE(QualifySketchUtils::Is2LineParallel(base, side));
    // A missing line is simply not parallel to anything; the call needs no guard in front of it.
    EXPECT_FALSE(QualifySketchUtils::Is2LineParallel(base, NULL_TAG));

    // Written before the builder exists, because creating the builder already reads the
    // registration.
    WriteRegistration({CellRow({"SHIP_NO", "FEATURE_TYPE", "SECTION_TYPE", "MODEL", "DATA"}),
                       CellRow({"100", "Profile", "FB", "fb.prt", "fb.xlsx"})});
    auto* builder = ShipJA::QualifySketchBuilderFactory::Create(part);
    // An arc is a wrong choice on purpose. The selection accepts it, and the fault shows only when
    // the curves are validated.
    builder->GetSelectBaseLine()->SetValue(arc);
    builder->GetSelectShearLine()->SetValue(top);
    builder->ValidateCurves();
    Ship::QualifySketchUtils* u = builder->GetUtils();
    // Having a line and having a valid one are separate flags: the arc raises the first and not
    // the second.
    EXPECT_TRUE(u->GetHasBaseLine() && u->GetHasShearLine());
    EXPECT_FALSE(u->GetIsValidBaseLine());
    EXPECT_FALSE(u->GetIsBaseShearLineParallel());  // not tried with an arc

    // Replaces the arc. The shear line chosen earlier stays selected, so the parallel check now
    // has two straight lines to compare.
    builder->GetSelectBaseLine()->SetValue(base);
    builder->GetSelectMoldLine()->SetValue(mold);
    // The same curve as the shear line. That works because the two roles are written under
    // different titles.
    builder->GetSelectTopLine()->SetValue(top);
    builder->ValidateCurves();
    EXPECT_TRUE(u->GetIsValidBaseLine());
    EXPECT_TRUE(u->GetIsBaseShearLineParallel());

    builder->commit();
    // Top appears twice: TOPLINE goes under MK_TYPE and SHEAR under MK_AXIS, so one line can carry
    // both without overwriting either.
    struct {
        tag_t curve;
        const char* title;
        const char* value;
    } written[] = {{base, "MK_TYPE", "BASELINE"}, {mold, "MK_TYPE", "MOLDINGLINE"},
                   {top, "MK_TYPE", "TOPLINE"},   {top, "MK_AXIS", "SHEAR"}};
    for (const auto& w : written) {
        UString value;
        EXPECT_TRUE(Ship::SHIP_UTILS_GetAttributeValue(w.curve, w.title, &value)) << w.value;
        EXPECT_EQ(value.str(), w.value);
    }
    // This line was given no role, so the commit must have left it alone. Null for the value asks
    // just whether the attribute exists.
    EXPECT_FALSE(Ship::SHIP_UTILS_GetAttributeValue(side, "MK_TYPE", nullptr));
    ASSERT_EQ(XJA_BUILDER_destroy(builder), 0);
    // Destroying the builder also ends the static state of the utils class and leaves no sketch
    // active, so a later builder does not start from this one's sketch.
    EXPECT_FALSE(QualifySketchUtils::GetInitStatus());
    EXPECT_EQ(SKETCH_ask_active_sketch(), NULL_TAG);
}

// The flags of a builder's checks as a journal reads them: through the
// builder's property owner.
std::string Flag(ShipJA::QualifySketchBuilder* b, const char* name) {
    // The property call hands over a value that has to be deleted, which the unique pointer does.
    std::unique_ptr<Property::Value> v(
        Property::GetPropertyOf(b, "Features.ShipDesign.QualifySketchBuilder", name));
    // An unknown property yields "(none)", so a misspelled or removed flag fails the comparison
    // instead of reading through null.
    return v ? v->ToText() : "(none)";
}

// Looks for the text anywhere in a line, over the whole log. Clear the log first, or a message
// from earlier work may satisfy it.
bool Logged(const std::string& text) {
    for (const std::string& line : Error::AskSystemLog())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// A qualification whose checks fail is refused with the code of the first
// failing check and writes no role attribute; a missing or unreadable
// workbook is logged with its name when it is read. Once every check passes
// the commit writes the roles.
TEST_F(QualifySketch, ACommitWhoseChecksFailIsRefusedAndNothingIsWritten) {
    tag_t sketch = NewSketch();
    double a[2] = {0, 0}, b[2] = {40, 0}, c[2] = {40, 20}, d[2] = {0, 20}, centre[2] = {20, 10};
    tag_t base = SKETCH_add_line(sketch, a, b, false);
    SKETCH_add_line(sketch, b, c, false);
    SKETCH_add_line(sketch, c, d, false);
    tag_t mold = SKETCH_add_line(sketch, d, a, false);
    tag_t arc = SKETCH_add_arc(sketch, centre, 3, 0, 1, false);

    // The parameter workbook, cut off halfway.
    const std::string parameters = (dir / "para.xlsx").string(), cut = (dir / "cut.xlsx").string();
    Sheet sheet{"Para", {CellRow({"PARAMETERS"}), CellRow({"SIZE"}), CellRow({"4"}), CellRow({"100"}), CellRow({"END"})}};
    ASSERT_EQ(Spreadsheet::WriteWorkbook(parameters, {sheet}), 0);
    // A copy cut to half its size exists but cannot be read. That separates "Cannot open file"
    // from the "Cannot find file" given for an absent one.
    fs::copy_file(parameters, cut);
    fs::resize_file(cut, fs::file_size(cut) / 2);

    // Empties the log before the builder is created, since creation is what logs the missing
    // registration.
    Error::ClearSystemLog();
    auto* builder = ShipJA::QualifySketchBuilderFactory::Create(part);  // no registration workbook yet
    EXPECT_TRUE(Logged("Cannot find file " + registration + ".")) << "the missing registration is logged";
    builder->GetUtils()->SetParameterFileName(UString(cut));
    builder->GetUtils()->ReadParameterSpreadsheet();
    EXPECT_TRUE(Logged("Cannot open file " + cut + ".")) << "the cut parameter workbook is logged";
    builder->GetSelectBaseLine()->SetValue(base);
    builder->GetSelectMoldLine()->SetValue(arc);
    // Validation only sets the flags; with all this wrong it still returns normally, and the
    // refusal is left to the commit.
    builder->ValidateCurves();
    EXPECT_EQ(Flag(builder, "IsValidRegFile"), "false");
    EXPECT_EQ(Flag(builder, "IsValidParaFile"), "false");
    EXPECT_EQ(Flag(builder, "IsValidBaseLine"), "true");
    EXPECT_EQ(Flag(builder, "IsValidMoldLine"), "false");

    // Turns the exception of a refused commit into its code and text, and a commit that goes
    // through into code 0, so both outcomes can be compared in the same way.
    auto refusal = [&]() -> std::pair<int, std::string> {
        try {
            JAX_commit_builder(builder);
        } catch (const Error::Exception& e) {
            return {e.askCode(), e.askText()};
        }
        return {0, ""};
    };
    // Looks at the correctly chosen base line as well: one failing check must hold back every
    // role, not just the faulty one.
    auto expectNothingWritten = [&](const char* when) {
        for (tag_t curve : {base, mold, arc})
            EXPECT_FALSE(Ship::SHIP_UTILS_GetAttributeValue(curve, "MK_TYPE", nullptr)) << when;
    };
    EXPECT_EQ(refusal(), (std::pair<int, std::string>{3685261, "Cannot find file " + registration + "."}));
    expectNothingWritten("without a registration workbook");

    WriteRegistration({CellRow({"SHIP_NO", "FEATURE_TYPE", "SECTION_TYPE", "MODEL", "DATA"}),
                       CellRow({"100", "Profile", "FB", "fb.prt", "para.xlsx"})});
    // The builder keeps the flag of its last read, so a workbook written later counts only after a
    // reload.
    builder->ReloadRegisterSpreadSheet();
    EXPECT_EQ(Flag(builder, "IsValidRegFile"), "true");
    // The registration's row names para.xlsx, yet the refusal still names the cut file: the reload
    // does not replace a parameter file name that was set by hand.
    EXPECT_EQ(refusal(), (std::pair<int, std::string>{3685268, "Cannot open file " + cut + "."}));
    expectNothingWritten("with a cut parameter workbook");

    builder->GetUtils()->SetParameterFileName(UString(parameters));
    builder->GetUtils()->ReadParameterSpreadsheet();
    EXPECT_EQ(Flag(builder, "IsValidParaFile"), "true");
    EXPECT_EQ(refusal().first, 3685909) << "an arc is no mold line";
    expectNothingWritten("with an arc for the mold line");

    // ValidateCurves is not called again after this, and still the commit succeeds. The commit
    // therefore judges the selections as they are now, not the flags left by the last validation.
    builder->GetSelectMoldLine()->SetValue(mold);
    EXPECT_EQ(refusal().first, 0);
    UString value;
    EXPECT_TRUE(Ship::SHIP_UTILS_GetAttributeValue(mold, "MK_TYPE", &value));
    EXPECT_EQ(value.str(), "MOLDINGLINE");
    ASSERT_EQ(XJA_BUILDER_destroy(builder), 0);
}

// A journal reads the checks as properties, and its commit of a sketch whose
// registration workbook is missing fails on that line with the workbook's name.
TEST_F(QualifySketch, AJournalReadsTheChecksAndItsFailingCommitStops) {
    Journal::ReplayResult r = Journal::ReplayText(
        "$q = Features.ShipCollection(@work).CreateQualifySketchBuilder()\n"
        "$q.IsValidRegFile\n$q.IsValidParaFile\n$q.IsBaseShearLineParallel\n"
        "$q.Commit()\n$q.Destroy()\n",
        "qualify.jou");
    EXPECT_EQ(r.code, 3685261);
    EXPECT_EQ(r.line, 5) << r.message;
    EXPECT_NE(r.message.find(registration), std::string::npos) << r.message;
}

// The attribute methods mark any object through a qualify-sketch builder of
// the journal: a categorised attribute (the name given is not used), a plain
// one that names its object, and their removal, which takes an anchor
// point's name along with its marking. The part is saved and read back.
TEST_F(QualifySketch, AttributesGoOnAndComeOffObjectsAndAnAnchorPointLosesItsName) {
    const double at[3] = {0, 0, 0}, normal[3] = {0, 0, 1};
    // The last object is handled separately from the first three: its attributes get a category.
    // Creation order matters, because the saved part is read back in that order.
    struct Object {
        const char* what;
        tag_t tag;
    } objects[] = {{"anchor", POINT_create(at)},
                   {"other point", POINT_create(at)},
                   {"plane", DPLANE_create(at, normal)},
                   {"categorised", POINT_create(at)}};
    // Writes an object into the journal text as "#" followed by its tag, which is how the script
    // refers to objects made outside it.
    auto ref = [&](int i) { return "#" + std::to_string(objects[i].tag); };
    std::string text = "$q = Features.ShipCollection(@work).CreateQualifySketchBuilder()\n";
    // The first entry differs in case from the last, and the removal has to treat both as the same
    // marking.
    const char* markings[] = {"Anchor_Point", "OTHER", "ANCHOR_POINT"};
    for (int i = 0; i < 3; ++i)
        text += "$q.AssignAttribute(entity=" + ref(i) + ", category=null, title=\"MK_TYPE\", value=\"" + markings[i] +
                "\", attrType=3, objname=\"Heel\")\n";
    // Marked twice under the category Section. MK_SIZE has to survive and MK_TYPE has to go, so
    // the removals that follow can be told apart.
    text += "$q.AssignAttribute(entity=" + ref(3) +
            ", category=\"Section\", title=\"MK_SIZE\", value=\"12\", attrType=1, objname=\"Unused\")\n"
            "$q.AssignAttribute(entity=" + ref(3) +
            ", category=\"Section\", title=\"MK_TYPE\", value=\"ANCHOR_POINT\", attrType=3, objname=null)\n";
    // Without a category the type given does not choose: the string marking goes.
    for (int i = 0; i < 3; ++i)
        text += "$q.RemoveAttribute(entity=" + ref(i) + ", category=null, title=\"MK_TYPE\", attrType=1)\n";
    // A category the object's attribute does not have takes nothing off.
    text += "$q.RemoveAttribute(entity=" + ref(3) + ", category=\"Other\", title=\"MK_SIZE\", attrType=1)\n"
            "$q.RemoveAttribute(entity=" + ref(3) + ", category=\"Section\", title=\"MK_TYPE\", attrType=3)\n"
            "$q.Destroy()\n";
    Journal::ReplayResult r = Journal::ReplayText(text, "attributes.jou");
    ASSERT_EQ(r.code, 0) << r.message;

    // The same objects in the saved part, in the order they were made.
    const std::string path = PART_ask_filename_of_part(part);
    PART_save(part);
    PART_close(part);
    // The member is assigned again because the old part is closed. The tags in the objects table
    // belong to it too, so the objects are looked up anew.
    part = PART_open(path);
    std::vector<tag_t> points = OBJ_ask_objects_of_type(part, OBJ_TYPE_POINT);
    std::vector<tag_t> planes = OBJ_ask_objects_of_type(part, OBJ_TYPE_DATUM_PLANE);
    ASSERT_EQ(points.size(), 3u);
    ASSERT_EQ(planes.size(), 1u);
    // Puts the objects back in the order of the table above. Points and planes come as two lists,
    // so the plane goes third and the last point, points[2], is the categorised one.
    const tag_t reopened[] = {points[0], points[1], planes[0], points[2]};
    struct Want {
        const char* name;
        bool marked;
    } wanted[] = {{"", false}, {"Heel", false}, {"Heel", false}, {"", false}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(objects[i].what);
        EXPECT_EQ(OBJ_ask_name(reopened[i]).str(), wanted[i].name);
        EXPECT_EQ(Attr::HasUserAttribute(reopened[i], "MK_TYPE", Attr::TYPE_STRING), wanted[i].marked);
    }
    Attr::UserAttribute size;
    // Proves two things: the removal with the category Other took nothing off, and the text "12"
    // given with attrType 1 was stored as an integer.
    ASSERT_TRUE(Attr::GetUserAttribute(reopened[3], "MK_SIZE", Attr::TYPE_INTEGER, &size));
    EXPECT_EQ(size.category.str(), "Section");
    EXPECT_EQ(size.value.GetInteger(), 12);
}

// What the attribute methods refuse with -1, changing nothing, and an
// attribute type the host does not know.
TEST_F(QualifySketch, AttributeMethodsRefuseMissingInput) {
    auto* builder = ShipJA::QualifySketchBuilderFactory::Create(part);
    const tag_t q = OM_ask_object_tag(builder);
    const double at[3] = {0, 0, 0};
    const tag_t point = POINT_create(at);
    TEXT_p_t title = TEXT_create("MK_TYPE"), value = TEXT_create("ANCHOR_POINT"), name = TEXT_create("Heel");
    // Marks and names the point beforehand. Without that, a refused call that changed something
    // could not be told from one that did nothing.
    Attr::SetUserAttribute(point, "", "MK_TYPE", Attr::Value(UString("ANCHOR_POINT")));
    OBJ_set_name(point, "Toe");
    // Each row leaves out one required input and keeps the others valid, so the refusal can only
    // come from the one left out.
    struct Case {
        const char* what;
        tag_t entity;
        const TEXT_s *title, *value;
    } assigns[] = {{"no object", NULL_TAG, title, value}, {"no title", point, nullptr, value}, {"no value", point, title, nullptr}};
    for (const Case& c : assigns)
        EXPECT_EQ(XJA_QUALIFY_SKETCH_BUILDER_AssignAttribute(q, c.entity, nullptr, c.title, c.value, 3, name), -1) << c.what;
    // The removal needs an object and a title; without either it gives the same -1 as the
    // assignment.
    EXPECT_EQ(XJA_QUALIFY_SKETCH_BUILDER_RemoveAttribute(q, NULL_TAG, nullptr, title, 3), -1);
    EXPECT_EQ(XJA_QUALIFY_SKETCH_BUILDER_RemoveAttribute(q, point, nullptr, nullptr, 3), -1);
    // Everything is present here and only the type, 9, is unknown, so the code is the host's and
    // not -1.
    EXPECT_EQ(XJA_QUALIFY_SKETCH_BUILDER_AssignAttribute(q, point, nullptr, title, value, 9, name), ERROR_INVALID_ARGUMENT);
    // The assignment was asked to name the point "Heel". Still finding "Toe" shows that a refused
    // call does not get as far as the name.
    EXPECT_EQ(OBJ_ask_name(point).str(), "Toe");
    EXPECT_TRUE(Attr::HasUserAttribute(point, "MK_TYPE", Attr::TYPE_STRING));
    // The texts were created here and the methods do not take them over, so they are freed once
    // after the last call.
    for (TEXT_p_t t : {title, value, name}) TEXT_free(t);
    JAX_destroy_builder(builder);
}

// Every new anchor point is a new object of the builder's part; the model
// list takes only what the caller appends.
TEST_F(QualifySketch, NewAnchorPointsAreTheCallersToAppend) {
    auto* builder = ShipJA::QualifySketchBuilderFactory::Create(part);
    // Names the existing builder by its tag, so the journal and the C++ code below work on the
    // same object.
    const std::string q = "Features.ShipDesign.QualifySketchBuilder(#" + std::to_string(OM_ask_object_tag(builder)) + ")";
    // Two points are created but only $b is appended; that difference is what the counts of 2 and
    // 1 below rest on.
    Journal::ReplayResult r = Journal::ReplayText("$a = " + q + ".CreateNewAnchorPoint()\n$b = " + q +
                                                      ".CreateNewAnchorPoint()\n$list = " + q +
                                                      ".ModelList\n$list.Append(object=$b)\n",
                                                  "anchors.jou");
    ASSERT_EQ(r.code, 0) << r.message;
    // Finds the points in the part itself and not through the builder, so the one that was never
    // appended is found as well.
    std::vector<OM::Object*> anchors =
        OM::OM_ask_partition_objects_of_class(PART_ask_partition(part), ShipJA::AnchorPoint::ThisClassId);
    ASSERT_EQ(anchors.size(), 2u);
    for (OM::Object* a : anchors) EXPECT_EQ(static_cast<ShipJA::AnchorPoint*>(a)->ask_owning_part(), part);
    const std::vector<tag_t> listed = builder->GetModelList()->GetItems();
    ASSERT_EQ(listed.size(), 1u);
    // The order of the class query is not relied on, so the listed point may be either of the two.
    EXPECT_TRUE(listed[0] == OM_ask_object_tag(anchors[0]) || listed[0] == OM_ask_object_tag(anchors[1]));
    JAX_destroy_builder(builder);
}

// The command methods take the builder by its tag: the null tag, a deleted
// builder and an object of another class are refused, each with its code.
TEST_F(QualifySketch, CommandMethodsRefuseTagsOfNoLiveBuilder) {
    // These commands share one signature, the builder's tag alone, so a table of pointers covers
    // them. A new command of that form belongs in this list.
    int (*const commands[])(tag_t) = {
        XJA_QUALIFY_SKETCH_BUILDER_OpenRegistrationSpreadSheetToEdit, XJA_QUALIFY_SKETCH_BUILDER_ReloadRegisterSpreadSheet,
        XJA_QUALIFY_SKETCH_BUILDER_OpenPartFile,         XJA_QUALIFY_SKETCH_BUILDER_ValidateCurves,
        XJA_QUALIFY_SKETCH_BUILDER_ValidateSketchCurves, XJA_QUALIFY_SKETCH_BUILDER_ValidatePartAttributes,
        XJA_QUALIFY_SKETCH_BUILDER_OpenParameterSpreadSheetToEdit, XJA_QUALIFY_SKETCH_BUILDER_ReloadParameterSpreadSheet,
        XJA_QUALIFY_SKETCH_BUILDER_ValidateParameterSpreadSheet, XJA_QUALIFY_SKETCH_BUILDER_ReloadTable,
        XJA_QUALIFY_SKETCH_BUILDER_UpdateSketch,         XJA_QUALIFY_SKETCH_BUILDER_PreviewLeftImage,
        XJA_QUALIFY_SKETCH_BUILDER_PreviewRightImage};
    auto* gone = ShipJA::QualifySketchBuilderFactory::Create(part);
    // Taken before the destruction, as the pointer cannot be asked afterwards. The tag remains a
    // number that once meant a builder, which is the case to be tested.
    const tag_t deleted = OM_ask_object_tag(gone);
    ASSERT_EQ(XJA_BUILDER_destroy(gone), 0);
    TEXT_p_t title = TEXT_create("MK_TYPE");
    // The codes differ so that a caller can tell what went wrong: no tag at all, a tag whose
    // object is deleted, or a live object of the wrong class, here the part.
    const struct {
        const char* what;
        tag_t tag;
        int code;
    } cases[] = {{"null tag", NULL_TAG, ERROR_NULL_PTR},
                 {"deleted builder", deleted, OM_ERR_DELETED_TAG},
                 {"another object", OM_ask_object_tag(part), OM_ERR_BAD_OBJECT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto command : commands) EXPECT_EQ(command(c.tag), c.code);
        // Called apart from the table because it takes more arguments. Object and title are valid,
        // so the builder's tag is the only thing left to refuse.
        EXPECT_EQ(XJA_QUALIFY_SKETCH_BUILDER_RemoveAttribute(c.tag, OM_ask_object_tag(part), nullptr, title, 3), c.code);
    }
    TEXT_free(title);
}

// The registration reload and the curve check through a journal: the
// builder's flags follow the workbook and the picked role line.
TEST_F(QualifySketch, AJournalReloadsTheRegistrationAndChecksTheRoleLines) {
    tag_t sketch = NewSketch();
    double a[2] = {0, 0}, b[2] = {40, 0}, centre[2] = {20, 10};
    const tag_t base = SKETCH_add_line(sketch, a, b, false);
    const tag_t arc = SKETCH_add_arc(sketch, centre, 3, 0, 1, false);
    auto* builder = ShipJA::QualifySketchBuilderFactory::Create(part);
    const std::string q = "Features.ShipDesign.QualifySketchBuilder(#" + std::to_string(OM_ask_object_tag(builder)) + ")";
    EXPECT_EQ(Flag(builder, "IsValidRegFile"), "false");
    WriteRegistration({CellRow({"SHIP_NO", "FEATURE_TYPE", "SECTION_TYPE", "MODEL", "DATA"}),
                       CellRow({"100", "Profile", "FB", "fb.prt", "fb.xlsx"})});
    // One wrong and one right selection, so that the check is seen to judge each line separately.
    builder->GetSelectTopLine()->SetValue(arc);
    builder->GetSelectBaseLine()->SetValue(base);
    // The last two commands, the part attributes and the table, have no flag checked here; it is
    // enough that they run without stopping the journal.
    Journal::ReplayResult r = Journal::ReplayText(q + ".ReloadRegisterSpreadSheet()\n" + q + ".ValidateCurves()\n" + q +
                                                      ".ValidatePartAttributes()\n" + q + ".ReloadTable()\n",
                                                  "checks.jou");
    ASSERT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(Flag(builder, "IsValidRegFile"), "true");
    EXPECT_EQ(Flag(builder, "IsValidBaseLine"), "true");
    // The invalid top line lowers its flag but stops nothing: the replay above ended with code 0.
    // Only a commit turns a failed check into an error.
    EXPECT_EQ(Flag(builder, "IsValidTopLine"), "false") << "an arc is no role line";
    JAX_destroy_builder(builder);
}

}  // namespace
