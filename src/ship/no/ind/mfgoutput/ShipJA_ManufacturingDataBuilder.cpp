// The manufacturing data builder: design elements switched from design mode
// to manufacturing mode. The design body stays as it is, in a "Design"
// feature group; a fixed extraction of it ("Mfg Data") becomes the
// manufacturing body, which gets its own copies of the design end cuts in a
// "Manufacturing" group; the part shows the manufacturing body from then on.
#include <algorithm>
#include <vector>

#include "ship/no/ind/ShipJA_EndCutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ManufacturingDataBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_StiffenerBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_EndCutParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_EndCut_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Profile_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelFeatureSpreadsheetParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_StiffenerParms_SchemaRegistrant.h"
#include "ship/no/ind/core/Ship_Constants.h"
#include "ship/no/ind/core/ship_building_tools.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/body_topology.h"
#include "vemo/commit_services.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/extract_face_builder.h"
#include "vemo/feature.h"
#include "vemo/feature_slaves.h"
#include "vemo/feature_suppress.h"
#include "vemo/jam.h"
#include "vemo/jam_host_interfaces.h"
#include "vemo/layer_states.h"
#include "vemo/link.h"
#include "vemo/modeling.h"
#include "vemo/occurrence.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {

namespace {

// Switches the parts behind a selection to manufacturing mode, one element at a time, driven by
// DoCreateMfgData. For each part it checks the steel feature, turns embedded end cuts into
// separate ones, reorders the history, extracts the body and then builds the two feature groups.
// The steps pass little to each other directly: they find their records again through the part's
// history, the feature mode tags, the end-cut class and the name given to the extraction, so their
// order matters. They also rely on the work part being the element's part. One undo mark spans the
// whole selection, so a raised error takes back the elements already switched as well.
const char kMfgDataBuilderSource[] = "src/ship/no/ind/ShipJA_ManufacturingDataBuilder";
const int kOlderSteelFeature = 3686471;
const int kNotOneDesignSteelFeature = 3686472;
const int kAlreadyManufacturing = 3686473;
const char kMfgLayerKey[] = "PMAN_Ship_ShipbuildingTools_ManufacturingMode_MfgLayer";
const char kSwitchErrorFormat[] = "Error %d from ManufacturingModeSwitch commnad";

// Feature mode tags (FEATURE_PARMS::SetFeatureMfgDesignModeTag).
enum { kUntagged = 0, kDesignData = 1, kSwitchedDesignData = 2 };

// A missing record or one without parameters reads as untagged, so callers can pass what they have
// without a check.
int mfgModeTag(FEATURE_RECORD* record) {
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p ? p->GetFeatureMfgDesignModeTag() : kUntagged;
}

// A class id of 0 matches nothing, and neither does a record without parameters.
bool mfgParmsOfClass(FEATURE_RECORD* record, int classId) {
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p && classId && OM::IsSubClass(p->GetClassId(), classId);
}

bool isStiffenerRecord(FEATURE_RECORD* r) { return mfgParmsOfClass(r, Ship::StiffenerParmsClassId); }
bool isDesignSteelRecord(FEATURE_RECORD* r) {
    return isStiffenerRecord(r) || mfgParmsOfClass(r, Ship::PlateParmsClassId);
}
bool isOlderSteelRecord(FEATURE_RECORD* r) {
    return mfgParmsOfClass(r, Ship::ProfileClassId) || mfgParmsOfClass(r, Ship::EndCutClassId);
}

// Returns a list of its own in history order, so a loop over it keeps its sequence while records
// are made or moved. The searches for first, last, earlier and later records depend on that order.
std::vector<FEATURE_RECORD*> featuresOfPart(PART_part* part) {
    return part ? FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)) : std::vector<FEATURE_RECORD*>();
}

FEATURE_RECORD* mfgRecordOf(tag_t tag) {
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    return o && OM::IsSubClass(o->GetClassId(), FEATURE_RECORDClassId) ? static_cast<FEATURE_RECORD*>(o) : nullptr;
}

// The part an element stands for: a part, the part of a part occurrence, the
// part that owns an object (an occurrence's prototype).
PART_part* partOfElement(tag_t element) {
    if (!element) return nullptr;
    if (OCC_is_part_occurrence(element)) return OCC_ask_part_of_part_occ(element);
    const tag_t object = OCC_is_occurrence(element) ? OCC_ask_prototype(element) : element;
    OM::Object* o = object ? TAG_ask_pointer_of_tag(object) : nullptr;
    if (o && OM::IsSubClass(o->GetClassId(), PART_partClassId)) return static_cast<PART_part*>(o);
    // An object that is not itself a part leads to the part that owns it; null comes back only
    // when there is no object or no owner.
    return object ? PART_ask_part_of_object(object) : nullptr;
}

