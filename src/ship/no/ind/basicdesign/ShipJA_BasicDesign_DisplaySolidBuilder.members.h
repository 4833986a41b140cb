// Hand-written members of Vemo::ShipJA::BasicDesign::DisplaySolidBuilder:
// shows the solid bodies that basic-design structures keep beside the model
// as preview bodies. It makes no feature of its own.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "ship/no/ind/basicdesign/ship_basic_design_tools.h"
#include "vemo/selection.h"
namespace Vemo {
namespace ShipJA {
namespace BasicDesign {
class DisplaySolidBuilder;
}  // namespace BasicDesign
}  // namespace ShipJA
}  // namespace Vemo
// The automation reads the builder's selection as it is.
int JAX_DISPLAY_SOLID_BUILDER_get_ShipStructure(const Vemo::ShipJA::BasicDesign::DisplaySolidBuilder*,
                                                Vemo::SELECT_OBJECT_list**);
#else
    friend int ::JAX_DISPLAY_SOLID_BUILDER_get_ShipStructure(const Vemo::ShipJA::BasicDesign::DisplaySolidBuilder*,
                                                             Vemo::SELECT_OBJECT_list**);

public:
    char* ask_journal_class_name() const override;
    int validate_nothrow() override { return 0; }
    // Shows each picked structure's solids as one preview body in the
    // colour of the structure's output; structures without solids are
    // updated first. Returns 0.
    tag_t commit() override;
#endif
