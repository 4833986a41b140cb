// Thickening of plate sheets by mode, offset and flip, the face labels of the
// thickened solid, and the plate-body queries.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "../platefx/plate_fixtures.h"
#include "../platefx/plate_sheets.h"
#include "ship/no/ind/marking/MarkingLineUtils.h"
#include "ship/no/ind/plates/Ship_PlateUtil.h"
#include "vemo/body_topology.h"
#include "vemo/face_label.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/kernel_ops.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sm.h"

using namespace Vemo::Ship;

namespace {

// Thickens small kernel sheets through PlateUtil_ThickenSheetBody and measures what comes out,
// then checks the plate queries, the temporary attributes and the session listing that go with it.
// The thickening tests fill a PlateUtil_thickenData_t and pass the sheet; the body is changed in
// place, so the same tag is a solid afterwards, and the call fills a map from face to side and
// number. The last test hands that map, with entries taken out, to PlateUtil_LabelPlateFaces and
// reads the labels back from the faces. Lengths in the thickening data are millimetres, while the
// kernel measures in metres.
class PlateThicken : public ::testing::Test {
protected:
    void SetUp() override {
        // Parts left open by an earlier test are closed before the new one is made, so nothing of
        // theirs is in the session.
        PART_close_all();
        PlateFx::NewPart("thicken");
    }
};

// The solid's extent along z (millimetres).
void zRange(tag_t body, double* lo, double* hi) {
    // The box holds its low corner in coord[0..2] and its high corner in coord[3..5], so 2 and 5
    // are the z values. The factor 1000 turns the kernel's metres into millimetres.
    QG_BOX_t box;
    QG_TOPOL_find_box(body, &box);
    *lo = box.coord[2] * 1000;
    *hi = box.coord[5] * 1000;
}

TEST_F(PlateThicken, FrontAndBackByModeOffsetAndFlip) {
    struct Case {
        const char* name;
        int mode;
        double T, O, F;
        bool flip;
        double lo, hi;  // where the solid lies (mm), the sheet at z = 0 facing +z
    };
    // In the two-sided mode T is the whole thickness and O the share behind the sheet: 10/4 spans
    // -4 to 6, and the offset 2 moves that to -2 to 8. A flip mirrors the result about the sheet,
    // giving -8 to 2. Mode 7 leaves O out, so 0 to 10 moves to 2 to 12.
    const Case cases[] = {
        {"two-sided 10/4, offset 2", 1, 10, 4, 2, false, -2, 8},
        {"two-sided 10/4, offset 2, flipped", 1, 10, 4, 2, true, -8, 2},
        {"symmetric 10", 2, 10, 0, 0, false, -5, 5},
        {"single-sided 10", 0, 10, 0, 0, false, 0, 10},
        {"single-sided 10, flipped", 0, 10, 0, 0, true, -10, 0},
        {"mode 7 as single-sided, offset 2", 7, 10, 4, 2, false, 2, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Thickening turns the sheet itself into the solid, so each case needs a sheet of its own.
        tag_t sheet = PlateFx::KernelSheet(0, 0, 100, 50);
        PlateUtil_thickenData_t data;
        data.thickness = c.T;
        data.oppositeThickness = c.O;
        data.offset = c.F;
        data.mode = c.mode;
        data.flip = c.flip;
        // Without this the call only offsets the sheet and it stays a sheet body, as
        // OffsetFormOnlyMovesTheSheet shows.
        data.thicken = 1;
        PlateUtil_FaceLabelMap labels;
        ASSERT_EQ(PlateUtil_ThickenSheetBody(sheet, &data, 1e-5, labels), 0);
        int type = 0;
        QG_BODY_ask_type(sheet, &type);
        EXPECT_EQ(type, QG_BODY_type_solid);
        double lo = 0, hi = 0;
        zRange(sheet, &lo, &hi);
        EXPECT_NEAR(lo, c.lo, 1e-6);
        EXPECT_NEAR(hi, c.hi, 1e-6);
    }
}

TEST_F(PlateThicken, OneFaceSheetNumbersBothSidesAndEdges) {
    tag_t sheet = PlateFx::KernelSheet(0, 0, 100, 50);
    PlateUtil_thickenData_t data;
    data.thickness = 10;
    data.thicken = 1;
    PlateUtil_FaceLabelMap labels;
    ASSERT_EQ(PlateUtil_ThickenSheetBody(sheet, &data, 1e-5, labels), 0);
    // Numbers are grouped by side: 0 for the sheet's own face, 1 for the face opposite, 2 for the
    // faces along the edges. The opposite face takes its sheet face's number plus 200000, and the
    // four edge faces count up from 300000.
    std::map<int, std::set<int>> bySide;
    for (auto& [face, label] : labels) {
        tag_t body = 0;
        QG_FACE_ask_body(face, &body);
        EXPECT_EQ(body, sheet);
        bySide[label.side].insert(label.number);
    }
    EXPECT_EQ(bySide[0], (std::set<int>{1}));
    EXPECT_EQ(bySide[1], (std::set<int>{200001}));
    EXPECT_EQ(bySide[2], (std::set<int>{300000, 300001, 300002, 300003}));
    // A set would hide a number given twice on one side. The total of 1 + 1 + 4 = 6 faces rules
    // that out.
    EXPECT_EQ(labels.size(), 6u);
}

TEST_F(PlateThicken, OffsetFormOnlyMovesTheSheet) {
    tag_t sheet = PlateFx::KernelSheet(0, 0, 100, 50);
    PlateUtil_thickenData_t data;
    data.thickness = 10;
    data.offset = 3;
    // With thicken left at its default the thickness of 10 has no effect. The flip turns the
    // offset of 3 to the other side of the sheet, so both ends of the z range are -3.
    data.flip = true;
    PlateUtil_FaceLabelMap labels;
    ASSERT_EQ(PlateUtil_ThickenSheetBody(sheet, &data, 1e-5, labels), 0);
    int type = 0;
    QG_BODY_ask_type(sheet, &type);
    EXPECT_EQ(type, QG_BODY_type_sheet);
    double lo = 0, hi = 0;
    zRange(sheet, &lo, &hi);
    EXPECT_NEAR(lo, -3, 1e-6);
    EXPECT_NEAR(hi, -3, 1e-6);
    EXPECT_TRUE(labels.empty());
}

TEST_F(PlateThicken, CollapsingThicknessReturnsTheKernelCodeAndKeepsTheSheet) {
    // A cylindrical sheet of radius 20 mm thickened 30 mm towards its axis.
    tag_t cylinder = PlateFx::CurvedPlate(20, 2, 100);
    tag_t inner = PlateFx::KernelFaceFacing(cylinder, 0, 0, -1);
    tag_t sheet = PlateUtil_MakeSheetFromFaces({inner});
    ASSERT_NE(sheet, 0u);
    double before = 0, volume = 0;
    QG_TOPOL_eval_mass_props(1, &sheet, 0.0, nullptr, &before, nullptr, nullptr, nullptr, nullptr);
    PlateUtil_thickenData_t data;
    data.thickness = 30;
    data.thicken = 1;
    PlateUtil_FaceLabelMap labels;
    // The two flips send the thickness to opposite sides of the cylinder, towards its axis and
    // away from it.
    for (bool flip : {false, true}) {
        data.flip = flip;
        int code = PlateUtil_ThickenSheetBody(sheet, &data, 1e-5, labels);
        int type = 0;
        QG_BODY_ask_type(sheet, &type);
        if (code == 0) {
            EXPECT_EQ(type, QG_BODY_type_solid);
            continue;
        }
        // Going 30 mm inwards from a radius of 20 mm passes the axis, so there is no offset
        // surface to build. The kernel's own code must come back unchanged, and the body must
        // still be the sheet it was, of the same size.
        EXPECT_EQ(code, QG_ERROR_offset_collapses);
        EXPECT_EQ(type, QG_BODY_type_sheet);
        QG_TOPOL_eval_mass_props(1, &sheet, 0.0, nullptr, &volume, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NEAR(volume, before, 1e-12);
    }
}

TEST_F(PlateThicken, PlateBodyPropertiesInMillimetres) {
    tag_t body = PlateFx::MakeBody([] { return PlateFx::FlatPlate(1000, 1000, 10); });
    double volume = 0, area = 0, centre[3];
    ASSERT_EQ(PlateUtil_AskPlateBodyProperties(body, &volume, &area, centre), 0);
    EXPECT_NEAR(volume, 1e7, 1e-3);
    // Two faces of 1000 x 1000 and four edges of 1000 x 10 give 2,000,000 + 40,000 square
    // millimetres.
    EXPECT_NEAR(area, 2.04e6, 1e-3);
    EXPECT_NEAR(centre[0], 500, 1e-6);
    EXPECT_NEAR(centre[1], 500, 1e-6);
    EXPECT_NEAR(centre[2], 5, 1e-6);
    EXPECT_EQ(PlateUtil_AskPlateBodyProperties(0, &volume, &area, centre), 3685211);
    // The volume is set to zero on failure too, so the value of the call before does not linger.
    EXPECT_EQ(volume, 0.0);
}

TEST_F(PlateThicken, ThicknessAtAFaceInPartUnits) {
    tag_t body = PlateFx::MakeBody([] { return PlateFx::FlatPlate(200, 100, 12); });
    EXPECT_NEAR(PlateUtil_AskBodyThickness(PlateFx::FaceFacing(body, 0, 0, 1)), 12, 1e-6);
    EXPECT_EQ(PlateUtil_AskBodyThickness(tag_t(0)), 0.0);
    // The thickness of each plate at its mould face; a body without one gives nothing.
    tag_t other = PlateFx::MakeBody([] { return PlateFx::FlatPlate(200, 100, 8, 500); });
    tag_t far = PlateFx::MakeBody([] { return PlateFx::FlatPlate(50, 50, 5, 2000); });
    tag_t mould = PlateFx::Collector({PlateFx::FaceFacing(body, 0, 0, -1)});
    // Two bodies go in, but the collector holds a face of only one, so one value comes back. The
    // result can be shorter than the set of bodies and must not be matched to it by position.
    std::vector<double> t = PlateUtil_AskBodyThickness(std::set<tag_t>{body, far}, mould);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_NEAR(t[0], 12, 1e-6);
    // A face on the same geometry maps onto the other plate.
    tag_t onTop = PlateFx::SheetFace(0, 0, 10, 10, 508);
    // The other plate starts at z = 500 and is 8 thick, so its top lies at 508, in the plane of
    // this separate 10 x 10 face. The collector holds no face of the plate itself; the shared
    // plane is what leads to it.
    std::vector<double> mapped =
        PlateUtil_AskBodyThickness(std::set<tag_t>{other}, PlateFx::Collector({onTop}));
    ASSERT_EQ(mapped.size(), 1u);
    EXPECT_NEAR(mapped[0], 8, 1e-6);
    EXPECT_TRUE(PlateUtil_AskBodyThickness(std::set<tag_t>{body}, 0).empty());
}

TEST_F(PlateThicken, MissingTemporaryAttributeReadsThree) {
    tag_t sheet = PlateFx::KernelSheet(0, 0, 100, 50);
    tag_t face = PlateFx::KernelFaces(sheet).at(0);
    EXPECT_EQ(PlateUtil_AskTempMoldFaceAttrib(face), 3);
    for (int side : {0, 1, 2}) {
        // The sides are set one after another on the same face, so a new value has to replace the
        // last one.
        ASSERT_EQ(PlateUtil_SetTempMoldFaceAttrib(face, side), 0);
        EXPECT_EQ(PlateUtil_AskTempMoldFaceAttrib(face), side);
    }
    // A body without the attribute gives an error code through the same return value as a real
    // number, so callers must compare against it.
    EXPECT_EQ(PlateUtil_AskRegionEntityAttrib(sheet), 3685216);
    ASSERT_EQ(PlateUtil_SetRegionEntityAttrib(sheet, 200007), 0);
    EXPECT_EQ(PlateUtil_AskRegionEntityAttrib(sheet), 200007);
}

TEST_F(PlateThicken, UntrimmedSheetWidensTheParameterBox) {
    QG_AXIS2_sf_t frame = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    tag_t plane = 0, sheet = 0;
    QG_PLANE_create(&frame, &plane);
    QG_SURF_make_sheet_body(plane, QG_UVBOX_t{{0, 0, 10, 20}}, &sheet);
    tag_t untrimmed = PlateUtil_MakeUntrimmedSheet(sheet);
    ASSERT_NE(untrimmed, 0u);
    QG_UVBOX_t box;
    QG_FACE_find_uvbox(PlateFx::KernelFaces(untrimmed).at(0), &box);
    // Each range grows by a hundredth of its length at both ends: u from 0..10 by 0.1, v from
    // 0..20 by 0.2.
    const double expected[4] = {-0.1, -0.2, 10.1, 20.2};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(box.param[i], expected[i], 1e-9);
    // Only one-face bodies have one surface to widen.
    tag_t block = PlateFx::FlatPlate();
    EXPECT_EQ(PlateUtil_MakeUntrimmedSheet(block), 0u);
}

TEST_F(PlateThicken, SessionEntitiesListBodiesAndFreeGeometry) {
    // The session may already hold bodies and geometry, so the checks below compare against these
    // counts and not against fixed numbers.
    int bodies = PlateFx::SessionBodyCount(), geoms = PlateFx::SessionGeometryCount();
    tag_t sheet = PlateFx::KernelSheet(0, 0, 10, 10);
    QG_AXIS2_sf_t frame = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    tag_t plane = 0;
    QG_PLANE_create(&frame, &plane);
    tag_t surf = 0;
    QG_FACE_ask_surf(PlateFx::KernelFaces(sheet).at(0), &surf);  // owned geometry is not free
    std::set<tag_t> all;
    PlateUtil_DumpKernelBodies("test", false, all);
    EXPECT_EQ(static_cast<int>(all.size()), bodies + 1);
    EXPECT_TRUE(all.count(sheet));
    std::set<tag_t> kept{42};
    // With no flag set nothing is collected, and what the caller had in the set stays.
    MarkingLineUtils::CollectSessionEntities(0, kept);
    EXPECT_EQ(kept, std::set<tag_t>{42});
    MarkingLineUtils::CollectSessionEntities(MarkingLineUtils::COLLECT_SESSION_GEOMETRY, kept);
    // The count rises by one only, for the plane. The sheet's surface belongs to its face and is
    // left out.
    EXPECT_EQ(static_cast<int>(kept.size()), geoms + 1);
    EXPECT_TRUE(kept.count(plane));
    EXPECT_FALSE(kept.count(surf));
    // A body deleted and brought back by undo is listed again.
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "session");
    QG_ENTITY_delete(1, &sheet);
    EXPECT_EQ(PlateFx::SessionBodyCount(), bodies);
    // The mark was set before the deletion, so going back to it restores the sheet. The mark is
    // removed afterwards.
    UNDO_ZAN_undo_to_mark(mark, "session");
    UNDO_ZAN_delete_mark(mark, "session");
    EXPECT_EQ(PlateFx::SessionBodyCount(), bodies + 1);
}

// The side a face's mould-face attribute names; -1 without one.
int MouldSide(tag_t face) {
    tag_t attdef = NULL_TAG, attrib = NULL_TAG;
    QG_ATTDEF_find("QG_MOLD_FACE_ATTR", &attdef);
    // The definition may not exist yet. The search is then skipped, attrib stays NULL_TAG and the
    // answer is -1.
    if (attdef) QG_ENTITY_ask_first_attrib(face, attdef, &attrib);
    if (!attrib) return -1;
    int n = 0;
    int* values = nullptr;
    QG_ATTRIB_ask_ints(attrib, 0, &n, &values);
    const int side = n > 0 ? values[0] : -1;
    SM_free(values);
    return side;
}

// A thickened sheet labelled from a map the engine left incomplete: mapped
// faces keep their numbers and sheet sides, and a face the map misses takes
// the next number after the side faces, in kernel order, with no side.
TEST_F(PlateThicken, FacesTheLabelMapMissesFollowTheSideFaces) {
    FEATURE_RECORD* record = PlateFx::RecordOfBody(PlateFx::MakeBody([] { return PlateFx::FlatPlate(); }));
    ASSERT_NE(record, nullptr);
    struct Case {
        const char* name;
        std::set<int> dropped;      // numbers taken out of the engine's map
        std::vector<int> missedGet;  // the numbers the missed faces get, in kernel order
    };
    // The next number is one above the highest side face left in the map, and gaps are not filled:
    // without 300001 the highest is still 300003, so the missed face gets 300004. Without 300003
    // the highest is 300002, so counting goes on at 300003. With no side face left it starts at
    // 300000.
    const Case cases[] = {
        {"one side face missed", {300001}, {300004}},
        {"the mould face missed", {1}, {300004}},
        {"the opposite face and a side face missed", {200001, 300003}, {300003, 300004}},
        {"no side face in the map", {300000, 300001, 300002, 300003}, {300000, 300001, 300002, 300003}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tag_t sheet = PlateFx::KernelSheet(0, 0, 100, 50);
        PlateUtil_thickenData_t data;
        data.thickness = 10;
        data.thicken = 1;
        PlateUtil_FaceLabelMap labels;
        ASSERT_EQ(PlateUtil_ThickenSheetBody(sheet, &data, 1e-5, labels), 0);
        ASSERT_EQ(labels.size(), 6u);
        // Erasing returns the following entry, so the loop steps on by itself only when it keeps
        // one. Only the map shrinks; the solid still has all six faces.
        for (auto it = labels.begin(); it != labels.end();)
            it = c.dropped.count(it->second.number) ? labels.erase(it) : std::next(it);

        PlateUtil_LabelPlateFaces(sheet, record, labels);
        std::vector<int> missed;
        for (tag_t f : PlateFx::KernelFaces(sheet)) {
            const int number = FREF_ask_face_label_of_face(f, nullptr, nullptr);
            auto it = labels.find(f);
            if (it == labels.end()) {
                missed.push_back(number);
                EXPECT_EQ(MouldSide(f), -1) << number;
                continue;
            }
            EXPECT_EQ(number, it->second.number);
            // Only sides 0 and 1 are written as a mould-face attribute. Edge faces, side 2, carry
            // none, so MouldSide gives -1 for them.
            EXPECT_EQ(MouldSide(f), it->second.side < 2 ? it->second.side : -1) << number;
        }
        // The vector keeps the order in which the kernel lists the faces, so this checks the order
        // of numbering as well as the numbers.
        EXPECT_EQ(missed, c.missedGet);
        QG_ENTITY_delete(1, &sheet);
    }
}

}  // namespace
