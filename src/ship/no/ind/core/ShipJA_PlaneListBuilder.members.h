// Hand-written members of Vemo::ShipJA::PlaneListBuilder: one row of a
// basic-design builder's list of planes.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "ship/no/ind/ShipJA_FeatureParmsBuilder_SchemaRegistrant.h"
#else
public:
    char* ask_journal_class_name() const override;
    // The row's plane, or no plane when the plane has been deleted: the row
    // keeps it as a one-way reference, which deleting the plane does not
    // clear.
    tag_t AskLivePlane() const;
#endif
