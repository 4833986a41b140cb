// Shared by the feature manager's sources. Not a public header.
#pragma once
#include <unordered_set>
#include <functional>
#include <string>
#include <vector>

#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/om.h"

namespace Vemo {

struct FeatureAccess {
    static OM::AttributeId recordParmsAttId, recordPartAttId, recordNameAttId, recordBodyRefsAttId,
        recordToolBodiesAttId, recordFaceRefsAttId, recordEdgeRefsAttId, recordBodyAttId, recordTimeStampAttId,
        recordStateAttId, recordParmConstraintAttId, recordSlavesAttId, recordMasterAttId, recordSlaveFlagsAttId,
        recordVersionAttId;
    static OM::AttributeId partFeaturesAttId, partCurrentAttId, partNextTimeStampAttId;
    static OM::AttributeId labelRefdAttId, labelIndexAttId;
    static OM::AttributeId refEntityAttId, refLabelAttId, refEdgeAttId;
    static void registerClasses();

    static tag_t& parmsRecord(FEATURE_PARMS* p) { return p->m_record; }
    static OM::TagVla* const& members(const FSET_parms* p) { return p->m_members; }
    static OM::TagVla* const& bodyRefs(const FEATURE_RECORD* r) { return r->m_bodyRefs; }
    static OM::TagVla* const& toolBodies(const FEATURE_RECORD* r) { return r->m_toolBodies; }
    static OM::TagVla* const& slaves(const FEATURE_RECORD* r) { return r->m_slaves; }
    static tag_t master(const FEATURE_RECORD* r) { return r->m_master; }
    static int slaveFlags(const FEATURE_RECORD* r) { return r->m_slaveFlags; }
    static int version(const FEATURE_RECORD* r) { return r->m_version; }
    static OM::PointerVla* const& faceRefs(const FEATURE_RECORD* r) { return r->m_faceRefs; }
    static OM::PointerVla* const& edgeRefs(const FEATURE_RECORD* r) { return r->m_edgeRefs; }
    static const OM::Utf8String& name(const FEATURE_RECORD* r) { return r->m_name; }
    static tag_t body(const FEATURE_RECORD* r) { return r->m_body; }
    static tag_t parmConstraint(const FEATURE_RECORD* r) { return r->m_parmConstraint; }
    static OM::PointerVla* const& features(const CM_part* p) { return p->m_features; }
    static FEATURE_RECORD* current(const CM_part* p) { return p->m_current; }
    static int nextTimeStamp(const CM_part* p) { return p->m_nextTimeStamp; }
    static OM::TagVla* const& refd(const FREF_label* l) { return l->m_refd; }
};

struct BodyAccess {
    static OM::AttributeId bodyCreatorAttId, bodyKernelAttId;
    static OM::AttributeId brefFrecsAttId, brefBodyAttId;
    static OM::AttributeId rmOwnerAttId, rmTypeAttId, rmSubtypeAttId, rmFlagAttId;
    static void registerClasses();
    static int kernel(const Solid::Body* b) { return b->m_kernelBody; }
    static int& kernelRef(Solid::Body* b) { return b->m_kernelBody; }
    static tag_t creator(const Solid::Body* b) { return b->m_creator; }
    static OM::TagVla* const& frecs(const BREF_reference* r) { return r->m_frecs; }
    static tag_t body(const BREF_reference* r) { return r->m_body; }
};

namespace Feature {

// Whether a body object has held the kernel body since no undo mark could
// bring back one that held it: a kernel body no body object ever held (a
// tool, a preview) has no body object to look for.
bool MayBeHeldByBody(tag_t kernelBody);

// Appends a tag to a two-way or one-way tag list attribute.
void AppendTag(OM::Object* object, const OM::AttributeId& list, OM::TagVla* const& member, tag_t value, bool twoWay);
void AppendPointer(OM::Object* object, const OM::AttributeId& list, OM::PointerVla* const& member,
                   OM::Object* value, bool subObject);
std::vector<tag_t> LiveTags(const OM::TagVla* list);

// The record of a tag, or null.
FEATURE_RECORD* RecordOf(tag_t tag);
// The body object of a tag, or null.
Solid::Body* BodyOf(tag_t tag);
// The body reference of a tag; raises the wrong-class error for anything else.
BREF_reference* CheckedBref(tag_t tag);
// Whether the kernel tag is a live kernel entity (0 is not).
bool KernelLive(tag_t kernel);
FEATURE_RECORD* CheckedRecord(const FEATURE_RECORD* record);
std::uint32_t PartitionOf(const OM::Object* o);

// History position of the record in its part, -1 when not included.
int HistoryIndex(const FEATURE_RECORD* record);
void SetState(FEATURE_RECORD* record, int state);
// Gives the record's body object the kernel body; returns the kernel body it
// held before (0 for none).
tag_t SetRecordBody(FEATURE_RECORD* record, tag_t body);

// Rebuilds one record: body creation, the body attached, application.
// Returns the failure code (0 on success); a failure leaves a diagnostic.
int Rebuild(FEATURE_RECORD* record);
// The update manager learns about parts with work to do.
void NotePending(const CM_part* part);
// The body object a parent naming a face or edge lies on now, as the
// modelling services tell the update (UPDATE_set_parent_body_fn); 0 for
// other parents or without such a service.
tag_t ParentBody(tag_t parent);
// Kernel bodies no longer held by any body object are deleted once no undo
// mark can bring their holders back: one that a rebuild just replaced at
// once, the others at the end of the update. A body replaced in its holder
// (a body object) while marks are open waits for them:
// DeleteKernelBodiesReplacedUnderMarks deletes it when the last mark is gone
// and the holder has not taken it back, so that an update whose walk keeps a
// mark around each build lets each replaced body go after that build rather
// than all of them at its end.
void DeleteReplacedKernelBody(tag_t kernelBody, tag_t holder = NULL_TAG);
void DeleteKernelBodiesReplacedUnderMarks();
// The live body objects the records made: their own bodies and the bodies
// they keep besides them (FREC_set_extra_bodies).
std::vector<tag_t> BodiesMadeBy(const std::unordered_set<tag_t>& records);
void CollectKernelGarbage();

// The host face or edge bound to the kernel entity in this session, also when
// the kernel entity is gone (0 when none was bound).
tag_t BoundObjectOfKernel(tag_t kernelEntity);
// Records the record that made the face or edge.
void SetTopolRecord(tag_t faceOrEdge, tag_t record);
// A kernel body loaded from a part file: the stored positions of its faces
// and edges hold in it until a build may change it.
void NoteStoredKernelBody(tag_t kernelBody);
// Around a record's build: before it, every face and edge object of the
// record's bodies takes its kernel entity (while stored positions hold);
// after it (before the kernel's bulletin board is emptied), the pieces of
// split faces are told apart and every face and edge object of the bodies
// finds its entity again through the build's history, then its labels, or
// is lost, and notes its labels. `unchanged`, when given, is a kernel body
// whose objects are known to stand as they are (before the build: a body
// whose cuts wait in the update walk, followed after every build since;
// after it: one the build left as it was): they are not followed again.
void BeforeBuild(FEATURE_RECORD* record, tag_t unchanged = NULL_TAG);
void AfterBuild(FEATURE_RECORD* record, tag_t unchanged = NULL_TAG);
// Tells apart the faces of a kernel body that share a face label (pieces of
// a split face): the oldest keeps it, the others take the next pieces
// (vemo/face_label.h).
void SettleFaceLabelPieces(tag_t kernelBody);

// Names of classes without their namespaces ("Vemo::Ship::Plate" -> "Plate").
std::string ShortClassName(int classId);

// Whether one of the record's own expressions (its method table's answer)
// is one the test picks out, or comes to one through its formula
// (feature_expressions.cpp).
bool ExpressionsReach(FEATURE_RECORD* record, const std::function<bool(tag_t)>& picked);

}  // namespace Feature
}  // namespace Vemo
