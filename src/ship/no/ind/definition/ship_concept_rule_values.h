// Reading the values of the earlier rule-language grid features while they
// are converted into native ones: typed rule values that must exist (their
// reader's code is raised otherwise, so that nothing is made up), lengths
// as expressions of the work part, and the knowledge links of the objects a
// rule instance holds.
#pragma once
#include <string>
#include <vector>

#include "vemo/types.h"
#include "vemo/ustring.h"

namespace Vemo {
class EXP_expression;
class FEATURE_RECORD;
class KLINK;
namespace IM {
class Instance;
}

namespace Ship {

// The rule `chain` + `rule` + ":" read as its kind.
int ConceptRuleInteger(const UString& chain, const char* rule);
bool ConceptRuleBoolean(const UString& chain, const char* rule);
UString ConceptRuleString(const UString& chain, const char* rule);
// The number of objects of a list of objects.
int ConceptRuleObjectCount(const UString& chain, const char* rule);
// A new expression of the work part in the default length unit, written
// with "%f".
EXP_expression* ConceptLengthExpression(double value);
// The feature record of a tag, null for anything else.
FEATURE_RECORD* ConceptRecordOfTag(tag_t tag);
// The knowledge links of the objects the instance visits, in the order of
// the visit, listed before any is changed: taking an object over changes
// the links the visit walks.
std::vector<KLINK*> ConceptLinksOfInstanceObjects(IM::Instance* instance);

}  // namespace Ship
}  // namespace Vemo
