// The steel spreadsheet sub-builder and feature, driven by a journal: a
// committed feature under the test's own master imports the library sketch
// (marked and hidden), drives it from the chosen sheetRow, stores its properties
// and object attributes, and imports again only when the context attribute
// or the section type changes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../feature/block_feature.h"
#include "ship/no/ind/ShipJA_SteelFeatureSpreadsheetBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelFeatureSpreadsheetParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/endcuts/Ship_ISpreadsheetValidator.h"
#include "ship/no/ind/ja_features_ship_design_steel_feature_spreadsheet_builder_jam.h"
#include "ship/no/ind/rules/Ship_SteelFeatureSpreadsheetUtils.h"
#include "vemo/attr.h"
#include "vemo/builder.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature_slaves.h"
#include "vemo/journal.h"
#include "vemo/kru_spreadsheet.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/part_import.h"
#include "vemo/sketch.h"
#include "vemo/sketch_expressions.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/spreadsheet.h"
#include "vemo/text.h"
#include "vemo/update.h"

namespace fs = std::filesystem;
using namespace Vemo;
using Vemo::Ship::SteelFeatureSpreadsheetParms;
using Vemo::ShipJA::SteelFeatureSpreadsheetBuilder;
using Vemo::ShipJA::SteelFeatureSpreadsheetBuilderFactory;
using Vemo::Spreadsheet::Cell;
using Vemo::Spreadsheet::Sheet;

namespace {

using Row = std::vector<Cell>;
// Tests the steel spreadsheet sub-builder and the feature it commits on files written for each
// test: two library parts, a data workbook and a registration workbook. The context attribute and
// the section type choose a registration row; the row names the model to import and the data file
// whose values drive the sketch. A commit stores the choice and the values in the feature's
// parameters, and later updates work from those. Tests reach a builder through journal lines, its
// methods and the XJA_ exports. Builders are ended with JAX_destroy_builder, which also lets go of
// the shared registration table.
Row sheetRow(std::initializer_list<const char*> cells) {
    Row r;
    // A null pointer becomes a missing cell, which is not the same as the empty text that ""
    // gives.
    for (const char* c : cells) r.push_back(c ? Cell::Text(c) : Cell::Missing());
    return r;
}

class SteelSpreadsheet : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        // Process id and test name keep runs side by side out of each other's files.
        dir = fs::temp_directory_path() / ("steelsheet_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        const std::string d = dir.string();
        libraryPart("web.prt", 50);
        libraryPart("toe.prt", 9);
        // SIZE is the key of this sheet: choosing 200 brings HEIGHT 80, WIDTH 7 and GRADE B with
        // it, and without a choice the row of 100 applies.
        ASSERT_EQ(Vemo::Spreadsheet::WriteWorkbook(
                      (dir / "web_data.xlsx").string(),
                      {Sheet{"Web", {sheetRow({"PARAMETERS"}), sheetRow({"SIZE", "HEIGHT", "WIDTH", "GRADE"}),
                                     sheetRow({"4", "0", "0", "32"}), sheetRow({"100", "50", "5", "A"}),
                                     sheetRow({"200", "80", "7", "B"}), sheetRow({"END"})}}}),
                  0);
        const Row header = sheetRow({"Ship_No", "FEATURE_TYPE", "CONTEXT_ATTRIBUTE", "SECTION_TYPE", "MODEL", "MODEL_PATH",
                                "DATA", "DATA_PATH"});
        registration = (dir / "reg.xlsx").string();
        // With PLATE=A a Profile is offered FB and HP. The row with an empty context attribute is
        // the default, so another plate leaves FB alone. Pillar has no default row, so another
        // plate leaves it nothing. NONE stands for no data file.
        ASSERT_EQ(Vemo::Spreadsheet::WriteWorkbook(
                      registration,
                      {Sheet{"Reg_mm",
                             {header, sheetRow({"100", "Profile", "PLATE=A", "FB", "web.prt", d.c_str(), "web_data.xlsx", d.c_str()}),
                              sheetRow({"100", "Profile", "PLATE=A", "HP", "toe.prt", d.c_str(), "NONE", ""}),
                              sheetRow({"100", "Profile", "", "FB", "web.prt", d.c_str(), "web_data.xlsx", d.c_str()}),
                              sheetRow({"100", "Pillar", "PLATE=A", "HP", "toe.prt", d.c_str(), "NONE", ""})}}}),
                  0);
        PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", registration.c_str());
        work = PART_create_part((dir / "ship.prt").string(), PART_UNITS_METRIC);
        cm = PART_ask_cm_part_of_part_p(work);
        master = Fx::MakeBlock(cm, "10");
        context = OM_ask_object_tag(Fx::MakeBlock(cm, "5"));
        // Writes to the context block, so it has to come after the block is made.
        setPlate("A");
    }
    void TearDown() override {
        // Parts are closed before their files are removed.
        PART_close_all();
        // Set outside the fixture's own objects, so it would otherwise reach the next test.
        PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", "");
        fs::remove_all(dir);
    }

