// The builder of curve-on-surface features (vemo/curve_on_surface.h): the
// face collector, the point constraints, the two tolerances and the fit data.
// A builder made for a record starts from a copy of the record's collector
// and its points, so that a builder destroyed without a commit leaves the
// record as it was; a commit hands the builder's collector to the record.
#pragma once
#include <vector>

#include "vemo/builder.h"
#include "vemo/curve_on_surface.h"

namespace Vemo {
namespace ModlCurveJA {

class CurveOnSurfaceBuilder : public JAX_FEAT_BUILDER {
public:
    // A builder in the part, editing `record` (a curve-on-surface record of
    // the part) or creating when it is null. A new builder starts with the
    // part's distance and angle tolerances and the fit data 7 (degree) and
    // 1 (tangent continuity).
    static CurveOnSurfaceBuilder* Create(CM_part* part, FEATURE_RECORD* record);

    tag_t GetFaceCollector() const { return m_faces; }
    // A point constraint: a face and normalised parameters on it.
    void AddPointConstraint(tag_t face, double u, double v);
    void ClearPointConstraints() { m_points.clear(); }
    int GetPointConstraintCount() const { return static_cast<int>(m_points.size()); }
    const std::vector<COS_point_s>& GetPointConstraints() const { return m_points; }
    double GetDistanceTolerance() const { return m_distanceTolerance; }
    void SetDistanceTolerance(double tolerance) { m_distanceTolerance = tolerance; }
    double GetAngleTolerance() const { return m_angleTolerance; }
    void SetAngleTolerance(double tolerance) { m_angleTolerance = tolerance; }
    // The fit data, in this order: the degree, then the continuity.
    void SetFitDegree(int degree) { m_fitDegree = degree; }
    void SetFitContinuity(int continuity) { m_fitContinuity = continuity; }
    int GetFitDegree() const { return m_fitDegree; }
    int GetFitContinuity() const { return m_fitContinuity; }

    // MODL_ERR_DISTANCE_TOLERANCE or MODL_ERR_ANGLE_TOLERANCE (vemo/known_errors.h)
    // for a tolerance not above 0, COS_ERR_BAD_INPUT for fewer than two
    // points or fit data out of range.
    int validate_nothrow() override;
    int commit_feature(FEATURE_RECORD** record) override;

    static OM::Object* CreateObject(void* memory, int classId, void* context);

protected:
    CurveOnSurfaceBuilder(int classId, void* context) : JAX_FEAT_BUILDER(classId, context) {}
    ~CurveOnSurfaceBuilder() override;
    void cascade_destroy() override;

private:
    COS_inputs_s Inputs() const;
    tag_t m_faces = NULL_TAG;
    std::vector<COS_point_s> m_points;
    double m_distanceTolerance = 0.0;
    double m_angleTolerance = 0.0;
    int m_fitDegree = 7;
    int m_fitContinuity = 1;
    bool m_handedOver = false;
};

extern int CurveOnSurfaceBuilderClassId;

}  // namespace ModlCurveJA
}  // namespace Vemo
