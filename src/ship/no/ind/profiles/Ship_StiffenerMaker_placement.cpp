// The stiffener maker's placement: the faces, body or datum plane a stiffener
// stands on (or the thickness faces an edge reinforcement covers) made into
// one kernel sheet, oriented, offset and extended for the later steps.
#include <cmath>
#include <map>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_face_roles.h"
#include "ship/no/ind/core/ship_utils_faces.h"
#include "ship/no/ind/core/Ship_UtilsSolids.h"
#include "ship/no/ind/profiles/Ship_StiffenerMaker.h"
#include "ship/no/ind/profiles/Ship_StiffenerMaker_internal.h"
#include "vemo/body_topology.h"
#include "vemo/exp.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/ship_plate_info.h"
#include "vemo/ustring.h"
#include "vemo/error.h"
#include "vemo/face_label.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/kernel_qgp.h"
#include "vemo/modeling.h"
#include "vemo/occurrence.h"
#include "vemo/sc.h"
#include "vemo/sc_loop.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace SM = StiffenerMakerDetail;

// Fills m_placementFaceSet with the faces the sheet will be built from. Kernel faces already held
// in m_qgPlacementGeometry take precedence, and the set then stays untouched. A placement of no
// recognised class adds nothing, and CreatePlacementQgSheetBody later raises kMissingPlacement for
// the empty set.
void StiffenerMaker::PopulatePlacementFaceSet() {
    if (!m_qgPlacementGeometry.empty()) return;
    if (m_type == JA_STIFFENER_BUILDER_types_EdgeReinforcement) {
        if (!SHIP_UTILS_isTagSubClass(m_pathGeometry, SC_sectionClassId)) SM::Raise(__LINE__, SM::kInvalidPath);
        int n = 0;
        tag_t* faces = SHIP_UTILS_get_thickness_faces_from_section(m_pathGeometry, &n);
        for (int i = 0; i < n; ++i) m_placementFaceSet.insert(faces[i]);
        SM_free(faces);
        for (tag_t member : SC_section_ask_all_members(m_pathGeometry)) {
            if (!SHIP_UTILS_isTagSubClass(member, EDGE_REFERENCEClassId)) continue;
            // The value 1 marks the kernel edge as a guide edge. ExtendPlacementPerimeter looks
            // for this mark on the sheet's edges to decide which of them to extend, so without it
            // an edge reinforcement's sheet would not grow.
            AddStiffenerQgAttr(TOPOL_ask_kernel_entity(EDGEREF_ask_edge(member)), kGuideEdge, 1);
        }
        return;
    }
    tag_t placement = m_placementGeometry;
    // Class tests and face queries work on the prototype. The datum plane branch keeps the tag as
    // it was given, which is also the tag CreatePlacementQgSheetBody tests and builds from.
    if (placement && OCC_is_occurrence(placement)) placement = OCC_ask_prototype(placement);
    if (SHIP_UTILS_isTagSubClass(placement, SC_collectorClassId)) {
        for (tag_t face : SC_ask_faces(placement)) m_placementFaceSet.insert(face);
    } else if (SM::IsDatumPlane(m_placementGeometry)) {
        m_placementFaceSet.insert(m_placementGeometry);
    } else if (SHIP_UTILS_isTagSubClass(placement, Vemo::Solid::BodyClassId)) {
        m_placementFaceSet = SHIP_UTILS_FindOrvoFacesUsingOrvoOrQgAttributes(placement, "MK_TYPE", "RAREVIRE/MK_TYPE",
                                                                             "MOLDINGLINE", false);
    }
}

// Stores the smallest plate thickness among the placement faces, for use in the reverse-side
// offsets. Faces that yield no thickness are passed over; if none yields one, the member keeps its
// earlier value. With faces of 12, 10 and one unknown, the result is 10.
void StiffenerMaker::ReadPlacementFaceThickness() {
    if (m_type != JA_STIFFENER_BUILDER_types_Stiffener) return;
    if (SM::IsDatumPlane(m_placementGeometry)) {
        m_placementFaceThickness = 0.0;
        return;
    }
    PART_part* work = CONTEXT_ask_work_part();
    bool have = false;
    double smallest = 0.0;
    for (tag_t face : m_placementFaceSet) {
        double value = 0.0;
        bool got = false;
        bool found = false;
        char *material = nullptr, *grade = nullptr;
        double thickness = 0.0;
        tag_t body = TOPOL_ask_body(face);
        // A face without a body gets status 1, so it takes the same route as a failed query and
        // falls back to the face attribute.
        const int status = body ? get_ship_plate_info_from_body(body, &found, &material, &grade, &thickness) : 1;
        // Only the number is used here. Both strings are released straight away, before any branch
        // or continue can skip it.
        SM_free(material);
        SM_free(grade);
        if (status == 0 && found) {
            value = thickness;
            got = true;
        } else {
            UString text;
            // The attribute holds expression text rather than a plain number, so it is evaluated
            // in the work part. Without a work part this source is unusable and the face is
            // skipped.
            if (SHIP_UTILS_GetAttributeValue(face, "PLATE_THICKNESS", &text) && work) {
                EXP_ask_value_of_exp_str(OM_ask_object_tag(work), text.utf8_str(), &value);
                got = true;
            }
        }
        if (!got) continue;
        // The first thickness found is taken whatever its size, because smallest starts at 0.0 and
        // would otherwise win against every positive value.
        if (!have || value < smallest - 1e-10) smallest = value;
        have = true;
    }
    if (have) m_placementFaceThickness = smallest;
}

