// Booleans: unite, subtract and intersect tool bodies with a target body
// that changes in place.
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <TopExp.hxx>

#include <memory>

#include "kernel_ops_internal.h"

using namespace Vemo::Kernel;

namespace {

// The sub-shapes that stand for a body in the overlap test: its faces, or
// its edges when it has none, or its vertices.
TopTools_IndexedMapOfShape OverlapBoundary(const TopoDS_Shape& s) {
    TopTools_IndexedMapOfShape m;
    TopExp::MapShapes(s, TopAbs_FACE, m);
    // Each fallback runs only while the map is still empty, so edges lying beside faces are
    // ignored and the faces alone decide. A shape with no sub-shapes of the three kinds gives an
    // empty map.
    if (m.IsEmpty()) TopExp::MapShapes(s, TopAbs_EDGE, m);
    if (m.IsEmpty()) TopExp::MapShapes(s, TopAbs_VERTEX, m);
    return m;
}

// Separate bits, so that FatesOf can gather them with OR. Comparing a set to one value with ==
// then asks whether the whole boundary shared that fate: five untouched faces and one split face
// give 1 | 2 = 3, which is not UNCHANGED.
enum Fate { UNCHANGED = 1, CHANGED = 2, REMOVED = 4 };

// What the boolean did to the boundary of a shape, as a set of Fate bits.
int FatesOf(const TopoDS_Shape& s, const Handle(BRepTools_History)& h) {
    int fates = 0;
    TopTools_IndexedMapOfShape m = OverlapBoundary(s);
    for (int i = 1; i <= m.Extent(); ++i) {
        // Removal must be asked first: a removed shape has an empty Modified list too and would
        // otherwise count as unchanged.
        if (h->IsRemoved(m(i)))
            fates |= REMOVED;
        else if (h->Modified(m(i)).IsEmpty())
            fates |= UNCHANGED;
        else
            fates |= CHANGED;
    }
    return fates;
}

// The default can stand for intersect because QG_BODY_boolean refuses any other function value
// before it gets here.
const char* FunctionName(int function) {
    switch (function) {
        case QG_boolean_unite: return "unite";
        case QG_boolean_subtract: return "subtract";
        default: return "intersect";
    }
}

// The history leads from the target and tools to this very result, healing included, so the two
// must be replaced together.
struct BooleanRun {
    TopoDS_Shape result;
    Handle(BRepTools_History) history;
    bool repaired = false;
};

// The Open CASCADE boolean on shapes alone; nothing in the kernel changes.
BooleanRun RunBoolean(const char* fn, const TopoDS_Shape& target, const std::vector<TopoDS_Shape>& tools,
                      int function, double tolerance) {
    std::unique_ptr<BRepAlgoAPI_BooleanOperation> op;
    if (function == QG_boolean_unite)
        op.reset(new BRepAlgoAPI_Fuse);
    else if (function == QG_boolean_subtract)
        op.reset(new BRepAlgoAPI_Cut);
    else
        op.reset(new BRepAlgoAPI_Common);
    if (!RunAgainst(*op, target, tools, tolerance))
        QG_RAISE(QG_ERROR_boolean_failed, "%s: the %s operation failed in the geometric computation.", fn,
                 FunctionName(function));
    BooleanRun run;
    run.history = op->History();
    run.result = op->Shape();
    bool emptyResult = Members(run.result).empty();
    int targetFates = FatesOf(target, run.history);
    int toolFates = 0;
    // The fates of all tools are pooled, so one tool that meets the target is enough for the
    // operation to go ahead, even if others miss it.
    for (const TopoDS_Shape& t : tools) toolFates |= FatesOf(t, run.history);
    bool untouchedTarget = targetFates == UNCHANGED;
    bool apart = false;
    // An untouched target alone does not prove a miss. A tool wholly inside the target leaves the
    // target's faces as they were, but its own faces survive as the walls of a cavity, so the tool
    // fates are not purely REMOVED and the cut stands.
    if (function == QG_boolean_subtract)
        apart = untouchedTarget && toolFates == REMOVED;
    else if (function == QG_boolean_unite)
        apart = untouchedTarget && toolFates == UNCHANGED;
    else
        apart = emptyResult;
    if (apart)
        QG_RAISE(QG_ERROR_boolean_failed, "%s: no tool meets the target; the %s operation has nothing to do.", fn,
                 FunctionName(function));
    // Warnings are where Open CASCADE may leave an invalid result; what the
    // repair replaces follows the boolean's history into the healed result.
    if (!emptyResult && op->HasWarnings()) {
        Handle(BRepTools_History) healing;
        TopoDS_Shape healed = ValidOrHealed(fn, run.result, QG_ERROR_boolean_failed, "the result", &run.repaired,
                                            healing);
        std::vector<TopoDS_Shape> inputs{target};
        inputs.insert(inputs.end(), tools.begin(), tools.end());
        run.history = ThenHealing(run.history, healing, MakeCompound(inputs), healed);
        run.result = healed;
    }
    return run;
}

}  // namespace

