// What the callbacks of the older features (those deriving from the host's
// feature parameters directly: cutout, bracket, profile cutout) share: the
// frame's delete and delete-links behaviour, their expression lists and the
// feature attributes each registration sets.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/text.h"
#include "vemo/types.h"

namespace Vemo {
class JAX_FEAT_BUILDER;
namespace OM {
class Set;
}
namespace Ship {

// The conversion of a rule-language feature into an older feature's
// parameters: parameters of another class than the rule language's raise
// "Can't convert from type %s" with nothing changed; otherwise the record
// takes the parameters, `convert` fills them, and the builder `makeBuilder`
// makes for the record in edit mode is committed (rebuilding the slaves)
// and logged for deletion.
void OlderFeatureConvertParms(FEATURE_PARMS* parms, FEATURE_PARMS* oldParms, FEATURE_RECORD* record,
                              const std::function<void()>& convert,
                              const std::function<JAX_FEAT_BUILDER*(CM_part*, FEATURE_RECORD*)>& makeBuilder,
                              const char* source);

// When deleting and the record itself is among those deleted, the section
// and parent curves of the slave extrusion go. What is raised comes back as
// a code, stamped with the source.
int OlderFeatureProcessDeleteLinks(FEATURE_RECORD* record, bool deleting, OM::Set* toDelete, tag_t slaveExtrude,
                                   const char* source);
// The frame's delete: the record's collectors go and its removable children
// are logged for deletion; what is raised comes back as a code.
int OlderFeatureDelete(FEATURE_RECORD* record, const char* source);
// The expressions and their display names in two host-memory arrays the
// caller frees; their count.
int OlderFeatureAskExps(const std::vector<std::pair<EXP_expression*, const char*>>& all, EXP_expression*** exps,
                        TEXT_p_t** names, int* count);
// The feature attributes every older feature's registration sets after its
// callbacks.
void OlderFeatureSetAttributes(int classId);
// The parameters of an older feature's builder: those of the record it
// edits, else of the record its commit is creating; FEATURE_ERR_NOT_OF_CLASS
// when there is none of the class.
FEATURE_PARMS* OlderFeatureParmsOf(FEATURE_RECORD* edited, tag_t creating, int classId, const char* source);
// The full rule path ("root:<name>:") and the instance name of the rule
// instance linked to a record being converted ("" for what it lacks).
void OlderFeatureRuleNames(FEATURE_RECORD* record, std::string* chain, std::string* instance);
// Runs a callback's work: what it raises is stamped with the source and
// line, reported when asked, and comes back as the callback's code.
int OlderFeatureGuard(const char* source, int line, bool report, const std::function<void()>& body);
// The feature record of a tag (null for 0 or a tag of no feature).
FEATURE_RECORD* OlderFeatureRecordOf(tag_t tag);

}  // namespace Ship
}  // namespace Vemo