    // A library part holding one sketch feature whose sketch owns HEIGHT and WIDTH.
    void libraryPart(const char* leaf, int height) {
        // The new part becomes the work part, which is where the sketch calls, given no part,
        // create their geometry.
        PART_part* lib = PART_create_part((dir / leaf).string(), PART_UNITS_METRIC);
        tag_t libTag = OM_ask_object_tag(lib);
        double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, a[2] = {0, 0}, b[2] = {10, 0};
        tag_t sketch = SKETCH_create(o, x, y);
        SKETCH_add_line(sketch, a, b, false);
        // Added to the sketch rather than only to the part, since the tests later look the values
        // up among the sketch's own expressions.
        SKET_add_exp_to_sketch(sketch, EXP_create_exp(libTag, "HEIGHT", std::to_string(height).c_str(), "mm"));
        SKET_add_exp_to_sketch(sketch, EXP_create_exp(libTag, "WIDTH", "1", "mm"));
        SKETCH_create_feature(PART_ask_cm_part_of_part_p(lib), sketch);
        // Saved before closing, because the import reads the model from its file.
        PART_save(lib);
        PART_close(lib);
    }
    void setPlate(const char* value) { Attr::SetUserAttribute(context, "", "PLATE", Attr::Value(UString(value))); }

    SteelFeatureSpreadsheetParms* parmsOf(FEATURE_RECORD* record) {
        return dynamic_cast<SteelFeatureSpreadsheetParms*>(record->GetParms());
    }
    FEATURE_RECORD* slaveOf(FEATURE_RECORD* record) {
        std::vector<FEATURE_RECORD*> slaves = FREC_ask_slave_features(record);
        // Null unless there is exactly one slave, so an import that left the old sketch beside the
        // new one fails the test too.
        return slaves.size() == 1 ? slaves[0] : nullptr;
    }
    EXP_expression* drivenExpression(FEATURE_RECORD* slave, const char* sourceName) {
        // Compares the name the expression had in the library part, not the name it has after the
        // import.
        for (EXP_expression* e : SKET_ask_exps_of_sketch(SKETCH_ask_sketch_of_feature(OM_ask_object_tag(slave))))
            if (EXP_ask_import_source_name(e) == sourceName) return e;
        return nullptr;
    }
    std::string attribute(tag_t object, const char* title) {
        UString value;
        return Ship::SHIP_UTILS_GetAttributeValue(object, title, &value) ? value.str() : "(none)";
    }
    std::vector<std::string> stored(SteelFeatureSpreadsheetParms* parms, bool objectAttributes) {
        std::vector<std::string> out;
        // Either list comes out as NAME=value in stored order, so a comparison checks the order as
        // well.
        int n = objectAttributes ? parms->GetNumSpreadsheetObjectAttributes() : parms->GetNumSpreadsheetProperties();
        for (int i = 0; i < n; ++i) {
            Ship::SteelSpreadsheetData* d =
                objectAttributes ? parms->GetSpreadsheetObjectAttribute(i) : parms->GetSpreadsheetProperty(i);
            out.push_back(d->GetPropertyName().str() + "=" + d->GetPropertyValue().str());
        }
        return out;
    }
    // Runs journal lines on the builder, named by its tag.
    Journal::ReplayResult run(SteelFeatureSpreadsheetBuilder* builder, const std::string& lines) {
        // Gives for example Features.ShipDesign.SteelFeatureSpreadsheetBuilder(#123), which takes
        // the place of THIS.
        std::string object = "Features.ShipDesign.SteelFeatureSpreadsheetBuilder(#" +
                             std::to_string(OM_ask_object_tag(builder)) + ")";
        std::string text;
        std::size_t at = 0;
        while (at < lines.size()) {
            std::size_t end = lines.find('\n', at);
            // The last line may end without a newline; npos then takes the rest of the text.
            std::string line = lines.substr(at, end == std::string::npos ? std::string::npos : end - at);
            std::size_t dot = line.find("THIS");
            // Replaces the first THIS in a line, so a journal line must not use the word twice.
            if (dot != std::string::npos) line.replace(dot, 4, object);
            text += line + "\n";
            at = end == std::string::npos ? lines.size() : end + 1;
        }
        return Journal::ReplayText(text, "spreadsheet.jou");
    }

