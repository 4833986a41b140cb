// Classification of bodies, parts and components as plates, stiffeners and
// standard parts; the collectors; the valid-body search of the assembly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <new>

#include "ship/no/ind/core/ship_body_classification.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/marking/MarkingLine_body_search.h"
#include "ship_fixture.h"
#include "vemo/body_topology.h"
#include "vemo/env.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/object.h"
#include "vemo/om_host.h"

using namespace Vemo;
using namespace Vemo::Ship;

namespace {

// Stand-ins of the plate, profile and stiffener features while their
// subsystems are not part of the module: registered under the real class
// names with the members the classification reads.
class StandInParms : public FEATURE_PARMS {
public:
    int m_type = 0;
    int m_sectionType = 0;
    // The feature does not hold its section itself but points to a stock object. The pointer stays
    // null unless a test sets it, which is how a stiffener without stock is made.
    OM::Object* m_stiffenerStock = nullptr;
    // The object is built in storage the caller supplies, so that storage must have the size the
    // registration reports for the class. If the storage is null, no constructor runs and null
    // goes back to the caller.
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) StandInParms(classId, context) : nullptr;
    }

protected:
    StandInParms(int classId, void* context) : FEATURE_PARMS(classId, context) {}
};

// The section of a stiffener is reached through a reference to an object of this class, so it
// needs a registered class of its own beside the three feature classes.
class StandInStock : public OM::SubObject {
public:
    int m_sectionType = 0;
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) StandInStock(classId, context) : nullptr;
    }

protected:
    StandInStock(int classId, void* context) : SubObject(classId, context) {}
};

// The class ids and attribute ids are filled in through the addresses handed to the registration
// below, and the tests read them from here. An object of this type must therefore outlive the
// registrations.
struct StandIns {
    int plate = 0, profile = 0, stiffener = 0, stock = 0;
    OM::AttributeId plateType, profileType, profileSection, stiffenerType, stiffenerSection, stiffenerStock,
        stockSection;
};

