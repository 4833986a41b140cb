// The services a sheet-built feature stands on, in a millimetre part: a
// planar sheet over a box, imprinting planes, bodies and curves on a sheet
// with the new edges collected in a group (and split into regions by them),
// trimming a body to a plane, numbering faces with labels, and scribing
// curves into a wire. Failures leave the kernel as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "../kernel/kernel_ops_fixtures.h"
#include "vemo/body_features.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/face_label.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_face_sets.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/sheet_utils.h"
#include "vemo/sm.h"
#include "vemo/sweep_scribe.h"
#include "vemo/trimsheet.h"
#include "sheet_part_fixture.h"

using namespace Vemo;

namespace {

// Runs the call and turns a thrown Error::Exception into its code, with 0 meaning that nothing was
// thrown. The call's own return value is dropped, and an exception of another type passes through
// and fails the test.
int HostCodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Error::Exception& e) {
        return e.askCode();
    }
    return 0;
}

// Two length units meet in these tests. Shapes made and measured through kt:: are in kernel
// metres, while points, boxes and planes given to the modelling services are in the part's
// millimetres, so x = 1000 in a plane cuts the strip at kernel x = 1.
class SheetServices : public SheetPartTest {
protected:
    SheetServices() : SheetPartTest("sheet_services.prt") {}

    // The strip 0..4000 x 0..1000 mm at z = 0 (kernel metres).
    tag_t Strip() { return kt::Polygon({{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {0, 1, 0}}); }
    // The group is made on the sheet it is to collect from and accepts edges. An imprint given the
    // group of a different sheet is refused, so a test makes one group for each sheet it cuts.
    tag_t EdgeGroup(tag_t sheet) {
        tag_t group = NULL_TAG;
        QG_GROUP_create_empty(sheet, QG_CLASS_edge, &group);
        return group;
    }
    std::vector<tag_t> Members(tag_t group) {
        int n = 0;
        tag_t* m = nullptr;
        QG_GROUP_ask_entities(group, &n, &m);
        return kt::Take(n, m);
    }
    // The areas (m^2) of the regions the group's edges bound, ascending.
    std::vector<double> RegionAreas(tag_t sheet, tag_t group) {
        std::vector<tag_t> edges = Members(group);
        int n = 0;
        QG_FACE_SET_t* sets = nullptr;
        QG_BODY_find_face_sets(sheet, static_cast<int>(edges.size()), edges.data(), nullptr, &n, &sets);
        std::vector<double> areas;
        for (int i = 0; i < n; ++i) {
            double a = 0;
            QG_TOPOL_eval_area(sets[i].n_faces, sets[i].faces, 1, &a, nullptr);
            // Rounding to six decimals lets the tests compare whole vectors with ==. An area of
            // 0.1500000001 becomes 150000 / 1e6, which is the same double as the literal 0.15.
            areas.push_back(std::round(a * 1e6) / 1e6);
        }
        // The sets own the face arrays read in the loop, so they are released after the last area
        // has been taken.
        QG_FACE_SET_array_f(n, sets);
        // Sorting frees the expected lists from the order in which the kernel happens to find the
        // regions.
        std::sort(areas.begin(), areas.end());
        return areas;
    }
    tag_t XPlane(double x) {
        const double o[3] = {x, 0, 0}, n[3] = {1, 0, 0};
        return DPLANE_create(o, n);
    }
};

// The sheet is the box's shadow on the plane, cast along the normal, so the box need not touch the
// plane: the deck case has a box from z = 0 to 100 and a sheet at z = 6000, with an area of 4 m x
// 4 m = 16 m^2.
TEST_F(SheetServices, PlanarSheetCoversTheBoxSeenAlongTheNormal) {
    struct Case {
        const char* name;
        // These inputs are in millimetres, with the box as three minima and then three maxima; the
        // expected values below them are in metres.
        double point[3], normal[3], box[6];
        double area;                 // m^2
        std::vector<double> extent;  // kernel box of the sheet
    } cases[] = {
        {"deck plane above the box", {0, 0, 6000}, {0, 0, 1}, {-1000, -2000, 0, 3000, 2000, 100}, 16.0,
         {-1, -2, 6, 3, 2, 6}},
        {"downward normal", {0, 0, -50}, {0, 0, -3}, {0, 0, 0, 2000, 500, 10}, 1.0, {0, 0, -0.05, 2, 0.5, -0.05}},
        {"transverse plane", {2500, 0, 0}, {1, 0, 0}, {0, -1000, 0, 5000, 1000, 3000}, 6.0,
         {2.5, -1, 0, 2.5, 1, 3}},
        {"tilted plane", {0, 0, 0}, {1, 0, 1}, {0, 0, 0, 1000, 1000, 1000}, std::sqrt(2.0),
         {-0.5, 0, -0.5, 0.5, 1, 0.5}},
    };
    // In the tilted case the in-plane direction across y is (1, 0, -1) / sqrt 2. The unit cube's
    // corners reach from -1 / sqrt 2 to 1 / sqrt 2 along it, a width of sqrt 2 by a depth of 1 in
    // y, and that width spans -0.5 to 0.5 in both x and z.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tag_t sheet = NULL_TAG;
        ASSERT_EQ(0, ZAZUVO_UTILS_create_planar_sheet(c.point, c.normal, c.box, &sheet));
        EXPECT_EQ(QG_BODY_type_sheet, kt::BodyType(sheet));
        std::vector<tag_t> faces = kt::Faces(sheet);
        ASSERT_EQ(1u, faces.size());
        EXPECT_NEAR(c.area, kt::Area(sheet), 1e-9);
        std::vector<double> box = kt::Box(sheet);
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(c.extent[i], box[i], 1e-7) << i;
        double n[3];
        kt::Normal(faces[0], n);
        // Normals such as (0, 0, -3) and (1, 0, 1) are not of unit length, so they are scaled
        // before the comparison. Comparing signed components also catches a sheet that faces the
        // wrong way.
        const double len = std::sqrt(c.normal[0] * c.normal[0] + c.normal[1] * c.normal[1] + c.normal[2] * c.normal[2]);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(c.normal[i] / len, n[i], 1e-12);
        QG_ENTITY_delete(1, &sheet);
    }
}

