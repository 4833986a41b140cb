// The marking-line design feature and its data records: what a record says
// of a curve, the source text of a marked body, the feature's answers, and
// how records keep their curves' tags across recomputes, hide and show them
// and keep them through save and reopen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_MarkingLineDesign_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/marking/MarkingLineUtils.h"
#include "vemo/attr.h"
#include "vemo/body_features.h"
#include "vemo/body_topology.h"
#include "vemo/feature_body.h"
#include "vemo/curve_eval.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_curves.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/occurrence.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;
using Data = Ship::MarkingLineDesignData;

namespace {

// TEST_TMPDIR wins when it is set; the system's temporary directory is asked for only otherwise.
// The path depends on the name alone, so two calls with the same name give the same file, which is
// how a test finds the part it saved before.
std::string Scratch(const char* name) {
    const char* dir = std::getenv("TEST_TMPDIR");
    std::filesystem::path p = dir ? dir : std::filesystem::temp_directory_path();
    p /= std::string("marking_design_data_") + name;
    return p.string();
}

// The line lies in the plane z = 0, which is why ExpectLine can compare x and y alone.
tag_t Line(double x0, double y0, double x1, double y1) {
    const double a[3] = {x0, y0, 0}, b[3] = {x1, y1, 0};
    return CURVE_create_line(a, b);
}

// The ends come back through the arrays because the ASSERT macros work only in a function that
// returns void. A failed one leaves this function but not the calling test.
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
    using Data::SetProfileBody;
};
// A using declaration makes the protected name public here, yet &DesignPeek::X still has the type
// of a pointer to a member of MarkingLineDesign. The tests can therefore apply it with ->* to a
// plain feature, with no cast to DesignPeek and no object of that type.
struct DesignPeek : Ship::MarkingLineDesign {
    using MarkingLineDesign::GetAllReferenceLines;
    using MarkingLineDesign::GetValidCuttingSideFaces;
    using MarkingLineDesign::SetAllReferenceLines;
    using MarkingLineDesign::SetValidCuttingSideFaces;
};

// Passing "" still sets the attribute, with an empty value. A test that needs the attribute to be
// absent has to skip the call.
void SetText(tag_t object, const char* title, const char* value) {
    Ship::SHIP_UTILS_SetAttributeValue(object, title, UString(value));
}

// Each test starts with a new metric part and ends with all parts closed, so other parts a test
// makes or reopens need no cleaning up of their own. Values set with PMAN_set_builtin are not put
// back here, so a test that depends on one sets it first.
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
        // The checks here are EXPECT because this function returns a value and ASSERT would not
        // compile. After a failure it therefore goes on, and a caller that cannot work without a
        // record has to test what it gets.
        EXPECT_EQ(CM_create_frec_using_parms(PART_ask_cm_part_of_part_p(part), *parms, &record), 0);
        EXPECT_EQ(CM_include_frec(record, false), 0);
        *data = static_cast<Data*>(OM_create_object(Ship::MarkingLineDesignDataClassId));
        (*parms)->SetMarkingLineData(0, *data);
        return record;
    }

    // Tests that close and reopen the part must assign the new pointer here, since the old one
    // dies with PART_close_all and NewFeature reads this member.
    PART_part* part = nullptr;
};

// The type is judged before the attachment. A curve whose "MK_TYPE" is missing or unknown gives -2
// even with a valid "MK_ATTACH_TYPE"; a marking line with a missing or unknown attachment gives
// -1; "design" gives 0 and "manufacturing" 1.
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
        // A new curve for each case keeps the attributes of one row from showing up in the next.
        const tag_t curve = Line(0, 0, 100, 0);
        // A null entry leaves the attribute off the curve, which is a different case from the row
        // that sets it to an empty string.
        if (c.type) SetText(curve, "MK_TYPE", c.type);
        if (c.attach) SetText(curve, "MK_ATTACH_TYPE", c.attach);
        EXPECT_EQ(Data::GetMarkingLineType(curve), c.expected)
            << (c.type ? c.type : "-") << " / " << (c.attach ? c.attach : "-");
    }
    // No curve at all is answered like a curve that is no marking line, without raising.
    EXPECT_EQ(Data::GetMarkingLineType(NULL_TAG), -2);
}

// A closed placeholder is replaced by the part attribute of that name, and <PART_NAME> by the
// part's file name. A name the part lacks is kept between question marks, so "a<MISSING>b" becomes
// "a<?MISSING?>b" and the gap stays visible in the text.
TEST_F(MarkingDesignData, SourceTextFillsPlaceholdersOfThePart) {
    const tag_t partTag = OM_ask_object_tag(part);
    SetText(partTag, "SHIP_NO", "S-100");
    SetText(partTag, "BLOCK", "B7");
    // Asking the part for its file name keeps the expected texts independent of the directory
    // Scratch picked.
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
        {"<>", "<?\?>"},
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
    // These two answers are strings the caller owns and has to release with SM_free, unlike the
    // class name and icon above, which are compared in place.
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
    // With a count of zero the symbol array may be null.
    data->SetCurves(record, 1, &mark, 0, nullptr);
    EXPECT_FALSE(parms->IsEmpty());

    // The template line does not count for IsEmpty, but it is still a child of the feature, so the
    // set must hold both kinds of curve. The caller makes the set and deletes it.
    OM::Set* children = OM::OM_create_set();
    parms->AskRMChildren(record, children);
    EXPECT_TRUE(children->Contains(mark));
    EXPECT_TRUE(children->Contains(template1));
    OM_delete_object(children);

    // The update-only containers point at nothing once cleaned.
    std::vector<tag_t> faces{1, 2};
    (parms->*&DesignPeek::SetValidCuttingSideFaces)(&faces);
    (parms->*&DesignPeek::SetAllReferenceLines)(&faces);
    // The getter returns the very address that was set: the feature keeps a pointer and no copy of
    // the vector. The vector must therefore outlive its use, and CleanTransientData drops the
    // pointer before that ends. Only addresses are compared, so the numbers in the vector need not
    // be tags of real objects.
    ASSERT_EQ((parms->*&DesignPeek::GetAllReferenceLines)(), &faces);
    parms->CleanTransientData();
    EXPECT_EQ((parms->*&DesignPeek::GetValidCuttingSideFaces)(), nullptr);
    EXPECT_EQ((parms->*&DesignPeek::GetAllReferenceLines)(), nullptr);
}

