// Lengths of profile solids.
#include "ship/no/ind/profiles/Ship_ProfileUtilities.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "ship/no/ind/core/ship_body_classification.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_extremes.h"
#include "ship/no/ind/core/ship_utils_geometry.h"
#include "ship/no/ind/core/ship_utils_faces.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/marking/ShipCurve_utils.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/curve_edges.h"
#include "vemo/curve_eval.h"
#include "vemo/curve_join.h"
#include "vemo/die_utils.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/feature_curves.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace {

namespace K = Vemo::Ship::Kernel;
using Vemo::Ship::Units::KernelToPart;
using Vemo::Ship::Units::PartToKernel;

// Measures profile solids and curves, builds guide curves for profiles, and finds end cuts,
// crossed grid frames and bodies for marking. Most body queries go from an occurrence to its
// prototype, then to host faces or the kernel body, and pick faces by attributes. The length and
// guide curve each have a preferred method based on the marked faces and a fallback that needs
// less. Curves and kernel entities made on the way are kept in small holders that delete them, so
// a result must be taken out or turned into a host curve before its holder goes. Conversions
// between kernel and part units sit at the calls that cross over.
const char* const kProfileUtilitiesSource = "Ship_ProfileUtilities.cpp";
const double kUtilitiesEps = 1e-10;
const int kNoClosestPoint = 690026;
const int kDegenerateShipAxes = 670333;
// This is the one code ShipProfile_CreateGuideCurve answers with its fallback, the base-line edge.
// Raising another code while walking the end cuts ends the whole call.
const int kNoGuideInput = 671342;
const int kNoGuideCurve = 670939;
// Frames and guide curves of profiles lie on this layer, out of the range
// users can show.
const int kGuideLayer = 257;
// Edges run on smoothly when their tangents meet within 15 degrees.
const double kSmoothAngle = 0.26179938779914924;

// The moulding faces and the base-line faces of a profile, kernel faces in
// the body's order; a face marked both counts as moulding.
struct RoleFaces {
    std::vector<tag_t> molding, baseLine;
};

// Codes of the kernel failures that end the split of a body's faces.
const int kSplitSharedEdges = 674026;
// Either code only tells SHIP_UTILS_GetProfileLength that the split failed; it then measures by
// the longest smooth edge chain.
const int kSplitFaceEdges = 670178;

// The curve of an edge, or of its first fin for an edge without one.
tag_t CurveOfEdge(tag_t edge) {
    // The tag stays null when neither the edge nor its first fin has a curve, so callers must test
    // it.
    tag_t curve = NULL_TAG;
    QG_EDGE_ask_curve(edge, &curve);
    if (!curve) {
        const std::vector<tag_t> fins = K::List(QG_EDGE_ask_fins, edge);
        if (!fins.empty()) QG_FIN_ask_curve(fins[0], &curve);
    }
    return curve;
}

// Sorts the faces of the body by role: 0, or the code of the kernel failure
// that ended the split.
int SplitFacesByMoldingAndBaseLine(tag_t body, tag_t kernelBody, RoleFaces* out) {
    // The inner handlers turn failures of the two edge searches into their own codes; this outer
    // one catches the rest, such as a failed attribute search.
    try {
        const std::set<tag_t> molding =
            SHIP_UTILS_FindQgFacesUsingOrvoOrQgAttributes(body, "MK_TYPE", "RAREVIRE/MK_TYPE", "MOLDINGLINE", false);
        const std::set<tag_t> baseLine =
            SHIP_UTILS_FindQgFacesUsingOrvoOrQgAttributes(body, "MK_TYPE", "RAREVIRE/MK_TYPE", "BASELINE", false);
        const std::vector<tag_t> faces = K::BodyFaces(kernelBody);
        for (tag_t f : faces) {
            // Moulding is tested first, so a face carrying both marks never reaches the base-line
            // list.
            if (molding.count(f))
                out->molding.push_back(f);
            else if (baseLine.count(f))
                out->baseLine.push_back(f);
        }
        // With one role missing there is no meeting line to extend. This still counts as success,
        // so the caller has to check both lists for being empty.
        if (out->molding.empty() || out->baseLine.empty()) return 0;
        // Faces that continue the base line beyond a split of its edge: they
        // have an edge on one of the curves where moulding and base line meet.
        std::set<tag_t> curves;
        try {
            for (tag_t m : out->molding)
                for (tag_t l : out->baseLine)
                    for (tag_t e : K::CommonEdges(m, l))
                        if (const tag_t curve = CurveOfEdge(e)) curves.insert(curve);
        } catch (Vemo::Error::Exception& e) {
            e.Acknowledge();
            return kSplitSharedEdges;
        }
        // Faces that already have a role are skipped below, which keeps a moulding face out of the
        // base-line list although it lies on the same curves.
        std::set<tag_t> assigned(out->molding.begin(), out->molding.end());
        assigned.insert(out->baseLine.begin(), out->baseLine.end());
        try {
            for (tag_t f : faces) {
                if (assigned.count(f)) continue;
                for (tag_t e : K::FaceEdges(f)) {
                    tag_t curve = NULL_TAG;
                    QG_EDGE_ask_curve(e, &curve);
                    if (curve && curves.count(curve)) {
                        out->baseLine.push_back(f);
                        // One matching edge is enough; going on could add the face twice.
                        break;
                    }
                }
            }
        } catch (Vemo::Error::Exception& e) {
            e.Acknowledge();
            return kSplitFaceEdges;
        }
    } catch (Vemo::Error::Exception& e) {
        e.Acknowledge();
        // An exception may carry code 0, which would read as success here, so it is replaced by a
        // nonzero code.
        return e.askCode() ? e.askCode() : kSplitFaceEdges;
    }
    return 0;
}

// The leading 0.0 keeps the result from going below zero.
double LargestBoxExtent(tag_t kernelBody) {
    double extents[3];
    SHIP_UTILS_ask_nabox_extents(kernelBody, extents);
    return std::max({0.0, extents[0], extents[1], extents[2]});
}

// Raises the host's code of a curve service that failed.
void Check(int code, int line) {
    // The caller passes its own line, so that the raised error points at the failed call and not
    // at this helper.
    if (code) ERROR_raise(kProfileUtilitiesSource, line, code, nullptr);
}

void DeleteCurve(tag_t curve) {
    // Null and dead tags are passed over, so a curve that something else has already removed does
    // no harm.
    if (curve && OBJ_is_alive(curve)) OM_delete_object(TAG_ask_pointer_of_tag(curve));
}

