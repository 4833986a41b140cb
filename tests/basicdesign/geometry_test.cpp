// Basic-design geometry: mould faces against the ship axes, boxes, offsets by
// plate stock, curves of edges and the thickening of mould sheets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <utility>
#include <set>
#include <string>
#include <vector>

#include "../core/ship_fixture.h"
#include "../definition/grid_fixture.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelFeatureSpreadsheetParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_StiffenerStock_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/plates/Ship_PlateUtil.h"
#include "vemo/attr.h"
#include "vemo/datum.h"
#include "vemo/env.h"
#include "vemo/exp.h"
#include "vemo/face_label.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/feature_slaves.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_curves.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om_object.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;
namespace BDU = Vemo::Ship::BasicDesign::Utils;

namespace {

// Exercises the basic-design geometry helpers on small bodies made straight in the kernel. Kernel
// lengths are in metres, while host curves, points and stock are in millimetres, so many expected
// values differ by a factor of 1000. A typical test makes a strip or block, puts stock on its
// faces, calls one helper, and measures the result by volume, length or box. Session body counts
// before and after reveal leftovers. Kernel bodies that belong to no part are deleted by the test
// itself, and closing the parts clears the rest.
class BasicDesignGeometry : public ::testing::Test {
protected:
    // The new part becomes the work part because calls such as CURVE_create_line name no part of
    // their own.
    void SetUp() override {
        KEELFORM_init_zanqkun();
        m_part = ShipFx::NewPart("geometry");
        CONTEXT_set_work_part(m_part);
    }
    void TearDown() override { PART_close_all(); }

    // A flat kernel sheet (metres) through the origin with the normal, 0.2 by
    // 0.1 across it.
    static tag_t TiltedSheet(const double normal[3], const double ref[3]) {
        // The frame is origin, normal and reference direction. The reference has to be
        // perpendicular to the normal; the callers pass ship Z with normals in the XY plane.
        QG_AXIS2_sf_t frame = {{0, 0, 0}, {normal[0], normal[1], normal[2]}, {ref[0], ref[1], ref[2]}};
        tag_t plane = NULL_TAG, sheet = NULL_TAG;
        QG_PLANE_create(&frame, &plane);
        // The parameter box is symmetrical about zero, so the sheet's middle is the origin,
        // whichever way it is tilted.
        QG_UVBOX_t box = {{-0.1, -0.05, 0.1, 0.05}};
        QG_SURF_make_sheet_body(plane, box, &sheet);
        return sheet;
    }
    // One kernel sheet on z = 0 of 0.1 by 0.1 squares side by side along x,
    // one face per square.
    static tag_t Strip(int squares) {
        // Square i covers x from 0.1 * i to 0.1 * (i + 1), so three squares reach from 0 to 0.3.
        // The sheets share the plane z = 0 and touch along whole edges.
        std::vector<tag_t> sheets;
        for (int i = 0; i < squares; ++i) {
            QG_AXIS2_sf_t frame = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
            tag_t plane = NULL_TAG, sheet = NULL_TAG;
            QG_PLANE_create(&frame, &plane);
            QG_UVBOX_t box = {{0.1 * i, 0, 0.1 * (i + 1), 0.1}};
            QG_SURF_make_sheet_body(plane, box, &sheet);
            sheets.push_back(sheet);
        }
        // A single square needs no sewing and is returned as it is.
        if (squares == 1) return sheets.front();
        // Sewing joins the sheets into the first one, whose tag then stands for the whole strip.
        // The caller deletes it.
        QG_BODY_sew_bodies(squares, sheets.data(), 1e-7, nullptr, nullptr, nullptr, nullptr, nullptr);
        return sheets.front();
    }
    static std::vector<tag_t> FacesOf(tag_t body) {
        int n = 0;
        tag_t* faces = nullptr;
        QG_BODY_ask_faces(body, &n, &faces);
        // The kernel's array is copied into the vector before it is freed, so the caller has
        // nothing to release.
        std::vector<tag_t> out(faces, faces + n);
        SM_free(faces);
        return out;
    }
    // The face of the body whose centre lies nearest the point (metres).
    static tag_t FaceAt(tag_t body, double x, double y, double z) {
        // Compares the centre of each face with the point and keeps the nearest. On equal
        // distances the face found first stays, and a body without faces gives NULL_TAG. The match
        // need not be close, so the point should be clearly nearest to one centre.
        tag_t best = NULL_TAG;
        double bestDistance = 1e9;
        for (tag_t face : FacesOf(body)) {
            double centre[3];
            double amount = 0, mass = 0;
            QG_TOPOL_eval_mass_props(1, &face, 0.9, nullptr, &amount, &mass, centre, nullptr, nullptr);
            const double d = std::hypot(centre[0] - x, centre[1] - y, centre[2] - z);
            if (d < bestDistance) bestDistance = d, best = face;
        }
        return best;
    }
    // The amount is a volume in cubic metres for a solid; for a sheet the same call gives an area.
    static double Volume(tag_t body) {
        double amount = 0, mass = 0, centre[3];
        QG_TOPOL_eval_mass_props(1, &body, 0.9, nullptr, &amount, &mass, centre, nullptr, nullptr);
        return amount;
    }
    // Counts the bodies of the whole session, so the tests compare differences and not the number
    // itself.
    static int KernelBodies() {
        int n = 0;
        tag_t* bodies = nullptr;
        QG_SESSION_ask_bodies(&n, &bodies);
        SM_free(bodies);
        return n;
    }
    // Offset and thickness are in millimetres although the face is a kernel face in metres.
    // Density, material and grade are the same for all callers.
    static void Stock(tag_t face, double offset, double thickness) {
        BDU::SetFaceMaterialAttribute(offset, thickness, 7.85e-6, UString("S355"), UString("AH36"),
                                      static_cast<int>(face));
    }

    PART_part* m_part = nullptr;
};

TEST_F(BasicDesignGeometry, AMouldFaceFacesTheShipAxisWithinFortyFiveDegrees) {
    // The loose test passes when the normal's share along the axis is at least cos 45 = 0.7071,
    // whatever its sign: 45 gives 0.7071 and passes, 46 gives 0.6947 and fails, 135 gives -0.7071
    // and passes. The exact test needs a parallel normal, so just 0 and 180 pass. Against Y the
    // sine takes over: for 46 degrees it is 0.7193. The 1e-12 in that check allows for rounding at
    // 45 degrees.
    struct Case {
        double degrees;  // of the face's normal from the ship X axis, in the XY plane
        bool loose, exact;
    } cases[] = {
        {0, true, true}, {45, true, false}, {46, false, false}, {135, true, false}, {180, true, true},
    };
    const double up[3] = {0, 0, 1};
    for (const Case& c : cases) {
        const double a = c.degrees * M_PI / 180;
        const double normal[3] = {std::cos(a), std::sin(a), 0};
        // The kernel sheet becomes a host body, because the function takes a host object for its
        // third kind of input.
        const tag_t sheet = SOLID_create_free_body(m_part, TiltedSheet(normal, up));
        const Math::Vector3 vector = {normal[0], normal[1], normal[2]};
        const tag_t plane = DPLANE_create(up, normal);
        // The same answer from the sheet (its thinnest box axis), the datum
        // plane and the vector.
        for (int exact = 0; exact < 2; ++exact) {
            const bool expected = exact ? c.exact : c.loose;
            EXPECT_EQ(BDU::ValidateMoldingFaceObject(BDU::Ship_CoordinateAxis_X, nullptr, sheet, exact), expected)
                << c.degrees << " sheet exact " << exact;
            EXPECT_EQ(BDU::ValidateMoldingFaceObject(BDU::Ship_CoordinateAxis_X, nullptr, plane, exact), expected)
                << c.degrees << " plane exact " << exact;
            EXPECT_EQ(BDU::ValidateMoldingFaceObject(BDU::Ship_CoordinateAxis_X, &vector, NULL_TAG, exact), expected)
                << c.degrees << " vector exact " << exact;
        }
        // Turned to face Y, a 46-degree face is 44 degrees off and passes.
        EXPECT_EQ(BDU::ValidateMoldingFaceObject(BDU::Ship_CoordinateAxis_Y, &vector, NULL_TAG, false),
                  std::fabs(std::sin(a)) >= std::sin(M_PI / 4) - 1e-12)
            << c.degrees << " against Y";
        // Any axis value past Y is Z, which a face in the XY plane never faces.
        EXPECT_FALSE(BDU::ValidateMoldingFaceObject(static_cast<BDU::Ship_CoordinateAxis_type_t>(7), &vector,
                                                    NULL_TAG, false));
    }
    // An object that is neither sheet nor plane gives no direction: no face.
    const double from[3] = {0, 0, 0}, to[3] = {100, 0, 0};
    // A line runs along X and yet is refused, since direction is read from a sheet or a plane
    // only.
    const tag_t line = CURVE_create_line(from, to);
    // The inner check looks at the answer, the outer one makes sure that it was given without
    // raising.
    EXPECT_EQ(ShipFx::CodeOf([&] { EXPECT_FALSE(BDU::ValidateMoldingFaceObject(BDU::Ship_CoordinateAxis_X, nullptr, line, false)); }), 0);
    // Neither vector counts as a direction: one has no length, and the other is refused for its
    // length of 1e19 although it points exactly along X.
    const Math::Vector3 zero = {0, 0, 0}, huge = {1e19, 0, 0};
    EXPECT_FALSE(BDU::ValidateMoldingFaceObject(BDU::Ship_CoordinateAxis_X, &zero, NULL_TAG, false));
    EXPECT_FALSE(BDU::ValidateMoldingFaceObject(BDU::Ship_CoordinateAxis_X, &huge, NULL_TAG, false));
    // With neither a vector nor an object there is nothing to judge, and that raises instead of
    // answering false.
    EXPECT_EQ(ShipFx::CodeOf([] { BDU::ValidateMoldingFaceObject(BDU::Ship_CoordinateAxis_X, nullptr, NULL_TAG, true); }),
              670156);
}

TEST_F(BasicDesignGeometry, BoxesOfCurvesAndObjects) {
    const double a[3] = {0, 0, 0}, b[3] = {10, 20, 0}, c[3] = {10, 20, 30};
    const tag_t curves[2] = {CURVE_create_line(a, b), CURVE_create_line(b, c)};
    Math::Point3 corners[8];
    BDU::AskCurvesBoundingBox(2, curves, 0.01, corners);
    // The bits of the index choose the corner: 4 for high x, 2 for high y, 1 for high z. Corner 5
    // is therefore (11, -1, 31). The curves span (0, 0, 0) to (10, 20, 30), and each side moves
    // out by 1, which is 100 times the tolerance of 0.01.
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(corners[i].x, (i & 4) ? 11 : -1, 1e-9) << i;
        EXPECT_NEAR(corners[i].y, (i & 2) ? 21 : -1, 1e-9) << i;
        EXPECT_NEAR(corners[i].z, (i & 1) ? 31 : -1, 1e-9) << i;
    }
    // With a count of 0 the corners are not written, so the caller's 7 must survive.
    Math::Point3 untouched[8];
    untouched[0] = {7, 7, 7};
    BDU::AskCurvesBoundingBox(0, curves, 0.01, untouched);
    EXPECT_EQ(untouched[0].x, 7);

