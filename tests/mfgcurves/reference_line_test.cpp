// Reference lines on a flat deck plate (x 1000 to 2000, y -500 to 500,
// z 0) cut by the grid plane "FR12" at x 1500: where the lines run, their
// marks and names in the saved part, what later updates keep, features in
// two parts, and the inputs the builder refuses.
#include <gtest/gtest.h>

#include "curve_points.h"
#include "example_part.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_ReferenceLineBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_RollingLine_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ReferenceLine_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ShellTemplate_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_feature_tree.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "rule_fixtures.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/diagnostic.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/journal.h"
#include "vemo/klink.h"
#include "vemo/datum.h"
#include "vemo/feature_slaves.h"
#include "vemo/link.h"
#include "vemo/commit_services.h"
#include "vemo/modeling.h"
#include "vemo/name_display.h"
#include "vemo/object.h"
#include "vemo/part.h"
#include "vemo/property.h"
#include "vemo/rule.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/text.h"
#include "vemo/selection.h"
#include "vemo/track.h"
#include "vemo/update.h"

using namespace Vemo;
using ShipJA::ReferenceLineBuilder;

namespace reference_line_test {

const char kRefLnClass[] = "Features.ShipDesign.ReferenceLineBuilder";

std::string refLnText(tag_t object, const char* title) {
    Attr::UserAttribute a;
    return Attr::GetUserAttribute(object, title, Attr::TYPE_STRING, &a) ? a.value.GetString().str() : std::string("-");
}

OM::Object* refLnProperty(ReferenceLineBuilder* b, const char* property) {
    std::unique_ptr<Property::Value> v(Property::GetPropertyOf(static_cast<OM::Object*>(b), kRefLnClass, property));
    return v ? static_cast<OM::Object*>(v->GetSubobject()) : nullptr;
}

struct RefLnInputs {
    double offset = 250.7;
    std::vector<tag_t> faces;
    std::vector<tag_t> planes;
};

class ReferenceLineFx : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        m_path = Path("");
        m_part = PART_create_part(m_path, PART_UNITS_METRIC);
        CONTEXT_set_work_part(m_part);
        m_face = Plate(m_part, {{1000, -500}, {2000, -500}, {2000, 500}, {1000, 500}});
        m_fr12 = GridPlane(1500, "FR12", "");
    }
    void TearDown() override { PART_close_all(); }

    static std::string Path(const std::string& suffix) {
        std::string p = ::testing::TempDir() + "reference_line_" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name() + suffix + ".prt";
        std::remove(p.c_str());
        return p;
    }
    // A flat plate at z 0 over the outline (x, y); its one host face.
    static tag_t Plate(PART_part* part, const std::vector<std::pair<double, double>>& outline) {
        const double s = PART_ask_kernel_scale(part);
        std::vector<double> v;
        for (const auto& [x, y] : outline) v.insert(v.end(), {x * s, y * s, 0.0});
        tag_t body = NULL_TAG;
        EXPECT_EQ(0, QG_BODY_create_sheet_planar(static_cast<int>(outline.size()),
                                                 reinterpret_cast<const double(*)[3]>(v.data()), &body));
        return BODY_ask_faces(SOLID_create_free_body(part, body)).front();
    }
    // A grid plane of the work part across x; "GSDDIR" only when given.
    static tag_t GridPlane(double x, const char* name, const char* direction) {
        const double origin[3] = {x, 0, 0}, normal[3] = {1, 0, 0};
        const tag_t plane = DPLANE_create(origin, normal);
        Attr::SetUserAttribute(plane, "", "GSDNAME", Attr::Value(UString(name)));
        Attr::SetUserAttribute(plane, "", "GSDNUMBER", Attr::Value(UString(std::string("T") + name)));
        if (*direction) Attr::SetUserAttribute(plane, "", "GSDDIR", Attr::Value(UString(direction)));
        return plane;
    }

    static tag_t AskLinkedCopyIn(tag_t source, PART_part* part) {
        return System::LibraryCallbackRegistrant::GetInterface<CPD::ICPDUtils>()->AskLinkedCopy(
            source, OM_ask_object_tag(part));
    }
    ReferenceLineBuilder* NewBuilder(FEATURE_RECORD* record = nullptr) {
        return ShipJA::ReferenceLineBuilderFactory::Create(PART_ask_cm_part_of_part_p(m_part), record);
    }
    void Fill(ReferenceLineBuilder* b, const RefLnInputs& in) {
        auto* planes = static_cast<SELECT_OBJECT_list*>(refLnProperty(b, "FramePlane"));
        ASSERT_NE(nullptr, planes);
        planes->Clear();
        for (tag_t p : in.planes) planes->Add(p);
        const tag_t faces = OM_ask_object_tag(refLnProperty(b, "ReferenceFace"));
        SC_collector_reset(faces);
        if (!in.faces.empty()) SC_add_faces_rule(faces, in.faces);
        auto* offset = static_cast<EXP_expression*>(refLnProperty(b, "Offset"));
        ASSERT_NE(nullptr, offset);
        char text[64];
        std::snprintf(text, sizeof text, "%.12g", in.offset);
        ASSERT_EQ(0, EXP_edit_exp(OM_ask_object_tag(b->ask_owning_part()), offset, text));
    }
    RefLnInputs Default() const {
        RefLnInputs in;
        in.faces = {m_face};
        in.planes = {m_fr12};
        return in;
    }
    // Commits new reference lines: the code and the committed records.
    int Commit(const RefLnInputs& in, std::vector<FEATURE_RECORD*>* made) {
        ReferenceLineBuilder* b = NewBuilder();
        Fill(b, in);
        FEATURE_RECORD* r = nullptr;
        const int code = b->commit_feature(&r);
        int count = 0;
        tag_t* committed = b->GetCommittedObjects(&count);
        if (made) {
            made->clear();
            for (int i = 0; i < count; ++i) made->push_back(FREC_ask_frec_of_object(committed[i]));
        }
        SM_free(committed);
        JAX_destroy_builder(b);
        return code;
    }
    FEATURE_RECORD* CommitOne(const RefLnInputs& in) {
        std::vector<FEATURE_RECORD*> made;
        EXPECT_EQ(0, Commit(in, &made));
        EXPECT_EQ(1u, made.size());
        return made.empty() ? nullptr : made.front();
    }
    static Ship::ReferenceLine* ParmsOf(FEATURE_RECORD* r) {
        return r ? dynamic_cast<Ship::ReferenceLine*>(r->GetParms()) : nullptr;
    }
    static std::vector<tag_t> Curves(FEATURE_RECORD* r) {
        std::vector<tag_t> c;
        if (Ship::ReferenceLine* p = ParmsOf(r)) p->GetOutputCurves(c);
        return c;
    }
    static int TrackEntries(FEATURE_RECORD* r) {
        Ship::ReferenceLine* p = ParmsOf(r);
        return p && p->GetCurveTrackLabelTable() ? p->GetCurveTrackLabelTable()->AskNumEntities() : 0;
    }
    // Sets the feature's offset and updates.
    static int SetOffset(FEATURE_RECORD* r, double offset) {
        char text[64];
        std::snprintf(text, sizeof text, "%.12g", offset);
        PART_part* part = PART_ask_part_of_object(OM_ask_object_tag(r));
        EXPECT_EQ(0, EXP_edit_exp(OM_ask_object_tag(part), ParmsOf(r)->GetOffset(), text));
        return UPDATE_do_update();
    }
    std::vector<FEATURE_RECORD*> Records() const {
        std::vector<FEATURE_RECORD*> out;
        for (FEATURE_RECORD* f : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)))
            if (ParmsOf(f)) out.push_back(f);
        return out;
    }
    FEATURE_RECORD* SaveAndReopen() {
        PART_save(m_part);
        PART_close_all();
        m_part = PART_open(m_path);
        CONTEXT_set_work_part(m_part);
        const std::vector<FEATURE_RECORD*> records = Records();
        EXPECT_EQ(1u, records.size());
        return records.empty() ? nullptr : records.front();
    }
    // The curve runs across the plate at x (every point), y from -500 to 500.
    static void ExpectAcrossAt(tag_t curve, double x, double yLow = -500, double yHigh = 500) {
        double lo = 1e9, hi = -1e9;
        for (const auto& p : keelform_test::PointsAlongCurve(curve, 9)) {
            EXPECT_NEAR(x, p[0], 1e-6);
            EXPECT_NEAR(0.0, p[2], 1e-6);
            lo = std::min(lo, p[1]);
            hi = std::max(hi, p[1]);
        }
        EXPECT_NEAR(yLow, lo, 1e-6);
        EXPECT_NEAR(yHigh, hi, 1e-6);
    }

    std::string m_path;
    PART_part* m_part = nullptr;
    tag_t m_face = NULL_TAG;
    tag_t m_fr12 = NULL_TAG;
};

