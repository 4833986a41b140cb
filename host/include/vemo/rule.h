// The rule language: per part an instance manager holding a tree of rule
// instances under the root ("root:" or "Root:"), the classes they are made
// of, evaluation of their rules, child rules, and the calling side of
// rule-callable functions.
//
// Instances are object-manager objects of their part: they are stored in its
// file and undone with it. A value that names a host object holds it as a
// tag reference of the instance, so it follows the object through saving and
// loading. Knowledge links (vemo/klink.h) tie host objects to instances:
// the objects a class makes (below) and those programs link.
//
// Classes come from rule files ("*.rules" in the folders of the environment
// variable KEELFORM_RULE_PATH, separated by ':') and from the host's own
// classes. The line format (one statement a line, '#' starts a comment):
//   class NAME                           starts a class; `end` closes it
//   parameter NAME [= VALUE]             a parameter, with a default value
//   rule NAME = VALUE                    a literal (vemo/rule_value.h syntax)
//   rule NAME = rule OTHER               the value of another rule or parameter
//   rule NAME = child CLASS(P = ARG, ...)  a child instance made with the instance
//   rule NAME = call FUNCTION(ARG, ...)  the result of a function
//   feature                              each instance drives a rule-language
//                                        feature of its part (vemo/klink.h)
// An ARG is a literal or `rule OTHER`. A function is one of the built-ins
// (`ids_types(LIST)`, `ids_sizes(LIST)`: the distinct texts before the first
// '_' of the first elements of a list of records, and per such type the list
// of texts after it; `nth(LIST, N)`: the element at position N, from 1;
// `count(LIST)`: the number of elements of a list; `frame_numbers(ROWS)`: 1
// to the end frame of the last row of a list of frame rows {end frame,
// spacing}) or a function a registered library offers as rule-callable by
// that name. A child of the host's class zan_expression is an expression of
// the part, one of zan_datum_plane (origin, normal, offset) a datum-plane
// feature through origin + offset * normal, one of zan_reference_set (name)
// the part's reference set of that name: made once the instance above holds
// its parameters, edited by its redefinition (host/rule/README.md).
// There are no operators, conditions or loops. Names of classes, rules,
// parameters and instances compare without regard to letter case. A file with
// an error defines no class; the error names the file and the line.
//
// A rule's value is kept until the parameters of an instance it read change
// (or an undo runs).
#pragma once
#include <string>
#include <vector>

#include "vemo/om_attribute.h"
#include "vemo/om_vla.h"
#include "vemo/rule_value.h"
#include "vemo/text.h"

