// A sub-plate: a group of faces of a divided plate-system body with its own
// offset and plate stock, and its own plate solids. Its faces are held as
// face references, which follow the faces' labels across a re-division.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "ship/no/ind/Ship_BasicDesign_PlateSystem_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_SubPlate_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_SubSystems_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/plates/Ship_PlateUtil.h"
#include "vemo/body_topology.h"
#include "vemo/diagnostic.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/face_label.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {

namespace {

const char* const kSubPlateSource = "src/ship/no/ind/basicdesign/Ship_BasicDesign_SubPlate";
const int kSubPlateInvalidParms = 670156;
// The thickness of a stock without a thickness expression (kernel units).
const double kSubPlateDefaultThickness = 0.05;

// A null tag gives a null pointer, so a face without a reference can still take its place in the
// face list.
FACE_REFERENCE* SubPlateRefObject(tag_t reference) {
    return reference ? static_cast<FACE_REFERENCE*>(OM::TAG_ask_pointer_of_tag(reference)) : nullptr;
}

// The kernel bodies of the record's body references (those without one are
// passed over).
std::vector<tag_t> SubPlateKernelBodies(const FEATURE_RECORD* record) {
    // A null record gives an empty list, which GetAllFaces turns into no faces.
    std::vector<tag_t> bodies;
    if (!record) return bodies;
    for (tag_t body : FREC_ask_body_eids(record))
        if (const tag_t kernel = SOLID_ask_kernel_body(body)) bodies.push_back(kernel);
    return bodies;
}

// A missing expression reads as 0. Code that must tell a missing offset from an offset of 0 has to
// test the pointer as well.
double SubPlateExpValue(const EXP_expression* e) { return e ? EXP_ask_value_of_exp(e) : 0.0; }

// The thickness a stock gives (part units): its expression, or the default.
double SubPlateStockThickness(const PlateStock* stock) {
    if (stock && stock->GetThickness()) return EXP_ask_value_of_exp(stock->GetThickness());
    // The default is held in kernel units while an expression is already in part units, so just
    // the default is converted. With 1000 part units to the kernel unit it reads 50.
    return kSubPlateDefaultThickness * Units::KernelToPart();
}

}  // namespace

// --- creation and faces -------------------------------------------------------------------

tag_t SubPlate::FaceReferenceOf(int face) {
    // The host face that follows the kernel face's label, and its oldest
    // reference (made when it has none): a lookup per face, whatever the
    // number of pieces.
    const tag_t hostFace = face ? TOPOL_ask_object_of_kernel(static_cast<tag_t>(face)) : NULL_TAG;
    // The result is null for a zero face and for a kernel face without a host face. The matching
    // code below treats null as no match.
    return hostFace ? MOD_UI_ask_fref_of_disp_entity(hostFace) : NULL_TAG;
}

// Copies the array into a list and hands it to the other overload. A null array leads to an empty
// list, which clears the faces.
void SubPlate::InitCreate(QG_FACE_array_s* faces) {
    std::vector<int> list;
    if (faces)
        for (int i = 0; i < faces->n_faces; ++i) list.push_back(static_cast<int>(faces->faces[i]));
    InitCreate(list);
}

void SubPlate::InitCreate(std::vector<int>& faces) {
    // The list is emptied first, so the given faces replace the old ones. A face without a
    // reference still takes a slot, with null in it, which keeps the length equal to the number of
    // faces given.
    SetFacesLength(0);
    int n = 0;
    for (int face : faces) SetFacesElement(n++, SubPlateRefObject(FaceReferenceOf(face)));
}

// The result has one entry per slot, null where the slot is empty, so its size equals the face
// count and readers must test each tag.
std::vector<tag_t> SubPlate::GetFaceReferences() const {
    std::vector<tag_t> refs;
    for (int i = 0; i < GetFacesLength(); ++i) {
        FACE_REFERENCE* ref = GetFacesElement(i);
        refs.push_back(ref ? OM_ask_object_tag(ref) : NULL_TAG);
    }
    return refs;
}

