// Solid compression over Open CASCADE's merging of faces and edges on one
// surface or curve.
#include <ShapeUpgrade_UnifySameDomain.hxx>

#include <vector>

#include "kernel_ops_internal.h"
#include "vemo/kernel.h"
#include "vemo/kernel_compress.h"

using namespace Vemo::Kernel;

int QG_BODY_compress(int n_bodies, const tag_t* bodies, logical merge_faces, logical merge_edges,
                     logical join_bsplines, logical allow_internal_edges) try {
    const char* fn = __func__;
    ExpectCount(fn, n_bodies, "the number of bodies");
    if (n_bodies == 0) return 0;
    std::vector<tag_t> inputs = ExpectBodies(fn, n_bodies, bodies, "the body array");
    if (!merge_faces && !merge_edges) return 0;
    QG_TRY
    // Every body is worked out before any changes, so that a failure leaves
    // all of them as they were.
    std::vector<TopoDS_Shape> results;
    std::vector<Handle(BRepTools_History)> histories;
    for (tag_t b : inputs) {
        ShapeUpgrade_UnifySameDomain unify(At(b).shape, merge_edges ? Standard_True : Standard_False,
                                           merge_faces ? Standard_True : Standard_False,
                                           join_bsplines ? Standard_True : Standard_False);
        unify.SetSafeInputMode(Standard_True);
        unify.AllowInternalEdges(allow_internal_edges ? Standard_True : Standard_False);
        unify.Build();
        if (unify.Shape().IsNull()) QG_RAISE(QG_ERROR_failed, "%s: body %u cannot be compressed.", fn, b);
        results.push_back(unify.Shape());
        histories.push_back(unify.History());
    }
    for (size_t i = 0; i < inputs.size(); ++i) ReplaceBodyShape(inputs[i], results[i], histories[i]);
    QG_CATCH
    return 0;
} catch (...) {
    RaiseForeign(__func__);
}