TEST_F(SheetServices, PlanarSheetRefusesWhatCoversNothing) {
    const int before = LiveBodies();
    const double p[3] = {0, 0, 0}, z[3] = {0, 0, 1}, none[3] = {0, 0, 0};
    // The inverted box has its x minimum 10 above its maximum 0. The last box is 1000 mm tall but
    // has no width in x or y, so along z it shrinks to a point and there is no area to cover.
    const double box[6] = {0, 0, 0, 1000, 1000, 1000}, inverted[6] = {10, 0, 0, 0, 1000, 1000},
                 alongNormal[6] = {5, 5, 0, 5, 5, 1000};
    struct Case {
        const char* name;
        const double* normal;
        const double* box;
        int code;
    } cases[] = {
        {"zero normal", none, box, MODL_ERR_BAD_VECTOR},
        {"minimum above maximum", z, inverted, ERROR_INVALID_ARGUMENT},
        {"a box seen end on", z, alongNormal, ERROR_INVALID_ARGUMENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from a value other than NULL_TAG shows that the refused call itself clears the
        // output.
        tag_t sheet = 7;
        EXPECT_EQ(c.code, HostCodeOf([&] { ZAZUVO_UTILS_create_planar_sheet(p, c.normal, c.box, &sheet); }));
        EXPECT_EQ(NULL_TAG, sheet);
        EXPECT_EQ(before, LiveBodies());
    }
}

TEST_F(SheetServices, PlanesBodiesAndCurvesImprintedAreCollectedWithEveryPiece) {
    // A line along the strip at y = 500, then a datum plane at x = 1000, a
    // plane object at x = 2000 and a block's faces at x = 3500 and 3700,
    // each cutting the line's edge again: every piece belongs to the group.
    tag_t sheet = Strip();
    tag_t group = EdgeGroup(sheet);
    const double o2[3] = {2000, 0, 0}, nx[3] = {1, 0, 0};
    // The block reaches past the strip in y and z, so its faces at x = 3500 and 3700 cut from rim
    // to rim while its other four faces do not cross the strip.
    const double b0[3] = {3500, -500, -100}, b1[3] = {3700, 1500, 100};
    FEATURE_RECORD* block = BLOCK_create(m_cm, BLOCK_KIND_TWO_POINTS, b0, b1);
    // The line overhangs the strip by 100 mm at both ends, so its imprint runs the full length and
    // halves every region.
    const double l0[3] = {-100, 500, 0}, l1[3] = {4100, 500, 0};
    std::vector<tag_t> entities = {CURVE_create_line(l0, l1), XPlane(1000), PLANE_create(o2, nx),
                                   FREC_ask_body(block)};
    ASSERT_EQ(TRIMSHEET_status_ok, TRIMSHEET_imprint_one_body(sheet, static_cast<int>(entities.size()),
                                                              entities.data(), TRIMSHEET_project_normal, nullptr,
                                                              0, group));
    EXPECT_EQ(13u, Members(group).size());  // 4 cuts across, each in two; the line in 5
    // The cuts at x = 1, 2, 3.5 and 3.7 m leave widths of 1, 1, 1.5, 0.2 and 0.3 m. Halved by the
    // line at y = 0.5, they give areas of 0.5, 0.5, 0.75, 0.1 and 0.15 m^2, two of each.
    EXPECT_EQ((std::vector<double>{0.1, 0.1, 0.15, 0.15, 0.5, 0.5, 0.5, 0.5, 0.75, 0.75}), RegionAreas(sheet, group));
    // Only the edges made here: the strip's rim is not in the group.
    for (tag_t e : Members(group)) {
        std::vector<double> box = kt::Box(e);
        // Equal y minimum and maximum mark an edge that runs along x. Such an edge at y = 0 or y =
        // 1 would be one of the strip's long sides; the imprinted line at y = 0.5 passes.
        EXPECT_FALSE(box[1] == box[4] && (std::fabs(box[1]) < 1e-9 || std::fabs(box[1] - 1) < 1e-9));
    }
    // No kernel entity made on the way is left behind.
    tag_t markDef = NULL_TAG;
    QG_ATTDEF_find("VEMO_TRIMSHEET_IMPRINTED_EDGE", &markDef);
    EXPECT_EQ(NULL_TAG, markDef);
    QG_ENTITY_delete(2, std::vector<tag_t>{sheet, group}.data());
}

TEST_F(SheetServices, CurvesAreProjectedAsTheTypeSays) {
    // A line across the strip at x = 3000, 500 mm above it.
    const double l0[3] = {3000, -100, 500}, l1[3] = {3000, 1100, 500};
    // The upward direction has length 2, so a direction need not be a unit vector.
    const double up[3] = {0, 0, 2}, down[3] = {0, 0, -1};
    struct Case {
        const char* name;
        int type;
        const double* direction;
        std::vector<double> regions;
    } cases[] = {
        {"along the sheet's normal", TRIMSHEET_project_normal, nullptr, {1, 3}},
        {"ahead along the direction", TRIMSHEET_project_vector, down, {1, 3}},
        {"ahead, away from the sheet", TRIMSHEET_project_vector, up, {4}},
        {"both ways along the direction", TRIMSHEET_project_along, up, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tag_t sheet = Strip();
        tag_t group = EdgeGroup(sheet);
        tag_t line = CURVE_create_line(l0, l1);
        // A projection that misses the sheet still returns 0 and adds no edge: aimed up from
        // above, the line leaves one region of 4 m^2. Where it hits, the cut at x = 3 m leaves 1
        // and 3 m^2.
        ASSERT_EQ(0, TRIMSHEET_imprint_one_body(sheet, 1, &line, c.type, c.direction, 1e-6, group));
        EXPECT_EQ(c.regions, RegionAreas(sheet, group));
        QG_ENTITY_delete(2, std::vector<tag_t>{sheet, group}.data());
    }
}

TEST_F(SheetServices, AFailedImprintLeavesTheSheetAndGroupAsTheyWere) {
    tag_t sheet = Strip();
    tag_t group = EdgeGroup(sheet);
    tag_t other = Strip();
    tag_t otherGroup = EdgeGroup(other);
    const double p[3] = {100, 100, 100};
    tag_t point = POINT_create(p);
    tag_t plane = XPlane(1000);
    const double down[3] = {0, 0, -1}, none[3] = {0, 0, 0};
    struct Case {
        const char* name;
        std::vector<tag_t> entities;
        int type;
        const double* direction;
        tag_t group;
        int code;
    } cases[] = {
        {"a point after a plane", {plane, point}, 0, nullptr, group, ERROR_INVALID_ARGUMENT},
        {"an unknown projection", {plane}, 3, down, group, ERROR_INVALID_ARGUMENT},
        {"no direction to project along", {plane}, TRIMSHEET_project_vector, nullptr, group, MODL_ERR_BAD_VECTOR},
        {"a zero direction", {plane}, TRIMSHEET_project_along, none, group, MODL_ERR_BAD_VECTOR},
        {"the group of another sheet", {plane}, 0, nullptr, otherGroup, ERROR_INVALID_ARGUMENT},
    };
    // The cases share one sheet and one group, so a trace left by one refusal would also show in
    // the next. In the first case a valid plane comes before the point, so a cut made before the
    // bad entity was noticed would change the face count.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.code, HostCodeOf([&] {
                      TRIMSHEET_imprint_one_body(sheet, static_cast<int>(c.entities.size()), c.entities.data(),
                                                 c.type, c.direction, 0, c.group);
                  }));
        EXPECT_EQ(1u, kt::Faces(sheet).size());
        EXPECT_EQ(4u, kt::Edges(sheet).size());
        EXPECT_TRUE(Members(group).empty());
    }
    QG_ENTITY_delete(4, std::vector<tag_t>{sheet, group, other, otherGroup}.data());
}

