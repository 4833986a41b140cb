// Bodies that features build, the references through which features use
// them, and reference-manager entities.
//
// A body (Vemo::Solid::Body) is the persistent handle of one kernel body: a
// feature that rebuilds keeps its body object, so references to it stay
// valid while the kernel body behind it is replaced. The body is stored with
// the part as the kernel's body blob. A body reference (BREF) stands for the
// body towards the features that use it: the building record and any other
// records that register as users.
#pragma once
#include <vector>

#include "vemo/feature.h"
#include "vemo/om_attribute.h"

namespace Vemo {
struct BodyAccess;

namespace OM {

// What an update of a reference-manager entity reports: a status for the
// update manager (0 done) and the object it is about.
struct UpdateResult {
    int status = 0;
    tag_t object = NULL_TAG;
};

}  // namespace OM

namespace Solid {

class Body : public OM::TaggedObject {
public:
    tag_t GetKernelBody() const { return m_kernelBody; }
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    Body(int classId, void* context) : TaggedObject(classId, context) {}
    ~Body() override;

private:
    friend struct Vemo::BodyAccess;
    tag_t m_creator = NULL_TAG;  // the record that builds it
    int m_kernelBody = 0;
};

extern int BodyClassId;

}  // namespace Solid

class BREF_reference : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    BREF_reference(int classId, void* context) : TaggedObject(classId, context) {}
    ~BREF_reference() override;

private:
    friend struct BodyAccess;
    OM::TagVla* m_frecs = nullptr;  // two-way: the records that use the body
    tag_t m_body = NULL_TAG;        // two-way
};

extern int BREF_referenceClassId;
// The name features use for a body reference.
using BREF = BREF_reference;

// An entity of the reference manager: typed objects that take part in the
// update after the features (when logged created or to update).
class RM_entity : public OM::VersionedObject {
public:
    int GetType() const { return m_type; }
    int GetSubtype() const { return m_subtype; }
    tag_t GetOwner() const { return m_owner; }
    void init_object(tag_t owner, int type, int subtype, bool flag);
    virtual OM::UpdateResult update();

protected:
    RM_entity(int classId, void* context) : VersionedObject(classId, context) {}
    ~RM_entity() override;

private:
    friend struct BodyAccess;
    tag_t m_owner = NULL_TAG;
    int m_type = 0;
    int m_subtype = 0;
    bool m_flag = false;
};

// Parameter entities of features.
class ES_base_parameter : public RM_entity {
protected:
    ES_base_parameter(int classId, void* context) : RM_entity(classId, context) {}
    ~ES_base_parameter() override;
};

extern int RM_entityClassId;
extern int ES_base_parameterClassId;

}  // namespace Vemo

// The body object a record builds (NULL_TAG before its first build) and its
// kernel body.
tag_t FREC_ask_body(const FEATURE_RECORD* record);
tag_t FREC_ask_kernel_body(const FEATURE_RECORD* record);
// Body objects a record builds besides its own body, for features that make
// several bodies at once and keep them in their parameters: the body of each
// index of `bodies` takes the kernel body of that index (a missing one is
// made, the record its creator; a kernel body it gives up is released as a
// rebuild releases the record's own), and bodies beyond the kernel bodies
// are deleted. Returns the body objects, one per kernel body.
std::vector<tag_t> FREC_set_extra_bodies(FEATURE_RECORD* record, const std::vector<tag_t>& bodies,
                                         const std::vector<tag_t>& kernelBodies);
// Body references the record uses, in order: its own body's first.
std::vector<tag_t> FREC_ask_body_refs(const FEATURE_RECORD* record);
// The body objects of those references (non-zero only).
std::vector<tag_t> FREC_ask_body_eids(const FEATURE_RECORD* record);
// The record's use of a body reference (made when it is none yet).
void BREF_add_usedby_frec_to_bref(tag_t bodyRef, FEATURE_RECORD* record);

tag_t BREF_ask_bref_of_eidbody(tag_t body);  // NULL_TAG when the body has none
tag_t BREF_ask_zaneid_of_bref(tag_t bodyRef);  // the body object
tag_t BREF_ask_wqtag_of_bref(tag_t bodyRef);   // its kernel body
// Every record that uses the body reference, of any part.
std::vector<FEATURE_RECORD*> BREF_ask_all_frecs_of_bref(tag_t bodyRef);
tag_t SOLID_ask_kernel_body(tag_t body);
// A body object of no feature in the part holding the kernel body (previews,
// adopted geometry); deleting the object releases the kernel body as a
// rebuild releases a record's. Raises ERROR_NULL_PTR without a part and
// ERROR_INVALID_ARGUMENT for a kernel body that does not exist.
tag_t SOLID_create_free_body(Vemo::PART_part* part, tag_t kernelBody);
// A feature that works on another feature's body in place (a trim) gives the
// body its new kernel body; the one it replaces goes with the kernel's
// garbage once no undo mark can bring it back. Raises ERROR_INVALID_ARGUMENT
// for a tag that is no body object.
void SOLID_replace_kernel_body(tag_t body, tag_t kernelBody);

// Creates an entity of the class mapped to the type and subtype
// (RM_set_type_class_mapping) and initialises it; null when none is mapped.
Vemo::RM_entity* RM_create_entity(tag_t owner, int type, int subtype);
