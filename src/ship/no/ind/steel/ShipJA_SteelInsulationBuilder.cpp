// The steel insulation builder: the steel faces, the material row of the
// insulation table, the thickness and the boundary regions of one steel
// insulation; their checks, the preview of the layer, and the feature it
// creates (in the insulation's design element under collaborative design)
// or edits.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_SteelInsulationBoundaryBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelInsulationBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BodyRef_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelInsulation_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/rules/Ship_MaterialData.h"
#include "ship/no/ind/steel/Ship_SteelInsulationUtils.h"
#include "ship/no/ind/steel/ship_steel_insulation_internal.h"
#include "ship/no/ind/core/ship_undo_marks.h"
#include "vemo/body_topology.h"
#include "vemo/commit_services.h"
#include "vemo/diagnostic.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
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

const char kInsulationBuilderSource[] = "src/ship/no/ind/ShipJA_SteelInsulationBuilder";
// Slack for the length checks in validate_nothrow: a thickness below it counts as not positive,
// and a height may fall short of the thickness by this much.
const double kInsulationBuilderEps = 1e-10;
// The result of a commit in which record creation reports no error and yet gives no record.
const int kNoRecordMade = 690000;
const int kFacesNotAdjacent = 3685801;
const int kThicknessNotPositive = 3685806;
const int kHeightBelowThickness = 3685819;
const int kNoInsulationBody = 3685802;
const int kNotInsulationParms = 3685815;
const int kNullInsulationParms = 3685816;
const char kCommitMark[] = "ShipJA::SteelInsulationBuilder::commit_feature";
const char kAdjacentMark[] = "SteelInsulation__CheckFacesAdjacent";
const char kPreviewMark[] = "ShipJA::SteelInsulationBuilder::PreviewBody";

// Columns of an insulation material row.
enum {
    kColName = 0,
    kColDensity = 1,
    kColThicknessModifiable = 3,
    kColContactColour = 4,
    kColNonContactColour = 5,
    kColContactAttribute = 6,
    kColNonContactAttribute = 7,
    // The least number of cells a row must have. MaterialRow raises on a shorter one, so ToParms
    // can index a row by these constants without checking again.
    kColumns = 8
};

tag_t TagOf(const OM::Object* o) { return o ? OM_ask_object_tag(o) : NULL_TAG; }
// Null for a null tag and also for an object of another type, so callers can use the result as a
// type test.
template <typename T>
T* ObjectOf(tag_t tag) {
    return tag ? dynamic_cast<T*>(OM::TAG_ask_pointer_of_tag(tag)) : nullptr;
}
// A missing expression counts as 0, so a builder without a thickness fails the thickness check
// instead of crashing.
double ValueOf(const EXP_expression* e) { return e ? EXP_ask_value_of_exp(e) : 0.0; }

