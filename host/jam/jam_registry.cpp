// The automation class registry: classes, template classes, enumerations,
// structures, the initializers modules announce at load, creator method
// names and the automation class of objects.
#include <cstdarg>
#include <cstring>

#include "jam_internal.h"
#include "vemo/cformat.h"
#include "vemo/jam_registration_log.h"
#include "vemo/om.h"

namespace Vemo {
namespace JAM {
namespace Internal {

namespace {

// The row with code 0 and no text closes the table, so new rows go above it. Their codes have to
// lie within the 1000 that ErrorRegistrar registers from JAM_ERR_BASE.
const ERROR_table_entry_s kJamErrors[] = {
    {JAM_ERR_UNKNOWN_CLASS, "Unknown automation class."},
    {JAM_ERR_UNKNOWN_MEMBER, "The automation class has no such method or property."},
    {JAM_ERR_UNKNOWN_PROPERTY, "Unknown or read-only property."},
    {JAM_ERR_UNKNOWN_ENUM_MEMBER, "Unknown enumeration member."},
    {JAM_ERR_WRONG_VALUE_KIND, "Value of the wrong kind."},
    {JAM_ERR_UNKNOWN_OBJECT, "Unknown object."},
    {JAM_ERR_JOURNAL_SYNTAX, "Journal syntax error."},
    {JAM_ERR_ARGUMENTS, "The arguments do not match the member."},
    {JAM_ERR_NOT_A_BUILDER, "The object is not a builder."},
    {JAM_ERR_JOURNAL_FILE, "Journal file cannot be read or written."},
    {JAM_ERR_NO_PROPERTY_OWNER, "No property owner for the class."},
    {JAM_ERR_NO_WORK_PART, "There is no work part."},
    {JAM_ERR_WRONG_CLASS, "The object is not of the automation class."},
    {0, nullptr}};

// The builder layer's code for a collection of no part, which the ship
// collection's creators answer.
const int kBuilderNoPart = 3520011;
// A table of its own because this code lies outside the range registered for kJamErrors; it is
// registered with a range of one, leaving its neighbours alone.
const ERROR_table_entry_s kBuilderErrors[] = {{kBuilderNoPart, "Part is NULL, cannot do operation"}, {0, nullptr}};

struct ErrorRegistrar {
    ErrorRegistrar() {
        ERROR_register_decoder_fn(JAM_ERR_BASE, 1000, ERROR_decode_in_table, kJamErrors);
        ERROR_register_decoder_fn(kBuilderNoPart, 1, ERROR_decode_in_table, kBuilderErrors);
    }
} g_errors;

}  // namespace

namespace {

// Tags of objects gone for good while a call was in progress.
std::vector<tag_t>& releasedDuringCalls() {
    // Allocated once and not deleted, so an object released while the process ends still finds the
    // list, whatever the order of static destructors.
    static auto* v = new std::vector<tag_t>;
    return *v;
}

// Drops what is remembered under a tag, the class and the recorded name, so that neither goes on
// answering for an object that is gone.
void forget(tag_t tag) {
    registry().objectClasses.erase(tag);
    ForgetRecordedName(tag);
}

// Listener for released tags. With no call running it forgets the tag at once. During a call it
// queues the tag instead, so that the class and name of the object stay known until
// ForgetReleasedObjects runs.
void objectReleased(tag_t tag) {
    if (CallDepth() == 0)
        forget(tag);
    else
        releasedDuringCalls().push_back(tag);
}

}  // namespace

// Made on first use, because static constructors of different modules register in no fixed order.
// The release listener is attached in the same step, so it is in place before the class of an
// object can be recorded. The registry is not deleted, as static destructors still use it.
Registry& registry() {
    static Registry* r = [] {
        auto* created = new Registry;
        Vemo::OM::OM_add_tag_release_listener(objectReleased);
        return created;
    }();
    return *r;
}

namespace {

// Kept for the life of the process, like the registry: a module's exit-time
// destructors append to it.
std::vector<std::string>& jamRegistrationLog() {
    static auto* log = new std::vector<std::string>;
    return *log;
}

// Registration calls that other registration calls make on their behalf
// (a class created looks its superclass up) are not the caller's: only the
// outermost call of a module is recorded. A class's registration routine that
// one of them runs is a caller of its own, so it starts at the outside again.
int g_jamRegistrationDepth = 0;

// Guard that a registration function opens with. JAM_create_class, for example, finds depth 0,
// writes its line and raises the depth to 1; the JAM_lookup_or_create_class it calls finds 1 and
// writes nothing. pendingLookups relies on the same depth.
class JamLoggedRegistration {
public:
    template <typename... Args>
    explicit JamLoggedRegistration(const char* format, Args... args) {
        // The arguments go to a C-style format, so strings must come as const char*; callers pass
        // c_str() or jamLogText, not std::string.
        if (g_jamRegistrationDepth++ == 0) jamRegistrationLog().push_back(Vemo::FormatC(format, args...));
    }
    ~JamLoggedRegistration() { --g_jamRegistrationDepth; }
    // A copy would lower the depth a second time for a single raise.
    JamLoggedRegistration(const JamLoggedRegistration&) = delete;
    JamLoggedRegistration& operator=(const JamLoggedRegistration&) = delete;
};

// Gives "%s" a real string when a caller registers with a null name.
const char* jamLogText(const char* text) { return text ? text : ""; }

}  // namespace

// For callers that open no level of their own: the line is kept at depth 0 and dropped inside
// another registration, and the depth stays as it is.
void LogRegistration(const std::string& line) {
    if (g_jamRegistrationDepth == 0) jamRegistrationLog().push_back(line);
}

// Runs a module's routine as if nothing were in progress. If it is set off at depth 2, the depth
// becomes 0, the routine's own calls are logged as outermost ones, and 2 is put back afterwards.
// An exception restores it too; otherwise the guards still open further out would count down from
// a wrong value.
void RunRegistrationRoutine(void (*routine)()) {
    int depth = g_jamRegistrationDepth;
    g_jamRegistrationDepth = 0;
    try {
        routine();
    } catch (...) {
        g_jamRegistrationDepth = depth;
        throw;
    }
    g_jamRegistrationDepth = depth;
}

// Second half of objectReleased: forgets the tags queued during calls and empties the queue. It
// belongs after the outermost call, when class and name are no longer needed.
void ForgetReleasedObjects() {
    std::vector<tag_t>& released = releasedDuringCalls();
    for (tag_t tag : released) forget(tag);
    released.clear();
}

// Looks at registered classes without running an initializer; use EnsureClass where an announced
// class should count too. The pointer remains good after JAM_destroy_class, which empties a class
// but keeps its entry.
JAM_type_class_s* FindClass(const std::string& name) {
    auto& classes = registry().classes;
    auto it = classes.find(name);
    return it == classes.end() ? nullptr : it->second.get();
}

// Lets an announced initializer register the class first, so null means that the name is still
// unknown after that. As this can run a module's routine, other classes may have been added when
// it returns.
JAM_type_class_s* EnsureClass(const std::string& name) {
    InitializeFile(name);
    return FindClass(name);
}

// The next step up for the walks below. A template class without a superclass inherits from its
// template; once a superclass is set, that one counts and the template is passed over.
const std::string& InheritedClassName(const JAM_type_class_s& cls) {
    return cls.isTemplate && cls.superclass.empty() ? cls.templateName : cls.superclass;
}

// Follows the declared superclass alone: a template class without one gives null here, although
// InheritedClassName would lead to its template.
JAM_type_class_s* Superclass(const JAM_type_class_s& cls) {
    return cls.superclass.empty() ? nullptr : EnsureClass(cls.superclass);
}

// The message is formatted completely before the error is raised. The line is given as 0 because
// this one place raises on behalf of many callers.
void Raise(int code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = Vemo::VFormatC(format, args);
    va_end(args);
    ERROR_raise("host/jam", 0, code, text.c_str());
}

}  // namespace Internal

using Internal::registry;

// ---- Initializers -------------------------------------------------------------

FileInitializer::FileInitializer(const char* className, InitFn init, TermFn term) : m_name(className ? className : "") {
    Internal::LogRegistration("file initializer " + m_name);
    // Announcing does not run the routine; InitializeFile does so when the class is first needed.
    // Announcing a name again replaces the entry with started false, so the new routine gets its
    // turn.
    registry().files[m_name] = Internal::FileInit{init, term, false};
}

FileInitializer::~FileInitializer() {
    Internal::LogRegistration("~file initializer " + m_name);
    auto& files = registry().files;
    auto it = files.find(m_name);
    if (it == files.end()) return;
    // Copied and erased before the end routine runs: erasing invalidates the iterator, and a
    // look-up made by that routine then finds no initializer that could register the class anew.
    Internal::FileInit fi = it->second;
    files.erase(it);
    JAM_type_class_s* cls = Internal::FindClass(m_name);
    // InitializeFile also accepts a unit announced without the prefix, in which case the class it
    // registered stands under the prefixed name.
    if (!cls) cls = Internal::FindClass(Internal::kEarlierClassPrefix + m_name);
    // A unit whose class was not created, or has been destroyed already, has nothing to undo and
    // its end routine is skipped.
    if (fi.term && cls && cls->created) Internal::RunRegistrationRoutine(fi.term);
}

void FileInitializer::Initialize(const char* className) {
    if (!className) return;
    Internal::LogRegistration(std::string("initialize ") + className);
    Internal::InitializeFile(className);
}

void Internal::InitializeFile(const std::string& className) {
    auto& files = registry().files;
    auto it = files.find(className);
    // The earlier build names a unit's registration after its class without
    // "Features." ("BulkHeadsBuilder" registers "Features.BulkHeadsBuilder").
    const std::string& prefix = kEarlierClassPrefix;
    // The exact name is tried first and the shortened one second. It works in one direction:
    // asking for a name without the prefix does not try the prefixed one.
    if (it == files.end() && className.compare(0, prefix.size(), prefix) == 0)
        it = files.find(className.substr(prefix.size()));
    // The routine runs once: a class that registers looks itself up, and a
    // routine whose own flag is missing must not recurse.
    if (it == files.end() || !it->second.init || it->second.started) return;
    // Set before the routine runs, since JAM_create_class in the routine comes back here for the
    // same name. It stays set if the routine raises, so a failed registration is not repeated by
    // the next look-up.
    it->second.started = true;
    // The routine's look-ups are its own, whatever ran before it.
    struct LookupFrame {
        // A frame is pushed for the running routine and popped by the destructor, also when the
        // routine raises. A routine set off from within this one gets a frame on top, so the two
        // do not mix their look-ups.
        LookupFrame() { registry().pendingLookups.emplace_back(); }
        ~LookupFrame() { registry().pendingLookups.pop_back(); }
    } frame;
    RunRegistrationRoutine(it->second.init);
}

ClassInitializer::ClassInitializer(const char* className, IJAInterface* journalled, IJAInterface* unjournalled)
    : m_name(className ? className : "") {
    Internal::LogRegistration("class initializer " + m_name);
    // The registry notes the two pointers; the destructor below removes the entry and deletes
    // neither interface. Registering a class again replaces the pair.
    registry().interfaces[m_name] = Internal::Interfaces{journalled, unjournalled};
}

ClassInitializer::~ClassInitializer() {
    Internal::LogRegistration("~class initializer " + m_name);
    registry().interfaces.erase(m_name);
}

std::vector<std::string> AskRegistrationLog() { return Internal::jamRegistrationLog(); }

IJAInterface* ClassInitializer::GetJournalledInterface(const char* className) {
    // Runs before the look-up so that whatever it registers can be found by it. A class without an
    // entry gives null.
    Internal::EnsureHostInterfaces();
    auto& m = registry().interfaces;
    auto it = m.find(className ? className : "");
    return it == m.end() ? nullptr : it->second.journalled;
}

IJAInterface* ClassInitializer::GetUnjournalledInterface(const char* className) {
    Internal::EnsureHostInterfaces();
    auto& m = registry().interfaces;
    auto it = m.find(className ? className : "");
    return it == m.end() ? nullptr : it->second.unjournalled;
}

// ---- Queries -------------------------------------------------------------------

JAM_type_class_s* AskClass(const char* name) { return name ? Internal::EnsureClass(name) : nullptr; }

// Copies everything out, so the result stays as it is when the registry changes. AskClass may run
// the class's initializer, which means that describing an announced class can register it. An
// unknown name gives a description with nothing filled in.
ClassDescription DescribeClass(const char* name) {
    ClassDescription d;
    JAM_type_class_s* c = AskClass(name);
    if (!c) return d;
    d.name = c->name;
    d.superclass = c->superclass;
    d.created = c->created;
    d.isTemplate = c->isTemplate;
    d.templateName = c->templateName;
    d.elementName = c->elementName;
    d.objectClass = c->objectClass;
    d.hasPrintFunction = c->print != nullptr;
    d.hasInitialisationFunction = c->init != nullptr;
    d.interfaces = c->interfaces;
    for (const auto& m : c->members) d.members.push_back(MemberDescription{m.type, m.name, m.typed, m.inputs, m.results});
    // An accessor appears twice: by name in the list for its kind, and in full with its attribute
    // and flag.
    for (const auto& a : c->accessors) {
        (a.isPtr ? d.ptrAccessors : d.tagAccessors).push_back(a.property);
        d.accessors.push_back(AccessorDescription{a.property, a.isPtr, a.attribute, a.flag});
    }
    d.lookups = c->lookups;
    d.structs = c->structs;
    d.enums = c->enums;
    return d;
}

std::vector<std::string> AskClassNames() {
    // The map serves as a sorted set: a class both registered and announced by a file appears
    // once. No initializer runs here, so announced classes are listed before they are registered.
    std::map<std::string, bool> names;
    for (auto& [n, c] : registry().classes) names[n] = true;
    for (auto& [n, f] : registry().files) names[n] = true;
    std::vector<std::string> out;
    for (auto& [n, b] : names) out.push_back(n);
    return out;
}

// Climbs from the class towards its ancestors; a class counts as a kind of itself. Names are
// compared before the class is looked up, so the ancestor itself need not be registered.
bool IsKindOf(const char* name, const char* ancestor) {
    if (!name || !ancestor) return false;
    std::string current = name;
    // The limit of 64 steps ends the walk if registrations form a ring: with A under B and B under
    // A, a search for C gives false instead of running on.
    for (int guard = 0; guard < 64 && !current.empty(); ++guard) {
        if (current == ancestor) return true;
        JAM_type_class_s* c = Internal::EnsureClass(current);
        if (!c) return false;
        current = Internal::InheritedClassName(*c);
    }
    return false;
}

std::vector<std::pair<std::string, int>> AskEnumMembers(const char* name) {
    // Enumerations have no initializer of their own, so one that nobody has looked up or created
    // yet gives an empty list.
    auto& enums = registry().enums;
    auto it = enums.find(name ? name : "");
    if (it == enums.end()) return {};
    return it->second->members;
}

std::vector<std::string> AskCreatorMethods(const char* creatorClass) {
    std::vector<std::string> out;
    // Lists the names given to JAM_register_creator_method_name; methods registered with a factory
    // are kept in factoryCreators and do not appear.
    for (auto& [cls, method] : registry().creators)
        if (creatorClass && cls == creatorClass) out.push_back(method);
    return out;
}

bool HasFileInitializer(const char* className) { return className && registry().files.count(className) != 0; }

std::string AskObjectClass(tag_t object) {
    auto& m = registry().objectClasses;
    // An empty string means that no class has been recorded for the object.
    auto it = m.find(object);
    return it == m.end() ? std::string() : it->second;
}

void SetObjectClass(tag_t object, const char* className) {
    if (object == NULL_TAG || !className || !*className) return;
    auto& m = registry().objectClasses;
    auto it = m.find(object);
    // A call to a superclass member says less than what is known already.
    if (it != m.end() && IsKindOf(it->second.c_str(), className)) return;
    // Reached when nothing is known or the new class is no ancestor of the known one. Say B
    // derives from A: an object known as A becomes B here, while one known as B stays B when a
    // member of A is called on it.
    m[object] = className;
}

// The nearest class that declares the member wins, so a subclass can replace an inherited one.
// Type and name must both match, which keeps reading and writing a property apart. foundIn
// receives the declaring class, possibly an ancestor, and is left alone when nothing is found.
CallAdapter FindMember(const char* className, int type, const char* member, std::string* foundIn) {
    if (!className || !member) return nullptr;
    std::string current = className;
    for (int guard = 0; guard < 64 && !current.empty(); ++guard) {
        JAM_type_class_s* c = Internal::EnsureClass(current);
        if (!c) return nullptr;
        for (const auto& m : c->members) {
            if (m.type == type && m.name == member) {
                if (foundIn) *foundIn = c->name;
                return m.adapter;
            }
        }
        current = Internal::InheritedClassName(*c);
    }
    return nullptr;
}

namespace {

// The object-manager class of the automation class or of its nearest
// ancestor that names one; "" when none does.
std::string objectClassOf(const std::string& className) {
    std::string current = className;
    for (int guard = 0; guard < 64 && !current.empty(); ++guard) {
        JAM_type_class_s* c = Internal::EnsureClass(current);
        if (!c) return std::string();
        if (!c->objectClass.empty()) return c->objectClass;
        current = Internal::InheritedClassName(*c);
    }
    return std::string();
}

}  // namespace

// Plain classes are those whose objects are no OM::Object; they are recognised by asking isLive
// about the address. The function must cope with pointers to foreign objects, because
// RequireObjectOfClass also offers it objects meant for other classes.
void RegisterPlainClass(const char* className, bool (*isLive)(const void* object)) {
    if (className && isLive) registry().plainClasses[className] = isLive;
}

void Internal::RequireObjectOfClass(const void* object, const std::string& className, const std::string& what,
                                    const std::string& knownAs) {
    // A call without an object passes; what follows judges the class of an object that is there.
    if (!object) return;
    auto plain = registry().plainClasses.find(className);
    if (plain != registry().plainClasses.end()) {
        if (!plain->second(object))
            Raise(JAM_ERR_WRONG_CLASS, "%s is no live %s object", what.c_str(), className.c_str());
        return;
    }
    // Has to come before the cast below: a plain object is no OM::Object, and reading a class id
    // through it would read unrelated memory.
    for (const auto& entry : registry().plainClasses)
        if (entry.second(object))
            Raise(JAM_ERR_WRONG_CLASS, "%s is %s %s, not %s %s", what.c_str(), Vemo::IndefiniteArticle(entry.first.c_str()),
                  entry.first.c_str(), Vemo::IndefiniteArticle(className.c_str()), className.c_str());
    const auto* o = static_cast<const OM::Object*>(object);
    // A class name supplied by the caller takes precedence over the one recorded for the tag.
    std::string known = knownAs.empty() ? AskObjectClass(OM::OM_ask_object_tag(o)) : knownAs;
    std::string objectClass = objectClassOf(className);
    bool fits = false;
    if (!objectClass.empty()) {
        // A class the object manager does not know has no objects yet.
        int id = OM::OM_ask_class_id(objectClass.c_str());
        // Here the object's real class decides, whatever was recorded: it must be the declared
        // object-manager class or derive from it. An id of 0 means that class is unknown, so the
        // object cannot fit.
        fits = id != 0 && OM::IsSubClass(o->GetClassId(), id);
    } else {
        // With no object-manager class declared along the chain, the recorded class is the sole
        // evidence, and an object without one is refused.
        fits = !known.empty() && IsKindOf(known.c_str(), className.c_str());
    }
    if (fits) return;
    // The message prefers the automation class, falling back to the object-manager name when none
    // is known.
    std::string is = known.empty() ? OM::OM_ask_class_name(o->GetClassId()) : known;
    Raise(JAM_ERR_WRONG_CLASS, "%s is %s %s, not %s %s", what.c_str(), Vemo::IndefiniteArticle(is.c_str()), is.c_str(),
          Vemo::IndefiniteArticle(className.c_str()), className.c_str());
}

struct Internal::CallDispatch {
    static void Note(Call& call, const std::string& memberClass, const std::string& member) {
        call.m_memberClass = memberClass;
        call.m_memberName = member;
    }
};

// Raises if neither the class nor an ancestor has the member. Otherwise the declaring class is
// noted in the call: a member of A asked for through its subclass B is noted as A's. Types 1 and 2
// both read as "property" in the message.
CallAdapter Internal::RequireMemberFor(Call& call, const char* className, int type, const char* member) {
    std::string foundIn;
    CallAdapter adapter = FindMember(className, type, member, &foundIn);
    if (!adapter)
        Raise(JAM_ERR_UNKNOWN_MEMBER, "%s has no %s %s", className, type == 0 ? "method" : "property", member);
    CallDispatch::Note(call, foundIn, member);
    return adapter;
}

// Covers both ways of registering a creator, by factory and by name. The class is compared as
// given and no superclass is tried, so an inherited creator is recognised under the class that
// registered it.
bool Internal::IsCreatorCall(const std::string& className, const std::string& member) {
    if (registry().factoryCreators.count({className, member})) return true;
    for (const auto& [cls, method] : registry().creators)
        if (cls == className && method == member) return true;
    return false;
}

}  // namespace JAM
}  // namespace Vemo

