// End treatments of the end-cut geometry record: tilt and shear of the end
// face, a limit plane or limiting body read into the record, the end
// trimmed to either, and the offset of the finished end.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "ship/no/ind/core/ship_customer_defaults.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/endcuts/Ship_EndCutAttr.h"
#include "ship/no/ind/endcuts/Ship_EndCutData.h"
#include "ship/no/ind/endcuts/Ship_EndCutData_internal.h"
#include "ship/no/ind/endcuts/Ship_EndCutUtils.h"
#include "vemo/body_topology.h"
#include "vemo/chamfer.h"
#include "vemo/csys.h"
#include "vemo/datum.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/face_label.h"
#include "vemo/kernel_qgp.h"
#include "vemo/object.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

namespace K = Kernel;

// The caller passes its own __LINE__, so the error names the failed check and not this helper.
// Being noreturn, it lets a caller use what it has just checked without a further branch.
[[noreturn]] void RaiseHost(int line, int code) { ERROR_raise(__FILE__, line, code, ERROR_decode(code)); }

// A dead or null entity gives NULL_TAG instead of a kernel error, so callers test the result with
// Alive.
tag_t BodyOf(tag_t topol) {
    tag_t body = NULL_TAG;
    if (K::Alive(topol)) QG_TOPOL_ask_body(topol, &body);
    return body;
}

}  // namespace

// Two routes that exclude each other. With a limiting body the sheet is offset first and the
// profile is then cut to it, so the offset is already in the cut. Otherwise the end face itself is
// turned, moved onto the limit plane and then offset. Turning comes before moving because
// TrimToPlane measures from one vertex, which speaks for the whole face only once the face is
// parallel to the plane. New faces are appended to outputFaces on the limiting body route alone.
void EndCutData::ApplyEndTreatments(std::vector<tag_t>& outputFaces) {
    if (!K::Alive(m_sideFace)) RaiseHost(__LINE__, MODL_ERR_FACE_NOT_LOADED);
    if (!K::Alive(m_sideEdge)) RaiseHost(__LINE__, MODL_ERR_EDGE_NOT_LOADED);
    // Taken before the treatments: trimming to a limiting body can consume m_sideFace, and the
    // body could then no longer be found from it.
    const tag_t body = BodyOf(m_sideFace);
    // Planar faces and datum planes have been moved to m_limitPlane by now, with m_limitObject
    // cleared, so this test means a limit that is used as a sheet.
    if (m_limitObject) {
        ApplyOffset();
        TrimToLimitObject(outputFaces);
    } else {
        ApplyTiltAngle();
        ApplyShearAngle();
        TrimToPlane();
        ApplyOffset();
    }
    // A cut that swallows the whole profile leaves the body dead or without faces, which is
    // reported here instead of being passed on.
    if (!K::Alive(body) || K::BodyFaces(body).empty()) RaiseHost(__LINE__, MODL_ERR_SUBTRACT_EMPTY);
    CreateQgTransf();
}

// Turns the end face about its side edge. The stored edge start and tangent are used, so this must
// come before anything that moves the face.
void EndCutData::ApplyTiltAngle() {
    if (!K::Alive(m_sideFace)) return;
    double exb[3], axis[3];
    K::Cross(m_sideFaceNormal, m_baseFaceNormal, exb);
    EndCutDetail::Copy(m_sideEdgeTangent, axis);
    // The edge may run either way, so its tangent is turned against side normal x base normal;
    // otherwise the same angle could tilt the end in or out. With side normal (1,0,0) and base
    // normal (0,0,1) the product is (0,-1,0): a tangent (0,-1,0) is negated and (0,1,0) stays.
    if (K::Dot(exb, axis) > -EndCutDetail::kZero) EndCutDetail::Negate(axis);
    SHIP_ENDCUT_UTILS_rotate_face(m_sideFace, m_tiltAngle, m_sideEdgeStart, axis);
}

// Turns the end face about the shear edge. Unlike the tilt, start and tangent are read from the
// edge as it is now, after the tilt. Without a live shear edge nothing is turned.
void EndCutData::ApplyShearAngle() {
    if (!K::Alive(m_shearEdge) || !K::Alive(m_sideFace)) return;
    double start[3], tangent[3], end[3], endTangent[3], exs[3];
    QG_EDGE_find_end_tangents(m_shearEdge, start, tangent, end, endTangent);
    K::Cross(m_sideFaceNormal, m_shearFaceNormal, exs);
    // Same rule as for the tilt, with the shear face normal in place of the base normal: the sign
    // of the angle must not depend on which way the edge runs.
    if (K::Dot(exs, tangent) > -EndCutDetail::kZero) EndCutDetail::Negate(tangent);
    SHIP_ENDCUT_UTILS_rotate_face(m_sideFace, m_shearAngle, start, tangent);
}

