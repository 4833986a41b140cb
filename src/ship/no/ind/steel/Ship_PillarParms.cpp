// The pillar feature: its identity, placement objects, parents, expressions
// and deletion, and the bodies it builds through the pillar maker.
#include <vector>

#include "ship/no/ind/Ship_PillarParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelFeatureSpreadsheetParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/steel/Ship_PillarMaker.h"
#include "ship/no/ind/steel/ship_steel_body_tracking.h"
#include "ship/no/ind/steel/ship_steel_parents.h"
#include "vemo/body_tracking.h"
#include "vemo/error.h"
#include "vemo/face_label.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/om_attribute.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace {

// Stores the inputs of a pillar feature and connects them with the model: what it depends on, what
// it builds and what goes away with it. For a build, CreateBody has FillMaker copy the stored
// parameters into a short-lived PillarMaker, takes over the bodies, labels their faces and shares
// them between the output and the record's tool bodies. ApplyFeature works on the bodies tracked
// for the record and ties their faces to the feature. Parents are reported for the active
// placement method only, while deletion covers the stocks, the coordinate system and the
// expressions whichever method is active.
bool IsPillar(const FEATURE_PARMS* parms) { return dynamic_cast<const PillarParms*>(parms) != nullptr; }

// The object a stored line stands for: the edge or face a reference names,
// anything else as stored.
tag_t PillarResolved(tag_t stored) {
    if (!stored) return NULL_TAG;
    if (const tag_t edge = EDGEREF_ask_edge(stored)) return edge;
    if (const tag_t face = FACEREF_ask_face(stored)) return face;
    return stored;
}

// Tells whether a stored tag is an edge or face reference, using the same two lookups as
// PillarResolved, so both agree on what counts as a plain object.
bool PillarIsReference(tag_t stored) { return stored && (EDGEREF_ask_edge(stored) || FACEREF_ask_face(stored)); }

// The sketch of a spreadsheet stock feature; 0 without one.
tag_t PillarSketchOf(tag_t stock) {
    // A null stock, an object without a record and a feature of another class all end in a null
    // tag. The maker then builds no section for that stock.
    FEATURE_RECORD* record = stock ? FREC_ask_frec_of_object(stock) : nullptr;
    auto* parms = record ? dynamic_cast<SteelFeatureSpreadsheetParms*>(record->GetParms()) : nullptr;
    return parms ? parms->GetSketchTag() : NULL_TAG;
}

// A line's parents: the line and, for a plain object, the feature it
// belongs to.
void PillarAddLineParents(tag_t stored, OM::Set* parents, const FEATURE_RECORD* record, int mode) {
    if (!stored) return;
    SHIP_add_tag_parents_to_set(stored, parents, record, mode);
    // A reference is a parent in its own right, so the search for an owning feature is left out
    // for it.
    if (PillarIsReference(stored)) return;
    // The comparison keeps the pillar from becoming its own parent when it owns the line itself.
    if (FEATURE_RECORD* owner = frec_by_eid(stored))
        if (owner != record) SHIP_add_tag_parents_to_set(OM_ask_object_tag(owner), parents, record, mode);
}

}  // namespace

char* PillarParms::ask_journal_class_name() const { return SM_string_copy(kJournalClassName); }
char* PillarParms::ask_name_prefix() const { return SM_string_copy("Pillar"); }

// The four getters resolve the stored reference on every call and keep no result, so they give the
// edge or face the reference names at that moment.
tag_t PillarParms::GetGuideCurve() const { return PillarResolved(GetGuideCurveRef()); }
tag_t PillarParms::GetLine1() const { return PillarResolved(GetLine1Ref()); }
tag_t PillarParms::GetLine2() const { return PillarResolved(GetLine2Ref()); }
tag_t PillarParms::GetOrientationLine() const { return PillarResolved(GetOrientationLineRef()); }
// The setters store what Kernel::Prototype returns for the object, so the stored tag can differ
// from the one passed in.
void PillarParms::SetGuideCurve(tag_t object) { SetGuideCurveRef(Kernel::Prototype(object)); }
void PillarParms::SetLine1(tag_t object) { SetLine1Ref(Kernel::Prototype(object)); }
void PillarParms::SetLine2(tag_t object) { SetLine2Ref(Kernel::Prototype(object)); }
void PillarParms::SetOrientationLine(tag_t object) { SetOrientationLineRef(Kernel::Prototype(object)); }