// Builds the sheet, turns it to match the reference face, checks that it is smooth, then derives
// the planar and mounting offset flags. ApplyPlacementFaceOffset, ApplyFaceThicknessOffset and
// ExtendPlacementBodyToPathEnds depend on the sheet or on these flags, so this has to run before
// them.
void StiffenerMaker::CreatePlacementQgSheetBody() {
    const double tol = Tol();
    if (SM::IsDatumPlane(m_placementGeometry)) {
        m_placementSheetBody = MakeSheetFromDatumPlane(m_placementGeometry);
    } else {
        std::vector<tag_t> faces;
        tag_t referenceFace = NULL_TAG, reference = NULL_TAG;
        if (!m_qgPlacementGeometry.empty()) {
            faces = m_qgPlacementGeometry;
        } else {
            if (m_placementFaceSet.empty()) SM::Raise(__LINE__, SM::kMissingPlacement);
            for (tag_t face : m_placementFaceSet) faces.push_back(TOPOL_ask_kernel_entity(face));
            // This reference is a second way to find the same face again on the new sheet. It
            // exists only for host faces; with faces supplied as kernel tags it stays null and
            // only the position match below is available.
            reference = FACEREF_ask_reference_of_face(*m_placementFaceSet.begin());
        }
        // The first face decides which way the whole sheet points, so the order of supplied kernel
        // faces matters. It is also the face behind the reference above, since both come from the
        // start of the set.
        referenceFace = faces.front();
        FaceMap map;
        SortQgFacesByQgBody(std::set<tag_t>(faces.begin(), faces.end()), map);
        // Faces of a single body can be made into a sheet in one call. Faces of several bodies
        // need one sheet per body and then sewing.
        if (map.size() == 1) {
            std::vector<tag_t> all(map.begin()->second.begin(), map.begin()->second.end());
            QG_FACE_make_sheet_body(static_cast<int>(all.size()), all.data(), &m_placementSheetBody);
        } else {
            std::set<tag_t> sewn, unsewn;
            if (MakeSheetBodyFromFacesOfMultipleBodies(map, tol, sewn, unsewn) && !sewn.empty()) {
                // One sewn body becomes the placement and leaves the set, so that the clean-up
                // below deletes the other sewn and unsewn bodies but not this one. When nothing
                // was sewn, no sheet is assigned here and kPlacementNotG1 is raised.
                m_placementSheetBody = *sewn.begin();
                sewn.erase(sewn.begin());
            }
            std::vector<tag_t> rest(sewn.begin(), sewn.end());
            rest.insert(rest.end(), unsewn.begin(), unsewn.end());
            SM::DeleteLive(rest);
        }
        if (!m_placementSheetBody) SM::Raise(__LINE__, SM::kPlacementNotG1);

        // The sheet faces the way the reference face does.
        double refPoint[3], refNormal[3], normal[3];
        QGP_FACE_GetMidFaceNormal(referenceFace, refPoint, refNormal);
        bool haveNormal = false;
        for (tag_t face : SM::Faces(m_placementSheetBody)) {
            double p[3], n[3];
            QGP_FACE_GetMidFaceNormal(face, p, n);
            // A sheet face counts as the reference face when their mid points coincide within the
            // tolerance. If the face was given another extent on the sheet its mid point moves,
            // and the lookup by reference below takes over.
            if (SM::Distance(p, refPoint) <= tol) {
                for (int i = 0; i < 3; ++i) normal[i] = n[i];
                haveNormal = true;
                break;
            }
        }
        if (!haveNormal && reference) {
            tag_t face = SM::FaceOfReferenceOn(reference, m_placementSheetBody);
            if (face) {
                double p[3];
                QGP_FACE_GetMidFaceNormal(face, p, normal);
                haveNormal = true;
            }
        }
        // A negative dot product means the sheet looks the opposite way, for example -1 for
        // exactly opposed normals. If neither lookup found the face, the sheet keeps the
        // orientation it was made with.
        if (haveNormal && SM::Dot(normal, refNormal) < -1e-10) QG_BODY_reverse_orientation(m_placementSheetBody);

        const double atol = m_angularTolerance * SM::kDegree;
        for (tag_t edge : SM::Edges(m_placementSheetBody)) {
            // Smoothness is a question between two faces, so only edges with two fins are tested.
            // Boundary edges have one fin and are passed over.
            if (SM::Fins(edge).size() != 2) continue;
            logical smooth = 0;
            QG_EDGE_is_smooth(edge, atol, &smooth);
            if (!smooth) SM::Raise(__LINE__, SM::kPlacementNotG1);
        }
    }

    SBSM_UTIL_optimizeEdgesAndVerticesOfBendFaces(m_placementSheetBody);
    // The copy is taken after the edge clean-up and before any offset or extension, so it keeps
    // the sheet's initial shape while m_placementSheetBody is changed in place by later steps.
    QG_ENTITY_copy(m_placementSheetBody, &m_placementSheetCopy);
    // Holds only if each face lies on a plane surface; one face of another class clears it. A
    // datum plane's sheet goes through the same test.
    m_placementIsPlanar = true;
    for (tag_t face : SM::Faces(m_placementSheetBody)) {
        tag_t surf = NULL_TAG;
        logical same = 1;
        int surfClass = 0;
        QG_FACE_ask_oriented_surf(face, &surf, &same);
        QG_ENTITY_ask_class(surf, &surfClass);
        if (surfClass != QG_CLASS_plane) m_placementIsPlanar = false;
    }

    if (m_mountingMethod != JA_STIFFENER_BUILDER_MountingMethods_NoOffset &&
        m_type != JA_STIFFENER_BUILDER_types_EdgeReinforcement) {
        // The offset is dropped for an unreversed, planar, face-normal placement with a zero
        // mounting angle. Changing the angle to 15 there keeps m_applyMountingOffset and also sets
        // m_simpleMountingOffset. On a curved placement the offset is applied but is not marked
        // simple.
        m_applyMountingOffset = true;
        if (!m_faceReverseDirection && m_placementIsPlanar &&
            m_orientType == JA_STIFFENER_BUILDER_OrientationMethod_FaceNormal && std::fabs(m_mountingAngle) <= 1e-10)
            m_applyMountingOffset = false;
        if (m_applyMountingOffset && m_placementIsPlanar &&
            m_orientType == JA_STIFFENER_BUILDER_OrientationMethod_FaceNormal)
            m_simpleMountingOffset = true;
    }
}

