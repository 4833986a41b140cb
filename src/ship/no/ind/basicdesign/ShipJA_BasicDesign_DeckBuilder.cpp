// The deck builder: a deck on a mould sheet, one deck per plane picked, or a
// cambered deck between the hull's sides from a camber plane and heights.
#include "ship/no/ind/ShipJA_BasicDesign_DeckBuilder_SchemaRegistrant.h"

#include <vector>

#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "vemo/commit_services.h"
#include "vemo/error.h"
#include "vemo/exp_units.h"
#include "vemo/known_errors.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace ShipJA {
namespace BasicDesign {

namespace {

// Moves a deck's inputs between the builder's selections and expressions and the Deck feature, in
// both directions, with the deck type choosing the branch at each step. Initialisation creates the
// selections, reads an existing deck into them and only then fills in the heights still missing.
// Validation turns a nonzero check code into a raised error, and the write to the feature treats
// index -1 as the preview. When several planes are picked, each clone takes the one plane of its
// index, which is why a written deck reads only the front of its own plane list.
const char kDeckBuilderSource[] = "src/ship/no/ind/ShipJA_BasicDesign_DeckBuilder";
using Ship::BasicDesign::Deck;
using Ship::BasicDesign::PlateSystem;
namespace BDU = Ship::BasicDesign::Utils;

// Never returns, so the default branches that call it need no code after it. The caller passes its
// own line, so the error names the place where the bad type was met.
[[noreturn]] void DeckInvalidType(int line) {
    ERROR_raise(kDeckBuilderSource, line, MODL_ERR_BAD_INPUT, "Invalid Deck mold face type.");
}

Deck* DeckParms(Ship::FeatureParms* parms, int line) {
    return PlateSystemBuilder::CheckedParms<Deck>(parms, "Ship BasicDesign Deck parms are NULL.",
                                                  "Parms are not for a Ship BasicDesign Deck.", kDeckBuilderSource, line);
}

// A range test, so it relies on the enumeration keeping all deck types between these two. A value
// added inside that range would pass here and be read as a camber deck by the default branch of
// ImplementConvertParmsToBuilderData.
bool DeckValidType(int type) {
    return type >= JA_DECK_BUILDER_types_SheetBody && type <= JA_DECK_BUILDER_types_StraightCamber;
}

// The expression a clone in the work part uses for one of the source's: the
// same one in the work part, else one linked into it.
EXP_expression* ExpressionForWorkPart(EXP_expression* expression) {
    // A null expression has no tag and comes back as it is, so callers need not test for one. An
    // expression already in the work part is shared with the source, not duplicated.
    const tag_t tag = PlateSystemBuilder::TagOfObject(expression);
    if (!tag || PART_ask_part_of_object(tag) == CONTEXT_ask_work_part()) return expression;
    // The cast gives null when the mapped tag does not lead to an expression.
    return dynamic_cast<EXP_expression*>(
        OM::TAG_ask_pointer_of_tag(Ship::CpdUtils(__FILE__)->MapObjectIntoElement(tag)));
}

}  // namespace

// The order matters: the conversion writes into the selections, so CreateSelections has to run
// before it, and the default heights come last so that they never replace what the deck supplied.
void DeckBuilder::init_object(CM_part* part, FEATURE_RECORD* record) {
    PlateSystemBuilder::init_object(part, record);
    PART_part* owner = ask_owning_part() ? ask_owning_part() : CONTEXT_ask_work_part();
    CreateSelections();
    if (record) ConvertParmsToBuilderData(static_cast<Ship::FeatureParms*>(FREC_ask_parms_of_frec(record)));
    ReferSectionToProjection();
    // The camber heights a new deck offers, in the part's length unit.
    const tag_t ownerTag = owner ? OM_ask_object_tag(owner) : NULL_TAG;
    auto height = [&](const char* value) {
        return EXP_create_sys_exp_with_units_all_errors(ownerTag, value,
                                                       UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH));
    };
    // Each default is created only where the field is still empty. An edited straight camber deck
    // brings its own three expressions, while a round one brings two and gets the 1000 offset
    // here, which is not written back as long as the type stays round.
    if (!m_centerHeight) SetCenterHeight(height("6000"));
    if (!m_camberHeight) SetCamberHeight(height("500"));
    if (!m_camberOffset) SetCamberOffset(height("1000"));
}

