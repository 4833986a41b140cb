// The generic commit of parameter-based builders: editing a feature, creating
// one, one per design element, or several in turn under a progress bar. Each
// step runs under its own undo mark and host memory mark, so that a failing
// step leaves the model as it was before the step.
#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_FeatureParmsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BodyRef_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "vemo/attr.h"
#include "vemo/commit_services.h"
#include "vemo/feature_body.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/progress.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {

namespace {

const char kFeatureParmsBuilderSource[] = "src/ship/no/ind/ShipJA_FeatureParmsBuilder";
const int kNewDesignElementFailed = 3685201;

// The code of a caught exception, after stamping it with this source and
// handing it to the host's error reporting.
int ReportCaught(std::exception& caught, int line, ProgressBar** bar = nullptr) {
    Error::Exception converted = Error::Severe::Convert(caught);
    converted.SetLocation(kFeatureParmsBuilderSource, line, 0);
    if (bar && *bar) {
        ProgressBar::Destroy(*bar);
        *bar = nullptr;
    }
    ERROR_report(converted);
    return converted.askCode();
}

// The undo and memory marks of one step. Opening raises (severe) when the
// undo mark cannot be set, except for the commit's own marks.
class StepMarks {
public:
    explicit StepMarks(const char* name) : m_name(name), m_memory(SM_set_mark()) {
        m_mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, name);
    }
    bool Open() const { return m_mark > 0; }
    int MarkCode() const { return m_mark > 0 ? 0 : (m_mark ? -m_mark : OM_ERR_BAD_MARK); }
    void RaiseIfNotOpen() {
        if (Open()) return;
        SM_free_to_mark(m_memory);
        m_closed = true;
        ERROR_raisef(kFeatureParmsBuilderSource, __LINE__, MarkCode(), "Failed to set mark = code %d", MarkCode());
    }
    // Undoes the step when it failed, keeps it otherwise; frees the memory.
    void Close(int result) {
        if (m_closed) return;
        m_closed = true;
        if (Open()) {
            if (result) UNDO_ZAN_undo_to_mark(m_mark, m_name);
            UNDO_ZAN_delete_mark(m_mark, m_name);
        }
        SM_free_to_mark(m_memory);
    }
    ~StepMarks() { Close(1); }

private:
    const char* m_name;
    SM_mark_t m_memory;
    int m_mark = 0;
    bool m_closed = false;
};

Ship::FeatureParms* ShipParmsOf(FEATURE_RECORD* record) {
    return record ? dynamic_cast<Ship::FeatureParms*>(record->GetParms()) : nullptr;
}

std::vector<tag_t> BodyRefsOf(OM::Set* set) {
    std::vector<tag_t> out;
    for (tag_t t : set->Members()) {
        OM::Object* o = OM::TAG_ask_pointer_of_tag(t);
        if (o && OM::IsSubClass(o->GetClassId(), BREF_referenceClassId)) out.push_back(t);
    }
    return out;
}

CM_part* WorkCmPart() {
    PART_part* work = CONTEXT_ask_work_part();
    return work ? PART_ask_cm_part_of_part_p(work) : nullptr;
}

// Restores the update lock and the work occurrence of a creation that
// switches parts, also when it ends by an exception.
class CreationScope {
public:
    CreationScope() : m_occurrence(CONTEXT_ask_work_occ()) {}
    void LockUpdates() {
        m_lockState = UPDATE_lock();
        m_locked = true;
    }
    void Flush() {
        UPDATE_set_lock_state(m_lockState);
        UPDATE_do_update();
        UPDATE_lock();
    }
    void Restore() {
        if (m_locked) UPDATE_set_lock_state(m_lockState);
        m_locked = false;
        CONTEXT_set_work_occ_quiet(m_occurrence);
        m_restored = true;
    }
    ~CreationScope() {
        if (!m_restored) Restore();
    }

private:
    tag_t m_occurrence;
    bool m_lockState = false;
    bool m_locked = false;
    bool m_restored = false;
};

}  // namespace

// Holds the progress bar of a several-features commit, so that an exception
// destroys it.
class ProgressBarHolder {
public:
    ProgressBar* bar = nullptr;
    ~ProgressBarHolder() {
        if (bar) ProgressBar::Destroy(bar);
    }
};