// Groups faces under the body that owns them. The number of keys tells the caller whether sewing
// is needed, so null faces and faces without a body are left out and do not create an entry.
void StiffenerMaker::SortQgFacesByQgBody(const std::set<tag_t>& faces, FaceMap& map) {
    for (tag_t face : faces) {
        if (!face) continue;
        tag_t body = NULL_TAG;
        QG_FACE_ask_body(face, &body);
        if (body) map[body].insert(face);
    }
}

// Makes one sheet per source body and sews them together. The two result sets pass to the caller,
// which must keep or delete their bodies. A false return means the failure was acknowledged here
// and the intermediate sheets were deleted.
bool StiffenerMaker::MakeSheetBodyFromFacesOfMultipleBodies(const FaceMap& map, double tolerance,
                                                            std::set<tag_t>& sewnBodies,
                                                            std::set<tag_t>& unsewnBodies) {
    std::vector<tag_t> sheets;
    bool result = true;
    try {
        for (const auto& [body, faceSet] : map) {
            std::vector<tag_t> faces(faceSet.begin(), faceSet.end());
            // The host face's tag is written on the kernel face before the sheet is made. These
            // marks sit on the source bodies, so both the normal and the failing exit remove them
            // again.
            for (tag_t face : faces)
                if (tag_t host = TOPOL_ask_object_of_kernel(face)) AddStiffenerQgAttr(face, kHostFace, static_cast<int>(host));
            tag_t sheet = NULL_TAG;
            QG_FACE_make_sheet_body(static_cast<int>(faces.size()), faces.data(), &sheet);
            sheets.push_back(sheet);
        }
        QG_BODY_sew_bodies_o_t options{6, 0};
        int nSewn = 0, nUnsewn = 0;
        tag_t *sewn = nullptr, *unsewn = nullptr;
        QG_BODY_sew_bodies(static_cast<int>(sheets.size()), sheets.data(), tolerance, &options, &nSewn, &sewn,
                           &nUnsewn, &unsewn);
        for (int i = 0; i < nSewn; ++i) sewnBodies.insert(sewn[i]);
        for (int i = 0; i < nUnsewn; ++i) unsewnBodies.insert(unsewn[i]);
        SM_free(sewn);
        SM_free(unsewn);
    } catch (Vemo::Error::Exception& e) {
        std::vector<tag_t> doomed(unsewnBodies.begin(), unsewnBodies.end());
        // The single-body sheets are recorded as they are made, so a failure halfway through, or
        // in the sewing itself, still finds those already built.
        doomed.insert(doomed.end(), sheets.begin(), sheets.end());
        SM::DeleteLive(doomed);
        unsewnBodies.clear();
        DeleteOrvoFaceAttributeFromQgFaceSet(map);
        // The clean-up comes before this test so that it is done on both routes, whether the error
        // travels on or is turned into a false return.
        if (ERROR_should_be_reraised(e.askCode(), e.askKind())) throw;
        e.Acknowledge();
        return false;
    }
    DeleteOrvoFaceAttributeFromQgFaceSet(map);
    return result;
}

bool StiffenerMaker::DeleteOrvoFaceAttributeFromQgFaceSet(const FaceMap& map) {
    for (const auto& entry : map)
        for (tag_t face : entry.second)
            if (face) SM::DeleteAttributesOf(face, SM::kConstructionData);
    return true;
}

