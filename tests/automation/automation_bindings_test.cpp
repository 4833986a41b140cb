// The generated automation layer, row by row: for every built class of the
// module's tables (and of the tests' own tables) its property owner finds
// each property by name and alias, forwards what it does not own, writes
// through the journalled interface and refuses null objects with a code; its
// bindings refuse null objects; its defaults come out in millimetres and in
// inches as the tables state them.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "fresh_process.h"
#include "../core/ship_test_feature.h"
#include "automation_fixture.h"
#include "ship/no/ind/ja_test_collection_jam.h"
#include "ship/no/ind/ja_test_feature_builder_jam.h"
#include "test_builder.h"
#include "vemo/builder.h"
#include "vemo/error.h"
#include "vemo/jam.h"
#include "vemo/journal.h"
#include "vemo/om.h"
#include "vemo/property.h"
#include "vemo/selection.h"
#include "vemo/sketch.h"

using namespace Vemo;
using AutoFx::OwnerRow;
using AutoFx::PropertyRow;

namespace {

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

Property::Kind kindOf(const std::string& k) {
    if (k.rfind("sub-object", 0) == 0) return Property::Kind::Subobject;
    if (k == "enumeration") return Property::Kind::Enum;
    if (k == "UTF-8 text") return Property::Kind::UtfString;
    if (k == "logical") return Property::Kind::Logical;
    if (k == "integer") return Property::Kind::Integer;
    if (k == "double") return Property::Kind::Double;
    if (k == "tag" || k == "tag from object") return Property::Kind::Tag;
    if (k == "string") return Property::Kind::String;
    if (k == "point") return Property::Kind::Point;
    return Property::Kind::Vector;
}

using ValuePtr = std::unique_ptr<Property::Value>;

ValuePtr read(void* object, const std::string& cls, const std::string& name) {
    return ValuePtr(Property::GetPropertyOf(object, cls.c_str(), name.c_str()));
}

// A value of the property's kind that differs from the current one.
// A sketch block loads the sketch it is given and takes nothing else; any
// other tag property takes any object, the work part will do.
tag_t tagFor(const PropertyRow& p) {
    if (p.cls == "SketchExpressionModifierBuilder" && p.name == "Sketch") {
        const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
        return SKETCH_create(o, x, y);
    }
    return CONTEXT_ask_work_part()->ask_tag();
}

void changeValue(const PropertyRow& p, Property::Value& v) {
    switch (v.GetKind()) {
    case Property::Kind::Enum: v.SetFromText(p.members.substr(p.members.rfind(',') + 1).c_str()); break;
    case Property::Kind::Logical: static_cast<Property::Logical&>(v).SetValue(!v.GetLogical()); break;
    case Property::Kind::Integer: static_cast<Property::Integer&>(v).SetValue(v.GetInteger() + 7); break;
    case Property::Kind::Double: static_cast<Property::Double&>(v).SetValue(v.GetDouble() + 2.5); break;
    case Property::Kind::UtfString: v.SetFromText("sample \xc3\xbc"); break;
    case Property::Kind::String: v.SetFromText("sample"); break;
    case Property::Kind::Tag: v.SetTag(tagFor(p)); break;
    case Property::Kind::Point: v.SetFromText("(1.5, -2, 3)"); break;
    case Property::Kind::Vector: v.SetFromText("(0, 0, 1)"); break;
    case Property::Kind::Subobject: break;
    }
}

class BuiltOwners : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        AutoFx::Setup();
        AutoFx::NewPart("owners");
    }
    void TearDown() override { Journal::StopRecording(); }
};

