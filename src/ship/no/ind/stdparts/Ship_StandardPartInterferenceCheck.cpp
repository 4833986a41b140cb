// The clearance check of one placed standard part: its check sheets against
// the bodies around it and against the holes of the face it stands on.
#include "ship/no/ind/stdparts/Ship_StandardPartInterferenceCheck.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "ship/no/ind/core/Ship_UtilsSolids.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "vemo/assembly_geometry.h"
#include "vemo/assy_options.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_develop.h"
#include "vemo/kernel_ops.h"
#include "vemo/link.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/placed_body_queries.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace K = Vemo::Ship::Kernel;

namespace {

// Finds where the check sheets of a placed part collide with bodies around it or with holes in the
// face it stands on. The constructor sorts the part's bodies into solids and check sheets. For
// each sheet, CheckSolidInterference clashes it with the candidate bodies and also picks out the
// face the part is attached to. That face goes to CheckHoleInterference, which chains the inner
// boundary edges around it into loops and imprints each loop on the sheet as a test. Hits are
// appended as heap records naming the nearest part solid, and DeleteStandardPartInterferences
// frees them.
constexpr double kNoSolidDistance = 1e10;

// A rigid placement in kernel units, rows of a 4x4 matrix.
struct Placement {
    double m[4][4];
    double scale = 1.0;  // part to kernel of the frame it maps into

    static Placement Of(tag_t object) {
        Placement p;
        OCC_ask_kernel_placement(object, p.m, &p.scale);
        return p;
    }
    // Compares the three upper rows only; the last row of a rigid placement is fixed at 0 0 0 1.
    bool IsIdentity() const {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j)
                if (std::fabs(m[i][j] - (i == j ? 1.0 : 0.0)) > 1e-12) return false;
        return true;
    }
    // Leaves the translation out, as a direction has no position. The result is built in a local
    // array so that in and out may be the same array, which CheckSolidInterference makes use of.
    void Direction(const double in[3], double out[3]) const {
        double r[3];
        for (int i = 0; i < 3; ++i) r[i] = m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2];
        std::copy(r, r + 3, out);
    }
    void Point(const double in[3], double out[3]) const {
        double r[3];
        for (int i = 0; i < 3; ++i) r[i] = m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2] + m[i][3];
        std::copy(r, r + 3, out);
    }
    // Holds for rigid placements only: the transposed rotation is its inverse, and the translation
    // is turned back and negated. A quarter turn about z with translation (5, 0, 0) gets the
    // inverse translation (0, 5, 0), which takes (5, 0, 0) back to the origin.
    Placement Inverse() const {
        Placement p = *this;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) p.m[i][j] = m[j][i];
            p.m[i][3] = -(m[0][i] * m[0][3] + m[1][i] * m[1][3] + m[2][i] * m[2][3]);
        }
        return p;
    }
    // First `first`, then this.
    Placement After(const Placement& first) const {
        // The matrix is this times first, as points are columns. The scale stays that of this
        // placement.
        Placement p = *this;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                double s = 0;
                for (int k = 0; k < 4; ++k) s += m[i][k] * first.m[k][j];
                p.m[i][j] = s;
            }
        return p;
    }
};

// A kernel transform of a placement for the call it is made for; none for
// the identity.
class Transform {
public:
    explicit Transform(const Placement& p) {
        if (!p.IsIdentity()) QG_TRANSF_create(p.m, &m_tag);
    }
    ~Transform() {
        if (m_tag) QG_ENTITY_delete(1, &m_tag);
    }
    // The destructor deletes the kernel entity, so a copy would delete the same tag twice.
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
    tag_t Tag() const { return m_tag; }

private:
    tag_t m_tag = NULL_TAG;
};

// Callers treat a body that is not a sheet as a solid, without asking for its exact type.
bool IsSheetBody(tag_t body) {
    int kind = 0;
    tag_t kernel = K::Of(body);
    return kernel && QG_BODY_ask_type(kernel, &kind) == 0 && kind == QG_BODY_type_sheet;
}

// The live bodies of a part, in the part's order.
std::vector<tag_t> LiveBodies(PART_part* part) {
    std::vector<tag_t> bodies;
    if (!part) return bodies;
    BODY_cycle_s cycle;
    StartCycleBodiesInPart(part, &cycle);
    // Bodies without a kernel body are passed over, so callers can use the kernel tag of what they
    // get.
    while (tag_t body = GetNextBodyInPart(&cycle))
        if (K::Of(body)) bodies.push_back(body);
    return bodies;
}

