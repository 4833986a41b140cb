// Hand-written members of Vemo::ShipJA::PlaneListBuilder: one row of a
// basic-design builder's list of planes.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "ship/no/ind/ShipJA_FeatureParmsBuilder_SchemaRegistrant.h"
#else
public:
    char* ask_journal_class_name() const override;
#endif
