// Class registration: superclasses by name, identifiers, refused records,
// class constructors, unregistration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "om_fixture.h"
#include "vemo/error.h"
#include "vemo/om.h"

using namespace Vemo::OM;

// Offsets of members of the polymorphic probe class, as generated code takes them.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

// A small class registered by the tests below, under names of their own.
struct Probe : TaggedObject {
    // An int and a double, so that records can describe members of two kinds.
    int m_value = 0;
    double m_far = 0;
    Probe(int classId, void* context) : TaggedObject(classId, context) {}
    // Constructs in the caller's memory; null memory gives a null result.
    static Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) Probe(classId, context) : nullptr;
    }
    static unsigned int Size(void*) { return sizeof(Probe); }
};

// Probes stay registered unless a test destroys them: every registrant is
// kept here, where nothing destroys it.
std::vector<ClassRegistrant*>& keptProbes() {
    // Made with new and not deleted, so no destructor runs over the list at program exit.
    static auto* kept = new std::vector<ClassRegistrant*>;
    return *kept;
}

// Registers a Probe under the given name and remembers the registrant. The constructor runs before
// push_back, so a refused registration throws and leaves nothing in the list. The id is written
// through its pointer, and the class usually outlives the test, so callers pass the address of a
// static.
ClassRegistrant* registerProbe(const char* name, const char* super, int* id, ClassAttributeStruct* records,
                               unsigned int count, unsigned int flags = 0) {
    keptProbes().push_back(new ClassRegistrant(name, 0, nullptr, id, 1, flags, count, records, super, name, 0, nullptr,
                                               0, &Probe::Create, &Probe::Size, nullptr, nullptr));
    return keptProbes().back();
}

// Runs f and returns the text of the error it raises, storing the code if asked. Without an error
// the code keeps the caller's value, so callers start it at 0. Exceptions of other types pass
// through.
std::string errorText(const std::function<void()>& f, int* code = nullptr) {
    try {
        f();
    } catch (Vemo::Error::Exception& e) {
        if (code) *code = e.askCode();
        return e.askText();
    }
    return "(no error)";
}

TEST(OmRegistry, SubclassRegisteredBeforeItsSuperclassIsResolvedByName) {
    Fx::RegisterClasses();
    ASSERT_NE(Fx::BranchClassId, 0);
    // The relation covers several levels, from Branch over Node to TaggedObject, but does not hold
    // in the other direction.
    EXPECT_TRUE(IsSubClass(Fx::BranchClassId, Fx::NodeClassId));
    EXPECT_TRUE(IsSubClass(Fx::BranchClassId, TaggedObjectClassId));
    EXPECT_FALSE(IsSubClass(Fx::NodeClassId, Fx::BranchClassId));
    ClassDescription d = OM_describe_class(Fx::BranchClassId);
    EXPECT_TRUE(d.complete);
    EXPECT_EQ(d.superclassId, Fx::NodeClassId);
    EXPECT_STREQ(OM_ask_class_name(Fx::BranchClassId), "Fx::Branch");
    EXPECT_EQ(OM_ask_class_id("Fx::Node"), Fx::NodeClassId);
    // An attribute belongs to the class that declares it, also when it is used on a Branch object
    // as below.
    EXPECT_EQ(Fx::Node::m_levelAttId.GetClassId(), Fx::NodeClassId);
    EXPECT_STREQ(Fx::Node::m_levelAttId.GetName(), "m_level");
    // A subclass object carries the attributes of every level.
    auto* b = static_cast<Fx::Branch*>(OM_create_object(Fx::BranchClassId));
    OM_set_int(b, Fx::Node::m_levelAttId, 7);
    OM_set_int(b, Fx::Branch::m_extraAttId, 3);
    EXPECT_EQ(b->m_level, 7);
    EXPECT_EQ(b->m_extra, 3);
    EXPECT_EQ(b->m_on, true);  // default of the superclass level
    OM_delete_object(b);
}

TEST(OmRegistry, ClassWaitsForAMissingSuperclassThenBecomesCreatable) {
    // Static because the registrations outlast the test, and a registrant still writes to its id
    // when it is destroyed.
    static int subId = 0, superId = 0;
    // Registering under an unknown superclass succeeds and gives an identifier; only creating
    // objects has to wait.
    registerProbe("Probe::Late", "Probe::LateBase", &subId, nullptr, 0);
    ASSERT_NE(subId, 0);
    int code = 0;
    std::string text = errorText([] { OM_create_object(subId); }, &code);
    EXPECT_EQ(code, OM_ERR_NOT_INSTANTIABLE);
    // The message names the class that is being waited for, not just the one asked for.
    EXPECT_NE(text.find("Probe::LateBase"), std::string::npos) << text;
    registerProbe("Probe::LateBase", "Vemo::OM::TaggedObject", &superId, nullptr, 0);
    // Works without registering the subclass again: the arrival of the superclass was enough.
    Object* o = OM_create_object(subId);
    EXPECT_TRUE(IsSubClass(o->GetClassId(), superId));
    OM_delete_object(o);
}

