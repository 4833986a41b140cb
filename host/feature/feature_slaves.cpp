// Slave features: the master's list of slaves and each slave's master.
#include "vemo/feature_slaves.h"

#include <algorithm>

#include "feature_internal.h"
#include "vemo/error.h"
#include "vemo/om_host.h"
#include "vemo/update.h"

using namespace Vemo;
using Feature::CheckedRecord;

// Links a slave feature to its master from both ends: the master holds a list of slave tags, and
// the slave holds one master tag and a word of flag bits. Adding and releasing change both ends,
// so the list and the tag keep agreeing. Queries turn the stored tags back into records and leave
// out those that give none. The setting and mark calls share that one flag word, and their
// single-bit changes go through setRecordFlag.
void FREC_add_slave_feature(FEATURE_RECORD* master, FEATURE_RECORD* slave, bool option) {
    FEATURE_RECORD* m = CheckedRecord(master);
    FEATURE_RECORD* s = CheckedRecord(slave);
    // Walks from the master up through its own masters, which keeps the chain free of loops. If A
    // is the master of B, adding A as a slave of B meets A on the second step and raises.
    for (FEATURE_RECORD* up = m; up; up = Feature::RecordOf(FeatureAccess::master(up)))
        if (up == s) ERROR_raise(__FILE__, __LINE__, FREC_ERR_SLAVE_OF_ITSELF, "A feature cannot be its own slave.");
    tag_t current = FeatureAccess::master(s);
    // Adding the same pair twice changes nothing: neither the flags nor the out-of-date state is
    // touched.
    if (current == OM_ask_object_tag(m)) return;
    // A master tag that no longer leads to a record does not block the new link.
    if (current && Feature::RecordOf(current))
        ERROR_raise(__FILE__, __LINE__, FREC_ERR_SLAVE_OF_OTHER, "The feature is already the slave of another feature.");
    Feature::AppendTag(m, FeatureAccess::recordSlavesAttId, FeatureAccess::slaves(m), OM_ask_object_tag(s), true);
    OM_set_tag(s, FeatureAccess::recordMasterAttId, OM_ask_object_tag(m));
    // The two marks outlive the change of master, while the other bits start afresh: an EDITABLE
    // bit set earlier is dropped, and SHOWN and SELECTABLE are switched on.
    const int marks = FeatureAccess::slaveFlags(s) & (FREC_SLAVE_MARK_DATUM | FREC_SLAVE_MARK_FEATURE);
    OM_set_int(s, FeatureAccess::recordSlaveFlagsAttId, FREC_SLAVE_FLAG_SHOWN | FREC_SLAVE_FLAG_SELECTABLE | marks);
    if (option) FREC_mark_out_of_date(s);
}

void FREC_release_slave_feature(FEATURE_RECORD* master, FEATURE_RECORD* slave) {
    FEATURE_RECORD* m = CheckedRecord(master);
    FEATURE_RECORD* s = CheckedRecord(slave);
    std::vector<tag_t> slaves = Feature::LiveTags(FeatureAccess::slaves(m));
    auto it = std::find(slaves.begin(), slaves.end(), OM_ask_object_tag(s));
    if (it == slaves.end())
        ERROR_raise(__FILE__, __LINE__, FREC_ERR_NOT_A_SLAVE, "The feature is not a slave of that feature.");
    slaves.erase(it);
    // The array is cut to the new length and the remaining tags are written from the front, so no
    // gap stays. Releasing s from [a, s, b] leaves length 2 with a and b.
    OM_set_array_length(m, FeatureAccess::recordSlavesAttId, static_cast<int>(slaves.size()));
    for (int i = 0; i < static_cast<int>(slaves.size()); ++i)
        FeatureAccess::slaves(m)->SetTwoWayTagValue(FeatureAccess::recordSlavesAttId, i, slaves[i]);
    OM_set_tag(s, FeatureAccess::recordMasterAttId, NULL_TAG);
}

