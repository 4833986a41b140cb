// Offset-face, divide-face and taper features: changes of faces of a body
// another feature builds, made in place at each build.
#include "vemo/face_features.h"

#include <cmath>
#include <cstddef>
#include <new>

#include "feature_record_create.h"
#include "modeling_internal.h"
#include "vemo/body_topology.h"
#include "vemo/curve_eval.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature_body.h"
#include "vemo/kernel_draft.h"
#include "vemo/kernel_ops.h"
#include "vemo/known_errors.h"
#include "vemo/modeling_measure.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/smart_object.h"
#include "vemo/update.h"

namespace Vemo {

// Builds three kinds of face-changing features: faces moved by a distance, faces split along a
// plane or curve, and faces tilted by an angle. A parameter object holds tags of collectors,
// expressions and datums rather than resolved geometry, so a build resolves them afresh to kernel
// faces, runs one kernel call and hands the touched faces to the feature record. Registration at
// load time ties the classes to their build, parent, expression and name functions, and must come
// before any record is made. The public functions at the end create, edit and query records; an
// edit stores new parameters, ties the record to the body and logs it for update.
int OFFSET_FACE_parmsClassId = 0;
int MODL_divide_feature_parmsClassId = 0;
int DD_taper_body_parmsClassId = 0;
int DD_taper_edges_body_parmsClassId = 0;

// Both members are tags, so the distance is read from its expression at build time and a changed
// expression value needs no change here.
class OFFSET_FACE_parms : public FEATURE_PARMS {
public:
    // Constructs the object in memory the caller has already obtained, with the size reported by
    // the lambda at registration. Null memory gives a null result instead of a construction.
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) OFFSET_FACE_parms(classId, context) : nullptr;
    }
    tag_t m_faces = NULL_TAG;
    tag_t m_distance = NULL_TAG;

protected:
    OFFSET_FACE_parms(int classId, void* context) : FEATURE_PARMS(classId, context) {}
    ~OFFSET_FACE_parms() override = default;
};

// Unlike the other two features, this one keeps its number as a plain double, so it has no
// expression to report.
class MODL_divide_feature_parms : public FEATURE_PARMS {
public:
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) MODL_divide_feature_parms(classId, context) : nullptr;
    }
    tag_t m_faces = NULL_TAG;
    // Either a datum plane or a curve object; setDivide refuses anything else through checkTool.
    tag_t m_tool = NULL_TAG;
    // In part units, finite and not negative. It is multiplied by the part's kernel scale only
    // when used.
    double m_tolerance = 0.0;

protected:
    MODL_divide_feature_parms(int classId, void* context) : FEATURE_PARMS(classId, context) {}
    ~MODL_divide_feature_parms() override = default;
};

// Serves both tapers. The build of a face taper reads m_faces and m_stationary, that of an edge
// taper m_edges and m_flipFace; direction and angle are used by both.
class DD_taper_body_parms : public FEATURE_PARMS {
public:
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) DD_taper_body_parms(classId, context) : nullptr;
    }
    tag_t m_faces = NULL_TAG;
    tag_t m_stationary = NULL_TAG;
    tag_t m_edges = NULL_TAG;
    bool m_flipFace = false;
    tag_t m_direction = NULL_TAG;
    // Tag of an expression whose value is in degrees.
    tag_t m_angle = NULL_TAG;

protected:
    DD_taper_body_parms(int classId, void* context) : FEATURE_PARMS(classId, context) {}
    ~DD_taper_body_parms() override = default;
};

// Adds no fields: the class id alone marks a taper as one of edges, which is how isEdges tells the
// two apart. Changing the type therefore means changing the object, as TAPER_edit does.
class DD_taper_edges_body_parms : public DD_taper_body_parms {
public:
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) DD_taper_edges_body_parms(classId, context) : nullptr;
    }

protected:
    DD_taper_edges_body_parms(int classId, void* context) : DD_taper_body_parms(classId, context) {}
    ~DD_taper_edges_body_parms() override = default;
};