// Where the line runs and how it is labelled: the offset along the plane's
// normal (reversed by a grid direction beginning with "-"), the label the
// offset cut to an integer and the grid name, or the name alone for no
// offset. All read back from the saved part, the name shown at the middle.
TEST_F(ReferenceLineFx, LinesRunAtTheOffsetWithTheirLabelAfterReopen) {
    struct Case {
        double offset;
        const char* direction;
        double x;
        const char* label;
    };
    const Case cases[] = {{250.7, "", 1750.7, "250 FR12"},
                          {250.7, "-X", 1249.3, "250 FR12"},
                          {250.7, "+X", 1750.7, "250 FR12"},
                          {0.0, "", 1500.0, "FR12"},
                          {-120.2, "", 1379.8, "-120 FR12"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " " + c.direction);
        SetUp();
        if (*c.direction) Attr::SetUserAttribute(m_fr12, "", "GSDDIR", Attr::Value(UString(c.direction)));
        RefLnInputs in = Default();
        in.offset = c.offset;
        ASSERT_NE(nullptr, CommitOne(in));
        FEATURE_RECORD* record = SaveAndReopen();
        ASSERT_NE(nullptr, record);
        const std::vector<tag_t> curves = Curves(record);
        ASSERT_EQ(1u, curves.size());
        ExpectAcrossAt(curves[0], c.x);
        EXPECT_EQ("ReferenceLine", refLnText(curves[0], "MK_TYPE"));
        EXPECT_EQ(c.label, refLnText(curves[0], "MK_SOURCE"));
        EXPECT_EQ("-", refLnText(curves[0], "RL_TEMP_OFFSET_TITLE"));
        EXPECT_EQ(c.label, OBJ_ask_name(curves[0]).str());
        tag_t view = 1;
        double at[3];
        ASSERT_TRUE(OBJ_ask_name_display(curves[0], &view, at));
        EXPECT_EQ(NULL_TAG, view);
        EXPECT_NEAR(c.x, at[0], 1e-6);
        EXPECT_NEAR(0.0, at[1], 1e-6);
        EXPECT_EQ(ParmsOf(record)->GetFramePlaneLength(), 1);
        EXPECT_EQ("REFERENCE LINE", ParmsOf(record)->GetName().str());
        TearDown();
    }
}

