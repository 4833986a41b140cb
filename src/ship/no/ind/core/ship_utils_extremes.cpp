// Extremes, boxes and flattening steps.
#include "ship/no/ind/core/ship_utils_extremes.h"

#include <cmath>

#include "ship/no/ind/core/ship_utils_geometry.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/error.h"
#include "vemo/kernel_extreme.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/om_host.h"
#include "vemo/sc.h"

namespace K = Vemo::Ship::Kernel;
namespace Units = Vemo::Ship::Units;

namespace {

// Measures how far bodies, faces and edges reach and how flat they are, by putting questions to
// the kernel and, outside the flatness tests, scaling the answers to part units. The
// single-direction extreme only works out tie-breaking directions and leaves the search itself to
// the three-direction one. The face-set box chains the longest edge, the first face's normal and
// the box in a given frame. Coplanarity depends on order: the first entity's box must be recorded
// before the others are tested in its frame.
const char* const kUtilsExtremesSource = "src/ship/no/ind/ship_utils_extremes";
constexpr int kNullExtremeCode = 670079;
// Shared by the function that makes a collector and the one that extends it, so both spread across
// tangent faces by the same limit.
constexpr double kTangentRuleAngle = 15.0;

// The kernel body, face or edge of a host entity (of its prototype).
tag_t kernelTopolOf(tag_t entity) {
    // The class is checked after the conversion, because a host tag may lead to a kernel entity of
    // some other class; that case yields NULL_TAG.
    tag_t k = K::Of(entity);
    int c = K::ClassOf(k);
    return c == QG_CLASS_body || c == QG_CLASS_face || c == QG_CLASS_edge ? k : NULL_TAG;
}

// Unit direction of an edge from its start to its end (its start tangent
// for a closed edge); false without one.
bool edgeDirection(tag_t edge, double d[3]) {
    double s[3], st[3], e[3], et[3];
    try {
        QG_EDGE_find_end_tangents(edge, s, st, e, et);
    } catch (Vemo::Error::Exception& x) {
        // A failed tangent query is not passed on: it ends as false, and the extreme search then
        // falls back to an arbitrary perpendicular.
        x.Acknowledge();
        return false;
    }
    // The ends of a closed edge coincide, so this difference has no length, Unitise refuses it and
    // the start tangent is used below.
    for (int i = 0; i < 3; ++i) d[i] = e[i] - s[i];
    if (K::Unitise(d, 1e-10)) return true;
    for (int i = 0; i < 3; ++i) d[i] = st[i];
    return K::Unitise(d, 1e-10);
}

// Straight distance between the end vertices in kernel units, not the length along the curve: a
// half circle of radius 10 counts as 20. An edge with a missing vertex, or with the same vertex at
// both ends, gives 0 and so can never become the longest edge.
double chord(tag_t edge) {
    tag_t v[2] = {0, 0};
    QG_EDGE_ask_vertices(edge, v);
    if (!v[0] || !v[1] || v[0] == v[1]) return 0.0;
    tag_t p0 = 0, p1 = 0;
    QG_VERTEX_ask_point(v[0], &p0);
    QG_VERTEX_ask_point(v[1], &p1);
    double a[3], b[3];
    QG_POINT_ask(p0, a);
    QG_POINT_ask(p1, b);
    return K::Distance(a, b);
}

// Takes the end points from the edge geometry and returns them in part units, unlike chord, which
// stays in kernel units because its result is only compared.
void edgeEnds(tag_t edge, double a[3], double b[3]) {
    double ends[2][3];
    QG_EDGE_ask_geometry(edge, 0, nullptr, nullptr, ends, nullptr, nullptr);
    Units::ToPart(ends[0], a);
    Units::ToPart(ends[1], b);
}

// Keeps the input order and any duplicates, and drops entries that do not lead to a kernel face,
// so the result may be shorter than the input or empty.
std::vector<tag_t> kernelFaces(const std::vector<tag_t>& faces) {
    std::vector<tag_t> out;
    for (tag_t f : faces) {
        tag_t k = K::Of(f);
        if (K::ClassOf(k) == QG_CLASS_face) out.push_back(k);
    }
    return out;
}

}  // namespace

