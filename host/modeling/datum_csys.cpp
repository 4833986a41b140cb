// Transforms, datum coordinate-system features and constrained datum plane
// features.
#include "vemo/datum_csys.h"

#include <cmath>
#include <cstddef>
#include <new>

#include "datum_internal.h"
#include "feature_record_create.h"
#include "modeling_internal.h"
#include "vemo/csys.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {

// Stores transforms, datum coordinate-system features and datum planes held at a distance from
// another datum plane, and gives callers functions to create, query and edit them. A static
// registrar at the end enters the three classes and their feature callbacks, which must happen
// before an object of them is created. Feature functions turn a tag into parameters through
// parmsOfTag, which checks the class before casting. CONSTR_MNGMT_plane_evaluate is the one place
// where a constraint becomes a placement: creating and replacing use it to test the data, and the
// body callback uses it to move the plane.
int XFORM_objectClassId = 0;
int DATUM_CSYS_parmsClassId = 0;
int DATUM_CONSTR_parmsClassId = 0;

namespace {
// The classes of this file are made in place and sized alike, each by its kind.
template <class T>
struct InPlace {
    // Constructs in memory supplied by the caller, which needs at least SizeOf bytes; null memory
    // gives null. The classes befriend this template because their constructors are protected.
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) T(classId, context) : nullptr;
    }
    static unsigned int SizeOf(void*) { return sizeof(T); }
};
}  // namespace

class XFORM_object : public OM::TaggedObject {
public:
    double m_origin[3] = {0, 0, 0};
    // Rows are the x, y and z axes, so y starts at index 3 and z at 6. The default is the
    // identity.
    double m_matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double m_scale = 1.0;

protected:
    friend struct InPlace<XFORM_object>;
    XFORM_object(int classId, void* context) : TaggedObject(classId, context) {}
    ~XFORM_object() override = default;
};

// The feature's own coordinate system and its components, each kept by tag.
class DATUM_CSYS_parms : public FEATURE_PARMS {
public:
    // Indexed by the DATUM_CSYS_COMPONENT constants. The feature owns these objects: csysDelete
    // removes them with the record.
    tag_t m_components[DATUM_CSYS_COMPONENT_COUNT] = {};
    tag_t m_planeRefs[3] = {};  // face references of the three planes, made when first asked for

protected:
    friend struct InPlace<DATUM_CSYS_parms>;
    DATUM_CSYS_parms(int classId, void* context) : FEATURE_PARMS(classId, context) {}
    ~DATUM_CSYS_parms() override = default;
};

// Parameters of a plane feature with a single constraint, kept flat instead of as a list.
// csysDataOf and setCsysData convert between these fields and the public structure, so a new field
// has to be added to both and to the registration.
class DATUM_CONSTR_parms : public FEATURE_PARMS {
public:
    // The plane given at creation. Rebuilding edits it in place, so its tag stays the same, and
    // deleting the feature deletes it.
    tag_t m_plane = NULL_TAG;
    int m_planeKind = 0;
    int m_planeSubkind = 0;
    bool m_reversed = false;
    int m_kind = 0;
    int m_subkind = 0;
    tag_t m_reference = NULL_TAG;
    // When set, the expression alone gives the distance; the formula counts only when this is
    // NULL_TAG.
    tag_t m_expression = NULL_TAG;
    OM::String m_formula;

protected:
    friend struct InPlace<DATUM_CONSTR_parms>;
    DATUM_CONSTR_parms(int classId, void* context) : FEATURE_PARMS(classId, context) {}
    ~DATUM_CONSTR_parms() override = default;
};