// An update keeps the curve's tag and moves it; its label follows the new
// offset. A plane that now cuts the face in two gives the first piece the
// old tag and the second a new curve with its own tracking entry.
TEST_F(ReferenceLineFx, UpdatesKeepTagsAndSplitPiecesKeepTheFirst) {
    // A plate notched from x 1700 to 2000 between y -100 and 100.
    m_face = Plate(m_part, {{1000, -500}, {2000, -500}, {2000, -100}, {1700, -100}, {1700, 100}, {2000, 100},
                            {2000, 500}, {1000, 500}});
    RefLnInputs in = Default();
    in.offset = 0;
    FEATURE_RECORD* record = CommitOne(in);
    ASSERT_NE(nullptr, record);
    const std::vector<tag_t> before = Curves(record);
    ASSERT_EQ(1u, before.size());
    EXPECT_EQ(1, TrackEntries(record));

    ASSERT_EQ(0, SetOffset(record, 100));
    std::vector<tag_t> after = Curves(record);
    ASSERT_EQ(before, after);
    ExpectAcrossAt(after[0], 1600);
    EXPECT_EQ("100 FR12", refLnText(after[0], "MK_SOURCE"));
    EXPECT_EQ("100 FR12", OBJ_ask_name(after[0]).str());

    ASSERT_EQ(0, SetOffset(record, 300));
    after = Curves(record);
    ASSERT_EQ(2u, after.size());
    EXPECT_EQ(before[0], after[0]);
    EXPECT_NE(before[0], after[1]);
    EXPECT_EQ(2, TrackEntries(record));
    for (tag_t c : after) {
        EXPECT_EQ("300 FR12", refLnText(c, "MK_SOURCE"));
        for (const auto& p : keelform_test::PointsAlongCurve(c, 5)) EXPECT_NEAR(1800, p[0], 1e-6);
    }

    // Back to one piece: the first curve stays, the second goes.
    ASSERT_EQ(0, SetOffset(record, 100));
    after = Curves(record);
    ASSERT_EQ(1u, after.size());
    EXPECT_EQ(before[0], after[0]);
}

