// Linked features: records whose body is a copy of a face or body of a
// feature, found again by the source part's name and the source record's
// time stamp; a face through the host face the link copied (which follows
// the source's builds through their history, then its label) and then
// through the face label the link keeps. A linked datum plane keeps a datum
// plane of its own part where its source plane is, named and marked alike.
#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <new>
#include <set>
#include <unordered_map>
#include <utility>

#include "link_record.h"
#include "modeling_internal.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/face_label.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/link.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace {

class LinkParms : public FEATURE_PARMS {
public:
    int m_kind = 0;
    OM::String m_sourcePart;  // the source part's name
    int m_sourceStamp = 0;    // time stamp of the record that builds the source body
    // The face's position among the body's faces, kept by records made
    // before links kept face labels (and read only while they have none);
    // -1 for a body and for later records.
    int m_sourceIndex = -1;
    tag_t m_xform = NULL_TAG;
    // The source face's label when the link last found it (stamp 0: none).
    int m_labelStamp = 0, m_labelNumber = 0, m_labelPiece = 0;
    // A plane link's own datum plane (its datum feature is the link's slave).
    tag_t m_plane = NULL_TAG;
    // A face link whose copy has the holes of the face filled (1) or keeps
    // them (0).
    int m_fillHoles = 0;
    // A link fixed where it stands in its part's history (1): its copy is
    // the source as the history had made it there, and later features that
    // change the source or the copy leave the pairing of their faces alone.
    int m_fixed = 0;
    // What each face of the copy stood for when the link was last built:
    // six integers a face, the copy face's label (stamp, number, piece) and
    // its source face's. Labels that collide on the copy's side (faces of
    // two source records with the same number) get other pieces there, so
    // the copy's label alone cannot name its source.
    OM::IntVla* m_labelPairs = nullptr;
    static OM::AttributeId m_kindAttId, m_sourcePartAttId, m_sourceStampAttId, m_sourceIndexAttId, m_xformAttId,
        m_labelStampAttId, m_labelNumberAttId, m_labelPieceAttId, m_planeAttId, m_fillHolesAttId, m_fixedAttId,
        m_labelPairsAttId;
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) LinkParms(classId, context) : nullptr;
    }

protected:
    LinkParms(int classId, void* context) : FEATURE_PARMS(classId, context) {}
};
OM::AttributeId LinkParms::m_kindAttId, LinkParms::m_sourcePartAttId, LinkParms::m_sourceStampAttId,
    LinkParms::m_sourceIndexAttId, LinkParms::m_xformAttId, LinkParms::m_labelStampAttId,
    LinkParms::m_labelNumberAttId, LinkParms::m_labelPieceAttId, LinkParms::m_planeAttId, LinkParms::m_fillHolesAttId,
    LinkParms::m_fixedAttId, LinkParms::m_labelPairsAttId;
int LinkParmsClassId = 0;

// The kernel body of each link's source when the link was last built, for
// this session: a source rebuilt since then makes the link out of date.
std::unordered_map<tag_t, tag_t>& linkedBuiltFrom() {
    static auto* m = new std::unordered_map<tag_t, tag_t>;
    return *m;
}

// The host face each face link last copied, for this session: the host face
// follows its body's builds (vemo/body_topology.h), and the link with it.
std::unordered_map<tag_t, tag_t>& copiedFace() {
    static auto* m = new std::unordered_map<tag_t, tag_t>;
    return *m;
}

LinkParms* linkParmsOf(const FEATURE_RECORD* record) {
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p && p->GetClassId() == LinkParmsClassId ? static_cast<LinkParms*>(p) : nullptr;
}

// The body of the source record found by stamp in the named part; NULL_TAG
// when the part is not loaded or has no such record or body.
tag_t sourceBody(const LinkParms* p) {
    PART_part* part = PART_ask_part_of_name(OM_ask_string(p, LinkParms::m_sourcePartAttId));
    // A plane of no feature has no source record.
    if (!part || p->m_sourceStamp == 0) return NULL_TAG;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
        if (FREC_ask_time_stamp(r) == p->m_sourceStamp) return FREC_ask_body(r);
    return NULL_TAG;
}

FREF_face_label_t storedLabel(const LinkParms* p) { return {p->m_labelStamp, p->m_labelNumber, p->m_labelPiece}; }

// What the link copies out of its source body: the body itself, or its face:
// the host face the link copied last in this session while that face has a
// kernel face in the body (it followed the body's builds through their
// history, then its label), else the face carrying the label the link keeps;
// a record made before links kept labels has only the face's position. Null
// when the face is lost.
tag_t sourceWithin(const LinkParms* p, tag_t body) {
    if (!body || p->m_kind == FERREL_LINK_BODY) return body;
    auto copied = copiedFace().find(OM_ask_object_tag(p->AskOwningRecord()));
    if (copied != copiedFace().end() && TOPOL_ask_body(copied->second) == body &&
        TOPOL_ask_kernel_entity(copied->second))
        return copied->second;
    tag_t kernelBody = SOLID_ask_kernel_body(body);
    if (!kernelBody) return NULL_TAG;
    if (p->m_labelStamp) {
        std::vector<tag_t> faces = FREF_ask_faces_of_label(kernelBody, storedLabel(p));
        return faces.size() == 1 ? TOPOL_ask_object_of_kernel(faces.front()) : NULL_TAG;
    }
    if (p->m_sourceIndex < 0) return NULL_TAG;
    std::vector<tag_t> faces = BODY_ask_faces(body);
    return static_cast<std::size_t>(p->m_sourceIndex) < faces.size() ? faces[static_cast<std::size_t>(p->m_sourceIndex)]
                                                                      : NULL_TAG;
}

// The source plane each plane link followed last in this session: it keeps
// its tag while its feature moves it.
std::unordered_map<tag_t, tag_t>& followedPlane() {
    static auto* m = new std::unordered_map<tag_t, tag_t>;
    return *m;
}

