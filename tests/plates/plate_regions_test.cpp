// Boundary imprints and their labels, the subdivision of a mould sheet into
// numbered regions, region filters against a boundary solid, and the region
// path of plate creation.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "../platefx/plate_fixtures.h"
#include "../platefx/plate_sheets.h"
#include "ship/no/ind/plates/Ship_PlateUtil.h"
#include "vemo/body_topology.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/sc.h"

using namespace Vemo::Ship;

namespace {

// Checks how boundaries are imprinted on a mould sheet, how the closed cells become numbered
// regions, and how a region becomes a plate body. The tests first run the imprint and subdivision
// alone, then the whole path from mould collector and section to thickened solid, and then the
// interior point and the failure paths. Many of them count session bodies before and after a call,
// because the functions work with temporary kernel bodies that must not outlive it. Kernel results
// are in metres and fixture input in millimetres.
class PlateRegions : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        PlateFx::NewPart("regions");
    }
    // A datum-plane boundary entry.
    static PlateUtil_OffsetBoundaryData_t plane(tag_t p, double offset = 0, bool flip = false) {
        // Each plane gets an entry of its own, so an edge's label or a region's boundary can be
        // traced back to a single plane.
        PlateUtil_OffsetBoundaryData_t b;
        b.objects = {p};
        b.offset = offset;
        b.flip = flip;
        return b;
    }
    // Four planes framing x 200..800, y 100..400 on a 1000 x 500 sheet.
    std::vector<PlateUtil_OffsetBoundaryData_t> frame() {
        // The planes are unbounded, so their imprints run on past the corners to the rim and cut
        // the sheet into nine cells. Only the middle one, 600 x 300, is bounded by the four planes
        // alone.
        return {plane(PlateFx::DatumPlane(200, 0, 0, 1, 0, 0)), plane(PlateFx::DatumPlane(800, 0, 0, 1, 0, 0)),
                plane(PlateFx::DatumPlane(0, 100, 0, 0, 1, 0)), plane(PlateFx::DatumPlane(0, 400, 0, 0, 1, 0))};
    }
};


TEST_F(PlateRegions, ImprintedEdgesCarryTheirBoundary) {
    tag_t sheet = PlateFx::KernelSheet(0, 0, 1000, 500);
    tag_t atX300 = PlateFx::DatumPlane(300, 0, 0, 1, 0, 0), atY200 = PlateFx::DatumPlane(0, 200, 0, 0, 1, 0);
    // A curve along the plane x = 300 (both make those edges) and on beyond it.
    tag_t section = PlateFx::LineSection({{300, 50, 0}, {300, 450, 0}, {600, 450, 0}}, false);
    // The second member is the line along y = 450, the only part of the section that does not
    // coincide with a plane's imprint.
    std::vector<tag_t> members = SC_section_ask_all_members(section);
    tag_t attdef = PlateUtil_FindOrCreateImprintEdgeAttdef();
    int listCode = -1, sectionCode = -1;
    PlateUtil_ImprintBoundaries(sheet, section, 0, 0, {plane(atX300), plane(atY200)}, 1e-5, attdef, &listCode,
                                &sectionCode);
    EXPECT_EQ(listCode, 0);
    EXPECT_EQ(sectionCode, 0);
    int labelled = 0;
    for (tag_t e : PlateFx::KernelEdges(sheet)) {
        // Zero means no label, as on the sheet's own rim edges. A label is the tag of the object
        // that made the edge, stored as an int.
        int label = PlateUtil_AskFirstAttribInt(e, attdef);
        if (!label) continue;
        ++labelled;
        // The edge's midpoint, converted from metres, tells which boundary should have made it.
        auto mid = PlateUtil_SampleEdgePoints(e, 1).at(0);
        double x = mid[0] * 1000, y = mid[1] * 1000;
        SCOPED_TRACE(testing::Message() << "edge at " << x << ", " << y);
        // Both the plane and the first section line run along x = 300; the label must name the
        // plane.
        if (std::fabs(x - 300) < 1e-6)
            EXPECT_EQ(label, static_cast<int>(atX300));
        else if (std::fabs(y - 200) < 1e-6)
            EXPECT_EQ(label, static_cast<int>(atY200));
        else
            EXPECT_EQ(label, static_cast<int>(members[1]));
        EXPECT_TRUE(PlateUtil_IsEdgeClosedAtVertices(e));  // dangling ends are gone
    }
    // Keeps the test from passing when the loop above met no labelled edge at all.
    EXPECT_GE(labelled, 5);
}

