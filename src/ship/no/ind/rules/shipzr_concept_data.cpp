/*
 * Turns evaluated rule values into plain data and stamps the results on datum features. A rule
 * text is evaluated into an owned value, checked to be a list, and its elements are read by kind;
 * strings are copied out before that value is released. The stamping functions build their rule
 * texts from an instance name, look up the features, name them and their bodies and write string
 * attributes through SHIPZR_set_string_attribute. Bodies go into the "GSD_GRID" reference set of
 * the work part, and the model is updated once at the end if the set grew.
 */
#include "ship/no/ind/rules/shipzr_concept_data.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "ship/no/ind/core/Ship_SmFreeGuard.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/rules/shipzr_reader.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "vemo/cformat.h"
#include "vemo/datum.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/jam.h"
#include "vemo/klink.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

// The value of a rule that must be a list: true with it; otherwise `code`
// is the result (-1 for a value that is no list).
bool listValue(const TEXT_s* rule, Ship::OwnedValue& v, int* code) {
    if (!Ship::EvaluateForReader(rule, v, code)) return false;
    if (v.Kind() != ZRK_KIND_LIST) {
        *code = -1;
        return false;
    }
    return true;
}

// Reads entry n (1-based) of a list of lists: `take` gets the entry's list.
// -1 when the value or the entry is no list.
template <typename Take>
int readEntry(const TEXT_s* rule, int n, Take take) {
    // Owns the evaluated list until the return, so `take` may use the element pointers freely but
    // has to copy what should outlive the call. When -1 or an evaluation code is returned, `take`
    // has not run and the caller's outputs are as they were.
    Ship::OwnedValue v;
    int code;
    if (!listValue(rule, v, &code)) return code;
    ZRK_value_s* e = KBL_list_nth(v.Get()->payload.list, n);
    if (!e || strip_owner(e->kind) != ZRK_KIND_LIST) return -1;
    take(e->payload.list);
    return 0;
}

// Gives a pointer into the value, valid only while the value lives, and "" for a missing element,
// another kind or a null string, so callers need no null check.
const char* textOf(const ZRK_value_s* v) {
    return v && strip_owner(v->kind) == ZRK_KIND_STRING && v->payload.string ? v->payload.string : "";
}

// An entry's number or integer element; an element of another kind (or a
// missing one) is never read as one, and gives 0.
double numberOf(const ZRK_value_s* v) {
    int kind = v ? strip_owner(v->kind) : ZRK_KIND_NONE;
    return kind == ZRK_KIND_NUMBER ? v->payload.number : kind == ZRK_KIND_INTEGER ? v->payload.integer : 0.0;
}
// Stricter than numberOf, which takes both kinds: an element held as the number 7.0 gives 0 here,
// not 7.
int integerOf(const ZRK_value_s* v) { return v && strip_owner(v->kind) == ZRK_KIND_INTEGER ? v->payload.integer : 0; }

// Fills a rule text: "root:%s:%s:" with "Grid1" and "planes" gives "root:Grid1:planes:". The
// format needs one %s when b is null and two otherwise; a null a counts as empty.
std::string path(const char* format, const char* a, const char* b = nullptr) {
    char* text = b ? SM_sprintf(format, a ? a : "", b) : SM_sprintf(format, a ? a : "");
    std::string out = text;
    SM_free(text);
    return out;
}

// The caller releases the record with TEXT_free.
TEXT_p_t textRecord(const std::string& s) { return TEXT_create(s.c_str()); }

// The tag comparison accepts the object only when it is itself the feature of the record found;
// for an object that merely leads to some other feature the result is NULL_TAG.
tag_t firstBody(tag_t feature) {
    FEATURE_RECORD* r = FREC_ask_frec_of_object(feature);
    if (!r || OM_ask_object_tag(r) != feature) return NULL_TAG;
    std::vector<tag_t> bodies = FREC_ask_body_eids(r);
    if (!bodies.empty()) return bodies.front();
    // A datum feature builds no kernel body: its datum entity is what the
    // grid names, stamps and collects.
    return DATUM_ask_plane_of_feature(feature);
}

// Without a work part this is NULL_TAG; addToGrid then adds nothing, while naming and attributes
// still go ahead.
tag_t conceptGridReferenceSet() {
    PART_part* work = CONTEXT_ask_work_part();
    return work ? OCC_find_ref_set_by_name(work, "GSD_GRID") : NULL_TAG;
}

