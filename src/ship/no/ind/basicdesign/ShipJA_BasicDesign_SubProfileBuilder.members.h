// Hand-written members of Vemo::ShipJA::BasicDesign::SubProfileBuilder: the
// own stock and orientation of one sub-profile.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "ship/no/ind/ShipJA_BasicDesign_SubSystemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelFeatureSpreadsheetBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_StiffenerStockBuilder_SchemaRegistrant.h"
#include "vemo/exp.h"
#else
public:
    JA_STIFFENER_SYSTEM_BUILDER_OrientationMethods GetOrientationMethod() const override {
        return static_cast<JA_STIFFENER_SYSTEM_BUILDER_OrientationMethods>(m_orientationMethod);
    }
    void SetOrientationMethod(JA_STIFFENER_SYSTEM_BUILDER_OrientationMethods method) override { SetMethod(method); }
    tag_t GetOrientationVector() const override { return m_orientationVector; }
    void SetOrientationVector(tag_t vector) override { SetVector(vector); }
    Vemo::EXP_expression* GetOrientationAngle() const override { return m_orientationAngle; }
    // Drop the own profile stock builder (logged for deletion): the piece
    // follows its parent's stock.
    void DropProfileStockData();
#endif
