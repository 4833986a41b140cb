// Rule-callable functions about parts, files and product-data management:
// customer defaults, values of the module's configuration file, the work
// part's folder, loaded parts, the part of an object, and new part numbers
// and revisions, descriptions and folders of the product-data-management
// store.
//
// Numbers and revisions longer than the 33-character fields the rules know
// are refused (no value), never cut.
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_utils_config.h"
#include "ship/no/ind/rules/shipzr_to_zan_utils_frame.h"
#include "vemo/env.h"
#include "vemo/feature_body.h"
#include "vemo/klink.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/pdm.h"
#include "vemo/rule.h"
#include "vemo/sm.h"

using namespace Vemo;
namespace ZrCall = Vemo::Ship::ZrCall;

namespace {

// The fields of numbers and revisions: 33 characters and the terminator.
const std::size_t kFieldLength = 33;

const char kPartsConfigFile[] = "rarevire_manufacturing_config.dat";
const char kItemTypeKey[] = "JV_ITEM_TYPE";

// Brings both sides of the item-type comparison to one case. The cast to unsigned char matters
// because std::toupper is undefined for negative values, which a plain char can hold for non-ASCII
// bytes.
std::string partsUpper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The item type as the store writes it, or the default part type when the
// text is empty or names no known type.
std::string itemTypeOf(const std::string& asked) {
    if (!asked.empty()) {
        std::vector<std::string> types;
        // A failed listing is treated like an unknown name and falls through to the default type.
        // On a match the store's own spelling is returned, not the caller's: asked "ITEM" against
        // a listed "Item" gives "Item".
        if (ZANMGR_ask_item_types_list(&types) == 0)
            for (const std::string& t : types)
                if (partsUpper(t) == partsUpper(asked)) return t;
    }
    std::string type;
    ZANMGR_ask_default_part_type(&type);
    return type;
}

// A file name in the form rules give it: the command-line form of a managed
// name, the name itself otherwise.
std::string cliName(const char* fileName) {
    // The converted text is copied into a std::string before its buffer is freed, so the returned
    // value doesn't depend on that buffer.
    char* cli = nullptr;
    if (ZANMGR_is_active() && ZANMGR_convert_to_cli_name(fileName, &cli) == 0 && cli) {
        std::string s = cli;
        SM_free(cli);
        return s;
    }
    // A null name becomes empty text here, because building a std::string from a null pointer is
    // undefined.
    return fileName ? fileName : "";
}

}  // namespace

SHIPZR_FUNCTION(SHIPZR_get_pman_int) {
    const char* key = call.String(1);
    if (key) call.SetInteger(PMAN_ask_int(key));
}

// Two kinds of "nothing" are kept apart: a missing key argument leaves the null string set at the
// start, while a key without a value gives empty text.
SHIPZR_FUNCTION(SHIPZR_get_pman_string) {
    call.SetString(nullptr);
    const char* key = call.String(1);
    if (!key) return;
    char* value = PMAN_ask_string(key);
    call.SetStringValue(value ? value : "");
    SM_free(value);
}

// Same convention as SHIPZR_get_pman_string: null when the file or key argument is missing, empty
// text when the lookup finds no value. The value is freed only after the result has been set from
// it.
SHIPZR_FUNCTION(SHIPZR_get_file_string) {
    call.SetString(nullptr);
    const char* file = call.String(1);
    const char* key = call.String(2);
    if (!file || !key) return;
    char* value = SHIP_UTILS_get_value_from_file(file, key);
    call.SetStringValue(value ? value : "");
    SM_free(value);
}

SHIPZR_FUNCTION(SHIPZR_get_work_part_path) {
    call.SetString(nullptr);
    char* folder = PART_get_part_directory(CONTEXT_ask_work_part());
    call.SetStringValue(folder ? folder : "");
    SM_free(folder);
}

// True needs both conditions: the part is found among the loaded ones and it is fully loaded. A
// partly loaded part therefore answers false.
SHIPZR_FUNCTION(SHIPZR_is_part_loaded) {
    call.SetBoolean(false);
    const char* name = call.String(1);
    if (!name) return;
    // A name with a folder is the file itself; a bare name is looked for in
    // the rule folders, as rules name their files.
    char* file = std::strchr(name, '/') ? nullptr : ZR_get_filename(name);
    // When the name has a folder, or the folder lookup gave nothing, file is null and the name is
    // used as the rule wrote it.
    PART_part* part = PART_is_exact_part_loaded(file ? file : name);
    SM_free(file);
    call.SetBoolean(part && PART_is_fully_loaded(part));
}