// A name the user moved stays where it is when it is close to its curve
// (squared distance within 100 distance tolerances), else it comes back to
// the curve's middle at the next update.
TEST_F(ReferenceLineFx, MovedNamesStayCloseOrComeBackToTheMiddle) {
    struct Case {
        double y, dz;
        bool stays;
    };
    const Case cases[] = {{300, 0.5, true}, {300, 80, false}, {-450, 0.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dz);
        SetUp();
        FEATURE_RECORD* record = CommitOne(Default());
        ASSERT_NE(nullptr, record);
        const tag_t curve = Curves(record).at(0);
        const double moved[3] = {1750.7, c.y, c.dz};
        OBJ_set_name_position(curve, moved);
        ASSERT_EQ(0, SetOffset(record, 250.7));
        double at[3];
        ASSERT_TRUE(OBJ_ask_name_display(curve, nullptr, at));
        EXPECT_NEAR(1750.7, at[0], 1e-6);
        EXPECT_NEAR(c.stays ? c.y : 0.0, at[1], 1e-6);
        EXPECT_NEAR(c.stays ? c.dz : 0.0, at[2], 1e-6);
        TearDown();
    }
}

// Faces of two parts give a feature in each part, each with its curve, and
// two committed objects; the plane of the other part is linked into it.
TEST_F(ReferenceLineFx, FacesOfTwoPartsGiveAFeatureInEach) {
    const std::string otherPath = Path("_aft");
    PART_part* other = PART_create_part(otherPath, PART_UNITS_METRIC);
    const tag_t aft = Plate(other, {{1000, 600}, {2000, 600}, {2000, 900}, {1000, 900}});
    CONTEXT_set_work_part(m_part);
    RefLnInputs in = Default();
    in.faces = {m_face, aft};
    std::vector<FEATURE_RECORD*> made;
    ASSERT_EQ(0, Commit(in, &made));
    ASSERT_EQ(2u, made.size());
    EXPECT_EQ(CONTEXT_ask_work_part(), m_part);
    std::vector<PART_part*> parts;
    for (FEATURE_RECORD* r : made) {
        ASSERT_NE(nullptr, ParmsOf(r));
        parts.push_back(CM_ask_part(r->GetPart()));
        const std::vector<tag_t> curves = Curves(r);
        ASSERT_EQ(1u, curves.size());
        EXPECT_EQ(parts.back(), PART_ask_part_of_object(curves[0]));
        EXPECT_EQ("250 FR12", refLnText(curves[0], "MK_SOURCE"));
        for (const auto& p : keelform_test::PointsAlongCurve(curves[0], 5)) EXPECT_NEAR(1750.7, p[0], 1e-6);
    }
    std::sort(parts.begin(), parts.end());
    std::vector<PART_part*> expected = {m_part, other};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, parts);

    // An update of the other part's feature while the user works in the
    // first part keeps its line in its own part.
    FEATURE_RECORD* aftLine = CM_ask_part(made[0]->GetPart()) == other ? made[0] : made[1];
    const tag_t before = Curves(aftLine).at(0);
    ASSERT_EQ(m_part, CONTEXT_ask_work_part());
    ASSERT_EQ(0, SetOffset(aftLine, 300));
    const std::vector<tag_t> after = Curves(aftLine);
    ASSERT_EQ(std::vector<tag_t>{before}, after);
    EXPECT_EQ(other, PART_ask_part_of_object(after[0]));
    for (const auto& p : keelform_test::PointsAlongCurve(after[0], 5)) EXPECT_NEAR(1800, p[0], 1e-6);
    EXPECT_EQ(m_part, CONTEXT_ask_work_part());
}

