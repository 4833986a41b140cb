// Hand-written members of Vemo::Ship::BodyRef: telling the features that share
// a body when the host updates the body reference.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/feature_body.h"
#else
public:
    Vemo::OM::UpdateResult update() override;
#endif
