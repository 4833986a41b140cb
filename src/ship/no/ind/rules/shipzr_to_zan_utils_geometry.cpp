// Rule-callable geometry queries: datum data, faces' parameter boxes and
// surface points, the faces and edges of bodies, features, faces and edges,
// holes, non-aligned boxes, the pieces of split edges, points along curves,
// clashes, plate thickness and the heel point of two planes.
//
// Faces and edges are handed to rules as the host's face and edge objects;
// face and edge references handed in are followed to the face or edge they
// name.
#include <cmath>
#include <memory>
#include <vector>

#include "ship/no/ind/core/Ship_SmFreeGuard.h"
#include "ship/no/ind/core/ship_utils_contact.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/rules/shipzr_to_zan_utils_frame.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "vemo/body_topology.h"
#include "vemo/curve_eval.h"
#include "vemo/curve_join.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/klink.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/surface_props.h"
#include "vemo/update.h"

using namespace Vemo;
namespace ZrCall = Vemo::Ship::ZrCall;
namespace Units = Vemo::Ship::Units;

namespace {

// typeOf hands out this value itself for plane objects, without asking the host, and the switches
// in planeData and SHIPZR_get_datum_params compare it beside the OBJ_TYPE_ constants, so it must
// differ from those they list.
enum { kTypePlane = 46 };

// The type of an object as the queries tell objects apart: plane objects,
// datum planes, points, features, and the host's types otherwise.
int typeOf(tag_t object, int* subtype = nullptr) {
    // Both stay 0 unless the last branch below asks the host, so a plane object or a feature comes
    // back with subtype 0.
    int type = 0, sub = 0;
    OM::Object* o = object ? TAG_ask_pointer_of_tag(object) : nullptr;
    if (o && OM::IsSubClass(o->GetClassId(), PLANEClassId))
        type = kTypePlane;
    else if (ZrCall::IsFeature(object))
        type = OBJ_TYPE_FEATURE;
    else
        OBJ_ask_type_and_subtype(object, &type, &sub);
    if (subtype) *subtype = sub;
    return type;
}

// A class id of 0 means no class was found, and is turned down before the class tree is asked.
bool geometryIsClass(int classId, int superId) { return classId && OM::IsSubClass(classId, superId); }

// A point and normal of a datum plane or plane object (after the feature
// step); false for anything else.
bool planeData(tag_t object, double point[3], double normal[3]) {
    // The feature step comes first, so that a datum feature is judged by the datum it carries and
    // not by its own type.
    object = ZrCall::FeatureToBody(object);
    switch (typeOf(object)) {
        case OBJ_TYPE_DATUM_PLANE:
            // When the point cannot be read the normal is not asked for, so after a false return
            // the caller's arrays may hold a mixture of old and new values.
            return DPLANE_ask_point(object, point) && DPLANE_ask_direction(object, normal);
        case kTypePlane:
            return PLANE_ask(object, point, normal);
        default:
            return false;
    }
}

// The host face of a face argument: a face reference's face, any other
// object itself; a body reference's body when bodies are accepted.
tag_t faceOf(const ZrCall::Frame& call, int position, bool acceptBodyRef) {
    OM::Object* o = nullptr;
    int classId = 0;
    if (!call.Object(position, &o, &classId)) return NULL_TAG;
    tag_t t = OM_ask_object_tag(o);
    if (geometryIsClass(classId, FACE_REFERENCEClassId)) return SHIPZR_ask_face_of_face_reference(t);
    // Body references are matched by their exact class, whereas subclasses of the face reference
    // pass the test above.
    if (acceptBodyRef && classId == BREF_referenceClassId) return BREF_ask_zaneid_of_bref(t);
    return t;
}

// The kernel edge of an edge-reference argument; 0 when the argument is no
// edge reference (`isRef` false) or names no live edge.
tag_t geometryKernelEdgeOf(const ZrCall::Frame& call, int position, bool* isRef, tag_t* hostEdge = nullptr) {
    *isRef = false;
    OM::Object* o = nullptr;
    int classId = 0;
    if (!call.Object(position, &o, &classId) || !geometryIsClass(classId, EDGE_REFERENCEClassId)) return NULL_TAG;
    *isRef = true;
    tag_t edge = EDGEREF_ask_edge(OM_ask_object_tag(o));
    // The host edge is handed out before the kernel edge is checked, so it can be set although the
    // function returns 0. It is left alone when the argument is no edge reference; callers set it
    // to null first.
    if (hostEdge) *hostEdge = edge;
    tag_t kernel = edge ? TOPOL_ask_kernel_entity(edge) : NULL_TAG;
    return ZrCall::IsKernelEntity(kernel) ? kernel : NULL_TAG;
}

// The kernel body of a body argument as the clash and thickness queries
// take it: a feature's body, a body reference's, a body's own.
tag_t kernelBodyArg(const ZrCall::Frame& call, int position) {
    OM::Object* o = nullptr;
    int classId = 0;
    if (!call.Object(position, &o, &classId)) return NULL_TAG;
    return ZrCall::KernelBodyOf(OM_ask_object_tag(o));
}

const char* surfaceName(int type) {
    switch (type) {
        case EVSRF_TYPE_CYLINDER:
            return "CYLINDRICAL";
        case EVSRF_TYPE_CONE:
            return "CONICAL";
        case EVSRF_TYPE_SPHERE:
            return "SPHERICAL";
        case EVSRF_TYPE_REVOLVED:
            return "REVOLVED FACE";
        case EVSRF_TYPE_EXTRUDED:
            return "EXTRUDED FACE";
        case EVSRF_TYPE_PLANE:
            return "PLANAR";
        case EVSRF_TYPE_FILLET:
            return "FILLET FACE";
        case EVSRF_TYPE_BSPLINE:
            return "BSPLINE";
        case EVSRF_TYPE_OFFSET:
            return "OFFSET FACE";
        default:
            // Types without a name of their own still give a text, which keeps the name in the
            // first place of the list built by SHIPZR_ask_face_uvbox.
            return "UNKNOWN_TYPE";
    }
}

// Releases a surface record on every path.
struct SurfaceRecord {
    EVSRF_record_s* record = nullptr;
    ~SurfaceRecord() { evsrff(record); }
};

// Kernel arrays handed out by the kernel, freed on every path.
template <typename T>
struct KernelArray {
    int count = 0;
    T* items = nullptr;
    // A copy of this struct would free the same array twice, so instances stay local and the
    // kernel calls fill them through the addresses of their members.
    ~KernelArray() { SM_free(items); }
};

void toPart(double v[3], double scale) {
    for (int k = 0; k < 3; ++k) v[k] *= scale;
}

// The area of a kernel face.
double faceArea(tag_t face) {
    QG_TOPOL_eval_mass_props_o_t options{};
    options.o_t_version = 2;
    options.mass = 14002;
    options.c_of_g = 14005;
    options.m_of_i = 14007;
    options.periphery = 0;
    double amount = 0.0, mass = 0.0, cog[3], moi[9], periphery = 0.0;
    // For a face the amount is its area, in square kernel units. The other results are received
    // because the call writes them, and are dropped.
    QG_TOPOL_eval_mass_props(1, &face, 0.2, &options, &amount, &mass, cog, moi, &periphery);
    return amount;
}

// The face of the kernel body with the largest area, leaving one face out;
// 0 for a body without other faces.
tag_t largestFace(tag_t body, tag_t leaveOut) {
    KernelArray<tag_t> faces;
    QG_BODY_ask_faces(body, &faces.count, &faces.items);
    tag_t best = NULL_TAG;
    double bestArea = 0.0;
    for (int i = 0; i < faces.count; ++i) {
        // With NULL_TAG as the face to leave out nothing is skipped, which is how the thickness
        // query makes its first pass.
        if (faces.items[i] == leaveOut) continue;
        double a = faceArea(faces.items[i]);
        // The first face is taken whatever its area, so a face of area 0 can still be returned.
        // The margin keeps the earlier of two nearly equal faces: of areas 2, 2 + 5e-11 and 3, the
        // second does not replace the first, but the third does.
        if (!best || a > bestArea + 1e-10) {
            best = faces.items[i];
            bestArea = a;
        }
    }
    return best;
}

// Sets the result to ten entries or fewer calls' worth of data in a fixed order: the six box
// limits, the origin of the box's basis, then its x and z directions. Both box queries end here
// and differ in the options they pass.
void nonAlignedBox(const ZrCall::Frame& call, tag_t entity, const QG_TOPOL_find_nabox_o_t& options) {
    QG_NABOX_t box{};
    QG_TOPOL_find_nabox(1, &entity, nullptr, &options, &box);
    double s = Units::KernelToPart();
    double limits[6];
    for (int k = 0; k < 6; ++k) limits[k] = box.box[k] * s;
    double origin[3], x[3], z[3];
    for (int k = 0; k < 3; ++k) {
        origin[k] = box.basis_set.location[k] * s;
        x[k] = box.basis_set.ref_direction[k] * s;
        z[k] = box.basis_set.axis[k] * s;
    }
    // The unit factor put on the two directions above drops out here: with a factor of 1000, an x
    // of {1000, 0, 0} becomes {1, 0, 0} again. The limits and the origin are lengths and keep the
    // factor.
    VEC3_unitize(x, 1e-7, nullptr);
    VEC3_unitize(z, 1e-7, nullptr);
    ZrCall::Values list(call.Instance());
    for (double l : limits) list.Number(l);
    list.Point(origin).Vector(x).Vector(z);
    call.Set(list.Make());
}

// The kernel entity of a face, body or body-reference argument for the box
// queries; 0 when there is none.
tag_t boxEntity(const ZrCall::Frame& call) {
    tag_t t = faceOf(call, 1, true);
    if (!t) return NULL_TAG;
    int subtype = 0;
    // The type alone decides, since a body's topology shares the solid-body type and is told apart
    // by subtype, as the edge test in SHIPZR_ask_section_is_linear shows.
    if (typeOf(t, &subtype) != OBJ_TYPE_SOLID_BODY) return NULL_TAG;
    return TOPOL_ask_kernel_entity(t);
}

}  // namespace

