// The shell template builder: the inputs of a shell template, the commit that
// makes the feature in the ship's design element of templates (or edits
// it), the preview that makes the template bodies without a feature, and
// the marking source text of the part a template was made for.
#include <cmath>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_PlatePreparationBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ShellTemplateBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Context_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ModuleRoot_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ShellTemplate_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "ship/no/ind/core/ship_expression_cloning.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_entities.h"
#include "ship/no/ind/ShipJA_MarkingLineDesignBuilder_SchemaRegistrant.h"
#include "ship/no/ind/mfgcurves/Ship_AttributeToText.h"
#include "ship/no/ind/mfgcurves/ship_mfgcurves_commit.h"
#include "vemo/commit_services.h"
#include "vemo/diagnostic.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/known_errors.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/selection.h"
#include "vemo/sm.h"
#include "vemo/update.h"
#include "vemo/update_log.h"

namespace Vemo {

namespace Ship {

// Turns the inputs of a shell template into a feature, or into template bodies alone.
// commit_feature and CreateBodies both fill a ShellTemplate through ConvertBuilderToParmsData, and
// ConvertFrecToBuilderData is the way back, which InitCreate runs when it gets a record.
// m_inCreateBodies tells the conversion which of the two callers it serves. A new feature is made
// with the design element as work part, so the conversion, which compares the collector's part
// with the work part, takes the inputs into that element; commit_feature then puts the earlier
// context back. The text functions supply the source mark written on the element.
std::string FillMarkingSourceTemplate(const std::string& pattern, tag_t object) {
    std::string out;
    std::size_t at = 0;
    while (at < pattern.size()) {
        const std::size_t open = pattern.find('<', at);
        const std::size_t close = open == std::string::npos ? std::string::npos : pattern.find('>', open + 1);
        if (open == std::string::npos || close == std::string::npos) {
            out += pattern.substr(at);  // a "<" with no ">" after it stays as it is
            break;
        }
        out += pattern.substr(at, open - at);
        const std::string title = pattern.substr(open + 1, close - open - 1);
        char* text = SHIP_UTILS_AttributeToText(title.c_str(), object);
        out += text ? text : "";
        SM_free(text);
        at = close + 1;
    }
    return out;
}

void MakeMarkingSourceText(tag_t object, std::string& text) {
    // The default is read on the first call and kept from then on, so a later change of it has no
    // effect on a running session.
    static const std::string pattern = [] {
        std::string value;
        ReadCustomerDefault("PMAN_Ship_Manufacturing_Marking_Line_Attribute", &value);
        return value;
    }();
    try {
        // The text is assigned only when the whole pattern has been filled, so an error halfway
        // through leaves no partial text behind.
        text = FillMarkingSourceTemplate(pattern, object);
    } catch (Error::Exception& e) {
        ERROR_note(__FILE__, __LINE__, e.askCode(), e.what());
        e.Acknowledge();
    }
}

}  // namespace Ship

namespace ShipJA {

namespace {

const char kTplBuilderSource[] = "src/ship/no/ind/ShipJA_ShellTemplateBuilder";
// Serves both as the message of the raise and as the diagnostic text when an error code has no
// text of its own.
const char kTplNoTemplate[] = "Could not create shell template on plane.";
const char kTplElementKind[] = "Shell Template";
// Name of the undo mark around the reference set change; setting the mark, undoing to it and
// deleting it must all pass the same name.
const char kTplReferenceSetMark[] = "Change Reference Set";

tag_t tplTagOf(const OM::Object* o) { return o ? OM_ask_object_tag(o) : NULL_TAG; }

// Gives null both for NULL_TAG, which is not looked up, and for an object of another class, so
// callers need a single test.
template <typename T>
T* tplObjectOf(tag_t tag) {
    return tag ? dynamic_cast<T*>(OM::TAG_ask_pointer_of_tag(tag)) : nullptr;
}

// Both checks raise rather than return, so a caller can use the result without testing it. The
// code is the same for the two cases and only the text tells them apart.
Ship::ShellTemplate* tplParmsOf(FEATURE_PARMS* parms) {
    if (!parms) ERROR_raise(kTplBuilderSource, __LINE__, MODL_ERR_BAD_INPUT, "Feature has no database parameters.");
    auto* t = dynamic_cast<Ship::ShellTemplate*>(parms);
    if (!t) ERROR_raise(kTplBuilderSource, __LINE__, MODL_ERR_BAD_INPUT, "Feature is not a Shell Template.");
    return t;
}

// Read once and kept. An empty name switches off the reference set step at the end of
// commit_feature.
const std::string& tplReferenceSetName() {
    static const std::string name = [] {
        std::string value;
        Ship::ReadCustomerDefault("PMAN_Ship_Shell_Template_Reference_Set_Name", &value);
        return value;
    }();
    return name;
}

Ship::Context* tplShipContext() {
    auto* root = dynamic_cast<Ship::ModuleRoot*>(Part::AskShipModuleRoot());
    return root ? root->GetShipContext() : nullptr;
}

// A plane of another part than the work part: its linked copy there, found
// or made.
tag_t tplPlaneInWorkPart(tag_t plane) {
    if (!plane) return NULL_TAG;
    // An occurrence is reduced to its prototype first, because the part test below must ask where
    // the plane itself lives, not where it is shown.
    const tag_t prototype = OCC_is_occurrence(plane) ? OCC_ask_prototype(plane) : plane;
    PART_part* part = PART_ask_part_of_object(prototype);
    if (!part || part == CONTEXT_ask_work_part()) return prototype;
    // An existing link is looked for before one is made, so committing the same plane again reuses
    // its copy instead of adding another.
    if (const tag_t linked = Ship::AskLinkedCopyInWorkPart(prototype)) return linked;
    return Ship::LinkIntoWorkPart(prototype);
}

// The component that shows the design element part below the container
// (its first, depth first) and the part that holds that component; both
// NULL_TAG when the container does not use the element.
void tplElementComponent(PART_part* container, tag_t element, tag_t* parent, tag_t* component) {
    *parent = *component = NULL_TAG;
    auto* part = element ? dynamic_cast<PART_part*>(OM::TAG_ask_pointer_of_tag(element)) : nullptr;
    if (!container || !part) return;
    const std::vector<tag_t> occurrences = OCC_ask_occs_of_part_in_assy(container, part);
    if (occurrences.empty()) return;
    // With nothing above the first occurrence, the parent stays NULL_TAG while the component is
    // still set; commit_feature tests only the component.
    const tag_t above = OCC_ask_part_occ(occurrences.front());
    PART_part* holder = above ? OCC_ask_part_of_part_occ(above) : nullptr;
    *parent = holder ? OM_ask_object_tag(holder) : NULL_TAG;
    *component = occurrences.front();
}

}  // namespace

// With a record the inputs come from its feature and the method returns early; without one they
// start as an empty face collector, seven zero lengths and the modeling tolerances.
void ShellTemplateBuilder::InitCreate(CM_part* cm, FEATURE_RECORD* record) {
    PART_part* owner = init_feat_builder_in_owning_part(cm, record);
    const tag_t partTag = owner ? OM_ask_object_tag(owner) : NULL_TAG;
    // What the builder creates from here on belongs in the partition of its own part, which need
    // not be the current one. Without an owner the current partition is kept.
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    // The list is stored by writing the field directly, so the builder is logged by hand before
    // the write.
    if (!(GetOmFlags() & OM::OM_FLAG_NOT_LOGGED)) OM::OM__log(this);
    // The list has to exist before ConvertFrecToBuilderData runs, since that fills the automatic
    // planes only when there is a list to fill.
    m_planeAutomatic = SELECT_create_object_list();
    if (record) {
        ConvertFrecToBuilderData(record);
        return;
    }
    SetSurface(tplObjectOf<SC_collector>(SC_create_face_collector()));
    // Every call makes a new expression, so the seven inputs can be changed one by one. The zero
    // is in the default length unit.
    auto length = [&] {
        return EXP_create_sys_exp_with_units_all_errors(partTag, "0", UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH));
    };
    SetXOffset(length());
    SetYOffset(length());
    SetStartXTemplateOffset(length());
    SetEndXTemplateOffset(length());
    SetStartYTemplateOffset(length());
    SetEndYTemplateOffset(length());
    SetThickness(length());
    SetDistanceTolerance(MODL_ask_distance_tolerance());
    SetAngleTolerance(MODL_ask_angle_tolerance());
}

void ShellTemplateBuilder::implement_destroy() {
    for (auto set : {&ShellTemplateBuilder::SetCoordinateSystem, &ShellTemplateBuilder::SetSpecifyXPlane,
                     &ShellTemplateBuilder::SetSpecifyYPlane})
        (this->*set)(NULL_TAG);
    // The collector and expressions of a builder that never handed them to a
    // feature are its own; a record's are shared and stay.
    if (get_mode() == MODE_CREATE && !ask_committed_record()) {
        // The pointers are collected before the setters below clear the fields, as afterwards
        // nothing would lead to these objects any more. The objects are deleted last, when the
        // builder no longer refers to them.
        std::vector<OM::Object*> own = {m_surface,          m_xOffset,          m_yOffset,
                                        m_startXTemplateOffset, m_endXTemplateOffset, m_startYTemplateOffset,
                                        m_endYTemplateOffset, m_thickness};
        SetSurface(nullptr);
        SetXOffset(nullptr);
        SetYOffset(nullptr);
        SetStartXTemplateOffset(nullptr);
        SetEndXTemplateOffset(nullptr);
        SetStartYTemplateOffset(nullptr);
        SetEndYTemplateOffset(nullptr);
        SetThickness(nullptr);
        for (OM::Object* o : own)
            if (o) OM::OM_delete_object(o);
    }
    if (m_planeAutomatic) {
        // Same order as above: log, clear the field, then delete, so that the builder never points
        // at a deleted list.
        OM::Object* list = m_planeAutomatic;
        if (!(GetOmFlags() & OM::OM_FLAG_NOT_LOGGED)) OM::OM__log(this);
        m_planeAutomatic = nullptr;
        OM::OM_delete_object(list);
    }
}

char* ShellTemplateBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.ShellTemplateBuilder");
}

