// The host's automation and journaling layer: automation classes, their
// enumerations and structures, the call protocol through which every
// automation call is announced (and journalled), the per-class initialisers a
// module hands over at load, and automatic-test printing.
//
// An automation class ("Features.ShipDesign.DeckBuilder") is known by name.
// A module announces it at load with a FileInitializer (the routine that
// registers the class and the one that tears it down) and, for classes with
// members, a ClassInitializer (its journalled and unjournalled interface
// objects). The class registers itself lazily: JAM_create_class with its
// superclass, its enumerations, print and initialisation functions, property
// accessors and call adapters.
//
// A call: the binding body announces it (JAM_start_call or
// JAM_start_property_call), names its object (JAM_this_ptr, JAM_this) and
// declares every input, result and out parameter with its journal name, runs
// the implementation and ends the call with its result code (JAM_end_call).
// While a journal is being recorded, every outermost call that ends with 0 is
// written to it as one line (vemo/journal.h). A replayed line reaches the
// member through its call adapter, which reads the call's object and argument
// values from a Call record.
#pragma once
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "vemo/text.h"
#include "vemo/types.h"

struct JAM_type_class_s;
struct JAM_type_enum_s;
struct JAM_type_struct_s;

// Host codes of the automation layer and journals (block 740000..740999).
enum {
    JAM_ERR_BASE = 740000,
    JAM_ERR_UNKNOWN_CLASS = 740001,
    JAM_ERR_UNKNOWN_MEMBER = 740002,
    JAM_ERR_UNKNOWN_PROPERTY = 740003,
    JAM_ERR_UNKNOWN_ENUM_MEMBER = 740004,
    JAM_ERR_WRONG_VALUE_KIND = 740005,
    JAM_ERR_UNKNOWN_OBJECT = 740006,
    JAM_ERR_JOURNAL_SYNTAX = 740007,
    JAM_ERR_ARGUMENTS = 740008,
    JAM_ERR_NOT_A_BUILDER = 740009,
    JAM_ERR_JOURNAL_FILE = 740010,
    JAM_ERR_NO_PROPERTY_OWNER = 740011,
    JAM_ERR_NO_WORK_PART = 740012,
    JAM_ERR_WRONG_CLASS = 740013
};

namespace Vemo {
namespace JAM {

class Call;
typedef void (*CallAdapter)(Call& call);
namespace Internal {
struct CallDispatch;
}

// The base of every generated automation interface. Operation 0 of an
// interface returns the class's identifier; the others follow the class's
// member order. The host hands interfaces out by class name and never calls
// them itself.
class IJAInterface {};

// Kinds of values that cross the automation interface.
enum class ValueKind {
    Tag,
    Ptr,
    Enum,
    Int,
    Double,
    Logical,
    Text,
    String,
    Struct,
    IdClass,
    TagArray,
    PtrArray,
    IntArray,
    TextArray,
    StringArray,
    StructArray
};

// One automation call as the host hands it to a member's call adapter: the
// call's object and its argument values by position (the inputs in
// declaration order, then the result, then the out parameters). An input
// read with the wrong accessor, or one the caller did not give, raises
// JAM_ERR_WRONG_VALUE_KIND or JAM_ERR_ARGUMENTS; the base's readers belong to
// a call without inputs and raise JAM_ERR_ARGUMENTS. Results and outs are
// storage that the call owns; the adapter passes their addresses to the
// binding body and stores the body's code with SetResult.
class Call {
public:
    virtual ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    void* Object() const { return m_object; }
    tag_t ObjectTag() const { return m_objectTag; }

    virtual int InInt(int position);
    virtual double InDouble(int position);
    virtual bool InLogical(int position);
    virtual int InEnum(int position, JAM_type_enum_s* enumeration);
    virtual tag_t InTag(int position);
    virtual void* InPtr(int position);
    virtual const TEXT_s* InText(int position);
    virtual const char* InString(int position);
    // Three doubles.
    virtual const double* InStruct(int position);
    virtual int InArrayCount(int position);
    // The one element count of array inputs that share it: the count of the
    // first, which every other must have too (JAM_ERR_ARGUMENTS otherwise).
    int SharedArrayCount(std::initializer_list<int> positions);
    virtual const tag_t* InTagArray(int position);
    virtual const int* InIntArray(int position);
    virtual const TEXT_s* const* InTextArray(int position);
    virtual const double* InStructArray(int position);

