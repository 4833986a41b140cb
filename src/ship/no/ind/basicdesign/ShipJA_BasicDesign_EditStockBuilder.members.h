// Hand-written members of Vemo::ShipJA::BasicDesign::EditStockBuilder: gives
// structures that exist a new stock in one step (plate systems and sub-plates
// a plate stock and offset, profile systems and sub-profiles a stiffener
// stock or pillar section). It makes no feature of its own.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "ship/no/ind/ShipJA_PlateStockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelFeatureSpreadsheetBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_StiffenerStockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_tools.h"
#include "vemo/selection.h"
namespace Vemo {
namespace Ship {
namespace BasicDesign {
class FeatureParms;
}  // namespace BasicDesign
}  // namespace Ship
namespace ShipJA {
namespace BasicDesign {
class EditStockBuilder;
}  // namespace BasicDesign
}  // namespace ShipJA
}  // namespace Vemo
// The automation reads the builder's stiffener-stock sub-builder as it is.
int JAX_EDIT_STOCK_BUILDER_get_StiffenerStock(const Vemo::ShipJA::BasicDesign::EditStockBuilder*,
                                              Vemo::ShipJA::StiffenerStockBuilder**);
#else
    friend int ::JAX_EDIT_STOCK_BUILDER_get_StiffenerStock(const Vemo::ShipJA::BasicDesign::EditStockBuilder*,
                                                           Vemo::ShipJA::StiffenerStockBuilder**);

public:
    Vemo::SELECT_OBJECT_list* GetShipStructure() const { return m_shipStructure; }
    Vemo::EXP_expression* GetOffset() const { return m_offset; }

    char* ask_journal_class_name() const override;
    int validate_nothrow() override { return 0; }
    // Gives every structure that made a selected object the builder's stock;
    // runs the update and returns 0. A failure is raised after the work
    // part was put back.
    tag_t commit() override;

    // Plate for plate systems and sub-plates; stiffener, edge reinforcement
    // or pillar for profile systems of those kinds and for sub-profiles
    // whose own system is one; none otherwise.
    static Vemo::Ship::BasicDesign::Utils::Ship_Structure_types_t AskParmsShipStructureType(
        Vemo::Ship::BasicDesign::FeatureParms* parms);
    // The kind of the structure that made the entity.
    static Vemo::Ship::BasicDesign::Utils::Ship_Structure_types_t AskObjectShipStructureType(tag_t object);

    // Loads the structure's current stock into the builder (for the dialog).
    void UpdateStockInformationFromParms(Vemo::Ship::BasicDesign::FeatureParms* parms);
    // The same for the structure that made the object, as a journal picks it:
    // a journal that then changes one field keeps the others. Raises
    // kNoStructureOfObject when no basic-design structure made the object.
    void LoadStockOfObject(tag_t object);
    enum { kNoStructureOfObject = 3686741 };
    void UpdatePlateStockToBuilder(Vemo::Ship::PlateStock* stock, Vemo::EXP_expression* offset);
    void UpdateStiffenerStockToBuilder(Vemo::Ship::StiffenerStock* stock);
    void UpdateSpreadSheetStockToBuilder(tag_t spreadsheetFeature);

private:
    void EditPlateSystem(Vemo::Ship::BasicDesign::FeatureParms* parms);
    void EditSubPlate(Vemo::Ship::BasicDesign::FeatureParms* parms);
    void EditProfileSystem(Vemo::Ship::BasicDesign::FeatureParms* parms);
    void EditSubProfile(Vemo::Ship::BasicDesign::FeatureParms* parms);
    Vemo::PART_part* OwningPart() const;
    // The builder's own plate stock; raises when it has none.
    Vemo::Ship::PlateStock* BuilderPlateStock() const;
#endif