// Puts a curve made on the way to sleep and leaves it to the next update.
void RetireCurve(tag_t curve) {
    if (!curve || !OBJ_is_alive(curve)) return;
    // The curve stays alive but asleep until the next update, unlike with DeleteCurve, which
    // removes it at once.
    RM_set_sleep_state(curve, 1);
    UPDATE_log_object_to_delete(curve);
}

// Host curves made on the way, deleted when the holder goes unless taken.
struct Pieces {
    std::vector<tag_t> curves;
    Pieces() = default;
    // Two holders of the same tags would both delete them, so copying is ruled out.
    Pieces(const Pieces&) = delete;
    Pieces& operator=(const Pieces&) = delete;
    ~Pieces() {
        for (tag_t c : curves) DeleteCurve(c);
    }
    // Gives up ownership without deleting. A curve that is to be returned must be taken first, or
    // the destructor deletes it on the way out.
    void Take(tag_t curve) { curves.erase(std::remove(curves.begin(), curves.end(), curve), curves.end()); }
};

double CurveLength(tag_t curve) {
    double length = 0;
    Check(ZAZUVO_UTILS_length(1, &curve, &length), __LINE__);
    return length;
}

// The two ends of a curve and its unit tangents there, along the curve
// (part units).
struct CurveEnds {
    double start[3], end[3], startTangent[3], endTangent[3];
};

// The tangents come as first derivatives at the two limits and both point from start to end.
// Callers unitise them and have to allow for one of zero length.
CurveEnds EndsOf(tag_t curve) {
    EVC_p_t evaluator = nullptr;
    Check(EVC_initialize(curve, &evaluator), __LINE__);
    CurveEnds ends{};
    double limits[2] = {0, 0};
    EVC_ask_curve_limits(evaluator, limits);
    EVC_evaluate(evaluator, 1, limits[0], ends.start, ends.startTangent);
    EVC_evaluate(evaluator, 1, limits[1], ends.end, ends.endTangent);
    EVC_free(evaluator);
    return ends;
}

double Distance2(const double a[3], const double b[3]) {
    double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return K::Dot(d, d);
}

// What the entity reaches beyond the two ends of the curve (part units).
double AskEntityOverhangAtCurveEnds(tag_t entity, tag_t curve) {
    // Example: a straight curve runs from x = 0 to x = 100 and the body from x = -5 to x = 103.
    // The low extreme along the start tangent gives 5, the high one along the end tangent gives 3,
    // so the overhang is 8.
    CurveEnds c = EndsOf(curve);
    double overhang = 0;
    // An end whose tangent has no length has no direction to search in and adds nothing.
    if (K::Unitise(c.startTangent, kUtilitiesEps)) {
        double x[3];
        Vemo::Ship::SHIP_UTILS_FindEntityExtreme(entity, true, c.startTangent, x);
        const double d[3] = {x[0] - c.start[0], x[1] - c.start[1], x[2] - c.start[2]};
        const double s = -K::Dot(d, c.startTangent);
        // An entity that stops short of the curve's end gives a negative value, which is ignored
        // so that it can't shorten the length.
        if (s > kUtilitiesEps) overhang += s;
    }
    if (K::Unitise(c.endTangent, kUtilitiesEps)) {
        double y[3];
        Vemo::Ship::SHIP_UTILS_FindEntityExtreme(entity, false, c.endTangent, y);
        const double d[3] = {y[0] - c.end[0], y[1] - c.end[1], y[2] - c.end[2]};
        const double e = K::Dot(d, c.endTangent);
        if (e > kUtilitiesEps) overhang += e;
    }
    return overhang;
}

// One curve of the work part along the edges (host edges): the curves of
// the edges sorted into the chains they make, each chain combined into one
// curve, the longest chain then joined with the others, nearest first,
// across straight lines bridging the gaps. A piece that cannot be bridged or
// joined is left out. Raises the host's code when the edges give no curve.
tag_t JoinEdgesIntoCurve(const std::vector<tag_t>& edges, const double tolerances[2]) {
    // Each separate, combined, bridging and joined curve is put in this holder, so a raise at any
    // step still deletes them all. Only the result is taken out.
    Pieces pieces;
    Check(CURVE_create_from_edges(static_cast<int>(edges.size()), edges.data(), CURVE_EDGES_SEPARATE, tolerances,
                                  &pieces.curves),
          __LINE__);
    if (pieces.curves.size() == 1) {
        const tag_t only = pieces.curves[0];
        pieces.Take(only);
        return only;
    }
    std::vector<std::vector<tag_t>> chains;
    Check(CURVE_sort_into_chains(static_cast<int>(pieces.curves.size()), pieces.curves.data(), tolerances[0], &chains),
          __LINE__);
    std::vector<tag_t> chainCurves;
    for (const std::vector<tag_t>& chain : chains) {
        // A chain of one curve is used as it is. It is already in the holder and must not be added
        // again.
        tag_t combined = chain[0];
        if (chain.size() > 1) {
            Check(CURVE_combine_curves(static_cast<int>(chain.size()), chain.data(), CURVE_COMBINE_JOIN, tolerances[0],
                                       &combined),
                  __LINE__);
            pieces.curves.push_back(combined);
        }
        chainCurves.push_back(combined);
    }
    std::size_t longest = 0;
    std::vector<double> lengths;
    for (std::size_t i = 0; i < chainCurves.size(); ++i) {
        lengths.push_back(CurveLength(chainCurves[i]));
        // The strict comparison keeps the first of several equally long chains.
        if (lengths[i] > lengths[longest]) longest = i;
    }
    tag_t result = chainCurves[longest];
    chainCurves.erase(chainCurves.begin() + static_cast<std::ptrdiff_t>(longest));
    while (!chainCurves.empty()) {
        // The ends are asked anew in each round, because a successful join has moved at least one
        // of them.
        const CurveEnds r = EndsOf(result);
        std::size_t best = 0;
        const double* from = r.start;
        const double* to = nullptr;
        double bestDistance = 0;
        std::vector<CurveEnds> ends;
        // All ends are collected before pointers into this vector are kept. Adding to it later
        // could move its storage and leave the chosen end dangling.
        for (tag_t c : chainCurves) ends.push_back(EndsOf(c));
        for (std::size_t i = 0; i < chainCurves.size(); ++i)
            for (const double* at : {r.start, r.end})
                for (const double* other : {ends[i].start, ends[i].end}) {
                    // These are squared distances: gaps of 2 and 3 compare as 4 and 9. That gives
                    // the same order as the true distances without a square root.
                    const double d = Distance2(at, other);
                    // A null end marks the first candidate. After that a pair must be nearer by
                    // more than the small margin, so near ties keep the pair found first.
                    if (!to || d < bestDistance - kUtilitiesEps) {
                        bestDistance = d;
                        best = i;
                        from = at;
                        to = other;
                    }
                }
        const tag_t next = chainCurves[best];
        // The piece leaves the list before bridging is tried. Each round thus shortens the list,
        // and the loop ends even when no piece can be joined.
        chainCurves.erase(chainCurves.begin() + static_cast<std::ptrdiff_t>(best));
        tag_t line = NULL_TAG;
        try {
            line = CURVE_create_line(from, to);
        } catch (Vemo::Error::Exception& e) {
            // Nothing to bridge with: the piece is left out.
            e.Acknowledge();
            continue;
        }
        pieces.curves.push_back(line);
        const tag_t parts[3] = {result, line, next};
        tag_t joined = NULL_TAG;
        // A failed combination leaves the result as it was. The bridging line and the piece stay
        // in the holder and are deleted at the end.
        if (CURVE_combine_curves(3, parts, CURVE_COMBINE_JOIN, tolerances[0], &joined) == 0) {
            pieces.curves.push_back(joined);
            result = joined;
        }
    }
    pieces.Take(result);
    return result;
}