// An index equal to the count appends, and one beyond it raises and changes nothing. With three
// lines stored, index 5 is refused and the count stays 3; index 3 then brings it to 4. No gap can
// arise in the list this way.
TEST_F(MarkingDesignData, ElementSettersAppendAtTheCountAndRefuseBeyond) {
    Ship::MarkingLineDesign* parms = nullptr;
    Data* data = nullptr;
    NewFeature(&parms, &data);
    std::vector<tag_t> lines;
    // Four lines are made but only three stored, so the same fourth line serves for the refused
    // call and for the accepted one.
    for (int i = 0; i < 4; ++i) lines.push_back(Line(i, 0, i, 100));
    for (int i = 0; i < 3; ++i) data->SetReferenceLines(i, lines[i]);
    ASSERT_EQ(data->GetNumReferenceLines(), 3);
    EXPECT_THROW(data->SetReferenceLines(5, lines[3]), Error::Exception);
    EXPECT_EQ(data->GetNumReferenceLines(), 3);
    data->SetReferenceLines(3, lines[3]);
    ASSERT_EQ(data->GetNumReferenceLines(), 4);
    EXPECT_EQ(data->GetReferenceLines(3), lines[3]);
}

// A record with no attachment type of its own answers with the PMAN default and remembers it. A
// type set on the record takes precedence over the remembered one.
TEST_F(MarkingDesignData, MatchAttachTypeFallsBackOnTheDefaultReadOnce) {
    Ship::MarkingLineDesign* parms = nullptr;
    Data* data = nullptr;
    NewFeature(&parms, &data);
    const int first = data->GetCurrentMatchMarkAttachmentType();
    EXPECT_EQ(first, PMAN_ask_int("PMAN_Ship_Manufacturing_Attachment_Marking_Line_Type"));
    // The default changes after the first answer. Were it read again, the next call would give 3.
    PMAN_set_builtin("PMAN_Ship_Manufacturing_Attachment_Marking_Line_Type", "3");
    EXPECT_EQ(data->GetCurrentMatchMarkAttachmentType(), first);
    data->SetMatchMarkAttachType(Data::MatchMarkAttachCanted);
    EXPECT_EQ(data->GetCurrentMatchMarkAttachmentType(), 2);
    // The fixture does not undo PMAN values, so the 3 set above must not be left for whatever runs
    // next in the process.
    PMAN_set_builtin("PMAN_Ship_Manufacturing_Attachment_Marking_Line_Type", "1");
}

}  // namespace

