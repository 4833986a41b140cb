// The basic-design builder base, through a builder of the tests' own for the
// tests' basic-design feature: tolerances and their checks, conversion and
// cloning between families, the part attribute, the weld kind, plane lists.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "../core/ship_fixture.h"
#include "../core/ship_test_feature.h"
#include "bd_test_system.h"
#include "ship/no/ind/ShipJA_BasicDesign_FeatureParmsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_PlaneListBuilder_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/attr.h"
#include "vemo/builder.h"
#include "vemo/commit_services.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/jam.h"
#include "vemo/jam_list.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sc_loop.h"
#include "vemo/weld.h"

using namespace Vemo;

namespace {

// Checks a basic-design parameter builder through two small builder classes defined here, one in
// the basic-design family and one outside it. Both are registered with the object model by name,
// and the class ids below are zero until that registration fills them in. Each test starts on a
// new work part, has the object factory make a builder from its class id, then initialises it on
// the part before using it. The later tests turn to services beside the builder: weld
// characteristics, section loops, collectors and plane lists. Refusals are checked by error code,
// and where the wording matters by code and text together.
int SystemBuilderClassId = 0, OtherBuilderClassId = 0;

// Makes the tests' basic-design feature.
class SystemBuilder : public ShipJA::BasicDesign::FeatureParmsBuilder {
public:
    // Factory callback: constructs the builder in memory the caller has already obtained, so null
    // memory gives a null object instead of a construction at address zero.
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) SystemBuilder(classId, context) : nullptr;
    }
    // Ties the builder to the test feature's parameter class whatever the argument, which is why
    // the parameters of a committed feature can be read with BdTest::SystemOf.
    int GetFeatureParmsClass(int) const override { return BdTest::TestSystemClassId; }
    // A null record starts a builder for a new feature; an existing record opens the builder on
    // that feature.
    void Init(CM_part* part, FEATURE_RECORD* record) { init_object(part, record); }

protected:
    SystemBuilder(int classId, void* context) : ShipJA::BasicDesign::FeatureParmsBuilder(classId, context) {}
};

// A parameter builder of another family.
class OtherBuilder : public ShipJA::FeatureParmsBuilder {
public:
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) OtherBuilder(classId, context) : nullptr;
    }
    // Names the parameter class of the other test feature, so this builder and its parameters both
    // lie outside the basic-design family.
    int GetFeatureParmsClass(int) const override { return ShipTest::TestFeatureClassId; }
    void Init(CM_part* part) { init_object(part, nullptr); }

protected:
    OtherBuilder(int classId, void* context) : ShipJA::FeatureParmsBuilder(classId, context) {}
};

// Runs from every SetUp but does its work once per process. The feature classes are registered
// ahead of the builders whose GetFeatureParmsClass returns their ids.
void Register() {
    static bool done = false;
    if (done) return;
    done = true;
    BdTest::RegisterTestSystem();
    ShipTest::RegisterTestFeatures();
    // Static, so the registration outlives the test that first triggers it. The size callback and
    // Create must name the same class, since Create constructs into a block of the size reported
    // here.
    static OM::HostClassRegistration r1("BdTest::SystemBuilder", "Vemo::ShipJA::BasicDesign::FeatureParmsBuilder",
                                        &SystemBuilderClassId, 0, nullptr, 0, &SystemBuilder::Create,
                                        [](void*) -> unsigned int { return sizeof(SystemBuilder); });
    static OM::HostClassRegistration r2("BdTest::OtherBuilder", "Vemo::ShipJA::FeatureParmsBuilder",
                                        &OtherBuilderClassId, 0, nullptr, 0, &OtherBuilder::Create,
                                        [](void*) -> unsigned int { return sizeof(OtherBuilder); });
}

class BuilderBase : public ::testing::Test {
protected:
    // Order matters: the modeler is initialised before classes are registered and a part is made.
    // Making the part the work part is what lets the section test expect its copies there.
    void SetUp() override {
        KEELFORM_init_zanqkun();
        Register();
        part = ShipFx::NewPart("builder_base");
        CONTEXT_set_work_part(part);
    }
    void TearDown() override { PART_close_all(); }
    // Making a builder takes two steps: the factory only constructs it, and Init then attaches it
    // to the part. The caller ends it with JAX_destroy_builder.
    SystemBuilder* NewBuilder(FEATURE_RECORD* record = nullptr) {
        auto* b = static_cast<SystemBuilder*>(
            OM::ObjectFactory::CreateObject(SystemBuilderClassId, OM_MEMORY_PERSISTENT, nullptr));
        b->Init(PART_ask_cm_part_of_part_p(part), record);
        return b;
    }
    // Turns an error into "code text", for example "674028 Distance tolerance less than zero.",
    // and a call that returns normally into an empty string. Exceptions of other types are not
    // caught and fail the test.
    static std::string TextOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const Error::Exception& e) {
            return std::to_string(e.askCode()) + " " + e.askText();
        }
        return "";
    }
    PART_part* part = nullptr;
};