    fs::path dir;
    std::string registration;
    PART_part* work = nullptr;
    CM_part* cm = nullptr;
    FEATURE_RECORD* master = nullptr;
    tag_t context = NULL_TAG;
};

TEST_F(SteelSpreadsheet, ACommittedFeatureImportsDrivesAndKeepsItsSketch) {
    // Null for the record means a new feature; passing a record edits that one.
    SteelFeatureSpreadsheetBuilder* builder =
        SteelFeatureSpreadsheetBuilderFactory::Create(cm, nullptr, "Profile", "100", registration.c_str());
    ASSERT_NE(builder, nullptr);
    // Order matters: the context decides which section types exist, the section type decides which
    // data file is loaded, and the edit needs that data. The type is given as fb and still finds
    // FB.
    Journal::ReplayResult replay =
        run(builder, "THIS.SetContextEntity(contextentity=#" + std::to_string(context) +
                         ")\nTHIS.GetAvailableSectionTypes()\nTHIS.SetSectionType(strsectiontype=\"fb\")\n"
                         "THIS.EditPrimaryParameter(parametername=\"SIZE\", parametervalue=\"200\")\n"
                         "$feature = THIS.Commit()\n");
    ASSERT_EQ(replay.code, 0) << replay.message;
    // FB and HP from the two PLATE=A rows; the default row is not added to them.
    EXPECT_EQ(builder->GetAvailableSectionTypesCountNoUpdate(), 2);
    FEATURE_RECORD* record = FREC_ask_frec_of_object(builder->ask_committed_record());
    ASSERT_NE(record, nullptr);
    SteelFeatureSpreadsheetParms* parms = parmsOf(record);
    ASSERT_NE(parms, nullptr);
    EXPECT_EQ(parms->GetContextAttribute().str(), "PLATE=A");
    EXPECT_EQ(parms->GetSectionType().str(), "FB");
    // SIZE=200 alone was set; the rest came with its row.
    EXPECT_EQ(stored(parms, false), (std::vector<std::string>{"SIZE=200", "HEIGHT=80", "WIDTH=7", "GRADE=B"}));

    FEATURE_RECORD* slave = slaveOf(record);
    ASSERT_NE(slave, nullptr);
    tag_t sketch = parms->GetSketchTag();
    ASSERT_EQ(sketch, SKETCH_ask_sketch_of_feature(OM_ask_object_tag(slave)));
    EXPECT_EQ(attribute(sketch, "REUSE_CONTEXT_ATTRIBUTE"), "PLATE=A");
    EXPECT_EQ(attribute(sketch, "REUSE_SECTION_TYPE"), "FB");
    // Layer 271 lies outside the user layers 1 to 256.
    EXPECT_EQ(PART_ask_layer(sketch), 271);
    for (tag_t member : SKETCH_ask_geometry(sketch)) EXPECT_EQ(PART_ask_layer(member), 271);
    EXPECT_STREQ(EXP_ask_rhs(drivenExpression(slave, "HEIGHT")), "80") << "a value, not a formula";
    // The record and its parameters outlive the builder and are used further on.
    JAX_destroy_builder(builder);

    // Under its master the feature drives the sketch it has and writes the
    // spreadsheet's object attributes.
    FREC_add_slave_feature(master, record, false);
    // The update works on logged objects, so the record is logged by hand after the change of its
    // surroundings.
    UPDATE_log_object_to_update(OM_ask_object_tag(record));
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(slaveOf(record), slave) << "nothing changed: no new import";
    EXPECT_EQ(stored(parms, true), std::vector<std::string>{"GRADE=B"});
    EXPECT_FALSE(parms->GetSketchOutOfDate());

    // The context object loses its registered attribute: the default rows
    // register the same section, so the sketch comes anew with the stored
    // values.
    const tag_t oldSlave = OM_ask_object_tag(slave);
    setPlate("C");
    UPDATE_log_object_to_update(OM_ask_object_tag(record));
    ASSERT_EQ(UPDATE_do_update(), 0);
    FEATURE_RECORD* fresh = slaveOf(record);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(OM_ask_object_tag(fresh), oldSlave);
    EXPECT_EQ(TAG_ask_pointer_of_tag(oldSlave), nullptr) << "the old sketch is deleted";
    // PLATE=C has no row of its own, and the default it falls back to is recorded as NO_DATA.
    EXPECT_EQ(parms->GetContextAttribute().str(), "NO_DATA");
    EXPECT_EQ(attribute(parms->GetSketchTag(), "REUSE_CONTEXT_ATTRIBUTE"), "NO_DATA");
    // 80 and not the library's 50: the stored values drive the new sketch.
    EXPECT_EQ(EXP_ask_value_of_exp(drivenExpression(fresh, "HEIGHT")), 80);
    EXPECT_EQ(stored(parms, false), (std::vector<std::string>{"SIZE=200", "HEIGHT=80", "WIDTH=7", "GRADE=B"}));
}

