// The profile cutout maker's geometric questions (parallel faces and sketch
// lines, curve geometry, typed faces of bodies), its temporary kernel
// attribute, host curves along kernel edges, face offsets and the tag-set
// helper, on bodies and sketches of a millimetre part.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "plate_sheets.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/endcuts/Ship_ProfileCutoutMaker.h"
#include "ship/no/ind/mfgcurves/Ship_TagSetToArray.h"
#include "vemo/body_topology.h"
#include "vemo/kernel.h"
#include "vemo/part.h"
#include "vemo/sketch.h"
#include "vemo/sm.h"

using Vemo::UString;
using Vemo::Ship::ProfileCutoutMaker;
using namespace Vemo::Ship;

namespace {

const double kPi = 3.14159265358979323846;
constexpr double kTol = 1e-5;  // kernel units: 0.01 mm

class ProfileCutoutPredicates : public ::testing::Test {
protected:
    void SetUp() override { PlateFx::NewPart("profile_cutout_predicates"); }
    void TearDown() override { PART_close_all(); }
    // The sketch lies in the part's XY plane with its origin at the part's, so sketch coordinates
    // read directly as x and y in millimetres.
    tag_t Sketch() {
        const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
        return SKETCH_create(o, x, y);
    }
};

TEST_F(ProfileCutoutPredicates, TellsParallelFacesAndTheirDistance) {
    // FlatPlate and CurvedPlate return kernel bodies, which is why their faces are looked up with
    // KernelFaceFacing and distances come back in metres.
    const tag_t plate = PlateFx::FlatPlate(200, 100, 10);
    const tag_t shell = PlateFx::CurvedPlate(1000, 10, 300);
    const tag_t shellCopy = PlateFx::CurvedPlate(1000, 10, 300);
    // 0.005 mm inside the shell's inner face: apart, but within the tolerance.
    const tag_t shellNear = PlateFx::CurvedPlate(1000.005, 10, 300);
    const tag_t top = PlateFx::KernelFaceFacing(plate, 0, 0, 1), bottom = PlateFx::KernelFaceFacing(plate, 0, 0, -1);
    const tag_t side = PlateFx::KernelFaceFacing(plate, 1, 0, 0);
    const tag_t outer = PlateFx::KernelFaceFacing(shell, 0, 0, 1), inner = PlateFx::KernelFaceFacing(shell, 0, 0, -1);
    // Coincident faces count as parallel with distance 0, but faces that are apart by less than
    // the tolerance do not: the near shell differs by 0.005 mm in radius, 5e-6 m against a kTol of
    // 1e-5. The two sides of the curved plate lie at radii 1000 and 1010, hence 0.010.
    struct Case {
        const char* what;
        tag_t a, b;
        bool parallel;
        double distance;
    } cases[] = {
        {"the two sides of a flat plate", top, bottom, true, 0.010},
        {"a plate side and its edge face", top, side, false, 0},
        {"a planar and a curved face", top, inner, false, 0},
        {"coincident curved faces", inner, PlateFx::KernelFaceFacing(shellCopy, 0, 0, -1), true, 0},
        {"the two sides of a curved plate", inner, outer, true, 0.010},
        {"curved faces closer than the tolerance", inner, PlateFx::KernelFaceFacing(shellNear, 0, 0, -1), false, 0},
        {"a null face", top, NULL_TAG, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts at a value no distance can have, so a parallel pair whose distance was not
        // written fails the check below.
        double d = -1;
        EXPECT_EQ(ProfileCutoutMaker::IsTwoFacesAreParallel(c.a, c.b, kTol, &d), c.parallel);
        if (c.parallel) {
            EXPECT_NEAR(d, c.distance, 1e-7);
        }
    }
}

TEST_F(ProfileCutoutPredicates, MeasuresTheOffsetOfParallelSketchLinesAcrossThem) {
    const tag_t s = Sketch();
    auto line = [&](double x0, double y0, double x1, double y1) {
        const double a[2] = {x0, y0}, b[2] = {x1, y1};
        return SKETCH_add_line(s, a, b, false);
    };
    const double c[2] = {0, 0};
    // The offset is measured across the lines, not between their end points: in the first row the
    // starts differ by (20, 10), about 22.4 apart, yet the offset is 20. It is also unsigned and
    // independent of direction, as the line at x = -20 drawn downwards gives 20 as well. For the
    // horizontal pair it is 5 - (-10) = 15.
    struct Case {
        const char* what;
        tag_t a, b;
        bool parallel;
        double offset;
    } cases[] = {
        {"vertical lines 20 apart: the x difference", line(0, 0, 0, 50), line(20, 10, 20, 40), true, 20},
        {"opposed vertical lines", line(0, 0, 0, 50), line(-20, 40, -20, 10), true, 20},
        {"horizontal lines: the y difference", line(0, 5, 50, 5), line(30, -10, 80, -10), true, 15},
        {"crossing lines", line(0, 0, 50, 0), line(0, 0, 50, 50), false, 0},
        {"a line and an arc", line(0, 0, 50, 0), SKETCH_add_arc(s, c, 20, 0, kPi / 2, false), false, 0},
        {"a null curve", line(0, 0, 50, 0), NULL_TAG, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        double offset = -1;
        EXPECT_EQ(ProfileCutoutMaker::IsTwoCurvesAreParallel(k.a, k.b, &offset, 0.01), k.parallel);
        // The offset is checked for parallel pairs alone; for the others the test leaves open what
        // the output holds.
        if (k.parallel) {
            EXPECT_NEAR(offset, k.offset, 1e-9);
        }
    }
}

TEST_F(ProfileCutoutPredicates, ReadsTheGeometryOfLinesAndArcs) {
    const tag_t s = Sketch();
    const double a[2] = {10, 0}, b[2] = {10, 30}, c[2] = {5, 5};
    PROFILECUTOUT_CURVE_GEOMETRY g;
    ASSERT_TRUE(ProfileCutoutMaker::GetCurveGeometry(SKETCH_add_line(s, a, b, false), &g));
    // The curve type is a plain number: 2 for the line here and 3 for the arc below.
    EXPECT_EQ(g.curveType, 2);
    EXPECT_NEAR(g.length, 30, 1e-9);
    EXPECT_NEAR(g.midPoint[1], 15, 1e-9);
    // The same structure is filled again, so the arc's values must replace those left by the line.
    ASSERT_TRUE(ProfileCutoutMaker::GetCurveGeometry(SKETCH_add_arc(s, c, 20, 0, kPi / 2, false), &g));
    EXPECT_EQ(g.curveType, 3);
    EXPECT_NEAR(g.arcRadius, 20, 1e-9);
    EXPECT_NEAR(g.arcCenter[0], 5, 1e-9);
    EXPECT_NEAR(g.arcCenter[1], 5, 1e-9);
    // The angles are in radians, and their difference is tested rather than each one, so the arc
    // may start at any equivalent angle. With radius 20 and a quarter turn the length is 20 * pi /
    // 2, about 31.4.
    EXPECT_NEAR(g.arcEndAngle - g.arcStartAngle, kPi / 2, 1e-12);
    EXPECT_NEAR(g.length, 20 * kPi / 2, 1e-9);
    EXPECT_FALSE(ProfileCutoutMaker::GetCurveGeometry(NULL_TAG, &g));
}

TEST_F(ProfileCutoutPredicates, FindsTypedFacesOfSolidBodiesOnly) {
    const tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(200, 100, 10); });
    SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(plate, 0, 0, -1), "MK_TYPE", "MOLDINGLINE");
    const tag_t sheetFace = PlateFx::SheetFace(0, 0, 100, 100);
    const tag_t sheet = TOPOL_ask_body(sheetFace);
    // The stale entry 99 shows that the call empties the list even when it has nothing to look
    // for.
    std::vector<tag_t> faces{99};
    EXPECT_TRUE(ProfileCutoutMaker::IsBodyHasFacesWithAttributes(sheet, {}, faces)) << "no values asked";
    EXPECT_TRUE(faces.empty());
    EXPECT_FALSE(ProfileCutoutMaker::IsBodyHasFacesWithAttributes(sheet, {UString("MOLDINGLINE")}, faces));
    // Until both sides are typed the plate is no typed plate; then it is,
    // with or without its distance asked for.
    EXPECT_FALSE(ProfileCutoutMaker::IsOrvo8SteelFeature(static_cast<unsigned>(plate), 0.01, nullptr, nullptr, nullptr));
    // The value is written in lower case on purpose: the plate is accepted just after, so the type
    // is matched without regard to case.
    SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(plate, 0, 0, 1), "MK_TYPE", "opposingmoldingline");
    EXPECT_TRUE(ProfileCutoutMaker::IsOrvo8SteelFeature(static_cast<unsigned>(plate), 0.01, nullptr, nullptr, nullptr));
    tag_t f1 = 0, f2 = 0;
    double d = 0;
    // The tag is cast to int for a kernel body, whereas the calls above cast a host body's tag to
    // unsigned; keep the cast in step with the kind of tag passed.
    ASSERT_TRUE(ProfileCutoutMaker::IsOrvo8SteelFeature(static_cast<int>(TOPOL_ask_kernel_entity(plate)), kTol, &f1,
                                                        &f2, &d));
    // Both results are host faces even though a kernel body was asked about, with the
    // moulding-line side first and the opposing side second.
    EXPECT_EQ(f1, PlateFx::FaceFacing(plate, 0, 0, -1));
    EXPECT_EQ(f2, PlateFx::FaceFacing(plate, 0, 0, 1));
    EXPECT_NEAR(d, 0.010, 1e-9);
    // A zero tag is reported as not found even though the list holds it, so a null tag cannot pass
    // as a member.
    EXPECT_FALSE(ProfileCutoutMaker::FindInArray<tag_t>(0, {0, 1, 2}));
    EXPECT_TRUE(ProfileCutoutMaker::FindInArray<int>(2, {0, 1, 2}));
}