namespace {

struct Segment {
    double x0, y0, x1, y1;
};

// The tags come back in the order of the segments, and the tests rely on that when they compare
// curve i with segment i.
std::vector<tag_t> Lines(const std::vector<Segment>& segments) {
    std::vector<tag_t> out;
    for (const Segment& s : segments) out.push_back(Line(s.x0, s.y0, s.x1, s.y1));
    return out;
}

// The ends are compared in order, so the same line drawn the other way round fails.
void ExpectLine(tag_t curve, const Segment& s) {
    double a[3], b[3];
    LineEnds(curve, a, b);
    EXPECT_NEAR(a[0], s.x0, 1e-9);
    EXPECT_NEAR(a[1], s.y0, 1e-9);
    EXPECT_NEAR(b[0], s.x1, 1e-9);
    EXPECT_NEAR(b[1], s.y1, 1e-9);
}

// SetCurves pairs old and new curves by position. Each stored curve that has a partner keeps its
// tag and takes over the new geometry and attributes, so whatever refers to the tag stays valid.
// New curves left over are stored under their own tags, and old ones left over are condemned.
TEST_F(MarkingDesignData, RecomputesKeepTheTagsOfStoredCurves) {
    const std::vector<Segment> first{{0, 0, 800, 0}, {0, 12, 800, 12}, {0, 24, 800, 24}};
    const struct {
        const char* name;
        std::vector<Segment> next;
        // This is the smaller of the old and new counts: with 3 old curves, 2 new ones keep 2
        // tags, and 4 new ones keep 3 and add the fourth.
        size_t oldKept;  // the first old tags that stay, in order
    } cases[] = {
        {"unchanged", first, 3},
        {"fewer", {{0, 5, 700, 5}, {0, 17, 700, 17}}, 2},
        {"more", {{0, 1, 900, 1}, {0, 2, 900, 2}, {0, 3, 900, 3}, {0, 4, 900, 4}}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ship::MarkingLineDesign* parms = nullptr;
        Data* data = nullptr;
        FEATURE_RECORD* record = NewFeature(&parms, &data);
        std::vector<tag_t> old = Lines(first);
        data->SetCurves(record, 3, old.data(), 0, nullptr);
        // The record is still empty at the first call, so there is nothing to pair with and the
        // given tags are stored as they are.
        ASSERT_EQ(data->MarkingCurves(), old);
        for (tag_t t : old) EXPECT_EQ(es_dcurve_ask_feature(t), OM_ask_object_tag(record));

        std::vector<tag_t> fresh = Lines(c.next);
        // Only the type is set, so the curve at position 0 must answer -1 afterwards. If the
        // attribute stayed behind on the new curve, the kept old one would answer -2.
        SetText(fresh[0], "MK_TYPE", "MARKING_LINE");
        data->SetCurves(record, static_cast<int>(fresh.size()), fresh.data(), 0, nullptr);
        const std::vector<tag_t> now = data->MarkingCurves();
        ASSERT_EQ(now.size(), c.next.size());
        for (size_t i = 0; i < now.size(); ++i) {
            // In the case "more", positions 0 to 2 hold old tags and position 3 holds fresh[3]. In
            // "fewer", positions 0 and 1 hold old tags and old[2] is dropped.
            EXPECT_EQ(now[i], i < c.oldKept ? old[i] : fresh[i]) << i;
            ExpectLine(now[i], c.next[i]);
            EXPECT_EQ(es_dcurve_ask_feature(now[i]), OM_ask_object_tag(record)) << i;
        }
        // The new curve's attributes went over with its geometry.
        EXPECT_EQ(Data::GetMarkingLineType(now[0]), -1);
        // This loop has work only in the case "fewer", where it checks old[2]. The dropped curve
        // is condemned and put on the hidden layer but not destroyed at once, so its tag can still
        // be asked.
        for (size_t i = c.next.size(); i < old.size(); ++i) {
            EXPECT_EQ(RM_ask_condemned_state(old[i]), 1) << i;
            EXPECT_EQ(PART_ask_layer(old[i]), Data::kHiddenLayer) << i;
        }
    }
}

// Here the same tags are both the stored and the new curves. Treating them as replaced would
// condemn curves the record goes on holding.
TEST_F(MarkingDesignData, RecomputeWithTheStoredCurvesThemselvesKeepsThem) {
    Ship::MarkingLineDesign* parms = nullptr;
    Data* data = nullptr;
    FEATURE_RECORD* record = NewFeature(&parms, &data);
    std::vector<tag_t> curves = Lines({{0, 0, 10, 0}, {0, 1, 10, 1}});
    const tag_t symbol = Line(0, 0, 0, 5);
    data->SetCurves(record, 2, curves.data(), 1, &symbol);
    // Symbols follow the marking curves in the one list, so the order of the two arguments shows
    // in the result.
    ASSERT_EQ(data->MarkingCurves(), (std::vector<tag_t>{curves[0], curves[1], symbol}));
    // A symbol count of zero drops the stored symbol, although the two marking curves stay the
    // same.
    data->SetCurves(record, 2, curves.data(), 0, nullptr);
    EXPECT_EQ(data->MarkingCurves(), curves);
    EXPECT_EQ(RM_ask_condemned_state(symbol), 1);
    EXPECT_EQ(RM_ask_condemned_state(curves[0]), 0);
}

// Hiding moves a curve to layer 257, condemns it and keeps its former layer in an attribute on the
// curve. Showing reverses all three.
TEST_F(MarkingDesignData, HiddenCurvesGoToLayer257AndBack) {
    Ship::MarkingLineDesign* parms = nullptr;
    Data* data = nullptr;
    FEATURE_RECORD* record = NewFeature(&parms, &data);
    std::vector<tag_t> curves = Lines({{0, 0, 10, 0}, {0, 1, 10, 1}});
    // The layers differ so that putting both curves back on one common layer would be noticed.
    PART_set_layer(curves[0], 5);
    PART_set_layer(curves[1], 41);
    data->SetCurves(record, 2, curves.data(), 0, nullptr);

    data->DisplayData(false);
    for (tag_t c : curves) {
        EXPECT_EQ(PART_ask_layer(c), 257);
        EXPECT_EQ(RM_ask_condemned_state(c), 1);
    }
    // Hidden twice: the first layer stays the one to go back to.
    data->DisplayData(false);
    // Had the second hide noted the layer the curves were then on, both would come back to 257
    // instead of 5 and 41.
    data->DisplayData(true);
    EXPECT_EQ(PART_ask_layer(curves[0]), 5);
    EXPECT_EQ(PART_ask_layer(curves[1]), 41);
    for (tag_t c : curves) {
        EXPECT_EQ(RM_ask_condemned_state(c), 0);
        // The note of the old layer goes when the curve is shown, so a later hide cannot pick up a
        // stale one.
        EXPECT_FALSE(Attr::HasUserAttribute(c, "MK_SOURCE_ORIGINAL_LAYER", Attr::TYPE_INTEGER));
    }
    // Showing a curve that is not hidden leaves it on its layer.
    data->DisplayData(true);
    EXPECT_EQ(PART_ask_layer(curves[0]), 5);
    EXPECT_EQ(PART_ask_layer(curves[1]), 41);
}

// Deleting takes the curves from the record, condemns them and cuts their links to the feature.
// The feature counts as empty again once its only record holds no marking curve.
TEST_F(MarkingDesignData, DeletingCurvesEmptiesTheRecord) {
    Ship::MarkingLineDesign* parms = nullptr;
    Data* data = nullptr;
    FEATURE_RECORD* record = NewFeature(&parms, &data);
    std::vector<tag_t> curves = Lines({{0, 0, 10, 0}, {0, 1, 10, 1}});
    data->SetCurves(record, 2, curves.data(), 0, nullptr);
    data->DeleteCurves();
    EXPECT_TRUE(data->MarkingCurves().empty());
    for (tag_t c : curves) {
        EXPECT_EQ(RM_ask_condemned_state(c), 1);
        EXPECT_EQ(es_dcurve_ask_num_links(c), 0);
    }
    EXPECT_TRUE(parms->IsEmpty());
}

// A curve that cannot be deleted (gone from the part behind the record's
// back) is reported, but every other curve and label still goes: none stays
// in the part linked to the feature yet no longer stored by it.
TEST_F(MarkingDesignData, DeletingGoesOnPastAFailingEntryAndRaisesAfterwards) {
    Ship::MarkingLineDesign* parms = nullptr;
    Data* data = nullptr;
    FEATURE_RECORD* record = NewFeature(&parms, &data);
    // Both ways of deleting are run on the same record, which is possible because the first pass
    // leaves its list empty. Labels set with SetPMIMark are kept among the canted profile marks,
    // hence the other accessor.
    for (bool labels : {false, true}) {
        std::vector<tag_t> curves = Lines({{0, 0, 10, 0}, {0, 1, 10, 1}, {0, 2, 10, 2}});
        if (labels) {
            data->SetPMIMark(record, 3, curves.data());
        } else {
            data->SetCurves(record, 3, curves.data(), 0, nullptr);
        }
        const std::vector<tag_t> stored = labels ? data->CantedProfileMarks() : data->MarkingCurves();
        ASSERT_EQ(stored.size(), 3u);
        // The object goes without the record being told, so the record still holds a tag with
        // nothing behind it. The first entry is chosen on purpose: a loop that stopped at the
        // failure would leave both later curves untouched.
        OM_delete_object(TAG_ask_pointer_of_tag(stored[0]));
        if (labels) {
            EXPECT_THROW(data->DeletePMISymbol(), Error::Exception);
            EXPECT_TRUE(data->CantedProfileMarks().empty());
        } else {
            EXPECT_THROW(data->DeleteCurves(), Error::Exception);
            EXPECT_TRUE(data->MarkingCurves().empty());
        }
        // Counting starts at 1 because stored[0] no longer exists and cannot be asked.
        for (int i = 1; i < 3; ++i) {
            EXPECT_EQ(RM_ask_condemned_state(stored[i]), 1) << (labels ? "label " : "curve ") << i;
            EXPECT_EQ(es_dcurve_ask_num_links(stored[i]), 0) << (labels ? "label " : "curve ") << i;
        }
    }
}

// PostUpdate finds or makes both reference sets by their PMAN names and puts the ordinary curves
// in each. A curve marked as a linked copy goes to the hidden layer instead.
TEST_F(MarkingDesignData, PostUpdateFilesCurvesAndHidesLinkedCopies) {
    PMAN_set_builtin("PMAN_Ship_Manufacturing_Marking_Line_Reference_Set_Name", "MARKING_LINES");
    PMAN_set_builtin("PMAN_Ship_Manufacturing_Marking_Line_Marked_Reference_Set_Name", "MARKED_PLATES");
    Ship::MarkingLineDesign* parms = nullptr;
    Data* data = nullptr;
    FEATURE_RECORD* record = NewFeature(&parms, &data);
    std::vector<tag_t> curves = Lines({{0, 0, 10, 0}, {0, 1, 10, 1}});
    SetText(curves[1], "MK_SOURCE_FERREL_LINKED", "YES");
    data->SetCurves(record, 2, curves.data(), 0, nullptr);
    data->PostUpdate(record);
    for (const char* name : {"MARKING_LINES", "MARKED_PLATES"}) {
        const tag_t set = OCC_find_ref_set_by_name(part, name);
        ASSERT_NE(set, NULL_TAG) << name;
        // The whole member list is compared, which also proves that the linked copy, curves[1], is
        // in neither set.
        EXPECT_EQ(REFSET_ask_members(set), std::vector<tag_t>{curves[0]}) << name;
    }
    EXPECT_EQ(PART_ask_layer(curves[1]), 257);
    // The mark is used up by PostUpdate and must be gone from the curve afterwards.
    EXPECT_FALSE(Attr::HasUserAttribute(curves[1], "MK_SOURCE_FERREL_LINKED", Attr::TYPE_STRING));
}

// Two names that differ only by case count as one set, made under the first name. The lookup
// itself does tell case apart, so finding nothing under the second spelling shows that no second
// set was made.
TEST_F(MarkingDesignData, PostUpdateFillsOneSetWhenNamesDifferByCase) {
    PMAN_set_builtin("PMAN_Ship_Manufacturing_Marking_Line_Reference_Set_Name", "MARKING_LINES");
    PMAN_set_builtin("PMAN_Ship_Manufacturing_Marking_Line_Marked_Reference_Set_Name", "Marking_Lines");
    Ship::MarkingLineDesign* parms = nullptr;
    Data* data = nullptr;
    FEATURE_RECORD* record = NewFeature(&parms, &data);
    std::vector<tag_t> curves = Lines({{0, 0, 10, 0}});
    data->SetCurves(record, 1, curves.data(), 0, nullptr);
    data->PostUpdate(record);
    ASSERT_NE(OCC_find_ref_set_by_name(part, "MARKING_LINES"), NULL_TAG);
    EXPECT_EQ(OCC_find_ref_set_by_name(part, "Marking_Lines"), NULL_TAG);
}

TEST_F(MarkingDesignData, SaveReopenAndRecomputeKeepTheCurves) {
    const std::string path = Scratch("reopen.prt");
    {
        // These pointers are kept in a block of their own because they die with PART_close_all,
        // and the code after reopening must look everything up anew.
        Ship::MarkingLineDesign* parms = nullptr;
        Data* data = nullptr;
        FEATURE_RECORD* record = NewFeature(&parms, &data);
        std::vector<tag_t> curves = Lines({{0, 0, 800, 0}, {0, 12, 800, 12}});
        SetText(curves[0], "MK_TYPE", "MARKING_LINE");
        SetText(curves[0], "MK_ATTACH_TYPE", "manufacturing");
        PART_set_layer(curves[1], 7);
        data->SetCurves(record, 2, curves.data(), 0, nullptr);
        data->SetProfileType(Data::ProfileCanted);
        // The curves are saved while hidden, so the layer to go back to has to survive in the
        // file. The second curve proves it by returning to layer 7 after the reopening.
        data->DisplayData(false);
        PART_save_as(part, path);
        PART_close_all();
    }
    part = PART_open(path);
    ASSERT_TRUE(part);
    Ship::MarkingLineDesign* parms = nullptr;
    FEATURE_RECORD* record = nullptr;
    // The feature is found again by the type of its parameters. The comma keeps both assignments
    // under the one condition, so record and parms belong to the same feature.
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
        if (auto* p = dynamic_cast<Ship::MarkingLineDesign*>(FREC_ask_parms_of_frec(r))) parms = p, record = r;
    ASSERT_TRUE(parms);
    ASSERT_EQ(parms->GetNumMarkingLineData(), 1);
    Data* data = parms->GetMarkingLineData(0);
    EXPECT_EQ(data->GetProfileType(), Data::ProfileCanted);
    std::vector<tag_t> stored = data->MarkingCurves();
    ASSERT_EQ(stored.size(), 2u);
    ExpectLine(stored[0], {0, 0, 800, 0});
    ExpectLine(stored[1], {0, 12, 800, 12});
    // The answer 1 needs both attributes of the curve, the type and the attachment, to have come
    // through the file.
    EXPECT_EQ(Data::GetMarkingLineType(stored[0]), 1);
    EXPECT_EQ(PART_ask_layer(stored[1]), 257);
    data->DisplayData(true);
    EXPECT_EQ(PART_ask_layer(stored[1]), 7);

    std::vector<tag_t> fresh = Lines({{0, 6, 500, 6}, {0, 18, 500, 18}});
    data->SetCurves(record, 2, fresh.data(), 0, nullptr);
    // Pairing by position works on the reopened tags too: the stored tags stay, and only the
    // geometry of the fresh lines goes over to them.
    EXPECT_EQ(data->MarkingCurves(), stored);
    ExpectLine(stored[1], {0, 18, 500, 18});
    EXPECT_FALSE(parms->IsEmpty());
}

}  // namespace

namespace {

// DeleteParms removes the two reference sets named by PMAN as well as the curves. The names are
// set in mixed case and the sets made in upper case, so both spellings must be tried; a set with
// another name is left alone.
TEST_F(MarkingDesignData, DeletingTheFeatureDeletesItsCurvesAndReferenceSets) {
    PMAN_set_builtin("PMAN_Ship_Manufacturing_Marking_Line_Reference_Set_Name", "Marking_Lines");
    PMAN_set_builtin("PMAN_Ship_Manufacturing_Marking_Line_Marked_Reference_Set_Name", "Marked_Plates");
    Ship::MarkingLineDesign* parms = nullptr;
    Data* data = nullptr;
    FEATURE_RECORD* record = NewFeature(&parms, &data);
    std::vector<tag_t> curves = Lines({{0, 0, 10, 0}});
    data->SetCurves(record, 1, curves.data(), 0, nullptr);
    const double origin[3] = {0, 0, 0}, matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Sets made in upper case are found through the upper-case name.
    PART_create_ref_set(part, "MARKING_LINES", origin, matrix);
    PART_create_ref_set(part, "MARKED_PLATES", origin, matrix);
    PART_create_ref_set(part, "OTHER", origin, matrix);
    parms->DeleteParms(record);
    EXPECT_EQ(OCC_find_ref_set_by_name(part, "MARKING_LINES"), NULL_TAG);
    EXPECT_EQ(OCC_find_ref_set_by_name(part, "MARKED_PLATES"), NULL_TAG);
    EXPECT_NE(OCC_find_ref_set_by_name(part, "OTHER"), NULL_TAG);
    EXPECT_EQ(RM_ask_condemned_state(curves[0]), 1);
    // The record itself can still be read after the call and holds no curves.
    EXPECT_TRUE(data->MarkingCurves().empty());
}

// A deleted grid plane only leaves the list, while a deleted profile body collector takes its
// whole data record with it, including the curves and the feature's registration as a user of the
// body. Here planes 0, 1, 2 become 1, 2, and the records first, second become second alone.
TEST_F(MarkingDesignData, DeletedInputsLeaveTheFeature) {
    Ship::MarkingLineDesign* parms = nullptr;
    Data* first = nullptr;
    FEATURE_RECORD* record = NewFeature(&parms, &first);
    auto* second = static_cast<Data*>(OM_create_object(Ship::MarkingLineDesignDataClassId));
    parms->SetMarkingLineData(1, second);
    // The first record marks a block body and is registered as its user.
    const double origin[3] = {0, 0, 0}, corner[3] = {150, 12, 800};
    const tag_t body = FREC_ask_body(BLOCK_create(PART_ask_cm_part_of_part_p(part), BLOCK_KIND_TWO_POINTS, origin, corner));
    const tag_t bodyRef = BREF_ask_bref_of_eidbody(body);
    ASSERT_NE(bodyRef, NULL_TAG);
    const tag_t collector = SC_create_face_collector();
    SC_add_bodies_rule(collector, {body});
    (first->*&DataPeek::SetProfileBody)(static_cast<SC_collector*>(TAG_ask_pointer_of_tag(collector)));
    // The accessor above is given only the collector, so the test registers the feature as a user
    // of the body itself. Dropping the record has to take this registration back.
    BREF_add_usedby_frec_to_bref(bodyRef, record);
    // The list is asked for anew on each call, so the lists before and after the deletion are
    // separate.
    auto users = [&] { return BREF_ask_all_frecs_of_bref(bodyRef); };
    const std::vector<FEATURE_RECORD*> before = users();
    // Finding the feature exactly once beforehand gives the later count of zero its meaning.
    ASSERT_EQ(std::count(before.begin(), before.end(), record), 1);
    std::vector<tag_t> curves = Lines({{0, 0, 10, 0}});
    first->SetCurves(record, 1, curves.data(), 0, nullptr);
    const std::vector<tag_t> planes = Lines({{0, 0, 0, 10}, {1, 0, 1, 10}, {2, 0, 2, 10}});
    for (int i = 0; i < 3; ++i) parms->SetGridPlanes(i, planes[i]);

    OM::Set* deleted = OM::OM_create_set();
    deleted->Insert(planes[0]);
    deleted->Insert(collector);
    bool goOn = true;
    parms->ProcessDeleteLinks(record, true, deleted, &goOn);
    ASSERT_EQ(parms->GetNumGridPlanes(), 2);
    EXPECT_EQ(parms->GetGridPlanes(0), planes[1]);
    EXPECT_EQ(parms->GetGridPlanes(1), planes[2]);
    ASSERT_EQ(parms->GetNumMarkingLineData(), 1);
    // The remaining record moves down to index 0, so an index kept from before the call would no
    // longer fit.
    EXPECT_EQ(parms->GetMarkingLineData(0), second);
    EXPECT_EQ(RM_ask_condemned_state(curves[0]), 1);
    // The feature must not add itself to the objects being deleted, as it lives on with the second
    // record.
    EXPECT_FALSE(deleted->Contains(OM_ask_object_tag(record)));
    const std::vector<FEATURE_RECORD*> after = users();
    EXPECT_EQ(std::count(after.begin(), after.end(), record), 0);
    OM_delete_object(deleted);
}

}  // namespace

namespace {

// A record marking a body of another part holds it by a collector that lets
// that part's update alone; one marking a body of its own part orders its
// update after the body.
TEST_F(MarkingDesignData, ACollectorOfABodyInAnotherPartDrivesNoUpdateThere) {
    const double origin[3] = {0, 0, 0}, corner[3] = {150, 12, 800};
    const std::string otherPath = Scratch("stiffeners.prt");
    PART_part* other = PART_create_part(otherPath.c_str(), PART_UNITS_METRIC);
    const tag_t prototype =
        FREC_ask_body(BLOCK_create(PART_ask_cm_part_of_part_p(other), BLOCK_KIND_TWO_POINTS, origin, corner));
    // The part under test is made the work part again before the component and the remaining
    // objects are built in it.
    CONTEXT_set_work_part(part);
    ASSY_create_component(part, PART_ask_name(other).str().c_str(), nullptr);
    const std::vector<tag_t> partOccs = OCC_ask_occs_of_part_in_assy(part, other);
    ASSERT_EQ(partOccs.size(), 1u);
    // The body is reached as an occurrence in the assembly. The block itself, the prototype, stays
    // in the other part.
    const tag_t foreign = OCC_find_occurrence(partOccs[0], prototype);
    ASSERT_NE(foreign, NULL_TAG);
    const tag_t own = FREC_ask_body(BLOCK_create(PART_ask_cm_part_of_part_p(part), BLOCK_KIND_TWO_POINTS, origin, corner));

    Ship::MarkingLineDesign* parms = nullptr;
    Data* data = nullptr;
    FEATURE_RECORD* record = NewFeature(&parms, &data);
    auto* second = static_cast<Data*>(OM_create_object(Ship::MarkingLineDesignDataClassId));
    parms->SetMarkingLineData(1, second);
    ASSERT_TRUE(data->SetAttachmentMarkData(Data::ProfileFlat, foreign, record, false, {}, {}));
    ASSERT_TRUE(second->SetAttachmentMarkData(Data::ProfileFlat, own, record, false, {}, {}));

    // The foreign body expects all three options on and no parent from the collector, the own body
    // all three off and itself as parent. One flag can therefore drive every check in the loop.
    const struct {
        Data* data;
        tag_t body;
        bool passive;
    } cases[] = {{data, foreign, true}, {second, own, false}};
    for (const auto& c : cases) {
        const tag_t collector = c.data->ProfileBodyCollector();
        ASSERT_NE(collector, NULL_TAG);
        // Even for a foreign body the collector lives in the feature's own part, so nothing is
        // added to the other one.
        EXPECT_EQ(PART_ask_part_of_object(collector), part);
        EXPECT_EQ(SC_ask_option(collector, SC_OPTION_OTHER_PARTS_PASSIVE), c.passive);
        EXPECT_EQ(SC_ask_option(collector, SC_OPTION_NON_MODELING_OWNER), c.passive);
        EXPECT_EQ(SC_ask_option(collector, SC_OPTION_NO_UPDATE_ORDER), c.passive);
        EXPECT_EQ(SC_ask_bodies(collector), std::vector<tag_t>{c.body});
        OM::Set* parents = OM::OM_create_set();
        SC_add_parents_to_set(collector, parents);
        EXPECT_EQ(parents->Contains(c.body), !c.passive);
    }
    // Only the own part's body takes the feature as a user.
    const std::vector<FEATURE_RECORD*> ownUsers = BREF_ask_all_frecs_of_bref(BREF_ask_bref_of_eidbody(own));
    EXPECT_EQ(std::count(ownUsers.begin(), ownUsers.end(), record), 1);
    // An occurrence stands for its prototype, so the check for unwanted users is made on the body
    // in the other part.
    const std::vector<FEATURE_RECORD*> foreignUsers = BREF_ask_all_frecs_of_bref(BREF_ask_bref_of_eidbody(prototype));
    EXPECT_EQ(std::count(foreignUsers.begin(), foreignUsers.end(), record), 0);

}

// The host's collector options: one at a time, undone with the part, copied
// with the collector, kept by the saved part, refused when unknown.
TEST_F(MarkingDesignData, CollectorOptionsAreUndoneCopiedAndChecked) {
    const double origin[3] = {0, 0, 0}, corner[3] = {150, 12, 800};
    const tag_t body = FREC_ask_body(BLOCK_create(PART_ask_cm_part_of_part_p(part), BLOCK_KIND_TWO_POINTS, origin, corner));
    const tag_t collector = SC_create_face_collector();
    SC_add_bodies_rule(collector, {body});
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "options");
    // The sense is reversed between the two calls: false here switches the option
    // SC_OPTION_NO_UPDATE_ORDER on. The third option is left alone, and the next check makes sure
    // neither call touched it.
    SC_modify_update_order(collector, false);
    SC_set_non_modeling_owner(collector, true);
    EXPECT_FALSE(SC_ask_option(collector, SC_OPTION_OTHER_PARTS_PASSIVE));
    OM::Set* parents = OM::OM_create_set();
    SC_add_parents_to_set(collector, parents);
    EXPECT_FALSE(parents->Contains(body)) << "with the update order off the collector gives no parents";
    const tag_t copy = SC_collector_copy(collector);
    EXPECT_TRUE(SC_ask_option(copy, SC_OPTION_NO_UPDATE_ORDER));
    EXPECT_TRUE(SC_ask_option(copy, SC_OPTION_NON_MODELING_OWNER));
    // Both options were set after the mark, so undoing must clear both and let the collector name
    // the body as a parent again.
    ASSERT_EQ(UNDO_ZAN_undo_to_mark(mark, nullptr), 0);
    EXPECT_FALSE(SC_ask_option(collector, SC_OPTION_NO_UPDATE_ORDER));
    EXPECT_FALSE(SC_ask_option(collector, SC_OPTION_NON_MODELING_OWNER));
    parents = OM::OM_create_set();
    SC_add_parents_to_set(collector, parents);
    EXPECT_TRUE(parents->Contains(body));
    for (int bad : {0, 3, 8}) EXPECT_THROW(SC_set_option(collector, bad, true), Error::Exception) << bad;

