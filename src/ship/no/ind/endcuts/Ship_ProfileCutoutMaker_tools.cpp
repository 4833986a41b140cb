// The tool of a profile cutout: the cutout sketch placed across the
// profile's top where it passes through the plate, swept along the
// profile's top edge, cut at the plate's two faces, each cross-section
// thickened through the plate and the pieces united into one solid; and the
// boolean of tools with a target.
//
// Every step deletes what it made and does not hand on, also when it fails;
// CreateToolBodies takes back everything the run made when any step fails.
#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>

#include "ship/no/ind/core/ship_customer_defaults.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/endcuts/Ship_EndCutUtils.h"
#include "ship/no/ind/endcuts/Ship_ProfileCutoutMaker.h"
#include "ship/no/ind/endcuts/Ship_ProfileCutoutMaker_internal.h"
#include "ship/no/ind/mfgcurves/Ship_TagSetToArray.h"
#include "vemo/curve_join.h"
#include "vemo/debug.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/kernel_qgp.h"
#include "vemo/modeling.h"
#include "vemo/mtx.h"
#include "vemo/sm.h"

using namespace Vemo;
using Vemo::Ship::ProfileCutoutMaker;
namespace K = Vemo::Ship::Kernel;
using Vemo::Ship::ProfileCutoutDetail::DeleteBodies;
using Vemo::Ship::ProfileCutoutDetail::Results;
using Vemo::Ship::ProfileCutoutDetail::Tracking;

namespace {

// Raised by CreateToolBodies alone, when DetectClash reports that the profile does not pass
// through the plate. Geometry failures in the later steps use the second code below, so a caller
// can tell the two cases apart.
constexpr int kToolNoPenetration = 3686576;
// CreateThickenedTools also compares against this code, to tell an error raised here from one that
// came out of the kernel. Keep it distinct from the kernel's own error codes.
constexpr int kToolCannotCreate = 3686577;

// The line is passed in so that the error reports the place of the failing check rather than this
// helper.
[[noreturn]] void RaiseTool(int line, int code) { ERROR_raise(__FILE__, line, code, ERROR_decode(code)); }

// The type attributes sit on the host object, not on the kernel entity, so an entity without a
// host never matches. A null or empty value matches nothing either, which keeps an unset customer
// default from matching a face by accident.
bool Typed(tag_t kernelEntity, const char* title, const char* value) {
    tag_t host = K::HostOf(kernelEntity);
    return host && value && *value && Ship::SHIP_UTILS_HasAttributeValue(host, title, value, false);
}

// Copies the sketch curve and guide segment slots from one entity to another.
void CopySlots(tag_t from, tag_t to, bool side) {
    // A slot that the source does not carry is skipped and the target is left as it is for that
    // slot. Callers that need both slots test HasBothSlots first.
    for (auto slot : {Ship::PROFILE_CUTOUT_TEMP_SKETCH_CURVE, Ship::PROFILE_CUTOUT_TEMP_GUIDE_SEGMENT}) {
        int v = 0;
        if (ProfileCutoutMaker::GetTempQGAttribute(from, slot, &v)) ProfileCutoutMaker::AddTempQGAttribute(to, slot, v);
    }
    int v = 0;
    if (side && ProfileCutoutMaker::GetTempQGAttribute(from, Ship::PROFILE_CUTOUT_TEMP_TOOL_SIDE, &v))
        ProfileCutoutMaker::AddTempQGAttribute(to, Ship::PROFILE_CUTOUT_TEMP_TOOL_SIDE, v);
}

bool HasBothSlots(tag_t e) {
    int v = 0;
    return ProfileCutoutMaker::GetTempQGAttribute(e, Ship::PROFILE_CUTOUT_TEMP_SKETCH_CURVE, &v) &&
           ProfileCutoutMaker::GetTempQGAttribute(e, Ship::PROFILE_CUTOUT_TEMP_GUIDE_SEGMENT, &v);
}

}  // namespace

