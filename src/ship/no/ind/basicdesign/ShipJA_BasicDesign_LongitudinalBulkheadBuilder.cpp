// The longitudinal-bulkhead builder: a bulkhead on a mould sheet, one per
// plane picked, or one per closed loop of a section extruded from its plane
// to a limit plane.
#include "ship/no/ind/ShipJA_BasicDesign_LongitudinalBulkheadBuilder_SchemaRegistrant.h"

#include <vector>

#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "vemo/commit_services.h"
#include "vemo/error.h"
#include "vemo/known_errors.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace ShipJA {
namespace BasicDesign {

namespace {

// Serves three kinds of mould face with one set of methods, each of which switches on the type: a
// sheet, parallel work on several planes, or a section extruded between two planes. The number of
// elements comes from the type's own input, and cloning uses an element's index to pick its plane
// or loop. Conversion to parameters then reads the clone's inputs, with index -1 standing for a
// preview. An unknown type raises an error in these switches, while the plane check and the mould
// face query answer 0 and false for it. The selection objects must exist before parameters are
// converted or a clone is filled.
const char kLongitudinalBulkheadBuilderSource[] = "src/ship/no/ind/ShipJA_BasicDesign_LongitudinalBulkheadBuilder";
using Ship::BasicDesign::LongitudinalBulkhead;
using Ship::BasicDesign::PlateSystem;
namespace BDU = Ship::BasicDesign::Utils;

[[noreturn]] void LongitudinalBulkheadInvalidType(int line) {
    ERROR_raise(kLongitudinalBulkheadBuilderSource, line, MODL_ERR_BAD_INPUT,
                "Invalid Longitudinal Bulkhead mold face type.");
}

LongitudinalBulkhead* BulkheadParms(Ship::FeatureParms* parms, const char* wrongClass, int line) {
    return PlateSystemBuilder::CheckedParms<LongitudinalBulkhead>(
        parms, "Ship BasicDesign Longitudinal Bulkhead parms are NULL.", wrongClass, kLongitudinalBulkheadBuilderSource,
        line);
}

// Tag 0 and an object that is not a section both give null.
SC_section* SectionOf(tag_t tag) { return tag ? dynamic_cast<SC_section*>(OM::TAG_ask_pointer_of_tag(tag)) : nullptr; }

// A new empty section of the part with the tolerances in the order given.
SC_section* NewBulkheadSection(PART_part* part, double chaining, double distance, double angle) {
    // Opened before the section is created, so that the section belongs to the given part's
    // partition; with no part the current partition is used.
    OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
    const tag_t section = SC_create_section();
    SC_section_set_tolerances(section, chaining, distance, angle);
    return SectionOf(section);
}

}  // namespace

// Creates the selections first, because converting the record writes into them. The section is
// handled last: an edited extrusion brings the feature's own, and a new one is made only when the
// conversion supplied none.
void LongitudinalBulkheadBuilder::init_object(CM_part* part, FEATURE_RECORD* record) {
    PlateSystemBuilder::init_object(part, record);
    PART_part* owner = ask_owning_part() ? ask_owning_part() : CONTEXT_ask_work_part();
    CreateSelections();
    if (record) ConvertParmsToBuilderData(static_cast<Ship::FeatureParms*>(FREC_ask_parms_of_frec(record)));
    ReferSectionToProjection();
    if (!m_moldFaceSection) {
        const double distance = MODL_ask_distance_tolerance();
        SetMoldFaceSection(NewBulkheadSection(owner, distance, 0.95 * distance, MODL_ask_angle_tolerance()));
    }
}

// Called from initialisation and also from cloning when the sheet selection is missing. It
// replaces all three selection objects, so calling it later would drop what had been picked.
void LongitudinalBulkheadBuilder::CreateSelections() {
    PART_part* owner = ask_owning_part() ? ask_owning_part() : CONTEXT_ask_work_part();
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    SetMoldFaceSheet(SELECT_create_object());
    SetMoldFacePlanes(SELECT_create_object_list());
    SetMoldFacePlaneList(UICOMPJA_list_create(owner));
}

char* LongitudinalBulkheadBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.LongitudinalBulkheadBuilder");
}
int LongitudinalBulkheadBuilder::GetFeatureParmsClass(int) const { return LongitudinalBulkhead::ThisClassId; }