// Asks for the members anew on each call, so bodies added earlier in the same run are seen and not
// added twice.
bool inSet(tag_t set, tag_t member) {
    for (tag_t m : REFSET_ask_members(set))
        if (m == member) return true;
    return false;
}

// Adds the body to the grid set when it is not in it; true when added.
bool addToGrid(tag_t grid, tag_t body) {
    if (!grid || !body || inSet(grid, body)) return false;
    REFSET_add_members(grid, 1, &body);
    return true;
}

// One frame-type list into the slots.
int frameTypes(const TEXT_s* rule, int* count, char*** types, char*** others) {
    // Set before the evaluation, so a rule that fails or is no list leaves a count of 0; `types`
    // and `others` are not written in that case.
    if (count) *count = 0;
    Ship::OwnedValue v;
    int code;
    if (!listValue(rule, v, &code)) return code;
    int n = KBL_list_length(v.Get()->payload.list);
    if (count) *count = n;
    // At least one element is allocated, so an empty list also hands out arrays that can be
    // released in the usual way.
    auto** t = static_cast<char**>(SM_calloc(n ? static_cast<std::size_t>(n) : 1, sizeof(char*)));
    auto** o = static_cast<char**>(SM_calloc(n ? static_cast<std::size_t>(n) : 1, sizeof(char*)));
    for (int i = 0; i < n; ++i) {
        t[i] = static_cast<char*>(SM_calloc(SHIPZR_FRAME_TYPE_BUFFER, 1));
        o[i] = static_cast<char*>(SM_calloc(SHIPZR_FRAME_TYPE_BUFFER, 1));
    }
    // The two indexes advance independently, so others[i] need not belong to types[i]. With the
    // inner lists {"A","B","C"} and {"D","E"} n is 2: types becomes A, D and others becomes B, C,
    // while E finds nextOther already at 2 and is dropped. Slots that are never reached stay empty
    // strings.
    int result = 0, nextType = 0, nextOther = 0;
    for (ZRK_list_s* walk = v.Get()->payload.list; walk; walk = walk->next) {
        if (strip_owner(walk->value.kind) != ZRK_KIND_LIST) {
            // A malformed entry turns the result into -1 but does not stop the walk, so -1 can
            // come with filled arrays that the caller still has to release.
            result = -1;
            continue;
        }
        bool first = true;
        for (ZRK_list_s* s = walk->value.payload.list; s; s = s->next) {
            // Skipped before `first` is looked at, so the type is the first string of the inner
            // list, not necessarily its first element.
            if (strip_owner(s->value.kind) != ZRK_KIND_STRING) continue;
            // Each array has one slot per inner list; strings beyond them
            // have no place and are left out.
            if (first) {
                if (nextType < n) Ship::ShipZrCopyInto(t[nextType++], SHIPZR_FRAME_TYPE_BUFFER, textOf(&s->value));
                first = false;
            } else if (nextOther < n) {
                Ship::ShipZrCopyInto(o[nextOther++], SHIPZR_FRAME_TYPE_BUFFER, textOf(&s->value));
            }
        }
    }
    // An array that is handed over belongs to the caller, slots and array alike; one that was not
    // asked for is released here.
    if (types) {
        *types = t;
    } else {
        for (int i = 0; i < n; ++i) SM_free(t[i]);
        SM_free(t);
    }
    if (others) {
        *others = o;
    } else {
        for (int i = 0; i < n; ++i) SM_free(o[i]);
        SM_free(o);
    }
    return result;
}

// Indexed directly by the system number, so the order has to stay transverse, longitudinal Z,
// longitudinal Y.
const char* const kFrameLists[] = {"Root:TransverseFrames:transverseFrameAll:",
                                   "Root:Longitudinal_Z_Frames:longitudinalZFrameAll:",
                                   "Root:Longitudinal_Y_Frames:longitudinalYFrameAll:"};

