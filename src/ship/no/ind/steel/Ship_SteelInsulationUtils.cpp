// Geometric utilities of steel insulation and the quantities written after
// its update.
#include "ship/no/ind/steel/Ship_SteelInsulationUtils.h"

#include <algorithm>
#include <cmath>

#include "ship/no/ind/core/ship_body_classification.h"
#include "ship/no/ind/core/ship_body_reduction.h"
#include "ship/no/ind/core/ship_utils_boundary_edges.h"
#include "ship/no/ind/core/ship_utils_config.h"
#include "ship/no/ind/core/ship_utils_cutting_face.h"
#include "ship/no/ind/core/ship_utils_on_stiffener.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/kernel_face_sets.h"
#include "vemo/kernel_intersect.h"
#include "vemo/kernel_ops.h"
#include "vemo/kernel_sew_utility.h"
#include "vemo/modeling.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

// Two points match when they lie within 1e-5 kernel units.
constexpr double kSamePointSquared = 1.0000000000000002e-10;
// Holds the attribute titles that WritePartQuantities looks up by key. The titles used for bodies
// are fixed in WriteBodyQuantities and do not depend on it.
const char* const kConfigFile = "rarevire_manufacturing_config.dat";

using Kernel::BodyEdges;
using Kernel::BodyFaces;
using Kernel::FaceEdges;
using Kernel::Take;

std::vector<tag_t> EdgeFins(tag_t edge) { return Kernel::List(QG_EDGE_ask_fins, edge); }

bool Contains(const std::vector<tag_t>& tags, tag_t tag) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// Compares squared distances, so no root is taken: points 3e-6 apart give 9e-12 and match, points
// 2e-5 apart give 4e-10 and do not.
bool SamePoint(const double a[3], const double b[3]) {
    double d = 0;
    for (int i = 0; i < 3; ++i) d += (a[i] - b[i]) * (a[i] - b[i]);
    return d <= kSamePointSquared;
}

// An edge's curve over its interval with its end points in the edge's
// direction; an edge without a curve of its own lends its first fin's.
struct EdgeGeometry {
    tag_t curve = NULL_TAG;
    QG_INTERVAL_t interval{};
    double ends[2][3] = {};
    // False when the curve runs against the edge. Anything that takes a direction from the curve
    // has to turn it round then, as SideOfEdge does with the tangent.
    bool sense = true;
};

// Returns false when neither the edge nor its first fin has a curve. The fields may be partly
// filled by then, so callers use them only after a true result.
bool AskEdgeGeometry(tag_t edge, EdgeGeometry* g) {
    int cls = 0;
    logical sense = 1;
    QG_EDGE_ask_geometry(edge, 1, &g->curve, &cls, g->ends, &g->interval, &sense);
    g->sense = sense;
    if (g->curve) return true;
    std::vector<tag_t> fins = EdgeFins(edge);
    if (fins.empty()) return false;
    QG_FIN_ask_curve(fins.front(), &g->curve);
    if (!g->curve) return false;
    // The first query gave no curve, so interval, ends and sense are asked for again to go with
    // the fin's curve. The end tangents come along with the end points and are dropped.
    QG_EDGE_find_interval(edge, &g->interval);
    double t0[3], t1[3];
    QG_EDGE_find_end_tangents(edge, g->ends[0], t0, g->ends[1], t1);
    logical positive = 1;
    QG_FIN_is_positive(fins.front(), &positive);
    g->sense = positive;
    return true;
}

// The middle is taken in the curve's parameter, not by length: an interval from 2 to 6 is
// evaluated at 4, wherever that falls along the edge.
void CurveMiddle(const EdgeGeometry& g, double p[3]) {
    QG_CURVE_eval(g.curve, 0.5 * (g.interval.value[0] + g.interval.value[1]), 0, p);
}

// The middle of the edge and the direction in the face square to it, to
// the right of the edge's run as seen along the face's normal (tangent x
// normal, kernel units).
bool SideOfEdge(tag_t edge, tag_t face, double p[3], double side[3]) {
    EdgeGeometry g;
    if (!AskEdgeGeometry(edge, &g)) return false;
    double tangent[3];
    QG_CURVE_eval_with_tangent(g.curve, 0.5 * (g.interval.value[0] + g.interval.value[1]), 0, p, tangent);
    // The tangent follows the curve. Turning it for a negative sense makes it follow the edge,
    // which the side direction is defined by.
    if (!g.sense)
        for (double& t : tangent) t = -t;
    tag_t surf = NULL_TAG;
    logical orientation = 1;
    QG_FACE_ask_oriented_surf(face, &surf, &orientation);
    double uv[2];
    QG_SURF_parameterise_vector(surf, p, uv);
    double s[3], normal[3];
    QG_SURF_eval_with_normal(surf, uv[0], uv[1], 0, 0, 0, s, normal);
    // The surface normal may point against the face's own. Without this turn the side would come
    // out mirrored on faces that are oriented against their surface.
    if (!orientation)
        for (double& n : normal) n = -n;
    // The order of the operands decides the side: a tangent of (1,0,0) with a normal of (0,0,1)
    // gives (0,-1,0), the right-hand side of the run.
    Kernel::Cross(tangent, normal, side);
    return true;
}

