// Standard-part instances: placing a library model in the assembly, marking
// it, showing its reference set, finding its occurrences and bodies and
// removing it again.
#include <algorithm>
#include <cstring>
#include <string>

#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/stdparts/Ship_StdPartScopes.h"
#include "ship/no/ind/stdparts/Ship_StdPartUtils.h"
#include "vemo/assy_options.h"
#include "vemo/attr.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_suppress.h"
#include "vemo/kernel.h"
#include "vemo/kernel_types.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/pdm.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace {

const char kStdPartRefSet[] = "STDPART";
const char kStdPartCategory[] = "Standard Part";
// MarkAsStandardPart writes this title and value and isMarked looks for them, so with either
// changed, parts marked earlier are no longer found.
const char kStdPartTitle[] = "VUZ_TYPE";
const char kStdPartValue[] = "StandardPart";

PART_part* partOfTag(tag_t part) { return part ? PART_ask_part_of_object(part) : nullptr; }

// "/lib/valve.prt" gives "/lib", "/valve.prt" gives "/" and "valve.prt" gives an empty string,
// which AddAssemblySearchDirectory ignores.
std::string GetFileDirectory(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash == 0 ? 1 : slash);
}

// The folder joins the search list once, searched with its sub-folders.
void AddAssemblySearchDirectory(const std::string& folder) {
    if (folder.empty()) return;
    ASSY_assy_options_t options;
    ASSY_ask_assy_options(&options);
    std::vector<std::string> folders;
    std::vector<bool> subFolders;
    ASSY_ask_search_directories(&folders, &subFolders);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
        folders.push_back(folder);
        subFolders.push_back(true);
        ASSY_set_search_directories(folders, subFolders);
    }
    // These options are set even when the folder was listed already. Nothing here puts them or the
    // list back; that is left to the caller's StdPartAssemblyOptionsScope.
    options.fields[0] = options.fields[8] = options.fields[9] = 1;
    ASSY_set_assy_options(&options);
}

// The load status is freed unread, so a part that could not be loaded fully is not reported and
// callers go on with what is there.
void EnsurePartFullyLoaded(PART_part* part) {
    if (!part || PART_is_fully_loaded(part)) return;
    PART_load_status_s status;
    PART_ensure_parts_fully_loaded(1, &part, &status);
    PART_free_load_status(&status);
}

std::vector<tag_t> liveSolidBodies(PART_part* part) {
    std::vector<tag_t> bodies;
    for (tag_t t : OBJ_ask_objects_of_type(part, OBJ_TYPE_SOLID_BODY)) {
        int type = 0, subtype = 0;
        OBJ_ask_type_and_subtype(t, &type, &subtype);
        if (subtype == OBJ_SUBTYPE_BODY && OBJ_is_alive(t)) bodies.push_back(t);
    }
    return bodies;
}

// A body without a kernel body, or one whose type cannot be asked, counts as no sheet, so
// MarkAsStandardPart marks it.
bool isSheet(tag_t body) {
    int kind = 0;
    tag_t kernel = SOLID_ask_kernel_body(body);
    return kernel && QG_BODY_ask_type(kernel, &kind) == 0 && kind == QG_BODY_type_sheet;
}

// The mark goes on the parts and their bodies, not on the occurrences, so other instances of the
// same part count as marked too. A part that occurs twice is simply given the same attribute
// again.
void MarkAsStandardPart(tag_t instance) {
    std::vector<tag_t> occs;
    SHIP_STDPART_UTILS_get_all_occs_of_instance(instance, occs, true);
    Attr::Value value{UString(kStdPartValue)};
    value.SetLocked(true);
    value.SetLockedNow();
    for (tag_t occ : occs) {
        PART_part* part = OCC_ask_part_of_part_occ(occ);
        if (!part) continue;
        Attr::SetUserAttribute(OM_ask_object_tag(part), kStdPartCategory, kStdPartTitle, value);
        for (tag_t body : liveSolidBodies(part))
            if (!isSheet(body)) Attr::SetUserAttribute(body, kStdPartCategory, kStdPartTitle, value);
    }
}

// The title must match exactly while the value may differ in case: "standardpart" counts, a title
// "vuz_type" does not. The category is not compared.
bool isMarked(PART_part* part) {
    for (const Attr::UserAttribute& a : Attr::GetUserAttributes(OM_ask_object_tag(part)))
        if (a.title.str() == kStdPartTitle && a.value.GetType() == Attr::TYPE_STRING &&
            EqualIgnoringCase(a.value.GetString().str(), kStdPartValue))
            return true;
    return false;
}