// A registration workbook that can no longer be read is named, with the
// code of a workbook that failed to open, by a new sub-builder and by the
// update of a feature that follows it; the feature keeps its sketch.
TEST_F(SteelSpreadsheet, AnUnreadableRegistrationWorkbookIsNamedByTheBuilderAndTheUpdate) {
    SteelFeatureSpreadsheetBuilder* builder =
        SteelFeatureSpreadsheetBuilderFactory::Create(cm, nullptr, "Profile", "100", registration.c_str());
    builder->SetContextEntity(context);
    // The section type is set by index, so the name is looked up first; the index depends on the
    // context set before.
    builder->SetSectionType(builder->FindSectionType("FB"));
    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(builder->commit_feature(&record), 0);
    ASSERT_NE(record, nullptr);
    JAX_destroy_builder(builder);
    FREC_add_slave_feature(master, record, false);
    UPDATE_log_object_to_update(OM_ask_object_tag(record));
    ASSERT_EQ(UPDATE_do_update(), 0);
    const tag_t sketch = parmsOf(record)->GetSketchTag();
    ASSERT_NE(sketch, NULL_TAG);

    // The file still exists but is plain text, so opening it as a workbook fails.
    std::ofstream(registration, std::ios::trunc) << "Ship_No;FEATURE_TYPE\n100;Profile\n";
    // The table is shared and stays in memory; without this the next builder could work on the
    // rows already read.
    Ship::SteelFeatureRegistrationTable::Destroy();
    const std::string named = "Cannot open file " + registration + ".";
    try {
        SteelFeatureSpreadsheetBuilderFactory::Create(cm, nullptr, "Profile", "100", registration.c_str());
        ADD_FAILURE() << "a builder was made on an unreadable workbook";
    } catch (const Error::Exception& e) {
        EXPECT_EQ(e.askCode(), 3685262);
        EXPECT_EQ(std::string(e.askText()), named);
    }
    // A failed creation must not leave a holder of the table behind.
    EXPECT_EQ(Ship::SteelFeatureRegistrationTable::HolderCount(), 0);

    UPDATE_log_object_to_update(OM_ask_object_tag(record));
    // The update returns the code instead of throwing.
    EXPECT_EQ(UPDATE_do_update(), 3685262) << "the update cannot follow the workbook";
    EXPECT_EQ(parmsOf(record)->GetSketchTag(), sketch);
    // The tag alone could name a deleted object, so the pointer is checked as well.
    EXPECT_NE(TAG_ask_pointer_of_tag(sketch), nullptr);
}

TEST_F(SteelSpreadsheet, EditingWhenTheContextOffersNoSectionIsRefused) {
    SteelFeatureSpreadsheetBuilder* builder =
        SteelFeatureSpreadsheetBuilderFactory::Create(cm, nullptr, "Pillar", "100", registration.c_str());
    builder->SetContextEntity(context);
    ASSERT_EQ(builder->GetAvailableSectionTypesCount(), 1);
    // The only type offered, HP, has index 0.
    builder->SetSectionType(0);
    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(builder->commit_feature(&record), 0);
    JAX_destroy_builder(builder);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(stored(parmsOf(record), false).empty()) << "the row names no data file";

    setPlate("Z");  // no Pillar sheetRow for it, and no default rows
    try {
        // Handing over the record reads its context again: PLATE=Z matches no Pillar row, falls to
        // NO_DATA, and no section is left to offer.
        SteelFeatureSpreadsheetBuilderFactory::Create(cm, record, "Pillar", "100", registration.c_str());
        ADD_FAILURE() << "an edit without section types was accepted";
    } catch (const Error::Exception& e) {
        EXPECT_EQ(e.askCode(), 3685274);
        EXPECT_NE(std::string(e.askText()).find("'NO_DATA'"), std::string::npos) << e.askText();
    }
    EXPECT_EQ(Ship::SteelFeatureRegistrationTable::HolderCount(), 0);
}