// The length along the edges where the moulding faces meet the base-line
// faces, with what the body reaches beyond their ends.
double AskLengthByMoldingEdges(tag_t body, const RoleFaces& roles, const double tolerances[2]) {
    // The set drops repeats, so an edge found through more than one pair of faces is measured
    // once. Its order is that of the tags and not of the line; JoinEdgesIntoCurve does the sorting
    // into chains.
    std::set<tag_t> shared;
    for (tag_t m : roles.molding)
        for (tag_t l : roles.baseLine)
            for (tag_t e : K::CommonEdges(m, l)) shared.insert(e);
    std::vector<tag_t> edges;
    for (tag_t e : shared) edges.push_back(TOPOL_ask_object_of_kernel(e));
    // The holder deletes the measuring curve on return, and also when one of the two measurements
    // raises.
    Pieces line;
    line.curves.push_back(JoinEdgesIntoCurve(edges, tolerances));
    return CurveLength(line.curves[0]) + AskEntityOverhangAtCurveEnds(body, line.curves[0]);
}

// The length of the body's longest chain of edges running on within 15
// degrees, with what the body reaches beyond its ends.
double AskLengthByLongestSmoothEdgeChain(tag_t body, tag_t kernelBody, const double tolerances[2]) {
    double precision = 0;
    Check(MODL_ask_max_edge_precision(body, &precision), __LINE__);
    // The tolerance must not be finer than the body's least precise edge. With 0.01 asked and an
    // edge precision of 0.05, the curves are made with 0.055.
    const double pair[2] = {1.1 * std::max(tolerances[0], precision), tolerances[1]};
    const std::vector<tag_t> edges = K::BodyEdges(kernelBody);
    std::set<tag_t> used;
    tag_t longest = NULL_TAG;
    double longestLength = 0;
    for (tag_t seed : edges) {
        // Members of an earlier chain would only give that same chain again.
        if (used.count(seed)) continue;
        tag_t curve = NULL_TAG;
        int code = 0;
        // When all other edges are used up, the seed can have no unused neighbour, so its curve is
        // made directly without a search.
        if (used.size() + 1 == edges.size()) {
            used.insert(seed);
            code = CURVE_create_from_edge(TOPOL_ask_object_of_kernel(seed), pair, &curve);
        } else {
            std::vector<tag_t> chain;
            for (tag_t e : K::List(QG_EDGE_find_g1_edges, seed, kSmoothAngle)) {
                used.insert(e);
                chain.push_back(TOPOL_ask_object_of_kernel(e));
            }
            std::vector<tag_t> made;
            code = CURVE_create_from_edges(static_cast<int>(chain.size()), chain.data(), CURVE_EDGES_JOINED, pair, &made);
            if (!made.empty()) curve = made[0];
        }
        if (code) {
            DeleteCurve(curve);
            // A failed curve ends the search but not the measurement: the longest chain found so
            // far still gives the length.
            break;
        }
        const double length = CurveLength(curve);
        if (!longest || length > longestLength) {
            // The curve that has been beaten is no longer needed. In the first round the tag is
            // null, which RetireCurve passes over.
            RetireCurve(longest);
            longest = curve;
            longestLength = length;
        } else {
            RetireCurve(curve);
        }
    }
    if (!longest) return 0;
    double length = 0;
    try {
        length = longestLength + AskEntityOverhangAtCurveEnds(body, longest);
    } catch (...) {
        // No holder owns this curve, so it is retired here before the error goes on to the caller.
        RetireCurve(longest);
        throw;
    }
    RetireCurve(longest);
    return length;
}

}  // namespace

namespace Vemo {
namespace Ship {

// Tries three ways in turn: the largest box extent when the moulding faces and the base-line faces
// are each flat in one box, the line where the two roles meet, or else the longest smooth edge
// chain. Returns 0 for anything that is not a visible solid body, for missing tolerances, and
// after a failure, which is reported and not raised.
double SHIP_UTILS_GetProfileLength(tag_t body, const double tolerances[2]) {
    const tag_t prototype = K::Prototype(body);
    if (!tolerances || !prototype || !OBJ_is_alive(prototype)) return 0;
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(prototype, &type, &subtype);
    // A blanked prototype counts as having no length, just like an object that is no solid body.
    if (type != OBJ_TYPE_SOLID_BODY || subtype != OBJ_SUBTYPE_BODY || DISP_is_blanked(prototype)) return 0;
    const tag_t kernelBody = TOPOL_ask_kernel_entity(prototype);
    if (K::ClassOf(kernelBody) != QG_CLASS_body) return 0;
    double length = 0;
    try {
        int kind = 0;
        QG_BODY_ask_type(kernelBody, &kind);
        if (kind != QG_BODY_type_solid) return 0;
        RoleFaces roles;
        const int split = SplitFacesByMoldingAndBaseLine(prototype, kernelBody, &roles);
        // A failed split may leave the lists partly filled, so its code is checked before the
        // lists are trusted.
        if (split == 0 && !roles.molding.empty() && !roles.baseLine.empty()) {
            // The flatness tests take kernel units, while the tolerances handed to the other two
            // methods stay in part units.
            const double tolerance = tolerances[0] * PartToKernel();
            if (SHIP_UTILS_are_flat_in_one_box(roles.molding, tolerance) &&
                SHIP_UTILS_are_flat_in_one_box(roles.baseLine, tolerance))
                length = LargestBoxExtent(kernelBody);
            else
                length = AskLengthByMoldingEdges(prototype, roles, tolerances);
        } else {
            length = AskLengthByLongestSmoothEdgeChain(prototype, kernelBody, tolerances);
        }
    } catch (Vemo::Error::Exception& e) {
        // The length is assigned only when a measurement has finished, so after a failure it is
        // still 0.
        e.SetLocation(kProfileUtilitiesSource, __LINE__);
        ERROR_report(e);
    }
    return length;
}

}  // namespace Ship
}  // namespace Vemo