// Goes depth first and leaves out the starting occurrence: with A (holding B) and C below it, the
// order is A, B, C, where SHIP_STDPART_UTILS_get_all_occs_of_instance would give A, C, B after its
// first entry.
void collectBelow(tag_t occ, std::vector<tag_t>& out) {
    for (tag_t child : ASSY_ask_part_occ_children(occ)) {
        out.push_back(child);
        collectBelow(child, out);
    }
}

}  // namespace

tag_t SHIP_STDPART_UTILS_create_std_part(tag_t parentTag, const char* model) {
    PART_part* parent = partOfTag(parentTag);
    if (!parent || !model || !*model) return NULL_TAG;
    StdPartWorkPartScope work(parent);
    const bool managed = RTENV_ask_zanmanager_active();
    if (managed) {
        std::string item, revision, type, name;
        int code = ZANMGR_decode_part_filename(model, &item, &revision, &type, &name);
        // Only the answer that the item does not exist raises here; a name that cannot be decoded,
        // or another answer of the store, goes on to the loading below.
        if (!code && ZANMGR_ask_part_tag(item.c_str(), nullptr) == PDM_ERR_NO_ITEM) {
            char* cli = nullptr;
            std::string shown = ZANMGR_convert_to_cli_name(model, &cli) == 0 && cli ? cli : model;
            SM_free(cli);
            ERROR_raisef(__FILE__, __LINE__, STDPART_ERR_MANAGED_ITEM, "%s.", shown.c_str());
        }
    }
    tag_t instance = NULL_TAG;
    {
        // The options and the search list come back as they were, whatever
        // the placement did to them.
        StdPartAssemblyOptionsScope options;
        if (!managed) AddAssemblySearchDirectory(GetFileDirectory(model));
        const std::string file = managed ? std::string(model) : ASSY_find_part_file(model);
        PART_load_status_s status;
        PART_part* loaded = file.empty() ? nullptr : PART_open_quiet(file.c_str(), &status);
        if (!file.empty()) PART_free_load_status(&status);
        // Leaving here still runs the destructors of both scopes, so work part and options are
        // restored on this path as well.
        if (!loaded) return NULL_TAG;
        // The model's own components, found through the search folders.
        PART_load_status_s components;
        ASSY_load_component_parts(loaded, &components);
        PART_free_load_status(&components);
        // An empty set name stands for the whole part, as in SHIP_STDPART_UTILS_set_reference_set.
        const char* refSet = OCC_find_ref_set_by_name(loaded, kStdPartRefSet) ? kStdPartRefSet : "";
        // The model is placed at the parent's origin with its axes along the parent's, unrotated.
        const double origin[3] = {0, 0, 0}, xAxis[3] = {1, 0, 0}, yAxis[3] = {0, 1, 0};
        if (ASSY_load_and_add_part(parent, file.c_str(), refSet, "", origin, xAxis, yAxis, -1, &instance, nullptr) != 0)
            instance = NULL_TAG;
    }
    // Marking waits until the options are restored but still runs with the parent as work part. A
    // failed placement left the tag null, so nothing is marked and null is returned.
    if (instance) MarkAsStandardPart(instance);
    return instance;
}

bool SHIP_STDPART_UTILS_set_reference_set(tag_t instance, bool useStdPartSet) {
    if (!instance) return false;
    PART_part* parent = OCC_ask_parent_part_of_instance(instance);
    if (!parent) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "new_work_part != NULL_TAG");
    StdPartWorkPartScope work(parent);
    if (!useStdPartSet) {
        OCC_set_ref_set_used(instance, "");
        return true;
    }
    PART_part* model = OCC_ask_child_part_of_instance(instance);
    // Without a model or the set, the instance keeps showing what it showed, and the result is
    // still true.
    if (model && OCC_find_ref_set_by_name(model, kStdPartRefSet)) OCC_set_ref_set_used(instance, kStdPartRefSet);
    return true;
}

void SHIP_STDPART_UTILS_get_all_occs_of_instance(tag_t instance, std::vector<tag_t>& occurrences, bool load) {
    tag_t first = instance ? OCC_ask_part_occ_of_instance(instance) : NULL_TAG;
    if (!first) return;
    const std::size_t start = occurrences.size();
    occurrences.push_back(first);
    // The output list doubles as the queue: children are appended while the index moves on, and
    // starting at the old size keeps the caller's earlier entries from being expanded. Access is
    // by index because push_back may move the storage.
    for (std::size_t i = start; i < occurrences.size(); ++i) {
        if (load) EnsurePartFullyLoaded(OCC_ask_part_of_part_occ(occurrences[i]));
        for (tag_t child : ASSY_ask_part_occ_children(occurrences[i])) occurrences.push_back(child);
    }
}

