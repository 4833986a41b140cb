// The calling side of rule-callable functions: the libraries searched for
// them, the argument list and result slot, instance values and their
// factories, and object values.
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "rule_internal.h"
#include "vemo/error.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace IM {

int InstanceValueClassId = 0;

// The member is an untyped pointer, so the cast is needed for the value's own destructor to run.
// The instance value owns what it points to.
InstanceValue::~InstanceValue() { delete static_cast<Rule::Value*>(m_value); }

OM::Object* InstanceValue::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) InstanceValue(classId, context) : nullptr;
}

}  // namespace IM

// Reaches the untyped value behind an instance value for the factories and the calls below.
// Creation goes through make, so each object gets the same session treatment.
struct InstanceValueAccess {
    static const Rule::Value& value(const IM::InstanceValue* v) {
        // Stands in for a null instance value or one that has no value yet. Callers therefore
        // always get a reference they can read, and a null list element becomes a default value.
        static const Rule::Value none;
        return v && v->m_value ? *static_cast<const Rule::Value*>(v->m_value) : none;
    }
    // Instance values are the session's: they never go into a part file and
    // are not undone, since each lives only for one call.
    static IM::InstanceValue* make(Rule::Value value);
};

namespace {
// What a called function receives as its opaque argument pointer. zrk_getArg casts it back to this
// type, so CallLibraryFunction and zrk_getArg have to agree on it.
struct Arguments {
    std::vector<ZRK_value_s> records;
};
// Handles in order of registration, which is also the search order. Being a function static, the
// list is ready for modules that register while static objects are still being built.
std::vector<void*>& libraries() {
    static std::vector<void*> l;
    return l;
}
}  // namespace

IM::InstanceValue* InstanceValueAccess::make(Rule::Value value) {
        // Partition 0 is current only while this function runs; the scope puts the former one back
        // on return.
        OM::PartitionScope scope(0);
        auto* v = static_cast<IM::InstanceValue*>(OM_create_object(IM::InstanceValueClassId));
        OM::OM_set_not_logged(v, true);
        v->m_value = new Rule::Value(std::move(value));
        return v;
}

namespace {

struct RuleCallingRegistrar {
    RuleCallingRegistrar() {
        static OM::HostClassRegistration r("Vemo::IM::InstanceValue", "Vemo::OM::Object", &IM::InstanceValueClassId, 0,
                                           nullptr, 0, &IM::InstanceValue::Create,
                                           [](void*) -> unsigned int { return sizeof(IM::InstanceValue); });
    }
} g_ruleCallingRegistrar;

// Refuses NaN and both infinities before an object is made, so nothing has to be cleaned up when
// it raises.
void checkFinite(double d, const char* what) {
    if (!std::isfinite(d)) ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "A %s value must be finite", what);
}

}  // namespace

namespace IM {

int InstanceValue::AskKind() const { return InstanceValueAccess::value(this).kind; }

// Leaves matrix untouched unless the value is a frame. All coordinates of the value are copied, so
// the caller must offer room for 16 doubles.
bool InstanceValue::AskFrame(double matrix[16]) const {
    const Rule::Value& v = InstanceValueAccess::value(this);
    if (v.kind != Rule::Value::Frame || !matrix) return false;
    std::copy(v.coords.begin(), v.coords.end(), matrix);
    return true;
}

InstanceValue* NumberInstanceValueFactory::number_value(Instance*, double value) {
    checkFinite(value, "number");
    return InstanceValueAccess::make(Rule::Value::MakeNumber(value));
}

InstanceValue* IntegerInstanceValueFactory::integer_value(Instance*, double value) {
    // The test is written as a negated range because every comparison with NaN is false, so NaN is
    // refused as well. It also keeps the cast below defined, since converting a double outside the
    // range of int is not. A fraction is cut towards zero: 2.7 gives 2 and -2.7 gives -2.
    if (!(value >= -2147483648.0 && value <= 2147483647.0))
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "%g is no integer of 32 bits", value);
    return InstanceValueAccess::make(Rule::Value::MakeInteger(static_cast<int>(value)));
}

InstanceValue* BooleanInstanceValueFactory::boolean_value(Instance*, bool value) {
    return InstanceValueAccess::make(Rule::Value::MakeBoolean(value));
}

InstanceValue* StringInstanceValueFactory::string_value(Instance*, const char* text) {
    return InstanceValueAccess::make(Rule::Value::MakeString(text ? text : ""));
}

