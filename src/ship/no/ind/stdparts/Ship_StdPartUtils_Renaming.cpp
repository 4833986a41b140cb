// Renaming placed standard parts stored as files: the part takes a file of
// its own, its component parts names made from it.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ship/no/ind/stdparts/Ship_StdPartPlacement.h"
#include "ship/no/ind/stdparts/Ship_StdPartUtils.h"
#include "ship/no/ind/stdparts/Ship_StdPartScopes.h"
#include "vemo/assy_options.h"
#include "vemo/attr.h"
#include "vemo/cfi.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/pdm.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

// Two routes give a placed standard part and the parts below it new names. The file route loads
// the component tree, records it as pairs of parent and part while the old names still hold,
// renames the top part and then works through the pairs, so a child's file name builds on its
// parent's new one. The item route runs only with the ZAN manager active, renames the components
// first and the top part last, and puts the same item id in front of each component's suffix. Both
// look for that suffix in an attribute of the component and fall back on its base name.
const char kComponentSuffix[] = "SHIP_STD_COMP_SUFFIX";
const char kDbPartName[] = "DB_PART_NAME";
const char kDbPartDesc[] = "DB_PART_DESC";
constexpr int kMaxComponentNumber = 999999;

// The folder comes back without its trailing slash, except for the root: "/std/a.prt" gives
// "/std", "/a.prt" gives "/", and a bare "a.prt" gives an empty text.
std::string folderOfFile(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash == 0 ? 1 : slash);
}

// The base name of a part: its name (the file name without folder and
// extension), or with product-data management the item id its file names.
std::string partBaseName(PART_part* part) { return StdPartBaseName(part); }

// Asks for the attribute as a string only; GetChildPartNameAttribute below takes integer and real
// values as well.
std::string componentSuffix(PART_part* part) {
    Attr::UserAttribute a;
    if (Attr::GetUserAttribute(OM_ask_object_tag(part), kComponentSuffix, Attr::TYPE_STRING, &a))
        return a.value.GetString().str();
    return partBaseName(part);
}

// Each part is loaded before the recursion goes below its occurrence, so the children are asked of
// a loaded part. A child occurrence without a part is skipped together with what lies under it.
void loadComponentParts(tag_t partOcc) {
    for (tag_t child : ASSY_ask_part_occ_children(partOcc)) {
        PART_part* part = OCC_ask_part_of_part_occ(child);
        if (!part) continue;
        if (!PART_is_fully_loaded(part)) {
            PART_load_status_s status;
            PART_ensure_parts_fully_loaded(1, &part, &status);
            PART_free_load_status(&status);
        }
        loadComponentParts(child);
    }
}

// The component parts below the occurrence with the part that holds each,
// parents before their children, each part once; taken before anything is
// renamed, since a rename changes the components that name it.
void collectComponentParts(tag_t partOcc, std::vector<std::pair<PART_part*, PART_part*>>& pairs, int depth) {
    // The depth limit ends the descent on very deep trees; the first call passes 0.
    PART_part* parent = OCC_ask_part_of_part_occ(partOcc);
    if (!parent || depth > 64) return;
    for (tag_t child : ASSY_ask_part_occ_children(partOcc)) {
        PART_part* part = OCC_ask_part_of_part_occ(child);
        bool seen = false;
        // A part met a second time is neither added nor descended into again, so it keeps the
        // parent under which it was first found.
        for (const auto& p : pairs) seen = seen || p.second == part;
        if (!part || seen) continue;
        pairs.emplace_back(parent, part);
        collectComponentParts(child, pairs, depth + 1);
    }
}

void renameComponentFiles(const std::string& folder, const std::vector<std::pair<PART_part*, PART_part*>>& pairs) {
    for (const auto& [parent, part] : pairs) {
        // The parent's name is read here, inside the loop, and not when the pairs were collected:
        // as parents come first, it is already the new one. A parent now called P1 and the suffix
        // NUT give the stem P1_NUT.
        const std::string stem = partBaseName(parent) + "_" + componentSuffix(part);
        // The bare stem is tried at n = -1, then numbers are added from 0: P1_NUT.prt,
        // P1_NUT0.prt, P1_NUT1.prt. The first name that passes the check for a new part file is
        // taken.
        for (int n = -1; n <= kMaxComponentNumber; ++n) {
            const std::string leaf = n < 0 ? stem : stem + std::to_string(n);
            const std::string file = CFI_merge_filespec(folder.c_str(), (leaf + ".prt").c_str());
            if (PART_validate_part_for_creation(file.c_str()) != 0) continue;
            if (int code = PART_rename_part(part, file.c_str())) ERROR_raise(__FILE__, __LINE__, code, nullptr);
            PART_set_uid_and_date(part);
            break;
        }
    }
}

void setText(PART_part* part, const char* title, const std::string& value) {
    Attr::SetUserAttribute(OM_ask_object_tag(part), "Standard Part", title, Attr::Value(UString(value)));
}

// The suffix a component part adds to its parent's item id.
std::string GetChildPartNameAttribute(PART_part* part) {
    // The first attribute with the title decides, whatever its type: an integer 7 becomes the
    // suffix "7". Without such an attribute the part's base name serves.
    for (const Attr::UserAttribute& a : Attr::GetUserAttributes(OM_ask_object_tag(part)))
        if (a.title.str() == kComponentSuffix) {
            switch (a.value.GetType()) {
                case Attr::TYPE_INTEGER: return std::to_string(a.value.GetInteger());
                case Attr::TYPE_REAL: return EXP_format_value(a.value.GetReal()).str();
                default: return a.value.GetString().str();
            }
        }
    return partBaseName(part);
}