// Follows each reference to its host face and on to the kernel face as they are now, so the result
// fits the present division. References that lead to no face are left out, and the count can be
// lower than the length of the face list.
int SubPlate::GetAllFaces(const FEATURE_RECORD* record, std::vector<int>& faces) const {
    faces.clear();
    const std::vector<tag_t> bodies = SubPlateKernelBodies(record);
    if (bodies.empty()) return 0;
    for (tag_t ref : GetFaceReferences()) {
        const tag_t hostFace = ref ? FACEREF_ask_face(ref) : NULL_TAG;
        const tag_t face = hostFace ? TOPOL_ask_kernel_entity(hostFace) : NULL_TAG;
        if (!face) continue;
        tag_t body = NULL_TAG;
        if (QG_FACE_ask_body(face, &body) != 0) continue;
        // A reference may have come to lie on a body that is not this record's. Such a face is
        // dropped so that the sub-plate does not act on another feature's body.
        if (std::find(bodies.begin(), bodies.end(), body) != bodies.end()) faces.push_back(static_cast<int>(face));
    }
    return static_cast<int>(faces.size());
}

// --- matching -----------------------------------------------------------------------------

void SubPlate::SearchForExactMatch(SubSystems* owner, std::vector<double>&, std::vector<Math::Point3>&,
                                   std::vector<double>&, std::vector<Math::Point3>&,
                                   std::vector<std::vector<int>>& faceSets, bool* used) const {
    // With fewer than two sets nothing is marked. The array used must have an entry for each face
    // set, since it is written by the set's index.
    if (!owner || !used || faceSets.size() < 2) return;
    // Which sub-plates hold each face reference, in list order: a sub-plate
    // equal to a set holds the set's first face, so only those are tried.
    std::vector<SubPlate*> plates;
    std::unordered_map<tag_t, std::vector<int>> holders;
    for (SubSystem* piece : owner->GetSubSystems()) {
        auto* plate = dynamic_cast<SubPlate*>(piece);
        if (!plate) continue;
        const int index = static_cast<int>(plates.size());
        plates.push_back(plate);
        for (tag_t ref : plate->GetFaceReferences())
            if (ref) holders[ref].push_back(index);
    }
    for (size_t k = 0; k < faceSets.size(); ++k) {
        const std::vector<int>& set = faceSets[k];
        if (set.empty()) continue;
        std::vector<tag_t> refs;
        refs.reserve(set.size());
        for (int face : set) refs.push_back(FaceReferenceOf(face));
        auto first = holders.find(refs[0]);
        // A sub-plate equal to the set must hold its first face, so a first face without a
        // reference, or one that no sub-plate holds, rules out an exact match.
        if (!refs[0] || first == holders.end()) continue;
        for (int index : first->second) {
            SubPlate* plate = plates[index];
            // A sub-plate already given to an earlier set is out, and so is one with a different
            // number of faces; the cheap tests come before the search through the references.
            if (plate->GetReused() || plate->GetFacesLength() != static_cast<int>(refs.size())) continue;
            const std::vector<tag_t> own = plate->GetFaceReferences();
            // With equal counts, finding each of the set's references in the sub-plate makes the
            // two equal as long as no reference repeats. Order plays no part: {A, B} matches {B,
            // A} but not {A, C}.
            const bool all = std::all_of(refs.begin(), refs.end(), [&](tag_t r) {
                return r && std::find(own.begin(), own.end(), r) != own.end();
            });
            if (!all) continue;
            // The two marks go together: one keeps the sub-plate from a second set, the other
            // keeps the set from a second sub-plate. The partial search reads both and passes over
            // what was matched here.
            plate->SetReused(true);
            used[k] = true;
            break;
        }
    }
}