TEST_P(BuiltOwners, EveryPropertyByNameAndAliasReadOnlyForwardedWritesJournalled) {
    std::vector<OwnerRow> owners = AutoFx::BuiltOwners(GetParam());
    ASSERT_FALSE(owners.empty());
    for (const OwnerRow& o : owners) {
        SCOPED_TRACE(o.cls);
        AutoFx::Made m = AutoFx::MakeObject(o.cls);
        ASSERT_NE(m.object, nullptr) << "the tests know no way to make a " << o.cls;
        ASSERT_NE(JAM::PropertyMapper::GetOwner(o.cls.c_str()), nullptr);
        EXPECT_EQ(JAM::PropertyMapper::GetSuperclassName(o.cls.c_str()), o.superclass);

        for (const PropertyRow& p : o.properties) {
            SCOPED_TRACE(p.name);
            // One automation class serves the sub-plate and the sub-profile
            // builders: the tests make a sub-plate's, whose offset is the
            // parent's (none of its own) and which has none of a sub-profile's
            // stock and orientation (no object, writes ignored).
            if (o.cls == "Features.ShipDesign.SubSystemBuilder" && p.name != "SubSystem" && p.name != "PlateStockData")
                continue;
            ValuePtr v = read(m.object, o.cls, p.name);
            ASSERT_TRUE(v);
            EXPECT_EQ(v->GetKind(), kindOf(p.kind));
            if (v->GetKind() == Property::Kind::Subobject) {
                EXPECT_EQ(static_cast<Property::Subobject&>(*v).GetClassName(), p.subclass);
                EXPECT_NE(v->GetSubobject(), nullptr);
            }
            // Any letter case of the name, and of the alias, finds the property.
            EXPECT_EQ(read(m.object, o.cls, upper(p.name))->ToText(), v->ToText());
            if (p.alias != "-") {
                EXPECT_EQ(read(m.object, o.cls, upper(p.alias))->ToText(), v->ToText());
            }

            ValuePtr changed = read(m.object, o.cls, p.name);
            changeValue(p, *changed);
            if (p.access == "get") {
                // Read-only names go up the owner chain, where nobody owns them.
                EXPECT_EQ(AutoFx::CodeOf([&] { Property::SetPropertyOf(m.object, o.cls.c_str(), p.name.c_str(), changed.get()); }),
                          JAM_ERR_UNKNOWN_PROPERTY);
            } else if (p.access == "get, set ignored") {
                EXPECT_EQ(Property::SetPropertyOf(m.object, o.cls.c_str(), p.name.c_str(), changed.get()), 0);
                EXPECT_EQ(read(m.object, o.cls, p.name)->ToText(), v->ToText());
            } else {
                Journal::StartRecording(nullptr);
                std::string name = p.alias != "-" ? p.alias : p.name;
                EXPECT_EQ(Property::SetPropertyOf(m.object, o.cls.c_str(), name.c_str(), changed.get()), 0);
                Journal::StopRecording();
                EXPECT_EQ(read(m.object, o.cls, p.name)->ToText(), changed->ToText());
                // The write went through the journalled interface.
                // (Objects are written by their journal names.)
                std::string written = changed->GetKind() == Property::Kind::Tag ? "" : changed->ToText();
                EXPECT_NE(Journal::RecordedText().find("." + p.name + " = " + written), std::string::npos)
                    << Journal::RecordedText();
                // A null object is refused with a code, not a crash.
                try {
                    Property::SetPropertyOf(nullptr, o.cls.c_str(), p.name.c_str(), changed.get());
                    ADD_FAILURE() << "a null object was written";
                } catch (const Error::Exception& e) {
                    EXPECT_EQ(e.askCode(), ERROR_NULL_PTR);
                    EXPECT_EQ(e.askText(), "null ptr");
                }
            }
        }
        if (!o.properties.empty()) {
            EXPECT_EQ(AutoFx::CodeOf([&] { read(nullptr, o.cls, "NoSuchProperty"); }), ERROR_NULL_PTR);
            // Without an object every value is its kind's empty value.
            Property::List list;
            JAM::PropertyMapper::GetOwner(o.cls.c_str())->GetProperties(nullptr, list);
            for (const PropertyRow& p : o.properties) EXPECT_NE(list.GetProperty(p.name.c_str()), nullptr) << p.name;
        }
        EXPECT_EQ(AutoFx::CodeOf([&] { read(m.object, o.cls, "NoSuchProperty"); }), JAM_ERR_UNKNOWN_PROPERTY);
    }
}

TEST_P(BuiltOwners, BindingsRefuseANullObjectWithACode) {
    for (const AutoFx::ClassRow& c : AutoFx::BuiltClasses(GetParam())) {
        if (c.byTag) continue;
        SCOPED_TRACE(c.name);
        for (const std::string& getter : c.getters) {
            JAM::CallAdapter adapter = JAM::FindMember(c.name.c_str(), 1, getter.c_str());
            ASSERT_NE(adapter, nullptr) << getter;
            JAM::EmptyCall call(nullptr, NULL_TAG);
            adapter(call);
            EXPECT_EQ(call.Result(), ERROR_NULL_PTR) << getter;
        }
    }
}

TEST_P(BuiltOwners, AnObjectOfAnotherClassIsRefusedBeforeAMemberOrOwnerTakesIt) {
    PART_part* part = CONTEXT_ask_work_part();
    SELECT_OBJECT_list* list = SELECT_create_object_list();
    for (const AutoFx::ClassRow& c : AutoFx::BuiltClasses(GetParam())) {
        SCOPED_TRACE(c.name);
        // The class stands for the objects of its builder; a collection for its part.
        EXPECT_EQ(JAM::DescribeClass(c.name.c_str()).objectClass, c.builder == "-" ? "" : c.builder);
        if (c.builder != "-") {
            EXPECT_NE(OM::OM_ask_class_id(c.builder.c_str()), 0) << c.builder;
        }
        OM::Object* other = JAM::IsKindOf(c.name.c_str(), "TaggedObjectCollection") ? static_cast<OM::Object*>(list)
                                                                                   : static_cast<OM::Object*>(part);
        for (const AutoFx::MemberRow& m : c.members) {
            SCOPED_TRACE(m.name);
            JAM::ProgramCall call(OM_ask_object_tag(other));
            EXPECT_EQ(AutoFx::CodeOf([&] { JAM::CallMember(c.name.c_str(), m.type, m.name.c_str(), call, false); }),
                      JAM_ERR_WRONG_CLASS);
        }
        AutoFx::Made made = AutoFx::MakeObject(c.name);
        for (const std::string& getter : c.getters) {
            JAM::ProgramCall call(made.tag);
            EXPECT_EQ(JAM::CallMember(c.name.c_str(), 1, getter.c_str(), call, false), 0) << getter;
            JAM::ReleaseResults(call);
        }
    }
    for (const OwnerRow& o : AutoFx::BuiltOwners(GetParam())) {
        SCOPED_TRACE(o.cls);
        for (const PropertyRow& p : o.properties) {
            EXPECT_EQ(AutoFx::CodeOf([&] { read(part, o.cls, p.name); }), JAM_ERR_WRONG_CLASS) << p.name;
            Property::Integer value;
            EXPECT_EQ(AutoFx::CodeOf([&] { Property::SetPropertyOf(part, o.cls.c_str(), p.name.c_str(), &value); }),
                      JAM_ERR_WRONG_CLASS)
                << p.name;
        }
    }
}

