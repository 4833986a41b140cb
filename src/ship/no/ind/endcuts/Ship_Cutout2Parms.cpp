// The cutout feature: where its library sketch goes on the plate face, how
// each update re-aims and re-limits the slave extrusion that cuts the
// plate, what the feature depends on, and the manufacturing texts on the
// faces of the cut.
#include "ship/no/ind/Ship_Cutout2Parms_SchemaRegistrant.h"

#include <cmath>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_SteelFeatureSpreadsheetParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_customer_defaults.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/core/ship_utils_placement.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/core/ship_utils_weld_cut.h"
#include "ship/no/ind/endcuts/ship_cutout_placement.h"
#include "ship/no/ind/steel/ship_steel_parents.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/cformat.h"
#include "vemo/curve_eval.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/extrude.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om_set.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

// Keeps a cutout's slave extrusion in step with its library sketch. The two slaves are not stored
// in fields: they are looked up by category on the owning record, and a category with none or
// several counts as missing. CreateBody lets TranslateSketch move the sketch into the extrusion's
// section, then writes direction and limits and marks the extrusion out of date. AssignAttributes
// builds the texts from the spreadsheet slave and the placement values; it runs at the end of
// CreateBody and again from ImplementPostUpdate.
const char* const kCutout2ParmsSource = "src/ship/no/ind/Ship_Cutout2Parms";
// Below this size an offset or angle counts as zero when AssignAttributes decides whether the
// texts need the placement values: 1e-11 is zero, 0.001 is not.
const double kCutout2Zero = 1e-10;
// An expression that was not set reads as 0.0, so the texts treat it like an offset of zero.
double Cutout2ValueOf(const EXP_expression* e) { return e ? SHIP_UTILS_EvaluateExpressionRHS(e) : 0.0; }

// The one slave of the category; null for none or several.
FEATURE_RECORD* OneSlave(const FEATURE_RECORD* record, int category) {
    if (!record) return nullptr;
    std::vector<FEATURE_RECORD*> slaves = FREC_ask_slave_features_of_category(record, category);
    return slaves.size() == 1 ? slaves[0] : nullptr;
}

}  // namespace

char* Cutout2Parms::ask_journal_class_name() const { return SM_string_copy(kJournalClassName); }

// The prefix comes from a customer default, unlike the fixed "Cutout" of GetName; AssignAttributes
// writes the same default as VUZ_TYPE. The copy is needed because the string returned by
// CustomerDefault ends with this statement.
char* Cutout2Parms::ask_name_prefix() const {
    return SM_string_copy(CustomerDefault("PMAN_Ship_Feature_Identifier_Cutout").c_str());
}

// --- references ------------------------------------------------------------------------

tag_t Cutout2Parms::GetTargetFace() const { return CutoutTargetFace(m_targetFace); }
// The source name is handed along so that an error raised for the face can tell where it came
// from.
void Cutout2Parms::SetTargetFace(tag_t face) { SetTargetFref(CutoutFaceReference(face, kCutout2ParmsSource)); }

tag_t Cutout2Parms::GetLine1() const { return CutoutCurrentLine(m_line1); }
tag_t Cutout2Parms::GetLine2() const { return CutoutCurrentLine(m_line2); }
void Cutout2Parms::SetLine1(tag_t line) { SetLine1Ref(CutoutStoredLine(line)); }
void Cutout2Parms::SetLine2(tag_t line) { SetLine2Ref(CutoutStoredLine(line)); }

SteelFeatureSpreadsheetParms* Cutout2Parms::GetSlaveSpreadsheet() const {
    FEATURE_RECORD* slave = OneSlave(AskOwningRecord(), FREC_SLAVE_CATEGORY_DATA);
    FEATURE_PARMS* p = slave ? slave->GetParms() : nullptr;
    // The slave category does not settle the class of the parameters, so the class id is tested
    // before the static cast. Subclasses pass as well.
    return p && OM::IsSubClass(p->GetClassId(), SteelFeatureSpreadsheetParmsClassId)
               ? static_cast<SteelFeatureSpreadsheetParms*>(p)
               : nullptr;
}

// Null as soon as one link is missing: no single data slave, parameters of another class, or a
// spreadsheet feature without a sketch.
tag_t Cutout2Parms::GetSlaveSketch() const {
    SteelFeatureSpreadsheetParms* sheet = GetSlaveSpreadsheet();
    return sheet ? sheet->GetSketchTag() : NULL_TAG;
}

FEATURE_RECORD* Cutout2Parms::GetSlaveExtrudeFrec() const {
    FEATURE_RECORD* slave = OneSlave(AskOwningRecord(), FREC_SLAVE_CATEGORY_MODELLING);
    // A single modelling slave that is no extrusion is refused too, which is why CreateBody can
    // use the extrusion's parameters without testing them again.
    return slave && EXTRUDE_ask_parms(slave) ? slave : nullptr;
}