    // A sheet tilted at 30 degrees about Z, centred on the origin: the box
    // aligned with it is centred there too (part units, 1000 per metre).
    const double n[3] = {std::cos(M_PI / 6), std::sin(M_PI / 6), 0}, up[3] = {0, 0, 1};
    // The normal is 30 degrees from X, so neither the sheet's plane nor its sides in XY follow the
    // ship axes.
    const tag_t sheet = SOLID_create_free_body(m_part, TiltedSheet(n, up));
    const Math::Point3 centre = BDU::AskEntityBoundingBoxCentre(sheet, false);
    EXPECT_NEAR(centre.x, 0, 1e-6);
    EXPECT_NEAR(centre.y, 0, 1e-6);
    EXPECT_NEAR(centre.z, 0, 1e-6);
    // The box of a slanted line is centred on its middle; the two lines
    // together on the middle of their box.
    const tag_t slanted = CURVE_create_line(a, c);
    const Math::Point3 middle = BDU::AskEntityBoundingBoxCentre(slanted, false);
    EXPECT_NEAR(middle.x, 5, 1e-6);
    EXPECT_NEAR(middle.y, 10, 1e-6);
    EXPECT_NEAR(middle.z, 15, 1e-6);
    // The first line lies at z 0 and the second rises from 0 to 30, so the joint box has its
    // middle at 15.
    const Math::Point3 joint = BDU::AskBoundingBoxCentre(2, curves, false);
    EXPECT_NEAR(joint.z, 15, 1e-6);
    // Nothing to box: the origin.
    const double p[3] = {5, 5, 5};
    const tag_t point = POINT_create(p);
    const Math::Point3 none = BDU::AskEntityBoundingBoxCentre(point, true);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
    EXPECT_EQ(none.z, 0);
}

TEST_F(BasicDesignGeometry, FacesOffsetByTheirStock) {
    // A 100 mm block; offsets in millimetres on its faces, by case.
    struct Case {
        // Face heights pick the value: one for the top, one for the bottom and one for the four
        // sides. With 5 all round, each length grows from 100 to 110. With the bottom at 0 the
        // height grows at one end only, to 105, while both widths still become 110.
        const char* name;
        double top, bottom, sides;  // < -1: no attribute
        double volume;              // m^3 after the offset
    } cases[] = {
        {"all 5: the body as a whole", 5, 5, 5, 0.11 * 0.11 * 0.11},
        {"5, 0, 5: face by face", 5, 0, 5, 0.105 * 0.11 * 0.11},
        {"top only, the rest bare", 5, -2, -2, 0.1 * 0.1 * 0.105},
        {"all 0: nothing", 0, 0, 0, 0.001},
    };
    for (const Case& c : cases) {
        QG_AXIS2_sf_t frame = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
        tag_t block = NULL_TAG;
        QG_BODY_create_solid_block(0.1, 0.1, 0.1, &frame, &block);
        // The first pass records the height of each face's centre together with the lowest and
        // highest. On this block the centres are at 0, 0.05 and 0.1.
        std::vector<std::pair<tag_t, double>> heights;
        double low = 1e9, high = -1e9;
        for (tag_t face : FacesOf(block)) {
            double centre[3], amount = 0, mass = 0;
            QG_TOPOL_eval_mass_props(1, &face, 0.9, nullptr, &amount, &mass, centre, nullptr, nullptr);
            heights.emplace_back(face, centre[2]);
            low = std::min(low, centre[2]);
            high = std::max(high, centre[2]);
        }
        for (const auto& [face, z] : heights) {
            // The faces are told apart by comparing with the extremes to within 1e-9, because the
            // order in which the kernel lists them is not relied on.
            const double value = z > high - 1e-9 ? c.top : z < low + 1e-9 ? c.bottom : c.sides;
            // The -2 of the bare faces falls below this limit, so they get no attribute at all.
            // That is not the same as a stock with offset 0.
            if (value >= -1) Stock(face, value, 12);
        }
        // Tags are compared as sets, so a different listing order after the offset does not
        // matter.
        const std::vector<tag_t> faces = FacesOf(block);
        const std::set<tag_t> before(faces.begin(), faces.end());
        BDU::OffsetBodyByFaceMaterial(false, static_cast<int>(block));
        EXPECT_NEAR(Volume(block), c.volume, c.volume * 1e-6) << c.name;
        const std::vector<tag_t> after = FacesOf(block);
        EXPECT_EQ(std::set<tag_t>(after.begin(), after.end()), before) << c.name;  // faces keep their tags
        QG_ENTITY_delete(1, &block);
    }
}

TEST_F(BasicDesignGeometry, AFailedOffsetLeavesTheBodyAsItWas) {
    QG_AXIS2_sf_t frame = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    tag_t block = NULL_TAG;
    QG_BODY_create_solid_block(0.1, 0.1, 0.1, &frame, &block);
    // The block stands on z = 0, so this point is the centre of its top face.
    const tag_t top = FaceAt(block, 0, 0, 0.1);
    // A face moved through the whole block cannot be made.
    const int face = static_cast<int>(top);
    const double through = -0.25;
    // The top would move 0.25 down through a block 0.1 high. The failure is not raised: the code
    // is 0 and the volume is still the original 0.001.
    EXPECT_EQ(ShipFx::CodeOf([&] { BDU::OffsetFaces(1, &face, &through); }), 0);
    EXPECT_NEAR(Volume(block), 0.001, 1e-9);
    // All faces of the body by one distance: the body as a whole.
    const std::vector<tag_t> faces = FacesOf(block);
    // The distance is in metres here. Moving all six faces out by 0.01 adds 0.02 to each length,
    // which makes 0.12.
    std::vector<int> ids(faces.begin(), faces.end());
    BDU::OffsetFacesByDistance(static_cast<int>(ids.size()), ids.data(), 0.01);
    EXPECT_NEAR(Volume(block), 0.12 * 0.12 * 0.12, 1e-9);
    // The face tag taken at the start still names the top after the whole body was offset, and the
    // height alone goes from 0.12 to 0.13.
    BDU::OffsetFacesByDistance(1, &face, 0.01);
    EXPECT_NEAR(Volume(block), 0.12 * 0.12 * 0.13, 1e-9);
    QG_ENTITY_delete(1, &block);
}

// Keeps the edges that have both ends on y = 0. On a strip that is one edge for each square; the
// edges shared by two squares start or end at y = 0.1 and drop out. The tags are returned as int
// because the helpers take them that way.
std::vector<int> EdgesOnY0(tag_t sheet) {
    int n = 0;
    tag_t* edges = nullptr;
    QG_BODY_ask_edges(sheet, &n, &edges);
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
        double start[3], st[3], end[3], et[3];
        QG_EDGE_find_end_tangents(edges[i], start, st, end, et);
        if (std::fabs(start[1]) < 1e-9 && std::fabs(end[1]) < 1e-9) out.push_back(static_cast<int>(edges[i]));
    }
    SM_free(edges);
    return out;
}

