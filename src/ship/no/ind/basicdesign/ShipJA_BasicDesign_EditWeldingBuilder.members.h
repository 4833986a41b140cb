// Hand-written members of Vemo::ShipJA::BasicDesign::EditWeldingBuilder: gives
// picked seam curves, and the plate edges that the division along them
// produced, new weld characteristics. It makes no feature of its own.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "ship/no/ind/basicdesign/ship_basic_design_tools.h"
#include "vemo/selection.h"
namespace Vemo {
namespace WeldJA {
class CharacteristicsBuilder;
}  // namespace WeldJA
}  // namespace Vemo
#else
public:
    Vemo::SELECT_OBJECT_list* GetSeams() const { return m_seams; }
    Vemo::WeldJA::CharacteristicsBuilder* GetWeldCharacteristics() const { return m_weldCharacteristics; }
    char* ask_journal_class_name() const override;
    int validate_nothrow() override { return 0; }
    // Applies the characteristics to the curves and their edges (a joint
    // curve's feature instead of the curve), marks what changed and runs the
    // update; returns 0. A failure leaves the model as it was.
    tag_t commit() override;
#endif