// A free edge bounds its one face on one side only: an edge inside a face
// (a slit an imprint left) has the face on both sides.
bool IsFreeEdge(tag_t edge) {
    std::vector<tag_t> fins = EdgeFins(edge);
    // An edge with two or more fins joins faces, and one with no fin bounds none, so neither is
    // free.
    if (fins.size() != 1) return false;
    tag_t face = NULL_TAG;
    QG_FIN_ask_face(fins.front(), &face);
    double p[3], side[3];
    // If no face or no side direction can be had, the slit test is impossible and the single fin
    // alone makes the edge free.
    if (!face || !SideOfEdge(edge, face, p, side)) return true;
    double precision = 0;
    QG_EDGE_ask_precision(edge, &precision);
    // The probe must land clear of the edge's own tolerance zone, otherwise it would be classed as
    // on the edge. With a precision of 1e-8 it steps 1e-6 to each side.
    const double step = 100 * precision;
    for (double sign : {1.0, -1.0}) {
        const double q[3] = {p[0] + sign * step * side[0], p[1] + sign * step * side[1], p[2] + sign * step * side[2]};
        int where = QG_TOPOL_class_outside;
        QG_FACE_contains_vector(face, q, precision, &where);
        // One probe that is not inside the face is enough for a free edge. Only a slit has the
        // face on both sides and falls through to false.
        if (where != QG_TOPOL_class_inside) return true;
    }
    return false;
}

// Runs a step under an invisible undo mark that is always undone and
// closed. A mark that cannot be set is logged and the step is not run.
template <typename Step>
bool UnderUndoneMark(const char* name, Step step) {
    int mark = 0;
    try {
        mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, name);
    } catch (Error::Exception& e) {
        // The error code is stored negated so that one test for a positive mark covers every
        // failure. Code 35 becomes -35, fails the test and is logged as 35.
        mark = -e.askCode();
    }
    if (mark <= 0) {
        ERROR_lprintf("Failed to set mark = code %d\n", -mark);
        return false;
    }
    try {
        // Whatever the step makes in the model is gone once the mark is undone. A step therefore
        // hands results out through captured variables, and tags it passes on must belong to
        // entities that existed before the mark.
        step();
    } catch (...) {
        // The undo has to happen on the way out of a failed step too, or its half-made bodies
        // would stay in the part. The error then goes on to the caller.
        UNDO_ZAN_undo_to_mark(mark, name);
        UNDO_ZAN_delete_mark(mark, name);
        throw;
    }
    UNDO_ZAN_undo_to_mark(mark, name);
    UNDO_ZAN_delete_mark(mark, name);
    return true;
}

// The host entity a reference or occurrence stands for, in its own part.
tag_t ResolveHostEntity(tag_t tag) {
    return Kernel::Prototype(MOD_UI_disp_entity_of_ref(tag));
}

// Finds nothing when the two lie further apart than the bound, given in kernel units. The distance
// means something only when found is true.
double RangeBetween(tag_t a, tag_t b, double bound, bool* found) {
    QG_TOPOL_range_o_t options{};
    options.o_t_version = 1;
    options.bound = QG_range_bound_upper;
    options.bound_distance = bound;
    int result = QG_range_result_none;
    QG_range_2_t range{};
    QG_TOPOL_range(a, b, &options, &result, &range);
    *found = result == QG_range_result_found;
    return range.distance;
}

// Unlike RangeBetween this search has no upper bound, so a point far away is found as well and the
// caller must compare the distance itself.
double RangeToPoint(tag_t topol, const double p[3], bool* found) {
    QG_TOPOL_range_o_t options{};
    options.o_t_version = 1;
    options.bound = QG_range_bound_none;
    int result = QG_range_result_none;
    QG_range_1_t range{};
    QG_TOPOL_range_vector(topol, p, &options, &result, &range);
    *found = result == QG_range_result_found;
    return range.distance;
}

}  // namespace

// The cheap identity and curve tests come first, then the ends in either direction, since
// coincident edges of two bodies may run opposite ways. False also covers an edge without any
// curve.
bool SHIP_INSULATION_UTILS_CheckSameEdgePosition(tag_t edgeA, tag_t edgeB) {
    if (edgeA == edgeB) return true;
    EdgeGeometry a, b;
    if (!AskEdgeGeometry(edgeA, &a) || !AskEdgeGeometry(edgeB, &b)) return false;
    if (a.curve != b.curve) {
        logical coincident = 0;
        QG_GEOM_is_coincident(a.curve, b.curve, &coincident);
        if (!coincident) return false;
    }
    bool sameWay = SamePoint(a.ends[0], b.ends[0]) && SamePoint(a.ends[1], b.ends[1]);
    bool otherWay = SamePoint(a.ends[0], b.ends[1]) && SamePoint(a.ends[1], b.ends[0]);
    if (!sameWay && !otherWay) return false;
    // Equal ends on one curve do not settle it. Two halves of a unit circle share the ends (1,0)
    // and (-1,0), but their middles (0,1) and (0,-1) lie 2 apart.
    double ma[3], mb[3];
    CurveMiddle(a, ma);
    CurveMiddle(b, mb);
    return SamePoint(ma, mb);
}

