// Parts: creation, files, units, the work part and the root part, callbacks,
// components and layers.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <unordered_map>

#include "part_internal.h"
#include "vemo/attr.h"
#include "vemo/cformat.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/kernel_store.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/om_storage.h"
#include "vemo/part_file.h"
#include "vemo/part_unload.h"

namespace Vemo {

// Keeps the session's table of loaded parts, keyed by partition, with the work part, the root
// part, the read-only list and the callbacks beside it; parts are remembered by tag and resolved
// again when asked for. Creating and opening both end in registerPart, which enters the part in
// the table and can make it root and work part. Unloading runs the delete callbacks while the part
// is still whole, drops what the session notes about it, then closes its partition or holds it
// until no undo can reach the unload. Units, components and layers are attributes of the part
// object itself. Lookups by name and by layer go through caches whose hits are checked against the
// live objects before they are used.
int PART_partClassId = 0;
OM::AttributeId PartAccess::componentsAttId, PartAccess::attributesAttId, PartAccess::layerObjectsAttId,
    PartAccess::layerNumbersAttId, PartAccess::refSetsAttId, PartAccess::unitsAttId, PartAccess::workLayerAttId,
    PartAccess::enforcePiecePartAttId, PartAccess::uidAttId, PartAccess::uidTimeAttId;

PART_part::~PART_part() = default;

// The caller supplies the storage and the part is built in place; null memory gives null instead
// of a construction at address zero.
OM::Object* PART_part::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) PART_part(classId, context) : nullptr;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Both the attribute table and the registration are function statics, so calling this again
// registers nothing new. The table ties each attribute id to a member by its offset, so a member
// that changes its type or is removed has to be changed here too.
void PartAccess::registerClass() {
    using OM::HostAttribute;
    int* id = &PART_partClassId;
    static OM::ClassAttributeStruct attrs[] = {
        HostAttribute(id, &componentsAttId, "m_components", offsetof(PART_part, m_components), 0xffff0010, 1,
                      0x10000200),
        HostAttribute(id, &attributesAttId, "m_attributes", offsetof(PART_part, m_attributes), 0xffff0009, 2, 0x4200),
        HostAttribute(id, &layerObjectsAttId, "m_layerObjects", offsetof(PART_part, m_layerObjects), 0xffff0009, 3,
                      0x4200),
        HostAttribute(id, &layerNumbersAttId, "m_layerNumbers", offsetof(PART_part, m_layerNumbers), 0xffff0003, 4,
                      0x200),
        HostAttribute(id, &refSetsAttId, "m_refSets", offsetof(PART_part, m_refSets), 0xffff0009, 5, 0x4200),
        HostAttribute(id, &unitsAttId, "m_units", offsetof(PART_part, m_units), 3, 6),
        HostAttribute(id, &workLayerAttId, "m_workLayer", offsetof(PART_part, m_workLayer), 3, 7),
        HostAttribute(id, &enforcePiecePartAttId, "m_enforcePiecePart", offsetof(PART_part, m_enforcePiecePart), 0, 8),
        // Files saved before parts had identifiers load without one and get
        // one on loading.
        HostAttribute(id, &uidAttId, "m_uid", offsetof(PART_part, m_uid), 13, 9),
        HostAttribute(id, &uidTimeAttId, "m_uidTime", offsetof(PART_part, m_uidTime), 6, 9),
    };
    static OM::HostClassRegistration r("Vemo::PART_part", "Vemo::OM::TaggedObject", id, 0, attrs,
                                       sizeof attrs / sizeof attrs[0], &PART_part::Create,
                                       [](void*) -> unsigned int { return sizeof(PART_part); });
}
#pragma GCC diagnostic pop