TEST_F(SteelSpreadsheet, AFailedImportKeepsTheSketchInPlace) {
    SteelFeatureSpreadsheetBuilder* builder =
        SteelFeatureSpreadsheetBuilderFactory::Create(cm, nullptr, "Profile", "100", registration.c_str());
    builder->SetContextEntity(context);
    builder->SetSectionType(builder->FindSectionType("FB"));
    // True means a sketch came in, false that the one in place was kept.
    ASSERT_TRUE(builder->ImportSketch());
    EXPECT_FALSE(builder->ImportSketch()) << "the same section again imports nothing";
    ASSERT_EQ(builder->GetObjectCount(), 1);
    const tag_t imported = builder->GetObjectTag(0);

    fs::remove(dir / "toe.prt");  // the HP model is gone
    builder->RestoreKRUData();
    int index = builder->FindSectionType("HP");
    try {
        // Called past the builder on the builder's own data, to import HP while FB is in place.
        Ship::SteelFeatureSpreadsheetUtils_ImportSketch(builder->GetKRUData(), builder->GetRegData(), "PLATE=A", false,
                                                        UString(), index);
        ADD_FAILURE() << "a missing model was imported";
    } catch (const Error::Exception& e) {
        EXPECT_EQ(e.askCode(), 3685261);
    }
    EXPECT_EQ(builder->GetKRUData()->GetAssociatedObjects(), std::vector<tag_t>{imported});
    // A sketch already marked for deletion would go in this update, so the check comes after it.
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_NE(TAG_ask_pointer_of_tag(imported), nullptr) << "the sketch in place survives the next update";
    JAX_destroy_builder(builder);
}

// The section types offered as the builder's names them, through the export.
std::vector<std::string> OfferedSections(SteelFeatureSpreadsheetBuilder* builder) {
    // Stays -1 when the call fails without writing it, and the loop then does not run.
    int count = -1;
    TEXT_s** types = nullptr;
    EXPECT_EQ(XJA_STEEL_FEATURE_SPREADSHEET_BUILDER_GetAvailableSectionTypes(builder, &count, &types), 0);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(UString(types[i]).str());
        // The texts are TEXT objects and need TEXT_free; the array that holds them goes with
        // SM_free.
        TEXT_free(types[i]);
    }
    SM_free(types);
    return out;
}

// The live data's parameters as the export lists them: "NAME=value;".
std::string ListedValues(SteelFeatureSpreadsheetBuilder* builder) {
    int count = -1;
    Tooling::KRUParameterValue** parameters = nullptr;
    EXPECT_EQ(XJA_STEEL_FEATURE_SPREADSHEET_BUILDER_get_parameter_values(builder, &count, &parameters), 0);
    std::string out;
    for (int i = 0; i < count; ++i) out += parameters[i]->GetName().str() + "=" + parameters[i]->GetValue().str() + ";";
    // Only the array is released; the parameters belong to the spreadsheet data.
    SM_free(parameters);
    return out;
}

// The context attributes a caller names decide the section types offered;
// the list grows by one at its end and refuses an index beyond it.
TEST_F(SteelSpreadsheet, PossibleContextAttributesChooseTheSectionsOffered) {
    SteelFeatureSpreadsheetBuilder* builder =
        SteelFeatureSpreadsheetBuilderFactory::Create(cm, nullptr, "Profile", "100", registration.c_str());
    EXPECT_EQ(OfferedSections(builder), std::vector<std::string>{"FB"}) << "no context: the rows for any";
    // The count is set to 1 and index 1 is then written: an index equal to the count adds an
    // entry, which gives 2. PLATE=Z has no row, so the sections come from PLATE=A.
    Journal::ReplayResult replay =
        run(builder, "THIS.SetPossibleContextAttributeCount(possiblecontextattributecount=1)\n"
                     "THIS.SetPossibleContextAttribute(possiblecontextattributeindex=0, possiblecontextattribute=\"PLATE=Z\")\n"
                     "THIS.SetPossibleContextAttribute(possiblecontextattributeindex=1, possiblecontextattribute=\"PLATE=A\")\n"
                     "THIS.SetSectionType(strsectiontype=\"hp\")\n");
    ASSERT_EQ(replay.code, 0) << replay.message;
    EXPECT_EQ(builder->GetPossibleContextAttributeCount(), 2);
    EXPECT_EQ(OfferedSections(builder), (std::vector<std::string>{"FB", "HP"}));
    EXPECT_EQ(builder->GetSectionType(), 1) << "the name chose the second section";
    EXPECT_EQ(ListedValues(builder), "") << "its row names no data file";

    TEXT_p_t attribute = TEXT_create("PLATE=B");
    // With two entries, index 2 would append and 3 would leave a gap, so 3 is refused and the list
    // stays as it is.
    EXPECT_EQ(XJA_STEEL_FEATURE_SPREADSHEET_BUILDER_SetPossibleContextAttribute(builder, 3, attribute),
              OM_ERR_INDEX_OUT_OF_RANGE);
    TEXT_free(attribute);
    EXPECT_EQ(builder->GetPossibleContextAttributeCount(), 2);
    EXPECT_EQ(builder->GetPossibleContextAttribute(1).str(), "PLATE=A");
    // The index property chooses as the name did.
    ASSERT_EQ(run(builder, "THIS.SectionType = 0\n").code, 0);
    // FB loads its data file with the row of SIZE 100 chosen.
    EXPECT_EQ(ListedValues(builder), "SIZE=100;HEIGHT=50;WIDTH=5;GRADE=A;");
    JAX_destroy_builder(builder);
}

