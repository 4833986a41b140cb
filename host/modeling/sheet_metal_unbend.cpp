// Unbending a converted body about a straight edge, the fabrication
// identifiers of its faces, and straight edges.
#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax3.hxx>
#include <gp_Trsf.hxx>

#include <algorithm>
#include <cmath>
#include <array>
#include <map>
#include <vector>

#include "../kernel/kernel_history.h"
#include "../kernel/kernel_internal.h"
#include "planar_curves_internal.h"
#include "vemo/error.h"
#include "vemo/flatten.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/sheet_metal.h"
#include "vemo/sheet_metal_unbend.h"

using namespace Vemo;

namespace {

// Name of the attribute definition that holds a face's two-integer identifier. Unbending reads the
// pairs off the base-side faces before the body's shape is replaced and writes them onto the flat
// faces afterwards.
const char* const kFabAttdef = "SBSM_FAB_ID";

// Looks the definition up by name and creates it on first use, so callers need no setup step. It
// allows faces as owners and has one integer field, which holds both numbers of the pair.
tag_t FabAttdef() {
    tag_t attdef = NULL_TAG;
    QG_ATTDEF_find(kFabAttdef, &attdef);
    if (attdef) return attdef;
    const int owners[] = {QG_CLASS_face};
    const int fields[] = {QG_ATTRIB_field_integer};
    const char* const names[] = {"identifier"};
    QG_ATTDEF_sf_t sf{kFabAttdef, QG_ATTDEF_class_01, 1, owners, 1, fields, names};
    QG_ATTDEF_create(&sf, &attdef);
    return attdef;
}

// Returns false and leaves `id` untouched when the face has no identifier or its field does not
// hold exactly two integers.
bool AskFabId(tag_t face, int id[2]) {
    tag_t attrib = NULL_TAG;
    QG_ENTITY_ask_first_attrib(face, FabAttdef(), &attrib);
    if (!attrib) return false;
    int n = 0;
    int* values = nullptr;
    QG_ATTRIB_ask_ints(attrib, 0, &n, &values);
    const bool ok = n == 2;
    if (ok) {
        id[0] = values[0];
        id[1] = values[1];
    }
    SM_free(values);
    return ok;
}

// Old attributes go first because AskFabId reads just the first one on the face; a leftover pair
// could otherwise hide the new one.
void SetFabId(tag_t face, const int id[2]) {
    int n = 0;
    QG_ENTITY_delete_attribs(face, FabAttdef(), &n);
    tag_t attrib = NULL_TAG;
    QG_ATTRIB_create_empty(face, FabAttdef(), &attrib);
    QG_ATTRIB_set_ints(attrib, 0, 2, id);
}

// A curve that is not stored as a line still counts as straight when it stays along its chord,
// with ten times the kernel's linear precision as the allowance.
bool UnbendStraightEdge(const TopoDS_Edge& edge) {
    BRepAdaptor_Curve c(edge);
    if (c.GetType() == GeomAbs_Line) return true;
    return Modeling::LiesAlongItsChord([&c](double t) { return c.Value(t); }, c.FirstParameter(), c.LastParameter(),
                                       10 * Kernel::LinearPrecision());
}

// The outward normal of the face at the point of it nearest the position.
bool UnbendNormalNear(const TopoDS_Face& face, const gp_Pnt& at, gp_Dir* normal) {
    // The surface and the adaptor both carry the face's location, so the u and v found on one are
    // valid on the other.
    Handle(Geom_Surface) s = BRep_Tool::Surface(face);
    GeomAPI_ProjectPointOnSurf project(at, s);
    if (!project.IsDone() || project.NbPoints() < 1) return false;
    double u = 0, v = 0;
    project.LowerDistanceParameters(u, v);
    BRepAdaptor_Surface adaptor(face);
    BRepLProp_SLProps props(adaptor, u, v, 1, Kernel::LinearPrecision());
    if (!props.IsNormalDefined()) return false;
    gp_Dir n = props.Normal();
    // The surface normal ignores how the face uses its surface; a reversed face needs it flipped
    // to point outward.
    if (face.Orientation() == TopAbs_REVERSED) n.Reverse();
    *normal = n;
    return true;
}

}  // namespace

// Asking can change the model: a face without an identifier gets one stored on it, so the next
// call returns the same pair. For example, the session's first new pair on a face with tag 57 is
// (57, 1).
int SBSM_UTIL_FABAttrGetId(tag_t face, int id[2]) {
    if (!id) return SM_ERR_BAD_VALUE;
    Kernel::Entity* e = Kernel::Find(face);
    if (!e || e->cls != QG_CLASS_face) return SM_ERR_BAD_VALUE;
    if (AskFabId(face, id)) return 0;
    // A new identifier: the face's tag and a running number, unique in the session.
    static int next = 0;
    id[0] = static_cast<int>(face);
    id[1] = ++next;
    SetFabId(face, id);
    return 0;
}