// One main plane: `rule` is looked up below Main_Planes, while `name` serves as body name, as
// GSDNUMBER and, when `dir` is set, also as the rule that holds the plane's dimension.
struct MainPlane {
    const char* rule;
    const char* name;
    const char* dir;  // null: GSDNUMBER only
};
const MainPlane kMainPlanes[] = {
    {"MainPlane_app", "APP", "X"},     {"MainPlane_fpp", "FPP", "X"},     {"MainPlane_base", "BASE", "Z"},
    {"MainPlane_cwl", "CWL", "Z"},     {"MainPlane_x_max", "X_MAX", nullptr}, {"MainPlane_y_max", "Y_MAX", nullptr},
    {"MainPlane_z_max", "Z_MAX", nullptr}, {"MainPlane_x_min", "X_MIN", nullptr}, {"MainPlane_y_min", "Y_MIN", nullptr},
    {"MainPlane_z_min", "Z_MIN", nullptr}, {"MainPlane_x", "X", nullptr},     {"MainPlane_y", "Y", nullptr},
    {"MainPlane_z", "Z", nullptr}};

}  // namespace

// The index is read from text, so "3" gives 2; a fourth element that is missing or no string reads
// as "" and gives -1. The name is a host copy for the caller to free.
int SHIPZR_ask_nth_deck_list(const TEXT_s* rule, int n, double* position, char** name, int* index) {
    return readEntry(rule, n, [&](ZRK_list_s* e) {
        if (position) *position = numberOf(KBL_list_nth(e, 1));
        if (name) *name = SM_string_copy(textOf(KBL_list_nth(e, 2)));
        if (index) *index = std::atoi(textOf(KBL_list_nth(e, 4))) - 1;
    });
}

// Name and position stand the other way round than in a deck list. A missing name or text still
// gives a copy, of the empty string.
int SHIPZR_ask_nth_bulkhead_list(const TEXT_s* rule, int n, char** name, double* position, char** text) {
    return readEntry(rule, n, [&](ZRK_list_s* e) {
        if (name) *name = SM_string_copy(textOf(KBL_list_nth(e, 1)));
        if (position) *position = numberOf(KBL_list_nth(e, 2));
        if (text) *text = SM_string_copy(textOf(KBL_list_nth(e, 3)));
    });
}

int SHIPZR_ask_nth_frame_list(const TEXT_s* rule, int n, char** start, char** end, int* value) {
    return readEntry(rule, n, [&](ZRK_list_s* e) {
        if (start) *start = SM_string_copy(textOf(KBL_list_nth(e, 1)));
        if (end) *end = SM_string_copy(textOf(KBL_list_nth(e, 2)));
        if (value) *value = integerOf(KBL_list_nth(e, 3));
    });
}

int SHIPZR_ask_zr_frame_type_lists(const TEXT_s* rule, int* count, char*** types, char*** others) {
    return frameTypes(rule, count, types, others);
}

void SHIPZR_get_tf_types(int* count, char*** types, char*** others) { SHIPZR_get_basic_frames(0, count, types, others); }

void SHIPZR_get_basic_frames(int system, int* count, char*** types, char*** others) {
    // Protects the array index below; for other systems no output is touched. The result of
    // frameTypes is dropped too, so callers should initialise their pointers and go by the count.
    if (system < 0 || system > 2) return;
    TEXT_p_t rule = TEXT_create(kFrameLists[system]);
    frameTypes(rule, count, types, others);
    TEXT_free(rule);
}

int SHIPZR_append_zr_string_list(const TEXT_s* rule, int* count, std::vector<char*>& names) {
    if (count) *count = 0;
    Ship::OwnedValue v;
    int code;
    if (!listValue(rule, v, &code)) return code;
    // This is the length of the whole list, strings or not: {"A", 5, "B"} gives 3 but appends two
    // names. What was already in `names` stays, and the copies are the caller's to free.
    if (count) *count = KBL_list_length(v.Get()->payload.list);
    for (ZRK_list_s* walk = v.Get()->payload.list; walk; walk = walk->next)
        if (strip_owner(walk->value.kind) == ZRK_KIND_STRING) names.push_back(SM_string_copy(textOf(&walk->value)));
    return 0;
}

void SHIPZR_get_frame_names(int system, int* count, std::vector<char*>& names) {
    if (system == 0 || system == 1) {
        TEXT_p_t rule = TEXT_create(system == 0 ? "Root:TransverseFrames:DatumNames:" : "Root:Longitudinal_Z_Frames:DatumNames:");
        SHIPZR_append_zr_string_list(rule, count, names);
        TEXT_free(rule);
        return;
    }
    if (system != 2) return;
    int n = 0;
    IM::Instance** instances = nullptr;
    SHIPZR_ask_instances_of_class("orvo_ship_longitudinalyframes_01", &n, &instances);
    // Releases only the array of pointers, not the instances it points to.
    Ship::SmFreeGuard release(instances);
    for (int i = 0; i < n; ++i) {
        // No separator is put in, so the name chain is expected to end with its own colon.
        TEXT_p_t rule = textRecord(instances[i]->AskNameChain() + "DatumNames:");
        SHIPZR_append_zr_string_list(rule, count, names);
        TEXT_free(rule);
    }
}