// The spreadsheet-data members: the imported sketch and its list, parameter
// edits that reach the sketch's expressions and the cached values, the
// cache and its restore, data of the caller's, and the reset.
TEST_F(SteelSpreadsheet, TheSpreadsheetDataMembersDriveTheImportedSketch) {
    SteelFeatureSpreadsheetBuilder* builder =
        SteelFeatureSpreadsheetBuilderFactory::Create(cm, nullptr, "Profile", "100", registration.c_str());
    ASSERT_EQ(run(builder, "THIS.SetContextEntity(contextentity=#" + std::to_string(context) +
                               ")\nTHIS.SetSectionType(strsectiontype=\"FB\")\n")
                  .code,
              0);
    int count = -1;
    // An address of the test's own shows that the call leaves the array pointer alone when it has
    // nothing to hand out, so tags must not be freed after a count of 0.
    tag_t untouched = 77;
    tag_t* tags = &untouched;
    ASSERT_EQ(XJA_STEEL_FEATURE_SPREADSHEET_BUILDER_GetImportedSketches(builder, &count, &tags), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(tags, &untouched) << "no array for no sketch";

    ASSERT_EQ(run(builder, "THIS.ImportSketch()\n").code, 0);
    ASSERT_EQ(XJA_STEEL_FEATURE_SPREADSHEET_BUILDER_GetImportedSketches(builder, &count, &tags), 0);
    ASSERT_EQ(count, 1);
    // Copied out before the array is freed.
    const tag_t imported = tags[0];
    SM_free(tags);
    FEATURE_RECORD* sketchFeature = FREC_ask_frec_of_object(imported);
    ASSERT_NE(sketchFeature, nullptr);
    EXPECT_EQ(EXP_ask_value_of_exp(drivenExpression(sketchFeature, "HEIGHT")), 50);

    // A key edit chooses the row, a plain edit sets one value; both reach
    // the sketch and the cached values.
    Journal::ReplayResult replay =
        run(builder, "THIS.EditPrimaryParameter(parametername=\"SIZE\", parametervalue=\"200\")\n"
                     "THIS.EditParameter(parametername=\"WIDTH\", parametervalue=\"9\")\n");
    ASSERT_EQ(replay.code, 0) << replay.message;
    // The key edit has to come first: it loads the whole row of 200, and coming second it would
    // put WIDTH back to 7.
    EXPECT_EQ(ListedValues(builder), "SIZE=200;HEIGHT=80;WIDTH=9;GRADE=B;");
    EXPECT_EQ(EXP_ask_value_of_exp(drivenExpression(sketchFeature, "HEIGHT")), 80);
    EXPECT_EQ(EXP_ask_value_of_exp(drivenExpression(sketchFeature, "WIDTH")), 9);
    ASSERT_EQ(builder->GetParamValueCount(), 4);
    // Values keep the order of the data sheet's columns, so index 2 is WIDTH.
    EXPECT_EQ(builder->GetParamValue(2).str(), "9");

    // The data changed behind the builder's back comes back from the cache;
    // cached again, it stays.
    Tooling::KRUSpreadsheetData* data = nullptr;
    ASSERT_EQ(XJA_STEEL_FEATURE_SPREADSHEET_BUILDER_GetSpreadsheetData(builder, &data), 0);
    ASSERT_EQ(data, builder->GetKRUData());
    // Edits the data without going through the builder, so the builder's cache still holds SIZE
    // 200.
    ASSERT_EQ(data->EditKeyParameter("SIZE", "100"), 0);
    ASSERT_EQ(run(builder, "THIS.RestoreSpreadsheetData()\n").code, 0);
    EXPECT_EQ(ListedValues(builder), "SIZE=200;HEIGHT=80;WIDTH=9;GRADE=B;");
    ASSERT_EQ(data->EditKeyParameter("SIZE", "100"), 0);
    // Cached first, the edited values are what the restore brings back.
    ASSERT_EQ(run(builder, "THIS.CacheSpreadsheetData()\nTHIS.RestoreSpreadsheetData()\n").code, 0);
    EXPECT_EQ(ListedValues(builder), "SIZE=100;HEIGHT=50;WIDTH=5;GRADE=A;");

    // Data of the caller's takes the place of the builder's, which ends, and
    // is loaded from the chosen row's data file.
    Tooling::KRUSpreadsheetData* fresh = nullptr;
    ASSERT_EQ(Tooling::AskToolingSessionInterface()->ConstructSpreadsheetData(&fresh), 0);
    // Ownership passes to the builder, which ends its old data. The pointer in data is stale from
    // here until it is asked for again.
    ASSERT_EQ(XJA_STEEL_FEATURE_SPREADSHEET_BUILDER_SetSpreadsheetData(builder, fresh), 0);
    ASSERT_EQ(XJA_STEEL_FEATURE_SPREADSHEET_BUILDER_GetSpreadsheetData(builder, &data), 0);
    EXPECT_EQ(data, fresh);
    EXPECT_EQ(fresh->GetNumParameters(), 4);
    // Setting the data it already has must not end that data.
    ASSERT_EQ(XJA_STEEL_FEATURE_SPREADSHEET_BUILDER_SetSpreadsheetData(builder, fresh), 0) << "the same data again";
    EXPECT_EQ(builder->GetKRUData(), fresh);

    // The reset takes the imported sketch away and loads the data file anew.
    ASSERT_EQ(run(builder, "THIS.ImportSketch()\n").code, 0);
    ASSERT_EQ(builder->GetObjectCount(), 1);
    ASSERT_EQ(run(builder, "THIS.ResetBuilderData()\n").code, 0);
    ASSERT_EQ(XJA_STEEL_FEATURE_SPREADSHEET_BUILDER_GetImportedSketches(builder, &count, &tags), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ListedValues(builder), "SIZE=100;HEIGHT=50;WIDTH=5;GRADE=A;");
    JAX_destroy_builder(builder);
}

// A sub-builder that the master below asks to change while the update runs,
// and the code it answered.
SteelFeatureSpreadsheetBuilder* s_changedDuringUpdate = nullptr;
tag_t s_entityDuringUpdate = NULL_TAG;
// Stays -1 if the master is not asked, which is no code the test accepts.
int s_codeDuringUpdate = -1;

// A master whose parameters recompute a spreadsheet value from its own
// geometry before the values are applied.
class ValidatingBlock : public Fx::Block, public Ship::ISpreadsheetValidator {
public:
    // The object manager supplies the memory and the object is built in place, so null memory
    // gives null. The constructor is protected, which leaves this as the way to make one.
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) ValidatingBlock(classId, context) : nullptr;
    }
    void ValidateAndUpdateParameters(std::vector<UString>& names, std::vector<UString>& values,
                                     Tooling::KRUSpreadsheetData* spreadsheet) override {
        EXPECT_NE(spreadsheet, nullptr);
        // The two vectors run in parallel: the value belonging to names[i] is changed in place in
        // values[i].
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == "WIDTH") values[i] = "9";
        if (s_changedDuringUpdate)
            s_codeDuringUpdate =
                XJA_STEEL_FEATURE_SPREADSHEET_BUILDER_SetContextEntity(s_changedDuringUpdate, s_entityDuringUpdate);
    }

