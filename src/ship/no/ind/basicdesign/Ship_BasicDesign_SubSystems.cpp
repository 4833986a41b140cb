// The sub-systems feature: a plate or profile system divided along its seams
// into pieces that keep their own stock and offset across a re-split.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_BasicDesign_Deck_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_EdgeReinforcement_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_GenericPlateSystem_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_Hull_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_LongitudinalBulkhead_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_PillarSystem_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_PlateSystem_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_ProfileSystem_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_Seam_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_StiffenerSystem_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_SubPlate_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_SubProfile_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_SubSystem_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_SubSystems_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_TransverseBulkhead_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/Ship_BasicDesign_SeamLinks.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/diagnostic.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_curves.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/object_asleep.h"
#include "vemo/om_object.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {

namespace {

const char* const kSubSystemsSource = "src/ship/no/ind/basicdesign/Ship_BasicDesign_SubSystems";
// NoteUpdateWarning logs this as the code of its warnings; it has the same value as the code the
// sub-profile raises.
const int kSubSystemsInvalidParms = 670156;

// Null for a missing record as well as for a record of another kind, so callers can chain lookups
// and test only the final result.
SubSystems* SubSystemsOf(const FEATURE_RECORD* record) {
    return record ? dynamic_cast<SubSystems*>(record->GetParms()) : nullptr;
}

FeatureParms* SubSystemsBasicParms(const FEATURE_RECORD* record) {
    return record ? dynamic_cast<FeatureParms*>(record->GetParms()) : nullptr;
}

// A basic-design feature's name prefix: each kind answers its own, so the
// most derived kind is asked. Empty for other parameters.
std::string SubSystemsKindPrefix(const FeatureParms* parms) {
    char* text = nullptr;
    // A dynamic_cast also succeeds for a base class, so the order of the tests decides the answer.
    // A new kind derived from one listed here must be tested before its base, or it would get the
    // base's prefix.
    if (auto* p = dynamic_cast<const Deck*>(parms)) text = p->ask_name_prefix();
    else if (auto* p = dynamic_cast<const Hull*>(parms)) text = p->ask_name_prefix();
    else if (auto* p = dynamic_cast<const TransverseBulkhead*>(parms)) text = p->ask_name_prefix();
    else if (auto* p = dynamic_cast<const LongitudinalBulkhead*>(parms)) text = p->ask_name_prefix();
    else if (auto* p = dynamic_cast<const GenericPlateSystem*>(parms)) text = p->ask_name_prefix();
    else if (auto* p = dynamic_cast<const PlateSystem*>(parms)) text = p->ask_name_prefix();
    else if (auto* p = dynamic_cast<const StiffenerSystem*>(parms)) text = p->ask_name_prefix();
    else if (auto* p = dynamic_cast<const EdgeReinforcement*>(parms)) text = p->ask_name_prefix();
    else if (auto* p = dynamic_cast<const PillarSystem*>(parms)) text = p->ask_name_prefix();
    else if (auto* p = dynamic_cast<const Seam*>(parms)) text = p->ask_name_prefix();
    else if (auto* p = dynamic_cast<const ProfileSystem*>(parms)) text = p->ask_name_prefix();
    else if (auto* p = dynamic_cast<const SubSystems*>(parms)) text = p->ask_name_prefix();
    // The text stays null when no kind matched, and a std::string must not be built from null. It
    // is copied before the kind's own string is freed.
    std::string out = text ? text : "";
    SM_free(text);
    return out;
}

// A seam curve that no longer divides: gone, asleep, or on its way out
// with its record.
bool SubSystemsCurveGone(tag_t curve) {
    // The null and pointer tests come first so that the state queries run only on a tag that still
    // leads to an object. CleanSeams and ImplementProcessDeleteLinks share this test, so they
    // agree on which seams are lost.
    return !curve || !OM::TAG_ask_pointer_of_tag(curve) || OBJ_is_asleep(curve) || RM_ask_sleep_state(curve) == 1 ||
           RM_ask_condemned_state(curve) == 1 || UPDATE_is_entity_to_be_deleted(curve);
}

}  // namespace

