// Manufacturing curve features: the curves they produced, kept and reused
// across recomputations.
#include "ship/no/ind/Ship_BaseCurveParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_output_curves.h"
#include "vemo/feature_curves.h"

namespace Vemo {
namespace Ship {

namespace {
// Keeps the curves a feature produced in one stored list, which the shared output-curve functions
// read and change. OutputList::Of describes that list afresh for each call, together with the tag
// of the owning record. Replacing curves calls back into two virtual methods, while deleting the
// parameters empties the list and the child query reports its curves.
const char* const kBaseCurveParmsSource = "src/ship/no/ind/Ship_BaseCurveParms";
}

struct BaseCurveParms::OutputList {
    // One description serves readers and writers, so constness is cast away here; the const
    // methods pass the result to ReadOutputCurves alone.
    static OutputCurveList Of(const BaseCurveParms* p) {
        auto* self = const_cast<BaseCurveParms*>(p);
        return OutputCurveList{self, m_outputCurvesAttId, self->m_outputCurves,
                               OM_ask_object_tag(self->AskOwningRecord())};
    }
};

void BaseCurveParms::GetOutputCurves(std::vector<tag_t>& curves) const {
    curves = ReadOutputCurves(OutputList::Of(this));
}

bool BaseCurveParms::AddOutputCurve(tag_t curve) { return Ship::AddOutputCurve(OutputList::Of(this), curve); }

void BaseCurveParms::SetOutputCurves(const std::vector<tag_t>& curves) {
    Ship::SetOutputCurves(OutputList::Of(this), curves);
}

void BaseCurveParms::ReplaceOutputCurves(const std::vector<tag_t>& curves) {
    // Both callbacks go through virtual methods of this object, so a derived class can change how
    // data moves from curve to curve and can react to the merged list.
    Ship::ReplaceOutputCurves(
        OutputList::Of(this), curves, [this](tag_t b, tag_t c) { ReplaceObjectData(b, c); },
        [this](const std::vector<tag_t>& stored, const std::vector<tag_t>& merged) {
            UpdateOutputCurves(stored, merged);
        });
}

// Does nothing by default; a derived class that tracks its curves elsewhere can override it to
// follow a replacement.
void BaseCurveParms::UpdateOutputCurves(const std::vector<tag_t>&, const std::vector<tag_t>&) {}

void BaseCurveParms::ReplaceObjectData(tag_t oldCurve, tag_t newCurve) const {
    RM_replace_object_data(oldCurve, newCurve);
}

void BaseCurveParms::ErrorRaiseIfAbort() { RaiseIfAborted(kBaseCurveParmsSource); }
void BaseCurveParms::DoErrorRaiseWithDiagnostic(int code) { RaiseWithDiagnostic(kBaseCurveParmsSource, code); }
void BaseCurveParms::AddDiagnosticWarning(int code, const char* text) { AddWarningDiagnostic(code, text); }

// An empty list leaves no curve listed, so each stored one takes the removal path of
// SetOutputCurves.
void BaseCurveParms::ImplementDeleteParms(const FEATURE_RECORD*) { SetOutputCurves({}); }

void BaseCurveParms::ImplementAskRMChildren(const FEATURE_RECORD*, OM::Set* children) const {
    if (!children) return;
    // Zero tags and tags with no object behind them are passed over, so the set receives curves
    // that still exist.
    for (tag_t c : ReadOutputCurves(OutputList::Of(this)))
        if (c && TAG_ask_pointer_of_tag(c)) children->Insert(c);
}

}  // namespace Ship
}  // namespace Vemo
