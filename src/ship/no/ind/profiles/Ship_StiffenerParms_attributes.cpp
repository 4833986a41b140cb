// What applying a stiffener leaves on its body: the plate or profile
// attributes that say what the body is made of, the roles of its faces with
// the attributes of the path and the sketch curves they came from, and the
// queries other features make of the body afterwards.
#include <string>
#include <vector>

#include "ship/no/ind/Ship_EndCutParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelFeatureSpreadsheetParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_StiffenerParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_StiffenerStock_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_feature_tree.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/mfgoutput/Ship_ManPrepUtils.h"
#include "ship/no/ind/profiles/Ship_StiffenerMaker.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/cformat.h"
#include "vemo/commit_services.h"
#include "vemo/face_label.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

// Stamps a built stiffener body, its faces and, in collaborative mode, its part with user
// attributes, and points the end cuts at the new end faces. ApplyFeature sets the order: body
// attributes, face attributes, deletion of the construction data that both of these read, then the
// end cuts when the body was re-created. Each stamping step clears earlier attributes of its own
// categories before it writes. The queries further down read the thickness and the mounting method
// back from the kernel side, not from these user attributes.
const char* const kPlateCategory = "Plate Attributes";
const char* const kProfileCategory = "Profile Attributes";
const char* const kObjectCategory = "Object Attributes";
const char* const kPathCategory = "Path Attributes";
const char* const kSketchCategory = "Sketch Attributes";
const char* const kKernelRole = "RAREVIRE/MK_TYPE";

// These two lists serve removal only. A title written by AddOrvoAttributesToPlateBody or
// AddOrvoAttributesToProfileBody has to stand in the matching list too, or it stays on the body
// when the section type changes.
const char* const kPlateTitles[] = {"VUZ_TYPE", "VUZ_MATERIAL", "VUZ_MATERIAL_GRADE", "VUZ_THICKNESS", "VUZ_SIZE"};
const char* const kProfileTitles[] = {"VUZ_TYPE",           "VUZ_PARAMETER", "VUZ_MATERIAL",
                                      "VUZ_MATERIAL_GRADE", "VUZ_SIZE",      "VUZ_THICKNESS"};

bool InCategory(const Attr::UserAttribute& a, const char* category) {
    return EqualIgnoringCase(a.category.str(), category);
}

// One string attribute; nothing for an empty title or value. A locked one
// is locked by this very write.
void WriteStiffenerAttribute(tag_t object, const char* category, const char* title, const std::string& value,
                             bool locked) {
    // A null part from CollaborativePartOf ends here, so callers write to body and part without
    // testing. An empty value leaves the attribute absent instead of blank.
    if (!object || !title || !*title || value.empty()) return;
    Attr::Value v{UString(value)};
    if (locked) {
        v.SetLocked(true);
        v.SetLockedNow();
    }
    Attr::SetUserAttribute(object, category, title, v);
}

// Removes the attribute of that title when it is of the category. The
// feature removes its own locked attributes: rewritten unlocked first, as the
// host lets only unlocked ones go.
void RemoveAttribute(tag_t object, const char* category, const char* title, Attr::Type type) {
    Attr::UserAttribute a;
    // The lookup goes by title and type alone; the category test after it keeps an attribute of
    // the same title in another category from being deleted.
    if (!object || !Attr::GetUserAttribute(object, title, type, &a) || !InCategory(a, category)) return;
    if (a.locked) {
        // The value and the attribute's own category are carried over, so this write changes
        // nothing but the lock.
        Attr::Value unlocked = a.value;
        unlocked.SetLocked(false);
        Attr::SetUserAttribute(object, a.category.utf8_str(), title, unlocked);
    }
    Attr::DeleteUserAttribute(object, title, type);
}

// Each attribute is removed with the type it has, whereas the title lists remove strings only.
void RemoveCategory(tag_t object, const char* category) {
    for (const Attr::UserAttribute& a : Attr::GetUserAttributes(object))
        if (InCategory(a, category)) RemoveAttribute(object, category, a.title.utf8_str(), a.value.GetType());
}

