/*
 * Moves files between the session and product-data management: it imports a spreadsheet as a
 * dataset, exports managed files to local paths, and turns model names into names of their data
 * files. Most functions follow one path, decoding a command-line name into a managed name and that
 * into item and revision, then querying or exporting by those ids. Managed names come back in host
 * memory and are freed right after decoding, before the code is tested, so that failures do not
 * leak them.
 */
#include "ship/no/ind/core/ship_utils_pdm.h"

#include <string>
#include <vector>

#include "ship/no/ind/core/ship_utils_common.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/part.h"
#include "vemo/pdm.h"
#include "vemo/sm.h"

namespace {

const int kNotManagerMode = 3685329;
const int kNoSmartRuleFile = 3685330;

// Ids go to product-data management whole or not at all.
int checkLength(const char* text, std::size_t limit) {
    // The limit itself is allowed: with 42, a text of 42 characters passes and one of 43 is
    // refused. Null passes, which lets an omitted revision through.
    return text && std::string(text).size() > limit ? PDM_ERR_NAME_TOO_LONG : 0;
}

// The dot is kept, so "list.xlsx" gives ".xlsx"; a name without a dot gives an empty string.
std::string extensionOf(const std::string& name) {
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

}  // namespace

// Without an item, both ids come from the work part's file name and the revision argument is
// ignored. With an item, a missing revision is filled from the item's revision list. An empty
// relation falls back to the model data relation.
int CreateJVExcelDataSet(const char* file, const char* datasetName, const char* item, const char* revision,
                         const char* relation) {
    if (!file || !datasetName) return ERROR_NULL_PTR;
    std::string rel = relation && *relation ? relation : ZANMGR_MODEL_DATA_RELATION;
    std::string itemId, revisionId;
    int code = 0;
    if (!item || !*item) {
        Vemo::PART_part* work = CONTEXT_ask_work_part();
        if (!work) return ERROR_NULL_PTR;
        // The work part's own file name, a managed name when the store keeps it.
        char* managed = nullptr;
        code = ZANMGR_decode_cli_part_file(PART_ask_filename_of_part(work), &managed);
        if (code != 0) return code;
        code = ZANMGR_decode_part_filename(managed, &itemId, &revisionId, nullptr, nullptr);
        SM_free(managed);
        if (code != 0) return code;
    } else {
        // Both lengths are checked before any query, so an overlong id is refused rather than cut.
        if ((code = checkLength(item, 42)) != 0 || (code = checkLength(revision, 32)) != 0) return code;
        itemId = item;
        if (revision && *revision) {
            revisionId = revision;
        } else {
            std::vector<std::string> revisions;
            // Called only for its return code, so a failing item lookup is reported with its own
            // code before the revisions are listed.
            if ((code = ZANMGR_ask_part_tag(item, nullptr)) != 0) return code;
            if ((code = ZANMGR_list_part_revisions(item, &revisions)) != 0) return code;
            if (revisions.empty()) return PDM_ERR_NO_REVISION;
            // Takes the last entry in the order the list is handed out; the empty list was refused
            // above, as back() needs an element.
            revisionId = revisions.back();
        }
    }
    return ZANMGR_ORVO_import_named_refs(itemId.c_str(), revisionId.c_str(), rel.c_str(), "MSExcel", datasetName,
                                         {{"excel", datasetName, file}});
}

// Exports the first "Text" reference of the first dataset under the rule file's item revision.
// Decoding and export failures keep their own codes, while a null argument or a failed lookup
// gives kNoSmartRuleFile. The path is written only on success, so callers must not read it after
// another result.
int ZANMGR_fetch_smart_rule_file(const char* ruleFile, char** path) {
    if (!ruleFile || !path) return kNoSmartRuleFile;
    if (!ZANMGR_is_active()) return kNotManagerMode;
    char* managed = nullptr;
    int code = ZANMGR_decode_cli_part_file(ruleFile, &managed);
    if (code != 0) return code;
    std::string item, revision, type, name;
    code = ZANMGR_decode_part_filename(managed, &item, &revision, &type, &name);
    SM_free(managed);
    if (code != 0) return code;
    std::vector<std::string> revisions;
    if (ZANMGR_list_part_revisions(item.c_str(), &revisions) != 0) return kNoSmartRuleFile;
    // The revision decoded from the name must match a listed one exactly before its datasets are
    // queried.
    bool known = false;
    for (const std::string& r : revisions) known = known || r == revision;
    if (!known) return kNoSmartRuleFile;
    std::vector<Vemo::PDM::Dataset> datasets;
    if (ZANMGR_list_datasets(item.c_str(), revision.c_str(), &datasets) != 0 || datasets.empty())
        return kNoSmartRuleFile;
    // Both this reference and the pointer below refer into `datasets`, which must stay unchanged
    // until the export is done.
    const Vemo::PDM::Dataset& first = datasets.front();
    const Vemo::PDM::NamedReference* text = nullptr;
    for (const auto& r : first.references)
        if (!text && r.type == "Text") text = &r;
    if (!text) return kNoSmartRuleFile;
    char* local = nullptr;
    code = ZANMGR_export_named_ref(item.c_str(), revision.c_str(), first.name.c_str(), text->type.c_str(),
                                   text->name.c_str(), nullptr, ".xml", &local);
    if (code != 0) return code;
    *path = local;
    return 0;
}

int SHIP_UTILS_export_managed_dataset(const char* name, const char* datasetType, char** path) {
    // Cleared before the other checks, so a caller that passes a path pointer finds null there on
    // every early return.
    if (path) *path = nullptr;
    if (!ZANMGR_is_active()) return PDM_ERR_NOT_ACTIVE;
    if (!name || !datasetType || !path) return ERROR_NULL_PTR;
    char* managed = nullptr;
    int code = ZANMGR_decode_cli_part_file(name, &managed);
    if (code == PDM_ERR_NOT_MANAGED_NAME) return PDM_ERR_NOT_MANAGED_NAME;
    if (code != 0) return code;
    std::string item, revision;
    code = ZANMGR_decode_part_filename(managed, &item, &revision, nullptr, nullptr);
    SM_free(managed);
    if (code != 0) return code;
    std::vector<Vemo::PDM::Dataset> datasets;
    if ((code = ZANMGR_list_datasets(item.c_str(), revision.c_str(), &datasets)) != 0) return code;
    for (const auto& d : datasets) {
        // Datasets of another type or without references are passed over. The first one that fits
        // settles the result: if its export fails, later datasets are not tried.
        if (d.type != datasetType || d.references.empty()) continue;
        const auto& ref = d.references.front();
        code = ZANMGR_export_named_ref(item.c_str(), revision.c_str(), d.name.c_str(), ref.type.c_str(),
                                       ref.name.c_str(), nullptr, extensionOf(ref.name).c_str(), path);
        // The export's own code is replaced here, so callers cannot tell a failed export from a
        // missing dataset.
        return code == 0 ? 0 : PDM_ERR_NOTHING_EXPORTED;
    }
    return PDM_ERR_NOTHING_EXPORTED;
}

namespace Vemo {
namespace Ship {
namespace Utils {

// With product-data management active, the customer default names a managed dataset that is
// exported to a local copy; otherwise it holds a path in which environment variables are expanded.
// An unset default or a failed export gives an empty string, not an error.
UString GetSteelFeatureRegistrationFileName() {
    std::string value;
    if (ZANMGR_is_active()) {
        if (!ReadCustomerDefault("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_JV", &value) || value.empty())
            return UString();
        char* path = nullptr;
        if (SHIP_UTILS_export_managed_dataset(value.c_str(), "MSExcel", &path) != 0) return UString();
        UString result(path);
        SM_free(path);
        return result;
    }
    if (!ReadCustomerDefault("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", &value) || value.empty())
        return UString();
    char* expanded = ENV_expand_variables(value.c_str());
    UString result(expanded ? expanded : "");
    SM_free(expanded);
    return result;
}

// Chooses the key by the same mode test as the lookup above, so the message names the default that
// was really read. A key changed in one place must be changed in the other.
UString SteelFeatureRegistrationFileMissing() {
    const char* key = ZANMGR_is_active() ? "PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_JV"
                                         : "PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN";
    return UString((std::string("No section registration workbook is named: the customer default ") + key +
                    " is not set (customer defaults are read from the file KEELFORM_DEFAULTS names).")
                       .c_str());
}

}  // namespace Utils
}  // namespace Ship
}  // namespace Vemo

// Decodes the model's name to item and revision, encodes these with the data file's name, and
// converts the result back to a command-line name. Each step runs only while the code is still 0,
// so the first failure is the one returned.
int SHIP_UTILS_managed_data_file_of_model(const char* model, const char* name, char** file) {
    *file = nullptr;
    char* managed = nullptr;
    std::string item, revision;
    int code = ZANMGR_decode_cli_part_file(model, &managed);
    if (!code) code = ZANMGR_decode_part_filename(managed, &item, &revision, nullptr, nullptr);
    SM_free(managed);
    // The pointer is reused for the encoded name. Without the reset, a failure that skips the
    // encoding would make the second SM_free release the same memory again.
    managed = nullptr;
    if (!code) code = ZANMGR_encode_part_filename(item.c_str(), revision.c_str(), ZANMGR_MODEL_DATA_TYPE, name, &managed);
    if (!code) code = ZANMGR_convert_to_cli_name(managed, file);
    SM_free(managed);
    // A failed conversion may have touched the result, so null is restored for each failure.
    if (code) *file = nullptr;
    return code;
}