namespace Vemo {
namespace Ship {

// Builds the transform that carries the first coordinate system onto the second. The caller's axis
// arrays are changed in place: x and y come back normalised and at right angles. In each pair x
// and y must not be parallel, since their cross product would then be zero and leave no y
// direction.
tag_t SHIP_PROFILE_CUTOUT_csys_to_csys_transf(double o1[3], double x1[3], double y1[3], double o2[3], double x2[3],
                                              double y2[3]) {
    // Keeps the direction of x and bends y into the right angle, staying in the plane of the two.
    // With x = (1,0,0) and y = (1,1,0), z is (0,0,1) and z cross x gives y = (0,1,0). The cross
    // products come before the normalising because only their direction matters.
    auto square = [](double x[3], double y[3]) {
        double z[3], ny[3];
        K::Cross(x, y, z);
        K::Cross(z, x, ny);
        for (int i = 0; i < 3; ++i) y[i] = ny[i];
        QG_VECTOR_normalise(x, x);
        QG_VECTOR_normalise(y, y);
    };
    square(x1, y1);
    square(x2, y2);
    double m[16];
    if (!MTX4_csys_to_csys(o1, x1, y1, o2, x2, y2, m)) RaiseTool(__LINE__, kToolCannotCreate);
    double rows[4][4];
    // The matrix comes as 16 values row by row, so m[7] lands in rows[1][3].
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) rows[r][c] = m[4 * r + c];
    tag_t transf = NULL_TAG;
    QG_TRANSF_create(rows, &transf);
    return transf;
}

// Turns the wire body into a sheet in place: the tag stays the same, so MakeSweptBody goes on
// using it as the sweep profile. The wire must be a closed loop for a face to be fitted into it.
void SHIP_PROFILE_CUTOUT_make_sheet_from_wire(tag_t wire) {
    std::vector<tag_t> edges = K::BodyEdges(wire);
    if (edges.empty()) RaiseTool(__LINE__, kToolCannotCreate);
    // All edges have to run the same way round the loop before the face is made, because only the
    // first edge and one sense are handed over to describe the whole loop.
    QG_EDGE_propagate_orientation(edges.front());
    const logical sense = 1;
    const int shared = -1;
    tag_t face = NULL_TAG;
    QG_EDGE_make_faces_from_wire(1, &edges.front(), &sense, &shared, &face);
    int check = 0;
    QG_FACE_attach_surf_fitting(face, 0, &check);
    if (RDEBUG_ask_check_level() > 0 && RDEBUG_is_token_on("Ship_ProfileCutout_tool"))
        ERROR_lprintf("Sheet for sweeping: %u\n", wire);
}

// Sorts what clashes with the two plate faces into top faces and molding line faces. A profile
// face normally clashes with both plate faces, and the sets keep it once. A placement face without
// an entry in the clash map adds nothing, and topology without a host is passed over.
void SHIP_PROFILE_CUTOUT_ask_clash_faces_by_type(tag_t first, tag_t second,
                                                 const std::map<tag_t, std::vector<tag_t>>& clashes,
                                                 std::set<tag_t>& toplines, std::set<tag_t>& moldinglines) {
    for (tag_t face : {first, second}) {
        auto it = clashes.find(face);
        if (it == clashes.end()) continue;
        for (tag_t topol : it->second) {
            if (!K::HostOf(topol)) continue;
            if (Typed(topol, "MK_TYPE", "TOPLINE")) toplines.insert(topol);
            else if (Typed(topol, "MK_TYPE", "MOLDINGLINE")) moldinglines.insert(topol);
        }
    }
}

// The edge set is taken by value and not changed. On success the caller owns the wires. On failure
// every body in the vector is deleted and the vector emptied, including wires that were in it
// before the call.
void SHIP_PROFILE_CUTOUT_make_wire_bodies(std::set<tag_t> edges, std::vector<tag_t>& wires,
                                          std::map<tag_t, tag_t>& sourceOf) {
    // One wire per connected piece of the edges (edges of one body that
    // share a vertex), each made with its tracking so that every wire edge
    // knows its source.
    std::vector<tag_t> list(edges.begin(), edges.end());
    // Union-find over list positions: each edge starts as its own piece and shared vertices merge
    // pieces. For edges with vertices (1,2), (2,3) and (4,5) the first two end under one root and
    // the third stays alone, giving two pieces.
    std::vector<std::size_t> parent(list.size());
    for (std::size_t i = 0; i < parent.size(); ++i) parent[i] = i;
    // Shortens the chain of parents while walking it, so repeated lookups stay quick.
    auto find = [&](std::size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    std::vector<std::array<tag_t, 2>> ends(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) QG_EDGE_ask_vertices(list[i], ends[i].data());
    // The test on a keeps null vertices from matching each other. A closed edge can have no
    // vertices, and without the test two such edges would be merged though they do not touch.
    for (std::size_t i = 0; i < list.size(); ++i)
        for (std::size_t j = i + 1; j < list.size(); ++j)
            for (tag_t a : ends[i])
                for (tag_t b : ends[j])
                    if (a && a == b) parent[find(i)] = find(j);
    std::vector<std::vector<tag_t>> pieces;
    std::vector<std::size_t> roots;
    // Pieces are numbered in the order in which their first edge appears in the list, which is the
    // order of the tags in the set.
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::size_t r = find(i), k = 0;
        while (k < roots.size() && roots[k] != r) ++k;
        if (k == roots.size()) {
            roots.push_back(r);
            pieces.emplace_back();
        }
        pieces[k].push_back(list[i]);
    }
    try {
        for (const std::vector<tag_t>& piece : pieces) {
            QG_make_wire_body_o_t options{1, 1e-5, 1, 1};
            tag_t body = NULL_TAG;
            int n = 0;
            tag_t* made = nullptr;
            Tracking tracking;
            QG_EDGE_make_wire_body(static_cast<int>(piece.size()), piece.data(), &options, &body, &n, &made,
                                   &tracking.r);
            SM_free(made);
            wires.push_back(body);
            // Tracking records can also name vertices or other topology as originals, so only
            // originals from the given edge set are entered. The map runs from wire edge to source
            // edge; FindToplineEdgesCloseToMoldine uses it to get back to the edges of the
            // profile.
            for (int i = 0; i < tracking.r.n_track_records; ++i) {
                const QG_TRACK_record_t& rec = tracking.r.track_records[i];
                for (int o = 0; o < rec.n_original_topols; ++o) {
                    if (!edges.count(rec.original_topols[o])) continue;
                    for (int p = 0; p < rec.n_product_topols; ++p)
                        sourceOf[rec.product_topols[p]] = rec.original_topols[o];
                }
            }
        }
    } catch (...) {
        DeleteBodies(wires);
        wires.clear();
        throw;
    }
}

int SHIP_PROFILE_CUTOUT_tag_set_to_array(const std::set<tag_t>& tags, tag_t** array) {
    int n = 0;
    TagSetToArray(tags, &n, array);
    return n;
}

}  // namespace Ship
}  // namespace Vemo