// Where several members share a value, the first one added answers. The pointer leads into the
// member list, so it should not be kept while members are still being added.
const std::string* JAM_type_enum_s::NameOf(int value) const {
    for (const auto& m : members)
        if (m.second == value) return &m.first;
    return nullptr;
}

// Writes the output on success alone; for an unknown member the caller's variable keeps its value.
bool JAM_type_enum_s::ValueOf(const std::string& member, int* value) const {
    for (const auto& m : members) {
        if (m.first == member) {
            *value = m.second;
            return true;
        }
    }
    return false;
}

using Vemo::JAM::Internal::registry;
using Vemo::JAM::Internal::JamLoggedRegistration;
using Vemo::JAM::Internal::jamLogText;

namespace {

// The look-ups of the registration running now through a file initializer,
// for a look-up the module made itself (not one that another registration
// call makes on its behalf); null outside any such registration (the host's
// own look-ups, a class registered by its first call: what they look up is
// not told apart from what ran before). Asked after the look-up: a
// registration that the look-up set off has its own and is over by then.
Vemo::JAM::Internal::PendingLookups* pendingLookups() {
    auto& pending = registry().pendingLookups;
    // A single entry on the stack does not count as a running routine. Depth 1 means that just the
    // asking function's own guard is open: a look-up made directly by the routine passes, while
    // the same look-up made inside JAM_create_class stands at depth 2 and gets null.
    return pending.size() > 1 && Vemo::JAM::Internal::g_jamRegistrationDepth == 1 ? &pending.back() : nullptr;
}

}  // namespace