void SHIP_STDPART_UTILS_remove_instance(tag_t instance, bool disposeParts) {
    if (!instance) return;
    PART_part* model = OCC_ask_child_part_of_instance(instance);
    const std::string file = model ? PART_ask_filename_of_part(model) : "";
    // The previous state is kept rather than assumed unlocked, so a caller that already holds the
    // lock still holds it afterwards.
    const bool locked = UPDATE_lock();
    UPDATE_set_lock_state(true);
    try {
        if (disposeParts && model) {
            bool suppress = false;
            if (RTENV_ask_zanmanager_active()) {
                std::string item, revision, type, name;
                // Saved means an item of the store, as a file on disk does
                // without the store: its part keeps its features,
                // suppressed; a part the store has no item of is closed.
                suppress = ZANMGR_decode_part_filename(file.c_str(), &item, &revision, &type, &name) == 0 &&
                           ZANMGR_ask_part_tag(item.c_str(), nullptr) == 0;
            } else {
                suppress = CFI_is_file(file.c_str());
            }
            // One choice, made from the model's own file, applies to all parts gathered here.
            std::vector<tag_t> occs;
            SHIP_STDPART_UTILS_get_all_occs_of_instance(instance, occs, false);
            std::vector<PART_part*> parts;
            // Entry 0 is the instance's own occurrence, so its part is left for the end. Each part
            // is listed once, or it would be closed twice: components P, P, Q of model M give P,
            // Q, M.
            for (std::size_t i = 1; i < occs.size(); ++i) {
                PART_part* p = OCC_ask_part_of_part_occ(occs[i]);
                if (p && std::find(parts.begin(), parts.end(), p) == parts.end()) parts.push_back(p);
            }
            if (std::find(parts.begin(), parts.end(), model) == parts.end()) parts.push_back(model);
            for (PART_part* p : parts) {
                // A part's features are suppressed together: one that
                // cannot be leaves all of them as they were.
                if (suppress)
                    SUP_suppress_feature_list(FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(p)));
                else
                    PART_close(p);
            }
        }
        if (int code = ASSY_remove_component(instance)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    } catch (Error::Exception& e) {
        // An error raised before the removal leaves the instance in place, but parts already
        // closed or suppressed stay so.
        UPDATE_set_lock_state(locked);
        e.SetLocation(__FILE__, __LINE__);
        throw;
    }
    UPDATE_set_lock_state(locked);
}

void SHIP_STDPART_UTILS_ask_all_solid_bodies(tag_t partTag, std::vector<tag_t>& bodies) {
    PART_part* part = partOfTag(partTag);
    if (!part) return;
    tag_t root = ASSY_ask_root_part_occ(part);
    std::vector<tag_t> occs;
    if (root) collectBelow(root, occs);
    for (tag_t occ : occs) {
        PART_part* child = OCC_ask_part_of_part_occ(occ);
        if (!child) continue;
        // A body is returned as its occurrence under this component, so a part placed twice
        // contributes its bodies twice; a body without an occurrence there is left out.
        for (tag_t body : liveSolidBodies(child))
            if (tag_t o = OCC_find_occurrence(occ, body)) bodies.push_back(o);
    }
    // The part's own bodies belong to the answer whether or not it has
    // components.
    for (tag_t body : liveSolidBodies(part)) bodies.push_back(body);
}

StandardPartSelectionUsage* SHIP_STDPART_UTILS_create_selection_usage(
    const StandardPartXMLConfigParser::_StdConfigInfo* config) {
    if (!config) return nullptr;
    auto* usage = new StandardPartSelectionUsage;
    usage->Init(config);
    return usage;
}

void SHIP_STDPART_UTILS_ask_all_standard_parts(tag_t partTag, std::vector<tag_t>& occurrences) {
    PART_part* part = partOfTag(partTag);
    tag_t root = part ? ASSY_ask_root_part_occ(part) : NULL_TAG;
    if (!root) return;
    std::vector<tag_t> occs;
    collectBelow(root, occs);
    // The root goes last since collectBelow omits it, which lets a part that is itself marked
    // appear after its components. A part without a root occurrence returns nothing, even when
    // marked.
    occs.push_back(root);
    for (tag_t occ : occs) {
        PART_part* p = OCC_ask_part_of_part_occ(occ);
        if (p && isMarked(p)) occurrences.push_back(occ);
    }
}

}  // namespace Ship
}  // namespace Vemo