TEST_F(BasicDesignGeometry, JoinedEdgesMakeOneCurve) {
    const tag_t strip = Strip(3);
    const std::vector<int> edges = EdgesOnY0(strip);
    ASSERT_EQ(edges.size(), 3u);
    const double tolerances[2] = {0.01, 0.01};
    std::vector<tag_t> curves = {NULL_TAG};  // appended to, never emptied
    BDU::MakeCurvesFromEdges(3, edges.data(), tolerances, true, curves);
    ASSERT_EQ(curves.size(), 2u);
    double interval[2];
    CURVE_ask_interval(curves[1], interval);
    double length = 0;
    // The kernel measures in metres, so three joined edges of 0.1 give 0.3.
    QG_INTERVAL_t range = {{interval[0], interval[1]}};
    QG_CURVE_find_length(CURVE_ask_kernel_curve(curves[1]), range, &length);
    EXPECT_NEAR(length, 0.3, 1e-9);
    // The single lines are only marked for deletion until an update runs, so counting them before
    // it would still find them. The joined curve must survive the same update.
    UPDATE_do_update();
    EXPECT_NE(OM::TAG_ask_pointer_of_tag(curves[1]), nullptr);
    int objects = 0;
    for (tag_t t : OBJ_ask_objects_of_type(m_part, OBJ_TYPE_LINE)) objects += t != 0;
    EXPECT_EQ(objects, 0);  // the three single lines went with the update

    // Joining is asked for again, but these two edges do not meet, so each gives its own curve.
    const int apart[2] = {edges[0], edges[2]};
    std::vector<tag_t> separate;
    BDU::MakeCurvesFromEdges(2, apart, tolerances, true, separate);
    EXPECT_EQ(separate.size(), 2u);
    std::vector<tag_t> plain;
    // Without joining there is one curve for each edge, even though the three edges form one
    // straight run.
    BDU::MakeCurvesFromEdges(3, edges.data(), tolerances, false, plain);
    EXPECT_EQ(plain.size(), 3u);
    QG_ENTITY_delete(1, &strip);
}

TEST_F(BasicDesignGeometry, ASheetThickensByTheStockOfItsFaces) {
    const tag_t strip = Strip(3);
    const double thickness[3] = {10, 12, 10};
    // Each face is found by the centre of its square: x 0.05, 0.15 and 0.25.
    for (int i = 0; i < 3; ++i) Stock(FaceAt(strip, 0.05 + 0.1 * i, 0.05, 0), 0, thickness[i]);
    const int before = KernelBodies();
    // The marker values show whether the sets were touched, which empty sets could not do.
    std::set<int> matched = {-1}, sides = {-2};
    const int body = BDU::ThickenPlateBodyByStock(static_cast<int>(strip), {}, 0.01, nullptr, matched, sides);
    ASSERT_NE(body, 0);
    EXPECT_EQ(KernelBodies(), before + 1);  // the plate; every piece went into it
    int type = 0;
    QG_BODY_ask_type(static_cast<tag_t>(body), &type);
    EXPECT_EQ(type, QG_BODY_type_solid);
    // Each face of 0.01 square metres contributes its own thickness: 0.01 x (0.010 + 0.012 +
    // 0.010) = 3.2e-4 cubic metres.
    EXPECT_NEAR(Volume(static_cast<tag_t>(body)), 0.01 * (0.010 + 0.012 + 0.010), 3.2e-4 * 1e-6);
    // No edges asked for: both sets as they were.
    EXPECT_EQ(matched, std::set<int>{-1});
    EXPECT_EQ(sides, std::set<int>{-2});
    // The body is an int and the kernel wants a pointer to a tag, hence the cast here and at the
    // later deletions.
    QG_ENTITY_delete(1, reinterpret_cast<const tag_t*>(&body));

    // The sheet's edges along y = 0 find the plate's edges on them and the
    // side faces there.
    matched.clear();
    sides.clear();
    // The sheet itself was not used up by the first thickening, so it can be thickened again, this
    // time with its edges along y = 0.
    const int again =
        BDU::ThickenPlateBodyByStock(static_cast<int>(strip), EdgesOnY0(strip), 0.01, nullptr, matched, sides);
    ASSERT_NE(again, 0);
    EXPECT_FALSE(matched.empty());
    EXPECT_FALSE(sides.empty());
    UPDATE_do_update();
    QG_ENTITY_delete(1, reinterpret_cast<const tag_t*>(&again));

    // With thickening data: the sheet's copy thickened as one, 8 mm.
    Ship::PlateUtil_thickenData_t data;
    // The data's 8 replaces the 10 and 12 stored on the faces: 0.03 square metres x 0.008 = 2.4e-4
    // cubic metres.
    data.thickness = 8;
    data.thicken = 1;
    matched.clear();
    const int plate = BDU::ThickenPlateBodyByStock(static_cast<int>(strip), {}, 0.01, &data, matched, sides);
    ASSERT_NE(plate, 0);
    EXPECT_NEAR(Volume(static_cast<tag_t>(plate)), 0.03 * 0.008, 0.03 * 0.008 * 1e-6);
    EXPECT_EQ(KernelBodies(), before + 1);
    QG_ENTITY_delete(1, reinterpret_cast<const tag_t*>(&plate));

    // A body of 0 answers 0 and raises nothing.
    EXPECT_EQ(BDU::ThickenPlateBodyByStock(0, {}, 0.01, nullptr, matched, sides), 0);
    QG_ENTITY_delete(1, &strip);
}

TEST_F(BasicDesignGeometry, APlateThickenedByDataKeepsTheStockButNotTheHostsFaceLabels) {
    // The sheet's faces carry the host's labels of the feature that built
    // them and their stock; the plate made from a copy answers for no
    // feature's faces but keeps the stock.
    const tag_t strip = Strip(2);
    for (tag_t face : FacesOf(strip)) {
        FREF_face_label_t label;
        // Values that differ from a default label, so that a label carried over to the plate would
        // be noticed.
        label.stamp = 7;
        label.number = 3;
        FREF_set_face_label(face, label);
        Stock(face, 0, 8);
    }
    Ship::PlateUtil_thickenData_t data;
    data.thickness = 8;
    data.thicken = 1;
    std::set<int> matched, sides;
    const int plate = BDU::ThickenPlateBodyByStock(static_cast<int>(strip), {}, 0.01, &data, matched, sides);
    ASSERT_NE(plate, 0);
    int labelled = 0, stocked = 0;
    // The plate also has side faces that come from no sheet face, so the test asks that some faces
    // carry stock, not all of them. Labels, in contrast, must be missing on all.
    for (tag_t face : FacesOf(static_cast<tag_t>(plate))) {
        if (FREF_ask_face_label(face) != FREF_face_label_t{}) ++labelled;
        double offset = 0, thickness = 0, density = 0;
        UString material, grade;
        if (BDU::AskFaceMaterialAttribute(static_cast<int>(face), &offset, &thickness, &density, material, grade))
            ++stocked;
    }
    EXPECT_EQ(labelled, 0);
    EXPECT_GT(stocked, 0);
    // The sheet keeps its own labels.
    for (tag_t face : FacesOf(strip)) EXPECT_EQ(FREF_ask_face_label(face).stamp, 7);
    QG_ENTITY_delete(1, reinterpret_cast<const tag_t*>(&plate));
    QG_ENTITY_delete(1, &strip);
}

TEST_F(BasicDesignGeometry, AStiffenerThicknessComesFromItsPlateOrItsSectionSketch) {
    const tag_t partTag = OM_ask_object_tag(m_part);
    Ship::StiffenerStock* stock = Ship::StiffenerStockFactory::Create(partTag);
    Ship::PlateStock* plate = Ship::PlateStockFactory::Create(partTag);
    // The thickness expression is edited before the plate is handed to the stock, and 12 is read
    // back through the stock below.
    EXP_edit_exp(partTag, plate->GetThickness(), "12");
    stock->SetPlateStockObject(plate);
    double t = -1;
    // Without a stock the answer is false and no value is expected.
    EXPECT_FALSE(BDU::GetStiffenerThickness(nullptr, false, &t));
    stock->SetSectionType(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate);
    EXPECT_TRUE(BDU::GetStiffenerThickness(stock, false, &t));
    EXPECT_DOUBLE_EQ(t, 12);

    // A profile: the section sketch under the library feature, an L of web
    // 100 (y) and flange 60 (x) with a rounded heel.
    stock->SetSectionType(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Profile);
    EXPECT_FALSE(BDU::GetStiffenerThickness(stock, true, &t));  // no feature
    // The answer is false, yet the value is written: the 12 from before is replaced by a fallback
    // of 50, given here as 0.05 metres times 1000.
    EXPECT_DOUBLE_EQ(t, 0.05 * 1000);
    FEATURE_RECORD* sheet = nullptr;
    ASSERT_EQ(0, CM_create_frec(PART_ask_cm_part_of_part_p(m_part), Ship::SteelFeatureSpreadsheetParmsClassId, &sheet));
    stock->SetSpreadsheetSketchFeature(OM_ask_object_tag(sheet));
    // The sketch's own x runs along part Y and its y along part Z. The extents below are therefore
    // measured in sketch coordinates, not along the part's axes.
    const double origin[3] = {0, 0, 0}, x[3] = {0, 1, 0}, y[3] = {0, 0, 1};
    const tag_t sketch = SKETCH_create(origin, x, y);
    EXPECT_FALSE(BDU::GetStiffenerThickness(stock, true, &t));  // no sketch under it yet
    FEATURE_RECORD* sketchFeature = SKETCH_create_feature(PART_ask_cm_part_of_part_p(m_part), sketch);
    // The sketch is found as a slave of the library feature. Until this link exists the thickness
    // cannot be read, as the check before it shows.
    FREC_add_slave_feature(sheet, sketchFeature, false);
    EXPECT_FALSE(BDU::GetStiffenerThickness(stock, true, &t));  // a sketch without curves
    // The web runs from (0, 10) to (0, 100) and the flange from (10, 0) to (60, 0). The arc about
    // (10, 10) from 180 to 270 degrees joins (0, 10) to (10, 0), so the section spans 60 in x and
    // 100 in y.
    const double a[2] = {0, 10}, b[2] = {0, 100}, c[2] = {10, 0}, d[2] = {60, 0};
    SKETCH_add_line(sketch, a, b, false);
    SKETCH_add_line(sketch, c, d, false);
    const double centre[2] = {10, 10};
    SKETCH_add_arc(sketch, centre, 10, M_PI, 1.5 * M_PI, false);
    // If points counted, both extents would be 500.
    const double far[2] = {500, 500};
    SKETCH_add_point(sketch, far, false);  // points are no curves
    struct Case {
        bool height;
        double extent;
    } cases[] = {{true, 100}, {false, 60}};
    // True asks for the extent in sketch y, the web's 100, and false for the extent in sketch x,
    // the flange's 60.
    for (const Case& k : cases) {
        EXPECT_TRUE(BDU::GetStiffenerThickness(stock, k.height, &t));
        EXPECT_NEAR(t, k.extent, 1e-9) << k.height;
    }
    // The stock may name the sketch feature itself.
    stock->SetSpreadsheetSketchFeature(OM_ask_object_tag(sketchFeature));
    EXPECT_TRUE(BDU::GetStiffenerThickness(stock, true, &t));
    EXPECT_NEAR(t, 100, 1e-9);
}