// ---- Registration ---------------------------------------------------------------

JAM_type_class_s* JAM_lookup_or_create_class(const char* name) {
    JamLoggedRegistration logged("lookup class %s", jamLogText(name));
    std::string n = name ? name : "";
    // May run the announced initializer, in which case the class comes back already registered. A
    // name still unknown gets a bare entry without the created mark, so modules can hold handles
    // to classes that are registered later.
    JAM_type_class_s* raw = Vemo::JAM::Internal::EnsureClass(n);
    if (!raw) {
        auto c = std::make_unique<JAM_type_class_s>();
        c->name = n;
        raw = c.get();
        registry().classes[n] = std::move(c);
    }
    if (auto* pending = pendingLookups()) pending->classes.push_back(Vemo::JAM::LookupDescription{n, "", ""});
    return raw;
}

namespace {

// A template class over `templateName`. With `namesElement` false the look-up
// names no element and leaves the one the class has (none for a new one).
JAM_type_class_s* lookUpTemplateClass(const char* name, const char* templateName, bool namesElement,
                                      const char* elementName) {
    JAM_type_class_s* c = JAM_lookup_or_create_class(name);
    c->isTemplate = true;
    c->templateName = templateName ? templateName : "";
    if (namesElement) c->elementName = elementName ? elementName : "";
    // Template and element get entries too, so that their handles exist even if their own modules
    // have not registered them yet.
    if (templateName) JAM_lookup_or_create_class(templateName);
    if (namesElement && elementName) JAM_lookup_or_create_class(elementName);
    // The look-ups above ran one level deeper and left no record of their own; this one entry
    // stands for them and carries the template and element names as well.
    if (auto* pending = pendingLookups())
        pending->classes.push_back(
            Vemo::JAM::LookupDescription{c->name, c->templateName, namesElement ? c->elementName : std::string()});
    return c;
}

}  // namespace

