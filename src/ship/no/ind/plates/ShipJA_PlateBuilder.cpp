// The plate builder: one plate per picked region of every mould face (or per
// datum plane), adopted solids, or the edit of one plate. The plate engine
// computes the bodies; the builder prepares its inputs, filters regions,
// gives every new plate copies of its inputs and turns kernel preview bodies
// into host bodies a user can pick.
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "ship/no/ind/ShipJA_PlateBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BodyRef_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Context_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ModuleRoot_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/commit_services.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature_body.h"
#include "vemo/jam_list.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/object.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {

namespace {

// Turns the inputs picked in a builder into plate feature records, and loads a plate's inputs back
// for an edit. A commit reads the picked region keys, then either rewrites the edited record or,
// for each region or adopted body, creates a record, stores the builder's inputs on it, swaps them
// for copies and updates the model. The preview path subdivides the same mould faces with the same
// boundaries, so region numbers and mould face indices tie a picked preview body to the plate made
// later. Ownership runs through the whole class: collectors, sections and expressions may be
// deleted only when no plate holds them.
const char kPlateBuilderSource[] = "src/ship/no/ind/ShipJA_PlateBuilder";
const char kPreviewTitle[] = "PLATE_PREVIEW_ENTITY";
const int kPlateHostNotValidated = 3520035;
const int kNoClosedBoundary = 3685206;
const int kPlateCpdFailed = 3685109;
const int kInvalidPlateParms = 690000;
const int kNoRecord = 670060;
const int kNoProjection = 670380;
const int kNoProjectionVector = 670333;
// A region key is the mould face index times this step plus the region number: region 3 of mould
// face 2 is 200003, and 200003 / 100000 gives the face index 2 back. Region numbers must stay
// below the step, or a key would count for the next mould face.
const int kRegionKeyStep = 100000;

// A missing expression counts as 0.0, so an offset or thickness that was never set needs no test
// by the caller.
double PlateValueOf(const EXP_expression* e) { return e ? EXP_ask_value_of_exp(e) : 0.0; }
tag_t PlateTagOf(const void* object) {
    // A void pointer carries no type and the cast checks nothing, so the argument has to be the
    // address of the object's TaggedObject part. Collectors take the typed overload below instead.
    return object ? OM_ask_object_tag(static_cast<const OM::Object*>(static_cast<const OM::TaggedObject*>(object)))
                  : NULL_TAG;
}
tag_t PlateTagOf(const SC_collector* c) { return c ? OM_ask_object_tag(c) : NULL_TAG; }
// The dynamic cast gives null for a tag that names another kind of object, so the result can be
// null even for a tag that is set.
SC_collector* PlateCollectorOf(tag_t tag) { return dynamic_cast<SC_collector*>(OM::TAG_ask_pointer_of_tag(tag)); }
SC_section* PlateSectionOf(tag_t tag) { return dynamic_cast<SC_section*>(OM::TAG_ask_pointer_of_tag(tag)); }

UICOMPJA_expression_collector_set* ItemOf(tag_t tag) {
    return dynamic_cast<UICOMPJA_expression_collector_set*>(OM::TAG_ask_pointer_of_tag(tag));
}

Ship::PlateParms* PlateOf(FEATURE_RECORD* record) {
    return record ? dynamic_cast<Ship::PlateParms*>(record->GetParms()) : nullptr;
}

bool SectionHasCurves(const SC_section* section) {
    // The pointer alone does not tell whether curves were picked, because InitCreate and
    // ConvertFrecToBuilderData give the builder an empty section when there is none. Only a
    // section with objects counts.
    return section && !Ship::PlateUtil_GetObjectsFromSection(OM_ask_object_tag(section)).empty();
}

// The ship context of the running module (null before start-up).
Ship::Context* PlateShipContext() {
    auto* root = dynamic_cast<Ship::ModuleRoot*>(Part::AskShipModuleRoot());
    return root ? root->GetShipContext() : nullptr;
}

// Deletes an object at the end of the next update.
void PlateLogForDeletion(tag_t object) {
    // A null tag, or one whose object is gone already, is passed over, so callers need not check
    // what they hand in.
    if (object && OM::TAG_ask_pointer_of_tag(object)) UPDATE_log_object_to_delete(object);
}

// An undo mark that is undone unless the work under it succeeded.
class ScopedMark {
public:
    explicit ScopedMark(const char* name) : m_name(name), m_mark(UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, name)) {}
    // Leaving the scope only removes the mark and keeps the work done under it. Rolling back takes
    // an explicit call of Undo while the object still lives. A mark that could not be set (0 or
    // less) is left alone in both places.
    ~ScopedMark() {
        if (m_mark > 0) UNDO_ZAN_delete_mark(m_mark, m_name);
    }
    int id() const { return m_mark; }
    void Undo() {
        if (m_mark > 0) UNDO_ZAN_undo_to_mark(m_mark, m_name);
    }

private:
    // Only the pointer is kept, and it is used again by Undo and the destructor, so the name must
    // outlive the object; the callers here pass string literals.
    const char* m_name;
    int m_mark;
};

}  // namespace

// Sets the builder up either empty for new plates or from the plate in the record. Without a
// feature container it takes the work part's. The lists and the projection direction are made
// first, since ConvertFrecToBuilderData fills only those that exist and silently skips a missing
// one.
void PlateBuilder::InitCreate(CM_part* cm, FEATURE_RECORD* record) {
    if (!cm) {
        PART_part* owner = CONTEXT_ask_work_part();
        cm = owner ? PART_ask_cm_part_of_part_p(owner) : nullptr;
    }
    init_feat_builder(cm, record);
    if (!cm && ask_owning_part()) init_feat_builder(PART_ask_cm_part_of_part_p(ask_owning_part()), record);
    PART_part* part = ask_owning_part();
    // Objects created from here on go into the partition of the owning part, not into whichever
    // one happens to be current.
    OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
    const tag_t partTag = part ? OM_ask_object_tag(part) : NULL_TAG;

    OM::SetReferencedSubObject(this, m_adoptionBodiesAttId, SELECT_create_object_list());
    OM::SetReferencedSubObject(this, m_bodyBoundaryAttId, SELECT_create_object_list());
    OM::SetReferencedSubObject(this, m_regionsAttId, SELECT_create_object_list());
    SetFacePlaneBoundary(UICOMPJA_list_create(part));
    OM::SetReferencedObject(this, m_projectionDirectionAttId, PROJDIR_create(part));

    if (Ship::PlateParms* plate = PlateOf(record)) {
        // In an edit the stock builder is made on the plate's own stock, so it works on that
        // object directly. It must be in place before the conversion below, which loads the stock
        // values into it.
        PlateStockBuilder* stock = PlateStockBuilderFactory::Create(part, plate->GetPlateStock());
        stock->SetInEditMode(true);
        SetPlateStockBuilder(stock);
        ConvertFrecToBuilderData(record);
    } else {
        SetMoldFace(PlateCollectorOf(SC_create_face_collector()));
        SetAdoptionBodiesMoldFace(PlateCollectorOf(SC_create_face_collector()));
        const tag_t section = SC_create_section();
        const double distance = MODL_ask_distance_tolerance();
        // The first tolerance is held slightly under the modelling distance tolerance: with a
        // distance of 0.01 it is 0.0095.
        SC_section_set_tolerances(section, 0.95 * distance, distance, MODL_ask_angle_tolerance());
        SetCurveBoundary(PlateSectionOf(section));
        SetMoldFaceOffset(EXP_create_sys_exp_with_units_all_errors(
            partTag, "0", UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH)));
        Ship::PlateStock* stock = Ship::PlateStockFactory::Create(partTag);
        PlateStockBuilder* stockBuilder = PlateStockBuilderFactory::Create(part, stock);
        stockBuilder->SetInEditMode(false);
        SetPlateStockBuilder(stockBuilder);
        // Remembers where the model stood when the builder was opened; commit_feature sets this
        // time stamp again before it makes the plates.
        if (cm) SetTimeStamp(CM_ask_time_stamp(cm));
    }
    // The collaborative mode is read once here and kept. Copying, mapping and design element
    // handling all branch on this stored value, so they agree with each other for the life of the
    // builder.
    SetCPDEnabled(Vemo::Ship::CpdUtils(__FILE__)->IsCollaborativeModeActive());
}

