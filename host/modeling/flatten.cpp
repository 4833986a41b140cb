// Flattening of faces onto a plane: exact developments of planes, cylinders,
// cones and surfaces of linear extrusion, a mapping by arc length and turning
// within the surface for every other surface, and the flattening records of
// the work part.
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeSegment.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom2d_Curve.hxx>
#include <ShapeFix_Face.hxx>
#include <Standard_Failure.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <new>

#include "../kernel/kernel_internal.h"
#include "modeling_internal.h"
#include "vemo/error.h"
#include "vemo/flatten.h"
#include "vemo/kernel.h"
#include "vemo/kernel_store.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/om_storage.h"
#include "vemo/part.h"

namespace Vemo {
namespace {

constexpr int kSamplesPerEdge = 33;
constexpr double kFlattenHalfPi = 1.57079632679489661923;

// Gauss-Legendre integration of f over [a, b] in panels (five points each):
// arc lengths of smooth curves to far below the kernel's precision.
double Integrate(const std::function<double(double)>& f, double a, double b) {
    static const double x[5] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                                0.9061798459386640};
    static const double w[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665, 0.2369268850561891,
                                0.2369268850561891};
    if (a == b) return 0.0;
    const int panels = 16;
    double h = (b - a) / panels, sum = 0.0;
    for (int p = 0; p < panels; ++p) {
        double c = a + (p + 0.5) * h;
        for (int i = 0; i < 5; ++i) sum += w[i] * f(c + 0.5 * h * x[i]);
    }
    return sum * 0.5 * h;
}

// A map from the parameter plane of a surface to the plane of development,
// with (u0, v0) going to the origin.
struct Development {
    int method = FLAT_METHOD_approximate;
    std::function<gp_XY(double, double)> map;
};

Development Develop(const Handle(Geom_Surface)& surface, double u0, double v0) {
    Handle(Geom_Surface) s = surface;
    while (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(s)) s = t->BasisSurface();
    Development d;
    if (Handle(Geom_Plane)::DownCast(s)) {
        d.method = FLAT_METHOD_planar;
        d.map = [u0, v0](double u, double v) { return gp_XY(u - u0, v - v0); };
    } else if (auto cyl = Handle(Geom_CylindricalSurface)::DownCast(s)) {
        double r = cyl->Radius();
        d.method = FLAT_METHOD_developable;
        d.map = [r, u0, v0](double u, double v) { return gp_XY(r * (u - u0), v - v0); };
    } else if (auto cone = Handle(Geom_ConicalSurface)::DownCast(s)) {
        // Lines of the cone run from its apex; a line at slant distance rho
        // turns by sin(semi-angle) of the angle round the axis.
        double r = cone->RefRadius(), sa = std::sin(cone->SemiAngle());
        d.method = FLAT_METHOD_developable;
        double rho0 = r / sa + v0;
        d.map = [r, sa, u0, rho0](double u, double v) {
            double rho = r / sa + v, th = (u - u0) * sa;
            return gp_XY(rho * std::cos(th) - rho0, rho * std::sin(th));
        };
    } else if (auto ext = Handle(Geom_SurfaceOfLinearExtrusion)::DownCast(s)) {
        // P(u, v) = C(u) + v D: the cross-section perpendicular to D unrolls
        // by its arc length, the extrusion direction stays straight.
        Handle(Geom_Curve) c = ext->BasisCurve();
        gp_XYZ dir = ext->Direction().XYZ();
        gp_XYZ c0 = c->Value(u0).XYZ();
        d.method = FLAT_METHOD_developable;
        d.map = [c, dir, c0, u0, v0](double u, double v) {
            double x = Integrate(
                [&](double t) {
                    gp_Pnt p;
                    gp_Vec d1;
                    c->D1(t, p, d1);
                    gp_XYZ perp = d1.XYZ() - dir * d1.XYZ().Dot(dir);
                    return perp.Modulus();
                },
                u0, u);
            double y = (c->Value(u).XYZ() - c0).Dot(dir) + (v - v0);
            return gp_XY(x, y);
        };
    } else {
        // The middle u-curve is laid out by its arc length and by how it
        // turns within the surface (its geodesic curvature), so that a
        // strip bent in its own plane keeps its bend; each v-curve leaves
        // it at the angle the two meet on the surface, again by arc length
        // and turning. Exact for developable surfaces whose v-curves are
        // their rulings; others are mapped without stretching those curves.
        d.method = FLAT_METHOD_approximate;
        // The rate at which the u-curve (or the v-curve) turns within the
        // surface per unit of its parameter, its speed, and the angle from
        // the u-curve to the v-curve.
        struct Local {
            double speed = 0, turn = 0, angle = kFlattenHalfPi;
        };
        auto local = [s](double u, double v, bool alongU) {
            gp_Pnt p;
            gp_Vec su, sv, suu, svv, suv;
            s->D2(u, v, p, su, sv, suu, svv, suv);
            Local out;
            const gp_Vec t = alongU ? su : sv, tt = alongU ? suu : svv;
            out.speed = t.Magnitude();
            const gp_Vec n = su.Crossed(sv);
            const double nn = n.Magnitude();
            if (nn > 1e-300 && out.speed > 1e-300) {
                out.turn = tt.Dot(n.Crossed(t)) / (nn * out.speed * out.speed);
                out.angle = std::atan2(nn, su.Dot(sv));
            }
            return out;
        };
        // Runge-Kutta steps along one parameter line from (x, y) heading
        // at the angle: the end point and the heading there.
        auto walk = [local](double u, double v, double to, bool alongU, gp_XY at, double heading,
                            double* headingOut) {
            const int n = 48;
            const double from = alongU ? u : v, h = (to - from) / n;
            auto rate = [&](double t, double psi, double out[3]) {
                const Local l = alongU ? local(t, v, true) : local(u, t, false);
                out[0] = l.speed * std::cos(psi);
                out[1] = l.speed * std::sin(psi);
                out[2] = l.turn;
            };
            double x = at.X(), y = at.Y(), psi = heading;
            for (int i = 0; i < n && h != 0.0; ++i) {
                const double t = from + i * h;
                double k1[3], k2[3], k3[3], k4[3];
                rate(t, psi, k1);
                rate(t + h / 2, psi + h / 2 * k1[2], k2);
                rate(t + h / 2, psi + h / 2 * k2[2], k3);
                rate(t + h, psi + h * k3[2], k4);
                x += h / 6 * (k1[0] + 2 * k2[0] + 2 * k3[0] + k4[0]);
                y += h / 6 * (k1[1] + 2 * k2[1] + 2 * k3[1] + k4[1]);
                psi += h / 6 * (k1[2] + 2 * k2[2] + 2 * k3[2] + k4[2]);
            }
            *headingOut = psi;
            return gp_XY(x, y);
        };
        d.map = [local, walk, u0, v0](double u, double v) {
            double theta = 0.0, psi = 0.0;
            const gp_XY onMiddle = walk(u0, v0, u, true, gp_XY(0, 0), 0.0, &theta);
            return walk(u, v0, v, false, onMiddle, theta + local(u, v0, true).angle, &psi);
        };
    }
    return d;
}

// The flat image of one face in its own plane coordinates: for every wire,
// the chain of points of every edge use (in the wire's order), and where
// each vertex of the face went.
struct FlatFace {
    TopoDS_Face face;
    int method = 0;
    // The map of the face's parameters into the plane, with its mirroring.
    std::function<gp_XY(double, double)> map;
    bool mirror = false;
    gp_XY image(double u, double v) const {
        gp_XY q = map(u, v);
        if (mirror) q.SetY(-q.Y());
        return q;
    }
    struct EdgeUse {
        TopoDS_Edge edge;
        std::vector<gp_XY> points;
    };
    std::vector<std::vector<EdgeUse>> wires;  // outer wire first
};

FlatFace MapFace(const TopoDS_Face& face) {
    FlatFace out;
    out.face = face;
    double ulo, uhi, vlo, vhi;
    BRepTools::UVBounds(face, ulo, uhi, vlo, vhi);
    double u0 = 0.5 * (ulo + uhi), v0 = 0.5 * (vlo + vhi);
    Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    Development dev = Develop(surface, u0, v0);
    out.method = dev.method;

    // Keep the development's sense so that the flat face's normal stands for
    // the face's outward normal: mirror when the map turns the parameter
    // plane over, or when the face runs against its surface.
    gp_Pnt p;
    gp_Vec su, sv;
    surface->D1(u0, v0, p, su, sv);
    double h = 1e-4 * std::max(1.0, std::max(uhi - ulo, vhi - vlo));
    gp_XY fu = dev.map(u0 + h, v0) - dev.map(u0 - h, v0);
    gp_XY fv = dev.map(u0, v0 + h) - dev.map(u0, v0 - h);
    bool mirror = (fu.Crossed(fv) < 0.0) != (face.Orientation() == TopAbs_REVERSED);
    out.map = dev.map;
    out.mirror = mirror;

    TopoDS_Wire outer = BRepTools::OuterWire(face);
    std::vector<TopoDS_Wire> wires{outer};
    for (TopExp_Explorer w(face, TopAbs_WIRE); w.More(); w.Next())
        if (!w.Current().IsSame(outer)) wires.push_back(TopoDS::Wire(w.Current()));
    for (const TopoDS_Wire& wire : wires) {
        std::vector<FlatFace::EdgeUse> uses;
        for (BRepTools_WireExplorer e(wire, face); e.More(); e.Next()) {
            const TopoDS_Edge& edge = e.Current();
            double f, l;
            Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(edge, face, f, l);
            if (pc.IsNull()) ERROR_raisef(__FILE__, __LINE__, FLAT_ERR_FAILED, "an edge of the face has no curve on it");
            FlatFace::EdgeUse use;
            use.edge = edge;
            bool reversed = edge.Orientation() == TopAbs_REVERSED;
            for (int i = 0; i < kSamplesPerEdge; ++i) {
                double t = f + (l - f) * i / (kSamplesPerEdge - 1);
                if (reversed) t = l - (l - f) * i / (kSamplesPerEdge - 1);
                gp_Pnt2d uv = pc->Value(t);
                gp_XY q = dev.map(uv.X(), uv.Y());
                if (mirror) q.SetY(-q.Y());
                use.points.push_back(q);
            }
            uses.push_back(std::move(use));
        }
        out.wires.push_back(std::move(uses));
    }
    return out;
}

// A rigid motion of the plane: rotation by the angle, then translation.
struct Motion {
    double c = 1.0, s = 0.0;
    gp_XY t{0.0, 0.0};
    gp_XY apply(const gp_XY& p) const { return gp_XY(c * p.X() - s * p.Y(), s * p.X() + c * p.Y()) + t; }
};

// The ends of an edge's image in a face, in the edge's own direction.
bool EdgeEnds(const FlatFace& f, const Motion& m, const TopoDS_Edge& edge, gp_XY& a, gp_XY& b) {
    for (const auto& wire : f.wires)
        for (const auto& use : wire)
            if (use.edge.IsSame(edge)) {
                bool reversed = use.edge.Orientation() == TopAbs_REVERSED;
                a = m.apply(reversed ? use.points.back() : use.points.front());
                b = m.apply(reversed ? use.points.front() : use.points.back());
                return true;
            }
    return false;
}

// Places each further face edge to edge with a face placed before it.
std::vector<Motion> LayOut(const std::vector<FlatFace>& faces) {
    std::vector<Motion> motions(faces.size());
    std::vector<bool> placed(faces.size(), false);
    if (faces.empty()) return motions;
    placed[0] = true;
    bool progress = true;
    while (progress) {
        progress = false;
        for (std::size_t j = 0; j < faces.size(); ++j) {
            if (placed[j]) continue;
            for (std::size_t i = 0; i < faces.size() && !placed[j]; ++i) {
                if (!placed[i]) continue;
                for (const auto& wire : faces[j].wires) {
                    for (const auto& use : wire) {
                        gp_XY ai, bi, aj, bj;
                        if (!EdgeEnds(faces[i], motions[i], use.edge, ai, bi)) continue;
                        if (!EdgeEnds(faces[j], Motion(), use.edge, aj, bj)) continue;
                        gp_XY di = bi - ai, dj = bj - aj;
                        if (di.Modulus() < 1e-12 || dj.Modulus() < 1e-12) continue;
                        double angle = std::atan2(di.Y(), di.X()) - std::atan2(dj.Y(), dj.X());
                        Motion m;
                        m.c = std::cos(angle);
                        m.s = std::sin(angle);
                        m.t = ai - Motion{m.c, m.s, gp_XY(0, 0)}.apply(aj);
                        motions[j] = m;
                        placed[j] = true;
                        progress = true;
                        break;
                    }
                    if (placed[j]) break;
                }
            }
        }
    }
    return motions;
}

// Builds the flat face of an image in the target plane.
TopoDS_Face BuildFace(const FlatFace& f, const Motion& m, const gp_Ax3& frame) {
    gp_Pln plane(frame);
    auto to3d = [&](const gp_XY& q) {
        gp_XY r = m.apply(q);
        return gp_Pnt(frame.Location().XYZ() + frame.XDirection().XYZ() * r.X() + frame.YDirection().XYZ() * r.Y());
    };
    const double tol = 10.0 * Kernel::LinearPrecision();
    BRepBuilderAPI_MakeFace maker;
    bool first = true;
    for (const auto& wire : f.wires) {
        // Chains of points, each starting where the last ended.
        std::vector<std::vector<gp_Pnt>> chains;
        for (const auto& use : wire) {
            std::vector<gp_Pnt> pts;
            for (const gp_XY& q : use.points) pts.push_back(to3d(q));
            double len = 0.0;
            for (std::size_t i = 1; i < pts.size(); ++i) len += pts[i].Distance(pts[i - 1]);
            if (len < tol) continue;  // an apex or a pole
            chains.push_back(std::move(pts));
        }
        if (chains.empty()) continue;
        for (std::size_t i = 0; i < chains.size(); ++i) chains[(i + 1) % chains.size()].front() = chains[i].back();
        std::vector<TopoDS_Vertex> vertices;
        for (const auto& c : chains) vertices.push_back(BRepBuilderAPI_MakeVertex(c.front()));
        BRepBuilderAPI_MakeWire w;
        for (std::size_t i = 0; i < chains.size(); ++i) {
            const auto& c = chains[i];
            const TopoDS_Vertex& v1 = vertices[i];
            const TopoDS_Vertex& v2 = vertices[(i + 1) % chains.size()];
            gp_Vec chord(c.front(), c.back());
            double dev = 0.0;
            if (chord.Magnitude() > tol) {
                gp_Dir cd(chord);
                for (const gp_Pnt& p : c) dev = std::max(dev, gp_Vec(c.front(), p).Crossed(gp_Vec(cd)).Magnitude());
            } else {
                dev = 1.0;  // a closed chain is no segment
            }
            TopoDS_Edge edge;
            if (dev < tol) {
                edge = BRepBuilderAPI_MakeEdge(GC_MakeSegment(c.front(), c.back()).Value(), v1, v2);
            } else {
                Handle(TColgp_HArray1OfPnt) arr = new TColgp_HArray1OfPnt(1, static_cast<int>(c.size()));
                for (std::size_t k = 0; k < c.size(); ++k) arr->SetValue(static_cast<int>(k) + 1, c[k]);
                GeomAPI_Interpolate interp(arr, false, tol);
                interp.Perform();
                if (!interp.IsDone()) ERROR_raisef(__FILE__, __LINE__, FLAT_ERR_FAILED, "a flat edge could not be fitted");
                edge = BRepBuilderAPI_MakeEdge(interp.Curve(), v1, v2);
            }
            w.Add(edge);
        }
        if (!w.IsDone()) ERROR_raisef(__FILE__, __LINE__, FLAT_ERR_FAILED, "a flat boundary does not close");
        if (first) {
            maker.Init(new Geom_Plane(plane), false, tol);
            maker.Add(w.Wire());
            first = false;
        } else {
            maker.Add(w.Wire());
        }
    }
    if (first || !maker.IsDone()) ERROR_raisef(__FILE__, __LINE__, FLAT_ERR_FAILED, "the flat face could not be made");
    ShapeFix_Face fix(maker.Face());
    fix.FixOrientation();
    fix.Perform();
    TopoDS_Face result = TopoDS::Face(fix.Face());
    return result;
}

double AreaOf(const TopoDS_Shape& face) {
    GProp_GProps props;
    BRepGProp::SurfaceProperties(face, props);
    return props.Mass();
}

}  // namespace