JAM_type_class_s* JAM_lookup_or_create_template_class(const char* name, const char* templateName,
                                                      const char* elementName) {
    JamLoggedRegistration logged("lookup template %s = %s(%s)", jamLogText(name), jamLogText(templateName), jamLogText(elementName));
    return lookUpTemplateClass(name, templateName, true, elementName);
}

JAM_type_class_s* JAM_lookup_or_create_template_class(const char* name, const char* templateName) {
    JamLoggedRegistration logged("lookup template %s = %s", jamLogText(name), jamLogText(templateName));
    return lookUpTemplateClass(name, templateName, false, nullptr);
}

JAM_type_struct_s* JAM_lookup_struct(const char* name) {
    JamLoggedRegistration logged("lookup struct %s", jamLogText(name));
    std::string n = name ? name : "";
    // Noted before the search, so the look-up is recorded whether or not the structure exists
    // already.
    if (auto* pending = pendingLookups()) pending->structs.push_back(n);
    auto& structs = registry().structs;
    auto it = structs.find(n);
    if (it != structs.end()) return it->second.get();
    // Structures have no initializer to run: the first look-up makes an entry holding just the
    // name, and later ones return the same handle.
    auto s = std::make_unique<JAM_type_struct_s>();
    s->name = n;
    JAM_type_struct_s* raw = s.get();
    structs[n] = std::move(s);
    return raw;
}

