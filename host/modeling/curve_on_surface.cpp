// Curve-on-surface features: a curve interpolated through points given on
// faces, projected along the surface normals onto the faces and joined into
// one curve of the part that keeps its tag from one build to the next.
#include <BRepAlgo_NormalProjection.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_CompCurveToBSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Surface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include <algorithm>
#include <cmath>
#include <new>

#include "../kernel/kernel_internal.h"
#include "modeling_internal.h"
#include "vemo/body_topology.h"
#include "vemo/curve_on_surface.h"
#include "vemo/datum.h"
#include "vemo/feature_slaves.h"
#include "vemo/error.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om_host.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/update.h"

namespace Vemo {

// Builds a feature curve by interpolating through points on faces, projecting the result onto a
// collector's faces and joining the projected pieces into one B-spline. The inputs live in a
// parameter object attached to the feature record, and CurveOnSurfaceAccess translates between
// that object and COS_inputs_s. COS_create and COS_edit check inputs before storing them; the
// build reads them back, checks them again and makes the geometry in kernel units. The class must
// be registered first, since the attribute ids and the build, parent and name callbacks hang on
// it.
int CURVE_ON_SURFACE_parmsClassId = 0;

CURVE_ON_SURFACE_parms::~CURVE_ON_SURFACE_parms() = default;
// The object is constructed in memory supplied by the caller, and null memory gives null instead
// of a construction.
OM::Object* CURVE_ON_SURFACE_parms::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) CURVE_ON_SURFACE_parms(classId, context) : nullptr;
}

struct CurveOnSurfaceAccess {
    static OM::AttributeId facesId, curveId, distanceId, angleId, pointFacesId, pointParamsId, degreeId,
        continuityId;
    static void registerClass();
    // A null record, a record without parameters and a record of another class all end in the same
    // error; the class test is what makes the static_cast below valid.
    static CURVE_ON_SURFACE_parms* parms(const FEATURE_RECORD* record) {
        FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
        if (!p || !OM::IsSubClass(p->GetClassId(), CURVE_ON_SURFACE_parmsClassId))
            ERROR_raise(__FILE__, __LINE__, COS_ERR_NOT_FEATURE, "The feature is no curve on surface.");
        return static_cast<CURVE_ON_SURFACE_parms*>(p);
    }
    static COS_inputs_s inputs(const CURVE_ON_SURFACE_parms* p) {
        COS_inputs_s in;
        in.faces = p->m_faces;
        in.distanceTolerance = p->m_distanceTolerance;
        in.angleTolerance = p->m_angleTolerance;
        in.fitDegree = p->m_fitDegree;
        in.fitContinuity = p->m_fitContinuity;
        // A missing face array counts as no points, which cosCheckInputs later rejects.
        const int n = p->m_pointFaces ? p->m_pointFaces->GetCount() : 0;
        for (int i = 0; i < n; ++i) {
            COS_point_s point;
            point.face = p->m_pointFaces->GetValue(i);
            // Parameters are stored as interleaved pairs: point 0 uses entries 0 and 1, point 1
            // uses entries 2 and 3. setInputs writes the same layout, so the two must change
            // together.
            point.u = p->m_pointParams->GetValue(2 * i);
            point.v = p->m_pointParams->GetValue(2 * i + 1);
            in.points.push_back(point);
        }
        return in;
    }
    static tag_t curve(const CURVE_ON_SURFACE_parms* p) { return p->m_curve; }
    static void setCurve(CURVE_ON_SURFACE_parms* p, tag_t curve) { OM::OM_set_tag(p, curveId, curve); }
    // Values are stored without any test, so callers run cosCheckInputs first.
    static void setInputs(CURVE_ON_SURFACE_parms* p, const COS_inputs_s& in) {
        OM::OM_set_tag(p, facesId, in.faces);
        OM::OM_set_double(p, distanceId, in.distanceTolerance);
        OM::OM_set_double(p, angleId, in.angleTolerance);
        OM::OM_set_int(p, degreeId, in.fitDegree);
        OM::OM_set_int(p, continuityId, in.fitContinuity);
        const int n = static_cast<int>(in.points.size());
        // Both arrays get their lengths before the loop writes by index. Three points need 3 faces
        // and 6 parameters.
        OM_set_array_length(p, pointFacesId, n);
        OM_set_array_length(p, pointParamsId, 2 * n);
        for (int i = 0; i < n; ++i) {
            p->m_pointFaces->SetOneWayTagValue(pointFacesId, i, in.points[i].face);
            p->m_pointParams->SetValue(2 * i, in.points[i].u);
            p->m_pointParams->SetValue(2 * i + 1, in.points[i].v);
        }
    }
};
OM::AttributeId CurveOnSurfaceAccess::facesId, CurveOnSurfaceAccess::curveId, CurveOnSurfaceAccess::distanceId,
    CurveOnSurfaceAccess::angleId, CurveOnSurfaceAccess::pointFacesId, CurveOnSurfaceAccess::pointParamsId,
    CurveOnSurfaceAccess::degreeId, CurveOnSurfaceAccess::continuityId;

