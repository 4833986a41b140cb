// Lofted sheets through section curves, and the face-face section curves
// and compound face queries that work on such sheets.
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRep_Tool.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_CompCurveToBSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

#include "../kernel/kernel_internal.h"
#include "modeling_internal.h"
#include "planar_curves_internal.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/kernel_qgp.h"
#include "vemo/loft.h"
#include "vemo/modeling.h"
#include "vemo/modeling_intersect.h"

using namespace Vemo;

// Works in two passes: every section becomes a one-edge wire and is measured, then the wires are
// lofted together. The body tag stays NULL_TAG unless the loft completes, and an error code from
// reading a section is handed back unchanged.
int k43loft(int n_sections, const tag_t* sections, double distance_tolerance, double angle_tolerance,
            double chord_tolerance, double modelling_tolerance, int mode, tag_t* body) {
    if (!body) return ERROR_NULL_PTR;
    *body = NULL_TAG;
    // Writing the tests as !(x > 0) also rejects NaN, which x <= 0 would let through.
    if (n_sections < 2 || !sections || (mode != LOFT_MODE_RULED && mode != LOFT_MODE_SMOOTH) ||
        !(distance_tolerance > 0) || !(angle_tolerance > 0) || !(chord_tolerance > 0) || !(modelling_tolerance > 0))
        return ERROR_INVALID_ARGUMENT;
    // Brings the two length tolerances into kernel units. The chord tolerance is not scaled,
    // because it is a ratio applied to a length already in those units.
    const double s = Modeling::WorkKernelScale();
    std::vector<TopoDS_Wire> wires;
    double shortest = 0;  // kernel units
    for (int i = 0; i < n_sections; ++i) {
        Handle(Geom_Curve) c;
        double t0 = 0, t1 = 0;
        if (int code = Modeling::PlanarCurveGeometry(sections[i], &c, &t0, &t1)) return code;
        try {
            // Only the stretch from t0 to t1 is measured, not the whole underlying curve. The
            // first section has to seed the minimum, since no length would beat the initial 0.
            const double length = GCPnts_AbscissaPoint::Length(GeomAdaptor_Curve(c, t0, t1));
            if (i == 0 || length < shortest) shortest = length;
            wires.push_back(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(Modeling::UnitBCurve(c, t0, t1))));
        } catch (const Standard_Failure&) {
            return MODL_ERR_KERNEL_QUERY;
        }
    }
    // A ruled loft is exact: its precision is the modelling tolerance. A
    // smooth one is an approximation, held to the distance tolerance and to
    // the chord tolerance's share of the shortest section, but never finer
    // than the modelling tolerance. Open CASCADE's loft takes no angular
    // criterion, so the angle tolerance is validated only.
    double precision = modelling_tolerance * s;
    // With s = 1, modelling 0.01, distance 0.1, chord 0.001 and a shortest section of 50, the
    // chord share is 0.05 and becomes the precision. With a shortest section of 5 the share drops
    // to 0.005, so the modelling tolerance of 0.01 takes over.
    if (mode == LOFT_MODE_SMOOTH)
        precision = std::max(precision, std::min(distance_tolerance * s, chord_tolerance * shortest));
    try {
        // The first argument asks for an open shell instead of a capped solid, which is what makes
        // the result a sheet.
        BRepOffsetAPI_ThruSections loft(Standard_False, mode == LOFT_MODE_RULED, precision);
        // Sections handed in run alike: matching them by their own
        // parameters keeps corresponding points where the caller put them.
        loft.CheckCompatibility(Standard_False);
        if (mode == LOFT_MODE_SMOOTH) loft.SetContinuity(GeomAbs_C2);
        // The surface passes through the wires in the order they are added, so the caller's
        // section order shapes the loft.
        for (const TopoDS_Wire& w : wires) loft.AddWire(w);
        loft.Build();
        if (!loft.IsDone() || loft.Shape().IsNull()) return MODL_ERR_KERNEL_QUERY;
        *body = Kernel::CreateBody(loft.Shape());
    } catch (const Standard_Failure&) {
        return MODL_ERR_KERNEL_QUERY;
    }
    return 0;
}