TEST_F(ProfileCutoutPredicates, TemporaryAttributeSlotsStartUnsetAndAreWrittenOneByOne) {
    const tag_t plate = PlateFx::FlatPlate(200, 100, 10);
    const tag_t face = PlateFx::KernelFaceFacing(plate, 0, 0, 1);
    // Stands for whatever the caller had before; a failed read must leave it alone.
    int value = 42;
    EXPECT_FALSE(ProfileCutoutMaker::GetTempQGAttribute(face, PROFILE_CUTOUT_TEMP_SKETCH_CURVE, &value));
    EXPECT_EQ(value, 42) << "untouched without an attribute";

    // The first write puts the attribute on the face with its other slots at -1. The later writes
    // each change their own slot: guide segment goes from 3 to 4, and tool side stays 2.
    ProfileCutoutMaker::AddTempQGAttribute(face, PROFILE_CUTOUT_TEMP_GUIDE_SEGMENT, 3);
    ProfileCutoutMaker::AddTempQGAttribute(face, PROFILE_CUTOUT_TEMP_TOOL_SIDE, 2);
    ProfileCutoutMaker::AddTempQGAttribute(face, PROFILE_CUTOUT_TEMP_GUIDE_SEGMENT, 4);
    const struct {
        PROFILE_CUTOUT_TEMP_indexType_e_t slot;
        int value;
    } expected[] = {{PROFILE_CUTOUT_TEMP_RESERVED, -1},
                    {PROFILE_CUTOUT_TEMP_SKETCH_CURVE, -1},
                    {PROFILE_CUTOUT_TEMP_GUIDE_SEGMENT, 4},
                    {PROFILE_CUTOUT_TEMP_TOOL_SIDE, 2}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.slot);
        // A slot that was not written still reads successfully, as -1, so callers must check the
        // value as well as the result.
        ASSERT_TRUE(ProfileCutoutMaker::GetTempQGAttribute(face, e.slot, &value));
        EXPECT_EQ(value, e.value);
    }
    // Out-of-range slots are neither written nor read.
    ProfileCutoutMaker::AddTempQGAttribute(face, static_cast<PROFILE_CUTOUT_TEMP_indexType_e_t>(4), 9);
    // The bad slot is refused quietly, with a plain false and no error, unlike the vertex below,
    // which raises the host's code.
    EXPECT_FALSE(ProfileCutoutMaker::GetTempQGAttribute(face, static_cast<PROFILE_CUTOUT_TEMP_indexType_e_t>(4), &value));

    // A vertex may not carry it: the host's code, nothing written.
    const tag_t vertex = PlateFx::KernelEdges(plate).empty() ? NULL_TAG : [&] {
        // An edge has two end vertices and either would do; the first is taken.
        tag_t v[2];
        QG_EDGE_ask_vertices(PlateFx::KernelEdges(plate)[0], v);
        return v[0];
    }();
    EXPECT_EQ(PlateFx::CodeOf([&] { ProfileCutoutMaker::AddTempQGAttribute(vertex, PROFILE_CUTOUT_TEMP_TOOL_SIDE, 1); }),
              670001);

    // The attribute sits on a face but the body is passed, so the deletion has to reach the body's
    // faces. Afterwards a read fails as it did before the first write.
    ProfileCutoutMaker::DeleteTempQGAttribute(plate);
    EXPECT_FALSE(ProfileCutoutMaker::GetTempQGAttribute(face, PROFILE_CUTOUT_TEMP_GUIDE_SEGMENT, &value));
}