int SBSM_UTIL_IsLinearEdge(tag_t edge, bool* linear) {
    if (!linear) return SM_ERR_BAD_VALUE;
    *linear = false;
    Kernel::Entity* e = Kernel::Find(edge);
    if (!e || e->cls != QG_CLASS_edge) return SM_ERR_BAD_VALUE;
    // Geometry that cannot be evaluated is reported as not straight with code 0; an error code
    // means a missing output or a tag that is no edge.
    try {
        *linear = UnbendStraightEdge(TopoDS::Edge(e->shape));
    } catch (const Standard_Failure&) {
        *linear = false;
    }
    return 0;
}

// Flattens the base side at its neutral depth, lays the result back through the bend edge and
// replaces the body's shape with that flat sheet. The shape is replaced in one late step, so a
// failure before it leaves the shape as it was.
int SBSM_UTIL_unbend(tag_t body, tag_t bend_edge, double thickness, int keep_edge, int algorithm) {
    SBSM_sheet_metal_s sm;
    if (int code = SBSM_UTIL_ask_sheet_metal(body, &sm)) return code;
    // The thickness may differ from the body's own by 3 percent: for 2.0, 1.95 passes and 2.1 is
    // refused. The negated comparison also refuses NaN.
    if (keep_edge != 1 || algorithm < 1 || algorithm > SBSM_ALGORITHM_current || !(thickness > 0) ||
        std::fabs(thickness - sm.thickness) > 0.03 * sm.thickness)
        return SM_ERR_BAD_VALUE;
    Kernel::Entity* edgeEntity = Kernel::Find(bend_edge);
    if (!edgeEntity || edgeEntity->cls != QG_CLASS_edge || edgeEntity->body != body) return SM_ERR_BAD_BASE;
    const TopoDS_Edge edge = TopoDS::Edge(edgeEntity->shape);
    if (!UnbendStraightEdge(edge)) return SM_ERR_BAD_BASE;
    // The base-side face the edge bounds.
    int onFace = -1;
    // The map compares edges without regard to orientation, so the edge is found whichever way a
    // face uses it. If two base-side faces share it, the first one is taken.
    for (std::size_t i = 0; i < sm.base_side.size() && onFace < 0; ++i) {
        TopTools_IndexedMapOfShape edges;
        TopExp::MapShapes(Kernel::Find(sm.base_side[i])->shape, TopAbs_EDGE, edges);
        if (edges.Contains(edge)) onFace = static_cast<int>(i);
    }
    if (onFace < 0) return SM_ERR_BAD_BASE;
    // Identifiers first: the flat faces take them over.
    std::vector<std::array<int, 2>> ids(sm.base_side.size());
    // A base-side face that has no identifier yet is given one by this call.
    for (std::size_t i = 0; i < sm.base_side.size(); ++i) SBSM_UTIL_FABAttrGetId(sm.base_side[i], ids[i].data());
    tag_t neutralBody = NULL_TAG, flatBody = NULL_TAG;
    // Has to run on each way out once the temporary bodies may exist. Clearing the tags makes a
    // second call harmless.
    auto cleanup = [&]() {
        if (neutralBody) QG_ENTITY_delete(1, &neutralBody);
        if (flatBody) QG_ENTITY_delete(1, &flatBody);
        neutralBody = flatBody = NULL_TAG;
    };
    try {
        BRepAdaptor_Curve ec(edge);
        const gp_Pnt p0 = ec.Value(ec.FirstParameter()), p1 = ec.Value(ec.LastParameter());
        const gp_Pnt mid = ec.Value(0.5 * (ec.FirstParameter() + ec.LastParameter()));
        const TopoDS_Face face = TopoDS::Face(Kernel::Find(sm.base_side[onFace])->shape);
        gp_Dir n;
        if (!UnbendNormalNear(face, mid, &n)) {
            cleanup();
            return SM_ERR_FLATTEN_FAILED;
        }
        // The neutral surface lies k · thickness inside the base side.
        const double depth = sm.k_factor * thickness;
        std::vector<tag_t> neutralFaces;
        {
            std::vector<TopoDS_Shape> shapes;
            for (tag_t f : sm.base_side) shapes.push_back(Kernel::Find(f)->shape);
            TopoDS_Shape skin = Kernel::MakeCompound(shapes);
            TopoDS_Shape neutral = skin;
            // With a k factor of 0.4 and a thickness of 2 the depth is 0.8, and the negative
            // offset moves the skin inward. A depth within precision uses the skin as it is.
            if (depth > Kernel::LinearPrecision()) {
                BRepOffsetAPI_MakeOffsetShape offset;
                offset.PerformBySimple(skin, -depth);
                if (!offset.IsDone()) {
                    cleanup();
                    return SM_ERR_FLATTEN_FAILED;
                }
                neutral = offset.Shape();
            }
            neutralBody = Kernel::CreateBody(neutral);
            int nf = 0;
            tag_t* fs = nullptr;
            QG_BODY_ask_faces(neutralBody, &nf, &fs);
            neutralFaces.assign(fs, fs + nf);
            SM_free(fs);
        }
        // Below, a base-side index also picks the neutral face and the stored identifier, so the
        // lists must agree in length and order.
        if (neutralFaces.size() != sm.base_side.size()) {
            cleanup();
            return SM_ERR_FLATTEN_FAILED;
        }
        // The edge's ends on the neutral surface, mapped by the unroll.
        const gp_Pnt q0 = p0.Translated(-gp_Vec(n) * depth), q1 = p1.Translated(-gp_Vec(n) * depth);
        // The sheet is unrolled into the plane z = 0 at the origin, which is why the frame `from`
        // below takes (0, 0, 1) as its normal.
        QG_AXIS2_sf_t target{};
        target.location[0] = target.location[1] = target.location[2] = 0;
        target.axis[2] = 1;
        target.ref_direction[0] = 1;
        std::vector<FLAT_face_result_s> results;
        FLAT_point_map_fn map;
        flatBody = FLAT_unroll_faces(neutralFaces, target, &results, nullptr, &map);
        double a[3] = {q0.X(), q0.Y(), q0.Z()}, b[3] = {q1.X(), q1.Y(), q1.Z()}, ia[3], ib[3];
        if (!map(onFace, a, ia) || !map(onFace, b, ib)) {
            cleanup();
            return SM_ERR_FLATTEN_FAILED;
        }
        // Lay the flat sheet through the edge: its image of the edge onto the
        // edge, its plane onto the face's tangent plane at the edge's middle.
        const gp_Pnt i0(ia[0], ia[1], ia[2]), i1(ib[0], ib[1], ib[2]);
        // Both pairs of points must give a direction for the frames; a closed edge, whose ends
        // coincide, fails here.
        if (i0.Distance(i1) <= Kernel::LinearPrecision() || p0.Distance(p1) <= Kernel::LinearPrecision()) {
            cleanup();
            return SM_ERR_FLATTEN_FAILED;
        }
        const gp_Dir ex(gp_Vec(p0, p1));
        // Takes out the part of the normal that runs along the edge, so the frame's axes are
        // square. With the edge along x, a normal of (0.6, 0, 0.8) leaves (0, 0, 0.8), which
        // gp_Dir scales to (0, 0, 1).
        gp_Vec zt = gp_Vec(n) - gp_Vec(ex) * gp_Vec(n).Dot(gp_Vec(ex));
        const gp_Ax3 from(i0, gp_Dir(0, 0, 1), gp_Dir(gp_Vec(i0, i1)));
        const gp_Ax3 to(p0, gp_Dir(zt), ex);
        gp_Trsf move;
        // A rigid move: the image of the edge's start lands on p0 itself, not on the neutral
        // depth, and the directions line up. Lengths are not stretched to match.
        move.SetDisplacement(from, to);
        BRepBuilderAPI_Transform placed(Kernel::Find(flatBody)->shape, move, Standard_True);
        const TopoDS_Shape flat = placed.Shape();
        // Each flat face's image after the move, by its source's order.
        std::vector<TopoDS_Shape> flatFaces;
        // `placed` knows the moved copy of each flat face, and the lookup needs the flat body
        // alive, so cleanup waits until after this.
        for (const FLAT_face_result_s& r : results) flatFaces.push_back(placed.ModifiedShape(Kernel::Find(r.flat)->shape));
        Kernel::ReplaceBodyShape(body, flat, Handle(BRepTools_History)());
        // No history is handed to the replacement, so the identifiers are written onto the new
        // faces by hand, matched by position.
        for (std::size_t i = 0; i < flatFaces.size() && i < ids.size(); ++i) {
            const tag_t f = Kernel::TagOfSubShape(body, flatFaces[i]);
            if (f) SetFabId(f, ids[i].data());
        }
    } catch (const Standard_Failure&) {
        cleanup();
        return SM_ERR_FLATTEN_FAILED;
    } catch (Vemo::Error::Exception& e) {
        e.Acknowledge();
        cleanup();
        return SM_ERR_FLATTEN_FAILED;
    }
    cleanup();
    return 0;
}
