// The older profile feature on a plate built in code: its section height from
// library records, its frames along straight and bent guides, the order of
// its coordinate systems, its create-body phases and checks, the expressions
// it offers, a deleted user frame, and the body attributes of its last slave.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "ship/no/ind/Ship_LastSlave_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Profile_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/profiles/Ship_Profile_method.h"
#include "ship/no/ind/rules/ship_library.h"
#include "vemo/body_features.h"
#include "vemo/csys.h"
#include "vemo/datum_csys.h"
#include "vemo/env.h"
#include "vemo/exp.h"
#include "vemo/exp_formula.h"
#include "vemo/body_topology.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/modeling.h"
#include "vemo/datum.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/object.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/profile.h"
#include "vemo/rule.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/text.h"
#include "vemo/sweep_extruded.h"
#include "vemo/swept.h"
#include "vemo/update.h"

using namespace Vemo;
using Ship::LastSlave;
using Ship::Profile;

// A name of its own: the file shares a unity batch with others.
namespace profile_feature_test {
namespace {

// The tests give angles in degrees; they are multiplied by kPi / 180 before they reach
// CURVE_create_arc, std::cos and std::sin, which take radians.
constexpr double kPi = 3.14159265358979323846;

// Library records: an L whose points run from y -5 to 95 and x 0 to 60, a
// bar whose arc from 80 to 100 degrees about (20, 90) of radius 10 is its
// top, and a belt section with an arc of 0 to 370 degrees about (30, 0) of
// radius 10 past its lines.
const char* kProfiles =
    "{{\"L_100x60\", {{zan_line, {0,-5,0}, {60,-5,0},101,257,\"BASELINE\"},"
    "  {zan_line, {60,-5,0}, {60,95,0},101,257,\"\"}, {zan_line, {60,95,0}, {0,95,0},101,257,\"TOPLINE\"},"
    "  {zan_line, {0,95,0}, {0,-5,0},101,257,\"MOLDINGLINE\"}}},"
    " {\"HP_90x10\", {{zan_line, {10,0,0}, {30,0,0},101,257,\"BASELINE\"},"
    "  {zan_line, {30,0,0}, {30,90,0},101,257,\"\"},"
    "  {zan_arc, 10, 80, 100, {20,90,0}, {1,0,0}, {0,1,0},101,257,\"TOPLINE\"},"
    "  {zan_line, {10,90,0}, {10,0,0},101,257,\"MOLDINGLINE\"}}}}";
// The arc covers a full turn, so the circle reaches x = 30 + 10 = 40 while the lines stop at x =
// 20. The expected belt height of 40 therefore depends on the arc being measured by its sweep and
// not by its end points.
const char* kBelts =
    "{{\"B_20x5\", {{zan_line, {0,0,0}, {20,0,0},101,257,\"\"}, {zan_line, {20,0,0}, {20,5,0},101,257,\"\"},"
    "  {zan_arc, 10, 0, 370, {30,0,0}, {1,0,0}, {0,1,0},101,257,\"\"}}}}";

// One distance lets a single tolerance judge all three components of a direction or point.
double Dist(const Math::Vector3& a, const double b[3]) {
    return std::sqrt((a.x - b[0]) * (a.x - b[0]) + (a.y - b[1]) * (a.y - b[1]) + (a.z - b[2]) * (a.z - b[2]));
}

// The helpers share the work part and the top face of the plate that SetUp makes. Line, Arc and
// the expected origins all use z = 12, the plate's thickness, so another thickness means changing
// them together.
class ProfileFeature : public ::testing::Test {
protected:
    // The order matters: m_part is taken from the work part, so the new part has to exist first,
    // and the top face can be looked up only once the plate body is there.
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PlateFx::NewPart("profile_feature");
        m_part = OM_ask_object_tag(CONTEXT_ask_work_part());
        // The plate the profiles stand on: x 0..1000, y 0..500, top face z = 12.
        m_plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(1000, 500, 12); });
        m_top = PlateFx::FaceFacing(m_plate, 0, 0, 1);
    }
    // The tags kept in the fixture belong to the part that is closed here, so SetUp fetches them
    // anew for the next test.
    void TearDown() override { PART_close_all(); }

    // The value goes in as the text of the right-hand side, so numbers have to be turned into
    // strings first. The expression lives in m_part and takes the default unit of length.
    EXP_expression* Length(const char* rhs) {
        return EXP_create_sys_exp_with_units_all_errors(m_part, rhs,
                                                        UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH));
    }
    // Works like Length with the default unit of angle. The tests count on degrees: a right-hand
    // side of "90" is expected to give a quarter turn.
    EXP_expression* Angle(const char* rhs) {
        return EXP_create_sys_exp_with_units_all_errors(m_part, rhs,
                                                        UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_ANGLE));
    }
    // Each call makes a new section, so two calls with the same curves give two objects that can
    // be edited apart. The 0.01 and 0.5 match the tolerances the profiles and sweeps are given.
    static SC_section* SectionOf(const std::vector<tag_t>& curves) {
        tag_t s = SC_create_section();
        SC_section_add_curves_rule(s, curves, 0.01, 0.01, 0.5, nullptr);
        return static_cast<SC_section*>(TAG_ask_pointer_of_tag(s));
    }
    // Both ends share one z, so the line runs parallel to the plate; the default puts it in the
    // top face, where the guides have to lie.
    static tag_t Line(double x0, double y0, double x1, double y1, double z = 12) {
        const double a[3] = {x0, y0, z}, b[3] = {x1, y1, z};
        return CURVE_create_line(a, b);
    }
    // An arc in the top face's plane about the centre from a to b (degrees).
    tag_t Arc(double cx, double cy, double r, double a, double b) {
        // With the identity matrix the angles count from +x towards +y. Arc(300, 200, 100, -90,
        // 90) thus starts at (300, 100), passes (400, 200) and ends at (300, 300).
        const double rows[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, c[3] = {cx, cy, 12};
        return CURVE_create_arc(ES_create_matrix_in_part(CONTEXT_ask_work_part(), rows), c, r, a * kPi / 180,
                                b * kPi / 180);
    }

    // A profile record on the top face whose guide, trace and end-cut trace
    // are the curves.
    Profile* NewProfile(const std::vector<tag_t>& guide, FEATURE_RECORD** record = nullptr) {
        // The Profile returned is the parameter block of this record, so it lives as long as the
        // record does. Callers that run Profile_create_body or another record function ask for the
        // record too.
        FEATURE_RECORD* r = nullptr;
        EXPECT_EQ(0, CM_create_frec(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), Ship::ProfileClassId, &r));
        auto* p = static_cast<Profile*>(r->GetParms());
        // The selected face gives the frames their normal: the top face points to +z, which
        // becomes the y axis of an unturned section frame.
        tag_t collector = SC_create_face_collector();
        SC_add_faces_rule(collector, {m_top});
        p->SetSelectFace(static_cast<SC_collector*>(TAG_ask_pointer_of_tag(collector)));
        // The three setters get separate sections over the same curves, so lengths and end
        // positions measured on the traces agree with the guide.
        p->SetGuideSection(SectionOf(guide));
        p->SetCurveLengthSection(SectionOf(guide));
        p->SetEndCutSection(SectionOf(guide));
        p->SetDistanceTolerance(0.01);
        p->SetAngularTolerance(0.5);
        if (record) *record = r;
        return p;
    }
    void UseLibrary() {
        // Names and values are parallel arrays: entry i of one belongs to entry i of the other,
        // and the count of 4 passed below has to follow when an attribute is added.
        TEXT_p_t parent = TEXT_create("root:"), name = TEXT_create("orvo_ship_template_lib");
        std::vector<TEXT_p_t> names = {TEXT_create("newProfiles"), TEXT_create("newProfiles?"),
                                       TEXT_create("newBelts"), TEXT_create("newBelts?")};
        std::vector<TEXT_p_t> values = {TEXT_create(kProfiles), TEXT_create("true"), TEXT_create(kBelts),
                                        TEXT_create("true")};
        ASSERT_EQ(0, KBL_create_child_rule(m_part, parent, name, name, 4, names.data(), values.data(), nullptr));
        // The texts were created here and are released here, after the rule has been made from
        // them; name is passed twice above but freed once.
        for (TEXT_p_t t : names) TEXT_free(t);
        for (TEXT_p_t t : values) TEXT_free(t);
        TEXT_free(parent);
        TEXT_free(name);
    }
    // A 100 x 10 plate-section profile along y = 100 from x = 100 to 600.
    Profile* PlateProfile(FEATURE_RECORD** record) {
        Profile* p = NewProfile({Line(100, 100, 600, 100)}, record);
        // Section type 0 takes its size from the height and width expressions instead of a library
        // record. The angle is set here as well because some tests read the profile without
        // running Profile_create_body, which would otherwise make a "0" angle.
        p->SetSectionType(0);
        p->SetPlateHeight(Length("100"));
        p->SetPlateWidth(Length("10"));
        p->SetAngleOfRotation(Angle("0"));
        return p;
    }
    // A 100 x 10 plate section standing up from the point, 10 across.
    static tag_t StandingPlateSection(const double origin[3], const double across[3]) {
        // The section's width runs along the frame's x and its height along y, here +z. From (100,
        // 100, 12) with across = -y it covers y 90 to 100 and z 12 to 112.
        const double up[3] = {0, 0, 1};
        const tag_t section = SC_create_section();
        SHIP_LIBRARY_get_plate_section(section, 100, 10, CSYS_create(origin, across, up), 0);
        return section;
    }
    // A swept body slave of the profile: the sections along the guide.
    static FEATURE_RECORD* SweepSlave(Profile* p, const std::vector<tag_t>& sections, const std::vector<tag_t>& guide) {
        SWEPT_data_s data;
        data.sections = sections;
        data.guide = OM_ask_object_tag(SectionOf(guide));
        data.distanceTolerance = 0.01;
        data.angleTolerance = 0.5;
        FEATURE_RECORD* swept = SWEPT_create(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), data);
        p->SetSlaveExtrude(OM_ask_object_tag(swept));
        // The flag has to agree with the kind of slave: false for a sweep, true in the tests that
        // hand over an extrude.
        p->SetUseExtrude(false);
        return swept;
    }
    // A solid extrude along x from 0 to 500 of a 100 x 10 plate section
    // standing at the frame.
    static FEATURE_RECORD* PlateExtrude(tag_t csys) {
        // The direction is fixed to +x whatever the frame, which is what
        // TheExtrudeTurnsAlongTheGuide starts from. The limits count from the section, so a frame
        // at x = 100 gives a bar from 100 to 600.
        const double along[3] = {1, 0, 0};
        EXTRUDE_SHEET_inputs_s in;
        in.section = SC_create_section();
        SHIP_LIBRARY_get_plate_section(in.section, 100, 10, csys, 0);
        in.directionObject = DIRR_create(along);
        in.startText = "0";
        in.endText = "500";
        in.distanceTolerance = 0.01;
        in.angleTolerance = 0.5;
        in.bodyType = EXTRUDE_BODY_SOLID;
        return EXTRUDE_SHEET_create(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), in);
    }
    // The same bar as an older extruded feature, its section held by its
    // profile.
    static FEATURE_RECORD* OlderPlateExtrude(tag_t csys) {
        // The section is wrapped in a CM_profile because the older extrusion takes its outline
        // from one. The resulting record answers true to SWEEP_is_an_extruded_frec, while that of
        // PlateExtrude answers false.
        const tag_t section = SC_create_section();
        SHIP_LIBRARY_get_plate_section(section, 100, 10, csys, 0);
        CM_profile* profile = CMP_create();
        CMP_add_section_builder(profile, section);
        return PlateFx::OlderExtrusionAlongX(profile, "500", 0.01);
    }
    // Reads a datum feature and a plain coordinate system alike. The matrix holds the axes as
    // rows: m[0..2] is x and m[3..5] is y, so m[5] is the z component of the y axis. Callers start
    // with unset arrays and check the result before reading them.
    static bool Frame(tag_t csys, double o[3], double m[9]) {
        if (DATUM_CSYS_is_feature(csys)) return DATUM_CSYS_ask_placement(csys, o, m);
        return CSYS_ask(csys, o, m);
    }

    // SetUp fills these for each test. Besides carrying the profiles, m_plate also serves as the
    // taper slave's tag in the test of the offered expressions.
    tag_t m_part = NULL_TAG;
    tag_t m_plate = NULL_TAG;
    tag_t m_top = NULL_TAG;
};

