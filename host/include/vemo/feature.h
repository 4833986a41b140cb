// The feature manager: feature records in a part's history, their parameters,
// the method tables through which the manager reaches each kind of feature,
// creation, inclusion and application of records, parents and children,
// suppression, feature groups, face and edge labels, and diagnostics.
//
// A feature record is an object of its part. Its parameters object (a
// FEATURE_PARMS subclass, owned by the record) holds the feature's data. What
// the manager asks of a feature (build your body, who are your parents, what
// is your name...) goes through the method table registered for the class of
// the parameters object: one function per entry, registered with FMI_set_<entry>
// for a class and inherited by its subclasses; an entry that no class of the
// chain registers gets the host's default. Feature attributes (FMA_set_...)
// are inherited the same way.
//
// Every entry returns 0 or an error code; a non-zero result of body creation
// or application makes the record fail: the record keeps a diagnostic and the
// update goes on (vemo/update.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "vemo/om_attribute.h"
#include "vemo/om_set.h"
#include "vemo/om_vla.h"
#include "vemo/text.h"
#include "vemo/ustring.h"

namespace Vemo {

class FEATURE_RECORD;
class CM_part;
class EXP_expression;
class FREF_label;
class FREF_reference;
class SC_collector;
class CMCP_parent_select_c;
class PART_part;
struct CMCP_closure;
struct INQUIRE_PARAMETERS;

// A 4 x 4 transformation, row by row.
struct MTX4_s {
    double m[16];
};

// Indexes of the feature-attribute array (FEATURE_PARMS::ask_frec_attributes).
enum {
    FREC_ATTR_LABEL_BY_TAGS = 0,
    FREC_ATTR_CAN_BE_REORDERED = 1,
    FREC_ATTR_NO_BODY = 2,
    FREC_ATTR_CAN_BE_INSTANCED = 3,
    FREC_ATTR_CAN_REMOVE_UNUSED_REFERENCES = 4,
    FREC_ATTR_CAN_BE_EDITED = 5,
    FREC_ATTR_CAN_BE_DELETED = 6,
    FREC_ATTR_CAN_BE_INQUIRED = 7,
    FREC_ATTR_CAN_BE_UNPARAMETERIZED = 8,
    FREC_ATTR_CAN_BE_SUPPRESSED = 9,
    FREC_ATTR_CAN_BE_MOVED = 10,
    FREC_ATTR_BROWSEABLE = 11,
    FREC_ATTR_APPLY_WHEN_SUPPRESSED = 12,
    FREC_ATTR_CAN_BE_COPIED = 13,
    FREC_ATTR_UPDATE_WHEN_DELETE_IS_PROCESSED = 14,
    FREC_ATTR_IS_LIKE_META = 15,
    FREC_ATTR_PRESENT_DIALOG_FOR_INSTANCE = 16,
    FREC_ATTR_RESERVED = 17,
    FREC_ATTR_MULTIPLE_BODIES = 18,
    FREC_ATTR_COUNT = 19
};

// The base of every feature's parameters. The virtual operations are those
// the manager asks of parameters directly; the rest goes through the method
// table.
class FEATURE_PARMS : public OM::SubObject {
public:
    // The record that owns the parameters, or null before it is attached.
    FEATURE_RECORD* AskOwningRecord() const;

    // FREC_ATTR_COUNT flags; the default composes them from the class's
    // feature attributes (FMA_set_...). The array stays valid until the next
    // call on any parameters.
    virtual const bool* ask_frec_attributes();
    // 1 for curve features, 0 otherwise.
    virtual int ask_category() const;
    virtual bool is_curve_frec() const;

    // The face-label table. Parameters without one answer none and refuse
    // changes.
    virtual void GetLabelTable(FREF_label*** labels, int* count) const;
    virtual void SetLabelTable(FREF_label** labels, int count);
    virtual void SetOneLabel(FREF_label* label);
    virtual void RemoveLabel(FREF_label* label);
    virtual int GetNextLabel() const;
    virtual void SetNextLabel(int label);

