// Hand-written members of Vemo::ShipJA::BasicDesign::PointPairBuilder: one item of
// a profile-system builder's list of pairs, turned into the feature's
// PointPair when both of its tags are set.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/builder.h"
#else
public:
    char* ask_journal_class_name() const override;
#endif
