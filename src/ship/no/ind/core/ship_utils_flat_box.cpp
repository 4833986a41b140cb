// Flattened box size of plates.
#include "ship/no/ind/core/ship_utils_flat_box.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_extremes.h"
#include "ship/no/ind/core/ship_utils_faces.h"
#include "ship/no/ind/core/ship_utils_geometry.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/cformat.h"
#include "vemo/debug.h"
#include "vemo/error.h"
#include "vemo/feature_body.h"
#include "vemo/flatten.h"
#include "vemo/jam.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/sc.h"
#include "vemo/update.h"

namespace K = Vemo::Ship::Kernel;
namespace Units = Vemo::Ship::Units;

namespace {

// Works out the length and width of a plate laid out flat. The faces come from the caller or, if
// none are given, are picked from the body. A lone planar face is boxed directly; otherwise the
// faces are flattened onto a temporary plane through the first face's point, and the resulting
// kernel faces are boxed in a frame of their own. Either way the extents are sorted and the two
// largest returned. An undo mark brackets the run, and the flattened faces must be measured before
// the temporaries are deleted.
const char* const kUtilsFlatBoxSource = "src/ship/no/ind/ship_utils_flat_box";

// A flattening customer default: the metric or English key by the work
// part's units, or the key itself for unit-free values.
double Default(const char* key, bool byUnits) {
    std::string k = key;
    if (byUnits) {
        PART_part* work = CONTEXT_ask_work_part();
        // Without a work part the metric key is used. For example, ORVOSM_PlykonThickness becomes
        // ORVOSM_PlykonThickness_EU in an English part and ORVOSM_PlykonThickness_MU otherwise.
        k += work && PART_ask_units(work) == PART_UNITS_ENGLISH ? "_EU" : "_MU";
    }
    std::string value;
    // A default that cannot be read counts as 0, which the thickness fallback in
    // SHIP_UTILS_flatten_faces picks up.
    if (!Vemo::Ship::ReadCustomerDefault(k.c_str(), &value)) return 0.0;
    return Vemo::StrtodC(value.c_str(), nullptr);
}

// For a face the measured amount is its area. It stays in kernel units, which is enough because
// areas are only summed and compared with one another.
double Area(tag_t face) {
    double amount = 0, mass = 0, cog[3];
    QG_TOPOL_eval_mass_props(1, &face, 0.5, nullptr, &amount, &mass, cog, nullptr, nullptr);
    return amount;
}

// The extents, largest first, of kernel faces in the frame of their longest
// edge and the first face's normal (the box the face-set box query takes of
// host faces, for the flattening's faces, which have no host faces).
std::vector<double> KernelFacesExtents(const std::vector<tag_t>& faces) {
    // The list must not be empty: the first face supplies the origin and the normal of the
    // measuring frame.
    double n[3] = {0, 0, 1}, centre[3] = {0, 0, 0};
    QG_UVBOX_t uv;
    QG_FACE_find_uvbox(faces[0], &uv);
    tag_t surf = 0;
    logical same = 1;
    QG_FACE_ask_oriented_surf(faces[0], &surf, &same);
    double p[12];
    // Evaluated at the middle of the parameter box, where entries 0 and 2 bound u and 1 and 3
    // bound v. The first three values of p are the position.
    QG_SURF_eval_with_normal(surf, 0.5 * (uv.param[0] + uv.param[2]), 0.5 * (uv.param[1] + uv.param[3]), 0, 0, 0, p, n);
    for (int i = 0; i < 3; ++i) centre[i] = p[i];
    double e[3] = {0, 0, 0}, longest = 0.0;
    for (tag_t f : faces)
        for (tag_t edge : K::FaceEdges(f)) {
            tag_t v[2] = {0, 0};
            QG_EDGE_ask_vertices(edge, v);
            // An edge without two distinct vertices, such as a full circle, has no end-to-end
            // direction to offer the frame.
            if (!v[0] || !v[1] || v[0] == v[1]) continue;
            tag_t pa = 0, pb = 0;
            double a[3], b[3];
            QG_VERTEX_ask_point(v[0], &pa);
            QG_VERTEX_ask_point(v[1], &pb);
            QG_POINT_ask(pa, a);
            QG_POINT_ask(pb, b);
            // A curved edge counts by its chord, not its arc length. On equal lengths the first
            // edge met is kept.
            double d = K::Distance(a, b);
            if (d > longest) {
                longest = d;
                for (int i = 0; i < 3; ++i) e[i] = b[i] - a[i];
            }
        }
    // When no edge gave a direction, as for a round disc, a direction perpendicular to the normal
    // serves instead.
    if (!K::Unitise(e, 1e-10)) QG_VECTOR_perpendicular(n, nullptr, e);
    QG_TOPOL_find_nabox_o_t options{};
    options.o_t_version = 1;
    options.have_basis = 1;
    for (int i = 0; i < 3; ++i) {
        options.basis_set.location[i] = centre[i];
        options.basis_set.axis[i] = e[i];
        options.basis_set.ref_direction[i] = n[i];
    }
    QG_NABOX_t box{};
    QG_TOPOL_find_nabox(static_cast<int>(faces.size()), faces.data(), nullptr, &options, &box);
    double s = Units::KernelToPart();
    std::vector<double> ext;
    // Only differences are taken, so the frame's position drops out and just the scale matters: a
    // side from 0 to 0.3 with a factor of 1000 gives 300.
    for (int i = 0; i < 3; ++i) ext.push_back((box.box[i + 3] - box.box[i]) * s);
    return ext;
}

// Largest first; values within 1e-10 count as equal.
void SortExtents(std::vector<double>& ext) {
    std::sort(ext.begin(), ext.end(), [](double a, double b) { return a > b + 1e-10; });
}

const char kBodyCollection[] = "Features.BodyCollection";
const char kFourPointSurfaceBuilder[] = "Features.FourPointSurfaceBuilder";

void DestroyBuilder(tag_t builder) {
    Vemo::JAM::ProgramCall destroy(builder);
    Vemo::Ship::CallAutomationMember("Builder", 0, "Destroy", destroy, false);
}

}  // namespace