namespace {

// Each id belongs to one registered member. Setting a value through its id also changes the
// member, because registration ties the id to the member's offset.
OM::AttributeId g_xfOrigin, g_xfMatrix, g_xfScale;
OM::AttributeId g_csComponents[DATUM_CSYS_COMPONENT_COUNT], g_csRefs[3];
OM::AttributeId g_dcPlane, g_dcPlaneKind, g_dcPlaneSubkind, g_dcReversed, g_dcKind, g_dcSubkind, g_dcReference,
    g_dcExpression, g_dcFormula;

// Entry i names slot i of m_components, so the order has to follow the component constants.
const char* const kComponentNames[DATUM_CSYS_COMPONENT_COUNT] = {"m_csys",  "m_xyPlane", "m_yzPlane", "m_zxPlane",
                                                                 "m_xAxis", "m_yAxis",   "m_zAxis",   "m_origin"};
const char* const kRefNames[3] = {"m_xyRef", "m_yzRef", "m_zxRef"};

XFORM_object* csysXformOf(tag_t tag) {
    return static_cast<XFORM_object*>(Modeling::ObjectOfClass(tag, XFORM_objectClassId));
}

template <typename P>
P* parmsOfTag(tag_t feature, int classId) {
    OM::Object* o = feature ? TAG_ask_pointer_of_tag(feature) : nullptr;
    // The class is tested before each cast, first for the record and then for its parameters. A
    // zero tag, another kind of object or a record of another feature type gives null.
    if (!o || !OM::IsSubClass(o->GetClassId(), FEATURE_RECORDClassId)) return nullptr;
    FEATURE_PARMS* p = static_cast<FEATURE_RECORD*>(o)->GetParms();
    return p && OM::IsSubClass(p->GetClassId(), classId) ? static_cast<P*>(p) : nullptr;
}

// Raises instead of returning null, so callers use the result without a test.
DATUM_CSYS_parms* csysFeatureOf(const char* fn, tag_t feature) {
    auto* p = parmsOfTag<DATUM_CSYS_parms>(feature, DATUM_CSYS_parmsClassId);
    if (!p) Modeling::Raise(DATUM_CSYS_ERR_NOT_CSYS, "%s: %u is no datum coordinate-system feature", fn, feature);
    return p;
}

DATUM_CONSTR_parms* constrOf(tag_t feature) {
    return parmsOfTag<DATUM_CONSTR_parms>(feature, DATUM_CONSTR_parmsClassId);
}

// Matrices of the three principal planes of a placement: rows x, y and the
// normal, each right-handed (XY: x, y, z; YZ: y, z, x; ZX: z, x, y).
void planeMatrix(const double m[9], int which, double out[9]) {
    // The rows are only shifted in a cycle, which keeps the handedness. For which = 2, row 0 of
    // the output is row 2 of m, the z axis, and row 2 is the y axis, the normal of the ZX plane.
    const int order[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 3; ++i) out[3 * row + i] = m[3 * order[which][row] + i];
}

// An axis runs one part unit from the origin: datum axes are bounded lines.
void axisEnds(const double origin[3], const double m[9], int which, double start[3], double end[3]) {
    // From origin (1, 2, 3) with identity axes, which = 1 ends at (1, 3, 3).
    for (int i = 0; i < 3; ++i) {
        start[i] = origin[i];
        end[i] = origin[i] + m[3 * which + i];
    }
}

// Moves the existing components instead of making new ones, so tags held elsewhere, including the
// plane references, stay valid. Adding k to the first plane or axis constant relies on those
// constants being consecutive in the order XY, YZ, ZX and X, Y, Z.
void placeComponents(DATUM_CSYS_parms* p, const double origin[3], const double m[9]) {
    CSYS_set(p->m_components[DATUM_CSYS_COMPONENT_CSYS], origin, m);
    for (int k = 0; k < 3; ++k) {
        double pm[9];
        planeMatrix(m, k, pm);
        DPLANE_edit(p->m_components[DATUM_CSYS_COMPONENT_XY_PLANE + k], origin, pm);
        double s[3], e[3];
        axisEnds(origin, m, k, s, e);
        DAXIS_set_ends(p->m_components[DATUM_CSYS_COMPONENT_X_AXIS + k], s, e);
    }
    POINT_set_position(p->m_components[DATUM_CSYS_COMPONENT_ORIGIN], origin);
}

// A zero tag, or one that no longer leads to an object, is skipped.
void deleteTag(tag_t t) {
    if (OM::Object* o = t ? TAG_ask_pointer_of_tag(t) : nullptr) OM_delete_object(o);
}

int csysDelete(FEATURE_RECORD* record) {
    auto* p = static_cast<DATUM_CSYS_parms*>(record->GetParms());
    // References go before the planes they were made from. Slots never asked for are zero and are
    // skipped.
    for (tag_t r : p->m_planeRefs) deleteTag(r);
    for (tag_t c : p->m_components) deleteTag(c);
    return 0;
}

int csysName(FEATURE_RECORD*, TEXT_p_t* name) {
    *name = TEXT_create("Datum Coordinate System");
    return 0;
}

// The datum plane a constraint's reference names; NULL_TAG when none.
tag_t referencePlane(tag_t reference) {
    tag_t plane = NULL_TAG;
    if (!reference || !DATUM_is_a_datum_fref(reference, &plane)) return NULL_TAG;
    return plane;
}

// Accepts one form only: an offset plane with exactly one distance constraint to a face that is a
// datum plane. The size is tested before constraints[0] is read, and the order matters. Code that
// runs after this check may rely on that one element.
int checkCsysData(const CONSTR_MNGMT_data_s& d) {
    if (d.planeKind != CONSTR_PLANE_KIND_OFFSET || d.planeSubkind != CONSTR_PLANE_SUBKIND_OFFSET ||
        d.constraints.size() != 1 || d.constraints[0].kind != CONSTR_KIND_DISTANCE ||
        d.constraints[0].subkind != CONSTR_SUBKIND_FACE)
        return CONSTR_ERR_UNSUPPORTED;
    if (!referencePlane(d.constraints[0].reference)) return CONSTR_ERR_NO_REFERENCE;
    return 0;
}

// The distance of the constraint in the plane's part units: the expression's
// value, or the formula's in the reference's part when no expression drives it.
int constraintDistanceOf(const CONSTR_MNGMT_constraint_s& c, double* distance) {
    if (c.expression) {
        OM::Object* o = TAG_ask_pointer_of_tag(c.expression);
        // A tag that does not lead to an expression is an error; the formula is not tried in its
        // place.
        if (!o || !OM::IsSubClass(o->GetClassId(), EXP_expressionClassId)) return CONSTR_ERR_NO_EXPRESSION;
        *distance = EXP_ask_value_of_exp(static_cast<EXP_expression*>(o));
        return 0;
    }
    // The formula is evaluated in the part of the reference, so names in it are looked up there.
    // Without a formula or a part there is no distance.
    PART_part* part = PART_ask_part_of_object(c.reference);
    if (c.formula.empty() || !part) return CONSTR_ERR_NO_EXPRESSION;
    return EXP_ask_value_of_exp_str(OM_ask_object_tag(part), c.formula.c_str(), distance);
}

CONSTR_MNGMT_data_s csysDataOf(const DATUM_CONSTR_parms* p) {
    CONSTR_MNGMT_data_s d;
    d.planeKind = p->m_planeKind;
    d.planeSubkind = p->m_planeSubkind;
    d.reversed = p->m_reversed;
    CONSTR_MNGMT_constraint_s c;
    c.kind = p->m_kind;
    c.subkind = p->m_subkind;
    c.reference = p->m_reference;
    c.expression = p->m_expression;
    // An unset string may give null, which must not be assigned to a character string.
    c.formula = p->m_formula.GetChars() ? p->m_formula.GetChars() : "";
    d.constraints.push_back(c);
    return d;
}

// Needs data that has passed CONSTR_MNGMT_plane_evaluate, since it reads constraints[0] unchecked.
// The plane itself is not among the fields written.
void setCsysData(DATUM_CONSTR_parms* p, const CONSTR_MNGMT_data_s& d) {
    const CONSTR_MNGMT_constraint_s& c = d.constraints[0];
    OM::OM_set_int(p, g_dcPlaneKind, d.planeKind);
    OM::OM_set_int(p, g_dcPlaneSubkind, d.planeSubkind);
    OM::OM_set_logical(p, g_dcReversed, d.reversed);
    OM::OM_set_int(p, g_dcKind, c.kind);
    OM::OM_set_int(p, g_dcSubkind, c.subkind);
    OM::OM_set_tag(p, g_dcReference, c.reference);
    OM::OM_set_tag(p, g_dcExpression, c.expression);
    OM::OM_set_string(p, g_dcFormula, c.formula.c_str());
}

// Rebuilds the feature by moving its plane. It makes no solid, so the body result is 0.
int constrBody(FEATURE_RECORD* record, int, int* body) {
    *body = 0;
    auto* p = static_cast<DATUM_CONSTR_parms*>(record->GetParms());
    double point[3], matrix[9];
    CONSTR_MNGMT_data_s d = csysDataOf(p);
    // On failure the plane stays where the last good evaluation put it.
    if (int code = CONSTR_MNGMT_plane_evaluate(&d, point, matrix)) return code;
    DPLANE_edit(p->m_plane, point, matrix);
    return 0;
}

int constrParents(FEATURE_RECORD* record, int, OM::Set* parents) {
    auto* p = static_cast<DATUM_CONSTR_parms*>(record->GetParms());
    tag_t plane = referencePlane(p->m_reference);
    if (!plane) return 0;
    // A plane of a coordinate system is traced to that feature first; other planes go through the
    // general lookup. If neither finds an owner, the feature has no parent, which is not an error.
    if (tag_t owner = DATUM_CSYS_ask_feature_of_component(plane))
        parents->Insert(owner);
    else if (tag_t owner = DATUM_ask_feature_of_entity(plane))
        parents->Insert(owner);
    return 0;
}

int constrExps(FEATURE_RECORD* record, EXP_expression*** exps, TEXT_p_t** descriptions, int* count) {
    auto* p = static_cast<DATUM_CONSTR_parms*>(record->GetParms());
    OM::Object* o = p->m_expression ? TAG_ask_pointer_of_tag(p->m_expression) : nullptr;
    const bool has = o && OM::IsSubClass(o->GetClassId(), EXP_expressionClassId);
    *count = has ? 1 : 0;
    *exps = static_cast<EXP_expression**>(SM_alloc(sizeof(EXP_expression*)));
    (*exps)[0] = has ? static_cast<EXP_expression*>(o) : nullptr;
    // Descriptions are optional. When asked for without an expression, the result is a null array.
    if (!descriptions) return 0;
    *descriptions = nullptr;
    if (has) {
        *descriptions = static_cast<TEXT_p_t*>(SM_alloc(sizeof(TEXT_p_t)));
        (*descriptions)[0] = TEXT_create("Distance");
    }
    return 0;
}

// Only the plane goes with the feature; the reference and the expression are left in place.
int constrDelete(FEATURE_RECORD* record) {
    deleteTag(static_cast<DATUM_CONSTR_parms*>(record->GetParms())->m_plane);
    return 0;
}

int constrName(FEATURE_RECORD*, TEXT_p_t* name) {
    *name = TEXT_create("Datum Plane");
    return 0;
}

}  // namespace