// The elements a selected object stands for: the components of a selected
// component's part (the children of that part's first part occurrence),
// else the object itself.
std::vector<tag_t> elementsOfSelection(tag_t selected) {
    // Each of the nested conditions can fail, for an object that is no part occurrence, a part
    // without a root occurrence or one without children. The selection then stands for itself, so
    // the result is never empty.
    if (OCC_is_part_occurrence(selected))
        if (PART_part* part = OCC_ask_part_of_part_occ(selected))
            if (tag_t first = ASSY_ask_root_part_occ(part)) {
                std::vector<tag_t> children = ASSY_ask_part_occ_children(first);
                if (!children.empty()) return children;
            }
    return {selected};
}

// Puts the work part and work occurrence back as they were when it was
// made, however the scope is left.
class MfgWorkContext {
public:
    MfgWorkContext() : m_part(CONTEXT_ask_work_part()), m_occ(CONTEXT_ask_work_occ()) {}
    ~MfgWorkContext() { Restore(); }
    void Restore() {
        // The occurrence is compared after the part has been put back, so a change to it caused by
        // the part switch is corrected too. Calling this again when nothing differs does nothing,
        // which lets the destructor follow an explicit call.
        if (CONTEXT_ask_work_part() != m_part) CONTEXT_set_work_part_quiet(m_part);
        if (CONTEXT_ask_work_occ() != m_occ) CONTEXT_set_work_occ_quiet(m_occ);
    }
    // A copy would put the context back a second time when it went out of scope.
    MfgWorkContext(const MfgWorkContext&) = delete;
    MfgWorkContext& operator=(const MfgWorkContext&) = delete;

private:
    PART_part* m_part;
    tag_t m_occ;
};

JAM::FeatureCollection_Interface* mfgFeatureCollection() {
    auto* collection = static_cast<JAM::FeatureCollection_Interface*>(
        JAM::ClassInitializer::GetUnjournalledInterface("Features.FeatureCollection"));
    // Raising here lets callers use the result without a null check.
    if (!collection)
        ERROR_raise(kMfgDataBuilderSource, __LINE__, ERROR_INTERNAL, "The host offers no feature collection.");
    return collection;
}

// A builder made through the ship collection's creator, without a journal
// line; a failure raises the creator's code with the step's text.
template <class B>
B* mfgCreateBuilder(const char* creator, PART_part* part, FEATURE_RECORD* record, int line, const char* failure) {
    // The line comes from the caller, so the error names the step that wanted the builder and not
    // this helper.
    JAM::ProgramCall create(OM_ask_object_tag(part));
    create.AddTag(record ? OM_ask_object_tag(record) : NULL_TAG);
    if (int code = JAM::CallMember("Features.ShipCollection", 0, creator, create, false))
        ERROR_raise(kMfgDataBuilderSource, line, code, failure);
    // A result that is null or of another builder class ends in the same error, so the returned
    // pointer is never null.
    auto* builder = dynamic_cast<B*>(TAG_ask_pointer_of_tag(*create.Out<tag_t>(1)));
    if (!builder) ERROR_raise(kMfgDataBuilderSource, line, ERROR_NULL_PTR, failure);
    return builder;
}

// Destroys the builders however the scope is left.
struct MfgBuilders {
    // Builders are added as soon as they are made, so that a later step that raises still has them
    // destroyed.
    std::vector<JAX_BASE_BUILDER*> list;
    ~MfgBuilders() {
        for (JAX_BASE_BUILDER* b : list)
            if (b && TAG_ask_pointer_of_tag(b->ask_tag()) == b) JAX_destroy_builder(b);
    }
};

const double kMfgOrigin[3] = {0, 0, 0};
const double kMfgIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// A reference set of the part holding the body (the part's set of that name
// when it has one already).
void mfgReferenceSetOfBody(PART_part* part, tag_t body, const char* name) {
    tag_t set = OCC_find_ref_set_by_name(part, name);
    if (!set) set = PART_create_ref_set(part, name, kMfgOrigin, kMfgIdentity);
    REFSET_add_members(set, 1, &body);
}

// Runs the step and raises a host failure with the switch's text.
template <typename F>
void mfgSuppressStep(F step, int line) {
    try {
        step();
    } catch (Error::Exception& e) {
        // The code is read before the caught error is acknowledged, because the new error carries
        // it both as its code and in its text. A host failure with code 12, for example, is raised
        // again as 12 with "Error 12" at the start of its text.
        const int code = e.askCode();
        e.Acknowledge();
        ERROR_raisef(kMfgDataBuilderSource, line, code, kSwitchErrorFormat, code);
    }
}

}  // namespace