namespace {

// Declared ahead of their bodies because registerClass takes their addresses.
int createCurveOnSurfaceBody(FEATURE_RECORD* record, int mode, int* body);
int askCurveOnSurfaceParents(FEATURE_RECORD* record, int mode, OM::Set* parents);
int askCurveOnSurfaceName(FEATURE_RECORD* record, TEXT_p_t* name);

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Describes the persistent fields to the object model by name, offset and type, and receives their
// attribute ids in the static members that setInputs and setCurve use.
void CurveOnSurfaceAccess::registerClass() {
    using OM::HostAttribute;
    using P = CURVE_ON_SURFACE_parms;
    int* id = &CURVE_ON_SURFACE_parmsClassId;
    const unsigned int tags = 0xffff0009;
    const unsigned int reals = 0xffff0006;
    static OM::ClassAttributeStruct attrs[] = {
        HostAttribute(id, &facesId, "m_faces", offsetof(P, m_faces), OM::OM_TYPE_TAG, 1),
        HostAttribute(id, &curveId, "m_curve", offsetof(P, m_curve), OM::OM_TYPE_TAG, 1),
        HostAttribute(id, &distanceId, "m_distanceTolerance", offsetof(P, m_distanceTolerance), OM::OM_TYPE_REAL, 1),
        HostAttribute(id, &angleId, "m_angleTolerance", offsetof(P, m_angleTolerance), OM::OM_TYPE_REAL, 1),
        HostAttribute(id, &pointFacesId, "m_pointFaces", offsetof(P, m_pointFaces), tags, 1, 0x200),
        HostAttribute(id, &pointParamsId, "m_pointParams", offsetof(P, m_pointParams), reals, 1, 0x200),
        HostAttribute(id, &degreeId, "m_fitDegree", offsetof(P, m_fitDegree), OM::OM_TYPE_INTEGER, 1),
        HostAttribute(id, &continuityId, "m_fitContinuity", offsetof(P, m_fitContinuity), OM::OM_TYPE_INTEGER, 1),
    };
    // The 8 is the number of entries in attrs and has to change with that table. Being static, the
    // registration object is constructed once and outlives this call.
    static OM::HostClassRegistration r("Vemo::CURVE_ON_SURFACE_parms", "Vemo::FEATURE_PARMS", id,
                                       OM::OM_CLASS_SUB_OBJECT, attrs, 8, &P::Create,
                                       [](void*) -> unsigned int { return sizeof(P); });
    // The class id is passed by value here, so these calls stand after the registration that was
    // given its address.
    FMI_set_create_body(*id, &createCurveOnSurfaceBody);
    FMI_set_ask_parents(*id, &askCurveOnSurfaceParents);
    FMI_set_ask_name(*id, &askCurveOnSurfaceName);
}
#pragma GCC diagnostic pop

namespace {

// The global instance runs registerClass during static initialisation, so no caller has to
// register the class.
struct CurveOnSurfaceRegistrar {
    CurveOnSurfaceRegistrar() { CurveOnSurfaceAccess::registerClass(); }
} g_curveOnSurfaceRegistrar;

bool cosIsCollector(tag_t tag) { return tag && Modeling::ObjectOfClass(tag, SC_collectorClassId); }

// The kernel face of a host face with its parameter box; false for anything else.
bool cosKernelFace(tag_t face, TopoDS_Face* out, double box[4]) {
    // Type, kernel entity and shape type are tested in turn, so a tag that is some other object,
    // or a face without a kernel shape, gives false rather than an error.
    int type = OBJ_TYPE_NONE, subtype = 0;
    OBJ_ask_type_and_subtype(face, &type, &subtype);
    if (type != OBJ_TYPE_SOLID_BODY || subtype != OBJ_SUBTYPE_FACE) return false;
    tag_t kernel = TOPOL_ask_kernel_entity(face);
    if (!kernel) return false;
    const TopoDS_Shape& shape = Kernel::ShapeOf("COS", kernel);
    if (shape.IsNull() || shape.ShapeType() != TopAbs_FACE) return false;
    *out = TopoDS::Face(shape);
    // The box is ordered u minimum, u maximum, v minimum, v maximum; the callers index it that
    // way.
    BRepTools::UVBounds(*out, box[0], box[1], box[2], box[3]);
    return true;
}

// Faces are measured in the work part's units, as the points handed in are.
double cosScale() { return Modeling::WorkKernelScale(); }

// The kernel point (kernel units) of a point constraint.
bool cosKernelPoint(const COS_point_s& point, gp_Pnt* out) {
    TopoDS_Face face;
    double box[4];
    if (!cosKernelFace(point.face, &face, box)) return false;
    // Point parameters are fractions of the face's parameter box, not raw surface parameters. With
    // a u range of 2 to 10, a fraction of 0.25 gives 2 + 0.25 * 8 = 4. The box ignores the trimmed
    // outline of the face.
    Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    if (surface.IsNull()) return false;
    *out = surface->Value(box[0] + point.u * (box[1] - box[0]), box[2] + point.v * (box[3] - box[2]));
    return true;
}

// Raises on the first rule that is broken and changes nothing. It runs before inputs are stored
// and again at each build, because the faces may have changed in between.
void cosCheckInputs(const COS_inputs_s& in) {
    if (!cosIsCollector(in.faces))
        ERROR_raise(__FILE__, __LINE__, COS_ERR_BAD_INPUT, "The faces of a curve on surface must be a collector.");
    if (in.points.size() < 2)
        ERROR_raisef(__FILE__, __LINE__, COS_ERR_BAD_INPUT, "A curve on surface needs two points; it has %d.",
                     static_cast<int>(in.points.size()));
    // Written as a negated comparison so that NaN is rejected along with zero and negative values.
    if (!(in.distanceTolerance > 0.0) || !(in.angleTolerance > 0.0))
        ERROR_raisef(__FILE__, __LINE__, COS_ERR_BAD_INPUT,
                     "The tolerances %g and %g of a curve on surface must be positive.", in.distanceTolerance,
                     in.angleTolerance);
    if (in.fitDegree < 1 || in.fitDegree > 14 || in.fitContinuity < 0 || in.fitContinuity > 2)
        ERROR_raisef(__FILE__, __LINE__, COS_ERR_BAD_INPUT, "The fit data %d, %d of a curve on surface are out of range.",
                     in.fitDegree, in.fitContinuity);
    for (const COS_point_s& point : in.points) {
        TopoDS_Face face;
        double box[4];
        // Both ends of the 0 to 1 range are allowed. The face and box are fetched just to prove
        // that the tag resolves to a kernel face.
        if (point.u < 0.0 || point.u > 1.0 || point.v < 0.0 || point.v > 1.0 || !cosKernelFace(point.face, &face, box))
            ERROR_raisef(__FILE__, __LINE__, COS_ERR_BAD_INPUT,
                         "The point (%g, %g) of a curve on surface lies on no face (%u).", point.u, point.v,
                         point.face);
    }
}

// The default case stands for 2, since cosCheckInputs limits the value to 0 through 2.
GeomAbs_Shape cosContinuity(int continuity) {
    switch (continuity) {
        case 0: return GeomAbs_C0;
        case 1: return GeomAbs_C1;
        default: return GeomAbs_C2;
    }
}

// A projected piece as a B-spline running with the interpolated curve.
struct CosPiece {
    Handle(Geom_BSplineCurve) curve;
    double key = 0.0;  // parameter on the interpolated curve of its start
};

// The curve through the points, on the faces, as one B-spline (kernel units).
Handle(Geom_BSplineCurve) cosBuildCurve(const COS_inputs_s& in, double scale) {
    // The tolerance is given in part units while all geometry below is in kernel units. With a
    // scale of 0.001, a tolerance of 0.01 becomes 0.00001.
    const double tolerance = in.distanceTolerance * scale;
    Handle(TColgp_HArray1OfPnt) points = new TColgp_HArray1OfPnt(1, static_cast<int>(in.points.size()));
    for (std::size_t i = 0; i < in.points.size(); ++i) {
        gp_Pnt p;
        // Relies on cosCheckInputs having resolved every point's face beforehand; the result is
        // not tested here.
        cosKernelPoint(in.points[i], &p);
        // The array counts from 1, so Value(i) is the previous point: at i = 1 it reads entry 1,
        // which holds points[0]. The interpolation needs neighbouring points to be distinct. Just
        // neighbours are compared, so the last point may coincide with the first.
        if (i > 0 && p.Distance(points->Value(static_cast<int>(i))) <= tolerance)
            ERROR_raisef(__FILE__, __LINE__, COS_ERR_BAD_INPUT,
                         "Points %d and %d of a curve on surface coincide.", static_cast<int>(i), static_cast<int>(i + 1));
        points->SetValue(static_cast<int>(i + 1), p);
    }
    // Standard_False asks for a curve that is not periodic, even where the first and last points
    // meet.
    GeomAPI_Interpolate interpolate(points, Standard_False, tolerance);
    interpolate.Perform();
    if (!interpolate.IsDone())
        ERROR_raise(__FILE__, __LINE__, COS_ERR_FAILED, "No curve could be interpolated through the points.");
    Handle(Geom_BSplineCurve) through = interpolate.Curve();

    BRep_Builder builder;
    TopoDS_Compound faces;
    builder.MakeCompound(faces);
    // Faces that do not resolve to a kernel face are skipped. If that leaves part of the curve
    // uncovered, the gap test or the empty test below reports it.
    for (tag_t face : SC_ask_faces(in.faces)) {
        TopoDS_Face f;
        double box[4];
        if (cosKernelFace(face, &f, box)) builder.Add(faces, f);
    }
    BRepAlgo_NormalProjection projection(faces);
    projection.Add(BRepBuilderAPI_MakeEdge(through).Edge());
    // These settings must precede Build. The arguments are the 3D tolerance, the 2D tolerance, the
    // continuity, the highest degree and the highest number of segments.
    projection.SetParams(tolerance, 1e-7, cosContinuity(in.fitContinuity), in.fitDegree, 16);
    projection.Compute3d(Standard_True);
    projection.SetLimit(Standard_True);
    projection.Build();
    if (!projection.IsDone())
        ERROR_raise(__FILE__, __LINE__, COS_ERR_FAILED, "The curve could not be projected onto the faces.");

    std::vector<CosPiece> pieces;
    GeomAPI_ProjectPointOnCurve onThrough;
    // The projection gives an edge for each stretch on a face, in no order that can be relied on,
    // so each piece is placed by its position along the interpolated curve.
    for (TopExp_Explorer ex(projection.Projection(), TopAbs_EDGE); ex.More(); ex.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
        double first = 0.0, last = 0.0;
        Handle(Geom_Curve) c = BRep_Tool::Curve(edge, first, last);
        if (c.IsNull() || last - first <= 0.0) continue;
        // The edge may use just a part of its underlying curve, so the curve is trimmed to the
        // edge's range before conversion.
        Handle(Geom_BSplineCurve) b =
            GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(c, first, last));
        if (b.IsNull()) continue;
        onThrough.Init(b->StartPoint(), through);
        // If no perpendicular foot is found, the start falls back to 0 and the end to the start's
        // key, so a missing end foot does not cause a reversal.
        double keyStart = onThrough.NbPoints() ? onThrough.LowerDistanceParameter() : 0.0;
        onThrough.Init(b->EndPoint(), through);
        double keyEnd = onThrough.NbPoints() ? onThrough.LowerDistanceParameter() : keyStart;
        // A piece that runs against the interpolated curve is turned round. If its start lies
        // nearest parameter 0.8 and its end nearest 0.3, it is reversed and gets the key 0.3. The
        // joining loop needs this, as it compares the end of one piece with the start of the next.
        if (keyEnd < keyStart) {
            b->Reverse();
            std::swap(keyStart, keyEnd);
        }
        pieces.push_back({b, keyStart});
    }
    if (pieces.empty())
        ERROR_raise(__FILE__, __LINE__, COS_ERR_FAILED, "The curve does not project onto the faces.");
    std::sort(pieces.begin(), pieces.end(), [](const CosPiece& a, const CosPiece& b) { return a.key < b.key; });
    GeomConvert_CompCurveToBSplineCurve joined(pieces[0].curve);
    // The angle tolerance is given in degrees, while gp_Vec::Angle returns radians: 0.5 degrees
    // becomes about 0.0087.
    const double angle = in.angleTolerance * M_PI / 180.0;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        gp_Pnt end, start;
        gp_Vec endTangent, startTangent;
        Handle(Geom_BSplineCurve) so_far = joined.BSplineCurve();
        // The joined curve is fetched anew on each pass, so the comparison uses the end of the
        // last piece added.
        so_far->D1(so_far->LastParameter(), end, endTangent);
        pieces[i].curve->D1(pieces[i].curve->FirstParameter(), start, startTangent);
        if (end.Distance(start) > tolerance)
            ERROR_raise(__FILE__, __LINE__, COS_ERR_FAILED, "The curve on the faces has a gap.");
        // Angle raises an exception for a vector of zero length, so the magnitudes are tested
        // first and a vanishing tangent skips the corner test.
        if (endTangent.Magnitude() > 0.0 && startTangent.Magnitude() > 0.0 && endTangent.Angle(startTangent) > angle)
            ERROR_raise(__FILE__, __LINE__, COS_ERR_FAILED, "The curve on the faces breaks at a corner.");
        // Standard_True attaches the piece at the end of the curve when it would fit at either
        // side, as happens with the last piece of a closed curve.
        if (!joined.Add(pieces[i].curve, tolerance, Standard_True))
            ERROR_raise(__FILE__, __LINE__, COS_ERR_FAILED, "The pieces of the curve on the faces do not join.");
    }
    return joined.BSplineCurve();
}

