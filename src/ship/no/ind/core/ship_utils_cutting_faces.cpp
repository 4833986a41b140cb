// Cutting faces against selected faces.
#include "ship/no/ind/core/ship_utils_cutting_faces.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ship/no/ind/core/Ship_SmFreeGuard.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_config.h"
#include "ship/no/ind/core/ship_utils_contact.h"
#include "ship/no/ind/core/ship_utils_cutting_face.h"
#include "ship/no/ind/core/ship_utils_face_roles.h"
#include "ship/no/ind/core/ship_utils_geometry.h"
#include "ship/no/ind/core/ship_utils_topology.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/sm.h"

namespace K = Vemo::Ship::Kernel;
namespace Units = Vemo::Ship::Units;

namespace {

const char* const kUtilsCuttingFacesSource = "src/ship/no/ind/ship_utils_cutting_faces";

// An absent or empty config value gives "_OS"; a value X gives "_X". The guard frees the host
// string after the returned string has copied it.
std::string OpposingMarker() {
    char* value = SHIP_UTILS_get_value_from_file("rarevire_manufacturing_config.dat", "MARKING_LINE_OPPOSINGSIDE");
    Vemo::Ship::SmFreeGuard guard(value);
    return value && *value ? std::string("_") + value : std::string("_OS");
}

// The selected faces: kernel faces of live bodies other than the examined
// one, with the reference each stands for.
struct Candidates {
    std::vector<tag_t> faces, references;
};
// Keeps faces and references in step: entry i of one belongs to entry i of the other, and a face
// selected through two references stays in twice. Faces of the examined body are dropped, since a
// body trivially touches itself.
Candidates Collect(tag_t kernelBody, int count, const tag_t* refs) {
    Candidates c;
    for (int i = 0; i < count; ++i) {
        tag_t face = K::Of(FACEREF_ask_face(refs[i]));
        if (K::ClassOf(face) != QG_CLASS_face) continue;
        tag_t body = NULL_TAG;
        QG_FACE_ask_body(face, &body);
        if (!K::Alive(body) || body == kernelBody) continue;
        c.faces.push_back(face);
        c.references.push_back(refs[i]);
    }
    return c;
}

// A temporary sheet of the body's base face (host face).
tag_t BaseSheet(tag_t baseFace) {
    tag_t k = K::Of(baseFace);
    if (!k) return NULL_TAG;
    tag_t sheet = NULL_TAG;
    // The sheet is a body of its own that the caller has to remove with DeleteBody.
    QG_FACE_make_sheet_body(1, &k, &sheet);
    return sheet;
}

void DeleteBody(tag_t body) {
    if (K::Alive(body)) QG_ENTITY_delete(1, &body);
}

}  // namespace

// Resets the outputs, rules out distant bodies by their boxes, then measures from the face to the
// body and turns the entity reached into faces. The count may be 0 with a true result; *faces is
// then null.
bool SHIP_UTILS_faces_at_nearest_point(tag_t body, tag_t face, double bound, int* count, tag_t** faces,
                                       double* distance, QG_range_end_t* end) {
    *count = 0;
    *faces = nullptr;
    *distance = 0.0;
    if (!SHIP_UTILS_boxes_overlap(face, body, bound)) return false;
    double precision = 0.0;
    QG_SESSION_ask_precision(&precision);
    // The session precision is added so that a body lying exactly at the bound is still found.
    QG_TOPOL_range_o_t o = K::UpperBound(bound + precision);
    int result = 0;
    QG_range_2_t r{};
    QG_TOPOL_range(face, body, &o, &result, &r);
    if (result != QG_range_result_found) return false;
    // The body is the second argument of the measurement, so ends[1] is the point on the body and
    // ends[0] the one on the face.
    const QG_range_end_t& reached = r.ends[1];
    std::vector<tag_t> out;
    switch (K::ClassOf(reached.entity)) {
        case QG_CLASS_face:
            out.push_back(reached.entity);
            break;
        case QG_CLASS_edge: {
            tag_t v[2] = {0, 0};
            QG_EDGE_ask_vertices(reached.entity, v);
            tag_t at = NULL_TAG;
            // An edge can be reported although the point is its end. At a box corner the vertex
            // gives three faces, while the edge alone would give two. An edge without two distinct
            // vertices skips the test.
            if (v[0] && v[1] && v[0] != v[1]) {
                // The vertex at the nearest point, when the point is one.
                tag_t topol = NULL_TAG;
                QG_EDGE_contains_vector(reached.entity, reached.vector, &topol);
                if (K::ClassOf(topol) == QG_CLASS_vertex) at = topol;
            }
            out = at ? K::FacesAtVertex(at) : K::EdgeFaces(reached.entity);
            break;
        }
        case QG_CLASS_vertex:
            out = K::FacesAtVertex(reached.entity);
            break;
        default:
            out = K::BodyFaces(body);
    }
    *distance = r.distance;
    if (end) *end = reached;
    *count = static_cast<int>(out.size());
    if (!out.empty()) {
        *faces = static_cast<tag_t*>(SM_alloc(out.size() * sizeof(tag_t)));
        std::copy(out.begin(), out.end(), *faces);
    }
    return true;
}

