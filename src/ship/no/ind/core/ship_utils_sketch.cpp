// Sketches, sections and extrude limits of the steel features.
#include "ship/no/ind/core/ship_utils_sketch.h"

#include <cmath>
#include <vector>

#include "ship/no/ind/core/ship_rule_sections.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_cut_thickness.h"
#include "ship/no/ind/core/ship_utils_geometry.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/rules/ship_library_sketch.h"
#include "vemo/csys.h"
#include "vemo/curve_conic.h"
#include "vemo/error.h"
#include "vemo/extrude.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/profile.h"
#include "vemo/sc.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/update.h"

namespace K = Vemo::Ship::Kernel;
namespace Units = Vemo::Ship::Units;

namespace {

const char* const kUtilsSketchSource = "src/ship/no/ind/core/ship_utils_sketch";

// A sketch point in the placement.
void Place(const double p[3], const double x[3], const double y[3], const double origin[3], double out[3]) {
    // The point moves p[0] along x and p[1] along y from the origin. With origin (10, 0, 0), x =
    // (0, 1, 0) and y = (-1, 0, 0), the sketch point (2, 3) lands at (7, 2, 0).
    for (int i = 0; i < 3; ++i) out[i] = origin[i] + p[0] * x[i] + p[1] * y[i];
}

// A circle or ellipse arc of the work part in the plane of x and y.
tag_t Conic(const double centre[3], const double x[3], const double y[3], double major, double minor, double start,
            double end, bool circle) {
    // Centre and radii arrive in part units and are scaled for the kernel below; the directions
    // and the two angles are passed on unscaled.
    double s = Units::PartToKernel();
    QG_AXIS2_sf_t basis{};
    // The axis is x cross y, so x, y and the axis make a right-handed frame with x as the
    // reference direction. Swapping x and y here would turn the arc's sense round.
    K::Cross(x, y, basis.axis);
    K::Unitise(basis.axis, 0.0);
    for (int i = 0; i < 3; ++i) {
        basis.location[i] = centre[i] * s;
        basis.ref_direction[i] = x[i];
    }
    tag_t kernel = NULL_TAG;
    if (circle)
        QG_CIRCLE_create(&basis, major * s, &kernel);
    else
        CURVE_make_ellipse(&basis, major * s, minor * s, &kernel);
    double interval[2] = {start, end};
    return CURVE_create_from_kernel(kernel, interval);
}

// The copy of one sketch member in the placement; 0 for kinds not copied.
tag_t CopyMember(tag_t member, const double x[3], const double y[3], const double origin[3]) {
    double a[3], b[3], c[3];
    // Every kind copied is built from its numbers in the sketch's plane and not from the member
    // itself, so the member stays untouched and the copy keeps no tie to it.
    switch (SKETCH_ask_curve_kind(member)) {
        case SKETCH_CURVE_LINE: {
            SKETCH_ask_line(member, a, b);
            Place(a, x, y, origin, c);
            double d[3];
            Place(b, x, y, origin, d);
            return CURVE_create_line(c, d);
        }
        case SKETCH_CURVE_ARC: {
            double r = 0, s0 = 0, s1 = 0;
            // The angles s0 and s1 carry over unchanged, because Conic takes the placement's x as
            // its reference direction. The radius is passed as major and minor alike; a circle
            // uses only the first.
            SKETCH_ask_arc(member, a, &r, &s0, &s1);
            Place(a, x, y, origin, c);
            return Conic(c, x, y, r, r, s0, s1, true);
        }
        case SKETCH_CURVE_ELLIPSE: {
            double major = 0, minor = 0, rot = 0, s0 = 0, s1 = 0;
            SKETCH_ask_ellipse(member, a, &major, &minor, &rot, &s0, &s1);
            Place(a, x, y, origin, c);
            // The ellipse's own axes, turned in the placement's plane.
            double ex[3], ey[3];
            // With rot = 0 the axes are x and y themselves; with a quarter turn ex becomes y and
            // ey becomes -x. The pair stays perpendicular as long as x and y are perpendicular
            // unit vectors.
            for (int i = 0; i < 3; ++i) {
                ex[i] = std::cos(rot) * x[i] + std::sin(rot) * y[i];
                ey[i] = -std::sin(rot) * x[i] + std::cos(rot) * y[i];
            }
            tag_t curve = NULL_TAG;
            SHIP_UTILS_create_ellipse(CONTEXT_ask_work_part(), c, ex, ey, major, minor, s0, s1, &curve);
            return curve;
        }
        default:
            return NULL_TAG;  // splines and points are not copied
    }
}

// The midpoint is fetched only because the shared call gives all three points; it is dropped here.
void SketchCurveEnds(tag_t curve, double start[3], double end[3]) {
    double mid[3];
    SHIP_UTILS_ask_curve_end_and_mid_points(curve, start, end, mid);
}

// The curves a section's members were made from: curve members and edge
// references (the host's faces and edges themselves are the bodies').
std::vector<tag_t> ParentCurves(tag_t section) {
    std::vector<tag_t> parents;
    // A member for which the edge query gives back the member itself is an edge of a body and is
    // left out, so that deleting the parents cannot take the body's own edge with it. An edge
    // reference differs from its edge and is kept.
    for (tag_t m : SC_section_ask_all_members(section))
        if (m && SC_ask_edge_of_member(m) != m) parents.push_back(m);
    return parents;
}

}  // namespace