std::string SubSystems::NamePrefixOf(const std::string& parentPrefix) {
    // The parent's prefix up to the character before "System" ("Stiffener
    // System" gives "Stiffener"); a prefix without it is taken whole.
    std::string stem = parentPrefix;
    // In "Stiffener System" the word starts at 10, so characters 0 to 8 are kept, the blank at 9
    // is dropped, and the result is "Stiffener Sub Systems". A prefix that begins with "System"
    // has no stem before it and is kept whole, which also avoids a length of -1.
    const size_t at = stem.find("System");
    if (at != std::string::npos && at > 0) stem = stem.substr(0, at - 1);
    return stem + " Sub Systems";
}

char* SubSystems::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.SubSystems"); }

char* SubSystems::ask_name_prefix() const {
    // The prefix follows the kind of the parent system. A missing parent, or a parent whose kind
    // answers with no text, falls through to the plain name. The result is a fresh SM string in
    // each case, which the caller frees.
    if (FeatureParms* parent = SubSystemsBasicParms(m_parentSystem)) {
        const std::string prefix = SubSystemsKindPrefix(parent);
        if (!prefix.empty()) return SM_string_copy(NamePrefixOf(prefix).c_str());
    }
    return SM_string_copy("Sub Systems");
}

// --- queries ------------------------------------------------------------------------------

FEATURE_RECORD* SubSystems::GetSubSystemsOfParent(FEATURE_RECORD* parent) {
    if (!parent) return nullptr;
    // A child may depend on this record without being its division, so the stored parent is
    // compared as well. The first match in child order is returned.
    for (FEATURE_RECORD* child : FREC_ask_children(parent))
        if (SubSystems* s = SubSystemsOf(child))
            if (s->GetParentSystem() == parent) return child;
    return nullptr;
}

FEATURE_RECORD* SubSystems::GetSubSystemsOfSeamCurve(tag_t curve) {
    if (!curve || !OM::TAG_ask_pointer_of_tag(curve)) return nullptr;
    // Seams are stored as prototypes, so a curve picked through an occurrence is mapped to its
    // prototype before it is compared. The prototype's part must be loaded before its features can
    // be searched.
    const tag_t prototype = Kernel::Prototype(curve);
    if (!SHIP_UTILS_loadPartOfObject(prototype)) return nullptr;
    PART_part* part = PART_ask_part_of_object(prototype);
    CM_part* cm = part ? PART_ask_cm_part_of_part_p(part) : nullptr;
    if (!cm) return nullptr;
    for (FEATURE_RECORD* record : FREC_ask_all_frecs_of_part(cm)) {
        SubSystems* s = SubSystemsOf(record);
        // Only divisions that create a body are considered, which leaves the sub-systems of
        // profile systems out of the answer.
        if (!s || !s->DoesCreateABody()) continue;
        for (int i = 0; i < s->GetSeamsLength(); ++i)
            if (s->GetSeamsElement(i) == prototype) return record;
    }
    return nullptr;
}

