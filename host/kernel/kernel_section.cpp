// Sections: a body cut by a sheet or a surface keeping the part in front of
// it, and cross-section sheets of a solid.
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>

#include "kernel_ops_internal.h"

namespace Vemo {
namespace Kernel {

TopoDS_Face FaceOverBox(const char* fn, const Handle(Geom_Surface)& surf, const TopoDS_Shape& around) {
    Bnd_Box box;
    BRepBndLib::Add(around, box);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    double size = gp_Pnt(x0, y0, z0).Distance(gp_Pnt(x1, y1, z1));
    double u0, u1, v0, v1;
    surf->Bounds(u0, u1, v0, v1);
    // Infinite directions are cut to the box's corners projected on the
    // surface, widened by the box's size.
    double lu = RealLast(), hu = RealFirst(), lv = RealLast(), hv = RealFirst();
    for (int i = 0; i < 8; ++i) {
        gp_Pnt p(i & 1 ? x1 : x0, i & 2 ? y1 : y0, i & 4 ? z1 : z0);
        GeomAPI_ProjectPointOnSurf proj(p, surf);
        if (proj.NbPoints() == 0) continue;
        double u, v;
        proj.LowerDistanceParameters(u, v);
        lu = std::min(lu, u);
        hu = std::max(hu, u);
        lv = std::min(lv, v);
        hv = std::max(hv, v);
    }
    if (lu > hu) QG_RAISE(QG_ERROR_failed, "%s: the surface cannot be bounded around the body.", fn);
    double margin = size + 1.0;
    if (Precision::IsInfinite(u0)) u0 = lu - margin;
    if (Precision::IsInfinite(u1)) u1 = hu + margin;
    if (Precision::IsInfinite(v0)) v0 = lv - margin;
    if (Precision::IsInfinite(v1)) v1 = hv + margin;
    BRepBuilderAPI_MakeFace mf(surf, u0, u1, v0, v1, LinearPrecision());
    if (!mf.IsDone()) QG_RAISE(QG_ERROR_failed, "%s: no face can be made on the surface.", fn);
    return mf.Face();
}

bool FaceNormalNear(const TopoDS_Face& face, const gp_Pnt& p, gp_Vec& normal) {
    GeomAPI_ProjectPointOnSurf proj(p, BRep_Tool::Surface(face));
    if (proj.NbPoints() == 0) return false;
    double u, v;
    proj.LowerDistanceParameters(u, v);
    BRepAdaptor_Surface a(face);
    BRepLProp_SLProps props(a, u, v, 1, LinearPrecision());
    if (!props.IsNormalDefined()) return false;
    normal = gp_Vec(props.Normal());
    if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
    return true;
}

gp_Vec FaceMiddleNormal(const TopoDS_Face& face) {
    double u0, u1, v0, v1;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    BRepAdaptor_Surface a(face);
    BRepLProp_SLProps props(a, 0.5 * (u0 + u1), 0.5 * (v0 + v1), 1, LinearPrecision());
    gp_Vec normal = props.IsNormalDefined() ? gp_Vec(props.Normal()) : gp_Vec(0, 0, 1);
    if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
    return normal;
}

}  // namespace Kernel
}  // namespace Vemo

using namespace Vemo::Kernel;