std::vector<tag_t> SHIP_UTILS_faces_near_face(tag_t face, tag_t body, double thickness, double tolerance,
                                              bool* farSide) {
    *farSide = false;
    std::vector<tag_t> list;
    int n = 0;
    tag_t* found = nullptr;
    double distance = 0.0;
    bool ok = SHIP_UTILS_faces_at_nearest_point(body, face, thickness + tolerance, &n, &found, &distance, nullptr);
    Vemo::Ship::SmFreeGuard guard(found);
    std::vector<tag_t> all = K::BodyFaces(body);
    for (int i = 0; i < n; ++i) {
        tag_t surf = NULL_TAG;
        QG_FACE_ask_surf(found[i], &surf);
        for (tag_t f : all) {
            tag_t other = NULL_TAG;
            QG_FACE_ask_surf(f, &other);
            // Faces split off one surface are taken together: each body face on the surface of a
            // found face joins the list. Two found faces on one surface add their faces twice, so
            // callers must cope with duplicates.
            logical same = other == surf;
            if (!same) QG_GEOM_is_coincident(surf, other, &same);
            if (same) list.push_back(f);
        }
    }
    // The distance is 0 after a failed measurement, so ok has to be tested too, or a remote body
    // would pass as touching.
    if (ok && distance <= tolerance)
        for (tag_t f : all)
            if (std::find(list.begin(), list.end(), f) == list.end()) list.push_back(f);
    *farSide = ok && std::fabs(distance - thickness) <= tolerance;
    return list;
}

std::set<tag_t> SHIP_UTILS_get_cutting_face_2(tag_t body, int count, const tag_t* faceReferences) {
    std::set<tag_t> result;
    tag_t kernelBody = K::Of(K::Prototype(body));
    Candidates c = Collect(kernelBody, count, faceReferences);
    if (c.faces.empty()) return result;
    const std::size_t k = c.faces.size();
    std::vector<tag_t> list = c.faces;
    // Missing opposites stay in as 0, so the list has exactly 2k entries and p % k leads back to
    // the selected face: with k = 3, entry 4 is the opposite of face 1.
    for (std::size_t j = 0; j < k; ++j) list.push_back(SHIP_UTILS_getOppositeFace(c.faces[j]));
    const double tolerance = MODL_ask_distance_tolerance() * Units::PartToKernel();
    // Declared outside the try block so that both the normal end and the handler can release them.
    tag_t sheet = NULL_TAG;
    QG_TOPOL_clash_t* clashes = nullptr;
    try {
        if (tag_t base = SHIP_UTILS_findProfileBaseFace(body)) {
            // Base-face method: the selected face (or its opposite) the base face reaches.
            sheet = BaseSheet(base);
            // The zeros are left out for the measurement; the face reached is then looked up by
            // tag in the full list, whose positions still fit the references.
            std::vector<tag_t> present;
            for (tag_t f : list)
                if (f) present.push_back(f);
            QG_TOPOL_range_o_t o = K::UpperBound(tolerance);
            int res = 0;
            QG_range_array_2_t r{};
            if (sheet)
                QG_TOPOL_range_array(1, &sheet, static_cast<int>(present.size()), present.data(), &o, &res, &r);
            if (res == QG_range_result_found) {
                tag_t reached = present[r.index[1]];
                // There is no break: a face can stand in the list more than once, as a repeated
                // selection or as the opposite of another selected face, and each of its
                // references is returned.
                for (std::size_t p = 0; p < list.size(); ++p)
                    if (list[p] == reached) result.insert(c.references[p % k]);
            }
        } else {
            // Clash method: the body's faces that lie against a selected face or its opposite.
            const std::string marker = OpposingMarker();
            std::set<tag_t> bodies;
            for (tag_t f : list) {
                tag_t b = NULL_TAG;
                if (f) QG_FACE_ask_body(f, &b);
                if (b) bodies.insert(b);
            }
            std::vector<tag_t> tools(bodies.begin(), bodies.end());
            QG_TOPOL_clash_o_t options{};
            options.o_t_version = 1;
            options.find_all = 1;
            options.want_topols = 1;
            int n = 0;
            QG_TOPOL_clash(1, &kernelBody, nullptr, static_cast<int>(tools.size()), tools.data(), nullptr, &options, &n,
                           &clashes);
            // About 0.0349, compared with the dot product plus 1 and not with an angle: normals
            // 170 degrees apart give -0.985 and pass, 160 degrees give -0.940 and are dropped.
            const double limit = std::fabs(std::sin(2.0 * 3.14159265358979323846 / 180.0));
            for (int i = 0; i < n; ++i) {
                tag_t own = clashes[i].topols[0], other = clashes[i].topols[1];
                if (K::ClassOf(own) != QG_CLASS_face || K::ClassOf(other) != QG_CLASS_face) continue;
                // The clash runs against whole bodies, so faces that were not selected turn up
                // too.
                if (std::find(list.begin(), list.end(), other) == list.end()) continue;
                int res = 0;
                QG_range_2_t r{};
                // Finds the points where the two faces are nearest, because on curved faces the
                // normals depend on where they are taken.
                QG_TOPOL_range(own, other, nullptr, &res, &r);
                double n1[3], n2[3];
                if (res != QG_range_result_found || !MODL_ask_face_normal_at(own, r.ends[0].vector, n1) ||
                    !MODL_ask_face_normal_at(other, r.ends[1].vector, n2))
                    continue;
                if (std::fabs(K::Dot(n1, n2) + 1.0) > limit) continue;  // not opposed
                SHIP_UTILS_set_qg_type_attr(own, "RAREVIRE/MK_TYPE", 0, "BASELINE");
                for (std::size_t p = 0; p < list.size(); ++p) {
                    if (list[p] != other) continue;
                    result.insert(c.references[p % k]);
                    // Entries from k on are opposites, so here the body lies on the far side of
                    // the selected face and gets the marker in the second field.
                    if (p >= k) SHIP_UTILS_set_qg_type_attr(own, "RAREVIRE/MK_TYPE", 1, marker.c_str());
                }
            }
        }
    } catch (Vemo::Error::Exception& e) {
        DeleteBody(sheet);
        SM_free(clashes);
        e.SetLocation(kUtilsCuttingFacesSource, __LINE__);
        throw;
    }
    DeleteBody(sheet);
    SM_free(clashes);
    return result;
}

