// The entity table: tags over Open CASCADE shapes and geometry, checks,
// raising, and the entity-level QG_ functions.
#include <BRepBuilderAPI_Copy.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetCurve.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include <cmath>
#include <cstdarg>
#include <algorithm>
#include <climits>
#include <set>
#include <cstdio>
#include <unordered_map>

#include "kernel_history.h"
#include "kernel_ops_internal.h"
#include "kernel_internal.h"
#include "vemo/cformat.h"
#include "vemo/error.h"
#include "vemo/error_convert.h"
#include "vemo/kernel.h"
#include "vemo/kernel_bulletin.h"
#include "vemo/kernel_check.h"
#include "vemo/kernel_face_sets.h"
#include "vemo/kernel_session_marks.h"

namespace Vemo {
namespace Kernel {

std::vector<std::unique_ptr<Entity>> g_entities(1);

bool SubKey::operator==(const SubKey& o) const {
    return cls == o.cls && tshape == o.tshape && faceTShape == o.faceTShape && orientation == o.orientation &&
           loc.IsEqual(o.loc) && faceLoc.IsEqual(o.faceLoc);
}

std::size_t SubKeyHash::operator()(const SubKey& k) const {
    std::size_t h = std::hash<const void*>()(k.tshape);
    h = h * 31u + std::hash<const void*>()(k.faceTShape);
    h = h * 31u + static_cast<std::size_t>(k.loc.HashCode(INT_MAX));
    h = h * 31u + static_cast<std::size_t>(k.faceLoc.HashCode(INT_MAX));
    return h * 31u + static_cast<std::size_t>(k.cls * 4 + k.orientation);
}

namespace {
// Tags that were made as bodies or geometry and may still be live roots of
// the session: the session queries prune dead and owned ones as they go, so
// that they cost the live roots, not every tag ever made. Every body and
// every face's surface and edge's curve joins as it is made, so a long
// session that never asks would grow the set without end: it is also pruned
// whole each time it has doubled since it was last pruned, which costs each
// tag made a constant share.
struct RootCandidateSet {
    std::set<tag_t> tags;
    std::size_t prunedSize = 0;  // the size left by the last whole pruning
};
RootCandidateSet& rootCandidates() {
    static RootCandidateSet s;
    return s;
}
bool IsRootClass(int cls) {
    return cls == QG_CLASS_body || cls == QG_CLASS_point || IsKindOf(cls, QG_CLASS_curve) ||
           IsKindOf(cls, QG_CLASS_surf);
}
// Whether a candidate is no root any more: dead, or geometry of a topology
// (which dies with it). A body brought back by undo registers again.
bool IsSpentRootCandidate(const Entity* e) {
    return !e || (e->cls != QG_CLASS_body && e->owner != NULL_TAG && Find(e->owner));
}
void AddRootCandidate(tag_t tag) {
    RootCandidateSet& c = rootCandidates();
    c.tags.insert(c.tags.end(), tag);
    if (c.tags.size() < std::max<std::size_t>(2 * c.prunedSize, 1024)) return;
    for (auto it = c.tags.begin(); it != c.tags.end();)
        it = IsSpentRootCandidate(Find(*it)) ? c.tags.erase(it) : std::next(it);
    c.prunedSize = c.tags.size();
}
}  // namespace

void NoteRootEntity(tag_t tag) {
    if (Entity* e = Find(tag))
        if (IsRootClass(e->cls)) AddRootCandidate(tag);
}

namespace {

// Bodies by the count of their last revision, newest last: a list threaded
// through the bodies, so that noting a revision moves one body to the end
// and asking what moved since a count walks back only over what did.
struct BodyRevisions {
    struct Link {
        std::uint64_t revision = 0;
        tag_t older = NULL_TAG, newer = NULL_TAG;
    };
    std::uint64_t count = 0;
    std::unordered_map<tag_t, Link> links;
    tag_t newest = NULL_TAG;
};

BodyRevisions& bodyRevisions() {
    static BodyRevisions* r = new BodyRevisions;  // outlives exit actions of unloading libraries
    return *r;
}

}  // namespace

void NoteBodyRevised(tag_t body) {
    BodyRevisions& r = bodyRevisions();
    ++r.count;
    auto [at, made] = r.links.try_emplace(body);
    BodyRevisions::Link& link = at->second;
    link.revision = r.count;
    if (r.newest == body) return;
    if (!made) {
        if (link.older) r.links[link.older].newer = link.newer;
        if (link.newer) r.links[link.newer].older = link.older;
    }
    link.older = r.newest;
    link.newer = NULL_TAG;
    if (r.newest) r.links[r.newest].newer = body;
    r.newest = body;
}

tag_t Create(int cls) {
    auto& t = g_entities;
    t.emplace_back(new Entity);
    t.back()->cls = cls;
    tag_t tag = static_cast<tag_t>(t.size() - 1);
    if (IsRootClass(cls)) AddRootCandidate(tag);
    return tag;
}

// The live bodies (wantBodies) or free geometry of the session whose tags lie
// above `after`, in tag order.
static std::vector<tag_t> SessionRootsAfter(bool wantBodies, tag_t after) {
    std::vector<tag_t> out;
    RootCandidateSet& c = rootCandidates();
    auto& all = c.tags;
    for (auto it = all.upper_bound(after); it != all.end();) {
        Entity* e = Find(*it);
        if (IsSpentRootCandidate(e)) {
            it = all.erase(it);
            continue;
        }
        if ((e->cls == QG_CLASS_body) == wantBodies) out.push_back(*it);
        ++it;
    }
    if (after == NULL_TAG) c.prunedSize = all.size();
    return out;
}

std::vector<tag_t> SessionRoots(bool wantBodies) { return SessionRootsAfter(wantBodies, NULL_TAG); }

const char* ClassName(int cls) {
    switch (cls) {
        case QG_CLASS_point: return "point";
        case QG_CLASS_transf: return "transform";
        case QG_CLASS_attdef: return "attribute definition";
        case QG_CLASS_attrib: return "attribute";
        case QG_CLASS_group: return "group";
        case QG_CLASS_curve: return "curve";
        case QG_CLASS_line: return "line";
        case QG_CLASS_circle: return "circle";
        case QG_CLASS_ellipse: return "ellipse";
        case QG_CLASS_bcurve: return "B-curve";
        case QG_CLASS_trcurve: return "trimmed curve";
        case QG_CLASS_offset_curve: return "other curve";
        case QG_CLASS_surf: return "surface";
        case QG_CLASS_plane: return "plane";
        case QG_CLASS_cyl: return "cylinder";
        case QG_CLASS_cone: return "cone";
        case QG_CLASS_sphere: return "sphere";
        case QG_CLASS_torus: return "torus";
        case QG_CLASS_bsurf: return "B-surface";
        case QG_CLASS_offset: return "offset surface";
        case QG_CLASS_swept: return "swept surface";
        case QG_CLASS_spun: return "spun surface";
        case QG_CLASS_topol: return "topology";
        case QG_CLASS_vertex: return "vertex";
        case QG_CLASS_edge: return "edge";
        case QG_CLASS_loop: return "loop";
        case QG_CLASS_face: return "face";
        case QG_CLASS_shell: return "shell";
        case QG_CLASS_body: return "body";
        case QG_CLASS_fin: return "fin";
        default: return "entity";
    }
}

void Raise(const char* file, int line, int code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = Vemo::VFormatC(format, args);
    va_end(args);
    ERROR_raise(file, line, code, text.c_str());
}

void RaiseFailure(const char* file, int line, const char* fn, const Standard_Failure& e) {
    const char* what = e.GetMessageString();
    Raise(file, line, QG_ERROR_failed, "%s: the geometric computation failed (%s: %s).", fn,
          e.DynamicType()->Name(), what && *what ? what : "no message");
}

void RaiseForeign(const char* fn) {
    try {
        throw;
    } catch (const Vemo::Error::Exception&) {
        throw;
    } catch (const Standard_Failure& e) {
        RaiseFailure(__FILE__, __LINE__, fn, e);
    } catch (const std::exception& e) {
        Raise(__FILE__, __LINE__, QG_ERROR_failed, "%s: the geometric computation failed (%s).", fn, e.what());
    }
}

namespace {

// An Open CASCADE failure that left a caller of Open CASCADE outside the
// kernel's calls still reaches the user as a host error with its code.
bool translateFailure(const std::exception_ptr& caught, Vemo::Error::Exception* out) {
    try {
        std::rethrow_exception(caught);
    } catch (const Standard_Failure& e) {
        const char* what = e.GetMessageString();
        *out = Vemo::Error::Exception(__FILE__, __LINE__, QG_ERROR_failed,
                                      Vemo::FormatC("The geometric computation failed (%s: %s).", e.DynamicType()->Name(),
                                                    what && *what ? what : "no message"));
        return true;
    } catch (...) {
        return false;
    }
}

struct FailureTranslatorRegistration {
    FailureTranslatorRegistration() { Vemo::Error::RegisterTranslator(&translateFailure); }
} g_failureTranslator;

}  // namespace

const gp_Trsf& ExpectSimilarity(const char* fn, tag_t transf) {
    Entity& t = Expect(fn, transf, QG_CLASS_transf, "transform");
    if (t.general)
        QG_RAISE(QG_ERROR_bad_value, "%s: transform %u scales by different factors along its axes; this call takes "
                 "only a rotation with a uniform scale.", fn, transf);
    return t.trsf;
}

Entity& ExpectAny(const char* fn, tag_t tag) {
    Entity* e = Find(tag);
    if (!e) {
        if (tag == NULL_TAG) QG_RAISE(QG_ERROR_not_an_entity, "%s: the null tag is not a kernel entity.", fn);
        QG_RAISE(QG_ERROR_not_an_entity, "%s: tag %u is not a live kernel entity.", fn, tag);
    }
    return *e;
}

void RaiseNull(const char* fn, const char* what) { QG_RAISE(QG_ERROR_null_argument, "%s: %s is null.", fn, what); }

void RaiseParam(const char* fn, const Entity& curve, double t) {
    ExpectFinite(fn, t, "the parameter");
    QG_RAISE(QG_ERROR_bad_parameter, "%s: parameter %.17g lies outside the curve's interval [%.17g, %.17g].", fn, t,
             curve.paramLo, curve.paramHi);
}

void RaiseBadTag(const char* fn, tag_t tag, int super, const char* role) {
    Entity* e = Find(tag);
    if (!e) {
        if (tag == NULL_TAG)
            QG_RAISE(QG_ERROR_not_an_entity, "%s: the %s is the null tag, not %s %s.", fn, role,
                     Vemo::IndefiniteArticle(ClassName(super)), ClassName(super));
        QG_RAISE(QG_ERROR_not_an_entity, "%s: the %s (tag %u) is not a live kernel entity.", fn, role, tag);
    }
    QG_RAISE(QG_ERROR_wrong_class, "%s: the %s (tag %u) is %s %s, not %s %s.", fn, role, tag,
             Vemo::IndefiniteArticle(ClassName(e->cls)), ClassName(e->cls), Vemo::IndefiniteArticle(ClassName(super)),
             ClassName(super));
}

void ExpectCount(const char* fn, int n, const char* what, bool allowZero) {
    if (n < 0 || (!allowZero && n == 0))
        QG_RAISE(QG_ERROR_bad_count, "%s: %s is %d; it must be %s.", fn, what, n, allowZero ? "0 or more" : "1 or more");
}

void ExpectSameBody(const char* fn, tag_t& body, const Entity& e, const char* plural) {
    if (body && e.body != body) QG_RAISE(QG_ERROR_not_same_body, "%s: the %s lie in different bodies.", fn, plural);
    body = e.body;
}

void ExpectFinite(const char* fn, double v, const char* what) {
    if (!std::isfinite(v)) QG_RAISE(QG_ERROR_bad_value, "%s: %s is not a finite number.", fn, what);
}

double ToleranceOf(const char* fn, double tolerance) {
    ExpectFinite(fn, tolerance, "the tolerance");
    if (tolerance < 0) QG_RAISE(QG_ERROR_bad_tolerance, "%s: the tolerance %g is negative.", fn, tolerance);
    return std::max(tolerance, LinearPrecision());
}

void ExpectVersion(const char* fn, int version, int lo, int hi) {
    if (version < lo || version > hi)
        QG_RAISE(QG_ERROR_bad_option, "%s: option version %d is not one of %d to %d.", fn, version, lo, hi);
}

gp_Pnt ToPnt(const char* fn, const double* v, const char* what) {
    ExpectPtr(fn, v, what);
    for (int i = 0; i < 3; ++i) ExpectFinite(fn, v[i], what);
    return gp_Pnt(v[0], v[1], v[2]);
}

gp_Dir ToDir(const char* fn, const double* v, const char* what) {
    gp_Pnt p = ToPnt(fn, v, what);
    // Scaled by its largest component first: the length of a long vector
    // would overflow.
    double largest = std::max({std::fabs(p.X()), std::fabs(p.Y()), std::fabs(p.Z())});
    if (largest <= gp::Resolution()) QG_RAISE(QG_ERROR_bad_value, "%s: %s is a zero vector.", fn, what);
    gp_XYZ scaled = p.XYZ() / largest;
    return gp_Dir(scaled / scaled.Modulus());
}

gp_Ax2 ToAx2(const char* fn, const QG_AXIS2_sf_t* basis) {
    ExpectPtr(fn, basis, "the basis set");
    gp_Pnt o = ToPnt(fn, basis->location, "the location");
    gp_Dir z = ToDir(fn, basis->axis, "the axis");
    gp_Dir x = ToDir(fn, basis->ref_direction, "the reference direction");
    if (z.IsParallel(x, Precision::Angular()))
        QG_RAISE(QG_ERROR_bad_value, "%s: the reference direction is parallel to the axis.", fn);
    return gp_Ax2(o, z, x);
}

void FromPnt(const gp_Pnt& p, double* v) {
    v[0] = p.X();
    v[1] = p.Y();
    v[2] = p.Z();
}

void FromVec(const gp_XYZ& p, double* v) {
    v[0] = p.X();
    v[1] = p.Y();
    v[2] = p.Z();
}

double LinearPrecision() { return Precision::Confusion(); }

void HandOut(const char* fn, const std::vector<tag_t>& values, int* n, tag_t** array) {
    ExpectPtr(fn, n, "the count output");
    *n = static_cast<int>(values.size());
    if (array) *array = HostArray(values);
}

// --- Bodies ---------------------------------------------------------------------------

int ClassOfShape(const TopoDS_Shape& s) {
    switch (s.ShapeType()) {
        case TopAbs_VERTEX: return QG_CLASS_vertex;
        case TopAbs_EDGE: return QG_CLASS_edge;
        case TopAbs_WIRE: return QG_CLASS_loop;
        case TopAbs_FACE: return QG_CLASS_face;
        case TopAbs_SHELL: return QG_CLASS_shell;
        default: return QG_CLASS_body;
    }
}

int BodyType(const TopoDS_Shape& shape) {
    if (shape.IsNull()) return QG_BODY_type_empty;
    bool solids = false, freeFaces = false, freeEdges = false, freeVertices = false;
    // Walk the structure: anything not inside a solid counts as free.
    std::vector<TopoDS_Shape> stack{shape};
    while (!stack.empty()) {
        TopoDS_Shape s = stack.back();
        stack.pop_back();
        switch (s.ShapeType()) {
            case TopAbs_COMPOUND:
            case TopAbs_COMPSOLID:
                for (TopoDS_Iterator it(s); it.More(); it.Next()) stack.push_back(it.Value());
                break;
            case TopAbs_SOLID: solids = true; break;
            case TopAbs_SHELL:
            case TopAbs_FACE: freeFaces = true; break;
            case TopAbs_WIRE:
            case TopAbs_EDGE: freeEdges = true; break;
            case TopAbs_VERTEX: freeVertices = true; break;
            default: break;
        }
    }
    int kinds = int(solids) + int(freeFaces) + int(freeEdges) + int(freeVertices);
    if (kinds == 0) return QG_BODY_type_empty;
    if (kinds > 1) return QG_BODY_type_general;
    if (solids) return QG_BODY_type_solid;
    if (freeFaces) return QG_BODY_type_sheet;
    if (freeEdges) return QG_BODY_type_wire;
    return QG_BODY_type_acorn;
}

tag_t CreateBody(const TopoDS_Shape& shape) {
    tag_t tag = Create(QG_CLASS_body);
    Entity& e = At(tag);
    e.body = tag;
    e.shape = shape;
    e.bodyData.reset(new BodyData);
    NoteBodyRevised(tag);
    BulletinNote(tag, QG_CLASS_body, tag, QG_BULLETIN_event_create);
    NoteBodyCreated(tag);
    return tag;
}

BodyCache& Cache(Entity& body) {
    BodyCache& c = body.bodyData->cache;
    if (!c.valid) {
        // Faces mapped alone since the shape last changed are kept as they are.
        if (!c.facesValid) c.faces.Clear();
        c.edges.Clear();
        c.vertices.Clear();
        c.shells.Clear();
        c.edgeFaces.Clear();
        c.vertexEdges.Clear();
        c.picker.reset();
        c.ranger.reset();
        if (!body.shape.IsNull()) {
            if (!c.facesValid) TopExp::MapShapes(body.shape, TopAbs_FACE, c.faces);
            TopExp::MapShapes(body.shape, TopAbs_EDGE, c.edges);
            TopExp::MapShapes(body.shape, TopAbs_VERTEX, c.vertices);
            TopExp::MapShapes(body.shape, TopAbs_SHELL, c.shells);
            TopExp::MapShapesAndUniqueAncestors(body.shape, TopAbs_EDGE, TopAbs_FACE, c.edgeFaces);
            TopExp::MapShapesAndUniqueAncestors(body.shape, TopAbs_VERTEX, TopAbs_EDGE, c.vertexEdges);
        }
        c.valid = true;
        c.facesValid = true;
    }
    return c;
}

const TopTools_IndexedMapOfShape& CachedFaces(Entity& body) {
    BodyCache& c = body.bodyData->cache;
    if (!c.valid && !c.facesValid) {
        c.faces.Clear();
        if (!body.shape.IsNull()) TopExp::MapShapes(body.shape, TopAbs_FACE, c.faces);
        c.facesValid = true;
    }
    return c.faces;
}

SubKey MakeKey(int cls, const TopoDS_Shape& sub, const TopoDS_Shape& face) {
    SubKey k;
    k.cls = cls;
    k.tshape = sub.TShape().get();
    k.loc = sub.Location();
    if (cls == QG_CLASS_loop || cls == QG_CLASS_fin) {
        k.faceTShape = face.TShape().get();
        k.faceLoc = face.Location();
    }
    if (cls == QG_CLASS_fin) k.orientation = sub.Orientation() == TopAbs_REVERSED ? 1 : 0;
    return k;
}

tag_t TagOfSubShape(tag_t body, const TopoDS_Shape& sub) {
    BodyCache& c = Cache(At(body));
    const TopTools_IndexedMapOfShape* map = nullptr;
    switch (sub.ShapeType()) {
        case TopAbs_VERTEX: map = &c.vertices; break;
        case TopAbs_EDGE: map = &c.edges; break;
        case TopAbs_FACE: map = &c.faces; break;
        default: return NULL_TAG;
    }
    int i = map->FindIndex(sub);
    return i > 0 ? SubTag(body, ClassOfShape(sub), (*map)(i)) : NULL_TAG;
}

tag_t FindSubTag(tag_t body, int cls, const TopoDS_Shape& sub, const TopoDS_Shape& face) {
    Entity& b = At(body);
    auto it = b.bodyData->subTags.find(MakeKey(cls, sub, face));
    return it == b.bodyData->subTags.end() ? NULL_TAG : it->second;
}

tag_t SubTag(tag_t body, int cls, const TopoDS_Shape& sub, const TopoDS_Shape& face, const TopoDS_Shape& wire) {
    SubKey key = MakeKey(cls, sub, face);
    auto& tags = At(body).bodyData->subTags;
    auto it = tags.find(key);
    if (it != tags.end()) return it->second;
    tag_t tag = Create(cls);
    Entity& e = At(tag);
    e.body = body;
    e.shape = sub;
    e.face = face;
    e.wire = wire;
    At(body).bodyData->subTags.emplace(key, tag);
    NoteSubTag(tag, cls, body);
    return tag;
}

const TopoDS_Shape& ShapeOf(const char* fn, tag_t topol) {
    Entity& e = Expect(fn, topol, QG_CLASS_topol, "topology");
    return e.shape;
}

void DeleteAttrib(tag_t attrib) {
    Entity* a = Find(attrib);
    if (!a || a->cls != QG_CLASS_attrib) return;
    NoteEntityChange(attrib);
    AttribData& d = *a->attrib;
    if (Entity* owner = Find(d.owner)) {
        auto& v = owner->attribs;
        v.erase(std::remove(v.begin(), v.end(), attrib), v.end());
    }
    if (Entity* def = Find(d.attdef)) def->attdef->attribs.erase(attrib);
    g_entities[attrib].reset();
}

void KillSubEntities(tag_t body) {
    Entity& b = At(body);
    std::vector<tag_t> subs;
    for (auto& kv : b.bodyData->subTags) subs.push_back(kv.second);
    b.bodyData->subTags.clear();
    for (tag_t t : subs) Kill(t);
}

void Kill(tag_t tag) {
    Entity* e = Find(tag);
    if (!e) return;
    if (e->cls == QG_CLASS_attrib) {
        DeleteAttrib(tag);
        return;
    }
    if (e->cls == QG_CLASS_body) {
        NoteBodyChange(tag);
        NoteBodyRevised(tag);
    } else if (e->cls == QG_CLASS_attdef)
        NoteAttdefDeleted(tag);
    else
        NoteEntityChange(tag);
    BulletinNote(tag, e->cls, e->body, QG_BULLETIN_event_delete);
    std::vector<tag_t> attribs = e->attribs;
    for (tag_t a : attribs) DeleteAttrib(a);
    if (e->cls == QG_CLASS_attdef) {
        std::vector<tag_t> all(e->attdef->attribs.begin(), e->attdef->attribs.end());
        for (tag_t a : all) DeleteAttrib(a);
    }
    if (e->geom != NULL_TAG) Kill(e->geom);
    if (e->cls == QG_CLASS_body) KillSubEntities(tag);
    g_entities[tag].reset();
}

// --- Geometry helpers ----------------------------------------------------------------

int ClassOfCurve(const Handle(Geom_Curve)& c) {
    if (c.IsNull()) return QG_CLASS_null;
    if (c->IsKind(STANDARD_TYPE(Geom_Line))) return QG_CLASS_line;
    if (c->IsKind(STANDARD_TYPE(Geom_Circle))) return QG_CLASS_circle;
    if (c->IsKind(STANDARD_TYPE(Geom_Ellipse))) return QG_CLASS_ellipse;
    if (c->IsKind(STANDARD_TYPE(Geom_BSplineCurve)) || c->IsKind(STANDARD_TYPE(Geom_BezierCurve)))
        return QG_CLASS_bcurve;
    if (c->IsKind(STANDARD_TYPE(Geom_TrimmedCurve))) return QG_CLASS_trcurve;
    return QG_CLASS_offset_curve;
}

int ClassOfSurface(const Handle(Geom_Surface)& s) {
    if (s.IsNull()) return QG_CLASS_null;
    if (s->IsKind(STANDARD_TYPE(Geom_RectangularTrimmedSurface)))
        return ClassOfSurface(Handle(Geom_RectangularTrimmedSurface)::DownCast(s)->BasisSurface());
    if (s->IsKind(STANDARD_TYPE(Geom_Plane))) return QG_CLASS_plane;
    if (s->IsKind(STANDARD_TYPE(Geom_CylindricalSurface))) return QG_CLASS_cyl;
    if (s->IsKind(STANDARD_TYPE(Geom_ConicalSurface))) return QG_CLASS_cone;
    if (s->IsKind(STANDARD_TYPE(Geom_SphericalSurface))) return QG_CLASS_sphere;
    if (s->IsKind(STANDARD_TYPE(Geom_ToroidalSurface))) return QG_CLASS_torus;
    if (s->IsKind(STANDARD_TYPE(Geom_BSplineSurface)) || s->IsKind(STANDARD_TYPE(Geom_BezierSurface)))
        return QG_CLASS_bsurf;
    if (s->IsKind(STANDARD_TYPE(Geom_OffsetSurface))) return QG_CLASS_offset;
    if (s->IsKind(STANDARD_TYPE(Geom_SurfaceOfLinearExtrusion))) return QG_CLASS_swept;
    if (s->IsKind(STANDARD_TYPE(Geom_SurfaceOfRevolution))) return QG_CLASS_spun;
    return QG_CLASS_bsurf;
}

void SetCurve(Entity& e, const Handle(Geom_Curve)& c) {
    e.curve = c;
    e.cls = ClassOfCurve(c);
    e.periodic = c->IsPeriodic();
    CurveLimits(c, e.paramLo, e.paramHi);
    e.paramSlack = Precision::PConfusion() * std::max(1.0, std::fabs(e.paramHi - e.paramLo));
}

tag_t CreateCurve(const Handle(Geom_Curve)& c, tag_t owner) {
    tag_t tag = Create(ClassOfCurve(c));
    Entity& e = At(tag);
    SetCurve(e, c);
    e.owner = owner;
    return tag;
}

tag_t CreateSurface(const Handle(Geom_Surface)& s, tag_t owner) {
    tag_t tag = Create(ClassOfSurface(s));
    Entity& e = At(tag);
    e.surf = s;
    e.owner = owner;
    return tag;
}

tag_t CreatePoint(const gp_Pnt& p, tag_t owner) {
    tag_t tag = Create(QG_CLASS_point);
    Entity& e = At(tag);
    e.point = p;
    e.owner = owner;
    return tag;
}

const Handle(Geom_Curve)& CurveOf(const char* fn, tag_t curve) { return Expect(fn, curve, QG_CLASS_curve, "curve").curve; }

const Handle(Geom_Surface)& SurfaceOf(const char* fn, tag_t surf) {
    return Expect(fn, surf, QG_CLASS_surf, "surface").surf;
}

static const double kInfiniteParam = 1e8;

void CurveLimits(const Handle(Geom_Curve)& c, double& t0, double& t1) {
    t0 = c->FirstParameter();
    t1 = c->LastParameter();
    if (Precision::IsInfinite(t0)) t0 = -kInfiniteParam;
    if (Precision::IsInfinite(t1)) t1 = kInfiniteParam;
}

void ExpectParam(const char* fn, const Handle(Geom_Curve)& c, double t) {
    ExpectFinite(fn, t, "the parameter");
    if (c->IsPeriodic()) return;
    double t0, t1;
    CurveLimits(c, t0, t1);
    double slack = Precision::PConfusion() * std::max(1.0, std::fabs(t1 - t0));
    if (t < t0 - slack || t > t1 + slack)
        QG_RAISE(QG_ERROR_bad_parameter, "%s: parameter %.17g lies outside the curve's interval [%.17g, %.17g].", fn,
                 t, t0, t1);
}

void ExpectInterval(const char* fn, const Handle(Geom_Curve)& c, const QG_INTERVAL_t& interval) {
    ExpectParam(fn, c, interval.value[0]);
    ExpectParam(fn, c, interval.value[1]);
    if (interval.value[1] < interval.value[0])
        QG_RAISE(QG_ERROR_bad_parameter, "%s: the interval [%.17g, %.17g] runs backwards.", fn, interval.value[0],
                 interval.value[1]);
}

Handle(Geom_Curve) EdgeCurve(const TopoDS_Shape& edge, double& first, double& last) {
    const TopoDS_Edge& e = TopoDS::Edge(edge);
    first = last = 0;
    if (BRep_Tool::Degenerated(e)) return Handle(Geom_Curve)();
    return BRep_Tool::Curve(e, first, last);
}

void RefreshGeometry(Entity& topol) {
    Entity* g = Find(topol.geom);
    if (!g) {
        topol.geom = NULL_TAG;
        return;
    }
    if (topol.cls == QG_CLASS_face) {
        g->surf = BRep_Tool::Surface(TopoDS::Face(topol.shape));
        g->cls = ClassOfSurface(g->surf);
    } else if (topol.cls == QG_CLASS_edge) {
        double f, l;
        Handle(Geom_Curve) c = EdgeCurve(topol.shape, f, l);
        if (c.IsNull()) {
            Kill(topol.geom);
            topol.geom = NULL_TAG;
            return;
        }
        SetCurve(*g, c);
    } else if (topol.cls == QG_CLASS_vertex) {
        g->point = BRep_Tool::Pnt(TopoDS::Vertex(topol.shape));
    }
}

}  // namespace Kernel
}  // namespace Vemo

