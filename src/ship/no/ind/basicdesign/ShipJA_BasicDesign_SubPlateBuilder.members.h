// Hand-written members of Vemo::ShipJA::BasicDesign::SubPlateBuilder: the own
// offset and plate stock of one sub-plate.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "ship/no/ind/ShipJA_BasicDesign_SubSystemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_PlateStockBuilder_SchemaRegistrant.h"
#include "vemo/exp.h"
namespace Vemo {
namespace Ship {
namespace BasicDesign {
class PlateSystem;
}
}  // namespace Ship
}  // namespace Vemo
#else
public:
    // Drops the own stock (logged for deletion), so that the piece follows
    // the parent's.
    void DropPlateStockData();
    // Drops the own offset (logged for deletion).
    void DropOffset();
    // Shows a piece that has no stock or offset of its own with the
    // parent's: a copy of the parent's stock (nothing owns it) under a new
    // plate-stock builder, and a new expression of the parent's offset value.
    // Both are this builder's: the piece takes them only when the commit
    // finds them changed, and they go with the builder otherwise.
    void ShowParentStockAndOffset(const Vemo::Ship::BasicDesign::PlateSystem* parent);
#endif
