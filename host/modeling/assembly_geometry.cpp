// Geometry of objects where the assembly places them.
#include "vemo/assembly_geometry.h"

#include <algorithm>

#include "modeling_internal.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_placed_range.h"
#include "vemo/kernel_qgp.h"
#include "vemo/link.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace {

void identity(double m[4][4]) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = i == j ? 1.0 : 0.0;
}

// The root part of an occurrence's tree.
Vemo::PART_part* rootPartOf(tag_t occurrence) {
    // An occurrence of a part starts the climb itself; for an object inside one, it starts at the
    // part occurrence that holds it.
    tag_t occ = OCC_is_part_occurrence(occurrence) ? occurrence : OCC_ask_part_occ(occurrence);
    // The loop keeps the last occurrence before the parent runs out: from C inside B inside A it
    // ends at A.
    for (tag_t up = occ; up; up = OCC_ask_part_occ(up)) occ = up;
    return OCC_ask_part_of_part_occ(occ);
}

void transformPoint(const double m[4][4], const double in[3], double out[3]) {
    // The result is gathered in r first, because callers pass the same array as in and out.
    double r[3];
    for (int i = 0; i < 3; ++i) r[i] = m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2] + m[i][3];
    for (int i = 0; i < 3; ++i) out[i] = r[i];
}

void transformDirection(const double m[4][4], const double in[3], double out[3]) {
    double r[3];
    // The fourth column is left out, since a shift moves points but does not turn directions.
    for (int i = 0; i < 3; ++i) r[i] = m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2];
    for (int i = 0; i < 3; ++i) out[i] = r[i];
}

// The inverse of a rigid placement.
void invert(const double m[4][4], double out[4][4]) {
    identity(out);
    for (int i = 0; i < 3; ++i) {
        // The transpose inverts the 3x3 part only while that is a pure rotation; a matrix with
        // scaling would need a true inverse.
        for (int j = 0; j < 3; ++j) out[i][j] = m[j][i];
        // The shift is turned back and negated. For a quarter turn about z with shift (5, 0, 0) it
        // becomes (0, 5, 0), which takes the point (5, 0, 0) back to the origin.
        out[i][3] = -(m[0][i] * m[0][3] + m[1][i] * m[1][3] + m[2][i] * m[2][3]);
    }
}

// A kernel transform of the placement, none for the identity.
struct PlacementTransform {
    tag_t transf = NULL_TAG;
    double scale = 1.0;
    explicit PlacementTransform(tag_t object) {
        double m[4][4];
        OCC_ask_kernel_placement(object, m, &scale);
        // The scale is filled for every object, but a transform is made only for an occurrence;
        // otherwise transf stays null.
        if (OCC_is_occurrence(object)) QG_TRANSF_create(m, &transf);
    }
    // A copy would hold the same transform, and both destructors would delete it.
    PlacementTransform(const PlacementTransform&) = delete;
    PlacementTransform& operator=(const PlacementTransform&) = delete;
    ~PlacementTransform() {
        if (transf) QG_ENTITY_delete(1, &transf);
    }
};

}  // namespace

// An object that is not an occurrence gets the identity and its own part's scale; a null object
// gets scale 1.
void OCC_ask_kernel_placement(tag_t object, double matrix[4][4], double* scale) {
    identity(matrix);
    if (object && OCC_is_occurrence(object)) {
        Vemo::PART_part* root = rootPartOf(object);
        // An occurrence takes the scale of the root part, not that of the part it shows, so
        // everything in one tree shares a scale.
        const double s = root ? PART_ask_kernel_scale(root) : 1.0;
        double p[16];
        OCC_ask_placement(object, p);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) matrix[i][j] = p[4 * i + j];
            // Only the shift is a length and is scaled; the rotation has no unit. At scale 0.001 a
            // shift of 250 becomes 0.25.
            matrix[i][3] = p[4 * i + 3] * s;
        }
        if (scale) *scale = s;
        return;
    }
    if (scale) {
        Vemo::PART_part* part = object ? PART_ask_part_of_object(object) : nullptr;
        *scale = part ? PART_ask_kernel_scale(part) : 1.0;
    }
}

int JAUTL_SINGLE_MEASURE_ask_minimum_dist(tag_t object1, tag_t object2, double point1[3], double point2[3]) {
    try {
        tag_t k1 = object1 ? TOPOL_ask_kernel_entity(Vemo::Modeling::PrototypeOf(object1)) : NULL_TAG;
        tag_t k2 = object2 ? TOPOL_ask_kernel_entity(Vemo::Modeling::PrototypeOf(object2)) : NULL_TAG;
        if (!k1 || !k2) return FERREL_ERR_NO_GEOMETRY;
        PlacementTransform t1(object1), t2(object2);
        // Both in the assembly's frame when either is an occurrence.
        const double scale = OCC_is_occurrence(object1) || !OCC_is_occurrence(object2) ? t1.scale : t2.scale;
        QG_TOPOL_range_o_t options{};
        options.o_t_version = 1;
        options.bound = QG_range_bound_none;
        int result = 0;
        QG_range_2_t range{};
        QG_TOPOL_range_transformed(k1, t1.transf, k2, t2.transf, &options, &result, &range);
        // Any result but "found" is an error, and the caller's points are left untouched.
        if (result != QG_range_result_found) return QG_ERROR_failed;
        for (int i = 0; i < 3; ++i) {
            // Dividing by the scale undoes the step into kernel units. Either point may be null
            // when the caller does not need it.
            if (point1) point1[i] = range.ends[0].vector[i] / scale;
            if (point2) point2[i] = range.ends[1].vector[i] / scale;
        }
    } catch (Vemo::Error::Exception& e) {
        e.Acknowledge();
        return e.askCode();
    }
    return 0;
}