// Splits the turn from the end face normal E to the limit normal P into the two rotations that
// ApplyTiltAngle and ApplyShearAngle perform, and overwrites m_tiltAngle and m_shearAngle, both in
// radians. It needs m_limitPlaneNormal already turned to the side of E, which its callers see to.
void EndCutData::SetTiltAndShearFromPlane() {
    const double* E = m_sideFaceNormal;
    const double* B = m_baseFaceNormal;
    const double* P = m_limitPlaneNormal;
    double A[3], D[3], minusB[3];
    // A is the direction across the profile, and D, square to both A and P, is the line in which
    // the limit plane meets the plane of B and E. For E = P = (1,0,0) and B = (0,0,1), A is
    // (0,1,0) and D is (0,0,-1), equal to minus B, so the tilt is zero.
    K::Cross(B, E, A);
    K::Cross(A, P, D);
    // A plane whose normal runs across the profile, or up it, lies along the
    // profile: no tilt or shear turns the end into it.
    const double scale = K::Length(A) * K::Length(P);
    // |D| is |A||P| times the sine of the angle between them, so dividing out the scale makes this
    // a test of direction, whatever the vectors' lengths. A near zero means the end and base
    // normals are parallel or empty, and the test then says nothing.
    if (K::Length(A) > EndCutDetail::kZero && K::Length(D) <= EndCutDetail::kZero * scale)
        ERROR_raise(__FILE__, __LINE__, EndCutDetail::kTiltOrShearFailed, nullptr);
    EndCutDetail::Copy(B, minusB);
    EndCutDetail::Negate(minusB);
    double t = VEC3_angle_between(minusB, D, A);
    // Angles above half a turn become negative turns, so 330 degrees is stored as -30.
    if (t > M_PI) t -= 2 * M_PI;
    m_tiltAngle = t;

    double Q[3], R[3];
    // (D x E) x D equals E|D|^2 - D(D.E): the part of E square to D, which is the end normal once
    // tilted. Its length reaches |D|^2|E| at most, hence the scale in the test below. It vanishes
    // when D runs along E, as it does for a plane whose normal points up the profile.
    K::Cross(D, E, Q);
    K::Cross(Q, D, R);
    if (K::Length(A) > EndCutDetail::kZero && K::Length(E) > EndCutDetail::kZero &&
        K::Length(R) <= EndCutDetail::kZero * K::Length(D) * K::Length(D) * K::Length(E))
        ERROR_raise(__FILE__, __LINE__, EndCutDetail::kTiltOrShearFailed, nullptr);
    if (K::Dot(R, E) < -EndCutDetail::kZero) EndCutDetail::Negate(R);
    double s = VEC3_angle_between(R, P, B);
    // The angle is folded to at most half a turn and takes its sign from the shear face instead:
    // 350 degrees becomes 10, and -10 when the limit normal leans towards the shear face normal.
    if (s > M_PI) s = 2 * M_PI - s;
    if (K::Dot(m_shearFaceNormal, P) > EndCutDetail::kZero) s = -s;
    m_shearAngle = s;
}

