// Coordinate systems and points on curves.
#include "vemo/csys.h"

#include <cmath>
#include <cstddef>
#include <new>

#include "modeling_internal.h"
#include "vemo/curve_eval.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/om_host.h"

namespace Vemo {

// Stores coordinate systems and points on curves as tagged objects and serves them through global
// functions that pass tags and plain arrays. Both class ids start at zero; a registrar object
// hands their addresses to the object model during static initialization, and creation refers to
// the classes by these ids, so registration has to come first. The global functions forward to
// CsysAccess, which reads and writes the members. A point's position is computed once through a
// curve evaluator and then stored beside the curve's tag, so asking for it later evaluates
// nothing.
int CSYS_objectClassId = 0;
int POINT_ON_CURVEClassId = 0;
CSYS_object::~CSYS_object() = default;
POINT_ON_CURVE::~POINT_ON_CURVE() = default;
// The object is built in place in storage the caller supplies, whose size the registration reports
// with sizeof; null storage gives null without running the constructor.
OM::Object* CSYS_object::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) CSYS_object(classId, context) : nullptr;
}
OM::Object* POINT_ON_CURVE::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) POINT_ON_CURVE(classId, context) : nullptr;
}

struct CsysAccess {
    static OM::AttributeId originId, matrixId, curveId, positionId;
    static void registerClasses();

    template <typename T>
    static T* of(tag_t tag, int classId) {
        return static_cast<T*>(Modeling::ObjectOfClass(tag, classId));
    }
    // The axes are checked before the object is made, so unusable ones leave no half-filled object
    // behind.
    static tag_t create(const double origin[3], const double x[3], const double y[3]) {
        double ux[3], uy[3], uz[3];
        switch (Modeling::UnitAxes(x, y, ux, uy)) {
            case 1: ERROR_raisef(__FILE__, __LINE__, CSYS_ERR_BAD_AXES, "CSYS_create: zero x axis");
            case 2: ERROR_raisef(__FILE__, __LINE__, CSYS_ERR_BAD_AXES, "CSYS_create: y zero or along x");
        }
        // Taking uz as ux cross uy keeps the frame right-handed: (1,0,0) and (0,1,0) give (0,0,1).
        // The matrix holds the axes as rows starting at indexes 0, 3 and 6, the layout ask returns
        // and set expects.
        Modeling::Cross(ux, uy, uz);
        auto* c = static_cast<CSYS_object*>(OM_create_object(CSYS_objectClassId));
        for (int i = 0; i < 3; ++i) {
            c->m_origin[i] = origin[i];
            c->m_matrix[i] = ux[i];
            c->m_matrix[3 + i] = uy[i];
            c->m_matrix[6 + i] = uz[i];
        }
        return OM_ask_object_tag(c);
    }
    // A tag that does not resolve to a coordinate system gives false and leaves both arrays
    // untouched. Neither array may be null here, unlike in askPoint.
    static bool ask(tag_t tag, double origin[3], double matrix[9]) {
        CSYS_object* c = of<CSYS_object>(tag, CSYS_objectClassId);
        if (!c) return false;
        for (int i = 0; i < 3; ++i) origin[i] = c->m_origin[i];
        for (int i = 0; i < 9; ++i) matrix[i] = c->m_matrix[i];
        return true;
    }
    static void set(tag_t tag, const double origin[3], const double matrix[9]) {
        CSYS_object* c = of<CSYS_object>(tag, CSYS_objectClassId);
        if (!c) ERROR_raisef(__FILE__, __LINE__, CSYS_ERR_BAD_AXES, "CSYS_set: %u is no coordinate system", tag);
        double ux[3], uy[3], uz[3];
        // Only the first six values of matrix are read. The third axis is computed again, so
        // whatever the caller passes in matrix[6] to matrix[8] has no effect.
        if (Modeling::UnitAxes(matrix, matrix + 3, ux, uy))
            ERROR_raisef(__FILE__, __LINE__, CSYS_ERR_BAD_AXES, "CSYS_set: the axes are unusable");
        Modeling::Cross(ux, uy, uz);
        double m[9] = {ux[0], ux[1], ux[2], uy[0], uy[1], uy[2], uz[0], uz[1], uz[2]};
        // An existing object is changed through its attribute ids, where create fills the members
        // of a new one directly. Both writes come after the checks, so a rejected call changes
        // neither attribute.
        OM::OM_set_reals(c, originId, 3, origin);
        OM::OM_set_reals(c, matrixId, 9, m);
    }
    // The position is stored as given and not compared with the curve; callers pass a point they
    // have already evaluated.
    static tag_t createPoint(tag_t curve, const double position[3]) {
        auto* p = static_cast<POINT_ON_CURVE*>(OM_create_object(POINT_ON_CURVEClassId));
        p->m_curve = curve;
        for (int i = 0; i < 3; ++i) p->m_position[i] = position[i];
        return OM_ask_object_tag(p);
    }
    // Either output may be null when the caller wants just the other one.
    static bool askPoint(tag_t tag, tag_t* curve, double position[3]) {
        POINT_ON_CURVE* p = of<POINT_ON_CURVE>(tag, POINT_ON_CURVEClassId);
        if (!p) return false;
        if (curve) *curve = p->m_curve;
        if (position)
            for (int i = 0; i < 3; ++i) position[i] = p->m_position[i];
        return true;
    }
};