    // Lets a feature that shares a body with others refresh what it knows of
    // the body without a full update (body references call it).
    virtual void ProcessBodyInformationNoUpdate(PART_part* part, tag_t body);
    // The feature's own distance tolerance, for features that keep one: true
    // with the tolerance stored; the host's parameters keep none (false).
    virtual bool ask_distance_tolerance_if_exists(double* tolerance) const {
        (void)tolerance;
        return false;
    }
    // Gives a feature that keeps a distance tolerance a new one: true when it
    // took it; the host's parameters keep none (false).
    virtual bool update_distance_tolerance(double tolerance) {
        (void)tolerance;
        return false;
    }
    // Runs once an update has rebuilt the record successfully, after every
    // post-update entry of that update (vemo/update.h); the host's does
    // nothing.
    virtual void PostFeatureUpdate();
    // Takes over the data of old parameters of another class; the host's
    // answer is that it cannot.
    virtual void convert_parms(FEATURE_PARMS* oldParms, FEATURE_RECORD* oldRecord, FEATURE_RECORD* newRecord);

    // The manufacturing/design mark of the feature: 0 untagged, 1 design
    // data, 2 design data of an element switched to manufacturing, 3 an end
    // cut made on a manufacturing body. Setting it is logged for undo.
    void SetFeatureMfgDesignModeTag(int tag);
    int GetFeatureMfgDesignModeTag() const { return m_mfgDesignModeTag; }

    static OM::Object* Create(void* memory, int classId, void* context);
    static OM::AttributeId m_recordAttId, m_mfgDesignModeTagAttId;

protected:
    FEATURE_PARMS(int classId, void* context) : SubObject(classId, context) {}
    ~FEATURE_PARMS() override;

    // The label-table operations on a list attribute of owned FREF_label
    // objects; `table` is the object's member that holds the list.
    static void GetLabelTableDo(OM::PointerVla* table, FREF_label*** labels, int* count);
    static void SetLabelTableDo(OM::Object* parms, const OM::AttributeId& attribute, OM::PointerVla* const& table,
                                FREF_label** labels, int count);
    static void SetOneLabelDo(OM::Object* parms, const OM::AttributeId& attribute, OM::PointerVla* const& table,
                              FREF_label* label);
    static void RemoveLabelDo(OM::Object* parms, const OM::AttributeId& attribute, OM::PointerVla* const& table,
                              FREF_label* label);

private:
    friend struct FeatureAccess;
    tag_t m_record = NULL_TAG;
    int m_mfgDesignModeTag = 0;
};

// The host's curve features.
class FEATURE_CURVE_PARMS : public FEATURE_PARMS {
public:
    int ask_category() const override;
    bool is_curve_frec() const override;

protected:
    FEATURE_CURVE_PARMS(int classId, void* context) : FEATURE_PARMS(classId, context) {}
    ~FEATURE_CURVE_PARMS() override;
};

// Feature groups: a record whose parameters list member records. A group
// may carry a meta type, the kind of group a module made it as ("" for a
// plain group), and an embedded mode (0 for a plain group) telling how it
// shows its members. Setters log the parameters for undo.
class FSET_parms : public FEATURE_PARMS {
public:
    static OM::Object* Create(void* memory, int classId, void* context);
    static OM::AttributeId m_membersAttId, m_metaTypeAttId, m_embeddedAttId;