char* PlateBuilder::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.PlateBuilder"); }

// --- Accessors ----------------------------------------------------------------------

std::vector<tag_t> PlateBuilder::GetPreviewZanBodiesArray() const {
    std::vector<tag_t> out;
    for (int i = 0; i < GetNumPreviewZanBodies(); ++i) out.push_back(GetNthPreviewZanBody(i));
    return out;
}

std::vector<int> PlateBuilder::GetPreviewBodiesArray() const {
    std::vector<int> out;
    for (int i = 0; i < GetNumPreviewBodies(); ++i) out.push_back(GetNthPreviewBody(i));
    return out;
}

std::vector<tag_t> PlateBuilder::GetFeatObjects() const {
    std::vector<tag_t> out;
    for (int i = 0; i < GetFeatObjectsCount(); ++i) out.push_back(GetFeatObjects(i));
    return out;
}

bool PlateBuilder::IsCreationModeWithCPDEnabled() { return m_bCPDEnabled && get_mode() == MODE_CREATE; }

int PlateBuilder::ProjectionType() const { return m_projectionDirection ? m_projectionDirection->GetType() : 0; }

tag_t PlateBuilder::ProjectionVector() const {
    // Just the vector and along types carry a direction. For the others the result is null, even
    // if a direction is still stored from an earlier choice.
    const int type = ProjectionType();
    return (type == PROJDIR_TYPE_VECTOR || type == PROJDIR_TYPE_ALONG) ? m_projectionDirection->GetDirection()
                                                                         : NULL_TAG;
}

// --- Inputs for the engine ----------------------------------------------------------

void PlateBuilder::GetFacePlaneBoundaryData(std::vector<Ship::PlateUtil_OffsetBoundaryData_t>& out) const {
    if (!m_facePlaneBoundary) return;
    for (tag_t itemTag : m_facePlaneBoundary->GetItems()) {
        UICOMPJA_expression_collector_set* item = ItemOf(itemTag);
        if (!item || !item->GetCollector()) continue;
        Ship::PlateUtil_OffsetBoundaryData_t entry;
        for (tag_t member : Ship::PlateUtil_GetSortedEntitiesFromSc(PlateTagOf(item->GetCollector()))) {
            // The collector holds references, while the engine gets the plane or face behind each
            // one. A member that resolves to neither is dropped.
            tag_t plane = NULL_TAG;
            if (DATUM_is_a_datum_fref(member, &plane))
                entry.objects.push_back(plane);
            else if (tag_t face = FACEREF_ask_face(member))
                entry.objects.push_back(face);
        }
        if (entry.objects.empty()) continue;
        entry.offset = PlateValueOf(item->GetExpression());
        entry.flip = item->GetFlip();
        out.push_back(entry);
    }
}

std::vector<Ship::PlateUtil_OffsetBoundaryData_t> PlateBuilder::BoundaryEntries() const {
    std::vector<Ship::PlateUtil_OffsetBoundaryData_t> out;
    GetFacePlaneBoundaryData(out);
    if (m_bodyBoundary) {
        for (tag_t body : m_bodyBoundary->GetObjects()) {
            Ship::PlateUtil_OffsetBoundaryData_t entry;
            // An occurrence whose part is not loaded has no faces to give.
            entry.objects = Ship::PlateUtil_AskBodyFaces(Ship::PlateUtil_AskBodyOfReference(body));
            // The entry is added even when the body gave no faces, and keeps the default offset
            // and flip. A picked bounding body therefore always makes the list non-empty, which
            // also decides the way CreatePreviewBodyForSingleMoldFace builds its bodies.
            out.push_back(entry);
        }
    }
    return out;
}

// Collects the stock's thickness values, the mould face offset and the flip for the engine.
// Without a stock builder the thickness fields and the mode keep their defaults; expressions that
// are missing count as 0.
Ship::PlateUtil_thickenData_t PlateBuilder::ThickenData() const {
    Ship::PlateUtil_thickenData_t thicken;
    if (m_plateStock) {
        thicken.thickness = PlateValueOf(m_plateStock->GetThickness());
        thicken.oppositeThickness = PlateValueOf(m_plateStock->GetOppositeThickness());
        thicken.mode = m_plateStock->GetThickenOption();
    }
    thicken.offset = PlateValueOf(m_moldFaceOffset);
    thicken.flip = m_flipDirection;
    thicken.thicken = 1;
    return thicken;
}

// Splits the mould face input into the collectors that are worked through one by one; a
// collector's position becomes the mould face index in the region keys. The flag tells the caller
// who owns them: true means temporary collectors that the caller must log for deletion, false
// means the builder's own.
int PlateBuilder::ProcessMoldFaceCollector(std::vector<SC_collector*>& out, bool* deleteAfterUse) {
    out.clear();
    if (deleteAfterUse) *deleteAfterUse = true;
    const tag_t mould = PlateTagOf(m_moldFace);
    const std::vector<tag_t> members = Ship::PlateUtil_GetObjectVectorFromSc(mould);
    const std::vector<tag_t> planes = Ship::PlateUtil_GetDatumPlanesFromSc(mould);
    // Splitting needs at least two members, all of them datum planes. Three planes give three
    // collectors with the indices 0, 1 and 2, while two planes and a face stay together in one
    // collector with the index 0.
    if (members.size() > 1 && planes.size() == members.size()) {
        // One plate per datum plane: each plane gets a collector of its own.
        for (tag_t plane : planes)
            if (SC_collector* c = PlateCollectorOf(Ship::PlateUtil_CreateFaceCollector({plane}))) out.push_back(c);
        return 0;
    }
    if (get_mode() != MODE_CREATE) {
        if (m_moldFace) out.push_back(m_moldFace);
        // An edit works on the builder's own collector, which is stored on the plate afterwards.
        // Deleting it after use would take the mould face away from both.
        if (deleteAfterUse) *deleteAfterUse = false;
        return 0;
    }
    PART_part* part = ask_owning_part();
    OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
    // A new plate works from a copy, so that the caller can delete what it gets without touching
    // the user's selection.
    if (mould) out.push_back(PlateCollectorOf(SC_collector_copy(mould)));
    return 0;
}

// --- Regions -----------------------------------------------------------------------

void PlateBuilder::CacheSelectedRegionIDs() {
    std::vector<tag_t> picked = m_regions ? m_regions->GetObjects() : std::vector<tag_t>();
    // "DeleteRegions" remembered the picks before it deleted the bodies they
    // name: while the list still holds those picks and no live one, the
    // remembered regions stand (the commit after it must not make every
    // region). A list cleared, or picks of bodies shown anew, decide afresh.
    if (picked.empty() && m_regions && m_regions->GetSize() > 0 && GetRegionIdCount() > 0) return;
    // The set removes duplicate picks and puts the keys in order. With nothing picked the count
    // stays 0, which FilterPlateRegions takes as a wish for all regions.
    const std::set<int> keys = Ship::PlateUtil_GetSelectedRegions(&picked);
    SetRegionIdCount(0);
    int i = 0;
    for (int key : keys) SetNthRegionId(i++, key);
}

// Reduces the regions of one mould face to those picked. With the keys 1 and 100002, mould face 1
// owns only 100002 and keeps its region number 2, while mould face 0 keeps its region number 1.
void PlateBuilder::FilterPlateRegions(std::vector<Ship::PlateUtil_RegionData_t>& regions, int moldFaceIndex) {
    // Only the picks of this mould face count: picks of other faces must not
    // make this face keep or lose regions.
    std::set<int> own;
    for (int i = 0; i < GetRegionIdCount(); ++i) {
        const int key = GetNthRegionId(i);
        if (key / kRegionKeyStep == moldFaceIndex) own.insert(key);
    }
    // No pick on this face means that all its regions are wanted, and as many picks as regions
    // means the same, so the list stays as it is.
    if (own.empty() || own.size() == regions.size()) return;
    std::vector<Ship::PlateUtil_RegionData_t> kept;
    for (const auto& r : regions)
        if (own.count(moldFaceIndex * kRegionKeyStep + r.regionNumber)) kept.push_back(r);
    // When no key matches a region, for instance because the inputs have changed since the picks,
    // all regions stay rather than none.
    if (!kept.empty()) regions.swap(kept);
}