std::string Trimmed(const UString& text) {
    std::string s = text.utf8_str();
    // The cast to unsigned char matters: isspace is undefined for negative char values, which
    // UTF-8 bytes above 127 can be.
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    // The reverse search stops at the last non-space character, and base() gives the position just
    // after it. A text of spaces alone is already empty here and stays so.
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

bool SameCaseBlind(const std::string& a, const char* b) {
    std::string lower;
    for (char c : a) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Only the first text is lowered, so the second must be passed in lower case.
    return lower == b;
}

// A colour cell: the digits before its last point (the whole cell without
// one) are the colour; a cell of anything else, or one that starts with the
// point, is no colour (0).
int ColourOfCell(const UString& cell) {
    const std::string s = Trimmed(cell);
    // "186.0" has the head "186" and gives 186. "1.2.3" is cut at its last point, leaving "1.2",
    // which is not all digits and gives 0.
    const std::string::size_type point = s.rfind('.');
    const std::string head = point == std::string::npos ? s : s.substr(0, point);
    if (head.empty() || !std::all_of(head.begin(), head.end(), [](unsigned char c) { return std::isdigit(c); }))
        return 0;
    return std::atoi(head.c_str());
}

// A face-attribute cell "TITLE=VALUE" split at its first "="; an empty
// cell or "NULL" gives no attribute (both empty).
void SplitAttributeCell(const UString& cell, std::string& title, std::string& value) {
    title.clear();
    value.clear();
    const std::string s = Trimmed(cell);
    if (s.empty() || SameCaseBlind(s, "null")) return;
    const std::string::size_type eq = s.find('=');
    // Without "=" the position is npos, so the whole cell becomes the title and the value stays
    // empty. "A=B=C" gives the title "A" and the value "B=C".
    title = s.substr(0, eq);
    if (eq != std::string::npos) value = s.substr(eq + 1);
}

bool IsNumberCell(const UString& cell, double* value) {
    const std::string s = Trimmed(cell);
    if (s.empty()) return false;
    char* end = nullptr;
    *value = std::strtod(s.c_str(), &end);
    // The number must fill the whole cell: "120" passes, while "120 kg" stops at the space and
    // fails. The value may be written even on failure, so callers must go by the result.
    return end && *end == '\0';
}

// The row of the insulation table at the index; an index out of range or a
// row short of columns raises the index error.
std::vector<UString> MaterialRow(int index) {
    const auto* table = dynamic_cast<const Ship::InsulationMaterialData*>(
        Ship::MaterialDataManager::GetInstance().GetMaterialData(Ship::MATERIAL_INSULATION));
    std::vector<UString> names;
    // Without a table the list stays empty and every index raises below, so the table is known to
    // be there when the row is read.
    if (table) table->GetInsulationMaterialNames(names);
    if (index < 0 || index >= static_cast<int>(names.size()))
        OM::ThrowIndexOutOfRange(index, 0, static_cast<int>(names.size()) - 1);
    std::vector<UString> row;
    table->GetOneSetInsulationMaterialData(names[index], row);
    // A row of six cells, for example, raises index 7 against the range 0 to 5.
    if (static_cast<int>(row.size()) < kColumns) OM::ThrowIndexOutOfRange(kColumns - 1, 0, static_cast<int>(row.size()) - 1);
    return row;
}

EXP_expression* NewExpression(tag_t part, const char* rhs, int measure) {
    return EXP_create_sys_exp_with_units_all_errors(part, rhs, UNIT_ask_default_unit_obj_for_measure(measure));
}

// A copy of the builder's object in the part being created in.
template <typename T>
T* CopyIntoElement(T* object) {
    // Null stays null, so an unset member of the builder can be passed straight in.
    if (!object) return nullptr;
    return ObjectOf<T>(Ship::CpdUtils(kInsulationBuilderSource)->MapObjectIntoElement(TagOf(object)));
}

// The object a new or edited feature stores for a boundary object: the
// prototype of an occurrence, linked into the work part when it lives in
// another part, then a face reference for a face and an edge reference for
// an edge.
tag_t FeatureBoundaryObject(tag_t object, bool link) {
    tag_t stored = Ship::Kernel::Prototype(object);
    if (link) stored = Ship::LinkIntoWorkPart(stored);
    // The class is read after linking, so that the face or edge reference is made to the linked
    // object and not to the one in the other part.
    const tag_t kernel = Ship::Kernel::Of(stored);
    if (Ship::Kernel::IsSubclass(kernel, QG_CLASS_face)) return FACEREF_create(stored);
    if (Ship::Kernel::IsSubclass(kernel, QG_CLASS_edge)) return EDGEREF_create(stored);
    return stored;
}

// The object a builder selects for one the feature stores.
tag_t SelectableBoundaryObject(tag_t stored) {
    // Undoes FeatureBoundaryObject step by step: first the reference is resolved to its face or
    // edge, then the link is undone. An object that is neither kind of reference goes to the
    // second step as it is.
    if (const tag_t face = FACEREF_ask_face(stored)) stored = face;
    else if (const tag_t edge = EDGEREF_ask_edge(stored)) stored = edge;
    return Ship::CpdUtils(kInsulationBuilderSource)->UnlinkObjectForSelection(stored);
}

}  // namespace

