// Implementation functions of "Features.ShipDesign.ShipFeatureConverter".
#include "ship/no/ind/ShipJA_ShipFeatureConverter_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_ship_feature_converter_jam.h"

using Vemo::ShipJA::ShipFeatureConverter;

// Lets automation choose the part scope of the feature converter and read its two feature counts.
int JAX_SHIP_FEATURE_CONVERTER_get_Scope(const ShipFeatureConverter* object, int* scope) {
    *scope = static_cast<int>(object->GetScope());
    return 0;
}

int JAX_SHIP_FEATURE_CONVERTER_set_Scope(ShipFeatureConverter* object, int scope) {
    object->SetScope(static_cast<JA_SHIP_FEATURE_CONVERTER_PartScope>(scope));
    return 0;
}

// The counts are read-only here: they have no setters, and the converter supplies them.
int JAX_SHIP_FEATURE_CONVERTER_get_NumCandidateFeatures(const ShipFeatureConverter* object, int* numcandidatefeatures) {
    *numcandidatefeatures = object->GetNumCandidateFeatures();
    return 0;
}

// Counts converted features, as opposed to candidates. The two are read by separate calls, so they
// are not a single snapshot.
int JAX_SHIP_FEATURE_CONVERTER_get_NumConvertedFeatures(const ShipFeatureConverter* object, int* numconvertedfeatures) {
    *numconvertedfeatures = object->GetNumConvertedFeatures();
    return 0;
}
