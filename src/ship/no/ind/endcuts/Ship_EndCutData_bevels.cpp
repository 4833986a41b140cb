// Welding bevels of a manufacturing end cut: the faces cut by sketch curves
// that carry bevel values get a front and bottom chamfer. A bevel fault
// takes back every bevel of the call and is reported as a diagnostic of the
// feature instead of failing the cut.
#include <algorithm>
#include <vector>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/endcuts/Ship_EndCutAttr.h"
#include "ship/no/ind/endcuts/Ship_EndCutData.h"
#include "ship/no/ind/endcuts/Ship_EndCutData_internal.h"
#include "ship/no/ind/endcuts/Ship_EndCutUtils.h"
#include "vemo/diagnostic.h"
#include "vemo/error.h"
#include "vemo/face_label.h"
#include "vemo/om.h"
#include "vemo/om_undo.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace {

namespace K = Kernel;

// Walks the list of cut faces and chamfers those whose sketch curve has a front bevel offset,
// choosing the neighbouring faces by whether the face came from the flange tool or lies between
// the molding and opposing faces. The chamfer faces join the same list and take label numbers
// derived from the face they were cut on. The whole call runs under one undo mark, so it ends with
// all its bevels or none. A bevel or blend failure is logged and swallowed, while other errors go
// on to the caller after the same rollback.
constexpr int kDiagnosticOwner = 40;
constexpr int kDiagnosticType = 2;

tag_t FaceAcross(tag_t edge, tag_t face) {
    for (tag_t f : K::EdgeFaces(edge))
        if (f != face) return f;
    return NULL_TAG;
}

// Both slots start as NULL_TAG and two entries are returned in any case, so callers index 0 and 1
// without a size check.
std::vector<tag_t> EdgeVertices(tag_t edge) {
    tag_t v[2] = {NULL_TAG, NULL_TAG};
    QG_EDGE_ask_vertices(edge, v);
    return {v[0], v[1]};
}

bool HasVertex(tag_t edge, tag_t vertex) {
    const std::vector<tag_t> v = EdgeVertices(edge);
    return v[0] == vertex || v[1] == vertex;
}

// The edge of the face other than `not` that ends at the vertex.
tag_t NextEdgeAt(tag_t face, tag_t vertex, tag_t notEdge) {
    for (tag_t e : K::FaceEdges(face))
        if (e != notEdge && HasVertex(e, vertex)) return e;
    return NULL_TAG;
}

// The vertex must be an end of the edge; for any other vertex the first end comes back.
tag_t OtherVertex(tag_t edge, tag_t vertex) {
    const std::vector<tag_t> v = EdgeVertices(edge);
    return v[0] == vertex ? v[1] : v[0];
}

}  // namespace

