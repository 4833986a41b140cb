// Sheet metal on the kernel: conversion of one-thickness plates, flat
// patterns and the curves carried through a flatten.
//
// A conversion is kept for the body in this session (it is the start of a
// flatten in the same update, not part of the model); a flatten writes the
// bend data onto the flat faces as kernel attributes, which follow the body
// through transforms, copies and storage.
#include <BRepAdaptor_Curve.hxx>
#include <gp_GTrsf.hxx>
#include <gp_Lin.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <Precision.hxx>
#include <ShapeFix_Solid.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <BRepTools_History.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GC_MakeSegment.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Standard_Failure.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "../kernel/kernel_history.h"
#include "../kernel/kernel_internal.h"
#include "../kernel/kernel_ops_internal.h"
#include "sheet_metal_internal.h"
#include "vemo/error.h"
#include "vemo/flatten.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/sheet_metal.h"
#include "vemo/sm.h"

namespace {

using Vemo::Kernel::Entity;
using Vemo::Kernel::Find;

// Turns a plate of one thickness into sheet metal and lays it flat. The conversion sorts the
// body's faces into two skins and the thickness faces, pairs the bends and keeps all this by body
// tag; curves on the skin can then be added. The flatten needs that kept conversion: it offsets
// the base skin to the neutral surface, unrolls it, corrects the width of some bend strips,
// thickens the sheet and replaces the body's shape. Bend data goes onto the flat faces, and the
// unrolled curves wait in a map of their own.
const double kSmPi = 3.14159265358979323846;

// What a conversion keeps, and the curves added to the next flatten.
struct SheetMetalKept {
    SBSM_sheet_metal_s data;
    // The angles are in radians, though callers give degrees. The thickness tolerance is a
    // fraction of the thickness: 0.05 on a thickness of 10 allows 0.5.
    double skinAngle = 0, sideAngle = 0, thicknessTolerance = 0;
};
// Keyed by the body's tag. Converting again replaces an entry, a successful flatten erases it, and
// a flatten that returns an error keeps it.
std::map<tag_t, SheetMetalKept>& smKept() {
    static std::map<tag_t, SheetMetalKept> kept;
    return kept;
}
// `curves`, `first` and `last` run in step by index. `unfolded` is filled at the moment
// `flattened` turns true, at the end of a flatten.
struct SheetMetalUnfold {
    std::vector<Handle(Geom_Curve)> curves;  // the added curves' copies
    std::vector<double> first, last;
    double tolerance = 0;
    bool flattened = false;
    std::vector<Handle(Geom_Curve)> unfolded;
};
// Kept apart from the conversions because the unrolled curves are asked for after the flatten has
// erased the conversion. An entry stays until it is deleted or new curves replace it.
std::map<tag_t, SheetMetalUnfold>& smUnfolds() {
    static std::map<tag_t, SheetMetalUnfold> unfolds;
    return unfolds;
}


// Called for its check: the ask functions below drop the result and rely on the raise for a wrong
// or unknown tag.
Entity& smEntity(tag_t tag, int cls, const char* role) {
    Entity* e = Find(tag);
    if (!e || !Vemo::Kernel::IsKindOf(e->cls, cls))
        ERROR_raisef(__FILE__, __LINE__, SM_ERR_BAD_VALUE, "tag %u is no kernel %s.", tag, role);
    return *e;
}

// Point and outward normal of a face at the middle of its parameter box.
bool smFacePoint(const TopoDS_Face& f, gp_Pnt& p, gp_Dir& n) {
    double u1, u2, v1, v2;
    BRepTools::UVBounds(f, u1, u2, v1, v2);
    BRepAdaptor_Surface s(f);
    BRepLProp_SLProps props(s, 0.5 * (u1 + u2), 0.5 * (v1 + v2), 1, 1e-9);
    if (!props.IsNormalDefined()) return false;
    p = props.Value();
    n = props.Normal();
    // The surface's normal knows nothing of the face's sense. A reversed face uses the surface
    // back to front, so its outward normal is the opposite one.
    if (f.Orientation() == TopAbs_REVERSED) n.Reverse();
    return true;
}

// Outward normal of a face's surface at the point of it nearest to a
// position (on the face's boundary or inside it).
bool smNormalNear(const TopoDS_Face& f, const gp_Pnt& at, gp_Dir& n) {
    GeomAPI_ProjectPointOnSurf project(at, BRep_Tool::Surface(f));
    if (project.NbPoints() < 1) return false;
    double u = 0, v = 0;
    project.LowerDistanceParameters(u, v);
    // Standard_False leaves the adaptor unrestricted, in keeping with the projection above, which
    // runs on the untrimmed surface and may land beyond the face's boundary.
    BRepAdaptor_Surface s(f, Standard_False);
    BRepLProp_SLProps props(s, u, v, 1, 1e-9);
    if (!props.IsNormalDefined()) return false;
    n = props.Normal();
    if (f.Orientation() == TopAbs_REVERSED) n.Reverse();
    return true;
}

double smDistance(const TopoDS_Shape& a, const TopoDS_Shape& b) {
    BRepExtrema_DistShapeShape d(a, b);
    // The huge value stands for a distance that could not be measured. Comparisons with a
    // tolerance then fail by themselves, and the nearest-face search passes over it.
    return d.IsDone() && d.NbSolution() > 0 ? d.Value() : 1e300;
}

// The index of the face nearest the point (faces.size() for none) and its
// distance.
std::size_t smNearestFace(const gp_Pnt& p, const std::vector<TopoDS_Face>& faces, double& distance) {
    std::size_t best = faces.size();
    distance = 1e300;
    const TopoDS_Vertex at = BRepBuilderAPI_MakeVertex(p);
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const double di = smDistance(at, faces[i]);
        // The strict comparison gives a point on a shared edge to the face that comes first in the
        // list.
        if (di < distance) {
            distance = di;
            best = i;
        }
    }
    return best;
}

// Takes off the trimmed surfaces, which may be nested, to reach the surface below. Callers use the
// null handle as the answer for a face that is no cylinder.
Handle(Geom_CylindricalSurface) smCylinder(const TopoDS_Face& f) {
    Handle(Geom_Surface) s = BRep_Tool::Surface(f);
    while (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(s)) s = t->BasisSurface();
    return Handle(Geom_CylindricalSurface)::DownCast(s);
}

// Whether two faces meet smoothly along an edge (normals within the angle).
bool smSmooth(const TopoDS_Face& a, const TopoDS_Face& b, const TopoDS_Edge& e, double angle) {
    BRepAdaptor_Curve c(e);
    const gp_Pnt mid = c.Value(0.5 * (c.FirstParameter() + c.LastParameter()));
    gp_Dir na, nb;
    // A normal that cannot be found counts as a sharp edge, so a smooth region stops there.
    if (!smNormalNear(a, mid, na) || !smNormalNear(b, mid, nb)) return false;
    return na.Angle(nb) <= angle;
}

// Faces reached from a seed across smooth edges.
std::vector<int> smSmoothRegion(int seed, const TopTools_IndexedMapOfShape& faces,
                                const TopTools_IndexedDataMapOfShapeListOfShape& edgeFaces, double angle) {
    std::vector<int> out{seed};
    std::set<int> seen{seed};
    // `out` is result and queue in one and grows inside the loop, hence the index and the size
    // read anew each round. Angles are compared between neighbours, not with the seed, so a 90
    // degree bend tangent to its two flats forms one region with them.
    for (std::size_t k = 0; k < out.size(); ++k) {
        const TopoDS_Face& f = TopoDS::Face(faces(out[k]));
        for (TopExp_Explorer x(f, TopAbs_EDGE); x.More(); x.Next()) {
            const TopoDS_Edge& e = TopoDS::Edge(x.Current());
            // A degenerated edge, such as the pole of a sphere, has no curve in space that
            // smSmooth could sample.
            if (BRep_Tool::Degenerated(e)) continue;
            for (TopTools_ListIteratorOfListOfShape it(edgeFaces.FindFromKey(e)); it.More(); it.Next()) {
                const int j = faces.FindIndex(it.Value());
                if (j <= 0 || seen.count(j)) continue;
                if (smSmooth(f, TopoDS::Face(faces(j)), e, angle)) {
                    seen.insert(j);
                    out.push_back(j);
                }
            }
        }
    }
    return out;
}

}  // namespace