// A weaker test than SHIPZR_is_part_loaded: the name is passed on as given, with no search of the
// rule folders, and full loading isn't asked for.
SHIPZR_FUNCTION(SHIPZR_is_part_open) {
    call.SetBoolean(false);
    const char* name = call.String(1);
    if (name) call.SetBoolean(PART_is_part_loaded_tol(name) > 0);
}

// Gives the item number when the manager is active and can decode the file name, and the file name
// itself otherwise. An object without a part leaves the empty text.
SHIPZR_FUNCTION(SHIPZR_get_object_part_name) {
    call.SetString("");
    tag_t t = call.Tag(1);
    PART_part* part = t ? PART_ask_part_of_object(t) : nullptr;
    if (!part) return;
    const char* file = PART_ask_filename_of_part(part);
    std::string item, revision, type, name;
    if (ZANMGR_is_active() && ZANMGR_decode_part_filename(file, &item, &revision, &type, &name) == 0)
        call.SetString(item.c_str());
    else
        call.SetString(file ? file : "");
}

// The result is a list of two: first something standing for the object (an instance name, the
// object or 0), then the part name. An early return leaves the empty list, except for a dead
// object, which gives a list holding just 0.
SHIPZR_FUNCTION(SHIPZR_get_proto_and_part_name) {
    call.SetEmptyList();
    bool preferName = false;
    if (call.Kind(2) == ZRK_KIND_BOOLEAN) call.Boolean(2, &preferName);
    // An object value (without the owner flag) whose object is gone.
    const ZRK_value_s* a = call.Arg(1);
    // Tested on the raw argument before call.Object is used, so a dead object gets its own answer
    // instead of ending in the plain empty list.
    if (a && a->kind == ZRK_KIND_OBJECT) {
        tag_t held = a->payload.object ? a->payload.object->tag : NULL_TAG;
        if (!held || !OBJ_is_alive(held)) {
            ZrCall::Values gone(call.Instance());
            call.Set(gone.Integer(0).Make());
            return;
        }
    }
    OM::Object* o = nullptr;
    int classId = 0;
    if (!call.Object(1, &o, &classId)) return;
    tag_t proto = call.Tag(1);
    PART_part* part = nullptr;
    bool loaded = true;
    // From here proto is the prototype, so the code below asks call.Tag(1) again whenever it needs
    // the occurrence itself. A part occurrence names its own part; another occurrence takes the
    // part that holds its prototype.
    if (OCC_is_occurrence(proto)) {
        proto = OCC_ask_prototype(proto);
        part = OCC_is_part_occurrence(call.Tag(1)) ? OCC_ask_part_of_part_occ(call.Tag(1))
                                                   : PART_ask_part_of_object(proto);
        loaded = part && PART_is_fully_loaded(part);
    } else {
        part = PART_ask_part_of_object(proto);
    }
    if (!part) return;
    const char* file = PART_ask_filename_of_part(part);
    std::string name = file ? file : "";
    // With the manager active the name takes its command-line form and stays as it was if the
    // conversion fails. Without it the folder is dropped: "/a/b/c.prt" becomes "c.prt".
    if (ZANMGR_is_active()) {
        char* cli = nullptr;
        if (ZANMGR_convert_to_cli_name(name.c_str(), &cli) == 0 && cli) name = cli;
        SM_free(cli);
    } else {
        name = std::filesystem::path(name).filename().string();
    }
    ZrCall::Values result(call.Instance());
    // Without a fully loaded part the prototype isn't examined; 0 takes its place and the part
    // name still follows.
    if (!loaded) {
        result.Integer(0);
    } else {
        tag_t object = proto;
        int type = 0, subtype = 0;
        OBJ_ask_type_and_subtype(object, &type, &subtype);
        // A solid body is replaced by its body reference, when it has one, before the link is
        // looked up, so link and result both refer to the reference.
        if (type == OBJ_TYPE_SOLID_BODY && subtype == OBJ_SUBTYPE_BODY)
            if (tag_t bref = BREF_ask_bref_of_eidbody(object)) object = bref;
        KLINK* link = KLINK_ask_klink_of_object(object);
        // The instance is asked for only when there is a link and the rule passed true as second
        // argument; otherwise a linked object is returned as an object.
        IM::Instance* instance = link && preferName ? KLINK_ask_instance(link) : nullptr;
        if (!link)
            result.Adopted(object, true);
        else if (instance)
            result.String(instance->AskName());
        else
            result.Object(object, nullptr, true);
        if (result.Count() == 0) return;  // nothing to stand for the object
    }
    result.String(name.c_str());
    call.Set(result.Make());
}