// Editing a feature of another part than the planes': the planes it has
// stay (their curves keep their tags), and a plane added is linked into the
// feature's part, its link placed in front of the feature so that the
// update reads it.
TEST_F(ReferenceLineFx, EditingLinksNewPlanesInFrontOfTheFeature) {
    const std::string otherPath = Path("_aft");
    PART_part* other = PART_create_part(otherPath, PART_UNITS_METRIC);
    const tag_t aft = Plate(other, {{1000, 600}, {2000, 600}, {2000, 900}, {1000, 900}});
    CONTEXT_set_work_part(m_part);
    const tag_t fr13 = GridPlane(1700, "FR13", "");
    RefLnInputs in = Default();
    in.faces = {aft};
    FEATURE_RECORD* record = CommitOne(in);
    ASSERT_NE(nullptr, record);
    ASSERT_EQ(other, CM_ask_part(record->GetPart()));
    const std::vector<tag_t> first = Curves(record);
    ASSERT_EQ(1u, first.size());

    CONTEXT_set_work_part(other);
    ReferenceLineBuilder* b = ShipJA::ReferenceLineBuilderFactory::Create(record->GetPart(), record);
    auto* planes = static_cast<SELECT_OBJECT_list*>(refLnProperty(b, "FramePlane"));
    ASSERT_EQ(1, planes->GetSize());
    planes->Add(fr13);
    FEATURE_RECORD* r = record;
    ASSERT_EQ(0, b->commit_feature(&r));
    JAX_destroy_builder(b);
    ASSERT_EQ(0, UPDATE_do_update());

    Ship::ReferenceLine* p = ParmsOf(record);
    ASSERT_EQ(2, p->GetFramePlaneLength());
    const std::vector<tag_t> curves = Curves(record);
    ASSERT_EQ(2u, curves.size());
    EXPECT_NE(curves.end(), std::find(curves.begin(), curves.end(), first[0]));
    std::vector<std::string> labels;
    for (tag_t c : curves) {
        EXPECT_EQ(other, PART_ask_part_of_object(c));
        labels.push_back(refLnText(c, "MK_SOURCE"));
    }
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ((std::vector<std::string>{"250 FR12", "250 FR13"}), labels);
    // Both plane links are built before the feature.
    for (tag_t plane : {AskLinkedCopyIn(m_fr12, other), AskLinkedCopyIn(fr13, other)}) {
        FEATURE_RECORD* link = FREC_ask_master_feature(FREC_ask_frec_of_object(DATUM_ask_feature_of_entity(plane)));
        ASSERT_NE(nullptr, link);
        EXPECT_EQ(plane, FERREL_ask_linked_datum_plane(link));
        EXPECT_LT(FREC_compare(link, record), 0);
    }
    CONTEXT_set_work_part(m_part);
}

