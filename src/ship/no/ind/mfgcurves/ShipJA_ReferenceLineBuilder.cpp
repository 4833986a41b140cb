// The reference line builder: faces of shell plates, grid planes and an
// offset. A commit makes one reference line feature in each part that holds
// selected faces, or edits the feature it was made for; a reference line of
// the earlier rule-language generation is edited by rewriting its rule.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_ReferenceLineBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ReferenceLine_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ShellTemplate_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/Ship_UtilsSolids.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "ship/no/ind/core/ship_expression_cloning.h"
#include "ship/no/ind/mfgcurves/ship_mfgcurves_commit.h"
#include "ship/no/ind/rules/shipzr_child_rules.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_curves.h"
#include "vemo/kernel.h"
#include "vemo/feature_slaves.h"
#include "vemo/klink.h"
#include "vemo/modeling.h"
#include "vemo/modeling_intersect.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/occurrence.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/selection.h"
#include "vemo/sm.h"
#include "vemo/text.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {

namespace {

const char kRefLineBuilderSource[] = "src/ship/no/ind/ShipJA_ReferenceLineBuilder";
const char kRefLineOldClass[] = "orvo_ship_reference_line_01";
// The first two codes come back when nothing is selected. kRefLineNoGridPlanes is raised for a
// single part inside commit_feature and goes to the error log there, so a caller sees
// kRefLineNothingMade when no part succeeded.
enum {
    kRefLineNoFaces = 672057,
    kRefLineNoPlanes = 670700,
    kRefLineBadRecord = 670156,
    kRefLineNoGridPlanes = 3685081,
    kRefLineNothingMade = 672086
};

tag_t refLineTagOf(const OM::Object* o) { return o ? OM_ask_object_tag(o) : NULL_TAG; }

// The object an occurrence stands for; any other object itself.
tag_t refLinePrototype(tag_t object) {
    const tag_t proto = OCC_ask_prototype(object);
    return proto ? proto : object;
}

// The part is asked of the prototype, so a face picked through an assembly counts for the part
// that holds its geometry. Loading parts and grouping faces by part both rest on this.
PART_part* refLinePartOf(tag_t object) { return PART_ask_part_of_object(refLinePrototype(object)); }

// Geometry of a partly loaded part may be missing, so the faces and planes of a selection pass
// through here before use. A null part and a fully loaded one return at once; a failed load is
// raised as an error.
void refLineLoadFully(PART_part* part) {
    if (!part || PART_is_fully_loaded(part)) return;
    PART_load_status_s status;
    PART_ensure_parts_fully_loaded(1, &part, &status);
    // One part was asked for, so the first status is its own. The code is copied out before the
    // status is freed, and the raise comes last because it leaves the function.
    const int code = status.failed && status.n_parts > 0 ? status.statuses[0] : 0;
    PART_free_load_status(&status);
    if (code) ERROR_raise(kRefLineBuilderSource, __LINE__, code, ERROR_decode(code));
}

// The unit-length normal and a point of a plane (a datum plane or the plane
// of a datum plane feature); false for anything else.
bool refLinePlaneData(tag_t plane, double origin[3], double normal[3]) {
    if (DPLANE_ask(plane, origin, normal)) return true;
    const tag_t of = DATUM_ask_plane_of_feature(plane);
    return of && DPLANE_ask(of, origin, normal);
}

// Whether the plane meets the box given by its eight corners: a corner lies
// in it, or two corners lie on opposite sides.
bool refLinePlaneIntersectsBox(const double origin[3], const double normal[3], const double corners[8][3],
                               double tolerance) {
    // Dividing by the normal's length makes the results true distances that can be compared with
    // the tolerance. With normal (0,0,2), origin 0 and a corner at z = 3 the sum is 6 and the
    // distance 3. The negated test also turns away a length that is not a number.
    const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    if (!(length > 0.0)) return false;
    auto distance = [&](const double* c) {
        return (normal[0] * (c[0] - origin[0]) + normal[1] * (c[1] - origin[1]) + normal[2] * (c[2] - origin[2])) /
               length;
    };
    const double d0 = distance(corners[0]);
    if (std::fabs(d0) <= tolerance) return true;
    // Comparing with corner 0 is enough: if two corners lie on opposite sides, one of them differs
    // in sign from corner 0. For the plane z = 0 and a box from z = -1 to z = 4, corners 0 to 3
    // give -1 and corner 4 gives 4, which ends the search with true.
    for (int i = 1; i < 8; ++i) {
        const double d = distance(corners[i]);
        if (std::fabs(d) <= tolerance || (d < 0) != (d0 < 0)) return true;
    }
    return false;
}

// The plane object of a plane moved along its normal, in the work part.
tag_t refLineMovedPlane(const double origin[3], const double normal[3], double offset) {
    double z[3] = {normal[0], normal[1], normal[2]};
    // The offset is multiplied by this vector below, so it must have length one for the plane to
    // move by the offset itself.
    Ship::Kernel::Unitise(z, 0.0);
    // The x axis across the normal's smallest component, y completing the frame.
    double h[3] = {0, 0, 0};
    const double ax = std::fabs(z[0]), ay = std::fabs(z[1]), az = std::fabs(z[2]);
    // The world axis with the smallest share in the normal is the one furthest from parallel to
    // it, so the cross product cannot vanish. For z = (0,0,1) the choice is the first axis, which
    // gives x = (0,-1,0) and y = (1,0,0), a right-handed frame.
    h[ax <= ay && ax <= az ? 0 : (ay <= az ? 1 : 2)] = 1.0;
    double x[3], y[3];
    Ship::Kernel::Cross(h, z, x);
    Ship::Kernel::Unitise(x, 0.0);
    Ship::Kernel::Cross(z, x, y);
    const double m[9] = {x[0], x[1], x[2], y[0], y[1], y[2], z[0], z[1], z[2]};
    // With normal (0,0,2), origin 0 and offset 5, the unit normal is (0,0,1) and the plane goes
    // through (0,0,5). A negative offset moves it against the normal.
    const double p[3] = {origin[0] + offset * z[0], origin[1] + offset * z[1], origin[2] + offset * z[2]};
    return ES_create_plane(p, m);
}

// A null tag and a tag with no object behind it are both skipped, so the clean-up loops can call
// this without checks of their own.
void refLineDelete(tag_t object) {
    if (OM::Object* o = object ? OM::TAG_ask_pointer_of_tag(object) : nullptr) OM::OM_delete_object(o);
}

// The instance name of a rule feature's stored chain "root:<instance>:".
std::string refLineInstanceName(const std::string& chain) {
    // Five characters go at the front and one at the end: "root:line1:" has 11 characters, and the
    // 5 from position 5 are "line1". A chain of six characters or fewer has no name and gives an
    // empty string.
    return chain.size() > 6 ? chain.substr(5, chain.size() - 6) : std::string();
}

// The feature of the history that makes a plane: the datum feature that
// wraps it, or the feature that datum feature is a member of (the link that
// brings a plane from another part).
FEATURE_RECORD* refLineFeatureOfPlane(tag_t plane) {
    // A plane that no datum feature wraps is looked up directly. The loop then climbs from member
    // to master until a record has no master, so the outermost feature is returned, or null when
    // the plane belongs to no feature.
    const tag_t datum = DATUM_ask_feature_of_entity(plane);
    FEATURE_RECORD* record = FREC_ask_frec_of_object(datum ? datum : plane);
    while (record)
        if (FEATURE_RECORD* master = FREC_ask_master_feature(record))
            record = master;
        else
            break;
    return record;
}

// The update lock held while a feature's inputs are written, so that no
// update runs on half-written inputs; the previous state comes back.
struct RefLineUpdateLock {
    // The member initialiser runs before the constructor's body, so the earlier state is read
    // before the lock is set. Putting that state back, rather than plainly unlocking, keeps an
    // outer lock in force, and the destructor does so after an exception as well.
    bool was = UPDATE_lock();
    RefLineUpdateLock() { UPDATE_set_lock_state(true); }
    ~RefLineUpdateLock() { UPDATE_set_lock_state(was); }
};

}  // namespace

