// Smart objects: a record object per distance in its part, holding its
// parents and the expression that carries its value; a direction object of
// its own class per direction, holding its parents.
#include "vemo/smart_object.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <string>

#include "modeling_internal.h"
#include "vemo/cformat.h"
#include "vemo/commit_services.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_units.h"
#include "vemo/kernel_types.h"
#include "vemo/feature.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/object.h"
#include "vemo/om_host.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/point_feature.h"

namespace Vemo {

// Stores distances, directions and planes that remember the geometry they were derived from, and
// recomputes them from it on request. Creation checks the input, computes the first value and
// stores the parents; evaluation reads the parents again and writes back a value that differs. A
// distance keeps its value in an expression, while directions and planes keep theirs in their base
// class data. The parent array also decides whether a direction or plane still counts as smart, so
// removing the parents turns it into a plain one.
class SO_smart_object : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) SO_smart_object(classId, context) : nullptr;
    }
    OM::TagVla* m_parents = nullptr;
    tag_t m_expression = NULL_TAG;
    static OM::AttributeId m_parentsAttId, m_expressionAttId;

protected:
    SO_smart_object(int classId, void* context) : TaggedObject(classId, context) {}
};
OM::AttributeId SO_smart_object::m_parentsAttId, SO_smart_object::m_expressionAttId;
int SO_smart_objectClassId = 0;

// A direction object whose direction is the one from its first parent point
// to its second.
class SO_direction : public DIRR {
public:
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) SO_direction(classId, context) : nullptr;
    }
    OM::TagVla* m_parents = nullptr;
    static OM::AttributeId m_parentsAttId;

protected:
    SO_direction(int classId, void* context) : DIRR(classId, context) {}
};
OM::AttributeId SO_direction::m_parentsAttId;
int SO_directionClassId = 0;

// A plane object through a planar face, moved along the face's normal by an
// expression of the part.
class SO_plane : public PLANE {
public:
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) SO_plane(classId, context) : nullptr;
    }
    OM::TagVla* m_parents = nullptr;
    tag_t m_offset = NULL_TAG;
    static OM::AttributeId m_parentsAttId, m_offsetAttId;

protected:
    SO_plane(int classId, void* context) : PLANE(classId, context) {}
};
OM::AttributeId SO_plane::m_parentsAttId, SO_plane::m_offsetAttId;
int SO_planeClassId = 0;

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The class ids are filled in here, while static objects are initialised; creation and class tests
// below depend on them. Each class has its own static attribute table.
struct SmartObjectRegistrar {
    SmartObjectRegistrar() {
        using OM::HostAttribute;
        using S = SO_smart_object;
        int* id = &SO_smart_objectClassId;
        static OM::ClassAttributeStruct attrs[] = {
            HostAttribute(id, &S::m_parentsAttId, "m_parents", offsetof(S, m_parents), 0xffff0009, 1, 0x200),
            HostAttribute(id, &S::m_expressionAttId, "m_expression", offsetof(S, m_expression), OM::OM_TYPE_TAG, 1),
        };
        static OM::HostClassRegistration r("Vemo::SO_smart_object", "Vemo::OM::TaggedObject", id, 0, attrs, 2,
                                           &S::Create, [](void*) -> unsigned int { return sizeof(S); });
        using D = SO_direction;
        int* did = &SO_directionClassId;
        static OM::ClassAttributeStruct directionAttrs[] = {
            HostAttribute(did, &D::m_parentsAttId, "m_parents", offsetof(D, m_parents), 0xffff0009, 1, 0x200),
        };
        static OM::HostClassRegistration rd("Vemo::SO_direction", "Vemo::DIRR", did, 0, directionAttrs, 1, &D::Create,
                                            [](void*) -> unsigned int { return sizeof(D); });
        using P = SO_plane;
        int* pid = &SO_planeClassId;
        static OM::ClassAttributeStruct planeAttrs[] = {
            HostAttribute(pid, &P::m_parentsAttId, "m_parents", offsetof(P, m_parents), 0xffff0009, 1, 0x200),
            HostAttribute(pid, &P::m_offsetAttId, "m_offset", offsetof(P, m_offset), OM::OM_TYPE_TAG, 1),
        };
        static OM::HostClassRegistration rp("Vemo::SO_plane", "Vemo::PLANE", pid, 0, planeAttrs, 2, &P::Create,
                                            [](void*) -> unsigned int { return sizeof(P); });
    }
} g_smartObjectRegistrar;
#pragma GCC diagnostic pop

