// Solid manufacturing features that produce curves as well.
#include "ship/no/ind/Ship_BaseSolidCurveParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_output_curves.h"
#include "vemo/feature_curves.h"

namespace Vemo {
namespace Ship {

namespace {

// Gives solid features a list of produced curves and a highlight entry. The class constructor
// registers the entry with the host; when called, it runs the highlighting of two parameter
// classes and then that of the feature's own parameters. The list methods hand a description of
// the stored list to the shared output-curve functions, and deletion and the child query work on
// the same list.
int baseSolidCurveHighlightEntry(FEATURE_RECORD* record, bool on) {
    if (!record) return 0;
    FMI_invoke_highlight_as_class(record, FEATURE_PARMSClassId, on);
    FMI_invoke_highlight_as_class(record, FEATURE_CURVE_PARMSClassId, on);
    FEATURE_PARMS* p = record->GetParms();
    // The class check guards the static_cast, which verifies nothing itself; records without
    // parameters or with parameters of another class end here after the two class-level calls.
    if (p && OM::IsSubClass(p->GetClassId(), BaseSolidCurveParmsClassId))
        static_cast<BaseSolidCurveParms*>(p)->Highlight(record, on);
    return 0;
}

}  // namespace

struct BaseSolidCurveParms::OutputList {
    // Built anew for each call from the member, its attribute id and the owning record's tag; the
    // cast lets const readers share it with the writers.
    static OutputCurveList Of(const BaseSolidCurveParms* p) {
        auto* self = const_cast<BaseSolidCurveParms*>(p);
        return OutputCurveList{self, m_outputCurvesAttId, self->m_outputCurves,
                               OM_ask_object_tag(self->AskOwningRecord())};
    }
};

void BaseSolidCurveParms::BaseSolidCurveParms_ClassConstructor(OM::ClassConstructorCallReason reason) {
    // Calls made for another reason register nothing.
    if (reason == OM::CLASS_CONSTRUCTOR_INITIALISE)
        FMI_set_highlight(BaseSolidCurveParmsClassId, &baseSolidCurveHighlightEntry);
}

bool BaseSolidCurveParms::is_curve_frec() const { return true; }

void BaseSolidCurveParms::GetOutputCurves(std::vector<tag_t>& curves) const {
    curves = ReadOutputCurves(OutputList::Of(this));
}

bool BaseSolidCurveParms::AddOutputCurve(tag_t curve) { return Ship::AddOutputCurve(OutputList::Of(this), curve); }

void BaseSolidCurveParms::SetOutputCurves(const std::vector<tag_t>& curves) {
    Ship::SetOutputCurves(OutputList::Of(this), curves);
}

void BaseSolidCurveParms::ReplaceOutputCurves(const std::vector<tag_t>& curves) {
    // Data moves by a direct call here, unlike in BaseCurveParms, where it is a virtual method; a
    // derived class can override only the update that receives the stored and merged lists.
    Ship::ReplaceOutputCurves(
        OutputList::Of(this), curves, [](tag_t b, tag_t c) { RM_replace_object_data(b, c); },
        [this](const std::vector<tag_t>& stored, const std::vector<tag_t>& merged) {
            UpdateOutputCurves(stored, merged);
        });
}

void BaseSolidCurveParms::UpdateOutputCurves(const std::vector<tag_t>&, const std::vector<tag_t>&) {}

// Setting an empty list removes the curves by the same route as an ordinary change of the list.
void BaseSolidCurveParms::ImplementDeleteParms(const FEATURE_RECORD*) { SetOutputCurves({}); }

void BaseSolidCurveParms::ImplementAskRMChildren(const FEATURE_RECORD*, OM::Set* children) const {
    if (!children) return;
    // A listed tag may be zero or have lost its object; neither is reported as a child.
    for (tag_t c : ReadOutputCurves(OutputList::Of(this)))
        if (c && TAG_ask_pointer_of_tag(c)) children->Insert(c);
}

// Adds no highlighting of its own.
void BaseSolidCurveParms::ImplementHighlight(const FEATURE_RECORD*, bool) const {}

}  // namespace Ship
}  // namespace Vemo
