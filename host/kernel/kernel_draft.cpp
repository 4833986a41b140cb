// Tapers: faces of a body turned about where they meet a neutral plane.
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepOffsetAPI_DraftAngle.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include <cmath>

#include "kernel_ops_internal.h"
#include "vemo/kernel_draft.h"

using namespace Vemo::Kernel;

namespace {

gp_Dir UnitOf(const char* fn, const double v[3], const char* what) {
    // The components are checked before the length, as a NaN or infinity would spoil it. The
    // length is tested because gp_Dir raises on a zero vector; gp_Dir then normalises by itself,
    // so (0, 0, 5) becomes (0, 0, 1).
    for (int i = 0; i < 3; ++i) ExpectFinite(fn, v[i], what);
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(l > 1e-12)) QG_RAISE(QG_ERROR_bad_value, "%s: %s is a zero vector.", fn, what);
    return gp_Dir(v[0], v[1], v[2]);
}

Handle(BRepTools_History) HistoryOf(const TopoDS_Shape& input, BRepBuilderAPI_MakeShape& algo) {
    TopTools_ListOfShape args;
    args.Append(input);
    return new BRepTools_History(args, algo);
}

// The draft rebuilds every face, edge and vertex it touches, also those whose
// geometry stays (the neutral edges): each to the shape it became.
Handle(BRepTools_History) DraftHistory(const TopoDS_Shape& input, BRepOffsetAPI_DraftAngle& draft) {
    Handle(BRepTools_History) h = new BRepTools_History;
    TopTools_IndexedMapOfShape in = SubShapes(input), out = SubShapes(draft.Shape());
    for (int i = 1; i <= in.Extent(); ++i) {
        TopoDS_Shape image = draft.ModifiedShape(in(i));
        // An unchanged shape needs no record, and an image that is not in the result would tie the
        // old shape to something the body does not hold.
        if (image.IsNull() || image.IsSame(in(i)) || !out.Contains(image)) continue;
        // The map compares shapes without their orientation, so the image is fetched from it to
        // record the shape as it occurs in the result.
        h->AddModified(in(i), out(out.FindIndex(image)));
    }
    return h;
}

}  // namespace

// Checks all input first, then drafts a copy of the body. The original stays as it was until
// CommitInPlace, so a failure on the way leaves it untouched.
int QG_FACE_taper(int n_faces, const tag_t* faces, const QG_taper_t* tapers, QG_TRACK_r_t* tracking,
                  QG_RESULT_r_t* results) try {
    const char* fn = __func__;
    ClearOutputs(tracking, results);
    ExpectCount(fn, n_faces, "the number of faces", false);
    ExpectPtr(fn, faces, "the face array");
    ExpectPtr(fn, tapers, "the taper array");
    tag_t bodyTag = NULL_TAG;
    std::vector<gp_Dir> draws, normals;
    for (int i = 0; i < n_faces; ++i) {
        Entity& f = Expect(fn, faces[i], QG_CLASS_face, "face");
        ExpectSameBody(fn, bodyTag, f, "faces");
        ExpectFinite(fn, tapers[i].angle, "an angle");
        // The limit is a quarter turn, about 1.5708 radians, in either direction: 1.5 passes and
        // -1.6 is refused.
        if (std::fabs(tapers[i].angle) >= M_PI / 2)
            QG_RAISE(QG_ERROR_bad_value, "%s: a taper of %g radians turns the face flat.", fn, tapers[i].angle);
        for (int k = 0; k < 3; ++k) ExpectFinite(fn, tapers[i].point[k], "a neutral point");
        draws.push_back(UnitOf(fn, tapers[i].direction, "a draw direction"));
        normals.push_back(UnitOf(fn, tapers[i].normal, "a neutral plane's normal"));
    }
    Entity& b = At(bodyTag);
    const int type = BodyType(b.shape);
    QG_TRY
    BRepBuilderAPI_Copy copier(b.shape, Standard_True, Standard_False);
    BRepOffsetAPI_DraftAngle draft(copier.Shape());
    bool any = false;
    for (int i = 0; i < n_faces; ++i) {
        if (std::fabs(tapers[i].angle) <= 1e-12) continue;
        // The draft was given the copy and knows the copy's faces, so the caller's face is first
        // followed to its counterpart there.
        const TopoDS_Face face = TopoDS::Face(copier.Modified(At(faces[i]).shape).First());
        const gp_Pln neutral(gp_Pnt(tapers[i].point[0], tapers[i].point[1], tapers[i].point[2]), normals[i]);
        draft.Add(face, draws[i], tapers[i].angle, neutral);
        // Checked after each face, so that the error can name the one that failed.
        if (!draft.AddDone())
            QG_RAISE(QG_ERROR_local_op_failed, "%s: face %u cannot be tapered (Open CASCADE status %d).", fn, faces[i],
                     static_cast<int>(draft.Status()));
        any = true;
    }
    // With all angles zero nothing was added to the draft, so the body is left alone and reported
    // as done.
    if (!any) {
        SetResult(results, QG_local_status_ok);
        return 0;
    }
    draft.Build();
    if (!draft.IsDone())
        QG_RAISE(QG_ERROR_local_op_failed, "%s: the taper cannot be made (Open CASCADE status %d).", fn,
                 static_cast<int>(draft.Status()));
    Handle(BRepTools_History) healing;
    TopoDS_Shape result = ValidOrHealed(fn, draft.Shape(), QG_ERROR_local_op_failed, "the tapered body", nullptr,
                                        healing);
    if (BodyType(result) != type)
        QG_RAISE(QG_ERROR_local_op_failed, "%s: tapering the faces changes the kind of body.", fn);
    // The steps stand in the order they happened, original to copy, copy to draft, draft to healed
    // shape. Each starts from the shapes the one before ended with, so another order would break
    // the chain.
    Handle(BRepTools_History) h =
        Compose({HistoryOf(b.shape, copier), DraftHistory(copier.Shape(), draft), healing}, b.shape, result);
    CommitInPlace(bodyTag, result, h, tracking, results);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}