SHIPZR_FUNCTION(SHIPZR_get_datum_params) {
    // These defaults are what the rule receives for an argument that is no datum plane, plane
    // object or point: the origin, with x as the vector.
    double point[3] = {0, 0, 0}, vector[3] = {1, 0, 0};
    tag_t tag = NULL_TAG;
    int kind = call.Kind(1);
    bool isPoint = false;
    if (kind == ZRK_KIND_OBJECT || kind == ZRK_KIND_INSTANCE) {
        tag = ZrCall::FeatureToBody(call.Tag(1));
        switch (typeOf(tag)) {
            case OBJ_TYPE_DATUM_PLANE:
                DPLANE_ask_point(tag, point);
                DPLANE_ask_direction(tag, vector);
                break;
            case kTypePlane:
                PLANE_ask(tag, point, vector);
                break;
            case OBJ_TYPE_POINT:
                POINT_ask(tag, point);
                // A point changes the shape of the result: its list holds the position alone,
                // while the other cases give the vector, the point and then the object.
                isPoint = true;
                break;
            default:
                break;
        }
    }
    ZrCall::Values list(call.Instance());
    if (isPoint) {
        list.Point(point);
    } else {
        list.Vector(vector).Point(point);
        // No object stands for the tag when nothing could be adopted.
        list.Adopted(tag);
    }
    call.Set(list.Make());
}