// Gives leftover sets to leftover sub-plates by the number of faces they share. It relies on the
// marks of the exact search, so it belongs after it; run first, it could take a set that another
// sub-plate matches exactly.
void SubPlate::SearchForPartialMatch(SubSystems* owner, std::vector<double>&, std::vector<Math::Point3>&,
                                     std::vector<double>&, std::vector<Math::Point3>&,
                                     std::vector<std::vector<int>>& faceSets, bool* used) const {
    if (!owner || !used || faceSets.size() < 2) return;
    // Each face lies in one set: a sub-plate's shared faces per set are
    // counted through its own face references.
    std::unordered_map<tag_t, int> setOfRef;
    std::vector<std::vector<tag_t>> setRefs(faceSets.size());
    for (size_t k = 0; k < faceSets.size(); ++k)
        for (int face : faceSets[k]) {
            const tag_t ref = FaceReferenceOf(face);
            // The references are kept in the set's order, null ones included, because the chosen
            // sub-plate takes over the whole list below.
            setRefs[k].push_back(ref);
            if (ref) setOfRef.emplace(ref, static_cast<int>(k));
        }
    std::vector<int> counts(faceSets.size());
    for (SubSystem* piece : owner->GetSubSystems()) {
        auto* plate = dynamic_cast<SubPlate*>(piece);
        if (!plate || plate->GetReused()) continue;
        std::fill(counts.begin(), counts.end(), 0);
        for (tag_t ref : plate->GetFaceReferences()) {
            auto found = ref ? setOfRef.find(ref) : setOfRef.end();
            // Faces in a set that is already taken do not count, so a sub-plate can still go to
            // its next best set.
            if (found != setOfRef.end() && !used[found->second]) ++counts[found->second];
        }
        int best = -1;
        // The strict comparison leaves a tie with the lower index: counts of 2, 3 and 3 choose set
        // 1. Sub-plates choose in list order, so an earlier one can take a set of which a later
        // one shares more.
        for (size_t k = 0; k < counts.size(); ++k)
            if (counts[k] > 0 && (best < 0 || counts[k] > counts[best])) best = static_cast<int>(k);
        if (best < 0) continue;
        plate->SetReused(true);
        used[best] = true;
        // The sub-plate takes the set's faces in place of its own, while its offset and stock are
        // not touched. One that held {A, B} and is matched to {B, C} holds {B, C} afterwards.
        plate->SetFacesLength(0);
        int n = 0;
        for (tag_t ref : setRefs[best]) plate->SetFacesElement(n++, SubPlateRefObject(ref));
    }
}

// --- update -------------------------------------------------------------------------------

int SubPlate::ApplyFeature(const FEATURE_RECORD* record, int, int, int, OM::Set*) {
    auto* owner = record ? dynamic_cast<SubSystems*>(record->GetParms()) : nullptr;
    // The owner is needed for this check alone: a record whose parameters are not a set of
    // sub-systems is refused before a face is changed.
    if (!owner) ERROR_raise(kSubPlateSource, __LINE__, kSubPlateInvalidParms, "Invalid feature parms");

    bool hasOffset = false, hasThickness = false, hasDensity = false;
    double offset = 0, thickness = 0, density = 0;
    UString material, grade;
    if (m_offset) {
        hasOffset = true;
        offset = EXP_ask_value_of_exp(m_offset);
    }
    if (m_plateStock) {
        if (m_plateStock->GetThickness()) {
            hasThickness = true;
            thickness = EXP_ask_value_of_exp(m_plateStock->GetThickness());
        }
        // A symmetric stock overrides the offset expression, since the plate must lie half on
        // either side of the face: a thickness of 20 gives an offset of -10. Without a thickness
        // expression the default thickness is used for this.
        if (m_plateStock->GetThickenOption() == JA_PLATE_STOCK_BUILDER_ThickenOptions_Symmetric) {
            hasOffset = true;
            offset = -0.5 * SubPlateStockThickness(m_plateStock);
        }
        if (m_plateStock->GetMassDensity()) {
            hasDensity = true;
            density = EXP_ask_value_of_exp(m_plateStock->GetMassDensity());
        }
        material = m_plateStock->GetMaterialName();
        grade = m_plateStock->GetMaterialGradeName();
    }
    // An empty name counts as not given, so it does not wipe out a name the face already has.
    const bool hasMaterial = !material.empty(), hasGrade = !grade.empty();
    if (!hasOffset && !hasThickness && !hasDensity && !hasMaterial && !hasGrade) return 0;
    std::vector<int> faces;
    if (GetAllFaces(record, faces) == 0) return 0;
    for (int face : faces) {
        double o = 0, t = 0, d = 0;
        UString m, g;
        // The present values are read first so that those not given can be written back unchanged.
        // With just a thickness of 12 given, a face with offset 3 and thickness 10 ends with 3 and
        // 12. A face whose attributes cannot be read is passed over.
        if (!Utils::AskFaceMaterialAttribute(face, &o, &t, &d, m, g)) continue;
        Utils::SetFaceMaterialAttribute(hasOffset ? offset : o, hasThickness ? thickness : t, hasDensity ? density : d,
                                        hasMaterial ? material : m, hasGrade ? grade : g, face);
    }
    return 0;
}