    // This is set after the undo, so it is the only option on when the part is saved. The reopened
    // collector must show it on and the update order option still off.
    SC_set_option(collector, SC_OPTION_OTHER_PARTS_PASSIVE, true);
    Ship::MarkingLineDesign* parms = nullptr;
    Data* data = nullptr;
    NewFeature(&parms, &data);
    (data->*&DataPeek::SetProfileBody)(static_cast<SC_collector*>(TAG_ask_pointer_of_tag(collector)));
    const std::string path = Scratch("options.prt");
    PART_save_as(part, path);
    PART_close_all();
    part = PART_open(path);
    ASSERT_TRUE(part);
    // The old pointer belongs to the closed part. Clearing it makes the check below fail if the
    // search finds nothing, instead of passing on a stale address.
    parms = nullptr;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
        if (auto* p = dynamic_cast<Ship::MarkingLineDesign*>(FREC_ask_parms_of_frec(r))) parms = p;
    ASSERT_TRUE(parms);
    const tag_t reopened = parms->GetMarkingLineData(0)->ProfileBodyCollector();
    ASSERT_NE(reopened, NULL_TAG);
    EXPECT_TRUE(SC_ask_option(reopened, SC_OPTION_OTHER_PARTS_PASSIVE));
    EXPECT_FALSE(SC_ask_option(reopened, SC_OPTION_NO_UPDATE_ORDER));
}

}  // namespace

