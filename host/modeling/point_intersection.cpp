// Intersection points and datum planes through a point along a direction,
// as features that follow their inputs.
#include "vemo/point_intersection.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <Geom_Curve.hxx>
#include <Standard_Failure.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <new>

#include "../kernel/kernel_internal.h"
#include "datum_internal.h"
#include "feature_curves_internal.h"
#include "modeling_internal.h"
#include "vemo/body_topology.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/feature_body.h"
#include "vemo/om_host.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/text.h"

namespace Vemo {

// Makes two kinds of feature that are rebuilt from their inputs: a point where a surface and a
// curve or two curves meet, and a datum plane standing on a point. The create functions check the
// inputs, make the point or plane object, store the tags in a new record and apply it. On a
// rebuild the callbacks read these tags back, compute the new place and move the same object, so
// its tag stays valid for whatever uses it. The parents callbacks name the objects each feature
// depends on. Both classes are registered by a static object as the program loads.
class POINTX_parms : public FEATURE_PARMS {
public:
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) POINTX_parms(classId, context) : nullptr;
    }

protected:
    POINTX_parms(int classId, void* context) : FEATURE_PARMS(classId, context) {}
    ~POINTX_parms() override = default;

private:
    friend struct PointIntersectionAccess;
    tag_t m_first = NULL_TAG;   // a face, datum plane, edge or curve
    tag_t m_second = NULL_TAG;  // an edge or curve
    tag_t m_point = NULL_TAG;   // the point the feature keeps
};

// A datum plane feature whose plane stands on a point: the plane's own
// record, so that whatever takes the plane depends on this feature.
class DPLANE_PD_parms : public DATUM_PLANE_parms {
public:
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) DPLANE_PD_parms(classId, context) : nullptr;
    }

protected:
    DPLANE_PD_parms(int classId, void* context) : DATUM_PLANE_parms(classId, context) {}
    ~DPLANE_PD_parms() override = default;

private:
    friend struct PointIntersectionAccess;
    // Read at each build to place the plane. The plane's direction is not kept here; it lives only
    // in the plane object itself.
    tag_t m_point = NULL_TAG;
    // Stays null for a point that no intersection feature keeps; planeParents then reports no
    // parent.
    tag_t m_pointFeature = NULL_TAG;  // the record keeping the point, when one does
};

int POINTX_parmsClassId = 0;
int DPLANE_PD_parmsClassId = 0;

struct PointIntersectionAccess {
    static OM::AttributeId firstId, secondId, pointId, planePointId, planePointFeatureId;
    static void registerClasses();
    static POINTX_parms* pointParms(const FEATURE_RECORD* record) {
        FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
        // A subclass test rather than an equal id, so records of classes derived from this one are
        // accepted too. A null record or null parameters raise the same error.
        if (!p || !OM::IsSubClass(p->GetClassId(), POINTX_parmsClassId))
            ERROR_raise(__FILE__, __LINE__, POINTX_ERR_NOT_FEATURE, "The feature is no intersection point.");
        return static_cast<POINTX_parms*>(p);
    }
    static DPLANE_PD_parms* planeParms(const FEATURE_RECORD* record) {
        FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
        if (!p || !OM::IsSubClass(p->GetClassId(), DPLANE_PD_parmsClassId))
            ERROR_raise(__FILE__, __LINE__, POINTX_ERR_NOT_FEATURE, "The feature is no point-direction datum plane.");
        return static_cast<DPLANE_PD_parms*>(p);
    }
    static tag_t first(const POINTX_parms* p) { return p->m_first; }
    static tag_t second(const POINTX_parms* p) { return p->m_second; }
    static tag_t point(const POINTX_parms* p) { return p->m_point; }
    static tag_t point(const DPLANE_PD_parms* p) { return p->m_point; }
    static tag_t pointFeature(const DPLANE_PD_parms* p) { return p->m_pointFeature; }
    // All three tags are written through their attribute ids, which registerClasses hands to the
    // attribute tables, so this works only after registration.
    static void set(POINTX_parms* p, tag_t first, tag_t second, tag_t point) {
        OM::OM_set_tag(p, firstId, first);
        OM::OM_set_tag(p, secondId, second);
        OM::OM_set_tag(p, pointId, point);
    }
    static void set(DPLANE_PD_parms* p, tag_t point, tag_t pointFeature) {
        OM::OM_set_tag(p, planePointId, point);
        OM::OM_set_tag(p, planePointFeatureId, pointFeature);
    }
};
OM::AttributeId PointIntersectionAccess::firstId, PointIntersectionAccess::secondId, PointIntersectionAccess::pointId,
    PointIntersectionAccess::planePointId, PointIntersectionAccess::planePointFeatureId;