namespace {

// The table is handed to the decoder without a count, so the entry with the null text has to stay
// last.
const ERROR_table_entry_s kPartErrors[] = {
    {PART_ERR_NO_PART_IN_FILE, "The file does not hold a part."},
    {PART_ERR_ALREADY_LOADED, "A part of this name is already loaded."},
    {PART_ERR_READ_ONLY, "The part is read-only."},
    {PART_ERR_BAD_LAYER, "Layer numbers run from 1 to 271."},
    {PART_ERR_NOT_IN_PART, "The object does not belong to a part."},
    {PART_ERR_LOCKED_ATTRIBUTE, "The attribute is locked."},
    {PART_ERR_INVALID_PART, "Invalid part."},
    {PART_ERR_LINKED_COPY, "The body is a linked copy of the other body."},
    {PART_ERR_REF_SET_EXISTS, "A reference set of this name already exists."},
    {PART_ERR_NO_REF_SET, "The component's part has no reference set of this name."},
    {PART_ERR_NO_FILE_NAME, "The part has no file name."},
    {PART_ERR_BAD_FILE_NAME, "The file name holds a control character."},
    {PART_ERR_CATEGORY_EXISTS, "A layer category of this name already exists."},
    {PART_ERR_UNITS, "The part has other units."},
    {PART_ERR_FILE_EXISTS, "A file of this name already exists."},
    {PART_ERR_IN_USE, "The part file is in use by another session."},
    // Raised by objects holding records of other objects when an update
    // would leave them none.
    {600019, "The update would leave none of the records it had."},
    {0, nullptr}};

template <typename Fn>
struct PartCallback {
    // Drawn from PartSession::nextCallback, which both callback lists share, so an id given for
    // one list is not also given for the other.
    int id;
    Fn fn;
    void* client;
};

struct PartSession {
    // Tags are kept instead of pointers, so an entry whose object has gone can be noticed by
    // partOfTag. The map's order is the ascending partition order in which loaded parts are
    // listed.
    std::map<std::uint32_t, tag_t> parts;  // by partition
    std::vector<tag_t> readOnly;
    tag_t work = NULL_TAG;
    tag_t root = NULL_TAG;
    tag_t shipModuleRoot = NULL_TAG;
    int nextCallback = 1;
    std::vector<PartCallback<PART_delete_part_cb_t>> deleteCallbacks;
    std::vector<PartCallback<CONTEXT_chg_work_part_cb_t>> workCallbacks;
    std::map<std::pair<int, int>, int> typeClasses;
};

PartSession& partSession() {
    static PartSession* s = new PartSession;  // outlives exit actions of unloading modules
    return *s;
}

// The class must be PART_partClassId exactly, which is what makes the cast valid; a tag of any
// other object gives null, as does a tag that resolves to nothing.
PART_part* partOfTag(tag_t tag) {
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    return o && o->GetClassId() == PART_partClassId ? static_cast<PART_part*>(o) : nullptr;
}

// An entry whose tag no longer resolves to a part is erased during the lookup. Code that walks the
// table must therefore copy its keys before calling this, as PART_ask_loaded_parts does.
PART_part* partOfPartition(std::uint32_t partition) {
    auto& parts = partSession().parts;
    auto it = parts.find(partition);
    if (it == parts.end()) return nullptr;
    PART_part* p = partOfTag(it->second);
    if (!p) parts.erase(it);
    return p;
}

// Returned by reference so that the setter can assign through it.
PART_managed_name_resolver_t& managedNameResolver() {
    static PART_managed_name_resolver_t resolver = nullptr;
    return resolver;
}

std::string leafName(const std::string& path) {
    // A managed part is named by the service that manages it ("<item>/<rev>"
    // would otherwise be its revision alone, shared by many items).
    std::string file, name;
    if (PART_managed_name_resolver_t resolve = managedNameResolver())
        if (resolve(path.c_str(), &file, &name) == 0) return name;
    // Without a managed name, the folder and the last extension are cut off: "/a/wing.v2.prt"
    // gives "wing.v2". A dot in first place does not start an extension, so ".prt" stays ".prt". A
    // resolver that answers anything but 0 also ends here, without an error.
    std::string leaf = Part::LeafOf(path);
    std::size_t dot = leaf.rfind('.');
    return dot == std::string::npos || dot == 0 ? leaf : leaf.substr(0, dot);
}

// A partition with no loaded part counts as metric, since this has no way to report a failure.
Exp::UnitSystem unitSystemOf(std::uint32_t partition) {
    PART_part* p = partOfPartition(partition);
    return p && PartAccess::units(p) == PART_UNITS_ENGLISH ? Exp::SYSTEM_ENGLISH : Exp::SYSTEM_METRIC;
}

// The output is written only when a loaded part has the name; otherwise it keeps what the caller
// had in it.
bool partitionOfName(const std::string& name, std::uint32_t* partition) {
    PART_part* p = PART_ask_part_of_name(name.c_str());
    if (p) *partition = OM_ask_object_partition(p);
    return p != nullptr;
}

// A loaded part must be in units a part can have: everything measured in it
// is scaled by them.
void checkLoadedPart(const OM::Object* object, const char* source) {
    // The cast holds because this hook is set for PART_partClassId alone.
    int units = PartAccess::units(static_cast<const PART_part*>(object));
    if (units != PART_UNITS_ENGLISH && units != PART_UNITS_METRIC)
        ERROR_raisef(__FILE__, __LINE__, PART_ERR_DAMAGED,
                     "Part file %s is damaged: its part has units %d, neither inches (%d) nor millimetres (%d)", source,
                     units, PART_UNITS_ENGLISH, PART_UNITS_METRIC);
}

// Its one instance does this work during static initialisation. The class is registered before its
// storage hooks are set, because the hooks are set by the class id and the registration is what
// receives that id's address.
struct PartRegistrar {
    PartRegistrar() {
        ERROR_register_decoder_fn(PART_ERR_BASE, 1000, ERROR_decode_in_table, kPartErrors);
        PartAccess::registerClass();
        OM::StorageHooks hooks;
        hooks.check = &checkLoadedPart;
        OM::OM_set_class_storage_hooks(PART_partClassId, hooks);
        Exp::PartServices s;
        s.unitSystemOfPartition = &unitSystemOf;
        s.partitionOfPartName = &partitionOfName;
        Exp::SetPartServices(s);
    }
} g_partRegistrar;

// Does not return. The detail follows the decoded text after a space, as in "A part of this name
// is already loaded. /a/wing.prt".
[[noreturn]] void raisePartError(int code, const char* detail = nullptr) {
    if (detail)
        ERROR_raisef(__FILE__, __LINE__, code, "%s %s", ERROR_decode(code), detail);
    ERROR_raise(__FILE__, __LINE__, code, nullptr);
}

// The table entry is made before the work part changes, so a work part callback that looks the new
// part up by name or by one of its objects already finds it. The root is taken only when no live
// root exists, so later parts do not replace it.
void registerPart(PART_part* p, bool becomeWork = true) {
    partSession().parts[OM_ask_object_partition(p)] = OM_ask_object_tag(p);
    Part::NoteFileOfPart(p);
    if (!CONTEXT_ask_user_root_part_p()) partSession().root = OM_ask_object_tag(p);
    if (becomeWork) CONTEXT_set_work_part(p);
}

// Written for either callback list; an id that is not in the list removes nothing.
template <typename V>
void removeCallback(V& v, int id) {
    v.erase(std::remove_if(v.begin(), v.end(), [id](const auto& c) { return c.id == id; }), v.end());
}

}  // namespace

// Grows the list by one and puts the value in the new last place. The member is taken as a
// reference to the pointer, so where it is bound to the field itself, the last line reads what the
// field holds after the growing.
void AppendTwoWayTag(OM::Object* object, const OM::AttributeId& list, OM::TagVla* const& member, tag_t value) {
    int n = OM_vask_array_length(object, list, 0);
    OM_set_array_length(object, list, n + 1);
    member->SetTwoWayTagValue(list, n, value);
}

PART_part* RequirePartOf(tag_t object) {
    PART_part* p = PART_ask_part_of_object(object);
    if (!p) ERROR_raisef(__FILE__, __LINE__, PART_ERR_NOT_IN_PART, "%s (tag %u)", ERROR_decode(PART_ERR_NOT_IN_PART),
                         object);
    return p;
}