namespace {

// A feature that uses the marked plate and is newer than the marks may not
// come after them; older ones, features of other bodies and null records may.
TEST_F(MarkingDesignData, LaterFeaturesThatUseThePlateMayNotFollow) {
    const double origin[3] = {0, 0, 0}, corner[3] = {2000, 1000, 12};
    CM_part* cm = PART_ask_cm_part_of_part_p(part);
    // The plate is created before the marking feature and the two blocks below after it. The
    // answers depend on this order through the time stamps.
    FEATURE_RECORD* plate = BLOCK_create(cm, BLOCK_KIND_TWO_POINTS, origin, corner);
    const tag_t plateRef = BREF_ask_bref_of_eidbody(FREC_ask_body(plate));
    ASSERT_NE(plateRef, NULL_TAG);
    Ship::MarkingLineDesign* parms = nullptr;
    Data* data = nullptr;
    FEATURE_RECORD* record = NewFeature(&parms, &data);
    parms->SetPlateBody(static_cast<BREF*>(TAG_ask_pointer_of_tag(plateRef)));
    // The blocks lie well away from the plate and touch it nowhere, so only the registration as a
    // user ties one of them to it.
    const double far[3] = {5000, 0, 0}, farCorner[3] = {5100, 100, 100};
    FEATURE_RECORD* user = BLOCK_create(cm, BLOCK_KIND_TWO_POINTS, far, farCorner);
    BREF_add_usedby_frec_to_bref(plateRef, user);
    FEATURE_RECORD* stranger = BLOCK_create(cm, BLOCK_KIND_TWO_POINTS, far, farCorner);
    // The refused case means something only if the user really is newer than the marks.
    ASSERT_GT(FREC_ask_time_stamp(user), FREC_ask_time_stamp(record));
    // A refusal needs both conditions. The plate's own feature is older and so allowed; the
    // stranger is newer but does not use the plate, so it is allowed too.
    const struct {
        const char* what;
        FEATURE_RECORD *self, *later;
        bool allowed;
    } cases[] = {
        {"a newer feature using the plate", record, user, false},
        {"the plate's older feature", record, plate, true},
        {"a feature of another body", record, stranger, true},
        {"no later record", record, nullptr, true},
        {"no record", nullptr, user, true},
    };
    for (const auto& c : cases) EXPECT_EQ(parms->AllowLaterFeature(c.self, c.later), c.allowed) << c.what;
    // The feature manager gets the same answer through the feature's methods.
    for (FEATURE_RECORD* later : {user, stranger}) {
        bool allow = later == user;  // the opposite of the answer, so that it must be written
        ASSERT_EQ(FMI_invoke_allow_later_feature(record, later, &allow), 0);
        EXPECT_EQ(allow, later != user);
    }
    // Without a plate nothing is held back.
    parms->SetPlateBody(nullptr);
    // This is the same pair that was refused above, so the plate body alone made the difference.
    EXPECT_TRUE(parms->AllowLaterFeature(record, user));
}

// Which faces a marking curve belongs to: the marked body's "BASELINE"
// faces and the faces the mark lies on (the far side's when the record has
// them); anything that is no held marking curve gives 3685032, lists as
// they were.
TEST_F(MarkingDesignData, MarkingLineInformationNamesBaselineAndTargetFaces) {
    const double origin[3] = {0, 0, 0}, corner[3] = {2000, 1000, 12};
    CM_part* cm = PART_ask_cm_part_of_part_p(part);
    const tag_t plate = FREC_ask_body(BLOCK_create(cm, BLOCK_KIND_TWO_POINTS, origin, corner));
    const double barOrigin[3] = {1000, 0, -150}, barCorner[3] = {1012, 800, 0};
    const tag_t bar = FREC_ask_body(BLOCK_create(cm, BLOCK_KIND_TWO_POINTS, barOrigin, barCorner));
    std::vector<tag_t> plateFaces = BODY_ask_faces(plate), barFaces = BODY_ask_faces(bar);
    // Two different faces are needed, one for the cutting side and one for the far side.
    ASSERT_GE(plateFaces.size(), 2u);
    // Any face of the bar will do, because the attribute and not its position makes it a baseline
    // face.
    const tag_t baseline = barFaces.front();
    SetText(baseline, "MK_TYPE", "BASELINE");
    Ship::MarkingLineDesign* parms = nullptr;
    Data* data = nullptr;
    FEATURE_RECORD* record = NewFeature(&parms, &data);
    auto* far = static_cast<Data*>(OM_create_object(Ship::MarkingLineDesignDataClassId));
    parms->SetMarkingLineData(1, far);
    ASSERT_TRUE(data->SetAttachmentMarkData(Data::ProfileFlat, bar, record, false, {plateFaces[0]}, {}));
    // This record has both lists filled, so its mark must report the far-side face, plateFaces[1],
    // and leave out plateFaces[0].
    ASSERT_TRUE(far->SetAttachmentMarkData(Data::ProfileFlat, bar, record, false, {plateFaces[0]}, {plateFaces[1]}));
    std::vector<tag_t> curves = Lines({{0, 0, 10, 0}, {0, 1, 10, 1}, {0, 2, 10, 2}, {0, 3, 10, 3}});
    // All four curves get a valid type, so the refusals of curves[2] and curves[3] can come only
    // from their missing record or feature.
    for (tag_t c : curves) SetText(c, "MK_TYPE", "MARKING_LINE");
    data->SetCurves(record, 1, &curves[0], 0, nullptr);
    far->SetCurves(record, 1, &curves[1], 0, nullptr);
    // Held by no record, though of the feature.
    es_dcurve_create_link_rec(curves[2], OM_ask_object_tag(record));

    const struct {
        const char* what;
        tag_t curve;
        tag_t target;  // NULL_TAG: 3685032
    } cases[] = {
        {"a mark on the cutting side", data->MarkingCurves()[0], plateFaces[0]},
        {"a mark of a record with far-side faces", far->MarkingCurves()[0], plateFaces[1]},
        {"a curve no record holds", curves[2], NULL_TAG},
        {"a curve of no feature", curves[3], NULL_TAG},
        {"a curve without MK_TYPE", Line(0, 9, 10, 9), NULL_TAG},
        {"no curve", NULL_TAG, NULL_TAG},
    };
    for (const auto& c : cases) {
        // The lists start with one made-up entry each. A success must append after it, giving 7
        // and then the baseline face, while a refusal must leave the lists exactly so.
        std::vector<tag_t> placement{7}, target{9};
        const int code = Ship::MarkingLineUtils::GetMarkingLineInfor(c.curve, placement, target);
        // A row without a target expects the refusal code, and the continue keeps it from reaching
        // the checks for success.
        if (!c.target) {
            EXPECT_EQ(code, 3685032) << c.what;
            EXPECT_EQ(placement, std::vector<tag_t>{7}) << c.what;
            EXPECT_EQ(target, std::vector<tag_t>{9}) << c.what;
            continue;
        }
        EXPECT_EQ(code, 0) << c.what;
        EXPECT_EQ(placement, (std::vector<tag_t>{7, baseline})) << c.what;
        EXPECT_EQ(target, (std::vector<tag_t>{9, c.target})) << c.what;
    }
}

}  // namespace