// The plane list and the face collector must exist before a record is read, because
// ConvertFrecToBuilderData clears the list and either refills or replaces the collector. A new
// builder gets a zero length as offset; an edit takes the offset of its feature and returns before
// that.
void ReferenceLineBuilder::InitCreate(CM_part* cm, FEATURE_RECORD* record) {
    PART_part* owner = init_feat_builder_in_owning_part(cm, record);
    // Objects made from here on go into the partition of the owning part, whichever partition was
    // current before.
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    SetFramePlane(SELECT_create_object_list());
    SetReferenceFace(static_cast<SC_collector*>(OM::TAG_ask_pointer_of_tag(SC_create_face_collector())));
    if (record) {
        ConvertFrecToBuilderData(record);
        return;
    }
    SetOffset(EXP_create_sys_exp_with_units_all_errors(owner ? OM_ask_object_tag(owner) : NULL_TAG, "0",
                                                        UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH)));
}

char* ReferenceLineBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.ReferenceLineBuilder");
}

int ReferenceLineBuilder::validate_nothrow() {
    try {
        // Faces are checked before planes, so with both missing the face code is returned. Whether
        // the planes are grid planes or come near the faces is not tested here; that shows during
        // the commit.
        if (!m_referenceFace || SC_ask_faces(refLineTagOf(m_referenceFace)).empty()) return kRefLineNoFaces;
        if (!m_framePlane || m_framePlane->GetSize() == 0) return kRefLineNoPlanes;
    } catch (Error::Exception& e) {
        e.Acknowledge();
        return e.askCode();
    }
    return 0;
}

