// The plate preparation builder: two shrink factors and a list of component
// parts; its commit edits each part's last plate preparation or creates
// one, each part under its own undo mark, a failing part undone and
// reported while the next goes on.
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_PlatePreparationBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BodyRef_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlatePreparation_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_expression_cloning.h"
#include "ship/no/ind/mfgoutput/ship_plate_preparation_internal.h"
#include "ship/no/ind/rules/shipzr_child_rules.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "vemo/cformat.h"
#include "vemo/diagnostic.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_units.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/klink.h"
#include "vemo/listwin.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/pdm.h"
#include "vemo/rule.h"
#include "vemo/sm.h"
#include "vemo/text.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {

namespace {

// Passed with the line number to the raises in this file, and printed again in the log line that
// commit_feature writes for a failing part.
const char* const kPlatePrepBuilderSource = "src/ship/no/ind/mfgoutput/ShipJA_PlatePreparationBuilder";
const int kPrepNoDatabaseParms = 670156;
// What commit_feature answers when the caller wants a result, nothing was made and no part failed,
// as with an empty part list.
const int kPrepNoFeatureMade = 690000;
const int kPrepPartNotFound = PART_ERR_INVALID_PART;
// Setting, undoing and deleting a part's mark all pass this same name, so the three calls speak of
// one mark.
const char kPlatePrepCommitMark[] = "ShipJA::PlatePreparationBuilder::commit_feature";

EXP_expression* PlatePrepUnitless(tag_t part, const char* rhs, const char* name) {
    EXP_expression* e = EXP_create_sys_exp_with_units_all_errors(part, rhs, nullptr);
    Ship::PlatePrep::NameFactor(e, name);
    return e;
}

// Compares partitions rather than part pointers. A null expression or a null part counts as not in
// the part, which sends ConvertBuilderToParmsData down its cloning branch.
bool PlatePrepInPart(const EXP_expression* e, const PART_part* part) {
    return e && part && OM::OM_ask_object_partition(e) == PART_ask_partition(part);
}

// The part an entry names: a managed part's command-line name decoded
// first, then the loaded part of that file (or name).
PART_part* PlatePrepFindPart(const std::string& entry) {
    // The entry itself stays the name to search for when no managed mode is active or when
    // decoding fails or yields nothing.
    std::string name = entry;
    if (ZANMGR_is_active()) {
        char* managed = nullptr;
        if (ZANMGR_decode_cli_part_file(entry.c_str(), &managed) == 0 && managed) name = managed;
        SM_free(managed);
    }
    // The file name is tried before the plain part name; null comes back when neither finds a
    // part, and PreparePart turns that into an error.
    if (PART_part* p = PART_ask_part_of_filename(name.c_str())) return p;
    return PART_ask_part_of_name(name.c_str());
}

}  // namespace

// Each entry pairs an original with its clone. The clone starts as null and is filled in by the
// cloning call, so the order of adding is the order in which callers read the results.
void AddObjectToCopyList(EXP_expression* object, ObjectCopyList& list) { list.emplace_back(object, nullptr); }

void PlatePreparationBuilder::InitCreate(CM_part* cm, FEATURE_RECORD* record) {
    PART_part* part = init_feat_builder_in_owning_part(cm, record);
    OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
    // An existing record supplies both factors, so the defaults below are made only for a new
    // preparation.
    if (record) {
        ConvertFrecToBuilderData(record);
        return;
    }
    const tag_t partTag = part ? OM_ask_object_tag(part) : NULL_TAG;
    // Both factors start at 1.00, which means no change of size until the user edits them.
    SetLength(PlatePrepUnitless(partTag, "1.00", "lengthfactor"));
    SetWidth(PlatePrepUnitless(partTag, "1.00", "widthfactor"));
}

char* PlatePreparationBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.PlatePreparationBuilder");
}

// Nothing is refused up front: a part that cannot be found or prepared is only discovered in the
// commit, which reports it and goes on with the next.
int PlatePreparationBuilder::validate_nothrow() { return 0; }
int PlatePreparationBuilder::AddPart() { return 0; }
int PlatePreparationBuilder::RemovePart() { return 0; }

std::vector<std::string> PlatePreparationBuilder::PartNames() const {
    std::vector<std::string> out;
    for (int i = 0; i < GetPartNamesLength(); ++i) out.emplace_back(GetPartNames(i));
    return out;
}

void PlatePreparationBuilder::SetAllPartNames(const std::vector<std::string>& names) {
    // Emptying the list first drops old entries that a shorter new list would otherwise leave at
    // the end.
    SetPartNamesLength(0);
    for (std::size_t i = 0; i < names.size(); ++i) SetPartNames(static_cast<int>(i), names[i].c_str());
}

