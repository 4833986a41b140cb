// The call protocol: the stack of automation calls in progress, the
// declarations of their arguments, the end of a call (where the journal
// recorder sees it), call records, property accessors and defaults.
#include <cmath>
#include <cstring>
#include <exception>
#include <utility>

#include "jam_internal.h"
#include "vemo/cformat.h"
#include "vemo/error_convert.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/property.h"
#include "vemo/sm.h"
#include "vemo/text.h"

namespace Vemo {
namespace JAM {
namespace Internal {

namespace {

// Follows automation calls from start to end on one shared stack of frames, so that recording,
// replay and error reports see a call with its object, arguments and outcome. A binding body
// starts a call, declares its object and inputs, closes them with JAM_end_of_arguments and
// finishes with JAM_end_call, which pops the frame. When the outermost call ends, its frame goes
// to the recorder and is kept as the last finished one. RunAdapter ties a Call record to the next
// frame through the pending pointer, and ReleaseResults and TakeResult later use that tie to find
// the results.
struct CallState {
    std::vector<Frame> stack;
    // Replaced only when an outermost call ends, so nested calls do not disturb the results that
    // ReleaseResults and TakeResult look up here.
    Frame lastFinished;
    // The code and error text of the call that ended last, nested or not:
    // a property owner raises the setter's own text.
    int lastEndedCode = 0;
    std::string lastEndedError;
    // Waits for the next call to start, which takes it and clears it. Calls made inside that call
    // therefore have no Call record and skip the replay and object checks.
    Call* pending = nullptr;
    // A count and not a flag, so that pauses can nest: recording goes on when the last of them is
    // lifted.
    int pauses = 0;
};

CallState& callState() {
    // Allocated once and never deleted, so the state can still be used while static objects are
    // being destroyed at exit.
    static CallState* s = new CallState;
    return *s;
}

// The reference points into the stack's vector, so it must not be kept across the start or end of
// another call.
Frame& top(const char* what) {
    auto& st = callState().stack;
    if (st.empty()) Raise(ERROR_INTERNAL, "%s outside an automation call", what);
    return st.back();
}

// The host handed the object to a member that takes it for an object of
// `cls` (the call's object, an object argument), and the member casts it:
// `position` 0 is the call's object, else the argument's position.
void requireHandedObject(const Frame& f, const void* object, const JAM_type_class_s* cls, int position,
                         const std::string& name) {
    // Only calls run through a Call record are checked. A null object passes here and is left to
    // the member itself.
    if (!f.call || !cls || !object) return;
    RequireObjectOfClass(object, cls->name,
                         position ? "argument " + std::to_string(position) + " (\"" + name + "\") of " + f.member
                                  : "the object of " + f.member);
}

void declare(ArgDecl d) {
    Frame& f = top("argument declaration");
    if (d.direction == ARG_IN && f.call) {
        // Counts inputs alone, from zero, before the new one is added. With two inputs already
        // declared, the third has position 2 and an error names it "argument 3"; results declared
        // in between do not shift the number.
        int position = 0;
        for (const ArgDecl& a : f.args)
            if (a.direction == ARG_IN) ++position;
        if (auto* replay = dynamic_cast<ReplayCall*>(f.call)) CheckReplayInput(*replay, position, d.name);
        if (d.kind == ValueKind::Ptr && d.address)
            requireHandedObject(f, *static_cast<void* const*>(d.address), d.cls, position + 1, d.name);
    }
    // Comes last because the checks above still read d, and because an input that fails them must
    // not appear among the frame's arguments.
    f.args.push_back(std::move(d));
}

}  // namespace

void SetPendingCall(Call* call) { callState().pending = call; }
const Frame& LastFinishedCall() { return callState().lastFinished; }
// Hands out the text only if the code is that of the call that ended last. Otherwise the text
// belongs to some other call, and an empty string is returned.
std::string LastEndedCallError(int code) {
    const CallState& s = callState();
    return s.lastEndedCode == code ? s.lastEndedError : std::string();
}
std::size_t CallDepth() { return callState().stack.size(); }
// Drops the frames above the given depth without recording them or touching the last finished
// call. The pending record is cleared too, or the next unrelated call would pick it up.
void UnwindCalls(std::size_t depth) {
    auto& st = callState().stack;
    if (st.size() > depth) st.resize(depth);
    callState().pending = nullptr;
}

bool RecordingPaused() { return callState().pauses > 0; }
void PauseRecording() { ++callState().pauses; }
void ResumeRecording() {
    // A resume without a matching pause is ignored; a negative count would swallow the next real
    // pause.
    if (callState().pauses > 0) --callState().pauses;
}

std::string FormatDouble(double value) {
    // NaN is unequal to itself, so the read-back test below could never accept it.
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // The shortest text that reads back as the same double.
    for (int precision = 6; precision <= 17; ++precision) {
        // Most short decimals stop early: 0.1 reads back at 6 digits, while 0.1 + 0.2 needs all 17
        // and becomes 0.30000000000000004.
        std::string text = Vemo::FormatC("%.*g", precision, value);
        if (Vemo::StrtodC(text.c_str(), nullptr) == value) {
            // Keeps the text recognisable as a floating-point number: 2 becomes "2.0", while
            // "1e+20" already shows it by its exponent.
            if (text.find_first_of(".eE") == std::string::npos) text += ".0";
            return text;
        }
    }
    return Vemo::FormatC("%.17g", value);
}

// Null gives an empty pair of quotes. Working byte by byte is fine for UTF-8, since the escaped
// characters are ASCII and their byte values do not occur inside a multibyte sequence.
std::string QuoteText(const char* utf8) {
    std::string out = "\"";
    for (const char* p = utf8 ? utf8 : ""; *p; ++p) {
        switch (*p) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += *p;
        }
    }
    out += '"';
    return out;
}

tag_t TagOfPointer(const void* object) {
    if (!object) return NULL_TAG;
    // Plain classes are not OM objects, so they must be sorted out before the cast below, which
    // would treat their memory as an OM object.
    for (const auto& entry : registry().plainClasses)
        if (entry.second(object)) return NULL_TAG;
    return Vemo::OM::OM_ask_object_tag(static_cast<const Vemo::OM::Object*>(object));
}

// Gives a tag for single objects only. Array kinds yield NULL_TAG, so the elements of a returned
// array do not get a class recorded when the call ends.
tag_t ObjectTagOf(const ArgDecl& arg) {
    if (!arg.address) return NULL_TAG;
    if (arg.kind == ValueKind::Tag) return *static_cast<const tag_t*>(arg.address);
    if (arg.kind == ValueKind::Ptr) return TagOfPointer(*static_cast<void* const*>(arg.address));
    return NULL_TAG;
}

tag_t AccessorObjectTag(const JAM_type_class_s::Accessor& accessor, void* object) {
    return accessor.isPtr ? TagOfPointer(CallPointerAccessor(accessor.adapter, object))
                          : CallTagAccessor(accessor.adapter, object);
}

}  // namespace Internal

using namespace Internal;

// ---- Call records ---------------------------------------------------------------

Call::~Call() = default;

Call::Slot& Call::SlotAt(int position) {
    constexpr int kLastPosition = 1024;
    if (position < 0 || position > kLastPosition)
        Raise(JAM_ERR_ARGUMENTS, "argument position %d out of range", position);
    if (static_cast<std::size_t>(position) >= m_slots.size()) {
        // An adapter holds the count of one out parameter while it asks for
        // the next: the slots must never move once handed out.
        if (m_slots.capacity() < kLastPosition + 1) m_slots.reserve(kLastPosition + 1);
        // Stays within the reserved capacity, so existing slots keep their addresses. Asking for
        // position 3 first creates slots 0 to 3; the highest position, 1024, needs the full 1025.
        m_slots.resize(position + 1);
    }
    return m_slots[position];
}

void* Call::Out(int position, std::size_t size) {
    Slot& s = SlotAt(position);
    // New storage is zeroed and at least 16 bytes long, so a pointer result starts out null. A
    // later request for a larger size may move the buffer: after 8 bytes, asking for 12 returns
    // the same storage, but asking for 24 can leave the first pointer dangling.
    if (s.bytes.size() < size) s.bytes.resize(size < 16 ? 16 : size, 0);
    return s.bytes.data();
}

int* Call::OutCount(int position) { return &SlotAt(position).count; }

// Frees what the last outermost call allocated for its results. It must run before another
// outermost call ends, because for a Call that is no longer the last one it does nothing. The
// freed pointers are set to null, so running it twice does not free a block twice.
void ReleaseResults(Call& call) {
    const Frame& f = LastFinishedCall();
    if (f.call != &call) return;
    for (const ArgDecl& a : f.args) {
        if (a.direction == ARG_IN || !a.address) continue;
        void* at = const_cast<void*>(a.address);
        int count = a.countAddress ? *a.countAddress : 0;
        switch (a.kind) {
        case ValueKind::Text: TEXT_free(std::exchange(*static_cast<TEXT_s**>(at), nullptr)); break;
        case ValueKind::String: SM_free(std::exchange(*static_cast<char**>(at), nullptr)); break;
        case ValueKind::TextArray: {
            TEXT_s** texts = std::exchange(*static_cast<TEXT_s***>(at), nullptr);
            // The texts go before the array that holds them. An array already handed over by
            // TakeResult is null here, so the loop is skipped and the texts stay with their new
            // owner.
            for (int i = 0; texts && i < count; ++i) TEXT_free(texts[i]);
            SM_free(texts);
            break;
        }
        case ValueKind::StringArray: {
            char** strings = std::exchange(*static_cast<char***>(at), nullptr);
            for (int i = 0; strings && i < count; ++i) SM_free(strings[i]);
            SM_free(strings);
            break;
        }
        // These arrays are one block each. The objects behind a pointer array are not freed with
        // it.
        case ValueKind::TagArray:
        case ValueKind::PtrArray:
        case ValueKind::IntArray:
        case ValueKind::StructArray: SM_free(std::exchange(*static_cast<void**>(at), nullptr)); break;
        default: break;
        }
    }
}

namespace {
// Positions count from zero in the code and from one in messages: asking for input 0 reports "no
// input 1".
[[noreturn]] void noInput(int position) { Raise(JAM_ERR_ARGUMENTS, "the call has no input %d", position + 1); }
}  // namespace

// The base record carries no inputs, so these versions raise whatever the position. An adapter
// that asks for an argument nobody supplied stops here instead of going on with an invented value.
int Call::InInt(int p) { noInput(p); }
double Call::InDouble(int p) { noInput(p); }
bool Call::InLogical(int p) { noInput(p); }
int Call::InEnum(int p, JAM_type_enum_s*) { noInput(p); }
tag_t Call::InTag(int p) { noInput(p); }
void* Call::InPtr(int p) { noInput(p); }
const TEXT_s* Call::InText(int p) { noInput(p); }
const char* Call::InString(int p) { noInput(p); }
const double* Call::InStruct(int p) { noInput(p); }
int Call::InArrayCount(int p) { noInput(p); }
const tag_t* Call::InTagArray(int p) { noInput(p); }
const int* Call::InIntArray(int p) { noInput(p); }
const TEXT_s* const* Call::InTextArray(int p) { noInput(p); }
const double* Call::InStructArray(int p) { noInput(p); }

// Lets an adapter index several parallel arrays with one count. All of them are compared with the
// first: positions 1 and 2 with 3 and 2 items raise "arguments 2 and 3 are arrays of one length,
// but have 3 and 2 items". No positions at all give 0.
int Call::SharedArrayCount(std::initializer_list<int> positions) {
    if (positions.size() == 0) return 0;
    const int first = *positions.begin();
    const int count = InArrayCount(first);
    for (int p : positions) {
        const int own = InArrayCount(p);
        if (own != count)
            Raise(JAM_ERR_ARGUMENTS, "arguments %d and %d are arrays of one length, but have %d and %d items", first + 1,
                  p + 1, count, own);
    }
    return count;
}

void Internal::RunAdapter(CallAdapter adapter, Call& call, bool recorded) {
    if (!recorded) PauseRecording();
    // Taken before the adapter runs, so that after an exception only the frames it left behind are
    // removed and the calls around it stay open.
    std::size_t depth = CallDepth();
    try {
        SetPendingCall(&call);
        adapter(call);
    } catch (...) {
        UnwindCalls(depth);
        // Needed on the failing path as well as the normal one; a pause left behind would keep
        // recording off for good.
        if (!recorded) ResumeRecording();
        throw;
    }
    if (!recorded) ResumeRecording();
}

namespace {
// Runs a getter's adapter without journalling it and raises its code.
void runGetter(CallAdapter adapter, Call& call) {
    if (!adapter) Raise(ERROR_NULL_PTR, "property accessor without an adapter");
    RunAdapter(adapter, call, false);
    // A getter can also fail by its result code without throwing. Unchecked, the caller would read
    // an out slot that the getter may never have filled.
    if (call.Result() != 0) ERROR_raise("host/jam", 0, call.Result(), nullptr);
}
}  // namespace

void* CallPointerAccessor(CallAdapter adapter, void* object) {
    EmptyCall call(object, NULL_TAG);
    runGetter(adapter, call);
    // The value is copied out of slot 0 before the record, which owns the slot, goes out of scope.
    return *call.Out<void*>(0);
}

tag_t CallTagAccessor(CallAdapter adapter, void* object) {
    EmptyCall call(object, NULL_TAG);
    runGetter(adapter, call);
    return *call.Out<tag_t>(0);
}

// ---- Journal pauses -------------------------------------------------------------

JournalPauser::JournalPauser() { AddPause(); }
// Lifts the pauses this object still holds and leaves those of others in place.
JournalPauser::~JournalPauser() {
    while (m_pauses > 0) RemovePause();
}
void JournalPauser::AddPause() {
    ++m_pauses;
    PauseRecording();
}
void JournalPauser::RemovePause() {
    // The object's own count stops a surplus call from lifting a pause that someone else holds.
    if (m_pauses <= 0) return;
    --m_pauses;
    ResumeRecording();
}

}  // namespace JAM
}  // namespace Vemo