// Returns the first edge of the body in the same position, or NULL_TAG. The edge must match over
// its whole length; a shorter piece of it does not count.
tag_t SHIP_INSULATION_UTILS_FindCoincidentEdgeOnOtherBody(tag_t edge, tag_t body) {
    for (tag_t e : BodyEdges(body))
        if (SHIP_INSULATION_UTILS_CheckSameEdgePosition(edge, e)) return e;
    return NULL_TAG;
}

// Compares surfaces only, not the extents of the faces: if the body has two separate faces on one
// plane, the first one listed is returned. A kernel error ends the search with NULL_TAG.
tag_t SHIP_INSULATION_UTILS_FindCoincidentFaceOnOtherBody(tag_t face, tag_t body) {
    try {
        tag_t surf = NULL_TAG;
        QG_FACE_ask_surf(face, &surf);
        for (tag_t f : BodyFaces(body)) {
            tag_t other = NULL_TAG;
            QG_FACE_ask_surf(f, &other);
            logical coincident = 0;
            QG_GEOM_is_coincident(surf, other, &coincident);
            if (coincident) return f;
        }
    } catch (Error::Exception&) {
    }
    return NULL_TAG;
}

// Returns 0 or the kernel's error code. A result of 0 can still come with a null face, so callers
// test both. The new sheet stays in the session unless the caller removes it; the callers here run
// under an undone mark for that reason.
int SHIP_INSULATION_UTILS_CreateNewBoundarySheet(tag_t face, tag_t* sheet, tag_t* sheetFace) {
    *sheet = NULL_TAG;
    *sheetFace = NULL_TAG;
    try {
        QG_UVBOX_t box{};
        // The box spans the face's range in u and v, so the sheet has no holes or slanted outline:
        // a triangular planar face gives a rectangle.
        QG_FACE_find_uvbox(face, &box);
        tag_t surf = NULL_TAG;
        QG_FACE_ask_surf(face, &surf);
        QG_SURF_make_sheet_body(surf, box, sheet);
        std::vector<tag_t> faces = BodyFaces(*sheet);
        *sheetFace = faces.empty() ? NULL_TAG : faces.front();
    } catch (Error::Exception& e) {
        return e.askCode();
    }
    return 0;
}

void SHIP_INSULATION_UTILS_GetEdgeOffsetOriginOrientation(tag_t edge, tag_t face, Math::Point3* point,
                                                          Math::Vector3* vector) {
    bool reverse = false;
    std::vector<tag_t> fins = EdgeFins(edge);
    // Only an edge that belongs to the face has a fin to take a direction from. For any other edge
    // the direction stays on the right of the edge's own run.
    bool edgeOfFace = false;
    for (tag_t f : fins) {
        tag_t finFace = NULL_TAG;
        QG_FIN_ask_face(f, &finFace);
        edgeOfFace = edgeOfFace || finFace == face;
    }
    if (edgeOfFace) {
        if (fins.size() == 1 || fins.size() == 2) {
            for (tag_t f : fins) {
                tag_t finFace = NULL_TAG;
                QG_FIN_ask_face(f, &finFace);
                if (finFace != face) continue;
                logical positive = 1;
                QG_FIN_is_positive(f, &positive);
                // SideOfEdge measures from the edge's run. Turning the result for a negative fin
                // measures it from the fin's run instead, so it no longer depends on which way the
                // edge happens to point.
                reverse = !positive;
                break;
            }
        } else {
            // Reached with three or more fins only, as an edge of the face has at least one. The
            // direction is then reversed without looking at the fin.
            reverse = true;
        }
    }
    double p[3], v[3];
    // Leaves point and vector untouched on failure, so the caller has to set them to something
    // meaningful beforehand.
    if (!SideOfEdge(edge, face, p, v)) return;
    if (reverse)
        for (double& c : v) c = -c;
    // Only the point is a position and needs scaling. With a factor of 1000, a point at 0.2 moves
    // to 200 while the direction keeps its components.
    double k = Units::KernelToPart();
    *point = {p[0] * k, p[1] * k, p[2] * k};
    *vector = {v[0], v[1], v[2]};
}

// The test is by identity of kernel entities, not by position. Both the edge and the faces are
// reduced to their prototypes first, so occurrences of one part compare as equal. An edge that
// cannot be resolved gives false, a face that cannot is passed over.
bool SHIP_INSULATION_UTILS_IsEdgeOfFaces(tag_t edge, const std::vector<tag_t>& faces) {
    if (faces.empty()) return false;
    tag_t hostEdge = ResolveHostEntity(edge);
    tag_t kernelEdge = hostEdge ? TOPOL_ask_kernel_entity(hostEdge) : NULL_TAG;
    if (!kernelEdge) return false;
    for (tag_t f : faces) {
        tag_t hostFace = ResolveHostEntity(f);
        tag_t kernelFace = hostFace ? TOPOL_ask_kernel_entity(hostFace) : NULL_TAG;
        if (!kernelFace) continue;
        std::vector<tag_t> edges = FaceEdges(kernelFace);
        if (std::find(edges.begin(), edges.end(), kernelEdge) != edges.end()) return true;
    }
    return false;
}