// The prototype of the body and its occurrences in every loaded assembly
// that shows the body's part.
std::vector<tag_t> PrototypeAndOccurrences(tag_t body) {
    // An occurrence is traced back to its prototype first, so either may be passed in. The
    // prototype heads the list and is alone in it when it has no owning part.
    const tag_t prototype = OCC_is_occurrence(body) ? OCC_ask_prototype(body) : body;
    std::vector<tag_t> out{prototype};
    PART_part* owner = PART_ask_part_of_object(prototype);
    if (!owner) return out;
    // If one loaded assembly holds the part twice and both part occurrences show the body, the
    // list ends up with three tags: the prototype and two occurrences.
    for (PART_part* assembly : PART_ask_loaded_parts())
        for (tag_t partOcc : OCC_ask_occs_of_part_in_assy(assembly, owner))
            if (tag_t occurrence = OCC_find_occurrence(partOcc, prototype)) out.push_back(occurrence);
    return out;
}

// The part whose attributes follow the body's in collaborative design;
// NULL_TAG otherwise.
tag_t CollaborativePartOf(tag_t body) {
    if (!Vemo::Ship::CpdUtils(__FILE__)->IsCollaborativeModeActive()) return NULL_TAG;
    PART_part* part = PART_ask_part_of_object(body);
    return part ? OM_ask_object_tag(part) : NULL_TAG;
}

}  // namespace

// --- body attributes -----------------------------------------------------------

void StiffenerParms::AddOrvoAttributesToBody(int qgBody) {
    // The argument is a kernel tag, while the attributes go on the host object that belongs to it;
    // without a host object nothing is removed or written.
    const tag_t body = qgBody ? TOPOL_ask_object_of_kernel(static_cast<tag_t>(qgBody)) : NULL_TAG;
    if (!body) return;
    // Both kinds are removed whatever the section is now, because the body may have been of the
    // other kind at the last apply. A change from Profile to Plate would otherwise leave profile
    // values beside the plate ones.
    RemoveAttributesFromProfileBody(body);
    RemoveAttributesFromPlateBody(body);
    // A missing stock takes the profile branch, which then writes VUZ_TYPE alone as there is no
    // spreadsheet to read. With a stock, each section type other than Profile counts as plate.
    if (m_stiffenerStock && m_stiffenerStock->GetSectionType() != JA_STIFFENER_STOCK_BUILDER_StockSectionType_Profile)
        AddOrvoAttributesToPlateBody(body);
    else
        AddOrvoAttributesToProfileBody(body);
}

// The pairs are collected first so that body and part receive the same values. Without a plate
// stock the list holds VUZ_TYPE alone.
void StiffenerParms::AddOrvoAttributesToPlateBody(tag_t body) {
    if (!body) return;
    PlateStock* plate = m_stiffenerStock ? m_stiffenerStock->GetPlateStockObject() : nullptr;
    std::vector<std::pair<const char*, std::string>> values;
    values.emplace_back("VUZ_TYPE", ManPrepUtils::AskDefaultTypeIdentifier(MANPPREP_Body_type_sheet).str());
    if (plate) {
        // The format gives six decimals, so a thickness of 12.5 is stored as 12.500000. Without a
        // thickness expression the text is empty, and VUZ_THICKNESS and VUZ_SIZE are both left
        // out.
        const std::string thickness =
            plate->GetThickness() ? FormatC("%lf", SHIP_UTILS_EvaluateExpressionRHS(plate->GetThickness())) : "";
        values.emplace_back("VUZ_MATERIAL", plate->GetMaterialName().str());
        values.emplace_back("VUZ_MATERIAL_GRADE", plate->GetMaterialGradeName().str());
        values.emplace_back("VUZ_THICKNESS", thickness);
        values.emplace_back("VUZ_SIZE", thickness);
    }
    const tag_t part = CollaborativePartOf(body);
    for (const auto& [title, value] : values) {
        // This compares pointers, not text: only the first pair matches itself, so VUZ_TYPE is
        // locked and the others stay editable. A new pair must therefore not be put in front of
        // it.
        const bool locked = title == values.front().first;
        WriteStiffenerAttribute(body, kPlateCategory, title, value, locked);
        WriteStiffenerAttribute(part, kPlateCategory, title, value, locked);
    }
}