using namespace Vemo::JAM;
using namespace Vemo::JAM::Internal;

// ---- The protocol -----------------------------------------------------------------

namespace {
// Opens the frame and takes over the pending record. An empty stack marks an outermost call, the
// point at which leftovers of an earlier one may be cleared.
void startFrame(JAM_type_class_s* cls, int type, const char* member, CallAdapter adapter) {
    // An outermost call that ended by an exception left its releases.
    if (callState().stack.empty()) ForgetReleasedObjects();
    Frame f;
    f.cls = cls;
    f.type = type;
    f.member = member ? member : "";
    f.adapter = adapter;
    f.call = callState().pending;
    // Tags from this one on belong to objects made during the call. JAM_end_call uses the mark to
    // tell new results from objects that were there before.
    f.firstNew = Vemo::OM::OM_ask_next_tag();
    callState().pending = nullptr;
    callState().stack.push_back(std::move(f));
}
// A creator method made a new object: the host gives it the defaults of its
// class before anyone sees it.
void InitialiseCreatedObject(const Frame& f) {
    // Handles the first result that has a class and an address, then stops. A null result ends it
    // without defaults.
    if (!IsCreatorCall(f.cls->name, f.member)) return;
    for (const ArgDecl& a : f.args) {
        if (a.direction != ARG_RESULT || !a.cls || !a.address) continue;
        tag_t t = ObjectTagOf(a);
        if (t == NULL_TAG) return;
        // The class recorded for the object is preferred, as it may be more specific than the
        // declared result class, which serves when none is known.
        std::string cls = AskObjectClass(t);
        try {
            JAM_initialise_object(t, cls.empty() ? a.cls->name.c_str() : cls.c_str(), false);
        } catch (Vemo::Error::Exception& e) {
            // Failing defaults are reported but not thrown on: the object exists already and the
            // creator has succeeded.
            ERROR_report(e);
        } catch (const std::exception& e) {
            Vemo::Error::Exception converted = Vemo::Error::Severe::Convert(e);
            ERROR_report(converted);
        }
        return;
    }
}

}  // namespace