namespace {

// Which side of the tool a position lies on: +1 in front (where the tool's
// normals point), -1 behind, 0 on it.
int SideOf(const gp_Pnt& p, const TopoDS_Shape& tool, double tolerance) {
    BRepExtrema_DistShapeShape d(BRepBuilderAPI_MakeVertex(p).Vertex(), tool);
    if (!d.IsDone() || d.NbSolution() == 0) return 0;
    if (d.Value() <= tolerance) return 0;
    gp_Pnt q = d.PointOnShape2(1);
    TopoDS_Shape support = d.SupportOnShape2(1);
    TopoDS_Face face;
    if (support.ShapeType() == TopAbs_FACE) {
        face = TopoDS::Face(support);
    } else {
        // On an edge or vertex of the tool: any face there.
        TopTools_IndexedDataMapOfShapeListOfShape anc;
        TopExp::MapShapesAndUniqueAncestors(tool, support.ShapeType(), TopAbs_FACE, anc);
        int k = anc.FindIndex(support);
        if (k == 0 || anc(k).IsEmpty()) return 0;
        face = TopoDS::Face(anc(k).First());
    }
    gp_Vec n;
    if (!FaceNormalNear(face, q, n)) return 0;
    double s = gp_Vec(q, p).Dot(n);
    return s > 0 ? 1 : s < 0 ? -1 : 0;
}

// A position inside a face (away from its boundary where possible).
gp_Pnt InsideFace(const TopoDS_Face& f) {
    double u0, u1, v0, v1;
    BRepTools::UVBounds(f, u0, u1, v0, v1);
    Handle(Geom_Surface) s = BRep_Tool::Surface(f);
    const int n = 7;
    for (int k = 0; k < n * n; ++k) {
        // From the middle outwards.
        int i = n / 2 + ((k % n) % 2 ? -1 : 1) * ((k % n) + 1) / 2;
        int j = n / 2 + ((k / n) % 2 ? -1 : 1) * ((k / n) + 1) / 2;
        double u = u0 + (u1 - u0) * (i + 0.5) / n, v = v0 + (v1 - v0) * (j + 0.5) / n;
        BRepClass_FaceClassifier c(f, gp_Pnt2d(u, v), Precision::PConfusion());
        if (c.State() == TopAbs_IN) return s->Value(u, v);
    }
    return s->Value(0.5 * (u0 + u1), 0.5 * (v0 + v1));
}

// The pieces of a body cut by the tool faces that lie in front of them.
struct CutRun {
    std::vector<TopoDS_Shape> kept;
    Handle(BRepTools_History) history;
};

CutRun CutAndKeepFront(const char* fn, const TopoDS_Shape& body, const TopoDS_Shape& tool, double tolerance) {
    BRepAlgoAPI_Splitter splitter;
    if (!RunAgainst(splitter, body, {tool}, tolerance))
        QG_RAISE(QG_ERROR_section_failed, "%s: the body cannot be cut by the tool.", fn);
    CutRun run;
    run.history = splitter.History();
    const TopoDS_Shape& result = splitter.Shape();
    // Faces of the result that lie on the tool.
    TopTools_MapOfShape onTool;
    for (TopExp_Explorer ex(tool, TopAbs_FACE); ex.More(); ex.Next()) {
        onTool.Add(ex.Current());
        for (TopTools_ListIteratorOfListOfShape it(run.history->Modified(ex.Current())); it.More(); it.Next())
            onTool.Add(it.Value());
    }
    std::vector<TopoDS_Shape> keptFaces;
    for (const TopoDS_Shape& piece : ConnectedPieces(result)) {
        if (piece.ShapeType() == TopAbs_SOLID) {
            int side = 0;
            for (TopExp_Explorer ex(piece, TopAbs_FACE); ex.More() && side == 0; ex.Next()) {
                if (!onTool.Contains(ex.Current())) continue;
                // The piece's outward normal against the tool's normal there.
                const TopoDS_Face& f = TopoDS::Face(ex.Current());
                gp_Pnt p = InsideFace(f);
                gp_Vec out, toolNormal;
                if (!FaceNormalNear(f, p, out)) continue;
                BRepExtrema_DistShapeShape d(BRepBuilderAPI_MakeVertex(p).Vertex(), tool);
                if (!d.IsDone() || d.NbSolution() == 0 || d.SupportTypeShape2(1) != BRepExtrema_IsInFace) continue;
                if (!FaceNormalNear(TopoDS::Face(d.SupportOnShape2(1)), p, toolNormal)) continue;
                side = out.Dot(toolNormal) < 0 ? 1 : -1;
            }
            if (side == 0) {
                // Not touching the tool: where its vertices lie.
                for (TopExp_Explorer ex(piece, TopAbs_VERTEX); ex.More() && side == 0; ex.Next())
                    side = SideOf(BRep_Tool::Pnt(TopoDS::Vertex(ex.Current())), tool, tolerance);
            }
            if (side > 0) run.kept.push_back(piece);
            continue;
        }
        // Sheets and wires: face by face (edge by edge), by a position inside.
        for (TopExp_Explorer ex(piece, TopAbs_FACE); ex.More(); ex.Next())
            if (SideOf(InsideFace(TopoDS::Face(ex.Current())), tool, tolerance) >= 0)
                keptFaces.push_back(ex.Current());
    }
    if (!keptFaces.empty())
        for (const TopoDS_Shape& p : ConnectedPieces(MakeCompound(keptFaces))) run.kept.push_back(p);
    return run;
}

int KeepInPlace(const char* fn, tag_t body, const CutRun& run, int* n_bodies, tag_t** bodies, QG_TRACK_r_t* tracking,
                tag_t toolBody = NULL_TAG) {
    std::vector<tag_t> out;
    Track track;
    std::vector<tag_t> sources{body};
    if (toolBody) sources.push_back(toolBody);
    for (size_t i = 1; i < run.kept.size(); ++i) out.push_back(CreateDerivedBody(run.kept[i], sources, run.history, &track));
    if (run.kept.empty()) {
        ReplaceBodyShape(body, TopoDS_Shape(), run.history, &track);
        Kill(body);
    } else {
        ReplaceBodyShape(body, run.kept.front(), run.history, &track);
        // The faces cut along the tool sheet are made from its faces and
        // take their attributes.
        if (toolBody) CarryFromBodies(body, {toolBody}, run.history, &track);
        out.insert(out.begin(), body);
    }
    Tracker tracker(tracking);
    tracker.Add(track);
    tracker.HandOut();
    if (n_bodies) HandOut(fn, out, n_bodies, bodies);
    return 0;
}

double SectionTolerance(const char* fn, const QG_section_o_t* options) {
    if (!options) return LinearPrecision();
    ExpectVersion(fn, options->o_t_version, 1, 2);
    return ToleranceOf(fn, options->tolerance);
}

void Begin(int* n_bodies, tag_t** bodies, QG_TRACK_r_t* tracking) {
    ClearOutputs(tracking, nullptr);
    if (n_bodies) *n_bodies = 0;
    if (bodies) *bodies = nullptr;
}

// Cross sections of a solid by tool faces: the parts of the tools inside it,
// as new sheet bodies; their boundary edges are made from the solid's faces.
void CrossSections(const char* fn, tag_t target, const TopoDS_Shape& tool, tag_t toolBody, double tolerance,
                   std::vector<tag_t>& out, Tracker& tracker) {
    Entity& t = At(target);
    BRepAlgoAPI_Common common;
    if (!RunAgainst(common, tool, {t.shape}, tolerance))
        QG_RAISE(QG_ERROR_section_failed, "%s: the cross section of body %u cannot be made.", fn, target);
    Handle(BRepTools_History) h = common.History();
    // The solid's tagged faces that make section edges.
    std::vector<std::pair<tag_t, TopoDS_Shape>> sources;
    BodyCache& c = Cache(t);
    for (int i = 1; i <= c.faces.Extent(); ++i) {
        const TopTools_ListOfShape& gen = h->Generated(c.faces(i));
        for (TopTools_ListIteratorOfListOfShape it(gen); it.More(); it.Next())
            if (it.Value().ShapeType() == TopAbs_EDGE) sources.push_back({SubTag(target, QG_CLASS_face, c.faces(i)), it.Value()});
    }
    // A tool lying through edges of the solid (a cut along the seam between
    // two of its faces) takes those edges over: each comes from the first
    // face of the solid, in the solid's order, that the edge bounds.
    for (int i = 1; i <= c.edges.Extent(); ++i) {
        const TopoDS_Shape& e = c.edges(i);
        const int k = c.edgeFaces.FindIndex(e);
        if (k == 0 || h->IsRemoved(e)) continue;
        int first = 0;
        for (TopTools_ListIteratorOfListOfShape it(c.edgeFaces(k)); it.More(); it.Next()) {
            const int index = c.faces.FindIndex(it.Value());
            if (index > 0 && (first == 0 || index < first)) first = index;
        }
        if (first == 0) continue;
        const tag_t face = SubTag(target, QG_CLASS_face, c.faces(first));
        const TopTools_ListOfShape& modified = h->Modified(e);
        if (modified.IsEmpty()) sources.push_back({face, e});
        for (TopTools_ListIteratorOfListOfShape it(modified); it.More(); it.Next())
            if (it.Value().ShapeType() == TopAbs_EDGE) sources.push_back({face, it.Value()});
    }
    for (const TopoDS_Shape& piece : ConnectedPieces(common.Shape())) {
        if (piece.ShapeType() != TopAbs_FACE && piece.ShapeType() != TopAbs_SHELL) continue;
        tag_t made = toolBody ? CreateDerivedBody(piece, {toolBody}, h) : CreateBody(piece);
        out.push_back(made);
        BodyCache& mc = Cache(At(made));
        for (auto& [face, edge] : sources) {
            if (!mc.edges.Contains(edge)) continue;
            tag_t e = TagOfSubShape(made, edge);
            CarryGenerated(face, e);
            tracker.Add(QG_TRACK_create, {face}, {e});
        }
    }
}

// The cross sections by every cutting face (and the body it came from);
// all or none are made.
void AllCrossSections(const char* fn, tag_t target, const std::vector<std::pair<TopoDS_Shape, tag_t>>& cuts,
                      double tolerance, int* n_bodies, tag_t** bodies, QG_TRACK_r_t* tracking) {
    std::vector<tag_t> out;
    Tracker tracker(tracking);
    try {
        for (auto& [shape, tool] : cuts) CrossSections(fn, target, shape, tool, tolerance, out, tracker);
    } catch (...) {
        for (tag_t made : out) Kill(made);
        throw;
    }
    tracker.HandOut();
    if (n_bodies) HandOut(fn, out, n_bodies, bodies);
}

}  // namespace

