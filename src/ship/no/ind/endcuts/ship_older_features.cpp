// The frame the older features' callbacks share.
#include "ship/no/ind/endcuts/ship_older_features.h"

#include <cmath>
#include <exception>

#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/rules/shipzr_child_rules.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "vemo/builder.h"
#include "vemo/cformat.h"
#include "vemo/exp.h"
#include "vemo/extrude.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/part.h"
#include "vemo/profile.h"
#include "vemo/diagnostic.h"
#include "vemo/klink.h"
#include "vemo/modeling.h"
#include "vemo/error.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature_sc.h"
#include "vemo/feature_slaves.h"
#include "vemo/om_attribute.h"
#include "vemo/om_set.h"
#include "vemo/om_undo.h"
#include "vemo/sm.h"
#include "vemo/smart_object.h"
#include "vemo/sweep_extruded.h"
#include "vemo/text.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace {

// The guard without a report: the exception becomes a return code and nothing is shown, which
// suits callbacks whose caller handles the code.
template <typename F>
int Caught(const char* source, int line, F body) {
    return OlderFeatureGuard(source, line, false, body);
}

// The code of the first failed build of a new record or of its slaves
// (some of which only the commit's update builds), 0 when none failed.
int NewRecordFailure(FEATURE_RECORD* made) {
    std::vector<FEATURE_RECORD*> records = FREC_ask_slave_features(made);
    // The record goes ahead of its slaves, so its own failure is the one answered when several
    // have failed.
    records.insert(records.begin(), made);
    for (FEATURE_RECORD* r : records) {
        // Records that did not fail are passed over even if they carry diagnostics. For a failed
        // one the first nonzero diagnostic code is taken.
        if (!(FREC_ask_state(r) & FREC_STATE_FAILED)) continue;
        for (const Diagnostic::Entry& d : Diagnostic::AskDiagnostics(OM_ask_object_tag(r)))
            if (d.code) return d.code;
        const int first = Update::AskLastReport().firstCode;
        // The update's own first code is the second choice, and the internal error the last, so a
        // failed record never reads as 0, which would mean success to the commit.
        return first ? first : ERROR_INTERNAL;
    }
    return 0;
}

}  // namespace

void OlderFeatureConvertParms(FEATURE_PARMS* parms, FEATURE_PARMS* oldParms, FEATURE_RECORD* record,
                              const std::function<void()>& convert,
                              const std::function<JAX_FEAT_BUILDER*(CM_part*, FEATURE_RECORD*)>& makeBuilder,
                              const char* source) {
    // The class is checked before anything is changed, so a refused conversion leaves the record
    // with its old parameters.
    OlderFeatureCheckConvertible(oldParms, source);
    // The new parameters are in place before convert runs and before the builder is made, because
    // the builder is opened on this record and reads what it holds.
    FREC_replace_parms(record, parms);
    convert();
    JAX_FEAT_BUILDER* builder = makeBuilder(record->GetPart(), record);
    try {
        builder->commit();
    } catch (...) {
        // A failed commit destroys the builder at once and passes the exception on; after a
        // successful one it is only logged for deletion, which leaves its removal to the update.
        JAX_destroy_builder(builder);
        throw;
    }
    UPDATE_log_object_to_delete(OM_ask_object_tag(builder));
}

void OlderFeatureCheckConvertible(FEATURE_PARMS* oldParms, const char* source) {
    // Null is refused like a wrong class and is named "(none)" in the message.
    if (!oldParms || !OM::IsSubClass(oldParms->GetClassId(), ZR_feature_parmsClassId))
        ERROR_raisef(source, __LINE__, FEATURE_ERR_CONVERT, "Can't convert from type %s",
                     oldParms ? OM::OM_ask_class_name(oldParms->GetClassId()) : "(none)");
}

FEATURE_PARMS* OlderFeatureParmsOf(FEATURE_RECORD* edited, tag_t creating, int classId, const char* source) {
    // The edited record is preferred. During a creation there is none yet, so the record is found
    // through the tag that OlderFeatureCommit keeps in its creating argument while it works.
    FEATURE_RECORD* record = edited ? edited : OlderFeatureRecordOf(creating);
    FEATURE_PARMS* parms = record ? record->GetParms() : nullptr;
    if (!parms || !OM::IsSubClass(parms->GetClassId(), classId))
        ERROR_raise(source, __LINE__, FEATURE_ERR_NOT_OF_CLASS, nullptr);
    return parms;
}

