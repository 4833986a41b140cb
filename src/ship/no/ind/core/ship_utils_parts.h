// Parts of objects, part file names, tests on tags, expression values, and
// the module-wide current feature.
#pragma once
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/feature.h"
#include "vemo/types.h"
#include "vemo/ustring.h"

namespace Vemo {
class DIALOG_enumeration;
class EXP_expression;
class PART_part;
}

// Makes sure the part owning the object (a part owns itself; an occurrence
// stands for its prototype) is fully loaded: true when it is, at once when
// it already was; false when the object has no part or the load fails.
KEELFORM_EXPORT bool SHIP_UTILS_loadPartOfObject(tag_t tag);
// The same for callers whose load must replay from a recorded journal.
KEELFORM_EXPORT bool SHIP_UTILS_loadPartOfObjectAndJournal(tag_t tag);

// The value of the expression's formula evaluated in the work part, in part
// units. A formula that does not evaluate there (an unknown name, a cycle, a
// unit mismatch...) raises the expression system's error with its code, and
// a null expression or a session without a work part raises too: a failure
// never comes back as a value.
KEELFORM_EXPORT double SHIP_UTILS_EvaluateExpressionRHS(const Vemo::EXP_expression* expression);

// Destroys the builder through the journalled automation interface of the
// host's builder class, so that a recorded journal replays the destruction:
// 0, or the failure's code (a tag that is no builder among them).
KEELFORM_EXPORT int SHIP_UTILS_destroy_builder_journalled(tag_t builder);

// The feature being processed, for the checks that decide whether they may
// write performance logs (null by default).
KEELFORM_EXPORT void SHIP_UTILS_set_current_feature(FEATURE_RECORD* record);
KEELFORM_EXPORT FEATURE_RECORD* SHIP_UTILS_ask_current_feature();

namespace Vemo {
namespace Ship {

// Loads a partly loaded part fully: 0, or the host's code of the failed load
// (the part then stays as it was). Null and fully loaded parts give 0.
int LoadPartFully(PART_part* part);

// The part's file name without folders ("" for tag 0).
KEELFORM_EXPORT UString GetFileName(tag_t part);
// The name the part's own reference set bears: under product-data
// management the part's managed name (its "DB_PART_NAME" attribute, "" when
// it has none), else the part's name.
KEELFORM_EXPORT std::string OwnReferenceSetName(const PART_part* part);
// The record that made the body (the prototype's, for an occurrence); null
// for tag 0, objects that are no body, and bodies no feature made.
KEELFORM_EXPORT FEATURE_RECORD* GetRootFeatureOfBody(tag_t tag);
// A body (not a face or edge; occurrences answer for their prototypes) whose
// kernel body is alive and solid.
KEELFORM_EXPORT bool IsSolidBody(tag_t tag);
// A part or a part occurrence.
KEELFORM_EXPORT bool IsPartOrPartOccurrence(tag_t tag);

// Sets the titles of the dialog enumeration's members from the strings, in
// order: 1, changing nothing, for a null enumeration or no strings; 0 once
// the titles are set.
KEELFORM_EXPORT int SHIP_UTILS_SetEnumTitlesByUStringVector(DIALOG_enumeration* enumeration,
                                                            const std::vector<UString>& titles);

}  // namespace Ship
}  // namespace Vemo