TEST_F(SheetServices, TrimToAPlaneKeepsTheSideTheNormalPointsTo) {
    struct Case {
        const char* name;
        double point[3], normal[3];
        double area;
        int pieces;
    } cases[] = {
        {"forward of x = 1000", {1000, 0, 0}, {1, 0, 0}, 3.0, 1},
        {"aft of x = 1000", {1000, 0, 0}, {-2, 0, 0}, 1.0, 1},
        {"a plane that misses, the strip in front", {-10, 0, 0}, {1, 0, 0}, 4.0, 1},
        {"a slanted plane", {1000, 0, 0}, {1, 1, 0}, 4.0 - 0.5, 1},
    };
    // The slanted plane keeps x + y above 1000 mm and so removes the corner triangle with legs of
    // 1 m, 0.5 m^2 of the strip's 4. The normal (-2, 0, 0) keeps x below 1000 mm, which is 1 m^2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tag_t sheet = Strip();
        int n = 0;
        tag_t* pieces = nullptr;
        ASSERT_EQ(0, ZAZUVO_UTILS_trim_body_to_plane(sheet, c.point, c.normal, &n, &pieces));
        std::vector<tag_t> got = kt::Take(n, pieces);
        ASSERT_EQ(static_cast<size_t>(c.pieces), got.size());
        // The trimmed body keeps its tag and comes first among the pieces, so a caller can go on
        // using the tag it passed in.
        EXPECT_EQ(sheet, got[0]);
        EXPECT_NEAR(c.area, kt::Area(sheet), 1e-9);
        QG_ENTITY_delete(1, &sheet);
    }
    // A solid keeps its volume on the side kept.
    tag_t block = kt::Block(0, 0, 0, 2, 1, 1);
    const double at[3] = {500, 0, 0}, nx[3] = {1, 0, 0};
    // A caller that does not need the pieces may pass null for both outputs. Cutting at 500 mm
    // takes 0.5 m off the 2 m block and leaves 1.5 m^3.
    ASSERT_EQ(0, ZAZUVO_UTILS_trim_body_to_plane(block, at, nx, nullptr, nullptr));
    EXPECT_NEAR(1.5, kt::Volume(block), 1e-9);
    EXPECT_EQ(QG_BODY_type_solid, kt::BodyType(block));
    // Nothing on the side kept: refused, the body as it was.
    const int before = LiveBodies();
    // The block ends at x = 2 m, so nothing lies ahead of a plane at 5 m facing +x.
    const double beyond[3] = {5000, 0, 0};
    EXPECT_EQ(MODL_ERR_NOTHING_ON_SIDE,
              HostCodeOf([&] { ZAZUVO_UTILS_trim_body_to_plane(block, beyond, nx, nullptr, nullptr); }));
    EXPECT_TRUE(kt::Alive(block));
    EXPECT_NEAR(1.5, kt::Volume(block), 1e-9);
    EXPECT_EQ(before, LiveBodies());
    const double none[3] = {0, 0, 0};
    EXPECT_EQ(MODL_ERR_BAD_VECTOR, HostCodeOf([&] { ZAZUVO_UTILS_trim_body_to_plane(block, at, none, nullptr, nullptr); }));
    QG_ENTITY_delete(1, &block);
}