// The datum-plane features among a record's slaves, in slave order.
std::vector<FEATURE_RECORD*> datumSlaves(const FEATURE_RECORD* master) {
    std::vector<FEATURE_RECORD*> out;
    for (FEATURE_RECORD* s : FREC_ask_slave_features(master))
        if (DATUM_ask_plane_of_feature(OM_ask_object_tag(s))) out.push_back(s);
    return out;
}

// A source plane is named by the record of the history its datum feature
// is (stamp, index -1) or is a slave of (stamp, and its place among the
// record's datum-plane slaves): datum features outside the history carry no
// stamp of their own.
// The datum planes of the part that no datum feature makes (fixed planes a
// program or journal placed), in the part's own order.
std::vector<tag_t> freePlanesOf(PART_part* part) {
    std::vector<tag_t> out;
    if (!part) return out;
    for (OM::Object* o : OM::OM_ask_partition_objects(PART_ask_partition(part))) {
        const tag_t t = OM_ask_object_tag(o);
        if (OBJ_ask_type(t) == OBJ_TYPE_DATUM_PLANE && !DATUM_ask_feature_of_entity(t)) out.push_back(t);
    }
    return out;
}

bool nameOfPlane(tag_t plane, FEATURE_RECORD** record, int* index) {
    tag_t datum = plane ? DATUM_ask_feature_of_entity(plane) : NULL_TAG;
    if (plane && !datum && OBJ_ask_type(plane) == OBJ_TYPE_DATUM_PLANE) {
        // A plane of no feature is named by its place among the part's
        // other such planes, with no record (time stamp 0).
        const std::vector<tag_t> free = freePlanesOf(PART_ask_part_of_object(plane));
        auto at = std::find(free.begin(), free.end(), plane);
        if (at == free.end()) return false;
        *record = nullptr;
        *index = static_cast<int>(at - free.begin());
        return true;
    }
    FEATURE_RECORD* d = datum ? FREC_ask_frec_of_object(datum) : nullptr;
    if (!d || DATUM_ask_plane_of_feature(datum) != plane) return false;
    if (FREC_ask_time_stamp(d) > 0) {
        *record = d;
        *index = -1;
        return true;
    }
    FEATURE_RECORD* master = FREC_ask_master_feature(d);
    if (!master || FREC_ask_time_stamp(master) <= 0) return false;
    std::vector<FEATURE_RECORD*> slaves = datumSlaves(master);
    auto at = std::find(slaves.begin(), slaves.end(), d);
    if (at == slaves.end()) return false;
    *record = master;
    *index = static_cast<int>(at - slaves.begin());
    return true;
}

// The link's source plane: the one it followed last in this session while
// that is still a datum plane of the source part, else the plane its stored
// name gives.
tag_t sourcePlane(const LinkParms* p) {
    PART_part* part = PART_ask_part_of_name(OM_ask_string(p, LinkParms::m_sourcePartAttId));
    if (!part) return NULL_TAG;
    auto followed = followedPlane().find(OM_ask_object_tag(p->AskOwningRecord()));
    if (followed != followedPlane().end() && OM::TAG_ask_pointer_of_tag(followed->second)) {
        FEATURE_RECORD* record = nullptr;
        int index = 0;
        if (PART_ask_part_of_object(followed->second) == part && nameOfPlane(followed->second, &record, &index))
            return followed->second;
    }
    if (p->m_sourceStamp == 0) {
        const std::vector<tag_t> free = freePlanesOf(part);
        return p->m_sourceIndex >= 0 && static_cast<std::size_t>(p->m_sourceIndex) < free.size()
                   ? free[static_cast<std::size_t>(p->m_sourceIndex)]
                   : NULL_TAG;
    }
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part))) {
        if (FREC_ask_time_stamp(r) != p->m_sourceStamp) continue;
        if (p->m_sourceIndex < 0) return DATUM_ask_plane_of_feature(OM_ask_object_tag(r));
        std::vector<FEATURE_RECORD*> slaves = datumSlaves(r);
        return static_cast<std::size_t>(p->m_sourceIndex) < slaves.size()
                   ? DATUM_ask_plane_of_feature(OM_ask_object_tag(slaves[static_cast<std::size_t>(p->m_sourceIndex)]))
                   : NULL_TAG;
    }
    return NULL_TAG;
}

tag_t resolveSource(const LinkParms* p) {
    return p->m_kind == FERREL_LINK_PLANE ? sourcePlane(p) : sourceWithin(p, sourceBody(p));
}

bool isIdentity(const double m[16]) {
    for (int i = 0; i < 16; ++i)
        if (m[i] != (i % 5 == 0 ? 1.0 : 0.0)) return false;
    return true;
}

// Where the link's plane belongs: the source plane's origin and axes moved
// by the link's transform (its translation from kernel metres into the
// link part's units). False for a source that is no datum plane.
bool placedPlane(const LinkParms* p, tag_t source, double origin[3], double matrix[9]) {
    double o[3], axes[9], unused[3];
    if (!DPLANE_ask(source, o, unused) || !DPLANE_ask_matrix(source, axes)) return false;
    double m[16];
    if (!FERREL_ask_link_xform_matrix(p->m_xform, m) || isIdentity(m)) {
        std::copy(o, o + 3, origin);
        std::copy(axes, axes + 9, matrix);
        return true;
    }
    FEATURE_RECORD* record = p->AskOwningRecord();
    const double scale = PART_ask_kernel_scale(record ? CM_ask_part(record->GetPart()) : nullptr);
    for (int r = 0; r < 3; ++r) {
        origin[r] = m[4 * r] * o[0] + m[4 * r + 1] * o[1] + m[4 * r + 2] * o[2] + m[4 * r + 3] / scale;
        for (int axis = 0; axis < 3; ++axis)
            matrix[3 * axis + r] =
                m[4 * r] * axes[3 * axis] + m[4 * r + 1] * axes[3 * axis + 1] + m[4 * r + 2] * axes[3 * axis + 2];
    }
    return true;
}

