// The steel insulation feature: its identity, parents, expressions, the
// profile bodies it uses, and its boundary regions. The bodies are built in
// Ship_SteelInsulation_body.cpp, the quantities written after an update in
// Ship_SteelInsulation_quantities.cpp.
#include <vector>

#include "ship/no/ind/Ship_SteelInsulation_SchemaRegistrant.h"
#include "ship/no/ind/steel/ship_steel_body_tracking.h"
#include "vemo/body_topology.h"
#include "vemo/body_tracking.h"
#include "vemo/cformat.h"
#include "vemo/feature_body.h"
#include "vemo/feature_tree.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/parent_select.h"
#include "vemo/sc.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

// Keeps an insulation feature's stored inputs and the modeller's view of them in step. The face
// collector, the boundary objects and the profile bodies are reported as parents, once as a plain
// set for dependencies and once with labels for the user, while the thickness, offsets and height
// are reported as expressions. Profile bodies are held through body references that also list the
// record as a user: loading adds that link, and delete processing removes it together with the
// stored entry. Null entries are skipped when parents are gathered.
void InsertInsulationParent(OM::Set* set, tag_t tag) {
    if (tag && OM::TAG_ask_pointer_of_tag(tag)) set->Insert(tag);
}

tag_t InsulationObjectTag(const OM::Object* object) { return object ? OM_ask_object_tag(object) : NULL_TAG; }

}  // namespace

// --- boundary regions --------------------------------------------------------------

void SteelInsulationBoundaryData::InitCreate(int n, unsigned int* tags, EXP_expression** expressions) {
    // With n = 0 both arrays may be null and the region is simply empty; a negative n, or a
    // missing array with n above 0, is an error. Entry i of one array belongs to entry i of the
    // other, so both need n elements.
    if (n < 0 || (n > 0 && (!tags || !expressions)))
        ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "a boundary region needs its objects and offsets");
    SetNumBoundaryObject(n);
    SetNumBoundaryOffset(n);
    for (int i = 0; i < n; ++i) {
        SetNthBoundary(i, tags[i]);
        SetNthBoundaryOffset(i, expressions[i]);
    }
}

// --- the feature -------------------------------------------------------------------

void SteelInsulation::InitCreate() {
    SetContactFaceColor(0);
    SetNonContactFaceColor(0);
    SetMaterialAttributeCount(4);
}

char* SteelInsulation::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.SteelInsulation");
}

char* SteelInsulation::ask_name_prefix() const { return SM_string_copy("Steel Insulation"); }

int SteelInsulation::ApplyFeature(const FEATURE_RECORD* record, int, int, int, OM::Set*) {
    // The record keeps the body objects of the regions past the first in its
    // tool bodies (CreateBody hands them over); they are the feature's
    // bodies, not tools of this build to be cleared. Each body is tracked by
    // the references of its faces, so that a reference to one of them finds
    // the body built for it.
    if (!record || FREC_is_suppressed(record)) return 0;
    // The tracking call takes a mutable record, hence the cast. Null and suppressed records have
    // already returned with success and are not tracked.
    SHIP_STEEL_track_feature_bodies(const_cast<FEATURE_RECORD*>(record));
    return 0;
}

void SteelInsulation::ImplementAskExps(const UString*, const UString*, std::vector<EXP_expression*>& exps,
                                       std::vector<UString>& descriptions) const {
    exps.push_back(m_thickness);
    descriptions.push_back("Thickness");
    // Both vectors grow in step, so an expression and its description share an index. Two regions
    // with two and one offsets give Thickness, Region 1 Offset 1, Region 1 Offset 2, Region 2
    // Offset 1, then the height; a null region is skipped but still uses up its number.
    for (int i = 0; i < GetNumBoundaryItems(); ++i) {
        const SteelInsulationBoundaryData* region = GetNthBoundaryItem(i);
        if (!region) continue;
        for (int j = 0; j < region->GetNumBoundaryOffset(); ++j) {
            exps.push_back(region->GetNthBoundaryOffset(j));
            descriptions.push_back(UString(FormatC("Region %d Offset %d", i + 1, j + 1)));
        }
    }
    exps.push_back(m_insulationHeight);
    descriptions.push_back("Insulation Height for Profiles");
}