void SteelInsulationBuilder::InitCreate(CM_part* cm, FEATURE_RECORD* record) {
    PART_part* part = init_feat_builder_in_owning_part(cm, record);
    OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
    const tag_t partTag = TagOf(part);
    // These defaults are set even when a record is being edited. FromParms then replaces what the
    // feature holds, and a member the feature lacks keeps its default.
    const tag_t faces = SC_create_face_collector();
    SC_set_option(faces, SC_OPTION_OTHER_PARTS_PASSIVE, true);
    SC_set_option(faces, SC_OPTION_NON_MODELING_OWNER, true);
    SetSteelFaces(ObjectOf<SC_collector>(faces));
    SetMaterialType(0);
    SetThickness(NewExpression(partTag, "0", Exp::UNIT_LENGTH));
    SetThickenDirection(false);
    SetDensity(NewExpression(partTag, "0", Exp::UNIT_DENSITY));
    // The list must exist before the record is read at the end, because FromParms appends one
    // region builder to it for each stored region.
    SetBoundaryList(UICOMPJA_list_create(part));
    SetEnableBoundaryAdjustment(false);
    SetInsulateProfile(false);
    SetInsulationHeight(NewExpression(partTag, "0", Exp::UNIT_LENGTH));
    SetOffsetSeedExp(NewExpression(partTag, "0", Exp::UNIT_LENGTH));
    if (record) ConvertFrecToBuilderData(record);
}

char* SteelInsulationBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.SteelInsulationBuilder");
}

SteelInsulationBoundaryBuilder* SteelInsulationBuilder::CreateSteelInsulationBoundary() {
    // The new region is not yet in the boundary list. Until the caller appends it, as FromParms
    // does, Boundaries() does not return it and neither validation nor commit sees it.
    return SteelInsulationBoundaryBuilderFactory::Create(ask_owning_part(), this, false);
}

std::vector<SteelInsulationBoundaryBuilder*> SteelInsulationBuilder::Boundaries() const {
    std::vector<SteelInsulationBoundaryBuilder*> out;
    if (!m_boundaryList) return out;
    // List order is kept, and it decides the order of the regions in the feature. Items of another
    // type are passed over.
    for (tag_t item : m_boundaryList->GetItems())
        if (auto* b = ObjectOf<SteelInsulationBoundaryBuilder>(item)) out.push_back(b);
    return out;
}

// --- checks ----------------------------------------------------------------------------

bool SteelInsulationBuilder::CheckFaceAdjacent() {
    const std::vector<tag_t> faces = Ship::InsulationDetail::InsulationKernelFacesOf(m_steelFaces);
    // Adjacency is tested by trial: one sheet is built from all the faces, and a failure to build
    // it means they do not join. Fewer than two faces have nothing to join.
    if (faces.size() < 2) return true;
    const int mark = Ship::SetUndoMarkOrRaise(UNDO_ZAN_INVISIBLE, kAdjacentMark, kInsulationBuilderSource, __LINE__,
                                              "Failed to set undo mark = code %d");
    bool adjacent = true;
    try {
        Ship::InsulationDetail::MakeInsulationSheet(faces, m_distanceTolerance);
    } catch (Error::Exception& e) {
        // Some errors must reach the caller and do not mean "not adjacent". The model is rolled
        // back first, because the common clean-up below the handler is not reached after the
        // throw.
        if (ERROR_should_be_reraised(e.askCode(), e.askKind())) {
            UNDO_ZAN_undo_to_mark(mark, kAdjacentMark);
            UNDO_ZAN_delete_mark(mark, kAdjacentMark);
            throw;
        }
        e.Acknowledge();
        adjacent = false;
    }
    // The trial sheet is undone on success too, so asking the question leaves nothing in the
    // model.
    UNDO_ZAN_undo_to_mark(mark, kAdjacentMark);
    UNDO_ZAN_delete_mark(mark, kAdjacentMark);
    return adjacent;
}

bool SteelInsulationBuilder::CheckBoundaryLoop(int n, const tag_t* boundaries, std::vector<Math::Point3>& points,
                                               std::vector<Math::Vector3>& vectors) {
    const std::vector<tag_t> faces = Ship::InsulationDetail::InsulationKernelFacesOf(m_steelFaces);
    // With no faces or no boundary objects there is no loop to judge, so the check passes and
    // leaves the points and vectors untouched.
    if (faces.empty() || n == 0) return true;
    return Ship::SHIP_INSULATION_UTILS_CheckBoundariesClosedLoopStatus(n, boundaries, faces, m_distanceTolerance,
                                                                       points, vectors);
}