struct DatumCsysAccess {
    static void registerClasses();
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The tables and registration objects are static because the registrations are handed pointers to
// them and must outlive this call. Offsets are taken from the classes directly, which is why the
// members are public and the compiler's offsetof warning is silenced around this function.
void DatumCsysAccess::registerClasses() {
    using OM::HostAttribute;
    using OM::HostClassRegistration;
    // The upper 16 bits hold the number of elements and the lower ones the type, so a point is 3
    // reals and a matrix 9.
    const unsigned int point = (3u << 16) | OM::OM_TYPE_REAL, matrix = (9u << 16) | OM::OM_TYPE_REAL;
    static OM::ClassAttributeStruct xform[] = {
        HostAttribute(&XFORM_objectClassId, &g_xfOrigin, "m_origin", offsetof(XFORM_object, m_origin), point, 1),
        HostAttribute(&XFORM_objectClassId, &g_xfMatrix, "m_matrix", offsetof(XFORM_object, m_matrix), matrix, 1),
        HostAttribute(&XFORM_objectClassId, &g_xfScale, "m_scale", offsetof(XFORM_object, m_scale), OM::OM_TYPE_REAL,
                      1),
    };
    static OM::ClassAttributeStruct csys[DATUM_CSYS_COMPONENT_COUNT + 3];
    // Each array slot becomes an attribute of its own, at the array's offset plus i tags.
    // Components are marked two-way, and DATUM_CSYS_ask_feature_of_component searches in that
    // reverse direction.
    for (int i = 0; i < DATUM_CSYS_COMPONENT_COUNT; ++i)
        csys[i] = HostAttribute(&DATUM_CSYS_parmsClassId, &g_csComponents[i], kComponentNames[i],
                                offsetof(DATUM_CSYS_parms, m_components) + i * sizeof(tag_t), OM::OM_TYPE_TAG, 1,
                                OM::OM_ATTR_TWO_WAY);
    // The references follow the components in the table, so reference k sits at the component
    // count plus k. They are not two-way.
    for (int i = 0; i < 3; ++i)
        csys[DATUM_CSYS_COMPONENT_COUNT + i] =
            HostAttribute(&DATUM_CSYS_parmsClassId, &g_csRefs[i], kRefNames[i],
                          offsetof(DATUM_CSYS_parms, m_planeRefs) + i * sizeof(tag_t), OM::OM_TYPE_TAG, 1);
    static OM::ClassAttributeStruct constr[] = {
        HostAttribute(&DATUM_CONSTR_parmsClassId, &g_dcPlane, "m_plane", offsetof(DATUM_CONSTR_parms, m_plane),
                      OM::OM_TYPE_TAG, 1),
        HostAttribute(&DATUM_CONSTR_parmsClassId, &g_dcPlaneKind, "m_planeKind",
                      offsetof(DATUM_CONSTR_parms, m_planeKind), OM::OM_TYPE_INTEGER, 1),
        HostAttribute(&DATUM_CONSTR_parmsClassId, &g_dcPlaneSubkind, "m_planeSubkind",
                      offsetof(DATUM_CONSTR_parms, m_planeSubkind), OM::OM_TYPE_INTEGER, 1),
        HostAttribute(&DATUM_CONSTR_parmsClassId, &g_dcReversed, "m_reversed", offsetof(DATUM_CONSTR_parms, m_reversed),
                      OM::OM_TYPE_LOGICAL, 1),
        HostAttribute(&DATUM_CONSTR_parmsClassId, &g_dcKind, "m_kind", offsetof(DATUM_CONSTR_parms, m_kind),
                      OM::OM_TYPE_INTEGER, 1),
        HostAttribute(&DATUM_CONSTR_parmsClassId, &g_dcSubkind, "m_subkind", offsetof(DATUM_CONSTR_parms, m_subkind),
                      OM::OM_TYPE_INTEGER, 1),
        HostAttribute(&DATUM_CONSTR_parmsClassId, &g_dcReference, "m_reference",
                      offsetof(DATUM_CONSTR_parms, m_reference), OM::OM_TYPE_TAG, 1),
        HostAttribute(&DATUM_CONSTR_parmsClassId, &g_dcExpression, "m_expression",
                      offsetof(DATUM_CONSTR_parms, m_expression), OM::OM_TYPE_TAG, 1),
        HostAttribute(&DATUM_CONSTR_parmsClassId, &g_dcFormula, "m_formula", offsetof(DATUM_CONSTR_parms, m_formula),
                      OM::OM_TYPE_STRING, 1),
    };
    const unsigned int sub = OM::OM_CLASS_SUB_OBJECT;
    // The attribute count is passed by hand here and for the constraint class below (3 and 9), so
    // it has to change together with its table.
    static HostClassRegistration r1("Vemo::XFORM_object", "Vemo::OM::TaggedObject", &XFORM_objectClassId, 0, xform, 3,
                                    &InPlace<XFORM_object>::Create,
                                    &InPlace<XFORM_object>::SizeOf);
    static HostClassRegistration r2("Vemo::DATUM_CSYS_parms", "Vemo::FEATURE_PARMS", &DATUM_CSYS_parmsClassId, sub,
                                    csys, DATUM_CSYS_COMPONENT_COUNT + 3, &InPlace<DATUM_CSYS_parms>::Create,
                                    &InPlace<DATUM_CSYS_parms>::SizeOf);
    static HostClassRegistration r3("Vemo::DATUM_CONSTR_parms", "Vemo::FEATURE_PARMS", &DATUM_CONSTR_parmsClassId,
                                    sub, constr, 9, &InPlace<DATUM_CONSTR_parms>::Create,
                                    &InPlace<DATUM_CONSTR_parms>::SizeOf);
    // A coordinate-system feature builds nothing on update: creation and editing place its
    // components directly.
    FMI_set_create_body(DATUM_CSYS_parmsClassId, &Modeling::CreateNoBody);
    FMI_set_delete(DATUM_CSYS_parmsClassId, &csysDelete);
    FMI_set_ask_name(DATUM_CSYS_parmsClassId, &csysName);
    FMI_set_create_body(DATUM_CONSTR_parmsClassId, &constrBody);
    FMI_set_ask_parents(DATUM_CONSTR_parmsClassId, &constrParents);
    FMI_set_ask_exps(DATUM_CONSTR_parmsClassId, &constrExps);
    FMI_set_delete(DATUM_CONSTR_parmsClassId, &constrDelete);
    FMI_set_ask_name(DATUM_CONSTR_parmsClassId, &constrName);
}
#pragma GCC diagnostic pop

namespace {
// Runs during static initialisation. Objects in one source file are initialised in order of
// definition, so the attribute ids above are ready by now.
struct DatumCsysRegistrar {
    DatumCsysRegistrar() { DatumCsysAccess::registerClasses(); }
} g_datumCsysRegistrar;
}  // namespace
}  // namespace Vemo