using namespace Vemo::Ship;

// Returns a wire body that the caller must delete, and fills the map from wire edge to sketch
// curve. It also sets the top line and molding line curves that GetTransfFromCoord reads, so it
// has to run first. If several curves carry the same type, the last one is kept.
tag_t ProfileCutoutMaker::GetSketchData(std::map<tag_t, tag_t>& curveOfEdge) {
    std::vector<tag_t> first, second, third;
    GetSketchCurves(m_sketch, first, second, third);
    for (tag_t curve : first) {
        if (SHIP_UTILS_HasAttributeValue(curve, "MK_TYPE", "MOLDINGLINE", false)) m_moldinglineCurve = curve;
        else if (SHIP_UTILS_HasAttributeValue(curve, "MK_TYPE", "TOPLINE", false)) m_toplineCurve = curve;
    }
    // Validation comes before the wire is made, so a rejected sketch leaves no body to take back.
    if (int code = ValidateSketch(m_sketch, m_zanDistanceTolerance)) RaiseTool(__LINE__, code);
    tag_t wire = SHIP_ENDCUT_UTILS_create_sketch_wire_body(m_sketch, curveOfEdge);
    try {
        // Each wire edge is marked with its sketch curve. The mark is the start of a chain: from
        // wire edge to swept face, to section edge, to face of the finished tool.
        for (const auto& entry : curveOfEdge)
            AddTempQGAttribute(entry.first, PROFILE_CUTOUT_TEMP_SKETCH_CURVE, static_cast<int>(entry.second));
    } catch (...) {
        DeleteBodies({wire});
        throw;
    }
    return wire;
}

// Gives the coordinate system on the sketch side. The origin is the end of the top line nearer to
// the middle of the molding line, x runs from there along the top line, and y points towards the
// molding line. Only the origin is scaled to kernel units; the axes are directions.
void ProfileCutoutMaker::GetTransfFromCoord(double origin[3], double x[3], double y[3]) const {
    PROFILECUTOUT_CURVE_GEOMETRY t, m;
    if (!GetCurveGeometry(m_toplineCurve, &t) || !GetCurveGeometry(m_moldinglineCurve, &m))
        RaiseTool(__LINE__, kToolCannotCreate);
    auto distance = [](const double a[3], const double b[3]) {
        double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
        return K::Length(d);
    };
    // True when the end point is farther from the molding line's middle than the start point. For
    // a top line from (0,0) to (100,0) and a middle at (10,-50) the distances are about 103 and
    // 51, so the start is taken. A tie within kZero goes to the end point.
    const bool atStart =
        distance(t.endPoint, m.midPoint) - Ship::ProfileCutoutDetail::kZero > distance(t.startPoint, m.midPoint);
    const double* at = atStart ? t.startPoint : t.endPoint;
    const double* other = atStart ? t.endPoint : t.startPoint;
    const double* tangent = atStart ? t.startTangent : t.endTangent;
    const double s = Units::PartToKernel();
    double along[3];
    for (int i = 0; i < 3; ++i) {
        origin[i] = at[i] * s;
        x[i] = tangent[i];
        along[i] = other[i] - at[i];
    }
    // A tangent follows the direction of the curve, which at the end point leads away from the
    // line, so it is turned to look back along it.
    if (K::Dot(x, along) < -Ship::ProfileCutoutDetail::kZero)
        for (int i = 0; i < 3; ++i) x[i] = -x[i];
    // Turns x by a right angle within the sketch's XY plane: (1,0) becomes (0,-1). The check below
    // flips y when the molding line lies on the other side.
    y[0] = x[1];
    y[1] = -x[0];
    y[2] = 0;
    double down[3] = {m.midPoint[0] - t.midPoint[0], m.midPoint[1] - t.midPoint[1], m.midPoint[2] - t.midPoint[2]};
    if (K::Dot(y, down) < -Ship::ProfileCutoutDetail::kZero)
        for (int i = 0; i < 3; ++i) y[i] = -y[i];
}