TEST(ProfileCutoutTagSet, HandsTheTagsOutInAscendingOrder) {
    int n = -1;
    // A junk pointer and a count of -1 show that an empty set writes both outputs: zero and null,
    // leaving nothing to free.
    tag_t* array = reinterpret_cast<tag_t*>(1);
    Vemo::Ship::TagSetToArray({}, &n, &array);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(array, nullptr);
    Vemo::Ship::TagSetToArray({9, 2, 5}, &n, &array);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(std::vector<tag_t>(array, array + 3), (std::vector<tag_t>{2, 5, 9}));
    // The array belongs to the caller, who releases it with SM_free.
    SM_free(array);
}

// The kernel edge whose two ends are the points (metres), in either order.
tag_t EdgeBetween(tag_t body, const double p[3], const double q[3]) {
    for (tag_t edge : PlateFx::KernelEdges(body)) {
        tag_t curve = NULL_TAG;
        int curveClass = 0;
        // The kernel returns the end points in metres; for a closed edge both are the same point,
        // so such an edge is found by passing that point twice.
        double ends[2][3];
        logical sense = 1;
        QG_EDGE_ask_geometry(edge, 0, &curve, &curveClass, ends, nullptr, &sense);
        auto at = [](const double a[3], const double b[3]) {
            return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]) < 1e-9;
        };
        // Which end comes first depends on the edge, so both pairings are tried.
        if ((at(ends[0], p) && at(ends[1], q)) || (at(ends[0], q) && at(ends[1], p))) return edge;
    }
    return NULL_TAG;
}

