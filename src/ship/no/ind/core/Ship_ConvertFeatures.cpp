#include "ship/no/ind/core/Ship_ConvertFeatures.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "vemo/cformat.h"
#include "vemo/debug.h"
#include "vemo/error.h"
#include "vemo/exp_comment.h"
#include "vemo/exp_zr.h"
#include "vemo/feature_body.h"
#include "vemo/feature_conversion.h"
#include "vemo/feature_copy.h"
#include "vemo/jam.h"
#include "vemo/klink.h"
#include "vemo/measure.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {
namespace {

// Rule classes of the earlier ship features and the native parameters that
// take them over, in lookup order.
struct NativeRow {
    const char* ruleClass;
    const char* nativeClass;
};
const NativeRow kNativeClasses[] = {
    {"orvo_ship_belt_04", "Vemo::Ship::Profile"},
    {"orvo_ship_bracket_02", "Vemo::Ship::Bracket"},
    {"orvo_ship_custom_end_cut_02", "Vemo::Ship::EndCut"},
    {"orvo_ship_cutout_01", "Vemo::Ship::Cutout"},
    {"orvo_ship_profile_03", "Vemo::Ship::Profile"},
    {"orvo_ship_profile_cutout_07", "Vemo::Ship::ProfileCutout"},
    {"orvo_ship_support_02", "Vemo::Ship::SteelSupport"},
    {"orvo_ship_vent_holes_04", "Vemo::Ship::SteelVentHoles"},
    {"orvo_ship_weld_on_edge_01", "Vemo::Ship::WeldCut"},
    {"orvo_ship_weld_along_edge_02", "Vemo::Ship::WeldCut"},
    {"orvo_ship_rolling_lines_01", "Vemo::Ship::RollingLine"},
    {"orvo_ship_maindimension_01", "Vemo::Ship::MainDimensions"},
};

const char kDebugToken[] = "Ship_ConvertFeatures";

bool debugging() { return RDEBUG_ask_check_level() >= 1 && RDEBUG_is_token_on(kDebugToken); }

// The temporary mark of the open batch and what the batch converted so far.
struct Batch {
    int mark = 0;
    int converted = 0;
};

// Closes the batch, keeping its changes.
void keepBatch(Batch& batch) {
    if (!batch.mark) return;
    if (UNDO_ZAN_delete_to_mark(batch.mark, nullptr))
        ERROR_raisef(__FILE__, __LINE__, ERROR_INTERNAL, "Cannot delete to markd %d", batch.mark);
    batch.mark = 0;
    batch.converted = 0;
}

// The feature to make current again after the run: from the current
// feature back to the first that can be made current and is browseable.
// The feature at or before f that can be made current, none when there is
// none.
FEATURE_RECORD* featureToRestoreFrom(FEATURE_RECORD* f) {
    while (f && !(FREC_is_valid_to_make_current_feature(f) && FREC_is_browseable(f))) {
        FEATURE_RECORD* previous = FREC_ask_prev_feature_to_make_current(f);
        if (!previous || previous == f) return nullptr;
        f = previous;
    }
    return f;
}

FEATURE_RECORD* featureToRestore(CM_part* cm) { return featureToRestoreFrom(CM_part_get_current_feature(cm)); }

}  // namespace

int GetNativeClassOfRuleClass(const char* ruleClass) {
    if (!ruleClass) return -1;
    for (const NativeRow& row : kNativeClasses) {
        if (std::strcmp(row.ruleClass, ruleClass)) continue;
        // A native class that is not built is not registered: no candidate.
        int id = OM::OM_ask_class_id(row.nativeClass);
        return id ? id : -1;
    }
    return -1;
}

