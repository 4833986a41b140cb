// Blends: chamfers set on edges and made when the body's blends are fixed.
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <TopoDS.hxx>

#include "kernel_ops_internal.h"

using namespace Vemo::Kernel;

int QG_EDGE_set_blend_chamfer(tag_t edge, double range1, double range2) {
    const char* fn = __func__;
    Entity& e = Expect(fn, edge, QG_CLASS_edge, "edge");
    for (double r : {range1, range2}) {
        ExpectFinite(fn, r, "a chamfer distance");
        if (r <= LinearPrecision()) QG_RAISE(QG_ERROR_bad_value, "%s: the chamfer distance %g is not positive.", fn, r);
    }
    BodyCache& c = Cache(At(e.body));
    int k = c.edgeFaces.FindIndex(e.shape);
    if (k == 0 || c.edgeFaces(k).Extent() != 2)
        QG_RAISE(QG_ERROR_wrong_class, "%s: edge %u does not lie between two faces.", fn, edge);
    NoteBodyChange(e.body);
    At(e.body).bodyData->chamfers[edge] = {range1, range2};
    return 0;
}

int QG_BODY_fix_blends(tag_t body, int n_limits, const tag_t* limits, const QG_BODY_fix_blends_o_t* options,
                       int* n_blend_faces, tag_t** blend_faces, QG_TRACK_r_t* tracking, QG_RESULT_r_t* results) {
    const char* fn = __func__;
    ClearOutputs(tracking, results);
    if (n_blend_faces) *n_blend_faces = 0;
    if (blend_faces) *blend_faces = nullptr;
    Entity& b = Expect(fn, body, QG_CLASS_body, "body");
    ExpectCount(fn, n_limits, "the number of limits");
    if (n_limits > 0) ExpectPtr(fn, limits, "the limit array");
    for (int i = 0; i < n_limits; ++i) {
        Entity& l = ExpectAny(fn, limits[i]);
        if (!IsKindOf(l.cls, QG_CLASS_surf) && l.cls != QG_CLASS_face)
            QG_RAISE(QG_ERROR_wrong_class, "%s: limit %u is neither a surface nor a face.", fn, limits[i]);
    }
    if (options) ExpectVersion(fn, options->o_t_version, 1, 2);
    // The chamfers still waiting on live edges of the body.
    std::vector<std::pair<tag_t, std::pair<double, double>>> mine;
    for (auto& [edge, ranges] : b.bodyData->chamfers) {
        Entity* e = Find(edge);
        if (e && e->cls == QG_CLASS_edge && e->body == body) mine.push_back({edge, ranges});
    }
    if (mine.empty()) {
        SetResult(results, QG_local_status_ok);
        if (n_blend_faces) HandOut(fn, {}, n_blend_faces, blend_faces);
        return 0;
    }
    QG_TRY
    BodyCache& c = Cache(b);
    BRepFilletAPI_MakeChamfer chamfer(b.shape);
    for (auto& [edge, ch] : mine) {
        const TopoDS_Edge& e = TopoDS::Edge(At(edge).shape);
        const TopoDS_Face& first = TopoDS::Face(c.edgeFaces(c.edgeFaces.FindIndex(e)).First());
        chamfer.Add(ch.first, ch.second, e, first);
    }
    chamfer.Build();
    if (!chamfer.IsDone() || chamfer.Shape().IsNull() || !IsValid(chamfer.Shape()))
        QG_RAISE(QG_ERROR_blend_failed, "%s: the chamfers on body %u cannot be made.", fn, body);
    TopTools_ListOfShape args;
    args.Append(b.shape);
    Handle(BRepTools_History) h = new BRepTools_History(args, chamfer);
    // The faces each chamfered edge makes, found before the body changes.
    std::vector<std::pair<tag_t, TopoDS_Shape>> made;
    for (auto& [edge, ch] : mine)
        for (TopTools_ListIteratorOfListOfShape it(chamfer.Generated(At(edge).shape)); it.More(); it.Next())
            if (it.Value().ShapeType() == TopAbs_FACE) made.push_back({edge, it.Value()});
    TopoDS_Shape result = chamfer.Shape();
    Track track;
    ReplaceBodyShape(body, result, h, &track);
    Tracker tracker(tracking);
    tracker.Add(track);
    std::vector<tag_t> faces;
    for (auto& [edge, shape] : made) {
        tag_t face = TagOfSubShape(body, shape);
        if (!face) continue;
        faces.push_back(face);
        tracker.Add(QG_TRACK_create, {edge}, {face});
    }
    b.bodyData->chamfers.clear();
    tracker.HandOut();
    SetResult(results, QG_local_status_ok);
    if (n_blend_faces) HandOut(fn, faces, n_blend_faces, blend_faces);
    QG_CATCH
    return 0;
}