    void SetEmbedded(int mode);
    int GetEmbedded() const { return m_embedded; }
    void SetMetaType(const char* metaType);
    const char* GetMetaType() const { return m_metaType ? m_metaType : ""; }
    // Whether deleting the group (TOOLING_delete_feature) deletes its
    // members with it; a plain group leaves them.
    virtual bool allow_delete_members(FEATURE_RECORD* group) const;

protected:
    FSET_parms(int classId, void* context) : FEATURE_PARMS(classId, context) {}
    ~FSET_parms() override;

private:
    friend struct FeatureAccess;
    OM::TagVla* m_members = nullptr;  // two-way
    char* m_metaType = nullptr;
    int m_embedded = 0;
};

// States of a record (FREC_ask_state).
enum {
    FREC_STATE_INCLUDED = 1,     // in the part's history
    FREC_STATE_BUILT = 2,        // its body has been built at least once
    FREC_STATE_OUT_OF_DATE = 4,  // to be rebuilt by the next update
    FREC_STATE_FAILED = 8,       // its last build failed
    FREC_STATE_SUPPRESSED = 16,
    FREC_STATE_ADDED = 32  // its build's faces and edges were made known to the host (vemo/feature_bulletin.h)
};

class FEATURE_RECORD : public OM::TaggedObject {
public:
    FEATURE_PARMS* GetParms() const { return m_parms; }
    CM_part* GetPart() const { return m_part; }
    int GetState() const { return m_state; }
    int GetTimeStamp() const { return m_timeStamp; }
    // Answers of the record about itself.
    bool AskIsLabelByTags() const { return false; }
    bool AskCanFeatureBeEdited() const { return true; }
    bool AskCanFeatureBeDeleted() const { return true; }

    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    FEATURE_RECORD(int classId, void* context) : TaggedObject(classId, context) {}
    ~FEATURE_RECORD() override;

private:
    friend struct FeatureAccess;
    FEATURE_PARMS* m_parms = nullptr;  // owned
    CM_part* m_part = nullptr;
    OM::Utf8String m_name;
    OM::TagVla* m_bodyRefs = nullptr;    // two-way, body references the record uses
    OM::TagVla* m_toolBodies = nullptr;  // two-way
    OM::PointerVla* m_faceRefs = nullptr;  // owned FREF_reference objects
    OM::PointerVla* m_edgeRefs = nullptr;
    tag_t m_body = NULL_TAG;  // the body the record builds (Vemo::Solid::Body), two-way
    tag_t m_parmConstraint = NULL_TAG;  // two-way
    int m_timeStamp = 0;
    int m_state = 0;
    OM::TagVla* m_slaves = nullptr;  // two-way, the slave features the record owns (vemo/feature_slaves.h)
    tag_t m_master = NULL_TAG;       // two-way, the record that owns this one as a slave
    int m_slaveFlags = 0;
    int m_version = 0;  // the feature's own data version (FREC_set_version)
};

// The feature side of a part: its history in order and its current feature.
// New records are included after the current feature; an update builds the
// history up to and including it.
class CM_part : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    CM_part(int classId, void* context) : TaggedObject(classId, context) {}
    ~CM_part() override;

private:
    friend struct FeatureAccess;
    OM::PointerVla* m_features = nullptr;
    FEATURE_RECORD* m_current = nullptr;
    int m_nextTimeStamp = 1;
};

// A face or edge label of a feature: the label's index and the entities it
// stands for.
class FREF_label : public OM::SubObject {
public:
    int GetIndex() const { return m_index; }
    std::vector<tag_t> GetReferredEntities() const;
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    FREF_label(int classId, void* context) : SubObject(classId, context) {}
    ~FREF_label() override;

private:
    friend struct FeatureAccess;
    OM::TagVla* m_refd = nullptr;  // one-way
    int m_index = 0;
};

// A record's reference to a face or edge through a label index: how a
// feature names the faces and edges it works on across rebuilds.
class FREF_reference : public OM::SubObject {
public:
    int GetLabel() const { return m_label; }
    tag_t GetEntity() const { return m_entity; }
    bool IsEdge() const { return m_edge; }
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    FREF_reference(int classId, void* context) : SubObject(classId, context) {}
    ~FREF_reference() override;

private:
    friend struct FeatureAccess;
    tag_t m_entity = NULL_TAG;
    int m_label = 0;
    bool m_edge = false;
};

extern int FEATURE_PARMSClassId;
extern int FEATURE_CURVE_PARMSClassId;
extern int FSET_parmsClassId;
extern int FEATURE_RECORDClassId;
extern int CM_partClassId;
extern int FREF_labelClassId;
extern int FREF_referenceClassId;

}  // namespace Vemo

using Vemo::CM_part;
using Vemo::FEATURE_PARMS;
using Vemo::FEATURE_RECORD;

// Host codes of the feature manager (block 690000..690999).
enum {
    FEATURE_ERR_NOT_OF_CLASS = 690000,  // the parameters are not of the class the operation needs
    FEATURE_ERR_BAD_CLASS = 690001,
    FEATURE_ERR_NOT_IN_HISTORY = 690002,
    FEATURE_ERR_CANNOT_SUPPRESS = 690003,
    FEATURE_ERR_HEIGHT_TOO_SMALL = 690004,  // a section height not above the distance tolerance
    FEATURE_ERR_CONVERT = 690005,
    FEATURE_ERR_BAD_RECORD = 690006,
    FEATURE_ERR_NEGATIVE_DISTANCE_TOLERANCE = 690007,  // a builder's distance tolerance below zero
    FEATURE_ERR_NOT_A_GROUP = 690012,
    FEATURE_ERR_NEGATIVE_ANGLE_TOLERANCE = 690017,  // a builder's angle tolerance below zero
    FEATURE_ERR_BAD_REORDER = 690008,  // a feature would come before one it depends on
    FEATURE_ERR_TOPOLOGY_LOST = 690009,  // a face or edge whose kernel entity cannot be found after its body changed
    FEATURE_ERR_COPY_PARENT = 690010,    // a copied feature depends on an object neither copied with it nor mapped
    FEATURE_ERR_NO_LABEL_TABLE = 690011,
    FEATURE_ERR_NO_CLOSEST_POINT = 690026,  // a curve and a line whose closest approach the kernel cannot find
    FEATURE_ERR_CURVE_CONVERSION = 690027  // a curve could not be converted between the host and the kernel
};