// Whether the link's plane is where its source is, named and marked as it is.
bool planeFollows(const LinkParms* p, tag_t source) {
    double a[9], b[9], oa[3], ob[3], unused[3];
    if (!p->m_plane || !DPLANE_ask_matrix(p->m_plane, a) || !placedPlane(p, source, ob, b) ||
        !DPLANE_ask(p->m_plane, oa, unused))
        return false;
    for (int i = 0; i < 9; ++i)
        if (a[i] != b[i]) return false;
    for (int i = 0; i < 3; ++i)
        if (oa[i] != ob[i]) return false;
    return OBJ_ask_name(p->m_plane).str() == OBJ_ask_name(source).str();
}

// Puts the link's datum plane where the source plane is, with its name and
// attributes; the first build makes the plane and its datum feature, a slave
// of the link, in the link's part.
void followPlane(LinkParms* p, FEATURE_RECORD* record, tag_t source) {
    double origin[3], matrix[9];
    placedPlane(p, source, origin, matrix);
    if (!p->m_plane) {
        PART_part* part = CM_ask_part(record->GetPart());
        PART_part* work = CONTEXT_ask_work_part();
        CONTEXT_set_work_part_quiet(part);
        tag_t plane = NULL_TAG;
        try {
            plane = DPLANE_create_fixed(origin, matrix);
        } catch (...) {
            CONTEXT_set_work_part_quiet(work);
            throw;
        }
        CONTEXT_set_work_part_quiet(work);
        FEATURE_RECORD* datum = nullptr;
        if (int code = CM_create_datum_plane_feature(plane, &datum))
            ERROR_raise(__FILE__, __LINE__, code, nullptr);
        FREC_add_slave_feature(record, datum, true);
        OM_set_tag(p, LinkParms::m_planeAttId, plane);
    } else {
        DPLANE_edit(p->m_plane, origin, matrix);
    }
    // What names the source now is kept, so that a reload finds it again.
    followedPlane()[OM_ask_object_tag(record)] = source;
    FEATURE_RECORD* named = nullptr;
    int index = -1;
    if (nameOfPlane(source, &named, &index)) {
        const int stamp = named ? FREC_ask_time_stamp(named) : 0;
        if (stamp != p->m_sourceStamp) OM_set_int(p, LinkParms::m_sourceStampAttId, stamp);
        if (index != p->m_sourceIndex) OM_set_int(p, LinkParms::m_sourceIndexAttId, index);
    }
    OBJ_set_name(p->m_plane, OBJ_ask_name(source).utf8_str());
    Attr_CopyUserAttributes(source, p->m_plane);
    // The copies live in another part than their source: they keep no
    // reference to it, which the part file could not hold.
    Attr_RemoveUserAttributeSourceReference(p->m_plane);
}

// The faces of a copy carry the labels of their source faces, which name
// records of the source's part: each becomes a label of the link with the
// same number and piece, so that faces of the link's body follow its builds.
void relabel(tag_t copy, FEATURE_RECORD* record) {
    int n = 0;
    tag_t* faces = nullptr;
    QG_BODY_ask_faces(copy, &n, &faces);
    std::vector<tag_t> list(faces, faces + n);
    SM_free(faces);
    int stamp = FREC_ask_time_stamp(record);
    std::vector<int> pairs;
    for (tag_t f : list) {
        FREF_face_label_t l = FREF_ask_face_label(f);
        if (!l.stamp) continue;
        FREF_set_face_label(f, stamp > 0 ? FREF_face_label_t{stamp, l.number, l.piece} : FREF_face_label_t{});
        const FREF_face_label_t now = FREF_ask_face_label(f);
        if (now.stamp) pairs.insert(pairs.end(), {now.stamp, now.number, now.piece, l.stamp, l.number, l.piece});
    }
    LinkParms* p = linkParmsOf(record);
    if (!p) return;
    const int count = p->m_labelPairs ? p->m_labelPairs->GetCount() : 0;
    bool same = count == static_cast<int>(pairs.size());
    for (int i = 0; same && i < count; ++i) same = p->m_labelPairs->GetValue(i) == pairs[static_cast<std::size_t>(i)];
    if (same) return;
    OM_set_array_length(p, LinkParms::m_labelPairsAttId, static_cast<int>(pairs.size()));
    for (std::size_t i = 0; i < pairs.size(); ++i) p->m_labelPairs->SetValue(static_cast<int>(i), pairs[i]);
}

// After a build the link keeps what names its face now: the host face for
// the session, its label for good (a record made before labels takes the
// label in place of the position once its face has one).
void noteSource(LinkParms* p, tag_t face) {
    copiedFace()[OM_ask_object_tag(p->AskOwningRecord())] = face;
    FREF_face_label_t l = FREF_ask_face_label(TOPOL_ask_kernel_entity(face));
    if (!l.stamp || l == storedLabel(p)) return;
    OM_set_int(p, LinkParms::m_labelStampAttId, l.stamp);
    OM_set_int(p, LinkParms::m_labelNumberAttId, l.number);
    OM_set_int(p, LinkParms::m_labelPieceAttId, l.piece);
    if (p->m_sourceIndex >= 0) OM_set_int(p, LinkParms::m_sourceIndexAttId, -1);
}

// Fills the holes of a one-face sheet: its inner loops go with their edges,
// so the sheet covers all its outer boundary encloses.
void fillHoles(tag_t sheet) {
    int nFaces = 0;
    tag_t* faces = nullptr;
    QG_BODY_ask_faces(sheet, &nFaces, &faces);
    std::vector<tag_t> holes;
    for (int i = 0; i < nFaces; ++i) {
        int nLoops = 0;
        tag_t* loops = nullptr;
        QG_FACE_ask_loops(faces[i], &nLoops, &loops);
        for (int j = 0; j < nLoops; ++j) {
            int type = 0;
            QG_LOOP_ask_type(loops[j], &type);
            if (type == QG_LOOP_type_inner) holes.push_back(loops[j]);
        }
        SM_free(loops);
    }
    SM_free(faces);
    if (!holes.empty()) QG_LOOP_delete_from_sheet_body(static_cast<int>(holes.size()), holes.data());
}