bool SteelInsulationBuilder::CheckEdgeBoundaryValidity(tag_t edge) {
    const std::vector<tag_t> faces = Ship::InsulationDetail::InsulationKernelFacesOf(m_steelFaces);
    if (faces.empty()) return true;
    const tag_t kernelEdge = Ship::Kernel::Of(edge);
    // An edge without a kernel entity cannot be matched to a face and is refused, but only once
    // there are insulated faces to compare with.
    if (!kernelEdge) return false;
    int n = 0;
    tag_t* edgeFaces = nullptr;
    QG_EDGE_ask_faces(kernelEdge, &n, &edgeFaces);
    int insulated = 0;
    // Counts the insulated faces that meet at the edge. An edge between an insulated and a bare
    // face counts 1 and can bound the region; one between two insulated faces counts 2 and lies
    // inside the layer; one between two bare faces counts 0. A second hit settles the answer, so
    // the loop stops there.
    for (tag_t f : Ship::Kernel::Take(n, edgeFaces)) {
        if (std::find(faces.begin(), faces.end(), f) != faces.end()) ++insulated;
        if (insulated == 2) break;
    }
    return insulated == 1;
}

int SteelInsulationBuilder::validate_nothrow() {
    try {
        // Without faces the builder passes as it stands: neither the thickness nor the regions are
        // looked at.
        if (!m_steelFaces || Ship::InsulationDetail::InsulationKernelFacesOf(m_steelFaces).empty()) return 0;
        if (!CheckFaceAdjacent()) return kFacesNotAdjacent;
        const double thickness = ValueOf(m_thickness);
        if (thickness < kInsulationBuilderEps) return kThicknessNotPositive;
        // The height matters only when profiles are insulated. Thickness 50 with height 50 passes,
        // since 50 less the slack is not above 50; height 49 fails.
        if (m_insulateProfile && thickness - kInsulationBuilderEps > ValueOf(m_insulationHeight))
            return kHeightBelowThickness;
        // Each region calls back into this builder's edge and loop checks, and the first code
        // other than 0 is handed on unchanged.
        for (SteelInsulationBoundaryBuilder* b : Boundaries())
            if (int code = b->validate_nothrow()) return code;
    } catch (Error::Exception& e) {
        const int code = e.askCode();
        e.Acknowledge();
        return code ? code : ERROR_INTERNAL;
    }
    return 0;
}

// --- commit and preview -----------------------------------------------------------------