TEST_F(BuilderBase, ToleranceChecksDistanceFirstAndZeroPasses) {
    SystemBuilder* b = NewBuilder();
    // A new builder starts from the modeler's current tolerances, compared exactly.
    EXPECT_EQ(b->GetDistanceTolerance(), MODL_ask_distance_tolerance());
    EXPECT_EQ(b->GetAngleTolerance(), MODL_ask_angle_tolerance());
    // An empty text means the values are accepted. In the last row both tolerances are negative
    // and only the distance is reported, which fixes the order of the checks.
    struct Case {
        double distance, angle;
        std::string text;
    } cases[] = {
        {0, 0, ""},
        {-0.001, 0, "674028 Distance tolerance less than zero."},
        {0, -0.001, "674029 Angle tolerance less than zero."},
        {-0.001, -0.001, "674028 Distance tolerance less than zero."},
    };
    for (const Case& c : cases) {
        // The setters take negative values without complaint; only ValidateBuilderData refuses
        // them. Both are set for every row because one builder serves all rows.
        b->SetDistanceTolerance(c.distance);
        b->SetAngleTolerance(c.angle);
        EXPECT_EQ(TextOf([&] { b->ValidateBuilderData(); }), c.text) << c.distance << " " << c.angle;
    }
    JAX_destroy_builder(b);
}

TEST_F(BuilderBase, ConversionsAndClonesRefuseOtherFamilies) {
    SystemBuilder* b = NewBuilder();
    FEATURE_RECORD* other = ShipTest::MakeTestFeature(PART_ask_cm_part_of_part_p(part), "10");
    // Held as the general ship parameter type, so the compiler accepts it in the conversions below
    // and the family has to be refused at run time.
    auto* otherParms = static_cast<Ship::FeatureParms*>(FREC_ask_parms_of_frec(other));
    // Null parameters share code 670156 with the wrong-family refusals; only the text tells them
    // apart, hence the comparison of whole strings.
    EXPECT_EQ(TextOf([&] { b->ConvertBuilderDataToParms(0, nullptr); }),
              "670156 Ship BasicDesign Feature parms are NULL.");
    EXPECT_EQ(TextOf([&] { b->ConvertParmsToBuilderData(otherParms); }),
              "670156 Parms are not for a Ship BasicDesign Feature.");
    EXPECT_EQ(TextOf([&] { b->ConvertBuilderDataToParms(0, otherParms); }),
              "670156 Parms are not for a Ship BasicDesign Feature.");
    auto* o = static_cast<OtherBuilder*>(
        OM::ObjectFactory::CreateObject(OtherBuilderClassId, OM_MEMORY_PERSISTENT, nullptr));
    o->Init(PART_ask_cm_part_of_part_p(part));
    EXPECT_EQ(TextOf([&] { b->CloneBuilder(0, o); }), "670156 Wrong builder passed to CloneBuilder");

    SystemBuilder* source = NewBuilder();
    // Two different values, both exact in binary, so a swap of distance and angle would show and
    // plain equality is enough.
    source->SetDistanceTolerance(0.25);
    source->SetAngleTolerance(0.5);
    // Copies from the argument into the builder it is called on: b takes on the source's 0.25 and
    // 0.5.
    b->CloneBuilder(0, source);
    EXPECT_EQ(b->GetDistanceTolerance(), 0.25);
    EXPECT_EQ(b->GetAngleTolerance(), 0.5);
    JAX_destroy_builder(o);
    JAX_destroy_builder(source);
    JAX_destroy_builder(b);
}