void moveCopy(tag_t copy, tag_t xform) {
    double m[16];
    if (!FERREL_ask_link_xform_matrix(xform, m) || isIdentity(m)) return;
    double rows[4][4];
    for (int i = 0; i < 16; ++i) rows[i / 4][i % 4] = m[i];
    tag_t transf = NULL_TAG;
    QG_TRANSF_create(rows, &transf);
    try {
        QG_BODY_transform(copy, transf, 0.0);
    } catch (...) {
        QG_ENTITY_delete(1, &transf);
        throw;
    }
    QG_ENTITY_delete(1, &transf);
}

int createLinkedBody(FEATURE_RECORD* record, int, int* body) {
    *body = 0;
    LinkParms* p = linkParmsOf(record);
    if (!p) return FERREL_ERR_NOT_A_LINK;
    if (p->m_kind == FERREL_LINK_PLANE) {
        tag_t plane = sourcePlane(p);
        if (!plane) return FERREL_ERR_SOURCE_LOST;
        followPlane(p, record, plane);
        return 0;
    }
    tag_t from = sourceBody(p);
    if (!from) return FERREL_ERR_SOURCE_LOST;
    tag_t source = sourceWithin(p, from);
    // A face that its body's builds lost is not taken from anywhere else.
    if (!source) return FEATURE_ERR_TOPOLOGY_LOST;
    tag_t kernel = TOPOL_ask_kernel_entity(source);
    if (!kernel) return p->m_kind == FERREL_LINK_FACE ? int(FEATURE_ERR_TOPOLOGY_LOST) : int(FERREL_ERR_NO_GEOMETRY);
    tag_t copy = NULL_TAG;
    if (p->m_kind == FERREL_LINK_FACE)
        QG_FACE_make_sheet_body(1, &kernel, &copy);
    else
        QG_ENTITY_copy(kernel, &copy);
    try {
        if (p->m_kind == FERREL_LINK_FACE && p->m_fillHoles) fillHoles(copy);
        relabel(copy, record);
        moveCopy(copy, p->m_xform);
    } catch (...) {
        QG_ENTITY_delete(1, &copy);
        throw;
    }
    if (p->m_kind == FERREL_LINK_FACE) noteSource(p, source);
    linkedBuiltFrom()[OM_ask_object_tag(record)] = SOLID_ask_kernel_body(from);
    *body = static_cast<int>(copy);
    return 0;
}

// The source body is the link's parent, so that a rebuild of the source in
// the same part rebuilds the link after it.
int askLinkedParents(FEATURE_RECORD* record, int, OM::Set* parents) {
    if (LinkParms* p = linkParmsOf(record))
        if (tag_t body = sourceBody(p)) parents->Insert(body);
    return 0;
}

// The link owns its transform, and a plane link its datum plane.
int deleteLink(FEATURE_RECORD* record) {
    if (LinkParms* p = linkParmsOf(record)) {
        if (OM::Object* x = p->m_xform ? TAG_ask_pointer_of_tag(p->m_xform) : nullptr) OM_delete_object(x);
        if (p->m_plane) {
            if (tag_t datum = DATUM_ask_feature_of_entity(p->m_plane)) UPDATE_log_object_to_delete(datum);
            UPDATE_log_object_to_delete(p->m_plane);
        }
    }
    linkedBuiltFrom().erase(OM_ask_object_tag(record));
    copiedFace().erase(OM_ask_object_tag(record));
    followedPlane().erase(OM_ask_object_tag(record));
    return 0;
}

// A source in another part is rebuilt by its own part's update, which does
// not reach the links of other parts: after every update, links whose source
// body changed since their last build are rebuilt, and what uses them is
// marked for the next update. Only the parts holding links are read.
void rebuildStaleLinks(void*) {
    std::vector<FEATURE_RECORD*> stale;
    for (PART_part* part : PART_ask_loaded_parts_holding_kind(LinkParmsClassId))
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part))) {
            LinkParms* p = linkParmsOf(r);
            if (!p || FREC_is_suppressed(r) || p->m_fixed) continue;
            // A source of the link's own part is its parent there: the
            // part's update builds the link where it stands in the history,
            // and later features changing the source are not its concern.
            if (p->m_kind != FERREL_LINK_PLANE && PART_ask_name(part).str() == OM_ask_string(p, LinkParms::m_sourcePartAttId))
                continue;
            if (p->m_kind == FERREL_LINK_PLANE) {
                tag_t source = sourcePlane(p);
                if (source && !planeFollows(p, source)) stale.push_back(r);
                continue;
            }
            tag_t now = SOLID_ask_kernel_body(sourceBody(p));
            auto it = linkedBuiltFrom().find(OM_ask_object_tag(r));
            if (it == linkedBuiltFrom().end())
                linkedBuiltFrom()[OM_ask_object_tag(r)] = now;  // loaded: built from what is there
            else if (now && it->second != now)
                stale.push_back(r);
        }
    for (FEATURE_RECORD* r : stale)
        if (CM_apply_frec(r, true) == 0)
            for (FEATURE_RECORD* child : FREC_ask_children(r)) FREC_mark_out_of_date(child);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