// Reads a planar face or a datum plane into m_limitPlanePoint and m_limitPlaneNormal, in kernel
// units, and derives the angles from them. A null tag clears the plane and leaves the angles as
// they were given.
void EndCutData::SetPlaneData(unsigned planeTag) {
    m_limitPlane = planeTag;
    if (!planeTag) return;
    const double scale = Units::PartToKernel();
    tag_t faceRef = NULL_TAG, plane = NULL_TAG;
    if (OBJ_is_alive(planeTag)) faceRef = MOD_UI_ask_fref_of_disp_entity(planeTag);
    // A datum plane picked as a face is still a datum plane.
    if (faceRef && DATUM_is_a_datum_fref(faceRef, &plane)) faceRef = NULL_TAG;
    if (faceRef) {
        const tag_t face = K::Of(FACEREF_ask_face(faceRef));
        if (!face) RaiseHost(__LINE__, MODL_ERR_FACE_NOT_LOADED);
        double mid[3], midNormal[3], at[3], origin[3], x[3], y[3], z[3];
        QGP_FACE_GetMidFaceNormal(face, mid, midNormal);
        // The face is measured in kernel units but get_face_csys works in part units, so the mid
        // point is converted on the way in and the frame on the way out.
        Units::ToPart(mid, at);
        if (int code = get_face_csys(face, at, origin, x, y, z)) ERROR_raise(__FILE__, __LINE__, code, ERROR_decode(code));
        // The face's frame comes in part units, as a datum plane's does:
        // both are brought into kernel units alike.
        for (int i = 0; i < 3; ++i) {
            m_limitPlanePoint[i] = origin[i] * scale;
            m_limitPlaneNormal[i] = z[i] * scale;
        }
    } else {
        // A datum plane, or the datum feature that wraps one.
        double origin[3], normal[3], matrix[9];
        // Asking for the matrix doubles as the test whether the tag is a datum plane itself; if it
        // is not, it is taken as the feature and asked for its plane.
        if (!plane) plane = DPLANE_ask_matrix(planeTag, matrix) ? planeTag : DATUM_ask_plane_of_feature(planeTag);
        if (!plane || !DPLANE_ask(plane, origin, normal) || !DPLANE_ask_matrix(plane, matrix))
            RaiseHost(__LINE__, MODL_ERR_NOT_A_PLANE);
        for (int i = 0; i < 3; ++i) {
            m_limitPlanePoint[i] = origin[i] * scale;
            // The last three entries of the matrix are the plane's normal. The unit factor changes
            // its length here, which the normalising below takes out again.
            m_limitPlaneNormal[i] = matrix[6 + i] * scale;
        }
    }
    // A plane has no preferred side, so its normal is turned to the side the end faces. Without
    // this the angles could come out half a turn away. A normal square to the end face is left as
    // it is.
    if (K::Dot(m_limitPlaneNormal, m_sideFaceNormal) < -EndCutDetail::kZero) EndCutDetail::Negate(m_limitPlaneNormal);
    double unit[3];
    QG_VECTOR_normalise(m_limitPlaneNormal, unit);
    EndCutDetail::Copy(unit, m_limitPlaneNormal);
    SetTiltAndShearFromPlane();
}

// Lets a planar limit face be treated as a plane, which avoids building a sheet. It returns true
// once it has filled the plane data and the angles, and false, with nothing changed, for a dead or
// curved face. Point and normal come straight from the kernel, so no unit factor applies.
bool EndCutData::SetLimitDataFromPlanarFace(int kernelFace) {
    const tag_t face = static_cast<tag_t>(kernelFace);
    if (!K::Alive(face)) return false;
    tag_t surf = NULL_TAG;
    logical sense = 1;
    // The sense is not used further: the normal's side is settled by comparing it with the end
    // face, not by how the face lies on its surface.
    QG_FACE_ask_oriented_surf(face, &surf, &sense);
    if (K::ClassOf(surf) != QG_CLASS_plane) return false;
    // The plane's location and axis: its point at the origin of its
    // parameters and its unit normal.
    double p[9], normal[3];
    QG_SURF_eval_with_normal(surf, 0, 0, 0, 0, 0, p, normal);
    EndCutDetail::Copy(p, m_limitPlanePoint);
    EndCutDetail::Copy(normal, m_limitPlaneNormal);
    if (K::Dot(m_limitPlaneNormal, m_sideFaceNormal) < -EndCutDetail::kZero) EndCutDetail::Negate(m_limitPlaneNormal);
    SetTiltAndShearFromPlane();
    // Moving the tag from object to plane is what sends ApplyEndTreatments down the plane route.
    // TrimToPlane tests the tag only for being set and works from the stored point and normal.
    m_limitPlane = m_limitObject;
    m_limitObject = NULL_TAG;
    return true;
}