SHIPZR_FUNCTION(SHIPZR_ask_face_uvbox) {
    // The empty list is put in place first, so each early return below leaves the rule with a list
    // it can test.
    call.SetEmptyList();
    tag_t face = faceOf(call, 1, false);
    if (!face) return;
    SurfaceRecord r;
    if (evsrfu(face, &r.record) != 0 || !r.record) return;
    QG_UVBOX_t box{};
    QG_FACE_find_uvbox(r.record->kernelFace, &box);
    ZrCall::Values list(call.Instance());
    // The box holds low u, low v, high u, high v, and the list gives the two u limits before the
    // two v limits. A box of {0, 10, 6, 20} is therefore returned as 0, 6, 10, 20 after the
    // surface name.
    list.Name(surfaceName(r.record->type))
        .Number(box.param[0])
        .Number(box.param[2])
        .Number(box.param[1])
        .Number(box.param[3]);
    call.Set(list.Make());
}

SHIPZR_FUNCTION(SHIPZR_get_face_point_and_tangent) {
    call.SetEmptyList();
    tag_t face = faceOf(call, 1, false);
    if (!face) return;
    int order = -1;
    // Only positions and first derivatives are evaluated; another order is refused.
    if (!call.Integer(3, &order) || (order != 0 && order != 1)) return;
    SurfaceRecord r;
    if (evsrfu(face, &r.record) != 0 || !r.record) return;
    QG_UVBOX_t box{};
    QG_FACE_find_uvbox(r.record->kernelFace, &box);
    // The low corner of the box stands in for a parameter that is missing from the list or is not
    // a number.
    double uv[2] = {box.param[0], box.param[1]};
    ZRK_list_s* list = nullptr;
    if (call.List(2, &list)) {
        // Popping moves this second pointer along, so the pointer read from the argument keeps its
        // place.
        ZRK_list_s* walk = list;
        for (int i = 0; i < 2 && walk; ++i) {
            ZRK_value_s* e = KBL_list_pop(&walk);
            int kind = e ? strip_owner(e->kind) : 0;
            if (kind == ZRK_KIND_NUMBER) uv[i] = e->payload.number;
            else if (kind == ZRK_KIND_INTEGER) uv[i] = e->payload.integer;
        }
    }
    // Parameters outside the face's box are moved to its nearest limit, so the surface is not
    // evaluated beyond it: with u running from 0 to 6, a u of 7.5 becomes 6.
    for (int i = 0; i < 2; ++i) {
        if (uv[i] < box.param[i]) uv[i] = box.param[i];
        if (uv[i] > box.param[i + 2]) uv[i] = box.param[i + 2];
    }
    // Room for the square set of first derivatives (P, Su, Sv, Suv), which
    // the kernel fills even when only P, Su and Sv are read.
    double p[12] = {0};
    QG_SURF_eval(r.record->surface, uv[0], uv[1], order, order, true, p);
    double s = Units::KernelToPart();
    double point[3] = {p[0] * s, p[1] * s, p[2] * s};
    double normal[3] = {0, 0, 0}, du[3] = {0, 0, 0}, dv[3] = {0, 0, 0};
    // Su starts at p[3] and Sv at p[6]. For order 0 the normal and both derivatives stay zero, so
    // a successful call gives four entries for either order.
    if (order == 1) {
        for (int k = 0; k < 3; ++k) {
            du[k] = p[3 + k] * s;
            dv[k] = p[6 + k] * s;
        }
        // When the normal cannot be found the function leaves with the empty list set at the
        // start, although the point is already known.
        if (SRF_PROPS_ask_normal(face, uv[0], uv[1], normal) != 0) return;
    }
    ZrCall::Values out(call.Instance());
    out.Point(point).Vector(normal).Vector(du).Vector(dv);
    call.Set(out.Make());
}