// The subclasses of a class follow the registrations: a subclass waiting
// for its superclass joins when the superclass registers, and a class that
// unregisters leaves with the classes below it.
TEST(OmRegistry, SubclassesOfAClassFollowRegistrations) {
    static int baseId = 0, midId = 0, leafId = 0;
    registerProbe("Probe::TreeLeaf", "Probe::TreeMid", &leafId, nullptr, 0);
    registerProbe("Probe::TreeBase", "Vemo::OM::TaggedObject", &baseId, nullptr, 0);
    // A class counts among its own subclasses. The leaf is missing because TreeMid, its link to
    // the base, is not registered yet.
    EXPECT_EQ(OM_ask_subclass_ids(baseId), std::vector<int>{baseId});
    ClassRegistrant* mid = registerProbe("Probe::TreeMid", "Probe::TreeBase", &midId, nullptr, 0);
    std::vector<int> all{baseId, midId, leafId};
    // Only the expected list is sorted; the answer is compared as it comes, so it has to be in
    // ascending order.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(OM_ask_subclass_ids(baseId), all);
    EXPECT_EQ(OM_ask_subclass_ids(leafId), std::vector<int>{leafId});
    // Taken out of the kept list before it is destroyed, so that the list holds no pointer to a
    // freed registrant.
    keptProbes().erase(std::find(keptProbes().begin(), keptProbes().end(), mid));
    ClassRegistrant::Destroy(mid);
    // The leaf is still registered, but with its superclass gone it no longer leads up to the
    // base.
    EXPECT_EQ(OM_ask_subclass_ids(baseId), std::vector<int>{baseId});
    // Identifier 0 stands for no class and gives an empty list, not even itself.
    EXPECT_TRUE(OM_ask_subclass_ids(0).empty());
}

TEST(OmRegistry, RecordsThatCannotBeUsedAreRefusedNamingTheAttribute) {
    static int id = 0;
    static AttributeId a, b;
    static const bool logicalRange[] = {true, false, true};
    // There is room for two records, and count tells how many are passed on; most cases fill one.
    struct Case {
        const char* what;
        ClassAttributeStruct records[2];
        unsigned int count;
        const char* expect;
    };
    // A different variable from the id given to the registrant; a record that points to it belongs
    // to some other class.
    int other = 0;
    Case cases[] = {
        {"record of another class", {AttributeRecord(&other, &a, "m_value", offsetof(Probe, m_value), 3, 1)}, 1,
         "m_value"},
        {"unknown element kind", {AttributeRecord(&id, &a, "m_value", offsetof(Probe, m_value), 7, 1)}, 1, "m_value"},
        {"real array without dims", {AttributeRecord(&id, &a, "m_far", offsetof(Probe, m_far), 0x20006, 1)}, 1,
         "m_far"},
        {"range on a logical",
         {AttributeRecord(&id, &a, "m_value", offsetof(Probe, m_value), 0, 1, 0, logicalRange, 7)}, 1, "m_value"},
        {"owned sub-object that is not a reference",
         {AttributeRecord(&id, &a, "m_value", offsetof(Probe, m_value), 3, 1, 0x10000)}, 1, "m_value"},
        {"same attribute twice",
         {AttributeRecord(&id, &a, "m_value", offsetof(Probe, m_value), 3, 1),
          AttributeRecord(&id, &b, "m_value", offsetof(Probe, m_value), 3, 2)},
         2, "m_value"},
    };
    for (Case& c : cases) {
        int code = 0;
        // Each case uses the same name, so a refusal has to leave nothing behind. The lookup of
        // the name below checks that it gives 0.
        std::string text = errorText([&] { registerProbe("Probe::Refused", "Vemo::OM::TaggedObject", &id, c.records,
                                                         c.count); }, &code);
        EXPECT_EQ(code, OM_ERR_REGISTRATION) << c.what;
        EXPECT_NE(text.find(c.expect), std::string::npos) << c.what << ": " << text;
        EXPECT_EQ(OM_ask_class_id("Probe::Refused"), 0) << c.what;
    }
    // A name is one class per library: this program registering a name of
    // its own twice is refused. (A name the host registered may be taken
    // again by another library as a class of its own.)
    static int onceId = 0, againId = 0;
    // This one succeeds and stays registered. The second attempt has an id of its own, so the name
    // is the only thing in conflict.
    registerProbe("Probe::Once", "Vemo::OM::TaggedObject", &onceId, nullptr, 0);
    int code = 0;
    errorText([] { registerProbe("Probe::Once", "Vemo::OM::TaggedObject", &againId, nullptr, 0); }, &code);
    EXPECT_EQ(code, OM_ERR_REGISTRATION) << "a second class of the same name from one library";
}

