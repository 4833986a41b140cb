// The feature-method callbacks of the older marking-line feature: its update
// finds the plates and stiffeners of the work part, decides which body
// stands on which cutting-side faces, keeps, makes or drops the feature's
// records and lets each record compute its curves.
#include "ship/no/ind/marking/Ship_MarkingLine_method.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_MarkingLine_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_config.h"
#include "ship/no/ind/core/ship_utils_cutting_faces.h"
#include "ship/no/ind/core/ship_utils_face_roles.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/definition/ship_feature_callbacks.h"
#include "ship/no/ind/marking/MarkingLineUtils_services.h"
#include "ship/no/ind/marking/MarkingLine_body_search.h"
#include "ship/no/ind/rules/shipzr_string_attributes.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_sc.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;
namespace K = Vemo::Ship::Kernel;

namespace {

const char kOlderMarkingMethodSource[] = "src/ship/no/ind/marking/Ship_MarkingLine_method.cpp";
const double kOlderRadiansPerDegree = 0.01745329251994328;

// Set until the callbacks are registered.
bool g_markingLineRegisterPending = true;

Ship::MarkingLine* olderMarkingParmsOf(FEATURE_RECORD* record) {
    return Ship::ParmsOfClass<Ship::MarkingLine>(record, Ship::MarkingLineClassId);
}

int OlderFlatSolidLayer() { return SHIP_UTILS_ask_flat_solid_layer(); }

// Whether a plate shown through its component is one to mark: it belongs to
// the reference set its component shows ("None": to any), and it is not on
// the flat-solid layer. A body that is no occurrence never is.
bool OlderPlateQualifies(tag_t body, int flatLayer) {
    if (!OCC_is_occurrence(body)) return false;
    const tag_t prototype = OCC_ask_prototype(body);
    const std::vector<tag_t> sets = REFSET_ask_sets_of_object(prototype);
    const tag_t component = OCC_ask_component(OCC_ask_part_occ(body));
    const std::string name = component ? ASSY_ask_component_ref_set_name(component).str() : std::string();
    bool member = false;
    for (tag_t set : sets)
        if (name == "None" || REFSET_ask_name(set).str() == name) member = true;
    return member && PART_ask_layer(prototype) != flatLayer;
}

// The face references of the body's faces marked as its cutting side, as
// the body's component shows them: the marks are drawn where the assembly
// places the plate.
std::vector<tag_t> OlderCuttingFacesOf(tag_t plate, const std::string& cuttingName) {
    std::vector<tag_t> out;
    const tag_t partOcc = OCC_is_occurrence(plate) ? OCC_ask_part_occ(plate) : NULL_TAG;
    for (tag_t face : BODY_ask_faces(K::Prototype(plate))) {
        const std::string side = Ship::MarkingLineUtils::StringAttributeText(face, "MK_SIDE");
        if (cuttingName.empty() || side != cuttingName) continue;
        const tag_t shown = partOcc ? OCC_find_occurrence(partOcc, face) : NULL_TAG;
        if (const tag_t ref = MOD_UI_ask_fref_of_disp_entity(shown ? shown : face)) out.push_back(ref);
    }
    return out;
}

tag_t OlderKernelBodyOfReference(tag_t reference) {
    const tag_t face = MOD_UI_disp_entity_of_ref(reference);
    const tag_t k = face ? K::Of(face) : NULL_TAG;
    tag_t body = NULL_TAG;
    if (k) QG_FACE_ask_body(k, &body);
    return body;
}

// Whether the record marks this body on one of the faces: directly, or
// through the face across the plate (`flipped`).
bool OlderRecordMatches(Ship::MarkingLineData* record, tag_t body, const std::set<tag_t>& group, bool* flipped) {
    *flipped = false;
    if (record->MarkedBody() != body) return false;
    std::set<tag_t> held;
    for (tag_t ref : record->CuttingSideFaceReferences())
        if (const tag_t face = MOD_UI_disp_entity_of_ref(ref)) held.insert(K::Of(face));
    bool opposite = false;
    for (tag_t ref : group) {
        const tag_t face = MOD_UI_disp_entity_of_ref(ref);
        const tag_t k = face ? K::Of(face) : NULL_TAG;
        if (!k) continue;
        if (held.count(k)) return true;
        if (const tag_t across = SHIP_UTILS_getOppositeFace(k))
            if (held.count(across)) opposite = true;
    }
    *flipped = opposite;
    return opposite;
}

// The plate's cutting side moved across: the faces the record held lose
// their side mark and show the plate's colour again.
void OlderForgetOldSide(Ship::MarkingLineData* record) {
    for (tag_t ref : record->CuttingSideFaceReferences()) {
        const tag_t face = MOD_UI_disp_entity_of_ref(ref);
        if (!face) continue;
        Attr::DeleteUserAttribute(face, "MK_SIDE", Attr::TYPE_STRING);
        const tag_t body = TOPOL_ask_body(face);
        if (body) DISPLAY_set_color(face, DISPLAY_ask_color(body));
    }
}

int MarkingLine_create_body(FEATURE_RECORD* record, int mode, int* body) {
    if (body) *body = 0;
    Ship::MarkingLine* p = olderMarkingParmsOf(record);
    if (!p) ERROR_raise(kOlderMarkingMethodSource, __LINE__, 690000, ERROR_decode(690000));
    PART_part* work = CONTEXT_ask_work_part();
    if (mode == 2 && work && work != CONTEXT_ask_user_root_part_p()) {
        PART_load_status_s status{};
        PART_ensure_parts_fully_loaded(1, &work, &status);
    }
    const tag_t workTag = work ? OM_ask_object_tag(work) : NULL_TAG;
    std::vector<tag_t> marked, plates;
    MarkingLine_GetBodies(workTag, SHIP_BODY_TYPE_STIFFENER, marked);
    MarkingLine_GetBodies(workTag, SHIP_BODY_TYPE_PLATE, plates);
    const int flatLayer = OlderFlatSolidLayer();
    std::string cuttingName;
    Ship::ReadCustomerDefault("PMAN_Ship_Manufacturing_Cutting_Face_Name", &cuttingName);

    std::vector<tag_t> found;
    for (tag_t plate : plates) {
        SHIP_UTILS_loadPartOfObject(plate);
        if (!OlderPlateQualifies(plate, flatLayer)) continue;
        const std::vector<tag_t> faces = OlderCuttingFacesOf(plate, cuttingName);
        // A plate standing on another plate is marked as a stiffener is.
        if (!faces.empty()) marked.push_back(plate);
        found.insert(found.end(), faces.begin(), faces.end());
    }
    std::vector<tag_t> faces = found;
    if (SC_collector* c = p->GetCuttingSideFaces())
        faces = SC_ask_face_references(OM_ask_object_tag(c));
    if (marked.empty()) ERROR_raise(kOlderMarkingMethodSource, __LINE__, 3685054, ERROR_decode(3685054));

    const double tolerance = p->GetTolerance();
    const double angle = std::sin(p->GetAngleTolerance() * kOlderRadiansPerDegree);
    const std::vector<Ship::MarkingLineData*> before = p->DataRecords();
    std::vector<Ship::MarkingLineData*> kept;
    std::set<Ship::MarkingLineData*> taken;
    for (tag_t f : marked) {
        const std::set<tag_t> touching = SHIP_UTILS_get_cutting_face_with_tol(
            f, static_cast<int>(faces.size()), faces.data(), tolerance, angle);
        std::map<tag_t, std::set<tag_t>> groups;
        for (tag_t ref : touching) groups[OlderKernelBodyOfReference(ref)].insert(ref);
        for (const auto& g : groups) {
            Ship::MarkingLineData* match = nullptr;
            for (Ship::MarkingLineData* r : before) {
                bool flipped = false;
                if (taken.count(r) || !OlderRecordMatches(r, f, g.second, &flipped)) continue;
                if (flipped) OlderForgetOldSide(r);
                match = r;
                break;
            }
            if (match) {
                match->SetMarkingData(f, g.second);
                taken.insert(match);
                kept.push_back(match);
                continue;
            }
            auto* made = static_cast<Ship::MarkingLineData*>(OM_create_object(Ship::MarkingLineDataClassId));
            p->SetMarkingLineData(p->GetNumMarkingLineData(), made);
            if (made->SetMarkingData(f, g.second)) {
                taken.insert(made);
                kept.push_back(made);
            }
        }
    }
    // Records the feature had would all go: the update fails rather than
    // leave a feature that marks nothing.
    if (!before.empty() && kept.empty())
        ERROR_raise(kOlderMarkingMethodSource, __LINE__, 600019, ERROR_decode(600019));
    for (Ship::MarkingLineData* r : before)
        if (!taken.count(r)) r->DeleteCurves();
    // The records not kept leave the list (and go with it); the others stay.
    for (int i = p->GetNumMarkingLineData() - 1; i >= 0; --i) {
        if (taken.count(p->GetMarkingLineData(i))) continue;
        const int count = p->GetNumMarkingLineData();
        for (int j = i; j + 1 < count; ++j) p->SetMarkingLineData(j, p->GetMarkingLineData(j + 1));
        p->SetMarkingLineData(count - 1, nullptr);
        p->SetNumMarkingLineData(count - 1);
    }
    for (Ship::MarkingLineData* r : kept) r->CreateMarkingLines(p->GetHideOriginal(), tolerance, angle);
    return 0;
}

int MarkingLine_ask_rm_children(FEATURE_RECORD* record, OM::Set** children) {
    return Ship::TrapCallback(kOlderMarkingMethodSource, __LINE__, [&] {
        if (!children) return;
        if (!*children) *children = OM::OM_create_set();
        Ship::MarkingLine* p = olderMarkingParmsOf(record);
        if (!p) return;
        for (Ship::MarkingLineData* r : p->DataRecords()) {
            if (!r->MarkedBody()) continue;
            for (tag_t c : r->MarkingCurves())
                if (c) (*children)->Insert(c);
        }
    });
}

int MarkingLine_ask_parents(FEATURE_RECORD* record, int, OM::Set* parents) {
    return Ship::TrapCallback(kOlderMarkingMethodSource, __LINE__, [&] {
        Ship::MarkingLine* p = olderMarkingParmsOf(record);
        if (!p || !parents) return;
        if (SC_collector* c = p->GetCuttingSideFaces()) SC_add_parents_to_set(OM_ask_object_tag(c), parents);
        for (Ship::MarkingLineData* r : p->DataRecords()) {
            const tag_t b = r->MarkedBody();
            if (!b) continue;
            PART_part* part = PART_ask_part_of_object(K::Prototype(b));
            if (!part || !PART_is_fully_loaded(part)) continue;
            if (const tag_t bref = BREF_ask_bref_of_eidbody(K::Prototype(b))) parents->Insert(bref);
        }
    });
}

int MarkingLine_ask_name(FEATURE_RECORD* record, TEXT_p_t* name) {
    if (record && name) *name = TEXT_create("Marking_Line");
    return 0;
}

// Objects are going: unless the feature goes itself, its cutting-side face
// collector drops the faces among them.
int MarkingLine_process_delete_links(FEATURE_RECORD* record, bool deleting, OM::Set* toDelete) {
    return Ship::TrapCallback(kOlderMarkingMethodSource, __LINE__, [&] {
        Ship::MarkingLine* p = olderMarkingParmsOf(record);
        if (!p || !toDelete || toDelete->Contains(OM_ask_object_tag(record))) return;
        if (SC_collector* c = p->GetCuttingSideFaces())
            FEATURE_process_delete_links_of_object(OM_ask_object_tag(c), deleting, toDelete);
    });
}

int MarkingLine_delete(FEATURE_RECORD* record) {
    return Ship::TrapCallback(kOlderMarkingMethodSource, __LINE__, [&] {
        Ship::MarkingLine* p = olderMarkingParmsOf(record);
        if (!p) return;
        FREC_delete_sc_of_frec(record);
        for (Ship::MarkingLineData* r : p->DataRecords()) r->DeleteCurves();
    });
}

// Entities queued by the records go once the update is over.
void MarkingLine_update_end(void*) {
    std::vector<tag_t>& pending = Ship::MarkingLineData::PendingDeletions();
    if (pending.empty()) return;
    const std::vector<tag_t> now = pending;
    pending.clear();
    for (tag_t t : now)
        if (t && OBJ_is_alive(t)) UPDATE_log_object_to_delete(t);
    UPDATE_do_update();
}

}  // namespace

void MarkingLine_init_method() {
    if (!g_markingLineRegisterPending) return;
    const int c = Ship::MarkingLineClassId;
    UPDATE_add_end_cb(&MarkingLine_update_end, nullptr);
    FMI_set_create_body(c, &MarkingLine_create_body);
    FMI_set_ask_rm_children(c, &MarkingLine_ask_rm_children);
    FMI_set_ask_parents(c, &MarkingLine_ask_parents);
    FMI_set_ask_name(c, &MarkingLine_ask_name);
    FMI_set_process_delete_links(c, &MarkingLine_process_delete_links);
    FMI_set_delete(c, &MarkingLine_delete);
    FMA_set_apply_when_suppressed(c, false);
    FMA_set_can_be_suppressed(c, true);
    FMA_set_without_wq_tag(c, true);
    FMA_set_use_new_recreate(c, true);
    g_markingLineRegisterPending = false;
}
