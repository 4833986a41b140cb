// The main dimensions builder: default extents for a new feature, the
// feature's own expressions when editing, the validation of the values and
// the commit that creates or edits the one main dimensions feature of a part.
#include <cstring>

#include "ship/no/ind/ShipJA_MainDimensionsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_MainDimensions_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/core/ship_undo_marks.h"
#include "vemo/commit_services.h"
#include "vemo/exp.h"
#include "vemo/exp_formula.h"
#include "vemo/feature_body.h"
#include "vemo/kernel_types.h"
#include "vemo/occurrence.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {

namespace {

const char kMainDimensionsBuilderSource[] = "src/ship/no/ind/ShipJA_MainDimensionsBuilder";
const char kMainDimensionsBuilderMarkName[] = "ShipJA::MainDimensionsBuilder::commit_feature";
const char kGridIdTitle[] = "SA_COMPONENT_GRID_ID";
const int kMainDimensionsBuilderBadParms = 670156;

// A limit without an expression counts as 0.
double limitValue(const EXP_expression* e) { return e ? SHIP_UTILS_EvaluateExpressionRHS(e) : 0.0; }

tag_t mainDimensionsWorkPart() {
    PART_part* p = CONTEXT_ask_work_part();
    return p ? OM_ask_object_tag(p) : NULL_TAG;
}

}  // namespace

void MainDimensionsBuilder::InitCreate(CM_part* part, FEATURE_RECORD* record) {
    init_feat_builder(part, record);
    PART_part* owner = ask_owning_part();
    // The scope lasts to the end of the method, so the selection object and the default
    // expressions are created in the owning part's partition, or in the current one when there is
    // no owner.
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    OM::SetReferencedSubObject(this, m_shipBodyAttId, SELECT_create_object());
    // When editing, the expressions come from the feature itself, so the defaults below are not
    // created in the part.
    if (record) {
        ConvertFrecToBuilderData(record);
        return;
    }
    tag_t p = owner ? OM_ask_object_tag(owner) : mainDimensionsWorkPart();
    const UNIT_unit* length = UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH);
    // The texts are values in the default length unit, so -500 is 500 of those units below zero in
    // x.
    auto make = [&](const char* text) { return EXP_create_sys_exp_with_units_all_errors(p, text, length); };
    SetXMin(make("-500"));
    SetZMin(make("0"));
    SetXMax(make("25000"));
    SetYMax(make("2500"));
    SetZMax(make("2500"));
    SetAftPerpendicular(make("0"));
    SetForwardPerpendicular(make("0"));
    SetBaseline(make("0"));
    SetWaterline(make("0"));
    SetMidship(make("0"));
}

void MainDimensionsBuilder::ConvertFrecToBuilderData(FEATURE_RECORD* record) {
    // The dynamic_cast turns parameters of another class into null, so a null record and a foreign
    // one both make FromParms raise 670156. Nothing catches it here, so it also leaves InitCreate.
    FromParms(record ? dynamic_cast<Ship::MainDimensions*>(record->GetParms()) : nullptr);
}

char* MainDimensionsBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.MainDimensionsBuilder");
}

int MainDimensionsBuilder::validate_nothrow() {
    try {
        Vemo::FEATURE_RECORD** records = nullptr;
        int count = 0;
        if (Ship::ConceptParms::GetFeatureRecord("MainDimensions", &records, &count) == 0) {
            // The first entry is read before the array is freed. A part keeps one main dimensions
            // feature: for a new builder get_frec() is null, so an existing one gives 3685441,
            // while an edit passes on its own feature.
            FEATURE_RECORD* first = records[0];
            SM_free(records);
            if (first != get_frec()) return 3685441;
        }
        double xMin = limitValue(m_xMin), xMax = limitValue(m_xMax), yMax = limitValue(m_yMax);
        double zMin = limitValue(m_zMin), zMax = limitValue(m_zMax);
        double app = limitValue(m_aftPerpendicular), fpp = limitValue(m_forwardPerpendicular);
        double base = limitValue(m_baseline), cwl = limitValue(m_waterline), mid = limitValue(m_midship);
        PART_part* owner = ask_owning_part();
        // LimitsCode takes ten doubles in a row, so swapped arguments would still compile; keep
        // the order in step with its declaration. Zero means the limits hold, and another code
        // goes to the caller unchanged.
        if (int code = Ship::MainDimensions::LimitsCode(owner ? owner : CONTEXT_ask_work_part(), xMin, xMax, yMax,
                                                        zMin, zMax, app, fpp, base, cwl, mid))
            return code;
    } catch (Error::Exception& e) {
        e.SetLocation(kMainDimensionsBuilderSource, __LINE__);
        ERROR_report(e);
        return e.askCode();
    }
    return 0;
}