using namespace Vemo::Kernel;

// --- QG_ entity functions ------------------------------------------------------------

int QG_SESSION_ask_precision(double* precision) try {
    ExpectPtr(__func__, precision, "the precision output");
    *precision = Precision::Confusion();
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_SESSION_ask_size(double* size) try {
    ExpectPtr(__func__, size, "the size output");
    // A thousand kilometres keep the linear precision (1e-7 m) within what a
    // double resolves, with room to spare.
    *size = 1e6;
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_SESSION_ask_angle_precision(double* precision) try {
    ExpectPtr(__func__, precision, "the precision output");
    *precision = Precision::Angular();
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_SESSION_ask_bodies(int* n_bodies, tag_t** bodies) try {
    ExpectPtr(__func__, n_bodies, "the count output");
    HandOut(__func__, SessionRoots(true), n_bodies, bodies);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_SESSION_ask_mark(tag_t* mark) try {
    ExpectPtr(__func__, mark, "the mark output");
    *mark = static_cast<tag_t>(g_entities.size() - 1);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_SESSION_ask_bodies_since(tag_t mark, int* n_bodies, tag_t** bodies) try {
    ExpectPtr(__func__, n_bodies, "the count output");
    HandOut(__func__, SessionRootsAfter(true, mark), n_bodies, bodies);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_SESSION_ask_body_revision(std::uint64_t* revision) try {
    ExpectPtr(__func__, revision, "the revision output");
    *revision = bodyRevisions().count;
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_SESSION_ask_bodies_revised_since(std::uint64_t revision, int* n_bodies, tag_t** bodies) try {
    ExpectPtr(__func__, n_bodies, "the count output");
    const BodyRevisions& r = bodyRevisions();
    if (revision > r.count)
        QG_RAISE(QG_ERROR_bad_value, "%s: the body revision %llu was never reached (it stands at %llu).", __func__,
                 static_cast<unsigned long long>(revision), static_cast<unsigned long long>(r.count));
    std::vector<tag_t> out;
    for (tag_t t = r.newest; t;) {
        const BodyRevisions::Link& link = r.links.at(t);
        if (link.revision <= revision) break;
        out.push_back(t);
        t = link.older;
    }
    std::sort(out.begin(), out.end());
    HandOut(__func__, out, n_bodies, bodies);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_SESSION_ask_geoms(int* n_geoms, tag_t** geoms) try {
    ExpectPtr(__func__, n_geoms, "the count output");
    HandOut(__func__, SessionRoots(false), n_geoms, geoms);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_ENTITY_is(tag_t entity, logical* is_entity) try {
    ExpectPtr(__func__, is_entity, "the result output");
    *is_entity = Find(entity) != nullptr;
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_ENTITY_ask_class(tag_t entity, int* entity_class) try {
    ExpectPtr(__func__, entity_class, "the class output");
    *entity_class = ExpectAny(__func__, entity).cls;
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_CLASS_is_subclass(int entity_class, int super_class, logical* is_subclass) try {
    ExpectPtr(__func__, is_subclass, "the result output");
    *is_subclass = IsKindOf(entity_class, super_class);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_ENTITY_delete(int n_entities, const tag_t* entities) try {
    const char* fn = __func__;
    ExpectCount(fn, n_entities, "the number of entities");
    if (n_entities > 0) ExpectPtr(fn, entities, "the entity array");
    // Check everything first so that a bad entry deletes nothing.
    for (int i = 0; i < n_entities; ++i) {
        Entity& e = ExpectAny(fn, entities[i]);
        if (IsKindOf(e.cls, QG_CLASS_topol) && e.cls != QG_CLASS_body)
            QG_RAISE(QG_ERROR_wrong_class, "%s: entity %u is %s %s of a body; only whole bodies are deleted.", fn,
                     entities[i], Vemo::IndefiniteArticle(ClassName(e.cls)), ClassName(e.cls));
        if (e.owner != NULL_TAG && Find(e.owner))
            QG_RAISE(QG_ERROR_geometry_attached, "%s: the %s %u belongs to %s %u and cannot be deleted alone.", fn,
                     ClassName(e.cls), entities[i], ClassName(At(e.owner).cls), e.owner);
    }
    for (int i = 0; i < n_entities; ++i) Kill(entities[i]);
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

namespace {
// A body copied with new tags throughout; `track` (may be null) receives
// what became of each tagged entity.
tag_t CopyBody(tag_t entity, const TopoDS_Shape& shape, Track* track) {
    BRepBuilderAPI_Copy copier(shape, Standard_True, Standard_False);
    TopTools_ListOfShape args;
    args.Append(shape);
    Handle(BRepTools_History) history = new BRepTools_History(args, copier);
    return CreateDerivedBody(copier.Shape(), {entity}, history, track);
}
}  // namespace

int QG_ENTITY_copy(tag_t entity, tag_t* copy) try {
    const char* fn = __func__;
    ExpectPtr(fn, copy, "the copy output");
    Entity& e = ExpectAny(fn, entity);
    QG_TRY
    if (e.cls == QG_CLASS_body) {
        *copy = CopyBody(entity, e.shape, nullptr);
        return 0;
    }
    tag_t made = NULL_TAG;
    if (IsKindOf(e.cls, QG_CLASS_curve)) {
        made = CreateCurve(Handle(Geom_Curve)::DownCast(e.curve->Copy()));
    } else if (IsKindOf(e.cls, QG_CLASS_surf)) {
        made = CreateSurface(Handle(Geom_Surface)::DownCast(e.surf->Copy()));
    } else if (e.cls == QG_CLASS_point) {
        made = CreatePoint(e.point);
    } else if (e.cls == QG_CLASS_transf) {
        made = Create(QG_CLASS_transf);
        At(made).trsf = At(entity).trsf;
        At(made).general = At(entity).general;
        At(made).gtrsf = At(entity).gtrsf;
    } else {
        QG_RAISE(QG_ERROR_wrong_class, "%s: %s %s cannot be copied on its own.", fn,
                 Vemo::IndefiniteArticle(ClassName(e.cls)), ClassName(e.cls));
    }
    CopyAttribs(entity, made);
    *copy = made;
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}

int QG_ENTITY_copy_2(tag_t entity, const QG_ENTITY_copy_o_t* options, tag_t* copy, QG_TRACK_r_t* tracking) try {
    const char* fn = __func__;
    ClearOutputs(tracking, nullptr);
    ExpectPtr(fn, copy, "the copy output");
    Entity& e = ExpectAny(fn, entity);
    std::set<int> classes = {QG_CLASS_face, QG_CLASS_edge, QG_CLASS_vertex};
    if (options) {
        if (options->o_t_version != 1)
            QG_RAISE(QG_ERROR_bad_value, "%s: option version %d is not 1.", fn, options->o_t_version);
        ExpectCount(fn, options->n_track_classes, "the number of tracked classes", true);
        if (options->n_track_classes > 0) {
            ExpectPtr(fn, options->track_classes, "the tracked classes");
            classes.clear();
            for (int i = 0; i < options->n_track_classes; ++i) {
                const int c = options->track_classes[i];
                if (c != QG_CLASS_face && c != QG_CLASS_edge && c != QG_CLASS_vertex)
                    QG_RAISE(QG_ERROR_bad_value, "%s: class %d cannot be tracked through a copy.", fn, c);
                classes.insert(c);
            }
        }
    }
    if (e.cls != QG_CLASS_body) {
        QG_ENTITY_copy(entity, copy);
        return 0;
    }
    QG_TRY
    Track track;
    *copy = CopyBody(entity, e.shape, &track);
    Track wanted;
    for (const TrackEntry& t : track)
        if (classes.count(At(t.oldTag).cls)) wanted.push_back(t);
    Tracker tracker(tracking);
    tracker.Add(wanted);
    tracker.HandOut();
    QG_CATCH
    return 0;
} catch (...) {
    Vemo::Kernel::RaiseForeign(__func__);
}