void SHIP_INSULATION_UTILS_FindBoundaryEdgesOfFacesSet(int count, const tag_t* faces, double tolerance,
                                                       std::vector<tag_t>& edges) {
    edges.clear();
    if (count <= 0 || !faces) return;
    std::vector<tag_t> found;
    // Copies the faces into sheets, sews these into one and maps its free edges back to the edges
    // of the given faces. For two squares sharing an edge there are 7 given edges; the shared one
    // is no longer free after sewing, so 6 are returned.
    UnderUndoneMark("FindBoundaryEdgesOfFacesSet", [&] {
        tag_t sheet = NULL_TAG;
        try {
            int n = 0;
            tag_t* made = nullptr;
            QG_FACE_make_sheet_bodies(count, faces, &n, &made);
            std::vector<tag_t> sheets = Take(n, made);
            if (sheets.empty()) return;
            // The gap allowed is ten times the tolerance, converted to kernel units: a tolerance
            // of 0.01 lets edges up to 0.1 part units apart be joined. The kernel-unit tolerances
            // of the other steps do not have this factor.
            QG_SHEET_sew_utility(QG_SEW_mode_into_one, (int)sheets.size(), sheets.data(),
                                 10 * tolerance * Units::PartToKernel(), QG_SEW_option_keep_sheets, &sheet);
        } catch (Error::Exception&) {
            return;
        }
        // Adjoining faces list their shared edge twice, so each edge is kept once.
        std::vector<tag_t> given;
        for (int i = 0; i < count; ++i)
            for (tag_t e : FaceEdges(faces[i]))
                if (std::find(given.begin(), given.end(), e) == given.end()) given.push_back(e);
        for (tag_t laminar : BodyEdges(sheet)) {
            if (!IsFreeEdge(laminar)) continue;
            // The sewn sheet consists of copies with tags of their own, so the way back to the
            // given edges goes by position. Only given edges enter the result, which is why it
            // outlives the undo.
            for (tag_t e : given)
                if (std::find(found.begin(), found.end(), e) == found.end() &&
                    SHIP_INSULATION_UTILS_CheckSameEdgePosition(laminar, e))
                    found.push_back(e);
        }
    });
    edges = found;
}

void SHIP_INSULATION_UTILS_FindProfileBodiesAttachedOnPlateFace(tag_t face, bool reversePlateNormal,
                                                                double tolerance,
                                                                const std::vector<tag_t>* candidates,
                                                                std::set<tag_t>& result) {
    std::vector<tag_t> profiles;
    // A null list means that the work part is searched; an empty list is taken as it is and finds
    // nothing.
    if (candidates) {
        profiles = *candidates;
    } else {
        tag_t root = OM_ask_object_tag(CONTEXT_ask_work_part());
        std::vector<tag_t> stiffeners, plates;
        GetStiffenerBodies(0, root, &stiffeners, nullptr);
        GetPlateBodies(0, root, &plates, nullptr);
        profiles = ReduceBodyVector(0, 7, nullptr, stiffeners);
        // Plates count as profiles too when at least one face carries MK_TYPE with the value
        // BASELINE. Leaving the face loop at the first such face keeps a plate from being added
        // more than once.
        for (tag_t plate : ReduceBodyVector(0, 7, nullptr, plates)) {
            for (tag_t f : BODY_ask_faces(plate)) {
                Attr::UserAttribute a;
                if (Attr::GetUserAttribute(f, "MK_TYPE", Attr::TYPE_STRING, &a) && a.value.GetString().str() == "BASELINE") {
                    profiles.push_back(plate);
                    break;
                }
            }
        }
    }
    double weldGap = 0, tangentThreshold = 0;
    GetAdjacentPlateDefaults(&weldGap, &tangentThreshold);
    // The face goes in as it was given, whereas the profiles are host bodies and are mapped to
    // kernel bodies below.
    const std::set<tag_t> plateSet{face};
    for (tag_t profile : profiles) {
        // The result accumulates over calls: bodies already in the set stay there and are not
        // tested again.
        if (!profile || result.count(profile)) continue;
        tag_t kernelBody = TOPOL_ask_kernel_entity(profile);
        if (!kernelBody) continue;
        const std::set<tag_t> stiffenerSet{kernelBody};
        tag_t stiffenerFace = NULL_TAG, plateFace = NULL_TAG;
        if (SHIP_UTILS_is_on_stiffener(0, stiffenerSet, plateSet, reversePlateNormal, weldGap, tangentThreshold,
                                       100 * tolerance, 1.0, tolerance, &stiffenerFace, &plateFace))
            result.insert(profile);
    }
}