// Decides how a picked limit is used. Solid body entities go through the sheet builders, anything
// else through SetPlaneData. A limit that becomes a sheet is extended so that it reaches past the
// profile, stored as m_limitingSheet, and then gives the angles.
void EndCutData::SetLimitObjectData(unsigned objectTag) {
    m_limitObject = objectTag;
    if (!objectTag) return;
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(objectTag, &type, &subtype);
    tag_t sheet = NULL_TAG;
    if (type == OBJ_TYPE_SOLID_BODY && subtype == OBJ_SUBTYPE_BODY) {
        sheet = static_cast<tag_t>(CreateLimitingSheetFromBody(objectTag));
    } else if (type == OBJ_TYPE_SOLID_BODY && subtype == OBJ_SUBTYPE_FACE) {
        sheet = static_cast<tag_t>(CreateLimitingSheetFromFace(objectTag));
    } else {
        SetPlaneData(objectTag);
        m_limitObject = NULL_TAG;
    }
    // No sheet is the normal outcome for a plane or planar face, whose point, normal and angles
    // are already set.
    if (!sheet) return;

    try {
        double normal[3], noReference[3];
        // The plane through the side edge start, square to this vector, slices along the profile.
        // Boundary edges of the sheet that meet it are those above and below the profile, where
        // more reach is needed.
        K::Cross(m_sideFaceNormal, m_baseFaceNormal, normal);
        EndCutDetail::Copy(m_sideFaceNormal, noReference);
        std::vector<tag_t> laminar;
        for (tag_t e : K::BodyEdges(sheet))
            if (K::EdgeFaces(e).size() == 1) laminar.push_back(e);
        std::vector<tag_t> chosen;
        if (K::Length(normal) > EndCutDetail::kZero) {
            tag_t plane = SHIP_ENDCUT_UTILS_create_plane(m_sideEdgeStart, normal, noReference);
            try {
                for (tag_t e : laminar) {
                    int result = 0;
                    QG_range_2_t range{};
                    tag_t curve = NULL_TAG;
                    QG_EDGE_ask_curve(e, &curve);
                    if (!curve) continue;
                    QG_GEOM_range_o_t options{};
                    options.o_t_version = 1;
                    // The search is held to the stretch of curve the edge covers. The curve under
                    // a straight edge is an endless line, which would meet the plane far outside
                    // the edge and choose it wrongly.
                    options.have_limit[0] = 1;
                    QG_INTERVAL_t interval{};
                    QG_EDGE_find_interval(e, &interval);
                    options.limit[0][0] = interval.value[0];
                    options.limit[0][1] = interval.value[1];
                    QG_GEOM_range(curve, plane, &options, &result, &range);
                    if (result == QG_range_result_found && range.distance <= EndCutDetail::kZero) chosen.push_back(e);
                }
            } catch (...) {
                EndCutDetail::DeleteIfAlive(plane);
                throw;
            }
            EndCutDetail::DeleteIfAlive(plane);
        }
        // When no boundary edge meets the plane, the whole boundary is extended instead.
        if (chosen.empty()) chosen = laminar;
        if (!chosen.empty()) {
            QG_BODY_extend_o_t options{1, QG_extend_bound_distance, m_height, NULL_TAG};
            EndCutDetail::KernelReport report;
            try {
                QG_BODY_extend(sheet, static_cast<int>(chosen.size()), chosen.data(), &options, &report.tracking,
                               &report.results);
            } catch (Error::Exception& e) {
                e.SetLocation(__FILE__, __LINE__);
                throw;
            }
        }
    } catch (Error::Exception& e) {
        e.SetLocation(__FILE__, __LINE__);
        EndCutDetail::DeleteIfAlive(sheet);
        throw;
    }
    // The old sheet goes only once the new one is complete, so a failed extension leaves
    // m_limitingSheet as it was. A sheet this record does not own is just forgotten.
    if (m_ownsLimitingSheet) EndCutDetail::DeleteIfAlive(m_limitingSheet);
    m_limitingSheet = sheet;
    m_ownsLimitingSheet = true;
    m_limitFaces.clear();
    // One entry for each sheet face, in the sheet's face order: the entity that face was copied
    // from.
    for (tag_t f : K::BodyFaces(sheet)) m_limitFaces.push_back(SHIP_ENDCUT_ATTR_ask_source_entity(f));
    SetTiltAndShearFromLimitObject();
}

// Zero has two meanings: the face was planar and has been stored as a plane, or no sheet could be
// made. In the first case m_limitObject has been cleared on the way.
int EndCutData::CreateLimitingSheetFromFace(unsigned hostFace) {
    const tag_t face = K::Of(hostFace);
    if (SetLimitDataFromPlanarFace(static_cast<int>(face))) return 0;
    if (!K::Alive(face)) return 0;
    std::vector<tag_t> sheets;
    EndCutDetail::MakeSheetsFromFaces({face}, sheets);
    // One face has to give one sheet. Any other result is deleted here, since nobody else would
    // hold the tags.
    if (sheets.size() == 1) return static_cast<int>(sheets.front());
    EndCutDetail::DeleteAllAlive(sheets);
    return 0;
}