namespace {

bool isDatumPlane(tag_t tag) {
    double o[3], n[3];
    // Only the answer matters here: DPLANE_ask returns false for a tag that is no datum plane, and
    // the origin and normal are thrown away.
    return DPLANE_ask(tag, o, n);
}
bool isHostTopol(tag_t tag, int kernelClass) { return tag && Modeling::IsHostTopol(tag, kernelClass); }
bool isSurface(tag_t tag) { return isDatumPlane(tag) || isHostTopol(tag, QG_CLASS_face); }
bool isCurve(tag_t tag) { return CURVE_is_curve(tag) || isHostTopol(tag, QG_CLASS_edge); }

// The kernel shape of an input, in metres. A datum plane stands for its
// whole plane: a face far larger than any ship.
TopoDS_Shape shapeOf(tag_t input, double scale) {
    double o[3], n[3];
    if (DPLANE_ask(input, o, n)) {
        // Only the origin is scaled, since a direction has no length unit. With a scale of 0.001,
        // an origin at x = 2500 becomes 2.5.
        gp_Pln plane(gp_Pnt(o[0] * scale, o[1] * scale, o[2] * scale), gp_Dir(n[0], n[1], n[2]));
        // The bounds are in metres and run 10 km each way from the plane's origin, so a curve that
        // crosses the plane farther out than that is not found.
        return BRepBuilderAPI_MakeFace(plane, -1e4, 1e4, -1e4, 1e4).Face();
    }
    if (CURVE_is_curve(input)) {
        // The edge is cut to the curve's own interval, so a crossing on the extension of the curve
        // beyond its ends does not count as a meeting.
        double interval[2];
        CURVE_ask_interval(input, interval);
        Handle(Geom_Curve) curve = Kernel::CurveOf(__func__, CURVE_ask_kernel_curve(input));
        return BRepBuilderAPI_MakeEdge(curve, interval[0], interval[1]).Edge();
    }
    // What is left is a host face or edge. One without a kernel entity raises here, before the
    // kernel is asked for its shape.
    tag_t kernel = TOPOL_ask_kernel_entity(input);
    if (!kernel)
        ERROR_raisef(__FILE__, __LINE__, POINTX_ERR_NO_INTERSECTION, "Object %u has no geometry to intersect.", input);
    return Kernel::ShapeOf(__func__, kernel);
}

// Where the two inputs meet, in part units.
void meet(tag_t first, tag_t second, PART_part* part, double position[3]) {
    const double scale = PART_ask_kernel_scale(part);
    // The shapes are in metres, so the tolerance, given in part units, is scaled to match before
    // it is compared with the distance.
    const double tolerance = MODL_ask_distance_tolerance() * scale;
    try {
        BRepExtrema_DistShapeShape distance(shapeOf(first, scale), shapeOf(second, scale));
        if (!distance.IsDone() || distance.NbSolution() < 1 || distance.Value() > tolerance)
            ERROR_raisef(__FILE__, __LINE__, POINTX_ERR_NO_INTERSECTION, "Objects %u and %u do not meet.", first,
                         second);
        // Solutions count from 1. When the inputs meet in several places only the first one
        // reported is used, so the choice among them is the kernel's.
        const gp_Pnt a = distance.PointOnShape1(1), b = distance.PointOnShape2(1);
        // Takes the middle of the two nearest points, which may differ within the tolerance, and
        // turns it back into part units. With a scale of 0.001, x values of 1.25000 and 1.25001
        // give 1250.005.
        position[0] = (a.X() + b.X()) / 2 / scale;
        position[1] = (a.Y() + b.Y()) / 2 / scale;
        position[2] = (a.Z() + b.Z()) / 2 / scale;
    } catch (const Standard_Failure& e) {
        // A failure inside the kernel is raised with the same code as inputs that do not meet;
        // only the text tells the two apart.
        ERROR_raisef(__FILE__, __LINE__, POINTX_ERR_NO_INTERSECTION, "Objects %u and %u cannot be intersected: %s",
                     first, second, e.GetMessageString());
    }
}

// Moves the point the feature already has instead of making a new one, so its tag survives the
// build. If the inputs no longer meet, meet raises before the move and the point stays at its last
// position.
int buildPoint(FEATURE_RECORD* record, int, int* body) {
    *body = 0;
    POINTX_parms* p = PointIntersectionAccess::pointParms(record);
    double at[3];
    meet(PointIntersectionAccess::first(p), PointIntersectionAccess::second(p), CM_ask_part(record->GetPart()), at);
    POINT_set_position(PointIntersectionAccess::point(p), at);
    return 0;
}

// A face or an edge depends on its body, a datum plane on its feature, a
// curve on the feature that made it.
void insertParent(tag_t input, OM::Set* parents) {
    // A null input adds no parent.
    if (!input) return;
    if (isDatumPlane(input)) {
        tag_t feature = DATUM_ask_feature_of_entity(input);
        // A plane that belongs to no feature is its own parent, so a change to it can still reach
        // this feature.
        parents->Insert(feature ? feature : input);
    } else if (CURVE_is_curve(input)) {
        FEATURE_RECORD* feature = CM_ask_feature_of_curve(input);
        // The set holds tags, so the record found for the curve is turned into its tag first. A
        // curve that no feature made stands for itself.
        parents->Insert(feature ? OM_ask_object_tag(feature) : input);
    } else if (tag_t body = TOPOL_ask_body(input)) {
        // A face or edge without a body adds nothing to the set.
        parents->Insert(body);
    }
}

int pointParents(FEATURE_RECORD* record, int, OM::Set* parents) {
    POINTX_parms* p = PointIntersectionAccess::pointParms(record);
    insertParent(PointIntersectionAccess::first(p), parents);
    insertParent(PointIntersectionAccess::second(p), parents);
    return 0;
}

int deleteIntersectionPoint(FEATURE_RECORD* record) {
    // The point was made by createPoint for this feature alone, so it is deleted with it. The two
    // inputs are left as they are.
    Modeling::DeleteLiveObjects({PointIntersectionAccess::point(PointIntersectionAccess::pointParms(record))});
    return 0;
}

int pointName(FEATURE_RECORD*, TEXT_p_t* name) {
    *name = TEXT_create("Intersection Point");
    return 0;
}

int buildPlane(FEATURE_RECORD* record, int, int* body) {
    *body = 0;
    DPLANE_PD_parms* p = PointIntersectionAccess::planeParms(record);
    double at[3], matrix[9];
    // The point's position is read afresh at each build, which is how the plane follows a point
    // that has moved. A point that no longer answers stops the build with an error.
    if (!POINT_ask(PointIntersectionAccess::point(p), at))
        ERROR_raisef(__FILE__, __LINE__, POINTX_ERR_BAD_INPUT, "The point of datum plane feature %u is gone.",
                     OM_ask_object_tag(record));
    // The plane's present matrix is read and given back unchanged, so only the origin moves. A
    // direction set at creation or edited later on the plane therefore survives the rebuild.
    DPLANE_ask_matrix(p->GetPlane(), matrix);
    DPLANE_edit(p->GetPlane(), at, matrix);
    return 0;
}

int planeParents(FEATURE_RECORD* record, int, OM::Set* parents) {
    DPLANE_PD_parms* p = PointIntersectionAccess::planeParms(record);
    // The parent is the feature that keeps the point, not the point itself, so the point is
    // rebuilt before the plane reads it.
    if (tag_t feature = PointIntersectionAccess::pointFeature(p)) parents->Insert(feature);
    return 0;
}

int planeName(FEATURE_RECORD*, TEXT_p_t* name) {
    *name = TEXT_create("Datum Plane");
    return 0;
}

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void PointIntersectionAccess::registerClasses() {
    using OM::HostAttribute;
    int* pid = &POINTX_parmsClassId;
    int* did = &DPLANE_PD_parmsClassId;
    // The attribute tables are static because the registrations, which are static too, are given
    // pointers to them. Each count passed below, 3 and 2, must match the entries of its table.
    static OM::ClassAttributeStruct pointAttrs[] = {
        HostAttribute(pid, &firstId, "m_first", offsetof(POINTX_parms, m_first), OM::OM_TYPE_TAG, 1),
        HostAttribute(pid, &secondId, "m_second", offsetof(POINTX_parms, m_second), OM::OM_TYPE_TAG, 1),
        HostAttribute(pid, &pointId, "m_point", offsetof(POINTX_parms, m_point), OM::OM_TYPE_TAG, 1),
    };
    static OM::ClassAttributeStruct planeAttrs[] = {
        HostAttribute(did, &planePointId, "m_point", offsetof(DPLANE_PD_parms, m_point), OM::OM_TYPE_TAG, 1),
        HostAttribute(did, &planePointFeatureId, "m_pointFeature", offsetof(DPLANE_PD_parms, m_pointFeature),
                      OM::OM_TYPE_TAG, 1),
    };
    static OM::HostClassRegistration r1("Vemo::POINTX_parms", "Vemo::FEATURE_PARMS", pid, OM::OM_CLASS_SUB_OBJECT,
                                        pointAttrs, 3, &POINTX_parms::Create,
                                        [](void*) -> unsigned int { return sizeof(POINTX_parms); });
    // Registered as a subclass of the datum plane parameters, matching the C++ base class, so code
    // that tests for a datum plane feature by class accepts this one.
    static OM::HostClassRegistration r2("Vemo::DPLANE_PD_parms", "Vemo::DATUM_PLANE_parms", did,
                                        OM::OM_CLASS_SUB_OBJECT, planeAttrs, 2, &DPLANE_PD_parms::Create,
                                        [](void*) -> unsigned int { return sizeof(DPLANE_PD_parms); });
    // The callbacks are set only now, because the ids they are keyed by are handed to the two
    // registrations above.
    FMI_set_create_body(*pid, &buildPoint);
    FMI_set_ask_parents(*pid, &pointParents);
    FMI_set_delete(*pid, &deleteIntersectionPoint);
    FMI_set_ask_name(*pid, &pointName);
    FMI_set_create_body(*did, &buildPlane);
    FMI_set_ask_parents(*did, &planeParents);
    FMI_set_ask_name(*did, &planeName);
}
#pragma GCC diagnostic pop

namespace {

struct PointIntersectionRegistrar {
    PointIntersectionRegistrar() { PointIntersectionAccess::registerClasses(); }
} g_pointIntersectionRegistrar;

// Rejects a null part and an input from another part. Both create paths rely on it for the null
// test, so it must run before they use the part.
void checkPart(CM_part* part, tag_t input) {
    if (!part) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    if (PART_ask_part_of_object(input) != CM_ask_part(part))
        ERROR_raisef(__FILE__, __LINE__, POINTX_ERR_BAD_INPUT, "Object %u is not of the feature's part.", input);
}

FEATURE_RECORD* createPoint(CM_part* part, tag_t first, tag_t second) {
    checkPart(part, first);
    checkPart(part, second);
    double at[3];
    // Computed before anything is made, so inputs that do not meet raise here and leave no record
    // or point behind.
    meet(first, second, CM_ask_part(part), at);
    FEATURE_RECORD* record = nullptr;
    int rc = CM_create_frec(part, POINTX_parmsClassId, &record);
    if (rc || !record) ERROR_raise(__FILE__, __LINE__, rc ? rc : ERROR_INTERNAL, "No intersection point was made.");
    tag_t point = NULL_TAG;
    {
        // The scope makes the part's partition current while the point is created, and ends with
        // the block, before the record is filled.
        OM::PartitionScope scope(PART_ask_partition(CM_ask_part(part)));
        point = POINT_create(at);
    }
    // The inputs and the point must be in the record before it is applied, since buildPoint and
    // pointParents read them from there.
    PointIntersectionAccess::set(PointIntersectionAccess::pointParms(record), first, second, point);
    CM_include_frec(record, true);
    if (int code = CM_apply_frec(record, true)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    return record;
}

}  // namespace
}  // namespace Vemo

using Vemo::PointIntersectionAccess;

FEATURE_RECORD* POINT_create_surface_curve(Vemo::CM_part* part, tag_t surface, tag_t curve) {
    // The order matters: the first must be a datum plane or a face, the second a curve or an edge.
    // Swapped arguments are rejected, not reordered.
    if (!Vemo::isSurface(surface) || !Vemo::isCurve(curve))
        ERROR_raisef(__FILE__, __LINE__, POINTX_ERR_BAD_INPUT, "Objects %u and %u are no surface and curve.", surface,
                     curve);
    return Vemo::createPoint(part, surface, curve);
}

FEATURE_RECORD* POINT_create_two_curves(Vemo::CM_part* part, tag_t curve1, tag_t curve2) {
    if (!Vemo::isCurve(curve1) || !Vemo::isCurve(curve2))
        ERROR_raisef(__FILE__, __LINE__, POINTX_ERR_BAD_INPUT, "Objects %u and %u are no curves.", curve1, curve2);
    return Vemo::createPoint(part, curve1, curve2);
}

tag_t POINTX_ask_point(const FEATURE_RECORD* record) {
    return PointIntersectionAccess::point(PointIntersectionAccess::pointParms(record));
}

// The tags come back in the order they were given at creation, so for a point made from a surface
// and a curve the surface is inputs[0].
void POINTX_ask_inputs(const FEATURE_RECORD* record, tag_t inputs[2]) {
    Vemo::POINTX_parms* p = PointIntersectionAccess::pointParms(record);
    inputs[0] = PointIntersectionAccess::first(p);
    inputs[1] = PointIntersectionAccess::second(p);
}

// Answers false where pointParms would raise, so it can filter a mixed list of records before
// POINTX_ask_point is called on them.
bool POINTX_is_intersection_point(const FEATURE_RECORD* record) {
    Vemo::FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p && Vemo::OM::IsSubClass(p->GetClassId(), Vemo::POINTX_parmsClassId);
}

FEATURE_RECORD* DPLANE_create_point_direction(Vemo::CM_part* part, tag_t point, const double direction[3]) {
    using namespace Vemo;
    double at[3];
    // A null direction gets length 0 and so fails the next test, together with a zero vector.
    const double length = direction ? std::sqrt(Modeling::Dot(direction, direction)) : 0.0;
    // Written as a negated comparison so that a NaN length is refused as well; length <= 1e-12
    // would let it through.
    if (!POINT_ask(point, at) || !(length > 1e-12))
        ERROR_raisef(__FILE__, __LINE__, POINTX_ERR_BAD_INPUT, "No datum plane stands on point %u along that direction.",
                     point);
    checkPart(part, point);
    // The record that keeps the point, when one does, is the plane's parent.
    tag_t pointFeature = NULL_TAG;
    // The class test guards POINTX_ask_point, which raises for other features. The loop does not
    // stop at a match, so if several records kept the point the last one would become the parent.
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(part))
        if (POINTX_is_intersection_point(r) && POINTX_ask_point(r) == point) pointFeature = OM_ask_object_tag(r);
    tag_t plane = NULL_TAG;
    {
        OM::PartitionScope scope(PART_ask_partition(CM_ask_part(part)));
        plane = DPLANE_create(at, direction);
    }
    FEATURE_RECORD* record = nullptr;
    int rc = CM_create_frec(part, DPLANE_PD_parmsClassId, &record);
    if (rc || !record) {
        // No record refers to the plane yet, so it would be left in the part with no feature to
        // delete it; it is removed before the error is raised.
        OM_delete_object(TAG_ask_pointer_of_tag(plane));
        ERROR_raise(__FILE__, __LINE__, rc ? rc : ERROR_INTERNAL, "No datum plane feature was made.");
    }
    // The plane and the point must both be stored before the record is applied, because buildPlane
    // takes the plane from GetPlane and the position from the point.
    Modeling::SetDatumPlaneOfParms(record->GetParms(), plane);
    PointIntersectionAccess::set(PointIntersectionAccess::planeParms(record), point, pointFeature);
    CM_include_frec(record, true);
    if (int code = CM_apply_frec(record, true)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    return record;
}

tag_t DPLANE_ask_point_direction_plane(const FEATURE_RECORD* record) {
    return PointIntersectionAccess::planeParms(record)->GetPlane();
}

bool DPLANE_is_point_direction(const FEATURE_RECORD* record) {
    Vemo::FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p && Vemo::OM::IsSubClass(p->GetClassId(), Vemo::DPLANE_PD_parmsClassId);
}