// The same 0.1 by 0.01 by 0.01 block is made whatever the record says. Bodies of different
// features therefore have the same shape, and a different classification can only come from the
// feature class and its parameters.
int makeBody(FEATURE_RECORD*, int, int* body) {
    QG_AXIS2_sf_t frame = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    tag_t kernel = 0;
    QG_BODY_create_solid_block(0.1, 0.01, 0.01, &frame, &kernel);
    *body = static_cast<int>(kernel);
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Null when the real classes are registered.
StandIns* standIns() {
    // The initialiser runs once in the process and its answer is kept, null included. The classes
    // are thus registered a single time, however many tests ask for them.
    static StandIns* s = [] () -> StandIns* {
        // One registered feature class is enough to give up on all of them: the names below would
        // otherwise be registered twice, and the test would mix real features with these simple
        // ones.
        if (OM::OM_ask_class_id("Vemo::Ship::PlateParms") || OM::OM_ask_class_id("Vemo::Ship::Profile") ||
            OM::OM_ask_class_id("Vemo::Ship::StiffenerParms"))
            return nullptr;
        // This object is kept for the life of the process, because the static tables and
        // registrations below hold the addresses of its members.
        auto* r = new StandIns;
        using OM::HostAttribute;
        using P = StandInParms;
        static const char* const stockRef[] = {"Vemo::Ship::StiffenerStock"};
        // The attribute tables are static because the static registrations are given pointers to
        // them. Each entry ties an attribute to the byte offset of a member, so the type named in
        // offsetof must be the type that Create builds.
        static OM::ClassAttributeStruct plate[] = {
            HostAttribute(&r->plate, &r->plateType, "m_type", offsetof(P, m_type), 3, 1)};
        static OM::ClassAttributeStruct profile[] = {
            HostAttribute(&r->profile, &r->profileType, "m_type", offsetof(P, m_type), 3, 1),
            HostAttribute(&r->profile, &r->profileSection, "m_sectionType", offsetof(P, m_sectionType), 3, 2)};
        // The stock entry differs from the integer entries: it describes a pointer member and
        // carries a list with the one class name from stockRef.
        static OM::ClassAttributeStruct stiffener[] = {
            HostAttribute(&r->stiffener, &r->stiffenerType, "m_type", offsetof(P, m_type), 3, 1),
            HostAttribute(&r->stiffener, &r->stiffenerSection, "m_sectionType", offsetof(P, m_sectionType), 3, 2),
            HostAttribute(&r->stiffener, &r->stiffenerStock, "m_stiffenerStock", offsetof(P, m_stiffenerStock), 4, 3,
                          0x10000, stockRef, 1)};
        static OM::ClassAttributeStruct stock[] = {HostAttribute(
            &r->stock, &r->stockSection, "m_sectionType", offsetof(StandInStock, m_sectionType), 3, 1)};
        // The three feature classes share StandInParms, so one size function and one Create serve
        // them all. If a class gets its own C++ type, both have to change together, or the object
        // is built in storage of the wrong size.
        auto size = [](void*) -> unsigned int { return sizeof(P); };
        // The number after each table is its count of entries: 1 for the plate, 2 for the profile,
        // 3 for the stiffener and 1 for the stock. It must be changed whenever a row is added to
        // or taken from the table.
        static OM::HostClassRegistration registration1("Vemo::Ship::PlateParms", "Vemo::FEATURE_PARMS", &r->plate,
                                      OM::OM_CLASS_SUB_OBJECT, plate, 1, &P::Create, size);
        static OM::HostClassRegistration registration2("Vemo::Ship::Profile", "Vemo::FEATURE_PARMS", &r->profile,
                                      OM::OM_CLASS_SUB_OBJECT, profile, 2, &P::Create, size);
        static OM::HostClassRegistration registration3("Vemo::Ship::StiffenerParms", "Vemo::FEATURE_PARMS", &r->stiffener,
                                      OM::OM_CLASS_SUB_OBJECT, stiffener, 3, &P::Create, size);
        static OM::HostClassRegistration registration4("Vemo::Ship::StiffenerStock", "Vemo::OM::SubObject", &r->stock,
                                      OM::OM_CLASS_SUB_OBJECT, stock, 1, &StandInStock::Create,
                                      [](void*) -> unsigned int { return sizeof(StandInStock); });
        // Only the feature classes get a body function. The stock is a referenced object and makes
        // no body of its own.
        for (int c : {r->plate, r->profile, r->stiffener}) FMI_set_create_body(c, &makeBody);
        return r;
    }();
    return s;
}
#pragma GCC diagnostic pop

// The tests start with default settings and an empty part, and end with all parts closed. The
// closing matters beyond the bodies: the identifiers the classification has read are kept until a
// part closes.
class ShipClassification : public ::testing::Test {
protected:
    void SetUp() override {
        // The defaults come before the part and before any question about a body, since the first
        // question fixes the identifiers for the rest of the test.
        ShipFx::SetShipDefaults();
        m_part = ShipFx::NewPart("classification");
    }
    void TearDown() override { PART_close_all(); }
    // A body with the two type attributes (null: not written).
    tag_t body(const char* saType, const char* vuzType) {
        tag_t b = ShipFx::BodyOf(ShipFx::MakeBox(m_part, 100, 10, 10));
        if (saType) SHIP_UTILS_SetAttributeValue(b, "SA_TYPE", saType);
        if (vuzType) SHIP_UTILS_SetAttributeValue(b, "VUZ_TYPE", vuzType);
        return b;
    }
    PART_part* m_part = nullptr;
};

enum Kind { PLATE, STIFFENER, STANDARD };

// One table of cases can drive the three checks through this function. STANDARD has no label of
// its own and is taken by the default branch.
bool classify(Kind test, tag_t tag, int flags) {
    switch (test) {
        case PLATE: return IsAnOrvoPlate(tag, flags);
        case STIFFENER: return IsAnOrvoStiffener(tag, flags);
        default: return IsAnOrvoStandardPart(tag, flags);
    }
}

// The rows show what the flags select. Flag 1 looks at SA_TYPE and flag 2 at VUZ_TYPE, while flag
// 0 accepts a match in either. "plate" in SA_TYPE passes with 0 but fails with 1, where only the
// sheet identifier counts; "shipplate" passes with 1, so the comparison ignores case.
TEST_F(ShipClassification, TypeAttributesDecideByTheFlags) {
    struct Case {
        Kind test;
        const char* saType;
        const char* vuzType;
        int flags;
        bool expected;
    } cases[] = {
        // Plates: the sheet identifier ("ShipPlate"); "PLATE" with flags 0 or 4.
        {PLATE, "plate", nullptr, 0, true},
        {PLATE, "plate", nullptr, 1, false},
        {PLATE, "plate", nullptr, 4, false},  // flag 4 reads "VUZ_TYPE" only
        {PLATE, "shipplate", nullptr, 1, true},
        {PLATE, nullptr, "plate", 4, true},
        {PLATE, nullptr, "plate", 2, false},
        {PLATE, nullptr, "SHIPPLATE", 2, true},
        {PLATE, "Stiffener", "ShipPlate", 0, true},
        {PLATE, "", "ShipPlate", 1, false},
        {PLATE, nullptr, nullptr, 0, false},
        {PLATE, "ShipPlate", nullptr, 8, false},  // no check of a plate uses flag 8
        // Stiffeners: "Profile" and the profile identifier ("Stiffener").
        {STIFFENER, "", "Profile", 0, true},
        {STIFFENER, "", "Profile", 2, true},
        {STIFFENER, "", "Profile", 1, false},
        {STIFFENER, "STIFFENER", nullptr, 1, true},
        {STIFFENER, "ShipPlate", nullptr, 0, false},
        // Standard parts: "StandardPart"; flag 8 asks a solid body for cutting-side faces.
        {STANDARD, "standardpart", nullptr, 0, true},
        {STANDARD, "StandardPart", nullptr, 8, false},
        {STANDARD, nullptr, "StandardPart", 2, true},
        {STANDARD, nullptr, "StandardPart", 1, false},
    };
    // A new body is made for each row, so that an attribute written for one row cannot answer for
    // the next.
    for (const Case& c : cases) {
        tag_t b = body(c.saType, c.vuzType);
        EXPECT_EQ(classify(c.test, b, c.flags), c.expected)
            << "test " << c.test << " SA_TYPE " << (c.saType ? c.saType : "(none)") << " VUZ_TYPE "
            << (c.vuzType ? c.vuzType : "(none)") << " flags " << c.flags;
    }
}

// The sheet identifier is read at the first question and then reused. A changed setting takes
// effect only after some part has closed, and that part need not be the one that holds the body.
TEST_F(ShipClassification, IdentifiersAreKeptUntilAPartCloses) {
    tag_t b = body("HullSheet", nullptr);
    // This question matters for more than its answer: it makes the classification read the default
    // identifier, without which the change below would be seen at once.
    EXPECT_FALSE(IsAnOrvoPlate(b, 1));
    PMAN_set_builtin("PMAN_Ship_Feature_Identifier_Sheet", "HullSheet");
    EXPECT_FALSE(IsAnOrvoPlate(b, 1));  // read once
    // The part closed here is new and unrelated, so the body and its part stay open and the tag b
    // remains usable for the next question.
    PART_close(ShipFx::NewPart("classification_closed"));
    EXPECT_TRUE(IsAnOrvoPlate(b, 1));
    // Restoring the defaults alone would leave "HullSheet" in use, so another part is closed to
    // make the classification forget it.
    ShipFx::SetShipDefaults();
    PART_close(ShipFx::NewPart("classification_closed_again"));
}

TEST_F(ShipClassification, StandardPartsNeedCuttingSideFacesOnlyAsSolidBodiesWithFlag8) {
    tag_t withFace = body("StandardPart", nullptr);
    // One marked face out of the block's faces is enough for flag 8.
    SHIP_UTILS_SetAttributeValue(BODY_ask_faces(withFace).at(0), "MK_SIDE", "CUTTINGSIDE");
    tag_t secondChance = body("StandardPart", "StandardPart");
    EXPECT_TRUE(IsAnOrvoStandardPart(withFace, 8));
    EXPECT_FALSE(IsAnOrvoStandardPart(secondChance, 8));  // no faces after either attribute

    PART_part* component = ShipFx::NewPart("classification_bolt");
    // The type is written on the part itself this time and not on a body, so the checks below
    // depend on the part's attributes being seen through its occurrence.
    SHIP_UTILS_SetAttributeValue(OM_ask_object_tag(component), "SA_TYPE", "StandardPart");
    PART_part* assembly = ShipFx::NewPart("classification_assembly");
    ASSY_create_component(assembly, PART_ask_name(component).utf8_str(), nullptr);
    tag_t partOcc = ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(assembly)).at(0);
    // The component passes with flag 8 although none of its faces is marked, because the demand
    // for a cutting-side face applies to solid bodies and not to parts or their occurrences.
    EXPECT_TRUE(IsAnOrvoStandardPart(partOcc, 8));
    EXPECT_TRUE(IsAnOrvoStandardPart(OM_ask_object_tag(component), 0));
    EXPECT_FALSE(IsAnOrvoStandardPart(BODY_ask_faces(withFace).at(0), 0));  // neither body nor part
    EXPECT_FALSE(IsAnOrvoPlate(NULL_TAG, 0));
}

