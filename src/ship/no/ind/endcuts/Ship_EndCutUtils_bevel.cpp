// Bevels of end-cut faces: a chamfer on the edge two faces share, its
// distances fitted to the angle the faces make, stopped by planes where the
// bevelled face runs on smoothly into its neighbours.
#include <cmath>
#include <utility>

#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/endcuts/Ship_EndCutAttr.h"
#include "ship/no/ind/endcuts/Ship_EndCutUtils.h"
#include "vemo/chamfer.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/kernel_qgp.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/sm.h"

using namespace Vemo;
namespace K = Vemo::Ship::Kernel;

namespace {

// Bevels the single edge shared by two faces of a body. The bevel angle and first distance are
// turned into two kernel distances, which are set on the edge as a chamfer; this changes no
// geometry until the body's blends are fixed. In between, limit planes are collected where the
// first face continues smoothly, and they are handed to that fixing step to stop the bevel. The
// planes are temporary and are deleted on success and on failure alike, while the new bevel faces
// are appended to the caller's list.
constexpr double kBevelZero = 1e-10;
constexpr double kBevelDegree = 0.01745329251994328;
constexpr double kBevelPi = 3.14159265358979323846;
constexpr int kBevelFlangeLabel = 30;
constexpr int kBevelFault = 3686154;
const char* const kBevelFaultText = "Failed to apply one or more bevels. Verify inputs.";

// Takes the line as an argument so that the error reports the check that failed, not this helper.
[[noreturn]] void RaiseInappropriateEdge(int line) {
    ERROR_raise(__FILE__, line, CHAMFER_ERR_INAPPROPRIATE_EDGE, "Inappropriate edge for Chamfer.\n Investigate the geometry.");
}

void DeleteGeometry(const std::vector<tag_t>& entities) {
    for (tag_t e : entities)
        if (K::Alive(e)) QG_ENTITY_delete(1, &e);
}

// Whether the face is among the faces of the edges at the vertex.
bool VertexTouchesFace(tag_t vertex, tag_t face) {
    int n = 0;
    tag_t* edges = nullptr;
    logical* orientations = nullptr;
    QG_VERTEX_ask_oriented_edges(vertex, &n, &edges, &orientations);
    std::vector<tag_t> list = K::Take(n, edges);
    SM_free(orientations);
    for (tag_t e : list)
        for (tag_t f : K::EdgeFaces(e))
            if (f == face) return true;
    return false;
}

}  // namespace

// Both distances are in kernel units and the angle is in radians. On entry the first distance is
// measured on firstFace; on return the pair may be exchanged, so it belongs to this edge's fin
// order and no longer to the caller's face order.
void SHIP_ENDCUT_UTILS_fix_chamfer_offsets(tag_t firstFace, double bevelAngle, tag_t edge, double& secondDistance,
                                           double& firstDistance) {
    tag_t otherFace = NULL_TAG;
    for (tag_t f : K::EdgeFaces(edge))
        if (f != firstFace) otherFace = f;
    double faceAngle = kBevelPi / 2;
    // Faces that meet at 180 degrees form no corner to chamfer, so they are refused along with a
    // failed angle query.
    if (CHAMFER_ComputeAngleBetweenFaces(edge, firstFace, otherFace, &faceAngle) != 0 ||
        std::fabs(faceAngle - kBevelPi) <= MODL_ask_number_tolerance())
        RaiseInappropriateEdge(__LINE__);
    // The bevel angle is kept against the first face: the second distance
    // follows from the triangle the faces and the bevel make.
    const double s = std::sin(faceAngle + bevelAngle);
    // Sine rule: with faces at 60 degrees, a bevel of 30 and a first distance of 10, the second is
    // 0.5 * 10 / 1 = 5. When the two angles add up to nearly 180 degrees or more, the triangle
    // does not close and the caller's second distance stands.
    if (s > 0.0010000001) secondDistance = std::sin(bevelAngle) * firstDistance / s;
    if (CHAMFER_fix_offsets_using_face_angle(faceAngle, &firstDistance, &secondDistance) != 0)
        RaiseInappropriateEdge(__LINE__);
    // The kernel takes the first distance on the face of the edge's first fin.
    int n = 0;
    tag_t* fins = nullptr;
    QG_EDGE_ask_fins(edge, &n, &fins);
    std::vector<tag_t> list = K::Take(n, fins);
    tag_t finFace = NULL_TAG;
    if (!list.empty()) QG_FIN_ask_face(list.front(), &finFace);
    if (finFace != firstFace) std::swap(firstDistance, secondDistance);
}