void ManufacturingDataBuilder::InitCreate(PART_part* part) {
    init_builder(part);
    PART_part* owner = ask_owning_part();
    // The selection list is created while this scope is in force, so it goes into the partition of
    // the builder's part, or into the current one when the builder has no owning part.
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    OM::SetReferencedSubObject(this, m_designElementToGenMfgDataAttId, SELECT_create_object_list());
}

char* ManufacturingDataBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.ManufacturingDataBuilder");
}

// An end cut with a master feature is part of that feature, such as one embedded in a stiffener,
// and does not count here. That is why embedded cuts must be made separate before the searches for
// end cuts run.
bool ManufacturingDataBuilder::IsAEndCut(FEATURE_RECORD* record, FEATURE_PARMS* parms) {
    return record && parms && OM::IsSubClass(parms->GetClassId(), Ship::EndCutParmsClassId) &&
           !FREC_ask_master_feature(record);
}

bool ManufacturingDataBuilder::IsAObsoleteEndCut(FEATURE_RECORD* record, FEATURE_PARMS* parms) {
    if (!IsAEndCut(record, parms)) return false;
    auto* p = static_cast<Ship::EndCutParms*>(parms);
    const tag_t face = p->GetPlacementFace() ? FACEREF_ask_face(OM_ask_object_tag(p->GetPlacementFace())) : NULL_TAG;
    const tag_t edge = p->GetPlacementEdge() ? EDGEREF_ask_edge(OM_ask_object_tag(p->GetPlacementEdge())) : NULL_TAG;
    // One live reference is enough to keep a cut. With the face gone and the edge still having a
    // kernel entity, the second half is false and the cut is not obsolete; only when both are
    // missing or dead is the answer true.
    return !(face && TOPOL_ask_kernel_entity(face)) && !(edge && TOPOL_ask_kernel_entity(edge));
}

bool ManufacturingDataBuilder::ValidateDesignElementData(PART_part* part, int* count, bool* older) {
    *count = 0;
    *older = false;
    // The scan runs to the end even after a second steel feature, because the caller needs a
    // reliable answer on older features to choose its error. One stiffener next to an older
    // profile gives a count of 1 with older set, and so fails with 3686471, not 3686472.
    for (FEATURE_RECORD* r : featuresOfPart(part)) {
        if (isDesignSteelRecord(r)) ++*count;
        if (isOlderSteelRecord(r)) *older = true;
    }
    return *count == 1 && !*older;
}