// Finds the parameters that supply the plate or profile data of a picked object. A face goes by
// its material attribute and then by the piece or plate system that holds it; other objects must
// carry the "ProfileSystem" attribute and are traced through their feature. The most specific
// owner is preferred, and null means that nothing answers for the object.
FeatureParms* SubSystems::GetSubSystemFromZanObject(tag_t object) {
    if (!object || !OM::TAG_ask_pointer_of_tag(object)) return nullptr;
    int type = OBJ_TYPE_NONE, subtype = 0;
    OBJ_ask_type_and_subtype(object, &type, &subtype);
    if (type == OBJ_TYPE_SOLID_BODY && subtype == OBJ_SUBTYPE_FACE) {
        const tag_t kernel = TOPOL_ask_kernel_entity(object);
        double offset = 0, thickness = 0, density = 0;
        UString material, grade;
        if (!kernel || !Utils::AskFaceMaterialAttribute(static_cast<int>(kernel), &offset, &thickness, &density,
                                                        material, grade))
            return nullptr;
        // A negative density marks a face that has no owner to report. ImplementPostUpdate
        // recognises the same mark when it sets the translucency.
        if (density < 0) return nullptr;
        const tag_t prototype = Kernel::Prototype(object);
        if (!SHIP_UTILS_loadPartOfObject(prototype)) return nullptr;
        const tag_t reference = FACEREF_ask_reference_of_face(prototype);
        const tag_t body = TOPOL_ask_body(prototype);
        PART_part* part = PART_ask_part_of_object(prototype);
        CM_part* cm = part ? PART_ask_cm_part_of_part_p(part) : nullptr;
        if (!cm) return nullptr;
        const std::vector<FEATURE_RECORD*> records = FREC_ask_all_frecs_of_part(cm);
        // The pieces are asked before the plate systems, so that a face claimed by a sub-plate
        // yields that piece's own data and not those of the whole system. A face without a
        // reference can only be found through its body.
        if (reference)
            for (FEATURE_RECORD* record : records) {
                SubSystems* s = SubSystemsOf(record);
                if (!s || !s->DoesCreateABody()) continue;
                for (SubSystem* piece : s->GetSubSystems()) {
                    auto* plate = dynamic_cast<SubPlate*>(piece);
                    if (!plate) continue;
                    const std::vector<tag_t> refs = plate->GetFaceReferences();
                    if (std::find(refs.begin(), refs.end(), reference) != refs.end()) return plate;
                }
            }
        // No piece claims the face, so the plate system whose record lists the body answers for
        // it.
        for (FEATURE_RECORD* record : records) {
            auto* plate = record ? dynamic_cast<PlateSystem*>(record->GetParms()) : nullptr;
            if (!plate) continue;
            const std::vector<tag_t> bodies = FREC_ask_body_eids(record);
            if (std::find(bodies.begin(), bodies.end(), body) != bodies.end()) return plate;
        }
        return nullptr;
    }
    if (!Attr::HasUserAttribute(object, "ProfileSystem", Attr::TYPE_INTEGER)) return nullptr;
    if (!SHIP_UTILS_loadPartOfObject(Kernel::Prototype(object))) return nullptr;
    // A curve made by a feature leads to that feature; if this gives no record, the object is
    // looked up directly.
    FEATURE_RECORD* record = FREC_ask_frec_of_object(es_dcurve_ask_feature(Kernel::Prototype(object)));
    if (!record) record = FREC_ask_frec_of_object(Kernel::Prototype(object));
    SubSystems* s = SubSystemsOf(record);
    // In a divided profile system the curve must belong to one of the pieces. If none holds it,
    // the answer is null and not the sub-systems feature, since that feature is no profile.
    if (s && !s->DoesCreateABody()) {
        for (SubSystem* piece : s->GetSubSystems())
            if (auto* profile = dynamic_cast<SubProfile*>(piece)) {
                std::vector<tag_t> curves;
                profile->GetAllCurves(curves);
                if (std::find(curves.begin(), curves.end(), Kernel::Prototype(object)) != curves.end()) return profile;
            }
        return nullptr;
    }
    // An undivided profile system arrives here and answers with its own parameters; without a
    // record the result is null.
    return SubSystemsBasicParms(record);
}