void Vemo::Ship::SHIP_UTILS_FindExtreme(tag_t entity, bool negateFirst, bool negateSecond, const double first[3],
                                        const double second[3], const double third[3], double point[3]) {
    // Set before anything can fail or return early, so the caller reads the origin whenever no
    // extreme is found.
    point[0] = point[1] = point[2] = 0.0;
    if (!entity) ERROR_raise(kUtilsExtremesSource, __LINE__, kNullExtremeCode, "Cannot find extreme for NULL_TAG.");
    try {
        // Occurrences of this host share their prototype's space.
        double d1[3], d2[3], d3[3];
        // Works on copies, so the caller's directions stay as they were. The third direction has
        // no negate flag and is used as given.
        for (int i = 0; i < 3; ++i) {
            d1[i] = negateFirst ? -first[i] : first[i];
            d2[i] = negateSecond ? -second[i] : second[i];
            d3[i] = third[i];
        }
        tag_t k = kernelTopolOf(entity);
        double p[3];
        tag_t topol = 0;
        switch (K::ClassOf(k)) {
            case QG_CLASS_body:
                QG_BODY_find_extreme(k, d1, d2, d3, p, &topol);
                break;
            case QG_CLASS_face:
                QG_FACE_find_extreme(k, d1, d2, d3, p, &topol);
                break;
            case QG_CLASS_edge:
                QG_EDGE_find_extreme(k, d1, d2, d3, p, &topol);
                break;
            default:
                return;
        }
        // Without a touched topology p holds no usable result, and the point stays at the origin.
        if (topol) Units::ToPart(p, point);
    } catch (Vemo::Error::Exception& e) {
        // Records this place on the error and passes it on; unlike edgeDirection, the caller must
        // handle it.
        e.SetLocation(kUtilsExtremesSource, __LINE__);
        throw;
    }
}

void Vemo::Ship::SHIP_UTILS_FindEntityExtreme(tag_t entity, bool negate, const double direction[3],
                                              double point[3]) {
    point[0] = point[1] = point[2] = 0.0;
    if (!entity) return;
    tag_t k = K::Of(entity);
    int cls = K::ClassOf(k);
    int bodyType = 0;
    if (cls == QG_CLASS_body) QG_BODY_ask_type(k, &bodyType);
    double a[3] = {0, 0, 0};
    bool haveOwn = false;
    if (cls == QG_CLASS_face) {
        double p[3];
        SHIP_CUTOUT_get_face_normal(entity, a, p);
        haveOwn = K::Unitise(a, 1e-10);
    } else if (cls == QG_CLASS_edge) {
        haveOwn = edgeDirection(k, a);
    } else if (cls == QG_CLASS_body && bodyType != QG_BODY_type_solid) {
        // A sheet or other non-solid body borrows the normal of its first face as its own
        // direction; without faces it is treated like a solid.
        std::vector<tag_t> faces = K::BodyFaces(k);
        double p[3];
        if (!faces.empty()) haveOwn = MODL_ask_face_point_and_normal(faces[0], p, a);
    }
    // With direction (0,0,1) and own direction (1,0,0), second becomes (0,-1,0) and third (1,0,0).
    // The third is thus the part of the own direction lying across the search direction.
    double second[3], third[3];
    K::Cross(a, direction, second);
    // The cross product vanishes when both directions are parallel, for instance for a planar face
    // searched along its normal, so its length must be checked as well as haveOwn.
    if (!haveOwn || !K::Unitise(second, 1e-10)) {
        // Solid bodies, and entities whose own direction runs along the
        // search direction: any perpendicular breaks the ties.
        QG_VECTOR_perpendicular(direction, nullptr, a);
        K::Cross(a, direction, second);
        K::Unitise(second, 1e-10);
    }
    K::Cross(direction, second, third);
    K::Unitise(third, 1e-10);
    // Only the main direction is reversed by negate; the tie-breakers were derived from the
    // unreversed one.
    SHIP_UTILS_FindExtreme(entity, negate, false, direction, second, third, point);
}