void JAM_start_call(JAM_type_class_s* cls, const char* method, CallAdapter adapter) {
    startFrame(cls, 0, method, adapter);
}

void JAM_start_property_call(JAM_type_class_s* cls, int type, const char* property, CallAdapter adapter) {
    // Every value other than 2 becomes 1, so a property frame can never carry 0. That value marks
    // methods, and JAM_end_call gives defaults and cleans up after creators for it alone.
    startFrame(cls, type == 2 ? 2 : 1, property, adapter);
}

void JAM_set_method_attributes(int attributes) { top("JAM_set_method_attributes").attributes = attributes; }

namespace {
// The declared parameter at `index` (-1 the first result), or null.
ArgDecl* parameterAt(std::vector<ArgDecl>& args, int index) {
    // Apart from -1, an index counts all declarations in order, inputs included. With two inputs
    // and then a result, both 2 and -1 name the result.
    if (index == -1) {
        for (ArgDecl& a : args)
            if (a.direction == ARG_RESULT) return &a;
        return nullptr;
    }
    return index >= 0 && static_cast<std::size_t>(index) < args.size() ? &args[index] : nullptr;
}
}  // namespace

// Does nothing outside a call, but raises for an unknown attribute or parameter. The mark it sets
// is what TakeResult asks for before it hands a value over.
void JAM_dynamically_set_parameter_attribute(int index, int attribute) {
    auto& st = callState().stack;
    if (st.empty()) return;
    if (attribute != JAM_PARAM_ALLOCATED_FOR_CALLER)
        Raise(JAM_ERR_ARGUMENTS, "unknown parameter attribute %d of %s", attribute, st.back().member.c_str());
    ArgDecl* a = parameterAt(st.back().args, index);
    if (!a) Raise(JAM_ERR_ARGUMENTS, "%s has no parameter %d", st.back().member.c_str(), index);
    a->attributes |= attribute;
}