void DeckBuilder::CreateSelections() {
    PART_part* owner = ask_owning_part() ? ask_owning_part() : CONTEXT_ask_work_part();
    // The scope is opened before the first selection is created, so that the selections are made
    // under the owning part's partition, or under the current one when there is no part.
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    SetMoldFaceSheet(SELECT_create_object());
    SetMoldFacePlanes(SELECT_create_object_list());
    SetMoldFacePlaneList(UICOMPJA_list_create(owner));
    SetHull(SELECT_create_object());
}

char* DeckBuilder::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.DeckBuilder"); }
int DeckBuilder::GetFeatureParmsClass(int) const { return Deck::ThisClassId; }

bool DeckBuilder::IsCamber() const {
    return GetType() == JA_DECK_BUILDER_types_RoundCamber || GetType() == JA_DECK_BUILDER_types_StraightCamber;
}

// Other types give an empty list even if planes picked earlier are still in the selections, so a
// change of type cannot bring stale planes into a deck.
std::vector<tag_t> DeckBuilder::AskSelectedPlanes() const {
    if (GetType() != JA_DECK_BUILDER_types_Planes) return {};
    return SelectedPlanes(m_moldFacePlanes, m_moldFacePlaneList);
}

// Three planes picked give 3 and none picked gives 0; the remaining types give 1 whatever is
// selected. The count matches the indices that ImplementCloneBuilder accepts for planes.
int DeckBuilder::GetNumberOfDesignElements() const {
    return GetType() == JA_DECK_BUILDER_types_Planes ? static_cast<int>(AskSelectedPlanes().size()) : 1;
}

int DeckBuilder::ValidateSelectedPlanes() const {
    if (GetType() != JA_DECK_BUILDER_types_Planes) return 0;
    // Checked against the Z axis within the builder's angle tolerance; the last argument is true
    // only while a new deck is being made.
    return PlateSystem::ValidateMoldingFacePlanes(AskSelectedPlanes(), BDU::Ship_CoordinateAxis_Z, m_angleTolerance,
                                                  !IsEditing());
}

void DeckBuilder::ImplementValidateBuilderData() {
    int code = 0;
    switch (GetType()) {
        case JA_DECK_BUILDER_types_SheetBody:
            code = PlateSystem::ValidateMoldingFaceSheet(m_moldFaceSheet->GetValue(), BDU::Ship_CoordinateAxis_Z);
            break;
        case JA_DECK_BUILDER_types_Planes: code = ValidateSelectedPlanes(); break;
        case JA_DECK_BUILDER_types_RoundCamber:
        case JA_DECK_BUILDER_types_StraightCamber:
            // The hull and the heights are the deck's to check when it builds.
            code = Deck::ValidateCamberPlane(m_moldFacePlane);
            break;
        default: DeckInvalidType(__LINE__);
    }
    // Zero means that the check passed; other codes are raised here, so the check functions
    // themselves can simply return them.
    if (code) RaiseCode(__LINE__, code);
}