// Gives a line segment when no point strays from the line through the first and last by more than
// ten times the linear precision, else a B-spline through the points. Fewer than two points raise.
Handle(Geom_Curve) Vemo::Modeling::CurveThroughPoints(const std::vector<gp_Pnt>& points) {
    if (points.size() < 2) ERROR_raise(__FILE__, __LINE__, SM_ERR_FLATTEN_FAILED, "a curve needs two points.");
    const gp_Pnt a = points.front(), z = points.back();
    // Ends that coincide have no direction, and gp_Dir raises on a null vector, so they go
    // straight to the interpolation.
    bool straight = a.Distance(z) > Vemo::Kernel::LinearPrecision();
    if (straight) {
        const gp_Lin line(a, gp_Dir(gp_Vec(a, z)));
        for (const gp_Pnt& p : points)
            if (line.Distance(p) > 10 * Vemo::Kernel::LinearPrecision()) straight = false;
    }
    if (straight) {
        Handle(Geom_TrimmedCurve) segment = GC_MakeSegment(a, z).Value();
        return Handle(Geom_Curve)(segment.get());
    }
    Handle(TColgp_HArray1OfPnt) h = new TColgp_HArray1OfPnt(1, static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) h->SetValue(static_cast<int>(i) + 1, points[i]);
    // Not periodic, even for points that come back to their start. Neighbouring points must lie
    // further apart than the tolerance given here.
    GeomAPI_Interpolate interpolate(h, Standard_False, Vemo::Kernel::LinearPrecision());
    interpolate.Perform();
    if (!interpolate.IsDone()) ERROR_raise(__FILE__, __LINE__, SM_ERR_FLATTEN_FAILED, "no curve runs through the points.");
    Handle(Geom_BSplineCurve) through = interpolate.Curve();
    return Handle(Geom_Curve)(through.get());
}