PART_part* PartOfInstance(tag_t instance) {
    tag_t occ = instance ? OCC_ask_part_occ_of_instance(instance) : NULL_TAG;
    return occ ? OCC_ask_part_of_part_occ(occ) : nullptr;
}

// Whether two placed boxes (PX_ask_box) are apart on some axis by more than
// the tolerance.
bool BoxesApart(const double a[6], const double b[6], double tolerance) {
    // The first three values are the minimum corner, the last three the maximum. With tolerance
    // 0.001, a box ending at 10 and one starting at 10.0005 are not apart. Touching boxes must
    // pass, because the attachment face is found from a touching contact.
    for (int i = 0; i < 3; ++i)
        if (a[i] > b[i + 3] + tolerance || a[i + 3] < b[i] - tolerance) return true;
    return false;
}

// The candidate bodies of the given parts: solid prototypes of a part or a
// root occurrence, solid occurrences of any other part occurrence.
std::vector<tag_t> CandidateBodies(const std::vector<tag_t>& parts) {
    std::vector<tag_t> out;
    for (tag_t entry : parts) {
        if (!entry) continue;
        const bool partOcc = OCC_is_part_occurrence(entry);
        PART_part* part = partOcc ? OCC_ask_part_of_part_occ(entry) : PART_ask_part_of_object(entry);
        const bool asOccurrence = partOcc && OCC_ask_part_occ(entry) != NULL_TAG;
        for (tag_t body : LiveBodies(part)) {
            if (IsSheetBody(body)) continue;
            if (!asOccurrence) {
                out.push_back(body);
            } else if (tag_t occ = OCC_find_occurrence(entry, body)) {
                out.push_back(occ);
            }
        }
    }
    return out;
}

double Distance(tag_t a, tag_t b) {
    double p1[3], p2[3];
    // The two points have no initial values, so a failure is raised before a distance is taken
    // from them.
    if (int code = JAUTL_SINGLE_MEASURE_ask_minimum_dist(a, b, p1, p2)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    return K::Distance(p1, p2);
}

// The part solid nearest one of the entities (first pair on ties).
StandardPartInterference* NearestRecord(const std::vector<tag_t>& solids, const std::vector<tag_t>& entities,
                                        int kind) {
    // The record is a plain pointer until it is returned, so the catch below deletes it when a
    // measurement throws. Without solids or entities it is still returned, with the distance 1e10.
    // The caller takes ownership.
    auto* r = new StandardPartInterference;
    r->kind = kind;
    r->distance = kNoSolidDistance;
    bool found = false;
    try {
        for (tag_t solid : solids)
            for (tag_t entity : entities) {
                double d = Distance(solid, entity);
                if (!found || d < r->distance) {
                    found = true;
                    r->stdPartSolid = solid;
                    r->entity = entity;
                    r->distance = d;
                }
            }
    } catch (...) {
        delete r;
        throw;
    }
    return r;
}

// Host edge of a kernel edge of the face's body, as an occurrence in the
// face's part occurrence when the face is one.
tag_t HostEdgeLike(tag_t kernelEdge, tag_t face) {
    // Falls back to the prototype edge when the edge has no occurrence beside the face, and gives
    // a null tag when the kernel edge has no host edge.
    tag_t host = K::HostOf(kernelEdge);
    if (host && face && OCC_is_occurrence(face)) {
        tag_t occ = OCC_find_occurrence(OCC_ask_part_occ(face), host);
        return occ ? occ : host;
    }
    return host;
}

// Whether the edge lies on a loop of one of the faces that is no hole of it
// (its outer or a winding loop): the outer boundary of a face set is where
// the set ends, not a hole in it.
bool OnOuterBoundary(tag_t edge, const std::set<tag_t>& faces) {
    // An edge has a fin for each face side that uses it. Fins of faces outside the set are
    // skipped, since the edge may well be an outer edge there while it bounds a hole in the set.
    for (tag_t fin : K::List(QG_EDGE_ask_fins, edge)) {
        tag_t face = NULL_TAG, loop = NULL_TAG;
        QG_FIN_ask_face(fin, &face);
        if (!faces.count(face)) continue;
        QG_FIN_ask_loop(fin, &loop);
        int type = 0;
        if (loop) QG_LOOP_ask_type(loop, &type);
        if (type != QG_LOOP_type_inner && type != QG_LOOP_type_inner_sing && type != QG_LOOP_type_likely_inner)
            return true;
    }
    return false;
}

// Both structures start zeroed so that the destructor can free them even when the imprint throws
// before filling them.
struct FreeTracking {
    QG_TRACK_r_t tracking{};
    QG_RESULT_r_t results{};
    ~FreeTracking() {
        QG_TRACK_r_f(&tracking);
        QG_RESULT_r_f(&results);
    }
};

}  // namespace

