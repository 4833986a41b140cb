// Parameters of placed standard parts: stored on the part's parameter
// object and read back, compared with and applied to the parameter
// spreadsheet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/stdparts/Ship_StdPartUtils.h"
#include "stdpart_fixture.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/kru_spreadsheet.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/tooling.h"

using namespace Vemo;
using namespace Vemo::Ship;

namespace {

int CodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (Error::Exception& e) {
        return e.askCode();
    }
    return 0;
}

std::vector<UString> Texts(std::initializer_list<const char*> texts) {
    std::vector<UString> out;
    for (const char* t : texts) out.push_back(UString(t));
    return out;
}

class StdPartParameters : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        folder = StdPartFx::ScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        path = folder + "/valve.prt";
        part = PART_create_part(path.c_str(), PART_UNITS_METRIC);
        apo = Tooling::APO_CreateShipStdPartObj(part);
    }
    void TearDown() override { PART_close_all(); }
    std::string folder, path;
    PART_part* part = nullptr;
    tag_t apo = NULL_TAG;
};

// Stored statuses lose the bits a dialog uses; a parameter driving an
// expression reads the expression's value, also after the part was saved,
// reopened and the expression edited.
TEST_F(StdPartParameters, SavedParametersComeBackFromTheReopenedPart) {
    EXP_expression* h = EXP_create_exp(OM_ask_object_tag(part), "H", "100", "mm");
    SHIP_STDPART_UTILS_save_spreadsheetdata(Texts({"H", "Material", "Thickness", "Kind"}),
                                            Texts({"100", "AH36", "12", "A"}),
                                            {OM_ask_object_tag(h), NULL_TAG, NULL_TAG, NULL_TAG},
                                            {0x47, 0x47, 0x20, 0x80}, apo);
    PART_save(part);
    PART_close_all();
    part = PART_open(path);
    apo = Tooling::APO_GetShipStdPartParamInPart(part);
    h = EXP_ask_local_exp_of_var(OM_ask_object_tag(part), "H");
    EXP_edit_exp(OM_ask_object_tag(part), h, "120");

    std::vector<UString> names, values;
    std::vector<tag_t> tags;
    std::vector<int> statuses;
    SHIP_STDPART_UTILS_read_spreadsheetdata_from_part(apo, names, values, tags, statuses);
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[2].str(), "Thickness");
    EXPECT_EQ(values[0].str(), "120");
    EXPECT_EQ(values[1].str(), "AH36");
    EXPECT_EQ(tags, (std::vector<tag_t>{OM_ask_object_tag(h), NULL_TAG, NULL_TAG, NULL_TAG}));
    EXPECT_EQ(statuses, (std::vector<int>{0x01, 0x01, 0x20, 0x80}));

    // Nothing for no object, or one without the arrays.
    names.clear();
    SHIP_STDPART_UTILS_read_spreadsheetdata_from_part(NULL_TAG, names, values, tags, statuses);
    PART_part* other = PART_create_part((folder + "/other.prt").c_str(), PART_UNITS_METRIC);
    SHIP_STDPART_UTILS_read_spreadsheetdata_from_part(Tooling::APO_CreateShipStdPartObj(other), names, values, tags,
                                                      statuses);
    EXPECT_TRUE(names.empty());
}

// The four arrays are one record: a status list of another length is
// refused before anything is stored (it was read past its end), and arrays
// stored unequal are refused when read.
TEST_F(StdPartParameters, UnequalArraysAreRefused) {
    EXPECT_EQ(CodeOf([&] {
                  SHIP_STDPART_UTILS_save_spreadsheetdata(Texts({"H", "T"}), Texts({"1", "2"}), {NULL_TAG, NULL_TAG},
                                                          {1}, apo);
              }),
              3685276);
    EXPECT_FALSE(Tooling::APO_ask_object(apo)->GetParamByName("PARAMNAME"));
    // Values or tags not as many as the names: nothing happens.
    SHIP_STDPART_UTILS_save_spreadsheetdata(Texts({"H", "T"}), Texts({"1"}), {NULL_TAG, NULL_TAG}, {1, 1}, apo);
    EXPECT_FALSE(Tooling::APO_ask_object(apo)->GetParamByName("PARAMNAME"));

    SHIP_STDPART_UTILS_save_spreadsheetdata(Texts({"H", "T"}), Texts({"1", "2"}), {NULL_TAG, NULL_TAG}, {1, 1}, apo);
    Tooling::APO_UpdateIntegerParam(apo, "PARAMSTATUS", {1});
    std::vector<UString> names, values;
    std::vector<tag_t> tags;
    std::vector<int> statuses;
    EXPECT_EQ(CodeOf([&] { SHIP_STDPART_UTILS_read_spreadsheetdata_from_part(apo, names, values, tags, statuses); }),
              3685276);
    EXPECT_TRUE(names.empty());
    EXPECT_STREQ(ERROR_decode(3685276), "Standard part parameters are not saved correctly.");
}

