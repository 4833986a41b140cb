// Sketch features: a feature record that owns a sketch, so that code given
// the feature can reach the sketch's geometry.
#pragma once
#include "vemo/feature.h"

// Makes the record the sketch's feature (replacing an earlier one); both
// must be of one part. Stored with the part.
void SKETCH_set_feature(tag_t sketch, FEATURE_RECORD* record);
// The sketch of a sketch feature, or the sketch itself when given one;
// NULL_TAG for a record without a sketch and for other tags.
tag_t SKETCH_ask_sketch_of_feature(tag_t feature);
FEATURE_RECORD* SKETCH_ask_feature(tag_t sketch);