// Signed distance from the original faces to the stiffener's side, in model units. With thickness
// 10 and face offset 2, the reversed case without a mounting offset gives -(10 + 2) = -12, through
// the plate to its far side. Every other case gives 2; a reversed mounting offset is handled on a
// separate body by ApplyFaceThicknessOffset.
double StiffenerMaker::PlacementFaceOffset() const {
    if (m_faceReverseDirection && !m_applyMountingOffset) return -(m_placementFaceThickness + m_faceOffsetValue);
    return m_faceOffsetValue;
}

// Offsets the sheet in place and then widens it, so that later geometry still meets it.
// SetEdgeReinforcementOffset has to run first for its offset to count in the width.
void StiffenerMaker::ApplyPlacementFaceOffset() {
    if (!m_placementSheetBody) return;
    const double s = SM::Scale();
    OffsetSheet(m_placementSheetBody, PlacementFaceOffset() * s);
    // The extension is the sum of the possible sideways shifts plus 10 percent. With a path offset
    // of 20, a base line of 80, no edge offset and a distance tolerance of 0.01, it is 1.1 *
    // 100.02 = 110.022 before scaling. A datum plane's sheet is made at a fixed size and is not
    // extended.
    if (!SM::IsDatumPlane(m_placementGeometry))
        ExtendPlacementPerimeter(m_placementSheetBody, 1.1 * s *
                                                           (std::fabs(m_edgeReinforcementOffset) +
                                                            std::fabs(m_pathOffsetValue) + std::fabs(m_baseLineLength) +
                                                            2 * m_distanceTolerance));
}

// Moves the sheet's faces along their normals, changing the body itself; distance is in kernel
// units. Failure can arrive as an exception or as a status in the results, and both end as
// kOffsetFailed. The results are freed on each route before anything is raised.
void StiffenerMaker::OffsetSheet(tag_t body, double distance) {
    QG_BODY_offset_o_t options{12, Tol()};
    QG_RESULT_r_t results{};
    int status = 0;
    try {
        QG_BODY_offset(body, distance, &options, nullptr, &results);
        status = results.status;
    } catch (Vemo::Error::Exception& e) {
        QG_RESULT_r_f(&results);
        if (ERROR_should_be_reraised(e.askCode(), e.askKind())) throw;
        e.Acknowledge();
        SM::RaiseHost(__LINE__, SM::kOffsetFailed, e.askText().c_str());
    }
    QG_RESULT_r_f(&results);
    if (status != QG_local_status_ok) SM::RaiseHost(__LINE__, SM::kOffsetFailed, "offset status not ok");
}

// An edge with one fin bounds the sheet, either outside or around a hole. The loop type separates
// the two, and an unclear loop is counted as outer so that a real border is not missed.
bool StiffenerMaker::IsOuterPerimeterEdge(tag_t edge) {
    std::vector<tag_t> fins = SM::Fins(edge);
    if (fins.size() != 1) return false;
    tag_t loop = NULL_TAG;
    int type = 0;
    QG_FIN_ask_loop(fins[0], &loop);
    QG_LOOP_ask_type(loop, &type);
    return type == QG_LOOP_type_outer || type == QG_LOOP_type_likely_outer || type == QG_LOOP_type_unclear;
}

// Extends the body in place. An edge reinforcement grows only at its guide edges and the edges
// opposite them, other types along the whole outer border. Holes are left alone. A distance of
// practically zero, or no matching edge, changes nothing.
void StiffenerMaker::ExtendPlacementPerimeter(tag_t body, double distance) {
    if (!body || std::fabs(distance) <= 1e-10) return;
    std::vector<tag_t> edges;
    for (tag_t edge : SM::Edges(body)) {
        if (m_type == JA_STIFFENER_BUILDER_types_EdgeReinforcement) {
            int guide = 0;
            if (!GetStiffenerQgAttr(edge, kGuideEdge, guide)) continue;
            // The mark is used once: after it is removed, a further call on this body no longer
            // picks the edge as a guide edge.
            DeleteStiffenerQgAttrs(edge);
            edges.push_back(edge);
            std::vector<tag_t> faces = SM::EdgeFaces(edge);
            if (faces.empty()) continue;
            double gap = 0, v[3];
            // Only the returned edge matters here; gap and v are filled because the function
            // requires them. A null result, as for a face whose loop has no facing edge, leaves
            // just the guide edge to extend.
            tag_t opposite = FindOppositeEdgeOfFace(Tol(), faces[0], edge, gap, v);
            if (opposite) edges.push_back(opposite);
        } else if (IsOuterPerimeterEdge(edge)) {
            edges.push_back(edge);
        }
    }
    if (edges.empty()) return;
    QG_BODY_extend_o_t options{9, QG_extend_bound_distance, distance, NULL_TAG};
    QG_RESULT_r_t results{};
    try {
        QG_BODY_extend(body, static_cast<int>(edges.size()), edges.data(), &options, nullptr, &results);
    } catch (Vemo::Error::Exception& e) {
        QG_RESULT_r_f(&results);
        if (ERROR_should_be_reraised(e.askCode(), e.askKind())) throw;
        e.Acknowledge();
        if (e.askCode() == QG_ERROR_extend_failed) return;  // the sheet stays as it was
        SM::RaiseHost(__LINE__, SM::kExtendFailed, e.askText().c_str());
    }
    QG_RESULT_r_f(&results);
}