    // Zeroed storage of a result or out parameter, at least `size` bytes,
    // kept until the call is destroyed.
    void* Out(int position, std::size_t size);
    template <typename T>
    T* Out(int position) {
        return static_cast<T*>(Out(position, sizeof(T)));
    }
    // The element count of an array result or out parameter.
    int* OutCount(int position);

    void SetResult(int code) { m_result = code; }
    int Result() const { return m_result; }

    // The member the host ran the call as (a journal line's or a program's
    // member by name) and the class that has it; both "" when an adapter was
    // run on the call directly. An adapter that serves several members (the
    // creators of factories) tells them apart by these.
    const std::string& MemberClass() const { return m_memberClass; }
    const std::string& MemberName() const { return m_memberName; }

protected:
    Call(void* object, tag_t objectTag) : m_object(object), m_objectTag(objectTag) {}

private:
    friend struct Internal::CallDispatch;
    struct Slot {
        std::vector<unsigned char> bytes;
        int count = 0;
    };
    Slot& SlotAt(int position);
    void* m_object;
    tag_t m_objectTag;
    int m_result = 0;
    std::vector<Slot> m_slots;
    std::string m_memberClass;
    std::string m_memberName;
};

// Runs a member's call adapter on an object with no inputs (getters): the
// host's own use of property accessors.
class EmptyCall : public Call {
public:
    EmptyCall(void* object, tag_t objectTag) : Call(object, objectTag) {}
};

// A call that a program makes by member name (CallMember): its object and
// the inputs it gives, in the member's declaration order. An input read
// with the wrong accessor, or one not given, raises JAM_ERR_WRONG_VALUE_KIND
// or JAM_ERR_ARGUMENTS, as a journal line with the wrong arguments does.
class ProgramCall : public Call {
public:
    // The object by tag (0 for a call without object).
    explicit ProgramCall(tag_t object);
    ~ProgramCall() override;

    ProgramCall& AddTag(tag_t value);
    ProgramCall& AddTags(std::vector<tag_t> values);
    ProgramCall& AddInt(int value);
    // A copy of the text (null stands for the empty text).
    ProgramCall& AddText(const TEXT_s* value);

    int InInt(int position) override;
    const TEXT_s* InText(int position) override;
    tag_t InTag(int position) override;
    int InArrayCount(int position) override;
    const tag_t* InTagArray(int position) override;

private:
    struct Input {
        ValueKind kind = ValueKind::Int;
        std::vector<tag_t> tags;
        int integer = 0;
        std::string text;
        TEXT_s record{};
    };
    Input& InputAt(int position, ValueKind kind);
    std::vector<Input> m_inputs;
};

// Runs a member (type 0 method, 1 property get, 2 property set) of an
// automation class, or of its nearest superclass that has it, the way a
// replayed journal line reaches it. A journalled call is recorded like any
// other outermost call; an unjournalled one never is. Raises
// JAM_ERR_UNKNOWN_CLASS for a class nobody registered and
// JAM_ERR_UNKNOWN_MEMBER for a member it does not have; otherwise returns
// the member's code (0 for success), its results left in the call
// (Out<T>(position), positions counted after the inputs).
int CallMember(const char* className, int type, const char* member, Call& call, bool journalled);
// The receiver of a call owns what its results and outs hand back: texts
// (TEXT_free), strings and arrays (SM_free). This frees them for a receiver
// that keeps none of them (a replayed journal line, once the objects among
// them are bound), as the call's last run declared them, and clears them.
void ReleaseResults(Call& call);
// Hands the caller a value the call's last run allocated for it (a member
// marks it with JAM_dynamically_set_parameter_attribute and
// JAM_PARAM_ALLOCATED_FOR_CALLER): the value leaves the call, so that
// ReleaseResults no longer frees it, and the caller frees it (SM_free, or
// TEXT_free for a text). `index` counts the parameters in their declaration
// order, -1 is the call's result. Raises JAM_ERR_ARGUMENTS when the last run
// had no such parameter or did not mark it: a value the member did not hand
// over is not the caller's to keep.
void* TakeResult(Call& call, int index);

// One static object per binding source of a module: the class's
// registration routine and its teardown routine. The registration runs the
// first time the class is needed (Initialize, a replayed call, the host
// looking the class up by name).
class FileInitializer {
public:
    typedef void (*InitFn)();
    typedef void (*TermFn)();
    FileInitializer(const char* className, InitFn init, TermFn term);
    ~FileInitializer();
    FileInitializer(const FileInitializer&) = delete;
    FileInitializer& operator=(const FileInitializer&) = delete;