// Build callback, also called directly by COS_edit. The feature yields a curve and no body, so
// body is set to 0. Failures are raised, and the return value is 0.
int createCurveOnSurfaceBody(FEATURE_RECORD* record, int, int* body) {
    *body = 0;
    CURVE_ON_SURFACE_parms* p = CurveOnSurfaceAccess::parms(record);
    COS_inputs_s in = CurveOnSurfaceAccess::inputs(p);
    cosCheckInputs(in);
    // The scale comes from the part that owns the record, not from the work part, so a build does
    // not depend on which part is being worked in.
    const double scale = PART_ask_kernel_scale(CM_ask_part(record->GetPart()));
    Handle(Geom_BSplineCurve) curve;
    try {
        curve = cosBuildCurve(in, scale);
    } catch (const Standard_Failure& e) {
        // Kernel exceptions are turned into the feature's own error code, keeping the kernel's
        // message.
        ERROR_raisef(__FILE__, __LINE__, COS_ERR_FAILED, "The kernel could not make the curve on the faces: %s",
                     e.GetMessageString());
    }
    double interval[2] = {curve->FirstParameter(), curve->LastParameter()};
    tag_t made = CURVE_create_from_kernel(Kernel::CreateCurve(curve), interval);
    tag_t old = CurveOnSurfaceAccess::curve(p);
    if (old && CURVE_is_curve(old)) {
        // The curve keeps its tag, and with it its attributes and layer.
        CURVE_edit_geometry(old, made);
        // The existing curve has taken over the new geometry, so the temporary object that carried
        // it is removed.
        OM_delete_object(TAG_ask_pointer_of_tag(made));
    } else {
        // Reached on the first build, or when the stored tag no longer names a curve. Storing the
        // tag is what lets the next build edit this curve instead of making another.
        CM_associate_curve_with_feature(made, record);
        CurveOnSurfaceAccess::setCurve(p, made);
    }
    return 0;
}