// The value a default's path names on an object: a property of its class,
// or ("Offset.Value") a property of the sub-object the first name yields.
ValuePtr ownerDefaultValue(void* object, const std::string& cls, const std::string& path) {
    if (auto dot = path.find('.'); dot != std::string::npos) {
        ValuePtr sub = read(object, cls, path.substr(0, dot));
        return read(sub->GetSubobject(), static_cast<Property::Subobject&>(*sub).GetClassName(), path.substr(dot + 1));
    }
    return read(object, cls, path);
}

// Whether a value holds the text of a default (a number as a number, a
// logical as "1" or "true").
::testing::AssertionResult ownerValueHolds(const Property::Value& v, const std::string& want) {
    bool holds = false;
    std::string is = v.ToText();
    if (v.GetKind() == Property::Kind::Double) {
        holds = v.GetDouble() == std::stod(want);
    } else if (v.GetKind() == Property::Kind::UtfString) {
        is = v.GetTextString() ? TEXT_ask_utf8(v.GetTextString()) : "";
        holds = is == want;
    } else if (v.GetKind() == Property::Kind::Logical) {
        holds = v.GetLogical() == (want == "1" || want == "true");
    } else {
        holds = is == want;
    }
    if (holds) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "holds " << is << ", not " << want;
}

// A text of the value's kind that the value does not hold.
std::string ownerOtherText(const Property::Value& v) {
    switch (v.GetKind()) {
    case Property::Kind::Double: return v.GetDouble() == 7.25 ? "8.5" : "7.25";
    case Property::Kind::Integer: return v.GetInteger() == 7 ? "8" : "7";
    case Property::Kind::Logical: return v.GetLogical() ? "false" : "true";
    case Property::Kind::Enum:
        for (const std::string& m : *static_cast<const Property::Enum&>(v).GetMembers())
            if (m != v.ToText()) return m;
        break;
    case Property::Kind::UtfString:
    case Property::Kind::String: return "moved";
    default: break;
    }
    ADD_FAILURE() << "no other value for a default of " << v.ToText();
    return v.ToText();
}

// Moves every default of an object away from the value it names, so that a
// default set afterwards shows.
std::vector<std::string> ownerMoveOffDefaults(const AutoFx::Made& m, const std::string& cls,
                                         const std::vector<AutoFx::DefaultRow>& defaults) {
    std::vector<std::string> moved;
    for (const AutoFx::DefaultRow& d : defaults) {
        moved.push_back(ownerOtherText(*ownerDefaultValue(m.object, cls, d.path)));
        JAM_set_named_attribute_value(m.object, d.path.c_str(), moved.back().c_str());
        EXPECT_TRUE(ownerValueHolds(*ownerDefaultValue(m.object, cls, d.path), moved.back())) << d.path;
    }
    return moved;
}

TEST_P(BuiltOwners, DefaultsInMillimetresAndInches) {
    for (const AutoFx::ClassRow& c : AutoFx::BuiltClasses(GetParam())) {
        std::vector<AutoFx::DefaultRow> defaults = AutoFx::DefaultsOf(GetParam(), c.name);
        if (defaults.empty()) continue;
        SCOPED_TRACE(c.name);
        for (int units : {PART_UNITS_METRIC, PART_UNITS_ENGLISH}) {
            AutoFx::NewPart("defaults", units);
            AutoFx::Made m = AutoFx::MakeObject(c.name);
            ASSERT_NE(m.object, nullptr);
            ownerMoveOffDefaults(m, c.name, defaults);
            Journal::StartRecording(nullptr);
            JAM_initialise_object(m.tag, c.name.c_str(), true);
            Journal::StopRecording();
            EXPECT_EQ(Journal::RecordedText(), "# keelform journal\n") << "defaults are not journalled";
            for (const AutoFx::DefaultRow& d : defaults) {
                std::string want = units == PART_UNITS_ENGLISH && d.inch != "-" ? d.inch : d.value;
                EXPECT_TRUE(ownerValueHolds(*ownerDefaultValue(m.object, c.name, d.path), want)) << d.path;
            }
        }
        // Without a work part the millimetre texts, for an object of an inch
        // part too.
        PART_part* inch = AutoFx::NewPart("defaults", PART_UNITS_ENGLISH);
        AutoFx::Made m = AutoFx::MakeObject(c.name);
        ASSERT_NE(m.object, nullptr);
        ownerMoveOffDefaults(m, c.name, defaults);
        CONTEXT_set_work_part(nullptr);
        const int code = AutoFx::CodeOf([&] { JAM_initialise_object(m.tag, c.name.c_str(), true); });
        CONTEXT_set_work_part(inch);
        ASSERT_EQ(code, 0);
        for (const AutoFx::DefaultRow& d : defaults)
            EXPECT_TRUE(ownerValueHolds(*ownerDefaultValue(m.object, c.name, d.path), d.value)) << d.path << " without a work part";
    }
}