bool PillarParms::ask_distance_tolerance_if_exists(double* tolerance) const {
    // A null pointer is the one case that returns false; the tolerance itself exists in every
    // pillar.
    if (!tolerance) return false;
    *tolerance = m_distanceTolerance;
    return true;
}

bool PillarParms::update_distance_tolerance(double tolerance) {
    SetDistanceTolerance(tolerance);  // checks the attribute's range, logs, stores
    return true;
}

void PillarParms::PopulateMaker(const FEATURE_RECORD* record, PillarMaker* maker) const {
    // Either pointer may be null here, in which case the version in the maker stays as its
    // constructor set it.
    if (record && maker) maker->SetAlgorithmVersion(FREC_ask_version(record));
}

// The maker must not be null, since the setters are called on it without a test. The stocks are
// handed over as their sketches, not as the stock features stored here, because the maker reads
// section curves from a sketch feature.
void PillarParms::FillMaker(const FEATURE_RECORD* record, PillarMaker* maker) const {
    PopulateMaker(record, maker);
    maker->SetStartPlane(m_startPlane);
    maker->SetEndPlane(m_endPlane);
    maker->SetLine1(m_line1);
    maker->SetLine2(m_line2);
    maker->SetGuideCurve(m_guideCurve);
    maker->SetOrientationLine(m_orientationLine);
    maker->SetCoordSystem(m_coordSystem);
    maker->SetMainStock(PillarSketchOf(m_mainStock));
    const int caps = m_supportCapOptions;
    // Without caps the stored cap stocks are not even looked up, so stocks left from an earlier
    // setting cannot affect the build.
    const tag_t startCap = caps != JA_PILLAR_BUILDER_CapOptions_None ? PillarSketchOf(m_startCapStock) : NULL_TAG;
    // Symmetric caps are both made of the start cap.
    const tag_t endCap = caps == JA_PILLAR_BUILDER_CapOptions_None        ? NULL_TAG
                         : caps == JA_PILLAR_BUILDER_CapOptions_Symmetric ? startCap
                                                                           : PillarSketchOf(m_endCapStock);
    maker->SetStartCapStock(startCap);
    maker->SetEndCapStock(endCap);
    // The tolerance is passed on in part units; the maker scales it where it meets the kernel.
    maker->SetDistanceTolerance(m_distanceTolerance);
    maker->SetAngularTolerance(m_angleTolerance);
    maker->SetAngularDim(m_angularDim);
    maker->SetLine1Offset(m_line1Offset);
    maker->SetLine2Offset(m_line2Offset);
    maker->SetStartOffset(m_startOffset);
    maker->SetEndOffset(m_endOffset);
    maker->SetStartCapThickness(m_startCapThickness);
    maker->SetEndCapThickness(m_endCapThickness);
    maker->SetReverseLine1Offset(m_reverseLine1Offset);
    maker->SetReverseLine2Offset(m_reverseLine2Offset);
    maker->SetReverseStartOffset(m_reverseStartOffset);
    maker->SetReverseEndOffset(m_reverseEndOffset);
    maker->SetSupportCapOptions(caps);
    // The method decides which of the placement inputs above the maker reads. All of them are
    // handed over regardless, and those of the other methods are ignored.
    maker->SetPlacementMethod(m_placementMethod);
}

