// What the split and its removal share: body kinds, occurrences, split sets
// and the names of split copies.
#include "ship/no/ind/plates/ShipJA_SplitProfilePlateUtils.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "ship/no/ind/core/ship_body_classification.h"
#include "vemo/feature.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"

namespace Vemo {
namespace ShipJA {

const char* const kSplitSetMetaType = "SHIP_SPLIT_FSET";
const char* const kSplitMarkerTitle = "TempSolidBodyAttriName";
const char* const kSplitMarkerValue = "TempSolidBodyAttriValue";

namespace {
// "VUZ_TYPE" only: a split looks at what the body says it is.
const int kByVuzType = 2;
const int kByVuzTypeOrPlate = 4;
const int kLastNumber = 999;
}  // namespace

bool IsProfileSolidBody(tag_t body) { return body && Ship::IsAnOrvoStiffener(body, kByVuzType); }
bool IsPlateSolidBody(tag_t body) { return body && Ship::IsAnOrvoPlate(body, kByVuzTypeOrPlate); }

tag_t AskParantPartOcc(tag_t occurrence) {
    return occurrence && OCC_is_occurrence(occurrence) ? OCC_ask_part_occ(occurrence) : NULL_TAG;
}

tag_t AskProtoTypeOfOcc(tag_t occurrence) {
    return occurrence && OCC_is_occurrence(occurrence) ? OCC_ask_prototype(occurrence) : occurrence;
}

int AskNewSplitPartName(const char* sourceFileName, std::size_t capacity, char* out) {
    if (!out || capacity < 1) return SPLIT_ERR_FAILED;
    out[0] = '\0';
    if (!sourceFileName || !*sourceFileName) return SPLIT_ERR_FAILED;
    const std::string source = sourceFileName;
    // The extension's "." belongs to the file name, never to a folder.
    const std::size_t slash = source.find_last_of("/\\");
    const std::size_t dot = source.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return SPLIT_ERR_FAILED;
    const std::string stem = source.substr(0, dot), extension = source.substr(dot);
    for (int n = 1; n <= kLastNumber; ++n) {
        const std::string name = stem + "_split_" + std::to_string(n) + extension;
        if (PART_validate_part_for_creation(name.c_str()) != 0) continue;
        if (name.size() + 1 > capacity) return SPLIT_ERR_FAILED;
        std::memcpy(out, name.c_str(), name.size() + 1);
        return 0;
    }
    return SPLIT_ERR_FAILED;
}

bool IsSplitFeatureSet(const FEATURE_RECORD* record) {
    return record && FSET_frec_is_a_group(record) &&
           strcasecmp(FSET_ask_meta_type(record).utf8_str(), kSplitSetMetaType) == 0;
}

std::vector<FEATURE_RECORD*> AskSplitFeatureSets(PART_part* part) {
    std::vector<FEATURE_RECORD*> sets;
    if (!part) return sets;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
        if (IsSplitFeatureSet(r)) sets.push_back(r);
    return sets;
}

}  // namespace ShipJA
}  // namespace Vemo