void DeckBuilder::ImplementConvertBuilderDataToParms(int index, Ship::FeatureParms* given) {
    Deck* parms = DeckParms(given, __LINE__);
    FEATURE_RECORD* record = parms->AskOwningRecord();
    // Index -1 marks the preview. It takes the selected objects directly, while a real deck gets
    // the stored object for its sheet or hull and the prototype for its plane.
    const bool preview = index == -1;
    parms->SetType(GetType());
    switch (GetType()) {
        case JA_DECK_BUILDER_types_SheetBody: {
            const tag_t sheet = m_moldFaceSheet->GetValue();
            parms->SetMoldFaceSheet(preview ? sheet : BDU::AskStoringTaggedObjectOfSolid(record, false, sheet));
            break;
        }
        case JA_DECK_BUILDER_types_Planes: {
            parms->SetMoldFacePlane(NULL_TAG);
            const std::vector<tag_t> planes = AskSelectedPlanes();
            // Only the first plane is stored, because a clone made for one element holds just that
            // element's plane. An empty pick gives a null plane.
            const tag_t first = planes.empty() ? NULL_TAG : planes.front();
            parms->SetMoldFacePlane(preview ? first : PrototypeOf(first));
            // One preview stands for the whole pick: with three planes selected the parms hold the
            // first, and the full list of three is passed on here.
            if (preview) UpdateObjectsToPreviewMoldFaceArray(parms, planes);
            break;
        }
        case JA_DECK_BUILDER_types_RoundCamber:
        case JA_DECK_BUILDER_types_StraightCamber: {
            const tag_t hull = m_hull->GetValue();
            parms->SetHull(preview ? hull : BDU::AskStoringTaggedObjectOfSolid(record, false, hull));
            parms->SetMoldFacePlane(preview ? m_moldFacePlane : PrototypeOf(m_moldFacePlane));
            parms->SetCenterHeight(m_centerHeight);
            parms->SetCamberHeight(m_camberHeight);
            // A round camber leaves the deck's stored camber offset alone.
            if (GetType() == JA_DECK_BUILDER_types_StraightCamber) parms->SetCamberOffset(m_camberOffset);
            break;
        }
        default: DeckInvalidType(__LINE__);
    }
}

void DeckBuilder::ImplementConvertParmsToBuilderData(Ship::FeatureParms* given) {
    Deck* parms = DeckParms(given, __LINE__);
    const int type = parms->GetType();
    // Checked before SetType, so a bad stored type leaves the builder's type unchanged. It also
    // guarantees that the default branch below sees only the two camber types.
    if (!DeckValidType(type)) DeckInvalidType(__LINE__);
    SetType(static_cast<JA_DECK_BUILDER_types>(type));
    switch (type) {
        case JA_DECK_BUILDER_types_SheetBody:
            // A deck without a sheet leaves the selection empty.
            if (parms->GetMoldFaceSheet())
                m_moldFaceSheet->SetValue(BDU::AskZanEidOfTaggedObject(parms->GetMoldFaceSheet()));
            break;
        case JA_DECK_BUILDER_types_Planes:
            PutPlaneIntoSelection(parms->GetMoldFacePlane(), m_moldFacePlanes, m_moldFacePlaneList);
            break;
        default:
            if (parms->GetHull()) m_hull->SetValue(BDU::AskZanEidOfTaggedObject(parms->GetHull()));
            // The tag must still lead to an object; otherwise the builder's plane is left as it
            // was instead of taking over a dead tag.
            if (parms->GetMoldFacePlane() && OM::TAG_ask_pointer_of_tag(parms->GetMoldFacePlane()))
                SetMoldFacePlane(parms->GetMoldFacePlane());
            // The builder edits the deck's own expressions.
            SetCenterHeight(parms->GetCenterHeight());
            SetCamberHeight(parms->GetCamberHeight());
            if (type == JA_DECK_BUILDER_types_StraightCamber) SetCamberOffset(parms->GetCamberOffset());
    }
}

