// Reducing a list of bodies to those that matter: by layer, by the body role
// "MK_TYPE" ("DesignBody", "ManufacturingBody"), by a feature's place in the
// history, and to one body per part.
//
// Flags: 1 skip bodies on layer 257; 2 keep each part's earliest-made body
// (with its occurrences); 4 and 8 the role filter (both: drop other roles;
// 4 alone: drop manufacturing bodies; 8 alone: keep only manufacturing
// bodies); 16 no role filter, and keep each part's manufacturing bodies when
// it has any.
#pragma once
#include <map>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/feature.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {

// The reduced list, grouped by owning part in ascending part-tag order; with
// flags 0 a copy of the input. `reserved` is not used. Bodies of the record's
// own part that its history made after the record are dropped.
KEELFORM_EXPORT std::vector<tag_t> ReduceBodyVector(int reserved, int flags, FEATURE_RECORD* record,
                                                    const std::vector<tag_t>& bodies);

}  // namespace Ship
}  // namespace Vemo

// The steps of the reduction.
KEELFORM_EXPORT std::map<tag_t, std::vector<tag_t>> SHIP_UTILS_group_bodies_by_part(int flags, FEATURE_RECORD* record,
                                                                   const std::vector<tag_t>& bodies);
KEELFORM_EXPORT void SHIP_UTILS_prefer_manufacturing_bodies(std::vector<tag_t>& group);
KEELFORM_EXPORT void SHIP_UTILS_keep_earliest_body(std::vector<tag_t>& group);
void SHIP_UTILS_keep_occurrences_of_body(std::vector<tag_t>& group, tag_t chosen);