TEST_F(BuilderBase, ACommitWritesTheTolerancesAndAnEditReadsThemBack) {
    SystemBuilder* b = NewBuilder();
    b->SetDistanceTolerance(0.125);
    b->SetAngleTolerance(0.75);
    const tag_t made = JAX_commit_builder(b);
    // The builder is gone before the feature is read, so the values checked below can only come
    // from the feature's own parameters.
    JAX_destroy_builder(b);
    auto* record = dynamic_cast<FEATURE_RECORD*>(OM::TAG_ask_pointer_of_tag(made));
    ASSERT_NE(record, nullptr);
    auto* parms = BdTest::SystemOf(record);
    EXPECT_EQ(parms->GetDistanceTolerance(), 0.125);
    EXPECT_EQ(parms->GetAngleTolerance(), 0.75);
    // A builder of this parameter class exactly would read them itself; the
    // derived builder converts from its own initialisation.
    SystemBuilder* editor = NewBuilder(record);
    EXPECT_EQ(editor->GetDistanceTolerance(), MODL_ask_distance_tolerance());
    // Until this call the editor still shows the modeler's default distance, although it was
    // opened on the record; afterwards it shows the committed 0.125.
    editor->ConvertParmsToBuilderData(parms);
    EXPECT_EQ(editor->GetDistanceTolerance(), 0.125);
    JAX_destroy_builder(editor);
}

TEST_F(BuilderBase, DesignElementPartsAreMarkedAsBasicDesign) {
    SystemBuilder* b = NewBuilder();
    // The value is filled beforehand so that an overwrite would show: the call supplies the title
    // and leaves the value alone.
    UString title, value("kept");
    EXPECT_TRUE(b->PartAttribute(3, title, value));
    EXPECT_STREQ(title.utf8_str(), "Basic Design");
    EXPECT_STREQ(value.utf8_str(), "kept");
    JAX_destroy_builder(b);
}

TEST_F(BuilderBase, TheWeldKindIsSixtySixAndTheWeldServiceRefusesSixtyFive) {
    SystemBuilder* b = NewBuilder();
    EXPECT_EQ(b->GetWeldType(), 66);
    JAX_destroy_builder(b);
    auto* manager =
        static_cast<JAM::WeldManager_Interface*>(JAM::ClassInitializer::GetUnjournalledInterface("Weld.WeldManager"));
    ASSERT_NE(manager, nullptr);
    // The accepted kinds have gaps, so a range check from 54 to 66 would be wrong. The tag is
    // reset for each kind, so a result left from the previous one cannot pass.
    for (int kind : {54, 57, 58, 59, 60, 61, 62, 63, 64, 66}) {
        tag_t weld = NULL_TAG;
        EXPECT_EQ(ShipFx::CodeOf([&] { weld = manager->CreateCharacteristicsBuilder(part->ask_tag(), NULL_TAG, kind); }),
                  0)
            << kind;
        EXPECT_NE(weld, NULL_TAG) << kind;
    }
    // 65 and 55 fall in gaps between accepted kinds, and 67 lies just past the highest.
    for (int kind : {65, 55, 67})
        EXPECT_EQ(ShipFx::CodeOf([&] { manager->CreateCharacteristicsBuilder(part->ask_tag(), NULL_TAG, kind); }),
                  WELD_ERR_BAD_KIND)
            << kind;
}

