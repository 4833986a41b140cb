// Every built class of the module's tables (and of the tests' own), as the
// loaded library registers and prints it: the class with its parent, the
// classes, structures and enumerations its registration looks up, the
// members of those enumerations in order, its property accessors in byte
// order with their attribute and flag, its interfaces, print and
// initialisation functions and call adapters; and its print function, which
// prints every marked getter under its label in order, an object by its tag
// when asked for object details, and frames the object only when it is given
// a name, prints the objects its accessors yield inside when asked for
// sub-objects, and calls the class's custom print last in every case. Rows join
// these sweeps as their classes are built.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "automation_fixture.h"
#include "fresh_process.h"
#include "vemo/jam.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/text.h"

using namespace Vemo;

namespace {

std::string SweepLastComponent(const std::string& name) { return name.substr(name.rfind('.') + 1); }

// "journal:kind argument" split into the kind's first word and its argument.
struct SweepKind {
    std::string base, arg;
};
SweepKind SweepKindOfResult(const std::string& cell) {
    const std::size_t colon = cell.find(':');
    const std::string kind = colon == std::string::npos ? cell : cell.substr(colon + 1);
    const std::size_t space = kind.find(' ');
    if (space == std::string::npos) return SweepKind{kind, ""};
    return SweepKind{kind.substr(0, space), kind.substr(space + 1)};
}

std::vector<std::string> SweepLines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream ss(text);
    std::string line;
    while (std::getline(ss, line)) out.push_back(line);
    return out;
}

class BindingRegistration : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { AutoFx::Setup(); }
};

