// Which faces a marking curve belongs to.
#include "ship/no/ind/marking/MarkingLineUtils_information.h"

#include <algorithm>

#include "ship/no/ind/Ship_MarkingLineDesign_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/marking/MarkingLineUtils_face_queries.h"
#include "ship/no/ind/rules/shipzr_string_attributes.h"
#include "vemo/feature.h"
#include "vemo/feature_curves.h"
#include "vemo/occurrence.h"
#include "vemo/sc.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {
namespace MarkingLineUtils {

namespace {

// Traces a marking curve back to the design record that holds it and reports the faces on both
// sides of the mark. The curve must pass in turn the type test, the feature lookup and the search
// of the feature's records, and a miss at any stage returns this code with both lists untouched.
// The matching record gives the body whose baseline faces are collected, then its target faces.
const int kNotAMarkingLine = 3685032;

// The string is freed before returning whether or not the attribute was found; an attribute
// holding an empty string counts as no type.
bool HasMarkingType(tag_t curve) {
    char* type = nullptr;
    const bool found = SHIPZR_get_string_attribute(curve, "MK_TYPE", &type);
    const bool typed = found && type && *type;
    SM_free(type);
    return typed;
}

}  // namespace

int GetMarkingLineInfor(tag_t curve, std::vector<tag_t>& placementFaces, std::vector<tag_t>& targetFaces) {
    // This must come first, since the type test and the record search below both work on the
    // prototype's tag.
    if (curve && OCC_is_occurrence(curve)) curve = OCC_ask_prototype(curve);
    if (!curve || !HasMarkingType(curve)) return kNotAMarkingLine;
    const tag_t owner = es_dcurve_ask_feature(curve);
    FEATURE_RECORD* record = owner ? FREC_ask_frec_of_object(owner) : nullptr;
    // The cast gives null for a feature of any other kind, which ends in the same code as a curve
    // without a feature.
    auto* feature = record ? dynamic_cast<MarkingLineDesign*>(FREC_ask_parms_of_frec(record)) : nullptr;
    if (!feature) return kNotAMarkingLine;
    for (int i = 0; i < feature->GetNumMarkingLineData(); ++i) {
        const MarkingLineDesignData* data = feature->GetMarkingLineData(i);
        if (!data) continue;
        const std::vector<tag_t> curves = data->MarkingCurves();
        if (std::find(curves.begin(), curves.end(), curve) == curves.end()) continue;
        const tag_t collector = data->ProfileBodyCollector();
        const std::vector<tag_t> bodies = collector ? SC_ask_bodies(collector) : std::vector<tag_t>();
        // The body's part is loaded before its faces are asked for; a failed load adds no faces
        // but still returns 0.
        if (!bodies.empty() && SHIP_UTILS_loadPartOfObject(bodies.front())) {
            std::vector<tag_t> baseline;
            GetBaselineFaces(baseline, bodies.front());
            placementFaces.insert(placementFaces.end(), baseline.begin(), baseline.end());
        }
        if (!placementFaces.empty()) {
            const std::vector<tag_t> targets = data->TargetFaces();
            targetFaces.insert(targetFaces.end(), targets.begin(), targets.end());
        }
        return 0;
    }
    return kNotAMarkingLine;
}

}  // namespace MarkingLineUtils
}  // namespace Ship
}  // namespace Vemo