// Takes over a partition just read from a file and makes its part a loaded one. It owns the
// partition from the start: if the part is refused, the partition is closed before the error is
// raised. The name check cannot find the part itself, which is not in the table yet.
PART_part* AdoptLoadedPart(std::uint32_t partition, const char* path, bool becomeWork) {
    PART_part* p = nullptr;
    for (OM::Object* o : OM::OM_ask_root_objects(partition))
        if (o->GetClassId() == PART_partClassId) p = static_cast<PART_part*>(o);
    const char* problem = !p ? "no part" : PART_ask_part_of_name(leafName(path).c_str()) ? "name" : nullptr;
    if (problem) {
        OM::OM_close_partition(partition);
        // The objects went with the partition, so the pointer is only tested for null here, to
        // tell the two refusals apart, and not followed.
        raisePartError(p ? PART_ERR_ALREADY_LOADED : PART_ERR_NO_PART_IN_FILE, path);
    }
    // Ties the path to the root object, from which PART_ask_filename_of_part reads it back.
    // EnsureUid follows before the changed flag is cleared, so an identifier given on loading does
    // not by itself make the part look unsaved.
    OM_create_root_object(p, path);
    Part::EnsureUid(p);
    // The part is what its file holds: nothing of it is unsaved yet.
    OM::OM_set_partition_changed(partition, false);
    registerPart(p, becomeWork);
    return p;
}

// Goes from the pointer to its tag and back, which drops the const and refuses what is not a
// PART_part. The table of loaded parts is not asked, so this says nothing about whether the part
// is still in the session.
PART_part* RequirePart(const PART_part* part) {
    PART_part* p = part ? partOfTag(OM_ask_object_tag(part)) : nullptr;
    if (!p) raisePartError(PART_ERR_INVALID_PART);
    return p;
}

namespace Part {
// "/x/a.prt" gives "/x", "/a.prt" gives "/" and "a.prt" gives ".", so the result can always be
// used as a folder.
std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Raises if the name holds a control character and otherwise does nothing. The first pass only
// looks, so the readable form of the name is built just for the error.
void CheckFileName(const std::string& path) {
    // The bytes of a control character at `i`: NUL and the other C0
    // controls, DEL, and the C1 controls as UTF-8 writes them; 0 for none.
    auto controlAt = [&](std::size_t i) -> std::size_t {
        auto c = static_cast<unsigned char>(path[i]);
        if (c < 0x20 || c == 0x7f) return 1;
        auto next = i + 1 < path.size() ? static_cast<unsigned char>(path[i + 1]) : 0;
        // U+0080 to U+009F are written in UTF-8 as C2 80 to C2 9F, hence a length of two. C2 A0,
        // the no-break space, is outside that range and passes.
        return c == 0xc2 && next >= 0x80 && next <= 0x9f ? 2 : 0;
    };
    bool bad = false;
    for (std::size_t i = 0; i < path.size() && !bad; ++i) bad = controlAt(i) != 0;
    if (!bad) return;
    // The name as it can be shown: each byte of a control as \xNN.
    std::string shown;
    // A line feed between a and b is shown as a\x0ab, and the pair C2 85 as \xc2\x85. The index
    // moves inside the body, by one byte for plain text and by the whole control otherwise.
    for (std::size_t i = 0; i < path.size();) {
        std::size_t n = controlAt(i);
        if (!n) {
            shown += path[i++];
            continue;
        }
        for (; n; --n, ++i) {
            // Room for the backslash, the x, two hex digits and the closing NUL.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(path[i]));
            shown += hex;
        }
    }
    ERROR_raisef(__FILE__, __LINE__, PART_ERR_BAD_FILE_NAME, "%s (%s)", ERROR_decode(PART_ERR_BAD_FILE_NAME),
                 shown.c_str());
}

// A path ending in a slash has an empty leaf.
std::string LeafOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void RegisterShipModuleRoot(OM::TaggedObject* root) { partSession().shipModuleRoot = OM_ask_object_tag(root); }
// Resolves the tag anew at each call, so a root that has since been deleted gives null.
// RegisterShipModuleRoot takes only a TaggedObject, on which the cast relies.
OM::TaggedObject* AskShipModuleRoot() {
    tag_t t = partSession().shipModuleRoot;
    OM::Object* o = t ? TAG_ask_pointer_of_tag(t) : nullptr;
    return o ? static_cast<OM::TaggedObject*>(o) : nullptr;
}
}  // namespace Part

}  // namespace Vemo

using namespace Vemo;

void PART_set_managed_name_resolver(PART_managed_name_resolver_t resolver) { managedNameResolver() = resolver; }

// Gives the file behind a name. A resolver's -1 means the name is not a managed one and is
// returned unchanged, as it is with no resolver set; 0 means the file was found, and any other
// code is raised. leafName is more lenient and treats every code but 0 as not managed.
std::string PART_ask_stored_file(const char* name) {
    if (!name) return "";
    std::string file, partName;
    PART_managed_name_resolver_t resolve = managedNameResolver();
    const int code = resolve ? resolve(name, &file, &partName) : -1;
    if (code == -1) return name;
    if (code != 0) ERROR_raisef(__FILE__, __LINE__, code, "%s (%s)", ERROR_decode(code), name);
    return file;
}

// All checks come before the partition is created, so a refused call leaves nothing behind to
// close.
PART_part* PART_create_part(const char* path, int units) {
    if (!path || !*path) raisePartError(PART_ERR_NO_FILE_NAME);
    Part::CheckFileName(path);
    if (units != PART_UNITS_ENGLISH && units != PART_UNITS_METRIC) raisePartError(ERROR_INVALID_ARGUMENT);
    if (PART_ask_part_of_name(leafName(path).c_str())) raisePartError(PART_ERR_ALREADY_LOADED, path);
    std::uint32_t partition = OM::OM_create_partition();
    PART_part* p;
    {
        // OM_create_object is not told a partition; the scope makes the new one current for as
        // long as the part is being built.
        OM::PartitionScope scope(partition);
        p = static_cast<PART_part*>(OM_create_object(PART_partClassId));
        OM_set_int(p, PartAccess::unitsAttId, units);
        Part::EnsureUid(p);
        OM_create_root_object(p, path);
    }
    // A new, empty part has nothing to lose yet.
    OM::OM_set_partition_changed(partition, false);
    // Comes after the changed flag is cleared, so whatever a work part callback does to the new
    // part still counts as a change.
    registerPart(p);
    return p;
}

