// Solid manufacturing features: their label table and the labelling entities
// the host asks of them.
#include "ship/no/ind/Ship_BaseSolidParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_feature_labels.h"
#include "ship/no/ind/core/ship_output_curves.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

// Keeps a feature's label table and next label number, and supplies labelled entities to the host.
// The table methods pass the member and its attribute id to shared helpers that do the work.
// InitBaseMethods has to run before the host can reach the labelling entry, which collects pairs
// from a record. When entities are deleted, the labels of a surviving record drop them.
const char* const kBaseSolidParmsSource = "src/ship/no/ind/Ship_BaseSolidParms";

// Appends the record's pairs to what the host passed in, repeats included.
int baseSolidLabelingEntry(FEATURE_RECORD* record, int* count, tag_t** tags, OM::TagSet*** sets) {
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    // Checks the class before the cast below and the three output pointers before they are used; a
    // failed check returns 0 with the host's arrays untouched.
    if (!p || !OM::IsSubClass(p->GetClassId(), BaseSolidParmsClassId) || !count || !tags || !sets) return 0;
    if (static_cast<BaseSolidParms*>(p)->GetLabelTableLength() == 0) return 0;
    std::vector<std::pair<tag_t, OM::TagSet*>> pairs;
    CollectLabelPairs(record, pairs);
    if (pairs.empty()) return 0;
    // Sized once for old and new entries: with *count at 2 and three pairs, n is 5, the loop fills
    // indexes 2 to 4 and *count ends at 5.
    std::size_t n = static_cast<std::size_t>(*count) + pairs.size();
    *tags = static_cast<tag_t*>(SM_realloc(*tags, sizeof(tag_t) * n));
    *sets = static_cast<OM::TagSet**>(SM_realloc(*sets, sizeof(OM::TagSet*) * n));
    for (const auto& [tag, set] : pairs) {
        (*tags)[*count] = tag;
        (*sets)[*count] = set;
        // Advances after both arrays are written, so a tag and its set share an index.
        ++*count;
    }
    return 0;
}

}  // namespace

void BaseSolidParms::GetLabelTable(FREF_label*** labels, int* count) const {
    GetLabelTableDo(m_labelTable, labels, count);
}

void BaseSolidParms::SetLabelTable(FREF_label** labels, int count) {
    SetLabelTableDo(this, m_labelTableAttId, m_labelTable, labels, count);
}

void BaseSolidParms::SetOneLabel(FREF_label* label) { SetOneLabelDo(this, m_labelTableAttId, m_labelTable, label); }

void BaseSolidParms::RemoveLabel(FREF_label* label) { RemoveLabelDo(this, m_labelTableAttId, m_labelTable, label); }

int BaseSolidParms::GetNextLabel() const { return m_nextLabel; }

void BaseSolidParms::SetNextLabel(int label) {
    // Logging comes before the assignment, while the object still holds its old value; objects
    // flagged as not logged skip it.
    if (!(GetOmFlags() & OM::OM_FLAG_NOT_LOGGED)) OM::OM__log(this);
    m_nextLabel = label;
}

// A table that was never created counts as empty, which lets the labelling entry leave early.
int BaseSolidParms::GetLabelTableLength() const { return m_labelTable ? m_labelTable->GetCount() : 0; }

bool BaseSolidParms::CanBeMoved() const { return false; }
bool BaseSolidParms::CanBeInstanced() const { return false; }
bool BaseSolidParms::ShouldDeleteWithParent() const { return true; }

void BaseSolidParms::InitBaseMethods() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    FMI_set_ask_labeling_entites(BaseSolidParmsClassId, &baseSolidLabelingEntry);
}

void BaseSolidParms::ErrorRaiseIfAbort() { RaiseIfAborted(kBaseSolidParmsSource); }
void BaseSolidParms::DoErrorRaiseWithDiagnostic(int code) { RaiseWithDiagnostic(kBaseSolidParmsSource, code); }
void BaseSolidParms::AddDiagnosticWarning(int code, const char* text) { AddWarningDiagnostic(code, text); }

// Entities that go are forgotten by the labels of a record that stays.
void BaseSolidParms::ImplementProcessDeleteLinks(const FEATURE_RECORD* record, bool deleting, OM::Set* toDelete,
                                                 bool*) {
    // Acts only during a deletion that spares the record itself; if the record's own tag is in the
    // set, its labels need no tidying.
    if (!record || !toDelete || !deleting || toDelete->Contains(OM_ask_object_tag(record))) return;
    // Walks a copy of the members, so the loop stays valid even if dropping an entry changes the
    // set.
    for (tag_t t : std::vector<tag_t>(toDelete->Members()))
        FREF_label_delete_refd_entry(const_cast<FEATURE_RECORD*>(record), t);
}

}  // namespace Ship
}  // namespace Vemo