namespace {

// The enumeration of the name, made on first use: the earlier form's creation
// and the look-up answer the same handle.
JAM_type_enum_s* enumerationOfName(const char* name, int size) {
    std::string n = name ? name : "";
    if (auto* pending = pendingLookups()) pending->enums.push_back(n);
    // The subscript makes an empty slot for a new name, which is filled below. The size is taken
    // at that moment; a later call with another size gets the existing enumeration unchanged.
    std::unique_ptr<JAM_type_enum_s>& e = registry().enums[n];
    if (!e) {
        e = std::make_unique<JAM_type_enum_s>();
        e->name = n;
        e->size = size;
    }
    return e.get();
}

}  // namespace

JAM_type_enum_s* JAM_lookup_or_create_enum(const char* name, int size) {
    JamLoggedRegistration logged("lookup enum %s %d", jamLogText(name), size);
    return enumerationOfName(name, size);
}

JAM_type_enum_s* JAM_create_enum(const char* name, int size) {
    JamLoggedRegistration logged("create enum %s %d", jamLogText(name), size);
    // Does the same as the look-up and differs in the line it logs, so creating an enumeration
    // that exists already is no error and keeps its members.
    return enumerationOfName(name, size);
}

void JAM_add_enum_member(JAM_type_enum_s* enumeration, const char* member, int value) {
    if (!enumeration || !member) return;
    JamLoggedRegistration logged("enum member %s.%s = %d", enumeration->name.c_str(), member, value);
    // A name given again gets the new value and keeps its place, so repeating a registration adds
    // no duplicates. Different names may share a value.
    for (auto& m : enumeration->members) {
        if (m.first == member) {
            m.second = value;
            return;
        }
    }
    enumeration->members.emplace_back(member, value);
}