tag_t Cutout2Parms::GetSlaveExtrude() const {
    FEATURE_RECORD* slave = GetSlaveExtrudeFrec();
    return slave ? OM_ask_object_tag(slave) : NULL_TAG;
}

// --- placement -------------------------------------------------------------------------

Math::Vector3 Cutout2Parms::TranslateSketch(double* depth, double* offset, tag_t* targetBody, tag_t section) {
    // The getters are used here, not the fields, so the placement gets the current face and lines.
    // The coordinate system, the offsets and the reverse flags go in as stored.
    const CutoutPlacement placement = CutoutPlacementOf(GetTargetFace(), m_coordSystem, GetLine1(), GetLine2(),
                                                        m_linearOffset1, m_reverseDirection1, m_linearOffset2,
                                                        m_reverseDirection2, m_angularDimension);
    return CutoutPlaceSketch(placement, GetSlaveSketch(), false, section, depth, offset, targetBody);
}

bool Cutout2Parms::IsPlacementValid() const {
    return CutoutPlacementIsValid(GetTargetFace(), m_coordSystem, GetLine1(), GetLine2());
}

// Without a slave extrusion nothing is done, not even the texts. With an invalid placement the
// extrusion keeps its last section, direction and limits, but the texts are still refreshed. The
// result pointer is written at once and must not be null.
int Cutout2Parms::CreateBody(const FEATURE_RECORD* record, int, int* result) {
    *result = 0;
    FEATURE_RECORD* extrude = GetSlaveExtrudeFrec();
    if (!extrude) return 0;
    if (IsPlacementValid()) {
        EXTRUDE_parms* parms = EXTRUDE_ask_parms(extrude);
        double depth = 0, offset = 0;
        tag_t target = NULL_TAG;
        // Has to come first: it fills the extrusion's section and yields the normal, depth and
        // offset from which direction and limits are set below.
        const Math::Vector3 z = TranslateSketch(&depth, &offset, &target, EXTRUDE_ask_section(parms));
        tag_t direction = NULL_TAG;
        // Only the direction is asked for. The existing direction object is then changed in place,
        // so the extrusion goes on using the same one.
        EXTRUDE_SHEET_ask_inputs(extrude, &direction, nullptr, nullptr);
        const double d[3] = {z.x, z.y, z.z};
        DIRR_set_direction(direction, d);
        // The extrusion spans three cut depths, one before the cut and one beyond it, so it passes
        // clear through the plate. With depth 10 and offset 5 it runs from -5.000000 to 25.000000.
        // The limits are handed over as text because they are expression right-hand sides.
        const std::string start = FormatC("%f", offset - depth), end = FormatC("%f", offset + 2 * depth);
        SHIP_UTILS_update_mswp_parms_limits(start.c_str(), end.c_str(), parms);
        // Direction, limits and section were changed beneath the feature, so it must be marked to
        // be rebuilt with them.
        FREC_mark_out_of_date(extrude);
    }
    AssignAttributes(record);
    return 0;
}

// --- manufacturing texts -------------------------------------------------------------------

void Cutout2Parms::AssignAttributes(const FEATURE_RECORD* record) {
    // Needs the record and both slaves: the spreadsheet supplies the texts, the extrusion the
    // faces. If one is missing, the faces keep the texts they had.
    SteelFeatureSpreadsheetParms* sheet = GetSlaveSpreadsheet();
    FEATURE_RECORD* extrude = GetSlaveExtrudeFrec();
    if (!record || !sheet || !extrude) return;
    std::string size, parameters;
    const bool sketched = sheet->GetSketchTag() != NULL_TAG;
    // Without a sketch the size stays empty and the parameters hold at most the placement values.
    if (sketched) {
        size = sheet->GetSectionType().str();
        std::vector<UString> names, values;
        sheet->ReadSpreadsheetProperties(&names, &values);
        // Names and values are parallel lists; the loop ends with the shorter one, so a name
        // without a value is left out.
        for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
            if (!parameters.empty()) parameters += ", ";
            parameters += names[i].str() + " = " + values[i].str();
        }
    }
    const double values[3] = {Cutout2ValueOf(m_linearOffset1), Cutout2ValueOf(m_linearOffset2),
                              Cutout2ValueOf(m_angularDimension)};
    // With a sketch the three placement values are listed even when all are zero. Without one they
    // appear only if at least one differs from zero, and then all three do.
    if (sketched || std::fabs(values[0]) > kCutout2Zero || std::fabs(values[1]) > kCutout2Zero ||
        std::fabs(values[2]) > kCutout2Zero) {
        static const char* const kLabels[3] = {"PMAN_Steel_Features_cutout_linear_offset1_attr_label",
                                               "PMAN_Steel_Features_cutout_linear_offset2_attr_label",
                                               "PMAN_Steel_Features_cutout_angular_dimension_attr_label"};
        if (!parameters.empty()) parameters += ", ";
        // Numbers in the C locale, whatever the user's.
        for (int i = 0; i < 3; ++i) parameters += CustomerDefault(kLabels[i]) + FormatC(" = %5.2f, ", values[i]);
    }
    std::vector<SteelSpreadsheetData*> objectAttributes;
    // Read once before the loop, since each face gets the same attributes.
    sheet->GetSpreadsheetObjectAttributes(objectAttributes);
    const std::string type = CustomerDefault("PMAN_Ship_Feature_Identifier_Cutout");
    for (tag_t face : FREC_ask_top_faces(extrude)) {
        if (!face) continue;
        Attr::SetUserAttribute(face, "", "VUZ_TYPE", Attr::Value(UString(type)));
        Attr::SetUserAttribute(face, "", "VUZ_PARAMETER", Attr::Value(UString(parameters)));
        Attr::SetUserAttribute(face, "", "VUZ_SIZE", Attr::Value(UString(size)));
        for (SteelSpreadsheetData* d : objectAttributes)
            if (d) Attr::SetUserAttribute(face, "", d->GetPropertyName().str().c_str(), Attr::Value(d->GetPropertyValue()));
    }
}