// Replaces the cuts a stiffener carries inside itself by end-cut features of their own. The clones
// are prepared from the embedded builders first, then the stiffener is committed without cuts, and
// only after the update are the clones given their faces and edges on the rebuilt body and
// committed.
void ManufacturingDataBuilder::ExternalizeEmbeddedEndCutsFromStiffener(PART_part* part) {
    try {
        FEATURE_RECORD* stiffener = nullptr;
        for (FEATURE_RECORD* r : featuresOfPart(part))
            if (isStiffenerRecord(r)) {
                stiffener = r;
                break;
            }
        // A part whose steel feature is a plate leaves here unchanged.
        if (!stiffener) return;
        MfgBuilders builders;
        auto* stiffenerBuilder = mfgCreateBuilder<StiffenerBuilder>("CreateStiffenerBuilder", part, stiffener,
                                                                    __LINE__, "Create Stiffener Feature Builder Failed");
        builders.list.push_back(stiffenerBuilder);
        if (stiffenerBuilder->GetEndcutType() == JA_STIFFENER_BUILDER_EndCutTypes_None) return;
        auto* parms = static_cast<Ship::StiffenerParms*>(stiffener->GetParms());
        FEATURE_RECORD* slaves[2] = {mfgRecordOf(parms->GetStartEndCutSlave()),
                                     mfgRecordOf(parms->GetEndEndCutSlave())};
        EndCutBuilder* embedded[2] = {stiffenerBuilder->GetStartEndCut(), stiffenerBuilder->GetEndEndCut()};
        // An end without a cut keeps two sketch members that hold no sketch.
        bool hasCut[2] = {false, false};
        for (int end = 0; end < 2; ++end) {
            const std::vector<Ship::SteelFeatureSpreadsheetParms*> members =
                Ship::EndCutParms::AskSketchSlaves(slaves[end]);
            // Only the exact pattern of two members, both without a sketch, means no cut. A sketch
            // in either member, or another number of members, counts as a cut.
            hasCut[end] = !(members.size() == 2 && !members[0]->GetSketchTag() && !members[1]->GetSketchTag());
        }
        if (!hasCut[0] && !hasCut[1]) return;
        EndCutBuilder* made[2] = {nullptr, nullptr};
        for (int end = 0; end < 2; ++end) {
            if (!hasCut[end] || !embedded[end]) continue;
            made[end] = mfgCreateBuilder<EndCutBuilder>("CreateEndCutBuilder", part, nullptr, __LINE__,
                                                        "Create EndCut Feature Builder Failed");
            builders.list.push_back(made[end]);
            made[end]->SetSelectionType(JA_END_CUT_BUILDER_SelectionTypes_FaceAndEdge);
            const tag_t face =
                embedded[end]->GetReferenceFace() ? embedded[end]->GetReferenceFace()->GetValue() : NULL_TAG;
            const tag_t edge =
                embedded[end]->GetPlacementEdge() ? embedded[end]->GetPlacementEdge()->GetValue() : NULL_TAG;
            // The clone is taken while the stiffener still has its cuts, that is, before its
            // end-cut type is set to none below.
            embedded[end]->CloneToWorkOcc(face, edge, &made[end]);
        }
        stiffenerBuilder->SetEndcutType(JA_STIFFENER_BUILDER_EndCutTypes_None);
        JAX_commit_builder(stiffenerBuilder);
        // The stiffener has to be rebuilt without its cuts before faces and edges are looked up,
        // or the lookup would meet the geometry of the cut body.
        UPDATE_do_update();
        // The stiffener's base-line face, on which the new cuts find their edges.
        tag_t baseLine = NULL_TAG;
        FREC_traverse_frefs_of_frec(
            stiffener,
            [](FREF_reference* ref, void* client) {
                // The lambda captures nothing, so the result travels through the client pointer.
                // The first matching face is kept, since later references are passed over once it
                // is set.
                tag_t* found = static_cast<tag_t*>(client);
                if (*found || !ref->GetEntity()) return false;
                if (!Ship::SHIP_UTILS_HasAttributeValue(ref->GetEntity(), "MK_TYPE", "BASELINE", true)) return false;
                *found = ref->GetEntity();
                return true;
            },
            &baseLine);
        for (int end = 0; end < 2; ++end) {
            if (!made[end]) continue;
            auto* cut = slaves[end] ? dynamic_cast<Ship::EndCutParms*>(slaves[end]->GetParms()) : nullptr;
            const tag_t faceA = cut && cut->GetPlacementFace()
                                    ? FACEREF_ask_face(OM_ask_object_tag(cut->GetPlacementFace()))
                                    : NULL_TAG;
            // A face without a kernel entity gives no body, and so leads to the skip below.
            const tag_t bodyA = faceA && TOPOL_ask_kernel_entity(faceA) ? TOPOL_ask_body(faceA) : NULL_TAG;
            int type = 0, subtype = 0;
            if (bodyA) OBJ_ask_type_and_subtype(bodyA, &type, &subtype);
            // Without a face on a solid the clone is not committed.
            if (!bodyA || type != OBJ_TYPE_SOLID_BODY) continue;
            if (baseLine) {
                tag_t common = NULL_TAG;
                // Looks for the edge that the placement face shares with the base-line face: the
                // first edge of the one whose adjacent faces include the other. When there is
                // none, the clone keeps the face and edge it received when it was cloned.
                for (tag_t e : FACE_ask_edges(faceA)) {
                    const std::vector<tag_t> faces = EDGE_ask_faces(e);
                    if (std::find(faces.begin(), faces.end(), baseLine) != faces.end()) {
                        common = e;
                        break;
                    }
                }
                if (common) {
                    made[end]->GetPlacementFaces()->Clear();
                    made[end]->GetPlacementFaces()->Add(faceA);
                    made[end]->GetPlacementEdge()->SetValue(common);
                }
            }
            JAX_commit_builder(made[end]);
        }
        UPDATE_do_update();
    } catch (Error::Exception& e) {
        // The switch goes on without separate end cuts; what went wrong stays
        // in the system log with its code.
        if (ERROR_should_be_reraised(e.askCode(), e.askKind())) throw;
        ERROR_report(e);
    }
}