TEST_F(BasicDesignGeometry, AFailedThickeningLeavesNoKernelBodyBehind) {
    // The middle face carries no stock: its thickness 0 cannot be made,
    // after the 10 mm group was already thickened.
    const tag_t strip = Strip(3);
    // The two outer squares share a thickness and so form one group; the square between them is
    // left bare.
    Stock(FaceAt(strip, 0.05, 0.05, 0), 0, 10);
    Stock(FaceAt(strip, 0.25, 0.05, 0), 0, 10);
    const int before = KernelBodies();
    std::set<int> matched, sides;
    // Stays -1 if the call raises, because the assignment is then never reached. That tells a
    // raised error from a returned 0.
    int body = -1;
    EXPECT_NE(ShipFx::CodeOf([&] {
                  body = BDU::ThickenPlateBodyByStock(static_cast<int>(strip), {}, 0.01, nullptr, matched, sides);
              }),
              0);
    EXPECT_EQ(body, -1);
    // The group already thickened when the error came must be gone again, while the input strip
    // has to stay alive, as checked next.
    EXPECT_EQ(KernelBodies(), before);
    logical alive = 0;
    QG_ENTITY_is(strip, &alive);
    EXPECT_TRUE(alive);
    QG_ENTITY_delete(1, &strip);
}

TEST_F(BasicDesignGeometry, PlateStockAttributesSkipEmptyValues) {
    const tag_t partTag = OM_ask_object_tag(m_part);
    // No material name is set on this stock, so the title VUZ_MATERIAL must be missing afterwards,
    // while the grade is written.
    Ship::PlateStock* stock = Ship::PlateStockFactory::Create(partTag);
    EXP_edit_exp(partTag, stock->GetThickness(), "12");
    EXP_edit_exp(partTag, stock->GetMassDensity(), "7.85e-6");
    stock->SetMaterialGradeName("AH36");
    const double p[3] = {0, 0, 0}, q[3] = {1, 0, 0};
    const tag_t line = CURVE_create_line(p, q);
    // The first call writes the attributes. The next two lack a stock or a target and must do
    // nothing, without raising.
    BDU::AssignPlateStockAttributes(stock, line, true);
    BDU::AssignPlateStockAttributes(nullptr, line, true);
    BDU::AssignPlateStockAttributes(stock, NULL_TAG, true);
    Attr::UserAttribute a;
    EXPECT_FALSE(Attr::GetUserAttribute(line, "VUZ_MATERIAL", Attr::TYPE_STRING, &a));
    ASSERT_TRUE(Attr::GetUserAttribute(line, "VUZ_MATERIAL_GRADE", Attr::TYPE_STRING, &a));
    EXPECT_STREQ(a.value.GetString().utf8_str(), "AH36");
    EXPECT_STREQ(a.category.utf8_str(), "Plate Attributes");
    EXPECT_TRUE(a.locked);
    ASSERT_TRUE(Attr::GetUserAttribute(line, "VUZ_SIZE", Attr::TYPE_STRING, &a));
    // The thickness is written as a number with six decimals, whereas the density below keeps the
    // text of its formula.
    EXPECT_STREQ(a.value.GetString().utf8_str(), "12.000000");
    ASSERT_TRUE(Attr::GetUserAttribute(line, "VUZ_MATERIAL_DENSITY", Attr::TYPE_STRING, &a));
    EXPECT_STREQ(a.value.GetString().utf8_str(), "7.85e-6");
    // An empty category is allowed; an empty title or value writes nothing.
    BDU::AssignStringAttribute(line, UString(""), UString("NOTE"), UString("x"), false);
    BDU::AssignStringAttribute(line, UString("c"), UString("EMPTY"), UString(""), false);
    ASSERT_TRUE(Attr::GetUserAttribute(line, "NOTE", Attr::TYPE_STRING, &a));
    // The last argument of the assigning calls decides whether the attribute is locked: true
    // above, false here.
    EXPECT_FALSE(a.locked);
    EXPECT_FALSE(Attr::GetUserAttribute(line, "EMPTY", Attr::TYPE_STRING, &a));
}

TEST_F(BasicDesignGeometry, TheSheetIdentifierIsReadOnceUntilAPartCloses) {
    // Writes a defaults file with the identifier, points the environment variable at it, and
    // resets the preferences so that the new file is read.
    auto useIdentifier = [](const char* identifier) {
        const std::string path = ShipFx::TempPath("sheet_identifier.def");
        ShipFx::WriteFile(path, std::string("PMAN_Ship_Feature_Identifier_Sheet = ") + identifier + "\n");
        setenv("KEELFORM_DEFAULTS", path.c_str(), 1);
        PMAN_reset();
    };
    // Uses a new stock and a new line each time, so an attribute left by an earlier call cannot be
    // mistaken for the new answer.
    auto typeWritten = [](PART_part* part) {
        Ship::PlateStock* stock = Ship::PlateStockFactory::Create(OM_ask_object_tag(part));
        const double p[3] = {0, 0, 0}, q[3] = {1, 0, 0};
        const tag_t line = CURVE_create_line(p, q);
        BDU::AssignPlateStockAttributes(stock, line, false);
        Attr::UserAttribute a;
        return Attr::GetUserAttribute(line, "VUZ_TYPE", Attr::TYPE_STRING, &a) ? a.value.GetString().str()
                                                                                : std::string("<none>");
    };
    useIdentifier("PLATE_A");
    EXPECT_EQ(typeWritten(m_part), "PLATE_A");
    // Changed while the part is open: the identifier read first stays.
    useIdentifier("PLATE_B");
    // The preferences already say PLATE_B at this point, so the old answer comes from a value kept
    // aside and not from the file.
    EXPECT_EQ(typeWritten(m_part), "PLATE_A");
    // A closed part ends that: the next part reads it again.
    PART_close_all();
    // The fixture's part was just closed, so the member and the work part are both set anew before
    // anything is created.
    m_part = ShipFx::NewPart("geometry_again");
    CONTEXT_set_work_part(m_part);
    EXPECT_EQ(typeWritten(m_part), "PLATE_B");
    // The variable belongs to the whole process; left in place it would change the defaults of
    // tests that run later.
    unsetenv("KEELFORM_DEFAULTS");
    PMAN_reset();
}