struct LinkedFeatureRegistrar {
    LinkedFeatureRegistrar() {
        using L = LinkParms;
        int* id = &LinkParmsClassId;
        static OM::ClassAttributeStruct attrs[] = {
            OM::HostAttribute(id, &L::m_kindAttId, "m_kind", offsetof(L, m_kind), OM::OM_TYPE_INTEGER, 1),
            OM::HostAttribute(id, &L::m_sourcePartAttId, "m_sourcePart", offsetof(L, m_sourcePart),
                              OM::OM_TYPE_STRING, 1, OM::OM_ATTR_VARIABLE),
            OM::HostAttribute(id, &L::m_sourceStampAttId, "m_sourceStamp", offsetof(L, m_sourceStamp),
                              OM::OM_TYPE_INTEGER, 1),
            OM::HostAttribute(id, &L::m_sourceIndexAttId, "m_sourceIndex", offsetof(L, m_sourceIndex),
                              OM::OM_TYPE_INTEGER, 1),
            OM::HostAttribute(id, &L::m_xformAttId, "m_xform", offsetof(L, m_xform), OM::OM_TYPE_TAG, 1),
            OM::HostAttribute(id, &L::m_labelStampAttId, "m_labelStamp", offsetof(L, m_labelStamp),
                              OM::OM_TYPE_INTEGER, 2),
            OM::HostAttribute(id, &L::m_labelNumberAttId, "m_labelNumber", offsetof(L, m_labelNumber),
                              OM::OM_TYPE_INTEGER, 2),
            OM::HostAttribute(id, &L::m_labelPieceAttId, "m_labelPiece", offsetof(L, m_labelPiece),
                              OM::OM_TYPE_INTEGER, 2),
            OM::HostAttribute(id, &L::m_planeAttId, "m_plane", offsetof(L, m_plane), OM::OM_TYPE_TAG, 3),
            OM::HostAttribute(id, &L::m_fillHolesAttId, "m_fillHoles", offsetof(L, m_fillHoles),
                              OM::OM_TYPE_INTEGER, 4),
            OM::HostAttribute(id, &L::m_fixedAttId, "m_fixed", offsetof(L, m_fixed), OM::OM_TYPE_INTEGER, 5),
            OM::HostAttribute(id, &L::m_labelPairsAttId, "m_labelPairs", offsetof(L, m_labelPairs), 0xffff0003, 5,
                              0x200),
        };
        static OM::HostClassRegistration r("Vemo::FERREL_link_parms", "Vemo::FEATURE_PARMS", id,
                                           OM::OM_CLASS_SUB_OBJECT, attrs, 12, &L::Create,
                                           [](void*) -> unsigned int { return sizeof(L); });
        static const ERROR_table_entry_s codes[] = {
            {FERREL_ERR_NO_GEOMETRY, "The entity has no geometry."},
            {FERREL_ERR_BAD_SOURCE, "The source of a link must be a face or body built by a feature."},
            {FERREL_ERR_NO_TARGET, "A link needs a target part and a transform of that part."},
            {FERREL_ERR_SOURCE_LOST, "The source of the link cannot be found."},
            {FERREL_ERR_NOT_A_LINK, "The feature is not a linked feature."},
            {FERREL_ERR_OUT_OF_DATE, "The linked feature has not been rebuilt since its source changed."},
            {FERREL_ERR_BAD_EXTRACT, "The extraction asks for something the host does not extract."},
            {0, nullptr}};
        ERROR_register_decoder_fn(FERREL_ERR_BASE, 1000, ERROR_decode_in_table, codes);
        FMI_set_create_body(LinkParmsClassId, &createLinkedBody);
        FMI_set_ask_parents(LinkParmsClassId, &askLinkedParents);
        FMI_set_delete(LinkParmsClassId, &deleteLink);
        UPDATE_add_end_cb(&rebuildStaleLinks, nullptr);
    }
} g_linkedFeatureRegistrar;
#pragma GCC diagnostic pop

// The record that builds a source body, and the body's position in its
// part's history by the record's time stamp; null when the body is no
// feature's.
FEATURE_RECORD* linkedBuilderOf(tag_t body) {
    FEATURE_RECORD* r = body ? FREC_ask_frec_of_object(body) : nullptr;
    return r && FREC_ask_body(r) == body && FREC_ask_time_stamp(r) > 0 ? r : nullptr;
}

// A new link record of the kind to what the source record (of the source
// object's part) makes, included and built.
int makeLink(PART_part* target, int kind, tag_t sourceObject, FEATURE_RECORD* builder, int sourceIndex, tag_t face,
             tag_t xform, bool fillHoles, FEATURE_RECORD** record) {
    return FERREL_make_link_record(
        target, LinkParmsClassId,
        [&](FEATURE_RECORD* r) {
            auto* p = static_cast<LinkParms*>(r->GetParms());
            OM_set_int(p, LinkParms::m_kindAttId, kind);
            OM_set_string(p, LinkParms::m_sourcePartAttId,
                          PART_ask_name(PART_ask_part_of_object(sourceObject)).utf8_str());
            OM_set_int(p, LinkParms::m_sourceStampAttId, builder ? FREC_ask_time_stamp(builder) : 0);
            OM_set_int(p, LinkParms::m_sourceIndexAttId, sourceIndex);
            OM_set_tag(p, LinkParms::m_xformAttId, xform);
            if (fillHoles) OM_set_int(p, LinkParms::m_fillHolesAttId, 1);
            if (face) copiedFace()[OM_ask_object_tag(r)] = face;
            if (kind == FERREL_LINK_PLANE) followedPlane()[OM_ask_object_tag(r)] = sourceObject;
        },
        [](FEATURE_RECORD* r) {
            copiedFace().erase(OM_ask_object_tag(r));
            followedPlane().erase(OM_ask_object_tag(r));
        },
        record);
}

// A link to the body, or to its face (a host face; NULL_TAG for a body link).
int createLink(PART_part* target, int kind, tag_t body, tag_t face, tag_t xform, bool fillHoles,
               FEATURE_RECORD** record) {
    if (record) *record = nullptr;
    if (!target) return FERREL_ERR_NO_TARGET;
    if (xform && (!FERREL_is_link_xform(xform) || PART_ask_part_of_object(xform) != target))
        return FERREL_ERR_NO_TARGET;
    FEATURE_RECORD* builder = linkedBuilderOf(body);
    if (!builder) return FERREL_ERR_BAD_SOURCE;
    if (!SOLID_ask_kernel_body(body)) return FERREL_ERR_NO_GEOMETRY;
    return makeLink(target, kind, body, builder, -1, face, xform, fillHoles, record);
}

bool isLinkablePlane(tag_t plane) {
    FEATURE_RECORD* record = nullptr;
    int index = 0;
    return nameOfPlane(plane, &record, &index);
}

bool isOfType(tag_t object, int subtype) {
    int type = 0, sub = 0;
    OBJ_ask_type_and_subtype(object, &type, &sub);
    return type == OBJ_TYPE_SOLID_BODY && sub == subtype;
}

}  // namespace
}  // namespace Vemo