// The array is allocated with SM_alloc and handed to the caller. With no features the result is
// null, and the count, if asked for, is still set to 0.
tag_t* ReferenceLineBuilder::GetCommittedObjects(int* count) const {
    const int n = GetOutputReferenceLineLength();
    if (count) *count = n;
    if (n == 0) return nullptr;
    auto* out = static_cast<tag_t*>(SM_alloc(sizeof(tag_t) * static_cast<std::size_t>(n)));
    for (int i = 0; i < n; ++i) out[i] = GetOutputReferenceLine(i);
    return out;
}

// The error code stands for an empty selection. A selection without a single grid plane returns 0
// with an empty list. The tags stay as selected, so an occurrence is not yet reduced to its
// prototype.
int ReferenceLineBuilder::GetAllPlanes(std::vector<tag_t>& planes) {
    planes.clear();
    const std::vector<tag_t> selected = m_framePlane ? m_framePlane->GetObjects() : std::vector<tag_t>();
    if (selected.empty()) return kRefLineNoPlanes;
    for (tag_t object : selected) {
        // Only the grid planes of the ship definition give reference lines.
        if (!Attr::HasUserAttribute(object, "GSDNUMBER", Attr::TYPE_STRING)) continue;
        // The attribute test comes first, so parts of planes that are dropped are not loaded for
        // nothing.
        refLineLoadFully(refLinePartOf(object));
        planes.push_back(object);
    }
    return 0;
}

// Face references are resolved to the faces they stand for, and the set merges those that lead to
// the same face. Iteration therefore follows the order of the tags, not of the selection.
int ReferenceLineBuilder::GetAllFaces(std::set<tag_t>& faces) {
    faces.clear();
    const std::vector<tag_t> objects =
        m_referenceFace ? SC_ask_faces(refLineTagOf(m_referenceFace)) : std::vector<tag_t>();
    if (objects.empty()) return kRefLineNoFaces;
    for (tag_t object : objects) {
        const tag_t face = Ship::Utils::AskFaceOfFaceReference(object);
        refLineLoadFully(refLinePartOf(face));
        faces.insert(face);
    }
    return 0;
}

int ReferenceLineBuilder::GetAllFaces(std::map<PART_part*, std::set<tag_t>>& faces) {
    faces.clear();
    std::set<tag_t> all;
    if (int code = GetAllFaces(all)) return code;
    // The key is the prototype's part and may be null when no part is found; commit_feature passes
    // over that group.
    for (tag_t face : all) faces[refLinePartOf(face)].insert(face);
    return 0;
}