// Goes from one face or curve to the piece that holds it and returns all of that piece's faces or
// curves in `entities`. The comparison uses prototypes, so the list holds prototypes even when an
// occurrence was passed in. On failure the list is empty and the result null.
SubSystem* SubSystems::GetSubSystemEntitiesFromEntity(tag_t entity, std::vector<tag_t>& entities) {
    entities.clear();
    if (!entity || !OM::TAG_ask_pointer_of_tag(entity)) return nullptr;
    const tag_t prototype = Kernel::Prototype(entity);
    if (!SHIP_UTILS_loadPartOfObject(prototype)) return nullptr;
    int type = OBJ_TYPE_NONE, subtype = 0;
    OBJ_ask_type_and_subtype(prototype, &type, &subtype);
    FEATURE_RECORD* owner = nullptr;
    // A face or an edge leads to its feature through the body it lies on, while a curve names its
    // feature itself.
    if (type == OBJ_TYPE_SOLID_BODY) {
        const tag_t body = subtype == OBJ_SUBTYPE_BODY ? prototype : TOPOL_ask_body(prototype);
        owner = body ? FREC_ask_frec_of_object(body) : nullptr;
    } else {
        const tag_t feature = es_dcurve_ask_feature(prototype);
        owner = FREC_ask_frec_of_object(feature ? feature : prototype);
    }
    // The entity may belong to the parent system or to the sub-systems
    // feature itself.
    FEATURE_RECORD* record = SubSystemsOf(owner) ? owner : GetSubSystemsOfParent(owner);
    SubSystems* s = SubSystemsOf(record);
    if (!s) return nullptr;
    for (SubSystem* piece : s->GetSubSystems()) {
        if (auto* plate = dynamic_cast<SubPlate*>(piece)) {
            std::vector<tag_t> faces;
            // A reference that no longer resolves to a face is left out, so the list can be
            // shorter than the piece's list of references.
            for (tag_t ref : plate->GetFaceReferences())
                if (const tag_t face = ref ? FACEREF_ask_face(ref) : NULL_TAG) faces.push_back(face);
            if (std::find(faces.begin(), faces.end(), prototype) == faces.end()) continue;
            entities = faces;
            return plate;
        }
        if (auto* profile = dynamic_cast<SubProfile*>(piece)) {
            std::vector<tag_t> curves;
            profile->GetAllCurves(curves);
            if (std::find(curves.begin(), curves.end(), prototype) == curves.end()) continue;
            entities = curves;
            return profile;
        }
    }
    return nullptr;
}

// Copies the slots as they are, empty ones included, whereas GetSubSystems leaves empty slots out.
void SubSystems::GetSeams(std::vector<tag_t>& curves) const {
    curves.clear();
    for (int i = 0; i < GetSeamsLength(); ++i) curves.push_back(GetSeamsElement(i));
}

// Returns a snapshot without the empty slots. Callers can therefore change the stored list while
// they loop over it, but a position in the result need not be the slot number.
std::vector<SubSystem*> SubSystems::GetSubSystems() const {
    std::vector<SubSystem*> out;
    for (int i = 0; i < GetSubSystemsLength(); ++i)
        if (SubSystem* piece = GetSubSystemsElement(i)) out.push_back(piece);
    return out;
}

// Appends to the list without clearing it, unlike GetSeams, so the entities of several features
// can be gathered in one vector.
void SubSystems::GetSubSystemsEntities(std::vector<tag_t>& entities) const {
    for (SubSystem* piece : GetSubSystems()) {
        if (auto* plate = dynamic_cast<SubPlate*>(piece)) {
            for (tag_t ref : plate->GetFaceReferences())
                if (const tag_t face = ref ? FACEREF_ask_face(ref) : NULL_TAG) entities.push_back(face);
        } else if (auto* profile = dynamic_cast<SubProfile*>(piece)) {
            std::vector<tag_t> curves;
            profile->GetAllCurves(curves);
            entities.insert(entities.end(), curves.begin(), curves.end());
        }
    }
}

// Only adds seams; removal is left to CleanSeams and ImplementProcessDeleteLinks. With A stored
// and A, B, B and 0 passed in, B is added once and the division is told of B alone.
void SubSystems::UpdateSeams(const std::vector<tag_t>& curves) {
    std::vector<tag_t> added;
    for (tag_t curve : curves) {
        if (!curve) continue;
        bool known = false;
        for (int i = 0; i < GetSeamsLength() && !known; ++i) known = GetSeamsElement(i) == curve;
        if (known || std::find(added.begin(), added.end(), curve) != added.end()) continue;
        // Writing at the current length appends, so each new seam lands behind those already
        // stored and their order is kept.
        SetSeamsElement(GetSeamsLength(), curve);
        added.push_back(curve);
    }
    // Without a face division, as for a profile system, the seams are only stored, and
    // ApplyFeature reads them from there.
    if (!added.empty() && m_divideFace) AddSeamsToDivision(added);
}