    // Runs the registration routine of the class, if some module announced
    // one; its own flag makes a second run return at once.
    static void Initialize(const char* className);

private:
    std::string m_name;
};

// One static object per automation class with members: its two interface
// implementations, handed out by class name (null for a class without).
class ClassInitializer {
public:
    ClassInitializer(const char* className, IJAInterface* journalled, IJAInterface* unjournalled);
    ~ClassInitializer();
    ClassInitializer(const ClassInitializer&) = delete;
    ClassInitializer& operator=(const ClassInitializer&) = delete;

    static IJAInterface* GetJournalledInterface(const char* className);
    static IJAInterface* GetUnjournalledInterface(const char* className);

private:
    std::string m_name;
};

// Pauses journal recording for its lifetime (defaults that the host sets
// are not journalled).
class JournalPauser {
public:
    JournalPauser();
    ~JournalPauser();
    JournalPauser(const JournalPauser&) = delete;
    JournalPauser& operator=(const JournalPauser&) = delete;
    void AddPause();
    void RemovePause();

private:
    int m_pauses = 0;
};

// The guard of an export (XJA_...): an exception that leaves the binding
// body, which turns only host errors and standard exceptions into codes (an
// Open CASCADE failure that a kernel wrapper missed, an exception of no known
// kind), must not leave the C function. The export makes a guard before it
// runs the body and calls Caught() in a catch-all handler:
//
//     Vemo::JAM::ExportGuard guard;
//     try { return body(...); } catch (...) { return guard.Caught(); }
//
// Caught() gives the filter JAM_wnt_exception the exception's code (a host
// error's own, ERROR_STANDARD_EXCEPTION for a standard exception, the code a
// service's translator gives a library's exception, else ERROR_INTERNAL) and
// the exception. When the filter takes it, the calls the body left open end
// with 65 (a recorded journal notes the failed call with the exception's
// text) and Caught() returns 65; otherwise the exception travels on (a user
// abort). Signals (a segmentation fault, a floating-point trap) are not
// caught: they end the process as they would without the guard.
class ExportGuard {
public:
    ExportGuard();
    ExportGuard(const ExportGuard&) = delete;
    ExportGuard& operator=(const ExportGuard&) = delete;
    // Only inside a handler of the export.
    int Caught();

private:
    std::size_t m_depth;
};

// Automatic-test printing: what the print functions write goes to one text
// buffer, line by line.
class Autotest {
public:
    // Whether the print functions of a class print its properties. Off by
    // default; EnablePrinting("*") switches it on for every class.
    static bool APIPrintEnabled(const char* className);
    static void EnablePrinting(const char* className, bool enabled);
    static int m_objectDetails;
    static int m_subobjectNesting;
    // The printed text since the last call, and clears it.
    static std::string TakeOutput();
};

// What the host holds about an automation class (listings and tests).
// A value of a member as its registration typed it: its journal name and
// its kind in the bindings' notation ("logical", "ptr ScCollector",
// "tag[] Body", "enum Features.ShipDesign.PlateBuilder.RegionOptions").
struct ValueDescription {
    std::string name;
    std::string kind;
};
struct MemberDescription {
    int type = 0;  // 0 method, 1 property get, 2 property set
    std::string name;
    bool typed = false;  // its registration gave its values' kinds
    std::vector<ValueDescription> inputs;   // in declaration order
    std::vector<ValueDescription> results;  // the result, then the out parameters
};
// A property accessor as the class declared it.
struct AccessorDescription {
    std::string property;
    bool isPtr = true;  // JAM_declare_ptr_property_accessor, else the tag one
    int attribute = 0;
    bool flag = false;
};
// A class that a registration looked up: a template class with its
// template and element, a plain class with both empty.
struct LookupDescription {
    std::string name;
    std::string templateName;
    std::string elementName;
};
struct ClassDescription {
    std::string name;
    std::string superclass;
    bool created = false;   // JAM_create_class ran (and no teardown since)
    bool isTemplate = false;
    std::string templateName;
    std::string elementName;
    std::string objectClass;  // the object-manager class its objects are of ("" when it names none)
    bool hasPrintFunction = false;
    bool hasInitialisationFunction = false;
    std::vector<std::string> interfaces;
    std::vector<MemberDescription> members;   // call adapters, in declaration order
    std::vector<std::string> ptrAccessors;   // property accessors, in declaration order
    std::vector<std::string> tagAccessors;
    std::vector<AccessorDescription> accessors;  // both kinds, in declaration order
    // What the class's registration looked up before it created the class,
    // in call order, when it ran through the class's file initializer
    // (registrations it set off in between keep their own); empty for a
    // class that registered itself by its first call.
    std::vector<LookupDescription> lookups;
    std::vector<std::string> structs;
    std::vector<std::string> enums;
};

// Declares an automation class whose objects are no object-manager objects
// (data the host keeps in plain memory). `isLive` tells whether a pointer is
// a live object of the class. Such objects have no tag: a journal cannot name
// them, calls record them as null, and a pointer that is no live object of
// the class is refused with JAM_ERR_WRONG_CLASS instead of being read as an
// object-manager object.
void RegisterPlainClass(const char* className, bool (*isLive)(const void* object));

// Null for a class the host does not know at all.
JAM_type_class_s* AskClass(const char* name);
ClassDescription DescribeClass(const char* name);
// Every class the host knows (looked up, created or announced), by name.
std::vector<std::string> AskClassNames();
// Whether `name` is `ancestor` or one of its subclasses (superclass chain,
// then a template class's template).
bool IsKindOf(const char* name, const char* ancestor);
// The members of an enumeration in the order they were added.
std::vector<std::pair<std::string, int>> AskEnumMembers(const char* name);
// Creator method names registered for a class, in registration order.
std::vector<std::string> AskCreatorMethods(const char* creatorClass);
// Whether a module announced the class (FileInitializer).
bool HasFileInitializer(const char* className);

// The automation class the host last learnt for an object (its creation
// result, a call's object, an initialisation): "" when unknown. It is
// forgotten when the object is gone for good, once no call is in progress.
std::string AskObjectClass(tag_t object);
void SetObjectClass(tag_t object, const char* className);

// The adapter of a member (type 0 method, 1 get, 2 set) of the class or of
// its nearest superclass that has it; null when none has.
CallAdapter FindMember(const char* className, int type, const char* member, std::string* foundIn = nullptr);

// Runs a property accessor (the getter of a pointer or tag property) on an
// object and returns the object it yields (0 when none). Raises the code the
// getter returns.
void* CallPointerAccessor(CallAdapter adapter, void* object);
tag_t CallTagAccessor(CallAdapter adapter, void* object);

}  // namespace JAM
}  // namespace Vemo

