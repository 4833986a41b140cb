// The split of profiles and plates into two parts: what the split and its
// removal share about bodies, occurrences, split sets and the names of the
// parts a split makes.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

namespace Vemo {
class FEATURE_RECORD;
class PART_part;
namespace ShipJA {

// The split's one failure code: "Unable to perform split on the highlighted
// solid bodies."
enum { SPLIT_ERR_FAILED = 3685951 };

// The meta type of split feature sets, the format of their names and the
// title and value of the marker that finds a group's bodies in its copy.
extern KEELFORM_EXPORT const char* const kSplitSetMetaType;
extern KEELFORM_EXPORT const char* const kSplitMarkerTitle;
extern KEELFORM_EXPORT const char* const kSplitMarkerValue;

// A body is a profile (a stiffener) when its "VUZ_TYPE" is the profile
// identifier, a plate when it is the sheet identifier or "PLATE" (any letter
// case); false for no body.
KEELFORM_EXPORT bool IsProfileSolidBody(tag_t body);
KEELFORM_EXPORT bool IsPlateSolidBody(tag_t body);

// The part occurrence that owns an occurrence (0 for a tag that is no
// occurrence), and an occurrence's prototype (the tag itself otherwise).
KEELFORM_EXPORT tag_t AskParantPartOcc(tag_t occurrence);
KEELFORM_EXPORT tag_t AskProtoTypeOfOcc(tag_t occurrence);

// The file name of the next split copy of `sourceFileName` into `out`
// (cleared first, `capacity` bytes with the terminator): the name up to its
// last ".", "_split_", the first number from 1 to 999 whose name the host
// accepts for a new part, and the extension with its ".". 0, or
// SPLIT_ERR_FAILED for no name, a capacity below 1, a name without "." in
// its file name, no number accepted, or a name that does not fit (never
// cut: `out` stays empty).
KEELFORM_EXPORT int AskNewSplitPartName(const char* sourceFileName, std::size_t capacity, char* out);

// Whether the record is a split feature set (its meta type, any letter case).
KEELFORM_EXPORT bool IsSplitFeatureSet(const FEATURE_RECORD* record);
// The split sets of the part, in history order.
KEELFORM_EXPORT std::vector<FEATURE_RECORD*> AskSplitFeatureSets(PART_part* part);

}  // namespace ShipJA
}  // namespace Vemo