bool SHIP_UTILS_is_flat_in_box(tag_t entity, double tolerance, bool compute, QG_NABOX_t* record) {
    // A record with compute clear is input and supplies the frame; with compute set it is output.
    // Without a record compute has no effect and only flatness is tested.
    bool test = record && !compute;
    // Cleared before the liveness check, so a dead entity leaves an empty record and not an old
    // box.
    if (record && compute) *record = QG_NABOX_t{};
    if (!K::Alive(entity)) return false;
    QG_TOPOL_find_nabox_o_t options{};
    options.o_t_version = 1;
    options.have_basis = test ? 1 : 0;
    if (test) options.basis_set = record->basis_set;
    QG_NABOX_t box{};
    QG_TOPOL_find_nabox(1, &entity, nullptr, &options, &box);
    if (record && compute) *record = box;
    double extent[3];
    for (int i = 0; i < 3; ++i) extent[i] = box.box[i + 3] - box.box[i];
    // One thin extent is enough, so a straight line, thin in two directions, also counts as flat.
    if (extent[0] > tolerance && extent[1] > tolerance && extent[2] > tolerance) return false;
    if (!test) return true;
    // Picks the first axis within the tolerance: extents 40, 0.001 and 25 with tolerance 0.01 give
    // axis 1. Both limits on that axis must then lie near zero, which is the plane through the
    // frame's location, and the recorded box must be thin along the same axis.
    int thin = extent[0] <= tolerance ? 0 : extent[1] <= tolerance ? 1 : 2;
    bool inPlane = std::fabs(box.box[thin]) <= tolerance && std::fabs(box.box[thin + 3]) <= tolerance;
    bool referenceFlat = record->box[thin + 3] - record->box[thin] <= tolerance;
    return inPlane && referenceFlat;
}

bool SHIP_UTILS_are_flat_in_one_box(const std::vector<tag_t>& entities, double tolerance) {
    if (entities.empty()) return false;
    QG_NABOX_t record{};
    // This call fills the record that the loop reads. If the first entity is not flat, the loop
    // does not run at all.
    bool flat = SHIP_UTILS_is_flat_in_box(entities[0], tolerance, true, &record);
    for (std::size_t i = 1; flat && i < entities.size(); ++i)
        flat = SHIP_UTILS_is_flat_in_box(entities[i], tolerance, false, &record);
    return flat;
}

void SHIP_UTILS_ask_nabox_extents(tag_t entity, double extents[3]) {
    QG_TOPOL_find_nabox_o_t options{};
    options.o_t_version = 1;
    QG_NABOX_t box{};
    QG_TOPOL_find_nabox(1, &entity, nullptr, &options, &box);
    const double toPart = Units::KernelToPart();
    for (int i = 0; i < 3; ++i) extents[i] = (box.box[i + 3] - box.box[i]) * toPart;
}

tag_t SHIP_UTILS_create_tangent_face_collector(tag_t seedFace) {
    tag_t collector = SC_create_face_collector();
    SC_add_tangent_face_rule(collector, seedFace, kTangentRuleAngle);
    return collector;
}

void SHIP_UTILS_add_tangent_face_rule(tag_t collector, tag_t seedFace) {
    SC_add_tangent_face_rule(collector, seedFace, kTangentRuleAngle);
}

void SHIP_UTILS_add_faces_rule(tag_t collector, const std::vector<tag_t>& faces) { SC_add_faces_rule(collector, faces); }

