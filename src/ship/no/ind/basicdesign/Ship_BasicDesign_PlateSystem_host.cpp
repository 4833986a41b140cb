// The plate system's use of the host's sheet services: the planar mould
// sheet, the imprint of the boundaries, the face labels, the swept
// extrusion of a longitudinal bulkhead.
#include <utility>
#include <vector>

#include "ship/no/ind/Ship_BasicDesign_LongitudinalBulkhead_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_PlateSystem_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_face_sets.h"
#include "vemo/kernel_types.h"
#include "vemo/modeling.h"
#include "vemo/sheet_utils.h"
#include "vemo/sm.h"
#include "vemo/surface_props.h"
#include "vemo/sweep_scribe.h"
#include "vemo/trimsheet.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {

namespace {
const int kPlateSheetNotCreated = 3686312;
}

// The sheet lies in the plane through point across normal and is bounded by the box from
// AskSheetBox. A missing box raises an error, but a failed creation returns 0, which the caller
// has to test, as CreateBodies does.
int PlateSystem::CreateOffsetPlanarSheet(const Math::Point3& point, const Math::Vector3& normal) {
    double box[6];
    // Without a box of some size no sheet can be made: the body cannot be.
    if (!AskSheetBox(box))
        ERROR_raise("src/ship/no/ind/basicdesign/Ship_BasicDesign_PlateSystem_host", __LINE__, kPlateSheetNotCreated,
                    ERROR_decode(kPlateSheetNotCreated));
    const double p[3] = {point.x, point.y, point.z}, n[3] = {normal.x, normal.y, normal.z};
    tag_t sheet = NULL_TAG;
    if (ZAZUVO_UTILS_create_planar_sheet(p, n, box, &sheet) != 0 || !sheet) return 0;
    OffsetTransQGSheetBody(static_cast<int>(sheet), &point, &normal);
    return static_cast<int>(sheet);
}

// Found edges are appended, so the caller empties the vector first if it wants this sheet's edges
// alone.
int PlateSystem::ImprintBoundaryObjects(FEATURE_RECORD*, int sheet, std::vector<int>& imprintedEdges) {
    // This default stands when the projection type is neither 1 nor 2, when no vector is set, or
    // when the vector cannot be read or is too short. A vector (0, 3, 4) has length 5 and becomes
    // (0, 0.6, 0.8).
    double direction[3] = {0, 0, 1};
    if ((m_projectionType == 1 || m_projectionType == 2) && m_projectionVector) {
        double vector[3], length = 0;
        if (DIRR_ask_direction(OM_ask_object_tag(m_projectionVector), vector)) {
            VEC3_unitize(vector, 1e-10, &length);
            if (length > 1e-10)
                for (int k = 0; k < 3; ++k) direction[k] = vector[k];
        }
    }
    // The temporary curves are among the entities too, so their holder stands at function scope,
    // where it outlives the imprint that uses them.
    std::vector<tag_t> entities, temporaryCurves;
    GetTrimmingEntities(sheet, entities, temporaryCurves);
    Utils::TemporaryEntityHolder temporary(true);
    temporary.AddTags(static_cast<int>(temporaryCurves.size()), temporaryCurves.data());
    if (entities.empty()) return TRIMSHEET_status_ok;

    tag_t group = NULL_TAG;
    QG_GROUP_create_empty(static_cast<tag_t>(sheet), QG_CLASS_edge, &group);
    // Deletes the group on each way out, exceptions included; the edges must be read from it
    // before that.
    struct GroupRelease {
        tag_t group;
        ~GroupRelease() {
            if (group) QG_ENTITY_delete(1, &group);
        }
    } release{group};
    // The tolerance is kept in part units and scaled for the kernel: with a factor of 0.001, 0.01
    // goes in as 0.00001.
    const int status =
        TRIMSHEET_imprint_one_body(static_cast<tag_t>(sheet), static_cast<int>(entities.size()), entities.data(),
                                   m_projectionType, direction, m_distanceTolerance * PartToKernel(), group);
    int n = 0;
    tag_t* edges = nullptr;
    QG_GROUP_ask_entities(group, &n, &edges);
    for (int i = 0; i < n; ++i) imprintedEdges.push_back(static_cast<int>(edges[i]));
    SM_free(edges);
    return status;
}

void PlateSystem::LabelFaces(FEATURE_RECORD* record, tag_t kernelBody) {
    // The counter starts at 0 for each body and is dropped after the call, so no numbering carries
    // over through it.
    int next = 0;
    ZAZUVO_UTILS__label_faces(kernelBody, record, 10000, &next);
}

int LongitudinalBulkhead::CreateSweepBody(int count, const tag_t* curves, const Math::Point3* planePoint,
                                          const Math::Vector3* planeNormal, const Math::Point3* limitPoint,
                                          const Math::Vector3* limitNormal) {
    // Only the curves are tested; both points and both normals are dereferenced further down and
    // must be given.
    if (count <= 0 || !curves) return 0;
    Math::Point3 corners[8];
    Utils::AskCurvesBoundingBox(count, curves, m_distanceTolerance, corners);
    double cornerArray[8][3];
    for (int i = 0; i < 8; ++i) {
        cornerArray[i][0] = corners[i].x;
        cornerArray[i][1] = corners[i].y;
        cornerArray[i][2] = corners[i].z;
    }
    Math::Vector3 direction{0, 0, 0};
    bool alongNormal = false, againstLimitNormal = false;
    double box[6];
    CalculateExtrusionBoundingBox(cornerArray, planePoint, planeNormal, limitPoint, limitNormal, &direction,
                                  &alongNormal, &againstLimitNormal, box);
    const double s = PartToKernel();
    tag_t body = NULL_TAG;
    int status = 0;
    const int code = SWEEP_scribe_curves(count, curves, 0.0, &body, &status);
    if (code != 0 || status != SWEEP_scribe_ok) return static_cast<int>(body);
    const double d[3] = {direction.x, direction.y, direction.z};
    // The planes can only shorten the sweep, so it is first extended to the box.
    Utils::ExtendBodyToBoundingBox(d, m_distanceTolerance * s, static_cast<int>(body), box);
    // Both normals point into the space between the two planes; the
    // planes' points are part units.
    const double start[3] = {planePoint->x, planePoint->y, planePoint->z};
    const double end[3] = {limitPoint->x, limitPoint->y, limitPoint->z};
    // The limit normal is turned round unless the flag is set: (0, 0, 1) with the flag false cuts
    // as (0, 0, -1). The start plane is cut with the extrusion direction instead of planeNormal.
    const double sign = againstLimitNormal ? 1.0 : -1.0;
    const double endNormal[3] = {sign * limitNormal->x, sign * limitNormal->y, sign * limitNormal->z};
    for (const auto& [point, normal] : {std::pair<const double*, const double*>{start, d}, {end, endNormal}}) {
        int pieces = 0;
        tag_t* bodies = nullptr;
        ZAZUVO_UTILS_trim_body_to_plane(body, point, normal, &pieces, &bodies);
        // The sweep is one sheet: pieces the plane cut off it go.
        if (pieces > 1) QG_ENTITY_delete(pieces - 1, bodies + 1);
        SM_free(bodies);
    }
    // The box is low corner, then high corner, in kernel units; dividing by s returns to part
    // units. From 0 to 4 with s = 0.001 the middle is 2000.
    const Math::Point3 centre{(box[0] + box[3]) / 2 / s, (box[1] + box[4]) / 2 / s, (box[2] + box[5]) / 2 / s};
    OffsetTransQGSheetBody(static_cast<int>(body), &centre, nullptr);
    return static_cast<int>(body);
}

}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