// A feature asked to build its body from parameters of another class.
enum { FEATURE_ERR_PARMS_OF_OTHER_CLASS = 690034 };

// --- Method tables -------------------------------------------------------------
typedef int (*FMI_delete_fn)(FEATURE_RECORD* record);
typedef int (*FMI_transform_geometry_fn)(bool flag, FEATURE_RECORD* record, const double matrix[16]);
typedef int (*FMI_ask_parents_fn)(FEATURE_RECORD* record, int mode, Vemo::OM::Set* parents);
typedef int (*FMI_process_delete_links_fn)(FEATURE_RECORD* record, bool deleting, Vemo::OM::Set* toDelete);
typedef int (*FMI_process_reorder_fn)(FEATURE_RECORD* record);
// Hands out host memory: the expression array (also for 0), and for 1 or more
// an array of new texts. A caller that wants the expressions alone passes no
// descriptions (null): no texts are made.
typedef int (*FMI_ask_exps_fn)(FEATURE_RECORD* record, Vemo::EXP_expression*** exps, TEXT_p_t** descriptions,
                               int* count);
// `body` receives the kernel body the feature built, 0 for none.
typedef int (*FMI_create_body_fn)(FEATURE_RECORD* record, int mode, int* body);
typedef int (*FMI_apply_feature_fn)(FEATURE_RECORD* record, int a, int b, int c, Vemo::OM::Set* set);
typedef int (*FMI_part_convert_fn)(FEATURE_RECORD* record, int version);
typedef int (*FMI_post_load_fn)(FEATURE_RECORD* record, int version);
typedef int (*FMI_check_fn)(FEATURE_RECORD* record, Vemo::OM_check_control_s* control);
typedef int (*FMI_ask_name_fn)(FEATURE_RECORD* record, TEXT_p_t* name);
typedef int (*FMI_post_update_fn)(FEATURE_RECORD* record);
typedef int (*FMI_inquire_fn)(FEATURE_RECORD* record, unsigned int what, Vemo::INQUIRE_PARAMETERS* parms, int* out);
typedef int (*FMI_ask_rm_children_fn)(FEATURE_RECORD* record, Vemo::OM::Set** children);
typedef int (*FMI_ui_parents_fn)(FEATURE_RECORD* record, Vemo::CMCP_parent_select_c** parents, int* count);
typedef int (*FMI_populate_parms_from_sc_fn)(FEATURE_RECORD* record, const Vemo::SC_collector* collector,
                                             const Vemo::OM::AttributeId& attribute, const Vemo::OM::Object* object,
                                             int n1, const unsigned int* tags1, int n2, const unsigned int* tags2);
typedef bool (*FMI_should_rollback_fn)(FEATURE_RECORD* record);
typedef bool (*FMI_can_edit_with_rollback_fn)(FEATURE_RECORD* record);
typedef int (*FMI_ask_body_parents_fn)(FEATURE_RECORD* record, Vemo::OM::Set* parents);
typedef int (*FMI_delete_with_parent_fn)(FEATURE_RECORD* record, Vemo::OM::Set* set, bool flag, bool* answer);
// Hands out host memory: the tag array and the array of sets (the caller owns
// the sets).
typedef int (*FMI_ask_labeling_entites_fn)(FEATURE_RECORD* record, int* count, tag_t** tags,
                                           Vemo::OM::TagSet*** sets);
typedef int (*FMI_copy_fn)(FEATURE_RECORD* record, Vemo::CMCP_closure* closure, FEATURE_RECORD* newRecord);
typedef int (*FMI_allow_later_feature_fn)(FEATURE_RECORD* record, FEATURE_RECORD* later, bool* allow);
typedef int (*FMI_highlight_fn)(FEATURE_RECORD* record, bool on);