int ShellTemplateBuilder::validate_nothrow() { return 0; }

// Writes the inputs into a feature in three parts: surface, coordinate system and base planes,
// which depend on where the collector lives; then the plain values; then the array of automatic
// planes. In a preview, base planes and coordinate system are lent as they are and no earlier ones
// are deleted.
void ShellTemplateBuilder::ConvertBuilderToParmsData(Ship::ShellTemplate* parms) {
    Ship::ShellTemplate* p = tplParmsOf(parms);
    const bool preview = m_inCreateBodies;
    PART_part* work = CONTEXT_ask_work_part();
    p->SetType(static_cast<Ship::ShellTemplate::ShipShellTemplateTypes>(m_type));
    p->SetPlaneMethod(static_cast<Ship::ShellTemplate::ShipShellTemplatePlaneMethod>(m_planeMethod));
    const tag_t collector = tplTagOf(m_surface);
    // Without a collector there is no surface part, and the inputs are then handed over as they
    // are in the else branch.
    PART_part* surfacePart = collector ? PART_ask_part_of_object(collector) : nullptr;
    std::vector<EXP_expression*> expressions = {m_xOffset, m_yOffset, m_startXTemplateOffset, m_endXTemplateOffset,
                                                m_startYTemplateOffset, m_endYTemplateOffset, m_thickness};
    if (surfacePart && work && surfacePart != work) {
        // The templates are made in a design element: the inputs are taken
        // into it, and the element remembers the part it was made for.
        const std::vector<tag_t> faces = SC_ask_faces(collector);
        // The part of the first face stands for the whole surface. A collector without faces
        // leaves the source mark unwritten.
        PART_part* source = faces.empty() ? nullptr : PART_ask_part_of_object(faces.front());
        if (source) {
            std::string text;
            Ship::MakeMarkingSourceText(OM_ask_object_tag(source), text);
            // An empty text is not written, so a mark already on the element keeps its value.
            if (!text.empty()) Ship::SHIP_UTILS_SetAttributeValue(OM_ask_object_tag(work), "MK_SOURCE", UString(text));
        }
        p->SetSurface(tplObjectOf<SC_collector>(Ship::CpdUtils(kTplBuilderSource)->MapObjectIntoElement(collector)));
        if (!preview) {
            // The old coordinate system is read before the setter replaces it, and is deleted only
            // when the new tag differs. Otherwise a copy call that hands back the same object
            // would cost the feature the one it has just been given.
            const tag_t old = p->GetCoordinateSystem();
            const tag_t csys = m_coordinateSystem ? SHIP_UTILS_copy_csys_to_work_part(m_coordinateSystem) : NULL_TAG;
            p->SetCoordinateSystem(csys);
            if (old && old != csys)
                if (OM::Object* o = OM::TAG_ask_pointer_of_tag(old)) OM::OM_delete_object(o);
            p->SetSpecifyXPlane(tplPlaneInWorkPart(m_specifyXPlane));
            p->SetSpecifyYPlane(tplPlaneInWorkPart(m_specifyYPlane));
        } else {
            p->SetCoordinateSystem(m_coordinateSystem);
            p->SetSpecifyXPlane(m_specifyXPlane);
            p->SetSpecifyYPlane(m_specifyYPlane);
        }
        // Cloned together, so that a formula naming another of the seven
        // names its clone. The clones are new to the feature: nothing built
        // uses them yet, so the update need not look for their users.
        ObjectCopyList copies;
        // The pairs are read back by position below, so copies[i] has to belong to expressions[i].
        // The setters further down rely on the same order, with index 0 for the X offset and 6 for
        // the thickness.
        for (EXP_expression* e : expressions) AddObjectToCopyList(e, copies);
        SHIP_UTILS_clone_expressions_to_work_part(copies);
        for (std::size_t i = 0; i < copies.size(); ++i) {
            expressions[i] = copies[i].second;
            // A pair with the same expression on both sides is no new clone, and that expression
            // stays logged for the update.
            if (copies[i].second && copies[i].second != copies[i].first)
                UPDATE_unlog_object(OM_ask_object_tag(copies[i].second));
        }
    } else {
        p->SetSurface(m_surface);
        p->SetCoordinateSystem(m_coordinateSystem);
        for (auto [get, set, value] :
             {std::make_tuple(&Ship::ShellTemplate::GetSpecifyXPlane, &Ship::ShellTemplate::SetSpecifyXPlane,
                              m_specifyXPlane),
              std::make_tuple(&Ship::ShellTemplate::GetSpecifyYPlane, &Ship::ShellTemplate::SetSpecifyYPlane,
                              m_specifyYPlane)}) {
            // Read before the setter overwrites it. The old plane is deleted only if it differs
            // from the new one, is alive, lies in the work part and resolves to another entity, as
            // a linked copy does. A plane that resolves to itself is nobody's copy and stays.
            const tag_t old = (p->*get)();
            (p->*set)(value);
            // A base plane the feature made for itself goes with it.
            if (old && old != value && !preview && OBJ_is_alive(old) &&
                PART_ask_part_of_object(old) == work && Ship::ResolveLinkedEntity(old) != old)
                if (OM::Object* o = OM::TAG_ask_pointer_of_tag(old)) OM::OM_delete_object(o);
        }
    }
    p->SetXPlaneUserDefined(m_xPlaneUserDefined);
    p->SetYPlaneUserDefined(m_yPlaneUserDefined);
    p->SetXOffset(expressions[0]);
    p->SetYOffset(expressions[1]);
    p->SetStartXTemplateOffset(expressions[2]);
    p->SetEndXTemplateOffset(expressions[3]);
    p->SetStartYTemplateOffset(expressions[4]);
    p->SetEndYTemplateOffset(expressions[5]);
    p->SetThickness(expressions[6]);
    const bool inch = work && PART_ask_units(work) == PART_UNITS_ENGLISH;
    // The default is stored once per unit system: an inch part reads the key ending in _EU, and a
    // metric part, or no work part at all, the one ending in _MU.
    const std::string heightKey = std::string("PMAN_Ship_Shell_Template_Minimum_Height") + (inch ? "_EU" : "_MU");
    p->SetMinimumTemplateHeight(Ship::CustomerDefaultReal(heightKey.c_str(), 0.0));
    // Only the value 0 sets the flag; the fallback of 1 leaves it off.
    p->SetPlaneCenterline(Ship::CustomerDefaultInt("PMAN_Ship_Shell_Template_Centerline_Plane", 1) == 0);
    p->SetDistanceTolerance(m_distanceTolerance);
    p->SetAngleTolerance(m_angleTolerance);

    std::vector<tag_t> planes;
    // A missing list counts as an empty one, which removes all the planes stored in the feature.
    for (tag_t plane : m_planeAutomatic ? m_planeAutomatic->GetObjects() : std::vector<tag_t>{}) {
        tag_t t = OCC_is_occurrence(plane) ? OCC_ask_prototype(plane) : plane;
        // The preview uses the prototypes where they are; only a feature that stays gets linked
        // copies in its part.
        if (!preview) t = tplPlaneInWorkPart(t);
        planes.push_back(t);
    }
    const int count = static_cast<int>(planes.size());
    // Removes the planes beyond the new count from the end. With 5 stored and 3 selected, i runs
    // over 4 and 3, and slots 0 to 2 are kept for reuse. Each slot is cleared before its object is
    // deleted, so the array never holds a deleted one.
    for (int i = p->GetPlaneAutomaticLength() - 1; i >= count; --i) {
        Ship::ShellTemplatePlane* surplus = p->GetPlaneAutomatic(i);
        p->SetPlaneAutomatic(i, nullptr);
        if (surplus) OM::OM_delete_object(surplus);
    }
    p->SetPlaneAutomaticLength(count);
    for (int i = 0; i < count; ++i) {
        // Existing plane objects are reused by position and only get new data. With 2 stored and 4
        // selected, slots 0 and 1 are updated, while 2 and 3 come back empty and get new objects.
        Ship::ShellTemplatePlane* object = p->GetPlaneAutomatic(i);
        if (!object) {
            object = Ship::ShellTemplatePlaneFactory::Create(p);
            p->SetPlaneAutomatic(i, object);
        }
        object->UpdateObjectData(planes[static_cast<std::size_t>(i)]);
    }
}