namespace {

// A curve over a part of its parameter range.
struct Span {
    tag_t curve = NULL_TAG;
    QG_INTERVAL_t interval{};
};

// The edge's curve and the interval the edge takes of it.
Span EdgeSpan(tag_t edge) {
    Span s;
    // Only the curve and the interval are asked for. The curve belongs to the body, so a span made
    // here must not be deleted; the curve is null for an edge without its own.
    QG_EDGE_ask_geometry(edge, 1, &s.curve, nullptr, nullptr, &s.interval, nullptr);
    return s;
}

// Deletes the kernel entity it holds when it goes.
struct KernelTemp {
    tag_t tag = NULL_TAG;
    KernelTemp() = default;
    KernelTemp(const KernelTemp&) = delete;
    KernelTemp& operator=(const KernelTemp&) = delete;
    ~KernelTemp() {
        if (tag) QG_ENTITY_delete(1, &tag);
    }
};

// A free kernel copy of a curve object over its interval; false (nothing
// made) for a tag that is no curve, any other failure raised.
bool KernelCopyOfCurve(tag_t curve, KernelTemp* copy) {
    // A false result lets callers leave their output at zero. On success the copy belongs to the
    // caller's holder, which deletes it.
    if (!curve || !OBJ_is_alive(curve)) return false;
    const int code =
        INT__get_wq_curve_from_curve(curve, MODL_ask_distance_tolerance() * PartToKernel(), &copy->tag);
    if (code == MODL_ERR_NO_EVALUATOR) return false;
    if (code) ERROR_raise(kProfileUtilitiesSource, __LINE__, code, nullptr);
    return true;
}

void UtilitiesSub(const double a[3], const double b[3], double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}

// The point of the kernel curve closest to the line through the point along
// the direction (part units), and its distance to the line (kernel units).
void FindCurvePointClosestToLine(tag_t curve, const double point[3], const double direction[3], double closest[3],
                                 double* distance) {
    double unit[3] = {direction[0], direction[1], direction[2]};
    K::Unitise(unit, MODL_ask_distance_tolerance());
    double location[3];
    Vemo::Ship::Units::ToKernel(point, location);
    KernelTemp line;
    QG_LINE_create(location, unit, &line.tag);
    int result = 0;
    QG_range_2_t range{};
    // The curve is passed first, so the first end of the range is the point on the curve and the
    // second the one on the line. Without limits, the whole curve and the endless line are
    // searched.
    QG_GEOM_range(curve, line.tag, nullptr, &result, &range);
    if (result != QG_range_result_found)
        ERROR_raisef(kProfileUtilitiesSource, __LINE__, kNoClosestPoint,
                     "In %s: Cannot find closest point to line: %d.", kProfileUtilitiesSource, kNoClosestPoint);
    Vemo::Ship::Units::ToPart(range.ends[0].vector, closest);
    *distance = range.distance;
}

std::string HostString(tag_t object, const char* title) {
    Vemo::Attr::UserAttribute a;
    // A missing attribute gives the same empty string as an empty one, so callers can't tell them
    // apart.
    if (!Vemo::Attr::GetUserAttribute(object, title, Vemo::Attr::TYPE_STRING, &a)) return std::string();
    return a.value.GetString().str();
}

std::string UtilitiesCustomerDefault(const char* key) {
    std::string value;
    // A setting that can't be read leaves the text empty. Where the setting names a feature,
    // callers test for that before comparing, because faces without the attribute also read as
    // empty.
    Vemo::Ship::ReadCustomerDefault(key, &value);
    return value;
}

// The host faces of a body or of the prototype of a body occurrence.
std::vector<tag_t> PrototypeFaces(tag_t body) {
    const tag_t prototype = K::Prototype(body);
    if (!prototype || !OBJ_is_alive(prototype)) return {};
    return BODY_ask_faces(prototype);
}

// The plane of a grid frame in the ship's coordinate system: false (no
// plane) when an axis of the system has no length.
bool AskFramePlane(const Vemo::Ship::SHIP_CSYS_s& csys, const Vemo::Ship::SHIP_frame_s& frame, double point[3],
                   double normal[3]) {
    // All three axes are checked, even though one is used: a system with any axis shorter than
    // 1e-10 is refused.
    for (const double* axis : {csys.xAxis, csys.yAxis, csys.zAxis})
        if (K::Dot(axis, axis) <= 1e-20) return false;
    // Directions 1 to 3 take the x axis, 4 to 6 the y axis and all others the z axis.
    const double* axis = frame.direction >= 1 && frame.direction <= 3   ? csys.xAxis
                         : frame.direction >= 4 && frame.direction <= 6 ? csys.yAxis
                                                                        : csys.zAxis;
    std::copy(axis, axis + 3, normal);
    K::Unitise(normal, kUtilitiesEps);
    // The axis is unitised first, so its length does not scale the position. With the origin at
    // (100, 0, 0), an x axis of (2, 0, 0) and position 50, the plane passes through (150, 0, 0).
    for (int i = 0; i < 3; ++i) point[i] = csys.origin[i] + frame.position * normal[i];
    return true;
}

// Kernel entities made on the way, deleted when they go.
struct KernelTemps {
    std::vector<tag_t> tags;
    KernelTemps() = default;
    KernelTemps(const KernelTemps&) = delete;
    KernelTemps& operator=(const KernelTemps&) = delete;
    // Passes the tag through and ignores null, so a result can be registered whether or not it was
    // made.
    tag_t Add(tag_t t) {
        if (t) tags.push_back(t);
        return t;
    }
    ~KernelTemps() {
        // An entity that has gone in the meantime is skipped, so it is not deleted twice.
        for (tag_t t : tags)
            if (K::Alive(t)) QG_ENTITY_delete(1, &t);
    }
};

// The widest interval of the body's edges lying on the curve.
QG_INTERVAL_t EdgeSpanOnCurve(tag_t kernelBody, tag_t curve) {
    // Gaps between the edges are included: edges over 0 to 3 and 5 to 8 give 0 to 8. When no edge
    // lies on the curve the interval stays 0 to 0.
    QG_INTERVAL_t span{};
    bool found = false;
    for (tag_t e : K::BodyEdges(kernelBody)) {
        const Span s = EdgeSpan(e);
        if (s.curve != curve) continue;
        const QG_INTERVAL_t& iv = s.interval;
        span.value[0] = found ? std::min(span.value[0], iv.value[0]) : iv.value[0];
        span.value[1] = found ? std::max(span.value[1], iv.value[1]) : iv.value[1];
        found = true;
    }
    return span;
}

// The fin of the edge in the face, and the fin of the edge in another face.
tag_t FinIn(tag_t edge, tag_t face, bool other) {
    for (tag_t fin : K::List(QG_EDGE_ask_fins, edge)) {
        tag_t f = NULL_TAG;
        QG_FIN_ask_face(fin, &f);
        // The comparison flips with the flag: false finds the fin in the given face, true the
        // first fin in another one. Null means there is none, as for an edge used by this face
        // alone.
        if ((f == face) != other) return fin;
    }
    return NULL_TAG;
}

tag_t FaceOfFin(tag_t fin) {
    tag_t f = NULL_TAG;
    if (fin) QG_FIN_ask_face(fin, &f);
    return f;
}

tag_t EdgeOfFin(tag_t fin) {
    tag_t e = NULL_TAG;
    QG_FIN_ask_edge(fin, &e);
    return e;
}

// The fin after this one in its loop.
tag_t NextLoopFin(tag_t fin) {
    tag_t loop = NULL_TAG;
    QG_FIN_ask_loop(fin, &loop);
    // The fins of a loop form a ring, so the last one is followed by the first. A fin without a
    // loop, or not listed in it, raises the code that leads to the fallback.
    const std::vector<tag_t> fins = loop ? K::List(QG_LOOP_ask_fins, loop) : std::vector<tag_t>();
    const auto at = std::find(fins.begin(), fins.end(), fin);
    if (at == fins.end()) ERROR_raise(kProfileUtilitiesSource, __LINE__, kNoGuideInput, nullptr);
    return std::next(at) == fins.end() ? fins.front() : *std::next(at);
}

// The parameter of the span's curve closest to the other span's curve, when
// the two come within the tolerance (kernel units).
bool ClosestParameter(const Span& of, const Span& to, double tolerance, double* t) {
    QG_GEOM_range_o_t options{};
    options.o_t_version = 1;
    options.bound = QG_range_bound_none;
    // Both curves are limited to their intervals, so a stretch of the underlying curve outside its
    // span can't be taken as the closest place.
    options.have_limit[0] = options.have_limit[1] = 1;
    options.limit[0][0] = of.interval.value[0];
    options.limit[0][1] = of.interval.value[1];
    options.limit[1][0] = to.interval.value[0];
    options.limit[1][1] = to.interval.value[1];
    int result = 0;
    QG_range_2_t range{};
    QG_GEOM_range(of.curve, to.curve, &options, &result, &range);
    // Spans that do not come close enough count as not meeting, and the parameter is left
    // untouched.
    if (result != QG_range_result_found || !(range.distance < tolerance + kUtilitiesEps)) return false;
    QG_CURVE_parameterise_vector(of.curve, range.ends[0].vector, t);
    return true;
}

// A host curve on the guide layer of the kernel curve over the interval, and
// its start point (part units); 0 when the host cannot make it.
tag_t GuideCurveOf(tag_t kernelCurve, const QG_INTERVAL_t& interval, double start[3]) {
    // The start point is evaluated on the kernel curve at the low end of the interval, so the
    // direction of that curve decides which end is reported.
    const double iv[2] = {interval.value[0], interval.value[1]};
    const tag_t curve = SHIP_UTILS_GetTrimmedZanCurveFromQGCurve(kernelCurve, iv);
    if (!curve) return NULL_TAG;
    PART_set_layer(curve, kGuideLayer);
    double p[3];
    QG_CURVE_eval(kernelCurve, iv[0], 0, p);
    Vemo::Ship::Units::ToPart(p, start);
    return curve;
}

// The moulding line between the two end cuts, walked along the boundary of
// the moulding faces from the first end cut met.
tag_t CreateGuideCurveFromEndCuts(tag_t body, tag_t kernelBody, double start[3]) {
    // Needs both marked roles and an end cut that touches a moulding face. It raises kNoGuideInput
    // when the end cuts can't be used and returns null when the walk meets no base line; both lead
    // to the base-line edge instead.
    const std::set<tag_t> molding =
        SHIP_UTILS_FindQgFacesUsingOrvoOrQgAttributes(body, "MK_TYPE", "RAREVIRE/MK_TYPE", "MOLDINGLINE", false);
    const std::set<tag_t> baseLine =
        SHIP_UTILS_FindQgFacesUsingOrvoOrQgAttributes(body, "MK_TYPE", "RAREVIRE/MK_TYPE", "BASELINE", false);
    const std::string endCutId = UtilitiesCustomerDefault("PMAN_Ship_Feature_Identifier_End_Cut");
    std::set<tag_t> endCuts;
    if (!endCutId.empty())
        endCuts = SHIP_UTILS_FindQgFacesUsingOrvoOrQgAttributes(body, "VUZ_TYPE", "RAREVIRE/VUZ_TYPE",
                                                                endCutId.c_str(), false);
    // A face that also has one of the other two marks keeps that role and is not used as an end
    // cut.
    for (tag_t f : molding) endCuts.erase(f);
    for (tag_t f : baseLine) endCuts.erase(f);
    if (endCuts.empty()) ERROR_raise(kProfileUtilitiesSource, __LINE__, kNoGuideInput, "Missing End Cut Attribute");

    tag_t startEdge = NULL_TAG, startFace = NULL_TAG;
    for (tag_t e : endCuts) {
        for (tag_t m : molding) {
            const std::vector<tag_t> common = K::CommonEdges(e, m);
            if (common.empty()) continue;
            startEdge = common.front();
            startFace = m;
            break;
        }
        if (startEdge) break;
    }
    if (!startEdge)
        ERROR_raise(kProfileUtilitiesSource, __LINE__, kNoGuideInput,
                    "No common edges between End Cut and Molding Faces");

    // Walk the boundary of the moulding faces: an edge shared with another
    // moulding face is crossed into that face's loop.
    KernelTemps temps;
    std::vector<Span> pieces;
    std::set<tag_t> collectedCurves;
    // The entry and exit are the edges just before and just after the base-line stretch. They
    // serve to tell which way the pieces run.
    tag_t entry = NULL_TAG, exit = NULL_TAG, previous = startEdge;
    // True while the last outer edge walked bordered a base-line face, so the next edge that does
    // not border one is the exit.
    bool afterMolding = false;
    tag_t fin = FinIn(startEdge, startFace, false);
    if (!fin) ERROR_raise(kProfileUtilitiesSource, __LINE__, kNoGuideInput, nullptr);
    // A walk that never comes back to the start edge is cut off here. The limit grows with the
    // number of edges: a body with 30 edges allows 124 steps.
    const std::size_t maxSteps = 4 * K::BodyEdges(kernelBody).size() + 4;
    for (std::size_t step = 0;; ++step) {
        if (step > maxSteps) ERROR_raise(kProfileUtilitiesSource, __LINE__, kNoGuideInput, nullptr);
        const tag_t next = NextLoopFin(fin);
        const tag_t edge = EdgeOfFin(next);
        if (edge == startEdge) break;
        // The fin on the other side tells what lies across the edge: moulding, base line or
        // something else.
        const tag_t across = FinIn(edge, FaceOfFin(next), true);
        const tag_t acrossFace = FaceOfFin(across);
        if (across && molding.count(acrossFace)) {
            // The next round goes on from this fin in the neighbour's loop. The shared edge is
            // inside the moulding area and is not recorded as a neighbour.
            fin = across;
            continue;
        }
        fin = next;
        if (acrossFace && baseLine.count(acrossFace)) {
            // Example: starting at end cut A, the outer edges are base line, end cut B, top. Entry
            // is A and exit is B. Walked the other way round, as top, B, base line, entry is B and
            // the walk closes with A as exit.
            if (pieces.empty()) entry = previous;
            tag_t curve = NULL_TAG;
            QG_EDGE_ask_curve(edge, &curve);
            // Several edges can lie on one curve. It is collected once, because the span already
            // covers all body edges on it.
            if (curve && collectedCurves.insert(curve).second) {
                Span piece;
                // The pieces work on copies held by the temporaries, so cleaning up does not touch
                // the body's own curves.
                QG_ENTITY_copy(curve, &piece.curve);
                temps.Add(piece.curve);
                piece.interval = EdgeSpanOnCurve(kernelBody, curve);
                pieces.push_back(piece);
            }
            afterMolding = true;
        } else if (afterMolding) {
            exit = edge;
            afterMolding = false;
        }
        previous = edge;
    }
    // The base-line stretch ran right up to the start edge, which ended the walk before an exit
    // could be recorded.
    if (afterMolding) exit = startEdge;
    if (pieces.empty()) return NULL_TAG;

    // Turn each piece to run from the neighbour before it to the one after.
    const double tolerance = MODL_ask_distance_tolerance() * PartToKernel();
    // Both edges are set by now: collecting a piece sets the entry and marks the stretch, whose
    // end then sets the exit.
    const Span entrySpan = EdgeSpan(entry), exitSpan = EdgeSpan(exit);
    std::vector<Span> oriented = pieces;
    // The neighbours are read from the unturned pieces. Turning a curve does not move it, so the
    // closest places stay the same.
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Span& before = i == 0 ? entrySpan : pieces[i - 1];
        const Span& after = i + 1 == pieces.size() ? exitSpan : pieces[i + 1];
        if (!before.curve || !after.curve) continue;
        double t1 = 0, t2 = 0;
        // A piece that does not meet both neighbours gives no clue to its direction and keeps the
        // one it has.
        if (!ClosestParameter(pieces[i], before, tolerance, &t1) || !ClosestParameter(pieces[i], after, tolerance, &t2))
            continue;
        // Example: the piece meets the one before it at 8 and the one after it at 2. It runs
        // backwards and has to be reversed.
        if (!(t1 > t2 + kUtilitiesEps)) continue;
        Span reversed;
        QG_CURVE_make_curve_reversed(pieces[i].curve, &reversed.curve);
        temps.Add(reversed.curve);
        double p1[3], p2[3], r1 = 0, r2 = 0;
        QG_CURVE_eval(pieces[i].curve, t1, 0, p1);
        QG_CURVE_eval(pieces[i].curve, t2, 0, p2);
        // The reversed curve has parameters of its own, so the two meeting points are looked up on
        // it again. If they fall at -8 and -2, the new interval is -8 to -2.
        QG_CURVE_parameterise_vector(reversed.curve, p1, &r1);
        QG_CURVE_parameterise_vector(reversed.curve, p2, &r2);
        reversed.interval.value[0] = std::min(r1, r2);
        reversed.interval.value[1] = std::max(r1, r2);
        oriented[i] = reversed;
    }