// Returns the one sheet of the body that the profile is to end on, owned by the caller, or zero. A
// sheet body is used whole; a solid is first split into its two sides.
int EndCutData::CreateLimitingSheetFromBody(unsigned hostBody) {
    const tag_t body = K::Of(hostBody);
    if (!K::Alive(body)) return 0;
    int type = 0;
    QG_BODY_ask_type(body, &type);
    if (type == QG_BODY_type_sheet) {
        const std::vector<tag_t> hostFaces = BODY_ask_faces(hostBody);
        // A sheet with one face takes the face route, so that a flat one still ends up as a plane.
        if (hostFaces.size() == 1) return CreateLimitingSheetFromFace(hostFaces.front());
        std::vector<tag_t> sheets;
        EndCutDetail::MakeSheetsFromFaces(K::BodyFaces(body), sheets);
        if (sheets.size() == 1) return static_cast<int>(sheets.front());
        EndCutDetail::DeleteAllAlive(sheets);
        return 0;
    }

    const std::vector<tag_t> hostFaces = BODY_ask_faces(hostBody);
    int sheets[2] = {0, 0};
    CreateTrimBodies(static_cast<int>(hostFaces.size()), hostFaces.data(), sheets);
    tag_t first = static_cast<tag_t>(sheets[0]), second = static_cast<tag_t>(sheets[1]);
    // Both sides are needed to choose between them; a single one is deleted rather than used.
    if (!first || !second) {
        EndCutDetail::DeleteIfAlive(first);
        EndCutDetail::DeleteIfAlive(second);
        return 0;
    }
    double d[2] = {0, 0};
    bool inFront[2] = {false, false};
    const tag_t both[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        int result = 0;
        QG_range_1_t range{};
        QG_TOPOL_range_vector(both[i], m_sideEdgeStart, nullptr, &result, &range);
        double v[3];
        EndCutDetail::Sub(range.end.vector, m_sideEdgeStart, v);
        d[i] = range.distance;
        // A side counts as in front when its nearest point lies ahead of the end face, in the
        // direction the end faces.
        inFront[i] = K::Dot(v, m_sideFaceNormal) > EndCutDetail::kZero;
    }
    bool keepFirst;
    // With a side still ahead, the profile runs up to the nearer one: distances 40 and 55 keep the
    // first. With neither ahead, the end has already passed both, and the side farther back is the
    // one the profile meets first: 40 and 55 keep the second.
    if (inFront[0] || inFront[1]) keepFirst = d[0] < d[1] - EndCutDetail::kZero;  // the nearer, the second on a tie
    else keepFirst = !(d[1] > d[0] + EndCutDetail::kZero);                         // the farther, the first on a tie
    EndCutDetail::DeleteIfAlive(keepFirst ? second : first);
    return static_cast<int>(keepFirst ? first : second);
}

namespace {

// Whether the face lies in front of the faces: every vertex of the face
// lies on the outer side of the list face nearest the face's first vertex.
bool LiesInFront(tag_t face, const std::vector<tag_t>& faces) {
    // An empty group takes no face, so a body without molding faces does not gather the others
    // there.
    if (faces.empty()) return false;
    std::vector<tag_t> vertices = K::List(QG_FACE_ask_vertices, face);
    if (vertices.empty()) return false;
    double normal[3] = {0, 0, 0};
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        tag_t point = NULL_TAG;
        double at[3];
        QG_VERTEX_ask_point(vertices[i], &point);
        QG_POINT_ask(point, at);
        int result = 0;
        QG_range_array_1_t range{};
        QG_TOPOL_range_array_vector(static_cast<int>(faces.size()), faces.data(), at, nullptr, &result, &range);
        if (result != QG_range_result_found) return false;
        // The normal is taken once, at the first vertex, and judges every later vertex, while the
        // nearest point is found anew for each. A vertex lying on the list faces counts as in
        // front.
        if (i == 0)
            EndCutDetail::NormalNear(faces[static_cast<std::size_t>(range.index)], range.range.end.vector, normal);
        double v[3];
        EndCutDetail::Sub(at, range.range.end.vector, v);
        if (K::Dot(v, normal) < -EndCutDetail::kZero) return false;
    }
    return true;
}

}  // namespace