// Gives the matching coordinate system on the profile. The origin is the point of the guide edges
// closest to the first placement face, y points into the profile and x runs across the top face.
// Finding the guide also builds m_sweepGuide, which MakeSweptBody needs, so this must run before
// the sweep.
void ProfileCutoutMaker::GetTransfToCoord(double origin[3], double x[3], double y[3]) {
    std::set<tag_t> toplines, moldinglines;
    SHIP_PROFILE_CUTOUT_ask_clash_faces_by_type(m_firstPlacementFace, m_secondPlacementFace, m_clashes, toplines,
                                                moldinglines);
    std::vector<tag_t> guideEdges;
    FindToplineEdgesCloseToMoldine(toplines, moldinglines, guideEdges);
    if (guideEdges.empty()) RaiseTool(__LINE__, kToolCannotCreate);

    QG_TOPOL_range_o_t options{3, QG_range_bound_none, 0.0, 0.0, QG_range_search_global, QG_range_inside_test_yes};
    int result = 0;
    QG_range_array_2_t range{};
    QG_TOPOL_range_array(static_cast<int>(guideEdges.size()), guideEdges.data(), 1, &m_firstPlacementFace, &options,
                         &result, &range);
    if (result != QG_range_result_found) RaiseTool(__LINE__, kToolCannotCreate);
    // range.index[0] counts in the first array handed over, the guide edges, and ends[0] is the
    // point on that edge. The edge belongs to the profile itself, not to the wire, so its
    // neighbouring faces can be asked below.
    const tag_t edge = guideEdges[static_cast<std::size_t>(range.index[0])];
    for (int i = 0; i < 3; ++i) origin[i] = range.range.ends[0].vector[i];
    tag_t curve = NULL_TAG;
    QG_EDGE_ask_curve(edge, &curve);
    double t = 0;
    QG_CURVE_parameterise_vector(curve, origin, &t);
    double p[6], tangent[3];
    QG_CURVE_eval_with_tangent(curve, t, 1, p, tangent);

    tag_t top = NULL_TAG, side = NULL_TAG;
    // The guide edge separates a top face from a face of another kind. Both are needed: the top
    // face gives y, the other one settles the sign of x.
    for (tag_t face : K::EdgeFaces(edge)) {
        if (!top && toplines.count(face)) top = face;
        else if (!side) side = face;
    }
    if (!top || !side) RaiseTool(__LINE__, kToolCannotCreate);
    double topNormal[3], sideNormal[3];
    QGP_FACE_evaluate_normal(top, origin, topNormal);
    QGP_FACE_evaluate_normal(side, origin, sideNormal);
    for (int i = 0; i < 3; ++i) {
        y[i] = -topNormal[i];
        sideNormal[i] = -sideNormal[i];
    }
    // The product lies in the top face at right angles to the edge, but its sign depends on the
    // edge's direction. With top normal (0,0,1), tangent (1,0,0) and side normal (0,1,0) it gives
    // (0,1,0); the reversed side normal is (0,-1,0), so x is flipped to lead away from the side
    // face across the top.
    K::Cross(topNormal, tangent, x);
    if (K::Dot(x, sideNormal) < -Ship::ProfileCutoutDetail::kZero)
        for (int i = 0; i < 3; ++i) x[i] = -x[i];
}

// Finds the outer edges of the top faces, joins them into wires and keeps the wire nearest to the
// molding line faces as m_sweepGuide. The profile edges behind that wire go into guideEdges. The
// top faces are remembered in m_toplineFaces for the sweep.
void ProfileCutoutMaker::FindToplineEdgesCloseToMoldine(const std::set<tag_t>& toplines,
                                                        const std::set<tag_t>& moldinglines,
                                                        std::vector<tag_t>& guideEdges) {
    const std::string endCut = Vemo::Ship::CustomerDefault("PMAN_Ship_Feature_Identifier_End_Cut");
    std::set<tag_t> candidates;
    for (tag_t face : toplines) {
        m_toplineFaces.push_back(face);
        for (tag_t edge : K::FaceEdges(face)) {
            std::vector<tag_t> faces = K::EdgeFaces(edge);
            tag_t other = NULL_TAG;
            bool bothTop = faces.size() == 2 && toplines.count(faces[0]) && toplines.count(faces[1]);
            // An edge between two top faces lies inside the top and is no side of the profile.
            if (bothTop) continue;
            for (tag_t f : faces)
                if (!toplines.count(f)) {
                    other = f;
                    break;
                }
            // The profile's end-cut faces and further top faces bound no guide.
            if (other && (Typed(other, "VUZ_TYPE", endCut.c_str()) || Typed(other, "MK_TYPE", "TOPLINE"))) continue;
            candidates.insert(edge);
        }
    }
    if (!ValidateEdgesForWireBodies(candidates)) RaiseTool(__LINE__, kToolCannotCreate);

    std::vector<tag_t> wires;
    std::map<tag_t, tag_t> sourceOf;
    SHIP_PROFILE_CUTOUT_make_wire_bodies(candidates, wires, sourceOf);
    // A top has two long sides, so fewer than two wires means there is no choice of side to make.
    if (wires.size() < 2) {
        DeleteBodies(wires);
        RaiseTool(__LINE__, kToolCannotCreate);
    }
    std::vector<tag_t> molds(moldinglines.begin(), moldinglines.end());
    tag_t guide = wires.front();
    // Without molding line faces, or when the search finds nothing, the first wire stays the
    // guide. Otherwise range.index[1], which counts in the second array, names the wire closest to
    // those faces.
    if (!molds.empty()) {
        QG_TOPOL_range_o_t options{3, QG_range_bound_none, 0.0, 0.0, QG_range_search_global, QG_range_inside_test_yes};
        int result = 0;
        QG_range_array_2_t range{};
        QG_TOPOL_range_array(static_cast<int>(molds.size()), molds.data(), static_cast<int>(wires.size()),
                             wires.data(), &options, &result, &range);
        if (result == QG_range_result_found) guide = wires[static_cast<std::size_t>(range.index[1])];
    }
    for (tag_t edge : K::BodyEdges(guide)) guideEdges.push_back(sourceOf[edge]);
    for (tag_t w : wires)
        if (w != guide) DeleteBodies({w});
    m_sweepGuide = guide;

    std::vector<tag_t> edges = K::BodyEdges(guide);
    // The orientation spreads from the first edge, so that edge must end where the second begins.
    // If edge 0 runs from vertex 5 to 3 and edge 1 touches vertex 5, the shared vertex is the
    // start of edge 0, and it is reversed to run from 3 to 5.
    if (edges.size() >= 2) {
        tag_t v0[2], v1[2];
        QG_EDGE_ask_vertices(edges[0], v0);
        QG_EDGE_ask_vertices(edges[1], v1);
        if (v0[0] == v1[0] || v0[0] == v1[1]) QG_EDGE_reverse(edges[0]);
    }
    if (!edges.empty()) QG_EDGE_propagate_orientation(edges[0]);
    // Segments count from 1, because AddVertexToWirebodyAtPosition reports 0 when it has read no
    // segment number.
    int k = 1;
    for (tag_t edge : K::BodyEdges(guide)) AddTempQGAttribute(edge, PROFILE_CUTOUT_TEMP_GUIDE_SEGMENT, k++);
}

