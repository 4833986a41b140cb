/*
 * Reads the type and size names a library offers from rules and drops those that an exclusion file
 * lists. SHIPZR_ask_library_type_lists drives the work: it loads the excluded names for one kind,
 * and if there are some, it filters the types first and then uses the resulting flags and names to
 * filter the sizes. Without exclusions both lists are read unfiltered. Either way the caller gets
 * types and sizes that pair up by index. SHIPZR_is_library_loaded is a separate check that a
 * library rule holds something.
 */
#include "ship/no/ind/rules/shipzr_library_lists.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ship/no/ind/rules/shipzr_reader.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "vemo/env.h"
#include "vemo/sm.h"
#include "vemo/output_file.h"

using Vemo::UString;
using Vemo::Ship::OwnedValue;

namespace {

// Null for a kind without a file; SHIPZR_get_excluded_sketch_set then adds no names, and the lists
// are read unfiltered.
const char* ExclusionFile(int kind) {
    switch (kind) {
        case JA_UPDATE_SHIP_LIBRARY_BUILDER_ship_lib_option_type_Profile: return "ProfileExclusions.dat";
        case JA_UPDATE_SHIP_LIBRARY_BUILDER_ship_lib_option_type_Belt: return "BeltExclusions.dat";
        case JA_UPDATE_SHIP_LIBRARY_BUILDER_ship_lib_option_type_Cutout: return "CutoutExclusions.dat";
        case JA_UPDATE_SHIP_LIBRARY_BUILDER_ship_lib_option_type_Endcut: return "EndcutExclusions.dat";
        case JA_UPDATE_SHIP_LIBRARY_BUILDER_ship_lib_option_type_Support: return "SupportExclusions.dat";
        case JA_UPDATE_SHIP_LIBRARY_BUILDER_ship_lib_option_type_SupportCap: return "SupportCapExclusions.dat";
        default: return nullptr;
    }
}

bool IsList(const ZRK_value_s* v) { return v && strip_owner(v->kind) == ZRK_KIND_LIST; }
bool IsString(const ZRK_value_s* v) { return v && strip_owner(v->kind) == ZRK_KIND_STRING; }
// Unlike the two tests above it dereferences v unchecked, so call it only after IsString has
// accepted the value.
const char* StringOf(const ZRK_value_s* v) { return v->payload.string ? v->payload.string : ""; }

}  // namespace

// Appends to `names` without clearing it. An unknown kind, an unset or empty folder variable or a
// file that cannot be opened adds nothing and is not reported.
void SHIPZR_get_excluded_sketch_set(int kind, std::vector<UString>& names) {
    const char* file = ExclusionFile(kind);
    const char* folder = ENV_translate_variable("RAREVIRE_CONFIG_DIR");
    if (!file || !folder || !*folder) return;
    const std::filesystem::path path = std::filesystem::path(folder) / file;
    std::ifstream in(path);
    if (!in) return;
    OUTPUT_FILE_note_read(path.c_str());
    // Words are read whole: a long name is compared as it stands, never cut.
    for (std::string line; std::getline(in, line);) {
        if (line.find("EXCLUDE") == std::string::npos) continue;
        std::istringstream words(line);
        std::string first, second;
        // The second word is the name, so "EXCLUDE HP_200" adds "HP_200". Further words are
        // ignored, and a line with a single word adds nothing.
        if (words >> first >> second) names.emplace_back(second.c_str());
    }
}

// The comparison is exact, including letter case.
bool SHIPZR_is_sketch_excluded(const std::vector<UString>& names, const UString& name) {
    for (const UString& n : names)
        if (n.str() == name.str()) return true;
    return false;
}