bool SubSystems::ReorderIfNecessary(FEATURE_RECORD* record, bool update) {
    FEATURE_RECORD* own = AskRecord();
    // A feature that already comes after the record, or is the record itself, needs no move.
    // Neither does one that has no record of its own yet.
    if (!record || !own || FREC_compare(own, record) >= 0) return false;
    // Directly after the record: in front of the record that follows it, or
    // last when nothing does.
    CM_part* part = nullptr;
    if (PART_part* p = PART_ask_part_of_object(OM_ask_object_tag(record))) part = PART_ask_cm_part_of_part_p(p);
    if (!part) return false;
    const std::vector<FEATURE_RECORD*> all = FREC_ask_all_frecs_of_part(part);
    auto at = std::find(all.begin(), all.end(), record);
    if (at == all.end()) return false;
    FEATURE_RECORD* next = (at + 1) != all.end() ? *(at + 1) : nullptr;
    std::vector<FEATURE_RECORD*> moved;
    // With the order own, X, record, Y this feature goes in front of Y, giving X, record, own, Y.
    // With own, X, record there is no Y to aim at, so the record moves instead, giving record,
    // own, X.
    if (next && next != own) {
        moved = FREC_reorder_before(next, {own});
    } else if (!next) {
        // The record is last: it goes in front of this feature instead.
        moved = FREC_reorder_before(own, {record});
    }
    // Whatever else changed place must be rebuilt too. This feature is marked once, after the
    // loop, whether or not anything moved.
    for (FEATURE_RECORD* r : moved)
        if (r != own) FREC_mark_out_of_date(r);
    FREC_mark_out_of_date(own);
    // The update runs only if the caller asked for it and the order did change; otherwise the
    // marks wait for the next update.
    if (update && !moved.empty()) UPDATE_do_update();
    return !moved.empty();
}

// --- update -------------------------------------------------------------------------------

void SubSystems::CleanSeams() {
    // Runs at the start of each update, before the seams are used to divide a profile. The stored
    // list is rewritten only if a seam is gone, and the remaining seams keep their order.
    std::vector<tag_t> kept;
    bool cleared = false;
    for (int i = 0; i < GetSeamsLength(); ++i) {
        const tag_t curve = GetSeamsElement(i);
        if (SubSystemsCurveGone(curve)) {
            cleared = true;
            continue;
        }
        kept.push_back(curve);
    }
    if (!cleared) return;
    SetSeamsLength(0);
    for (size_t i = 0; i < kept.size(); ++i) SetSeamsElement(static_cast<int>(i), kept[i]);
}

// Keeps the pieces that a search has marked as reused and deletes the rest. It must run after both
// searches, because ApplyFeature resets the marks first and an unmarked piece is lost together
// with its stock and offset.
void SubSystems::CompressSubSystems(const FEATURE_RECORD* record) {
    std::vector<SubSystem*> kept;
    for (SubSystem* piece : GetSubSystems()) {
        if (piece->GetReused()) {
            kept.push_back(piece);
            continue;
        }
        // The piece's parameters go first, while the object that leads to them still exists.
        piece->DeleteParms(record);
        OM::OM_delete_object(piece);
    }
    // Kept pieces move up in order; a slot is cleared before the list is cut
    // so that no piece still held is let go.
    const int old = GetSubSystemsLength();
    // With A, B, C stored and B deleted, the slots become A, C, C; slot 2 is then cleared and the
    // length cut to 2, which leaves A, C.
    for (size_t i = 0; i < kept.size(); ++i) SetSubSystemsElement(static_cast<int>(i), kept[i]);
    for (int i = static_cast<int>(kept.size()); i < old; ++i) SetSubSystemsElement(i, nullptr);
    SetSubSystemsLength(static_cast<int>(kept.size()));
}

void SubSystems::NoteUpdateWarning(const FEATURE_RECORD* record, const std::string& text) {
    // Warnings of one update gather here, one per line, until the next ApplyFeature clears them.
    // Each one is also logged on its own against the record.
    if (!m_updateWarning.empty()) m_updateWarning += "\n";
    m_updateWarning += text;
    Diagnostic::LogDiagnostic(OM_ask_object_tag(record), kSubSystemsInvalidParms, text.c_str(), nullptr, 0,
                              Diagnostic::TYPE_WARNING);
}

