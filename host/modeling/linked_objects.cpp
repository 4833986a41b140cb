// Linked wireframe objects (vemo/link_objects.h): a record that keeps a
// point, a direction or a curve of its own part where an object of another
// part is, named so that saving and loading either part finds it again.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <unordered_map>
#include <vector>

#include "link_record.h"
#include "modeling_internal.h"
#include "vemo/body_topology.h"
#include "vemo/curve_edges.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/face_label.h"
#include "vemo/feature_body.h"
#include "vemo/feature_curves.h"
#include "vemo/link.h"
#include "vemo/link_objects.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/om_set.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/point_feature.h"
#include "vemo/update.h"

namespace Vemo {
namespace {
namespace object_links {

// The stored half of a link. Its fields are registered as attributes by ObjectLinkRegistrar, and
// the code changes them through OM_set_int, OM_set_string and OM_set_tag with the matching id
// rather than by assignment. A new field needs a member, an id, a definition of that id, an entry
// in the attribute table and a higher count there.
class ObjectLinkParms : public FEATURE_PARMS {
public:
    // One of the FERREL_LINK_ values that kindOf returns. It selects the branch taken in naming,
    // finding, copying and comparing the source.
    int m_kind = 0;
    OM::String m_sourcePart;  // the source part's name
    // The record the source is named by (0: none) and the source's place:
    // among that record's curves, among the part's objects of the kind that
    // no record made, or among the edges the two labelled faces share.
    int m_sourceStamp = 0;
    // Counts from 0. It stays -1 for a point made by a point feature, because the stamp alone
    // names that point.
    int m_sourceIndex = -1;
    // An edge's two faces by their labels (stamp 0: the faces had none and
    // the index counts the body's edges).
    int m_label1Stamp = 0, m_label1Number = 0, m_label1Piece = 0;
    int m_label2Stamp = 0, m_label2Number = 0, m_label2Piece = 0;
    // NULL_TAG until the first build succeeds; follow creates the object once and from then on
    // edits it in place.
    tag_t m_copy = NULL_TAG;  // the link's own point, direction or curve
    static OM::AttributeId m_kindAttId, m_sourcePartAttId, m_sourceStampAttId, m_sourceIndexAttId, m_label1StampAttId,
        m_label1NumberAttId, m_label1PieceAttId, m_label2StampAttId, m_label2NumberAttId, m_label2PieceAttId,
        m_copyAttId;
    // Constructs in the memory the caller supplies, so nothing is allocated here, and null memory
    // gives null back.
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) ObjectLinkParms(classId, context) : nullptr;
    }

protected:
    ObjectLinkParms(int classId, void* context) : FEATURE_PARMS(classId, context) {}
};
OM::AttributeId ObjectLinkParms::m_kindAttId, ObjectLinkParms::m_sourcePartAttId, ObjectLinkParms::m_sourceStampAttId,
    ObjectLinkParms::m_sourceIndexAttId, ObjectLinkParms::m_label1StampAttId, ObjectLinkParms::m_label1NumberAttId,
    ObjectLinkParms::m_label1PieceAttId, ObjectLinkParms::m_label2StampAttId, ObjectLinkParms::m_label2NumberAttId,
    ObjectLinkParms::m_label2PieceAttId, ObjectLinkParms::m_copyAttId;
int ObjectLinkParmsClassId = 0;

using ObjLink = ObjectLinkParms;

// Gives null for a null record, a record without parms, or parms of another class. The class id
// comparison is what makes the static_cast valid, so callers can pass any record and test the
// result.
ObjLink* parmsOf(const FEATURE_RECORD* record) {
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p && p->GetClassId() == ObjectLinkParmsClassId ? static_cast<ObjLink*>(p) : nullptr;
}

// The owning record's tag is the key of both session maps, followed() and builtFrom().
tag_t recordTag(const ObjLink* p) { return OM_ask_object_tag(p->AskOwningRecord()); }

// What each link followed last in this session: it keeps its tag while the
// source part's objects are renumbered around it.
std::unordered_map<tag_t, tag_t>& followed() {
    // Allocated once and never deleted, so the map can still be used while other static objects
    // are being destroyed at exit.
    static auto* m = new std::unordered_map<tag_t, tag_t>;
    return *m;
}

// What each curve or edge link was last built from in this session: the
// source curve's kernel curve, or the kernel body of the edge's body. A
// source rebuilt since makes the link out of date.
std::unordered_map<tag_t, tag_t>& builtFrom() {
    static auto* m = new std::unordered_map<tag_t, tag_t>;
    return *m;
}

bool isEdge(tag_t object) {
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(object, &type, &subtype);
    return type == OBJ_TYPE_SOLID_BODY && subtype == OBJ_SUBTYPE_EDGE;
}

// Returns 0 for a null or dead tag and for an object that is none of the four kinds, so a nonzero
// result also means that the object is alive.
int kindOf(tag_t object) {
    if (!object || !OBJ_is_alive(object)) return 0;
    if (Modeling::ObjectOfClass(object, POINTClassId)) return FERREL_LINK_POINT;
    if (Modeling::ObjectOfClass(object, DIRRClassId)) return FERREL_LINK_DIRECTION;
    if (CURVE_is_curve(object)) return FERREL_LINK_CURVE;
    if (isEdge(object)) return FERREL_LINK_EDGE;
    return 0;
}

// The order of this list matters: a stored source index is a position in it, after the filtering
// done by candidates.
std::vector<tag_t> objectsOfClass(PART_part* part, int classId) {
    std::vector<tag_t> out;
    if (!part) return out;
    for (OM::Object* o : OM::OM_ask_partition_objects_of_class(PART_ask_partition(part), classId))
        out.push_back(OM_ask_object_tag(o));
    return out;
}

// A feature that is not a FEATURE_RECORD, or whose stamp is not positive, counts as no record,
// because a stored stamp of 0 already means that no record names the source.
FEATURE_RECORD* curveFeature(tag_t curve) {
    tag_t feature = es_dcurve_ask_feature(curve);
    auto* record = feature ? dynamic_cast<FEATURE_RECORD*>(OM::TAG_ask_pointer_of_tag(feature)) : nullptr;
    return record && FREC_ask_time_stamp(record) > 0 ? record : nullptr;
}

// The objects of the kind in the part that the name (stamp, index) counts
// among: a record's curves, or the objects no record made.
std::vector<tag_t> candidates(PART_part* part, int kind, int stamp) {
    std::vector<tag_t> out;
    if (kind == FERREL_LINK_POINT) {
        // Points that belong to a feature are left out, since nameOf names those by the feature's
        // stamp without an index.
        for (tag_t t : objectsOfClass(part, POINTClassId))
            if (!PNTF_ask_feature_of_point(t)) out.push_back(t);
    } else if (kind == FERREL_LINK_DIRECTION) {
        // Directions are counted over the whole part, whatever the stamp.
        out = objectsOfClass(part, DIRRClassId);
    } else if (kind == FERREL_LINK_CURVE) {
        for (tag_t t : objectsOfClass(part, WireFrame::CurveClassId)) {
            FEATURE_RECORD* r = curveFeature(t);
            // The conditional covers the whole test: with stamp 12 only curves of the record
            // stamped 12 pass, and with stamp 0 only curves that no record made.
            if (stamp ? r && FREC_ask_time_stamp(r) == stamp : !r) out.push_back(t);
        }
    }
    return out;
}

FEATURE_RECORD* recordOfStamp(PART_part* part, int stamp) {
    // A stamp of 0 or less names no record, so it must not be matched against records that have no
    // positive stamp themselves.
    if (!part || stamp <= 0) return nullptr;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
        if (FREC_ask_time_stamp(r) == stamp) return r;
    return nullptr;
}

// Accepts a record only if it reports this same body as its own. edgeByName goes the other way,
// from stamp to record to FREC_ask_body, and would otherwise arrive at a different body.
FEATURE_RECORD* bodyBuilder(tag_t body) {
    FEATURE_RECORD* r = body ? FREC_ask_frec_of_object(body) : nullptr;
    return r && FREC_ask_body(r) == body && FREC_ask_time_stamp(r) > 0 ? r : nullptr;
}

FREF_face_label_t labelOfFace(tag_t face) { return FREF_ask_face_label(TOPOL_ask_kernel_entity(face)); }

// The edges two host faces share, in the first face's edge order.
std::vector<tag_t> sharedEdges(tag_t face1, tag_t face2) {
    // nameOf takes an index into this list and edgeByName reads it back, so both must pass the
    // faces in the same order: label 1's face first, label 2's second.
    std::vector<tag_t> out;
    for (tag_t e : FACE_ask_edges(face1)) {
        const std::vector<tag_t> faces = EDGE_ask_faces(e);
        if (std::find(faces.begin(), faces.end(), face2) != faces.end()) out.push_back(e);
    }
    return out;
}

// How a source is named for good; false when it cannot be.
struct SourceName {
    int stamp = 0;
    int index = -1;
    FREF_face_label_t label1, label2;
};

// Turns a live source into the stamp, index and labels that sourceOf and edgeByName resolve again.
// The result may be partly filled when this returns false, so use it only after true.
bool nameOf(tag_t source, int kind, SourceName* name) {
    PART_part* part = PART_ask_part_of_object(source);
    if (!part) return false;
    *name = SourceName();
    if (kind == FERREL_LINK_POINT) {
        if (FEATURE_RECORD* r = PNTF_ask_feature_of_point(source); r && FREC_ask_time_stamp(r) > 0) {
            // A point feature has one point to ask for, so the index is left at -1.
            name->stamp = FREC_ask_time_stamp(r);
            return true;
        }
    }
    if (kind == FERREL_LINK_EDGE) {
        tag_t body = TOPOL_ask_body(source);
        FEATURE_RECORD* builder = bodyBuilder(body);
        // Without a builder there is no stamp to find the body by later, so the edge cannot be
        // linked.
        if (!builder) return false;
        name->stamp = FREC_ask_time_stamp(builder);
        const std::vector<tag_t> faces = EDGE_ask_faces(source);
        // An edge that does not lie between exactly two faces keeps empty labels and is counted
        // among the body's edges below.
        if (faces.size() == 2) {
            name->label1 = labelOfFace(faces[0]);
            name->label2 = labelOfFace(faces[1]);
        }
        // Both labels are needed. Two faces can share several edges, so the index tells them
        // apart: if the source is the second shared edge, it is stored as index 1.
        if (name->label1.stamp && name->label2.stamp) {
            const std::vector<tag_t> shared = sharedEdges(faces[0], faces[1]);
            auto at = std::find(shared.begin(), shared.end(), source);
            if (at != shared.end()) {
                name->index = static_cast<int>(at - shared.begin());
                return true;
            }
        }
        // Clears a label that only one of the faces had. edgeByName looks at label 1's stamp alone
        // to choose between the two ways of counting, so a leftover label would make it read this
        // body-wide index as one among shared edges.
        name->label1 = name->label2 = FREF_face_label_t();
        const std::vector<tag_t> edges = BODY_ask_edges(body);
        auto at = std::find(edges.begin(), edges.end(), source);
        if (at == edges.end()) return false;
        name->index = static_cast<int>(at - edges.begin());
        return true;
    }
    if (kind == FERREL_LINK_CURVE)
        if (FEATURE_RECORD* r = curveFeature(source)) name->stamp = FREC_ask_time_stamp(r);
    // The stamp is set before this call because it decides which curves are counted. The third
    // curve of the record stamped 12 becomes stamp 12, index 2.
    const std::vector<tag_t> among = candidates(part, kind, name->stamp);
    auto at = std::find(among.begin(), among.end(), source);
    if (at == among.end()) return false;
    name->index = static_cast<int>(at - among.begin());
    return true;
}

// Writes only the values that differ. rebuildStale calls this for its links after every update,
// and an unchanged name then causes no attribute writes.
void storeName(ObjLink* p, const SourceName& name) {
    if (p->m_sourceStamp != name.stamp) OM_set_int(p, ObjLink::m_sourceStampAttId, name.stamp);
    if (p->m_sourceIndex != name.index) OM_set_int(p, ObjLink::m_sourceIndexAttId, name.index);
    const int values[6] = {name.label1.stamp, name.label1.number, name.label1.piece,
                           name.label2.stamp, name.label2.number, name.label2.piece};
    // The three arrays run in parallel, so an entry added or moved in one has to be added or moved
    // in the others.
    const int now[6] = {p->m_label1Stamp, p->m_label1Number, p->m_label1Piece,
                        p->m_label2Stamp, p->m_label2Number, p->m_label2Piece};
    const OM::AttributeId* ids[6] = {&ObjLink::m_label1StampAttId, &ObjLink::m_label1NumberAttId, &ObjLink::m_label1PieceAttId,
                                     &ObjLink::m_label2StampAttId, &ObjLink::m_label2NumberAttId, &ObjLink::m_label2PieceAttId};
    for (int i = 0; i < 6; ++i)
        if (values[i] != now[i]) OM_set_int(p, *ids[i], values[i]);
}

// The part name is written when the link is created; storeName refreshes the stamp, index and
// labels but not this name.
PART_part* sourcePartOf(const ObjLink* p) { return PART_ask_part_of_name(OM_ask_string(p, ObjLink::m_sourcePartAttId)); }

// The reverse of the edge branch of nameOf: stamp to builder, builder to body, then the index
// among either the shared edges or all edges of the body. A step that finds nothing ends in
// NULL_TAG.
tag_t edgeByName(const ObjLink* p, PART_part* part) {
    FEATURE_RECORD* builder = recordOfStamp(part, p->m_sourceStamp);
    tag_t body = builder ? FREC_ask_body(builder) : NULL_TAG;
    tag_t kernelBody = body ? SOLID_ask_kernel_body(body) : NULL_TAG;
    if (!kernelBody || p->m_sourceIndex < 0) return NULL_TAG;
    const auto index = static_cast<std::size_t>(p->m_sourceIndex);
    // No label 1 means that nameOf counted over the whole body, so the index is read from the same
    // list.
    if (!p->m_label1Stamp) {
        const std::vector<tag_t> edges = BODY_ask_edges(body);
        return index < edges.size() ? edges[index] : NULL_TAG;
    }
    const std::vector<tag_t> f1 =
        FREF_ask_faces_of_label(kernelBody, {p->m_label1Stamp, p->m_label1Number, p->m_label1Piece});
    const std::vector<tag_t> f2 =
        FREF_ask_faces_of_label(kernelBody, {p->m_label2Stamp, p->m_label2Number, p->m_label2Piece});
    // Each label must lead to exactly one face. With none, or with several, the shared edges are
    // not determined, and the source is reported as not found rather than guessed.
    if (f1.size() != 1 || f2.size() != 1) return NULL_TAG;
    const std::vector<tag_t> shared =
        sharedEdges(TOPOL_ask_object_of_kernel(f1.front()), TOPOL_ask_object_of_kernel(f2.front()));
    return index < shared.size() ? shared[index] : NULL_TAG;
}

// The link's source: what it followed last while that is still an object
// of the kind in the source part (an edge: with a kernel edge), else what
// its stored name gives; NULL_TAG when the part is not loaded or the source
// is gone.
tag_t sourceOf(const ObjLink* p) {
    PART_part* part = sourcePartOf(p);
    if (!part) return NULL_TAG;
    // The remembered tag is tried before the name because the name is a position, and positions
    // shift when objects are added or removed. The tag must still be alive and of the same kind
    // and part, or it is ignored.
    auto last = followed().find(recordTag(p));
    if (last != followed().end() && OBJ_is_alive(last->second) && kindOf(last->second) == p->m_kind &&
        PART_ask_part_of_object(last->second) == part &&
        (p->m_kind != FERREL_LINK_EDGE || TOPOL_ask_kernel_entity(last->second)))
        return last->second;
    if (p->m_kind == FERREL_LINK_EDGE) return edgeByName(p, part);
    // A point with a stamp has no usable index, so it is asked from its record, provided that
    // record is still a point feature.
    if (p->m_kind == FERREL_LINK_POINT && p->m_sourceStamp) {
        FEATURE_RECORD* r = recordOfStamp(part, p->m_sourceStamp);
        return r && PNTF_is_point_feature(r) ? PNTF_ask_point(r) : NULL_TAG;
    }
    // Covers curves, directions and points that no feature made. An index past the end of the list
    // gives NULL_TAG.
    const std::vector<tag_t> among = candidates(part, p->m_kind, p->m_sourceStamp);
    return p->m_sourceIndex >= 0 && static_cast<std::size_t>(p->m_sourceIndex) < among.size()
               ? among[static_cast<std::size_t>(p->m_sourceIndex)]
               : NULL_TAG;
}

PART_part* linkPartOf(const ObjLink* p) {
    FEATURE_RECORD* record = p->AskOwningRecord();
    return record ? CM_ask_part(record->GetPart()) : nullptr;
}

// Part units of the source as part units of the link's part.
double unitRatio(const ObjLink* p, tag_t source) {
    // With a kernel scale of 1 in the source part and 2 in the link's part the ratio is 0.5, so a
    // coordinate of 10 becomes 5. It applies to positions only, never to direction vectors.
    return PART_ask_kernel_scale(PART_ask_part_of_object(source)) / PART_ask_kernel_scale(linkPartOf(p));
}

// The curve of the source as a new curve of the link's part: a copy of a
// curve's kernel curve, or the curve of an edge.
tag_t newCurveOf(const ObjLink* p, tag_t source) {
    // Directs the creation of the copy to the partition of the link's part for the rest of this
    // function.
    OM::PartitionScope scope(PART_ask_partition(linkPartOf(p)));
    if (p->m_kind == FERREL_LINK_CURVE) {
        tag_t kernel = CURVE_ask_kernel_curve(source);
        if (!kernel) return NULL_TAG;
        double interval[2];
        CURVE_ask_interval(source, interval);
        tag_t copy = NULL_TAG;
        // The kernel curve is copied first, so that the link's curve does not share the source's
        // own kernel curve.
        QG_ENTITY_copy(kernel, &copy);
        return CURVE_create_from_kernel(copy, interval);
    }
    // The edge is turned into a curve with the link's part as the work part. The caller's work
    // part has to be put back on every way out, including an exception.
    PART_part* work = CONTEXT_ask_work_part();
    CONTEXT_set_work_part_quiet(linkPartOf(p));
    tag_t curve = NULL_TAG;
    int code = 0;
    try {
        // Asked after the switch, so it is read while the link's part is the work part.
        const double tolerance = MODL_ask_distance_tolerance();
        const double tolerances[2] = {tolerance, tolerance};
        code = CURVE_create_from_edge(source, tolerances, &curve);
    } catch (...) {
        CONTEXT_set_work_part_quiet(work);
        throw;
    }
    CONTEXT_set_work_part_quiet(work);
    // Raised only after the work part is restored, so a failure code does not leave the caller in
    // another part.
    if (code) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    return curve;
}

// The value compared to detect a rebuilt source. For an edge it is the kernel body of the whole
// body, so a rebuild of that body counts even if this edge came out the same. Points and
// directions give NULL_TAG, as sameValue compares those by coordinates.
tag_t builtFromOf(const ObjLink* p, tag_t source) {
    if (p->m_kind == FERREL_LINK_CURVE) return CURVE_ask_kernel_curve(source);
    if (p->m_kind == FERREL_LINK_EDGE) return SOLID_ask_kernel_body(TOPOL_ask_body(source));
    return NULL_TAG;
}

// Copies the source into the link's object, made on the first build.
void follow(ObjLink* p, tag_t source) {
    // Used for points and for the origins of directions. Curves go through newCurveOf, which does
    // not use it.
    const double ratio = unitRatio(p, source);
    if (p->m_kind == FERREL_LINK_POINT) {
        double at[3];
        POINT_ask(source, at);
        for (double& v : at) v *= ratio;
        if (!p->m_copy) {
            OM::PartitionScope scope(PART_ask_partition(linkPartOf(p)));
            OM_set_tag(p, ObjLink::m_copyAttId, POINT_create(at));
        } else {
            double now[3];
            POINT_ask(p->m_copy, now);
            // Sets the position only if a coordinate really differs, so a build with an unmoved
            // source leaves the point untouched.
            if (!std::equal(now, now + 3, at)) POINT_set_position(p->m_copy, at);
        }
    } else if (p->m_kind == FERREL_LINK_DIRECTION) {
        double direction[3], origin[3];
        // Checked before the copy is created or changed, so a source without a direction leaves
        // the link's object as it was.
        if (!DIRR_ask_direction(source, direction))
            ERROR_raise(__FILE__, __LINE__, MODL_ERR_BAD_VECTOR, "The direction's points give no direction.");
        DIRR_ask_origin(source, origin);
        // The origin is a position and is converted; the direction is copied as it is.
        for (double& v : origin) v *= ratio;
        if (!p->m_copy) {
            OM::PartitionScope scope(PART_ask_partition(linkPartOf(p)));
            OM_set_tag(p, ObjLink::m_copyAttId, DIRR_create_doubles(origin, direction));
        } else {
            double d[3], o[3];
            DIRR_ask_direction(p->m_copy, d);
            DIRR_ask_origin(p->m_copy, o);
            // An existing direction is edited through its attributes, vector and origin
            // separately, and so keeps its tag.
            OM::Object* copy = OM::TAG_ask_pointer_of_tag(p->m_copy);
            if (!std::equal(d, d + 3, direction)) OM::OM_set_reals(copy, ModelingAccess::dirrAttId, 3, direction);
            if (!std::equal(o, o + 3, origin)) OM::OM_set_reals(copy, ModelingAccess::dirrOriginAttId, 3, origin);
        }
    } else {
        tag_t made = newCurveOf(p, source);
        // Raised while the link's existing curve is still unchanged.
        if (!made) ERROR_raise(__FILE__, __LINE__, FERREL_ERR_NO_GEOMETRY, nullptr);
        if (!p->m_copy) {
            OM_set_tag(p, ObjLink::m_copyAttId, made);
        } else {
            // The link's curve keeps its tag, so that what is built on it stays.
            CURVE_edit_geometry(p->m_copy, made);
            // The new curve only carried the geometry over; without this, each rebuild would leave
            // another curve in the link's part.
            OM_delete_object(OM::TAG_ask_pointer_of_tag(made));
        }
        // Recorded after the copy succeeded. If an earlier step raises, the old entry remains and
        // rebuildStale still sees the link as out of date.
        builtFrom()[recordTag(p)] = builtFromOf(p, source);
    }
    // From here sourceOf returns this object directly. The stored name is then refreshed to the
    // source's present place; if nameOf fails, the earlier name is kept.
    followed()[recordTag(p)] = source;
    SourceName name;
    if (nameOf(source, p->m_kind, &name)) storeName(p, name);
}

int buildLink(FEATURE_RECORD* record, int, int* body) {
    *body = 0;
    // Build callback of the link record. It reports zero bodies, since a link yields only a point,
    // a direction or a curve, and returns an error code when the source cannot be found or has no
    // geometry.
    ObjLink* p = parmsOf(record);
    if (!p) return FERREL_ERR_NOT_A_LINK;
    tag_t source = sourceOf(p);
    if (!source) return FERREL_ERR_SOURCE_LOST;
    // Tested before follow, so that missing geometry comes back as a return code with nothing
    // changed.
    if ((p->m_kind == FERREL_LINK_CURVE && !CURVE_ask_kernel_curve(source)) ||
        (p->m_kind == FERREL_LINK_EDGE && !TOPOL_ask_kernel_entity(source)))
        return FERREL_ERR_NO_GEOMETRY;
    follow(p, source);
    return 0;
}

// What a source in the link's own part is made by comes first in its update.
int askParents(FEATURE_RECORD* record, int, OM::Set* parents) {
    // A link whose source is not found simply has no parents here; buildLink is the one that
    // reports the loss.
    ObjLink* p = parmsOf(record);
    tag_t source = p ? sourceOf(p) : NULL_TAG;
    if (!source) return 0;
    FEATURE_RECORD* maker = nullptr;
    if (p->m_kind == FERREL_LINK_POINT) maker = PNTF_ask_feature_of_point(source);
    if (p->m_kind == FERREL_LINK_CURVE) maker = curveFeature(source);
    // A record must not become its own parent, as that would make the update order circular.
    if (maker && maker != record) parents->Insert(OM_ask_object_tag(maker));
    // For an edge the parent inserted is the body's tag, not the record that built it. Directions
    // add no parent.
    if (p->m_kind == FERREL_LINK_EDGE) parents->Insert(TOPOL_ask_body(source));
    return 0;
}

// The link owns its object.
int deleteLink(FEATURE_RECORD* record) {
    // The copy may be missing if the link was never built, or already dead. It is logged for
    // deletion in the update instead of being deleted on the spot.
    if (ObjLink* p = parmsOf(record))
        if (p->m_copy && OBJ_is_alive(p->m_copy)) UPDATE_log_object_to_delete(p->m_copy);
    // Both maps are keyed by record tag, so their entries go with the record.
    followed().erase(OM_ask_object_tag(record));
    builtFrom().erase(OM_ask_object_tag(record));
    return 0;
}

// For points and directions only. The comparison is exact because follow stores the same product:
// a source coordinate of 10 with ratio 0.5 is held as 5 and compared with 5. Values that cannot be
// read count as different, which leads to a rebuild.
bool sameValue(const ObjLink* p, tag_t source) {
    const double ratio = unitRatio(p, source);
    double a[3], b[3];
    if (p->m_kind == FERREL_LINK_POINT) {
        if (!POINT_ask(source, a) || !POINT_ask(p->m_copy, b)) return false;
        for (int i = 0; i < 3; ++i)
            if (a[i] * ratio != b[i]) return false;
        return true;
    }
    if (!DIRR_ask_direction(source, a) || !DIRR_ask_direction(p->m_copy, b) || !std::equal(a, a + 3, b)) return false;
    DIRR_ask_origin(source, a);
    DIRR_ask_origin(p->m_copy, b);
    for (int i = 0; i < 3; ++i)
        if (a[i] * ratio != b[i]) return false;
    return true;
}

// A source in another part changes with its own part's update, which does
// not reach the links of other parts: after every update the links whose
// source differs from what they hold are built again, and what uses them is
// marked for the next update. Only the parts holding links are read.
void rebuildStale(void*) {
    // Links are collected first and built afterwards, so no build runs while the lists of parts
    // and records are being walked.
    std::vector<FEATURE_RECORD*> stale;
    for (PART_part* part : PART_ask_loaded_parts_holding_kind(ObjectLinkParmsClassId))
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part))) {
            ObjLink* p = parmsOf(r);
            // Suppressed links are left alone, and a link without a copy has had no successful
            // build, so there is nothing to compare.
            if (!p || FREC_is_suppressed(r) || !p->m_copy) continue;
            tag_t source = sourceOf(p);
            // With the source's part not loaded or the source gone, the link keeps the geometry it
            // last had.
            if (!source) continue;
            // The source part's objects may have been renumbered around the
            // source: its place is kept up to date, so a reload finds it.
            SourceName name;
            if (nameOf(source, p->m_kind, &name)) storeName(p, name);
            if (p->m_kind == FERREL_LINK_POINT || p->m_kind == FERREL_LINK_DIRECTION) {
                if (!sameValue(p, source)) stale.push_back(r);
                continue;
            }
            // If builtFrom() holds tag 50 and the source now gives tag 61, the link is stale. A
            // null tag now means there is nothing to build from, so the link is not queued.
            const tag_t now = builtFromOf(p, source);
            auto it = builtFrom().find(OM_ask_object_tag(r));
            if (it == builtFrom().end())
                builtFrom()[OM_ask_object_tag(r)] = now;  // loaded: built from what is there
            else if (now && it->second != now)
                stale.push_back(r);
        }
    // Dependents are marked only when the build returns 0. A successful build also renews what the
    // checks above compare, so the next pass does not queue the same link again for the same
    // change.
    for (FEATURE_RECORD* r : stale)
        if (CM_apply_frec(r, true) == 0)
            for (FEATURE_RECORD* child : FREC_ask_children(r)) FREC_mark_out_of_date(child);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The constructor of the one global instance registers the class and its callbacks during static