// Besides checking, this may replace the candidates. Two or more separate chains are accepted as
// they are. A single chain is taken for an outline running all round the top and is cut down to
// two of its sides, since its edges would otherwise make one wire and no guide could be chosen. A
// single chain of fewer than four curves is refused.
bool ProfileCutoutMaker::ValidateEdgesForWireBodies(std::set<tag_t>& candidates) const {
    std::vector<tag_t> hostEdges;
    for (tag_t e : candidates)
        if (tag_t h = K::HostOf(e)) hostEdges.push_back(h);
    std::vector<std::vector<tag_t>> chains = SC_sort_wireframes(hostEdges, m_zanDistanceTolerance);
    if (chains.empty()) return false;
    if (chains.size() >= 2) return true;
    const std::vector<tag_t>& chain = chains.front();
    if (chain.size() < 4) return false;
    // The two longest sides of a closed top outline run along the profile.
    std::vector<std::pair<tag_t, double>> chosen;
    for (tag_t curve : chain) {
        PROFILECUTOUT_CURVE_GEOMETRY g;
        if (!GetCurveGeometry(curve, &g)) continue;
        if (chosen.size() < 2) {
            chosen.emplace_back(curve, g.length);
            continue;
        }
        for (auto& c : chosen)
            if (c.second + Ship::ProfileCutoutDetail::kZero < g.length) {
                c = {curve, g.length};
                break;
            }
    }
    if (chosen.size() != 2) return false;
    // The two sides must sort into two chains; if they touch they would join into one wire again.
    if (SC_sort_wireframes({chosen[0].first, chosen[1].first}, m_zanDistanceTolerance).size() != 2) return false;
    candidates.clear();
    for (const auto& c : chosen) candidates.insert(K::Of(c.first));
    return true;
}

// Supplies the vertex at which the sweep starts. A point that falls on an existing vertex uses it;
// a point inside an edge splits that edge there. A point farther from the wire than the tolerance
// is an error.
void ProfileCutoutMaker::AddVertexToWirebodyAtPosition(tag_t wire, const double point[3], double tolerance,
                                                       tag_t* vertex, tag_t* edge, int* segment) {
    *vertex = NULL_TAG;
    *edge = NULL_TAG;
    *segment = 0;
    QG_TOPOL_range_o_t options{2, QG_range_bound_none, 0.0, 0.0, 0, QG_range_inside_test_yes};
    int result = 0;
    QG_range_1_t range{};
    QG_TOPOL_range_vector(wire, point, &options, &result, &range);
    if (result != QG_range_result_found || range.distance > tolerance + Ship::ProfileCutoutDetail::kZero)
        RaiseTool(__LINE__, kToolCannotCreate);
    const tag_t near = range.end.entity;
    const int cls = K::ClassOf(near);
    if (cls == QG_CLASS_vertex) {
        *vertex = near;
        int n = 0;
        tag_t* edges = nullptr;
        logical* senses = nullptr;
        QG_VERTEX_ask_oriented_edges(near, &n, &edges, &senses);
        std::vector<tag_t> list = K::Take(n, edges);
        SM_free(senses);
        if (list.empty()) RaiseTool(__LINE__, kToolCannotCreate);
        *edge = list.front();
    } else if (cls == QG_CLASS_edge) {
        tag_t p = NULL_TAG;
        QG_POINT_create(range.end.vector, &p);
        try {
            QG_EDGE_imprint_point(near, p, vertex, edge);
        } catch (...) {
            tag_t q = p;
            QG_ENTITY_delete(1, &q);
            throw;
        }
        // The imprint may have used up the point, so it is deleted only if it still exists.
        if (K::Alive(p)) QG_ENTITY_delete(1, &p);
        int s = 0;
        // Both parts of a split edge belong to the same segment, so the new edge takes the number
        // of the old one.
        if (GetTempQGAttribute(near, PROFILE_CUTOUT_TEMP_GUIDE_SEGMENT, &s)) {
            if (*edge) AddTempQGAttribute(*edge, PROFILE_CUTOUT_TEMP_GUIDE_SEGMENT, s);
            *segment = s;
        }
        if (!*edge) *edge = near;
    }
    if (!*vertex) RaiseTool(__LINE__, kToolCannotCreate);
}

