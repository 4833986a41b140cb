// Where a stiffener lies, for the features that mark it.
#include <vector>

#include "ship/no/ind/Ship_StiffenerParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_StiffenerStock_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/profiles/Ship_StiffenerMaker.h"
#include "vemo/body_topology.h"
#include "vemo/curve_eval.h"
#include "vemo/modeling.h"
#include "vemo/feature_body.h"
#include "vemo/feature_curves.h"
#include "vemo/modeling_measure.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace {

// Finds one point, in kernel units, where a stiffener lies, from its record alone. FindPointOnPath
// tries its sources in order: the anchor point stored on the body, the start of the curve where a
// datum-plane path cuts the placement, then the start of a section path shifted sideways by the
// offset. A source that fails in a later step gives back the default vector. A missing offset
// expression counts as zero.
double PathPointValueOf(const EXP_expression* e) { return e ? SHIP_UTILS_EvaluateExpressionRHS(e) : 0.0; }

// The start of the first curve (part units); false when it has none.
bool PathPointFirstCurveStart(const std::vector<tag_t>& curves, double start[3]) {
    for (tag_t c : curves) {
        EVC_p_t e = nullptr;
        // A curve that can't be initialised is passed over; the first one that can decides the
        // outcome, even when its evaluation fails.
        if (EVC_initialize(c, &e) != 0 || !e) continue;
        double limits[2];
        EVC_ask_curve_limits(e, limits);
        const int code = EVC_evaluate(e, 0, limits[0], start, nullptr);
        EVC_free(e);
        return code == 0;
    }
    return false;
}

}  // namespace

Math::Vector3 StiffenerParms::FindPointOnPath(const FEATURE_RECORD* record) {
    Math::Vector3 result;
    const auto* parms = record && record->GetParms() && OM::IsSubClass(record->GetParms()->GetClassId(),
                                                                        StiffenerParmsClassId)
                            ? static_cast<const StiffenerParms*>(record->GetParms())
                            : nullptr;
    if (!parms) return result;
    const tag_t body = FREC_ask_kernel_body(record);
    double anchor[3];
    // The stored anchor point is returned as it is, without the part scale applied to the points
    // computed below.
    if (body && StiffenerMaker::GetAnchorPtOnStiffenerAttr(body, anchor)) return {anchor[0], anchor[1], anchor[2]};
    const StiffenerStock* stock = parms->m_stiffenerStock;
    if (stock && stock->GetSectionType() == JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate) return result;

    PART_part* part = CM_ask_part(record->GetPart());
    const double scale = PART_ask_kernel_scale(part);
    double offset = PathPointValueOf(parms->m_pathOffset);
    if (parms->GetPathReverseDirection()) offset = -offset;
    const tag_t path = parms->GetPathGeometry();
    const tag_t placement = parms->GetPlacementGeometry();
    double point[3];
    // This call also serves as the test whether the path is a datum plane; other paths go on to
    // the section case.
    if (DPLANE_ask_point(path, point)) {
        std::vector<tag_t> curves;
        // The offset goes into the intersection itself, so the start found on the curves is only
        // scaled, not shifted again.
        const bool cut = StiffenerMaker::IntersectPlaneWithPlacementGeom(
            path, placement, offset, parms->GetDistanceTolerance(), parms->GetAngularTolerance(), &curves, false,
            nullptr);
        double start[3];
        const bool found = cut && PathPointFirstCurveStart(curves, start);
        // The curves were needed for this one point, so they are put up for deletion whether or
        // not a start was found. The start has to be read before this.
        for (tag_t c : curves) {
            RM_set_sleep_state(c, 1);
            UPDATE_log_object_to_delete(c);
        }
        if (found) result = {start[0] * scale, start[1] * scale, start[2] * scale};
        return result;
    }
    if (!SHIP_UTILS_isTagSubClass(path, SC_sectionClassId)) return result;
    tag_t face = placement;
    if (SHIP_UTILS_isTagSubClass(placement, SC_collectorClassId)) {
        const std::vector<tag_t> faces = SC_ask_faces(placement);
        face = faces.empty() ? NULL_TAG : faces.front();
    }
    double facePoint[3], direction[3], start[3], tangent[3];
    tag_t member = NULL_TAG;
    const tag_t kernelFace = face ? TOPOL_ask_kernel_entity(Kernel::Prototype(face)) : NULL_TAG;
    if (!kernelFace || !MODL_ask_face_point_and_normal(kernelFace, facePoint, direction)) return result;
    // Turning the normal round moves the offset to the other side of the path. If the path
    // direction is reversed too, the two changes of sign cancel.
    if (parms->GetFaceReverseDirection())
        for (double& v : direction) v = -v;
    if (!SC_section_ask_start(path, &member, start) || !SC_section_ask_start_direction(path, tangent)) return result;
    double across[3];
    Kernel::Cross(tangent, direction, across);
    // With a tangent along x and a normal along z, the usual cross product points along -y; an
    // offset of 5 at a scale of 0.001 then moves the start by -0.005 in y.
    const double o = offset * scale;
    result = {start[0] * scale + o * across[0], start[1] * scale + o * across[1], start[2] * scale + o * across[2]};
    return result;
}

}  // namespace Ship
}  // namespace Vemo