// Surface and expressions are taken as the feature's own objects, not as copies. implement_destroy
// leaves them alone, since it deletes inputs only in create mode without a committed record.
void ShellTemplateBuilder::ConvertFrecToBuilderData(FEATURE_RECORD* record) {
    if (!record) ERROR_raise(kTplBuilderSource, __LINE__, MODL_ERR_BAD_INPUT, "Feature has no database parameters.");
    const Ship::ShellTemplate* p = tplParmsOf(record->GetParms());
    SetType(static_cast<JA_SHELL_TEMPLATE_BUILDER_Types>(p->GetType()));
    SetPlaneMethod(static_cast<JA_SHELL_TEMPLATE_BUILDER_PlaneLocationTypes>(p->GetPlaneMethod()));
    SetSurface(p->GetSurface());
    SetCoordinateSystem(p->GetCoordinateSystem());
    if (m_planeAutomatic) {
        m_planeAutomatic->Clear();
        for (Ship::ShellTemplatePlane* plane : p->GetPlaneAutomaticArray()) {
            if (!plane) continue;
            const tag_t t = plane->GetPlaneTag();
            // A plane deleted since the last commit is left out. The list can thus be shorter than
            // the feature's array, and the next commit shrinks the array to match.
            if (t && OBJ_is_alive(t)) m_planeAutomatic->Add(t);
        }
    }
    SetSpecifyXPlane(p->GetSpecifyXPlane());
    SetXPlaneUserDefined(p->GetXPlaneUserDefined());
    SetXOffset(p->GetXOffset());
    SetSpecifyYPlane(p->GetSpecifyYPlane());
    SetYPlaneUserDefined(p->GetYPlaneUserDefined());
    SetYOffset(p->GetYOffset());
    SetStartXTemplateOffset(p->GetStartXTemplateOffset());
    SetEndXTemplateOffset(p->GetEndXTemplateOffset());
    SetStartYTemplateOffset(p->GetStartYTemplateOffset());
    SetEndYTemplateOffset(p->GetEndYTemplateOffset());
    SetThickness(p->GetThickness());
    SetDistanceTolerance(p->GetDistanceTolerance());
    SetAngleTolerance(p->GetAngleTolerance());
}