void FMI_set_delete(int classId, FMI_delete_fn fn);
void FMI_set_transform_geometry(int classId, FMI_transform_geometry_fn fn);
void FMI_set_ask_parents(int classId, FMI_ask_parents_fn fn);
void FMI_set_process_delete_links(int classId, FMI_process_delete_links_fn fn);
void FMI_set_process_reorder(int classId, FMI_process_reorder_fn fn);
void FMI_set_ask_exps(int classId, FMI_ask_exps_fn fn);
void FMI_set_create_body(int classId, FMI_create_body_fn fn);
void FMI_set_apply_feature(int classId, FMI_apply_feature_fn fn);
void FMI_set_part_convert(int classId, FMI_part_convert_fn fn);
void FMI_set_post_load(int classId, FMI_post_load_fn fn);
void FMI_set_check(int classId, FMI_check_fn fn);
void FMI_set_ask_name(int classId, FMI_ask_name_fn fn);
void FMI_set_post_update(int classId, FMI_post_update_fn fn);
void FMI_set_inquire(int classId, FMI_inquire_fn fn);
void FMI_set_ask_rm_children(int classId, FMI_ask_rm_children_fn fn);
void FMI_set_ui_parents(int classId, FMI_ui_parents_fn fn);
void FMI_set_populate_parms_from_sc(int classId, FMI_populate_parms_from_sc_fn fn);
void FMI_set_should_rollback_to_previous_state(int classId, FMI_should_rollback_fn fn);
void FMI_set_can_edit_with_rollback(int classId, FMI_can_edit_with_rollback_fn fn);
void FMI_set_ask_body_parents(int classId, FMI_ask_body_parents_fn fn);
void FMI_set_delete_with_parent(int classId, FMI_delete_with_parent_fn fn);
void FMI_set_ask_labeling_entites(int classId, FMI_ask_labeling_entites_fn fn);
void FMI_set_copy(int classId, FMI_copy_fn fn);
void FMI_set_allow_later_feature(int classId, FMI_allow_later_feature_fn fn);
void FMI_set_highlight(int classId, FMI_highlight_fn fn);

// Feature attributes of a class (defaults: applied when suppressed false, can
// be suppressed true, without kernel tag false, new recreate false, can be
// copied true, modelling slave false). A modelling slave's class builds or
// changes bodies for the master that owns it (vemo/feature_slaves.h).
void FMA_set_apply_when_suppressed(int classId, bool value);
void FMA_set_can_be_suppressed(int classId, bool value);
void FMA_set_without_wq_tag(int classId, bool value);
void FMA_set_use_new_recreate(int classId, bool value);
void FMA_set_can_be_copied(int classId, bool value);
void FMA_set_modelling_slave(int classId, bool value);
bool FMA_ask_apply_when_suppressed(int classId);
bool FMA_ask_can_be_suppressed(int classId);
bool FMA_ask_without_wq_tag(int classId);
bool FMA_ask_use_new_recreate(int classId);
bool FMA_ask_can_be_copied(int classId);
bool FMA_ask_modelling_slave(int classId);

// Calls the entry the record's parameters class has (or the host's default).
int FMI_invoke_delete(FEATURE_RECORD* record);
int FMI_invoke_transform_geometry(bool flag, FEATURE_RECORD* record, const double matrix[16]);
int FMI_invoke_ask_parents(FEATURE_RECORD* record, int mode, Vemo::OM::Set* parents);
int FMI_invoke_process_delete_links(FEATURE_RECORD* record, bool deleting, Vemo::OM::Set* toDelete);
int FMI_invoke_process_reorder(FEATURE_RECORD* record);
int FMI_invoke_ask_exps(FEATURE_RECORD* record, Vemo::EXP_expression*** exps, TEXT_p_t** descriptions, int* count);
int FMI_invoke_create_body(FEATURE_RECORD* record, int mode, int* body);
int FMI_invoke_apply_feature(FEATURE_RECORD* record, int a, int b, int c, Vemo::OM::Set* set);
int FMI_invoke_part_convert(FEATURE_RECORD* record, int version);
int FMI_invoke_post_load(FEATURE_RECORD* record, int version);
int FMI_invoke_check(FEATURE_RECORD* record, Vemo::OM_check_control_s* control);
int FMI_invoke_ask_name(FEATURE_RECORD* record, TEXT_p_t* name);
int FMI_invoke_post_update(FEATURE_RECORD* record);
int FMI_invoke_inquire(FEATURE_RECORD* record, unsigned int what, Vemo::INQUIRE_PARAMETERS* parms, int* out);
int FMI_invoke_ask_rm_children(FEATURE_RECORD* record, Vemo::OM::Set** children);
int FMI_invoke_ui_parents(FEATURE_RECORD* record, Vemo::CMCP_parent_select_c** parents, int* count);
int FMI_invoke_populate_parms_from_sc(FEATURE_RECORD* record, const Vemo::SC_collector* collector,
                                      const Vemo::OM::AttributeId& attribute, const Vemo::OM::Object* object, int n1,
                                      const unsigned int* tags1, int n2, const unsigned int* tags2);