TEST_F(BasicDesignGeometry, PointsWhereCurvesMeetCurvesAndPlanes) {
    auto line = [](double x0, double y0, double z0, double x1, double y1, double z1) {
        const double a[3] = {x0, y0, z0}, b[3] = {x1, y1, z1};
        return CURVE_create_line(a, b);
    };
    std::vector<Math::Point3> points;
    // The lines cross at (5, 0, 0), in the middle of both.
    BDU::CreatePointsFromCurveCurve(line(0, 0, 0, 10, 0, 0), line(5, -5, 0, 5, 5, 0), 0.01, points);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NEAR(points[0].x, 5, 1e-9);
    EXPECT_NEAR(points[0].y, 0, 1e-9);
    // Moved up by 3 with a tolerance of 1, so the lines do not meet. The vector keeps the one
    // point it had, and the same holds for a missing curve.
    BDU::CreatePointsFromCurveCurve(line(0, 0, 0, 10, 0, 0), line(5, -5, 3, 5, 5, 3), 1, points);
    EXPECT_EQ(points.size(), 1u);  // 3 apart: nothing appended
    BDU::CreatePointsFromCurveCurve(NULL_TAG, line(5, -5, 3, 5, 5, 3), 1, points);
    EXPECT_EQ(points.size(), 1u);
    // A line across a circle of radius 10 about the origin meets it twice,
    // at (-6, 8) and (6, 8); the nearest of the two alone is not enough.
    const double rows[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, centre[3] = {0, 0, 0};
    // At height 8 a circle of radius 10 is cut where x squared is 100 - 64 = 36, so at x = -6 and
    // 6.
    const tag_t circle = CURVE_create_arc(ES_create_matrix_in_part(m_part, rows), centre, 10, 0, 2 * M_PI);
    std::vector<Math::Point3> twice;
    BDU::CreatePointsFromCurveCurve(line(-20, 8, 0, 20, 8, 0), circle, 0.01, twice);
    ASSERT_EQ(twice.size(), 2u);
    // The order of the two points is left open: one must be 6 from the y axis, and the sum of both
    // x values must be 0.
    EXPECT_NEAR(std::fabs(twice[0].x), 6, 1e-6);
    EXPECT_NEAR(twice[0].x + twice[1].x, 0, 1e-6);
    EXPECT_NEAR(twice[0].y, 8, 1e-6);
    EXPECT_NEAR(twice[1].y, 8, 1e-6);

    // The plane z = 2: a line through it, one that stops short, one above.
    const Math::Point3 on = {0, 0, 2};
    const Math::Vector3 up = {0, 0, 1};
    // The second and third case use the same line, which ends at z 1, one short of the plane. A
    // tolerance of 0.5 does not bridge that gap; 2 does, and the point given is the line's end at
    // z 1, not a point on the plane. The last line runs 3 above the plane, beyond its tolerance of
    // 1.
    struct Case {
        tag_t curve;
        double tolerance;
        bool found;
        double z;
    } cases[] = {
        {line(1, 1, 0, 1, 1, 10), 0.01, true, 2},
        {line(1, 1, 0, 1, 1, 1), 0.5, false, 0},
        {line(1, 1, 0, 1, 1, 1), 2, true, 1},
        {line(0, 0, 5, 10, 0, 5), 1, false, 0},
    };
    for (const Case& c : cases) {
        std::vector<Math::Point3> found;
        BDU::CreatePointsFromPlaneCurve(on, up, c.curve, c.tolerance, found);
        ASSERT_EQ(found.size(), c.found ? 1u : 0u) << c.z;
        if (c.found) {
            EXPECT_NEAR(found[0].z, c.z, 1e-9);
            EXPECT_NEAR(found[0].x, 1, 1e-9);
        }
    }
}

TEST_F(BasicDesignGeometry, WrongInputAnswersNothingOrRaisesAndLeavesThePartAsItWas) {
    const tag_t strip = Strip(2);
    const std::vector<int> goodEdges = EdgesOnY0(strip);
    const double p[3] = {0, 0, 0}, q[3] = {10, 0, 0};
    const tag_t line = CURVE_create_line(p, q);
    // A host object and a kernel entity that were deleted.
    const tag_t deadObject = CURVE_create_line(q, p);
    // A host object goes when the update runs, a kernel entity as soon as it is deleted. Both tags
    // are kept on purpose, as tags that no longer name anything.
    UPDATE_log_object_to_delete(deadObject);
    UPDATE_do_update();
    ASSERT_EQ(OM::TAG_ask_pointer_of_tag(deadObject), nullptr);
    tag_t deadKernel = Strip(1);
    QG_ENTITY_delete(1, &deadKernel);
    const double tolerances[2] = {0.01, 0.01};
    // The flag says whether the call as a whole may raise. Some cases catch an expected error in
    // an inner CodeOf, so they count as not raising.
    struct Case {
        const char* name;
        std::function<void()> call;
        bool raises;
    } cases[] = {
        {"storing a dead object", [&] { EXPECT_EQ(BDU::AskStoringTaggedObjectOfSolid(nullptr, false, deadObject), NULL_TAG); }, false},
        {"selecting a dead object", [&] { EXPECT_EQ(BDU::AskUsingTagFromParmsToBuilder(deadObject), NULL_TAG); }, false},
        {"cloning a dead object", [&] { EXPECT_EQ(BDU::CloneFerrelObjectForEdit(deadObject), NULL_TAG); }, false},
        {"a dead entity is no basic design", [&] { EXPECT_FALSE(BDU::IsBasicDesignEntity(deadObject, true)); }, false},
        {"the plane of a dead object",
         [&] {
             Math::Point3 at{1, 1, 1};
             Math::Vector3 n{1, 1, 1};
             BDU::GetPlaneOriginAndNormal(deadObject, at, n);
             // The normal starts as (1, 1, 1) and must come back as zero, so the caller can tell
             // that there is no plane.
             EXPECT_EQ(n.x * n.x + n.y * n.y + n.z * n.z, 0);
         },
         false},
        {"a dead mould object", [&] { EXPECT_FALSE(BDU::ValidateMoldingFaceObject(BDU::Ship_CoordinateAxis_X, nullptr, deadObject, false)); }, false},
        {"the plate kind of a dead body",
         [&] {
             // Starts with some text, to show that the result is cleared when there is nothing to
             // read.
             UString type("x");
             EXPECT_FALSE(BDU::AskBodyTypeAttribute(static_cast<int>(deadKernel), type));
             EXPECT_TRUE(type.empty());
         },
         false},
        {"the stock of a dead face",
         [&] {
             // The numbers start at 9, so an offset of 0 means that the function reset it.
             double offset = 9, thickness = 9, density = 9;
             UString material, grade;
             EXPECT_FALSE(BDU::AskFaceMaterialAttribute(static_cast<int>(deadKernel), &offset, &thickness, &density,
                                                        material, grade));
             EXPECT_EQ(offset, 0);
         },
         false},
        {"thickening a dead sheet",
         [&] {
             std::set<int> matched, sides;
             EXPECT_EQ(BDU::ThickenPlateBodyByStock(static_cast<int>(deadKernel), {}, 0.01, nullptr, matched, sides), 0);
         },
         false},
        {"the centre of a dead object", [&] { EXPECT_EQ(BDU::AskEntityBoundingBoxCentre(deadObject, false).x, 0); }, false},
        {"the plane of a dead section", [&] { EXPECT_FALSE(BDU::FindPlaneForCurve(deadObject, nullptr, nullptr)); }, false},
        // Offsetting a face that is gone cannot be done: it is reported,
        // and its undo mark goes with it.
        {"offsetting a dead face",
         [&] {
             const int face = static_cast<int>(deadKernel);
             BDU::OffsetFacesByDistance(1, &face, 0.01);
         },
         true},
        // An edge that is gone gives no curve; the others still do.
        {"curves of a dead edge",
         [&] {
             // One live and one dead edge in the same call.
             const int edges[2] = {goodEdges[0], static_cast<int>(deadKernel)};
             std::vector<tag_t> curves;
             BDU::MakeCurvesFromEdges(2, edges, tolerances, false, curves);
             ASSERT_EQ(curves.size(), 1u);
             // Only the one made for the live edge is new: delete it so the
             // part is as it was.
             UPDATE_log_object_to_delete(curves[0]);
             UPDATE_do_update();
         },
         false},
        {"a section of a dead curve",
         [&] {
             const tag_t curves[2] = {line, deadObject};
             EXPECT_EQ(ShipFx::CodeOf([&] { BDU::CreateDumbSectionFromCurves(2, curves, 0.01, 0.5); }), 670156);
         },
         false},
        {"a collector of a dead face",
         [&] {
             const tag_t faces[1] = {deadObject};
             EXPECT_EQ(ShipFx::CodeOf([&] { BDU::CreateDumbCollectorFromFaces(1, faces); }), 670156);
         },
         false},
        {"points of a dead curve and a plane",
         [&] {
             std::vector<Math::Point3> points;
             BDU::CreatePointsFromPlaneCurve({0, 0, 0}, {0, 0, 1}, deadObject, 1, points);
             BDU::CreatePointsFromBodyCurve(static_cast<int>(strip), deadObject, 1, points);
             EXPECT_TRUE(points.empty());
         },
         false},
        {"a line between coincident points", [&] { BDU::CreateCurveFromPoints({1, 2, 3}, {1, 2, 3 + 1e-11}, nullptr); }, true},
    };
    for (const Case& c : cases) {
        // Live host objects, undo marks and kernel bodies are counted just before each call and
        // compared just after. A call that made something and gave up halfway would leave one of
        // these numbers higher, whether or not it raised.
        const std::size_t objects = OM::OM_ask_live_object_count();
        const int marks = UNDO_ZAN_ask_mark_count(), bodies = KernelBodies();
        const int code = ShipFx::CodeOf(c.call);
        // Only whether an error came is compared here; the message carries the code itself.
        EXPECT_EQ(code != 0, c.raises) << c.name << ": " << code;
        EXPECT_EQ(OM::OM_ask_live_object_count(), objects) << c.name;
        EXPECT_EQ(UNDO_ZAN_ask_mark_count(), marks) << c.name;
        EXPECT_EQ(KernelBodies(), bodies) << c.name;
    }
    QG_ENTITY_delete(1, &strip);
}

// A kernel wire along x from 0 to 0.1 m at the height, or a 0.1 m square
// sheet on the height centred on the z axis.
tag_t WireAt(double z) {
    const double at[3] = {0, 0, z}, along[3] = {1, 0, 0};
    tag_t line = NULL_TAG, wire = NULL_TAG;
    QG_LINE_create(at, along, &line);
    // The direction has length 1, so the parameter is the distance in metres and 0 to 0.1 makes a
    // wire of 0.1.
    const QG_INTERVAL_t span = {{0, 0.1}};
    QG_CURVE_make_wire_body(1, &line, &span, nullptr, &wire, nullptr, nullptr, nullptr);
    // The construction line is not needed once the wire exists; left alone it would stay in the
    // session.
    QG_ENTITY_delete(1, &line);
    return wire;
}

tag_t SheetAt(double z) {
    QG_AXIS2_sf_t frame = {{0, 0, z}, {0, 0, 1}, {1, 0, 0}};
    tag_t sheet = NULL_TAG;
    QG_BODY_create_sheet_rectangle(0.1, 0.1, &frame, &sheet);
    return sheet;
}

// The six numbers are the low corner followed by the high corner, so index 2 is the lowest z and
// index 5 the highest.
QG_BOX_t BoxOf(tag_t body) {
    QG_BOX_t box{};
    QG_TOPOL_find_box(body, &box);
    return box;
}

int BodyType(tag_t body) {
    int type = 0;
    QG_BODY_ask_type(body, &type);
    return type;
}

TEST_F(BasicDesignGeometry, ASheetExtendsAlongTheDirectionAcrossItsTarget) {
    // The target: a 0.1 m block from z = 0.2 to 0.3.
    QG_AXIS2_sf_t frame = {{0, 0, 0.2}, {0, 0, 1}, {1, 0, 0}};
    tag_t target = NULL_TAG;
    QG_BODY_create_solid_block(0.1, 0.1, 0.1, &frame, &target);
    const double up[3] = {0, 0, 2};  // any length
    // Afterwards the body covers its own height and the target's together: a wire at 0 and a
    // target from 0.2 to 0.3 give 0 to 0.3, and a sheet at 0.5 gives 0.2 to 0.5. A tolerance of
    // 0.001 widens the target by 0.1 on each side, which lifts the top to 0.4. A wire becomes a
    // sheet and a sheet becomes a solid.
    struct Case {
        const char* name;
        bool wire;
        double z, tolerance;
        double low, high;  // the body's extent along z afterwards
        int type;
        double measure;  // area of a sheet, volume of a solid
    } cases[] = {
        {"a wire below is swept up across the target", true, 0, 0, 0, 0.3, QG_BODY_type_sheet, 0.1 * 0.3},
        {"the tolerance enlarges the target 100 times", true, 0, 0.001, 0, 0.4, QG_BODY_type_sheet, 0.1 * 0.4},
        {"a sheet in front is moved back and swept", false, 0.5, 0, 0.2, 0.5, QG_BODY_type_solid, 0.01 * 0.3},
        {"a sheet inside reaches both ways", false, 0.25, 0, 0.2, 0.3, QG_BODY_type_solid, 0.01 * 0.1},
    };
    for (const Case& c : cases) {
        const tag_t body = c.wire ? WireAt(c.z) : SheetAt(c.z);
        int n = 0;
        tag_t* edges = nullptr;
        QG_BODY_ask_edges(body, &n, &edges);
        // Remembered before the call, so that the check below can tell a body changed in place
        // from one built new.
        const tag_t firstEdge = edges[0];
        SM_free(edges);
        BDU::ExtendBodyToQGEntities(up, c.tolerance, static_cast<int>(body), static_cast<int>(target));
        const QG_BOX_t box = BoxOf(body);
        EXPECT_NEAR(box.coord[2], c.low, 1e-9) << c.name;
        EXPECT_NEAR(box.coord[5], c.high, 1e-9) << c.name;
        ASSERT_EQ(BodyType(body), c.type) << c.name;
        double amount = 0, centre[3];
        // The same call measures both kinds of result: an area for the swept wire and a volume for
        // the swept sheet.
        QG_TOPOL_eval_mass_props(1, &body, 0.99, nullptr, &amount, nullptr, centre, nullptr, nullptr);
        EXPECT_NEAR(amount, c.measure, c.measure * 1e-6) << c.name;
        // The body and its entities keep their tags.
        logical alive = 0;
        QG_ENTITY_is(firstEdge, &alive);
        EXPECT_TRUE(alive) << c.name;
        QG_ENTITY_delete(1, &body);
    }

    // To a box: the caller's box is enlarged in place.
    double box[6] = {-0.05, -0.05, 0.2, 0.05, 0.05, 0.3};
    const tag_t wire = WireAt(0);
    // Each side moves out by 100 x 0.001 = 0.1, and the wire is swept to the enlarged top at 0.4,
    // not to the 0.3 passed in.
    BDU::ExtendBodyToBoundingBox(up, 0.001, static_cast<int>(wire), box);
    const double enlarged[6] = {-0.15, -0.15, 0.1, 0.15, 0.15, 0.4};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], enlarged[i], 1e-12) << i;
    EXPECT_NEAR(BoxOf(wire).coord[5], 0.4, 1e-9);
    EXPECT_EQ(BodyType(wire), QG_BODY_type_sheet);

    // A flat target in the sheet's own plane: neither moved nor swept.
    const tag_t sheet = SheetAt(0), flat = SheetAt(0);
    // Body and target both lie at z = 0, so there is no distance to cover and the sheet stays a
    // sheet.
    BDU::ExtendBodyToQGEntities(up, 0, static_cast<int>(sheet), static_cast<int>(flat));
    EXPECT_EQ(BodyType(sheet), QG_BODY_type_sheet);
    EXPECT_NEAR(BoxOf(sheet).coord[2], 0, 1e-12);

    // Wrong input: nothing without a body or target; a zero direction or a
    // solid that would have to be swept raise and leave the body as it was.
    const int bodies = KernelBodies();
    double untouched[6] = {0, 0, 0, 1, 1, 1};
    BDU::ExtendBodyToQGEntities(up, 0, 0, static_cast<int>(target));
    BDU::ExtendBodyToQGEntities(up, 0, static_cast<int>(sheet), 0);
    // Without a body the box must not be enlarged either, which its last value shows.
    BDU::ExtendBodyToBoundingBox(up, 0.001, 0, untouched);
    EXPECT_EQ(untouched[5], 1);
    const double zero[3] = {0, 0, 0};
    const tag_t below = WireAt(0);
    // The direction's length does not matter as long as it is not zero. The error comes before any
    // change, so the wire is still a wire.
    EXPECT_EQ(ShipFx::CodeOf([&] {
                  BDU::ExtendBodyToQGEntities(zero, 0, static_cast<int>(below), static_cast<int>(target));
              }),
              QG_ERROR_bad_value);
    EXPECT_EQ(BodyType(below), QG_BODY_type_wire);
    // This block lies at z -0.2 to -0.1, clear of the target, so reaching it would need a sweep,
    // and a solid cannot be swept.
    QG_AXIS2_sf_t low = {{0, 0, -0.2}, {0, 0, 1}, {1, 0, 0}};
    tag_t solid = NULL_TAG;
    QG_BODY_create_solid_block(0.1, 0.1, 0.1, &low, &solid);
    EXPECT_EQ(ShipFx::CodeOf([&] {
                  BDU::ExtendBodyToQGEntities(up, 0, static_cast<int>(solid), static_cast<int>(target));
              }),
              QG_ERROR_wrong_class);
    EXPECT_NEAR(BoxOf(solid).coord[2], -0.2, 1e-12);
    EXPECT_NEAR(BoxOf(solid).coord[5], -0.1, 1e-12);
    // The two extra bodies are the wire and the block made since the count; the failed calls added
    // none.
    EXPECT_EQ(KernelBodies(), bodies + 2);
    const tag_t gone[6] = {target, wire, sheet, flat, below, solid};
    QG_ENTITY_delete(6, gone);
}

