// Automatic-test printing: the print functions of automation classes write
// their objects' properties, one line each, into one text buffer.
#include <exception>

#include "jam_internal.h"
#include "vemo/om.h"
#include "vemo/sm.h"

namespace Vemo {
namespace JAM {

// Writes objects and call parameters as indented text into one buffer shared by the whole process,
// which TakeOutput hands over and empties. JAM_test_print_object picks the print function of the
// nearest class that has one, and such functions report through the start, property, parameter and
// end calls here. Output goes through line(), which indents by the shared depth. Start calls raise
// that depth and end calls lower it, so they must come in pairs.
int Autotest::m_objectDetails = 0;
int Autotest::m_subobjectNesting = 0;

namespace {

// The depth is the number of blocks now open; TakeOutput resets it together with the text.
struct PrintState {
    std::string out;
    int depth = 0;
};

PrintState& printState() {
    // Made on first use and never deleted, so it can be used during static construction and
    // destruction in other files, whatever their order.
    static PrintState* s = new PrintState;
    return *s;
}

void line(const std::string& text) {
    PrintState& s = printState();
    // Two spaces for each open block, so depth 3 indents by six. Only the start of the text is
    // indented, not line breaks inside it.
    s.out.append(static_cast<std::size_t>(2 * (s.depth > 0 ? s.depth : 0)), ' ');
    s.out += text;
    s.out += '\n';
}

const void* objectOf(tag_t tag) { return Vemo::OM::TAG_ask_pointer_of_tag(tag); }

std::string objectText(tag_t tag, const char* className) {
    std::string cls = className ? className : "";
    // Tag 42 with class "Body" gives "Body(#42)", and a null tag gives "Body(null)".
    return tag == NULL_TAG ? cls + "(null)" : cls + "(#" + std::to_string(tag) + ")";
}

// Runs a getter and prints its value or its failure.
template <typename T, typename Getter, typename Format>
void printProp(const char* method, tag_t tag, Getter getter, const char* name, Format format) {
    T value{};
    int code = 0;
    try {
        // A missing getter is reported as ERROR_NULL_PTR like any other failure, so one bad
        // property does not stop the rest of the print.
        code = getter ? getter(objectOf(tag), &value) : ERROR_NULL_PTR;
    } catch (const Vemo::Error::Exception& e) {
        // Caught ahead of std::exception so that the error's own code is printed; other standard
        // exceptions share one general code.
        code = e.askCode();
    } catch (const std::exception&) {
        code = ERROR_STANDARD_EXCEPTION;
    }
    // The formatter runs only on success and just once. That matters because the text and string
    // formatters also free the value. An error line carries the method's name, not the property's.
    if (code)
        JAM_test_print_error(method, code);
    else
        line(std::string(name ? name : "") + " = " + format(value));
}

}  // namespace

// An entry for the class itself beats the "*" entry, so one class can be switched off while "*" is
// on. Superclasses are not consulted, and with neither entry printing is off.
bool Autotest::APIPrintEnabled(const char* className) {
    auto& m = Internal::registry().printEnabled;
    auto it = m.find(className ? className : "");
    if (it != m.end()) return it->second;
    auto all = m.find("*");
    return all != m.end() && all->second;
}

void Autotest::EnablePrinting(const char* className, bool enabled) {
    // A null name sets the "*" entry, the default for classes without an entry of their own.
    Internal::registry().printEnabled[className ? className : "*"] = enabled;
}

std::string Autotest::TakeOutput() {
    std::string out;
    out.swap(printState().out);
    // A print broken off between its start and end would otherwise leave the next output indented.
    printState().depth = 0;
    return out;
}

}  // namespace JAM
}  // namespace Vemo

using namespace Vemo::JAM;

void JAM_test_print_object(tag_t object, const char* label) {
    std::string cls = AskObjectClass(object);
    // Climbs from the object's class towards the root and stops at the first print function, so a
    // class without one is printed as its ancestor. If none has one, nothing is written.
    for (JAM_type_class_s* c = cls.empty() ? nullptr : Internal::EnsureClass(cls); c; c = Internal::Superclass(*c)) {
        if (c->print) {
            c->print(&object, label, 0);
            return;
        }
    }
}

