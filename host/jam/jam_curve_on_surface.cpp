// The curve-on-surface builder.
#include <new>

#include "vemo/curve_on_surface.h"
#include "vemo/curve_on_surface_builder.h"
#include "vemo/error.h"
#include "vemo/known_errors.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sc.h"

namespace Vemo {
namespace ModlCurveJA {

// Creates or edits a curve-on-surface feature from a set of faces, points on them given by u and
// v, two tolerances and a fit degree and continuity. Create fills these from an existing record or
// from the modeling tolerances, Inputs packs them up again, and commit_feature hands the pack to
// COS_edit or COS_create. Ownership of the face collector is what needs care: m_handedOver records
// whether it has passed to the feature, and cascade_destroy acts on that.
int CurveOnSurfaceBuilderClassId = 0;

CurveOnSurfaceBuilder::~CurveOnSurfaceBuilder() = default;

OM::Object* CurveOnSurfaceBuilder::CreateObject(void* memory, int classId, void* context) {
    return memory ? new (memory) CurveOnSurfaceBuilder(classId, context) : nullptr;
}

CurveOnSurfaceBuilder* CurveOnSurfaceBuilder::Create(CM_part* part, FEATURE_RECORD* record) {
    if (!part) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "No part for the curve-on-surface builder.");
    if (record && !COS_is_feature(record))
        ERROR_raise(__FILE__, __LINE__, COS_ERR_NOT_FEATURE, "The feature is no curve on surface.");
    PART_part* owner = CM_ask_part(part);
    OM::PartitionScope scope(PART_ask_partition(owner));
    auto* b = static_cast<CurveOnSurfaceBuilder*>(OM_create_object(CurveOnSurfaceBuilderClassId));
    b->init_feat_builder(part, record);
    if (record) {
        COS_inputs_s in = COS_ask(record);
        // Copied so that changes made through the builder do not reach the feature's own collector
        // before a commit.
        b->m_faces = SC_collector_copy(in.faces);
        b->m_points = in.points;
        b->m_distanceTolerance = in.distanceTolerance;
        b->m_angleTolerance = in.angleTolerance;
        b->m_fitDegree = in.fitDegree;
        b->m_fitContinuity = in.fitContinuity;
    } else {
        b->m_faces = SC_create_face_collector();
        b->m_distanceTolerance = MODL_ask_distance_tolerance();
        b->m_angleTolerance = MODL_ask_angle_tolerance();
    }
    return b;
}

void CurveOnSurfaceBuilder::AddPointConstraint(tag_t face, double u, double v) {
    COS_point_s point;
    point.face = face;
    point.u = u;
    point.v = v;
    m_points.push_back(point);
}

COS_inputs_s CurveOnSurfaceBuilder::Inputs() const {
    COS_inputs_s in;
    // The faces go in as the builder's own tag and not as a copy, which is why a commit has to
    // mark the collector as handed over.
    in.faces = m_faces;
    in.points = m_points;
    in.distanceTolerance = m_distanceTolerance;
    in.angleTolerance = m_angleTolerance;
    in.fitDegree = m_fitDegree;
    in.fitContinuity = m_fitContinuity;
    return in;
}

// The negated comparisons also refuse NaN, which a test for <= 0 would let through. After that at
// least two points are needed, a degree from 1 to 14 and a continuity from 0 to 2, ends included,
// so degree 14 passes and 15 does not.
int CurveOnSurfaceBuilder::validate_nothrow() {
    if (!(m_distanceTolerance > 0.0)) return MODL_ERR_DISTANCE_TOLERANCE;
    if (!(m_angleTolerance > 0.0)) return MODL_ERR_ANGLE_TOLERANCE;
    if (m_points.size() < 2 || m_fitDegree < 1 || m_fitDegree > 14 || m_fitContinuity < 0 || m_fitContinuity > 2)
        return COS_ERR_BAD_INPUT;
    return 0;
}

int CurveOnSurfaceBuilder::commit_feature(FEATURE_RECORD** record) {
    if (*record)
        COS_edit(*record, Inputs());
    else
        *record = COS_create(ask_cm_part(), Inputs());
    // Reached only if COS_edit or COS_create did not throw. When the first commit fails that way
    // the flag stays false, and the builder still deletes its collector.
    m_handedOver = true;
    return 0;
}

void CurveOnSurfaceBuilder::cascade_destroy() {
    // A collector a record took over is the record's; otherwise it dies with the builder.
    if (!m_handedOver && m_faces)
        if (OM::Object* o = TAG_ask_pointer_of_tag(m_faces)) OM_delete_object(o);
    JAX_FEAT_BUILDER::cascade_destroy();
}

namespace {
// A builder lives for one operation and is never saved.
OM::HostClassRegistration g_curveOnSurfaceBuilderClass("Vemo::ModlCurveJA::CurveOnSurfaceBuilder",
                                                       "Vemo::JAX_FEAT_BUILDER", &CurveOnSurfaceBuilderClassId, 0,
                                                       nullptr, 0, &CurveOnSurfaceBuilder::CreateObject,
                                                       [](void*) -> unsigned int {
                                                           return sizeof(CurveOnSurfaceBuilder);
                                                       });
}  // namespace

}  // namespace ModlCurveJA
}  // namespace Vemo