SO_smart_object* smartOf(tag_t tag) {
    return static_cast<SO_smart_object*>(Modeling::ObjectOfClass(tag, SO_smart_objectClassId));
}

// Also returns a direction whose parents were removed, unlike the lookup for planes below. Callers
// that need a smart one must ask hasParents as well.
SO_direction* smartDirectionOf(tag_t tag) {
    return static_cast<SO_direction*>(Modeling::ObjectOfClass(tag, SO_directionClassId));
}

SO_plane* smartPlaneOf(tag_t tag) {
    auto* p = static_cast<SO_plane*>(Modeling::ObjectOfClass(tag, SO_planeClassId));
    // A plane without parents is treated as not smart, so callers of this lookup need no separate
    // test for them.
    return p && p->m_parents && p->m_parents->GetCount() > 0 ? p : nullptr;
}

// The parents of each kind.
OM::TagVla* parentsOf(tag_t tag) {
    // The result may be null for an object whose array was never allocated, so it must be tested
    // before use. A tag of none of the three kinds raises.
    if (SO_smart_object* s = smartOf(tag)) return s->m_parents;
    if (SO_direction* d = smartDirectionOf(tag)) return d->m_parents;
    if (SO_plane* p = smartPlaneOf(tag)) return p->m_parents;
    ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "tag %u is no smart object", tag);
}

// Accepts the distance class only. Directions and planes must be handled before this is called,
// since it raises for them.
SO_smart_object* checked(tag_t tag) {
    SO_smart_object* s = smartOf(tag);
    if (!s) ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "tag %u is no smart object", tag);
    return s;
}

// The unit direction from one point to the other; false when either is no
// point (any more) or they lie at one place.
bool directionBetween(tag_t from, tag_t to, double out[3]) {
    double a[3], b[3];
    if (!POINT_ask(from, a) || !POINT_ask(to, b)) return false;
    // Subtracts the points and divides by the length. From (1,2,0) to (4,6,0) the difference is
    // (3,4,0), the length 5 and the direction (0.6,0.8,0).
    const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Nearly coincident points are refused before the division, which would otherwise divide by
    // zero or by a length that is mostly rounding.
    if (length <= 1e-10) return false;
    for (int i = 0; i < 3; ++i) out[i] = d[i] / length;
    return true;
}

bool hasParents(const SO_direction* d) { return d->m_parents && d->m_parents->GetCount() > 0; }

bool directionOfParents(SO_direction* d, double out[3]) {
    const int n = d->m_parents ? d->m_parents->GetCount() : 0;
    // The count is tested first, so neither slot is read unless there are exactly two parents.
    return n == 2 && directionBetween(d->m_parents->GetValue(0), d->m_parents->GetValue(1), out);
}

// The plane of the face moved along its normal by the offset expression's
// value; false when the face is gone or not planar.
bool planeOfParents(const SO_plane* p, double origin[3], double normal[3]) {
    int kind = 0;
    double radius = 0;
    if (!p->m_parents || p->m_parents->GetCount() != 1) return false;
    // The face data is written straight into the caller's origin and normal, so these may have
    // changed even when the answer is false.
    if (!MODL_ask_face_data(p->m_parents->GetValue(0), &kind, origin, normal, &radius) || kind != QG_CLASS_plane)
        return false;
    // A plane with no offset expression lies in the face itself.
    auto* offset = static_cast<EXP_expression*>(p->m_offset ? TAG_ask_pointer_of_tag(p->m_offset) : nullptr);
    const double d = offset ? EXP_ask_value_of_exp(offset) : 0.0;
    // The shift starts from the face's current origin, not from the plane's stored one, so
    // repeated evaluation does not add up. Origin (0,0,10), normal (0,0,1) and offset 5 give
    // (0,0,15) each time.
    for (int i = 0; i < 3; ++i) origin[i] += d * normal[i];
    return true;
}