// Other types get an empty list even if planes are still selected, so a change of type needs no
// clearing of the earlier picks.
std::vector<tag_t> LongitudinalBulkheadBuilder::AskSelectedPlanes() const {
    if (GetType() != JA_LONGITUDINAL_BULKHEAD_BUILDER_types_Planes) return {};
    return SelectedPlanes(m_moldFacePlanes, m_moldFacePlaneList);
}

// An extrusion makes one bulkhead per loop, so a section with three loops counts 3, and a missing
// section counts 0. With planes the count is 0 until one is picked.
int LongitudinalBulkheadBuilder::GetNumberOfDesignElements() const {
    switch (GetType()) {
        case JA_LONGITUDINAL_BULKHEAD_BUILDER_types_SheetBody: return 1;
        case JA_LONGITUDINAL_BULKHEAD_BUILDER_types_Planes: return static_cast<int>(AskSelectedPlanes().size());
        case JA_LONGITUDINAL_BULKHEAD_BUILDER_types_Extrusion:
            return m_moldFaceSection ? static_cast<int>(SC_section_ask_loops(TagOfObject(m_moldFaceSection)).size()) : 0;
        default: LongitudinalBulkheadInvalidType(__LINE__);
    }
}

// An extruded bulkhead gets its extent from the section and the limit plane, so the boundary
// region applies to the other types only.
bool LongitudinalBulkheadBuilder::AskBoundaryRegionUsed() const {
    return GetType() != JA_LONGITUDINAL_BULKHEAD_BUILDER_types_Extrusion;
}

// Returns a code instead of raising it. Planes are checked against the ship's Y axis with the
// builder's own angle tolerance, and an extrusion has its two planes and its section checked
// together. A sheet body gives 0 here because ImplementValidateBuilderData checks it separately.
int LongitudinalBulkheadBuilder::ValidateSelectedPlanes() const {
    switch (GetType()) {
        case JA_LONGITUDINAL_BULKHEAD_BUILDER_types_Planes:
            return PlateSystem::ValidateMoldingFacePlanes(AskSelectedPlanes(), BDU::Ship_CoordinateAxis_Y,
                                                          m_angleTolerance, !IsEditing());
        case JA_LONGITUDINAL_BULKHEAD_BUILDER_types_Extrusion:
            return LongitudinalBulkhead::ValidateExtrusionInputs(m_moldFacePlane, m_extrusionLimit, m_moldFaceSection,
                                                                 m_angleTolerance, !IsEditing(), IsEditing());
        default: return 0;
    }
}

// Gathers the code from whichever check suits the type and raises it in one place at the end. An
// unknown type does not get that far, as it raises its own error inside the switch.
void LongitudinalBulkheadBuilder::ImplementValidateBuilderData() {
    int code = 0;
    switch (GetType()) {
        case JA_LONGITUDINAL_BULKHEAD_BUILDER_types_SheetBody:
            code = PlateSystem::ValidateMoldingFaceSheet(m_moldFaceSheet->GetValue(), BDU::Ship_CoordinateAxis_Y);
            break;
        case JA_LONGITUDINAL_BULKHEAD_BUILDER_types_Planes:
        case JA_LONGITUDINAL_BULKHEAD_BUILDER_types_Extrusion: code = ValidateSelectedPlanes(); break;
        default: LongitudinalBulkheadInvalidType(__LINE__);
    }
    if (code) RaiseCode(__LINE__, code);
}

// Writes only the inputs of the current type; parameters belonging to the other types are left as
// they were.
void LongitudinalBulkheadBuilder::ImplementConvertBuilderDataToParms(int index, Ship::FeatureParms* given) {
    LongitudinalBulkhead* parms = BulkheadParms(given, "Parms are not for a Ship Longitudinal Bulkhead System.", __LINE__);
    FEATURE_RECORD* record = parms->AskOwningRecord();
    // Index -1 asks for preview parameters, which take the picked objects more directly than a
    // real feature does.
    const bool preview = index == -1;
    parms->SetType(GetType());
    switch (GetType()) {
        case JA_LONGITUDINAL_BULKHEAD_BUILDER_types_SheetBody:
            parms->SetMoldFaceSheet(BDU::AskStoringTaggedObjectOfSolid(record, preview, m_moldFaceSheet->GetValue()));
            break;
        case JA_LONGITUDINAL_BULKHEAD_BUILDER_types_Planes: {
            const std::vector<tag_t> planes = AskSelectedPlanes();
            // Only the first plane goes into the parameters. That is enough for a real feature,
            // because a clone is given just the one plane of its index.
            const tag_t first = planes.empty() ? NULL_TAG : planes.front();
            // A real feature refers to the plane's prototype, while the preview uses the plane as
            // it was picked.
            parms->SetMoldFacePlane(preview ? first : PrototypeOf(first));
            // The preview works from the builder with all its planes, not from one clone per
            // plane, so the whole list is handed over for it here.
            if (preview) UpdateObjectsToPreviewMoldFaceArray(parms, planes);
            break;
        }
        case JA_LONGITUDINAL_BULKHEAD_BUILDER_types_Extrusion:
            parms->SetMoldFacePlane(m_moldFacePlane);
            parms->SetExtrusionLimit(m_extrusionLimit);
            parms->SetMoldFaceSection(m_moldFaceSection);
            break;
        default: LongitudinalBulkheadInvalidType(__LINE__);
    }
}