using namespace Vemo;

tag_t XFORM_create_doubles(const double origin[3], const double x[3], const double y[3], double scale) {
    if (!origin || !x || !y) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    // Written as a negated comparison so that NaN is refused along with zero and negative values;
    // the second test refuses infinity.
    if (!(scale > 0) || !std::isfinite(scale))
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "XFORM_create_doubles: scale %g", scale);
    double ux[3], uy[3], uz[3];
    // A nonzero result means that no pair of unit axes could be made, so the cross product below
    // has valid input.
    if (Modeling::UnitAxes(x, y, ux, uy))
        ERROR_raise(__FILE__, __LINE__, CSYS_ERR_BAD_AXES, "XFORM_create_doubles: the axes are zero or parallel");
    Modeling::Cross(ux, uy, uz);
    auto* t = static_cast<XFORM_object*>(OM_create_object(XFORM_objectClassId));
    for (int i = 0; i < 3; ++i) {
        t->m_origin[i] = origin[i];
        t->m_matrix[i] = ux[i];
        t->m_matrix[3 + i] = uy[i];
        t->m_matrix[6 + i] = uz[i];
    }
    t->m_scale = scale;
    return OM_ask_object_tag(t);
}

// On false the outputs are untouched. The scale may be null when the caller does not need it.
bool XFORM_ask(tag_t xform, double origin[3], double matrix[9], double* scale) {
    XFORM_object* t = csysXformOf(xform);
    if (!t) return false;
    for (int i = 0; i < 3; ++i) origin[i] = t->m_origin[i];
    for (int i = 0; i < 9; ++i) matrix[i] = t->m_matrix[i];
    if (scale) *scale = t->m_scale;
    return true;
}