// The flags have one entry per element of the rule's list, the kept names only one per surviving
// string. With {"HP","FB","T"} and "FB" excluded, count is 2, kept is {"HP","T"} and the flags are
// true, false, true.
int SHIPZR_ask_valid_options_list(const TEXT_s* rule, const std::vector<UString>& names, int* count, char*** kept,
                                  bool** kept_flags) {
    if (count) *count = 0;
    if (kept) *kept = nullptr;
    if (kept_flags) *kept_flags = nullptr;
    OwnedValue v;
    int code;
    if (!Vemo::Ship::EvaluateForReader(rule, v, &code)) return code;
    if (!IsList(v.Get())) return -1;
    ZRK_list_s* list = v.Get()->payload.list;
    const int n = KBL_list_length(list);
    // At least one element is allocated, so even an empty list gives flags; null flags tell the
    // caller that the rule failed or was no list.
    auto* flags = static_cast<bool*>(SM_calloc(static_cast<std::size_t>(n > 0 ? n : 1), sizeof(bool)));
    std::vector<char*> strings;
    int result = 0, i = 0;
    for (ZRK_list_s* walk = list; walk; walk = walk->next, ++i) {
        if (!IsString(&walk->value)) {
            // The element's flag stays false and the walk goes on, so -1 can come with usable
            // outputs that still need releasing.
            result = -1;
            continue;
        }
        const char* s = StringOf(&walk->value);
        if (SHIPZR_is_sketch_excluded(names, UString(s))) continue;
        flags[i] = true;
        strings.push_back(SM_string_copy(s));
    }
    if (count) *count = static_cast<int>(strings.size());
    // When nothing survives, `kept` stays null and count 0, so no array has to be released.
    if (!strings.empty()) {
        auto** out = static_cast<char**>(SM_alloc(strings.size() * sizeof(char*)));
        std::memcpy(out, strings.data(), strings.size() * sizeof(char*));
        if (kept) {
            *kept = out;
        } else {
            for (char* s : strings) SM_free(s);
            SM_free(out);
        }
    }
    if (kept_flags)
        *kept_flags = flags;
    else
        SM_free(flags);
    return result;
}

// Here i follows the positions of the rule's list and `slot` the kept types, so the outputs line
// up with `kept_types`. The flags are read for each element of the size list and must cover its
// length; null flags keep nothing.
int SHIPZR_ask_zr_valid_string_list_of_lists(const TEXT_s* rule, const std::vector<UString>& names,
                                             const bool* kept_flags, char** kept_types, int** counts,
                                             char**** lists) {
    if (counts) *counts = nullptr;
    if (lists) *lists = nullptr;
    OwnedValue v;
    int code;
    if (!Vemo::Ship::EvaluateForReader(rule, v, &code)) return code;
    if (!IsList(v.Get())) return -1;
    ZRK_list_s* outer = v.Get()->payload.list;
    const int n = KBL_list_length(outer);
    if (!n) return 0;
    // Sized for all n elements, though only the first `slot` entries are filled; the rest stay 0
    // and null.
    auto* lens = static_cast<int*>(SM_calloc(static_cast<std::size_t>(n), sizeof(int)));
    auto*** arrays = static_cast<char***>(SM_calloc(static_cast<std::size_t>(n), sizeof(char**)));
    int result = 0, slot = 0, i = 0;
    for (ZRK_list_s* walk = outer; walk; walk = walk->next, ++i) {
        if (!kept_flags || !kept_flags[i]) continue;
        if (!IsList(&walk->value)) {
            result = -1;
            continue;
        }
        const std::string type = kept_types && kept_types[slot] ? kept_types[slot] : "";
        std::vector<char*> sizes;
        for (ZRK_list_s* s = walk->value.payload.list; s; s = s->next) {
            if (!IsString(&s->value)) continue;
            const char* size = StringOf(&s->value);
            // A size is excluded by type and size together: size "200" of type "HP" is looked up
            // as "HP_200". A bare "HP" in the file instead drops the whole type in the earlier
            // step.
            if (SHIPZR_is_sketch_excluded(names, UString((type + "_" + size).c_str()))) continue;
            // Only the pointer is kept, which is valid because v lives to the end of the function;
            // the text is copied further down.
            sizes.push_back(size ? const_cast<char*>(size) : nullptr);
        }
        lens[slot] = static_cast<int>(sizes.size());
        // A type without remaining sizes keeps its slot, with length 0 and a null array.
        if (!sizes.empty()) {
            arrays[slot] = static_cast<char**>(SM_calloc_persistent(sizes.size(), sizeof(char*)));
            for (std::size_t k = 0; k < sizes.size(); ++k) {
                arrays[slot][k] = static_cast<char*>(SM_calloc_persistent(SHIPZR_TEXT_BUFFER, 1));
                Vemo::Ship::ShipZrCopyInto(arrays[slot][k], SHIPZR_TEXT_BUFFER, sizes[k]);
            }
        }
        ++slot;
    }
    if (counts)
        *counts = lens;
    else
        SM_free(lens);
    if (lists) {
        *lists = arrays;
    } else {
        for (int k = 0; k < slot; ++k) {
            for (int j = 0; j < lens[k]; ++j) SM_free(arrays[k][j]);
            SM_free(arrays[k]);
        }
        SM_free(arrays);
    }
    return result;
}

