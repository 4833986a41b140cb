// Shared machinery of the modelling operations: tracking and result
// records, checks of option records and bodies, validation and splitting of
// result shapes. Only kernel sources include this header.
#pragma once
#include <BRepTools_History.hxx>
#include <TopoDS_Compound.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS_Face.hxx>
#include <Geom_Curve.hxx>
#include <gp_GTrsf.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <vector>

#include "../address_sanitizer.h"
#ifdef VEMO_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

#include "kernel_history.h"
#include "kernel_internal.h"
#include "vemo/kernel_ops.h"

namespace Vemo {
namespace Kernel {

// Collects the tracking records of one operation and hands them out at the
// end. With a null output nothing is collected.
class Tracker {
public:
    explicit Tracker(QG_TRACK_r_t* out);
    bool Wanted() const { return out_ != nullptr; }
    void Add(int track, const std::vector<tag_t>& originals, const std::vector<tag_t>& products);
    // The modify and delete records of what the history mechanism did
    // (untouched entities give none).
    void Add(const Track& track);
    void HandOut();

private:
    struct Record {
        int track;
        std::vector<tag_t> originals, products;
    };
    QG_TRACK_r_t* out_;
    std::vector<Record> records_;
};

// Gives a body changed in place its new shape through the history, and
// hands out the modify and delete records and the status.
void CommitInPlace(tag_t body, const TopoDS_Shape& result, const Handle(BRepTools_History)& history,
                   QG_TRACK_r_t* tracking, QG_RESULT_r_t* results, int status = QG_local_status_ok);

// Sets a result record (when one is wanted).
void SetResult(QG_RESULT_r_t* results, int status, const std::vector<tag_t>& topols = {});
// Empties the optional outputs on entry.
void ClearOutputs(QG_TRACK_r_t* tracking, QG_RESULT_r_t* results);


// The tags as a list of bodies, each live and distinct (tools of a boolean,
// bodies to sew): raises for a dead tag, another class or a repeat.
std::vector<tag_t> ExpectBodies(const char* fn, int n, const tag_t* bodies, const char* what,
                                tag_t other = NULL_TAG);

// Whether the shape is valid for the kernel (Open CASCADE's checker).
bool IsValid(const TopoDS_Shape& shape);
// The shape checked and, when invalid, healed (Open CASCADE's shape fixing);
// `repaired` tells whether it was healed. `healing` receives the repair's own
// history: every face, edge and vertex of the shape that the repair replaced,
// to its images in the healed shape (null when nothing was healed), so that
// the operation can chain it into its own (ThenHealing) and nothing the
// repair touched loses its tag or attributes. Raises `code` with the text
// when the shape cannot be made valid.
TopoDS_Shape ValidOrHealed(const char* fn, const TopoDS_Shape& shape, int code, const char* what, bool* repaired,
                           Handle(BRepTools_History)& healing);
// The operation's history followed by the repair's: from the faces, edges
// and vertices of the operation's inputs (`before`) to the healed shape
// (`after`). The operation's history itself when nothing was healed.
Handle(BRepTools_History) ThenHealing(const Handle(BRepTools_History)& operation,
                                      const Handle(BRepTools_History)& healing, const TopoDS_Shape& before,
                                      const TopoDS_Shape& after);

// The images of a sub-shape after a chain of steps: a step leaves a shape
// it does not list (neither removed nor modified) as it is and replaces a
// modified one by its images. Only images that `result` holds count.
std::vector<TopoDS_Shape> Follow(const std::vector<Handle(BRepTools_History)>& steps, const TopoDS_Shape& shape,
                                 const TopTools_IndexedMapOfShape& result);
// A history from the faces, edges and vertices of `before` to `after`
// through the chain of steps (for ReplaceBodyShape and CreateDerivedBody).
Handle(BRepTools_History) Compose(const std::vector<Handle(BRepTools_History)>& steps, const TopoDS_Shape& before,
                                  const TopoDS_Shape& after);
// The shape under a transform that does not keep angles, its planes kept
// planes and its straight edges lines (kernel_affine.cpp); the history from
// the shape's faces, edges and vertices into `history`.
TopoDS_Shape AffineTransformed(const TopoDS_Shape& shape, const gp_GTrsf& map, Handle(BRepTools_History)& history);
// A curve under a transform that does not keep angles: a line stays a line
// (its parameter scaled by the line's stretch), any other curve becomes a
// B-spline through the transformed points (a conic's parameter changes).
Handle(Geom_Curve) AffineCurve(const Handle(Geom_Curve)& curve, const gp_GTrsf& map);
// The faces, edges and vertices of a shape in one map.
TopTools_IndexedMapOfShape SubShapes(const TopoDS_Shape& shape);

// The shape with faces on one surface merged across the seam edges only
// (Open CASCADE's unify-same-domain keeping every other edge); the history
// of the merge into `history`.
TopoDS_Shape MergeAcross(const TopoDS_Shape& shape, const TopTools_MapOfShape& seams,
                         Handle(BRepTools_History)& history);

// A shape changed by an operation and the history from the input's faces,
// edges and vertices.
struct OffsetRun {
    TopoDS_Shape result;
    Handle(BRepTools_History) history;
};
// The shape with the faces moved each by its distance along its normal and
// their neighbours extended or cut back to meet them (Open CASCADE's offset
// with a distance per face and none elsewhere, on a copy).
OffsetRun OffsetFaces(const char* fn, const TopoDS_Shape& shape,
                      const std::vector<std::pair<TopoDS_Shape, double>>& faces, double tolerance);

// While it lives, what this thread allocates is left out of the leak check.
// Open CASCADE 7.6's boolean builders leave a few face intersectors of their
// solid classifiers behind on some overlapping solids (classifying the faces
// inside a fuse); what they allocate while building is theirs to free.
struct LeakCheckPause {
#ifdef VEMO_ADDRESS_SANITIZER
    LeakCheckPause() { __lsan_disable(); }
    ~LeakCheckPause() { __lsan_enable(); }
    LeakCheckPause(const LeakCheckPause&) = delete;
    LeakCheckPause& operator=(const LeakCheckPause&) = delete;
#endif
};

// Runs an Open CASCADE builder of the boolean family (splitter, common,
// fuse, cut) on one argument against the tools, leaving the inputs
// untouched; a tolerance above the session precision becomes the fuzzy
// value. False when the builder failed.
template <class Op>
bool RunAgainst(Op& op, const TopoDS_Shape& argument, const std::vector<TopoDS_Shape>& tools, double tolerance = 0) {
    TopTools_ListOfShape args, toolList;
    args.Append(argument);
    for (const TopoDS_Shape& t : tools) toolList.Append(t);
    op.SetArguments(args);
    op.SetTools(toolList);
    op.SetNonDestructive(Standard_True);
    if (tolerance > LinearPrecision()) op.SetFuzzyValue(tolerance);
    {
        [[maybe_unused]] LeakCheckPause pause;
        op.Build();
    }
    return op.IsDone() && !op.HasErrors();
}

// The connected pieces of a result: each solid, each connected group of
// faces outside solids, each connected group of free edges, each free
// vertex; in the order the shape holds them.
std::vector<TopoDS_Shape> ConnectedPieces(const TopoDS_Shape& shape);
// The top-level shapes of a compound (the shape itself otherwise).
std::vector<TopoDS_Shape> Members(const TopoDS_Shape& shape);
// The unit normal of a face as it is used (turned with its orientation) at
// the point of its surface nearest `p`. False where the surface has none.
bool FaceNormalNear(const TopoDS_Face& face, const gp_Pnt& p, gp_Vec& normal);
// The unit normal of a face as it is used at the middle of its parameter
// box; +Z where the surface has none there.
gp_Vec FaceMiddleNormal(const TopoDS_Face& face);

// A face on the surface reaching well round the shape: the surface's own
// bounds where they are finite, else the shape's box projected on it and
// widened by the box's size.
TopoDS_Face FaceOverBox(const char* fn, const Handle(Geom_Surface)& surf, const TopoDS_Shape& around);

// The edge of the body and the edges that run on from it tangentially
// (their tangents at a shared vertex within the angle, radians), the edge
// first, then the others in the order they are reached (kernel_chamfer.cpp).
std::vector<TopoDS_Shape> TangentChain(BodyCache& cache, const TopoDS_Shape& edge, double angle);

}  // namespace Kernel
}  // namespace Vemo