namespace {

// Registration receives the addresses of these ids, and the setters name the stored fields by
// them. Fields are written through OM_set_ calls with these ids, not by plain assignment.
OM::AttributeId g_ofFaces, g_ofDistance;
OM::AttributeId g_dvFaces, g_dvTool, g_dvTolerance;
OM::AttributeId g_tpFaces, g_tpStationary, g_tpEdges, g_tpFlip, g_tpDirection, g_tpAngle;

// Turns degrees into radians: an angle of 3 becomes about 0.05236.
const double kDegToRad = 0.01745329251994328;

template <typename P>
P* faceParmsOf(const FEATURE_RECORD* record, int classId, const char* what) {
    // Raises for a null record, a record without parameters and parameters of a foreign class. The
    // cast below relies on that check and on the raise not returning. Subclasses pass, so a lookup
    // for the taper class also accepts an edge taper.
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    if (!p || !OM::IsSubClass(p->GetClassId(), classId))
        ERROR_raisef(__FILE__, __LINE__, FACEF_ERR_NOT_FEATURE, "The feature is no %s.", what);
    return static_cast<P*>(p);
}
OFFSET_FACE_parms* offsetOf(const FEATURE_RECORD* r) {
    return faceParmsOf<OFFSET_FACE_parms>(r, OFFSET_FACE_parmsClassId, "offset face");
}
MODL_divide_feature_parms* divideOf(const FEATURE_RECORD* r) {
    return faceParmsOf<MODL_divide_feature_parms>(r, MODL_divide_feature_parmsClassId, "divide face");
}
DD_taper_body_parms* taperOf(const FEATURE_RECORD* r) {
    return faceParmsOf<DD_taper_body_parms>(r, DD_taper_body_parmsClassId, "taper");
}

EXP_expression* faceExpOf(tag_t t) {
    // Gives null for a null tag, for a tag without an object and for an object that is no
    // expression. Builds turn that null into an error, while the ask functions pass it on to their
    // caller.
    OM::Object* o = t ? TAG_ask_pointer_of_tag(t) : nullptr;
    return o && OM::IsSubClass(o->GetClassId(), EXP_expressionClassId) ? static_cast<EXP_expression*>(o) : nullptr;
}
tag_t tagOf(const EXP_expression* e) { return e ? OM_ask_object_tag(e) : NULL_TAG; }

// Factor from part lengths to kernel lengths. Positions, distances and tolerances need it before
// they meet kernel data; directions and angles do not.
double faceScaleOf(const FEATURE_RECORD* record) { return PART_ask_kernel_scale(CM_ask_part(record->GetPart())); }

// The kernel faces of a collector, all of one body (its body object out).
// A face without kernel geometry raises `lostCode`.
std::vector<tag_t> kernelFaces(tag_t collector, int lostCode, tag_t* body) {
    // Raises on an empty or missing collector, so callers can count on at least one face. The
    // result keeps the collector's order, one kernel face for each face object.
    std::vector<tag_t> faces = collector ? SC_ask_faces(collector) : std::vector<tag_t>();
    if (faces.empty()) ERROR_raise(__FILE__, __LINE__, FACEF_ERR_NO_FACES, "The feature has no faces to work on.");
    *body = NULL_TAG;
    std::vector<tag_t> kernel;
    for (tag_t f : faces) {
        tag_t k = TOPOL_ask_kernel_entity(f);
        // The code comes from the caller because the features report lost geometry differently:
        // the offset has its own code, divide and face taper use the general topology one.
        if (!k) ERROR_raisef(__FILE__, __LINE__, lostCode, "Face %u has no kernel geometry.", f);
        tag_t b = TOPOL_ask_body(f);
        // The first face sets the body, as *body is still null then; later faces are compared with
        // the one before.
        if (*body && b != *body)
            ERROR_raise(__FILE__, __LINE__, FACEF_ERR_NO_FACES, "The faces belong to more than one body.");
        *body = b;
        kernel.push_back(k);
    }
    return kernel;
}

// The body object the faces (or edges) of a collector lie on, NULL_TAG when
// it holds none.
tag_t bodyOfCollector(tag_t collector, bool edges) {
    // Edges are stored as references that may no longer resolve, so the search goes on to the
    // first one that does. For faces the first one decides, and no check is made that the rest
    // share its body; kernelFaces does that at build time.
    if (!collector) return NULL_TAG;
    if (edges) {
        for (tag_t r : SC_ask_edge_references(collector))
            if (tag_t e = EDGEREF_ask_edge(r)) return TOPOL_ask_body(e);
        return NULL_TAG;
    }
    for (tag_t f : SC_ask_faces(collector)) return TOPOL_ask_body(f);
    return NULL_TAG;
}

// The feature works on the body: it uses its reference, so that the update
// builds the body again before it and its faces follow the feature's builds.
void useBody(FEATURE_RECORD* record, tag_t body) {
    // Does nothing when there is no body or the body has no reference.
    if (tag_t ref = body ? BREF_ask_bref_of_eidbody(body) : NULL_TAG) BREF_add_usedby_frec_to_bref(ref, record);
}

void addBodyParent(tag_t body, OM::Set* parents) {
    if (tag_t ref = body ? BREF_ask_bref_of_eidbody(body) : NULL_TAG) parents->Insert(ref);
}

// The faces a tracking record made or changed, as kernel faces.
std::vector<tag_t> facesOfTracking(const QG_TRACK_r_t& track) {
    // Walks all products of all records and drops those that are not faces, such as edges. A face
    // named by several records appears several times.
    std::vector<tag_t> out;
    for (int i = 0; i < track.n_track_records; ++i)
        for (int k = 0; k < track.track_records[i].n_product_topols; ++k) {
            tag_t t = track.track_records[i].product_topols[k];
            if (Modeling::KernelClassOf(t) == QG_CLASS_face) out.push_back(t);
        }
    return out;
}

// Ties the kernel's tracking record to a scope, so it is released on each way out of a build. The
// record starts zeroed, which gives the destructor defined contents even before the kernel has
// filled it.
struct FaceTracking {
    QG_TRACK_r_t track{};
    ~FaceTracking() { QG_TRACK_r_f(&track); }
};

int exps1(tag_t expression, const char* title, EXP_expression*** exps, TEXT_p_t** descriptions, int* count) {
    // Shared by the features with a single expression. The one-element array is allocated even if
    // the expression is gone; then the count is 0 and the slot holds null. The arrays come from
    // SM_alloc and pass to the caller.
    EXP_expression* e = faceExpOf(expression);
    *count = e ? 1 : 0;
    *exps = static_cast<EXP_expression**>(SM_alloc(sizeof(EXP_expression*)));
    (*exps)[0] = e;
    // Callers that want no titles pass null here.
    if (!descriptions) return 0;
    *descriptions = nullptr;
    if (e) {
        *descriptions = static_cast<TEXT_p_t*>(SM_alloc(sizeof(TEXT_p_t)));
        (*descriptions)[0] = TEXT_create(title);
    }
    return 0;
}


// --- Offset faces ------------------------------------------------------------------

void setOffset(OFFSET_FACE_parms* p, const OFFSET_FACE_data_s& d) {
    // Checked before the first write, so a missing distance leaves the stored parameters as they
    // were.
    if (!d.distance) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "An offset face needs a distance.");
    OM::OM_set_tag(p, g_ofFaces, d.faces);
    OM::OM_set_tag(p, g_ofDistance, tagOf(d.distance));
}