// Three levels are nested here: the list of entries, the pairs of one entry, and title and value
// within a pair, as in {{{"GSDNAME","A"},{"GSDDIR","X"}}}. A pair that is no list makes the result
// -1, but the remaining pairs are still written.
int SHIPZR_add_zr_attribute_list(const TEXT_s* rule, int entryIndex, tag_t object) {
    Ship::OwnedValue v;
    int code;
    if (!listValue(rule, v, &code)) return code;
    ZRK_value_s* e = KBL_list_nth(v.Get()->payload.list, entryIndex);
    if (!e || strip_owner(e->kind) != ZRK_KIND_LIST) return -1;
    int result = 0;
    for (ZRK_list_s* walk = e->payload.list; walk; walk = walk->next) {
        if (strip_owner(walk->value.kind) != ZRK_KIND_LIST) {
            result = -1;
            continue;
        }
        ZRK_list_s* pair = walk->value.payload.list;
        SHIPZR_set_string_attribute(object, textOf(KBL_list_nth(pair, 1)), textOf(KBL_list_nth(pair, 2)));
    }
    return result;
}

// Works on three lists that run in parallel: feature k gets attribute entry k, and its body gets
// name k and the same attributes. Every feature is given the owner's name, which is the name of
// the instance's own object or, when that is empty, `default_name`.
void SHIPZR_add_datum_attributes(const char* instance, const char* rule, const char* default_name,
                                 bool keep_unlinked_members) {
    tag_t grid = conceptGridReferenceSet();
    TEXT_p_t self = textRecord(path("root:%s:", instance));
    tag_t owner = SHIPZR_ask_child_tag(self);
    TEXT_free(self);
    std::string ownerName = owner ? OBJ_ask_name(owner).str() : std::string();
    if (ownerName.empty()) ownerName = default_name ? default_name : "";

    TEXT_p_t featuresRule = textRecord(path("root:%s:%s:", instance, rule ? rule : ""));
    int count = 0;
    tag_t* features = nullptr;
    SHIPZR_ask_zr_objs_list(featuresRule, &count, &features);
    TEXT_free(featuresRule);
    Ship::SmFreeGuard releaseFeatures(features);
    TEXT_p_t namesRule = textRecord(path("root:%s:datumNames:", instance));
    int nameCount = 0;
    char** names = nullptr;
    SHIPZR_ask_zr_string_list(namesRule, &nameCount, &names);
    TEXT_free(namesRule);
    // Kept until after the loop, because SHIPZR_add_zr_attribute_list evaluates this rule again
    // for each feature and each body.
    TEXT_p_t attributes = textRecord(path("root:%s:attributeList:", instance));

    bool update = false;
    for (int k = 1; k <= count; ++k) {
        tag_t feature = features[k - 1];
        // Skipping a null feature does not shift the lists, since k still counts it: with features
        // {A, null, C}, C gets the third name and the third entry.
        if (!feature) continue;
        tag_t body = firstBody(feature);
        if (addToGrid(grid, body)) update = true;
        OBJ_set_name(feature, ownerName.empty() ? nullptr : ownerName.c_str());
        // A list of names shorter than the features names the first ones only.
        if (body && k <= nameCount) OBJ_set_name(body, names[k - 1]);
        SHIPZR_add_zr_attribute_list(attributes, k, feature);
        if (body) SHIPZR_add_zr_attribute_list(attributes, k, body);
    }
    TEXT_free(attributes);
    for (int i = 0; i < nameCount; ++i) SM_free(names[i]);
    SM_free(names);
    // Runs after the loop, so a body added just now is also dropped when the link layer has
    // nothing to adopt for it.
    if (grid && !keep_unlinked_members) SHIPZR_remove_unlinked_reference_set_members(grid);
    if (update) UPDATE_do_update();
}

void SHIPZR_remove_unlinked_reference_set_members(tag_t reference_set) {
    // The members are collected first and removed in one call, so the set does not change while it
    // is being walked.
    std::vector<tag_t> stale;
    for (tag_t m : REFSET_ask_members(reference_set))
        if (!KLINK_ask_object_to_adopt(m)) stale.push_back(m);
    if (!stale.empty()) REFSET_remove_members(reference_set, static_cast<int>(stale.size()), stale.data());
}