// Prepares a separate body for the mounting side and leaves m_placementSheetBody as it is. The
// copy starts from the sheet's current state, so earlier offsets are already contained in it.
void StiffenerMaker::ApplyFaceThicknessOffset() {
    if (!m_placementSheetBody) return;
    QG_ENTITY_copy(m_placementSheetBody, &m_mountingPlacementBody);
    const double s = SM::Scale();
    if (m_applyMountingOffset)
        ExtendPlacementPerimeter(m_mountingPlacementBody, std::fabs(m_baseLineLength) * s + 2 * Tol());
    // The distance is measured from a sheet that already carries the face offset. With thickness
    // 10, face offset 2 and a mounting offset, the sheet stands at 2; moving the copy by -(4 + 10)
    // = -14 puts it at -12, the position PlacementFaceOffset gives for the reversed case.
    if (m_faceReverseDirection)
        OffsetSheet(m_mountingPlacementBody, -(2 * m_faceOffsetValue + m_placementFaceThickness) * s);
}

// Returns a square sheet through the datum's point, or null when its point or direction cannot be
// read. The point is scaled to kernel units; the normal is a direction and needs no scaling, and
// the size 500.0 is passed unscaled.
tag_t StiffenerMaker::MakeSheetFromDatumPlane(tag_t object) {
    double point[3], normal[3];
    if (!DPLANE_ask_point(object, point) || !DPLANE_ask_direction(object, normal)) return NULL_TAG;
    const double s = SM::Scale();
    for (double& c : point) c *= s;
    tag_t body = NULL_TAG;
    int status = QGP_BODY_make_sheet_square(point, normal, 500.0, &body);
    if (status) ERROR_raise(__FILE__, __LINE__, status, nullptr);
    return body;
}

// Finds the nearest edge in the same loop that faces the given one. It returns null with distance
// and vector at zero when the edge is not on the face or no candidate remains. In a loop of three
// edges or fewer the others are all neighbours, so the result is null.
tag_t StiffenerMaker::FindOppositeEdgeOfFace(double limit, tag_t face, tag_t edge, double& distance,
                                             double vector[3]) {
    distance = 0.0;
    for (int i = 0; i < 3; ++i) vector[i] = 0.0;
    tag_t givenFin = NULL_TAG;
    for (tag_t fin : SM::Fins(edge)) {
        tag_t f = NULL_TAG;
        QG_FIN_ask_face(fin, &f);
        // An edge between two faces has a fin on each. The one on this face selects the loop to
        // search and the direction to compare against.
        if (f == face) givenFin = fin;
    }
    if (!givenFin) return NULL_TAG;
    tag_t loop = NULL_TAG;
    QG_FIN_ask_loop(givenFin, &loop);
    std::vector<tag_t> fins = SM::LoopFins(loop);
    std::size_t at = 0;
    while (at < fins.size() && fins[at] != givenFin) ++at;
    const std::size_t n = fins.size();
    double given[3];
    SM::FinMidTangent(givenFin, given);
    tag_t best = NULL_TAG;
    for (std::size_t k = 0; k < n; ++k) {
        // Neighbours touch the given edge at distance zero and would always win, so they are left
        // out. Adding n before subtracting 1 keeps the unsigned index from wrapping below zero
        // when at is 0.
        if (k == at || (n > 1 && (k == (at + 1) % n || k == (at + n - 1) % n))) continue;
        double t[3];
        SM::FinMidTangent(fins[k], t);
        // Fins run around the loop in one sense, so facing sides have opposed tangents. In a
        // rectangle with the given fin at index 0, fins 1 and 3 are neighbours and fin 2 gives -1
        // and is kept.
        if (SM::Dot(t, given) > 1e-10) continue;  // runs the same way
        tag_t other = NULL_TAG;
        QG_FIN_ask_edge(fins[k], &other);
        // The limit is the accuracy the distance is wanted to.
        QG_TOPOL_range_o_t options{3, QG_range_bound_none, 0.0, limit > 0 ? limit : 0.0, 0, 0};
        int result = 0;
        QG_range_2_t range{};
        QG_TOPOL_range(edge, other, &options, &result, &range);
        if (result != QG_range_result_found) SM::RaiseHost(__LINE__, MODL_ERR_KERNEL_QUERY, "edge distance");
        // A later edge must be closer by more than 1e-10, so among equal distances the first in
        // loop order stays.
        if (best && !(range.distance < distance - 1e-10)) continue;
        best = other;
        distance = range.distance;
        // The given edge was passed first to the range query, so the vector points from it to the
        // opposite edge. SetEdgeReinforcementOffset relies on this direction for its sign.
        for (int i = 0; i < 3; ++i) vector[i] = range.ends[1].vector[i] - range.ends[0].vector[i];
    }
    return best;
}

// --- the offset of an edge reinforcement -----------------------------------------

