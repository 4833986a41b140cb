// The builder of the older marking-line feature: candidate bodies, proposed
// cutting-side faces, the commit that creates or edits the feature, and the
// hand-over of an edited feature to marking-line design features in
// collaborative design.
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_MarkingLineBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_MarkingLineDesignBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_MarkingLine_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_cutting_face.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/marking/MarkingLineUtils_services.h"
#include "ship/no/ind/marking/MarkingLine_body_search.h"
#include "ship/no/ind/rules/shipzr_string_attributes.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/display.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/modeling.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace K = Vemo::Ship::Kernel;

namespace Vemo {
namespace ShipJA {

namespace {

// Carries the older marking-line feature from the user's inputs to stamped faces. InitCreate loads
// an edited feature or starts empty, then proposes plate faces that already carry the cutting-side
// name and lists the sheet and profile bodies. On commit the picked faces, or the proposed ones
// when nothing was picked, get the side attributes, and the tolerances go into the feature's
// parameters. An edit in collaborative mode takes another path: it runs the design builder and
// logs the older feature for deletion once that has made something.
const char kMarkingBuilderSource[] = "src/ship/no/ind/marking/ShipJA_MarkingLineBuilder.cpp";

// The string starts empty, and callers must cope with an empty result: the proposal step then
// matches no face.
std::string CuttingFaceName() {
    std::string name;
    Ship::ReadCustomerDefault("PMAN_Ship_Manufacturing_Cutting_Face_Name", &name);
    return name;
}

tag_t CollectorTag(const SC_collector* c) {
    return c ? OM_ask_object_tag(reinterpret_cast<const OM::Object*>(c)) : NULL_TAG;
}

SC_collector* NewCollector() {
    return static_cast<SC_collector*>(TAG_ask_pointer_of_tag(SC_create_face_collector()));
}

// Whether the plate shows in the work part's reference set: it, its
// prototype, its part occurrence or its component is a member.
bool InReferenceSet(tag_t set, tag_t plate) {
    // Without a reference set no plate counts as shown, so the proposal step neither proposes its
    // faces nor highlights it.
    if (!set) return false;
    const std::vector<tag_t> members = REFSET_ask_members(set);
    // An occurrence is compared in four forms, any other body in two; forms that come back null
    // are skipped in the comparison below.
    std::vector<tag_t> forms{plate, K::Prototype(plate)};
    if (OCC_is_occurrence(plate)) {
        const tag_t partOcc = OCC_ask_part_occ(plate);
        forms.push_back(partOcc);
        forms.push_back(OCC_ask_component(partOcc));
    }
    for (tag_t m : members)
        for (tag_t f : forms)
            if (f && m == f) return true;
    return false;
}

}  // namespace

char* MarkingLineBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.MarkingLineBuilder");
}

// Fills the builder for a new feature (record is null) or from an edited one. The collector for
// proposals is made in both cases and has to exist before ProposeCuttingSideFaces runs, since that
// adds its faces rule to it.
void MarkingLineBuilder::InitCreate(CM_part* part, FEATURE_RECORD* record) {
    init_feat_builder(part, record);
    if (record)
        ConvertFrecToBuilderData(record);
    else
        SetCuttingSideFaces(NewCollector());
    SetAutoSelectFaces(NewCollector());
    PART_part* owner = part ? CM_ask_part(part) : CONTEXT_ask_work_part();
    const tag_t ownerTag = owner ? OM_ask_object_tag(owner) : NULL_TAG;
    std::vector<tag_t> profiles, sheets;
    MarkingLine_GetBodies(ownerTag, SHIP_BODY_TYPE_STIFFENER, profiles);
    MarkingLine_GetBodies(ownerTag, SHIP_BODY_TYPE_PLATE, sheets);
    ProposeCuttingSideFaces();
    // The count goes to zero before the bodies are set by index from 0, so that entries of an
    // earlier, longer list do not remain.
    SetNumSheetBodies(0);
    for (size_t i = 0; i < sheets.size(); ++i) SetSheetBody(static_cast<int>(i), sheets[i]);
    SetNumProfileBodies(0);
    for (size_t i = 0; i < profiles.size(); ++i) SetProfileBody(static_cast<int>(i), profiles[i]);
}

// Sorts the plates of the reference set in two: those with at least one face whose MK_SIDE text is
// the cutting name have these faces proposed, and the bare ones are highlighted.
void MarkingLineBuilder::ProposeCuttingSideFaces() {
    PART_part* owner = ask_cm_part() ? CM_ask_part(ask_cm_part()) : CONTEXT_ask_work_part();
    std::vector<tag_t> plates;
    MarkingLine_GetBodies(owner ? OM_ask_object_tag(owner) : NULL_TAG, SHIP_BODY_TYPE_PLATE, plates);
    std::string setName;
    Ship::ReadCustomerDefault("Assemblies_ModelReferenceSet", &setName);
    const std::string cutting = CuttingFaceName();
    PART_part* work = CONTEXT_ask_work_part();
    std::vector<tag_t> proposed, bare;
    for (tag_t plate : plates) {
        SHIP_UTILS_loadPartOfObject(plate);
        const tag_t set = work ? OCC_find_ref_set_by_name(work, setName.c_str()) : NULL_TAG;
        if (!InReferenceSet(set, plate)) continue;
        bool any = false;
        for (tag_t face : BODY_ask_faces(plate)) {
            // The empty test matters: an empty configured name would otherwise equal any empty
            // attribute text, and such faces would be proposed.
            if (cutting.empty() || Ship::MarkingLineUtils::StringAttributeText(face, "MK_SIDE") != cutting) continue;
            proposed.push_back(face);
            any = true;
        }
        if (!any) bare.push_back(plate);
    }
    if (!proposed.empty()) SC_add_faces_rule(CollectorTag(GetAutoSelectFaces()), proposed);
    if (bare.empty()) return;
    // Old highlights go only when there is something new to show; with no bare plate the display
    // is left alone.
    for (tag_t shown : DSS_HILT_ask_highlighted()) DSS_HILT_unhighlight_object(shown);
    for (tag_t plate : bare) DSS_HILT_highlight_object(plate);
}

// Copies the feature's inputs into the builder and tries to load fully the part of each stored
// face. One failed load does not stop the loop, so the remaining parts still get their turn; the
// failure is raised after the loop, when the builder already holds the inputs.
void MarkingLineBuilder::ConvertFrecToBuilderData(FEATURE_RECORD* record) {
    auto* parms = dynamic_cast<Ship::MarkingLine*>(record->GetParms());
    if (!parms) ERROR_raise(kMarkingBuilderSource, __LINE__, FEATURE_ERR_NOT_OF_CLASS, nullptr);
    SetCuttingSideFaces(parms->GetCuttingSideFaces());
    SetHideOriginal(parms->GetHideOriginal());
    SetTolerance(parms->GetTolerance());
    SetAngleTolerance(parms->GetAngleTolerance());
    // The last failure found wins.
    int pending = 0;
    if (const tag_t collector = CollectorTag(GetCuttingSideFaces())) {
        for (tag_t object : SC_ask_stored_members(collector)) {
            const tag_t entity = MOD_UI_disp_entity_of_ref(object);
            PART_part* part = entity ? PART_ask_part_of_object(K::Prototype(entity)) : nullptr;
            if (!part) {
                pending = 3685053;
                continue;
            }
            if (PART_is_fully_loaded(part)) continue;
            PART_load_status_s status{};
            PART_ensure_parts_fully_loaded(1, &part, &status);
            for (int i = 0; i < status.n_parts; ++i)
                if (status.statuses[i]) {
                    pending = status.statuses[i];
                    break;
                }
            PART_free_load_status(&status);
        }
    }
    if (pending) ERROR_raise(kMarkingBuilderSource, __LINE__, pending, ERROR_decode(pending));
}

// Stamps the faces and stores the settings. Picked faces win as a whole: one pick is enough for
// the proposals to be ignored. The proposals serve only as a list of faces to stamp; their
// collector is not handed to the feature, since implement_destroy deletes it.
void MarkingLineBuilder::TransferBuilderDataToFrec(Ship::MarkingLine* parms) {
    std::vector<tag_t> objects = SC_ask_face_references(CollectorTag(GetCuttingSideFaces()));
    if (!objects.empty()) {
        if (parms->GetCuttingSideFaces() != GetCuttingSideFaces()) parms->SetCuttingSideFaces(GetCuttingSideFaces());
    } else {
        objects = SC_ask_face_references(CollectorTag(GetAutoSelectFaces()));
    }
    const std::string cutting = CuttingFaceName();
    for (tag_t ref : objects) {
        const tag_t face = MOD_UI_disp_entity_of_ref(ref);
        const tag_t kernelFace = face ? K::Of(face) : NULL_TAG;
        // References that no longer lead to a face with a kernel entity are passed over, and the
        // rest are still stamped.
        if (!kernelFace) continue;
        SHIP_UTILS_set_qg_type_attr(kernelFace, "RAREVIRE/MK_SIDE", 0, cutting.c_str());
        SHIP_UTILS_SetCuttingFaceAttributes(kernelFace);
        // The face stands for the moulding line unless another face of its
        // body is marked so already.
        bool molded = false;
        if (const tag_t body = TOPOL_ask_body(face))
            for (tag_t f : BODY_ask_faces(body))
                molded = molded || Ship::MarkingLineUtils::SameTextIgnoringCase(
                                       Ship::MarkingLineUtils::StringAttributeText(f, "MK_TYPE"), "MOLDINGLINE");
        if (!molded) SHIP_UTILS_set_qg_type_attr(kernelFace, "RAREVIRE/MK_TYPE", 0, "MOLDINGLINE");
    }
    parms->SetHideOriginal(GetHideOriginal());
    parms->SetTolerance(GetTolerance());
    parms->SetAngleTolerance(GetAngleTolerance());
}

// Runs the design builder in place of the edit and returns its code, 3685052 when it made no
// feature, or 0. Exceptions go up to commit_feature, which turns them into a code; the design
// builder is destroyed on either way out.
int MarkingLineBuilder::HandOver(FEATURE_RECORD* edited) {
    PART_part* work = CONTEXT_ask_work_part();
    MarkingLineDesignBuilder* design =
        MarkingLineDesignBuilderFactory::Create(work ? PART_ask_cm_part_of_part_p(work) : nullptr, nullptr);
    int code = 0;
    FEATURE_RECORD* made = nullptr;
    try {
        design->SetDistanceTolerance(GetTolerance());
        design->SetAngleTolerance(GetAngleTolerance());
        // The faces already stamped decide the sides here, so the design builder does not generate
        // new ones.
        design->SetUseExistingCuttingSideFace(true);
        code = design->commit_feature(&made);
    } catch (...) {
        JAX_destroy_builder(design);
        throw;
    }
    JAX_destroy_builder(design);
    // The older feature goes only when its marks have a new home: a failed
    // or empty hand-over keeps it and says why.
    if (code) return code;
    if (!made) return 3685052;
    UPDATE_log_object_to_delete(OM_ask_object_tag(edited));
    return 0;
}

int MarkingLineBuilder::commit_feature(FEATURE_RECORD** record) {
    FEATURE_RECORD* edited = get_frec();
    try {
        if (edited && Ship::CpdUtils(kMarkingBuilderSource)->IsCollaborativeModeActive()) return HandOver(edited);
    } catch (Error::Exception& e) {
        e.SetLocation(kMarkingBuilderSource, __LINE__);
        e.Acknowledge();
        return e.askCode();
    }
    tag_t creating = NULL_TAG;
    Ship::OlderCommit how;
    how.classId = Ship::MarkingLineClassId;
    how.includeFlag = true;
    how.askName = [](char** name) { *name = SM_string_copy("Marking Line"); };
    // The lambda reads creating when it is called, not here, where it is still null; for an edit
    // the edited record is used and creating does not matter.
    how.transfer = [&] {
        FEATURE_RECORD* target =
            edited ? edited : static_cast<FEATURE_RECORD*>(TAG_ask_pointer_of_tag(creating));
        auto* parms = target ? dynamic_cast<Ship::MarkingLine*>(target->GetParms()) : nullptr;
        if (!parms) ERROR_raise(kMarkingBuilderSource, __LINE__, FEATURE_ERR_NOT_OF_CLASS, nullptr);
        TransferBuilderDataToFrec(parms);
    };
    how.returnsStatus = [](bool, int) { return true; };
    return Ship::OlderFeatureCommit(this, &creating, how, kMarkingBuilderSource, record);
}

void MarkingLineBuilder::implement_destroy() {
    // The proposals were the builder's own; the chosen faces stay with the
    // feature that holds them.
    if (SC_collector* proposed = GetAutoSelectFaces()) {
        // The field is cleared before the deletion so that the builder does not point at a deleted
        // collector.
        SetAutoSelectFaces(nullptr);
        OM::OM_delete_object(reinterpret_cast<OM::Object*>(proposed));
    }
}

}  // namespace ShipJA
}  // namespace Vemo