// Without the host's flag a builder's own answer decides whether it takes
// its defaults; a component builder (parent "TaggedObject") takes none: the
// flag alone decides for it.
TEST_P(BuiltOwners, WithoutTheFlagTheBuilderDecidesExceptForAComponentBuilder) {
    for (const AutoFx::ClassRow& c : AutoFx::BuiltClasses(GetParam())) {
        std::vector<AutoFx::DefaultRow> defaults = AutoFx::DefaultsOf(GetParam(), c.name);
        if (c.parent == "TaggedObject") {
            EXPECT_NE(c.init.rfind("traversal", 0), 0u) << c.name << " asks a component builder";
        }
        if (defaults.empty()) continue;
        SCOPED_TRACE(c.name);
        AutoFx::NewPart("flag");
        AutoFx::Made m = AutoFx::MakeObject(c.name);
        ASSERT_NE(m.object, nullptr);
        const std::vector<std::string> moved = ownerMoveOffDefaults(m, c.name, defaults);
        auto* builder = dynamic_cast<JAX_BASE_BUILDER*>(static_cast<OM::Object*>(m.object));
        const bool wanted = c.init == "traversal+defaults" && builder && builder->needs_defaults();
        JAM_initialise_object(m.tag, c.name.c_str(), false);
        for (std::size_t i = 0; i < defaults.size(); ++i)
            EXPECT_TRUE(ownerValueHolds(*ownerDefaultValue(m.object, c.name, defaults[i].path), wanted ? defaults[i].value : moved[i]))
                << defaults[i].path << (wanted ? " not set" : " set");
    }
}