// ---- Registration ------------------------------------------------------------
JAM_type_class_s* JAM_lookup_or_create_class(const char* name);
JAM_type_class_s* JAM_lookup_or_create_template_class(const char* name, const char* templateName,
                                                      const char* elementName);
// The earlier form: a template class named by its own name over the template
// ("BulkHeadListItemBuilderList" of "ObjectList") that names no item class.
// An element an earlier look-up gave the class stays.
JAM_type_class_s* JAM_lookup_or_create_template_class(const char* name, const char* templateName);
JAM_type_struct_s* JAM_lookup_struct(const char* name);
JAM_type_enum_s* JAM_lookup_or_create_enum(const char* name, int size);
// The earlier form of enumeration creation: creates the enumeration, or
// answers the handle of the one created under the name before (its size
// stays). Members added to it again are added only where missing
// (JAM_add_enum_member never doubles a member).
JAM_type_enum_s* JAM_create_enum(const char* name, int size);
void JAM_add_enum_member(JAM_type_enum_s* enumeration, const char* member, int value);
JAM_type_class_s* JAM_create_class(const char* name, const char* superclass);
void JAM_destroy_class(const char* name, const char* superclass);
// The object-manager class whose objects the automation class stands for:
// objects the host hands to the class's members (a journal's
// Class(object), a program's call by class name, a property read or write,
// an object argument) must be of it or of a subclass.
void JAM_declare_object_class(JAM_type_class_s* cls, const char* objectClassName);