// --- Flattening records ----------------------------------------------------------

int FLAT_flatteningClassId = 0;

FLAT_flattening::~FLAT_flattening() {
    for (tag_t b : m_bodies) {
        logical alive = 0;
        QG_ENTITY_is(b, &alive);
        if (alive) {
            try {
                QG_ENTITY_delete(1, &b);
            } catch (const Error::Exception&) {
                // A body the kernel refuses to delete is the kernel's to keep.
            }
        }
    }
}

OM::Object* FLAT_flattening::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) FLAT_flattening(classId, context) : nullptr;
}

struct FlatAccess {
    static FLAT_flattening* of(tag_t tag) {
        return static_cast<FLAT_flattening*>(Modeling::ObjectOfClass(tag, FLAT_flatteningClassId));
    }
    static FLAT_flattening* expect(tag_t tag) {
        FLAT_flattening* f = of(tag);
        if (!f) ERROR_raisef(__FILE__, __LINE__, FLAT_ERR_NOT_FLATTENING, "tag %u is no flattening", tag);
        return f;
    }
    static void set(FLAT_flattening* f, std::vector<tag_t> bodies, const FLAT_parms_s& parms) {
        f->m_bodies = std::move(bodies);
        f->m_parms = parms;
    }
    static const std::vector<tag_t>& bodies(FLAT_flattening* f) { return f->m_bodies; }
    static const FLAT_parms_s& parms(FLAT_flattening* f) { return f->m_parms; }
};

