// The builder of intersection-curve features (vemo/intersection_curve.h):
// two face sets, a tolerance and whether the curves follow their inputs.
// A builder made for a record starts from copies of the record's sets, so
// that a builder destroyed without a commit leaves the record as it was; a
// commit hands the builder's sets to the record.
#pragma once
#include "vemo/builder.h"

namespace Vemo {
namespace ModlCurveJA {

class IntersectionCurveBuilder : public JAX_FEAT_BUILDER {
public:
    // A builder in the part, editing `record` (an intersection-curve record
    // of the part) or creating when it is null. The tolerance starts at the
    // part's distance tolerance, associative on.
    static IntersectionCurveBuilder* Create(CM_part* part, FEATURE_RECORD* record);

    // The face collectors (vemo/sc.h) the builder owns until its commit.
    tag_t GetFirstFaceSet() const { return m_first; }
    tag_t GetSecondFaceSet() const { return m_second; }
    double GetTolerance() const { return m_tolerance; }
    void SetTolerance(double tolerance) { m_tolerance = tolerance; }
    bool GetAssociative() const { return m_associative; }
    void SetAssociative(bool associative) { m_associative = associative; }

    // ICURVE_ERR_BAD_INPUT for a tolerance not above 0.
    int validate_nothrow() override;
    int commit_feature(FEATURE_RECORD** record) override;

    static OM::Object* CreateObject(void* memory, int classId, void* context);

protected:
    IntersectionCurveBuilder(int classId, void* context) : JAX_FEAT_BUILDER(classId, context) {}
    ~IntersectionCurveBuilder() override;
    void cascade_destroy() override;

private:
    tag_t m_first = NULL_TAG;
    tag_t m_second = NULL_TAG;
    double m_tolerance = 0.0;
    bool m_associative = true;
    bool m_handedOver = false;
};

extern int IntersectionCurveBuilderClassId;

}  // namespace ModlCurveJA
}  // namespace Vemo