typedef void (*JAM_print_fn_t)(const tag_t* tag, const char* label, int flags);
typedef void (*JAM_initialisation_fn_t)(tag_t tag, bool force);
void JAM_test_register_print_fn(const char* className, JAM_print_fn_t print);
void JAM_test_register_custom_print_fn(const char* className, JAM_print_fn_t print);
// The custom print function registered for the class itself (null when none)
// and the option the host holds for its custom printing (0 unless set). A
// print function that finds a custom one prints its own dump only while the
// option is 0, and calls the custom one in every case.
JAM_print_fn_t JAM_test_get_custom_print_fn(const char* className);
int JAM_test_get_custom_print_option(const char* className);
void JAM_test_set_custom_print_option(const char* className, int option);
void JAM_register_initialisation_function(const char* className, JAM_initialisation_fn_t init);
void JAM_declare_ptr_property_accessor(JAM_type_class_s* cls, const char* property, Vemo::JAM::CallAdapter adapter,
                                       int attribute, bool flag);
// The earlier form, with no method attribute: the accessor has attribute 0.
void JAM_declare_ptr_property_accessor(JAM_type_class_s* cls, const char* property, Vemo::JAM::CallAdapter adapter,
                                       bool flag);
void JAM_declare_tag_property_accessor(JAM_type_class_s* cls, const char* property, Vemo::JAM::CallAdapter adapter,
                                       int attribute, bool flag);
// How a replayed call reaches a member: type 0 method, 1 property get, 2
// property set.
void JAM_declare_call_adapter(JAM_type_class_s* cls, int type, const char* member, Vemo::JAM::CallAdapter adapter);
// The same with the kinds of the member's values, for listings
// (DescribeClass): `inputs` and `results` (the result, then the out
// parameters) are lists of JOURNAL:KIND items separated by ';' ("" for
// none), KIND in the bindings' notation. Raises JAM_ERR_ARGUMENTS for an
// item without its journal name or its kind, before anything is declared.
// Declaring the adapter again without kinds keeps the kinds declared.
void JAM_declare_call_adapter(JAM_type_class_s* cls, int type, const char* member, Vemo::JAM::CallAdapter adapter,
                              const char* inputs, const char* results);
void JAM_add_interface(JAM_type_class_s* cls, const char* interfaceName);
void JAM_register_creator_method_name(const char* creatorClass, const char* method);
// A creator method whose object a library's exported factory makes (a
// library that has no creator functions of its own hands its factories over
// this way). The method becomes a member of `creatorClass` that journals and
// programs call like any creator:
//   $b = Features.FeatureCollection(@work).CreateBulkHeadsBuilder()
// calls `factory` with the tag of the part the collection stands for and
// hands out the object it returns as an object of `resultClass` (an
// automation class name), initialised as a creator's new object is. A
// factory that raises fails the call with its code; one that returns null
// fails it with ERROR_NULL_PTR (nothing is bound). A second registration of the method
// replaces the first, as a second call adapter does. The method is recorded
// as a creator method (AskCreatorMethods) only by
// JAM_register_creator_method_name.
typedef void* (*JAM_creator_factory_t)(tag_t part);
void JAM_register_creator_method_factory(const char* creatorClass, const char* method, const char* resultClass,
                                         JAM_creator_factory_t factory);
