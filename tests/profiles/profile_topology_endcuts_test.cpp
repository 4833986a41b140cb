// End-cut faces of profile bodies built in code grouped by profile end, and
// the base and rim curves of a marking face rebuilt over the profile's full
// extent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "ship/no/ind/core/Ship_LogService.h"
#include "ship/no/ind/profiles/Ship_ProfileTopology.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/die_utils.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/object.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"

namespace profile_topology_endcuts_test {

using namespace Vemo;
using Math::Point3;

const double kPi = 3.14159265358979323846;
const double kDeg = kPi / 180;

// The log lines of the running test, one entry per call of capture. SetUp empties the list, and a
// test that counts messages empties it again before the call it checks.
std::vector<std::string> g_lines;
// Formats like printf and stores the result. vsnprintf cuts text at 2047 characters, well above
// the 511 the log test expects, so a cut seen there does not come from this buffer.
int capture(const char* format, ...) {
    char buf[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    g_lines.emplace_back(buf);
    return 1;
}
// Only the middle callback is filled. The object lives at namespace scope because each fixture's
// log service is built on its address.
const Ship::LogServer kCapture = {nullptr, capture, nullptr};

// Writes a string attribute under the "Marking" category. Marking a face again with the same title
// is how a test changes its role, as when "VUZ_TYPE" goes from "EndCut" to "none".
void Mark(tag_t face, const char* title, const char* value) {
    Attr::SetUserAttribute(face, "Marking", title, Attr::Value(UString(value)));
}

// The angle (degrees, about the y axis from +x towards +z) of a host face's
// interior point, and its outward normal.
double AngleOf(tag_t face, double normal[3]) {
    // The point comes back in kernel units (metres), which does not matter to the angle since
    // atan2 uses only the ratio of z to x. The normal is handed out through the parameter.
    double p[3];
    MODL_ask_face_point_and_normal(TOPOL_ask_kernel_entity(face), p, normal);
    return std::atan2(p[2], p[0]) / kDeg;
}

// The faces of the body whose normal at their interior point is nearest the
// direction, in the order of their angle about the y axis.
std::vector<tag_t> FacesFacing(tag_t body, double x, double y, double z) {
    std::vector<std::pair<double, tag_t>> found;
    for (tag_t f : BODY_ask_faces(body)) {
        double n[3];
        const double angle = AngleOf(f, n);
        // The dot product is the cosine of the angle between normal and direction, so 0.999 admits
        // about 2.6 degrees. The direction must have unit length. Several faces can pass, or none,
        // and then the result is empty.
        if (n[0] * x + n[1] * y + n[2] * z > 0.999) found.push_back({angle, f});
    }
    // Pairs compare by angle first and by tag only for equal angles, so index 0 is the face at the
    // smallest angle. The tests rely on this when they pick a marking face by its index.
    std::sort(found.begin(), found.end());
    std::vector<tag_t> out;
    for (auto& p : found) out.push_back(p.second);
    return out;
}

// A bent flat bar: web radial from r = 1000 (standing on the base-line face)
// to r = 1100, 10 thick (y 0..10), from 60 to 120 degrees about the y axis;
// optionally cut across at 80 and 100 degrees into three pieces.
tag_t BentBar(bool inThree) {
    return PlateFx::MakeBody([inThree] {
        tag_t body = PlateFx::CurvedPlate(1000, 100, 10);
        if (inThree)
            for (double degrees : {80.0, 100.0}) {
                // The plane's normal is the tangent at that angle, so the plane holds the y axis
                // and the radial line. At 80 degrees the normal is (0.985, 0, -0.174), and its
                // product with the radial direction (0.174, 0, 0.985) is zero. The third vector,
                // along y, is perpendicular to the normal as a reference direction must be.
                const double a = degrees * kDeg;
                QG_AXIS2_sf_t frame = {{0, 0, 0}, {std::sin(a), 0, -std::cos(a)}, {0, 1, 0}};
                tag_t plane = NULL_TAG;
                QG_PLANE_create(&frame, &plane);
                // The imprint divides the faces along the plane but leaves one body, so the same
                // tag is returned with three marking faces in place of one.
                QG_BODY_imprint_plane(body, plane, 0, nullptr, nullptr, nullptr);
                // The plane is only a tool. Left alive, it would stay behind as loose kernel
                // geometry.
                QG_ENTITY_delete(1, &plane);
            }
        return body;
    });
}

class TopologyEndCuts : public ::testing::Test {
protected:
    void SetUp() override {
        m_part = PlateFx::NewPart(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // These three values have to agree with what MarkedBentBar writes on the ends: "EndCut" as
        // the type, and "SQ" with "S0" as the size and parameter of a plain perpendicular cut.
        // With another size, such as "SNIPE", the ends no longer match the perpendicular cut.
        PMAN_set_builtin("PMAN_Ship_Feature_Identifier_End_Cut", "EndCut");
        PMAN_set_builtin("PMAN_Steel_Features_perpendicular_end_cut_attr_size", "SQ");
        PMAN_set_builtin("PMAN_Steel_Features_perpendicular_end_cut_attr_value", "S0");
        g_lines.clear();
        Ship::SPT_SetLogServer(&m_log);
    }
    // The log server is unhooked first, because m_log dies with the fixture and a registered
    // pointer to it would dangle.
    void TearDown() override {
        Ship::SPT_SetLogServer(nullptr);
        PART_close_all();
    }

    // Marks the bent bar's roles: its -y faces are marking faces, its inner
    // faces base-line faces, its two ends end cuts of the given size.
    struct Bent {
        // All tags are host tags, so a call that wants kernel faces needs them converted first.
        // The marking faces are sorted by angle, while the base faces keep the order in which the
        // body lists them.
        tag_t body;
        std::vector<tag_t> marking, base;
        tag_t end60, end120;
    };
    Bent MarkedBentBar(bool inThree, const char* endCutSize) {
        Bent b;
        b.body = BentBar(inThree);
        b.marking = FacesFacing(b.body, 0, -1, 0);
        for (tag_t f : b.marking) Mark(f, "MK_TYPE", "MOLDINGLINE");
        for (tag_t f : BODY_ask_faces(b.body)) {
            double n[3], p[3];
            MODL_ask_face_point_and_normal(TOPOL_ask_kernel_entity(f), p, n);
            // The factor 1000 turns metres into millimetres, so this picks faces whose interior
            // point lies 1000 mm from the y axis. The test on the normal keeps out the flat faces
            // at y = 0 and y = 10, whose normals run along y.
            if (std::fabs(std::hypot(p[0], p[2]) * 1000 - 1000) < 1e-6 && std::fabs(n[1]) < 1e-9) {
                Mark(f, "MK_TYPE", "BASELINE");
                b.base.push_back(f);
            }
        }
        // The outward normal at the 60 degree end points towards smaller angles: (0.866, 0, -0.5).
        // At the 120 degree end it points towards larger ones: (-0.866, 0, -0.5), written with the
        // sine and cosine of 60 because the two ends mirror each other about x = 0.
        b.end60 = PlateFx::FaceFacing(b.body, std::sin(60 * kDeg), 0, -std::cos(60 * kDeg));
        b.end120 = PlateFx::FaceFacing(b.body, -std::sin(60 * kDeg), 0, -std::cos(60 * kDeg));
        // Only the two outer ends are marked. In the bar of three pieces the divisions at 80 and
        // 100 degrees carry no end-cut mark.
        for (tag_t f : {b.end60, b.end120}) {
            Mark(f, "VUZ_TYPE", "EndCut");
            Mark(f, "VUZ_SIZE", endCutSize);
            Mark(f, "VUZ_PARAMETER", "S0");
        }
        return b;
    }

    // What the part holds that a failed reconstruction must not leave behind.
    struct Census {
        std::size_t curves, planes;
        int geoms;
        // Compares counts, not tags: an object created and deleted again in between leaves the
        // census equal, which is what a rolled back call should look like.
        bool operator==(const Census& o) const { return curves == o.curves && planes == o.planes && geoms == o.geoms; }
    };
    Census Count() const {
        Census c{0, 0, 0};
        for (int type : {OBJ_TYPE_LINE, OBJ_TYPE_CIRCLE, OBJ_TYPE_SPLINE})
            c.curves += OBJ_ask_objects_of_type(m_part, type).size();
        c.planes = OBJ_ask_objects_of_type(m_part, OBJ_TYPE_DATUM_PLANE).size();
        int n = 0;
        // With a null list only the number is asked for. It is asked of the session and not of
        // m_part, so loose kernel geometry shows up even when no part object refers to it.
        QG_SESSION_ask_geoms(&n, nullptr);
        c.geoms = n;
        return c;
    }

    PART_part* m_part = nullptr;
    // SetUp registers this object by its address, so it has to live until TearDown has unhooked
    // it.
    Ship::LogService m_log{&kCapture};
};

double Length(tag_t curve) {
    // The start value of -1 cannot pass for a measured length if the call leaves it unset. Lengths
    // come back in millimetres, unlike the kernel's metres.
    double l = -1;
    ZAZUVO_UTILS_length(1, &curve, &l);
    return l;
}

// The radii (about the y axis) of a curve's ends and middle, and the angles
// of its ends (degrees).
struct Shape {
    double startRadius, middleRadius, endRadius, startAngle, endAngle;
};
Shape ShapeOf(tag_t curve) {
    Ship::SptCurveEvaluator e;
    e.Initialize(curve);
    auto at = [&](double t) { return e.Evaluate(t).position; };
    auto radius = [](const Point3& p) { return std::hypot(p.x, p.z); };
    auto angle = [](const Point3& p) { return std::atan2(p.z, p.x) / kDeg; };
    // The middle is taken at the middle parameter, not at half the length. Its radius catches a
    // curve whose ends are right but which leaves the circle in between.
    const Point3 s = at(e.GetLowerLimit()), m = at((e.GetLowerLimit() + e.GetUpperLimit()) / 2),
                 f = at(e.GetUpperLimit());
    return {radius(s), radius(m), radius(f), angle(s), angle(f)};
}

TEST_F(TopologyEndCuts, FaceSetsGrowAndSubtract) {
    // The angle bar: A its bottom touches B its outer side and C the
    // flange's end; D the flange's top touches C but neither A nor B.
    const tag_t body = PlateFx::MakeBody(PlateFx::LProfile);
    const tag_t a = PlateFx::FaceFacing(body, 0, 0, -1), b = PlateFx::FaceFacing(body, -1, 0, 0);
    const tag_t c = PlateFx::FaceFacing(body, 1, 0, 0);
    tag_t flangeTop = NULL_TAG;
    for (tag_t f : FacesFacing(body, 0, 0, 1)) {
        double n[3], p[3];
        MODL_ask_face_point_and_normal(TOPOL_ask_kernel_entity(f), p, n);
        // Several faces of the angle bar look up. The flange's top is told apart by its height of
        // 0.010 m, which is 10 mm.
        if (std::fabs(p[2] - 0.010) < 1e-9) flangeTop = f;
    }
    ASSERT_NE(flangeTop, NULL_TAG);
    // The order of the input decides the result. From {A, B, C, top}, A brings in B and C, then
    // B's turn adds nothing and ends the walk before C can bring in the top. From {A, C, B, top},
    // C has its turn before B and the top joins the group.
    struct Case {
        const char* name;
        std::vector<tag_t> faces;
        std::vector<tag_t> group;
    } cases[] = {
        {"none", {}, {}},
        {"one", {c}, {c}},
        {"the walk stops at B, which adds nothing", {a, b, c, flangeTop}, {a, b, c}},
        {"C reached first carries the walk on", {a, c, b, flangeTop}, {a, c, b, flangeTop}},
        {"nothing touches the first", {flangeTop, b}, {flangeTop}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The stale entry 99 must be gone afterwards: growing replaces the output list, and an
        // empty input gives an empty group.
        std::vector<tag_t> group{99};
        Ship::SPT_GrowConnectedFaces(k.faces, &group);
        EXPECT_EQ(group, k.group);
        // Here the entry 7 must survive, since subtracting appends the faces outside the group to
        // what the list already holds. For {top, B} with the group {top} the result is {7, B}.
        std::vector<tag_t> rest{7};
        Ship::SPT_SubtractFaces(&rest, k.faces, group);
        std::vector<tag_t> expected{7};
        for (tag_t f : k.faces)
            if (std::find(k.group.begin(), k.group.end(), f) == k.group.end()) expected.push_back(f);
        EXPECT_EQ(rest, expected);
    }
    std::vector<tag_t> common;
    EXPECT_TRUE(Ship::SPT_AskCommonEdgesOfFaces(a, b, &common));
    EXPECT_EQ(common.size(), 1u);
    // Two faces without a shared edge still give true, with the list emptied. False is kept for an
    // argument that is no face, such as the body below.
    EXPECT_TRUE(Ship::SPT_AskCommonEdgesOfFaces(a, flangeTop, &common));
    EXPECT_TRUE(common.empty());
    EXPECT_FALSE(Ship::SPT_AskCommonEdgesOfFaces(a, body, &common));
    std::vector<tag_t> edges;
    EXPECT_TRUE(Ship::SPT_AskFacePeripheralEdges(a, &edges));
    EXPECT_EQ(edges.size(), 4u);
    EXPECT_FALSE(Ship::SPT_AskFacePeripheralEdges(body, &edges));
}

TEST_F(TopologyEndCuts, EndCutFacesByProfileEnd) {
    const Bent bar = MarkedBentBar(false, "SQ");
    // The grouping by profile end answers with kernel faces, so the expected tags are converted
    // here. The split tested further down takes and returns host faces.
    const tag_t k60 = TOPOL_ask_kernel_entity(bar.end60), k120 = TOPOL_ask_kernel_entity(bar.end120);
    std::vector<std::set<tag_t>> groups;
    Ship::SPT_GroupEndCutFaces(bar.body, &groups);
    ASSERT_EQ(groups.size(), 2u);
    // Two faces in all over the two groups. Which end comes first is not fixed, so the test does
    // not ask.
    EXPECT_EQ(std::set<tag_t>(groups[0].begin(), groups[0].end()).size() + groups[1].size(), 2u);

    // Kernel positions of the ends' middles.
    const Point3 near60{1.05 * std::cos(60 * kDeg), 0.005, 1.05 * std::sin(60 * kDeg)};
    const Point3 near120{1.05 * std::cos(120 * kDeg), 0.005, 1.05 * std::sin(120 * kDeg)};
    // With x = 0 the point is equally far from both ends, which mirror each other at x = -0.525
    // and x = 0.525. Neither group is then nearer to frame 1, and both fall to end 2.
    const Point3 between{0, 0.005, 0.5};
    struct Case {
        const char* name;
        Point3 origin1, origin2;
        std::vector<tag_t> end1, end2;
    } cases[] = {
        {"frame 1 at the 60 degree end", near60, near120, {k60}, {k120}},
        {"frame 1 at the 120 degree end", near120, near60, {k120}, {k60}},
        {"both origins as far from each group: end 2", between, between, {}, {k60, k120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ship::SptEndFrame f1, f2;
        f1.origin = c.origin1;
        f2.origin = c.origin2;
        std::vector<tag_t> end1, end2;
        // Mind the argument order: the list for end 2 comes first and the one for end 1 last. The
        // result is 2 wherever the faces land, and 0 for a null body.
        EXPECT_EQ(Ship::SPT_SeparateEndCutGroups(&end2, bar.body, f1, f2, &end1), 2);
        // In the tie case both groups land in this list in an order that is not fixed, so both
        // sides are sorted before they are compared.
        std::sort(end2.begin(), end2.end());
        std::vector<tag_t> expected2 = c.end2;
        std::sort(expected2.begin(), expected2.end());
        EXPECT_EQ(end1, c.end1);
        EXPECT_EQ(end2, expected2);
    }
    std::vector<tag_t> end1, end2;
    EXPECT_EQ(Ship::SPT_SeparateEndCutGroups(&end2, NULL_TAG, {}, {}, &end1), 0);

    // Faces by mark type, and their kernel faces.
    std::vector<tag_t> base, marking, kernel{5};
    // The values are spelled in another case than the marks "BASELINE" and "MOLDINGLINE", and must
    // match all the same.
    Ship::SPT_FindFacesByMarkType(bar.body, "baseline", "MoldingLine", &base, &marking);
    EXPECT_EQ(base, bar.base);
    EXPECT_EQ(marking, bar.marking);
    // With false the kernel faces are appended behind the 5 and the null tag is skipped. With
    // true, as in the next call, the list is emptied first.
    Ship::SPT_ToKernelFaces(false, &kernel, {marking[0], NULL_TAG});
    EXPECT_EQ(kernel, (std::vector<tag_t>{5, TOPOL_ask_kernel_entity(marking[0])}));
    Ship::SPT_ToKernelFaces(true, &kernel, base);
    EXPECT_EQ(kernel, std::vector<tag_t>{TOPOL_ask_kernel_entity(base[0])});

    // The engine's own split of end-cut faces (host faces) into the ends.
    struct Split {
        // The failures differ in what they leave. Too few faces empty both lists. In the last case
        // the 60 degree end and the marking face share an edge and so form one group, which stays
        // in the list for end 1 while end 2 finds nothing.
        const char* name;
        std::vector<tag_t> faces;
        bool relaxed, ok;
        std::vector<tag_t> end1, end2;
        const char* message;
    } splits[] = {
        {"both ends", {bar.end60, bar.end120}, false, true, {bar.end60}, {bar.end120}, nullptr},
        {"one face, relaxed", {bar.end120}, true, true, {bar.end120}, {}, nullptr},
        {"one face", {bar.end120}, false, false, {}, {},
         "Expect a minimum of 2 Endcut faces but found only 1"},
        {"two faces of one end", {bar.end60, bar.marking[0]}, false, false, {bar.end60, bar.marking[0]}, {},
         "Endcut side2 faces missing"},
    };
    for (const Split& s : splits) {
        SCOPED_TRACE(s.name);
        g_lines.clear();
        // The entries 1 and 2 must vanish in every case, also when the split fails.
        std::vector<tag_t> e1{1}, e2{2};
        EXPECT_EQ(Ship::SPT_FaceSeparateEndCuts(s.faces, s.relaxed, bar.body, "P7", &e1, &e2), s.ok);
        EXPECT_EQ(e1, s.end1);
        EXPECT_EQ(e2, s.end2);
        if (s.message) {
            ASSERT_EQ(g_lines.size(), 1u);
            EXPECT_EQ(g_lines[0], "*** SPT_FaceSeparateEndCuts profile " + std::to_string(bar.body) + ", P7\n   " +
                                      s.message);
        } else {
            EXPECT_TRUE(g_lines.empty());
        }
    }
    // A message is cut at 511 characters behind its "*** ".
    g_lines.clear();
    std::vector<tag_t> e1, e2;
    // 600 characters push the message past the limit within the name itself, so the reason that
    // would follow the name is lost.
    const std::string longName(600, 'n');
    EXPECT_FALSE(Ship::SPT_FaceSeparateEndCuts({bar.end120}, false, bar.body, longName.c_str(), &e1, &e2));
    ASSERT_EQ(g_lines.size(), 1u);
    // The four characters of "*** " do not count towards the 511, so the whole line is 515
    // characters long.
    EXPECT_EQ(g_lines[0], ("*** SPT_FaceSeparateEndCuts profile " + std::to_string(bar.body) + ", " + longName)
                              .substr(0, 4 + 511));
}

TEST_F(TopologyEndCuts, MarkingFaceCurvesRolesAndEnds) {
    struct Case {
        const char* name;
        bool endCutsMarked;
        // The marking face has four edges: base, rim and two ends. Edges towards faces marked as
        // end cuts are dropped, which leaves 2. Once the marks read "none", all 4 count.
        std::size_t records;
    } cases[] = {{"ends marked as end cuts: left out", true, 2}, {"plain ends: their edges count", false, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bent bar = MarkedBentBar(false, "SQ");
        if (!c.endCutsMarked)
            for (tag_t f : {bar.end60, bar.end120}) Mark(f, "VUZ_TYPE", "none");
        std::vector<tag_t> kernelBase;
        Ship::SPT_ToKernelFaces(true, &kernelBase, bar.base);
        std::vector<Ship::SptBoundaryCurve> records;
        Ship::SPT_CollectMarkingFaceCurves(bar.marking[0], kernelBase, "BASELINE", 1e-8, &records);
        ASSERT_EQ(records.size(), c.records);
        int bases = 0;
        for (const Ship::SptBoundaryCurve& r : records) {
            EXPECT_NE(r.bcurve, NULL_TAG);
            if (r.base) {
                ++bases;
                EXPECT_EQ(r.baseDistance, 0.0);
                EXPECT_EQ(r.curveClass, QG_CLASS_circle);
            } else if (r.curveClass == QG_CLASS_circle) {
                // Distances are in kernel units: the rim lies at radius 1.1 and the base at 1.0,
                // so 0.1 apart. An end's middle lies at 1.05, hence 0.05 below.
                EXPECT_NEAR(r.baseDistance, 0.1, 1e-9);  // the rim, 100 mm out
            } else {
                EXPECT_EQ(r.curveClass, QG_CLASS_line);
                EXPECT_NEAR(r.baseDistance, 0.05, 1e-9);  // from a side's middle
            }
        }
        EXPECT_EQ(bases, 1);
        if (c.endCutsMarked) {
            // The edges between the curves' ends: one side each.
            const Ship::SptBoundaryCurve& base = records[0].base ? records[0] : records[1];
            // The order of the records is not relied on. With two records and one of them the
            // base, the other must be the rim.
            const Ship::SptBoundaryCurve& rim = records[0].base ? records[1] : records[0];
            std::vector<tag_t> end1, end2;
            Ship::SPT_SplitEndCutFacesByCurveEnds(bar.marking[0], base, rim, &end1, &end2);
            ASSERT_EQ(end1.size(), 1u);
            ASSERT_EQ(end2.size(), 1u);
            EXPECT_NE(end1[0], end2[0]);
            // The same curve given as base and as rim must raise an error.
            EXPECT_EQ(PlateFx::CodeOf([&] {
                          Ship::SPT_SplitEndCutFacesByCurveEnds(bar.marking[0], base, base, &end1, &end2);
                      }),
                      3686105);
        }
        // The caller owns the curve in each record and has to delete it, in both cases.
        for (Ship::SptBoundaryCurve& r : records) QG_ENTITY_delete(1, &r.bcurve);
    }

    // Roles among three marking faces in a chain; the origins are those of
    // the face's own curves' ends (kernel units).
    const Bent three = MarkedBentBar(true, "SQ");
    // Stops the test before the table below indexes the third face.
    ASSERT_EQ(three.marking.size(), 3u);
    // Points at radius 1.05, half way up the web, in kernel units. Only the angle differs between
    // the cases.
    auto at = [](double degrees) { return Point3{1.05 * std::cos(degrees * kDeg), 0, 1.05 * std::sin(degrees * kDeg)}; };
    // In these cases the role is 2 less the number of neighbouring marking faces: 0 in the middle,
    // 1 at an end of the chain, 2 alone. The flags tell which origin lies at a free end. For the
    // face from 60 to 80 degrees that is the origin at 60, so swapping the origins swaps the
    // flags.
    struct Role {
        const char* name;
        tag_t face;
        std::vector<tag_t> marking;
        Point3 origin1, origin2;
        int role;
        bool atEnd1, atEnd2;
    } roles[] = {
        {"middle face", three.marking[1], three.marking, at(80), at(100), 0, false, false},
        {"face from 60 degrees, origin 1 at 60", three.marking[0], three.marking, at(60), at(80), 1, true, false},
        {"face from 60 degrees, origin 1 at 80", three.marking[0], three.marking, at(80), at(60), 1, false, true},
        {"face to 120 degrees", three.marking[2], three.marking, at(100), at(120), 1, false, true},
        {"a face alone", three.marking[1], {three.marking[1]}, at(80), at(100), 2, true, true},
    };
    for (const Role& r : roles) {
        SCOPED_TRACE(r.name);
        // Both start as true, so a flag expected to be false must have been written by the call.
        bool e1 = true, e2 = true;
        EXPECT_EQ(Ship::SPT_AskMarkingFaceEndRole(r.face, r.marking, r.origin1, r.origin2, &e1, &e2), r.role);
        EXPECT_EQ(e1, r.atEnd1);
        EXPECT_EQ(e2, r.atEnd2);
    }
    const Point3 at60 = at(60), at120 = at(120);
    // The raises keep their own texts, not the code's table text.
    bool e1, e2;
    struct Raise {
        const char* name;
        std::function<void()> call;
        const char* text;
    } raises[] = {
        {"no marking face", [&] { Ship::SPT_AskMarkingFaceEndRole(three.end60, three.marking, at60, at120, &e1, &e2); },
         "Input face does not have attributes of a marking face."},
        {"three neighbours",
         [&] {
             // A base-line face is put into the list as a third neighbour beside the two real
             // ones. A chain allows two at most.
             Ship::SPT_AskMarkingFaceEndRole(three.marking[1], {three.marking[0], three.marking[1], three.marking[2],
                                                                three.base[1]},
                                             at60, at120, &e1, &e2);
         },
         "Too many adjacent marking faces."},
    };
    for (const Raise& r : raises) {
        SCOPED_TRACE(r.name);
        try {
            r.call();
            // Without this line a call that raises nothing would pass unnoticed, as the checks
            // stand only in the handler.
            ADD_FAILURE() << "no error raised";
        } catch (Error::Exception& e) {
            EXPECT_EQ(e.askCode(), 3686105);
            EXPECT_EQ(e.askText(), r.text);
        }
    }
}

TEST_F(TopologyEndCuts, BoundaryCurvesRebuiltOverTheProfile) {
    const double tolerance = 0.01;
    struct Case {
        const char* name;
        bool inThree;
        const char* endCutSize;  // "SQ": plain perpendicular cuts
        int face;                // index among the marking faces by angle
        double fromDegrees, toDegrees;
    } cases[] = {
        {"one face between cut ends", false, "SNIPE", 0, 60, 120},
        {"one face between plain perpendicular ends", false, "SQ", 0, 60, 120},
        {"middle of three: not trimmed to the ends", true, "SNIPE", 1, 80, 100},
        {"first of three: to its end cut", true, "SNIPE", 0, 60, 80},
        {"last of three: to its end cut", true, "SNIPE", 2, 100, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bent bar = MarkedBentBar(c.inThree, c.endCutSize);
        tag_t rim = 99, base = 99;
        ASSERT_EQ(Ship::SPT_ReconstructBoundaryCurves(bar.marking[c.face], "BASELINE", "MOLDINGLINE", tolerance, &rim,
                                                      &base),
                  0);
        ASSERT_NE(base, NULL_TAG);
        ASSERT_NE(rim, NULL_TAG);
        // An arc's length is its radius times the angle in radians. Over 60 degrees that gives
        // about 1047.2 for the base and 1151.9 for the rim, over 20 degrees about 349.1 and 384.0,
        // all in millimetres.
        const double span = (c.toDegrees - c.fromDegrees) * kDeg;
        struct Expect {
            tag_t curve;
            double radius;
        } expects[] = {{base, 1000}, {rim, 1100}};
        for (const Expect& e : expects) {
            EXPECT_NEAR(Length(e.curve), e.radius * span, 0.05);
            const Shape s = ShapeOf(e.curve);
            EXPECT_NEAR(s.startRadius, e.radius, 0.05);
            EXPECT_NEAR(s.middleRadius, e.radius, 0.05);
            EXPECT_NEAR(s.endRadius, e.radius, 0.05);
            // The direction of a rebuilt curve is left open, so the smaller and the larger angle
            // are compared instead of start and end.
            EXPECT_NEAR(std::min(s.startAngle, s.endAngle), c.fromDegrees, 0.01);
            EXPECT_NEAR(std::max(s.startAngle, s.endAngle), c.toDegrees, 0.01);
        }
        // Base and rim run the same way.
        EXPECT_NEAR(ShapeOf(base).startAngle, ShapeOf(rim).startAngle, 0.01);
    }
}

// A quadratic B-curve in the xz plane (kernel units) from (0, dz) over a
// bulge of 100 at x = 400 to (800, dz), millimetres.
tag_t Arch(double dz) {
    // The middle control point sits 200 above the ends because a quadratic passes half way to it:
    // at t = 0.5, z = dz/4 + (200 + dz)/2 + dz/4 = dz + 100.
    double v[9] = {0, 0, dz / 1000, 0.4, 0, (200 + dz) / 1000, 0.8, 0, dz / 1000};
    // Knots of multiplicity 3, the degree plus one, at both ends make a single span that starts
    // and ends exactly on the outer control points.
    int mult[2] = {3, 3};
    double knots[2] = {0, 1};
    QG_BCURVE_sf_t sf = {2, 3, 3, false, v, QG_BCURVE_form_unset, 2, mult, knots, QG_knot_unset, false, false, false};
    tag_t k = NULL_TAG;
    QG_BCURVE_create(&sf, &k);
    return k;
}

TEST_F(TopologyEndCuts, CurvesSpanningTheProfileAreTakenWhole) {
    // A flat bar bent as an arch: base and rim B-curves 100 apart, its sides
    // straight up, 10 thick; no end cuts.
    const tag_t body = PlateFx::MakeBody([] {
        // Both arches run from x = 0 to x = 0.8. The lines close the outline: one goes up at x =
        // 0.8 from the base to the rim, the other down at x = 0 from the rim to the base.
        const double end[3] = {0.8, 0, 0}, up[3] = {0, 0, 1}, start[3] = {0, 0, 0.1}, down[3] = {0, 0, -1};
        tag_t curves[4] = {Arch(0), NULL_TAG, Arch(100), NULL_TAG};
        QG_LINE_create(end, up, &curves[1]);
        QG_LINE_create(start, down, &curves[3]);
        // The arches use their whole parameter range 0 to 1. A line's parameter is its length, so
        // 0.1 covers the 100 mm between base and rim.
        const QG_INTERVAL_t intervals[4] = {{{0, 1}}, {{0, 0.1}}, {{0, 1}}, {{0, 0.1}}};
        const double path[3] = {0, 0.01, 0};
        tag_t prism = NULL_TAG;
        QG_BODY_create_prism(4, curves, intervals, path, &prism);
        // The prism has been built by now, and the four curves that served as its outline are
        // removed so that only the body remains.
        QG_ENTITY_delete(4, curves);
        return prism;
    });
    Mark(PlateFx::FaceFacing(body, 0, -1, 0), "MK_TYPE", "MOLDINGLINE");
    Mark(PlateFx::FaceFacing(body, 0, 0, -1), "MK_TYPE", "BASELINE");
    tag_t rim = NULL_TAG, base = NULL_TAG;
    ASSERT_EQ(Ship::SPT_ReconstructBoundaryCurves(PlateFx::FaceFacing(body, 0, -1, 0), "BASELINE", "MOLDINGLINE", 0.01,
                                                  &rim, &base),
              0);
    // One arch supplies the expected length for both curves, since dz only shifts the arch and
    // does not change its shape. The length is in metres and is scaled by 1000 for the comparison.
    const tag_t arch = Arch(0);
    double archLength = 0;
    QG_CURVE_find_length(arch, QG_INTERVAL_t{{0, 1}}, &archLength);
    QG_ENTITY_delete(1, &arch);
    struct Expect {
        tag_t curve;
        double z;
    } expects[] = {{base, 0}, {rim, 100}};
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.z);
        EXPECT_NEAR(Length(e.curve), archLength * 1000, 1e-6);
        Ship::SptCurveEvaluator ev;
        ASSERT_TRUE(ev.Initialize(e.curve));
        const Point3 a = ev.Evaluate(ev.GetLowerLimit()).position, b = ev.Evaluate(ev.GetUpperLimit()).position;
        // Both run the same way, whichever that is.
        EXPECT_NEAR(std::min(a.x, b.x), 0, 1e-6);
        EXPECT_NEAR(std::max(a.x, b.x), 800, 1e-6);
        EXPECT_NEAR(a.z, e.z, 1e-6);
        EXPECT_NEAR(b.z, e.z, 1e-6);
        EXPECT_NEAR(ev.Evaluate((ev.GetLowerLimit() + ev.GetUpperLimit()) / 2).position.z, e.z + 100, 1e-6);
    }
    // Equal x at the lower limits shows that base and rim run the same way, which the comparisons
    // by minimum and maximum above cannot tell.
    Ship::SptCurveEvaluator b, r;
    b.Initialize(base);
    r.Initialize(rim);
    EXPECT_NEAR(b.Evaluate(b.GetLowerLimit()).position.x, r.Evaluate(r.GetLowerLimit()).position.x, 1e-6);
}

TEST_F(TopologyEndCuts, FailedReconstructionLeavesThePartAsItWas) {
    const Bent bar = MarkedBentBar(false, "SNIPE");
    // A straight flat bar: its base line is a line.
    const tag_t straight =
        PlateFx::MakeBody([] { return PlateFx::PolygonPrism({{0, 0}, {800, 0}, {800, 100}, {0, 100}}, 10); });
    Mark(PlateFx::FaceFacing(straight, 0, -1, 0), "MK_TYPE", "MOLDINGLINE");
    Mark(PlateFx::FaceFacing(straight, 0, 0, -1), "MK_TYPE", "BASELINE");
    // Three codes are told apart: 3686109 for a base line that is straight, 3686105 when the marks
    // do not make the face a marking face, and 690000 for a missing face or an empty or null
    // value. They come back as return values, not as raised errors.
    struct Case {
        const char* name;
        tag_t face;
        const char* baseValue;
        const char* markingValue;
        int code;
    } cases[] = {
        {"a straight profile", PlateFx::FaceFacing(straight, 0, -1, 0), "BASELINE", "MOLDINGLINE", 3686109},
        {"no marking faces by that value", bar.marking[0], "BASELINE", "TOPLINE", 3686105},
        {"a face that is no marking face", PlateFx::FaceFacing(bar.body, 0, 1, 0), "BASELINE", "MOLDINGLINE", 3686105},
        {"no face", NULL_TAG, "BASELINE", "MOLDINGLINE", 690000},
        {"no base value", bar.marking[0], "", "MOLDINGLINE", 690000},
        {"no marking value", bar.marking[0], "BASELINE", nullptr, 690000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, after the bodies are built and marked, so only what the call
        // itself leaves behind can make a difference.
        const Census before = Count();
        // An undo mark set during the call must be gone again when it fails.
        const int marks = UNDO_ZAN_ask_mark_count();
        // The entries 99 prove that a failing call sets both outputs to null, even when it refuses
        // its arguments.
        tag_t rim = 99, base = 99;
        EXPECT_EQ(Ship::SPT_ReconstructBoundaryCurves(c.face, c.baseValue, c.markingValue, 0.01, &rim, &base), c.code);
        EXPECT_EQ(rim, NULL_TAG);
        EXPECT_EQ(base, NULL_TAG);
        EXPECT_TRUE(Count() == before);
        EXPECT_EQ(UNDO_ZAN_ask_mark_count(), marks);
    }
}

}  // namespace profile_topology_endcuts_test