// A record is stored with its values as attributes and its flat bodies as
// kernel blobs beside them: the body count (int32), then each body's blob
// length (int64) and blob.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
struct FlatStorage {
    static void registerClass() {
        using OM::HostAttribute;
        using P = FLAT_parms_s;
        int* id = &FLAT_flatteningClassId;
        const std::size_t at = offsetof(FLAT_flattening, m_parms);
        static OM::AttributeId ids[12];
        static OM::ClassAttributeStruct attrs[] = {
            HostAttribute(id, &ids[0], "m_thickness", at + offsetof(P, thickness), 6, 1),
            HostAttribute(id, &ids[1], "m_yieldStress", at + offsetof(P, yield_stress), 6, 1),
            HostAttribute(id, &ids[2], "m_elasticModulus", at + offsetof(P, elastic_modulus), 6, 1),
            HostAttribute(id, &ids[3], "m_tangentModulus", at + offsetof(P, tangent_modulus), 6, 1),
            HostAttribute(id, &ids[4], "m_poissonRatio", at + offsetof(P, poisson_ratio), 6, 1),
            HostAttribute(id, &ids[5], "m_rValue", at + offsetof(P, r_value), 6, 1),
            HostAttribute(id, &ids[6], "m_neutralFactor", at + offsetof(P, neutral_factor), 6, 1),
            HostAttribute(id, &ids[7], "m_minimumModulus", at + offsetof(P, minimum_modulus), 6, 1),
            HostAttribute(id, &ids[8], "m_chordalTolerance", at + offsetof(P, chordal_tolerance), 6, 1),
            HostAttribute(id, &ids[9], "m_angularTolerance", at + offsetof(P, angular_tolerance), 6, 1),
            HostAttribute(id, &ids[10], "m_linearTolerance", at + offsetof(P, linear_tolerance), 6, 1),
            HostAttribute(id, &ids[11], "m_removeHoles", at + offsetof(P, remove_holes), 0, 1),
        };
        static OM::HostClassRegistration r("Vemo::FLAT_flattening", "Vemo::OM::TaggedObject", id, 0, attrs, 12,
                                           &FLAT_flattening::Create,
                                           [](void*) -> unsigned int { return sizeof(FLAT_flattening); });
        OM::StorageHooks hooks;
        hooks.save = &save;
        hooks.load = &load;
        OM::OM_set_class_storage_hooks(FLAT_flatteningClassId, hooks);
    }
#pragma GCC diagnostic pop