// A builder the ship collection makes for an existing feature does not need
// its defaults: the host's call after the creator, and a call without the
// flag later, leave its values alone; with the flag it takes them.
TEST_P(BuiltOwners, ABuilderOfAnExistingFeatureTakesDefaultsOnlyWithTheFlag) {
    PART_part* part = CONTEXT_ask_work_part();
    for (const AutoFx::CreatorRow& creator : AutoFx::CreatorsOf(GetParam())) {
        if (!creator.built || (creator.group != "A" && creator.group != "B")) continue;
        AutoFx::ClassRow c;
        for (const AutoFx::ClassRow& k : AutoFx::BuiltClasses(GetParam()))
            if (k.name == creator.creates) c = k;
        std::vector<AutoFx::DefaultRow> defaults = AutoFx::DefaultsOf(GetParam(), c.name);
        if (c.init != "traversal+defaults" || defaults.empty()) continue;
        SCOPED_TRACE(c.name);
        // The feature of the builder's own class ("...XBuilder" edits "...X"),
        // the tests' feature for the tests' builder.
        const std::string feature = c.name.substr(0, c.name.size() - std::string("Builder").size());
        // Made once in create mode, the way the tests make it: that also
        // sets up what its builders read (the steel-feature registration).
        ASSERT_NE(AutoFx::MakeObject(c.name).object, nullptr);
        AutoFx::Made record = AutoFx::MakeObject(feature);
        tag_t recordTag = record.tag;
        if (c.name == "Test.FeatureBuilder")
            recordTag = ShipTest::MakeTestFeature(PART_ask_cm_part_of_part_p(part), "100")->ask_tag();
        ASSERT_NE(recordTag, NULL_TAG) << "the tests know no way to make a " << feature;
        JAM::ProgramCall call(part->ask_tag());
        call.AddTag(recordTag);
        const int made = JAM::CallMember(creator.creator.c_str(), 0, creator.method.c_str(), call, false);
        // A ship section's builder reads the section's planes and offsets,
        // which an empty section does not have: it refuses to edit one.
        if (c.name == "Features.ShipDesign.ShipSectionBuilder") {
            EXPECT_EQ(made, OM_ERR_WRONG_CLASS);
            continue;
        }
        ASSERT_EQ(made, 0) << ERROR_decode(made);
        AutoFx::Made m;
        m.tag = *call.Out<tag_t>(1);  // after the one input
        m.object = OM::TAG_ask_pointer_of_tag(m.tag);
        auto* builder = dynamic_cast<JAX_BASE_BUILDER*>(static_cast<OM::Object*>(m.object));
        ASSERT_NE(builder, nullptr);
        EXPECT_FALSE(builder->needs_defaults());
        // An empty feature has no expressions: the builder that edits it has
        // none to give values to. Its other defaults are moved off; asked
        // without the flag, the builder takes none, and tries none.
        std::vector<AutoFx::DefaultRow> present;
        for (const AutoFx::DefaultRow& d : defaults)
            if (AutoFx::CodeOf([&] { ownerDefaultValue(m.object, c.name, d.path); }) == 0) present.push_back(d);
        const std::vector<std::string> moved = ownerMoveOffDefaults(m, c.name, present);
        EXPECT_EQ(AutoFx::CodeOf([&] { JAM_initialise_object(m.tag, c.name.c_str(), false); }), 0);
        for (std::size_t i = 0; i < present.size(); ++i)
            EXPECT_TRUE(ownerValueHolds(*ownerDefaultValue(m.object, c.name, present[i].path), moved[i])) << present[i].path;
        if (present.size() != defaults.size()) continue;
        JAM_initialise_object(m.tag, c.name.c_str(), true);
        for (const AutoFx::DefaultRow& d : defaults)
            EXPECT_TRUE(ownerValueHolds(*ownerDefaultValue(m.object, c.name, d.path), d.value)) << d.path;
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, BuiltOwners, ::testing::Values(AutoFx::ModuleTables(), AutoFx::TestTables()),
                         [](const auto& info) { return info.index == 0 ? std::string("Module") : std::string("TestClasses"); });

class TestBindings : public ::testing::Test {
protected:
    void SetUp() override {
        AutoFx::Setup();
        AutoFx::NewPart("bindings");
        m = AutoFx::MakeObject("Test.FeatureBuilder");
        b = static_cast<ShipTest::FeatureBuilder*>(m.object);
    }
    AutoFx::Made m;
    ShipTest::FeatureBuilder* b = nullptr;
};

TEST_F(TestBindings, ExportsReturnCodesForNullPointersAndRaisedErrors) {
    double edge = 0;
    EXPECT_EQ(XJA_TEST_FEATURE_BUILDER_set_Edge(nullptr, 1.0), ERROR_NULL_PTR);
    EXPECT_EQ(XJA_TEST_FEATURE_BUILDER_get_Edge(b, nullptr), ERROR_NULL_PTR);
    EXPECT_EQ(XJA_TEST_FEATURE_BUILDER_set_Edge(b, 12.5), 0);
    EXPECT_EQ(XJA_TEST_FEATURE_BUILDER_get_Edge(b, &edge), 0);
    EXPECT_EQ(edge, 12.5);
    // A module error raised below the binding comes back as its code.
    EXPECT_EQ(XJA_TEST_FEATURE_BUILDER_set_Edge(b, -1.0), 3685001);
    EXPECT_EQ(b->m_edge, 12.5);
    Math::Point3 p{1, 2, 3};
    EXPECT_EQ(XJA_TEST_FEATURE_BUILDER_set_Origin(b, nullptr), ERROR_NULL_PTR);
    EXPECT_EQ(XJA_TEST_FEATURE_BUILDER_set_Origin(b, &p), 0);
    EXPECT_EQ(b->m_origin.z, 3.0);
    double grown = 0;
    EXPECT_EQ(XJA_TEST_FEATURE_BUILDER_Grow(b, 1.5, 2, &grown), 0);
    EXPECT_EQ(grown, 15.5);
}

TEST_F(TestBindings, AUserAbortTravelsOnAndTheNextCallIsJournalled) {
    Journal::StartRecording(nullptr);
    try {
        XJA_TEST_FEATURE_BUILDER_set_Count(b, -666);
        ADD_FAILURE() << "the abort became a code";
    } catch (const Error::Exception& e) {
        EXPECT_EQ(e.askCode(), ERROR_USER_ABORTED);
        ASSERT_FALSE(e.askCatchSites().empty());
        EXPECT_EQ(e.askCatchSites()[0].file, "drv/ship/no/ind/ja_test_feature_builder_jam");
    }
    EXPECT_EQ(XJA_TEST_FEATURE_BUILDER_set_Count(b, 3), 0);
    Journal::StopRecording();
    EXPECT_NE(Journal::RecordedText().find(".Count = 3"), std::string::npos) << Journal::RecordedText();
}

TEST_F(TestBindings, TheUnjournalledInterfaceWritesWithoutARecordAndRefusesNull) {
    auto* journalled = static_cast<Test_FeatureBuilder_Interface*>(
        JAM::ClassInitializer::GetJournalledInterface("Test.FeatureBuilder"));
    auto* unjournalled = static_cast<Test_FeatureBuilder_Interface*>(
        JAM::ClassInitializer::GetUnjournalledInterface("Test.FeatureBuilder"));
    ASSERT_TRUE(journalled && unjournalled);
    EXPECT_EQ(journalled->GetInterfaceIdentifier(), 0x0000b0c5u);
    EXPECT_EQ(unjournalled->GetInterfaceIdentifier(), 0x0000b0c5u);
    Journal::StartRecording(nullptr);
    EXPECT_EQ(unjournalled->TEST_FEATURE_BUILDER_set_Count(b, 4), 0);
    EXPECT_EQ(journalled->TEST_FEATURE_BUILDER_set_Count(b, 5), 0);
    Journal::StopRecording();
    std::string text = Journal::RecordedText();
    EXPECT_EQ(text.find("Count = 4"), std::string::npos);
    EXPECT_NE(text.find("Count = 5"), std::string::npos) << text;
    EXPECT_EQ(AutoFx::CodeOf([&] { unjournalled->TEST_FEATURE_BUILDER_set_Count(nullptr, 1); }), ERROR_NULL_PTR);
}

TEST_F(TestBindings, TheCreatorGivesNewBuildersTheirDefaults) {
    auto* part = CONTEXT_ask_work_part();
    tag_t builder = NULL_TAG;
    ASSERT_EQ(XJA_TEST_COLLECTION_CreateFeatureBuilder(part->ask_tag(), NULL_TAG, &builder), 0);
    auto* made = dynamic_cast<ShipTest::FeatureBuilder*>(OM::TAG_ask_pointer_of_tag(builder));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_edge, 10.0);
    EXPECT_EQ(made->m_label, "box");
    EXPECT_EQ(JAM::AskObjectClass(builder), "Test.FeatureBuilder");
    // A collection of no part makes no builder.
    builder = NULL_TAG;
    EXPECT_EQ(XJA_TEST_COLLECTION_CreateFeatureBuilder(NULL_TAG, NULL_TAG, &builder), 3520011);
    EXPECT_EQ(builder, NULL_TAG);
}