// Reports the bodies the feature depends on: those named by the collector's rules, those owning
// its faces and those owning the points' faces. Point faces count separately because they need not
// belong to the collector.
int askCurveOnSurfaceParents(FEATURE_RECORD* record, int, OM::Set* parents) {
    CURVE_ON_SURFACE_parms* p = CurveOnSurfaceAccess::parms(record);
    COS_inputs_s in = CurveOnSurfaceAccess::inputs(p);
    if (cosIsCollector(in.faces)) {
        for (tag_t body : SC_ask_rule_bodies(in.faces)) parents->Insert(body);
        for (tag_t face : SC_ask_faces(in.faces))
            if (tag_t b = TOPOL_ask_body(face)) parents->Insert(b);
    }
    // Faces that are null or no longer alive are passed over, so parents can still be listed when
    // the inputs would fail a build.
    for (const COS_point_s& point : in.points)
        if (point.face && OBJ_is_alive(point.face))
            if (tag_t b = TOPOL_ask_body(point.face)) parents->Insert(b);
    return 0;
}

int askCurveOnSurfaceName(FEATURE_RECORD*, TEXT_p_t* name) {
    *name = TEXT_create("Curve on Surface");
    return 0;
}

}  // namespace
}  // namespace Vemo

using Vemo::CurveOnSurfaceAccess;

