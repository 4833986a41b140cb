// The inverse bending lines feature: settings of one bent profile's bending
// lines, the profile and the diagram's coordinate system, and the feature
// manager's hooks over the curves, diagram and table the feature owns.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_InverseBendingLines_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_feature_tree.h"
#include "ship/no/ind/core/ship_utils_reference_sets.h"
#include "vemo/csys.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om_object.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace {

const char* const kInverseBendingLinesName = "Inverse Bending Lines";
// The host's object type of tabular notes (subtype 0).
const int kInverseBendingTabularNoteType = 165;

bool InverseBendingLive(tag_t t) { return t && OBJ_is_alive(t); }

}  // namespace

void InverseBendingLines::InitCreate() {
    SetAlgorithmVersion(0);
    SetDistanceTolerance(MODL_ask_distance_tolerance());
    SetAngleTolerance(MODL_ask_angle_tolerance());
}

char* InverseBendingLines::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.InverseBendingLines");
}
char* InverseBendingLines::ask_name_prefix() const { return SM_string_copy(kInverseBendingLinesName); }

UString InverseBendingLines::GetName() {
    std::string name = kInverseBendingLinesName;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

bool InverseBendingLines::IsInverseBendingLinesFeature(FEATURE_RECORD* record) {
    if (!record) return false;
    FEATURE_PARMS* parms = FREC_ask_parms_of_frec(record);
    return parms && OM::IsSubClass(parms->GetClassId(), InverseBendingLinesClassId);
}

bool InverseBendingLines::IsPartMetric() const {
    PART_part* part = PART_ask_part_of_object(OM::OM_ask_object_tag(this));
    return part && PART_ask_units(part) == PART_UNITS_METRIC;
}

void InverseBendingLines::SetProfileTag(tag_t body) {
    if (!body) {
        SetProfile(nullptr);
        return;
    }
    if (OCC_is_occurrence(body)) body = OCC_ask_prototype(body);
    const tag_t ref = BREF_ask_bref_of_eidbody(body);
    SetProfile(ref ? static_cast<BREF*>(OM::TAG_ask_pointer_of_tag(ref)) : nullptr);
}

tag_t InverseBendingLines::GetProfileTag() const {
    return m_profile ? BREF_ask_zaneid_of_bref(OM::OM_ask_object_tag(m_profile)) : NULL_TAG;
}

InverseBendingLines::Csys InverseBendingLines::AskCsysCoords() const {
    Csys c{{0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}};
    if (InverseBendingLive(m_refPlaneCsys) && !CSYS_ask(m_refPlaneCsys, c.origin, c.matrix))
        c = Csys{{0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}};
    return c;
}

double InverseBendingLines::ValueOf(const EXP_expression* expression) {
    return expression ? EXP_ask_value_of_exp(expression) : 0.0;
}

std::vector<tag_t> InverseBendingLines::OwnedChildren() const {
    std::vector<tag_t> out;
    for (int i = 0; i < GetOutputCurvesLength(); ++i) {
        const tag_t c = GetOutputCurve(i);
        if (c && SHIP_UTILS_is_line(c)) out.push_back(c);
    }
    if (m_diagramLabel) out.push_back(m_diagramLabel);
    for (int i = 0; i < GetDiagramObjectCount(); ++i)
        if (const tag_t t = GetNthDiagramObject(i)) out.push_back(t);
    for (int i = 0; i < GetTableObjectCount(); ++i)
        if (const tag_t t = GetNthTableObject(i)) out.push_back(t);
    for (int i = 0; i < GetInverseBendingLinesInDiagramCount(); ++i)
        if (const InverseBendingLineInfo* info = GetNthInverseBendingLineInDiagram(i))
            if (const tag_t t = info->GetCurve()) out.push_back(t);
    return out;
}

void InverseBendingLines::ImplementGetParents(const FEATURE_RECORD*, int, OM::Set* parents) const {
    if (!parents) return;
    if (m_profile) parents->Insert(OM::OM_ask_object_tag(m_profile));
    if (InverseBendingLive(m_refPlaneCsys)) parents->Insert(m_refPlaneCsys);
}

void InverseBendingLines::ImplementAskRMChildren(const FEATURE_RECORD*, OM::Set* children) const {
    if (!children) return;
    for (tag_t t : OwnedChildren()) children->Insert(t);
}

void InverseBendingLines::ImplementDeleteParms(const FEATURE_RECORD*) {
    if (InverseBendingLive(m_refPlaneCsys)) UPDATE_log_object_to_delete(m_refPlaneCsys);
    SetReferencePlaneCsys(NULL_TAG);
    for (tag_t curve : {m_markingFaceBaseCurve, m_neutralCurve})
        if (InverseBendingLive(curve)) UPDATE_log_object_to_delete(curve);
    SetMarkingFaceBaseCurve(NULL_TAG);
    SetNeutralCurve(NULL_TAG);
    for (tag_t t : OwnedChildren())
        if (InverseBendingLive(t)) UPDATE_log_object_to_delete(t);
    SetOutputCurves({});
}

void InverseBendingLines::ImplementAskExps(const UString*, const UString*, std::vector<EXP_expression*>& exps,
                                           std::vector<UString>& descriptions) const {
    // The titles are what users have always seen, spelling included.
    const std::pair<EXP_expression*, const char*> named[] = {{m_overlap, "Overlap"},
                                                             {m_gridSpacing, "Grid Spacing"},
                                                             {m_lowerMargin, "Lower Marging"},
                                                             {m_upperMargin, "Upper Margin"},
                                                             {m_extension, "Extension"}};
    for (const auto& e : named) {
        if (!e.first) continue;
        exps.push_back(e.first);
        descriptions.push_back(e.second);
    }
}

void InverseBendingLines::ImplementPostUpdate(FEATURE_RECORD* record) {
    if (record && FREC_is_suppressed(record)) return;
    for (int i = 0; i < GetTableObjectCount(); ++i) {
        const tag_t t = GetNthTableObject(i);
        if (!InverseBendingLive(t)) continue;
        int type = 0, subtype = 0;
        OBJ_ask_type_and_subtype(t, &type, &subtype);
        if (type == kInverseBendingTabularNoteType && subtype == 0)
            SHIP_UTILS_SetAttributeValue(t, "MK_TYPE", "InverseBendingLinesTabularNote");
    }
}

void InverseBendingLines::implement_on_reference_deleted(const OM::AttributeId&, tag_t deleted, int* action) {
    if (!action || *action == 4) return;
    const std::vector<tag_t> owned = OwnedChildren();
    if (std::find(owned.begin(), owned.end(), deleted) != owned.end()) *action = 4;
}

// --- one bending line of the diagram ---------------------------------------------

void InverseBendingLineInfo::GetNthTableValue(int i, double* x, double* y) const {
    double vx = 0, vy = 0;
    if (i >= 0 && i < GetTableValuesCount()) {
        Math::Point2 p;
        GetNthTableValues(i, p);
        vx = p.x;
        vy = p.y;
    }
    if (x) *x = vx;
    if (y) *y = vy;
}

double InverseBendingLineInfo::AskStartDistance() const {
    double x = 0;
    if (GetTableValuesCount() > 0) GetNthTableValue(0, &x, nullptr);
    return x;
}

double InverseBendingLineInfo::AskEndDistance() const {
    double x = 0;
    if (const int n = GetTableValuesCount()) GetNthTableValue(n - 1, &x, nullptr);
    return x;
}

}  // namespace Ship
}  // namespace Vemo
