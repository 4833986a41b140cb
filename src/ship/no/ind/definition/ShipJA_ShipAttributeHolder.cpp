// The ship attribute holder: the host's attribute templates applied to
// objects and their parts.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "ship/no/ind/ShipJA_ShipAttributeHolder_SchemaRegistrant.h"
#include "vemo/attr.h"
#include "vemo/attr_templates.h"
#include "vemo/cformat.h"
#include "vemo/error.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace ShipJA {

namespace {

// Applies attribute descriptions, taken from a depository looked up through one object, to a list
// of objects or to their parts. Setting and copying run in two passes: the units of what is about
// to be written are checked first, and only then are values written, so an unknown unit stops the
// call before its first write. Validation only reads. No state is kept between calls; each
// operation looks its depository up again.
const char kShipAttributeHolderSource[] = "src/ship/no/ind/ShipJA_ShipAttributeHolder";
using Ship::AttributeDepositories::AttributeDescription;

// A unit the part must know before a value in it is written there.
void requireUnit(PART_part* part, const char* title, const UString& unit, int measure) {
    // A value without a unit passes, whatever units the part knows.
    if (unit.empty() || PART_knows_unit(part, measure, unit.utf8_str())) return;
    ERROR_raisef(kShipAttributeHolderSource, __LINE__, ATTR_ERR_UNKNOWN_UNIT,
                 "Attempt to copy attribute %s with units %s unknown in the destination part", title, unit.utf8_str());
}

// The value of a description's default, in its type.
Attr::Value defaultValue(const AttributeDescription& d) {
    const char* text = d.defaultValue.utf8_str();
    switch (d.type) {
        case Attr::TYPE_BOOLEAN:
            // The words match in either case; other text, such as "on", gives false.
            return Attr::Value::Boolean(!strcasecmp(text, "true") || !strcasecmp(text, "yes") || !std::strcmp(text, "1"));
        // Reads the leading decimal number and ignores the rest: "12 mm" gives 12, and text
        // without a number gives 0.
        case Attr::TYPE_INTEGER: return Attr::Value(static_cast<int>(std::strtol(text, nullptr, 10)));
        case Attr::TYPE_REAL: {
            Attr::Value v(StrtodC(text, nullptr));
            v.SetUnit(d.unit);
            return v;
        }
        case Attr::TYPE_DATE: return Attr::Value::Date(d.defaultValue);
        default: return Attr::Value(d.defaultValue);
    }
}

}  // namespace

void ShipAttributeHolder::InitCreate(PART_part* part) { init_builder(part); }

char* ShipAttributeHolder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.ShipAttributeHolder");
}

void ShipAttributeHolder::SetShipAttributes(int count, const tag_t* objects) {
    if (count <= 0 || !objects) return;
    // The first object speaks for the whole list: it selects the templates, and its part alone is
    // asked about the units.
    const auto* depository = Ship::AttributeDepositories::GetShipAttributeDescriptionDepository(objects[0]);
    if (!depository) return;
    PART_part* part = PART_ask_part_of_object(objects[0]);
    std::vector<const AttributeDescription*> automatic;
    for (const AttributeDescription& d : depository->GetDescriptions())
        if (d.autoSet) {
            requireUnit(part, d.title.utf8_str(), d.unit, d.measure);
            automatic.push_back(&d);
        }
    for (const AttributeDescription* d : automatic) {
        // Asked of the first object only, by title and type. Where it lacks the attribute, the
        // other objects are written without being asked themselves.
        if (Attr::HasUserAttribute(objects[0], d->title.utf8_str(), d->type)) continue;
        Attr::Value v = defaultValue(*d);
        for (int i = 0; i < count; ++i)
            if (objects[i]) Attr::SetUserAttribute(objects[i], d->category.utf8_str(), d->title.utf8_str(), v);
    }
}

void ShipAttributeHolder::CopyAttributesToPart(int count, const tag_t* objects) {
    if (count <= 0 || !objects) return;
    tag_t first = NULL_TAG;
    // The source is the first object that belongs to a part; null entries and objects without a
    // part are passed over.
    for (int i = 0; i < count && !first; ++i)
        if (objects[i] && PART_ask_part_of_object(objects[i])) first = objects[i];
    if (!first) return;
    const auto* depository = Ship::AttributeDepositories::GetShipAttributeDescriptionDepository(first);
    if (!depository) return;
    std::vector<Attr::UserAttribute> described;
    // Attributes without a description stay behind. This filter is also what lets the unit check
    // below use the result of Find without testing it.
    for (const Attr::UserAttribute& a : Attr::GetUserAttributes(first))
        if (depository->Find(a.title.utf8_str())) described.push_back(a);
    // Every destination must know the units before anything is written.
    for (int i = 0; i < count; ++i)
        if (PART_part* p = objects[i] ? PART_ask_part_of_object(objects[i]) : nullptr)
            for (const Attr::UserAttribute& a : described)
                if (!a.value.GetUnit().empty())
                    requireUnit(p, a.title.utf8_str(), a.value.GetUnit(), depository->Find(a.title.utf8_str())->measure);
    for (const Attr::UserAttribute& a : described) {
        PART_part* previous = nullptr;
        for (int i = 0; i < count; ++i) {
            PART_part* p = objects[i] ? PART_ask_part_of_object(objects[i]) : nullptr;
            // Compares with the last part written only: objects in parts A, A, B, A write to A, B
            // and A again, the last time with the same value.
            if (!p || p == previous) continue;
            Attr::SetUserAttribute(OM_ask_object_tag(p), a.category.utf8_str(), a.title.utf8_str(), a.value);
            previous = p;
        }
    }
}

bool ShipAttributeHolder::ValidateShipAttributes(tag_t object) {
    const auto* depository = Ship::AttributeDepositories::GetShipAttributeDescriptionDepository(object);
    if (!depository) return true;
    // Stops at the first required attribute that is missing; it is asked for with its described
    // type, not by title alone.
    for (const AttributeDescription& d : depository->GetDescriptions())
        if (d.required && !Attr::HasUserAttribute(object, d.title.utf8_str(), d.type)) return false;
    return true;
}

}  // namespace ShipJA
}  // namespace Vemo