double VolumeMm3(tag_t kernelBody) {
    double amount = 0, mass = 0, centre[3];
    QG_TOPOL_eval_mass_props(1, &kernelBody, 1.0, nullptr, &amount, &mass, centre, nullptr, nullptr);
    // The kernel measures in cubic metres: 0.2 x 0.1 x 0.015 gives 0.0003, which becomes 300000
    // mm3.
    return amount * 1e9;
}

// A host curve along a kernel edge runs from end to end of it (part units)
// and follows its curve: the plate's edge along x, the shell's inner arc,
// the whole circle of a disc about the y axis.
TEST_F(ProfileCutoutPredicates, MakesAHostCurveAlongAKernelEdge) {
    const tag_t plate = PlateFx::FlatPlate(200, 100, 10);
    const tag_t shell = PlateFx::CurvedPlate(1000, 10, 300);
    tag_t disc = NULL_TAG;
    QG_AXIS2_sf_t frame = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    // The disc has radius 0.5 and stands on y = 0 with its axis along y, so the rim point (0.5, 0,
    // 0) picks the circle at its base and not the one at y = 0.1.
    QG_BODY_create_solid_cyl(0.5, 0.1, &frame, &disc);
    // The shell's inner arc spans 60 to 120 degrees at radius 1 m, so its ends are (0.5, 0, 0.866)
    // and (-0.5, 0, 0.866).
    const double c = std::cos(kPi / 3), s = std::sin(kPi / 3);
    const double o[3] = {0, 0, 0}, x[3] = {0.2, 0, 0}, a0[3] = {c, 0, s}, a1[3] = {-c, 0, s}, rim[3] = {0.5, 0, 0};
    struct Case {
        const char* what;
        tag_t edge;
        const double *start, *end;
        double radius;  // of the arc about the y axis; 0 for a straight edge
    } cases[] = {
        {"a straight edge", EdgeBetween(plate, o, x), o, x, 0},
        {"an arc", EdgeBetween(shell, a0, a1), a0, a1, 1000},
        {"a closed circle", EdgeBetween(disc, rim, rim), rim, rim, 500},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_NE(k.edge, NULL_TAG);
        const tag_t curve = ProfileCutoutMaker::CreateOrvoCurveFromQGEdge(k.edge, kTol);
        ASSERT_NE(curve, NULL_TAG);
        PROFILECUTOUT_CURVE_GEOMETRY g;
        ASSERT_TRUE(ProfileCutoutMaker::GetCurveGeometry(curve, &g));
        // The curve may run either way along the edge.
        const bool forward = std::fabs(g.startPoint[0] - k.start[0] * 1000) < 1e-3;
        // The expected ends are swapped to suit the direction the curve took; they are in metres,
        // hence the factor 1000 below.
        const double* first = forward ? k.start : k.end;
        const double* last = forward ? k.end : k.start;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(g.startPoint[i], first[i] * 1000, 1e-3);
            EXPECT_NEAR(g.endPoint[i], last[i] * 1000, 1e-3);
        }
        // The ends alone would not tell an arc from its chord. The arc's middle lies 1000 from the
        // y axis, while the chord's would lie at about 866. A straight edge has its middle at half
        // of 200.
        if (k.radius > 0)
            EXPECT_NEAR(std::hypot(g.midPoint[0], g.midPoint[2]), k.radius, 1e-2);
        else
            EXPECT_NEAR(g.midPoint[0], 100, 1e-6);
    }
    EXPECT_EQ(ProfileCutoutMaker::CreateOrvoCurveFromQGEdge(NULL_TAG, kTol), NULL_TAG);
}

