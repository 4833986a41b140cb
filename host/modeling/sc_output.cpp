// The output of sections: elements of a feature's curves, chains of members
// meeting end to end, and the plane of a set of curves.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib_FindSurface.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Plane.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

#include "../kernel/kernel_internal.h"
#include "modeling_internal.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/part.h"
#include "vemo/sc.h"

namespace {

struct OutputEnds {
    gp_Pnt start, end;
    bool ok = false;
};

// The ends of a member curve in kernel units; not ok for anything without a
// kernel curve.
OutputEnds outputEndsOf(tag_t member) {
    OutputEnds e;
    tag_t kernel = CURVE_is_curve(member) ? CURVE_ask_kernel_curve(member) : NULL_TAG;
    if (!kernel) return e;
    double interval[2];
    CURVE_ask_interval(member, interval);
    const Handle(Geom_Curve)& c = Vemo::Kernel::CurveOf("SC_section_ask_output", kernel);
    e.start = c->Value(interval[0]);
    e.end = c->Value(interval[1]);
    e.ok = true;
    return e;
}

// Splits members into chains: a chain grows at either end by any member
// with an end within the tolerance of its free end; chains come in the order
// of their first members.
std::vector<std::vector<tag_t>> chains(const std::vector<tag_t>& members, double tolerance) {
    std::vector<OutputEnds> ends;
    for (tag_t m : members) ends.push_back(outputEndsOf(m));
    std::vector<bool> used(members.size(), false);
    std::vector<std::vector<tag_t>> out;
    for (std::size_t seed = 0; seed < members.size(); ++seed) {
        if (used[seed]) continue;
        used[seed] = true;
        std::vector<tag_t> chain{members[seed]};
        if (ends[seed].ok) {
            gp_Pnt head = ends[seed].start, tail = ends[seed].end;
            bool grew = true;
            while (grew) {
                grew = false;
                for (std::size_t i = 0; i < members.size(); ++i) {
                    if (used[i] || !ends[i].ok) continue;
                    const OutputEnds& e = ends[i];
                    if (tail.Distance(e.start) <= tolerance || tail.Distance(e.end) <= tolerance) {
                        tail = tail.Distance(e.start) <= tolerance ? e.end : e.start;
                        chain.push_back(members[i]);
                    } else if (head.Distance(e.start) <= tolerance || head.Distance(e.end) <= tolerance) {
                        head = head.Distance(e.start) <= tolerance ? e.end : e.start;
                        chain.insert(chain.begin(), members[i]);
                    } else {
                        continue;
                    }
                    used[i] = true;
                    grew = true;
                }
            }
        }
        out.push_back(chain);
    }
    return out;
}

}  // namespace

void SC_section_add_feature_curves_rule(tag_t section, tag_t feature, double chainingTolerance,
                                        double distanceTolerance, double angleTolerance) {
    FEATURE_RECORD* record = FREC_ask_frec_of_object(feature);
    if (!record || OM_ask_object_tag(record) != feature)
        Vemo::Modeling::Raise(ERROR_INVALID_ARGUMENT, "SC_section_add_feature_curves_rule: tag %u is no feature",
                              feature);
    SC_section_add_chained_rule(section, {feature}, CM_ask_curves_of_feature(record), chainingTolerance,
                                distanceTolerance, angleTolerance, nullptr);
}

std::vector<std::vector<tag_t>> SC_section_ask_output(tag_t section) {
    std::vector<std::vector<tag_t>> out;
    const double scale = Vemo::Modeling::WorkKernelScale();
    for (int e = 0; e < SC_section_ask_element_count(section); ++e) {
        std::vector<tag_t> members = SC_section_ask_members(section, e), objects;
        // An element chained from one feature gives the feature's curves as
        // they are now, so that the section follows the feature's rebuilds.
        if (SC_section_is_associative(section) && SC_section_ask_chained_objects(section, e, &objects) &&
            objects.size() == 1) {
            FEATURE_RECORD* record = FREC_ask_frec_of_object(objects[0]);
            if (record && OM_ask_object_tag(record) == objects[0]) members = CM_ask_curves_of_feature(record);
        }
        double tolerances[3], own[3];
        SC_section_ask_rule_tolerances(section, e, tolerances);
        SC_section_ask_tolerances(section, own);
        double chaining = std::max({tolerances[0], tolerances[1], own[0]}) * scale;
        chaining = std::max(chaining, Vemo::Kernel::LinearPrecision());
        for (auto& chain : chains(members, chaining))
            if (!chain.empty()) out.push_back(chain);
    }
    return out;
}

bool SC_curves_ask_plane(const std::vector<tag_t>& curves, double pointTolerance, double curveTolerance,
                         double angleTolerance, double origin[3], double normal[3]) {
    const double scale = Vemo::Modeling::WorkKernelScale();
    const double tolerance = std::max(pointTolerance, curveTolerance) * scale;
    try {
        BRepBuilderAPI_MakeWire wire;
        std::vector<std::pair<Handle(Geom_Curve), std::pair<double, double>>> pieces;
        for (tag_t c : curves) {
            tag_t kernel = CURVE_is_curve(c) ? CURVE_ask_kernel_curve(c) : NULL_TAG;
            if (!kernel) return false;
            double interval[2];
            CURVE_ask_interval(c, interval);
            Handle(Geom_Curve) g = Vemo::Kernel::CurveOf("SC_curves_ask_plane", kernel);
            pieces.push_back({g, {interval[0], interval[1]}});
            BRepBuilderAPI_MakeEdge edge(g, interval[0], interval[1]);
            if (!edge.IsDone()) return false;
            wire.Add(edge.Edge());
        }
        if (pieces.empty()) return false;
        // Curves that do not chain still have a plane when they share one:
        // the surface is found from the edges whether the wire closes or not.
        TopoDS_Shape shape;
        if (wire.IsDone()) {
            shape = wire.Wire();
        } else {
            std::vector<TopoDS_Shape> edges;
            for (auto& [g, range] : pieces) edges.push_back(BRepBuilderAPI_MakeEdge(g, range.first, range.second).Edge());
            shape = Vemo::Kernel::MakeCompound(edges);
        }
        BRepLib_FindSurface find(shape, tolerance, Standard_True);
        if (!find.Found()) return false;
        Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(find.Surface());
        if (plane.IsNull()) return false;
        gp_Pln pln = plane->Pln();
        const gp_Dir& n = pln.Axis().Direction();
        // Every curve runs in the plane: its tangents turn out of it by no
        // more than the angle, its points lie within the distance.
        const double sine = std::sin(angleTolerance * M_PI / 180.0);
        for (auto& [g, range] : pieces) {
            for (int k = 0; k <= 8; ++k) {
                double t = range.first + (range.second - range.first) * k / 8.0;
                gp_Pnt p;
                gp_Vec d;
                g->D1(t, p, d);
                if (pln.Distance(p) > tolerance) return false;
                if (d.Magnitude() > 0 && std::fabs(d.Normalized().Dot(gp_Vec(n))) > sine) return false;
            }
        }
        gp_Pnt o = pln.Location();
        origin[0] = o.X() / scale;
        origin[1] = o.Y() / scale;
        origin[2] = o.Z() / scale;
        normal[0] = n.X();
        normal[1] = n.Y();
        normal[2] = n.Z();
        return true;
    } catch (const Standard_Failure&) {
        return false;
    }
}
