// Sheets and topology: sheets made of faces or surfaces, sewing, turning a
// sheet over, and removing loops, faces, edges and redundant topology.
#include <BRepAlgoAPI_Defeaturing.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepFill_Filling.hxx>
#include <GeomAbs_Shape.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepLib.hxx>
#include <BRepLib_FindSurface.hxx>
#include <BRepTools.hxx>
#include <Geom_Plane.hxx>
#include <ShapeFix_Face.hxx>
#include <gp_Pln.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Precision.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

#include <algorithm>
#include <map>
#include <set>

#include "kernel_ops_internal.h"
#include "vemo/kernel.h"
#include "vemo/sheet_loops.h"
#include "vemo/sm.h"

using namespace Vemo::Kernel;

namespace {

// The faces of the tags, checked to be faces, each once.
std::vector<tag_t> ExpectFaces(const char* fn, int n, const tag_t* faces) {
    ExpectCount(fn, n, "the number of faces", false);
    ExpectPtr(fn, faces, "the face array");
    std::vector<tag_t> out;
    // Repeated tags are dropped and the order of first mention is kept: {7, 9, 7} gives {7, 9}.
    // QG_FACE_delete relies on this when it compares the length of the list with the face count of
    // the body.
    std::set<tag_t> seen;
    for (int i = 0; i < n; ++i) {
        Expect(fn, faces[i], QG_CLASS_face, "face");
        if (seen.insert(faces[i]).second) out.push_back(faces[i]);
    }
    return out;
}

// A new sheet body of copies of faces of one body (sharing the edges they
// share there), carrying the attributes of the faces, edges and vertices.
tag_t SheetOfFaces(const std::vector<tag_t>& faces) {
    BRep_Builder b;
    TopoDS_Shape group;
    // A single face is copied bare. Several are first put in one shell so that one run of the
    // copier sees them all: an edge used by two of the faces is then copied once and still joins
    // the two copies.
    if (faces.size() == 1) {
        group = At(faces.front()).shape;
    } else {
        TopoDS_Shell shell;
        b.MakeShell(shell);
        for (tag_t f : faces) b.Add(shell, At(f).shape);
        group = shell;
    }
    // The first flag copies the geometry too, so the new body has surfaces and curves of its own;
    // the second leaves any mesh behind.
    BRepBuilderAPI_Copy copier(group, Standard_True, Standard_False);
    TopTools_ListOfShape args;
    args.Append(group);
    // The history asks the copier what became of each face, edge and vertex of the group.
    // CarryFromBodies needs that to match the old entities with the new ones.
    Handle(BRepTools_History) h = new BRepTools_History(args, copier);
    tag_t body = CreateBody(copier.Shape());
    // Only the body of the first face is named as the source, so the list must not mix bodies.
    // Both callers get this from FaceGroups, which never puts faces of two bodies in one group.
    CarryFromBodies(body, {At(faces.front()).body}, h);
    return body;
}

// Groups of the faces that share edges, each within one body, in the order
// of their first faces.
std::vector<std::vector<tag_t>> FaceGroups(const std::vector<tag_t>& faces) {
    // -1 marks a face not reached yet; any other value is the index of its group in out. The
    // search is a flood fill from the first unreached face. With faces A, B, C, D where A meets C
    // and C meets D, it takes C from A, then D from C, and B starts a second group: {A, C, D},
    // {B}.
    std::vector<int> group(faces.size(), -1);
    std::vector<std::vector<tag_t>> out;
    for (size_t i = 0; i < faces.size(); ++i) {
        if (group[i] >= 0) continue;
        group[i] = static_cast<int>(out.size());
        out.push_back({faces[i]});
        std::vector<size_t> stack{i};
        while (!stack.empty()) {
            size_t k = stack.back();
            stack.pop_back();
            const Entity& fk = At(faces[k]);
            // The map compares shapes by IsSame, which ignores orientation. That matters because
            // two neighbouring faces normally use their common edge in opposite directions.
            TopTools_IndexedMapOfShape edges;
            TopExp::MapShapes(fk.shape, TopAbs_EDGE, edges);
            for (size_t j = 0; j < faces.size(); ++j) {
                // Faces already in a group are passed over, which also ends the search, since each
                // face goes on the stack once. Touching at a vertex alone does not join two faces.
                if (group[j] >= 0 || At(faces[j]).body != fk.body) continue;
                bool shares = false;
                for (TopExp_Explorer ex(At(faces[j]).shape, TopAbs_EDGE); ex.More() && !shares; ex.Next())
                    shares = edges.Contains(ex.Current());
                if (!shares) continue;
                group[j] = group[i];
                out[group[i]].push_back(faces[j]);
                stack.push_back(j);
            }
        }
    }
    return out;
}

// A closed shell becomes a solid with its material inside.
TopoDS_Shape SolidIfClosed(const TopoDS_Shape& piece) {
    // A piece that is a lone face, or anything else that is not a shell, passes through unchanged,
    // so callers may hand in whatever the sewing left.
    if (piece.ShapeType() != TopAbs_SHELL) return piece;
    // Free edges are reported in two compounds, closed wires and open wires, and either may be
    // null. A single edge in either one shows that the shell has an opening, and it then stays a
    // sheet.
    ShapeAnalysis_FreeBounds fb(piece, Standard_False, Standard_False);
    if (!fb.GetClosedWires().IsNull() && TopExp_Explorer(fb.GetClosedWires(), TopAbs_EDGE).More()) return piece;
    if (!fb.GetOpenWires().IsNull() && TopExp_Explorer(fb.GetOpenWires(), TopAbs_EDGE).More()) return piece;
    BRepBuilderAPI_MakeSolid ms(TopoDS::Shell(piece));
    if (!ms.IsDone()) return piece;
    TopoDS_Solid solid = ms.Solid();
    // A closed shell may face inwards, which would make the solid everything outside it. This call
    // turns such a solid round, so the faces of the result can be oriented the other way from
    // those of the piece; compare them with IsSame, not IsEqual.
    BRepLib::OrientClosedSolid(solid);
    return solid;
}


// Adds to the history what a sewing made of each face, edge and vertex of a
// shape it was given. The sewing answers for the faces of a sheet of several
// faces only as sub-shapes; a sheet of one face is also a shape given.
void AddSewingHistory(const BRepBuilderAPI_Sewing& sew, const TopoDS_Shape& given,
                      const Handle(BRepTools_History)& h) {
    TopTools_IndexedMapOfShape subs = SubShapes(given);
    for (int i = 1; i <= subs.Extent(); ++i) {
        TopoDS_Shape img;
        if (sew.IsModifiedSubShape(subs(i)))
            img = sew.ModifiedSubShape(subs(i));
        else if (subs(i).ShapeType() == TopAbs_FACE && sew.IsModified(subs(i)))
            img = sew.Modified(subs(i));
        // No entry is made for a shape that came through unchanged, nor where the image is of
        // another type, because BRepTools_History records a modification only between shapes of
        // one type. A face that came back as a shell, for example, is left out.
        if (!img.IsNull() && !img.IsSame(subs(i)) && img.ShapeType() == subs(i).ShapeType())
            h->AddModified(subs(i), img);
    }
}

// A plane face bounded by the wire: on the plane the wire lies in within
// the tolerance, placed where the wire is (the plane is found in the frame
// of the wire's edges, which may be moved). A null face when the wire lies
// in no plane or no face can be made on it.
TopoDS_Face PlaneFaceOn(const TopoDS_Wire& wire, double tolerance) {
    // The last argument restricts the search to planes, so a wire that lies on a cylinder but in
    // no plane counts as not found.
    BRepLib_FindSurface find(wire, tolerance, Standard_True);
    if (!find.Found()) return TopoDS_Face();
    Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(find.Surface());
    if (plane.IsNull()) return TopoDS_Face();
    gp_Pln pln = plane->Pln();
    // When the finder reports a location, the plane is given in that local frame: a plane at z = 0
    // with a location of +10 in z belongs at z = 10. Without this step the face would be built
    // away from its wire.
    if (!find.Location().IsIdentity()) pln.Transform(find.Location().Transformation());
    // The flag makes the bounded side of the wire the face, whichever way the wire runs. A null
    // result is an ordinary answer here: CapOf passes it on, and QG_BODY_fill_laminar_loop goes on
    // to a filled surface.
    BRepBuilderAPI_MakeFace make(pln, wire, Standard_True);
    return make.IsDone() ? make.Face() : TopoDS_Face();
}

// A new face closing the opening the face leaves: on the plane its outer
// boundary lies in, within the same boundary (holes included), facing as the
// face did. A null face when the boundary is not planar.
TopoDS_Face CapOf(const TopoDS_Face& face) {
    // The wires are read from a forward copy so that the side the face is on does not turn them.
    // That side is put back at the end by comparing normals.
    TopoDS_Face forward = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
    TopoDS_Wire outer = BRepTools::OuterWire(forward);
    if (outer.IsNull()) return TopoDS_Face();
    const TopoDS_Face plane = PlaneFaceOn(outer, LinearPrecision() * 10);
    if (plane.IsNull()) return TopoDS_Face();
    BRepBuilderAPI_MakeFace make(plane);
    // The outer wire already bounds the plane face, so only the other wires, the holes, are added.
    // Children of the face that are not wires are skipped.
    for (TopoDS_Iterator w(forward); w.More(); w.Next())
        if (w.Value().ShapeType() == TopAbs_WIRE && !w.Value().IsSame(outer)) make.Add(TopoDS::Wire(w.Value()));
    // The holes were taken over as they ran on the old surface; the fixer orients the wires to
    // suit the new plane.
    ShapeFix_Face fix(make.Face());
    fix.Perform();
    TopoDS_Face cap = fix.Face();
    // The plane found for the wire may have its normal on either side. A negative product with the
    // normal of the old face means the cap faces the wrong way, and it is reversed.
    if (FaceMiddleNormal(cap).Dot(FaceMiddleNormal(face)) < 0) cap.Reverse();
    return cap;
}

}  // namespace