bool FMI_invoke_should_rollback_to_previous_state(FEATURE_RECORD* record);
bool FMI_invoke_can_edit_with_rollback(FEATURE_RECORD* record);
int FMI_invoke_ask_body_parents(FEATURE_RECORD* record, Vemo::OM::Set* parents);
int FMI_invoke_delete_with_parent(FEATURE_RECORD* record, Vemo::OM::Set* set, bool flag, bool* answer);
int FMI_invoke_ask_labeling_entites(FEATURE_RECORD* record, int* count, tag_t** tags, Vemo::OM::TagSet*** sets);
int FMI_invoke_copy(FEATURE_RECORD* record, Vemo::CMCP_closure* closure, FEATURE_RECORD* newRecord);
int FMI_invoke_allow_later_feature(FEATURE_RECORD* record, FEATURE_RECORD* later, bool* allow);
int FMI_invoke_highlight(FEATURE_RECORD* record, bool on);
// The entry a class has (or its nearest ancestor, or the host's default for
// the class FEATURE_PARMS), called for the record whatever its own class.
int FMI_invoke_copy_as_class(FEATURE_RECORD* record, int classId, Vemo::CMCP_closure* closure,
                             FEATURE_RECORD* newRecord);
int FMI_invoke_highlight_as_class(FEATURE_RECORD* record, int classId, bool on);

// The function a class has for an entry by its FMI_set_ name ("create_body"),
// its own or its nearest ancestor's; null when none of them has one.
void* FMI_ask_entry(int classId, const char* entry);

// What was registered (for listings): one line per class and entry.
struct FMI_registration_s {
    int classId;
    std::string entry;
};
std::vector<FMI_registration_s> FMI_ask_registrations();

// Objects other than records that take part in deletion (selection
// collectors, curve sections): their class registers how they decide
// whether they go with the objects being deleted.
typedef void (*FEATURE_delete_links_fn)(tag_t object, bool deleting, Vemo::OM::Set* toDelete);
void FEATURE_set_delete_links_handler(int classId, FEATURE_delete_links_fn fn);
// Runs the handler of the object's class (or of its nearest ancestor); false
// when there is none.
bool FEATURE_process_delete_links_of_object(tag_t object, bool deleting, Vemo::OM::Set* toDelete);

// --- Parts and records -----------------------------------------------------------
// The feature side of a part (made on first use).
CM_part* PART_ask_cm_part_of_part_p(Vemo::PART_part* part);
Vemo::PART_part* CM_ask_part(const CM_part* part);

