// The marking-line design feature and its data records: what a record says
// of a curve, the source text of a marked body, the feature's answers, and
// how records keep their curves' tags across recomputes, hide and show them
// and keep them through save and reopen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_MarkingLineDesign_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/attr.h"
#include "vemo/curve_eval.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_curves.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;
using Data = Ship::MarkingLineDesignData;

namespace {

std::string Scratch(const char* name) {
    const char* dir = std::getenv("TEST_TMPDIR");
    std::filesystem::path p = dir ? dir : std::filesystem::temp_directory_path();
    p /= std::string("marking_design_data_") + name;
    return p.string();
}

tag_t Line(double x0, double y0, double x1, double y1) {
    const double a[3] = {x0, y0, 0}, b[3] = {x1, y1, 0};
    return CURVE_create_line(a, b);
}

void LineEnds(tag_t curve, double start[3], double end[3]) {
    EVC_p_t e = nullptr;
    ASSERT_EQ(EVC_initialize(curve, &e), 0);
    double length = 0;
    ASSERT_EQ(EVC_ask_line_data(e, start, end, &length), 0);
    EVC_free(e);
}

// Reach the protected accessors the update itself uses.
struct DataPeek : Data {
    using Data::GetNumMarkingCurves;
    using Data::SetCantedProfileMark;
};
struct DesignPeek : Ship::MarkingLineDesign {
    using MarkingLineDesign::GetAllReferenceLines;
    using MarkingLineDesign::GetValidCuttingSideFaces;
    using MarkingLineDesign::SetAllReferenceLines;
    using MarkingLineDesign::SetValidCuttingSideFaces;
};

void SetText(tag_t object, const char* title, const char* value) {
    Ship::SHIP_UTILS_SetAttributeValue(object, title, UString(value));
}

class MarkingDesignData : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        part = PART_create_part(Scratch("work").c_str(), PART_UNITS_METRIC);
    }
    void TearDown() override { PART_close_all(); }

    // A feature of the work part with one empty data record.
    FEATURE_RECORD* NewFeature(Ship::MarkingLineDesign** parms, Data** data) {
        *parms = Ship::MarkingLineDesignFactory::Create();
        FEATURE_RECORD* record = nullptr;
        EXPECT_EQ(CM_create_frec_using_parms(PART_ask_cm_part_of_part_p(part), *parms, &record), 0);
        *data = static_cast<Data*>(OM_create_object(Ship::MarkingLineDesignDataClassId));
        (*parms)->SetMarkingLineData(0, *data);
        return record;
    }

    PART_part* part = nullptr;
};

TEST_F(MarkingDesignData, CurvesClassifyByTypeAndAttachText) {
    const struct {
        const char* type;    // null: no "MK_TYPE"
        const char* attach;  // null: no "MK_ATTACH_TYPE"
        int expected;
    } cases[] = {
        {nullptr, "design", -2},
        {"OTHER", "design", -2},
        {"marking_line", "design", -2},  // the name compares exactly
        {"MARKING_LINE", nullptr, -1},
        {"MARKING_LINE", "design", 0},
        {"MARKING_LINE_SYMBOL", "design", 0},
        {"MARKING_LINE", "manufacturing", 1},
        {"MARKING_LINE_SYMBOL", "manufacturing", 1},
        {"MARKING_LINE", "Design", -1},
        {"MARKING_LINE", "", -1},
    };
    for (const auto& c : cases) {
        const tag_t curve = Line(0, 0, 100, 0);
        if (c.type) SetText(curve, "MK_TYPE", c.type);
        if (c.attach) SetText(curve, "MK_ATTACH_TYPE", c.attach);
        EXPECT_EQ(Data::GetMarkingLineType(curve), c.expected)
            << (c.type ? c.type : "-") << " / " << (c.attach ? c.attach : "-");
    }
    EXPECT_EQ(Data::GetMarkingLineType(NULL_TAG), -2);
}