tag_t CSYSTEM_xform_create(tag_t xform) {
    XFORM_object* t = csysXformOf(xform);
    if (!t) ERROR_raisef(__FILE__, __LINE__, XFORM_ERR_NOT_XFORM, "CSYSTEM_xform_create: %u is no transform", xform);
    // A coordinate system is made from an origin and axes alone, so a scale would be lost. Only
    // rounding noise passes: 1 + 1e-13 is accepted, 1.001 raises.
    if (std::fabs(t->m_scale - 1.0) > 1e-12)
        ERROR_raisef(__FILE__, __LINE__, XFORM_ERR_SCALED, "CSYSTEM_xform_create: the transform scales by %g",
                     t->m_scale);
    // The new object goes to the partition of the transform's part, or to the current one if the
    // transform has no part.
    PART_part* part = PART_ask_part_of_object(xform);
    OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
    // Only the x and y rows are passed, starting at indices 0 and 3.
    return CSYS_create(t->m_origin, t->m_matrix, t->m_matrix + 3);
}

tag_t DATUM_CSYS_create_feature(tag_t csys) {
    double origin[3], m[9];
    if (!CSYS_ask(csys, origin, m))
        ERROR_raisef(__FILE__, __LINE__, CSYS_ERR_BAD_AXES, "DATUM_CSYS_create_feature: %u is no coordinate system",
                     csys);
    PART_part* part = PART_ask_part_of_object(csys);
    if (!part) ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "The coordinate system belongs to no part.");
    // Stays in force to the end of the function, so the record and its components are all made in
    // the part's partition.
    OM::PartitionScope scope(PART_ask_partition(part));
    FEATURE_RECORD* record = nullptr;
    if (int code = CM_create_frec(PART_ask_cm_part_of_part_p(part), DATUM_CSYS_parmsClassId, &record))
        ERROR_raise(__FILE__, __LINE__, code, nullptr);
    auto* p = static_cast<DATUM_CSYS_parms*>(record->GetParms());
    tag_t made[DATUM_CSYS_COMPONENT_COUNT];
    // The feature gets a coordinate system of its own. The caller's object is only read, so
    // deleting the feature does not take it along.
    made[DATUM_CSYS_COMPONENT_CSYS] = CSYS_create(origin, m, m + 3);
    for (int k = 0; k < 3; ++k) {
        double pm[9], s[3], e[3];
        planeMatrix(m, k, pm);
        made[DATUM_CSYS_COMPONENT_XY_PLANE + k] = DPLANE_create_fixed(origin, pm);
        axisEnds(origin, m, k, s, e);
        made[DATUM_CSYS_COMPONENT_X_AXIS + k] = DAXIS_create(s, e);
    }
    made[DATUM_CSYS_COMPONENT_ORIGIN] = POINT_create(origin);
    // The tags go in through the attribute ids instead of straight into the member array.
    for (int i = 0; i < DATUM_CSYS_COMPONENT_COUNT; ++i) OM::OM_set_tag(p, g_csComponents[i], made[i]);
    return OM_ask_object_tag(record);
}