// Passes ownership of one allocated result to the caller. The stored pointer becomes null, so
// ReleaseResults will not free the value, and the mark is removed, so a second take raises. It
// works only while this Call is the last finished outermost one.
void* Vemo::JAM::TakeResult(Call& call, int index) {
    Frame& f = callState().lastFinished;
    ArgDecl* a = f.call == &call ? parameterAt(f.args, index) : nullptr;
    if (!a || !(a->attributes & JAM_PARAM_ALLOCATED_FOR_CALLER) || a->direction == ARG_IN || !a->address)
        Raise(JAM_ERR_ARGUMENTS, "parameter %d of the last call was not allocated for its caller", index);
    // Every kind ReleaseResults frees is held behind a pointer at the address.
    void* value = std::exchange(*static_cast<void**>(const_cast<void*>(a->address)), nullptr);
    a->attributes &= ~JAM_PARAM_ALLOCATED_FOR_CALLER;
    return value;
}

void JAM_this_ptr(const void* object) {
    Frame& f = top("JAM_this_ptr");
    f.hasThis = true;
    f.thisIsTag = false;
    f.thisPtr = object;
    // Comes before the tag is asked for, so that an object of the wrong class raises before its
    // pointer is used further.
    requireHandedObject(f, object, f.cls, 0, "");
    // Taken now: a call such as Destroy frees its object before the call ends
    // and is recorded.
    f.thisTag = TagOfPointer(object);
}