int QG_FACE_make_sheet_body(int n_faces, const tag_t* faces, tag_t* body) try {
    const char* fn = __func__;
    ExpectPtr(fn, body, "the body output");
    *body = NULL_TAG;
    // The output is cleared before this check, so a bad face tag leaves NULL_TAG in it and not an
    // old value.
    std::vector<tag_t> list = ExpectFaces(fn, n_faces, faces);
    QG_TRY
    std::vector<std::vector<tag_t>> groups = FaceGroups(list);
    // Connection is judged among the given faces alone. In a strip A, B, C, giving A and C without
    // B makes two groups and is refused, although both belong to one body.
    if (groups.size() != 1)
        QG_RAISE(QG_ERROR_sheet_from_faces, "%s: the faces make %zu separate sheets (or lie in different bodies), not one.",
                 fn, groups.size());
    *body = SheetOfFaces(list);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_FACE_make_sheet_bodies(int n_faces, const tag_t* faces, int* n_bodies, tag_t** bodies) try {
    const char* fn = __func__;
    ExpectPtr(fn, n_bodies, "the body count output");
    std::vector<tag_t> list = ExpectFaces(fn, n_faces, faces);
    QG_TRY
    std::vector<tag_t> out;
    // One body is made for each group, in the order of the groups' first faces, so faces in
    // different bodies are accepted here.
    for (const std::vector<tag_t>& g : FaceGroups(list)) out.push_back(SheetOfFaces(g));
    HandOut(fn, out, n_bodies, bodies);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_SURF_make_sheet_body(tag_t surf, QG_UVBOX_t uvbox, tag_t* body) try {
    const char* fn = __func__;
    const Handle(Geom_Surface)& s = SurfaceOf(fn, surf);
    ExpectPtr(fn, body, "the body output");
    // The entries are low u, low v, high u, high v, while MakeFace takes both u values first;
    // hence 0, 2, 1, 3 further down. The finite check has to come before the comparisons, because
    // a comparison with NaN is false and would let it through.
    for (double p : uvbox.param) ExpectFinite(fn, p, "a parameter of the box");
    // A box turned the wrong way fails here too: v running from 1 to 0 gives a length of -1.
    if (uvbox.param[2] - uvbox.param[0] <= Precision::PConfusion() ||
        uvbox.param[3] - uvbox.param[1] <= Precision::PConfusion())
        QG_RAISE(QG_ERROR_bad_parameter, "%s: the parameter box is empty.", fn);
    double u0, u1, v0, v1;
    s->Bounds(u0, u1, v0, v1);
    // The allowance for rounding grows with the longer side of the surface but is never below
    // 1e-9. A surface 1000 long in u and 1 in v gets 1e-6.
    double slack = 1e-9 * std::max(1.0, std::max(std::fabs(u1 - u0), std::fabs(v1 - v0)));
    // A periodic direction is not checked, so a box may run across the seam: u from 5 to 7 is
    // accepted on a full cylinder whose own range ends at 2 pi.
    if ((!s->IsUPeriodic() && (uvbox.param[0] < u0 - slack || uvbox.param[2] > u1 + slack)) ||
        (!s->IsVPeriodic() && (uvbox.param[1] < v0 - slack || uvbox.param[3] > v1 + slack)))
        QG_RAISE(QG_ERROR_bad_parameter, "%s: the parameter box reaches outside the surface.", fn);
    QG_TRY
    BRepBuilderAPI_MakeFace mf(s, uvbox.param[0], uvbox.param[2], uvbox.param[1], uvbox.param[3], LinearPrecision());
    if (!mf.IsDone()) QG_RAISE(QG_ERROR_failed, "%s: no face can be made on the surface.", fn);
    *body = CreateBody(mf.Face());
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_BODY_sew_bodies(int n_bodies, const tag_t* bodies, double tolerance, const QG_BODY_sew_bodies_o_t* options,
                       int* n_sewn, tag_t** sewn, int* n_unsewn, tag_t** unsewn) try {
    const char* fn = __func__;
    // The four outputs are optional. They are cleared before any check, so a refused call leaves
    // zero counts and null arrays.
    if (n_sewn) *n_sewn = 0;
    if (sewn) *sewn = nullptr;
    if (n_unsewn) *n_unsewn = 0;
    if (unsewn) *unsewn = nullptr;
    std::vector<tag_t> inputs = ExpectBodies(fn, n_bodies, bodies, "the body array");
    double tol = ToleranceOf(fn, tolerance);
    // Closed results become solids unless the options ask to keep sheets; a null options pointer
    // therefore means solids.
    bool makeSolids = true;
    if (options) {
        ExpectVersion(fn, options->o_t_version, 1, 6);
        makeSolids = !options->keep_sheets;
    }
    for (tag_t b : inputs)
        if (BodyType(At(b).shape) != QG_BODY_type_sheet)
            QG_RAISE(QG_ERROR_wrong_class, "%s: body %u is not a sheet.", fn, b);
    QG_TRY
    BRepBuilderAPI_Sewing sew(tol);
    // All the sheets go into one sewing, so a joint can form between any two of them whatever
    // their order. The bodies themselves are not touched until the pieces have been sorted out
    // below.
    for (tag_t b : inputs) sew.Add(At(b).shape);
    sew.Perform();
    // The history of the sewing, for every face, edge and vertex given.
    Handle(BRepTools_History) h = new BRepTools_History;
    for (tag_t b : inputs) AddSewingHistory(sew, At(b).shape, h);
    // Which given bodies each piece of the sewn shape holds.
    std::vector<TopoDS_Shape> pieces = ConnectedPieces(sew.SewedShape());
    // For each piece, the given bodies found in it, in the order of the input. That order decides
    // which body survives.
    std::vector<std::vector<tag_t>> holders(pieces.size());
    for (size_t p = 0; p < pieces.size(); ++p) {
        TopTools_IndexedMapOfShape pf;
        TopExp::MapShapes(pieces[p], TopAbs_FACE, pf);
        for (tag_t b : inputs) {
            // The first face of a body stands for the whole body: its image under the history is
            // looked for among the faces of the piece.
            TopExp_Explorer ex(At(b).shape, TopAbs_FACE);
            if (!ex.More()) continue;
            std::vector<TopoDS_Shape> imgs = Follow({h}, ex.Current(), pf);
            if (!imgs.empty()) holders[p].push_back(b);
        }
    }
    std::vector<tag_t> sewnOut, unsewnOut;
    std::set<tag_t> joined;
    for (size_t p = 0; p < pieces.size(); ++p) {
        std::vector<tag_t>& hs = holders[p];
        // A piece with fewer than two bodies joined nothing, and its body keeps the shape it had.
        // For inputs A, B, C where A and B meet, the holders are {A, B} and {C}: A takes the
        // joined shape, B dies, and C is handed out as unsewn.
        if (hs.size() < 2) continue;
        TopoDS_Shape piece = makeSolids ? SolidIfClosed(pieces[p]) : pieces[p];
        tag_t keeper = hs.front();
        // The piece passed here is the one SolidIfClosed returned, so the history ends at the
        // shapes the body will really hold.
        Handle(BRepTools_History) full = Compose({h}, At(keeper).shape, piece);
        ReplaceBodyShape(keeper, piece, full);
        std::vector<tag_t> others(hs.begin() + 1, hs.end());
        // This comes after the keeper has its new shape, so the attributes have somewhere to land,
        // and before the other bodies are killed, because their entities are still needed as the
        // source.
        CarryFromBodies(keeper, others, h);
        for (tag_t o : others) Kill(o);
        sewnOut.push_back(keeper);
        joined.insert(hs.begin(), hs.end());
    }
    for (tag_t b : inputs)
        if (!joined.count(b)) unsewnOut.push_back(b);
    if (n_sewn) HandOut(fn, sewnOut, n_sewn, sewn);
    if (n_unsewn) HandOut(fn, unsewnOut, n_unsewn, unsewn);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

namespace {
int LaminarEdgeCount(const TopoDS_Shape& shape) {
    // A face is listed once for each use of an edge. A seam used twice by one face thus has two
    // entries and does not count as laminar, which is what lets QG_BODY_sew_own_edges see that a
    // rolled sheet has closed on itself.
    TopTools_IndexedDataMapOfShapeListOfShape owners;
    TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, owners);
    int n = 0;
    // Degenerated edges, such as the poles of a sphere, have one face but open nothing; a full
    // sphere counts 0. Edges without a face have an empty list and are not counted either.
    for (int i = 1; i <= owners.Extent(); ++i)
        if (owners(i).Extent() == 1 && !BRep_Tool::Degenerated(TopoDS::Edge(owners.FindKey(i)))) ++n;
    return n;
}
}  // namespace

int QG_BODY_sew_own_edges(tag_t body, double tolerance, logical* sewn) try {
    const char* fn = __func__;
    if (sewn) *sewn = false;
    if (BodyType(Expect(fn, body, QG_CLASS_body, "body").shape) != QG_BODY_type_sheet)
        QG_RAISE(QG_ERROR_wrong_class, "%s: body %u is not a sheet.", fn, body);
    const double tol = ToleranceOf(fn, tolerance);
    // The same shape has to go to the sewing, to its history and to Compose, since all of them
    // look up its sub-shapes.
    const TopoDS_Shape before = At(body).shape;
    QG_TRY
    BRepBuilderAPI_Sewing sew(tol);
    sew.Add(before);
    sew.Perform();
    // A sheet rolled into a tube but not joined has four laminar edges: two along the gap and two
    // rims. Once sewn it has the two rims, and 2 < 4 accepts the result. If nothing closes, the
    // call still succeeds, with sewn false and the body as it was.
    const std::vector<TopoDS_Shape> pieces = ConnectedPieces(sew.SewedShape());
    // Only a sew that closed some seam and left the sheet in one piece
    // changes the body.
    if (pieces.size() == 1 && LaminarEdgeCount(pieces.front()) < LaminarEdgeCount(before)) {
        Handle(BRepTools_History) h = new BRepTools_History;
        AddSewingHistory(sew, before, h);
        // When the last opening closes, the sheet becomes a solid, so the type of the body can
        // change in this call.
        const TopoDS_Shape after = SolidIfClosed(pieces.front());
        ReplaceBodyShape(body, after, Compose({h}, before, after));
        if (sewn) *sewn = true;
    }
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_BODY_reverse_orientation(tag_t body) try {
    const char* fn = __func__;
    Entity& b = Expect(fn, body, QG_CLASS_body, "body");
    // Reversing a solid would put its material on the outside; a sheet has no inside, so for it
    // only the side of the faces changes.
    if (BodyType(b.shape) != QG_BODY_type_sheet)
        QG_RAISE(QG_ERROR_wrong_class, "%s: only sheets are turned over (body %u).", fn, body);
    // No history is passed: Reversed() changes the orientation flag alone, and every face, edge
    // and vertex is still the same shape under IsSame.
    QG_TRY
    ReplaceBodyShape(body, b.shape.Reversed(), nullptr);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_LOOP_delete_from_sheet_body(int n_loops, const tag_t* loops) try {
    const char* fn = __func__;
    ExpectCount(fn, n_loops, "the number of loops", false);
    ExpectPtr(fn, loops, "the loop array");
    // Loops grouped by their face; every loop a hole of a sheet's face.
    std::map<tag_t, std::vector<TopoDS_Shape>> byFace;
    std::map<tag_t, tag_t> bodyOfFace;
    for (int i = 0; i < n_loops; ++i) {
        Entity& l = Expect(fn, loops[i], QG_CLASS_loop, "loop");
        int type = 0;
        QG_LOOP_ask_type(loops[i], &type);
        if (type != QG_LOOP_type_inner)
            QG_RAISE(QG_ERROR_bad_value, "%s: loop %u is not a hole of its face.", fn, loops[i]);
        if (BodyType(At(l.body).shape) != QG_BODY_type_sheet)
            QG_RAISE(QG_ERROR_wrong_class, "%s: loop %u is not in a sheet body.", fn, loops[i]);
        tag_t face = TagOfSubShape(l.body, l.face);
        // Holes are gathered by face because a face is rebuilt once, without all of them. A
        // rebuild for each hole would start from the old face and bring the other holes back.
        byFace[face].push_back(l.shape);
        bodyOfFace[face] = l.body;
    }
    QG_TRY
    std::map<tag_t, Handle(BRepTools_ReShape)> reshapes;
    for (auto& [face, holes] : byFace) {
        tag_t body = bodyOfFace[face];
        // One reshaper serves all the faces of a body, so the body is replaced once, with one
        // history covering them all.
        if (!reshapes.count(body)) reshapes[body] = new BRepTools_ReShape;
        const TopoDS_Face& f = TopoDS::Face(At(face).shape);
        // The kept wires are added to a forward copy: adding to a reversed
        // face would turn each wire against its face, and the face would no
        // longer bound what it did. The copy then takes the face's side.
        TopoDS_Face filled = TopoDS::Face(f.Oriented(TopAbs_FORWARD).EmptyCopied());
        BRep_Builder b;
        // The wires are read as stored, without the orientation of the face, which is the form the
        // forward copy expects.
        for (TopoDS_Iterator it(f, Standard_False); it.More(); it.Next()) {
            bool hole = false;
            for (const TopoDS_Shape& h : holes) hole = hole || it.Value().IsSame(h);
            if (!hole) b.Add(filled, it.Value());
        }
        filled.Orientation(f.Orientation());
        reshapes[body]->Replace(f, filled);
    }
    // Applied only after every face has been registered, so the face shapes looked up above are
    // still those of the unchanged bodies.
    for (auto& [body, rs] : reshapes) {
        TopoDS_Shape after = rs->Apply(At(body).shape);
        ReplaceBodyShape(body, after, rs->History());
    }
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_FACE_delete(int n_faces, const tag_t* faces, const QG_FACE_delete_o_t* options, QG_TRACK_r_t* tracking,
                   QG_RESULT_r_t* results) try {
    const char* fn = __func__;
    ClearOutputs(tracking, results);
    std::vector<tag_t> list = ExpectFaces(fn, n_faces, faces);
    tag_t body = NULL_TAG;
    // The body starts as null and is settled by the first face; the faces after it must agree with
    // it.
    for (tag_t f : list) ExpectSameBody(fn, body, At(f), "faces");
    // Growing the neighbours is the default, both without options and when heal is 0.
    int heal = QG_FACE_heal_grow;
    if (options) {
        ExpectVersion(fn, options->o_t_version, 1, 2);
        if (options->heal != 0 && options->heal != QG_FACE_heal_grow && options->heal != QG_FACE_heal_none &&
            options->heal != QG_FACE_heal_cap)
            QG_RAISE(QG_ERROR_bad_option, "%s: %d is not a way to heal.", fn, options->heal);
        if (options->heal) heal = options->heal;
    }
    Entity& b = At(body);
    BodyCache& c = Cache(b);
    // Works because the list has no duplicates: one face of a cube named six times counts as 1
    // against 6, not as the whole cube.
    if (static_cast<int>(list.size()) >= c.faces.Extent())
        QG_RAISE(QG_ERROR_bad_value, "%s: deleting every face of body %u leaves nothing.", fn, body);
    // Read before the shape changes. Capping and growing apply to solids; a sheet goes to the last
    // branch whatever way of healing was asked for.
    bool solid = BodyType(b.shape) == QG_BODY_type_solid;
    QG_TRY
    TopoDS_Shape result;
    Handle(BRepTools_History) h;
    if (solid && heal == QG_FACE_heal_cap) {
        // Each opening is closed by a new face: the old faces die with their
        // attributes, the new ones come without any.
        Handle(BRepTools_ReShape) rs = new BRepTools_ReShape;
        // The history is filled by hand. That of the reshaper would call each cap a modified form
        // of the old face, and the cap would then inherit its attributes.
        h = new BRepTools_History;
        std::vector<std::pair<tag_t, TopoDS_Face>> caps;
        // A face that cannot be capped raises an error here, before the body is replaced, so the
        // caps are made for all the faces or the body stays as it was.
        for (tag_t f : list) {
            TopoDS_Face cap = CapOf(TopoDS::Face(At(f).shape));
            if (cap.IsNull())
                QG_RAISE(QG_ERROR_local_op_failed, "%s: the opening face %u leaves is not planar; no face closes it.", fn,
                         f);
            rs->Replace(At(f).shape, cap);
            h->Remove(At(f).shape);
            caps.push_back({f, cap});
        }
        Handle(BRepTools_History) healing;
        result = ValidOrHealed(fn, rs->Apply(b.shape), QG_ERROR_local_op_failed, "the capped body", nullptr, healing);
        // Healing may change shapes once more. The two steps are joined so that the history runs
        // from the old body straight to the result; b.shape must still be the old shape at this
        // point.
        h = ThenHealing(h, healing, b.shape, result);
        Track track;
        ReplaceBodyShape(body, result, h, &track);
        Tracker tracker(tracking);
        tracker.Add(track);
        for (auto& [f, cap] : caps) {
            // A cap has a tag only once the body has been replaced. If healing exchanged the cap
            // for another face, it is not found, the tag is zero, and no creation is reported.
            tag_t made = TagOfSubShape(body, cap);
            if (made) tracker.Add(QG_TRACK_create, {f}, {made});
        }
        tracker.HandOut();
        SetResult(results, QG_local_status_ok);
        // This branch has replaced the body and filled the outputs itself, so it must not go on to
        // CommitInPlace.
        return 0;
    }
    if (solid && heal == QG_FACE_heal_grow) {
        // The neighbours grow to close the gap.
        BRepAlgoAPI_Defeaturing df;
        df.SetShape(b.shape);
        TopTools_ListOfShape remove;
        for (tag_t f : list) remove.Append(At(f).shape);
        df.AddFacesToRemove(remove);
        df.SetRunParallel(Standard_False);
        // Has to be set before Build, or there would be no history to read below.
        df.SetToFillHistory(Standard_True);
        df.Build();
        if (!df.IsDone() || df.HasErrors())
            QG_RAISE(QG_ERROR_local_op_failed, "%s: the neighbours of the faces cannot close the gap.", fn);
        Handle(BRepTools_History) healing;
        result = ValidOrHealed(fn, df.Shape(), QG_ERROR_local_op_failed, "the healed body", nullptr, healing);
        h = ThenHealing(df.History(), healing, b.shape, result);
    } else {
        // The faces go and leave an opening.
        Handle(BRepTools_ReShape) rs = new BRepTools_ReShape;
        for (tag_t f : list) rs->Remove(At(f).shape);
        result = rs->Apply(b.shape);
        // A solid with an opening encloses nothing, so it is unwrapped to the first shell found in
        // it: a box less one face is left as a sheet of five faces.
        if (solid) {
            TopExp_Explorer shell(result, TopAbs_SHELL);
            if (shell.More()) result = shell.Current();
        }
        h = rs->History();
    }
    CommitInPlace(body, result, h, tracking, results);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_TOPOL_delete_redundant(tag_t topol) try {
    const char* fn = __func__;
    Entity& e = Expect(fn, topol, QG_CLASS_topol, "topology");
    // The entity given only leads to its body; the clean-up runs over the whole body, not just
    // around that entity.
    tag_t body = e.body;
    QG_TRY
    ShapeUpgrade_UnifySameDomain unify(At(body).shape, Standard_True, Standard_True, Standard_False);
    // Without this the algorithm may change the input shape itself, which is the one the body
    // still holds. The flags above merge edges and faces but do not join B-spline pieces.
    unify.SetSafeInputMode(Standard_True);
    unify.Build();
    ReplaceBodyShape(body, unify.Shape(), unify.History());
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_EDGE_delete(int n_edges, const tag_t* edges) try {
    const char* fn = __func__;
    ExpectCount(fn, n_edges, "the number of edges", false);
    ExpectPtr(fn, edges, "the edge array");
    tag_t body = NULL_TAG;
    for (int i = 0; i < n_edges; ++i) {
        Entity& e = Expect(fn, edges[i], QG_CLASS_edge, "edge");
        ExpectSameBody(fn, body, e, "edges");
    }
    Entity& b = At(body);
    BodyCache& c = Cache(b);
    // Each edge bounds no face (a wire edge), runs inside one face, or lies
    // between two faces on one surface that then become one.
    TopTools_MapOfShape between;
    // This pass only sorts the edges and refuses the unsuitable ones, so a bad edge stops the call
    // before any change is prepared.
    for (int i = 0; i < n_edges; ++i) {
        const TopoDS_Shape& s = At(edges[i]).shape;
        int k = c.edgeFaces.FindIndex(s);
        const TopTools_ListOfShape* faces = k > 0 ? &c.edgeFaces(k) : nullptr;
        if (!faces || faces->IsEmpty()) continue;
        if (faces->Extent() == 1) {
            // Inside one face: used twice by it, or ending inside it.
            int uses = 0;
            // An ordinary rim edge is used once and is refused. A seam is used twice, and an edge
            // marked internal does not bound the face at all, so both can go without opening it.
            for (TopExp_Explorer ex(faces->First(), TopAbs_EDGE); ex.More(); ex.Next())
                if (ex.Current().IsSame(s)) ++uses;
            bool internal = false;
            for (TopExp_Explorer ex(faces->First(), TopAbs_EDGE); ex.More(); ex.Next())
                if (ex.Current().IsSame(s) && ex.Current().Orientation() == TopAbs_INTERNAL) internal = true;
            if (uses < 2 && !internal)
                QG_RAISE(QG_ERROR_unsupported, "%s: edge %u bounds a face; deleting it would open the face.", fn,
                         edges[i]);
            continue;
        }
        // Kept apart because such an edge cannot simply be dropped: it goes when MergeAcross makes
        // one face of the two beside it.
        between.Add(s);
    }
    QG_TRY
    Handle(BRepTools_ReShape) rs = new BRepTools_ReShape;
    std::map<int, std::vector<TopoDS_Shape>> insideFace;  // face index -> edges to drop from it
    for (int i = 0; i < n_edges; ++i) {
        const TopoDS_Shape& s = At(edges[i]).shape;
        if (between.Contains(s)) continue;
        int k = c.edgeFaces.FindIndex(s);
        // A wire edge belongs to no face, so nothing has to be rebuilt and the reshaper can take
        // it out directly.
        if (k == 0 || c.edgeFaces(k).IsEmpty()) {
            rs->Remove(s);
            continue;
        }
        insideFace[c.faces.FindIndex(c.edgeFaces(k).First())].push_back(s);
    }
    for (auto& [fi, drop] : insideFace) {
        const TopoDS_Face& f = TopoDS::Face(c.faces(fi));
        TopoDS_Face rebuilt = TopoDS::Face(f.EmptyCopied());
        BRep_Builder bb;
        for (TopoDS_Iterator w(f, Standard_False); w.More(); w.Next()) {
            TopoDS_Shape wire = w.Value().EmptyCopied();
            int kept = 0;
            for (TopoDS_Iterator e(w.Value(), Standard_False); e.More(); e.Next()) {
                bool gone = false;
                for (const TopoDS_Shape& d : drop) gone = gone || e.Value().IsSame(d);
                if (!gone) {
                    bb.Add(wire, e.Value());
                    ++kept;
                }
            }
            // A wire that lost all its edges is not added, so the face does not end up with an
            // empty one.
            if (kept > 0) bb.Add(rebuilt, wire);
        }
        rs->Replace(f, rebuilt);
    }
    TopoDS_Shape after = rs->Apply(b.shape);
    Handle(BRepTools_History) h = rs->History();
    if (!between.IsEmpty()) {
        // Faces on either side merge where they lie on one surface; every
        // other edge stays.
        Handle(BRepTools_History) hMerge;
        TopoDS_Shape merged = MergeAcross(after, between, hMerge);
        // An edge that is still there after the merge shows that its faces did not join, as at the
        // corner of a box, where the planes differ. The error comes before the body is replaced,
        // so the edges dropped above are kept as well.
        TopTools_IndexedMapOfShape all, left;
        TopExp::MapShapes(after, TopAbs_EDGE, all);
        TopExp::MapShapes(merged, TopAbs_EDGE, left);
        for (int i = 1; i <= all.Extent(); ++i)
            if (between.Contains(all(i)) && left.Contains(all(i)))
                QG_RAISE(QG_ERROR_unsupported, "%s: the faces at an edge lie on different surfaces.", fn);
        // The order matters: the first history leads from the body to the reshaped form, the
        // second from there to the merged one.
        h->Merge(hMerge);
        after = merged;
    }
    ReplaceBodyShape(body, after, h);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_VERTEX_remove_edge(tag_t vertex, tag_t edge, int* n_bodies, tag_t** bodies) try {
    const char* fn = __func__;
    Entity& v = Expect(fn, vertex, QG_CLASS_vertex, "vertex");
    Entity& e = Expect(fn, edge, QG_CLASS_edge, "edge");
    if (v.body != e.body) QG_RAISE(QG_ERROR_not_same_body, "%s: the vertex and the edge lie in different bodies.", fn);
    tag_t body = e.body;
    BodyCache& c = Cache(At(body));
    int k = c.edgeFaces.FindIndex(e.shape);
    if (k > 0 && !c.edgeFaces(k).IsEmpty())
        QG_RAISE(QG_ERROR_unsupported, "%s: edge %u bounds faces; only wire edges are cut off.", fn, edge);
    TopoDS_Vertex v1, v2;
    TopExp::Vertices(TopoDS::Edge(e.shape), v1, v2);
    if (!v1.IsSame(v.shape) && !v2.IsSame(v.shape))
        QG_RAISE(QG_ERROR_bad_value, "%s: vertex %u is not an end of edge %u.", fn, vertex, edge);
    QG_TRY
    // The edge gets a vertex of its own at the same place.
    TopoDS_Vertex copy = TopoDS::Vertex(v.shape.EmptyCopied());
    // EmptyCopied gives new topology without children: the vertex copy keeps its point, the edge
    // copy its curve. The edge therefore needs its vertices added again.
    TopoDS_Edge cut = TopoDS::Edge(e.shape.EmptyCopied());
    BRep_Builder bb;
    for (TopoDS_Iterator it(e.shape, Standard_False, Standard_False); it.More(); it.Next()) {
        const TopoDS_Shape& ev = it.Value();
        // The end at the given vertex gets the copy, with the orientation it had there; an end at
        // another vertex keeps that vertex and stays connected.
        bb.Add(cut, ev.IsSame(v.shape) ? copy.Oriented(ev.Orientation()) : ev);
    }
    // The range and position of the end stay those of the old vertex.
    double f, l;
    BRep_Tool::Range(TopoDS::Edge(e.shape), f, l);
    bb.Range(cut, f, l);
    for (TopoDS_Iterator it(cut, Standard_False, Standard_False); it.More(); it.Next())
        if (it.Value().IsSame(copy))
            bb.UpdateVertex(TopoDS::Vertex(it.Value()),
                            BRep_Tool::Parameter(TopoDS::Vertex(v.shape), TopoDS::Edge(e.shape)), cut,
                            BRep_Tool::Tolerance(TopoDS::Vertex(v.shape)));
    Handle(BRepTools_ReShape) rs = new BRepTools_ReShape;
    // Both are given forward, so the replacement carries no turn of its own and each use of the
    // edge keeps its direction.
    rs->Replace(e.shape.Oriented(TopAbs_FORWARD), cut.Oriented(TopAbs_FORWARD));
    TopoDS_Shape after = rs->Apply(At(body).shape);
    Handle(BRepTools_History) h = rs->History();
    std::vector<TopoDS_Shape> pieces = ConnectedPieces(after);
    // The given body is always the first one handed out. For a wire A-B-C cut off at B on the edge
    // BC, two pieces result: one stays in the body, the other becomes a new body. Opening a closed
    // wire leaves one piece and makes no new body.
    std::vector<tag_t> out{body};
    // The new bodies are made while the given body still has its old shape, which is where the
    // history starts; it is replaced last.
    for (size_t i = 1; i < pieces.size(); ++i) out.push_back(CreateDerivedBody(pieces[i], {body}, h));
    ReplaceBodyShape(body, pieces.size() > 1 ? pieces.front() : after, h);
    if (n_bodies) HandOut(fn, out, n_bodies, bodies);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_BODY_fill_laminar_loop(tag_t body, int n_edges, const tag_t* edges, double tolerance, tag_t* face) try {
    const char* fn = __func__;
    if (face) *face = NULL_TAG;
    if (BodyType(Expect(fn, body, QG_CLASS_body, "body").shape) != QG_BODY_type_sheet)
        QG_RAISE(QG_ERROR_wrong_class, "%s: body %u is not a sheet.", fn, body);
    ExpectCount(fn, n_edges, "the number of edges", false);
    ExpectPtr(fn, edges, "the edge array");
    const double tol = ToleranceOf(fn, tolerance);
    std::vector<TopoDS_Shape> loop;
    for (int i = 0; i < n_edges; ++i) {
        const Entity& e = Expect(fn, edges[i], QG_CLASS_edge, "edge");
        // Owner and shape are taken by value, so nothing below depends on the reference staying
        // valid across the call that asks for the faces.
        const tag_t owner = e.body;
        const TopoDS_Shape shape = e.shape;
        int nFaces = 0;
        tag_t* faces = nullptr;
        QG_EDGE_ask_faces(edges[i], &nFaces, &faces);
        // Only the count is of interest; the array belongs to the caller and is freed at once.
        SM_free(faces);
        // Laminar means exactly one face: an edge inside the sheet has two, a wire edge none.
        if (owner != body || nFaces != 1)
            QG_RAISE(QG_ERROR_bad_value, "%s: edge %u is no laminar edge of body %u.", fn, edges[i], body);
        loop.push_back(shape);
    }
    const TopoDS_Shape before = At(body).shape;
    QG_TRY
    BRepBuilderAPI_MakeWire chain;
    // An edge is joined only where it meets the wire built so far, so the order of the array
    // matters: the sides of a square have to be given one after the other around it.
    for (const TopoDS_Shape& e : loop) chain.Add(TopoDS::Edge(e));
    // Three sides of a square do form a wire, but not a closed one, and are refused here.
    if (!chain.IsDone() || !BRep_Tool::IsClosed(chain.Wire()))
        QG_RAISE(QG_ERROR_bad_value, "%s: the %d edges make no closed chain.", fn, n_edges);
    const TopoDS_Wire wire = chain.Wire();
    // A flat opening gets a plane; any other a surface through its edges.
    TopoDS_Face patch = PlaneFaceOn(wire, tol);
    if (patch.IsNull()) {
        BRepFill_Filling filling;
        // C0 asks the surface to pass through the edges and no more; it need not be tangent to the
        // neighbouring faces.
        for (const TopoDS_Shape& e : loop) filling.Add(TopoDS::Edge(e), GeomAbs_C0, Standard_True);
        filling.Build();
        if (!filling.IsDone()) QG_RAISE(QG_ERROR_failed, "%s: the opening of %d edges cannot be filled.", fn, n_edges);
        patch = filling.Face();
    }
    ShapeFix_Face fix(patch);
    fix.Perform();
    patch = fix.Face();
    // The patch may have edges of its own that merely coincide with those of the opening. Sewing
    // turns each such pair into one shared edge within the tolerance.
    BRepBuilderAPI_Sewing sew(tol);
    sew.Add(before);
    sew.Add(patch);
    sew.Perform();
    // The new face must be sewn in all round: each of its edges bounds two
    // faces of one piece.
    std::vector<TopoDS_Shape> pieces = ConnectedPieces(sew.SewedShape());
    const TopoDS_Shape made = sew.IsModified(patch) ? sew.Modified(patch) : patch;
    bool closed = pieces.size() == 1 && made.ShapeType() == TopAbs_FACE;
    if (closed) {
        TopTools_IndexedDataMapOfShapeListOfShape owners;
        TopExp::MapShapesAndAncestors(pieces.front(), TopAbs_EDGE, TopAbs_FACE, owners);
        // An edge left unsewn has one owner and ends the check at once. Degenerated edges are let
        // through because no neighbour can lie along them.
        for (TopExp_Explorer ex(made, TopAbs_EDGE); closed && ex.More(); ex.Next()) {
            const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
            closed = BRep_Tool::Degenerated(e) || (owners.Contains(e) && owners.FindFromKey(e).Extent() == 2);
        }
    }
    if (!closed)
        QG_RAISE(QG_ERROR_failed, "%s: the face filling the opening of %d edges cannot be sewn in.", fn, n_edges);
    Handle(BRepTools_History) h = new BRepTools_History;
    // Only the old sheet is entered in the history. The patch comes from nothing in the body, so
    // no old face is named as its source.
    AddSewingHistory(sew, before, h);
    const TopoDS_Shape after = SolidIfClosed(pieces.front());
    ReplaceBodyShape(body, after, Compose({h}, before, after));
    if (face) {
        // Looked up by IsSame because SolidIfClosed may have turned the faces over, and only after
        // the body was replaced, since the new face has no tag before that.
        for (TopExp_Explorer ex(after, TopAbs_FACE); ex.More(); ex.Next())
            if (ex.Current().IsSame(made)) *face = TagOfSubShape(body, ex.Current());
    }
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}