// The check must see the whole string: c_str() would end at an embedded NUL and the rest of the
// name would be dropped unnoticed. The overloads of PART_open and PART_save_as check first for the
// same reason.
PART_part* PART_create_part(const std::string& path, int units) {
    Part::CheckFileName(path);
    return PART_create_part(path.c_str(), units);
}

PART_part* PART_open(const char* path) {
    if (!path || !*path) raisePartError(PART_ERR_NO_FILE_NAME);
    Part::CheckFileName(path);
    // A part already loaded from this very path is returned as it is, and the work part stays what
    // it was; only a newly loaded part becomes the work part.
    if (PART_part* loaded = PART_ask_part_of_filename(path)) return loaded;
    // With no resolver, opening "/b/wing.prt" while "/a/wing.prt" is loaded gets past the path
    // test but is refused in AdoptLoadedPart, since both parts would be named "wing".
    return AdoptLoadedPart(PART_FILE_load(path), path, true);
}

PART_part* PART_open(const std::string& path) {
    Part::CheckFileName(path);
    return PART_open(path.c_str());
}

// Errors do not return, so the changed flag is cleared only after the file has been written; a
// failed save leaves the part marked as unsaved.
void PART_save(PART_part* part) {
    PART_part* p = RequirePart(part);
    if (PART_is_read_only(p)) raisePartError(PART_ERR_READ_ONLY, PART_ask_filename_of_part(p));
    const char* path = PART_ask_filename_of_part(p);
    if (!*path) raisePartError(PART_ERR_NO_FILE_NAME);
    // What is still only in the old file has to be brought in before that file is written again.
    if (Part::IsPartlyLoaded(p)) Part::LoadRest(p);
    PART_FILE_save(OM_ask_object_partition(p), path, Attr::GetUserAttributes(OM_ask_object_tag(p)));
    Part::NoteFileOfPart(p);
    OM::OM_set_partition_changed(OM_ask_object_partition(p), false);
}

// The part takes its new file name only after the save has succeeded, so a failed save leaves it
// under the old one. Since names come from the file name, this can also rename the part for
// PART_ask_part_of_name.
void PART_save_as(PART_part* part, const char* path) {
    PART_part* p = RequirePart(part);
    if (!path || !*path) raisePartError(PART_ERR_NO_FILE_NAME);
    Part::CheckFileName(path);
    PART_part* other = PART_ask_part_of_name(leafName(path).c_str());
    // Finding the part itself is fine: "wing" may be saved from "/a/wing.prt" to "/b/wing.prt".
    // Only another loaded part of that name stands in the way.
    if (other && other != p) raisePartError(PART_ERR_ALREADY_LOADED, path);
    if (Part::IsPartlyLoaded(p)) Part::LoadRest(p);
    PART_FILE_save(OM_ask_object_partition(p), path, Attr::GetUserAttributes(OM_ask_object_tag(p)));
    OM_create_root_object(p, path);
    Part::NoteFileOfPart(p);
    OM::OM_set_partition_changed(OM_ask_object_partition(p), false);
    // The read-only mark does not carry over to the new file, so a read-only part can be saved
    // under another name and then saved normally.
    auto& ro = partSession().readOnly;
    ro.erase(std::remove(ro.begin(), ro.end(), OM_ask_object_tag(p)), ro.end());
}

void PART_save_as(PART_part* part, const std::string& path) {
    Part::CheckFileName(path);
    PART_save_as(part, path.c_str());
}

// Closes for good: an open undo mark does not hold the part back, unlike
// PART_unload_single_part_keeping_undo.
void PART_close(PART_part* part) { PART_unload_single_part(part, true); }

namespace Vemo {
namespace Part {
// Drops a part without running delete or work part callbacks; a partition with no loaded part is
// left alone. The Forget calls need the part object, so they come before the partition is closed.
void CloseUndoneCopy(std::uint32_t partition) {
    PART_part* p = partOfPartition(partition);
    if (!p) return;
    tag_t tag = OM_ask_object_tag(p);
    PartSession& s = partSession();
    if (s.work == tag) s.work = NULL_TAG;
    if (s.root == tag) s.root = NULL_TAG;
    s.readOnly.erase(std::remove(s.readOnly.begin(), s.readOnly.end(), tag), s.readOnly.end());
    ForgetPartialLoad(p);
    ForgetAttributeIndex(p);
    ForgetFileOfPart(tag);
    ForgetLayerIndex(p);
    s.parts.erase(partition);
    OM::OM_close_partition_undone(partition);
}
}  // namespace Part
}  // namespace Vemo

void PART_unload_single_part(PART_part* part, bool runCallbacks) {
    PART_part* p = RequirePart(part);
    tag_t tag = OM_ask_object_tag(p);
    std::vector<PartCallback<PART_delete_part_cb_t>> cbs;
    // The callbacks run from a copy, so one that adds or removes callbacks does not upset the
    // loop.
    if (runCallbacks) cbs = partSession().deleteCallbacks;
    for (const auto& c : cbs) c.fn(tag, c.client);
    PartSession& s = partSession();
    // The quiet form is used, so work part callbacks are not told of this change.
    if (s.work == tag) CONTEXT_set_work_part_quiet(nullptr);
    if (s.root == tag) s.root = NULL_TAG;
    s.readOnly.erase(std::remove(s.readOnly.begin(), s.readOnly.end(), tag), s.readOnly.end());
    Part::ForgetPartialLoad(p);
    Part::ForgetAttributeIndex(p);
    Part::ForgetFileOfPart(tag);
    Part::ForgetLayerIndex(p);
    // Read while the part still exists; closing the partition comes last because everything above
    // still uses the part.
    std::uint32_t partition = OM_ask_object_partition(p);
    s.parts.erase(partition);
    OM::OM_close_partition(partition);
}