    static void save(const OM::Object* o, std::string& out) {
        std::vector<tag_t> live;
        for (tag_t b : static_cast<const FLAT_flattening*>(o)->m_bodies)
            if (Modeling::KernelAlive(b)) live.push_back(b);
        auto put = [&](auto v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); };
        put(static_cast<std::int32_t>(live.size()));
        for (tag_t b : live) {
            std::size_t size = 0;
            unsigned char* blob = nullptr;
            QG_BODY_save_blob(b, &size, &blob);
            put(static_cast<std::int64_t>(size));
            out.append(reinterpret_cast<const char*>(blob), size);
            SM_free(blob);
        }
    }

    // Loads every body or none: bodies loaded before a failure are deleted.
    static void load(OM::Object* o, const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        const unsigned char* end = p + size;
        auto damaged = [](const char* why) {
            ERROR_raisef(__FILE__, __LINE__, PART_ERR_DAMAGED, "the flat bodies of the flattening %s", why);
        };
        std::int32_t n = 0;
        if (size < sizeof n) damaged("end too early");
        std::memcpy(&n, p, sizeof n);
        p += sizeof n;
        if (n < 0) damaged("have a negative count");
        std::vector<tag_t> bodies;
        try {
            for (std::int32_t i = 0; i < n; ++i) {
                std::int64_t length = 0;
                if (static_cast<std::size_t>(end - p) < sizeof length) damaged("end too early");
                std::memcpy(&length, p, sizeof length);
                p += sizeof length;
                if (length < 0 || static_cast<std::uint64_t>(length) > static_cast<std::uint64_t>(end - p))
                    damaged("end too early");
                tag_t body = NULL_TAG;
                OM::ReadStoredData(QG_ERROR_blob_corrupt, "a flat body of the flattening",
                                   [&] { QG_BODY_load_blob(static_cast<std::size_t>(length), p, &body); });
                bodies.push_back(body);
                p += length;
            }
            if (p != end) damaged("are longer than their count");
        } catch (...) {
            for (tag_t b : bodies) QG_ENTITY_delete(1, &b);
            throw;
        }
        static_cast<FLAT_flattening*>(o)->m_bodies = std::move(bodies);
    }
};