namespace Vemo {
class PART_part;
struct InstanceAccess;
struct InstanceValueAccess;

namespace IM {

class InstanceManager;

class Instance : public OM::TaggedObject {
public:
    const char* AskName() const { return m_name.GetChars() ? m_name.GetChars() : ""; }
    const char* AskClassName() const { return m_className.GetChars() ? m_className.GetChars() : ""; }
    // The parent instance (null for the root).
    Instance* AskParent() const;
    InstanceManager* AskManager() const;
    // "root:a:b:" (the root's is "root:").
    std::string AskNameChain() const;
    // The host object of the instance's first knowledge link (NULL_TAG when
    // it has none).
    tag_t AskObject() const;
    // Calls `visit` with the object of every knowledge link of the instance
    // and of its child instances, depth first.
    void VisitObjects(void (*visit)(tag_t object, void* client), void* client) const;

    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    Instance(int classId, void* context) : TaggedObject(classId, context) {}
    ~Instance() override;

private:
    friend struct Vemo::InstanceAccess;
    OM::Utf8String m_name;
    OM::Utf8String m_className;
    OM::TagVla* m_children = nullptr;       // two-way
    OM::Utf8StringVla* m_paramNames = nullptr;
    OM::Utf8StringVla* m_paramValues = nullptr;  // value texts
    OM::TagVla* m_objects = nullptr;        // two-way: the host objects of the values, in order
    tag_t m_parent = NULL_TAG;              // two-way
    tag_t m_manager = NULL_TAG;             // two-way
};

class InstanceManager : public OM::TaggedObject {
public:
    Instance* AskRoot() const;
    int AskObjectNum() const { return m_objectNum; }

    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    InstanceManager(int classId, void* context) : TaggedObject(classId, context) {}
    ~InstanceManager() override;

private:
    friend struct Vemo::InstanceAccess;
    tag_t m_part = NULL_TAG;  // two-way
    tag_t m_root = NULL_TAG;  // two-way
    int m_objectNum = 0;
};

// A value made by a rule-callable function for the engine (the factories
// below). The function converts it (ZRK_convert_value) and deletes it with
// OM_delete_object.
class InstanceValue : public OM::Object {
public:
    // The value's kind (ZRK_KIND_...).
    int AskKind() const;
    // The 16 numbers of a frame (rows of its 4x4 matrix); false for another
    // kind.
    bool AskFrame(double matrix[16]) const;

    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    InstanceValue(int classId, void* context) : Object(classId, context) {}
    ~InstanceValue() override;

private:
    friend struct Vemo::InstanceValueAccess;
    void* m_value = nullptr;  // the engine's value
};

struct NumberInstanceValueFactory {
    static InstanceValue* number_value(Instance* instance, double value);
};
struct IntegerInstanceValueFactory {
    static InstanceValue* integer_value(Instance* instance, double value);
};
struct BooleanInstanceValueFactory {
    static InstanceValue* boolean_value(Instance* instance, bool value);
};
struct StringInstanceValueFactory {
    static InstanceValue* string_value(Instance* instance, const char* text);
};
struct NameInstanceValueFactory {
    static InstanceValue* name_value(Instance* instance, const ZRK_token_s* token);
};
struct PointInstanceValueFactory {
    static InstanceValue* point_value(Instance* instance, const double point[3]);
};
struct VectorInstanceValueFactory {
    static InstanceValue* vector_value(Instance* instance, const double vector[3]);
};
struct ObjectInstanceValueFactory {
    // `owner` is the object itself or the calling instance; the flag marks
    // the value as held for the owner only (the engine keeps it either way).
    static InstanceValue* object_value(OM::Object* owner, OM::Object* object, bool flag);
};
struct ListInstanceValueFactory {
    // Takes the element values over (they are deleted with the list value).
    static InstanceValue* list_value(Instance* instance, int count, InstanceValue** values);
};

extern int InstanceClassId;
extern int InstanceManagerClassId;
extern int InstanceValueClassId;

}  // namespace IM
}  // namespace Vemo

// ---- Instance managers --------------------------------------------------------
// The instance manager of the part whose tag is given; null until the part's
// first instance is made.
Vemo::IM::InstanceManager* IM_ask_instance_manager(tag_t part);
// The object number grows by one per call (the bridge counts its child rules).
void KBL_increment_object_num(Vemo::IM::InstanceManager* manager);

// ---- Evaluation -----------------------------------------------------------------
// Every operation answers 0 or an engine code and records a failure in the
// engine's error state, which stays until KBL_clear_error.
//
// The value of a name chain: an instance chain gives the instance, a rule or
// parameter chain its value (a new record, KBL_free_value). A rule that has
// no value (a parameter without value or default, a function that left its
// result alone) gives 0 and null.
int KBL_evaluate_rule_to_value(Vemo::IM::InstanceManager* manager, const TEXT_s* rule, ZRK_value_s** value);
// The element of the list a name chain gives whose first item is the string
// `key` (compared exactly; the first such element), as a new record
// (KBL_free_value); 0 and null when the list holds none or the chain gives no
// list. Only that element is copied out: the list stays with the engine,
// which keeps an index of its elements' keys while it keeps the list.
int KBL_evaluate_list_element(Vemo::IM::InstanceManager* manager, const TEXT_s* rule, const char* key,
                              ZRK_value_s** element);
// The value of a name chain as its text (TEXT_free); null for no value.
int KBL_evaluate_rule(Vemo::IM::InstanceManager* manager, const TEXT_s* rule, TEXT_s** result);
// The host object and the instance a chain names: for an instance its
// linked object, for a rule holding a host object that object (instance 0).
int KBL_ask_tag_from_name(Vemo::IM::InstanceManager* manager, const TEXT_s* rule, tag_t* object, tag_t* instance);
// The instances of a class (letter case ignored) in tree order; the array is
// host memory (SM_free), null when there are none.
int KBL_ask_instances_of_class(Vemo::IM::InstanceManager* manager, const char* ruleClass, int* count,
                               Vemo::IM::Instance*** instances);
// The class of the instance a chain names (TEXT_free); null when it names
// none.
TEXT_s* KBL_ask_instance_class(Vemo::IM::InstanceManager* manager, const TEXT_s* rule);
// The instance a chain names, or null.
Vemo::IM::Instance* KBL_ask_part_from_name_chain(Vemo::IM::InstanceManager* manager, const char* chain);
// The instance's name chain as the engine keeps it: the text stays valid for
// the rest of the session (null for no instance).
const char* KBL_ask_name_chain(const Vemo::IM::Instance* instance);
// The names of the parameters the instance holds as it was given them, in
// that order: the defaults of its class, which stand in for a parameter not
// given, are not among them.
std::vector<std::string> KBL_ask_instance_parameter_names(const Vemo::IM::Instance* instance);