// Applying this twice does no harm, since a sketch comes back as itself. The functions below
// therefore resolve their tag again even when a caller has already done so.
tag_t SHIP_UTILS_get_sketch_rm_tag(tag_t tag) {
    if (SHIP_UTILS_isTagSubClass(tag, Vemo::FEATURE_RECORDClassId)) return SKETCH_ask_sketch_of_feature(tag);
    return tag;
}

// The output is cleared before the first test, so a caller that ignores the result still reads 0
// when the tag is no sketch or has no taper member.
bool SHIP_UTILS_get_sketch_taper_curve(tag_t sketch, tag_t* curve) {
    *curve = NULL_TAG;
    tag_t s = SHIP_UTILS_get_sketch_rm_tag(sketch);
    if (!SKETCH_is_sketch(s)) return false;
    for (tag_t member : SKETCH_ask_geometry(s))
        if (SHIP_UTILS_zantag_has_attribute_value(member, "MK_TYPE", "TAPER")) {
            *curve = member;
            return true;
        }
    return false;
}

// Only the first of several section builders is given back; the others are passed over without
// notice.
tag_t SHIP_UTILS_get_section_builder_of_profile(Vemo::CM_profile* profile) {
    if (!CMP_has_section_builder(profile)) return NULL_TAG;
    std::vector<tag_t> sections = CMP_ask_section_builder(profile);
    return sections.empty() ? NULL_TAG : sections.front();
}

void SHIP_UTILS_create_ellipse(Vemo::PART_part* part, const double centre[3], const double xDir[3],
                               const double yDir[3], double majorRadius, double minorRadius, double startAngle,
                               double endAngle, tag_t* curve) {
    // The scope must be entered before the curve is made, since it decides which partition
    // receives the new curve. Without a part, the current partition is used.
    Vemo::OM::PartitionScope scope(part ? PART_ask_partition(part) : Vemo::OM::OM_ask_current_partition());
    *curve = Conic(centre, xDir, yDir, majorRadius, minorRadius, startAngle, endAngle, false);
}