int QG_BODY_section_with_sheet(tag_t body, tag_t sheet, const QG_section_o_t* options, int* n_bodies, tag_t** bodies,
                               QG_TRACK_r_t* tracking) try {
    const char* fn = __func__;
    Begin(n_bodies, bodies, tracking);
    Entity& b = Expect(fn, body, QG_CLASS_body, "body");
    Entity& s = Expect(fn, sheet, QG_CLASS_body, "sheet");
    if (sheet == body) QG_RAISE(QG_ERROR_bad_value, "%s: the body cannot be cut by itself.", fn);
    if (BodyType(s.shape) != QG_BODY_type_sheet) QG_RAISE(QG_ERROR_wrong_class, "%s: body %u is not a sheet.", fn, sheet);
    double tolerance = SectionTolerance(fn, options);
    QG_TRY
    CutRun run = CutAndKeepFront(fn, b.shape, s.shape, tolerance);
    KeepInPlace(fn, body, run, n_bodies, bodies, tracking, sheet);
    Kill(sheet);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_BODY_section_with_surf(tag_t body, tag_t surf, const QG_section_o_t* options, int* n_bodies, tag_t** bodies,
                              QG_TRACK_r_t* tracking) try {
    const char* fn = __func__;
    Begin(n_bodies, bodies, tracking);
    Entity& b = Expect(fn, body, QG_CLASS_body, "body");
    const Handle(Geom_Surface)& s = SurfaceOf(fn, surf);
    double tolerance = SectionTolerance(fn, options);
    QG_TRY
    CutRun run = CutAndKeepFront(fn, b.shape, FaceOverBox(fn, s, b.shape), tolerance);
    KeepInPlace(fn, body, run, n_bodies, bodies, tracking);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_BODY_make_section(tag_t target, int n_tools, const tag_t* tools, const QG_section_o_t* options, int* n_bodies,
                         tag_t** bodies, QG_TRACK_r_t* tracking) try {
    const char* fn = __func__;
    Begin(n_bodies, bodies, tracking);
    Entity& t = Expect(fn, target, QG_CLASS_body, "target");
    std::vector<tag_t> toolTags = ExpectBodies(fn, n_tools, tools, "the tool array", target);
    if (toolTags.empty()) QG_RAISE(QG_ERROR_bad_count, "%s: a section needs at least one tool.", fn);
    if (BodyType(t.shape) != QG_BODY_type_solid)
        QG_RAISE(QG_ERROR_wrong_class, "%s: the target (body %u) is not a solid.", fn, target);
    for (tag_t tool : toolTags)
        if (BodyType(At(tool).shape) != QG_BODY_type_sheet)
            QG_RAISE(QG_ERROR_wrong_class, "%s: tool %u is not a sheet.", fn, tool);
    double tolerance = SectionTolerance(fn, options);
    QG_TRY
    std::vector<std::pair<TopoDS_Shape, tag_t>> cuts;
    for (tag_t tool : toolTags) cuts.push_back({At(tool).shape, tool});
    AllCrossSections(fn, target, cuts, tolerance, n_bodies, bodies, tracking);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_BODY_make_section_with_surfs(tag_t body, int n_surfs, const tag_t* surfs, const QG_section_o_t* options,
                                    int* n_bodies, tag_t** bodies, QG_TRACK_r_t* tracking) try {
    const char* fn = __func__;
    Begin(n_bodies, bodies, tracking);
    Entity& b = Expect(fn, body, QG_CLASS_body, "body");
    ExpectCount(fn, n_surfs, "the number of surfaces", false);
    ExpectPtr(fn, surfs, "the surface array");
    for (int i = 0; i < n_surfs; ++i) SurfaceOf(fn, surfs[i]);
    if (BodyType(b.shape) != QG_BODY_type_solid)
        QG_RAISE(QG_ERROR_wrong_class, "%s: body %u is not a solid.", fn, body);
    double tolerance = SectionTolerance(fn, options);
    QG_TRY
    std::vector<std::pair<TopoDS_Shape, tag_t>> cuts;
    for (int i = 0; i < n_surfs; ++i) cuts.push_back({FaceOverBox(fn, SurfaceOf(fn, surfs[i]), b.shape), NULL_TAG});
    AllCrossSections(fn, body, cuts, tolerance, n_bodies, bodies, tracking);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}