// Writes the builder's inputs into a feature: offset, faces, the planes that come near the faces,
// and tolerances. Both callers hold RefLineUpdateLock, since the feature is inconsistent until the
// last step. Frame-plane objects whose plane is still wanted are kept and refreshed, so an edit
// does not rebuild what has not changed.
void ReferenceLineBuilder::ConvertBuilderToParmsData(Ship::ReferenceLine* feature, const std::set<tag_t>& faces,
                                                     const std::vector<tag_t>& planes) {
    if (!feature) ERROR_raise(kRefLineBuilderSource, __LINE__, kRefLineBadRecord, "Feature has no database parameters.");
    PART_part* part = PART_ask_part_of_object(refLineTagOf(feature));
    OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());

    // The offset lives in the feature's part.
    EXP_expression* offset = m_offset;
    // One commit may serve several parts with the same builder offset. A part that does not own
    // the expression gets a clone, so that its feature does not hold an expression of another
    // part.
    if (offset && PART_ask_part_of_object(refLineTagOf(offset)) != part)
        offset = SHIP_UTILS_clone_expression_to_work_part(offset);
    feature->SetOffset(offset);

    // On an edit the builder works on the feature's own collector, so the pointers are equal and
    // the selection rule stays as the user left it. Otherwise the builder's collector may hold
    // faces of several parts, and the feature's collector is refilled with the faces passed in.
    if (m_referenceFace && m_referenceFace != feature->AskReferenceFace()) {
        const tag_t collector = refLineTagOf(feature->AskReferenceFace());
        SC_collector_reset(collector);
        SC_add_faces_rule(collector, std::vector<tag_t>(faces.begin(), faces.end()));
    }

    // The planes that pass through the faces' box.
    const double scale = PART_ask_kernel_scale(part);
    bool boxed = false;
    double low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    for (tag_t face : faces) {
        tag_t kernel = NULL_TAG;
        QG_BOX_t box;
        // A face without a kernel entity or a box adds nothing. If that is true of every face,
        // boxed stays false and no plane is wanted.
        if (TOPOL_find_kernel_entity(face, &kernel) != 0 || !kernel || QG_TOPOL_find_box(kernel, &box) != 0) continue;
        for (int k = 0; k < 3; ++k) {
            // The kernel's coordinates are divided by its scale to match the units of the plane
            // data. With a scale of 0.001, a kernel value of 2.5 becomes 2500.
            const double lo = box.coord[k] / scale, hi = box.coord[3 + k] / scale;
            // The first box sets the limits and later ones widen them. Starting from the zeros
            // instead would pull the origin into the box.
            low[k] = boxed ? std::min(low[k], lo) : lo;
            high[k] = boxed ? std::max(high[k], hi) : hi;
        }
        boxed = true;
    }
    double corners[8][3];
    // Bit k of the corner number picks the high or low side on axis k. Corner 5, binary 101, has x
    // high, y low and z high.
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 3; ++k) corners[i][k] = (i >> k) & 1 ? high[k] : low[k];
    const double tolerance = MODL_ask_distance_tolerance();
    FEATURE_RECORD* record = feature->AskOwningRecord();
    std::vector<tag_t> wanted;
    for (tag_t selected : planes) {
        double origin[3], normal[3];
        // The box is a coarse filter: a plane can pass through it and still miss the faces
        // themselves.
        if (!boxed || !refLinePlaneData(selected, origin, normal) ||
            !refLinePlaneIntersectsBox(origin, normal, corners, tolerance))
            continue;
        tag_t plane = refLinePrototype(selected);
        // A plane of another part is used through a link. An existing link is taken again, so
        // repeated commits do not pile up copies. A new one stands late in the history and must
        // move in front of the feature that will use it.
        if (PART_ask_part_of_object(plane) != part) {
            tag_t linked = Ship::AskLinkedCopyInWorkPart(plane);
            if (!linked) {
                linked = Ship::LinkIntoWorkPart(plane);
                if (record) ReorderTag(linked, record);
            }
            plane = linked;
        }
        // Two occurrences of one plane lead to the same tag and count once. The search in the
        // vector keeps the order of the selection, which a set would lose.
        if (std::find(wanted.begin(), wanted.end(), plane) == wanted.end()) wanted.push_back(plane);
    }

    // Frame planes no longer wanted go, with their tracking.
    for (int i = feature->GetFramePlaneLength() - 1; i >= 0; --i) {
        Ship::ShellTemplatePlane* p = feature->GetFramePlane(i);
        if (p && std::find(wanted.begin(), wanted.end(), p->GetPlaneTag()) == wanted.end())
            feature->RemoveOutputAndTrackData(refLineTagOf(p));
    }
    const int kept = feature->GetFramePlaneLength();
    std::vector<bool> used(wanted.size(), false);
    std::vector<bool> refreshed(static_cast<std::size_t>(kept), false);
    // Planes that were there before stay with their own frame-plane object. With B and C kept in
    // slots 0 and 1 and B, C and D wanted, both slots are refreshed here; slot 2 is then created
    // and receives D.
    for (int i = 0; i < kept; ++i) {
        Ship::ShellTemplatePlane* p = feature->GetFramePlane(i);
        if (!p) continue;
        auto at = std::find(wanted.begin(), wanted.end(), p->GetPlaneTag());
        if (at == wanted.end()) continue;
        used[static_cast<std::size_t>(at - wanted.begin())] = true;
        refreshed[static_cast<std::size_t>(i)] = true;
        p->UpdateObjectData(*at);
    }
    feature->SetFramePlaneLength(static_cast<int>(wanted.size()));
    for (int i = 0; i < static_cast<int>(wanted.size()); ++i)
        if (!feature->GetFramePlane(i)) {
            Ship::ShellTemplatePlane* p = Ship::ShellTemplatePlaneFactory::Create(feature);
            p->SetCheckDirection(true);
            feature->SetFramePlane(i, p);
        }
    // The remaining planes go to the frame-plane objects not yet used.
    std::size_t next = 0;
    for (int i = 0; i < static_cast<int>(wanted.size()); ++i) {
        // The test against kept comes first because refreshed has no entries for the slots added
        // above.
        if (i < kept && refreshed[static_cast<std::size_t>(i)]) continue;
        while (next < wanted.size() && used[next]) ++next;
        if (next == wanted.size()) break;
        feature->GetFramePlane(i)->UpdateObjectData(wanted[next]);
        used[next] = true;
    }
    feature->SetDistanceTolerance(tolerance);
    feature->SetAngleTolerance(MODL_ask_angle_tolerance());
}

