// What the callbacks of the older features (those deriving from the host's
// feature parameters directly: cutout, bracket, profile cutout, steel
// support) share: the frame's delete and delete-links behaviour, their
// expression lists, the aiming and limits of their slave extrusions and the
// feature attributes each registration sets; and the commit of their
// builders and the conversion of their rule-language forerunners.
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
// Parameters of another class than the rule language's raise "Can't convert
// from type %s" (the old class named).
void OlderFeatureCheckConvertible(FEATURE_PARMS* oldParms, const char* source);
void OlderFeatureConvertParms(FEATURE_PARMS* parms, FEATURE_PARMS* oldParms, FEATURE_RECORD* record,
                              const std::function<void()>& convert,
                              const std::function<JAX_FEAT_BUILDER*(CM_part*, FEATURE_RECORD*)>& makeBuilder,
                              const char* source);

// When deleting and the record itself is among those deleted, the section
// and parent curves of the slave extrusion go. What is raised comes back as
// a code, stamped with the source.
int OlderFeatureProcessDeleteLinks(FEATURE_RECORD* record, bool deleting, OM::Set* toDelete, tag_t slaveExtrude,
                                   const char* source);
// The same for a feature with several slave extrusions (each that resolves).
int OlderFeatureProcessDeleteLinks(FEATURE_RECORD* record, bool deleting, OM::Set* toDelete,
                                   const std::vector<tag_t>& slaveExtrudes, const char* source);
// The frame's delete: the record's collectors go and its removable children
// are logged for deletion; what is raised comes back as a code.
int OlderFeatureDelete(FEATURE_RECORD* record, const char* source);
// The callbacks the older features whose slave extrusion carries the section
// register alike: their parameters, read as their own class `Parms`; the
// name `Name`; the delete-links and delete of the frame, stamped with
// `Source`.
template <class Parms, const char* Name, const char* Source>
struct OlderFeatureCallbacks {
    static Parms* ParmsOf(FEATURE_RECORD* record) { return static_cast<Parms*>(record->GetParms()); }
    static int AskName(FEATURE_RECORD* record, TEXT_p_t* name) {
        if (record && name) *name = TEXT_create(Name);
        return 0;
    }
    static int ProcessDeleteLinks(FEATURE_RECORD* record, bool deleting, OM::Set* toDelete) {
        return OlderFeatureProcessDeleteLinks(record, deleting, toDelete, ParmsOf(record)->GetSlaveExtrude(), Source);
    }
    static int Delete(FEATURE_RECORD* record) { return OlderFeatureDelete(record, Source); }
};
// A host extrusion takes the direction `z` as it is, when it has a direction
// object.
void OlderFeatureSetExtrudeDirection(FEATURE_RECORD* extrude, const double z[3]);
// An extruded feature of the rule language takes the unit direction of `z`,
// in its direction attribute and in its direction object (no longer a smart
// object); nothing for a direction too short to have one.
void OlderFeatureSetSweepDirection(FEATURE_RECORD* extrude, const double z[3]);
// An extruded feature of the rule language takes the two distances as its
// limits: a limit expression further from its distance than the number
// tolerance is made editable and given the distance as "%f"; one within it
// is left alone, so that an unchanged feature does not dirty its extrusion.
void OlderFeatureSetSweepLimits(FEATURE_RECORD* extrude, double start, double end);
// An extrusion of either kind takes the direction and the two distances as
// its limits: a sheet extrusion both as "%f" texts, an extruded feature of
// the rule language as OlderFeatureSetSweepLimits does. It is marked out of
// date. Nothing for a record of another kind.
void OlderFeatureAimExtrude(FEATURE_RECORD* extrude, const double z[3], double start, double end);
// The section an extrusion of either kind sweeps (that of its profile's
// section builder for the rule language's), 0 for another record.
tag_t OlderFeatureExtrudeSection(FEATURE_RECORD* extrude);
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
// What differs between the commits of the older features' builders.
struct OlderCommit {
    // The class of a new record.
    int classId = 0;
    // The flag a new record is included and applied with.
    bool includeFlag = false;
    // Runs before a new record is made; may be empty.
    std::function<void()> prepare;
    // The name the new record's parameters give it (their AskName).
    std::function<void(char** name)> askName;
    // Writes the builder's data into the record's parameters.
    std::function<void()> transfer;
    // Whether an error raised by the commit comes back as its status (else it
    // is raised again), from whether the builder edits and the error's code.
    std::function<bool(bool editing, int code)> returnsStatus;
};
// An older feature's builder's commit under a temporary undo mark. Editing,
// the builder's data go into its record, which is logged for update.
// Creating, a record of the class is made, `*creating` holds its tag while
// the commit runs (the builder reaches its parameters through it), it is
// named, given the builder's data, included and applied; when both succeed
// it is logged as created and the model updated. A non-zero include or apply
// status undoes the model to the mark and is returned. Otherwise the mark is
// removed ("Cannot delete to markd %d" under the removal's code when it
// cannot be) and the record handed out. An error is stamped with the source,
// the model undone to the mark, and the error returned as the status or
// raised again as `returnsStatus` says. `*creating` is 0 afterwards.
int OlderFeatureCommit(JAX_FEAT_BUILDER* builder, tag_t* creating, const OlderCommit& how, const char* source,
                       FEATURE_RECORD** record);
// How an older feature holds one of its slaves: whether it is shown (the
// first slave setting), whether the third setting is cleared, and whether it
// carries the datum mark and the feature mark.
struct OlderFeatureSlave {
    tag_t tag;
    bool shown, third, datum, feature;
};
// Each slave that is a feature is added to the record in order, with its
// first setting, the second cleared, and the third setting and the marks as
// it says.
void OlderFeatureAttachSlaves(FEATURE_RECORD* record, const std::vector<OlderFeatureSlave>& slaves);
// What the rule at the path (a rule path followed by the rule's name) gives:
// the tag of its child feature, its integer (0 when it gives none), its
// objects (none when it gives none) or its string ("" when it gives none).
tag_t OlderFeatureRuleChild(const std::string& path);
int OlderFeatureRuleInteger(const std::string& path);
std::vector<tag_t> OlderFeatureRuleObjects(const std::string& path);
std::string OlderFeatureRuleString(const std::string& path);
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