void DATUM_CSYS_edit_feature(tag_t feature, tag_t csys) {
    DATUM_CSYS_parms* p = csysFeatureOf(__func__, feature);
    double origin[3], m[9];
    if (!CSYS_ask(csys, origin, m))
        ERROR_raisef(__FILE__, __LINE__, CSYS_ERR_BAD_AXES, "DATUM_CSYS_edit_feature: %u is no coordinate system", csys);
    // The coordinate system is read before this step, so a bad tag raises with the components
    // still in place.
    placeComponents(p, origin, m);
    const std::vector<FEATURE_RECORD*> children = FREC_ask_children(p->AskOwningRecord());
    // The components are already moved, so the feature itself is not marked. Its children still
    // hold results from the old placement and are rebuilt at the next update.
    for (FEATURE_RECORD* child : children) FREC_mark_out_of_date(child);
}

bool DATUM_CSYS_ask_placement(tag_t feature, double origin[3], double matrix[9]) {
    auto* p = parmsOfTag<DATUM_CSYS_parms>(feature, DATUM_CSYS_parmsClassId);
    return p && CSYS_ask(p->m_components[DATUM_CSYS_COMPONENT_CSYS], origin, matrix);
}

// Returns a copy in the order of the component constants.
std::vector<tag_t> DATUM_CSYS__ask_feature_components(tag_t feature) {
    DATUM_CSYS_parms* p = csysFeatureOf(__func__, feature);
    return std::vector<tag_t>(p->m_components, p->m_components + DATUM_CSYS_COMPONENT_COUNT);
}