void setPlaneValues(SO_plane* p, const double origin[3], const double normal[3]) {
    // Compares the stored values exactly and writes only the triple that differs, so evaluating a
    // plane whose face and offset are unchanged modifies nothing.
    const double* o = ModelingAccess::origin(p);
    const double* n = ModelingAccess::normal(p);
    if (o[0] != origin[0] || o[1] != origin[1] || o[2] != origin[2])
        OM::OM_set_reals(p, ModelingAccess::planeOriginAttId, 3, origin);
    if (n[0] != normal[0] || n[1] != normal[1] || n[2] != normal[2])
        OM::OM_set_reals(p, ModelingAccess::planeNormalAttId, 3, normal);
}

// Raises when a parent is no point, where directionBetween answers false. Two points at one place
// are allowed here and give 0.
double pointDistanceOf(tag_t from, tag_t to) {
    double a[3], b[3];
    if (!POINT_ask(from, a) || !POINT_ask(to, b))
        Modeling::Raise(MODL_ERR_BAD_VECTOR, "A parent of the distance is no point.");
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace
}  // namespace Vemo

using namespace Vemo;

// The work part, the name and both points are checked before anything is created, so refused input
// leaves neither an expression nor an object behind.
tag_t SO_create_point_distance(const char* name, tag_t from, tag_t to) {
    PART_part* work = CONTEXT_ask_work_part();
    if (!work || !name || !*name)
        ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "A smart object needs a work part and a name.");
    const tag_t part = OM_ask_object_tag(work);
    // The name is given to the expression and to the object, so it must be free among both.
    if (EXP_generic_ask_exp_of_var(part, name) || SO_ask_object_of_name(work, name))
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "The name %s is taken in the part.", name);
    double p[3];
    // The coordinates read here are not used; the call only shows that the tag is a point.
    for (tag_t parent : {from, to})
        if (!POINT_ask(parent, p) || PART_ask_part_of_object(parent) != work)
            ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Tag %u is no point of the work part.", parent);
    // Seventeen significant digits bring a double back unchanged when read as text. Fewer digits
    // could make the exact comparison in SO_evaluate see a change where there is none.
    const std::string value = FormatC("%.17g", pointDistanceOf(from, to));
    EXP_expression* exp =
        EXP_create_exp(part, name, value.c_str(), PART_ask_units(work) == PART_UNITS_ENGLISH ? "in" : "mm");
    auto* s = static_cast<SO_smart_object*>(OM_create_object(SO_smart_objectClassId));
    // The array needs its length before slots can be set. Slot 0 holds the start point and slot 1
    // the end point.
    OM_set_array_length(s, SO_smart_object::m_parentsAttId, 2);
    s->m_parents->SetOneWayTagValue(SO_smart_object::m_parentsAttId, 0, from);
    s->m_parents->SetOneWayTagValue(SO_smart_object::m_parentsAttId, 1, to);
    OM_set_tag(s, SO_smart_object::m_expressionAttId, OM_ask_object_tag(exp));
    const tag_t tag = OM_ask_object_tag(s);
    OBJ_set_name(tag, name);
    return tag;
}

tag_t SO_create_direction_two_points(tag_t from, tag_t to) {
    PART_part* work = CONTEXT_ask_work_part();
    if (!work) ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "A smart object needs a work part.");
    double p[3], u[3];
    for (tag_t parent : {from, to})
        if (!POINT_ask(parent, p) || PART_ask_part_of_object(parent) != work)
            ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Tag %u is no point of the work part.", parent);
    // This both refuses coincident points and computes the direction stored below.
    if (!directionBetween(from, to, u))
        Modeling::Raise(MODL_ERR_BAD_VECTOR, "The two points of a direction lie at one place.");
    auto* d = static_cast<SO_direction*>(OM_create_object(SO_directionClassId));
    // The direction is stored in the attribute of the base class, so it remains there when the
    // parents are removed later.
    OM::OM_set_reals(d, ModelingAccess::dirrAttId, 3, u);
    OM_set_array_length(d, SO_direction::m_parentsAttId, 2);
    d->m_parents->SetOneWayTagValue(SO_direction::m_parentsAttId, 0, from);
    d->m_parents->SetOneWayTagValue(SO_direction::m_parentsAttId, 1, to);
    return OM_ask_object_tag(d);
}

// A direction counts only while it has parents. Planes need no such test here because their lookup
// already makes it.
bool SO_is_smart_object(tag_t object) {
    SO_direction* d = smartDirectionOf(object);
    return smartOf(object) != nullptr || (d && hasParents(d)) || smartPlaneOf(object) != nullptr;
}

