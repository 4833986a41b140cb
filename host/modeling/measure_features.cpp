// Angle measurements kept as features.
#include "vemo/measure.h"

#include <cmath>
#include <cstddef>
#include <new>

#include "feature_record_create.h"
#include "modeling_internal.h"
#include "vemo/body_topology.h"
#include "vemo/curve_eval.h"
#include "vemo/datum.h"
#include "vemo/datum_csys.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/modeling_measure.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {

// Identifies the class in every subclass test below. It starts at zero, and the class registration
// receives its address.
int MEASURE_angle_parmsClassId = 0;

// Holds what a measurement feature remembers: the tags of the two measured objects and of the
// expression that carries the angle in degrees. The angle itself is not stored here.
class MEASURE_angle_parms : public FEATURE_PARMS {
public:
    // Constructs the object in memory the caller supplies, whose size comes from the lambda given
    // at registration. Null memory gives a null object.
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) MEASURE_angle_parms(classId, context) : nullptr;
    }
    tag_t m_first = NULL_TAG;
    tag_t m_second = NULL_TAG;
    tag_t m_expression = NULL_TAG;

protected:
    MEASURE_angle_parms(int classId, void* context) : FEATURE_PARMS(classId, context) {}
    ~MEASURE_angle_parms() override = default;
};