// The list owns its records; clearing it after the deletes leaves no dangling pointers behind.
void DeleteStandardPartInterferences(StandardPartInterferences& records) {
    for (StandardPartInterference* r : records) delete r;
    records.clear();
}

StandardPartInterferenceCheck::StandardPartInterferenceCheck() = default;

StandardPartInterferenceCheck::StandardPartInterferenceCheck(tag_t instance) : m_instance(instance) {
    tag_t partOcc = instance ? OCC_ask_part_occ_of_instance(instance) : NULL_TAG;
    PART_part* part = partOcc ? OCC_ask_part_of_part_occ(partOcc) : nullptr;
    if (!part) return;
    // This changes the session's work part, and nothing in this class sets the former one back.
    CONTEXT_set_work_part(part);
    for (tag_t body : LiveBodies(part)) {
        if (!IsSheetBody(body)) {
            // Solids are kept as occurrences, so distances to them are measured where the part is
            // placed. The check sheets below are kept as prototypes and get the instance placement
            // later.
            if (tag_t occ = OCC_find_occurrence(partOcc, body)) m_partSolids.push_back(occ);
        } else if (SHIP_UTILS_zantag_has_attribute_value(body, "MK_TYPE", "GEOMCHECK")) {
            m_checkSheets.push_back(body);
        }
    }
}

StandardPartInterferenceCheck::~StandardPartInterferenceCheck() = default;

// Takes the normal of the sheet's first face at its midpoint and orients it by the part's
// extracted sheets. The one most nearly parallel decides the sign: dot products 0.3 and -0.98 make
// -0.98 win, and the normal is reversed. The results are in the part's own coordinates, and either
// output may be null. Returns false when no extracted sheet gives a direction.
bool StandardPartInterferenceCheck::FindAttachmentNormal(tag_t sheet, double point[3], double normal[3]) const {
    PART_part* part = PartOfInstance(m_instance);
    if (!part || !sheet) return false;
    std::vector<tag_t> faces = K::BodyFaces(K::Of(sheet));
    if (faces.empty()) return false;
    double p[3], n[3];
    if (PX_face_ask_normal_at_midpoint(K::HostOf(faces.front()), p, n) != 0) return false;
    double best = 0.0;
    bool found = false;
    for (tag_t body : LiveBodies(part)) {
        if (!IsSheetBody(body)) continue;
        FEATURE_RECORD* root = GetRootFeatureOfBody(body);
        if (!root || !FERREL_is_extraction(root)) continue;
        std::vector<tag_t> linked = K::BodyFaces(K::Of(body));
        double q[3], m[3];
        if (linked.empty() || PX_face_ask_normal_at_midpoint(K::HostOf(linked.front()), q, m) != 0) continue;
        double d = K::Dot(m, n);
        // Starting from zero, an exactly perpendicular sheet never counts, as it could not tell
        // one side from the other.
        if (std::fabs(d) > std::fabs(best)) {
            best = d;
            found = true;
        }
    }
    if (!found) return false;
    const double sign = best < 0 ? -1.0 : 1.0;
    for (int i = 0; i < 3; ++i) {
        if (point) point[i] = p[i];
        if (normal) normal[i] = sign * n[i];
    }
    return true;
}