void JAM_this(tag_t object) {
    Frame& f = top("JAM_this");
    f.hasThis = true;
    f.thisIsTag = true;
    f.thisTag = object;
    // The tag is turned into a pointer only when there is a Call record, since the check would
    // skip the object otherwise.
    if (f.call && object) requireHandedObject(f, Vemo::OM::TAG_ask_pointer_of_tag(object), f.cls, 0, "");
}

namespace {
ArgDecl in(ValueKind kind, const void* address, const char* name) {
    ArgDecl d;
    d.direction = ARG_IN;
    d.kind = kind;
    d.address = address;
    d.name = name ? name : "";
    return d;
}
// Stores addresses, not values, because the result is not there yet. JAM_end_call reads them after
// the body has written, and ReleaseResults and TakeResult read them after the call is over, so for
// a call with a record they must outlive the body.
ArgDecl out(ArgDirection direction, ValueKind kind, const void* address, const char* name,
            const int* count = nullptr) {
    ArgDecl d;
    d.direction = direction;
    d.kind = kind;
    d.address = address;
    d.countAddress = count;
    d.name = name ? name : "";
    return d;
}
}  // namespace

void JAM_in_tag(JAM_type_class_s* cls, const tag_t* value, const char* name) {
    ArgDecl d = in(ValueKind::Tag, value, name);
    d.cls = cls;
    declare(std::move(d));
}
void JAM_in_ptr(JAM_type_class_s* cls, const void* value, const char* name) {
    ArgDecl d = in(ValueKind::Ptr, value, name);
    d.cls = cls;
    declare(std::move(d));
}
void JAM_in_enum(JAM_type_enum_s* enumeration, const int* value, const char* name) {
    ArgDecl d = in(ValueKind::Enum, value, name);
    d.enumeration = enumeration;
    declare(std::move(d));
}
void JAM_in_int(const int* value, const char* name) { declare(in(ValueKind::Int, value, name)); }
// The trailing int is accepted and ignored.
void JAM_in_double(const double* value, const char* name, int) { declare(in(ValueKind::Double, value, name)); }
void JAM_in_logical(const bool* value, const char* name) { declare(in(ValueKind::Logical, value, name)); }
// For an input text the address is the text itself. A result text is held by the address of its
// pointer, so code that reads both needs one more dereference for the result.
void JAM_in_utf8_string(const TEXT_s* text, const char* name) { declare(in(ValueKind::Text, text, name)); }
void JAM_in_string(const char* text, const char* name) { declare(in(ValueKind::String, text, name)); }
void JAM_in_struct(JAM_type_struct_s* structure, const void* value, const char* name) {
    ArgDecl d = in(ValueKind::Struct, value, name);
    d.structure = structure;
    declare(std::move(d));
}
void JAM_in_idclass(const int* value, const char* name) { declare(in(ValueKind::IdClass, value, name)); }
// Input arrays give their count by value, since it is known now; result arrays give the address of
// a count that the body has yet to fill in.
void JAM_in_tag_array(JAM_type_class_s* cls, int count, const tag_t* values, const char* name) {
    ArgDecl d = in(ValueKind::TagArray, values, name);
    d.cls = cls;
    d.count = count;
    declare(std::move(d));
}
void JAM_in_int_array(int count, const int* values, const char* name) {
    ArgDecl d = in(ValueKind::IntArray, values, name);
    d.count = count;
    declare(std::move(d));
}
void JAM_in_utf8_string_array(int count, const TEXT_s* const* values, const char* name) {
    ArgDecl d = in(ValueKind::TextArray, values, name);
    d.count = count;
    declare(std::move(d));
}
void JAM_in_struct_array(JAM_type_struct_s* structure, int count, const void* values, const char* name) {
    ArgDecl d = in(ValueKind::StructArray, values, name);
    d.structure = structure;
    d.count = count;
    declare(std::move(d));
}