void EndCutData::AddBevels(std::vector<tag_t>& faces) {
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "End cut bevels");
    FEATURE_RECORD* owner = UPDATE_ask_frec_being_updated();
    try {
        // Faces appended by earlier bevels are visited too.
        for (std::size_t i = 0; i < faces.size(); ++i) {
            // Copied by value, because the push_back in the bevel step can reallocate the list
            // while this face is still in use.
            const tag_t face = faces[i];
            if (!K::Alive(face)) continue;
            const tag_t curve = SHIP_ENDCUT_ATTR_ask_sketch_curve(face);
            if (!curve || !SHIP_UTILS_GetAttributeValue(curve, "BEVEL_FRONT_OFFSET", nullptr)) continue;
            const double frontOffset = SHIP_ENDCUT_UTILS_ask_number_attribute(curve, "BEVEL_FRONT_OFFSET", nullptr);
            const double frontAngle = SHIP_ENDCUT_UTILS_ask_number_attribute(curve, "BEVEL_FRONT_ANGLE", nullptr);
            const double bottomOffset = SHIP_ENDCUT_UTILS_ask_number_attribute(curve, "BEVEL_BOTTOM_OFFSET", nullptr);
            const double bottomAngle = SHIP_ENDCUT_UTILS_ask_number_attribute(curve, "BEVEL_BOTTOM_ANGLE", nullptr);
            FEATURE_RECORD* labelRecord = nullptr;
            const int number = FREF_ask_face_label_of_face(face, &labelRecord, nullptr);
            // With no feature under update, the first label record found on a face with bevel data
            // names the feature for the diagnostic.
            if (!owner) owner = labelRecord;

            tag_t front = NULL_TAG;
            std::vector<tag_t> bottoms;
            if (SHIP_ENDCUT_ATTR_ask_tool_label(face) == EndCutDetail::kFlangeLabel) {
                tag_t frontEdge = NULL_TAG;
                for (tag_t e : K::FaceEdges(face)) {
                    const tag_t across = FaceAcross(e, face);
                    if (across && EndCutDetail::HasRole(across, "MK_TYPE", "TOPLINE")) {
                        front = across;
                        frontEdge = e;
                        break;
                    }
                }
                if (frontEdge) {
                    // On a four-sided face the walk from either end of the front edge runs along a
                    // side edge to the opposite edge, so both ends reach the same bottom face. A
                    // face with more sides can yield two.
                    for (tag_t v : EdgeVertices(frontEdge)) {
                        const tag_t connected = NextEdgeAt(face, v, frontEdge);
                        if (!connected) continue;
                        const tag_t far = OtherVertex(connected, v);
                        const tag_t bottomEdge = NextEdgeAt(face, far, connected);
                        if (!bottomEdge) continue;
                        const tag_t bottom = FaceAcross(bottomEdge, face);
                        // The second search drops a bottom face already reached from the other
                        // end, which would otherwise be bevelled twice.
                        if (!bottom || bottom == m_baseFace || bottom == m_moldingFace || bottom == m_opposingFace ||
                            std::find(faces.begin(), faces.end(), bottom) != faces.end() ||
                            std::find(bottoms.begin(), bottoms.end(), bottom) != bottoms.end())
                            continue;
                        bottoms.push_back(bottom);
                    }
                }
            } else if (K::Alive(m_moldingFace) && K::Alive(m_opposingFace) &&
                       !K::CommonEdges(face, m_moldingFace).empty() && !K::CommonEdges(face, m_opposingFace).empty()) {
                // Without the flange label a face needs a common edge with both the molding and
                // the opposing face; otherwise front stays null, bottoms stays empty and nothing
                // is cut.
                front = m_moldingFace;
                bottoms.push_back(m_opposingFace);
            }

            auto bevel = [&](tag_t other, double offset, double angle, int labelOffset) {
                if (!other) return;
                std::vector<tag_t> made;
                SHIP_ENDCUT_UTILS_add_bevel(face, other, offset, angle, made);
                for (tag_t m : made) {
                    // A face numbered 140 gives its front bevel faces 640 and its bottom ones 740.
                    // Without a label record or a valid number the new faces are still listed, but
                    // unlabelled.
                    if (labelRecord && number >= 0 && K::Alive(m))
                        FREF_set_face_label_of_face(m, labelRecord, number + labelOffset);
                    faces.push_back(m);
                }
            };
            bevel(front, frontOffset, frontAngle, 500);
            for (tag_t b : bottoms) bevel(b, bottomOffset, bottomAngle, 600);
        }
    } catch (Error::Exception& e) {
        e.SetLocation(__FILE__, __LINE__);
        // Rolled back before the code is examined, so the rethrown errors leave no bevels behind
        // either.
        UNDO_ZAN_undo_to_mark(mark, nullptr);
        UNDO_ZAN_delete_mark(mark, nullptr);
        const int code = e.askCode();
        if (code != EndCutDetail::kBevelFailed && code != QG_ERROR_blend_failed) throw;
        e.Acknowledge();
        // Logged as a bevel failure even when the caught code was the kernel's blend error.
        Diagnostic::LogDiagnostic(owner ? OM_ask_object_tag(owner) : NULL_TAG, EndCutDetail::kBevelFailed,
                                  ERROR_decode(EndCutDetail::kBevelFailed), nullptr, kDiagnosticOwner, kDiagnosticType);
        // The faces the undone bevels made are gone with them.
        faces.erase(std::remove_if(faces.begin(), faces.end(), [](tag_t f) { return !K::Alive(f); }), faces.end());
        return;
    }
    UNDO_ZAN_delete_mark(mark, nullptr);
}

}  // namespace Ship
}  // namespace Vemo
