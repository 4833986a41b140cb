// Face queries of the marking lines.
#include "ship/no/ind/marking/MarkingLineUtils_face_queries.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_face_roles.h"
#include "ship/no/ind/core/ship_utils_faces.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/marking/MarkingLineUtils_intersection.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_qgp.h"
#include "vemo/sm.h"
#include "vemo/surface_props.h"

namespace K = Vemo::Ship::Kernel;

namespace Vemo {
namespace Ship {
namespace MarkingLineUtils {

namespace {

// The catch blocks below pass this to SetLocation together with __LINE__, so a reported exception
// carries the place where it was caught in this file.
const char kFaceQueriesSource[] = "src/ship/no/ind/marking/MarkingLineUtils_face_queries.cpp";
const double kFaceQueriesPi = 3.14159265358979323846;

std::string ReadCuttingFaceName() {
    std::string value;
    ReadCustomerDefault("PMAN_Ship_Manufacturing_Cutting_Face_Name", &value);
    return value;
}

// Cache keys. Their parts are joined by a separator no title, value or
// number contains, so that "AB" + "C" and "A" + "BC" never share an entry.
const char kKeySeparator = '\x1f';

// A null title or value goes in as empty text, so null and "" give the same key. For "A", "B" and
// 1 the key is A, separator, B, separator, 1.
std::string AttributeKey(const char* title, const char* value, int number) {
    std::string key = title ? title : "";
    key += kKeySeparator;
    key += value ? value : "";
    key += kKeySeparator;
    key += std::to_string(number);
    return key;
}

// The rim and end queries depend on the angle and on which faces are the
// sides: both belong to the key. The angle is keyed by its exact bits, which
// no locale can format differently.
std::string SideFacesKey(const char* what, const std::set<tag_t>& sides, double angle) {
    // The bytes are copied with memcpy because reading a double through an integer pointer breaks
    // the language's aliasing rules. Two angles share an entry only when they are bit for bit
    // equal, so 0.1 + 0.2 and 0.3 get different keys.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &angle, sizeof bits);
    std::string key = what;
    key += kKeySeparator;
    key += std::to_string(bits);
    key += kKeySeparator;
    // Dereferencing begin() needs a set that is not empty; both callers return early on an empty
    // one before they build the key.
    key += std::to_string(*sides.begin());
    return key;
}

tag_t BodyOfFace(tag_t face) {
    tag_t body = NULL_TAG;
    QG_FACE_ask_body(face, &body);
    return body;
}

// Stops at the first face with a common edge. An empty set gives false, which GetPlateEdgeFaces
// relies on when no side has an opposite face.
bool SharesEdgeWith(tag_t face, const std::set<tag_t>& others) {
    for (tag_t other : others) {
        int n = 0;
        tag_t* edges = nullptr;
        QGP_FACE_ask_common_edges(face, other, &n, &edges);
        SM_free(edges);
        if (n > 0) return true;
    }
    return false;
}

// The kernel's nearest pair between the face and the set, with the face's
// normal and the other face's normal at the two closest points.
bool NearestNormals(tag_t face, const std::set<tag_t>& others, double own[3], double other[3]) {
    std::vector<tag_t> all(others.begin(), others.end());
    QG_TOPOL_range_o_t options{};
    options.o_t_version = 1;
    options.bound = QG_range_bound_none;
    int result = 0;
    QG_range_array_2_t range{};
    QG_TOPOL_range_array(1, &face, static_cast<int>(all.size()), all.data(), &options, &result, &range);
    if (result != QG_range_result_found) return false;
    QGP_FACE_evaluate_normal(face, range.range.ends[0].vector, own);
    // index[1] is the position in `all` of the face that won, so the vector must keep the order in
    // which it was passed to the range call.
    QGP_FACE_evaluate_normal(all[range.index[1]], range.range.ends[1].vector, other);
    return true;
}

}  // namespace

void GetBaselineFaces(std::vector<tag_t>& faces, tag_t body) {
    // Collecting into a set first means one call appends a face at most once, in ascending tag
    // order. What the vector already held stays in front and is not compared.
    std::set<tag_t> found = SHIP_UTILS_FindOrvoFacesUsingOrvoOrQgAttributes(body, "MK_TYPE", "RAREVIRE/MK_TYPE",
                                                                           "BASELINE", true);
    faces.insert(faces.end(), found.begin(), found.end());
}

std::set<tag_t> GetCuttingSideFaces(tag_t kernelBody) {
    // Read once, on the first call, and kept for the life of the process; a default changed later
    // is not picked up here.
    static const std::string name = ReadCuttingFaceName();
    std::set<tag_t> faces;
    if (!K::Alive(kernelBody)) return faces;
    for (tag_t face : K::BodyFaces(kernelBody))
        if (SHIP_UTILS_qgtag_has_attribute_value(face, "MK_SIDE", name.c_str())) faces.insert(face);
    return faces;
}

std::set<tag_t> GetFacesByAttributeName(tag_t body, const char* title, const char* definition, const char* value,
                                        unsigned char sameSurface) {
    std::set<tag_t> faces;
    // The cache is keyed on the kernel body, while the search further down takes the host body.
    // Without a kernel body the result is empty and nothing is stored.
    tag_t kernelBody = K::Of(body);
    if (!kernelBody) return faces;
    const std::string key = AttributeKey(definition, value, sameSurface);
    if (LookupCachedFaces(kernelBody, key, faces)) return faces;
    faces = SHIP_UTILS_FindQgFacesUsingOrvoOrQgAttributes(body, title, definition, value, sameSurface != 0);
    StoreCachedFaces(kernelBody, key, faces);
    return faces;
}

std::set<tag_t> GetFacesByKernelAttribute(tag_t kernelBody, const char* definition, const char* value) {
    std::set<tag_t> faces;
    const std::string key = AttributeKey(definition, value, 1);
    if (LookupCachedFaces(kernelBody, key, faces)) return faces;
    faces = SHIP_UTILS_get_qg_type_face(kernelBody, definition, value);
    try {
        // A failure while widening the set is reported, not passed on: the caller still gets the
        // faces found by attribute plus those added before the failure.
        AddFacesOnSameSurfaces(kernelBody, faces);
    } catch (Vemo::Error::Exception& e) {
        e.SetLocation(kFaceQueriesSource, __LINE__);
        ERROR_report(e);
    }
    StoreCachedFaces(kernelBody, key, faces);
    return faces;
}

void AddFacesOnSameSurfaces(tag_t kernelBody, std::set<tag_t>& faces) {
    if (faces.empty()) return;
    // Filled from the incoming faces only and not extended in the second loop, so a face is added
    // for matching an original surface, never for matching one that was itself just added.
    std::set<tag_t> surfaces;
    for (tag_t f : faces) {
        tag_t s = NULL_TAG;
        QG_FACE_ask_surf(f, &s);
        if (s) surfaces.insert(s);
    }
    for (tag_t f : K::BodyFaces(kernelBody)) {
        if (faces.count(f)) continue;
        tag_t s = NULL_TAG;
        QG_FACE_ask_surf(f, &s);
        if (!s) continue;
        // The tag lookup comes first because it is cheap; the geometric comparison runs only for a
        // different surface entity, such as a second plane lying in the same place as the first.
        bool same = surfaces.count(s) != 0;
        for (auto it = surfaces.begin(); !same && it != surfaces.end(); ++it) {
            logical coincident = 0;
            QG_GEOM_is_coincident(*it, s, &coincident);
            same = coincident != 0;
        }
        if (same) faces.insert(f);
    }
}

std::set<tag_t> GetMouldingSideFaces(tag_t kernelBody, const double point[3]) {
    static const std::string name = ReadCuttingFaceName();
    // The three attributes are tried in order and the first that yields faces wins; their results
    // are never merged.
    std::set<tag_t> sides = GetFacesByKernelAttribute(kernelBody, "RAREVIRE/MK_TYPE", "MOLDINGLINE");
    if (sides.empty()) sides = GetFacesByKernelAttribute(kernelBody, "RAREVIRE/MK_QG_TEMP", "MOLDINGLINE");
    if (sides.empty()) sides = GetFacesByKernelAttribute(kernelBody, "RAREVIRE/MK_SIDE", name.c_str());
    // A null point, or one exactly at the origin, means there is no position to choose by, so the
    // marked faces are returned as they are.
    if (!point || (point[0] == 0 && point[1] == 0 && point[2] == 0) || sides.empty()) return sides;
    std::set<tag_t> opposite;
    for (tag_t f : sides)
        if (tag_t o = SHIP_UTILS_getOppositeFace(f)) opposite.insert(o);
    return ChooseFaceSetNearPoint(point, sides, opposite);
}

std::set<tag_t> ChooseFaceSetNearPoint(const double point[3], const std::set<tag_t>& sides,
                                       const std::set<tag_t>& opposite) {
    if (sides.empty() || opposite.empty()) return sides;
    // Only the first face of each set, the one with the lowest tag, stands for its side in the
    // distance query, yet the whole set is returned. If nothing is found, or both tags are the
    // same, `sides` is kept.
    const tag_t pair[2] = {*sides.begin(), *opposite.begin()};
    int result = 0;
    QG_range_array_1_t range{};
    QG_TOPOL_range_array_vector(2, pair, point, nullptr, &result, &range);
    if (result == QG_range_result_found && pair[range.index] != pair[0]) return opposite;
    return sides;
}

// Adds to `edgeFaces` without clearing it. A face that is neither a side nor opposite to one
// counts as rim when it shares an edge with both groups, or failing that when it stands steeply
// enough to the nearest of them.
void GetPlateEdgeFaces(const std::set<tag_t>& sideFaces, double angle, std::set<tag_t>& edgeFaces) {
    if (sideFaces.empty()) return;
    const tag_t body = BodyOfFace(*sideFaces.begin());
    const std::string key = SideFacesKey("PlateEdgeFaces", sideFaces, angle);
    std::set<tag_t> cached;
    if (LookupCachedFaces(body, key, cached)) {
        edgeFaces.insert(cached.begin(), cached.end());
        return;
    }
    std::set<tag_t> opposite;
    for (tag_t f : sideFaces)
        if (tag_t o = SHIP_UTILS_getOppositeFace(f)) opposite.insert(o);
    std::set<tag_t> all = sideFaces;
    all.insert(opposite.begin(), opposite.end());
    // For unit normals |dot| is the cosine of the angle between them, so comparing it with
    // sin(angle) accepts faces within `angle` degrees of perpendicular. With 30 the limit is 0.5,
    // and normals 60 to 120 degrees apart pass.
    const double sinLimit = std::sin(angle * kFaceQueriesPi / 180.0);
    std::set<tag_t> found;
    for (tag_t g : K::BodyFaces(body)) {
        if (all.count(g)) continue;
        // Touching both groups is enough whatever the slope, so a bevelled rim face is accepted
        // here without the angle test.
        bool rim = SharesEdgeWith(g, sideFaces) && SharesEdgeWith(g, opposite);
        if (!rim) {
            double ng[3], no[3];
            rim = NearestNormals(g, all, ng, no) && std::fabs(K::Dot(ng, no)) <= sinLimit;
        }
        if (rim) found.insert(g);
    }
    edgeFaces.insert(found.begin(), found.end());
    // An empty result is not stored, so the next call searches again.
    if (!found.empty()) StoreCachedFaces(body, key, found);
}

void GetStiffenerEndFaces(const std::set<tag_t>& sideFaces, const std::set<tag_t>& baseFaces, double angle,
                          std::set<tag_t>& endFaces) {
    if (sideFaces.empty() || baseFaces.empty()) return;
    const tag_t body = BodyOfFace(*sideFaces.begin());
    const std::string key = SideFacesKey("StiffenerEndFaces", sideFaces, angle);
    std::set<tag_t> cached;
    if (LookupCachedFaces(body, key, cached)) {
        endFaces.insert(cached.begin(), cached.end());
        return;
    }
    std::set<tag_t> rim;
    // This call caches the rim under its own "PlateEdgeFaces" prefix, so rim and end faces of the
    // same sides and angle do not collide.
    GetPlateEdgeFaces(sideFaces, angle, rim);
    const double sinLimit = std::sin(angle * kFaceQueriesPi / 180.0);
    std::set<tag_t> found;
    for (tag_t c : rim) {
        if (baseFaces.count(c)) continue;
        double nc[3], nb[3];
        // Drops rim faces that run parallel to the nearest base face, such as the one along the
        // top of a stiffener, and leaves those that stand across it at the ends.
        if (NearestNormals(c, baseFaces, nc, nb) && !VEC3_is_parallel(nc, nb, sinLimit)) found.insert(c);
    }
    endFaces.insert(found.begin(), found.end());
    if (!found.empty()) StoreCachedFaces(body, key, found);
}

// An edge met once is on the boundary; at the second meeting it moves to `shared`. Remembering it
// there keeps an edge met a third time from being inserted again, which plain toggling would do.
void GetBoundaryEdges(const std::set<tag_t>& faces, std::set<tag_t>& edges) {
    edges.clear();
    std::set<tag_t> shared;
    for (tag_t f : faces)
        for (tag_t e : K::FaceEdges(f)) {
            if (shared.count(e)) continue;
            if (!edges.insert(e).second) {
                edges.erase(e);
                shared.insert(e);
            }
        }
}

// A free end is a vertex at which exactly one edge of the chain arrives. For edges a-b and b-c, a
// and c count one and b counts two, so the ends are a and c. A closed loop has no such vertex and
// gives false, and so does a branched or broken chain with more than two. The edges may come in
// any order; ends[0] is the free end met first.
bool GetEdgeChainEnds(int n, const tag_t* edges, double ends[2][3]) {
    for (int i = 0; i < 3; ++i) ends[0][i] = ends[1][i] = 0;
    if (n <= 0 || !edges) return false;
    auto position = [](tag_t vertex, double out[3]) {
        tag_t point = NULL_TAG;
        QG_VERTEX_ask_point(vertex, &point);
        if (!point) return false;
        QG_POINT_ask(point, out);
        return true;
    };
    if (n == 1) {
        tag_t v[2] = {NULL_TAG, NULL_TAG};
        QG_EDGE_ask_vertices(edges[0], v);
        // A closed edge without vertices has no ends to report.
        if (!v[0] || !v[1]) return false;
        return position(v[0], ends[0]) && position(v[1], ends[1]);
    }
    const std::set<tag_t> chain(edges, edges + n);
    std::set<tag_t> visited;
    int found = 0;
    for (int i = 0; i < n; ++i) {
        tag_t v[2] = {NULL_TAG, NULL_TAG};
        QG_EDGE_ask_vertices(edges[i], v);
        for (tag_t vertex : v) {
            // Neighbouring edges share a vertex; `visited` makes sure it is examined once,
            // otherwise it could be counted twice.
            if (!vertex || !visited.insert(vertex).second) continue;
            int count = 0;
            try {
                int m = 0;
                tag_t* at = nullptr;
                logical* orientations = nullptr;
                QG_VERTEX_ask_oriented_edges(vertex, &m, &at, &orientations);
                // Edges at the vertex that are outside the chain are ignored. Counting stops at
                // two because only the difference between one and more matters.
                for (int k = 0; k < m && count < 2; ++k)
                    if (chain.count(at[k])) ++count;
                SM_free(at);
                SM_free(orientations);
            } catch (Vemo::Error::Exception& e) {
                e.SetLocation(kFaceQueriesSource, __LINE__);
                ERROR_report(e);
                continue;
            }
            if (count != 1) continue;
            if (++found > 2) return false;
            position(vertex, ends[found - 1]);
        }
    }
    return found == 2;
}

}  // namespace MarkingLineUtils
}  // namespace Ship
}  // namespace Vemo