void SHIP_UTILS_create_square_points(Vemo::PART_part* part, const double origin[3], const double normal[3],
                                     tag_t* p0, tag_t* p1, tag_t* p2, tag_t* p3) {
    *p0 = *p1 = *p2 = *p3 = NULL_TAG;
    // A unit square whatever the normal's length.
    double n[3] = {normal[0], normal[1], normal[2]}, u[3], v[3];
    // A normal too short to unitise leaves all four outputs at NULL_TAG.
    if (!K::Unitise(n, 1e-10)) return;
    QG_VECTOR_perpendicular(n, nullptr, u);
    K::Cross(n, u, v);
    double corners[4][3];
    // The corners run round the square, so neighbours in the output order share a side and p0 and
    // p2 are diagonal.
    for (int i = 0; i < 3; ++i) {
        corners[0][i] = origin[i];
        corners[1][i] = origin[i] + u[i];
        corners[2][i] = origin[i] + u[i] + v[i];
        corners[3][i] = origin[i] + v[i];
    }
    // The points are created while this scope is alive, in the partition of the part or, for a
    // null part, in the current one.
    Vemo::OM::PartitionScope scope(part ? PART_ask_partition(part) : Vemo::OM::OM_ask_current_partition());
    tag_t* out[4] = {p0, p1, p2, p3};
    for (int i = 0; i < 4; ++i) *out[i] = POINT_create(corners[i]);
}

double SHIP_UTILS_ask_face_thickness(tag_t face) {
    tag_t k = K::Of(face);
    if (K::ClassOf(k) != QG_CLASS_face) return 0.0;
    double p[3], n[3];
    bool start = MODL_ask_face_point_and_normal(k, p, n);
    SMOF_result_s r;
    // Without a point on the face the search gets a null start. A failed search returns 0, the
    // same value as for something that is not a face.
    if (!SMOF_find_opposite_face(k, start ? p : nullptr, &r)) return 0.0;
    return r.distance * Units::KernelToPart();
}

tag_t SHIP_UTILS_find_longest_edge(const std::vector<tag_t>& faces) {
    tag_t best = 0;
    double longest = 0.0;
    for (tag_t f : kernelFaces(faces))
        for (tag_t e : K::FaceEdges(f)) {
            double c = chord(e);
            // The strict comparison keeps the first of equal edges, and meeting a shared edge
            // again through its second face changes nothing.
            if (c > longest) {
                longest = c;
                best = e;
            }
        }
    return best ? K::HostOf(best) : NULL_TAG;
}

void SHIP_UTILS_ask_faces_box_in_frame(const std::vector<tag_t>& faces, const double origin[3], const double axis[3],
                                       const double reference[3], double box[6]) {
    double a[3] = {axis[0], axis[1], axis[2]}, r[3] = {reference[0], reference[1], reference[2]};
    if (!K::Unitise(a, 1e-10) || !K::Unitise(r, 1e-10)) return;
    std::vector<tag_t> k = kernelFaces(faces);
    if (k.empty()) return;
    QG_TOPOL_find_nabox_o_t options{};
    options.o_t_version = 1;
    options.have_basis = 1;
    Units::ToKernel(origin, options.basis_set.location);
    for (int i = 0; i < 3; ++i) {
        options.basis_set.axis[i] = a[i];
        options.basis_set.ref_direction[i] = r[i];
    }
    QG_NABOX_t nabox{};
    // All faces go into one call, giving a single box around the set and not one box per face.
    QG_TOPOL_find_nabox(static_cast<int>(k.size()), k.data(), nullptr, &options, &nabox);
    double s = Units::KernelToPart();
    for (int i = 0; i < 6; ++i) box[i] = nabox.box[i] * s;
}

void SHIP_UTILS_ask_faces_box(const std::vector<tag_t>& faces, double box[6]) {
    if (faces.empty()) return;
    double n[3], point[3], e[3] = {0, 0, 0};
    SHIP_CUTOUT_get_face_normal(faces[0], n, point);
    tag_t longest = SHIP_UTILS_find_longest_edge(faces);
    bool haveEdge = false;
    if (tag_t k = K::Of(longest)) {
        double a[3], b[3];
        edgeEnds(k, a, b);
        for (int i = 0; i < 3; ++i) e[i] = b[i] - a[i];
        haveEdge = K::Unitise(e, 1e-10);
    }
    // When no edge has a usable chord, for example on a disc bounded by one closed edge, any
    // perpendicular of the normal serves as axis. A zero normal is refused by the frame function,
    // which leaves the box unchanged.
    if (!haveEdge && K::Length(n) > 0) QG_VECTOR_perpendicular(n, nullptr, e);
    SHIP_UTILS_ask_faces_box_in_frame(faces, point, e, n, box);
}