// A new record with new parameters of the class, in the part, not yet in the
// history. Returns FEATURE_ERR_BAD_CLASS (and no record) for a class that is
// not a concrete FEATURE_PARMS class.
int CM_create_frec(CM_part* part, int parmsClassId, FEATURE_RECORD** record);
// The same around parameters made by the caller (in the part's partition).
int CM_create_frec_using_parms(CM_part* part, FEATURE_PARMS* parms, FEATURE_RECORD** record);
// Gives the record new parameters (made by the caller in the record's
// partition, owned by no record) and returns the old ones, which no record
// owns any more: the caller deletes them once it has done with them. A
// conversion that turns a feature into one of another class keeps its
// record, name and place in the history. Raises ERROR_NULL_PTR for a missing
// record or parameters and FEATURE_ERR_BAD_RECORD for parameters another
// record owns; the record's own parameters change nothing (null is returned).
FEATURE_PARMS* FREC_replace_parms(FEATURE_RECORD* record, FEATURE_PARMS* parms);
// Makes the record a feature over several bodies: it uses the given body
// references (BREF objects).
int CM_create_frec_mbf(FEATURE_RECORD* record, int count, const tag_t* bodyRefs, bool flag);
// Puts the record into its part's history after the current feature, gives it
// its time stamp and makes it current.
int CM_include_frec(FEATURE_RECORD* record, bool flag);
// Puts a record into its part's history just in front of `before` (the
// record leaves the place it had, if any), gives a record new to the history
// its time stamp and marks it to be built; the current feature stays. It
// does none of the dependency checks of FREC_reorder_before: the caller
// knows that the record names nothing after that place (a coordinate system
// a converted feature is placed by). Returns FEATURE_ERR_NOT_IN_HISTORY when
// `before` is not in the history, FEATURE_ERR_BAD_RECORD for records of two
// parts or a record put in front of itself.
int FREC_insert_feature_no_checking(FEATURE_RECORD* record, FEATURE_RECORD* before);
// The same, reporting the tags of the records whose place in the history
// changed (the inserted record included), in history order.
int FREC_insert_feature_no_checking(FEATURE_RECORD* record, FEATURE_RECORD* before, std::vector<tag_t>* moved);
// The part's time stamp: the stamp the next included record receives.
// Setting it back lets a builder's temporary records leave no gap; it never
// goes below one past the highest stamp a record of the part holds. Returns
// the stamp set.
int CM_ask_time_stamp(const CM_part* part);
int CM_set_time_stamp(CM_part* part, int stamp);
// Builds the record now (body creation and application); returns the
// failure's code, leaving the record failed with its diagnostic.
int CM_apply_frec(FEATURE_RECORD* record, bool flag);

// Removes the records, and every record that their deletion takes along
// (their slaves, and what process-delete-links adds), from the history and
// deletes them. The records that built the bodies a deleted record changed
// without building them (the profile an end cut cut, the plate an extrusion
// cut) are put out of date, so that the next update gives those bodies
// their material back; so is every remaining record that names a deleted
// record, its body or body reference, or a face or edge of that body: it is
// built again by the next update and fails there when what it needs is gone.
void FREC_delete_features(const std::vector<FEATURE_RECORD*>& records);

std::vector<FEATURE_RECORD*> FREC_ask_all_frecs_of_part(const CM_part* part);
// Walks the history of the part of `part` (a part's tag) one record at a
// time: `record` holds the record to continue after (NULL_TAG to start) and
// receives the next record's tag, NULL_TAG after the last. A walk costs
// the same per step from the first record to the last: the place of the
// record handed back is remembered and checked before it is used. Raises
// ERROR_INVALID_ARGUMENT for a tag that is no part and
// FEATURE_ERR_NOT_IN_HISTORY for a record that is not in that part's
// history (deleted or taken out since), leaving `record` as it was.
void ES_cycle_frecs(tag_t part, tag_t* record);
FEATURE_RECORD* CM_part_get_current_feature(const CM_part* part);
void FREC_make_current_feature(FEATURE_RECORD* record);
// Moves the records, in the order given, to just in front of the target in
// its part's history; the others keep their order, and the records that
// were active (up to the current feature) stay active. Returns the records
// whose place in the history changed, in their new order. Raises
// FEATURE_ERR_NOT_IN_HISTORY for a target or record not in the history,
// FEATURE_ERR_BAD_RECORD for a record of another part, the target itself or
// a record given twice, and FEATURE_ERR_BAD_REORDER, changing nothing, when
// a record would come before a record that it depends on or after one that
// depends on it.
std::vector<FEATURE_RECORD*> FREC_reorder_before(FEATURE_RECORD* target, const std::vector<FEATURE_RECORD*>& records);
FEATURE_PARMS* FREC_ask_parms_of_frec(const FEATURE_RECORD* record);
// The record owning an object (a record itself, its parameters, its body or
// one of its labels or references); null otherwise.
FEATURE_RECORD* FREC_ask_frec_of_object(tag_t object);
int FREC_ask_time_stamp(const FEATURE_RECORD* record);
int FREC_ask_state(const FEATURE_RECORD* record);
// -1 when a comes before b in the history, 1 after, 0 for the same record.
int FREC_compare(const FEATURE_RECORD* a, const FEATURE_RECORD* b);
// Sorts into history order.
void FREC_sort_frecs(std::vector<FEATURE_RECORD*>& records);

// The record's own name when it was given one, else the feature's answer.
Vemo::UString FREC_ask_name(FEATURE_RECORD* record);
void FREC_set_name(FEATURE_RECORD* record, const char* name);
FEATURE_RECORD* FREC_ask_frec_from_name(const CM_part* part, const char* name);
bool FREC_compare_name_lc(FEATURE_RECORD* record, const char* name);