// Returns an error code only for a null record or one whose parameters are not a pillar's.
// Failures of the build itself leave as exceptions, with the output already set to 0.
int PillarParms::CreateBody(const FEATURE_RECORD* record, int, int* body) {
    if (body) *body = 0;
    if (!record || !IsPillar(record->GetParms())) return FEATURE_ERR_PARMS_OF_OTHER_CLASS;
    std::vector<tag_t> bodies;
    {
        // The inner block destroys the maker before the bodies are labelled, so its wires and
        // sheets are gone by then and only the bodies remain, now owned by this method.
        PillarMaker maker;
        FillMaker(record, &maker);
        maker.CreateQgBody(bodies);
    }
    FEATURE_RECORD* r = const_cast<FEATURE_RECORD*>(record);
    try {
        for (tag_t made : bodies) {
            strip_zan_body(made);
            // Numbers are given in the order Kernel::BodyFaces returns the faces and start anew
            // for each body: the first face gets kFirstFaceLabel, the second one more.
            int label = kFirstFaceLabel;
            for (tag_t face : Kernel::BodyFaces(made)) {
                // The face's label is reset to an empty one before the new label is written.
                FREF_set_face_label(face, FREF_face_label_t{});
                FREF_set_face_label_of_face(face, record, label++);
            }
        }
        // The first body becomes the record's own body through the output;
        // the others are body objects the record keeps as its tool bodies,
        // reused from its previous build, so that they are saved with it.
        if (body) *body = static_cast<int>(bodies.front());
        // The range is valid because CreateQgBody raises instead of returning no bodies. For one
        // united body the rest is empty, while three separate pieces leave two for the record.
        const std::vector<tag_t> rest(bodies.begin() + 1, bodies.end());
        const std::vector<tag_t> objects = FREC_set_extra_bodies(r, FREC_ask_tool_bodies(r), rest);
        // This is called for an empty list as well, so a pillar that had separate pieces before
        // and is now one body does not keep its former list.
        FREC_set_tool_bodies(r, static_cast<int>(objects.size()), objects.data());
    } catch (...) {
        // Until the method returns normally the bodies are its own to delete. Those that are still
        // alive are collected first, since a step above may have consumed some.
        std::vector<tag_t> live;
        for (tag_t b : bodies)
            if (Kernel::Alive(b)) live.push_back(b);
        if (!live.empty()) QG_ENTITY_delete(static_cast<int>(live.size()), live.data());
        // The output may already name the first body, which has just been deleted, so it is set
        // back to 0 before the exception goes on.
        if (body) *body = 0;
        throw;
    }
    return 0;
}

int PillarParms::ApplyFeature(const FEATURE_RECORD* record, int, int, int, OM::Set*) {
    // Each body is tracked by the references of its faces, so that a
    // reference to one of them finds the body built for it; the record's
    // tool bodies are its further bodies, kept.
    if (!record || FREC_is_suppressed(record)) return 0;
    // The record arrives as const through the interface, but tracking its bodies and tagging its
    // faces both change it.
    FEATURE_RECORD* r = const_cast<FEATURE_RECORD*>(record);
    std::vector<tag_t> kernelFaces;
    // The faces of all tracked bodies are gathered into one list, so the feature tag is extended
    // by a single call that covers separate pieces as well as a united body.
    for (tag_t b : SHIP_STEEL_track_feature_bodies(r))
        for (tag_t face : Kernel::BodyFaces(SOLID_ask_kernel_body(b))) kernelFaces.push_back(face);
    FREC_add_entities_to_feature_tag(r, kernelFaces);
    return 0;
}

// Objects stored for another placement method are not reported, so a change to them does not tie
// back to this pillar. The cases must match the choice made in PillarMaker::Calculate; otherwise
// the pillar would be built from an object it does not name as a parent.
void PillarParms::ImplementGetParents(const FEATURE_RECORD* record, int mode, OM::Set* parents) const {
    if (!parents || !record || !IsPillar(record->GetParms())) return;
    switch (m_placementMethod) {
        case JA_PILLAR_BUILDER_CreationMethod_TwoPlanesandLines:
            SHIP_add_tag_parents_to_set(m_startPlane, parents, record, mode);
            SHIP_add_tag_parents_to_set(m_endPlane, parents, record, mode);
            // Lines go through the helper because they can be plain objects owned by another
            // feature, which then has to be a parent too. The planes are added directly.
            PillarAddLineParents(m_line1, parents, record, mode);
            PillarAddLineParents(m_line2, parents, record, mode);
            break;
        case JA_PILLAR_BUILDER_CreationMethod_SpecifyLine:
            PillarAddLineParents(m_guideCurve, parents, record, mode);
            PillarAddLineParents(m_orientationLine, parents, record, mode);
            break;
        // Any value other than the two above counts as placement by coordinate system, just as in
        // the maker.
        default:
            SHIP_add_tag_parents_to_set(m_coordSystem, parents, record, mode);
            break;
    }
}