// Takes over the profile and m_sweepGuide and deletes both, whether it succeeds or throws. It
// returns a null tag when the kernel reports a bad sweep status; CreateThickenedTools turns that
// into an error.
tag_t ProfileCutoutMaker::MakeSweptBody(tag_t profile, const double origin[3]) {
    tag_t swept = NULL_TAG;
    Tracking tracking;
    Results results;
    try {
        tag_t vertex = NULL_TAG, edge = NULL_TAG;
        int segment = 0;
        AddVertexToWirebodyAtPosition(m_sweepGuide, origin, m_qgDistanceTolerance, &vertex, &edge, &segment);
        SHIP_PROFILE_CUTOUT_make_sheet_from_wire(profile);
        QG_BODY_make_swept_body_o_t options{};
        options.o_t_version = 1;
        options.tolerance = m_qgDistanceTolerance;
        // Locking to the top faces makes the profile keep its position relative to them along the
        // guide, so the cutout follows a top that bends or twists.
        options.lock_type = m_toplineFaces.empty() ? 0 : QG_sweep_lock_faces;
        options.n_lock_faces = static_cast<int>(m_toplineFaces.size());
        options.lock_faces = m_toplineFaces.data();
        QG_BODY_make_swept_body(1, &profile, m_sweepGuide, &vertex, &options, &swept, &tracking.r, &results.r);
        if (tracking.r.n_track_records == 0) RaiseTool(__LINE__, kToolCannotCreate);
        const bool ok = results.r.status == QG_sweep_ok || results.r.status == QG_sweep_ok_repaired ||
                        results.r.n_topols == 0;
        if (ok) {
            // A profile edge sweeps out side faces, and each takes over that edge's sketch curve.
            // CreateThickenedTools passes marks on only from faces that hold both slots, so both
            // are set here.
            for (int i = 0; i < tracking.r.n_track_records; ++i) {
                const QG_TRACK_record_t& rec = tracking.r.track_records[i];
                if (rec.n_original_topols < 1 || K::ClassOf(rec.original_topols[0]) != QG_CLASS_edge) continue;
                int curve = 0;
                if (!GetTempQGAttribute(rec.original_topols[0], PROFILE_CUTOUT_TEMP_SKETCH_CURVE, &curve)) continue;
                for (int p = 0; p < rec.n_product_topols; ++p) {
                    if (K::ClassOf(rec.product_topols[p]) != QG_CLASS_face) continue;
                    AddTempQGAttribute(rec.product_topols[p], PROFILE_CUTOUT_TEMP_SKETCH_CURVE, curve);
                    AddTempQGAttribute(rec.product_topols[p], PROFILE_CUTOUT_TEMP_GUIDE_SEGMENT, segment);
                }
            }
        } else {
            DeleteBodies({swept});
            swept = NULL_TAG;
        }
    } catch (...) {
        DeleteBodies({swept, profile, m_sweepGuide});
        m_sweepGuide = NULL_TAG;
        throw;
    }
    DeleteBodies({profile, m_sweepGuide});
    m_sweepGuide = NULL_TAG;
    return swept;
}