tag_t SO_create_plane_through_face(tag_t face, const char* offset) {
    PART_part* work = CONTEXT_ask_work_part();
    if (!work) ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "A smart object needs a work part.");
    int kind = 0;
    double origin[3], normal[3], radius = 0;
    // The face is tested before the offset expression is created, so a wrong face leaves no unused
    // expression in the part.
    if (!MODL_ask_face_data(face, &kind, origin, normal, &radius) || kind != QG_CLASS_plane)
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Tag %u is no planar face.", face);
    const tag_t part = OM_ask_object_tag(work);
    const UNIT_unit* length = UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH);
    // A null or empty offset becomes the expression 0, so the plane has an expression that can be
    // edited later.
    EXP_expression* exp = EXP_create_sys_exp_with_units_all_errors(part, offset && *offset ? offset : "0", length);
    auto* p = static_cast<SO_plane*>(OM_create_object(SO_planeClassId));
    OM_set_array_length(p, SO_plane::m_parentsAttId, 1);
    p->m_parents->SetOneWayTagValue(SO_plane::m_parentsAttId, 0, face);
    OM_set_tag(p, SO_plane::m_offsetAttId, OM_ask_object_tag(exp));
    // The parent and the offset must already be set, since both are read here. The origin from the
    // face query is replaced by the shifted one.
    planeOfParents(p, origin, normal);
    setPlaneValues(p, origin, normal);
    return OM_ask_object_tag(p);
}

namespace Vemo {
namespace Modeling {

// The two results separate three cases. True means the direction was computed; false with gives
// set to true means a plain direction or another object; false with gives set to false means a
// smart direction whose points give none.
bool SmartDirection(tag_t tag, double direction[3], bool* gives) {
    SO_direction* d = smartDirectionOf(tag);
    // A direction whose parameters were taken away answers as a plain one.
    if (!d || !hasParents(d)) {
        if (gives) *gives = true;
        return false;
    }
    const bool ok = directionOfParents(d, direction);
    if (gives) *gives = ok;
    return ok;
}

}  // namespace Modeling
}  // namespace Vemo

tag_t SO_ask_object_of_name(const PART_part* part, const char* name) {
    if (!part || !name || !*name) return NULL_TAG;
    // Other objects may carry the same name, so the first distance object is taken. Directions and
    // planes are not found by this lookup.
    for (tag_t t : OBJ_ask_objects_of_name(part, name))
        if (smartOf(t)) return t;
    return NULL_TAG;
}

// Returns a copy in stored order, so callers may change the parents while walking through the
// result.
std::vector<tag_t> SO_ask_parents(tag_t smartObject) {
    OM::TagVla* parents = parentsOf(smartObject);
    std::vector<tag_t> out;
    for (int i = 0; parents && i < parents->GetCount(); ++i) out.push_back(parents->GetValue(i));
    return out;
}

std::vector<tag_t> SO_ask_parents_for_frec(tag_t smartObject, const FEATURE_RECORD* record, int flags) {
    if (flags != SO_PARENTS_FOR_RECORD && flags != SO_PARENTS_FOR_RECORD_EDIT)
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Unknown smart-object parent flags %d.", flags);
    std::vector<tag_t> out;
    const tag_t self = record ? OM_ask_object_tag(record) : NULL_TAG;
    for (tag_t parent : SO_ask_parents(smartObject)) {
        tag_t t = parent;
        // In this mode a parent is replaced by the feature that makes it, when there is one. In
        // the edit mode the parents are returned as they are stored.
        if (flags == SO_PARENTS_FOR_RECORD) {
            // A point a point feature holds is made by that feature.
            FEATURE_RECORD* maker = FREC_ask_frec_of_object(parent);
            if (!maker) maker = PNTF_ask_feature_of_point(parent);
            if (maker) t = OM_ask_object_tag(maker);
        }
        // Leaves out the asking record itself, which would otherwise be listed as its own parent.
        // Two points made by one feature give a single entry, at the place of the first.
        if (t && t != self && std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    }
    return out;
}

void SO_add_parents_to_set(tag_t smartObject, OM::Set* set, const FEATURE_RECORD* record, int mode) {
    if (!set) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "No parent set.");
    // Any mode other than the edit one is treated as the record mode, so the flags passed on are
    // always among the accepted ones.
    const int flags = mode == SO_ASK_PARENTS_MODE_EDIT ? SO_PARENTS_FOR_RECORD_EDIT : SO_PARENTS_FOR_RECORD;
    for (tag_t parent : SO_ask_parents_for_frec(smartObject, record, flags)) set->Insert(parent);
}

