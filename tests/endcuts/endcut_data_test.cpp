// The end-cut geometry record on a flat bar 200 x 12 x 1000 held by a body
// object of a millimetre part: the faces and measures it finds, the end
// treatments (tilt, shear, offset, limit plane, limiting profile), the
// labels of trimmed faces, the derived angles, the spreadsheet values, and
// that copies of a record do not delete what the record owns.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "steel_fixtures.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/endcuts/Ship_EndCutAttr.h"
#include "ship/no/ind/endcuts/Ship_EndCutData.h"
#include "vemo/body_topology.h"
#include "vemo/diagnostic.h"
#include "vemo/error.h"
#include "vemo/face_label.h"
#include "vemo/kernel.h"
#include "vemo/kernel_qgp.h"
#include "vemo/kru_spreadsheet.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "ship/no/ind/endcuts/Ship_EndCutUtils.h"
#include "vemo/object.h"
#include "vemo/sketch_feature.h"
#include "vemo/sketch.h"
#include "vemo/sm.h"

using Vemo::UString;
using Vemo::Ship::EndCutData;

namespace Vemo {
namespace Ship {
// What the record found, for the tests.
struct EndCutDataAccess {
    static tag_t Molding(const EndCutData& d) { return d.m_moldingFace; }
    static tag_t Base(const EndCutData& d) { return d.m_baseFace; }
    static tag_t Opposing(const EndCutData& d) { return d.m_opposingFace; }
    static tag_t SideEdge(const EndCutData& d) { return d.m_sideEdge; }
    static tag_t Sheet(const EndCutData& d) { return d.m_limitingSheet; }
    static const double* Origin(const EndCutData& d) { return d.m_sectionOrigin; }
    static std::vector<tag_t> LimitFaces(const EndCutData& d) { return d.m_limitFaces; }
    static tag_t Transform(const EndCutData& d) { return d.m_transform; }
    static tag_t SideFace(const EndCutData& d) { return d.m_sideFace; }
    static tag_t LimitPlane(const EndCutData& d) { return d.m_limitPlane; }
    static tag_t LimitObject(const EndCutData& d) { return d.m_limitObject; }
};
}  // namespace Ship
}  // namespace Vemo

namespace {

using Access = Vemo::Ship::EndCutDataAccess;
constexpr double kDeg = 0.01745329251994328;

bool Alive(tag_t t) {
    logical is = 0;
    if (t) QG_ENTITY_is(t, &is);
    return is != 0;
}

double AngleDeg(const double a[3], const double b[3]) {
    double d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    return std::acos(std::max(-1.0, std::min(1.0, d))) / kDeg;
}

void Role(tag_t body, double x, double y, double z, const char* title, const char* value) {
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(body, x, y, z), title, value);
}

// The flat bar: x 0..12 (molding face at x = 0, opposing at x = 12), z 0..200
// (base line at z = 0, top line at z = 200), y 0..1000; its end faces +y.
class EndCutFlatBar : public ::testing::Test {
protected:
    void SetUp() override {
        PlateFx::NewPart("endcut_data");
        bar = SteelFx::FlatBar(0, false);
        kbar = TOPOL_ask_kernel_entity(bar);
        end = PlateFx::KernelFaceFacing(kbar, 0, 1, 0);
        base = PlateFx::KernelFaceFacing(kbar, 0, 0, -1);
        molding = PlateFx::KernelFaceFacing(kbar, -1, 0, 0);
        opposing = PlateFx::KernelFaceFacing(kbar, 1, 0, 0);
        sideEdge = PlateFx::CommonEdge(end, base);
    }
    void TearDown() override { PART_close_all(); }

    void MarkRoles() { SteelFx::MarkFlatBar(bar); }
    // The end face now: the face of the bar facing most nearly +y.
    tag_t EndNow() const { return PlateFx::KernelFaceFacing(kbar, 0, 1, 0); }
    void EndNormal(double n[3]) const {
        double p[3];
        QGP_FACE_GetMidFaceNormal(EndNow(), p, n);
    }
    // A solid across the bar from y0 to y0 + 12 (wider and higher than the
    // bar), its face towards -y "MOLDINGLINE" and towards +y
    // "OPPOSINGMOLDINGLINE", every face labelled by its own feature.
    tag_t LimitingProfile(double y0) {
        tag_t body = PlateFx::MakeBody(
            [y0] {
                QG_AXIS2_sf_t frame = {{0.006, y0 / 1000, 0.1}, {0, 1, 0}, {1, 0, 0}};
                tag_t b = NULL_TAG;
                QG_BODY_create_solid_block(0.4, 0.6, 0.012, &frame, &b);
                return b;
            },
            true);
        Role(body, 0, -1, 0, "MK_TYPE", "MOLDINGLINE");
        Role(body, 0, 1, 0, "MK_TYPE", "OPPOSINGMOLDINGLINE");
        return body;
    }