TEST_F(StdPartParameters, ValuesCompareAsTextsOrNumbers) {
    struct Case {
        const char *a, *b;
        bool equal;
    };
    const Case cases[] = {{"10", "10.0000000001", true}, {"abc", "ABC", true}, {"abc", "abd", false},
                          {"10", "10.001", false},       {"2*5", "10", true},  {"", "", true}};
    for (const Case& c : cases)
        EXPECT_EQ(SHIP_STDPART_UTILS_are_values_equals(UString(c.a), UString(c.b)), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(SHIP_STDPART_UTILS_get_rule_result_name(UString("Valve::Sizing::H")).str(), "H");
    EXPECT_EQ(SHIP_STDPART_UTILS_get_rule_result_name(UString("")).str(), "");
}

// The parameter spreadsheet: which values a parameter accepts, which rule
// results differ from it, and applying results (key parameters first).
TEST_F(StdPartParameters, RuleResultsAgainstTheSpreadsheet) {
    Tooling::KRUSpreadsheetData data;
    Tooling::KRUParameterValue* size = data.AddParameter(UString("SIZE"), Tooling::KRUParameterValue::STATUS_KEY);
    Tooling::KRUParameterValue* height = data.AddParameter(UString("Height"));
    Tooling::KRUParameterValue* only = data.AddParameter(UString("ONLY"), Tooling::KRUParameterValue::STATUS_KEY);
    Tooling::KRUParameterValue* fixed = data.AddParameter(UString("Fixed"), 0x20);
    for (const char* v : {"100", "200"}) size->AppendCell(Tooling::KRUSpreadSheetCell(UString(v)));
    for (const char* v : {"35", "70"}) height->AppendCell(Tooling::KRUSpreadSheetCell(UString(v)));
    for (const char* v : {"X", "X"}) only->AppendCell(Tooling::KRUSpreadSheetCell(UString(v)));
    for (const char* v : {"F", "F"}) fixed->AppendCell(Tooling::KRUSpreadSheetCell(UString(v)));
    only->SetValue(UString("X"));
    ASSERT_EQ(data.EditKeyParameter(UString("SIZE"), UString("100")), 0);

    EXPECT_TRUE(SHIP_STDPART_UTILS_is_kru_parameter_value_valid(&data, 0, UString("200.0")));
    EXPECT_FALSE(SHIP_STDPART_UTILS_is_kru_parameter_value_valid(&data, 0, UString("300")));
    EXPECT_TRUE(SHIP_STDPART_UTILS_is_kru_parameter_value_valid(&data, 2, UString("x")));
    EXPECT_FALSE(SHIP_STDPART_UTILS_is_kru_parameter_value_valid(&data, 2, UString("Y")));
    EXPECT_FALSE(SHIP_STDPART_UTILS_is_kru_parameter_value_valid(&data, 9, UString("1")));

    EXPECT_FALSE(SHIP_STDPART_UTILS_check_rule_result(&data, Texts({"size", "HEIGHT"}), Texts({"100", "35"})));
    EXPECT_TRUE(SHIP_STDPART_UTILS_check_rule_result(&data, Texts({"Height"}), Texts({"36"})));

    // The key parameter chooses its row before Height takes the result.
    SHIP_STDPART_UTILS_apply_parameters(&data, Texts({"Height", "SIZE", "R::S::Judgement", "Fixed"}),
                                        Texts({"72", "200", "OK", "G"}));
    EXPECT_EQ(size->GetCurrentValue().str(), "200");
    EXPECT_EQ(height->GetCurrentValue().str(), "72");
    EXPECT_EQ(fixed->GetCurrentValue().str(), "F");  // not written back
    EXPECT_EQ(CodeOf([&] { SHIP_STDPART_UTILS_apply_parameters(&data, Texts({"Width"}), Texts({"1"})); }), 3685266);
}

}  // namespace
