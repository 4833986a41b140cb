/*
 * Turns rule texts into plain C++ values by evaluating them against the instance manager of the
 * current work part. Most readers follow one path: set the outputs to their presets, evaluate
 * through EvaluateForReader, check the kind, then copy the payload out while the OwnedValue still
 * holds it. Scalar readers share readKind, and list readers walk the engine's list and resolve or
 * copy its elements into host memory. Object values end in SHIPZR_ask_zr_object_tag, which decides
 * which tag stands for a value. The manager is looked up anew on each call, so a change of work
 * part between two calls changes what the same rule text reads.
 */
#include "ship/no/ind/rules/shipzr_utils.h"

#include <cstdarg>
#include <cstring>
#include <vector>

#include "ship/no/ind/core/Ship_SmFreeGuard.h"
#include "ship/no/ind/rules/shipzr_reader.h"
#include "vemo/cformat.h"
#include "vemo/klink.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sm.h"

using namespace Vemo;
using Vemo::Ship::OwnedValue;

namespace {

bool evaluate(const TEXT_s* rule, OwnedValue& value, int* code, bool asciiTest = true) {
    return Vemo::Ship::EvaluateForReader(rule, value, code, asciiTest);
}

const char* stringOf(const ZRK_value_s* v) { return v && v->payload.string ? v->payload.string : ""; }

bool isList(const ZRK_value_s* v) { return v && strip_owner(v->kind) == ZRK_KIND_LIST; }

// Resolves the list's objects and instances into a host array of tags.
void objectsOfList(ZRK_list_s* list, int* count, tag_t** tags) {
    std::vector<tag_t> found;
    // Both kinds let through here make SHIPZR_ask_zr_object_tag return 0, so an element with
    // nothing behind it still pushes tag 0. A list of object, number, empty instance therefore
    // gives a count of 2, the second tag being 0.
    for (ZRK_list_s* walk = list; walk; walk = walk->next) {
        int kind = strip_owner(walk->value.kind);
        if (kind != ZRK_KIND_OBJECT && kind != ZRK_KIND_INSTANCE) continue;
        tag_t t = NULL_TAG;
        if (SHIPZR_ask_zr_object_tag(walk->value, &t) == 0) found.push_back(t);
    }
    *count = static_cast<int>(found.size());
    // With nothing found, the caller's pointer is not written, so callers must set it to null
    // beforehand.
    if (tags && !found.empty()) {
        *tags = static_cast<tag_t*>(SM_alloc(found.size() * sizeof(tag_t)));
        std::memcpy(*tags, found.data(), found.size() * sizeof(tag_t));
    }
}

// One slot per element, strings in fixed buffers; -1 when an element is no
// string.
int stringsOfList(ZRK_list_s* list, int* count, char*** strings, bool persistent) {
    int n = KBL_list_length(list);
    *count = n;
    // An empty list leaves the output pointer as the caller preset it and counts as success.
    if (!n) return 0;
    // Zeroed slots matter: an element that is no string is skipped below and its slot has to read
    // as null. Persistent memory is asked for only by the list-of-lists reader.
    auto** out = static_cast<char**>(persistent ? SM_calloc_persistent(static_cast<std::size_t>(n), sizeof(char*))
                                                : SM_calloc(static_cast<std::size_t>(n), sizeof(char*)));
    int result = 0;
    ZRK_list_s* walk = list;
    for (int i = 0; i < n; ++i) {
        // The pop moves the local cursor along, so the caller's list pointer stays at the head.
        ZRK_value_s* e = KBL_list_pop(&walk);
        if (e && strip_owner(e->kind) == ZRK_KIND_STRING)
            out[i] = Ship::ShipZrBufferCopy(stringOf(e), SHIPZR_TEXT_BUFFER);
        else
            result = -1;
    }
    if (strings)
        *strings = out;
    else
        SM_free(out);
    return result;
}

// The format is expanded with exactly one string argument, so it may hold one %s and no other
// conversion. A null argument expands to an empty text.
std::string formatPath(const char* format, const char* argument) {
    char* text = SM_sprintf(format, argument ? argument : "");
    std::string out = text;
    SM_free(text);
    return out;
}

}  // namespace