// Leaves *body at 0, since the faces change on a body that another feature built and no new body
// arises. The divide and taper builds do the same.
int offsetBody(FEATURE_RECORD* record, int, int* body) {
    *body = 0;
    OFFSET_FACE_parms* p = offsetOf(record);
    tag_t bodyObject = NULL_TAG;
    std::vector<tag_t> faces = kernelFaces(p->m_faces, MODL_ERR_OFFSET_FACE_GEOMETRY, &bodyObject);
    EXP_expression* e = faceExpOf(p->m_distance);
    // The expression may have gone since the parameters were set, so its presence is tested again
    // at each build.
    if (!e) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "The offset face has lost its distance.");
    // The kernel takes one distance for each face, all equal here. With three faces, a value of 2
    // and a scale of 0.001, the list is 0.002 three times.
    const std::vector<double> distances(faces.size(), EXP_ask_value_of_exp(e) * faceScaleOf(record));
    FaceTracking t;
    QG_FACE_offset(static_cast<int>(faces.size()), faces.data(), distances.data(), nullptr, &t.track, nullptr);
    // The input faces are listed first because the tracking record need not name them; the faces
    // it does name are added after. A face may thus occur twice in the list.
    std::vector<tag_t> changed = faces;
    for (tag_t f : facesOfTracking(t.track)) changed.push_back(f);
    FREC_add_entities_to_feature_tag(record, changed);
    return 0;
}

int offsetParents(FEATURE_RECORD* record, int, OM::Set* parents) {
    // Adds only what the collector depends on. The body goes through offsetBodyParents and the
    // distance through offsetExps.
    SC_add_parents_to_set(offsetOf(record)->m_faces, parents);
    return 0;
}

int offsetBodyParents(FEATURE_RECORD* record, OM::Set* parents) {
    // The body is found from the collector at each call, so the answer follows the faces even
    // after an edit.
    addBodyParent(bodyOfCollector(offsetOf(record)->m_faces, false), parents);
    return 0;
}

int offsetExps(FEATURE_RECORD* record, EXP_expression*** exps, TEXT_p_t** descriptions, int* count) {
    return exps1(offsetOf(record)->m_distance, "Offset", exps, descriptions, count);
}

int offsetName(FEATURE_RECORD*, TEXT_p_t* name) {
    *name = TEXT_create("Offset Face");
    return 0;
}

// --- Divide faces ------------------------------------------------------------------

void checkTool(tag_t tool) {
    // Raises unless the object can divide a face. A null tool ends in the error too, as the curve
    // test is skipped for it.
    double o[3], n[3];
    if (DPLANE_ask(tool, o, n)) return;
    tag_t curve = NULL_TAG;
    // The conversion serves only as a test here: the kernel curve it makes is deleted at once,
    // otherwise each check would leave one behind.
    if (tool && INT__get_wq_curve_from_curve(tool, 1e-8, &curve) == 0 && curve) {
        QG_ENTITY_delete(1, &curve);
        return;
    }
    ERROR_raisef(__FILE__, __LINE__, FACEF_ERR_BAD_TOOL, "The dividing object %u is neither a datum plane nor a curve.",
                 tool);
}

void setDivide(MODL_divide_feature_parms* p, const DIVIDE_FACE_data_s& d) {
    // Both checks come before the writes, so refused data changes nothing.
    checkTool(d.tool);
    // The test for finiteness is needed besides the sign test, because a NaN compares false with 0
    // and would pass. Zero is allowed.
    if (!std::isfinite(d.tolerance) || d.tolerance < 0)
        ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "The divide's tolerance is no length.");
    OM::OM_set_tag(p, g_dvFaces, d.faces);
    OM::OM_set_tag(p, g_dvTool, d.tool);
    OM::OM_set_double(p, g_dvTolerance, d.tolerance);
}

// Kernel curves deleted at the end of a build.
struct Curves {
    // Owns its curves: whatever is put in here is deleted when the build's scope ends. Curves that
    // no longer exist by then are skipped, so a tag is not deleted twice.
    std::vector<tag_t> tags;
    ~Curves() {
        for (tag_t t : tags)
            if (Modeling::KernelAlive(t)) QG_ENTITY_delete(1, &t);
    }
};

// The kernel points of a face's vertices.
std::vector<std::vector<double>> vertexPoints(tag_t face) {
    // Goes edge by edge, so a corner shared by two edges is listed twice: a rectangular face gives
    // eight points. Edges without vertices, such as a full circle, add nothing, and the result can
    // be empty. The points are in kernel units.
    std::vector<std::vector<double>> out;
    for (tag_t e : FACE_ask_edges(face)) {
        tag_t vertices[2] = {NULL_TAG, NULL_TAG};
        if (QG_EDGE_ask_vertices(TOPOL_ask_kernel_entity(e), vertices)) continue;
        for (tag_t v : vertices) {
            tag_t point = NULL_TAG;
            double at[3];
            if (v && QG_VERTEX_ask_point(v, &point) == 0 && QG_POINT_ask(point, at) == 0)
                out.push_back({at[0], at[1], at[2]});
        }
    }
    return out;
}