void StiffenerMaker::SetEdgeReinforcementOffset() {
    // The offset is the width of the thickness face, signed by the side it lies on. For a width of
    // 12, guide alignment gives 0, centre alignment gives 6 and the remaining alignment 12, each
    // before the sign.
    if (m_type != JA_STIFFENER_BUILDER_types_EdgeReinforcement) return;
    const auto center = JA_STIFFENER_BUILDER_EdgeReinforcementAlignmentMethod_Center;
    const auto guide = JA_STIFFENER_BUILDER_EdgeReinforcementAlignmentMethod_GuideEdge;
    // A flat bar aligned to an edge stands with its middle on it.
    if (m_sectionType == JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate && m_edgeReinforcementAlignment != center)
        m_anchorPoint = {-0.5 * m_plateHeightValue, 0.0, 0.0};
    if (m_edgeReinforcementAlignment == guide) {
        m_edgeReinforcementOffset = 0.0;
        return;
    }
    if (!SHIP_UTILS_isTagSubClass(m_pathGeometry, SC_sectionClassId) ||
        SC_section_ask_element_count(m_pathGeometry) < 1)
        SM::Raise(__LINE__, SM::kInvalidPath);
    std::vector<tag_t> first = SC_section_ask_members(m_pathGeometry, 0);
    if (first.empty() || !first.front()) SM::Raise(__LINE__, SM::kInvalidPath);

    // The guide edge: the edge the path names, or the sheet's edge the path
    // curve lies along.
    tag_t guideEdge = NULL_TAG;
    if (tag_t hostEdge = SC_ask_edge_of_member(first.front())) {
        guideEdge = TOPOL_ask_kernel_entity(hostEdge);
    } else if (m_placementSheetBody) {
        std::vector<tag_t> along;
        if (Utils::FindEdgesContainingCurve(SM::Edges(m_placementSheetBody), first.front(), along))
            guideEdge = along.front();
    }
    tag_t guideFace = NULL_TAG;
    if (guideEdge) {
        // A solid's edge borders two faces, and only the one belonging to the placement has the
        // width that is wanted. With kernel faces supplied, PopulatePlacementFaceSet leaves the
        // host set unfilled, so the last face of the edge is taken instead.
        std::vector<tag_t> faces = SM::EdgeFaces(guideEdge);
        if (!m_qgPlacementGeometry.empty()) {
            if (!faces.empty()) guideFace = faces.back();
        } else {
            for (tag_t face : faces)
                if (m_placementFaceSet.count(TOPOL_ask_object_of_kernel(face))) {
                    guideFace = face;
                    break;
                }
        }
    }
    if (!guideEdge || !guideFace) SM::Raise(__LINE__, SM::kInvalidPath);

    const double tol = Tol();
    double width = 0.0, across[3];
    // The returned edge is not needed, only width and across. If no opposite edge exists both are
    // zero, and the offset becomes zero.
    FindOppositeEdgeOfFace(tol, guideFace, guideEdge, width, across);
    double mid[3], tangent[3], normal[3];
    {
        tag_t curve = NULL_TAG;
        QG_EDGE_ask_curve(guideEdge, &curve);
        QG_INTERVAL_t interval{};
        QG_EDGE_find_interval(guideEdge, &interval);
        // The middle is taken in parameter, not in arc length. Any point on the edge would serve,
        // as it only needs a tangent and a normal at one common place.
        QG_CURVE_eval(curve, 0.5 * (interval.value[0] + interval.value[1]), 0, mid);
    }
    std::vector<SC_loop> loops = SC_loop::AskLoops(m_pathGeometry);
    if (loops.size() != 1) SM::Raise(__LINE__, SM::kInvalidPath);
    tag_t pathCurve = NULL_TAG;
    QG_INTERVAL_t pathInterval{};
    MakeQgCurveFromLoop(loops.front(), tol, pathCurve, pathInterval);
    m_qgEntitiesToDelete.insert(pathCurve);
    double t = 0.0, derivative[6];
    QGP_CURVE_closest_point(pathCurve, mid, &t, nullptr);
    QG_CURVE_eval(pathCurve, t, 1, derivative);
    // Entries 0 to 2 of the evaluation are the position and 3 to 5 the first derivative. The
    // derivative is not of unit length, which does no harm because only the sign of a dot product
    // is taken from it. It comes from the path, whose direction may differ from the edge curve's.
    for (int i = 0; i < 3; ++i) tangent[i] = derivative[3 + i];
    QGP_FACE_evaluate_normal(guideFace, mid, normal);

    // The width was measured in kernel units and the member is kept in model units;
    // ApplyPlacementFaceOffset scales it up again.
    m_edgeReinforcementOffset = width * SM::InverseScale();
    const double side[3] = {tangent[1] * normal[2] - tangent[2] * normal[1],
                            tangent[2] * normal[0] - tangent[0] * normal[2],
                            tangent[0] * normal[1] - tangent[1] * normal[0]};
    // The side vector is tangent cross normal. With tangent (1,0,0) and normal (0,0,1) it is
    // (0,-1,0), so a face stretching towards (0,5,0) gives -5 and a negative offset.
    if (SM::Dot(side, across) < -1e-10) m_edgeReinforcementOffset = -m_edgeReinforcementOffset;
    if (m_edgeReinforcementAlignment == center) m_edgeReinforcementOffset *= 0.5;
}