int PX_face_ask_normal_at_midpoint(tag_t face, double point[3], double normal[3]) {
    try {
        tag_t k = face ? TOPOL_ask_kernel_entity(Vemo::Modeling::PrototypeOf(face)) : NULL_TAG;
        int cls = 0;
        // With no kernel entity the class stays 0, so the one test below covers both a missing
        // entity and one that is not a face.
        if (k) QG_ENTITY_ask_class(k, &cls);
        if (cls != QG_CLASS_face) return FERREL_ERR_NO_GEOMETRY;
        double p[3], n[3], m[4][4], scale = 1.0;
        // Point and normal come in the frame of the prototype's face; the placement then carries
        // them to the occurrence.
        QGP_FACE_GetMidFaceNormal(k, p, n);
        OCC_ask_kernel_placement(face, m, &scale);
        transformPoint(m, p, p);
        transformDirection(m, n, n);
        for (int i = 0; i < 3; ++i) {
            if (point) point[i] = p[i] / scale;
            // The normal is a direction, so unlike the point it is not divided by the scale.
            if (normal) normal[i] = n[i];
        }
    } catch (Vemo::Error::Exception& e) {
        e.Acknowledge();
        return e.askCode();
    }
    return 0;
}

int INT_ray_body(int nBodies, const tag_t* bodies, const double origin[3], const double direction[3],
                 std::vector<INT_ray_hit_s>* hits) {
    // Cleared at the start and filled only at the end, so a call that fails leaves an empty list
    // and not the hits of some bodies.
    if (hits) hits->clear();
    std::vector<INT_ray_hit_s> found;
    try {
        double frameScale = 0.0;
        for (int b = 0; b < nBodies; ++b) {
            const tag_t body = bodies ? bodies[b] : NULL_TAG;
            const tag_t kernel = body ? TOPOL_ask_kernel_entity(Vemo::Modeling::PrototypeOf(body)) : NULL_TAG;
            int cls = 0;
            if (kernel) QG_ENTITY_ask_class(kernel, &cls);
            if (cls != QG_CLASS_body) return FERREL_ERR_NO_GEOMETRY;
            double m[4][4], inverse[4][4], scale = 1.0;
            OCC_ask_kernel_placement(body, m, &scale);
            // Zero marks "not set yet": the first body's scale is then used for the ray and the
            // hits of all bodies.
            if (frameScale == 0.0) frameScale = scale;
            invert(m, inverse);
            double o[3] = {origin[0] * frameScale, origin[1] * frameScale, origin[2] * frameScale}, d[3];
            // The ray is moved into the body's own frame instead of moving the body. A rigid
            // placement keeps lengths, so the distances need only the scale undone, while the
            // points go back through m.
            transformPoint(inverse, o, o);
            transformDirection(inverse, direction, d);
            int n = 0;
            tag_t* faces = nullptr;
            double *points = nullptr, *distances = nullptr;
            QG_BODY_pick_faces(1, &kernel, o, d, 0, &n, &faces, &points, &distances);
            for (int i = 0; i < n; ++i) {
                INT_ray_hit_s hit{body, TOPOL_ask_object_of_kernel(faces[i]), {0, 0, 0}, distances[i] / frameScale};
                // The pick finds the prototype's face; for an occurrence it is exchanged for the
                // face's occurrence under the same part occurrence.
                if (hit.face && OCC_is_occurrence(body)) hit.face = OCC_find_occurrence(OCC_ask_part_occ(body), hit.face);
                transformPoint(m, points + 3 * i, hit.point);
                for (double& c : hit.point) c /= frameScale;
                found.push_back(hit);
            }
            // Each body's pick sets new arrays, so they are released before the next round.
            SM_free(faces);
            SM_free(points);
            SM_free(distances);
        }
    } catch (Vemo::Error::Exception& e) {
        e.Acknowledge();
        return e.askCode();
    }
    // Hits are collected body by body and sorted together here. The stable sort keeps hits at
    // equal distance in the order of the bodies given.
    std::stable_sort(found.begin(), found.end(),
                     [](const INT_ray_hit_s& a, const INT_ray_hit_s& b) { return a.distance < b.distance; });
    if (hits) *hits = std::move(found);
    return 0;
}