// A direction has no expression and answers with a null tag, a plane gives its offset, and a
// distance gives the expression holding its value. Other tags raise.
tag_t SO_ask_expression(tag_t smartObject) {
    if (smartDirectionOf(smartObject)) return NULL_TAG;
    if (SO_plane* p = smartPlaneOf(smartObject)) return p->m_offset;
    return checked(smartObject)->m_expression;
}

// Recomputes one object from its parents without evaluating those first; SO_update does that. If
// the parents no longer give a value it raises before writing, so the last good value stays.
void SO_evaluate(tag_t smartObject) {
    if (SO_plane* p = smartPlaneOf(smartObject)) {
        double origin[3], normal[3];
        if (!planeOfParents(p, origin, normal))
            Modeling::Raise(MODL_ERR_BAD_VECTOR, "The face of the plane is gone or no longer planar.");
        setPlaneValues(p, origin, normal);
        return;
    }
    if (SO_direction* d = smartDirectionOf(smartObject)) {
        double u[3];
        if (!directionOfParents(d, u))
            Modeling::Raise(MODL_ERR_BAD_VECTOR, "The points of the direction give no direction.");
        const double* now = ModelingAccess::direction(d);
        // An unchanged direction is not written again, as with planes.
        if (now[0] != u[0] || now[1] != u[1] || now[2] != u[2]) OM::OM_set_reals(d, ModelingAccess::dirrAttId, 3, u);
        return;
    }
    // The remaining kind is the distance. A tag that is no smart object already raises in this
    // call.
    const std::vector<tag_t> parents = SO_ask_parents(smartObject);
    SO_smart_object* s = checked(smartObject);
    OM::Object* o = s->m_expression ? TAG_ask_pointer_of_tag(s->m_expression) : nullptr;
    if (!o || parents.size() != 2)
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Smart object %u has lost its expression.",
                     smartObject);
    auto* exp = static_cast<EXP_expression*>(o);
    const double value = pointDistanceOf(parents[0], parents[1]);
    // An equal value returns early, so the expression is not edited for nothing. The exact
    // comparison relies on the full number of digits written.
    if (EXP_ask_value_of_exp(exp) == value) return;
    const tag_t part = OM_ask_object_tag(PART_ask_part_of_object(smartObject));
    EXP_edit_exp(part, exp, FormatC("%.17g", value).c_str());
}

// Returns false for anything that is not smart, so callers may pass arbitrary objects. Evaluation
// can still raise when parents are lost.
bool SO_update(tag_t object) {
    if (!object || !SO_is_smart_object(object)) return false;
    // Smart parents are evaluated before the object, because its own value is read from them. The
    // walk goes one level up.
    for (tag_t parent : SO_ask_parents(object))
        if (SO_is_smart_object(parent)) SO_evaluate(parent);
    SO_evaluate(object);
    return true;
}

// Takes the parents away from a plane or direction but keeps the object under its tag. A distance
// object has no geometry of its own and is deleted.
void SO_delete_parms(tag_t smartObject) {
    if (SO_plane* p = smartPlaneOf(smartObject)) {
        // The plane stays where it was last evaluated, a plain plane.
        OM::OM_set_array_length(p, SO_plane::m_parentsAttId, 0);
        return;
    }
    if (SO_direction* d = smartDirectionOf(smartObject)) {
        // A direction that has already lost its parents is plain, so a second call raises.
        if (!hasParents(d)) ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "tag %u is no smart object", smartObject);
        double u[3];
        if (!directionOfParents(d, u))
            Modeling::Raise(MODL_ERR_BAD_VECTOR, "The points of the direction give no direction.");
        // The direction is brought up to date before the parents are removed, as it cannot be
        // computed afterwards. If the points give none, the error above leaves the parents in
        // place.
        OM::OM_set_reals(d, ModelingAccess::dirrAttId, 3, u);
        OM::OM_set_array_length(d, SO_direction::m_parentsAttId, 0);
        return;
    }
    // Only the record object is passed for deletion here, not the expression that carried the
    // distance.
    OM_delete_object(checked(smartObject));
}