// Sorts the faces of a solid into its two sides and makes a sheet of each. The caller must pass
// both entries as zero, because an entry is written only when its sheet was made.
void EndCutData::CreateTrimBodies(int count, const unsigned hostFaces[], int sheets[2]) {
    const std::string identifier = Ship::CustomerDefault("PMAN_Ship_Feature_Identifier_End_Cut");
    bool topOrBase = false;
    std::vector<tag_t> molding, opposing, others;
    for (int i = 0; i < count; ++i) {
        const tag_t host = hostFaces[i];
        // Top and base faces join the two sides to each other. Leaving them out lets the rest fall
        // apart into separate sheets.
        if (SHIP_UTILS_HasAttributeValue(host, "MK_TYPE", "TOPLINE", false) ||
            SHIP_UTILS_HasAttributeValue(host, "MK_TYPE", "BASELINE", false)) {
            topOrBase = true;
            continue;
        }
        // Faces cut by an earlier end cut carry this identifier in VUZ_TYPE and belong to neither
        // side. With no identifier configured the test is skipped, as an empty text names no
        // feature.
        if (!identifier.empty() && SHIP_UTILS_HasAttributeValue(host, "VUZ_TYPE", identifier.c_str(), false)) continue;
        const tag_t face = K::Of(host);
        if (!face) continue;
        if (SHIP_UTILS_HasAttributeValue(host, "MK_TYPE", "MOLDINGLINE", false)) molding.push_back(face);
        else if (SHIP_UTILS_HasAttributeValue(host, "MK_TYPE", "OPPOSINGMOLDINGLINE", false)) opposing.push_back(face);
        else others.push_back(face);
    }

    if (topOrBase) {
        std::vector<tag_t> all = molding;
        all.insert(all.end(), opposing.begin(), opposing.end());
        all.insert(all.end(), others.begin(), others.end());
        std::vector<tag_t> made;
        EndCutDetail::MakeSheetsFromFaces(all, made);
        // Two sheets are the two sides, whatever their labels; they come in no molding or opposing
        // order, so the caller must choose by position.
        if (made.size() == 2) {
            sheets[0] = static_cast<int>(made[0]);
            sheets[1] = static_cast<int>(made[1]);
            return;
        }
        // With three or more pieces nothing tells which two are the sides, so the trim fails.
        if (made.size() >= 3) {
            EndCutDetail::DeleteAllAlive(made);
            ERROR_raise(__FILE__, __LINE__, EndCutDetail::kTrimToBodyFailed, nullptr);
        }
        EndCutDetail::DeleteAllAlive(made);
        // Unlabelled faces are compared with the labelled ones alone. Using the growing lists
        // would make the result depend on the order of the faces. A face in front of neither group
        // is dropped.
        const std::vector<tag_t> moldingBefore = molding, opposingBefore = opposing;
        for (tag_t f : others) {
            if (LiesInFront(f, moldingBefore)) molding.push_back(f);
            else if (LiesInFront(f, opposingBefore)) opposing.push_back(f);
        }
    }

    if (!molding.empty() && !opposing.empty()) {
        std::vector<tag_t> made;
        EndCutDetail::MakeSheetsFromFaces(molding, made);
        if (made.size() == 1) sheets[0] = static_cast<int>(made[0]);
        EndCutDetail::MakeSheetsFromFaces(opposing, made);
        // The opposing sheet is looked for at the second place, behind the molding one. Both
        // entries get filled only if the first call made one sheet and the two calls made two in
        // all.
        if (made.size() == 2) sheets[1] = static_cast<int>(made[1]);
        // Sheets that became neither are not kept.
        for (tag_t s : made)
            if (static_cast<int>(s) != sheets[0] && static_cast<int>(s) != sheets[1]) {
                tag_t doomed = s;
                EndCutDetail::DeleteIfAlive(doomed);
            }
    }
}