// --- the placement body reaching the path ends -----------------------------------

namespace {

// The unit tangent of a curve at a parameter.
void UnitTangent(tag_t curve, double t, double tangent[3]) {
    double p[3];
    QG_CURVE_eval_with_tangent(curve, t, 0, p, tangent);
}

// The parameter of a position on a curve, as the kernel's nearest point gives it.
double ParameterOf(tag_t curve, const double position[3]) {
    double t = 0.0;
    QGP_CURVE_closest_point(curve, position, &t, nullptr);
    return t;
}

}  // namespace

// Adds a strip to the sheet at each path end that lies beyond it, by sweeping the boundary edge
// the path crosses along the rest of the path. It returns true also when both ends already lie on
// the sheet. False means there was no need or no way to extend, and the sheet is unchanged.
bool StiffenerMaker::ExtendPlacementBodyToPathEnds() {
    // Apart from a mounting offset, only a smooth path over a curved placement needs this, and
    // only when the orientation does not come from a fixed vector.
    const bool curvedRun = m_pathWireBody && m_placementSheetBody &&
                           m_orientType != JA_STIFFENER_BUILDER_OrientationMethod_Vector && m_derivedPathIsG1 &&
                           !m_placementIsPlanar;
    if (!m_applyMountingOffset && !curvedRun) return false;
    // Nothing to extend along without a path wire and a sheet.
    if (!m_pathWireBody || !m_placementSheetBody) return false;
    const double tol = Tol();
    tag_t ends[2], startEdge, endEdge;
    FindOpenPathEnds(m_pathWireBody, ends[0], ends[1], startEdge, endEdge);
    // Strips are gathered for both ends and united once after the loop, so the second end is
    // measured against the original sheet. Until then this function owns them and deletes them on
    // each early exit.
    std::vector<tag_t> strips;
    try {
        for (tag_t vertex : ends) {
            QG_TOPOL_range_o_t rangeOptions{3, QG_range_bound_none, 0.0, tol, 0, 0};
            int result = 0;
            QG_range_2_t range{};
            QG_TOPOL_range(vertex, m_placementSheetBody, &rangeOptions, &result, &range);
            if (result != QG_range_result_found) break;
            if (range.distance <= tol) continue;  // the end lies on the sheet

            tag_t wire = NULL_TAG, copied = NULL_TAG;
            // The wire is cut further down, so the work is done on a copy and m_pathWireBody stays
            // whole. The tracked vertex identifies the same path end in the copy.
            CopyBodyTrackingVertex(vertex, m_pathWireBody, wire, copied);
            m_qgEntitiesToDelete.insert(wire);
            std::vector<tag_t> at = copied ? SM::VertexEdges(copied) : std::vector<tag_t>();
            tag_t edge = at.empty() ? NULL_TAG : at.front(), curve = NULL_TAG;
            if (edge) QG_EDGE_ask_curve(edge, &curve);
            if (!curve) {
                SM::DeleteLive(strips);
                return false;
            }
            double endPoint[3];
            {
                tag_t point = NULL_TAG;
                QG_VERTEX_ask_point(copied, &point);
                QG_POINT_ask(point, endPoint);
            }
            const double tEnd = ParameterOf(curve, endPoint);

            // The sheet's boundary edge the path leaves it through: the one
            // crossed nearest the path's end.
            tag_t crossing = NULL_TAG;
            double tBest = 0.0, cross[3] = {0, 0, 0};
            for (tag_t boundary : SM::Edges(m_placementSheetBody)) {
                if (!IsOuterPerimeterEdge(boundary)) continue;
                QG_range_2_t meet{};
                int found = 0;
                QG_TOPOL_range(edge, boundary, &rangeOptions, &found, &meet);
                if (found != QG_range_result_found || meet.distance > tol) continue;
                const double t = ParameterOf(curve, meet.ends[0].vector);
                // Closeness is compared by curve parameter. With the end at 10 and crossings at 2
                // and 8, the one at 8 wins; taking the one at 2 would sweep a strip over a stretch
                // that begins before the last crossing.
                if (crossing && !(std::fabs(tEnd - t) < std::fabs(tEnd - tBest) - 1e-10)) continue;
                if (meet.ends[1].type == QG_CLASS_vertex) {
                    // Touching a corner while running along the boundary is no way out.
                    tag_t boundaryCurve = NULL_TAG;
                    QG_EDGE_ask_curve(boundary, &boundaryCurve);
                    double tc[3], tf[3];
                    UnitTangent(curve, t, tc);
                    UnitTangent(boundaryCurve, ParameterOf(boundaryCurve, meet.ends[1].vector), tf);
                    // Both tangents have unit length, so an absolute dot product of 1 means the
                    // curves are parallel there, whichever way each runs.
                    if (std::fabs(std::fabs(SM::Dot(tc, tf)) - 1.0) <= 1e-10) continue;
                }
                crossing = boundary;
                tBest = t;
                for (int i = 0; i < 3; ++i) cross[i] = meet.ends[0].vector[i];
            }
            if (!crossing) {
                SM::DeleteLive(strips);
                return false;
            }

            // Cut the copied path where it leaves the sheet.
            tag_t cut = NULL_TAG, cutEdge = NULL_TAG;
            MakeVertexOnWireAtPoint(wire, tol, cross, cut, cutEdge);
            int nPieces = 0;
            tag_t* pieces = nullptr;
            QG_VERTEX_remove_edge(cut, cutEdge, &nPieces, &pieces);
            std::vector<tag_t> parts = SM::Take(nPieces, pieces);
            m_qgEntitiesToDelete.insert(parts.begin(), parts.end());

            // The boundary edge swept along the piece beyond the sheet.
            tag_t boundaryCurve = NULL_TAG;
            QG_INTERVAL_t boundaryInterval{};
            QG_EDGE_ask_geometry(crossing, 1, &boundaryCurve, nullptr, nullptr, &boundaryInterval, nullptr);
            tag_t profile = MakeQGWireBodyFromCurveAndInterval(boundaryCurve, boundaryInterval);
            m_qgEntitiesToDelete.insert(profile);
            tag_t beyond = NULL_TAG;
            // After the cut the tracked end vertex belongs to the piece beyond the sheet, so
            // asking for its body selects that piece and not the part lying on the sheet.
            QG_TOPOL_ask_body(copied, &beyond);
            tag_t matched = NULL_TAG;
            for (tag_t v : SM::BodyVertices(beyond)) {
                tag_t point = NULL_TAG;
                double p[3];
                QG_VERTEX_ask_point(v, &point);
                QG_POINT_ask(point, p);
                // The vertex at the crossing is where the boundary profile meets the piece. It is
                // handed to the sweep as the profile's position on the path; without a match the
                // sweep gets none.
                if (SM::Distance(p, cross) <= tol) matched = v;
            }
            QG_BODY_make_swept_body_o_t sweepOptions{};
            sweepOptions.o_t_version = 1;
            sweepOptions.tolerance = tol;
            tag_t strip = NULL_TAG;
            QG_TRACK_r_t tracking{};
            QG_RESULT_r_t results{};
            try {
                QG_BODY_make_swept_body(1, &profile, beyond, matched ? &matched : nullptr, &sweepOptions, &strip,
                                        &tracking, &results);
            } catch (Vemo::Error::Exception& e) {
                QG_TRACK_r_f(&tracking);
                QG_RESULT_r_f(&results);
                if (ERROR_should_be_reraised(e.askCode(), e.askKind())) throw;
                e.Acknowledge();
                SM::RaiseHost(__LINE__, SM::kExtendFailed, e.askText().c_str());
            }
            QG_TRACK_r_f(&tracking);
            QG_RESULT_r_f(&results);
            if (!strip) {
                SM::DeleteLive(strips);
                return false;
            }
            strips.push_back(strip);
            double stripNormal[3], sheetNormal[3];
            FindClosestNormalOnBody(strip, cross, stripNormal);
            FindClosestNormalOnBody(m_placementSheetBody, cross, sheetNormal);
            // The strip's orientation follows from the sweep and may oppose the sheet's. Both
            // normals are compared at the crossing, where the bodies meet, so the united sheet
            // keeps the side chosen in CreatePlacementQgSheetBody.
            if (SM::Dot(stripNormal, sheetNormal) < -1e-10) QG_BODY_reverse_orientation(strip);
        }
    } catch (...) {
        // Covers errors from any helper or kernel call in the loop, including those raised by the
        // inner handler, so strips from an earlier end are not left behind.
        SM::DeleteLive(strips);
        throw;
    }
    if (!strips.empty()) {
        QG_BODY_boolean_o_t options{1, QG_boolean_unite, tol};
        QG_TRACK_r_t tracking{};
        QG_RESULT_r_t results{};
        int n = 0;
        tag_t* bodies = nullptr;
        try {
            // The sheet is the target and the strips are the tools, which lets
            // m_placementSheetBody remain valid for the steps that follow.
            QG_BODY_boolean(m_placementSheetBody, static_cast<int>(strips.size()), strips.data(), &options, &n,
                            &bodies, &tracking, &results);
        } catch (Vemo::Error::Exception& e) {
            QG_TRACK_r_f(&tracking);
            QG_RESULT_r_f(&results);
            SM::DeleteLive(strips);
            if (ERROR_should_be_reraised(e.askCode(), e.askKind())) throw;
            e.Acknowledge();
            SM::RaiseHost(__LINE__, MODL_ERR_PLACEMENT_UNITE, e.askText().c_str());
        }
        // The sheet keeps its tag; pieces it might fall into besides are not the placement.
        std::vector<tag_t> others;
        for (tag_t body : SM::Take(n, bodies))
            if (body != m_placementSheetBody) others.push_back(body);
        SM::DeleteLive(others);
        SM::DeleteLive(strips);  // the kernel consumed them; whatever is left goes
        QG_TRACK_r_f(&tracking);
        QG_RESULT_r_f(&results);
        if (SM::Debugging())
            ERROR_lprintf("Ship_StiffenerMaker: Extended Placement Body (body %u)\n", m_placementSheetBody);
    }
    return true;
}

}  // namespace Ship
}  // namespace Vemo
