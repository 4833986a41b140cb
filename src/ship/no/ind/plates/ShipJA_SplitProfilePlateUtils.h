// The split of profiles and plates into two parts: what the split and its
// removal share about bodies, occurrences, split sets and the names of the
// parts a split makes.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/commit_services.h"
#include "vemo/part.h"
#include "vemo/types.h"

namespace Vemo {
class EXP_expression;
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
// cut: `out` stays empty). Under product-data management the source is a
// managed name ("@DB/<item>/<revision>"), and so is the new one: a new item
// number from the collaborative-design utilities with a revision assigned
// for it, the source's file type and name kept.
KEELFORM_EXPORT int AskNewSplitPartName(const char* sourceFileName, std::size_t capacity, char* out);

// The kinds of tool a trim takes: the faces of a sheet or picked faces, or
// datum planes.
enum { kSplitToolFaces = 1, kSplitToolDatum = 2 };

// Switches the work part, and the work occurrence when one is given, for
// one operation and back.
class SplitWorkContext {
public:
    explicit SplitWorkContext(PART_part* part, tag_t occurrence = NULL_TAG)
        : m_previous(CONTEXT_ask_work_part()), m_previousOcc(CONTEXT_ask_work_occ()) {
        if (part) CONTEXT_set_work_part_quiet(part);
        if (occurrence) CONTEXT_set_work_occ_quiet(occurrence);
    }
    ~SplitWorkContext() {
        CONTEXT_set_work_part_quiet(m_previous);
        if (m_previousOcc) CONTEXT_set_work_occ_quiet(m_previousOcc);
    }
    SplitWorkContext(const SplitWorkContext&) = delete;
    SplitWorkContext& operator=(const SplitWorkContext&) = delete;

private:
    PART_part* m_previous;
    tag_t m_previousOcc;
};

// Whether the two plane-like entities (faces at the centre of their
// parameter box, datum planes, plane objects) face the same way: both
// normals found and not opposed.
KEELFORM_EXPORT bool CheckNormalConsistentForTwoFaces(tag_t a, tag_t b);
// The edges where a profile's base-line faces meet its molding faces, or,
// where those do not touch, the faces beside the base line lying against a
// molding face within 10 degrees. 0, or SPLIT_ERR_FAILED when the profile
// has no such faces or edges.
KEELFORM_EXPORT int AskProfileMoldingEdges(tag_t body, std::vector<tag_t>* edges);
// The range along the direction (part units, from the section's curves)
// that the bodies' box spans, widened by 1.1 distance tolerances each way.
KEELFORM_EXPORT int AskExtrudeDistanceRange(const std::vector<tag_t>& bodies, tag_t section,
                                            const double direction[3], double* min, double* max);
// The ship feature that made a body: the profile whose slave built it, or
// the record that built it (a plate or stiffener, or any other); null for a
// body no feature made.
KEELFORM_EXPORT FEATURE_RECORD* AskShipFeatureOfBody(tag_t body);
// The start and end limits of a tool sheet over the bodies: the range as
// numbers or, for the last body a plate, stiffener or profile feature built,
// formulas that grow with its thickness or height, or a profile's height and
// width (and, unless `noOffsets`, move with its offsets). 0 or
// SPLIT_ERR_FAILED.
KEELFORM_EXPORT int CreateExtrudeDistanceExpressions(const std::vector<tag_t>& bodies, tag_t section,
                                                     const double direction[3], bool noOffsets, std::string* start,
                                                     std::string* end);
// The pieces those formulas are made of: "name/denominator", 1 now and
// following later edits of the expression, its denominator the formula in
// parentheses when that is a plain number and the present value otherwise;
// and "+name-(formula)", 0 now and following later edits.
KEELFORM_EXPORT std::string ExtrudeDistanceRatio(const EXP_expression* exp);
KEELFORM_EXPORT std::string ExtrudeDistanceOffset(const EXP_expression* exp);

// Whether the record is a split feature set (its meta type, any letter case).
KEELFORM_EXPORT bool IsSplitFeatureSet(const FEATURE_RECORD* record);
// The split sets of the part, in history order.
KEELFORM_EXPORT std::vector<FEATURE_RECORD*> AskSplitFeatureSets(PART_part* part);

}  // namespace ShipJA
}  // namespace Vemo
