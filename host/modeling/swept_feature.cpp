// Swept features: sections carried along a guide by the kernel's sweep, the
// faces labelled by the section member and guide curve they come from.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <new>
#include <vector>

#include "feature_record_create.h"
#include "modeling_internal.h"
#include "vemo/body_topology.h"
#include "vemo/curve_eval.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/face_label.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/om_set.h"
#include "vemo/om_undo.h"
#include "vemo/om_vla.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/swept.h"
#include "vemo/update.h"

namespace Vemo {

// Keeps the inputs of a sweep on a feature record and builds the swept body from them.
// SWEPT_create and SWEPT_edit check the data and write it into the record's parameters; the
// registered callbacks read it back to build the body and report its parents. The build turns
// guide and sections into kernel wires, sweeps them, and uses the kernel's tracking to number the
// faces that SWEPT_ask_face_nodes later reads. SWEPT_make_body takes the same path without a
// record, so it labels nothing. Registration has to come first, as it supplies the class and
// attribute ids.
int SWEPT_parmsClassId = 0;

// The stored form of SWEPT_data_s. Writes go through setSweptData and the attribute ids rather
// than straight to the fields; reads go through sweptDataOf.
class SWEPT_parms : public FEATURE_PARMS {
public:
    // Constructs in place in memory the host supplies; null memory gives a null object.
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) SWEPT_parms(classId, context) : nullptr;
    }
    // Null until an array length is first set, so readers test it.
    OM::TagVla* m_sections = nullptr;
    tag_t m_guide = NULL_TAG;
    // Optional. When set, these faces steer the sweep and m_guideOrientation is not consulted.
    tag_t m_normalFaces = NULL_TAG;
    int m_bodyType = SWEPT_BODY_SOLID;
    int m_guideOrientation = SWEPT_GUIDE_KEEP_PLANE;
    // The zeros of both tolerances only mean "not set yet": checkSweptData refuses them, so a new
    // object cannot be swept before setSweptData has filled it.
    double m_distanceTolerance = 0.0;  // part units
    double m_angleTolerance = 0.0;     // degrees

protected:
    SWEPT_parms(int classId, void* context) : FEATURE_PARMS(classId, context) {}
    ~SWEPT_parms() override = default;
};