void FeatureParmsBuilder::init_object(CM_part* part, FEATURE_RECORD* record) { init_feat_builder(part, record); }

// The four conversions of this level have nothing of their own to do.
void FeatureParmsBuilder::ImplementConvertBuilderDataToParms(int, Ship::FeatureParms*) {}
void FeatureParmsBuilder::ImplementConvertParmsToBuilderData(Ship::FeatureParms*) {}
void FeatureParmsBuilder::ImplementValidateBuilderData() {}
void FeatureParmsBuilder::ImplementCloneBuilder(int, FeatureParmsBuilder*) {}

int FeatureParmsBuilder::GetNumberOfDesignElements() const { return 0; }
UString FeatureParmsBuilder::GetDesignElementName() const { return UString(""); }
tag_t FeatureParmsBuilder::GetAssemblyPart() const { return NULL_TAG; }
bool FeatureParmsBuilder::ShouldCloneBuilder() const { return false; }
tag_t FeatureParmsBuilder::GetDesignElement(int) const { return NULL_TAG; }
void FeatureParmsBuilder::PostCreate(FEATURE_RECORD*) {}
void FeatureParmsBuilder::PostProcess() {}
bool FeatureParmsBuilder::PartAttribute(int, UString&, UString&) const { return false; }

int FeatureParmsBuilder::validate_nothrow() {
    StepMarks marks("validate_nothrow");
    int result = 0;
    try {
        marks.RaiseIfNotOpen();
        ValidateBuilderData();
    } catch (std::exception& caught) {
        result = ReportCaught(caught, __LINE__);
    }
    marks.Close(result);
    return result;
}

int FeatureParmsBuilder::commit_feature(FEATURE_RECORD** record) {
    StepMarks marks("Ship_FeatureParmsBuilder::commit_feature");
    if (!marks.Open()) {
        int code = marks.MarkCode();
        marks.Close(0);
        ERROR_lprintf("Failed  to set mark = code %d\n", code);
        return code;
    }
    int result = 0;
    ProgressBarHolder bar;
    try {
        if (!record) ERROR_raise(kFeatureParmsBuilderSource, __LINE__, ERROR_NULL_PTR, "null ptr");
        if (get_frec()) {
            *record = get_frec();
            EditFeature(*record);
        } else {
            int n = GetNumberOfDesignElements();
            if (n > 0) {
                result = CreateOnePerDesignElement(n);
            } else if (n < 0) {
                result = CreateSeveral(-n, bar);
            } else {
                tag_t element = GetDesignElement(0);
                CreationScope scope;
                if (element) {
                    SHIP_UTILS_loadPartOfObject(element);
                    Vemo::Ship::CpdUtils(__FILE__)->SetCreationPart(element);
                }
                result = CommitShared(0, record);
                if (element || CONTEXT_ask_work_part()) scope.Restore();
                UPDATE_do_update();
            }
        }
        if (!result) PostProcess();
    } catch (std::exception& caught) {
        result = ReportCaught(caught, __LINE__, &bar.bar);
    }
    marks.Close(result);
    if (result && record) *record = nullptr;
    return result;
}

void FeatureParmsBuilder::EditFeature(FEATURE_RECORD* record) {
    Ship::FeatureParms* parms = ShipParmsOf(record);
    if (!parms)
        ERROR_raise(kFeatureParmsBuilderSource, __LINE__, ERROR_NULL_PTR, "the edited feature has no ship parameters");
    ConvertBuilderDataToParms(0, parms);
    if (parms->DoesCreateMultipleBodies()) {
        OM::Set* set = OM::OM_create_set();
        try {
            parms->AskBodyParents(record, set);
            std::vector<tag_t> now = BodyRefsOf(set);
            std::vector<tag_t> before = FREC__ask_modify_brefs(record);
            std::vector<tag_t> stale, added;
            for (tag_t r : before)
                if (!set->Contains(r)) stale.push_back(r);
            for (tag_t r : now)
                if (std::find(before.begin(), before.end(), r) == before.end()) added.push_back(r);
            // A feature whose bodies did not change is left alone.
            if (!added.empty() || !stale.empty()) {
                std::vector<FREC_bref_replacement_s> pairs;
                for (tag_t r : added) {
                    FREC_bref_replacement_s p;
                    p.bref = r;
                    pairs.push_back(p);
                }
                FREC_replace_brefs(record, static_cast<int>(pairs.size()), pairs.data(),
                                   static_cast<int>(stale.size()), stale.data());
            }
        } catch (...) {
            OM::OM_delete_object(set);
            throw;
        }
        OM::OM_delete_object(set);
    }
    UPDATE_log_object_to_update(record->ask_tag());
}

