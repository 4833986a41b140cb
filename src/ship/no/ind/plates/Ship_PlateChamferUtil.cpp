// Plate chamfer geometry: reading plates, finding where two plates butt and
// the step between them, and chamfering plate edges with the kernel.
#include "ship/no/ind/plates/Ship_PlateChamferUtil.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "ship/no/ind/Ship_PlateChamfer_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_feature_tree.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/cformat.h"
#include "vemo/chamfer.h"
#include "vemo/debug.h"
#include "vemo/diagnostic.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/face_label.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/kernel_qgp.h"
#include "vemo/link.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/ship_plate_info.h"
#include "vemo/sm.h"

#include "ship/no/ind/core/ship_utils_units.h"

namespace Vemo {
namespace Ship {

namespace {

const char kChamferUtilSource[] = "src/ship/no/ind/Ship_PlateChamferUtil";
// Slack on both clearance tests. In PlateChamferUtil_findMatch a gap of exactly k, give or take
// rounding, still counts as near, and a step of that size does not count as a step. It is also the
// distance within which the two ends of a chain count as one point.
const double kChamferUtilEps = 1e-10;
// The category of the feature's diagnostics.
const int kDiagnosticCategory = 40;
const double kChamferUtilDegToRad = 0.01745329251994328;
const double kChamferUtilPi = 3.14159265358979323846;
// Role values are compared without regard to case. A face that carries neither of these two is
// treated as a side face throughout.
const char kMolding[] = "MOLDINGLINE";
const char kOpposing[] = "OPPOSINGMOLDINGLINE";
const char kG1DepthText[] = "Depth inconsistent for the g1 edges.\n Investigate the geometry.";
const char kInappropriateText[] = "Inappropriate edge for Chamfer.\n Investigate the geometry.";
const char kChamferFailedText[] = "Plate Chamfer feature failed.";

using Kernel::Alive;
using Kernel::Distance;
using Kernel::Take;

std::vector<tag_t> FacesOfEdge(tag_t edge) { return Kernel::EdgeFaces(edge); }
std::vector<tag_t> EdgesOfFace(tag_t face) { return Kernel::FaceEdges(face); }
std::vector<tag_t> FacesOfBody(tag_t body) { return Kernel::BodyFaces(body); }

// The face's role: its host face's "MK_TYPE", else the kernel attribute.
std::string ChamferRoleOf(tag_t face) {
    // The host attribute wins whenever it exists. The kernel attribute is read only when the face
    // has no host or the host lacks "MK_TYPE", and a face with neither gives an empty role.
    if (tag_t host = TOPOL_ask_object_of_kernel(face)) {
        UString value;
        if (SHIP_UTILS_GetAttributeValue(host, "MK_TYPE", &value)) return value.str();
    }
    std::string role;
    if (char* text = SHIP_UTILS_get_qg_attr_value(face, "RAREVIRE/MK_TYPE", 0)) {
        role = text;
        SM_free(text);
    }
    return role;
}

bool IsRole(tag_t face, const char* role) { return strcasecmp(ChamferRoleOf(face).c_str(), role) == 0; }

// Least distance between two kernel topologies; a negative value when the
// kernel finds none.
double RangeBetween(tag_t a, tag_t b, QG_range_2_t* out = nullptr) {
    int result = 0;
    QG_range_2_t range{};
    QG_TOPOL_range(a, b, nullptr, &result, &range);
    // -1 cannot be mistaken for a distance, so callers must test for a negative result before
    // comparing with a clearance; otherwise "not found" would pass as very close. On success
    // ends[0] lies on `a` and ends[1] on `b`, an order Overlap relies on.
    if (result != QG_range_result_found) return -1;
    if (out) *out = range;
    return range.distance;
}

// The edge's mid point and the face's unit normal there.
void MidEdgeNormal(tag_t edge, tag_t face, double normal[3]) {
    QG_INTERVAL_t interval{};
    QG_EDGE_find_interval(edge, &interval);
    tag_t curve = NULL_TAG;
    QG_EDGE_ask_curve(edge, &curve);
    double point[3];
    // The middle is taken in the curve's parameter, not in length: an interval of 2 to 6 is
    // evaluated at 4. On a curve of uneven speed that is not the half-way point, but it still lies
    // inside the edge, away from its vertices.
    QG_CURVE_eval(curve, 0.5 * (interval.value[0] + interval.value[1]), 0, point);
    QGP_FACE_evaluate_normal(face, point, normal);
}

// The face of the body carrying the other mould role than `face`.
tag_t OppositeMoldFace(tag_t face) {
    // Any role other than the moulding line, an empty one included, makes this look for the
    // moulding line, so callers should pass a mould face. The first match in the body's face order
    // is returned, or NULL_TAG.
    const std::string role = ChamferRoleOf(face);
    const char* other = strcasecmp(role.c_str(), kMolding) == 0 ? kOpposing : kMolding;
    tag_t body = NULL_TAG;
    QG_FACE_ask_body(face, &body);
    for (tag_t f : FacesOfBody(body))
        if (IsRole(f, other)) return f;
    return NULL_TAG;
}

// Whether two faces overlap: their sheets intersect in an area beyond the
// squared precision and the integration's error bound. The tool's sheet is
// first moved onto the target's across the gap between them, so that facing
// faces apart by less than the clearance meet. Any failure reads as no
// overlap; the sheets are always deleted.
bool Overlap(tag_t targetFace, tag_t toolFace, const QG_range_2_t& closest) {
    tag_t sheets[2] = {NULL_TAG, NULL_TAG};
    std::vector<tag_t> pieces;
    bool overlap = false;
    try {
        // The test works on sheets made from the faces, because the move and the boolean change or
        // consume their operands and the plates must stay as they are.
        QG_FACE_make_sheet_body(1, &targetFace, &sheets[0]);
        QG_FACE_make_sheet_body(1, &toolFace, &sheets[1]);
        double across[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        // The translation takes the tool's closest point onto the target's. With the target point
        // at (0, 0, 5) and the tool point at (0, 0, 7) the sheet moves by (0, 0, -2).
        for (int i = 0; i < 3; ++i) across[i][3] = closest.ends[0].vector[i] - closest.ends[1].vector[i];
        tag_t move = NULL_TAG;
        QG_TRANSF_create(across, &move);
        QG_BODY_transform(sheets[1], move, 0);
        QG_ENTITY_delete(1, &move);
        QG_BODY_boolean_o_t options{1, QG_boolean_intersect, 1e-5};
        int n = 0;
        tag_t* bodies = nullptr;
        const tag_t tool = sheets[1];
        QG_BODY_boolean(sheets[0], 1, &tool, &options, &n, &bodies, nullptr, nullptr);
        // Once the boolean has succeeded, the tool tag must not reach the clean-up below. If the
        // boolean raises instead, the tag is still set and the clean-up deletes the sheet if it is
        // alive.
        sheets[1] = NULL_TAG;  // consumed
        pieces = Take(n, bodies);
        std::vector<tag_t> live;
        for (tag_t p : pieces)
            if (Alive(p)) live.push_back(p);
        if (!live.empty()) {
            double area = 0, error = 0, precision = 0;
            QG_TOPOL_eval_area(static_cast<int>(live.size()), live.data(), 0.9, &area, &error);
            QG_SESSION_ask_precision(&precision);
            // Faces that share just a line or a point give an area of about zero, which must not
            // count as contact. With a precision of 1e-8 the area has to exceed 1e-16 plus the
            // error the integration reports.
            overlap = std::fabs(area) > precision * precision + error;
        }
    } catch (Error::Exception& e) {
        e.Acknowledge();
        overlap = false;
    }
    // A result piece may carry the same tag as the target sheet. The set makes each tag come up
    // once, and the Alive test skips those the kernel has already removed.
    std::set<tag_t> gone;
    for (tag_t t : {sheets[0], sheets[1]})
        if (t) gone.insert(t);
    for (tag_t p : pieces) gone.insert(p);
    for (tag_t t : gone)
        if (Alive(t)) QG_ENTITY_delete(1, &t);
    return overlap;
}

// Without a record there is nowhere to log, so the warning is dropped. The message gives the host
// edge's tag where there is one and the kernel tag otherwise.
void Warn(const FEATURE_RECORD* record, int code, const char* text, tag_t edge) {
    if (!record) return;
    const tag_t host = TOPOL_ask_object_of_kernel(edge);
    const std::string message =
        FormatC("%s\n The chamfer stops at edge %u.", text, static_cast<unsigned>(host ? host : edge));
    FREC_log_diagnostic(const_cast<FEATURE_RECORD*>(record), code, message.c_str(), Diagnostic::TYPE_WARNING);
}

}  // namespace

// --- Plates ---------------------------------------------------------------------------

bool PlateChamferUtil_IsMoldFace(tag_t face) { return IsRole(face, kMolding) || IsRole(face, kOpposing); }

// Replaces an occurrence by its prototype in place. A null pointer, a null tag or an object that
// is no occurrence is left alone, so callers can apply it to any tag without checking first.
void PlateChamferUtil_GetProtoTag(tag_t* tag) {
    if (tag && *tag && OCC_is_occurrence(*tag)) *tag = OCC_ask_prototype(*tag);
}

// A body is a plate when its "VUZ_TYPE" equals the configured identifier or the fixed "PLATE". An
// unset or empty setting leaves only "PLATE", so an empty identifier is never matched against the
// attribute.
bool PlateChamferUtil_CheckPlateAttr(tag_t body) {
    if (!body) return false;
    char* sheet = PMAN_ask_string("PMAN_Ship_Feature_Identifier_Sheet");
    const std::string identifier = sheet ? sheet : "";
    SM_free(sheet);
    return (!identifier.empty() && SHIP_UTILS_zantag_has_attribute_value(body, "VUZ_TYPE", identifier.c_str())) ||
           SHIP_UTILS_zantag_has_attribute_value(body, "VUZ_TYPE", "PLATE");
}

// Writes *thickness only when it returns true, so a caller's default survives a failure. The body
// must pass PlateChamferUtil_CheckPlateAttr first.
bool PlateChamferUtil_GetPlateThickness(tag_t body, double* thickness) {
    if (!body || !thickness || !PlateChamferUtil_CheckPlateAttr(body)) return false;
    bool found = false;
    double t = 0;
    const tag_t kernel = SOLID_ask_kernel_body(body);
    // The kernel body is asked first, and the host body only if that gave no plate information or
    // there is no live kernel body.
    if (kernel && Alive(kernel)) get_ship_plate_info_from_body(kernel, &found, nullptr, nullptr, &t);
    if (!found) get_ship_plate_info_from_body(body, &found, nullptr, nullptr, &t);
    if (found) *thickness = t;
    return found;
}

// Tells whether `tool` is a linked copy of `source`. Link records are kept in the part that holds
// the copy, so the tool's part is searched for a body link whose source is `source` and whose
// resulting body is `tool`. Both sides are compared as prototypes, since an occurrence and its
// prototype have different tags.
bool PlateChamferUtil_IsBodyLinkedToTool(tag_t source, tag_t tool) {
    if (!source || !tool) return false;
    tag_t sourceProto = source, toolProto = tool;
    PlateChamferUtil_GetProtoTag(&sourceProto);
    PlateChamferUtil_GetProtoTag(&toolProto);
    PART_part* part = PART_ask_part_of_object(toolProto);
    if (!part) return false;
    for (FEATURE_RECORD* record : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part))) {
        if (FERREL_ask_linking_kind(record) != FERREL_LINK_BODY) continue;
        tag_t copied = FERREL_ask_link_source(record);
        PlateChamferUtil_GetProtoTag(&copied);
        if (copied != sourceProto) continue;
        if (FREC_ask_body(record) == toolProto) return true;
    }
    return false;
}

// A code of 0 means no error and logs nothing. A null or empty text falls back to the decoded text
// of the code.
void PlateChamferUtil_LogDiagnosticsForError(const FEATURE_RECORD* record, int code, const char* text) {
    if (!record || !code) return;
    Diagnostic::LogDiagnostic(OM_ask_object_tag(record), code, text && *text ? text : ERROR_decode(code), nullptr,
                              kDiagnosticCategory, Diagnostic::TYPE_ERROR);
}

// --- Collectors -------------------------------------------------------------------------

tag_t PlateChamferUtil_CreateBodyCollector(const std::vector<tag_t>& bodies) {
    // With no usable bodies the result is an empty collector, not NULL_TAG.
    // PlateChamferUtil_CreateEdgeCollector differs here, so callers cannot test both results the
    // same way.
    const tag_t collector = SC_create_face_collector();
    std::vector<tag_t> live;
    for (tag_t b : bodies)
        if (b) live.push_back(b);
    if (!live.empty()) SC_add_bodies_rule(collector, live);
    return collector;
}

tag_t PlateChamferUtil_CreateEdgeCollector(const std::vector<tag_t>& edges) {
    std::vector<tag_t> live;
    for (tag_t e : edges)
        if (e) live.push_back(e);
    if (live.empty()) return NULL_TAG;
    const tag_t collector = SC_create_face_collector();
    try {
        SC_add_edges_rule(collector, live);
    } catch (Error::Exception& e) {
        e.Acknowledge();
        // The collector was made before the rule failed and nobody else holds its tag, so it is
        // deleted here and the caller gets NULL_TAG, the same answer as for an empty edge list.
        OM_delete_object(OM::TAG_ask_pointer_of_tag(collector));
        return NULL_TAG;
    }
    return collector;
}

std::vector<tag_t> PlateChamferUtil_GetEdgesFromSc(tag_t collector) {
    std::vector<tag_t> out;
    if (!collector) return out;
    // A reference that resolves to an edge yields that edge. One that does not is kept as it is if
    // it is a live occurrence, so the result can mix edges and occurrences; other references are
    // dropped.
    for (tag_t reference : SC_ask_edge_references(collector)) {
        if (tag_t edge = EDGEREF_ask_edge(reference))
            out.push_back(edge);
        else if (OCC_is_occurrence(reference) && OBJ_is_alive(reference))
            out.push_back(reference);
    }
    return out;
}

// Edges without a live kernel entity are left out, so the result can be shorter than that of
// PlateChamferUtil_GetEdgesFromSc and the two must not be paired by index.
std::vector<tag_t> PlateChamferUtil_GetQgEdgesFromSc(tag_t collector) {
    std::vector<tag_t> out;
    for (tag_t edge : PlateChamferUtil_GetEdgesFromSc(collector))
        if (tag_t kernel = TOPOL_ask_kernel_entity(edge); kernel && Alive(kernel)) out.push_back(kernel);
    return out;
}

// Returns the members as the collector stores them, without resolving them to edges or bodies as
// the other readers do. A null collector gives an empty list.
std::vector<tag_t> PlateChamferUtil_GetErefsTagsFromSc(tag_t collector) {
    return collector ? SC_ask_stored_members(collector) : std::vector<tag_t>{};
}

std::vector<tag_t> PlateChamferUtil_GetBrefTagsFromSc(tag_t collector) {
    return PlateChamferUtil_GetErefsTagsFromSc(collector);
}

std::vector<tag_t> PlateChamferUtil_GetBodiesFromSc(tag_t collector) {
    std::vector<tag_t> out;
    if (!collector) return out;
    for (tag_t b : SC_ask_bodies(collector))
        if (b && OBJ_is_alive(b)) out.push_back(b);
    return out;
}

// --- Limits -----------------------------------------------------------------------------

void PlateChamferUtil_GetQgLimitPlanes(const tag_t planes[2], std::vector<tag_t>& out) {
    // Only the origin is scaled to kernel units; the normal is a direction and is just normalised.
    // The normals keep the sense the host planes have, unlike in
    // PlateChamferUtil_GetQgLimitPlanesForEdges. The planes are appended to `out`, and whoever
    // holds that list must delete them, as PlateChamferUtil_CreateChamferGeom does.
    const double s = Units::PartToKernel();
    for (int i = 0; i < 2; ++i) {
        const tag_t plane = planes[i];
        // Either limit may be absent or unreadable, so between zero and two planes are appended
        // and a position in `out` does not tell which limit it came from.
        if (!plane) continue;
        double origin[3], normal[3];
        const bool read = OBJ_ask_type(plane) == OBJ_TYPE_DATUM_PLANE ? DPLANE_ask(plane, origin, normal)
                                                                       : PLANE_ask(plane, origin, normal);
        if (!read) continue;
        QG_VECTOR_normalise(normal, normal);
        QG_AXIS2_sf_t basis{};
        double x[3];
        QG_VECTOR_perpendicular(normal, nullptr, x);
        for (int k = 0; k < 3; ++k) {
            basis.location[k] = origin[k] * s;
            basis.axis[k] = normal[k];
            basis.ref_direction[k] = x[k];
        }
        tag_t made = NULL_TAG;
        QG_PLANE_create(&basis, &made);
        out.push_back(made);
    }
}

namespace {

const char kLimitMissesEdgeText[] = "The limiting plane does not intersect the selected edge.";

// Points along the kernel edges (kernel units), ends included.
std::vector<std::array<double, 3>> PointsAlongEdges(const std::vector<tag_t>& edges) {
    // 64 intervals give 65 points for each edge, both ends included. An interval of 0 to 2 is
    // sampled every 0.03125, so i = 16 evaluates at 0.5.
    const int steps = 64;
    std::vector<std::array<double, 3>> out;
    for (tag_t edge : edges) {
        if (!Alive(edge)) continue;
        QG_INTERVAL_t interval{};
        tag_t curve = NULL_TAG;
        if (QG_EDGE_find_interval(edge, &interval) != 0 || QG_EDGE_ask_curve(edge, &curve) != 0 || !curve) continue;
        for (int i = 0; i <= steps; ++i) {
            std::array<double, 3> p{};
            const double t = interval.value[0] + (interval.value[1] - interval.value[0]) * i / steps;
            QG_CURVE_eval(curve, t, 0, p.data());
            out.push_back(p);
        }
    }
    return out;
}

}  // namespace

// Reads the limits, checks that each one meets the edges, turns a pair to face each other and only
// then creates kernel planes. Because creation comes last, an error from the check leaves `out`
// unchanged and no plane behind.
void PlateChamferUtil_GetQgLimitPlanesForEdges(const tag_t planes[2], const std::vector<tag_t>& edges,
                                               std::vector<tag_t>& out) {
    const double s = Units::PartToKernel();
    struct Limit {
        double origin[3];  // kernel units
        double normal[3];
    };
    std::vector<Limit> limits;
    for (int i = 0; i < 2; ++i) {
        const tag_t plane = planes[i];
        if (!plane) continue;
        Limit l{};
        const bool read = OBJ_ask_type(plane) == OBJ_TYPE_DATUM_PLANE ? DPLANE_ask(plane, l.origin, l.normal)
                                                                       : PLANE_ask(plane, l.origin, l.normal);
        if (!read) continue;
        QG_VECTOR_normalise(l.normal, l.normal);
        for (double& c : l.origin) c *= s;
        limits.push_back(l);
    }
    const std::vector<std::array<double, 3>> points = PointsAlongEdges(edges);
    // The modelling tolerance is in part units while the sampled points are in kernel units, hence
    // the scaling. The floor of 1e-9 keeps the test from becoming exact when the tolerance is
    // tiny.
    const double tolerance = std::max(MODL_ask_distance_tolerance() * s, 1e-9);
    auto signedDistance = [](const Limit& l, const std::array<double, 3>& p) {
        return (p[0] - l.origin[0]) * l.normal[0] + (p[1] - l.origin[1]) * l.normal[1] +
               (p[2] - l.origin[2]) * l.normal[2];
    };
    // Where each plane crosses the edges: the point nearest it.
    std::vector<std::array<double, 3>> crossings;
    for (const Limit& l : limits) {
        // `low` and `high` are the extreme signed distances of the samples from the plane, and
        // `crossing` is the sample closest to it. That point is approximate, which is enough
        // because it only decides a side later.
        double low = 0, high = 0, nearest = -1;
        std::array<double, 3> crossing{};
        for (std::size_t i = 0; i < points.size(); ++i) {
            const double d = signedDistance(l, points[i]);
            low = i == 0 ? d : std::min(low, d);
            high = i == 0 ? d : std::max(high, d);
            if (nearest < 0 || std::fabs(d) < nearest) {
                nearest = std::fabs(d);
                crossing = points[i];
            }
        }
        // The plane meets the edges when the samples lie on both sides or touch it. Distances from
        // -3 to 5 pass; distances from 2 to 7 lie wholly on one side and raise. Having a limit but
        // no sampled points raises too.
        if (points.empty() || low > tolerance || high < -tolerance)
            ERROR_raise(kChamferUtilSource, __LINE__, PLATE_CHAMFER_ERR_LIMIT_MISSES_EDGE, kLimitMissesEdgeText);
        crossings.push_back(crossing);
    }
    // Each normal is turned towards the other plane's crossing, so the pair encloses the stretch
    // between them. Take planes at x = 10 and x = 90, both with normal +x, on an edge from 0 to
    // 100. The sampled crossings are 9.375 and 90.625. The first plane sees +80.625 and stays; the
    // second sees -80.625 and flips to -x. A single limit keeps its own sense.
    if (limits.size() == 2)
        for (std::size_t i = 0; i < 2; ++i)
            if (signedDistance(limits[i], crossings[1 - i]) < 0)
                for (double& c : limits[i].normal) c = -c;
    for (const Limit& l : limits) {
        QG_AXIS2_sf_t basis{};
        double x[3];
        QG_VECTOR_perpendicular(l.normal, nullptr, x);
        for (int k = 0; k < 3; ++k) {
            basis.location[k] = l.origin[k];
            basis.axis[k] = l.normal[k];
            basis.ref_direction[k] = x[k];
        }
        tag_t made = NULL_TAG;
        QG_PLANE_create(&basis, &made);
        out.push_back(made);
    }
}

// --- Moulding-line edges and side faces ---------------------------------------------------

void PlateChamferUtil_askMoldlineEdges(tag_t face, std::vector<tag_t>& out) {
    // Appends an edge once for each mould face on it. The function is meant for side faces: if
    // `face` is itself a mould face, every edge of it qualifies. Repeats do no harm in
    // PlateChamferUtil_CreateChamfAttribs, which keeps the first entry of an edge.
    for (tag_t edge : EdgesOfFace(face))
        for (tag_t f : FacesOfEdge(edge))
            if (PlateChamferUtil_IsMoldFace(f)) out.push_back(edge);
}

void PlateChamferUtil_getMoldlineEdges(const std::vector<tag_t>& faces, std::vector<tag_t>& out) {
    for (tag_t face : faces) PlateChamferUtil_askMoldlineEdges(face, out);
}

void PlateChamferUtil_getCommonSideFaces(tag_t target, tag_t tool, double k, std::vector<tag_t>& targetFaces,
                                         std::vector<tag_t>& toolFaces) {
    // Pairs the side faces along which two plates butt. The two outputs run in parallel, entry i
    // of one facing entry i of the other, so a face that meets several others appears several
    // times. `k` is compared with kernel distances and must be in kernel units.
    std::vector<tag_t> targetSides, toolSides;
    for (tag_t f : FacesOfBody(target))
        if (!PlateChamferUtil_IsMoldFace(f)) targetSides.push_back(f);
    for (tag_t f : FacesOfBody(tool))
        if (!PlateChamferUtil_IsMoldFace(f)) toolSides.push_back(f);
    for (tag_t f : targetSides)
        for (tag_t g : toolSides) {
            QG_range_2_t closest{};
            const double d = RangeBetween(f, g, &closest);
            // The cheap distance test comes first, since the overlap test builds bodies for each
            // pair. With k = 0.5 a gap of 0.5 still passes and one of 0.6 is skipped, as is a pair
            // for which the kernel finds no distance.
            if (d < 0 || d >= k + kChamferUtilEps) continue;
            logical facing = 0;
            QGP_FACE_are_anti_parallel(f, closest.ends[0].vector, g, closest.ends[1].vector, k, &facing);
            // Being near and facing is not enough: faces that meet only along a border or at a
            // corner have no common area, and Overlap rules them out.
            if (!facing || !Overlap(f, g, closest)) continue;
            targetFaces.push_back(f);
            toolFaces.push_back(g);
        }
}

// Finds the edges of `targetFace` that stand proud of the tool plate, and how far. For each tool
// edge near the target face it looks for the target edge on the same side of the plate and
// measures the distance between them. `edges` and `depths` are appended in step, and the result is
// true when there was at least one such edge.
bool PlateChamferUtil_findMatch(const std::vector<tag_t>& targetEdges, const std::vector<tag_t>& toolEdges,
                                tag_t targetFace, tag_t toolFace, double k, int side, std::vector<tag_t>& edges,
                                std::vector<double>& depths) {
    struct Candidate {
        tag_t edge;
        double depth;
        bool moldingSide;
    };
    std::vector<Candidate> candidates;
    for (tag_t e : toolEdges) {
        const double toFace = RangeBetween(e, targetFace);
        if (toFace < 0 || toFace >= k + kChamferUtilEps) continue;
        tag_t mould = NULL_TAG;
        // The mould face beside the tool edge tells which side of the plate the edge is on. A tool
        // edge without one, such as an edge between two side faces, is skipped.
        for (tag_t f : FacesOfEdge(e))
            if (f != toolFace && PlateChamferUtil_IsMoldFace(f)) {
                mould = f;
                break;
            }
        if (!mould) continue;
        double n[3];
        MidEdgeNormal(e, mould, n);
        tag_t match = NULL_TAG, matchFace = NULL_TAG;
        for (tag_t t : targetEdges) {
            for (tag_t f : FacesOfEdge(t)) {
                if (f == targetFace) continue;
                double m[3];
                MidEdgeNormal(t, f, m);
                // A positive product means both faces look out of the same side. Normals (0, 0, 1)
                // and (0, 0, 1) give 1 and match; (0, 0, -1) gives -1, and a side face at right
                // angles gives 0, so neither is taken. The first target edge that fits is used.
                if (m[0] * n[0] + m[1] * n[1] + m[2] * n[2] > 0) {
                    match = t;
                    matchFace = f;
                    break;
                }
            }
            if (match) break;
        }
        // Raised before anything is appended to `edges` or `depths`, so the caller's lists are
        // unchanged when the search is abandoned.
        if (!match)
            ERROR_raise(kChamferUtilSource, __LINE__, PLATE_CHAMFER_ERR_TOOL,
                        "The tool plate was not found. Edit the feature to select a new tool plate.");
        const double step = RangeBetween(e, match);
        // Take a 20 thick target touching a 12 thick tool. Flush on one side, the edges there are
        // 0 apart and drop out, while the other side gives a step of 8. Centred, both sides give 4
        // and both edges become candidates.
        if (step > k + kChamferUtilEps) {
            bool known = false;
            // Several tool edges can match the same target edge. It is listed once, with the step
            // of the first tool edge that found it.
            for (const Candidate& c : candidates) known = known || c.edge == match;
            if (!known) candidates.push_back({match, step, IsRole(matchFace, kMolding)});
            if (RDEBUG_ask_check_level() >= 1 && RDEBUG_is_token_on("Ship_PlateChamfer"))
                ERROR_lprintf("Match target Edge %u\n", static_cast<unsigned>(match));
        }
    }
    bool molding = false, opposing = false;
    for (const Candidate& c : candidates) (c.moldingSide ? molding : opposing) = true;
    // `side` matters only when steps exist on both sides of the plate: 0 keeps those on the
    // moulding line side, 1 the opposite ones, and any other value keeps both. With steps on one
    // side alone they are all kept, whatever `side` says.
    const bool mixed = molding && opposing;
    for (const Candidate& c : candidates) {
        if (mixed && ((side == 0 && !c.moldingSide) || (side == 1 && c.moldingSide))) continue;
        edges.push_back(c.edge);
        depths.push_back(c.depth);
    }
    return !candidates.empty();
}

// --- Chamfers -----------------------------------------------------------------------------

void PlateChamferUtil_CreateChamfAttribs(const std::vector<tag_t>& edges, const std::vector<double>& widths,
                                         const std::vector<double>& depths, double tol,
                                         const FEATURE_RECORD* record) {
    // Distinct edges, each with its first width and depth.
    std::vector<tag_t> distinct;
    std::map<tag_t, std::pair<double, double>> values;  // width, depth
    // Null edges and repeats are skipped, and an edge beyond the end of `widths` or `depths` gets
    // 0 for the missing value. `distinct` keeps the caller's order, which matters because the
    // first edge of a smooth chain sets the values for the rest.
    for (std::size_t i = 0; i < edges.size(); ++i) {
        if (!edges[i] || values.count(edges[i])) continue;
        distinct.push_back(edges[i]);
        values[edges[i]] = {i < widths.size() ? widths[i] : 0.0, i < depths.size() ? depths[i] : 0.0};
    }
    // Edges still waiting for their turn. Only these are compared and overwritten below; an edge
    // already dealt with keeps what it was given.
    std::set<tag_t> pending(distinct.begin(), distinct.end());
    const double angle = MODL_ask_angle_tolerance() * kChamferUtilDegToRad;
    tag_t at = NULL_TAG;
    try {
        for (tag_t edge : distinct) {
            at = edge;
            if (!Alive(edge)) continue;
            auto [width, depth] = values[edge];
            int n = 0;
            tag_t* found = nullptr;
            QG_EDGE_find_g1_edges(edge, angle, &n, &found);
            const std::vector<tag_t> chain = Take(n, found);
            if (chain.size() > 1) {
                // A chamfer running along a smooth chain needs one depth. With a tolerance of
                // 0.01, depths of 8 and 8.005 agree, while 8 and 9 raise. Widths are not compared,
                // and chain edges the caller did not ask for are ignored.
                for (tag_t c : chain)
                    if (c != edge && pending.count(c) && std::fabs(values[c].second - depth) > tol)
                        ERROR_raise(kChamferUtilSource, __LINE__, PLATE_CHAMFER_ERR_G1_DEPTH, kG1DepthText);
                // The waiting chain edges take over this edge's width and depth, so small
                // differences within the tolerance cannot leave a jump where two edges join. Their
                // own turns later read these values from the map.
                for (tag_t c : chain)
                    if (pending.count(c)) values[c] = {width, depth};
            }
            pending.erase(edge);
            const std::vector<tag_t> faces = FacesOfEdge(edge);
            double faceAngle = kChamferUtilPi / 2;
            // A chamfer needs exactly two faces meeting at an angle. At an angle of pi they
            // continue each other flat and there is no corner to cut, so such an edge is refused
            // like one with a single face.
            if (faces.size() != 2 || CHAMFER_ComputeAngleBetweenFaces(edge, faces[0], faces[1], &faceAngle) != 0 ||
                std::fabs(faceAngle - kChamferUtilPi) <= MODL_ask_number_tolerance())
                ERROR_raise(kChamferUtilSource, __LINE__, PLATE_CHAMFER_ERR_INAPPROPRIATE_EDGE, kInappropriateText);
            // The first fin's face takes the first range.
            int nFins = 0;
            tag_t* fins = nullptr;
            QG_EDGE_ask_fins(edge, &nFins, &fins);
            const std::vector<tag_t> finList = Take(nFins, fins);
            tag_t firstFace = NULL_TAG;
            if (!finList.empty()) QG_FIN_ask_face(finList[0], &firstFace);
            // The width is laid off along the mould face and the depth along the side face. With
            // width 24 and depth 8, a first face that is a mould face gives r1 = 24 and r2 = 8; a
            // side face gives r1 = 8 and r2 = 24. Without the swap the bevel would lean the wrong
            // way on some edges.
            double r1 = depth, r2 = width;
            if (PlateChamferUtil_IsMoldFace(firstFace)) std::swap(r1, r2);
            if (CHAMFER_fix_offsets_using_face_angle(faceAngle, &r1, &r2) != 0)
                ERROR_raise(kChamferUtilSource, __LINE__, PLATE_CHAMFER_ERR_INAPPROPRIATE_EDGE, kInappropriateText);
            QG_EDGE_set_blend_chamfer(edge, r1, r2);
        }
    } catch (Error::Exception& e) {
        // The setting stops at this edge; what was set stays.
        const int code = e.askCode();
        // Nothing is raised again, so PlateChamferUtil_CreateChamferGeom carries on with the edges
        // set so far, and the warning naming `at` is the only sign that the rest were left out.
        e.Acknowledge();
        if (code == PLATE_CHAMFER_ERR_G1_DEPTH)
            Warn(record, code, kG1DepthText, at);
        else if (code == PLATE_CHAMFER_ERR_INAPPROPRIATE_EDGE)
            Warn(record, code, kInappropriateText, at);
        else
            Warn(record, code, kChamferFailedText, at);
    }
}

// Chamfers the edges of one body in place: sets the chamfer on each edge, notes what the edges
// carry, lets the kernel turn the settings into faces, then passes attributes, labels and
// ownership to those faces. The function takes over `limitPlanes`: they are deleted and the list
// cleared on the early return, on success and on a caught error, so callers must not use them
// afterwards.
void PlateChamferUtil_CreateChamferGeom(const FEATURE_RECORD* record, std::vector<tag_t>& edges,
                                        const std::vector<double>& widths, const std::vector<double>& depths,
                                        std::vector<tag_t>& limitPlanes, double tol) {
    auto deletePlanes = [&] {
        for (tag_t p : limitPlanes)
            if (Alive(p)) QG_ENTITY_delete(1, &p);
        limitPlanes.clear();
    };
    if (edges.empty() || !edges[0]) {
        deletePlanes();
        return;
    }
    try {
        tag_t body = NULL_TAG;
        // The body is taken from the first edge alone and the fix runs on that body, so all the
        // edges must belong to it.
        QG_TOPOL_ask_body(edges[0], &body);
        PlateChamferUtil_CreateChamfAttribs(edges, widths, depths, tol, record);

        // The blended edges with their faces and host attributes, before
        // the fix takes them.
        struct Blended {
            std::vector<tag_t> faces;
            std::vector<Attr::UserAttribute> attributes;
        };
        std::map<tag_t, Blended> blended;
        int nEdges = 0;
        tag_t* all = nullptr;
        // All edges of the body are scanned, not just `edges`, and the kernel is asked which carry
        // a setting, since some requested edges may have been left unset. The attributes are
        // copied by value because the source edges will be gone when they are needed.
        QG_BODY_ask_edges(body, &nEdges, &all);
        for (tag_t e : Take(nEdges, all)) {
            logical set = 0;
            QG_EDGE_ask_blend_chamfer(e, &set, nullptr, nullptr);
            if (!set) continue;
            Blended b;
            b.faces = FacesOfEdge(e);
            if (tag_t host = TOPOL_ask_object_of_kernel(e)) b.attributes = Attr::GetUserAttributes(host);
            blended[e] = b;
        }

        QG_BODY_fix_blends_o_t options{2};
        QG_TRACK_r_t tracking{};
        QG_RESULT_r_t results{};
        int nFaces = 0;
        tag_t* made = nullptr;
        try {
            QG_BODY_fix_blends(body, static_cast<int>(limitPlanes.size()), limitPlanes.data(), &options, &nFaces,
                               &made, &tracking, &results);
        } catch (Error::Exception& e) {
            // The raise below leaves this block, so the tracking and results must be freed before
            // it.
            QG_TRACK_r_f(&tracking);
            QG_RESULT_r_f(&results);
            const int code = e.askCode();
            e.Acknowledge();
            if (code == QG_ERROR_blend_inconsistent)
                ERROR_raise(kChamferUtilSource, __LINE__, PLATE_CHAMFER_ERR_G1_DEPTH, kG1DepthText);
            ERROR_raise(kChamferUtilSource, __LINE__, PLATE_CHAMFER_ERR_FAILED, kChamferFailedText);
        }
        // The plain face list is not needed: the tracking records give the same new faces together
        // with the edge each came from.
        SM_free(made);
        const int status = results.status;
        QG_RESULT_r_f(&results);
        // The new faces and the edges they came from.
        std::vector<std::pair<tag_t, tag_t>> faces;  // face, source edge
        // Only records of created topology with a known origin count. One edge can yield several
        // faces: a record with two products gives two pairs, both with the record's first original
        // as source.
        for (int i = 0; i < tracking.n_track_records; ++i) {
            const QG_TRACK_record_t& r = tracking.track_records[i];
            if (r.track != QG_TRACK_create || r.n_original_topols < 1) continue;
            for (int j = 0; j < r.n_product_topols; ++j) faces.push_back({r.product_topols[j], r.original_topols[0]});
        }
        QG_TRACK_r_f(&tracking);
        // Checked after the tracking has been copied and freed, so a failing status leaks nothing.
        // A repaired result is accepted as good.
        if (status != QG_local_status_ok && status != QG_local_status_repaired)
            ERROR_raise(kChamferUtilSource, __LINE__, PLATE_CHAMFER_ERR_FAILED, kChamferFailedText);

        // The source edge's attributes go to the edges the chamfer face
        // shares with the mould faces beside it and opposite them.
        std::vector<tag_t> newFaces;
        for (auto& [face, source] : faces) {
            if (!Alive(face)) continue;
            newFaces.push_back(face);
            auto known = blended.find(source);
            if (known == blended.end()) continue;
            std::set<tag_t> moulds;
            // Mould faces the chamfer has consumed entirely are no longer alive and are skipped.
            // The set keeps a face from being visited twice when both the face and its opposite
            // are found by different routes.
            for (tag_t f : known->second.faces)
                if (Alive(f) && PlateChamferUtil_IsMoldFace(f)) {
                    moulds.insert(f);
                    if (tag_t opposite = OppositeMoldFace(f)) moulds.insert(opposite);
                }
            if (known->second.attributes.empty()) continue;
            for (tag_t m : moulds) {
                int n = 0;
                tag_t* common = nullptr;
                QG_FACE_find_edges_common(face, m, &n, &common);
                for (tag_t e : Take(n, common)) {
                    tag_t host = TOPOL_ask_object_of_kernel(e);
                    if (!host) continue;
                    for (const Attr::UserAttribute& a : known->second.attributes)
                        Attr::SetUserAttribute(host, a.category.str().c_str(), a.title.str().c_str(), a.value);
                }
            }
        }

        // Without a record the geometry and attributes above are still made, but the faces get no
        // labels and join no feature.
        if (record) {
            FEATURE_RECORD* mutableRecord = const_cast<FEATURE_RECORD*>(record);
            for (auto& [face, source] : faces) {
                if (!Alive(face)) continue;
                // Named after the faces the chamfered edge lay between, so a
                // rebuild names the same chamfer alike.
                int label = 0;
                auto known = blended.find(source);
                if (known != blended.end())
                    for (tag_t f : known->second.faces) label += std::max(0, FREF_ask_face_label(f).number);
                FREF_set_face_label_of_face(face, record, label);
            }
            SHIP_UTILS_process_bulletin_board(mutableRecord);
            // A record whose parameters are of another class gives null here and skips the
            // marking, while its faces are still added to the feature below.
            const auto* chamfer = dynamic_cast<const PlateChamfer*>(record->GetParms());
            if (chamfer && chamfer->GetUseLimits())
                for (tag_t face : newFaces)
                    if (tag_t host = TOPOL_ask_object_of_kernel(face))
                        SHIP_UTILS_Set_Attr_Value_No_Update(host, "LimitedChamfer", "LimitedChamfer");
            FREC_add_entities_to_feature_tag(mutableRecord, newFaces);
        }
        deletePlanes();
    } catch (Error::Exception& e) {
        // The planes go first, because the raise leaves the function. Whatever was raised inside
        // the block, the caller sees PLATE_CHAMFER_ERR_FAILED.
        deletePlanes();
        e.Acknowledge();
        ERROR_raise(kChamferUtilSource, __LINE__, PLATE_CHAMFER_ERR_FAILED, kChamferFailedText);
    }
}

// --- Chain ends ---------------------------------------------------------------------------

bool PlateChamferUtil_EdgeVectorEndTangents(const std::vector<tag_t>& edges, double ends[2][3],
                                            double tangents[2][3], tag_t endEntities[2], tag_t endFaces[2]) {
    // Finds the two free ends of a chain of edges, with outward tangents, the host entity at each
    // end and the face the chain runs into. Returns true when the chain is closed or its ends were
    // not found, so false is the answer that promises usable ends. The outputs are cleared before
    // the empty list raises, so they never hold stale values.
    for (int i = 0; i < 2; ++i) {
        endEntities[i] = NULL_TAG;
        endFaces[i] = NULL_TAG;
        for (int k = 0; k < 3; ++k) ends[i][k] = tangents[i][k] = 0;
    }
    if (edges.empty())
        ERROR_raise(kChamferUtilSource, __LINE__, ERROR_INVALID_ARGUMENT, "No edges to find the ends of.");
    tag_t wire = NULL_TAG;
    std::vector<tag_t> chain = edges;
    // Which wire edge stands for which body edge.
    std::map<tag_t, tag_t> source;
    for (tag_t e : edges) source[e] = e;
    try {
        // A single edge is examined directly. Several are copied into a temporary wire body, where
        // a vertex joins only edges of the chain; on the plate itself other edges would meet there
        // too and hide the free ends.
        if (edges.size() > 1) {
            QG_make_wire_body_o_t options{1, 1e-5, 0, 0};
            int n = 0;
            tag_t* made = nullptr;
            QG_EDGE_make_wire_body(static_cast<int>(edges.size()), edges.data(), &options, &wire, &n, &made, nullptr);
            chain = Take(n, made);
            source.clear();
            // Wire edges and input edges are paired by position, so the i-th edge made stands for
            // the i-th edge given.
            for (std::size_t i = 0; i < chain.size() && i < edges.size(); ++i) source[chain[i]] = edges[i];
            // Makes every wire edge run the same way as the first. Without this one edge could
            // start where its neighbour starts, and a free end might be taken for the wrong end of
            // the chain.
            if (!chain.empty()) QG_EDGE_propagate_orientation(chain[0]);
        }
        bool haveStart = false, haveEnd = false;
        // The first face at a chain end besides the edge's own faces that
        // meets neither of them along a smooth edge.
        auto endFace = [&](tag_t bodyEdge, const double at[3]) -> tag_t {
            const std::vector<tag_t> own = FacesOfEdge(bodyEdge);
            tag_t body = NULL_TAG;
            QG_TOPOL_ask_body(bodyEdge, &body);
            double precision = 0;
            QG_SESSION_ask_precision(&precision);
            for (tag_t f : FacesOfBody(body)) {
                if (std::find(own.begin(), own.end(), f) != own.end()) continue;
                QG_range_1_t r{};
                int result = 0;
                QG_TOPOL_range_vector(f, at, nullptr, &result, &r);
                // A face counts as being at the end when it comes within ten times the session
                // precision of it, for example 1e-7 for a precision of 1e-8.
                if (result != QG_range_result_found || r.distance > 10 * precision) continue;
                bool smooth = false;
                for (tag_t o : own) {
                    int n = 0;
                    tag_t* common = nullptr;
                    QG_FACE_find_edges_common(f, o, &n, &common);
                    for (tag_t c : Take(n, common)) {
                        logical s = 0;
                        QG_EDGE_is_smooth(c, 0.004, &s);
                        // One smooth common edge with either of the edge's own faces is enough to
                        // pass the face over: it merely continues that face and does not close off
                        // the chain.
                        smooth = smooth || s;
                    }
                }
                if (!smooth) return f;
            }
            return NULL_TAG;
        };
        for (tag_t e : chain) {
            tag_t vertices[2] = {NULL_TAG, NULL_TAG};
            QG_EDGE_ask_vertices(e, vertices);
            // A closed edge has no vertices or the same one twice, and so no free end. If it is
            // the whole chain, neither end is found and the function returns true.
            if (!vertices[0] || !vertices[1] || vertices[0] == vertices[1]) continue;
            double start[3], startTangent[3], end[3], endTangent[3];
            QG_EDGE_find_end_tangents(e, start, startTangent, end, endTangent);
            auto endsChain = [&](tag_t vertex) {
                if (chain.size() == 1) return true;
                int n = 0;
                tag_t* at = nullptr;
                logical* orientation = nullptr;
                QG_VERTEX_ask_oriented_edges(vertex, &n, &at, &orientation);
                SM_free(at);
                SM_free(orientation);
                // In the wire a free end has one edge at its vertex and an inner joint has two. A
                // closed loop has no vertex with one edge, so it leaves both flags false.
                return n == 1;
            };
            // Faces and host objects belong to the plate's edge, not to its copy in the temporary
            // wire, so the questions below go to the edge it stands for.
            const tag_t bodyEdge = source.count(e) ? source[e] : e;
            if (!haveStart && endsChain(vertices[0])) {
                haveStart = true;
                for (int k = 0; k < 3; ++k) {
                    ends[0][k] = start[k];
                    // The start tangent is reversed so that both tangents point out of the chain.
                    // For an edge from (0, 0, 0) to (10, 0, 0) they are (-1, 0, 0) and (1, 0, 0).
                    tangents[0][k] = -startTangent[k];
                }
                endEntities[0] = TOPOL_ask_object_of_kernel(bodyEdge);
                endFaces[0] = endFace(bodyEdge, start);
            }
            if (!haveEnd && endsChain(vertices[1])) {
                haveEnd = true;
                for (int k = 0; k < 3; ++k) {
                    ends[1][k] = end[k];
                    tangents[1][k] = endTangent[k];
                }
                endEntities[1] = TOPOL_ask_object_of_kernel(bodyEdge);
                endFaces[1] = endFace(bodyEdge, end);
            }
        }
        if (haveStart && haveEnd) {
            // The entity of the chain nearest each end (a vertex there, or
            // the edge itself).
            for (int i = 0; i < 2; ++i) {
                int result = 0;
                QG_range_array_1_t r{};
                QG_TOPOL_range_array_vector(static_cast<int>(edges.size()), edges.data(), ends[i], nullptr, &result,
                                            &r);
                // If nothing is found, or the nearest edge has no host object, the entity recorded
                // in the loop above stays.
                if (result == QG_range_result_found)
                    if (tag_t host = TOPOL_ask_object_of_kernel(edges[r.index])) endEntities[i] = host;
            }
        }
        if (wire) QG_ENTITY_delete(1, &wire);
        wire = NULL_TAG;
        // Ends that coincide also count as closed, even when both were found.
        return Distance(ends[0], ends[1]) <= kChamferUtilEps || !(haveStart && haveEnd);
    } catch (...) {
        // The wire is this function's own temporary body and must not outlive it, whatever kind of
        // exception passes through.
        if (wire && Alive(wire)) QG_ENTITY_delete(1, &wire);
        throw;
    }
}

}  // namespace Ship
}  // namespace Vemo