SHIPZR_FUNCTION(SHIPZR_ask_hp_body_faces) {
    // Unlike most queries here, this one returns without setting a result when the argument is not
    // an object or has no tag.
    if (call.Kind(1) != ZRK_KIND_OBJECT) return;
    tag_t body = call.Tag(1);
    if (!body) return;
    // This object lives to the end of the function, so the faces are listed and their rule objects
    // made while the switch to the body's part is in force.
    ZrCall::WorkPartSwitch work(body);
    ZrCall::Values list(call.Instance());
    // Faces without a live kernel entity are passed over, so the list can be shorter than the
    // host's own list of faces.
    for (tag_t face : BODY_ask_faces(body))
        if (ZrCall::IsKernelEntity(TOPOL_ask_kernel_entity(face))) list.Object(face, call.Instance());
    call.Set(list.Make());
}

namespace {
// The cast is unchecked, so the client handed to the traversal must be the address of a vector of
// tags. Tags are merely gathered here; the rule objects are made after the traversal has ended.
bool collectFref(FREF_reference* reference, void* client) {
    static_cast<std::vector<tag_t>*>(client)->push_back(OM_ask_object_tag(reference));
    return true;
}
}  // namespace

SHIPZR_FUNCTION(SHIPZR_get_feature_faces) {
    OM::Object* o = nullptr;
    int classId = 0;
    if (!call.Object(1, &o, &classId)) return;
    tag_t t = OM_ask_object_tag(o);
    if (tag_t external = KLINK_ask_external_zan_object(t)) t = external;
    ZrCall::Values list(call.Instance());
    if (ZrCall::IsFeature(t)) {
        std::vector<tag_t> refs;
        FREC_traverse_frefs_of_frec(static_cast<FEATURE_RECORD*>(TAG_ask_pointer_of_tag(t)), collectFref, &refs);
        // The references are handed on as they are, without following them to faces. An argument
        // that is no feature gives an empty list.
        for (tag_t r : refs) list.Object(r);
    }
    call.Set(list.Make());
}

SHIPZR_FUNCTION(SHIPZR_ask_face_edges) {
    OM::Object* o = nullptr;
    int classId = 0;
    // A wrong argument returns before the empty list is set, while a face reference whose face has
    // no live kernel entity gives an empty list.
    if (!call.Object(1, &o, &classId) || !geometryIsClass(classId, FACE_REFERENCEClassId)) return;
    call.SetEmptyList();
    tag_t face = FACEREF_ask_face(OM_ask_object_tag(o));
    tag_t kernel = face ? TOPOL_ask_kernel_entity(face) : NULL_TAG;
    if (!ZrCall::IsKernelEntity(kernel)) return;
    KernelArray<tag_t> edges;
    QG_FACE_ask_edges(kernel, &edges.count, &edges.items);
    ZrCall::Values list(call.Instance());
    // The kernel works with its own edge tags, so each is turned back into the host's edge before
    // the rule sees it.
    for (int i = 0; i < edges.count; ++i) list.Object(TOPOL_ask_object_of_kernel(edges.items[i]), call.Instance());
    call.Set(list.Make());
}