// Where a planar face's plane meets the datum plane: a kernel line through
// the face's reach, and its interval.
void planeLine(tag_t face, tag_t plane, double scale, Curves& curves, QG_INTERVAL_t* interval) {
    // Takes the face object, not its kernel face, because the face data and edges are asked of the
    // object. Face data and datum are in part units until they are scaled below.
    int kind = 0;
    double fp[3], fn[3], radius = 0, po[3], pn[3];
    if (!MODL_ask_face_data(face, &kind, fp, fn, &radius) || kind != QG_CLASS_plane || !DPLANE_ask(plane, po, pn))
        ERROR_raisef(__FILE__, __LINE__, FACEF_ERR_NOT_PLANAR, "Face %u is not planar.", face);
    double d[3];
    // The line runs along the cross product of the normals. For unit normals its length is the
    // sine of the angle between the planes, so a value near 0 means that they are parallel and
    // have no single line in common.
    Modeling::Cross(fn, pn, d);
    const double len = std::sqrt(Modeling::Dot(d, d));
    if (len < 1e-10)
        ERROR_raisef(__FILE__, __LINE__, FACEF_ERR_NOT_PLANAR, "Face %u is parallel to the dividing plane.", face);
    // The unit length matters below: the projection onto d and the interval both count in true
    // lengths along the line.
    for (double& c : d) c /= len;
    // The point of both planes nearest the origin: a n1 + b n2 with
    // a, b from the two plane equations.
    const double h1 = Modeling::Dot(fn, fp), h2 = Modeling::Dot(pn, po), c = Modeling::Dot(fn, pn);
    // Holds for unit normals, where det is the squared sine of the angle between the planes.
    // Example: face normal (0,0,1) at height 5 and datum normal (1,0,0) at 2 give h1 = 5, h2 = 2,
    // c = 0, det = 1, so a = 5, b = 2 and the point is (2,0,5).
    const double det = 1 - c * c;
    const double a = (h1 - h2 * c) / det, b = (h2 - h1 * c) / det;
    double at[3];
    // From here on everything is in kernel units, to match the vertex points.
    for (int i = 0; i < 3; ++i) at[i] = (a * fn[i] + b * pn[i]) * scale;
    // The line is centred where the face is: a line centred near the origin
    // is as long as the face is far from it, and a face much smaller than
    // that distance gets nothing from its projection.
    const std::vector<std::vector<double>> vertices = vertexPoints(face);
    // Without vertices the line stays centred at the point nearest the origin, and the reach keeps
    // its minimum.
    if (!vertices.empty()) {
        double centre[3] = {0, 0, 0};
        for (const auto& v : vertices)
            for (int i = 0; i < 3; ++i) centre[i] += v[i] / static_cast<double>(vertices.size());
        // Signed distance from the start point to the foot of the face's centre on the line.
        // Moving by it slides the point along the line and never off it.
        const double along = (centre[0] - at[0]) * d[0] + (centre[1] - at[1]) * d[1] + (centre[2] - at[2]) * d[2];
        for (int i = 0; i < 3; ++i) at[i] += along * d[i];
    }
    // Half the line's length: twice the distance to the farthest vertex, but at least one part
    // unit. If the farthest vertex is 30 away, the interval runs from -60 to 60.
    double reach = 1.0 * scale;
    for (const auto& v : vertices) {
        double r[3] = {v[0] - at[0], v[1] - at[1], v[2] - at[2]};
        reach = std::max(reach, 2 * std::sqrt(Modeling::Dot(r, r)));
    }
    tag_t line = NULL_TAG;
    QG_LINE_create(at, d, &line);
    // Handed over straight after creation, so the curve is deleted with the others even if a later
    // face raises an error.
    curves.tags.push_back(line);
    interval->value[0] = -reach;
    interval->value[1] = reach;
}

int divideBody(FEATURE_RECORD* record, int, int* body) {
    *body = 0;
    MODL_divide_feature_parms* p = divideOf(record);
    // The tool was checked when it was set, but it can change or vanish between builds.
    checkTool(p->m_tool);
    tag_t bodyObject = NULL_TAG;
    std::vector<tag_t> faces = kernelFaces(p->m_faces, FEATURE_ERR_TOPOLOGY_LOST, &bodyObject);
    const double scale = faceScaleOf(record);
    // Declared before the imprint so that the curves outlive it. Curves and intervals are parallel
    // lists with a single count in the kernel call, so each curve added needs exactly one
    // interval.
    Curves curves;
    std::vector<QG_INTERVAL_t> intervals;
    double o[3], n[3];
    if (DPLANE_ask(p->m_tool, o, n)) {
        // Each face gets a line of its own, because each face's plane meets the datum in a
        // different place. The loop asks the collector again, as planeLine needs face objects
        // while `faces` holds kernel faces.
        for (tag_t f : SC_ask_faces(p->m_faces)) {
            QG_INTERVAL_t i;
            planeLine(f, p->m_tool, scale, curves, &i);
            intervals.push_back(i);
        }
    } else {
        // The curve object as a kernel curve over the object's own interval.
        tag_t trimmed = NULL_TAG;
        // A single curve serves all faces. Its error code is passed on unchanged.
        if (int code = INT__get_wq_curve_from_curve(p->m_tool, 1e-8, &trimmed))
            ERROR_raise(__FILE__, __LINE__, code, nullptr);
        curves.tags.push_back(trimmed);
        QG_INTERVAL_t i;
        QG_CURVE_ask_interval(trimmed, &i);
        intervals.push_back(i);
    }
    // The stored tolerance is in part units, so it is scaled like any length.
    QG_imprint_o_t options = {1, p->m_tolerance * scale};
    int made = 0;
    tag_t* edges = nullptr;
    FaceTracking t;
    QG_FACE_imprint_cus_normal(static_cast<int>(faces.size()), faces.data(), static_cast<int>(curves.tags.size()),
                               curves.tags.data(), intervals.data(), &options, &made, &edges, &t.track, nullptr);
    // The list of new edges is not kept; DIVIDE_FACE_ask_new_edges finds edges by their position
    // instead.
    SM_free(edges);
    std::vector<tag_t> changed = faces;
    for (tag_t f : facesOfTracking(t.track)) changed.push_back(f);
    FREC_add_entities_to_feature_tag(record, changed);
    return 0;
}

