// The builder bases, their registration with the object manager, the
// host's commit of a builder under an undo mark, and the destruction of a
// builder that takes with it what it made for itself when it was never
// committed.
#include "vemo/builder.h"

#include <algorithm>
#include <exception>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "jam_internal.h"
#include "vemo/diagnostic.h"
#include "vemo/error.h"
#include "vemo/error_reported.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/om_host.h"
#include "vemo/om_storage.h"
#include "vemo/output_file.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {

int JAX_BASE_BUILDERClassId = 0;
int JAX_BUILDERClassId = 0;
int JAX_FEAT_BUILDERClassId = 0;
int COMPONENT_builderClassId = 0;

namespace {

// The builder bases are abstract and keep no persistent data of their own:
// a builder lives for one dialog or journal session and is never saved.
struct BuilderClassRegistration {
    BuilderClassRegistration() {
        struct Row {
            const char* name;
            const char* super;
            int* id;
        };
        static const Row rows[] = {
            {"Vemo::JAX_BASE_BUILDER", "Vemo::OM::TaggedObject", &JAX_BASE_BUILDERClassId},
            {"Vemo::JAX_BUILDER", "Vemo::JAX_BASE_BUILDER", &JAX_BUILDERClassId},
            {"Vemo::JAX_FEAT_BUILDER", "Vemo::JAX_BUILDER", &JAX_FEAT_BUILDERClassId},
            {"Vemo::COMPONENT_builder", "Vemo::JAX_BASE_BUILDER", &COMPONENT_builderClassId},
        };
        for (std::size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i)
            registrants[i] = new OM::ClassRegistrant(rows[i].name, 0, nullptr, rows[i].id, 1, OM::OM_CLASS_ABSTRACT, 0,
                                                     nullptr, rows[i].super, rows[i].name, 0, nullptr, 1, nullptr,
                                                     nullptr, nullptr, nullptr);
    }
    // The classes stay registered for the life of the library: the
    // registrants are kept, never destroyed.
    OM::ClassRegistrant* registrants[4] = {};
} g_builderClasses;

template <typename T>
T* objectOfTag(tag_t tag) {
    return dynamic_cast<T*>(OM::TAG_ask_pointer_of_tag(tag));
}

// The builders whose commit went through (tags are never given twice).
std::unordered_set<tag_t>& committedBuilders() {
    static auto* s = new std::unordered_set<tag_t>;
    return *s;
}

// What a builder made for itself: the objects it reaches through object
// references, itself or through what it reaches, that were made after it
// (tags only grow) in its part. Objects it was handed, made before it, are
// not among them.
std::vector<tag_t> madeForBuilder(JAX_BASE_BUILDER* builder) {
    const tag_t first = builder->ask_tag();
    const std::uint32_t partition = OM::OM_ask_object_partition(builder);
    std::vector<OM::Object*> todo{builder};
    std::unordered_set<tag_t> seen{first};
    std::vector<tag_t> made;
    while (!todo.empty()) {
        OM::Object* o = todo.back();
        todo.pop_back();
        for (const OM::Storage::AttributeSchema& a : OM::Storage::DescribeStoredClass(o->GetClassId()).attributes) {
            if (a.typeCode != OM::OM_TYPE_OBJECT) continue;
            const OM::AttributeId* id = OM::OM_find_attribute(o->GetClassId(), a.name.c_str());
            OM::Object* held = id ? OM::OM_ask_object(o, *id) : nullptr;
            if (!held) continue;
            tag_t t = OM::OM_ask_object_tag(held);
            if (t <= first || OM::OM_ask_object_partition(held) != partition || !seen.insert(t).second) continue;
            made.push_back(t);
            todo.push_back(held);
        }
    }
    return made;
}

// Whether anything but the other objects of `made` (and the part's table of
// expressions, which lists every expression) holds the object.
bool heldElsewhere(tag_t object, const std::unordered_set<tag_t>& made) {
    static const int expressionTable = OM::OM_ask_class_id("Vemo::EXP_table");
    for (OM::Object* holder : OM::OM_ask_holders(object)) {
        if (holder->GetClassId() == expressionTable) continue;
        if (!made.count(OM::OM_ask_object_tag(holder))) return true;
    }
    return false;
}

}  // namespace

namespace {

// Raises the code a check or a commit answered. One that reported its error
// in its own words (which input is wrong) since `reportedBefore` is refused
// with them, not with the code's general text.
[[noreturn]] void raiseInOwnWords(int line, int code, std::size_t reportedBefore) {
    const Vemo::Error::ReportedError last = Vemo::Error::AskLastReportedError();
    const bool own = last.serial != reportedBefore && last.code == code && !last.text.empty();
    ERROR_raise("host/jam/builder", line, code, own ? last.text.c_str() : nullptr);
}

}  // namespace

JAX_BASE_BUILDER::~JAX_BASE_BUILDER() = default;
JAX_BUILDER::~JAX_BUILDER() = default;
JAX_FEAT_BUILDER::~JAX_FEAT_BUILDER() = default;
COMPONENT_builder::~COMPONENT_builder() = default;