// Loads the builder from a record of either kind: one with plate preparation parameters, whose
// expressions are taken directly, or a rule-driven one, whose factors are looked up by rule name.
// A record that offers neither ends in the raise at the bottom.
void PlatePreparationBuilder::ConvertFrecToBuilderData(FEATURE_RECORD* record) {
    FEATURE_PARMS* parms = record ? record->GetParms() : nullptr;
    if (parms && OM::IsSubClass(parms->GetClassId(), Ship::PlatePreparationClassId)) {
        auto* prep = static_cast<Ship::PlatePreparation*>(parms);
        EXP_expression* length = prep->GetLengthFactor();
        // The part is taken from where the length expression lives; the record's own part is the
        // fallback when there is no expression or it has no part.
        PART_part* part = length ? PART_ask_part_of_object(OM_ask_object_tag(length)) : nullptr;
        if (!part) part = Ship::PlatePrep::PartOfRecord(record);
        SetPartNamesLength(0);
        if (part) SetPartNames(0, PART_ask_filename_of_part(part));
        SetLength(length);
        SetWidth(prep->GetWidthFactor());
        return;
    }
    if (parms && OM::IsSubClass(parms->GetClassId(), ZR_feature_parmsClassId)) {
        const char* name = SHIPZR_get_object_full_rule_name(OM_ask_object_tag(record));
        const std::string chain = name ? name : "";
        // Appends the factor's name to the feature's full rule name: for "a:b:" the length is
        // sought as "a:b:LengthFactor:". A failed lookup, or an object that is not an expression,
        // gives null.
        auto lookUp = [&](const char* format) -> EXP_expression* {
            TEXT_p_t rule = TEXT_create(FormatC(format, chain.c_str()).c_str());
            tag_t object = NULL_TAG, instance = NULL_TAG;
            const int code = SHIPZR_ask_tag_from_name(rule, &object, &instance);
            TEXT_free(rule);
            OM::Object* o = code == 0 && object ? TAG_ask_pointer_of_tag(object) : nullptr;
            return o && OM::IsSubClass(o->GetClassId(), EXP_expressionClassId) ? static_cast<EXP_expression*>(o)
                                                                              : nullptr;
        };
        EXP_expression* length = lookUp("%sLengthFactor:");
        if (length) {
            SetLength(length);
            // The width is optional here: when it is not found, the builder keeps the width it
            // had. A missing length instead leads to the raise below.
            if (EXP_expression* width = lookUp("%sWidthFactor:")) SetWidth(width);
            return;
        }
    }
    ERROR_raise(kPlatePrepBuilderSource, __LINE__, kPrepNoDatabaseParms, "Feature has no database parameters.");
}

void PlatePreparationBuilder::ConvertBuilderToParmsData(Ship::PlatePreparation* parms) const {
    if (!parms) ERROR_raise(kPlatePrepBuilderSource, __LINE__, kPrepNoDatabaseParms, "Feature has no database parameters.");
    // Callers cast the parameters to this type without checking, so the class is tested before any
    // plate preparation member is used. Rule-driven parameters are left as they are.
    if (OM::IsSubClass(parms->GetClassId(), ZR_feature_parmsClassId)) return;
    if (!OM::IsSubClass(parms->GetClassId(), Ship::PlatePreparationClassId))
        ERROR_raise(kPlatePrepBuilderSource, __LINE__, kPrepNoDatabaseParms, "Feature is not a Plate Preparation.");
    PART_part* work = CONTEXT_ask_work_part();
    // Expressions already in the work part are used directly by the feature. Those of another part
    // are cloned into it first, so the work part must be the feature's part before this is called.
    if (PlatePrepInPart(m_length, work)) {
        parms->SetLengthFactor(m_length);
        parms->SetWidthFactor(m_width);
    } else {
        ObjectCopyList copies;
        AddObjectToCopyList(m_length, copies);
        AddObjectToCopyList(m_width, copies);
        SHIP_UTILS_clone_expressions_to_work_part(copies);
        // Index 0 is the length and 1 the width, following the order in which they were added
        // above.
        Ship::PlatePrep::NameFactor(copies[0].second, "lengthfactor");
        Ship::PlatePrep::NameFactor(copies[1].second, "widthfactor");
        parms->SetLengthFactor(copies[0].second);
        parms->SetWidthFactor(copies[1].second);
    }
    // Tolerances come from the current modelling settings at each commit, not from the builder, so
    // editing a feature also refreshes them.
    parms->SetDistanceTolerance(TOLER_ask_distance_tol());
    parms->SetAngleTolerance(MODL_ask_angle_tolerance());
}