// Whether a kernel point (kernel units) lies on the dividing object.
bool onTool(tag_t tool, const double at[3], double scale, double tolerance) {
    // The tool's own data is in part units and is scaled here; the point and the tolerance must
    // already be in kernel units.
    double o[3], n[3];
    if (DPLANE_ask(tool, o, n)) {
        double r[3] = {at[0] - o[0] * scale, at[1] - o[1] * scale, at[2] - o[2] * scale};
        // With a unit normal the product is the signed distance from the plane, so both sides are
        // treated alike.
        return std::fabs(Modeling::Dot(r, n)) <= tolerance;
    }
    double ends[2][3];
    // A curve that gives no line ends counts as not holding the point.
    if (!CURVE_ask_line_ends(tool, ends[0], ends[1])) return false;
    double d[3], r[3];
    for (int i = 0; i < 3; ++i) {
        d[i] = (ends[1][i] - ends[0][i]) * scale;
        r[i] = at[i] - ends[0][i] * scale;
    }
    double x[3];
    // The cross product's length is the line's length times the point's distance from it, so the
    // tolerance is multiplied by that length instead of dividing. For d = (10,0,0) and r =
    // (4,0.001,0) it compares 0.01 with 10 times the tolerance. The endless line is tested, so
    // points beyond the ends count as well.
    Modeling::Cross(d, r, x);
    return std::sqrt(Modeling::Dot(x, x)) <= tolerance * std::sqrt(Modeling::Dot(d, d));
}

int divideParents(FEATURE_RECORD* record, int, OM::Set* parents) {
    MODL_divide_feature_parms* p = divideOf(record);
    SC_add_parents_to_set(p->m_faces, parents);
    // A datum made by a feature is represented by that feature. Any other tool is itself the
    // parent, and a null tool adds none.
    if (tag_t owner = DATUM_ask_feature_of_entity(p->m_tool))
        parents->Insert(owner);
    else if (p->m_tool)
        parents->Insert(p->m_tool);
    return 0;
}

int divideBodyParents(FEATURE_RECORD* record, OM::Set* parents) {
    addBodyParent(bodyOfCollector(divideOf(record)->m_faces, false), parents);
    return 0;
}

int divideName(FEATURE_RECORD*, TEXT_p_t* name) {
    *name = TEXT_create("Divide Face");
    return 0;
}

// --- Tapers --------------------------------------------------------------------------

void setTaper(DD_taper_body_parms* p, const TAPER_data_s& d) {
    // Raises before anything is stored. The type in the data is not stored: the caller must
    // already have chosen the matching parameter class with taperClass.
    if (!d.angle) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "A taper needs an angle.");
    OM::OM_set_tag(p, g_tpFaces, d.faces);
    OM::OM_set_tag(p, g_tpStationary, d.stationary);
    OM::OM_set_tag(p, g_tpEdges, d.edges);
    OM::OM_set_logical(p, g_tpFlip, d.flipFace);
    OM::OM_set_tag(p, g_tpDirection, d.direction);
    OM::OM_set_tag(p, g_tpAngle, tagOf(d.angle));
}

// The class id is the sole record of the kind, so the stored tags are not consulted.
bool isEdges(const DD_taper_body_parms* p) { return OM::IsSubClass(p->GetClassId(), DD_taper_edges_body_parmsClassId); }

TAPER_data_s taperData(const DD_taper_body_parms* p) {
    TAPER_data_s d;
    // Derived from the class, so the answer cannot disagree with the parameters' kind. The angle
    // is null if its expression is gone.
    d.type = isEdges(p) ? TAPER_TYPE_EDGES : TAPER_TYPE_FACES;
    d.faces = p->m_faces;
    d.stationary = p->m_stationary;
    d.edges = p->m_edges;
    d.flipFace = p->m_flipFace;
    d.direction = p->m_direction;
    d.angle = faceExpOf(p->m_angle);
    return d;
}

void drawDirection(const DD_taper_body_parms* p, double direction[3]) {
    // Asked at each build, so the taper follows a direction that has changed. A missing direction
    // and one that cannot be evaluated raise the same error.
    if (!p->m_direction || !DIRR_ask_direction(p->m_direction, direction))
        ERROR_raise(__FILE__, __LINE__, FACEF_ERR_NO_DIRECTION, "The taper has no draw direction.");
}