// initialisation, before any link can be created or loaded.
struct ObjectLinkRegistrar {
    ObjectLinkRegistrar() {
        // Passed by address because the class id is not known yet when the attribute table is set
        // up.
        int* id = &ObjectLinkParmsClassId;
        // Static, so the table outlives the constructor. Each entry ties an attribute id and name
        // to the field's offset and type.
        static OM::ClassAttributeStruct attrs[] = {
            OM::HostAttribute(id, &ObjLink::m_kindAttId, "m_kind", offsetof(ObjLink, m_kind), OM::OM_TYPE_INTEGER, 1),
            OM::HostAttribute(id, &ObjLink::m_sourcePartAttId, "m_sourcePart", offsetof(ObjLink, m_sourcePart),
                              OM::OM_TYPE_STRING, 1, OM::OM_ATTR_VARIABLE),
            OM::HostAttribute(id, &ObjLink::m_sourceStampAttId, "m_sourceStamp", offsetof(ObjLink, m_sourceStamp),
                              OM::OM_TYPE_INTEGER, 1),
            OM::HostAttribute(id, &ObjLink::m_sourceIndexAttId, "m_sourceIndex", offsetof(ObjLink, m_sourceIndex),
                              OM::OM_TYPE_INTEGER, 1),
            OM::HostAttribute(id, &ObjLink::m_label1StampAttId, "m_label1Stamp", offsetof(ObjLink, m_label1Stamp),
                              OM::OM_TYPE_INTEGER, 1),
            OM::HostAttribute(id, &ObjLink::m_label1NumberAttId, "m_label1Number", offsetof(ObjLink, m_label1Number),
                              OM::OM_TYPE_INTEGER, 1),
            OM::HostAttribute(id, &ObjLink::m_label1PieceAttId, "m_label1Piece", offsetof(ObjLink, m_label1Piece),
                              OM::OM_TYPE_INTEGER, 1),
            OM::HostAttribute(id, &ObjLink::m_label2StampAttId, "m_label2Stamp", offsetof(ObjLink, m_label2Stamp),
                              OM::OM_TYPE_INTEGER, 1),
            OM::HostAttribute(id, &ObjLink::m_label2NumberAttId, "m_label2Number", offsetof(ObjLink, m_label2Number),
                              OM::OM_TYPE_INTEGER, 1),
            OM::HostAttribute(id, &ObjLink::m_label2PieceAttId, "m_label2Piece", offsetof(ObjLink, m_label2Piece),
                              OM::OM_TYPE_INTEGER, 1),
            OM::HostAttribute(id, &ObjLink::m_copyAttId, "m_copy", offsetof(ObjLink, m_copy), OM::OM_TYPE_TAG, 1),
        };
        // The 11 is the number of entries in attrs and must change with it. The size callback
        // gives the memory that Create constructs in.
        static OM::HostClassRegistration r("Vemo::FERREL_object_link_parms", "Vemo::FEATURE_PARMS", id,
                                           OM::OM_CLASS_SUB_OBJECT, attrs, 11, &ObjLink::Create,
                                           [](void*) -> unsigned int { return sizeof(ObjLink); });
        // These calls take the class id by value, so they have to come after the registration that
        // provides it.
        FMI_set_create_body(ObjectLinkParmsClassId, &buildLink);
        FMI_set_ask_parents(ObjectLinkParmsClassId, &askParents);
        FMI_set_delete(ObjectLinkParmsClassId, &deleteLink);
        UPDATE_add_end_cb(&rebuildStale, nullptr);
    }
} g_objectLinkRegistrar;
#pragma GCC diagnostic pop

}  // namespace object_links
}  // namespace
}  // namespace Vemo

