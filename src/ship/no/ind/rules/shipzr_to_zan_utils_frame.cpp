/*
 * Carries values between the rule engine and the functions that rules call, and resolves object
 * tags to bodies. Functions register their names during static initialisation, and the engine
 * fetches that table through ZRK_rule_functions. On a call, Guarded runs the body with a Frame,
 * whose readers check an argument's kind before touching its payload and whose setters replace the
 * result slot and release what it held. Values gathers elements and owns them until Make turns
 * them into a list value, which a body can hand to Frame::Set. The tag helpers lead from features
 * and body references to bodies, and the exported C functions reuse them for whole lists.
 */
#include "ship/no/ind/rules/shipzr_to_zan_utils_frame.h"

#include <algorithm>
#include <cstring>

#include "ship/no/ind/rules/shipzr_utils.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/klink.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {
namespace ZrCall {

namespace {
// Shared constant text for results and arguments without a text of their own; it is never
// allocated, so it must not carry the owner flag.
const char kEmptyText[] = "";

// The names of the rule-callable functions, null-terminated.
std::vector<const char*>& ruleFunctions() {
    // A function-local static is built on first use, so registrations from other source files work
    // whatever order their static initialisers run in.
    static std::vector<const char*> names{nullptr};
    return names;
}
}  // namespace

bool ListRuleFunction(const char* name) {
    std::vector<const char*>& names = ruleFunctions();
    // Inserting before the last element keeps the null terminator at the end. The table stores the
    // pointer itself, so the name must outlive it, as a string literal does. Insertion can also
    // move the array, which invalidates a pointer taken from it earlier.
    names.insert(names.end() - 1, name);
    return true;
}

const ZRK_value_s* Frame::Arg(int position) const {
    return zrk_getArg(0, position, m_instance, m_arguments);
}

int Frame::Kind(int position) const {
    const ZRK_value_s* v = Arg(position);
    // Without stripping the flag, an owned string (ZRK_KIND_STRING with ZRK_OWNER_FLAG, as
    // SetString writes) would not compare equal to ZRK_KIND_STRING.
    return v ? strip_owner(v->kind) : ZRK_KIND_NONE;
}

// Writes *value only on success, so a default the caller stored there survives a missing argument
// or one of another kind.
bool Frame::Number(int position, double* value) const {
    switch (Kind(position)) {
        case ZRK_KIND_NUMBER:
            *value = Arg(position)->payload.number;
            return true;
        case ZRK_KIND_INTEGER:
            *value = Arg(position)->payload.integer;
            return true;
        default:
            return false;
    }
}

bool Frame::Integer(int position, int* value) const {
    // Stricter than Number, with no conversion: a number argument of 2.0 is refused here.
    if (Kind(position) != ZRK_KIND_INTEGER) return false;
    *value = Arg(position)->payload.integer;
    return true;
}

bool Frame::Boolean(int position, bool* value) const {
    int kind = Kind(position);
    if (kind != ZRK_KIND_BOOLEAN && kind != ZRK_KIND_INTEGER) return false;
    *value = Arg(position)->payload.integer != 0;
    return true;
}

const char* Frame::String(int position) const {
    if (Kind(position) != ZRK_KIND_STRING) return nullptr;
    const char* s = Arg(position)->payload.string;
    // Null is kept for "not a string"; a string value that has no text reads as empty instead.
    return s ? s : kEmptyText;
}

bool Frame::Point(int position, double point[3]) const {
    // A point whose coordinates are absent is refused as well, and the caller's array stays
    // untouched.
    if (Kind(position) != ZRK_KIND_POINT || !Arg(position)->payload.coords) return false;
    std::memcpy(point, Arg(position)->payload.coords, 3 * sizeof(double));
    return true;
}

bool Frame::Vector(int position, double vector[3]) const {
    if (Kind(position) != ZRK_KIND_VECTOR || !Arg(position)->payload.coords) return false;
    std::memcpy(vector, Arg(position)->payload.coords, 3 * sizeof(double));
    return true;
}

bool Frame::List(int position, ZRK_list_s** list) const {
    if (Kind(position) != ZRK_KIND_LIST) return false;
    *list = Arg(position)->payload.list;
    return true;
}

bool Frame::Object(int position, OM::Object** object, int* classId) const {
    const ZRK_value_s* v = Arg(position);
    // The lookup reports success as 0, which becomes true here; a position past the last argument
    // gives false.
    return v && ZR__get_any_object(v, object, classId) == 0;
}

tag_t Frame::Tag(int position) const {
    const ZRK_value_s* v = Arg(position);
    tag_t t = NULL_TAG;
    if (v) SHIPZR_ask_zr_object_tag(*v, &t);
    return t;
}

// Takes ownership of the value on each path. Conversion goes into a local first, so if it throws,
// the value is deleted and the slot still holds its preset.
void Frame::Set(IM::InstanceValue* value) const {
    if (!value) return;
    ZRK_value_s converted{};
    try {
        converted = ZRK_convert_value(value);
    } catch (...) {
        OM_delete_object(value);
        throw;
    }
    OM_delete_object(value);
    // The old record is saved before the overwrite and freed last, so the slot never refers to a
    // payload that has been released.
    ZRK_value_s old = *m_result;
    *m_result = converted;
    // The preset written before may own a text, coordinates or a list.
    KBL_free_payload(&old);
}

void Frame::SetEmptyList() const {
    ZRK_value_s v{};
    v.kind = ZRK_KIND_LIST;
    v.payload.list = nullptr;
    ZRK_value_s old = *m_result;
    *m_result = v;
    KBL_free_payload(&old);
}

void Frame::SetBoolean(bool value) const {
    ZRK_value_s old = *m_result;
    m_result->kind = ZRK_KIND_BOOLEAN;
    m_result->payload.integer = value ? 1 : 0;
    KBL_free_payload(&old);
}

void Frame::SetString(const char* text) const {
    ZRK_value_s old = *m_result;
    if (text) {
        m_result->payload.string = SM_string_copy(text);
        // The owner flag marks the copy as belonging to the slot; the constant text in the other
        // branch goes without it.
        m_result->kind = ZRK_KIND_STRING | ZRK_OWNER_FLAG;
    } else {
        m_result->payload.string = const_cast<char*>(kEmptyText);
        m_result->kind = ZRK_KIND_STRING;
    }
    KBL_free_payload(&old);
}

void Frame::SetStringValue(const char* text) const {
    Set(IM::StringInstanceValueFactory::string_value(m_instance, text ? text : ""));
}
void Frame::SetNumber(double value) const { Set(IM::NumberInstanceValueFactory::number_value(m_instance, value)); }
void Frame::SetInteger(int value) const { Set(IM::IntegerInstanceValueFactory::integer_value(m_instance, value)); }
void Frame::SetVector(const double vector[3]) const {
    Set(IM::VectorInstanceValueFactory::vector_value(m_instance, vector));
}

// Deletes only what Make has not handed over, for instance when an error ends a function before
// its list is finished.
Values::~Values() {
    for (IM::InstanceValue* v : m_values)
        if (v) OM_delete_object(v);
}

Values& Values::Add(IM::InstanceValue* value) {
    // Nulls are dropped, so Count can be lower than the number of calls made.
    if (value) m_values.push_back(value);
    return *this;
}
Values& Values::Number(double value) { return Add(IM::NumberInstanceValueFactory::number_value(m_instance, value)); }
Values& Values::Integer(int value) { return Add(IM::IntegerInstanceValueFactory::integer_value(m_instance, value)); }
Values& Values::Boolean(bool value) { return Add(IM::BooleanInstanceValueFactory::boolean_value(m_instance, value)); }
Values& Values::String(const char* text) {
    return Add(IM::StringInstanceValueFactory::string_value(m_instance, text ? text : ""));
}
Values& Values::Name(const char* text) {
    return Add(IM::NameInstanceValueFactory::name_value(m_instance, ZRK_ask_token(text)));
}
Values& Values::Point(const double point[3]) { return Add(IM::PointInstanceValueFactory::point_value(m_instance, point)); }
Values& Values::Vector(const double vector[3]) {
    return Add(IM::VectorInstanceValueFactory::vector_value(m_instance, vector));
}
// A tag without an object adds nothing and the chain goes on, so positions in the finished list
// may shift against the input.
Values& Values::Object(tag_t object, OM::Object* owner, bool flag) {
    OM::Object* o = object ? TAG_ask_pointer_of_tag(object) : nullptr;
    if (!o) return *this;
    return Add(IM::ObjectInstanceValueFactory::object_value(owner ? owner : o, o, flag));
}
Values& Values::Adopted(tag_t object, bool flag) {
    OM::Object* o = KLINK_ask_object_to_adopt(object);
    if (!o) return *this;
    return Add(IM::ObjectInstanceValueFactory::object_value(o, o, flag));
}
// Make empties the inner collection, which can then be filled again for the next sublist.
Values& Values::List(Values& inner) { return Add(inner.Make()); }

IM::InstanceValue* Values::Make() {
    IM::InstanceValue* list =
        IM::ListInstanceValueFactory::list_value(m_instance, Count(), m_values.empty() ? nullptr : m_values.data());
    // Cleared only after the factory has returned: the elements now belong to the list, and the
    // destructor must not delete them a second time.
    m_values.clear();
    return list;
}

WorkPartSwitch::WorkPartSwitch(tag_t object) {
    PART_part* part = object ? PART_ask_part_of_object(object) : nullptr;
    // Recorded before the switch, since afterwards the previous work part could no longer be asked
    // for.
    m_previous = CONTEXT_ask_work_part();
    // Without a part, or when it is already the work part, nothing is changed and the destructor
    // has nothing to restore.
    if (part && part != m_previous) {
        CONTEXT_set_work_part_quiet(part);
        m_switched = true;
    }
}

WorkPartSwitch::~WorkPartSwitch() {
    if (m_switched) CONTEXT_set_work_part_quiet(m_previous);
}

void Guarded(void (*body)(const Frame&), const Frame& frame) {
    try {
        body(frame);
    } catch (Error::Exception& e) {
        // A bare throw passes on the original exception. Exceptions of other types are not caught
        // here and also leave the function.
        if (ERROR_should_be_reraised(e.askCode(), e.askKind())) throw;
        e.Acknowledge();
    }
}

bool IsKernelEntity(tag_t entity) {
    // Starts as false, so tag 0 gives false without a kernel call.
    logical is = false;
    if (entity) QG_ENTITY_is(entity, &is);
    return is;
}

bool IsFeature(tag_t object) {
    OM::Object* o = object ? TAG_ask_pointer_of_tag(object) : nullptr;
    return o && OM::IsSubClass(o->GetClassId(), FEATURE_RECORDClassId);
}

tag_t FeatureToBody(tag_t object) {
    if (!IsFeature(object)) return object;
    FEATURE_RECORD* record = static_cast<FEATURE_RECORD*>(TAG_ask_pointer_of_tag(object));
    std::vector<tag_t> bodies = record ? FREC_ask_body_eids(record) : std::vector<tag_t>();
    // A feature without bodies comes back as its own tag, so the result is not certain to be a
    // body.
    return bodies.empty() ? object : bodies.front();
}

// Tries a body reference first, then the body behind a feature or the object itself. Each route
// ends in the same check that the kernel entity exists.
tag_t KernelBodyOf(tag_t object) {
    if (!object) return NULL_TAG;
    OM::Object* o = TAG_ask_pointer_of_tag(object);
    if (!o) return NULL_TAG;
    tag_t kernel = NULL_TAG;
    if (OM::IsSubClass(o->GetClassId(), BREF_referenceClassId)) {
        kernel = BREF_ask_wqtag_of_bref(object);
    } else {
        tag_t body = FeatureToBody(object);
        int type = 0, subtype = 0;
        OBJ_ask_type_and_subtype(body, &type, &subtype);
        // Type and subtype must both match before the topology is asked; otherwise kernel stays
        // NULL_TAG and the result is 0.
        if (type == OBJ_TYPE_SOLID_BODY && subtype == OBJ_SUBTYPE_BODY) kernel = TOPOL_ask_kernel_entity(body);
    }
    return IsKernelEntity(kernel) ? kernel : NULL_TAG;
}

std::vector<tag_t> ListToTags(ZRK_list_s* list) {
    std::vector<tag_t> tags;
    // Popping moves this separate cursor, while the length is taken from the list's own head.
    ZRK_list_s* walk = list;
    int n = KBL_list_length(list);
    for (int i = 0; i < n; ++i) {
        ZRK_value_s* e = KBL_list_pop(&walk);
        tag_t t = NULL_TAG;
        if (e) SHIPZR_ask_zr_object_tag(*e, &t);
        t = t ? FeatureToBody(t) : t;
        // Order is kept and repeats are not removed: two features with the same first body give
        // that tag twice.
        if (t) tags.push_back(t);
    }
    return tags;
}

}  // namespace ZrCall
}  // namespace Ship
}  // namespace Vemo