// Intersects the two faces, chains the resulting edges into wires and merges each wire into as few
// B-spline curves as will join. Faces that do not meet are a success with a count of 0 and a null
// array.
int INT_wq_face_face(tag_t face1, tag_t face2, double tolerance, int* n_curves, tag_t** curves) {
    static const char* fn = "INT_wq_face_face";
    if (!n_curves || !curves) return ERROR_NULL_PTR;
    *n_curves = 0;
    *curves = nullptr;
    Kernel::Expect(fn, face1, QG_CLASS_face, "face");
    Kernel::Expect(fn, face2, QG_CLASS_face, "face");
    const TopoDS_Shape& a = Kernel::ShapeOf(fn, face1);
    const TopoDS_Shape& b = Kernel::ShapeOf(fn, face2);
    std::vector<tag_t> out;
    try {
        // Standard_False postpones the computation, so that the approximation and fuzzy settings
        // below are in place before Build runs.
        BRepAlgoAPI_Section section(a, b, Standard_False);
        section.Approximation(Standard_True);
        section.SetFuzzyValue(tolerance > 0 ? tolerance : Kernel::LinearPrecision());
        section.Build();
        if (!section.IsDone()) return MODL_ERR_KERNEL_QUERY;
        Handle(TopTools_HSequenceOfShape) edges = new TopTools_HSequenceOfShape;
        for (TopExp_Explorer x(section.Shape(), TopAbs_EDGE); x.More(); x.Next()) edges->Append(x.Current());
        if (edges->IsEmpty()) return 0;
        Handle(TopTools_HSequenceOfShape) wires;
        // Edges are linked where their ends coincide within the tolerance; they need not share a
        // vertex. The tolerance is raised to the kernel's linear precision if it is smaller, zero
        // or negative.
        ShapeAnalysis_FreeBounds::ConnectEdgesToWires(edges, std::max(tolerance, Kernel::LinearPrecision()),
                                                      Standard_False, wires);
        for (int i = 1; i <= wires->Length(); ++i) {
            GeomConvert_CompCurveToBSplineCurve join;
            bool any = false;
            // The wire explorer follows edges in connection order, so each piece should start
            // where the previous one ended. A plain shape explorer would not promise that.
            for (BRepTools_WireExplorer x(TopoDS::Wire(wires->Value(i))); x.More(); x.Next()) {
                double f = 0, l = 0;
                Handle(Geom_Curve) c = BRep_Tool::Curve(x.Current(), f, l);
                if (c.IsNull()) continue;
                // An edge may use only part of its curve, so the curve is cut to the edge's range
                // before conversion.
                Handle(Geom_BSplineCurve) piece = GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(c, f, l));
                // A reversed edge runs against its curve's parameter; flipping the piece keeps the
                // whole chain in one direction.
                if (x.Orientation() == TopAbs_REVERSED) piece->Reverse();
                // Joining allows ten times the linking tolerance: 0.01 there gives 0.1 here. An
                // empty join simply accepts its first piece.
                if (!join.Add(piece, std::max(tolerance, Kernel::LinearPrecision()) * 10, Standard_True)) {
                    // A run that does not chain stays in pieces.
                    if (!join.BSplineCurve().IsNull()) out.push_back(Kernel::CreateCurve(join.BSplineCurve()));
                    // The refused piece starts the next run, so it is not lost, and one wire can
                    // yield several curves.
                    join = GeomConvert_CompCurveToBSplineCurve(piece);
                }
                any = true;
            }
            // Stores the last run, which no failed join has flushed. A wire whose edges all lack a
            // 3D curve adds nothing.
            if (any && !join.BSplineCurve().IsNull()) out.push_back(Kernel::CreateCurve(join.BSplineCurve()));
        }
    } catch (const Standard_Failure&) {
        // Curves created before the failure would otherwise stay behind with no tag returned to
        // the caller; the outputs are still 0 and null here.
        for (tag_t& t : out) QG_ENTITY_delete(1, &t);
        return MODL_ERR_KERNEL_QUERY;
    }
    if (!out.empty()) {
        *n_curves = static_cast<int>(out.size());
        *curves = Kernel::HostArray(out);
    }
    return 0;
}

int QGP_BODY_ThickenSheet(tag_t sheet, double thickness, double tolerance) {
    // Value-initialising zeroes every option not set below.
    QG_BODY_thicken_o_t options{};
    options.o_t_version = 1;
    options.tolerance = tolerance;
    int code = QG_BODY_thicken(sheet, thickness, 0.0, &options, nullptr, nullptr);
    if (code) return code;
    return 0;
}

namespace {

// Smallest distance from the point to the shape, in the shape's own units. A failed measurement
// gives 1e300, which the strict comparisons in the search loops can never select.
double LoftDistanceTo(const TopoDS_Shape& shape, const double position[3]) {
    BRepExtrema_DistShapeShape d(BRepBuilderAPI_MakeVertex(gp_Pnt(position[0], position[1], position[2])), shape);
    if (!d.IsDone() || d.NbSolution() < 1) return 1e300;
    return d.Value();
}

}  // namespace