int SteelInsulationBuilder::commit_feature(FEATURE_RECORD** out) {
    if (int code = validate_nothrow()) return code;
    // Editing writes into the existing feature and logs its record for update. This path sets no
    // undo mark and runs no update itself.
    if (FEATURE_RECORD* record = get_frec()) {
        auto* insulation = dynamic_cast<Ship::SteelInsulation*>(record->GetParms());
        if (!insulation) return kNotInsulationParms;
        ToParms(1, false, insulation);
        UPDATE_log_object_to_update(OM_ask_object_tag(record));
        if (out) *out = record;
        return 0;
    }
    // Remembered before the design element is entered, which can change the work part; both are
    // needed to put the context back at the end.
    const tag_t workOcc = CONTEXT_ask_work_occ();
    PART_part* work = CONTEXT_ask_work_part();
    const int mark = Ship::SetUndoMarkOrRaise(UNDO_ZAN_INVISIBLE, kCommitMark, kInsulationBuilderSource, __LINE__,
                                              "Failed to set undo mark = code %d");
    FEATURE_RECORD* made = nullptr;
    int result = 0;
    try {
        if (Ship::CpdUtils(kInsulationBuilderSource)->IsCollaborativeModeActive())
            Ship::EnterDesignElement("Steel Insulation");
        // Asked again on purpose: after entering a design element the work part can differ from
        // the one remembered above, and the feature belongs in the new one.
        PART_part* target = CONTEXT_ask_work_part();
        CM_part* cm = target ? PART_ask_cm_part_of_part_p(target) : nullptr;
        if (!cm) ERROR_raise(kInsulationBuilderSource, __LINE__, ERROR_NULL_PTR, "There is no part to insulate in.");
        Ship::SteelInsulation* insulation = nullptr;
        {
            OM::PartitionScope scope(PART_ask_partition(target));
            insulation = Ship::SteelInsulationFactory::Create();
        }
        // This is the copying form: the feature gets its own collector and expressions in the
        // target part, and the builder keeps its own.
        ToParms(0, true, insulation);
        // Objects that ToParms linked, copied or logged are brought up to date before a record is
        // made from them.
        if (int code = UPDATE_do_update()) ERROR_raise(kInsulationBuilderSource, __LINE__, code, nullptr);
        if (int code = CM_create_frec_using_parms(cm, insulation, &made))
            ERROR_raise(kInsulationBuilderSource, __LINE__, code, nullptr);
        if (made) {
            FREC_set_name(made, insulation->GetName().utf8_str());
            if (int code = CM_include_frec(made, false)) ERROR_raise(kInsulationBuilderSource, __LINE__, code, nullptr);
            if (int code = UPDATE_do_update()) ERROR_raise(kInsulationBuilderSource, __LINE__, code, nullptr);
            // An update that built no layer logs why on the record.
            if (!FREC_ask_body(made)) {
                // The first diagnostic on the record gives the code the user sees; the general "no
                // body" code stands in when none was logged. The raise leads to the handler below,
                // which rolls the whole commit back.
                const std::vector<Diagnostic::Entry> why = Diagnostic::AskDiagnostics(OM_ask_object_tag(made));
                ERROR_raise(kInsulationBuilderSource, __LINE__, why.empty() ? kNoInsulationBody : why.front().code,
                            nullptr);
            }
            // Runs only once the record is known to have a body. The body reference made next is
            // logged as created and for update, so the update that follows takes it in.
            insulation->PostUpdate(made);
            Ship::BodyRef* ref = Ship::BodyRefFactory::Create(TagOf(target), made);
            UPDATE_log_object_created(ref->ask_tag());
            UPDATE_log_object_to_update(ref->ask_tag());
            if (int code = UPDATE_do_update()) ERROR_raise(kInsulationBuilderSource, __LINE__, code, nullptr);
        }
        // A commit that makes no record keeps nothing it made on the way.
        if (!made) {
            result = kNoRecordMade;
            UNDO_ZAN_undo_to_mark(mark, kCommitMark);
        }
    } catch (Error::Exception& e) {
        result = e.askCode() ? e.askCode() : ERROR_INTERNAL;
        e.Acknowledge();
        // The undo takes the record away, so the pointer is cleared first and the caller receives
        // null together with the code.
        made = nullptr;
        UNDO_ZAN_undo_to_mark(mark, kCommitMark);
    }
    // Reached on success and on failure alike. After a success only the mark goes and the work
    // stays; after a failure the undo has already run.
    UNDO_ZAN_delete_mark(mark, kCommitMark);
    // The work occurrence is put back when there was one; otherwise the work part is, and only if
    // it has changed.
    if (workOcc) CONTEXT_set_work_occ_quiet(workOcc);
    else if (work && CONTEXT_ask_work_part() != work) CONTEXT_set_work_part(work);
    if (out) *out = made;
    return result;
}