void RenamePartInJV(PART_part* part, const std::string& item) {
    if (int code = ZANMGR_rename_part_as_item(part, item.c_str()))
        ERROR_raisef(__FILE__, __LINE__, code, "%s (%s)", ERROR_decode(code), item.c_str());
}

}  // namespace

// Returns false, with nothing renamed, when the manager is inactive, the instance has no part or
// the item id is missing or empty. A rename that fails raises an error instead.
bool SHIP_STDPART_UTILS_rename_part_in_jv(tag_t instance, const char* itemId, const char* description) {
    if (!RTENV_ask_zanmanager_active() || !instance || !itemId || !*itemId) return false;
    std::vector<tag_t> occs;
    SHIP_STDPART_UTILS_get_all_occs_of_instance(instance, occs, true);
    PART_part* part = OCC_ask_child_part_of_instance(instance);
    if (!part) return false;
    // Holds the top part from the start, so the loop leaves it for the end, and a component placed
    // several times is renamed once.
    std::vector<PART_part*> done{part};
    for (std::size_t i = 1; i < occs.size(); ++i) {
        PART_part* component = OCC_ask_part_of_part_occ(occs[i]);
        if (!component || std::find(done.begin(), done.end(), component) != done.end()) continue;
        done.push_back(component);
        // Read before the rename, because the fallback is the base name, which comes from the item
        // id the rename replaces. Item id P100 and suffix NUT make P100_NUT.
        const std::string suffix = GetChildPartNameAttribute(component);
        setText(component, kDbPartName, suffix);
        setText(component, kDbPartDesc, suffix);
        RenamePartInJV(component, std::string(itemId) + "_" + suffix);
    }
    // An id longer than an occurrence name may be leaves the instance's name as it is; the part is
    // renamed all the same.
    if (std::strlen(itemId) <= static_cast<std::size_t>(OCC_MAX_NAME_LENGTH)) OCC_set_name(instance, itemId);
    RenamePartInJV(part, itemId);
    // A null description is written as an empty text, which replaces whatever the attributes held.
    setText(part, kDbPartName, description ? description : "");
    setText(part, kDbPartDesc, description ? description : "");
    return true;
}

// The caller owns the returned copy and releases it with SM_free; null means no instance or no
// part. With the manager active, a non-empty DB_PART_NAME wins, then the name decoded from the
// part's file name, then the display form of that file name.
char* SHIP_STDPART_UTILS_get_part_name(tag_t instance) {
    if (!instance) return nullptr;
    PART_part* part = OCC_ask_child_part_of_instance(instance);
    if (!part) return nullptr;
    if (!RTENV_ask_zanmanager_active()) return SM_string_copy(PART_ask_name(part).utf8_str());
    Attr::UserAttribute a;
    if (Attr::GetUserAttribute(OM_ask_object_tag(part), kDbPartName, Attr::TYPE_STRING, &a) &&
        !a.value.GetString().empty())
        return SM_string_copy(a.value.GetString().utf8_str());
    std::string item, revision, type, name;
    const char* file = PART_ask_filename_of_part(part);
    if (int code = ZANMGR_decode_part_filename(file, &item, &revision, &type, &name))
        ERROR_raise(__FILE__, __LINE__, code, "Failed to decode a part name.");
    return SM_string_copy(!name.empty() ? name.c_str() : PART_name_for_display(file, 2).utf8_str());
}

void SHIP_STDPART_UTILS_rename_std_part(tag_t instance, const char* newFile) {
    if (!instance || !newFile || !*newFile) return;
    PART_part* part = OCC_ask_child_part_of_instance(instance);
    if (!part) return;
    // The options and search folders come back as they were.
    StdPartAssemblyOptionsScope restore;
    std::vector<std::string> searched = restore.Folders();
    std::vector<bool> deep = restore.SubFolders();
    // The part's present folder joins the search, subfolders included, so that components stored
    // beside it can be found. It has to be asked before the rename changes the file name. The two
    // lists run in parallel, so each folder needs its own flag.
    searched.push_back(folderOfFile(PART_ask_filename_of_part(part)));
    deep.push_back(true);
    ASSY_set_search_directories(searched, deep);

    const tag_t partOcc = OCC_ask_part_occ_of_instance(instance);
    PART_load_status_s status;
    ASSY_load_component_parts(part, &status);
    PART_free_load_status(&status);
    std::vector<std::pair<PART_part*, PART_part*>> components;
    // Without a part occurrence there is no tree to walk, and only the top part is renamed.
    if (partOcc) {
        loadComponentParts(partOcc);
        collectComponentParts(partOcc, components, 0);
    }
    if (int code = PART_rename_part(part, newFile)) ERROR_raise(__FILE__, __LINE__, code, newFile);
    // Each placed copy of a model is a part of its own: with the model's
    // identifier, references to a second copy would find the first.
    PART_set_uid_and_date(part);
    // Runs after the top part's rename, since the first level of components takes its stem from
    // the top part's new name.
    renameComponentFiles(folderOfFile(newFile), components);
    char* name = SHIP_STDPART_UTILS_get_part_name(instance);
    if (name && std::string(name).size() <= static_cast<std::size_t>(OCC_MAX_NAME_LENGTH)) OCC_set_name(instance, name);
    SM_free(name);
    SHIP_STDPART_UTILS_set_reference_set(instance, true);
}

}  // namespace Ship
}  // namespace Vemo