TEST_F(SheetServices, FacesAreLabelledInKernelOrderFromTheFirstLabel) {
    const double b0[3] = {0, 0, 0}, b1[3] = {100, 200, 300};
    FEATURE_RECORD* block = BLOCK_create(m_cm, BLOCK_KIND_TWO_POINTS, b0, b1);
    // Labelling works on the kernel body, so the feature's body object is first resolved to its
    // kernel entity.
    const tag_t kernel = TOPOL_ask_kernel_entity(FREC_ask_body(block));
    ASSERT_NE(NULL_TAG, kernel);
    int next = 0;
    ASSERT_EQ(0, ZAZUVO_UTILS__label_faces(kernel, block, 10000, &next));
    std::vector<tag_t> faces = kt::Faces(kernel);
    // The returned number is the first one still free: a block's six faces take 10000 to 10005,
    // and next becomes 10006. A caller can pass it on as the first label of another body.
    EXPECT_EQ(10000 + static_cast<int>(faces.size()), next);
    for (size_t i = 0; i < faces.size(); ++i) {
        FEATURE_RECORD* owner = nullptr;
        int piece = -1;
        EXPECT_EQ(10000 + static_cast<int>(i), FREF_ask_face_label_of_face(faces[i], &owner, &piece));
        EXPECT_EQ(block, owner);
        EXPECT_EQ(0, piece);
    }
    int unused = 0;
    EXPECT_EQ(ERROR_NULL_PTR, HostCodeOf([&] { ZAZUVO_UTILS__label_faces(kernel, nullptr, 10000, &unused); }));
    EXPECT_EQ(ERROR_INVALID_ARGUMENT, HostCodeOf([&] { ZAZUVO_UTILS__label_faces(kernel, block, -1, &unused); }));
    EXPECT_EQ(ERROR_INVALID_ARGUMENT, HostCodeOf([&] { ZAZUVO_UTILS__label_faces(faces[0], block, 1, &unused); }));
    // The refused calls included one on this very face with first label 1, so finding 10000 here
    // shows that the earlier label survived.
    EXPECT_EQ(10000, FREF_ask_face_label_of_face(faces[0], nullptr, nullptr));
}