    tag_t bar = NULL_TAG, kbar = NULL_TAG, end = NULL_TAG, base = NULL_TAG, molding = NULL_TAG,
          opposing = NULL_TAG, sideEdge = NULL_TAG;
};

TEST_F(EndCutFlatBar, FindsTheFacesAndMeasuresTheEnd) {
    MarkRoles();
    const EndCutData byRoles(end, sideEdge, 0, 0, 0, 0, 0);
    const EndCutData byFaces(end, base, 0, molding, opposing, 0, 0, 0, 0, 0);
    for (const EndCutData* d : {&byRoles, &byFaces}) {
        SCOPED_TRACE(d == &byRoles ? "faces found by their roles" : "faces given");
        EXPECT_EQ(Access::Molding(*d), molding);
        EXPECT_EQ(Access::Base(*d), base);
        EXPECT_EQ(Access::Opposing(*d), opposing);
        EXPECT_EQ(Access::SideEdge(*d), sideEdge);
        EXPECT_NEAR(d->GetThickness(), 0.012, 1e-9);
        EXPECT_NEAR(d->GetWidth(), 0.012, 1e-9);
        EXPECT_NEAR(d->GetHeight(), 0.2, 1e-9);
        // The side edge starts at the molding face and runs away from it.
        const double* s = d->GetSideEdgeStart();
        EXPECT_NEAR(s[0], 0, 1e-9);
        EXPECT_NEAR(s[1], 1.0, 1e-9);
        EXPECT_NEAR(s[2], 0, 1e-9);
        EXPECT_NEAR(d->GetSideEdgeTangent()[0], 1, 1e-9);
        EXPECT_NEAR(d->GetSideFaceNormal()[1], 1, 1e-9);
        EXPECT_NEAR(d->GetBaseFaceNormal()[2], -1, 1e-9);
        // Without a shear face the molding face gives the shear normal.
        EXPECT_NEAR(d->GetShearFaceNormal()[0], -1, 1e-9);
        const double* o = Access::Origin(*d);
        EXPECT_NEAR(o[0], 0, 1e-9);
        EXPECT_NEAR(o[1], 1.0, 1e-9);
        EXPECT_NEAR(o[2], 0, 1e-9);
    }
}

TEST_F(EndCutFlatBar, FacesWithoutRolesLeaveTheEdgeToMeasure) {
    const EndCutData d(end, sideEdge, 0, 0, 0, 0, 0);
    EXPECT_EQ(Access::Molding(d), NULL_TAG);
    EXPECT_EQ(Access::Opposing(d), NULL_TAG);
    EXPECT_EQ(Access::Base(d), base);  // the face across the given edge
    EXPECT_NEAR(d.GetThickness(), 0.012, 1e-9);
    // Base normal cross side normal: (0, 0, -1) x (0, 1, 0).
    EXPECT_NEAR(d.GetShearFaceNormal()[0], 1, 1e-9);
    const double* o = Access::Origin(d);
    const double* s = d.GetSideEdgeStart();
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(o[i], s[i]);
}

TEST_F(EndCutFlatBar, TiltAndShearTurnTheEndAboutTheirEdges) {
    struct Case {
        double tilt, shear;
        int fixedAxis;  // the axis the turned normal stays perpendicular to
    } cases[] = {{10, 0, 0}, {-10, 0, 0}, {0, 10, 2}, {0, -25, 2}};
    MarkRoles();
    for (const Case& c : cases) {
        SCOPED_TRACE("tilt " + std::to_string(c.tilt) + " shear " + std::to_string(c.shear));
        TearDown();
        SetUp();
        MarkRoles();
        double before[3], after[3];
        EndNormal(before);
        EndCutData d(end, sideEdge, c.tilt * kDeg, c.shear * kDeg, 0, 0, 0);
        std::vector<tag_t> out;
        d.ApplyEndTreatments(out);
        EXPECT_TRUE(out.empty());
        EndNormal(after);
        EXPECT_NEAR(AngleDeg(before, after), std::fabs(c.tilt + c.shear), 1e-6);
        EXPECT_NEAR(after[c.fixedAxis], 0, 1e-9);
    }
}

TEST_F(EndCutFlatBar, OffsetMovesTheEndBySectionAreaTimesOffset) {
    for (double offset : {5.0, -5.0, 0.0}) {
        SCOPED_TRACE(offset);
        TearDown();
        SetUp();
        MarkRoles();
        const double v0 = PlateFx::VolumeMm3(kbar);
        EndCutData d(end, sideEdge, 0, 0, offset / 1000, 0, 0);
        std::vector<tag_t> out;
        d.ApplyEndTreatments(out);
        EXPECT_NEAR(PlateFx::VolumeMm3(kbar) - v0, offset * 12 * 200, 1e-3);
    }
}