// The new shape is computed first and the bodies are changed afterwards, so a failed boolean
// raises while the target and tools are still intact. On success the target keeps its tag for the
// first piece, other pieces become new bodies and the tools are used up.
int QG_BODY_boolean(tag_t target, int n_tools, const tag_t* tools, const QG_BODY_boolean_o_t* options,
                    int* n_bodies, tag_t** bodies, QG_TRACK_r_t* tracking, QG_RESULT_r_t* results) try {
    const char* fn = __func__;
    ClearOutputs(tracking, results);
    if (n_bodies) *n_bodies = 0;
    if (bodies) *bodies = nullptr;
    Entity& t = Expect(fn, target, QG_CLASS_body, "target");
    std::vector<tag_t> toolTags = ExpectBodies(fn, n_tools, tools, "the tool array", target);
    if (toolTags.empty()) QG_RAISE(QG_ERROR_bad_count, "%s: a boolean needs at least one tool.", fn);
    int function = QG_boolean_unite;
    double tolerance = LinearPrecision();
    if (options) {
        ExpectVersion(fn, options->o_t_version, 1, 1);
        // A function of 0 keeps the default, unite.
        if (options->function != 0) function = options->function;
        if (function != QG_boolean_unite && function != QG_boolean_subtract && function != QG_boolean_intersect)
            QG_RAISE(QG_ERROR_bad_option, "%s: %d is not a boolean function.", fn, options->function);
        tolerance = ToleranceOf(fn, options->tolerance);
    }
    QG_TRY
    std::vector<TopoDS_Shape> toolShapes;
    for (tag_t tool : toolTags) toolShapes.push_back(At(tool).shape);
    BooleanRun run = RunBoolean(fn, t.shape, toolShapes, function, tolerance);

    // Everything is computed: now change the kernel.
    std::vector<TopoDS_Shape> pieces = ConnectedPieces(run.result);
    std::vector<tag_t> sources{target};
    sources.insert(sources.end(), toolTags.begin(), toolTags.end());
    Track track;
    std::vector<tag_t> out;
    // Further pieces first, while the target still holds its old entities.
    for (size_t i = 1; i < pieces.size(); ++i) out.push_back(CreateDerivedBody(pieces[i], sources, run.history, &track));
    // Reached when a subtraction takes the whole target; an empty intersection has already been
    // raised as an error. The target dies and the caller gets zero bodies.
    if (pieces.empty()) {
        Track gone;
        ReplaceBodyShape(target, TopoDS_Shape(), run.history, &gone);
        track.insert(track.end(), gone.begin(), gone.end());
        Kill(target);
    } else {
        ReplaceBodyShape(target, pieces[0], run.history, &track);
        CarryFromBodies(target, toolTags, run.history, &track);
        // The target goes to the front although the other pieces were made earlier: a cut into
        // three gives the target, then two new bodies.
        out.insert(out.begin(), target);
    }
    // The tools die last because the steps above still work with their tags.
    for (tag_t tool : toolTags) Kill(tool);
    Tracker tracker(tracking);
    tracker.Add(track);
    tracker.HandOut();
    SetResult(results, run.repaired ? QG_boolean_result_repaired : QG_boolean_result_success);
    if (n_bodies) HandOut(fn, out, n_bodies, bodies);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_BODY_unite_bodies(tag_t target, int n_tools, const tag_t* tools, int* n_bodies, tag_t** bodies) try {
    QG_BODY_boolean_o_t o = {1, QG_boolean_unite, 0};
    return QG_BODY_boolean(target, n_tools, tools, &o, n_bodies, bodies, nullptr, nullptr);
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Bodies that do not overlap give an error here, not an empty list.
int QG_BODY_intersect_bodies(tag_t target, int n_tools, const tag_t* tools, int* n_bodies, tag_t** bodies) try {
    QG_BODY_boolean_o_t o = {1, QG_boolean_intersect, 0};
    return QG_BODY_boolean(target, n_tools, tools, &o, n_bodies, bodies, nullptr, nullptr);
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}
