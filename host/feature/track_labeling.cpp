// Labelled output tables of curve features and the matching that carries an
// old curve's tag over to the curve that replaces it.
#include "vemo/track.h"

#include <cstddef>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "vemo/error.h"
#include "vemo/feature_curves.h"
#include "vemo/om_host.h"
#include "vemo/update.h"

namespace Vemo {

// Keeps tables that pair a curve with a label (its ordered source tags, an index and a flag) and
// uses equal labels to carry curve identity from one build to the next. The classes are registered
// during static initialisation; after that the Create functions make objects through the object
// manager, and fields are written through the attribute ids. The labelling step asks the match
// maker which old entity has the label of each new one, then puts the new data under the old tag.
// Old curves left without a partner go to sleep and are appended to the new table, so a later run
// can match them again.
int TRACK_originationClassId = 0;
int TRACK_curve_target_entityClassId = 0;
int TRACK_label_tableClassId = 0;

// The ids are handed by address to the registration and then name the field in the setter calls,
// so no object of these classes can be filled in before registerClasses has run.
struct TrackAccess {
    static OM::AttributeId sourcesId, indexId, flagId, curveId, originationId, entitiesId;
    static void registerClasses();
};
OM::AttributeId TrackAccess::sourcesId, TrackAccess::indexId, TrackAccess::flagId, TrackAccess::curveId,
    TrackAccess::originationId, TrackAccess::entitiesId;

TRACK_origination::~TRACK_origination() = default;
TRACK_curve_target_entity::~TRACK_curve_target_entity() = default;
TRACK_label_table::~TRACK_label_table() = default;

// Constructs in place in memory the caller supplies, sized by the sizeof callback registered
// beside it; null memory gives null. The two Create functions below follow the same pattern.
OM::Object* TRACK_origination::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) TRACK_origination(classId, context) : nullptr;
}
OM::Object* TRACK_curve_target_entity::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) TRACK_curve_target_entity(classId, context) : nullptr;
}
OM::Object* TRACK_label_table::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) TRACK_label_table(classId, context) : nullptr;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The arrays and registrations are function statics: they outlive the call, and a second call
// registers nothing again.
void TrackAccess::registerClasses() {
    using OM::HostAttribute;
    static const char* const originationRef[] = {"Vemo::TRACK_origination"};
    static const char* const entityRef[] = {"Vemo::TRACK_curve_target_entity"};
    static OM::ClassAttributeStruct origination[] = {
        HostAttribute(&TRACK_originationClassId, &sourcesId, "m_sources", offsetof(TRACK_origination, m_sources),
                      0xffff0009, 1, 0x200),
        HostAttribute(&TRACK_originationClassId, &indexId, "m_index", offsetof(TRACK_origination, m_index), 3, 2),
        HostAttribute(&TRACK_originationClassId, &flagId, "m_flag", offsetof(TRACK_origination, m_flag), 3, 3),
    };
    static OM::ClassAttributeStruct entity[] = {
        HostAttribute(&TRACK_curve_target_entityClassId, &curveId, "m_curve",
                      offsetof(TRACK_curve_target_entity, m_curve), 9, 1, 0x4000),
        HostAttribute(&TRACK_curve_target_entityClassId, &originationId, "m_origination",
                      offsetof(TRACK_curve_target_entity, m_origination), 4, 2, 0x10000, originationRef, 1),
    };
    static OM::ClassAttributeStruct table[] = {
        HostAttribute(&TRACK_label_tableClassId, &entitiesId, "m_entities", offsetof(TRACK_label_table, m_entities),
                      0xffff0004, 1, 0x10200, entityRef, 1),
    };
    const unsigned int sub = OM::OM_CLASS_SUB_OBJECT;
    // The attribute count passed here and in the two registrations below (3, 2 and 1) must equal
    // the rows of the matching array, so a new field needs both changed.
    static OM::HostClassRegistration r1("Vemo::TRACK_origination", "Vemo::OM::SubObject", &TRACK_originationClassId,
                                        sub, origination, 3, &TRACK_origination::Create,
                                        [](void*) -> unsigned int { return sizeof(TRACK_origination); });
    static OM::HostClassRegistration r2("Vemo::TRACK_curve_target_entity", "Vemo::OM::SubObject",
                                        &TRACK_curve_target_entityClassId, sub, entity, 2,
                                        &TRACK_curve_target_entity::Create,
                                        [](void*) -> unsigned int { return sizeof(TRACK_curve_target_entity); });
    static OM::HostClassRegistration r3("Vemo::TRACK_label_table", "Vemo::OM::SubObject", &TRACK_label_tableClassId,
                                        sub, table, 1, &TRACK_label_table::Create,
                                        [](void*) -> unsigned int { return sizeof(TRACK_label_table); });
}
#pragma GCC diagnostic pop