namespace {
struct FlattenRegistrar {
    FlattenRegistrar() { FlatStorage::registerClass(); }
} g_flattenRegistrar;
}  // namespace

}  // namespace Vemo

using namespace Vemo;

namespace Vemo {
namespace {

// The image in the laid-out plane of the point of the faces nearest to the
// position (kernel units).
gp_XY AnchorImage(const std::vector<FlatFace>& images, const std::vector<Motion>& motions, const double at[3]) {
    TopoDS_Vertex v = BRepBuilderAPI_MakeVertex(gp_Pnt(at[0], at[1], at[2]));
    double best = -1.0;
    gp_XY image(0, 0);
    for (std::size_t i = 0; i < images.size(); ++i) {
        BRepExtrema_DistShapeShape d(v, images[i].face);
        if (!d.IsDone() || d.NbSolution() < 1) continue;
        if (best >= 0.0 && !(d.Value() < best)) continue;
        for (int k = 1; k <= d.NbSolution(); ++k) {
            if (d.SupportTypeShape2(k) != BRepExtrema_IsInFace) {
                // On an edge or a vertex of the face: its parameters on the face.
                gp_Pnt p = d.PointOnShape2(k);
                Handle(Geom_Surface) surface = BRep_Tool::Surface(images[i].face);
                GeomAPI_ProjectPointOnSurf project(p, surface);
                if (project.NbPoints() < 1) continue;
                double u, w;
                project.LowerDistanceParameters(u, w);
                image = motions[i].apply(images[i].image(u, w));
            } else {
                double u, w;
                d.ParOnFaceS2(k, u, w);
                image = motions[i].apply(images[i].image(u, w));
            }
            best = d.Value();
            break;
        }
    }
    if (best < 0.0) ERROR_raisef(__FILE__, __LINE__, FLAT_ERR_FAILED, "no face point near the start point");
    return image;
}

}  // namespace
}  // namespace Vemo