namespace {

// Attribute handles, handed to the class registration below and used by setSweptData to write the
// fields.
OM::AttributeId g_sections, g_guide, g_faces, g_bodyType, g_guideOrientation, g_distance, g_angle;

// The gate to the parameters: a null record, one without parameters and one of another class raise
// the same error. The class id is compared before the cast, which itself checks nothing.
SWEPT_parms* sweptOf(const FEATURE_RECORD* record) {
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    if (!p || p->GetClassId() != SWEPT_parmsClassId)
        ERROR_raise(__FILE__, __LINE__, SWEPT_ERR_NOT_SWEPT, "The feature is no swept feature.");
    return static_cast<SWEPT_parms*>(p);
}

SWEPT_data_s sweptDataOf(const SWEPT_parms* p) {
    SWEPT_data_s d;
    // An array that was never set reads as no sections.
    for (int i = 0; p->m_sections && i < p->m_sections->GetCount(); ++i) d.sections.push_back(p->m_sections->GetValue(i));
    d.guide = p->m_guide;
    d.normalFaces = p->m_normalFaces;
    d.bodyType = p->m_bodyType;
    d.guideOrientation = p->m_guideOrientation;
    d.distanceTolerance = p->m_distanceTolerance;
    d.angleTolerance = p->m_angleTolerance;
    return d;
}

void setSweptData(SWEPT_parms* p, const SWEPT_data_s& d) {
    // The length has to be set before the loop, which writes through m_sections, a pointer that
    // starts out null.
    OM_set_array_length(p, g_sections, static_cast<int>(d.sections.size()));
    for (std::size_t i = 0; i < d.sections.size(); ++i)
        p->m_sections->SetOneWayTagValue(g_sections, static_cast<int>(i), d.sections[i]);
    OM::OM_set_tag(p, g_guide, d.guide);
    OM::OM_set_tag(p, g_faces, d.normalFaces);
    OM::OM_set_int(p, g_bodyType, d.bodyType);
    OM::OM_set_int(p, g_guideOrientation, d.guideOrientation);
    OM::OM_set_double(p, g_distance, d.distanceTolerance);
    OM::OM_set_double(p, g_angle, d.angleTolerance);
}

bool isSection(tag_t t) { return t && Modeling::ObjectOfClass(t, SC_sectionClassId); }
bool isSweepCollector(tag_t t) { return t && Modeling::ObjectOfClass(t, SC_collectorClassId); }

// Runs before data is stored and again at the start of a sweep, since sections or faces named by
// stored tags may have changed in between.
void checkSweptData(const SWEPT_data_s& d) {
    if (d.sections.empty() || !isSection(d.guide))
        ERROR_raise(__FILE__, __LINE__, SWEPT_ERR_BAD_INPUT, "A sweep needs a section and a guide.");
    for (tag_t s : d.sections)
        if (!isSection(s)) ERROR_raisef(__FILE__, __LINE__, SWEPT_ERR_BAD_INPUT, "%u is no section.", s);
    // No orientation faces is a valid choice; a tag of another class is not.
    if (d.normalFaces && !isSweepCollector(d.normalFaces))
        ERROR_raise(__FILE__, __LINE__, SWEPT_ERR_BAD_INPUT, "The orientation faces are no face collector.");
    if (d.bodyType != SWEPT_BODY_SOLID && d.bodyType != SWEPT_BODY_SHEET)
        ERROR_raisef(__FILE__, __LINE__, SWEPT_ERR_BAD_INPUT, "Body type %d is unknown.", d.bodyType);
    if (d.guideOrientation != SWEPT_GUIDE_KEEP_PLANE && d.guideOrientation != SWEPT_GUIDE_FOLLOW)
        ERROR_raisef(__FILE__, __LINE__, SWEPT_ERR_BAD_INPUT, "Guide orientation %d is unknown.", d.guideOrientation);
    // Written as "not greater than zero" so that NaN fails too; the finite test then catches
    // infinity.
    if (!(d.distanceTolerance > 0) || !(d.angleTolerance > 0) || !std::isfinite(d.distanceTolerance) ||
        !std::isfinite(d.angleTolerance))
        ERROR_raise(__FILE__, __LINE__, SWEPT_ERR_BAD_INPUT, "The sweep's tolerances must be positive.");
}

using Temporaries = Modeling::KernelTemporaries;

// A wire body (kernel units) of members in the given order; each edge's
// 0-based member index in `index`.
tag_t wireOf(const std::vector<tag_t>& members, double tolerance, int code, const char* role, Temporaries& temps,
             std::map<tag_t, int>& index) {
    std::vector<tag_t> curves;
    std::vector<QG_INTERVAL_t> intervals;
    // The curves serve only to make the wire, so they belong to this call, while the wire goes
    // into the caller's list and outlives it.
    Temporaries curveCopies;
    for (tag_t m : members) {
        tag_t kernel = NULL_TAG;
        EVC_p_t evaluator = nullptr;
        double limits[2];
        // The evaluator is asked for only if the kernel curve was obtained. A failure of the
        // second step leaves a curve behind, which is listed before the error leaves the function.
        if (pxcvpr1(m, &kernel) != 0 || EVC_initialize(m, &evaluator) != 0) {
            if (kernel) curveCopies.tags.push_back(kernel);
            ERROR_raisef(__FILE__, __LINE__, code, "The %s member %u has no curve.", role, m);
        }
        curveCopies.tags.push_back(kernel);
        EVC_ask_curve_limits(evaluator, limits);
        EVC_free(evaluator);
        curves.push_back(kernel);
        // Intervals and curves are filled in step, so position i in both belongs to member i.
        intervals.push_back({limits[0], limits[1]});
    }
    QG_make_wire_body_o_t options = {1, tolerance, false, false};
    tag_t body = NULL_TAG;
    int n = 0;
    tag_t* edges = nullptr;
    int* which = nullptr;
    try {
        // The kernel's error is raised again under the caller's code, which lets a bad guide be
        // told from a bad section while keeping the kernel's text.
        QG_CURVE_make_wire_body(static_cast<int>(curves.size()), curves.data(), intervals.data(), &options, &body,
                                &n, &edges, &which);
    } catch (const Error::Exception& e) {
        ERROR_raisef(__FILE__, __LINE__, code, "The %s's curves make no chain: %s", role, e.askText().c_str());
    }
    temps.tags.push_back(body);
    // `which` gives the input curve of an edge, so edges need not come back in member order: edges
    // {70, 71} with which {1, 0} map 70 to member 1 and 71 to member 0.
    for (int i = 0; i < n; ++i) index[edges[i]] = which[i];
    SM_free(edges);
    SM_free(which);
    return body;
}

// The sweep of the data; with `record` its faces are labelled.
tag_t sweep(const SWEPT_data_s& d, double scale, const FEATURE_RECORD* record) {
    checkSweptData(d);
    // Part units become kernel units here: 0.01 at a scale of 0.001 gives 0.00001. The wires and
    // the sweep take this value, the plane test of the guide the unscaled one.
    const double tolerance = d.distanceTolerance * scale;
    Temporaries temps;
    // The guide: one chain, its curves numbered in chain order.
    std::vector<std::vector<tag_t>> chains = SC_section_ask_output(d.guide);
    // Empty chains are dropped first so that they don't count against the single chain a guide
    // must have.
    chains.erase(std::remove_if(chains.begin(), chains.end(), [](const std::vector<tag_t>& c) { return c.empty(); }),
                 chains.end());
    if (chains.size() != 1)
        ERROR_raisef(__FILE__, __LINE__, SWEPT_ERR_BAD_GUIDE, "The guide gives %zu chains, not one.", chains.size());
    std::vector<tag_t> guideOrder;
    // The loops supply the order that the guide numbers in the labels rest on. If they hold a
    // different number of curves than the chain, the chain's own order is taken instead.
    for (const SC_section_loop_s& loop : SC_section_ask_loops(d.guide))
        guideOrder.insert(guideOrder.end(), loop.members.begin(), loop.members.end());
    if (guideOrder.size() != chains[0].size()) guideOrder = chains[0];
    std::map<tag_t, int> pathIndex;
    tag_t path = wireOf(guideOrder, tolerance, SWEPT_ERR_BAD_GUIDE, "guide", temps, pathIndex);
    // The sections: wires of their members in the section's order, faces of
    // them for a solid.
    std::vector<tag_t> profiles;
    // Side faces are numbered by the first section alone; edges of later sections are not looked
    // up.
    std::map<tag_t, int> keyOfEdge;  // first section's edges
    tag_t firstFace = NULL_TAG, lastFace = NULL_TAG;
    for (std::size_t i = 0; i < d.sections.size(); ++i) {
        std::vector<tag_t> members = SC_section_ask_all_members(d.sections[i]);
        if (members.empty())
            ERROR_raisef(__FILE__, __LINE__, SWEPT_ERR_BAD_SECTION, "Section %zu has no curves.", i + 1);
        std::map<tag_t, int> index;
        tag_t wire = wireOf(members, tolerance, SWEPT_ERR_BAD_SECTION, "section", temps, index);
        if (i == 0) keyOfEdge = index;
        if (d.bodyType == SWEPT_BODY_SOLID) {
            // One edge is enough to name the wire, so whichever has the lowest tag will do.
            tag_t edge = index.begin()->first;
            const logical sense = true;
            tag_t face = NULL_TAG;
            try {
                QG_EDGE_make_faces_from_wire(1, &edge, &sense, nullptr, &face);
            } catch (const Error::Exception& e) {
                ERROR_raisef(__FILE__, __LINE__, SWEPT_ERR_BAD_SECTION,
                             "Section %zu bounds no flat face, which a solid needs: %s", i + 1, e.askText().c_str());
            }
            // The kernel can return without an error and still give no face, so this case is
            // tested apart from the exception.
            if (!face)
                ERROR_raisef(__FILE__, __LINE__, SWEPT_ERR_BAD_SECTION, "Section %zu is not closed.", i + 1);
            // With a single section both variables hold the same face; for a sheet both stay null.
            if (i == 0) firstFace = face;
            lastFace = face;
        }
        // The wire body is the profile for sheet and solid alike; for a solid a face has been made
        // from it by now.
        profiles.push_back(wire);
    }
    QG_BODY_make_swept_body_o_t options{};
    options.o_t_version = 1;
    options.tolerance = tolerance;
    // Declared outside the branch because the options keep a pointer into this vector until the
    // sweep call has run.
    std::vector<tag_t> lockFaces;
    if (d.normalFaces) {
        // Faces without a kernel entity are passed over, and only a list that ends up empty is an
        // error.
        for (tag_t f : SC_ask_faces(d.normalFaces))
            if (tag_t k = TOPOL_ask_kernel_entity(f)) lockFaces.push_back(k);
        if (lockFaces.empty())
            ERROR_raise(__FILE__, __LINE__, SWEPT_ERR_BAD_INPUT, "The orientation faces hold no face.");
        options.lock_type = QG_sweep_lock_faces;
        options.n_lock_faces = static_cast<int>(lockFaces.size());
        options.lock_faces = lockFaces.data();
    } else if (d.guideOrientation == SWEPT_GUIDE_KEEP_PLANE) {
        double origin[3], normal[3];
        // The lock direction is the normal of the guide's plane. A guide of one curve, or one that
        // lies in no plane, leaves the lock at its zero-initialised setting.
        if (SC_curves_ask_plane(guideOrder, d.distanceTolerance, d.distanceTolerance, d.angleTolerance, origin,
                                normal) &&
            guideOrder.size() > 1) {
            options.lock_type = QG_sweep_lock_direction;
            for (int i = 0; i < 3; ++i) options.lock_direction[i] = normal[i];
        }
    }
    tag_t body = NULL_TAG;
    QG_TRACK_r_t tracking{};
    try {
        // Tracking is requested only when there is a record to label the faces for.
        QG_BODY_make_swept_body(static_cast<int>(profiles.size()), profiles.data(), path, nullptr, &options, &body,
                                record ? &tracking : nullptr, nullptr);
    } catch (const Error::Exception& e) {
        QG_TRACK_r_f(&tracking);
        ERROR_raisef(__FILE__, __LINE__, SWEPT_ERR_FAILED, "The sections cannot be swept along the guide: %s",
                     e.askText().c_str());
    }
    // Without a record the body goes straight to the caller and never enters the temporaries.
    if (!record) return body;
    temps.tags.push_back(body);  // until labelled
    // Side faces by member and guide curve; the two end faces by the guide
    // end they lie at: the start is the end nearer the first section.
    std::map<tag_t, int> labels;
    std::vector<std::pair<tag_t, tag_t>> caps;  // (product face, path vertex)
    for (int r = 0; r < tracking.n_track_records; ++r) {
        const QG_TRACK_record_t& t = tracking.track_records[r];
        // A usable record names at least two originals: the section's entity comes first and the
        // guide's last.
        if (t.track != QG_TRACK_create || t.n_original_topols < 2) continue;
        const tag_t from = t.original_topols[0], along = t.original_topols[t.n_original_topols - 1];
        // The null test matters for a sheet, where firstFace and lastFace are null and would match
        // a null original.
        if (from && (from == firstFace || from == lastFace)) {
            for (int i = 0; i < t.n_product_topols; ++i) caps.emplace_back(t.product_topols[i], along);
            continue;
        }
        auto k = keyOfEdge.find(from);
        auto p = pathIndex.find(along);
        // Records that don't pair an edge of the first section with an edge of the guide give no
        // label.
        if (k == keyOfEdge.end() || p == pathIndex.end()) continue;
        // Both indices are raised by one, so neither part of the number is zero. Member 2 along
        // guide curve 0 gives one SWEPT_LABEL_PATH_STEP plus 3. Products of one record share their
        // number.
        for (int i = 0; i < t.n_product_topols; ++i)
            labels[t.product_topols[i]] = SWEPT_LABEL_PATH_STEP * (p->second + 1) + (k->second + 1);
    }
    // Measured in the kernel because the tracking tells which guide vertex an end face belongs to,
    // but not whether that is the start.
    if (!caps.empty()) {
        auto distanceToFirst = [&](tag_t vertex) {
            int result = 0;
            QG_range_2_t range{};
            QG_TOPOL_range(vertex, profiles.front(), nullptr, &result, &range);
            return range.distance;
        };
        std::map<tag_t, double> distance;
        // One measurement per guide vertex, however many end faces lie there.
        for (const auto& c : caps)
            if (!distance.count(c.second)) distance[c.second] = distanceToFirst(c.second);
        double nearest = distance.begin()->second;
        for (const auto& dv : distance) nearest = std::min(nearest, dv.second);
        // Comparing exactly is sound because `nearest` is a copy of one of these values. Distances
        // 0 and 40 give start and end; at equal distances both become the start.
        for (const auto& c : caps)
            labels[c.first] = distance[c.second] <= nearest ? SWEPT_LABEL_START : SWEPT_LABEL_END;
    }
    // The labels are copied out by now, so the tracking arrays are no longer needed.
    QG_TRACK_r_f(&tracking);
    // Walks the faces of the body rather than the labels, so a tracked product that is no face of
    // it is ignored and a face without a number stays unlabelled.
    for (tag_t face : Modeling::KernelFacesOf(body)) {
        auto l = labels.find(face);
        if (l != labels.end()) FREF_set_face_label_of_face(face, record, l->second);
    }
    // Takes the finished body, the last entry, off the list so that it is not discarded with the
    // wires. Anything pushed after it would break this.
    temps.tags.pop_back();
    return body;
}

// The build callback: stored parameters are read afresh and the scale comes from the record's own
// part. Errors leave by exception, so a return is always 0.
int sweptBody(FEATURE_RECORD* record, int, int* body) {
    *body = static_cast<int>(
        sweep(sweptDataOf(sweptOf(record)), PART_ask_kernel_scale(CM_ask_part(record->GetPart())), record));
    return 0;
}

// Reports what the sweep depends on: the parents of the sections and guide, and the bodies that
// own the orientation faces.
int sweptParents(FEATURE_RECORD* record, int, OM::Set* parents) {
    SWEPT_data_s d = sweptDataOf(sweptOf(record));
    for (tag_t s : d.sections) Modeling::AddSectionParents(s, parents);
    Modeling::AddSectionParents(d.guide, parents);
    if (d.normalFaces && isSweepCollector(d.normalFaces))
        for (tag_t face : SC_ask_faces(d.normalFaces))
            if (tag_t b = TOPOL_ask_body(face)) parents->Insert(b);
    return 0;
}

int sweptName(FEATURE_RECORD*, TEXT_p_t* name) {
    *name = TEXT_create("Swept");
    return 0;
}

// Does nothing for a null tag or one with no object behind it.
void deleteSweepObject(tag_t t) {
    if (OM::Object* o = t ? OM::TAG_ask_pointer_of_tag(t) : nullptr) OM::OM_delete_object(o);
}

}  // namespace