// An empty type argument is valid and selects the default part type through itemTypeOf; only a
// missing one ends the call without a value.
SHIPZR_FUNCTION(SHIPZR_get_jv_part_number) {
    const char* asked = call.String(1);
    if (!asked || !ZANMGR_is_active()) return;
    std::string number;
    if (ZANMGR_assign_part_number(itemTypeOf(asked).c_str(), &number) != 0) return;
    if (number.size() > kFieldLength) return;
    call.SetStringValue(number.c_str());
}

SHIPZR_FUNCTION(SHIPZR_get_jv_part_rev) {
    const char* number = call.String(1);
    if (!number || !ZANMGR_is_active() || std::string(number).size() > kFieldLength) return;
    // The item type comes from the module's configuration file. A missing entry is turned into
    // empty text, for which itemTypeOf gives the default part type.
    char* configured = SHIP_UTILS_get_value_from_file(kPartsConfigFile, kItemTypeKey);
    std::string type = itemTypeOf(configured ? configured : "");
    SM_free(configured);
    std::string revision;
    if (ZANMGR_assign_part_rev(number, type.c_str(), &revision) != 0 || revision.size() > kFieldLength) return;
    call.SetStringValue(revision.c_str());
}

// Works as a chain of fallbacks: the given text is set as the result first, and later steps
// replace it with a loaded revision, a loaded part of that name or a newly assigned revision. A
// return on the way keeps what was set last.
SHIPZR_FUNCTION(SHIPZR_get_jv_open_version) {
    const char* given = call.String(1);
    if (!given) return;
    call.SetStringValue(given);
    char* managed = nullptr;
    if (!ZANMGR_is_active() || ZANMGR_decode_cli_part_file(given, &managed) != 0) return;
    std::string item, revision, type, name;
    int code = ZANMGR_decode_part_filename(managed, &item, &revision, &type, &name);
    SM_free(managed);
    if (code != 0) return;
    // When decoding yields no item number, the given text itself serves as the number.
    if (item.empty()) item = given;
    if (item.size() > kFieldLength) return;
    std::string itemType;
    // Zero means the store knows the item. The search then ends inside this block: with no
    // revision loaded, the given text remains the result.
    if (ZANMGR_ask_part_tag(item.c_str(), &itemType) == 0) {
        std::vector<std::string> revisions;
        ZANMGR_list_part_revisions(item.c_str(), &revisions);
        std::string candidate;
        // There is no break, so the last loaded revision in the store's order wins: with A, B and
        // C listed and A and B loaded, the candidate ends as the one for B.
        for (const std::string& r : revisions) {
            std::string file = "@DB/" + item + "/" + r;
            if (PART_is_part_loaded_tol(file.c_str()) > 0) candidate = file;
        }
        if (!candidate.empty()) call.SetStringValue(candidate.c_str());
        return;
    }
    // For an item the store doesn't know, the first loaded part whose name equals the number is
    // taken, in command-line form where that exists.
    for (PART_part* p : PART_ask_loaded_parts()) {
        if (PART_ask_name(p).str() == item) {
            call.SetStringValue(cliName(PART_ask_filename_of_part(p)).c_str());
            return;
        }
    }
    // Last resort: a revision is assigned with no item type given. Item "4711" and revision "A"
    // make "@DB/4711/A".
    std::string next;
    if (ZANMGR_assign_part_rev(item.c_str(), nullptr, &next) != 0 || next.size() > kFieldLength) return;
    call.SetStringValue(("@DB/" + item + "/" + next).c_str());
}

// An empty description is accepted but handed on as a null pointer, not as empty text. True means
// the store call returned zero.
SHIPZR_FUNCTION(SHIPZR_set_jv_part_desc) {
    call.SetBoolean(false);
    const char* number = call.String(1);
    const char* description = call.String(2);
    if (!number || !description || std::string(number).size() > kFieldLength) return;
    call.SetBoolean(ZANMGR_set_new_part_statics(number, nullptr, *description ? description : nullptr) == 0);
}

SHIPZR_FUNCTION(SHIPZR_set_jv_default_folder) {
    call.SetBoolean(false);
    const char* path = call.String(1);
    if (!path || !*path) return;
    // Trailing slashes must go before the last part is cut out, or the folder name would come out
    // empty. "/jobs/hull/" becomes "/jobs/hull", whose last slash is at index 5, so the text from
    // index 6, "hull", is used. A path without a slash is used whole.
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    std::string folder = p.substr(p.find_last_of('/') == std::string::npos ? 0 : p.find_last_of('/') + 1);
    call.SetBoolean(ZANMGR_set_default_container(folder.c_str()) == 0);
}