int taperBody(FEATURE_RECORD* record, int, int* body) {
    *body = 0;
    DD_taper_body_parms* p = taperOf(record);
    EXP_expression* e = faceExpOf(p->m_angle);
    if (!e) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "The taper has lost its angle.");
    const double angle = EXP_ask_value_of_exp(e) * kDegToRad, scale = faceScaleOf(record);
    double draw[3];
    drawDirection(p, draw);
    // Parallel lists: entry i of `tapers` belongs to entry i of `faces`, and the kernel call
    // passes one count for both.
    std::vector<tag_t> faces;
    std::vector<QG_taper_t> tapers;
    if (!isEdges(p)) {
        double o[3], n[3];
        // Only a taper of faces needs this plane; an edge taper makes its own plane at each edge.
        if (!DPLANE_ask(p->m_stationary, o, n))
            ERROR_raise(__FILE__, __LINE__, FACEF_ERR_NO_DIRECTION, "The taper has no stationary plane.");
        tag_t bodyObject = NULL_TAG;
        faces = kernelFaces(p->m_faces, FEATURE_ERR_TOPOLOGY_LOST, &bodyObject);
        for (std::size_t i = 0; i < faces.size(); ++i) {
            QG_taper_t t;
            for (int k = 0; k < 3; ++k) {
                // All faces share one plane, direction and angle. The point is a position and gets
                // scaled; the normal and the draw direction are not lengths and stay as they are.
                t.point[k] = o[k] * scale;
                t.normal[k] = n[k];
                t.direction[k] = draw[k];
            }
            t.angle = angle;
            tapers.push_back(t);
        }
    } else {
        std::vector<tag_t> refs = p->m_edges ? SC_ask_edge_references(p->m_edges) : std::vector<tag_t>();
        if (refs.empty()) ERROR_raise(__FILE__, __LINE__, FACEF_ERR_NO_FACES, "The taper has no edges.");
        for (tag_t r : refs) {
            tag_t edge = EDGEREF_ask_edge(r);
            tag_t kernelEdge = edge ? TOPOL_ask_kernel_entity(edge) : NULL_TAG;
            // One lost edge stops the whole build rather than being left out of the taper.
            if (!kernelEdge) ERROR_raisef(__FILE__, __LINE__, FEATURE_ERR_TOPOLOGY_LOST, "Edge %u is lost.", edge);
            // Midpoint between the edge's two end vertices, in kernel units; for a curved edge it
            // lies on the chord. Ends (0,0,0) and (10,0,0) give (5,0,0).
            double mid[3] = {0, 0, 0};
            tag_t vertices[2] = {NULL_TAG, NULL_TAG};
            QG_EDGE_ask_vertices(kernelEdge, vertices);
            for (tag_t v : vertices) {
                tag_t point = NULL_TAG;
                double at[3] = {0, 0, 0};
                if (v) QG_VERTEX_ask_point(v, &point);
                if (point) QG_POINT_ask(point, at);
                for (int k = 0; k < 3; ++k) mid[k] += at[k] / 2;
            }
            // The face on the side the draw direction points to (the other when flipped).
            tag_t chosen = NULL_TAG;
            // Compares each neighbouring face's centre with the edge's midpoint along the draw
            // direction. With draw (0,0,1) and a bottom edge of a block 10 high, the wall's centre
            // is 5 ahead and is chosen; the bottom face, at 0, is not ahead and is chosen only
            // when flipped. The first match wins.
            for (tag_t f : EDGE_ask_faces(edge)) {
                double centre[3], normal[3];
                if (!MODL_ask_face_point_and_normal(TOPOL_ask_kernel_entity(f), centre, normal)) continue;
                double r[3] = {centre[0] - mid[0], centre[1] - mid[1], centre[2] - mid[2]};
                const bool ahead = Modeling::Dot(r, draw) > 0;
                if (ahead != p->m_flipFace) {
                    chosen = TOPOL_ask_kernel_entity(f);
                    break;
                }
            }
            if (!chosen)
                ERROR_raisef(__FILE__, __LINE__, FACEF_ERR_NO_FACES, "No face of edge %u lies on the tapered side.",
                             edge);
            faces.push_back(chosen);
            QG_taper_t t;
            for (int k = 0; k < 3; ++k) {
                // The plane that stays fixed passes through the edge's midpoint, square to the
                // draw direction, so no stationary datum is needed. The midpoint came from the
                // kernel and must not be scaled again.
                t.point[k] = mid[k];
                t.normal[k] = draw[k];
                t.direction[k] = draw[k];
            }
            t.angle = angle;
            tapers.push_back(t);
        }
    }
    FaceTracking t;
    QG_FACE_taper(static_cast<int>(faces.size()), faces.data(), tapers.data(), &t.track, nullptr);
    std::vector<tag_t> changed = faces;
    for (tag_t f : facesOfTracking(t.track)) changed.push_back(f);
    FREC_add_entities_to_feature_tag(record, changed);
    return 0;
}

int taperParents(FEATURE_RECORD* record, int, OM::Set* parents) {
    DD_taper_body_parms* p = taperOf(record);
    // Takes the collector that matches the kind, the same one the build works on.
    SC_add_parents_to_set(isEdges(p) ? p->m_edges : p->m_faces, parents);
    if (tag_t owner = DATUM_ask_feature_of_entity(p->m_stationary)) parents->Insert(owner);
    if (p->m_direction) {
        // For a smart direction the objects it is made from are inserted, not the direction
        // itself. Other directions add no parent.
        if (SO_is_smart_object(p->m_direction))
            for (tag_t parent : SO_ask_parents(p->m_direction)) parents->Insert(parent);
    }
    return 0;
}

int taperBodyParents(FEATURE_RECORD* record, OM::Set* parents) {
    DD_taper_body_parms* p = taperOf(record);
    // The kind decides both the collector and how it is read, so the two arguments must agree.
    addBodyParent(bodyOfCollector(isEdges(p) ? p->m_edges : p->m_faces, isEdges(p)), parents);
    return 0;
}

int taperExps(FEATURE_RECORD* record, EXP_expression*** exps, TEXT_p_t** descriptions, int* count) {
    return exps1(taperOf(record)->m_angle, "Angle", exps, descriptions, count);
}

int taperName(FEATURE_RECORD*, TEXT_p_t* name) {
    *name = TEXT_create("Taper");
    return 0;
}

int taperClass(int type) {
    // Any other type raises, and as no return follows, the function relies on the raise not coming
    // back.
    if (type == TAPER_TYPE_FACES) return DD_taper_body_parmsClassId;
    if (type == TAPER_TYPE_EDGES) return DD_taper_edges_body_parmsClassId;
    ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Taper type %d is unknown.", type);
}

}  // namespace