JAM_type_class_s* JAM_create_class(const char* name, const char* superclass) {
    JamLoggedRegistration logged("create class %s : %s", jamLogText(name), jamLogText(superclass));
    // Goes through the look-up so that a handle given out earlier, when the class was merely
    // named, becomes the created class. A repeated creation likewise keeps the handle.
    JAM_type_class_s* c = JAM_lookup_or_create_class(name);
    c->superclass = superclass ? superclass : "";
    c->created = true;
    // The class takes over what its routine has looked up so far, and the record starts empty
    // again. A routine that looks up A, creates B, looks up C and creates D thus leaves A with B
    // and C with D.
    if (auto* pending = pendingLookups()) {
        c->lookups = std::move(pending->classes);
        c->structs = std::move(pending->structs);
        c->enums = std::move(pending->enums);
        *pending = Vemo::JAM::Internal::PendingLookups();
    }
    // Done last and at a deeper level, so the superclass does not count among the look-ups. It may
    // run the superclass's own routine, which works in a frame of its own.
    if (superclass && *superclass) JAM_lookup_or_create_class(superclass);
    return c;
}

void JAM_declare_object_class(JAM_type_class_s* cls, const char* objectClassName) {
    JamLoggedRegistration logged("object class %s %s", cls ? cls->name.c_str() : "", jamLogText(objectClassName));
    // An empty name takes the declaration back, after which checks use the nearest ancestor that
    // names an object class.
    if (cls) cls->objectClass = objectClassName ? objectClassName : "";
}