TEST_F(BuilderBase, WeldCharacteristicsGoOntoFeaturesAndCurvesByTheirKind) {
    namespace BDU = Vemo::Ship::BasicDesign::Utils;
    auto* manager =
        static_cast<JAM::WeldManager_Interface*>(JAM::ClassInitializer::GetUnjournalledInterface("Weld.WeldManager"));
    auto* weld = static_cast<JAM::CharacteristicsBuilder_Interface*>(
        JAM::ClassInitializer::GetUnjournalledInterface("Weld.CharacteristicsBuilder"));
    // Titles with options, in order; free-text characteristics are left out.
    struct Case {
        int kind;
        std::vector<std::string> titles;
    } cases[] = {
        {64, {"Weld Process", "Edge Preparation", "Weld Position", "Inspection"}},
        {54, {"Weld Process", "Edge Preparation", "Weld Position", "Inspection"}},
        {62, {"Weld Process", "Fillet Type", "Inspection"}},
        {66, {"Weld Process"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> titles;
        // Compared as whole vectors, so the order of the titles counts as well as their presence.
        for (const UString& t : BDU::AskWeldCharacteristicTitles(c.kind)) titles.push_back(t.str());
        EXPECT_EQ(titles, c.titles) << c.kind;
    }
    EXPECT_EQ(ShipFx::CodeOf([] { BDU::AskWeldCharacteristicTitles(65); }), WELD_ERR_BAD_KIND);

    // A seam's builder: its values go onto the seam curves as attributes.
    const tag_t builder = manager->CreateCharacteristicsBuilder(part->ask_tag(), NULL_TAG, 64);
    weld->SetCharacteristic(builder, "Edge Preparation", "V");
    weld->SetCharacteristic(builder, "Root Gap", "2 mm");
    weld->SetCharacteristic(builder, "Weld Process", "Manual");
    weld->SetCharacteristic(builder, "Weld Process", "");  // cleared
    // A known title with an unknown option and a title foreign to the kind fail with different
    // codes. The "V" read afterwards shows that the refused "W" did not replace it.
    EXPECT_EQ(ShipFx::CodeOf([&] { weld->SetCharacteristic(builder, "Edge Preparation", "W"); }), WELD_ERR_BAD_OPTION);
    EXPECT_EQ(ShipFx::CodeOf([&] { weld->SetCharacteristic(builder, "Fillet Type", "Chain"); }), WELD_ERR_BAD_TITLE);
    EXPECT_STREQ(weld->AskCharacteristic(builder, "Edge Preparation").utf8_str(), "V");
    const double p[3] = {0, 0, 0}, q[3] = {10, 0, 0}, r[3] = {10, 10, 0};
    const tag_t curves[2] = {CURVE_create_line(p, q), CURVE_create_line(q, r)};
    // The null tag in the middle is skipped without an error, and the curve after it still gets
    // its attributes.
    BDU::ApplyWeldCharacteristics(builder, {curves[0], NULL_TAG, curves[1]});
    for (tag_t curve : curves) {
        Attr::UserAttribute a;
        ASSERT_TRUE(Attr::GetUserAttribute(curve, "Edge Preparation", Attr::TYPE_STRING, &a));
        EXPECT_STREQ(a.value.GetString().utf8_str(), "V");
        EXPECT_STREQ(a.category.utf8_str(), "Weld Characteristics");
        ASSERT_TRUE(Attr::GetUserAttribute(curve, "Root Gap", Attr::TYPE_STRING, &a));
        EXPECT_STREQ(a.value.GetString().utf8_str(), "2 mm");
        EXPECT_FALSE(Attr::HasUserAttribute(curve, "Weld Process", Attr::TYPE_STRING));
    }
    // A dead tag among the objects: nothing is written to any of them.
    const tag_t fresh = CURVE_create_line(p, r);
    // The good curve comes first, so writing while walking the list would have marked it before
    // the dead tag was reached. Unlike a null tag, a dead one fails the whole call.
    EXPECT_EQ(ShipFx::CodeOf([&] { BDU::ApplyWeldCharacteristics(builder, {fresh, 0x7ffffff0u}); }), WELD_ERR_NO_OBJECT);
    EXPECT_FALSE(Attr::HasUserAttribute(fresh, "Edge Preparation", Attr::TYPE_STRING));
}

TEST_F(BuilderBase, OneLoopOfASectionIsCopiedIntoANewSectionOfTheWorkPart) {
    auto line = [](double x0, double y0, double x1, double y1) {
        const double a[3] = {x0, y0, 0}, b[3] = {x1, y1, 0};
        return CURVE_create_line(a, b);
    };
    // A closed triangle and a line apart from it: two loops.
    const std::vector<tag_t> curves = {line(0, 0, 10, 0), line(50, 0, 60, 0), line(10, 0, 0, 10), line(0, 10, 0, 0)};
    const tag_t section = SC_create_section();
    // Three different tolerances, so the check on the copies would catch one that is lost or put
    // in another's place.
    SC_section_add_curves_rule(section, curves, 0.01, 0.02, 0.5, nullptr);
    const std::vector<SC_loop> loops = SC_loop::AskLoops(section);
    ASSERT_EQ(loops.size(), 2u);
    CPD::ICPDUtils* cpd = System::LibraryCallbackRegistrant::GetInterface<CPD::ICPDUtils>();
    for (int i = 0; i < 2; ++i) {
        const tag_t copy = cpd->CopySectionLoop(section, i, 0, 0);
        ASSERT_NE(copy, NULL_TAG);
        EXPECT_NE(copy, section);
        EXPECT_EQ(PART_ask_part_of_object(copy), part);
        ASSERT_EQ(SC_section_ask_element_count(copy), 1);
        // Each copy has a single element holding just the members of the loop asked for, in the
        // same order.
        EXPECT_EQ(SC_section_ask_members(copy, 0), loops[static_cast<std::size_t>(i)].GetMembers()) << i;
        double tolerances[3];
        SC_section_ask_rule_tolerances(copy, 0, tolerances);
        EXPECT_EQ(tolerances[0], 0.01);
        EXPECT_EQ(tolerances[1], 0.02);
        EXPECT_EQ(tolerances[2], 0.5);
    }
    // Three triangle sides and one line: no curve is lost or counted in both loops. Which loop
    // comes first is left open.
    EXPECT_EQ(loops[0].GetMembers().size() + loops[1].GetMembers().size(), 4u);
    // Loops count from 0, so index 2 is one past the end. The next two calls are refused for a
    // nonzero third argument and for a tag that is a curve, not a section.
    EXPECT_EQ(ShipFx::CodeOf([&] { cpd->CopySectionLoop(section, 2, 0, 0); }), ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(ShipFx::CodeOf([&] { cpd->CopySectionLoop(section, 0, 1, 0); }), ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(ShipFx::CodeOf([&] { cpd->CopySectionLoop(curves[0], 0, 0, 0); }), ERROR_INVALID_ARGUMENT);
}

TEST_F(BuilderBase, ABuildersCollectorIsBroughtIntoTheFeaturesOwn) {
    FEATURE_RECORD* box = ShipFx::MakeBox(part, 20, 20, 20);
    const tag_t body = ShipFx::BodyOf(box);
    // The points suit a box centred on the origin in x and y, with z running from 0 to 20: the
    // middle of the top, and the middle of the side at x = 10.
    const tag_t top = ShipFx::FaceNear(body, 0, 0, 20), side = ShipFx::FaceNear(body, 10, 0, 10);
    const tag_t feature = SC_create_face_collector();
    SC_add_faces_rule(feature, {top});
    const tag_t builder = SC_create_face_collector();
    SC_add_faces_rule(builder, {side});
    SC_add_body_faces_rule(builder, body);
    CPD::ICPDUtils* cpd = System::LibraryCallbackRegistrant::GetInterface<CPD::ICPDUtils>();
    // The feature keeps its collector, which now holds the builder's rules.
    EXPECT_EQ(cpd->BringCollectorIntoFeature(builder, feature), feature);
    ASSERT_EQ(SC_ask_rule_count(feature), 2);
    EXPECT_EQ(SC_ask_rule_kind(feature, 0), SC_RULE_FACES);
    EXPECT_EQ(SC_ask_rule_kind(feature, 1), SC_RULE_BODY_FACES);
    // The side face leads because its rule comes first. The body rule names it again, yet the
    // total is 6 and not 7, so a face counts once.
    EXPECT_EQ(SC_ask_faces(feature).front(), side);
    EXPECT_EQ(SC_ask_faces(feature).size(), 6u);
    EXPECT_EQ(SC_ask_rule_count(builder), 2);  // the builder's stays as it was
    // Without a feature collector: a copy of the builder's.
    const tag_t fresh = cpd->BringCollectorIntoFeature(builder, NULL_TAG);
    EXPECT_NE(fresh, builder);
    EXPECT_EQ(SC_ask_faces(fresh), SC_ask_faces(builder));
    // With no builder collector the result is null, even though the feature has a collector of its
    // own.
    EXPECT_EQ(cpd->BringCollectorIntoFeature(NULL_TAG, feature), NULL_TAG);
}

TEST_F(BuilderBase, PlaneListsTakeValidItemsOfThisBuilder) {
    SystemBuilder* b = NewBuilder();
    UICOMPJA_list* list = UICOMPJA_list_create(part);
    double origin[3] = {0, 0, 0}, normal[3] = {0, 0, 1};
    const tag_t plane = DPLANE_create(origin, normal);
    // A null plane is ignored and leaves no empty item in the list.
    b->AddPlaneToList(list, NULL_TAG);
    EXPECT_EQ(list->GetCount(), 0);
    b->AddPlaneToList(list, plane);
    ASSERT_EQ(list->GetCount(), 1);
    // The list holds tags of item builders that wrap the planes, not the planes' own tags.
    auto* item = dynamic_cast<ShipJA::PlaneListBuilder*>(OM::TAG_ask_pointer_of_tag(list->GetItem(0)));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(static_cast<OM::Object*>(static_cast<void*>(item->GetParentBuilder())), static_cast<OM::Object*>(b));
    EXPECT_EQ(b->GetPlaneFromList(list, 0), plane);
    // An index past the end gives a null tag, not an error, so callers have to test the result.
    EXPECT_EQ(b->GetPlaneFromList(list, 1), NULL_TAG);
    // Marking the item invalid is enough to hide its plane from the builder; nothing here takes
    // the item off the list.
    item->SetValid(false);
    EXPECT_EQ(b->GetPlaneFromList(list, 0), NULL_TAG);
    // A new item belongs to no list until the caller appends it.
    ShipJA::PlaneListBuilder* loose = b->CreatePlaneForList();
    EXPECT_EQ(loose->GetPlane(), NULL_TAG);
    EXPECT_EQ(list->GetCount(), 1);
    // No list holds this item, so it is destroyed on its own, before the builder that made it.
    JAX_destroy_builder(loose);
    JAX_destroy_builder(b);
}

}  // namespace