// A curved limit has no single plane, so the face and point where the profile meets it stand in
// for one: their normal and position fill the limit plane data, from which the angles follow. If
// no such point is found, the angles stay as given.
void EndCutData::SetTiltAndShearFromLimitObject() {
    const std::vector<tag_t> sheetFaces = K::BodyFaces(m_limitingSheet);
    if (sheetFaces.empty() || !m_baseFace) return;
    int result = 0;
    QG_range_array_2_t range{};
    QG_TOPOL_range_array(static_cast<int>(sheetFaces.size()), sheetFaces.data(), 1, &m_baseFace, nullptr, &result,
                         &range);
    // Index and end point with subscript 0 belong to the sheet's side of the pair, the base face
    // being the second.
    if (result != QG_range_result_found) return;
    tag_t face = sheetFaces[static_cast<std::size_t>(range.index[0])];
    double point[3];
    EndCutDetail::Copy(range.range.ends[0].vector, point);

    if (range.range.distance > EndCutDetail::DistanceTolerance()) {
        // The limit does not reach the base: look along the profile instead.
        double direction[3];
        EndCutDetail::Normalised(m_sideFaceNormal, direction);
        tag_t line = NULL_TAG, wire = NULL_TAG;
        try {
            QG_LINE_create(m_sideEdgeStart, direction, &line);
        } catch (Error::Exception& e) {
            e.Acknowledge();
            line = NULL_TAG;
        }
        if (!line) {
            // A missing line is noted in the log but does not stop the cut, since the angles given
            // by the user still hold.
            ERROR_note(__FILE__, __LINE__, 0, "Failed to Infer tilt and shear angles from the limiting object.\n");
            return;
        }
        try {
            // The line as a wire long enough to cross any limit of the ship.
            const double reach = 1000.0 * (1.0 + m_height + m_width);
            QG_INTERVAL_t interval{{-reach, reach}};
            QG_CURVE_make_wire_body(1, &line, &interval, nullptr, &wire, nullptr, nullptr, nullptr);
            int found = 0;
            QG_range_array_2_t toLine{};
            QG_TOPOL_range_array(static_cast<int>(sheetFaces.size()), sheetFaces.data(), 1, &wire, nullptr, &found,
                                 &toLine);
            if (found == QG_range_result_found) {
                face = sheetFaces[static_cast<std::size_t>(toLine.index[0])];
                EndCutDetail::Copy(toLine.range.ends[0].vector, point);
            }
        } catch (...) {
            EndCutDetail::DeleteIfAlive(wire);
            EndCutDetail::DeleteIfAlive(line);
            throw;
        }
        EndCutDetail::DeleteIfAlive(wire);
        EndCutDetail::DeleteIfAlive(line);
    }

    EndCutDetail::NormalNear(face, point, m_limitPlaneNormal);
    // Afterwards the stored normal points the way the end faces and the sheet itself the opposite
    // way. One of the two is turned, never both, and ApplyOffset relies on this when it negates
    // the offset.
    if (K::Dot(m_limitPlaneNormal, m_sideFaceNormal) < -EndCutDetail::kZero) EndCutDetail::Negate(m_limitPlaneNormal);
    else QG_BODY_reverse_orientation(m_limitingSheet);
    K::Unitise(m_limitPlaneNormal, EndCutDetail::kZero);
    EndCutDetail::Copy(point, m_limitPlanePoint);
    SetTiltAndShearFromPlane();
}

// Slides the end face until it lies on the limit plane. One vertex is enough, because tilt and
// shear have already made the face parallel to the plane.
void EndCutData::TrimToPlane() {
    if (!m_limitPlane || !K::Alive(m_sideFace)) return;
    std::vector<tag_t> vertices = K::List(QG_FACE_ask_vertices, m_sideFace);
    if (vertices.empty()) return;
    tag_t point = NULL_TAG;
    double v[3], diff[3];
    QG_VERTEX_ask_point(vertices.front(), &point);
    QG_POINT_ask(point, v);
    EndCutDetail::Sub(v, m_limitPlanePoint, diff);
    const double length = K::Length(m_limitPlaneNormal);
    if (length <= EndCutDetail::kZero) return;
    // The distance is signed and holds for a normal of any length. A vertex 12 beyond the plane
    // gives d = 12, and the face is moved by -12.
    const double d = K::Dot(diff, m_limitPlaneNormal) / length;
    SHIP_ENDCUT_UTILS_translate_faces(1, &m_sideFace, -d, m_limitPlaneNormal);
}

// Moves the sheet when there is one, otherwise the end face. The sheet's normals point back at the
// profile, so an offset of 5 becomes -5 on the sheet and shifts the limit the same way as 5 along
// the end face normal.
void EndCutData::ApplyOffset() {
    if (std::fabs(m_offset) <= EndCutDetail::kZero || !K::Alive(m_sideFace)) return;
    if (K::Alive(m_limitingSheet)) {
        QG_BODY_offset_o_t options{1, EndCutDetail::DistanceTolerance()};
        EndCutDetail::KernelReport report;
        try {
            QG_BODY_offset(m_limitingSheet, -m_offset, &options, &report.tracking, &report.results);
        } catch (Error::Exception& e) {
            e.SetLocation(__FILE__, __LINE__);
            throw;
        }
    } else {
        SHIP_ENDCUT_UTILS_translate_faces(1, &m_sideFace, m_offset, m_sideFaceNormal);
    }
}