TEST_F(SheetServices, ScribedCurvesMakeOneWireBody) {
    // The third line starts away from the end of the second, so the curves form two separate
    // chains, yet they go into a single wire body. The lengths are 1000 + 500 + 1000 mm, or 2.5 m.
    const double a[3] = {0, 0, 0}, b[3] = {1000, 0, 0}, c[3] = {1000, 500, 0}, d[3] = {3000, 3000, 0},
                 e[3] = {3000, 4000, 0};
    std::vector<tag_t> curves = {CURVE_create_line(a, b), CURVE_create_line(b, c), CURVE_create_line(d, e)};
    tag_t body = NULL_TAG;
    int status = 0;
    ASSERT_EQ(0, SWEEP_scribe_curves(3, curves.data(), 0, &body, &status));
    EXPECT_EQ(SWEEP_scribe_ok, status);
    EXPECT_EQ(QG_BODY_type_wire, kt::BodyType(body));
    EXPECT_EQ(3u, kt::Edges(body).size());
    EXPECT_NEAR(2.5, kt::Length(body), 1e-9);
    QG_ENTITY_delete(1, &body);

    // Counted after the first wire is deleted, so the baseline holds just what the refused calls
    // must leave unchanged.
    const int before = LiveBodies();
    const double p[3] = {0, 0, 0};
    std::vector<tag_t> withPoint = {curves[0], POINT_create(p)};
    struct Case {
        const char* name;
        std::vector<tag_t> curves;
        int code;
    } cases[] = {
        {"no curves", {}, ERROR_INVALID_ARGUMENT},
        {"a point among the curves", withPoint, ERROR_INVALID_ARGUMENT},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        body = 7;
        // Scribing reports failure through its return code and the status rather than by throwing,
        // so the code is compared directly, without HostCodeOf.
        EXPECT_EQ(k.code, SWEEP_scribe_curves(static_cast<int>(k.curves.size()), k.curves.data(), 0, &body, &status));
        EXPECT_EQ(SWEEP_scribe_failed, status);
        EXPECT_EQ(NULL_TAG, body);
        EXPECT_EQ(before, LiveBodies());
    }
}