// One call to GetMaxSectionHeight gives both numbers: the height as its result and the offset
// through the pointer, which it leaves untouched when no section is found.
TEST_F(ProfileFeature, SectionHeightAndOffsetComeFromTheLibraryRecordOrThePlate) {
    UseLibrary();
    struct Case {
        const char* what;
        int type, sectionType;
        const char* profileType;
        const char* size;
        double plateHeight;
        // For a library profile the height is the extent along y and the offset the lowest x: "HP"
        // peaks at 90 + 10 = 100 and starts at x = 10. A library belt is measured along x, 0 to
        // 40. A plate belt of 40 is centred, hence -40 / 2 = -20.
        double height, offset;
    } cases[] = {
        {"lines from y -5 to 95", 0, 1, "L", "100x60", 0, 100, 0},
        {"an arc over 90 degrees raises the top", 0, 1, "HP", "90x10", 0, 100, 10},
        {"an arc past 360 degrees widens a belt", 1, 1, "B", "20x5", 0, 40, 0},
        {"a section the library lacks has no height and keeps the offset", 0, 1, "L", "1x1", 0, 0, -7},
        {"a plate belt is centred", 1, 0, "", "", 40, 40, -20},
        {"a plate profile stands on its base", 0, 0, "", "", 40, 40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Profile* p = NewProfile({Line(100, 100, 600, 100)});
        p->SetType(c.type);
        p->SetSectionType(c.sectionType);
        p->SetProfileType(c.profileType);
        p->SetProfileSize(c.size);
        // The library cases pass a plate height of 0, so a height of 100 or 40 there can come only
        // from the record.
        p->SetPlateHeight(Length(std::to_string(c.plateHeight).c_str()));
        // No other case expects -7, so finding it afterwards shows that the call did not write the
        // offset, and any other value shows that it did.
        double offset = -7;
        EXPECT_NEAR(p->GetMaxSectionHeight(&offset), c.height, 1e-9);
        EXPECT_NEAR(offset, c.offset, 1e-9);
    }
}

// In the plain case x is the guide direction crossed with the face normal: +x cross +z gives -y.
// Reversing the guide side flips x alone. Reversing the face turns the offset round, so z goes to
// 12 - 5 = 7, and flips y alone.
TEST_F(ProfileFeature, TheSectionFrameStandsAtTheGuideStartAcrossTheFaceAndTurnsWithTheRotation) {
    struct Case {
        const char* what;
        const char* faceOffset;
        bool reverseFace, reverseGuide;
        const char* rotation;
        double origin[3], x[3], y[3];
    } cases[] = {
        {"plain", "0", false, false, "0", {100, 100, 12}, {0, -1, 0}, {0, 0, 1}},
        {"offset off the face", "5", false, false, "0", {100, 100, 17}, {0, -1, 0}, {0, 0, 1}},
        {"offset against the face", "5", true, false, "0", {100, 100, 7}, {0, -1, 0}, {0, 0, -1}},
        {"guide side reversed", "0", false, true, "0", {100, 100, 12}, {0, 1, 0}, {0, 0, 1}},
        {"turned a quarter about the guide", "0", false, false, "90", {100, 100, 12}, {0, 0, -1}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Profile* p = NewProfile({Line(100, 100, 600, 100)});
        p->SetFaceOffsetExpression(Length(c.faceOffset));
        p->SetFaceOffsetVector(c.reverseFace);
        p->SetGuideOffsetVector(c.reverseGuide);
        // A quarter turn, right-handed about the guide direction +x, carries the frame's x from -y
        // to -z and its y from +z to -y.
        p->SetAngleOfRotation(Angle(c.rotation));
        double length = 0;
        // The call returns the unit direction at the guide's start and writes the guide's length,
        // 600 - 100 = 500, while the frame itself is stored in the profile.
        const Math::Vector3 t = p->CreateDatumCsys(0, &length);
        EXPECT_NEAR(length, 500, 1e-9);
        const double along[3] = {1, 0, 0};
        EXPECT_LT(Dist(t, along), 1e-9);
        double o[3], m[9];
        // Frame would also accept a plain coordinate system, so this separate check is what
        // requires a datum feature.
        ASSERT_TRUE(DATUM_CSYS_is_feature(p->GetCoordSystem()));
        ASSERT_TRUE(Frame(p->GetCoordSystem(), o, m));
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(o[i], c.origin[i], 1e-9) << i;
            EXPECT_NEAR(m[i], c.x[i], 1e-9) << i;
            EXPECT_NEAR(m[3 + i], c.y[i], 1e-9) << i;
        }
    }
}

TEST_F(ProfileFeature, AnUpdatedFrameMovesInPlaceAndTheEndCutFramesFaceAwayFromTheProfile) {
    Profile* p = NewProfile({Line(100, 100, 600, 100)});
    double length = 0;
    p->CreateDatumCsys(0, &length);
    // The tags are kept from the first run so that the second one can be shown to edit the same
    // objects. New objects would leave whatever refers to the old frames behind.
    const tag_t frame = p->GetCoordSystem(), start = p->GetStartECCoordSystem(), end = p->GetEndECCoordSystem();
    ASSERT_NE(start, NULL_TAG);
    ASSERT_NE(end, NULL_TAG);
    p->SetFaceOffsetExpression(Length("3"));
    // The first run had no face offset and put the frames at z = 12; with the offset of 3 this run
    // has to move them to z = 15.
    p->CreateDatumCsys(0, &length);
    EXPECT_EQ(p->GetCoordSystem(), frame);
    EXPECT_EQ(p->GetStartECCoordSystem(), start);
    double o[3], m[9];
    ASSERT_TRUE(Frame(start, o, m));
    EXPECT_NEAR(o[0], 100, 1e-9);
    EXPECT_NEAR(o[2], 15, 1e-9);
    EXPECT_NEAR(m[0], 1, 1e-9);  // along the guide
    // Each end-cut frame's x axis points from its own end into the bar: +x at x = 100 and -x at x
    // = 600. Both keep the face normal as y.
    ASSERT_TRUE(Frame(end, o, m));
    EXPECT_NEAR(o[0], 600, 1e-9);
    EXPECT_NEAR(m[0], -1, 1e-9);  // back along it
    EXPECT_NEAR(m[5], 1, 1e-9);   // the face normal is y
}

TEST_F(ProfileFeature, ALineArcLineGuideGetsFivePositions) {
    // Line along x to (300, 100), a half circle of radius 100 about (300, 200)
    // round to (300, 300), and a line back to (100, 300).
    const tag_t first = Line(100, 100, 300, 100), arc = Arc(300, 200, 100, -90, 90), last = Line(300, 300, 100, 300);
    Profile* p = NewProfile({first, arc, last});
    p->SetCsysElementsCount(7);  // more than wanted: the surplus goes
    double length = 0;
    p->CreateDatumCsysElements(0, &length);
    // 200 is the length of a single line. The whole guide measures 200 + 100 * pi + 200, about
    // 714, so the total is not what is reported for a guide of several curves.
    EXPECT_NEAR(length, 200, 1e-9);
    ASSERT_EQ(p->GetCsysElementsCount(), 5);
    // The first line gives its start, middle and end, the arc adds its end, and the last line adds
    // its end. Joints shared by two curves appear once, and the arc's middle at (400, 200) is no
    // position.
    const double expected[5][3] = {{100, 100, 12}, {200, 100, 12}, {300, 100, 12}, {300, 300, 12}, {100, 300, 12}};
    for (int i = 0; i < 5; ++i) {
        double o[3], m[9];
        ASSERT_TRUE(Frame(p->GetCsysElements(i), o, m)) << i;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(o[k], expected[i][k], 1e-6) << i << "," << k;
        EXPECT_NEAR(m[5], 1, 1e-9) << i;  // y stands on the face
    }
}

// The frames are ordered by their place along the guide, here simply by x. The order has to be
// stable, and position alone cannot serve as a unique key, since two frames may share a point.
TEST_F(ProfileFeature, SortingTheFramesKeepsEveryFrameAndTheOrderOfFramesAtOnePoint) {
    Profile* p = NewProfile({Line(0, 100, 1000, 100)});
    const double x[3] = {0, 1, 0}, y[3] = {0, 0, 1};
    auto at = [&](double px) {
        const double o[3] = {px, 100, 12};
        return CSYS_create(o, x, y);
    };
    // sameA and sameB are separate objects with equal origins. Given as 800, 200, 200, 50, the
    // frames come out as 50, 200, 200, 800 with sameA still ahead of sameB.
    const tag_t late = at(800), sameA = at(200), sameB = at(200), early = at(50);
    const tag_t given[] = {late, sameA, sameB, early};
    for (int i = 0; i < 4; ++i) p->SetCsysElements(i, given[i]);
    p->SortDatumCsysSlaves();
    ASSERT_EQ(p->GetCsysElementsCount(), 4);
    const tag_t wanted[] = {early, sameA, sameB, late};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p->GetCsysElements(i), wanted[i]) << i;
}