InstanceValue* NameInstanceValueFactory::name_value(Instance*, const ZRK_token_s* token) {
    if (!token) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "null ptr");
    return InstanceValueAccess::make(Rule::Value::MakeName(ZRK_ask_string(token)));
}

InstanceValue* PointInstanceValueFactory::point_value(Instance*, const double point[3]) {
    if (!point) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "null ptr");
    for (int k = 0; k < 3; ++k) checkFinite(point[k], "point");
    return InstanceValueAccess::make(Rule::Value::MakeCoords(Rule::Value::Point, point));
}

InstanceValue* VectorInstanceValueFactory::vector_value(Instance*, const double vector[3]) {
    if (!vector) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "null ptr");
    for (int k = 0; k < 3; ++k) checkFinite(vector[k], "vector");
    return InstanceValueAccess::make(Rule::Value::MakeCoords(Rule::Value::Vector, vector));
}

// Stores the object's tag and not its address. A null object is accepted and gives a value with
// NULL_TAG.
InstanceValue* ObjectInstanceValueFactory::object_value(OM::Object*, OM::Object* object, bool) {
    return InstanceValueAccess::make(Rule::Value::MakeObject(object ? OM_ask_object_tag(object) : NULL_TAG));
}

// Takes over its elements: each is copied into the list and then deleted, so the caller must not
// use them afterwards or pass one pointer twice. A null element keeps its place as a default
// value, and a count of 0 gives an empty list.
InstanceValue* ListInstanceValueFactory::list_value(Instance*, int count, InstanceValue** values) {
    if (count < 0 || (count > 0 && !values)) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "null ptr");
    std::vector<Rule::Value> items;
    for (int k = 0; k < count; ++k) {
        items.push_back(InstanceValueAccess::value(values[k]));
        if (values[k]) OM_delete_object(values[k]);
    }
    return InstanceValueAccess::make(Rule::Value::MakeList(std::move(items)));
}

}  // namespace IM

namespace Rule {

namespace {
// The symbol when the library of the handle defines it itself: a lookup
// through a handle also finds what the libraries it depends on export, and
// rules call only what a registered library offers.
void* ownSymbol(void* handle, const char* name) {
    // Discards an error left by an earlier dl call, so that it is not taken for one of this
    // lookup.
    dlerror();
    void* sym = dlsym(handle, name);
    if (!sym) return nullptr;
    link_map* library = nullptr;
    link_map* holder = nullptr;
    Dl_info info;
    // Compares two link maps: the one of the handle and the one of the library in which the found
    // address lies. If a handle for A finds a symbol that its dependency B defines, the maps
    // differ and the symbol is refused.
    if (dlinfo(handle, RTLD_DI_LINKMAP, &library) != 0 || !library) return nullptr;
    if (!dladdr1(sym, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) || holder != library) return nullptr;
    return sym;
}

// Whether the library lists the name in its table of rule-callable
// functions.
bool listedAsRuleCallable(void* handle, const std::string& function) {
    // The table function must be the library's own as well, otherwise a dependency's table would
    // speak for it. The names end with a null pointer, a null table lists nothing, and the match
    // is case-sensitive.
    void* sym = ownSymbol(handle, ZRK_RULE_FUNCTION_TABLE);
    if (!sym) return false;
    const char* const* names = reinterpret_cast<ZRK_rule_function_table_t>(sym)();
    for (; names && *names; ++names)
        if (function == *names) return true;
    return false;
}
}  // namespace

// Finds the function, turns the arguments into records, calls it and turns the result back into a
// value. The records and the result are owned here, and their payloads are released on every way
// out, including when something raises.
Value CallLibraryFunction(IM::Instance* instance, const std::string& function, const std::vector<Value>& args) {
    ZRK_function_t fn = nullptr;
    for (void* handle : libraries()) {
        // A name has to be both listed and defined by the same library. One that lists it without
        // defining it is passed over, and the first library that meets both conditions wins.
        if (!listedAsRuleCallable(handle, function)) continue;
        if (void* sym = ownSymbol(handle, function.c_str())) {
            fn = reinterpret_cast<ZRK_function_t>(sym);
            break;
        }
    }
    if (!fn)
        ERROR_raisef(__FILE__, __LINE__, KBL_ERR_NO_FUNCTION, "No registered library offers %s as a rule function",
                     function.c_str());
    Arguments a;
    // All records are zeroed before the first is filled. If FillRecord raises halfway, the cleanup
    // can still run over the whole vector.
    a.records.resize(args.size());
    ZRK_value_s result{};
    try {
        for (std::size_t k = 0; k < args.size(); ++k) FillRecord(args[k], &a.records[k]);
        fn(instance, &a, &result);
    } catch (...) {
        for (ZRK_value_s& r : a.records) FreePayload(&r);
        FreePayload(&result);
        throw;
    }
    for (ZRK_value_s& r : a.records) FreePayload(&r);
    Value out;
    try {
        // FromRecord may raise on what the function left in the slot, so the conversion has its
        // own cleanup. The payload is freed only after the value has been taken from it. A slot
        // left empty gives a default value.
        out = strip_owner(result.kind) == ZRK_KIND_NONE ? Value() : FromRecord(&result);
    } catch (...) {
        FreePayload(&result);
        throw;
    }
    FreePayload(&result);
    return out;
}

}  // namespace Rule
}  // namespace Vemo