void SteelInsulation::ImplementGetParents(const FEATURE_RECORD*, int, OM::Set* parents) const {
    if (!parents) return;
    if (m_insulationFace) {
        const tag_t collector = InsulationObjectTag(m_insulationFace);
        // The set receives the collector's own parents as well as the collector itself.
        SC_add_parents_to_set(collector, parents);
        parents->Insert(collector);
    }
    for (int i = 0; i < GetNumBoundaryItems(); ++i)
        if (const SteelInsulationBoundaryData* region = GetNthBoundaryItem(i))
            for (int j = 0; j < region->GetNumBoundaryObject(); ++j) InsertInsulationParent(parents, region->GetNthBoundary(j));
    for (int i = 0; i < GetNumProfileBodies(); ++i) InsertInsulationParent(parents, InsulationObjectTag(GetNthProfileBody(i)));
}

void SteelInsulation::ImplementAskUiParents(const FEATURE_RECORD*, int* count, CMCP_parent_select_c** parents) const {
    if (!count || !parents) return;
    // The user sees the collector as one entry; its own parents, which ImplementGetParents also
    // adds, are not listed here.
    if (m_insulationFace) CMCP_append_parent_select(parents, count, InsulationObjectTag(m_insulationFace), "Face to insulate");
    for (int i = 0; i < GetNumBoundaryItems(); ++i) {
        const SteelInsulationBoundaryData* region = GetNthBoundaryItem(i);
        if (!region) continue;
        for (int j = 0; j < region->GetNumBoundaryObject(); ++j) {
            const tag_t object = region->GetNthBoundary(j);
            // Object j is labelled with the same numbers as offset j in ImplementAskExps, because
            // the two are stored as a pair.
            if (object && OM::TAG_ask_pointer_of_tag(object))
                CMCP_append_parent_select(parents, count, object, FormatC("Region %d Offset %d", i + 1, j + 1).c_str());
        }
    }
    for (int i = 0; i < GetNumProfileBodies(); ++i)
        if (const tag_t reference = InsulationObjectTag(GetNthProfileBody(i)))
            CMCP_append_parent_select(parents, count, reference, "Profile Body");
}

void SteelInsulation::ImplementPostLoad(FEATURE_RECORD* record) {
    if (!record) return;
    // Registers the record as a user of every profile reference it still holds;
    // ImplementProcessDeleteLinks takes the same link away when it drops a profile.
    for (int i = 0; i < GetNumProfileBodies(); ++i)
        if (const tag_t reference = InsulationObjectTag(GetNthProfileBody(i))) BREF_add_usedby_frec_to_bref(reference, record);
}

void SteelInsulation::ImplementProcessDeleteLinks(const FEATURE_RECORD* record, bool deleting, OM::Set* toDelete,
                                                  bool*) {
    // Runs from the last entry to the first because a removal shifts the later entries down by
    // one. Those have been examined already, so none is skipped and the indices still to come stay
    // valid.
    for (int i = GetNumProfileBodies() - 1; i >= 0; --i) {
        const tag_t reference = InsulationObjectTag(GetNthProfileBody(i));
        // A profile goes with its reference, its body or the record that
        // builds the body.
        bool going = false;
        if (reference && deleting && toDelete) {
            const tag_t body = BREF_ask_zaneid_of_bref(reference);
            const FEATURE_RECORD* builder = body ? FREC_ask_frec_of_object(body) : nullptr;
            going = toDelete->Contains(reference) || (body && toDelete->Contains(body)) ||
                    (builder && toDelete->Contains(OM_ask_object_tag(builder)));
        }
        // An entry without a reference falls through and is removed even when nothing is being
        // deleted, so the list is also compacted here. An entry with a reference is dropped only
        // during a deletion that takes it along.
        if (reference && !going) continue;
        if (reference) {
            SetNthProfileBody(i, nullptr);
            if (record) BREF_remove_usedby_frec_from_bref(reference, const_cast<FEATURE_RECORD*>(record));
        }
        const int n = GetNumProfileBodies();
        // Closes the gap and keeps the order. With A, B, C and B going, i is 1: C is copied into
        // slot 1, and the count drops from 3 to 2, which cuts off the duplicate C in slot 2.
        for (int k = i; k + 1 < n; ++k) SetNthProfileBody(k, GetNthProfileBody(k + 1));
        SetNumProfileBodies(n - 1);
    }
}

}  // namespace Ship
}  // namespace Vemo