void JAM_test_print_tag_start(tag_t tag, const char* label, int) {
    // The opening line is written before the depth rises, so it stands at the outer level and its
    // contents one step further in.
    line(std::string(label ? label : "") + " " + objectText(tag, AskObjectClass(tag).c_str()) + " {");
    ++printState().depth;
}

void JAM_test_print_tag_end() {
    // Lowered before the brace is written, so the brace lines up with its opening line. The test
    // keeps a surplus end call from taking the depth below zero.
    if (printState().depth > 0) --printState().depth;
    line("}");
}

void JAM_test_print_tag_of_class(tag_t tag, const char* classShortName, const char* label, int flags) {
    // The class meant is an ancestor of the object's class whose last name
    // component is the short name ("FeatureBuilder" for a builder whose parent
    // is "Features.FeatureBuilder"); the object's own class never is.
    std::string shortName = classShortName ? classShortName : "";
    // Without a dot, rfind gives npos and npos + 1 wraps to 0, so the whole name is returned.
    auto lastComponent = [](const std::string& n) { return n.substr(n.rfind('.') + 1); };
    JAM_type_class_s* found = nullptr;
    std::string cls = AskObjectClass(tag);
    JAM_type_class_s* c = cls.empty() ? nullptr : Internal::EnsureClass(cls);
    // The bound of 64 steps ends the climb even if the superclass names form a loop.
    for (int guard = 0; c && !c->superclass.empty() && guard < 64; ++guard) {
        c = Internal::EnsureClass(c->superclass);
        if (c && (c->name == shortName || lastComponent(c->name) == shortName)) {
            found = c;
            break;
        }
    }
    // The short name is looked up directly only when the object's class is unknown. For a known
    // class without a matching ancestor nothing is printed.
    if (!found && cls.empty()) found = Internal::FindClass(shortName);
    if (found && found->print && found->name != cls) found->print(&tag, label, flags);
}

void JAM_test_print_subobjects_of_object(const tag_t* tag, const char*, int) {
    if (!tag) return;
    void* object = Vemo::OM::TAG_ask_pointer_of_tag(*tag);
    std::string cls = AskObjectClass(*tag);
    // Each class up the chain adds its own accessors, so inherited subobjects are printed too.
    for (JAM_type_class_s* c = cls.empty() ? nullptr : Internal::EnsureClass(cls); c; c = Internal::Superclass(*c)) {
        for (const auto& a : c->accessors) {
            // An accessor that throws a standard exception is passed over without an error line,
            // and the next one is tried.
            try {
                tag_t sub = Internal::AccessorObjectTag(a, object);
                // An accessor may return the object itself; printing it again here could recurse
                // without end.
                if (sub != NULL_TAG && sub != *tag) JAM_test_print_object(sub, a.property.c_str());
            } catch (const std::exception&) {
            }
        }
    }
}

void JAM_test_print_call_custom_print_fn(const tag_t* tag, const char* label, const char* className) {
    // Only the named class is asked; its ancestors' custom print functions are not tried.
    JAM_type_class_s* c = Internal::FindClass(className ? className : "");
    if (c && c->customPrint) c->customPrint(tag, label, 0);
}

void JAM_test_print_method_start(const char* method) {
    line(std::string(method ? method : "") + " {");
    ++printState().depth;
}

// Methods, structs and tags close with the same bare brace, so the name is not needed here.
void JAM_test_print_method_end(const char*) { JAM_test_print_tag_end(); }

void JAM_test_print_error(const char* method, int code) {
    line(std::string(method ? method : "") + ": error " + std::to_string(code));
}

void JAM_test_print_param_object(tag_t tag, const char* name, const char* className, int) {
    line(std::string(name ? name : "") + " = " + objectText(tag, className));
}