using namespace Vemo;

int FERREL_make_link_record(PART_part* target, int classId, const std::function<void(FEATURE_RECORD*)>& fill,
                            const std::function<void(FEATURE_RECORD*)>& forget, FEATURE_RECORD** record) {
    if (record) *record = nullptr;
    const int mark = CMERR_set_temp_undo_mark();
    FEATURE_RECORD* r = nullptr;
    int code = 0;
    try {
        code = CM_create_frec(PART_ask_cm_part_of_part_p(target), classId, &r);
        if (!code) {
            fill(r);
            code = CM_include_frec(r, true);
            if (!code) code = CM_apply_frec(r, true);
        }
    } catch (Error::Exception& e) {
        if (ERROR_should_be_reraised(e.askCode(), e.askKind())) {
            if (r) forget(r);
            CMERR_undo_and_delete_mark(mark);
            throw;
        }
        code = e.askCode() ? e.askCode() : ERROR_INTERNAL;
    }
    if (code) {
        if (r) forget(r);
        CMERR_undo_and_delete_mark(mark);
        return code;
    }
    UNDO_ZAN_delete_mark(mark, nullptr);
    if (record) *record = r;
    return 0;
}

namespace {
int linkFace(PART_part* target, tag_t face, tag_t xform, bool fillHoles, FEATURE_RECORD** record) {
    face = Modeling::PrototypeOf(face);
    if (!face || !isOfType(face, OBJ_SUBTYPE_FACE)) {
        if (record) *record = nullptr;
        return FERREL_ERR_BAD_SOURCE;
    }
    tag_t body = TOPOL_ask_body(face);
    if (!TOPOL_ask_kernel_entity(face)) {
        if (record) *record = nullptr;
        return body ? FERREL_ERR_NO_GEOMETRY : FERREL_ERR_BAD_SOURCE;
    }
    return createLink(target, FERREL_LINK_FACE, body, face, xform, fillHoles, record);
}
}  // namespace

int FERREL_create_linked_face(PART_part* target, tag_t face, tag_t xform, FEATURE_RECORD** record) {
    return linkFace(target, face, xform, false, record);
}

int FERREL_create_linked_face_without_holes(PART_part* target, tag_t face, tag_t xform, FEATURE_RECORD** record) {
    return linkFace(target, face, xform, true, record);
}

bool FERREL_ask_link_fills_holes(const FEATURE_RECORD* record) {
    LinkParms* p = linkParmsOf(record);
    return p && p->m_kind == FERREL_LINK_FACE && p->m_fillHoles;
}

int FERREL_create_linked_body(PART_part* target, tag_t body, tag_t xform, FEATURE_RECORD** record) {
    body = Modeling::PrototypeOf(body);
    if (!body || !isOfType(body, OBJ_SUBTYPE_BODY)) {
        if (record) *record = nullptr;
        return FERREL_ERR_BAD_SOURCE;
    }
    return createLink(target, FERREL_LINK_BODY, body, NULL_TAG, xform, false, record);
}

int FERREL_create_linked_datum_plane(PART_part* target, tag_t plane, FEATURE_RECORD** record) {
    return FERREL_create_linked_datum(target, plane, NULL_TAG, record);
}

int FERREL_create_linked_datum(PART_part* target, tag_t plane, tag_t xform, FEATURE_RECORD** record) {
    if (record) *record = nullptr;
    if (!target) return FERREL_ERR_NO_TARGET;
    if (xform && (!FERREL_is_link_xform(xform) || PART_ask_part_of_object(xform) != target))
        return FERREL_ERR_NO_TARGET;
    plane = Modeling::PrototypeOf(plane);
    FEATURE_RECORD* named = nullptr;
    int index = -1;
    if (!nameOfPlane(plane, &named, &index)) return FERREL_ERR_BAD_SOURCE;
    return makeLink(target, FERREL_LINK_PLANE, plane, named, index, NULL_TAG, xform, false, record);
}

tag_t FERREL_ask_linked_datum_plane(const FEATURE_RECORD* record) {
    LinkParms* p = linkParmsOf(record);
    return p && p->m_kind == FERREL_LINK_PLANE ? p->m_plane : NULL_TAG;
}

int FERREL_create_linked_part(tag_t refSet, const char* path, PART_part** part) {
    if (part) *part = nullptr;
    if (!refSet || OBJ_ask_type(refSet) != OBJ_TYPE_REFERENCE_SET) return FERREL_ERR_BAD_SOURCE;
    // Each member to copy, and whether it is a datum plane.
    std::vector<std::pair<tag_t, bool>> members;
    bool hasBody = false;
    for (tag_t m : REFSET_ask_members(refSet)) {
        if (isOfType(Modeling::PrototypeOf(m), OBJ_SUBTYPE_BODY)) {
            members.emplace_back(m, false);
            hasBody = true;
        } else if (isLinkablePlane(m)) {
            members.emplace_back(m, true);
        }
    }
    PART_part* source = PART_ask_part_of_object(refSet);
    if (!hasBody || !source) return FERREL_ERR_BAD_SOURCE;
    PART_part* made = PART_create_part(path, PART_ask_units(source));
    std::vector<tag_t> copies;
    for (const auto& [member, isPlane] : members) {
        int code = 0;
        FEATURE_RECORD* link = nullptr;
        try {
            code = isPlane ? FERREL_create_linked_datum_plane(made, member, &link)
                           : FERREL_create_linked_body(made, member, NULL_TAG, &link);
        } catch (Vemo::Error::Exception& e) {
            e.Acknowledge();
            code = e.askCode();
        }
        if (code) {
            PART_close(made);
            return code;
        }
        tag_t copy = isPlane ? FERREL_ask_linked_datum_plane(link) : FREC_ask_body(link);
        if (copy) copies.push_back(copy);
    }
    // The new part shows its copies through a reference set of the source
    // set's name, as the source part showed the originals.
    const double origin[3] = {0, 0, 0}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    try {
        tag_t own = PART_create_ref_set(made, REFSET_ask_name(refSet).utf8_str(), origin, identity);
        if (!copies.empty()) REFSET_add_members(own, static_cast<int>(copies.size()), copies.data());
    } catch (Vemo::Error::Exception& e) {
        e.Acknowledge();
        PART_close(made);
        return e.askCode() ? e.askCode() : ERROR_INTERNAL;
    }
    if (part) *part = made;
    return 0;
}