void StandardPartInterferenceCheck::CheckSolidInterference(const std::vector<tag_t>& parts,
                                                           StandardPartInterferences& records) const {
    tag_t instanceOcc = m_instance ? OCC_ask_part_occ_of_instance(m_instance) : NULL_TAG;
    if (!instanceOcc || m_checkSheets.empty()) return;
    // The angular tolerance is taken in degrees, hence the conversion before the cosine.
    const double c = std::cos(TOLER_ask_angular_tol() * M_PI / 180.0);
    const double lengthTol = TOLER_ask_distance_tol();
    const Placement instancePlacement = Placement::Of(instanceOcc);
    // Made once for all sheets, as they share the placement of the instance; it must outlive the
    // clash calls that use its tag.
    const Transform sheetTransform(instancePlacement);
    const std::vector<tag_t> candidates = CandidateBodies(parts);
    QG_TOPOL_clash_o_t options{};
    options.o_t_version = 1;
    // All clashes are wanted together with their topology, because the loop below looks at each
    // touching pair of faces and not just at whether the bodies meet.
    options.find_all = 1;
    options.want_topols = 1;
    for (tag_t sheet : m_checkSheets) {
        double point[3], normal[3];
        // Without an attachment normal the two sides of the sheet cannot be told apart, so it gets
        // neither the solid check nor the hole check.
        if (!FindAttachmentNormal(sheet, point, normal)) continue;
        double a[3];
        instancePlacement.Direction(normal, a);
        const tag_t kernelSheet = K::Of(sheet);
        // The placed sheet serves for its box alone, which has to be in the same coordinates as
        // the candidates' boxes. The clash itself takes the prototype and its transform.
        const tag_t placedSheet = OCC_find_occurrence(instanceOcc, sheet);
        double sheetBox[6];
        if (!placedSheet || PX_ask_box(placedSheet, sheetBox) != 0) continue;
        // Kept across the candidates: the first suitable face found for this sheet stays.
        tag_t attachmentFace = NULL_TAG;
        bool anyCandidate = false;
        for (tag_t candidate : candidates) {
            const Placement candidatePlacement = Placement::Of(candidate);
            const tag_t kernelCandidate = K::Of(candidate);
            double box[6];
            if (PX_ask_box(candidate, box) != 0 || BoxesApart(box, sheetBox, lengthTol)) continue;
            anyCandidate = true;
            const Transform candidateTransform(candidatePlacement);
            const tag_t targets[] = {kernelSheet}, targetTransfs[] = {sheetTransform.Tag()};
            const tag_t tools[] = {kernelCandidate}, toolTransfs[] = {candidateTransform.Tag()};
            int n = 0;
            QG_TOPOL_clash_t* clashes = nullptr;
            QG_TOPOL_clash(1, targets, targetTransfs, 1, tools, toolTransfs, &options, &n, &clashes);
            bool interferes = false;
            for (int k = 0; k < n; ++k) {
                const QG_TOPOL_clash_t& r = clashes[k];
                if (r.clash_type == QG_CLASH_interferes || r.clash_type == QG_CLASH_a_in_b ||
                    r.clash_type == QG_CLASH_b_in_a) {
                    // The search goes on after a hit, since a later contact of the same body may
                    // still give the attachment face.
                    interferes = true;
                    continue;
                }
                if (r.clash_type != QG_CLASH_abuts || K::ClassOf(r.topols[0]) != QG_CLASS_face ||
                    K::ClassOf(r.topols[1]) != QG_CLASS_face)
                    continue;
                tag_t surf = NULL_TAG;
                QG_FACE_ask_surf(r.topols[1], &surf);
                QG_UVBOX_t uv{};
                if (!surf || QG_SURF_ask_uvbox(surf, &uv) != 0) continue;
                double p[4 * 3], nrm[3];
                // This is the normal of the underlying surface, which may run against that of the
                // face. It therefore decides only whether the two are parallel, by its absolute
                // value; the side is decided from the face itself further down.
                QG_SURF_eval_with_normal(surf, 0.5 * (uv.param[0] + uv.param[2]), 0.5 * (uv.param[1] + uv.param[3]),
                                         0, 0, 0, p, nrm);
                candidatePlacement.Direction(nrm, nrm);
                // The length tolerance widens the angular limit: 0.5 degrees and 0.001 give about
                // 0.99996 - 0.001 = 0.99896, which lets through some 2.6 degrees.
                if (!(std::fabs(K::Dot(nrm, a)) > c - lengthTol)) continue;
                tag_t face = K::HostOf(r.topols[1]);
                // The clash gives prototype topology, so the face is looked up beside the
                // candidate to get its placed normal.
                if (face && OCC_is_occurrence(candidate))
                    face = OCC_find_occurrence(OCC_ask_part_occ(candidate), face);
                double q[3], n2[3];
                if (!face || PX_face_ask_normal_at_midpoint(face, q, n2) != 0) continue;
                // With the attachment direction (0, 0, 1), a touching face with normal (0, 0, 1)
                // is one the part can stand on. A normal of (0, 0, -1) belongs to a body lying
                // against the other side of the sheet, which counts as interference though the two
                // only touch.
                if (K::Dot(n2, a) < -lengthTol)
                    interferes = true;
                else if (!attachmentFace)
                    attachmentFace = face;
            }
            SM_free(clashes);
            // One record for a sheet and a candidate, however many clashes the pair has.
            if (interferes) records.push_back(NearestRecord(m_partSolids, {candidate}, kBodyInterference));
        }
        if (anyCandidate && attachmentFace) CheckHoleInterference(sheet, attachmentFace, records);
    }
}