void StiffenerParms::AddOrvoAttributesToProfileBody(tag_t body) {
    if (!body) return;
    const tag_t part = CollaborativePartOf(body);
    auto write = [&](const char* title, const std::string& value, bool locked) {
        WriteStiffenerAttribute(body, kProfileCategory, title, value, locked);
        WriteStiffenerAttribute(part, kProfileCategory, title, value, locked);
    };
    write("VUZ_TYPE", ManPrepUtils::AskDefaultTypeIdentifier(MANPPREP_Body_type_profile).str(), true);

    const tag_t sheet = m_stiffenerStock ? m_stiffenerStock->GetSpreadsheetSketchFeature() : NULL_TAG;
    FEATURE_RECORD* sheetRecord = sheet ? FREC_ask_frec_of_object(sheet) : nullptr;
    FEATURE_PARMS* sheetParms = sheetRecord ? sheetRecord->GetParms() : nullptr;
    // The remaining values come from the spreadsheet feature. A stock without one, or one whose
    // parameters are of another class, leaves the body with VUZ_TYPE only. The class test is also
    // what permits the cast below.
    if (!sheetParms || !OM::IsSubClass(sheetParms->GetClassId(), SteelFeatureSpreadsheetParmsClassId)) return;
    auto* spreadsheet = static_cast<SteelFeatureSpreadsheetParms*>(sheetParms);

    write("VUZ_PARAMETER", spreadsheet->GetSectionType().str(), false);
    std::vector<UString> names, values;
    spreadsheet->ReadSpreadsheetProperties(&names, &values);
    std::vector<std::string> kernelNames, kernelValues;
    // The two lists run in parallel, so values[i] belongs to names[i]. Every property goes into
    // the kernel lists, while Material, Grade and Size, in any letter case, also become profile
    // attributes: a Size of 200x10 is written as VUZ_SIZE and also kept under its own name.
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string name = names[i].str(), value = values[i].str();
        kernelNames.push_back(name);
        kernelValues.push_back(value);
        if (EqualIgnoringCase(name, "Material"))
            write("VUZ_MATERIAL", value, false);
        else if (EqualIgnoringCase(name, "Grade"))
            write("VUZ_MATERIAL_GRADE", value, false);
        else if (EqualIgnoringCase(name, "Size"))
            write("VUZ_SIZE", value, false);
    }
    StiffenerMaker::AddStiffenerQgSpreadSheetParameterAttrs(SOLID_ask_kernel_body(body), kernelNames, kernelValues);
    double thickness = 0;
    // The thickness is read from the construction data on the faces, so this has to run before
    // ApplyFeature calls DeleteStiffenerQgAttrs. When no face carries one, VUZ_THICKNESS is not
    // written.
    if (GetThicknessFromStiffenerBody(body, &thickness)) write("VUZ_THICKNESS", FormatC("%lf", thickness), false);

    std::vector<SteelSpreadsheetData*> objectAttributes;
    spreadsheet->GetSpreadsheetObjectAttributes(objectAttributes);
    // Object attributes go on the prototype and its occurrences, unlike the profile attributes
    // above, which go on the body and its part. RemoveAttributesFromProfileBody clears the same
    // set of targets.
    const std::vector<tag_t> targets = PrototypeAndOccurrences(body);
    for (SteelSpreadsheetData* d : objectAttributes)
        for (tag_t target : targets)
            WriteStiffenerAttribute(target, kObjectCategory, d->GetPropertyName().utf8_str(),
                                    d->GetPropertyValue().str(), false);
}

// False means a null body; true does not tell whether there was anything to remove.
bool StiffenerParms::RemoveAttributesFromPlateBody(tag_t body) {
    if (!body) return false;
    const tag_t part = CollaborativePartOf(body);
    for (const char* title : kPlateTitles) {
        RemoveAttribute(body, kPlateCategory, title, Attr::TYPE_STRING);
        if (part) RemoveAttribute(part, kPlateCategory, title, Attr::TYPE_STRING);
    }
    return true;
}

bool StiffenerParms::RemoveAttributesFromProfileBody(tag_t body) {
    if (!body) return false;
    const tag_t part = CollaborativePartOf(body);
    for (const char* title : kProfileTitles) {
        RemoveAttribute(body, kProfileCategory, title, Attr::TYPE_STRING);
        if (part) RemoveAttribute(part, kProfileCategory, title, Attr::TYPE_STRING);
    }
    // The titles in this category come from the spreadsheet and can't be listed beforehand, so the
    // category is cleared as a whole, whoever wrote the attributes in it.
    for (tag_t target : PrototypeAndOccurrences(body)) RemoveCategory(target, kObjectCategory);
    return true;
}

// --- face attributes -------------------------------------------------------------

bool StiffenerParms::CopyAttributesToFace(tag_t source, const UString& category, tag_t target) {
    if (!source || !target) return false;
    // Titles and values are kept, but the source's categories are replaced by the given one, which
    // is how RemoveOrvoAttributesFromOrvoFace finds the copies again.
    for (const Attr::UserAttribute& a : Attr::GetUserAttributes(source))
        Attr::SetUserAttribute(target, category.utf8_str(), a.title.utf8_str(), a.value);
    return true;
}