void JAX_BASE_BUILDER::cascade_destroy() {
    // A sub-object has one owner; one that a builder holds is the builder's
    // (its selections, made when the builder was), and nothing else would
    // ever delete it: it would stay in the part, saved with every save.
    std::vector<tag_t> own;
    std::set<std::string> seen;
    for (const OM::Storage::AttributeSchema& a : OM::Storage::DescribeStoredClass(GetClassId()).attributes) {
        if (a.typeCode != OM::OM_TYPE_OBJECT || !seen.insert(a.name).second) continue;
        const OM::AttributeId* id = OM::OM_find_attribute(GetClassId(), a.name.c_str());
        OM::Object* held = id ? OM::OM_ask_object(this, *id) : nullptr;
        if (held && held != this && OM::IsSubClass(held->GetClassId(), OM::SubObjectClassId))
            own.push_back(OM::OM_ask_object_tag(held));
    }
    for (tag_t t : own)
        if (OM::Object* held = OM::TAG_ask_pointer_of_tag(t)) OM::OM_delete_object(held);
    JAM::Internal::NestedCommitBuilders().erase(ask_tag());
    OM::TaggedObject::cascade_destroy();
}

int JAX_BASE_BUILDER::validate_nothrow() { return 0; }
int JAX_BASE_BUILDER::validate_for_commit_nothrow() { return validate_nothrow(); }
tag_t JAX_BASE_BUILDER::commit() { return NULL_TAG; }
bool JAX_BASE_BUILDER::needs_defaults() const { return true; }

tag_t* JAX_BASE_BUILDER::GetCommittedObjects(int* count) const {
    if (count) *count = 0;
    return nullptr;
}

char* JAX_BASE_BUILDER::ask_journal_class_name() const {
    std::string cls = JAM::AskObjectClass(ask_tag());
    if (cls.empty()) cls = OM::OM_ask_class_name(GetClassId());
    return SM_string_copy(cls.c_str());
}

PART_part* JAX_BASE_BUILDER::ask_owning_part() const {
    return objectOfTag<PART_part>(m_owningPart);
}

namespace {

// Destroys the builders still open in the parts, as their Destroy would:
// what they hold outside the object manager (workbook data, sets of
// temporary objects) goes with them instead of staying behind unowned.
void destroyOpenBuilders(const std::vector<PART_part*>& parts) {
    std::vector<tag_t> builders;
    for (PART_part* part : parts)
        for (OM::Object* o : OM::OM_ask_partition_objects(PART_ask_partition(part)))
            if (OM::IsSubClass(o->GetClassId(), JAX_BASE_BUILDERClassId))
                builders.push_back(OM::OM_ask_object_tag(o));
    // Oldest first: a builder takes the sub-builders it made along.
    std::sort(builders.begin(), builders.end());
    for (tag_t t : builders) {
        OM::Object* o = OM::TAG_ask_pointer_of_tag(t);
        if (!o || !OM::IsSubClass(o->GetClassId(), JAX_BASE_BUILDERClassId)) continue;
        committedBuilders().erase(t);
        try {
            JAX_destroy_builder(static_cast<JAX_BASE_BUILDER*>(o));
        } catch (Error::Exception& e) {
            // Its objects go with its part all the same.
            e.Acknowledge();
        }
    }
}

// A part unloaded while builders on it are still open (a journal stopped at
// a failing line, a dialog left open) destroys them first.
void destroyOpenBuildersOfPart(tag_t partTag, void*) {
    if (auto* part = dynamic_cast<PART_part*>(OM::TAG_ask_pointer_of_tag(partTag))) destroyOpenBuilders({part});
}

}  // namespace

void JAX_destroy_open_builders() { destroyOpenBuilders(PART_ask_loaded_parts()); }

void JAX_BASE_BUILDER::init_base_builder(PART_part* part) {
    static const int closing = PART_add_start_delete_part_cb(&destroyOpenBuildersOfPart, nullptr);
    (void)closing;
    m_owningPart = part ? part->ask_tag() : NULL_TAG;
}

int JAX_FEAT_BUILDER::commit_feature(FEATURE_RECORD** record) {
    (void)record;
    return 0;
}

tag_t JAX_FEAT_BUILDER::commit() {
    FEATURE_RECORD* record = get_frec();
    const std::size_t reportedBefore = Vemo::Error::AskLastReportedError().serial;
    int code = commit_feature(&record);
    if (code) raiseInOwnWords(__LINE__, code, reportedBefore);
    m_committed = record ? record->ask_tag() : NULL_TAG;
    return m_committed;
}

bool JAX_FEAT_BUILDER::needs_defaults() const { return get_mode() == MODE_CREATE; }

