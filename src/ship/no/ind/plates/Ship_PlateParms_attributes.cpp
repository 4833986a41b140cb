// The attributes of a plate after its update: what the body is, its
// material, thickness, area, volume, centre of gravity and mass; which faces
// and edges are the moulding line and its opposite; which edges are common
// edges for welding; and the characteristics boundary curves hand on to the
// edges they made. The kernel body gets the plate information that
// stiffeners placed on the plate read.
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_PlateParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "ship/no/ind/mfgoutput/Ship_ManPrepUtils.h"
#include "ship/no/ind/plates/Ship_PlateUtil_internal.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/cformat.h"
#include "vemo/commit_services.h"
#include "vemo/debug.h"
#include "vemo/diagnostic.h"
#include "vemo/exp.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/ship_plate_info.h"
#include "vemo/sm.h"
#include "vemo/text.h"
#include "vemo/update.h"
#include "vemo/weld.h"

namespace Vemo {
namespace Ship {

namespace {

const char* const kPlateAttributeCategory = "Plate Attributes";
// The kernel attribute on a new plate's faces that holds the side as an integer: 0 for the
// moulding line, 1 for its opposite. SetAttrMoldingline reads and then removes it.
const char* const kMoldFaceAttr = "QG_MOLD_FACE_ATTR";
const int kThicknessMismatch = 3685219;
// These two strings are the "MK_TYPE" values by which PlateChamferUtil_IsMoldFace knows a mould
// face, so changing the spelling here would stop the chamfers from recognising plates.
const char* const kMouldingLine = "MOLDINGLINE";
const char* const kOpposingMouldingLine = "OPPOSINGMOLDINGLINE";

// One plate attribute: a string in the plate category, replacing one of the
// same title; nothing for an empty title or value.
void WritePlateAttribute(tag_t object, const char* title, const std::string& value, bool locked) {
    // An empty value returns before anything is written, so an attribute already on the object
    // stays as it is.
    if (!object || !title || !*title || value.empty()) return;
    Attr::Value v{UString(value)};
    v.SetLocked(locked);
    if (locked) v.SetLockedNow();
    Attr::SetUserAttribute(object, kPlateAttributeCategory, title, v);
}

// The number of deleted attributes is required by the call but not used.
void DeleteAttribs(tag_t entity, tag_t attdef) {
    int deleted = 0;
    QG_ENTITY_delete_attribs(entity, attdef, &deleted);
}

// The heading is itself a format string and must hold one integer conversion, which takes the
// object's tag.
void LogUserAttributes(const char* heading, tag_t object) {
    ERROR_lprintf(heading, object);
    for (const Attr::UserAttribute& a : Attr::GetUserAttributes(object)) {
        std::string value;
        switch (a.value.GetType()) {
            case Attr::TYPE_INTEGER: value = FormatC("%d", a.value.GetInteger()); break;
            case Attr::TYPE_REAL: value = FormatC("%lf", a.value.GetReal()); break;
            case Attr::TYPE_BOOLEAN: value = a.value.GetLogical() ? "true" : "false"; break;
            // Types without a case of their own are read as strings.
            default: value = a.value.GetString().str();
        }
        ERROR_lprintf("  %s (%d) = %s\n", a.title.utf8_str(), static_cast<int>(a.value.GetType()), value.c_str());
    }
}

// Null for a null record, a record without parameters and a record of another feature class. The
// class check is what permits the static cast.
const PlateParms* PlateParmsOf(const FEATURE_RECORD* record) {
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p && OM::IsSubClass(p->GetClassId(), PlateParmsClassId) ? static_cast<const PlateParms*>(p) : nullptr;
}

}  // namespace

void PlateParms::PostFeatureUpdate() {
    // The part is stamped along with the body only while collaborative mode is active.
    AssignAttribute(AskOwningRecord(), Vemo::Ship::CpdUtils(__FILE__)->IsCollaborativeModeActive());
}

// Runs the stamping steps on the finished body, then compares thicknesses for an adopted plate.
// The body steps come before the suppression test, so a suppressed record that still answers a
// body is stamped too.
void PlateParms::AssignAttribute(const FEATURE_RECORD* record, bool alsoPart) {
    const PlateParms* plate = PlateParmsOf(record);
    if (!plate) return;
    // A plate builds one body.
    const tag_t body = FREC_ask_body(record);
    if (body) {
        plate->SetAttrBodyAndPart(body, alsoPart);
        plate->SetAttrMoldingline(body);
        if (tag_t kernel = TOPOL_ask_kernel_entity(body)) {
            // The edge list is read once and serves both passes. Each pass looks up its own
            // attribute definition and removes only that one, so neither takes the other's marks.
            std::vector<tag_t> edges = Kernel::BodyEdges(kernel);
            if (plate->m_plateType == JA_PLATE_BUILDER_types_Create) {
                plate->SetAttrCommonEdgeForWeldProcess(static_cast<int>(edges.size()), edges.data());
                plate->SetAttrCurveBoundaryToEdge(static_cast<int>(edges.size()), edges.data());
            }
        }
    }
    if (FREC_is_suppressed(record)) return;
    // A created plate gets its thickness from the stock, so only an adopted body is measured
    // against it.
    if (plate->m_plateType == JA_PLATE_BUILDER_types_Create || !plate->m_adoptionBody) return;
    const std::vector<double> measured = plate->AdoptedBodyThickness();
    if (measured.empty()) return;
    const double stock = plate->StockThickness();
    // Only the first measured value is compared, and a difference equal to the tolerance still
    // passes. With a tolerance of 0.01 and a stock of 12, a body of 12.005 is accepted and one of
    // 12.05 draws the warning.
    if (std::fabs(measured[0] - stock) <= plate->m_distanceTolerance) return;
    const std::string text =
        FormatC(TEXT_translate("The stock thickness %lf does not match the body thickness %lf."), stock, measured[0]);
    // Logging changes the record, hence the cast from const. The mismatch is a warning, so the
    // attributes written above stand.
    FREC_log_diagnostic(const_cast<FEATURE_RECORD*>(record), kThicknessMismatch, text.c_str(),
                        Diagnostic::TYPE_WARNING);
}

// Collects all titles and values first, so that body and part receive the same strings from one
// calculation.
void PlateParms::SetAttrBodyAndPart(tag_t body, bool alsoPart) const {
    if (!body) return;
    double volume = 0, area = 0, centre[3] = {0, 0, 0};
    PlateUtil_AskPlateBodyProperties(body, &volume, &area, centre);
    std::vector<std::pair<const char*, std::string>> values;
    // This entry must stay first: the writing loops lock the entry whose title is that of
    // values[0].
    values.emplace_back("VUZ_TYPE", ManPrepUtils::AskDefaultTypeIdentifier(MANPPREP_Body_type_sheet).str());
    // The format gives six decimals, so 12.5 is stored as "12.500000".
    const std::string thickness = FormatC("%lf", StockThickness());
    std::string material, grade, density;
    double densityValue = 0;
    if (m_plateStock) {
        material = m_plateStock->GetMaterialName().str();
        grade = m_plateStock->GetMaterialGradeName().str();
        if (EXP_expression* d = m_plateStock->GetMassDensity()) {
            // The density attribute carries the expression's right-hand side as typed, which may
            // be a formula, while the mass is worked out from its evaluated value.
            const char* rhs = EXP_ask_rhs(d);
            density = rhs ? rhs : "";
            densityValue = EXP_ask_value_of_exp(d);
        }
    }
    values.emplace_back("VUZ_MATERIAL", material);
    values.emplace_back("VUZ_MATERIAL_GRADE", grade);
    values.emplace_back("VUZ_MATERIAL_DENSITY", density);
    values.emplace_back("VUZ_THICKNESS", thickness);
    values.emplace_back("VUZ_SIZE", thickness);
    values.emplace_back("VUZ_AREA", FormatC("%lf", area));
    values.emplace_back("VUZ_VOLUME", FormatC("%lf", volume));
    values.emplace_back("VUZ_COG", FormatC("%lf,%lf,%lf", centre[0], centre[1], centre[2]));
    // Without a stock or a density expression the factor is 0 and the mass is written as
    // "0.000000", whereas the empty material strings are skipped. A density of 0.5 and a volume of
    // 30 give "15.000000".
    values.emplace_back("VUZ_MASS", FormatC("%lf", densityValue * volume));
    // The comparison is between pointers, not text. It holds for the first entry alone, so only
    // "VUZ_TYPE" is locked.
    for (const auto& [title, value] : values) WritePlateAttribute(body, title, value, title == values[0].first);
    if (!alsoPart) return;
    PART_part* part = PART_ask_part_of_object(body);
    if (!part) return;
    for (const auto& [title, value] : values)
        WritePlateAttribute(OM_ask_object_tag(part), title, value, title == values[0].first);
}

// Finds the two mould sides in one of two ways: an adopted plate starts from the faces the user
// picked, a created one from the side numbers left on its kernel faces. Only the created plate has
// its edges marked as well.
void PlateParms::SetAttrMoldingline(tag_t body) const {
    if (!body) return;
    const tag_t kernel = TOPOL_ask_kernel_entity(body);
    if (!kernel) return;
    const std::string thickness = FormatC("%lf", StockThickness());
    // The role is locked in both cases. The caller decides about the thickness and size, which are
    // locked on adopted plates and open on created ones.
    auto markFace = [&](tag_t face, const char* role, bool locked) {
        WritePlateAttribute(face, "MK_TYPE", role, true);
        WritePlateAttribute(face, "VUZ_THICKNESS", thickness, locked);
        WritePlateAttribute(face, "VUZ_SIZE", thickness, locked);
    };

    if (m_plateType != JA_PLATE_BUILDER_types_Create) {
        if (!m_adoptionBodiesMoldFace) return;
        std::set<tag_t> picked;
        // Collector members that do not resolve to a face are dropped, and the set removes
        // duplicates.
        for (tag_t member : PlateUtil_GetObjectVectorFromSc(OM_ask_object_tag(m_adoptionBodiesMoldFace)))
            if (tag_t face = FACEREF_ask_face(member)) picked.insert(face);
        // The picked faces are first mapped to faces of this body, since the attributes belong on
        // the plate's own faces; the opposing faces are then derived from that mapped set.
        const std::set<tag_t> mould = PlateUtil_AskMappedFacesFromBody(picked, body);
        for (tag_t face : mould) markFace(face, kMouldingLine, true);
        for (tag_t face : PlateUtil_AskOpposingFace(mould)) markFace(face, kOpposingMouldingLine, true);
        return;
    }

    const tag_t attdef = PlateDetail::FindAttdef(kMoldFaceAttr);
    if (!attdef) return;
    std::set<tag_t> mould, opposing, others;
    for (tag_t face : Kernel::BodyFaces(kernel)) {
        const tag_t host = TOPOL_ask_object_of_kernel(face);
        if (!host) continue;
        // A face without the attribute, or with one that holds no integer,
        // marks no side: it counts with the others.
        int side = -1;
        PlateDetail::AskFirstAttribInt(face, attdef, &side);
        if (side == 0) {
            markFace(host, kMouldingLine, false);
            mould.insert(host);
        } else if (side == 1) {
            markFace(host, kOpposingMouldingLine, false);
            opposing.insert(host);
        } else {
            others.insert(host);
        }
        // The side number is used up once it is on the host face. A second run over the same
        // kernel body finds no sides and leaves the marks of the first in place.
        DeleteAttribs(face, attdef);
    }
    // Edges are classed by the sets filled above, so this loop has to follow the whole face loop.
    for (tag_t edge : Kernel::BodyEdges(kernel)) {
        std::vector<tag_t> faces = Kernel::EdgeFaces(edge);
        // An edge that does not have exactly two faces has no pair to compare and is left
        // unmarked.
        if (faces.size() != 2) continue;
        const tag_t f1 = TOPOL_ask_object_of_kernel(faces[0]), f2 = TOPOL_ask_object_of_kernel(faces[1]);
        // True when one face lies on the given side and the other is a side face. An edge between
        // two mould faces, or between a mould face and an opposing one, therefore gets no mark.
        // Faces without a host object are in none of the sets, so their edges fail the test too.
        auto between = [&](const std::set<tag_t>& side) {
            return (side.count(f1) && others.count(f2)) || (side.count(f2) && others.count(f1));
        };
        const tag_t hostEdge = TOPOL_ask_object_of_kernel(edge);
        if (between(mould))
            WritePlateAttribute(hostEdge, "MK_TYPE", kMouldingLine, true);
        else if (between(opposing))
            WritePlateAttribute(hostEdge, "MK_TYPE", kOpposingMouldingLine, true);
    }
}

// Moves the common-edge number from each kernel edge to its host edge, unchanged, with 0 written
// like any other value. Edges without the attribute get no host attribute.
void PlateParms::SetAttrCommonEdgeForWeldProcess(int count, const tag_t* edges) const {
    const tag_t attdef = PlateDetail::FindAttdef(PlateUtil_CommonEdgeAttr);
    if (count < 1 || !attdef) return;
    for (int i = 0; i < count; ++i) {
        int common = 0;
        if (PlateDetail::AskFirstAttribInt(edges[i], attdef, &common))
            if (tag_t host = TOPOL_ask_object_of_kernel(edges[i]))
                Attr::SetUserAttribute(host, kPlateAttributeCategory, "VUZ_COMMON_EDGE", Attr::Value(common));
        // Runs for every edge, including those without a host edge, so no mark of this kind
        // remains on the kernel body.
        DeleteAttribs(edges[i], attdef);
    }
}

// Each marked kernel edge holds the tag of the curve that made it, stored as an integer. The tag
// is resolved to a source object, whose weld characteristics are copied to the host edge.
void PlateParms::SetAttrCurveBoundaryToEdge(int count, const tag_t* edges) const {
    const tag_t attdef = PlateDetail::FindAttdef(PlateUtil_ImprintEdgeAttr);
    if (count < 1 || !attdef) return;
    auto* manager =
        static_cast<JAM::WeldManager_Interface*>(JAM::ClassInitializer::GetUnjournalledInterface("Weld.WeldManager"));
    auto* characteristics = static_cast<JAM::CharacteristicsBuilder_Interface*>(
        JAM::ClassInitializer::GetUnjournalledInterface("Weld.CharacteristicsBuilder"));
    PART_part* work = CONTEXT_ask_work_part();
    // One builder serves all edges. If the manager or the work part is missing it stays null; the
    // loop then copies nothing but still clears the kernel marks.
    const tag_t builder = manager && work ? manager->CreateCharacteristicsBuilder(
                                                OM_ask_object_tag(work), NULL_TAG, WELD_CHARACTERISTICS_USER_ATTRIBUTES)
                                          : NULL_TAG;
    // Needs both a check level above zero and this token switched on.
    const bool logging =
        RDEBUG_ask_check_level() > 0 && RDEBUG_is_token_on("Ship::PlateParms::SetAttrCurveBoundaryToEdge");
    for (int i = 0; i < count; ++i) {
        int curve = 0;
        if (PlateDetail::AskFirstAttribInt(edges[i], attdef, &curve)) {
            tag_t source = NULL_TAG;
            const tag_t edge = TOPOL_ask_object_of_kernel(edges[i]);
            if (PlateUtil_IsCurveEdgeEntity(static_cast<tag_t>(curve), &source) && source && edge && builder &&
                characteristics) {
                // The comparison below works on the edge and source set here, so both must be set
                // anew for each edge before it is asked.
                characteristics->SetEditObjects(builder, 1, &edge);
                characteristics->SetSourceObject(builder, source);
                // Copies only when edge and source differ, which leaves an edge that already
                // matches untouched.
                if (!characteristics->AreCharacteristicsEqual(builder, WELD_CHARACTERISTICS_USER_ATTRIBUTES)) {
                    characteristics->SetDestinationObjects(builder, 1, &edge);
                    characteristics->CopyCharacteristics(builder, WELD_CHARACTERISTICS_USER_ATTRIBUTES);
                }
                // The attributes of both objects are logged whether or not a copy was needed.
                if (logging) {
                    LogUserAttributes(
                        "SetAttrCurveBoundaryToEdge copy attribute from Source Entity: %d, with attributes: \n",
                        source);
                    LogUserAttributes("SetAttrCurveBoundaryToEdge copy attribute to Edge Entity: %d, with attributes: \n",
                                      edge);
                }
            }
        }
        DeleteAttribs(edges[i], attdef);
    }
    // The builder is only a helper for this pass and is handed to the update for deletion after
    // the last edge.
    if (builder) UPDATE_log_object_to_delete(builder);
}

// Without a stock, the material and grade are passed as empty strings rather than the call being
// left out.
void PlateParms::AssignQGAttribute(tag_t kernelBody) const {
    if (!kernelBody) return;
    const std::string material = m_plateStock ? m_plateStock->GetMaterialName().str() : std::string();
    const std::string grade = m_plateStock ? m_plateStock->GetMaterialGradeName().str() : std::string();
    // What the body carries is a convenience for later features; a body the
    // host cannot stamp keeps the plate as it is.
    set_ship_plate_info_qg_body(kernelBody, material.c_str(), grade.c_str(), StockThickness());
}

}  // namespace Ship
}  // namespace Vemo