void SHIP_UTILS_choose_faces_to_flatten(tag_t plateBody, std::vector<tag_t>& faces) {
    faces.clear();
    // The set orders the marked faces by tag without duplicates, so faces[0], which later sets the
    // target plane and the thickness, is the one with the lowest tag.
    std::set<tag_t> marked =
        SHIP_UTILS_FindOrvoFacesUsingOrvoOrQgAttributes(plateBody, "MK_TYPE", "RAREVIRE/MK_TYPE", "MOLDINGLINE", true);
    faces.assign(marked.begin(), marked.end());
    if (!faces.empty()) return;
    // Starting below zero lets even a region of zero area be chosen, so a body whose regions are
    // not empty of faces but measure nothing still yields a result.
    double best = -1.0;
    for (tag_t seed : BODY_ask_faces(plateBody)) {
        tag_t collector = SHIP_UTILS_create_tangent_face_collector(seed);
        std::vector<tag_t> region = SC_ask_faces(collector);
        UPDATE_log_object_to_delete(collector);
        double area = 0.0;
        // A face without a kernel face adds no area but stays in the region.
        for (tag_t f : region)
            if (tag_t k = K::Of(f)) area += Area(k);
        // Each face of the body is a seed, so one region can come up repeatedly; the strict
        // comparison keeps the first one found.
        if (area > best) {
            best = area;
            faces = region;
        }
    }
}