struct SweptFeatureAccess {
    static void registerClass();
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Describes the stored fields to the host and hooks up the callbacks. A new field needs an entry
// here, a higher attribute count below and a line in both sweptDataOf and setSweptData.
void SweptFeatureAccess::registerClass() {
    using OM::HostAttribute;
    using P = SWEPT_parms;
    int* id = &SWEPT_parmsClassId;
    static OM::ClassAttributeStruct attrs[] = {
        HostAttribute(id, &g_sections, "m_sections", offsetof(P, m_sections), 0xffff0009, 1, 0x200),
        HostAttribute(id, &g_guide, "m_guide", offsetof(P, m_guide), OM::OM_TYPE_TAG, 1),
        HostAttribute(id, &g_faces, "m_normalFaces", offsetof(P, m_normalFaces), OM::OM_TYPE_TAG, 1),
        HostAttribute(id, &g_bodyType, "m_bodyType", offsetof(P, m_bodyType), OM::OM_TYPE_INTEGER, 1),
        HostAttribute(id, &g_guideOrientation, "m_guideOrientation", offsetof(P, m_guideOrientation),
                      OM::OM_TYPE_INTEGER, 1),
        HostAttribute(id, &g_distance, "m_distanceTolerance", offsetof(P, m_distanceTolerance), OM::OM_TYPE_REAL, 1),
        HostAttribute(id, &g_angle, "m_angleTolerance", offsetof(P, m_angleTolerance), OM::OM_TYPE_REAL, 1),
    };
    static OM::HostClassRegistration r("Vemo::SWEPT_parms", "Vemo::FEATURE_PARMS", id, OM::OM_CLASS_SUB_OBJECT, attrs,
                                       7, &P::Create, [](void*) -> unsigned int { return sizeof(P); });
    FMI_set_create_body(*id, &sweptBody);
    FMI_set_ask_parents(*id, &sweptParents);
    FMI_set_ask_name(*id, &sweptName);
}
#pragma GCC diagnostic pop

namespace {
// Registers the class during static initialisation. It is defined after the attribute ids, so
// these are already constructed when its constructor runs.
struct SweptFeatureRegistrar {
    SweptFeatureRegistrar() { SweptFeatureAccess::registerClass(); }
} g_sweptFeatureRegistrar;
}  // namespace
}  // namespace Vemo

