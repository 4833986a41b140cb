// What the split and its removal share: body kinds, occurrences, split sets
// and the names of split copies.
#include "ship/no/ind/plates/ShipJA_SplitProfilePlateUtils.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "ship/no/ind/core/ship_body_classification.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "vemo/commit_services.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/pdm.h"
#include "vemo/sm.h"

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

namespace {

// A managed split part name: the source's item gets a new number from the
// collaborative-design utilities, the number a revision of its own, and the
// file type and name of the source go along.
int AskNewManagedSplitPartName(const char* source, std::size_t capacity, char* out) {
    std::string item, revision, type, name;
    if (ZANMGR_decode_part_filename(source, &item, &revision, &type, &name)) return SPLIT_ERR_FAILED;
    CPD::ICPDUtils* cpd = Vemo::Ship::CpdUtils(__FILE__);
    if (!cpd) return SPLIT_ERR_FAILED;
    std::string number;
    try {
        number = cpd->AskNewPartNumber(item.c_str()).str();
    } catch (Error::Exception& e) {
        if (ERROR_should_be_reraised(e.askCode(), e.askKind())) throw;
        e.Acknowledge();
        return SPLIT_ERR_FAILED;
    }
    std::string itemType, newRevision;
    if (ZANMGR_ask_part_tag(item.c_str(), &itemType) ||
        ZANMGR_assign_part_rev(number.c_str(), itemType.c_str(), &newRevision))
        return SPLIT_ERR_FAILED;
    char* managed = nullptr;
    if (ZANMGR_encode_part_filename(number.c_str(), newRevision.c_str(), type.c_str(), name.c_str(), &managed))
        return SPLIT_ERR_FAILED;
    const std::string made = managed;
    SM_free(managed);
    if (made.size() + 1 > capacity) return SPLIT_ERR_FAILED;
    std::memcpy(out, made.c_str(), made.size() + 1);
    return 0;
}

}  // namespace

int AskNewSplitPartName(const char* sourceFileName, std::size_t capacity, char* out) {
    if (!out || capacity < 1) return SPLIT_ERR_FAILED;
    out[0] = '\0';
    if (!sourceFileName || !*sourceFileName) return SPLIT_ERR_FAILED;
    if (ZANMGR_is_active()) return AskNewManagedSplitPartName(sourceFileName, capacity, out);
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