tag_t DATUM_CSYS_ask_fref_of_dplane(tag_t feature, tag_t plane) {
    DATUM_CSYS_parms* p = csysFeatureOf(__func__, feature);
    for (int k = 0; k < 3; ++k) {
        if (p->m_components[DATUM_CSYS_COMPONENT_XY_PLANE + k] != plane) continue;
        // The reference is made on the first request and stored, so later requests for the same
        // plane return the same tag.
        if (!p->m_planeRefs[k]) {
            PART_part* part = PART_ask_part_of_object(feature);
            OM::PartitionScope scope(PART_ask_partition(part));
            OM::OM_set_tag(p, g_csRefs[k], DATUM_create_fref(plane));
        }
        // The attribute was registered at this slot's offset, so the value just set is read back
        // from the member.
        return p->m_planeRefs[k];
    }
    // Reached when the tag matches none of the three planes. Raising ends the function, so no
    // value is returned here.
    Modeling::Raise(DATUM_CSYS_ERR_NOT_CSYS, "%s: %u is no plane of the feature %u", __func__, plane, feature);
}

tag_t DATUM_CSYS_ask_feature_of_component(tag_t component) {
    if (!component) return NULL_TAG;
    for (OM::Object* o : OM::OM_ask_holders(component, DATUM_CSYS_parmsClassId)) {
        auto* p = static_cast<DATUM_CSYS_parms*>(o);
        // Holding the tag is not enough: it has to be among the components. A holder without an
        // owning record is passed over and the search goes on.
        for (tag_t c : p->m_components)
            if (c == component)
                if (FEATURE_RECORD* r = p->AskOwningRecord()) return OM_ask_object_tag(r);
    }
    return NULL_TAG;
}

bool DATUM_CSYS_is_feature(tag_t feature) {
    return parmsOfTag<DATUM_CSYS_parms>(feature, DATUM_CSYS_parmsClassId) != nullptr;
}

// The reset data has no constraint, so it fails evaluation until the caller adds one.
void CONSTR_MNGMT_init_data(CONSTR_MNGMT_data_s* data) {
    if (!data) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    *data = CONSTR_MNGMT_data_s();
}