tag_t FLAT_unroll_faces(const std::vector<tag_t>& faces, const QG_AXIS2_sf_t& target,
                        std::vector<FLAT_face_result_s>* results, const double* anchor,
                        FLAT_point_map_fn* point_map) {
    if (faces.empty()) ERROR_raisef(__FILE__, __LINE__, FLAT_ERR_NO_FACES, "FLAT_unroll_faces: no faces");
    std::vector<FlatFace> images;
    try {
        for (tag_t f : faces) {
            Kernel::Entity* e = Kernel::Find(f);
            if (!e || e->cls != QG_CLASS_face)
                ERROR_raisef(__FILE__, __LINE__, FLAT_ERR_NO_FACES, "FLAT_unroll_faces: tag %u is no face", f);
            images.push_back(MapFace(TopoDS::Face(e->shape)));
        }
        gp_Ax3 frame(Kernel::ToAx2("FLAT_unroll_faces", &target));
        std::vector<Motion> motions = LayOut(images);
        if (anchor) {
            // The anchor's image goes to the target's location.
            gp_XY shift = AnchorImage(images, motions, anchor);
            for (Motion& m : motions) m.t -= shift;
        }
        BRep_Builder builder;
        TopoDS_Compound compound;
        builder.MakeCompound(compound);
        std::vector<TopoDS_Face> flat;
        for (std::size_t i = 0; i < images.size(); ++i) {
            flat.push_back(BuildFace(images[i], motions[i], frame));
            builder.Add(compound, flat.back());
        }
        tag_t body = Kernel::CreateBody(compound);
        if (point_map) {
            *point_map = [images, motions, frame](std::size_t i, const double at[3], double out[3]) {
                if (i >= images.size()) return false;
                try {
                    GeomAPI_ProjectPointOnSurf project(gp_Pnt(at[0], at[1], at[2]),
                                                       BRep_Tool::Surface(images[i].face));
                    if (project.NbPoints() < 1) return false;
                    double u, w;
                    project.LowerDistanceParameters(u, w);
                    // A periodic surface answers its first period; the face
                    // may lie in another.
                    Handle(Geom_Surface) surface = BRep_Tool::Surface(images[i].face);
                    double u1, u2, w1, w2;
                    BRepTools::UVBounds(images[i].face, u1, u2, w1, w2);
                    if (surface->IsUPeriodic()) {
                        const double period = surface->UPeriod(), mid = 0.5 * (u1 + u2);
                        u += period * std::round((mid - u) / period);
                    }
                    if (surface->IsVPeriodic()) {
                        const double period = surface->VPeriod(), mid = 0.5 * (w1 + w2);
                        w += period * std::round((mid - w) / period);
                    }
                    const gp_XY r = motions[i].apply(images[i].image(u, w));
                    const gp_XYZ p = frame.Location().XYZ() + frame.XDirection().XYZ() * r.X() +
                                     frame.YDirection().XYZ() * r.Y();
                    out[0] = p.X();
                    out[1] = p.Y();
                    out[2] = p.Z();
                    return true;
                } catch (const Standard_Failure&) {
                    return false;
                }
            };
        }
        if (results) {
            results->clear();
            for (std::size_t i = 0; i < images.size(); ++i) {
                FLAT_face_result_s r;
                r.source = faces[i];
                r.flat = Kernel::TagOfSubShape(body, flat[i]);
                r.method = images[i].method;
                double a = AreaOf(images[i].face);
                r.area_ratio = a > 0.0 ? AreaOf(flat[i]) / a : 0.0;
                results->push_back(r);
            }
        }
        return body;
    } catch (const Standard_Failure& e) {
        ERROR_raisef(__FILE__, __LINE__, FLAT_ERR_FAILED, "FLAT_unroll_faces: %s", e.GetMessageString());
    }
}

