// Conversion of rule-language features into native ship features: the
// driver that finds the candidates of a part and converts them in batches
// under temporary undo marks, the table from rule classes to native classes,
// and the number formatter shared with drawings and tables.
#pragma once
#include "ship/no/ind/core/ship_export.h"
#include "vemo/exp.h"
#include "vemo/feature.h"

namespace Vemo {
namespace Ship {

// Converts the candidates of the part: features whose rule instance's class
// (exact letter case) has a row whose native class is built. `found` counts
// the candidates, `converted` those whose conversion succeeded and was kept
// (a failure undoes its open batch; that batch's successes are not counted).
// Failures of single features are logged; failures of the undo bookkeeping,
// and errors the host wants raised again, are raised.
KEELFORM_EXPORT void ConvertFeatures(tag_t part, int* found, int* converted);
// The object-manager class of the native parameters for a rule class, or -1
// for no text, a class not in the table, or a native class not built (not
// registered).
KEELFORM_EXPORT int GetNativeClassOfRuleClass(const char* ruleClass);
// Converts the feature the instance (its name chain) of the part drives:
// false when it drives none. Raises 670004 when the record is gone after the
// update and 670006 when the feature is suppressed after it.
KEELFORM_EXPORT bool ConvertRuleFeature(const char* instance, tag_t part, int classId);
// New parameters of the class, converted from the record's old ones, which
// are deleted.
KEELFORM_EXPORT void ReplaceParmsForConversion(FEATURE_RECORD* record, int classId);
// Every feature of the work part rebuilt afresh: 0, or the host's code when
// it cannot log them.
KEELFORM_EXPORT int UpdateAllFeaturesAfterConversion();
// A copy, in place, of the feature that owns the entity (a sketch, or an
// object of a feature): the copy names the same outside parents (the faces,
// edges and bodies that references of the feature name, and the body
// references bodies imply). 0 for entity 0; raises the host's code with
// "Failed to copy sketch" when the copy cannot be made.
KEELFORM_EXPORT tag_t CopySketchForConversion(tag_t entity);
// Gives the destination expression the source's formula (without its
// comment and trailing blanks) and unit, keeping the destination's comment
// and visibility. Nothing when either is missing.
KEELFORM_EXPORT void TransferExpressionForConversion(Vemo::EXP_expression* source, Vemo::EXP_expression* destination);
// The value with `precision` decimals (1 to 6; others clamped) in the C
// locale, at most 26 characters; unless `keep`, trailing zeros after the last
// '.' (or ',' when there is none) go, and the separator when nothing follows
// it. Returns the length written.
KEELFORM_EXPORT int FormatReal(double value, int precision, bool keep, char* buffer);

}  // namespace Ship
}  // namespace Vemo
