// Labelling entities of features that keep a label table: for each face or
// edge reference of a record whose label still stands for living entities,
// the reference's tag and a new tag set of those entities.
#pragma once
#include <utility>
#include <vector>

#include "vemo/feature.h"

namespace Vemo {
namespace Ship {

// Face references first, then edge references (whose label indexes are used
// when 0 or negative, by their absolute value), each in the record's order.
void CollectLabelPairs(FEATURE_RECORD* record, std::vector<std::pair<tag_t, OM::TagSet*>>& pairs);

}  // namespace Ship
}  // namespace Vemo