// The whole print of the tests' builder: each marked getter under its label
// in order, a failing one as its method and code with printing going on
// (a host error and a standard exception, in a plain getter and in an object
// and a structure block), an object by its tag only with object details 1
// and a null one as a null pointer either way.
TEST_F(TestBindings, ThePrintFunctionPrintsTheMarkedGettersAndGoesOnPastFailures) {
    b->m_edge = 7;
    b->m_label = "deck";
    const std::string frame = "builder Test.FeatureBuilder(#" + std::to_string(m.tag) + ") {\n";
    const std::string selection = "Test.SelectFeatureList(#" + std::to_string(OM_ask_object_tag(b->m_selection)) + ")";
    JAM::Autotest::EnablePrinting("Test.FeatureBuilder", true);
    JAM::Autotest::TakeOutput();
    struct Case {
        std::map<std::string, int> failing;
        int details;
        bool nullSelection;
        std::string printed;
    } cases[] = {
        {{}, 0, false,
         "  edge = 7.0\n  mode = Single (Mode)\n  label = \"deck\"\n  target = Features.Feature(null)\n"
         "  GetSelection {\n    selection = Test.SelectFeatureList(object)\n  }\n"
         "  GetOrigin {\n    Point3d {\n      X = 0.0\n      Y = 0.0\n      Z = 0.0\n    }\n  }\n"},
        {{}, 1, false,
         "  edge = 7.0\n  mode = Single (Mode)\n  label = \"deck\"\n  target = Features.Feature(null)\n"
         "  GetSelection {\n    selection = " + selection + "\n  }\n"
         "  GetOrigin {\n    Point3d {\n      X = 0.0\n      Y = 0.0\n      Z = 0.0\n    }\n  }\n"},
        {{}, 1, true,
         "  edge = 7.0\n  mode = Single (Mode)\n  label = \"deck\"\n  target = Features.Feature(null)\n"
         "  GetSelection {\n    selection = Test.SelectFeatureList(null)\n  }\n"
         "  GetOrigin {\n    Point3d {\n      X = 0.0\n      Y = 0.0\n      Z = 0.0\n    }\n  }\n"},
        {{{"Edge", 3685001}, {"Selection", -1}, {"Origin", 3685002}}, 1, false,
         "  GetEdge: error 3685001\n  mode = Single (Mode)\n  label = \"deck\"\n  target = Features.Feature(null)\n"
         "  GetSelection {\n    GetSelection: error 69\n  }\n  GetOrigin {\n    GetOrigin: error 3685002\n  }\n"},
        {{{"Mode", -1}, {"Label", 3685003}, {"Target", 3685004}}, 0, false,
         "  edge = 7.0\n  GetMode: error 69\n  GetLabel: error 3685003\n  GetTarget: error 3685004\n"
         "  GetSelection {\n    selection = Test.SelectFeatureList(object)\n  }\n"
         "  GetOrigin {\n    Point3d {\n      X = 0.0\n      Y = 0.0\n      Z = 0.0\n    }\n  }\n"},
    };
    SELECT_OBJECT_list* kept = b->m_selection;
    for (const Case& c : cases) {
        b->m_failingGetters = c.failing;
        b->m_selection = c.nullSelection ? nullptr : kept;
        JAM::Autotest::m_objectDetails = c.details;
        JAM_test_print_object(m.tag, "builder");
        EXPECT_EQ(JAM::Autotest::TakeOutput(), frame + c.printed + "}\n");
    }
    b->m_selection = kept;
    b->m_failingGetters.clear();
    JAM::Autotest::m_objectDetails = 0;
    // Printing off: the frame, and nothing at all without a name.
    JAM::Autotest::EnablePrinting("Test.FeatureBuilder", false);
    JAM_test_print_object(m.tag, "builder");
    EXPECT_EQ(JAM::Autotest::TakeOutput(), frame + "}\n");
    JAM_test_print_object(m.tag, nullptr);
    EXPECT_EQ(JAM::Autotest::TakeOutput(), "") << "printing is off: nothing but the custom print";
}

// An error of the host's kind that notes whether a handler dealt with it
// (the binding body's step for codes above 65).
struct WatchedError : Error::Exception {
    static bool acknowledged;
    explicit WatchedError(int code) : Exception(__FILE__, __LINE__, code, "watched") {}
    void Acknowledge() override {
        acknowledged = true;
        Exception::Acknowledge();
    }
};
bool WatchedError::acknowledged = false;

// Neither a host error nor a standard exception: what a library of its own
// (Open CASCADE's failures) throws past a wrapper that missed it.
struct ForeignFault {};