using namespace Vemo;
using namespace Vemo::object_links;

// Reduces the source with PrototypeOf exactly as FERREL_create_linked_object does, so both judge
// the same object. Returns 0 for something that cannot be linked.
int FERREL_ask_object_link_kind_of(tag_t source) { return kindOf(Modeling::PrototypeOf(source)); }

int FERREL_create_linked_object(PART_part* target, tag_t source, FEATURE_RECORD** record) {
    // Cleared first, so a caller sees null after any of the early error returns; record itself may
    // be null.
    if (record) *record = nullptr;
    if (!target) return FERREL_ERR_NO_TARGET;
    source = Modeling::PrototypeOf(source);
    if (!source || !OBJ_is_alive(source) || !PART_ask_part_of_object(source)) return FERREL_ERR_SOURCE_LOST;
    const int kind = kindOf(source);
    SourceName name;
    // A source that cannot be named is refused even if its kind fits, because the link could not
    // find it again after a reload.
    if (!kind || !nameOf(source, kind, &name)) return FERREL_ERR_BAD_SOURCE;
    if ((kind == FERREL_LINK_CURVE && !CURVE_ask_kernel_curve(source)) ||
        (kind == FERREL_LINK_EDGE && !TOPOL_ask_kernel_entity(source)))
        return FERREL_ERR_NO_GEOMETRY;
    // The first function fills the new record's parms before its source is needed; the second
    // removes the session entries kept under that record's tag.
    return FERREL_make_link_record(
        target, ObjectLinkParmsClassId,
        [&](FEATURE_RECORD* r) {
            auto* p = static_cast<ObjLink*>(r->GetParms());
            OM::OM_set_int(p, ObjLink::m_kindAttId, kind);
            OM::OM_set_string(p, ObjLink::m_sourcePartAttId, PART_ask_name(PART_ask_part_of_object(source)).utf8_str());
            storeName(p, name);
            // Lets sourceOf return this very object in the first build, without resolving the
            // name. The builtFrom() entry follows from the build itself.
            followed()[OM_ask_object_tag(r)] = source;
        },
        [](FEATURE_RECORD* r) {
            followed().erase(OM_ask_object_tag(r));
            builtFrom().erase(OM_ask_object_tag(r));
        },
        record);
}

int FERREL_ask_object_link_kind(const FEATURE_RECORD* record) {
    ObjLink* p = parmsOf(record);
    return p ? p->m_kind : 0;
}

// NULL_TAG both for a record that is no link and for a link that has not been built.
tag_t FERREL_ask_linked_object(const FEATURE_RECORD* record) {
    ObjLink* p = parmsOf(record);
    return p ? p->m_copy : NULL_TAG;
}

// Resolves the source at the time of the call, so the answer may become NULL_TAG when the source's
// part is unloaded.
tag_t FERREL_ask_object_link_source(const FEATURE_RECORD* record) {
    ObjLink* p = parmsOf(record);
    return p ? sourceOf(p) : NULL_TAG;
}

FEATURE_RECORD* FERREL_ask_object_link_of(tag_t object) {
    // An edge link holds a curve, so an edge is never a link's own object and the search can be
    // skipped.
    if (!kindOf(object) || isEdge(object)) return nullptr;
    PART_part* part = PART_ask_part_of_object(object);
    if (!part) return nullptr;
    // The copy lives in the link's part, so searching the records of the object's own part is
    // enough. The cost grows with the number of records.
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
        if (ObjLink* p = parmsOf(r); p && p->m_copy == object) return r;
    return nullptr;
}