// Inputs are checked before the record is made, so bad input leaves no record behind. They are
// stored before the record is applied, so that a build finds them.
FEATURE_RECORD* COS_create(Vemo::CM_part* part, const COS_inputs_s& inputs) {
    if (!part) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    Vemo::cosCheckInputs(inputs);
    FEATURE_RECORD* record = nullptr;
    int rc = CM_create_frec(part, Vemo::CURVE_ON_SURFACE_parmsClassId, &record);
    // A return code of zero with no record is also a failure and is reported as an internal error.
    if (rc || !record) ERROR_raise(__FILE__, __LINE__, rc ? rc : ERROR_INTERNAL, "No curve-on-surface record was made.");
    CurveOnSurfaceAccess::setInputs(CurveOnSurfaceAccess::parms(record), inputs);
    CM_include_frec(record, true);
    if (int code = CM_apply_frec(record, true)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    return record;
}

// Replaces all inputs and rebuilds at once. The checks come first, so rejected input leaves the
// stored values as they were.
void COS_edit(FEATURE_RECORD* record, const COS_inputs_s& inputs) {
    Vemo::CURVE_ON_SURFACE_parms* p = CurveOnSurfaceAccess::parms(record);
    Vemo::cosCheckInputs(inputs);
    // Read before setInputs overwrites the tag, which is needed afterwards to find the replaced
    // collector.
    tag_t oldFaces = CurveOnSurfaceAccess::inputs(p).faces;
    CurveOnSurfaceAccess::setInputs(p, inputs);
    // The feature disposes of its former collector, so a caller must not go on using it after
    // passing a different one. Passing the same collector again keeps it. Deletion follows the
    // store, so the parameters no longer refer to it by then.
    if (oldFaces && oldFaces != inputs.faces)
        if (Vemo::OM::Object* o = Vemo::OM::TAG_ask_pointer_of_tag(oldFaces)) Vemo::OM::OM_delete_object(o);
    int body = 0;
    Vemo::createCurveOnSurfaceBody(record, FREC_BUILD_PHASE_RECREATE, &body);
}

COS_inputs_s COS_ask(const FEATURE_RECORD* record) {
    return CurveOnSurfaceAccess::inputs(CurveOnSurfaceAccess::parms(record));
}

// Makes the same class test as parms, but answers false where parms raises, so it can be asked of
// any record, null included.
bool COS_is_feature(const FEATURE_RECORD* record) {
    Vemo::FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p && Vemo::OM::IsSubClass(p->GetClassId(), Vemo::CURVE_ON_SURFACE_parmsClassId);
}

tag_t COS_ask_curve(const FEATURE_RECORD* record) {
    return CurveOnSurfaceAccess::curve(CurveOnSurfaceAccess::parms(record));
}

// Converts a face point to a position in the work part's units. The fractions are not
// range-checked here, and position is left untouched when the result is false.
bool COS_ask_point_position(const COS_point_s& point, double position[3]) {
    gp_Pnt p;
    if (!Vemo::cosKernelPoint(point, &p)) return false;
    const double scale = Vemo::cosScale();
    position[0] = p.X() / scale;
    position[1] = p.Y() / scale;
    position[2] = p.Z() / scale;
    return true;
}

// The inverse of COS_ask_point_position: finds the nearest foot of the position within the face's
// parameter box. When the result is false, point is left untouched.
bool COS_ask_point_on_face(tag_t face, const double position[3], COS_point_s* point) {
    TopoDS_Face f;
    double box[4];
    if (!Vemo::cosKernelFace(face, &f, box)) return false;
    const double scale = Vemo::cosScale();
    Handle(Geom_Surface) surface = BRep_Tool::Surface(f);
    if (surface.IsNull()) return false;
    GeomAPI_ProjectPointOnSurf onSurface(gp_Pnt(position[0] * scale, position[1] * scale, position[2] * scale), surface,
                                         box[0], box[1], box[2], box[3]);
    if (!onSurface.NbPoints()) return false;
    double u = 0.0, v = 0.0;
    onSurface.LowerDistanceParameters(u, v);
    point->face = face;
    // Turns the surface parameter back into a fraction: 4 in a range of 2 to 10 gives 0.25.
    // Clamping keeps rounding at the borders from producing a value that cosCheckInputs would
    // refuse, and a range of zero width gives 0 instead of a division by zero.
    point->u = box[1] > box[0] ? std::clamp((u - box[0]) / (box[1] - box[0]), 0.0, 1.0) : 0.0;
    point->v = box[3] > box[2] ? std::clamp((v - box[2]) / (box[3] - box[2]), 0.0, 1.0) : 0.0;
    return true;
}