// --- Commit ------------------------------------------------------------------------

int PlateBuilder::commit_feature(FEATURE_RECORD** record) {
    const SM_mark_t memory = SM_set_mark();
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "ShipJA::PlateBuilder::commit_feature");
    if (mark <= 0) {
        Error::Exception failure(kPlateBuilderSource, __LINE__, mark,
                                 "Failed to set undo mark = code " + std::to_string(mark), Error::KIND_SEVERE);
        ERROR_report(failure);
        SM_free_to_mark(memory);
        // A mark of 0 would read as success, so it is turned into an internal error; a negative
        // one is returned as it is.
        return mark ? mark : ERROR_INTERNAL;
    }
    int result = 0;
    try {
        // The picks have to become region keys first, because the preview bodies they name are
        // deleted in CreateMultiplePlateFeatures before the plates are made.
        CacheSelectedRegionIDs();
        // The stock builder writes its values before any record is filled, since
        // ConvertBuilderDataToFrec clones or stores the stock object from it.
        if (m_plateStock) m_plateStock->commit();
        if (get_mode() != MODE_CREATE) {
            result = EditPlateFeature(get_frec());
        } else {
            if (CM_part* cm = ask_cm_part()) CM_set_time_stamp(cm, m_timeStamp);
            std::vector<FEATURE_RECORD*> made;
            if (m_type == JA_PLATE_BUILDER_types_Adopt) {
                AdoptMultiplePlateFeatures(made);
            } else {
                std::vector<SC_collector*> collectors;
                bool deleteAfterUse = true;
                ProcessMoldFaceCollector(collectors, &deleteAfterUse);
                CreateMultiplePlateFeatures(collectors, made);
                if (deleteAfterUse)
                    for (SC_collector* c : collectors) PlateLogForDeletion(PlateTagOf(c));
                // Raised inside the try block, so the undo below also takes back what was done so
                // far. Only this branch treats an empty result as an error; the adopt branch
                // returns 0 with no feature objects.
                if (made.empty()) ERROR_raise(kPlateBuilderSource, __LINE__, kNoClosedBoundary, nullptr);
            }
            // Null records must go before the loop below, which asks each remaining one for its
            // tag.
            made.erase(std::remove(made.begin(), made.end(), nullptr), made.end());
            SetFeatObjectsCount(0);
            for (std::size_t i = 0; i < made.size(); ++i) SetFeatObjects(static_cast<int>(i), made[i]->ask_tag());
            if (record && !made.empty()) *record = made.front();
        }
    } catch (Error::Exception& e) {
        // The undo has to come before the mark is deleted at the end of the method, as there would
        // be nothing left to roll back to.
        UNDO_ZAN_undo_to_mark(mark, "ShipJA::PlateBuilder::commit_feature");
        e.SetLocation(kPlateBuilderSource, __LINE__);
        ERROR_report(e);
        result = e.askCode();
    }
    UNDO_ZAN_delete_mark(mark, "ShipJA::PlateBuilder::commit_feature");
    SM_free_to_mark(memory);
    return result;
}

// Prepares one design element for the next plate and makes its part the one where objects are
// created. The element goes under the ship context's container, or under the work part when the
// context has no valid one. An element that cannot be made raises kPlateCpdFailed.
void PlateBuilder::EnterDesignElement() {
    Ship::Context* context = PlateShipContext();
    PART_part* container = nullptr;
    if (!context || !context->HasValidContainer(&container)) container = CONTEXT_ask_work_part();
    const UString system = context ? context->GetSystemName() : UString();
    CPD::ICPDUtils* cpd = Vemo::Ship::CpdUtils(__FILE__);
    tag_t* parts = cpd->PrepareDesignElements(system.utf8_str(), "Plate", 1,
                                              container ? OM_ask_object_tag(container) : NULL_TAG);
    // The tag is read out before the array is freed; only one element was asked for, so the first
    // entry is the whole result.
    const tag_t element = parts ? parts[0] : NULL_TAG;
    SM_free(parts);
    if (!element)
        ERROR_raise(kPlateBuilderSource, __LINE__, kPlateCpdFailed, "An error occurred in the Ship CPD module.");
    cpd->SetCreationPart(element);
}

FEATURE_RECORD* PlateBuilder::CreatePlateInElement(Ship::PlateUtil_RegionData_t* region, SC_collector* moldFace,
                                                   unsigned adoptionBody, SC_collector* adoptionMoldFace) {
    // Entering a design element makes its part the work part: the user's
    // work occurrence comes back whether the plate could be made or not.
    const tag_t workOcc = m_bCPDEnabled ? CONTEXT_ask_work_occ() : NULL_TAG;
    FEATURE_RECORD* made = nullptr;
    try {
        if (m_bCPDEnabled) EnterDesignElement();
        // Must follow EnterDesignElement, because CreatePlateFeature puts the record into whatever
        // part is the work part at that moment.
        made = CreatePlateFeature(region, moldFace, adoptionBody, adoptionMoldFace);
    } catch (...) {
        if (workOcc) CONTEXT_set_work_occ_quiet(workOcc);
        // The exception goes on to commit_feature, which does the rollback; here only the work
        // occurrence is put back.
        throw;
    }
    if (workOcc) CONTEXT_set_work_occ_quiet(workOcc);
    return made;
}

void PlateBuilder::CreateMultiplePlateFeatures(const std::vector<SC_collector*>& collectors,
                                               std::vector<FEATURE_RECORD*>& out) {
    out.clear();
    const std::vector<Ship::PlateUtil_OffsetBoundaryData_t> boundaries = BoundaryEntries();
    // The builder keeps its tolerance in part units, and the engine takes kernel units. The
    // preview converts in the same way, so both split a face alike.
    const double tolerance = m_distanceTolerance * Ship::Units::PartToKernel();
    for (std::size_t k = 0; k < collectors.size(); ++k) {
        SC_collector* collector = collectors[k];
        std::vector<Ship::PlateUtil_RegionData_t> regions;
        Ship::PlateUtil_SubDivide(Ship::PlateUtil_GetObjectVectorFromSc(PlateTagOf(collector)),
                                  PlateTagOf(m_curveBoundary), ProjectionType(), ProjectionVector(), boundaries,
                                  m_regionOption, tolerance, regions);
        // A mould face without regions is passed over but still uses up its index, so the keys of
        // the faces after it stay right.
        if (regions.empty()) continue;
        FilterPlateRegions(regions, static_cast<int>(k));
        // The preview bodies make way for the plates. The user's picks survive this as the region
        // keys cached at the start of the commit.
        if (!regions.empty()) CleanPreviewZanBodies();
        for (Ship::PlateUtil_RegionData_t& region : regions)
            out.push_back(CreatePlateInElement(&region, collector, 0, nullptr));
    }
    if (m_type == JA_PLATE_BUILDER_types_Create && m_facePlaneBoundary) {
        // Every plate has its own copies of the boundary collectors now.
        for (tag_t itemTag : m_facePlaneBoundary->GetItems())
            if (UICOMPJA_expression_collector_set* item = ItemOf(itemTag)) {
                if (SC_collector* c = item->GetCollector()) {
                    // The item lets go of the collector before it is logged, so that no item
                    // points to an object about to be deleted.
                    item->SetCollector(nullptr);
                    PlateLogForDeletion(PlateTagOf(c));
                }
            }
    }
}

std::set<tag_t> PlateBuilder::AskAdoptionBodyTags() {
    std::set<tag_t> out;
    if (m_adoptionBodies)
        for (tag_t t : m_adoptionBodies->GetObjects()) out.insert(t);
    return out;
}

