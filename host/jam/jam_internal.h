// The automation layer's own data: the class registry and the stack of
// calls in progress, shared by the registry, the call protocol, the journals
// and the property mapper.
#pragma once
#include <unordered_set>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "vemo/error.h"
#include "vemo/jam.h"

namespace Vemo {

class JAX_BASE_BUILDER;
class PART_part;
class FEATURE_RECORD;
}


struct JAM_type_enum_s {
    std::string name;
    int size = 4;
    std::vector<std::pair<std::string, int>> members;
    // The member of a value; null when none has it.
    const std::string* NameOf(int value) const;
    // False when no member has the name.
    bool ValueOf(const std::string& member, int* value) const;
};

struct JAM_type_struct_s {
    std::string name;
};

struct JAM_type_class_s {
    struct Member {
        int type;
        std::string name;
        Vemo::JAM::CallAdapter adapter;
        bool typed = false;
        std::vector<Vemo::JAM::ValueDescription> inputs, results;
    };
    struct Accessor {
        std::string property;
        Vemo::JAM::CallAdapter adapter;
        bool isPtr;
        int attribute;
        bool flag;
    };
    std::string name;
    std::string superclass;
    // The object-manager class whose objects the class stands for ("" when
    // the class names none and takes its nearest ancestor's).
    std::string objectClass;
    bool created = false;
    bool isTemplate = false;
    std::string templateName;
    std::string elementName;
    JAM_print_fn_t print = nullptr;
    JAM_print_fn_t customPrint = nullptr;
    JAM_initialisation_fn_t init = nullptr;
    std::vector<std::string> interfaces;
    std::vector<Member> members;
    std::vector<Accessor> accessors;
    // What its registration looked up before JAM_create_class.
    std::vector<Vemo::JAM::LookupDescription> lookups;
    std::vector<std::string> structs;
    std::vector<std::string> enums;
};