int MainDimensionsBuilder::commit_feature(FEATURE_RECORD** record) {
    SM_mark_t memory = SM_set_mark();
    // The undo mark comes before the first change, so that the undo below covers the new record,
    // its parameters and the update alike.
    const int mark = Ship::SetUndoMarkOrRaise(UNDO_ZAN_VISIBLE, kMainDimensionsBuilderMarkName,
                                              kMainDimensionsBuilderSource, __LINE__,
                                              "Failed to set undo mark = code %d", &memory);
    int result = 0;
    try {
        if (FEATURE_RECORD* edited = get_frec()) {
            // An edit is only logged for update here, while a new feature is updated at once in
            // the other branch.
            result = ToParms(1, static_cast<Ship::MainDimensions*>(edited->GetParms()));
            UPDATE_log_object_to_update(edited->ask_tag());
            if (record) *record = edited;
        } else {
            FEATURE_RECORD* created = nullptr;
            if (int code = CM_create_frec(ask_cm_part(), Ship::MainDimensionsClassId, &created))
                ERROR_raise(kMainDimensionsBuilderSource, __LINE__, code, nullptr);
            auto* parms = static_cast<Ship::MainDimensions*>(created->GetParms());
            FREC_set_name(created, parms->GetName().utf8_str());
            // The parameters are filled before the feature is included and applied. After that,
            // each step runs only while the result is still 0.
            if (int code = ToParms(0, parms)) ERROR_raise(kMainDimensionsBuilderSource, __LINE__, code, nullptr);
            result = CM_include_frec(created, false);
            if (!result) result = CM_apply_frec(created, false);
            if (!result) {
                UPDATE_log_object_created(created->ask_tag());
                UPDATE_do_update();
                FMI_invoke_post_update(created);
            }
            if (record) *record = created;
        }
    } catch (Error::Exception& e) {
        e.SetLocation(kMainDimensionsBuilderSource, __LINE__);
        result = e.askCode();
    }
    // A failing commit takes its half-made feature back with it.
    if (result) {
        UNDO_ZAN_undo_to_mark(mark, kMainDimensionsBuilderMarkName);
        // The undo takes a created record away, so the pointer handed out above must be replaced:
        // it becomes null after a failed creation and the edited record after a failed edit.
        if (record) *record = get_frec();
    }
    // Reached on success and failure alike, and placed after the undo, which still needs the mark.
    UNDO_ZAN_delete_mark(mark, kMainDimensionsBuilderMarkName);
    SM_free_to_mark(memory);
    return result;
}

