// Mass properties of solid bodies in the part's unit systems, and the face
// data that places a face's surface.
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pln.hxx>

#include <cmath>

#include "../kernel/kernel_internal.h"
#include "modeling_internal.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/modeling_measure.h"
#include "vemo/object.h"
#include "vemo/part.h"

namespace {

// Multiplies every coordinate by s. Positions are passed with a unit conversion, while directions
// go through with 1.0 because a unit vector has no length to convert.
void put(const gp_XYZ& p, double s, double out[3]) {
    out[0] = p.X() * s;
    out[1] = p.Y() * s;
    out[2] = p.Z() * s;
}

}  // namespace

// Integrates each body on its own, adds the results in kernel metres and converts the totals once
// at the end. The fields of props are written after the loop only, so every error return leaves
// them untouched.
int MODL_ask_mass_props_3d(int n_bodies, const tag_t* bodies, int units, double density, int accuracyType,
                           const double accuracy[11], MODL_mass_props_s* props) {
    (void)accuracy;
    if (n_bodies < 1 || !bodies || !props || accuracyType < 1 || accuracyType > 2) return ERROR_INVALID_ARGUMENT;
    double length;  // kernel metres to the unit system's length
    if (units == MODL_MASS_UNITS_KG_M)
        length = 1.0;
    else if (units == MODL_MASS_UNITS_LB_IN)
        length = 1.0 / 0.0254;
    else
        return ERROR_INVALID_ARGUMENT;
    GProp_GProps volume, surface;
    for (int i = 0; i < n_bodies; ++i) {
        int type = 0, subtype = 0;
        OBJ_ask_type_and_subtype(bodies[i], &type, &subtype);
        // One unsuitable body fails the whole call; bodies are not skipped, since a total that
        // silently left one out would look valid.
        if (type != OBJ_TYPE_SOLID_BODY || subtype != OBJ_SUBTYPE_BODY) return ERROR_INVALID_ARGUMENT;
        tag_t k = TOPOL_ask_kernel_entity(Vemo::Modeling::PrototypeOf(bodies[i]));
        int bodyType = 0;
        if (k) QG_BODY_ask_type(k, &bodyType);
        if (bodyType != QG_BODY_type_solid) return ERROR_INVALID_ARGUMENT;
        const TopoDS_Shape& shape = Vemo::Kernel::ShapeOf(__func__, k);
        try {
            GProp_GProps v, s;
            BRepGProp::VolumeProperties(shape, v);
            BRepGProp::SurfaceProperties(shape, s);
            // Without a density the integrated mass is the plain volume, or the area for the
            // surface set, and Add weights the centres by it. Volumes 1 and 3 centred at x = 0 and
            // x = 4 combine to volume 4 centred at x = 3. Overlapping bodies each count in full.
            volume.Add(v);
            surface.Add(s);
        } catch (const Standard_Failure&) {
            return ERROR_INVALID_ARGUMENT;
        }
    }
    // The length factor enters cubed for volume and squared for area: a cube with sides of 0.0254
    // m comes out as 1 cubic inch and 6 square inches.
    props->volume = volume.Mass() * length * length * length;
    props->area = surface.Mass() * length * length;
    // A zero or negative density counts as 1, so the mass then equals the volume. The density is
    // per volume unit of the chosen system, because the volume is converted already.
    props->mass = props->volume * (density > 0 ? density : 1.0);
    put(volume.CentreOfMass().XYZ(), length, props->centre);
    return 0;
}