namespace Vemo {
namespace JAM {
namespace Internal {

struct FileInit {
    FileInitializer::InitFn init = nullptr;
    FileInitializer::TermFn term = nullptr;
    bool started = false;  // the registration routine has been run
};

struct Interfaces {
    IJAInterface* journalled = nullptr;
    IJAInterface* unjournalled = nullptr;
};

// The look-ups of one registration in progress, handed to the class it
// creates.
struct PendingLookups {
    std::vector<LookupDescription> classes;
    std::vector<std::string> structs;
    std::vector<std::string> enums;
};

// A creator method that a library's factory serves.
struct FactoryCreator {
    std::string resultClass;
    JAM_creator_factory_t factory = nullptr;
};

struct Registry {
    std::map<std::string, std::unique_ptr<JAM_type_class_s>> classes;
    std::map<std::string, std::unique_ptr<JAM_type_enum_s>> enums;
    std::map<std::string, std::unique_ptr<JAM_type_struct_s>> structs;
    std::map<std::string, FileInit> files;
    std::map<std::string, Interfaces> interfaces;
    std::vector<std::pair<std::string, std::string>> creators;
    std::unordered_map<tag_t, std::string> objectClasses;
    std::map<std::string, bool> printEnabled;
    // The option of each class's custom printing (JAM_test_set_custom_print_option).
    std::map<std::string, int> customPrintOptions;
    // Creator methods served by factories, by creator class and method.
    std::map<std::pair<std::string, std::string>, FactoryCreator> factoryCreators;
    // Classes whose objects are no object-manager objects, with the test of
    // whether a pointer is a live object of theirs.
    std::map<std::string, bool (*)(const void*)> plainClasses;
    // One entry per registration routine running through a file
    // initializer (innermost last), above an unused one for look-ups made
    // outside any.
    std::vector<PendingLookups> pendingLookups = std::vector<PendingLookups>(1);
};

// Kept for the life of the process: module exit-time destructors use it.
Registry& registry();
// Registers the interfaces of the host's own classes (jam_host_interfaces.cpp).
void EnsureHostInterfaces();
// The weld services' interfaces (jam_weld.cpp).
void EnsureWeldInterfaces();
// The "Part" and "ExpressionSectionSet" interfaces (jam_offset_curve_in_face.cpp).
void EnsureOffsetCurveInterfaces();
// "Display.DynamicSectionCollection" (jam_dynamic_section.cpp).
void EnsureDynamicSectionInterfaces();
// "View" and "ModelingView" (jam_view.cpp).
void EnsureViewInterfaces();
// "ScCollector" and "SelectionIntentRule" (jam_sc_intent_rules.cpp).
void EnsureScIntentRuleInterfaces();
// The tags of the builders set to commit nested (builder_nesting.cpp); a
// destroyed builder leaves it.
std::unordered_set<tag_t>& NestedCommitBuilders();

// Appends a line to the registration log (AskRegistrationLog) unless a
// registration call is in progress that the line is part of.
void LogRegistration(const std::string& line);
// Runs a class's registration or teardown routine: its registration calls
// are logged as the routine's own.
void RunRegistrationRoutine(void (*routine)());
// Runs the registration routine a module announced for the class, once; not
// logged as a call of the module (FileInitializer::Initialize is).
void InitializeFile(const std::string& className);
// What the earlier build's registration names leave out of their class names:
// a class "Features.X" with no registration of its own is registered by "X".
inline const std::string kEarlierClassPrefix = "Features.";
// The class of the name, running the file initializer a module announced
// for it first. Null when nobody knows the class.
JAM_type_class_s* EnsureClass(const std::string& name);
// The class of the name as registered so far (no initialisation).
JAM_type_class_s* FindClass(const std::string& name);
// The class whose members and properties a class inherits: its superclass,
// or for a template class without one its template ("" at the root).
const std::string& InheritedClassName(const JAM_type_class_s& cls);
// The superclass alone (null at the root), for the walks that do not go
// through templates: defaults, printing.
JAM_type_class_s* Superclass(const JAM_type_class_s& cls);
// The adapter of a member of the class or of its nearest superclass that
// has it (FindMember); raises JAM_ERR_UNKNOWN_MEMBER when none has. Notes on
// the call the member it runs as (Call::MemberClass, Call::MemberName): the
// host's way to run a member by name.
CallAdapter RequireMemberFor(Call& call, const char* className, int type, const char* member);
// Whether a finished method call was a creator's: a creator method name or a
// factory registered for the class and member.
bool IsCreatorCall(const std::string& className, const std::string& member);
// The adapter of every creator method a factory serves
// (JAM_register_creator_method_factory, jam_creator_factories.cpp): it runs
// the factory of the member the call runs as.
void FactoryCreatorAdapter(Call& call);

// Refuses with JAM_ERR_WRONG_CLASS an object that cannot be handed to the
// members of an automation class: one whose object-manager class is not the
// class (or a subclass of the class) that the automation class, or its
// nearest ancestor that names one, stands for. Where no ancestor names one,
// the class the host learnt for the object must be the class or derive from
// it. Null passes (the members refuse it with their own code). `what` names
// the object in the message ("@work", "$b", "object #12"); `knownAs` is the
// automation class the caller knows the object by ("" for the one the host
// learnt).
void RequireObjectOfClass(const void* object, const std::string& className, const std::string& what,
                          const std::string& knownAs = std::string());

// The tag of an automation object (NULL_TAG for null).
tag_t TagOfPointer(const void* object);
// The object a property accessor of `object` yields (NULL_TAG when none).
tag_t AccessorObjectTag(const JAM_type_class_s::Accessor& accessor, void* object);

enum ArgDirection { ARG_IN, ARG_RESULT, ARG_OUT };

struct ArgDecl {
    ArgDirection direction = ARG_IN;
    ValueKind kind = ValueKind::Int;
    JAM_type_class_s* cls = nullptr;
    JAM_type_enum_s* enumeration = nullptr;
    JAM_type_struct_s* structure = nullptr;
    const void* address = nullptr;  // value address; for texts and strings the value itself
    int count = 0;                  // array inputs
    const int* countAddress = nullptr;  // array results and outs
    int attributes = 0;                 // JAM_PARAM_… the member set while it ran
    std::string name;
};

// The object a declared tag or pointer value holds; NULL_TAG for other kinds.
tag_t ObjectTagOf(const ArgDecl& arg);

// A value as a journal line writes it.
struct ObjectRef {
    enum Kind { VARIABLE, WORK, SESSION, TAG, FEATURE, FACE, EDGE, BODY } kind = VARIABLE;
    std::string name;       // variable name without '$'
    tag_t tag = NULL_TAG;   // #tag
    int index = 0;          // @feature(index): the work part's feature of that history position
    std::string className;  // Class(OBJECT): the class the call goes to
    // @face(FEATURE, number, piece): the feature; @edge(FACE, FACE): the faces;
    // @body(FEATURE): the feature.
    std::vector<ObjectRef> of;
    int number = 0, piece = 0;  // @face: the face label's number and piece
};
// An object reference as a journal line writes it.
std::string RefText(const ObjectRef& ref);

struct JournalValue {
    enum Kind { NUMBER, TEXT, BOOLEAN, NULL_VALUE, NAME, OBJECT, TUPLE, ARRAY } kind = NULL_VALUE;
    std::string text;  // a number's text, a text's content, a name
    bool boolean = false;
    ObjectRef object;
    std::vector<JournalValue> items;
    // The value in the plain form that Property::Value::SetFromText reads.
    std::string PlainText() const;
};

struct Argument {
    std::string name;  // "" when the journal gives none
    JournalValue value;
};

// An object a journal refers to: its pointer, tag and automation class.
struct ResolvedObject {
    void* pointer = nullptr;
    tag_t tag = NULL_TAG;
    std::string className;
};

// Resolves object references of a journal being replayed.
class ObjectResolver {
public:
    virtual ~ObjectResolver() = default;
    virtual ResolvedObject Resolve(const ObjectRef& ref) = 0;
};

// The call record of a replayed line: its inputs come from the journal's
// arguments and are converted to the kind the adapter asks for.
class ReplayCall : public Call {
public:
    ReplayCall(const ResolvedObject& object, std::vector<Argument> inputs, ObjectResolver& resolver);
    ~ReplayCall() override;