// Works in two ways under one undo mark. An edit transfers the values and logs the record for
// update, without building it here. A creation makes the record, names it, fills it, includes and
// applies it, then runs the update and looks for failures. Either the mark is removed at the end
// or everything since it is undone.
int OlderFeatureCommit(JAX_FEAT_BUILDER* builder, tag_t* creating, const OlderCommit& how, const char* source,
                       FEATURE_RECORD** record) {
    const int mark = CMERR_set_temp_undo_mark();
    FEATURE_RECORD* made = builder->get_frec();
    // Asked before the creation below fills the pointer; afterwards both ways have a record and
    // could not be told apart.
    const bool editing = made != nullptr;
    int status = 0;
    try {
        if (editing) {
            how.transfer();
            UPDATE_log_object_to_update(OM_ask_object_tag(made));
        } else {
            if (how.prepare) how.prepare();
            // A failure is raised rather than returned, so it goes through the catch block, where
            // the undo and the choice between throwing and returning are made.
            if ((status = CM_create_frec(builder->ask_cm_part(), how.classId, &made)))
                ERROR_raise(source, __LINE__, status, nullptr);
            *creating = OM_ask_object_tag(made);
            char* name = nullptr;
            how.askName(&name);
            FREC_set_name(made, name);
            // The name is freed here, after the record has been given it, so askName has to supply
            // host memory.
            SM_free(name);
            // The values are transferred before the record is included and applied, so the build
            // already works with them.
            how.transfer();
            status = CM_include_frec(made, how.includeFlag);
            // Each step runs only if the one before it gave 0, so the first failing code is the
            // one returned.
            if (!status) status = CM_apply_frec(made, how.includeFlag);
            if (!status) {
                // The record is logged as created before the update runs, so that update takes it
                // into account along with its slaves.
                UPDATE_log_object_created(*creating);
                UPDATE_do_update();
                status = NewRecordFailure(made);
            }
        }
        *creating = NULL_TAG;
        if (status) {
            // Nothing of a failed commit stays.
            CMERR_undo_and_delete_mark(mark);
            // A build failure is returned as a code without asking returnsStatus, which decides
            // only about exceptions. The record output stays untouched.
            return status;
        }
        if (int removal = UNDO_ZAN_delete_to_mark(mark, nullptr))
            ERROR_raisef(source, __LINE__, removal, "Cannot delete to markd %d", mark);
    } catch (std::exception& caught) {
        Error::Exception e = Error::Severe::Convert(caught);
        e.SetLocation(source, __LINE__);
        *creating = NULL_TAG;
        // The creating tag is cleared before the undo removes the record, so nobody is left
        // holding the tag of a record that is gone.
        CMERR_undo_and_delete_mark(mark);
        // The caller's rule sees whether this was an edit and which code came up; where it
        // declines, the exception travels on with this location.
        if (!how.returnsStatus(editing, e.askCode())) throw e;
        e.Acknowledge();
        return e.askCode();
    }
    // Written only on success, for a creation as well as an edit.
    if (record) *record = made;
    return 0;
}

int OlderFeatureGuard(const char* source, int line, bool report, const std::function<void()>& body) {
    try {
        body();
    } catch (std::exception& caught) {
        Error::Exception e = Error::Severe::Convert(caught);
        e.SetLocation(source, line);
        // The code is taken and the error reported while the exception is still open;
        // acknowledging it comes last.
        const int code = e.askCode();
        if (report) ERROR_report(e);
        e.Acknowledge();
        return code;
    }
    return 0;
}

FEATURE_RECORD* OlderFeatureRecordOf(tag_t tag) { return tag ? FREC_ask_frec_of_object(tag) : nullptr; }

int OlderFeatureProcessDeleteLinks(FEATURE_RECORD* record, bool deleting, OM::Set* toDelete, tag_t slaveExtrude,
                                   const char* source) {
    // A single slave is handled as a list of one. Tag 0 is fine here, since it yields no record
    // and is skipped.
    return OlderFeatureProcessDeleteLinks(record, deleting, toDelete, std::vector<tag_t>{slaveExtrude}, source);
}

int OlderFeatureProcessDeleteLinks(FEATURE_RECORD* record, bool deleting, OM::Set* toDelete,
                                   const std::vector<tag_t>& slaveExtrudes, const char* source) {
    return Caught(source, __LINE__, [&] {
        // The curves go only when the cutting feature itself is among the objects to be deleted; a
        // call for any other reason must leave them, because the surviving feature still needs its
        // section.
        if (!deleting || !toDelete || !toDelete->Contains(OM_ask_object_tag(record))) return;
        for (tag_t slave : slaveExtrudes)
            if (FEATURE_RECORD* extrude = OlderFeatureRecordOf(slave)) SHIP_STEEL_delete_parent_curves_of_extrude(extrude);
    });
}