int CONSTR_MNGMT_plane_evaluate(const CONSTR_MNGMT_data_s* data, double point[3], double matrix[9]) {
    if (!data || !point || !matrix) return ERROR_NULL_PTR;
    if (int code = checkCsysData(*data)) return code;
    const CONSTR_MNGMT_constraint_s& c = data->constraints[0];
    tag_t plane = referencePlane(c.reference);
    double origin[3], m[9];
    // The outputs are still unwritten here and through the distance lookup, so a failing call
    // leaves them as they were.
    if (!DPLANE_ask_point(plane, origin) || !DPLANE_ask_matrix(plane, m)) return CONSTR_ERR_NO_REFERENCE;
    double distance = 0;
    if (int code = constraintDistanceOf(c, &distance)) return code;
    // From a plane at z = 5 with identity axes, a distance of 10 gives z = 15. Reversed, it gives
    // z = -5 and the rows x, -y, -z. Turning y together with the normal keeps the matrix
    // right-handed. A negative distance also moves to the other side but leaves the normal alone.
    const double side = data->reversed ? -1.0 : 1.0;
    for (int i = 0; i < 3; ++i) {
        point[i] = origin[i] + side * distance * m[6 + i];
        matrix[i] = m[i];
        matrix[3 + i] = side * m[3 + i];
        matrix[6 + i] = side * m[6 + i];
    }
    return 0;
}

tag_t DPLANE_create_doubles(const double point[3], const double matrix[9]) {
    if (!point || !matrix) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    return DPLANE_create_fixed(point, matrix);
}

tag_t DATUM_CONSTR_plane_create_feature(tag_t plane, const CONSTR_MNGMT_data_s* data) {
    if (!data) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    double point[3], matrix[9];
    // The call serves as a test that the tag is a datum plane; the point it returns is overwritten
    // by the evaluation.
    if (!DPLANE_ask_point(plane, point))
        ERROR_raisef(__FILE__, __LINE__, DATUM_ERR_NOT_A_DATUM, "%u is no datum plane", plane);
    // Evaluating first means that unusable data raises before a record exists.
    if (int code = CONSTR_MNGMT_plane_evaluate(data, point, matrix)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    PART_part* part = PART_ask_part_of_object(plane);
    OM::PartitionScope scope(PART_ask_partition(part));
    // The callback fills the parameters of the new record. From then on the caller's plane belongs
    // to the feature, which moves it on rebuild and deletes it with itself.
    FEATURE_RECORD* record = Modeling::CreateBuiltRecord(
        PART_ask_cm_part_of_part_p(part), DATUM_CONSTR_parmsClassId, "Datum plane", [&](FEATURE_RECORD* r) {
            auto* p = static_cast<DATUM_CONSTR_parms*>(r->GetParms());
            OM::OM_set_tag(p, g_dcPlane, plane);
            setCsysData(p, *data);
        });
    return OM_ask_object_tag(record);
}

// The caller gets a separate structure; changing it has no effect until it is passed to
// DATUM_CONSTR_replace_constraint_data.
int DATUM_CONSTR_get_constraint_data(tag_t feature, CONSTR_MNGMT_data_s* data) {
    DATUM_CONSTR_parms* p = constrOf(feature);
    if (!p) return DATUM_CONSTR_ERR_NOT_FEATURE;
    if (!data) return ERROR_NULL_PTR;
    *data = csysDataOf(p);
    return 0;
}

int DATUM_CONSTR_replace_constraint_data(tag_t feature, const CONSTR_MNGMT_data_s* data) {
    DATUM_CONSTR_parms* p = constrOf(feature);
    if (!p) return DATUM_CONSTR_ERR_NOT_FEATURE;
    if (!data) return ERROR_NULL_PTR;
    double point[3], matrix[9];
    // The computed placement is discarded; the call only proves that the data can be evaluated. On
    // failure the old constraint stays whole.
    if (int code = CONSTR_MNGMT_plane_evaluate(data, point, matrix)) return code;
    setCsysData(p, *data);
    // The plane does not move here. Marking the record leaves that to the next update, when
    // constrBody evaluates the stored data again.
    FREC_mark_out_of_date(p->AskOwningRecord());
    return 0;
}

// Gives NULL_TAG for a tag that is not a constrained plane feature, instead of raising.
tag_t DATUM_CONSTR_ask_plane(tag_t feature) {
    DATUM_CONSTR_parms* p = constrOf(feature);
    return p ? p->m_plane : NULL_TAG;
}
