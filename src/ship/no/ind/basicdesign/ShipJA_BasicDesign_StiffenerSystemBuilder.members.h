// Hand-written members of Vemo::ShipJA::BasicDesign::StiffenerSystemBuilder:
// stiffener systems defined by curves, planes, offsets from a reference
// plane or points on one or more ship structures, split into one feature per
// definition element and structure, each made from a clone in the part of
// its structure.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "ship/no/ind/ShipJA_BasicDesign_PlanePairBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_ProfileSystemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_StiffenerStockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_StiffenerSystem_SchemaRegistrant.h"
#include "vemo/jam_list.h"
#include "vemo/projection.h"
#include "vemo/selection.h"
#else
public:
    char* ask_journal_class_name() const override;
    int GetFeatureParmsClass(int index) const override;
    // Minus the definition elements per structure times the structures; 0
    // without a structure list.
    int GetNumberOfDesignElements() const override;
    // The part of the structure feature `index` belongs to.
    tag_t GetDesignElement(int index) const override;
    int GetWeldType() const override { return 62; }
    void PostCreate(Vemo::FEATURE_RECORD* record) override;
    void PostProcess() override;
    void PostCreatePreview(Vemo::Ship::BasicDesign::ProfileSystem* parms) override;
    Vemo::Ship::BasicDesign::ProfileSystem* CreateFeatureParms() override;

    // The picked planes, then the plane of each valid plane-list item.
    void AskSelectedPlanes(std::vector<tag_t>& planes) const;
    // Definition elements of one structure, by type.
    int AskElementsPerStructure() const;
    // The automation method "CreatePlanePairBuilder": a new item of the
    // builder's part, on no list yet.
    Vemo::ShipJA::BasicDesign::PlanePairBuilder* CreatePlanePairBuilder();

    // What automation reads (the setters are the builder's own).
    Vemo::ShipJA::StiffenerStockBuilder* AskStockData() const { return m_stockData; }
    Vemo::EXP_expression* AskOffsetDistance() const { return m_offsetDistance; }
    Vemo::EXP_expression* AskOffsetSpacing() const { return m_offsetSpacing; }
    Vemo::EXP_expression* AskOffsetDistanceStart() const { return m_offsetDistanceStart; }
    Vemo::EXP_expression* AskOffsetSpacingStart() const { return m_offsetSpacingStart; }
    Vemo::EXP_expression* AskOffsetDistanceEnd() const { return m_offsetDistanceEnd; }
    Vemo::EXP_expression* AskOffsetSpacingEnd() const { return m_offsetSpacingEnd; }
    Vemo::EXP_expression* AskOrientationAngle() const { return m_orientationAngle; }
    Vemo::WeldJA::CharacteristicsBuilder* AskWeld() const { return m_weld; }

private:
    // The empty selections and lists of a new builder, in the part.
    void CreateLists(Vemo::PART_part* owner);
    // Fills the sub-objects and defaults still missing.
    void CreateDefaults();
    // A clone shares the weld builder and the orientation angle with its
    // source.
    bool m_sharesSourceObjects = false;
#endif