TEST_F(PlateRegions, InnerLoopIsRegionZeroAndTheRimIsDropped) {
    tag_t sheet = PlateFx::KernelSheet(0, 0, 1000, 500);
    // Counted after the sheet is made, so that only bodies left behind by the subdivision would
    // change the number.
    int bodies = PlateFx::SessionBodyCount();
    std::vector<PlateUtil_RegionData_t> regions;
    auto boundaries = frame();
    PlateUtil_SubDivideSheet(sheet, 0, 0, 0, boundaries, PlateUtil_RegionAll, 1e-5, regions);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].regionNumber, 0);
    // A set, so the four planes must each appear; one plane listed four times would not do.
    std::set<tag_t> objects;
    for (auto& b : regions[0].boundaries) {
        objects.insert(b.object);
        EXPECT_FALSE(b.flip);
    }
    EXPECT_EQ(objects.size(), 4u);
    // The subdivision leaves the kernel as it found it.
    EXPECT_EQ(PlateFx::SessionBodyCount(), bodies);
    // The input sheet must still be a single face, with no imprint left on it.
    EXPECT_EQ(PlateFx::KernelFaces(sheet).size(), 1u);
    // No boundary that encloses anything: no region.
    regions.clear();
    // One plane at x = 200 only halves the sheet, and both halves reach the rim.
    PlateUtil_SubDivideSheet(sheet, 0, 0, 0, {boundaries[0]}, PlateUtil_RegionAll, 1e-5, regions);
    EXPECT_TRUE(regions.empty());
}

