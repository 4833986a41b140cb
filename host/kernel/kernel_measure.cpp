// Measurement: boxes, mass properties, clashes, point classification and ray
// picking.
#include <BRepAlgoAPI_Section.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BndLib_Add3dCurve.hxx>
#include <Bnd_Box.hxx>
#include <ElCLib.hxx>
#include <ElSLib.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Bnd_OBB.hxx>
#include <GProp_GProps.hxx>
#include <Precision.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax3.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "kernel_internal.h"
#include "vemo/cformat.h"
#include "vemo/kernel.h"

using namespace Vemo::Kernel;

// The build stops if a member added or resized ahead of find_all moves it off byte 16, so callers
// and kernel cannot silently disagree about where the option fields lie.
static_assert(offsetof(QG_TOPOL_clash_o_t, find_all) == 16, "clash option layout: logical options in word 4");

namespace {

// NULL_TAG stands for no transform and gives the shape back as it is. Otherwise only the location
// of the result changes: it shares its geometry with `s`, so placing a large body costs little,
// but a change to the shared geometry would show in both.
TopoDS_Shape Moved(const char* fn, const TopoDS_Shape& s, tag_t transf) {
    if (transf == NULL_TAG) return s;
    return s.Moved(TopLoc_Location(ExpectSimilarity(fn, transf)));
}

// Tight box of a shape in the frame whose local coordinates `toLocal` gives.
Bnd_Box BoxIn(const TopoDS_Shape& s, const gp_Trsf& toLocal) {
    // The shape is moved into the frame, so that an axis-aligned box there is an oriented box in
    // world space. Both flags are off: the box comes from the exact geometry, not from a mesh that
    // may be present, and is not widened by the shape's tolerances.
    Bnd_Box box;
    BRepBndLib::AddOptimal(s.Moved(TopLoc_Location(toLocal)), box, Standard_False, Standard_False);
    return box;
}

// Only Z and X are written. The frames passed in are built from those two directions, so Y follows
// as their cross product.
void ToAxis(const gp_Ax3& ax, QG_AXIS2_sf_t& out) {
    FromPnt(ax.Location(), out.location);
    FromVec(ax.Direction().XYZ(), out.axis);
    FromVec(ax.XDirection().XYZ(), out.ref_direction);
}

// Returns 1 for lengths, 2 for areas, 3 for volumes and -1 for whatever cannot be measured. A
// sheet body and a face both give 2 and can therefore be summed in one mass property call, as can
// a wire body and an edge.
int EntityDimension(const Entity& e) {
    switch (e.cls) {
        case QG_CLASS_edge: return 1;
        case QG_CLASS_face: return 2;
        case QG_CLASS_body:
            switch (BodyType(e.shape)) {
                case QG_BODY_type_solid: return 3;
                case QG_BODY_type_sheet: return 2;
                case QG_BODY_type_wire: return 1;
                default: return -1;
            }
        default: return -1;
    }
}

}  // namespace

