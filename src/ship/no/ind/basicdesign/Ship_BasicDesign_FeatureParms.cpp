// The basic-design feature base: tolerances, the solids kept beside the
// model, display settings of the output and the display preferences a new
// feature takes at its first post-update.
#include <climits>
#include <vector>

#include "ship/no/ind/Ship_BasicDesign_FeatureParms_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/Ship_BasicDesign_ShipDesignPreferences.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "vemo/body_topology.h"
#include "vemo/display_state.h"
#include "vemo/feature_curves.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om_object.h"
#include "vemo/sc.h"
#include "vemo/smart_object.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/om.h"
#include "vemo/om_class.h"
#include "vemo/om_host.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {

namespace {

const char kFeatureParmsAbstractSource[] = "src/ship/no/ind/Ship_BasicDesign_FeatureParms";
const int kFeatureParmsAbstractOperation = OM_ERR_ABSTRACT_METHOD;

// The host's object type of a feature's output entity (a smart point or
// curve a feature made), which stands for that feature as a parent.
const int kFeatureOutputType = 134;

// True for a body reference or a class derived from it, and false for a tag without an object. The
// class id is looked up once and kept.
bool IsBodyReference(tag_t object) {
    static const int bodyReference = OM::OM_ask_class_id("Vemo::BREF_reference");
    const OM::Object* o = OM::TAG_ask_pointer_of_tag(object);
    return o && OM::IsSubClass(o->GetClassId(), bodyReference);
}

// Guards against tags whose entity has already gone. Zero and a failed query both count as not
// alive.
bool AliveKernelEntity(int entity) {
    logical alive = 0;
    return entity && QG_ENTITY_is(static_cast<tag_t>(entity), &alive) == 0 && alive;
}

}  // namespace

FEATURE_RECORD* FeatureParms::AskRecord() const { return AskOwningRecord(); }

bool FeatureParms::ask_distance_tolerance_if_exists(double* tolerance) const {
    if (tolerance) *tolerance = m_distanceTolerance;
    return true;
}

bool FeatureParms::update_distance_tolerance(double tolerance) {
    SetDistanceTolerance(tolerance);
    return true;
}

// The features's visible results are the bodies behind its body references, together with its
// child entities. The colour, font, layer and width setters all work on this list, so they agree
// on what belongs to the feature. Without a record the list comes back empty.
void FeatureParms::GetOutputEntities(std::vector<tag_t>& entities) const {
    entities.clear();
    FEATURE_RECORD* record = AskRecord();
    if (!record) return;
    for (tag_t ref : FREC_ask_body_refs(record))
        if (tag_t body = BREF_ask_zaneid_of_bref(ref)) entities.push_back(body);
    OM::Set* children = nullptr;
    FMI_invoke_ask_rm_children(record, &children);
    if (children) {
        for (tag_t child : children->Members())
            if (child) entities.push_back(child);
        // The set was made for this call and is deleted here once its members have been copied
        // out.
        OM::OM_delete_object(children);
    }
}

void FeatureParms::SetColor(int color) {
    std::vector<tag_t> entities;
    GetOutputEntities(entities);
    for (tag_t e : entities) DISPLAY_set_color(e, color);
}

void FeatureParms::SetFont(int font) {
    std::vector<tag_t> entities;
    GetOutputEntities(entities);
    for (tag_t e : entities) DISPLAY_set_line_font(e, font);
}

void FeatureParms::SetLayer(int layer) {
    // Layers start at 1, so zero or a negative number leaves the entities where they are.
    if (layer <= 0) return;
    std::vector<tag_t> entities;
    GetOutputEntities(entities);
    for (tag_t e : entities) PART_set_layer(e, layer);
}

void FeatureParms::SetWidth(int width) {
    std::vector<tag_t> entities;
    GetOutputEntities(entities);
    for (tag_t e : entities) DISPLAY_set_line_width(e, width);
}