TEST_F(TestBindings, WhatTheBodyCatchesBecomesItsCodeAndCodesAbove65AreDealtWith) {
    const struct {
        const char* name;
        std::function<void()> fault;
        int code;
        bool acknowledged;
    } cases[] = {
        {"host error 65", [] { throw WatchedError(ERROR_HARDWARE_EXCEPTION); }, ERROR_HARDWARE_EXCEPTION, false},
        {"host error 67", [] { throw WatchedError(67); }, 67, true},
        {"module error", [] { throw WatchedError(3520011); }, 3520011, true},
        {"out of range", [] { (void)std::vector<int>().at(3); }, ERROR_STANDARD_EXCEPTION, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WatchedError::acknowledged = false;
        b->m_count = 1;
        b->m_fault = c.fault;
        EXPECT_EQ(XJA_TEST_FEATURE_BUILDER_set_Count(b, 9), c.code);
        EXPECT_EQ(WatchedError::acknowledged, c.acknowledged);
        EXPECT_EQ(b->m_count, 1) << "the failed call changed nothing";
        // The journalled interface reaches the same body.
        auto* journalled = static_cast<Test_FeatureBuilder_Interface*>(
            JAM::ClassInitializer::GetJournalledInterface("Test.FeatureBuilder"));
        EXPECT_EQ(journalled->TEST_FEATURE_BUILDER_set_Count(b, 9), c.code);
    }
    b->m_fault = nullptr;
    EXPECT_EQ(XJA_TEST_FEATURE_BUILDER_set_Count(b, 9), 0);
    EXPECT_EQ(b->m_count, 9);
}

TEST_F(TestBindings, AnExceptionOfNoKnownKindEndsAt65AndTheNextCallStandsAlone) {
    Error::ClearSystemLog();
    Journal::StartRecording(nullptr);
    b->m_count = 1;
    b->m_fault = [] { throw ForeignFault{}; };
    EXPECT_EQ(XJA_TEST_FEATURE_BUILDER_set_Count(b, 9), ERROR_HARDWARE_EXCEPTION);
    EXPECT_EQ(b->m_count, 1);
    b->m_fault = nullptr;
    // Had the failed call stayed open, this one would be a call inside it,
    // never recorded.
    EXPECT_EQ(XJA_TEST_FEATURE_BUILDER_set_Count(b, 3), 0);
    Journal::StopRecording();
    const std::string text = Journal::RecordedText();
    EXPECT_NE(text.find("# error 65: "), std::string::npos) << text;
    EXPECT_NE(text.find("An exception of no known kind."), std::string::npos) << text;
    EXPECT_NE(text.find(".Count = 3"), std::string::npos) << text;
    std::string log;
    for (const std::string& line : Error::AskSystemLog()) log += line;
    EXPECT_NE(log.find("Note 65: An automation call ended by an exception it could not turn into a code"),
              std::string::npos)
        << log;
    // A user abort still travels through the export.
    EXPECT_EQ(AutoFx::CodeOf([&] { XJA_TEST_FEATURE_BUILDER_set_Count(b, -666); }), ERROR_USER_ABORTED);
    // The filter: an abort travels on, anything else is taken.
    std::exception_ptr foreign = std::make_exception_ptr(ForeignFault{});
    EXPECT_FALSE(JAM_wnt_exception(ERROR_USER_ABORTED, &foreign));
    EXPECT_TRUE(JAM_wnt_exception(ERROR_INTERNAL, &foreign));
}

TEST_F(TestBindings, AMemberCalledByTagRefusesNoTagADeletedBuilderAndAnotherClass) {
    AutoFx::Made doomed = AutoFx::MakeObject("Test.FeatureBuilder");
    const tag_t gone = doomed.tag;
    OM_delete_object(OM::TAG_ask_pointer_of_tag(gone));
    const struct {
        const char* name;
        tag_t tag;
        int code;
    } cases[] = {
        {"tag 0", NULL_TAG, ERROR_NULL_PTR},
        {"a deleted builder", gone, OM_ERR_DELETED_TAG},
        {"the part", CONTEXT_ask_work_part()->ask_tag(), OM_ERR_BAD_OBJECT},
    };
    b->m_edge = 4;
    for (const auto& c : cases) EXPECT_EQ(XJA_TEST_FEATURE_BUILDER_ResetEdge(c.tag), c.code) << c.name;
    EXPECT_EQ(b->m_edge, 4.0);
    EXPECT_EQ(XJA_TEST_FEATURE_BUILDER_ResetEdge(m.tag), 0);
    EXPECT_EQ(b->m_edge, 0.0);
}

TEST_F(TestBindings, ASelectionGetterGivesItsListItsTemplateClassAndANullListIsNoFault) {
    SELECT_OBJECT_list* list = b->m_selection;
    b->m_selection = nullptr;
    SELECT_OBJECT_list* got = list;
    EXPECT_EQ(XJA_TEST_FEATURE_BUILDER_get_Selection(b, &got), 0);
    EXPECT_EQ(got, nullptr);
    b->m_selection = list;
    EXPECT_EQ(XJA_TEST_FEATURE_BUILDER_get_Selection(b, &got), 0);
    EXPECT_EQ(got, list);
    EXPECT_EQ(JAM::AskObjectClass(OM_ask_object_tag(list)), "Test.SelectFeatureList");
}

TEST_F(TestBindings, TheOwnerBuildsAnEnumerationOnceAndAFailingGetterStopsTheList) {
    ValuePtr first = read(b, "Test.FeatureBuilder", "Mode");
    ValuePtr second = read(b, "Test.FeatureBuilder", "mode");
    const auto* members = static_cast<Property::Enum&>(*first).GetMembers();
    ASSERT_NE(members, nullptr);
    EXPECT_EQ(static_cast<Property::Enum&>(*second).GetMembers(), members) << "the member names are built once";
    EXPECT_EQ(*members, (std::vector<std::string>{"Single", "Several", "PerElement"}));

    // A getter's code comes with the code's message.
    b->m_getterCodes["Mode"] = ERROR_INVALID_ARGUMENT;
    try {
        read(b, "Test.FeatureBuilder", "Mode");
        ADD_FAILURE() << "a failing getter gave a value";
    } catch (const Error::Exception& e) {
        EXPECT_EQ(e.askCode(), ERROR_INVALID_ARGUMENT);
        EXPECT_EQ(e.askText(), "Invalid argument.");
    }
    // The list holds what was read before the failing getter, nothing after.
    Property::List list;
    EXPECT_EQ(AutoFx::CodeOf([&] { JAM::PropertyMapper::GetOwner("Test.FeatureBuilder")->GetProperties(b, list); }),
              ERROR_INVALID_ARGUMENT);
    EXPECT_NE(list.GetProperty("Edge"), nullptr);
    EXPECT_NE(list.GetProperty("Count"), nullptr);
    for (const char* later : {"Mode", "Label", "Target", "Origin", "Ignored"})
        EXPECT_EQ(list.GetProperty(later), nullptr) << later;
}

// A property written through its owner fails with what its setter said: the
// code and text of the error that ended the setter's call, or the code's
// message for a setter that returned its code without raising, never the
// text of an earlier call that failed with the same code.
TEST_F(TestBindings, AFailingSetterReachesTheWriterWithItsOwnCodeAndText) {
    const struct {
        const char* what;
        const char* property;
        const char* value;
        std::function<void()> fault;  // run by the Count setter
        int modeCode;                 // returned by the Mode setter
        int code;
        std::string text;
    } cases[] = {
        {"a module error with a text", "Edge", "-1", nullptr, 0, 3685001, "a negative edge"},
        {"the same code returned right after it", "Mode", "Several", nullptr, 3685001, 3685001, ERROR_decode(3685001)},
        {"a host error with its code's message", "Count", "9",
         [] { ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, nullptr); }, 0, ERROR_INVALID_ARGUMENT,
         "Invalid argument."},
        {"a standard exception", "Count", "9", [] { throw std::out_of_range("the count runs past its list"); }, 0,
         ERROR_STANDARD_EXCEPTION, "the count runs past its list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        b->m_fault = c.fault;
        b->m_modeSetterCode = c.modeCode;
        try {
            Property::SetPropertyFromText(b, "Test.FeatureBuilder", c.property, c.value);
            ADD_FAILURE() << "the write succeeded";
        } catch (const Error::Exception& e) {
            EXPECT_EQ(e.askCode(), c.code);
            EXPECT_EQ(e.askText(), c.text);
        }
    }
}

TEST_F(TestBindings, SetPropertiesLeavesAPropertyWhoseWritesAreIgnored) {
    // "Ignored" reads the count and names the count's setter: a write through
    // it would overwrite the count written before it.
    Property::List list;
    JAM::PropertyMapper::GetOwner("Test.FeatureBuilder")->GetProperties(b, list);
    static_cast<Property::Integer*>(list.GetProperty("Count"))->SetValue(5);
    static_cast<Property::Integer*>(list.GetProperty("Ignored"))->SetValue(99);
    Journal::StartRecording(nullptr);
    EXPECT_EQ(JAM::PropertyMapper::GetOwner("Test.FeatureBuilder")->SetProperties(b, list), 0);
    Journal::StopRecording();
    EXPECT_EQ(b->m_count, 5);
    EXPECT_EQ(Journal::RecordedText().find("= 99"), std::string::npos) << Journal::RecordedText();
}

// In a process of its own: the two test classes each name the other to be
// initialised first, and nothing has initialised either yet (the builder's
// enumeration is added by its initialisation; asking for a class's
// description would initialise it).
TEST(TestClassInitialisation, ACycleOfTwoClassesEndsAndEachRegistersOnce) {
    KEELFORM_TEST_IN_A_FRESH_PROCESS();
    AutoFx::Setup();
    ASSERT_TRUE(JAM::AskEnumMembers("Test.FeatureBuilder.Mode").empty()) << "the builder's class was initialised before";
    JAM::FileInitializer::Initialize("Test.Collection");
    const std::vector<std::pair<std::string, int>> members{{"Single", 0}, {"Several", 1}, {"PerElement", 2}};
    EXPECT_EQ(JAM::AskEnumMembers("Test.FeatureBuilder.Mode"), members) << "the collection initialised the builder first";
    EXPECT_TRUE(JAM::DescribeClass("Test.Collection").created);
    EXPECT_TRUE(JAM::DescribeClass("Test.FeatureBuilder").created);
    // Later calls and requests register nothing again.
    AutoFx::NewPart("initialisation");
    AutoFx::Made m = AutoFx::MakeObject("Test.FeatureBuilder");
    double edge = 0;
    EXPECT_EQ(XJA_TEST_FEATURE_BUILDER_get_Edge(static_cast<ShipTest::FeatureBuilder*>(m.object), &edge), 0);
    JAM::FileInitializer::Initialize("Test.FeatureBuilder");
    JAM::FileInitializer::Initialize("Test.Collection");
    EXPECT_EQ(JAM::AskEnumMembers("Test.FeatureBuilder.Mode"), members);
    EXPECT_EQ(JAM::DescribeClass("Test.FeatureBuilder").members.size(), 17u);
    EXPECT_EQ(JAM::DescribeClass("Test.Collection").members.size(), 1u);
}

}  // namespace