// The bodies here carry no type attributes at first, so the answers come from the feature that
// made each one. The attributes are consulted only at the end, for a feature that gives no
// positive answer.
TEST_F(ShipClassification, TheFeatureThatMadeTheBodyDecidesFirst) {
    StandIns* s = standIns();
    if (!s) GTEST_SKIP() << "the module's own plate and profile features are registered";
    CM_part* cm = PART_ask_cm_part_of_part_p(m_part);
    // Makes one feature of the given class and returns its body. The parameters are filled between
    // creating the record and including it, so that they are complete when the feature is applied;
    // the body is asked for only after that. A negative stockSection leaves the stock reference
    // null.
    auto make = [&](int classId, int type, int section, int stockSection) {
        FEATURE_RECORD* r = nullptr;
        CM_create_frec(cm, classId, &r);
        auto* p = static_cast<StandInParms*>(r->GetParms());
        p->m_type = type;
        p->m_sectionType = section;
        if (stockSection >= 0) {
            // The stock is created directly from its class id and not through a feature record, so
            // the classes are initialised first.
            OM::OM_initialise_classes();
            auto* stock = static_cast<StandInStock*>(OM_create_object(s->stock));
            stock->m_sectionType = stockSection;
            // The reference is set through the object model by its attribute id and not by
            // assigning the member, so the object model knows of the link between the two objects.
            OM::SetReferencedSubObject(p, s->stiffenerStock, stock);
        }
        CM_include_frec(r, true);
        CM_apply_frec(r, true);
        return FREC_ask_body(r);
    };
    // The section numbers run in opposite directions. A profile is a stiffener with its own
    // section 1 and a plate section with 0, whereas a stiffener feature needs stock section 0, and
    // 1 means plate stock. Type 1 rules out both: the belt and the edge reinforcement differ from
    // the accepted rows by that value alone.
    struct Case {
        const char* what;
        tag_t body;
        bool plate, stiffener;
    } cases[] = {
        {"plate feature", make(s->plate, 0, 0, -1), true, false},
        {"profile", make(s->profile, 0, 1, -1), false, true},
        {"belt", make(s->profile, 1, 1, -1), false, false},
        {"profile with a plate section", make(s->profile, 0, 0, -1), false, false},
        {"stiffener", make(s->stiffener, 0, 0, 0), false, true},
        {"edge reinforcement", make(s->stiffener, 1, 0, 0), false, false},
        {"stiffener of plate stock", make(s->stiffener, 0, 0, 1), false, false},
        {"stiffener without stock", make(s->stiffener, 0, 0, -1), false, false},
    };
    // The answer must be the same for all three flags, because the feature is asked before the
    // flags matter. A plate feature passes even with flag 8, with which the attribute "ShipPlate"
    // alone is refused.
    for (const Case& c : cases)
        for (int flags : {0, 1, 8}) {
            EXPECT_EQ(IsAnOrvoPlate(c.body, flags), c.plate) << c.what << " flags " << flags;
            EXPECT_EQ(IsAnOrvoStiffener(c.body, flags), c.stiffener) << c.what << " flags " << flags;
        }
    // An edge reinforcement is recognised through its attributes alone.
    SHIP_UTILS_SetAttributeValue(cases[5].body, "VUZ_TYPE", "Profile");
    // Index 5 is the edge reinforcement, so this line depends on the order of the rows above. The
    // same body was refused in the loop before its attribute was written.
    EXPECT_TRUE(IsAnOrvoStiffener(cases[5].body, 2));
}