// Faces of a plate 200 x 100 x 10 offset each by its own distance (metres);
// an offset the kernel cannot make, or offsets that do not match the faces,
// leave the plate as it was.
TEST_F(ProfileCutoutPredicates, OffsetsFacesOrLeavesTheBodyAsItWas) {
    // A positive offset moves a face outwards. Raising the top by 5 makes the plate 15 thick, and
    // pushing out the +x side makes it 210 long. Lowering the top by 15 would put it 5 below the
    // bottom of a plate only 10 thick, so that row expects a refusal and the full 200000 mm3.
    struct Case {
        const char* what;
        std::vector<double> offsets;  // the top's, then the +x side's
        bool offset;
        double volume;  // mm3
    } cases[] = {
        {"the top raised by 5", {0.005}, true, 200.0 * 100 * 15},
        {"the top raised by 5 and the side pushed out by 10", {0.005, 0.010}, true, 210.0 * 100 * 15},
        {"the top lowered through the bottom", {-0.015}, false, 200.0 * 100 * 10},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A successful offset changes the body for good, so each row takes a new plate.
        const tag_t plate = PlateFx::FlatPlate(200, 100, 10);
        std::vector<tag_t> faces = {PlateFx::KernelFaceFacing(plate, 0, 0, 1), PlateFx::KernelFaceFacing(plate, 1, 0, 0)};
        // Cuts the face list to the number of offsets, because the two are paired by position;
        // with one offset the top alone is moved.
        faces.resize(k.offsets.size());
        EXPECT_EQ(ProfileCutoutMaker::OffSetFaces(faces, k.offsets, kTol), k.offset);
        EXPECT_NEAR(VolumeMm3(plate), k.volume, 1e-6);
        // Faces without offsets are a mismatch and must be refused. The volume is compared with
        // the row's own result, so an offset made just before has to survive the refused call.
        EXPECT_FALSE(ProfileCutoutMaker::OffSetFaces(faces, {}, kTol)) << "no offsets";
        EXPECT_NEAR(VolumeMm3(plate), k.volume, 1e-6);
    }
}

}  // namespace