bool SHIP_INSULATION_UTILS_CheckBoundariesClosedLoopStatus(int count, const tag_t* boundaries,
                                                          const std::vector<tag_t>& steelFaces, double tolerance,
                                                          std::vector<Math::Point3>& points,
                                                          std::vector<Math::Vector3>& vectors) {
    // Entry i of both lists belongs to boundaries[i]. Entries are zero until an edge is found for
    // their boundary, so a failed check still returns lists of the full length.
    points.assign(count > 0 ? count : 0, Math::Point3{});
    vectors.assign(count > 0 ? count : 0, Math::Vector3{});
    if (count <= 0 || !boundaries || steelFaces.empty()) return false;
    const double s = Units::PartToKernel();
    bool closed = false;
    SM_mark_t memory = SM_set_mark();
    try {
        UnderUndoneMark("SHIP_INSULATION_UTILS_CheckBoundariesClosedLoopStatus", [&] {
            // Boundary entities in the kernel: a face stands for its
            // untrimmed surface, anything else for itself.
            std::vector<tag_t> entities, faces, edges;
            for (int i = 0; i < count; ++i) {
                tag_t host = ResolveHostEntity(boundaries[i]);
                tag_t kernel = host ? TOPOL_ask_kernel_entity(host) : NULL_TAG;
                // One boundary that cannot be resolved fails the whole check. Each return in this
                // step leaves only the step, so the mark is still undone and closed stays false.
                if (!kernel) return;
                int cls = 0;
                QG_ENTITY_ask_class(kernel, &cls);
                if (cls == QG_CLASS_face) {
                    tag_t sheet = NULL_TAG, sheetFace = NULL_TAG;
                    // If no sheet can be made, the trimmed face itself serves as the boundary.
                    if (SHIP_INSULATION_UTILS_CreateNewBoundarySheet(kernel, &sheet, &sheetFace) == 0 && sheetFace)
                        kernel = sheetFace;
                    faces.push_back(kernel);
                } else if (cls == QG_CLASS_edge) {
                    edges.push_back(kernel);
                } else {
                    faces.push_back(kernel);
                }
                // Keeps the order of the boundaries, which the split into faces and edges loses.
                // The search for points at the end relies on entities[i] matching points[i].
                entities.push_back(kernel);
            }
            std::vector<tag_t> steel;
            for (tag_t f : steelFaces) {
                tag_t host = ResolveHostEntity(f);
                tag_t kernel = host ? TOPOL_ask_kernel_entity(host) : NULL_TAG;
                // Steel faces that cannot be resolved are dropped, unlike boundaries; the check
                // goes on as long as one is left.
                if (kernel) steel.push_back(kernel);
            }
            if (steel.empty()) return;
            // An early way out before the costly sewing and imprinting: a boundary face out of
            // reach of every steel face cannot cut them. Edge boundaries are not tested here.
            for (tag_t f : faces) {
                bool near = false;
                for (tag_t sf : steel) {
                    bool found = false;
                    RangeBetween(f, sf, s * tolerance, &found);
                    near = near || found;
                }
                if (!near) return;
            }
            int n = 0;
            tag_t* made = nullptr;
            QG_FACE_make_sheet_bodies((int)steel.size(), steel.data(), &n, &made);
            std::vector<tag_t> sheets = Take(n, made);
            if (sheets.empty()) return;
            tag_t sheet = NULL_TAG;
            QG_SHEET_sew_utility(QG_SEW_mode_into_one, (int)sheets.size(), sheets.data(), 10 * tolerance * s,
                                 QG_SEW_option_keep_sheets, &sheet);
            std::vector<std::vector<tag_t>> sets;
            std::vector<tag_t> split;
            // A result other than 0 is a kernel error code, so there are no usable face sets to
            // trim to.
            if (InsulationUtils::ImprintBoundariesAndFindFaceSets(sheet, faces, edges, tolerance, sets, split)) return;
            if (!InsulationUtils::TrimSheetToBoundedFaceSet(sheet, entities, sets, split, tolerance)) return;
            closed = true;
            std::vector<tag_t> laminar;
            for (tag_t e : BodyEdges(sheet))
                if (IsFreeEdge(e)) laminar.push_back(e);
            for (int i = 0; i < count; ++i) {
                // The first free edge of the trimmed sheet that lies on the boundary supplies its
                // point and direction. If there is none, the entry stays zero and the check still
                // reports a closed loop. Two boundaries may take the same edge.
                for (tag_t e : laminar) {
                    if (!InsulationUtils::EdgeLiesOnBoundary(e, entities[i])) continue;
                    tag_t face = NULL_TAG;
                    // Taking the first fin needs no check, since IsFreeEdge lets through only
                    // edges with exactly one fin.
                    QG_FIN_ask_face(EdgeFins(e).front(), &face);
                    SHIP_INSULATION_UTILS_GetEdgeOffsetOriginOrientation(e, face, &points[i], &vectors[i]);
                    break;
                }
            }
        });
    } catch (Error::Exception&) {
        // The error may come after closed was set, while the points are being looked up, so it has
        // to be taken back.
        closed = false;
    }
    SM_free_to_mark(memory);
    return closed;
}

void SHIP_INSULATION_UTILS_FindContactFaces(tag_t body, std::set<tag_t>& faces) {
    tag_t attdef = NULL_TAG;
    QG_ATTDEF_find(SHIP_INSULATION_CONTACT_FACE_ATTRIBUTE, &attdef);
    // Without the definition no face can carry the attribute. The set is not cleared; contact
    // faces are added to what the caller passed.
    if (!attdef) return;
    for (tag_t f : BodyFaces(body)) {
        tag_t attrib = NULL_TAG;
        QG_ENTITY_ask_first_attrib(f, attdef, &attrib);
        if (attrib) faces.insert(f);
    }
}

