// Topology queries: bodies, faces, edges, fins, loops, vertices.
#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom2d_Curve.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>
#include <cmath>

#include "kernel_history.h"
#include "kernel_internal.h"
#include "kernel_ops_internal.h"
#include "vemo/kernel.h"

using namespace Vemo::Kernel;

namespace {

// Sub-entities hold the tag of their body, and this turns that tag into the body's entity. The
// queries below use it to reach the shape maps cached for the whole body.
Entity& BodyOf(Entity& topol) { return At(topol.body); }

// Keeps the map's order: entry i of the map, which counts from 1, becomes element i - 1 of the
// result. For edges, vertices and shells this is the same numbering that
// QG_TOPOL_ask_index_in_body gives back.
std::vector<tag_t> TagsOf(tag_t body, int cls, const TopTools_IndexedMapOfShape& map) {
    std::vector<tag_t> out;
    out.reserve(map.Extent());
    for (int i = 1; i <= map.Extent(); ++i) out.push_back(SubTag(body, cls, map(i)));
    return out;
}

// The body's own use of a sub-shape (orientation as in the body's maps).
TopoDS_Shape InBody(const TopTools_IndexedMapOfShape& map, const TopoDS_Shape& s) {
    // The map compares shapes without their orientation, so a reversed use finds the same entry as
    // a forward one, and the entry returned has the body's orientation. Index 0 means not found,
    // and the shape then comes back as it was given.
    int i = map.FindIndex(s);
    return i > 0 ? map(i) : s;
}

// Takes just the wires among the direct children of the face. The face goes into SubTag with the
// wire, so that the loop can later name its face without a search.
std::vector<tag_t> LoopsOfFace(tag_t body, const TopoDS_Shape& face) {
    std::vector<tag_t> out;
    for (TopoDS_Iterator it(face); it.More(); it.Next())
        if (it.Value().ShapeType() == TopAbs_WIRE) out.push_back(SubTag(body, QG_CLASS_loop, it.Value(), face));
    return out;
}

// Makes one fin per use of an edge in the wire, with no removal of duplicates. A seam edge, which
// its loop runs along twice, therefore gives two fins.
std::vector<tag_t> FinsOfLoop(const Entity& loop) {
    std::vector<tag_t> out;
    for (TopoDS_Iterator it(loop.shape); it.More(); it.Next())
        out.push_back(SubTag(loop.body, QG_CLASS_fin, it.Value(), loop.face, loop.shape));
    return out;
}

// Edges of a face in loop order, each once.
std::vector<TopoDS_Shape> EdgesOfFace(const TopoDS_Shape& face) {
    std::vector<TopoDS_Shape> out;
    TopTools_IndexedMapOfShape seen;
    // Add returns the index of the shape, whether new or already known, and seen and out grow
    // together. With two edges collected, a new edge gets index 3, which exceeds 2 and is kept; a
    // repeated edge returns 1 or 2 and is skipped.
    for (TopoDS_Iterator w(face); w.More(); w.Next())
        for (TopoDS_Iterator e(w.Value()); e.More(); e.Next())
            if (seen.Add(e.Value()) > static_cast<int>(out.size())) out.push_back(e.Value());
    return out;
}

// Returns the face's normal at a surface parameter, not just the surface's. When ok comes back
// false the vector is zero and must not be used, since asking its angle would raise an exception.
gp_Vec FaceNormalAt(const TopoDS_Face& face, double u, double v, bool& ok) {
    // Standard_False leaves the adaptor unrestricted, which avoids working out the face's
    // parameter bounds for a single point evaluation.
    BRepAdaptor_Surface s(face, Standard_False);
    BRepLProp_SLProps props(s, u, v, 1, Precision::Confusion());
    ok = props.IsNormalDefined();
    if (!ok) return gp_Vec();
    gp_Vec n(props.Normal());
    // The surface knows nothing of the face's orientation, so a reversed face needs its normal
    // turned round here. The angle test in QG_EDGE_is_smooth depends on this.
    if (face.Orientation() == TopAbs_REVERSED) n.Reverse();
    return n;
}

// Shared by the two geometry queries. The outputs are optional, and a null pointer skips that
// part. The interval follows the curve's direction, while the ends follow the edge's direction,
// and sense tells whether the two agree.
void EdgeGeometry(const char* fn, tag_t edge, logical want_interval, tag_t* curve, int* curve_class,
                  double ends[2][3], QG_INTERVAL_t* interval, logical* sense) {
    Entity& e = Expect(fn, edge, QG_CLASS_edge, "edge");
    double first, last;
    Handle(Geom_Curve) c = EdgeCurve(e.shape, first, last);
    bool forward = e.shape.Orientation() != TopAbs_REVERSED;
    if (curve) {
        *curve = NULL_TAG;
        // Goes through the public query so that the curve entity is the one stored on the edge and
        // is not made a second time. An edge without a curve reports NULL_TAG.
        if (!c.IsNull()) QG_EDGE_ask_curve(edge, curve);
    }
    if (curve_class) *curve_class = ClassOfCurve(c);
    if (sense) *sense = forward;
    if (want_interval && interval) {
        interval->value[0] = first;
        interval->value[1] = last;
    }
    if (ends) {
        TopoDS_Vertex v1, v2;
        TopExp::Vertices(TopoDS::Edge(e.shape), v1, v2, Standard_True);
        if (!c.IsNull()) {
            // For a reversed edge the ends swap. With a range of 0 to 5, ends[0] is the curve at 5
            // and ends[1] the curve at 0, while the interval stays 0 to 5.
            gp_Pnt a = c->Value(forward ? first : last), b = c->Value(forward ? last : first);
            FromPnt(a, ends[0]);
            FromPnt(b, ends[1]);
        } else {
            // Without a curve the positions come from the vertices, which TopExp::Vertices has
            // already put in the edge's direction because of its last argument.
            FromPnt(BRep_Tool::Pnt(v1), ends[0]);
            FromPnt(BRep_Tool::Pnt(v2), ends[1]);
        }
    }
}

}  // namespace