// Lengthens the profile until it passes through the limit and then cuts it off there. New faces
// are added to outputFaces, and the side face and edge are replaced by ones on the new end if the
// cut removed them.
void EndCutData::TrimToLimitObject(std::vector<tag_t>& outputFaces) {
    const tag_t body = BodyOf(m_sideFace);
    auto distanceTo = [this](tag_t topol) {
        int result = 0;
        QG_range_2_t range{};
        QG_TOPOL_range(m_limitingSheet, topol, nullptr, &result, &range);
        return range.distance;
    };
    const double d1 = distanceTo(m_sideFace), d2 = distanceTo(m_sideEdge);
    // Three times the larger distance, and three times the height if that is still less than the
    // height. Distances 20 and 50 give 150; with a height of 200 the end moves 600. A shorter move
    // could leave part of the end short of the sheet and the cut incomplete.
    double e = d1 < d2 - EndCutDetail::kZero ? 3 * d2 : 3 * d1;
    if (e < m_height - EndCutDetail::kZero) e = 3 * m_height;

    QG_BODY_offset_o_t options{1, EndCutDetail::DistanceTolerance()};
    EndCutDetail::KernelReport offsetReport, sectionReport;
    tag_t cutter = NULL_TAG;
    int n = 0;
    tag_t* kept = nullptr;
    try {
        QG_FACE_offset(1, &m_sideFace, &e, &options, &offsetReport.tracking, &offsetReport.results);
        // Listed after the lengthening and before the cut, so that a face not in the list must
        // come from the cut.
        const std::vector<tag_t> before = K::BodyFaces(body);
        // The section uses up its cutter, so a copy is given and m_limitingSheet lives on.
        QG_ENTITY_copy(m_limitingSheet, &cutter);
        QG_section_o_t sectionOptions{1, EndCutDetail::DistanceTolerance()};
        QG_BODY_section_with_sheet(body, cutter, &sectionOptions, &n, &kept, &sectionReport.tracking);
        cutter = NULL_TAG;  // consumed
        std::vector<tag_t> bodies = K::Take(n, kept);
        // The list has been taken over; clearing the pointer keeps the handler below from freeing
        // it a second time.
        kept = nullptr;
        const bool sideGone = !K::Alive(m_sideFace), edgeGone = !K::Alive(m_sideEdge);
        for (tag_t f : K::BodyFaces(body)) {
            if (std::find(before.begin(), before.end(), f) != before.end()) continue;
            outputFaces.push_back(f);
            // The record is moved to the new end only when both old entities are gone. The face
            // that shares an edge with the base face is the one that keeps the same relation of
            // side face, side edge and base face.
            if (sideGone && edgeGone && K::Alive(m_baseFace)) {
                std::vector<tag_t> common = K::CommonEdges(m_baseFace, f);
                if (!common.empty()) {
                    m_sideEdge = common.front();
                    m_sideFace = f;
                }
            }
        }
        // Pieces beyond the limit that fell away from the profile go.
        for (tag_t b : bodies)
            if (b != body) EndCutDetail::DeleteIfAlive(b);
    } catch (Error::Exception& ex) {
        ex.SetLocation(__FILE__, __LINE__);
        SM_free(kept);
        EndCutDetail::DeleteIfAlive(cutter);
        throw;
    }
}

// Gives each new end face a label that follows the limit face it came from, so the label does not
// depend on the order of the faces.
void EndCutData::LabelLimitFaces(const std::vector<tag_t>& faces, const FEATURE_RECORD* record) const {
    int number = 6000;
    for (tag_t face : faces) {
        if (!K::Alive(face)) continue;
        const tag_t source = SHIP_ENDCUT_ATTR_ask_source_entity(face);
        if (source && K::Alive(source)) {
            const int n = FREF_ask_face_label_of_face(source, nullptr, nullptr);
            // A source face labelled 12 gives 6012. A source without a label of its own keeps the
            // number of the face before, and a face without a live source goes back to 6000.
            if (n >= 0) number = 6000 + n;
        } else {
            number = 6000;
        }
        FREF_set_face_label_of_face(face, record, number);
    }
}

}  // namespace Ship
}  // namespace Vemo
