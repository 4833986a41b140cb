// Check objects: named formula checks of a part.
#include "vemo/check_objects.h"

#include <cstddef>
#include <cstring>

#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature_body.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/om_attribute.h"
#include "vemo/om_host.h"
#include "vemo/om_object.h"
#include "vemo/part.h"

namespace Vemo {

// Lets a part carry named checks: a check passes while the value of its formula is at least its
// minimum. A static registration describes the check class and its attributes to the object model,
// after which CHECK_create can make check objects in a part's partition. CHECK_run_part gathers
// the part's checks through RM_ask_all_entities_by_type, passes over those switched off and
// returns the names of those that failed. The calls that take a check's tag go through checkOf,
// which raises an error for a tag of another class.
int CHECK_objectClassId = 0;

class CHECK_object : public RM_entity {
public:
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) CHECK_object(classId, context) : nullptr;
    }
    static OM::AttributeId m_nameAttId, m_formulaAttId, m_minimumAttId, m_onAttId;

    OM::String m_name;
    OM::String m_formula;
    double m_minimum = 0.0;
    bool m_on = true;

protected:
    CHECK_object(int classId, void* context) : RM_entity(classId, context) {}
    ~CHECK_object() override = default;
};

OM::AttributeId CHECK_object::m_nameAttId, CHECK_object::m_formulaAttId, CHECK_object::m_minimumAttId,
    CHECK_object::m_onAttId;

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
struct CheckRegistration {
    CheckRegistration() {
        using OM::HostAttribute;
        using C = CHECK_object;
        // A row ties an attribute id to a member's name and byte offset. A new member needs its
        // own row, and the count of 4 in the registration below has to grow with it.
        static OM::ClassAttributeStruct attributes[] = {
            HostAttribute(&CHECK_objectClassId, &C::m_nameAttId, "m_name", offsetof(C, m_name), 13, 1, 0x200),
            HostAttribute(&CHECK_objectClassId, &C::m_formulaAttId, "m_formula", offsetof(C, m_formula), 13, 2, 0x200),
            HostAttribute(&CHECK_objectClassId, &C::m_minimumAttId, "m_minimum", offsetof(C, m_minimum), 6, 3),
            HostAttribute(&CHECK_objectClassId, &C::m_onAttId, "m_on", offsetof(C, m_on), 0, 4),
        };
        static OM::HostClassRegistration r("Vemo::CHECK_object", "Vemo::RM_entity", &CHECK_objectClassId, 0,
                                           attributes, 4, &C::Create,
                                           [](void*) -> unsigned int { return sizeof(C); });
        OBJ_set_class_type("Vemo::CHECK_object", CHECK_OBJECT_TYPE, 0);
    }
} g_checkRegistration;
#pragma GCC diagnostic pop

// The class id is compared exactly, so an object of a derived class is refused like a null tag.
// The cast at the end relies on this test.
CHECK_object* checkOf(tag_t tag) {
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    if (!o || o->GetClassId() != CHECK_objectClassId)
        ERROR_raisef(__FILE__, __LINE__, OM_ERR_WRONG_CLASS, "Tag %u is not a check object", tag);
    return static_cast<CHECK_object*>(o);
}

}  // namespace

}  // namespace Vemo

using Vemo::CHECK_object;

tag_t CHECK_create(Vemo::PART_part* part, const char* name, const char* formula, double minimum) {
    if (!part) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "no part for the check");
    // Both refusals come before the object is made, so a call with bad arguments leaves no
    // half-filled check in the part.
    if (!name || !*name || !formula || !*formula)
        ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "a check needs a name and a formula");
    Vemo::OM::PartitionScope scope(PART_ask_partition(part));
    auto* c = static_cast<CHECK_object*>(Vemo::OM::OM_create_object(Vemo::CHECK_objectClassId));
    c->init_object(OM_ask_object_tag(part), CHECK_OBJECT_TYPE, 0, false);
    Vemo::OM::OM_set_string(c, CHECK_object::m_nameAttId, name);
    Vemo::OM::OM_set_string(c, CHECK_object::m_formulaAttId, formula);
    Vemo::OM::OM_set_double(c, CHECK_object::m_minimumAttId, minimum);
    Vemo::OM::OM_set_logical(c, CHECK_object::m_onAttId, true);
    return OM_ask_object_tag(c);
}

std::vector<tag_t> RM_ask_all_entities_by_type(const Vemo::PART_part* part, int type) {
    std::vector<tag_t> out;
    if (!part) return out;
    for (tag_t t : OBJ_ask_objects_of_type(part, type)) {
        Vemo::OM::Object* o = TAG_ask_pointer_of_tag(t);
        // The class is tested before the cast to RM_entity, as the cast itself checks nothing.
        if (o && Vemo::OM::IsSubClass(o->GetClassId(), Vemo::RM_entityClassId) && OBJ_is_alive(t) &&
            static_cast<Vemo::RM_entity*>(o)->GetType() == type)
            out.push_back(t);
    }
    return out;
}

void CHECK_switch(tag_t check, bool on) {
    CHECK_object* c = Vemo::checkOf(check);
    // A switch already in the wanted state is not written again.
    if (c->m_on != on) Vemo::OM::OM_set_logical(c, CHECK_object::m_onAttId, on);
}

bool CHECK_is_switched_on(tag_t check) { return Vemo::checkOf(check)->m_on; }

// A formula that cannot be evaluated counts as failed, whether the evaluator returns an error code
// or throws. The minimum itself passes: with a minimum of 5, a value of 5 passes and 4.9 fails.
bool CHECK_has_failed(tag_t check) {
    CHECK_object* c = Vemo::checkOf(check);
    double value = 0;
    try {
        if (EXP_ask_value_of_exp_str(c->GetOwner(), c->m_formula.GetChars(), &value) != 0) return true;
    } catch (Vemo::Error::Exception& e) {
        e.Acknowledge();
        return true;
    }
    return value < c->m_minimum;
}

Vemo::UString CHECK_ask_name(tag_t check) { return Vemo::UString(Vemo::checkOf(check)->m_name.GetChars()); }

std::vector<Vemo::UString> CHECK_run_part(const Vemo::PART_part* part) {
    std::vector<Vemo::UString> failed;
    // The switch is asked first, so the formula of a check that is off is not evaluated.
    for (tag_t t : RM_ask_all_entities_by_type(part, CHECK_OBJECT_TYPE))
        if (CHECK_is_switched_on(t) && CHECK_has_failed(t)) failed.push_back(CHECK_ask_name(t));
    return failed;
}