OM::AttributeId CsysAccess::originId, CsysAccess::matrixId, CsysAccess::curveId, CsysAccess::positionId;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CsysAccess::registerClasses() {
    using OM::HostAttribute;
    // The element count sits above bit 16 and the type below it, so 3u << 16 marks three reals.
    // The single tag m_curve is described by its bare type.
    const unsigned int point = (3u << 16) | OM::OM_TYPE_REAL;
    const unsigned int matrix = (9u << 16) | OM::OM_TYPE_REAL;
    // The tables are static so that they outlive this call. Each entry ties an attribute id to a
    // member's offset, so a renamed or retyped member must be changed here too.
    static OM::ClassAttributeStruct csys[] = {
        HostAttribute(&CSYS_objectClassId, &originId, "m_origin", offsetof(CSYS_object, m_origin), point, 1),
        HostAttribute(&CSYS_objectClassId, &matrixId, "m_matrix", offsetof(CSYS_object, m_matrix), matrix, 1),
    };
    static OM::ClassAttributeStruct poc[] = {
        HostAttribute(&POINT_ON_CURVEClassId, &curveId, "m_curve", offsetof(POINT_ON_CURVE, m_curve), OM::OM_TYPE_TAG,
                      1),
        HostAttribute(&POINT_ON_CURVEClassId, &positionId, "m_position", offsetof(POINT_ON_CURVE, m_position), point,
                      1),
    };
    // The 2 is the number of entries in the table before it and has to follow when an attribute is
    // added.
    static OM::HostClassRegistration r1("Vemo::CSYS_object", "Vemo::OM::TaggedObject", &CSYS_objectClassId, 0, csys, 2,
                                        &CSYS_object::Create,
                                        [](void*) -> unsigned int { return sizeof(CSYS_object); });
    static OM::HostClassRegistration r2("Vemo::POINT_ON_CURVE", "Vemo::OM::TaggedObject", &POINT_ON_CURVEClassId, 0,
                                        poc, 2, &POINT_ON_CURVE::Create,
                                        [](void*) -> unsigned int { return sizeof(POINT_ON_CURVE); });
}
#pragma GCC diagnostic pop

namespace {
struct CsysRegistrar {
    CsysRegistrar() { CsysAccess::registerClasses(); }
} g_csysRegistrar;
}  // namespace

}  // namespace Vemo

tag_t CSYS_create(const double origin[3], const double x[3], const double y[3]) {
    return Vemo::CsysAccess::create(origin, x, y);
}
bool CSYS_ask(tag_t csys, double origin[3], double matrix[9]) { return Vemo::CsysAccess::ask(csys, origin, matrix); }
void CSYS_set(tag_t csys, const double origin[3], const double matrix[9]) { Vemo::CsysAccess::set(csys, origin, matrix); }
tag_t POINT_ON_CURVE_create(tag_t curve, const double position[3]) {
    return Vemo::CsysAccess::createPoint(curve, position);
}
tag_t POINT_create_on_curve(tag_t curve, const Vemo::EXP_expression* scalar) {
    EVC_p_t evaluator = nullptr;
    if (int code = EVC_initialize(curve, &evaluator)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    double limits[2] = {0, 0}, position[3] = {0, 0, 0};
    // The expression's value is a fraction of the curve's interval, and a missing expression means
    // its start. With limits 2 and 6, a value of 0.25 evaluates at 2 + 0.25 * 4 = 3.
    const double s = scalar ? EXP_ask_value_of_exp(scalar) : 0.0;
    int code = EVC_ask_curve_limits(evaluator, limits);
    if (!code) code = EVC_evaluate(evaluator, 0, limits[0] + s * (limits[1] - limits[0]), position, nullptr);
    // The evaluator is released before the code is tested, because raising leaves the function.
    EVC_free(evaluator);
    if (code) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    return POINT_ON_CURVE_create(curve, position);
}
bool POINT_ON_CURVE_ask(tag_t point, tag_t* curve, double position[3]) {
    return Vemo::CsysAccess::askPoint(point, curve, position);
}

tag_t POINT_create_on_curve(tag_t curve, double parameter) {
    // NaN compares false with both bounds, so the finiteness test is what stops it. Both ends are
    // allowed: 0 is the start of the interval and 1 its end.
    if (!std::isfinite(parameter) || parameter < 0.0 || parameter > 1.0)
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Curve parameter %g is outside 0..1", parameter);
    EVC_p_t evaluator = nullptr;
    if (int code = EVC_initialize(curve, &evaluator)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    double limits[2] = {0, 0}, position[3] = {0, 0, 0};
    int code = EVC_ask_curve_limits(evaluator, limits);
    if (!code) code = EVC_evaluate(evaluator, 0, limits[0] + parameter * (limits[1] - limits[0]), position, nullptr);
    EVC_free(evaluator);
    if (code) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    return POINT_ON_CURVE_create(curve, position);
}