void JAM_result_tag(JAM_type_class_s* cls, tag_t* o, const char* name) {
    ArgDecl d = out(ARG_RESULT, ValueKind::Tag, o, name);
    d.cls = cls;
    declare(std::move(d));
}
// The untyped pointer must be the address of the caller's object pointer: ObjectTagOf dereferences
// it once to reach the object.
void JAM_result_ptr(JAM_type_class_s* cls, void* o, const char* name) {
    ArgDecl d = out(ARG_RESULT, ValueKind::Ptr, o, name);
    d.cls = cls;
    declare(std::move(d));
}
void JAM_result_enum(JAM_type_enum_s* enumeration, int* o, const char* name) {
    ArgDecl d = out(ARG_RESULT, ValueKind::Enum, o, name);
    d.enumeration = enumeration;
    declare(std::move(d));
}
void JAM_result_int(int* o, const char* name) { declare(out(ARG_RESULT, ValueKind::Int, o, name)); }
void JAM_result_double(double* o, const char* name) { declare(out(ARG_RESULT, ValueKind::Double, o, name)); }
void JAM_result_logical(bool* o, const char* name) { declare(out(ARG_RESULT, ValueKind::Logical, o, name)); }
void JAM_result_utf8_string(TEXT_s** o, const char* name) { declare(out(ARG_RESULT, ValueKind::Text, o, name)); }
void JAM_result_string(char** o, const char* name) { declare(out(ARG_RESULT, ValueKind::String, o, name)); }
void JAM_result_struct(JAM_type_struct_s* structure, void* o, const char* name) {
    ArgDecl d = out(ARG_RESULT, ValueKind::Struct, o, name);
    d.structure = structure;
    declare(std::move(d));
}
void JAM_result_idclass(int* o, const char* name) { declare(out(ARG_RESULT, ValueKind::IdClass, o, name)); }
void JAM_result_tag_array(JAM_type_class_s* cls, int* count, tag_t** o, const char* name) {
    ArgDecl d = out(ARG_RESULT, ValueKind::TagArray, o, name, count);
    d.cls = cls;
    declare(std::move(d));
}
void JAM_result_ptr_array(JAM_type_class_s* cls, int* count, void* o, const char* name) {
    ArgDecl d = out(ARG_RESULT, ValueKind::PtrArray, o, name, count);
    d.cls = cls;
    declare(std::move(d));
}
void JAM_result_string_array(int* count, char*** o, const char* name) {
    declare(out(ARG_RESULT, ValueKind::StringArray, o, name, count));
}
void JAM_result_utf8_string_array(int* count, TEXT_s*** o, const char* name) {
    declare(out(ARG_RESULT, ValueKind::TextArray, o, name, count));
}
// An out array is released like a result, but index -1 does not find it and a creator does not
// give it defaults, since both look for ARG_RESULT.
void JAM_out_tag_array(JAM_type_class_s* cls, int* count, tag_t** o, const char* name, int) {
    ArgDecl d = out(ARG_OUT, ValueKind::TagArray, o, name, count);
    d.cls = cls;
    declare(std::move(d));
}
void JAM_out_int_array(int* count, int** o, const char* name, int) {
    declare(out(ARG_OUT, ValueKind::IntArray, o, name, count));
}
void JAM_out_utf8_string_array(int* count, TEXT_s*** o, const char* name, int) {
    declare(out(ARG_OUT, ValueKind::TextArray, o, name, count));
}