int OlderFeatureDelete(FEATURE_RECORD* record, const char* source) {
    // Declared outside the guarded body, so the set is deleted below even when the body stops
    // halfway with an error.
    OM::Set* children = nullptr;
    const int code = Caught(source, __LINE__, [&] {
        FREC_delete_sc_of_frec(record);
        // The child query returns a code instead of throwing; raising it ends the body and lets
        // the guard answer the same code.
        if (int c = FMI_invoke_ask_rm_children(record, &children)) ERROR_raise(source, __LINE__, c, nullptr);
        if (children)
            for (tag_t child : children->Members()) UPDATE_log_entity_to_delete(child);
    });
    if (children) OM::OM_delete_object(children);
    return code;
}

void OlderFeatureSetExtrudeDirection(FEATURE_RECORD* extrude, const double z[3]) {
    tag_t direction = NULL_TAG;
    // Only the direction is asked for. An extrusion without a direction object is left as it is.
    EXTRUDE_SHEET_ask_inputs(extrude, &direction, nullptr, nullptr);
    if (direction) DIRR_set_direction(direction, z);
}

void OlderFeatureSetSweepDirection(FEATURE_RECORD* extrude, const double z[3]) {
    const double length = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
    // A vector this short has no usable direction, and dividing by its length would give
    // meaningless numbers, so the old direction stays.
    if (length <= 1e-10) return;
    // The sweep stores a unit vector: (3, 4, 0) has length 5 and becomes (0.6, 0.8, 0).
    const double d[3] = {z[0] / length, z[1] / length, z[2] / length};
    // The sweep keeps its direction twice, as three numbers in its parameters and as a direction
    // object; both have to be set or they would disagree.
    OM::OM_set_reals(extrude->GetParms(), SWEEP_extruded_parms::ext_dirAttId, 3, d);
    tag_t direction = NULL_TAG;
    EXTRUDE_SHEET_ask_inputs(extrude, &direction, nullptr, nullptr);
    if (direction) {
        // An associative direction loses its parameters first, so they cannot compute the old
        // vector again over the fixed one.
        if (SO_is_smart_object(direction)) SO_delete_parms(direction);
        DIRR_set_direction(direction, d);
    }
}

void OlderFeatureSetSweepLimits(FEATURE_RECORD* extrude, double start, double end) {
    EXP_expression* limits[2] = {nullptr, nullptr};
    SWEEP_ask_limits(extrude, &limits[0], &limits[1]);
    const double wanted[2] = {start, end};
    const tag_t work = OM_ask_object_tag(CONTEXT_ask_work_part());
    for (int i = 0; i < 2; ++i) {
        // A missing limit is skipped, and so is one already within the number tolerance, which
        // spares an edit that would change nothing.
        if (!limits[i] || std::fabs(EXP_ask_value_of_exp(limits[i]) - wanted[i]) <= MODL_ask_number_tolerance())
            continue;
        // The lock and the ownership are lifted before the edit, since this expression belongs to
        // the sweep and is being changed from outside it.
        EXP_set_locked(limits[i], false);
        EXP_set_owned(limits[i], false);
        EXP_edit_exp(work, limits[i], FormatC("%f", wanted[i]).c_str());
    }
}

void OlderFeatureAimExtrude(FEATURE_RECORD* extrude, const double z[3], double start, double end) {
    if (!extrude) return;
    // The two kinds of extrusion store direction and limits differently, so each goes through its
    // own setters. A record of neither kind returns early and is not marked.
    if (SWEEP_is_an_extruded_frec(extrude)) {
        OlderFeatureSetSweepDirection(extrude, z);
        OlderFeatureSetSweepLimits(extrude, start, end);
    } else if (EXTRUDE_parms* parms = EXTRUDE_ask_parms(extrude)) {
        OlderFeatureSetExtrudeDirection(extrude, z);
        // The formatted strings are temporaries that live until this call ends, so their pointers
        // are good for the call but must not be kept by it.
        SHIP_UTILS_update_mswp_parms_limits(FormatC("%f", start).c_str(), FormatC("%f", end).c_str(), parms);
    } else {
        return;
    }
    // Marked after the direction and limits are set, so the next update rebuilds with both.
    FREC_mark_out_of_date(extrude);
}

tag_t OlderFeatureExtrudeSection(FEATURE_RECORD* extrude) {
    if (!extrude) return NULL_TAG;
    // An extruded sweep has no section of its own to ask; its section is reached through its
    // profile.
    if (SWEEP_is_an_extruded_frec(extrude)) return SHIP_UTILS_get_section_builder_of_profile(SWEEP_ask_profile(extrude));
    EXTRUDE_parms* parms = EXTRUDE_ask_parms(extrude);
    return parms ? EXTRUDE_ask_section(parms) : NULL_TAG;
}

