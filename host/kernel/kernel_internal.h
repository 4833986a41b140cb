// Kernel internals shared by the QG_ sources: the entity table, tags over
// Open CASCADE shapes and geometry, argument checks and raising.
//
// Only sources of host/kernel (and the modelling operations built on them)
// include this header.
#pragma once
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pnt.hxx>
#include <gp_GTrsf.hxx>
#include <gp_Trsf.hxx>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "vemo/kernel_types.h"

class gp_Lin;
class gp_Vec;
class TopoDS_Face;
class TopoDS_Shell;
class TopoDS_Wire;
#include "vemo/sm.h"

namespace Vemo {
namespace Kernel {

// One attribute field's values.
struct FieldValue {
    std::vector<int> ints;
    std::vector<double> reals;  // reals, or vectors as triples
    std::string text;
    bool hasText = false;
};

struct AttdefData {
    std::string name;
    int attdefClass = 0;
    std::vector<int> ownerTypes;
    std::vector<int> fieldTypes;
    std::vector<std::string> fieldNames;
    // Live attributes of this definition, in tag order. A definition may hold
    // an attribute of every plate, profile and face of a ship: taking one out
    // (a deletion, an undo) or putting one back costs the logarithm of their
    // number, never a shift of all the later ones.
    std::set<tag_t> attribs;
};

struct AttribData {
    tag_t owner = NULL_TAG;
    tag_t attdef = NULL_TAG;
    std::vector<FieldValue> fields;
};

// Identity of a sub-entity inside a body: the sub-shape (same TShape and
// location, any orientation), plus the face it is used in for loops and fins
// and the orientation of the use for fins.
struct SubKey {
    int cls = 0;
    const void* tshape = nullptr;
    TopLoc_Location loc;
    const void* faceTShape = nullptr;
    TopLoc_Location faceLoc;
    int orientation = 0;
    bool operator==(const SubKey& o) const;
};
struct SubKeyHash {
    std::size_t operator()(const SubKey& k) const;
};

struct FacePicker;
struct PointRanger;

// Lazily built maps of a body's sub-shapes, in the kernel's order.
struct BodyCache {
    bool valid = false;
    // Only `faces` is mapped (CachedFaces): asking for the faces alone, as
    // every feature build does for its labels, does not build the edge and
    // vertex maps and their neighbours.
    bool facesValid = false;
    TopTools_IndexedMapOfShape faces, edges, vertices, shells;
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces, vertexEdges;
    // The face box tree and face intersectors of face picking, with the shape
    // and tolerance they were made for (kernel_pick_cache.cpp).
    std::shared_ptr<FacePicker> picker;
    // The distance solver of position ranges, loaded with the body's
    // measured boundary and its sub-shape boxes (kernel_range.cpp).
    std::shared_ptr<PointRanger> ranger;
};

struct BodyData {
    std::unordered_map<SubKey, tag_t, SubKeyHash> subTags;
    BodyCache cache;
    // Chamfers set on edges of the body, waiting for its blends to be fixed:
    // the distance on the face of the edge's first fin and on the other face.
    std::map<tag_t, std::pair<double, double>> chamfers;
    std::uint32_t undoEpoch = 0;  // the undo epoch the body was last recorded in
    // The body's box (QG_TOPOL_find_box) and the shape it was made of: asked
    // again while the body keeps that shape, it is not made again.
    TopoDS_Shape boxedShape;
    double box[6] = {0, 0, 0, 0, 0, 0};
};

// An undo record copies entities member by member (CloneEntity in
// kernel_undo.cpp): a new member is copied there too.
struct Entity {
    int cls = QG_CLASS_null;
    // Topology: the owning body (the body itself for a body) and the shape,
    // oriented as it is used in the body. Loops and fins also keep their face
    // (as used in the body); fins keep their loop's wire.
    tag_t body = NULL_TAG;
    TopoDS_Shape shape;
    TopoDS_Shape face;
    TopoDS_Shape wire;
    tag_t geom = NULL_TAG;   // cached curve, surface or point of a topology
    // Geometry. `owner` is the topology the geometry belongs to (null: free).
    tag_t owner = NULL_TAG;
    Handle(Geom_Curve) curve;
    // The curve's parameter limits, kept so that evaluations check cheaply.
    double paramLo = 0, paramHi = 0, paramSlack = 0;
    bool periodic = false;
    Handle(Geom_Surface) surf;
    gp_Pnt point;
    gp_Trsf trsf;
    // A transform that does not keep angles (a scale by other factors along
    // the axes): `general` set and the whole map in `gtrsf`; `trsf` is then
    // the identity and must not be used.
    bool general = false;
    gp_GTrsf gtrsf;
    std::vector<tag_t> attribs;  // oldest first
    std::unique_ptr<AttdefData> attdef;
    std::unique_ptr<AttribData> attrib;
    std::unique_ptr<BodyData> bodyData;
};

// --- Entity table -------------------------------------------------------------

// Tags index this table; a dead tag keeps a null slot so that it never names
// a later entity. Slot 0 (the null tag) is always empty.
extern std::vector<std::unique_ptr<Entity>> g_entities;

// The live entity of a tag or null.
inline Entity* Find(tag_t tag) { return tag < g_entities.size() ? g_entities[tag].get() : nullptr; }
// A new entity of the class; its tag.
tag_t Create(int cls);
// Registers a body or free geometry that came back (undo) as a root of the
// session, so that the session queries list it again.
void NoteRootEntity(tag_t tag);
// The live bodies (true) or the free curves, surfaces and points (false) of
// the session, in tag order.
std::vector<tag_t> SessionRoots(bool wantBodies);
inline Entity& At(tag_t tag) { return *g_entities[tag]; }  // a live tag (internal use)

// Whether cls is super or one of its kinds.
inline bool IsKindOf(int cls, int super) {
    if (cls == super) return true;
    if (super == QG_CLASS_curve || super == QG_CLASS_surf || super == QG_CLASS_topol)
        return cls > super && cls < super + 1000;
    return false;
}
const char* ClassName(int cls);

// --- Raising and checks --------------------------------------------------------

[[noreturn]] void Raise(const char* file, int line, int code, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
#define QG_RAISE(code, ...) ::Vemo::Kernel::Raise(__FILE__, __LINE__, (code), __VA_ARGS__)
[[noreturn]] void RaiseFailure(const char* file, int line, const char* fn, const Standard_Failure& e);
// In the handler of a public call (`QG_...(...) try { ... } catch (...)`):
// raises the exception being handled as a host error, so that nothing but
// host errors leaves the kernel: a host error as it is, an Open CASCADE
// failure as QG_ERROR_failed naming the call and the failure, a standard
// exception as QG_ERROR_failed with its text.
[[noreturn]] void RaiseForeign(const char* fn);
[[noreturn]] void RaiseBadTag(const char* fn, tag_t tag, int super, const char* role);
[[noreturn]] void RaiseNull(const char* fn, const char* what);
[[noreturn]] void RaiseParam(const char* fn, const Entity& curve, double t);

// Every QG_ function body runs inside these: Open CASCADE failures become
// host errors with QG_ERROR_failed; host errors pass unchanged.
#define QG_TRY try {
#define QG_CATCH                                                                  \
    }                                                                             \
    catch (const Standard_Failure& e) {                                           \
        ::Vemo::Kernel::RaiseFailure(__FILE__, __LINE__, __func__, e);            \
    }

// Checked access for QG_ functions: raises QG_ERROR_not_an_entity for a tag
// that is not live and QG_ERROR_wrong_class for an entity of another class.
inline Entity& Expect(const char* fn, tag_t tag, int super, const char* role = "entity") {
    Entity* e = Find(tag);
    if (__builtin_expect(e && IsKindOf(e->cls, super), 1)) return *e;
    RaiseBadTag(fn, tag, super, role);
}
Entity& ExpectAny(const char* fn, tag_t tag);
// The rigid (angle-keeping) map of a transform entity; raises
// QG_ERROR_bad_value for a general transform, which only the calls that
// rebuild geometry take.
const gp_Trsf& ExpectSimilarity(const char* fn, tag_t transf);

inline void ExpectPtr(const char* fn, const void* p, const char* what) {
    if (__builtin_expect(!p, 0)) RaiseNull(fn, what);
}
// A parameter of a curve entity within its limits (any finite value on a
// periodic curve).
inline void ExpectCurveParam(const char* fn, const Entity& curve, double t) {
    bool ok = curve.periodic ? std::isfinite(t)
                             : (t >= curve.paramLo - curve.paramSlack && t <= curve.paramHi + curve.paramSlack);
    if (__builtin_expect(!ok, 0)) RaiseParam(fn, curve, t);
}
void ExpectCount(const char* fn, int n, const char* what, bool allowZero = true);
// For lists that must come from one body: the first entity sets `body`, one
// from another body raises QG_ERROR_not_same_body ("the <plural> lie in
// different bodies").
void ExpectSameBody(const char* fn, tag_t& body, const Entity& e, const char* plural);
void ExpectFinite(const char* fn, double v, const char* what);
// A tolerance from an option record: 0 means the session precision;
// negative or non-finite raises.
double ToleranceOf(const char* fn, double tolerance);
// Checks an option record's version against the accepted range.
void ExpectVersion(const char* fn, int version, int lo, int hi);
gp_Pnt ToPnt(const char* fn, const double* v, const char* what);
gp_Dir ToDir(const char* fn, const double* v, const char* what);
// A frame from a basis set; the reference direction need only be
// non-parallel to the axis (its part along the axis is dropped).
gp_Ax2 ToAx2(const char* fn, const QG_AXIS2_sf_t* basis);
void FromPnt(const gp_Pnt& p, double* v);
void FromVec(const gp_XYZ& p, double* v);
double LinearPrecision();

// Hands out a host-memory copy of an array (null for an empty one).
template <typename T>
T* HostArray(const std::vector<T>& values);
// Sets *n and (when array is not null) *array from values.
void HandOut(const char* fn, const std::vector<tag_t>& values, int* n, tag_t** array);

// --- Bodies and their sub-entities -------------------------------------------------

tag_t CreateBody(const TopoDS_Shape& shape);
BodyCache& Cache(Entity& body);
// The body's faces in the order of Cache(body).faces, mapping the faces
// alone when the cache is not built.
const TopTools_IndexedMapOfShape& CachedFaces(Entity& body);
// A face of a body that a ray meets: the distance along the ray, the face's
// index in the body cache's face map and the point.
struct RayHit {
    double w;
    int face;
    gp_Pnt p;
};
// Appends the hits of the ray on the body's faces from its start on (and
// within the tolerance before it), nearest first, equal distances in face
// order. With a positive `limit` only the hits up to the limit-th nearest
// distance are found (more when several lie at that distance). The face box
// tree it uses is made once per shape of the body and kept in its cache.
void PickBodyFaces(Entity& body, const gp_Lin& ray, int limit, std::vector<RayHit>& hits);
// Tag of a sub-shape of the body (created on first use). `face` is the face a
// loop or fin is used in; `wire` the wire of a fin.
tag_t SubTag(tag_t body, int cls, const TopoDS_Shape& sub, const TopoDS_Shape& face = TopoDS_Shape(),
             const TopoDS_Shape& wire = TopoDS_Shape());
// The tag a sub-shape already has, or null.
tag_t FindSubTag(tag_t body, int cls, const TopoDS_Shape& sub, const TopoDS_Shape& face = TopoDS_Shape());
SubKey MakeKey(int cls, const TopoDS_Shape& sub, const TopoDS_Shape& face);
// Tag of a vertex, edge or face of the body given as any shape that IsSame
// one of them (null when the body has none such).
tag_t TagOfSubShape(tag_t body, const TopoDS_Shape& sub);
int BodyType(const TopoDS_Shape& shape);
// Class of a sub-shape's entity (vertex, edge, face...).
int ClassOfShape(const TopoDS_Shape& s);
// The shape to hand to Open CASCADE algorithms for a topology.
const TopoDS_Shape& ShapeOf(const char* fn, tag_t topol);

// The sheet the wire sweeps along the vector, the same faces, edges and
// surfaces in the same order as Open CASCADE's prism of it makes, built face
// by face; `faceOfEdge` the face each edge of the wire swept, in the wire's
// order. Only for a wire of forward straight edges at the precision, each
// starting where the one before it ends, no two neighbours in line and none
// along the vector: false (nothing made) for any other.
bool PrismOfStraightWire(const TopoDS_Wire& wire, const gp_Vec& sweep, TopoDS_Shell& shell,
                         std::vector<TopoDS_Face>* faceOfEdge);

// A compound of the shapes.
TopoDS_Compound MakeCompound(const std::vector<TopoDS_Shape>& shapes);

// Gives every edge of a planar face of a newly made shape its curve on that
// plane, where it has none. A face made from a wire gets none, and every
// later operation on the body (all of them leave their arguments as they
// are) would otherwise project each such edge anew, many times over; the
// curves are the ones those projections give.
void StorePlaneCurves(const TopoDS_Shape& shape);

// Kills an entity and everything hanging on it: attributes, owned geometry,
// and for a body all its sub-entities.
void Kill(tag_t tag);
// Kills the sub-entity tags of a body (not the body) and their attributes.
void KillSubEntities(tag_t body);

// --- Bulletin board (kernel_bulletin.cpp) ---------------------------------------

bool BulletinOn();
// Notes an event (QG_BULLETIN_event_...) of a body, face, edge or vertex
// while the board is on; other classes are not recorded.
void BulletinNote(tag_t tag, int cls, tag_t body, int event);
// While the board is on: what an operation made of an entity (its images,
// the one that continues it first; itself when it kept its tag).
void BulletinImages(tag_t old, const std::vector<tag_t>& images);
// A sub-entity got its first tag: new when its body is on the board as
// created or changed.
void NoteSubTag(tag_t tag, int cls, tag_t body);
// Tags every face, edge and vertex of the body (before an in-place change
// while the board is on, so that only new ones are untagged afterwards).
void TagAllSubEntities(tag_t body);

// --- Geometry -------------------------------------------------------------------

int ClassOfCurve(const Handle(Geom_Curve)& c);
int ClassOfSurface(const Handle(Geom_Surface)& s);
tag_t CreateCurve(const Handle(Geom_Curve)& c, tag_t owner = NULL_TAG);
// Gives a curve entity its curve (class and parameter limits follow).
void SetCurve(Entity& e, const Handle(Geom_Curve)& c);
tag_t CreateSurface(const Handle(Geom_Surface)& s, tag_t owner = NULL_TAG);
tag_t CreatePoint(const gp_Pnt& p, tag_t owner = NULL_TAG);
const Handle(Geom_Curve)& CurveOf(const char* fn, tag_t curve);
const Handle(Geom_Surface)& SurfaceOf(const char* fn, tag_t surf);
// The curve's natural parameter limits (infinite ends clipped to +-1e8).
void CurveLimits(const Handle(Geom_Curve)& c, double& t0, double& t1);
// Raises QG_ERROR_bad_parameter unless t lies in the curve's limits.
void ExpectParam(const char* fn, const Handle(Geom_Curve)& c, double t);
void ExpectInterval(const char* fn, const Handle(Geom_Curve)& c, const QG_INTERVAL_t& interval);

// The 3D curve of an edge shape in model coordinates (null for none) and its range.
Handle(Geom_Curve) EdgeCurve(const TopoDS_Shape& edge, double& first, double& last);
// Refreshes the cached geometry of a topology whose shape changed in place.
void RefreshGeometry(Entity& topol);

// --- Attributes -------------------------------------------------------------------

// Copies the attributes of one entity onto another (new attribute tags).
void CopyAttribs(tag_t from, tag_t to);
void DeleteAttrib(tag_t attrib);
// A new attribute of the definition on the owner holding the given fields.
tag_t AttachAttrib(tag_t owner, tag_t attdef, AttribData data);
// A new definition registered under its name; the live definition of a name.
tag_t RegisterAttdef(AttdefData data);
tag_t FindAttdef(const std::string& name);

// --- Undo (kernel_undo.cpp) -------------------------------------------------------

// While an undo mark is open, these record kernel state in the host's undo
// log before it changes, so that undo to the mark restores it: a body's
// entities (the body, its tagged sub-entities, their geometry and every
// attribute on them) before the body's first change since the mark, bodies
// and definitions made after the mark (undo deletes them) and definitions
// deleted after it (undo brings them back with their attributes). Without a
// mark they do nothing.
void NoteBodyChange(tag_t body);
// Counts a body made, given another shape, deleted or restored, for
// QG_SESSION_ask_bodies_revised_since (kernel_session.cpp); with or without a
// mark.
void NoteBodyRevised(tag_t body);
// The same for the body a topology, its geometry or an attribute on either
// belongs to; free geometry and its attributes are not recorded.
void NoteEntityChange(tag_t entity);
void NoteBodyCreated(tag_t body);
void NoteAttdefCreated(tag_t attdef);
void NoteAttdefDeleted(tag_t attdef);
// Makes the definition the one its name finds (kernel_attrib.cpp).
void BindAttdefName(tag_t attdef);

}  // namespace Kernel
}  // namespace Vemo


template <typename T>
T* Vemo::Kernel::HostArray(const std::vector<T>& values) {
    if (values.empty()) return nullptr;
    T* p = static_cast<T*>(SM_alloc(values.size() * sizeof(T)));
    std::memcpy(p, values.data(), values.size() * sizeof(T));
    return p;
}