// Moves a newly linked plane in front of the feature that uses it. It returns without a change
// when the plane has no feature, when both are one feature or lie in different parts, when the
// reference line is not yet included in the history, or when the link already stands in front.
void ReferenceLineBuilder::ReorderTag(tag_t linkedPlane, FEATURE_RECORD* record) {
    FEATURE_RECORD* linked = refLineFeatureOfPlane(linkedPlane);
    if (!linked || linked == record || linked->GetPart() != record->GetPart()) return;
    if (!(FREC_ask_state(record) & FREC_STATE_INCLUDED)) return;
    if (FREC_compare(linked, record) <= 0) return;
    // A linked plane that itself depends on the reference line cannot go in
    // front of it: the history would have a cycle.
    const std::vector<tag_t> parents = FREC_ask_parents(linked);
    const tag_t self = OM_ask_object_tag(linked), line = OM_ask_object_tag(record);
    for (tag_t parent : parents) {
        // A parent naming the link itself or the reference line rules the move out, and so does a
        // parent made by the reference line, found below.
        if (parent == self || parent == line) return;
        // A curve counts as its feature's; so does any other object its
        // feature made.
        const tag_t maker = es_dcurve_ask_feature(parent);
        FEATURE_RECORD* of = maker ? FREC_ask_frec_of_object(maker) : FREC_ask_frec_of_object(parent);
        if (of == record) return;
    }
    // The new link is the current feature; moved in front of the reference
    // line it would leave everything after it out of the active history, so
    // the feature that stood before the link becomes current again.
    CM_part* cm = record->GetPart();
    // The current feature and the link's neighbour are read before the move, as the move changes
    // both. A link that is first in the history has no neighbour, and before stays null.
    const bool wasCurrent = CM_part_get_current_feature(cm) == linked;
    const std::vector<FEATURE_RECORD*> history = FREC_ask_all_frecs_of_part(cm);
    auto at = std::find(history.begin(), history.end(), linked);
    FEATURE_RECORD* before = at != history.end() && at != history.begin() ? *(at - 1) : nullptr;
    std::vector<tag_t> moved;
    // If the insertion is refused, nothing is logged and the current feature is left alone.
    if (FREC_insert_feature_no_checking(linked, record, &moved) != 0) return;
    if (wasCurrent && before && before != linked) FREC_make_current_feature(before);
    std::set<tag_t> logged;
    for (tag_t t : moved) {
        FEATURE_RECORD* r = FREC_ask_frec_of_object(t);
        if (r == linked) continue;
        // What the move displaced must be recomputed. The set lets a tag that is listed twice be
        // logged once.
        if (logged.insert(t).second) UPDATE_log_object_to_update(t);
    }
}