TEST_F(EndCutFlatBar, ALimitPlaneGivesTheAnglesThatBringTheEndIntoIt) {
    struct Case {
        double normal[3];
        double tilt, shear;  // degrees, in magnitude
    } cases[] = {
        {{0, 1, 0}, 0, 0},
        {{0, -1, 0}, 0, 0},  // a plane turned the other way is the same limit
        {{0, std::cos(10 * kDeg), std::sin(10 * kDeg)}, 10, 0},
        {{std::sin(15 * kDeg), std::cos(15 * kDeg), 0}, 0, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.normal[0]) + " " + std::to_string(c.normal[1]) + " " +
                     std::to_string(c.normal[2]));
        TearDown();
        SetUp();
        MarkRoles();
        const double origin[3] = {0, 1100, 0};
        const tag_t plane = DPLANE_create(origin, c.normal);
        EndCutData d(end, sideEdge, 0.3, 0.2, 0, plane, 0);
        EXPECT_NEAR(std::fabs(d.GetTiltAngle()) / kDeg, c.tilt, 1e-9);
        EXPECT_NEAR(std::fabs(d.GetShearAngle()) / kDeg, c.shear, 1e-9);
        std::vector<tag_t> out;
        d.ApplyEndTreatments(out);
        double n[3], p[3];
        QGP_FACE_GetMidFaceNormal(EndNow(), p, n);
        double unit[3];
        QG_VECTOR_normalise(c.normal, unit);
        // The end lies in the plane, facing the way the plane does.
        EXPECT_NEAR(std::fabs(n[0] * unit[0] + n[1] * unit[1] + n[2] * unit[2]), 1, 1e-9);
        EXPECT_NEAR((p[0] - 0) * unit[0] + (p[1] - 1.1) * unit[1] + p[2] * unit[2], 0, 1e-9);
    }
    TearDown();
    SetUp();
    MarkRoles();
    const double origin[3] = {0, 1100, 0}, normal[3] = {0, 1, 0};
    EndCutData d(end, sideEdge, 0, 0, 0, DPLANE_create(origin, normal), 0);
    const double v0 = PlateFx::VolumeMm3(kbar);
    std::vector<tag_t> out;
    d.ApplyEndTreatments(out);
    EXPECT_NEAR(PlateFx::VolumeMm3(kbar) - v0, 100 * 12 * 200, 1e-3);
}

// A plane along the bar (its normal across the web, or up it) is no end
// any tilt or shear reaches: the record refuses it with the end cut's code
// for angles it cannot apply, not with the vector fault of its arithmetic.
TEST_F(EndCutFlatBar, ALimitPlaneAlongTheProfileIsRefused) {
    const double normals[][3] = {{1, 0, 0}, {0, 0, 1}};
    for (const auto& normal : normals) {
        SCOPED_TRACE(std::to_string(normal[0]) + " " + std::to_string(normal[2]));
        TearDown();
        SetUp();
        MarkRoles();
        const double origin[3] = {100, 0, 500};
        EXPECT_EQ(PlateFx::CodeOf([&] { EndCutData d(end, sideEdge, 0, 0, 0, DPLANE_create(origin, normal), 0); }),
                  3686158);
    }
}

TEST_F(EndCutFlatBar, ALimitingProfileTrimsToTheRightSheetAndLabelsTheCut) {
    struct Case {
        double limitAt;  // y of the limiting profile's face towards the bar
        double endAt;    // where the bar then ends
        double towards;  // the direction the limit face the cut came from faces
    } cases[] = {
        {1050, 1050, -1},  // both sheets beyond the end: the nearer
        {900, 900, -1},    // both behind the end: the farther
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limitAt);
        TearDown();
        SetUp();
        MarkRoles();
        const tag_t limit = LimitingProfile(c.limitAt);
        const tag_t limitFace = PlateFx::KernelFaceFacing(TOPOL_ask_kernel_entity(limit), 0, c.towards, 0);
        const int limitLabel = FREF_ask_face_label_of_face(limitFace, nullptr, nullptr);
        ASSERT_GE(limitLabel, 0);

        EndCutData d(end, sideEdge, 0, 0, 0, 0, limit);
        EXPECT_EQ(Access::LimitFaces(d), std::vector<tag_t>{limitFace});
        EXPECT_NEAR(d.GetTiltAngle(), 0, 1e-9);
        EXPECT_NEAR(d.GetShearAngle(), 0, 1e-9);
        std::vector<tag_t> out;
        d.ApplyEndTreatments(out);
        EXPECT_NEAR(PlateFx::VolumeMm3(kbar), c.endAt * 12 * 200, 1e-2);
        ASSERT_EQ(out.size(), 1u);
        d.LabelLimitFaces(out, PlateFx::RecordOfBody(bar));
        FREF_face_label_t label = FREF_ask_face_label(out[0]);
        EXPECT_EQ(label.stamp, FREC_ask_time_stamp(PlateFx::RecordOfBody(bar)));
        EXPECT_EQ(label.number, 6000 + limitLabel);
        // The limiting profile itself is untouched.
        EXPECT_NEAR(PlateFx::VolumeMm3(TOPOL_ask_kernel_entity(limit)), 400 * 600 * 12, 1e-2);
    }
}