void FeatureParms::GetSeamParameters(const std::vector<tag_t>&, std::vector<double>& startParameters,
                                     std::vector<Math::Point3>& startPoints, std::vector<double>& endParameters,
                                     std::vector<Math::Point3>& endPoints) const {
    // A system without a curve has no pieces to divide.
    startParameters.clear();
    startPoints.clear();
    endParameters.clear();
    endPoints.clear();
}

bool FeatureParms::IsOffsetSeam(tag_t) const { return false; }

void FeatureParms::UpdateSeams(const std::vector<tag_t>&) {
    // This raises instead of returning quietly, so that a call on a feature without sub-systems is
    // noticed.
    ERROR_raise(kFeatureParmsAbstractSource, __LINE__, kFeatureParmsAbstractOperation,
                "UpdateSeams is answered only by a sub-systems feature.");
}

void FeatureParms::GetSubSystemsEntities(std::vector<tag_t>&) const {
    ERROR_raise(kFeatureParmsAbstractSource, __LINE__, kFeatureParmsAbstractOperation,
                "GetSubSystemsEntities is answered only by a sub-systems feature.");
}

// The base makes no solids and leaves the list alone. Features such as the edge reinforcement
// override this.
void FeatureParms::CreateSolidBodies(std::vector<int>&, bool) {}

void FeatureParms::SetSolidBodies(const std::vector<int>& bodies) {
    // The holder is made on first use. The scope puts it in the same partition as this feature,
    // whichever partition is current at the time.
    if (!m_solidRepresentation) {
        OM::PartitionScope scope(OM::OM_ask_object_partition(this));
        SetSolidRepresentation(ZAZUVO_create_temp_latent_body());
    }
    // The holder keeps copies of its own, so they do not depend on what happens to the passed
    // bodies in the loop below. Storing must therefore come before that loop.
    m_solidRepresentation->StoreBodies(static_cast<int>(bodies.size()), bodies.data(),
                                       ZazuvoGenericTempLatentBody::STORE_COPIES);
    for (int body : bodies) {
        // An entity that is zero or already gone is passed over before the display is asked about
        // it.
        if (!AliveKernelEntity(body)) continue;
        // Shown features take the body as their new preview; otherwise the
        // holder's copy is all that is kept.
        if (Utils::TempDisplayUpdateBody(this, body)) {
            tag_t t = static_cast<tag_t>(body);
            QG_ENTITY_delete(1, &t);
        }
    }
}

void FeatureParms::GetSolidBodies(std::vector<int>& bodies) const {
    bodies.clear();
    if (!m_solidRepresentation) return;
    int count = 0;
    int* held = nullptr;
    // The array is a new one that belongs to this method, so it is freed after its tags have been
    // copied into the vector.
    m_solidRepresentation->AskBodies(&count, &held, ZazuvoGenericTempLatentBody::ASK_NEW_ARRAY);
    bodies.assign(held, held + count);
    SM_free(held);
}

bool FeatureParms::AreThereSolidBodies() const {
    return m_solidRepresentation && m_solidRepresentation->HasBodies();
}

void FeatureParms::ImplementPostUpdate(FEATURE_RECORD* record) {
    // The preferences are applied once, while the feature is new. Clearing the flag at the end
    // keeps later updates from overwriting display settings changed since then.
    if (record && m_create) {
        const SHIP_BASICDESIGN_display_pref_s row =
            SHIP_BASICDESIGN_AskPreferenceValue(static_cast<unsigned int>(record->ask_tag()));
        // INT_MAX marks a colour, font or width without a preference, because 0 can be a real
        // value there. For the layer 0 itself means none.
        if (row.color != INT_MAX) SetColor(row.color);
        if (row.font != INT_MAX) SetFont(row.font);
        if (row.width != INT_MAX) SetWidth(row.width);
        if (row.layer != 0) SetLayer(row.layer);
        SetIsCreate(false);
    }
    // Temporary display bodies are removed after every update, not only the first, and even
    // without a record.
    Utils::TempDisplayDeleteBodies();
}