struct FaceFeatureAccess {
    static void registerClasses();
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void FaceFeatureAccess::registerClasses() {
    using OM::HostAttribute;
    using OM::HostClassRegistration;
    const unsigned int tag = OM::OM_TYPE_TAG;
    // Static, so that the table outlives this call. The number of entries is repeated by hand in
    // the class registration below and must be changed along with the table.
    static OM::ClassAttributeStruct offset[] = {
        HostAttribute(&OFFSET_FACE_parmsClassId, &g_ofFaces, "m_faces", offsetof(OFFSET_FACE_parms, m_faces), tag, 1),
        HostAttribute(&OFFSET_FACE_parmsClassId, &g_ofDistance, "m_distance", offsetof(OFFSET_FACE_parms, m_distance),
                      tag, 1),
    };
    static OM::ClassAttributeStruct divide[] = {
        HostAttribute(&MODL_divide_feature_parmsClassId, &g_dvFaces, "m_faces",
                      offsetof(MODL_divide_feature_parms, m_faces), tag, 1),
        HostAttribute(&MODL_divide_feature_parmsClassId, &g_dvTool, "m_tool", offsetof(MODL_divide_feature_parms, m_tool),
                      tag, 1),
        HostAttribute(&MODL_divide_feature_parmsClassId, &g_dvTolerance, "m_tolerance",
                      offsetof(MODL_divide_feature_parms, m_tolerance), OM::OM_TYPE_REAL, 1),
    };
    static OM::ClassAttributeStruct taper[] = {
        HostAttribute(&DD_taper_body_parmsClassId, &g_tpFaces, "m_faces", offsetof(DD_taper_body_parms, m_faces), tag,
                      1),
        HostAttribute(&DD_taper_body_parmsClassId, &g_tpStationary, "m_stationary",
                      offsetof(DD_taper_body_parms, m_stationary), tag, 1),
        HostAttribute(&DD_taper_body_parmsClassId, &g_tpEdges, "m_edges", offsetof(DD_taper_body_parms, m_edges), tag,
                      1),
        HostAttribute(&DD_taper_body_parmsClassId, &g_tpFlip, "m_flipFace", offsetof(DD_taper_body_parms, m_flipFace),
                      OM::OM_TYPE_LOGICAL, 1),
        HostAttribute(&DD_taper_body_parmsClassId, &g_tpDirection, "m_direction",
                      offsetof(DD_taper_body_parms, m_direction), tag, 1),
        HostAttribute(&DD_taper_body_parmsClassId, &g_tpAngle, "m_angle", offsetof(DD_taper_body_parms, m_angle), tag,
                      1),
    };
    const unsigned int sub = OM::OM_CLASS_SUB_OBJECT;
    static HostClassRegistration r1("Vemo::OFFSET_FACE_parms", "Vemo::FEATURE_PARMS", &OFFSET_FACE_parmsClassId, sub,
                                    offset, 2, &OFFSET_FACE_parms::Create,
                                    [](void*) -> unsigned int { return sizeof(OFFSET_FACE_parms); });
    static HostClassRegistration r2("Vemo::MODL_divide_feature_parms", "Vemo::FEATURE_PARMS",
                                    &MODL_divide_feature_parmsClassId, sub, divide, 3,
                                    &MODL_divide_feature_parms::Create,
                                    [](void*) -> unsigned int { return sizeof(MODL_divide_feature_parms); });
    // Registered ahead of the edge taper, which names this class as its base.
    static HostClassRegistration r3("Vemo::DD_taper_body_parms", "Vemo::FEATURE_PARMS", &DD_taper_body_parmsClassId,
                                    sub, taper, 6, &DD_taper_body_parms::Create,
                                    [](void*) -> unsigned int { return sizeof(DD_taper_body_parms); });
    // Passes no table: the class has no fields of its own, and the setters write the base class's
    // fields through the base's attribute ids.
    static HostClassRegistration r4("Vemo::DD_taper_edges_body_parms", "Vemo::DD_taper_body_parms",
                                    &DD_taper_edges_body_parmsClassId, sub, nullptr, 0,
                                    &DD_taper_edges_body_parms::Create,
                                    [](void*) -> unsigned int { return sizeof(DD_taper_edges_body_parms); });
    // The class ids start at 0 and their addresses go to the registrations above, so the functions
    // are attached only after those. A divide gets no expression function, since it holds no
    // expression.
    FMI_set_create_body(OFFSET_FACE_parmsClassId, &offsetBody);
    FMI_set_ask_parents(OFFSET_FACE_parmsClassId, &offsetParents);
    FMI_set_ask_body_parents(OFFSET_FACE_parmsClassId, &offsetBodyParents);
    FMI_set_ask_exps(OFFSET_FACE_parmsClassId, &offsetExps);
    FMI_set_ask_name(OFFSET_FACE_parmsClassId, &offsetName);
    FMI_set_create_body(MODL_divide_feature_parmsClassId, &divideBody);
    FMI_set_ask_parents(MODL_divide_feature_parmsClassId, &divideParents);
    FMI_set_ask_body_parents(MODL_divide_feature_parmsClassId, &divideBodyParents);
    FMI_set_ask_name(MODL_divide_feature_parmsClassId, &divideName);
    // Set for the base taper id only. These functions branch on isEdges, so one set covers both
    // kinds.
    FMI_set_create_body(DD_taper_body_parmsClassId, &taperBody);
    FMI_set_ask_parents(DD_taper_body_parmsClassId, &taperParents);
    FMI_set_ask_body_parents(DD_taper_body_parmsClassId, &taperBodyParents);
    FMI_set_ask_exps(DD_taper_body_parmsClassId, &taperExps);
    FMI_set_ask_name(DD_taper_body_parmsClassId, &taperName);
    for (int id : {OFFSET_FACE_parmsClassId, MODL_divide_feature_parmsClassId, DD_taper_body_parmsClassId})
        FMA_set_without_wq_tag(id, true);
}
#pragma GCC diagnostic pop

namespace {
// Runs the registration while static objects are initialised. It stands after the ids and tables
// it fills, because objects of one source file are initialised from top to bottom.
struct FaceFeaturesRegistrar {
    FaceFeaturesRegistrar() { FaceFeatureAccess::registerClasses(); }
} g_faceFeaturesRegistrar;
}  // namespace
}  // namespace Vemo

using namespace Vemo;

FEATURE_RECORD* OFFSET_FACE_create(CM_part* part, const OFFSET_FACE_data_s& data) {
    // The callback fills the new record's parameters first and then ties it to the body of the
    // same faces.
    return Modeling::CreateBuiltRecord(part, OFFSET_FACE_parmsClassId, "Offset Face", [&](FEATURE_RECORD* r) {
        setOffset(offsetOf(r), data);
        useBody(r, bodyOfCollector(data.faces, false));
    });
}

void OFFSET_FACE_edit(FEATURE_RECORD* record, const OFFSET_FACE_data_s& data) {
    // Raises if the record is no offset face or the distance is missing, before the body is
    // touched or an update logged.
    setOffset(offsetOf(record), data);
    useBody(record, bodyOfCollector(data.faces, false));
    UPDATE_log_object_to_update(OM_ask_object_tag(record));
}