// Fills the builder from either generation of feature. The newer kind hands over its own
// expression and collector, so edits act on them directly. The older kind is read through its rule
// names, and its planes and faces are copied into the builder's list and collector.
void ReferenceLineBuilder::ConvertFrecToBuilderData(FEATURE_RECORD* record) {
    FEATURE_PARMS* parms = record ? record->GetParms() : nullptr;
    if (!parms) ERROR_raise(kRefLineBuilderSource, __LINE__, kRefLineBadRecord, "Feature has no database parameters.");
    if (OM::IsSubClass(parms->GetClassId(), Ship::ReferenceLineClassId)) {
        auto* f = static_cast<Ship::ReferenceLine*>(parms);
        SetOffset(f->GetOffset());
        m_framePlane->Clear();
        for (int i = 0; i < f->GetFramePlaneLength(); ++i) {
            const Ship::ShellTemplatePlane* p = f->GetFramePlane(i);
            const tag_t plane = p ? p->GetPlaneTag() : NULL_TAG;
            // A stored plane whose object is gone is left out of the list.
            if (plane && OM::TAG_ask_pointer_of_tag(plane)) m_framePlane->Add(plane);
        }
        // An edit works on the feature's own collector.
        SC_collector* own = m_referenceFace;
        SetReferenceFace(f->AskReferenceFace());
        // The collector made in InitCreate has no further use. It is deleted after the builder has
        // let go of it, and spared if it already is the feature's, as when the record is read a
        // second time.
        if (own && own != f->AskReferenceFace()) OM::OM_delete_object(own);
        return;
    }
    if (!OM::IsSubClass(parms->GetClassId(), ZR_feature_parmsClassId))
        ERROR_raise(kRefLineBuilderSource, __LINE__, kRefLineBadRecord, "Feature is not a Reference Line.");
    const char* full = SHIPZR_get_object_full_rule_name(OM_ask_object_tag(record));
    if (!full) ERROR_raise(kRefLineBuilderSource, __LINE__, kRefLineBadRecord, "Feature has no database parameters.");
    const std::string chain = full;
    // The rule name is added to the feature's chain: "root:line1:" and "targetface:" give
    // "root:line1:targetface:". A failed query yields an empty list, not an error.
    auto objects = [&](const char* rule) {
        std::vector<tag_t> out;
        TEXT_p_t text = TEXT_create((chain + rule).c_str());
        int count = 0;
        tag_t* tags = nullptr;
        if (SHIPZR_ask_zr_objs_list(text, &count, &tags) == 0)
            for (int i = 0; i < count; ++i) out.push_back(tags[i]);
        SM_free(tags);
        TEXT_free(text);
        return out;
    };
    m_framePlane->Clear();
    for (tag_t plane : objects("referenceDatum:")) m_framePlane->Add(plane);
    const std::vector<tag_t> faces = objects("targetface:");
    SC_collector_reset(refLineTagOf(m_referenceFace));
    if (!faces.empty()) SC_add_faces_rule(refLineTagOf(m_referenceFace), faces);
    // The builder takes the rule's own offset expression. That is why OldZRCommitFeature rewrites
    // the planes and faces but passes no offset.
    EXP_expression* offset = SHIPZR_ask_zr_expression(refLineInstanceName(chain).c_str(), "offsetFromReference");
    if (!offset) ERROR_raise(kRefLineBuilderSource, __LINE__, kRefLineBadRecord, "Feature has no database parameters.");
    SetOffset(offset);
}