// Cuts the swept body with the two plate faces and thickens each cross-section into a solid. The
// swept body is deleted on success and on a reported error. The tools vector is filled only at the
// end, so a failing section adds nothing to it.
void ProfileCutoutMaker::CreateThickenedTools(tag_t swept, std::vector<tag_t>& tools) {
    std::vector<tag_t> sheets, sections, made;
    try {
        if (!swept) RaiseTool(__LINE__, kToolCannotCreate);
        for (tag_t face : {m_firstPlacementFace, m_secondPlacementFace}) {
            tag_t sheet = NULL_TAG;
            QG_FACE_make_sheet_body(1, &face, &sheet);
            sheets.push_back(sheet);
            try {
                std::vector<tag_t> edges = K::BodyEdges(sheet);
                // The sheets grow by ten tolerances so that the cut does not end exactly on the
                // border of the plate face. This is a help, not a condition, so a refused
                // extension is acknowledged.
                QG_BODY_extend_o_t options{9, QG_extend_bound_distance, 10 * m_qgDistanceTolerance, NULL_TAG};
                QG_BODY_extend(sheet, static_cast<int>(edges.size()), edges.data(), &options, nullptr, nullptr);
            } catch (Error::Exception& e) {
                e.Acknowledge();  // the sheet as it is still cuts the sweep
            }
        }
        QG_section_o_t options{1, 1e-5};
        int n = 0;
        tag_t* bodies = nullptr;
        Tracking tracking;
        QG_BODY_make_section(swept, static_cast<int>(sheets.size()), sheets.data(), &options, &n, &bodies, &tracking.r);
        sections = K::Take(n, bodies);
        // Carries the marks from a swept face to the section edges it leaves. A mark that cannot
        // be set here is passed over and does not stop the tool.
        for (int i = 0; i < tracking.r.n_track_records; ++i) {
            const QG_TRACK_record_t& rec = tracking.r.track_records[i];
            if (rec.n_original_topols < 1 || K::ClassOf(rec.original_topols[0]) != QG_CLASS_face) continue;
            if (!HasBothSlots(rec.original_topols[0])) continue;
            for (int p = 0; p < rec.n_product_topols; ++p)
                if (K::ClassOf(rec.product_topols[p]) == QG_CLASS_edge) {
                    try {
                        CopySlots(rec.original_topols[0], rec.product_topols[p], false);
                    } catch (Error::Exception& e) {
                        e.Acknowledge();
                    }
                }
        }
        for (tag_t section : sections) {
            Tracking thick;
            Results status;
            QG_BODY_thicken_o_t topts{10, m_qgDistanceTolerance, 0};
            // Thickens by one plate thickness on one side and two on the other. For a plate of 10
            // that makes a solid 30 deep, which reaches through the plate whichever way the
            // section faces. The section's own tag becomes the solid, so it is pushed to made
            // afterwards.
            QG_BODY_thicken(section, m_plateThickness, 2 * m_plateThickness, &topts, &thick.r, &status.r);
            if (status.r.status != QG_local_status_ok && status.r.status != QG_local_status_repaired)
                RaiseTool(__LINE__, kToolCannotCreate);
            for (int i = 0; i < thick.r.n_track_records; ++i) {
                const QG_TRACK_record_t& rec = thick.r.track_records[i];
                if (rec.n_original_topols < 1 || K::ClassOf(rec.original_topols[0]) != QG_CLASS_edge) continue;
                if (!HasBothSlots(rec.original_topols[0])) continue;
                for (int p = 0; p < rec.n_product_topols; ++p) CopySlots(rec.original_topols[0], rec.product_topols[p], false);
            }
            made.push_back(section);
        }
    } catch (Error::Exception& e) {
        // A thickening the kernel refuses is no tool either.
        const bool thickening =
            !sections.empty() && e.askCode() != kToolCannotCreate && KI_is_lithon_error(e.askCode());
        DeleteBodies(sheets);
        DeleteBodies(sections);
        DeleteBodies({swept});
        // Once sections exist, a kernel error is reported as a tool that cannot be created. Any
        // other error keeps its own code and goes on with this location.
        if (thickening) {
            e.Acknowledge();
            RaiseTool(__LINE__, kToolCannotCreate);
        }
        e.SetLocation(__FILE__, __LINE__);
        throw;
    }
    DeleteBodies(sheets);
    DeleteBodies({swept});
    for (tag_t t : made) tools.push_back(t);
}

// Works only on exactly two tools, one per plate face; otherwise it returns false and leaves them
// untouched, and CreateToolBodies carries on with them as they are.
bool ProfileCutoutMaker::CombineToolBodies(std::vector<tag_t>& tools) {
    if (tools.size() != 2) return false;
    // The sides 1 and 2 are written before the unite, while it is still known which body a face
    // came from. Only faces that carry a sketch curve are marked.
    for (int side = 0; side < 2; ++side)
        for (tag_t face : K::BodyFaces(tools[static_cast<std::size_t>(side)])) {
            int v = 0;
            if (GetTempQGAttribute(face, PROFILE_CUTOUT_TEMP_SKETCH_CURVE, &v))
                AddTempQGAttribute(face, PROFILE_CUTOUT_TEMP_TOOL_SIDE, side + 1);
        }
    std::vector<tag_t> extras;
    FindExtraToolBodies(m_targetBody, tools, m_qgDistanceTolerance, extras);
    for (tag_t e : extras) tools.push_back(e);
    const tag_t first = tools.front();
    std::vector<tag_t> others(tools.begin() + 1, tools.end());
    std::vector<tag_t> newFaces;
    const bool united = AddOrSubtractFromTarget(first, others, QG_boolean_unite, m_qgDistanceTolerance, newFaces);
    DeleteBodies(others);
    tools.clear();
    if (K::Alive(first)) tools.push_back(first);
    m_toolHoldsLoosePieces = united && tools.size() == 1;
    return true;
}

// Finds the pieces of the target that would fall off when the tools are subtracted. The
// subtraction is tried on copies, so target and tools stay as they are. The extras belong to the
// caller, who must delete them.
void ProfileCutoutMaker::FindExtraToolBodies(tag_t target, const std::vector<tag_t>& tools, double tolerance,
                                             std::vector<tag_t>& extras) {
    tag_t copy = NULL_TAG;
    std::vector<tag_t> toolCopies;
    std::vector<tag_t> pieces;
    try {
        QG_ENTITY_copy(target, &copy);
        for (tag_t t : tools) {
            tag_t c = NULL_TAG;
            QG_ENTITY_copy(t, &c);
            toolCopies.push_back(c);
        }
        QG_BODY_boolean_o_t options{1, QG_boolean_subtract, 1e-5};
        int n = 0;
        tag_t* bodies = nullptr;
        Results results;
        try {
            QG_BODY_boolean(copy, static_cast<int>(toolCopies.size()), toolCopies.data(), &options, &n, &bodies,
                            nullptr, &results.r);
        } catch (Error::Exception& e) {
            // Tools that miss the plate leave no pieces.
            e.Acknowledge();
        }
        pieces = K::Take(n, bodies);
        const bool success =
            results.r.status == QG_boolean_result_success || results.r.status == QG_boolean_result_repaired;
        if (success && pieces.size() > 1) {
            // The piece with the largest bounding box figure counts as the remaining plate and the
            // others as loose. With figures 500, 12 and 8 the last two become extras. A later
            // piece must be larger by more than the tolerance to win, so near ties stay with the
            // earlier one.
            std::size_t main = 0;
            double largest = -1;
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                double metric[4];
                if (!AskBoundingBoxMetric(static_cast<int>(pieces[i]), metric)) continue;
                if (metric[3] - tolerance > largest) {
                    largest = metric[3];
                    main = i;
                }
            }
            for (std::size_t i = 0; i < pieces.size(); ++i)
                if (i != main) extras.push_back(pieces[i]);
            DeleteBodies({pieces[main]});
        } else {
            DeleteBodies(pieces);
        }
    } catch (...) {
        DeleteBodies(pieces);
        DeleteBodies({copy});
        DeleteBodies(toolCopies);
        throw;
    }
    DeleteBodies({copy});
    DeleteBodies(toolCopies);
}