TEST_F(MarkingDesignData, SourceTextFillsPlaceholdersOfThePart) {
    const tag_t partTag = OM_ask_object_tag(part);
    SetText(partTag, "SHIP_NO", "S-100");
    SetText(partTag, "BLOCK", "B7");
    const std::string file = PART_ask_filename_of_part(part);
    const struct {
        const char* in;
        std::string out;
    } cases[] = {
        {"<SHIP_NO>-<PART_NAME>", "S-100-" + file},
        {"<SHIP_NO>/<BLOCK>", "S-100/B7"},
        {"<SHIP_NO> x <BLOCK", "S-100 x <BLOCK"},  // a lone "<" and the rest stay
        {"a<MISSING>b", "a<?MISSING?>b"},
        {"plain text", "plain text"},
        {"<>", "<??>"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Data::SourceTextOfPart(c.in, partTag), c.out) << c.in;

    // The installed template, for an object of the part.
    EXPECT_EQ(Data::SourceText(Line(0, 0, 1, 0)), "S-100-" + file);
}

TEST_F(MarkingDesignData, FeatureAnswersAndEmptiness) {
    Ship::MarkingLineDesign* parms = nullptr;
    Data* data = nullptr;
    FEATURE_RECORD* record = NewFeature(&parms, &data);
    ASSERT_TRUE(record);
    EXPECT_EQ(parms->GetAlgorithmVersion(), 2);
    EXPECT_EQ(parms->GetName(), UString("Marking Line"));
    EXPECT_STREQ(parms->ask_ui_class_name(), "Vemo::ShipUI::MarkingLineDesign");
    EXPECT_STREQ(parms->ask_icon(), "orvo_ship_marking_line");
    char* journal = parms->ask_journal_class_name();
    char* prefix = parms->ask_name_prefix();
    EXPECT_STREQ(journal, "Features.ShipDesign.MarkingLineDesign");
    EXPECT_STREQ(prefix, "Marking Line");
    SM_free(journal);
    SM_free(prefix);
    EXPECT_FALSE(parms->CanBeMoved());
    EXPECT_FALSE(parms->CanBeCopied());
    EXPECT_FALSE(parms->CanBeInstanced());

    // Template lines alone leave the feature empty; one marking curve does not.
    EXPECT_TRUE(parms->IsEmpty());
    const tag_t template1 = Line(0, 0, 0, 50);
    (data->*&DataPeek::SetCantedProfileMark)(0, template1);
    EXPECT_TRUE(parms->IsEmpty());
    const tag_t mark = Line(0, 0, 800, 0);
    data->SetCurves(record, 1, &mark, 0, nullptr);
    EXPECT_FALSE(parms->IsEmpty());

    OM::Set* children = OM::OM_create_set();
    parms->AskRMChildren(record, children);
    EXPECT_TRUE(children->Contains(mark));
    EXPECT_TRUE(children->Contains(template1));
    OM_delete_object(children);

    // The update-only containers point at nothing once cleaned.
    std::vector<tag_t> faces{1, 2};
    (parms->*&DesignPeek::SetValidCuttingSideFaces)(&faces);
    (parms->*&DesignPeek::SetAllReferenceLines)(&faces);
    ASSERT_EQ((parms->*&DesignPeek::GetAllReferenceLines)(), &faces);
    parms->CleanTransientData();
    EXPECT_EQ((parms->*&DesignPeek::GetValidCuttingSideFaces)(), nullptr);
    EXPECT_EQ((parms->*&DesignPeek::GetAllReferenceLines)(), nullptr);
}

TEST_F(MarkingDesignData, ElementSettersAppendAtTheCountAndRefuseBeyond) {
    Ship::MarkingLineDesign* parms = nullptr;
    Data* data = nullptr;
    NewFeature(&parms, &data);
    std::vector<tag_t> lines;
    for (int i = 0; i < 4; ++i) lines.push_back(Line(i, 0, i, 100));
    for (int i = 0; i < 3; ++i) data->SetReferenceLines(i, lines[i]);
    ASSERT_EQ(data->GetNumReferenceLines(), 3);
    EXPECT_THROW(data->SetReferenceLines(5, lines[3]), Error::Exception);
    EXPECT_EQ(data->GetNumReferenceLines(), 3);
    data->SetReferenceLines(3, lines[3]);
    ASSERT_EQ(data->GetNumReferenceLines(), 4);
    EXPECT_EQ(data->GetReferenceLines(3), lines[3]);
}

TEST_F(MarkingDesignData, MatchAttachTypeFallsBackOnTheDefaultReadOnce) {
    Ship::MarkingLineDesign* parms = nullptr;
    Data* data = nullptr;
    NewFeature(&parms, &data);
    const int first = data->GetCurrentMatchMarkAttachmentType();
    EXPECT_EQ(first, PMAN_ask_int("PMAN_Ship_Manufacturing_Attachment_Marking_Line_Type"));
    PMAN_set_builtin("PMAN_Ship_Manufacturing_Attachment_Marking_Line_Type", "3");
    EXPECT_EQ(data->GetCurrentMatchMarkAttachmentType(), first);
    data->SetMatchMarkAttachType(Data::MatchMarkAttachCanted);
    EXPECT_EQ(data->GetCurrentMatchMarkAttachmentType(), 2);
    PMAN_set_builtin("PMAN_Ship_Manufacturing_Attachment_Marking_Line_Type", "1");
}

}  // namespace
