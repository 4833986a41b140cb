// Hand-written members of Vemo::ShipJA::BasicDesign::DeckBuilder: creates and
// edits decks on a mould sheet, on planes (one deck per plane) or cambered
// between the hull's sides.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "ship/no/ind/ShipJA_BasicDesign_PlateSystemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_Deck_SchemaRegistrant.h"
#include "vemo/exp.h"
#include "vemo/jam_list.h"
#include "vemo/selection.h"

#else
public:
    char* ask_journal_class_name() const override;
    int GetFeatureParmsClass(int index) const override;
    // One deck per plane picked; one for the other types.
    int GetNumberOfDesignElements() const override;
    Vemo::UString GetDesignElementName() const override { return "Deck"; }
    void UpdateTargetBodies(bool force) override;
    bool GetMoldFaceInfo(Vemo::Math::Point3* point, Vemo::Math::Vector3* normal, bool* replaced) const override;
    // The camber heights the automation layer edits in place.
    Vemo::EXP_expression* AskCenterHeight() const { return m_centerHeight; }
    Vemo::EXP_expression* AskCamberHeight() const { return m_camberHeight; }
    Vemo::EXP_expression* AskCamberOffset() const { return m_camberOffset; }
    // 0 or the code of the first failed check of the planes; never raises.
    int ValidateSelectedPlanes() const;

private:
    // The builder's empty selections in its part.
    void CreateSelections();
    std::vector<tag_t> AskSelectedPlanes() const;
    bool IsCamber() const;
#endif
