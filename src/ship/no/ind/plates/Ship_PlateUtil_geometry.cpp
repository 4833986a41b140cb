// Small utilities of the plate engine: kernel wrappers that reduce a kernel
// call to one code, topology tests, the engine's temporary attributes,
// resolvers between the part's references and their entities, and the
// collectors of the plate builder.
#include <cstdio>
#include <functional>

#include "ship/no/ind/marking/MarkingLineUtils.h"
#include "ship/no/ind/plates/Ship_PlateUtil.h"
#include "ship/no/ind/plates/Ship_PlateUtil_internal.h"
#include "vemo/body_topology.h"
#include "vemo/curve_eval.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om_host.h"
#include "vemo/sc.h"

namespace Vemo {
namespace Ship {

// The region and mould-face names serve below both to find a definition and to create it, so a
// value written under one constant can be read back only through that same constant.
const char* const PlateUtil_ImprintEdgeAttr = "QG_IMPRINT_EDGE_ATTR";
const char* const PlateUtil_TempMoldFaceAttr = "QG_TEMP_MOLD_FACE_ATTR";
const char* const PlateUtil_RegionEntityAttr = "QG_TEMP_PLATE_REGION_ENTITY";
const char* const PlateUtil_CommonEdgeAttr = "QG_COMMON_EDGE_ATTR";

namespace PlateDetail {

// The list may hold duplicates and tags that are no longer bodies: the set drops the first, the
// class test the second. What remains goes to the kernel in one call.
void DeleteBodies(const std::vector<tag_t>& bodies) {
    std::set<tag_t> seen;
    std::vector<tag_t> live;
    for (tag_t b : bodies)
        if (seen.insert(b).second && K::ClassOf(b) == QG_CLASS_body) live.push_back(b);
    // The guard's code is dropped here, so a caller is not told when the deletion fails.
    if (!live.empty()) PLATE_GUARDED(QG_ENTITY_delete(static_cast<int>(live.size()), live.data()));
}

// A coarse test on boxes: true means that no axis separates them by more than the distance, not
// that the bodies touch. With x ranges 0..10 and 12..20, a distance of 1 gives false (12 > 11),
// while a distance of 2 leaves x undecided (12 > 12 fails).
bool BoxesMeet(tag_t a, tag_t b, double distance) {
    QG_BOX_t boxA, boxB;
    // When a box cannot be found the answer is true, so that the pair is not ruled out on missing
    // data.
    if (PLATE_GUARDED({
            QG_TOPOL_find_box(a, &boxA);
            QG_TOPOL_find_box(b, &boxB);
        }))
        return true;
    // Entries 0 to 2 are the low corner and 3 to 5 the high one; a gap along one axis is enough to
    // separate the boxes.
    for (int i = 0; i < 3; ++i)
        if (boxA.coord[i] > boxB.coord[i + 3] + distance || boxB.coord[i] > boxA.coord[i + 3] + distance) return false;
    return true;
}

tag_t FindAttdef(const char* name) {
    tag_t attdef = NULL_TAG;
    QG_ATTDEF_find(name, &attdef);
    return attdef;
}

// The owner classes matter only when the definition is created: one already known under the name
// is returned as it stands, whatever owners are asked for.
tag_t FindOrCreateIntAttdef(const char* name, std::vector<int> owners) {
    tag_t attdef = FindAttdef(name);
    if (attdef) return attdef;
    const int fields[] = {QG_ATTRIB_field_integer};
    QG_ATTDEF_sf_t sf{};
    sf.name = name;
    sf.attdef_class = QG_ATTDEF_class_01;
    sf.n_owner_types = static_cast<int>(owners.size());
    // The pointer refers to the by-value parameter, which outlives the create call below.
    sf.owner_types = owners.data();
    sf.n_field_types = 1;
    sf.field_types = fields;
    PLATE_GUARDED(QG_ATTDEF_create(&sf, &attdef));
    return attdef;
}

// An attribute already on the entity is reused, so writing 5 and then 7 leaves one attribute
// holding 7. There is no guard in here; setIntAttrib and the imprint loops call it inside theirs.
void SetFirstAttribInt(tag_t entity, tag_t attdef, int value) {
    tag_t attrib = NULL_TAG;
    QG_ENTITY_ask_first_attrib(entity, attdef, &attrib);
    if (!attrib) QG_ATTRIB_create_empty(entity, attdef, &attrib);
    QG_ATTRIB_set_ints(attrib, 0, 1, &value);
}

// On false, *value is left as it was; the public askers rely on this to put in their own default.
// A null definition, a dead entity, a missing attribute and an attribute without integers all give
// false.
bool AskFirstAttribInt(tag_t entity, tag_t attdef, int* value) {
    if (!attdef || !K::Alive(entity)) return false;
    tag_t attrib = NULL_TAG;
    QG_ENTITY_ask_first_attrib(entity, attdef, &attrib);
    if (!attrib) return false;
    int n = 0;
    int* values = nullptr;
    QG_ATTRIB_ask_ints(attrib, 0, &n, &values);
    bool found = n > 0;
    // The value must be copied out before the kernel's array is freed on the next line.
    if (found) *value = values[0];
    SM_free(values);
    return found;
}

// Takes either a face reference or a face: when no face is found behind the object, the object
// itself is tried. The class test then turns anything that is not a kernel face into NULL_TAG.
tag_t KernelFaceOf(tag_t object) {
    tag_t face = FACEREF_ask_face(object);
    if (!face) face = object;
    tag_t k = K::Of(face);
    return K::ClassOf(k) == QG_CLASS_face ? k : NULL_TAG;
}

}  // namespace PlateDetail

namespace {
namespace K = Kernel;
}  // namespace

// --- Kernel wrappers -------------------------------------------------------------------

int PlateUtil_OffsetFaces(int count, const tag_t* faces, const double* distances) {
    // Declared outside the guard because the result structure is freed inside it, and the status
    // is still needed afterwards.
    int status = 0;
    // The part's distance tolerance is scaled to kernel units here, but the distances are passed
    // on as given.
    int code = PLATE_GUARDED({
        QG_BODY_offset_o_t options{11, MODL_ask_distance_tolerance() * PlateDetail::Scale()};
        QG_RESULT_r_t result{};
        QG_FACE_offset(count, faces, distances, &options, nullptr, &result);
        status = result.status;
        QG_RESULT_r_f(&result);
    });
    if (code) return code;
    // The kernel can finish without raising an error and still report a bad local status. A
    // repaired result counts as success; any other status is returned in place of an error code,
    // so callers should test only against 0.
    return status == QG_local_status_ok || status == QG_local_status_repaired ? 0 : status;
}

int PlateUtil_ExtrudeBody(tag_t profile, double distance, tag_t* body, const double direction[3]) {
    *body = NULL_TAG;
    return PLATE_GUARDED({
        QG_BODY_extrude_o_t options{4, QG_extrude_bound_distance, distance, QG_extrude_bound_distance, distance};
        QG_BODY_extrude(profile, direction, &options, body, nullptr, nullptr);
    });
}

// Gives back one body: the first sewn one. If the kernel returns A, B and C sewn and D left over,
// *body is A, unsewn is {D}, and B, C and D are deleted. A return of 0 therefore does not mean
// that everything was joined; the caller has to look at unsewn.
int PlateUtil_SewBodies(int count, const tag_t* bodies, double tolerance, tag_t* body, std::set<tag_t>& unsewn) {
    *body = NULL_TAG;
    unsewn.clear();
    return PLATE_GUARDED({
        QG_BODY_sew_bodies_o_t options{6, 0};
        int nSewn = 0, nUnsewn = 0;
        tag_t *sewn = nullptr, *left = nullptr;
        QG_BODY_sew_bodies(count, bodies, tolerance, &options, &nSewn, &sewn, &nUnsewn, &left);
        std::vector<tag_t> sewnBodies = K::Take(nSewn, sewn), leftBodies = K::Take(nUnsewn, left);
        std::vector<tag_t> gone;
        for (std::size_t i = 0; i < sewnBodies.size(); ++i) {
            if (i == 0)
                *body = sewnBodies[i];
            else
                gone.push_back(sewnBodies[i]);
        }
        for (tag_t b : leftBodies) {
            // The tag is recorded for the caller although its body is deleted below, so it serves
            // to identify the body, not to work on it.
            unsewn.insert(b);
            gone.push_back(b);
        }
        PlateDetail::DeleteBodies(gone);
    });
}

tag_t PlateUtil_MakeSheetFromFaces(std::vector<tag_t> faces) {
    if (faces.empty()) return NULL_TAG;
    std::vector<tag_t> bodies;
    int code = PLATE_GUARDED({
        int n = 0;
        tag_t* made = nullptr;
        QG_FACE_make_sheet_bodies(static_cast<int>(faces.size()), faces.data(), &n, &made);
        bodies = K::Take(n, made);
    });
    if (code || bodies.empty()) return NULL_TAG;
    // The kernel may make several sheets from the faces. The first is kept and the rest are
    // deleted so that they do not stay behind in the session.
    PlateDetail::DeleteBodies(std::vector<tag_t>(bodies.begin() + 1, bodies.end()));
    return bodies.front();
}

// Builds a new sheet on the surface of a one-face body, over the face's parameter box widened by
// 1% of its span on each side: u from 0 to 2 becomes -0.02 to 2.02. The face's own trimming is not
// carried over. A body with no face or several gives NULL_TAG, as does a kernel failure.
tag_t PlateUtil_MakeUntrimmedSheet(tag_t body) {
    std::vector<tag_t> faces = K::Alive(body) ? K::BodyFaces(body) : std::vector<tag_t>();
    if (faces.size() != 1) return NULL_TAG;
    tag_t sheet = NULL_TAG;
    PLATE_GUARDED({
        tag_t surf = NULL_TAG;
        QG_FACE_ask_surf(faces[0], &surf);
        if (!surf) return;
        QG_UVBOX_t box;
        QG_FACE_find_uvbox(faces[0], &box);
        double du = 0.01 * (box.param[2] - box.param[0]), dv = 0.01 * (box.param[3] - box.param[1]);
        QG_UVBOX_t wide{{box.param[0] - du, box.param[1] - dv, box.param[2] + du, box.param[3] + dv}};
        QG_SURF_make_sheet_body(surf, wide, &sheet);
    });
    return sheet;
}

// The test is whether the kernel can list the faces and answer for the class and surface of each
// without an error. The answers themselves are not looked at, and a body without faces passes.
bool PlateUtil_IsBodyValid(tag_t body) {
    int code = PLATE_GUARDED({
        for (tag_t f : K::BodyFaces(body)) {
            int cls = 0;
            tag_t surf = NULL_TAG;
            QG_ENTITY_ask_class(f, &cls);
            QG_FACE_ask_surf(f, &surf);
        }
    });
    return code == 0;
}

// The result is 1e9 for an empty set, or when no entity yields a distance, so callers must read
// that value as "nothing found".
double PlateUtil_AskMinDistanceToPoint(std::set<tag_t> entities, const double point[3]) {
    double best = 1e9;
    for (tag_t e : entities) {
        // Reset for each entity and guarded separately, so one that fails leaves 1e9 and does not
        // stop the others.
        double d = 1e9;
        PLATE_GUARDED({
            QG_TOPOL_range_o_t options{2, QG_range_bound_none, 0.0, 0.0, 0, QG_range_inside_test_yes};
            int result = 0;
            QG_range_1_t range{};
            QG_TOPOL_range_vector(e, point, &options, &result, &range);
            if (result == QG_range_result_found) d = range.distance;
        });
        if (d < best) best = d;
    }
    return best;
}

int PlateUtil_CountPointsOnEntity(std::vector<std::vector<double>> points, tag_t entity, double tolerance) {
    int count = 0;
    for (const auto& p : points) {
        PLATE_GUARDED({
            // Only positions within the tolerance count: a bound lets the
            // kernel pass over those plainly farther off.
            QG_TOPOL_range_o_t options{2, QG_range_bound_upper, tolerance + 1e-10, 0.0, 0, QG_range_inside_test_no};
            int result = 0;
            QG_range_1_t range{};
            QG_TOPOL_range_vector(entity, p.data(), &options, &result, &range);
            if (result == QG_range_result_found && range.distance < tolerance + 1e-10) ++count;
        });
    }
    return count;
}

void PlateUtil_DumpKernelBodies(const char* label, bool enabled, std::set<tag_t>& bodies) {
    static int dumps = 0;
    // The set is filled before the enabled test, so callers get the session's bodies even when
    // nothing is printed.
    MarkingLineUtils::CollectSessionEntities(MarkingLineUtils::COLLECT_SESSION_BODIES, bodies);
    if (!enabled || bodies.empty()) return;
    ERROR_lprintf("\n+++start dumpping qg bodies (No %d)...\n", ++dumps);
    for (tag_t b : bodies) ERROR_lprintf("\n+++Check Point %s: QGBody- %d", label, static_cast<int>(b));
}

// --- Topology tests --------------------------------------------------------------------

bool PlateUtil_IsEdgeClosedAtVertices(tag_t edge) {
    tag_t v[2] = {NULL_TAG, NULL_TAG};
    QG_EDGE_ask_vertices(edge, v);
    // An edge without vertices is a ring, and one with the same vertex at both ends closes on
    // itself; neither has a loose end.
    if (!v[0] && !v[1]) return true;
    if (v[0] == v[1]) return true;
    for (tag_t vertex : v) {
        if (!vertex) continue;
        int n = 0;
        tag_t* edges = nullptr;
        logical* senses = nullptr;
        QG_VERTEX_ask_oriented_edges(vertex, &n, &edges, &senses);
        // A vertex that no other edge uses is a loose end. If edges e and f meet at one end of e
        // and only e is at the other, the second vertex makes the answer false, and
        // PlateUtil_DeleteDanglingEdges then removes e.
        bool onlyThis = true;
        for (int i = 0; i < n; ++i)
            if (edges[i] != edge) onlyThis = false;
        SM_free(edges);
        SM_free(senses);
        if (onlyThis) return false;
    }
    return true;
}

bool PlateUtil_IsEdgeAlongCurve(tag_t edge, tag_t curve, tag_t face) {
    tag_t v[2] = {NULL_TAG, NULL_TAG};
    QG_EDGE_ask_vertices(edge, v);
    if (!v[0] || !v[1]) return false;
    double pts[2][3];
    // Vertex positions come in kernel units, while PlateUtil_AskCurveClosestParameter takes part
    // units and scales them again itself.
    double s = PlateDetail::InverseScale();
    for (int i = 0; i < 2; ++i) {
        tag_t point = NULL_TAG;
        QG_VERTEX_ask_point(v[i], &point);
        QG_POINT_ask(point, pts[i]);
        for (double& c : pts[i]) c *= s;
    }
    double t1 = 0, t2 = 0;
    PlateUtil_AskCurveClosestParameter(curve, pts[0], &t1);
    PlateUtil_AskCurveClosestParameter(curve, pts[1], &t2);
    bool positive = true;
    std::vector<tag_t> fins = K::List(QG_EDGE_ask_fins, edge);
    if (!fins.empty()) {
        tag_t finFace = NULL_TAG;
        QG_FIN_ask_face(fins[0], &finFace);
        if (finFace == face) {
            logical p = 1;
            QG_FIN_is_positive(fins[0], &p);
            positive = p != 0;
        }
    }
    // Parameters 0.2 and 0.8 give true for a positive fin and false for a reversed one. Equal
    // parameters, as when both ends are the same vertex, give false either way.
    return positive ? t1 < t2 : t1 > t2;
}

// A flood fill across shared edges in which `out` is also the visited set. Faces already in it on
// entry are therefore not expanded, so it should normally be empty. For faces A, B, C in a row
// with a stop edge between B and C, starting at A gives A and B.
void PlateUtil_CollectConnectedFaces(tag_t face, std::set<tag_t> stopEdges, std::set<tag_t>& out) {
    std::vector<tag_t> pending{face};
    out.insert(face);
    while (!pending.empty()) {
        tag_t f = pending.back();
        pending.pop_back();
        for (tag_t e : K::FaceEdges(f)) {
            // The edge only blocks this crossing; the face beyond it is still collected if another
            // path leads there.
            if (stopEdges.count(e)) continue;
            for (tag_t g : K::EdgeFaces(e))
                if (out.insert(g).second) pending.push_back(g);
        }
    }
}

// An empty list stands for an object that is not a body and for one whose kernel body is gone, as
// well as for a body without faces.
std::vector<tag_t> PlateUtil_AskBodyFaces(tag_t body) {
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(body, &type, &subtype);
    if (type != OBJ_TYPE_SOLID_BODY || subtype != OBJ_SUBTYPE_BODY) return {};
    if (OCC_is_occurrence(body) && !K::Alive(K::Of(body))) return {};
    if (!K::Alive(K::Of(body))) return {};
    std::vector<tag_t> out;
    for (tag_t f : BODY_ask_faces(body))
        if (f) out.push_back(f);
    return out;
}

// --- Temporary attributes ---------------------------------------------------------------

tag_t PlateUtil_FindOrCreateImprintEdgeAttdef() {
    return PlateDetail::FindOrCreateIntAttdef(PlateUtil_ImprintEdgeAttr, {QG_CLASS_edge, QG_CLASS_body});
}

// An absent attribute reads as 0, so a stored 0 cannot be told from none.
int PlateUtil_AskFirstAttribInt(tag_t entity, tag_t attdef) {
    int value = 0;
    return PlateDetail::AskFirstAttribInt(entity, attdef, &value) ? value : 0;
}

namespace {

int setIntAttrib(tag_t entity, tag_t attdef, int value) {
    // A definition that could not be found or created arrives here as null and is reported as an
    // error before any attribute call is made.
    if (!attdef) return QG_ERROR_not_an_entity;
    return PLATE_GUARDED(PlateDetail::SetFirstAttribInt(entity, attdef, value));
}

}  // namespace

int PlateUtil_SetRegionEntityAttrib(tag_t entity, int value) {
    return setIntAttrib(entity, PlateDetail::FindOrCreateIntAttdef(PlateUtil_RegionEntityAttr, {QG_CLASS_body}), value);
}

// Looks the definition up without creating it, so asking has no side effect. The large default
// stands for "no value", which keeps a stored 0 distinguishable.
int PlateUtil_AskRegionEntityAttrib(tag_t entity) {
    int value = 0;
    return PlateDetail::AskFirstAttribInt(entity, PlateDetail::FindAttdef(PlateUtil_RegionEntityAttr), &value)
               ? value
               : 3685216;
}

int PlateUtil_SetTempMoldFaceAttrib(tag_t entity, int value) {
    // The kernel here has no setting beyond the owner classes to give this
    // definition; it behaves as the others do.
    return setIntAttrib(entity, PlateDetail::FindOrCreateIntAttdef(PlateUtil_TempMoldFaceAttr, {QG_CLASS_face}), value);
}

void PlateUtil_SetTempMoldFaceAttribOnFaces(tag_t body, int value) {
    // The code of each face is dropped: a face that cannot take the attribute does not stop the
    // rest, and the caller is not told.
    for (tag_t f : K::BodyFaces(body)) PlateUtil_SetTempMoldFaceAttrib(f, value);
}

// The default of 3 is also what a stored 3 would read as; callers cannot tell the two apart.
int PlateUtil_AskTempMoldFaceAttrib(tag_t entity) {
    int value = 0;
    return PlateDetail::AskFirstAttribInt(entity, PlateDetail::FindAttdef(PlateUtil_TempMoldFaceAttr), &value) ? value
                                                                                                               : 3;
}

// --- Reference resolvers --------------------------------------------------------------------

tag_t PlateUtil_AskBodyOfReference(tag_t tag) {
    // The host keeps no separate body references: a body stands for itself.
    return tag;
}

tag_t PlateUtil_AskBodyReferenceTag(tag_t body) { return body; }

// Stricter than KernelFaceOf, which falls back to the object itself: here an object without a face
// behind it gives NULL_TAG.
tag_t PlateUtil_AskFaceOfReference(tag_t faceReference) {
    tag_t face = FACEREF_ask_face(faceReference);
    return face ? PlateDetail::KernelFaceOf(face) : NULL_TAG;
}

// Turns a reference into the entity it stands for, trying edge, datum plane and face in that
// order. An object that is none of these references is returned unchanged, so a non-null result
// may still be of any type.
tag_t PlateUtil_ResolveBoundaryEntity(tag_t object) {
    if (!OBJ_is_alive(object)) return NULL_TAG;
    if (tag_t edge = EDGEREF_ask_edge(object)) return edge;
    tag_t plane = NULL_TAG;
    if (DATUM_is_a_datum_fref(object, &plane)) return plane;
    if (tag_t face = FACEREF_ask_face(object)) return face;
    return object;
}

bool PlateUtil_IsCurveBoundaryObject(tag_t object) {
    if (EDGEREF_ask_edge(object)) return true;
    if (DATUM_is_a_datum_fref(object, nullptr) || FACEREF_ask_face(object)) return false;
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(object, &type, &subtype);
    if (type == OBJ_TYPE_DATUM_PLANE) return false;
    if (type == OBJ_TYPE_SOLID_BODY && subtype == OBJ_SUBTYPE_FACE) return false;
    // Whatever was not recognised as a plane or a face counts as a curve, including types not
    // named here.
    return true;
}

// The point is in part units. A return of 0 does not prove that *parameter was set: a null curve,
// or a search that finds nothing, leaves it alone, so callers should initialise it.
int PlateUtil_AskCurveClosestParameter(tag_t curve, const double point[3], double* parameter) {
    if (!curve) return 0;
    if (tag_t edge = EDGEREF_ask_edge(curve)) curve = edge;
    EVC_p_t evaluator = nullptr;
    if (EVC_initialize(curve, &evaluator) != 0) return MODL_ERR_NO_EVALUATOR;
    double limits[2];
    EVC_ask_curve_limits(evaluator, limits);
    // The evaluator is needed only for the limits, and is released before the kernel search, which
    // could raise an error.
    EVC_free(evaluator);
    // The nearest point of the kernel curve over the evaluated limits.
    tag_t k = CURVE_ask_kernel_curve(curve);
    // An edge may have no kernel curve through the host call; its curve is then taken from the
    // kernel edge.
    if (!k) {
        tag_t ke = K::Of(curve);
        if (ke) QG_EDGE_ask_curve(ke, &k);
    }
    double p[3];
    Units::ToKernel(point, p);
    return PLATE_GUARDED({
        QG_GEOM_range_o_t options{};
        options.o_t_version = 1;
        options.bound = QG_range_bound_none;
        options.have_limit[0] = 1;
        options.limit[0][0] = limits[0];
        options.limit[0][1] = limits[1];
        int result = 0;
        QG_range_1_t range{};
        QG_GEOM_range_vector(k, p, &options, &result, &range);
        if (result == QG_range_result_found) *parameter = range.end.parameters[0];
    });
}

// --- Collectors -------------------------------------------------------------------------------

tag_t PlateUtil_CreateSingleFaceCollector(tag_t face) {
    tag_t collector = SC_create_face_collector();
    // The rule holds the face itself, whereas PlateUtil_CreateFaceCollector stores references.
    SC_add_faces_rule(collector, {face});
    return collector;
}

tag_t PlateUtil_CreateFaceCollector(const std::set<tag_t>& members) {
    if (members.empty()) return NULL_TAG;
    // The partition is taken from the first member, the lowest tag in the set. The scope lasts
    // until return, so the references and the collector are all created under it.
    OM::PartitionScope scope(OM::OM_ask_object_partition(TAG_ask_pointer_of_tag(*members.begin())));
    std::vector<tag_t> refs;
    for (tag_t m : members) {
        int type = 0, subtype = 0;
        OBJ_ask_type_and_subtype(m, &type, &subtype);
        if (type == OBJ_TYPE_SOLID_BODY && subtype == OBJ_SUBTYPE_FACE) {
            // Goes through the kernel face and back, so that the reference is made to the host
            // face belonging to it; a member without one is skipped.
            tag_t face = K::HostOf(K::Of(m));
            if (face) refs.push_back(FACEREF_create(face));
        } else if (type == OBJ_TYPE_DATUM_PLANE) {
            refs.push_back(DATUM_create_fref(m));
        }
    }
    // The collector is made even when every member was skipped, so a non-null result may hold no
    // references.
    tag_t collector = SC_create_face_collector();
    SC_add_references_rule(collector, refs);
    return collector;
}

// Returns 0 on success and 1 on failure, and judges by the first stored member alone. A datum
// plane gives its direction.
int PlateUtil_AskMoldFaceNormal(tag_t collector, double normal[3]) {
    std::vector<tag_t> members = collector ? SC_ask_stored_members(collector) : std::vector<tag_t>();
    if (members.empty()) return 1;
    tag_t plane = NULL_TAG;
    // The plane query answers nonzero on success, the opposite of this method's convention, hence
    // the inversion.
    if (DATUM_is_a_datum_fref(members[0], &plane)) return DPLANE_ask_direction(plane, normal) ? 0 : 1;
    tag_t face = PlateUtil_AskFaceOfReference(members[0]);
    if (!face) return 1;
    QG_UVBOX_t box;
    QG_FACE_find_uvbox(face, &box);
    tag_t surf = NULL_TAG;
    QG_FACE_ask_surf(face, &surf);
    // The surface is evaluated at the middle of the face's parameter box: u 0..4 and v 2..6 give
    // (2, 4). The position goes into p and is not used.
    double p[12];
    QG_SURF_eval_with_normal(surf, 0.5 * (box.param[0] + box.param[2]), 0.5 * (box.param[1] + box.param[3]), 0, 0,
                             0, p, normal);
    return 0;
}

}  // namespace Ship
}  // namespace Vemo
