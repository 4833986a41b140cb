// The feature manager's classes: their registration with the object manager,
// the default operations of feature parameters and the label-table helpers.
#include <cstdarg>
#include <cstdio>
#include <new>
#include <unordered_set>

#include "feature_internal.h"
#include "vemo/feature_conversion.h"
#include "vemo/feature_slaves.h"
#include "vemo/error.h"
#include "vemo/sheet_development_errors.h"
#include "vemo/om_host.h"
#include "vemo/om_storage.h"
#include "vemo/sm.h"

namespace Vemo {

// While the program's globals are being constructed, a registrar object hands the error texts and
// seven class descriptions to the object manager, together with the addresses of the class and
// attribute ids defined here. After that, objects are built through the Create functions, and two
// check functions vet each feature record and history read from a part file. The base parameters
// class answers as if its label table were empty and refuses to write one. A class that keeps a
// table passes its own field and attribute id to the helpers ending in Do, which lean on the list
// functions in namespace Feature. Code that uses a class id must run after the registrar.
int FEATURE_PARMSClassId = 0;
int FEATURE_CURVE_PARMSClassId = 0;
int FSET_parmsClassId = 0;
int FEATURE_RECORDClassId = 0;
int CM_partClassId = 0;
int FREF_labelClassId = 0;
int FREF_referenceClassId = 0;

// These must stay above the registrar object further down. Globals of one source file are
// initialised in the order they are defined, so the ids are fully constructed before registration
// receives their addresses, and no later constructor can overwrite what it stores there.
OM::AttributeId FEATURE_PARMS::m_recordAttId, FEATURE_PARMS::m_mfgDesignModeTagAttId, FSET_parms::m_membersAttId,
    FSET_parms::m_metaTypeAttId, FSET_parms::m_embeddedAttId;
OM::AttributeId FeatureAccess::recordParmsAttId, FeatureAccess::recordPartAttId, FeatureAccess::recordNameAttId,
    FeatureAccess::recordBodyRefsAttId, FeatureAccess::recordToolBodiesAttId, FeatureAccess::recordFaceRefsAttId,
    FeatureAccess::recordEdgeRefsAttId, FeatureAccess::recordBodyAttId, FeatureAccess::recordTimeStampAttId,
    FeatureAccess::recordStateAttId, FeatureAccess::recordParmConstraintAttId, FeatureAccess::recordSlavesAttId,
    FeatureAccess::recordMasterAttId, FeatureAccess::recordSlaveFlagsAttId, FeatureAccess::recordVersionAttId;
OM::AttributeId FeatureAccess::partFeaturesAttId, FeatureAccess::partCurrentAttId,
    FeatureAccess::partNextTimeStampAttId;
OM::AttributeId FeatureAccess::labelRefdAttId, FeatureAccess::labelIndexAttId;
OM::AttributeId FeatureAccess::refEntityAttId, FeatureAccess::refLabelAttId, FeatureAccess::refEdgeAttId;

FEATURE_PARMS::~FEATURE_PARMS() = default;
FEATURE_CURVE_PARMS::~FEATURE_CURVE_PARMS() = default;
FSET_parms::~FSET_parms() = default;

// The write goes through the object manager with the attribute's id instead of assigning the field
// directly, so no separate logging call is needed here.
void FSET_parms::SetEmbedded(int mode) { OM::OM_set_int(this, m_embeddedAttId, mode); }
// A null meta type is stored as an empty string, so passing null makes the group a plain one.
void FSET_parms::SetMetaType(const char* metaType) { OM::OM_set_string(this, m_metaTypeAttId, metaType ? metaType : ""); }
bool FSET_parms::allow_delete_members(FEATURE_RECORD*) const { return false; }
FEATURE_RECORD::~FEATURE_RECORD() = default;
CM_part::~CM_part() = default;
FREF_label::~FREF_label() = default;
FREF_reference::~FREF_reference() = default;

// This setter assigns the field directly and therefore has to log the object itself. The call
// comes before the assignment so that the log meets the object with its old value. Objects flagged
// as not logged skip it.
void FEATURE_PARMS::SetFeatureMfgDesignModeTag(int tag) {
    if (!(GetOmFlags() & OM::OM_FLAG_NOT_LOGGED)) OM::OM__log(this);
    m_mfgDesignModeTag = tag;
}

// Builds the object in memory the caller has already obtained, so nothing is allocated here and a
// null block gives a null object. The other Create functions work the same way. Each relies on the
// block being large enough for its own class, which is what the size functions given at
// registration report.
OM::Object* FEATURE_PARMS::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) FEATURE_PARMS(classId, context) : nullptr;
}
OM::Object* FSET_parms::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) FSET_parms(classId, context) : nullptr;
}
OM::Object* FEATURE_RECORD::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) FEATURE_RECORD(classId, context) : nullptr;
}
OM::Object* CM_part::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) CM_part(classId, context) : nullptr;
}
OM::Object* FREF_label::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) FREF_label(classId, context) : nullptr;
}
OM::Object* FREF_reference::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) FREF_reference(classId, context) : nullptr;
}