// A builder with a record writes its inputs into it and leaves the update to the caller. Without
// one, the method finds the design element, makes the feature there under an undo mark, sets the
// element's reference set and restores the context.
int ShellTemplateBuilder::commit_feature(FEATURE_RECORD** out) {
    if (int code = validate_nothrow()) return code;
    if (FEATURE_RECORD* record = get_frec(); record && !m_inCreateBodies) {
        try {
            ConvertBuilderToParmsData(tplParmsOf(record->GetParms()));
        } catch (Error::Exception& e) {
            e.Acknowledge();
            return e.askCode();
        }
        // Reached only when the conversion went through, so a failed edit is not queued for the
        // update here.
        UPDATE_log_object_to_update(OM_ask_object_tag(record));
        if (out) *out = record;
        return 0;
    }
    // Root part, work part and work occurrence are remembered before the element becomes the work
    // part, because the end of the method restores them from here.
    PART_part* rootPart = CONTEXT_ask_user_root_part_p();
    PART_part* workPart = CONTEXT_ask_work_part();
    const tag_t workOcc = CONTEXT_ask_work_occ();
    tag_t element = NULL_TAG;
    PART_part* container = nullptr;
    if (!m_inCreateBodies) {
        Ship::Context* context = tplShipContext();
        // Without a ship context or a valid container, the element is looked for below the current
        // work part.
        if (!context || !context->HasValidContainer(&container)) container = workPart;
        const UString system = context ? context->GetSystemName() : UString();
        element = Ship::CpdUtils(kTplBuilderSource)
                      ->FindDesignElement(system.utf8_str(), kTplElementKind,
                                          container ? OM_ask_object_tag(container) : NULL_TAG, true);
        PART_part* elementPart = element ? dynamic_cast<PART_part*>(OM::TAG_ask_pointer_of_tag(element)) : nullptr;
        // When no other part becomes the work part, the element is dropped: the feature is made in
        // the current work part and the reference set step is skipped.
        if (elementPart && elementPart != workPart) CONTEXT_set_work_part(elementPart);
        else element = NULL_TAG;
    }
    if (out) *out = nullptr;
    FEATURE_RECORD* made = nullptr;
    // Set after the switch to the element, so undoing to it takes back the record and whatever the
    // conversion copied or linked, but not the lookup before it.
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, nullptr);
    try {
        PART_part* part = CONTEXT_ask_work_part();
        Ship::ShellTemplate* parms = nullptr;
        {
            OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
            parms = Ship::ShellTemplateFactory::Create();
        }
        CM_part* cm = part ? PART_ask_cm_part_of_part_p(part) : ask_cm_part();
        // The feature data must hang on a record before the inputs are converted. A failed
        // creation clears the pointer before raising, so no half-made record is passed on.
        if (!parms || CM_create_frec_using_parms(cm, parms, &made) != 0 || !made) {
            made = nullptr;
            ERROR_raise(kTplBuilderSource, __LINE__, FEATURE_ERR_NOT_OF_CLASS, kTplNoTemplate);
        }
        ConvertBuilderToParmsData(parms);
        char* name = parms->ask_name_prefix();
        FREC_set_name(made, name);
        SM_free(name);
        // Binds the builder to the new record, so that its next commit takes the edit branch
        // above.
        init_feat_builder(cm, made);
        // An update that made no template leaves the record failed: the
        // commit did not do its job.
        Ship::MfgCommit_IncludeAndUpdate(kTplBuilderSource, made, true);
        if (out) *out = made;
    } catch (Error::Exception& e) {
        const int code = e.askCode();
        ERROR_note(kTplBuilderSource, __LINE__, code, e.what());
        e.Acknowledge();
        made = nullptr;
        // The builder lets go of the record before the undo removes it.
        init_feat_builder(ask_cm_part(), nullptr);
        UNDO_ZAN_undo_to_mark(mark, nullptr);
        const char* text = code ? ERROR_decode(code) : nullptr;
        // An exception without a code is reported under the general failure code, and one without
        // a text under the fixed message.
        Diagnostic::LogDiagnostic(OM_ask_object_tag(this), code ? code : FEATURE_ERR_NOT_OF_CLASS,
                                  (text && *text) ? text : kTplNoTemplate, nullptr, 40, Diagnostic::TYPE_WARNING);
    }
    UNDO_ZAN_delete_mark(mark, nullptr);
    if (made && element && !tplReferenceSetName().empty()) {
        // This step has a mark of its own, so a failure here takes back only the reference set
        // change and the new feature stays. If no mark could be set, the step still runs, without
        // undo.
        const int refMark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, kTplReferenceSetMark);
        if (refMark <= 0) ERROR_lprintf("Failed to set mark = code %d\n", refMark);
        try {
            // The element's own component, in the part that holds it: the
            // work occurrence is the element part itself by now.
            tag_t component = NULL_TAG, parent = NULL_TAG;
            tplElementComponent(container ? container : workPart, element, &parent, &component);
            // An element no assembly shows has no reference set to show.
            if (component) ReplaceComponentReferenceSet(parent, component, tplReferenceSetName().c_str());
        } catch (Error::Exception& e) {
            ERROR_note(kTplBuilderSource, __LINE__, e.askCode(), e.what());
            e.Acknowledge();
            if (refMark > 0) UNDO_ZAN_undo_to_mark(refMark, kTplReferenceSetMark);
        }
        if (refMark > 0) UNDO_ZAN_delete_mark(refMark, kTplReferenceSetMark);
    }
    // Reached after success and failure alike, because neither catch block returns. Each part of
    // the context is set only where it differs from what was remembered.
    if (workOcc && CONTEXT_ask_work_occ() != workOcc) CONTEXT_set_work_occ_quiet(workOcc);
    if (rootPart && CONTEXT_ask_user_root_part_p() != rootPart) CONTEXT_set_user_root_part(rootPart);
    if (workPart && CONTEXT_ask_work_part() != workPart) CONTEXT_set_work_part(workPart);
    if (out && !made) return FEATURE_ERR_NOT_OF_CLASS;
    return 0;
}