using namespace Vemo;

// The data is checked before a record exists, so refused input leaves nothing behind in the part.
FEATURE_RECORD* SWEPT_create(CM_part* part, const SWEPT_data_s& data) {
    if (!part) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    checkSweptData(data);
    return Modeling::CreateBuiltRecord(part, SWEPT_parmsClassId, "Swept",
                                       [&](FEATURE_RECORD* record) { setSweptData(sweptOf(record), data); });
}

// Replaces the inputs and deletes the old ones that the new data no longer names. Both checks come
// before the first write, so a refused edit leaves the feature as it was.
void SWEPT_edit(FEATURE_RECORD* record, const SWEPT_data_s& data) {
    SWEPT_parms* p = sweptOf(record);
    checkSweptData(data);
    // Has to be taken before the write below, which overwrites the only list of the old inputs.
    SWEPT_data_s old = sweptDataOf(p);
    setSweptData(p, data);
    // An input counts as kept in whatever role it returns, so an old section reused as the guide
    // survives. With old sections {10, 11} and new ones {11, 12}, only 10 is deleted.
    auto kept = [&](tag_t t) {
        return t == data.guide || t == data.normalFaces ||
               std::find(data.sections.begin(), data.sections.end(), t) != data.sections.end();
    };
    for (tag_t s : old.sections)
        if (!kept(s)) deleteSweepObject(s);
    if (!kept(old.guide)) deleteSweepObject(old.guide);
    if (old.normalFaces && !kept(old.normalFaces)) deleteSweepObject(old.normalFaces);
    UPDATE_log_object_to_update(OM_ask_object_tag(record));
}

