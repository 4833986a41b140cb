// Rule-callable assembly functions: new parts added to and removed from
// assemblies, parts that publish a body through a reference set into a
// linked part placed once or at several placements, and which of the bodies
// a rule holds is the master of a reference set.
//
// Every function answers false when an argument is not what it needs or the
// host refuses a change; the work part is the same before and after.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_utils_attributes.h"

#include "ship/no/ind/rules/shipzr_to_zan_utils_frame.h"
#include "vemo/link.h"
#include "vemo/mtx.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/pdm.h"
#include "vemo/sm.h"

using namespace Vemo;
namespace ZrCall = Vemo::Ship::ZrCall;

namespace {

// The prototype an object stands for; the prototype's part is loaded fully.
tag_t assemblyPrototypeOf(tag_t object) {
    if (!OCC_is_occurrence(object)) return object;
    tag_t proto = OCC_ask_prototype(object);
    PART_part* part = PART_ask_part_of_object(proto);
    if (part && !PART_is_fully_loaded(part)) {
        PART_load_status_s status;
        PART_ensure_parts_fully_loaded(1, &part, &status);
        PART_free_load_status(&status);
    }
    return proto;
}

bool assemblyIsMember(tag_t set, tag_t object) {
    std::vector<tag_t> sets = REFSET_ask_sets_of_object(object);
    return std::find(sets.begin(), sets.end(), set) != sets.end();
}

}  // namespace

SHIPZR_FUNCTION(SHIPZR_get_component_master_body) {
    call.SetInteger(1);
    const char* name = call.String(1);
    ZRK_list_s* list = nullptr;
    if (!name || !call.List(2, &list)) return;
    std::vector<tag_t> objects = ZrCall::ListToTags(list);
    // Without objects there is no first object to take: 1, nothing read.
    if (objects.empty()) return;
    for (tag_t& t : objects) t = assemblyPrototypeOf(t);
    tag_t master = NULL_TAG;
    PART_part* lastWithSet = nullptr;
    for (tag_t t : objects) {
        PART_part* part = PART_ask_part_of_object(t);
        tag_t set = part ? OCC_find_ref_set_by_name(part, name) : NULL_TAG;
        if (!set) continue;
        lastWithSet = part;
        if (assemblyIsMember(set, t)) {
            master = t;
            break;
        }
    }
    if (!master && lastWithSet) {
        for (tag_t t : objects)
            if (PART_ask_part_of_object(t) == lastWithSet) {
                master = t;
                break;
            }
        ZrCall::WorkPartSwitch work(master);
        tag_t set = OCC_find_ref_set_by_name(lastWithSet, name);
        std::vector<tag_t> members = REFSET_ask_members(set);
        if (!members.empty()) REFSET_remove_members(set, static_cast<int>(members.size()), members.data());
        REFSET_add_members(set, 1, &master);
    }
    if (!master) master = objects.front();
    auto at = std::find(objects.begin(), objects.end(), master);
    call.SetInteger(at == objects.end() ? 1 : static_cast<int>(at - objects.begin()) + 1);
}