// Works in three steps: copy the members, find the start and chain order from the taper copy, then
// fill the section. The order matters, because sorting needs the finished copies and the section
// takes them in the order left by the sort.
void SHIP_STEEL_update_section_with_sketch_curves(tag_t sketch, const double x[3], const double y[3],
                                                  const double origin[3], tag_t section, bool legacy) {
    tag_t s = SHIP_UTILS_get_sketch_rm_tag(sketch);
    tag_t taper = NULL_TAG;
    // The taper is looked up among the sketch's own members, which carry the attribute, and is
    // then recognised by tag in the loop below to learn which copy stands for it.
    SHIP_UTILS_get_sketch_taper_curve(s, &taper);
    std::vector<tag_t> copies;
    tag_t taperCopy = NULL_TAG;
    for (tag_t member : SKETCH_ask_geometry(s)) {
        // Reference members are skipped before the taper test, so a taper line that is itself a
        // reference gives no taper copy and the section is filled as if there were no taper.
        if (SKETCH_is_reference(member)) continue;
        tag_t copy = CopyMember(member, x, y, origin);
        // Splines and points give 0 here and drop out, so there can be fewer copies than members.
        if (!copy) continue;
        if (member == taper) taperCopy = copy;
        copies.push_back(copy);
    }
    for (tag_t c : copies) PART_set_layer(c, PART_LAYER_HIDDEN);

    double startPoint[3] = {0, 0, 0};
    if (taperCopy) {
        double a[3], b[3];
        SketchCurveEnds(taperCopy, a, b);
        // The taper's far end becomes the start and its near end the joint with the next curve. If
        // a is 20 from the origin and b is 5, the start is a and the joint is b. At equal
        // distances b is the start.
        bool aFar = K::Distance(a, origin) > K::Distance(b, origin);
        const double* join = aFar ? b : a;
        for (int i = 0; i < 3; ++i) startPoint[i] = aFar ? a[i] : b[i];
        const double tol = MODL_ask_distance_tolerance();
        for (tag_t c : copies) {
            if (c == taperCopy) continue;
            double p[3], q[3];
            SketchCurveEnds(c, p, q);
            // Both ends are compared, since the neighbouring curve may run towards the joint or
            // away from it.
            if (K::Distance(p, join) <= tol || K::Distance(q, join) <= tol) {
                SHIP_LIBRARY_sortSectionCurves(copies, taperCopy, c);
                // The loop has to end here: the sort works on the very vector being walked. If no
                // curve touches the joint, the copies stay in member order.
                break;
            }
        }
    }
    // Without a section the copies have still been made and hidden; they remain in the work part
    // for the caller.
    if (!section) return;
    if (SC_section_ask_element_count(section) > 0) {
        // A section that a converted feature brought along keeps its own
        // curves: each takes the geometry of its matching copy.
        if (legacy) Vemo::Ship::MatchSectionCurvesToRule(section, static_cast<int>(copies.size()), copies.data());
        SHIP_LIBRARY_edit_dumb_section(section, copies, taperCopy, startPoint);
    } else {
        // The reset comes before the rule is added, so nothing left over in a section without
        // elements mixes with the copies.
        SC_section_reset(section);
        SC_section_add_curves_rule(section, copies, 1e-8, 1e-8, 1e-10, nullptr);
    }
    // The start is set last, because it names the taper copy, which has to be among the section's
    // curves by then.
    if (taperCopy) SC_section_set_start(section, taperCopy, startPoint);
}

void SHIP_STEEL_update_section_with_transformed_sketch_curves(tag_t sketch, const double x[3], const double y[3],
                                                             const double z[3], const double origin[3],
                                                             tag_t section) {
    (void)z;
    SHIP_STEEL_update_section_with_sketch_curves(sketch, x, y, origin, section, false);
}

void SHIP_STEEL_update_profile_section_with_transformed_sketch_curves(tag_t profile, tag_t csys, tag_t section) {
    if (!csys) return;
    double origin[3], matrix[9];
    if (!CSYS_ask(csys, origin, matrix))
        ERROR_raisef(kUtilsSketchSource, __LINE__, OM_ERR_WRONG_CLASS, "tag %u is no coordinate system", csys);
    // The matrix is held row by row: elements 0 to 2 are x, 3 to 5 are y and 6 to 8 are z.
    SHIP_STEEL_update_section_with_transformed_sketch_curves(SHIP_UTILS_get_sketch_rm_tag(profile), &matrix[0],
                                                             &matrix[3], &matrix[6], origin, section);
}