std::vector<FEATURE_RECORD*> FREC_ask_slave_features(const FEATURE_RECORD* master) {
    std::vector<FEATURE_RECORD*> out;
    for (tag_t t : Feature::LiveTags(FeatureAccess::slaves(CheckedRecord(master))))
        if (FEATURE_RECORD* r = Feature::RecordOf(t)) out.push_back(r);
    return out;
}

std::vector<FEATURE_RECORD*> FREC_ask_slave_features_of_category(const FEATURE_RECORD* master, int category) {
    std::vector<FEATURE_RECORD*> out;
    // An unknown category gives an empty list, not an error.
    if (category != FREC_SLAVE_CATEGORY_MODELLING && category != FREC_SLAVE_CATEGORY_DATA) return out;
    for (FEATURE_RECORD* r : FREC_ask_slave_features(master)) {
        FEATURE_PARMS* p = r->GetParms();
        // A record without parameters counts as not modelling, so it falls under the data
        // category.
        const bool modelling = p && FMA_ask_modelling_slave(p->GetClassId());
        if (modelling == (category == FREC_SLAVE_CATEGORY_MODELLING)) out.push_back(r);
    }
    return out;
}

FEATURE_RECORD* FREC_ask_master_feature(const FEATURE_RECORD* slave) {
    return Feature::RecordOf(FeatureAccess::master(CheckedRecord(slave)));
}

int FREC_ask_slave_flags(const FEATURE_RECORD* slave) { return FeatureAccess::slaveFlags(CheckedRecord(slave)); }

// Replaces the whole word, marks included; to change one bit, use the setting or mark calls.
void FREC_set_slave_flags(FEATURE_RECORD* slave, int flags) {
    OM_set_int(CheckedRecord(slave), FeatureAccess::recordSlaveFlagsAttId, flags);
}

namespace {
void setRecordFlag(FEATURE_RECORD* record, int flag, bool on) {
    FEATURE_RECORD* r = CheckedRecord(record);
    const int flags = FeatureAccess::slaveFlags(r);
    const int next = on ? (flags | flag) : (flags & ~flag);
    // Writes the attribute only when the bit really changes.
    if (next != flags) OM_set_int(r, FeatureAccess::recordSlaveFlagsAttId, next);
}
// Setting 4 is the same bit that FREC_set_feature_mark changes. The datum mark has no setting
// number.
int settingFlag(int setting) {
    switch (setting) {
        case 1: return FREC_SLAVE_FLAG_SHOWN;
        case 2: return FREC_SLAVE_FLAG_SELECTABLE;
        case 3: return FREC_SLAVE_FLAG_EDITABLE;
        case 4: return FREC_SLAVE_MARK_FEATURE;
        default:
            ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Slaves have settings one to four, not %d.",
                         setting);
    }
}
}  // namespace

void FREC_set_slave_setting(FEATURE_RECORD* slave, int setting, bool on) {
    setRecordFlag(slave, settingFlag(setting), on);
}
bool FREC_ask_slave_setting(const FEATURE_RECORD* slave, int setting) {
    return (FeatureAccess::slaveFlags(CheckedRecord(slave)) & settingFlag(setting)) != 0;
}
void FREC_set_datum_mark(FEATURE_RECORD* record, bool on) { setRecordFlag(record, FREC_SLAVE_MARK_DATUM, on); }
bool FREC_has_datum_mark(const FEATURE_RECORD* record) {
    return (FeatureAccess::slaveFlags(CheckedRecord(record)) & FREC_SLAVE_MARK_DATUM) != 0;
}
void FREC_set_feature_mark(FEATURE_RECORD* record, bool on) { setRecordFlag(record, FREC_SLAVE_MARK_FEATURE, on); }
bool FREC_has_feature_mark(const FEATURE_RECORD* record) {
    return (FeatureAccess::slaveFlags(CheckedRecord(record)) & FREC_SLAVE_MARK_FEATURE) != 0;
}

void CM_update_add_frec_to_delete(FEATURE_RECORD* record) {
    UPDATE_log_object_to_delete(OM_ask_object_tag(CheckedRecord(record)));
}