// Makes one plate for each picked solid that has at least one of the chosen mould faces. With
// bodies of faces 11, 12 and 21, 22 and the mould faces 12 and 21, the first plate gets a
// collector with 12 and the second one with 21. Sheets, dead bodies and solids without a chosen
// face are passed over without an error.
void PlateBuilder::AdoptMultiplePlateFeatures(std::vector<FEATURE_RECORD*>& out) {
    out.clear();
    std::vector<tag_t> solids;
    for (tag_t t : AskAdoptionBodyTags()) {
        const tag_t kernel = SOLID_ask_kernel_body(t);
        int type = 0;
        if (kernel && QG_BODY_ask_type(kernel, &type) == 0 && type == QG_BODY_type_solid) solids.push_back(t);
    }
    if (solids.empty()) return;
    const std::set<tag_t> mouldFaces = Ship::PlateUtil_GetObjectsFromSc(PlateTagOf(m_adoptionBodiesMoldFace));
    if (mouldFaces.empty()) return;
    for (tag_t body : solids) {
        std::set<tag_t> common;
        for (tag_t face : BODY_ask_faces(body))
            if (mouldFaces.count(face)) common.insert(face);
        if (common.empty()) continue;
        SC_collector* collector = PlateCollectorOf(Ship::PlateUtil_CreateFaceCollector(common));
        FEATURE_RECORD* made = CreatePlateInElement(nullptr, nullptr, body, collector);
        // Keeps null records and repeated ones out of the list, so each plate is reported once.
        if (made && std::find(out.begin(), out.end(), made) == out.end()) out.push_back(made);
        // The collector was only a carrier for the common faces: CloneInputObjects has given the
        // plate its own by now.
        PlateLogForDeletion(PlateTagOf(collector));
    }
}

// Creates one plate record and brings it up to date. The steps depend on each other: the
// conversion makes the region data object, which must exist before the region is stored, and the
// region must be stored before the inputs are cloned, because CloneExpressions reads its
// boundaries. Any failing step raises, and commit_feature then rolls the record back.
FEATURE_RECORD* PlateBuilder::CreatePlateFeature(Ship::PlateUtil_RegionData_t* region, SC_collector* moldFace,
                                                 unsigned adoptionBody, SC_collector* adoptionMoldFace) {
    PART_part* work = CONTEXT_ask_work_part();
    // The work part counts, not the builder's own part, since EnterDesignElement may just have
    // switched to the part of a design element.
    CM_part* cm = work ? PART_ask_cm_part_of_part_p(work) : ask_cm_part();
    FEATURE_RECORD* record = nullptr;
    if (int code = CM_create_frec(cm, Ship::PlateParmsClassId, &record))
        ERROR_raise(kPlateBuilderSource, __LINE__, code, "Failed to create plate body");
    Ship::PlateParms* parms = PlateOf(record);
    if (!parms) ERROR_raise(kPlateBuilderSource, __LINE__, kInvalidPlateParms, "Invalid Plate Parms");
    parms->Create(record);
    // This puts the builder's own collectors, section and expressions on the record.
    // CloneInputObjects has to replace them, or several plates would share one set and lose it
    // with the builder.
    ConvertBuilderDataToFrec(record);
    if (m_type == JA_PLATE_BUILDER_types_Create) {
        if (region && parms->GetPlateRegionData()) parms->GetPlateRegionData()->SetData(region);
        CloneInputObjects(record, moldFace, 0, nullptr);
        // Mapping needs the plate's inputs as they are in the design element, so it waits until
        // CloneInputObjects has stored them.
        if (m_bCPDEnabled && region && parms->GetPlateRegionData())
            parms->GetPlateRegionData()->SetMappedRegionData(region, parms);
    } else {
        CloneInputObjects(record, nullptr, adoptionBody, adoptionMoldFace);
    }
    if (int code = CM_include_frec(record, false))
        ERROR_raise(kPlateBuilderSource, __LINE__, code, "Failed to create plate body");
    if (int code = CM_apply_frec(record, false))
        ERROR_raise(kPlateBuilderSource, __LINE__, code, "Failed to apply plate feature");
    Ship::PlateParms::AssignAttribute(record, m_bCPDEnabled);
    if (parms->CanCreateBodyRef()) {
        PART_part* owner = CM_ask_part(record->GetPart());
        Ship::BodyRef* ref = Ship::BodyRefFactory::Create(owner ? OM_ask_object_tag(owner) : NULL_TAG, record);
        // The body reference is logged before the update below, so that the update takes in the
        // new object as well.
        UPDATE_log_object_created(ref->ask_tag());
    }
    if (int code = UPDATE_do_update())
        ERROR_raise(kPlateBuilderSource, __LINE__, code, "Failed to apply plate feature");
    return record;
}

// Replaces the builder's inputs on a new record with copies that belong to the plate, and clears
// the inputs its type does not use. Copies are created in the partition of the plate's part, which
// can differ from the builder's in a design element.
void PlateBuilder::CloneInputObjects(FEATURE_RECORD* record, SC_collector* moldFace, unsigned adoptionBody,
                                     SC_collector* adoptionMoldFace) {
    Ship::PlateParms* parms = PlateOf(record);
    if (!parms) ERROR_raise(kPlateBuilderSource, __LINE__, kInvalidPlateParms, "Invalid Plate Parms");
    PART_part* platePart = CM_ask_part(record->GetPart());
    OM::PartitionScope scope(platePart ? PART_ask_partition(platePart) : OM::OM_ask_current_partition());
    CPD::ICPDUtils* cpd = Vemo::Ship::CpdUtils(__FILE__);
    // The plate's copy of an input: through the design element's mapping
    // when collaborative design is on, else a copy in the plate's part.
    auto copyOf = [&](tag_t object) -> tag_t {
        if (!object) return NULL_TAG;
        return m_bCPDEnabled ? cpd->MapObjectIntoElement(object) : CPD::CopyInputObject(object);
    };
    if (m_type == JA_PLATE_BUILDER_types_Adopt) {
        tag_t body = adoptionBody;
        std::set<tag_t> faces = Ship::PlateUtil_GetObjectsFromSc(PlateTagOf(adoptionMoldFace));
        if (m_bCPDEnabled) {
            // The body is mapped before its faces, because the faces of the copy are looked up on
            // the mapped body.
            body = cpd->MapObjectIntoElement(adoptionBody);
            parms->SetAdoptionBody(Ship::PlateUtil_AskBodyReferenceTag(body));
            std::set<tag_t> mapped = Ship::PlateUtil_AskMappedFacesFromBody(faces, body);
            parms->SetAdoptionBodiesMoldFace(PlateCollectorOf(Ship::PlateUtil_CreateFaceCollector(mapped)));
        } else {
            // Without a collector of its own for this body, the plate gets a copy of the builder's
            // whole adoption mould face collector.
            parms->SetAdoptionBodiesMoldFace(PlateCollectorOf(copyOf(PlateTagOf(adoptionMoldFace ? adoptionMoldFace
                                                                                          : m_adoptionBodiesMoldFace))));
            parms->SetAdoptionBody(Ship::PlateUtil_AskBodyReferenceTag(adoptionBody));
        }
        // ConvertBuilderDataToFrec stored the builder's section and mould face here. An adopted
        // plate needs neither, and holding them would tie it to objects of the builder.
        parms->SetCurveBoundary(nullptr);
        parms->SetMoldFace(nullptr);
    } else {
        parms->SetMoldFace(PlateCollectorOf(copyOf(PlateTagOf(moldFace))));
        // An empty section is stored as null, not copied, so a plate without boundary curves does
        // not carry a useless object.
        parms->SetCurveBoundary(SectionHasCurves(m_curveBoundary) ? PlateSectionOf(copyOf(PlateTagOf(m_curveBoundary)))
                                                                  : nullptr);
        // The builder's bounding bodies are already stored; a design
        // element stores linked copies of them instead.
        if (m_bCPDEnabled) ConvertBodyBoundaryFromBuildertoFrec(parms, true);
        parms->SetAdoptionBodiesMoldFace(nullptr);
    }
    // Comes last, as it replaces the offset and the face and plane boundaries that the steps above
    // leave alone.
    CloneExpressions(record);
}