TEST_F(ProfileFeature, CreateBodyWorksOnlyInTheRecreationPhaseAndRefusesAThinPlateSection) {
    // The limit is read from the modeler instead of being written as a number, so the cases stay
    // right at the edge if the default tolerance changes.
    const double tol = MODL_ask_distance_tolerance();
    struct Case {
        const char* what;
        int phase;
        double height;
        int code;
        bool angleMade;
    } cases[] = {
        {"another phase", 1, 100, 0, false},
        {"height at the tolerance", 2, tol, 0, true},
        {"height just below it", 2, tol - 2e-10, SHIP_PROFILE_ERR_PLATE_SECTION, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FEATURE_RECORD* r = nullptr;
        Profile* p = NewProfile({Line(100, 100, 600, 100)}, &r);
        p->SetSectionType(0);
        char text[64];
        // Seventeen significant digits carry a double through text unchanged. With the six
        // decimals of std::to_string, a height 2e-10 below the tolerance would round to the same
        // text as the tolerance itself.
        std::snprintf(text, sizeof text, "%.17g", c.height);
        p->SetPlateHeight(Length(text));
        p->SetPlateWidth(Length("12"));
        // Phase 2 is the one that does the work; any other phase tried here returns 0 and changes
        // nothing. No body slave is set, and the call still succeeds when the height is large
        // enough.
        EXPECT_EQ(Profile_create_body(r, c.phase, nullptr), c.code);
        // NewProfile sets no angle, so its presence shows how far the call got. It stays absent
        // for the refused height, which means the section is checked before the angle is made.
        EXPECT_EQ(p->GetAngleOfRotation() != nullptr, c.angleMade);
        if (c.angleMade) {
            EXPECT_STREQ(EXP_ask_rhs(p->GetAngleOfRotation()), "0");
            EXPECT_EQ(Profile_create_body(r, 2, nullptr), 0);  // the made angle stays
        }
    }
}

// Guide_Offset heads each list. Face_Offset and Rotation belong to type 0, and Plate_Height to
// section type 0. Plate_Width drops out for a library section when its thickness comes from the
// list. Taper names need the taper slave of their end.
TEST_F(ProfileFeature, TheExpressionsOfferedFollowKindSectionAndTapers) {
    struct Case {
        const char* what;
        int type, sectionType;
        bool rotation, startTaper, startTrimAndExtend, endTaper, thickFromList;
        std::vector<std::string> names;
    } cases[] = {
        {"plate profile", 0, 0, true, false, false, false, false,
         {"Guide_Offset", "Face_Offset", "Rotation", "Plate_Height", "Plate_Width"}},
        {"belt with a rotation", 1, 0, true, false, false, false, false,
         {"Guide_Offset", "Plate_Height", "Plate_Width"}},
        {"library profile, thickness from the list", 0, 1, false, false, false, false, true,
         {"Guide_Offset", "Face_Offset"}},
        {"tapers at both ends", 1, 1, false, true, true, true, false,
         {"Guide_Offset", "Plate_Width", "Start_Taper_Angle", "End_Taper_Offset", "End_Taper_Angle"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PMAN_set_builtin("PMAN_Steel_Features_Profile_Plate_Thick_From_List", c.thickFromList ? "true" : "false");
        FEATURE_RECORD* r = nullptr;
        Profile* p = NewProfile({Line(100, 100, 600, 100)}, &r);
        p->SetType(c.type);
        p->SetSectionType(c.sectionType);
        // All expressions but the rotation exist in each case, so a name missing from the result
        // was left out by the rules and not for want of an expression.
        p->SetGuideOffsetExpression(Length("1"));
        p->SetFaceOffsetExpression(Length("2"));
        p->SetPlateHeight(Length("3"));
        p->SetPlateWidth(Length("4"));
        if (c.rotation) p->SetAngleOfRotation(Angle("5"));
        p->SetStartTaperAngle(Angle("6"));
        p->SetStartTaperOffset(Length("7"));
        p->SetEndTaperAngle(Angle("8"));
        p->SetEndTaperOffset(Length("9"));
        // Setting a taper slave is what brings in that end's taper names; the plate's tag is
        // enough for this because the call goes by the tag being set.
        if (c.startTaper) p->SetSlaveStartTaper(m_plate);
        // With start taper type 2 the angle is still offered but Start_Taper_Offset is not, though
        // its expression exists; the end taper, which keeps its type, offers both.
        if (c.startTrimAndExtend) p->SetStartTaperType(2);
        if (c.endTaper) p->SetSlaveEndTaper(m_plate);
        EXP_expression** exps = nullptr;
        TEXT_p_t* names = nullptr;
        int n = -1;
        ASSERT_EQ(Profile_ask_exps(r, &exps, &names, &n), 0);
        std::vector<std::string> got;
        for (int i = 0; i < n; ++i) {
            got.emplace_back(TEXT_ask_utf8(names[i]));
            EXPECT_NE(exps[i], nullptr) << got.back();
            // The caller owns the two arrays and the name texts, so each text is freed before the
            // array that holds it. The expressions belong to the part and are left alone.
            TEXT_free(names[i]);
        }
        SM_free(exps);
        SM_free(names);
        EXPECT_EQ(got, c.names);
    }
    // The setting outlives the profile and the part, so it is put back for the tests that run
    // after this one.
    PMAN_set_builtin("PMAN_Steel_Features_Profile_Plate_Thick_From_List", "false");
}

TEST_F(ProfileFeature, ADeletedUserFrameLeavesTheParentsWithoutAHole) {
    FEATURE_RECORD* r = nullptr;
    Profile* p = NewProfile({Line(100, 100, 600, 100)}, &r);
    const double x[3] = {0, 1, 0}, y[3] = {0, 0, 1};
    std::vector<tag_t> frames;
    for (double px : {100.0, 300.0, 600.0}) {
        const double o[3] = {px, 100, 12};
        frames.push_back(DATUM_CSYS_create_feature(CSYS_create(o, x, y)));
    }
    for (int i = 0; i < 3; ++i) p->SetCsysFeatureElements(i, frames[static_cast<std::size_t>(i)]);
    // Deleting the middle frame has to close the gap in the profile's list: the frame that stood
    // at index 2 moves to index 1 and the count falls from 3 to 2.
    OM::OM_delete_object(TAG_ask_pointer_of_tag(frames[1]));
    ASSERT_EQ(p->GetCsysFeatureElementsCount(), 2);
    EXPECT_EQ(p->GetCsysFeatureElements(0), frames[0]);
    EXPECT_EQ(p->GetCsysFeatureElements(1), frames[2]);
    OM::Set* parents = OM::OM_create_set();
    EXPECT_EQ(FMI_invoke_ask_parents(r, 0, parents), 0);
    // The two remaining frames make up the whole count; a tag left over from the deleted frame
    // would show up here as a third entry or a failed call.
    EXPECT_EQ(parents->Count(), 2);
    OM::OM_delete_object(parents);
}

TEST_F(ProfileFeature, ASweptProfileTakesOneSectionAtEveryFrameAndDropsTheRest) {
    FEATURE_RECORD* r = nullptr;
    Profile* p = PlateProfile(&r);
    // A sweep of three sections standing on the guide at x = 100, 300 and 600.
    std::vector<tag_t> sections;
    const double across[3] = {0, -1, 0};
    for (double px : {100.0, 300.0, 600.0}) {
        const double o[3] = {px, 100, 12};
        sections.push_back(StandingPlateSection(o, across));
    }
    FEATURE_RECORD* swept = SweepSlave(p, sections, {Line(100, 100, 600, 100)});
    ASSERT_EQ(Profile_create_body(r, 2, nullptr), 0);
    // A straight guide has two frames: its start and its end.
    ASSERT_EQ(p->GetCsysElementsCount(), 2);
    // The sweep starts with three sections and the profile has two frames, so the update refills
    // one section for each frame and removes the third from the sweep.
    EXPECT_EQ(SWEPT_ask(swept).sections.size(), 2u);
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_NEAR(PlateFx::VolumeMm3(FREC_ask_kernel_body(swept)), 100 * 10 * 500, 1);
    // The bar stands on the plate's top face.
    p->SetPlateHeight(Length("60"));
    // A second run refills the sections already in the sweep at the new height. The volume then
    // falls from 100 * 10 * 500 = 500000 to 60 * 10 * 500 = 300000.
    ASSERT_EQ(Profile_create_body(r, 2, nullptr), 0);
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_NEAR(PlateFx::VolumeMm3(FREC_ask_kernel_body(swept)), 60 * 10 * 500, 1);
}

// A guide of a quarter circle and a line has three positions (the arc's
// start, the line's start and its end): a sweep holding five sections keeps
// its first three, refilled at those positions, and drops the last two.
TEST_F(ProfileFeature, ThreePositionsKeepTheFirstThreeOfFiveSections) {
    FEATURE_RECORD* r = nullptr;
    // The arc runs from (300, 100) to (400, 200) and the line goes on to (400, 400), so the three
    // positions are these three points.
    const std::vector<tag_t> guide = {Arc(300, 200, 100, -90, 0), Line(400, 200, 400, 400)};
    Profile* p = NewProfile(guide, &r);
    p->SetSectionType(0);
    p->SetPlateHeight(Length("100"));
    p->SetPlateWidth(Length("10"));
    p->SetAngleOfRotation(Angle("0"));
    // Five sections across the guide: at the arc's start, middle and end,
    // and at the line's middle and end.
    std::vector<tag_t> sections;
    // Values up to 0 are angles on the arc in degrees; positive ones are distances along the line
    // from (400, 200). So -45 gives about (370.7, 129.3) and 100 gives (400, 300). The across
    // direction is the arc's radius, or +x on the line, and thus square to the guide.
    for (double at : {-90.0, -45.0, 0.0, 100.0, 200.0}) {
        const double a = at * kPi / 180;
        const double o[3] = {at <= 0 ? 300 + 100 * std::cos(a) : 400, at <= 0 ? 200 + 100 * std::sin(a) : 200 + at, 12};
        const double across[3] = {at <= 0 ? std::cos(a) : 1, at <= 0 ? std::sin(a) : 0, 0};
        sections.push_back(StandingPlateSection(o, across));
    }
    FEATURE_RECORD* swept = SweepSlave(p, sections, guide);
    ASSERT_EQ(Profile_create_body(r, 2, nullptr), 0);
    ASSERT_EQ(p->GetCsysElementsCount(), 3);
    // The tags are compared, so the kept sections must be the same objects. sections[1] was built
    // at the arc's middle and is now refilled at the line's start.
    EXPECT_EQ(SWEPT_ask(swept).sections, (std::vector<tag_t>{sections[0], sections[1], sections[2]}));
    ASSERT_EQ(UPDATE_do_update(), 0);
    // The second section stands at the line's start, across it.
    EXPECT_EQ(PlateFx::LineSectionBoxMm(sections[1]), (std::array<double, 6>{400, 200, 12, 410, 200, 112}));
}

// An extruded profile's update turns its extrude along the guide: a bar
// made along x whose guide runs along y is built along y.
TEST_F(ProfileFeature, TheExtrudeTurnsAlongTheGuide) {
    FEATURE_RECORD* r = nullptr;
    Profile* p = NewProfile({Line(100, 100, 100, 600)}, &r);
    p->SetSectionType(0);
    p->SetPlateHeight(Length("100"));
    p->SetPlateWidth(Length("10"));
    p->SetAngleOfRotation(Angle("0"));
    // This frame suits a guide along x, not the one given, so the extrude starts out facing the
    // wrong way. Profile_create_body has to replace both the section's placement and the
    // direction: +y crossed with +z makes the new frame's x point to +x.
    const double x[3] = {0, -1, 0}, y[3] = {0, 0, 1}, o[3] = {100, 100, 12};
    FEATURE_RECORD* extrude = PlateExtrude(CSYS_create(o, x, y));
    p->SetSlaveExtrude(OM_ask_object_tag(extrude));
    p->SetUseExtrude(true);
    ASSERT_EQ(Profile_create_body(r, 2, nullptr), 0);
    ASSERT_EQ(UPDATE_do_update(), 0);
    // The section stands across the guide, towards +x.
    EXPECT_EQ(PlateFx::BoxMm(FREC_ask_kernel_body(extrude)), (std::array<double, 6>{100, 100, 12, 110, 600, 112}));
}

// The molding-line face is the side of the body that the extrude or the
// sweep made from the section's molding line: for a plate section standing
// on the guide with its frame's x across it, the side at the frame's origin.
TEST_F(ProfileFeature, TheMoldLineFaceIsTheSideMadeFromTheMoldingLine) {
    CM_part* cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
    const double x[3] = {0, -1, 0}, y[3] = {0, 0, 1}, o[3] = {100, 100, 12};
    // The section stands across the guide: y 90..100, z 12..112.
    auto plateSection = [&](tag_t csys) {
        tag_t section = SC_create_section();
        SHIP_LIBRARY_get_plate_section(section, 100, 10, csys, 0);
        return section;
    };

    FEATURE_RECORD* r = nullptr;
    Profile* extruded = PlateProfile(&r);
    // No body slave yet: no face.
    bool flipped = true;
    // The flag goes in as true, so finding it false afterwards shows that the call clears it even
    // when it ends in an error.
    EXPECT_EQ(PlateFx::CodeOf([&] { extruded->GetMoldLineFace(&flipped); }), 674604);
    EXPECT_FALSE(flipped);
    const tag_t csys = CSYS_create(o, x, y);
    // This half does not run Profile_create_body, which would make the section frame, so the frame
    // is set by hand from the one the extrude is built on.
    extruded->SetCoordSystem(csys);
    FEATURE_RECORD* extrude = PlateExtrude(csys);
    extruded->SetSlaveExtrude(OM_ask_object_tag(extrude));
    extruded->SetUseExtrude(true);
    // The section covers y 90 to 100 from its origin at y = 100, so the side at the origin is the
    // one whose outward normal is +y.
    EXPECT_EQ(extruded->GetMoldLineFace(&flipped), PlateFx::FaceFacing(FREC_ask_body(extrude), 0, 1, 0));
    EXPECT_FALSE(flipped);
    // The caps carry their own labels, the sides theirs.
    EXPECT_EQ(EXTRUDE_SHEET_ask_faces_of_label(extrude, EXTRUDE_LABEL_START_CAP),
              std::vector<tag_t>{PlateFx::FaceFacing(FREC_ask_body(extrude), -1, 0, 0)});
    EXPECT_EQ(EXTRUDE_SHEET_ask_faces_of_label(extrude, EXTRUDE_LABEL_END_CAP),
              std::vector<tag_t>{PlateFx::FaceFacing(FREC_ask_body(extrude), 1, 0, 0)});
    // The rectangle's four lines make four sides, each with a label of its own that leads back to
    // exactly one face. A face is found from its section curve through these labels.
    EXPECT_EQ(EXTRUDE_SHEET_ask_lateral_labels(extrude).size(), 4u);
    for (const EXTRUDE_lateral_label_s& l : EXTRUDE_SHEET_ask_lateral_labels(extrude))
        EXPECT_EQ(EXTRUDE_SHEET_ask_faces_of_label(extrude, l.label).size(), 1u) << l.label;

    // From here r is the record of the second profile, and the Profile_create_body call below acts
    // on that one.
    Profile* swept = PlateProfile(&r);
    SWEPT_data_s data;
    // The two sections stand at the start and end of the guide, matching the two frames of a
    // straight guide, so the update neither drops nor adds one.
    for (double px : {100.0, 600.0}) {
        const double at[3] = {px, 100, 12};
        data.sections.push_back(plateSection(CSYS_create(at, x, y)));
    }
    data.guide = OM_ask_object_tag(SectionOf({Line(100, 100, 600, 100)}));
    data.distanceTolerance = 0.01;
    data.angleTolerance = 0.5;
    FEATURE_RECORD* sweep = SWEPT_create(cm, data);
    swept->SetSlaveExtrude(OM_ask_object_tag(sweep));
    swept->SetUseExtrude(false);
    ASSERT_EQ(Profile_create_body(r, 2, nullptr), 0);
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(swept->GetMoldLineFace(&flipped), PlateFx::FaceFacing(FREC_ask_body(sweep), 0, 1, 0));
}

// Each test sets up the LastSlave, applies its record through FMI_invoke_apply_feature and then
// reads the attributes back from the body or its faces.
class LastSlaveAttributes : public ProfileFeature {
protected:
    // A last slave whose body feature is a block x 0..500, y 0..12, z 0..150.
    LastSlave* NewLastSlave(FEATURE_RECORD** block) {
        const double a[3] = {0, 0, 0}, b[3] = {500, 12, 150};
        *block = BLOCK_create(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), BLOCK_KIND_TWO_POINTS, a, b);
        FEATURE_RECORD* r = nullptr;
        EXPECT_EQ(0, CM_create_frec(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), Ship::LastSlaveClassId, &r));
        auto* s = static_cast<LastSlave*>(r->GetParms());
        // Applying goes through the record, not the parameters, so the record is kept for the
        // test. A test that calls NewLastSlave in a loop finds its latest record here.
        m_record = r;
        // The list is sized before it is filled by index. The tests put the body's feature at 0,
        // end features at 2 to 4 and the profile's record at 7.
        s->SetFeatureTagsCount(8);
        s->SetFeatureTags(0, OM_ask_object_tag(*block));
        const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
        // Without a frame, applying the feature writes no size on the body, so each test starts
        // with one and NothingIsWrittenWithoutAFrame takes it away again.
        s->SetCoordSystem(CSYS_create(o, x, y));
        return s;
    }
    FEATURE_RECORD* m_record = nullptr;
};

TEST_F(LastSlaveAttributes, TheBodyCarriesItsTypeSizeAndParameter) {
    // The type written on the body is taken from these two settings: the sheet identifier for
    // section type 0 and the profile identifier for section type 1.
    PMAN_set_builtin("PMAN_Ship_Feature_Identifier_Sheet", "ShipPlate");
    PMAN_set_builtin("PMAN_Ship_Feature_Identifier_Profile", "ShipProfile");
    struct Case {
        const char* what;
        int sectionType;
        const char* type;
        const char* size;
        const char* width;
        // A flat bar has its width as size, printed with six decimals, and no parameter. A library
        // section has its size text unchanged and its profile type as parameter.
        const char* vuzType;
        const char* vuzSize;
        const char* vuzParameter;
    } cases[] = {
        {"flat bar", 0, "", "", "12", "ShipPlate", "12.000000", "<none>"},
        {"library section", 1, "HP", "200x10", "0", "ShipProfile", "200x10", "HP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FEATURE_RECORD* block = nullptr;
        LastSlave* s = NewLastSlave(&block);
        s->SetSectionType(c.sectionType);
        s->SetProfileType(c.type);
        s->SetProfileSize(c.size);
        s->SetPlateWidth(Length(c.width));
        s->SetNameAttrib("P-17");
        EXPECT_EQ(FMI_invoke_apply_feature(m_record, 0, 0, 0, nullptr), 0);
        const tag_t body = FREC_ask_body(block);
        EXPECT_EQ(PlateFx::HostString(body, "VUZ_TYPE"), c.vuzType);
        EXPECT_EQ(PlateFx::HostString(body, "VUZ_SIZE"), c.vuzSize);
        EXPECT_EQ(PlateFx::HostString(body, "VUZ_PARAMETER"), c.vuzParameter);
        EXPECT_EQ(OBJ_ask_name(body).str(), "P-17");
        // The kernel body carries the size for the library section alone; a flat bar's size is
        // found on the host body and the query here gives null.
        char* kernelSize = SHIP_UTILS_get_qg_attr_value(FREC_ask_kernel_body(block), "RAREVIRE/VUZ_SIZE", 1);
        EXPECT_EQ(kernelSize ? std::string(kernelSize) : std::string("<none>"),
                  c.sectionType ? c.size : "<none>");
        SM_free(kernelSize);
    }
}

TEST_F(LastSlaveAttributes, NothingIsWrittenWithoutAFrame) {
    FEATURE_RECORD* block = nullptr;
    LastSlave* s = NewLastSlave(&block);
    // The section type and size are still set, so the missing frame is the one reason for the
    // attribute to be absent; applying still returns 0.
    s->SetCoordSystem(NULL_TAG);
    s->SetSectionType(1);
    s->SetProfileSize("200x10");
    EXPECT_EQ(FMI_invoke_apply_feature(m_record, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(PlateFx::HostString(FREC_ask_body(block), "VUZ_SIZE"), "<none>");
}

TEST_F(LastSlaveAttributes, EndFacesOfTapersAndEndCutsTellTheirEnd) {
    // The block's end faces stand for the faces the end features made.
    FEATURE_RECORD* block = nullptr;
    LastSlave* s = NewLastSlave(&block);
    s->SetSectionType(1);
    s->SetStartTaperAngle(Angle("30"));
    s->SetStartTaperOffset(Length("15"));
    const tag_t kernel = FREC_ask_kernel_body(block);
    // The small block just supplies a feature. Adding the big block's end face to it makes that
    // face count among the feature's own, which is how the attributes find their way to it: -1
    // picks the face at x = 0 and 1 the one at x = 500.
    auto feature = [&](double nx) {
        const double a[3] = {0, 0, 0}, b[3] = {1, 1, 1};
        FEATURE_RECORD* f = BLOCK_create(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), BLOCK_KIND_TWO_POINTS, a, b);
        FREC_add_entities_to_feature_tag(f, {PlateFx::KernelFaceFacing(kernel, nx, 0, 0)});
        return f;
    };
    FEATURE_RECORD* startTaper = feature(-1);
    FEATURE_RECORD* endCut = feature(1);
    s->SetFeatureTags(3, OM_ask_object_tag(startTaper));
    // The start taper fills two slots, and its face has to end up with one text built from the
    // start values set above: 30 and 15, each printed with two decimals.
    s->SetFeatureTags(2, OM_ask_object_tag(startTaper));
    s->SetFeatureTags(4, OM_ask_object_tag(endCut));
    EXPECT_EQ(FMI_invoke_apply_feature(m_record, 0, 0, 0, nullptr), 0);
    const tag_t start = FREC_ask_top_faces(startTaper).front(), end = FREC_ask_top_faces(endCut).front();
    EXPECT_EQ(PlateFx::HostString(start, "VUZ_TYPE"), "ENDCUT");
    EXPECT_EQ(PlateFx::HostString(start, "VUZ_SIZE"), "SQUARE");
    EXPECT_EQ(PlateFx::HostString(start, "VUZ_PARAMETER"),
              "PERPENDICULAR, TAPER_ANGLE = 30.00, TAPER_OFFSET = 15.00");
    EXPECT_EQ(PlateFx::HostString(end, "VUZ_TYPE"), "ENDCUT");  // an end cut's own faces
}

// An extruded plate profile's last slave: the sides take their curves'
// roles on the face and its kernel face, the caps of ends without an end cut
// the square-end texts, and the profile's frames go to the hidden layer. An
// older extrusion also takes back a role its side no longer has; an extrude
// leaves such a side alone.
TEST_F(LastSlaveAttributes, RolesOnTheSidesTextsOnTheCapsAndFramesOutOfSight) {
    struct Case {
        const char* what;
        bool older;
        const char* staleAfter;  // what a side without a role that was stamped "TOPLINE" holds after
    } cases[] = {
        {"extrude", false, "TOPLINE"},
        {"older extrusion", true, ""},
    };
    CM_part* cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FEATURE_RECORD* r = nullptr;
        Profile* p = PlateProfile(&r);
        const double x[3] = {0, -1, 0}, y[3] = {0, 0, 1}, o[3] = {100, 100, 12};
        const tag_t csys = CSYS_create(o, x, y);
        p->SetCoordSystem(csys);
        // Profile_create_body is not run here, so the end-cut frames are made directly for the
        // plate height of 100. Together with the section frame set above they are the three whose
        // layer is checked at the end.
        p->SetEndCutFrames(100);
        ASSERT_NE(p->GetStartECCoordSystem(), NULL_TAG);
        FEATURE_RECORD* extrude = c.older ? OlderPlateExtrude(csys) : PlateExtrude(csys);
        // Makes sure that the helper built the kind of feature the case names, since the fate of
        // the stale role depends on it.
        ASSERT_EQ(SWEEP_is_an_extruded_frec(extrude), c.older);
        p->SetSlaveExtrude(OM_ask_object_tag(extrude));
        p->SetUseExtrude(true);
        // Both cases build their bar at the same place in one part. Faces are therefore looked up
        // on this body, where the other case's bar cannot be hit.
        const tag_t body = FREC_ask_body(extrude);
        // The side away from the molding line has no role: a stale one on it.
        const tag_t bare = PlateFx::FaceFacing(body, 0, -1, 0);
        // The old role is stamped on the host face and on its kernel face, because the two are
        // written separately and both are read back below.
        Ship::SHIP_UTILS_SetAttributeValue(bare, "MK_TYPE", UString("TOPLINE"));
        SHIP_UTILS_set_qg_type_attr(TOPOL_ask_kernel_entity(bare), "RAREVIRE/MK_TYPE", 0, "TOPLINE");

        FEATURE_RECORD* slave = nullptr;
        ASSERT_EQ(0, CM_create_frec(cm, Ship::LastSlaveClassId, &slave));
        auto* s = static_cast<LastSlave*>(slave->GetParms());
        s->SetFeatureTagsCount(8);
        s->SetFeatureTags(0, OM_ask_object_tag(extrude));
        // Slot 7 leads from the last slave back to the profile, whose frames are to be moved to
        // the hidden layer.
        s->SetFeatureTags(7, OM_ask_object_tag(r));
        s->SetCoordSystem(csys);
        s->SetSectionType(0);
        s->SetPlateHeight(Length("100"));
        s->SetPlateWidth(Length("10"));
        s->SetUseExtrude(true);
        ASSERT_EQ(FMI_invoke_apply_feature(slave, 0, 0, 0, nullptr), 0);

        // The section covers y 90 to 100 and z 12 to 112: the side at y = 100 comes from the
        // molding line, the bottom at z = 12 from the base line, and the side at y = 90 from a
        // line without a role.
        struct Side {
            double n[3];
            const char* role;
        } sides[] = {{{0, 1, 0}, "MOLDINGLINE"}, {{0, 0, -1}, "BASELINE"}, {{0, -1, 0}, c.staleAfter}};
        for (const Side& side : sides) {
            SCOPED_TRACE(side.role);
            const tag_t face = PlateFx::FaceFacing(body, side.n[0], side.n[1], side.n[2]);
            EXPECT_EQ(PlateFx::HostString(face, "MK_TYPE"), side.role);
            char* kernelRole = SHIP_UTILS_get_qg_attr_value(TOPOL_ask_kernel_entity(face), "RAREVIRE/MK_TYPE", 0);
            // An emptied kernel field reads as none.
            EXPECT_EQ(kernelRole ? std::string(kernelRole) : std::string(), side.role);
            SM_free(kernelRole);
        }
        for (double nx : {-1.0, 1.0})
            EXPECT_EQ(PlateFx::HostString(PlateFx::FaceFacing(body, nx, 0, 0), "VUZ_SIZE"), "SQUARE") << nx;
        for (tag_t frame : {p->GetStartECCoordSystem(), p->GetEndECCoordSystem(), p->GetCoordSystem()})
            EXPECT_EQ(PART_ask_layer(frame), 257) << frame;
    }
}

}  // namespace
}  // namespace profile_feature_test