void StandardPartInterferenceCheck::CheckHoleInterference(tag_t sheet, tag_t face,
                                                          StandardPartInterferences& records) const {
    std::vector<tag_t> hostFaces, kernelFaces;
    // The attachment surface may be split into several smoothly joined faces, so holes are looked
    // for in the whole connected set. Only the kernel faces are used from here on.
    CollectTangentConnectedFaces(face, TOLER_ask_distance_tol(), std::sin(TOLER_ask_angular_tol() * M_PI / 180.0),
                                 hostFaces, kernelFaces);
    if (kernelFaces.empty()) return;
    std::vector<tag_t> boundary;
    FindBoundaryEdges(kernelFaces, boundary);
    const std::set<tag_t> faceSet(kernelFaces.begin(), kernelFaces.end());
    // What remains are edges on inner loops, the rims of holes; with none left there is nothing to
    // test.
    boundary.erase(std::remove_if(boundary.begin(), boundary.end(),
                                  [&](tag_t e) { return OnOuterBoundary(e, faceSet); }),
                   boundary.end());
    if (boundary.empty()) return;
    const tag_t kernelSheet = K::Of(sheet);
    const std::vector<tag_t> sheetFaces = K::BodyFaces(kernelSheet);
    if (sheetFaces.empty() || K::FaceEdges(sheetFaces.front()).empty()) return;

    // The hole's curves are taken into the sheet's own coordinates, where
    // the imprint test runs.
    tag_t instanceOcc = m_instance ? OCC_ask_part_occ_of_instance(m_instance) : NULL_TAG;
    const Placement sheetPlacement = instanceOcc ? Placement::Of(instanceOcc) : Placement::Of(sheet);
    // Read from right to left: face coordinates to placed coordinates, then back into those of the
    // sheet. If face and sheet have the same placement the result is the identity, and the curves
    // are used without copies.
    const Placement toSheet = sheetPlacement.Inverse().After(Placement::Of(face));
    const Transform curveTransform(toSheet);
    // The session tolerance is in part units while the imprint works in kernel units: with a scale
    // of 0.001, 0.01 becomes 0.00001.
    const double tolerance = TOLER_ask_distance_tol() * sheetPlacement.scale;

    std::vector<tag_t> loop;
    // Each call takes the edges of its loop out of the boundary list, which is what ends this
    // loop.
    while (FindEdgeLoopInBoundaries(boundary, loop)) {
        // Declared outside the try so that the curves made before an error can still be deleted
        // after it.
        std::vector<tag_t> moved;
        try {
            std::vector<tag_t> curves;
            std::vector<QG_INTERVAL_t> intervals;
            for (tag_t edge : loop) {
                tag_t curve = NULL_TAG;
                QG_EDGE_ask_curve(edge, &curve);
                if (!curve) continue;
                QG_INTERVAL_t interval{};
                QG_EDGE_find_interval(edge, &interval);
                if (curveTransform.Tag()) {
                    tag_t m = NULL_TAG;
                    QG_CURVE_make_transformed(curve, curveTransform.Tag(), &m);
                    moved.push_back(m);
                    curve = m;
                }
                curves.push_back(curve);
                intervals.push_back(interval);
            }
            if (!curves.empty()) {
                // The mark has to be set before the imprint, which changes the sheet. Without the
                // undo, edges from one hole would remain on the sheet for the tests that follow.
                const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, nullptr);
                QG_imprint_o_t options{};
                options.o_t_version = 6;
                options.tolerance = tolerance;
                FreeTracking out;
                int nNew = 0;
                tag_t* newEdges = nullptr;
                bool imprinted = false;
                try {
                    QG_FACE_imprint_cus_normal(static_cast<int>(sheetFaces.size()), sheetFaces.data(),
                                               static_cast<int>(curves.size()), curves.data(), intervals.data(),
                                               &options, &nNew, &newEdges, &out.tracking, &out.results);
                    SM_free(newEdges);
                    // New edges mean that the hole's outline crosses the sheet. This is noted
                    // before the undo takes those edges away.
                    imprinted = nNew > 0;
                } catch (...) {
                    // The sheet is restored before the error travels on to the outer catch.
                    UNDO_ZAN_undo_to_mark(mark, nullptr);
                    UNDO_ZAN_delete_mark(mark, nullptr);
                    throw;
                }
                // The imprint was only a test: the sheet goes back as it was
                // whether or not the hole crossed it.
                UNDO_ZAN_undo_to_mark(mark, nullptr);
                UNDO_ZAN_delete_mark(mark, nullptr);
                if (imprinted) {
                    std::vector<tag_t> edges;
                    // The record measures to the hole's own edges, taken in the occurrence of the
                    // face, and not to the imprinted ones, which are gone by now.
                    for (tag_t edge : loop) edges.push_back(HostEdgeLike(edge, face));
                    records.push_back(NearestRecord(m_partSolids, edges, kHoleInterference));
                }
            }
        } catch (Error::Exception& e) {
            // A failure at one hole is reported and the remaining holes are still tested.
            ERROR_report(e);
        }
        // The moved curves were made before the undo mark, so the undo does not remove them.
        if (!moved.empty()) QG_ENTITY_delete(static_cast<int>(moved.size()), moved.data());
        // FindEdgeLoopInBoundaries appends to the loop it is given, so it must be empty before the
        // next call.
        loop.clear();
    }
}