TEST_F(BasicDesignGeometry, AnExtendedWireOfThePartIsSavedAsTheSheetItBecame) {
    QG_AXIS2_sf_t frame = {{0, 0, 0.2}, {0, 0, 1}, {1, 0, 0}};
    tag_t target = NULL_TAG;
    QG_BODY_create_solid_block(0.1, 0.1, 0.1, &frame, &target);
    const tag_t wire = WireAt(0);
    // The host body refers to the kernel wire. The extension works on the kernel tag, so the part
    // is not told of the change directly.
    const tag_t body = SOLID_create_free_body(m_part, wire);
    const double up[3] = {0, 0, 1};
    BDU::ExtendBodyToQGEntities(up, 0, static_cast<int>(wire), static_cast<int>(target));
    QG_ENTITY_delete(1, &target);
    // The host body still refers to the same kernel tag, which is what lets the save pick up the
    // new shape.
    ASSERT_EQ(SOLID_ask_kernel_body(body), wire);
    // The file name is read while the part is open, since the pointer is of no use once the parts
    // are closed.
    const std::string file = PART_ask_filename_of_part(m_part);
    PART_save(m_part);
    PART_close_all();
    m_part = PART_open(file);
    ASSERT_NE(m_part, nullptr);
    const std::vector<tag_t> bodies = OBJ_ask_objects_of_type(m_part, OBJ_TYPE_SOLID_BODY);
    ASSERT_EQ(bodies.size(), 1u);
    const tag_t sheet = SOLID_ask_kernel_body(bodies[0]);
    EXPECT_EQ(BodyType(sheet), QG_BODY_type_sheet);
    const QG_BOX_t box = BoxOf(sheet);
    // The wire ran from x 0 to 0.1 at y 0 and was swept from z 0 up to the block's top at 0.3, so
    // the sheet has no extent in y and an area of 0.1 x 0.3 = 0.03.
    const double expected[6] = {0, 0, 0, 0.1, 0, 0.3};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(box.coord[i], expected[i], 1e-9) << i;
    double area = 0, centre[3];
    QG_TOPOL_eval_mass_props(1, &sheet, 0.99, nullptr, &area, nullptr, centre, nullptr, nullptr);
    EXPECT_NEAR(area, 0.03, 0.03 * 1e-6);
}

