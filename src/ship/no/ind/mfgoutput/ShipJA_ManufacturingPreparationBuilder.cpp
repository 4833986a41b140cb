// Preparing steel components for manufacturing: the values kept per
// component prototype are written, with the section number and project, to
// the component's bodies and part.
#include "ship/no/ind/ShipJA_ManufacturingPreparationBuilder_SchemaRegistrant.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/mfgoutput/Ship_ManPrepUtils.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/om_host.h"
#include "vemo/sm.h"
#include "vemo/status_area.h"
#include "vemo/text.h"

namespace Vemo {
namespace ShipJA {

namespace MP = Ship::ManPrepUtils;

namespace {

// Positions in a value list.
enum { kName = 0, kType = 1, kSize = 2, kSectionNumber = 6, kProject = 7 };
const double kThinnest = 1e-10;

// Replaces the entry, or appends it when the list is one short of it.
void Put(std::vector<UString>& values, std::size_t index, const UString& value) {
    if (index < values.size())
        values[index] = value;
    else if (index == values.size())
        values.push_back(value);
    else
        throw std::out_of_range("manufacturing-preparation value list");
}

}  // namespace

void ManufacturingPreparationBuilder::InitCreate(PART_part* part) {
    init_builder(part);
    OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
    OM::SetReferencedSubObject(this, m_steelComponentsAttId, SELECT_create_object_list());
    m_ownedMap.reset(new ManufacturingPreparationMap(2));
    m_ownedMap->max_load_factor(1.0f);
    SetPartAttributesMap(m_ownedMap.get());
}

std::vector<UString>* ManufacturingPreparationBuilder::ValuesOf(tag_t component) const {
    ManufacturingPreparationMap* map = AttributeMap();
    if (!map) return nullptr;
    auto it = map->find(MP::GetProtoTag(component));
    return it == map->end() ? nullptr : &it->second;
}

int ManufacturingPreparationBuilder::InitializeDesignElementAttributes(tag_t component) {
    ManufacturingPreparationMap* map = AttributeMap();
    const tag_t key = MP::GetProtoTag(component);
    if (!map || map->count(key)) return 0;
    UString type;
    std::vector<tag_t> bodies;
    if (const int code = MP::GetBodiesForManufacturing(component, type, bodies)) return code;
    if (bodies.empty()) throw std::out_of_range("invalid vector<T> subscript");
    std::vector<UString> values;
    MP::GetBodyManPrepAttributes(bodies.front(), values);
    if (values[kType].str().empty()) values[kType] = MP::AskDefaultTypeIdentifier(MANPPREP_Body_type_sheet);
    const std::string profile = MP::AskDefaultTypeIdentifier(MANPPREP_Body_type_profile).str();
    if (values[kSize].str().empty() && !Ship::EqualIgnoringCase(values[kType].str(), profile)) {
        const double thickness = MP::AskBodyThickness(bodies.front());
        if (thickness > kThinnest) values[kSize] = EXP_format_value(thickness);
    }
    if (values[kName].str().empty()) values[kName] = values[kType];
    map->emplace(key, std::move(values));
    return 0;
}

int ManufacturingPreparationBuilder::validate_nothrow() {
    if (!m_steelComponents) return 0;
    for (tag_t component : m_steelComponents->GetObjects()) {
        const std::vector<UString>* values = ValuesOf(component);
        if (!values) return 3686523;
        // Name, type, size, material and form must be there; the
        // description may stay empty.
        for (std::size_t i = 0; i < 5; ++i)
            if (i >= values->size() || (*values)[i].str().empty()) return 3686524;
    }
    return 0;
}

tag_t ManufacturingPreparationBuilder::commit() {
    if (const int code = validate_nothrow()) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    for (tag_t component : m_steelComponents->GetObjects()) {
        const tag_t key = MP::GetProtoTag(component);
        char status[134];
        std::snprintf(status, sizeof status, TEXT_translate("Manufacturing Preparation is processing %s"),
                      MP::GetPartDisplayName(key).str().c_str());
        UI_set_status(status);
        std::vector<UString>* values = ValuesOf(component);
        if (!values) continue;
        // A later commit gives the parts the section number and project it
        // is given, not those of the first.
        Put(*values, kSectionNumber, GetSectionNumber());
        Put(*values, kProject, GetSaProject());
        MP::AssignDesignElementManPrepAttributes(key, *values);
    }
    UI_set_status(nullptr);
    return NULL_TAG;
}

char* ManufacturingPreparationBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.ManufacturingPreparationBuilder");
}

}  // namespace ShipJA
}  // namespace Vemo