SHIPZR_FUNCTION(SHIPZR_ask_edge_faces) {
    call.SetEmptyList();
    bool isRef = false;
    tag_t edge = geometryKernelEdgeOf(call, 1, &isRef);
    // An argument of another class and a reference to a dead edge both come back as 0 here, and
    // both give the empty list.
    if (!edge) return;
    // The edge must still be current: the first edge of its tangent chain
    // (the edge itself) must name a live kernel edge.
    std::vector<tag_t> chain = SC_EDGE_ask_tangent_edges(call.Tag(1), NULL_TAG, true, 0.5);
    if (chain.empty() || !ZrCall::IsKernelEntity(TOPOL_ask_kernel_entity(chain.front()))) return;
    KernelArray<tag_t> faces;
    QG_EDGE_ask_faces(edge, &faces.count, &faces.items);
    ZrCall::Values list(call.Instance());
    for (int i = 0; i < faces.count; ++i) list.Object(TOPOL_ask_object_of_kernel(faces.items[i]), call.Instance());
    call.Set(list.Make());
}

SHIPZR_FUNCTION(SHIPZR_body_has_holes) {
    // True is the answer until a body has been counted, so an argument without a kernel body also
    // reports holes.
    call.SetBoolean(true);
    OM::Object* o = nullptr;
    int classId = 0;
    if (!call.Object(1, &o, &classId)) return;
    tag_t t = OM_ask_object_tag(o);
    if (classId == BREF_referenceClassId) t = BREF_ask_zaneid_of_bref(t);
    tag_t body = ZrCall::KernelBodyOf(t);
    if (!body) return;
    int loops = 0, faces = 0;
    // Null in place of the arrays asks for the counts alone, so there is nothing to free
    // afterwards.
    QG_BODY_ask_loops(body, &loops, nullptr);
    QG_BODY_ask_faces(body, &faces, nullptr);
    // A face without openings has one loop, so extra loops make the counts differ. A plain block
    // has 6 loops on 6 faces and gives false; with a rectangular hole right through it has 10
    // faces and 12 loops, because two faces carry a second loop, and gives true.
    call.SetBoolean(loops != faces);
}

SHIPZR_FUNCTION(SHIPZR_ask_nonaligned_bounding_box) {
    call.SetEmptyList();
    tag_t entity = boxEntity(call);
    if (!ZrCall::IsKernelEntity(entity)) return;
    QG_TOPOL_find_nabox_o_t options{};
    options.o_t_version = 1;
    // No basis is imposed, so the orientation is left to the kernel; the basis that nonAlignedBox
    // reads comes from the box it returns, not from these options.
    options.have_basis = false;
    options.basis_set = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    nonAlignedBox(call, entity, options);
}

SHIPZR_FUNCTION(SHIPZR_ask_nonaligned_bounding_box_from_csys) {
    call.SetEmptyList();
    tag_t entity = boxEntity(call);
    double origin[3], axis[3], ref[3];
    // Arguments 2, 3 and 4 are the origin, the z axis and the x direction. The basis is filled in
    // only after all three have been read, since the arrays hold nothing before that.
    if (!entity || !call.Point(2, origin) || !call.Vector(3, axis) || !call.Vector(4, ref)) return;
    QG_TOPOL_find_nabox_o_t options{};
    options.o_t_version = 1;
    options.have_basis = true;
    // The origin is a position and is converted to kernel units; the two directions have no unit
    // and are copied as they are.
    Units::ToKernel(origin, options.basis_set.location);
    for (int k = 0; k < 3; ++k) {
        options.basis_set.axis[k] = axis[k];
        options.basis_set.ref_direction[k] = ref[k];
    }
    nonAlignedBox(call, entity, options);
}

namespace {
// Start or end data of the split pieces: the piece, the point and tangent
// there (times the kernel-to-part factor) and the parameter.
void splitEnd(ZrCall::Values& out, const ZrCall::Frame& call, tag_t curve, tag_t edge, double t) {
    double p[3], tangent[3];
    QG_CURVE_eval_with_tangent(curve, t, 0, p, tangent);
    double s = Units::KernelToPart();
    toPart(p, s);
    toPart(tangent, s);
    ZrCall::Values data(call.Instance());
    // The parameter comes last in this inner list, in the curve's own terms and unscaled, so a
    // rule can pass it back to SHIPZR_ask_split_edge_length or SHIPZR_ask_curve_points.
    data.Object(TOPOL_ask_object_of_kernel(edge), call.Instance()).Point(p).Vector(tangent).Number(t);
    out.List(data);
}
}  // namespace