// --- Bodies --------------------------------------------------------------------------

int QG_BODY_ask_type(tag_t body, int* body_type) try {
    ExpectPtr(__func__, body_type, "the type output");
    *body_type = BodyType(Expect(__func__, body, QG_CLASS_body, "body").shape);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

namespace {

// The pointer to member picks which map of the body's cache to list, so edges, vertices and shells
// share one path. The class passed in must match the kind of shape that map holds, as SubTag gets
// both.
int AskSubs(const char* fn, tag_t body, int cls, TopTools_IndexedMapOfShape BodyCache::*map, int* n, tag_t** out) {
    Entity& b = Expect(fn, body, QG_CLASS_body, "body");
    ExpectPtr(fn, n, "the count output");
    HandOut(fn, TagsOf(body, cls, Cache(b).*map), n, out);
    return 0;
}

}  // namespace

int QG_BODY_ask_faces(tag_t body, int* n_faces, tag_t** faces) try {
    Entity& b = Expect(__func__, body, QG_CLASS_body, "body");
    ExpectPtr(__func__, n_faces, "the count output");
    HandOut(__func__, TagsOf(body, QG_CLASS_face, CachedFaces(b)), n_faces, faces);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_BODY_ask_edges(tag_t body, int* n_edges, tag_t** edges) try {
    return AskSubs(__func__, body, QG_CLASS_edge, &BodyCache::edges, n_edges, edges);
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_BODY_ask_vertices(tag_t body, int* n_vertices, tag_t** vertices) try {
    return AskSubs(__func__, body, QG_CLASS_vertex, &BodyCache::vertices, n_vertices, vertices);
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_BODY_ask_shells(tag_t body, int* n_shells, tag_t** shells) try {
    return AskSubs(__func__, body, QG_CLASS_shell, &BodyCache::shells, n_shells, shells);
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Goes through the faces in cache order and appends the loops of each, so loops of one face stay
// together in the result.
int QG_BODY_ask_loops(tag_t body, int* n_loops, tag_t** loops) try {
    Entity& b = Expect(__func__, body, QG_CLASS_body, "body");
    ExpectPtr(__func__, n_loops, "the count output");
    std::vector<tag_t> out;
    const TopTools_IndexedMapOfShape& faces = Cache(b).faces;
    for (int i = 1; i <= faces.Extent(); ++i) {
        std::vector<tag_t> l = LoopsOfFace(body, faces(i));
        out.insert(out.end(), l.begin(), l.end());
    }
    HandOut(__func__, out, n_loops, loops);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Moves the body in place: the caller's tag stays and its shape is replaced. Both branches hand
// ReplaceBodyShape a history that relates old sub-shapes to new ones, so a further kind of
// transform would have to supply one too.
int QG_BODY_transform(tag_t body, tag_t transf, double tolerance) try {
    const char* fn = __func__;
    Entity& b = Expect(fn, body, QG_CLASS_body, "body");
    Entity& t = Expect(fn, transf, QG_CLASS_transf, "transform");
    ExpectFinite(fn, tolerance, "the tolerance");
    if (tolerance < 0) QG_RAISE(QG_ERROR_bad_tolerance, "%s: the tolerance %g is negative.", fn, tolerance);
    QG_TRY
    if (t.general) {
        Handle(BRepTools_History) history;
        TopoDS_Shape moved = AffineTransformed(b.shape, t.gtrsf, history);
        ReplaceBodyShape(body, moved, history);
        return 0;
    }
    // The last argument asks for no copy of the geometry, so a rigid move can be carried by the
    // shape's location alone.
    BRepBuilderAPI_Transform mover(b.shape, t.trsf, Standard_False);
    TopTools_ListOfShape args;
    args.Append(b.shape);
    // The history is gathered from the finished transform for the old body shape, so it has to be
    // built before ReplaceBodyShape changes the body.
    Handle(BRepTools_History) history = new BRepTools_History(args, mover);
    ReplaceBodyShape(body, mover.Shape(), history);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// --- Faces ---------------------------------------------------------------------------------

int QG_TOPOL_ask_body(tag_t topol, tag_t* body) try {
    ExpectPtr(__func__, body, "the body output");
    *body = Expect(__func__, topol, QG_CLASS_topol, "topology").body;
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_TOPOL_ask_index_in_body(tag_t topol, int* index) try {
    const char* fn = __func__;
    ExpectPtr(fn, index, "the index output");
    Entity& e = Expect(fn, topol, QG_CLASS_topol, "topology");
    BodyCache& c = Cache(BodyOf(e));
    // Each supported class has its own map, so indices count separately per class: a face and an
    // edge of one body can both have index 0. Loops, fins and the body itself have no map here and
    // raise an error.
    const TopTools_IndexedMapOfShape* map = e.cls == QG_CLASS_face     ? &c.faces
                                            : e.cls == QG_CLASS_edge   ? &c.edges
                                            : e.cls == QG_CLASS_vertex ? &c.vertices
                                            : e.cls == QG_CLASS_shell  ? &c.shells
                                                                       : nullptr;
    if (!map) QG_RAISE(QG_ERROR_wrong_class, "%s: entity %u is no face, edge, vertex or shell.", fn, topol);
    *index = map->FindIndex(e.shape) - 1;
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_FACE_ask_body(tag_t face, tag_t* body) try {
    ExpectPtr(__func__, body, "the body output");
    *body = Expect(__func__, face, QG_CLASS_face, "face").body;
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_FACE_ask_edges(tag_t face, int* n_edges, tag_t** edges) try {
    Entity& f = Expect(__func__, face, QG_CLASS_face, "face");
    ExpectPtr(__func__, n_edges, "the count output");
    BodyCache& c = Cache(BodyOf(f));
    std::vector<tag_t> out;
    // InBody swaps the edge as this face uses it for the body's own edge, so the tag does not
    // depend on which of the adjoining faces was asked.
    for (const TopoDS_Shape& e : EdgesOfFace(f.shape)) out.push_back(SubTag(f.body, QG_CLASS_edge, InBody(c.edges, e)));
    HandOut(__func__, out, n_edges, edges);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_FACE_ask_vertices(tag_t face, int* n_vertices, tag_t** vertices) try {
    Entity& f = Expect(__func__, face, QG_CLASS_face, "face");
    ExpectPtr(__func__, n_vertices, "the count output");
    BodyCache& c = Cache(BodyOf(f));
    // The map drops repeats, which matters because neighbouring edges share their vertices and
    // exploring the face meets such a vertex more than once.
    TopTools_IndexedMapOfShape vs;
    TopExp::MapShapes(f.shape, TopAbs_VERTEX, vs);
    std::vector<tag_t> out;
    for (int i = 1; i <= vs.Extent(); ++i) out.push_back(SubTag(f.body, QG_CLASS_vertex, InBody(c.vertices, vs(i))));
    HandOut(__func__, out, n_vertices, vertices);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_FACE_ask_loops(tag_t face, int* n_loops, tag_t** loops) try {
    Entity& f = Expect(__func__, face, QG_CLASS_face, "face");
    ExpectPtr(__func__, n_loops, "the count output");
    HandOut(__func__, LoopsOfFace(f.body, f.shape), n_loops, loops);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// The surface entity is made on the first request and its tag kept on the face, so later calls
// return the same tag while that entity can still be found. If it is gone, a new one is made.
int QG_FACE_ask_surf(tag_t face, tag_t* surf) try {
    const char* fn = __func__;
    Entity& f = Expect(fn, face, QG_CLASS_face, "face");
    ExpectPtr(fn, surf, "the surface output");
    QG_TRY
    if (!Find(f.geom)) {
        Handle(Geom_Surface) s = BRep_Tool::Surface(TopoDS::Face(f.shape));
        if (s.IsNull()) QG_RAISE(QG_ERROR_no_geometry, "%s: face %u has no surface.", fn, face);
        // After the creation the face is looked up again by its tag instead of through f, so the
        // write does not rely on that reference outliving the call.
        tag_t g = CreateSurface(s, face);
        At(face).geom = g;
    }
    *surf = At(face).geom;
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// An orientation of true means that the face's normal runs with the surface's normal, and false
// that it runs against it. The surface itself is returned unreversed.
int QG_FACE_ask_oriented_surf(tag_t face, tag_t* surf, logical* orientation) try {
    ExpectPtr(__func__, orientation, "the orientation output");
    QG_FACE_ask_surf(face, surf);
    *orientation = At(face).shape.Orientation() != TopAbs_REVERSED;
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_FACE_find_edges_common(tag_t face1, tag_t face2, int* n_edges, tag_t** edges) try {
    Entity& f1 = Expect(__func__, face1, QG_CLASS_face, "first face");
    Entity& f2 = Expect(__func__, face2, QG_CLASS_face, "second face");
    ExpectPtr(__func__, n_edges, "the count output");
    std::vector<tag_t> out;
    // Faces of different bodies give an empty list and no error. Asking with the same face twice
    // gives all the edges of that face.
    if (f1.body == f2.body) {
        BodyCache& c = Cache(BodyOf(f1));
        TopTools_IndexedMapOfShape second;
        TopExp::MapShapes(f2.shape, TopAbs_EDGE, second);
        // Results follow the loop order of the first face, so swapping the arguments can change
        // the order. The lookup ignores orientation, which is needed because adjoining faces
        // normally use their common edge in opposite directions.
        for (const TopoDS_Shape& e : EdgesOfFace(f1.shape))
            if (second.Contains(e)) out.push_back(SubTag(f1.body, QG_CLASS_edge, InBody(c.edges, e)));
    }
    HandOut(__func__, out, n_edges, edges);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_FACE_find_uvbox(tag_t face, QG_UVBOX_t* uvbox) try {
    const char* fn = __func__;
    Entity& f = Expect(fn, face, QG_CLASS_face, "face");
    ExpectPtr(fn, uvbox, "the box output");
    QG_TRY
    double u0, u1, v0, v1;
    BRepTools::UVBounds(TopoDS::Face(f.shape), u0, u1, v0, v1);
    // UVBounds delivers both u limits and then both v limits, but the box holds the low corner
    // followed by the high corner. For u from 0 to 6 and v from 2 to 9 it becomes 0, 2, 6, 9.
    uvbox->param[0] = u0;
    uvbox->param[1] = v0;
    uvbox->param[2] = u1;
    uvbox->param[3] = v1;
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Works in two stages: the distance from the point to the surface is tested first, then the foot
// of the projection is classified against the face's boundary in parameter space.
int QG_FACE_contains_vector(tag_t face, const double vector[3], double tolerance, int* topol_class) try {
    const char* fn = __func__;
    Entity& f = Expect(fn, face, QG_CLASS_face, "face");
    gp_Pnt p = ToPnt(fn, vector, "the position");
    ExpectFinite(fn, tolerance, "the tolerance");
    ExpectPtr(fn, topol_class, "the class output");
    QG_TRY
    double tol = std::max(tolerance, LinearPrecision());
    const TopoDS_Face& F = TopoDS::Face(f.shape);
    // This projects onto the whole surface without the face's trimming, so a small distance does
    // not yet mean that the point lies on the face. No projection at all counts as outside.
    GeomAPI_ProjectPointOnSurf proj(p, BRep_Tool::Surface(F));
    if (proj.NbPoints() == 0 || proj.LowerDistance() > tol) {
        *topol_class = QG_TOPOL_class_outside;
        return 0;
    }
    double u, v;
    proj.LowerDistanceParameters(u, v);
    BRepClass_FaceClassifier cls(F, gp_Pnt2d(u, v), tol);
    switch (cls.State()) {
        case TopAbs_IN: *topol_class = QG_TOPOL_class_inside; break;
        case TopAbs_ON: *topol_class = QG_TOPOL_class_on; break;
        // A state that the classifier cannot decide is reported as outside, together with a true
        // outside result.
        default: *topol_class = QG_TOPOL_class_outside; break;
    }
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// --- Edges ---------------------------------------------------------------------------------

int QG_EDGE_ask_curve(tag_t edge, tag_t* curve) try {
    const char* fn = __func__;
    Entity& e = Expect(fn, edge, QG_CLASS_edge, "edge");
    ExpectPtr(fn, curve, "the curve output");
    QG_TRY
    if (!Find(e.geom)) {
        double f, l;
        Handle(Geom_Curve) c = EdgeCurve(e.shape, f, l);
        if (c.IsNull()) {
            *curve = NULL_TAG;
            return 0;
        }
        tag_t g = CreateCurve(c, edge);
        At(edge).geom = g;
    }
    *curve = At(edge).geom;
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_EDGE_ask_faces(tag_t edge, int* n_faces, tag_t** faces) try {
    Entity& e = Expect(__func__, edge, QG_CLASS_edge, "edge");
    ExpectPtr(__func__, n_faces, "the count output");
    BodyCache& c = Cache(BodyOf(e));
    std::vector<tag_t> out;
    // The map counts from 1, so 0 means that the edge has no entry, as for an edge that bounds no
    // face. The caller then gets an empty list.
    int i = c.edgeFaces.FindIndex(e.shape);
    if (i > 0)
        for (TopTools_ListIteratorOfListOfShape it(c.edgeFaces(i)); it.More(); it.Next())
            out.push_back(SubTag(e.body, QG_CLASS_face, InBody(c.faces, it.Value())));
    HandOut(__func__, out, n_faces, faces);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_EDGE_ask_fins(tag_t edge, int* n_fins, tag_t** fins) try {
    Entity& e = Expect(__func__, edge, QG_CLASS_edge, "edge");
    ExpectPtr(__func__, n_fins, "the count output");
    BodyCache& c = Cache(BodyOf(e));
    std::vector<tag_t> out;
    int i = c.edgeFaces.FindIndex(e.shape);
    if (i > 0) {
        for (TopTools_ListIteratorOfListOfShape it(c.edgeFaces(i)); it.More(); it.Next()) {
            TopoDS_Shape face = InBody(c.faces, it.Value());
            // Searches the loops of each adjoining face for uses of this edge. IsSame ignores
            // orientation, so both uses of a seam match, while ed.Value() keeps the orientation of
            // its own use. SubTag gets face and wire just as in FinsOfLoop.
            for (TopoDS_Iterator w(face); w.More(); w.Next())
                for (TopoDS_Iterator ed(w.Value()); ed.More(); ed.Next())
                    if (ed.Value().IsSame(e.shape))
                        out.push_back(SubTag(e.body, QG_CLASS_fin, ed.Value(), face, w.Value()));
        }
    }
    HandOut(__func__, out, n_fins, fins);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_EDGE_ask_vertices(tag_t edge, tag_t vertices[2]) try {
    Entity& e = Expect(__func__, edge, QG_CLASS_edge, "edge");
    ExpectPtr(__func__, vertices, "the vertex output");
    BodyCache& c = Cache(BodyOf(e));
    TopoDS_Vertex v1, v2;
    // The last argument makes the order follow the edge's orientation, so vertices[0] is where the
    // edge starts. A closed edge gives the same vertex twice, and an open-ended one gives NULL_TAG
    // on that side.
    TopExp::Vertices(TopoDS::Edge(e.shape), v1, v2, Standard_True);
    vertices[0] = v1.IsNull() ? NULL_TAG : SubTag(e.body, QG_CLASS_vertex, InBody(c.vertices, v1));
    vertices[1] = v2.IsNull() ? NULL_TAG : SubTag(e.body, QG_CLASS_vertex, InBody(c.vertices, v2));
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_EDGE_ask_geometry(tag_t edge, logical want_interval, tag_t* curve, int* curve_class, double ends[2][3],
                         QG_INTERVAL_t* interval, logical* sense) try {
    QG_TRY
    EdgeGeometry(__func__, edge, want_interval, curve, curve_class, ends, interval, sense);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Answers exactly as QG_EDGE_ask_geometry does, since both pass the same arguments on to
// EdgeGeometry.
int QG_EDGE_ask_geometry_nmnl(tag_t edge, logical want_interval, tag_t* curve, int* curve_class,
                              double ends[2][3], QG_INTERVAL_t* interval, logical* sense) try {
    QG_TRY
    EdgeGeometry(__func__, edge, want_interval, curve, curve_class, ends, interval, sense);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Both tangents are unit vectors pointing along the edge from start to end, so the one at the end
// points out of the edge.
int QG_EDGE_find_end_tangents(tag_t edge, double start[3], double start_tangent[3], double end[3],
                              double end_tangent[3]) try {
    const char* fn = __func__;
    Entity& e = Expect(fn, edge, QG_CLASS_edge, "edge");
    ExpectPtr(fn, start, "the start output");
    ExpectPtr(fn, start_tangent, "the start tangent output");
    ExpectPtr(fn, end, "the end output");
    ExpectPtr(fn, end_tangent, "the end tangent output");
    QG_TRY
    double first, last;
    Handle(Geom_Curve) c = EdgeCurve(e.shape, first, last);
    if (c.IsNull()) QG_RAISE(QG_ERROR_no_geometry, "%s: edge %u has no curve.", fn, edge);
    bool forward = e.shape.Orientation() != TopAbs_REVERSED;
    // For a reversed edge with the range 0 to 5, the start is evaluated at 5 and the end at 0, and
    // both derivatives are turned round to match.
    double ts = forward ? first : last, te = forward ? last : first;
    gp_Pnt p;
    gp_Vec d;
    c->D1(ts, p, d);
    // A zero derivative has no direction, and normalizing it would raise an exception, so it is
    // caught first with an error that names the edge.
    if (d.Magnitude() <= gp::Resolution()) QG_RAISE(QG_ERROR_degenerate, "%s: edge %u has no tangent at its start.", fn, edge);
    if (!forward) d.Reverse();
    FromPnt(p, start);
    FromVec(d.Normalized().XYZ(), start_tangent);
    c->D1(te, p, d);
    if (d.Magnitude() <= gp::Resolution()) QG_RAISE(QG_ERROR_degenerate, "%s: edge %u has no tangent at its end.", fn, edge);
    if (!forward) d.Reverse();
    FromPnt(p, end);
    FromVec(d.Normalized().XYZ(), end_tangent);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_EDGE_find_interval(tag_t edge, QG_INTERVAL_t* interval) try {
    const char* fn = __func__;
    Entity& e = Expect(fn, edge, QG_CLASS_edge, "edge");
    ExpectPtr(fn, interval, "the interval output");
    QG_TRY
    double first, last;
    // The range is given in the curve's own direction and does not swap for a reversed edge,
    // unlike the ends from QG_EDGE_ask_geometry.
    BRep_Tool::Range(TopoDS::Edge(e.shape), first, last);
    interval->value[0] = first;
    interval->value[1] = last;
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Compares the normals of the two adjoining faces at points along the edge. The result starts as
// false, so each early return below means not smooth: no faces, a single open face, more than two
// faces, a missing parameter curve or an undefined normal.
int QG_EDGE_is_smooth(tag_t edge, double angle_tolerance, logical* is_smooth) try {
    const char* fn = __func__;
    Entity& e = Expect(fn, edge, QG_CLASS_edge, "edge");
    ExpectFinite(fn, angle_tolerance, "the angle tolerance");
    if (angle_tolerance < 0) QG_RAISE(QG_ERROR_bad_tolerance, "%s: the angle tolerance %g is negative.", fn, angle_tolerance);
    ExpectPtr(fn, is_smooth, "the result output");
    QG_TRY
    *is_smooth = false;
    BodyCache& c = Cache(BodyOf(e));
    int i = c.edgeFaces.FindIndex(e.shape);
    if (i == 0) return 0;
    // The two fins: two faces, or one face using the edge twice (a seam).
    std::vector<TopoDS_Face> faces;
    for (TopTools_ListIteratorOfListOfShape it(c.edgeFaces(i)); it.More(); it.Next())
        faces.push_back(TopoDS::Face(InBody(c.faces, it.Value())));
    const TopoDS_Edge& E = TopoDS::Edge(e.shape);
    if (faces.size() == 1 && BRep_Tool::IsClosed(E, faces[0])) {
        *is_smooth = true;  // a seam inside one face
        return 0;
    }
    if (faces.size() != 2) return 0;
    double first, last;
    BRep_Tool::Range(E, first, last);
    const int samples = 9;
    for (int k = 0; k < samples; ++k) {
        // Samples lie in the middle of nine equal pieces: a range of 0 to 9 is tested at 0.5, 1.5
        // and so on up to 8.5. The end points are left out, where a normal may be undefined, as at
        // the apex of a cone.
        double t = first + (last - first) * (k + 0.5) / samples;
        gp_Vec n[2];
        for (int j = 0; j < 2; ++j) {
            double pf, pl;
            // The edge's parameter curve on each face shares its parameter with the 3D curve, so
            // the same t gives the matching surface point on both faces.
            Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(E, faces[j], pf, pl);
            if (pc.IsNull()) return 0;
            gp_Pnt2d uv = pc->Value(t);
            bool ok;
            n[j] = FaceNormalAt(faces[j], uv.X(), uv.Y(), ok);
            if (!ok) return 0;
        }
        // The normals include face orientation, so two faces folded back onto each other give an
        // angle near pi and fail. The small angular allowance keeps rounding from failing a
        // tangent edge when the tolerance is zero.
        if (n[0].Angle(n[1]) > angle_tolerance + Precision::Angular()) return 0;
    }
    *is_smooth = true;
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_EDGE_ask_precision(tag_t edge, double* precision) try {
    const char* fn = __func__;
    Entity& e = Expect(fn, edge, QG_CLASS_edge, "edge");
    ExpectPtr(fn, precision, "the precision output");
    QG_TRY
    *precision = std::max(BRep_Tool::Tolerance(TopoDS::Edge(e.shape)), LinearPrecision());
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Returns the vertex if the point lies at an end, the edge itself if it lies along it, and
// NULL_TAG otherwise. The tolerances come from the model, not from the caller.
int QG_EDGE_contains_vector(tag_t edge, const double vector[3], tag_t* topol) try {
    const char* fn = __func__;
    Entity& e = Expect(fn, edge, QG_CLASS_edge, "edge");
    gp_Pnt p = ToPnt(fn, vector, "the position");
    ExpectPtr(fn, topol, "the topology output");
    QG_TRY
    *topol = NULL_TAG;
    const TopoDS_Edge& E = TopoDS::Edge(e.shape);
    double tol = std::max(BRep_Tool::Tolerance(E), LinearPrecision());
    BodyCache& c = Cache(BodyOf(e));
    TopoDS_Vertex v[2];
    TopExp::Vertices(E, v[0], v[1], Standard_True);
    // Vertices are tested before the curve because a point at an end would usually fit both, and
    // the vertex is the more exact answer. Each vertex is measured with its own tolerance, which
    // may be larger than the edge's.
    for (const TopoDS_Vertex& vx : v) {
        if (vx.IsNull()) continue;
        double vt = std::max(BRep_Tool::Tolerance(vx), LinearPrecision());
        if (BRep_Tool::Pnt(vx).Distance(p) <= vt) {
            *topol = SubTag(e.body, QG_CLASS_vertex, InBody(c.vertices, vx));
            return 0;
        }
    }
    double first, last;
    Handle(Geom_Curve) curve = EdgeCurve(E, first, last);
    if (curve.IsNull()) return 0;
    // The projection is limited to the edge's range and can find no foot, as for a point past the
    // end of a straight edge. That leaves the result at NULL_TAG.
    GeomAPI_ProjectPointOnCurve proj(p, curve, first, last);
    if (proj.NbPoints() > 0 && proj.LowerDistance() <= tol) *topol = edge;
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// --- Fins, loops, vertices ---------------------------------------------------------------

int QG_FIN_ask_curve(tag_t fin, tag_t* curve) try {
    Entity& f = Expect(__func__, fin, QG_CLASS_fin, "fin");
    ExpectPtr(__func__, curve, "the curve output");
    // The curve is asked from the body's edge and not from the fin, so the fins of one edge all
    // report the same curve entity.
    tag_t edge = SubTag(f.body, QG_CLASS_edge, InBody(Cache(At(f.body)).edges, f.shape));
    return QG_EDGE_ask_curve(edge, curve);
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_FIN_ask_edge(tag_t fin, tag_t* edge) try {
    Entity& f = Expect(__func__, fin, QG_CLASS_fin, "fin");
    ExpectPtr(__func__, edge, "the edge output");
    *edge = SubTag(f.body, QG_CLASS_edge, InBody(Cache(At(f.body)).edges, f.shape));
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_FIN_ask_face(tag_t fin, tag_t* face) try {
    Entity& f = Expect(__func__, fin, QG_CLASS_fin, "fin");
    ExpectPtr(__func__, face, "the face output");
    *face = SubTag(f.body, QG_CLASS_face, f.face);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_FIN_ask_loop(tag_t fin, tag_t* loop) try {
    Entity& f = Expect(__func__, fin, QG_CLASS_fin, "fin");
    ExpectPtr(__func__, loop, "the loop output");
    *loop = SubTag(f.body, QG_CLASS_loop, f.wire, f.face);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_FIN_is_positive(tag_t fin, logical* is_positive) try {
    Entity& f = Expect(__func__, fin, QG_CLASS_fin, "fin");
    ExpectPtr(__func__, is_positive, "the result output");
    // The fin's shape has the orientation of its use in the loop, and the body's map has the
    // edge's own. Equal means positive. The two fins of a seam run in opposite directions, so one
    // is positive and the other is not.
    TopoDS_Shape edge = InBody(Cache(At(f.body)).edges, f.shape);
    *is_positive = edge.Orientation() == f.shape.Orientation();
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_LOOP_ask_fins(tag_t loop, int* n_fins, tag_t** fins) try {
    Entity& l = Expect(__func__, loop, QG_CLASS_loop, "loop");
    ExpectPtr(__func__, n_fins, "the count output");
    HandOut(__func__, FinsOfLoop(l), n_fins, fins);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_LOOP_ask_face(tag_t loop, tag_t* face) try {
    Entity& l = Expect(__func__, loop, QG_CLASS_loop, "loop");
    ExpectPtr(__func__, face, "the face output");
    *face = SubTag(l.body, QG_CLASS_face, l.face);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// The tests run in a fixed order: vertex, winding, then outer or inner. The last test can only
// tell the outer wire from the others, so the special kinds must be picked out before it.
int QG_LOOP_ask_type(tag_t loop, int* loop_type) try {
    const char* fn = __func__;
    Entity& l = Expect(fn, loop, QG_CLASS_loop, "loop");
    ExpectPtr(fn, loop_type, "the type output");
    QG_TRY
    const TopoDS_Face& face = TopoDS::Face(l.face);
    // A loop of degenerate edges only is a vertex loop (the apex of a cone).
    bool allDegenerate = true;
    for (TopoDS_Iterator it(l.shape); it.More(); it.Next())
        if (!BRep_Tool::Degenerated(TopoDS::Edge(it.Value()))) allDegenerate = false;
    if (allDegenerate) {
        *loop_type = QG_LOOP_type_vertex;
        return 0;
    }
    // On a periodic surface, a loop whose parameter-space path does not close
    // goes round the surface.
    Handle(Geom_Surface) s = BRep_Tool::Surface(face);
    if (s->IsUPeriodic() || s->IsVPeriodic()) {
        // Adds up the net travel of the loop in (u, v). A circle round a cylinder travels 6.28 in
        // u, while a loop of two circles joined by a seam travels 6.28 and then -6.28 and ends at
        // 0.
        gp_XY sum(0, 0);
        for (TopoDS_Iterator it(l.shape); it.More(); it.Next()) {
            const TopoDS_Edge& E = TopoDS::Edge(it.Value());
            double f, la;
            Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(E, face, f, la);
            if (pc.IsNull()) continue;
            gp_XY a = pc->Value(f).XY(), b = pc->Value(la).XY();
            gp_XY d = b - a;
            // The parameter curve runs in the curve's direction, so a reversed use has to count
            // backwards. Otherwise closed loops would not add up to zero.
            if (E.Orientation() == TopAbs_REVERSED) d.Reverse();
            sum += d;
        }
        double span = std::max(s->IsUPeriodic() ? s->UPeriod() : 0.0, s->IsVPeriodic() ? s->VPeriod() : 0.0);
        // Half a period keeps rounding gaps apart from a full turn. On a cylinder the limit is
        // 3.14, so the circle's 6.28 is winding and a closed loop's 0 is not.
        if (sum.Modulus() > 0.5 * span) {
            *loop_type = QG_LOOP_type_winding;
            return 0;
        }
    }
    TopoDS_Wire outer = BRepTools::OuterWire(face);
    *loop_type = outer.IsSame(l.shape) ? QG_LOOP_type_outer : QG_LOOP_type_inner;
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_VERTEX_ask_point(tag_t vertex, tag_t* point) try {
    Entity& v = Expect(__func__, vertex, QG_CLASS_vertex, "vertex");
    ExpectPtr(__func__, point, "the point output");
    // The point entity is made once and its tag kept on the vertex, in the same way as surfaces on
    // faces and curves on edges.
    if (!Find(v.geom)) {
        tag_t g = CreatePoint(BRep_Tool::Pnt(TopoDS::Vertex(v.shape)), vertex);
        At(vertex).geom = g;
    }
    *point = At(vertex).geom;
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Returns two parallel arrays: orientations[k] is true when edges[k] starts at this vertex. One
// count serves both, and a caller may pass null for the orientations.
int QG_VERTEX_ask_oriented_edges(tag_t vertex, int* n_edges, tag_t** edges, logical** orientations) try {
    const char* fn = __func__;
    Entity& v = Expect(fn, vertex, QG_CLASS_vertex, "vertex");
    ExpectPtr(fn, n_edges, "the count output");
    BodyCache& c = Cache(BodyOf(v));
    std::vector<tag_t> out;
    std::vector<logical> starts;
    int i = c.vertexEdges.FindIndex(v.shape);
    if (i > 0) {
        for (TopTools_ListIteratorOfListOfShape it(c.vertexEdges(i)); it.More(); it.Next()) {
            // The start vertex depends on orientation, so the body's own edge has to be fetched
            // before its vertices are read. The flag then agrees with the order from
            // QG_EDGE_ask_vertices.
            TopoDS_Shape edge = InBody(c.edges, it.Value());
            TopoDS_Vertex a, b;
            TopExp::Vertices(TopoDS::Edge(edge), a, b, Standard_True);
            out.push_back(SubTag(v.body, QG_CLASS_edge, edge));
            // A closed edge starts and ends at the same vertex, and this comparison reports it as
            // starting there.
            starts.push_back(a.IsSame(v.shape));
        }
    }
    HandOut(fn, out, n_edges, edges);
    if (orientations) *orientations = HostArray(starts);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}
