// The steel support feature: where its three extrusions lie for each way of
// placing it and each cap option (measured on the part saved and opened
// again), the expressions it reports, its registration, an update that
// finds a slave or an input missing, a commit that fails, and parameters of
// another class refused by the conversion.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "rule_fixtures.h"
#include "ship/no/ind/core/Ship_ConvertFeatures.h"
#include "ship/no/ind/steel/Ship_SteelSupport_method.h"
#include "steel_support_fixture.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om_host.h"
#include "vemo/klink.h"
#include "vemo/rule.h"
#include "vemo/sm.h"
#include "vemo/smart_object.h"
#include "vemo/update.h"

using SupportFx::kHeb100Area;
using SupportFx::kPl20Area;
using SupportFx::kPl30Area;
using SupportFx::SupportBody;
using SupportFx::SupportNear;
using Vemo::FEATURE_RECORD;
using Vemo::Ship::SteelSupport;

namespace {

// Adds nothing to the shared fixture. It gives these tests a suite of their own, apart from the
// conversion suite below, which derives from the same fixture but must set up a rule folder first.
class SteelSupportFeature : public SupportFx::SteelSupportFixture {};

enum SupportPlacedBy { kSupportByCsys, kSupportByPlanes, kSupportByGuide };

// One row of the placement test. Offsets and thicknesses are text because they are entered as
// expression formulas, while the expected positions are plain numbers in millimetres along z.
struct SupportPlacementCase {
    const char* what;
    SupportPlacedBy by;
    const char *start, *end;  // offsets: csys and guide start/end; planes line 1/line 2
    bool reverseStart;
    JA_STEEL_SUPPORT_BUILDER_CapOptions caps;
    // Cap thicknesses, read only when the row has caps. The sign picks the side: -5 puts a cap
    // beyond the support's end, 5 puts it within the length and shortens the main body by as much.
    const char *t1, *t2;
    // Expected z ranges (main, start cap, end cap) and the main body's y centre.
    double main0, main1, start0, start1, end0, end1, yCentre;
    // Section area of the end cap, a value of its own because two-sided caps have a second section
    // at the end (kPl30Area), while symmetric ones repeat the start section (kPl20Area).
    double endArea;
};

// Each row committed, the part saved and opened again, the bodies measured.
TEST_F(SteelSupportFeature, ExtrusionsLieWhereThePlacementAndCapsPutThem) {
    const JA_STEEL_SUPPORT_BUILDER_CapOptions none = JA_STEEL_SUPPORT_BUILDER_CapOptions_None,
                                              two = JA_STEEL_SUPPORT_BUILDER_CapOptions_TwoSided,
                                              sym = JA_STEEL_SUPPORT_BUILDER_CapOptions_Symmetric;
    // Worked rows: offsets 20 and 100 by coordinate system give a body from 20 to 100, 80 long;
    // with the start reversed it runs from -20 to 100, 120 long. A guide of 500 less 20 ends at
    // 480. In the symmetric row the second thickness of 7 must have no effect, or the end cap
    // would reach 107 instead of 105.
    const SupportPlacementCase cases[] = {
        {"csys: the end offset is a position", kSupportByCsys, "20", "100", false, none, "0", "0", 20, 100, 0, 0, 0, 0, 0, 0},
        {"csys: a reversed start offset lengthens", kSupportByCsys, "20", "100", true, none, "0", "0", -20, 100, 0, 0, 0, 0, 0, 0},
        {"caps of -5 lie outside", kSupportByCsys, "0", "100", false, two, "-5", "-5", 0, 100, -5, 0, 100, 105, 0, kPl30Area},
        {"caps of 5 lie inside", kSupportByCsys, "0", "100", false, two, "5", "5", 5, 95, 0, 5, 95, 100, 0, kPl30Area},
        {"symmetric uses the start cap at both ends", kSupportByCsys, "0", "100", false, sym, "-5", "7", 0, 100, -5, 0, 100, 105, 0, kPl20Area},
        {"planes: origin where the lines cross", kSupportByPlanes, "0", "0", false, none, "0", "0", 0, 1000, 0, 0, 0, 0, 0, 0},
        {"planes: line 1 offset moves along y", kSupportByPlanes, "100", "0", false, none, "0", "0", 0, 1000, 0, 0, 0, 0, 100, 0},
        {"planes: reversed line 1 offset", kSupportByPlanes, "100", "0", true, none, "0", "0", 0, 1000, 0, 0, 0, 0, -100, 0},
        {"guide: its length less both offsets", kSupportByGuide, "10", "20", false, none, "0", "0", 10, 480, 0, 0, 0, 0, 0, 0},
        {"guide: a reversed start offset lengthens", kSupportByGuide, "10", "20", true, none, "0", "0", -10, 480, 0, 0, 0, 0, 0, 0},
    };
    for (const SupportPlacementCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row needs a part without the supports of earlier rows, since exactly one support is
        // expected after reopening.
        FreshPart();
        // Serves the planes and guide branches as it is. The coordinate system branch replaces it
        // with a builder that already has its two offsets.
        auto b = NewBuilder();
        switch (c.by) {
            case kSupportByCsys:
                b = ByCsys(c.start, c.end);
                b->SetReverseStartOffset(c.reverseStart);
                break;
            case kSupportByPlanes: {
                const double o0[3] = {0, 0, 0}, o1[3] = {0, 0, 1000}, up[3] = {0, 0, 1};
                b->SetPlacementMethod(JA_STEEL_SUPPORT_BUILDER_CreationMethod_TwoPlanesandLines);
                b->SetStartPlane(DPLANE_create(o0, up));
                b->SetEndPlane(DPLANE_create(o1, up));
                b->GetSelectLine1()->SetValue(Line(-500, 0, 0, 500, 0, 0));
                b->GetSelectLine2()->SetValue(Line(0, -500, 0, 0, 500, 0));
                Edit(b->GetLine1Offset(), c.start);
                Edit(b->GetLine2Offset(), c.end);
                b->SetReverseLine1Offset(c.reverseStart);
                break;
            }
            case kSupportByGuide:
                b->SetPlacementMethod(JA_STEEL_SUPPORT_BUILDER_CreationMethod_SpecifyLine);
                // The guide starts at the origin and runs up z, so distances along it can be
                // compared directly with the measured z values. The orientation line along x
                // leaves the section unturned.
                b->GetSelectGuideCurve()->SetValue(Line(0, 0, 0, 0, 0, 500));
                b->GetSelectOrientationLine()->SetValue(Line(0, 0, 0, 100, 0, 0));
                Edit(b->GetStartOffset(), c.start);
                Edit(b->GetEndOffset(), c.end);
                b->SetReverseStartOffset(c.reverseStart);
                break;
        }
        // Rows without caps leave the cap settings alone, so they also check that a builder nobody
        // gave caps makes none.
        if (c.caps != none) Caps(*b, c.caps, c.t1, c.t2);
        ASSERT_NE(Commit(*b), nullptr);
        // The builder lives in the part and has to go before the part is closed. Pointers from
        // before the reopening are not used afterwards: the support is looked up again in the
        // returned list.
        b.reset();
        const std::vector<FEATURE_RECORD*> supports = SaveAndReopen();
        ASSERT_EQ(supports.size(), 1u);
        SteelSupport* p = Parms(supports[0]);
        EXPECT_STREQ(p->GetSupportType(), "HEB");
        EXPECT_STREQ(p->GetSupportSize(), "100");
        const SupportBody main = Measure(p->GetSlaveMainExtrude());
        ASSERT_TRUE(main.present);
        EXPECT_TRUE(SupportNear(main.z0, c.main0)) << main.z0;
        EXPECT_TRUE(SupportNear(main.z1, c.main1)) << main.z1;
        // Area times length checks the section as well as the ends, which a box alone would not.
        // With caps of 5 inside, the main body must hold kHeb100Area * 90.
        EXPECT_TRUE(SupportNear(main.volume, kHeb100Area * (c.main1 - c.main0))) << main.volume;
        // The box holds the three minima and then the three maxima, so indices 1 and 4 are the y
        // range and 0 and 3 the x range. The middle of y shows the line offset; the width of 100
        // along x shows the section is not turned.
        EXPECT_TRUE(SupportNear((main.box[1] + main.box[4]) / 2, c.yCentre)) << main.box[1];
        EXPECT_TRUE(SupportNear(main.box[3] - main.box[0], 100)) << main.box[0];
        const SupportBody start = Measure(p->GetSlaveStartExtrude()), end = Measure(p->GetSlaveEndExtrude());
        EXPECT_EQ(start.present, c.caps != none);
        EXPECT_EQ(end.present, c.caps != none);
        // Presence is compared before this, so rows without caps still prove that no cap body
        // exists. Their cap ranges are zeros and are not compared.
        if (c.caps == none) continue;
        EXPECT_TRUE(SupportNear(start.z0, c.start0)) << start.z0;
        EXPECT_TRUE(SupportNear(start.z1, c.start1)) << start.z1;
        EXPECT_TRUE(SupportNear(start.volume, kPl20Area * (c.start1 - c.start0))) << start.volume;
        EXPECT_TRUE(SupportNear(end.z0, c.end0)) << end.z0;
        EXPECT_TRUE(SupportNear(end.z1, c.end1)) << end.z1;
        EXPECT_TRUE(SupportNear(end.volume, c.endArea * (c.end1 - c.end0))) << end.volume;
    }
}

// Along a guide line the angle turns the section about the guide from the
// orientation line: the 80 x 80 square turned 30 degrees spans
// 40 (cos 30 + sin 30) = 54.64 each way, whatever the lines' lengths.
TEST_F(SteelSupportFeature, AlongAGuideTheAngleTurnsTheSection) {
    // acos(-1) is pi, so the angle is pi / 6, and 0.5 is sin 30: 40 * (0.8660 + 0.5) = 54.64.
    const double turned = 40 * (std::cos(std::acos(-1.0) / 6) + 0.5);
    // The second row makes the guide six times and the orientation line seven times as long at the
    // same angle. A result that used the lines' vectors without reducing them to directions would
    // differ between the first two rows.
    const struct {
        const char* what;
        double length, across;
        const char* angle;
        double half;
    } cases[] = {
        {"30 degrees", 500, 100, "30", turned},
        {"30 degrees on a longer guide", 3000, 700, "30", turned},
        {"no turn", 500, 100, "0", 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FreshPart();
        auto b = NewBuilder();
        b->SetPlacementMethod(JA_STEEL_SUPPORT_BUILDER_CreationMethod_SpecifyLine);
        // Type 1 with size 0 is the 80 x 80 square the expected box and volume are built on.
        b->SetSupportType(1);
        b->SetSupportSize(0);
        b->GetSelectGuideCurve()->SetValue(Line(0, 0, 0, 0, 0, c.length));
        b->GetSelectOrientationLine()->SetValue(Line(0, 0, 0, c.across, 0, 0));
        Edit(b->GetAngularDim(), c.angle);
        ASSERT_NE(Commit(*b), nullptr);
        b.reset();
        const std::vector<FEATURE_RECORD*> supports = SaveAndReopen();
        ASSERT_EQ(supports.size(), 1u);
        const SupportBody main = Measure(Parms(supports[0])->GetSlaveMainExtrude());
        ASSERT_TRUE(main.present);
        const std::array<double, 6> want = {-c.half, -c.half, 0, c.half, c.half, c.length};
        // The tolerance grows with the guide: 0.0005 for 500 and 0.003 for 3000. The volume check
        // that follows does not depend on the angle, so it tells a turned section from a stretched
        // one.
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(main.box[k], want[k], 1e-6 * c.length) << k;
        EXPECT_TRUE(SupportNear(main.volume, 80.0 * 80 * c.length)) << main.volume;
    }
}

// Locating lines that do not cross give no point to place the support at:
// the commit answers its code and leaves neither a support nor an extrusion.
TEST_F(SteelSupportFeature, ParallelLocatingLinesAreRefused) {
    auto b = NewBuilder();
    const double o0[3] = {0, 0, 0}, o1[3] = {0, 0, 1000}, up[3] = {0, 0, 1};
    b->SetPlacementMethod(JA_STEEL_SUPPORT_BUILDER_CreationMethod_TwoPlanesandLines);
    b->SetStartPlane(DPLANE_create(o0, up));
    b->SetEndPlane(DPLANE_create(o1, up));
    b->GetSelectLine1()->SetValue(Line(-500, 0, 0, 500, 0, 0));
    b->GetSelectLine2()->SetValue(Line(-500, 300, 0, 500, 300, 0));
    // Counted after the builder and its inputs exist, so that a difference after the commit can
    // come only from the commit. The search by class finds a leftover support; this total also
    // finds leftover features of other classes.
    const std::size_t records = FREC_ask_all_frecs_of_part(m_cm).size();
    FEATURE_RECORD* record = nullptr;
    EXPECT_EQ(b->commit_feature(&record), 3686740);
    EXPECT_EQ(record, nullptr);
    EXPECT_TRUE(SteelFx::RecordsOfClass(Vemo::Ship::SteelSupportClassId).empty());
    EXPECT_EQ(FREC_ask_all_frecs_of_part(m_cm).size(), records);
}

// The expressions a support reports follow its placement and its caps.
TEST_F(SteelSupportFeature, ReportsThreeFourOrFiveNamedExpressions) {
    struct Case {
        const char* what;
        bool byPlanes;
        JA_STEEL_SUPPORT_BUILDER_CapOptions caps;
        std::vector<std::string> names;
    } cases[] = {
        {"lines, no caps", true, JA_STEEL_SUPPORT_BUILDER_CapOptions_None,
         {"Line/Edge 1 Offset", "Line/Edge 2 Offset", "Angle"}},
        {"guide, symmetric", false, JA_STEEL_SUPPORT_BUILDER_CapOptions_Symmetric,
         {"Guide Start Offset", "Guide End Offset", "Angle", "Cap Thickness"}},
        {"guide, two-sided", false, JA_STEEL_SUPPORT_BUILDER_CapOptions_TwoSided,
         {"Guide Start Offset", "Guide End Offset", "Angle", "Start Cap Thickness", "End Cap Thickness"}},
    };
    // One committed support serves all rows. They change its parameters directly and run no
    // update, as the reported list is expected to follow the settings at the moment of the call.
    auto b = ByCsys("0", "100");
    FEATURE_RECORD* record = Commit(*b);
    ASSERT_NE(record, nullptr);
    SteelSupport* p = Parms(record);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The guide rows set the coordinate system method, which is expected to report the Guide
        // Start Offset and Guide End Offset labels.
        p->SetPlacementMethod(c.byPlanes ? JA_STEEL_SUPPORT_BUILDER_CreationMethod_TwoPlanesandLines
                                         : JA_STEEL_SUPPORT_BUILDER_CreationMethod_SpecifyCsys);
        p->SetSupportCapOptions(c.caps);
        Vemo::EXP_expression** exps = nullptr;
        TEXT_p_t* names = nullptr;
        int count = 0;
        // The caller frees each name and then both arrays. The expressions stay with the support:
        // the array entry is compared with the support's own angle expression.
        ASSERT_EQ(FMI_invoke_ask_exps(record, &exps, &names, &count), 0);
        std::vector<std::string> got;
        for (int i = 0; i < count; ++i) {
            got.emplace_back(TEXT_ask_utf8(names[i]));
            TEXT_free(names[i]);
        }
        EXPECT_EQ(got, c.names);
        // Finds the angle from the end of the list, before any cap thicknesses: 5 - 1 - 2, 4 - 1 -
        // 1 and 3 - 1 - 0 all give index 2. The test of c.caps as a condition relies on the None
        // option being zero.
        EXPECT_EQ(exps[count - 1 - (c.caps == JA_STEEL_SUPPORT_BUILDER_CapOptions_TwoSided ? 2 : c.caps ? 1 : 0)],
                  p->GetAngularDim());
        SM_free(exps);
        SM_free(names);
    }
}

// The registration: every callback and the five attributes, once.
TEST_F(SteelSupportFeature, InitMethodRegistersOnce) {
    const int c = Vemo::Ship::SteelSupportClassId;
    for (const char* entry : {"create_body", "ask_rm_children", "ask_parents", "ask_name", "process_delete_links",
                              "delete", "post_update", "ask_exps"})
        EXPECT_NE(FMI_ask_entry(c, entry), nullptr) << entry;
    EXPECT_EQ(FMI_ask_entry(c, "should_rollback_to_previous_state"), nullptr);
    EXPECT_FALSE(FMA_ask_apply_when_suppressed(c));
    EXPECT_TRUE(FMA_ask_can_be_suppressed(c));
    EXPECT_TRUE(FMA_ask_without_wq_tag(c));
    EXPECT_TRUE(FMA_ask_use_new_recreate(c));
    EXPECT_FALSE(FMA_ask_can_be_copied(c));
    // Sets the attribute to the opposite of what registration gives it. A second registration that
    // ran in full would turn it back to false, so a value still true shows the repeated call did
    // nothing. The registered value is then restored for later tests in the same process.
    FMA_set_can_be_copied(c, true);
    SteelSupport_init_method();
    EXPECT_TRUE(FMA_ask_can_be_copied(c));
    FMA_set_can_be_copied(c, false);
}

// An update that finds a cap slave or the coordinate system missing answers
// 0 and leaves every extrusion where it was.
TEST_F(SteelSupportFeature, UpdateWithoutASlaveOrAnInputChangesNothing) {
    struct Case {
        const char* what;
        bool dropSlave;
    } cases[] = {{"a cap extrusion gone from the support", true}, {"no coordinate system", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = ByCsys("0", "100");
        // Caps of 5 lie inside, so the main body ends at 100 - 5 = 95.
        Caps(*b, JA_STEEL_SUPPORT_BUILDER_CapOptions_TwoSided, "5", "5");
        FEATURE_RECORD* record = Commit(*b);
        ASSERT_NE(record, nullptr);
        SteelSupport* p = Parms(record);
        const Vemo::EXTRUDE_parms* main = EXTRUDE_ask_parms(FREC_ask_frec_of_object(p->GetSlaveMainExtrude()));
        EXTRUDE_limit_s before[2];
        bool symmetric = false;
        EXTRUDE_ask_limits(main, before, &symmetric);
        // The values are copied as numbers before the edit. The limits hold expressions, and
        // reading both sides after the update could compare an expression with itself.
        const double start = EXP_ask_value_of_exp(before[0].distance), end = EXP_ask_value_of_exp(before[1].distance);
        if (c.dropSlave)
            p->SetSlaveEndExtrude(NULL_TAG);
        else
            p->SetCoordSystem(NULL_TAG);
        // Gives the update something to do: if it ran through, the main body would end at 300 - 5
        // = 295. The callback is then called directly for pass 0, without a whole model update.
        Edit(p->GetEndOffset(), "300");
        int body = -1;
        EXPECT_EQ(FMI_invoke_create_body(record, 0, &body), 0);
        EXTRUDE_limit_s after[2];
        EXTRUDE_ask_limits(main, after, &symmetric);
        EXPECT_EQ(EXP_ask_value_of_exp(after[0].distance), start);
        EXPECT_EQ(EXP_ask_value_of_exp(after[1].distance), end);
        // Pins the starting value too, so the comparison above cannot succeed on two equal but
        // wrong ends.
        EXPECT_EQ(end, 95.0);
    }
}

// A support whose section the library does not hold: the commit answers the
// library's code and leaves neither a support nor an extrusion.
TEST_F(SteelSupportFeature, AFailedCommitLeavesNoRecord) {
    auto b = ByCsys("0", "100");
    const std::size_t records = FREC_ask_all_frecs_of_part(m_cm).size();
    // Set after a valid placement, so the section is the only thing the commit can refuse.
    b->SetSupportType(7);
    FEATURE_RECORD* record = nullptr;
    EXPECT_EQ(b->commit_feature(&record), 3685059);
    EXPECT_EQ(record, nullptr);
    EXPECT_TRUE(SteelFx::RecordsOfClass(Vemo::Ship::SteelSupportClassId).empty());
    EXPECT_EQ(FREC_ask_all_frecs_of_part(m_cm).size(), records);
}

// Parameters of another class are an ordinary error naming the class; the
// record keeps its parameters.
TEST_F(SteelSupportFeature, ConvertingAnotherClassIsRefused) {
    auto b = ByCsys("0", "100");
    FEATURE_RECORD* extrude = FREC_ask_frec_of_object(Parms(Commit(*b))->GetSlaveMainExtrude());
    ASSERT_NE(extrude, nullptr);
    Vemo::FEATURE_PARMS* before = extrude->GetParms();
    // A loose parameter object, not attached to the record. The refused conversion must not take
    // it over, so the test deletes it itself at the end.
    auto* parms = static_cast<SteelSupport*>(OM_create_object(Vemo::Ship::SteelSupportClassId));
    try {
        parms->convert_parms(before, extrude, nullptr);
        // Reached only when nothing was thrown. It records the failure without leaving the test,
        // so the checks and the deletion below still run.
        ADD_FAILURE() << "converted an extrusion";
    } catch (Vemo::Error::Exception& e) {
        EXPECT_EQ(e.askCode(), FEATURE_ERR_CONVERT);
        EXPECT_NE(std::string(e.what()).find("Can't convert from type"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(Vemo::OM::OM_ask_class_name(before->GetClassId())), std::string::npos)
            << e.what();
        e.Acknowledge();
    }
    EXPECT_EQ(extrude->GetParms(), before);
    OM_delete_object(parms);
}

// The rule classes of the older generation's support and of the instance
// that holds its extrusions.
const char* const kSupportRules = R"(class orvo_ship_support_02
parameter bottomFace = {}
parameter topFace = {}
parameter line = {}
parameter distanceRef1 = {}
parameter distanceRef2 = {}
parameter angleRef = {}
parameter libName = ""
parameter libSize = ""
parameter createEndCaps = false
parameter createsameCaps = false
parameter startCapLibType = ""
parameter startCapLibSize = ""
parameter endCapLibType = ""
parameter endCapLibSize = ""
parameter insertPoint = point(0.0, 0.0, 0.0)
parameter angle_of_rotation
parameter edge1_offset
parameter edge2_offset
parameter start_offset
parameter end_offset
parameter start_cap_width
parameter end_cap_width
end
class orvo_ship_support_holder
parameter support
parameter foot
parameter head
end
)";

class SteelSupportConversion : public SupportFx::SteelSupportFixture {
protected:
    void SetUp() override {
        // Named after the running test, so tests do not share a folder. The rules are in place
        // before the base fixture sets up, and are removed only after it has torn down.
        m_rules = std::make_unique<RuleFx::RuleFolder>(
            std::string("steel_support_rules_") + ::testing::UnitTest::GetInstance()->current_test_info()->name(),
            kSupportRules);
        SteelSupportFixture::SetUp();
    }
    void TearDown() override {
        SteelSupportFixture::TearDown();
        m_rules.reset();
    }
    // Makes a millimetre expression in the part and returns the rule-language text that refers to
    // it, ready to be a parameter value of a rule.
    std::string Exp(const std::string& name, const char* formula) {
        return RuleFx::Pointer(OM_ask_object_tag(EXP_create_exp(m_part, name.c_str(), formula, "mm")));
    }
    std::unique_ptr<RuleFx::RuleFolder> m_rules;
};

// A rule support between a floor's top face (z = 0) and a deck's bottom face
// (z = 1000), at the crossing of two lines with offsets 100 and 200, its
// insert point where only the first offset reversed puts it: it converts
// keeping its three extrusions, its planes follow the faces, the flags
// come from the insert point, and the bodies lie where the support is.
TEST_F(SteelSupportConversion, ARuleSupportConvertsKeepingItsExtrusions) {
    // The floor fills z -10 to 0 and the deck starts at z = 1000, so the two faces looking at each
    // other are 1000 apart.
    const tag_t floor = PlateFx::MakeBody([] { return PlateFx::FlatPlate(1000, 1000, 10, -10); });
    const tag_t deck = PlateFx::MakeBody([] { return PlateFx::FlatPlate(1000, 1000, 10, 1000); });
    const tag_t bottom = PlateFx::FaceFacing(floor, 0, 0, 1), top = PlateFx::FaceFacing(deck, 0, 0, -1);
    const tag_t line1 = Line(0, 500, 0, 1000, 500, 0), line2 = Line(500, 0, 0, 500, 1000, 0);
    // Three 10 x 10 x 10 blocks away from the support's place. Their size and position match
    // nothing expected later, so the final measurements show that the conversion gave them new
    // sections and limits.
    FEATURE_RECORD* olds[3] = {SteelFx::OlderExtrudedSquare(0, 0, 10, 10, "0", "10"),
                               SteelFx::OlderExtrudedSquare(20, 0, 30, 10, "0", "10"),
                               SteelFx::OlderExtrudedSquare(40, 0, 50, 10, "0", "10")};
    // The lines cross at (500, 500). Offset 1 moves along y to 600, or reversed to 400; offset 2
    // moves along x to 300, or reversed to 700. The insert point (300, 400) therefore fits only
    // with the first reversed and the second not.
    ASSERT_EQ(RuleFx::CreateChildRule(
                  m_part, "root:", "sup1", "orvo_ship_support_02",
                  {{"bottomFace", "{" + RuleFx::Pointer(bottom) + "}"},
                   {"topFace", "{" + RuleFx::Pointer(top) + "}"},
                   {"distanceRef1", "{" + RuleFx::Pointer(line1) + "}"},
                   {"distanceRef2", "{" + RuleFx::Pointer(line2) + "}"},
                   {"libName", "\"HEB\""}, {"libSize", "\"100\""},
                   {"createsameCaps", "true"}, {"startCapLibType", "\"PL\""}, {"startCapLibSize", "\"20\""},
                   {"insertPoint", "point(300.0, 400.0, 0.0)"},
                   {"angle_of_rotation", Exp("sup1_a", "0")}, {"edge1_offset", Exp("sup1_e1", "100")},
                   {"edge2_offset", Exp("sup1_e2", "200")}, {"start_offset", Exp("sup1_s", "0")},
                   {"end_offset", Exp("sup1_e", "0")}, {"start_cap_width", Exp("sup1_c", "-5")},
                   {"end_cap_width", Exp("sup1_d", "0")}}),
              0);
    // The holder names the extrusions by role: support becomes the main body, foot the start cap
    // and head the end cap.
    ASSERT_EQ(RuleFx::CreateChildRule(m_part, "root:sup1:", "supportInst", "orvo_ship_support_holder",
                                      {{"support", RuleFx::Pointer(OM_ask_object_tag(olds[0]))},
                                       {"foot", RuleFx::Pointer(OM_ask_object_tag(olds[1]))},
                                       {"head", RuleFx::Pointer(OM_ask_object_tag(olds[2]))}}),
              0);
    FEATURE_RECORD* record =
        ZR_create_feature(m_cm, KBL_ask_part_from_name_chain(IM_ask_instance_manager(m_part), "root:sup1:"));
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(Vemo::Ship::ConvertRuleFeature("root:sup1:", m_part, Vemo::Ship::SteelSupportClassId));
    // The conversion exchanges the parameters within the same record, so they are fetched again
    // here. The cast gives null if the record still holds another class.
    SteelSupport* p = dynamic_cast<SteelSupport*>(record->GetParms());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetSlaveMainExtrude(), OM_ask_object_tag(olds[0]));
    EXPECT_EQ(p->GetSlaveStartExtrude(), OM_ask_object_tag(olds[1]));
    EXPECT_EQ(p->GetSlaveEndExtrude(), OM_ask_object_tag(olds[2]));
    EXPECT_TRUE(SO_is_smart_object(p->GetStartPlane()));
    EXPECT_TRUE(SO_is_smart_object(p->GetEndPlane()));
    EXPECT_TRUE(p->GetReverseLine1Offset());
    EXPECT_FALSE(p->GetReverseLine2Offset());
    EXPECT_EQ(p->GetSupportCapOptions(), JA_STEEL_SUPPORT_BUILDER_CapOptions_Symmetric);

    const std::vector<FEATURE_RECORD*> supports = SaveAndReopen();
    ASSERT_EQ(supports.size(), 1u);
    // Taken from the reopened part, since the earlier pointer belonged to the one that was closed.
    p = Parms(supports[0]);
    const SupportBody main = Measure(p->GetSlaveMainExtrude());
    ASSERT_TRUE(main.present);
    EXPECT_TRUE(SupportNear(main.z0, 0)) << main.z0;
    EXPECT_TRUE(SupportNear(main.z1, 1000)) << main.z1;
    EXPECT_TRUE(SupportNear((main.box[0] + main.box[3]) / 2, 300)) << main.box[0];
    EXPECT_TRUE(SupportNear((main.box[1] + main.box[4]) / 2, 400)) << main.box[1];
    EXPECT_TRUE(SupportNear(main.volume, kHeb100Area * 1000)) << main.volume;
    const SupportBody foot = Measure(p->GetSlaveStartExtrude()), head = Measure(p->GetSlaveEndExtrude());
    EXPECT_TRUE(SupportNear(foot.z0, -5)) << foot.z0;
    // The symmetric cap of -5 lies outside at both ends: the foot starts at -5 and the head ends
    // at 1000 + 5. The end width of 0 given by the rule is not used.
    EXPECT_TRUE(SupportNear(head.z1, 1005)) << head.z1;
    EXPECT_TRUE(SupportNear(head.volume, kPl20Area * 5)) << head.volume;
}

}  // namespace