void SubPlate::ImplementPostUpdate(FEATURE_RECORD* record) {
    PlateStock* stock = m_plateStock;
    double parentOffset = 0;
    auto* owner = record ? dynamic_cast<SubSystems*>(record->GetParms()) : nullptr;
    FEATURE_RECORD* parentRecord = owner ? owner->GetParentSystem() : nullptr;
    if (auto* parent = parentRecord ? dynamic_cast<PlateSystem*>(parentRecord->GetParms()) : nullptr) {
        // The parent's stock stands in just when the sub-plate has none of its own. The parent's
        // offset is read in either case, because the sub-plate's offset is applied relative to it.
        if (!stock) stock = parent->GetStock();
        parentOffset = SubPlateExpValue(parent->GetOffset());
    }
    bool offsetGiven = m_offset != nullptr;
    double offset = SubPlateExpValue(m_offset);
    const double thickness = SubPlateStockThickness(stock);
    // This applies to an inherited stock too, so a sub-plate without an offset expression still
    // counts as having an offset when the stock in force is symmetric.
    if (stock && stock->GetThickenOption() == JA_PLATE_STOCK_BUILDER_ThickenOptions_Symmetric) {
        offset = -0.5 * thickness;
        offsetGiven = true;
    }
    // The attributes go on the host faces and are written before the solids are tried, so they are
    // set even when no solid can be made.
    if (stock)
        for (tag_t ref : GetFaceReferences()) {
            const tag_t face = ref ? FACEREF_ask_face(ref) : NULL_TAG;
            if (!face) continue;
            Utils::AssignStringAttribute(face, "Plate Attributes", "MK_TYPE", "MOLDINGLINE", true);
            Utils::AssignPlateStockAttributes(stock, face, true);
        }
    std::vector<int> faces;
    if (GetFacesLength() == 0 || GetAllFaces(record, faces) == 0) {
        // Without faces there is nothing to thicken, so the solids of the last update are cleared
        // and do not stay behind in the wrong place.
        SetSolidBodies({});
        return;
    }
    std::vector<tag_t> made;
    try {
        std::vector<tag_t> kernelFaces(faces.begin(), faces.end());
        tag_t* sheets = nullptr;
        int n = 0;
        QG_FACE_make_sheet_bodies(static_cast<int>(kernelFaces.size()), kernelFaces.data(), &n, &sheets);
        // From here on made lists the sheets this method has to delete if a later step fails.
        made.assign(sheets, sheets + n);
        SM_free(sheets);
        // The sheets are copies: the piece's offset is applied to them, not
        // to the divided body the model shows.
        if (offsetGiven)
            for (tag_t sheet : made) {
                int count = 0;
                tag_t* sheetFaces = nullptr;
                QG_BODY_ask_faces(sheet, &count, &sheetFaces);
                std::vector<int> list(sheetFaces, sheetFaces + count);
                SM_free(sheetFaces);
                // The body already lies at the parent's offset, so the sheets move by the
                // difference: 8 against a parent offset of 5 moves them 3 part units, converted to
                // kernel units. Without an offset of its own the sheet stays where the parent put
                // it.
                Utils::OffsetFacesByDistance(count, list.data(), (offset - parentOffset) * Units::PartToKernel());
            }
        double precision = 0;
        QG_SESSION_ask_precision(&precision);
        PlateUtil_thickenData_t data;
        data.thickness = thickness;
        data.thicken = 1;
        std::vector<int> bodies;
        for (tag_t sheet : made) {
            PlateUtil_FaceLabelMap labels;
            // A non-zero code is raised as an error, which leaves the loop for the handler below,
            // so one failed sheet gives up the whole set.
            if (int code = PlateUtil_ThickenSheetBody(sheet, &data, precision, labels))
                ERROR_raise(kSubPlateSource, __LINE__, code, "The sub-plate sheet cannot be thickened.");
            strip_zan_body(sheet);
            // The thickening works on the sheet itself, so the same tag now stands for the solid.
            bodies.push_back(static_cast<int>(sheet));
        }
        // The solids are replaced once the last sheet has been thickened, so a failure partway
        // leaves the old ones in place. Clearing made afterwards hands the bodies over, so the
        // cleanup no longer covers them.
        SetSolidBodies(bodies);
        made.clear();
    } catch (Error::Exception& e) {
        // The piece keeps the solids of its last update; the owner's record
        // carries the warning so that the user sees which piece failed.
        for (tag_t body : made) {
            logical alive = false;
            // A failed step may already have used up a body, so its tag is tested before it is
            // deleted.
            if (QG_ENTITY_is(body, &alive) == 0 && alive) QG_ENTITY_delete(1, &body);
        }
        e.SetLocation(kSubPlateSource, __LINE__);
        const std::string text = "The solid of a sub-plate could not be made: " + e.askText();
        // The record cannot be null here: without one GetAllFaces gives 0 and the method has
        // already returned. The error is not thrown on, so the update continues past this piece.
        Diagnostic::LogDiagnostic(OM_ask_object_tag(record), e.askCode(), text.c_str(), nullptr, 0,
                                  Diagnostic::TYPE_WARNING);
        ERROR_report(e);
    }
}

