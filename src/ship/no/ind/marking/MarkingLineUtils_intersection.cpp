// Face intersection across a gap, the kernel bodies it makes, and the face
// cache of one marking run.
#include "ship/no/ind/marking/MarkingLineUtils_intersection.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/kernel_qgp.h"
#include "vemo/modeling_measure.h"
#include "vemo/sm.h"

namespace K = Vemo::Ship::Kernel;

namespace Vemo {
namespace Ship {
namespace MarkingLineUtils {

namespace {

// Finds the curves where two faces meet, even across a gap, and keeps face sets for one marking
// run. IntersectFaces first tries edges the faces share, then grows a sheet of one face onto the
// extended surface of the other and filters the resulting edges by position and distance.
// Temporaries gather in one discard list that is emptied at the end, while the finished curves
// pass to the caller. The cache is separate state shared by the whole process, and it answers only
// between a start and the stop of the same owner.
const char kIntersectionSource[] = "src/ship/no/ind/marking/MarkingLineUtils_intersection.cpp";

// The line number comes from the caller, because __LINE__ expanded in here would name this
// function for every failure.
void LogIntersectionFailure(Vemo::Error::Exception& e, int line) {
    e.SetLocation(kIntersectionSource, line);
    ERROR_report(e);
}

// Deletes the temporaries, each on its own so that one already gone does not
// keep the others.
void DeleteAll(std::vector<tag_t>& discard) {
    // Several steps can add the same tag, so duplicates are removed before deletion.
    std::sort(discard.begin(), discard.end());
    discard.erase(std::unique(discard.begin(), discard.end()), discard.end());
    for (tag_t t : discard) {
        // An entity may already have gone with a body deleted earlier in the loop, so its tag is
        // tested before use.
        if (!K::Alive(t)) continue;
        try {
            QG_ENTITY_delete(1, &t);
        } catch (Vemo::Error::Exception& e) {
            LogIntersectionFailure(e, __LINE__);
        }
    }
    discard.clear();
}

// The bound lets the kernel give up on anything farther away, and the distance is then compared
// again strictly: a gap exactly equal to the bound is not within it.
bool RangeWithin(tag_t a, tag_t b, double bound) {
    QG_TOPOL_range_o_t options{};
    options.o_t_version = 1;
    options.bound = QG_range_bound_upper;
    options.bound_distance = bound;
    int result = 0;
    QG_range_2_t range{};
    QG_TOPOL_range(a, b, &options, &result, &range);
    return result == QG_range_result_found && range.distance < bound;
}

// The b-curves of one edge the intersection accepted.
void AppendEdgeCurves(tag_t edge, tag_t faceA, double tol, std::vector<tag_t>& out) {
    QG_CURVE_make_bcurve_o_t options{1, tol, 0, 0};
    tag_t curve = NULL_TAG;
    int curveClass = 0;
    double ends[2][3];
    QG_INTERVAL_t interval{};
    logical sense = 1;
    QG_EDGE_ask_geometry(edge, 1, &curve, &curveClass, ends, &interval, &sense);
    // An edge with its own curve gives one b-curve over the edge's interval, and the fins need not
    // be looked at.
    if (curve) {
        tag_t b = NULL_TAG;
        double achieved = 0;
        QG_CURVE_make_bcurve(curve, interval, &options, &b, &achieved);
        if (b) out.push_back(b);
        return;
    }
    // A tolerant edge: the curves of its fin on faceA's side, over every fin
    // of that loop carrying the same curve.
    for (tag_t fin : K::List(QG_EDGE_ask_fins, edge)) {
        tag_t face = NULL_TAG;
        QG_FIN_ask_face(fin, &face);
        if (face != faceA) continue;
        tag_t finCurve = NULL_TAG, loop = NULL_TAG;
        QG_FIN_ask_curve(fin, &finCurve);
        QG_FIN_ask_loop(fin, &loop);
        if (!finCurve || !loop) continue;
        for (tag_t other : K::List(QG_LOOP_ask_fins, loop)) {
            tag_t c = NULL_TAG;
            QG_FIN_ask_curve(other, &c);
            if (c != finCurve) continue;
            QG_INTERVAL_t iv{};
            QG_CURVE_ask_interval(c, &iv);
            tag_t b = NULL_TAG;
            double achieved = 0;
            QG_CURVE_make_bcurve(c, iv, &options, &b, &achieved);
            if (b) out.push_back(b);
        }
        // Only the first fin on faceA that has both a curve and a loop is used; carrying on would
        // add the same curves again for another such fin.
        break;
    }
}

// The extension route of IntersectFaces: the edges it accepts. Temporaries
// go to `discard`, which the caller deletes.
std::vector<tag_t> ExtendOntoFace(tag_t faceA, tag_t faceB, double reach, double tol, const std::set<tag_t>& filter,
                                  bool check, std::vector<tag_t>& discard) {
    std::vector<tag_t> accepted;
    tag_t reference = NULL_TAG;
    QG_TRACK_r_t tracking{};
    QG_RESULT_r_t results{};
    try {
        tag_t sheet = MakeSheetFromFace(faceA, nullptr);
        if (!sheet) return accepted;
        // Registered at once, so that the sheet is deleted however the remaining steps end.
        discard.push_back(sheet);
        tag_t surface = ExtendFaceSurface(faceB, sheet, discard);
        tag_t e0 = FindEdgeNearestSurface(sheet, surface);
        if (!e0) return accepted;
        // The filter is tested on the edge before it grows, so an unsuitable pair is dropped
        // without paying for the extension. With a tol of 0.001 the edge's middle must lie within
        // 0.004 of a filter entity.
        if (!filter.empty() && !IsEdgeNearEntities(4 * tol, e0, filter)) return accepted;
        // A separate copy of the former edge's curve is the yardstick for IsValidExtensionEdge,
        // because the extension may change or remove e0 itself.
        QGP_EDGE_ask_curve(e0, &reference);
        double point[3], normal[3];
        QGP_FACE_evaluate_default_normal(faceB, point, normal);

        // The snapshot is taken after the sheet exists and just before the extension, so that
        // whatever is new afterwards was made by the extension.
        std::set<tag_t> before;
        CollectPartitionBodies(before);
        QG_BODY_extend_o_t options{};
        options.o_t_version = 1;
        options.bound = QG_extend_bound_surface;
        options.bound_surface = surface;
        int code = 0;
        try {
            code = QG_BODY_extend(sheet, 1, &e0, &options, &tracking, &results);
        } catch (...) {
            // An extension that raises can still have left bodies behind. They are collected here
            // before the error goes on to the outer handler, which logs it and returns no edges.
            std::vector<tag_t> made;
            CollectNewBodies({}, before, made);
            discard.insert(discard.end(), made.begin(), made.end());
            throw;
        }
        std::vector<tag_t> made;
        CollectNewBodies({}, before, made);
        discard.insert(discard.end(), made.begin(), made.end());

        // Both a clean and a repaired result are used. With any other status the tracking records
        // are not read, and the function returns no edges.
        const bool done =
            code == 0 && (results.status == QG_local_status_ok || results.status == QG_local_status_repaired);
        if (done) {
            // The tolerance widens the reach: a reach of 0.01 with a tol of 0.001 accepts edges
            // less than 0.011 from each face.
            const double bound = reach + tol;
            std::set<tag_t> seen;
            for (int r = 0; r < tracking.n_track_records; ++r) {
                const QG_TRACK_record_t& rec = tracking.track_records[r];
                if (rec.track == QG_TRACK_delete) continue;
                if (rec.track == QG_TRACK_create) {
                    for (int i = 0; i < rec.n_product_topols; ++i)
                        if (K::ClassOf(rec.product_topols[i]) == QG_CLASS_face)
                            discard.push_back(rec.product_topols[i]);
                }
                // Records are followed only when they descend from e0, since the extension also
                // reports changes to the rest of the sheet.
                bool fromE0 = false;
                for (int i = 0; i < rec.n_original_topols; ++i)
                    if (rec.original_topols[i] == e0) fromE0 = true;
                if (!fromE0) continue;
                for (int i = 0; i < rec.n_product_topols; ++i) {
                    tag_t e = rec.product_topols[i];
                    // One edge can appear in several records; without the set it would be accepted
                    // twice and give two identical curves.
                    if (K::ClassOf(e) != QG_CLASS_edge || !seen.insert(e).second) continue;
                    if (!IsValidExtensionEdge(e, point, normal, check, faceB, reference, tol)) continue;
                    if (RangeWithin(e, faceA, bound) && RangeWithin(e, faceB, bound)) accepted.push_back(e);
                }
            }
        }
    } catch (Vemo::Error::Exception& e) {
        LogIntersectionFailure(e, __LINE__);
        accepted.clear();
    }
    // The kernel's result arrays are released here on the success and failure paths alike, so
    // nothing above may free them. The early returns come before the extension has filled them.
    QG_TRACK_r_f(&tracking);
    QG_RESULT_r_f(&results);
    if (reference) discard.push_back(reference);
    return accepted;
}

}  // namespace

// A face that belongs to no body gives a null body tag, and two such faces do not count as being
// on the same body.
bool FacesOnSameBody(tag_t faceA, tag_t faceB) {
    if (!faceA || !faceB) return false;
    tag_t a = NULL_TAG, b = NULL_TAG;
    QG_FACE_ask_body(faceA, &a);
    QG_FACE_ask_body(faceB, &b);
    return a && a == b;
}

tag_t MakeSheetFromFace(tag_t face, tag_t* sheetFace) {
    if (sheetFace) *sheetFace = NULL_TAG;
    tag_t sheet = NULL_TAG;
    try {
        QG_FACE_make_sheet_body(1, &face, &sheet);
        if (sheetFace && sheet) {
            std::vector<tag_t> faces = K::BodyFaces(sheet);
            if (!faces.empty()) *sheetFace = faces.front();
        }
    } catch (Vemo::Error::Exception& e) {
        LogIntersectionFailure(e, __LINE__);
        // A sheet that was made before its faces could be read is deleted here, as the caller
        // receives no tag for it.
        if (K::Alive(sheet)) QG_ENTITY_delete(1, &sheet);
        return NULL_TAG;
    }
    return sheet;
}

tag_t ExtendFaceSurface(tag_t faceB, tag_t other, std::vector<tag_t>& discard) {
    tag_t own = NULL_TAG;
    QG_FACE_ask_surf(faceB, &own);
    tag_t copy = NULL_TAG;
    try {
        QG_BOX_t a{}, b{};
        QG_TOPOL_find_box(faceB, &a);
        QG_TOPOL_find_box(other, &b);
        QG_BOX_t both{};
        // Merges the two boxes axis by axis, with minima in slots 0 to 2 and maxima in 3 to 5.
        // Ranges of 0 to 2 and 1 to 5 along x become 0 to 5, so the surface covers both the face
        // and the sheet.
        for (int i = 0; i < 3; ++i) {
            both.coord[i] = std::min(a.coord[i], b.coord[i]);
            both.coord[i + 3] = std::max(a.coord[i + 3], b.coord[i + 3]);
        }
        // The copy is what grows; extending the original would change the geometry of the plate's
        // own face.
        QG_ENTITY_copy(own, &copy);
        QG_SURF_extend_o_t options{1};
        QG_SURF_extend(copy, &both, &options);
    } catch (Vemo::Error::Exception& e) {
        LogIntersectionFailure(e, __LINE__);
        if (K::Alive(copy)) QG_ENTITY_delete(1, &copy);
        // The face's own surface is returned without joining `discard`, because it still belongs
        // to the plate and must not be deleted with the temporaries.
        return own;
    }
    discard.push_back(copy);
    return copy;
}

tag_t FindEdgeNearestSurface(tag_t body, tag_t surface) {
    tag_t nearest = NULL_TAG;
    double best = std::numeric_limits<double>::infinity();
    for (tag_t edge : K::BodyEdges(body)) {
        double mid[3];
        QGP_EDGE_get_mid_point(edge, mid);
        QG_GEOM_range_o_t options{};
        options.o_t_version = 1;
        // From the first hit on, the best distance so far is the search bound, so the kernel can
        // skip farther edges. The infinite starting value is not passed on, and of two equally
        // near edges the first one stays.
        if (std::isfinite(best)) {
            options.bound = QG_range_bound_upper;
            options.bound_distance = best;
        }
        int result = 0;
        QG_range_1_t range{};
        QG_GEOM_range_vector(surface, mid, &options, &result, &range);
        if (result == QG_range_result_found && range.distance < best) {
            best = range.distance;
            nearest = edge;
        }
    }
    return nearest;
}

bool IsEdgeNearEntities(double distance, tag_t edge, const std::set<tag_t>& entities) {
    if (entities.empty()) return true;
    try {
        double mid[3];
        QGP_EDGE_get_mid_point(edge, mid);
        std::vector<tag_t> all(entities.begin(), entities.end());
        QG_TOPOL_range_o_t options{};
        options.o_t_version = 1;
        options.bound = QG_range_bound_upper;
        options.bound_distance = distance;
        int result = 0;
        QG_range_array_1_t range{};
        QG_TOPOL_range_array_vector(static_cast<int>(all.size()), all.data(), mid, &options, &result, &range);
        return result == QG_range_result_found;
    } catch (Vemo::Error::Exception& e) {
        LogIntersectionFailure(e, __LINE__);
        return false;
    }
}

bool IsValidExtensionEdge(tag_t edge, const double point[3], const double normal[3], bool check, tag_t faceB,
                          tag_t reference, double tol) {
    if (K::ClassOf(edge) != QG_CLASS_edge) return false;
    if (!check) return true;
    try {
        // Measures how far the grown edge has moved: d runs from the nearest point of the former
        // edge's curve to the new edge's middle.
        double p[3], c[3], t = 0;
        QGP_EDGE_get_mid_point(edge, p);
        QGP_CURVE_closest_point(reference, p, &t, c);
        double d[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
        if (K::Length(d) <= tol) return true;  // along the sheet's former edge
        // The grown edge must have moved off the former edge along faceB's
        // normal, towards the face from whichever side the sheet comes:
        // a sheet standing on faceB's outer side grows against the normal.
        if (std::fabs(K::Dot(d, normal)) <= tol) return false;
        // The surface evaluator takes its point in part units, while everything else in this
        // function is in kernel units.
        const double toPart = Units::KernelToPart();
        const double pp[3] = {p[0] * toPart, p[1] * toPart, p[2] * toPart};
        double uv[2], onSurface[3];
        int status[2] = {0, 0};
        if (OPTCRV_eval_surf_at_3d_pt(faceB, pp, uv, onSurface, status) != 0) return false;
        if (!status[1]) {
            double u[3] = {d[0], d[1], d[2]};
            K::Unitise(u, 0);
            double tangent[3];
            QGP_EDGE_EvalTangentAtPoint(edge, p, tangent);
            // The sine of 15 degrees is about 0.259. A mark runs square to the offset and gives a
            // product near 0, whereas a side edge of the sheet runs along the offset and gives one
            // near 1, so it is rejected.
            const double sinLimit = std::sin(15.0 * 3.14159265358979323846 / 180.0);
            if (std::fabs(K::Dot(tangent, u)) > sinLimit) return false;
        }
        // The last test compares directions only: the vector from faceB's default point is brought
        // to unit length before its component along the normal is taken.
        double v[3] = {p[0] - point[0], p[1] - point[1], p[2] - point[2]};
        K::Unitise(v, 0);
        return K::Dot(v, normal) > -tol;
    } catch (Vemo::Error::Exception& e) {
        LogIntersectionFailure(e, __LINE__);
        return false;
    }
}

void IntersectFaces(tag_t faceA, tag_t faceB, double reach, double tol, const std::set<tag_t>& filter, bool check,
                    std::vector<tag_t>& out) {
    if (!faceA || !faceB) return;
    std::vector<tag_t> discard;
    std::vector<tag_t> edges;
    try {
        // Shared edges are exact, so reach, filter and check are not applied to them. Two faces of
        // one body without a common edge still go on to the extension.
        if (FacesOnSameBody(faceA, faceB)) edges = K::CommonEdges(faceA, faceB);
        if (edges.empty()) edges = ExtendOntoFace(faceA, faceB, reach, tol, filter, check, discard);
        std::vector<tag_t> made;
        try {
            // Curves are built in a local list first, so `out` receives either all of them or
            // none. If one edge raises, those already made go to the discard list.
            for (tag_t e : edges) AppendEdgeCurves(e, faceA, tol, made);
        } catch (...) {
            discard.insert(discard.end(), made.begin(), made.end());
            throw;
        }
        out.insert(out.end(), made.begin(), made.end());
    } catch (Vemo::Error::Exception& e) {
        LogIntersectionFailure(e, __LINE__);
    }
    // This runs last because the accepted edges belong to the temporary sheet and must stay alive
    // until their curves have been made.
    DeleteAll(discard);
}

void IntersectFacesCreateCurves(tag_t faceA, tag_t faceB, double reach, double tol, std::vector<tag_t>& out) {
    IntersectFaces(faceA, faceB, reach, tol, std::set<tag_t>(), true, out);
}

void IntersectFacesDefault(tag_t faceA, tag_t faceB, double tol, std::vector<tag_t>& out) {
    IntersectFacesCreateCurves(faceA, faceB, 0.01 * Units::KernelToPart(), tol, out);
}

void CollectSessionEntities(int flags, std::set<tag_t>& out) {
    if (flags == 0) return;
    out.clear();
    // The kernel keeps one partition, the session's: its bodies and free
    // geometry are everything it holds.
    if (flags & COLLECT_SESSION_BODIES)
        for (tag_t b : K::List(QG_SESSION_ask_bodies)) out.insert(b);
    if (flags & COLLECT_SESSION_GEOMETRY)
        for (tag_t g : K::List(QG_SESSION_ask_geoms)) out.insert(g);
}

void CollectPartitionBodies(std::set<tag_t>& out) { CollectSessionEntities(COLLECT_SESSION_BODIES, out); }

// Works as the second half of a before-and-after pair: the caller takes `known` from
// CollectPartitionBodies, runs the operation, then calls this. The ascending order comes from
// walking a sorted set.
void CollectNewBodies(const std::set<int>& types, const std::set<tag_t>& known, std::vector<tag_t>& out) {
    std::set<tag_t> now;
    CollectPartitionBodies(now);
    for (tag_t b : now) {
        if (known.count(b)) continue;
        if (!types.empty()) {
            int type = 0;
            QG_BODY_ask_type(b, &type);
            if (!types.count(type)) continue;
        }
        out.push_back(b);
    }
}

// --- Face cache -------------------------------------------------------------

namespace {

// An owner of -1 means the cache is off. The index leads from body and key to a position in
// `slots`, so slots may only be appended or emptied together with the index; removing one alone
// would shift the positions of the others.
struct FaceCache {
    int owner = -1;
    std::map<tag_t, std::map<std::string, int>> index;
    std::vector<std::set<tag_t>> slots;

    void Empty() {
        index.clear();
        slots.clear();
    }
};

FaceCache& Cache() {
    static FaceCache cache;
    return cache;
}

}  // namespace

// The first owner keeps the cache. After starts by 1 and then 2, a stop by 2 does nothing and a
// stop by 1 empties it, so a nested run shares the outer run's entries. An owner must not use -1,
// which is the value for off.
void StartFaceCache(int owner) {
    FaceCache& c = Cache();
    if (c.owner != -1) return;
    c.Empty();
    c.owner = owner;
}

void StopFaceCache(int owner) {
    FaceCache& c = Cache();
    if (c.owner == -1 || c.owner != owner) return;
    c.Empty();
    c.owner = -1;
}

bool FaceCacheIsOn() { return Cache().owner != -1; }

// A miss leaves `out` alone, while a hit replaces its whole content with a copy that the caller
// may change.
bool LookupCachedFaces(tag_t body, const std::string& key, std::set<tag_t>& out) {
    FaceCache& c = Cache();
    if (c.owner == -1) return false;
    auto b = c.index.find(body);
    if (b == c.index.end()) return false;
    auto k = b->second.find(key);
    if (k == b->second.end()) return false;
    if (k->second < 0 || k->second >= static_cast<int>(c.slots.size())) {
        c.Empty();  // an index that points nowhere cannot be trusted for any body
        return false;
    }
    out = c.slots[k->second];
    return true;
}

void StoreCachedFaces(tag_t body, const std::string& key, const std::set<tag_t>& faces) {
    FaceCache& c = Cache();
    if (c.owner == -1) return;
    // The set is appended first and its position taken afterwards: the third set stored since the
    // cache was emptied gets position 2.
    c.slots.push_back(faces);
    // Assigning the whole inner map drops the key stored earlier for this body, whose set stays in
    // `slots` unreferenced until the cache is emptied.
    c.index[body] = {{key, static_cast<int>(c.slots.size()) - 1}};
}

void ForgetCachedBodies(int n, const tag_t* bodies) {
    if (!bodies) return;
    // Only the index entry goes. The set keeps its slot, so positions recorded for other bodies
    // remain valid.
    for (int i = 0; i < n; ++i)
        if (bodies[i]) Cache().index.erase(bodies[i]);
}

}  // namespace MarkingLineUtils
}  // namespace Ship
}  // namespace Vemo