    std::vector<tag_t> bcurves;
    std::vector<QG_INTERVAL_t> intervals;
    for (const Span& piece : oriented) {
        // Every piece becomes a B-curve, whatever its type was, before they are handed to the
        // join.
        QG_CURVE_make_bcurve_o_t options{1, tolerance, 0, 0};
        tag_t bcurve = NULL_TAG;
        double achieved = 0;
        QG_CURVE_make_bcurve(piece.curve, piece.interval, &options, &bcurve, &achieved);
        temps.Add(bcurve);
        QG_INTERVAL_t iv{};
        // The B-curve need not keep the piece's parameters, so its own interval is asked for.
        QG_CURVE_ask_interval(bcurve, &iv);
        bcurves.push_back(bcurve);
        intervals.push_back(iv);
    }
    // A single piece needs no join, and its curve goes straight to the host.
    if (bcurves.size() == 1) return GuideCurveOf(bcurves.front(), intervals.front(), start);
    tag_t joined = NULL_TAG;
    if (const int code =
            CURVE_join_curves(static_cast<int>(bcurves.size()), bcurves.data(), intervals.data(), tolerance, &joined))
        ERROR_raise(kProfileUtilitiesSource, __LINE__, code, nullptr);
    temps.Add(joined);
    QG_INTERVAL_t iv{};
    QG_CURVE_ask_interval(joined, &iv);
    // The temporaries are deleted only after the host curve has been made from the joined one.
    return GuideCurveOf(joined, iv, start);
}