// The host tells a registration's look-ups from those of the registrations it
// sets off when it runs through the class's file initializer: every class is
// initialised that way here, in binding-file order, before it is described.
// Each table runs in a process where no call has registered a class before.
TEST_P(BindingRegistration, EveryBuiltClassRegistersItsRow) {
    KEELFORM_TEST_IN_A_FRESH_PROCESS();
    const std::vector<AutoFx::ClassRow> classes = AutoFx::BuiltClasses(GetParam());
    ASSERT_FALSE(classes.empty());
    for (const AutoFx::ClassRow& c : classes) JAM::FileInitializer::Initialize(c.name.c_str());
    const std::vector<AutoFx::EnumMemberRow> allEnumMembers = AutoFx::EnumMembersOf(GetParam(), "");
    for (const AutoFx::ClassRow& c : classes) {
        SCOPED_TRACE(c.name);
        const JAM::ClassDescription d = JAM::DescribeClass(c.name.c_str());
        ASSERT_TRUE(d.created) << "the class is not registered";
        EXPECT_EQ(d.superclass, c.parent);

        std::vector<std::string> lookups;
        for (const JAM::LookupDescription& l : d.lookups) {
            lookups.push_back(l.templateName.empty() ? l.name : l.name + "=" + l.templateName + "(" + l.elementName + ")");
            if (l.templateName.empty()) continue;
            // The template class itself, as the host keeps it.
            const JAM::ClassDescription t = JAM::DescribeClass(l.name.c_str());
            EXPECT_TRUE(t.isTemplate) << l.name;
            EXPECT_EQ(t.templateName, l.templateName) << l.name;
            EXPECT_EQ(t.elementName, l.elementName) << l.name;
        }
        EXPECT_EQ(lookups, c.lookups);
        EXPECT_EQ(d.structs, c.structs);
        EXPECT_EQ(d.enums, c.enums);
        // An enumeration has the members its class adds, in order; one that
        // the class only looks up has those of the class that adds them, or
        // the host's own.
        for (const std::string& e : c.enums) {
            std::vector<std::pair<std::string, int>> own, others;
            for (const AutoFx::EnumMemberRow& m : allEnumMembers)
                if (m.enumeration == e) (m.cls == c.name ? own : others).emplace_back(m.member, m.value);
            if (!own.empty()) {
                EXPECT_EQ(JAM::AskEnumMembers(e.c_str()), own) << e;
            } else if (!others.empty()) {
                EXPECT_EQ(JAM::AskEnumMembers(e.c_str()), others) << e;
            } else {
                EXPECT_FALSE(JAM::AskEnumMembers(e.c_str()).empty()) << e << " has no members";
            }
        }

        std::vector<std::string> accessors, names;
        for (const JAM::AccessorDescription& a : d.accessors) {
            accessors.push_back(std::string(a.isPtr ? "ptr " : "tag ") + a.property + " " + std::to_string(a.attribute) +
                                (a.flag ? " 1" : " 0"));
            names.push_back(a.property);
        }
        EXPECT_EQ(accessors, c.accessors);
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << "accessors out of byte order";

        EXPECT_EQ(d.interfaces, c.interfaces);
        EXPECT_TRUE(d.hasPrintFunction);
        EXPECT_EQ(d.hasInitialisationFunction, c.init != "none");

        // A replayed call reaches every member of the row, in slot order (a
        // getter and a setter of one property are two members).
        std::vector<std::pair<int, std::string>> want, have;
        for (const AutoFx::MemberRow& m : c.members)
            if (std::find(want.begin(), want.end(), std::make_pair(m.type, m.name)) == want.end())
                want.emplace_back(m.type, m.name);
        for (const JAM::MemberDescription& m : d.members) have.emplace_back(m.type, m.name);
        EXPECT_EQ(have, want);
        // Classes with members hand out both interfaces; registration-only
        // classes neither.
        const bool withMembers = !c.members.empty();
        EXPECT_EQ(JAM::ClassInitializer::GetJournalledInterface(c.name.c_str()) != nullptr, withMembers);
        EXPECT_EQ(JAM::ClassInitializer::GetUnjournalledInterface(c.name.c_str()) != nullptr, withMembers);
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, BindingRegistration, ::testing::Values(AutoFx::ModuleTables(), AutoFx::TestTables()),
                         [](const auto& info) { return info.index == 0 ? std::string("Module") : std::string("TestClasses"); });

// One line the print function must write: its text up to the value, and the
// value when it is a number (compared as a number, whatever its digits).
struct SweepLine {
    std::string text;
    bool number = false;
    double value = 0;
};

// The lines a printed getter must give, read through the getter itself.
std::vector<SweepLine> SweepPrintedLines(const AutoFx::ClassRow& c, const std::string& item, tag_t object,
                                         bool details) {
    const std::size_t colon = item.find(':');
    const std::string property = item.substr(0, colon), label = item.substr(colon + 1);
    const AutoFx::MemberRow* getter = nullptr;
    for (const AutoFx::MemberRow& m : c.members)
        if (m.type == 1 && m.name == property) getter = &m;
    if (!getter) {
        ADD_FAILURE() << property << " is printed but has no getter";
        return {};
    }
    const SweepKind kind = SweepKindOfResult(getter->result);
    JAM::ProgramCall call(object);
    const int code = JAM::CallMember(c.name.c_str(), 1, property.c_str(), call, false);
    if (code) return {SweepLine{"Get" + property + ": error " + std::to_string(code)}};
    std::vector<SweepLine> out;
    const std::string head = label + " = ";
    if (kind.base == "enum") {
        const int value = *call.Out<int>(0);
        std::string member = std::to_string(value);
        for (const auto& m : JAM::AskEnumMembers(kind.arg.c_str()))
            if (m.second == value) {
                member = m.first;
                break;
            }
        out.push_back(SweepLine{head + member + " (" + SweepLastComponent(kind.arg) + ")"});
    } else if (kind.base == "int" || kind.base == "idclass") {
        out.push_back(SweepLine{head + std::to_string(*call.Out<int>(0))});
    } else if (kind.base == "logical") {
        out.push_back(SweepLine{head + (*call.Out<bool>(0) ? "true" : "false")});
    } else if (kind.base == "double") {
        out.push_back(SweepLine{head, true, *call.Out<double>(0)});
    } else if (kind.base == "tag") {
        const tag_t t = *call.Out<tag_t>(0);
        out.push_back(SweepLine{head + kind.arg + (t ? "(#" + std::to_string(t) + ")" : "(null)")});
    } else if (kind.base == "text" || kind.base == "string") {
        const char* chars = kind.base == "text" ? (*call.Out<TEXT_s*>(0) ? TEXT_ask_utf8(*call.Out<TEXT_s*>(0)) : nullptr)
                                                : *call.Out<char*>(0);
        std::string quoted = "null";
        if (chars) {
            quoted = "\"";
            for (const char* p = chars; *p; ++p) {
                switch (*p) {
                case '"': quoted += "\\\""; break;
                case '\\': quoted += "\\\\"; break;
                case '\n': quoted += "\\n"; break;
                case '\t': quoted += "\\t"; break;
                case '\r': quoted += "\\r"; break;
                default: quoted += *p;
                }
            }
            quoted += "\"";
        }
        out.push_back(SweepLine{head + quoted});
    } else if (kind.base == "ptr") {
        void* value = *call.Out<void*>(0);
        std::string shown = value ? "(object)" : "(null)";
        if (value && details) shown = "(#" + std::to_string(OM_ask_object_tag(static_cast<OM::Object*>(value))) + ")";
        out = {SweepLine{"Get" + property + " {"}, SweepLine{"  " + head + kind.arg + shown}, SweepLine{"}"}};
    } else if (kind.base == "struct") {
        const double* xyz = call.Out<double>(0);
        out = {SweepLine{"Get" + property + " {"}, SweepLine{"  " + kind.arg + " {"}, SweepLine{"    X = ", true, xyz[0]},
               SweepLine{"    Y = ", true, xyz[1]},  SweepLine{"    Z = ", true, xyz[2]},  SweepLine{"  }"},
               SweepLine{"}"}};
    } else {
        ADD_FAILURE() << property << " is printed as " << kind.base;
    }
    JAM::ReleaseResults(call);
    return out;
}

// Whether a printed line is the expected one.
bool SweepLineMatches(const std::string& line, const SweepLine& want) {
    if (!want.number) return line == want.text;
    if (line.rfind(want.text, 0) != 0) return false;
    const std::string rest = line.substr(want.text.size());
    char* end = nullptr;
    const double value = std::strtod(rest.c_str(), &end);
    return end && *end == '\0' && !rest.empty() && value == want.value;
}

// Whether objects of the class print: the class or one of its superclasses
// has a print function (a template class without a superclass has none).
bool SweepPrintable(const std::string& className) {
    std::string current = className;
    for (int guard = 0; guard < 64 && !current.empty(); ++guard) {
        const JAM::ClassDescription d = JAM::DescribeClass(current.c_str());
        if (d.hasPrintFunction) return true;
        current = d.superclass;
    }
    return false;
}

// A class's own addition to its print, which the print function calls last
// whether or not printing is on.
void SweepCustomPrint(const tag_t*, const char*, int) { JAM_test_print_param_int(1, "custom", 0); }

class BindingPrints : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        AutoFx::Setup();
        AutoFx::NewPart("prints");
    }
    void TearDown() override {
        JAM::Autotest::m_objectDetails = 0;
        JAM::Autotest::m_subobjectNesting = 0;
    }
};