void JAM_test_print_param_ptr(const void* pointer, const char* name, const char* className, int) {
    // A bare pointer has no tag to show, and its address would change from run to run, so only its
    // presence is printed.
    line(std::string(name ? name : "") + " = " + (className ? className : "") + (pointer ? "(object)" : "(null)"));
}

void JAM_test_print_param_int(int value, const char* name, int) {
    line(std::string(name ? name : "") + " = " + std::to_string(value));
}

void JAM_test_print_param_double(double value, const char* name, int) {
    // std::to_string would give six fixed decimals and turn 1e-9 into 0.000000.
    line(std::string(name ? name : "") + " = " + Internal::FormatDouble(value));
}

void JAM_test_print_param_text(const TEXT_s* value, const char* name, int) {
    // A null text prints as a bare null, without the quoting that real text goes through.
    line(std::string(name ? name : "") + " = " + (value ? Internal::QuoteText(TEXT_ask_utf8(value)) : "null"));
}

void JAM_test_print_param_logical(bool value, const char* name, int) {
    line(std::string(name ? name : "") + " = " + (value ? "true" : "false"));
}

void JAM_test_print_param_enum(const char* member, const char* name, int) {
    line(std::string(name ? name : "") + " = " + (member ? member : ""));
}

// A value no member has: a reader sees the number and that it is none of
// the enumeration's, and the print goes on with the next value.
void JAM_test_print_param_invalid_enum(int value, const char* name, int) {
    line(std::string(name ? name : "") + " = " + std::to_string(value) + " (invalid enumeration value)");
}

void JAM_test_print_struct_start(const char* structName, int) {
    line(std::string(structName ? structName : "") + " {");
    ++printState().depth;
}

void JAM_test_print_struct_end(const char*, int) { JAM_test_print_tag_end(); }

void JAM_test_print_enum_prop(const char* method, tag_t tag, JAM_type_enum_s* enumeration, JAM_int_getter_t getter,
                              const char* name, const char* enumShortName) {
    printProp<int>(method, tag, getter, name, [&](int v) {
        // A value without a member name falls back to its number: 3 with short name "Kind" prints
        // as "3 (Kind)".
        const std::string* member = enumeration ? enumeration->NameOf(v) : nullptr;
        return (member ? *member : std::to_string(v)) + " (" + (enumShortName ? enumShortName : "") + ")";
    });
}

void JAM_test_print_object_prop(const char* method, tag_t tag, JAM_tag_getter_t getter, const char* name,
                                const char* className) {
    // The class printed is the one the caller declares for the property, not the class of the
    // object returned.
    printProp<tag_t>(method, tag, getter, name, [&](tag_t v) { return objectText(v, className); });
}

void JAM_test_print_int_prop(const char* method, tag_t tag, JAM_int_getter_t getter, const char* name) {
    printProp<int>(method, tag, getter, name, [](int v) { return std::to_string(v); });
}

void JAM_test_print_double_prop(const char* method, tag_t tag, JAM_double_getter_t getter, const char* name) {
    printProp<double>(method, tag, getter, name, [](double v) { return Internal::FormatDouble(v); });
}

void JAM_test_print_logical_prop(const char* method, tag_t tag, JAM_logical_getter_t getter, const char* name) {
    printProp<bool>(method, tag, getter, name, [](bool v) { return std::string(v ? "true" : "false"); });
}

void JAM_test_print_text_prop(const char* method, tag_t tag, JAM_text_getter_t getter, const char* name) {
    printProp<TEXT_s*>(method, tag, getter, name, [](TEXT_s* v) {
        // The text is copied into s before it is freed, as the returned line must outlive it.
        std::string s = v ? Internal::QuoteText(TEXT_ask_utf8(v)) : "null";
        TEXT_free(v);
        return s;
    });
}

void JAM_test_print_string_prop(const char* method, tag_t tag, JAM_string_getter_t getter, const char* name) {
    // A string getter hands out a copy of its own, as for a journalled call:
    // printed, then freed.
    printProp<char*>(method, tag, getter, name, [](char* v) {
        std::string s = v ? Internal::QuoteText(v) : "null";
        SM_free(v);
        return s;
    });
}