// Divides the parent again and carries the old pieces over. The parent's kind selects the plate or
// the profile branch; each finds the new face sets or intervals, matches the old pieces exactly
// and then by nearness, drops those left without a match and creates pieces for what is still
// free. At the end each piece rebuilds itself.
int SubSystems::ApplyFeature(const FEATURE_RECORD* record, int a, int b, int c, OM::Set* set) {
    m_updateWarning.clear();
    FeatureParms* parent = SubSystemsBasicParms(m_parentSystem);
    // Without a parent or while suppressed, seams and pieces stay untouched, so their stock is
    // still there when the feature comes back.
    if (!parent || (record && FREC_is_suppressed(record))) return 0;
    CleanSeams();
    // Marks from the last update would make the searches skip these pieces and CompressSubSystems
    // keep them although they match nothing.
    for (SubSystem* piece : GetSubSystems()) piece->SetReused(false);

    std::vector<double> startParms, endParms;
    std::vector<Math::Point3> startPoints, endPoints;
    std::vector<std::vector<int>> faceSets;
    if (parent->DoesCreateABody() && dynamic_cast<PlateSystem*>(parent) && m_divideFace) {
        // A failed division leaves the bodies whole and no face sets: the
        // pieces of the last division are matched against nothing new.
        DivideAndFindFaceSets(record, faceSets);
        // The parentheses set all flags to false, and the extra element keeps the array from being
        // empty when there are no face sets.
        std::unique_ptr<bool[]> used(new bool[faceSets.size() + 1]());
        const std::vector<SubSystem*> pieces = GetSubSystems();
        if (!pieces.empty()) {
            // The first piece only selects the kind of search, which then covers all pieces of
            // this feature. The exact search must come first, or the partial one could give an
            // unchanged piece's faces to another piece.
            pieces.front()->SearchForExactMatch(this, startParms, startPoints, endParms, endPoints, faceSets, used.get());
            pieces.front()->SearchForPartialMatch(this, startParms, startPoints, endParms, endPoints, faceSets,
                                                  used.get());
            CompressSubSystems(record);
        }
        // One face set alone is no division, so new pieces are made only from two sets upward. The
        // profile branch has no such minimum and makes a piece even for a single interval.
        if (faceSets.size() >= 2)
            for (size_t k = 0; k < faceSets.size(); ++k)
                if (!used[k]) SetSubSystemsElement(GetSubSystemsLength(), SubPlateFactory::Create(faceSets[k]));
    } else if (auto* profile = dynamic_cast<ProfileSystem*>(parent); profile && !parent->DoesCreateABody()) {
        // The parent turns the seams into intervals on its trace, given as four parallel lists in
        // which entry k describes the start and end of interval k.
        std::vector<tag_t> seams;
        GetSeams(seams);
        parent->GetSeamParameters(seams, startParms, startPoints, endParms, endPoints);
        // The count is taken from the shortest list just as in the sub-profile searches, so `used`
        // covers each index they write.
        const size_t n = std::min(std::min(startParms.size(), startPoints.size()),
                                  std::min(endParms.size(), endPoints.size()));
        std::unique_ptr<bool[]> used(new bool[n + 1]());
        const std::vector<SubSystem*> pieces = GetSubSystems();
        if (!pieces.empty()) {
            pieces.front()->SearchForExactMatch(this, startParms, startPoints, endParms, endPoints, faceSets, used.get());
            pieces.front()->SearchForPartialMatch(this, startParms, startPoints, endParms, endPoints, faceSets,
                                                  used.get());
            CompressSubSystems(record);
        }
        // Only intervals without an old piece get a new one. If two pieces meet three intervals,
        // the searches place both and one new piece is created here from the parent.
        for (size_t k = 0; k < n; ++k)
            if (!used[k])
                SetSubSystemsElement(GetSubSystemsLength(),
                                     SubProfileFactory::Create(profile, &startPoints[k], &endPoints[k], startParms[k],
                                                               endParms[k]));
    }
    // Kept and new pieces alike are applied only now, when the list is final and each piece has
    // its new end points or faces.
    for (SubSystem* piece : GetSubSystems()) piece->ApplyFeature(record, a, b, c, set);
    return 0;
}