int MainDimensionsBuilder::ToParms(int mode, Ship::MainDimensions* parms) {
    if (mode == 0) {
        parms->SetXMin(m_xMin);
        parms->SetZMin(m_zMin);
        parms->SetXMax(m_xMax);
        parms->SetYMax(m_yMax);
        parms->SetZMax(m_zMax);
        parms->SetAftPerpendicular(m_aftPerpendicular);
        parms->SetForwardPerpendicular(m_forwardPerpendicular);
        parms->SetBaseline(m_baseline);
        parms->SetWaterline(m_waterline);
        parms->SetMidship(m_midship);
    }
    tag_t body = m_shipBody ? m_shipBody->GetValue() : NULL_TAG;
    if (!body) {
        parms->SetShipBody(nullptr);
    } else {
        // Without a collaborative design the selected body (the prototype of
        // an occurrence) is referenced directly.
        if (Vemo::Ship::CpdUtils(__FILE__)->IsCollaborativeModeActive()) {
            tag_t current = parms->GetShipBody() ? BREF_ask_zaneid_of_bref(parms->GetShipBody()->ask_tag()) : NULL_TAG;
            body = Vemo::Ship::CpdUtils(__FILE__)->CreateLinkedCopy(body, current);
        } else if (OCC_is_occurrence(body)) {
            body = OCC_ask_prototype(body);
            SHIP_UTILS_loadPartOfObject(body);
        }
        tag_t bref = BREF_ask_bref_of_eidbody(body);
        OM::Object* o = bref ? TAG_ask_pointer_of_tag(bref) : nullptr;
        // This failure leaves as an exception, while a failing boundary calculation returns its
        // code. commit_feature turns both into a non-zero result and undoes the work.
        if (!o)
            ERROR_raise(kMainDimensionsBuilderSource, __LINE__, ERROR_INVALID_ARGUMENT,
                        "The hull body has no body reference.");
        parms->SetShipBody(static_cast<BREF*>(o));
    }
    if (mode == 0) {
        // The boundary starts zeroed, so a new feature without a hull body stores six zeros. An
        // edit leaves the stored boundary alone here.
        Ship::SHIP_Boundary_s b{};
        if (body) {
            if (int code = Ship::MainDimensions::CalculateShipBoundary(body, b)) return code;
        }
        // The position in this array is the index the parameters store: 0 and 1 for x, 2 and 3 for
        // y, 4 and 5 for z, minimum first, so y_max is entry 3.
        const double all[6] = {b.x_min, b.x_max, b.y_min, b.y_max, b.z_min, b.z_max};
        for (int i = 0; i < 6; ++i) parms->SetShipBodyBoundary(i, all[i]);
    }
    // The grid id is kept as an attribute of the work part, not in the feature's parameters, and
    // FromParms reads it back from there. Both modes write it, but an earlier failure returns or
    // raises before this line.
    Ship::SHIP_UTILS_SetAttributeValue(mainDimensionsWorkPart(), kGridIdTitle, GetGridID());
    return 0;
}

int MainDimensionsBuilder::FromParms(Ship::MainDimensions* parms) {
    if (!parms)
        ERROR_raise(kMainDimensionsBuilderSource, __LINE__, kMainDimensionsBuilderBadParms,
                    "Main Dimensions parms are NULL.");
    if (!OM::IsSubClass(parms->GetClassId(), Ship::MainDimensionsClassId))
        ERROR_raise(kMainDimensionsBuilderSource, __LINE__, kMainDimensionsBuilderBadParms,
                    "Parms are not for a Main Dimensions.");
    tag_t body = NULL_TAG;
    if (BREF* bref = parms->GetShipBody()) {
        tag_t b = BREF_ask_zaneid_of_bref(bref->ask_tag());
        // The body is selected only if its tag still leads to an object with a kernel body.
        // Otherwise the selection is set to NULL_TAG, and committing that edit makes ToParms clear
        // the feature's hull body.
        if (b && TAG_ask_pointer_of_tag(b) && SOLID_ask_kernel_body(b)) body = b;
    }
    if (m_shipBody) m_shipBody->SetValue(body);
    SetXMin(parms->GetXMin());
    SetXMax(parms->GetXMax());
    SetYMax(parms->GetYMax());
    SetZMin(parms->GetZMin());
    SetZMax(parms->GetZMax());
    SetAftPerpendicular(parms->GetAftPerpendicular());
    SetForwardPerpendicular(parms->GetForwardPerpendicular());
    SetBaseline(parms->GetBaseline());
    SetWaterline(parms->GetWaterline());
    SetMidship(parms->GetMidship());
    UString id;
    Ship::SHIP_UTILS_GetAttributeValue(mainDimensionsWorkPart(), kGridIdTitle, &id);
    SetGridID(id);
    return 0;
}

}  // namespace ShipJA
}  // namespace Vemo