void PlateBuilder::CloneExpressions(FEATURE_RECORD* record) {
    Ship::PlateParms* parms = PlateOf(record);
    if (!parms) return;
    CPD::ICPDUtils* cpd = Vemo::Ship::CpdUtils(__FILE__);
    // The objects that bound the stored region. In a design element they decide below which
    // boundary collectors are worth mapping.
    std::set<tag_t> regionObjects;
    if (Ship::PlateRegionData* data = parms->GetPlateRegionData()) {
        Ship::PlateUtil_RegionData_t stored;
        data->GetData(&stored);
        for (const auto& b : stored.boundaries) regionObjects.insert(b.object);
    }
    if (m_type == JA_PLATE_BUILDER_types_Adopt) {
        parms->SetMoldFaceOffset(nullptr);
        return;
    }
    EXP_expression* offset = nullptr;
    cpd->CopyExpression(m_moldFaceOffset, offset);
    parms->SetMoldFaceOffset(offset);
    // The entries of the plate's list are replaced by its own copies; the
    // list itself stays, since dropping it would delete what it held (the
    // builder's collectors and expressions).
    Ship::PlateBoundaryList* list = parms->GetFacePlaneBoundaryObjects();
    if (!list) {
        list = static_cast<Ship::PlateBoundaryList*>(OM_create_object(Ship::PlateBoundaryListClassId));
        parms->SetFacePlaneBoundaryObjects(list);
    }
    // Collectors, distances and flips are three parallel lists in which one index describes one
    // boundary. All three are emptied together and filled with the same index, or a distance would
    // end up with the wrong boundary.
    list->SetNumOffsetBoundaryObjs(0);
    list->SetNumDistanceExps(0);
    list->SetNumFlipFlags(0);
    if (m_facePlaneBoundary) {
        int i = 0;
        for (tag_t itemTag : m_facePlaneBoundary->GetItems()) {
            UICOMPJA_expression_collector_set* item = ItemOf(itemTag);
            if (!item) continue;
            SC_collector* collector = nullptr;
            if (SC_collector* source = item->GetCollector()) {
                if (!m_bCPDEnabled) {
                    collector = PlateCollectorOf(CPD::CopyInputObject(PlateTagOf(source)));
                } else {
                    // A design element takes only the boundaries its region uses.
                    bool used = false;
                    for (tag_t o : Ship::PlateUtil_GetObjectsFromSc(PlateTagOf(source)))
                        used = used || regionObjects.count(o);
                    if (used) collector = PlateCollectorOf(cpd->MapObjectIntoElement(PlateTagOf(source)));
                }
            }
            EXP_expression* distance = nullptr;
            cpd->CopyExpression(item->GetExpression(), distance);
            // The slot is filled even when the collector is null, be it missing or not used by the
            // region, so the three lists keep equal lengths and the remaining boundaries stay in
            // order.
            list->SetNthOffsetBoundaryObjs(i, collector);
            list->SetNthDistanceExps(i, distance);
            list->SetNthFlipFlags(i, item->GetFlip());
            ++i;
        }
    }
}

// --- Edit --------------------------------------------------------------------------

int PlateBuilder::EditPlateFeature(FEATURE_RECORD* record) {
    if (!record) return kNoRecord;
    ConvertBuilderDataToFrec(record);
    Ship::PlateParms::AssignAttribute(record, m_bCPDEnabled);
    // The record is only logged here; its body is rebuilt by the next update, not in this method
    // as CreatePlateFeature does for a new plate.
    UPDATE_log_object_to_update(record->ask_tag());
    return 0;
}

// Tells whether anything besides this builder still holds the object, which decides if it may be
// deleted. The builder's boundary list and that list's items count as the builder itself, even
// where they are not found below it as their top object. A null tag is held by nobody.
bool PlateBuilder::HeldElsewhere(tag_t object) const {
    if (!object) return false;
    for (OM::Object* holder : OM::OM_ask_holders(object)) {
        OM::Object* top = OM::OM_ask_top_object(holder);
        if (top == this) continue;
        if (m_facePlaneBoundary && (holder == m_facePlaneBoundary ||
                                    (dynamic_cast<UICOMPJA_expression_collector_set*>(holder) &&
                                     m_facePlaneBoundary->GetItems().end() !=
                                         std::find(m_facePlaneBoundary->GetItems().begin(),
                                                   m_facePlaneBoundary->GetItems().end(), OM_ask_object_tag(holder)))))
            continue;
        return true;
    }
    return false;
}

// Writes the builder's state to the record, for new plates and edits alike. An edit hands the
// builder's objects over to the plate and gets rid of those they replace. For a new plate this is
// an intermediate state, because CloneInputObjects swaps the shared inputs for copies afterwards.
void PlateBuilder::ConvertBuilderDataToFrec(FEATURE_RECORD* record) {
    Ship::PlateParms* parms = PlateOf(record);
    if (!parms) ERROR_raise(kPlateBuilderSource, __LINE__, kInvalidPlateParms, "Invalid Plate Parms");
    const bool editing = get_mode() != MODE_CREATE;
    parms->SetPlateType(static_cast<JA_PLATE_BUILDER_types>(m_type));
    parms->SetFlipDirection(m_flipDirection);
    parms->SetMoldFaceOffset(m_moldFaceOffset);
    parms->SetDistanceTolerance(m_distanceTolerance);

    // The builder's own collectors and section: when editing they replace
    // the plate's, whose old ones nothing else holds and go.
    auto store = [&](tag_t mine, tag_t theirs, auto set) {
        tag_t stored = mine;
        // In a design element the plate stores the mapped object. When mapping gives a different
        // object, the builder's own has served its purpose and is logged for deletion.
        if (editing && m_bCPDEnabled && mine) {
            stored = Vemo::Ship::CpdUtils(__FILE__)->MapObjectForEdit(mine, theirs);
            if (stored != mine) PlateLogForDeletion(mine);
        }
        set(stored);
        // The test must follow the call of set: until then the plate itself holds the old object,
        // HeldElsewhere would report it as held, and it would be left behind.
        if (editing && theirs && theirs != stored && !HeldElsewhere(theirs)) PlateLogForDeletion(theirs);
    };
    store(PlateTagOf(m_moldFace), PlateTagOf(parms->GetMoldFace()),
          [&](tag_t t) { parms->SetMoldFace(PlateCollectorOf(t)); });
    store(PlateTagOf(m_curveBoundary), PlateTagOf(parms->GetCurveBoundary()),
          [&](tag_t t) { parms->SetCurveBoundary(PlateSectionOf(t)); });
    store(PlateTagOf(m_adoptionBodiesMoldFace), PlateTagOf(parms->GetAdoptionBodiesMoldFace()),
          [&](tag_t t) { parms->SetAdoptionBodiesMoldFace(PlateCollectorOf(t)); });

    if (m_type == JA_PLATE_BUILDER_types_Adopt) {
        tag_t body = NULL_TAG;
        if (m_adoptionBodies)
            for (tag_t b : m_adoptionBodies->GetObjects())
                if (b) {
                    // A plate adopts one body, so the first tag that is set is taken. When several
                    // are adopted at once, CloneInputObjects puts the right body on each record.
                    body = b;
                    break;
                }
        if (editing && m_bCPDEnabled && body) body = Vemo::Ship::CpdUtils(__FILE__)->MapObjectIntoElement(body);
        parms->SetAdoptionBody(Ship::PlateUtil_AskBodyReferenceTag(body));
    } else {
        parms->SetAdoptionBody(NULL_TAG);
        if (!editing && m_adoptionBodiesMoldFace) {
            // The call of store above has just put the builder's adoption collector on the record;
            // a new plate that adopts nothing must not keep it.
            parms->SetAdoptionBodiesMoldFace(nullptr);
        }
    }
    ConvertBodyBoundaryFromBuildertoFrec(parms, false);
    ConvertFacePlaneBoundaryFromBuildertoFrec(parms);

    if (m_plateStock) {
        Ship::PlateStock* stock = m_plateStock->GetPlateStockObject();
        // A new plate owns a copy of the builder's stock; the stock of an
        // edited plate is the one the stock builder was made on.
        if (!editing) stock = Ship::PlateStock::Clone(stock, parms);
        if (stock && stock != parms->GetPlateStock()) parms->SetPlateStock(stock);
    }

    const int type = ProjectionType();
    parms->SetProjectionType(static_cast<JA_PROJECTION_OPTIONS_direction_type>(type));
    // For the other projection types the stored vector is not touched, so the type has to be asked
    // before the vector is used.
    if (type == PROJDIR_TYPE_VECTOR || type == PROJDIR_TYPE_ALONG) parms->SetVectorTag(ProjectionVector());
    // Only a new plate gets an empty region object. An edit keeps the stored one, since it tells
    // the preview which region this plate was made from.
    if (!editing)
        parms->SetPlateRegionData(static_cast<Ship::PlateRegionData*>(OM_create_object(Ship::PlateRegionDataClassId)));
}