void SubSystems::ImplementPostUpdate(FEATURE_RECORD* record) {
    FeatureParms* parent = SubSystemsBasicParms(m_parentSystem);
    if (!record || !parent) return;
    // If the parent's preview is on display, it is refreshed from the first solid body. The
    // preview gets a copy, so the parent's own body is not handed over.
    if (GetSeamsLength() > 0 && Utils::IsTempDisplayBodyDisplayed(parent)) {
        std::vector<int> bodies;
        parent->GetSolidBodies(bodies);
        if (!bodies.empty()) {
            tag_t copy = NULL_TAG;
            QG_ENTITY_copy(static_cast<tag_t>(bodies.front()), &copy);
            if (Utils::TempDisplayUpdateBody(parent, static_cast<int>(copy)) && copy) QG_ENTITY_delete(1, &copy);
        }
    }
    if (parent->DoesCreateABody() && !FREC_is_suppressed(record)) CopySeamWeldAttributes();
    if (auto* profile = dynamic_cast<ProfileSystem*>(parent);
        profile && !parent->DoesCreateABody() && !FREC_is_suppressed(m_parentSystem)) {
        // The pieces' curves stand for the parent's while there are pieces.
        const bool show = FREC_is_suppressed(record) || GetSubSystemsLength() == 0;
        std::vector<tag_t> curves;
        profile->GetAllCurves(curves);
        for (tag_t curve : curves) {
            // Curves already asleep are not put to sleep again. On the way back a curve has to be
            // woken before it can be displayed and regenerated.
            if (!show) {
                if (RM_ask_sleep_state(curve) != 1) RM_set_sleep_state(curve, 1);
                ds0316(curve);
            } else {
                if (RM_ask_sleep_state(curve) == 1) CM_wake_entity(curve);
                DS_display_object(curve);
                DISP_regenerate(curve);
            }
        }
    }
    // Faces with a negative density, the same ones GetSubSystemFromZanObject refuses, get a
    // translucency of 100.
    for (tag_t body : FREC_ask_body_eids(record)) {
        for (tag_t face : BODY_ask_faces(body)) {
            const tag_t kernel = TOPOL_ask_kernel_entity(face);
            double offset = 0, thickness = 0, density = 0;
            UString material, grade;
            if (kernel && Utils::AskFaceMaterialAttribute(static_cast<int>(kernel), &offset, &thickness, &density,
                                                          material, grade) &&
                density < 0)
                DISP_set_translucency(face, 100);
        }
    }
    for (SubSystem* piece : GetSubSystems()) piece->PostUpdate(record);
}

// --- links, parents, children -------------------------------------------------------------

void SubSystems::ImplementProcessDeleteLinks(const FEATURE_RECORD* record, bool deleting, OM::Set* toDelete,
                                             bool* goOn) {
    if (goOn) *goOn = false;
    if (!toDelete) return;
    const tag_t own = OM_ask_object_tag(record);
    // A division cannot outlive the system it divides, so the feature joins the set at once and
    // neither pieces nor seams need checking.
    if (m_parentSystem && toDelete->Contains(OM_ask_object_tag(m_parentSystem))) {
        toDelete->Insert(own);
        return;
    }
    for (SubSystem* piece : GetSubSystems()) piece->ProcessDeleteLinks(record, deleting, toDelete, goOn);
    std::vector<tag_t> kept;
    bool cleared = false;
    for (int i = 0; i < GetSeamsLength(); ++i) {
        const tag_t seam = GetSeamsElement(i);
        // A seam is kept only if it is neither in the set nor already gone by the test that
        // CleanSeams uses.
        if (seam && !toDelete->Contains(seam) && !SubSystemsCurveGone(seam)) {
            kept.push_back(seam);
            continue;
        }
        // Outside a deletion one lost seam is enough to put the whole feature in the set, and the
        // seam list stays as it is. With seams A and B and B lost, a deletion instead shortens the
        // list to A and the feature lives on.
        if (!deleting) {
            toDelete->Insert(own);
            return;
        }
        cleared = true;
    }
    if (cleared) {
        SetSeamsLength(0);
        for (size_t i = 0; i < kept.size(); ++i) SetSeamsElement(static_cast<int>(i), kept[i]);
    }
    // One remaining seam is enough to keep the feature.
    if (!kept.empty()) return;
    // No seam is left: the feature stays only while a later seam lies on the
    // parent (its curves arrive with that seam's next update).
    FeatureParms* parent = SubSystemsBasicParms(m_parentSystem);
    std::vector<tag_t> outputs;
    // A later seam is recognised by a ship structure that is among the parent's output entities.
    // Without outputs there is nothing to compare, and the feature goes.
    if (parent) parent->GetOutputEntities(outputs);
    if (!outputs.empty()) {
        PART_part* part = PART_ask_part_of_object(OM_ask_object_tag(m_parentSystem));
        CM_part* cm = part ? PART_ask_cm_part_of_part_p(part) : nullptr;
        bool after = false;
        if (cm)
            for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(cm)) {
                // Only records behind the parent in the part's order count, so the flag turns on
                // when the loop passes the parent.
                if (r == m_parentSystem) {
                    after = true;
                    continue;
                }
                auto* seam = after ? dynamic_cast<Seam*>(r->GetParms()) : nullptr;
                // A seam that is itself about to be deleted cannot keep the feature alive.
                if (!seam || toDelete->Contains(OM_ask_object_tag(r))) continue;
                for (int i = 0; i < seam->GetShipStructureLength(); ++i) {
                    const tag_t structure = Utils::AskZanEidOfTaggedObject(seam->GetShipStructureElement(i));
                    if (std::find(outputs.begin(), outputs.end(), structure) != outputs.end()) return;
                }
            }
    }
    toDelete->Insert(own);
}

