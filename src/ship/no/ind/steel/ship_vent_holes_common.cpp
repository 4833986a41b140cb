// The vent holes' shared steps: input checks, frames, cut depth and the
// attributes of the holes' faces.
#include "ship/no/ind/steel/ship_vent_holes_common.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ship/no/ind/core/ship_customer_defaults.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/core/ship_utils_vent_holes.h"
#include "ship/no/ind/endcuts/ship_cutout_placement.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/rules/ship_library_sketch.h"
#include "vemo/body_topology.h"
#include "vemo/cformat.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/sc.h"
#include "vemo/sketch.h"
#include "vemo/sm.h"
#include "vemo/ustring.h"

namespace Vemo {
namespace Ship {

// Checks a row of vent holes before and after it is laid out, and supplies what a builder or
// feature needs per hole. Faces, guide and trims are tested for live kernel geometry, then
// VentHoleFrames turns the inputs into three flat arrays of three doubles a hole. Those arrays
// feed the placed-count and overlap checks, and one hole's triples feed VentHoleCutAt and
// VentHoleStampFaces. The functions share no state, so order is up to the caller: frames come
// first, since the later steps read them. The VentHoleCheck functions raise an error, while the
// validity tests only answer false.
double VentHoleValueOf(const EXP_expression* e) { return e ? EXP_ask_value_of_exp(e) : 0.0; }

namespace {

const char kVentHoleCommonSource[] = "src/ship/no/ind/ship_vent_holes_common";
const int kVentHoleInvalidFace = 3685060;
const int kVentHoleOverlap = 3686745;
const int kVentHoleNonePlaced = 3686749;
const int kVentHoleGuideOffFaces = 3686753;
const int kVentHoleCutsOtherBody = 3686754;

// A member that stands for an edge is judged by that edge alone. Only a member without one is
// tried as a curve, so a dead edge gives false even if the member's own tag is alive.
bool VentHoleMemberLive(tag_t member) {
    if (!member || !OBJ_is_alive(member)) return false;
    if (tag_t edge = SC_ask_edge_of_member(member)) return Kernel::Alive(TOPOL_ask_kernel_entity(edge));
    return CURVE_is_curve(member) && Kernel::Alive(CURVE_ask_kernel_curve(member));
}

}  // namespace

// The order matters: the class is asked only of an entity already found alive, and a null face
// becomes a null kernel tag instead of being looked up.
bool VentHoleFaceValid(tag_t face) {
    const tag_t k = face ? TOPOL_ask_kernel_entity(face) : NULL_TAG;
    return Kernel::Alive(k) && Kernel::ClassOf(k) == QG_CLASS_face;
}

bool VentHoleInputsValid(const std::vector<tag_t>& faces, tag_t guide, tag_t startTrim, bool startSet, tag_t endTrim,
                         bool endSet) {
    // An empty face list passes this loop, as an empty section passes the one below; a caller that
    // needs at least one face has to ask for that itself.
    for (tag_t face : faces)
        if (!VentHoleFaceValid(face)) return false;
    if (!guide || !OBJ_is_alive(guide)) return false;
    for (tag_t member : SC_section_ask_all_members(guide))
        if (!VentHoleMemberLive(member)) return false;
    // The flag, not the tag, says whether a trim was asked for. An unset trim is skipped whatever
    // its tag holds, so a trim that was set and has since gone is not mistaken for a row without a
    // limit.
    if (startSet && !CutoutLineIsValid(startTrim)) return false;
    if (endSet && !CutoutLineIsValid(endTrim)) return false;
    return true;
}

void VentHoleCheckFaces(const std::vector<tag_t>& faces) {
    for (tag_t face : faces)
        if (!VentHoleFaceValid(face))
            ERROR_raisef(kVentHoleCommonSource, __LINE__, kVentHoleInvalidFace, "The placement face %u was invalid.",
                         face);
}

// The layout hands back three arrays that the caller must free. They are copied into the vectors
// first and freed afterwards, and with no holes the vectors end up empty. Hole i occupies elements
// 3*i to 3*i+2 in each of them.
int VentHoleFrames(const VentHoleInputs& in, std::vector<double>* origins, std::vector<double>* xAxes,
                   std::vector<double>* yAxes) {
    int count = 0;
    double *points = nullptr, *xs = nullptr, *ys = nullptr;
    STEEL_VENT_HOLES_get_points_and_frames(static_cast<int>(in.faces.size()), in.faces.data(), in.guide,
                                           in.guideOffset, in.reverseGuideOffset, in.numVents, in.startOffset,
                                           in.endOffset, in.equalSpacing, in.symmetric, in.spacing, in.startTrim,
                                           in.endTrim, in.angle, &count, &points, &xs, &ys);
    origins->assign(points, points + 3 * count);
    xAxes->assign(xs, xs + 3 * count);
    yAxes->assign(ys, ys + 3 * count);
    SM_free(points);
    SM_free(xs);
    SM_free(ys);
    return count;
}

namespace {

struct VentHolePoint2 {
    double u, v;
};
struct VentHoleSegment {
    VentHolePoint2 a, b;
};

// The sketch's outline as segments in its own coordinates: lines as they
// are, arcs as chords fine enough that their sag stays far below the
// distance tolerance at hole sizes.
std::vector<VentHoleSegment> VentHoleOutline(tag_t sketch) {
    std::vector<VentHoleSegment> out;
    const tag_t s = SHIP_UTILS_get_sketch_rm_tag(sketch);
    if (!s || !SKETCH_is_sketch(s)) return out;
    for (tag_t member : SKETCH_ask_geometry(s)) {
        // Reference curves are construction geometry and do not bound the hole, so counting them
        // would report overlaps where no material is cut.
        if (SKETCH_is_reference(member)) continue;
        switch (SKETCH_ask_curve_kind(member)) {
            case SKETCH_CURVE_LINE: {
                double a[3], b[3];
                SKETCH_ask_line(member, a, b);
                out.push_back({{a[0], a[1]}, {b[0], b[1]}});
                break;
            }
            case SKETCH_CURVE_ARC: {
                double c[3], r = 0, a0 = 0, a1 = 0;
                SKETCH_ask_arc(member, c, &r, &a0, &a1);
                // An arc that runs past the zero angle has its end below its start. From 3π/2 to
                // π/2 the end becomes 5π/2, which gives the intended sweep of π; without this the
                // chords would run backwards over the other half of the circle.
                if (a1 < a0) a1 += 2 * M_PI;
                const int n = 256;
                VentHolePoint2 last{c[0] + r * std::cos(a0), c[1] + r * std::sin(a0)};
                for (int i = 1; i <= n; ++i) {
                    const double t = a0 + (a1 - a0) * i / n;
                    const VentHolePoint2 next{c[0] + r * std::cos(t), c[1] + r * std::sin(t)};
                    out.push_back({last, next});
                    // Each chord starts at the very point where the one before ended, so no gap
                    // opens along the arc.
                    last = next;
                }
                break;
            }
            // Other curve kinds add no segments. A sketch made only of them yields an empty
            // outline, for which the overlap check returns without comparing anything.
            default:
                break;
        }
    }
    return out;
}

// Twice the signed area of the triangle o, a, b: positive when b lies left of the direction from o
// to a, zero when the three are in line. For (0,0), (1,0), (0,1) it is 1.
double VentHoleCross(const VentHolePoint2& o, const VentHolePoint2& a, const VentHolePoint2& b) {
    return (a.u - o.u) * (b.v - o.v) - (a.v - o.v) * (b.u - o.u);
}

double VentHolePointSegment(const VentHolePoint2& p, const VentHoleSegment& s) {
    const double du = s.b.u - s.a.u, dv = s.b.v - s.a.v, l2 = du * du + dv * dv;
    // t is the foot of the perpendicular as a fraction of the segment, and a segment of no length
    // uses its start. For (0,0) to (10,0), the point (3,4) gives t = 0.3 and distance 4, while
    // (13,4) gives 1.3, clamped to 1, and distance 5 to the end.
    double t = l2 > 0 ? ((p.u - s.a.u) * du + (p.v - s.a.v) * dv) / l2 : 0;
    t = std::max(0.0, std::min(1.0, t));
    return std::hypot(p.u - (s.a.u + t * du), p.v - (s.a.v + t * dv));
}

// Whether the segments cross or come within the tolerance of each other.
bool VentHoleSegmentsMeet(const VentHoleSegment& s, const VentHoleSegment& t, double tolerance) {
    const double d1 = VentHoleCross(s.a, s.b, t.a), d2 = VentHoleCross(s.a, s.b, t.b);
    const double d3 = VentHoleCross(t.a, t.b, s.a), d4 = VentHoleCross(t.a, t.b, s.b);
    // Strict signs find only a true crossing, where each segment's ends lie on opposite sides of
    // the other. The distances below cannot replace this: (0,0)-(10,0) and (5,-5)-(5,5) cross, yet
    // no end is nearer than 5 to the other segment. Touching and collinear segments give zeros
    // here and are left to the distances.
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    return VentHolePointSegment(s.a, t) <= tolerance || VentHolePointSegment(s.b, t) <= tolerance ||
           VentHolePointSegment(t.a, s) <= tolerance || VentHolePointSegment(t.b, s) <= tolerance;
}

// Whether the point lies inside the closed outline (crossings of a ray
// along +u).
bool VentHoleInside(const VentHolePoint2& p, const std::vector<VentHoleSegment>& outline) {
    // Each crossing flips the answer, so an odd number means inside. Comparing both ends with the
    // same strict test counts a corner shared by two segments once when the outline passes through
    // the ray's height there. It also skips horizontal segments, which would otherwise divide by
    // zero.
    bool inside = false;
    for (const VentHoleSegment& s : outline)
        if ((s.a.v > p.v) != (s.b.v > p.v) && p.u < s.a.u + (p.v - s.a.v) * (s.b.u - s.a.u) / (s.b.v - s.a.v))
            inside = !inside;
    return inside;
}

}  // namespace

// Call it with the number VentHoleFrames returned. It returns at once when no holes were wanted or
// some were placed; otherwise it runs the layout a second time just to choose which error to
// raise.
void VentHoleCheckSomePlaced(const VentHoleInputs& in, int placed) {
    if (in.numVents <= 0 || placed > 0) return;
    // A guide that gives a path on the faces places one hole at its start
    // whatever the offsets and limits: when even that finds no room, the
    // guide (as offset) does not run over the faces at all.
    VentHoleInputs fromStart;
    // Only the faces and the guide with its offset are copied. Start and end offsets stay 0 and
    // the trims stay null, so a failure of this probe can only come from the guide and the faces.
    // The spacing is positive because the layout may raise on one that is not.
    fromStart.faces = in.faces;
    fromStart.guide = in.guide;
    fromStart.guideOffset = in.guideOffset;
    fromStart.reverseGuideOffset = in.reverseGuideOffset;
    fromStart.numVents = 1;
    fromStart.spacing = 1.0;
    std::vector<double> origins, xs, ys;
    if (VentHoleFrames(fromStart, &origins, &xs, &ys) == 0)
        ERROR_raisef(kVentHoleCommonSource, __LINE__, kVentHoleGuideOffFaces,
                     "The guide, offset by %g, does not run over the placement faces: it lies beside them or on "
                     "another body, and no vent hole can be placed.",
                     in.guideOffset);
    ERROR_raisef(kVentHoleCommonSource, __LINE__, kVentHoleNonePlaced,
                 "None of the %d vent holes lies on the guide between its limits: the start offset (%g) or the "
                 "limits leave no room for a hole.",
                 in.numVents, in.startOffset);
}

void VentHoleCheckOverlap(tag_t sketch, const std::vector<double>& origins, const std::vector<double>& xAxes,
                          const std::vector<double>& yAxes) {
    const std::vector<VentHoleSegment> outline = VentHoleOutline(sketch);
    const std::size_t holes = origins.size() / 3;
    if (outline.empty() || holes < 2) return;
    const double tolerance = MODL_ask_distance_tolerance();
    // Only neighbours along the row are compared, so the work grows with the number of holes, not
    // its square. The bound is written i + 1 < holes because the body reads hole i + 1.
    for (std::size_t i = 0; i + 1 < holes; ++i) {
        // The next hole's outline in this hole's sketch coordinates.
        const double* o = &origins[3 * i];
        const double* x = &xAxes[3 * i];
        const double* y = &yAxes[3 * i];
        const double* o2 = &origins[3 * (i + 1)];
        const double* x2 = &xAxes[3 * (i + 1)];
        const double* y2 = &yAxes[3 * (i + 1)];
        auto moved = [&](const VentHolePoint2& p) {
            double w[3];
            // Takes a sketch point of the next hole to model space, then relative to this hole's
            // origin. The dot products below give its coordinates along this hole's axes, and any
            // part along Z is dropped. With equal axes and origins 100 apart along X, (20,0)
            // becomes (120,0).
            for (int k = 0; k < 3; ++k) w[k] = o2[k] + p.u * x2[k] + p.v * y2[k] - o[k];
            return VentHolePoint2{Kernel::Dot(w, x), Kernel::Dot(w, y)};
        };
        std::vector<VentHoleSegment> next;
        next.reserve(outline.size());
        for (const VentHoleSegment& s : outline) next.push_back({moved(s.a), moved(s.b)});
        // An outline lying wholly within the other crosses none of its segments, so the pairwise
        // test would miss it. One corner of each is enough: without a crossing, the rest of the
        // outline is on the same side.
        bool meet = VentHoleInside(next.front().a, outline) || VentHoleInside(outline.front().a, next);
        for (std::size_t a = 0; a < outline.size() && !meet; ++a)
            for (std::size_t b = 0; b < next.size() && !meet; ++b)
                meet = VentHoleSegmentsMeet(outline[a], next[b], tolerance);
        if (meet)
            ERROR_raisef(kVentHoleCommonSource, __LINE__, kVentHoleOverlap,
                         "Vent holes %zu and %zu of the %zu overlap: give fewer holes or a larger spacing.", i + 1,
                         i + 2, holes);
    }
}

void VentHoleCheckCutBody(const std::vector<tag_t>& extrudes, int holes, const std::vector<tag_t>& faces) {
    const tag_t body = faces.empty() ? NULL_TAG : TOPOL_ask_body(faces.front());
    if (!body) return;
    // A negative count is raised to 0 before the cast; as an unsigned number it would be huge and
    // select all the extrusions. With 5 extrusions and 3 holes, kept is 3 and the loop visits
    // indices 2 to 4.
    const std::size_t kept = std::min(extrudes.size(), static_cast<std::size_t>(std::max(holes, 0)));
    for (std::size_t i = extrudes.size() - kept; i < extrudes.size(); ++i) {
        FEATURE_RECORD* extrude = OlderFeatureRecordOf(extrudes[i]);
        if (!extrude || !EXTRUDE_is_sheet_extrusion(extrude)) continue;
        tag_t target = NULL_TAG;
        EXTRUDE_SHEET_ask_boolean(extrude, nullptr, nullptr, &target);
        if (target && target != body)
            ERROR_raisef(kVentHoleCommonSource, __LINE__, kVentHoleCutsOtherBody,
                         "The placement faces lie on body %u but the vent holes' cuts subtract from body %u: make new "
                         "vent holes for the faces of the other body.",
                         body, target);
    }
}

void VentHoleZ(const double x[3], const double y[3], double z[3]) {
    z[0] = x[1] * y[2] - x[2] * y[1];
    z[1] = x[2] * y[0] - x[0] * y[2];
    z[2] = x[0] * y[1] - x[1] * y[0];
}

VentHoleCut VentHoleCutAt(const std::vector<tag_t>& faces, tag_t sketch, const double origin[3], const double x[3],
                          const double y[3], bool quiet) {
    VentHoleCut cut;
    double z[3];
    VentHoleZ(x, y, z);
    // The face is chosen anew for the hole at hand, since a row may run over several faces and the
    // thickness is measured from this one.
    const tag_t face = STEEL_VENT_HOLES_find_face_closest_to_point(origin, static_cast<int>(faces.size()),
                                                                   faces.data());
    SHIP_VENT_HOLES_find_cut_thickness_and_offset(face, sketch, x, y, z, origin, quiet, &cut.thickness, &cut.offset,
                                                  &cut.body);
    return cut;
}

void VentHoleStampFaces(tag_t extrude, FEATURE_RECORD* sketchFeature, const double origin[3], const double x[3],
                        const double y[3]) {
    FEATURE_RECORD* record = OlderFeatureRecordOf(extrude);
    if (!record || !sketchFeature) return;
    const std::vector<tag_t> faces = FREC_ask_top_faces(record);
    if (faces.empty()) return;
    // The name is kept on the sketch feature or on its sketch.
    UString size;
    const tag_t feature = OM_ask_object_tag(sketchFeature);
    // The feature is asked first and its sketch only when that fails. If neither has the name, the
    // size is still stamped, as an empty text.
    if (!SHIP_UTILS_GetAttributeValue(feature, "SKETCH_NAME", &size))
        SHIP_UTILS_GetAttributeValue(SHIP_UTILS_get_sketch_rm_tag(feature), "SKETCH_NAME", &size);
    const std::string parameters = SHIP_LIBRARY_get_sketch_attrib_string(sketchFeature).str();
    const std::string type = CustomerDefault("PMAN_Ship_Feature_Identifier_Ventilation_Hole");
    // Six decimals a value, comma separated without spaces: (12.5, 0, 0) becomes
    // "12.500000,0.000000,0.000000".
    auto triple = [](const double v[3]) { return FormatC("%f,%f,%f", v[0], v[1], v[2]); };
    for (tag_t face : faces) {
        // A face tag without an object behind it is passed over, so the remaining faces still get
        // their attributes.
        if (!face || !OM::TAG_ask_pointer_of_tag(face)) continue;
        SHIP_UTILS_Set_Attr_Value_No_Update(face, "VUZ_INSERTPOINT", triple(origin).c_str());
        SHIP_UTILS_Set_Attr_Value_No_Update(face, "VUZ_INSERTXAXIS", triple(x).c_str());
        SHIP_UTILS_Set_Attr_Value_No_Update(face, "VUZ_INSERTYAXIS", triple(y).c_str());
        SHIP_UTILS_Set_Attr_Value_No_Update(face, "VUZ_TYPE", type.c_str());
        SHIP_UTILS_Set_Attr_Value_No_Update(face, "VUZ_SIZE", size.str().c_str());
        SHIP_UTILS_Set_Attr_Value_No_Update(face, "VUZ_PARAMETER", parameters.c_str());
    }
}

}  // namespace Ship
}  // namespace Vemo