int OlderFeatureAskExps(const std::vector<std::pair<EXP_expression*, const char*>>& all, EXP_expression*** exps,
                        TEXT_p_t** names, int* count) {
    const int n = static_cast<int>(all.size());
    auto* e = static_cast<EXP_expression**>(SM_alloc(n * sizeof(EXP_expression*)));
    // The expressions and the names below are filled in the order of the list, so the same index
    // pairs an expression with its name.
    for (int i = 0; i < n; ++i) e[i] = all[i].first;
    if (exps)
        *exps = e;
    else
        SM_free(e);
    // The names are made only when asked for: the update asks every
    // record for its expressions alone.
    if (names) {
        auto* d = static_cast<TEXT_p_t*>(SM_alloc(n * sizeof(TEXT_p_t)));
        for (int i = 0; i < n; ++i) {
            char* label = SM_sprintf("%s", all[i].second);
            d[i] = TEXT_create(label);
            // The label is only a stepping stone for the text and is freed on each turn; the array
            // and its texts pass to the caller.
            SM_free(label);
        }
        *names = d;
    }
    if (count) *count = n;
    return 0;
}

void OlderFeatureSetAttributes(int classId) {
    // The first two go together: the feature may be suppressed, and while it is, it is not
    // applied.
    FMA_set_apply_when_suppressed(classId, false);
    FMA_set_can_be_suppressed(classId, true);
    FMA_set_without_wq_tag(classId, true);
    FMA_set_use_new_recreate(classId, true);
    FMA_set_can_be_copied(classId, false);
}

void OlderFeatureAttachSlaves(FEATURE_RECORD* record, const std::vector<OlderFeatureSlave>& slaves) {
    for (const OlderFeatureSlave& s : slaves) {
        FEATURE_RECORD* slave = OlderFeatureRecordOf(s.tag);
        // A slave that was never made, or whose tag is 0, is passed over, so callers can list
        // optional slaves without checking them.
        if (!slave) continue;
        // The slave is attached before its settings are written. Setting 1 follows the shown flag
        // and setting 2 is cleared on each slave.
        FREC_add_slave_feature(record, slave, true);
        FREC_set_slave_setting(slave, 1, s.shown);
        FREC_set_slave_setting(slave, 2, false);
        // The last three flags act one way: when false, the setting or mark is left as it was, not
        // reversed.
        if (s.third) FREC_set_slave_setting(slave, 3, false);
        if (s.datum) FREC_set_datum_mark(slave, true);
        if (s.feature) FREC_set_feature_mark(slave, true);
    }
}

tag_t OlderFeatureRuleChild(const std::string& path) {
    TEXT_p_t text = TEXT_create(path.c_str());
    // The answer is held in a local so the text can be freed before returning; the other rule
    // queries below follow the same pattern.
    const tag_t tag = SHIPZR_ask_child_tag(text);
    TEXT_free(text);
    return tag;
}

int OlderFeatureRuleInteger(const std::string& path) {
    TEXT_p_t text = TEXT_create(path.c_str());
    // Starts at 0, so a query that writes nothing answers 0, which a caller cannot tell from a
    // rule whose value is 0.
    int value = 0;
    SHIPZR_ask_zr_integer(text, &value);
    TEXT_free(text);
    return value;
}

std::vector<tag_t> OlderFeatureRuleObjects(const std::string& path) {
    TEXT_p_t text = TEXT_create(path.c_str());
    int count = 0;
    tag_t* tags = nullptr;
    // The path text is freed as soon as the query is done; the tags it found do not depend on it.
    SHIPZR_ask_zr_objs_list(text, &count, &tags);
    TEXT_free(text);
    return Kernel::Take(count, tags);
}

std::string OlderFeatureRuleString(const std::string& path) {
    TEXT_p_t text = TEXT_create(path.c_str());
    char* value = nullptr;
    SHIPZR_ask_zr_string(text, &value);
    TEXT_free(text);
    // The value is copied before its host memory is freed. A null value becomes an empty string.
    std::string out = value ? value : "";
    SM_free(value);
    return out;
}

void OlderFeatureRuleNames(FEATURE_RECORD* record, std::string* chain, std::string* instance) {
    const tag_t tag = OM_ask_object_tag(record);
    const char* full = SHIPZR_get_object_full_rule_name(tag);
    char* name = SHIPZR_get_object_rule_name(tag);
    *chain = full ? full : "";
    *instance = name ? name : "";
    // Only the short name is freed; the full one comes as a const pointer and is merely copied.
    SM_free(name);
}

}  // namespace Ship
}  // namespace Vemo