namespace Vemo {
namespace {

// Parts unloaded while an undo mark was open, by their undo record. The
// part leaves the session at once, but its objects stay until no undo can
// reach the unload (the record is discarded), so that the records of the
// undo log that point into the part stay sound; an undo to an earlier mark
// brings the part back as it was.
struct HeldPart {
    std::uint32_t partition = 0;
    tag_t part = NULL_TAG;
    // The roles the part had when it was unloaded, which UndoUnload gives back.
    bool readOnly = false;
    bool work = false;
    bool root = false;
};
std::map<std::uint64_t, HeldPart>& heldParts() {
    static auto* held = new std::map<std::uint64_t, HeldPart>;
    return *held;
}

// Called when an undo passes the unload. The entry is taken out first, so a record is used once,
// and an unknown record is ignored. A held root or work part takes its role back from whichever
// part has it by then, and no work part callbacks run.
void UndoUnload(std::uint64_t record) {
    auto it = heldParts().find(record);
    if (it == heldParts().end()) return;
    const HeldPart held = it->second;
    heldParts().erase(it);
    PartSession& s = partSession();
    // Makes the part a loaded one again: its partition was never closed, so the tag still resolves
    // and nothing is read from the file.
    s.parts[held.partition] = held.part;
    Part::NoteFileOfPart(partOfTag(held.part));
    if (held.readOnly) s.readOnly.push_back(held.part);
    if (held.root) s.root = held.part;
    if (held.work) CONTEXT_set_work_part_quiet(partOfTag(held.part));
}

// Called when the record can no longer be undone; this is where the objects of a held part finally
// go.
void DiscardUnload(std::uint64_t record) {
    auto it = heldParts().find(record);
    if (it == heldParts().end()) return;
    const std::uint32_t partition = it->second.partition;
    heldParts().erase(it);
    OM::OM_close_partition_undone(partition);
}

// Registers with the undo log on first use and gives the same id from then on.
int UnloadParticipant() {
    static const int id = OM::OM_register_undo_participant(OM::UndoParticipant{&UndoUnload, &DiscardUnload});
    return id;
}

}  // namespace
}  // namespace Vemo

void PART_unload_single_part_keeping_undo(PART_part* part, bool runCallbacks) {
    PART_part* p = RequirePart(part);
    // With no undo epoch there is nothing to bring the part back, and a partly loaded part is not
    // held either; both are unloaded at once. That is why the path below has no ForgetPartialLoad.
    if (!OM::OM_ask_undo_epoch() || Part::IsPartlyLoaded(p)) {
        PART_unload_single_part(p, runCallbacks);
        return;
    }
    tag_t tag = OM_ask_object_tag(p);
    std::vector<PartCallback<PART_delete_part_cb_t>> cbs;
    if (runCallbacks) cbs = partSession().deleteCallbacks;
    for (const auto& c : cbs) c.fn(tag, c.client);
    PartSession& s = partSession();
    // The roles are noted after the callbacks have run, so a callback that changed the work part
    // or the root is taken into account, and before the lines below clear them.
    HeldPart held;
    held.partition = OM_ask_object_partition(p);
    held.part = tag;
    held.readOnly = std::find(s.readOnly.begin(), s.readOnly.end(), tag) != s.readOnly.end();
    held.work = s.work == tag;
    held.root = s.root == tag;
    if (held.work) CONTEXT_set_work_part_quiet(nullptr);
    if (held.root) s.root = NULL_TAG;
    s.readOnly.erase(std::remove(s.readOnly.begin(), s.readOnly.end(), tag), s.readOnly.end());
    Part::ForgetAttributeIndex(p);
    Part::ForgetFileOfPart(tag);
    Part::ForgetLayerIndex(p);
    // The partition stays open, so tags into the part still resolve, but partOfPartition no longer
    // finds it and the part stops counting as loaded.
    s.parts.erase(held.partition);
    static std::uint64_t next = 0;
    // Numbers start at 1 and are not reused. The entry is stored before the record is logged, so
    // the record has its part to find from the outset.
    const std::uint64_t record = ++next;
    heldParts()[record] = held;
    OM::OM_log_undo_record(UnloadParticipant(), record);
}

// Walks a list made beforehand, so the table can shrink as the parts are closed.
void PART_close_all() {
    for (PART_part* p : PART_ask_loaded_parts()) PART_close(p);
}

namespace {

// The loaded parts of the partitions, in their order (a part closed while
// undo can bring it back keeps its objects: only loaded parts count).
template <class Partitions>
std::vector<PART_part*> loadedPartsOf(const Partitions& partitions) {
    std::vector<PART_part*> out;
    for (std::uint32_t partition : partitions)
        if (PART_part* p = partOfPartition(partition)) out.push_back(p);
    return out;
}

}  // namespace

std::vector<PART_part*> PART_ask_loaded_parts() {
    std::vector<std::uint32_t> partitions;
    // The keys are copied first because partOfPartition may erase a stale entry, which would break
    // a walk over the table itself.
    for (const auto& e : partSession().parts) partitions.push_back(e.first);
    return loadedPartsOf(partitions);
}

// Parts are kept by partition, in ascending order, as the index answers.
std::vector<PART_part*> PART_ask_loaded_parts_holding(int classId) {
    return loadedPartsOf(OM::OM_ask_partitions_of_class(classId));
}

std::vector<PART_part*> PART_ask_loaded_parts_holding_kind(int classId) {
    // The set lists a part once even if it holds objects of several subclasses, and keeps
    // ascending order: partitions 3 and 5 for one class and 2 and 5 for another give 2, 3, 5.
    std::set<std::uint32_t> partitions;
    for (int id : OM::OM_ask_subclass_ids(classId))
        for (std::uint32_t partition : OM::OM_ask_partitions_of_class(id)) partitions.insert(partition);
    return loadedPartsOf(partitions);
}