void PillarParms::ImplementDeleteParms(const FEATURE_RECORD* record) {
    if (!record || !IsPillar(record->GetParms())) return;
    FEATURE_RECORD* r = const_cast<FEATURE_RECORD*>(record);
    // A stock that is unset or no longer has a record is passed over, so a pillar without caps
    // goes through the same loop.
    for (tag_t stock : {m_mainStock, m_startCapStock, m_endCapStock}) {
        FEATURE_RECORD* slave = stock ? FREC_ask_frec_of_object(stock) : nullptr;
        if (!slave) continue;
        // The slave link is released only if this pillar is the stock's master, and before the
        // stock is queued for deletion.
        if (FREC_ask_master_feature(slave) == r) FREC_release_slave_feature(r, slave);
        CM_update_add_frec_to_delete(slave);
    }
    // The pointer lookup confirms that the tag still stands for an object, as the coordinate
    // system may already be gone when the pillar is deleted.
    if (m_coordSystem && OM::TAG_ask_pointer_of_tag(m_coordSystem)) UPDATE_log_object_to_delete(m_coordSystem);
    // Pairs an expression with the setter that clears its field, so one loop can treat all the
    // expression fields alike. A new expression field needs an entry in the table below, or it
    // would outlive the pillar.
    struct Owned {
        EXP_expression* exp;
        void (PillarParms::*clear)(EXP_expression*);
    };
    // The table copies the pointers before any field is cleared, so the loop can go on using them
    // while the setters set the fields to null.
    const Owned owned[] = {{m_angularDim, &PillarParms::SetAngularDim},
                           {m_line1Offset, &PillarParms::SetLine1Offset},
                           {m_line2Offset, &PillarParms::SetLine2Offset},
                           {m_startOffset, &PillarParms::SetStartOffset},
                           {m_endOffset, &PillarParms::SetEndOffset},
                           {m_startCapThickness, &PillarParms::SetStartCapThickness},
                           {m_endCapThickness, &PillarParms::SetEndCapThickness}};
    for (const Owned& o : owned) {
        if (!o.exp) continue;
        // The tag is taken while the pointer is in hand. The field is cleared next and the
        // deletion logged last, so the pillar no longer refers to the expression by then.
        const tag_t exp = OM_ask_object_tag(o.exp);
        (this->*o.clear)(nullptr);
        UPDATE_log_object_to_delete(exp);
    }
}

// The two output vectors run in parallel and are appended to, not cleared. The two string
// arguments have no influence on the result.
void PillarParms::ImplementAskExps(const UString*, const UString*, std::vector<EXP_expression*>& exps,
                                   std::vector<UString>& descriptions) const {
    const std::pair<EXP_expression*, const char*> labelled[] = {
        {m_angularDim, "Pillar Angle"},          {m_startOffset, "Start Offset"},
        {m_endOffset, "End Offset"},             {m_line1Offset, "Line1 Offset"},
        {m_line2Offset, "Line2 Offset"},         {m_startCapThickness, "Start Cap Thickness"},
        {m_endCapThickness, "End Cap Thickness"}};
    for (const auto& [exp, label] : labelled) {
        // A missing expression adds to neither vector, so a label stays at the index of its
        // expression, but that index need not match the position in the table.
        if (!exp) continue;
        // Although the method is const and reads like a query, it also changes the expressions by
        // making them visible.
        EXP_set_exp_visibility(exp, true);
        exps.push_back(exp);
        descriptions.push_back(label);
    }
}

// This and the empty methods after it write nothing to their output arguments, so a caller has to
// set counts, pointers and flags before the call.
void PillarParms::ImplementAskUiParents(const FEATURE_RECORD*, int*, CMCP_parent_select_c**) const {}
void PillarParms::ImplementAskBodyParents(const FEATURE_RECORD*, OM::Set*) const {}
void PillarParms::ImplementAskRMChildren(const FEATURE_RECORD*, OM::Set*) const {}
void PillarParms::ImplementCheck(const FEATURE_RECORD*, OM_check_control_s*) const {}
void PillarParms::ImplementPostLoad(FEATURE_RECORD*) {}
void PillarParms::ImplementPostUpdate(FEATURE_RECORD*) {}
void PillarParms::ImplementProcessReorder(const FEATURE_RECORD*) {}
void PillarParms::ImplementProcessDeleteLinks(const FEATURE_RECORD*, bool, OM::Set*, bool*) {}
void PillarParms::ImplementPopulateParmsFromSC(const FEATURE_RECORD*, const SC_collector*, OM::AttributeId,
                                               const OM::Object*, int, const unsigned int*, int,
                                               const unsigned int*) {}
// The stored inputs are not moved by a transform, and neither the matrix nor the status argument
// is touched.
void PillarParms::ImplementTransformGeometry(bool, const FEATURE_RECORD*, MTX4_s*, int*) {}
void PillarParms::implement_get_navigator_substructure(std::vector<OM::Object*>&) const {}

}  // namespace Ship
}  // namespace Vemo