void FeatureParms::ImplementDeleteParms(const FEATURE_RECORD*) {
    if (m_solidRepresentation) m_solidRepresentation->ReleaseBodies(0);
}

void FeatureParms::GetParentsOfTag(const FEATURE_RECORD* record, tag_t object, int mode, OM::Set* set) const {
    // A null argument, or a tag that no longer leads to an object, adds nothing to the set.
    if (!record || !object || !set || !OM::TAG_ask_pointer_of_tag(object)) return;
    if (SO_is_smart_object(object)) {
        // A smart object already in the set has been dealt with, so its parents are not collected
        // again.
        if (set->Contains(object)) return;
        double vector[3], origin[3];
        if (DIRR_ask_direction(object, vector)) {
            // A direction is a value of its own: it is a parent itself, with
            // what it is worked out from; a parent that stands for a
            // feature's output counts as that feature.
            set->Insert(object);
            // The mode chooses only the flags of the parent query. The direction itself goes into
            // the set in both modes.
            const int flags = mode == SO_ASK_PARENTS_MODE_EDIT ? SO_PARENTS_FOR_RECORD_EDIT : SO_PARENTS_FOR_RECORD;
            for (tag_t parent : SO_ask_parents_for_frec(object, record, flags)) {
                FEATURE_RECORD* owner = OBJ_ask_type(parent) == kFeatureOutputType ? FREC_ask_frec_of_object(parent) : nullptr;
                set->Insert(owner ? OM_ask_object_tag(owner) : parent);
            }
            return;
        }
        SO_add_parents_to_set(object, set, record, mode);
        // The call serves as a test for a datum plane, and the origin and vector it fills are not
        // used. A plane also brings in the feature that made it, if there is one.
        if (DPLANE_ask(object, origin, vector))
            if (FEATURE_RECORD* owner = FREC_ask_frec_of_object(object)) set->Insert(OM_ask_object_tag(owner));
        return;
    }
    // An object that is not smart is a parent in its own right. The branches below add the feature
    // behind it, where one can be found.
    set->Insert(object);
    const int type = OBJ_ask_type(object);
    if (type != OBJ_TYPE_NONE && OBJ_is_displayable(object)) {
        // A sleeping or condemned point or line still names its feature:
        // wake it for the question and put it back exactly as it was.
        const bool lift = type == OBJ_TYPE_POINT || type == OBJ_TYPE_LINE;
        const int asleep = lift ? RM_ask_sleep_state(object) : 0;
        const int condemned = lift ? RM_ask_condemned_state(object) : 0;
        if (asleep) RM_set_sleep_state(object, 0);
        if (condemned) RM_uncondemn_entity(object);
        // The owner is sought in three steps, each tried only when the one before found nothing:
        // the body's topology for a solid body, then the object's own record, then the feature of
        // a curve. The sleep and condemned states are put back only after the last step, since all
        // of them may need the object awake.
        FEATURE_RECORD* owner = type == OBJ_TYPE_SOLID_BODY ? TOPOL_ask_frec(object) : nullptr;
        if (!owner) owner = FREC_ask_frec_of_object(object);
        if (!owner)
            if (tag_t feature = es_dcurve_ask_feature(object)) owner = static_cast<FEATURE_RECORD*>(OM::TAG_ask_pointer_of_tag(feature));
        if (asleep) RM_set_sleep_state(object, asleep);
        if (condemned) RM_condemn_entity(object);
        if (owner) set->Insert(OM_ask_object_tag(owner));
    } else if (IsBodyReference(object)) {
        // The reference stands for a body, so the parent added beside it is the feature of that
        // body.
        if (tag_t body = BREF_ask_zaneid_of_bref(object))
            if (FEATURE_RECORD* root = FREC_ask_frec_of_object(body)) set->Insert(OM_ask_object_tag(root));
    } else {
        // Objects of neither kind go to the section service, which adds their parents to the same
        // set.
        SC_add_parents_to_set(object, set);
    }
}

}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