// Edits an older feature. Temporary planes, already moved by the offset, are intersected with the
// faces to find a pair that meets, and the rule is then written again under the same instance
// name. When no pair meets, the rule stays as it is and the result is 0.
int ReferenceLineBuilder::OldZRCommitFeature(FEATURE_RECORD* record) {
    std::set<tag_t> faces;
    std::vector<tag_t> planes;
    if (int code = GetAllFaces(faces)) return code;
    if (int code = GetAllPlanes(planes)) return code;
    const double v = m_offset ? EXP_ask_value_of_exp(m_offset) : 0.0;
    PART_part* work = CONTEXT_ask_work_part();
    std::vector<tag_t> cutters;
    try {
        for (tag_t selected : planes) {
            double origin[3], normal[3];
            if (!refLinePlaneData(refLinePrototype(selected), origin, normal)) continue;
            OM::PartitionScope scope(work ? PART_ask_partition(work) : OM::OM_ask_current_partition());
            cutters.push_back(refLineMovedPlane(origin, normal, v));
        }
        // The rule takes the first face and plane that meet (faces in order,
        // then planes); it is written once.
        tag_t hitFace = NULL_TAG, hitPlane = NULL_TAG;
        const double tolerance = MODL_ask_distance_tolerance();
        for (tag_t face : faces) {
            for (std::size_t i = 0; i < cutters.size() && !hitFace; ++i) {
                const std::vector<tag_t> curves = INT_object_object_no_reset_tol(face, cutters[i], tolerance);
                // The curves serve as a test for contact and are deleted at once. The vector still
                // holds their tags, so it can be checked for emptiness afterwards.
                for (tag_t c : curves) refLineDelete(c);
                if (!curves.empty()) {
                    hitFace = face;
                    hitPlane = refLinePrototype(planes[i]);
                }
            }
            if (hitFace) break;
        }
        if (hitFace) {
            char planeRef[SHIPZR_REFERENCE_BUFFER] = "", faceRef[SHIPZR_REFERENCE_BUFFER] = "";
            SHIPZR_reference_object_part_dependant(hitPlane, planeRef);
            PART_part* facePart = PART_ask_part_of_object(hitFace);
            // The text of a reference depends on the work part, so the face is named while its own
            // part is the work part, and the former work part is set again straight after.
            if (facePart && facePart != work) CONTEXT_set_work_part_quiet(facePart);
            SHIPZR_reference_object_part_dependant(hitFace, faceRef);
            if (facePart && facePart != work) CONTEXT_set_work_part_quiet(work);
            std::string datum = std::string("{") + planeRef + "}", target = std::string("{") + faceRef + "}";
            std::string translated = "\"Reference\"";
            char* names[] = {const_cast<char*>("referenceDatum"), const_cast<char*>("targetface"),
                             const_cast<char*>("transLatedRef")};
            // The rule call wants writable character pointers. They point into the three strings
            // above, which must therefore outlive the call.
            char* values[] = {&datum[0], &target[0], &translated[0]};
            const char* full = SHIPZR_get_object_full_rule_name(OM_ask_object_tag(record));
            const std::string instance = refLineInstanceName(full ? full : "");
            // The class read from the existing instance is preferred, so an edit does not change
            // it. The constant serves when the class cannot be read or is empty.
            std::string ruleClass = kRefLineOldClass;
            if (full) {
                TEXT_p_t text = TEXT_create(full);
                if (TEXT_s* cls = SHIPZR_ask_instance_class(text)) {
                    if (const char* s = TEXT_ask_utf8(cls); s && *s) ruleClass = s;
                    TEXT_free(cls);
                }
                TEXT_free(text);
            }
            char* made = nullptr;
            const int code =
                SHIPZR_create_zr_child_rule(OM_ask_object_tag(work), "root:", instance.c_str(), ruleClass.c_str(), 3,
                                            names, values, &made);
            SM_free(made);
            if (code) ERROR_raise(kRefLineBuilderSource, __LINE__, code, ERROR_decode(code));
        }
    } catch (...) {
        // The temporary planes and the work part are put right here as well as on the normal way
        // out. The error then goes on to commit_feature, which turns it into a return code.
        for (tag_t c : cutters) refLineDelete(c);
        CONTEXT_set_work_part_quiet(work);
        throw;
    }
    for (tag_t c : cutters) refLineDelete(c);
    CONTEXT_set_work_part_quiet(work);
    return 0;
}