// The edge between the first moulding and base-line faces, spanned over
// every edge of the body on its curve.
tag_t CreateGuideCurveFromBaseLineEdge(tag_t body, tag_t kernelBody, double start[3]) {
    tag_t firstMolding = NULL_TAG, firstBase = NULL_TAG;
    for (tag_t face : PrototypeFaces(body)) {
        const std::string role = HostString(face, "MK_TYPE");
        // The first face of each role in the body's order wins; later ones are ignored.
        if (!firstMolding && role == "MOLDINGLINE") firstMolding = face;
        if (!firstBase && role == "BASELINE") firstBase = face;
    }
    tag_t edge = NULL_TAG;
    if (firstMolding && firstBase) {
        const std::vector<tag_t> common = K::CommonEdges(K::Of(firstMolding), K::Of(firstBase));
        if (!common.empty()) edge = common.front();
    }
    if (!edge) {
        // The host attributes gave no shared edge, so the marks on the kernel faces are tried.
        // Here the search runs through all pairs and keeps the last shared edge it finds.
        const std::set<tag_t> molding = SHIP_UTILS_get_qg_type_face(kernelBody, "RAREVIRE/MK_TYPE", "MOLDINGLINE");
        const std::set<tag_t> baseLine = SHIP_UTILS_get_qg_type_face(kernelBody, "RAREVIRE/MK_TYPE", "BASELINE");
        for (tag_t m : molding)
            for (tag_t l : baseLine) {
                const std::vector<tag_t> common = K::CommonEdges(m, l);
                if (!common.empty()) edge = common.back();
            }
    }
    if (!edge) return NULL_TAG;
    tag_t kernelCurve = NULL_TAG;
    QG_EDGE_ask_curve(edge, &kernelCurve);
    if (!kernelCurve) return NULL_TAG;
    const QG_INTERVAL_t span = EdgeSpanOnCurve(kernelBody, kernelCurve);
    // A straight edge is made directly as a host line between its two ends; any other curve goes
    // through the trimmed copy.
    if (K::ClassOf(kernelCurve) != QG_CLASS_line) return GuideCurveOf(kernelCurve, span, start);
    double a[3], b[3], end[3];
    QG_CURVE_eval(kernelCurve, span.value[0], 0, a);
    QG_CURVE_eval(kernelCurve, span.value[1], 0, b);
    Vemo::Ship::Units::ToPart(a, start);
    Vemo::Ship::Units::ToPart(b, end);
    const tag_t line = CURVE_create_line(start, end);
    PART_set_layer(line, kGuideLayer);
    return line;
}

}  // namespace