namespace {

// Ids of the three tag attributes, tied to the members in registerClasses. Later changes to the
// members go through OM_set_tag with these ids instead of plain assignment.
OM::AttributeId g_first, g_second, g_expression;

// Goes from a feature tag to its measurement parameters, checking the class before each downcast.
// A null tag, another kind of object or another kind of feature gives null, which callers turn
// into their own error.
MEASURE_angle_parms* measureOf(tag_t tag) {
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    if (!o || !OM::IsSubClass(o->GetClassId(), FEATURE_RECORDClassId)) return nullptr;
    FEATURE_PARMS* p = static_cast<FEATURE_RECORD*>(o)->GetParms();
    return p && OM::IsSubClass(p->GetClassId(), MEASURE_angle_parmsClassId) ? static_cast<MEASURE_angle_parms*>(p)
                                                                             : nullptr;
}

// Gives null when the tag is empty or no longer leads to an expression, so each caller must handle
// a measurement that has lost its value.
EXP_expression* measureExpOf(tag_t t) {
    OM::Object* o = t ? TAG_ask_pointer_of_tag(t) : nullptr;
    return o && OM::IsSubClass(o->GetClassId(), EXP_expressionClassId) ? static_cast<EXP_expression*>(o) : nullptr;
}

// The unit direction an object stands for; false when it gives none.
bool measuredDirectionOf(tag_t object, double d[3]) {
    double o[3];
    if (DPLANE_ask(object, o, d) || PLANE_ask(object, o, d) || DIRR_ask_direction(object, d)) return true;
    // A face may arrive through a face reference or as the face object itself; the latter must
    // belong to a body and have a kernel entity of class face.
    tag_t face = FACEREF_ask_face(object);
    if (!face && TOPOL_ask_body(object) && Modeling::KernelClassOf(TOPOL_ask_kernel_entity(object)) == QG_CLASS_face)
        face = object;
    if (face) {
        int kind = 0;
        double r = 0;
        // Only a planar face has one normal for all its points, so other kinds are refused even
        // though they also report a direction.
        return MODL_ask_face_data(face, &kind, o, d, &r) && kind == QG_CLASS_plane;
    }
    EVC_p_t e = nullptr;
    if (EVC_initialize(object, &e) || !e) return false;
    int type = 0;
    double s[3], t[3], length = 0;
    // The checks run in order, and the end points are read only once the curve is known to be a
    // line. The positive length protects the division below.
    const bool line = EVC_ask_curve_type(e, &type) == 0 && type == EVC_CURVE_LINE &&
                      EVC_ask_line_data(e, s, t, &length) == 0 && length > 0;
    // Freed before the outcome is examined, so both the refusal and the success path release the
    // evaluator data.
    EVC_free(e);
    if (!line) return false;
    // Points from start to end, so the angle depends on which way the line runs.
    for (int i = 0; i < 3; ++i) d[i] = (t[i] - s[i]) / length;
    return true;
}

// Returns the angle between two directions in degrees, from 0 to 180. Directions keep their sense,
// so opposite ones measure 180, not 0. For (1, 0, 0) and (1, 1, 0) the cosine is 0.7071 and the
// angle 45.
double angleBetween(tag_t first, tag_t second) {
    double a[3], b[3];
    if (!measuredDirectionOf(first, a) || !measuredDirectionOf(second, b))
        ERROR_raise(__FILE__, __LINE__, MEASURE_ERR_BAD_OBJECT, "An object of the angle gives no direction.");
    const double la = std::sqrt(Modeling::Dot(a, a)), lb = std::sqrt(Modeling::Dot(b, b));
    double c = Modeling::Dot(a, b) / (la * lb);
    // Rounding can push the cosine of parallel directions just past 1, where acos would return
    // NaN.
    c = std::max(-1.0, std::min(1.0, c));
    return std::acos(c) * 57.29577951308235;
}

// Update callback of the feature: measures the stored objects again and brings the expression into
// line. It creates no geometry, so body stays zero.
int measureBody(FEATURE_RECORD* record, int, int* body) {
    *body = 0;
    auto* p = static_cast<MEASURE_angle_parms*>(record->GetParms());
    EXP_expression* e = measureExpOf(p->m_expression);
    if (!e) ERROR_raise(__FILE__, __LINE__, MEASURE_ERR_NOT_MEASURE, "The measurement has lost its expression.");
    const double angle = angleBetween(p->m_first, p->m_second);
    // An angle that has not moved beyond the tolerance leaves the expression unedited.
    if (std::fabs(angle - EXP_ask_value_of_exp(e)) <= EQ_ask_number_tolerance()) return 0;
    // Only the measurement writes its expression.
    EXP_set_owned(e, false);
    EXP_edit_exp(OM_ask_object_tag(CM_ask_part(record->GetPart())), e, EXP_format_value(angle).str().c_str());
    // The owned mark was dropped just for the edit and goes back on here.
    EXP_set_owned(e, true);
    return 0;
}

// Reports what the measurement depends on. Each measured object is traced to the feature or body
// it belongs to.
int measureParents(FEATURE_RECORD* record, int, OM::Set* parents) {
    auto* p = static_cast<MEASURE_angle_parms*>(record->GetParms());
    for (tag_t t : {p->m_first, p->m_second}) {
        if (!t) continue;
        // The first match wins: a datum's feature, then the coordinate system owning the
        // component, then the body of a face or other topology. An object that fits none of these
        // is its own parent, as with a free curve.
        if (tag_t feature = DATUM_ask_feature_of_entity(t))
            parents->Insert(feature);
        else if (tag_t csys = DATUM_CSYS_ask_feature_of_component(t))
            parents->Insert(csys);
        else if (tag_t body = TOPOL_ask_body(FACEREF_ask_face(t) ? FACEREF_ask_face(t) : t))
            parents->Insert(body);
        else
            parents->Insert(t);
    }
    return 0;
}

int measureDelete(FEATURE_RECORD* record) {
    // A measurement whose expression is already gone is deleted without complaint.
    if (EXP_expression* e = measureExpOf(static_cast<MEASURE_angle_parms*>(record->GetParms())->m_expression)) {
        EXP_set_owned(e, false);
        // A formula that still names the value keeps it, as a plain
        // expression at the last angle measured.
        try {
            // The owned mark is cleared beforehand, so if this raises, the surviving expression is
            // already an ordinary one. The exception is swallowed and the feature's deletion goes
            // on.
            EXP_delete_exp(e);
        } catch (Error::Exception&) {
        }
    }
    return 0;
}

int measureName(FEATURE_RECORD*, TEXT_p_t* name) {
    *name = TEXT_create("Angle Measurement");
    return 0;
}

}  // namespace