TEST_F(PlateRegions, FiltersAgainstAWholeBoundarySolid) {
    tag_t block = PlateFx::MakeBody([] {
        // The frame sits at the centre of the block's base, so the block spans x 200..800, y
        // 100..400, z -50..50 and the sheet at z = 0 passes through its middle.
        QG_AXIS2_sf_t f = {{0.5, 0.25, -0.05}, {0, 0, 1}, {1, 0, 0}};
        tag_t b = 0;
        QG_BODY_create_solid_block(0.6, 0.3, 0.1, &f, &b);
        return b;
    });
    PlateUtil_OffsetBoundaryData_t solid;
    // All the block's faces go into one entry; the inside and outside filters depend on the entry
    // covering the whole solid.
    solid.objects = BODY_ask_faces(block);
    std::vector<PlateUtil_OffsetBoundaryData_t> boundaries = {
        solid, plane(PlateFx::DatumPlane(100, 0, 0, 1, 0, 0)), plane(PlateFx::DatumPlane(900, 0, 0, 1, 0, 0)),
        plane(PlateFx::DatumPlane(0, 50, 0, 0, 1, 0)), plane(PlateFx::DatumPlane(0, 450, 0, 0, 1, 0))};
    tag_t face = PlateFx::SheetFace(0, 0, 1000, 500);
    tag_t ref = FACEREF_create(face);
    struct Case {
        int filter;
        std::size_t regions;
        std::size_t boundaryObjects;  // of the first region
    };
    // The block's section and the ring between it and the outer planes are the two regions. The
    // inner one is bounded by the four side faces, the ring by those four and the four planes,
    // making 8. A zero count skips the boundary check, and a filter value outside the known ones
    // selects nothing.
    const Case cases[] = {{PlateUtil_RegionAll, 2, 0}, {PlateUtil_RegionInsideBody, 1, 4},
                          {PlateUtil_RegionOutsideBody, 1, 8}, {3, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        std::vector<PlateUtil_RegionData_t> regions;
        PlateUtil_SubDivide({ref}, 0, 0, 0, boundaries, c.filter, 1e-5, regions);
        ASSERT_EQ(regions.size(), c.regions);
        if (c.boundaryObjects) {
            std::set<tag_t> objects;
            for (auto& b : regions[0].boundaries) objects.insert(b.object);
            EXPECT_EQ(objects.size(), c.boundaryObjects);
        }
    }
    // Without the whole solid the boundary faces do not filter.
    PlateUtil_OffsetBoundaryData_t part = solid;
    // With one face missing the entry no longer describes a whole solid, so asking for the inside
    // gives both regions, just as asking for all does.
    part.objects.pop_back();
    boundaries[0] = part;
    std::vector<PlateUtil_RegionData_t> regions;
    PlateUtil_SubDivide({ref}, 0, 0, 0, boundaries, PlateUtil_RegionInsideBody, 1e-5, regions);
    EXPECT_EQ(regions.size(), 2u);
}

TEST_F(PlateRegions, RegionPathThickensTheRegionOfACurveRectangle) {
    tag_t face = PlateFx::SheetFace(0, 0, 1000, 500);
    tag_t mould = PlateFx::Collector({face});
    tag_t section = PlateFx::LineSection({{100, 100, 0}, {600, 100, 0}, {600, 300, 0}, {100, 300, 0}}, true);
    PlateUtil_thickenData_t data;
    data.thickness = 10;
    data.thicken = 1;
    PlateUtil_RegionData_t stored, record;
    // The stored record has a number but no boundaries. The only region found is numbered 0, yet
    // it is accepted for the stored 5.
    stored.regionNumber = 5;
    PlateUtil_FaceLabelMap labels;
    int bodies = PlateFx::SessionBodyCount();
    tag_t body = 0;
    ASSERT_EQ(PlateUtil_CreatePlateBodyFromRegions(mould, {}, section, 0, 0, 1e-5, stored, &data, 0, &body, &record,
                                                   labels),
              0);
    ASSERT_NE(body, 0u);
    int type = 0;
    QG_BODY_ask_type(body, &type);
    EXPECT_EQ(type, QG_BODY_type_solid);
    double volume = 0;
    QG_TOPOL_eval_mass_props(1, &body, 0.0, nullptr, &volume, nullptr, nullptr, nullptr, nullptr);
    // Cubic metres to cubic millimetres: the 500 x 200 rectangle thickened by 10 gives 1,000,000.
    EXPECT_NEAR(volume * 1e9, 500.0 * 200 * 10, 1e-3);
    // The body carries the stored number, while the record returned below keeps the number the
    // subdivision gave.
    EXPECT_EQ(PlateUtil_AskRegionEntityAttrib(body), 5);
    // One label for each face of the slab: top, bottom and four sides.
    EXPECT_EQ(labels.size(), 6u);
    EXPECT_EQ(record.regionNumber, 0);
    EXPECT_EQ(record.boundaries.size(), 4u);
    // Only the plate is added; the sheets made on the way must be gone.
    EXPECT_EQ(PlateFx::SessionBodyCount(), bodies + 1);
}

TEST_F(PlateRegions, RegionPathWithoutARegionSaysTheLoopIsOpen) {
    tag_t face = PlateFx::SheetFace(0, 0, 1000, 500);
    // Three points left open make two lines, which enclose nothing.
    tag_t section = PlateFx::LineSection({{100, 100, 0}, {600, 100, 0}, {600, 300, 0}}, false);
    PlateUtil_thickenData_t data;
    data.thickness = 10;
    data.thicken = 1;
    PlateUtil_RegionData_t stored;
    PlateUtil_FaceLabelMap labels;
    int bodies = PlateFx::SessionBodyCount();
    // Seeded with a nonzero value to show that a failing call resets the output to 0.
    tag_t body = 7;
    EXPECT_EQ(PlateUtil_CreatePlateBodyFromRegions(PlateFx::Collector({face}), {}, section, 0, 0, 1e-5, stored,
                                                   &data, 0, &body, nullptr, labels),
              3685206);
    EXPECT_EQ(body, 0u);
    EXPECT_EQ(PlateFx::SessionBodyCount(), bodies);
    // No mould sheet at all.
    EXPECT_EQ(PlateUtil_CreatePlateBodyFromRegions(SC_create_face_collector(), {}, section, 0, 0, 1e-5, stored,
                                                   &data, 0, &body, nullptr, labels),
              3685209);
}

TEST_F(PlateRegions, FailedBoundaryImprintIsReportedNotIgnored) {
    // A boundary face whose offset sheet collapses (a cylinder offset past its axis).
    tag_t cylinder = PlateFx::MakeBody([] { return PlateFx::CurvedPlate(20, 2, 600); });
    PlateUtil_OffsetBoundaryData_t bad;
    bad.objects = {PlateFx::FaceFacing(cylinder, 0, 0, 1)};
    bad.offset = -100;
    tag_t sheet = PlateFx::KernelSheet(0, 0, 1000, 500);
    // The frame alone would give a region, so the failure can only come from the entry added after
    // it.
    std::vector<PlateUtil_OffsetBoundaryData_t> boundaries = frame();
    boundaries.push_back(bad);
    PlateUtil_RegionData_t stored;
    PlateUtil_FaceLabelMap labels;
    std::vector<PlateUtil_CommonEdge_t> common;
    tag_t region = 7;
    int bodies = PlateFx::SessionBodyCount();
    int code = PlateUtil_CreateRegionBodies(sheet, boundaries, 0, 0, 0, 1e-5, stored, nullptr, false, nullptr, 0,
                                            &region, nullptr, labels, common);
    EXPECT_EQ(code, MODL_ERR_OFFSET_SHEET);
    EXPECT_EQ(region, 0u);
    EXPECT_EQ(PlateFx::SessionBodyCount(), bodies);
    // A failure must also take back the imprints of the boundaries that could be made, or the
    // caller's sheet would stay cut up.
    EXPECT_EQ(PlateFx::KernelFaces(sheet).size(), 1u);  // the imprints were undone
    EXPECT_EQ(PlateUtil_ImprintBoundaryListAndLabel({}, sheet, 1e-5, PlateUtil_FindOrCreateImprintEdgeAttdef()),
              3685206);
}

TEST_F(PlateRegions, InteriorPointLiesOnTheFace) {
    tag_t sheet = PlateFx::KernelSheet(0, 0, 100, 50);
    double p[3] = {-1, -1, -1};
    ASSERT_EQ(PlateUtil_AskFaceInteriorPoint(PlateFx::KernelFaces(sheet).at(0), p), 0);
    // The point is taken at the middle of u, 50 mm along the 100 mm side. Across the sheet it only
    // has to lie strictly between the edges.
    EXPECT_NEAR(p[0], 0.05, 1e-9);
    EXPECT_GT(p[1], 0.0);
    EXPECT_LT(p[1], 0.05);
    // A null face is refused with an error code.
    EXPECT_EQ(PlateUtil_AskFaceInteriorPoint(0, p), 690000);
}

TEST_F(PlateRegions, InteriorPointOfASliverTheMiddleLineCannotSplit) {
    // A face 100 mm long and 0.6 um wide (a sliver a boolean can leave): the
    // cut across it at the middle u is shorter than the tolerance, so no
    // edge splits it; the host's point on the face stands in.
    tag_t sliver = PlateFx::KernelFaces(PlateFx::KernelSheet(0, 0, 100, 0.0006)).at(0);
    int bodies = PlateFx::SessionBodyCount();
    // A coordinate left unwritten stays NaN and fails every comparison below.
    double p[3] = {NAN, NAN, NAN};
    ASSERT_EQ(PlateUtil_AskFaceInteriorPoint(sliver, p), 0);
    EXPECT_NEAR(p[0], 0.05, 1e-9);
    // Half the width of 0.6 um is 3e-7 m; the tolerance of 1e-9 is well below that, so a point on
    // either long edge would fail.
    EXPECT_NEAR(p[1], 0.0000003, 1e-9);
    EXPECT_EQ(p[2], 0.0);
    EXPECT_EQ(PlateFx::SessionBodyCount(), bodies);  // the split copy is gone
}

TEST_F(PlateRegions, SectionThatCannotBeImprintedWhollyMakesNoRegion) {
    // A rectangle of lines x 200..800, y 100..400 bounds the region; each case
    // loses part of the section's imprint, which must fail the region rather
    // than give one without that boundary.
    struct Case {
        const char* what;
        bool staleEdge;  // an edge reference whose edge is gone, added to the section
        int mode;
        int code;
    };
    // In the first case the rectangle is complete and only the extra member is broken; in the
    // second the mode asks for a projection while the direction argument stays 0. Each has its own
    // code, so a caller can tell them apart.
    const Case cases[] = {{"a member whose edge is gone", true, 0, MODL_ERR_SECTION_CURVES},
                          {"projection along a direction not given", false, 1, MODL_ERR_NO_DIRECTION}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own sheet, deleted at the end of the loop, so an imprint left by one
        // cannot affect the next.
        tag_t sheet = PlateFx::KernelSheet(0, 0, 1000, 500);
        tag_t section =
            PlateFx::LineSection({{200, 100, 0}, {800, 100, 0}, {800, 400, 0}, {200, 400, 0}}, true);
        if (c.staleEdge) {
            tag_t bar = PlateFx::MakeBody([] { return PlateFx::FlatPlate(600, 10, 10, 0); });
            tag_t reference = EDGEREF_create(BODY_ask_edges(bar).at(0));
            // Deleting the bar's feature removes the edge, while the reference made from it is
            // still there to be added to the section.
            FREC_delete_features({PlateFx::RecordOfBody(bar)});
            SC_section_add_element(section, {reference});
        }
        PlateUtil_RegionData_t stored;
        PlateUtil_FaceLabelMap labels;
        std::vector<PlateUtil_CommonEdge_t> common;
        tag_t region = 7;
        // Counted after the sheet, section and stale reference exist, so a difference can only
        // come from the call. Geometry is counted as well because stray curves or surfaces would
        // not show in the body count.
        int bodies = PlateFx::SessionBodyCount(), geoms = PlateFx::SessionGeometryCount();
        EXPECT_EQ(PlateUtil_CreateRegionBodies(sheet, {}, section, c.mode, 0, 1e-5, stored, nullptr, false, nullptr,
                                               0, &region, nullptr, labels, common),
                  c.code);
        EXPECT_EQ(region, 0u);
        EXPECT_EQ(PlateFx::KernelFaces(sheet).size(), 1u);  // nothing imprinted
        EXPECT_EQ(PlateFx::SessionBodyCount(), bodies);
        EXPECT_EQ(PlateFx::SessionGeometryCount(), geoms);
        // The subdivision reports the same and leaves no trace.
        std::vector<PlateUtil_RegionData_t> found;
        int imprintCode = 0;
        // The failure is reported through the optional last argument, since an empty region list
        // alone could also mean that the boundaries enclose nothing.
        PlateUtil_SubDivideSheet(sheet, section, c.mode, 0, {}, PlateUtil_RegionAll, 1e-5, found, &imprintCode);
        EXPECT_EQ(imprintCode, c.code);
        EXPECT_EQ(PlateFx::SessionBodyCount(), bodies);
        QG_ENTITY_delete(1, &sheet);
    }
}

}  // namespace