// --- feature operations ----------------------------------------------------------------

void Cutout2Parms::ImplementAskExps(const UString*, const UString*, std::vector<EXP_expression*>& exps,
                                    std::vector<UString>& descriptions) const {
    // The label of the angle is spelled as the dialogs have always shown it.
    const std::pair<EXP_expression*, const char*> all[] = {{m_linearOffset1, "Linear Offset 1"},
                                                           {m_linearOffset2, "Linear Offset 2"},
                                                           {m_angularDimension, "Anuglar Dimension"}};
    // An expression that is null is added too, so both lists grow by three and each description
    // stays at the index of its expression.
    for (const auto& e : all) {
        exps.push_back(e.first);
        descriptions.emplace_back(e.second);
    }
}

void Cutout2Parms::ImplementGetParents(const FEATURE_RECORD* record, int mode, OM::Set* parents) const {
    // A record whose parameters are of another class adds no parents.
    if (!parents || !record || !record->GetParms() || record->GetParms()->GetClassId() != Cutout2ParmsClassId) return;
    CutoutAddLineParents(m_line1, parents, record, mode);
    CutoutAddLineParents(m_line2, parents, record, mode);
    // The face field is a pointer and is tested before its tag is asked; the coordinate system is
    // already a tag and goes in directly.
    if (m_targetFace) SHIP_add_tag_parents_to_set(OM_ask_object_tag(m_targetFace), parents, record, mode);
    SHIP_add_tag_parents_to_set(m_coordSystem, parents, record, mode);
}

void Cutout2Parms::ImplementAskBodyParents(const FEATURE_RECORD*, OM::Set* parents) const {
    if (!parents || !m_targetFace) return;
    // Here the body reference behind the face counts as the parent; the face reference itself is
    // added by ImplementGetParents.
    if (tag_t bref = CM_reference_ask_bref(OM_ask_object_tag(m_targetFace))) parents->Insert(bref);
}

// Leaves the count and the list untouched, so the caller keeps whatever it put there.
void Cutout2Parms::ImplementAskUiParents(const FEATURE_RECORD*, int*, CMCP_parent_select_c**) const {}

void Cutout2Parms::ImplementProcessDeleteLinks(const FEATURE_RECORD* record, bool deleting, OM::Set* toDelete,
                                               bool*) {
    // Acts only when the cutout itself is in the delete set; a deletion that merely touches
    // something linked to it must leave the extrusion's curves alone.
    if (!deleting || !record || !toDelete || !toDelete->Contains(OM_ask_object_tag(record))) return;
    try {
        if (FEATURE_RECORD* extrude = GetSlaveExtrudeFrec()) SHIP_STEEL_delete_parent_curves_of_extrude(extrude);
    } catch (std::exception& caught) {
        // A standard exception leaves here as an Error::Exception that carries this source and
        // line.
        Error::Exception e = Error::Severe::Convert(caught);
        e.SetLocation(kCutout2ParmsSource, __LINE__);
        throw e;
    }
}

// CreateBody stamps the faces just after marking the extrusion out of date, so the texts are
// written again here once the update has run.
void Cutout2Parms::ImplementPostUpdate(FEATURE_RECORD* record) { AssignAttributes(record); }

}  // namespace Ship
}  // namespace Vemo