tag_t SHIPZR_ask_face_of_face_reference(tag_t faceReference) {
    Vemo::OM::Object* o = faceReference ? TAG_ask_pointer_of_tag(faceReference) : nullptr;
    // The class is checked first, so FACEREF_ask_face is asked only about face references.
    if (!o || !Vemo::OM::IsSubClass(o->GetClassId(), Vemo::FACE_REFERENCEClassId)) return NULL_TAG;
    return FACEREF_ask_face(faceReference);
}

Vemo::OM::Object** SHIPZR_zr_list_to_objects(ZRK_list_s* list, int* count) {
    const int n = KBL_list_length(list);
    // The count is stored before the early return, so an empty list reports its length along with
    // the null result; count itself may be null.
    if (count) *count = n;
    if (n <= 0) return nullptr;
    auto** objects = static_cast<Vemo::OM::Object**>(SM_alloc(sizeof(Vemo::OM::Object*) * n));
    ZRK_list_s* walk = list;
    for (int i = 0; i < n; ++i) {
        ZRK_value_s* e = KBL_list_pop(&walk);
        int classId = 0;
        objects[i] = nullptr;
        // A failed lookup may have written to the slot, so it is set back to null.
        if (e && ZR__get_any_object(e, &objects[i], &classId) != 0) objects[i] = nullptr;
    }
    return objects;
}

tag_t* SHIPZR_zr_list_to_tags(ZRK_list_s* list, int* count) {
    const std::vector<tag_t> tags = Vemo::Ship::ZrCall::ListToTags(list);
    // This counts the tags kept, not the list's length: five elements of which two name nothing
    // give 3.
    if (count) *count = static_cast<int>(tags.size());
    if (tags.empty()) return nullptr;
    auto* out = static_cast<tag_t*>(SM_alloc(sizeof(tag_t) * tags.size()));
    std::copy(tags.begin(), tags.end(), out);
    return out;
}

// The table through which the rule engine learns which exports rules may
// call: the functions with the rule frame, and nothing else the library
// exports.
extern "C" __attribute__((visibility("default"))) const char* const* ZRK_rule_functions() {
    // The pointer leads into the live vector and ends at its null entry; it holds only until
    // another function is listed.
    return Vemo::Ship::ZrCall::ruleFunctions().data();
}