// Copies only the inputs that the source's type uses, each mapped for the work part. Inputs of the
// other types keep whatever the clone already had.
void DeckBuilder::ImplementCloneBuilder(int index, ShipJA::FeatureParmsBuilder* given) {
    auto* source = dynamic_cast<DeckBuilder*>(given);
    if (!source) ERROR_raise(kDeckBuilderSource, __LINE__, MODL_ERR_BAD_INPUT, "Wrong builder passed to CloneBuilder");
    // CreateSelections makes the selections together, so the sheet selection alone tells whether
    // they exist. Without them the SetValue and Add calls below would go through null pointers.
    if (!m_moldFaceSheet) CreateSelections();
    SetType(source->GetType());
    switch (source->GetType()) {
        case JA_DECK_BUILDER_types_SheetBody:
            m_moldFaceSheet->SetValue(ObjectForWorkPart(source->m_moldFaceSheet->GetValue()));
            break;
        case JA_DECK_BUILDER_types_Planes: {
            // The clone of element `index` stands on that plane alone.
            const std::vector<tag_t> planes = source->AskSelectedPlanes();
            // With planes A, B and C, index 1 adds only B. An index out of range adds nothing and
            // raises no error.
            if (index >= 0 && index < static_cast<int>(planes.size()))
                m_moldFacePlanes->Add(ObjectForWorkPart(planes[index]));
            break;
        }
        case JA_DECK_BUILDER_types_RoundCamber:
        case JA_DECK_BUILDER_types_StraightCamber:
            m_hull->SetValue(ObjectForWorkPart(source->m_hull->GetValue()));
            SetMoldFacePlane(ObjectForWorkPart(source->m_moldFacePlane));
            SetCenterHeight(ExpressionForWorkPart(source->m_centerHeight));
            SetCamberHeight(ExpressionForWorkPart(source->m_camberHeight));
            if (source->GetType() == JA_DECK_BUILDER_types_StraightCamber)
                SetCamberOffset(ExpressionForWorkPart(source->m_camberOffset));
            break;
        default: DeckInvalidType(__LINE__);
    }
}

// Starts from the origin and the +Z direction, so the outputs are defined even when nothing is
// selected. The result is false at once for an unknown type.
bool DeckBuilder::GetMoldFaceInfo(Math::Point3* point, Math::Vector3* normal, bool* replaced) const {
    *point = {0, 0, 0};
    *normal = {0, 0, 1};
    *replaced = false;
    // Null when no deck is being edited or the edited feature is not a deck; the later uses test
    // for that.
    const auto* edited = dynamic_cast<const Deck*>(EditedParms());
    // A change of type counts as a replaced mould face, whatever the sheet or plane comparison
    // would say.
    if (edited && edited->GetType() != GetType()) *replaced = true;
    switch (GetType()) {
        case JA_DECK_BUILDER_types_SheetBody:
            return SheetMoldFaceInfo(m_moldFaceSheet->GetValue(), edited ? edited->GetMoldFaceSheet() : NULL_TAG, point,
                                     normal, replaced);
        case JA_DECK_BUILDER_types_Planes: {
            const std::vector<tag_t> planes = AskSelectedPlanes();
            return PlaneMoldFaceInfo(planes.empty() ? NULL_TAG : planes.front(),
                                     edited ? edited->GetMoldFacePlane() : NULL_TAG, point, normal, replaced);
        }
        case JA_DECK_BUILDER_types_RoundCamber:
        case JA_DECK_BUILDER_types_StraightCamber:
            // A cambered deck is asked for its own point and normal only if its type is unchanged.
            // A new or retyped one keeps the default origin and +Z, and the call still succeeds.
            if (edited && !*replaced) edited->GetMoldFaceInfo(point, normal);
            return true;
        default: return false;
    }
}

void DeckBuilder::UpdateTargetBodies(bool force) {
    // A sheet deck skips the base update unless it is forced; for the other types the flag is just
    // passed on.
    if (force || GetType() != JA_DECK_BUILDER_types_SheetBody) PlateSystemBuilder::UpdateTargetBodies(force);
}

void DeckBuilder::implement_destroy() {}

}  // namespace BasicDesign
}  // namespace ShipJA
}  // namespace Vemo
