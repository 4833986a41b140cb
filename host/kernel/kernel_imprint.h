// Imprinting edges on a body, shared by the imprint, split and offset
// operations.
#pragma once
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pln.hxx>

#include <vector>

#include "kernel_ops_internal.h"

namespace Vemo {
namespace Kernel {

// An edge to imprint, lying on the body's faces within the tolerance, and
// the entity it was made from (a curve, a face, a plane; may be null).
struct ImprintTool {
    TopoDS_Edge edge;
    tag_t source;
    const TopoDS_Shape& shape() const { return edge; }
};

// Splits the body's faces along the edges in place (Open CASCADE's
// splitter): split faces and edges follow the history rules; every new edge
// gets a tag, a copy of its source's attributes that allow edges, and a
// create record (originals: a face it lies on, then its source). Returns the
// new edges (and, when asked, those of each tool); edges that meet no face
// make none.
std::vector<tag_t> ImprintEdges(const char* fn, tag_t body, const std::vector<ImprintTool>& tools, double tolerance,
                                Tracker& tracker, std::vector<std::vector<tag_t>>* perTool = nullptr);

// A face to split the body along where it crosses the body's faces, and the
// entity it stands for (a plane, a face; may be null).
struct ImprintFaceTool {
    TopoDS_Face face;
    tag_t source;
    const TopoDS_Shape& shape() const { return face; }
};

// Splits the body's faces in place where the tool faces cross them, the
// crossings found and the faces split in one run of the splitter; the new
// edges follow ImprintEdges' rules, the tool that made each its source.
std::vector<tag_t> ImprintFaces(const char* fn, tag_t body, const std::vector<ImprintFaceTool>& tools, double tolerance,
                                Tracker& tracker);

// Imprints where the planes cross the body, all in one split (each plane
// against the body as it is before the call); the new edges follow
// ImprintEdges' rules, their plane's source their source.
std::vector<tag_t> ImprintPlanes(const char* fn, tag_t body, const std::vector<gp_Pln>& planes,
                                 const std::vector<tag_t>& sources, double tolerance, Tracker& tracker);

// The plane as a face: its rectangle over the shape's box, widened by the
// box's size, so that it crosses the shape wherever the unbounded plane does.
TopoDS_Face PlaneFaceOver(const gp_Pln& plane, const TopoDS_Shape& shape);

}  // namespace Kernel
}  // namespace Vemo
