// Queries of the plate engine on the part's objects: which objects are
// curves, which regions are selected, opposite faces, datum planes' face
// references in collectors, mould sheets and their enlargement.
#include <gtest/gtest.h>

#include <cmath>

#include "../platefx/plate_fixtures.h"
#include "../platefx/plate_sheets.h"
#include "ship/no/ind/plates/Ship_PlateUtil.h"
#include "vemo/body_topology.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/sc.h"

using namespace Vemo::Ship;

namespace {

// Exercises the plate utility queries on small parts built from the PlateFx fixtures. SetUp closes
// the parts left by the previous test and opens a new one, so each test builds its own objects and
// compares returned tags with those it made. Fixture dimensions are in millimetres while kernel
// calls and measured results are in metres, which is why a 100 mm square is expected to measure
// 0.01.
class PlateQueries : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        PlateFx::NewPart("queries");
    }
};

// Returns the total surface area in square metres as the kernel evaluates it. The evaluation's
// return code is dropped, so a result of 0 can also mean that nothing was written.
double areaOf(tag_t body) {
    double area = 0;
    QG_TOPOL_eval_mass_props(1, &body, 0.0, nullptr, &area, nullptr, nullptr, nullptr, nullptr);
    return area;
}

TEST_F(PlateQueries, CurvesAndEdgesAmongObjects) {
    tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
    tag_t face = BODY_ask_faces(plate).at(0), edge = BODY_ask_edges(plate).at(0);
    const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
    tag_t line = CURVE_create_line(a, b);
    tag_t eref = EDGEREF_create(edge), fref = FACEREF_create(face);
    tag_t plane = PlateFx::DatumPlane(0, 0, 0, 0, 0, 1);
    struct Case {
        const char* name;
        tag_t object;
        bool curve;
        tag_t entity;
    };
    // An edge reference is looked through to its edge, but a face or datum reference yields entity
    // 0. An object passed directly comes back as itself even when it is no curve, as the face and
    // the datum plane show.
    const Case cases[] = {{"edge reference", eref, true, edge}, {"face reference", fref, false, 0},
                          {"datum plane's reference", DATUM_create_fref(plane), false, 0},
                          {"line", line, true, line},        {"edge", edge, true, edge},
                          {"face", face, false, face},       {"datum plane", plane, false, plane},
                          {"nothing", 0, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Seeded with a value no case expects, so a query that leaves the output unwritten fails,
        // including where the right answer is 0.
        tag_t entity = 99;
        EXPECT_EQ(PlateUtil_IsCurveEdgeEntity(c.object, &entity), c.curve);
        EXPECT_EQ(entity, c.entity);
    }
    EXPECT_TRUE(PlateUtil_IsCurveBoundaryObject(eref));
    EXPECT_TRUE(PlateUtil_IsCurveBoundaryObject(line));
    EXPECT_FALSE(PlateUtil_IsCurveBoundaryObject(plane));
    EXPECT_FALSE(PlateUtil_IsCurveBoundaryObject(face));
    // Unlike the curve query above, this resolver also looks through face and datum references to
    // what they refer to. A number that is no object's tag resolves to 0.
    EXPECT_EQ(PlateUtil_ResolveBoundaryEntity(eref), edge);
    EXPECT_EQ(PlateUtil_ResolveBoundaryEntity(fref), face);
    EXPECT_EQ(PlateUtil_ResolveBoundaryEntity(DATUM_create_fref(plane)), plane);
    EXPECT_EQ(PlateUtil_ResolveBoundaryEntity(987654), 0u);
}

TEST_F(PlateQueries, SelectedRegionsAndOpposingFaces) {
    tag_t a = PlateFx::MakeBody([] {
        tag_t b = PlateFx::FlatPlate();
        // The region number is put on the kernel body inside the callback, and must still be found
        // through the tag MakeBody returns.
        PlateUtil_SetRegionEntityAttrib(b, 100003);
        return b;
    });
    tag_t plain = PlateFx::MakeBody([] { return PlateFx::FlatPlate(50, 50, 5, 300); });
    // Only the first entry carries a region number; the null tag and the unnumbered plate must be
    // passed over without adding to the set.
    std::vector<tag_t> selected = {a, 0, plain};
    EXPECT_EQ(PlateUtil_GetSelectedRegions(&selected), std::set<int>{100003});
    EXPECT_TRUE(PlateUtil_GetSelectedRegions(nullptr).empty());
    tag_t top = PlateFx::FaceFacing(a, 0, 0, 1), bottom = PlateFx::FaceFacing(a, 0, 0, -1);
    EXPECT_EQ(PlateUtil_AskOpposingFace({top}), std::set<tag_t>{bottom});
}

TEST_F(PlateQueries, CollectorsKeepDatumPlanesAsStored) {
    tag_t face = PlateFx::SheetFace(0, 0, 100, 100, 20);
    // Faces down while the sheet face faces up, so the sign of n[2] tells which of the two
    // supplied the normal: -1 for the plane, +1 once the collector holds only the face.
    tag_t plane = PlateFx::DatumPlane(0, 0, 0, 0, 0, -1);
    tag_t collector = PlateFx::Collector({plane, face});
    EXPECT_EQ(PlateUtil_GetObjectsFromSc(collector), (std::set<tag_t>{plane, face}));
    EXPECT_EQ(PlateUtil_GetDatumPlanesFromSc(collector), std::vector<tag_t>{plane});
    EXPECT_EQ(PlateUtil_GetFaceEntitiesFromSc(collector), std::set<tag_t>{face});
    EXPECT_EQ(SC_ask_faces(collector), std::vector<tag_t>{face});  // the plane expands to no face
    double n[3];
    ASSERT_EQ(PlateUtil_AskMoldFaceNormal(collector, n), 0);
    EXPECT_NEAR(n[2], -1, 1e-12);
    ASSERT_EQ(PlateUtil_AskMoldFaceNormal(PlateFx::Collector({face}), n), 0);
    EXPECT_NEAR(n[2], 1, 1e-12);
    // An empty collector has no normal to give and is reported by a nonzero return.
    EXPECT_EQ(PlateUtil_AskMoldFaceNormal(SC_create_face_collector(), n), 1);
    // A collector made of a face and a plane stores both.
    tag_t made = PlateUtil_CreateFaceCollector({face, plane});
    EXPECT_EQ(PlateUtil_GetObjectsFromSc(made), (std::set<tag_t>{plane, face}));
}

TEST_F(PlateQueries, MouldSheetOfAPlaneOrOfFaces) {
    tag_t face = PlateFx::SheetFace(0, 0, 100, 100, 20);
    tag_t plane = PlateFx::DatumPlane(0, 0, 0, 0, 0, 1);
    // The plane wins over the face: a circular sheet of radius 10000 kernel units.
    tag_t circle = PlateUtil_CreateMoldSheet(PlateFx::Collector({face, plane}));
    ASSERT_NE(circle, 0u);
    // Pi times 10000 squared is pi * 1e8, so the tolerance of 1e2 is tiny beside an area of about
    // 3.14e8.
    EXPECT_NEAR(areaOf(circle), M_PI * 1e8, 1e2);
    // The same given as a face list resolves each entry to its face.
    tag_t sheet = PlateUtil_CreateMoldSheetFromFaces({FACEREF_create(face), DATUM_create_fref(plane)});
    ASSERT_NE(sheet, 0u);
    EXPECT_NEAR(areaOf(sheet), 0.01, 1e-12);
    EXPECT_NE(PlateUtil_CreateMoldSheetFromFaces({DATUM_create_fref(plane)}), 0u);
    EXPECT_EQ(PlateUtil_CreateMoldSheet(SC_create_face_collector()), 0u);
    // Enlarged by 20 mm all round; the input stays as it was.
    tag_t larger = PlateUtil_ExtendMoldSheet(sheet, 0.02);
    ASSERT_NE(larger, 0u);
    // Each side grows at both ends: 0.1 + 2 * 0.02 = 0.14.
    EXPECT_NEAR(areaOf(larger), 0.14 * 0.14, 1e-9);
    EXPECT_NEAR(areaOf(sheet), 0.01, 1e-12);
    // The variable keeps the deleted body's tag, so the next call checks that a dead sheet gives
    // 0.
    QG_ENTITY_delete(1, &sheet);
    EXPECT_EQ(PlateUtil_ExtendMoldSheet(sheet, 0.02), 0u);
}

TEST_F(PlateQueries, InteriorPointOfAClosedTubeLiesOnIt) {
    // A tube of one face closed round its seam: the split at the middle u
    // and the seam both give edges between two faces.
    QG_AXIS2_sf_t frame = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    tag_t cylinder = 0, surf = 0, tube = 0;
    QG_BODY_create_solid_cyl(0.05, 0.2, &frame, &cylinder);
    // Picks the side wall's surface out of the solid; the flat end caps are of another class.
    for (tag_t f : PlateFx::KernelFaces(cylinder)) {
        tag_t s = 0;
        int cls = 0;
        QG_FACE_ask_surf(f, &s);
        QG_ENTITY_ask_class(s, &cls);
        if (cls == QG_CLASS_cyl) surf = s;
    }
    // The parameter box spans a full turn and the height of 0.2, giving an open tube without caps.
    QG_SURF_make_sheet_body(surf, QG_UVBOX_t{{0, 0, 2 * M_PI, 0.2}}, &tube);
    std::vector<tag_t> faces = PlateFx::KernelFaces(tube);
    ASSERT_EQ(faces.size(), 1u);
    double p[3] = {NAN, NAN, NAN};
    ASSERT_EQ(PlateUtil_AskFaceInteriorPoint(faces[0], p), 0);
    int cls = 0;
    QG_FACE_contains_vector(faces[0], p, 1e-7, &cls);
    // Being on the boundary is accepted too, since the point may fall on the seam.
    EXPECT_NE(cls, QG_TOPOL_class_outside);
    // The distance from the z axis must equal the radius wherever round the tube the point lies.
    EXPECT_NEAR(std::hypot(p[0], p[1]), 0.05, 1e-9);
}

}  // namespace
