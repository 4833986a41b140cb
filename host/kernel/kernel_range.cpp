// Ranges: minimum distances between topologies, geometries and positions.
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomLib_Tool.hxx>
#include <Precision.hxx>
#include <Bnd_Box.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "kernel_internal.h"
#include "vemo/cformat.h"
#include "vemo/kernel.h"
#include "vemo/kernel_geom_range.h"
#include "vemo/kernel_placed_range.h"

using namespace Vemo::Kernel;

// The inside flag sits at byte 57 of the range record, where callers that
// read the record as bytes expect it.
static_assert(offsetof(QG_range_1_t, inside) == 57, "range record layout");

namespace {

// --- Ranges ---------------------------------------------------------------------------------

struct RangeOptions {
    // The bound below has a meaning only while this is set.
    bool bounded = false;
    double bound = 0;
    double tolerance = 0;
    // Take the first element or pair within the bound instead of the nearest. Only the two array
    // ranges act on it.
    bool first = false;
    // Read only by the ranges to a position, which have a point to classify.
    bool insideTest = false;
};

// Shared by the topology and geometry option readers. Both 0 and the explicit "none" value leave
// the range unbounded, and any other unknown value raises.
void ReadBoundAndTolerance(const char* fn, int bound, double distance, double tolerance, RangeOptions& r) {
    if (bound == QG_range_bound_upper) {
        ExpectFinite(fn, distance, "the bound distance");
        // Zero is allowed and asks for contact: a measured distance above 0 then gives no result.
        if (distance < 0) QG_RAISE(QG_ERROR_bad_option, "%s: the bound distance is negative.", fn);
        r.bounded = true;
        r.bound = distance;
    } else if (bound != 0 && bound != QG_range_bound_none) {
        QG_RAISE(QG_ERROR_bad_option, "%s: range bound %d is unknown.", fn, bound);
    }
    r.tolerance = ToleranceOf(fn, tolerance);
}

// Null options are valid and mean linear precision, no bound, a global search and no inside test.
// In a given record, 0 in the search or inside test field stands for the default, while an unknown
// value raises instead of being ignored.
RangeOptions ReadRangeOptions(const char* fn, const QG_TOPOL_range_o_t* o) {
    RangeOptions r;
    r.tolerance = LinearPrecision();
    if (!o) return r;
    ExpectVersion(fn, o->o_t_version, 1, 3);
    ReadBoundAndTolerance(fn, o->bound, o->bound_distance, o->tolerance, r);
    if (o->search == QG_range_search_first)
        r.first = true;
    else if (o->search != 0 && o->search != QG_range_search_global)
        QG_RAISE(QG_ERROR_bad_option, "%s: range search %d is unknown.", fn, o->search);
    if (o->inside_test == QG_range_inside_test_yes)
        r.insideTest = true;
    else if (o->inside_test != 0 && o->inside_test != QG_range_inside_test_no)
        QG_RAISE(QG_ERROR_bad_option, "%s: range inside test %d is unknown.", fn, o->inside_test);
    return r;
}

// The boundary of a topology: solids are measured from their shells, so that
// a position inside a solid has its distance to the solid's surface.
TopoDS_Shape MeasuredBoundary(const TopoDS_Shape& s) {
    // A shape without solids is measured as it stands, so the compound is built only when at least
    // one solid is present.
    bool hasSolid = false;
    for (TopExp_Explorer ex(s, TopAbs_SOLID); ex.More(); ex.Next()) hasSolid = true;
    if (!hasSolid) return s;
    BRep_Builder bb;
    TopoDS_Compound c;
    bb.MakeCompound(c);
    // The three passes must not overlap. The third explorer argument skips what lies inside that
    // kind of shape, so faces already in a shell and edges already in a face are not added twice.
    // A compound of a solid and a loose wire gives the solid's shells and the wire's edges.
    for (TopExp_Explorer ex(s, TopAbs_SHELL); ex.More(); ex.Next()) bb.Add(c, ex.Current());
    for (TopExp_Explorer ex(s, TopAbs_FACE, TopAbs_SHELL); ex.More(); ex.Next()) bb.Add(c, ex.Current());
    for (TopExp_Explorer ex(s, TopAbs_EDGE, TopAbs_FACE); ex.More(); ex.Next()) bb.Add(c, ex.Current());
    return c;
}

// Fills a range end from one side of a solution; `owner` is the topology the
// support belongs to (null when the side is a bare position).
void FillEnd(QG_range_end_t& end, const gp_Pnt& p, BRepExtrema_SupportType kind, const TopoDS_Shape& support,
             tag_t owner, double t, double u, double v) {
    // The end is first set to a bare point, which is the full answer when there is no owner.
    FromPnt(p, end.vector);
    end.parameters[0] = end.parameters[1] = 0;
    end.type = 0;
    end.entity = NULL_TAG;
    if (owner == NULL_TAG) return;
    int cls = kind == BRepExtrema_IsVertex ? QG_CLASS_vertex : kind == BRepExtrema_IsOnEdge ? QG_CLASS_edge : QG_CLASS_face;
    end.type = cls;
    // A support that has no tag in the owner's body is reported under the owner's tag. The type
    // still tells the kind of the support, so type and entity can then differ, for example an edge
    // type with the tag of a body.
    tag_t sub = TagOfSubShape(At(owner).body, support);
    end.entity = sub != NULL_TAG ? sub : owner;
    // An edge uses the first parameter, a face both, and a vertex leaves both at 0.
    if (cls == QG_CLASS_edge) end.parameters[0] = t;
    if (cls == QG_CLASS_face) {
        end.parameters[0] = u;
        end.parameters[1] = v;
    }
}

// One minimum-distance computation between two shapes; false when the
// algorithm found nothing.
bool Measure(const TopoDS_Shape& a, const TopoDS_Shape& b, double tol, BRepExtrema_DistShapeShape& d) {
    // The order of loading fixes the sides: everything later asked of the solver as shape 1
    // belongs to a, and as shape 2 to b.
    d.SetDeflection(tol);
    d.LoadS1(a);
    d.LoadS2(b);
    // The solver's distance and solutions may be read only after true, since callers use solution
    // 1 without checking the count again.
    return d.Perform() && d.IsDone() && d.NbSolution() > 0;
}

// Reads the first solution alone, counted from 1, though several places may share the same least
// distance. Two parallel faces, for example, have many nearest pairs, of which one is reported.
// Either end may be null when its side is not wanted.
void Ends(BRepExtrema_DistShapeShape& d, tag_t owner1, tag_t owner2, QG_range_end_t* e1, QG_range_end_t* e2) {
    double t = 0, u = 0, v = 0;
    if (e1) {
        // Parameters are asked for only where the support is of the matching kind. A vertex
        // support asks for none and keeps the zeros.
        if (d.SupportTypeShape1(1) == BRepExtrema_IsOnEdge) d.ParOnEdgeS1(1, t);
        if (d.SupportTypeShape1(1) == BRepExtrema_IsInFace) d.ParOnFaceS1(1, u, v);
        FillEnd(*e1, d.PointOnShape1(1), d.SupportTypeShape1(1), d.SupportOnShape1(1), owner1, t, u, v);
    }
    if (e2) {
        // Cleared so that the first end's parameters cannot show up in the second.
        t = u = v = 0;
        if (d.SupportTypeShape2(1) == BRepExtrema_IsOnEdge) d.ParOnEdgeS2(1, t);
        if (d.SupportTypeShape2(1) == BRepExtrema_IsInFace) d.ParOnFaceS2(1, u, v);
        FillEnd(*e2, d.PointOnShape2(1), d.SupportTypeShape2(1), d.SupportOnShape2(1), owner2, t, u, v);
    }
}

}  // namespace