// --- deletion and expressions ---------------------------------------------------------------

void SubPlate::ImplementDeleteParms(const FEATURE_RECORD*) {
    // This touches the sub-plate's own stock and offset. A stock borrowed from the parent during
    // the update is never stored in m_plateStock, so its expressions are not cleaned here.
    if (m_plateStock) m_plateStock->CleanExpressions();
    if (m_offset) UPDATE_log_object_to_delete(OM_ask_object_tag(m_offset));
}

void SubPlate::ImplementAskExps(const UString*, const UString*, std::vector<EXP_expression*>& exps,
                                std::vector<UString>& descriptions) const {
    // A sub-plate that uses its parent's stock adds no expressions here.
    if (!m_plateStock) return;
    if (EXP_expression* e = m_plateStock->GetThickness()) {
        // The thickness is hidden when the stock ties it to the material. The expression and its
        // description are added together, so the two lists stay in step by index.
        EXP_set_exp_visibility(e, !m_plateStock->GetFlagRestrictThicknessToMaterial());
        exps.push_back(e);
        descriptions.emplace_back("Plate Thickness");
    }
    if (EXP_expression* e = m_plateStock->GetOppositeThickness()) {
        // The opposite thickness is shown just for a two-sided stock, but it is listed whatever
        // the option is.
        EXP_set_exp_visibility(e, m_plateStock->GetThickenOption() == JA_PLATE_STOCK_BUILDER_ThickenOptions_TwoSided);
        exps.push_back(e);
        descriptions.emplace_back("Opposite Thickness");
    }
    if (EXP_expression* e = m_plateStock->GetMassDensity()) {
        EXP_set_exp_visibility(e, false);
        exps.push_back(e);
        descriptions.emplace_back("Plate Material Mass Density");
    }
}

// This hook and the three after it are empty, so the sub-plate adds no parents, checks or children
// of its own and leaves the outputs of the delete hook as the caller set them.
void SubPlate::ImplementGetParents(const FEATURE_RECORD*, int, OM::Set*) const {}
void SubPlate::ImplementCheck(const FEATURE_RECORD*, OM_check_control_s*) const {}
void SubPlate::ImplementAskRMChildren(const FEATURE_RECORD*, OM::Set*) const {}
void SubPlate::ImplementProcessDeleteLinks(const FEATURE_RECORD*, bool, OM::Set*, bool*) {}

}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
