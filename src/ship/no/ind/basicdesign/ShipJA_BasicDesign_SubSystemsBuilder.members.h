// Hand-written members of Vemo::ShipJA::BasicDesign::SubSystemsBuilder: the
// builder of a sub-systems feature, with one piece builder per sub-plate or
// sub-profile.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "ship/no/ind/ShipJA_BasicDesign_FeatureParmsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_SubPlateBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_SubProfileBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_SubSystems_SchemaRegistrant.h"
#include "vemo/jam_list.h"
#include "vemo/selection.h"
#else
public:
    char* ask_journal_class_name() const override;
    int GetFeatureParmsClass(int) const override;
    Vemo::SELECT_OBJECT_list* GetSeams() const { return m_seams; }
    // Kind of the pieces last loaded: 0 plate, 1 profile, 2 pillar.
    int AskSystemType() const { return m_systemType; }
#endif