// A new record takes the part's next time stamp wherever it goes in the
// history, so "earlier" and "later" are places in the history here, and a
// time stamp names the record that holds it.
FEATURE_RECORD* ManufacturingDataBuilder::GetFirstDesignFrec(PART_part* part, int* timeStamp) {
    *timeStamp = 0;
    // The first match in the history wins, whatever its time stamp. When nothing matches, the
    // stamp stays 0 and null is returned, which GetListOfFeatToReorder reads as having no starting
    // point.
    for (FEATURE_RECORD* r : featuresOfPart(part)) {
        // Counts separate end cuts that carry no tag yet and any record tagged as design data.
        // Records already tagged as switched are left out.
        const bool design = (IsAEndCut(r, r->GetParms()) && mfgModeTag(r) == kUntagged) || mfgModeTag(r) == kDesignData;
        if (!design) continue;
        *timeStamp = FREC_ask_time_stamp(r);
        return r;
    }
    return nullptr;
}

void ManufacturingDataBuilder::SuppressObsoleteEndCuts(PART_part* part) {
    std::vector<FEATURE_RECORD*> obsolete;
    for (FEATURE_RECORD* r : featuresOfPart(part)) {
        const int tag = mfgModeTag(r);
        // Records tagged 1 are passed over here; they become 2 only later, in
        // CreateExtractedBodyOfDesignSteelFeature.
        if ((tag == kUntagged || tag == kSwitchedDesignData) && IsAObsoleteEndCut(r, r->GetParms()))
            obsolete.push_back(r);
    }
    if (!obsolete.empty()) mfgSuppressStep([&] { SUP_suppress_feature_list(obsolete); }, __LINE__);
}

// Collects the features that stand after the stamped record in the history and must move before
// it, so that the extraction made ahead of the design cuts includes them.
std::vector<FEATURE_RECORD*> ManufacturingDataBuilder::GetListOfFeatToReorder(PART_part* part, int timeStamp) {
    std::vector<FEATURE_RECORD*> list;
    // Without a stamped record every feature counts as later.
    bool later = timeStamp == 0;
    for (FEATURE_RECORD* r : featuresOfPart(part)) {
        // The stamp is compared for equality only, to find the record. With stamps 3, 7, 5 in
        // history order and 7 asked for, the first record is passed, the second switches the flag
        // and is itself skipped, and the third is a candidate although 5 is less than 7.
        if (!later) {
            later = FREC_ask_time_stamp(r) == timeStamp;
            continue;
        }
        // End cuts and design data have to stay behind, since the extracted body is meant to come
        // before them; groups are not moved either.
        if (IsAEndCut(r, r->GetParms()) || mfgModeTag(r) == kDesignData || FSET_frec_is_a_group(r)) continue;
        if (std::find(list.begin(), list.end(), r) == list.end()) list.push_back(r);
    }
    return list;
}

// Null is the answer for a null feature, for one that is first in the history and for one the part
// does not hold. The caller then leaves the current feature alone.
FEATURE_RECORD* ManufacturingDataBuilder::GetPreceedingFeat(PART_part* part, FEATURE_RECORD* feature) {
    if (!feature) return nullptr;
    FEATURE_RECORD* before = nullptr;
    for (FEATURE_RECORD* r : featuresOfPart(part)) {
        if (r == feature) return before;
        before = r;
    }
    return nullptr;
}

FEATURE_RECORD* ManufacturingDataBuilder::GetLastFeat(PART_part* part) {
    const std::vector<FEATURE_RECORD*> features = featuresOfPart(part);
    return features.empty() ? nullptr : features.back();
}

// Extracts the steel feature's body at the place in the history that the caller has made current,
// which is just before the first design cut if there is a record there. The same pass marks the
// design body and moves design data from tag 1 to tag 2, the value by which the group steps
// recognise it afterwards.
void ManufacturingDataBuilder::CreateExtractedBodyOfDesignSteelFeature(PART_part* part) {
    std::vector<tag_t> bodies;
    for (FEATURE_RECORD* r : featuresOfPart(part)) {
        if (isDesignSteelRecord(r)) {
            if (tag_t body = FREC_ask_body(r)) {
                Ship::SHIP_UTILS_SetAttributeValue(body, "MK_TYPE", "DesignBody");
                bodies.push_back(body);
            }
        } else if (mfgModeTag(r) == kDesignData) {
            r->GetParms()->SetFeatureMfgDesignModeTag(kSwitchedDesignData);
        }
    }
    // The tags have been changed by this point even when there is no body to extract.
    if (bodies.empty()) return;
    EXTRACT_FACE_BUILDER* extract = nullptr;
    try {
        extract = mfgFeatureCollection()->CreateExtractFaceBuilder(OM_ask_object_tag(part), nullptr);
    } catch (Error::Exception& e) {
        const int code = e.askCode();
        e.Acknowledge();
        ERROR_raise(kMfgDataBuilderSource, __LINE__, code, "ManufacturingModeSwitch: Create Extract Face Builder Failed");
    }
    MfgBuilders builders;
    builders.list.push_back(extract);
    extract->SetFaceOption(EXTRACT_FACE_OPTION_BODY_FACES);
    extract->SetType(EXTRACT_TYPE_BODY);
    extract->SetFixAtCurrentTimestamp(true);
    for (tag_t body : bodies) extract->AddBody(body);
    FEATURE_RECORD* made = mfgRecordOf(JAX_commit_builder(extract));
    // Without a record nothing gets the manufacturing name, and CreateFeatureGroupManufacturing
    // then finds nothing and returns.
    if (!made) return;
    if (tag_t body = FREC_ask_body(made)) {
        Ship::SHIP_UTILS_SetAttributeValue(body, "MK_TYPE", "ManufacturingBody");
        mfgReferenceSetOfBody(part, body, Ship::kShipStructureManufacturingName.utf8_str());
    }
    // The name is a link between steps: CreateFeatureGroupManufacturing finds the extraction by
    // it, so both must use the same constant.
    FREC_set_name(made, Ship::kMfgDataName.utf8_str());
}