OFFSET_FACE_data_s OFFSET_FACE_ask(const FEATURE_RECORD* record) {
    OFFSET_FACE_parms* p = offsetOf(record);
    OFFSET_FACE_data_s d;
    d.faces = p->m_faces;
    d.distance = faceExpOf(p->m_distance);
    return d;
}

// Unlike OFFSET_FACE_ask, this gives false rather than an error for a null record or another kind
// of feature, so it can be used to test before asking.
bool OFFSET_FACE_is_offset_face(const FEATURE_RECORD* record) {
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p && OM::IsSubClass(p->GetClassId(), OFFSET_FACE_parmsClassId);
}

FEATURE_RECORD* DIVIDE_FACE_create(CM_part* part, const DIVIDE_FACE_data_s& data) {
    return Modeling::CreateBuiltRecord(part, MODL_divide_feature_parmsClassId, "Divide Face", [&](FEATURE_RECORD* r) {
        setDivide(divideOf(r), data);
        useBody(r, bodyOfCollector(data.faces, false));
    });
}

void DIVIDE_FACE_edit(FEATURE_RECORD* record, const DIVIDE_FACE_data_s& data) {
    // A refused tool or tolerance raises here, so the update is logged only for stored data.
    setDivide(divideOf(record), data);
    useBody(record, bodyOfCollector(data.faces, false));
    UPDATE_log_object_to_update(OM_ask_object_tag(record));
}

DIVIDE_FACE_data_s DIVIDE_FACE_ask(const FEATURE_RECORD* record) {
    MODL_divide_feature_parms* p = divideOf(record);
    DIVIDE_FACE_data_s d;
    d.faces = p->m_faces;
    d.tool = p->m_tool;
    d.tolerance = p->m_tolerance;
    return d;
}

bool MODL_is_divide_feature(const FEATURE_RECORD* record) {
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p && OM::IsSubClass(p->GetClassId(), MODL_divide_feature_parmsClassId);
}

// Finds edges by position: an edge of the body is returned when both its end vertices lie on the
// dividing object. With no faces left to lead to a body, the result is empty.
std::vector<tag_t> DIVIDE_FACE_ask_new_edges(FEATURE_RECORD* record) {
    MODL_divide_feature_parms* p = divideOf(record);
    std::vector<tag_t> out;
    tag_t body = bodyOfCollector(p->m_faces, false);
    if (!body) return out;
    const double scale = faceScaleOf(record);
    // The larger of the two tolerances counts, so a stored 0 still leaves room for the modelling
    // tolerance. Both are in part units and are scaled together.
    const double tolerance = std::max(p->m_tolerance, MODL_ask_distance_tolerance()) * scale;
    for (tag_t e : BODY_ask_edges(body)) {
        tag_t vertices[2] = {NULL_TAG, NULL_TAG};
        // Edges whose vertices cannot be asked are left out.
        if (QG_EDGE_ask_vertices(TOPOL_ask_kernel_entity(e), vertices)) continue;
        bool on = true;
        for (tag_t v : vertices) {
            tag_t point = NULL_TAG;
            double at[3];
            // Once one vertex fails, the tests stop and `on` stays false. `at` is read only after
            // the point query has succeeded.
            on = on && v && QG_VERTEX_ask_point(v, &point) == 0 && QG_POINT_ask(point, at) == 0 &&
                 onTool(p->m_tool, at, scale, tolerance);
        }
        if (on) out.push_back(e);
    }
    return out;
}

FEATURE_RECORD* TAPER_create(CM_part* part, const TAPER_data_s& data) {
    // Found before the record is made, so an unknown type raises without leaving a record behind.
    const int classId = taperClass(data.type);
    const bool edges = data.type == TAPER_TYPE_EDGES;
    return Modeling::CreateBuiltRecord(part, classId, "Taper", [&](FEATURE_RECORD* r) {
        setTaper(taperOf(r), data);
        useBody(r, bodyOfCollector(edges ? data.edges : data.faces, edges));
    });
}

void TAPER_edit(FEATURE_RECORD* record, const TAPER_data_s& data) {
    DD_taper_body_parms* p = taperOf(record);
    const int classId = taperClass(data.type);
    // Compares the ids exactly: the edge class is a subclass of the face class, so a subclass test
    // would miss a change from edges to faces.
    if (p->GetClassId() != classId) {
        // A taper of faces becomes one of edges (or back): new parameters of
        // the other class take the record's place in the history.
        OM::PartitionScope scope(PART_ask_partition(CM_ask_part(record->GetPart())));
        auto* fresh = static_cast<DD_taper_body_parms*>(OM_create_object(classId));
        // Filled before the swap, so if the angle is missing the error comes while the record
        // still has its old parameters.
        setTaper(fresh, data);
        // The replaced parameters are returned by the swap and deleted here, since the record no
        // longer uses them.
        if (FEATURE_PARMS* old = FREC_replace_parms(record, fresh)) OM_delete_object(old);
        p = fresh;
    } else {
        setTaper(p, data);
    }
    const bool edges = data.type == TAPER_TYPE_EDGES;
    useBody(record, bodyOfCollector(edges ? data.edges : data.faces, edges));
    UPDATE_log_object_to_update(OM_ask_object_tag(record));
}

TAPER_data_s TAPER_ask(const FEATURE_RECORD* record) { return taperData(taperOf(record)); }

// True for both kinds, because the edge class derives from the face class; TAPER_is_taper_of_edges
// narrows it down.
bool TAPER_is_taper(const FEATURE_RECORD* record) {
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p && OM::IsSubClass(p->GetClassId(), DD_taper_body_parmsClassId);
}

bool TAPER_is_taper_of_edges(const FEATURE_RECORD* record) {
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p && OM::IsSubClass(p->GetClassId(), DD_taper_edges_body_parmsClassId);
}