void ConvertFeatures(tag_t part, int* found, int* converted) {
    if (found) *found = 0;
    if (converted) *converted = 0;
    OM::Object* o = part ? TAG_ask_pointer_of_tag(part) : nullptr;
    if (!o || !OM::IsSubClass(o->GetClassId(), PART_partClassId)) return;
    auto* p = static_cast<PART_part*>(o);
    if (debugging()) ERROR_lprintf("--- Looking for ZR features to convert in part %s\n", PART_ask_filename_of_part(p));
    CONTEXT_set_work_part_quiet(p);
    CM_part* cm = PART_ask_cm_part_of_part_p(p);
    if (!cm) return;
    UPDATE_do_update();
    std::vector<FEATURE_RECORD*> records = FREC_ask_all_frecs_of_part(cm);
    FEATURE_RECORD* restore = featureToRestore(cm);
    // Tags, not the records: a conversion may delete records of the list.
    std::vector<tag_t> tags;
    for (FEATURE_RECORD* r : records) tags.push_back(OM_ask_object_tag(r));
    const tag_t restoreTag = restore ? OM_ask_object_tag(restore) : NULL_TAG;
    int frequency = UNDO_CM_ask_pmark_frequency();
    IM::InstanceManager* manager = IM_ask_instance_manager(part);
    int candidates = 0, kept = 0;
    Batch batch;
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        FEATURE_RECORD* record = *it;
        // A record an earlier conversion of the run deleted is gone.
        tag_t recordTag = OM_ask_object_tag(record);
        if (!TAG_ask_pointer_of_tag(recordTag) || FREC_is_suppressed(record)) continue;
        KLINK* link = KLINK_ask_klink_of_object(recordTag);
        IM::Instance* instance = link ? KLINK_ask_instance(link) : nullptr;
        if (!instance || !manager) continue;
        std::string name = instance->AskNameChain();
        if (name.empty()) continue;
        TEXT_p_t chain = TEXT_create(name.c_str());
        TEXT_s* cls = SHIPZR_ask_instance_class(chain);
        TEXT_free(chain);
        if (!cls) continue;
        std::string ruleClass = TEXT_ask_utf8(cls);
        TEXT_free(cls);
        int classId = GetNativeClassOfRuleClass(ruleClass.c_str());
        if (classId == -1) continue;

        ++candidates;
        if (debugging()) ERROR_lprintf("--- Found Candidate ZR Class %s\n", ruleClass.c_str());
        if (!batch.mark) batch.mark = CMERR_set_temp_undo_mark();
        try {
            if (ConvertRuleFeature(name.c_str(), part, classId)) ++batch.converted;
        } catch (const std::exception& caught) {
            Error::Exception error = Error::Severe::Convert(caught);
            error.SetLocation(__FILE__, __LINE__);
            std::string featureName = TAG_ask_pointer_of_tag(recordTag) ? FREC_ask_name(record).str() : std::string();
            // The open batch goes, its conversions with it.
            CMERR_undo_and_delete_mark(batch.mark);
            batch.mark = 0;
            batch.converted = 0;
            ERROR_lprintf("failed to convert ZR feature %s - %s in part %s : %s\n", name.c_str(), featureName.c_str(),
                          PART_ask_filename_of_part(p), ERROR_decode(error.askCode()));
            if (ERROR_should_be_reraised(error.askCode(), error.askKind())) error.Rethrow();
            ERROR_report(error);
        }
        if (candidates % frequency == 0 && batch.mark) {
            kept += batch.converted;
            keepBatch(batch);
        }
    }
    if (batch.mark) {
        kept += batch.converted;
        keepBatch(batch);
    }
    if (found) *found = candidates;
    if (converted) *converted = kept;
    // A conversion may delete the feature to restore (a leftover slave of the
    // rule feature at the end of the model): the model then goes back to
    // where it stood, the end when it stood at the end, else the nearest
    // earlier feature still there. Left rolled back, the features after the
    // converted one (its own cuts among them) would stay unbuilt.
    if (restore) {
        if (!TAG_ask_pointer_of_tag(restoreTag)) {
            auto at = std::find(tags.begin(), tags.end(), restoreTag);
            const bool wasLast = at != tags.end() && at + 1 == tags.end();
            restore = nullptr;
            if (wasLast) {
                const std::vector<FEATURE_RECORD*> now = FREC_ask_all_frecs_of_part(cm);
                restore = featureToRestoreFrom(now.empty() ? nullptr : now.back());
            } else {
                while (at != tags.begin() && !restore) {
                    --at;
                    OM::Object* o = TAG_ask_pointer_of_tag(*at);
                    if (o && OM::IsSubClass(o->GetClassId(), FEATURE_RECORDClassId))
                        restore = featureToRestoreFrom(static_cast<FEATURE_RECORD*>(o));
                }
            }
        }
    }
    if (restore) {
        FREC_make_current_feature(restore);
        if (candidates) UpdateAllFeaturesAfterConversion();
    }
}

bool ConvertRuleFeature(const char* instance, tag_t part, int classId) {
    IM::InstanceManager* manager = IM_ask_instance_manager(part);
    IM::Instance* inst = manager && instance ? KBL_ask_part_from_name_chain(manager, instance) : nullptr;
    OM::Object* driven = inst ? TAG_ask_pointer_of_tag(inst->AskObject()) : nullptr;
    if (!driven || !OM::IsSubClass(driven->GetClassId(), FEATURE_RECORDClassId)) return false;
    auto* record = static_cast<FEATURE_RECORD*>(driven);
    tag_t recordTag = OM_ask_object_tag(record);
    FREC_make_current_feature(record);
    ReplaceParmsForConversion(record, classId);
    // The rule manager learns that the instance is converted (its class's
    // conversion function, when one is registered, runs).
    TEXT_p_t name = TEXT_create(instance);
    JAM::ProgramCall call(part);
    call.AddText(name).AddInt(0);
    try {
        CallAutomationMember("RuleManager", 0, "ConvertInstance", call, false);
    } catch (...) {
        TEXT_free(name);
        throw;
    }
    TEXT_free(name);
    UPDATE_do_update();
    OM::Object* after = TAG_ask_pointer_of_tag(recordTag);
    if (!after || !OM::IsSubClass(after->GetClassId(), FEATURE_RECORDClassId))
        ERROR_raise(__FILE__, __LINE__, 670004, "object is no longer a valid feature");
    if (FREC_is_suppressed(record)) ERROR_raise(__FILE__, __LINE__, 670006, "feature failed to update");
    return true;
}