int ShellTemplateBuilder::CreateBodies(std::vector<ShipShellTemplateOutput_s>& locations, std::vector<tag_t>& curves) {
    if (int code = validate_nothrow()) return code;
    PART_part* part = ask_owning_part();
    Ship::ShellTemplate* temporary = nullptr;
    int result = 0;
    // Must be on before the conversion, which reads it, and is switched off after the catch so
    // that a failed preview does not turn the next commit into one.
    SetInCreateBodies(true);
    try {
        {
            OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
            temporary = Ship::ShellTemplateFactory::Create();
        }
        temporary->SetCreateWithNoBodies(true);
        ConvertBuilderToParmsData(temporary);
        result = temporary->CreateBodies(nullptr, locations, curves);
    } catch (Error::Exception& e) {
        ERROR_note(kTplBuilderSource, __LINE__, e.askCode(), e.what());
        // An exception that carries no code must not look like success, hence the general error
        // instead of 0.
        result = e.askCode() ? e.askCode() : ERROR_INTERNAL;
        e.Acknowledge();
    }
    SetInCreateBodies(false);
    // The builder's objects were only lent to the temporary feature.
    if (temporary) {
        // The lent objects are dropped before the temporary feature is deleted, so that its
        // deletion does not reach the builder's inputs.
        temporary->Empty();
        for (int i = temporary->GetPlaneAutomaticLength() - 1; i >= 0; --i) {
            Ship::ShellTemplatePlane* plane = temporary->GetPlaneAutomatic(i);
            temporary->SetPlaneAutomatic(i, nullptr);
            // The plane objects, unlike the planes they refer to, were made by the conversion for
            // this feature alone and go with it.
            if (plane) OM::OM_delete_object(plane);
        }
        temporary->SetPlaneAutomaticLength(0);
        OM::OM_delete_object(temporary);
    }
    return result;
}

}  // namespace ShipJA
}  // namespace Vemo
