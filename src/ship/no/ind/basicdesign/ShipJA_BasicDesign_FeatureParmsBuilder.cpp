// The basic-design builder base: tolerances with their checks, conversion
// and cloning, the part attribute of design elements, the weld kind and the
// builder's lists of planes.
#include "ship/no/ind/ShipJA_BasicDesign_FeatureParmsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_PlaneListBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_FeatureParms_SchemaRegistrant.h"
#include "vemo/error.h"
#include "vemo/known_errors.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/om.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace ShipJA {
namespace BasicDesign {

namespace {

// Holds what basic-design builders share, a distance and an angle tolerance, and carries both
// between builder, feature parameters and clones. Initialisation starts from the modelling
// tolerances and lets the parameters of an existing record replace them. The plane-list methods
// work as a pair: an item is filled and marked valid when it is added, and only an item so marked
// gives its plane back.
const char kBuilderBaseSource[] = "src/ship/no/ind/ShipJA_BasicDesign_FeatureParmsBuilder";
const int kDefaultWeldType = 66;

// The null test comes first because a dynamic_cast of null also yields null, and a missing object
// would then be reported as one of the wrong class. The caller passes its own line, so the error
// points at the conversion that failed and not at this helper.
Ship::BasicDesign::FeatureParms* BasicDesignParms(Ship::FeatureParms* parms, int line) {
    if (!parms) ERROR_raise(kBuilderBaseSource, line, MODL_ERR_BAD_INPUT, "Ship BasicDesign Feature parms are NULL.");
    auto* bd = dynamic_cast<Ship::BasicDesign::FeatureParms*>(parms);
    if (!bd) ERROR_raise(kBuilderBaseSource, line, MODL_ERR_BAD_INPUT, "Parms are not for a Ship BasicDesign Feature.");
    return bd;
}

}  // namespace

void FeatureParmsBuilder::init_object(CM_part* part, FEATURE_RECORD* record) {
    ShipJA::FeatureParmsBuilder::init_object(part, record);
    // The defaults have to be in place before the conversion below, which overwrites them with the
    // values stored in the record.
    SetDistanceTolerance(MODL_ask_distance_tolerance());
    SetAngleTolerance(MODL_ask_angle_tolerance());
    // Derived builders convert from their own initialisation, once their
    // sub-objects exist, so that the chain runs once.
    if (record && GetFeatureParmsClass(0) == Ship::BasicDesign::FeatureParms::ThisClassId)
        ConvertParmsToBuilderData(static_cast<Ship::FeatureParms*>(FREC_ask_parms_of_frec(record)));
}

void FeatureParmsBuilder::ImplementValidateBuilderData() {
    // Zero is accepted and only a negative value raises: 0 passes, -0.001 does not.
    if (m_distanceTolerance < 0)
        ERROR_raise(kBuilderBaseSource, __LINE__, MODL_ERR_DISTANCE_TOLERANCE, "Distance tolerance less than zero.");
    if (m_angleTolerance < 0)
        ERROR_raise(kBuilderBaseSource, __LINE__, MODL_ERR_ANGLE_TOLERANCE, "Angle tolerance less than zero.");
}

void FeatureParmsBuilder::ImplementConvertBuilderDataToParms(int, Ship::FeatureParms* parms) {
    Ship::BasicDesign::FeatureParms* bd = BasicDesignParms(parms, __LINE__);
    bd->SetDistanceTolerance(m_distanceTolerance);
    bd->SetAngleTolerance(m_angleTolerance);
}

void FeatureParmsBuilder::ImplementConvertParmsToBuilderData(Ship::FeatureParms* parms) {
    Ship::BasicDesign::FeatureParms* bd = BasicDesignParms(parms, __LINE__);
    SetDistanceTolerance(bd->GetDistanceTolerance());
    SetAngleTolerance(bd->GetAngleTolerance());
}

// Copies the two tolerances only; derived builders copy their own inputs in their overrides. The
// index plays no part, since the tolerances do not differ between elements.
void FeatureParmsBuilder::ImplementCloneBuilder(int, ShipJA::FeatureParmsBuilder* source) {
    auto* from = dynamic_cast<FeatureParmsBuilder*>(source);
    if (!from) ERROR_raise(kBuilderBaseSource, __LINE__, MODL_ERR_BAD_INPUT, "Wrong builder passed to CloneBuilder");
    SetDistanceTolerance(from->m_distanceTolerance);
    SetAngleTolerance(from->m_angleTolerance);
}

int FeatureParmsBuilder::GetWeldType() const { return kDefaultWeldType; }

void FeatureParmsBuilder::PreApply() {}

char* FeatureParmsBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.FeatureParmsBuilder");
}

// Answers true for whatever index is asked and leaves the value argument untouched.
bool FeatureParmsBuilder::PartAttribute(int, UString& title, UString&) const {
    title = UString("Basic Design");
    return true;
}

// An index equal to the count is already outside: with three items, 0 to 2 are looked up and 3
// gives NULL_TAG. The cast yields null for an item of another class, so such an item gives
// NULL_TAG too.
tag_t FeatureParmsBuilder::GetPlaneFromList(const UICOMPJA_list* list, int index) const {
    if (!list || index < 0 || index >= list->GetCount()) return NULL_TAG;
    auto* item = dynamic_cast<PlaneListBuilder*>(OM::TAG_ask_pointer_of_tag(list->GetItem(index)));
    return item && item->GetValid() ? item->AskLivePlane() : NULL_TAG;
}

PlaneListBuilder* FeatureParmsBuilder::CreatePlaneForList() {
    return PlaneListBuilderFactory::Create(ask_owning_part(), this);
}

void FeatureParmsBuilder::AddPlaneToList(UICOMPJA_list* list, tag_t plane) {
    if (!list || plane == NULL_TAG) return;
    PlaneListBuilder* item = CreatePlaneForList();
    item->SetPlane(plane);
    // Without this mark GetPlaneFromList would answer NULL_TAG for the item, even though its plane
    // is set.
    item->SetValid(true);
    list->Append(item->ask_tag());
}

}  // namespace BasicDesign
}  // namespace ShipJA
}  // namespace Vemo