// Finds the pieces by searching the whole body for edges on the same curve, not by following
// neighbours, so pieces separated by a gap are included. The result is the list of pieces followed
// by one inner list for each outer end.
SHIPZR_FUNCTION(SHIPZR_ask_split_edges) {
    bool isRef = false;
    tag_t hostEdge = NULL_TAG;
    tag_t edge = geometryKernelEdgeOf(call, 1, &isRef, &hostEdge);
    if (!edge) return;
    ZrCall::WorkPartSwitch work(hostEdge);
    tag_t curve = NULL_TAG, body = NULL_TAG;
    QG_EDGE_ask_curve(edge, &curve);
    QG_TOPOL_ask_body(edge, &body);
    if (!curve || !body) return;
    KernelArray<tag_t> edges;
    QG_BODY_ask_edges(body, &edges.count, &edges.items);
    ZrCall::Values pieces(call.Instance());
    bool found = false;
    // These hold the extremes found so far. For pieces 4 to 7, 2 to 4 and 7 to 9 the first sets
    // both, the second lowers low to 2 and the third raises high to 9, so the start edge is the
    // second piece and the end edge the third.
    double low = 0.0, high = 0.0;
    tag_t startEdge = NULL_TAG, endEdge = NULL_TAG;
    for (int i = 0; i < edges.count; ++i) {
        tag_t c = NULL_TAG;
        int cls = 0;
        double ends[2][3];
        QG_INTERVAL_t interval{};
        logical sense = true;
        QG_EDGE_ask_geometry_nmnl(edges.items[i], true, &c, &cls, ends, &interval, &sense);
        // Pieces of a split edge may carry copies of the one curve.
        logical same = c == curve;
        // Equal tags need no geometric comparison, and an edge without a curve is not compared, so
        // it stays unequal and is passed over.
        if (!same && c) QG_GEOM_is_coincident(c, curve, &same);
        if (!same) continue;
        // The outer ends are the real extremes of the pieces' intervals.
        if (!found || interval.value[0] < low) {
            low = interval.value[0];
            startEdge = edges.items[i];
        }
        if (!found || interval.value[1] > high) {
            high = interval.value[1];
            endEdge = edges.items[i];
        }
        // Set after both tests, so that the first piece fills low and high alike instead of being
        // measured against their initial zeros.
        found = true;
        // Pieces are listed in the order in which the body gives its edges, which need not be
        // their order along the curve.
        pieces.Object(TOPOL_ask_object_of_kernel(edges.items[i]), call.Instance());
    }
    if (!found) return;
    ZrCall::Values out(call.Instance());
    out.List(pieces);
    splitEnd(out, call, curve, startEdge, low);
    splitEnd(out, call, curve, endEdge, high);
    call.Set(out.Make());
}

SHIPZR_FUNCTION(SHIPZR_ask_split_edge_length) {
    bool isRef = false;
    tag_t edge = geometryKernelEdgeOf(call, 1, &isRef);
    double t0 = 0.0, t1 = 0.0;
    if (!edge || !call.Number(2, &t0) || !call.Number(3, &t1)) return;
    tag_t curve = NULL_TAG;
    QG_EDGE_ask_curve(edge, &curve);
    if (!curve) return;
    // The two numbers are parameters of the edge's curve, not distances; the length between them
    // is then measured in kernel units and converted.
    QG_INTERVAL_t interval{{t0, t1}};
    double length = 0.0;
    QG_CURVE_find_length(curve, interval, &length);
    call.SetNumber(length * Units::KernelToPart());
}

SHIPZR_FUNCTION(SHIPZR_ask_curve_points) {
    double t0 = 0.0, t1 = 0.0;
    OM::Object* o = nullptr;
    int classId = 0;
    if (!call.Object(1, &o, &classId)) return;
    if (!call.Number(2, &t0) || !call.Number(3, &t1)) return;
    call.SetEmptyList();
    tag_t curve = NULL_TAG;
    // An edge reference is followed to its kernel edge and that edge's curve; other arguments must
    // be host curves. If neither gives a kernel curve, the result is the empty list.
    if (geometryIsClass(classId, EDGE_REFERENCEClassId)) {
        bool isRef = false;
        tag_t edge = geometryKernelEdgeOf(call, 1, &isRef);
        if (edge) QG_EDGE_ask_curve(edge, &curve);
    } else {
        tag_t t = call.Tag(1);
        if (t && CURVE_is_curve(t)) curve = CURVE_ask_kernel_curve(t);
    }
    if (!curve) return;
    QG_INTERVAL_t interval{{t0, t1}};
    double radius = 0.0, at = 0.0;
    int count = 0;
    QG_CURVE_find_min_radius(curve, interval, &radius, &count, &at);
    double tol = MODL_ask_distance_tolerance() * Units::PartToKernel();
    QG_CURVE_output_vectors_o_t options{0, 0.35, 0.0, 0.35};
    // Tight bends get finer chords: with a smallest radius of 0.2 and a small tolerance, the chord
    // tolerance, length and angle all become 0.2. A curve without a smallest radius, such as a
    // line, has a count of 0 and keeps the starting values.
    if (count > 0 && radius < 0.35 - tol) {
        options.chord_tol = radius;
        options.chord_length = radius;
        if (radius < 0.5 - tol) options.chord_ang = radius;
    }
    KernelArray<double> vectors;
    double* params = nullptr;
    QG_CURVE_output_vectors(curve, interval, &options, &vectors.count, &vectors.items, &params);
    // The parameters at the points are asked for together with the positions but not used, so they
    // are freed at once.
    SM_free(params);
    double s = Units::KernelToPart();
    ZrCall::Values list(call.Instance());
    for (int i = 0; i < vectors.count; ++i) {
        // The count is of points, and the coordinates lie flat in threes: point 2 is read from
        // items 6, 7 and 8.
        double p[3] = {vectors.items[3 * i] * s, vectors.items[3 * i + 1] * s, vectors.items[3 * i + 2] * s};
        list.Point(p);
    }
    call.Set(list.Make());
}