bool FERREL_is_extraction(const FEATURE_RECORD* record) { return linkParmsOf(record) != nullptr; }

int FERREL_ask_linking_kind(const FEATURE_RECORD* record) {
    LinkParms* p = linkParmsOf(record);
    return p ? p->m_kind : 0;
}

tag_t FERREL_ask_link_source(const FEATURE_RECORD* record) {
    LinkParms* p = linkParmsOf(record);
    return p ? resolveSource(p) : NULL_TAG;
}

namespace {

// A fixed link's copy and source have each gone on being changed by the
// features after the link, so their faces no longer match one for one: a
// copy face stands for the source face whose label its label stood for when
// the link was built. A label that more than one face of either side
// carries names no pair.
void fixedLinkPairs(const LinkParms* p, tag_t source, tag_t copy, std::vector<tag_t>* sources,
                    std::vector<tag_t>* extracted) {
    sources->push_back(source);
    extracted->push_back(copy);
    auto key = [](const FREF_face_label_t& l) { return std::array<int, 3>{l.stamp, l.number, l.piece}; };
    std::multimap<std::array<int, 3>, tag_t> from, to;
    for (tag_t face : BODY_ask_faces(source)) {
        FREF_face_label_t l = FREF_ask_face_label(TOPOL_ask_kernel_entity(face));
        if (l.stamp) from.emplace(key(l), face);
    }
    for (tag_t face : BODY_ask_faces(copy)) {
        FREF_face_label_t l = FREF_ask_face_label(TOPOL_ask_kernel_entity(face));
        if (l.stamp) to.emplace(key(l), face);
    }
    const int count = p->m_labelPairs ? p->m_labelPairs->GetCount() : 0;
    for (int i = 0; i + 5 < count; i += 6) {
        const std::array<int, 3> copyLabel = {p->m_labelPairs->GetValue(i), p->m_labelPairs->GetValue(i + 1),
                                              p->m_labelPairs->GetValue(i + 2)};
        const std::array<int, 3> sourceLabel = {p->m_labelPairs->GetValue(i + 3), p->m_labelPairs->GetValue(i + 4),
                                                p->m_labelPairs->GetValue(i + 5)};
        if (from.count(sourceLabel) != 1 || to.count(copyLabel) != 1) continue;
        sources->push_back(from.find(sourceLabel)->second);
        extracted->push_back(to.find(copyLabel)->second);
    }
}

}  // namespace

int FERREL_ask_extract_map(const FEATURE_RECORD* record, std::vector<tag_t>* sources, std::vector<tag_t>* extracted) {
    if (!sources || !extracted) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "the extract map outputs");
    sources->clear();
    extracted->clear();
    LinkParms* p = linkParmsOf(record);
    if (!p || p->m_kind == FERREL_LINK_PLANE) return FERREL_ERR_NOT_A_LINK;
    tag_t from = sourceBody(p);
    tag_t source = sourceWithin(p, from);
    if (!source || !TOPOL_ask_kernel_entity(source)) return FERREL_ERR_SOURCE_LOST;
    tag_t copy = FREC_ask_body(record);
    if (!copy || !SOLID_ask_kernel_body(copy)) return FERREL_ERR_OUT_OF_DATE;
    if (p->m_fixed) {
        fixedLinkPairs(p, source, copy, sources, extracted);
        return 0;
    }
    // A link of a loaded part that no update has seen yet holds what its
    // source was when both were saved.
    auto built = linkedBuiltFrom().find(OM_ask_object_tag(record));
    if (built != linkedBuiltFrom().end() && built->second != SOLID_ask_kernel_body(from)) return FERREL_ERR_OUT_OF_DATE;
    std::vector<tag_t> copyFaces = BODY_ask_faces(copy);
    if (p->m_kind == FERREL_LINK_FACE) {
        if (copyFaces.size() != 1) return FERREL_ERR_OUT_OF_DATE;
        sources->push_back(source);
        extracted->push_back(copyFaces.front());
        return 0;
    }
    // The copy is a topological copy of the source's kernel body, at most
    // moved rigidly: it keeps the order of the source's faces.
    std::vector<tag_t> sourceFaces = BODY_ask_faces(source);
    if (sourceFaces.size() != copyFaces.size()) return FERREL_ERR_OUT_OF_DATE;
    sources->push_back(source);
    extracted->push_back(copy);
    sources->insert(sources->end(), sourceFaces.begin(), sourceFaces.end());
    extracted->insert(extracted->end(), copyFaces.begin(), copyFaces.end());
    return 0;
}

tag_t FERREL_ask_link_xform(const FEATURE_RECORD* record) {
    LinkParms* p = linkParmsOf(record);
    return p && FERREL_is_link_xform(p->m_xform) ? p->m_xform : NULL_TAG;
}

int FERREL_edit_linked_face(FEATURE_RECORD* record, tag_t face) {
    LinkParms* p = linkParmsOf(record);
    if (!p || p->m_kind != FERREL_LINK_FACE) return FERREL_ERR_NOT_A_LINK;
    face = Modeling::PrototypeOf(face);
    if (!face || !isOfType(face, OBJ_SUBTYPE_FACE) || !TOPOL_ask_kernel_entity(face)) return FERREL_ERR_BAD_SOURCE;
    tag_t body = TOPOL_ask_body(face);
    FEATURE_RECORD* builder = linkedBuilderOf(body);
    if (!builder) return FERREL_ERR_BAD_SOURCE;
    if (resolveSource(p) == face) return 0;
    OM_set_string(p, LinkParms::m_sourcePartAttId, PART_ask_name(PART_ask_part_of_object(body)).utf8_str());
    OM_set_int(p, LinkParms::m_sourceStampAttId, FREC_ask_time_stamp(builder));
    OM_set_int(p, LinkParms::m_sourceIndexAttId, -1);
    // The old face's label names nothing of the new body: the next build
    // takes the new face's label.
    OM_set_int(p, LinkParms::m_labelStampAttId, 0);
    OM_set_int(p, LinkParms::m_labelNumberAttId, 0);
    OM_set_int(p, LinkParms::m_labelPieceAttId, 0);
    copiedFace()[OM_ask_object_tag(record)] = face;
    linkedBuiltFrom().erase(OM_ask_object_tag(record));
    FREC_mark_out_of_date(record);
    return 0;
}

