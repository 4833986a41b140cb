// Questions asked of finished profile bodies and their trace curves: the
// box and ends of a curve, straight and bent lengths, the bending of a
// trace, end-cut faces, and the grid frames a profile crosses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "grid_fixture.h"
#include "plate_fixtures.h"
#include "ship_fixture.h"
#include "ship/no/ind/core/ship_grid_frames.h"
#include "ship/no/ind/Ship_MainDimensions_SchemaRegistrant.h"
#include "ship/no/ind/marking/ShipCurve_utils.h"
#include "ship/no/ind/profiles/Ship_ProfileUtilities.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/curve_eval.h"
#include "vemo/datum.h"
#include "vemo/diagnostic.h"
#include "vemo/env.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/occurrence.h"
#include "vemo/om_host.h"
#include "vemo/part.h"

namespace profile_utilities_test {

using namespace Vemo;

const double kPi = 3.14159265358979323846;

// Every test works in a fresh part named after it. Host curves and bodies need no cleanup of their
// own because TearDown closes all parts. Kernel curves asked from a host curve are the exception:
// the tests delete those themselves.
class ProfileUtilities : public ::testing::Test {
protected:
    void SetUp() override { m_part = GridFx::NewPart(::testing::UnitTest::GetInstance()->current_test_info()->name()); }
    void TearDown() override { PART_close_all(); }

    // An arc of the work part about the origin in the plane of the matrix's
    // x and y rows.
    tag_t Arc(const double rows[9], double radius, double from, double to) {
        // The arc is centred on the origin, and the angles are in radians from the matrix's x row
        // towards its y row. With identity rows kPi / 2 therefore points along +y.
        const double centre[3] = {0, 0, 0};
        return CURVE_create_arc(ES_create_matrix_in_part(m_part, rows), centre, radius, from, to);
    }