    int InInt(int position) override;
    double InDouble(int position) override;
    bool InLogical(int position) override;
    int InEnum(int position, JAM_type_enum_s* enumeration) override;
    tag_t InTag(int position) override;
    void* InPtr(int position) override;
    const TEXT_s* InText(int position) override;
    const char* InString(int position) override;
    const double* InStruct(int position) override;
    int InArrayCount(int position) override;
    const tag_t* InTagArray(int position) override;
    const int* InIntArray(int position) override;
    const TEXT_s* const* InTextArray(int position) override;
    const double* InStructArray(int position) override;

    const std::vector<Argument>& Inputs() const { return m_inputs; }

private:
    const JournalValue& Input(int position, const char* kind) const;
    const JournalValue& Array(int position) const;
    std::vector<Argument> m_inputs;
    ObjectResolver& m_resolver;
    std::vector<TEXT_s*> m_texts;
    std::vector<std::vector<tag_t>> m_tagArrays;
    std::vector<std::vector<int>> m_intArrays;
    std::vector<std::vector<double>> m_doubleArrays;
    std::vector<std::vector<const TEXT_s*>> m_textArrays;
    std::deque<std::string> m_strings;  // a deque keeps the texts where they are as it grows
};

// The checks of a replayed call's declarations against the journal: the
// name of input `position`, and the number of inputs.
void CheckReplayInput(ReplayCall& call, int position, const std::string& declaredName);
void CheckReplayInputCount(ReplayCall& call, int declaredInputs);

struct Frame {
    JAM_type_class_s* cls = nullptr;
    int type = 0;  // 0 method, 1 get, 2 set
    std::string member;
    CallAdapter adapter = nullptr;
    int attributes = 0;
    bool hasThis = false;
    bool thisIsTag = false;
    const void* thisPtr = nullptr;
    tag_t thisTag = NULL_TAG;  // also for a pointer: its tag when the call began
    std::vector<ArgDecl> args;
    Call* call = nullptr;  // the host's call record when the host made the call
    int code = 0;
    bool ended = false;
    std::string errorText;  // the text of the error that ended the call
    // The journal's text of the call's object and inputs, written as they
    // stood when the call began (a call may make its input the work part,
    // or move the feature it names): empty when no recording saw the call
    // begin.
    bool named = false;
    std::string objectText;
    std::vector<std::string> inputTexts;