// Drops the registration (a library calls it when it unloads): the class no
// longer has the member. A method that has no factory is left alone.
void JAM_unregister_creator_method_factory(const char* creatorClass, const char* method);
const char* JAM_ask_class_name(const JAM_type_class_s* cls);

// ---- Calls ------------------------------------------------------------------
void JAM_start_call(JAM_type_class_s* cls, const char* method, Vemo::JAM::CallAdapter adapter);
void JAM_start_property_call(JAM_type_class_s* cls, int type, const char* property, Vemo::JAM::CallAdapter adapter);
void JAM_set_method_attributes(int attributes);
// The attribute a member gives one of its parameters while it runs.
enum { JAM_PARAM_ALLOCATED_FOR_CALLER = 1 };
// Inside an automation call, from the member's implementation: gives the
// call's parameter at `index` (declaration order, -1 the result) the
// attribute. JAM_PARAM_ALLOCATED_FOR_CALLER says the member allocated the
// value for its caller, who may take it (Vemo::JAM::TakeResult) instead of
// letting the call free it. Outside any call nothing happens: a direct caller
// owns what the member returns. Raises JAM_ERR_ARGUMENTS for an index the
// call has not declared and for an unknown attribute.
void JAM_dynamically_set_parameter_attribute(int index, int attribute);
void JAM_this_ptr(const void* object);
void JAM_this(tag_t object);

// Inputs: the address of the value (for a pointer, the address of the
// pointer variable), and the journal name.
void JAM_in_tag(JAM_type_class_s* cls, const tag_t* value, const char* name);
void JAM_in_ptr(JAM_type_class_s* cls, const void* value, const char* name);
void JAM_in_enum(JAM_type_enum_s* enumeration, const int* value, const char* name);
void JAM_in_int(const int* value, const char* name);
void JAM_in_double(const double* value, const char* name, int attribute);
void JAM_in_logical(const bool* value, const char* name);
void JAM_in_utf8_string(const TEXT_s* text, const char* name);
void JAM_in_string(const char* text, const char* name);
void JAM_in_struct(JAM_type_struct_s* structure, const void* value, const char* name);
void JAM_in_idclass(const int* value, const char* name);
void JAM_in_tag_array(JAM_type_class_s* cls, int count, const tag_t* values, const char* name);
void JAM_in_int_array(int count, const int* values, const char* name);
void JAM_in_utf8_string_array(int count, const TEXT_s* const* values, const char* name);
void JAM_in_struct_array(JAM_type_struct_s* structure, int count, const void* values, const char* name);

// Results and outs: the location the call fills.
void JAM_result_tag(JAM_type_class_s* cls, tag_t* out, const char* name);
void JAM_result_ptr(JAM_type_class_s* cls, void* out, const char* name);
void JAM_result_enum(JAM_type_enum_s* enumeration, int* out, const char* name);
void JAM_result_int(int* out, const char* name);
void JAM_result_double(double* out, const char* name);
void JAM_result_logical(bool* out, const char* name);
void JAM_result_utf8_string(TEXT_s** out, const char* name);
void JAM_result_string(char** out, const char* name);
void JAM_result_struct(JAM_type_struct_s* structure, void* out, const char* name);
void JAM_result_idclass(int* out, const char* name);
void JAM_result_tag_array(JAM_type_class_s* cls, int* count, tag_t** out, const char* name);
void JAM_result_ptr_array(JAM_type_class_s* cls, int* count, void* out, const char* name);
void JAM_result_string_array(int* count, char*** out, const char* name);
void JAM_result_utf8_string_array(int* count, TEXT_s*** out, const char* name);
void JAM_out_tag_array(JAM_type_class_s* cls, int* count, tag_t** out, const char* name, int attribute);
void JAM_out_int_array(int* count, int** out, const char* name, int attribute);
void JAM_out_utf8_string_array(int* count, TEXT_s*** out, const char* name, int attribute);

