// Cut thickness and offset.
#include "ship/no/ind/core/ship_utils_cut_thickness.h"

#include <cmath>
#include <vector>

#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/debug.h"
#include "vemo/error.h"
#include "vemo/modeling.h"
#include "vemo/sm.h"

namespace K = Vemo::Ship::Kernel;
namespace Units = Vemo::Ship::Units;

namespace {

// In part units; it stays in the result when no thickness can be measured.
constexpr double kDefaultThickness = 10.0;

// Distances and points are in kernel units. The signed distance puts hits of both ray directions
// on one axis through the origin, so they can be compared directly: a hit 5 behind the origin is
// -5.
struct Hit {
    tag_t face;
    double distance;  // signed: negative along -z
    double point[3];
};

// Faces of the body along the ray, nearest first; distances negated for -z.
std::vector<Hit> pick(tag_t kernelBody, const double origin[3], const double z[3], bool backwards) {
    double d[3] = {z[0], z[1], z[2]};
    if (backwards)
        for (double& c : d) c = -c;
    int n = 0;
    tag_t* faces = nullptr;
    double *points = nullptr, *distances = nullptr;
    QG_BODY_pick_faces(1, &kernelBody, origin, d, 0, &n, &faces, &points, &distances);
    std::vector<Hit> hits;
    for (int i = 0; i < n; ++i)
        hits.push_back(Hit{faces[i], backwards ? -distances[i] : distances[i],
                           {points[3 * i], points[3 * i + 1], points[3 * i + 2]}});
    SM_free(faces);
    SM_free(points);
    SM_free(distances);
    return hits;
}

// Needs both a caller that is not quiet and a check level of at least 1; the results are the same
// either way.
void note(bool quiet, const char* text) {
    if (!quiet && RDEBUG_ask_check_level() >= 1) ERROR_lprintf("%s", text);
}

}  // namespace