// Parents: what the feature names through its parents and body-parents
// entries. Children: the records of the part that name the record, its body
// or its body references as parents.
std::vector<tag_t> FREC_ask_parents(FEATURE_RECORD* record);
std::vector<FEATURE_RECORD*> FREC_ask_children(FEATURE_RECORD* record);

// The version a feature gives its record's data when it creates it, so that
// a later build of the feature can tell how an older record was made; 0 until
// the feature sets one. The setter logs the record for undo.
void FREC_set_version(FEATURE_RECORD* record, int version);
int FREC_ask_version(const FEATURE_RECORD* record);

// Marks the record to be rebuilt by the next update.
void FREC_mark_out_of_date(FEATURE_RECORD* record);

// Suppression: a suppressed record is skipped by updates (unless its class is
// applied when suppressed). Raises FEATURE_ERR_CANNOT_SUPPRESS for features
// that cannot be suppressed. Unsuppressing marks it to be rebuilt.
void FREC_suppress(FEATURE_RECORD* record, bool suppress);
bool FREC_is_suppressed(const FEATURE_RECORD* record);

// Tool bodies (kernel-side Vemo::Solid::Body tags) the record works with.
void FREC_set_tool_bodies(FEATURE_RECORD* record, int count, const tag_t* bodies);
std::vector<tag_t> FREC_ask_tool_bodies(const FEATURE_RECORD* record);
// The one-body form: NULL_TAG clears the record's tool bodies.
void FREC_set_tool_body(FEATURE_RECORD* record, tag_t body);
// The first tool body the record holds; NULL_TAG when it holds none.
tag_t FREC_ask_tool_body(const FEATURE_RECORD* record);
// A feature that works on a body it does not build names the kernel faces
// its build made or changed; the list replaces the one of its previous
// build and holds for the session. Its top faces are the host faces of
// those that are still alive, in the order given.
void FREC_add_entities_to_feature_tag(FEATURE_RECORD* record, const std::vector<tag_t>& kernelEntities);
std::vector<tag_t> FREC_ask_top_faces(const FEATURE_RECORD* record);

// Diagnostics on a record (vemo/diagnostic.h keyed by the record's tag).
void FREC_log_diagnostic(FEATURE_RECORD* record, int code, const char* text, int type);

// --- Feature groups --------------------------------------------------------------
// A group record in the part's history holding the members.
FEATURE_RECORD* FSET_create_group(CM_part* part, const char* name, int count, FEATURE_RECORD* const* members);
// Fills a group record (parameters of FSET_parms) with members and names it.
void FSET_populate_feature(FEATURE_RECORD* group, FEATURE_RECORD* const* members, int count, int flag,
                           const char* name);
bool FSET_frec_is_a_group(const FEATURE_RECORD* record);
std::vector<FEATURE_RECORD*> FSET_ask_group_members(const FEATURE_RECORD* group);
// The groups the record belongs to, in history order.
std::vector<FEATURE_RECORD*> FSET_ask_groups_of_frec(const FEATURE_RECORD* record);
// The group's meta type ("" for a record that is no group or has none).
Vemo::UString FSET_ask_meta_type(const FEATURE_RECORD* record);

// --- Labels and face/edge references -------------------------------------------
// A new label object (owned by whichever parameters take it in SetOneLabel).
Vemo::FREF_label* FREF_label_create(FEATURE_RECORD* record, int index, int count, const tag_t* entities);
// The entities the record's label of that index stands for (empty without).
std::vector<tag_t> FREF_label_find_refd_of_index(int index, FEATURE_RECORD* record);
// The record's labels forget the entity.
void FREF_label_delete_refd_entry(FEATURE_RECORD* record, tag_t entity);
Vemo::FREF_reference* FREF_create_face_ref(FEATURE_RECORD* record, int label, tag_t face);
Vemo::FREF_reference* FREF_create_edge_ref(FEATURE_RECORD* record, int label, tag_t edge);
// Calls the callback for each face (edge) reference of the record in order.
// The callback answers whether it used the reference; the traversal returns
// how many were used.
typedef bool (*FREC_fref_cb_t)(Vemo::FREF_reference* reference, void* client);
int FREC_traverse_frefs_of_frec(FEATURE_RECORD* record, FREC_fref_cb_t callback, void* client);
int FREC_traverse_erefs_of_frec(FEATURE_RECORD* record, FREC_fref_cb_t callback, void* client);