struct MeasureAccess {
    static void registerClasses();
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Makes the parameter class known to the object model and attaches the feature callbacks to its
// class id.
void MeasureAccess::registerClasses() {
    using OM::HostAttribute;
    // Each entry ties an attribute id to the offset of its member. A new stored member needs an
    // entry here and a higher count in the registration below, which passes 3. The two-way flag on
    // the expression goes with the search from expression to measurement in
    // MEASURE_get_so_of_name.
    static OM::ClassAttributeStruct attrs[] = {
        HostAttribute(&MEASURE_angle_parmsClassId, &g_first, "m_first", offsetof(MEASURE_angle_parms, m_first),
                      OM::OM_TYPE_TAG, 1),
        HostAttribute(&MEASURE_angle_parmsClassId, &g_second, "m_second", offsetof(MEASURE_angle_parms, m_second),
                      OM::OM_TYPE_TAG, 1),
        HostAttribute(&MEASURE_angle_parmsClassId, &g_expression, "m_expression",
                      offsetof(MEASURE_angle_parms, m_expression), OM::OM_TYPE_TAG, 1, OM::OM_ATTR_TWO_WAY),
    };
    static OM::HostClassRegistration r("Vemo::MEASURE_angle_parms", "Vemo::FEATURE_PARMS", &MEASURE_angle_parmsClassId,
                                       OM::OM_CLASS_SUB_OBJECT, attrs, 3, &MEASURE_angle_parms::Create,
                                       [](void*) -> unsigned int { return sizeof(MEASURE_angle_parms); });
    // These calls take the class id by value, so they have to come after the registration that was
    // given its address.
    FMI_set_create_body(MEASURE_angle_parmsClassId, &measureBody);
    FMI_set_ask_parents(MEASURE_angle_parmsClassId, &measureParents);
    FMI_set_delete(MEASURE_angle_parmsClassId, &measureDelete);
    FMI_set_ask_name(MEASURE_angle_parmsClassId, &measureName);
}
#pragma GCC diagnostic pop

namespace {
// The constructor of the single static instance runs the registration during static
// initialisation, without a call from elsewhere.
struct MeasureFeaturesRegistrar {
    MeasureFeaturesRegistrar() { MeasureAccess::registerClasses(); }
} g_measureFeaturesRegistrar;
}  // namespace
}  // namespace Vemo

using namespace Vemo;

// Creates the feature together with the expression that holds its value, and returns the tag of
// the feature's record.
tag_t MEASURE_create_angle_feature(PART_part* part, tag_t first, tag_t second, int unit) {
    if (!part) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    if (unit != Exp::UNIT_ANGLE)
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "An angle is not measured in unit measure %d.", unit);
    // Measured before the partition scope and the record exist, so an object without a direction
    // raises while nothing has been created.
    const double angle = angleBetween(first, second);
    OM::PartitionScope scope(PART_ask_partition(part));
    FEATURE_RECORD* record = Modeling::CreateBuiltRecord(
        PART_ask_cm_part_of_part_p(part), MEASURE_angle_parmsClassId, "Angle measurement", [&](FEATURE_RECORD* r) {
            auto* p = static_cast<MEASURE_angle_parms*>(r->GetParms());
            EXP_expression* e = EXP_create_sys_exp_with_units_all_errors(
                OM_ask_object_tag(part), EXP_format_value(angle).str().c_str(),
                UNIT_ask_default_unit_obj_for_measure(unit));
            // Marks the expression as the measurement's own; measureBody and measureDelete lift
            // this mark before they touch it.
            EXP_set_owned(e, true);
            OM::OM_set_tag(p, g_first, first);
            OM::OM_set_tag(p, g_second, second);
            OM::OM_set_tag(p, g_expression, OM_ask_object_tag(e));
        });
    return OM_ask_object_tag(record);
}

void MEASURE_edit_angle_feature(tag_t measurement, tag_t first, tag_t second) {
    MEASURE_angle_parms* p = measureOf(measurement);
    if (!p) ERROR_raisef(__FILE__, __LINE__, MEASURE_ERR_NOT_MEASURE, "%u is no measurement.", measurement);
    // Both objects must give a direction before anything changes.
    angleBetween(first, second);
    OM::OM_set_tag(p, g_first, first);
    OM::OM_set_tag(p, g_second, second);
    // The expression keeps the old angle until the feature is updated and measureBody runs with
    // the new objects.
    FREC_mark_out_of_date(p->AskOwningRecord());
}

// Finds the measurement feature behind an expression name. Missing arguments, an unknown name and
// an expression no measurement holds all give a null tag.
tag_t MEASURE_get_so_of_name(const PART_part* part, const char* name) {
    if (!part || !name || !*name) return NULL_TAG;
    EXP_expression* e = EXP_generic_ask_exp_of_var(OM_ask_object_tag(part), name);
    if (!e) return NULL_TAG;
    // Walks from the expression back to the parameter objects that refer to it and takes the first
    // one that has an owning record.
    for (OM::Object* o : OM::OM_ask_holders(OM_ask_object_tag(e), MEASURE_angle_parmsClassId))
        if (FEATURE_RECORD* r = static_cast<MEASURE_angle_parms*>(o)->AskOwningRecord()) return OM_ask_object_tag(r);
    return NULL_TAG;
}

// Raises for a tag that is no measurement, but returns null for a measurement whose expression is
// gone.
EXP_expression* MEASURE_ask_expression(tag_t measurement) {
    MEASURE_angle_parms* p = measureOf(measurement);
    if (!p) ERROR_raisef(__FILE__, __LINE__, MEASURE_ERR_NOT_MEASURE, "%u is no measurement.", measurement);
    return measureExpOf(p->m_expression);
}