void JAM_destroy_class(const char* name, const char* superclass) {
    JamLoggedRegistration logged("destroy class %s : %s", jamLogText(name), jamLogText(superclass));
    JAM_type_class_s* c = Vemo::JAM::Internal::FindClass(name ? name : "");
    if (!c) return;
    // The entry stays in the registry because other modules may hold its handle. What the
    // registration added is cleared; superclass, object class and template data remain, and
    // JAM_create_class can bring the class back under the same handle.
    c->created = false;
    c->members.clear();
    c->accessors.clear();
    c->interfaces.clear();
    c->print = c->customPrint = nullptr;
    c->init = nullptr;
    c->lookups.clear();
    c->structs.clear();
    c->enums.clear();
}

void JAM_test_register_print_fn(const char* className, JAM_print_fn_t print) {
    JamLoggedRegistration logged("print function %s", jamLogText(className));
    // The look-up makes the class if needed, so a print function can be registered ahead of its
    // class. A second one replaces the first.
    JAM_lookup_or_create_class(className)->print = print;
}

void JAM_test_register_custom_print_fn(const char* className, JAM_print_fn_t print) {
    JamLoggedRegistration logged("custom print function %s", jamLogText(className));
    JAM_lookup_or_create_class(className)->customPrint = print;
}

JAM_print_fn_t JAM_test_get_custom_print_fn(const char* className) {
    // Asking makes no class: a class nobody registered has no custom printing.
    JAM_type_class_s* c = Vemo::JAM::Internal::FindClass(className ? className : "");
    return c ? c->customPrint : nullptr;
}

int JAM_test_get_custom_print_option(const char* className) {
    const auto& options = registry().customPrintOptions;
    auto it = options.find(className ? className : "");
    // No entry reads as 0, which is why the setter below erases the entry for 0 instead of storing
    // it.
    return it == options.end() ? 0 : it->second;
}

void JAM_test_set_custom_print_option(const char* className, int option) {
    if (!className) return;
    if (option == 0)
        registry().customPrintOptions.erase(className);
    else
        registry().customPrintOptions[className] = option;
}

void JAM_register_initialisation_function(const char* className, JAM_initialisation_fn_t init) {
    JamLoggedRegistration logged("initialisation function %s", jamLogText(className));
    JAM_lookup_or_create_class(className)->init = init;
}

namespace {
void declareAccessor(JAM_type_class_s* cls, const char* property, Vemo::JAM::CallAdapter adapter, bool isPtr,
                     int attribute, bool flag) {
    if (!cls || !property) return;
    // A property has one accessor per class: declaring it again replaces the old one whole, even
    // when it changes from pointer to tag.
    for (auto& a : cls->accessors) {
        if (a.property == property) {
            a = JAM_type_class_s::Accessor{property, adapter, isPtr, attribute, flag};
            return;
        }
    }
    cls->accessors.push_back(JAM_type_class_s::Accessor{property, adapter, isPtr, attribute, flag});
}
}  // namespace

void JAM_declare_ptr_property_accessor(JAM_type_class_s* cls, const char* property, Vemo::JAM::CallAdapter adapter,
                                       int attribute, bool flag) {
    JamLoggedRegistration logged("ptr accessor %s.%s %d %d", cls ? cls->name.c_str() : "", jamLogText(property), attribute,
                              flag ? 1 : 0);
    declareAccessor(cls, property, adapter, true, attribute, flag);
}

void JAM_declare_ptr_property_accessor(JAM_type_class_s* cls, const char* property, Vemo::JAM::CallAdapter adapter,
                                       bool flag) {
    // Short form with attribute 0. It opens no guard, as the long form writes the log line.
    JAM_declare_ptr_property_accessor(cls, property, adapter, 0, flag);
}

void JAM_declare_tag_property_accessor(JAM_type_class_s* cls, const char* property, Vemo::JAM::CallAdapter adapter,
                                       int attribute, bool flag) {
    JamLoggedRegistration logged("tag accessor %s.%s %d %d", cls ? cls->name.c_str() : "", jamLogText(property), attribute,
                              flag ? 1 : 0);
    declareAccessor(cls, property, adapter, false, attribute, flag);
}

namespace {

// Type and name together identify a member. One declared again gets the new adapter and keeps its
// place and any value descriptions. The reference leads into the vector, so it must be used before
// another member is added. Callers make sure cls is not null.
JAM_type_class_s::Member& declareCallAdapter(JAM_type_class_s* cls, int type, const char* member,
                                             Vemo::JAM::CallAdapter adapter) {
    for (auto& m : cls->members) {
        if (m.type == type && m.name == member) {
            m.adapter = adapter;
            return m;
        }
    }
    JAM_type_class_s::Member m;
    m.type = type;
    m.name = member;
    m.adapter = adapter;
    cls->members.push_back(std::move(m));
    return cls->members.back();
}

// JOURNAL:KIND items separated by ';'.
std::vector<Vemo::JAM::ValueDescription> memberValues(const JAM_type_class_s& cls, const char* member,
                                                      const char* list) {
    // For "a:Tag;b:Int" the first ';' is at 5, giving "a:Tag" and a new start of 6; no further ';'
    // is found, so the end is the length 11, "b:Int" follows, and start 12 ends the loop. An empty
    // or null list gives no values.
    std::vector<Vemo::JAM::ValueDescription> values;
    const std::string text = list ? list : "";
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(start, end - start);
        const std::size_t colon = item.find(':');
        // Both sides of the first colon must have text; further colons stay in the kind. A ';' at
        // the very end is accepted, but two in a row make an empty item, which raises.
        if (colon == 0 || colon == std::string::npos || colon + 1 == item.size())
            Vemo::JAM::Internal::Raise(JAM_ERR_ARGUMENTS, "%s.%s: the value \"%s\" has no journal name or no kind",
                            cls.name.c_str(), member, item.c_str());
        values.push_back({item.substr(0, colon), item.substr(colon + 1)});
        start = end + 1;
    }
    return values;
}

}  // namespace