// Planes go straight into the caller's list, so those already made can still be deleted if a later
// kernel call throws.
void SHIP_ENDCUT_UTILS_create_bevel_limit_planes(std::vector<tag_t>& planes, tag_t face, tag_t otherFace) {
    // The angle tolerance is in degrees and the kernel test takes radians; a tolerance of 0.5
    // gives 5 degrees, about 0.087.
    const double smooth = 10 * MODL_ask_angle_tolerance() * kBevelDegree;
    double middle[3], middleNormal[3];
    QGP_FACE_GetMidFaceNormal(face, middle, middleNormal);
    const double noReference[3] = {0, 0, 0};
    for (tag_t edge : K::FaceEdges(face)) {
        logical isSmooth = 0;
        QG_EDGE_is_smooth(edge, smooth, &isSmooth);
        if (!isSmooth) continue;
        tag_t vertices[2] = {NULL_TAG, NULL_TAG};
        QG_EDGE_ask_vertices(edge, vertices);
        double ends[2][3], tangents[2][3];
        QG_EDGE_find_end_tangents(edge, ends[0], tangents[0], ends[1], tangents[1]);
        for (int i = 0; i < 2; ++i) {
            // Only an end that reaches the other face lies at the bevelled edge; a missing vertex
            // is skipped.
            if (!vertices[i] || !VertexTouchesFace(vertices[i], otherFace)) continue;
            double normal[3], across[3];
            QGP_FACE_evaluate_normal(face, ends[i], normal);
            // Normal cross tangent lies in the face and square to the smooth edge, so the plane
            // runs along that edge. Its sign depends on the edge's direction, hence the flip
            // towards the middle of the face.
            K::Cross(normal, tangents[i], across);
            const double towardsMiddle[3] = {middle[0] - ends[i][0], middle[1] - ends[i][1], middle[2] - ends[i][2]};
            if (K::Dot(towardsMiddle, across) < -kBevelZero)
                for (double& c : across) c = -c;
            planes.push_back(SHIP_ENDCUT_UTILS_create_plane(ends[i], across, noReference));
        }
    }
}

void SHIP_ENDCUT_UTILS_fix_blends(const std::vector<tag_t>& planes, std::vector<tag_t>& faces, tag_t body) {
    QG_BODY_fix_blends_o_t options{2};
    int n = 0;
    tag_t* made = nullptr;
    QG_RESULT_r_t results{};
    try {
        QG_BODY_fix_blends(body, static_cast<int>(planes.size()), planes.data(), &options, &n, &made, nullptr,
                           &results);
    } catch (Error::Exception& e) {
        QG_RESULT_r_f(&results);
        // Only a failed blend becomes the message for the user; other errors travel on with their
        // own code.
        if (e.askCode() != QG_ERROR_blend_failed) {
            e.SetLocation(__FILE__, __LINE__);
            throw;
        }
        e.Acknowledge();
        ERROR_raise(__FILE__, __LINE__, kBevelFault, kBevelFaultText);
    }
    std::vector<tag_t> blends = K::Take(n, made);
    // The status is copied first because the results are freed before it is judged.
    const int status = results.status;
    QG_RESULT_r_f(&results);
    if (status != QG_local_status_ok && status != QG_local_status_repaired)
        ERROR_raise(__FILE__, __LINE__, kBevelFault, kBevelFaultText);
    faces.insert(faces.end(), blends.begin(), blends.end());
}

void SHIP_ENDCUT_UTILS_add_bevel(tag_t firstFace, tag_t secondFace, double distance, double angle,
                                 std::vector<tag_t>& faces) {
    // Dead faces, a zero distance or angle, and faces sharing no edge or several edges leave the
    // body untouched without an error.
    if (!K::Alive(firstFace) || !K::Alive(secondFace) || std::fabs(distance) <= kBevelZero ||
        std::fabs(angle) <= kBevelZero)
        return;
    const std::vector<tag_t> common = K::CommonEdges(firstFace, secondFace);
    if (common.size() != 1) return;
    const tag_t edge = common.front();
    const double bevelAngle = angle * kBevelDegree;
    double firstDistance = distance * Ship::Units::PartToKernel();
    // Exact for perpendicular faces, and the value that remains when the sine rule cannot be
    // applied.
    double secondDistance = firstDistance * std::tan(bevelAngle);
    SHIP_ENDCUT_UTILS_fix_chamfer_offsets(firstFace, bevelAngle, edge, secondDistance, firstDistance);
    QG_EDGE_set_blend_chamfer(edge, firstDistance, secondDistance);

    std::vector<tag_t> planes;
    try {
        // A flange face ends at the flange's own corners: its bevel runs its
        // whole length.
        if (SHIP_ENDCUT_ATTR_ask_tool_label(firstFace) != kBevelFlangeLabel)
            SHIP_ENDCUT_UTILS_create_bevel_limit_planes(planes, firstFace, secondFace);
        tag_t body = NULL_TAG;
        QG_FACE_ask_body(secondFace, &body);
        SHIP_ENDCUT_UTILS_fix_blends(planes, faces, body);
    } catch (Error::Exception& e) {
        e.SetLocation(__FILE__, __LINE__);
        DeleteGeometry(planes);
        throw;
    }
    DeleteGeometry(planes);
}
