// The split's cutting tools in the part that owns a body: a datum plane
// square to a profile's molding edge where the tool meets it, or a sheet
// extruded along a plate's molding-face normal from where the tool crosses
// the molding face. Every feature made here joins the split set of its trim.
#include "ship/no/ind/ShipJA_SplitProfilePlateBuilder_SchemaRegistrant.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "ship/no/ind/Ship_PlateParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Profile_SchemaRegistrant.h"
#include "ship/no/ind/Ship_StiffenerParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_StiffenerStock_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_faces.h"
#include "ship/no/ind/core/ship_utils_geometry.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/plates/ShipJA_SplitProfilePlateUtils.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/composite_curve.h"
#include "vemo/curve_eval.h"
#include "vemo/curve_length_feature.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/extrude_builder.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/intersection_curve.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/modeling_distance.h"
#include "vemo/link.h"
#include "vemo/update.h"
#include "vemo/display_state.h"
#include <cstdarg>
#include <cstdlib>
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/point_intersection.h"
#include "vemo/projected_curve.h"
#include "vemo/sc.h"
#include "vemo/sc_loop.h"
#include "vemo/sm.h"

namespace Vemo {
namespace ShipJA {

namespace {

const double kAngleTolerance = 0.5;  // degrees, for sections and extrusions
// In degrees, and applied only when the base-line and molding faces share no edge.
// FindMoldingSideFaces turns it into cos(10°), about 0.985, the value the dot product of two face
// normals has to exceed.
const double kMoldingSideAngle = 10.0;

// Host faces of the body carrying the face role.
std::vector<tag_t> SplitRoleFaces(tag_t body, const char* role) {
    // The set drops repeated faces and hands them over in tag order, so the order says nothing
    // about where the faces lie on the body. A body without the role gives an empty list, which
    // callers turn into a failure.
    std::set<tag_t> found =
        SHIP_UTILS_FindOrvoFacesUsingOrvoOrQgAttributes(body, "MK_TYPE", "RAREVIRE/MK_TYPE", role, false);
    return std::vector<tag_t>(found.begin(), found.end());
}

// Each edge of a face of the first list that a face of the second list
// also bounds (host edges; repeats stay).
std::vector<tag_t> AskCommonEdgesOfFaces(const std::vector<tag_t>& first, const std::vector<tag_t>& second) {
    // Each pair of faces is intersected on the kernel side and each edge mapped back to its host
    // object; a kernel edge without a host is dropped, since the point features need a host edge.
    // An empty result makes AskProfileMoldingEdges go on to its second search.
    std::vector<tag_t> edges;
    for (tag_t a : first)
        for (tag_t b : second)
            for (tag_t kernelEdge : Ship::Kernel::CommonEdges(Ship::Kernel::Of(a), Ship::Kernel::Of(b)))
                if (tag_t edge = Ship::Kernel::HostOf(kernelEdge)) edges.push_back(edge);
    return edges;
}

// Faces beside the base-line faces that lie against a molding face within
// the angle: where the base line and the molding line do not touch, these
// carry the molding edge.
std::vector<tag_t> FindMoldingSideFaces(const std::vector<tag_t>& molding, const std::vector<tag_t>& baseLine,
                                        double angle) {
    std::vector<tag_t> accepted;
    std::set<tag_t> acceptedSurfaces;
    // Lets molding faces that are equally near, but for rounding, still take part in the angle
    // test below.
    const double tolerance = MODL_ask_distance_tolerance();
    const double cosine = std::cos(angle * M_PI / 180.0);
    for (tag_t base : baseLine) {
        for (tag_t kernelEdge : Ship::Kernel::FaceEdges(Ship::Kernel::Of(base))) {
            // Steps across each edge of the base-line face to the faces on its other side. The
            // base-line face itself turns up here too and is thrown out by the test below,
            // together with other base-line faces and those accepted earlier.
            for (tag_t kernelFace : Ship::Kernel::EdgeFaces(kernelEdge)) {
                tag_t candidate = Ship::Kernel::HostOf(kernelFace);
                if (!candidate || std::find(baseLine.begin(), baseLine.end(), candidate) != baseLine.end() ||
                    std::find(accepted.begin(), accepted.end(), candidate) != accepted.end())
                    continue;
                tag_t surface = NULL_TAG;
                QG_FACE_ask_surf(kernelFace, &surface);
                // A face lying on the same kernel surface as an accepted one is taken without
                // measuring, so that a side split into several faces comes in whole even if some
                // pieces would fail the distance or angle test by themselves.
                if (surface && acceptedSurfaces.count(surface)) {
                    accepted.push_back(candidate);
                    continue;
                }
                // Nearest distance measured so far for this candidate, starting far above part
                // sizes so that the first molding face measured gets its angle test. With 3 as the
                // best so far, a molding face at 5 is passed over, while one at 3 again is still
                // tested.
                double best = 1e10;
                for (tag_t m : molding) {
                    double distance = 0, onCandidate[3], onMolding[3];
                    try {
                        MEASURE_ask_minimum_distance(candidate, m, &distance, onCandidate, onMolding);
                    } catch (Error::Exception& e) {
                        // A pair that cannot be measured counts as no match and the search goes on
                        // with the next molding face; the error has to be acknowledged because it
                        // ends here.
                        e.Acknowledge();
                        continue;
                    }
                    if (distance > best + tolerance) continue;
                    best = std::min(best, distance);
                    // Normals are taken at the two closest points rather than at some middle of
                    // the face, so that on curved faces the angle is compared where the faces come
                    // near each other.
                    double n1[3], n2[3];
                    SHIP_CUTOUT_get_face_normal_at_point(candidate, onCandidate, n1);
                    SHIP_CUTOUT_get_face_normal_at_point(m, onMolding, n2);
                    // The sign matters: faces pointing the same way within the angle pass, while
                    // opposite faces give about -1 and fail. The comparison with a cosine holds
                    // for normals of unit length.
                    if (Ship::Kernel::Dot(n1, n2) > cosine) {
                        accepted.push_back(candidate);
                        if (surface) acceptedSurfaces.insert(surface);
                        break;
                    }
                }
            }
        }
    }
    return accepted;
}

// The attribute has the compiler check the arguments against the format, as it does for printf.
std::string SplitFormatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string SplitFormatted(const char* format, ...) {
    // vsnprintf ends the text at 2047 characters without raising an error, so a formula put
    // together through this function has to stay below that length.
    char buffer[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// A plain number, as a formula reads it: digits with a point and exponent.
bool IsPlainNumber(const std::string& text) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtod stops at the first character that is no part of a number. For "12.5 " only the blank
    // is left and the text passes; for "2*p3" it stops at the star, so the text counts as a
    // formula.
    std::strtod(text.c_str(), &end);
    while (end && *end == ' ') ++end;
    return end && *end == '\0';
}

// Whether the host face has an inner loop (a hole).
bool HasHoles(tag_t face) {
    tag_t kernel = Ship::Kernel::Of(face);
    int n = 0;
    tag_t* loops = nullptr;
    // A nonzero return is a failure of the kernel call. A face without a kernel face, or whose
    // loops cannot be read, counts as having no holes and is then used as it is.
    if (!kernel || QG_FACE_ask_loops(kernel, &n, &loops)) return false;
    bool hole = false;
    for (int i = 0; i < n && !hole; ++i) {
        int type = 0;
        QG_LOOP_ask_type(loops[i], &type);
        hole = type == QG_LOOP_type_inner;
    }
    // The loop array was allocated by the kernel call and belongs to this function, so it is
    // released on the way out whether or not a hole was found.
    SM_free(loops);
    return hole;
}

// The box of the bodies' kernel bodies (part units).
bool AskBodiesBox(const std::vector<tag_t>& bodies, double low[3], double high[3]) {
    // The box starts inside out, low above high, so that the first body's values replace both. If
    // no body has a box it stays that way, which is why callers must check the result before using
    // it.
    for (int i = 0; i < 3; ++i) {
        low[i] = 1e16;
        high[i] = -1e16;
    }
    bool any = false;
    for (tag_t body : bodies) {
        QG_BOX_t box;
        tag_t kernel = SOLID_ask_kernel_body(body);
        // Bodies with no live kernel body, or whose box cannot be found, are left out instead of
        // failing the whole box.
        if (!Ship::Kernel::Alive(kernel) || QG_TOPOL_find_box(kernel, &box)) continue;
        // The kernel works in its own unit, so each coordinate is divided by the scale of the
        // body's part: with a scale of 0.001, a kernel value of 0.5 becomes 500 part units. The
        // first three coordinates are the low corner, the last three the high one.
        const double scale = PART_ask_kernel_scale(PART_ask_part_of_object(body));
        for (int i = 0; i < 3; ++i) {
            low[i] = std::min(low[i], box.coord[i] / scale);
            high[i] = std::max(high[i], box.coord[i + 3] / scale);
        }
        any = true;
    }
    return any;
}

// The extremes of the box corners projected onto the line through the
// point along the unit direction (signed distances from the point).
void ProjectBoxOntoLine(const double low[3], const double high[3], const double point[3], const double direction[3],
                        double* min, double* max) {
    // The three bits of the counter choose low or high for x, y and z: 5, binary 101, is high x,
    // low y, high z. The results only widen min and max, so the caller sets them to an inverted
    // range first and can gather several points into one range.
    for (int c = 0; c < 8; ++c) {
        const double corner[3] = {(c & 1) ? high[0] : low[0], (c & 2) ? high[1] : low[1], (c & 4) ? high[2] : low[2]};
        const double d[3] = {corner[0] - point[0], corner[1] - point[1], corner[2] - point[2]};
        // The dot product is a length only for a unit direction, so callers unitise theirs first.
        // A negative value lies behind the point.
        const double s = Ship::Kernel::Dot(d, direction);
        *min = std::min(*min, s);
        *max = std::max(*max, s);
    }
}

// The curve objects and edges of a section's output.
std::vector<tag_t> SectionCurves(tag_t section) {
    // Chains are laid end to end in section order; where one chain stops and the next begins is
    // lost, which does not matter for measuring distances.
    std::vector<tag_t> curves;
    for (const std::vector<tag_t>& chain : SC_section_ask_output(section))
        curves.insert(curves.end(), chain.begin(), chain.end());
    return curves;
}

// A formula pasted into another: in parentheses, so that it keeps its own
// precedence.
std::string Wrapped(const EXP_expression* exp) { return std::string("(") + EXP_ask_rhs(exp) + ")"; }

}  // namespace

// Finds the feature whose parameters describe the size of the body.
// CreateExtrudeDistanceExpressions tells profile, plate and stiffener apart by the class of the
// parameters found here.
FEATURE_RECORD* AskShipFeatureOfBody(tag_t body) {
    FEATURE_RECORD* record = Ship::GetRootFeatureOfBody(body);
    // A profile's body is built by one of its slave features: the profile
    // is the master up the slave chain.
    for (FEATURE_RECORD* r = record; r; r = FREC_ask_master_feature(r)) {
        FEATURE_PARMS* parms = r->GetParms();
        if (parms && OM::IsSubClass(parms->GetClassId(), Ship::ProfileClassId)) return r;
    }
    // With no profile up the chain, the body's root feature is the answer, as for plates and
    // stiffeners. It may be null, and callers test for that.
    return record;
}

// Also used with a datum plane in place of a face. Square normals, with a dot product of 0, still
// count as consistent; a normal left at zero length does not, and the trim then turns its kept
// side round.
bool CheckNormalConsistentForTwoFaces(tag_t a, tag_t b) {
    double na[3] = {0, 0, 0}, nb[3] = {0, 0, 0}, point[3];
    SHIP_CUTOUT_get_face_normal(a, na, point);
    SHIP_CUTOUT_get_face_normal(b, nb, point);
    if (Ship::Kernel::Length(na) == 0 || Ship::Kernel::Length(nb) == 0) return false;
    return Ship::Kernel::Dot(na, nb) >= 0;
}

// Tries the edges that base-line and molding faces share directly, then the edges between the base
// line and neighbouring faces that point like a molding face. A return of 0 means that at least
// one edge was found; a body lacking either role fails straight away.
int AskProfileMoldingEdges(tag_t body, std::vector<tag_t>* edges) {
    edges->clear();
    std::vector<tag_t> baseLine = SplitRoleFaces(body, "BASELINE"), molding = SplitRoleFaces(body, "MOLDINGLINE");
    if (baseLine.empty() || molding.empty()) return SPLIT_ERR_FAILED;
    *edges = AskCommonEdgesOfFaces(baseLine, molding);
    // The second search runs only on an empty first result, so side faces never mix with true
    // molding edges.
    if (edges->empty()) *edges = AskCommonEdgesOfFaces(baseLine, FindMoldingSideFaces(molding, baseLine, kMoldingSideAngle));
    return edges->empty() ? SPLIT_ERR_FAILED : 0;
}

// For an expression p5 with formula 20 the result is p5/(20); with formula 2*p3 and value 20 it is
// p5/20.000000. Both are 1 now and 1.5 once p5 becomes 30. The value must not be zero, which
// callers ensure with their tolerance test.
std::string ExtrudeDistanceRatio(const EXP_expression* exp) {
    // A ratio that is 1 now and follows later edits of the expression; a
    // denominator that is no plain number is its value, so that nothing the
    // user wrote changes precedence or divides by zero later.
    const std::string rhs = EXP_ask_rhs(exp);
    const std::string denominator =
        IsPlainNumber(rhs) ? "(" + rhs + ")" : SplitFormatted("%lf", EXP_ask_value_of_exp(exp));
    return std::string(EXP_ask_name(exp)) + "/" + denominator;
}

// Adds nothing now and follows the change later: an offset p7 of 5 gives +p7-(5), which is 0, and
// 3 once p7 is set to 8. Without the parentheses a formula such as a-b would be subtracted as
// -a-b. The leading plus lets the text be appended to a finished formula.
std::string ExtrudeDistanceOffset(const EXP_expression* exp) {
    return std::string("+") + EXP_ask_name(exp) + "-" + Wrapped(exp);
}

// Gives how far before and behind the section a sheet must run along the direction to pass the
// bodies' box. Distances are taken from several points on the section's curves and joined into one
// range, because an extrusion moves each point of the section by the same limits.
int AskExtrudeDistanceRange(const std::vector<tag_t>& bodies, tag_t section, const double direction[3], double* min,
                            double* max) {
    // The direction is copied because it is unitised here and the caller's array is to stay as
    // given.
    double low[3], high[3], d[3] = {direction[0], direction[1], direction[2]};
    // An empty body list also fails here, since it yields no box; that is what makes taking the
    // first body further down valid.
    if (!AskBodiesBox(bodies, low, high) || !Ship::Kernel::Unitise(d, 1e-10)) return SPLIT_ERR_FAILED;
    *min = 1e16;
    *max = -1e16;
    // Serves twice: curves no longer than this are skipped, and the margin at the end is scaled
    // from it. With a tolerance of 0.01 and a kernel scale of 0.001 the margin is 1.1 * 0.01 /
    // 0.001, or 11 part units at each end.
    const double tolerance = MODL_ask_distance_tolerance();
    bool any = false;
    for (tag_t curve : SectionCurves(section)) {
        EVC_p_t evaluator = nullptr;
        // A curve that gives no evaluator is passed over; the range fails only if no curve at all
        // could be measured.
        if (EVC_initialize(curve, &evaluator) || !evaluator) continue;
        double limits[2], length = 0;
        int type = 0;
        EVC_ask_curve_limits(evaluator, limits);
        EVC_ask_arc_length(evaluator, limits[0], limits[1], &length);
        EVC_ask_curve_type(evaluator, &type);
        if (length > tolerance) {
            // A line's extremes are at its ends; other curves are sampled.
            const int steps = type == EVC_CURVE_LINE ? 1 : 10;
            // A line gives its 2 end points, any other type 11 points spaced evenly in parameter.
            // Over limits 0 to 1 those are 0, 0.1 and so on up to 1.
            for (int j = 0; j <= steps; ++j) {
                double point[3];
                EVC_evaluate(evaluator, 0, limits[0] + j * (limits[1] - limits[0]) / steps, point, nullptr);
                ProjectBoxOntoLine(low, high, point, d, min, max);
                any = true;
            }
        }
        // Reached for curves that were too short as well, so that each evaluator opened above is
        // released.
        EVC_free(evaluator);
    }
    if (!any) return SPLIT_ERR_FAILED;
    // The sheet reaches past the bodies by 1.1 distance tolerances read as
    // metres of the kernel: far enough that a boolean with the kernel's
    // fuzzy tolerance never takes the sheet's edge for the body's face.
    const double margin = 1.1 * tolerance / PART_ask_kernel_scale(PART_ask_part_of_object(bodies.front()));
    *max += margin;
    *min -= margin;
    return 0;
}

// Writes the two limits as formulas instead of numbers, so that the sheet keeps reaching past the
// body when its size is edited. The plain numbers stand until a body's ship feature supplies size
// expressions; offsets are appended last and only when wanted.
int CreateExtrudeDistanceExpressions(const std::vector<tag_t>& bodies, tag_t section, const double direction[3],
                                     bool noOffsets, std::string* start, std::string* end) {
    double min = 0, max = 0;
    if (int code = AskExtrudeDistanceRange(bodies, section, direction, &min, &max)) return code;
    // The formulas run outward from the middle by the full range times the ratios, not by half of
    // it. For limits -10 and 30, mid is 10 and range 40: one ratio of 1 gives -30 and 50, two give
    // -70 and 90.
    const double mid = (max + min) / 2, range = max - min;
    *start = SplitFormatted("%lf", min);
    *end = SplitFormatted("%lf", max);
    const double tolerance = MODL_ask_distance_tolerance();
    // Keeps missing and near-zero sizes out of the ratios, where the value becomes a denominator.
    // Negative sizes pass, as the absolute value is tested.
    auto above = [tolerance](const EXP_expression* exp) {
        return exp && std::fabs(EXP_ask_value_of_exp(exp)) > tolerance;
    };
    // The last body with a ship feature decides.
    for (tag_t body : bodies) {
        FEATURE_RECORD* record = AskShipFeatureOfBody(body);
        FEATURE_PARMS* parms = record ? record->GetParms() : nullptr;
        if (!parms) continue;
        if (OM::IsSubClass(parms->GetClassId(), Ship::ProfileClassId)) {
            auto* profile = static_cast<Ship::Profile*>(parms);
            const EXP_expression* height = profile->GetPlateHeight();
            const EXP_expression* width = profile->GetPlateWidth();
            // Both sizes are needed because the formula adds their ratios; if either is missing,
            // the limits stay as they stand and this body's offsets are not added either.
            if (!above(height) || !above(width)) continue;
            const std::string ratios = ExtrudeDistanceRatio(height) + "+" + ExtrudeDistanceRatio(width);
            *end = SplitFormatted("%lf+%lf*(%s)", mid, range, ratios.c_str());
            *start = SplitFormatted("%lf-%lf*(%s)", mid, range, ratios.c_str());
            // Offsets go onto start and end alike, so a later edit shifts the whole sheet along
            // the direction and leaves its length alone. An offset going from 5 to 8 moves both
            // limits by 3.
            if (noOffsets) continue;
            for (const EXP_expression* offset : {profile->GetFaceOffsetExpression(), profile->GetGuideOffsetExpression()}) {
                if (!offset) continue;
                *end += ExtrudeDistanceOffset(offset);
                *start += ExtrudeDistanceOffset(offset);
            }
        } else if (OM::IsSubClass(parms->GetClassId(), Ship::PlateParmsClassId)) {
            auto* plate = static_cast<Ship::PlateParms*>(parms);
            const EXP_expression* thickness = plate->GetPlateStock() ? plate->GetPlateStock()->GetThickness() : nullptr;
            // With a single size, the fixed 1 in the plate formula takes the place of a second
            // ratio: the factor is 2 now, and even a plate made very thin later keeps at least one
            // full range on each side of the middle.
            if (!above(thickness)) continue;
            const std::string ratio = ExtrudeDistanceRatio(thickness);
            *end = SplitFormatted("%lf+%lf*(1+%s)", mid, range, ratio.c_str());
            *start = SplitFormatted("%lf-%lf*(1+%s)", mid, range, ratio.c_str());
            if (!noOffsets && plate->GetMoldFaceOffset()) {
                *end += ExtrudeDistanceOffset(plate->GetMoldFaceOffset());
                *start += ExtrudeDistanceOffset(plate->GetMoldFaceOffset());
            }
        } else if (OM::IsSubClass(parms->GetClassId(), Ship::StiffenerParmsClassId)) {
            auto* stiffener = static_cast<Ship::StiffenerParms*>(parms);
            Ship::StiffenerStock* stock = stiffener->GetStiffenerStock();
            const EXP_expression* height = stock ? stock->GetPlateHeight() : nullptr;
            Ship::PlateStock* plateStock = stock ? stock->GetPlateStockObject() : nullptr;
            bool sized = false;
            // A stiffener with a plate stock has a height and a thickness and uses two ratios like
            // a profile; without one, the height alone gives a single ratio.
            if (plateStock) {
                const EXP_expression* thickness = plateStock->GetThickness();
                if (above(height) && above(thickness)) {
                    const std::string ratios = ExtrudeDistanceRatio(height) + "+" + ExtrudeDistanceRatio(thickness);
                    *end = SplitFormatted("%lf+%lf*(%s)", mid, range, ratios.c_str());
                    *start = SplitFormatted("%lf-%lf*(%s)", mid, range, ratios.c_str());
                }
                sized = true;
            } else if (above(height)) {
                const std::string ratio = ExtrudeDistanceRatio(height);
                *end = SplitFormatted("%lf+%lf*(%s)", mid, range, ratio.c_str());
                *start = SplitFormatted("%lf-%lf*(%s)", mid, range, ratio.c_str());
                sized = true;
            }
            if (sized && !noOffsets) {
                for (const EXP_expression* offset : {stiffener->GetFaceOffset(), stiffener->GetPathOffset()}) {
                    if (!offset) continue;
                    *end += ExtrudeDistanceOffset(offset);
                    *start += ExtrudeDistanceOffset(offset);
                }
            }
        }
    }
    return 0;
}

// Fills one of the two lists with the picked tools as they exist in the part, never both. Objects
// of the other kind than the first one are skipped. Linked copies replace tools from elsewhere, so
// callers can build features on the results directly.
int SplitProfilePlateBuilder::GetToolFacesFromList(PART_part* part, std::vector<tag_t>* planes,
                                                   std::vector<tag_t>* faces) {
    planes->clear();
    faces->clear();
    std::vector<tag_t> picked = m_toolFaces ? m_toolFaces->GetObjects() : std::vector<tag_t>();
    if (picked.empty()) return SPLIT_ERR_FAILED;
    double origin[3], normal[3];
    // The first object decides between datum planes and faces.
    const bool datum = DPLANE_ask(AskProtoTypeOfOcc(picked.front()), origin, normal);
    for (tag_t object : picked) {
        tag_t prototype = AskProtoTypeOfOcc(object);
        // Tools of another part come in through links that place them where
        // they lie in the assembly.
        if (datum && DPLANE_ask(prototype, origin, normal)) {
            // A datum of another part is replaced by its linked copy; one already in this part is
            // used as picked.
            if (PART_ask_part_of_object(prototype) != part)
                if (int code = LinkDatumIntoPart(part, SplitSourceOcc(object), &prototype)) return code;
            planes->push_back(prototype);
        } else if (!datum && Ship::Kernel::Of(prototype)) {
            if (PART_ask_part_of_object(prototype) != part) {
                FEATURE_RECORD* link = nullptr;
                tag_t xform = NULL_TAG;
                // The transform has to exist before the link, because the linked face is placed by
                // it.
                int code = LinkTransformForSplit(SplitSourceOcc(object), part, &xform);
                if (!code) code = FERREL_create_linked_face(part, prototype, xform, &link);
                if (code) {
                    // The link feature that was to use the transform was not made, so the
                    // transform is logged for deletion rather than left behind in the part.
                    if (xform) UPDATE_log_object_to_delete(xform);
                    return code;
                }
                AddToGroupFeatureData(OM_ask_object_tag(link));
                // The link has a body of its own, and its faces stand in for the picked face from
                // here on. Kernel faces without a host object are dropped.
                for (tag_t face : Ship::Kernel::BodyFaces(FREC_ask_kernel_body(link)))
                    if (tag_t host = Ship::Kernel::HostOf(face)) faces->push_back(host);
            } else {
                faces->push_back(prototype);
            }
        }
    }
    return planes->empty() && faces->empty() ? SPLIT_ERR_FAILED : 0;
}

// For curves the call succeeds with both lists empty, so a caller must look at the tool option
// before it takes the first plane or face.
int SplitProfilePlateBuilder::GetPlaneToolsInPart(PART_part* part, std::vector<tag_t>* planes,
                                                  std::vector<tag_t>* faces) {
    planes->clear();
    faces->clear();
    if (m_toolOption == JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_ToolOptionType_Plane)
        return GetToolFacesFromList(part, planes, faces);
    // The new plane is built in the given part and handed over like a picked datum, so the callers
    // need no case of their own for it.
    if (m_toolOption == JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_ToolOptionType_NewPlane) {
        tag_t plane = NULL_TAG;
        if (int code = CreateDatumFromNewPlaneOrExistedDatum(part, &plane)) return code;
        planes->push_back(plane);
        return 0;
    }
    // Curves give no planes; any other option is none.
    return m_toolOption == JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_ToolOptionType_Extrude ? 0 : SPLIT_ERR_FAILED;
}

// The first list may hold datum planes as well as faces, since CreateOrthogonalDatumForProfile
// passes whichever of the two the tool gave.
int SplitProfilePlateBuilder::CreateIntersectionPointbyFacesAndCurves(PART_part* part, const std::vector<tag_t>& faces,
                                                                      const std::vector<tag_t>& curves, tag_t* point,
                                                                      tag_t* face, tag_t* curve) {
    return CreateIntersectionPoint(part, faces, curves, true, point, face, curve);
}

int SplitProfilePlateBuilder::CreateIntersectionPointByCurves(PART_part* part, const std::vector<tag_t>& curves1,
                                                              const std::vector<tag_t>& curves2, tag_t* point,
                                                              tag_t* curve1, tag_t* curve2) {
    return CreateIntersectionPoint(part, curves1, curves2, false, point, curve1, curve2);
}

// The first pair, outer list first, that meets gives the point; a pair that
// does not is passed over.
int SplitProfilePlateBuilder::CreateIntersectionPoint(PART_part* part, const std::vector<tag_t>& first,
                                                      const std::vector<tag_t>& second, bool surfaces, tag_t* point,
                                                      tag_t* face, tag_t* curve) {
    // With tools f1, f2 and edges e1, e2 the order is f1-e1, f1-e2, f2-e1, f2-e2, and the first
    // success ends it. The order of the lists therefore decides which point is used when several
    // exist. The pair that met is returned too, since the caller needs the edge to find its faces.
    for (tag_t f : first) {
        for (tag_t c : second) {
            try {
                CM_part* cm = PART_ask_cm_part_of_part_p(part);
                // A failed creation throws instead of returning a code, which is why each attempt
                // sits inside its own try block.
                FEATURE_RECORD* record = surfaces ? POINT_create_surface_curve(cm, f, c) : POINT_create_two_curves(cm, f, c);
                AddToGroupFeatureData(OM_ask_object_tag(record));
                *point = POINTX_ask_point(record);
                *face = f;
                *curve = c;
                return 0;
            } catch (Error::Exception& e) {
                // Errors that must reach the caller go on from here; the rest are read as a pair
                // that does not meet. Without this test such an error would be hidden as a missing
                // intersection.
                if (ERROR_should_be_reraised(e.askCode(), e.askKind())) throw;
                e.Acknowledge();
            }
        }
    }
    return SPLIT_ERR_FAILED;
}

// The cross product of the two face normals gives the plane's normal. For normals (0,0,1) and
// (0,1,0) it is (-1,0,0), the direction of their common edge. Swapping the faces flips the sign,
// so the trim compares the datum with the tool afterwards to choose the kept side.
int SplitProfilePlateBuilder::CreateOrthogonalDatumPlaneThrougPoint(PART_part* part, tag_t point, tag_t face1,
                                                                    tag_t face2, tag_t* datum) {
    double at[3];
    if (!part || !point || !face1 || !face2 || !POINT_ask(point, at)) return SPLIT_ERR_FAILED;
    double n1[3] = {0, 0, 0}, n2[3] = {0, 0, 0}, normal[3];
    // Normals are asked at the point itself, because on a curved face they differ from place to
    // place and the plane must be square to the edge right here.
    SHIP_CUTOUT_get_face_normal_at_point(face1, at, n1);
    SHIP_CUTOUT_get_face_normal_at_point(face2, at, n2);
    // Square to both faces: along the edge between them.
    Ship::Kernel::Cross(n1, n2, normal);
    // Faces that run parallel at the point, such as two tangent ones, give a zero cross product
    // and no usable direction, so the call fails here.
    if (!Ship::Kernel::Unitise(normal, 1e-10)) return SPLIT_ERR_FAILED;
    FEATURE_RECORD* record = DPLANE_create_point_direction(PART_ask_cm_part_of_part_p(part), point, normal);
    AddToGroupFeatureData(OM_ask_object_tag(record));
    *datum = DPLANE_ask_point_direction_plane(record);
    return 0;
}

// A datum plane square to the profile's molding edge where the tool meets
// it; `reference` is the tool face the kept side is measured against.
int SplitProfilePlateBuilder::CreateOrthogonalDatumForProfile(PART_part* part, tag_t body, tag_t* datum,
                                                              tag_t* reference) {
    *datum = *reference = NULL_TAG;
    std::vector<tag_t> planes, faces;
    if (int code = GetPlaneToolsInPart(part, &planes, &faces)) return code;
    // Edges of the profile that the tool is to be crossed with. The list is not empty once the
    // call succeeds.
    std::vector<tag_t> edges;
    if (int code = AskProfileMoldingEdges(body, &edges)) return code;
    tag_t point = NULL_TAG, face = NULL_TAG, edge = NULL_TAG;
    if (m_toolOption == JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_ToolOptionType_Extrude) {
        // The curves projected along the vector onto the base line meet the
        // molding edge; no face to measure the kept side against.
        std::vector<tag_t> curves, projected;
        double direction[3];
        if (int code = GetToolCurvesFromList(part, &curves, direction)) return code;
        // Projecting brings the curves onto the faces that the molding edges bound, so that curve
        // and edge can meet in a point even when the picked curves lie away from the profile.
        if (int code = CreateProjectCurvesAlongVectorInWorkPart(SplitRoleFaces(body, "BASELINE"), direction, curves,
                                                                &projected))
            return code;
        if (int code = CreateIntersectionPointByCurves(part, projected, edges, &point, &face, &edge)) return code;
    } else {
        // One of the two lists is filled at this point, because an empty result has already failed
        // for the plane and face options; taking the first tool is therefore valid.
        const std::vector<tag_t>& tools = planes.empty() ? faces : planes;
        *reference = tools.front();
        if (int code = CreateIntersectionPointbyFacesAndCurves(part, tools, edges, &point, &face, &edge)) return code;
    }
    std::vector<tag_t> edgeFaces;
    for (tag_t kernelFace : Ship::Kernel::EdgeFaces(Ship::Kernel::Of(edge)))
        if (tag_t host = Ship::Kernel::HostOf(kernelFace)) edgeFaces.push_back(host);
    // Two faces are needed to fix the edge's direction. An edge with a face on one side only, or
    // whose faces have no host objects, cannot carry the datum.
    if (edgeFaces.size() < 2) return SPLIT_ERR_FAILED;
    return CreateOrthogonalDatumPlaneThrougPoint(part, point, edgeFaces[0], edgeFaces[1], datum);
}

// Crosses the faces with the tool and returns the curve feature. Datum planes take precedence over
// tool faces when both lists are filled. Success means the feature has at least one curve, which
// CreateExtrudeAlongMoldingFaceNormal depends on.
int SplitProfilePlateBuilder::CreateIntersectionCurveFeatureInWorkPart(const std::vector<tag_t>& faces,
                                                                       const std::vector<tag_t>& planes,
                                                                       const std::vector<tag_t>& toolFaces,
                                                                       FEATURE_RECORD** feature) {
    *feature = nullptr;
    if (faces.empty() || (planes.empty() && toolFaces.empty())) return SPLIT_ERR_FAILED;
    std::vector<tag_t> firstFaces, secondFaces;
    // A hole in a face would break the crossing curve into pieces, and the sheet extruded from it
    // would have a gap. Datum planes have no holes, so the tool side is treated only when it
    // consists of faces.
    if (DeleteHolesByExtractFacesInWorkPart(faces, &firstFaces)) return SPLIT_ERR_FAILED;
    if (planes.empty() && DeleteHolesByExtractFacesInWorkPart(toolFaces, &secondFaces)) return SPLIT_ERR_FAILED;
    tag_t first = SC_create_face_collector(), second = SC_create_face_collector();
    SC_add_faces_rule(first, firstFaces);
    if (!planes.empty())
        SC_add_datum_planes_rule(second, planes);
    else
        SC_add_faces_rule(second, secondFaces);
    *feature = ICURVE_create(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), first, second,
                             MODL_ask_distance_tolerance(), true);
    // Recorded before the curves are checked, so that a feature that turned out empty still
    // belongs to the split set.
    AddToGroupFeatureData(OM_ask_object_tag(*feature));
    return ICURVE_ask_curves(*feature).empty() ? SPLIT_ERR_FAILED : 0;
}

// Returns the faces in their given order, with each holed one replaced by the faces of a linked
// copy without holes. Faces that have none are passed through untouched, which avoids a needless
// link feature.
int SplitProfilePlateBuilder::DeleteHolesByExtractFacesInWorkPart(const std::vector<tag_t>& faces,
                                                                  std::vector<tag_t>* filled) {
    filled->clear();
    PART_part* work = CONTEXT_ask_work_part();
    if (faces.empty() || !work) return SPLIT_ERR_FAILED;
    for (tag_t face : faces) {
        if (!HasHoles(face)) {
            filled->push_back(face);
            continue;
        }
        FEATURE_RECORD* link = nullptr;
        if (int code = FERREL_create_linked_face_without_holes(work, face, NULL_TAG, &link)) return code;
        AddToGroupFeatureData(OM_ask_object_tag(link));
        tag_t sheet = FREC_ask_body(link);
        // The filled copy is only a helper for the intersection, so its sheet is hidden from the
        // display.
        if (sheet) DISP_blank(sheet);
        for (tag_t kernelFace : Ship::Kernel::BodyFaces(FREC_ask_kernel_body(link)))
            if (tag_t host = Ship::Kernel::HostOf(kernelFace)) filled->push_back(host);
    }
    return filled->empty() ? SPLIT_ERR_FAILED : 0;
}

// The feature is created with zero extensions first, because its own curves are needed to measure
// how far each end must run; the lengths are then set by an edit. Without the extension, a tool
// curve ending inside the body would give a sheet that does not cut right through.
int SplitProfilePlateBuilder::CreateCurveLengthFeatureInWorkPart(tag_t body, tag_t section, FEATURE_RECORD** feature) {
    *feature = CURVELENGTH_create_feature(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), section, "0", "0");
    AddToGroupFeatureData(OM_ask_object_tag(*feature));
    // Each end runs on past the body's box along its tangent.
    std::vector<tag_t> curves = CURVELENGTH_ask_curves(*feature);
    double low[3], high[3];
    if (curves.empty() || !AskBodiesBox({body}, low, high)) return SPLIT_ERR_FAILED;
    double extension[2] = {0, 0};
    // Pass 0 looks at the start of the first curve, pass 1 at the end of the last one, so the
    // feature's curves have to come in chain order.
    for (int end = 0; end < 2; ++end) {
        EVC_p_t evaluator = nullptr;
        if (EVC_initialize(end ? curves.back() : curves.front(), &evaluator) || !evaluator) return SPLIT_ERR_FAILED;
        double limits[2], point[3], tangent[3];
        EVC_ask_curve_limits(evaluator, limits);
        EVC_evaluate(evaluator, 1, limits[end], point, tangent);
        EVC_free(evaluator);
        if (!end)
            for (double& t : tangent) t = -t;  // outward at the start
        // A vanishing tangent gives no direction to extend along, so the call fails rather than
        // guess one.
        if (!Ship::Kernel::Unitise(tangent, 1e-10)) return SPLIT_ERR_FAILED;
        double min = 1e16, max = -1e16;
        ProjectBoxOntoLine(low, high, point, tangent, &min, &max);
        // Takes the farther of the two box extremes, whichever side of the end it lies on, plus
        // one percent. Extremes of -40 and 120 give 1.01 * 120 = 121.2, enough to leave the box
        // from that end.
        extension[end] = 1.01 * std::max(std::fabs(min), std::fabs(max));
    }
    const double tolerance = MODL_ask_distance_tolerance();
    // An end whose extension is within tolerance keeps "0", and if both are, the edit and the
    // update are skipped altogether.
    if (extension[0] > tolerance || extension[1] > tolerance) {
        const std::string start = extension[0] > tolerance ? SplitFormatted("%lf", extension[0]) : "0";
        const std::string end = extension[1] > tolerance ? SplitFormatted("%lf", extension[1]) : "0";
        CURVELENGTH_edit_feature(*feature, start.c_str(), end.c_str());
        // The edit takes effect through the update, and it has to run before the caller builds a
        // section from the feature's curves.
        UPDATE_do_update();
    }
    return 0;
}

// Both takes and gives the section: the one passed in may be replaced by a section of lengthened
// curves, and the caller must extrude that one. The section must exist already, and the distances
// are measured last because they depend on the final curves.
int SplitProfilePlateBuilder::GetExtrudeSectionAndDistances(PART_part* part, const std::vector<tag_t>& bodies,
                                                            const double direction[3], tag_t* section,
                                                            std::string* start, std::string* end) {
    if (!part || bodies.empty() || !*section) return SPLIT_ERR_FAILED;
    // The option decides two things: whether an open section is lengthened, and, as the noOffsets
    // argument below, whether the offset expressions stay out of the limits.
    const bool perpendicular =
        m_splitDirectionOption == JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_SplitDirectionOptionType_PerpendicularToMoldingFace;
    if (perpendicular) {
        // An open chain is lengthened past the body, so that the sheet cuts
        // it through; a closed loop needs nothing.
        bool closed = false;
        // A single closed loop is enough to leave the whole section as it is.
        for (const SC_loop& loop : SC_loop::AskLoops(*section)) closed = closed || loop.IsClosed();
        if (!closed) {
            FEATURE_RECORD* lengthened = nullptr;
            // The extension is measured on the first body alone, while the extrude distances below
            // take in all bodies.
            if (int code = CreateCurveLengthFeatureInWorkPart(bodies.front(), *section, &lengthened)) return code;
            *section = CreateCurveSectionByFeature(lengthened);
        }
    }
    return CreateExtrudeDistanceExpressions(bodies, *section, direction, perpendicular, start, end);
}

// The rule names the feature rather than its single curves. The chaining distance is kept just
// under the modelling tolerance, at 0.95 of it, the same proportion used for the extrusion itself.
tag_t SplitProfilePlateBuilder::CreateCurveSectionByFeature(FEATURE_RECORD* feature) {
    const double tolerance = MODL_ask_distance_tolerance();
    tag_t section = SC_create_section();
    SC_section_add_feature_curves_rule(section, OM_ask_object_tag(feature), 0.95 * tolerance, tolerance,
                                       kAngleTolerance);
    return section;
}

// Turns a section and two limit formulas into a hidden sheet feature. On failure the feature
// pointer stays null and nothing joins the split set; errors that must go further are thrown on
// once the builder is released.
int SplitProfilePlateBuilder::CreateExtrudeFeature(PART_part* part, tag_t section, const double direction[3],
                                                   const std::string& start, const std::string& end,
                                                   FEATURE_RECORD** feature) {
    *feature = nullptr;
    const double tolerance = MODL_ask_distance_tolerance();
    ExtrudeBuilder* builder =
        ExtrudeBuilder::Create(PART_ask_cm_part_of_part_p(part), tolerance, kAngleTolerance, 0.95 * tolerance);
    int code = 0;
    try {
        tag_t directionObject = NULL_TAG;
        {
            // The direction object has to be created in the partition of the part that holds the
            // extrusion. The inner block ends the scope as soon as that is done, so the builder's
            // own work is not affected by it.
            OM::PartitionScope scope(PART_ask_partition(part));
            directionObject = DIRR_create(direction);
        }
        builder->SetSection(section);
        builder->SetDirection(directionObject);
        // The first limit reaches the far side, the second the near one.
        builder->SetEndLimit(end.c_str());
        builder->SetStartLimit(start.c_str());
        *feature = FREC_ask_frec_of_object(JAX_commit_builder(builder));
    } catch (Error::Exception& e) {
        if (ERROR_should_be_reraised(e.askCode(), e.askKind())) {
            // The throw leaves the function before the common release below, so the builder is
            // destroyed here first.
            JAX_destroy_builder(builder);
            throw;
        }
        e.Acknowledge();
        code = SPLIT_ERR_FAILED;
    }
    // Releases the builder after success and after an acknowledged failure; the committed feature
    // lives on without it.
    JAX_destroy_builder(builder);
    if (code || !*feature) return SPLIT_ERR_FAILED;
    AddToGroupFeatureData(OM_ask_object_tag(*feature));
    // The sheets serve as cutting tools and are not part of the model the user wants to see, so
    // they are hidden.
    for (tag_t body : EXTRUDE_SHEET_ask_bodies(*feature)) DISP_blank(body);
    return 0;
}

// A sheet extruded along the plate's molding-face normal from where the tool
// crosses the molding face; `reference` is the tool face the kept side is
// measured against.
int SplitProfilePlateBuilder::CreateExtrudeAlongMoldingFaceNormal(PART_part* part, tag_t body,
                                                                  FEATURE_RECORD** extrude, tag_t* reference) {
    *extrude = nullptr;
    *reference = NULL_TAG;
    std::vector<tag_t> planes, faces;
    if (int code = GetPlaneToolsInPart(part, &planes, &faces)) return code;
    // Here the molding faces themselves are needed, not their edges as for a profile: they are
    // crossed with the tool and supply the direction of the extrusion.
    std::vector<tag_t> molding = SplitRoleFaces(body, "MOLDINGLINE");
    if (molding.empty()) return SPLIT_ERR_FAILED;
    // The curves on the molding faces the sheet starts from: where the tool
    // crosses them, or the tool curves projected onto them (no face then to
    // measure the kept side against).
    FEATURE_RECORD* curveFeature = nullptr;
    std::vector<tag_t> curves;
    if (m_toolOption == JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_ToolOptionType_Extrude) {
        std::vector<tag_t> toolCurves;
        double direction[3];
        if (int code = GetToolCurvesFromList(part, &toolCurves, direction)) return code;
        if (int code = CreateProjectCurvesAlongVectorInWorkPart(molding, direction, toolCurves, &curves)) return code;
        // Taking the first curve is valid because the projection fails when it yields none. The
        // feature is needed so that the section can be built from it below, as in the plane and
        // face case.
        curveFeature = CM_ask_feature_of_curve(curves.front());
    } else {
        *reference = planes.empty() ? faces.front() : planes.front();
        if (int code = CreateIntersectionCurveFeatureInWorkPart(molding, planes, faces, &curveFeature)) return code;
        curves = ICURVE_ask_curves(curveFeature);
    }
    if (!curveFeature || curves.empty()) return SPLIT_ERR_FAILED;
    // The normal of the molding face nearest the middle of the first curve.
    double middle[3];
    // The middle of the curve stands for the whole cut when a direction has to be chosen for
    // molding faces that may be curved or several.
    if (!MODL_ask_curve_mid_point(curves.front(), middle)) return SPLIT_ERR_FAILED;
    // A single molding face needs no measuring. With several, the closest to the middle point
    // wins, and of two equally close ones the earlier in the list. A face whose distance cannot be
    // found is passed over.
    tag_t nearest = molding.size() == 1 ? molding.front() : NULL_TAG;
    double best = 1e10;
    for (std::size_t i = 0; molding.size() > 1 && i < molding.size(); ++i) {
        double distance = 0;
        if (MODL_ask_distance_to_point(molding[i], middle, &distance) && distance < best) {
            best = distance;
            nearest = molding[i];
        }
    }
    if (!nearest) return SPLIT_ERR_FAILED;
    double normal[3] = {0, 0, 0};
    // Asked at the middle of the curve, so that on a curved plate the sheet stands square to the
    // molding face where the cut runs.
    SHIP_CUTOUT_get_face_normal_at_point(nearest, middle, normal);
    if (!Ship::Kernel::Unitise(normal, 1e-10)) return SPLIT_ERR_FAILED;
    tag_t section = CreateCurveSectionByFeature(curveFeature);
    std::string start, end;
    // The section may come back replaced by a lengthened one, so the extrusion must use the
    // variable as it is after this call.
    if (int code = GetExtrudeSectionAndDistances(part, {body}, normal, &section, &start, &end)) return code;
    return CreateExtrudeFeature(part, section, normal, start, end, extrude);
}

// Supplies the picked curves as they exist in the part, together with the direction of the picked
// vector converted by ToolInTrimPart. Both an empty pick and a vector without a direction fail
// before anything is created.
int SplitProfilePlateBuilder::GetToolCurvesFromList(PART_part* part, std::vector<tag_t>* curves,
                                                    double direction[3]) {
    curves->clear();
    std::vector<tag_t> picked = m_toolCurves ? m_toolCurves->GetObjects() : std::vector<tag_t>();
    double given[3];
    if (picked.empty() || !DIRR_ask_direction(m_toolVector, given)) return SPLIT_ERR_FAILED;
    ToolInTrimPart(given, false, direction);
    std::vector<tag_t> prototypes;
    // Picks may be occurrences in an assembly; their prototypes are what the part test and the
    // composite curve work on.
    for (tag_t object : picked) prototypes.push_back(AskProtoTypeOfOcc(object));
    // The first object decides where the curves live; curves of another part
    // come in through a composite curve that follows them.
    if (PART_ask_part_of_object(prototypes.front()) == part) {
        *curves = prototypes;
        return 0;
    }
    FEATURE_RECORD* link = CCURVE_create(PART_ask_cm_part_of_part_p(part), prototypes, true);
    // The link joins the split set before its curves are checked, as the other helper features
    // here do.
    AddToGroupFeatureData(OM_ask_object_tag(link));
    *curves = CCURVE_ask_curves(link);
    return curves->empty() ? SPLIT_ERR_FAILED : 0;
}

int SplitProfilePlateBuilder::CreateProjectCurvesAlongVectorInWorkPart(const std::vector<tag_t>& faces,
                                                                       const double direction[3],
                                                                       const std::vector<tag_t>& curves,
                                                                       std::vector<tag_t>* projected) {
    projected->clear();
    // The feature is made in the current work part, not in a part named by the caller.
    PART_part* work = CONTEXT_ask_work_part();
    if (faces.empty() || curves.empty() || !work) return SPLIT_ERR_FAILED;
    FEATURE_RECORD* feature = PROJCURVE_create(PART_ask_cm_part_of_part_p(work), curves, faces, direction);
    AddToGroupFeatureData(OM_ask_object_tag(feature));
    *projected = PROJCURVE_ask_curves(feature);
    // Curves that miss the faces give an empty result and count as a failure, so after success
    // callers may take the first curve without a check.
    return projected->empty() ? SPLIT_ERR_FAILED : 0;
}

// Builds the cutting sheet straight from the picked curves along the picked vector, with no
// molding face involved: curves, section, distances, extrusion, then a collector over the faces.
// It stays null if any step fails.
int SplitProfilePlateBuilder::CreateToolFacesCollectorForExtrude(PART_part* part, const std::vector<tag_t>& bodies,
                                                                 tag_t* collector) {
    *collector = NULL_TAG;
    std::vector<tag_t> curves;
    double direction[3];
    if (int code = GetToolCurvesFromList(part, &curves, direction)) return code;
    const double tolerance = MODL_ask_distance_tolerance();
    tag_t section = NULL_TAG;
    {
        // Like the direction of an extrusion, the section must be created in the partition of the
        // part; adding the curves can follow outside the scope.
        OM::PartitionScope scope(PART_ask_partition(part));
        section = SC_create_section();
    }
    SC_section_add_curves_rule(section, curves, 0.95 * tolerance, tolerance, kAngleTolerance, nullptr);
    std::string start, end;
    if (int code = GetExtrudeSectionAndDistances(part, bodies, direction, &section, &start, &end)) return code;
    FEATURE_RECORD* extrude = nullptr;
    if (int code = CreateExtrudeFeature(part, section, direction, start, end, &extrude)) return code;
    std::vector<tag_t> sheets = EXTRUDE_SHEET_ask_bodies(extrude);
    if (sheets.empty()) return SPLIT_ERR_FAILED;
    *collector = SC_create_face_collector();
    // All faces of each sheet go in, since separate chains of curves may give several sheets that
    // cut together.
    for (tag_t sheet : sheets) SC_add_body_faces_rule(*collector, sheet);
    return 0;
}

// Chooses the tool by the kind of body: a datum plane square to the molding edge for a profile, a
// sheet along the molding-face normal for a plate. TrimInPart gets the choice as a callback that
// fills in collector, tool type and kept side; any other body fails.
int SplitProfilePlateBuilder::TrimSolidBodyAlongDefaultDirection(PART_part* part, tag_t partOcc, tag_t body,
                                                                  bool reverse) {
    if (!part || !body) return SPLIT_ERR_FAILED;
    return TrimInPart(part, partOcc, {body}, reverse, [&](tag_t* collector, int* toolType, bool* reversed) {
        tag_t reference = NULL_TAG;
        if (IsProfileSolidBody(body)) {
            tag_t datum = NULL_TAG;
            // With curves as the tool the reference comes back null, and the kept side then stays
            // as it was handed in. Otherwise a datum facing against the tool flips it: the sign of
            // its normal depends only on the order of the edge's two faces.
            if (int code = CreateOrthogonalDatumForProfile(part, body, &datum, &reference)) return code;
            // The kept side is measured against the tool's normal.
            if (reference && !CheckNormalConsistentForTwoFaces(datum, reference)) *reversed = !*reversed;
            *collector = SC_create_face_collector();
            SC_add_datum_planes_rule(*collector, {datum});
            *toolType = kSplitToolDatum;
            return 0;
        }
        // The casts keep the lambda's deduced return type at int, which all its return statements
        // must agree on.
        if (!IsPlateSolidBody(body)) return static_cast<int>(SPLIT_ERR_FAILED);
        FEATURE_RECORD* extrude = nullptr;
        if (int code = CreateExtrudeAlongMoldingFaceNormal(part, body, &extrude, &reference)) return code;
        std::vector<tag_t> sheets = EXTRUDE_SHEET_ask_bodies(extrude);
        if (sheets.empty()) return static_cast<int>(SPLIT_ERR_FAILED);
        // The first sheet alone becomes the tool, and its first face stands for the direction of
        // the whole sheet in the comparison with the tool face.
        std::vector<tag_t> faces = Ship::Kernel::BodyFaces(SOLID_ask_kernel_body(sheets.front()));
        tag_t first = faces.empty() ? NULL_TAG : Ship::Kernel::HostOf(faces.front());
        // Turning the side round here makes the result follow the picked tool rather than the way
        // the sheet happened to be built: with opposite normals, a reverse of false becomes true.
        // If either face is missing, the side is left alone.
        if (reference && first && !CheckNormalConsistentForTwoFaces(reference, first)) *reversed = !*reversed;
        *collector = SC_create_face_collector();
        SC_add_body_faces_rule(*collector, sheets.front());
        *toolType = kSplitToolFaces;
        return 0;
    });
}

}  // namespace ShipJA
}  // namespace Vemo