SHIPZR_FUNCTION(SHIPZR_ask_section_is_linear) {
    call.SetBoolean(false);
    bool isRef = false;
    tag_t hostEdge = NULL_TAG;
    tag_t edge = geometryKernelEdgeOf(call, 1, &isRef, &hostEdge);
    if (!edge) return;
    int subtype = 0;
    if (typeOf(hostEdge, &subtype) != OBJ_TYPE_SOLID_BODY || subtype != OBJ_SUBTYPE_EDGE) return;
    tag_t curve = NULL_TAG;
    QG_EDGE_ask_curve(edge, &curve);
    int cls = 0;
    if (curve) QG_ENTITY_ask_class(curve, &cls);
    // The class of the curve is what counts, so a spline that happens to run straight gives false.
    // Without a curve the class stays 0 and the answer is false too.
    call.SetBoolean(cls == QG_CLASS_line);
}

SHIPZR_FUNCTION(SHIPZR_ask_bodies_clash) {
    call.SetBoolean(false);
    // Both arguments are checked by kind before either is followed to a body, and a failure leaves
    // the answer at false.
    for (int position : {1, 2}) {
        int kind = call.Kind(position);
        if (kind != ZRK_KIND_OBJECT && kind != ZRK_KIND_INSTANCE) return;
    }
    tag_t a = kernelBodyArg(call, 1), b = kernelBodyArg(call, 2);
    if (!a || !b) return;
    QG_TOPOL_clash_o_t options{};
    options.o_t_version = 2;
    options.want_topols = 1;
    KernelArray<QG_TOPOL_clash_t> clashes;
    QG_TOPOL_clash(1, &a, nullptr, 1, &b, nullptr, &options, &clashes.count, &clashes.items);
    // One reported clash is enough; the list of clashing entities is used for its count and then
    // freed.
    call.SetBoolean(clashes.count > 0);
}

SHIPZR_FUNCTION(SHIPZR_vectors_are_parallel) {
    double a[3], b[3];
    // The arrays are unset when reading fails, so the comparison must not be reached.
    if (!call.Vector(1, a) || !call.Vector(2, b)) {
        call.SetBoolean(false);
        return;
    }
    call.SetBoolean(VEC3_is_parallel(a, b, 0.001));
}

namespace {

// A point of the curve at one of its limits (the upper when `upper`) and the
// unit tangent there, turned round when the curve runs against the chain.
bool chainEnd(tag_t curve, bool upper, bool against, double point[3], double direction[3]) {
    EVC_p_t evaluator = nullptr;
    // On failure the outputs are left unset, and the caller must not use them.
    if (EVC_initialize(curve, &evaluator) != 0 || !evaluator) return false;
    double limits[2], derivative[3];
    EVC_ask_curve_limits(evaluator, limits);
    EVC_evaluate(evaluator, 1, limits[upper ? 1 : 0], point, derivative);
    EVC_free(evaluator);
    double length = 0;
    VEC3_unitize(derivative, 1e-12, &length);
    // The derivative follows the curve's own parameter; negating it for a reversed curve gives the
    // direction of travel along the chain.
    for (int i = 0; i < 3; ++i) direction[i] = against ? -derivative[i] : derivative[i];
    return true;
}

}  // namespace