// Inputs must all be declared before this point, because a replayed call has their number checked
// here. The object must be known by now too, as its class is recorded below.
void JAM_end_of_arguments() {
    Frame& f = top("JAM_end_of_arguments");
    if (auto* replay = dynamic_cast<ReplayCall*>(f.call)) {
        int inputs = 0;
        for (const ArgDecl& a : f.args)
            if (a.direction == ARG_IN) ++inputs;
        CheckReplayInputCount(*replay, inputs);
    }
    // A call on a known object tells the host (at least) the object's class;
    // a collection is addressed by its part, which stays a part.
    if (f.hasThis && f.cls) {
        tag_t t = f.ThisTag();
        if (t != NULL_TAG && !IsKindOf(f.cls->name.c_str(), "TaggedObjectCollection"))
            SetObjectClass(t, f.cls->name.c_str());
    }
    // Depth 1 is the outermost call; the inputs of nested calls are not named.
    if (callState().stack.size() == 1) NameCallInputs(f);
}

void JAM_AssociateTemplateTypeClass(const void* object, JAM_type_class_s* cls) {
    if (!object || !cls) return;
    SetObjectClass(TagOfPointer(object), cls->name.c_str());
}

// Tells the binding body how to leave its handler. False means the error can become a code and the
// call still has to be ended with JAM_end_call. True means the exception must travel on: the frame
// has been popped here, unrecorded, and ending the call again would pop the frame of the caller.
bool JAM_had_exception(int code) {
    // Called inside the binding body's handler: keep the error's text for
    // whoever reports the call's failure (a journal replay).
    auto& frames = callState().stack;
    if (!frames.empty()) {
        if (std::exception_ptr caught = std::current_exception()) {
            try {
                std::rethrow_exception(caught);
            } catch (const Vemo::Error::Exception& e) {
                frames.back().errorText = e.askText();
            } catch (const std::exception& e) {
                frames.back().errorText = e.what();
            } catch (...) {
            }
        }
    }
    if (!ERROR_should_be_reraised(code, 0)) return false;
    // The exception leaves the binding body: the call ends here.
    auto& st = callState().stack;
    if (!st.empty()) st.pop_back();
    return true;
}

void JAM_end_call(int code) {
    auto& st = callState().stack;
    if (st.empty()) return;
    // Moved out before the pop, since the frame is still needed for all the steps below.
    Frame f = std::move(st.back());
    st.pop_back();
    f.code = code;
    f.ended = true;
    callState().lastEndedCode = code;
    callState().lastEndedError = f.errorText;
    if (code == 0) {
        // What the results are (a builder of a class, a sub-object) is worth
        // knowing later: a replayed line refers to them by class.
        for (const ArgDecl& a : f.args) {
            if (a.direction == ARG_IN || !a.cls) continue;
            tag_t t = ObjectTagOf(a);
            if (t != NULL_TAG) SetObjectClass(t, a.cls->name.c_str());
        }
    }
    // Must follow the loop above, because it asks for the class that the loop has just recorded.
    if (code == 0 && f.type == 0 && f.cls) InitialiseCreatedObject(f);
    // A creator that fails hands out nothing: the builder it began has no
    // handle by which anyone could destroy it, so it goes now.
    if (code != 0 && f.type == 0 && f.cls && IsCreatorCall(f.cls->name, f.member)) DestroyBuildersMadeSince(f.firstNew);
    // Links a method's object with the new objects it returned. If the next tag was 120 when the
    // call started, a result with tag 125 is noted, while one with tag 80 existed before and is
    // passed over.
    if (code == 0 && f.type == 0 && f.ThisTag() != NULL_TAG)
        for (const ArgDecl& a : f.args)
            if (a.direction != ARG_IN && a.cls)
                if (tag_t t = ObjectTagOf(a); t >= f.firstNew) NoteHandedOut(f.ThisTag(), t);
    // Only an outermost call is recorded; what it calls inside is part of its own effect. The last
    // finished call is set after the defaults were given, so a call made by them cannot stay there
    // in its place, and after recording, because the move empties f.
    if (st.empty()) {
        RecordFinishedCall(f);
        callState().lastFinished = std::move(f);
        ForgetReleasedObjects();
    }
}