tag_t* JAX_FEAT_BUILDER::GetCommittedObjects(int* count) const {
    if (count) *count = m_committed ? 1 : 0;
    if (!m_committed) return nullptr;
    auto* objects = static_cast<tag_t*>(SM_alloc(sizeof(tag_t)));
    objects[0] = m_committed;
    JAM_dynamically_set_parameter_attribute(-1, JAM_PARAM_ALLOCATED_FOR_CALLER);
    return objects;
}

FEATURE_RECORD* JAX_FEAT_BUILDER::get_frec() const {
    return objectOfTag<FEATURE_RECORD>(m_record);
}

CM_part* JAX_FEAT_BUILDER::ask_cm_part() const {
    return objectOfTag<CM_part>(m_cmPart);
}

void JAX_FEAT_BUILDER::init_feat_builder(CM_part* cmPart, FEATURE_RECORD* record) {
    m_cmPart = cmPart ? cmPart->ask_tag() : NULL_TAG;
    m_record = record ? record->ask_tag() : NULL_TAG;
    init_base_builder(cmPart ? CM_ask_part(cmPart) : nullptr);
}

PART_part* JAX_FEAT_BUILDER::init_feat_builder_in_owning_part(CM_part*& cmPart, FEATURE_RECORD* record) {
    if (!cmPart)
        if (PART_part* owner = ask_owning_part()) cmPart = PART_ask_cm_part_of_part_p(owner);
    init_feat_builder(cmPart, record);
    return cmPart ? CM_ask_part(cmPart) : ask_owning_part();
}

JAX_BASE_BUILDER* JAX_ask_builder(void* object) {
    if (!object) ERROR_raise("host/jam/builder", __LINE__, ERROR_NULL_PTR, "null ptr");
    auto* builder = dynamic_cast<JAX_BASE_BUILDER*>(static_cast<OM::Object*>(object));
    if (!builder) JAM::Internal::Raise(JAM_ERR_NOT_A_BUILDER, "object %u is not a builder",
                                      OM::OM_ask_object_tag(static_cast<OM::Object*>(object)));
    return builder;
}

tag_t JAX_commit_builder(JAX_BASE_BUILDER* builder) {
    if (!builder) ERROR_raise("host/jam/builder", __LINE__, ERROR_NULL_PTR, "null ptr");
    // What the commit reads, no output of it may replace.
    OutputFile::CommitReads reads;
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "Commit");
    try {
        const std::size_t reportedBefore = Vemo::Error::AskLastReportedError().serial;
        int code = builder->validate_for_commit_nothrow();
        if (code) raiseInOwnWords(__LINE__, code, reportedBefore);
        tag_t made = builder->commit();
        // What the commit changed is rebuilt now; a feature that cannot be
        // built fails the commit.
        if (int failed = UPDATE_do_update()) {
            // The feature that failed said why on its record: the commit is
            // refused with those words.
            std::string why;
            for (tag_t record : Vemo::Update::AskLastReport().failed)
                for (const Vemo::Diagnostic::Entry& d : Vemo::Diagnostic::AskDiagnostics(record))
                    if (why.empty() && d.code == failed) why = d.text;
            ERROR_raise("host/jam/builder", __LINE__, failed, why.empty() ? nullptr : why.c_str());
        }
        UNDO_ZAN_delete_mark(mark, "Commit");
        committedBuilders().insert(builder->ask_tag());
        return made;
    } catch (...) {
        UNDO_ZAN_undo_to_mark(mark, "Commit");
        UNDO_ZAN_delete_mark(mark, "Commit");
        throw;
    }
}

void JAX_destroy_builder(JAX_BASE_BUILDER* builder) {
    if (!builder) ERROR_raise("host/jam/builder", __LINE__, ERROR_NULL_PTR, "null ptr");
    OM::OM_delete_object(builder);
}

namespace JAM {
namespace Internal {

void DestroyBuilderLeavingNothing(JAX_BASE_BUILDER* builder) {
    if (!builder) ERROR_raise("host/jam/builder", __LINE__, ERROR_NULL_PTR, "null ptr");
    tag_t tag = builder->ask_tag();
    bool committed = committedBuilders().erase(tag) > 0;
    std::vector<tag_t> made = committed ? std::vector<tag_t>() : madeForBuilder(builder);
    JAX_destroy_builder(builder);
    if (made.empty()) return;
    // Newest first: what an object made holds goes after it.
    std::sort(made.rbegin(), made.rend());
    std::unordered_set<tag_t> madeSet(made.begin(), made.end());
    for (tag_t t : made) {
        OM::Object* o = OM::TAG_ask_pointer_of_tag(t);
        if (!o || OM::OM_is_root_object(o) || heldElsewhere(t, madeSet)) continue;
        try {
            if (OM::IsSubClass(o->GetClassId(), EXP_expressionClassId))
                EXP_delete_exp(static_cast<EXP_expression*>(o));
            else
                OM::OM_delete_object(o);
        } catch (Error::Exception& e) {
            // Still in use (an expression another one names): it stays, as
            // anything in use does.
            e.Acknowledge();
        }
    }
}

}  // namespace Internal
}  // namespace JAM

}  // namespace Vemo