void JAM_end_of_arguments();
void JAM_AssociateTemplateTypeClass(const void* object, JAM_type_class_s* cls);
// Whether the exception of this code must leave the binding body instead of
// becoming its result: user aborts always do. A true answer ends the call.
bool JAM_had_exception(int code);
void JAM_end_call(int code);
// The filter of an export's guard (Vemo::JAM::ExportGuard): true when the
// guard handles the exception (the export then returns 65), false when it
// must travel on. `code` is the exception's code, `information` points to
// the std::exception_ptr of the exception. A code the host wants raised again
// (a user abort) travels on; every other exception is taken, and what it was
// goes to the system log (note 65 with the exception's text).
bool JAM_wnt_exception(unsigned int code, void* information);

// ---- Defaults ----------------------------------------------------------------
// Runs the initialisation functions of the builder's sub-objects reached
// through the class's property accessors (superclasses included).
void JAM_traverse_builder_objects(JAM_type_class_s* cls, tag_t builder, bool force);
// Sets an attribute by path ("Offset", "Offset.Value") from its text through
// the property owners. Raises for an unknown path or a text of the wrong kind.
void JAM_set_named_attribute_value(void* object, const char* path, const char* value);
// Runs the initialisation function of the object's class (defaults of a new
// builder): the host calls it when a creator makes a builder.
void JAM_initialise_object(tag_t object, const char* className, bool force);

// ---- Automatic-test printing -------------------------------------------------
// Prints an object through its class's print function.
void JAM_test_print_object(tag_t object, const char* label);
void JAM_test_print_tag_start(tag_t tag, const char* label, int flags);
void JAM_test_print_tag_end();
void JAM_test_print_tag_of_class(tag_t tag, const char* classShortName, const char* label, int flags);
void JAM_test_print_subobjects_of_object(const tag_t* tag, const char* label, int flags);
void JAM_test_print_call_custom_print_fn(const tag_t* tag, const char* label, const char* className);
void JAM_test_print_method_start(const char* method);
void JAM_test_print_method_end(const char* method);
void JAM_test_print_error(const char* method, int code);
void JAM_test_print_param_object(tag_t tag, const char* name, const char* className, int flags);
void JAM_test_print_param_ptr(const void* pointer, const char* name, const char* className, int flags);
void JAM_test_print_param_int(int value, const char* name, int flags);
void JAM_test_print_param_double(double value, const char* name, int type);
// A text ("null" for none), a logical, an enumeration member given as
// "<Enum>.<Member>", and an enumeration value that is no member of its
// enumeration (printed with its number, marked invalid).
void JAM_test_print_param_text(const TEXT_s* value, const char* name, int type);
void JAM_test_print_param_logical(bool value, const char* name, int type);
void JAM_test_print_param_enum(const char* member, const char* name, int type);
void JAM_test_print_param_invalid_enum(int value, const char* name, int type);
void JAM_test_print_struct_start(const char* structName, int flags);
void JAM_test_print_struct_end(const char* structName, int flags);

// Property printers: the host calls the getter with the object of the tag.
typedef int (*JAM_int_getter_t)(const void* object, int* value);
typedef int (*JAM_double_getter_t)(const void* object, double* value);
typedef int (*JAM_logical_getter_t)(const void* object, bool* value);
typedef int (*JAM_tag_getter_t)(const void* object, tag_t* value);
typedef int (*JAM_text_getter_t)(const void* object, TEXT_s** value);
typedef int (*JAM_string_getter_t)(const void* object, char** value);
void JAM_test_print_enum_prop(const char* method, tag_t tag, JAM_type_enum_s* enumeration, JAM_int_getter_t getter,
                              const char* name, const char* enumShortName);
void JAM_test_print_object_prop(const char* method, tag_t tag, JAM_tag_getter_t getter, const char* name,
                                const char* className);
void JAM_test_print_int_prop(const char* method, tag_t tag, JAM_int_getter_t getter, const char* name);
void JAM_test_print_double_prop(const char* method, tag_t tag, JAM_double_getter_t getter, const char* name);
void JAM_test_print_logical_prop(const char* method, tag_t tag, JAM_logical_getter_t getter, const char* name);
void JAM_test_print_text_prop(const char* method, tag_t tag, JAM_text_getter_t getter, const char* name);
void JAM_test_print_string_prop(const char* method, tag_t tag, JAM_string_getter_t getter, const char* name);