namespace InsulationUtils {

tag_t ContactFaceAttdef() {
    tag_t attdef = NULL_TAG;
    // Looks for an existing definition before creating one, so repeated calls share a single
    // definition under this name.
    QG_ATTDEF_find(SHIP_INSULATION_CONTACT_FACE_ATTRIBUTE, &attdef);
    if (attdef) return attdef;
    const int owner = QG_CLASS_face;
    QG_ATTDEF_sf_t sf{};
    sf.name = SHIP_INSULATION_CONTACT_FACE_ATTRIBUTE;
    sf.attdef_class = QG_ATTDEF_class_01;
    sf.n_owner_types = 1;
    sf.owner_types = &owner;
    QG_ATTDEF_create(&sf, &attdef);
    return attdef;
}

bool IsContactFace(tag_t face) {
    tag_t attdef = NULL_TAG;
    // Looks the definition up without creating it, so that a mere question leaves nothing behind
    // in the session.
    QG_ATTDEF_find(SHIP_INSULATION_CONTACT_FACE_ATTRIBUTE, &attdef);
    if (!attdef) return false;
    tag_t attrib = NULL_TAG;
    QG_ENTITY_ask_first_attrib(face, attdef, &attrib);
    return attrib != NULL_TAG;
}

bool EdgeLiesOnBoundary(tag_t edge, tag_t boundary) {
    const double tolerance = Units::PartToKernel() * MODL_ask_distance_tolerance();
    bool lies = false;
    UnderUndoneMark("EdgeLiesOnBoundary", [&] {
        EdgeGeometry g;
        if (!AskEdgeGeometry(edge, &g)) return;
        // A face stands for its whole surface: the boundary may reach past
        // the face the user picked.
        tag_t target = boundary;
        int cls = 0;
        QG_ENTITY_ask_class(boundary, &cls);
        if (cls == QG_CLASS_face) {
            tag_t sheet = NULL_TAG, sheetFace = NULL_TAG;
            if (SHIP_INSULATION_UTILS_CreateNewBoundarySheet(boundary, &sheet, &sheetFace) == 0 && sheetFace)
                target = sheetFace;
        }
        bool found = false;
        // A bounded search for the whole edge rejects distant boundaries before any points are
        // measured.
        RangeBetween(edge, target, tolerance, &found);
        if (!found) return;
        double middle[3];
        CurveMiddle(g, middle);
        const double* points[3] = {g.ends[0], middle, g.ends[1]};
        bool close = true;
        for (const double* p : points) {
            double d = RangeToPoint(target, p, &found);
            // All three points must be found and lie below the tolerance by a margin of 1e-10. A
            // point right on the limit is left to the finer test.
            close = close && found && d < tolerance - 1e-10;
        }
        if (close) {
            lies = true;
            return;
        }
        // The finer test: the curve must meet the boundary at least twice
        // and run along it from the start of its interval to the end.
        int n = 0;
        double* crossings = nullptr;
        QG_CURVE_intersect_topol(g.curve, g.interval, target, tolerance, &n, &crossings);
        // Only the number of crossings matters, so the array is released at once, before any
        // return.
        SM_free(crossings);
        if (n < 2) return;
        // Starts as true and is cleared by any sample that fails. An interval from 0 to 10 is
        // sampled at 0, 5 and 10, this time with the full tolerance allowed.
        lies = true;
        for (double t : {g.interval.value[0], 0.5 * (g.interval.value[0] + g.interval.value[1]), g.interval.value[1]}) {
            double p[3];
            QG_CURVE_eval(g.curve, t, 0, p);
            double d = RangeToPoint(target, p, &found);
            lies = lies && found && d <= tolerance;
        }
    });
    return lies;
}

bool EdgesLieOnBoundaries(const std::vector<tag_t>& boundaries, const std::vector<tag_t>& edges,
                          double tolerance) {
    // Asks for at least as many edges as boundaries: four boundaries against three edges fail
    // without any measuring.
    if (edges.size() < boundaries.size()) return false;
    const double limit = Units::PartToKernel() * tolerance - 1e-10;
    // The test runs from the boundaries to the edges: each boundary needs an edge whose middle
    // lies on it. Edges that lie on no boundary do not fail it, and one edge may serve two
    // boundaries.
    for (tag_t boundary : boundaries) {
        bool touched = false;
        for (tag_t e : edges) {
            EdgeGeometry g;
            if (!AskEdgeGeometry(e, &g)) continue;
            double middle[3];
            CurveMiddle(g, middle);
            bool found = false;
            double d = RangeToPoint(boundary, middle, &found);
            if (found && d < limit) {
                touched = true;
                break;
            }
        }
        if (!touched) return false;
    }
    return true;
}

int ImprintBoundariesAndFindFaceSets(tag_t sheet, const std::vector<tag_t>& boundaryFaces,
                                     const std::vector<tag_t>& boundaryEdges, double tolerance,
                                     std::vector<std::vector<tag_t>>& faceSets, std::vector<tag_t>& splitEdges) {
    // The sheet itself is changed by the imprints, so the sets and split edges returned refer to
    // it in its new state. On an error code both lists may be partly filled.
    faceSets.clear();
    splitEdges.clear();
    const double tolK = Units::PartToKernel() * tolerance;
    auto addSplit = [&](tag_t e) {
        if (!Contains(splitEdges, e)) splitEdges.push_back(e);
    };
    try {
        // The kernel imprints the faces of one body at a time; a later
        // imprint that cuts an edge made earlier leaves its pieces split
        // edges too.
        for (tag_t face : boundaryFaces) {
            int n = 0;
            tag_t* made = nullptr;
            QG_TRACK_r_t tracking{};
            QG_BODY_imprint_faces(sheet, 1, &face, tolK, &n, &made, &tracking);
            for (tag_t e : Take(n, made)) addSplit(e);
            // If a split edge E is reported as modified with the products E and F, F is added and
            // E is not repeated. Without this F would be missing from the bounds of the face sets.
            for (int r = 0; r < tracking.n_track_records; ++r) {
                const QG_TRACK_record_t& rec = tracking.track_records[r];
                if (rec.track != QG_TRACK_modify) continue;
                bool fromSplit = std::any_of(rec.original_topols, rec.original_topols + rec.n_original_topols,
                                             [&](tag_t o) { return Contains(splitEdges, o); });
                for (int k = 0; fromSplit && k < rec.n_product_topols; ++k)
                    if (Kernel::ClassOf(rec.product_topols[k]) == QG_CLASS_edge) addSplit(rec.product_topols[k]);
            }
            // The records point into the tracking data, so it may be freed only after the loop
            // over them.
            QG_TRACK_r_f(&tracking);
        }
        // Read after the face imprints so that their edges are included. Boundary edges are not
        // imprinted; they only mark sheet edges that already run along them.
        const std::vector<tag_t> sheetEdges = BodyEdges(sheet);
        for (tag_t boundary : boundaryEdges) {
            if (tag_t same = SHIP_INSULATION_UTILS_FindCoincidentEdgeOnOtherBody(boundary, sheet)) addSplit(same);
            EdgeGeometry b;
            if (!AskEdgeGeometry(boundary, &b)) continue;
            // Besides the full match above, this picks up shorter pieces. Distances are taken to
            // the boundary's curve and not to the edge, so a piece on the same curve beyond the
            // boundary's ends counts as well.
            for (tag_t e : sheetEdges) {
                EdgeGeometry g;
                if (!AskEdgeGeometry(e, &g)) continue;
                double middle[3];
                CurveMiddle(g, middle);
                bool onCurve = true;
                const double* samples[3] = {g.ends[0], middle, g.ends[1]};
                for (const double* p : samples) {
                    QG_GEOM_range_o_t options{};
                    options.o_t_version = 1;
                    int result = QG_range_result_none;
                    QG_range_1_t range{};
                    QG_GEOM_range_vector(b.curve, p, &options, &result, &range);
                    onCurve = onCurve && result == QG_range_result_found && range.distance <= tolK;
                }
                if (onCurve) addSplit(e);
            }
        }
        QG_BODY_find_face_sets_o_t options{1, QG_FACESET_bound_edges};
        int nSets = 0;
        QG_FACE_SET_t* sets = nullptr;
        QG_BODY_find_face_sets(sheet, (int)splitEdges.size(), splitEdges.data(), &options, &nSets, &sets);
        // The faces are copied out because the kernel's array is freed next.
        for (int i = 0; i < nSets; ++i) faceSets.emplace_back(sets[i].faces, sets[i].faces + sets[i].n_faces);
        QG_FACE_SET_array_f(nSets, sets);
        // The edges of holes: laminar edges off the sheet's outer loop.
        int nLaminar = 0, nOuter = 0;
        tag_t *laminar = nullptr, *outer = nullptr;
        // Hole edges join after the face sets are found, so they do not influence the partition.
        // TrimSheetToBoundedFaceSet needs them: a set with a hole would otherwise fail its first
        // pass, which accepts split edges only.
        SHIP_UTILS_get_body_boundary_edges(sheet, 1, &nLaminar, &laminar);
        SHIP_UTILS_get_body_boundary_edges(sheet, 2, &nOuter, &outer);
        std::vector<tag_t> outerEdges = Take(nOuter, outer);
        for (tag_t e : Take(nLaminar, laminar))
            if (std::find(outerEdges.begin(), outerEdges.end(), e) == outerEdges.end()) addSplit(e);
    } catch (Error::Exception& e) {
        return e.askCode();
    }
    return 0;
}

bool TrimSheetToBoundedFaceSet(tag_t sheet, const std::vector<tag_t>& boundaries,
                               const std::vector<std::vector<tag_t>>& faceSets, const std::vector<tag_t>& splitEdges,
                               double tolerance) {
    // The first pass accepts only sets bounded entirely by split edges, the second any set that
    // reaches all boundaries. If set A also ends at an outer edge of the sheet and set B does not,
    // B is taken even when A is listed first.
    for (bool splitOnly : {true, false}) {
        for (const std::vector<tag_t>& set : faceSets) {
            std::vector<tag_t> edges;
            SHIP_INSULATION_UTILS_FindBoundaryEdgesOfFacesSet((int)set.size(), set.data(), tolerance, edges);
            if (!EdgesLieOnBoundaries(boundaries, edges, tolerance)) continue;
            if (splitOnly && std::any_of(edges.begin(), edges.end(), [&](tag_t e) {
                    return std::find(splitEdges.begin(), splitEdges.end(), e) == splitEdges.end();
                }))
                continue;
            // Trimming removes the other faces of the sheet, so the remaining sets are no longer
            // valid and the search has to end here.
            QG_SHEET_trim_to_face_set(sheet, (int)set.size(), set.data(), nullptr, nullptr);
            return true;
        }
    }
    return false;
}

// --- Quantities -------------------------------------------------------------

BodyQuantities MeasureInsulationBody(tag_t kernelBody) {
    const double k = Units::KernelToPart();
    BodyQuantities q;
    try {
        double volume = 0;
        QG_TOPOL_eval_mass_props(1, &kernelBody, 0.1, nullptr, &volume, nullptr, nullptr, nullptr, nullptr);
        // Volume scales with the cube of the length factor and area with its square: at a factor
        // of 1000, a volume of 0.002 becomes 2000000 and an area of 0.5 becomes 500000.
        q.volume = volume * k * k * k;
    } catch (Error::Exception&) {
    }
    for (tag_t f : BodyFaces(kernelBody)) {
        if (!IsContactFace(f)) continue;
        // Each face is measured on its own, so a failure leaves out that face's area and keeps the
        // rest of the sum.
        try {
            double area = 0;
            QG_TOPOL_eval_mass_props(1, &f, 0.1, nullptr, &area, nullptr, nullptr, nullptr, nullptr);
            q.area += area * k * k;
        } catch (Error::Exception&) {
        }
    }
    return q;
}

// Both ends are included: 1 and 216 are written, 0 and 217 leave the face's colour as it is.
bool IsWritableFaceColour(int colour) { return colour >= 1 && colour <= 216; }

void MarkInsulationFaces(tag_t kernelBody, int contactColour, int nonContactColour,
                         const std::vector<std::string>& materialAttributes) {
    // Slots 0 and 1 hold title and value for contact faces, 2 and 3 those for the other faces. A
    // list that is too short yields empty text, and no attribute is written for it.
    auto slot = [&](size_t i) { return i < materialAttributes.size() ? materialAttributes[i] : std::string(); };
    for (tag_t f : BodyFaces(kernelBody)) {
        tag_t hostFace = TOPOL_ask_object_of_kernel(f);
        if (!hostFace) continue;
        bool contact = IsContactFace(f);
        int colour = contact ? contactColour : nonContactColour;
        std::string title = slot(contact ? 0 : 2), value = slot(contact ? 1 : 3);
        if (!title.empty() && !value.empty())
            Attr::SetUserAttribute(hostFace, "", title.c_str(), Attr::Value(UString(value)));
        // A colour out of range skips only the colouring; the attribute above has been written
        // already.
        if (IsWritableFaceColour(colour)) {
            DISPLAY_set_color(hostFace, colour);
            DISP_regenerate(hostFace);
        }
    }
}

void ReplaceWithTextAttribute(tag_t object, const char* title, const std::string& text) {
    // Removes the same title under other types first, so that a value left as a number, for
    // instance, does not remain beside the text.
    for (Attr::Type other : {Attr::TYPE_INTEGER, Attr::TYPE_REAL, Attr::TYPE_BOOLEAN, Attr::TYPE_DATE})
        if (Attr::HasUserAttribute(object, title, other)) Attr::DeleteUserAttribute(object, title, other);
    Attr::SetUserAttribute(object, "", title, Attr::Value(UString(text)));
}

namespace {

std::string ConfigValue(const std::string& key) {
    char* value = SHIP_UTILS_get_value_from_file(kConfigFile, key.c_str());
    // A key without a value gives empty text, which WriteQuantities takes as a title not to be
    // written.
    std::string text = value ? value : "";
    SM_free(value);
    return text;
}

void WriteQuantities(tag_t object, const InsulationTotals& t, const std::string& materialTitle,
                     const std::string& areaTitle, const std::string& volumeTitle, const std::string& massTitle,
                     const std::string& sizeTitle, const std::string& typeTitle) {
    // A title the configuration does not give names no attribute.
    if (!materialTitle.empty()) Attr::SetUserAttribute(object, "", materialTitle.c_str(), Attr::Value(UString(t.material)));
    if (!areaTitle.empty()) Attr::SetUserAttribute(object, "", areaTitle.c_str(), Attr::Value(t.area));
    if (!volumeTitle.empty()) Attr::SetUserAttribute(object, "", volumeTitle.c_str(), Attr::Value(t.volume));
    if (!massTitle.empty()) Attr::SetUserAttribute(object, "", massTitle.c_str(), Attr::Value(t.mass));
    // The size goes through ReplaceWithTextAttribute, so an attribute of another type under its
    // title is removed, which the other quantities do not do.
    if (!sizeTitle.empty()) ReplaceWithTextAttribute(object, sizeTitle.c_str(), t.size);
    if (!typeTitle.empty()) Attr::SetUserAttribute(object, "", typeTitle.c_str(), Attr::Value(UString(t.type)));
}

}  // namespace

void WriteBodyQuantities(tag_t hostBody, const InsulationTotals& totals) {
    WriteQuantities(hostBody, totals, "VUZ_MATERIAL", "VUZ_AREA", "VUZ_VOLUME", "VUZ_MASS", "VUZ_SIZE", "VUZ_TYPE");
}

void WritePartQuantities(tag_t holder, const InsulationTotals& totals) {
    // The titles are read from the configuration on each call. Without a value for COMPONENT_AREA
    // the area is not written, while the other quantities still are.
    WriteQuantities(holder, totals, ConfigValue("COMPONENT_MATERIAL"), ConfigValue("COMPONENT_AREA"),
                    ConfigValue("COMPONENT_VOLUME"), ConfigValue("COMPONENT_MASS"), ConfigValue("COMPONENT_SIZE"),
                    ConfigValue(ConfigValue("COMPONENT_TYPE")));
}

}  // namespace InsulationUtils
}  // namespace Ship
}  // namespace Vemo