// A body's boundary loaded once into the distance solver, which keeps the
// boxes of its faces, edges and vertices between positions: ranging many
// positions to one body builds them once, not once a position.
struct Vemo::Kernel::PointRanger {
    // The body's shape as it was when loaded, compared on each use to notice that the body has
    // changed.
    TopoDS_Shape shape;
    // Part of the cache key: the solver was set up with this deflection and cannot serve another
    // tolerance.
    double tolerance = 0;
    // Keeps the body's boundary as its first shape, while the second is replaced for each
    // position.
    BRepExtrema_DistShapeShape solver;
    // A box holding the body, made on the first bounded range: a position
    // farther from it than the bound is farther from the body.
    Bnd_Box box;
    bool boxMade = false;
};

namespace {

// The minimum distance from a position to a topology; a body's solver is
// kept until the body changes. With a bound, `beyond` tells that the body's
// box alone puts the position farther away than the bound (nothing is
// measured then).
bool MeasureToPoint(Entity& topology, const gp_Pnt& p, double tol, const double* bound, bool& beyond,
                    std::shared_ptr<PointRanger>& fresh, BRepExtrema_DistShapeShape*& solver) {
    // Callers must look at beyond before reading the solver. When it is set the return value is
    // true, yet nothing was measured for this position.
    beyond = false;
    const TopoDS_Vertex vertex = BRepBuilderAPI_MakeVertex(p).Vertex();
    // Anything but a body gets a solver of its own for this one call, and the bound is not looked
    // at here. The caller compares the measured distance with it instead.
    if (topology.cls != QG_CLASS_body) {
        fresh = std::make_shared<PointRanger>();
        solver = &fresh->solver;
        return Measure(MeasuredBoundary(topology.shape), vertex, tol, *solver);
    }
    BodyCache& c = Cache(topology);
    // Rebuilt when there is no ranger yet, when the body holds another shape, or when the
    // tolerance differs. Alternating between two tolerances on one body therefore loads the
    // boundary again each time.
    if (!c.ranger || !c.ranger->shape.IsEqual(topology.shape) || c.ranger->tolerance != tol) {
        // A new object replaces the old one instead of being refilled: a caller still holding the
        // old ranger keeps it intact, and the box starts out unmade.
        c.ranger = std::make_shared<PointRanger>();
        c.ranger->shape = topology.shape;
        c.ranger->tolerance = tol;
        c.ranger->solver.SetDeflection(tol);
        c.ranger->solver.LoadS1(MeasuredBoundary(topology.shape));
    }
    // Held while in use, should a callback replace the cache.
    fresh = c.ranger;
    solver = &fresh->solver;
    if (bound) {
        if (!fresh->boxMade) {
            // The false argument takes the box from the geometry, not from a triangulation, which
            // could cut inside a curved face.
            BRepBndLib::Add(topology.shape, fresh->box, Standard_False);
            fresh->boxMade = true;
        }
        Bnd_Box reach = fresh->box;
        // The copy is widened, so the stored box stays good for other bounds. A box from 0 to 10
        // with a bound of 2 reaches from -2 to 12: a position at 13 is beyond, while one at 11 is
        // measured.
        reach.Enlarge(*bound);
        // A void box says nothing about where the body is, so then the position is measured.
        if (!fresh->box.IsVoid() && reach.IsOut(p)) {
            beyond = true;
            // True because this is not a failure. The solver may still hold the solution of an
            // earlier position.
            return true;
        }
    }
    // Only the position is loaded. The body's side stays from the first use, which is what makes
    // repeated ranges cheap.
    solver->LoadS2(vertex);
    return solver->Perform() && solver->IsDone() && solver->NbSolution() > 0;
}

bool IsSolidBody(const Entity& e) { return e.cls == QG_CLASS_body && BodyType(e.shape) == QG_BODY_type_solid; }

// Gives 1 only for a position strictly inside a solid body. A position on the boundary within the
// tolerance gives 0, as does any position asked of a sheet, wire, face or edge.
unsigned char Inside(const Entity& e, const gp_Pnt& p, double tol) {
    if (!IsSolidBody(e)) return 0;
    BRepClass3d_SolidClassifier cls(e.shape, p, tol);
    return cls.State() == TopAbs_IN ? 1 : 0;
}

// Which element of an array holds a support shape.
int ElementOf(const std::vector<TopoDS_Shape>& elements, const TopoDS_Shape& support) {
    // The solver names a face, edge or vertex, so each element is compared itself and then
    // searched for sub-shapes of that kind. A sub-shape shared by two elements counts for the
    // earlier one.
    for (size_t i = 0; i < elements.size(); ++i) {
        if (elements[i].IsSame(support)) return static_cast<int>(i);
        for (TopExp_Explorer ex(elements[i], support.ShapeType()); ex.More(); ex.Next())
            if (ex.Current().IsSame(support)) return static_cast<int>(i);
    }
    // Without a match the first element is named, so that callers can use the result as an index
    // directly.
    return 0;
}

// Keeps the order and the count of the input, so that an index into the result is also an index
// into the caller's tags. Solids are already replaced by their boundaries here.
std::vector<TopoDS_Shape> Topologies(const char* fn, int n, const tag_t* topols, const char* what) {
    ExpectCount(fn, n, what, false);
    ExpectPtr(fn, topols, what);
    std::vector<TopoDS_Shape> out;
    for (int i = 0; i < n; ++i) out.push_back(MeasuredBoundary(ShapeOf(fn, topols[i])));
    return out;
}

void ExpectResult(const char* fn, int* result) { ExpectPtr(fn, result, "the result output"); }

}  // namespace