// Null for a tag that resolves to nothing, and also for an object whose partition has no loaded
// part, such as one held for undo.
PART_part* PART_ask_part_of_object(tag_t object) {
    OM::Object* o = object ? TAG_ask_pointer_of_tag(object) : nullptr;
    return o ? partOfPartition(OM_ask_object_partition(o)) : nullptr;
}

std::uint32_t PART_ask_partition(const PART_part* part) { return OM_ask_object_partition(RequirePart(part)); }

// Gives 0 for a null or invalid part instead of raising as most of its neighbours do;
// PART_ask_kernel_scale then falls to millimetres.
int PART_ask_units(const PART_part* part) {
    PART_part* p = part ? partOfTag(OM_ask_object_tag(part)) : nullptr;
    return p ? PartAccess::units(p) : 0;
}

double PART_ask_kernel_scale(const PART_part* part) {
    double pair[2];
    QG_UNITS_ask_scale_pair(PART_ask_units(part) == PART_UNITS_ENGLISH ? QG_UNITS_inch : QG_UNITS_millimetre, pair);
    return pair[0];
}

// Gives an empty string instead of null, so callers test the first character.
const char* PART_ask_filename_of_part(const PART_part* part) {
    const char* f = OM::OM_ask_root_file(RequirePart(part));
    return f ? f : "";
}

UString PART_ask_name(const PART_part* part) { return UString(leafName(PART_ask_filename_of_part(part))); }

PART_part* PART_ask_part_of_name(const char* name) {
    if (!name) return nullptr;
    // Components find their parts by name, once per occurrence asked for: the
    // part found last for a name is tried first, and taken while it is still
    // loaded under that name (loaded parts have names of their own).
    static std::unordered_map<std::string, tag_t> found;
    // A note counts only if its tag is still a part, that part is still in the session table, and
    // its name is unchanged. The second test turns away parts held for undo, the third those
    // renamed by PART_save_as.
    auto usable = [](const std::string& n, tag_t tag) -> PART_part* {
        PART_part* p = partOfTag(tag);
        return p && partOfPartition(OM_ask_object_partition(p)) == p && PART_ask_name(p).str() == n ? p : nullptr;
    };
    auto at = found.find(name);
    if (at != found.end()) {
        if (PART_part* p = usable(name, at->second)) return p;
        found.erase(at);
    }
    // A name looked for among the loaded parts and found: the parts of an
    // assembly are asked for one after the other, so the walk notes every
    // part's name on its way, the first part of each name as the walk finds
    // it, keeping the notes that are still right.
    PART_part* out = nullptr;
    std::vector<std::pair<std::string, tag_t>> seen;
    for (PART_part* p : PART_ask_loaded_parts()) {
        std::string n = PART_ask_name(p).str();
        if (!out && n == name) out = p;
        seen.emplace_back(std::move(n), OM_ask_object_tag(p));
    }
    // A name that is not found is not noted, so asking for it again walks all loaded parts again;
    // a part loaded later is thus found at once.
    if (!out) return nullptr;
    for (auto& [n, tag] : seen) {
        auto [it, added] = found.emplace(n, tag);
        // A note naming another part is replaced only when it no longer holds; a right one stays.
        if (!added && it->second != tag && !usable(n, it->second)) it->second = tag;
    }
    return out;
}

// Compares the paths as text, so "a.prt" and "./a.prt" count as different files.
PART_part* PART_ask_part_of_filename(const char* path) {
    if (!path) return nullptr;
    for (PART_part* p : PART_ask_loaded_parts())
        if (!std::strcmp(PART_ask_filename_of_part(p), path)) return p;
    return nullptr;
}

// Kind 1 cuts off the folder but keeps the extension, unlike PART_ask_name; any other kind gives
// the file name unchanged.
UString PART_name_for_display(const char* fileName, int kind) {
    std::string f = fileName ? fileName : "";
    if (kind != 1) return UString(f);
    std::size_t slash = f.find_last_of('/');
    return UString(slash == std::string::npos ? f : f.substr(slash + 1));
}

bool PART_is_fully_loaded(const PART_part* part) {
    return part && partOfTag(OM_ask_object_tag(part)) && !Part::IsPartlyLoaded(part);
}

bool PART_has_unsaved_changes(const PART_part* part) {
    return OM::OM_ask_partition_changed(OM_ask_object_partition(RequirePart(part)));
}

bool PART_is_read_only(const PART_part* part) {
    const auto& ro = partSession().readOnly;
    return std::find(ro.begin(), ro.end(), OM_ask_object_tag(RequirePart(part))) != ro.end();
}

void PART_set_read_only(PART_part* part, bool readOnly) {
    tag_t tag = OM_ask_object_tag(RequirePart(part));
    auto& ro = partSession().readOnly;
    // Removed first in either case, so a part is listed once however often it is set.
    ro.erase(std::remove(ro.begin(), ro.end(), tag), ro.end());
    if (readOnly) ro.push_back(tag);
}

// An existing file is judged by its own permission. One that does not exist yet is judged by its
// folder, where it would have to be created.
bool PART_can_write_file(const PART_part* part) {
    std::string path = PART_ask_filename_of_part(part);
    if (access(path.c_str(), F_OK) == 0) return access(path.c_str(), W_OK) == 0;
    return access(Part::FolderOf(path).c_str(), W_OK) == 0;
}

bool PART_ask_enforce_piece_part(const PART_part* part) { return PartAccess::enforcePiecePart(RequirePart(part)); }

void PART_set_enforce_piece_part(PART_part* part, bool enforce) {
    OM_set_logical(RequirePart(part), PartAccess::enforcePiecePartAttId, enforce);
}

int PART_add_start_delete_part_cb(PART_delete_part_cb_t callback, void* client) {
    PartSession& s = partSession();
    // The number stored here is the one returned below; it is stepped only after that.
    s.deleteCallbacks.push_back({s.nextCallback, callback, client});
    return s.nextCallback++;
}

void PART_remove_start_delete_part_cb(int id) { removeCallback(partSession().deleteCallbacks, id); }

PART_part* CONTEXT_ask_work_part() {
    PartSession& s = partSession();
    PART_part* p = partOfTag(s.work);
    if (!p) s.work = NULL_TAG;
    return p;
}