namespace {

const double kAssemblyIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The loaded part a rule names: by its file name, its part name, or the part
// name of a file name; under product-data management a command-line name is
// decoded first, and a bare item identifier names the revision of that item
// loaded last.
PART_part* partNamed(const char* name) {
    if (!name || !*name) return nullptr;
    std::string text = name;
    if (ZANMGR_is_active()) {
        char* managed = nullptr;
        if (ZANMGR_decode_cli_part_file(name, &managed) == 0 && managed) {
            text = managed;
        } else {
            PART_part* revision = nullptr;
            for (PART_part* p : PART_ask_loaded_parts()) {
                std::string item;
                if (ZANMGR_decode_part_filename(PART_ask_filename_of_part(p), &item, nullptr, nullptr, nullptr) == 0 &&
                    item == text)
                    revision = p;
            }
            if (revision) {
                SM_free(managed);
                return revision;
            }
        }
        SM_free(managed);
    }
    if (PART_part* p = PART_ask_part_of_filename(text.c_str())) return p;
    if (PART_part* p = PART_ask_part_of_name(text.c_str())) return p;
    return PART_ask_part_of_name(std::filesystem::path(text).stem().string().c_str());
}

// Where a new part of that name goes: beside the assembly the rule names (or
// the file it names), else beside the work part.
std::string newPartPath(const char* assemblyName, const char* partName) {
    std::filesystem::path folder;
    if (PART_part* assembly = partNamed(assemblyName)) {
        folder = std::filesystem::path(PART_ask_filename_of_part(assembly)).parent_path();
    } else if (assemblyName && std::filesystem::path(assemblyName).has_parent_path()) {
        folder = std::filesystem::path(assemblyName).parent_path();
    } else if (char* work = PART_get_part_directory(CONTEXT_ask_work_part())) {
        folder = work;
        SM_free(work);
    }
    std::filesystem::path file = folder / partName;
    if (!file.has_extension()) file += ".prt";
    return file.string();
}

// The managed file name of a new revision of the item; "" when the store
// gives none.
std::string newManagedName(const char* item) {
    std::string revision;
    if (ZANMGR_assign_part_rev(item, nullptr, &revision) != 0) return "";
    char cli[160];
    std::snprintf(cli, sizeof cli, "@DB/%s/%s", item, revision.c_str());
    char* managed = nullptr;
    std::string out;
    if (ZANMGR_decode_cli_part_file(cli, &managed) == 0 && managed) out = managed;
    SM_free(managed);
    return out;
}

// Restores the work part when the scope ends (creating a part makes it the
// work part).
class KeepWorkPart {
public:
    KeepWorkPart() : m_work(CONTEXT_ask_work_part()) {}
    ~KeepWorkPart() { CONTEXT_set_work_part_quiet(m_work); }
    KeepWorkPart(const KeepWorkPart&) = delete;
    KeepWorkPart& operator=(const KeepWorkPart&) = delete;

private:
    PART_part* m_work;
};

void assemblyLoadFully(PART_part* part) {
    if (!part || PART_is_fully_loaded(part)) return;
    PART_load_status_s status;
    PART_ensure_parts_fully_loaded(1, &part, &status);
    PART_free_load_status(&status);
}

// Adds the child as one component of the assembly, made the work part for it.
bool addComponent(PART_part* assembly, PART_part* child, const char* instanceName, const double transform[16]) {
    CONTEXT_set_work_part_quiet(assembly);
    tag_t component = NULL_TAG;
    return ASSY_add_part_to_assembly(assembly, child, instanceName, nullptr, -1, transform, &component) == 0;
}

// Deletes the components that give the part's occurrences in the assembly.
bool deleteComponentsOf(PART_part* assembly, PART_part* part) {
    assemblyLoadFully(assembly);
    CONTEXT_set_work_part_quiet(assembly);
    bool all = true;
    for (tag_t occ : OCC_ask_occs_of_part_in_assy(assembly, part))
        all = OCC_delete_component(OCC_ask_component(occ)) == 0 && all;
    return all;
}

// The source object of a linked part (an occurrence stands for its
// prototype, whose part is loaded fully) and its part; false when there is
// none.
bool sourceOf(const ZrCall::Frame& call, int position, tag_t* source, PART_part** part) {
    tag_t t = call.Tag(position);
    if (t && OCC_is_occurrence(t)) t = OCC_ask_prototype(t);
    *part = t ? PART_ask_part_of_object(t) : nullptr;
    if (!*part) return false;
    assemblyLoadFully(*part);
    *source = t;
    return PART_is_fully_loaded(*part);
}

// The reference set of the source part that publishes the source: found and
// made to hold the source first, or made with the source as its member
// (then `made` is set).
tag_t publishingSet(PART_part* part, const char* name, tag_t source, bool* made) {
    *made = false;
    tag_t set = OCC_find_ref_set_by_name(part, name);
    if (set) {
        std::vector<tag_t> members = REFSET_ask_members(set);
        if (!members.empty() && members.front() != source) {
            REFSET_remove_members(set, static_cast<int>(members.size()), members.data());
            REFSET_add_members(set, 1, &source);
        }
        return set;
    }
    CONTEXT_set_work_part_quiet(part);
    const double origin[3] = {0, 0, 0}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    set = PART_create_ref_set(part, name, origin, identity);
    REFSET_add_members(set, 1, &source);
    *made = true;
    return set;
}

// The new linked part of the set: under product-data management a new
// revision of the item, with the source's "SA_NAME" and "SA_PART_ID" as the
// new part's data; otherwise a part named after the set beside the assembly.
PART_part* newLinkedPart(tag_t set, tag_t source, const char* item, const char* assemblyName, const char* text) {
    std::string path;
    if (ZANMGR_is_active()) {
        path = newManagedName(item);
        if (path.empty()) return nullptr;
        Vemo::UString name, id;
        if (Vemo::Ship::SHIP_UTILS_GetAttributeValue(source, "SA_NAME", &name)) {
            bool hasId = Vemo::Ship::SHIP_UTILS_GetAttributeValue(source, "SA_PART_ID", &id);
            ZANMGR_set_new_part_statics(name.str().c_str(), hasId ? id.str().c_str() : nullptr,
                                        text && *text ? text : nullptr);
        }
    } else {
        path = newPartPath(assemblyName, REFSET_ask_name(set).str().c_str());
    }
    PART_part* linked = nullptr;
    return FERREL_create_linked_part(set, path.c_str(), &linked) == 0 ? linked : nullptr;
}

// The frames of a placement list: origin point, x and y vectors each; false
// for an element of another shape.
bool placementsOf(const ZrCall::Frame& call, int position, std::vector<std::array<double, 16>>* frames) {
    ZRK_list_s* list = nullptr;
    if (!call.List(position, &list)) return false;
    for (ZRK_list_s* cell = list; cell; cell = cell->next) {
        if (strip_owner(cell->value.kind) != ZRK_KIND_LIST) return false;
        ZRK_list_s* p = cell->value.payload.list;
        const int kinds[3] = {ZRK_KIND_POINT, ZRK_KIND_VECTOR, ZRK_KIND_VECTOR};
        const double* v[3] = {nullptr, nullptr, nullptr};
        for (int i = 0; i < 3; ++i, p = p->next) {
            if (!p || strip_owner(p->value.kind) != kinds[i]) return false;
            v[i] = p->value.payload.coords;
        }
        if (p) return false;
        std::array<double, 16> f;
        if (!MTX4_frame(v[0], v[1], v[2], f.data())) return false;
        frames->push_back(f);
    }
    return true;
}

}  // namespace