// An edge is on the boundary when it has one face, or when its second face is outside the set. For
// the set A and B, the edge between A and B is inside, and the edge between A and C is boundary.
// Edges with more than two faces are left out. The edges come out unsorted.
void StandardPartInterferenceCheck::FindBoundaryEdges(const std::vector<tag_t>& faces, std::vector<tag_t>& edges) {
    const std::set<tag_t> set(faces.begin(), faces.end());
    for (tag_t face : faces)
        for (tag_t edge : K::FaceEdges(face)) {
            std::vector<tag_t> adjacent = K::EdgeFaces(edge);
            if (adjacent.size() == 1 || (adjacent.size() == 2 && !set.count(adjacent[0] == face ? adjacent[1] : adjacent[0])))
                edges.push_back(edge);
        }
}

// Grows a chain from the last edge, where ends holds the two open vertices, until they meet. From
// 1-2, 2-3 and 3-1 it starts with 3-1, appends 1-2 for the ends 3 and 2, then puts 2-3 in front
// and closes at 2. A chain that finds no further edge is returned as well; false means just that
// no edges were left.
bool StandardPartInterferenceCheck::FindEdgeLoopInBoundaries(std::vector<tag_t>& edges, std::vector<tag_t>& loop) {
    if (edges.empty()) return false;
    tag_t first = edges.back();
    edges.pop_back();
    loop.push_back(first);
    tag_t ends[2] = {NULL_TAG, NULL_TAG};
    QG_EDGE_ask_vertices(first, ends);
    // An edge whose two ends are the same, such as a full circle, is a loop by itself.
    if (ends[0] == ends[1]) return true;
    bool grown = true;
    while (grown && ends[0] != ends[1] && !edges.empty()) {
        grown = false;
        for (auto it = edges.begin(); it != edges.end(); ++it) {
            tag_t v[2] = {NULL_TAG, NULL_TAG};
            QG_EDGE_ask_vertices(*it, v);
            // Closed edges cannot extend a chain; they stay in the list and become loops of their
            // own in later calls.
            if (v[0] == v[1]) continue;
            int end = -1, other = -1;
            for (int e = 0; e < 2 && end < 0; ++e)
                for (int k = 0; k < 2; ++k)
                    if (v[k] == ends[e]) {
                        end = e;
                        other = 1 - k;
                        break;
                    }
            if (end < 0) continue;
            tag_t edge = *it;
            // Erasing invalidates the iterator, so the edge is copied first and the scan starts
            // again from the beginning after the break.
            edges.erase(it);
            if (end == 0)
                loop.insert(loop.begin(), edge);
            else
                loop.push_back(edge);
            // The far vertex of the added edge becomes the new open end on that side.
            ends[end] = v[other];
            grown = true;
            break;
        }
    }
    return true;
}

}  // namespace Ship
}  // namespace Vemo
