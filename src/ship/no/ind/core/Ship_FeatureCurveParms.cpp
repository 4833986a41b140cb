// Curve features: no body of their own, applied when suppressed, deleted with
// their parents; their highlight runs the host's curve-feature highlight
// first.
#include "ship/no/ind/Ship_FeatureCurveParms_SchemaRegistrant.h"
#include "vemo/error.h"
#include "vemo/feature_curves.h"

namespace Vemo {
namespace Ship {

namespace {

const char* const kFeatureCurveParmsSource = "src/ship/no/ind/Ship_FeatureCurveParms";

int featureCurveHighlightEntry(FEATURE_RECORD* record, bool on) {
    if (!record) return 0;
    // This step runs for every non-null record, before the parameters are looked at, so a record
    // whose parameters are missing or of another kind still gets the host's highlight and only
    // skips the second step.
    FMI_invoke_highlight_as_class(record, FEATURE_CURVE_PARMSClassId, on);
    FEATURE_PARMS* p = record->GetParms();
    // The class check is what makes the cast below valid.
    if (p && OM::IsSubClass(p->GetClassId(), FeatureCurveParmsClassId))
        static_cast<FeatureCurveParms*>(p)->Highlight(record, on);
    return 0;
}

}  // namespace

void FeatureCurveParms::FeatureCurveParms_ClassConstructor(OM::ClassConstructorCallReason) {
    // The host may call the class constructor more than once and the reason is not looked at; the
    // flag keeps the registration to a single one.
    static bool registered = false;
    if (registered) return;
    registered = true;
    FMI_set_highlight(FeatureCurveParmsClassId, &featureCurveHighlightEntry);
}

int FeatureCurveParms::ask_category() const { return 1; }
bool FeatureCurveParms::is_curve_frec() const { return true; }
bool FeatureCurveParms::DoesCreateABody() const { return false; }
bool FeatureCurveParms::InvokeApplyWhenSuppressed() const { return true; }
bool FeatureCurveParms::CanBeMoved() const { return false; }
bool FeatureCurveParms::ShouldDeleteWithParent() const { return true; }

void FeatureCurveParms::GetUnderlyingFacesOfCurve(tag_t, std::vector<tag_t>&) {
    // Raising instead of returning an untouched vector keeps a caller from taking "not known" for
    // "lies on no face".
    ERROR_raise(kFeatureCurveParmsSource, __LINE__, 671472,
                "Method GetUnderlyingFacesOfCurve not implemented for this feature");
}

// The record keeps its references while a parameter constraint holds them.
void FeatureCurveParms::ImplementDeleteParms(const FEATURE_RECORD* record) {
    if (!record) return;
    auto* r = const_cast<FEATURE_RECORD*>(record);
    bool deleted = false;
    delete_parm_constraint(r, 0, &deleted);
    if (!deleted) FEATURE_remove_references(r);
}

// Adds nothing; a class without its own step shows just the highlight that
// featureCurveHighlightEntry invokes first.
void FeatureCurveParms::ImplementHighlight(const FEATURE_RECORD*, bool) const {}

}  // namespace Ship
}  // namespace Vemo