TEST_F(BasicDesignGeometry, PointsWhereACurveMeetsOrPassesABody) {
    // A 100 mm block from z = 0 to 100 mm, centred on the z axis.
    QG_AXIS2_sf_t frame = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    tag_t block = NULL_TAG;
    QG_BODY_create_solid_block(0.1, 0.1, 0.1, &frame, &block);
    auto line = [](double x0, double y0, double z0, double x1, double y1, double z1) {
        const double a[3] = {x0, y0, z0}, b[3] = {x1, y1, z1};
        return CURVE_create_line(a, b);
    };
    // A line through the block meets both its sides; one that passes the
    // vertical edge at (50, 50) 2 mm away, across it, is nearest there.
    const double r = std::sqrt(2.0);
    struct Case {
        const char* name;
        tag_t curve;
        double tolerance;
        std::vector<Math::Point3> points;
    } cases[] = {
        {"through both sides", line(0, 0, -50, 0, 0, 150), 0.01, {{0, 0, 0}, {0, 0, 100}}},
        {"past an edge, within", line(50 + r - 100, 50 + r + 100, 40, 50 + r + 100, 50 + r - 100, 40), 5,
         {{50 + r, 50 + r, 40}}},
        {"past an edge, beyond", line(50 + r - 100, 50 + r + 100, 40, 50 + r + 100, 50 + r - 100, 40), 1, {}},
        {"short of the block", line(0, 0, -50, 0, 0, -10), 1, {}},
    };
    for (const Case& c : cases) {
        // One point is already there, so results are expected from index 1 on, in the order given
        // in the table.
        std::vector<Math::Point3> found = {{7, 7, 7}};  // appended to
        BDU::CreatePointsFromBodyCurve(static_cast<int>(block), c.curve, c.tolerance, found);
        ASSERT_EQ(found.size(), c.points.size() + 1) << c.name;
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_NEAR(found[i + 1].x, c.points[i].x, 1e-6) << c.name;
            EXPECT_NEAR(found[i + 1].y, c.points[i].y, 1e-6) << c.name;
            EXPECT_NEAR(found[i + 1].z, c.points[i].z, 1e-6) << c.name;
        }
    }
    // Nothing without a body or a curve; a negative tolerance raises.
    const tag_t through = line(0, 0, -50, 0, 0, 150);
    std::vector<Math::Point3> none;
    BDU::CreatePointsFromBodyCurve(0, through, 1, none);
    BDU::CreatePointsFromBodyCurve(static_cast<int>(block), NULL_TAG, 1, none);
    EXPECT_TRUE(none.empty());
    // A negative tolerance is an error, unlike a missing body or curve, and the points stay empty.
    EXPECT_EQ(ShipFx::CodeOf([&] { BDU::CreatePointsFromBodyCurve(static_cast<int>(block), through, -1, none); }),
              QG_ERROR_bad_value);
    EXPECT_TRUE(none.empty());
    QG_ENTITY_delete(1, &block);
}

TEST_F(BasicDesignGeometry, CurvesCutAndProjectedOnBodiesLeaveTheBodiesAsTheyWere) {
    QG_AXIS2_sf_t frame = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    tag_t block = NULL_TAG;
    QG_BODY_create_solid_block(0.1, 0.1, 0.1, &frame, &block);
    QG_BOX_t box{};
    QG_TOPOL_find_box(block, &box);
    // The box is in metres. Half the sum of two sides times 1000 is the same as 500 times the sum,
    // which gives the centre in millimetres.
    const double mid[3] = {500 * (box.coord[0] + box.coord[3]), 500 * (box.coord[1] + box.coord[4]),
                           500 * (box.coord[2] + box.coord[5])};  // millimetres
    const double top = 1000 * box.coord[5];
    const double tolerances[2] = {0.01, 0.01};
    // Measures over the curve's own interval in the kernel, which gives metres, and answers in
    // millimetres.
    auto length = [](tag_t curve) {
        double interval[2];
        CURVE_ask_interval(curve, interval);
        QG_INTERVAL_t range = {{interval[0], interval[1]}};
        double l = 0;
        QG_CURVE_find_length(CURVE_ask_kernel_curve(curve), range, &l);
        return l * 1000;
    };
    // A level plane through the middle cuts a 400 mm loop: one curve joined,
    // four apart.
    const Math::Point3 centre = {mid[0], mid[1], mid[2]};
    const Math::Vector3 up = {0, 0, 1};
    std::vector<tag_t> joined, apart;
    // The same cut twice: 4 x 100 = 400 as one curve when joined, and four curves of 100
    // otherwise.
    BDU::CreateCurvesFromPlaneBody(centre, up, static_cast<int>(block), true, tolerances, joined);
    BDU::CreateCurvesFromPlaneBody(centre, up, static_cast<int>(block), false, tolerances, apart);
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_NEAR(length(joined[0]), 400, 1e-6);
    ASSERT_EQ(apart.size(), 4u);
    for (tag_t c : apart) EXPECT_NEAR(length(c), 100, 1e-6);
    // Six faces still, so cutting did not divide the faces of the block. The same count is
    // repeated after the other operations.
    EXPECT_EQ(FacesOf(block).size(), 6u);

    // A line above the top, projected along the faces' normals onto it.
    const double a[3] = {mid[0] - 20, mid[1], top + 50}, b[3] = {mid[0] + 30, mid[1], top + 50};
    std::vector<tag_t> projected;
    BDU::ProjectCurveToBodyFaceNormal(CURVE_create_line(a, b), static_cast<int>(block), tolerances, projected);
    ASSERT_EQ(projected.size(), 1u);
    EXPECT_NEAR(length(projected[0]), 50, 1e-6);
    double low[3];
    double interval[2];
    CURVE_ask_interval(projected[0], interval);
    QG_CURVE_eval(CURVE_ask_kernel_curve(projected[0]), interval[0], 0, low);
    EXPECT_NEAR(low[2] * 1000, top, 1e-6);
    // A kernel line above the block, along -z.
    const double k0[3] = {mid[0] / 1000, mid[1] / 1000 - 0.01, box.coord[5] + 0.2};
    const double dir[3] = {0, 1, 0};
    tag_t kernelLine = NULL_TAG, bounded = NULL_TAG;
    QG_LINE_create(k0, dir, &kernelLine);
    QG_INTERVAL_t span = {{0, 0.02}};
    // An infinite line would have no length to project, so it is cut to 0.02, which is the 20 mm
    // measured on each result.
    QG_CURVE_make_bcurve(kernelLine, span, nullptr, &bounded, nullptr);
    const double down[3] = {0, 0, -1};
    std::vector<tag_t> along;
    BDU::ProjectCurvesToBodyAlongVector({bounded}, static_cast<int>(block), down, tolerances, along);
    // It passes through the block: onto the top and the bottom.
    ASSERT_EQ(along.size(), 2u);
    for (tag_t c : along) EXPECT_NEAR(length(c), 20, 1e-6);
    EXPECT_EQ(FacesOf(block).size(), 6u);

    // A second block through the first: their crossing curves.
    QG_AXIS2_sf_t shifted = {{box.coord[0] + 0.05, box.coord[1] + 0.05, box.coord[2] + 0.05}, {0, 0, 1}, {1, 0, 0}};
    tag_t other = NULL_TAG;
    QG_BODY_create_solid_block(0.1, 0.1, 0.1, &shifted, &other);
    std::vector<tag_t> crossing;
    // The test asks only that some curves come out and that the first block still has six faces.
    BDU::CreateCurvesFromBodyBody(static_cast<int>(other), static_cast<int>(block), tolerances, crossing);
    EXPECT_FALSE(crossing.empty());
    EXPECT_EQ(FacesOf(block).size(), 6u);
    const tag_t gone[3] = {block, other, kernelLine};
    QG_ENTITY_delete(3, gone);
    QG_ENTITY_delete(1, &bounded);

    // Sections and collectors of fixed members.
    EXPECT_EQ(BDU::CreateDumbSectionFromCurves(0, apart.data(), 0.01, 0.5), NULL_TAG);
    // Both curves go in as the members of one element, not as an element each.
    const tag_t section = BDU::CreateDumbSectionFromCurves(2, apart.data(), 0.01, 0.5);
    ASSERT_NE(section, NULL_TAG);
    EXPECT_EQ(SC_section_ask_element_count(section), 1);
    EXPECT_EQ(SC_section_ask_members(section, 0).size(), 2u);
    EXPECT_EQ(BDU::CreateDumbCollectorFromFaces(0, nullptr), NULL_TAG);
}

TEST_F(BasicDesignGeometry, CurvesInOnePlaneGiveItsNormal) {
    auto line = [](double x0, double y0, double z0, double x1, double y1, double z1) {
        const double a[3] = {x0, y0, z0}, b[3] = {x1, y1, z1};
        return CURVE_create_line(a, b);
    };
    // Two lines in the plane x + z = 10, one along it, one across.
    const tag_t slanted[2] = {line(0, 0, 10, 10, 0, 0), line(0, 0, 10, 0, 20, 10)};
    const tag_t offPlane[2] = {slanted[0], line(0, 20, 0, 3, 20, 10)};  // skew: no plane holds both
    // Two pieces of the same straight line lie in endlessly many planes, so no single normal can
    // be given.
    const tag_t oneLine[2] = {line(0, 0, 0, 10, 0, 0), line(10, 0, 0, 30, 0, 0)};
    struct Case {
        const char* name;
        const tag_t* curves;
        bool planar;
    } cases[] = {{"slanted plane", slanted, true}, {"skew lines", offPlane, false}, {"one line", oneLine, false}};
    for (const Case& c : cases) {
        Math::Point3 point{};
        Math::Vector3 normal{};
        EXPECT_EQ(BDU::FindPlaneForCurve(2, c.curves, &point, &normal), c.planar) << c.name;
        if (c.planar) {
            // The normal's sign is left open. Its x must be the root of 0.5 in size, and the
            // product of x and z must be +0.5, which holds for (0.707, 0, 0.707) and for its
            // opposite, but not for a normal with mixed signs.
            EXPECT_NEAR(std::fabs(normal.x), std::sqrt(0.5), 1e-9) << c.name;
            EXPECT_NEAR(normal.y, 0, 1e-9) << c.name;
            EXPECT_NEAR(normal.x * normal.z, 0.5, 1e-9) << c.name;
            EXPECT_NEAR(point.x + point.z, 10, 1e-9) << c.name;
        }
        // The same through a section, which also gives a plane object.
        const tag_t section = BDU::CreateDumbSectionFromCurves(2, c.curves, 0.01, 0.5);
        tag_t plane = NULL_TAG;
        Math::Vector3 sectionNormal{};
        EXPECT_EQ(BDU::FindPlaneForCurve(section, &plane, &sectionNormal), c.planar) << c.name;
        EXPECT_EQ(plane != NULL_TAG, c.planar) << c.name;
        if (c.planar) {
            Math::Point3 at;
            Math::Vector3 n;
            BDU::GetPlaneOriginAndNormal(plane, at, n);
            // Both normals have length 1, so a dot product of 1 or -1 means that they are
            // parallel.
            EXPECT_NEAR(std::fabs(n.x * sectionNormal.x + n.y * sectionNormal.y + n.z * sectionNormal.z), 1, 1e-9);
        }
    }
    EXPECT_FALSE(BDU::FindPlaneForCurve(0, slanted, nullptr, nullptr));
    EXPECT_FALSE(BDU::FindPlaneForCurve(NULL_TAG, nullptr, nullptr));
}