// Replaces the plate's bounding bodies with the builder's, stored as body references. For a new
// plate in a design element it runs twice: first with the bodies as picked, then from
// CloneInputObjects with the bodies mapped into the element.
void PlateBuilder::ConvertBodyBoundaryFromBuildertoFrec(Ship::PlateParms* parms, bool intoElement) {
    std::vector<tag_t> bodies;
    if (m_bodyBoundary)
        for (tag_t b : m_bodyBoundary->GetObjects())
            if (b) bodies.push_back(intoElement ? Vemo::Ship::CpdUtils(__FILE__)->MapObjectIntoElement(b) : b);
    parms->SetNumOfBodyBoundary(0);
    for (std::size_t i = 0; i < bodies.size(); ++i)
        parms->SetNthBodyBoundary(static_cast<int>(i), Ship::PlateUtil_AskBodyReferenceTag(bodies[i]));
}

// Rewrites the plate's list of face and plane boundaries from the builder's items. An edit reuses
// the existing list and compares what it held before with what it holds after; a new plate always
// gets a new list, even if the record has one.
void PlateBuilder::ConvertFacePlaneBoundaryFromBuildertoFrec(Ship::PlateParms* parms) {
    const bool editing = get_mode() != MODE_CREATE;
    Ship::PlateBoundaryList* list = editing ? parms->GetFacePlaneBoundaryObjects() : nullptr;
    std::set<tag_t> before;
    if (!list) {
        list = static_cast<Ship::PlateBoundaryList*>(OM_create_object(Ship::PlateBoundaryListClassId));
        parms->SetFacePlaneBoundaryObjects(list);
    } else {
        for (int i = 0; i < list->GetNumOffsetBoundaryObjs(); ++i)
            before.insert(PlateTagOf(list->GetNthOffsetBoundaryObjs(i)));
        for (int i = 0; i < list->GetNumDistanceExps(); ++i) before.insert(PlateTagOf(list->GetNthDistanceExps(i)));
    }
    std::vector<UICOMPJA_expression_collector_set*> items;
    if (m_facePlaneBoundary)
        for (tag_t t : m_facePlaneBoundary->GetItems())
            if (UICOMPJA_expression_collector_set* item = ItemOf(t)) items.push_back(item);
    list->SetNumOffsetBoundaryObjs(0);
    list->SetNumDistanceExps(0);
    list->SetNumFlipFlags(0);
    std::set<tag_t> after;
    for (std::size_t i = 0; i < items.size(); ++i) {
        SC_collector* collector = items[i]->GetCollector();
        // A collector without stored members has nothing to map and is stored as it is.
        if (editing && m_bCPDEnabled && collector && !SC_ask_stored_members(PlateTagOf(collector)).empty()) {
            SC_collector* mapped = PlateCollectorOf(Vemo::Ship::CpdUtils(__FILE__)->MapObjectForEdit(PlateTagOf(collector), NULL_TAG));
            if (mapped != collector) PlateLogForDeletion(PlateTagOf(collector));
            collector = mapped;
        }
        const int at = static_cast<int>(i);
        list->SetNthOffsetBoundaryObjs(at, collector);
        list->SetNthDistanceExps(at, items[i]->GetExpression());
        list->SetNthFlipFlags(at, items[i]->GetFlip());
        after.insert(PlateTagOf(collector));
        after.insert(PlateTagOf(items[i]->GetExpression()));
    }
    // Deletes what the plate no longer uses. If it held collector 50 with expression 51 and the
    // builder returns the copy 60 with the same expression 51, only 50 goes. Expressions survive
    // because ConvertFrecToBuilderData shares them with the builder instead of copying them.
    for (tag_t t : before)
        if (t && !after.count(t)) PlateLogForDeletion(t);
}

// Loads a plate into the builder for an edit. An input the plate lacks becomes an empty collector
// or section, as InitCreate makes for a new plate, so there is always an object to pick into.
void PlateBuilder::ConvertFrecToBuilderData(FEATURE_RECORD* record) {
    Ship::PlateParms* parms = PlateOf(record);
    if (!parms) ERROR_raise(kPlateBuilderSource, __LINE__, kInvalidPlateParms, "Invalid Plate Parms");
    PART_part* part = ask_owning_part();
    OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
    const tag_t partTag = part ? OM_ask_object_tag(part) : NULL_TAG;
    CPD::ICPDUtils* cpd = Vemo::Ship::CpdUtils(__FILE__);
    // The builder works on copies: destroying it must never take the
    // plate's own inputs along.
    auto copyOut = [&](tag_t stored) { return stored ? cpd->MapObjectOutOfElement(stored) : NULL_TAG; };

    SetType(parms->GetPlateType());
    tag_t mould = copyOut(PlateTagOf(parms->GetMoldFace()));
    SetMoldFace(PlateCollectorOf(mould ? mould : SC_create_face_collector()));
    tag_t section = copyOut(PlateTagOf(parms->GetCurveBoundary()));
    SetCurveBoundary(PlateSectionOf(section ? section : SC_create_section()));
    SetFlipDirection(parms->GetFlipDirection());
    SetDistanceTolerance(parms->GetDistanceTolerance());
    EXP_expression* offset = parms->GetMoldFaceOffset();
    // Unlike the collectors, the offset expression is the plate's own and not a copy. This is why
    // implement_destroy leaves expressions alone outside create mode.
    SetMoldFaceOffset(offset ? offset
                             : EXP_create_sys_exp_with_units_all_errors(
                                   partTag, "0", UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH)));
    tag_t adoptionMould = copyOut(PlateTagOf(parms->GetAdoptionBodiesMoldFace()));
    SetAdoptionBodiesMoldFace(PlateCollectorOf(adoptionMould ? adoptionMould : SC_create_face_collector()));
    if (m_adoptionBodies) {
        m_adoptionBodies->Clear();
        // The plate stores a reference, and the builder needs the body behind it. A reference that
        // leads to no body now leaves the list empty.
        if (tag_t body = Ship::PlateUtil_AskBodyOfReference(parms->GetAdoptionBody())) m_adoptionBodies->Add(body);
    }
    if (m_bodyBoundary) {
        m_bodyBoundary->Clear();
        for (int i = 0; i < parms->GetNumOfBodyBoundary(); ++i)
            if (tag_t body = Ship::PlateUtil_AskBodyOfReference(parms->GetNthBodyBoundary(i))) m_bodyBoundary->Add(body);
    }
    if (m_facePlaneBoundary) {
        m_facePlaneBoundary->Clear();
        if (Ship::PlateBoundaryList* list = parms->GetFacePlaneBoundaryObjects()) {
            for (int i = 0; i < list->GetNumOffsetBoundaryObjs(); ++i) {
                auto* item = static_cast<UICOMPJA_expression_collector_set*>(
                    OM_create_object(UICOMPJA_expression_collector_setClassId));
                item->SetCollector(PlateCollectorOf(copyOut(PlateTagOf(list->GetNthOffsetBoundaryObjs(i)))));
                // The collector count leads the loop. Where the distance or flip list is shorter,
                // the item gets no expression or no flip instead of a read past the end. The
                // expression is shared with the plate here too.
                item->SetExpression(i < list->GetNumDistanceExps() ? list->GetNthDistanceExps(i) : nullptr);
                item->SetFlip(i < list->GetNumFlipFlags() && list->GetNthFlipFlags(i));
                m_facePlaneBoundary->Append(OM_ask_object_tag(item));
            }
        }
    }
    if (m_projectionDirection) {
        m_projectionDirection->SetType(parms->GetProjectionType());
        const int type = parms->GetProjectionType();
        // The direction object may have been deleted since the plate was made, so it is taken over
        // only while it is alive; the type is set in either case.
        if ((type == PROJDIR_TYPE_VECTOR || type == PROJDIR_TYPE_ALONG) && OBJ_is_alive(parms->GetVectorTag()))
            m_projectionDirection->SetDirection(parms->GetVectorTag());
    }
    if (m_plateStock) m_plateStock->ConvertObjectToBuilder(parms->GetPlateStock());
}