// Returns false if the exception has to go on, and true once it has been noted as a failure. Both
// a null information pointer and an empty exception pointer are allowed and give a substitute
// text.
bool JAM_wnt_exception(unsigned int code, void* information) {
    if (ERROR_should_be_reraised(static_cast<int>(code), 0)) return false;
    const auto* caught = static_cast<const std::exception_ptr*>(information);
    std::string text = caught && *caught ? Vemo::Error::Convert(*caught).askText() : std::string("no exception given");
    ERROR_note(__FILE__, __LINE__, ERROR_HARDWARE_EXCEPTION,
               ("An automation call ended by an exception it could not turn into a code: " + text).c_str());
    return true;
}

namespace Vemo {
namespace JAM {

// Remembers how many calls were open. It has to be built before the body starts its own call, or
// that call would count as one to keep.
ExportGuard::ExportGuard() : m_depth(CallDepth()) {}

// Works only inside a catch handler, as it fetches the exception being handled. An exception that
// must be passed on is rethrown with the frames still in place.
int ExportGuard::Caught() {
    std::exception_ptr caught = std::current_exception();
    Vemo::Error::Exception converted = Vemo::Error::Convert(caught);
    if (!JAM_wnt_exception(static_cast<unsigned int>(converted.askCode()), &caught)) std::rethrow_exception(caught);
    // The body never reached its end: end what it left open, innermost
    // first, as failed calls, so that the next call is no call within them.
    auto& st = callState().stack;
    // With one call open at the start and three now, two are ended and the first stays.
    // JAM_end_call removes one frame each time, so the loop comes to an end.
    while (st.size() > m_depth) {
        st.back().errorText = converted.askText();
        JAM_end_call(ERROR_HARDWARE_EXCEPTION);
    }
    // The body may have thrown before its call started, and then the record is still waiting here.
    callState().pending = nullptr;
    return ERROR_HARDWARE_EXCEPTION;
}

}  // namespace JAM
}  // namespace Vemo

// ---- Defaults ----------------------------------------------------------------------

void JAM_traverse_builder_objects(JAM_type_class_s* cls, tag_t builder, bool force) {
    Vemo::OM::Object* object = Vemo::OM::TAG_ask_pointer_of_tag(builder);
    if (!object) return;
    // Climbs the superclasses as well, so that sub-objects reached through inherited accessors get
    // their defaults too.
    for (JAM_type_class_s* c = cls; c; c = Superclass(*c)) {
        for (const auto& a : c->accessors) {
            tag_t sub = AccessorObjectTag(a, object);
            // An accessor may be empty or lead back to the builder itself. Going on with the
            // builder would start its own initialisation again.
            if (sub == NULL_TAG || sub == builder) continue;
            std::string subClass = AskObjectClass(sub);
            if (subClass.empty()) continue;
            JAM_type_class_s* sc = EnsureClass(subClass);
            // Only sub-builders have initialisation functions; selections,
            // expressions and planes have none.
            if (sc && sc->init) sc->init(sub, force);
        }
    }
}

// Runs the initialisation of the nearest class that has one and then stops. If a class has none
// but its parent and grandparent do, only the parent's runs from here.
void JAM_initialise_object(tag_t object, const char* className, bool force) {
    if (object == NULL_TAG || !className) return;
    for (JAM_type_class_s* c = EnsureClass(className); c; c = Superclass(*c)) {
        if (c->init) {
            c->init(object, force);
            return;
        }
    }
}

void JAM_set_named_attribute_value(void* object, const char* path, const char* value) {
    if (!object) Raise(ERROR_NULL_PTR, "null ptr");
    if (!path || !*path) Raise(JAM_ERR_UNKNOWN_PROPERTY, "empty attribute path");
    tag_t tag = TagOfPointer(object);
    std::string cls = AskObjectClass(tag);
    // The path is resolved from the object's class, so that class must have been recorded earlier,
    // for instance when a call returned the object. A null value is set as an empty string.
    if (cls.empty()) Raise(JAM_ERR_UNKNOWN_CLASS, "the automation class of object %u is not known", tag);
    Vemo::Property::SetPropertyByPath(object, cls.c_str(), path, value ? value : "");
}