// Edits a feature in place: its own two expressions stay and only their right-hand sides change,
// so anything that refers to them still holds. The clones serve just to obtain the formulas as the
// work part reads them.
void PlatePreparationBuilder::UpdateParmsWithBuilderData(Ship::PlatePreparation* parms) const {
    if (!parms) ERROR_raise(kPlatePrepBuilderSource, __LINE__, kPrepNoDatabaseParms, "Feature has no database parameters.");
    if (OM::IsSubClass(parms->GetClassId(), ZR_feature_parmsClassId)) return;
    if (!OM::IsSubClass(parms->GetClassId(), Ship::PlatePreparationClassId))
        ERROR_raise(kPlatePrepBuilderSource, __LINE__, kPrepNoDatabaseParms, "Feature is not a Plate Preparation.");
    // The builder's formulas, as the feature's part reads them.
    ObjectCopyList copies;
    AddObjectToCopyList(m_length, copies);
    AddObjectToCopyList(m_width, copies);
    SHIP_UTILS_clone_expressions_to_work_part(copies);
    EXP_expression* own[2] = {parms->GetLengthFactor(), parms->GetWidthFactor()};
    for (int i = 0; i < 2; ++i) {
        EXP_expression* clone = copies[i].second;
        // Without a clone or an expression of its own there is nothing to edit, and an expression
        // that is its own clone already has the right formula.
        if (!clone || !own[i] || clone == own[i]) continue;
        PART_part* owner = PART_ask_part_of_object(OM_ask_object_tag(own[i]));
        EXP_edit_exp(owner ? OM_ask_object_tag(owner) : NULL_TAG, own[i], EXP_ask_rhs(clone));
        EXP_ask_value_of_exp(own[i]);
    }
    // Removes the temporary clones, but spares an entry that is really the builder's expression or
    // the feature's own. They are only logged here; the update that PreparePart runs next acts on
    // the log.
    for (int i = 0; i < 2; ++i)
        if (copies[i].second && copies[i].second != copies[i].first && copies[i].second != own[i])
            UPDATE_log_object_to_delete(OM_ask_object_tag(copies[i].second));
    parms->SetDistanceTolerance(TOLER_ask_distance_tol());
    parms->SetAngleTolerance(MODL_ask_angle_tolerance());
}

// Prepares one part and raises on any failure. It neither undoes its changes nor restores the work
// part; commit_feature does both. The result is filled only while empty, so it ends as the first
// part's feature that succeeded.
void PlatePreparationBuilder::PreparePart(const std::string& entry, FEATURE_RECORD** result) const {
    PART_part* part = PlatePrepFindPart(entry);
    if (!part)
        ERROR_raisef(kPlatePrepBuilderSource, __LINE__, kPrepPartNotFound, "The part %s is not loaded.", entry.c_str());
    // Both conversion methods clone expressions into the work part, so the switch has to come
    // before them.
    if (CONTEXT_ask_work_part() != part) CONTEXT_set_work_part_quiet(part);
    CM_part* cm = PART_ask_cm_part_of_part_p(part);
    FEATURE_RECORD* existing = nullptr;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(cm)) {
        FEATURE_PARMS* p = r->GetParms();
        // The loop does not stop at a match, so the last one wins: with preparations at the second
        // and fifth records, the fifth is edited.
        if (p && OM::IsSubClass(p->GetClassId(), Ship::PlatePreparationClassId)) existing = r;
    }
    if (existing) {
        UpdateParmsWithBuilderData(static_cast<Ship::PlatePreparation*>(existing->GetParms()));
        UPDATE_log_object_to_update(OM_ask_object_tag(existing));
        if (!*result) *result = existing;
        if (int code = UPDATE_do_update()) ERROR_raise(kPlatePrepBuilderSource, __LINE__, code, nullptr);
        return;
    }
    Ship::PlatePreparation* parms = nullptr;
    {
        // The scope covers just the creation, so the parameters object is made in this part's
        // partition.
        OM::PartitionScope scope(PART_ask_partition(part));
        parms = Ship::PlatePreparationFactory::Create();
    }
    ConvertBuilderToParmsData(parms);
    if (int code = UPDATE_do_update()) ERROR_raise(kPlatePrepBuilderSource, __LINE__, code, nullptr);
    FEATURE_RECORD* made = nullptr;
    if (int code = CM_create_frec_using_parms(cm, parms, &made))
        ERROR_raise(kPlatePrepBuilderSource, __LINE__, code, nullptr);
    FREC_set_name(made, "Plate Preparation");
    if (int code = CM_include_frec(made, false)) ERROR_raise(kPlatePrepBuilderSource, __LINE__, code, nullptr);
    if (int code = CM_apply_frec(made, false)) ERROR_raise(kPlatePrepBuilderSource, __LINE__, code, nullptr);
    if (!*result) *result = made;
    // The body reference and the new record are logged as created before the update below, so that
    // update takes them into account.
    Ship::BodyRef* ref = Ship::BodyRefFactory::Create(OM_ask_object_tag(part), made);
    UPDATE_log_object_created(ref->ask_tag());
    UPDATE_log_object_created(OM_ask_object_tag(made));
    if (int code = UPDATE_do_update()) ERROR_raise(kPlatePrepBuilderSource, __LINE__, code, nullptr);
    // An update that built no flat body says why on the record.
    if (!FREC_ask_body(made)) {
        const std::vector<Diagnostic::Entry> why = Diagnostic::AskDiagnostics(OM_ask_object_tag(made));
        // An update can return 0 and still leave no body. The first diagnostic then supplies the
        // error, with a general code when there is none.
        if (why.empty()) ERROR_raise(kPlatePrepBuilderSource, __LINE__, Ship::PlatePrep::kPrepNoPlateBody, nullptr);
        ERROR_raise(kPlatePrepBuilderSource, __LINE__, why.front().code,
                    why.front().text.empty() ? nullptr : why.front().text.c_str());
    }
    FMI_invoke_post_update(made);
}

