// Transcripts of the automation classes whose registration, defaults and
// printing are fixed call by call and line by line: the end-cut block (its
// registration, its defaults, its print), the steel support builder's
// registration, the stiffener builder's point and vector blocks and its
// "endcutType" label, and the labels "sketchTag" and "filename".
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "automation_fixture.h"
#include "fresh_process.h"
#include "vemo/exp.h"
#include "vemo/jam.h"
#include "vemo/jam_registration_log.h"
#include "vemo/journal.h"
#include "vemo/om.h"
#include "vemo/property.h"
#include "vemo/sketch.h"

using namespace Vemo;

namespace {

// Checks the text and values that automation classes produce when they register, list properties,
// take defaults and print, comparing exact transcripts where order matters. The registration tests
// initialise a class and compare the log lines this adds; the fixture tests make an object, set
// properties from journal text and read the result back through the property layer or the captured
// print output. Registration, recording and print settings are shared by the whole process, so the
// registration tests each run in a fresh process and the fixture's teardown resets recording and
// object detail.
std::string joinedLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// What a class's registration routine registered, run now: the log from the
// routine's first call on. The dependencies (and the classes it looks up)
// are registered first, so that only the class's own calls remain. The call
// adapters and the object-manager class are this host's own registrations
// for replaying journals, not part of the routine's fixed sequence.
std::string registrationOf(const char* cls, const std::vector<const char*>& before) {
    for (const char* name : before) JAM::AskClass(name);
    // The mark is the index of the next line to be logged. That line is the initialize call below,
    // so the class's own lines begin at mark + 1.
    std::size_t mark = JAM::AskRegistrationLog().size();
    JAM::FileInitializer::Initialize(cls);
    std::vector<std::string> log = JAM::AskRegistrationLog();
    // The first line is this test's own call.
    EXPECT_EQ(log.size() > mark ? log[mark] : std::string(), std::string("initialize ") + cls);
    std::vector<std::string> own;
    // A search with rfind from position 0 is a prefix test: a line is dropped only if it begins
    // with one of the two phrases, not if it merely contains one.
    for (std::size_t i = mark + 1; i < log.size(); ++i)
        if (log[i].rfind("call adapter ", 0) != 0 && log[i].rfind("object class ", 0) != 0) own.push_back(log[i]);
    return joinedLines(own);
}

// The pointer must be to an object-manager object, because it is cast without a check. Tags differ
// from run to run, so expected text such as Expression(#41) has to be built at run time.
std::string tagText(const char* cls, const void* object) {
    return std::string(cls) + "(#" + std::to_string(OM::OM_ask_object_tag(static_cast<const OM::Object*>(object))) + ")";
}

// The unique_ptr takes over the returned value and deletes it, so callers can use the result
// inside a single expression.
std::unique_ptr<Property::Value> propertyOf(void* object, const char* cls, const char* name) {
    return std::unique_ptr<Property::Value>(Property::GetPropertyOf(object, cls, name));
}

// The property must exist, since the result is dereferenced unchecked. The temporary value is gone
// when this returns, yet callers go on using the pointer, so it has to point to the builder's own
// sub-object and not into the value.
void* subobjectOf(void* object, const char* cls, const char* name) { return propertyOf(object, cls, name)->GetSubobject(); }

// A new object of the class with the properties given set from their journal texts.
AutoFx::Made objectWith(const char* cls, const std::vector<std::pair<const char*, const char*>>& values) {
    // A failed ASSERT can only return from a void function, so this one uses EXPECT and guards the
    // loop itself. Callers repeat the null check with ASSERT before they use the object.
    AutoFx::Made m = AutoFx::MakeObject(cls);
    EXPECT_NE(m.object, nullptr) << cls;
    if (m.object)
        for (const auto& [name, text] : values) Property::SetPropertyFromText(m.object, cls, name, text);
    return m;
}

std::string printed(tag_t tag, const char* cls, const char* label) {
    // Printing is switched on for this class just for the one call. The first TakeOutput throws
    // away text left by earlier prints, and the last one returns what this call wrote. A null
    // label prints the members without an outer frame.
    JAM::Autotest::EnablePrinting(cls, true);
    JAM::Autotest::TakeOutput();
    JAM_test_print_object(tag, label);
    JAM::Autotest::EnablePrinting(cls, false);
    return JAM::Autotest::TakeOutput();
}

// ---- registration: in a process that has registered neither class before

TEST(GoldenRegistration, EndCutBlockBuilder) {
    // A class that another test had already registered would not log these lines again, so the
    // transcript needs a process of its own.
    KEELFORM_TEST_IN_A_FRESH_PROCESS();
    // Expression and SketchExpressionModifierBuilder are registered beforehand, yet each still has
    // an initialize line, because the log records the routine's request as well. The order is part
    // of the check: lookups come first, then the enum and its members, then the class with its
    // functions, accessors and interface.
    EXPECT_EQ(registrationOf("EndCutBlockBuilder", {"Expression", "SketchExpressionModifierBuilder", "TaggedObject",
                                                    "GeometricUtilities.IComponentBuilder"}),
              "initialize Expression\n"
              "initialize SketchExpressionModifierBuilder\n"
              "lookup class Expression\n"
              "lookup class GeometricUtilities.IComponentBuilder\n"
              "lookup class SketchExpressionModifierBuilder\n"
              "lookup enum EndCutBlockBuilder.TaperTypeOption 4\n"
              "enum member EndCutBlockBuilder.TaperTypeOption.Trim = 0\n"
              "enum member EndCutBlockBuilder.TaperTypeOption.Extend = 1\n"
              "enum member EndCutBlockBuilder.TaperTypeOption.TrimAndExtend = 2\n"
              "create class EndCutBlockBuilder : TaggedObject\n"
              "print function EndCutBlockBuilder\n"
              "initialisation function EndCutBlockBuilder\n"
              "ptr accessor EndCutBlockBuilder.Angle 0 1\n"
              "ptr accessor EndCutBlockBuilder.Offset 0 1\n"
              "ptr accessor EndCutBlockBuilder.SketchBlock 0 1\n"
              "interface EndCutBlockBuilder GeometricUtilities.IComponentBuilder\n");
}

TEST(GoldenRegistration, SteelSupportBuilderClassInitialisationOrder) {
    KEELFORM_TEST_IN_A_FRESH_PROCESS();
    const char* cls = "Features.ShipDesign.SteelSupportBuilder";
    // TaggedObject shows up in the transcript only as the argument of the SelectObject template.
    // Both enums are looked up before the members of either are added, and the accessors follow in
    // alphabetical order, with CoordSystem, EndPlane and StartPlane as tag accessors and the
    // others as pointer accessors.
    EXPECT_EQ(registrationOf(cls, {"Expression", "SelectObject", "CoordinateSystem", "Features.FeatureBuilder", "Plane",
                                   "TaggedObject"}),
              "initialize Expression\n"
              "initialize SelectObject\n"
              "lookup class CoordinateSystem\n"
              "lookup class Expression\n"
              "lookup class Features.FeatureBuilder\n"
              "lookup class Plane\n"
              "lookup template SelectTaggedObject = SelectObject(TaggedObject)\n"
              "lookup enum Features.ShipDesign.SteelSupportBuilder.CreationMethod 4\n"
              "lookup enum Features.ShipDesign.SteelSupportBuilder.CapOptions 4\n"
              "enum member Features.ShipDesign.SteelSupportBuilder.CreationMethod.TwoPlanesandLines = 0\n"
              "enum member Features.ShipDesign.SteelSupportBuilder.CreationMethod.SpecifyLine = 1\n"
              "enum member Features.ShipDesign.SteelSupportBuilder.CreationMethod.SpecifyCsys = 2\n"
              "enum member Features.ShipDesign.SteelSupportBuilder.CapOptions.None = 0\n"
              "enum member Features.ShipDesign.SteelSupportBuilder.CapOptions.TwoSided = 1\n"
              "enum member Features.ShipDesign.SteelSupportBuilder.CapOptions.Symmetric = 2\n"
              "create class Features.ShipDesign.SteelSupportBuilder : Features.FeatureBuilder\n"
              "print function Features.ShipDesign.SteelSupportBuilder\n"
              "initialisation function Features.ShipDesign.SteelSupportBuilder\n"
              "ptr accessor Features.ShipDesign.SteelSupportBuilder.AngularDim 0 1\n"
              "tag accessor Features.ShipDesign.SteelSupportBuilder.CoordSystem 0 0\n"
              "ptr accessor Features.ShipDesign.SteelSupportBuilder.EndCapThickness 0 1\n"
              "ptr accessor Features.ShipDesign.SteelSupportBuilder.EndOffset 0 1\n"
              "tag accessor Features.ShipDesign.SteelSupportBuilder.EndPlane 0 0\n"
              "ptr accessor Features.ShipDesign.SteelSupportBuilder.Line1Offset 0 1\n"
              "ptr accessor Features.ShipDesign.SteelSupportBuilder.Line2Offset 0 1\n"
              "ptr accessor Features.ShipDesign.SteelSupportBuilder.SelectGuideCurve 0 1\n"
              "ptr accessor Features.ShipDesign.SteelSupportBuilder.SelectLine1 0 1\n"
              "ptr accessor Features.ShipDesign.SteelSupportBuilder.SelectLine2 0 1\n"
              "ptr accessor Features.ShipDesign.SteelSupportBuilder.SelectOrientationLine 0 1\n"
              "ptr accessor Features.ShipDesign.SteelSupportBuilder.StartCapThickness 0 1\n"
              "ptr accessor Features.ShipDesign.SteelSupportBuilder.StartOffset 0 1\n"
              "tag accessor Features.ShipDesign.SteelSupportBuilder.StartPlane 0 0\n");
}

// ---- defaults and printing --------------------------------------------------

class GoldenTranscripts : public ::testing::Test {
protected:
    void SetUp() override {
        AutoFx::Setup();
        AutoFx::NewPart("golden");
    }
    // Runs even when an ASSERT leaves a test early, so an open recording or a raised detail level
    // cannot reach the next test.
    void TearDown() override {
        Journal::StopRecording();
        JAM::Autotest::m_objectDetails = 0;
    }
};

TEST_F(GoldenTranscripts, EndCutBlockOwnerListsItsFourPropertiesBeforeTheTag) {
    const char* cls = "EndCutBlockBuilder";
    // TrimAndExtend is member 2. The default, Trim, is 0, so the enum check below cannot pass on
    // an untouched property.
    AutoFx::Made m = objectWith(cls, {{"TaperType", "TrimAndExtend"}});
    ASSERT_NE(m.object, nullptr);
    Property::Owner* owner = JAM::PropertyMapper::GetOwner(cls);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(JAM::PropertyMapper::GetSuperclassName(cls), "TaggedObject");
    Property::List list;
    ASSERT_EQ(owner->GetProperties(m.object, list), 0);
    // This order is the owner's own and differs from the registration order of the accessors,
    // which is Angle, Offset, SketchBlock.
    EXPECT_EQ(list.GetNames(), (std::vector<std::string>{"SketchBlock", "TaperType", "Angle", "Offset", "Tag"}));
    // A missing property, another kind or a null sub-object all give "(none)", so a mismatch shows
    // up as readable text. The kind is tested before the cast because only then is the cast valid.
    auto subobjectClass = [&](const char* name) {
        Property::Value* v = list.GetProperty(name);
        return v && v->GetKind() == Property::Kind::Subobject && v->GetSubobject()
                   ? static_cast<Property::Subobject*>(v)->GetClassName()
                   : std::string("(none)");
    };
    EXPECT_EQ(subobjectClass("SketchBlock"), "SketchExpressionModifierBuilder");
    EXPECT_EQ(subobjectClass("Angle"), "Expression");
    EXPECT_EQ(subobjectClass("Offset"), "Expression");
    auto* taper = static_cast<Property::Enum*>(list.GetProperty("TaperType"));
    ASSERT_TRUE(taper && taper->GetKind() == Property::Kind::Enum);
    EXPECT_EQ(*taper->GetMembers(), (std::vector<std::string>{"Trim", "Extend", "TrimAndExtend"}));
    EXPECT_EQ(taper->GetEnum(), 2);
    // The two-word names answer under their snake_case aliases as well.
    EXPECT_EQ(propertyOf(m.object, cls, "taper_type")->ToText(), "TrimAndExtend");
    // Comparing pointers shows that the alias reaches the very same sub-object, not an equal copy.
    EXPECT_EQ(subobjectOf(m.object, cls, "sketch_block"), list.GetProperty("SketchBlock")->GetSubobject());
    // Only the taper type is writable: a sub-object is refused and stays.
    std::unique_ptr<Property::Value> block = propertyOf(m.object, cls, "SketchBlock");
    // This changes only the detached value; the builder would be affected by the set call on the
    // next line. The list read earlier still holds the original pointer to compare with.
    block->SetSubobject(nullptr);
    EXPECT_NE(AutoFx::CodeOf([&] { Property::SetPropertyOf(m.object, cls, "SketchBlock", block.get()); }), 0);
    EXPECT_EQ(subobjectOf(m.object, cls, "SketchBlock"), list.GetProperty("SketchBlock")->GetSubobject());
}

TEST_F(GoldenTranscripts, EndCutBlockDefaultsAreSetOnlyWhenAskedForAndNeverJournalled) {
    const char* cls = "EndCutBlockBuilder";
    // The expected defaults are the same zeros in both unit systems, so a default that depended on
    // the part's units would fail one of the rounds.
    for (int units : {PART_UNITS_METRIC, PART_UNITS_ENGLISH}) {
        SCOPED_TRACE(units);
        AutoFx::NewPart("block_defaults", units);
        AutoFx::Made m = AutoFx::MakeObject(cls);
        ASSERT_NE(m.object, nullptr);
        // Both expressions are fetched once and read again later, so the defaults must be written
        // into the existing expressions; replacing them with new ones would not show here.
        auto* angle = static_cast<EXP_expression*>(subobjectOf(m.object, cls, "Angle"));
        auto* offset = static_cast<EXP_expression*>(subobjectOf(m.object, cls, "Offset"));
        ASSERT_TRUE(angle && offset);
        // Moves all three values away from their defaults. Without this, an initialisation that
        // did nothing would look the same as one that worked.
        auto spoil = [&] {
            Property::SetPropertyByPath(m.object, cls, "Angle.Value", "12.5");
            Property::SetPropertyByPath(m.object, cls, "Offset.Value", "4");
            Property::SetPropertyFromText(m.object, cls, "TaperType", "TrimAndExtend");
        };
        // std::to_string writes six decimals, so 12.5 reads as 12.500000 in the expected text.
        auto state = [&] {
            return std::to_string(EXP_ask_value_of_exp(angle)) + " " + std::to_string(EXP_ask_value_of_exp(offset)) + " " +
                   propertyOf(m.object, cls, "TaperType")->ToText();
        };
        spoil();
        // Recording starts after the values are spoiled, so those property changes cannot appear
        // in the journal and the header line is all that may remain.
        Journal::StartRecording(nullptr);
        // A component builder: the host's flag alone decides, the block does not ask.
        JAM_initialise_object(m.tag, cls, false);
        EXPECT_EQ(state(), "12.500000 4.000000 TrimAndExtend");
        JAM_initialise_object(m.tag, cls, true);
        Journal::StopRecording();
        EXPECT_EQ(state(), "0.000000 0.000000 Trim");
        EXPECT_EQ(Journal::RecordedText(), "# keelform journal\n") << "defaults are not journalled";
    }
}

TEST_F(GoldenTranscripts, EndCutBlockPrintsTaperTypeAngleAndOffset) {
    const char* cls = "EndCutBlockBuilder";
    AutoFx::Made m = objectWith(cls, {{"TaperType", "Extend"}});
    ASSERT_NE(m.object, nullptr);
    void* angle = subobjectOf(m.object, cls, "Angle");
    void* offset = subobjectOf(m.object, cls, "Offset");
    // With a label the members are indented inside a frame that carries the object's class and
    // tag. At detail level 0 an expression prints as a plain "object", which keeps tags out of the
    // inner lines.
    EXPECT_EQ(printed(m.tag, cls, "block"), "block " + tagText(cls, m.object) +
                                                " {\n"
                                                "  taperType = Extend (TaperTypeOption)\n"
                                                "  GetAngle {\n"
                                                "    angle = Expression(object)\n"
                                                "  }\n"
                                                "  GetOffset {\n"
                                                "    offset = Expression(object)\n"
                                                "  }\n"
                                                "}\n");
    // Detail level 1 replaces "object" with the real tag. The null label also removes the frame
    // and one level of indentation.
    JAM::Autotest::m_objectDetails = 1;
    EXPECT_EQ(printed(m.tag, cls, nullptr), "taperType = Extend (TaperTypeOption)\n"
                                            "GetAngle {\n"
                                            "  angle = " + tagText("Expression", angle) + "\n"
                                            "}\n"
                                            "GetOffset {\n"
                                            "  offset = " + tagText("Expression", offset) + "\n"
                                            "}\n");
    // Printing off: the element frame and nothing else.
    JAM::Autotest::TakeOutput();
    // Called directly because printed() would switch printing on. The frame comes from the label
    // and is written even while the class's own printing is off.
    JAM_test_print_object(m.tag, "block");
    EXPECT_EQ(JAM::Autotest::TakeOutput(), "block " + tagText(cls, m.object) + " {\n}\n");
}

TEST_F(GoldenTranscripts, StiffenerPrintsItsPointAndVectorAsBlocksAndTheEndCutTypeAsEndcutType) {
    const char* cls = "Features.ShipDesign.StiffenerBuilder";
    // The whole numbers show that printing adds a decimal, so -2 becomes -2.0. The direction
    // already has length one (0.36 + 0.64), so normalising it would not change the expected text.
    AutoFx::Made m = objectWith(cls, {{"ReferencePoint", "(1.5, -2, 3)"}, {"ReferenceDirection", "(0, 0.6, 0.8)"}});
    ASSERT_NE(m.object, nullptr);
    // Read from the object instead of being written out, so the test fixes the label and not which
    // end-cut type is the default.
    std::string endCutType = propertyOf(m.object, cls, "EndCutType")->ToText();
    std::string out = printed(m.tag, cls, nullptr);
    // The leading newline ties the label to the start of a line, which also means that some other
    // member must be printed before it.
    EXPECT_NE(out.find("\nendcutType = " + endCutType + " (EndCutTypes)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("GetReferencePoint {\n"
                       "  Point3d {\n"
                       "    X = 1.5\n"
                       "    Y = -2.0\n"
                       "    Z = 3.0\n"
                       "  }\n"
                       "}\n"
                       "GetReferenceDirection {\n"
                       "  Vector3d {\n"
                       "    X = 0.0\n"
                       "    Y = 0.6\n"
                       "    Z = 0.8\n"
                       "  }\n"
                       "}\n"),
              std::string::npos)
        << out;
    // The search is case-sensitive, so neither the endcutType label nor the EndCutTypes enum name
    // matches; only the other spelling of the label would.
    EXPECT_EQ(out.find("endCutType"), std::string::npos) << out;
}

TEST_F(GoldenTranscripts, SketchBlockPrintsItsSketchAsSketchTag) {
    const char* cls = "SketchExpressionModifierBuilder";
    AutoFx::Made m = AutoFx::MakeObject(cls);
    ASSERT_NE(m.object, nullptr);
    std::string before = printed(m.tag, cls, nullptr);
    // A builder with no sketch still prints the line, with null in place of a tag.
    EXPECT_NE(before.find("\nsketchTag = Sketch(null)\n"), std::string::npos) << before;
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    tag_t sketch = SKETCH_create(o, x, y);
    // Reading the property first gives a value of the right kind. Only its tag is then replaced
    // before it is written back.
    std::unique_ptr<Property::Value> v = propertyOf(m.object, cls, "Sketch");
    v->SetTag(sketch);
    ASSERT_EQ(Property::SetPropertyOf(m.object, cls, "Sketch", v.get()), 0);
    std::string after = printed(m.tag, cls, nullptr);
    EXPECT_NE(after.find("\nsketchTag = Sketch(#" + std::to_string(sketch) + ")\n"), std::string::npos) << after;
    // The label sketchTag does not match this search, because "Tag" stands between "sketch" and
    // the equals sign; a line labelled plain sketch would.
    EXPECT_EQ(after.find("sketch ="), std::string::npos) << after;
}

TEST_F(GoldenTranscripts, ShipSectionPrintsBothPartFilesAsFilename) {
    const char* cls = "Features.ShipDesign.ShipSectionBuilder";
    AutoFx::Made m = objectWith(
        cls, {{"AssemblyPart", "ship_assembly.prt"}, {"SectionPart", "section_7.prt"}, {"SectionName", "S7"}});
    ASSERT_NE(m.object, nullptr);
    std::string out = printed(m.tag, cls, nullptr);
    // A result of 0 from this rfind means the output begins with the three lines; whatever follows
    // them is left open. As both files share one label, only their order tells them apart: the
    // assembly part first, then the section part.
    EXPECT_EQ(out.rfind("filename = \"ship_assembly.prt\"\n"
                        "filename = \"section_7.prt\"\n"
                        "sectionName = \"S7\"\n",
                        0),
              0u)
        << out;
}

}  // namespace