protected:
    ValidatingBlock(int classId, void* context) : Block(classId, context) {}
};
int ValidatingBlockClassId = 0;

int validatingBlockClass() {
    // The base class has to be registered before a class that names it as its parent.
    Fx::RegisterBlock();
    // Static, so the class is registered once; the size callback must give the size of this class,
    // since Create builds into memory of that size.
    static OM::HostClassRegistration registration(
        "Test::ValidatingBlock", "Fx::Block", &ValidatingBlockClassId, OM::OM_CLASS_SUB_OBJECT, nullptr, 0,
        &ValidatingBlock::Create, [](void*) -> unsigned int { return sizeof(ValidatingBlock); });
    return ValidatingBlockClassId;
}

TEST_F(SteelSpreadsheet, AValidatingMasterChangesTheValuesThatReachTheSketch) {
    FEATURE_RECORD* validating = Fx::MakeBlock(cm, "10", nullptr, validatingBlockClass());
    SteelFeatureSpreadsheetBuilder* builder =
        SteelFeatureSpreadsheetBuilderFactory::Create(cm, nullptr, "Profile", "100", registration.c_str());
    builder->SetContextEntity(context);
    builder->SetSectionType(builder->FindSectionType("FB"));
    // The last argument marks an edit of the key, which selects the whole row.
    builder->EditParameterValue("SIZE", "200", true);
    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(builder->commit_feature(&record), 0);
    JAX_destroy_builder(builder);

    // A sub-builder is not changed from inside the update, only after it.
    SteelFeatureSpreadsheetBuilder* other =
        SteelFeatureSpreadsheetBuilderFactory::Create(cm, nullptr, "Profile", "100", registration.c_str());
    s_changedDuringUpdate = other;
    s_entityDuringUpdate = context;
    // As slave of the validating block, the record has its values passed to that block's
    // ValidateAndUpdateParameters during the update.
    FREC_add_slave_feature(validating, record, false);
    UPDATE_log_object_to_update(OM_ask_object_tag(record));
    ASSERT_EQ(UPDATE_do_update(), 0);
    // Cleared before the builder is destroyed, or a later update could call into it through the
    // static.
    s_changedDuringUpdate = nullptr;
    EXPECT_EQ(s_codeDuringUpdate, ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(other->GetContextEntity(), NULL_TAG);
    // The same call succeeds after the update, so the refusal came from its timing and not its
    // arguments.
    EXPECT_EQ(XJA_STEEL_FEATURE_SPREADSHEET_BUILDER_SetContextEntity(other, context), 0);
    EXPECT_EQ(other->GetContextEntity(), context);
    JAX_destroy_builder(other);
    FEATURE_RECORD* slave = slaveOf(record);
    ASSERT_NE(slave, nullptr);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(drivenExpression(slave, "WIDTH")), 9) << "the master's value";
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(drivenExpression(slave, "HEIGHT")), 80);
    EXPECT_EQ(stored(parmsOf(record), false), (std::vector<std::string>{"SIZE=200", "HEIGHT=80", "WIDTH=7", "GRADE=B"}))
        << "the stored values stay the user's";
}