TEST_F(BasicDesignGeometry, AFaceMovedByItsStockTrimsWhereItMeetsABody) {
    // A 100 mm square sheet on z = 0 whose stock puts it 30 mm up (offset)
    // or 60 mm up (thickness), and a block from z = -50 to 50 mm across it.
    const tag_t sheet = Strip(1);
    const tag_t face = FacesOf(sheet).front();
    // Offset 30 and thickness 60 differ on purpose: one height falls inside the block's reach of
    // 50 and the other above it, so the result shows which value was used.
    Stock(face, 30, 60);
    QG_AXIS2_sf_t frame = {{0.02, 0.02, -0.05}, {0, 0, 1}, {1, 0, 0}};
    tag_t block = NULL_TAG;
    QG_BODY_create_solid_block(0.05, 0.05, 0.1, &frame, &block);
    QG_BOX_t box{};
    QG_TOPOL_find_box(block, &box);
    const double tolerances[2] = {0.01, 0.01};
    std::vector<tag_t> byOffset, byThickness, bare;
    // The first argument chooses the distance: false takes the stock's offset, true its thickness.
    BDU::GetOffsetFaceTrimmingCurves(false, static_cast<int>(face), static_cast<int>(block), tolerances, byOffset);
    BDU::GetOffsetFaceTrimmingCurves(true, static_cast<int>(face), static_cast<int>(block), tolerances, byThickness);
    ASSERT_FALSE(byOffset.empty());
    double interval[2], at[3];
    CURVE_ask_interval(byOffset[0], interval);
    // The curve's start is evaluated in the kernel, so 30 mm appears as 0.03.
    QG_CURVE_eval(CURVE_ask_kernel_curve(byOffset[0]), interval[0], 0, at);
    EXPECT_NEAR(at[2], 0.03, 1e-9);
    // 60 mm lies above the block: nothing meets it.
    EXPECT_TRUE(byThickness.empty()) << box.coord[5];
    // The sheet stays where it was.
    double amount = 0, centre[3];
    QG_TOPOL_eval_mass_props(1, &sheet, 0.9, nullptr, &amount, nullptr, centre, nullptr, nullptr);
    EXPECT_NEAR(centre[2], 0, 1e-12);
    // Counted before the bare sheet is made. The one body more afterwards is that sheet, so the
    // moved copy of the face is gone.
    const int before = KernelBodies();
    const tag_t bareSheet = Strip(1);
    // This face has no stock, so there is no distance to move it by and no curves come out.
    BDU::GetOffsetFaceTrimmingCurves(false, static_cast<int>(FacesOf(bareSheet).front()), static_cast<int>(block),
                                     tolerances, bare);
    EXPECT_TRUE(bare.empty());
    EXPECT_EQ(KernelBodies(), before + 1);
    const tag_t gone[3] = {sheet, block, bareSheet};
    QG_ENTITY_delete(3, gone);
}

TEST_F(BasicDesignGeometry, StiffenerStockAttributesFollowTheSectionType) {
    const tag_t partTag = OM_ask_object_tag(m_part);
    FEATURE_RECORD* sheet = nullptr;
    ASSERT_EQ(0, CM_create_frec(PART_ask_cm_part_of_part_p(m_part), Ship::SteelFeatureSpreadsheetParmsClassId, &sheet));
    auto* spreadsheet = static_cast<Ship::SteelFeatureSpreadsheetParms*>(sheet->GetParms());
    spreadsheet->SetSectionType(UString("L_100x10"));
    // The names are in mixed letter case, and Web has no attribute of its own. The values are
    // paired with the names by position.
    spreadsheet->WriteSpreadsheetProperties({UString("MATERIAL"), UString("grade"), UString("Size"), UString("Web")},
                                            {UString("Steel"), UString("A"), UString("100x10"), UString("90")});
    Ship::StiffenerStock* stock = Ship::StiffenerStockFactory::Create(partTag);
    stock->SetSpreadsheetSketchFeature(OM_ask_object_tag(sheet));
    Ship::PlateStock* plate = Ship::PlateStockFactory::Create(partTag);
    // The stock gets a plate as well as a library feature, so each section type has a source and
    // the wrong one would be noticed by its values.
    EXP_edit_exp(partTag, plate->GetThickness(), "12");
    plate->SetMaterialName(UString("S355"));
    stock->SetPlateStockObject(plate);
    const double p[3] = {0, 0, 0}, q[3] = {1, 0, 0};
    // Puts category and value in one string, because the category shows whether the attribute came
    // from the profile or from the plate.
    auto value = [](tag_t object, const char* title) {
        Attr::UserAttribute a;
        return Attr::GetUserAttribute(object, title, Attr::TYPE_STRING, &a) ? a.category.str() + ":" + a.value.GetString().str()
                                                                            : std::string("<none>");
    };
    // A profile section: the library shape's attributes, property names
    // matched in any letter case, other properties left out.
    const tag_t profileCurve = CURVE_create_line(p, q);
    stock->SetSectionType(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Profile);
    BDU::AssignStiffenerStockAttributes(stock, profileCurve, false);
    EXPECT_EQ(value(profileCurve, "VUZ_PARAMETER"), "Profile Attributes:L_100x10");
    EXPECT_EQ(value(profileCurve, "VUZ_TYPE"), "<none>");  // no profile identifier set
    EXPECT_EQ(value(profileCurve, "VUZ_MATERIAL"), "Profile Attributes:Steel");
    EXPECT_EQ(value(profileCurve, "VUZ_MATERIAL_GRADE"), "Profile Attributes:A");
    EXPECT_EQ(value(profileCurve, "VUZ_SIZE"), "Profile Attributes:100x10");
    EXPECT_EQ(value(profileCurve, "Web"), "<none>");
    // A plate section: its plate stock's.
    const tag_t plateCurve = CURVE_create_line(p, q);
    stock->SetSectionType(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate);
    BDU::AssignStiffenerStockAttributes(stock, plateCurve, false);
    // The same stock object now answers with its plate's data. The library shape's values must not
    // appear, which the missing VUZ_PARAMETER confirms.
    EXPECT_EQ(value(plateCurve, "VUZ_MATERIAL"), "Plate Attributes:S355");
    EXPECT_EQ(value(plateCurve, "VUZ_SIZE"), "Plate Attributes:12.000000");
    EXPECT_EQ(value(plateCurve, "VUZ_PARAMETER"), "<none>");
    // A tag that is no spreadsheet feature writes nothing.
    const tag_t other = CURVE_create_line(p, q);
    // The first call gets a curve in place of the feature and the second gets no stock. Neither
    // may write to the line, so its whole attribute list is checked.
    BDU::AssignSpreadSheetStockAttributes(profileCurve, other, false);
    BDU::AssignStiffenerStockAttributes(nullptr, other, false);
    EXPECT_TRUE(Attr::GetUserAttributes(other).empty());
}

TEST(BasicDesignShipAxes, AnAxisWithoutLengthKeepsItsDefault) {
    // A plain test without the fixture, so it sets its own work part and closes the parts at its
    // end.
    CONTEXT_set_work_part(GridFx::NewPart("ship_axes"));
    // Filled with 9 so that a default written by the function can be told from a value it left
    // alone.
    Math::Point3 origin = {9, 9, 9};
    Math::Vector3 x = {9, 9, 9}, y = x, z = x;
    // No main dimensions: the defaults, and false.
    EXPECT_FALSE(BDU::AskShipCoordinateSystemDirection(&origin, &x, &y, &z));
    EXPECT_EQ(y.y, 1);
    EXPECT_EQ(origin.x, 0);
    ASSERT_EQ(GridFx::MakeMainDimensions(), 0);
    const std::vector<FEATURE_RECORD*> features = GridFx::Features("MainDimensions");
    ASSERT_EQ(features.size(), 1u);
    auto* mainDimensions = static_cast<Ship::MainDimensions*>(features.front()->GetParms());
    // The Y axis can no longer be read: it has no length, and keeps (0, 1, 0)
    // while X and Z are the main dimensions' own.
    mainDimensions->SetCsysAxisFeature(1, 0);
    x = y = z = {9, 9, 9};
    // The answer is still true: main dimensions exist, and one unreadable axis falls back on its
    // own. The origin is not asked for and may be null.
    EXPECT_TRUE(BDU::AskShipCoordinateSystemDirection(nullptr, &x, &y, &z));
    EXPECT_NEAR(x.x, 1, 1e-12);
    EXPECT_NEAR(z.z, 1, 1e-12);
    EXPECT_EQ(y.x, 0);
    EXPECT_EQ(y.y, 1);
    EXPECT_EQ(y.z, 0);
    // The answers of a query that does not move the undo partition leave it
    // where it was.
    const int partition = UNDO_ZAN_ask_current_partition();
    BDU::AskShipCoordinateSystemDirection(&origin, nullptr, nullptr, nullptr);
    EXPECT_EQ(UNDO_ZAN_ask_current_partition(), partition);
    PART_close_all();
}

}  // namespace