// Bodies keep their last box together with the shape it was measured from; other topology is
// measured on each call. The box is axis-aligned in world coordinates.
int QG_TOPOL_find_box(tag_t topol, QG_BOX_t* box) try {
    const char* fn = __func__;
    const TopoDS_Shape& s = ShapeOf(fn, topol);
    ExpectPtr(fn, box, "the box output");
    Entity& e = At(topol);
    BodyData* held = e.cls == QG_CLASS_body ? e.bodyData.get() : nullptr;
    // IsEqual compares the underlying shape, the location and the orientation, so a body that has
    // since been given another shape or place fails the test and is measured anew.
    if (held && !held->boxedShape.IsNull() && held->boxedShape.IsEqual(s)) {
        std::copy(held->box, held->box + 6, box->coord);
        return 0;
    }
    QG_TRY
    Bnd_Box b;
    BRepBndLib::AddOptimal(s, b, Standard_False, Standard_False);
    // A void box has no limits to read, so this test has to come before Get.
    if (b.IsVoid()) QG_RAISE(QG_ERROR_no_geometry, "%s: topology %u has no geometry to box.", fn, topol);
    // The order is xmin, ymin, zmin, xmax, ymax, zmax: the three lower limits first, then the
    // three upper ones.
    b.Get(box->coord[0], box->coord[1], box->coord[2], box->coord[3], box->coord[4], box->coord[5]);
    // Stored only after the box has proved non-void, so a failed measurement leaves the earlier
    // shape and box as a matching pair.
    if (held) {
        held->boxedShape = s;
        std::copy(box->coord, box->coord + 6, held->box);
    }
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Boxes only the part of the curve between the two interval values, which are checked against the
// curve before the adaptor is built on them.
int QG_CURVE_find_box(tag_t curve, QG_INTERVAL_t interval, QG_BOX_t* box) try {
    const char* fn = __func__;
    const Handle(Geom_Curve)& c = CurveOf(fn, curve);
    ExpectPtr(fn, box, "the box output");
    ExpectInterval(fn, c, interval);
    QG_TRY
    Bnd_Box b;
    // The zero tolerance keeps the box from being padded around the curve.
    BndLib_Add3dCurve::AddOptimal(GeomAdaptor_Curve(c, interval.value[0], interval.value[1]), 0.0, b);
    if (b.IsVoid()) QG_RAISE(QG_ERROR_no_geometry, "%s: curve %u has no geometry to box.", fn, curve);
    b.Get(box->coord[0], box->coord[1], box->coord[2], box->coord[3], box->coord[4], box->coord[5]);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Works in two stages: first a frame, either the caller's or one derived from the geometry, then
// the exact limits of all the topologies together in that frame. The limits are coordinates in the
// returned frame, not in world space.
int QG_TOPOL_find_nabox(int n_topols, const tag_t* topols, const tag_t* transfs, const QG_TOPOL_find_nabox_o_t* options,
                        QG_NABOX_t* nabox) try {
    const char* fn = __func__;
    ExpectCount(fn, n_topols, "the number of topologies", false);
    ExpectPtr(fn, topols, "the topology array");
    ExpectPtr(fn, nabox, "the box output");
    bool haveBasis = false;
    gp_Ax3 frame;
    if (options) {
        ExpectVersion(fn, options->o_t_version, 1, 1);
        haveBasis = options->have_basis;
        if (haveBasis) {
            gp_Pnt o = ToPnt(fn, options->basis_set.location, "the frame location");
            gp_Dir z = ToDir(fn, options->basis_set.axis, "the frame axis");
            gp_Dir x = ToDir(fn, options->basis_set.ref_direction, "the frame reference direction");
            // Parallel here includes pointing the opposite way. Either case leaves the X direction
            // undefined, and gp_Ax3 would refuse to build the frame.
            if (z.IsParallel(x, Precision::Angular()))
                QG_RAISE(QG_ERROR_bad_value, "%s: the frame's reference direction is parallel to its axis.", fn);
            // The axis is kept as given, while the reference direction is made perpendicular to
            // it. The frame handed back can thus differ from the one passed in: axis (0,0,1) with
            // reference (1,0,1) returns reference (1,0,0).
            frame = gp_Ax3(o, z, x);
        }
    }
    BRep_Builder bb;
    TopoDS_Compound all;
    bb.MakeCompound(all);
    // A null transform array leaves all the topologies in place, and a NULL_TAG entry leaves just
    // that one. One compound lets the later steps measure everything as a single shape.
    for (int i = 0; i < n_topols; ++i) bb.Add(all, Moved(fn, ShapeOf(fn, topols[i]), transfs ? transfs[i] : NULL_TAG));
    QG_TRY
    if (!haveBasis) {
        // A tight frame: the oriented box of a meshed copy gives the axes, the
        // exact box in those axes the limits.
        TopoDS_Shape copy = BRepBuilderAPI_Copy(all, Standard_True, Standard_False).Shape();
        // A triangulation is stored in the shape itself, so meshing works on a copy with its own
        // geometry; the caller's bodies do not gain a coarse mesh. The rough box serves only to
        // scale the mesh to the size of the model.
        Bnd_Box rough;
        BRepBndLib::Add(copy, rough, Standard_False);
        double size = rough.IsVoid() ? 1.0 : std::sqrt(rough.SquareExtent());
        // The deflection is a thousandth of the box diagonal, but not below the linear precision:
        // a diagonal of 500 gives 0.5. A coarse mesh is enough because it decides only the axes,
        // not the final limits.
        BRepMesh_IncrementalMesh(copy, std::max(size * 1e-3, LinearPrecision()), Standard_False, 0.2);
        Bnd_OBB obb;
        BRepBndLib::AddOBB(copy, obb, Standard_True, Standard_True, Standard_False);
        // This catches empty input before the axes are read.
        if (obb.IsVoid()) QG_RAISE(QG_ERROR_no_geometry, "%s: the topologies have no geometry to box.", fn);
        gp_Dir z(obb.ZDirection()), x(obb.XDirection());
        frame = gp_Ax3(gp_Pnt(obb.Center()), z, x);
    }
    gp_Trsf toLocal;
    // This transformation turns world coordinates into coordinates of the frame, which is the
    // direction BoxIn expects. The inverse would box the shapes in the wrong place.
    toLocal.SetTransformation(frame);
    Bnd_Box b = BoxIn(all, toLocal);
    if (b.IsVoid()) QG_RAISE(QG_ERROR_no_geometry, "%s: the topologies have no geometry to box.", fn);
    ToAxis(frame, nabox->basis_set);
    b.Get(nabox->box[0], nabox->box[1], nabox->box[2], nabox->box[3], nabox->box[4], nabox->box[5]);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Sums the properties of topologies that share one dimension: length for edges and wires, area for
// faces and sheets, volume for solids. The output pointers may each be null, and it is they that
// decide which results are written.
int QG_TOPOL_eval_mass_props(int n_topols, const tag_t* topols, double accuracy,
                             const QG_TOPOL_eval_mass_props_o_t* options, double* amount, double* mass,
                             double c_of_g[3], double m_of_i[9], double* periphery) try {
    const char* fn = __func__;
    ExpectCount(fn, n_topols, "the number of topologies", false);
    ExpectPtr(fn, topols, "the topology array");
    ExpectFinite(fn, accuracy, "the accuracy");
    if (accuracy < 0 || accuracy > 1) QG_RAISE(QG_ERROR_bad_value, "%s: the accuracy %g lies outside [0, 1].", fn, accuracy);
    if (options) {
        ExpectVersion(fn, options->o_t_version, 1, 2);
        // Zero passes as an unset option; other values must lie within the known range for that
        // option.
        auto check = [&](int v, int lo, int hi, const char* what) {
            if (v != 0 && (v < lo || v > hi)) QG_RAISE(QG_ERROR_bad_option, "%s: %s option %d is unknown.", fn, what, v);
        };
        check(options->mass, QG_mass_no, QG_mass_amount_mass, "mass");
        check(options->c_of_g, QG_mass_c_of_g_no, QG_mass_c_of_g_yes, "centre of gravity");
        check(options->m_of_i, QG_mass_m_of_i_no, QG_mass_m_of_i_yes, "moment of inertia");
        check(options->periphery, QG_mass_periphery_no, QG_mass_periphery_yes, "periphery");
    }
    // Stays -1 until the first topology sets it. All the input is checked in this loop before
    // integration starts, since adding a length to an area would give a meaningless sum.
    int dim = -1;
    for (int i = 0; i < n_topols; ++i) {
        Entity& e = Expect(fn, topols[i], QG_CLASS_topol, "topology");
        int d = EntityDimension(e);
        if (d < 0)
            QG_RAISE(QG_ERROR_wrong_class, "%s: topology %u (%s %s) has no length, area or volume.", fn, topols[i],
                     Vemo::IndefiniteArticle(ClassName(e.cls)), ClassName(e.cls));
        if (dim >= 0 && d != dim)
            QG_RAISE(QG_ERROR_mixed_dimensions, "%s: the topologies mix dimensions %d and %d.", fn, dim, d);
        dim = d;
    }
    QG_TRY
    // Accuracy below one half integrates with fixed Gauss points (exact for
    // planes and quadrics); above, adaptively to a relative error falling
    // from 1e-5 to 1e-8.
    bool adaptive = accuracy >= 0.5;
    // The exponent runs linearly with the accuracy: 0.5 gives 1e-5, 0.75 gives about 3.2e-7 and 1
    // gives 1e-8. Below 0.5 the value is computed but not used.
    double eps = std::pow(10.0, -(5.0 + 6.0 * (accuracy - 0.5)));
    GProp_GProps total;
    double perim = 0;
    for (int i = 0; i < n_topols; ++i) {
        const TopoDS_Shape& s = At(topols[i]).shape;
        GProp_GProps p;
        if (dim == 3) {
            // The final true argument of both calls restricts the volume to closed shells, as an
            // open shell encloses nothing.
            if (adaptive)
                BRepGProp::VolumeProperties(s, p, eps, Standard_True);
            else
                BRepGProp::VolumeProperties(s, p, Standard_True);
            // For a solid the periphery is its surface area. It is integrated with the fixed
            // scheme whatever the accuracy asked for.
            if (periphery) {
                GProp_GProps area;
                BRepGProp::SurfaceProperties(s, area);
                perim += area.Mass();
            }
        } else if (dim == 2) {
            if (adaptive)
                BRepGProp::SurfaceProperties(s, p, eps);
            else
                BRepGProp::SurfaceProperties(s, p);
            // For faces and sheets the periphery is the summed edge length of each face in turn,
            // so an edge shared by two faces counts once for each. Two unit squares joined along a
            // side give 8.
            if (periphery) {
                GProp_GProps len;
                for (TopExp_Explorer f(s, TopAbs_FACE); f.More(); f.Next()) BRepGProp::LinearProperties(f.Current(), len);
                perim += len.Mass();
            }
        } else {
            BRepGProp::LinearProperties(s, p);
        }
        // Add combines amounts, centres and inertia, so the results describe the topologies as one
        // system. Topologies that overlap are counted in full each time.
        total.Add(p);
    }
    // No density is applied, so mass and amount are the same number.
    if (amount) *amount = total.Mass();
    if (mass) *mass = total.Mass();
    // Without a positive amount there is no meaningful centre, so the origin is returned and,
    // below, a zero matrix.
    if (c_of_g) FromPnt(total.Mass() > 0 ? total.CentreOfMass() : gp_Pnt(), c_of_g);
    if (m_of_i) {
        // The moments are taken about the centre of mass, not about the world origin. The matrix
        // is written row by row, while gp_Mat counts from 1: m_of_i[5] is row 2, column 3.
        gp_Mat m = total.Mass() > 0 ? total.MatrixOfInertia() : gp_Mat();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) m_of_i[r * 3 + c] = m.Value(r + 1, c + 1);
    }
    if (periphery) *periphery = perim;
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// --- Clashes -----------------------------------------------------------------------------

namespace {

// Carries the settings and the results through the clash search. One instance serves all target
// and tool pairs, so the limits apply to the whole call and not to each pair.
struct ClashWork {
    double tol;
    bool findAll;
    bool wantTopols;
    int max;
    std::vector<QG_TOPOL_clash_t> out;
    // Without findAll the first clash ends the search. With it, a max of zero or less means no
    // limit, and a max of 5 ends the search at the fifth entry.
    bool full() const { return (!findAll && !out.empty()) || (max > 0 && static_cast<int>(out.size()) >= max); }
    // Entries beyond the limit are dropped without a sign, so the loops test full() themselves to
    // save the work of finding them.
    void add(int type, tag_t a, tag_t b) {
        if (!full()) out.push_back({type, {a, b}});
    }
};

// Void boxes are tested first: a shape without geometry overlaps nothing.
bool Overlap(const Bnd_Box& a, const Bnd_Box& b) { return !a.IsVoid() && !b.IsVoid() && !a.IsOut(b); }

// Both boxes of a pair are enlarged, so shapes up to the tolerance apart still overlap. Overlap
// therefore only rules pairs out; it does not prove that they are within the tolerance.
Bnd_Box Box(const TopoDS_Shape& s, double tol) {
    Bnd_Box b;
    BRepBndLib::Add(s, b, Standard_False);
    b.Enlarge(tol);
    return b;
}

// Points inside the face, spread over its parameter box, with the face's
// normal at each.
struct InteriorSample {
    gp_Pnt p;
    gp_Vec n;
};
std::vector<InteriorSample> InteriorPoints(const TopoDS_Face& f) {
    std::vector<InteriorSample> out;
    double u0, u1, v0, v1;
    BRepTools::UVBounds(f, u0, u1, v0, v1);
    BRepAdaptor_Surface s(f, Standard_False);
    // The 25 positions are fixed, so the same face gives the same samples on every run. They stay
    // between 10% and 90% of the parameter range: k = 0 gives the middle in u and 90% in v.
    for (int k = 0; k < 25; ++k) {
        double u = u0 + (u1 - u0) * (0.5 + 0.4 * std::sin(1.7 * k)), v = v0 + (v1 - v0) * (0.5 + 0.4 * std::cos(2.3 * k));
        BRepClass_FaceClassifier cls(f, gp_Pnt2d(u, v), Precision::PConfusion());
        // The parameter box also covers holes and the area outside a curved outline, so points
        // there are dropped. A face that none of the positions hit yields an empty list.
        if (cls.State() != TopAbs_IN) continue;
        BRepLProp_SLProps props(s, u, v, 1, Precision::Confusion());
        if (!props.IsNormalDefined()) continue;
        InteriorSample sample{props.Value(), props.Normal()};
        // The surface normal ignores the face's orientation. Flipping it for reversed faces makes
        // the normals of two faces comparable, on which the abutting test depends.
        if (f.Orientation() == TopAbs_REVERSED) sample.n.Reverse();
        out.push_back(sample);
    }
    return out;
}

// The plane of a planar face, where the face's location puts it.
bool ClashPlaneOf(const TopoDS_Face& f, gp_Pln& plane) {
    BRepAdaptor_Surface s(f, Standard_False);
    if (s.GetType() != GeomAbs_Plane) return false;
    plane = s.Plane();
    return true;
}

// Two planes that are not parallel: no point of one face lies on the other
// with the same normal, so the sampling of the coincidence test below could
// only end without finding one.
bool ClashPlanesCross(const gp_Pln& pa, const gp_Pln& pb) {
    // The absolute value makes opposite normals count as parallel. The margin of 1e-9 in the
    // cosine corresponds to about 4.5e-5 radians.
    return std::fabs(pa.Axis().Direction().Dot(pb.Axis().Direction())) < 1 - 1e-9;
}

bool ClashFacesCross(const TopoDS_Face& a, const TopoDS_Face& b) {
    gp_Pln pa, pb;
    return ClashPlaneOf(a, pa) && ClashPlaneOf(b, pb) && ClashPlanesCross(pa, pb);
}

// Whether a straight edge of `e`'s face crosses the plane of `f` at a point
// inside `f`: the two faces then share that point.
bool ClashEdgePiercesFace(const TopoDS_Edge& e, const TopoDS_Face& f, const gp_Pln& plane) {
    // A degenerated edge has no 3D curve to intersect.
    if (BRep_Tool::Degenerated(e)) return false;
    BRepAdaptor_Curve c(e);
    if (c.GetType() != GeomAbs_Line) return false;
    const gp_Lin line = c.Line();
    const gp_Dir& n = plane.Axis().Direction();
    const double along = line.Direction().Dot(n);
    // A line parallel to the plane has no single crossing point, and the division below would fail
    // or blow up.
    if (std::fabs(along) < 1e-9) return false;
    // The distance to the plane along its normal, divided by how fast the line approaches it. From
    // height 5 pointing straight down at the plane z = 0, this is -5 / -1, so t = 5.
    const double t = gp_Vec(line.Location(), plane.Location()).Dot(n) / along;
    if (t < c.FirstParameter() || t > c.LastParameter()) return false;
    double u = 0, v = 0;
    ElSLib::Parameters(plane, ElCLib::Value(t, line), u, v);
    BRepClass_FaceClassifier cls(f, gp_Pnt2d(u, v), Precision::PConfusion());
    // A crossing exactly on the boundary of the face does not count. The caller then falls back to
    // measuring the distance.
    return cls.State() == TopAbs_IN;
}

// Whether two crossing planar faces provably meet: a straight edge of one
// passes through the inside of the other. They are then within any
// tolerance of each other, and the distance need not be measured.
bool ClashPlanarFacesMeet(const TopoDS_Shape& a, const TopoDS_Shape& b) {
    if (a.ShapeType() != TopAbs_FACE || b.ShapeType() != TopAbs_FACE) return false;
    const TopoDS_Face& fa = TopoDS::Face(a);
    const TopoDS_Face& fb = TopoDS::Face(b);
    gp_Pln pa, pb;
    if (!ClashPlaneOf(fa, pa) || !ClashPlaneOf(fb, pb) || !ClashPlanesCross(pa, pb)) return false;
    // Both directions are tried, because the edges of one face may pass through the other while
    // the reverse does not hold. A false result proves nothing about the faces being apart.
    for (int pass = 0; pass < 2; ++pass) {
        const TopoDS_Face& from = pass ? fb : fa;
        const TopoDS_Face& to = pass ? fa : fb;
        for (TopExp_Explorer ex(from, TopAbs_EDGE); ex.More(); ex.Next())
            if (ClashEdgePiercesFace(TopoDS::Edge(ex.Current()), to, pass ? pa : pb)) return true;
    }
    return false;
}

// Classifies two faces that are within the tolerance of each other.
int FacePair(const TopoDS_Face& a, const TopoDS_Face& b, double tol) {
    // Coincident: an interior point of one lies on the other with a parallel
    // normal. Faces that overlap only in part (one with holes, or reaching
    // past the other) have such a point somewhere among the samples, not
    // necessarily at the first.
    const bool cross = ClashFacesCross(a, b);
    for (int pass = 0; pass < 2 && !cross; ++pass) {
        const TopoDS_Face& x = pass ? b : a;
        const TopoDS_Face& y = pass ? a : b;
        for (const InteriorSample& sample : InteriorPoints(x)) {
            BRepExtrema_DistShapeShape d(BRepBuilderAPI_MakeVertex(sample.p).Vertex(), y, tol);
            // The nearest place must lie inside `y`. One on its edge or vertex would only show
            // contact at the boundary.
            if (!d.IsDone() || d.NbSolution() == 0 || d.Value() > tol || d.SupportTypeShape2(1) != BRepExtrema_IsInFace)
                continue;
            double u, v;
            d.ParOnFaceS2(1, u, v);
            BRepAdaptor_Surface s(y, Standard_False);
            BRepLProp_SLProps props(s, u, v, 1, Precision::Confusion());
            if (!props.IsNormalDefined()) continue;
            gp_Vec ny = props.Normal();
            if (y.Orientation() == TopAbs_REVERSED) ny.Reverse();
            double cosang = sample.n.Normalized().Dot(ny.Normalized());
            if (std::fabs(cosang) < 1 - 1e-9) break;  // the faces cross here: not coincident
            // Opposed normals mean the material lies on opposite sides. For a box standing on
            // another, the lower top face points up and the upper bottom face points down, so the
            // cosine is -1 and the faces abut.
            return cosang < 0 ? QG_CLASH_abuts : QG_CLASH_abuts_same_side;
        }
    }
    // Otherwise the section tells crossing interiors from touching boundaries.
    BRepAlgoAPI_Section sec(a, b, Standard_False);
    sec.SetFuzzyValue(tol);
    sec.Approximation(Standard_False);
    sec.Build();
    // The caller has already established that the faces are within the tolerance, so touching is
    // the answer left when the section fails.
    if (!sec.IsDone()) return QG_CLASH_touches;
    for (TopExp_Explorer ex(sec.Shape(), TopAbs_EDGE); ex.More(); ex.Next()) {
        double f, l;
        Handle(Geom_Curve) c = BRep_Tool::Curve(TopoDS::Edge(ex.Current()), f, l);
        if (c.IsNull()) continue;
        // The middle of a section edge stands for the whole edge. If it lies inside both faces,
        // their interiors cross; if it lies on the boundary of either, this edge shows only
        // contact.
        gp_Pnt mid = c->Value(0.5 * (f + l));
        bool inA = false, inB = false;
        for (int k = 0; k < 2; ++k) {
            const TopoDS_Face& face = k ? b : a;
            BRepExtrema_DistShapeShape d(BRepBuilderAPI_MakeVertex(mid).Vertex(), face, tol);
            if (d.IsDone() && d.NbSolution() > 0 && d.SupportTypeShape2(1) == BRepExtrema_IsInFace) {
                double u, v;
                d.ParOnFaceS2(1, u, v);
                BRepClass_FaceClassifier cls(face, gp_Pnt2d(u, v), tol);
                (k ? inB : inA) = cls.State() == TopAbs_IN;
            }
        }
        if (inA && inB) return QG_CLASH_interferes;
    }
    // Also reached when the section has no edges at all, as when the faces meet at a single point.
    return QG_CLASH_touches;
}

// Classifies a pair of faces or edges already known to be within tolerance.
int TopolPair(const TopoDS_Shape& a, const TopoDS_Shape& b, double tol) {
    if (a.ShapeType() == TopAbs_FACE && b.ShapeType() == TopAbs_FACE) return FacePair(TopoDS::Face(a), TopoDS::Face(b), tol);
    BRepExtrema_DistShapeShape d(a, b, tol);
    if (!d.IsDone() || d.NbSolution() == 0) return QG_CLASH_touches;
    auto interior = [](BRepExtrema_SupportType t, const TopoDS_Shape& s) {
        return s.ShapeType() == TopAbs_FACE ? t == BRepExtrema_IsInFace : t == BRepExtrema_IsOnEdge;
    };
    return interior(d.SupportTypeShape1(1), a) && interior(d.SupportTypeShape2(1), b) ? QG_CLASH_interferes
                                                                                     : QG_CLASH_touches;
}

// The faces of a body, or its edges when it has no faces.
std::vector<TopoDS_Shape> ClashElements(const BodyCache& c) {
    std::vector<TopoDS_Shape> out;
    const TopTools_IndexedMapOfShape& m = c.faces.Extent() ? c.faces : c.edges;
    // The indexed map counts from 1 and holds each element once, so a shared edge is not tested
    // twice.
    for (int i = 1; i <= m.Extent(); ++i) out.push_back(m(i));
    return out;
}

// A single vertex can answer for a connected shape only when the two boundaries are known to be
// apart, which ClashBodies establishes first. A shape without vertices gives false.
bool PointInside(const TopoDS_Shape& solid, const TopoDS_Shape& other, double tol) {
    TopExp_Explorer ex(other, TopAbs_VERTEX);
    if (!ex.More()) return false;
    BRepClass3d_SolidClassifier cls(solid, BRep_Tool::Pnt(TopoDS::Vertex(ex.Current())), tol);
    return cls.State() == TopAbs_IN;
}

// Whether the clash elements of the body (its faces, or its edges when it has
// none) make up its whole boundary: no edge outside the faces, no vertex
// outside the edges.
bool ClashElementsAreBoundary(const TopoDS_Shape& s) {
    const bool faces = TopExp_Explorer(s, TopAbs_FACE).More();
    if (faces && TopExp_Explorer(s, TopAbs_EDGE, TopAbs_FACE).More()) return false;
    return !TopExp_Explorer(s, TopAbs_VERTEX, TopAbs_EDGE).More();
}

// Names the clashing faces (or edges) pairwise, target order then tool order.
void ClashPairs(tag_t ta, const gp_Trsf* ma, tag_t tb, const gp_Trsf* mb, ClashWork& w) {
    // The elements come from the cached bodies in their unplaced position, which is why the
    // transforms are passed along and applied here.
    std::vector<TopoDS_Shape> xa = ClashElements(Cache(At(ta))), xb = ClashElements(Cache(At(tb)));
    std::vector<Bnd_Box> boxB;
    // The tool boxes are computed once, outside the loop over the target elements, since each is
    // compared with all of them.
    for (const TopoDS_Shape& s : xb) boxB.push_back(Box(mb ? s.Moved(TopLoc_Location(*mb)) : s, w.tol));
    for (const TopoDS_Shape& sa0 : xa) {
        TopoDS_Shape sa = ma ? sa0.Moved(TopLoc_Location(*ma)) : sa0;
        Bnd_Box boxA = Box(sa, w.tol);
        for (size_t j = 0; j < xb.size() && !w.full(); ++j) {
            if (!Overlap(boxA, boxB[j])) continue;
            TopoDS_Shape sb = mb ? xb[j].Moved(TopLoc_Location(*mb)) : xb[j];
            // Faces that provably meet skip the distance measurement. For the rest the measured
            // distance decides, as overlapping boxes alone do not show that the elements are near.
            if (!ClashPlanarFacesMeet(sa, sb)) {
                BRepExtrema_DistShapeShape pd(sa, sb, w.tol);
                if (!pd.IsDone() || pd.NbSolution() == 0 || pd.Value() > w.tol) continue;
            }
            int type = TopolPair(sa, sb, w.tol);
            // The tags are requested with the unplaced shapes from the cache, not with the moved
            // copies used for measuring.
            w.add(type, SubTag(ta, ClassOfShape(sa0), sa0), SubTag(tb, ClassOfShape(xb[j]), xb[j]));
        }
        if (w.full()) return;
    }
}

// `a` and `b` are already placed, while `ma` and `mb` repeat the same transforms for ClashPairs.
// Boundary contact is looked for first, and containment only when there is none.
void ClashBodies(const char* fn, tag_t ta, const TopoDS_Shape& a, const gp_Trsf* ma, tag_t tb, const TopoDS_Shape& b,
                 const gp_Trsf* mb, ClashWork& w) {
    (void)fn;
    if (!Overlap(Box(a, w.tol), Box(b, w.tol))) return;
    bool aSolid = BodyType(a) == QG_BODY_type_solid, bSolid = BodyType(b) == QG_BODY_type_solid;
    if (w.wantTopols && ClashElementsAreBoundary(a) && ClashElementsAreBoundary(b)) {
        // The pairs within the tolerance are the boundaries' touching places:
        // none found, the boundaries are apart. Measuring the whole
        // boundaries first would only repeat the pairs' work, at a cost that
        // grows with the bodies' extent (a long plate's edges against a
        // small tool).
        const std::size_t before = w.out.size();
        ClashPairs(ta, ma, tb, mb, w);
        if (w.out.size() > before) return;
    } else {
        BRepExtrema_DistShapeShape d;
        d.SetDeflection(w.tol);
        BRep_Builder bb;
        // Collects the faces, the edges outside faces and the vertices outside edges, leaving the
        // solid itself out. Measured as solids, a body inside another would be at distance zero
        // and pass for a boundary contact.
        auto boundary = [&](const TopoDS_Shape& s) {
            TopoDS_Compound c;
            bb.MakeCompound(c);
            for (TopExp_Explorer ex(s, TopAbs_FACE); ex.More(); ex.Next()) bb.Add(c, ex.Current());
            for (TopExp_Explorer ex(s, TopAbs_EDGE, TopAbs_FACE); ex.More(); ex.Next()) bb.Add(c, ex.Current());
            for (TopExp_Explorer ex(s, TopAbs_VERTEX, TopAbs_EDGE); ex.More(); ex.Next()) bb.Add(c, ex.Current());
            return TopoDS_Shape(c);
        };
        d.LoadS1(boundary(a));
        d.LoadS2(boundary(b));
        if (d.Perform() && d.NbSolution() > 0 && d.Value() <= w.tol) {
            if (w.wantTopols)
                ClashPairs(ta, ma, tb, mb, w);
            else
                w.add(QG_CLASH_exists, ta, tb);
            return;
        }
    }
    // Apart, or one inside the other.
    if (bSolid && PointInside(b, a, w.tol))
        w.add(w.wantTopols ? QG_CLASH_a_in_b : QG_CLASH_exists, ta, tb);
    else if (aSolid && PointInside(a, b, w.tol))
        w.add(w.wantTopols ? QG_CLASH_b_in_a : QG_CLASH_exists, ta, tb);
}

}  // namespace

// Tests each target against each tool. Without options the search stops at the first clash and
// reports just that it exists, with the linear precision as tolerance.
int QG_TOPOL_clash(int n_targets, const tag_t* targets, const tag_t* target_transfs, int n_tools, const tag_t* tools,
                   const tag_t* tool_transfs, const QG_TOPOL_clash_o_t* options, int* n_clashes,
                   QG_TOPOL_clash_t** clashes) try {
    const char* fn = __func__;
    ExpectCount(fn, n_targets, "the number of targets", false);
    ExpectPtr(fn, targets, "the target array");
    ExpectCount(fn, n_tools, "the number of tools", false);
    ExpectPtr(fn, tools, "the tool array");
    ExpectPtr(fn, n_clashes, "the count output");
    ClashWork w;
    w.tol = LinearPrecision();
    w.findAll = false;
    w.wantTopols = false;
    w.max = 0;
    if (options) {
        ExpectVersion(fn, options->o_t_version, 1, 2);
        w.tol = ToleranceOf(fn, options->tolerance);
        if (options->max_clashes < 0) QG_RAISE(QG_ERROR_bad_option, "%s: the clash limit is negative.", fn);
        w.findAll = options->find_all;
        w.wantTopols = options->want_topols;
        w.max = options->max_clashes;
    }
    // Each body where its transform (if any) puts it.
    auto place = [fn](int n, const tag_t* bodies, const tag_t* transfs, const char* role,
                      std::vector<TopoDS_Shape>& shapes, std::vector<const gp_Trsf*>& moves) {
        for (int i = 0; i < n; ++i) {
            Entity& e = Expect(fn, bodies[i], QG_CLASS_body, role);
            tag_t t = transfs ? transfs[i] : NULL_TAG;
            shapes.push_back(Moved(fn, e.shape, t));
            // Moved has already run ExpectSimilarity on this tag when its transform is taken here.
            // The pointer refers to the transform entity's own data, so that entity has to stay in
            // place until the clash loops end.
            moves.push_back(t ? &At(t).trsf : nullptr);
        }
    };
    std::vector<TopoDS_Shape> ta, tb;
    std::vector<const gp_Trsf*> ma, mb;
    place(n_targets, targets, target_transfs, "target", ta, ma);
    place(n_tools, tools, tool_transfs, "tool", tb, mb);
    QG_TRY
    for (int i = 0; i < n_targets && !w.full(); ++i)
        for (int j = 0; j < n_tools && !w.full(); ++j) ClashBodies(fn, targets[i], ta[i], ma[i], tools[j], tb[j], mb[j], w);
    *n_clashes = static_cast<int>(w.out.size());
    if (clashes) *clashes = HostArray(w.out);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// --- Classification, picking --------------------------------------------------------

int QG_BODY_contains_vector(tag_t body, const double vector[3], int* topol_class) try {
    const char* fn = __func__;
    Entity& b = Expect(fn, body, QG_CLASS_body, "body");
    gp_Pnt p = ToPnt(fn, vector, "the position");
    ExpectPtr(fn, topol_class, "the class output");
    if (BodyType(b.shape) != QG_BODY_type_solid)
        QG_RAISE(QG_ERROR_wrong_class, "%s: body %u is not a solid body.", fn, body);
    QG_TRY
    BRepClass3d_SolidClassifier cls(b.shape, p, LinearPrecision());
    switch (cls.State()) {
        case TopAbs_IN: *topol_class = QG_TOPOL_class_inside; break;
        case TopAbs_ON: *topol_class = QG_TOPOL_class_on; break;
        // An undecided classification is reported as outside too.
        default: *topol_class = QG_TOPOL_class_outside; break;
    }
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

// Collects the ray hits of each body, merges them by distance and hands out parallel arrays: entry
// i of the faces and distances belongs to coordinates 3i to 3i + 2 of the points.
int QG_BODY_pick_faces(int n_bodies, const tag_t* bodies, const double origin[3], const double direction[3],
                       int max_faces, int* n_picked, tag_t** faces, double** points, double** distances) try {
    const char* fn = __func__;
    ExpectCount(fn, n_bodies, "the number of bodies", false);
    ExpectPtr(fn, bodies, "the body array");
    gp_Pnt o = ToPnt(fn, origin, "the ray origin");
    gp_Dir d = ToDir(fn, direction, "the ray direction");
    ExpectCount(fn, max_faces, "the face limit");
    ExpectPtr(fn, n_picked, "the count output");
    // All tags are checked before picking begins, so a wrong one in the middle of the array does
    // not leave work half done.
    for (int i = 0; i < n_bodies; ++i) Expect(fn, bodies[i], QG_CLASS_body, "body");
    struct Hit {
        double w;
        tag_t face;
        gp_Pnt p;
    };
    std::vector<Hit> hits;
    QG_TRY
    std::vector<RayHit> found;
    for (int i = 0; i < n_bodies; ++i) {
        Entity& b = At(bodies[i]);
        // The vector is reused from body to body; without the clear, earlier hits would be added
        // again under the wrong body.
        found.clear();
        PickBodyFaces(b, gp_Lin(o, d), max_faces, found);
        BodyCache& c = Cache(b);
        // `h.face` is an index into the body's cached face map, which counts from 1, so it is used
        // without an offset.
        for (const RayHit& h : found) hits.push_back({h.w, SubTag(bodies[i], QG_CLASS_face, c.faces(h.face)), h.p});
    }
    // Each body's hits come nearest first: equal distances stay in body order.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.w < b.w; });
    // The limit has to be applied again after merging, because each body was picked with the full
    // limit. With a limit of 3, two bodies with three hits each give six, of which the nearest
    // three stay. Zero keeps them all.
    if (max_faces > 0 && static_cast<int>(hits.size()) > max_faces) hits.resize(max_faces);
    std::vector<tag_t> f;
    std::vector<double> p, w;
    for (const Hit& h : hits) {
        f.push_back(h.face);
        p.insert(p.end(), {h.p.X(), h.p.Y(), h.p.Z()});
        w.push_back(h.w);
    }
    HandOut(fn, f, n_picked, faces);
    // The points and distances are optional. They are built from the same trimmed list as the
    // faces, so the arrays stay in step.
    if (points) *points = HostArray(p);
    if (distances) *distances = HostArray(w);
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}