// Collects what this feature must follow in an update: the parents of its bodies, the parent
// system, each seam with the feature that made it, the division's own inputs and whatever the
// pieces add.
void SubSystems::ImplementGetParents(const FEATURE_RECORD* record, int mode, OM::Set* parents) const {
    if (!parents) return;
    for (tag_t body : FREC_ask_body_eids(record)) GetParentsOfTag(record, body, mode, parents);
    if (m_parentSystem) parents->Insert(OM_ask_object_tag(m_parentSystem));
    for (int i = 0; i < GetSeamsLength(); ++i) {
        const tag_t seam = GetSeamsElement(i);
        // A seam whose object is gone is passed over here, since it may stay in the list until
        // CleanSeams next runs.
        if (!seam || !OM::TAG_ask_pointer_of_tag(seam)) continue;
        parents->Insert(seam);
        if (FEATURE_RECORD* owner = FREC_ask_frec_of_object(es_dcurve_ask_feature(seam)))
            parents->Insert(OM_ask_object_tag(owner));
    }
    AddDivisionParents(record, mode, parents);
    for (SubSystem* piece : GetSubSystems()) piece->GetParents(record, mode, parents);
}

void SubSystems::ImplementAskBodyParents(const FEATURE_RECORD* record, OM::Set* parents) const {
    // Only a division that creates a body has body parents; for a profile system the set is left
    // as it came.
    if (!DoesCreateABody() || !parents) return;
    AddDivisionBodyParents(record, parents);
}

void SubSystems::ImplementAskRMChildren(const FEATURE_RECORD* record, OM::Set* children) const {
    for (SubSystem* piece : GetSubSystems()) piece->AskRMChildren(record, children);
}

void SubSystems::ImplementDeleteParms(const FEATURE_RECORD* record) {
    // The pieces release their parameters first, then the data of the division they came from.
    for (SubSystem* piece : GetSubSystems()) piece->DeleteParms(record);
    DeleteDivisionData();
}

void SubSystems::ImplementAskExps(const UString* name, const UString* description, std::vector<EXP_expression*>& exps,
                                  std::vector<UString>& descriptions) const {
    int i = 0;
    for (SubSystem* piece : GetSubSystems()) {
        char text[64];
        // Each piece gets its own prefix, so that equal expressions can be told apart: without a
        // name the first two heights read "Seam 0 Height" and "Seam 1 Height". The number counts
        // pieces, including those that offer no expression.
        std::snprintf(text, sizeof text, "Seam %d ", i++);
        const UString prefix(std::string(name ? name->utf8_str() : "") + text);
        piece->AskExps(&prefix, description, exps, descriptions);
    }
}

void SubSystems::ImplementCheck(const FEATURE_RECORD*, OM_check_control_s*) const {}

}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
