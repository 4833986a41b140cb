// Hand-written members of Vemo::ShipJA::BasicDesign::EdgeReinforcementBuilder:
// creates and edits edge reinforcements, one feature per loop of the edge
// section, each made from a clone of the builder.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "ship/no/ind/ShipJA_BasicDesign_ProfileSystemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_StiffenerStockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_EdgeReinforcement_SchemaRegistrant.h"
namespace Vemo {
namespace WeldJA {
class CharacteristicsBuilder;
}  // namespace WeldJA
}  // namespace Vemo
#else
public:
    char* ask_journal_class_name() const override;
    int GetFeatureParmsClass(int index) const override;
    // Minus the number of loops of the edges: one feature per loop.
    int GetNumberOfDesignElements() const override;
    // The part of the prototype of the first object the edges refer to.
    tag_t GetDesignElement(int index) const override;
    // The weld data go to the new record, then to its children.
    void PostCreate(Vemo::FEATURE_RECORD* record) override;
    // After creating, the stock's library choice starts afresh.
    void PostProcess() override;
    // Takes the lent stock back from the preview's temporary feature.
    void PostCreatePreview(Vemo::Ship::BasicDesign::ProfileSystem* parms) override;
    // The stock builder and the weld builder go with the builder (a clone's
    // weld builder stays with its source).
    void cascade_destroy() override;

    tag_t WeldTag() const;
    // The sub-builders the automation properties give.
    Vemo::ShipJA::StiffenerStockBuilder* AskStockData() const { return m_stockData; }
    Vemo::WeldJA::CharacteristicsBuilder* AskWeld() const { return m_weld; }

private:
    bool m_sharesSourceWeld = false;
#endif
