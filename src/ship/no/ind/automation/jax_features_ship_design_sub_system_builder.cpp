// Implementation functions of "Features.ShipDesign.SubSystemBuilder": one
// automation class for the sub-plate and sub-profile builders; a property
// the builder does not have answers no object.
#include "ship/no/ind/ShipJA_BasicDesign_SubPlateBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_SubProfileBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_SubSystemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_sub_system_builder_jam.h"

using Vemo::ShipJA::BasicDesign::SubPlateBuilder;
using Vemo::ShipJA::BasicDesign::SubProfileBuilder;
using Vemo::ShipJA::BasicDesign::SubSystemBuilder;

// Each function carries one property between the automation layer and the builder: getters write
// through the pointer argument, setters pass the value on, and the return is 0 in every case. The
// sub-system selection and the orientation members are reached through the common base class. The
// stock data and the offset belong to one derived class, so those getters first cast the object
// down, and a caller must test the pointer it receives, since the return code does not tell a
// missing property from a present one.
int JAX_SUB_SYSTEM_BUILDER_get_SubSystem(const SubSystemBuilder* object, Vemo::SELECT_OBJECT_list** value) {
    *value = object->GetSubSystem();
    return 0;
}

int JAX_SUB_SYSTEM_BUILDER_get_ProfileStockData(const SubSystemBuilder* object,
                                                Vemo::ShipJA::StiffenerStockBuilder** value) {
    // The cast serves as the type test: an object that is not a SubProfileBuilder gives null here,
    // and the getter then answers nullptr instead of calling through the wrong type.
    auto* profile = dynamic_cast<const SubProfileBuilder*>(object);
    *value = profile ? profile->GetProfileStockData() : nullptr;
    return 0;
}

int JAX_SUB_SYSTEM_BUILDER_get_PlateStockData(const SubSystemBuilder* object, Vemo::ShipJA::PlateStockBuilder** value) {
    // Counterpart of the profile getter: only a SubPlateBuilder gets past the cast.
    auto* plate = dynamic_cast<const SubPlateBuilder*>(object);
    *value = plate ? plate->GetPlateStockData() : nullptr;
    return 0;
}

int JAX_SUB_SYSTEM_BUILDER_get_PillarStockData(const SubSystemBuilder* object,
                                               Vemo::ShipJA::SteelFeatureSpreadsheetBuilder** value) {
    // Pillar stock has no builder class of its own here. It is the spreadsheet stock data of the
    // same SubProfileBuilder that answers ProfileStockData.
    auto* profile = dynamic_cast<const SubProfileBuilder*>(object);
    *value = profile ? profile->GetSpreadsheetStockData() : nullptr;
    return 0;
}

int JAX_SUB_SYSTEM_BUILDER_get_Offset(const SubSystemBuilder* object, Vemo::EXP_expression** value) {
    // The offset is read from plate builders only, so a profile builder answers nullptr.
    auto* plate = dynamic_cast<const SubPlateBuilder*>(object);
    *value = plate ? plate->GetOffset() : nullptr;
    return 0;
}

int JAX_SUB_SYSTEM_BUILDER_get_OrientationMethod(const SubSystemBuilder* object, int* value) {
    *value = object->GetOrientationMethod();
    return 0;
}

int JAX_SUB_SYSTEM_BUILDER_set_OrientationMethod(SubSystemBuilder* object, int value) {
    // The method travels as a plain int. The cast does not check the range, so the caller must
    // pass a value of the enumeration.
    object->SetOrientationMethod(static_cast<JA_STIFFENER_SYSTEM_BUILDER_OrientationMethods>(value));
    return 0;
}

int JAX_SUB_SYSTEM_BUILDER_get_OrientationVector(const SubSystemBuilder* object, tag_t* value) {
    *value = object->GetOrientationVector();
    return 0;
}

int JAX_SUB_SYSTEM_BUILDER_set_OrientationVector(SubSystemBuilder* object, tag_t value) {
    object->SetOrientationVector(value);
    return 0;
}

int JAX_SUB_SYSTEM_BUILDER_get_OrientationAngle(const SubSystemBuilder* object, Vemo::EXP_expression** value) {
    *value = object->GetOrientationAngle();
    return 0;
}