void ManufacturingDataBuilder::CreateFeatureGroupDesign(PART_part* part) {
    std::vector<FEATURE_RECORD*> members;
    FEATURE_RECORD* group = nullptr;
    for (FEATURE_RECORD* r : featuresOfPart(part)) {
        const int tag = mfgModeTag(r);
        // The tag 2 tested here is set by CreateExtractedBodyOfDesignSteelFeature, so this step
        // has to follow it.
        if (isDesignSteelRecord(r) || (IsAEndCut(r, r->GetParms()) && tag == kUntagged) || tag == kSwitchedDesignData)
            members.push_back(r);
        else if (!group && FSET_frec_is_a_group(r) &&
                 FREC_ask_name(r).str().find(Ship::kDesignGroupName.str()) != std::string::npos)
            group = r;
    }
    // The collected members go into a new group only; a group already carrying the design name is
    // used with the members it has.
    if (!group)
        group = FSET_create_group(PART_ask_cm_part_of_part_p(part), Ship::kDesignGroupName.utf8_str(),
                                  static_cast<int>(members.size()), members.data());
    // Only the first member that has a body supplies the design reference set.
    for (FEATURE_RECORD* member : FSET_ask_group_members(group))
        if (tag_t body = FREC_ask_body(member)) {
            mfgReferenceSetOfBody(part, body, Ship::kShipStructureDesignName.utf8_str());
            break;
        }
    UPDATE_log_object_created(OM_ask_object_tag(group));
    UPDATE_do_update();
}