namespace {

// Whether the boxes of two shapes, made from their geometry (each holds its
// shape whole), lie farther apart than the bound: the shapes then lie
// farther apart too, and a bounded range finds nothing without measuring
// them (a face of a plate against a path far across the plate).
bool BoxesApart(const TopoDS_Shape& a, const TopoDS_Shape& b, double bound) {
    Bnd_Box ba, bb;
    BRepBndLib::Add(a, ba, Standard_False);
    BRepBndLib::Add(b, bb, Standard_False);
    // False means "measure them", not "they are near". A void or open box gives no usable
    // distance, so it must not rule a pair out.
    if (ba.IsVoid() || bb.IsVoid() || ba.IsOpen() || bb.IsOpen()) return false;
    // The boxes can never be farther apart than the shapes in them: with boxes 5 apart and a bound
    // of 3, the shapes cannot be within 3.
    return ba.Distance(bb) > bound;
}

// The least distance between two topologies, each taken where its transform
// (null: none) puts it. Unmoved, the ends name the faces, edges or vertices
// they lie on; a moved support is no longer the body's own sub-shape, so
// then the ends name the topologies asked about.
int RangeBetween(const char* fn, tag_t topol1, tag_t transf1, tag_t topol2, tag_t transf2,
                 const QG_TOPOL_range_o_t* options, int* result, QG_range_2_t* range) {
    // Moving gives a relocated shape for this measurement and leaves the body itself where it is.
    auto placed = [fn](tag_t topol, tag_t transf) {
        const TopoDS_Shape& s = ShapeOf(fn, topol);
        return transf ? s.Moved(TopLoc_Location(ExpectSimilarity(fn, transf))) : s;
    };
    const TopoDS_Shape a = placed(topol1, transf1);
    const TopoDS_Shape b = placed(topol2, transf2);
    ExpectResult(fn, result);
    ExpectPtr(fn, range, "the range output");
    RangeOptions o = ReadRangeOptions(fn, options);
    // The box test comes first because it is far cheaper than measuring. It can only rule a pair
    // out, so the measured distance is compared with the bound again below.
    QG_TRY
    if (o.bounded && BoxesApart(a, b, o.bound)) {
        *result = QG_range_result_none;
        return 0;
    }
    BRepExtrema_DistShapeShape d;
    // A failed result means that the solver gave no solution. It is kept apart from "none", which
    // says that the distance exceeds the bound.
    if (!Measure(MeasuredBoundary(a), MeasuredBoundary(b), o.tolerance, d)) {
        *result = QG_range_result_failed;
        return 0;
    }
    if (o.bounded && d.Value() > o.bound) {
        *result = QG_range_result_none;
        return 0;
    }
    // The range is filled only from here on. With a result of none or failed the caller's record
    // is left as it was.
    range->distance = d.Value();
    // One transform is enough to take the other branch for both ends, even for the side that was
    // not moved.
    if (!transf1 && !transf2) {
        Ends(d, topol1, topol2, &range->ends[0], &range->ends[1]);
    } else {
        const tag_t owners[2] = {topol1, topol2};
        // These points are already in the placed position, so they need no further transforming.
        const gp_Pnt points[2] = {d.PointOnShape1(1), d.PointOnShape2(1)};
        for (int i = 0; i < 2; ++i) {
            QG_range_end_t& end = range->ends[i];
            FromPnt(points[i], end.vector);
            // No support is looked up for placed topologies, hence no parameters either: the zeros
            // are not a place on the topology.
            end.parameters[0] = end.parameters[1] = 0;
            end.entity = owners[i];
            int cls = 0;
            QG_ENTITY_ask_class(owners[i], &cls);
            end.type = cls;
        }
    }
    *result = QG_range_result_found;
    QG_CATCH
    return 0;
}

}  // namespace