tag_t SHIP_UTILS_create_four_point_surface(Vemo::PART_part* part, tag_t p0, tag_t p1, tag_t p2, tag_t p3) {
    // A step of whatever operation needs the surface: not journalled on its own.
    Vemo::JAM::ProgramCall create(part ? OM_ask_object_tag(part) : NULL_TAG);
    create.AddTag(NULL_TAG);  // a new surface, not an edit
    if (int code = Vemo::JAM::CallMember(kBodyCollection, 0, "CreateFourPointSurfaceBuilder", create, false))
        ERROR_raise(kUtilsFlatBoxSource, __LINE__, code, "Create Four Point Surface Failed");
    // Argument 0 is the null tag added above, so the new builder comes back at index 1. Commit
    // below takes no input, and its result is at index 0.
    tag_t builder = *create.Out<tag_t>(1);
    tag_t made = NULL_TAG;
    try {
        const char* const corners[4] = {"Point1", "Point2", "Point3", "Point4"};
        const tag_t points[4] = {p0, p1, p2, p3};
        for (int i = 0; i < 4; ++i) {
            Vemo::JAM::ProgramCall set(builder);
            set.AddTag(points[i]);
            Vemo::Ship::CallAutomationMember(kFourPointSurfaceBuilder, 2, corners[i], set, false);
        }
        Vemo::JAM::ProgramCall commit(builder);
        Vemo::Ship::CallAutomationMember(kFourPointSurfaceBuilder, 0, "Commit", commit, false);
        made = *commit.Out<tag_t>(0);
    } catch (...) {
        // The builder goes whatever failed; the first failure is the one to report.
        try {
            DestroyBuilder(builder);
        } catch (Vemo::Error::Exception& e) {
            e.Acknowledge();
        }
        // Rethrows the exception caught by the outer handler, not one from destroying the builder,
        // since the inner handler has already finished.
        throw;
    }
    DestroyBuilder(builder);
    return made;
}

tag_t SHIP_UTILS_flatten_faces(Vemo::PART_part* part, const std::vector<tag_t>& faces, tag_t targetFace,
                               tag_t startPoint, tag_t endPoint) {
    FLAT_parms_s parms;
    // Values passed with true have separate metric and English keys; the ratios and factors
    // further down are unit-free and use the bare key.
    parms.yield_stress = Default("ORVOSM_PlykonYieldStress", true);
    parms.elastic_modulus = Default("ORVOSM_PlykonElasticModulus", true);
    parms.tangent_modulus = Default("ORVOSM_PlykonTangentModulus", true);
    parms.minimum_modulus = Default("ORVOSM_PlykonMinimumModulus", true);
    parms.angular_tolerance = Default("ORVOSM_PlykonAngTol", true);
    parms.poisson_ratio = Default("ORVOSM_PlykonPoissonRatio", false);
    parms.r_value = Default("ORVOSM_PlykonRValue", false);
    parms.neutral_factor = Default("ORVOSM_PlykonNeutralFactor", false);
    parms.remove_holes = true;
    // The thickness is taken from the first face only. If that is practically zero the customer
    // default is tried, and if that is zero or unreadable too, 2.5 is used.
    parms.thickness = faces.empty() ? 0.0 : SHIP_UTILS_ask_face_thickness(faces[0]);
    if (std::fabs(parms.thickness) <= 1e-10) {
        parms.thickness = Default("ORVOSM_PlykonThickness", true);
        if (std::fabs(parms.thickness) <= 1e-10) parms.thickness = 2.5;
    }
    double box[6] = {0, 0, 0, 0, 0, 0};
    SHIP_UTILS_ask_faces_box(faces, box);
    double d[3] = {box[3] - box[0], box[4] - box[1], box[5] - box[2]};
    double diagonal = K::Length(d);
    // The tolerances grow with the size of the faces: a box of 3 by 4 by 0 has a diagonal of 5,
    // giving 0.5 chordal and 1.5 linear.
    parms.chordal_tolerance = 0.1 * diagonal;
    parms.linear_tolerance = 0.3 * diagonal;

    std::vector<tag_t> kernelFaces;
    for (tag_t f : faces)
        if (tag_t k = K::Of(f)) kernelFaces.push_back(k);
    // The one boundary condition: the faces' point at the start point stays
    // at the end point on the target.
    double start[3] = {0, 0, 0}, end[3] = {0, 0, 0};
    // A null or unreadable point must stop here, or the zeros above would pass as a real boundary
    // condition.
    if (!POINT_ask(startPoint, start) || !POINT_ask(endPoint, end))
        ERROR_raise(kUtilsFlatBoxSource, __LINE__, ERROR_INVALID_ARGUMENT,
                    "The boundary condition needs a start and an end point.");
    Vemo::OM::PartitionScope scope(part ? PART_ask_partition(part) : Vemo::OM::OM_ask_current_partition());
    return FLAT_create_flattening(kernelFaces, targetFace, start, end, parms);
}