// Without the customer default that names the registration workbook, the
// message says which default to set, not "Cannot open file .".
TEST_F(SteelSpreadsheet, AWorkbookNobodyNamedIsToldByItsCustomerDefault) {
    try {
        SteelFeatureSpreadsheetBuilderFactory::Create(cm, nullptr, "Profile", "100", "");
        FAIL() << "made without a workbook";
    } catch (const Error::Exception& e) {
        EXPECT_EQ(e.askCode(), Ship::REGISTRATION_ERR_FILE);
        // Searches for part of the message, so the rest of its wording may change.
        EXPECT_NE(e.askText().find("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN is not set"),
                  std::string::npos)
            << e.askText();
    }
}

TEST_F(SteelSpreadsheet, SubBuildersCompareBlindToCaseAndKeepATypeWithoutRows) {
    SteelFeatureSpreadsheetBuilder* first =
        SteelFeatureSpreadsheetBuilderFactory::Create(cm, nullptr, "Profile", "100", registration.c_str());
    SteelFeatureSpreadsheetBuilder* second =
        SteelFeatureSpreadsheetBuilderFactory::Create(cm, nullptr, "Profile", "100", registration.c_str());
    for (SteelFeatureSpreadsheetBuilder* b : {first, second}) {
        b->SetContextEntity(context);
        b->SetSectionType(b->FindSectionType("FB"));
    }
    // The sheet has A for this row, so the two builders differ in case alone.
    first->EditParameterValue("GRADE", "a", false);
    EXPECT_TRUE(first->IsEqual(second)) << "values differing in letter case only";
    second->EditParameterValue("GRADE", "Q", false);
    EXPECT_FALSE(first->IsEqual(second));

    Ship::SteelFeatureSpreadsheetData* data = first->GetRegData();
    // Refused without an exception: type and data stay as they were.
    first->ResetSteelType("Endcut_Toe");  // no rows for ship 100
    EXPECT_EQ(first->GetSteelType().str(), "Profile");
    // The same pointer, so the data was kept and not replaced.
    EXPECT_EQ(first->GetRegData(), data);
    first->ResetSteelType("Pillar");
    EXPECT_EQ(first->GetSteelType().str(), "Pillar");
    // The context with PLATE=A is still set, so Pillar is offered its HP row.
    EXPECT_EQ(first->GetAvailableSectionTypesCount(), 1);

    // Copies from the argument into second, which until here was a Profile.
    second->Copy(first);
    EXPECT_EQ(second->GetSteelType().str(), "Pillar");
    EXPECT_TRUE(second->IsEqual(first));
    JAX_destroy_builder(first);
    JAX_destroy_builder(second);
    // Zero after both are destroyed: each builder gives its hold on the table back.
    EXPECT_EQ(Ship::SteelFeatureRegistrationTable::HolderCount(), 0);
}

}  // namespace