// The same as the transformed range with both transforms null.
int QG_TOPOL_range(tag_t topol1, tag_t topol2, const QG_TOPOL_range_o_t* options, int* result, QG_range_2_t* range) try {
    return RangeBetween(__func__, topol1, NULL_TAG, topol2, NULL_TAG, options, result, range);
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_TOPOL_range_transformed(tag_t topol1, tag_t transf1, tag_t topol2, tag_t transf2,
                               const QG_TOPOL_range_o_t* options, int* result, QG_range_2_t* range) try {
    return RangeBetween(__func__, topol1, transf1, topol2, transf2, options, result, range);
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// The distance is to the boundary: the centre of a solid cube of side 10 is 5 away, not 0. The
// inside flag, when asked for, tells such a position from one that is 5 outside.
int QG_TOPOL_range_vector(tag_t topol, const double vector[3], const QG_TOPOL_range_o_t* options, int* result,
                          QG_range_1_t* range) try {
    const char* fn = __func__;
    Entity& a = Expect(fn, topol, QG_CLASS_topol, "topology");
    gp_Pnt p = ToPnt(fn, vector, "the position");
    ExpectResult(fn, result);
    ExpectPtr(fn, range, "the range output");
    RangeOptions o = ReadRangeOptions(fn, options);
    QG_TRY
    std::shared_ptr<PointRanger> held;
    // Points into the ranger that held keeps alive, so it must not be used once held is gone.
    BRepExtrema_DistShapeShape* solver = nullptr;
    bool beyond = false;
    // Without a bound a null pointer is passed, which skips the box test.
    if (!MeasureToPoint(a, p, o.tolerance, o.bounded ? &o.bound : nullptr, beyond, held, solver)) {
        *result = QG_range_result_failed;
        return 0;
    }
    // Must come before the distance is read, because the solver has no solution for this position.
    if (beyond) {
        *result = QG_range_result_none;
        return 0;
    }
    BRepExtrema_DistShapeShape& d = *solver;
    // Still needed after the box test: a position near the box can be far from the body, and for
    // anything but a body no box was tried.
    if (o.bounded && d.Value() > o.bound) {
        *result = QG_range_result_none;
        return 0;
    }
    range->distance = d.Value();
    // The position is the second shape. It has no tag, so no end is asked for it.
    Ends(d, topol, NULL_TAG, &range->end, nullptr);
    range->exact = 1;
    range->inside = o.insideTest ? Inside(At(topol), p, o.tolerance) : 0;
    *result = QG_range_result_found;
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Has two ways to search. The global one finds the nearest pair of all, the first-found one stops
// at any pair within the bound.
int QG_TOPOL_range_array(int n_topols1, const tag_t* topols1, int n_topols2, const tag_t* topols2,
                         const QG_TOPOL_range_o_t* options, int* result, QG_range_array_2_t* range) try {
    const char* fn = __func__;
    std::vector<TopoDS_Shape> a = Topologies(fn, n_topols1, topols1, "the first topology array");
    std::vector<TopoDS_Shape> b = Topologies(fn, n_topols2, topols2, "the second topology array");
    ExpectResult(fn, result);
    ExpectPtr(fn, range, "the range output");
    RangeOptions o = ReadRangeOptions(fn, options);
    QG_TRY
    BRepExtrema_DistShapeShape d;
    if (o.first) {
        // Without a bound the first pair measured would always do, so the search would mean
        // nothing.
        if (!o.bounded) QG_RAISE(QG_ERROR_bad_option, "%s: the first-found search needs an upper bound.", fn);
        // Pairs are tried in array order, with the second array running fastest. With a bound of
        // 5, a first pair 4 apart is returned even if a later one is 1 apart.
        for (int i = 0; i < n_topols1; ++i)
            for (int j = 0; j < n_topols2; ++j) {
                // A pair that cannot be measured is passed over like one that is too far apart.
                // This search therefore ends in found or none, not in failed.
                if (!Measure(a[i], b[j], o.tolerance, d) || d.Value() > o.bound) continue;
                range->range.distance = d.Value();
                Ends(d, topols1[i], topols2[j], &range->range.ends[0], &range->range.ends[1]);
                range->index[0] = i;
                range->index[1] = j;
                *result = QG_range_result_found;
                return 0;
            }
        *result = QG_range_result_none;
        return 0;
    }
    // Each array becomes one compound, so a single solve covers every pair. The price is that the
    // owning elements have to be looked up afterwards.
    if (!Measure(MakeCompound(a), MakeCompound(b), o.tolerance, d)) {
        *result = QG_range_result_failed;
        return 0;
    }
    if (o.bounded && d.Value() > o.bound) {
        *result = QG_range_result_none;
        return 0;
    }
    // Traces each support back to its array element. This has to precede Ends, which needs the
    // owners' tags to name the sub-shapes.
    int i = ElementOf(a, d.SupportOnShape1(1)), j = ElementOf(b, d.SupportOnShape2(1));
    range->range.distance = d.Value();
    Ends(d, topols1[i], topols2[j], &range->range.ends[0], &range->range.ends[1]);
    range->index[0] = i;
    range->index[1] = j;
    *result = QG_range_result_found;
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_TOPOL_range_array_vector(int n_topols, const tag_t* topols, const double vector[3],
                                const QG_TOPOL_range_o_t* options, int* result, QG_range_array_1_t* range) try {
    const char* fn = __func__;
    std::vector<TopoDS_Shape> a = Topologies(fn, n_topols, topols, "the topology array");
    gp_Pnt p = ToPnt(fn, vector, "the position");
    ExpectResult(fn, result);
    ExpectPtr(fn, range, "the range output");
    RangeOptions o = ReadRangeOptions(fn, options);
    QG_TRY
    BRepExtrema_DistShapeShape d;
    TopoDS_Shape vertex = BRepBuilderAPI_MakeVertex(p).Vertex();
    // Stays negative until an element is chosen, which also serves as the loop's stop condition.
    int i = -1;
    if (o.first) {
        if (!o.bounded) QG_RAISE(QG_ERROR_bad_option, "%s: the first-found search needs an upper bound.", fn);
        // The loop has to end at the first hit, since d is read further down and must still hold
        // the solution for element i.
        for (int k = 0; k < n_topols && i < 0; ++k)
            if (Measure(a[k], vertex, o.tolerance, d) && d.Value() <= o.bound) i = k;
        if (i < 0) {
            *result = QG_range_result_none;
            return 0;
        }
    } else {
        if (!Measure(MakeCompound(a), vertex, o.tolerance, d)) {
            *result = QG_range_result_failed;
            return 0;
        }
        if (o.bounded && d.Value() > o.bound) {
            *result = QG_range_result_none;
            return 0;
        }
        // Only the nearest element's index is kept, with ties settled by the solver's first
        // solution.
        i = ElementOf(a, d.SupportOnShape1(1));
    }
    range->range.distance = d.Value();
    Ends(d, topols[i], NULL_TAG, &range->range.end, nullptr);
    range->range.exact = 1;
    // Only the chosen element is tested. A position inside another solid of the array, whose
    // boundary is farther away, does not set the flag.
    range->range.inside = o.insideTest ? Inside(At(topols[i]), p, o.tolerance) : 0;
    range->index = i;
    *result = QG_range_result_found;
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// --- Geometry ranges ------------------------------------------------------------------------

namespace {

// A temporary shape of a geometry, limited by the option's limits or its
// natural range (infinite ranges clipped).
TopoDS_Shape GeometryShape(const char* fn, const Entity& e, bool haveLimit, const double* limit) {
    // A point has no extent, so limits given for it are ignored.
    if (e.cls == QG_CLASS_point) return BRepBuilderAPI_MakeVertex(e.point).Vertex();
    if (IsKindOf(e.cls, QG_CLASS_curve)) {
        double t0, t1;
        CurveLimits(e.curve, t0, t1);
        // Given limits replace the natural range, and are checked against the curve before an edge
        // is made from them.
        if (haveLimit) {
            t0 = limit[0];
            t1 = limit[1];
            QG_INTERVAL_t iv{{t0, t1}};
            ExpectInterval(fn, e.curve, iv);
        }
        return BRepBuilderAPI_MakeEdge(e.curve, t0, t1).Edge();
    }
    if (IsKindOf(e.cls, QG_CLASS_surf)) {
        double u0, u1, v0, v1;
        e.surf->Bounds(u0, u1, v0, v1);
        // A plane runs without end in both parameters, and the distance solver needs a face with
        // edges. Each direction is therefore cut at 1e8 either way, while a bounded surface keeps
        // its own range.
        const double big = 1e8;
        u0 = std::max(u0, -big);
        u1 = std::min(u1, big);
        v0 = std::max(v0, -big);
        v1 = std::min(v1, big);
        if (haveLimit) {
            // The limits come as both low values and then both high ones: (0, 0, 4, 2) means u
            // from 0 to 4 and v from 0 to 2. They replace the clipped range and are not clipped
            // themselves.
            u0 = limit[0];
            v0 = limit[1];
            u1 = limit[2];
            v1 = limit[3];
        }
        return BRepBuilderAPI_MakeFace(e.surf, u0, u1, v0, v1, LinearPrecision()).Face();
    }
    QG_RAISE(QG_ERROR_wrong_class, "%s: %s %s is not a point, curve or surface.", fn, Vemo::IndefiniteArticle(ClassName(e.cls)),
             ClassName(e.cls));
}

// Geometry options have no search mode or inside test, so those two keep their defaults of false.
RangeOptions ReadGeomOptions(const char* fn, const QG_GEOM_range_o_t* o) {
    RangeOptions r;
    r.tolerance = LinearPrecision();
    if (!o) return r;
    ExpectVersion(fn, o->o_t_version, 1, 1);
    ReadBoundAndTolerance(fn, o->bound, o->bound_distance, o->tolerance, r);
    return r;
}

// Parameters of an end that lies on a curve's end vertex or a surface edge.
void ParamsOnGeometry(QG_range_end_t& end) {
    // The entity, the vector and zeroed parameters must be set beforehand. The parameters are
    // worked out from the point itself, so it does not matter whether the solver found it on a
    // vertex, an edge or within a face.
    Entity& g = At(end.entity);
    gp_Pnt p(end.vector[0], end.vector[1], end.vector[2]);
    if (IsKindOf(g.cls, QG_CLASS_curve)) {
        double t;
        // When the point is not within 1e-6 of the curve, the parameter keeps the zero set by the
        // caller. The same holds for the surface below, and a point entity has no parameters to
        // find.
        if (GeomLib_Tool::Parameter(g.curve, p, 1e-6, t)) end.parameters[0] = t;
    } else if (IsKindOf(g.cls, QG_CLASS_surf)) {
        double u, v;
        if (GeomLib_Tool::Parameters(g.surf, p, 1e-6, u, v)) {
            end.parameters[0] = u;
            end.parameters[1] = v;
        }
    }
}

}  // namespace

// The ends name the two geometries themselves, because the vertices, edges and faces measured here
// are temporary and have no tags.
int QG_GEOM_range(tag_t geom1, tag_t geom2, const QG_GEOM_range_o_t* options, int* result, QG_range_2_t* range) try {
    const char* fn = __func__;
    Entity& g1 = ExpectAny(fn, geom1);
    Entity& g2 = ExpectAny(fn, geom2);
    ExpectResult(fn, result);
    ExpectPtr(fn, range, "the range output");
    RangeOptions o = ReadGeomOptions(fn, options);
    QG_TRY
    TopoDS_Shape a = GeometryShape(fn, g1, options && options->have_limit[0], options ? options->limit[0] : nullptr);
    TopoDS_Shape b = GeometryShape(fn, g2, options && options->have_limit[1], options ? options->limit[1] : nullptr);
    BRepExtrema_DistShapeShape d;
    if (!Measure(a, b, o.tolerance, d)) {
        *result = QG_range_result_failed;
        return 0;
    }
    if (o.bounded && d.Value() > o.bound) {
        *result = QG_range_result_none;
        return 0;
    }
    range->distance = d.Value();
    QG_range_end_t* ends[2] = {&range->ends[0], &range->ends[1]};
    FromPnt(d.PointOnShape1(1), ends[0]->vector);
    FromPnt(d.PointOnShape2(1), ends[1]->vector);
    ends[0]->entity = geom1;
    ends[1]->entity = geom2;
    ends[0]->type = g1.cls;
    ends[1]->type = g2.cls;
    // Runs after the entities and vectors have been filled in, since ParamsOnGeometry reads both.
    for (QG_range_end_t* e : ends) {
        e->parameters[0] = e->parameters[1] = 0;
        ParamsOnGeometry(*e);
    }
    *result = QG_range_result_found;
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// The curve, edge and face queries of the QGP_ layer rest on this call: they take the parameters
// of the end and evaluate the curve or surface there.
int QG_GEOM_range_vector(tag_t geom, const double vector[3], const QG_GEOM_range_o_t* options, int* result,
                         QG_range_1_t* range) try {
    const char* fn = __func__;
    Entity& g = ExpectAny(fn, geom);
    gp_Pnt p = ToPnt(fn, vector, "the position");
    ExpectResult(fn, result);
    ExpectPtr(fn, range, "the range output");
    RangeOptions o = ReadGeomOptions(fn, options);
    QG_TRY
    TopoDS_Shape a = GeometryShape(fn, g, options && options->have_limit[0], options ? options->limit[0] : nullptr);
    BRepExtrema_DistShapeShape d;
    if (!Measure(a, BRepBuilderAPI_MakeVertex(p).Vertex(), o.tolerance, d)) {
        *result = QG_range_result_failed;
        return 0;
    }
    if (o.bounded && d.Value() > o.bound) {
        *result = QG_range_result_none;
        return 0;
    }
    range->distance = d.Value();
    FromPnt(d.PointOnShape1(1), range->end.vector);
    range->end.entity = geom;
    range->end.type = g.cls;
    range->end.parameters[0] = range->end.parameters[1] = 0;
    ParamsOnGeometry(range->end);
    range->exact = 1;
    // Geometry is not tested for an inside, so the flag is always cleared here.
    range->inside = 0;
    *result = QG_range_result_found;
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Mixes both kinds of end: the first names the face, edge or vertex of the topology, the second
// the geometry with parameters found from the point.
int QG_TOPOL_range_geom(tag_t topol, tag_t geom, const QG_TOPOL_range_o_t* options, int* result,
                        QG_range_2_t* range) try {
    const char* fn = __func__;
    const TopoDS_Shape& a = ShapeOf(fn, topol);
    Entity& g = ExpectAny(fn, geom);
    ExpectResult(fn, result);
    ExpectPtr(fn, range, "the range output");
    RangeOptions o = ReadRangeOptions(fn, options);
    QG_TRY
    const TopoDS_Shape b = GeometryShape(fn, g, false, nullptr);
    BRepExtrema_DistShapeShape d;
    if (!Measure(MeasuredBoundary(a), b, o.tolerance, d)) {
        *result = QG_range_result_failed;
        return 0;
    }
    if (o.bounded && d.Value() > o.bound) {
        *result = QG_range_result_none;
        return 0;
    }
    range->distance = d.Value();
    // Only the topology's side goes through Ends. The other side's support belongs to a temporary
    // shape, so that end is filled by hand.
    Ends(d, topol, NULL_TAG, &range->ends[0], nullptr);
    QG_range_end_t& end = range->ends[1];
    FromPnt(d.PointOnShape2(1), end.vector);
    end.entity = geom;
    end.type = g.cls;
    end.parameters[0] = end.parameters[1] = 0;
    ParamsOnGeometry(end);
    *result = QG_range_result_found;
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}
