// Building wire bodies from curves, shared by the wire and sweep operations.
#pragma once
#include <Geom_Curve.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS_Edge.hxx>

#include <vector>

#include "kernel_internal.h"

namespace Vemo {
namespace Kernel {

// One curve over an interval; `reversed` makes its edge run against it.
struct WireItem {
    Handle(Geom_Curve) curve;
    double t0, t1;
    bool reversed;
};

struct WireBuild {
    TopoDS_Shape shape;               // a wire, or a compound of wires
    std::vector<TopoDS_Edge> edges;   // the edge of each item
    std::vector<size_t> order;        // items in the order of the body's edges
};

// Edges of the items joined where their ends lie within the tolerance into
// chains: one wire per connected chain (several only when allowed), in chain
// order from the end reached by walking back from the chain's first item.
// Three or more ends at one point raise QG_ERROR_wire_from_edges unless
// branches are allowed.
WireBuild BuildWireBody(const char* fn, const std::vector<WireItem>& items, double tolerance, bool allowDisjoint,
                        bool allowBranches);

// The shape rebuilt with the listed edges running the other way (wires and
// compounds are rebuilt; edges keep their identity).
TopoDS_Shape ReorientEdges(const TopoDS_Shape& shape, const TopTools_MapOfShape& flip);

// The edges of a shape, each once.
TopTools_ListOfShape EdgesOfShape(const TopoDS_Shape& shape);

}  // namespace Kernel
}  // namespace Vemo