// --- Preview -----------------------------------------------------------------------

std::vector<tag_t> PlateBuilder::CreatePreviewBodyForSingleMoldFace(SC_collector* moldFace, int index) {
    std::vector<tag_t> out;
    const Ship::PlateUtil_thickenData_t thicken = ThickenData();
    std::vector<Ship::PlateUtil_OffsetBoundaryData_t> boundaries;
    int projection = 0;
    tag_t vector = NULL_TAG;
    if (m_type == JA_PLATE_BUILDER_types_Create) {
        boundaries = BoundaryEntries();
        projection = ProjectionType();
        vector = ProjectionVector();
    }
    const double tolerance = m_distanceTolerance * Ship::Units::PartToKernel();
    const tag_t section = PlateTagOf(m_curveBoundary);
    // The region way is taken only when curves are the sole boundary. One bounding body, face or
    // plane is enough to switch to trimming, with or without curves.
    const bool regionPath = SectionHasCurves(m_curveBoundary) && boundaries.empty();
    auto make = [&](const Ship::PlateUtil_RegionData_t& stored, int key) {
        Ship::PlateUtil_FaceLabelMap labels;
        Ship::PlateUtil_RegionData_t used;
        tag_t body = NULL_TAG;
        int code = regionPath ? Ship::PlateUtil_CreatePlateBodyFromRegions(PlateTagOf(moldFace), boundaries, section,
                                                                           projection, vector, tolerance, stored,
                                                                           &thicken, key, &body, &used, labels)
                              : Ship::PlateUtil_CreatePlateBodyByNeatTrim(
                                    PlateTagOf(moldFace), section, projection, vector, boundaries, tolerance, stored,
                                    thicken, key, &body, m_regionOption, &used, labels);
        // A code is fatal only when no body came with it; a body that was returned along with a
        // code is still used.
        if (code && !body) ERROR_raise(kPlateBuilderSource, __LINE__, code, nullptr);
        if (body) out.push_back(body);
    };
    if (get_mode() != MODE_CREATE) {
        Ship::PlateUtil_RegionData_t stored;
        if (Ship::PlateParms* plate = PlateOf(get_frec()))
            if (plate->GetPlateRegionData()) plate->GetPlateRegionData()->GetData(&stored);
        make(stored, index);
        return out;
    }
    std::vector<Ship::PlateUtil_RegionData_t> regions;
    Ship::PlateUtil_SubDivide(Ship::PlateUtil_GetObjectVectorFromSc(PlateTagOf(moldFace)), section, projection, vector,
                              boundaries, m_regionOption, tolerance, regions);
    for (const auto& region : regions) make(region, index);
    return out;
}

// Builds the preview bodies of all mould faces and returns a code, 0 on success. The tags come
// back as an int array from SM_alloc that the caller frees with SM_free. Both outputs are cleared
// first, so they are valid after a failure too. Adopted solids need no preview and give 0 with no
// bodies.
int PlateBuilder::CreatePreviewBody(int* count, int** bodies) {
    if (count) *count = 0;
    if (bodies) *bodies = nullptr;
    if (m_type == JA_PLATE_BUILDER_types_Adopt) return 0;
    std::vector<SC_collector*> collectors;
    bool deleteAfterUse = true;
    ProcessMoldFaceCollector(collectors, &deleteAfterUse);
    std::vector<tag_t> made;
    int result = 0;
    {
        ScopedMark mark("ShipJA::PlateBuilder::CreatePreviewBody");
        for (std::size_t k = 0; k < collectors.size(); ++k) {
            try {
                std::vector<tag_t> one = CreatePreviewBodyForSingleMoldFace(collectors[k], static_cast<int>(k));
                made.insert(made.end(), one.begin(), one.end());
            } catch (Error::Exception& e) {
                // One failing mould face rolls back the bodies of the faces before it as well, so
                // their tags are dropped too; none of them may reach the caller.
                mark.Undo();
                made.clear();
                result = e.askCode();
                break;
            }
        }
    }
    // No error but no body either means that the boundaries enclose no region on any mould face.
    if (!result && made.empty()) result = kNoClosedBoundary;
    if (deleteAfterUse)
        for (SC_collector* c : collectors) PlateLogForDeletion(PlateTagOf(c));
    if (!made.empty() && count && bodies) {
        *count = static_cast<int>(made.size());
        *bodies = static_cast<int*>(SM_alloc(made.size() * sizeof(int)));
        for (std::size_t i = 0; i < made.size(); ++i) (*bodies)[i] = static_cast<int>(made[i]);
    }
    return result;
}

// Makes host bodies from the kernel preview bodies and marks them as preview. Each body is handled
// for itself: one that is neither solid nor sheet, too small or refused by the host is passed
// over, and the rest still appear. The partition current at the start is set again at the end.
void PlateBuilder::ConvertPreviewBodyToZanBody(int count, int* bodies) {
    const int partition = UNDO_ZAN_ask_current_partition();
    CleanPreviewZanBodies();
    SetNumPreviewZanBodies(count);
    PART_part* part = ask_owning_part() ? ask_owning_part() : CONTEXT_ask_work_part();
    // Ten times the distance tolerance, in kernel units: a tolerance of 0.01 and a conversion
    // factor of 0.001 would give 0.0001. A body whose box diagonal is shorter is not shown.
    const double smallest = 10 * Ship::Units::PartToKernel() * MODL_ask_distance_tolerance();
    for (int i = 0; i < count; ++i) {
        const tag_t kernel = static_cast<tag_t>(bodies[i]);
        int type = 0;
        if (!kernel || QG_BODY_ask_type(kernel, &type) != 0 ||
            (type != QG_BODY_type_solid && type != QG_BODY_type_sheet))
            continue;
        QG_BOX_t box;
        if (QG_TOPOL_find_box(kernel, &box) != 0) continue;
        const double dx = box.coord[3] - box.coord[0], dy = box.coord[4] - box.coord[1], dz = box.coord[5] - box.coord[2];
        if (std::sqrt(dx * dx + dy * dy + dz * dz) < smallest) continue;
        UNDO_ZAN_set_current_partition(UNDO_ZAN_create_partition("ShipJA::PlateBuilder preview"));
        // The host body is made on a copy, because CreateRegions deletes the kernel originals
        // through CleanPreviewBodies once the conversion is done.
        tag_t copy = NULL_TAG;
        if (QG_ENTITY_copy(kernel, &copy) != 0 || !copy) continue;
        tag_t body = NULL_TAG;
        const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "ShipJA::PlateBuilder::CreateZanBodyWithWQBody");
        try {
            body = SOLID_create_free_body(part, copy);
        } catch (Error::Exception&) {
            UNDO_ZAN_undo_to_mark(mark, "ShipJA::PlateBuilder::CreateZanBodyWithWQBody");
            body = NULL_TAG;
        }
        UNDO_ZAN_delete_mark(mark, "ShipJA::PlateBuilder::CreateZanBodyWithWQBody");
        if (!body) {
            // The undo covered only the attempt to make the host body. The kernel copy was made
            // before that mark and has to be deleted separately.
            QG_ENTITY_delete(1, &copy);
            continue;
        }
        // The slot has the index of the kernel body, also when earlier ones were passed over, so
        // the order of the regions is kept.
        SetNthPreviewZanBody(i, body);
        DISP_set_shaded(body, true);
        const Attr::Value marker{UString(kPreviewTitle)};
        Attr::SetUserAttribute(body, "", kPreviewTitle, marker);
        for (tag_t face : BODY_ask_faces(body)) {
            DISP_set_partial_shading(face, DISP_PARTIAL_SHADING_ON | DISP_PARTIAL_SHADING_INHERIT);
            // Faces and edges carry the same marker as the body, so a preview entity can be told
            // from real geometry at whichever level it is picked.
            Attr::SetUserAttribute(face, "", kPreviewTitle, marker);
        }
        for (tag_t edge : BODY_ask_edges(body)) Attr::SetUserAttribute(edge, "", kPreviewTitle, marker);
        DISP_regenerate(body);
    }
    UNDO_ZAN_set_current_partition(partition);
}