SHIPZR_FUNCTION(SHIPZR_order_feature_curves) {
    call.SetEmptyList();
    ZRK_list_s* list = nullptr;
    if (!call.List(1, &list)) return;
    std::vector<tag_t> curves = ZrCall::ListToTags(list);
    if (curves.empty()) return;
    // The ordering call needs a plain array of bool, which a vector of bool cannot supply because
    // it packs its elements. The trailing parentheses start every flag at false.
    std::unique_ptr<bool[]> reversed(new bool[curves.size()]());
    tag_t replacement = NULL_TAG;
    if (CURVE_order_chain(MODL_ask_distance_tolerance(), static_cast<int>(curves.size()), curves.data(), 1,
                          reversed.get(), &replacement) != 0)
        return;
    if (replacement) {
        // The old curve must be logged before its place in the list is overwritten; the other way
        // round, the replacement would be the one marked for deletion.
        UPDATE_log_entity_to_delete(curves.front());
        curves.front() = replacement;
        reversed[0] = true;
    }
    // The list is known not to be empty, so this cannot wrap round. For a single curve it is 0,
    // and both ends are then taken from that curve.
    const std::size_t last = curves.size() - 1;
    double start[3], startDirection[3], end[3], endDirection[3];
    // A reversed curve is entered at its upper limit. A first curve running from 0 to 5 and
    // reversed starts the chain at 5 with its derivative negated; a last curve running from 0 to 8
    // and not reversed ends it at 8 with the derivative kept.
    if (!chainEnd(curves.front(), reversed[0], reversed[0], start, startDirection) ||
        !chainEnd(curves[last], !reversed[last], reversed[last], end, endDirection))
        return;
    ZrCall::Values result(call.Instance());
    result.Point(start).Vector(startDirection).Point(end).Vector(endDirection);
    result.Adopted(curves.front()).Boolean(reversed[0]).Adopted(curves[last]).Boolean(reversed[last]);
    // A curve that could not be adopted adds no entry, which would shift those behind it. A short
    // list is therefore dropped and the empty one set at the start remains.
    if (result.Count() == 8) call.Set(result.Make());
}

SHIPZR_FUNCTION(SHIPZR_get_plate_thickness) {
    call.SetNumber(0.0);
    tag_t body = kernelBodyArg(call, 1);
    if (!body) return;
    tag_t face = largestFace(body, NULL_TAG);
    if (!face) return;
    double s = Units::KernelToPart();
    tag_t opposite = NULL_TAG;
    double thickness = SHIP_UTILS_get_plate_thickness(face, &opposite);
    double tol = MODL_ask_distance_tolerance() * Units::PartToKernel();
    // The thickness is still in kernel units here, as is the tolerance. A largest face that yields
    // no thickness, such as one with nothing opposite it, is followed by one more try from the
    // next largest; if there is none, the answer is 0.
    if (std::fabs(thickness) <= tol) {
        tag_t second = largestFace(body, face);
        thickness = second ? SHIP_UTILS_get_plate_thickness(second, &opposite) : 0.0;
    }
    call.SetNumber(thickness * s);
}

SHIPZR_FUNCTION(SHIPZR_get_bracket_heel_point) {
    // An argument that gives no plane keeps these values, a plane through the origin facing x, and
    // a missing point leaves q at the origin.
    double p1[3] = {0, 0, 0}, n1[3] = {1, 0, 0}, p2[3] = {0, 0, 0}, n2[3] = {1, 0, 0}, q[3] = {0, 0, 0};
    if (call.Kind(1) == ZRK_KIND_OBJECT) planeData(call.Tag(1), p1, n1);
    if (call.Kind(2) == ZRK_KIND_OBJECT) planeData(call.Tag(2), p2, n2);
    if (call.Kind(3) == ZRK_KIND_OBJECT) {
        tag_t t = ZrCall::FeatureToBody(call.Tag(3));
        if (typeOf(t) == OBJ_TYPE_POINT) POINT_ask(t, q);
    }
    int kind = 0;
    double l[3], d[3], heel[3] = {0, 0, 0}, dir[3] = {0, 0, 0};
    h634(p1, n1, p2, n2, &kind, l, d);
    if (kind == H634_LINE) {
        // The dot product is taken with d at its original length, before the next call makes it a
        // unit vector, so dividing by that length gives the distance along the line. With l at the
        // origin, d = {0, 0, 2} and q = {3, 4, 5}, t is 10, m is 2 and the heel is {0, 0, 5}.
        double t = d[0] * (q[0] - l[0]) + d[1] * (q[1] - l[1]) + d[2] * (q[2] - l[2]);
        double m = 0.0;
        VEC3_unitize(d, 1e-10, &m);
        double along = std::fabs(m) > 1e-10 ? t / m : 0.0;
        for (int k = 0; k < 3; ++k) {
            heel[k] = l[k] + along * d[k];
            dir[k] = d[k];
        }
    }
    ZrCall::Values list(call.Instance());
    // The list has four entries even when the planes do not meet in a line; the heel is then the
    // origin and the direction is zero, which is how a rule can tell.
    list.Point(heel).Vector(dir).Vector(n1).Vector(n2);
    call.Set(list.Make());
}
