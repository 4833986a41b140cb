// Reading the values of the earlier rule-language grid features while they
// are converted into native ones: typed rule values that must exist (their
// reader's code is raised otherwise, with a text naming the rule, so that
// nothing is made up), lengths as expressions of the work part, the
// knowledge links of the objects a rule instance holds, and what a
// conversion that fails says on its record.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "vemo/types.h"
#include "vemo/ustring.h"

struct TEXT_s;

namespace Vemo {
class EXP_expression;
class FEATURE_RECORD;
class KLINK;
namespace IM {
class Instance;
}
namespace Error {
class Exception;
}

namespace Ship {

// Runs a reader (0 or its code) on the rule `chain` + `rule` + ":"; a code
// is raised with a text that names the rule and gives the rule engine's
// reason when it has one.
void ConceptReadRule(const std::string& chain, const char* rule, const std::function<int(TEXT_s*)>& read);
// The rule `chain` + `rule` + ":" read as its kind.
int ConceptRuleInteger(const UString& chain, const char* rule);
bool ConceptRuleBoolean(const UString& chain, const char* rule);
UString ConceptRuleString(const UString& chain, const char* rule);
// The number of elements of a list.
int ConceptRuleListLength(const UString& chain, const char* rule);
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
// A conversion's error caught at `source`: logged as an error diagnostic on
// the record, which the conversion pass shows; returns the error's code.
int ConceptConversionFailed(FEATURE_RECORD* record, Error::Exception& e, const char* source, int line);

}  // namespace Ship
}  // namespace Vemo
