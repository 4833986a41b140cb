// Value records, their lists and symbol tokens, and the conversions between
// records and the engine's values.
#include <cstring>
#include <memory>
#include <unordered_map>

#include "rule_value_internal.h"
#include "vemo/error.h"
#include "vemo/om.h"
#include "vemo/rule.h"
#include "vemo/sm.h"

// Values move between the engine's Value and C records here, with Value as the middle form:
// copying, printing and parsing a record go through FromRecord or ToRecord instead of walking the
// payload themselves. Records made here carry ZRK_OWNER_FLAG, and FreePayload releases a payload
// only when that flag is set, so borrowed records pass through untouched. Names are interned in
// one table of tokens that records point into but do not own.
struct ZRK_token_s {
    std::string text;
};

namespace Vemo {
namespace Rule {
namespace {

// Nothing removes an entry, and each token sits in its own allocation, so a token's address stays
// valid while the table grows. Equal texts share one token, so names can be compared by pointer.
std::unordered_map<std::string, std::unique_ptr<ZRK_token_s>>& tokens() {
    static std::unordered_map<std::string, std::unique_ptr<ZRK_token_s>> t;
    return t;
}

double* copyCoords(const std::vector<double>& c) {
    auto* out = static_cast<double*>(SM_alloc(c.size() * sizeof(double)));
    std::memcpy(out, c.data(), c.size() * sizeof(double));
    return out;
}

}  // namespace

// Overwrites the record without releasing what it held, so a payload still owned must be freed
// beforehand. The kind is written last: if a step raises earlier, the cleared record has no owner
// flag and FreePayload leaves it alone.
void FillRecord(const Value& v, ZRK_value_s* r) {
    std::memset(r, 0, sizeof *r);
    switch (v.kind) {
        case Value::None:
            return;
        case Value::Chain:
            ERROR_raisef(__FILE__, __LINE__, KBL_ERR_WRONG_KIND, "The name chain %s is not resolved",
                         v.text.c_str());
        case Value::Boolean:
        case Value::Integer:
            r->payload.integer = v.integer;
            break;
        case Value::Number:
            r->payload.number = v.number;
            break;
        case Value::String:
            r->payload.string = SM_string_copy(v.text.c_str());
            break;
        case Value::Name:
            // The token belongs to the table, which is why FreePayload has no case for names.
            r->payload.token = ZRK_ask_token(v.text.c_str());
            break;
        case Value::Point:
        case Value::Vector:
        case Value::Frame:
            r->payload.coords = copyCoords(v.coords);
            break;
        case Value::Object: {
            auto* o = static_cast<ZRK_object_s*>(SM_calloc(1, sizeof(ZRK_object_s)));
            o->tag = v.tag;
            o->part = v.partDependent ? SM_string_copy(v.text.c_str()) : nullptr;
            r->payload.object = o;
            break;
        }
        case Value::Instance: {
            OM::Object* o = v.tag ? TAG_ask_pointer_of_tag(v.tag) : nullptr;
            // A tag whose object is missing or is no instance gives a null pointer, not an error.
            r->payload.instance = o && o->GetClassId() == IM::InstanceClassId ? static_cast<IM::Instance*>(o) : nullptr;
            break;
        }
        case Value::List: {
            // Points at the link to fill next, so cells keep the order of the items. Each cell is
            // linked before its value is filled, which lets the cleanup below reach it if that
            // value raises.
            ZRK_list_s** next = &r->payload.list;
            try {
                for (const Value& item : v.items) {
                    auto* cell = static_cast<ZRK_list_s*>(SM_calloc(1, sizeof(ZRK_list_s)));
                    *next = cell;
                    next = &cell->next;
                    FillRecord(item, &cell->value);
                }
            } catch (...) {
                // FreePayload does nothing without the owner flag, and the kind is not yet set at
                // this point. The cell that failed is either still without a kind or an inner list
                // that has already emptied itself.
                r->kind = ZRK_KIND_LIST | ZRK_OWNER_FLAG;
                FreePayload(r);
                throw;
            }
            break;
        }
    }
    r->kind = static_cast<int>(v.kind) | ZRK_OWNER_FLAG;
}

ZRK_value_s* ToRecord(const Value& v) {
    if (v.kind == Value::None) return nullptr;
    auto* r = static_cast<ZRK_value_s*>(SM_calloc(1, sizeof(ZRK_value_s)));
    try {
        FillRecord(v, r);
    } catch (...) {
        // A list that failed has already released its cells, so what remains is the record itself.
        SM_free(r);
        throw;
    }
    return r;
}

// Copies everything, nested lists included, so the result does not depend on the record's
// lifetime. A null record or an unknown kind gives None.
Value FromRecord(const ZRK_value_s* r) {
    Value v;
    if (!r) return v;
    int kind = strip_owner(r->kind);
    switch (kind) {
        case ZRK_KIND_BOOLEAN:
            return Value::MakeBoolean(r->payload.integer != 0);
        case ZRK_KIND_INTEGER:
            return Value::MakeInteger(r->payload.integer);
        case ZRK_KIND_NUMBER:
            return Value::MakeNumber(r->payload.number);
        case ZRK_KIND_STRING:
            return Value::MakeString(r->payload.string ? r->payload.string : "");
        case ZRK_KIND_NAME:
            return Value::MakeName(r->payload.token ? r->payload.token->text : "");
        case ZRK_KIND_POINT:
        case ZRK_KIND_VECTOR:
        case ZRK_KIND_FRAME: {
            if (!r->payload.coords)
                ERROR_raise(__FILE__, __LINE__, KBL_ERR_WRONG_KIND, "A point, vector or frame without coordinates");
            // The cast works because the enumerators of Value::Kind take their values from the
            // record kinds.
            return Value::MakeCoords(static_cast<Value::Kind>(kind), r->payload.coords);
        }
        case ZRK_KIND_OBJECT: {
            const ZRK_object_s* o = r->payload.object;
            v = Value::MakeObject(o ? o->tag : NULL_TAG);
            if (o && o->part) {
                v.partDependent = true;
                v.text = o->part;
            }
            return v;
        }
        case ZRK_KIND_INSTANCE:
            return Value::MakeInstance(r->payload.instance ? OM_ask_object_tag(r->payload.instance) : NULL_TAG);
        case ZRK_KIND_LIST: {
            v = Value::MakeList({});
            for (const ZRK_list_s* c = r->payload.list; c; c = c->next) v.items.push_back(FromRecord(&c->value));
            return v;
        }
        default:
            return v;
    }
}

void FreePayload(ZRK_value_s* r) {
    if (!(r->kind & ZRK_OWNER_FLAG)) return;
    switch (strip_owner(r->kind)) {
        case ZRK_KIND_STRING:
            SM_free(r->payload.string);
            break;
        case ZRK_KIND_POINT:
        case ZRK_KIND_VECTOR:
        case ZRK_KIND_FRAME:
            SM_free(r->payload.coords);
            break;
        case ZRK_KIND_OBJECT:
            if (r->payload.object) SM_free(r->payload.object->part);
            SM_free(r->payload.object);
            break;
        case ZRK_KIND_LIST: {
            ZRK_list_s* c = r->payload.list;
            while (c) {
                // Read before the cell is freed, as the link lies inside it.
                ZRK_list_s* next = c->next;
                FreePayload(&c->value);
                SM_free(c);
                c = next;
            }
            break;
        }
        default:
            break;
    }
    // Lets a list be visited twice: after an inner list fails in FillRecord, the outer cleanup
    // comes to it again and finds it empty.
    r->payload.pointer = nullptr;
}

}  // namespace Rule
}  // namespace Vemo