int SteelInsulationBuilder::PreviewBody(std::vector<tag_t>& bodies) {
    bodies.clear();
    // The preview runs the feature's own body creation on a temporary feature, so it takes the
    // same path through ToParms as a commit, but without copies or links.
    const int mark = Ship::SetUndoMarkOrRaise(UNDO_ZAN_INVISIBLE, kPreviewMark, kInsulationBuilderSource, __LINE__,
                                              "Failed to set mark = code %d");
    int result = 0;
    std::vector<tag_t> made;
    try {
        PART_part* part = ask_owning_part();
        Ship::SteelInsulation* temporary = nullptr;
        {
            OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
            temporary = Ship::SteelInsulationFactory::Create();
        }
        ToParms(0, false, temporary);
        result = temporary->CreateInsulationBodies(made);
        // Only the temporary feature is deleted. The bodies it made stay in the model and are
        // handed to the caller, which is why a successful preview is not undone.
        OM::OM_delete_object(temporary);
    } catch (Error::Exception& e) {
        result = e.askCode() ? e.askCode() : ERROR_INTERNAL;
        e.Acknowledge();
    }
    if (result) {
        // Nothing of a failed preview stays: the bodies go with the rest.
        UNDO_ZAN_undo_to_mark(mark, kPreviewMark);
        // The undo has removed these bodies, so their tags must not reach the caller.
        made.clear();
    }
    UNDO_ZAN_delete_mark(mark, kPreviewMark);
    bodies = made;
    return result;
}

// --- between builder and feature --------------------------------------------------------