SHIPZR_FUNCTION(SHIPZR_add_part_to_assy) {
    call.SetBoolean(false);
    const char* assemblyName = call.String(1);
    const char* partName = call.String(2);
    if (!assemblyName || !partName || !*partName) return;
    if (PART_is_part_loaded_tol(partName) > 0) {  // nothing to make
        call.SetBoolean(true);
        return;
    }
    KeepWorkPart keep;
    const int units = PART_ask_units(CONTEXT_ask_work_part());
    std::string path;
    if (ZANMGR_is_active()) {
        path = newManagedName(partName);
        if (path.empty()) return;
        const char* text = call.String(4);
        ZANMGR_set_new_part_statics(call.String(3), nullptr, text && *text ? text : nullptr);
    } else {
        path = newPartPath(assemblyName, partName);
    }
    PART_part* made = PART_create_part(path.c_str(), units ? units : PART_UNITS_METRIC);
    PART_part* assembly = partNamed(assemblyName);
    call.SetBoolean(assembly && addComponent(assembly, made, partName, kAssemblyIdentity));
}

// Both removal functions take the assembly and the part by name and delete
// every component of that part in the assembly.
static void deleteNamedComponents(const ZrCall::Frame& call) {
    call.SetBoolean(false);
    const char* assemblyName = call.String(1);
    const char* partName = call.String(2);
    if (!assemblyName || !partName) return;
    PART_part* assembly = partNamed(assemblyName);
    PART_part* part = partNamed(partName);
    if (!assembly || !part) return;
    KeepWorkPart keep;
    call.SetBoolean(deleteComponentsOf(assembly, part));
}