namespace {
// The class ids are constant-initialised and the attribute ids are defined earlier in this file,
// so no initialiser runs after this constructor to overwrite what registration stores.
struct TrackRegistrar {
    TrackRegistrar() { TrackAccess::registerClasses(); }
} g_trackRegistrar;

// The list is a reference to the object's own pointer because it may be null until the resize; a
// copy would still be null at the write. The first source goes from count 0 to length 1 and slot
// 0, the second to length 2 and slot 1.
void trackAppendSource(TRACK_origination* o, OM::TagVla*& list, tag_t source) {
    int n = list ? list->GetCount() : 0;
    OM::OM_set_array_length(o, TrackAccess::sourcesId, n + 1);
    list->SetOneWayTagValue(TrackAccess::sourcesId, n, source);
}
}  // namespace

// ---- origination -----------------------------------------------------------

TRACK_origination* TRACK_origination::Create(tag_t source, int index, int flag) {
    auto* o = static_cast<TRACK_origination*>(OM_create_object(TRACK_originationClassId));
    trackAppendSource(o, o->m_sources, source);
    OM::OM_set_int(o, TrackAccess::indexId, index);
    OM::OM_set_int(o, TrackAccess::flagId, flag);
    return o;
}

// The order of the sources is part of the label: A then B does not match B then A.
TRACK_origination* TRACK_origination::Create(tag_t source1, tag_t source2, int index, int flag) {
    TRACK_origination* o = Create(source1, index, flag);
    trackAppendSource(o, o->m_sources, source2);
    return o;
}

int TRACK_origination::AskNumSources() const { return m_sources ? m_sources->GetCount() : 0; }

// An index out of range gives NULL_TAG here, whereas AskEntity on a table raises.
tag_t TRACK_origination::AskSource(int i) const {
    return i >= 0 && i < AskNumSources() ? m_sources->GetValue(i) : NULL_TAG;
}

std::vector<tag_t> TRACK_origination::AskSources() const {
    std::vector<tag_t> out;
    for (int i = 0; i < AskNumSources(); ++i) out.push_back(m_sources->GetValue(i));
    return out;
}

bool TRACK_origination::HasSource(tag_t source) const {
    for (int i = 0; i < AskNumSources(); ++i)
        if (m_sources->GetValue(i) == source) return true;
    return false;
}

// The curve itself takes no part, which is what lets a rebuilt curve with a new tag match its
// predecessor.
bool TRACK_origination::SameLabel(const TRACK_origination& other) const {
    return m_index == other.m_index && m_flag == other.m_flag && AskSources() == other.AskSources();
}

// Must cover the same fields as SameLabel and no others, since equal labels with different hashes
// would never be compared. Different labels may share a hash, so Match checks SameLabel as well.
std::uint64_t TRACK_origination::Hash() const {
    // FNV-1a over the label's words.
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint64_t v) {
        for (int b = 0; b < 8; ++b) {
            h ^= (v >> (8 * b)) & 0xffu;
            h *= 1099511628211ull;
        }
    };
    for (tag_t s : AskSources()) mix(s);
    // The cast keeps a negative value from being sign-extended: -1 enters as 0xffffffff with the
    // upper four bytes zero.
    mix(static_cast<std::uint32_t>(m_index));
    mix(static_cast<std::uint32_t>(m_flag));
    return h;
}

// ---- entity ------------------------------------------------------------------

TRACK_curve_target_entity* TRACK_curve_target_entity::Create(tag_t curve, TRACK_origination* origination) {
    // Checked before the object is created, so a refused call leaves no half-made entity behind.
    if (!origination) ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "A labelled curve needs its origination");
    auto* e = static_cast<TRACK_curve_target_entity*>(OM_create_object(TRACK_curve_target_entityClassId));
    OM::OM_set_tag(e, TrackAccess::curveId, curve);
    OM::SetReferencedSubObject(e, TrackAccess::originationId, origination);
    return e;
}