// Copies the live design end cuts onto the extracted body. The originals are suppressed while
// their faces and edges are mapped from the design body to the extraction, and are brought back
// once the copies are grouped.
void ManufacturingDataBuilder::CreateFeatureGroupManufacturing(PART_part* part) {
    FEATURE_RECORD* mfgData = FREC_ask_frec_from_name(PART_ask_cm_part_of_part_p(part), Ship::kMfgDataName.utf8_str());
    // The extraction is the source of the mapping and the first member of the group, so without it
    // there is nothing to do.
    if (!mfgData) return;
    std::vector<FEATURE_RECORD*> members{mfgData};
    std::vector<FEATURE_RECORD*> cuts;
    for (FEATURE_RECORD* r : featuresOfPart(part)) {
        const int tag = mfgModeTag(r);
        // Obsolete cuts are left out, both because they have no reference to map and so that the
        // closing step does not unsuppress what SuppressObsoleteEndCuts has suppressed.
        if ((tag == kUntagged || tag == kSwitchedDesignData) && IsAEndCut(r, r->GetParms()) &&
            !IsAObsoleteEndCut(r, r->GetParms()))
            cuts.push_back(r);
    }
    if (!cuts.empty()) mfgSuppressStep([&] { SUP_suppress_feature_list(cuts); }, __LINE__);
    // The design body is rebuilt without the suppressed cuts, so that their
    // faces and edges are found where the manufacturing copy has them.
    for (FEATURE_RECORD* r : featuresOfPart(part))
        if (isDesignSteelRecord(r)) FREC_mark_out_of_date(r);
    // The rebuild must be complete before the placement faces and edges are read in the loop.
    UPDATE_do_update();
    for (FEATURE_RECORD* cut : cuts) {
        // Scoped to one cut, so both builders are destroyed before the next cut is opened, also
        // when the cut is skipped.
        MfgBuilders builders;
        const char* failure = "ManufacturingModeSwitch: Create ShipEndCut Feature Builder Failed";
        auto* fresh = mfgCreateBuilder<EndCutBuilder>("CreateEndCutBuilder", part, nullptr, __LINE__, failure);
        builders.list.push_back(fresh);
        auto* source = mfgCreateBuilder<EndCutBuilder>("CreateEndCutBuilder", part, cut, __LINE__, failure);
        builders.list.push_back(source);
        fresh->SetSelectionType(JA_END_CUT_BUILDER_SelectionTypes_FaceAndEdge);
        source->SetSelectionType(JA_END_CUT_BUILDER_SelectionTypes_FaceAndEdge);
        auto* parms = static_cast<Ship::EndCutParms*>(cut->GetParms());
        const tag_t face =
            parms->GetPlacementFace() ? FACEREF_ask_face(OM_ask_object_tag(parms->GetPlacementFace())) : NULL_TAG;
        const tag_t edge =
            parms->GetPlacementEdge() ? EDGEREF_ask_edge(OM_ask_object_tag(parms->GetPlacementEdge())) : NULL_TAG;
        // Finds the counterparts of the design face and edge on the extracted body. A cut needs
        // both; when either has none, the cut gets no manufacturing copy and the loop goes on with
        // the next.
        const tag_t mfgFace = FERREL_map_extracted_entity(mfgData, face);
        const tag_t mfgEdge = FERREL_map_extracted_entity(mfgData, edge);
        if (!mfgFace || !mfgEdge) continue;
        // The clone call receives the address of this pointer, so the flag and the commit below go
        // through it and not through the builder first made.
        EndCutBuilder* clone = fresh;
        source->CloneToWorkOcc(mfgFace, mfgEdge, &clone);
        clone->SetManufacturingEndCutFlag(true);
        if (FEATURE_RECORD* made = mfgRecordOf(JAX_commit_builder(clone))) members.push_back(made);
    }
    // The group is made even when no cut could be copied, and then holds the extraction alone.
    FEATURE_RECORD* group = FSET_create_group(PART_ask_cm_part_of_part_p(part),
                                              Ship::kManufacturingGroupName.utf8_str(),
                                              static_cast<int>(members.size()), members.data());
    UPDATE_log_object_created(OM_ask_object_tag(group));
    UPDATE_do_update();
    if (!cuts.empty()) {
        // Only the cuts suppressed above are brought back, and the update after it lets the design
        // body show them again.
        mfgSuppressStep([&] { SUP_unsuppress_feature_list(cuts); }, __LINE__);
        UPDATE_do_update();
    }
}

void ManufacturingDataBuilder::SetMfgFeatureGroupLayer(tag_t element, int layer) {
    PART_part* part = partOfElement(element);
    if (!part) return;
    tag_t design = NULL_TAG, manufacturing = NULL_TAG;
    Ship::SHIP_BUILDING_TOOLS_GetFeatureGroup(OM_ask_object_tag(part), &design, &manufacturing);
    // Both groups must exist, which makes this a step for after the two group steps.
    if (!design || !manufacturing) return;
    std::vector<tag_t> bodies;
    Ship::SHIP_BUILDING_TOOLS_GetFeatureGroupBodyEids(manufacturing, bodies);
    if (bodies.empty()) return;
    PART_set_layer(bodies.front(), layer);
    // The layer is made usable where the part is shown: the root part's
    // table, and the part's own while it is shown as the root.
    auto showLayer = [layer] {
        // Layer n is kept at index n - 1, so 256 uses the last entry, 255, while 0 would index
        // before the array.
        if (layer < 1 || layer > 256) return;
        int states[256];
        base_Layer_AskStates(states);
        // Only a hidden layer is changed; a layer in another state keeps it.
        if (states[layer - 1] != BASE_LAYER_STATE_HIDDEN) return;
        states[layer - 1] = BASE_LAYER_STATE_SELECTABLE;
        base_Layer_SetStates(states);
    };
    showLayer();
    PART_part* root = CONTEXT_ask_user_root_part_p();
    if (root && root != part) {
        // The layer states are read and set for whichever part is shown as root, so the root is
        // exchanged for the second call and put back on both the normal and the failing path.
        CONTEXT_set_user_root_part(part);
        try {
            showLayer();
        } catch (...) {
            CONTEXT_set_user_root_part(root);
            throw;
        }
        CONTEXT_set_user_root_part(root);
    }
}

