// The seam builder: its inputs and defaults, conversion to and from the seam
// feature, validation by definition method, the design elements of the
// selected ship structures and their clones, the rectangular grid's cell
// count and preview frame, and the weld characteristics of new seam curves.
#include "ship/no/ind/ShipJA_BasicDesign_SeamBuilder_SchemaRegistrant.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_BasicDesign_SubSystemsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_SubSystems_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "vemo/builder.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/jam.h"
#include "vemo/known_errors.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/update.h"
#include "vemo/weld.h"

namespace Vemo {
namespace ShipJA {
namespace BasicDesign {

namespace {

// Names the place of every raise in this builder; the clone also hands it to the
// collaborative-design utilities.
const char kSeamBuilderSource[] = "src/ship/no/ind/ShipJA_BasicDesign_SeamBuilder";
const int kSeamBuilderInvalid = 670156;
const int kSeamWeldKind = 64;
using Ship::BasicDesign::Seam;
namespace BDU = Ship::BasicDesign::Utils;

// Gives null both for a zero tag and for a tag whose object is of another class, so callers test
// one result for the two cases.
template <typename T>
T* SeamBuilderObjectOf(tag_t tag) {
    return tag ? dynamic_cast<T*>(OM::TAG_ask_pointer_of_tag(tag)) : nullptr;
}

// The builder's own part wins, and the work part stands in when there is none. The result can
// still be null, which is why callers test it before asking for its partition or tag.
PART_part* SeamBuilderOwner(const JAX_BASE_BUILDER* builder) {
    return builder->ask_owning_part() ? builder->ask_owning_part() : CONTEXT_ask_work_part();
}

// The test is made on the prototype, so an occurrence of a solid body counts as a solid body too.
// Type and subtype must both match.
bool SeamBuilderIsSolidBody(tag_t tag) {
    int type = OBJ_TYPE_NONE, subtype = 0;
    OBJ_ask_type_and_subtype(Ship::Kernel::Prototype(tag), &type, &subtype);
    return type == OBJ_TYPE_SOLID_BODY && subtype == OBJ_SUBTYPE_BODY;
}

// Callers pass their own __LINE__, so the error points at the failed check and not at this helper.
// Because it does not return, code after a null or range check may rely on the check having held.
[[noreturn]] void SeamBuilderRaise(int line, const char* text) {
    ERROR_raise(kSeamBuilderSource, line, kSeamBuilderInvalid, text);
}

// The non-null planes of a plane list, in order.
std::vector<tag_t> SeamBuilderPlanes(const FeatureParmsBuilder* builder, const UICOMPJA_list* list) {
    // A null list gives an empty result. Null entries are dropped, so an index into the result
    // need not be the index in the list.
    std::vector<tag_t> planes;
    for (int i = 0; list && i < list->GetCount(); ++i)
        if (const tag_t plane = builder->GetPlaneFromList(list, i)) planes.push_back(plane);
    return planes;
}

// Counts the connected chains as the outputs of the section, with 0 for a null section. The
// free-curve method accepts one or more chains, the equally spaced method exactly one per curve.
int SeamBuilderChains(const SC_section* section) {
    return section ? static_cast<int>(SC_section_ask_output(OM_ask_object_tag(section)).size()) : 0;
}

}  // namespace

char* SeamBuilder::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.SeamBuilder"); }

int SeamBuilder::GetFeatureParmsClass(int) const { return Seam::ThisClassId; }

// --- creation ---------------------------------------------------------------------------------

void SeamBuilder::init_object(CM_part* part, FEATURE_RECORD* record) {
    // The order matters: the lists must exist before the conversion, which adds to them without a
    // null test, and the defaults come last so that they fill just what the seam left null.
    ProfileSystemBuilder::init_object(part, record);
    PART_part* owner = SeamBuilderOwner(this);
    CreateLists(owner);
    {
        // The scope lasts to the end of this block, so the weld builder is made with the owning
        // part's partition current, or the present partition when there is no owner.
        OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
        auto* manager = static_cast<JAM::WeldManager_Interface*>(
            JAM::ClassInitializer::GetUnjournalledInterface("Weld.WeldManager"));
        if (manager && owner) {
            // A null record, as when a new seam is being made, goes to the manager as NULL_TAG;
            // otherwise the weld builder is made for the existing feature.
            const tag_t weld = manager->CreateCharacteristicsBuilder(
                OM_ask_object_tag(owner), record ? OM_ask_object_tag(record) : NULL_TAG, kSeamWeldKind);
            SetWeldingCharacteristics(reinterpret_cast<WeldJA::CharacteristicsBuilder*>(OM::TAG_ask_pointer_of_tag(weld)));
        }
    }
    // A record whose parameters are not a seam is passed over here, so the builder then starts
    // from defaults as if it were new.
    if (record && dynamic_cast<Seam*>(FREC_ask_parms_of_frec(record)))
        ConvertParmsToBuilderData(static_cast<Ship::FeatureParms*>(FREC_ask_parms_of_frec(record)));
    CreateDefaults(owner);
}

// Replaces the lists and the projection direction with fresh, empty ones. Anything already
// collected in them would be lost from the builder, so call it before inputs are added; the clone
// calls it just when its structure list is missing.
void SeamBuilder::CreateLists(PART_part* owner) {
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    SetShipStructure(SELECT_create_object_list());
    SetDefinitionObjects(SELECT_create_object_list());
    SetDefinitionPlaneList(UICOMPJA_list_create(owner));
    SetDefinitionEquallySpacedPlaneList(UICOMPJA_list_create(owner));
    SetStaggerDistanceList(UICOMPJA_list_create(owner));
    SetDefinitionrojectionDirection(PROJDIR_create(owner));
}

// Fills an input only while it is null, so it can run after a conversion or a clone without
// overwriting what they set.
void SeamBuilder::CreateDefaults(PART_part* owner) {
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    const tag_t ownerTag = owner ? OM_ask_object_tag(owner) : NULL_TAG;
    // The chaining tolerance is kept a little below the distance tolerance: a distance of 0.01
    // gives a chaining tolerance of 0.0095.
    auto section = [] {
        const tag_t made = SC_create_section();
        const double distance = MODL_ask_distance_tolerance();
        SC_section_set_tolerances(made, distance, 0.95 * distance, MODL_ask_angle_tolerance());
        return SeamBuilderObjectOf<SC_section>(made);
    };
    if (!m_definitionCurves) SetDefinitionCurves(section());
    if (!m_definitionEquallySpacedCurve1) SetDefinitionEquallySpacedCurve1(section());
    if (!m_definitionEquallySpacedCurve2) SetDefinitionEquallySpacedCurve2(section());
    // The number is a plain count and so gets no unit, unlike the length and width below.
    if (!m_definitionEquallySpacedNumber)
        SetDefinitionEquallySpacedNumber(EXP_create_sys_exp_with_units_all_errors(ownerTag, "1", nullptr));
    // The figures are read in the default length unit asked for here, so 20000 by 10000 is a cell
    // in that unit and not a fixed physical size.
    const auto length = [&](const char* rhs) {
        return EXP_create_sys_exp_with_units_all_errors(ownerTag, rhs,
                                                        UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH));
    };
    if (!m_definitionRectangularLength) SetDefinitionRectangularLength(length("20000"));
    if (!m_definitionRectangularWidth) SetDefinitionRectangularWidth(length("10000"));
}

// Items that are zero or are not expressions are skipped, so the result can be shorter than the
// list and its indices need not match.
std::vector<EXP_expression*> SeamBuilder::AskStaggerDistances() const {
    std::vector<EXP_expression*> distances;
    if (m_staggerDistanceList)
        for (tag_t item : m_staggerDistanceList->GetItems())
            if (auto* exp = SeamBuilderObjectOf<EXP_expression>(item)) distances.push_back(exp);
    return distances;
}

// The member is cleared before the weld builder is logged for deletion, so this builder no longer
// points at it when the base class tears down the rest. A clone that borrowed its source's weld
// builder just lets go, since the source still uses it.
void SeamBuilder::cascade_destroy() {
    if (WeldJA::CharacteristicsBuilder* weld = m_weldingCharacteristics) {
        SetWeldingCharacteristics(nullptr);
        if (!m_sharesSourceWeld) UPDATE_log_object_to_delete(OM_ask_object_tag(reinterpret_cast<OM::Object*>(weld)));
    }
    ProfileSystemBuilder::cascade_destroy();
}

// --- conversion ------------------------------------------------------------------------------

void SeamBuilder::ImplementConvertParmsToBuilderData(Ship::FeatureParms* given) {
    // A null argument and an object of another class are caught separately, since the cast below
    // would turn both into the same null.
    if (!given) SeamBuilderRaise(__LINE__, "Ship Basic Design Seam parms are NULL.");
    auto* seam = dynamic_cast<Seam*>(given);
    if (!seam) SeamBuilderRaise(__LINE__, "Ship Basic Design Seam Parms are NULL.");
    // Stored tags are turned back into the entities they stand for, the reverse of the storing
    // step when the builder writes to the seam.
    for (int i = 0; i < seam->GetShipStructureLength(); ++i)
        if (const tag_t s = seam->GetShipStructureElement(i)) m_shipStructure->Add(BDU::AskZanEidOfTaggedObject(s));
    // The range is checked before the cast, so no number outside 0 to 3 becomes a seam type.
    // Writing to the seam makes the same check.
    if (seam->GetType() < 0 || seam->GetType() > 3) SeamBuilderRaise(__LINE__, "Invalid seam type.");
    SetType(static_cast<JA_SEAM_BUILDER_Types>(seam->GetType()));
    // Just the inputs of the seam's own method are read. Those of the other methods stay null here
    // and get their values from CreateDefaults during initialisation.
    switch (seam->GetDefinitionMethod()) {
        case Seam::CurvesPlanesShip: {
            SetDefinitionMethod(JA_SEAM_BUILDER_DefinitionMethods_CurvesPlanesShip);
            for (int i = 0; i < seam->GetDefinitionObjectsLength(); ++i)
                if (const tag_t o = seam->GetDefinitionObjectsElement(i))
                    m_definitionObjects->Add(BDU::AskZanEidOfTaggedObject(o));
            // The builder takes over the seam's own section, not a copy. That is why the way back
            // compares the two pointers before it logs the old section for deletion.
            if (seam->GetDefinitionCurves()) SetDefinitionCurves(seam->GetDefinitionCurves());
            const int method = seam->GetDefinitionProjectionDirectionMethod();
            if (method < 0 || method > 2) SeamBuilderRaise(__LINE__, "Invalid definition projection direction method.");
            m_definitionProjectionDirection->SetType(method);
            // Method 2 is the one that carries a vector; for 0 and 1 the method number says it
            // all.
            if (method == 2 && seam->GetDefinitionProjectionDirectionVector())
                m_definitionProjectionDirection->SetDirection(
                    BDU::AskUsingTagFromParmsToBuilder(seam->GetDefinitionProjectionDirectionVector()));
            for (int i = 0; i < seam->GetDefinitionPlanesLength(); ++i)
                AddPlaneToList(m_definitionPlaneList, seam->GetDefinitionPlanesElement(i));
            break;
        }
        case Seam::EquallySpaced:
            SetDefinitionMethod(JA_SEAM_BUILDER_DefinitionMethods_EquallySpaced);
            if (seam->GetDefinitionEquallySpacedCurve1())
                SetDefinitionEquallySpacedCurve1(seam->GetDefinitionEquallySpacedCurve1());
            if (seam->GetDefinitionEquallySpacedCurve2())
                SetDefinitionEquallySpacedCurve2(seam->GetDefinitionEquallySpacedCurve2());
            if (seam->GetDefinitionEquallySpacedNumber())
                SetDefinitionEquallySpacedNumber(seam->GetDefinitionEquallySpacedNumber());
            // The seam has one plane field for this method and the curves-and-planes method, while
            // the builder keeps a list for each. The definition method decides which list the
            // planes go to.
            for (int i = 0; i < seam->GetDefinitionPlanesLength(); ++i)
                AddPlaneToList(m_definitionEquallySpacedPlaneList, seam->GetDefinitionPlanesElement(i));
            break;
        case Seam::Rectangular:
            SetDefinitionMethod(JA_SEAM_BUILDER_DefinitionMethods_Rectangular);
            SetDefinitionRectangularCorner(BDU::AskUsingTagFromParmsToBuilder(seam->GetDefinitionRectangularCorner()));
            SetDefinitionRectangularPlane(BDU::AskUsingTagFromParmsToBuilder(seam->GetDefinitionRectangularPlane()));
            SetDefinitionRectangularLengthDirection(
                BDU::AskUsingTagFromParmsToBuilder(seam->GetDefinitionRectangularLengthDirection()));
            // A missing length or width is left null, so that CreateDefaults can still supply one.
            if (seam->GetDefinitionRectangularLength())
                SetDefinitionRectangularLength(seam->GetDefinitionRectangularLength());
            if (seam->GetDefinitionRectangularWidth())
                SetDefinitionRectangularWidth(seam->GetDefinitionRectangularWidth());
            SetStaggerShiftAlongMethod(seam->GetStaggerShiftAlongMethod());
            for (int i = 0; i < seam->GetStaggerDistanceListLength(); ++i)
                if (EXP_expression* e = seam->GetStaggerDistanceListElement(i))
                    m_staggerDistanceList->Append(OM_ask_object_tag(e));
            break;
        default: SeamBuilderRaise(__LINE__, "Invalid definition method.");
    }
}

// Writes the builder's inputs to the seam, then clears from it inputs that belong to the methods
// not chosen. An index of -1 means an existing seam is edited; any other index means one is being
// created.
void SeamBuilder::ImplementConvertBuilderDataToParms(int index, Ship::FeatureParms* given) {
    if (!given) SeamBuilderRaise(__LINE__, "Ship Feature Parms are NULL.");
    auto* seam = dynamic_cast<Seam*>(given);
    if (!seam) SeamBuilderRaise(__LINE__, "Ship Basic Design Seam Parms are NULL.");
    FEATURE_RECORD* record = seam->AskRecord();
    const bool creating = index != -1;
    // The flag handed on is true for an edit and false for a creation, so structures and
    // definition objects are stored by the same rule throughout one conversion.
    auto storing = [&](tag_t object) { return BDU::AskStoringTaggedObjectOfSolid(record, !creating, object); };
    // Zero tags are ignored, so callers can pass an input that was never set.
    auto logged = [](tag_t old) {
        if (old) UPDATE_log_object_to_delete(old);
    };

    const std::vector<tag_t> structures = m_shipStructure ? m_shipStructure->GetObjects() : std::vector<tag_t>();
    // The length goes to 0 first so that a shorter selection leaves no old tail: with five
    // structures stored and three now chosen, the last two would otherwise remain.
    seam->SetShipStructureLength(0);
    for (std::size_t i = 0; i < structures.size(); ++i)
        seam->SetShipStructureElement(static_cast<int>(i), storing(structures[i]));

    if (m_type < 0 || m_type > 3) SeamBuilderRaise(__LINE__, "Invalid seam type.");
    seam->SetType(static_cast<Seam::Types>(m_type));

    switch (m_definitionMethod) {
        case JA_SEAM_BUILDER_DefinitionMethods_CurvesPlanesShip: {
            seam->SetDefinitionMethod(Seam::CurvesPlanesShip);
            const std::vector<tag_t> objects =
                m_definitionObjects ? m_definitionObjects->GetObjects() : std::vector<tag_t>();
            seam->SetDefinitionObjectsLength(0);
            for (std::size_t i = 0; i < objects.size(); ++i)
                seam->SetDefinitionObjectsElement(static_cast<int>(i), storing(objects[i]));
            if (SeamBuilderChains(m_definitionCurves) >= 1) {
                // During an edit the builder normally holds the seam's own section. Logging it for
                // deletion then would destroy the input still in use, so this is done just when
                // another section takes its place.
                if (seam->GetDefinitionCurves() != m_definitionCurves) {
                    logged(OM_ask_object_tag(seam->GetDefinitionCurves()));
                    seam->SetDefinitionCurves(m_definitionCurves);
                }
            } else if (SC_section* previous = seam->GetDefinitionCurves()) {
                // With no chains left the seam gives up its section. The reference is cleared
                // before the object is logged, so the seam does not keep pointing at something due
                // for deletion.
                seam->SetDefinitionCurves(nullptr);
                logged(OM_ask_object_tag(previous));
            }
            // A missing direction object counts as method 0, which needs no vector.
            const int type = m_definitionProjectionDirection ? m_definitionProjectionDirection->GetType() : 0;
            if (type == 0 || type == 1) {
                seam->SetDefinitionProjectionDirectionMethod(static_cast<Seam::DefinitionProjectionDirectionMethods>(type));
                // Clears a vector left from an earlier method 2, so the seam does not go on
                // referring to an object it no longer uses.
                seam->SetDefinitionProjectionDirectionVector(NULL_TAG);
            } else if (type == 2) {
                seam->SetDefinitionProjectionDirectionMethod(Seam::AlongVector);
                // The seam refers to the prototype, so an occurrence picked in an assembly is not
                // stored as such. The planes and the rectangular inputs below are treated alike.
                const tag_t vector = Ship::Kernel::Prototype(m_definitionProjectionDirection->GetDirection());
                seam->SetDefinitionProjectionDirectionVector(vector);
            } else {
                SeamBuilderRaise(__LINE__, "Invalid definition projection direction method.");
            }
            const std::vector<tag_t> planes = SeamBuilderPlanes(this, m_definitionPlaneList);
            seam->SetDefinitionPlanesLength(0);
            for (std::size_t i = 0; i < planes.size(); ++i)
                seam->SetDefinitionPlanesElement(static_cast<int>(i), Ship::Kernel::Prototype(planes[i]));
            break;
        }
        case JA_SEAM_BUILDER_DefinitionMethods_EquallySpaced: {
            seam->SetDefinitionMethod(Seam::EquallySpaced);
            // A section is stored only when it has exactly one chain. With none or several the
            // seam's curve is left as it stands here; validation raises an error for both cases.
            if (SeamBuilderChains(m_definitionEquallySpacedCurve1) == 1)
                seam->SetDefinitionEquallySpacedCurve1(m_definitionEquallySpacedCurve1);
            if (SeamBuilderChains(m_definitionEquallySpacedCurve2) == 1)
                seam->SetDefinitionEquallySpacedCurve2(m_definitionEquallySpacedCurve2);
            seam->SetDefinitionEquallySpacedNumber(m_definitionEquallySpacedNumber);
            const std::vector<tag_t> planes = SeamBuilderPlanes(this, m_definitionEquallySpacedPlaneList);
            seam->SetDefinitionPlanesLength(0);
            for (std::size_t i = 0; i < planes.size(); ++i)
                seam->SetDefinitionPlanesElement(static_cast<int>(i), Ship::Kernel::Prototype(planes[i]));
            break;
        }
        case JA_SEAM_BUILDER_DefinitionMethods_Rectangular: {
            seam->SetDefinitionMethod(Seam::Rectangular);
            seam->SetDefinitionRectangularCorner(Ship::Kernel::Prototype(m_definitionRectangularCorner));
            seam->SetDefinitionRectangularPlane(Ship::Kernel::Prototype(m_definitionRectangularPlane));
            seam->SetDefinitionRectangularLengthDirection(Ship::Kernel::Prototype(m_definitionRectangularLengthDirection));
            seam->SetDefinitionRectangularLength(m_definitionRectangularLength);
            seam->SetDefinitionRectangularWidth(m_definitionRectangularWidth);
            seam->SetStaggerShiftAlongMethod(m_staggerShiftAlongMethod);
            // This must run before the length is set to 0 below, as the old expressions are read
            // from the seam. With a and b stored and b and c now wanted, a is logged for deletion,
            // b is found among the kept ones and stays, and c is added afterwards.
            for (int i = 0; i < seam->GetStaggerDistanceListLength(); ++i)
                if (EXP_expression* old = seam->GetStaggerDistanceListElement(i)) {
                    const std::vector<EXP_expression*> kept = AskStaggerDistances();
                    if (std::find(kept.begin(), kept.end(), old) == kept.end()) logged(OM_ask_object_tag(old));
                }
            const std::vector<EXP_expression*> distances = AskStaggerDistances();
            seam->SetStaggerDistanceListLength(0);
            for (std::size_t i = 0; i < distances.size(); ++i)
                seam->SetStaggerDistanceListElement(static_cast<int>(i), distances[i]);
            break;
        }
        default: SeamBuilderRaise(__LINE__, "Invalid definition method.");
    }

    // Only the chosen method's inputs stay on the seam.
    const int method = m_definitionMethod;
    // Takes the setter as a member pointer so that one routine serves each section field. The
    // field is set to null first and the section logged afterwards; a field already null is left
    // alone.
    auto clearSection = [&](SC_section* section, void (Seam::*set)(SC_section*)) {
        if (!section) return;
        (seam->*set)(nullptr);
        logged(OM_ask_object_tag(section));
    };
    // Does the same for expressions, which the seam gives up together with the method they belong
    // to.
    auto clearExp = [&](EXP_expression* exp, void (Seam::*set)(EXP_expression*)) {
        if (!exp) return;
        (seam->*set)(nullptr);
        logged(OM_ask_object_tag(exp));
    };
    if (method != JA_SEAM_BUILDER_DefinitionMethods_EquallySpaced) {
        clearSection(seam->GetDefinitionEquallySpacedCurve1(), &Seam::SetDefinitionEquallySpacedCurve1);
        clearSection(seam->GetDefinitionEquallySpacedCurve2(), &Seam::SetDefinitionEquallySpacedCurve2);
        clearExp(seam->GetDefinitionEquallySpacedNumber(), &Seam::SetDefinitionEquallySpacedNumber);
    }
    if (method != JA_SEAM_BUILDER_DefinitionMethods_Rectangular) {
        // The corner, plane and direction are the user's objects, referenced
        // only: they are let go, not deleted.
        seam->SetDefinitionRectangularCorner(NULL_TAG);
        seam->SetDefinitionRectangularPlane(NULL_TAG);
        seam->SetDefinitionRectangularLengthDirection(NULL_TAG);
        clearExp(seam->GetDefinitionRectangularLength(), &Seam::SetDefinitionRectangularLength);
        clearExp(seam->GetDefinitionRectangularWidth(), &Seam::SetDefinitionRectangularWidth);
    }
    // The definition objects are selected by the user, so their references are dropped without
    // deleting them, whereas the curve section is logged for deletion.
    if (method != JA_SEAM_BUILDER_DefinitionMethods_CurvesPlanesShip) {
        seam->SetDefinitionObjectsLength(0);
        clearSection(seam->GetDefinitionCurves(), &Seam::SetDefinitionCurves);
        seam->SetDefinitionProjectionDirectionVector(NULL_TAG);
        // The planes are cleared for the rectangular method alone. The equally spaced method has
        // just written its own planes into this same field, and clearing them here would lose
        // them.
        if (method == JA_SEAM_BUILDER_DefinitionMethods_Rectangular) seam->SetDefinitionPlanesLength(0);
    }
}

// --- validation -------------------------------------------------------------------------------

void SeamBuilder::ImplementValidateBuilderData() {
    switch (m_definitionMethod) {
        // This method has no required input that is checked here, so even an empty definition
        // passes this step.
        case JA_SEAM_BUILDER_DefinitionMethods_CurvesPlanesShip: break;
        case JA_SEAM_BUILDER_DefinitionMethods_EquallySpaced: {
            // Exactly one chain is needed for each curve. Several chains and none are told apart
            // so that the user learns which it is, and curve 1 is reported before curve 2 is
            // looked at.
            const int chains1 = SeamBuilderChains(m_definitionEquallySpacedCurve1);
            if (chains1 > 1) SeamBuilderRaise(__LINE__, "More than one connected set of curves supplied for curve 1.");
            if (chains1 == 0) SeamBuilderRaise(__LINE__, "No curves supplied for curve 1.");
            const int chains2 = SeamBuilderChains(m_definitionEquallySpacedCurve2);
            if (chains2 > 1) SeamBuilderRaise(__LINE__, "More than one connected set of curves supplied for curve 2.");
            if (chains2 == 0) SeamBuilderRaise(__LINE__, "No curves supplied for curve 2.");
            // Null entries do not count: a list of three with one null yields two planes and
            // passes, while a list of two with one null fails.
            if (SeamBuilderPlanes(this, m_definitionEquallySpacedPlaneList).size() < 2)
                SeamBuilderRaise(__LINE__, " Need to specify at least 2 planes.");
            break;
        }
        case JA_SEAM_BUILDER_DefinitionMethods_Rectangular: {
            // The counts and the offset are needed just to make the call. Validation uses the
            // return value alone, where anything but 0 is the error to raise.
            int fL = 0, bL = 0, fW = 0, bW = 0;
            double offset = 0.0;
            if (const int code = CalculateRectangularCellNumber(&fL, &bL, &fW, &bW, &offset)) {
                // The code alone names a class error; the text says which
                // input the user has to mend.
                std::string problem;
                if (code == FEATURE_ERR_NOT_OF_CLASS)
                    problem = Seam::RectangularInputProblem(
                        m_shipStructure ? m_shipStructure->GetObjects() : std::vector<tag_t>(),
                        m_definitionRectangularCorner, m_definitionRectangularPlane,
                        m_definitionRectangularLengthDirection, m_definitionRectangularLength,
                        m_definitionRectangularWidth);
                // For codes other than the class error, or when no problem text was found, a null
                // text is passed and the code stands by itself.
                ERROR_raise(kSeamBuilderSource, __LINE__, code, problem.empty() ? nullptr : problem.c_str());
            }
            break;
        }
        default: SeamBuilderRaise(__LINE__, "Invalid definition method.");
    }
}

// Hands the builder's current inputs to the calculation on the seam class, so values not yet
// written to a seam can be checked. The return is 0 on success and otherwise an error code, which
// validation raises.
int SeamBuilder::CalculateRectangularCellNumber(int* forwardLength, int* backwardLength, int* forwardWidth,
                                                int* backwardWidth, double* offset) const {
    const std::vector<tag_t> structures = m_shipStructure ? m_shipStructure->GetObjects() : std::vector<tag_t>();
    return Seam::CalculateRectangularCellNumber(structures, m_definitionRectangularCorner, m_definitionRectangularPlane,
                                                m_definitionRectangularLengthDirection, m_definitionRectangularLength,
                                                m_definitionRectangularWidth, forwardLength, backwardLength,
                                                forwardWidth, backwardWidth, offset);
}

// Gives the frame and cell size for the preview. The structure list is filled even when the result
// is false, but the other outputs are written only after all checks have passed, so on failure
// they keep their old values. Each pointer may be null if the caller does not want that value.
bool SeamBuilder::GetRectangularInfo(std::vector<tag_t>& shipStructures, Math::Point3* corner,
                                     Math::Vector3* lengthDirection, Math::Vector3* widthDirection,
                                     Math::Vector3* normal, double* length, double* width) const {
    shipStructures = m_shipStructure ? m_shipStructure->GetObjects() : std::vector<tag_t>();
    if (!m_definitionRectangularCorner || !m_definitionRectangularPlane || !m_definitionRectangularLengthDirection ||
        !m_definitionRectangularLength || !m_definitionRectangularWidth)
        return false;
    const double L = EXP_ask_value_of_exp(m_definitionRectangularLength);
    const double W = EXP_ask_value_of_exp(m_definitionRectangularWidth);
    // Rejects zero and negative sizes along with tiny ones: a length of -5 is below the limit just
    // as 0 is.
    if (L < 1e-10 || W < 1e-10) return false;
    double c[3] = {0, 0, 0};
    if (!POINT_ask(m_definitionRectangularCorner, c)) return false;
    Math::Vector3 X, Y, N;
    // The three axes come from the plane and the length direction together; if no frame can be
    // made from them there is nothing to preview.
    if (!Ship::BasicDesign::Seam::RectangularFrame(m_definitionRectangularPlane, m_definitionRectangularLengthDirection,
                                                   &X, &Y, &N, nullptr))
        return false;
    if (corner) *corner = {c[0], c[1], c[2]};
    if (lengthDirection) *lengthDirection = X;
    if (widthDirection) *widthDirection = Y;
    if (normal) *normal = N;
    if (length) *length = L;
    if (width) *width = W;
    return true;
}

// --- design elements and clones ----------------------------------------------------------------

void SeamBuilder::DesignElements(std::vector<int>& elementOfObject, std::vector<tag_t>& parts) const {
    // Sorts the structures into design elements: each solid body is an element of its own, and
    // other objects share one per part. For a body in P, a sheet in P, a sheet in Q and another
    // sheet in P, elementOfObject becomes 0, 1, 2, 1 and parts becomes P, P, Q.
    elementOfObject.clear();
    parts.clear();
    std::vector<tag_t> partsOfObjects;
    const std::vector<tag_t> objects = m_shipStructure ? m_shipStructure->GetObjects() : std::vector<tag_t>();
    for (tag_t object : objects) {
        const tag_t prototype = Ship::Kernel::Prototype(object);
        PART_part* part = PART_ask_part_of_object(prototype);
        const tag_t partTag = part ? OM_ask_object_tag(part) : NULL_TAG;
        if (!SeamBuilderIsSolidBody(object)) {
            const auto seen = std::find(partsOfObjects.begin(), partsOfObjects.end(), partTag);
            if (seen != partsOfObjects.end()) {
                // The position found is also the element number, because partsOfObjects and parts
                // grow together.
                elementOfObject.push_back(static_cast<int>(seen - partsOfObjects.begin()));
                continue;
            }
        }
        elementOfObject.push_back(static_cast<int>(parts.size()));
        parts.push_back(partTag);
        // A body leaves NULL_TAG in its place. That keeps the two vectors in step, and a later
        // sheet of the same part does not find the body's entry and join its element.
        partsOfObjects.push_back(SeamBuilderIsSolidBody(object) ? NULL_TAG : partTag);
    }
}

// The count is returned negated: three elements give -3, and an empty selection gives 0. Indices
// for GetDesignElement still run from 0 upwards.
int SeamBuilder::GetNumberOfDesignElements() const {
    std::vector<int> elementOfObject;
    std::vector<tag_t> parts;
    DesignElements(elementOfObject, parts);
    return -static_cast<int>(parts.size());
}

// The grouping is worked out anew from the current selection, so an index holds only while the
// selection is unchanged. Two indices can give the same part, and an index out of range gives
// NULL_TAG.
tag_t SeamBuilder::GetDesignElement(int index) const {
    std::vector<int> elementOfObject;
    std::vector<tag_t> parts;
    DesignElements(elementOfObject, parts);
    return index >= 0 && index < static_cast<int>(parts.size()) ? parts[index] : NULL_TAG;
}

// Makes this builder the share of the source that belongs to one design element: it takes that
// element's structures and the whole definition, brought into the work part where needed.
void SeamBuilder::ImplementCloneBuilder(int index, ShipJA::FeatureParmsBuilder* given) {
    auto* source = dynamic_cast<SeamBuilder*>(given);
    if (!source) SeamBuilderRaise(__LINE__, "Wrong builder passed to CloneBuilder");
    PART_part* work = CONTEXT_ask_work_part();
    // The generic commit initialised the clone: its lists are there and
    // empty; its own weld builder gives way to the source's.
    if (!m_shipStructure) CreateLists(work);
    // A weld builder already borrowed must not be logged for deletion, as it belongs to a source.
    if (WeldJA::CharacteristicsBuilder* own = m_weldingCharacteristics; own && !m_sharesSourceWeld)
        UPDATE_log_object_to_delete(OM_ask_object_tag(reinterpret_cast<OM::Object*>(own)));
    SetWeldingCharacteristics(source->m_weldingCharacteristics);
    // From here on cascade_destroy leaves the weld builder alone. Without this flag, destroying
    // one clone would delete the object that the source and its other clones still use.
    m_sharesSourceWeld = true;

    // Inputs of another part come into the work part through the
    // collaborative-design utilities.
    CPD::ICPDUtils* cpd = Ship::CpdUtils(kSeamBuilderSource);
    // The part is asked of the prototype, but an object whose prototype is already in the work
    // part is returned as it was given. Others are mapped, and a zero tag stays zero.
    auto local = [&](tag_t object) -> tag_t {
        if (!object) return NULL_TAG;
        const tag_t prototype = Ship::Kernel::Prototype(object);
        return PART_ask_part_of_object(prototype) == work ? object : cpd->MapObjectIntoElement(prototype);
    };
    // An expression of another part is copied into the work part instead of being mapped like the
    // other objects; null passes through.
    auto localExp = [&](EXP_expression* exp) -> EXP_expression* {
        if (!exp || PART_ask_part_of_object(OM_ask_object_tag(exp)) == work) return exp;
        EXP_expression* copied = nullptr;
        cpd->CopyExpression(exp, copied);
        return copied;
    };
    auto localSection = [&](SC_section* section) -> SC_section* {
        if (!section || PART_ask_part_of_object(OM_ask_object_tag(section)) == work) return section;
        return SeamBuilderObjectOf<SC_section>(cpd->MapObjectIntoElement(OM_ask_object_tag(section)));
    };

    std::vector<int> elementOfObject;
    std::vector<tag_t> parts;
    // The element numbers and the objects read next come from the same selection in the same
    // order, so position i means the same structure in both.
    source->DesignElements(elementOfObject, parts);
    const std::vector<tag_t> objects =
        source->m_shipStructure ? source->m_shipStructure->GetObjects() : std::vector<tag_t>();
    // With element numbers 0, 1, 2, 1 and an index of 1, the second and fourth structures are
    // taken. They are added as prototypes and are not mapped into the work part.
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (elementOfObject[i] == index) m_shipStructure->Add(Ship::Kernel::Prototype(objects[i]));

    SetType(source->GetType());
    SetDefinitionMethod(source->GetDefinitionMethod());
    switch (m_definitionMethod) {
        case JA_SEAM_BUILDER_DefinitionMethods_CurvesPlanesShip: {
            // For a negative index the definition objects are taken over unchanged; mapping
            // applies to a numbered design element.
            for (tag_t o : source->m_definitionObjects->GetObjects()) m_definitionObjects->Add(index >= 0 ? local(o) : o);
            // An empty source section is not taken over, so the clone keeps its own section or
            // gets one from CreateDefaults.
            if (SeamBuilderChains(source->m_definitionCurves) > 0)
                SetDefinitionCurves(localSection(source->m_definitionCurves));
            m_definitionProjectionDirection->SetType(source->m_definitionProjectionDirection->GetType());
            // The direction is asked for and mapped just for type 2, the type that uses a vector.
            if (source->m_definitionProjectionDirection->GetType() == 2)
                m_definitionProjectionDirection->SetDirection(local(source->m_definitionProjectionDirection->GetDirection()));
            for (tag_t plane : SeamBuilderPlanes(source, source->m_definitionPlaneList))
                AddPlaneToList(m_definitionPlaneList, local(plane));
            break;
        }
        case JA_SEAM_BUILDER_DefinitionMethods_EquallySpaced:
            if (SeamBuilderChains(source->m_definitionEquallySpacedCurve1) > 0)
                SetDefinitionEquallySpacedCurve1(localSection(source->m_definitionEquallySpacedCurve1));
            if (SeamBuilderChains(source->m_definitionEquallySpacedCurve2) > 0)
                SetDefinitionEquallySpacedCurve2(localSection(source->m_definitionEquallySpacedCurve2));
            SetDefinitionEquallySpacedNumber(localExp(source->m_definitionEquallySpacedNumber));
            for (tag_t plane : SeamBuilderPlanes(source, source->m_definitionEquallySpacedPlaneList))
                AddPlaneToList(m_definitionEquallySpacedPlaneList, local(plane));
            break;
        case JA_SEAM_BUILDER_DefinitionMethods_Rectangular:
            SetDefinitionRectangularCorner(local(source->m_definitionRectangularCorner));
            SetDefinitionRectangularPlane(local(source->m_definitionRectangularPlane));
            SetDefinitionRectangularLengthDirection(local(source->m_definitionRectangularLengthDirection));
            SetDefinitionRectangularLength(localExp(source->m_definitionRectangularLength));
            SetDefinitionRectangularWidth(localExp(source->m_definitionRectangularWidth));
            SetStaggerShiftAlongMethod(source->m_staggerShiftAlongMethod);
            for (EXP_expression* e : source->AskStaggerDistances())
                m_staggerDistanceList->Append(OM_ask_object_tag(localExp(e)));
            break;
        default: SeamBuilderRaise(__LINE__, "Invalid definition method.");
    }
    // Inputs still null after the copy are filled now, including those of the methods the source
    // does not use.
    CreateDefaults(work);
}

// --- after creation ----------------------------------------------------------------------------

void SeamBuilder::PostCreate(FEATURE_RECORD* record) {
    // The update comes first so that the new seam has been computed before its curves are asked
    // for below.
    UPDATE_do_update();
    auto* seam = record ? dynamic_cast<Seam*>(FREC_ask_parms_of_frec(record)) : nullptr;
    if (!seam) return;
    std::vector<tag_t> all;
    seam->GetAllCurves(all);
    const tag_t weld = OM_ask_object_tag(reinterpret_cast<OM::Object*>(m_weldingCharacteristics));
    // Just these two types hand their curves to the sub-systems feature. For other types the
    // feature is still made or edited, but no seam curves are added to it here.
    const bool splits = seam->GetType() == Seam::Scantling || seam->GetType() == Seam::Intersection;
    for (int i = 0; i < seam->GetShipStructureLength(); ++i) {
        const tag_t tag = seam->GetShipStructureElement(i);
        if (!tag) continue;
        const tag_t entity = BDU::AskZanEidOfTaggedObject(tag);
        // True when the stored tag stands for another entity and that entity is a solid body. It
        // decides below whether weld characteristics are applied and how the curves are asked for.
        const bool wasBody = entity != tag && SeamBuilderIsSolidBody(entity);
        if (wasBody && !all.empty() && weld) BDU::ApplyWeldCharacteristics(weld, all);

        // The parent system gets its sub-systems feature, behind the seam,
        // holding this structure's seam curves.
        FEATURE_RECORD* parent = entity ? FREC_ask_frec_of_object(entity) : nullptr;
        // Structures without a feature, or whose feature is not a basic design one, have no parent
        // system to divide and are skipped.
        if (!parent || !dynamic_cast<Ship::BasicDesign::FeatureParms*>(FREC_ask_parms_of_frec(parent))) continue;
        FEATURE_RECORD* existing = Ship::BasicDesign::SubSystems::GetSubSystemsOfParent(parent);
        if (existing)
            if (auto* subSystems = dynamic_cast<Ship::BasicDesign::SubSystems*>(FREC_ask_parms_of_frec(existing)))
                subSystems->ReorderIfNecessary(record, true);
        // An existing sub-systems feature is opened for editing; when there is none, the null
        // record makes the builder create a new one.
        SubSystemsBuilder* builder = SubSystemsBuilderFactory::object(ask_cm_part(), existing);
        builder->SetParentSystem(parent);
        auto* parentParms = static_cast<Ship::BasicDesign::FeatureParms*>(FREC_ask_parms_of_frec(parent));
        // The sub-systems take the tolerances of the parent system, so both are worked out to the
        // same accuracy.
        builder->SetDistanceTolerance(parentParms->GetDistanceTolerance());
        builder->SetAngleTolerance(parentParms->GetAngleTolerance());
        if (splits) {
            std::vector<tag_t> curves;
            // For a solid body the curves are asked for without naming an entity; for other
            // structures just those belonging to this entity are wanted.
            seam->GetAllCurves(wasBody ? NULL_TAG : entity, curves);
            for (tag_t c : curves) builder->GetSeams()->Add(c);
        }
        FEATURE_RECORD* made = nullptr;
        const int code = builder->commit_feature(&made);
        // The builder is destroyed before the code is looked at, so a failed commit does not leave
        // it behind when the error is raised. Structures later in the loop are then not reached.
        JAX_destroy_builder(builder);
        if (code) ERROR_raise(kSeamBuilderSource, __LINE__, code, nullptr);
    }
}

}  // namespace BasicDesign
}  // namespace ShipJA
}  // namespace Vemo