int FeatureParmsBuilder::CreateOnePerDesignElement(int n) {
    CreationScope scope;
    CPD::ICPDUtils* cpd = Vemo::Ship::CpdUtils(__FILE__);
    UString name = GetDesignElementName();
    tag_t* parts = cpd->AskDesignElementParts(name.utf8_str(), GetAssemblyPart(), n);
    int result = 0;
    try {
        // Every element needs its part: one without would leave the commit
        // short of a feature it was asked for, so nothing is made then.
        for (int i = 0; i < n; ++i)
            if (!parts || !parts[i])
                ERROR_raise(kFeatureParmsBuilderSource, __LINE__, kNewDesignElementFailed,
                            "Failed to create new design element.");
        for (int i = 0; i < n && result == 0; ++i) {
            tag_t part = parts[i];
            UString title, value;
            if (PartAttribute(i, title, value) && !title.empty()) {
                if (tag_t holder = ES_get_part_attribute_from_part(part)) {
                    // A title without a value is written as an attribute of no value.
                    Attr::Value v = value.empty() ? Attr::Value(0) : Attr::Value(value);
                    Attr::SetUserAttribute(holder, "", title.utf8_str(), v);
                }
            }
            cpd->SetCreationPart(part);
            FEATURE_RECORD* created = nullptr;
            result = CommitShared(i, &created);
            Ship::FeatureParms* parms = ShipParmsOf(created);
            if (result == 0 && parms && parms->CanCreateBodyRef()) {
                PART_part* owner = CM_ask_part(created->GetPart());
                Ship::BodyRef* ref = Ship::BodyRefFactory::Create(owner ? owner->ask_tag() : NULL_TAG, created);
                UPDATE_log_object_created(ref->ask_tag());
            }
        }
    } catch (...) {
        SM_free(parts);
        throw;
    }
    scope.Restore();
    SM_free(parts);
    UPDATE_do_update();
    return result;
}

int FeatureParmsBuilder::CreateSeveral(int count, ProgressBarHolder& bar) {
    CreationScope scope;
    bar.bar = ProgressBar::Create();
    scope.LockUpdates();
    tag_t current = NULL_TAG;
    struct Failure {
        int index;
        int code;
    };
    std::vector<Failure> failures;
    for (int i = 0; i < count; ++i) {
        bar.bar->Update("Creating features", 0, count, i);
        tag_t element = GetDesignElement(i);
        if (element && element != current) {
            if (i > 0) scope.Flush();
            SHIP_UTILS_loadPartOfObject(element);
            Vemo::Ship::CpdUtils(__FILE__)->SetCreationPart(element);
            current = element;
        }
        PART_part* work = CONTEXT_ask_work_part();
        tag_t workTag = work ? work->ask_tag() : NULL_TAG;
        if (!element && workTag != current) {
            if (i > 0) scope.Flush();
            current = workTag;
        }
        FEATURE_RECORD* created = nullptr;
        // A failing element leaves nothing behind (its own marks undo it);
        // the others are still tried, so that every failure is reported.
        if (int code = CommitShared(i, &created)) failures.push_back(Failure{i, code});
    }
    ProgressBar::Delete(bar.bar);
    bar.bar = nullptr;
    scope.Restore();
    UPDATE_do_update();
    if (failures.empty()) return 0;
    // The commit does not report success when some of its features could not
    // be made: the failures are reported together and the commit fails with
    // the first one's code, which undoes the features it made.
    std::string list;
    for (const Failure& f : failures)
        list += (list.empty() ? "" : ", ") + std::to_string(f.index + 1) + " (error " + std::to_string(f.code) + ")";
    ERROR_lprintf("%zu of %d features could not be created: %s\n", failures.size(), count, list.c_str());
    return failures.front().code;
}