void StiffenerParms::RemoveOrvoAttributesFromOrvoFace(tag_t face) {
    if (!face) return;
    RemoveCategory(face, kPathCategory);
    RemoveCategory(face, kSketchCategory);
}

void StiffenerParms::RemoveOrvoAttributesFromFaces(int qgBody) {
    // A face without a host object gives a null tag, which the callee ignores.
    for (tag_t face : Kernel::BodyFaces(static_cast<tag_t>(qgBody)))
        RemoveOrvoAttributesFromOrvoFace(TOPOL_ask_object_of_kernel(face));
}

void StiffenerParms::AddOrvoAttributesToFaces(int qgBody) {
    if (!qgBody) return;
    // The old copies go first, so that an attribute deleted from the path or a sketch curve since
    // the last apply also disappears from the face.
    RemoveOrvoAttributesFromFaces(qgBody);
    const tag_t path = GetPathGeometry();
    // With a datum plane as path the faces still get their roles, but no path attributes are
    // copied.
    const bool pathIsDatum = OBJ_ask_type(path) == OBJ_TYPE_DATUM_PLANE;
    for (tag_t face : Kernel::BodyFaces(static_cast<tag_t>(qgBody))) {
        const tag_t host = TOPOL_ask_object_of_kernel(face);
        if (!host) continue;
        // The role string belongs to this code once returned: it is copied and then released with
        // SM_free before the value is used.
        if (char* role = SHIP_UTILS_get_qg_attr_value(face, kKernelRole, 0)) {
            const std::string value = role;
            SM_free(role);
            SHIP_UTILS_SetAttributeValue(host, "MK_TYPE", UString(value));
            if (value == "BASELINE" && !pathIsDatum) CopyAttributesToFace(path, UString(kPathCategory), host);
        }
        // The attribute holds the tag of the sketch curve as an integer; zero means that the face
        // came from no curve.
        int curve = 0;
        if (StiffenerMaker::GetStiffenerQgAttr(face, StiffenerMaker::kSketchCurve, curve) && curve)
            CopyAttributesToFace(static_cast<tag_t>(curve), UString(kSketchCategory), host);
    }
}

// --- applying the feature -----------------------------------------------------------

int StiffenerParms::ApplyFeature(const FEATURE_RECORD* record, int mode, int b, int c, OM::Set* set) {
    if (!record) return 0;
    FEATURE_RECORD* r = const_cast<FEATURE_RECORD*>(record);
    SHIP_UTILS_process_bulletin_board(r);
    const tag_t body = FREC_ask_kernel_body(record);
    if (body) {
        AddOrvoAttributesToBody(static_cast<int>(body));
        // The faces' roles and sketch curves are read before the maker's
        // construction data goes.
        AddOrvoAttributesToFaces(static_cast<int>(body));
        StiffenerMaker::DeleteStiffenerQgAttrs(body);
    }
    // A body built anew has new end faces for the end cuts on it.
    if (mode == FREC_BUILD_PHASE_RECREATE) EditEndCutReferences();
    // The base class runs last, also for a record without a body, and its code is the result.
    return FeatureParms::ApplyFeature(record, mode, b, c, set);
}

void StiffenerParms::ImplementProcessBodyInformationNoUpdate(PART_part* part, tag_t body) {
    if (!body) return;
    // An existing VUZ_NAME is kept; the default type identifier fills it in only when it is
    // absent.
    if (!Attr::HasUserAttribute(body, "VUZ_NAME", Attr::TYPE_STRING))
        SHIP_UTILS_SetAttributeValue(body, "VUZ_NAME", ManPrepUtils::AskDefaultTypeIdentifier(MANPPREP_Body_type_profile));
    ManPrepUtils::AssignFeatureBodyManPrepAttributes(part, body, MANPPREP_Body_type_profile);
}

// --- queries ---------------------------------------------------------------------------