// Changes the tag and leaves the origination alone, so the entity still matches by the same label
// afterwards.
void TRACK_curve_target_entity::SetCurve(tag_t curve) { OM::OM_set_tag(this, TrackAccess::curveId, curve); }

// ---- table ---------------------------------------------------------------------

TRACK_label_table* TRACK_label_table::Create() {
    return static_cast<TRACK_label_table*>(OM_create_object(TRACK_label_tableClassId));
}

int TRACK_label_table::AskNumEntities() const { return m_entities ? m_entities->GetCount() : 0; }

TRACK_curve_target_entity* TRACK_label_table::AskEntity(int i) const {
    // For an empty table the range reported is 0 to -1.
    if (i < 0 || i >= AskNumEntities()) OM::ThrowIndexOutOfRange(i, 0, AskNumEntities() - 1);
    return static_cast<TRACK_curve_target_entity*>(m_entities->GetValue(i));
}

void TRACK_label_table::AddEntity(TRACK_curve_target_entity* entity) {
    // Match and Label use what AskEntity returns without a null test, so an empty slot must not
    // get into the table.
    if (!entity) ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "No entity to add to a label table");
    int n = AskNumEntities();
    OM::OM_set_array_length(this, TrackAccess::entitiesId, n + 1);
    m_entities->SetSubObjectPointerValue(n, entity);
}

// Later entities move down by one index. With four entities and i = 1, slots 1 and 2 take the
// entities from 2 and 3, and the length becomes 3.
void TRACK_label_table::RemoveEntity(int i) {
    int n = AskNumEntities();
    if (i < 0 || i >= n) OM::ThrowIndexOutOfRange(i, 0, n - 1);
    // Moving the later entities up drops the removed one (no slot holds it any
    // more); shortening the list then drops nothing, the last entity being
    // held one place earlier.
    for (int k = i; k + 1 < n; ++k) m_entities->SetSubObjectPointerValue(k, m_entities->GetValue(k + 1));
    // For the last entity the loop above makes no pass, so its slot is emptied here: with n = 3
    // and i = 2, slot 2 is cleared before the length becomes 2.
    if (i == n - 1) m_entities->SetSubObjectPointerValue(i, nullptr);
    OM::OM_set_array_length(this, TrackAccess::entitiesId, n - 1);
}

void TRACK_label_table::Clear() { OM::OM_set_array_length(this, TrackAccess::entitiesId, 0); }

// ---- matching -----------------------------------------------------------------

std::vector<int> TRACK_match_maker::Match(const TRACK_label_table& oldTable,
                                          const TRACK_label_table& newTable) const {
    // A multimap, because several curves may carry the same label; these pair off in table order.
    // Old labels A, A, B against new labels A, B, A, A give 0, 2, 1, -1.
    std::unordered_multimap<std::uint64_t, int> byHash;
    int nOld = oldTable.AskNumEntities();
    byHash.reserve(static_cast<std::size_t>(nOld));
    // Old entities without an origination stay out of the map, so the lookup below can dereference
    // the origination of every candidate.
    for (int j = 0; j < nOld; ++j)
        if (const TRACK_origination* o = oldTable.AskEntity(j)->AskOrigination()) byHash.emplace(o->Hash(), j);
    std::vector<bool> used(static_cast<std::size_t>(nOld), false);
    std::vector<int> matches(static_cast<std::size_t>(newTable.AskNumEntities()), -1);
    for (int i = 0; i < newTable.AskNumEntities(); ++i) {
        const TRACK_origination* o = newTable.AskEntity(i)->AskOrigination();
        if (!o) continue;
        auto range = byHash.equal_range(o->Hash());
        int best = -1;
        for (auto it = range.first; it != range.second; ++it) {
            int j = it->second;
            if (used[static_cast<std::size_t>(j)] || !o->SameLabel(*oldTable.AskEntity(j)->AskOrigination())) continue;
            // Equal keys come out of the map in no promised order, so the lowest old index is
            // picked explicitly to keep the result repeatable.
            if (best < 0 || j < best) best = j;
        }
        if (best >= 0) {
            used[static_cast<std::size_t>(best)] = true;
            matches[static_cast<std::size_t>(i)] = best;
        }
    }
    return matches;
}