// The plate, the stiffener and the standard part lie in one part, so each collector has bodies it
// must leave out. The containers are emptied before they are filled.
TEST_F(ShipClassification, CollectorsFillOnlyTheContainersGivenWithTheBodiesOfPartsAndComponents) {
    tag_t plate = body("ShipPlate", nullptr);
    tag_t stiffener = body(nullptr, "Profile");
    body("StandardPart", nullptr);
    // The value 999 is a leftover that must be gone after the first call; if the collector only
    // appended, it would still be there beside the plate.
    std::vector<tag_t> v{999};
    std::set<tag_t> s{999};
    GetPlateBodies(0, OM_ask_object_tag(m_part), &v, &s);
    EXPECT_EQ(v, std::vector<tag_t>{plate});
    EXPECT_EQ(s, std::set<tag_t>{plate});
    GetStiffenerBodies(0, OM_ask_object_tag(m_part), &v, nullptr);
    EXPECT_EQ(v, std::vector<tag_t>{stiffener});
    GetPlateBodies(0, OM_ask_object_tag(m_part), nullptr, nullptr);  // nothing to fill: returns at once

    // The same part is placed twice, so a single plate body has to be reported twice, once for
    // each component.
    PART_part* assembly = ShipFx::NewPart("classification_collectors");
    ASSY_create_component(assembly, PART_ask_name(m_part).utf8_str(), nullptr);
    ASSY_create_component(assembly, PART_ask_name(m_part).utf8_str(), nullptr);
    std::vector<tag_t> components = ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(assembly));
    GetPlateBodies(0, OM_ask_object_tag(assembly), &v, nullptr);
    // The result holds occurrences of the body and not the body's own tag, and they follow the
    // order of the components.
    EXPECT_EQ(v, (std::vector<tag_t>{OCC_find_occurrence(components[0], plate), OCC_find_occurrence(components[1], plate)}));
    // Starting from one component limits the search to it: the occurrence under components[0] must
    // not appear.
    GetPlateBodies(0, components[1], &v, nullptr);
    EXPECT_EQ(v, std::vector<tag_t>{OCC_find_occurrence(components[1], plate)});
    // The vector still holds the occurrence from the previous call, so this also shows that it is
    // emptied when the tag given is of no use.
    GetPlateBodies(0, plate, &v, nullptr);  // neither a part nor a part occurrence
    EXPECT_TRUE(v.empty());
}