    // The call's object (NULL_TAG when it has none).
    tag_t ThisTag() const { return hasThis ? thisTag : NULL_TAG; }
};

// The call record the next JAM_start_call belongs to (set by the host right
// before it runs an adapter).
void SetPendingCall(Call* call);
// The outermost call that ended last, with its declarations (its value
// addresses point into the call's storage or the caller's variables).
const Frame& LastFinishedCall();
// The text of the error that ended the call that ended last, at any depth,
// when that call ended with `code`; "" otherwise.
std::string LastEndedCallError(int code);
// Depth of calls in progress; the host's replay restores it after a call
// that ended by an exception.
std::size_t CallDepth();
void UnwindCalls(std::size_t depth);
// Runs an adapter on a call record; a call not recorded leaves no journal
// line. When the adapter throws, the calls it left open are closed first.
void RunAdapter(CallAdapter adapter, Call& call, bool recorded);

// Whether journal recording is paused (JournalPauser, host-internal calls).
bool RecordingPaused();
void PauseRecording();
void ResumeRecording();

// Text forms shared by the recorder and the replayer.
std::string FormatDouble(double value);
std::string QuoteText(const char* utf8);

// The journal's hooks into calls (journal recorder): an outermost call
// whose arguments are all declared, before it runs, and a finished one.
void NameCallInputs(Frame& frame);
void RecordFinishedCall(const Frame& frame);
// The recorder's name of an object gone for good is no longer needed.
void ForgetRecordedName(tag_t tag);
// What the layer keeps of objects gone for good (their class, their recorded
// name) goes once no call is in progress: the outermost call that deleted an
// object still names it when it is recorded.
void ForgetReleasedObjects();

// The work part's tag, 0 when there is none.
tag_t WorkPartTag();

// Faces and edges of features by names that last beyond the session
// (jam_face_names.cpp). Whether the object is a host face (edge) with a
// kernel entity.
bool IsHostFace(tag_t object);
bool IsHostEdge(tag_t object);
// The host face carrying the record's face label, on the bodies the record
// builds or uses; `name` (the reference as the journal writes it) heads the
// message of the error raised when there is none or more than one.
tag_t FindLabelledFace(Vemo::FEATURE_RECORD* record, int number, int piece, const std::string& name);
// The one edge the two host faces share; raises naming `name` otherwise.
tag_t FindEdgeBetween(tag_t faceA, tag_t faceB, const std::string& name);
// The label that finds the face again, and finds no other; false for a face
// without one (or whose label more faces carry).
bool LabelNamingFace(tag_t face, Vemo::FEATURE_RECORD** record, int* number, int* piece);
// The two faces of the edge when it is the one edge they share.
bool FacesNamingEdge(tag_t edge, tag_t* faceA, tag_t* faceB);
// The body the record builds; raises naming `name` when the object is no
// feature or builds none.
tag_t FindBodyOfFeature(Vemo::FEATURE_RECORD* record, const std::string& name);
// The record whose own body the object is, when it is one's.
bool FeatureNamingBody(tag_t body, Vemo::FEATURE_RECORD** record);

// Runs the body of a host member the way generated binding bodies run
// theirs: announces the call, lets `declare` declare the object and the
// arguments, runs `work` and turns its exceptions into the result code.
int RunHostBody(JAM_type_class_s* cls, int type, const char* member, CallAdapter adapter,
                const std::function<void()>& declare, const std::function<void()>& work);
// Raises the code a host body returned with the text of the error that made
// it (the cause: "Unknown expression nosuch"), which the body's code alone
// does not carry; the code's decoded text when no body failed with it last.
[[noreturn]] void RaiseBodyFailure(int code);

[[noreturn]] void Raise(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The part a collection or part argument stands for; PART_ERR_INVALID_PART,
// naming `what`, for anything else.
Vemo::PART_part* PartOfObject(const void* object, const char* what);
// Runs `work` with the part as the work part (the host makes new objects in
// the work part), quietly, and gives the work part back however it ends.
void InWorkPart(Vemo::PART_part* part, const std::function<void()>& work);

// Destroys a builder, as a journal's or a program's Destroy does. A builder
// never committed takes with it what it made for itself (expressions,
// sections, collectors it reaches through its object references and that
// were made after it) unless something else holds it: a builder made and
// destroyed leaves nothing in the part. A committed builder leaves what its
// commit made and what the commit handed on.
void DestroyBuilderLeavingNothing(JAX_BASE_BUILDER* builder);

}  // namespace Internal
}  // namespace JAM
}  // namespace Vemo