// Unwraps the face's surface and tests it against each analytic type in turn, with a sampled
// normal for the rest. Positions and radii are in part units and directions are unit vectors.
bool MODL_ask_face_data(tag_t face, int* kind, double point[3], double direction[3], double* radius) {
    // Anything but a face yields a null tag here and returns false before an output is written.
    tag_t k = Vemo::Modeling::IsHostTopol(Vemo::Modeling::PrototypeOf(face), QG_CLASS_face)
                  ? TOPOL_ask_kernel_entity(Vemo::Modeling::PrototypeOf(face))
                  : NULL_TAG;
    if (!k) return false;
    const double toPart = 1.0 / Vemo::Modeling::WorkKernelScale();
    const TopoDS_Face f = TopoDS::Face(Vemo::Kernel::ShapeOf(__func__, k));
    // The surface comes back with the face's location applied. Trimmed wrappers are peeled off
    // next, since the casts below would not recognise an analytic type inside one.
    Handle(Geom_Surface) s = BRep_Tool::Surface(f);
    while (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(s)) s = t->BasisSurface();
    const bool reversed = f.Orientation() == TopAbs_REVERSED;
    *radius = 0.0;
    const gp_XYZ origin(0, 0, 0);
    // Drops the origin perpendicularly onto the axis, so the point does not depend on where along
    // the axis the surface was placed. A z-parallel axis through (1, 2, 5) gives (1, 2, 0).
    auto axisFoot = [&](const gp_Ax1& axis) {
        gp_XYZ d = axis.Direction().XYZ();
        gp_XYZ p = axis.Location().XYZ();
        return p + d * ((origin - p).Dot(d));
    };
    if (auto pl = Handle(Geom_Plane)::DownCast(s)) {
        *kind = QG_CLASS_plane;
        gp_Pln pln = pl->Pln();
        gp_XYZ n = pln.Axis().Direction().XYZ() * (reversed ? -1.0 : 1.0);
        gp_XYZ p = pln.Location().XYZ();
        // Flipping n for a reversed face leaves this point alone, because n enters twice: for the
        // plane z = 5 and n = (0, 0, -1), the dot product is -5 and the foot is (0, 0, 5).
        gp_XYZ on = n * p.Dot(n);  // the foot of the origin on the plane
        put(on, toPart, point);
        put(n, 1.0, direction);
    } else if (auto cy = Handle(Geom_CylindricalSurface)::DownCast(s)) {
        *kind = QG_CLASS_cyl;
        put(axisFoot(cy->Axis()), toPart, point);
        put(cy->Axis().Direction().XYZ(), 1.0, direction);
        *radius = cy->Radius() * toPart;
    } else if (auto co = Handle(Geom_ConicalSurface)::DownCast(s)) {
        *kind = QG_CLASS_cone;
        gp_XYZ p = axisFoot(co->Axis());
        put(p, toPart, point);
        put(co->Axis().Direction().XYZ(), 1.0, direction);
        // A cone has no single radius, so the one reported belongs to the returned point: its
        // distance from the apex times the tangent of the half angle. At 45 degrees and 2 units
        // from the apex it is 2.
        gp_XYZ apex = co->Apex().XYZ();
        *radius = (p - apex).Modulus() * std::tan(co->SemiAngle()) * toPart;
    } else if (auto sp = Handle(Geom_SphericalSurface)::DownCast(s)) {
        *kind = QG_CLASS_sphere;
        put(sp->Location().XYZ(), toPart, point);
        put(sp->Position().Direction().XYZ(), 1.0, direction);
        *radius = sp->Radius() * toPart;
    } else if (auto to = Handle(Geom_ToroidalSurface)::DownCast(s)) {
        *kind = QG_CLASS_torus;
        put(to->Location().XYZ(), toPart, point);
        put(to->Axis().Direction().XYZ(), 1.0, direction);
        *radius = to->MajorRadius() * toPart;
    } else {
        *kind = Vemo::Modeling::KernelClassOf(k) ? Vemo::Kernel::ClassOfSurface(s) : 0;
        QG_BOX_t box;
        QG_TOPOL_find_box(k, &box);
        double centre[3], n[3];
        // The middle of the face's box stands in for a location and need not lie on the surface.
        // It stays in kernel units for the normal query and is scaled only when copied out.
        for (int i = 0; i < 3; ++i) centre[i] = 0.5 * (box.coord[i] + box.coord[i + 3]);
        if (!MODL_ask_face_normal_at(k, centre, n)) return false;
        for (int i = 0; i < 3; ++i) {
            point[i] = centre[i] * toPart;
            direction[i] = n[i];
        }
    }
    return true;
}
