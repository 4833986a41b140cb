// Hand-written members of Vemo::Ship::SplitFeatureSetParms: the feature set
// that gathers the trim and tool features of one split. The set in the part
// that was split remembers the unique identifier of the part made as the
// split's other half, so that the split can be taken back.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/feature.h"
#else
public:
    // Deleting a split set deletes the features of the split with it.
    bool allow_delete_members(Vemo::FEATURE_RECORD*) const override { return true; }
#endif