// Keeps the current partition in step with the work part, with 0 for no work part, and runs no
// callbacks.
void CONTEXT_set_work_part_quiet(PART_part* part) {
    PART_part* p = part ? RequirePart(part) : nullptr;
    partSession().work = OM_ask_object_tag(p);
    OM::OM_set_current_partition(p ? OM_ask_object_partition(p) : 0);
}

// The previous part is read before the change so that the callbacks can be told of it. They run
// even when the part was already the work part, and from a copy, so they may add or remove
// callbacks.
void CONTEXT_set_work_part(PART_part* part) {
    PART_part* previous = CONTEXT_ask_work_part();
    CONTEXT_set_work_part_quiet(part);
    std::vector<PartCallback<CONTEXT_chg_work_part_cb_t>> cbs = partSession().workCallbacks;
    for (const auto& c : cbs) c.fn(previous, part, c.client);
}

int CONTEXT_add_chg_work_part_cb(CONTEXT_chg_work_part_cb_t callback, void* client) {
    PartSession& s = partSession();
    s.workCallbacks.push_back({s.nextCallback, callback, client});
    return s.nextCallback++;
}

void CONTEXT_remove_chg_work_part_cb(int id) { removeCallback(partSession().workCallbacks, id); }

// Clears the tag once it no longer resolves, which lets registerPart make the next part the root.
PART_part* CONTEXT_ask_user_root_part_p() {
    PartSession& s = partSession();
    PART_part* p = partOfTag(s.root);
    if (!p) s.root = NULL_TAG;
    return p;
}

void CONTEXT_set_user_root_part(PART_part* part) {
    partSession().root = part ? OM_ask_object_tag(RequirePart(part)) : NULL_TAG;
}

// Stores the child's name and not the part, so the child need not be loaded. Names are not
// compared with those already there: adding one twice makes two entries.
void ASSY_add_component(PART_part* parent, const char* childName) {
    PART_part* p = RequirePart(parent);
    if (!childName || !*childName) raisePartError(ERROR_INVALID_ARGUMENT);
    int n = OM_vask_array_length(p, PartAccess::componentsAttId, 0);
    OM_set_array_length(p, PartAccess::componentsAttId, n + 1);
    PartAccess::components(p)->SetValue(n, childName);
}

namespace {
// Changes the first entry of the name only: removing B from A, B, B, C leaves A, B, C. The names
// are copied out, changed, and written back in full after the list has its new length. A name that
// is not there leaves the list untouched.
void rewriteComponentEntries(PART_part* parent, const char* from, const char* to) {
    PART_part* p = RequirePart(parent);
    std::vector<std::string> names;
    for (const UString& n : ASSY_ask_component_names(p)) names.push_back(n.str());
    auto it = std::find(names.begin(), names.end(), std::string(from ? from : ""));
    if (it == names.end()) return;
    if (to)
        *it = to;
    else
        names.erase(it);
    OM_set_array_length(p, PartAccess::componentsAttId, static_cast<int>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i)
        PartAccess::components(p)->SetValue(static_cast<int>(i), names[i].c_str());
}
}  // namespace

void Vemo::ASSY_rename_component_entry(PART_part* parent, const char* from, const char* to) {
    // A null new name would mean removal in rewriteComponentEntries, so it is refused here.
    if (!to || !*to) raisePartError(ERROR_INVALID_ARGUMENT);
    rewriteComponentEntries(parent, from, to);
}

void Vemo::ASSY_remove_component_entry(PART_part* parent, const char* name) { rewriteComponentEntries(parent, name, nullptr); }

namespace Vemo {
void RemoveComponentName(PART_part* part, const char* childName) { rewriteComponentEntries(part, childName, nullptr); }
}  // namespace Vemo

std::vector<UString> ASSY_ask_component_names(const PART_part* parent) {
    std::vector<UString> out;
    const OM::Utf8StringVla* c = PartAccess::components(RequirePart(parent));
    // The list can be null, which reads as no components.
    for (int i = 0; c && i < c->GetCount(); ++i) out.emplace_back(c->GetValue(i));
    return out;
}

// Children that are not loaded are left out, and a child named twice comes twice.
std::vector<PART_part*> ASSY_ask_child_parts(const PART_part* parent) {
    std::vector<PART_part*> out;
    for (const UString& name : ASSY_ask_component_names(parent))
        if (PART_part* child = PART_ask_part_of_name(name.utf8_str())) out.push_back(child);
    return out;
}

// Searches downwards from the root over loaded parts; a part is in its own assembly. Parts already
// visited are skipped, so a shared subassembly is expanded once and parts that contain each other
// do not loop for ever.
bool ASSY_is_in_assembly(const PART_part* part, const PART_part* root) {
    if (!part || !root) return false;
    std::vector<const PART_part*> todo{root};
    std::vector<const PART_part*> seen;
    while (!todo.empty()) {
        const PART_part* p = todo.back();
        todo.pop_back();
        if (p == part) return true;
        if (std::find(seen.begin(), seen.end(), p) != seen.end()) continue;
        seen.push_back(p);
        for (PART_part* c : ASSY_ask_child_parts(p)) todo.push_back(c);
    }
    return false;
}