void SteelInsulationBuilder::ToParms(int mode, bool copy, Ship::SteelInsulation* insulation) {
    // Called in three forms: mode 0 with copy creates a feature, mode 1 without copy edits one,
    // and mode 0 without copy fills a preview. Creating and editing link outside objects into the
    // work part; a preview uses the builder's objects directly.
    if (!insulation) ERROR_raise(kInsulationBuilderSource, __LINE__, kNullInsulationParms, nullptr);
    // Read before anything is written, so a bad material index raises while the feature is still
    // unchanged.
    const std::vector<UString> row = MaterialRow(m_materialType);
    CPD::ICPDUtils* cpd = Ship::CpdUtils(kInsulationBuilderSource);
    PART_part* part = ask_owning_part();
    const tag_t partTag = TagOf(part);

    // Faces and thickness.
    if (copy) {
        insulation->SetInsulationFace(CopyIntoElement(m_steelFaces));
        EXP_expression* thickness = CopyIntoElement(m_thickness);
        const std::string modifiable = Trimmed(row[kColThicknessModifiable]);
        // Only "true" in any case, or "1", leaves the thickness of a new feature open to change.
        // Any other cell, an empty one included, locks it.
        EXP_set_enabled(thickness, SameCaseBlind(modifiable, "true") || modifiable == "1");
        insulation->SetThickness(thickness);
    } else {
        // An edit brings the builder's faces into the collector the feature already has; a preview
        // borrows the builder's collector as it is.
        if (mode == 1)
            insulation->SetInsulationFace(ObjectOf<SC_collector>(
                cpd->BringCollectorIntoFeature(TagOf(m_steelFaces), TagOf(insulation->GetInsulationFace()))));
        else
            insulation->SetInsulationFace(m_steelFaces);
        insulation->SetThickness(m_thickness);
    }
    insulation->SetFlipThickenDirection(m_thickenDirection);
    insulation->SetMaterialName(row[kColName]);

    // Colours, density and face attributes of the row.
    insulation->SetContactFaceColor(ColourOfCell(row[kColContactColour]));
    insulation->SetNonContactFaceColor(ColourOfCell(row[kColNonContactColour]));
    double density = 0;
    // The number is parsed only as a test, and the cell's own text goes into the expression. A
    // cell that is no number leaves the density as it was. This must come before the copy below,
    // or the copy would miss the row's value.
    if (IsNumberCell(row[kColDensity], &density) && m_density)
        EXP_edit_hidden_exp(partTag, m_density, Trimmed(row[kColDensity]).c_str());
    if (copy) {
        EXP_expression* d = CopyIntoElement(m_density);
        // The density follows from the material row, so the feature's copy is locked.
        EXP_set_enabled(d, false);
        insulation->SetMaterialDensity(d);
    } else {
        insulation->SetMaterialDensity(m_density);
    }
    // Slots 0 and 1 hold the title and value for the contact faces, slots 2 and 3 those for the
    // other faces. Both parts are empty when the cell names no attribute.
    insulation->SetMaterialAttributeCount(4);
    std::string title, value;
    SplitAttributeCell(row[kColContactAttribute], title, value);
    insulation->SetMaterialAttributes(0, UString(title.c_str()));
    insulation->SetMaterialAttributes(1, UString(value.c_str()));
    SplitAttributeCell(row[kColNonContactAttribute], title, value);
    insulation->SetMaterialAttributes(2, UString(title.c_str()));
    insulation->SetMaterialAttributes(3, UString(value.c_str()));

    // Boundary regions: the old ones go, one per sub-builder that holds a
    // boundary comes.
    insulation->SetEnableBoundaryAdjustment(m_enableBoundaryAdjustment);
    // Collected before the count is set to 0, since the old regions can no longer be reached
    // through the feature after that.
    std::set<EXP_expression*> oldOffsets;
    for (int i = 0; i < insulation->GetNumBoundaryItems(); ++i)
        if (Ship::SteelInsulationBoundaryData* old = insulation->GetNthBoundaryItem(i))
            for (int k = 0; k < old->GetNumBoundaryOffset(); ++k) oldOffsets.insert(old->GetNthBoundaryOffset(k));
    insulation->SetNumBoundaryItems(0);
    std::set<EXP_expression*> usedOffsets;
    int region = 0;
    for (SteelInsulationBoundaryBuilder* b : Boundaries()) {
        const std::vector<tag_t> objects = b->BoundaryObjects() ? b->BoundaryObjects()->GetObjects() : std::vector<tag_t>();
        // Empty regions are skipped without using an index: of three builders with the middle one
        // empty, the feature gets items 0 and 1.
        if (objects.empty()) continue;
        std::vector<unsigned int> stored;
        std::vector<EXP_expression*> offsets;
        for (int i = 0; i < static_cast<int>(objects.size()); ++i) {
            stored.push_back(FeatureBoundaryObject(objects[i], copy || mode == 1));
            // The selection can have grown since the offsets were last made. With three objects
            // and two offsets, the third object gets a new expression of "0.0" here.
            EXP_expression* offset = i < b->GetNumBoundaryOffset() ? b->GetNthBoundaryOffset(i) : nullptr;
            if (!offset) offset = NewExpression(partTag, "0.0", Exp::UNIT_LENGTH);
            if (copy) offset = CopyIntoElement(offset);
            // Offsets can be changed on the feature only while boundary adjustment is on;
            // FromParms carries the same flag back.
            EXP_set_enabled(offset, m_enableBoundaryAdjustment);
            usedOffsets.insert(offset);
            offsets.push_back(offset);
        }
        Ship::SteelInsulationBoundaryData* data = Ship::SteelInsulationBoundaryDataFactory::Create(
            static_cast<int>(stored.size()), stored.data(), offsets.data());
        insulation->SetNthBoundaryItem(region++, data);
    }
    // On an edit the builder often holds the feature's own expressions, so an old offset may be in
    // use again. It goes only if no new region took it and nothing else holds it.
    for (EXP_expression* e : oldOffsets)
        if (e && !usedOffsets.count(e) && OM::OM_ask_holders(OM_ask_object_tag(e)).empty())
            UPDATE_log_object_to_delete(OM_ask_object_tag(e));

    // Profiles.
    insulation->SetInsulateProfile(m_insulateProfile);
    EXP_expression* height = copy ? CopyIntoElement(m_insulationHeight) : m_insulationHeight;
    // Without insulated profiles the height has no effect, so it is locked; FromParms unlocks it
    // for editing.
    EXP_set_enabled(height, m_insulateProfile);
    insulation->SetInsulationHeight(height);
    insulation->SetDistanceTolerance(m_distanceTolerance);

    std::vector<tag_t> profiles;
    for (tag_t face : Ship::InsulationDetail::InsulationKernelFacesOf(m_steelFaces)) {
        // The set removes repeats within one face only. A profile that touches two faces is found
        // twice, so the search below compares the mapped tags across all faces and keeps the
        // first.
        std::set<tag_t> found;
        Ship::SHIP_INSULATION_UTILS_FindProfileBodiesAttachedOnPlateFace(face, m_thickenDirection,
                                                                         m_distanceTolerance, nullptr, found);
        for (tag_t body : found) {
            const tag_t mapped = copy || mode == 1 ? Ship::LinkIntoWorkPart(body) : body;
            if (mapped && std::find(profiles.begin(), profiles.end(), mapped) == profiles.end())
                profiles.push_back(mapped);
        }
    }
    insulation->SetNumProfileBodies(0);
    int k = 0;
    // The index moves on only when a body yields a reference, so the stored list has no gaps.
    for (tag_t body : profiles)
        if (BREF* ref = ObjectOf<BREF>(BREF_ask_bref_of_eidbody(body))) insulation->SetNthProfileBody(k++, ref);
}