TEST(OmRegistry, AbstractOrBadlyLaidOutClassesAreNotCreated) {
    static int abstractId = 0, outsideId = 0, noSizeId = 0;
    static AttributeId far;
    registerProbe("Probe::Abstract", "Vemo::OM::TaggedObject", &abstractId, nullptr, 0, OM_CLASS_ABSTRACT);
    // An offset equal to the object size starts just past its end, so the double would lie wholly
    // outside.
    static ClassAttributeStruct outside[] = {AttributeRecord(&outsideId, &far, "m_far", sizeof(Probe), 6, 1)};
    // The registration accepts this record; the bad offset is reported when an object is to be
    // created.
    registerProbe("Probe::Outside", "Vemo::OM::TaggedObject", &outsideId, outside, 1);
    // Built directly because registerProbe would supply a Size function, and this class is meant
    // to have none.
    keptProbes().push_back(new ClassRegistrant("Probe::NoSize", 0, nullptr, &noSizeId, 1, 512, 0, nullptr,
                                               "Vemo::OM::SubObject", "Probe::NoSize", 0, nullptr, 0, &Probe::Create,
                                               nullptr, nullptr, nullptr));
    for (int id : {abstractId, outsideId, noSizeId}) {
        // Taken anew for each class, since a refused creation must not leave a half-made object in
        // the count.
        std::size_t live = OM_ask_live_object_count();
        int code = 0;
        std::string text = errorText([id] { OM_create_object(id); }, &code);
        // The classes fail for different reasons, so either code is accepted; the text must still
        // name the class.
        EXPECT_TRUE(code == OM_ERR_NOT_INSTANTIABLE || code == OM_ERR_REGISTRATION) << text;
        EXPECT_NE(text.find(OM_ask_class_name(id)), std::string::npos) << text;
        EXPECT_EQ(OM_ask_live_object_count(), live);
    }
    EXPECT_NE(errorText([] { OM_create_object(outsideId); }).find("m_far"), std::string::npos);
}

// Global because the class constructor below is a lambda without captures and needs somewhere to
// record its calls.
std::vector<ClassConstructorCallReason> g_reasons;

TEST(OmRegistry, ClassConstructorRunsOnceBeforeFirstObjectAndUnregisteringRemovesObjects) {
    static int id = 0;
    ClassRegistrant* r = registerProbe("Probe::Constructed", "Vemo::OM::TaggedObject", &id, nullptr, 0);
    r->SetClassConstructor([](ClassConstructorCallReason why) { g_reasons.push_back(why); });
    // Setting the class constructor does not run it; the first object does, and the second does
    // not run it again.
    EXPECT_TRUE(g_reasons.empty());
    Object* a = OM_create_object(id);
    Object* b = OM_create_object(id);
    ASSERT_EQ(g_reasons.size(), 1u);
    EXPECT_EQ(g_reasons[0], CLASS_CONSTRUCTOR_INITIALISE);
    // Kept because a itself cannot be used once the class has been destroyed.
    tag_t ta = OM_ask_object_tag(a);
    (void)b;
    // Includes a and b, which the test does not delete itself; destroying the registrant removes
    // both, hence the count less 2.
    std::size_t live = OM_ask_live_object_count();
    ClassRegistrant::Destroy(r);
    EXPECT_EQ(g_reasons.back(), CLASS_CONSTRUCTOR_TERMINATE);
    // The registrant resets the caller's variable, so a stale identifier is not left in it.
    EXPECT_EQ(id, 0);
    EXPECT_EQ(OM_ask_class_id("Probe::Constructed"), 0);
    EXPECT_EQ(TAG_ask_pointer_of_tag(ta), nullptr);
    EXPECT_EQ(OM_ask_live_object_count(), live - 2);
    // The name can be registered again (a library loaded a second time).
    ClassRegistrant* again = registerProbe("Probe::Constructed", "Vemo::OM::TaggedObject", &id, nullptr, 0);
    EXPECT_NE(id, 0);
    ClassRegistrant::Destroy(again);
}

}  // namespace