bool StiffenerParms::GetThicknessFromStiffenerBody(tag_t body, double* thickness) {
    const tag_t kernel = body ? SOLID_ask_kernel_body(body) : NULL_TAG;
    if (!kernel) return false;
    // The first molding-line or opposing molding-line face with a thickness decides. One without a
    // thickness is passed over and the search goes on.
    for (tag_t face : Kernel::BodyFaces(kernel)) {
        int role = 0;
        double t = 0;
        if (!StiffenerMaker::GetStiffenerQgAttr(face, StiffenerMaker::kSectionRole, role)) continue;
        if (role != StiffenerMaker::kMoldingLine && role != StiffenerMaker::kOpposingMoldingLine) continue;
        if (!StiffenerMaker::GetStiffenerQgThicknessAttr(face, t)) continue;
        // A null pointer turns the call into a plain test for a recorded thickness.
        if (thickness) *thickness = t;
        return true;
    }
    return false;
}

bool StiffenerParms::ReadMountingMethodAttribute(const FEATURE_RECORD* record,
                                                 JA_STIFFENER_BUILDER_MountingMethods* method) {
    // NoOffset is stored before the lookup, so the caller has a defined value even when the result
    // is false.
    if (method) *method = JA_STIFFENER_BUILDER_MountingMethods_NoOffset;
    const tag_t body = record ? FREC_ask_kernel_body(record) : NULL_TAG;
    int value = 0;
    if (!StiffenerMaker::GetMountingMethodAttr(body, value)) return false;
    if (method) *method = static_cast<JA_STIFFENER_BUILDER_MountingMethods>(value);
    return true;
}

// --- the end cuts on the stiffener's ends --------------------------------------------

// A stiffener built anew has new end faces: each end cut placed on one of
// them is pointed at the face now carrying the end's label and at its edge
// on the base line, so that it cuts the new end.
void StiffenerParms::EditEndCutReferences() {
    const FEATURE_RECORD* record = AskOwningRecord();
    const tag_t body = record ? FREC_ask_kernel_body(record) : NULL_TAG;
    if (!body) return;
    // The start end cut belongs to label 1 and the one at the far end to label 2. Each is handled
    // by itself, so a missing one does not hold up the other.
    const std::pair<int, tag_t> ends[] = {{1, GetStartEndCutSlave()}, {2, GetEndEndCutSlave()}};
    for (const auto& [label, slave] : ends) {
        FEATURE_RECORD* cut = slave ? FREC_ask_frec_of_object(slave) : nullptr;
        EndCutParms* parms = cut && cut->GetParms() && OM::IsSubClass(cut->GetParms()->GetClassId(), EndCutParmsClassId)
                                 ? static_cast<EndCutParms*>(cut->GetParms())
                                 : nullptr;
        if (!parms) continue;
        const std::vector<tag_t> labelled = FREF_ask_faces_of_record_label(body, record, label);
        if (labelled.empty()) continue;
        const tag_t end = labelled.front();
        // The first neighbour on the base line that meets the end along an
        // edge gives the end cut's edge.
        tag_t edge = NULL_TAG;
        for (tag_t endEdge : Kernel::FaceEdges(end)) {
            for (tag_t neighbour : Kernel::EdgeFaces(endEdge)) {
                // The end face is itself among the faces of its edges and has to be skipped. Once
                // an edge is found, the remaining neighbours are passed over as well.
                if (edge || neighbour == end) continue;
                const tag_t host = TOPOL_ask_object_of_kernel(neighbour);
                // MK_TYPE is written by AddOrvoAttributesToFaces, so ApplyFeature has to stamp the
                // faces before it calls this method; without the role no edge is found and the end
                // cut stays as it was.
                if (!host || !SHIP_UTILS_HasAttributeValue(host, "MK_TYPE", "BASELINE", true)) continue;
                // The two faces may meet along several edges; the first common one is used, which
                // need not be endEdge.
                const std::vector<tag_t> common = Kernel::CommonEdges(end, neighbour);
                if (!common.empty()) edge = common.front();
            }
            if (edge) break;
        }
        if (!edge) continue;
        const tag_t faceRef = MOD_UI_ask_fref_of_disp_entity(TOPOL_ask_object_of_kernel(end));
        const tag_t edgeRef = MOD_UI_ask_ref_of_disp_entity(TOPOL_ask_object_of_kernel(edge));
        // Both references are obtained before either is set, so an end cut does not get a new face
        // together with its old edge.
        if (!faceRef || !edgeRef) continue;
        parms->SetPlacementFace(static_cast<FACE_REFERENCE*>(TAG_ask_pointer_of_tag(faceRef)));
        parms->SetPlacementEdge(static_cast<EDGE_REFERENCE*>(TAG_ask_pointer_of_tag(edgeRef)));
    }
}

}  // namespace Ship
}  // namespace Vemo