// The way back from ToParms. The expressions are taken over, not copied, so the builder then works
// on those of the feature itself.
void SteelInsulationBuilder::FromParms(Ship::SteelInsulation* insulation) {
    if (!insulation) ERROR_raise(kInsulationBuilderSource, __LINE__, kNullInsulationParms, nullptr);
    CPD::ICPDUtils* cpd = Ship::CpdUtils(kInsulationBuilderSource);
    PART_part* part = ask_owning_part();
    OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
    if (SC_collector* faces = insulation->GetInsulationFace()) {
        // Under collaborative design the feature's collector belongs to the design element and is
        // mapped out of it first. If that gives nothing, the empty collector from InitCreate
        // stays.
        SC_collector* mine = cpd->IsCollaborativeModeActive()
                                 ? ObjectOf<SC_collector>(cpd->MapObjectOutOfElement(TagOf(faces)))
                                 : faces;
        if (mine) {
            SC_set_option(TagOf(mine), SC_OPTION_OTHER_PARTS_PASSIVE, true);
            SC_set_option(TagOf(mine), SC_OPTION_NON_MODELING_OWNER, true);
            SetSteelFaces(mine);
        }
    }
    if (EXP_expression* t = insulation->GetThickness()) {
        // ToParms may have locked the thickness because of the material row, and the height below
        // when profiles were off. Both are unlocked so that the builder can edit them.
        EXP_set_enabled(t, true);
        SetThickness(t);
    }
    SetThickenDirection(insulation->GetFlipThickenDirection());
    if (EXP_expression* h = insulation->GetInsulationHeight()) {
        EXP_set_enabled(h, true);
        SetInsulationHeight(h);
    }
    SetDistanceTolerance(insulation->GetDistanceTolerance());
    SetMaterialName(insulation->GetMaterialName());
    if (EXP_expression* d = insulation->GetMaterialDensity()) SetDensity(d);
    SetEnableBoundaryAdjustment(insulation->GetEnableBoundaryAdjustment());
    for (int i = 0; i < insulation->GetNumBoundaryItems(); ++i) {
        Ship::SteelInsulationBoundaryData* data = insulation->GetNthBoundaryItem(i);
        if (!data) continue;
        SteelInsulationBoundaryBuilder* b = CreateSteelInsulationBoundary();
        for (int k = 0; k < data->GetNumBoundaryObject(); ++k) {
            const tag_t object = SelectableBoundaryObject(data->GetNthBoundary(k));
            // An offset is remembered only for an object the selection accepted. This has to come
            // before CreateOffsetExpressions, which would otherwise find nothing for the object
            // and give it a new "0.0" in place of the stored offset.
            if (object && b->BoundaryObjects()->Add(object)) b->RememberOffset(object, data->GetNthBoundaryOffset(k));
        }
        b->CreateOffsetExpressions();
        m_boundaryList->Append(b->ask_tag());
    }
    SetInsulateProfile(insulation->GetInsulateProfile());
}

void SteelInsulationBuilder::ConvertFrecToBuilderData(FEATURE_RECORD* record) {
    // A null record and a record of some other feature are treated alike and raise; commit_feature
    // returns the same code for the second case instead of raising it.
    auto* insulation = record ? dynamic_cast<Ship::SteelInsulation*>(record->GetParms()) : nullptr;
    if (!insulation) ERROR_raise(kInsulationBuilderSource, __LINE__, kNotInsulationParms, nullptr);
    FromParms(insulation);
}

}  // namespace ShipJA
}  // namespace Vemo