// Measures every face of the body and keeps the nearest, however far away it is. If none can be
// measured, the call still returns 0 and the face stays NULL_TAG.
int QGP_BODY_FindClosestFace(tag_t body, const double position[3], tag_t* face) {
    static const char* fn = "QGP_BODY_FindClosestFace";
    if (!position || !face) return ERROR_NULL_PTR;
    *face = NULL_TAG;
    Kernel::Expect(fn, body, QG_CLASS_body, "body");
    int n = 0;
    tag_t* faces = nullptr;
    QG_BODY_ask_faces(body, &n, &faces);
    double best = 1e300;
    for (int i = 0; i < n; ++i) {
        const double d = LoftDistanceTo(Kernel::ShapeOf(fn, faces[i]), position);
        // Strictly less, so the first face wins a tie: distances 2, 0.5, 0.5 select the second
        // face. This matters for points on a shared edge.
        if (d < best) {
            best = d;
            *face = faces[i];
        }
    }
    SM_free(faces);
    return 0;
}

// Same search as for the closest face, but over one face's edges and with a distance limit.
// Finding no match is not an error: the result is 0 with a NULL_TAG edge.
int QGP_EDGE_FindMatchEdge(tag_t face, const double position[3], double tolerance, tag_t* edge) {
    static const char* fn = "QGP_EDGE_FindMatchEdge";
    if (!position || !edge) return ERROR_NULL_PTR;
    *edge = NULL_TAG;
    Kernel::Expect(fn, face, QG_CLASS_face, "face");
    int n = 0;
    tag_t* edges = nullptr;
    QG_FACE_ask_edges(face, &n, &edges);
    double best = 1e300;
    tag_t nearest = NULL_TAG;
    for (int i = 0; i < n; ++i) {
        const double d = LoftDistanceTo(Kernel::ShapeOf(fn, edges[i]), position);
        if (d < best) {
            best = d;
            nearest = edges[i];
        }
    }
    SM_free(edges);
    // The limit is inclusive and applied once, to the winner: a best distance of 0.02 against a
    // tolerance of 0.01 leaves the edge NULL_TAG.
    if (best <= tolerance) *edge = nearest;
    return 0;
}

// Tries topology first, then geometry, so an edge belonging to another body can still count as
// lying on the face.
int QGP_EDGE_IsEdgeOnFace(tag_t edge, tag_t face, double tolerance, bool* on_face) {
    static const char* fn = "QGP_EDGE_IsEdgeOnFace";
    if (!on_face) return ERROR_NULL_PTR;
    *on_face = false;
    Kernel::Expect(fn, edge, QG_CLASS_edge, "edge");
    Kernel::Expect(fn, face, QG_CLASS_face, "face");
    const TopoDS_Shape& e = Kernel::ShapeOf(fn, edge);
    const TopoDS_Shape& f = Kernel::ShapeOf(fn, face);
    TopTools_IndexedMapOfShape own;
    TopExp::MapShapes(f, TopAbs_EDGE, own);
    // The map ignores orientation, so an edge is found whichever way the face uses it. The
    // tolerance plays no part in this case.
    if (own.Contains(e)) {
        *on_face = true;
        return 0;
    }
    double first = 0, last = 0;
    Handle(Geom_Curve) c = BRep_Tool::Curve(TopoDS::Edge(e), first, last);
    // Without a 3D curve there is nothing to sample, so the answer stays false.
    if (c.IsNull()) return 0;
    // Nine evenly spaced parameters, both ends included: a range of 0 to 4 is sampled at 0, 0.5, 1
    // and so on up to 4.
    for (int i = 0; i <= 8; ++i) {
        const gp_Pnt p = c->Value(first + (last - first) * i / 8);
        const double at[3] = {p.X(), p.Y(), p.Z()};
        // Distance is to the bounded face, not its extended surface, so a point beyond the
        // boundary can fail. One miss settles the answer as false.
        if (LoftDistanceTo(f, at) > tolerance) return 0;
    }
    *on_face = true;
    return 0;
}

// Reports a sweep failure through status, not by throwing. The return value is nonzero only for a
// null output pointer, so callers must check status as well.
int QG_BODY_make_swept_body_2(tag_t profile, tag_t path, double tolerance, tag_t* body, int* status) {
    if (!body || !status) return ERROR_NULL_PTR;
    *body = NULL_TAG;
    *status = 0;
    QG_BODY_make_swept_body_o_t options{};
    options.o_t_version = 1;
    options.tolerance = tolerance;
    QG_RESULT_r_t results{};
    try {
        QG_BODY_make_swept_body(1, &profile, path, nullptr, &options, body, nullptr, &results);
    } catch (Vemo::Error::Exception& e) {
        // The exception ends here: its code becomes the status, and the body is reset in case the
        // sweep had already written to it.
        e.Acknowledge();
        *status = e.askCode();
        *body = NULL_TAG;
        return 0;
    }
    *status = results.status;
    // Released only after the status has been copied out.
    QG_RESULT_r_f(&results);
    return 0;
}