void PlateBuilder::CleanPreviewBodies() {
    for (int i = 0; i < GetNumPreviewBodies(); ++i) {
        tag_t body = static_cast<tag_t>(GetNthPreviewBody(i));
        int type = 0;
        // Asking the type doubles as a test that the tag still names a body; one that was rolled
        // back or deleted meanwhile is left alone.
        if (body && QG_BODY_ask_type(body, &type) == 0) QG_ENTITY_delete(1, &body);
    }
    SetNumPreviewBodies(0);
}

void PlateBuilder::CleanPreviewZanBodies() {
    const std::vector<tag_t> bodies = GetPreviewZanBodiesArray();
    // The slots are emptied before the bodies are deleted, so the builder never refers to a
    // deleted body. The tags were copied out beforehand for that reason.
    for (int i = 0; i < static_cast<int>(bodies.size()); ++i) SetNthPreviewZanBody(i, NULL_TAG);
    for (tag_t body : bodies)
        if (OM::Object* o = body ? OM::TAG_ask_pointer_of_tag(body) : nullptr) OM_delete_object(o);
    SetNumPreviewZanBodies(0);
}

// Builds the region bodies a user can pick from and returns their tags. Only create mode converts
// kernel bodies to host bodies; an edit returns the host preview bodies the builder already has.
// The kernel bodies are deleted before the method returns.
std::vector<tag_t> PlateBuilder::CreateRegions() {
    std::vector<tag_t> out;
    if (m_type != JA_PLATE_BUILDER_types_Create) return out;
    int count = 0;
    int* bodies = nullptr;
    // A preview that yields no region (no boundary yet, or a mould face that
    // failed part-way) is no failure of the request: the caller gets the
    // regions there are, none at all when nothing was built.
    CreatePreviewBody(&count, &bodies);
    // When nothing was built the count is 0 and the pointer null, which makes an empty vector. The
    // copy lets the allocated array be freed at once.
    std::vector<int> previews(bodies, bodies + count);
    SM_free(bodies);
    SetNumPreviewBodies(0);
    for (int i = 0; i < count; ++i) SetNthPreviewBody(i, previews[i]);
    if (get_mode() == MODE_CREATE) ConvertPreviewBodyToZanBody(count, previews.data());
    out = GetPreviewZanBodiesArray();
    CleanPreviewBodies();
    return out;
}

void PlateBuilder::DeleteRegions() {
    // The keys come from the picked bodies, so they must be read while these exist; deleting first
    // would lose the user's choice.
    CacheSelectedRegionIDs();
    CleanPreviewZanBodies();
}

// --- Validation and clean-up -------------------------------------------------------

// The inputs a plate needs before any geometry is tried: 0, or the code of
// the first one at fault. Never raises.
int PlateBuilder::ValidateInputsNothrow() {
    const int host = JAX_FEAT_BUILDER::validate_nothrow();
    // The base class's answer stands except for one code, which is let through so that the plate's
    // own checks decide.
    if (host != 0 && host != kPlateHostNotValidated) return host;
    try {
        if (m_type == JA_PLATE_BUILDER_types_Create && !SectionHasCurves(m_curveBoundary) &&
            (!m_bodyBoundary || m_bodyBoundary->GetObjects().empty())) {
            bool anyItem = false;
            if (m_facePlaneBoundary)
                for (tag_t t : m_facePlaneBoundary->GetItems()) anyItem = anyItem || ItemOf(t) != nullptr;
            if (!anyItem) return kNoClosedBoundary;
        }
        // The preview would thicken to nothing and report a missing
        // boundary loop instead of the thickness at fault, or split a plate
        // beyond the model's size without end.
        if (m_plateStock)
            if (const int stock = m_plateStock->ValidateThickness(m_distanceTolerance)) return stock;
        if (!m_projectionDirection) return kNoProjection;
        if (m_projectionDirection->LacksDirection()) return kNoProjectionVector;
        return 0;
    } catch (Error::Exception& e) {
        e.SetLocation(kPlateBuilderSource, __LINE__);
        ERROR_report(e);
        return e.askCode();
    }
}

// Checks the inputs and then tries the real geometry by building the full preview. Whatever the
// outcome, that preview is undone, so validation leaves no bodies behind and only the code
// remains.
int PlateBuilder::validate_nothrow() {
    if (const int inputs = ValidateInputsNothrow()) return inputs;
    try {
        const SM_mark_t memory = SM_set_mark();
        int result = 0;
        {
            ScopedMark mark("ShipJA::PlateBuilder::validate_nothrow");
            int count = 0;
            int* bodies = nullptr;
            try {
                result = CreatePreviewBody(&count, &bodies);
            } catch (Error::Exception& e) {
                result = e.askCode();
            }
            // The tags are not needed, only the code; the bodies they name go with the undo that
            // follows.
            SM_free(bodies);
            mark.Undo();
        }
        SM_free_to_mark(memory);
        return result;
    } catch (Error::Exception& e) {
        e.SetLocation(kPlateBuilderSource, __LINE__);
        ERROR_report(e);
        return e.askCode();
    }
}

// The preview would build every plate body the commit then builds again
// (the regions, and each record's body in the commit's update): a commit
// checks the inputs only and lets its own build fail, with the code the
// preview would give, under the commit's undo mark.
int PlateBuilder::validate_for_commit_nothrow() { return ValidateInputsNothrow(); }

void PlateBuilder::implement_destroy() {
    // The builder's own collectors, section and expressions go unless a
    // plate holds them now.
    std::vector<tag_t> own = {PlateTagOf(m_moldFace), PlateTagOf(m_adoptionBodiesMoldFace),
                              PlateTagOf(m_curveBoundary)};
    // In an edit the offset and the boundary distances are the plate's own expressions, shared
    // with the builder, so they are candidates for deletion only in create mode.
    if (get_mode() == MODE_CREATE) own.push_back(PlateTagOf(m_moldFaceOffset));
    if (m_facePlaneBoundary)
        for (tag_t t : m_facePlaneBoundary->GetItems())
            if (UICOMPJA_expression_collector_set* item = ItemOf(t)) {
                own.push_back(PlateTagOf(item->GetCollector()));
                if (get_mode() == MODE_CREATE) own.push_back(PlateTagOf(item->GetExpression()));
                own.push_back(t);
            }
    // What may go is settled before anything is deleted, because HeldElsewhere looks through the
    // builder's boundary list and its items, which are themselves among the candidates.
    std::vector<tag_t> unheld;
    for (tag_t t : own)
        if (t && !HeldElsewhere(t)) unheld.push_back(t);
    CleanPreviewBodies();
    CleanPreviewZanBodies();
    SetRegionIdCount(0);
    // Each tag is looked up again right before its deletion, since deleting one object can take
    // another in the list along with it.
    for (tag_t t : unheld)
        if (OM::Object* o = OM::TAG_ask_pointer_of_tag(t)) OM_delete_object(o);
}

}  // namespace ShipJA
}  // namespace Vemo
