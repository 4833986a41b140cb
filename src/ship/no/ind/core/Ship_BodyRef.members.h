// Hand-written members of Vemo::Ship::BodyRef: telling the features that share
// a body when the host updates the body reference.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/feature_body.h"
#else
public:
    // The reference-manager type and subtype of body references; start-up maps
    // them to this class.
    static constexpr int kEntityType = 53;
    static constexpr int kEntitySubtype = 80;

    Vemo::OM::UpdateResult update() override;
#endif
