// Intersection-curve features: the curves where the faces of one set cross
// the faces or datum planes of another, kept as a feature of the part so that
// they follow both sets on every update. Each set is a face collector
// (vemo/sc.h); a datum-plane rule stands for the whole, unbounded plane.
// Every curve remembers the two faces it came from (a face of the first set,
// then the face or datum plane of the second). The curves are curves of the
// part tied to the feature (CM_ask_curves_of_feature): a rebuild gives the
// curves it keeps their new geometry in place, in the order the sets give
// them, makes the curves it needs beyond those and deletes the rest.
//
// The builder through which modules make and edit these features is
// Vemo::ModlCurveJA::IntersectionCurveBuilder (vemo/intersection_curve_builder.h).
#pragma once
#include <vector>

#include "vemo/feature.h"
#include "vemo/om_vla.h"

// Host codes of intersection curves (block 641000..641999 of host/modeling).
enum {
    ICURVE_ERR_NOT_INTERSECTION = 641801,  // a record that is no intersection-curve feature
    ICURVE_ERR_BAD_INPUT = 641802,         // a set that is no collector, or a tolerance that is not positive
    ICURVE_ERR_FAILED = 641803             // the kernel could not intersect a body with a face or plane
};

namespace Vemo {
struct IntersectionCurveAccess;

class INTERSECTION_CURVE_parms : public FEATURE_PARMS {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    INTERSECTION_CURVE_parms(int classId, void* context) : FEATURE_PARMS(classId, context) {}
    ~INTERSECTION_CURVE_parms() override;

private:
    friend struct IntersectionCurveAccess;
    tag_t m_firstSet = NULL_TAG;   // face collector
    tag_t m_secondSet = NULL_TAG;  // face collector
    double m_tolerance = 0.0;      // part units
    int m_associative = 1;
    OM::TagVla* m_curves = nullptr;
    OM::TagVla* m_sources = nullptr;  // two per curve: first-set face, second-set face or datum plane
};

extern int INTERSECTION_CURVE_parmsClassId;
}  // namespace Vemo

// A new record of the part intersecting the two collectors (which it takes
// over), included after the current feature and built. A non-associative
// feature keeps the curves of its first build. Raises ICURVE_ERR_BAD_INPUT
// (nothing made) for a set that is no collector or a tolerance not above 0.
FEATURE_RECORD* ICURVE_create(Vemo::CM_part* part, tag_t firstSet, tag_t secondSet, double tolerance,
                              bool associative);
// Gives a record new inputs (the collectors replace, and delete, its own)
// and marks it for update.
void ICURVE_edit(FEATURE_RECORD* record, tag_t firstSet, tag_t secondSet, double tolerance, bool associative);
void ICURVE_ask(const FEATURE_RECORD* record, tag_t* firstSet, tag_t* secondSet, double* tolerance,
                bool* associative);
bool ICURVE_is_intersection_curve(const FEATURE_RECORD* record);
// The curves of the record's last build, in order.
std::vector<tag_t> ICURVE_ask_curves(const FEATURE_RECORD* record);
// The two faces a curve was made from: a face of the first set, then the face
// or datum plane of the second. False (both NULL_TAG) for a curve that no
// intersection-curve feature made.
bool ICURVE_ask_curve_faces(tag_t curve, tag_t faces[2]);
