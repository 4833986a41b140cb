// Hand-written members of Vemo::ShipJA::BasicDesign::SubPlateBuilder: the own
// offset and plate stock of one sub-plate.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "ship/no/ind/ShipJA_BasicDesign_SubSystemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_PlateStockBuilder_SchemaRegistrant.h"
#include "vemo/exp.h"
#else
public:
    // Drops the own stock (logged for deletion), so that the piece follows
    // the parent's.
    void DropPlateStockData();
    // Drops the own offset (logged for deletion).
    void DropOffset();
#endif