// Raises for a record that is no swept feature; SWEPT_is_swept answers the question without
// raising.
SWEPT_data_s SWEPT_ask(const FEATURE_RECORD* record) { return sweptDataOf(sweptOf(record)); }

bool SWEPT_is_swept(const FEATURE_RECORD* record) {
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p && p->GetClassId() == SWEPT_parmsClassId;
}

// Lists the labelled faces still present on the feature's body. Numbers may repeat, since several
// faces can carry the same label.
std::vector<SWEPT_face_node_s> SWEPT_ask_face_nodes(const FEATURE_RECORD* record) {
    // Called only for its check; the parameters are not used.
    sweptOf(record);
    std::vector<SWEPT_face_node_s> out;
    tag_t body = FREC_ask_body(record);
    tag_t kernel = body ? SOLID_ask_kernel_body(body) : NULL_TAG;
    logical live = false;
    // No body, or a kernel body that no longer exists, gives an empty list rather than an error.
    if (!kernel || QG_ENTITY_is(kernel, &live) != 0 || !live) return out;
    for (tag_t face : Modeling::KernelFacesOf(kernel)) {
        FEATURE_RECORD* owner = nullptr;
        int piece = 0;
        int number = FREF_ask_face_label_of_face(face, &owner, &piece);
        // Faces labelled by another feature, or with no positive number, are left out.
        if (owner != record || number <= 0) continue;
        out.push_back({number, TOPOL_ask_object_of_kernel(face), face});
    }
    return out;
}

// The result is a kernel body at the part's scale, which the caller has to keep or delete. The
// data needs no check here because the sweep makes it.
tag_t SWEPT_make_body(CM_part* part, const SWEPT_data_s& data) {
    if (!part) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    return sweep(data, PART_ask_kernel_scale(CM_ask_part(part)), nullptr);
}