// The engine's error state: the code (0 when clear) and its message.
int KBL_ask_error(std::string* message);
void KBL_clear_error();
// Sets the error state: a conversion function (vemo/klink.h) that answers a
// code says with it why, so that the caller reports its own message.
void KBL_set_error(int code, const char* message);

// ---- Child rules -------------------------------------------------------------------
// Makes (or redefines) the instance `name` of the class under the parent
// chain in the part, with parameter values given as value texts. A first
// instance of a part makes its instance manager and root. Re-creating a child
// redefines it: the given parameters are set and the others kept while the
// class stays; another class starts it afresh. Every text is checked before
// anything is made: unknown parent, class or parameter, an unparsable value
// or a bad name give an engine code and leave the model as it was.
// `new_name` (may be null) receives the instance's name (TEXT_free).
int KBL_create_child_rule(tag_t part, const TEXT_s* parent, const TEXT_s* name, const TEXT_s* ruleClass, int count,
                          const TEXT_s* const* names, const TEXT_s* const* values, TEXT_s** new_name);

// ---- Classes ---------------------------------------------------------------------
// The names of the classes that may be offered, sorted: the rule files' and
// the host's own, without the excluded classes (vemo/rule_registry.h).
std::vector<std::string> KBL_ask_class_names();
bool KBL_class_exists(const char* ruleClass);
// The errors of the rule files read ("file:line: message"), in reading order.
std::vector<std::string> KBL_ask_rule_file_errors();
// Reads the rule files again (also done when KEELFORM_RULE_PATH or the
// excluded folders change).
void KBL_reload_rule_files();

// ---- Rule-callable functions ---------------------------------------------------------
// A function the rules call by name: the calling instance, the argument list
// (a handle for zrk_getArg only) and the result slot to fill.
typedef void (*ZRK_function_t)(Vemo::IM::Instance* instance, void* arguments, ZRK_value_s* result);
// The table of a library's rule-callable functions: an exported function of
// this name and type that answers the names, null-terminated; the names stay
// valid as long as the library is loaded.
#define ZRK_RULE_FUNCTION_TABLE "ZRK_rule_functions"
extern "C" typedef const char* const* (*ZRK_rule_function_table_t)();
// Registers a library (a dlopen handle) whose rule-callable functions the
// rules may call; searched in registration order. The same handle twice is
// kept once. A library names its rule-callable functions in a table it
// exports (ZRK_RULE_FUNCTION_TABLE); only a name in that table that the
// library itself defines is called, never another export of it (a function
// of another signature would be called with the rule frame) nor what the
// libraries it depends on export. A library without the table offers none.
void ZRK_register_function_library(void* handle);
void ZRK_unregister_function_library(void* handle);
// The argument at a 1-based position (null past the last); the engine keeps
// it.
ZRK_value_s* zrk_getArg(int unused, int position, Vemo::IM::Instance* instance, void* arguments);

// Wraps a record for the part's engine (the frame reader asks its numbers).
Vemo::IM::InstanceValue* ZRK_create_value(tag_t part, const ZRK_value_s* value);
// The rule value of an instance value: kind word (with the owner flag) and a
// payload of its own, which the receiver of the record takes over.
ZRK_value_s ZRK_convert_value(const Vemo::IM::InstanceValue* value);
// The host object of an object or instance value (for an instance, the object
// of its link) and its class; non-zero when there is none (another kind, a
// dead tag, an object not in the part its reference names).
int ZR__get_any_object(const ZRK_value_s* value, Vemo::OM::Object** object, int* classId);
// A new object value (owning record) of the object.
ZRK_value_s* ZR__create_object_value(tag_t object);
// The text by which a rule designates the object: hostpointer(<tag>), or
// with partDependent hostpointer(<tag>, "<part name>") (host memory).
char* ZR_get_hostpointer_rule_text(tag_t object, bool partDependent);
// The full name of a file a rule names, found in the KEELFORM_RULE_PATH
// folders (host memory), null when none holds it. A name that would leave
// the folders, or a file that a link inside a folder leads out of, raises
// ERROR_PATH_OUTSIDE_BASE.
char* ZR_get_filename(const char* name);