namespace {

// Never returns, so the checks below can go straight on after calling it without an else. The
// reason is cut to fit the 200-byte buffer, terminator included. The format attribute makes the
// compiler check the arguments against the format, which is parameter 2, with its values starting
// at parameter 3.
[[noreturn]] __attribute__((format(printf, 2, 3))) void damaged(const char* source, const char* format, ...) {
    char why[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(why, sizeof why, format, args);
    va_end(args);
    ERROR_raisef(__FILE__, __LINE__, PART_ERR_DAMAGED, "Part file %s is damaged: %s", source, why);
}

// Every state bit a saved feature may carry. A new state has to be added here as well, or parts
// holding a feature in that state will be refused as damaged when loaded.
const int kRecordStates = FREC_STATE_INCLUDED | FREC_STATE_BUILT | FREC_STATE_OUT_OF_DATE | FREC_STATE_FAILED |
                          FREC_STATE_SUPPRESSED | FREC_STATE_ADDED;

// Looks only at what a record can show by itself: no unknown state bits, and a history to belong
// to. Whether that history also lists the record is left to checkLoadedHistory. The cast holds
// because the hook is set for the record class alone.
void checkLoadedRecord(const OM::Object* object, const char* source) {
    auto* r = static_cast<const FEATURE_RECORD*>(object);
    tag_t tag = OM_ask_object_tag(r);
    if (r->GetState() & ~kRecordStates) damaged(source, "feature %u has state %d, which no feature has", tag, r->GetState());
    if (!r->GetPart()) damaged(source, "feature %u belongs to no feature history", tag);
}

// A history as sessions write it: the one history of the part, a root; its
// list holds features of this history, each once and included, with time
// stamps it gave, each once; the current feature is one of them, and every
// included feature of the file is in the list.
void checkLoadedHistory(const OM::Object* object, const char* source) {
    auto* cm = static_cast<const CM_part*>(object);
    tag_t tag = OM_ask_object_tag(cm);
    if (!OM::OM_is_root_object(cm)) damaged(source, "feature history %u is not the part's", tag);
    std::unordered_set<const FEATURE_RECORD*> listed;
    std::unordered_set<int> stamps;
    // The list may be null in a history without features. The loop is then skipped, but the walk
    // over the partition below still runs and catches any included feature.
    const OM::PointerVla* list = FeatureAccess::features(cm);
    for (int i = 0; list && i < list->GetCount(); ++i) {
        auto* r = static_cast<const FEATURE_RECORD*>(list->GetValue(i));
        if (!r) continue;  // a deleted feature's place
        tag_t t = OM_ask_object_tag(r);
        if (r->GetPart() != cm) damaged(source, "feature %u is listed in a history it does not belong to", t);
        // The insert does two jobs: it reports a repeat through its second result, and it fills
        // the set that the checks of the current feature and of the partition rely on afterwards.
        if (!listed.insert(r).second) damaged(source, "feature %u is listed twice in its history", t);
        if (!(r->GetState() & FREC_STATE_INCLUDED)) damaged(source, "feature %u is listed in its history but not included", t);
        // Stamps are given from 1 upwards, and the history keeps the next one to give. If that is
        // 5, stamps 1 to 4 are accepted, 0 and 5 are refused, and a second feature with stamp 3 is
        // refused because the set already holds 3.
        int stamp = r->GetTimeStamp();
        if (stamp < 1 || stamp >= FeatureAccess::nextTimeStamp(cm) || !stamps.insert(stamp).second)
            damaged(source, "feature %u has time stamp %d, which its history did not give it", t, stamp);
    }
    // No current feature at all is a valid state; only one that is set but missing from the list
    // is refused.
    const FEATURE_RECORD* current = FeatureAccess::current(cm);
    if (current && !listed.count(current))
        damaged(source, "the current feature %u is not in the history", OM_ask_object_tag(current));
    // The list was checked from the history's side; this pass goes the other way, through all
    // objects of the partition, to find what the list does not mention. A feature that is neither
    // included nor listed passes.
    for (const OM::Object* o : OM::OM_ask_partition_objects(OM_ask_object_partition(cm))) {
        if (o != cm && o->GetClassId() == CM_partClassId) damaged(source, "feature history %u is a second one", OM_ask_object_tag(o));
        if (o->GetClassId() != FEATURE_RECORDClassId) continue;
        auto* r = static_cast<const FEATURE_RECORD*>(o);
        if ((r->GetState() & FREC_STATE_INCLUDED) && !listed.count(r))
            damaged(source, "feature %u is included but not listed in the history", OM_ask_object_tag(r));
    }
}

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The tables and registrations are function-local statics: they last until the program ends, and a
// second call would not construct them again. Base classes are registered before the classes
// derived from them. The offsets are taken in classes for which the compiler would warn about
// offsetof, which is why that warning is switched off around this function.
void FeatureAccess::registerClasses() {
    using OM::HostAttribute;
    using OM::HostClassRegistration;
    // Classes are named by text here because a class may be mentioned before it is registered: the
    // record's table names CM_part, which only gets its turn one registration later, and the
    // history's table names the record in return.
    static const char* const parmsRef[] = {"Vemo::FEATURE_PARMS"};
    static const char* const partRef[] = {"Vemo::CM_part"};
    static const char* const recordRef[] = {"Vemo::FEATURE_RECORD"};
    static const char* const labelRef[] = {"Vemo::FREF_label"};
    static const char* const frefRef[] = {"Vemo::FREF_reference"};

    // Parts saved before the manufacturing mark existed load with it 0.
    static OM::ClassAttributeStruct parms[] = {
        HostAttribute(&FEATURE_PARMSClassId, &FEATURE_PARMS::m_recordAttId, "m_record", offsetof(FEATURE_PARMS, m_record),
                      9, 1),
        HostAttribute(&FEATURE_PARMSClassId, &FEATURE_PARMS::m_mfgDesignModeTagAttId, "m_mfgDesignModeTag",
                      offsetof(FEATURE_PARMS, m_mfgDesignModeTag), 3, 2)};
    // Groups saved before meta types existed load as plain groups.
    static OM::ClassAttributeStruct fset[] = {
        HostAttribute(&FSET_parmsClassId, &FSET_parms::m_membersAttId, "m_members", offsetof(FSET_parms, m_members),
                      0xffff0009, 1, 0x4200),
        HostAttribute(&FSET_parmsClassId, &FSET_parms::m_metaTypeAttId, "m_metaType",
                      offsetof(FSET_parms, m_metaType), 13, 2),
        HostAttribute(&FSET_parmsClassId, &FSET_parms::m_embeddedAttId, "m_embedded",
                      offsetof(FSET_parms, m_embedded), 3, 2)};
    int* rid = &FEATURE_RECORDClassId;
    using R = FEATURE_RECORD;
    static OM::ClassAttributeStruct record[] = {
        HostAttribute(rid, &recordParmsAttId, "m_parms", offsetof(R, m_parms), 4, 1, 0x10000, parmsRef, 1),
        HostAttribute(rid, &recordPartAttId, "m_part", offsetof(R, m_part), 4, 2, 0, partRef, 1),
        HostAttribute(rid, &recordNameAttId, "m_name", offsetof(R, m_name), 16, 3, 0x10000200),
        HostAttribute(rid, &recordBodyRefsAttId, "m_bodyRefs", offsetof(R, m_bodyRefs), 0xffff0009, 4, 0x4200),
        HostAttribute(rid, &recordToolBodiesAttId, "m_toolBodies", offsetof(R, m_toolBodies), 0xffff0009, 5, 0x4200),
        HostAttribute(rid, &recordFaceRefsAttId, "m_faceRefs", offsetof(R, m_faceRefs), 0xffff0004, 6, 0x10200,
                      frefRef, 1),
        HostAttribute(rid, &recordEdgeRefsAttId, "m_edgeRefs", offsetof(R, m_edgeRefs), 0xffff0004, 7, 0x10200,
                      frefRef, 1),
        HostAttribute(rid, &recordBodyAttId, "m_body", offsetof(R, m_body), 9, 8, 0x4000),
        HostAttribute(rid, &recordTimeStampAttId, "m_timeStamp", offsetof(R, m_timeStamp), 3, 9),
        HostAttribute(rid, &recordStateAttId, "m_state", offsetof(R, m_state), 3, 10),
        HostAttribute(rid, &recordParmConstraintAttId, "m_parmConstraint", offsetof(R, m_parmConstraint), 9, 11,
                      0x4000),
        HostAttribute(rid, &recordSlavesAttId, "m_slaves", offsetof(R, m_slaves), 0xffff0009, 12, 0x4200),
        HostAttribute(rid, &recordMasterAttId, "m_master", offsetof(R, m_master), 9, 13, 0x4000),
        HostAttribute(rid, &recordSlaveFlagsAttId, "m_slaveFlags", offsetof(R, m_slaveFlags), 3, 14),
        HostAttribute(rid, &recordVersionAttId, "m_version", offsetof(R, m_version), 3, 15),
    };
    int* pid = &CM_partClassId;
    static OM::ClassAttributeStruct part[] = {
        HostAttribute(pid, &partFeaturesAttId, "m_features", offsetof(CM_part, m_features), 0xffff0004, 1, 0x200,
                      recordRef, 1),
        HostAttribute(pid, &partCurrentAttId, "m_current", offsetof(CM_part, m_current), 4, 2, 0, recordRef, 1),
        HostAttribute(pid, &partNextTimeStampAttId, "m_nextTimeStamp", offsetof(CM_part, m_nextTimeStamp), 3, 3),
    };
    static OM::ClassAttributeStruct label[] = {
        HostAttribute(&FREF_labelClassId, &labelRefdAttId, "m_refd", offsetof(FREF_label, m_refd), 0xffff0009, 1,
                      0x200),
        HostAttribute(&FREF_labelClassId, &labelIndexAttId, "m_index", offsetof(FREF_label, m_index), 3, 2),
    };
    static OM::ClassAttributeStruct fref[] = {
        HostAttribute(&FREF_referenceClassId, &refEntityAttId, "m_entity", offsetof(FREF_reference, m_entity), 9, 1),
        HostAttribute(&FREF_referenceClassId, &refLabelAttId, "m_label", offsetof(FREF_reference, m_label), 3, 2),
        HostAttribute(&FREF_referenceClassId, &refEdgeAttId, "m_edge", offsetof(FREF_reference, m_edge), 0, 3),
    };
    (void)labelRef;
    const unsigned int sub = OM::OM_CLASS_SUB_OBJECT;
    // The attribute count is written out by hand here and in the registrations of groups,
    // histories, labels and references. Adding a row to one of those tables means raising its
    // number too, or the new row is not counted.
    static HostClassRegistration r1("Vemo::FEATURE_PARMS", "Vemo::OM::SubObject", &FEATURE_PARMSClassId,
                                    sub | OM::OM_CLASS_ABSTRACT, parms, 2, &FEATURE_PARMS::Create, nullptr, 2);
    // Adds no attributes of its own and has no Create function, since only classes derived from it
    // are meant to be made.
    static HostClassRegistration r2("Vemo::FEATURE_CURVE_PARMS", "Vemo::FEATURE_PARMS", &FEATURE_CURVE_PARMSClassId,
                                    sub | OM::OM_CLASS_ABSTRACT, nullptr, 0, nullptr, nullptr);
    // The lambda captures nothing, so it converts to a plain function pointer. It must name the
    // same class that Create constructs, as the object is built in place in a block supplied from
    // outside.
    static HostClassRegistration r3("Vemo::FSET_parms", "Vemo::FEATURE_PARMS", &FSET_parmsClassId, sub, fset, 3,
                                    &FSET_parms::Create, [](void*) -> unsigned int { return sizeof(FSET_parms); }, 2);
    // Here the count comes from the table itself, so a new record attribute needs only its row.
    static HostClassRegistration r4("Vemo::FEATURE_RECORD", "Vemo::OM::TaggedObject", rid, 0, record,
                                    sizeof record / sizeof record[0], &FEATURE_RECORD::Create,
                                    [](void*) -> unsigned int { return sizeof(FEATURE_RECORD); });
    static HostClassRegistration r5("Vemo::CM_part", "Vemo::OM::TaggedObject", pid, 0, part, 3, &CM_part::Create,
                                    [](void*) -> unsigned int { return sizeof(CM_part); });
    static HostClassRegistration r6("Vemo::FREF_label", "Vemo::OM::SubObject", &FREF_labelClassId, sub, label, 2,
                                    &FREF_label::Create, [](void*) -> unsigned int { return sizeof(FREF_label); });
    static HostClassRegistration r7("Vemo::FREF_reference", "Vemo::OM::SubObject", &FREF_referenceClassId, sub, fref,
                                    3, &FREF_reference::Create,
                                    [](void*) -> unsigned int { return sizeof(FREF_reference); });
    // Hooks are attached by class id, so this has to follow the registrations. Only the check
    // member is set; the rest of each structure keeps its defaults.
    OM::StorageHooks recordHooks, historyHooks;
    recordHooks.check = &checkLoadedRecord;
    historyHooks.check = &checkLoadedHistory;
    OM::OM_set_class_storage_hooks(FEATURE_RECORDClassId, recordHooks);
    OM::OM_set_class_storage_hooks(CM_partClassId, historyHooks);
}
#pragma GCC diagnostic pop

namespace {

// The table is passed on without a length, so the closing entry with a null text marks its end and
// new messages must go above it.
const ERROR_table_entry_s kFeatureErrors[] = {
    {FEATURE_ERR_NOT_OF_CLASS, "The feature's parameters are not of the class the operation needs."},
    {FEATURE_ERR_BAD_CLASS, "The class is not a feature parameters class that can be created."},
    {FEATURE_ERR_PARMS_OF_OTHER_CLASS, "The feature's body cannot be made: its parameters are of another class."},
    {FEATURE_ERR_NOT_IN_HISTORY, "The feature is not in the part's history."},
    {FEATURE_ERR_CANNOT_SUPPRESS, "The feature cannot be suppressed."},
    // The host raises nothing under this code; the ship module's section
    // builders answer it for a height at or below the distance tolerance,
    // and that is what a user must read.
    {FEATURE_ERR_HEIGHT_TOO_SMALL, "The height must be greater than the distance tolerance."},
    {FEATURE_ERR_NO_LABEL_TABLE, "The feature keeps no label table."},
    {FEATURE_ERR_CONVERT, "Can't convert from type %s"},
    {FEATURE_ERR_BAD_RECORD, "Invalid feature record."},
    {FEATURE_ERR_NOT_A_GROUP, "The feature is not a feature group."},
    {FEATURE_ERR_NEGATIVE_DISTANCE_TOLERANCE, "The distance tolerance must not be negative."},
    {FEATURE_ERR_NEGATIVE_ANGLE_TOLERANCE, "The angle tolerance must not be negative."},
    {FEATURE_ERR_BAD_REORDER, "The feature cannot be moved there: it would come before a feature it depends on."},
    {FEATURE_ERR_TOPOLOGY_LOST, "The face or edge was lost: its body changed and nothing of the new body is known to be it."},
    {FEATURE_ERR_COPY_PARENT, "A copied feature depends on an object that is neither copied with it nor mapped."},
    {FEATURE_ERR_CURVE_CONVERSION, "The curve could not be converted between the part and the kernel."},
    {FEATURE_ERR_NO_KERNEL_FACE, "The face has no kernel geometry."},
    {FREC_ERR_SLAVE_OF_OTHER, "The feature is already the slave of another feature."},
    {FREC_ERR_SLAVE_OF_ITSELF, "A feature cannot be its own slave."},
    {FREC_ERR_NOT_A_SLAVE, "The feature is not a slave of that feature."},
    // A kernel query of the closest approach of a curve and a line that
    // found none (raised by the ship module's profile utilities).
    {FEATURE_ERR_NO_CLOSEST_POINT, "Cannot find the closest point of the curve to the line."},
    {0, nullptr}};

// The work is done in the constructor, so defining the single object below is enough to run it at
// start-up.
struct FeatureClassesRegistrar {
    FeatureClassesRegistrar() {
        // The texts go in first, so that an error raised while the classes are being registered
        // can already be put into words. The group mark comes last because it needs the group's
        // class id, which is 0 until registration.
        ERROR_register_decoder_fn(690000, 1000, ERROR_decode_in_table, kFeatureErrors);
        FeatureAccess::registerClasses();
        // Groups only gather other features.
        FMA_set_without_wq_tag(FSET_parmsClassId, true);
    }
} g_featureClassesRegistrar;

// One array serves every call of ask_frec_attributes, whatever the class.
bool g_attributes[FREC_ATTR_COUNT];

}  // namespace

// The owner is kept as a tag and looked up on each call. The result is null when the tag is null,
// its object is gone, or it names something other than a feature record.
FEATURE_RECORD* FEATURE_PARMS::AskOwningRecord() const { return Feature::RecordOf(m_record); }

// Returns the shared array, so the answer lasts only until the next call; a caller comparing two
// features must copy the first answer. Everything is cleared beforehand, so an attribute not set
// below reads as false and nothing remains from the previous class.
const bool* FEATURE_PARMS::ask_frec_attributes() {
    int c = GetClassId();
    for (bool& b : g_attributes) b = false;
    g_attributes[FREC_ATTR_CAN_BE_REORDERED] = true;
    // This depends on a mark kept per class. For a feature group it is true, because the registrar
    // sets that mark on FSET_parms.
    g_attributes[FREC_ATTR_NO_BODY] = FMA_ask_without_wq_tag(c);
    g_attributes[FREC_ATTR_CAN_BE_EDITED] = true;
    g_attributes[FREC_ATTR_CAN_BE_DELETED] = true;
    g_attributes[FREC_ATTR_CAN_BE_INQUIRED] = true;
    g_attributes[FREC_ATTR_CAN_BE_UNPARAMETERIZED] = true;
    g_attributes[FREC_ATTR_CAN_BE_SUPPRESSED] = FMA_ask_can_be_suppressed(c);
    g_attributes[FREC_ATTR_CAN_BE_MOVED] = true;
    g_attributes[FREC_ATTR_BROWSEABLE] = true;
    g_attributes[FREC_ATTR_APPLY_WHEN_SUPPRESSED] = FMA_ask_apply_when_suppressed(c);
    g_attributes[FREC_ATTR_CAN_BE_COPIED] = FMA_ask_can_be_copied(c);
    return g_attributes;
}

// The category and is_curve_frec answer related questions separately: 0 and false here, 1 and true
// for curve parameters. A class overriding one should keep the other in step.
int FEATURE_PARMS::ask_category() const { return 0; }
bool FEATURE_PARMS::is_curve_frec() const { return false; }
int FEATURE_CURVE_PARMS::ask_category() const { return 1; }
bool FEATURE_CURVE_PARMS::is_curve_frec() const { return true; }

// Reading is allowed for any parameters and gives an empty table, so callers can loop over the
// labels without asking whether the class keeps them. Either output may be null.
void FEATURE_PARMS::GetLabelTable(FREF_label*** labels, int* count) const {
    if (labels) *labels = nullptr;
    if (count) *count = 0;
}

// Writing, unlike reading, is an error when the class keeps no table, since the labels would
// otherwise be lost silently. The other setters and RemoveLabel do the same.
void FEATURE_PARMS::SetLabelTable(FREF_label**, int) {
    ERROR_raise(__FILE__, __LINE__, FEATURE_ERR_NO_LABEL_TABLE, nullptr);
}
void FEATURE_PARMS::SetOneLabel(FREF_label*) { ERROR_raise(__FILE__, __LINE__, FEATURE_ERR_NO_LABEL_TABLE, nullptr); }
void FEATURE_PARMS::RemoveLabel(FREF_label*) { ERROR_raise(__FILE__, __LINE__, FEATURE_ERR_NO_LABEL_TABLE, nullptr); }
int FEATURE_PARMS::GetNextLabel() const { return 0; }
void FEATURE_PARMS::SetNextLabel(int) { ERROR_raise(__FILE__, __LINE__, FEATURE_ERR_NO_LABEL_TABLE, nullptr); }

void FEATURE_PARMS::ProcessBodyInformationNoUpdate(PART_part*, tag_t) {}
void FEATURE_PARMS::PostFeatureUpdate() {}

// Success here means doing nothing: the actual transfer of values is left to the converters. Null
// old parameters raise the error with "(none)" as the type.
void FEATURE_PARMS::convert_parms(FEATURE_PARMS* oldParms, FEATURE_RECORD*, FEATURE_RECORD*) {
    // Parameters of a class that converters take over need nothing more of
    // the base; any other conversion the host cannot make.
    if (oldParms && FEATURE_is_convertible_parms_class(oldParms->GetClassId())) return;
    // The message is formatted here because the entry in the error table still holds a bare %s.
    ERROR_raisef(__FILE__, __LINE__, FEATURE_ERR_CONVERT, "Can't convert from type %s",
                 oldParms ? OM_ask_class_name(oldParms->GetClassId()) : "(none)");
}

// The array is a fresh allocation that the caller releases with SM_free, but the labels in it are
// still those of the table and must not be deleted with it. An empty or null table gives a null
// array and count 0. Passing null for labels asks for the count alone.
void FEATURE_PARMS::GetLabelTableDo(OM::PointerVla* table, FREF_label*** labels, int* count) {
    int n = table ? table->GetCount() : 0;
    if (count) *count = n;
    if (!labels) return;
    *labels = n ? static_cast<FREF_label**>(SM_alloc(sizeof(FREF_label*) * static_cast<std::size_t>(n))) : nullptr;
    for (int i = 0; i < n; ++i) (*labels)[i] = static_cast<FREF_label*>(table->GetValue(i));
}

// The table comes as a reference to the owner's field, so that it shows the array as it stands
// after a change of length. From 2 labels to 4, the array grows first and slots 0 to 3 are then
// written; from 4 to 2, slots 0 and 1 are written and the rest is cut off afterwards. A null table
// counts as length 0, so any labels make it grow before it is used.
void FEATURE_PARMS::SetLabelTableDo(OM::Object* parms, const OM::AttributeId& attribute,
                                    OM::PointerVla* const& table, FREF_label** labels, int count) {
    // Bad arguments are refused before anything is changed. Null labels with count 0 are fine and
    // empty the table.
    if (count < 0 || (count && !labels)) ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, nullptr);
    int old = table ? table->GetCount() : 0;
    if (count > old) OM_set_array_length(parms, attribute, count);
    for (int i = 0; i < count; ++i) table->SetSubObjectPointerValue(i, labels[i]);
    if (count < old) OM_set_array_length(parms, attribute, count);
}

// Labels are matched by index, not by pointer, so a label takes the place of an older one with the
// same number. With indexes 1, 4 and 7 in the table, a label of index 4 goes into slot 1, while
// one of index 9 is appended as slot 3. Empty slots are passed over.
void FEATURE_PARMS::SetOneLabelDo(OM::Object* parms, const OM::AttributeId& attribute, OM::PointerVla* const& table,
                                  FREF_label* label) {
    if (!label) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    int n = table ? table->GetCount() : 0;
    for (int i = 0; i < n; ++i) {
        auto* l = static_cast<FREF_label*>(table->GetValue(i));
        if (l && l->GetIndex() == label->GetIndex()) {
            table->SetSubObjectPointerValue(i, label);
            return;
        }
    }
    Feature::AppendPointer(parms, attribute, table, label, true);
}

// Unlike SetOneLabelDo, this matches the very object, so another label with the same index stays.
// A label that is not in the table changes nothing.
void FEATURE_PARMS::RemoveLabelDo(OM::Object* parms, const OM::AttributeId& attribute, OM::PointerVla* const& table,
                                  FREF_label* label) {
    int n = table ? table->GetCount() : 0;
    for (int i = 0; i < n; ++i) {
        if (table->GetValue(i) != label) continue;
        // The later labels move down one place, which keeps their order. Removing A from A, B, C
        // leaves B, C, C, and the shorter length then drops the last slot.
        for (int j = i; j + 1 < n; ++j) table->SetSubObjectPointerValue(j, table->GetValue(j + 1));
        OM_set_array_length(parms, attribute, n - 1);
        return;
    }
}

// Entities that have since been deleted are left out of the answer, but their tags stay in the
// label.
std::vector<tag_t> FREF_label::GetReferredEntities() const { return Feature::LiveTags(m_refd); }

namespace Feature {

// The length is asked through the attribute, so the field may still be null for an empty list. It
// must be passed as the owner's actual field, since it is read again only after the list has
// grown. With 3 entries the length becomes 4 and the value goes to index 3.
void AppendTag(OM::Object* object, const OM::AttributeId& list, OM::TagVla* const& member, tag_t value,
               bool twoWay) {
    int n = OM_vask_array_length(object, list, 0);
    OM_set_array_length(object, list, n + 1);
    if (twoWay)
        member->SetTwoWayTagValue(list, n, value);
    else
        member->SetOneWayTagValue(list, n, value);
}

// Follows the same steps as AppendTag. The flag must agree with how the attribute was registered:
// labels in a table are sub-objects, while other pointers are set as one-way references.
void AppendPointer(OM::Object* object, const OM::AttributeId& list, OM::PointerVla* const& member,
                   OM::Object* value, bool subObject) {
    int n = OM_vask_array_length(object, list, 0);
    OM_set_array_length(object, list, n + 1);
    if (subObject)
        member->SetSubObjectPointerValue(n, value);
    else
        member->SetOneWayPointerValue(list, n, value);
}

// Null tags and tags whose object no longer exists are dropped, and a null list gives an empty
// result. Order and duplicates are kept, but positions are not: an index into the result need not
// match the stored list.
std::vector<tag_t> LiveTags(const OM::TagVla* list) {
    std::vector<tag_t> out;
    for (int i = 0; list && i < list->GetCount(); ++i)
        if (tag_t t = list->GetValue(i); t && TAG_ask_pointer_of_tag(t)) out.push_back(t);
    return out;
}

// The class is checked before the cast because a tag can name any kind of object. Classes derived
// from the record are accepted too.
FEATURE_RECORD* RecordOf(tag_t tag) {
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    return o && OM::IsSubClass(o->GetClassId(), FEATURE_RECORDClassId) ? static_cast<FEATURE_RECORD*>(o) : nullptr;
}

// Goes from the pointer to its tag and back, and accepts the record only if the tag leads to the
// same address. Null fails in the same way, so callers get either a usable record or an error. The
// non-const result comes from that lookup, so no const has to be cast away.
FEATURE_RECORD* CheckedRecord(const FEATURE_RECORD* record) {
    FEATURE_RECORD* r = record ? RecordOf(OM_ask_object_tag(record)) : nullptr;
    if (!r || r != record) ERROR_raise(__FILE__, __LINE__, FEATURE_ERR_BAD_RECORD, nullptr);
    return r;
}

std::uint32_t PartitionOf(const OM::Object* o) { return OM_ask_object_partition(o); }

// Cuts at the last separator, so nested namespaces go as well: in "Vemo::OM::SubObject" it is
// found at position 8, and the text from position 10 on is "SubObject". A name without a separator
// is returned whole.
std::string ShortClassName(int classId) {
    std::string n = OM_ask_class_name(classId);
    std::size_t sep = n.rfind("::");
    return sep == std::string::npos ? n : n.substr(sep + 2);
}

}  // namespace Feature
}  // namespace Vemo