std::set<tag_t> SHIP_UTILS_get_cutting_face_with_tol(tag_t body, int count, const tag_t* faceReferences,
                                                    double distanceTolerance, double normalTolerance) {
    std::set<tag_t> result;
    std::set<tag_t> marked;
    const double tolerance = distanceTolerance * Units::PartToKernel();
    tag_t kernelBody = K::Of(K::Prototype(body));
    Candidates c = Collect(kernelBody, count, faceReferences);
    if (c.faces.empty()) return result;
    tag_t sheet = NULL_TAG;
    try {
        tag_t base = SHIP_UTILS_findProfileBaseFace(body);
        std::vector<tag_t> baseList;
        // The sheet's face stands in for the base face in the contact tests. Without a sheet, even
        // if a base face exists, the faces near each selected face are used.
        if (base && (sheet = BaseSheet(base))) baseList = {K::BodyFaces(sheet).front()};
        const std::string marker = OpposingMarker();
        for (std::size_t j = 0; j < c.faces.size(); ++j) {
            tag_t b = c.faces[j];
            tag_t opposite = NULL_TAG;
            double t = SHIP_UTILS_get_plate_thickness(b, &opposite);
            bool farSide = false;
            std::vector<tag_t> list = baseList;
            if (!sheet) list = SHIP_UTILS_faces_near_face(b, kernelBody, t, tolerance, &farSide);
            if (list.empty()) continue;
            double nb[3] = {0, 0, 0};
            bool planarB = SHIP_UTILS_ask_planar_face_normal(b, nb);
            // When the body is one thickness away, the opposite face is the one it touches, so the
            // two sides change places and the normal is turned to point the way the opposite face
            // does.
            tag_t compared = farSide ? opposite : b;
            tag_t otherSide = farSide ? b : opposite;
            if (farSide)
                for (double& v : nb) v = -v;
            if (!compared) continue;
            for (tag_t g : list) {
                double ng[3] = {0, 0, 0};
                bool planarG = SHIP_UTILS_ask_planar_face_normal(g, ng);
                int side = 0;
                bool found = false;
                if (planarG && planarB)
                    SHIP_UTILS_check_planar_face_contact(g, compared, t, otherSide != NULL_TAG, tolerance,
                                                         normalTolerance, nb, ng, &side, &found);
                else
                    SHIP_UTILS_check_face_contact(t, otherSide != NULL_TAG, tolerance, normalTolerance, &found, &side,
                                                  compared, g);
                if (!found) continue;
                // The sheet is deleted at the end, so the marker goes to the real base face, which
                // already carries "BASELINE".
                tag_t markedFace = sheet ? K::Of(base) : g;
                if (!sheet && marked.insert(g).second) SHIP_UTILS_set_qg_type_attr(g, "RAREVIRE/MK_TYPE", 0, "BASELINE");
                // The side is counted from the compared face, so farSide turns its meaning round:
                // side 1 without farSide, or another side with it, writes the marker; the
                // remaining pairs do not.
                if ((side == 1) != farSide) SHIP_UTILS_set_qg_type_attr(markedFace, "RAREVIRE/MK_TYPE", 1, marker.c_str());
                result.insert(c.references[j]);
            }
        }
    } catch (Vemo::Error::Exception& e) {
        DeleteBody(sheet);
        e.SetLocation(kUtilsCuttingFacesSource, __LINE__);
        throw;
    }
    DeleteBody(sheet);
    return result;
}