namespace Vemo {
namespace Ship {

double ShipProfile_GetCheckingLength(tag_t entity) {
    if (!entity) return 0;
    double length = 0;
    // A null entity has length 0, but a failed measurement is raised, so 0 never stands for a
    // failure here.
    if (const int code = ZAZUVO_UTILS_length(1, &entity, &length))
        ERROR_raise(kProfileUtilitiesSource, __LINE__, code, nullptr);
    return length;
}

double ShipProfile_GetLinearLength(tag_t curve) {
    KernelTemp copy;
    if (!KernelCopyOfCurve(curve, &copy)) return 0;
    double end[3], start[3];
    // The end comes before the start in this call. Keep that order wherever the direction of the
    // chord matters.
    ShipCurve_AskEndPoints(copy.tag, end, start);
    return K::Distance(end, start);
}

// Looks for the point where the curve bulges farthest from the chord between its ends and measures
// from the end of the chord to it. Both outputs are set to 0 first and stay so when the tag is no
// curve, the box result is not 2, or there is no usable chord.
void ShipProfile_GetMaxLengthAndHeightOfBending(tag_t curve, double* length, double* height) {
    *length = 0;
    *height = 0;
    KernelTemp copy;
    if (!KernelCopyOfCurve(curve, &copy)) return;
    double extents[3];
    if (ShipCurve_AskNonAlignedBox(copy.tag, extents) != 2) return;
    QG_INTERVAL_t interval{};
    QG_CURVE_ask_interval(copy.tag, &interval);
    double p1[3], kernelP1[3], end[3], start[3];
    // A point one fifth of the way along the interval: for 0 to 10 it is taken at 2. With the two
    // ends it gives the plane in which the curve bends.
    QG_CURVE_eval(copy.tag, interval.value[0] + 0.2 * (interval.value[1] - interval.value[0]), 0, kernelP1);
    Units::ToPart(kernelP1, p1);
    ShipCurve_AskEndPoints(copy.tag, end, start);
    double a[3], b[3], n[3], chord[3];
    UtilitiesSub(start, p1, a);
    UtilitiesSub(start, end, b);
    K::Cross(a, b, n);
    UtilitiesSub(end, start, chord);
    double side[2][3];
    // The two vectors are opposite, both square to the chord and in the plane of the bend, so the
    // search covers either side of the chord.
    K::Cross(n, chord, side[0]);
    K::Cross(chord, n, side[1]);
    // This is also zero when the sampled point lies on the line of the chord, as the three points
    // then span no plane.
    const double sideLength = K::Length(side[0]);
    // A closed curve has no chord to bend away from.
    if (!(sideLength > MODL_ask_distance_tolerance())) return;
    // The search lines are meant to lie well outside the curve. A line running through it would
    // find a crossing and not the bulge.
    const double reach = 2 * K::Length(extents);
    double bulge[2][3], distance[2];
    for (int i = 0; i < 2; ++i) {
        double unit[3] = {side[i][0], side[i][1], side[i][2]};
        K::Unitise(unit, kUtilitiesEps);
        double through[3];
        for (int j = 0; j < 3; ++j) through[j] = end[j] + reach * unit[j];
        FindCurvePointClosestToLine(copy.tag, through, chord, bulge[i], &distance[i]);
    }
    // Both lines are equally far from the chord, so the one the curve comes closer to is on the
    // side with the larger bulge.
    const double* top = distance[0] < distance[1] ? bulge[0] : bulge[1];
    double fromEnd[3];
    UtilitiesSub(top, end, fromEnd);
    *height = K::Dot(side[0], fromEnd) / sideLength;
    *length = std::sqrt(std::max(0.0, K::Dot(fromEnd, fromEnd) - *height * *height));
}

// True only when an end-cut face differs from the perpendicular cut in size or parameter. A body
// whose end cuts all match both settings gives false, as does one with none.
bool ShipProfile_ProfileHasEndCut(tag_t body) {
    if (!body) return false;
    const std::string endCut = UtilitiesCustomerDefault("PMAN_Ship_Feature_Identifier_End_Cut");
    const std::string size = UtilitiesCustomerDefault("PMAN_Steel_Features_perpendicular_end_cut_attr_size");
    const std::string value = UtilitiesCustomerDefault("PMAN_Steel_Features_perpendicular_end_cut_attr_value");
    for (tag_t face : PrototypeFaces(body)) {
        if (endCut.empty() || !EqualIgnoringCase(HostString(face, "VUZ_TYPE"), endCut)) continue;
        if (!EqualIgnoringCase(HostString(face, "VUZ_SIZE"), size) ||
            !EqualIgnoringCase(HostString(face, "VUZ_PARAMETER"), value))
            return true;
    }
    return false;
}

std::set<tag_t> ShipProfile_FindProfileEndCutFace(tag_t body) {
    std::set<tag_t> faces;
    try {
        const std::string endCut = UtilitiesCustomerDefault("PMAN_Ship_Feature_Identifier_End_Cut");
        for (tag_t face : PrototypeFaces(body)) {
            const std::string type = HostString(face, "VUZ_TYPE");
            // The fixed name is accepted besides the setting, so end cuts are found even when the
            // setting is empty.
            if (EqualIgnoringCase(type, "EndCut") || (!endCut.empty() && EqualIgnoringCase(type, endCut)))
                faces.insert(face);
        }
    } catch (Error::Exception& e) {
        e.SetLocation(kProfileUtilitiesSource, __LINE__);
        throw;
    }
    return faces;
}

// Appends the frames whose plane cuts the body to the caller's list, which is not cleared. The
// list changes only when the whole grid has been checked; otherwise it is left alone and the code
// is returned.
int ShipProfile_GetIntersectedFrames(tag_t body, std::vector<SHIP_frame_s>& frames) {
    UString gridId;
    SHIP_CSYS_s csys{};
    SHIP_frame_s* grid = nullptr;
    int count = 0;
    if (const int code = SHIP_UTILS_GetConceptModelDataInformation(gridId, csys, &grid, &count)) {
        SM_free(grid);
        return code;
    }
    std::vector<SHIP_frame_s> crossed;
    const double tolerance = MODL_ask_distance_tolerance();
    int code = 0;
    try {
        for (int i = 0; i < count; ++i) {
            double point[3], normal[3];
            if (!AskFramePlane(csys, grid[i], point, normal)) {
                code = kDegenerateShipAxes;
                // The grid still has to be freed, so the loop is left and the code returned at the
                // end.
                break;
            }
            double low[3], high[3];
            SHIP_UTILS_FindEntityExtreme(body, true, normal, low);
            SHIP_UTILS_FindEntityExtreme(body, false, normal, high);
            double a[3], b[3];
            UtilitiesSub(low, point, a);
            UtilitiesSub(point, high, b);
            // A swept end cap lies on its frame only to rounding, so a plane
            // within the distance tolerance of an end touches the body and
            // does not cut it.
            const double below = K::Dot(a, normal), above = K::Dot(b, normal);
            // Both values have the same sign when the plane lies between the extremes. For a body
            // from 0 to 10, a frame at 4 gives -4 and -6 and cuts it; one at 10 gives -10 and 0
            // and does not.
            if ((below < -tolerance && above < -tolerance) || (below > tolerance && above > tolerance))
                crossed.push_back(grid[i]);
        }
    } catch (...) {
        SM_free(grid);
        throw;
    }
    SM_free(grid);
    if (!code) frames.insert(frames.end(), crossed.begin(), crossed.end());
    return code;
}

Math::Point3 ShipProfile_CreateGuideCurve(tag_t body, unsigned* curve) {
    *curve = NULL_TAG;
    const tag_t prototype = K::Prototype(body);
    const tag_t kernelBody = prototype && OBJ_is_alive(prototype) ? TOPOL_ask_kernel_entity(prototype) : NULL_TAG;
    // Raised outside the try block, so a tag without a kernel body goes to the caller and does not
    // start the fallback.
    if (K::ClassOf(kernelBody) != QG_CLASS_body) ERROR_raise(kProfileUtilitiesSource, __LINE__, kNoGuideInput, nullptr);
    double start[3] = {0, 0, 0};
    tag_t made = NULL_TAG;
    try {
        made = CreateGuideCurveFromEndCuts(prototype, kernelBody, start);
    } catch (Error::Exception& e) {
        // Without usable end cuts the base-line edge gives the curve.
        if (e.askCode() != kNoGuideInput) throw;
        made = NULL_TAG;
    }
    if (!made) made = CreateGuideCurveFromBaseLineEdge(prototype, kernelBody, start);
    if (!made) ERROR_raise(kProfileUtilitiesSource, __LINE__, kNoGuideCurve, nullptr);
    *curve = made;
    // The point is the start of the new curve in part units. The curve itself is handed over
    // through the pointer.
    return Math::Point3{start[0], start[1], start[2]};
}

// Grows a set of faces from one marked face by the tangent rule and checks that it takes in all
// the others. With no marked face the answer is false.
bool ShipProfile_AttributeFacesAreConnected(tag_t body, const char* hostTitle, const char* kernelTitle,
                                             const char* value) {
    const std::set<tag_t> marked = SHIP_UTILS_FindOrvoFacesUsingOrvoOrQgAttributes(body, hostTitle, kernelTitle, value, false);
    if (marked.empty()) return false;
    std::set<tag_t> reached;
    {
        const tag_t seed = K::Prototype(*marked.begin());
        OM::PartitionScope scope(OM::OM_ask_object_partition(TAG_ask_pointer_of_tag(seed)));
        const tag_t collector = SC_create_face_collector();
        try {
            // Any marked face will do as the seed: if they are all connected, each one reaches the
            // rest.
            SC_add_tangent_face_rule(collector, seed, 0.5);
            for (tag_t f : SC_ask_faces(collector)) reached.insert(f);
        } catch (...) {
            // The collector is only a tool for this question and is deleted on both ways out,
            // while the partition scope is still open.
            OM_delete_object(TAG_ask_pointer_of_tag(collector));
            throw;
        }
        OM_delete_object(TAG_ask_pointer_of_tag(collector));
    }
    for (tag_t f : marked)
        if (!reached.count(K::Prototype(f))) return false;
    return true;
}

// Returns all valid stiffeners, and those plates that are marked as sheet or have at least one
// face marked as the cutting side.
std::vector<tag_t> ShipProfile_find_marking_line_profiles() {
    std::vector<tag_t> bodies, plates;
    SHIP_UTILS_find_valid_bodies(SHIP_BODY_TYPE_STIFFENER, bodies);
    SHIP_UTILS_find_valid_bodies(SHIP_BODY_TYPE_PLATE, plates);
    const std::string cuttingSide = UtilitiesCustomerDefault("PMAN_Ship_Manufacturing_Cutting_Face_Name");
    const std::string sheet = UtilitiesCustomerDefault("PMAN_Ship_Feature_Identifier_Sheet");
    auto is = [](tag_t object, const char* title, const std::string& text) {
        // An empty setting matches nothing; otherwise an object with an empty attribute would
        // pass.
        UString value;
        return !text.empty() && SHIP_UTILS_GetAttributeValue(object, title, &value) &&
               EqualIgnoringCase(value.str(), text);
    };
    for (tag_t plate : plates) {
        // The part is loaded before the attributes and faces of the plate are read.
        SHIP_UTILS_loadPartOfObject(plate);
        if (is(plate, "VUZ_TYPE", sheet)) {
            bodies.push_back(plate);
            continue;
        }
        for (tag_t face : PrototypeFaces(plate))
            if (is(face, "MK_SIDE", cuttingSide)) {
                bodies.push_back(plate);
                // One such face is enough, and stopping here keeps the plate from being listed
                // twice.
                break;
            }
    }
    return bodies;
}

}  // namespace Ship
}  // namespace Vemo