void LongitudinalBulkheadBuilder::ImplementConvertParmsToBuilderData(Ship::FeatureParms* given) {
    LongitudinalBulkhead* parms =
        BulkheadParms(given, "Parms are not for a Ship BasicDesign Longitudinal Bulkhead.", __LINE__);
    const int type = parms->GetType();
    switch (type) {
        case JA_LONGITUDINAL_BULKHEAD_BUILDER_types_SheetBody:
            // A missing sheet leaves the selection untouched.
            if (parms->GetMoldFaceSheet())
                m_moldFaceSheet->SetValue(BDU::AskZanEidOfTaggedObject(parms->GetMoldFaceSheet()));
            break;
        case JA_LONGITUDINAL_BULKHEAD_BUILDER_types_Planes:
            PutPlaneIntoSelection(parms->GetMoldFacePlane(), m_moldFacePlanes, m_moldFacePlaneList);
            break;
        case JA_LONGITUDINAL_BULKHEAD_BUILDER_types_Extrusion:
            // The tag is tested for a live object first: if the plane has been deleted, the
            // builder's plane stays unset instead of holding a dead tag. The extrusion limit is
            // treated the same way.
            if (OM::TAG_ask_pointer_of_tag(parms->GetMoldFacePlane())) SetMoldFacePlane(parms->GetMoldFacePlane());
            if (OM::TAG_ask_pointer_of_tag(parms->GetExtrusionLimit())) SetExtrusionLimit(parms->GetExtrusionLimit());
            // The builder edits the feature's own section.
            SetMoldFaceSection(parms->GetMoldFaceSection());
            break;
        default: LongitudinalBulkheadInvalidType(__LINE__);
    }
    // Set after the switch, so that an unknown stored type raises its error before the builder's
    // type is changed.
    SetType(static_cast<JA_LONGITUDINAL_BULKHEAD_BUILDER_types>(type));
}

// Takes from the source what element `index` needs. Only a plane, or a loop copied from another
// part, depends on the index; the sheet and the two extrusion planes are the same for each
// element.
void LongitudinalBulkheadBuilder::ImplementCloneBuilder(int index, ShipJA::FeatureParmsBuilder* given) {
    auto* source = dynamic_cast<LongitudinalBulkheadBuilder*>(given);
    if (!source)
        ERROR_raise(kLongitudinalBulkheadBuilderSource, __LINE__, MODL_ERR_BAD_INPUT,
                    "Wrong builder passed to CloneBuilder");
    // A clone can get here before its selections exist, and the sheet and plane branches write
    // into them.
    if (!m_moldFaceSheet) CreateSelections();
    SetType(source->GetType());
    switch (source->GetType()) {
        case JA_LONGITUDINAL_BULKHEAD_BUILDER_types_SheetBody:
            m_moldFaceSheet->SetValue(ObjectForWorkPart(source->m_moldFaceSheet->GetValue()));
            break;
        case JA_LONGITUDINAL_BULKHEAD_BUILDER_types_Planes: {
            const std::vector<tag_t> planes = source->AskSelectedPlanes();
            // An index outside the source's planes adds nothing and raises nothing. With two
            // planes, index 1 adds the second and index 2 leaves the selection as it is.
            if (index >= 0 && index < static_cast<int>(planes.size()))
                m_moldFacePlanes->Add(ObjectForWorkPart(planes[index]));
            break;
        }
        case JA_LONGITUDINAL_BULKHEAD_BUILDER_types_Extrusion: {
            // Both planes go through ObjectForWorkPart because the source may belong to another
            // part than the one the clone is made in.
            SetMoldFacePlane(ObjectForWorkPart(source->m_moldFacePlane));
            SetExtrusionLimit(ObjectForWorkPart(source->m_extrusionLimit));
            const tag_t section = TagOfObject(source->m_moldFaceSection);
            PART_part* work = CONTEXT_ask_work_part();
            if (section && PART_ask_part_of_object(section) == work) {
                // A section already in the work part is not copied: clone and source then hold the
                // same object, and a change made through one is seen by the other.
                SetMoldFaceSection(source->m_moldFaceSection);
            } else if (section && !SC_section_ask_loops(section).empty()) {
                // Element `index` is extruded from its own loop.
                SetMoldFaceSection(SectionOf(Ship::CpdUtils(__FILE__)->CopySectionLoop(section, index, 0, 0)));
            } else {
                // Reached when the source has no section, or one from another part without loops.
                // The clone gets an empty section in the work part, with tolerances derived from
                // the source builder and not from the modelling defaults.
                const double distance = source->GetDistanceTolerance();
                SetMoldFaceSection(NewBulkheadSection(work, 0.95 * distance, distance, source->GetAngleTolerance()));
            }
            break;
        }
        default: LongitudinalBulkheadInvalidType(__LINE__);
    }
}