// A body counts when its part carries the configured title, its component shows it, and its layer
// is neither the flat-solid layer nor hidden. The first row meets all of this and the refused rows
// each break one condition, so a failure points to one rule.
TEST_F(ShipClassification, ValidBodiesAreShownByTheirComponentsAndOffTheFlatSolidLayer) {
    // The title and the layer number written here are the ones the table uses: "SHIP_ELEMENT" is
    // the attribute put on the marked parts, and 241 is the layer of the "valid_flat" row.
    ShipFx::WriteManufacturingConfig("COMPONENT_ASSY SHIP_ELEMENT\nFLAT_SOLID_LAYER 241\n");
    PART_part* assembly = ShipFx::NewPart("valid_assembly");
    double origin[3] = {0, 0, 0}, matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    struct Element {
        const char* name;
        const char* componentSet;  // the reference set the component shows
        bool inModelSet;           // the body is in the part's set "MODEL"
        int layer;
        bool marked;  // the part carries the ship-element attribute
        bool valid;
    } elements[] = {
        {"valid_shown", "MODEL", true, 1, true, true},
        {"valid_flat", "MODEL", true, 241, true, false},
        {"valid_hidden_layer", "MODEL", true, 257, true, false},
        {"valid_not_in_set", "MODEL", false, 1, true, false},
        {"valid_none_shows_any", "None", true, 1, true, true},
        {"valid_entire_part", nullptr, true, 1, true, false},
        {"valid_not_an_element", "MODEL", true, 1, false, false},
    };
    std::vector<tag_t> expected;
    // The components are added in the order of the table, and the loop further down relies on it
    // when it pairs components[i] with elements[i].
    for (const Element& e : elements) {
        PART_part* p = ShipFx::NewPart(e.name);
        tag_t b = ShipFx::BodyOf(ShipFx::MakeBox(p, 100, 10, 10));
        SHIP_UTILS_SetAttributeValue(b, "SA_TYPE", "ShipPlate");
        PART_set_layer(b, e.layer);
        tag_t set = PART_create_ref_set(p, "MODEL", origin, matrix);
        if (e.inModelSet) REFSET_add_members(set, 1, &b);
        if (e.marked) SHIP_UTILS_SetAttributeValue(OM_ask_object_tag(p), "SHIP_ELEMENT", "yes");
        ASSY_create_component(assembly, PART_ask_name(p).utf8_str(), e.componentSet);
    }
    // The search takes no assembly argument and starts from the root part of the context, so the
    // root has to be set before the first search.
    CONTEXT_set_user_root_part(assembly);
    std::vector<tag_t> components = ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(assembly));
    for (std::size_t i = 0; i < components.size(); ++i)
        if (elements[i].valid) {
            PART_part* p = OCC_ask_part_of_part_occ(components[i]);
            tag_t b = OBJ_ask_objects_of_type(p, OBJ_TYPE_SOLID_BODY).at(0);
            expected.push_back(OCC_find_occurrence(components[i], b));
        }
    // The search returns its tags in ascending order, so the expected list is sorted before the
    // two are compared.
    std::sort(expected.begin(), expected.end());
    std::vector<tag_t> found;
    SHIP_UTILS_find_valid_bodies(SHIP_BODY_TYPE_PLATE, found);
    EXPECT_EQ(found, expected);
    found.clear();
    SHIP_UTILS_find_valid_bodies(SHIP_BODY_TYPE_STIFFENER, found);
    EXPECT_TRUE(found.empty());
    // A value cast from 7 stands for none of the types searched above; it finds nothing and raises
    // no error.
    SHIP_UTILS_find_valid_bodies(static_cast<SHIP_bodyType_e_t>(7), found);
    EXPECT_TRUE(found.empty());
}