// Unfit values and bodies that are no plate come back as codes; a missing output pointer raises.
// The entry in smKept is written after the last check, so a failed call leaves an earlier
// conversion of the body as it was.
int ZAN_WRAP_convert_to_SM(tag_t body, tag_t base_face, double skin_angle_tolerance, double side_angle_tolerance,
                           double thickness_tolerance, double k_factor, int algorithm, double* thickness) {
    if (!thickness) ERROR_raise(__FILE__, __LINE__, SM_ERR_BAD_VALUE, "ZAN_WRAP_convert_to_SM: no thickness output.");
    *thickness = 0.0;
    // Written as a negated range so that NaN is refused as well. The limits are in degrees.
    if (!(skin_angle_tolerance > 0 && skin_angle_tolerance < 45) || !(side_angle_tolerance > 0 && side_angle_tolerance < 45))
        return SM_ERR_BAD_VALUE;
    if (!(thickness_tolerance > 0 && thickness_tolerance < 0.5) || !(k_factor > 0 && k_factor < 1)) return SM_ERR_BAD_VALUE;
    if (algorithm < 1 || algorithm > SBSM_ALGORITHM_current) return SM_ERR_BAD_VALUE;
    Entity* b = Find(body);
    Entity* bf = Find(base_face);
    if (!b || b->cls != QG_CLASS_body || !bf || bf->cls != QG_CLASS_face || bf->body != body) return SM_ERR_BAD_BASE;
    // The TopAbs types rise from compound through solid to vertex, so this picks out a null shape
    // and anything below a solid.
    if (b->shape.IsNull() || b->shape.ShapeType() > TopAbs_SOLID) {
        TopExp_Explorer solids(b->shape, TopAbs_SOLID);
        if (!solids.More()) return SM_ERR_NOT_ONE_THICKNESS;
    }
    try {
        const double skinAngle = skin_angle_tolerance * kSmPi / 180.0;
        const double sideAngle = side_angle_tolerance * kSmPi / 180.0;
        TopTools_IndexedMapOfShape faces;
        TopExp::MapShapes(b->shape, TopAbs_FACE, faces);
        TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
        TopExp::MapShapesAndAncestors(b->shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
        // Face indices run from 1, and FindIndex gives 0 for a face that is not in the map.
        const int base = faces.FindIndex(bf->shape);
        if (base <= 0) return SM_ERR_BAD_BASE;
        // The base side: the faces reached smoothly from the base face.
        std::vector<int> baseSide = smSmoothRegion(base, faces, edgeFaces, skinAngle);
        std::set<int> used(baseSide.begin(), baseSide.end());
        // The thickness: the nearest face across from the base face's middle,
        // facing the other way.
        gp_Pnt p;
        gp_Dir n;
        if (!smFacePoint(TopoDS::Face(faces(base)), p, n)) return SM_ERR_BAD_BASE;
        // Starts beyond any real distance and shrinks to the nearest face that qualifies. On a
        // block 100 by 100 by 10 with its top as base face, the bottom qualifies at 10, and `t`
        // becomes 10.
        double t = 1e300;
        int opposite = 0;
        const TopoDS_Vertex at = BRepBuilderAPI_MakeVertex(p);
        for (int i = 1; i <= faces.Extent(); ++i) {
            if (used.count(i)) continue;
            BRepExtrema_DistShapeShape d(at, faces(i));
            if (!d.IsDone() || d.NbSolution() < 1 || d.Value() <= Vemo::Kernel::LinearPrecision()) continue;
            gp_Dir m;
            if (!smNormalNear(TopoDS::Face(faces(i)), p, m)) continue;
            // The far skin's outward normal is opposite to the base face's. This drops the walls,
            // which may well be nearer: on a strip 4 wide and 5 thick they lie 2 from the middle,
            // the far skin 5.
            if (m.Angle(n.Reversed()) > skinAngle) continue;
            if (d.Value() < t) {
                t = d.Value();
                opposite = i;
            }
        }
        if (!opposite) return SM_ERR_NOT_ONE_THICKNESS;
        std::vector<int> otherSide = smSmoothRegion(opposite, faces, edgeFaces, skinAngle);
        for (int i : otherSide)
            if (used.count(i)) return SM_ERR_NOT_ONE_THICKNESS;  // the sides meet smoothly: no plate
        used.insert(otherSide.begin(), otherSide.end());
        TopoDS_Compound base_c, other_c;
        BRep_Builder bb;
        bb.MakeCompound(base_c);
        bb.MakeCompound(other_c);
        for (int i : baseSide) bb.Add(base_c, faces(i));
        for (int i : otherSide) bb.Add(other_c, faces(i));
        // Every skin face lies the thickness from the other side.
        auto checkAcross = [&](const std::vector<int>& side, const TopoDS_Shape& across) {
            for (int i : side) {
                gp_Pnt q;
                gp_Dir m;
                if (!smFacePoint(TopoDS::Face(faces(i)), q, m)) return false;
                // So far `t` comes from one point of the base face; here each skin face is
                // measured from its own middle. With a tolerance of 0.02 and `t` of 10, distances
                // from 9.8 to 10.2 pass.
                if (std::fabs(smDistance(BRepBuilderAPI_MakeVertex(q), across) - t) > thickness_tolerance * t)
                    return false;
                // And at its corners, where a tapering plate shows.
                for (TopExp_Explorer v(faces(i), TopAbs_VERTEX); v.More(); v.Next())
                    if (std::fabs(smDistance(v.Current(), across) - t) > thickness_tolerance * t) return false;
            }
            return true;
        };
        // Both directions are needed. A far skin that reaches out beyond the base skin passes the
        // first check, and its outer corners fail the second.
        if (!checkAcross(baseSide, other_c) || !checkAcross(otherSide, base_c)) return SM_ERR_NOT_ONE_THICKNESS;
        // The rest are thickness faces: each meets the skin at a right angle.
        SheetMetalKept kept;
        // `used` holds exactly the two skins here. A remaining face is tested along the edges it
        // shares with a skin; at 5 degrees, angles from 85 to 95 pass. Edges between two thickness
        // faces are not tested.
        for (int i = 1; i <= faces.Extent(); ++i) {
            if (used.count(i)) continue;
            const TopoDS_Face& f = TopoDS::Face(faces(i));
            for (TopExp_Explorer x(f, TopAbs_EDGE); x.More(); x.Next()) {
                const TopoDS_Edge& e = TopoDS::Edge(x.Current());
                if (BRep_Tool::Degenerated(e)) continue;
                for (TopTools_ListIteratorOfListOfShape it(edgeFaces.FindFromKey(e)); it.More(); it.Next()) {
                    const int j = faces.FindIndex(it.Value());
                    if (!used.count(j)) continue;
                    BRepAdaptor_Curve c(e);
                    const gp_Pnt mid = c.Value(0.5 * (c.FirstParameter() + c.LastParameter()));
                    gp_Dir na, nb;
                    if (!smNormalNear(f, mid, na) || !smNormalNear(TopoDS::Face(faces(j)), mid, nb)) continue;
                    if (std::fabs(na.Angle(nb) - 0.5 * kSmPi) > sideAngle) return SM_ERR_NOT_ONE_THICKNESS;
                }
            }
            kept.data.thickness_faces.push_back(Vemo::Kernel::TagOfSubShape(body, f));
        }
        // The order of `base_side` matters later: the flatten builds its lists of skin, neutral
        // and flat faces with the same index.
        for (int i : baseSide) kept.data.base_side.push_back(Vemo::Kernel::TagOfSubShape(body, faces(i)));
        for (int i : otherSide) kept.data.other_side.push_back(Vemo::Kernel::TagOfSubShape(body, faces(i)));
        // Bends: a cylinder of the base side and one of the other side on one
        // axis, their radii the thickness apart.
        for (int i : baseSide) {
            Handle(Geom_CylindricalSurface) ci = smCylinder(TopoDS::Face(faces(i)));
            if (ci.IsNull()) continue;
            for (int j : otherSide) {
                Handle(Geom_CylindricalSurface) cj = smCylinder(TopoDS::Face(faces(j)));
                if (cj.IsNull()) continue;
                const gp_Ax1 ai = ci->Axis(), aj = cj->Axis();
                // IsParallel also accepts axes that point opposite ways. Parallel alone is not
                // enough, so the next test asks that one axis runs through the other's location.
                if (!ai.IsParallel(aj, skinAngle)) continue;
                if (gp_Lin(ai).Distance(aj.Location()) > thickness_tolerance * t) continue;
                if (std::fabs(std::fabs(ci->Radius() - cj->Radius()) - t) > thickness_tolerance * t) continue;
                const tag_t fi = Vemo::Kernel::TagOfSubShape(body, faces(i));
                const tag_t fj = Vemo::Kernel::TagOfSubShape(body, faces(j));
                // The inner face, with the smaller radius, comes first in the pair. The flatten
                // tells from the side that `first` lies on which way the bend closes: radii 15 on
                // the base side and 5 on the other give the other side's face first.
                kept.data.bends.push_back(ci->Radius() < cj->Radius() ? std::make_pair(fi, fj) : std::make_pair(fj, fi));
            }
        }
        kept.data.thickness = t;
        kept.data.k_factor = k_factor;
        kept.data.algorithm = algorithm;
        kept.data.base_face = base_face;
        kept.skinAngle = skinAngle;
        kept.sideAngle = sideAngle;
        kept.thicknessTolerance = thickness_tolerance;
        smKept()[body] = kept;
        *thickness = t;
        return 0;
    } catch (const Standard_Failure&) {
        return SM_ERR_NOT_ONE_THICKNESS;
    }
}

// Answers between a conversion and its flatten, which erases the entry. The Find test covers a
// body that is gone while its entry is still in the map.
int SBSM_UTIL_ask_sheet_metal(tag_t body, SBSM_sheet_metal_s* sheet_metal) {
    if (!sheet_metal) ERROR_raise(__FILE__, __LINE__, SM_ERR_BAD_VALUE, "SBSM_UTIL_ask_sheet_metal: no output.");
    auto found = smKept().find(body);
    if (found == smKept().end() || !Find(body)) return SM_ERR_NOT_SHEET_METAL;
    *sheet_metal = found->second.data;
    return 0;
}

// Hands out the highest version that the conversion and the flatten accept as their algorithm
// argument.
int SBSM_UTIL_get_feature_alg_ver_for_preview(int feature_type, int* version) {
    if (!version) ERROR_raise(__FILE__, __LINE__, SM_ERR_BAD_VALUE, "no version output.");
    *version = 0;
    if (feature_type != SBSM_FEATURE_flatten_as_solid) return SM_ERR_BAD_VALUE;
    *version = SBSM_ALGORITHM_current;
    return 0;
}

// --- Bend data on flat faces ---------------------------------------------------------

namespace {

// Faces that already carry bend data are found by this name, so changing it would leave their data
// unread.
const char* const kSmBendAttdef = "VEMO_SM_BEND";
// Indices into the `fields` array of smBendAttdef; the two must change together.
enum { smFieldReals = 0, smFieldInts = 1, smFieldLine = 2 };

// Readers pass false, so merely asking creates no definition. A null tag then means that no face
// has been marked.
tag_t smBendAttdef(bool create) {
    tag_t attdef = NULL_TAG;
    QG_ATTDEF_find(kSmBendAttdef, &attdef);
    if (attdef || !create) return attdef;
    const int owners[] = {QG_CLASS_face};
    const int fields[] = {QG_ATTRIB_field_real, QG_ATTRIB_field_integer, QG_ATTRIB_field_vector};
    const char* const names[] = {"angle, inner radius, outer radius, k", "side, flags, layer, bend",
                                 "bend line"};
    QG_ATTDEF_sf_t sf{kSmBendAttdef, QG_ATTDEF_class_01, 1, owners, 3, fields, names};
    QG_ATTDEF_create(&sf, &attdef);
    return attdef;
}

// The values are packed by position, and smReadFace unpacks them in the same order. The line is
// two points, so its six numbers are stored as two vectors.
void smMarkFace(tag_t face, const SBSM_bend_data_s& d, int bend, const double line[6]) {
    tag_t attrib = NULL_TAG;
    QG_ATTRIB_create_empty(face, smBendAttdef(true), &attrib);
    const double reals[] = {d.angle, d.inner_radius, d.outer_radius, d.k_factor};
    const int ints[] = {d.side, d.flags, d.layer, bend};
    QG_ATTRIB_set_doubles(attrib, smFieldReals, 4, reals);
    QG_ATTRIB_set_ints(attrib, smFieldInts, 4, ints);
    QG_ATTRIB_set_vectors(attrib, smFieldLine, 2, line);
}

// The bend data of a face, its bend number and line; false for an unmarked face.
bool smReadFace(tag_t face, SBSM_bend_data_s* d, int* bend, double line[6]) {
    const tag_t attdef = smBendAttdef(false);
    if (!attdef) return false;
    tag_t attrib = NULL_TAG;
    QG_ENTITY_ask_first_attrib(face, attdef, &attrib);
    if (!attrib) return false;
    int nr = 0, ni = 0, nv = 0;
    double* reals = nullptr;
    int* ints = nullptr;
    double* vectors = nullptr;
    QG_ATTRIB_ask_doubles(attrib, smFieldReals, &nr, &reals);
    QG_ATTRIB_ask_ints(attrib, smFieldInts, &ni, &ints);
    QG_ATTRIB_ask_vectors(attrib, smFieldLine, &nv, &vectors);
    // The counts must match what smMarkFace writes; otherwise the face counts as unmarked and the
    // outputs are left alone. The arrays are freed either way.
    const bool ok = nr == 4 && ni == 4 && nv == 2;
    if (ok) {
        d->angle = reals[0];
        d->inner_radius = reals[1];
        d->outer_radius = reals[2];
        d->k_factor = reals[3];
        d->side = ints[0];
        d->flags = ints[1];
        d->layer = ints[2];
        *bend = ints[3];
        for (int i = 0; i < 6; ++i) line[i] = vectors[i];
    }
    SM_free(reals);
    SM_free(ints);
    SM_free(vectors);
    return ok;
}

}  // namespace

// False means that the face carries no bend data, which is no error; `data` then holds its
// defaults. A tag that is no kernel face raises.
bool SBSM_UTIL_ask_face_bend_data(tag_t face, SBSM_bend_data_s* data) {
    if (!data) ERROR_raise(__FILE__, __LINE__, SM_ERR_BAD_VALUE, "SBSM_UTIL_ask_face_bend_data: no output.");
    *data = SBSM_bend_data_s();
    smEntity(face, QG_CLASS_face, "face");
    int bend = 0;
    double line[6];
    if (smReadFace(face, data, &bend, line)) return true;
    *data = SBSM_bend_data_s();
    return false;
}

int SBSM_UTIL_ask_bend_lines(tag_t flat_body, std::vector<SBSM_bend_line_s>* bends) {
    if (!bends) ERROR_raise(__FILE__, __LINE__, SM_ERR_BAD_VALUE, "SBSM_UTIL_ask_bend_lines: no output.");
    bends->clear();
    smEntity(flat_body, QG_CLASS_body, "body");
    int n = 0;
    tag_t* faces = nullptr;
    QG_BODY_ask_faces(flat_body, &n, &faces);
    // Keyed by bend number, so the faces of one bend, on either side of the plate, come together.
    // Being an ordered map, it also gives the bends back in rising number.
    std::map<int, SBSM_bend_line_s> byBend;
    for (int i = 0; i < n; ++i) {
        SBSM_bend_data_s d;
        int bend = 0;
        double line[6];
        if (!smReadFace(faces[i], &d, &bend, line)) continue;
        SBSM_bend_line_s& b = byBend[bend];
        if (b.faces.empty()) {
            std::copy(line, line + 3, b.start);
            std::copy(line + 3, line + 6, b.end);
            b.data = d;
        }
        // The first face met supplies the data, and which side that is depends on the face order.
        // Replacing outer by the other face's side gives the same answer in both orders, inner for
        // a bend with both faces marked.
        if (d.side != b.data.side && b.data.side == SBSM_SIDE_outer) b.data.side = d.side;
        b.faces.push_back(faces[i]);
    }
    SM_free(faces);
    for (auto& [k, b] : byBend) {
        (void)k;
        bends->push_back(b);
    }
    return 0;
}

// --- Added curves ---------------------------------------------------------------------

int SBSM_UTIL_AddGeometryToUnfold(tag_t body, int n_curves, const tag_t* curves, double tolerance) {
    // Curves must be added between the conversion and the flatten, as they are measured against
    // the skins that the conversion keeps.
    if (smKept().find(body) == smKept().end() || !Find(body)) return SM_ERR_NOT_SHEET_METAL;
    if (n_curves < 1 || !curves || !(tolerance > 0)) return SM_ERR_BAD_VALUE;
    const SBSM_sheet_metal_s& sm = smKept()[body].data;
    TopoDS_Compound skin;
    BRep_Builder bb;
    bb.MakeCompound(skin);
    for (const auto* side : {&sm.base_side, &sm.other_side})
        for (tag_t f : *side) bb.Add(skin, Find(f)->shape);
    // Filled locally and stored after the last curve has passed, so a bad curve leaves an earlier
    // set untouched.
    SheetMetalUnfold unfold;
    unfold.tolerance = tolerance;
    for (int i = 0; i < n_curves; ++i) {
        Entity* c = Find(curves[i]);
        if (!c || !Vemo::Kernel::IsKindOf(c->cls, QG_CLASS_curve) || c->curve.IsNull()) return SM_ERR_BAD_VALUE;
        const double f = c->paramLo, l = c->paramHi;
        // The sampling below needs a finite range of some length, so an unbounded line must be
        // trimmed first.
        if (!(l > f) || std::isinf(f) || std::isinf(l)) return SM_ERR_BAD_VALUE;
        // On the skin within the tolerance at its ends and in between.
        for (int k = 0; k <= 8; ++k) {
            // Nine points at equal parameter steps: a range of 0 to 80 is tested at 0, 10, 20 and
            // so on up to 80.
            const gp_Pnt p = c->curve->Value(f + (l - f) * k / 8.0);
            if (smDistance(BRepBuilderAPI_MakeVertex(p), skin) > tolerance) return SM_ERR_BAD_VALUE;
        }
        // A copy, so that the flatten does not depend on what becomes of the caller's curve.
        unfold.curves.push_back(Handle(Geom_Curve)::DownCast(c->curve->Copy()));
        unfold.first.push_back(f);
        unfold.last.push_back(l);
    }
    // Replaces the body's earlier set instead of adding to it, and with it any unrolled curves
    // from a flatten before.
    smUnfolds()[body] = std::move(unfold);
    return 0;
}

// Each successful call creates new kernel curves from the kept geometry, in the order the curves
// were added. Before the flatten it returns SM_ERR_NO_UNFOLD_DATA with a zero count.
int SBSM_UTIL_GetAddedUnfoldedGeometry(tag_t body, int* n_curves, tag_t** curves) {
    if (!n_curves || !curves) ERROR_raise(__FILE__, __LINE__, SM_ERR_BAD_VALUE, "no curve outputs.");
    *n_curves = 0;
    *curves = nullptr;
    auto found = smUnfolds().find(body);
    if (found == smUnfolds().end() || !found->second.flattened) return SM_ERR_NO_UNFOLD_DATA;
    const auto& u = found->second.unfolded;
    *curves = static_cast<tag_t*>(SM_alloc(sizeof(tag_t) * u.size()));
    for (std::size_t i = 0; i < u.size(); ++i) (*curves)[i] = Vemo::Kernel::CreateCurve(u[i]);
    *n_curves = static_cast<int>(u.size());
    return 0;
}

// Drops the added curves and their unrolled images alike. A body without an entry is no error.
int SBSM_UTIL_DeleteAddedUnfoldedGeometry(tag_t body) {
    smUnfolds().erase(body);
    return 0;
}

// --- Thickening a flat sheet ---------------------------------------------------------

namespace Vemo {
namespace Modeling {

// An early return leaves the solid null and the two face maps unset, so a caller must test the
// solid before it uses `bottom` or `top`.
FlatSolid ThickenFlatSheet(const TopoDS_Shape& sheet, const gp_Vec& through, double tolerance) {
    FlatSolid out;
    // Shared, like the sewing below, because `bottom` and `top` still ask it for faces after this
    // function has returned.
    auto prism = std::make_shared<BRepPrimAPI_MakePrism>(sheet, through, Standard_True);
    if (!prism->IsDone()) return out;
    // A sheet of several faces sweeps into one solid each: the walls between
    // them go, the rest is sewn into the one flat solid.
    TopTools_IndexedDataMapOfShapeListOfShape faceSolids;
    // A wall between two neighbouring solids has both as ancestors, an outer face just one. Two
    // rectangles side by side sweep into 11 faces; the shared wall is dropped and 10 are sewn.
    TopExp::MapShapesAndAncestors(prism->Shape(), TopAbs_FACE, TopAbs_SOLID, faceSolids);
    auto outer = std::make_shared<BRepBuilderAPI_Sewing>(tolerance);
    for (int i = 1; i <= faceSolids.Extent(); ++i)
        if (faceSolids(i).Extent() == 1) outer->Add(faceSolids.FindKey(i));
    outer->Perform();
    // Exactly one shell is accepted: none means that nothing closed up, and a second one that the
    // sheet fell into pieces.
    TopExp_Explorer shells(outer->SewedShape(), TopAbs_SHELL);
    if (!shells.More()) return out;
    const TopoDS_Shell shell = TopoDS::Shell(shells.Current());
    shells.Next();
    if (shells.More()) return out;
    BRepBuilderAPI_MakeSolid make(shell);
    if (!make.IsDone()) return out;
    ShapeFix_Solid fix(make.Solid());
    fix.Perform();
    TopoDS_Shape solid = fix.Solid();
    BRepClass3d_SolidClassifier inside(solid);
    // If a point at infinity counts as inside, the faces point inwards and the solid must be
    // turned over.
    inside.PerformInfinitePoint(Precision::Confusion());
    if (inside.State() == TopAbs_IN) solid.Reverse();
    out.solid = solid;
    // Sewing may have replaced the face, and the fixing or the reversal may have changed its
    // sense. It is therefore looked up again in the final solid, and the solid's own occurrence is
    // returned.
    auto image = [outer, solid](const TopoDS_Shape& f) {
        TopoDS_Shape sewn = outer->Modified(f);
        for (TopExp_Explorer x(solid, TopAbs_FACE); x.More(); x.Next())
            if (x.Current().IsSame(sewn)) return x.Current();
        return sewn;
    };
    // FirstShape is the face where the sweep began, LastShape its copy at the far end of
    // `through`.
    out.bottom = [prism, image](const TopoDS_Shape& f) { return image(prism->FirstShape(f)); };
    out.top = [prism, image](const TopoDS_Shape& f) { return image(prism->LastShape(f)); };
    return out;
}

}  // namespace Modeling
}  // namespace Vemo

// --- Flatten ------------------------------------------------------------------------------

namespace {

// The image of a curve through the unroll: points mapped face by face onto
// the flat base side, a line when they run straight, else a B-curve through
// them.
Handle(Geom_Curve) smUnfoldCurve(const Handle(Geom_Curve)& c, double f, double l,
                                 const std::vector<TopoDS_Face>& skin, const std::vector<TopoDS_Face>& neutral,
                                 const FLAT_point_map_fn& map, const gp_Vec& lift) {
    // 96 steps give 97 points. Each is unrolled by itself, so a curve may cross from one skin face
    // to the next.
    const int n = 96;
    std::vector<gp_Pnt> pts;
    for (int k = 0; k <= n; ++k) {
        const gp_Pnt p = c->Value(f + (l - f) * k / n);
        // The skin face it lies on; its point on the neutral face below.
        double d = 0;
        const std::size_t best = smNearestFace(p, skin, d);
        if (best >= skin.size()) ERROR_raise(__FILE__, __LINE__, SM_ERR_FLATTEN_FAILED, "a curve point is off the skin.");
        // `neutral` runs in step with `skin`, so this is the offset of the face just found. The
        // map unrolls points of the neutral faces, so the point moves there first.
        BRepExtrema_DistShapeShape onNeutral(BRepBuilderAPI_MakeVertex(p), neutral[best]);
        if (!onNeutral.IsDone() || onNeutral.NbSolution() < 1) ERROR_raise(__FILE__, __LINE__, SM_ERR_FLATTEN_FAILED, "a curve point is off the skin.");
        const gp_Pnt q = onNeutral.PointOnShape2(1);
        double in[3] = {q.X(), q.Y(), q.Z()}, out[3];
        if (!map(best, in, out)) ERROR_raise(__FILE__, __LINE__, SM_ERR_FLATTEN_FAILED, "a curve point could not be unrolled.");
        // The map lands on the flat neutral plane, and the lift carries the point up to the flat
        // base side. A curve on the other side of the plate ends up there too.
        pts.push_back(gp_Pnt(out[0], out[1], out[2]).Translated(lift));
    }
    return Vemo::Modeling::CurveThroughPoints(pts);
}

// For each skin face, the map that puts its unrolled flat face where the
// neutral widths put it. A bend that turns the other way than the offset's
// bends was unrolled at the offset's depth, not at its own neutral radius:
// its strip is scaled across to its neutral width about its side nearer the
// base edge's face, and every face beyond it moves with its far side.
std::vector<gp_GTrsf> smNeutralWidthFixes(const SBSM_sheet_metal_s& sm, const std::vector<TopoDS_Face>& skin,
                                          const std::vector<TopoDS_Face>& neutral,
                                          const std::vector<TopoDS_Shape>& flat, int start, bool offsetInsideBase) {
    const std::size_t n = skin.size();
    std::vector<gp_GTrsf> fix(n);
    // Collects the moves from all corrected bends: a face beyond two of them is shifted by both.
    std::vector<gp_XYZ> shift(n, gp_XYZ(0, 0, 0));
    const std::set<tag_t> baseSet(sm.base_side.begin(), sm.base_side.end());
    // Skin faces next to each other across an edge.
    TopTools_IndexedMapOfShape faceIndex;
    TopoDS_Compound all;
    BRep_Builder bb;
    bb.MakeCompound(all);
    for (const TopoDS_Face& f : skin) {
        faceIndex.Add(f);
        bb.Add(all, f);
    }
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndAncestors(all, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    // Neighbours by skin index. Two faces that share two edges list each other twice, which the
    // search below bears because it marks what it has reached.
    std::vector<std::vector<std::size_t>> next(n);
    for (int e = 1; e <= edgeFaces.Extent(); ++e) {
        std::vector<std::size_t> on;
        for (TopTools_ListIteratorOfListOfShape it(edgeFaces(e)); it.More(); it.Next())
            if (const int i = faceIndex.FindIndex(it.Value())) on.push_back(static_cast<std::size_t>(i - 1));
        for (std::size_t a : on)
            for (std::size_t b : on)
                if (a != b) next[a].push_back(b);
    }
    for (const auto& bend : sm.bends) {
        const bool insideBase = baseSet.count(bend.first) != 0;
        // `first` is the inner face, so this tells which side the bend closes on. Bends of the
        // offset's own sense were unrolled at their neutral radius and need no correction.
        if (insideBase == offsetInsideBase) continue;
        const tag_t onBase = insideBase ? bend.first : bend.second;
        const std::size_t j = std::find(sm.base_side.begin(), sm.base_side.end(), onBase) - sm.base_side.begin();
        if (j >= n || static_cast<int>(j) == start) continue;  // the base edge's face sets the offset's sense
        Handle(Geom_CylindricalSurface) inner = smCylinder(TopoDS::Face(Find(bend.first)->shape));
        Handle(Geom_CylindricalSurface) unrolledAt = smCylinder(neutral[j]);
        if (inner.IsNull() || unrolledAt.IsNull())
            ERROR_raise(__FILE__, __LINE__, SM_ERR_FLATTEN_FAILED, "a bend's neutral face is no cylinder.");
        double a1, a2, b1, b2;
        // On a cylinder u is the angle about the axis in radians, so the u range is the angle of
        // the bend.
        BRepTools::UVBounds(skin[j], a1, a2, b1, b2);
        const double angle = a2 - a1;
        // With inner radius 5, thickness 10 and k 0.4, a bend closing on the other side has radius
        // 15 on the base side. An offset of 4 unrolls it at radius 11, while its neutral radius is
        // 5 + 4 = 9. At 90 degrees the strip is 17.28 wide and should be 14.14.
        const double wrong = angle * unrolledAt->Radius();
        const double right = angle * (inner->Radius() + sm.k_factor * sm.thickness);
        // The faces on the base edge's side of the strip.
        std::vector<bool> near(n, false);
        // Spreads from the base edge's face without entering strip j. What it reaches stays in
        // place for this bend, and what it does not reach lies beyond the strip and must move.
        std::vector<std::size_t> queue{static_cast<std::size_t>(start)};
        near[start] = true;
        for (std::size_t q = 0; q < queue.size(); ++q)
            for (std::size_t m : next[queue[q]])
                if (m != j && !near[m]) {
                    near[m] = true;
                    queue.push_back(m);
                }
        TopoDS_Compound nearFlat;
        bb.MakeCompound(nearFlat);
        for (std::size_t i = 0; i < n; ++i)
            if (near[i]) bb.Add(nearFlat, flat[i]);
        // The strip's two long sides: its straight edges the unrolled width apart.
        std::vector<TopoDS_Edge> lines;
        for (TopExp_Explorer x(flat[j], TopAbs_EDGE); x.More(); x.Next())
            if (BRepAdaptor_Curve(TopoDS::Edge(x.Current())).GetType() == GeomAbs_Line)
                lines.push_back(TopoDS::Edge(x.Current()));
        auto ends = [](const TopoDS_Edge& edge) {
            BRepAdaptor_Curve c(edge);
            return std::make_pair(c.Value(c.FirstParameter()), c.Value(c.LastParameter()));
        };
        int sideA = -1, sideB = -1;
        for (std::size_t p = 0; p < lines.size() && sideA < 0; ++p)
            for (std::size_t q = p + 1; q < lines.size(); ++q) {
                const auto ep = ends(lines[p]), eq = ends(lines[q]);
                // An edge without length gives no direction to measure from.
                if (ep.first.Distance(ep.second) <= Vemo::Kernel::LinearPrecision()) continue;
                const gp_Lin lp(ep.first, gp_Dir(gp_Vec(ep.first, ep.second)));
                if (std::fabs(lp.Distance(eq.first) - wrong) <= 1e-6 * wrong &&
                    std::fabs(lp.Distance(eq.second) - wrong) <= 1e-6 * wrong) {
                    sideA = static_cast<int>(p);
                    sideB = static_cast<int>(q);
                    break;
                }
            }
        if (sideA < 0) ERROR_raise(__FILE__, __LINE__, SM_ERR_FLATTEN_FAILED, "a bend strip has no straight sides.");
        // After this `sideA` is the side that borders the faces staying in place. The scaling
        // holds it fixed, so the strip remains joined to them.
        if (smDistance(lines[sideB], nearFlat) < smDistance(lines[sideA], nearFlat)) std::swap(sideA, sideB);
        const auto nearEnds = ends(lines[sideA]);
        const gp_Dir along(gp_Vec(nearEnds.first, nearEnds.second));
        const gp_Vec toFar(nearEnds.first, ends(lines[sideB]).first);
        // Taking out the part along the strip leaves the direction straight across, whichever ends
        // of the two edges were paired.
        const gp_Dir u(toFar - gp_Vec(along) * toFar.Dot(gp_Vec(along)));
        // Scaled across about the near side: x + (s - 1) u (u . (x - q)).
        const double s = right / wrong;
        gp_Mat m(1, 0, 0, 0, 1, 0, 0, 0, 1);
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 3; ++c) m.SetValue(r, c, m.Value(r, c) + (s - 1) * u.Coord(r) * u.Coord(c));
        const gp_XYZ q0 = nearEnds.first.XYZ();
        fix[j].SetVectorialPart(m);
        // Makes the near side the fixed line: at q0 the map gives m * q0 + q0 - m * q0 = q0. In
        // the example the far side comes in from 17.28 to 14.14.
        fix[j].SetTranslationPart(q0 - m * q0);
        // Faces beyond the strip follow its far side, so that no gap or overlap opens: here by
        // -3.14 across, towards the base edge's face.
        for (std::size_t i = 0; i < n; ++i)
            if (!near[i] && i != j) shift[i] += u.XYZ() * (right - wrong);
    }
    // Added after the strips' own scaling, so a corrected strip that lies beyond another one is
    // scaled where it was unrolled and then moved along with its neighbours.
    for (std::size_t i = 0; i < n; ++i) fix[i].SetTranslationPart(fix[i].TranslationPart() + shift[i]);
    return fix;
}

// A flat face under its map: moved when the map keeps lengths, else made
// anew with its plane and straight edges kept.
TopoDS_Shape smMoveFlatFace(const TopoDS_Shape& face, const gp_GTrsf& map) {
    const gp_Mat& m = map.VectorialPart();
    // The maps built above either leave the vectorial part as identity or scale across a strip, so
    // comparing with the identity is enough to recognise a pure move.
    bool rigid = true;
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            if (std::fabs(m.Value(r, c) - (r == c ? 1.0 : 0.0)) > 1e-15) rigid = false;
    if (rigid) {
        // A face that does not move is returned as it is, without a copy.
        if (map.TranslationPart().Modulus() == 0.0) return face;
        gp_Trsf move;
        move.SetTranslation(gp_Vec(map.TranslationPart()));
        return BRepBuilderAPI_Transform(face, move, Standard_True).Shape();
    }
    Handle(BRepTools_History) history;
    // gp_Trsf scales alike in all directions. A strip made narrower in one direction needs a
    // general affine map.
    return Vemo::Kernel::AffineTransformed(face, map, history);
}

}  // namespace

// Works out the flat solid, the unrolled curves and the marks first and replaces the body's shape
// after that, so a failure on the way leaves the body, its conversion and its added curves as they
// were. It needs a conversion of this body, and the base edge must border a base-side face.
int SBSM_UTIL_FlattenAsSolid(tag_t body, tag_t base_edge, int alg_ver, int outer_corner_type, int inner_corner_type,
                             double outer_corner_value, double inner_corner_value, int corner_flags,
                             int relief_type, double relief_width, double relief_depth, int relief_flags,
                             int make_record) {
    auto found = smKept().find(body);
    if (found == smKept().end() || !Find(body)) return SM_ERR_NOT_SHEET_METAL;
    if (alg_ver < 1 || alg_ver > SBSM_ALGORITHM_current) return SM_ERR_BAD_VALUE;
    // Just the plain flatten is carried out: any corner or relief treatment, size or flag is
    // refused, not ignored.
    if (outer_corner_type != SBSM_TREATMENT_none || inner_corner_type != SBSM_TREATMENT_none ||
        relief_type != SBSM_TREATMENT_none || outer_corner_value != 0.0 || inner_corner_value != 0.0 ||
        relief_width != 0.0 || relief_depth != 0.0 || corner_flags != 0 || relief_flags != 0)
        return SM_ERR_BAD_VALUE;
    if (make_record != 0 && make_record != 1) return SM_ERR_BAD_VALUE;
    const SheetMetalKept& kept = found->second;
    const SBSM_sheet_metal_s& sm = kept.data;
    Entity* e = Find(base_edge);
    if (!e || e->cls != QG_CLASS_edge || e->body != body) return SM_ERR_BAD_BASE;
    try {
        const double t = sm.thickness, k = sm.k_factor;
        // The face of the base edge on the base side.
        std::vector<TopoDS_Face> skin;
        int start = -1;
        for (std::size_t i = 0; i < sm.base_side.size(); ++i) {
            skin.push_back(TopoDS::Face(Find(sm.base_side[i])->shape));
            // The loop runs on after a match, so an edge between two base-side faces selects the
            // later one in `base_side`.
            for (TopExp_Explorer x(skin.back(), TopAbs_EDGE); x.More(); x.Next())
                if (x.Current().IsSame(e->shape)) start = static_cast<int>(i);
        }
        if (start < 0) return SM_ERR_BAD_BASE;
        // Which side is inside the bends: the neutral surface lies k · t from
        // it. The skin is offset for the bends of one sense (those of the
        // base edge's face when it is a bend, else those inside on the base
        // side); bends that turn the other way are unrolled at the same depth
        // and their strips narrowed or widened to their neutral width after.
        std::set<tag_t> baseSet(sm.base_side.begin(), sm.base_side.end());
        bool offsetInsideBase = true;
        {
            int insideBase = 0, insideOther = 0;
            for (const auto& bend : sm.bends) (baseSet.count(bend.first) ? insideBase : insideOther)++;
            // True as soon as one bend closes on the base side, and also when there are no bends.
            // The loop below overrides this when the base edge's face is itself part of a bend.
            offsetInsideBase = insideBase || !insideOther;
            for (const auto& bend : sm.bends)
                if (bend.first == sm.base_side[start] || bend.second == sm.base_side[start])
                    offsetInsideBase = baseSet.count(bend.first) != 0;
        }
        // With k 0.4 and thickness 10 the neutral surface lies 4 from the inside of a bend: 4
        // below the base side when that is the inside, else 6. An outer radius of 15 less 6 gives
        // 9, the same as 5 + 4.
        const double depth = offsetInsideBase ? k * t : (1.0 - k) * t;  // from the base side into the plate
        // The neutral surface: the base side offset into the plate.
        BRepBuilderAPI_Sewing sew(Vemo::Kernel::LinearPrecision() * 10);
        // Sewn into one piece first, so that neighbouring faces are offset together and stay
        // joined.
        for (const TopoDS_Face& f : skin) sew.Add(f);
        sew.Perform();
        BRepOffsetAPI_MakeOffsetShape offset;
        // A negative offset goes against the outward normals, into the plate.
        offset.PerformByJoin(sew.SewedShape(), -depth, Vemo::Kernel::LinearPrecision());
        if (!offset.IsDone()) return SM_ERR_FLATTEN_FAILED;
        // Each offset face under the skin face it came from: the one its
        // middle lies the offset depth from.
        std::vector<TopoDS_Face> neutral(skin.size());
        for (TopExp_Explorer x(offset.Shape(), TopAbs_FACE); x.More(); x.Next()) {
            gp_Pnt q;
            gp_Dir m;
            if (!smFacePoint(TopoDS::Face(x.Current()), q, m)) return SM_ERR_FLATTEN_FAILED;
            double d = 0;
            const std::size_t best = smNearestFace(q, skin, d);
            // Refuses a face at the wrong depth and a second face for the same skin face. With the
            // null test below, this makes the match one to one.
            if (best == skin.size() || !neutral[best].IsNull() || std::fabs(d - depth) > kept.thicknessTolerance * t)
                return SM_ERR_FLATTEN_FAILED;
            neutral[best] = TopoDS::Face(x.Current());
        }
        for (const TopoDS_Face& f : neutral)
            if (f.IsNull()) return SM_ERR_FLATTEN_FAILED;
        // Unrolled about the base edge's face: it stays where it lies.
        tag_t tmp = Vemo::Kernel::CreateBody(offset.Shape());
        // The base edge's face must come first for the unroll, so `order` differs from the skin
        // order and `index` leads back. With `start` 2 of four faces, `index` holds 2, 0, 1, 3.
        std::vector<tag_t> order;
        std::vector<std::size_t> index;
        order.push_back(Vemo::Kernel::TagOfSubShape(tmp, neutral[start]));
        index.push_back(start);
        for (std::size_t i = 0; i < neutral.size(); ++i)
            if (static_cast<int>(i) != start) {
                order.push_back(Vemo::Kernel::TagOfSubShape(tmp, neutral[i]));
                index.push_back(i);
            }
        double u1, u2, v1, v2;
        BRepTools::UVBounds(neutral[start], u1, u2, v1, v2);
        BRepAdaptor_Surface s0(neutral[start]);
        gp_Pnt p0;
        gp_Vec du, dv;
        s0.D1(0.5 * (u1 + u2), 0.5 * (v1 + v2), p0, du, dv);
        // The cross product is the surface's normal, turned for a reversed face so that it points
        // out of the plate. The lift and the thickening below both depend on this sign.
        gp_Dir axis(du.Crossed(dv));
        if (neutral[start].Orientation() == TopAbs_REVERSED) axis.Reverse();
        QG_AXIS2_sf_t frame{};
        for (int i = 0; i < 3; ++i) {
            frame.location[i] = p0.Coord(i + 1);
            frame.axis[i] = axis.Coord(i + 1);
            frame.ref_direction[i] = du.Coord(i + 1);
        }
        std::vector<FLAT_face_result_s> results;
        FLAT_point_map_fn pointMap;
        const tag_t flat = FLAT_unroll_faces(order, frame, &results, nullptr, &pointMap);
        // The neutral body was needed just for the unroll. The tags in `order` belong to it, so
        // from here faces are reached by position.
        QG_ENTITY_delete(1, &tmp);
        // Sewn into one sheet, lifted back to the base side and thickened.
        // The laid-out faces meet within the accuracy of their boundaries.
        BRepBuilderAPI_Sewing join(std::max(Vemo::Kernel::LinearPrecision() * 10, 1e-6 * t));
        std::vector<TopoDS_Shape> flatFaces(neutral.size());
        // Puts the results, which come in the order of `order`, back under the skin index that all
        // later steps use.
        for (std::size_t i = 0; i < results.size(); ++i) flatFaces[index[i]] = Find(results[i].flat)->shape;
        // Worked out for all faces before the first one moves, because the strips are compared
        // with their neighbours as they were unrolled.
        const std::vector<gp_GTrsf> fix = smNeutralWidthFixes(sm, skin, neutral, flatFaces, start, offsetInsideBase);
        for (std::size_t i = 0; i < flatFaces.size(); ++i) {
            // The moved face replaces the old one in the list, since join.Modified below must be
            // asked about the very shape that was sewn.
            flatFaces[i] = smMoveFlatFace(flatFaces[i], fix[i]);
            join.Add(flatFaces[i]);
        }
        join.Perform();
        // With depth 4 and thickness 10, the sheet rises from the neutral plane at 0 to +4 and is
        // then swept down to -6.
        const gp_Vec lift = gp_Vec(axis) * depth;
        gp_Trsf up;
        up.SetTranslation(lift);
        BRepBuilderAPI_Transform lifted(join.SewedShape(), up, Standard_True);
        Vemo::Modeling::FlatSolid thick =
            Vemo::Modeling::ThickenFlatSheet(lifted.Shape(), -gp_Vec(axis) * t, std::max(Vemo::Kernel::LinearPrecision() * 10, 1e-6 * t));
        if (thick.solid.IsNull()) {
            QG_ENTITY_delete(1, const_cast<tag_t*>(&flat));
            return SM_ERR_FLATTEN_FAILED;
        }
        const TopoDS_Shape solid = thick.solid;
        // The flat base-side face of each skin face, and its other side.
        auto baseImage = [&](std::size_t i) { return thick.bottom(lifted.ModifiedShape(join.Modified(flatFaces[i]))); };
        // Follows a face through the three steps that may each replace it, in the order they ran:
        // sewing, lifting, thickening. The sweep began on the base side, so `top` is the other
        // side of the plate.
        auto otherImage = [&](std::size_t i) { return thick.top(lifted.ModifiedShape(join.Modified(flatFaces[i]))); };
        // Curves through the same map, before the body changes.
        auto unfold = smUnfolds().find(body);
        std::vector<Handle(Geom_Curve)> unfolded;
        if (unfold != smUnfolds().end()) {
            std::vector<TopoDS_Face> allSkin = skin;
            std::vector<TopoDS_Face> below = neutral;
            // smUnfoldCurve passes a skin index, while `pointMap` counts in the order of the
            // unroll, so the position is looked up in `index`. The face's width fix follows, or
            // the curve would leave its corrected strip.
            FLAT_point_map_fn byOrder = [&](std::size_t i, const double* in, double* out) {
                for (std::size_t j = 0; j < index.size(); ++j)
                    if (index[j] == i) {
                        if (!pointMap(j, in, out)) return false;
                        gp_XYZ at(out[0], out[1], out[2]);
                        fix[i].Transforms(at);
                        for (int c = 0; c < 3; ++c) out[c] = at.Coord(c + 1);
                        return true;
                    }
                return false;
            };
            for (std::size_t i = 0; i < unfold->second.curves.size(); ++i)
                unfolded.push_back(smUnfoldCurve(unfold->second.curves[i], unfold->second.first[i],
                                                 unfold->second.last[i], allSkin, below, byOrder, lift));
        }
        // Deleted after the last use of `pointMap`, once all curves are unrolled.
        QG_ENTITY_delete(1, const_cast<tag_t*>(&flat));
        // The bends' data, by the base-side face of each bend.
        struct Marked {
            TopoDS_Shape face;
            SBSM_bend_data_s data;
            int bend;
            double line[6];
        };
        // Holds shapes instead of tags, because the faces belong to the body, and can be given its
        // tags, after the new solid has taken its place.
        std::vector<Marked> marks;
        // With 0 no face is marked, and the ask functions later find no bends on the flat body.
        if (make_record) {
            // Layers: bends crossed from the base edge's face.
            std::map<tag_t, int> layer;
            {
                std::map<tag_t, std::vector<tag_t>> next;
                TopTools_IndexedDataMapOfShapeListOfShape ef;
                TopExp::MapShapesAndAncestors(Find(body)->shape, TopAbs_EDGE, TopAbs_FACE, ef);
                std::set<tag_t> bendFaces;
                for (const auto& bend : sm.bends) bendFaces.insert(baseSet.count(bend.first) ? bend.first : bend.second);
                std::vector<std::pair<tag_t, int>> queue{{sm.base_side[start], 0}};
                // A base face that is a bend counts itself, so layers then start at 1.
                layer[sm.base_side[start]] = bendFaces.count(sm.base_side[start]) ? 1 : 0;
                queue[0].second = layer[sm.base_side[start]];
                for (std::size_t q = 0; q < queue.size(); ++q) {
                    const TopoDS_Shape& f = Find(queue[q].first)->shape;
                    for (TopExp_Explorer x(f, TopAbs_EDGE); x.More(); x.Next())
                        for (TopTools_ListIteratorOfListOfShape it(ef.FindFromKey(x.Current())); it.More(); it.Next()) {
                            const tag_t g = Vemo::Kernel::TagOfSubShape(body, it.Value());
                            if (!baseSet.count(g) || layer.count(g)) continue;
                            // Entering a bend adds one and entering a flat adds nothing: flat 0,
                            // first bend 1, the flat behind it 1, the next bend 2. The search goes
                            // breadth first, and a face keeps the layer of its first visit.
                            layer[g] = queue[q].second + (bendFaces.count(g) ? 1 : 0);
                            queue.push_back({g, layer[g]});
                        }
                }
            }
            int number = 0;
            for (const auto& bend : sm.bends) {
                // Numbers start at 1. The same number goes on both faces of the bend, and
                // SBSM_UTIL_ask_bend_lines groups by it.
                ++number;
                const bool baseInside = baseSet.count(bend.first) != 0;
                const tag_t onBase = baseInside ? bend.first : bend.second;
                const std::size_t i = std::find(sm.base_side.begin(), sm.base_side.end(), onBase) - sm.base_side.begin();
                Handle(Geom_CylindricalSurface) inner = smCylinder(TopoDS::Face(Find(bend.first)->shape));
                double a1, a2, b1, b2;
                BRepTools::UVBounds(TopoDS::Face(Find(onBase)->shape), a1, a2, b1, b2);
                SBSM_bend_data_s d;
                d.angle = a2 - a1;
                d.inner_radius = inner->Radius();
                d.outer_radius = inner->Radius() + t;
                d.k_factor = k;
                d.flags = baseInside ? SBSM_BEND_FLAG_up : 0;
                d.layer = layer.count(onBase) ? layer[onBase] : 0;
                // The bend line: the middle of the flat strip between its two
                // straight edges the developed width apart.
                const TopoDS_Shape strip = baseImage(i);
                // The neutral width holds for bends of both senses, as the strips were corrected
                // before the sewing: angle 90 degrees, radius 5, k 0.4 and thickness 10 give
                // 14.14.
                const double width = d.angle * (d.inner_radius + k * t);
                std::vector<std::pair<gp_Pnt, gp_Pnt>> lines;
                for (TopExp_Explorer x(strip, TopAbs_EDGE); x.More(); x.Next()) {
                    BRepAdaptor_Curve c(TopoDS::Edge(x.Current()));
                    if (c.GetType() == GeomAbs_Line) lines.push_back({c.Value(c.FirstParameter()), c.Value(c.LastParameter())});
                }
                // Stays all zeros when no two straight edges lie the width apart.
                double line[6] = {0, 0, 0, 0, 0, 0};
                for (std::size_t p = 0; p < lines.size(); ++p)
                    for (std::size_t q = p + 1; q < lines.size(); ++q) {
                        const gp_Lin lp(lines[p].first, gp_Dir(gp_Vec(lines[p].first, lines[p].second)));
                        if (std::fabs(lp.Distance(lines[q].first) - width) > 1e-6 * width ||
                            std::fabs(lp.Distance(lines[q].second) - width) > 1e-6 * width)
                            continue;
                        gp_Pnt s2 = lines[q].first, e2 = lines[q].second;
                        // The two edges may run opposite ways, and averaging them as they come
                        // would put both ends in the middle of the strip. Pairing the nearer ends
                        // gives, for edges 100 long and 14 apart, a line from (7, 0) to (7, 100).
                        if (lines[p].first.Distance(s2) > lines[p].first.Distance(e2)) std::swap(s2, e2);
                        const gp_XYZ s = (lines[p].first.XYZ() + s2.XYZ()) / 2, en = (lines[p].second.XYZ() + e2.XYZ()) / 2;
                        line[0] = s.X(), line[1] = s.Y(), line[2] = s.Z();
                        line[3] = en.X(), line[4] = en.Y(), line[5] = en.Z();
                    }
                d.side = baseInside ? SBSM_SIDE_inner : SBSM_SIDE_outer;
                marks.push_back({baseImage(i), d, number, {}});
                std::copy(line, line + 6, marks.back().line);
                // The face on the other side gets the same data, number and line; just its side
                // differs. The line therefore lies on the base side for both.
                d.side = baseInside ? SBSM_SIDE_outer : SBSM_SIDE_inner;
                marks.push_back({otherImage(i), d, number, {}});
                std::copy(line, line + 6, marks.back().line);
            }
        }
        Vemo::Kernel::ReplaceBodyShape(body, solid, Handle(BRepTools_History)());
        // Must follow the replacement, since the faces are looked up in the body's new shape.
        for (const Marked& m : marks) smMarkFace(Vemo::Kernel::TagOfSubShape(body, m.face), m.data, m.bend, m.line);
        if (unfold != smUnfolds().end()) {
            // Set after the body has changed, so the curves can be asked for once the flatten has
            // gone through.
            unfold->second.unfolded = std::move(unfolded);
            unfold->second.flattened = true;
        }
        // The kept tags and bends describe the folded plate, so another flatten needs a new
        // conversion. `kept` and `sm` refer into this entry and must not be used after this line.
        smKept().erase(body);
        return 0;
    } catch (const Standard_Failure&) {
        return SM_ERR_FLATTEN_FAILED;
    } catch (const Vemo::Error::Exception& x) {
        // An exception that carries code 0 must not read as success, so it is turned into the
        // general failure.
        return x.askCode() ? x.askCode() : SM_ERR_FLATTEN_FAILED;
    }
}