// Only the z axis and the origin matter; the two unnamed vectors are not used. The defaults and
// the body are set first, so each early return leaves a thickness of 10 and an offset of 0 unless
// a branch has replaced them.
void SHIP_UTILS_find_cut_thickness_and_offset(tag_t targetFace, const double[3], const double[3], const double z[3],
                                              const double origin[3], bool quiet, double* thickness, double* offset,
                                              tag_t* body) {
    *thickness = kDefaultThickness;
    *offset = 0.0;
    *body = TOPOL_ask_body(targetFace);
    tag_t target = K::Of(targetFace);
    tag_t kb = K::Of(*body);
    double dir[3] = {z[0], z[1], z[2]};
    if (K::ClassOf(target) != QG_CLASS_face || K::ClassOf(kb) != QG_CLASS_body || !K::Unitise(dir, 1e-10)) return;
    double o[3];
    Units::ToKernel(origin, o);
    const double toPart = Units::KernelToPart();
    std::vector<Hit> forward = pick(kb, o, dir, false);

    int type = 0;
    try {
        QG_BODY_ask_type(kb, &type);
    } catch (Vemo::Error::Exception& e) {
        e.Acknowledge();
        type = 0;
    }
    if (type != QG_BODY_type_solid) {
        // A sheet has no material to measure: a nominal thickness at the sheet.
        *thickness = 100 * MODL_ask_distance_tolerance();
        for (const Hit& h : forward)
            if (h.face == target) {
                *offset = h.distance * toPart;
                return;
            }
        // The backward ray is cast only when the forward one misses the target; its negated
        // distance gives a negative offset.
        for (const Hit& h : pick(kb, o, dir, true))
            if (h.face == target) {
                *offset = h.distance * toPart;
                return;
            }
        return;
    }

    bool found = false, haveFront = false, haveThrough = false;
    // Signed kernel distances along the axis: T of the target, F of the closest hit before it and
    // H of the closest hit after it. F and H mean nothing until their flags are set.
    double T = 0, F = 0, H = 0;
    const double* targetPoint = nullptr;
    auto findTarget = [&](const std::vector<Hit>& hits) {
        for (const Hit& h : hits)
            if (h.face == target) {
                T = h.distance;
                // Points into the hit vector that was searched, so that vector must stay unchanged
                // until the midpoint below is computed.
                targetPoint = h.point;
                found = true;
                return;
            }
    };
    // A later hit replaces the front (through) face only when strictly
    // farther along (nearer to) the ray.
    auto takeFront = [&](double d) {
        if (!haveFront || d > F) F = d, haveFront = true;
    };
    auto takeThrough = [&](double d) {
        if (!haveThrough || d < H) H = d, haveThrough = true;
    };
    // With the target at 20 and other hits at 8, 12 and 30, the front ends at 12 and the through
    // face at 30.
    auto classify = [&](double d) { d < T ? takeFront(d) : takeThrough(d); };

    findTarget(forward);
    // The target is searched before this loop because the sorting needs T. If it is not ahead, it
    // can only lie behind the origin, so every forward hit is on its through side.
    for (const Hit& h : forward)
        if (h.face != target) found ? classify(h.distance) : takeThrough(h.distance);

    std::vector<Hit> backward = pick(kb, o, dir, true);
    if (found) {
        // Hits behind the origin are farther from a target ahead than a front face already found,
        // so they are looked at only when there is none.
        if (!haveFront)
            for (const Hit& h : backward)
                if (h.face != target) takeFront(h.distance);
    } else {
        findTarget(backward);
        if (!found) note(quiet, "Z Vector in specified CSYS doesn't intersect cut target face\n");
        for (const Hit& h : backward)
            if (h.face != target && found) classify(h.distance);
    }
    if (!found) return;

    if (!haveFront && !haveThrough) {
        note(quiet, "Z Vector in specified CSYS doesn't intersect a through face\n");
        return;
    }
    bool materialInFront = haveFront && !haveThrough;
    // With faces on both sides, the point halfway from the target to the through face shows which
    // side is solid. For T 20 and H 30 it lies 5 past the target; if it is outside the body, the
    // material is in front.
    if (haveFront && haveThrough) {
        double mid[3];
        for (int i = 0; i < 3; ++i) mid[i] = targetPoint[i] + 0.5 * (H - T) * dir[i];
        int cls = 0;
        QG_BODY_contains_vector(kb, mid, &cls);
        materialInFront = cls == QG_TOPOL_class_outside;
    }
    // The offset is where the material begins along z and the thickness runs on from there. With F
    // 12, T 20 and H 30, material in front gives offset 12 and thickness 8, otherwise offset 20
    // and thickness 10.
    if (materialInFront) {
        *offset = F * toPart;
        *thickness = (T - F) * toPart;
    } else {
        *offset = T * toPart;
        *thickness = (H - T) * toPart;
    }
}

void SHIP_UTILS_given_body_find_cut_thickness_and_offset(tag_t body, const double x[3], const double y[3],
                                                         const double z[3], const double origin[3], bool quiet,
                                                         double* thickness, double* offset) {
    *thickness = kDefaultThickness;
    *offset = 0.0;
    tag_t kb = K::Of(body);
    double dir[3] = {z[0], z[1], z[2]};
    if (K::ClassOf(kb) != QG_CLASS_body || !K::Unitise(dir, 1e-10)) return;
    double o[3];
    Units::ToKernel(origin, o);
    tag_t nearest = 0;
    double best = 0;
    // The face nearest the origin in either direction becomes the target. Forward goes first and
    // only a strictly smaller distance replaces it, so a tie keeps the forward face.
    for (bool backwards : {false, true})
        for (const Hit& h : pick(kb, o, dir, backwards))
            if (!nearest || std::fabs(h.distance) < best) {
                nearest = h.face;
                best = std::fabs(h.distance);
            }
    if (!nearest) {
        note(quiet, "Z Vector in specified CSYS doesn't intersect cut target body\n");
        return;
    }
    tag_t ignored = 0;
    // The hit is a kernel face while the function called takes a host tag, hence the conversion.
    // It casts its own rays again, and the body it returns is dropped because the caller already
    // has one.
    SHIP_UTILS_find_cut_thickness_and_offset(K::HostOf(nearest), x, y, z, origin, quiet, thickness, offset, &ignored);
}