// Walks the table of main planes and skips those for which the instance yields no feature. The
// name and attributes of a plane come from the table; only the dimension is read from the rules.
void SHIPZR_add_md_attributes(const char* md_instance) {
    tag_t grid = conceptGridReferenceSet();
    bool update = false;
    for (const MainPlane& plane : kMainPlanes) {
        TEXT_p_t rule = textRecord(path("root:%s:Main_Planes:%s:", md_instance, plane.rule));
        tag_t feature = SHIPZR_ask_child_tag(rule);
        TEXT_free(rule);
        if (!feature) continue;
        tag_t body = firstBody(feature);
        OBJ_set_name(feature, "MainDimensions");
        if (body) OBJ_set_name(body, plane.name);
        if (addToGrid(grid, body)) update = true;
        // Feature and body carry the same attributes, so either can be queried for them.
        std::vector<tag_t> targets{feature};
        if (body) targets.push_back(body);
        for (tag_t t : targets) {
            SHIPZR_set_string_attribute(t, "GSDNUMBER", plane.name);
            // Planes without a direction stop after GSDNUMBER; the others also get name, dimension
            // and direction.
            if (!plane.dir) continue;
            TEXT_p_t dim = textRecord(path("root:%s:%s:", md_instance, plane.name));
            double value = 0.0;
            SHIPZR_ask_zr_double(dim, &value);
            TEXT_free(dim);
            SHIPZR_set_string_attribute(t, "GSDNAME", plane.name);
            // Written with one decimal, so 12.34 becomes "12.3".
            SHIPZR_set_string_attribute(t, "GSDDIMENSION", FormatC("%.1f", value).c_str());
            SHIPZR_set_string_attribute(t, "GSDDIR", plane.dir);
        }
    }
    if (update) UPDATE_do_update();
}

void SHIPZR_add_layer_category(const char* instance) {
    TEXT_p_t nameRule = textRecord(path("root:%s:categoryName:", instance));
    char* name = nullptr;
    SHIPZR_ask_zr_string(nameRule, &name);
    TEXT_free(nameRule);
    Ship::SmFreeGuard releaseName(name);
    TEXT_p_t layerRule = textRecord(path("root:%s:categoryLayer:", instance));
    // Starts outside the accepted range, so a read that leaves it untouched ends at the range
    // check below.
    int layer = 0;
    SHIPZR_ask_zr_integer(layerRule, &layer);
    TEXT_free(layerRule);
    PART_part* work = CONTEXT_ask_work_part();
    // Only user layers have a place in a category's mask and in the states.
    if (!work || !name || !*name || layer < PART_LAYER_FIRST || layer > PART_LAYER_LAST_USER) return;
    // An existing category of that name is left alone; its mask is not extended by this layer.
    if (!LAYER_ask_category_tag(work, name)) {
        unsigned int mask[LAYER_MASK_WORDS] = {};
        // Layers count from 1 and bits from 0: layer 40 gives 39, hence word 1 and bit 7.
        mask[(layer - 1) / 32] |= 1u << ((layer - 1) % 32);
        LAYER_create_category(work, name, mask, "");
    }
    // The states are read and written as one array for all layers, so the current ones are fetched
    // first and only the entry of a hidden layer is changed; a layer in another state causes no
    // write.
    int states[PART_LAYER_LAST_USER];
    LAYER_ask_all_states(work, states);
    if (states[layer - 1] == LAYER_STATE_HIDDEN) {
        states[layer - 1] = LAYER_STATE_VISIBLE;
        LAYER_set_all_states(work, states);
    }
}

void SHIPZR_set_string_attribute(tag_t object, const char* title, const char* value) {
    TEXT_p_t t = TEXT_create(title ? title : ""), v = TEXT_create(value ? value : "");
    JAM::ProgramCall call(object);
    call.AddText(t).AddText(v);
    // The call takes the two text records, so they are released only after it, and on an exception
    // as well before it is passed on.
    try {
        Ship::CallAutomationMember("OrvoObject", 0, "SetUserAttribute", call, false);
    } catch (...) {
        TEXT_free(t);
        TEXT_free(v);
        throw;
    }
    TEXT_free(t);
    TEXT_free(v);
}
