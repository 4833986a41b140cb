// What every rule-callable function of the module shares: its calling frame
// (the calling instance, the argument handle and the result slot), reading
// arguments by the kind they must have, building instance values and lists,
// handing the finished value to the engine, switching the work part for the
// length of a call, and the trap that turns a host or kernel error into the
// function's preset result.
//
// An argument is only ever read as the kind it has: a reader that is handed
// another kind answers false (or null) and the function keeps its preset.
#pragma once
#include <vector>

#include "vemo/rule.h"
#include "vemo/rule_value.h"
#include "vemo/types.h"

namespace Vemo {
class PART_part;
namespace Ship {
namespace ZrCall {

class Frame {
public:
    Frame(IM::Instance* instance, void* arguments, ZRK_value_s* result)
        : m_instance(instance), m_arguments(arguments), m_result(result) {}

    IM::Instance* Instance() const { return m_instance; }
    // The engine's record at a 1-based position (null past the last).
    const ZRK_value_s* Arg(int position) const;
    // The kind at a position without the owner flag; ZRK_KIND_NONE past the last.
    int Kind(int position) const;

    // A number: kind 12, or an integer taken as its number.
    bool Number(int position, double* value) const;
    // An integer: kind 7.
    bool Integer(int position, int* value) const;
    // A boolean: kind 3 (an integer counts as true when non-zero).
    bool Boolean(int position, bool* value) const;
    // The text of a string (kind 15); null for another kind.
    const char* String(int position) const;
    bool Point(int position, double point[3]) const;
    bool Vector(int position, double vector[3]) const;
    // The list of a list value (kind 8): true with its first cell (null for
    // the empty list); false for another kind.
    bool List(int position, ZRK_list_s** list) const;
    // The host object of an object or instance value; false when there is none.
    bool Object(int position, OM::Object** object, int* classId) const;
    // The tag of an object or instance value (0 for another kind or none).
    tag_t Tag(int position) const;

    // Hands an instance value to the engine: converted into the slot, then
    // deleted. A null value leaves the slot alone.
    void Set(IM::InstanceValue* value) const;
    void SetEmptyList() const;
    void SetBoolean(bool value) const;
    // A host copy of the text (null writes the constant empty text).
    void SetString(const char* text) const;
    // A string value made by the engine's factory.
    void SetStringValue(const char* text) const;
    void SetNumber(double value) const;
    void SetInteger(int value) const;
    void SetVector(const double vector[3]) const;

private:
    IM::Instance* m_instance;
    void* m_arguments;
    ZRK_value_s* m_result;
};

// Element values of a list under construction; deleted unless made into a
// list.
class Values {
public:
    explicit Values(IM::Instance* instance) : m_instance(instance) {}
    ~Values();
    Values(const Values&) = delete;
    Values& operator=(const Values&) = delete;

    Values& Add(IM::InstanceValue* value);
    Values& Number(double value);
    Values& Integer(int value);
    Values& Boolean(bool value);
    Values& String(const char* text);
    Values& Name(const char* text);
    Values& Point(const double point[3]);
    Values& Vector(const double vector[3]);
    // An object value of the host object of the tag, owned by `owner` (the
    // object itself when null); nothing is added for tag 0 or a dead tag.
    Values& Object(tag_t object, OM::Object* owner = nullptr, bool flag = false);
    // The value of the rule object adopted for the tag; nothing is added when
    // no object can be adopted.
    Values& Adopted(tag_t object, bool flag = false);
    // A list of the values gathered so far (taken over).
    Values& List(Values& inner);
    int Count() const { return static_cast<int>(m_values.size()); }
    // The list value; the elements are taken over.
    IM::InstanceValue* Make();

private:
    IM::Instance* m_instance;
    std::vector<IM::InstanceValue*> m_values;
};

// Makes the part of an object the work part, quietly, and restores the
// previous work part when it ends.
class WorkPartSwitch {
public:
    explicit WorkPartSwitch(tag_t object);
    ~WorkPartSwitch();
    WorkPartSwitch(const WorkPartSwitch&) = delete;
    WorkPartSwitch& operator=(const WorkPartSwitch&) = delete;

private:
    PART_part* m_previous = nullptr;
    bool m_switched = false;
};

// Puts a function into the table of rule-callable functions that the
// library offers the rule engine (ZRK_RULE_FUNCTION_TABLE); the engine calls
// no other name. Called as each function's definition is initialised.
bool ListRuleFunction(const char* name);

// Runs the body of a function: a host or kernel error it raises is
// acknowledged and the result keeps what the body wrote before (its preset);
// errors that must reach the user (aborts) go on up.
void Guarded(void (*body)(const Frame&), const Frame& frame);

// The kernel body a tag stands for: a body reference's kernel body, a
// feature's first body's, a body's own, or a kernel body tag itself; 0 when
// there is none or it is no live kernel entity.
tag_t KernelBodyOf(tag_t object);
// Whether the tag is a feature record.
bool IsFeature(tag_t object);
// The first body of a feature, the tag itself for anything else.
tag_t FeatureToBody(tag_t object);
// Whether a kernel tag is a live kernel entity.
bool IsKernelEntity(tag_t entity);
// The objects of a rule list as tags: features with bodies give their first
// body; values that name nothing are left out.
std::vector<tag_t> ListToTags(ZRK_list_s* list);

}  // namespace ZrCall
}  // namespace Ship
}  // namespace Vemo

// The resolution steps every rule function shares, exported undecorated for
// rule libraries written in C beside the module's own. Arrays are host memory
// the caller frees (SM_free).
extern "C" {
// The host face a face reference names; 0 for another object or when the
// face is gone.
__attribute__((visibility("default"))) tag_t SHIPZR_ask_face_of_face_reference(tag_t faceReference);
// Every element of a rule list as its host object (ZR__get_any_object), one
// slot per element, null where an element names none; *count is the list's
// length. Null for an empty list.
__attribute__((visibility("default"))) Vemo::OM::Object** SHIPZR_zr_list_to_objects(ZRK_list_s* list, int* count);
// The tags of a rule list's objects (SHIPZR_ask_zr_object_tag): a feature
// with bodies gives its first body; elements that name nothing are left out.
// Null when none is left.
__attribute__((visibility("default"))) tag_t* SHIPZR_zr_list_to_tags(ZRK_list_s* list, int* count);
}

// Declares a rule-callable function and its body: the exported C symbol runs
// the body in the trap, and is listed as rule-callable.
#define SHIPZR_FUNCTION(name)                                                                                  \
    static void name##_body(const Vemo::Ship::ZrCall::Frame& call);                                           \
    [[maybe_unused]] static const bool name##_listed = Vemo::Ship::ZrCall::ListRuleFunction(#name);           \
    extern "C" __attribute__((visibility("default"))) void name(Vemo::IM::Instance* instance, void* arguments, \
                                                                 ZRK_value_s* result) {                        \
        Vemo::Ship::ZrCall::Guarded(name##_body, Vemo::Ship::ZrCall::Frame(instance, arguments, result));       \
    }                                                                                                          \
    static void name##_body(const Vemo::Ship::ZrCall::Frame& call)