// The tables are plain pointers and must stay valid until Label has run. Either may be null; a
// null match maker is replaced by the default one.
TRACK_labeling_manager::TRACK_labeling_manager(TRACK_label_table* newTable, TRACK_label_table* oldTable,
                                               std::unique_ptr<TRACK_match_maker> matchMaker)
    : m_new(newTable), m_old(oldTable), m_matchMaker(std::move(matchMaker)) {
    if (!m_matchMaker) m_matchMaker = std::make_unique<TRACK_match_maker>();
}

// The record is not read. The result counts new entities that end up with an old curve's tag,
// including those that had it already.
int TRACK_labeling_manager::Label(const FEATURE_RECORD*) {
    if (!m_new) return 0;
    int nOld = m_old ? m_old->AskNumEntities() : 0;
    // Whatever match maker is used must return one entry for each new entity, either -1 or a valid
    // old index, and use no old index twice. Without an old table every entry is -1, so m_old is
    // not touched below.
    std::vector<int> matches = m_old ? m_matchMaker->Match(*m_old, *m_new)
                                     : std::vector<int>(static_cast<std::size_t>(m_new->AskNumEntities()), -1);
    std::vector<bool> kept(static_cast<std::size_t>(nOld), false);
    // Gathered before the loop below rewrites tags: a curve the new output still uses must not be
    // put to sleep, even when its label found no partner.
    std::unordered_set<tag_t> newCurves;
    for (int i = 0; i < m_new->AskNumEntities(); ++i) newCurves.insert(m_new->AskEntity(i)->AskCurve());
    int keptCount = 0;
    const int nNew = m_new->AskNumEntities();
    for (int i = 0; i < nNew; ++i) {
        int j = matches[static_cast<std::size_t>(i)];
        if (j < 0) continue;
        TRACK_curve_target_entity* e = m_new->AskEntity(i);
        tag_t oldCurve = m_old->AskEntity(j)->AskCurve();
        tag_t newCurve = e->AskCurve();
        if (!oldCurve || !OM::TAG_ask_pointer_of_tag(oldCurve)) continue;  // the old curve is gone: keep the new one
        kept[static_cast<std::size_t>(j)] = true;
        ++keptCount;
        // With the tag unchanged there is nothing to move, and going on would log the live curve
        // for deletion.
        if (oldCurve == newCurve) continue;
        if (newCurve) {
            // The data must move before the new object is retired. Logging only queues the tag;
            // the object is deleted when the update works through its list.
            RM_replace_object_data(oldCurve, newCurve);
            RM_set_sleep_state(newCurve, 1);
            UPDATE_log_object_to_delete(newCurve);
        }
        // An earlier run may have put this curve to sleep when its label was missing; now that the
        // label is back, it has to wake.
        CM_wake_entity(oldCurve);
        e->SetCurve(oldCurve);
    }
    // What the new output no longer has goes to sleep, listed at the end so
    // that the owner finds and removes it.
    for (int j = 0; j < nOld; ++j) {
        if (kept[static_cast<std::size_t>(j)]) continue;
        const TRACK_curve_target_entity* e = m_old->AskEntity(j);
        tag_t curve = e->AskCurve();
        if (!curve || !OM::TAG_ask_pointer_of_tag(curve) || newCurves.count(curve)) continue;
        RM_set_sleep_state(curve, 1);
        const TRACK_origination* o = e->AskOrigination();
        // The old entity keeps its own origination and the new one gets a copy. The Create
        // functions give one or two sources, so copying the first two reproduces the label for a
        // later match.
        TRACK_origination* copy =
            o->AskNumSources() > 1
                ? TRACK_origination::Create(o->AskSource(0), o->AskSource(1), o->AskIndex(), o->AskFlag())
                : TRACK_origination::Create(o->AskSource(0), o->AskIndex(), o->AskFlag());
        m_new->AddEntity(TRACK_curve_target_entity::Create(curve, copy));
    }
    return keptCount;
}

}  // namespace Vemo