    PART_part* m_part = nullptr;
};

// A curve of the work part through the points (mm): a cubic B-curve of four
// control points.
tag_t Cubic(const std::vector<double>& points) {
    // The kernel works in metres, so 300 mm goes in as 0.3. The host curve made from it below is
    // measured in mm again.
    std::vector<double> v(points.size());
    std::transform(points.begin(), points.end(), v.begin(), [](double x) { return x / 1000; });
    // Fourfold knots at 0 and 1 give the 8 knots that degree 3 with 4 control points needs (4 + 3
    // + 1). They also clamp the curve, so it starts at the first point and ends at the last.
    int mult[2] = {4, 4};
    double knots[2] = {0, 1};
    // The vertex count is fixed at four with three coordinates apiece, so the caller must pass
    // exactly 12 numbers. Nothing here checks that.
    QG_BCURVE_sf_t sf = {3, 4, 3, false, v.data(), QG_BCURVE_form_unset, 2, mult, knots, QG_knot_unset,
                         false, false, false};
    tag_t k = NULL_TAG;
    QG_BCURVE_create(&sf, &k);
    const double interval[2] = {0, 1};
    return CURVE_create_from_kernel(k, interval);
}

TEST_F(ProfileUtilities, CurveBoxEndsAndBending) {
    const double xy[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double p0[3] = {0, 0, 0}, p1[3] = {300, 400, 0};
    // Arc of radius 500 over 60 degrees centred on +y: chord 500,
    // sagitta 500 (1 - cos 30).
    const double r = 500, half = kPi / 6;
    // With half = 30 degrees the chord is 2 * 500 * 0.5 = 500 and the sagitta 500 * (1 - 0.8660) =
    // 66.99.
    const double chord = 2 * r * std::sin(half), sagitta = r * (1 - std::cos(half));
    struct Case {
        const char* name;
        tag_t curve;
        // How many dimensions the curve's box spans: 1 for a straight line, 2 for a planar curve,
        // 3 for a spatial one.
        int dimension;
        // Straight distance between the ends, in mm, however the curve runs between them. The
        // spatial cubic ends at (300, 50, 50), which gives sqrt(90000 + 2500 + 2500) = 308.2.
        double linear;
        // Position of the highest point along the chord, and its signed height. The planar cubic
        // peaks at t = 0.5, where x = (3 * 100 + 3 * 200 + 300) / 8 = 150 and y = (3 * 60 + 3 *
        // 60) / 8 = 45. Both bulges are expected negative, although the arc bulges to the right of
        // its run and the cubic to the left. A line and a spatial curve give zero for both values.
        double bendLength, bendHeight;
    } cases[] = {
        {"line", CURVE_create_line(p0, p1), 1, 500, 0, 0},
        {"arc", Arc(xy, r, kPi / 2 - half, kPi / 2 + half), 2, chord, chord / 2, -sagitta},
        {"planar cubic bulging one way", Cubic({0, 0, 0, 100, 60, 0, 200, 60, 0, 300, 0, 0}), 2, 300, 150, -45},
        {"spatial cubic", Cubic({0, 0, 0, 100, 60, 0, 200, 0, 80, 300, 50, 50}), 3, std::sqrt(300 * 300 + 5000.0),
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tag_t k = NULL_TAG;
        // The box query takes a kernel curve, not the host's. The one handed out here belongs to
        // the test and is deleted as soon as the box has been asked.
        ASSERT_EQ(INT__get_wq_curve_from_curve(c.curve, 1e-8, &k), 0);
        EXPECT_EQ(Ship::ShipCurve_AskBoxDimension(k), c.dimension);
        QG_ENTITY_delete(1, &k);
        EXPECT_NEAR(Ship::ShipProfile_GetLinearLength(c.curve), c.linear, 1e-6);
        // Starting at -1 shows that the zeros expected for the line and the spatial cubic are
        // really written, not just left over.
        double length = -1, height = -1;
        Ship::ShipProfile_GetMaxLengthAndHeightOfBending(c.curve, &length, &height);
        EXPECT_NEAR(length, c.bendLength, 1e-3);
        EXPECT_NEAR(height, c.bendHeight, 1e-3);
    }
    // Ends come back end first, in part units.
    tag_t k = NULL_TAG;
    // The line is used because its ends are known exactly: p0 at the start and p1 at the end. If
    // the two outputs were swapped, x would come back as 0 where 300 is wanted.
    ASSERT_EQ(INT__get_wq_curve_from_curve(cases[0].curve, 1e-8, &k), 0);
    double end[3], start[3];
    Ship::ShipCurve_AskEndPoints(k, end, start);
    QG_ENTITY_delete(1, &k);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(end[i], p1[i], 1e-9);
        EXPECT_NEAR(start[i], p0[i], 1e-9);
    }
    // A closed circle has no chord; a tag that is no curve is no trace.
    double lc = -1, hc = -1;
    // Over the full turn the start and end points coincide, so there is no chord direction to
    // measure along. Both outputs must still be set, to exactly 0, in place of the -1 they start
    // with.
    Ship::ShipProfile_GetMaxLengthAndHeightOfBending(Arc(xy, r, 0, 2 * kPi), &lc, &hc);
    EXPECT_EQ(lc, 0.0);
    EXPECT_EQ(hc, 0.0);
    EXPECT_EQ(Ship::ShipProfile_GetLinearLength(NULL_TAG), 0.0);
}

TEST_F(ProfileUtilities, CheckingLengthIsTheArcLength) {
    const double xy[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double p0[3] = {0, 0, 0}, p1[3] = {300, 400, 0};
    EXPECT_NEAR(Ship::ShipProfile_GetCheckingLength(CURVE_create_line(p0, p1)), 500, 1e-6);
    // A quarter turn of radius 200 is 200 * pi / 2 = 314.16 long, while its chord is only 282.84.
    // The case thus tells the arc length from the straight length; for the line above the two
    // agree.
    EXPECT_NEAR(Ship::ShipProfile_GetCheckingLength(Arc(xy, 200, 0, kPi / 2)), 100 * kPi, 1e-6);
    EXPECT_EQ(Ship::ShipProfile_GetCheckingLength(NULL_TAG), 0.0);
    // A point has no length to measure: the host's code comes through.
    EXPECT_NE(PlateFx::CodeOf([&] { Ship::ShipProfile_GetCheckingLength(POINT_create(p0)); }), 0);
}

// Marking a face again under the same title replaces the earlier value. The end-cut test relies on
// this when it changes one value and then puts it back.
void Mark(tag_t face, const char* title, const char* value) {
    Attr::SetUserAttribute(face, "Marking", title, Attr::Value(UString(value)));
}

TEST_F(ProfileUtilities, EndCutsCountOnlyWhenNotPlainPerpendicular) {
    // These settings name the end-cut type and the size and value that count as plain
    // perpendicular. They have to be in place before the first query.
    PMAN_set_builtin("PMAN_Ship_Feature_Identifier_End_Cut", "SA_EndCut");
    PMAN_set_builtin("PMAN_Steel_Features_perpendicular_end_cut_attr_size", "SQ");
    PMAN_set_builtin("PMAN_Steel_Features_perpendicular_end_cut_attr_value", "S0");
    // A flat bar 800 x 100, 10 thick along y, its end at x = 800 cut at an angle.
    const tag_t body = PlateFx::MakeBody(
        [] { return PlateFx::PolygonPrism({{0, 0}, {800, 0}, {760, 100}, {0, 100}}, 10); });
    const tag_t square = PlateFx::FaceFacing(body, -1, 0, 0);
    // The slanted end runs from (800, 0) to (760, 100) in x and z, so its outward normal is along
    // (100, 40), that is (1, 0, 0.4).
    const tag_t angled = PlateFx::FaceFacing(body, 1, 0, 0.4);
    // Without attributes the slanted face is no end cut either: the marks decide, not the shape.
    EXPECT_FALSE(Ship::ShipProfile_ProfileHasEndCut(body));
    EXPECT_TRUE(Ship::ShipProfile_FindProfileEndCutFace(body).empty());
    for (tag_t f : {square, angled}) {
        // The type and the parameter are written in another case than the settings "SA_EndCut" and
        // "S0", so the comparisons must ignore case.
        Mark(f, "VUZ_TYPE", "sa_endcut");
        Mark(f, "VUZ_SIZE", "SQ");
        Mark(f, "VUZ_PARAMETER", "s0");
    }
    // Both faces are now end-cut faces, but with plain size and value, so the profile still counts
    // as having no end cut.
    EXPECT_FALSE(Ship::ShipProfile_ProfileHasEndCut(body));
    struct Case {
        const char* title;
        const char* value;
    } changes[] = {{"VUZ_SIZE", "SNIPE40"}, {"VUZ_PARAMETER", "S1"}};
    // One difference on one face is enough, whether in the size or in the parameter. The square
    // end stays plain throughout.
    for (const Case& c : changes) {
        SCOPED_TRACE(c.title);
        Mark(angled, c.title, c.value);
        EXPECT_TRUE(Ship::ShipProfile_ProfileHasEndCut(body));
        // Both values go back to plain, so that the next case differs in its own title alone.
        Mark(angled, "VUZ_SIZE", "SQ");
        Mark(angled, "VUZ_PARAMETER", "S0");
    }
    // Both the literal "EndCut" and the identifier mark an end-cut face.
    const tag_t top = PlateFx::FaceFacing(body, 0, 0, 1);
    // The top gets a type but neither size nor parameter, and it is not at an end of the bar. The
    // search for end-cut faces goes by the type alone.
    Mark(top, "VUZ_TYPE", "EndCut");
    EXPECT_EQ(Ship::ShipProfile_FindProfileEndCutFace(body), (std::set<tag_t>{square, angled, top}));
    EXPECT_FALSE(Ship::ShipProfile_ProfileHasEndCut(NULL_TAG));
}

TEST_F(ProfileUtilities, FramesCrossedByAProfile) {
    ASSERT_EQ(GridFx::MakeMainDimensions(), 0);
    // The rows place transverse frames 700 mm apart. The bar ends at 800, so only the frame at 700
    // passes through its inside: 0 lies on its end face and 1400 is beyond it.
    ASSERT_EQ(GridFx::CommitFrames<ShipJA::TransFrameBuilderFactory>(
                  nullptr, [](ShipJA::TransFrameBuilder* b) { GridFx::AddRows(b, true, {{3, 700}}); }),
              0);
    // A bar from x = 0 to 800 (y 0..10, z 0..100): the transverse frame at
    // 0 and the main planes at y = 0 and z = 0 only touch it.
    const tag_t body = PlateFx::MakeBody([] { return PlateFx::PolygonPrism({{0, 0}, {800, 0}, {800, 100}, {0, 100}}, 10); });
    std::vector<Ship::SHIP_frame_s> frames;
    ASSERT_EQ(Ship::ShipProfile_GetIntersectedFrames(body, frames), 0);
    std::vector<std::string> crossed;
    for (const auto& f : frames) crossed.push_back(f.identifier);
    EXPECT_EQ(crossed, std::vector<std::string>{"TF1"});

    // Without its x axis the ship's coordinate system gives no frame planes:
    // the query says so and appends nothing.
    auto* md = static_cast<Ship::MainDimensions*>(GridFx::Features("MainDimensions").at(0)->GetParms());
    md->SetCsysAxisFeature(0, NULL_TAG);
    // One dummy entry goes in first, so the size check can tell the outcomes apart: 0 would mean
    // the list was cleared, 2 that a frame was appended, 1 that it was left alone.
    frames.assign(1, Ship::SHIP_frame_s{});
    EXPECT_EQ(Ship::ShipProfile_GetIntersectedFrames(body, frames), 670333);
    EXPECT_EQ(frames.size(), 1u);
}

TEST_F(ProfileUtilities, GuideCurveAlongTheMouldingLine) {
    PMAN_set_builtin("PMAN_Ship_Feature_Identifier_End_Cut", "EndCut");
    // The polygon lies in x and z and the thickness runs along y from 0 to 10. The moulding face
    // is therefore the one at y = 0, the base-line face is the bottom, and the edge they share at
    // y = 0, z = 0 is the line expected.
    auto bar = [] { return PlateFx::PolygonPrism({{0, 0}, {800, 0}, {800, 100}, {0, 100}}, 10); };
    auto bent = [] { return PlateFx::CurvedPlate(1000, 10, 100); };
    // Sniped at the bottom of its end: the snipe is base line as well, so the
    // moulding line runs in two pieces.
    auto sniped = [] { return PlateFx::PolygonPrism({{0, 0}, {760, 0}, {800, 40}, {800, 100}, {0, 100}}, 10); };
    // The snipe runs from (760, 0) to (800, 40), so its outward normal is along (1, 0, -1).
    const double minusY[3] = {0, -1, 0}, minusZ[3] = {0, 0, -1}, snipe[3] = {1, 0, -1};
    struct Case {
        const char* name;
        std::function<tag_t()> make;
        const double* molding;
        const double* baseLine;
        const double* alsoBaseLine;  // null: none
        bool endCuts;                // the faces at both ends of x marked as cut
        // Expected length of the curve in mm. The sniped bar gives 760 along the bottom plus 40 *
        // sqrt(2) = 56.57 up the snipe, 816.57 together. The bent bar gives a 60 degree arc of
        // radius 1000, which is 1047.20.
        double length;
        bool atBottomFront;  // the curve starts at y = 0, z = 0
    } cases[] = {
        {"flat bar between its end cuts", bar, minusY, minusZ, nullptr, true, 800, true},
        {"flat bar without end cuts, by its base-line edge", bar, minusY, minusZ, nullptr, false, 800, true},
        {"sniped bar between its end cuts, in two pieces", sniped, minusY, minusZ, snipe, true,
         760 + 40 * std::sqrt(2.0), false},
        {"bent bar without end cuts, along its arc", bent, minusZ, minusY, nullptr, false, 1000 * kPi / 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tag_t body = PlateFx::MakeBody(c.make);
        Mark(PlateFx::FaceFacing(body, c.molding[0], c.molding[1], c.molding[2]), "MK_TYPE", "MOLDINGLINE");
        Mark(PlateFx::FaceFacing(body, c.baseLine[0], c.baseLine[1], c.baseLine[2]), "MK_TYPE", "BASELINE");
        // The snipe gets the base-line role too, so that the moulding line turns up along it and
        // reaches the end face, which on this bar starts at z = 40.
        if (c.alsoBaseLine)
            Mark(PlateFx::FaceFacing(body, c.alsoBaseLine[0], c.alsoBaseLine[1], c.alsoBaseLine[2]), "MK_TYPE",
                 "BASELINE");
        // With end cuts marked, the curve has to run from one cut face to the other. Without them
        // the base-line edge alone has to give its extent.
        if (c.endCuts)
            for (double x : {-1.0, 1.0}) Mark(PlateFx::FaceFacing(body, x, 0, 0), "VUZ_TYPE", "EndCut");
        unsigned curve = 0;
        // The returned point must be the start of the curve just made. This is checked below
        // against the curve's own first point.
        const Math::Point3 start = Ship::ShipProfile_CreateGuideCurve(body, &curve);
        ASSERT_NE(curve, 0u);
        EXPECT_EQ(PART_ask_layer(curve), 257);
        EXPECT_NEAR(Ship::ShipProfile_GetCheckingLength(curve), c.length, 1e-6);
        tag_t k = NULL_TAG;
        ASSERT_EQ(INT__get_wq_curve_from_curve(curve, 1e-8, &k), 0);
        double end[3], first[3];
        Ship::ShipCurve_AskEndPoints(k, end, first);
        QG_ENTITY_delete(1, &k);
        EXPECT_NEAR(start.x, first[0], 1e-9);
        EXPECT_NEAR(start.y, first[1], 1e-9);
        EXPECT_NEAR(start.z, first[2], 1e-9);
        // Which end in x the curve starts from is left open, so only the run of 800 is checked,
        // without its sign.
        if (c.atBottomFront) {
            EXPECT_NEAR(start.y, 0, 1e-9);
            EXPECT_NEAR(start.z, 0, 1e-9);
            EXPECT_NEAR(std::fabs(end[0] - first[0]), 800, 1e-6);
        }
    }
    // Each fault must raise its own error code: one for a null body, another for a body whose
    // faces carry no moulding or base-line marks.
    struct Fault {
        const char* name;
        std::function<tag_t()> body;
        int code;
    } faults[] = {
        {"no body", [] { return NULL_TAG; }, 671342},
        {"a body without roles", [&] { return PlateFx::MakeBody(bar); }, 670939},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        const tag_t body = f.body();
        // A value that is no result shows that the output is reset to 0 even when the call fails.
        unsigned curve = 99;
        EXPECT_EQ(PlateFx::CodeOf([&] { Ship::ShipProfile_CreateGuideCurve(body, &curve); }), f.code);
        EXPECT_EQ(curve, 0u);
    }
}

TEST_F(ProfileUtilities, AttributedFacesConnectedWhereTheyRunOnSmoothly) {
    // A bar whose sides meet its half-round top tangentially, its other
    // faces at right angles.
    const tag_t body = PlateFx::MakeBody(PlateFx::RoundedBar);
    const tag_t side = PlateFx::FaceFacing(body, -1, 0, 0);
    const tag_t otherSide = PlateFx::FaceFacing(body, 1, 0, 0);
    const tag_t bottom = PlateFx::FaceFacing(body, 0, 0, -1);
    // Marked faces count as connected when smooth edges lead from one to the other, even through a
    // face that is not marked: the round between the two sides carries no mark. Sharing an edge is
    // not enough, as the side and the bottom meet at a right angle. An empty set is not connected,
    // while a single face is.
    struct Case {
        const char* name;
        std::vector<tag_t> marked;
        bool connected;
    } cases[] = {
        {"no face", {}, false},
        {"one face", {bottom}, true},
        {"both sides through the round", {side, otherSide}, true},
        {"a side and the bottom across a sharp edge", {side, bottom}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one body, so marks left by the case before must go first.
        for (tag_t f : BODY_ask_faces(body)) Attr::DeleteUserAttribute(f, "MK_SIDE", Attr::TYPE_STRING);
        for (tag_t f : c.marked) Mark(f, "MK_SIDE", "CUT");
        EXPECT_EQ(Ship::ShipProfile_AttributeFacesAreConnected(body, "MK_SIDE", "RAREVIRE/MK_SIDE", "CUT"),
                  c.connected);
    }
}

TEST_F(ProfileUtilities, MarkingLineBodiesAreProfilesThenQualifyingPlates) {
    PMAN_set_builtin("PMAN_Ship_Feature_Identifier_Sheet", "HullSheet");
    PMAN_set_builtin("PMAN_Ship_Feature_Identifier_Profile", "ShipProfile");
    PMAN_set_builtin("PMAN_Ship_Manufacturing_Cutting_Face_Name", "CUTTING_SIDE");
    // The name in this line is the attribute that the element parts are given below.
    ShipFx::WriteManufacturingConfig("COMPONENT_ASSY SHIP_ELEMENT\n");
    const double origin[3] = {0, 0, 0}, matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Ship elements of the assembly, each a box body shown by its component.
    struct Element {
        const char* name;
        const char* saType;
        const char* vuzType;
        const char* topSide;  // "MK_SIDE" of the top face (null: none)
        // Whether the query should return the body. A sheet qualifies by its type alone, here in
        // another case than the setting. A PLATE needs a face marked with the cutting side, so one
        // marked otherwise or not at all is left out. A Profile needs no further mark.
        bool listed;
    } elements[] = {
        {"mlp_sheet", nullptr, "hullsheet", nullptr, true},
        {"mlp_cut_plate", "PLATE", nullptr, "cutting_side", true},
        {"mlp_other_side", "PLATE", nullptr, "OPPOSITE", false},
        {"mlp_plain_plate", "PLATE", nullptr, nullptr, false},
        {"mlp_profile", "Profile", nullptr, nullptr, true},
    };
    std::vector<tag_t> bodies;
    for (const Element& e : elements) {
        PART_part* p = ShipFx::NewPart(e.name);
        const tag_t b = ShipFx::BodyOf(ShipFx::MakeBox(p, 100, 10, 10));
        if (e.saType) Mark(b, "SA_TYPE", e.saType);
        if (e.vuzType) Mark(b, "VUZ_TYPE", e.vuzType);
        // The point (50, 5, 10) is the middle of the top face of the 100 x 10 x 10 box.
        if (e.topSide) Mark(ShipFx::FaceNear(b, 50, 5, 10), "MK_SIDE", e.topSide);
        // The component below is created with the reference set "MODEL", so the body must be a
        // member of it to appear in the assembly.
        REFSET_add_members(PART_create_ref_set(p, "MODEL", origin, matrix), 1, &b);
        Mark(OM_ask_object_tag(p), "SHIP_ELEMENT", "yes");
        ASSY_create_component(m_part, PART_ask_name(p).utf8_str(), "MODEL");
        bodies.push_back(b);
    }
    CONTEXT_set_user_root_part(m_part);
    const std::vector<tag_t> components = ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(m_part));
    // The loop below pairs components with the table by index, so the counts must agree before it
    // runs.
    ASSERT_EQ(components.size(), std::size(elements));
    std::vector<tag_t> plates;
    // The last component is left out because it is the profile, which is expected ahead of the
    // plates. A new plate row must therefore go above that last row.
    for (std::size_t i = 0; i + 1 < components.size(); ++i)
        if (elements[i].listed) plates.push_back(OCC_find_occurrence(components[i], bodies[i]));
    // The plates are expected in ascending tag order. Tags are handed out at run time, so the
    // order of the table cannot stand in for it.
    std::sort(plates.begin(), plates.end());
    // The query answers with the bodies as they occur in the assembly, not with the bodies in the
    // element parts, so each one is looked up through its component.
    std::vector<tag_t> expected{OCC_find_occurrence(components.back(), bodies.back())};
    expected.insert(expected.end(), plates.begin(), plates.end());
    EXPECT_EQ(Ship::ShipProfile_find_marking_line_profiles(), expected);
}

}  // namespace profile_utilities_test