// Works in two ways. With a record it rewrites that feature's parameters and logs it for update,
// ignoring the part list. Without one it goes through the listed parts, each under its own mark,
// and then restores the root and work parts.
int PlatePreparationBuilder::commit_feature(FEATURE_RECORD** out) {
    if (int code = validate_nothrow()) return code;
    if (out) *out = nullptr;
    if (FEATURE_RECORD* record = get_frec()) {
        try {
            ConvertBuilderToParmsData(static_cast<Ship::PlatePreparation*>(record->GetParms()));
        } catch (Error::Exception& e) {
            const int code = e.askCode();
            e.Acknowledge();
            // An exception that carries code 0 must not be returned as success, so it becomes the
            // internal error code.
            return code ? code : ERROR_INTERNAL;
        }
        UPDATE_log_object_to_update(OM_ask_object_tag(record));
        if (out) *out = record;
        return 0;
    }
    // Remembered before the loop because PreparePart changes the work part.
    PART_part* root = CONTEXT_ask_user_root_part_p();
    PART_part* work = CONTEXT_ask_work_part();
    FEATURE_RECORD* result = nullptr;
    // The first part's failure: what the commit answers when it made nothing.
    int firstFailure = 0;
    const std::vector<std::string> entries = PartNames();
    for (const std::string& entry : entries) {
        const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, kPlatePrepCommitMark);
        // PreparePart may set the result before a later step fails. Going back to this value keeps
        // the result from pointing at a feature that the undo removes.
        FEATURE_RECORD* before = result;
        try {
            PreparePart(entry, &result);
        } catch (std::exception& caught) {
            Error::Exception e = Error::Severe::Convert(caught);
            // Code, line and text are copied out before the error is acknowledged, since the
            // reports below still need them.
            const int code = e.askCode();
            const int line = e.askLine();
            const std::string text = e.askText().empty() ? std::string(ERROR_decode(code)) : e.askText();
            e.Acknowledge();
            result = before;
            if (!firstFailure) firstFailure = code ? code : ERROR_INTERNAL;
            UNDO_ZAN_undo_to_mark(mark, kPlatePrepCommitMark);
            ERROR_lprintf("File %s, line %d, error %d:\n  %s\n", kPlatePrepBuilderSource, line, code,
                          ERROR_decode(code));
            if (!BASE_LISTWIN_is_open()) BASE_LISTWIN_open_device();
            base_ListWin_AddLine(FormatC("Plate Preparation: did not process %s correctly.\n", entry.c_str()).c_str());
            // The user reads why, not only that it failed.
            base_ListWin_AddLine(FormatC("  Error %d: %s\n", code, text.c_str()).c_str());
        }
        // Reached after success and failure alike, so no part leaves its mark behind.
        UNDO_ZAN_delete_mark(mark, kPlatePrepCommitMark);
    }
    // The root is restored first; the work part is compared only afterwards, so a change caused by
    // the root switch is corrected too.
    if (root && CONTEXT_ask_user_root_part_p() != root) CONTEXT_set_user_root_part(root);
    if (work && CONTEXT_ask_work_part() != work) CONTEXT_set_work_part_quiet(work);
    UPDATE_do_update();
    if (out) *out = result;
    // Nothing made: the first failure says why; a list of nothing made
    // nothing without one.
    if (out && !result) return firstFailure ? firstFailure : kPrepNoFeatureMade;
    return 0;
}

}  // namespace ShipJA
}  // namespace Vemo