// An extrusion can give several sheets, one for each loop, so it collects them in a vector; the
// other types use the base class preview.
int LongitudinalBulkheadBuilder::PreviewBody(int* count, int** bodies) {
    if (GetType() != JA_LONGITUDINAL_BULKHEAD_BUILDER_types_Extrusion)
        return PlateSystemBuilder::PreviewBody(count, bodies);
    // Cleared first, so that a failed preview leaves a count of 0 and no array.
    if (count) *count = 0;
    if (bodies) *bodies = nullptr;
    std::vector<int> sheets;
    const int code = RunUnderMark("Apply for preview", [&] {
        ValidateBuilderData();
        PlateSystem* parms = CreateTemporaryParms();
        try {
            parms->CreateBodies(sheets);
        } catch (...) {
            // Deleting here covers the failing path, which never reaches the deletion after the
            // try block. The exception is then passed on for RunUnderMark to turn into the
            // returned code.
            DeleteTemporaryParms(parms);
            throw;
        }
        DeleteTemporaryParms(parms);
    });
    if (code) return code;
    ConvertQGBodyToArray(sheets, count, bodies);
    return 0;
}

bool LongitudinalBulkheadBuilder::GetMoldFaceInfo(Math::Point3* point, Math::Vector3* normal, bool* replaced) const {
    *point = {0, 0, 0};
    *normal = {0, 0, 1};
    *replaced = false;
    // Null when no bulkhead is being edited; the stored sheet or plane is then passed as NULL_TAG.
    const auto* edited = dynamic_cast<const LongitudinalBulkhead*>(EditedParms());
    // A change of type counts as a replaced mould face by itself, whatever objects are selected.
    if (edited && edited->GetType() != GetType()) *replaced = true;
    switch (GetType()) {
        case JA_LONGITUDINAL_BULKHEAD_BUILDER_types_SheetBody:
            return SheetMoldFaceInfo(m_moldFaceSheet->GetValue(), edited ? edited->GetMoldFaceSheet() : NULL_TAG, point,
                                     normal, replaced);
        case JA_LONGITUDINAL_BULKHEAD_BUILDER_types_Planes: {
            const std::vector<tag_t> planes = AskSelectedPlanes();
            // With several planes the first one speaks for the mould face; with none NULL_TAG is
            // passed on.
            return PlaneMoldFaceInfo(planes.empty() ? NULL_TAG : planes.front(),
                                     edited ? edited->GetMoldFacePlane() : NULL_TAG, point, normal, replaced);
        }
        // An extrusion gives no single point and normal. The caller gets false with the origin and
        // the +Z direction as placeholders, though `replaced` may still be true from the type test
        // above.
        default: return false;
    }
}

// A sheet body skips the base update unless it is forced; planes and extrusions run it each time.
void LongitudinalBulkheadBuilder::UpdateTargetBodies(bool force) {
    if (force || GetType() != JA_LONGITUDINAL_BULKHEAD_BUILDER_types_SheetBody)
        PlateSystemBuilder::UpdateTargetBodies(force);
}

void LongitudinalBulkheadBuilder::implement_destroy() {}

}  // namespace BasicDesign
}  // namespace ShipJA
}  // namespace Vemo