// Changes the target in place and uses up the tools: those still alive are deleted on every way
// out, even when the target is gone and nothing is done. newFaces is added to, not cleared.
bool ProfileCutoutMaker::AddOrSubtractFromTarget(tag_t target, const std::vector<tag_t>& tools, int kind,
                                                 double tolerance, std::vector<tag_t>& newFaces,
                                                 bool searchLoosePieces) {
    std::vector<tag_t> live;
    for (tag_t t : tools)
        if (K::Alive(t)) live.push_back(t);
    if (live.empty() || !K::Alive(target)) {
        DeleteBodies(live);
        return false;
    }
    bool success = false;
    std::vector<tag_t> extras;
    try {
        // Loose pieces are subtracted along with the tools, so that no cut-off scrap of the plate
        // remains.
        if (kind == QG_boolean_subtract && searchLoosePieces) FindExtraToolBodies(target, live, tolerance, extras);
        std::vector<tag_t> all = live;
        all.insert(all.end(), extras.begin(), extras.end());
        // The faces must be listed before the boolean, since new faces are found by comparison.
        // With faces 1, 2, 3 before and 1, 2, 7 after, only 7 is new.
        std::vector<tag_t> before = K::BodyFaces(target);
        QG_BODY_boolean_o_t options{1, kind, 1e-5};
        int n = 0;
        tag_t* bodies = nullptr;
        Results results;
        QG_BODY_boolean(target, static_cast<int>(all.size()), all.data(), &options, &n, &bodies, nullptr, &results.r);
        std::vector<tag_t> out = K::Take(n, bodies);
        // A subtraction that consumes the whole target is raised as an error of its own, before
        // the status is read.
        if (kind == QG_boolean_subtract && !K::Alive(target))
            ERROR_raise(__FILE__, __LINE__, MODL_ERR_SUBTRACT_EMPTY, ERROR_decode(MODL_ERR_SUBTRACT_EMPTY));
        success = results.r.status == QG_boolean_result_success || results.r.status == QG_boolean_result_repaired;
        if (success) {
            for (tag_t f : K::BodyFaces(target))
                if (std::find(before.begin(), before.end(), f) == before.end()) newFaces.push_back(f);
            for (tag_t b : out)
                if (b != target) DeleteBodies({b});
        }
    } catch (...) {
        DeleteBodies(live);
        DeleteBodies(extras);
        throw;
    }
    DeleteBodies(live);
    DeleteBodies(extras);
    return success;
}

// Runs the steps in the order their shared members require: the sketch curves are set before the
// sketch coordinates are read, and the guide is built before the sweep. When a placement face is
// missing it returns without an error and without tools, so the caller must be ready for an empty
// result.
void ProfileCutoutMaker::CreateToolBodies(std::vector<tag_t>& tools) {
    m_toolHoldsLoosePieces = false;
    if (!DetectClash()) RaiseTool(__LINE__, kToolNoPenetration);
    FindPlatePlacementFaces();
    if (!m_firstPlacementFace || !m_secondPlacementFace) return;
    // What this run makes; nothing of it is left when a step fails.
    tag_t wire = NULL_TAG;
    std::vector<tag_t> made;
    try {
        std::map<tag_t, tag_t> curveOfEdge;
        wire = GetSketchData(curveOfEdge);
        double o1[3], x1[3], y1[3], o2[3], x2[3], y2[3];
        GetTransfFromCoord(o1, x1, y1);
        GetTransfToCoord(o2, x2, y2);
        tag_t transf = SHIP_PROFILE_CUTOUT_csys_to_csys_transf(o1, x1, y1, o2, x2, y2);
        SHIP_ENDCUT_UTILS_transform_body(wire, transf);
        QG_ENTITY_delete(1, &transf);
        tag_t swept = MakeSweptBody(wire, o2);
        // MakeSweptBody has deleted the wire, so the tag is cleared to keep the handler below from
        // deleting it again when a later step throws.
        wire = NULL_TAG;
        CreateThickenedTools(swept, made);
        CombineToolBodies(made);
        ProcessWeldedFaces(made);
    } catch (...) {
        m_toolHoldsLoosePieces = false;
        DeleteBodies({wire, m_sweepGuide});
        m_sweepGuide = NULL_TAG;
        DeleteBodies(made);
        throw;
    }
    // The caller's vector is touched only after every step has succeeded.
    for (tag_t t : made) tools.push_back(t);
}
