// Imprinting edges on a body, shared by the imprint, split and offset
// operations.
#pragma once
#include <TopoDS_Edge.hxx>

#include <vector>

#include "kernel_ops_internal.h"

namespace Vemo {
namespace Kernel {

// An edge to imprint, lying on the body's faces within the tolerance, and
// the entity it was made from (a curve, a face, a plane; may be null).
struct ImprintTool {
    TopoDS_Edge edge;
    tag_t source;
};

// Splits the body's faces along the edges in place (Open CASCADE's
// splitter): split faces and edges follow the history rules; every new edge
// gets a tag, a copy of its source's attributes that allow edges, and a
// create record (originals: a face it lies on, then its source). Returns the
// new edges (and, when asked, those of each tool); edges that meet no face
// make none.
std::vector<tag_t> ImprintEdges(const char* fn, tag_t body, const std::vector<ImprintTool>& tools, double tolerance,
                                Tracker& tracker, std::vector<std::vector<tag_t>>* perTool = nullptr);

}  // namespace Kernel
}  // namespace Vemo