bool SHIPZR_is_library_loaded(const UString& rule) { return SHIPZR_is_library_loaded(rule.str().c_str()); }

bool SHIPZR_is_library_loaded(const char* rule) {
    // The rule is evaluated only when the template library has a part; otherwise the answer is
    // false at once.
    if (!rule || !SHIPZR_ask_part_from_name_chain("root:orvo_ship_template_lib:")) return false;
    std::string path = std::string("root:orvo_ship_template_lib:") + rule + ":";
    TEXT_p_t text = TEXT_create(path.c_str());
    OwnedValue v;
    int code = 0;
    bool loaded = false;
    if (Vemo::Ship::EvaluateForReader(text, v, &code)) {
        // Loaded means a list with at least one element or a string that is not empty; values of
        // other kinds and failed evaluations count as not loaded.
        if (IsList(v.Get()))
            loaded = v.Get()->payload.list != nullptr;
        else if (IsString(v.Get()))
            loaded = *StringOf(v.Get()) != '\0';
    }
    TEXT_free(text);
    return loaded;
}

// Returns false, with both vectors untouched, when no template library instance exists. Otherwise
// it appends to them, so they must come in with equal lengths to stay paired.
bool SHIPZR_ask_library_type_lists(int kind, const char* typesRule, const char* sizesRule,
                                   std::vector<std::string>* types, std::vector<std::vector<std::string>>* sizes) {
    int instances = 0;
    Vemo::IM::Instance** found = nullptr;
    SHIPZR_ask_instances_of_class("orvo_ship_template_lib", &instances, &found);
    // Only the number of instances matters, so the array is released right away.
    SM_free(found);
    if (instances == 0) return false;
    std::vector<UString> excluded;
    SHIPZR_get_excluded_sketch_set(kind, excluded);
    TEXT_p_t typesText = TEXT_create(typesRule), sizesText = TEXT_create(sizesRule);
    int n = 0;
    char** names = nullptr;
    if (!excluded.empty()) {
        bool* flags = nullptr;
        SHIPZR_ask_valid_options_list(typesText, excluded, &n, &names, &flags);
        int* lengths = nullptr;
        char*** lists = nullptr;
        // Without flags the types could not be read; n is then 0 as well, and the loop below has
        // nothing to do.
        if (flags) SHIPZR_ask_zr_valid_string_list_of_lists(sizesText, excluded, flags, names, &lengths, &lists);
        for (int i = 0; i < n; ++i) {
            types->emplace_back(names[i]);
            std::vector<std::string> s;
            // A type whose sizes were all excluded has a null list here and is still reported,
            // with an empty size list.
            for (int j = 0; lengths && lists && lists[i] && j < lengths[i]; ++j) s.emplace_back(lists[i][j]);
            sizes->push_back(s);
            if (lists && lists[i]) {
                for (int j = 0; j < lengths[i]; ++j) SM_free(lists[i][j]);
                SM_free(lists[i]);
            }
            SM_free(names[i]);
        }
        SM_free(lists);
        SM_free(lengths);
        SM_free(flags);
    } else {
        SHIPZR_ask_string_list(typesText, &n, &names);
        int* lengths = nullptr;
        char*** lists = nullptr;
        SHIPZR_ask_zr_string_list_of_lists(sizesText, &lengths, &lists);
        for (int i = 0; i < n; ++i) {
            types->emplace_back(names[i] ? names[i] : "");
            SM_free(names[i]);
        }
        // The size lists follow the types one to one.
        for (int i = 0; lengths && i < n; ++i) {
            std::vector<std::string> s;
            for (int j = 0; lists[i] && j < lengths[i]; ++j) s.emplace_back(lists[i][j] ? lists[i][j] : "");
            sizes->push_back(s);
        }
        // The texts have been copied into std::string by now, so the host arrays can be released
        // from the inside out.
        if (lists) {
            for (int i = 0; lengths && i < n; ++i) {
                for (int j = 0; lists[i] && j < lengths[i]; ++j) SM_free(lists[i][j]);
                SM_free(lists[i]);
            }
        }
        SM_free(lists);
        SM_free(lengths);
    }
    SM_free(names);
    TEXT_free(typesText);
    TEXT_free(sizesText);
    while (sizes->size() < types->size()) sizes->emplace_back();
    return true;
}