void SHIP_STEEL_update_legacy_section_with_transformed_sketch_curves(tag_t sketch, const double x[3],
                                                                    const double y[3], const double z[3],
                                                                    const double origin[3], tag_t section) {
    (void)z;
    SHIP_STEEL_update_section_with_sketch_curves(sketch, x, y, origin, section, true);
}

// The parents are read from the section's members, so this needs a section that still holds them.
// The section is only logged here, not emptied.
void SHIP_STEEL_delete_section_and_parent_curves(tag_t section) {
    for (tag_t parent : ParentCurves(section)) UPDATE_log_object_to_delete(parent);
    UPDATE_log_object_to_delete(section);
}

void SHIP_UTILS_delete_section_and_parent_curves(tag_t section) {
    // The parents must be collected before the reset, since an emptied section has no members left
    // to ask.
    std::vector<tag_t> parents = ParentCurves(section);
    SC_section_reset(section);
    UPDATE_log_object_to_delete(section);
    for (tag_t parent : parents) UPDATE_log_entity_to_delete(parent);
}

void SHIP_STEEL_delete_parent_curves_of_extrude(FEATURE_RECORD* record) {
    if (!record) return;
    // An extrusion without a section gives 0 and nothing is logged.
    tag_t section = EXTRUDE_ask_section(EXTRUDE_ask_parms(record));
    if (section) SHIP_STEEL_delete_section_and_parent_curves(section);
}

void SHIP_UTILS_update_mswp_parms_limits(const char* startText, const char* endText, Vemo::EXTRUDE_parms* parms) {
    EXTRUDE_data_s data;
    EXTRUDE_init_data(&data);
    // A null text counts as "0", so a missing limit lies at zero.
    data.start_text = startText ? startText : "0";
    data.end_text = endText ? endText : "0";
    EXTRUDE_read_data(&data);
    // The limits and the symmetric flag are taken from the data only after the texts have been
    // read into it. The count passed is 1 when symmetric, so the second limit is then not written.
    EXTRUDE_update_limits(parms, data.symmetric ? 1 : 2, data.limits, data.symmetric);
}

// For a sketch 40 wide and 25 high, a thickness of 10 becomes 40 and -10 becomes -40, while 60 and
// -60 stay. A tag that is no sketch leaves the thickness as it is.
void SHIP_UTILS_edit_thickness_to_match_sketch(tag_t sketch, double* thickness) {
    tag_t s = SHIP_UTILS_get_sketch_rm_tag(sketch);
    if (!SKETCH_is_sketch(s)) return;
    double minX, maxX, minY, maxY;
    SHIP_LIBRARY_get_sketch_dimensions(s, &minX, &maxX, &minY, &maxY);
    double c = maxX - minX, second = maxY - minY;
    if (second > c + 1e-10) c = second;
    // Values within 1e-10 of zero count as positive, so a thickness of 0 grows to +c. The same
    // margin keeps rounding differences from rewriting a thickness that already matches.
    if (*thickness < -1e-10) {
        if (-c < *thickness - 1e-10) *thickness = -c;
    } else if (c > *thickness + 1e-10) {
        *thickness = c;
    }
}

void SHIP_VENT_HOLES_find_cut_thickness_and_offset(tag_t targetFace, tag_t sketch, const double x[3],
                                                   const double y[3], const double z[3], const double origin[3],
                                                   bool quiet, double* thickness, double* offset, tag_t* body) {
    SHIP_UTILS_find_cut_thickness_and_offset(targetFace, x, y, z, origin, quiet, thickness, offset, body);
    // This must follow the cut search, because it widens the thickness found there. The offset and
    // the body stay as the search gave them.
    SHIP_UTILS_edit_thickness_to_match_sketch(sketch, thickness);
}