namespace Vemo {
namespace Ship {

// False does not always mean failure: a rule that evaluates cleanly to no value gives false with
// code 0. Readers return that code as it is, which is how an empty rule ends in success with the
// preset untouched.
bool EvaluateForReader(const TEXT_s* rule, OwnedValue& value, int* code, bool asciiTest) {
    *code = 0;
    // The test runs before the engine sees the text, so a null or non-ASCII rule gives -1 without
    // any evaluation. Callers passing asciiTest false hand the rule on unchecked.
    if (asciiTest && (!rule || !TEXT_is_ascii(rule))) {
        *code = -1;
        return false;
    }
    *code = SHIPZR_evaluate_rule_to_value(rule, value.Out());
    // The engine's error state is cleared here because the failure is reported by the code alone,
    // and a leftover error would outlive this call.
    if (*code || !value.Get()) {
        KBL_clear_error();
        return false;
    }
    return true;
}

IM::InstanceManager* ShipZrWorkManager() {
    PART_part* work = CONTEXT_ask_work_part();
    return work ? IM_ask_instance_manager(OM_ask_object_tag(work)) : nullptr;
}

// Copies at most size - 1 bytes and ends the buffer with a terminator even for a null text. With
// size 5 and the five bytes of "abcé", n starts at 4, which is the second byte of é, steps back to
// 3, its first byte, and "abc" is stored.
void ShipZrCopyInto(char* buffer, std::size_t size, const char* text) {
    if (!buffer || !size) return;
    std::size_t n = text ? std::strlen(text) : 0;
    // The comparison includes equality because a text of exactly size bytes leaves no room for the
    // terminator.
    if (n >= size) {
        n = size - 1;
        // Back off to the start of a UTF-8 character: never a half character.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    }
    if (n) std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

// The whole size is allocated whatever the text length, so a short text is followed by zero bytes
// up to the end.
char* ShipZrBufferCopy(const char* text, std::size_t size) {
    auto* buffer = static_cast<char*>(SM_calloc(size, 1));
    ShipZrCopyInto(buffer, size, text);
    return buffer;
}

}  // namespace Ship
}  // namespace Vemo

// The output is nulled before the manager is looked up, so a caller that ignores the error code
// still finds no stale pointer. The other work-part wrappers with outputs keep the same order.
int SHIPZR_evaluate_rule_to_value(const TEXT_s* rule, ZRK_value_s** value) {
    if (value) *value = nullptr;
    IM::InstanceManager* m = Ship::ShipZrWorkManager();
    if (!m) return IM_ERR_NO_INSTANCE_MANAGER;
    return KBL_evaluate_rule_to_value(m, rule, value);
}

int SHIPZR_evaluate_rule(const TEXT_s* rule, TEXT_s** result) {
    if (result) *result = nullptr;
    IM::InstanceManager* m = Ship::ShipZrWorkManager();
    if (!m) return IM_ERR_NO_INSTANCE_MANAGER;
    return KBL_evaluate_rule(m, rule, result);
}

int SHIPZR_ask_tag_from_name(const TEXT_s* rule, tag_t* object, tag_t* instance) {
    if (object) *object = NULL_TAG;
    if (instance) *instance = NULL_TAG;
    IM::InstanceManager* m = Ship::ShipZrWorkManager();
    if (!m) return IM_ERR_NO_INSTANCE_MANAGER;
    return KBL_ask_tag_from_name(m, rule, object, instance);
}

void SHIPZR_ask_instances_of_class(const char* ruleClass, int* count, IM::Instance*** instances) {
    if (count) *count = 0;
    if (instances) *instances = nullptr;
    IM::InstanceManager* m = Ship::ShipZrWorkManager();
    // The count is needed for the query to run at all; with a null count the instances stay null.
    if (m && count) KBL_ask_instances_of_class(m, ruleClass, count, instances);
}

TEXT_s* SHIPZR_ask_instance_class(const TEXT_s* rule) {
    IM::InstanceManager* m = Ship::ShipZrWorkManager();
    return m ? KBL_ask_instance_class(m, rule) : nullptr;
}

IM::Instance* SHIPZR_ask_part_from_name_chain(const char* chain) {
    IM::InstanceManager* m = Ship::ShipZrWorkManager();
    return m ? KBL_ask_part_from_name_chain(m, chain) : nullptr;
}

// Without an instance manager the count keeps its 0 and the answer is false. Only the array is
// freed, as the instances in it belong to the engine's model.
bool SHIPZR_instance_of_class_exists(const char* ruleClass) {
    int count = 0;
    IM::Instance** instances = nullptr;
    SHIPZR_ask_instances_of_class(ruleClass, &count, &instances);
    SM_free(instances);
    if (count > 0) return true;
    KBL_clear_error();
    return false;
}

// ---- Typed readers ------------------------------------------------------------------

namespace {

// A typed reader after its preset: a value of the kind goes to `take`, one of
// another kind gives `wrong`.
template <typename Take>
int readKind(const TEXT_s* rule, int kind, int wrong, Take take) {
    // The value lives until this function returns, so `take` has to copy whatever it wants to
    // keep; a stored payload pointer would outlast its owner. `take` runs only for a value of the
    // right kind, which leaves presets intact otherwise.
    OwnedValue v;
    int code;
    if (!evaluate(rule, v, &code)) return code;
    if (v.Kind() != kind) return wrong;
    take(*v.Get());
    return 0;
}

// Points and vectors keep their numbers in the same payload field, so only the kind tells them
// apart. Nothing is preset: with an empty value or an error the caller's coordinates keep what
// they held.
int coordsOf(const TEXT_s* rule, int kind, int wrong, double* out, int count) {
    return readKind(rule, kind, wrong, [&](const ZRK_value_s& v) {
        if (out) std::memcpy(out, v.payload.coords, static_cast<std::size_t>(count) * sizeof(double));
    });
}

}  // namespace

int SHIPZR_ask_zr_integer(const TEXT_s* rule, int* value) {
    if (value) *value = 0;
    return readKind(rule, ZRK_KIND_INTEGER, -1, [&](const ZRK_value_s& v) {
        if (value) *value = v.payload.integer;
    });
}

// Kinds are matched exactly and not converted, so a rule yielding an integer gives -1 here and the
// output stays 0.0.
int SHIPZR_ask_zr_double(const TEXT_s* rule, double* value) {
    if (value) *value = 0.0;
    return readKind(rule, ZRK_KIND_NUMBER, -1, [&](const ZRK_value_s& v) {
        if (value) *value = v.payload.number;
    });
}

// The preset means that a rule without a value, or one that fails, reads as true; callers that
// must tell these from a real true on failure need the return code.
int SHIPZR_ask_zr_boolean(const TEXT_s* rule, bool* value) {
    if (value) *value = true;
    return readKind(rule, ZRK_KIND_BOOLEAN, -1, [&](const ZRK_value_s& v) {
        if (value) *value = v.payload.integer != 0;
    });
}

int SHIPZR_ask_zr_string(const TEXT_s* rule, char** value) {
    if (value) *value = nullptr;
    return readKind(rule, ZRK_KIND_STRING, -1, [&](const ZRK_value_s& v) {
        // The text is duplicated because the payload goes away together with the value.
        if (value) *value = SM_string_copy(stringOf(&v));
    });
}

int SHIPZR_ask_zr_name(const TEXT_s* rule, const char** value) {
    if (value) *value = nullptr;
    // Tokens live for the process: the text stays valid after the value goes.
    return readKind(rule, ZRK_KIND_NAME, -1, [&](const ZRK_value_s& v) {
        if (value) *value = ZRK_ask_string(v.payload.token);
    });
}

int SHIPZR_ask_zr_point_coords(const TEXT_s* rule, double coords[3]) {
    return coordsOf(rule, ZRK_KIND_POINT, -2, coords, 3);
}

int SHIPZR_ask_zr_vector_coords(const TEXT_s* rule, double coords[3]) {
    return coordsOf(rule, ZRK_KIND_VECTOR, -2, coords, 3);
}

// The frame is read through a temporary instance value, since the matrix comes from its AskFrame
// and not from the payload directly. The wrapper is deleted again before returning. The matrix is
// not preset, so it is meaningful only after a frame was found.
int SHIPZR_ask_zr_frame(const TEXT_s* rule, double matrix[16]) {
    return readKind(rule, ZRK_KIND_FRAME, -1, [&](const ZRK_value_s& v) {
        PART_part* work = CONTEXT_ask_work_part();
        IM::InstanceValue* wrapper = ZRK_create_value(work ? OM_ask_object_tag(work) : NULL_TAG, &v);
        if (matrix) wrapper->AskFrame(matrix);
        OM_delete_object(wrapper);
    });
}

int SHIPZR_ask_zr_instance_string(const TEXT_s* rule, char** value) {
    return readKind(rule, ZRK_KIND_INSTANCE, -1, [&](const ZRK_value_s& v) {
        IM::Instance* inst = v.payload.instance;
        // A null instance still yields a full buffer holding an empty text, which the caller has
        // to free like any other.
        if (value) *value = Ship::ShipZrBufferCopy(inst ? inst->AskNameChain().c_str() : "", SHIPZR_TEXT_BUFFER);
    });
}

int SHIPZR_ask_zr_list_length(const TEXT_s* rule, int* length) {
    return readKind(rule, ZRK_KIND_LIST, -1, [&](const ZRK_value_s& v) {
        if (length) *length = KBL_list_length(v.payload.list);
    });
}

// ---- List readers ----------------------------------------------------------------------

int SHIPZR_ask_zr_objs_list(const TEXT_s* rule, int* count, tag_t** tags) {
    if (count) *count = 0;
    if (tags) *tags = nullptr;
    OwnedValue v;
    int code;
    if (!evaluate(rule, v, &code)) return code;
    if (!isList(v.Get())) return -1;
    int n = 0;
    objectsOfList(v.Get()->payload.list, &n, tags);
    if (count) *count = n;
    return 0;
}

int SHIPZR_ask_zr_objs_list_in_list(const TEXT_s* rule, int index, int* count, tag_t** tags) {
    if (count) *count = 0;
    if (tags) *tags = nullptr;
    OwnedValue v;
    int code;
    if (!evaluate(rule, v, &code)) return code;
    if (!isList(v.Get())) return -1;
    ZRK_value_s* inner = KBL_list_nth(v.Get()->payload.list, index);
    // isList also rejects null, so an index without an element ends in -1 just as an element of
    // another kind does.
    if (!isList(inner)) return -1;
    int n = 0;
    objectsOfList(inner->payload.list, &n, tags);
    if (count) *count = n;
    return 0;
}

// Other kinds are dropped rather than given a slot: for "a", 5, "b" the count is 2 and the result
// -1. The strings are handed out even with -1, so the caller must free them in that case too.
int SHIPZR_ask_zr_string_list(const TEXT_s* rule, int* count, char*** strings) {
    if (count) *count = 0;
    if (strings) *strings = nullptr;
    OwnedValue v;
    int code;
    if (!evaluate(rule, v, &code)) return code;
    if (!isList(v.Get())) return -1;
    int result = 0;
    std::vector<char*> kept;
    for (ZRK_list_s* walk = v.Get()->payload.list; walk; walk = walk->next) {
        if (strip_owner(walk->value.kind) == ZRK_KIND_STRING)
            kept.push_back(SM_string_copy(stringOf(&walk->value)));
        else
            result = -1;
    }
    if (count) *count = static_cast<int>(kept.size());
    if (!kept.empty()) {
        auto** out = static_cast<char**>(SM_alloc(kept.size() * sizeof(char*)));
        // Only the pointers are copied; ownership of the strings passes to the host array. The
        // array has no null terminator, so the count is its only bound.
        std::memcpy(out, kept.data(), kept.size() * sizeof(char*));
        if (strings) {
            *strings = out;
        } else {
            for (char* s : kept) SM_free(s);
            SM_free(out);
        }
    }
    return result;
}

// Positions are kept here: for "a", 5, "b" the count is 3, slot 1 is null and the result is -1.
int SHIPZR_ask_string_list(const TEXT_s* rule, int* count, char*** strings) {
    if (count) *count = 0;
    if (strings) *strings = nullptr;
    OwnedValue v;
    int code;
    if (!evaluate(rule, v, &code)) return code;
    if (!isList(v.Get())) return -1;
    int n = 0;
    int result = stringsOfList(v.Get()->payload.list, &n, strings, false);
    if (count) *count = n;
    return result;
}

int SHIPZR_ask_zr_string_list_of_lists(const TEXT_s* rule, int** lengths, char**** lists) {
    if (lengths) *lengths = nullptr;
    if (lists) *lists = nullptr;
    OwnedValue v;
    int code;
    if (!evaluate(rule, v, &code)) return code;
    if (!isList(v.Get())) return -1;
    ZRK_list_s* outer = v.Get()->payload.list;
    int n = KBL_list_length(outer);
    if (!n) return 0;
    auto* lens = static_cast<int*>(SM_calloc(static_cast<std::size_t>(n), sizeof(int)));
    auto*** arrays = static_cast<char***>(SM_calloc(static_cast<std::size_t>(n), sizeof(char**)));
    int result = 0;
    ZRK_list_s* walk = outer;
    for (int i = 0; i < n; ++i) {
        ZRK_value_s* e = KBL_list_pop(&walk);
        // An element that is no list keeps length 0 and a null array, and the remaining elements
        // are still read.
        if (!isList(e)) {
            result = -1;
            continue;
        }
        if (stringsOfList(e->payload.list, &lens[i], &arrays[i], true)) result = -1;
    }
    if (lengths) {
        *lengths = lens;
    } else {
        SM_free(lens);
    }
    if (lists) {
        *lists = arrays;
    } else {
        for (int i = 0; i < n; ++i) {
            // The null test comes first because an array slot is null for an element that was no
            // list, whose payload must not be read as one. The outer list is counted from 1, hence
            // i + 1.
            for (int j = 0; arrays[i] && j < KBL_list_length(KBL_list_nth(outer, i + 1)->payload.list); ++j)
                SM_free(arrays[i][j]);
            SM_free(arrays[i]);
        }
        SM_free(arrays);
    }
    return result;
}

// Elements of other kinds before the first string are passed over. A list without strings also
// returns 0, with the text unchanged.
int SHIPZR_ask_zr_first_string_in_list(const TEXT_s* rule, UString& text) {
    OwnedValue v;
    int code;
    if (!evaluate(rule, v, &code)) return code;
    if (!isList(v.Get())) return -1;
    for (ZRK_list_s* walk = v.Get()->payload.list; walk; walk = walk->next)
        if (strip_owner(walk->value.kind) == ZRK_KIND_STRING) {
            text = UString(stringOf(&walk->value));
            break;
        }
    return 0;
}

namespace {
// The element `item` of the inner list `list`, both zero-based; null when
// either is missing.
ZRK_value_s* nested(const OwnedValue& v, int list, int item) {
    // Shifts the zero-based positions to the engine's count from 1: list 0, item 2 reads the third
    // element of the first inner list.
    if (!isList(v.Get())) return nullptr;
    ZRK_value_s* inner = KBL_list_nth(v.Get()->payload.list, list + 1);
    return isList(inner) ? KBL_list_nth(inner->payload.list, item + 1) : nullptr;
}
}  // namespace

void SHIPZR_ask_zr_string_list_in_list(const TEXT_s* rule, int list, int item, UString& text) {
    OwnedValue v;
    int code;
    if (!evaluate(rule, v, &code, false)) return;
    ZRK_value_s* e = nested(v, list, item);
    if (e && strip_owner(e->kind) == ZRK_KIND_STRING) text = UString(stringOf(e));
}

double SHIPZR_ask_zr_double_list_in_list(const TEXT_s* rule, int list, int item) {
    OwnedValue v;
    int code;
    // The same -1.0 stands for failure and for a stored -1.0, so this reader suits only values
    // that cannot be negative.
    if (!evaluate(rule, v, &code, false)) return -1.0;
    ZRK_value_s* e = nested(v, list, item);
    return e && strip_owner(e->kind) == ZRK_KIND_NUMBER ? e->payload.number : -1.0;
}

// ---- Objects ---------------------------------------------------------------------------------

int SHIPZR_ask_zr_object_tag(ZRK_value_s value, tag_t* object) {
    tag_t t = NULL_TAG;
    int result = 0;
    int kind = strip_owner(value.kind);
    if (kind == ZRK_KIND_OBJECT) {
        OM::Object* o = nullptr;
        int classId = 0;
        // A failed lookup leaves tag 0 but keeps the result 0, as the kind itself was right.
        if (ZR__get_any_object(&value, &o, &classId) == 0) {
            t = OM_ask_object_tag(o);
            // An occurrence is returned as it is. Anything else is replaced by its external object
            // when it has one; without one its own tag is kept only for a model entity and becomes
            // 0 otherwise.
            if (!OCC_is_occurrence(t)) {
                if (tag_t external = KLINK_ask_external_zan_object(t))
                    t = external;
                else if (ES_ask_entity_type(t) != ES_ENTITY_TYPE_MODEL)
                    t = NULL_TAG;
            }
        }
    } else if (kind == ZRK_KIND_INSTANCE) {
        t = value.payload.instance ? value.payload.instance->AskObject() : NULL_TAG;
    } else {
        result = -1;
    }
    if (object) *object = t;
    return result;
}

tag_t SHIPZR_ask_child_tag(const TEXT_s* rule) {
    OwnedValue v;
    // Evaluates directly instead of through EvaluateForReader, so the text is not tested for ASCII
    // and the engine's error state has to be cleared here.
    if (SHIPZR_evaluate_rule_to_value(rule, v.Out()) || !v.Get()) {
        KBL_clear_error();
        return NULL_TAG;
    }
    tag_t t = NULL_TAG;
    SHIPZR_ask_zr_object_tag(*v.Get(), &t);
    return t;
}

tag_t SHIPZR_ask_first_zr_object(const char* format, const char* argument) {
    TEXT_p_t rule = TEXT_create(formatPath(format, argument).c_str());
    int count = 0;
    tag_t* tags = nullptr;
    SHIPZR_ask_zr_objs_list(rule, &count, &tags);
    TEXT_free(rule);
    // The first tag is read before the array is freed. It can be 0 although later elements
    // resolve, because the list is not searched further.
    tag_t first = count > 0 && tags ? tags[0] : NULL_TAG;
    SM_free(tags);
    return first;
}

tag_t SHIPZR_ask_first_zr_object_in_list(const char* format, const char* argument) {
    TEXT_p_t rule = TEXT_create(formatPath(format, argument).c_str());
    int count = 0;
    tag_t* tags = nullptr;
    SHIPZR_ask_zr_objs_list_in_list(rule, 1, &count, &tags);
    TEXT_free(rule);
    tag_t first = count > 0 && tags ? tags[0] : NULL_TAG;
    SM_free(tags);
    return first;
}

// ---- String arrays ---------------------------------------------------------------------------

int SHIPZR_add_str_list(char*** list, const char* text) {
    if (!list || !text || !*text) return -1;
    int n = 0;
    while (*list && (*list)[n]) ++n;
    // Two extra slots hold the new entry and the zeroed terminator: two entries give an array of
    // four slots and a return of 3.
    auto** grown = static_cast<char**>(SM_calloc(static_cast<std::size_t>(n) + 2, sizeof(char*)));
    for (int i = 0; i < n; ++i) grown[i] = (*list)[i];
    grown[n] = SM_string_copy(text);
    // The old strings now belong to the new array, so only the old array is freed. Pointers to
    // that array held elsewhere are invalid afterwards.
    SM_free(*list);
    *list = grown;
    return n + 1;
}

void SHIPZR_free_str_list(char*** list) {
    if (!list || !*list) return;
    // The walk ends at the null terminator, so only arrays built by SHIPZR_add_str_list fit here;
    // those of the list readers are bounded by a count instead.
    for (char** s = *list; *s; ++s) SM_free(*s);
    SM_free(*list);
    *list = nullptr;
}