void ReplaceParmsForConversion(FEATURE_RECORD* record, int classId) {
    if (!record) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "null ptr");
    FEATURE_PARMS* old = record->GetParms();
    tag_t oldTag = old ? OM_ask_object_tag(old) : NULL_TAG;
    OM::PartitionScope scope(OM_ask_object_partition(record));
    auto* parms = static_cast<FEATURE_PARMS*>(OM::ObjectFactory::CreateObject(classId, OM_MEMORY_PERSISTENT, nullptr));
    parms->convert_parms(old, record, nullptr);
    // Taking the record over replaces the old parameters, which then go;
    // old ones still there are deleted here.
    if (oldTag && TAG_ask_pointer_of_tag(oldTag)) OM_delete_object(old);
}

int UpdateAllFeaturesAfterConversion() {
    PART_part* work = CONTEXT_ask_work_part();
    CM_part* cm = work ? PART_ask_cm_part_of_part_p(work) : nullptr;
    if (int code = UPDATE_log_all_features(cm)) return code;
    UPDATE_reset_failures(cm);
    UPDATE_do_update();
    return 0;
}

tag_t CopySketchForConversion(tag_t entity) {
    if (!entity) return NULL_TAG;
    FEATURE_RECORD* owner = SKETCH_is_sketch(entity) ? SKETCH_ask_feature(entity) : FREC_ask_frec_of_object(entity);
    std::vector<FEATURE_RECORD*> records;
    if (owner) records.push_back(owner);
    // The copy keeps the parents of the original: each maps to itself, a
    // reference by the entity it names.
    CMCP_tag_map map;
    for (tag_t parent : records.empty() ? std::vector<tag_t>()
                                        : CMCP_ask_ext_parents_of_frecs(records, CMCP_EXT_PARENTS_NAMED)) {
        OM::Object* o = TAG_ask_pointer_of_tag(parent);
        int cls = o ? o->GetClassId() : 0;
        if (cls && OM::IsSubClass(cls, EDGE_REFERENCEClassId))
            parent = EDGEREF_ask_edge(parent);
        else if (cls && OM::IsSubClass(cls, FACE_REFERENCEClassId))
            parent = FACEREF_ask_face(parent);
        else if (cls && OM::IsSubClass(cls, BREF_referenceClassId))
            parent = BREF_ask_zaneid_of_bref(parent);
        if (!parent) continue;
        map[parent] = parent;
        CMCP_add_imply_object_to_map(parent, parent, &map);
    }
    const MTX4_s identity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    std::vector<FEATURE_RECORD*> copies;
    if (int code = FREC_copy_features(records, identity, map, &copies))
        ERROR_raise(__FILE__, __LINE__, code, "Failed to copy sketch");
    return copies.empty() ? NULL_TAG : OM_ask_object_tag(copies.front());
}

void TransferExpressionForConversion(EXP_expression* source, EXP_expression* destination) {
    if (!source || !destination) return;
    std::string formula = EXP_ask_rhs(source);
    std::string comment = ExpZr::ExtractComment(destination).str();
    bool hidden = !EXP_ask_exp_visibility(destination);
    if (hidden) EXP_set_exp_visibility(destination, true);
    if (EXP_ask_unit_type(source) >= 0) EXP_set_unit_type(destination, EXP_ask_unit_type(source));
    int at = EXP_find_comment_position(formula.c_str());
    if (at >= 0) formula.resize(static_cast<std::size_t>(at));
    while (!formula.empty() && (formula.back() == ' ' || formula.back() == '\t')) formula.pop_back();
    PART_part* work = CONTEXT_ask_work_part();
    const tag_t workTag = work ? OM_ask_object_tag(work) : NULL_TAG;
    try {
        if (work && MEASURE_get_so_of_name(work, formula.c_str())) {
            // A formula naming a measurement: the destination follows the
            // measurement, the source keeps the value it has now.
            EXP_edit_exp(workTag, source, EXP_format_value(EXP_ask_value_of_exp(source)).str().c_str());
            EXP_set_comment(source, comment.c_str());
            EXP_edit_exp(workTag, destination, formula.c_str());
            EXP_set_comment(destination, comment.c_str());
        } else {
            EXP_edit_hidden_exp(workTag, destination, formula.c_str());
            EXP_set_comment(destination, comment.c_str());
        }
    } catch (...) {
        if (hidden) EXP_set_exp_visibility(destination, false);
        throw;
    }
    if (hidden) EXP_set_exp_visibility(destination, false);
}

int FormatReal(double value, int precision, bool keep, char* buffer) {
    if (!buffer) return 0;
    if (precision < 1) precision = 1;
    if (precision > 6) precision = 6;
    std::string text = FormatC("%.*f", precision, value);
    if (text.size() > 26) text.resize(26);
    if (!keep) {
        std::size_t separator = text.rfind('.');
        if (separator == std::string::npos) separator = text.rfind(',');
        if (separator != std::string::npos) {
            while (text.size() > separator + 1 && text.back() == '0') text.pop_back();
            if (text.size() == separator + 1) text.pop_back();
        }
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<int>(text.size());
}

}  // namespace Ship
}  // namespace Vemo