UString RELINKER_ask_search_name(FEATURE_RECORD* record) {
    LinkParms* p = linkParmsOf(record);
    if (!p) return UString();
    tag_t geometry = p->m_kind == FERREL_LINK_PLANE ? p->m_plane : FREC_ask_body(record);
    UString name = geometry ? OBJ_ask_name(geometry) : UString();
    return name.empty() ? FREC_ask_name(record) : name;
}

int RELINKER_reparent_link_feat(FEATURE_RECORD* record, tag_t parent, tag_t xform) {
    LinkParms* p = linkParmsOf(record);
    if (!p) return FERREL_ERR_NOT_A_LINK;
    PART_part* target = PART_ask_part_of_object(OM_ask_object_tag(record));
    if (xform && (!FERREL_is_link_xform(xform) || PART_ask_part_of_object(xform) != target))
        return FERREL_ERR_NO_TARGET;
    parent = Modeling::PrototypeOf(parent);
    if (p->m_kind == FERREL_LINK_FACE) {
        if (int code = FERREL_edit_linked_face(record, parent)) return code;
    } else if (p->m_kind == FERREL_LINK_BODY) {
        FEATURE_RECORD* builder = isOfType(parent, OBJ_SUBTYPE_BODY) ? linkedBuilderOf(parent) : nullptr;
        if (!builder) return FERREL_ERR_BAD_SOURCE;
        if (!SOLID_ask_kernel_body(parent)) return FERREL_ERR_NO_GEOMETRY;
        if (resolveSource(p) != parent) {
            OM_set_string(p, LinkParms::m_sourcePartAttId, PART_ask_name(PART_ask_part_of_object(parent)).utf8_str());
            OM_set_int(p, LinkParms::m_sourceStampAttId, FREC_ask_time_stamp(builder));
            OM_set_int(p, LinkParms::m_sourceIndexAttId, -1);
            linkedBuiltFrom().erase(OM_ask_object_tag(record));
            FREC_mark_out_of_date(record);
        }
    } else {
        FEATURE_RECORD* named = nullptr;
        int index = -1;
        if (!nameOfPlane(parent, &named, &index)) return FERREL_ERR_BAD_SOURCE;
        if (resolveSource(p) != parent) {
            OM_set_string(p, LinkParms::m_sourcePartAttId, PART_ask_name(PART_ask_part_of_object(parent)).utf8_str());
            OM_set_int(p, LinkParms::m_sourceStampAttId, named ? FREC_ask_time_stamp(named) : 0);
            OM_set_int(p, LinkParms::m_sourceIndexAttId, index);
            followedPlane()[OM_ask_object_tag(record)] = parent;
            FREC_mark_out_of_date(record);
        }
    }
    if (xform && xform != p->m_xform) {
        // The link owns its transform: the one it leaves goes.
        const tag_t old = p->m_xform;
        OM_set_tag(p, LinkParms::m_xformAttId, xform);
        if (old && old != xform) UPDATE_log_object_to_delete(old);
        FREC_mark_out_of_date(record);
    }
    return 0;
}

int FERREL_fix_link_at_time_stamp(FEATURE_RECORD* record) {
    LinkParms* p = linkParmsOf(record);
    if (!p || p->m_kind == FERREL_LINK_PLANE) return FERREL_ERR_NOT_A_LINK;
    if (!p->m_fixed) OM_set_int(p, LinkParms::m_fixedAttId, 1);
    return 0;
}

bool FERREL_ask_link_fixed(const FEATURE_RECORD* record) {
    LinkParms* p = linkParmsOf(record);
    return p && p->m_fixed;
}

tag_t FERREL_map_extracted_entity(const FEATURE_RECORD* record, tag_t entity) {
    std::vector<tag_t> sources, extracted;
    if (!entity || FERREL_ask_extract_map(record, &sources, &extracted)) return NULL_TAG;
    auto mapped = [&](tag_t from) -> tag_t {
        for (std::size_t i = 0; i < sources.size(); ++i)
            if (sources[i] == from) return extracted[i];
        return NULL_TAG;
    };
    entity = Modeling::PrototypeOf(entity);
    if (tag_t direct = mapped(entity)) return direct;
    if (!isOfType(entity, OBJ_SUBTYPE_EDGE) || !TOPOL_ask_kernel_entity(entity)) return NULL_TAG;
    // An edge is where its two faces meet: the copies of both faces meet at
    // its copy. Of several common edges the one that lies on the source
    // edge is taken (a link without a transform lies on its source).
    const std::vector<tag_t> faces = EDGE_ask_faces(entity);
    if (faces.size() != 2) return NULL_TAG;
    const tag_t a = mapped(faces[0]), b = mapped(faces[1]);
    if (!a || !b) return NULL_TAG;
    std::vector<tag_t> common;
    for (tag_t e : FACE_ask_edges(a)) {
        const std::vector<tag_t> other = EDGE_ask_faces(e);
        if (std::find(other.begin(), other.end(), b) != other.end()) common.push_back(e);
    }
    if (common.size() <= 1) return common.empty() ? NULL_TAG : common.front();
    tag_t best = NULL_TAG;
    double bestDistance = 0;
    for (tag_t e : common) {
        double d = 0;
        MEASURE_ask_minimum_distance(entity, e, &d, nullptr, nullptr);
        if (!best || d < bestDistance) {
            best = e;
            bestDistance = d;
        }
    }
    return best;
}
