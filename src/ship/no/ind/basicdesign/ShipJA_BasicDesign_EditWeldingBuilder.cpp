// The edit-welding tool: picked seam curves, and the plate edges their
// division produced, get the characteristics of the builder's weld
// characteristics builder; a weld joint's curve hands them to its feature.
#include "ship/no/ind/ShipJA_BasicDesign_EditWeldingBuilder_SchemaRegistrant.h"

#include <strings.h>

#include <vector>

#include "ship/no/ind/Ship_BasicDesign_SubSystems_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/jam.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om_attribute.h"
#include "vemo/om_host.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"
#include "vemo/weld.h"

namespace Vemo {
namespace ShipJA {
namespace BasicDesign {

namespace BdUtils = Ship::BasicDesign::Utils;

namespace {

const char kEditWeldingSource[] = "ShipJA_BasicDesign_EditWeldingBuilder";

// Tells picked curves from plate edges in the mixed list that commit() builds, so that only curves
// are asked for their weld type.
bool EditWeldingIsCurve(tag_t entity) {
    const int type = OBJ_ask_type(entity);
    return type == OBJ_TYPE_LINE || type == OBJ_TYPE_CIRCLE || type == OBJ_TYPE_CONIC || type == OBJ_TYPE_SPLINE;
}

// Whether the curve belongs to a weld joint: its weld type reads "Joint" in
// any letter case.
bool EditWeldingIsJointCurve(tag_t curve) {
    UString type;
    // A curve without the attribute is no joint curve. "JOINT" and "joint" both count.
    return Weld::AskWeldAttribute(curve, "Weld_Type", &type) && strcasecmp(type.utf8_str(), "Joint") == 0;
}

// Tells the update that the entity changed: a body, face or edge through the
// features of its body's reference (nothing without one), anything else
// itself.
void EditWeldingMarkChanged(tag_t entity) {
    // Changes are logged on the prototype, not on an occurrence of it. An entity that has none is
    // passed over.
    entity = Ship::Kernel::Prototype(entity);
    if (!entity) return;
    int type = OBJ_TYPE_NONE, subtype = 0;
    OBJ_ask_type_and_subtype(entity, &type, &subtype);
    // Bodies, faces and edges share this type and differ by subtype, so a face or edge is first
    // traced to its body. Any other subtype leaves the body null and falls through to the plain
    // entity log at the end.
    if (type == OBJ_TYPE_SOLID_BODY) {
        tag_t body = NULL_TAG;
        if (subtype == OBJ_SUBTYPE_BODY)
            body = entity;
        else if (subtype == OBJ_SUBTYPE_FACE || subtype == OBJ_SUBTYPE_EDGE)
            body = TOPOL_ask_body(entity);
        if (body) {
            // Every feature of the body's reference is logged, since the change is recorded on
            // features here and not on the body itself.
            if (const tag_t reference = BREF_ask_bref_of_eidbody(body))
                for (FEATURE_RECORD* record : BREF_ask_all_frecs_of_bref(reference))
                    UPDATE_log_object_changed(OM_ask_object_tag(record));
            return;
        }
    }
    UPDATE_log_entity_changed(entity);
}

}  // namespace

void EditWeldingBuilder::InitCreate(PART_part* part) {
    init_builder(part);
    PART_part* owner = ask_owning_part() ? ask_owning_part() : CONTEXT_ask_work_part();
    // Opened before the selection list and the characteristics builder are made, so that both
    // creations fall within it.
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    OM::SetReferencedSubObject(this, m_seamsAttId, SELECT_create_object_list());
    auto* manager =
        static_cast<JAM::WeldManager_Interface*>(JAM::ClassInitializer::GetUnjournalledInterface("Weld.WeldManager"));
    if (!manager) ERROR_raise(kEditWeldingSource, __LINE__, ERROR_NULL_PTR, "The weld services are missing.");
    // The weld services return a tag, while the attribute stores an object, hence the conversion
    // on the next statement.
    const tag_t weld = manager->CreateCharacteristicsBuilder(owner ? OM_ask_object_tag(owner) : NULL_TAG, NULL_TAG,
                                                             WELD_CHARACTERISTICS_USER_ATTRIBUTES);
    OM::SetReferencedObject(this, m_weldCharacteristicsAttId, OM::TAG_ask_pointer_of_tag(weld));
}

char* EditWeldingBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.EditWeldingBuilder");
}

// Gathers the seam curves with their mapped edges, redirects joint curves to their features, marks
// each target as changed and applies the characteristics to all targets in one call. The update
// follows, and any exception before Keep() undoes the whole edit.
tag_t EditWeldingBuilder::commit() {
    if (!m_seams) return NULL_TAG;
    try {
        BdUtils::ToolUndoMark mark("Edit Welding");
        std::vector<tag_t> entities;
        for (tag_t curve : m_seams->GetObjects()) {
            // The curve is added before its sub-systems feature is looked up, so a curve that
            // divides nothing still gets the characteristics. The lookups below use the curve as
            // it was picked, not its prototype.
            entities.push_back(Ship::Kernel::Prototype(curve));
            FEATURE_RECORD* record = Ship::BasicDesign::SubSystems::GetSubSystemsOfSeamCurve(curve);
            if (!record) continue;
            UPDATE_log_object_to_update(OM_ask_object_tag(record));
            // Two picked curves, the first with three mapped edges and the second with no
            // sub-systems feature, give 1 + 3 + 1 = 5 entities.
            if (auto* subSystems = dynamic_cast<Ship::BasicDesign::SubSystems*>(FREC_ask_parms_of_frec(record)))
                for (tag_t edge : subSystems->FindMappedEdgesProducedBySeamCurve(curve)) entities.push_back(edge);
        }
        if (!entities.empty()) {
            std::vector<tag_t> targets(entities.size(), NULL_TAG);
            for (std::size_t i = 0; i < entities.size(); ++i) {
                targets[i] = entities[i];
                if (EditWeldingIsCurve(entities[i]) && EditWeldingIsJointCurve(entities[i])) {
                    // The joint's part is loaded in full before its feature is asked for. If no
                    // feature is found, the target stays the curve itself.
                    Weld::Joint::EnsurePartFullyLoaded(entities[i]);
                    // A joint's characteristics live on its feature.
                    if (FEATURE_RECORD* joint = BdUtils::AskFeatureOfEntity(entities[i]))
                        targets[i] = OM_ask_object_tag(joint);
                }
                // The mark goes on the final target, so for a joint it is the feature that is
                // logged and not the curve.
                EditWeldingMarkChanged(targets[i]);
            }
            const tag_t weld =
                m_weldCharacteristics ? OM_ask_object_tag(reinterpret_cast<const OM::Object*>(m_weldCharacteristics))
                                      : NULL_TAG;
            BdUtils::ApplyWeldCharacteristics(weld, targets);
        }
        // Runs even when no entity was gathered. A failure code raises before Keep(), which also
        // takes back the characteristics just applied.
        if (const int code = UPDATE_do_update()) BdUtils::RaiseCommitCode(code, kEditWeldingSource, __LINE__);
        mark.Keep();
    } catch (Error::Exception& e) {
        e.SetLocation(kEditWeldingSource, __LINE__);
        throw;
    }
    return NULL_TAG;
}

}  // namespace BasicDesign
}  // namespace ShipJA
}  // namespace Vemo