// An edit writes into the existing feature or its rule and returns. Otherwise the faces are
// grouped by part and each group is tried on its own, so a failure in one part does not cost the
// others their features.
int ReferenceLineBuilder::commit_feature(FEATURE_RECORD** record) {
    if (int code = validate_nothrow()) return code;
    SetOutputReferenceLineLength(0);
    FEATURE_RECORD* edited = record ? *record : nullptr;
    if (edited) {
        FEATURE_PARMS* parms = edited->GetParms();
        if (parms && OM::IsSubClass(parms->GetClassId(), Ship::ReferenceLineClassId)) {
            std::vector<tag_t> planes;
            std::set<tag_t> faces;
            try {
                if (int code = GetAllPlanes(planes)) return code;
                if (int code = GetAllFaces(faces)) return code;
                {
                    RefLineUpdateLock lock;
                    ConvertBuilderToParmsData(static_cast<Ship::ReferenceLine*>(parms), faces, planes);
                }
                // Logging comes after the block above has released the lock. The edit starts no
                // update itself; it leaves the feature marked for the next one.
                UPDATE_log_object_to_update(OM_ask_object_tag(edited));
            } catch (Error::Exception& e) {
                e.SetLocation(kRefLineBuilderSource, __LINE__);
                e.Acknowledge();
                return e.askCode();
            }
            return 0;
        }
        try {
            return OldZRCommitFeature(edited);
        } catch (Error::Exception& e) {
            e.SetLocation(kRefLineBuilderSource, __LINE__);
            e.Acknowledge();
            return e.askCode();
        }
    }

    std::vector<tag_t> planes;
    std::map<PART_part*, std::set<tag_t>> faces;
    try {
        if (int code = GetAllPlanes(planes)) return code;
        if (int code = GetAllFaces(faces)) return code;
    } catch (Error::Exception& e) {
        e.Acknowledge();
        return e.askCode();
    }
    PART_part* root = CONTEXT_ask_user_root_part_p();
    PART_part* work = CONTEXT_ask_work_part();
    for (auto& [part, partFaces] : faces) {
        if (!part) continue;
        // The mark belongs to this part alone. A failure undoes what was made for it, including
        // links and clones, and the loop goes on with the next part.
        const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "ShipJA::ReferenceLineBuilder::commit_feature");
        try {
            refLineLoadFully(part);
            // Linked planes and a cloned offset are created in the work part, so the part of the
            // faces has to take that role before the inputs are written.
            if (part != CONTEXT_ask_work_part()) Ship::CpdUtils(kRefLineBuilderSource)->SetCreationPart(OM_ask_object_tag(part));
            OM::PartitionScope scope(PART_ask_partition(part));
            Ship::ReferenceLine* feature = Ship::ReferenceLineFactory::Create(part);
            FEATURE_RECORD* made = nullptr;
            // The record is made before the inputs are written, because ReorderTag needs it to
            // place new links in the history.
            if (int code = CM_create_frec_using_parms(PART_ask_cm_part_of_part_p(part), feature, &made))
                ERROR_raise(kRefLineBuilderSource, __LINE__, code, ERROR_decode(code));
            char* name = feature->ask_name_prefix();
            FREC_set_name(made, name);
            SM_free(name);
            {
                RefLineUpdateLock lock;
                ConvertBuilderToParmsData(feature, partFaces, planes);
            }
            // Planes are matched to the faces while the inputs are written, so this can be known
            // only now. The raise leads to the undo below.
            if (feature->GetFramePlaneLength() == 0)
                ERROR_raise(kRefLineBuilderSource, __LINE__, kRefLineNoGridPlanes, "Grid Planes do not intersect faces.");
            Ship::MfgCommit_IncludeAndUpdate(kRefLineBuilderSource, made, false);
            made->GetParms()->PostFeatureUpdate();
            // Writing at the current length appends. It is the last step, so a part that failed
            // earlier leaves no entry.
            SetOutputReferenceLine(GetOutputReferenceLineLength(), OM_ask_object_tag(made));
        } catch (Error::Exception& e) {
            ERROR_note(kRefLineBuilderSource, __LINE__, e.askCode(), e.what());
            e.Acknowledge();
            UNDO_ZAN_undo_to_mark(mark, nullptr);
        }
        UNDO_ZAN_delete_mark(mark, nullptr);
    }
    if (root && CONTEXT_ask_user_root_part_p() != root) CONTEXT_set_user_root_part(root);
    // The work part is compared after the root part is back, so it is also corrected if that
    // switch changed it.
    if (work && CONTEXT_ask_work_part() != work) CONTEXT_set_work_part_quiet(work);
    // One feature is enough for success: if one of three parts fails, two features are listed and
    // the result is 0.
    const int result = GetOutputReferenceLineLength() == 0 ? kRefLineNothingMade : 0;
    UPDATE_do_update();
    // The single record can stand for the commit when exactly one feature was made. Several are
    // fetched through GetCommittedObjects.
    if (!result && record && GetOutputReferenceLineLength() == 1)
        *record = FREC_ask_frec_of_object(GetOutputReferenceLine(0));
    return result;
}

}  // namespace ShipJA
}  // namespace Vemo