// A search asked again finds what the assembly holds now: each component
// below changes one thing its bodies' validity rests on between two
// searches, and the configured title changing is seen too.
TEST_F(ShipClassification, ASearchAskedAgainFollowsEveryChangeOfTheComponentsAndTheirParts) {
    ShipFx::WriteManufacturingConfig("COMPONENT_ASSY SHIP_ELEMENT\nFLAT_SOLID_LAYER 241\n");
    PART_part* assembly = ShipFx::NewPart("again_assembly");
    double origin[3] = {0, 0, 0}, matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Each value except NONE names one edit, applied to a single component between the searches.
    // Several come in opposite pairs, such as INTO_SET and OUT_OF_SET, so that bodies are seen
    // both to appear and to vanish.
    enum Change { NONE, TO_FLAT_LAYER, INTO_SET, OUT_OF_SET, MARK_PART, SHOW_MODEL, SHOW_ENTIRE, NOT_A_PLATE };
    struct Element {
        const char* name;
        const char* componentSet;
        bool inModelSet, marked;
        Change change;
        bool validBefore, validAfter;
    } elements[] = {
        {"again_unchanged", "MODEL", true, true, NONE, true, true},
        {"again_to_flat", "MODEL", true, true, TO_FLAT_LAYER, true, false},
        {"again_into_set", "MODEL", false, true, INTO_SET, false, true},
        {"again_out_of_set", "MODEL", true, true, OUT_OF_SET, true, false},
        {"again_marked", "MODEL", true, false, MARK_PART, false, true},
        {"again_shows_model", nullptr, true, true, SHOW_MODEL, false, true},
        {"again_shows_entire", "MODEL", true, true, SHOW_ENTIRE, true, false},
        {"again_not_a_plate", "MODEL", true, true, NOT_A_PLATE, true, false},
    };
    // Keeps what the later edits need. A layer or role change works on the body, a membership
    // change on the set, a reference set change on the component, and the marking on the part.
    struct Made {
        tag_t body, set, component;
        PART_part* part;
    };
    std::vector<Made> made;
    for (const Element& e : elements) {
        PART_part* p = ShipFx::NewPart(e.name);
        tag_t b = ShipFx::BodyOf(ShipFx::MakeBox(p, 100, 10, 10));
        SHIP_UTILS_SetAttributeValue(b, "SA_TYPE", "ShipPlate");
        tag_t set = PART_create_ref_set(p, "MODEL", origin, matrix);
        if (e.inModelSet) REFSET_add_members(set, 1, &b);
        if (e.marked) SHIP_UTILS_SetAttributeValue(OM_ask_object_tag(p), "SHIP_ELEMENT", "yes");
        made.push_back({b, set, ASSY_create_component(assembly, PART_ask_name(p).utf8_str(), e.componentSet), p});
    }
    CONTEXT_set_user_root_part(assembly);
    const std::vector<tag_t> occs = ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(assembly));
    // elements, made and occs are read with the same index from here on, so a different length
    // must end the test before any of them is indexed.
    ASSERT_EQ(occs.size(), made.size());
    // Builds the sorted list for either state from the table: five bodies before the edits
    // (unchanged, to_flat, out_of_set, shows_entire and not_a_plate) and four after them
    // (unchanged, into_set, marked and shows_model).
    auto expected = [&](bool after) {
        std::vector<tag_t> out;
        for (std::size_t i = 0; i < occs.size(); ++i)
            if (after ? elements[i].validAfter : elements[i].validBefore)
                out.push_back(OCC_find_occurrence(occs[i], made[i].body));
        std::sort(out.begin(), out.end());
        return out;
    };
    auto search = [] {
        std::vector<tag_t> found;
        SHIP_UTILS_find_valid_bodies(SHIP_BODY_TYPE_PLATE, found);
        return found;
    };
    // This first search must be right before the rest can mean anything, so a mismatch stops the
    // test here.
    ASSERT_EQ(search(), expected(false));
    EXPECT_EQ(search(), expected(false)) << "asked again with nothing changed";
    // All the edits are made before the next search, so that one search has to notice every kind
    // of change together. The unchanged component guards against a result that is simply emptied.
    for (std::size_t i = 0; i < made.size(); ++i) {
        const Made& m = made[i];
        switch (elements[i].change) {
            case NONE: break;
            case TO_FLAT_LAYER: PART_set_layer(m.body, 241); break;
            case INTO_SET: REFSET_add_members(m.set, 1, &m.body); break;
            case OUT_OF_SET: REFSET_remove_members(m.set, 1, &m.body); break;
            case MARK_PART: SHIP_UTILS_SetAttributeValue(OM_ask_object_tag(m.part), "SHIP_ELEMENT", "yes"); break;
            case SHOW_MODEL: ASSY_set_component_ref_set_name(m.component, "MODEL"); break;
            // A null name makes the component show the entire part, the state that
            // "again_shows_model" starts from and in which its body is not valid.
            case SHOW_ENTIRE: ASSY_set_component_ref_set_name(m.component, nullptr); break;
            case NOT_A_PLATE: SHIP_UTILS_SetAttributeValue(m.body, "SA_TYPE", "StandardPart"); break;
        }
    }
    EXPECT_EQ(search(), expected(true));
    // Only the configuration changes here. The parts keep their "SHIP_ELEMENT" attribute, so an
    // empty result shows that the title is read again and not remembered from the first search.
    ShipFx::WriteManufacturingConfig("COMPONENT_ASSY OTHER_TITLE\nFLAT_SOLID_LAYER 241\n");
    EXPECT_TRUE(search().empty()) << "no part carries the title now configured";
}

}  // namespace
