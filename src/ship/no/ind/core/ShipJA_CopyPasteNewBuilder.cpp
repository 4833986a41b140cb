// Copying components between planes: the picked occurrences are closed over
// the assembly tree (everything between a picked occurrence and a picked
// ancestor goes with them), checked, and copied as new parts onto each target
// plane by the host's assembly copy.
#include "ship/no/ind/ShipJA_CopyPasteNewBuilder_SchemaRegistrant.h"

#include <map>
#include <string>

#include "vemo/assy_copy.h"
#include "vemo/debug.h"
#include "vemo/object.h"
#include "vemo/om_host.h"
#include "vemo/part_family.h"
#include "vemo/pdm.h"
#include "vemo/sm.h"

namespace Vemo {
namespace ShipJA {

namespace {

// Keys of the texts in LoadReasons; a new reason needs its text there as well.
enum Reason {
    REASON_NO_ITEM_TYPE = 2,
    REASON_CATALOG = 3,
    REASON_UNLOADED_DESCENDANTS = 4,
    REASON_UNLOADED_ANCESTOR = 5,
    REASON_SUPPRESSED = 6,
    REASON_UNLOADED = 7,
    REASON_NOT_MASTER = 8,
    REASON_NON_GEOMETRIC = 9,
    REASON_FAMILY_MEMBER = 10
};

// Allocated on first use and not deleted, so no static destructor takes the texts away at exit.
std::map<int, std::string>& Reasons() {
    static auto* reasons = new std::map<int, std::string>;
    return *reasons;
}

void LoadReasons() {
    std::map<int, std::string>& r = Reasons();
    r.clear();
    r[REASON_NO_ITEM_TYPE] = "Selected component ITEM type has not been identified";
    r[REASON_CATALOG] = "Catalog part is not a valid selection";
    r[REASON_UNLOADED_DESCENDANTS] = "Component with unloaded descendants is not a valid selection";
    r[REASON_UNLOADED_ANCESTOR] = "Component with an unloaded ancestor is not a valid selection";
    r[REASON_SUPPRESSED] = "Suppressed component is not a valid selection";
    r[REASON_UNLOADED] = "Unloaded component is not a valid selection";
    r[REASON_NOT_MASTER] = "A non-master part is not a valid selection";
    r[REASON_NON_GEOMETRIC] = "Non-geometric component is not a valid selection";
    r[REASON_FAMILY_MEMBER] = "Part Family member is not a valid selection";
}

const char* ReasonText(int reason) {
    // Fills the map on demand, for a filter call that comes before any InitCreate. A number
    // without a text would be added to the map with an empty one, so the result is not null.
    if (Reasons().empty()) LoadReasons();
    return Reasons()[reason].c_str();
}

// The parents of an occurrence up to (not including) the bounding occurrence.
template <typename Test>
bool AnyParent(tag_t occurrence, tag_t bound, Test test) {
    // The occurrence itself is not tested, so IsValidSelection asks about it separately. With a
    // null bound the walk goes up to the root. At most 64 parents are tested; beyond that the
    // answer is false.
    int depth = 0;
    for (tag_t p = OCC_ask_part_occ(occurrence); p && p != bound && depth < 64; p = OCC_ask_part_occ(p), ++depth)
        if (test(p)) return true;
    return false;
}

// Depth-first search. An occurrence without a loaded part gives false: a pick like that was
// already refused with its own reason, and for a child the unloaded components of its parent's
// part were asked first.
bool HasUnloadedDescendant(tag_t occurrence, int depth = 0) {
    PART_part* part = OCC_ask_part_of_part_occ(occurrence);
    if (!part || depth > 64) return false;
    if (!ASSY_ask_unloaded_components(part).empty()) return true;
    for (tag_t child : ASSY_ask_part_occ_children(occurrence))
        if (HasUnloadedDescendant(child, depth + 1)) return true;
    return false;
}

// An occurrence without a parent is its own root.
tag_t RootOf(tag_t occurrence) {
    int depth = 0;
    while (tag_t p = OCC_ask_part_occ(occurrence)) {
        occurrence = p;
        if (++depth > 64) break;
    }
    return occurrence;
}

// A master part's file name decodes with neither a type nor a name; a file name that cannot be
// decoded counts as not master.
bool IsMasterPart(PART_part* part) {
    std::string item, revision, type, name;
    if (ZANMGR_decode_part_filename(PART_ask_filename_of_part(part), &item, &revision, &type, &name) != 0)
        return false;
    return type.empty() && name.empty();
}

}  // namespace

void CopyPasteNewBuilder::InitCreate(PART_part* part, OCC_part_occurrence* occurrence) {
    init_builder(part);
    m_userWorkOcc = OCC_ask_part_occ_tag(occurrence);
    OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
    OM::SetReferencedSubObject(this, m_selectionFromAttId, SELECT_create_object());
    OM::SetReferencedSubObject(this, m_selectionToAttId, SELECT_create_object_list());
    OM::SetReferencedSubObject(this, m_componentsToCopyAttId, SELECT_create_object_list());
    // The builder owns this set through an untyped member, so each use casts it back to exactly
    // this type. validate_nothrow writes through the pointer, so the set has to exist before the
    // first validation.
    SetSelectedComponents(new std::set<tag_t>);
    LoadReasons();
}

void CopyPasteNewBuilder::implement_destroy() {
    delete static_cast<std::set<tag_t>*>(m_selectedComponentsForCopy);
    m_selectedComponentsForCopy = nullptr;
}

const std::set<tag_t>& CopyPasteNewBuilder::GetClosedSelection() const {
    // Shared empty set, so that the returned reference stays valid when the builder has no set.
    static const std::set<tag_t> none;
    return m_selectedComponentsForCopy ? *static_cast<const std::set<tag_t>*>(m_selectedComponentsForCopy) : none;
}

std::vector<tag_t> CopyPasteNewBuilder::GetPreSelectedComponents() const {
    std::vector<tag_t> out;
    for (int i = 0; m_componentsListForMove && i < m_componentsListForMove->GetCount(); ++i)
        out.push_back(m_componentsListForMove->GetValue(i));
    return out;
}

bool CopyPasteNewBuilder::IsValidSelection(tag_t occurrence, const char** message, bool* flag) const {
    *flag = true;
    *message = nullptr;
    // Three refusals clear the flag: no component, an unloaded part, and a pick inside a
    // non-geometric component. The others leave it true and differ only in their text.
    auto refuse = [&](int reason, bool keepFlag) {
        *message = ReasonText(reason);
        if (!keepFlag) *flag = false;
        return false;
    };
    if (!OCC_is_part_occurrence(occurrence) || !OCC_ask_component(occurrence))
        return refuse(REASON_NO_ITEM_TYPE, false);
    PART_part* part = OCC_ask_part_of_part_occ(occurrence);
    if (!part) return refuse(REASON_UNLOADED, false);
    // The order of the tests decides which reason the user sees: a suppressed component below a
    // stub is reported as suppressed. The parent walks stop short of the work occurrence, so its
    // own state does not count.
    if (OCC_is_suppressed(occurrence)) return refuse(REASON_SUPPRESSED, true);
    if (AnyParent(occurrence, m_userWorkOcc, OCC_is_suppressed)) return refuse(REASON_SUPPRESSED, true);
    if (OCC_is_stub(occurrence)) return refuse(REASON_UNLOADED_ANCESTOR, true);
    if (AnyParent(occurrence, m_userWorkOcc, OCC_is_stub)) return refuse(REASON_UNLOADED_ANCESTOR, true);
    if (HasUnloadedDescendant(occurrence)) return refuse(REASON_UNLOADED_DESCENDANTS, true);
    // Inside a non-geometric component nothing is a component to copy; the
    // dialog still gets the reason, so the user learns why.
    if (AnyParent(occurrence, m_userWorkOcc, OCC_is_non_geometric)) return refuse(REASON_NON_GEOMETRIC, false);
    if (OCC_is_non_geometric(occurrence)) return refuse(REASON_NON_GEOMETRIC, true);
    if (PART_is_family_member(part)) return refuse(REASON_FAMILY_MEMBER, true);
    if (ZANMGR_is_active() && !IsMasterPart(part)) return refuse(REASON_NOT_MASTER, true);
    return true;
}

// These are exactly the nonzero codes validate_nothrow returns; a code added there has to be added
// here if the user may correct it.
bool CopyPasteNewBuilder::IsErrorAcknowledgeable(int code) const {
    return code == ASSY_COPY_ERR_NOTHING || code == ASSY_COPY_ERR_PLANE_KINDS ||
           code == ASSY_COPY_ERR_BAD_COMPONENT;
}

// Closes the picks into r, stores r, then checks it. The store happens before the checks, so
// GetClosedSelection shows the new selection even when validation fails. s keeps the picks, with
// duplicates dropped, while r grows.
int CopyPasteNewBuilder::validate_nothrow() {
    std::vector<tag_t> picked = m_componentsToCopy ? m_componentsToCopy->GetObjects() : std::vector<tag_t>();
    std::set<tag_t> s(picked.begin(), picked.end());
    std::set<tag_t> r = s;
    if (!s.empty()) {
        tag_t root = RootOf(*s.begin());
        // An unset work occurrence is filled in here and stays set, for later validations and for
        // commit, which builds its copy context from it.
        if (!m_userWorkOcc) m_userWorkOcc = root;
        for (tag_t c : s) {
            if (!c) {
                if (RDEBUG_ask_check_level() > 0) ERROR_lprintf("Assertion failed: selectedComp != NULL_TAG\n");
                // Skipped only for the climb: r began as a copy of s, so the null is still in it
                // and the check below returns the error.
                continue;
            }
            // Up from c's parent to the first picked (or already added)
            // ancestor: everything in between goes with the copy.
            std::vector<tag_t> between;
            // Example: in the chain W, A, B, C, D with W the work occurrence, picking A and D
            // collects C and B on the way up from D, meets A and adds both. Picking D alone
            // reaches W without a hit and adds nothing.
            int depth = 0;
            for (tag_t p = OCC_ask_part_occ(c); p && p != m_userWorkOcc && p != root && depth < 64;
                 p = OCC_ask_part_occ(p), ++depth) {
                // The first hit is enough: a picked ancestor gets its own pass, and one added
                // earlier already has everything between itself and its picked ancestor in r.
                if (r.count(p)) {
                    r.insert(between.begin(), between.end());
                    break;
                }
                between.push_back(p);
            }
        }
    }
    *static_cast<std::set<tag_t>*>(m_selectedComponentsForCopy) = r;
    if (r.empty()) return ASSY_COPY_ERR_NOTHING;
    // Occurrences added by the climb were not picked by the user, so they are checked here
    // together with the picks.
    for (tag_t c : r) {
        if (!c) {
            if (RDEBUG_ask_check_level() > 0) ERROR_lprintf("Assertion failed: partOcc != NULL_TAG\n");
            ERROR_lprintf("Copy Parts between Planes: Selected component %u is a NULL_TAG\n", c);
            return ASSY_COPY_ERR_BAD_COMPONENT;
        }
        if (!OCC_is_part_occurrence(c) || !OCC_ask_component(c) || OCC_is_suppressed(c)) {
            if (RDEBUG_ask_check_level() > 0) ERROR_lprintf("Assertion failed: isPartOcc\n");
            ERROR_lprintf(
                "Copy Parts between Planes: Selected component %u is either not a part occurrence or is suppressed\n",
                c);
            return ASSY_COPY_ERR_BAD_COMPONENT;
        }
    }
    // Every target must have the source plane's type and subtype. Without a source nothing is
    // compared, and null targets are skipped.
    if (tag_t from = m_selectionFrom ? m_selectionFrom->GetValue() : NULL_TAG) {
        int type = 0, subtype = 0;
        OBJ_ask_type_and_subtype(from, &type, &subtype);
        for (tag_t to : m_selectionTo ? m_selectionTo->GetObjects() : std::vector<tag_t>()) {
            if (!to) continue;
            int t = 0, st = 0;
            OBJ_ask_type_and_subtype(to, &t, &st);
            if (t != type || st != subtype) return ASSY_COPY_ERR_PLANE_KINDS;
        }
    }
    return 0;
}

tag_t CopyPasteNewBuilder::commit() {
    // Validating again also rebuilds the closed selection, so the copy below works on the current
    // picks.
    if (int code = validate_nothrow())
        ERROR_raise(__FILE__, __LINE__, code, "Input Validation failed in Copy Paste New Builder");
    std::vector<tag_t> targets = m_selectionTo ? m_selectionTo->GetObjects() : std::vector<tag_t>();
    // The placeholder makes the loop run once, for a copy without a target plane.
    if (targets.empty()) targets.push_back(NULL_TAG);
    PART_part* owner = ask_owning_part();
    tag_t ownerTag = owner ? OM_ask_object_tag(owner) : NULL_TAG;
    PART_part* workOccPart = m_userWorkOcc ? OCC_ask_part_of_part_occ(m_userWorkOcc) : nullptr;
    // The part of the work occurrence is the context; the builder's owning part stands in when
    // there is no such part.
    tag_t contextPart = workOccPart ? OM_ask_object_tag(workOccPart) : ownerTag;
    tag_t from = m_selectionFrom ? m_selectionFrom->GetValue() : NULL_TAG;
    for (tag_t to : targets) {
        Assy::ContextQueryUtils context(m_userWorkOcc, ownerTag, m_userWorkOcc, ownerTag, contextPart);
        // Each target gets the whole closed selection through its own data object, so three
        // targets mean three copies.
        Assy::CopyPasteNewData data(context, from, to, GetClosedSelection());
        Assy::CopyPasteNew(data);
        if (targets.size() == 1) {
            const std::vector<tag_t>& made = data.GetComponentsForPreSelection();
            // Emptied first, so that a copy making two components does not keep entries from an
            // earlier one that made five. With several targets the list is left as it was.
            SetNumPreSelectedComponents(0);
            for (std::size_t i = 0; i < made.size(); ++i) SetIthPreSelectedComponent(static_cast<int>(i), made[i]);
        }
    }
    // The new components are handed on through the pre-selection list, not through the result.
    return NULL_TAG;
}

char* CopyPasteNewBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.CopyPasteNewBuilder");
}

}  // namespace ShipJA
}  // namespace Vemo