using namespace Vemo;

// Ignores null and a handle already present, so one removal is enough to take a library out of the
// search. Neither call opens or closes the handle.
void ZRK_register_function_library(void* handle) {
    auto& l = libraries();
    if (handle && std::find(l.begin(), l.end(), handle) == l.end()) l.push_back(handle);
}

void ZRK_unregister_function_library(void* handle) {
    auto& l = libraries();
    l.erase(std::remove(l.begin(), l.end(), handle), l.end());
}

// Positions count from 1: with two arguments, 1 and 2 are valid while 0 and 3 give null. The
// pointer leads into the records of the running call and is dead once that call has returned.
ZRK_value_s* zrk_getArg(int, int position, IM::Instance*, void* arguments) {
    auto* a = static_cast<Arguments*>(arguments);
    if (!a || position < 1 || static_cast<std::size_t>(position) > a->records.size()) return nullptr;
    return &a->records[static_cast<std::size_t>(position - 1)];
}

IM::InstanceValue* ZRK_create_value(tag_t, const ZRK_value_s* value) {
    return InstanceValueAccess::make(Rule::FromRecord(value));
}

// A null value gives the record of a default value. The record is returned by value, but its
// payload is the caller's to free.
ZRK_value_s ZRK_convert_value(const IM::InstanceValue* value) {
    ZRK_value_s r{};
    Rule::FillRecord(InstanceValueAccess::value(value), &r);
    return r;
}

// Accepts an object record or an instance record, whose linked object is then used. Both outputs
// are cleared first and set only on success. Another kind, or a missing payload, gives the
// wrong-kind code; a tag that leads to nothing gives the deleted-tag code.
int ZR__get_any_object(const ZRK_value_s* value, OM::Object** object, int* classId) {
    if (object) *object = nullptr;
    if (classId) *classId = 0;
    if (!value) return ERROR_NULL_PTR;
    tag_t tag = NULL_TAG;
    int kind = strip_owner(value->kind);
    if (kind == ZRK_KIND_OBJECT && value->payload.object) {
        const ZRK_object_s* o = value->payload.object;
        tag = o->tag;
        // A record that names a part is valid only for an object in the part of that name. A
        // mismatch is treated like a deleted object, so a tag that now belongs to something in
        // another part is not accepted.
        if (tag && o->part) {
            PART_part* p = PART_ask_part_of_object(tag);
            if (!p || PART_ask_name(p).str() != o->part) tag = NULL_TAG;
        }
    } else if (kind == ZRK_KIND_INSTANCE && value->payload.instance) {
        tag = value->payload.instance->AskObject();
    } else {
        return KBL_ERR_WRONG_KIND;
    }
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    if (!o) return OM_ERR_DELETED_TAG;
    if (object) *object = o;
    if (classId) *classId = o->GetClassId();
    return 0;
}

ZRK_value_s* ZR__create_object_value(tag_t object) { return Rule::ToRecord(Rule::Value::MakeObject(object)); }

// Without a part, or when none is asked for, the text holds the object alone. The printed string
// is a temporary, so the caller gets a copy of it.
char* ZR_get_hostpointer_rule_text(tag_t object, bool partDependent) {
    Rule::Value v = Rule::Value::MakeObject(object);
    PART_part* part = partDependent && object ? PART_ask_part_of_object(object) : nullptr;
    if (part) {
        v.partDependent = true;
        v.text = PART_ask_name(part).str();
    }
    return SM_string_copy(Rule::PrintValue(v).c_str());
}