void JAM_declare_call_adapter(JAM_type_class_s* cls, int type, const char* member, Vemo::JAM::CallAdapter adapter) {
    if (!cls || !member) return;
    JamLoggedRegistration logged("call adapter %s %d %s", cls->name.c_str(), type, member);
    declareCallAdapter(cls, type, member, adapter);
}

void JAM_declare_call_adapter(JAM_type_class_s* cls, int type, const char* member, Vemo::JAM::CallAdapter adapter,
                              const char* inputs, const char* results) {
    if (!cls || !member) return;
    JamLoggedRegistration logged("call adapter %s %d %s", cls->name.c_str(), type, member);
    // Both lists are read before the member is declared, so a malformed one raises without leaving
    // a half-described member behind.
    std::vector<Vemo::JAM::ValueDescription> in = memberValues(*cls, member, inputs);
    std::vector<Vemo::JAM::ValueDescription> out = memberValues(*cls, member, results);
    JAM_type_class_s::Member& m = declareCallAdapter(cls, type, member, adapter);
    // Set even for two empty lists, which tells a member known to have no values from one declared
    // without descriptions.
    m.typed = true;
    m.inputs = std::move(in);
    m.results = std::move(out);
}

void JAM_add_interface(JAM_type_class_s* cls, const char* interfaceName) {
    if (!cls || !interfaceName) return;
    JamLoggedRegistration logged("interface %s %s", cls->name.c_str(), interfaceName);
    // Declaring an interface twice leaves one entry, and the order of first declaration is kept.
    for (auto& i : cls->interfaces)
        if (i == interfaceName) return;
    cls->interfaces.emplace_back(interfaceName);
    JAM_lookup_or_create_class(interfaceName);
}

void JAM_register_creator_method_name(const char* creatorClass, const char* method) {
    if (!creatorClass || !method) return;
    JamLoggedRegistration logged("creator %s.%s", creatorClass, method);
    registry().creators.emplace_back(creatorClass, method);
}

void JAM_register_creator_method_factory(const char* creatorClass, const char* method, const char* resultClass,
                                         JAM_creator_factory_t factory) {
    if (!creatorClass || !method) return;
    JamLoggedRegistration logged("creator factory %s.%s %s", creatorClass, method, jamLogText(resultClass));
    // The result class registers the first time a call needs it, as any
    // class a module announces does: a library registers its factories at
    // load, before its classes are wanted.
    JAM_type_class_s* creator = JAM_lookup_or_create_class(creatorClass);
    // Methods made by factories share FactoryCreatorAdapter, so what sets them apart is this entry
    // under class and method. Registering the pair again replaces its factory.
    registry().factoryCreators[{creatorClass, method}] =
        Vemo::JAM::Internal::FactoryCreator{resultClass ? resultClass : "", factory};
    JAM_declare_call_adapter(creator, 0, method, Vemo::JAM::Internal::FactoryCreatorAdapter);
}

void JAM_unregister_creator_method_factory(const char* creatorClass, const char* method) {
    if (!creatorClass || !method) return;
    JamLoggedRegistration logged("~creator factory %s.%s", creatorClass, method);
    // Nothing registered under the pair means there is nothing to withdraw, and the class's
    // members are left alone.
    if (registry().factoryCreators.erase({creatorClass, method}) == 0) return;
    // FindClass and not EnsureClass: withdrawing a factory must not set off the registration of
    // the class.
    JAM_type_class_s* creator = Vemo::JAM::Internal::FindClass(creatorClass);
    if (!creator) return;
    auto& members = creator->members;
    for (auto it = members.begin(); it != members.end(); ++it) {
        // The adapter is compared too, so a method of the same name that has since been declared
        // with an adapter of its own stays.
        if (it->type == 0 && it->name == method && it->adapter == Vemo::JAM::Internal::FactoryCreatorAdapter) {
            members.erase(it);
            return;
        }
    }
}

// The text belongs to the class and is not to be freed; a null handle gives an empty string.
const char* JAM_ask_class_name(const JAM_type_class_s* cls) { return cls ? cls->name.c_str() : ""; }