TEST_F(EndCutFlatBar, TheSketchFrameSitsOnTheTreatedEnd) {
    MarkRoles();
    EndCutData d(end, sideEdge, 0, 0, 5.0 / 1000, 0, 0);
    std::vector<tag_t> out;
    d.ApplyEndTreatments(out);
    double m[4][4];
    QG_TRANSF_ask(Access::Transform(d), m);
    // Sketch x into the profile (-y), y up from the base (+z), origin at
    // the molding-line corner of the moved end, z = x cross -base normal.
    const double want[3][4] = {{0, 0, -1, 0}, {-1, 0, 0, 1.005}, {0, 1, 0, 0}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(m[r][c], want[r][c], 1e-9) << r << "," << c;
}

TEST_F(EndCutFlatBar, APreviewCopyFindsTheRecordsFacesOnIt) {
    MarkRoles();
    EndCutData d(end, sideEdge, 0, 0, 0, 0, 0);
    const tag_t copy = static_cast<tag_t>(d.MakePreviewCopy());
    ASSERT_TRUE(Alive(copy));
    ASSERT_NE(copy, kbar);
    d.FindTopolOnPreviewBody(static_cast<int>(copy));
    for (tag_t f : {Access::SideFace(d), Access::Base(d), Access::Molding(d), Access::Opposing(d)}) {
        tag_t body = NULL_TAG;
        QG_FACE_ask_body(f, &body);
        EXPECT_EQ(body, copy);
    }
    EXPECT_EQ(SHIP_ENDCUT_ATTR_ask_source_entity(Access::SideFace(d)), end);
    EXPECT_EQ(SHIP_ENDCUT_ATTR_ask_source_entity(Access::SideEdge(d)), sideEdge);
    QG_ENTITY_delete(1, &copy);
}

TEST_F(EndCutFlatBar, APlanarLimitingFaceIsTakenAsAPlane) {
    MarkRoles();
    const tag_t limit = LimitingProfile(1050);
    const tag_t face = PlateFx::FaceFacing(limit, 0, -1, 0);
    EndCutData d(end, sideEdge, 0, 0, 0, 0, face);
    EXPECT_EQ(Access::Sheet(d), NULL_TAG);
    EXPECT_EQ(Access::LimitObject(d), NULL_TAG);
    EXPECT_EQ(Access::LimitPlane(d), face);
    std::vector<tag_t> out;
    d.ApplyEndTreatments(out);
    EXPECT_TRUE(out.empty());
    EXPECT_NEAR(PlateFx::VolumeMm3(kbar), 1050 * 12 * 200, 1e-2);
}

TEST_F(EndCutFlatBar, AFaceReferenceAsLimitPlaneIsMeasuredInKernelUnits) {
    // The limiting profile's face towards the bar, and a datum plane picked
    // as a face, both at y = 1050 mm.
    struct Case {
        const char* what;
        std::function<tag_t()> reference;
    } cases[] = {
        {"face", [this] { return FACEREF_create(PlateFx::FaceFacing(LimitingProfile(1050), 0, -1, 0)); }},
        {"datum plane",
         [] {
             const double origin[3] = {0, 1050, 0}, normal[3] = {0, -1, 0};
             return DATUM_create_fref(DPLANE_create(origin, normal));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        MarkRoles();
        EndCutData d(end, sideEdge, 0.1, 0.1, 0, c.reference(), 0);
        EXPECT_NEAR(d.GetTiltAngle(), 0, 1e-9);
        EXPECT_NEAR(d.GetShearAngle(), 0, 1e-9);
        std::vector<tag_t> out;
        d.ApplyEndTreatments(out);
        EXPECT_NEAR(PlateFx::VolumeMm3(kbar), 1050 * 12 * 200, 1e-2);
    }
}

// The x of the middle of each face of the bar facing +y within 30 degrees,
// with the angle of its normal from +y (degrees).
std::vector<std::pair<double, double>> EndPieces(tag_t kbar) {
    std::vector<std::pair<double, double>> pieces;
    for (tag_t f : PlateFx::KernelFaces(kbar)) {
        double p[3], n[3];
        QGP_FACE_GetMidFaceNormal(f, p, n);
        if (n[1] < std::cos(30 * kDeg)) continue;
        pieces.push_back({p[0] * 1000, std::acos(std::min(1.0, n[1])) / kDeg});
    }
    std::sort(pieces.begin(), pieces.end());
    return pieces;
}

TEST_F(EndCutFlatBar, ADraftTurnsOneSideOfTheDraftLine) {
    struct Case {
        const char* what;
        JA_END_CUT_BUILDER_DraftTypes type;
        double offset, angle, shear;  // mm, degrees, degrees
        std::vector<double> turned;   // the angle of each end piece, by x
    } cases[] = {
        {"trim", JA_END_CUT_BUILDER_DraftTypes_Trim, 4, 5, 0, {0, 5}},
        {"extend", JA_END_CUT_BUILDER_DraftTypes_Extend, 4, 5, 0, {5, 0}},
        {"no angle", JA_END_CUT_BUILDER_DraftTypes_Trim, 4, 0, 0, {0}},
        {"a sheared end", JA_END_CUT_BUILDER_DraftTypes_Trim, 4, 5, 10, {10}},
        {"a draft line off the end", JA_END_CUT_BUILDER_DraftTypes_Trim, 50, 5, 0, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        MarkRoles();
        FEATURE_RECORD* record = PlateFx::RecordOfBody(bar);
        FREF_set_face_label_of_face(end, record, 1);
        EndCutData d(end, sideEdge, 0, c.shear * kDeg, 0, 0, 0);
        std::vector<tag_t> faces;
        d.ApplyEndTreatments(faces);
        d.AddDraft(faces, c.type, c.offset, c.angle);
        ASSERT_FALSE(faces.empty());
        EXPECT_EQ(faces.front(), end);
        const std::vector<std::pair<double, double>> pieces = EndPieces(kbar);
        ASSERT_EQ(pieces.size(), c.turned.size());
        for (std::size_t i = 0; i < pieces.size(); ++i) EXPECT_NEAR(pieces[i].second, c.turned[i], 1e-6) << i;
        // The piece split off keeps the end's label.
        for (tag_t f : faces) EXPECT_EQ(FREF_ask_face_label(f).number, 1);
    }
}

// An imprint the kernel refuses is a failed draft, not an undrafted end:
// here the first of the faces the draft is given is an edge, which the
// kernel will not imprint. The bar keeps its faces and volume.
TEST_F(EndCutFlatBar, ADraftWhoseImprintTheKernelRefusesFails) {
    MarkRoles();
    EndCutData d(end, sideEdge, 0, 0, 0, 0, 0);
    std::vector<tag_t> faces = {sideEdge};
    const double before = PlateFx::VolumeMm3(kbar);
    EXPECT_EQ(PlateFx::CodeOf([&] { d.AddDraft(faces, JA_END_CUT_BUILDER_DraftTypes_Trim, 4, 5); }), 3686153);
    EXPECT_NEAR(PlateFx::VolumeMm3(kbar), before, 1e-6);
    EXPECT_EQ(PlateFx::KernelFaces(kbar).size(), 6u);
}

TEST_F(EndCutFlatBar, BevelsOfAManufacturingCut) {
    struct Case {
        const char* what;
        const char* frontOffset;  // mm; null: the curve has no bevel values
        std::vector<int> labels;  // of the faces appended, in order
        bool diagnostic;
    } cases[] = {
        {"front and bottom bevels", "3", {501, 601}, false},
        {"no bevel values", nullptr, {}, false},
        {"a bevel wider than the web", "40", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        MarkRoles();
        FEATURE_RECORD* record = PlateFx::RecordOfBody(bar);
        Vemo::Diagnostic::ClearAllDiagnostics();
        FREF_set_face_label_of_face(end, record, 1);
        const double a[3] = {0, 0, 0}, b[3] = {0, 10, 0};
        const tag_t curve = CURVE_create_line(a, b);
        if (c.frontOffset) {
            Vemo::Ship::SHIP_UTILS_SetAttributeValue(curve, "BEVEL_FRONT_OFFSET", c.frontOffset);
            Vemo::Ship::SHIP_UTILS_SetAttributeValue(curve, "BEVEL_FRONT_ANGLE", "30");
            Vemo::Ship::SHIP_UTILS_SetAttributeValue(curve, "BEVEL_BOTTOM_OFFSET", "2");
            Vemo::Ship::SHIP_UTILS_SetAttributeValue(curve, "BEVEL_BOTTOM_ANGLE", "45");
        }
        SHIP_ENDCUT_ATTR_set_tool_label(end, 40, curve);
        EndCutData d(end, sideEdge, 0, 0, 0, 0, 0);
        const double v0 = PlateFx::VolumeMm3(kbar);
        std::vector<tag_t> faces{end};
        d.AddBevels(faces);
        std::vector<int> labels;
        for (std::size_t i = 1; i < faces.size(); ++i) labels.push_back(FREF_ask_face_label(faces[i]).number);
        EXPECT_EQ(labels, c.labels);
        if (c.labels.empty()) {
            EXPECT_NEAR(PlateFx::VolumeMm3(kbar), v0, 1e-6) << "the bar was changed";
        } else {
            // Along the 200 high end: the front bevel 3 wide on the end at 30
            // degrees, the bottom bevel 2 wide at 45 degrees.
            const double bevels = 200 * (0.5 * 3 * 3 * std::tan(30 * kDeg) + 0.5 * 2 * 2 * std::tan(45 * kDeg));
            EXPECT_NEAR(PlateFx::VolumeMm3(kbar), v0 - bevels, 1e-6 * v0);
        }
        const auto diagnostics = Vemo::Diagnostic::AskDiagnostics(OM_ask_object_tag(record));
        ASSERT_EQ(diagnostics.size(), c.diagnostic ? 1u : 0u);
        if (c.diagnostic) {
            EXPECT_EQ(diagnostics[0].code, 3686154);
        }
    }
}

TEST_F(EndCutFlatBar, ClearanceKeepsStraightCutFacesOffTheLimit) {
    struct Case {
        const char* what;
        const char* clearance;  // mm; null: the curve has none
        bool straight;
        double endAt;
    } cases[] = {
        {"a straight cut", "5", true, 1045},
        {"a cut that is not straight", "5", false, 1050},
        {"a curve without clearance", nullptr, true, 1050},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        MarkRoles();
        EndCutData d(end, sideEdge, 0, 0, 0, 0, LimitingProfile(1050));
        std::vector<tag_t> faces;
        d.ApplyEndTreatments(faces);
        ASSERT_EQ(faces.size(), 1u);
        const double a[3] = {0, 0, 0}, b[3] = {0, 10, 0};
        const tag_t curve = CURVE_create_line(a, b);
        if (c.clearance) Vemo::Ship::SHIP_UTILS_SetAttributeValue(curve, "SP_CLEARANCE", c.clearance);
        SHIP_ENDCUT_ATTR_set_tool_label(faces[0], 40, curve);
        SHIP_ENDCUT_ATTR_set_straight_cut(faces[0], c.straight);
        const tag_t sheet = Access::Sheet(d);
        d.AddClearance(faces);
        EXPECT_NEAR(PlateFx::VolumeMm3(kbar), c.endAt * 12 * 200, 1e-2);
        EXPECT_FALSE(Alive(sheet)) << "the limiting sheet outlived the clearance";
    }
}

// A library sketch of four lines in the sketch's own axes (mm): x into the
// profile from the end, y up from the base: a notch 40 deep and 60 high at
// the bottom of the web, reaching 20 beyond the end and 10 below the base.
// The deep line carries the role given; the top line the name given.
tag_t NotchSketch(const char* roleOfDeepLine, const char* nameOfTopLine, const char* flangeWidth) {
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    tag_t sketch = SKETCH_create(o, x, y);
    const double p[4][2] = {{-20, -10}, {40, -10}, {40, 60}, {-20, 60}};
    tag_t lines[4];
    for (int i = 0; i < 4; ++i) lines[i] = SKETCH_add_line(sketch, p[i], p[(i + 1) % 4], false);
    if (roleOfDeepLine) Vemo::Ship::SHIP_UTILS_SetAttributeValue(lines[1], "MK_TYPE", roleOfDeepLine);
    if (nameOfTopLine) OBJ_set_name(lines[2], nameOfTopLine);
    if (flangeWidth) Vemo::Ship::SHIP_UTILS_SetAttributeValue(lines[2], "FLANGE_WIDTH", flangeWidth);
    SKETCH_create_feature(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), sketch);
    return sketch;
}

TEST_F(EndCutFlatBar, ASketchToolCutsTheNotchWithLabelledFaces) {
    MarkRoles();
    EndCutData d(end, sideEdge, 0, 0, 0, 0, 0);
    std::vector<tag_t> faces;
    d.ApplyEndTreatments(faces);
    const tag_t tool = static_cast<tag_t>(d.CreateSketchTool(NotchSketch("TAPER", nullptr, nullptr), false));
    ASSERT_TRUE(Alive(tool));
    std::vector<int> labels;
    for (tag_t f : PlateFx::KernelFaces(tool)) labels.push_back(SHIP_ENDCUT_ATTR_ask_tool_label(f));
    std::sort(labels.begin(), labels.end());
    // The four side faces by their curves, the two end caps unlabelled.
    EXPECT_EQ(labels, (std::vector<int>{-1, -1, 20, 40, 50, 60}));
    d.LabelToolBody(static_cast<int>(tool), PlateFx::RecordOfBody(bar), 1000);
    const double v0 = PlateFx::VolumeMm3(kbar);
    std::vector<tag_t> cut;
    SHIP_ENDCUT_UTILS_boolean_tools(kbar, {tool}, SHIP_ENDCUT_UTILS_subtract, cut);
    EXPECT_NEAR(v0 - PlateFx::VolumeMm3(kbar), 40 * 60 * 12, 1e-2);
    std::vector<int> numbers;
    for (tag_t f : cut) numbers.push_back(FREF_ask_face_label(f).number);
    std::sort(numbers.begin(), numbers.end());
    // The walk starts at the line beyond the end (40), then the bottom (50),
    // the taper line (20) and the top (60): the notch keeps the last two.
    EXPECT_EQ(numbers, (std::vector<int>{1020, 1060}));
}

TEST_F(EndCutFlatBar, AFlangeCurveNeedsItsWidth) {
    MarkRoles();
    EndCutData d(end, sideEdge, 0, 0, 0, 0, 0);
    std::vector<tag_t> faces;
    d.ApplyEndTreatments(faces);
    EXPECT_EQ(PlateFx::CodeOf([&] { d.CreateSketchTool(NotchSketch(nullptr, "FLANGE", nullptr), false); }), 3686156);
    EXPECT_EQ(PlateFx::CodeOf([&] { d.CreateSketchTool(NotchSketch(nullptr, "FLANGE", "0"), false); }), 3686156);
    // With its width the flange curve's face and the flange tools united
    // with it are labelled 30.
    const tag_t tool = static_cast<tag_t>(d.CreateSketchTool(NotchSketch(nullptr, "FLANGE", "30"), false));
    ASSERT_TRUE(Alive(tool));
    int flangeFaces = 0;
    for (tag_t f : PlateFx::KernelFaces(tool)) flangeFaces += SHIP_ENDCUT_ATTR_ask_tool_label(f) == 30;
    EXPECT_GE(flangeFaces, 2);
    QG_ENTITY_delete(1, &tool);
}

TEST_F(EndCutFlatBar, BadInputRaisesItsCodes) {
    MarkRoles();
    auto treat = [](EndCutData& d) {
        std::vector<tag_t> out;
        d.ApplyEndTreatments(out);
    };
    struct Case {
        const char* what;
        std::function<void()> call;
        int code;
    } cases[] = {
        {"no side face",
         [&] {
             EndCutData d(0, 0, 0, 0, 0, 0, 0);
             treat(d);
         },
         670054},
        {"a side face whose body is gone",
         [&] {
             EndCutData d(end, sideEdge, 0, 0, 0, 0, 0);
             QG_ENTITY_delete(1, &kbar);
             treat(d);
         },
         670054},
        {"a base face that does not meet the side face",
         [&] {
             EndCutData d(end, PlateFx::KernelFaceFacing(kbar, 0, -1, 0), 0, molding, opposing, 0, 0, 0, 0, 0);
             treat(d);
         },
         670055},
        {"a limit plane that is a point",
         [&] {
             const double at[3] = {0, 1100, 0};
             EndCutData d(end, sideEdge, 0, 0, 0, POINT_create(at), 0);
         },
         671671},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        MarkRoles();
        EXPECT_EQ(PlateFx::CodeOf(c.call), c.code) << c.what;
    }
}

TEST_F(EndCutFlatBar, CopiesLeaveTheLimitingSheetToTheRecord) {
    MarkRoles();
    const tag_t limit = LimitingProfile(1050);
    auto* d = new EndCutData(end, sideEdge, 0, 0, 0, 0, limit);
    d->CreateQgTransf();
    const tag_t sheet = Access::Sheet(*d), transform = Access::Transform(*d);
    ASSERT_TRUE(Alive(sheet));
    ASSERT_TRUE(Alive(transform));
    tag_t ownTransform = NULL_TAG;
    {
        EndCutData copy(*d);
        EndCutData assigned(end, sideEdge, 0, 0, 0, 0, 0);
        assigned = *d;
        EXPECT_EQ(Access::Sheet(copy), sheet);
        EXPECT_EQ(Access::Sheet(assigned), sheet);
        EXPECT_EQ(Access::Transform(assigned), transform);
        // A frame the copy fixes itself is the copy's own.
        copy.CreateQgTransf();
        ownTransform = Access::Transform(copy);
        EXPECT_NE(ownTransform, transform);
    }
    EXPECT_TRUE(Alive(sheet)) << "a copy deleted the record's sheet";
    EXPECT_TRUE(Alive(transform)) << "a copy deleted the record's transform";
    EXPECT_FALSE(Alive(ownTransform)) << "a copy left its own transform behind";
    delete d;
    EXPECT_FALSE(Alive(sheet)) << "the record left its sheet behind";
    EXPECT_FALSE(Alive(transform)) << "the record left its transform behind";
}

TEST_F(EndCutFlatBar, UntiltedShearAngleAndShearedThickness) {
    MarkRoles();
    struct Case {
        double tilt, shear;  // degrees
        double untilted;     // degrees
    } cases[] = {
        {0, 0, 0},
        {0, 10, 10},
        {0, -10, -10},  // without tilt the shear keeps its sign
        {20, 0, 0},
        {20, -10, std::atan(std::tan(10 * kDeg) / std::cos(20 * kDeg)) / kDeg},
        {-30, 15, std::atan(std::tan(15 * kDeg) / std::cos(30 * kDeg)) / kDeg},
    };
    for (const Case& c : cases) {
        const EndCutData d(end, sideEdge, c.tilt * kDeg, c.shear * kDeg, 0, 0, 0);
        EXPECT_NEAR(d.GetUntiltedShearAngle() / kDeg, c.untilted, 1e-9) << c.tilt << " " << c.shear;
        EXPECT_NEAR(d.GetShearedThickness(), 0.012 / std::cos(c.untilted * kDeg), 1e-12) << c.tilt << " " << c.shear;
    }
}

TEST_F(EndCutFlatBar, SpreadsheetReferenceValuesFollowTheEnd) {
    MarkRoles();
    const EndCutData d(end, sideEdge, 10 * kDeg, 0, 0, 0, 0);
    struct Case {
        std::vector<UString> names, values;
        std::vector<UString> want;
        std::vector<bool> flags;
    } cases[] = {
        {{"HEIGHT_REF", "FLANGE_OFFSET_REF"}, {"1", "7"}, {"200.000000", "7"}, {true, false}},
        {{"height_ref", "tilt_angle_ref", "shear_angle_ref", "WIDTH"},
         {"", "", "", "3"},
         {"200.000000", "10.000000", "0.000000", "3"},
         {true, true, true, false}},
        {{"FLANGE_OFFSET_REF", "FLANGE_OFFSET", "FLANGE_OFFSET"},
         {"0", "2 * 4", "99"},
         {"8.000000", "2 * 4", "99"},
         {true, false, false}},
    };
    for (Case& c : cases) {
        std::vector<bool> flags{true};  // flags are appended
        d.UpdateSpreadsheetParameters(c.names, c.values, flags);
        c.flags.insert(c.flags.begin(), true);
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(c.values, c.want);
    }
}

TEST_F(EndCutFlatBar, UpdatingASketchWritesTheReferencesIntoItsData) {
    MarkRoles();
    const EndCutData d(end, sideEdge, 0, 10 * kDeg, 0, 0, 0);
    Vemo::Tooling::KRUSpreadsheetData data;
    data.AddParameter("HEIGHT_REF")->SetValue("1");
    data.AddParameter("SHEAR_ANGLE_REF")->SetValue("0");
    data.AddParameter("WIDTH")->SetValue("3");
    d.UpdateSketch(&data);
    EXPECT_EQ(data.FindParameter("HEIGHT_REF")->GetValue().str(), "200.000000");
    EXPECT_EQ(data.FindParameter("SHEAR_ANGLE_REF")->GetValue().str(), "10.000000");
    EXPECT_EQ(data.FindParameter("WIDTH")->GetValue().str(), "3");
}

// The reference values read the same under a user's locale with a decimal
// comma.
TEST_F(EndCutFlatBar, ReferenceValuesAreWrittenInTheCLocale) {
    MarkRoles();
    const EndCutData d(end, sideEdge, 0, 10.5 * kDeg, 0, 0, 0);
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "fr_FR.UTF-8");
    std::vector<UString> names{UString("SHEAR_ANGLE_REF")}, values{UString("0")};
    std::vector<bool> flags;
    d.UpdateSpreadsheetParameters(names, values, flags);
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(values[0].str(), "10.500000");
    if (!comma) GTEST_SKIP() << "no locale with a decimal comma installed";
}

TEST(EndCutStraightCut, TheFirstStraightCutParameterDecides) {
    using Vemo::Tooling::KRUSpreadsheetData;
    struct Case {
        std::vector<std::pair<const char*, const char*>> parameters;
        bool straight;
    } cases[] = {
        {{{"STRAIGHT_CUT", "true"}}, true},
        {{{"straight_cut", "TRUE"}}, true},
        {{{"STRAIGHT_CUT", "FALSE"}, {"STRAIGHT_CUT", "TRUE"}}, false},
        {{{"STRAIGHT_CUT", "yes"}}, false},
        {{{"HEIGHT_REF", "TRUE"}}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        KRUSpreadsheetData data;
        for (const auto& [name, value] : c.parameters) data.AddParameter(name)->SetValue(value);
        EXPECT_EQ(EndCutData::IsStraightCut(&data), c.straight) << c.parameters.size();
    }
    EXPECT_FALSE(EndCutData::IsStraightCut(static_cast<const KRUSpreadsheetData*>(nullptr)));
}

}  // namespace