tag_t FLAT_create_flattening(const std::vector<tag_t>& faces, tag_t targetFace, const double startPoint[3],
                             const double endPoint[3], const FLAT_parms_s& parms,
                             std::vector<FLAT_face_result_s>* results, FLAT_point_map_fn* point_map) {
    double scale = PART_ask_kernel_scale(CONTEXT_ask_work_part());
    // The target plane: through the end point, normal to the target face
    // there (turned as the face).
    tag_t surf = NULL_TAG;
    logical sameSense = 1;
    QG_FACE_ask_oriented_surf(targetFace, &surf, &sameSense);
    double position[3] = {endPoint[0] * scale, endPoint[1] * scale, endPoint[2] * scale};
    const double anchor[3] = {startPoint[0] * scale, startPoint[1] * scale, startPoint[2] * scale};
    double uv[2] = {0.0, 0.0};
    QG_SURF_parameterise_vector(surf, position, uv);
    double p[12], normal[3];
    QG_SURF_eval_with_normal(surf, uv[0], uv[1], 1, 1, false, p, normal);
    QG_AXIS2_sf_t frame{};
    for (int i = 0; i < 3; ++i) {
        frame.location[i] = p[i];  // the end point on the target
        frame.axis[i] = sameSense ? normal[i] : -normal[i];
        frame.ref_direction[i] = p[3 + i];  // the surface's u direction
    }
    tag_t body = FLAT_unroll_faces(faces, frame, results, anchor, point_map);
    OM::Object* o = OM_create_object(FLAT_flatteningClassId);
    FlatAccess::set(static_cast<FLAT_flattening*>(o), {body}, parms);
    return OM_ask_object_tag(o);
}

std::vector<tag_t> FLAT_ask_bodies(tag_t flattening) { return FlatAccess::bodies(FlatAccess::expect(flattening)); }
FLAT_parms_s FLAT_ask_parms(tag_t flattening) { return FlatAccess::parms(FlatAccess::expect(flattening)); }
bool FLAT_is_flattening(tag_t tag) { return FlatAccess::of(tag) != nullptr; }