SHIPZR_FUNCTION(SHIPZR_remove_part_from_assy) { deleteNamedComponents(call); }

SHIPZR_FUNCTION(SHIPZR_delete_linked_components) { deleteNamedComponents(call); }

SHIPZR_FUNCTION(SHIPZR_create_linked_part) {
    call.SetBoolean(false);
    const char* item = call.String(1);
    const char* setName = call.String(2);
    tag_t source = NULL_TAG;
    PART_part* sourcePart = nullptr;
    if (!setName || !*setName || !sourceOf(call, 3, &source, &sourcePart)) return;
    KeepWorkPart keep;
    bool made = false;
    tag_t set = publishingSet(sourcePart, setName, source, &made);
    PART_part* linked = made ? newLinkedPart(set, source, item, call.String(4), call.String(5))
                             : partNamed(ZANMGR_is_active() ? item : setName);
    if (!linked) return;
    bool done = true;
    if (const char* assemblyName = call.String(4)) {
        PART_part* assembly = partNamed(assemblyName);
        if (!assembly) return;
        assemblyLoadFully(assembly);
        if (OCC_ask_occs_of_part_in_assy(assembly, linked).empty())
            done = addComponent(assembly, linked, nullptr, kAssemblyIdentity);
    }
    call.SetBoolean(done);
}

SHIPZR_FUNCTION(SHIPZR_create_linked_components) {
    call.SetBoolean(false);
    const char* name = call.String(1);
    const char* setName = call.String(2);
    const char* assemblyName = call.String(4);
    tag_t source = NULL_TAG;
    PART_part* sourcePart = nullptr;
    std::vector<std::array<double, 16>> frames;
    if (!name || !setName || !*setName || !assemblyName || !placementsOf(call, 5, &frames) ||
        !sourceOf(call, 3, &source, &sourcePart))
        return;
    KeepWorkPart keep;
    bool made = false;
    tag_t set = publishingSet(sourcePart, setName, source, &made);
    // With product-data management the new part's further text has no
    // argument of its own: none is given.
    PART_part* linked = made ? newLinkedPart(set, source, name, assemblyName, nullptr) : partNamed(name);
    PART_part* assembly = partNamed(assemblyName);
    if (!linked || !assembly) return;
    assemblyLoadFully(assembly);
    std::vector<tag_t> existing = OCC_ask_occs_of_part_in_assy(assembly, linked);
    std::vector<std::array<double, 16>> have(existing.size());
    for (std::size_t i = 0; i < existing.size(); ++i) OCC_ask_transform_of_occurrence(existing[i], have[i].data());
    // Placement i is wanted relative to the first: the first gives the identity.
    std::vector<std::array<double, 16>> wanted;
    double firstInverse[16];
    if (!frames.empty() && !MTX4_invert(frames.front().data(), firstInverse)) return;
    for (const auto& f : frames) {
        std::array<double, 16> w;
        MTX4_multiply(firstInverse, f.data(), w.data());
        w[12] = w[13] = w[14] = 0.0;  // exactly a placement's last row
        w[15] = 1.0;
        wanted.push_back(w);
    }
    auto among = [](const std::array<double, 16>& m, const std::vector<std::array<double, 16>>& set) {
        for (const auto& s : set)
            if (MTX4_is_equal(m.data(), s.data(), 1e-10)) return true;
        return false;
    };
    bool done = true;
    for (const auto& w : wanted)
        if (!among(w, have)) done = addComponent(assembly, linked, nullptr, w.data()) && done;
    for (std::size_t i = 0; i < existing.size(); ++i)
        if (!among(have[i], wanted)) done = OCC_delete_component(OCC_ask_component(existing[i])) == 0 && done;
    call.SetBoolean(done);
}