// The builder's refusals: no face, no plane, no grid plane among the planes
// or none that reaches the faces (each part's feature fails and nothing is
// made), and records it cannot edit. Nothing is left in the part.
TEST_F(ReferenceLineFx, RefusedInputsLeaveNoFeature) {
    const double o[3] = {1500, 0, 0}, n[3] = {1, 0, 0};
    const tag_t plain = DPLANE_create(o, n);
    const tag_t far = GridPlane(5000, "FR40", "");
    struct Case {
        const char* what;
        std::vector<tag_t> faces, planes;
        int code;
    };
    const Case cases[] = {{"no face", {}, {m_fr12}, 672057},
                          {"no plane", {m_face}, {}, 670700},
                          {"no grid plane", {m_face}, {plain}, 672086},
                          {"plane beside the plate", {m_face}, {far}, 672086}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefLnInputs in = Default();
        in.faces = c.faces;
        in.planes = c.planes;
        std::vector<FEATURE_RECORD*> made;
        EXPECT_EQ(c.code, Commit(in, &made));
        EXPECT_TRUE(made.empty());
        EXPECT_TRUE(Records().empty());
    }

    // A record of another class cannot be edited by this builder.
    FEATURE_RECORD* foreign = nullptr;
    ASSERT_EQ(0, CM_create_frec(PART_ask_cm_part_of_part_p(m_part), Ship::RollingLineClassId, &foreign));
    try {
        ReferenceLineBuilder* b = NewBuilder(foreign);
        JAX_destroy_builder(b);
        ADD_FAILURE() << "a builder for a foreign record";
    } catch (Error::Exception& e) {
        EXPECT_EQ(670156, e.askCode());
        EXPECT_STREQ("Feature is not a Reference Line.", e.what());
        e.Acknowledge();
    }
}

// An update whose plane no longer reaches the faces has no curve: it fails
// with 672086 and logs that code as the feature's diagnostic.
TEST_F(ReferenceLineFx, UpdateWithoutCurvesFailsWithItsDiagnostic) {
    FEATURE_RECORD* record = CommitOne(Default());
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(672086, SetOffset(record, 5000));
    bool logged = false;
    for (const auto& d : Diagnostic::AskDiagnostics(OM_ask_object_tag(record)))
        if (d.code == 672086) logged = true;
    EXPECT_TRUE(logged);
}

// The shared utility other features make their reference lines through
// reaches the builder by automation: grid planes and faces give a feature
// whose line lies in the plane (no offset), named by the grid name.
TEST_F(ReferenceLineFx, SharedUtilityMakesLinesThroughTheAutomation) {
    std::map<tag_t, FEATURE_RECORD*> created;
    SHIP_UTILS_create_reference_lines({m_fr12}, {m_face}, nullptr, created);
    ASSERT_EQ(1u, created.size());
    FEATURE_RECORD* record = created.begin()->second;
    ASSERT_EQ(0, UPDATE_do_update());
    const std::vector<tag_t> curves = Curves(record);
    ASSERT_EQ(1u, curves.size());
    ExpectAcrossAt(curves[0], 1500);
    EXPECT_EQ("FR12", refLnText(curves[0], "MK_SOURCE"));
}

// The earlier generation's reference line: a rule instance with its planes,
// faces and offset expression. Editing it rewrites the rule once, from the
// first face and plane that meet (faces in order, then planes): here the
// second face with the second plane, the first plane missing both faces.
const char* const kRefLnOldRules = R"(class orvo_ship_reference_line_01
parameter referenceDatum = {}
parameter targetface = {}
parameter transLatedRef
end
)";

std::vector<tag_t> refLnRuleObjects(const std::string& chain) {
    TEXT_p_t text = TEXT_create(chain.c_str());
    int count = 0;
    tag_t* tags = nullptr;
    std::vector<tag_t> out;
    if (SHIPZR_ask_zr_objs_list(text, &count, &tags) == 0)
        for (int i = 0; i < count; ++i) out.push_back(tags[i]);
    SM_free(tags);
    TEXT_free(text);
    return out;
}

