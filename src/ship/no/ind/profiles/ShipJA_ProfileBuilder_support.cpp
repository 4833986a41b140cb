// Guide chains, sections, library heights, face normals and expression
// copies of the older profile's builder.
#include <cmath>
#include <vector>

#include "ship/no/ind/ShipJA_SizeList_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Profile_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_geometry.h"
#include "ship/no/ind/profiles/ship_profile_builder_internal.h"
#include "ship/no/ind/rules/ship_library_internal.h"
#include "vemo/csys.h"
#include "vemo/curve_eval.h"
#include "vemo/datum.h"
#include "vemo/datum_csys.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/body_topology.h"
#include "vemo/kernel.h"
#include "vemo/known_errors.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/sc.h"
#include "vemo/sketch_feature.h"

namespace Vemo {
namespace Ship {

using Math::Point3;
using Math::Vector3;

namespace {

// The ends of a curve over its own interval.
bool curveEnds(tag_t curve, double start[3], double end[3]) {
    // False means the curve gave no evaluator, and start and end are then left untouched.
    EVC_p_t e = nullptr;
    if (EVC_initialize(curve, &e) != 0 || !e) return false;
    double lim[2], d[3];
    EVC_ask_curve_limits(e, lim);
    EVC_evaluate(e, 0, lim[0], start, d);
    EVC_evaluate(e, 0, lim[1], end, d);
    // The evaluator belongs to this call and has to be freed once both ends are read.
    EVC_free(e);
    return true;
}

}  // namespace

Vector3 ProfileAdd(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 ProfileScale(const Vector3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double ProfileDot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Right-handed: X cross Y gives Z, and swapping the arguments flips the result.
Vector3 ProfileCross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vector3 ProfileUnit(const Vector3& a) {
    const double l = std::sqrt(ProfileDot(a, a));
    // A vector shorter than 1e-12 comes back unchanged, so the result is not of unit length for a
    // zero input.
    return l > 1e-12 ? ProfileScale(a, 1 / l) : a;
}

// Makes a csys from an origin and two axes, which are passed on as given; callers that need unit
// axes have to run them through ProfileUnit first.
tag_t ProfileFrameAt(const Vector3& o, const Vector3& x, const Vector3& y) {
    const double od[3] = {o.x, o.y, o.z}, xd[3] = {x.x, x.y, x.z}, yd[3] = {y.x, y.y, y.z};
    const tag_t xform = XFORM_create_doubles(od, xd, yd, 1.0);
    const tag_t csys = CSYSTEM_xform_create(xform);
    // The transform serves only to make the csys and is deleted so that it doesn't stay in the
    // part.
    OM_delete_object(TAG_ask_pointer_of_tag(xform));
    return csys;
}

// Gives the datum plane the profile is placed on, or NULL_TAG if it is placed on faces or on
// nothing. Only the first rule and its first member are looked at, and the rule count is checked
// first because rule 0 must exist.
tag_t ProfilePlacementPlane(tag_t collector) {
    if (!collector || SC_ask_rule_count(collector) == 0) return NULL_TAG;
    if (SC_ask_rule_kind(collector, 0) == SC_RULE_DATUM_PLANES) {
        const std::vector<tag_t> planes = SC_ask_datum_planes(collector);
        return planes.empty() ? NULL_TAG : planes.front();
    }
    // A picked datum plane is stored as its reference, which names no face.
    if (SC_ask_rule_kind(collector, 0) != SC_RULE_REFERENCES) return NULL_TAG;
    const std::vector<tag_t> objects = SC_ask_stored_members(collector);
    tag_t plane = NULL_TAG;
    return !objects.empty() && DATUM_is_a_datum_fref(objects.front(), &plane) ? plane : NULL_TAG;
}

// Faces, datum planes and stored datum references all count. The last need their own loop, as a
// picked plane may show up in neither of the first two lists.
bool ProfileHasPlacement(tag_t collector) {
    if (!collector) return false;
    if (!SC_ask_faces(collector).empty() || !SC_ask_datum_planes(collector).empty()) return true;
    for (tag_t object : SC_ask_stored_members(collector))
        if (DATUM_is_a_datum_fref(object, nullptr)) return true;
    return false;
}

bool ProfileFacesArePlanar(tag_t collector) {
    // No placement at all and a datum plane both count as planar, so the curved-face path is taken
    // only when a real face asks for it.
    if (!ProfileHasPlacement(collector) || ProfilePlacementPlane(collector)) return true;
    for (tag_t f : SC_ask_faces(collector)) {
        tag_t k = TOPOL_ask_kernel_entity(f), surf = NULL_TAG;
        // A face without a kernel entity or surface can't be judged and doesn't make the answer
        // false.
        if (!k || QG_FACE_ask_surf(k, &surf) != 0 || !surf) continue;
        int kind = 0;
        // One face that isn't a plane is enough. Planar faces lying in different planes still
        // answer true.
        if (QG_ENTITY_ask_class(surf, &kind) == 0 && kind != QG_CLASS_plane) return false;
    }
    return true;
}

SC_section* ProfileBuilderNewSection() {
    const double d = MODL_ask_distance_tolerance();
    const tag_t s = SC_create_section();
    // The chaining tolerance is held just under the distance tolerance: 0.0095 for 0.01.
    SC_section_set_tolerances(s, 0.95 * d, d, MODL_ask_angle_tolerance());
    return static_cast<SC_section*>(TAG_ask_pointer_of_tag(s));
}

ShipJA::SizeList* ProfileBuilderSizeList(const std::vector<std::string>& names) {
    auto* list = static_cast<ShipJA::SizeList*>(OM_create_object(ShipJA::SizeListClassId));
    // The position in the vector becomes the index in the list, so the order of names is kept.
    for (std::size_t i = 0; i < names.size(); ++i) list->SetSize(static_cast<int>(i), names[i].c_str());
    return list;
}

// A missing expression reads as 0.
double ProfileBuilderValue(const EXP_expression* e) { return e ? EXP_ask_value_of_exp(e) : 0.0; }

// Evaluates the formula in the work part. An empty formula and one that fails both give 0, so a
// caller can't tell them from a true zero.
double ProfileBuilderValueOf(const std::string& formula) {
    double v = 0.0;
    if (formula.empty()) return 0.0;
    if (EXP_ask_value_of_exp_str(OM_ask_object_tag(CONTEXT_ask_work_part()), formula.c_str(), &v) != 0) return 0.0;
    return v;
}

std::vector<std::vector<tag_t>> ProfileBuilderChains(const SC_section* section) {
    std::vector<std::vector<tag_t>> out;
    if (!section) return out;
    // Empty chains are dropped, so callers may take the first and last curve of each chain without
    // a check.
    for (const std::vector<tag_t>& chain : SC_section_ask_output(OM_ask_object_tag(section)))
        if (!chain.empty()) out.push_back(chain);
    return out;
}

// A curve that can't be evaluated counts as no line.
bool ProfileBuilderIsLine(tag_t curve) {
    EVC_p_t e = nullptr;
    if (EVC_initialize(curve, &e) != 0 || !e) return false;
    int type = 0;
    EVC_ask_curve_type(e, &type);
    EVC_free(e);
    return type == EVC_CURVE_LINE;
}

double ProfileBuilderDistance(const double a[3], const double b[3]) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Walks the chain from curve to curve and checks that each one touches the free end of the last
// within the tolerance, whichever way it runs. An empty chain isn't connected; a single readable
// curve is.
bool ProfileBuilderChainConnected(const std::vector<tag_t>& chain, double tolerance) {
    if (chain.empty()) return false;
    double s0[3], e0[3];
    if (!curveEnds(chain.front(), s0, e0)) return false;
    // The free end the walk goes on from: the first member runs either way,
    // as its neighbour decides.
    double at[3] = {e0[0], e0[1], e0[2]};
    for (std::size_t i = 1; i < chain.size(); ++i) {
        double s[3], e[3];
        if (!curveEnds(chain[i], s, e)) return false;
        // The second curve may touch the first at its start, which means the first runs backwards.
        // With curves (10,0) to (0,0) and (10,0) to (20,0), the starts meet and the walk goes on
        // from (20,0).
        if (i == 1 && ProfileBuilderDistance(s0, s) <= tolerance) {
            std::copy(e, e + 3, at);
            continue;
        }
        if (i == 1 && ProfileBuilderDistance(s0, e) <= tolerance) {
            std::copy(s, s + 3, at);
            continue;
        }
        if (ProfileBuilderDistance(at, s) <= tolerance)
            std::copy(e, e + 3, at);
        else if (ProfileBuilderDistance(at, e) <= tolerance)
            std::copy(s, s + 3, at);
        else
            return false;
    }
    return true;
}

// Adds up the arc lengths; a curve that can't be evaluated or measured adds nothing, so the total
// may be short without any sign of it.
double ProfileBuilderChainLength(const std::vector<tag_t>& chain) {
    double total = 0.0;
    for (tag_t c : chain) {
        EVC_p_t e = nullptr;
        if (EVC_initialize(c, &e) != 0 || !e) continue;
        double lim[2], l = 0.0;
        EVC_ask_curve_limits(e, lim);
        if (EVC_ask_arc_length(e, lim[0], lim[1], &l) == 0) total += l;
        EVC_free(e);
    }
    return total;
}

// Finds the two outer ends of the chain whichever way its curves run. An empty chain, or a first
// or last curve that can't be read, leaves both ends at zero.
void ProfileBuilderChainEnds(const std::vector<tag_t>& chain, double start[3], double end[3]) {
    for (int i = 0; i < 3; ++i) start[i] = end[i] = 0.0;
    if (chain.empty()) return;
    double s0[3], e0[3], s1[3], e1[3];
    if (!curveEnds(chain.front(), s0, e0) || !curveEnds(chain.back(), s1, e1)) return;
    if (chain.size() == 1) {
        std::copy(s0, s0 + 3, start);
        std::copy(e1, e1 + 3, end);
        return;
    }
    // The first member's end away from the second, the last member's end
    // away from the one before it.
    double s2[3], e2[3], sp[3], ep[3];
    curveEnds(chain[1], s2, e2);
    curveEnds(chain[chain.size() - 2], sp, ep);
    // The end nearer to the neighbour is the inner one. A first curve (10,0) to (0,0) before
    // (10,0) to (20,0) has its start at distance 0 and its end at 10, so it runs backwards and the
    // chain starts at (0,0). A tie counts as forward.
    const bool firstForward = std::min(ProfileBuilderDistance(e0, s2), ProfileBuilderDistance(e0, e2)) <=
                              std::min(ProfileBuilderDistance(s0, s2), ProfileBuilderDistance(s0, e2));
    const bool lastForward = std::min(ProfileBuilderDistance(s1, sp), ProfileBuilderDistance(s1, ep)) <=
                             std::min(ProfileBuilderDistance(e1, sp), ProfileBuilderDistance(e1, ep));
    std::copy(firstForward ? s0 : e0, (firstForward ? s0 : e0) + 3, start);
    std::copy(lastForward ? e1 : s1, (lastForward ? e1 : s1) + 3, end);
}

void ProfileBuilderAddChain(tag_t section, const std::vector<tag_t>& chain) {
    // The whole chain goes in as one rule, with fixed tolerances much finer than those
    // ProfileBuilderNewSection sets.
    SC_section_add_curves_rule(section, chain, 1e-8, 1e-8, 1e-10, nullptr);
}

bool ProfileSectionExtents(const char* library, const char* name, double* minX, double* maxX, double* minY,
                           double* maxY) {
    *minX = 10000;
    *maxX = 0;
    *minY = 10000;
    *maxY = 0;
    Library::TemplateScope scope;
    OwnedValue owned;
    // On a record that can't be evaluated the outputs keep the starting values set above, so they
    // mean nothing when the answer is false.
    if (!Library::EvaluateRecord(library, name, owned)) return false;
    const ZRK_value_s* record = owned.Get();
    // The drawing items are the second entry of the record; a record without such a list still
    // answers true.
    const ZRK_list_s* items = record->payload.list ? record->payload.list->next : nullptr;
    const double t = MODL_ask_distance_tolerance();
    if (!items || !Library::IsList(&items->value)) return true;
    for (const ZRK_list_s* w = items->value.payload.list; w; w = w->next) {
        const ZRK_value_s* item = &w->value;
        if (!Library::IsList(item)) continue;
        std::vector<const ZRK_value_s*> f;
        for (const ZRK_list_s* e = item->payload.list; e; e = e->next) f.push_back(&e->value);
        // The number of entries tells the kinds apart: six make a line, any other count of five or
        // more is read as an arc.
        if (f.size() == 6) {
            // A line: its start point counts.
            double p[3];
            if (!Library::PointOf(f[1], p)) continue;
            if (p[0] > *maxX + t) *maxX = p[0];
            if (p[0] < *minX - t) *minX = p[0];
            if (p[1] > *maxY + t) *maxY = p[1];
            if (p[1] < *minY - t) *minY = p[1];
            continue;
        }
        // An arc: the extreme points of its circle it passes.
        double c[3];
        if (f.size() < 5 || !Library::IsNumber(f[1]) || !Library::IsNumber(f[2]) || !Library::IsNumber(f[3]) ||
            !Library::PointOf(f[4], c))
            continue;
        // Radius, start angle and end angle, the angles in degrees.
        const double r = Library::NumberOf(f[1]), a = Library::NumberOf(f[2]), b = Library::NumberOf(f[3]);
        // The start angle counts as passed, the end angle doesn't. An arc of radius 3 about (10,5)
        // from 90 to 270 passes 90 and 180, giving 8 as a candidate for maxY and 7 for minX, but
        // not 270.
        auto passes = [&](double angle) { return a < angle + t && angle + t < b; };
        // The point at angle 0 is reached only by an arc that runs on past 360, such as one from
        // 270 to 450.
        if (b > 360 + t && c[0] + r > *maxX + t) *maxX = c[0] + r;
        if (passes(180) && c[0] - r < *minX - t) *minX = c[0] - r;
        if (passes(90) && c[1] + r > *maxY + t) *maxY = c[1] + r;
        if (passes(270) && c[1] - r < *minY - t) *minY = c[1] - r;
    }
    return true;
}

// The height is the Y range of the section, and its smallest X goes out as the offset. Y from 0 to
// 120 and X from -10 give a height of 120 and an offset of -10.
double ProfileBuilderLibraryHeight(const char* library, const char* name, double* offset) {
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    // A section the library does not hold has no height; the caller's
    // offset stands.
    if (!ProfileSectionExtents(library, name, &minX, &maxX, &minY, &maxY)) return 0.0;
    *offset = minX;
    return maxY - minY;
}

// Gives the normal of the placement at the point: the datum plane's direction if there is one,
// otherwise the normal of the nearest face at its nearest place. Raises if there are no faces or
// none is found near the point.
Vector3 ProfileBuilderFaceNormal(tag_t collector, const Point3& point) {
    if (tag_t plane = ProfilePlacementPlane(collector)) {
        double d[3];
        if (DPLANE_ask_direction(plane, d)) return Vector3{d[0], d[1], d[2]};
    }
    std::vector<tag_t> faces;
    if (collector)
        for (tag_t f : SC_ask_faces(collector))
            if (tag_t k = TOPOL_ask_kernel_entity(f)) faces.push_back(k);
    if (faces.empty()) ERROR_raise(__FILE__, __LINE__, MODL_ERR_NO_PLACEMENT_FACE, "The profile has no placement face.");
    const double scale = PART_ask_kernel_scale(CONTEXT_ask_work_part());
    // The kernel works in its own units, so the point is scaled before the distance query.
    double at[3] = {point.x * scale, point.y * scale, point.z * scale};
    int result = 0;
    QG_range_array_1_t range{};
    QG_TOPOL_range_array_vector(static_cast<int>(faces.size()), faces.data(), at, nullptr, &result, &range);
    if (result != QG_range_result_found)
        ERROR_raise(__FILE__, __LINE__, MODL_ERR_NO_PLACEMENT_FACE, "No placement face is near the guide.");
    // The index refers to the faces vector passed in, which holds just the faces with a kernel
    // entity and so can't be matched against the collector's list.
    const tag_t face = faces[static_cast<std::size_t>(range.index)];
    tag_t surf = NULL_TAG;
    logical same = 1;
    QG_FACE_ask_oriented_surf(face, &surf, &same);
    double uv[2], p[3], n[3];
    // The query answers with a point on the face, while the normal is evaluated from surface
    // parameters, so the point is turned into u and v first.
    QG_SURF_parameterise_vector(surf, range.range.end.vector, uv);
    QG_SURF_eval_with_normal(surf, uv[0], uv[1], 0, 0, 0, p, n);
    const Vector3 normal{n[0], n[1], n[2]};
    // The surface may run against its face; the normal is then flipped so that it points the way
    // the face does.
    return same ? normal : Vector3{-n[0], -n[1], -n[2]};
}

// Makes a new system expression from the right-hand side of the given one, so a formula is copied
// as a formula and not as its value. It goes into the source's own part, or the work part if that
// has none, with the default unit of the source's measure. Null gives null.
EXP_expression* ProfileBuilderCopyExpression(const EXP_expression* e) {
    if (!e) return nullptr;
    PART_part* part = PART_ask_part_of_object(OM_ask_object_tag(e));
    if (!part) part = CONTEXT_ask_work_part();
    return EXP_create_sys_exp_with_units_all_errors(OM_ask_object_tag(part), EXP_ask_rhs(e),
                                                    UNIT_ask_default_unit_obj_for_measure(EXP_ask_unit_type(e)));
}

// Gives the profile its own copy of each expression below, so a later edit of one doesn't reach
// whoever else holds the original. An unset expression stays unset. A new expression member on the
// profile needs a line here too, or it stays shared.
void ProfileBuilderCopyExpressions(Profile* p) {
    p->SetFaceOffsetExpression(ProfileBuilderCopyExpression(p->GetFaceOffsetExpression()));
    p->SetAngleOfRotation(ProfileBuilderCopyExpression(p->GetAngleOfRotation()));
    p->SetGuideOffsetExpression(ProfileBuilderCopyExpression(p->GetGuideOffsetExpression()));
    p->SetPlateHeight(ProfileBuilderCopyExpression(p->GetPlateHeight()));
    p->SetPlateWidth(ProfileBuilderCopyExpression(p->GetPlateWidth()));
    p->SetStartTaperAngle(ProfileBuilderCopyExpression(p->GetStartTaperAngle()));
    p->SetStartTaperOffset(ProfileBuilderCopyExpression(p->GetStartTaperOffset()));
    p->SetEndTaperAngle(ProfileBuilderCopyExpression(p->GetEndTaperAngle()));
    p->SetEndTaperOffset(ProfileBuilderCopyExpression(p->GetEndTaperOffset()));
}

tag_t ProfileBuilderSketchOf(tag_t sketchFeature) {
    // No feature gives no sketch, so callers can pass an unset tag.
    return sketchFeature ? SKETCH_ask_sketch_of_feature(sketchFeature) : NULL_TAG;
}

}  // namespace Ship
}  // namespace Vemo
