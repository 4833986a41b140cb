// The stiffener builder: its set-up, validation, commit of one stiffener per
// placement and path pair (or the edit of its one feature), the transfer of
// its values into a stiffener feature and back, and the end cuts each
// stiffener gets.
#include "ship/no/ind/ShipJA_StiffenerBuilder_SchemaRegistrant.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>

#include "ship/no/ind/Ship_BodyRef_SchemaRegistrant.h"
#include "ship/no/ind/Ship_EndCutParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Context_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ModuleRoot_SchemaRegistrant.h"
#include "ship/no/ind/Ship_StiffenerParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/profiles/Ship_StiffenerMaker.h"
#include "vemo/commit_services.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/face_label.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sc_loop.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {

namespace {

// The name given, together with __LINE__, to each error raised or relocated here, so that callers
// see one fixed source name for the builder.
const char kStiffenerBuilderSource[] = "src/ship/no/ind/ShipJA_StiffenerBuilder";

// The sets of temporary objects of the builders, by builder tag. A builder
// freed without its destroy (its part closed while it was alive, its creation
// undone) gives its set back when its tag is released; a set is trusted only
// while it is the one registered for its builder.
std::unordered_map<tag_t, std::set<tag_t>*>& temporarySets() {
    static auto* sets = new std::unordered_map<tag_t, std::set<tag_t>*>;  // builders may be freed at exit
    return *sets;
}

// Frees the set itself and leaves the objects its tags name alone. A tag without an entry is
// ignored, so implement_destroy can release the set early and the tag release listener can still
// run for the same tag afterwards.
void releaseTemporarySet(tag_t builder) {
    auto it = temporarySets().find(builder);
    if (it == temporarySets().end()) return;
    delete it->second;
    temporarySets().erase(it);
}

// Some of these come back from validate_nothrow as plain numbers, where 0 means success, and
// commit_feature then raises them; others are raised directly while committing or transferring.
enum : int {
    kInvalidPathGeometry = 3686201,
    kNonG1Offset = 3686206,
    kInvalidPlacement = 3686209,
    kNoPairs = 3686210,
    kNewDuringEdit = 3686211,
    kNoOrientCsys = 3686218,
    kNonG1Csys = 3686220,
    kSymmetricNeedsValue = 3686227,
    kInvalidStartLimit = 3686228,
    kInvalidEndLimit = 3686229,
    kNotAStiffener = 690034,
    kTypeChangedOnEdit = 680001,
    kStiffenerCpdFailed = 3685109,
};
// The end-cut record flag: the end cut holds values of its own (both of a
// two-sided pair, the start of a symmetric one).
const int kEndCutOwnValues = 1;
// The zero threshold for path offsets, direction lengths and dot products. A reference direction
// no longer than this counts as not yet set, and two directions count as opposed only when their
// dot product is below -1e-10, so perpendicular ones do not cause a flip.
const double kStiffenerTiny = 1e-10;

double StiffenerValueOf(const EXP_expression* e) { return e ? EXP_ask_value_of_exp(e) : 0.0; }

// The expression starts at "0" in the default unit of the given measure. Without a part the kernel
// gets NULL_TAG as the owner.
EXP_expression* StiffenerNewExpression(PART_part* part, int measure) {
    return EXP_create_sys_exp_with_units_all_errors(part ? OM_ask_object_tag(part) : NULL_TAG, "0",
                                                    UNIT_ask_default_unit_obj_for_measure(measure));
}

bool IsClass(tag_t object, int classId) { return object && SHIP_UTILS_isTagSubClass(object, classId); }
bool StiffenerIsSection(tag_t object) { return IsClass(object, SC_sectionClassId); }
bool StiffenerIsCollector(tag_t object) { return IsClass(object, SC_collectorClassId); }
// An object counts as a datum plane when the kernel can give a point on it; the point itself is
// not used.
bool StiffenerIsDatumPlane(tag_t object) {
    double p[3];
    return object && DPLANE_ask_point(object, p);
}

double StiffenerLength(const Math::Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
double StiffenerDot(const Math::Vector3& a, const Math::Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Only logs the object: it stays alive until the next update runs. A tag that no longer leads to
// an object is skipped.
void StiffenerLogForDeletion(tag_t object) {
    if (object && OM::TAG_ask_pointer_of_tag(object)) UPDATE_log_object_to_delete(object);
}

Ship::StiffenerParms* StiffenerParmsOf(FEATURE_RECORD* record) {
    return record ? dynamic_cast<Ship::StiffenerParms*>(record->GetParms()) : nullptr;
}

// The ship context of the running module (null before start-up).
Ship::Context* StiffenerShipContext() {
    auto* root = dynamic_cast<Ship::ModuleRoot*>(Part::AskShipModuleRoot());
    return root ? root->GetShipContext() : nullptr;
}

void RaiseStiffener(int line, int code, const char* text = nullptr) {
    ERROR_raise(kStiffenerBuilderSource, line, code, text);
}

// Whether an object other than `owner` (or its sub-objects) holds the
// object: a feature that took it over from the builder.
bool HeldElsewhere(tag_t object, const OM::Object* owner) {
    // Each holder is judged by its top object, so a list or other sub-object inside the owner
    // counts as the owner itself and does not make the object look taken over.
    for (OM::Object* holder : OM::OM_ask_holders(object))
        if (OM::OM_ask_top_object(holder) != owner) return true;
    return false;
}

// An input a feature held until an edit replaced it goes, unless something
// else still holds it.
void DropReplacedInput(tag_t old, tag_t now) {
    // Call this only after the feature has been given its new input. The test is that nobody holds
    // the old object any more, and before the setter has run the feature itself would still be
    // holding it. Objects other than collectors and sections, such as datum planes, are left alone
    // even when nothing holds them.
    if (!old || old == now || !OM::TAG_ask_pointer_of_tag(old)) return;
    if (!StiffenerIsCollector(old) && !StiffenerIsSection(old)) return;
    if (OM::OM_ask_holders(old).empty()) StiffenerLogForDeletion(old);
}

// What a single-pair clone and a maker take over alike: the tolerances, the
// algorithm version and the direction (with its start point) every path
// loop is made to follow.
template <class Target, class SetDirection>
void PassTolerancesAndReference(const StiffenerBuilder& from, Target* to, SetDirection setDirection) {
    // The direction setter is a parameter because the two targets name it differently:
    // SetReferenceDirection on a builder clone and SetReferenceDir on a maker. The other setters
    // have the same names on both.
    to->SetDistanceTolerance(from.GetDistanceTolerance());
    to->SetAngularTolerance(from.GetAngularTolerance());
    to->SetAlgorithmVersion(from.GetAlgorithmVersion());
    Math::Vector3 direction{0, 0, 0};
    from.GetReferenceDirection(direction);
    (to->*setDirection)(direction);
    Math::Point3 point{0, 0, 0};
    from.GetReferencePoint(point);
    to->SetReferencePoint(point);
}

}  // namespace

// ---- set-up ------------------------------------------------------------------

void StiffenerBuilder::InitCreate(CM_part* cm, FEATURE_RECORD* record) {
    // A null record opens the builder for a new stiffener, while a given record binds it to an
    // existing feature for editing and must carry stiffener parameters. The binding comes first
    // because the lines below ask the builder for its owning part.
    init_feat_builder(cm, record);
    // When no CM part was passed but an owning part is known, the builder is bound a second time
    // through that part, so that ask_cm_part and the end-cut factories have a CM part to work
    // with.
    if (!cm && ask_owning_part()) init_feat_builder(PART_ask_cm_part_of_part_p(ask_owning_part()), record);
    if (!cm) cm = ask_cm_part();
    PART_part* part = ask_owning_part() ? ask_owning_part() : CONTEXT_ask_work_part();
    // The scope covers the creation of the sub-builders, lists and expressions below, which belong
    // to the partition of the chosen part. The current partition serves when no part is known.
    OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
    Ship::StiffenerParms* parms = StiffenerParmsOf(record);
    try {
        if (record && !parms) RaiseStiffener(__LINE__, kNotAStiffener);
        // A function-local static runs its initializer once, so the release listener is registered
        // with the first builder and serves the later ones too.
        static const bool listening = [] {
            OM::OM_add_tag_release_listener(&releaseTemporarySet);
            return true;
        }();
        (void)listening;
        // The same pointer goes into the registry and into the attribute, because
        // GetTemporaryObjects accepts the set only when both agree. This has to precede
        // InitCreateParts: loading a feature calls RememberTemporary, which would silently drop
        // the copied inputs if no set were registered yet.
        auto* temporary = new std::set<tag_t>;
        temporarySets()[ask_tag()] = temporary;
        SetOrvoIntersectionCurves(temporary);
        InitCreateParts(cm, record, part, parms);
    } catch (...) {
        // A refused builder is no builder: its caller never gets it to
        // destroy, and what it made so far (the set of its temporary
        // objects, its sub-builders) would outlive it.
        JAX_destroy_builder(this);
        throw;
    }
}

// Builds the parts in order of dependence. The selection lists and limit builders come before any
// feature data, because ConvertFrecToBuilderData clears and fills them without testing whether
// they exist. The stock builder gets the stock of the edited feature, or null for a new stiffener.
void StiffenerBuilder::InitCreateParts(CM_part* cm, FEATURE_RECORD* record, PART_part* part,
                                       Ship::StiffenerParms* parms) {
    OM::SetReferencedSubObject(this, m_stockDataAttId,
                               StiffenerStockBuilderFactory::Create(part, parms ? parms->GetStiffenerStock() : nullptr));
    OM::SetReferencedSubObject(this, m_placementGeometryAttId, SELECT_create_object_list());
    OM::SetReferencedSubObject(this, m_pathGeometryAttId, SELECT_create_object_list());
    OM::SetReferencedSubObject(this, m_orientCsysAttId, SELECT_create_object_list());
    OM::SetReferencedSubObject(this, m_sortedPlacementGeometryAttId, SELECT_create_object_list());
    OM::SetReferencedSubObject(this, m_sortedPathGeometryAttId, SELECT_create_object_list());
    OM::SetReferencedSubObject(this, m_startLimitAttId, StiffenerLimitBuilderFactory::Create(part));
    OM::SetReferencedSubObject(this, m_endLimitAttId, StiffenerLimitBuilderFactory::Create(part));
    // Loading a feature also installs its end-cut builders and expressions. That is why the end
    // cuts are created further down only where they are still absent, and why the zero expressions
    // belong to the other branch.
    if (record) {
        ConvertFrecToBuilderData(record);
    } else {
        SetFaceOffset(StiffenerNewExpression(part, Exp::UNIT_LENGTH));
        SetPathOffset(StiffenerNewExpression(part, Exp::UNIT_LENGTH));
        SetMountingAngle(StiffenerNewExpression(part, Exp::UNIT_ANGLE));
    }
    if (!m_startEndCut) ReplaceEndCutBuilder(true, EndCutBuilderFactory::Create(cm, record ? nullptr : nullptr));
    if (!m_endEndCut) ReplaceEndCutBuilder(false, EndCutBuilderFactory::Create(cm, nullptr));
    // Only a new stiffener starts from zero here. An edit has just loaded its feature's tolerances
    // and algorithm version, and these must survive.
    if (!record) {
        SetDistanceTolerance(0);
        SetAngularTolerance(0);
        SetAlgorithmVersion(0);
    }
    // The reference direction is not among the values loaded from a feature, so an edit starts
    // without one as well.
    ResetReferenceDirection();
}

// Attaches the new end-cut builder before destroying the old one, so this builder does not refer
// to a destroyed object in between. Passing the current builder again keeps it, and an old one
// whose tag no longer leads back to it is left alone.
void StiffenerBuilder::ReplaceEndCutBuilder(bool start, EndCutBuilder* builder) {
    EndCutBuilder* old = start ? m_startEndCut : m_endEndCut;
    // The reference holds this builder as an object, as the end-cut builder
    // holds itself; the generated setter would store the address of the
    // interface part instead.
    if (builder) OM::SetReferencedObject(builder, EndCutBuilder::m_previewGeneratorAttId, static_cast<OM::Object*>(this));
    OM::SetReferencedSubObject(this, start ? m_startEndCutAttId : m_endEndCutAttId, builder);
    if (old && old != builder && OM::TAG_ask_pointer_of_tag(OM_ask_object_tag(old)) == old) JAX_destroy_builder(old);
}

char* StiffenerBuilder::ask_journal_class_name() const { return SM_string_copy(kJournalClass); }

Ship::StiffenerParms* StiffenerBuilder::BoundParms() const { return StiffenerParmsOf(get_frec()); }

// Objects recorded here are logged for deletion when the builder is destroyed, unless something
// else holds them by then. Adding a tag twice has no further effect, and without a registered set
// the call does nothing.
void StiffenerBuilder::RememberTemporary(tag_t object) {
    if (std::set<tag_t>* temporary = GetTemporaryObjects())
        if (object) temporary->insert(object);
}

// The zero vector is the mark for "no direction yet": commit_feature sees a length of 0 and
// derives a direction from the first pair it handles.
void StiffenerBuilder::ResetReferenceDirection() {
    SetReferenceDirection(Vector3{0, 0, 0});
    SetReferencePoint(Point3{0, 0, 0});
}

// A null section leaves the present direction as it is. Otherwise the direction is established
// first, since the section is then made consistent with it.
void StiffenerBuilder::UpdateReferenceDirection(tag_t section) {
    if (!section) return;
    EstablishReferenceDirection(section);
    MakeSectionDirectionConsistent(section);
}

// ---- validation ----------------------------------------------------------------

int StiffenerBuilder::validate_nothrow() {
    // Returns 0 or an error code, and reports an Error::Exception instead of letting it out. The
    // sorted lists are filled only for the checks and emptied again, so commit_feature has to sort
    // once more after calling this.
    try {
        // An edge reinforcement runs along edges only, so each path must be a section and each of
        // its members either an edge reference or a body object with the edge subtype. One other
        // curve is enough to refuse the input, and this is found before any sorting.
        if (GetType() == JA_STIFFENER_BUILDER_types_EdgeReinforcement && m_pathGeometry) {
            for (tag_t path : m_pathGeometry->GetObjects()) {
                if (!StiffenerIsSection(path)) return kInvalidPathGeometry;
                for (tag_t member : SC_section_ask_all_members(path)) {
                    int type = 0, subtype = 0;
                    OBJ_ask_type_and_subtype(member, &type, &subtype);
                    const bool edge = EDGEREF_ask_edge(member) != NULL_TAG ||
                                      (type == OBJ_TYPE_SOLID_BODY && subtype == OBJ_SUBTYPE_EDGE);
                    if (!edge) return kInvalidPathGeometry;
                }
            }
        }
        const bool editing = IsEditing();
        if (GetOrientType() == JA_STIFFENER_BUILDER_OrientationMethod_DatumCSYS &&
            (!m_orientCsys || m_orientCsys->GetSize() == 0)) {
            ClearSortedInputLists();
            return kNoOrientCsys;
        }
        // Runs one sorting step. An Error::Exception goes on to the outer handler, while another
        // standard exception is wrapped as an internal error, which is either thrown or only
        // reported, depending on ERROR_should_be_reraised. In the second case validation carries
        // on with what the sort left. The line is passed in so that the error names the calling
        // place.
        auto sorted = [&](void (StiffenerBuilder::*sort)(), int line) {
            try {
                (this->*sort)();
            } catch (Error::Exception&) {
                throw;
            } catch (const std::exception& e) {
                Error::Exception held(kStiffenerBuilderSource, line, ERROR_INTERNAL, e.what());
                if (ERROR_should_be_reraised(held.askCode(), Error::KIND_NORMAL)) throw held;
                ERROR_report(held);
            }
        };
        sorted(&StiffenerBuilder::SortPlacementGeometry, __LINE__);
        // An edit keeps one feature, so a stiffener must sort to exactly one placement: with 0 or
        // 2 the result is 3686211. Edge reinforcements skip this test and are limited by the pair
        // count in commit_feature instead.
        if (editing && GetType() == JA_STIFFENER_BUILDER_types_Stiffener &&
            (!m_sortedPlacementGeometry || m_sortedPlacementGeometry->GetSize() != 1)) {
            ClearSortedInputLists();
            return kNewDuringEdit;
        }
        sorted(&StiffenerBuilder::SortPathGeometry, __LINE__);
        if (m_pathGeometry) {
            for (tag_t path : m_pathGeometry->GetObjects()) {
                if (!StiffenerIsSection(path)) continue;
                // A loop with corners is acceptable by itself. It is refused only with more than
                // one coordinate system or with a path offset. With one system and offset 0 it
                // passes; with one system and offset 5 it gives 3686206; with two systems it gives
                // 3686220 whatever the offset, because that test comes first.
                for (const SC_loop& loop : SC_loop::AskLoops(path)) {
                    if (loop.IsG1(GetDistanceTolerance(), GetAngularTolerance())) continue;
                    if (m_orientCsys && m_orientCsys->GetSize() > 1) {
                        ClearSortedInputLists();
                        return kNonG1Csys;
                    }
                    if (std::fabs(StiffenerValueOf(m_pathOffset)) > kStiffenerTiny) {
                        ClearSortedInputLists();
                        return kNonG1Offset;
                    }
                }
            }
        }
        ClearSortedInputLists();
        // From here on a later finding can replace an earlier one. A stock error survives the
        // symmetric test but is overwritten by an invalid limit, and the end limit wins over the
        // start: with both invalid the caller gets 3686229.
        int result = m_stockData ? m_stockData->validate_nothrow() : 0;
        // In a symmetric pair the start end cut is the one copied to the other end, so only its
        // limit type is tested; anything but 0 is refused.
        if (result == 0 && GetEndcutType() == JA_STIFFENER_BUILDER_EndCutTypes_Symmetric && m_startEndCut &&
            m_startEndCut->GetLimitType() != 0)
            result = kSymmetricNeedsValue;
        // A feature keeps the type it was created with. A mismatch returns at once, ahead of the
        // limit checks and in place of a stock error already found.
        if (editing) {
            Ship::StiffenerParms* parms = BoundParms();
            if (parms && parms->GetType() != GetType()) return kTypeChangedOnEdit;
        }
        // A limit given by value has no object to check. For the other methods the object goes to
        // the maker's own test, as NULL_TAG when nothing is selected.
        auto invalidLimit = [](const StiffenerLimitBuilder* limit) {
            if (!limit || limit->GetLimitMethod() == JA_STIFFENER_LIMIT_BUILDER_LimitType_Value) return false;
            const tag_t object = limit->GetLimitGeometry() ? limit->GetLimitGeometry()->GetValue() : NULL_TAG;
            return !Ship::StiffenerMaker::isValidLimitGeometry(object);
        };
        if (invalidLimit(m_startLimit)) result = kInvalidStartLimit;
        if (invalidLimit(m_endLimit)) result = kInvalidEndLimit;
        return result;
    } catch (Error::Exception& e) {
        ClearSortedInputLists();
        e.SetLocation(kStiffenerBuilderSource, __LINE__);
        ERROR_report(e);
        return e.askCode();
    }
}

// ---- commit --------------------------------------------------------------------

int StiffenerBuilder::commit_feature(FEATURE_RECORD** record) {
    // Validation runs before the undo mark is set, so a refusal leaves nothing to roll back. After
    // that, an edit writes into the bound feature directly, while creation fills one clone of this
    // builder per placement and path pair and lets each clone commit its own feature. This builder
    // stays the template throughout.
    if (int code = validate_nothrow()) RaiseStiffener(__LINE__, code);
    CPD::ICPDUtils* cpd = Vemo::Ship::CpdUtils(__FILE__);
    const bool collaborative = cpd->IsCollaborativeModeActive();
    const bool editing = IsEditing();
    // Collaborative creation switches the creation part for each pair, so the work occurrence is
    // remembered here and put back both after the loop and on failure.
    const tag_t workOcc = CONTEXT_ask_work_occ();
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "ShipJA::StiffenerBuilder::commit_feature");
    std::vector<StiffenerBuilder*> clones;
    StiffenerInputPairs pairs;
    try {
        if (m_stockData && m_stockData->GetSectionType() == JA_STIFFENER_STOCK_BUILDER_StockSectionType_Profile)
            m_stockData->PopulateAnchorPointList();
        // Placement and path are sorted anew because validation emptied both lists; the pairs are
        // found from what these two calls leave.
        SortPlacementGeometry();
        SortPathGeometry();
        FindAllInputPairs(pairs);
        if (pairs.empty()) RaiseStiffener(__LINE__, kNoPairs);
        if (editing) {
            // An edit can rewrite only the feature it is bound to, so a selection that yields a
            // second pair is refused rather than creating another stiffener.
            if (pairs.size() >= 2) RaiseStiffener(__LINE__, kNewDuringEdit);
            FEATURE_RECORD* bound = get_frec();
            CommitHelper(&bound);
            if (record) *record = bound;
        } else {
            std::vector<tag_t> elements;
            // All design elements are requested in one call, one per pair and in the order of the
            // pairs. The returned array is copied before it is released, so the loop works on its
            // own list. The work part stands in when the ship context offers no valid container.
            if (collaborative) {
                Ship::Context* context = StiffenerShipContext();
                PART_part* container = nullptr;
                if (!context || !context->HasValidContainer(&container)) container = CONTEXT_ask_work_part();
                const UString system = context ? context->GetSystemName() : UString();
                const char* kind =
                    GetType() == JA_STIFFENER_BUILDER_types_EdgeReinforcement ? "EdgeReinforcement" : "Stiffener";
                tag_t* parts = cpd->PrepareDesignElements(system.utf8_str(), kind, static_cast<int>(pairs.size()),
                                                          container ? OM_ask_object_tag(container) : NULL_TAG);
                if (!parts) RaiseStiffener(__LINE__, kStiffenerCpdFailed, "An error occurred in the Ship CPD module.");
                elements.assign(parts, parts + pairs.size());
                SM_free(parts);
            }
            SetFeatObjectsCount(0);
            // The two counters part ways when an element is missing. The index follows the pairs,
            // while made counts finished features: with three pairs and no element for the second,
            // the index runs through 0, 1 and 2, but the features fill slots 0 and 1 and made ends
            // at 2.
            int made = 0, index = 0;
            for (const auto& pair : pairs) {
                const tag_t element = collaborative ? elements[index] : NULL_TAG;
                ++index;
                if (collaborative && !element) continue;
                if (collaborative) cpd->SetCreationPart(element);
                const tag_t placement = pair.first, path = pair.second;
                Vector3 reference{0, 0, 0};
                GetReferenceDirection(reference);
                Vector3 derived{0, 0, 0};
                const bool datumPath = StiffenerIsDatumPlane(path);
                // Deriving a direction takes a maker of its own, so it is done only when it will
                // be used: to set a missing reference, or to compare with a datum plane path.
                if (StiffenerLength(reference) <= kStiffenerTiny || datumPath)
                    derived = GetMakerDerivedPathDirection(placement, path);
                // The first pair without a reference supplies it for the whole commit, since it is
                // stored in this builder. Later pairs then follow the same direction instead of
                // each choosing its own.
                if (StiffenerLength(reference) <= kStiffenerTiny) {
                    SetReferenceDirection(derived);
                    reference = derived;
                }
                // A datum plane has no curve order that could be reversed, so disagreement is kept
                // as a flag. With reference (1,0,0) and derived (-1,0,0) the dot product is -1 and
                // the flag is set. For the pair that supplied the reference both are equal, so it
                // is not flipped. The value is set for each pair and copied by the clone.
                SetFlipPathDatum(datumPath && StiffenerDot(reference, derived) < -kStiffenerTiny);
                // The clone is among the clones from the moment it is made,
                // so that a failure while it is filled destroys it too.
                clones.push_back(nullptr);
                CloneToWorkOcc(placement, path, &clones.back());
                StiffenerBuilder* clone = clones.back();
                FEATURE_RECORD* created = nullptr;
                clone->CommitHelper(&created);
                if (created) SetFeatObjects(made++, OM_ask_object_tag(created));
            }
            if (collaborative && workOcc) CONTEXT_set_work_occ_quiet(workOcc);
            // The clones are only logged here, after the original work occurrence is back. One
            // update then takes them away and processes the new features together, and a failure
            // code from it leads to the rollback below.
            for (StiffenerBuilder* clone : clones) StiffenerLogForDeletion(OM_ask_object_tag(clone));
            if (int code = UPDATE_do_update()) RaiseStiffener(__LINE__, code);
            // The caller receives the first feature made, or null when every pair was skipped; the
            // full list stays available through the feature objects.
            if (record) *record = made ? FREC_ask_frec_of_object(GetFeatObjects(0)) : nullptr;
            // This clean-up belongs to creation only, where the clones rather than this builder
            // carried the data into the features.
            if (m_stockData && m_stockData->GetProfileStockData())
                m_stockData->GetProfileStockData()->DeleteImportedSketch();
            for (EndCutBuilder* endCut : {m_startEndCut, m_endEndCut}) {
                if (!endCut) continue;
                if (endCut->GetWebSketchData()) endCut->GetWebSketchData()->DeleteImportedSketch();
                if (endCut->GetToeSketchData()) endCut->GetToeSketchData()->DeleteImportedSketch();
            }
        }
        ClearSortedInputLists();
        UNDO_ZAN_delete_mark(mark, "ShipJA::StiffenerBuilder::commit_feature");
    } catch (Error::Exception& e) {
        if (collaborative && workOcc) CONTEXT_set_work_occ_quiet(workOcc);
        // The undo takes objects back without their destroy hooks: the
        // clones go first, so that what they own goes with them.
        for (StiffenerBuilder* clone : clones)
            if (clone && OM::TAG_ask_pointer_of_tag(OM_ask_object_tag(clone)) == clone) JAX_destroy_builder(clone);
        ClearSortedInputLists();
        // Undoing to the mark leaves the mark itself in place, so it is deleted separately, as on
        // the successful path.
        UNDO_ZAN_undo_to_mark(mark, "ShipJA::StiffenerBuilder::commit_feature");
        UNDO_ZAN_delete_mark(mark, "ShipJA::StiffenerBuilder::commit_feature");
        e.SetLocation(kStiffenerBuilderSource, __LINE__);
        throw;
    }
    return 0;
}

// Commits one feature. The edit branch runs on the builder the user works with and rewrites its
// bound record; the creation branch runs on a clone, makes a record and binds the clone to it.
// Both rely on TransferBuilderDataToFrec for the values.
int StiffenerBuilder::CommitHelper(FEATURE_RECORD** record) {
    if (IsEditing()) {
        FEATURE_RECORD* bound = get_frec();
        // The end-cut builders are brought in line with the chosen end-cut type first, so that
        // their commits below store the settled values. The stock commits before the transfer,
        // because the transfer moves the stock object out of its builder.
        EditEndCuts();
        if (m_stockData) m_stockData->commit();
        TransferBuilderDataToFrec();
        UPDATE_log_object_to_update(OM_ask_object_tag(bound));
        if (m_startEndCut) m_startEndCut->commit();
        if (m_endEndCut) m_endEndCut->commit();
        Ship::StiffenerParms* parms = BoundParms();
        Ship::StiffenerStock* stock = parms ? parms->GetStiffenerStock() : nullptr;
        FEATURE_RECORD* sheet = stock && stock->GetSpreadsheetSketchFeature()
                                    ? FREC_ask_frec_of_object(stock->GetSpreadsheetSketchFeature())
                                    : nullptr;
        // An edit may have brought in another spreadsheet sketch. It becomes a slave only if this
        // feature is not its master yet, so repeated edits do not attach the same one again.
        if (sheet && FREC_ask_master_feature(sheet) != bound) FREC_add_slave_feature(bound, sheet, false);
        if (record) *record = bound;
        return 0;
    }
    if (m_stockData) m_stockData->commit();
    PART_part* work = CONTEXT_ask_work_part();
    CM_part* cm = work ? PART_ask_cm_part_of_part_p(work) : ask_cm_part();
    FEATURE_RECORD* made = nullptr;
    if (int code = CM_create_frec(cm, Ship::StiffenerParmsClassId, &made)) RaiseStiffener(__LINE__, code);
    // Binding to the new record must come before the transfer, which finds its target through
    // get_frec and raises an error when no stiffener parameters are bound.
    init_feat_builder(cm, made);
    // The stock object is read now because TransferBuilderDataToFrec clears it in the stock
    // builder.
    Ship::StiffenerStock* stock = m_stockData ? m_stockData->GetStiffenerStockObject() : nullptr;
    if (stock && stock->GetSpreadsheetSketchFeature()) {
        if (FEATURE_RECORD* sheet = FREC_ask_frec_of_object(stock->GetSpreadsheetSketchFeature())) {
            FREC_add_slave_feature(made, sheet, false);
            FREC_set_slave_flags(sheet, 0);
            for (FEATURE_RECORD* own : FREC_ask_slave_features(sheet)) FREC_set_slave_flags(own, 0);
        }
    }
    Ship::StiffenerParms* parms = StiffenerParmsOf(made);
    FREC_set_name(made, parms->GetName().str().c_str());
    // The order matters: the record needs its values before it is included and applied, and the
    // end cuts need the labelled faces of the body that applying it produces.
    TransferBuilderDataToFrec();
    if (int code = CM_include_frec(made, true)) RaiseStiffener(__LINE__, code);
    if (int code = CM_apply_frec(made, true)) RaiseStiffener(__LINE__, code);
    UPDATE_log_object_created(OM_ask_object_tag(made));
    CreateEndCutSlaveFeatures(made);
    if (parms->CanCreateBodyRef()) {
        PART_part* owner = CM_ask_part(made->GetPart());
        Ship::BodyRef* ref = Ship::BodyRefFactory::Create(owner ? OM_ask_object_tag(owner) : NULL_TAG, made);
        UPDATE_log_object_created(ref->ask_tag());
    }
    if (record) *record = made;
    return 0;
}

// ---- the builder and the feature -------------------------------------------------

void StiffenerBuilder::TransferBuilderDataToFrec() {
    // Writes to whichever record is bound, for creation and edit alike. The old inputs read from
    // the record tell the cases apart: while it holds none, nothing is mapped for edit and nothing
    // is dropped.
    Ship::StiffenerParms* parms = BoundParms();
    if (!parms) RaiseStiffener(__LINE__, kNotAStiffener);
    CPD::ICPDUtils* cpd = Vemo::Ship::CpdUtils(__FILE__);
    const bool collaborative = cpd->IsCollaborativeModeActive();
    parms->SetType(GetType());

    // The stock changes hands here. Once the feature holds it, the builder lets go of its plate
    // and stiffener stock references, so that it no longer refers to data that now belongs to the
    // feature.
    if (m_stockData && m_stockData->GetStiffenerStockObject()) {
        Ship::StiffenerStock* stock = m_stockData->GetStiffenerStockObject();
        if (parms->GetStiffenerStock() != stock) parms->SetStiffenerStock(stock);
        if (m_stockData->GetPlateStockData()) m_stockData->GetPlateStockData()->SetPlateStockObject(nullptr);
        m_stockData->SetStiffenerStockObject(nullptr);
    }

    // The stored input: in collaborative design the one sorted object mapped
    // for the feature, otherwise the first usable selection.
    auto stored = [&](SELECT_OBJECT_list* selected, SELECT_OBJECT_list* sorted, tag_t old, bool placement,
                      int line) -> tag_t {
        // On a collaborative edit the sorted list must hold exactly one object, which is mapped
        // against the old input. Otherwise the first usable selection wins: a path section without
        // loops is passed over, so an empty section followed by a filled one yields the second. An
        // empty collector is passed over only when an older placement exists. If nothing is left,
        // the placement error is raised, for a path as well.
        if (collaborative && old) {
            if (!sorted || sorted->GetSize() != 1) RaiseStiffener(line, kInvalidPlacement);
            return cpd->MapObjectForEdit(sorted->GetObject(0), old);
        }
        for (tag_t t : selected ? selected->GetObjects() : std::vector<tag_t>()) {
            if (placement && old && StiffenerIsCollector(t) && SC_ask_faces(t).empty()) continue;
            if (!placement && StiffenerIsSection(t) && SC_section_ask_loops(t).empty()) continue;
            return t;
        }
        RaiseStiffener(line, kInvalidPlacement);
        return NULL_TAG;
    };
    const tag_t oldPlacement = parms->GetPlacementGeometry();
    parms->SetPlacementGeometry(stored(m_placementGeometry, m_sortedPlacementGeometry, oldPlacement, true, __LINE__));
    DropReplacedInput(oldPlacement, parms->GetPlacementGeometry());
    parms->SetFaceReverseDirection(GetFaceReverseDirection());
    parms->SetMountingMethod(GetMountingMethod());
    parms->SetEdgeReinforcementAlignment(GetEdgeReinforcementAlignment());
    parms->SetFaceOffset(m_faceOffset);

    const tag_t oldPath = parms->GetPathGeometry();
    const tag_t path = stored(m_pathGeometry, m_sortedPathGeometry, oldPath, false, __LINE__);
    // The loops of the section are aligned before the feature takes it, so what is stored already
    // runs the common way.
    if (StiffenerIsSection(path)) MakeSectionDirectionConsistent(path);
    parms->SetPathGeometry(path);
    DropReplacedInput(oldPath, path);
    parms->SetPathOffset(m_pathOffset);
    parms->SetPathReverseDirection(GetPathReverseDirection());
    Vector3 reference{0, 0, 0};
    GetReferenceDirection(reference);
    // With a reference direction present, the flip is worked out again for the path actually
    // stored. An edit starts with a zero reference, so unless one has been established since, the
    // flag loaded from the feature is written back unchanged.
    if (parms->GetPlacementGeometry() && StiffenerLength(reference) > kStiffenerTiny && StiffenerIsDatumPlane(path)) {
        const Vector3 derived = GetMakerDerivedPathDirection(parms->GetPlacementGeometry(), path);
        SetFlipPathDatum(StiffenerDot(reference, derived) < -kStiffenerTiny);
    }
    parms->SetFlipPathDatum(GetFlipPathDatum());

    const bool mapForEdit = collaborative && IsEditing();
    // A limit by value stores NULL_TAG, which also clears the object of an earlier limit. A
    // collaborative edit links the new object in view of the old one instead of storing the
    // selection directly.
    auto limitObject = [&](StiffenerLimitBuilder* limit, tag_t old) -> tag_t {
        if (!limit || limit->GetLimitMethod() == JA_STIFFENER_LIMIT_BUILDER_LimitType_Value) return NULL_TAG;
        const tag_t object = limit->GetLimitGeometry() ? limit->GetLimitGeometry()->GetValue() : NULL_TAG;
        return mapForEdit ? cpd->LinkObjectForFeature(object, old) : object;
    };
    parms->SetStartLimitValue(m_startLimit->GetLimitValue());
    parms->SetStartSquareCutClearance(m_startLimit->GetSquareCutClearance());
    parms->SetStartLimitMethod(m_startLimit->GetLimitMethod());
    parms->SetStartLimitGeometry(limitObject(m_startLimit, parms->GetStartLimitGeometry()));
    parms->SetEndLimitValue(m_endLimit->GetLimitValue());
    parms->SetEndSquareCutClearance(m_endLimit->GetSquareCutClearance());
    parms->SetEndLimitMethod(m_endLimit->GetLimitMethod());
    parms->SetEndLimitGeometry(limitObject(m_endLimit, parms->GetEndLimitGeometry()));

    parms->SetEndcutType(GetEndcutType());
    parms->SetOrientType(GetOrientType());
    // The vector is kept only while it is the orientation method in use; switching to another
    // method clears it in the feature.
    parms->SetOrientVector(GetOrientType() == JA_STIFFENER_BUILDER_OrientationMethod_Vector
                               ? (mapForEdit ? cpd->LinkObjectForFeature(m_orientVector, parms->GetOrientVector())
                                             : m_orientVector)
                               : NULL_TAG);
    // The stored systems are emptied first, so that cutting a selection from three systems to one
    // leaves no old elements behind. The mounting angle is written only when the systems are not
    // used.
    parms->SetOrientCsysLength(0);
    if (GetOrientType() == JA_STIFFENER_BUILDER_OrientationMethod_DatumCSYS && m_orientCsys) {
        const std::vector<tag_t> systems = m_orientCsys->GetObjects();
        for (std::size_t i = 0; i < systems.size(); ++i)
            parms->SetOrientCsysElement(static_cast<int>(i),
                                        mapForEdit ? cpd->LinkObjectForFeature(systems[i], NULL_TAG) : systems[i]);
    } else {
        parms->SetMountingAngle(m_mountingAngle);
    }
    parms->SetDistanceTolerance(GetDistanceTolerance());
    parms->SetAngularTolerance(GetAngularTolerance());
    parms->SetAlgorithmVersion(GetAlgorithmVersion());
    if (m_stockData && m_stockData->GetProfileStockData())
        m_stockData->GetProfileStockData()->SetParmsCachedSpreadsheetObjectAttributes();
}

// An edit builder works on copies of what the feature holds: destroying the
// builder takes the copies, never the feature's own inputs.
void StiffenerBuilder::ConvertFrecToBuilderData(FEATURE_RECORD* record) {
    Ship::StiffenerParms* parms = StiffenerParmsOf(record);
    if (!parms) RaiseStiffener(__LINE__, kNotAStiffener);
    CPD::ICPDUtils* cpd = Vemo::Ship::CpdUtils(__FILE__);
    const bool collaborative = cpd->IsCollaborativeModeActive();
    auto builderCopy = [&](tag_t stored) -> tag_t {
        // Collectors and sections are copied and remembered as temporary. If an edit is committed,
        // the feature holds the copy and DropReplacedInput removes the former input; if it is
        // abandoned, the copy goes with the builder. Other objects are selected as they are, or
        // through their unlinked counterpart in collaborative work.
        if (!stored) return NULL_TAG;
        if (StiffenerIsCollector(stored) || StiffenerIsSection(stored)) {
            const tag_t copy = collaborative ? cpd->MapObjectOutOfElement(stored) : CPD::CopyInputObject(stored);
            RememberTemporary(copy);
            return copy;
        }
        return collaborative ? cpd->UnlinkObjectForSelection(stored) : stored;
    };
    SetType(parms->GetType());
    m_placementGeometry->Clear();
    if (tag_t placement = builderCopy(parms->GetPlacementGeometry())) m_placementGeometry->Add(placement);
    SetFaceReverseDirection(parms->GetFaceReverseDirection());
    SetMountingMethod(parms->GetMountingMethod());
    SetEdgeReinforcementAlignment(parms->GetEdgeReinforcementAlignment());
    // Expressions, unlike the inputs, are the feature's own and not copies. This is why
    // implement_destroy leaves them alone while editing.
    SetFaceOffset(parms->GetFaceOffset());
    m_pathGeometry->Clear();
    if (tag_t path = builderCopy(parms->GetPathGeometry())) m_pathGeometry->Add(path);
    SetPathOffset(parms->GetPathOffset());
    SetPathReverseDirection(parms->GetPathReverseDirection());
    SetFlipPathDatum(parms->GetFlipPathDatum());

    struct End {
        StiffenerLimitBuilder* limit;
        EXP_expression* value;
        EXP_expression* clearance;
        JA_STIFFENER_LIMIT_BUILDER_LimitType method;
        tag_t geometry;
    } ends[] = {
        {m_startLimit, parms->GetStartLimitValue(), parms->GetStartSquareCutClearance(), parms->GetStartLimitMethod(),
         parms->GetStartLimitGeometry()},
        {m_endLimit, parms->GetEndLimitValue(), parms->GetEndSquareCutClearance(), parms->GetEndLimitMethod(),
         parms->GetEndLimitGeometry()},
    };
    for (const End& e : ends) {
        // A missing expression is not passed on, so the limit builder keeps the one it was created
        // with.
        if (e.value) e.limit->SetLimitValue(e.value);
        if (e.clearance) e.limit->SetSquareCutClearance(e.clearance);
        e.limit->SetLimitMethod(e.method);
        if (e.method != JA_STIFFENER_LIMIT_BUILDER_LimitType_Value && e.limit->GetLimitGeometry())
            e.limit->GetLimitGeometry()->SetValue(collaborative ? cpd->UnlinkObjectForSelection(e.geometry)
                                                                : e.geometry);
    }
    SetEndcutType(parms->GetEndcutType());
    CM_part* cm = record->GetPart();
    // An end without a slave feature gets a builder with no record behind it, so both ends can be
    // edited even if no end cut was ever made there.
    auto endCutOf = [&](tag_t slave) {
        FEATURE_RECORD* endCut = slave ? FREC_ask_frec_of_object(slave) : nullptr;
        return EndCutBuilderFactory::Create(cm, endCut);
    };
    ReplaceEndCutBuilder(true, endCutOf(parms->GetStartEndCutSlave()));
    ReplaceEndCutBuilder(false, endCutOf(parms->GetEndEndCutSlave()));
    SetOrientType(parms->GetOrientType());
    if (GetOrientType() == JA_STIFFENER_BUILDER_OrientationMethod_Vector) SetOrientVector(parms->GetOrientVector());
    m_orientCsys->Clear();
    if (GetOrientType() == JA_STIFFENER_BUILDER_OrientationMethod_DatumCSYS)
        for (int i = 0; i < parms->GetOrientCsysLength(); ++i)
            m_orientCsys->Add(collaborative ? cpd->UnlinkObjectForSelection(parms->GetOrientCsysElement(i))
                                            : parms->GetOrientCsysElement(i));
    // The transfer writes no angle for a stiffener oriented by coordinate systems, so the feature
    // may hold none. A new zero expression then gives the builder something to show and edit.
    if (parms->GetMountingAngle()) {
        SetMountingAngle(parms->GetMountingAngle());
    } else {
        PART_part* part = CM_ask_part(cm);
        SetMountingAngle(StiffenerNewExpression(part, Exp::UNIT_ANGLE));
    }
    SetDistanceTolerance(parms->GetDistanceTolerance());
    SetAngularTolerance(parms->GetAngularTolerance());
    SetAlgorithmVersion(parms->GetAlgorithmVersion());
}

// Fills a builder in the current work part with this builder's settings but exactly one placement
// and one path. An existing clone is refilled, and a new one is written to the caller's pointer at
// once. In collaborative work the creation part must already be set, since the work part decides
// where the clone lives.
void StiffenerBuilder::CloneToWorkOcc(tag_t placement, tag_t path, StiffenerBuilder** clone) {
    if (!clone) return;
    PART_part* work = CONTEXT_ask_work_part();
    if (!*clone) *clone = StiffenerBuilderFactory::Create(work ? PART_ask_cm_part_of_part_p(work) : nullptr, nullptr);
    StiffenerBuilder* to = *clone;
    CPD::ICPDUtils* cpd = Vemo::Ship::CpdUtils(__FILE__);
    const bool collaborative = cpd->IsCollaborativeModeActive();
    to->SetType(GetType());
    StiffenerStockBuilder* stock = to->m_stockData;
    if (m_stockData) m_stockData->CloneToWorkOcc(&stock);
    auto mapped = [&](tag_t object) {
        if (!object) return NULL_TAG;
        return collaborative ? cpd->MapObjectIntoElement(object) : object;
    };
    to->m_placementGeometry->Clear();
    to->m_placementGeometry->Add(mapped(placement));
    to->m_pathGeometry->Clear();
    to->m_pathGeometry->Add(mapped(path));
    // Each row pairs a source expression with the clone's expression and its setter. The copy may
    // be made in place or may hand back another expression, and the setter is called only when the
    // pointer has changed.
    for (auto [mine, theirs, set] :
         {std::make_tuple(m_faceOffset, to->m_faceOffset, &StiffenerBuilder::SetFaceOffset),
          std::make_tuple(m_pathOffset, to->m_pathOffset, &StiffenerBuilder::SetPathOffset),
          std::make_tuple(m_mountingAngle, to->m_mountingAngle, &StiffenerBuilder::SetMountingAngle)}) {
        EXP_expression* copy = theirs;
        cpd->CopyExpression(mine, copy);
        if (copy != theirs) (to->*set)(copy);
    }
    to->SetFaceReverseDirection(GetFaceReverseDirection());
    to->SetMountingMethod(GetMountingMethod());
    to->SetEdgeReinforcementAlignment(GetEdgeReinforcementAlignment());
    to->SetPathReverseDirection(GetPathReverseDirection());
    to->SetFlipPathDatum(GetFlipPathDatum());
    to->SetEndcutType(GetEndcutType());
    to->SetOrientType(GetOrientType());
    to->SetOrientVector(collaborative && m_orientVector ? cpd->MapObjectToWorkContext(m_orientVector) : m_orientVector);
    to->m_orientCsys->Clear();
    for (tag_t system : m_orientCsys->GetObjects())
        to->m_orientCsys->Add(collaborative ? cpd->MapObjectToWorkContext(system) : system);
    PassTolerancesAndReference(*this, to, &StiffenerBuilder::SetReferenceDirection);
    StiffenerLimitBuilder* start = to->m_startLimit;
    m_startLimit->CloneToWorkOcc(&start);
    StiffenerLimitBuilder* end = to->m_endLimit;
    m_endLimit->CloneToWorkOcc(&end);
    EndCutBuilder* startCut = to->m_startEndCut;
    if (m_startEndCut) m_startEndCut->CloneToWorkOcc(0, 0, &startCut);
    EndCutBuilder* endCut = to->m_endEndCut;
    // Only a two-sided stiffener has an end cut of its own at the far end. For the symmetric and
    // the empty choice the start builder is the source for both ends.
    EndCutBuilder* endSource = GetEndcutType() == JA_STIFFENER_BUILDER_EndCutTypes_TwoSided ? m_endEndCut : m_startEndCut;
    if (endSource) endSource->CloneToWorkOcc(0, 0, &endCut);
}

// ---- end cuts ----------------------------------------------------------------------

void StiffenerBuilder::ClonePossibleContextAttributesToEndcutBuilder(EndCutBuilder* target) {
    // Passes on what the web and toe spreadsheets of the start end cut know about their
    // surroundings. A sheet missing on either side is skipped.
    if (!target || !m_startEndCut) return;
    struct Pair {
        SteelFeatureSpreadsheetBuilder* from;
        SteelFeatureSpreadsheetBuilder* to;
    } pairs[] = {{m_startEndCut->GetWebSketchData(), target->GetWebSketchData()},
                 {m_startEndCut->GetToeSketchData(), target->GetToeSketchData()}};
    for (const Pair& p : pairs) {
        if (!p.from || !p.to) continue;
        std::vector<UString> attributes;
        p.from->GetPossibleContextAttributes(attributes);
        // The count goes to zero first, so a target that held five attributes and receives two
        // keeps no remainder.
        p.to->SetPossibleContextAttributeCount(0);
        for (std::size_t i = 0; i < attributes.size(); ++i)
            p.to->SetPossibleContextAttribute(static_cast<int>(i), attributes[i]);
        p.to->SetContextEntity(p.from->GetContextEntity());
        // The available section types are refreshed only after the attributes and the context
        // entity are in place. Without end cuts the section type is then set to 0.
        p.to->UpdateAvailableSectionTypes();
        if (GetEndcutType() == JA_STIFFENER_BUILDER_EndCutTypes_None) p.to->SetSectionType(0);
    }
}

// Makes both end-cut builders agree with the chosen type before they commit, and marks on each
// record whether it holds its own values. The slave features themselves stay, even when the choice
// is no end cuts.
void StiffenerBuilder::EditEndCuts() {
    if (!IsEditing()) return;
    Ship::StiffenerParms* parms = BoundParms();
    FEATURE_RECORD* startRecord = parms ? FREC_ask_frec_of_object(parms->GetStartEndCutSlave()) : nullptr;
    FEATURE_RECORD* endRecord = parms ? FREC_ask_frec_of_object(parms->GetEndEndCutSlave()) : nullptr;
    auto flag = [](FEATURE_RECORD* r, bool own) {
        if (r) FREC_set_slave_flags(r, own ? kEndCutOwnValues : 0);
    };
    switch (GetEndcutType()) {
        case JA_STIFFENER_BUILDER_EndCutTypes_None: {
            // Switching to no end cuts is done by copying from a freshly made builder over both
            // ends, which replaces their former values. It gets the context of the start cut
            // first, so that the copies keep it. The helper builder is destroyed on success and on
            // failure.
            EndCutBuilder* fresh = nullptr;
            try {
                fresh = EndCutBuilderFactory::Create(ask_cm_part(), nullptr);
                ClonePossibleContextAttributesToEndcutBuilder(fresh);
                EndCutBuilder* start = m_startEndCut;
                fresh->CloneToWorkOcc(0, 0, &start);
                EndCutBuilder* end = m_endEndCut;
                fresh->CloneToWorkOcc(0, 0, &end);
                flag(startRecord, false);
                flag(endRecord, false);
            } catch (Error::Exception& e) {
                if (fresh) JAX_destroy_builder(fresh);
                e.SetLocation(kStiffenerBuilderSource, __LINE__);
                throw;
            }
            JAX_destroy_builder(fresh);
            break;
        }
        case JA_STIFFENER_BUILDER_EndCutTypes_Symmetric: {
            ClonePossibleContextAttributesToEndcutBuilder(m_endEndCut);
            EndCutBuilder* end = m_endEndCut;
            // The end cut at the far end keeps its own reference face and edge. They are read
            // before the copy and passed along, because the values taken from the start would
            // otherwise come without a place at this end.
            const tag_t face = m_endEndCut && m_endEndCut->GetReferenceFace() ? m_endEndCut->GetReferenceFace()->GetValue()
                                                                             : NULL_TAG;
            const tag_t edge = m_endEndCut && m_endEndCut->GetPlacementEdge() ? m_endEndCut->GetPlacementEdge()->GetValue()
                                                                             : NULL_TAG;
            if (m_startEndCut) m_startEndCut->CloneToWorkOcc(face, edge, &end);
            flag(startRecord, true);
            flag(endRecord, false);
            break;
        }
        case JA_STIFFENER_BUILDER_EndCutTypes_TwoSided:
            // Both builders already carry their own values here, so only the record flags need to
            // change.
            flag(startRecord, true);
            flag(endRecord, true);
            break;
    }
}

void StiffenerBuilder::CreateEndCutSlaveFeatures(FEATURE_RECORD* record) {
    Ship::StiffenerParms* parms = StiffenerParmsOf(record);
    if (!parms) return;
    // The numbers 1 and 2 stand for the start and the end, and serve also as the labels under
    // which the faces of each end are looked up. The record must have been applied before, or
    // there is no body to search.
    for (int end = 1; end <= 2; ++end) {
        // The first end cut replaces the body the stiffener made.
        const tag_t body = Ship::Kernel::Of(FREC_ask_body(record));
        const std::vector<tag_t> labelled =
            body ? FREF_ask_faces_of_record_label(body, record, end) : std::vector<tag_t>();
        const tag_t kernelFace = labelled.empty() ? NULL_TAG : labelled.front();
        const tag_t face = Ship::Kernel::HostOf(kernelFace);
        // Without a face the whole method stops, whereas a face without a fitting edge skips only
        // its own end.
        if (!kernelFace || !face) return;
        tag_t edge = NULL_TAG;
        // Collects the faces that share an edge with the end face. The end face itself is left
        // out, and a face met through several edges is listed once, in the order found.
        std::vector<tag_t> neighbours;
        for (tag_t e : Ship::Kernel::FaceEdges(kernelFace))
            for (tag_t f : Ship::Kernel::EdgeFaces(e))
                if (f != kernelFace && std::find(neighbours.begin(), neighbours.end(), f) == neighbours.end())
                    neighbours.push_back(f);
        for (tag_t neighbour : neighbours) {
            const tag_t host = TOPOL_ask_object_of_kernel(neighbour);
            // The placement edge is the first common edge with a neighbour marked as BASELINE;
            // other neighbours do not qualify.
            if (!Ship::SHIP_UTILS_HasAttributeValue(host, "MK_TYPE", "BASELINE", false)) continue;
            const std::vector<tag_t> common = Ship::Kernel::CommonEdges(kernelFace, neighbour);
            if (common.empty()) continue;
            edge = TOPOL_ask_object_of_kernel(common.front());
            break;
        }
        if (!edge) continue;
        EndCutBuilder* builder = end == 1 ? m_startEndCut : m_endEndCut;
        FEATURE_RECORD* endCut = builder ? builder->CreateOneFrec(face, edge) : nullptr;
        if (!endCut) continue;
        // The end cut is attached as a slave and its tag is also stored in the parameters, from
        // which a later edit finds it again for each end.
        FREC_add_slave_feature(record, endCut, false);
        if (end == 1)
            parms->SetStartEndCutSlave(OM_ask_object_tag(endCut));
        else
            parms->SetEndEndCutSlave(OM_ask_object_tag(endCut));
    }
}

// ---- maker -------------------------------------------------------------------------

bool StiffenerBuilder::GetAnchorPointTag(tag_t* point) const {
    // The output is NULL_TAG on each false result except when no output pointer was given. Plates
    // have no anchor point, and an index outside the list, for example 9 with 9 points, gives none
    // either.
    if (!point) return false;
    *point = NULL_TAG;
    if (!m_stockData || m_stockData->GetSectionType() == JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate)
        return false;
    const int index = m_stockData->GetAnchorPoint();
    if (index >= 0 && index < m_stockData->GetNumAnchorPointTag()) *point = m_stockData->GetAnchorPointTag(index);
    return *point != NULL_TAG;
}

// One limit with an actual object is enough; a limit by value or one with nothing selected does
// not count.
bool StiffenerBuilder::IsNeedTrimOrExtend() const {
    for (const StiffenerLimitBuilder* limit : {m_startLimit, m_endLimit})
        if (limit && limit->GetLimitMethod() != JA_STIFFENER_LIMIT_BUILDER_LimitType_Value &&
            limit->GetLimitGeometry() && limit->GetLimitGeometry()->GetValue())
            return true;
    return false;
}

// Hands the maker plain numbers evaluated at this moment, not expressions, so later changes in the
// builder do not reach a maker already filled.
void StiffenerBuilder::PopulateMaker(tag_t placement, tag_t path, Ship::StiffenerMaker* maker) {
    maker->SetType(GetType());
    // Without a stock builder the section counts as a profile, so the plate branch below can use
    // the stock builder without testing it.
    const JA_STIFFENER_STOCK_BUILDER_StockSectionType section =
        m_stockData ? m_stockData->GetSectionType() : JA_STIFFENER_STOCK_BUILDER_StockSectionType_Profile;
    maker->SetSectionType(section);
    if (section == JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate) {
        PlateStockBuilder* plate = m_stockData->GetPlateStockData();
        maker->SetPlateThicknessValue(StiffenerValueOf(plate ? plate->GetThickness() : nullptr));
        maker->SetPlateHeightValue(StiffenerValueOf(m_stockData->GetPlateHeight()));
    } else if (m_stockData && m_stockData->GetProfileStockData()) {
        SteelFeatureSpreadsheetBuilder* sheet = m_stockData->GetProfileStockData();
        // The sketch is imported and the update run before the imported features are asked for, so
        // the list includes the new one.
        if (sheet->IsSteelTypeValid()) sheet->ImportSketch();
        UPDATE_do_update();
        int count = 0;
        tag_t* imported = nullptr;
        sheet->GetImportedSketches(&count, &imported);
        tag_t sketch = NULL_TAG;
        // If several imported features are sketches, the last one is used; with none the maker
        // receives NULL_TAG.
        for (int i = 0; i < count; ++i)
            if (imported[i] && SKETCH_ask_sketch_of_feature(imported[i])) sketch = imported[i];
        SM_free(imported);
        maker->SetProfileSketch(sketch);
        tag_t point = NULL_TAG;
        if (GetAnchorPointTag(&point)) {
            double p[3] = {0, 0, 0};
            SKETCH_ask_point(point, p);
            maker->SetAnchorPoint(Math::Vector3{p[0], p[1], p[2]});
        }
    }
    maker->SetPlacementGeometry(placement);
    maker->SetFaceReverseDirection(GetFaceReverseDirection());
    maker->SetMountingMethod(GetMountingMethod());
    maker->SetEdgeReinforcementAlignment(GetEdgeReinforcementAlignment());
    maker->SetFaceOffsetValue(StiffenerValueOf(m_faceOffset));
    maker->SetPathGeometry(path);
    maker->SetPathOffsetValue(StiffenerValueOf(m_pathOffset));
    maker->SetPathReverseDirection(GetPathReverseDirection());
    struct End {
        StiffenerLimitBuilder* limit;
        void (Ship::StiffenerMaker::*method)(JA_STIFFENER_LIMIT_BUILDER_LimitType);
        void (Ship::StiffenerMaker::*value)(double);
        void (Ship::StiffenerMaker::*clearance)(double);
        void (Ship::StiffenerMaker::*geometry)(tag_t);
    } ends[] = {{m_startLimit, &Ship::StiffenerMaker::SetStartLimitMethod, &Ship::StiffenerMaker::SetStartLimitValue,
                 &Ship::StiffenerMaker::SetStartSquareCutClearance, &Ship::StiffenerMaker::SetStartLimitGeometry},
                {m_endLimit, &Ship::StiffenerMaker::SetEndLimitMethod, &Ship::StiffenerMaker::SetEndLimitValue,
                 &Ship::StiffenerMaker::SetEndSquareCutClearance, &Ship::StiffenerMaker::SetEndLimitGeometry}};
    // Each end passes on only what its method uses: the value for a limit by value, otherwise the
    // object and the square cut clearance.
    for (const End& e : ends) {
        (maker->*e.method)(e.limit->GetLimitMethod());
        if (e.limit->GetLimitMethod() == JA_STIFFENER_LIMIT_BUILDER_LimitType_Value) {
            (maker->*e.value)(StiffenerValueOf(e.limit->GetLimitValue()));
        } else {
            (maker->*e.geometry)(e.limit->GetLimitGeometry() ? e.limit->GetLimitGeometry()->GetValue() : NULL_TAG);
            (maker->*e.clearance)(StiffenerValueOf(e.limit->GetSquareCutClearance()));
        }
    }
    maker->SetOrientType(GetOrientType());
    if (GetOrientType() == JA_STIFFENER_BUILDER_OrientationMethod_Vector) maker->SetOrientVector(m_orientVector);
    maker->GetOrientCsys()->clear();
    if (GetOrientType() == JA_STIFFENER_BUILDER_OrientationMethod_DatumCSYS)
        for (tag_t system : m_orientCsys->GetObjects()) maker->GetOrientCsys()->push_back(system);
    maker->SetMountingAngle(StiffenerValueOf(m_mountingAngle));
    PassTolerancesAndReference(*this, maker, &Ship::StiffenerMaker::SetReferenceDir);
}

// Asks a separate maker with just the placement, path, offsets, directions and tolerances, as
// stock, limits and orientation are not passed. It gets no reference direction either, so the
// answer is independent of it, and callers can meaningfully compare the two.
Math::Vector3 StiffenerBuilder::GetMakerDerivedPathDirection(tag_t placement, tag_t path) {
    Ship::StiffenerMaker maker;
    maker.SetType(GetType());
    maker.SetPlacementGeometry(placement);
    maker.SetFaceReverseDirection(GetFaceReverseDirection());
    maker.SetFaceOffsetValue(StiffenerValueOf(m_faceOffset));
    maker.SetPathGeometry(path);
    maker.SetPathOffsetValue(StiffenerValueOf(m_pathOffset));
    maker.SetPathReverseDirection(GetPathReverseDirection());
    maker.SetDistanceTolerance(GetDistanceTolerance());
    maker.SetAngularTolerance(GetAngularTolerance());
    maker.SetAlgorithmVersion(GetAlgorithmVersion());
    return maker.GetDerivedPathDirection();
}

// ---- destruction ------------------------------------------------------------------

// The builder's sub-builders are builders, not sub-objects: they go with it
// explicitly. Its temporary objects (copies of an edited feature's inputs,
// cut curves of datum-plane paths) go at the next update.
std::set<tag_t>* StiffenerBuilder::GetTemporaryObjects() const {
    // Only the addresses are compared, so an attribute left pointing to a freed set is not
    // followed. Callers then get null and treat the builder as having no temporary objects.
    auto it = temporarySets().find(ask_tag());
    return it != temporarySets().end() && it->second == m_orvoIntersectionCurves ? it->second : nullptr;
}

void StiffenerBuilder::implement_destroy() {
    // Temporary objects that a feature has taken over stay, and the rest are logged. The set is
    // released only after the loop has read it, and the attribute is cleared so that nothing
    // refers to it afterwards.
    if (std::set<tag_t>* temporary = GetTemporaryObjects()) {
        for (tag_t t : *temporary)
            if (!HeldElsewhere(t, this)) StiffenerLogForDeletion(t);
        releaseTemporarySet(ask_tag());
    }
    m_orvoIntersectionCurves = nullptr;
    // A sub-builder is destroyed only if its tag still leads back to the same object, which keeps
    // one that is already gone from being destroyed again.
    for (JAX_BASE_BUILDER* sub :
         {static_cast<JAX_BASE_BUILDER*>(m_stockData), static_cast<JAX_BASE_BUILDER*>(m_startLimit),
          static_cast<JAX_BASE_BUILDER*>(m_endLimit), static_cast<JAX_BASE_BUILDER*>(m_startEndCut),
          static_cast<JAX_BASE_BUILDER*>(m_endEndCut)})
        if (sub && OM::TAG_ask_pointer_of_tag(OM_ask_object_tag(sub)) == sub) JAX_destroy_builder(sub);
    // While editing, the expressions belong to the feature. Otherwise those made for this builder
    // go, except where a created feature or another object outside the builder has come to hold
    // them.
    if (!IsEditing())
        for (EXP_expression* e : {m_faceOffset, m_pathOffset, m_mountingAngle})
            if (e && !HeldElsewhere(OM_ask_object_tag(e), this)) StiffenerLogForDeletion(OM_ask_object_tag(e));
}

}  // namespace ShipJA
}  // namespace Vemo