namespace Vemo {
namespace {

// Where each object stands in its part's layer list, so that setting or
// asking a layer does not walk the list: a ship part lists every curve and
// body given a layer, and the list only grows (a deleted object's place is
// cleared, not removed). An index is made from the list and follows every
// object this file appends. An undo may give the list back a place that was
// cleared before the index was made, so an index made under an undo mark
// goes when an undo reaches back past its making; an index that names a
// place now holding something else is made again.
struct LayerIndex {
    // From an object's tag to its place in the part's layerObjects, which is also the place of its
    // layer in layerNumbers.
    std::unordered_map<tag_t, int> at;
};

std::unordered_map<tag_t, LayerIndex>& layerIndexes() {
    static auto* indexes = new std::unordered_map<tag_t, LayerIndex>;
    return *indexes;
}

// The undo record's number is the part's tag, so undoing it drops that part's index; the next
// lookup makes a new one. When the record is discarded the index is still good and stays.
void undoLayerIndex(std::uint64_t part) { layerIndexes().erase(static_cast<tag_t>(part)); }
void keepLayerIndex(std::uint64_t) {}

int layerIndexParticipant() {
    static const int id = OM::OM_register_undo_participant(OM::UndoParticipant{&undoLayerIndex, &keepLayerIndex});
    return id;
}

// The index of the part, made from its list when it has none; null while
// an undo mark is open but no undo could reach the index (an undo or a
// mark's closing is running), when only the list itself can be trusted.
LayerIndex* layerIndexOf(const PART_part* p) {
    const tag_t tag = OM_ask_object_tag(p);
    auto it = layerIndexes().find(tag);
    if (it != layerIndexes().end()) return &it->second;
    const bool logged = OM::OM_ask_undo_epoch() != 0;
    if (!logged && UNDO_ZAN_ask_mark_count() > 0) return nullptr;
    // Logged once for each index made under a mark, not for each lookup, since a part that has an
    // index returned above.
    if (logged) OM::OM_log_undo_record(layerIndexParticipant(), tag);
    LayerIndex& index = layerIndexes()[tag];
    const OM::TagVla* objects = PartAccess::layerObjects(p);
    // Cleared places hold a zero tag and are passed over.
    for (int i = 0; objects && i < objects->GetCount(); ++i)
        if (tag_t t = objects->GetValue(i)) index.at.emplace(t, i);  // the first place stays
    return &index;
}

// A null tag would match a cleared place; both callers of layerIndex have been through
// RequirePartOf, which refuses it.
int scanLayers(const PART_part* p, tag_t object) {
    const OM::TagVla* objects = PartAccess::layerObjects(p);
    for (int i = 0; objects && i < objects->GetCount(); ++i)
        if (objects->GetValue(i) == object) return i;
    return -1;
}

// Gives the object's place in the layer list, or -1. A tag missing from the index is taken as not
// listed, without a scan, so each object appended to the list must be entered with noteLayerPlace.
// A place that was found is checked against the list, and the index is made again if they differ.
int layerIndex(const PART_part* p, tag_t object) {
    LayerIndex* index = layerIndexOf(p);
    if (!index) return scanLayers(p, object);
    auto it = index->at.find(object);
    if (it == index->at.end()) return -1;
    const OM::TagVla* objects = PartAccess::layerObjects(p);
    if (objects && it->second < objects->GetCount() && objects->GetValue(it->second) == object) return it->second;
    // The place was given back to an earlier state: made again from the list.
    layerIndexes().erase(OM_ask_object_tag(p));
    index = layerIndexOf(p);
    if (!index) return scanLayers(p, object);
    it = index->at.find(object);
    return it == index->at.end() ? -1 : it->second;
}

// Without an index there is nothing to do: a later one is read from the list, which holds the
// object by then.
void noteLayerPlace(const PART_part* p, tag_t object, int i) {
    auto it = layerIndexes().find(OM_ask_object_tag(p));
    if (it != layerIndexes().end()) it->second.at[object] = i;
}

}  // namespace

void Part::ForgetLayerIndex(const PART_part* part) { layerIndexes().erase(OM_ask_object_tag(part)); }

}  // namespace Vemo

void PART_set_layer(tag_t object, int layer) {
    if (layer < PART_LAYER_FIRST || layer > PART_LAYER_LAST)
        ERROR_raisef(__FILE__, __LINE__, PART_ERR_BAD_LAYER, "%s (%d)", ERROR_decode(PART_ERR_BAD_LAYER), layer);
    PART_part* p = RequirePartOf(object);
    int i = layerIndex(p, object);
    // An object's first layer adds it at the end of the list. With four places taken, the object
    // goes to place 4, and layerNumbers is set to length 5 before its layer is written there, so
    // the two arrays stay equally long.
    if (i < 0) {
        AppendTwoWayTag(p, PartAccess::layerObjectsAttId, PartAccess::layerObjects(p), object);
        i = PartAccess::layerObjects(p)->GetCount() - 1;
        noteLayerPlace(p, object, i);
        OM_set_array_length(p, PartAccess::layerNumbersAttId, i + 1);
    }
    PartAccess::layerNumbers(p)->SetValue(i, layer);
}

int PART_ask_layer(tag_t object) {
    PART_part* p = RequirePartOf(object);
    int i = layerIndex(p, object);
    // An object that was never given a layer is on the first one; asking does not add it to the
    // list.
    return i < 0 ? PART_LAYER_FIRST : PartAccess::layerNumbers(p)->GetValue(i);
}

int PART_ask_work_layer(const PART_part* part) { return PartAccess::workLayer(RequirePart(part)); }

void PART_set_work_layer(PART_part* part, int layer) {
    // The upper limit here is the last user layer, not the last layer that PART_set_layer accepts
    // for an object.
    if (layer < PART_LAYER_FIRST || layer > PART_LAYER_LAST_USER)
        ERROR_raisef(__FILE__, __LINE__, PART_ERR_BAD_LAYER, "%s (%d)", ERROR_decode(PART_ERR_BAD_LAYER), layer);
    OM_set_int(RequirePart(part), PartAccess::workLayerAttId, layer);
}

void RM_set_type_class_mapping(int type, int subtype, int classId, const void*) {
    // A later mapping for the same type and subtype replaces the earlier one.
    partSession().typeClasses[{type, subtype}] = classId;
}

// Gives 0 for a pair that has no mapping.
int RM_ask_type_class_mapping(int type, int subtype) {
    auto& m = partSession().typeClasses;
    auto it = m.find({type, subtype});
    return it == m.end() ? 0 : it->second;
}

// Listed by type and then by subtype, the order of the map's keys.
std::vector<RM_type_class_mapping_s> RM_ask_type_class_mappings() {
    std::vector<RM_type_class_mapping_s> out;
    for (const auto& e : partSession().typeClasses) out.push_back({e.first.first, e.first.second, e.second});
    return out;
}