TEST_F(ReferenceLineFx, OlderRuleLineIsRewrittenFromTheFirstPairThatMeets) {
    RuleFx::RuleFolder rules("reference_line_old_rules", kRefLnOldRules);
    SetUp();
    const tag_t part = OM_ask_object_tag(m_part);
    const tag_t miss = Plate(m_part, {{3000, -500}, {4000, -500}, {4000, 500}, {3000, 500}});
    const tag_t far = GridPlane(5000, "FR40", "");
    ASSERT_EQ(0, RuleFx::CreateChildRule(part, "root:", "rl1", "orvo_ship_reference_line_01",
                                         {{"referenceDatum", "{" + RuleFx::Pointer(m_fr12) + "}"},
                                          {"targetface", "{" + RuleFx::Pointer(m_face) + "}"}}));
    ASSERT_EQ(0, RuleFx::CreateChildRule(part, "root:rl1:", "offsetFromReference", "zan_expression"));
    EXP_expression* offset = EXP_create_exp(part, "rl1_offset", "250", "mm");
    KLINK_create(KBL_ask_part_from_name_chain(IM_ask_instance_manager(part), "root:rl1:offsetFromReference:"),
                 "offsetFromReference", KLINK_KIND_EXPRESSION, OM_ask_object_tag(offset), 0);
    FEATURE_RECORD* record =
        ZR_create_feature(PART_ask_cm_part_of_part_p(m_part),
                          KBL_ask_part_from_name_chain(IM_ask_instance_manager(part), "root:rl1:"));
    ASSERT_NE(nullptr, record);

    ReferenceLineBuilder* b = NewBuilder(record);
    EXPECT_EQ(offset, static_cast<EXP_expression*>(refLnProperty(b, "Offset")));
    auto* planes = static_cast<SELECT_OBJECT_list*>(refLnProperty(b, "FramePlane"));
    EXPECT_EQ(std::vector<tag_t>{m_fr12}, planes->GetObjects());
    const tag_t faces = OM_ask_object_tag(refLnProperty(b, "ReferenceFace"));
    EXPECT_EQ(std::vector<tag_t>{m_face}, SC_ask_faces(faces));
    planes->Clear();
    planes->Add(far);
    planes->Add(m_fr12);
    SC_collector_reset(faces);
    SC_add_faces_rule(faces, {miss, m_face});
    FEATURE_RECORD* r = record;
    EXPECT_EQ(0, b->commit_feature(&r));
    JAX_destroy_builder(b);

    EXPECT_EQ(std::vector<tag_t>{m_fr12}, refLnRuleObjects("root:rl1:referenceDatum:"));
    EXPECT_EQ(std::vector<tag_t>{m_face}, refLnRuleObjects("root:rl1:targetface:"));
    TEXT_p_t rule = TEXT_create("root:rl1:transLatedRef:");
    TEXT_s* value = nullptr;
    ASSERT_EQ(0, SHIPZR_evaluate_rule(rule, &value));
    EXPECT_STREQ("\"Reference\"", TEXT_ask_utf8(value));
    TEXT_free(value);
    TEXT_free(rule);
    TearDown();
}

// The example journal on a new part: the saved part reopens with the
// feature, both frame planes kept, and the one line that lies on the deck
// plate's top (z 1210): 250 forward of FR2 (x 1400), across the plate from
// LY_-2_A to LY_2_A, named "250 FR2".
TEST(ReferenceLineExample, TheSavedPartReopensWithTheFeatureAndItsLine) {
    PART_part* part = keelform_test::ReopenedShellTemplatesExample("reference_line_example.prt");
    ASSERT_NE(nullptr, part);
    std::vector<Ship::ReferenceLine*> lines;
    for (FEATURE_RECORD* f : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
        if (auto* p = dynamic_cast<Ship::ReferenceLine*>(f->GetParms())) lines.push_back(p);
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(2, lines[0]->GetFramePlaneLength());
    std::vector<tag_t> curves;
    lines[0]->GetOutputCurves(curves);
    ASSERT_EQ(1u, curves.size());
    EXPECT_EQ("250 FR2", refLnText(curves[0], "MK_SOURCE"));
    EXPECT_EQ("250 FR2", OBJ_ask_name(curves[0]).str());
    double lo = 1e9, hi = -1e9;
    for (const auto& p : keelform_test::PointsAlongCurve(curves[0], 5)) {
        EXPECT_NEAR(1650, p[0], 1e-6);
        EXPECT_NEAR(1210, p[2], 1e-6);
        lo = std::min(lo, p[1]);
        hi = std::max(hi, p[1]);
    }
    EXPECT_NEAR(-2000, lo, 1e-6);
    EXPECT_NEAR(2000, hi, 1e-6);
    PART_close_all();
}

}  // namespace reference_line_test
