// The end-cut geometry record: construction and measurement of the end, the
// sketch frame, the preview copy and the values exchanged with the library
// spreadsheets.
#include "ship/no/ind/endcuts/Ship_EndCutData.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "ship/no/ind/Ship_SteelFeatureSpreadsheetParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_contact.h"
#include "ship/no/ind/endcuts/Ship_EndCutAttr.h"
#include "ship/no/ind/endcuts/Ship_EndCutData_internal.h"
#include "ship/no/ind/endcuts/Ship_EndCutUtils.h"
#include "vemo/cformat.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/kernel_qgp.h"
#include "vemo/kru_spreadsheet.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/om.h"
#include "vemo/part.h"

namespace Vemo {
namespace Ship {

namespace {
namespace K = Kernel;
}  // namespace

namespace EndCutDetail {

// The output is zeroed before anything can fail, so a dead face leaves a zero vector.
// SetFaceNormals ignores the return value, and SetFaceDimensions later recognises a missing normal
// by its zero length.
bool NormalNear(tag_t face, const double position[3], double normal[3]) {
    normal[0] = normal[1] = normal[2] = 0;
    if (!K::Alive(face)) return false;
    return QGP_FACE_evaluate_normal(face, position, normal) == 0;
}

// Role attributes sit on the host object, not on the kernel face, so a kernel face without a host
// has no role.
bool HasRole(tag_t kernelFace, const char* title, const char* value) {
    tag_t host = K::HostOf(kernelFace);
    return host && SHIP_UTILS_HasAttributeValue(host, title, value, true);
}

// Appends one sheet body per body the kernel returns and leaves the list alone when no faces are
// given. Each sheet face that can be matched gets its source face recorded on it.
void MakeSheetsFromFaces(const std::vector<tag_t>& faces, std::vector<tag_t>& sheets) {
    if (faces.empty()) return;
    int n = 0;
    tag_t* made = nullptr;
    QG_FACE_make_sheet_bodies(static_cast<int>(faces.size()), faces.data(), &n, &made);
    std::vector<tag_t> bodies = K::Take(n, made);
    // Each sheet face is a copy of one given face; the copy shares its
    // surface, which tells which one.
    for (tag_t sheet : bodies) {
        for (tag_t f : K::BodyFaces(sheet)) {
            tag_t surf = NULL_TAG;
            QG_FACE_ask_surf(f, &surf);
            // A shared surface alone is not proof: two given faces can lie in one plane with a gap
            // between them. The midpoint of the sheet face therefore also has to lie within or on
            // the boundary of the candidate, and the first face passing both tests is taken.
            for (tag_t source : faces) {
                tag_t other = NULL_TAG;
                QG_FACE_ask_surf(source, &other);
                logical same = 0;
                if (surf && other) QG_GEOM_is_coincident(surf, other, &same);
                if (!same) continue;
                double mid[3], n1[3], n2[3];
                QGP_FACE_GetMidFaceNormal(f, mid, n1);
                int where = QG_TOPOL_class_outside;
                QG_FACE_contains_vector(source, mid, DistanceTolerance(), &where);
                if (where == QG_TOPOL_class_outside) continue;
                (void)n2;
                SHIP_ENDCUT_ATTR_set_source_entity(f, source);
                break;
            }
        }
        sheets.push_back(sheet);
    }
}

// The modeling tolerance is converted from degrees because the kernel calls here, such as the
// smooth-edge test, take radians.
double AngularTolerance() { return MODL_ask_angle_tolerance() * kDegToRad; }

// Adds the faces that meet a given face across an edge smooth within the angle, in radians. The
// result has no duplicates and is ordered by tag, not by the order given.
std::vector<tag_t> GrowBySmoothNeighbours(const std::vector<tag_t>& faces, double angle) {
    std::set<tag_t> grown(faces.begin(), faces.end());
    // The loop runs over the given faces and not over the growing set, so growth stops after one
    // ring: with A given and A-B-C smooth in a row, the result is A and B. A dead face is not
    // expanded but stays in the result.
    for (tag_t f : faces) {
        if (!K::Alive(f)) continue;
        for (tag_t e : K::FaceEdges(f)) {
            logical smooth = 0;
            QG_EDGE_is_smooth(e, angle, &smooth);
            if (!smooth) continue;
            for (tag_t g : K::EdgeFaces(e))
                if (g != f) grown.insert(g);
        }
    }
    return std::vector<tag_t>(grown.begin(), grown.end());
}

}  // namespace EndCutDetail

// --- Construction --------------------------------------------------------------

EndCutData::EndCutData(int sideFace, int sideEdge, double tilt, double shear, double offset, unsigned limitPlane,
                       unsigned limitObject)
    : m_sideFace(static_cast<tag_t>(sideFace)),
      m_sideEdge(static_cast<tag_t>(sideEdge)),
      m_tiltAngle(tilt),
      m_shearAngle(shear),
      m_offset(offset),
      m_limitPlane(limitPlane),
      m_limitObject(limitObject) {
    // Kept apart because the loop may fill m_sideEdge from the baseline face, while later steps
    // still need to know whether the caller gave an edge.
    const tag_t givenEdge = m_sideEdge;
    if (K::Alive(m_sideFace)) {
        for (tag_t edge : K::FaceEdges(m_sideFace)) {
            // The face across the given edge is the base face whatever its role; it is assigned
            // after the loop.
            if (edge == givenEdge) continue;
            tag_t across = NULL_TAG;
            for (tag_t f : K::EdgeFaces(edge))
                if (f != m_sideFace) across = f;
            // An edge with no second face, as on the rim of a sheet, has nothing to classify.
            if (!across) continue;
            // The tests run in order and the first match decides, so a face marked both as molding
            // line and as shear is taken as the molding face. The fallback after the loop can then
            // make it the shear face as well.
            if (EndCutDetail::HasRole(across, "MK_TYPE", "MOLDINGLINE")) {
                m_moldingFace = across;
                m_moldingEdge = edge;
            } else if (EndCutDetail::HasRole(across, "MK_TYPE", "BASELINE")) {
                m_baseFace = across;
                if (!givenEdge) m_sideEdge = edge;
            } else if (EndCutDetail::HasRole(across, "MK_AXIS", "SHEAR")) {
                m_shearFace = across;
                m_shearEdge = edge;
            } else if (EndCutDetail::HasRole(across, "MK_TYPE", "OPPOSINGMOLDINGLINE")) {
                m_opposingFace = across;
            }
        }
    }
    if (m_sideEdge) {
        // Reading the ends must come before the swap, which compares them, and both must wait for
        // the loop, which finds the molding face that the swap measures against.
        TakeSideEdgeEnds();
        SwapEndsIfNeeded();
    }
    // A given edge overrides a base face found by its role: the base is the other face of that
    // edge.
    if (m_sideFace && givenEdge && K::Alive(givenEdge)) {
        for (tag_t f : K::EdgeFaces(givenEdge))
            if (f != m_sideFace) m_baseFace = f;
    }
    // Without a face marked for shear, the molding face and its edge serve in its place, so both
    // are set together.
    if (!m_shearFace && m_moldingFace) {
        m_shearFace = m_moldingFace;
        m_shearEdge = m_moldingEdge;
    }
    MeasureEnd(limitPlane, limitObject);
}

EndCutData::EndCutData(int sideFace, int baseFace, int shearFace, int moldingFace, int opposingFace, double tilt,
                       double shear, double offset, unsigned limitPlane, unsigned limitObject)
    : m_sideFace(static_cast<tag_t>(sideFace)),
      m_baseFace(static_cast<tag_t>(baseFace)),
      m_moldingFace(static_cast<tag_t>(moldingFace)),
      m_shearFace(static_cast<tag_t>(shearFace)),
      m_opposingFace(static_cast<tag_t>(opposingFace)),
      m_tiltAngle(tilt),
      m_shearAngle(shear),
      m_offset(offset),
      m_limitPlane(limitPlane),
      m_limitObject(limitObject) {
    if (!m_shearFace) m_shearFace = m_moldingFace;
    // Gives the first common edge of two live faces, or NULL_TAG when either is dead or they do
    // not touch. Where faces share several edges, the order of K::CommonEdges decides.
    auto firstCommon = [](tag_t a, tag_t b) {
        if (!K::Alive(a) || !K::Alive(b)) return NULL_TAG;
        std::vector<tag_t> common = K::CommonEdges(a, b);
        return common.empty() ? NULL_TAG : common.front();
    };
    if (m_sideFace && m_baseFace) {
        m_sideEdge = firstCommon(m_baseFace, m_sideFace);
        if (m_sideEdge) TakeSideEdgeEnds();
    }
    if (m_sideFace && m_moldingFace) {
        m_moldingEdge = firstCommon(m_sideFace, m_moldingFace);
        // This relies on the side edge ends read just above; without a side edge it does nothing.
        SwapEndsIfNeeded();
    }
    if (m_sideFace && m_shearFace) m_shearEdge = firstCommon(m_sideFace, m_shearFace);
    MeasureEnd(limitPlane, limitObject);
}

// Both constructors finish alike once the end's faces and edges are known; a
// failure takes back the limiting sheets and transform made so far.
void EndCutData::MeasureEnd(unsigned limitPlane, unsigned limitObject) {
    try {
        // The order matters: the normals are taken at the side edge start, and the dimensions are
        // measured in a frame built from those normals.
        SetFaceNormals();
        SetFaceDimensions();
        SetPlaneData(limitPlane);
        SetLimitObjectData(limitObject);
        SetSectionOrigin();
    } catch (...) {
        // A destructor does not run for an object whose constructor throws, so whatever the record
        // already owns has to be deleted here.
        DeleteOwned();
        throw;
    }
}

// The member initialisers have already cleared the ownership flags, so the assignment's call to
// DeleteOwned finds nothing to delete.
EndCutData::EndCutData(const EndCutData& other) { *this = other; }

EndCutData& EndCutData::operator=(const EndCutData& other) {
    // Without this test, self-assignment would delete the record's own transform and sheet before
    // copying their tags.
    if (this == &other) return *this;
    // Must run before the tags are overwritten, or the entities this record owns could no longer
    // be reached.
    DeleteOwned();
    m_sideFace = other.m_sideFace;
    m_sideEdge = other.m_sideEdge;
    m_baseFace = other.m_baseFace;
    m_moldingFace = other.m_moldingFace;
    m_moldingEdge = other.m_moldingEdge;
    m_shearFace = other.m_shearFace;
    m_shearEdge = other.m_shearEdge;
    m_opposingFace = other.m_opposingFace;
    EndCutDetail::Copy(other.m_sideEdgeStart, m_sideEdgeStart);
    EndCutDetail::Copy(other.m_sideEdgeTangent, m_sideEdgeTangent);
    EndCutDetail::Copy(other.m_sideEdgeEnd, m_sideEdgeEnd);
    EndCutDetail::Copy(other.m_sideFaceNormal, m_sideFaceNormal);
    EndCutDetail::Copy(other.m_baseFaceNormal, m_baseFaceNormal);
    EndCutDetail::Copy(other.m_shearFaceNormal, m_shearFaceNormal);
    m_tiltAngle = other.m_tiltAngle;
    m_shearAngle = other.m_shearAngle;
    EndCutDetail::Copy(other.m_limitPlanePoint, m_limitPlanePoint);
    EndCutDetail::Copy(other.m_limitPlaneNormal, m_limitPlaneNormal);
    EndCutDetail::Copy(other.m_sectionOrigin, m_sectionOrigin);
    m_height = other.m_height;
    m_thickness = other.m_thickness;
    m_width = other.m_width;
    m_offset = other.m_offset;
    m_limitPlane = other.m_limitPlane;
    m_transform = other.m_transform;
    m_limitObject = other.m_limitObject;
    m_limitingSheet = other.m_limitingSheet;
    EndCutDetail::Copy(other.m_extrudeDirection, m_extrudeDirection);
    m_limitFaces = other.m_limitFaces;
    // The original keeps the transform and the sheet; a copy only names them.
    m_ownsTransform = false;
    m_ownsLimitingSheet = false;
    return *this;
}

EndCutData::~EndCutData() { DeleteOwned(); }

// Flags and tags are cleared along with the deletion, so a second call, such as the destructor's
// after an assignment, deletes nothing twice. Tags that are not owned are dropped without deleting
// the entity.
void EndCutData::DeleteOwned() {
    if (m_ownsTransform) EndCutDetail::DeleteIfAlive(m_transform);
    if (m_ownsLimitingSheet) EndCutDetail::DeleteIfAlive(m_limitingSheet);
    m_ownsTransform = m_ownsLimitingSheet = false;
    m_transform = NULL_TAG;
    m_limitingSheet = NULL_TAG;
    m_limitFaces.clear();
}

// --- Derived values ----------------------------------------------------------------

double EndCutData::GetUntiltedShearAngle() const {
    // With either angle at zero there is nothing to correct, and the shear angle is returned with
    // its sign.
    if (std::fabs(m_tiltAngle) <= EndCutDetail::kZero || std::fabs(m_shearAngle) <= EndCutDetail::kZero)
        return m_shearAngle;
    // Tilting shortens the height by the cosine of the tilt, so the tangent of the shear grows by
    // the inverse. Shear 30 and tilt 60 degrees give tan 0.577 / 0.5 = 1.155, about 49.1 degrees.
    // The sign is dropped.
    return std::atan2(std::tan(std::fabs(m_shearAngle)) / std::cos(std::fabs(m_tiltAngle)), 1.0);
}

double EndCutData::GetShearedThickness() const {
    if (std::fabs(m_thickness) <= EndCutDetail::kZero || std::fabs(m_shearAngle) <= EndCutDetail::kZero)
        return m_thickness;
    // A cut across the web is longer by the inverse cosine: thickness 10 at 60 degrees of shear
    // and no tilt gives 10 / 0.5 = 20.
    return m_thickness / std::cos(std::fabs(GetUntiltedShearAngle()));
}

// --- Measurement ----------------------------------------------------------------------

void EndCutData::TakeSideEdgeEnds() {
    double endTangent[3];
    // The tangent kept is the one at the start; the tangent at the end is discarded. The ends come
    // in the edge's own direction, so SwapEndsIfNeeded has to follow wherever the start must be at
    // the molding face.
    QG_EDGE_find_end_tangents(m_sideEdge, m_sideEdgeStart, m_sideEdgeTangent, m_sideEdgeEnd, endTangent);
}

void EndCutData::SwapEndsIfNeeded() {
    if (!m_sideEdge || !m_moldingFace) return;
    int result = 0;
    QG_range_2_t range{};
    QG_TOPOL_range(m_sideEdge, m_moldingFace, nullptr, &result, &range);
    // Without a measured nearest point the ends keep their order.
    if (result != QG_range_result_found) return;
    const double* nearest = range.ends[0].vector;
    // The margin keeps the order when both ends are equally near, and makes repeated calls
    // harmless. With the molding face at the end of a 10 long edge the distances are 0 and 10 and
    // the ends swap; a second call compares 10 with 0 and leaves them.
    if (K::Distance(nearest, m_sideEdgeEnd) + EndCutDetail::kZero < K::Distance(nearest, m_sideEdgeStart)) {
        double t[3];
        EndCutDetail::Copy(m_sideEdgeStart, t);
        EndCutDetail::Copy(m_sideEdgeEnd, m_sideEdgeStart);
        EndCutDetail::Copy(t, m_sideEdgeEnd);
        // The tangent is turned with the ends, so on a straight edge it still points from start to
        // end.
        EndCutDetail::Negate(m_sideEdgeTangent);
    }
}

// Measures at the side edge start, so the ends must be read and ordered first. Without a side edge
// the stored normals stay as they are.
void EndCutData::SetFaceNormals() {
    if (!m_sideEdge) return;
    EndCutDetail::NormalNear(m_baseFace, m_sideEdgeStart, m_baseFaceNormal);
    EndCutDetail::NormalNear(m_sideFace, m_sideEdgeStart, m_sideFaceNormal);
    // Without a shear face its normal is the direction across the profile, square to the base and
    // side face normals.
    if (m_shearFace) EndCutDetail::NormalNear(m_shearFace, m_sideEdgeStart, m_shearFaceNormal);
    else K::Cross(m_baseFaceNormal, m_sideFaceNormal, m_shearFaceNormal);
}

void EndCutData::SetFaceDimensions() {
    if (!m_sideFace) return;
    QG_TOPOL_find_nabox_o_t options{};
    options.o_t_version = 1;
    options.have_basis = 1;
    EndCutDetail::Copy(m_sideEdgeStart, options.basis_set.location);
    EndCutDetail::Copy(m_sideFaceNormal, options.basis_set.axis);
    // The box's x axis runs across the profile. With z along the side face normal, y then follows
    // the base face normal, which makes the x extent the width and the y extent the height.
    K::Cross(m_baseFaceNormal, m_sideFaceNormal, options.basis_set.ref_direction);
    // Without a base face the frame has no x axis; the kernel cannot measure
    // in it and the extents stay 0.
    if (K::Length(options.basis_set.axis) > EndCutDetail::kZero &&
        K::Length(options.basis_set.ref_direction) > EndCutDetail::kZero) {
        K::Unitise(options.basis_set.axis, EndCutDetail::kZero);
        K::Unitise(options.basis_set.ref_direction, EndCutDetail::kZero);
        QG_NABOX_t box{};
        QG_TOPOL_find_nabox(1, &m_sideFace, nullptr, &options, &box);
        // The box holds the three minima and then the three maxima: {0, 0, 0, 12, 200, 0} gives
        // width 12 and height 200.
        m_width = box.box[3] - box.box[0];
        m_height = box.box[4] - box.box[1];
    }

    // The thickness comes from the best source at hand: the distance between molding and opposing
    // faces, else the plate thickness from the one known face, else the side edge length.
    if (m_moldingFace && m_opposingFace) {
        int result = 0;
        QG_range_2_t range{};
        QG_TOPOL_range(m_moldingFace, m_opposingFace, nullptr, &result, &range);
        if (result == QG_range_result_found) m_thickness = range.distance;
    } else if (m_moldingFace || m_opposingFace) {
        tag_t opposite = NULL_TAG;
        if (m_moldingFace) {
            // The same query reports the face opposite, which fills in the face that was missing.
            m_thickness = SHIP_UTILS_get_plate_thickness(m_moldingFace, &opposite);
            m_opposingFace = opposite;
        } else {
            m_thickness = SHIP_UTILS_get_plate_thickness(m_opposingFace, &opposite);
            m_moldingFace = opposite;
        }
    } else if (m_sideEdge) {
        m_thickness = K::Distance(m_sideEdgeStart, m_sideEdgeEnd);
    }
}

// Passes a plane through the molding edge, standing on the end face, and takes the side edge point
// nearest to it. This still gives a point where the molding edge stops short of the side edge, as
// at a rounded corner.
void EndCutData::SetSectionOrigin() {
    if (!K::Alive(m_sideFace) || !K::Alive(m_sideEdge)) return;
    if (!K::Alive(m_moldingEdge)) {
        EndCutDetail::Copy(m_sideEdgeStart, m_sectionOrigin);
        return;
    }
    double p[3], t[3], end[3], endTangent[3], n[3], across[3];
    QG_EDGE_find_end_tangents(m_moldingEdge, p, t, end, endTangent);
    EndCutDetail::NormalNear(m_sideFace, p, n);
    K::Cross(n, t, across);
    // No plane can be set up from parallel or zero directions; the previous origin is kept.
    if (K::Length(across) <= EndCutDetail::kZero) return;
    const double noReference[3] = {0, 0, 0};
    tag_t plane = SHIP_ENDCUT_UTILS_create_plane(p, across, noReference);
    try {
        tag_t curve = NULL_TAG;
        QG_EDGE_ask_curve(m_sideEdge, &curve);
        if (plane && curve) {
            QG_GEOM_range_o_t options{};
            options.o_t_version = 1;
            // The curve may run beyond its edge, so the search is limited to the edge's own
            // interval.
            options.have_limit[0] = 1;
            QG_INTERVAL_t interval{};
            QG_EDGE_find_interval(m_sideEdge, &interval);
            options.limit[0][0] = interval.value[0];
            options.limit[0][1] = interval.value[1];
            int result = 0;
            QG_range_2_t range{};
            QG_GEOM_range(curve, plane, &options, &result, &range);
            if (result == QG_range_result_found) EndCutDetail::Copy(range.ends[0].vector, m_sectionOrigin);
        }
    } catch (Error::Exception& e) {
        e.SetLocation(__FILE__, __LINE__);
        // The plane is a temporary entity; it is deleted on this path as well as on the normal
        // one.
        EndCutDetail::DeleteIfAlive(plane);
        throw;
    }
    EndCutDetail::DeleteIfAlive(plane);
}

// --- Sketch frame ------------------------------------------------------------------------

void EndCutData::GetSketchOrientation(double x[3], double y[3], double z[3]) const {
    // The stored normals point out of the body, so both are negated to point into the profile and
    // up from the base.
    double y0[3];
    EndCutDetail::Copy(m_sideFaceNormal, x);
    EndCutDetail::Negate(x);
    EndCutDetail::Copy(m_baseFaceNormal, y0);
    EndCutDetail::Negate(y0);
    K::Cross(x, y0, z);
    // Taking y from z and x keeps it square to x even where the base is not. Side normal (-1,0,0)
    // and base normal (0,-1,0) give x (1,0,0), z (0,0,1) and y (0,1,0). At 60 degrees between end
    // and base, y and z have length 0.866.
    K::Cross(z, x, y);
}

// Reads the side edge and section origin again, since the end may have changed since it was
// measured. The face normals are used as last set, so they must be current before the call.
void EndCutData::CreateQgTransf() {
    if (K::Alive(m_sideEdge)) {
        TakeSideEdgeEnds();
        SwapEndsIfNeeded();
    }
    SetSectionOrigin();
    double x[3], y[3], z[3];
    GetSketchOrientation(x, y, z);
    // The kernel takes rigid motions only: where the end face and the base
    // are not at right angles the axes are unitised so that the sketch keeps
    // its size.
    K::Unitise(x, EndCutDetail::kZero);
    K::Unitise(y, EndCutDetail::kZero);
    K::Unitise(z, EndCutDetail::kZero);
    // The axes are the columns and the section origin the last column, so the sketch's zero point
    // lands on the origin and its (1,0,0) one unit along x from there.
    const double m[4][4] = {{x[0], y[0], z[0], m_sectionOrigin[0]},
                            {x[1], y[1], z[1], m_sectionOrigin[1]},
                            {x[2], y[2], z[2], m_sectionOrigin[2]},
                            {0, 0, 0, 1}};
    tag_t transform = NULL_TAG;
    QG_TRANSF_create(m, &transform);
    // The old transform is deleted after the new one exists, so an exception during creation
    // leaves the record with a usable transform.
    if (m_ownsTransform) EndCutDetail::DeleteIfAlive(m_transform);
    m_transform = transform;
    m_ownsTransform = true;
    EndCutDetail::Copy(m_sideEdgeTangent, m_extrudeDirection);
}

void EndCutData::CalculateExtrudeDirection(bool straightCut) {
    EndCutDetail::Copy(m_sideEdgeTangent, m_extrudeDirection);
    if (!straightCut) return;
    double x[3], y[3], z[3];
    GetSketchOrientation(x, y, z);
    // The sketch z axis may run against the side edge; it is turned so that a straight cut
    // extrudes the same way as one along the edge. It is not unitised here.
    if (K::Dot(z, m_sideEdgeTangent) < -EndCutDetail::kZero) EndCutDetail::Negate(z);
    EndCutDetail::Copy(z, m_extrudeDirection);
}

// --- Preview copy ----------------------------------------------------------------------------

int EndCutData::MakePreviewCopy() {
    if (!m_sideFace) return 0;
    tag_t body = NULL_TAG;
    QG_FACE_ask_body(m_sideFace, &body);
    static const int kClasses[] = {QG_CLASS_face, QG_CLASS_edge};
    QG_ENTITY_copy_o_t options{1, 2, kClasses};
    EndCutDetail::KernelReport report;
    tag_t copy = NULL_TAG;
    try {
        // Tracking is asked for faces and edges alone, the two kinds of entity the record refers
        // to.
        QG_ENTITY_copy_2(body, &options, &copy, &report.tracking);
        for (int i = 0; i < report.tracking.n_track_records; ++i) {
            const QG_TRACK_record_t& r = report.tracking.track_records[i];
            // An entry without an original has no source to record.
            if (r.n_original_topols < 1) continue;
            for (int j = 0; j < r.n_product_topols; ++j)
                SHIP_ENDCUT_ATTR_set_source_entity(r.product_topols[j], r.original_topols[0]);
        }
    } catch (Error::Exception& e) {
        e.SetLocation(__FILE__, __LINE__);
        // A half-labelled copy is deleted, so a failed call leaves no body behind. After success
        // the caller holds the copy; the record does not keep its tag.
        EndCutDetail::DeleteIfAlive(copy);
        throw;
    }
    return static_cast<int>(copy);
}

// Expects a body from MakePreviewCopy, whose labels name the entities this record held when it was
// copied. Calling it twice with one body would lose the tags, because the copies are labelled with
// the originals and not with themselves.
void EndCutData::FindTopolOnPreviewBody(int body) {
    const std::vector<tag_t> faces = K::BodyFaces(static_cast<tag_t>(body));
    const std::vector<tag_t> edges = K::BodyEdges(static_cast<tag_t>(body));
    auto find = [](const std::vector<tag_t>& in, tag_t source) {
        if (!source) return NULL_TAG;
        for (tag_t t : in)
            if (SHIP_ENDCUT_ATTR_ask_source_entity(t) == source) return t;
        return NULL_TAG;
    };
    // Each lookup reads the old tag before replacing it; a tag without a copy in the body becomes
    // NULL_TAG.
    m_sideFace = find(faces, m_sideFace);
    m_baseFace = find(faces, m_baseFace);
    m_moldingFace = find(faces, m_moldingFace);
    m_opposingFace = find(faces, m_opposingFace);
    m_sideEdge = find(edges, m_sideEdge);
    m_moldingEdge = find(edges, m_moldingEdge);
    m_shearEdge = find(edges, m_shearEdge);
}

// --- Spreadsheet values ------------------------------------------------------------------------

namespace {

bool EqualIgnoringAsciiCase(const std::string& a, const char* b) {
    const std::size_t n = std::char_traits<char>::length(b);
    if (a.size() != n) return false;
    // The casts are needed because std::tolower is undefined for negative values, which a plain
    // char can hold for bytes above 127.
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool StraightCutOf(const std::vector<UString>& names, const std::vector<UString>& values) {
    // The search ends at the first matching name, so later duplicates have no say. A matching name
    // with no value at its index counts as false.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (EqualIgnoringAsciiCase(names[i].str(), "STRAIGHT_CUT"))
            return i < values.size() && EqualIgnoringAsciiCase(values[i].str(), "TRUE");
    return false;
}

// "%f" in the C locale whatever the user's: a decimal comma would not read
// back as a number in the library sketch.
UString EndCutDataFormatted(double value) { return UString(FormatC("%f", value)); }

}  // namespace

bool EndCutData::IsStraightCut(const SteelFeatureSpreadsheetParms* parms) {
    if (!parms) return false;
    std::vector<UString> names, values;
    parms->ReadSpreadsheetProperties(&names, &values);
    return StraightCutOf(names, values);
}

bool EndCutData::IsStraightCut(const Tooling::KRUSpreadsheetData* data) {
    if (!data) return false;
    std::vector<UString> names, values;
    data->GetParameterNameValues(&names, &values);
    return StraightCutOf(names, values);
}

// Names and values are matched by index. Flags are appended, so the caller passes an empty list if
// flag i is to belong to name i.
void EndCutData::UpdateSpreadsheetParameters(const std::vector<UString>& names, std::vector<UString>& values,
                                             std::vector<bool>& changed) const {
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string name = names[i].str();
        bool flag = false;
        UString value;
        if (EqualIgnoringAsciiCase(name, "HEIGHT_REF")) {
            value = EndCutDataFormatted(m_height * Units::KernelToPart());
            flag = true;
        } else if (EqualIgnoringAsciiCase(name, "SHEAR_ANGLE_REF")) {
            value = EndCutDataFormatted(m_shearAngle * EndCutDetail::kRadToDeg);
            flag = true;
        } else if (EqualIgnoringAsciiCase(name, "TILT_ANGLE_REF")) {
            value = EndCutDataFormatted(m_tiltAngle * EndCutDetail::kRadToDeg);
            flag = true;
        } else if (EqualIgnoringAsciiCase(name, "FLANGE_OFFSET_REF")) {
            // This reference is derived from another parameter, which can stand anywhere in the
            // list because the loop does not rewrite it. If it is absent, the reference keeps its
            // value and its flag stays false.
            for (std::size_t j = 0; j < names.size(); ++j) {
                if (!EqualIgnoringAsciiCase(names[j].str(), "FLANGE_OFFSET")) continue;
                double offset = 0;
                PART_part* work = CONTEXT_ask_work_part();
                const std::string text = j < values.size() ? values[j].str() : std::string();
                // The text may be an expression and not just a number, so it is evaluated in the
                // context of the work part; a failure is raised as an error.
                if (int code = EXP_ask_value_of_exp_str(work ? OM_ask_object_tag(work) : NULL_TAG, text.c_str(),
                                                        &offset))
                    ERROR_raise(__FILE__, __LINE__, code, nullptr);
                // The offset is stretched along the sheared end like the thickness: 10 at 60
                // degrees of shear and no tilt is written as 20.000000.
                if (std::fabs(m_shearAngle) > EndCutDetail::kZero)
                    offset /= std::cos(std::fabs(GetUntiltedShearAngle()));
                value = EndCutDataFormatted(offset);
                flag = true;
                break;
            }
        }
        // A name without a value slot is reported as unchanged, even if a value was worked out for
        // it.
        if (flag && i < values.size()) values[i] = value;
        changed.push_back(flag && i < values.size());
    }
}

void EndCutData::UpdateSketch(Tooling::KRUSpreadsheetData* data) const {
    if (!data) return;
    std::vector<UString> names, values;
    std::vector<bool> changed;
    data->GetParameterNameValues(&names, &values);
    // The values have to be rewritten before they are stored in the sheets, and the model updated
    // last so that it uses them.
    UpdateSpreadsheetParameters(names, values, changed);
    SHIP_ENDCUT_UTILS_update_spreadsheet_parameters(data, names, values, changed);
    if (int code = data->UpdateModel(true)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
}

}  // namespace Ship
}  // namespace Vemo