TEST_F(SheetServices, ScribeJoinsNearEndsWithinItsTolerance) {
    // The kernel's precision is 1e-7 m (1e-4 mm here); the second line starts
    // 5e-4 mm from where the first ends.
    const double a[3] = {0, 0, 0}, b[3] = {1000, 0, 0}, b2[3] = {1000.0005, 0, 0}, c[3] = {1000, 500, 0};
    std::vector<tag_t> curves = {CURVE_create_line(a, b), CURVE_create_line(b2, c)};
    struct Case {
        const char* name;
        double tolerance;  // kernel units
        int vertices;
    } cases[] = {
        {"default: ten times the precision joins the ends", 0, 3},
        {"the bare precision keeps them apart", 1e-7, 4},
        {"a wide tolerance joins them", 1e-5, 3},
    };
    // The gap is 5e-7 m. The default of 1e-6 m and the wide 1e-5 m exceed it, so the two lines
    // share a vertex and the wire has 3; 1e-7 m is smaller than the gap and leaves 4. Ends that
    // stay apart are still a success.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        tag_t body = NULL_TAG;
        int status = 0;
        ASSERT_EQ(0, SWEEP_scribe_curves(2, curves.data(), k.tolerance, &body, &status));
        EXPECT_EQ(SWEEP_scribe_ok, status);
        int n = 0;
        QG_BODY_ask_vertices(body, &n, nullptr);
        EXPECT_EQ(k.vertices, n);
        QG_ENTITY_delete(1, &body);
    }
}

}  // namespace
