// The host's builder bases. A builder collects the inputs of one operation
// (creating or editing a feature, changing a display) from a dialog, a
// journal or a program, checks them (validate_nothrow) and carries the
// operation out (commit). Builders are object-manager objects: modules
// derive their builders from these classes and register them like any
// other class.
//
// JAX_commit_builder commits a builder under an undo mark, so that a
// failing commit leaves the model as it was before it.
#pragma once
#include "vemo/om.h"

namespace Vemo {

class PART_part;
class CM_part;
class FEATURE_RECORD;

class JAX_BASE_BUILDER : public OM::TaggedObject {
public:
    // 0 when the builder's data are valid, else an error code. Never raises.
    virtual int validate_nothrow();
    // The check JAX_commit_builder makes before the commit; the host's
    // default is validate_nothrow. A builder whose full check builds what its
    // commit builds again may check here only what the commit does not find
    // out itself: a commit that cannot build raises its code under the
    // commit's undo mark, which leaves the model as it was.
    virtual int validate_for_commit_nothrow();
    // Carries the operation out and returns the object it made (NULL_TAG when
    // it makes none). Raises on failure.
    virtual tag_t commit();
    // The automation class the builder is known by, a new copy in host memory
    // that the caller frees with SM_free; the host's default is the class it
    // learnt for the builder, else its object-manager class name.
    virtual char* ask_journal_class_name() const;
    // Whether a new builder still needs its default values.
    virtual bool needs_defaults() const;
    // The objects the last commit made: a new array in host memory that the
    // caller frees with SM_free, null with a count of 0 when there are none.
    // The host's default has none.
    virtual tag_t* GetCommittedObjects(int* count) const;

    // The part the builder works in (null when none).
    PART_part* ask_owning_part() const;
    tag_t ask_owning_part_tag() const { return m_owningPart; }

protected:
    JAX_BASE_BUILDER(int classId, void* context) : OM::TaggedObject(classId, context) {}
    ~JAX_BASE_BUILDER() override;
    // The host's initialisation of a builder in a part.
    void init_base_builder(PART_part* part);
    // What the builder made for itself goes with it: the sub-objects
    // (selections and the like) it holds in its object references are
    // deleted when the builder is.
    void cascade_destroy() override;

private:
    tag_t m_owningPart = NULL_TAG;
};

// Builders of operations that are not feature edits (display, tagging,
// selection lists).
class JAX_BUILDER : public JAX_BASE_BUILDER {
protected:
    JAX_BUILDER(int classId, void* context) : JAX_BASE_BUILDER(classId, context) {}
    ~JAX_BUILDER() override;
    void init_builder(PART_part* part) { init_base_builder(part); }
};

// Builders that create a feature or edit the one they were made for.
class JAX_FEAT_BUILDER : public JAX_BUILDER {
public:
    enum Mode { MODE_CREATE = 0, MODE_EDIT = 1 };

    // Creates or edits the feature(s). On entry *record is the record under
    // edit (null when creating); a single created record is returned
    // through it. 0 for success, else the error code.
    virtual int commit_feature(FEATURE_RECORD** record);
    // Runs commit_feature and raises its code; returns the record's tag.
    tag_t commit() override;
    // New builders need defaults, builders of an existing feature do not.
    bool needs_defaults() const override;
    // The record the last successful commit created or edited, when there is one.
    tag_t* GetCommittedObjects(int* count) const override;

    // The record under edit, null when creating.
    FEATURE_RECORD* get_frec() const;
    tag_t get_frec_tag() const { return m_record; }
    int get_mode() const { return m_record == NULL_TAG ? MODE_CREATE : MODE_EDIT; }
    // The modelling side of the builder's part.
    CM_part* ask_cm_part() const;
    // The record the last successful commit created or edited.
    tag_t ask_committed_record() const { return m_committed; }

protected:
    JAX_FEAT_BUILDER(int classId, void* context) : JAX_BUILDER(classId, context) {}
    ~JAX_FEAT_BUILDER() override;
    // The host's initialisation of a feature builder: in the part of `cmPart`,
    // editing `record`, or creating when it is null.
    void init_feat_builder(CM_part* cmPart, FEATURE_RECORD* record);
    // The same for a builder that makes its own sub-objects (selections,
    // sub-builders, expressions): a null `cmPart` becomes the builder's
    // owning part's, and `cmPart` is left holding the part used. Answers the
    // part the sub-objects belong in (null when the builder has none).
    PART_part* init_feat_builder_in_owning_part(CM_part*& cmPart, FEATURE_RECORD* record);

private:
    tag_t m_cmPart = NULL_TAG;
    tag_t m_record = NULL_TAG;
    tag_t m_committed = NULL_TAG;
};

// Sub-builders that hold one component of another builder's inputs.
class COMPONENT_builder : public JAX_BASE_BUILDER {
protected:
    COMPONENT_builder(int classId, void* context) : JAX_BASE_BUILDER(classId, context) {}
    ~COMPONENT_builder() override;
};

extern int JAX_BASE_BUILDERClassId;
extern int JAX_BUILDERClassId;
extern int JAX_FEAT_BUILDERClassId;
extern int COMPONENT_builderClassId;

// Commits a builder: opens an undo mark named "Commit", validates
// (a non-zero code is raised), commits, runs the update, and closes the mark
// keeping the changes. Any failure (of the commit or of the update) undoes to
// the mark and is raised again. Returns what commit returned. A null builder
// raises ERROR_NULL_PTR.
tag_t JAX_commit_builder(JAX_BASE_BUILDER* builder);
// Deletes a builder and what it owns.
void JAX_destroy_builder(JAX_BASE_BUILDER* builder);
// Destroys the builders still open in the loaded parts (a journal stopped at
// a failing line before their Destroy), oldest first, as unloading their
// part would: for a session that ends with its parts still loaded.
void JAX_destroy_open_builders();
// The builder behind an automation object pointer; raises ERROR_NULL_PTR for
// null and JAM_ERR_NOT_A_BUILDER for another object.
JAX_BASE_BUILDER* JAX_ask_builder(void* object);


}  // namespace Vemo

// The host's exports of the members every builder has ("Builder.Commit",
// "Builder.GetCommittedObjects" and "Builder.Destroy"), for programs: 0 or
// the failure's code.
int XJA_BUILDER_commit(void* builder, tag_t* made);
int XJA_BUILDER_get_committed_objects(void* builder, int* count, tag_t** objects);
int XJA_BUILDER_destroy(void* builder);