void SHIP_UTILS_ask_flattened_faces(tag_t flattening, std::vector<tag_t>& faces) {
    faces.clear();
    for (tag_t body : FLAT_ask_bodies(flattening))
        for (tag_t f : K::BodyFaces(body)) faces.push_back(f);
}

namespace Vemo {
namespace Ship {

void SHIP_UTILS_GetFlattenedBoxSize(int mode, tag_t plateBody, const std::vector<tag_t>& faces,
                                    const double* planarityTolerance, double* length, double* width) {
    *length = 0.0;
    *width = 0.0;
    // Other modes leave both results at zero and return before an undo mark exists.
    if (mode != 0) return;
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "flattened box size");
    try {
        std::vector<tag_t> toFlatten = faces;
        // The body is consulted only when the caller gave no faces. If none are found here either,
        // the results stay zero and no error is raised.
        if (toFlatten.empty()) SHIP_UTILS_choose_faces_to_flatten(plateBody, toFlatten);
        if (!toFlatten.empty()) {
            double normal[3], point[3];
            SHIP_CUTOUT_get_face_normal(toFlatten[0], normal, point);
            // The tolerance arrives in part units, but the flatness test works on the kernel face,
            // hence the scaling.
            double tolerance = (planarityTolerance ? *planarityTolerance : MODL_ask_distance_tolerance()) *
                               Units::PartToKernel();
            std::vector<double> ext;
            // This shortcut needs exactly one face; several faces go through the flattening even
            // if they share a plane.
            if (toFlatten.size() == 1 && SHIP_UTILS_is_flat_in_box(K::Of(toFlatten[0]), tolerance, true, nullptr)) {
                double box[6] = {0, 0, 0, 0, 0, 0};
                SHIP_UTILS_ask_faces_box(toFlatten, box);
                ext = {box[3] - box[0], box[4] - box[1], box[5] - box[2]};
            } else {
                PART_part* part = CONTEXT_ask_work_part();
                // The same point object serves as start and end: the temporary plane is built
                // around this point, so the flattened faces stay anchored where the first face is.
                tag_t at = POINT_create(point);
                tag_t corners[4] = {0, 0, 0, 0};
                SHIP_UTILS_create_square_points(part, point, normal, &corners[0], &corners[1], &corners[2],
                                                &corners[3]);
                tag_t surface = SHIP_UTILS_create_four_point_surface(part, corners[0], corners[1], corners[2],
                                                                     corners[3]);
                tag_t target = K::BodyFaces(FREC_ask_kernel_body(FREC_ask_frec_of_object(surface))).front();
                tag_t flattening = SHIP_UTILS_flatten_faces(part, toFlatten, target, at, at);
                std::vector<tag_t> flat;
                SHIP_UTILS_ask_flattened_faces(flattening, flat);
                // Must run before the deletions below, because these kernel faces belong to the
                // flattening's bodies.
                ext = KernelFacesExtents(flat);
                UPDATE_log_object_to_delete(surface);
                UPDATE_log_object_to_delete(at);
                for (tag_t c : corners)
                    if (c) UPDATE_log_object_to_delete(c);
                UPDATE_log_object_to_delete(flattening);
                // The objects above are only logged for deletion; this one update carries it out
                // for all of them.
                UPDATE_do_update();
            }
            // After sorting, the smallest extent is dropped: 3, 0 and 5 become 5, 3 and 0, so the
            // length is 5 and the width 3.
            SortExtents(ext);
            *length = ext[0];
            *width = ext[1];
        }
        UNDO_ZAN_delete_mark(mark, "flattened box size");
    } catch (Error::Exception& e) {
        // Roll back first, then drop the mark: once it is deleted there is nothing left to undo
        // to.
        UNDO_ZAN_undo_to_mark(mark, "flattened box size");
        UNDO_ZAN_delete_mark(mark, "flattened box size");
        ERROR_lprintf("File %s, line %d, error %d:\n  %s\n", e.askFile().c_str(), e.askLine(), e.askCode(),
                      ERROR_decode(e.askCode()));
        throw;
    }
}

}  // namespace Ship
}  // namespace Vemo