TEST_P(BindingPrints, MarkedGettersUnderTheirLabelsInOrderFramedOnlyWhenNamed) {
    JAM::Autotest::m_subobjectNesting = 0;
    const std::vector<AutoFx::ClassRow> classes = AutoFx::BuiltClasses(GetParam());
    ASSERT_FALSE(classes.empty());
    for (const AutoFx::ClassRow& c : classes) {
        SCOPED_TRACE(c.name);
        // A collection stands for its part.
        AutoFx::Made made;
        tag_t tag = NULL_TAG;
        if (JAM::IsKindOf(c.name.c_str(), "TaggedObjectCollection")) {
            tag = OM_ask_object_tag(AutoFx::NewPart("collection"));
            JAM::SetObjectClass(tag, c.name.c_str());
        } else {
            made = AutoFx::MakeObject(c.name);
            tag = made.tag;
        }
        ASSERT_NE(tag, NULL_TAG) << "the tests know no way to make a " << c.name;
        const std::string frame = "sweep " + c.name + "(#" + std::to_string(tag) + ") {";
        JAM_test_register_custom_print_fn(c.name.c_str(), SweepCustomPrint);

        for (int details : {0, 1}) {
            SCOPED_TRACE("object details " + std::to_string(details));
            JAM::Autotest::m_objectDetails = details;
            JAM::Autotest::EnablePrinting(c.name.c_str(), true);
            JAM::Autotest::TakeOutput();
            JAM_test_print_object(tag, "sweep");
            const std::vector<std::string> framed = SweepLines(JAM::Autotest::TakeOutput());
            ASSERT_GE(framed.size(), 3u);
            EXPECT_EQ(framed.front(), frame);
            EXPECT_EQ(framed[framed.size() - 2], "  custom = 1") << "the custom print comes last";
            EXPECT_EQ(framed.back(), "}");
            // The marked getters come first, one block each, in print order.
            std::size_t at = 1;
            for (const std::string& item : c.prints) {
                for (const SweepLine& want : SweepPrintedLines(c, item, tag, details == 1)) {
                    ASSERT_LT(at, framed.size() - 1) << item << " is not printed";
                    EXPECT_TRUE(SweepLineMatches(framed[at], SweepLine{"  " + want.text, want.number, want.value}))
                        << item << ": printed \"" << framed[at] << "\", expected \"  " << want.text << "\"";
                    ++at;
                }
            }
            // Without a name the same lines, unframed.
            JAM_test_print_object(tag, nullptr);
            std::vector<std::string> inner;
            for (std::size_t i = 1; i + 1 < framed.size(); ++i)
                inner.push_back(framed[i].rfind("  ", 0) == 0 ? framed[i].substr(2) : framed[i]);
            EXPECT_EQ(SweepLines(JAM::Autotest::TakeOutput()), inner);
        }

        // With sub-object nesting each object that the class's accessors
        // yield is printed inside the frame under the accessor's name.
        JAM::Autotest::m_objectDetails = 0;
        JAM::Autotest::m_subobjectNesting = 1;
        JAM::Autotest::EnablePrinting(c.name.c_str(), true);
        JAM_test_print_object(tag, "sweep");
        const std::string nested = "\n" + JAM::Autotest::TakeOutput();
        JAM::Autotest::m_subobjectNesting = 0;
        int open = 0;
        for (const std::string& line : SweepLines(nested)) {
            if (line.size() >= 2 && line.compare(line.size() - 2, 2, " {") == 0) ++open;
            if (line.find_first_not_of(' ') != std::string::npos && line.substr(line.find_first_not_of(' ')) == "}") --open;
            EXPECT_GE(open, 0) << nested;
        }
        EXPECT_EQ(open, 0) << nested;
        for (const JAM::AccessorDescription& a : JAM::DescribeClass(c.name.c_str()).accessors) {
            JAM::ProgramCall call(tag);
            ASSERT_EQ(JAM::CallMember(c.name.c_str(), 1, a.property.c_str(), call, false), 0) << a.property;
            void* pointer = a.isPtr ? *call.Out<void*>(0) : nullptr;
            const tag_t sub = a.isPtr ? (pointer ? OM_ask_object_tag(static_cast<OM::Object*>(pointer)) : NULL_TAG)
                                      : *call.Out<tag_t>(0);
            const std::string subClass = JAM::AskObjectClass(sub);
            if (sub == NULL_TAG || sub == tag || !SweepPrintable(subClass)) continue;
            EXPECT_NE(nested.find("\n  " + a.property + " " + subClass + "(#" + std::to_string(sub) + ") {\n"),
                      std::string::npos)
                << a.property << " is not printed:" << nested;
        }

        // Printing off: the frame when named and the custom print, nothing
        // of the getters.
        JAM::Autotest::EnablePrinting(c.name.c_str(), false);
        JAM_test_print_object(tag, "sweep");
        EXPECT_EQ(JAM::Autotest::TakeOutput(), frame + "\n  custom = 1\n}\n");
        JAM_test_print_object(tag, nullptr);
        EXPECT_EQ(JAM::Autotest::TakeOutput(), "custom = 1\n");
        JAM_test_register_custom_print_fn(c.name.c_str(), nullptr);
        JAM_test_print_object(tag, nullptr);
        EXPECT_EQ(JAM::Autotest::TakeOutput(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, BindingPrints, ::testing::Values(AutoFx::ModuleTables(), AutoFx::TestTables()),
                         [](const auto& info) { return info.index == 0 ? std::string("Module") : std::string("TestClasses"); });

}  // namespace