int FeatureParmsBuilder::CommitShared(int index, FEATURE_RECORD** record) {
    StepMarks marks("CommitShared");
    int result = 0;
    FeatureParmsBuilder* clone = nullptr;
    try {
        marks.RaiseIfNotOpen();
        FeatureParmsBuilder* builder = this;
        if (ShouldCloneBuilder()) {
            OM::Object* made = OM_create_object(GetClassId());
            clone = dynamic_cast<FeatureParmsBuilder*>(made);
            if (clone) {
                clone->init_object(WorkCmPart(), nullptr);
                clone->CloneBuilder(index, this);
                builder = clone;
            } else if (made) {
                OM::OM_delete_object(made);
            }
        }
        result = builder->CreateFeature(index, record);
        if (result == 0) builder->PostCreate(*record);
        // The clone lives for this element only.
        if (result == 0 && clone) UPDATE_log_object_to_delete(clone->ask_tag());
    } catch (std::exception& caught) {
        result = ReportCaught(caught, __LINE__);
    }
    // A failed element's clone goes through its own destroy before the undo
    // below frees it: undoing its creation frees the object, not what its
    // sub-builders hold outside the object manager.
    if (result && clone) {
        try {
            OM::OM_delete_object(clone);
        } catch (std::exception& caught) {
            ReportCaught(caught, __LINE__);
        }
    }
    marks.Close(result);
    if (result && record) *record = nullptr;
    return result;
}

int FeatureParmsBuilder::CreateFeature(int index, FEATURE_RECORD** record) {
    StepMarks marks("CreateFeature");
    int result = 0;
    OM::Set* set = nullptr;
    try {
        marks.RaiseIfNotOpen();
        CM_part* part = WorkCmPart();
        if (!part)
            ERROR_raise(kFeatureParmsBuilderSource, __LINE__, ERROR_NULL_PTR,
                        "there is no work part to create the feature in");
        *record = nullptr;
        if (int code = CM_create_frec(part, GetFeatureParmsClass(index), record))
            ERROR_raise(kFeatureParmsBuilderSource, __LINE__, code, nullptr);
        if (*record) {
            Ship::FeatureParms* parms = ShipParmsOf(*record);
            if (!parms)
                ERROR_raise(kFeatureParmsBuilderSource, __LINE__, FEATURE_ERR_NOT_OF_CLASS,
                            "the feature has no ship parameters");
            ConvertBuilderDataToParms(index, parms);
            FREC_set_name(*record, parms->GetName().utf8_str());
            bool target = true;
            set = OM::OM_create_set();
            parms->AskBodyParents(*record, set);
            if (set->Count()) target = false;
            if (parms->DoesCreateMultipleBodies()) {
                std::vector<tag_t> refs = BodyRefsOf(set);
                result = CM_create_frec_mbf(*record, static_cast<int>(refs.size()), refs.data(), false);
                // A feature over several bodies takes its place in the
                // history and builds like any other.
                if (result == 0) result = CM_include_frec(*record, false);
                if (result == 0) result = CM_apply_frec(*record, false);
            } else {
                if (parms->DoesCreateABody() && !target) {
                    tag_t first = set->At(0);
                    tag_t body = first ? BREF_ask_wqtag_of_bref(first) : NULL_TAG;
                    if (first && body)
                        BREF_set_current_target(part, body);
                    else
                        target = true;
                }
                result = CM_include_frec(*record, target);
                if (result == 0) result = CM_apply_frec(*record, target);
            }
            OM::OM_delete_object(set);
            set = nullptr;
            if (result == 0) parms->PostUpdate(*record);
        }
    } catch (std::exception& caught) {
        result = ReportCaught(caught, __LINE__);
    }
    if (set) OM::OM_delete_object(set);
    marks.Close(result);
    if (result) *record = nullptr;
    return result;
}

}  // namespace ShipJA
}  // namespace Vemo