// Runs the switch for each selected element. An element that does not qualify is skipped and its
// code noted in the status while the others go on; a failure within a step is raised, after the
// whole run has been undone.
void ManufacturingDataBuilder::DoCreateMfgData(ManufacturingDataBuilder* builder, int* status) {
    if (!builder || !status)
        ERROR_raise(kMfgDataBuilderSource, __LINE__, ERROR_NULL_PTR, "No manufacturing data builder or no status.");
    *status = 0;
    SELECT_OBJECT_list* selection = builder->GetDesignElementToGenMfgData();
    const std::vector<tag_t> selected = selection ? selection->GetObjects() : std::vector<tag_t>();
    if (selected.empty()) return;
    // Declared outside the try block, so that on a failure the work part and occurrence are put
    // back after the undo has run.
    MfgWorkContext remembered;
    auto problem = [status](int code) {
        // The first problem is the one reported. If one element is already in manufacturing mode
        // and a later one has no steel feature, the status stays 3686473.
        if (!*status) *status = code;
    };
    // A failure ends the run with the parts as they were before it: the
    // steps' own marks (the suppressions) close with this one.
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "DoCreateMfgData");
    auto switchAll = [&] {
        for (tag_t object : selected)
            for (tag_t element : elementsOfSelection(object)) {
                // Only an element whose mode is answered as -1 is switched.
                if (Ship::SHIP_BUILDING_TOOLS_GetMfgMode(element) != -1) {
                    problem(kAlreadyManufacturing);
                    continue;
                }
                PART_part* part = partOfElement(element);
                if (!part) {
                    problem(kNotOneDesignSteelFeature);
                    continue;
                }
                // Loading comes before validation, which walks the part's features.
                Ship::SHIP_BUILDING_TOOLS_FullyLoadPart(element);
                // The builders of the steps make their features in the work part.
                CONTEXT_set_work_part_quiet(part);
                if (OCC_is_part_occurrence(element)) CONTEXT_set_work_occ_quiet(element);
                int count = 0;
                bool older = false;
                if (!ValidateDesignElementData(part, &count, &older)) {
                    problem(older ? kOlderSteelFeature : kNotOneDesignSteelFeature);
                    // The work part has already been changed at this point, so skipping the
                    // element has to put it back.
                    remembered.Restore();
                    continue;
                }
                // Must come before the search for the first design record: the cuts it makes
                // separate are end cuts without a master, which that search counts.
                ExternalizeEmbeddedEndCutsFromStiffener(part);
                int timeStamp = 0;
                FEATURE_RECORD* first = GetFirstDesignFrec(part, &timeStamp);
                SuppressObsoleteEndCuts(part);
                std::vector<FEATURE_RECORD*> later = GetListOfFeatToReorder(part, timeStamp);
                // Without a first design record there is no place to move features to, even though
                // the list then holds every feature eligible to move.
                if (!later.empty() && first) {
                    try {
                        mfgFeatureCollection()->Reorder(OM_ask_object_tag(part), later.data(),
                                                        static_cast<int>(later.size()), first, 1);
                    } catch (Error::Exception& e) {
                        const int code = e.askCode();
                        e.Acknowledge();
                        ERROR_raise(kMfgDataBuilderSource, __LINE__, code,
                                    "Unable to reorder feature(s) before first design data feature");
                    }
                    UPDATE_do_update();
                }
                // Sets the place in the history where the extraction goes, ahead of the first
                // design cut. It is looked up after the reordering, because the moved features now
                // stand before that cut.
                if (FEATURE_RECORD* before = GetPreceedingFeat(part, first)) FREC_make_current_feature(before);
                const int layer = PMAN_ask_int(kMfgLayerKey);
                CreateExtractedBodyOfDesignSteelFeature(part);
                // Returns to the end of the history, so that the end-cut copies and groups come
                // after the existing features.
                if (FEATURE_RECORD* last = GetLastFeat(part)) FREC_make_current_feature(last);
                // The design group comes first, while the manufacturing copies of the cuts do not
                // exist yet and cannot be gathered into it.
                CreateFeatureGroupDesign(part);
                CreateFeatureGroupManufacturing(part);
                Ship::SHIP_BUILDING_TOOLS_SetActiveFeatureGroup(element, true);
                SetMfgFeatureGroupLayer(element, layer);
                Ship::SHIP_BUILDING_TOOLS_HideDesignFeatureGroup(element, true);
                // Puts the context back after each element, so that the next one starts from the
                // caller's work part.
                remembered.Restore();
            }
    };
    try {
        switchAll();
    } catch (...) {
        // The mark was set before the first element, so elements switched earlier in the run are
        // taken back as well. The error then goes on to the caller.
        UNDO_ZAN_undo_to_mark(mark, "DoCreateMfgData");
        UNDO_ZAN_delete_mark(mark, "DoCreateMfgData");
        throw;
    }
    UNDO_ZAN_delete_to_mark(mark, "DoCreateMfgData");
}

}  // namespace ShipJA
}  // namespace Vemo