using namespace Vemo;

int strip_owner(int kind) { return kind & ~ZRK_OWNER_FLAG; }

void KBL_free_value(ZRK_value_s* value) {
    if (!value) return;
    Rule::FreePayload(value);
    SM_free(value);
}

// Keeps the record for reuse. One without the owner flag stays as it is, kind included.
void KBL_free_payload(ZRK_value_s* value) {
    if (!value || !(value->kind & ZRK_OWNER_FLAG)) return;
    Rule::FreePayload(value);
    value->kind = ZRK_KIND_NONE;
}

// The copy owns its payload even when the source only borrowed its own. A record of kind none
// gives null.
ZRK_value_s* KBL_copy_value(const ZRK_value_s* value) {
    return value ? Rule::ToRecord(Rule::FromRecord(value)) : nullptr;
}

// Counts from 1: in {a, b}, index 2 gives b, while 0 and 3 give null. The result points into the
// list's cell and is not a copy.
ZRK_value_s* KBL_list_nth(ZRK_list_s* list, int index) {
    if (index < 1) return nullptr;
    for (int i = 1; list; list = list->next, ++i)
        if (i == index) return &list->value;
    return nullptr;
}

int KBL_list_length(const ZRK_list_s* list) {
    int n = 0;
    for (; list; list = list->next) ++n;
    return n;
}

// Unlinks the first cell but does not free it; the returned value lies inside that cell, whose
// next link still points to the rest.
ZRK_value_s* KBL_list_pop(ZRK_list_s** list) {
    if (!list || !*list) return nullptr;
    ZRK_list_s* first = *list;
    *list = first->next;
    return &first->value;
}

// Creates the token on first use, with null taken as the empty text. ZRK_get_token only looks up
// and gives null for a text not yet interned.
const ZRK_token_s* ZRK_ask_token(const char* text) {
    if (!text) text = "";
    auto& t = Rule::tokens();
    auto it = t.find(text);
    if (it != t.end()) return it->second.get();
    auto token = std::make_unique<ZRK_token_s>();
    token->text = text;
    return t.emplace(text, std::move(token)).first->second.get();
}

const ZRK_token_s* ZRK_get_token(const char* text) {
    if (!text) return nullptr;
    auto& t = Rule::tokens();
    auto it = t.find(text);
    return it == t.end() ? nullptr : it->second.get();
}

const char* ZRK_ask_string(const ZRK_token_s* token) { return token ? token->text.c_str() : nullptr; }

char* ZRK_ask_value_string(const ZRK_value_s* value) {
    // Null tells "no value" apart from an empty string value, which prints as two quotes.
    if (!value || strip_owner(value->kind) == ZRK_KIND_NONE) return nullptr;
    return SM_string_copy(Rule::PrintValue(Rule::FromRecord(value)).c_str());
}

// Turns the engine's exceptions into return codes; *value is cleared first, so it stays null on
// failure. Chains are resolved before ToRecord because FillRecord raises on one that is not.
int ZRK_parse_value(tag_t part, const char* text, ZRK_value_s** value) {
    if (value) *value = nullptr;
    if (!text || !value) return ERROR_NULL_PTR;
    try {
        *value = Rule::ToRecord(Rule::ResolveChains(part, Rule::ParseValue(text)));
        return 0;
    } catch (const Error::Exception& e) {
        return e.askCode();
    }
}
