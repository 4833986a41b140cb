// What a steel insulation writes after its update for the material lists and
// the manufacturing output: face colours and material attributes, the area
// on the steel, volume and mass of each body, and their sums on the part.
#include <algorithm>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_SteelInsulation_SchemaRegistrant.h"
#include "ship/no/ind/mfgoutput/Ship_ManPrepUtils.h"
#include "ship/no/ind/steel/Ship_SteelInsulationUtils.h"
#include "vemo/attr.h"
#include "vemo/exp.h"
#include "vemo/feature_body.h"
#include "vemo/object.h"
#include "vemo/part.h"

namespace Vemo {
namespace Ship {

namespace {

// The body objects the record's build made: its own body, then the bodies
// of the further regions it keeps.
std::vector<tag_t> InsulationBodiesOf(const FEATURE_RECORD* record) {
    std::vector<tag_t> out;
    if (const tag_t own = FREC_ask_body(record)) out.push_back(own);
    for (tag_t b : FREC_ask_tool_bodies(record))
        if (b && std::find(out.begin(), out.end(), b) == out.end()) out.push_back(b);
    return out;
}

}  // namespace

void SteelInsulation::ImplementPostUpdate(FEATURE_RECORD* record) {
    if (!record || FREC_is_suppressed(record)) return;
    const double density = m_materialDensity ? EXP_ask_value_of_exp(m_materialDensity) : 0.0;
    std::vector<std::string> attributes;
    for (int i = 0; i < 4; ++i) attributes.push_back(i < GetMaterialAttributeCount() ? GetMaterialAttributes(i).str() : "");
    InsulationUtils::InsulationTotals totals;
    totals.material = GetMaterialName().str();
    totals.size = m_thickness ? EXP_ask_rhs(m_thickness) : "";
    totals.type = ManPrepUtils::AskDefaultTypeIdentifier(MANPPREP_Body_type_insulation).str();
    for (tag_t body : InsulationBodiesOf(record)) {
        const tag_t kernel = SOLID_ask_kernel_body(body);
        if (!kernel) continue;
        InsulationUtils::MarkInsulationFaces(kernel, m_contactFaceColor, m_nonContactFaceColor, attributes);
        const InsulationUtils::BodyQuantities q = InsulationUtils::MeasureInsulationBody(kernel);
        InsulationUtils::InsulationTotals one = totals;
        one.area = q.area;
        one.volume = q.volume;
        one.mass = q.volume * density;
        InsulationUtils::WriteBodyQuantities(body, one);
        totals.area += q.area;
        totals.volume += q.volume;
    }
    totals.mass = density * totals.volume;
    PART_part* part = CM_ask_part(record->GetPart());
    if (part) InsulationUtils::WritePartQuantities(OM_ask_object_tag(part), totals);
}

void SteelInsulation::ImplementProcessBodyInformationNoUpdate(PART_part* part, tag_t body) {
    FEATURE_RECORD* record = AskOwningRecord();
    if (!record || FREC_is_suppressed(record) || !body) return;
    if (!Attr::HasUserAttribute(body, "VUZ_NAME", Attr::TYPE_STRING))
        Attr::SetUserAttribute(body, "Insulation Attributes", "VUZ_NAME",
                               Attr::Value(ManPrepUtils::AskDefaultTypeIdentifier(MANPPREP_Body_type_insulation)));
    ManPrepUtils::AssignFeatureBodyManPrepAttributes(part, body, MANPPREP_Body_type_insulation);
}

}  // namespace Ship
}  // namespace Vemo
