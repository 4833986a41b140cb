// The host's attribute templates for ship objects: descriptions of the user
// attributes that ship objects carry (title, category, type, default value,
// unit, whether the host sets it on its own and whether an object needs it),
// read from the template file that the customer default
// "PMAN_Ship_Attribute_Template_File" names.
//
// Template file: UTF-8 text, one description a line, six fields separated by
// one TAB: title, category, type ("boolean", "integer", "real", "text" or
// "date"), default value ("-" for none), unit ("-" for none; reals only, a
// unit name of the expression system such as "mm" or "kg"), flags ("-" or a
// comma list of "auto" and "required"). Lines starting with "#" and blank
// lines are skipped.
#pragma once
#include <string>
#include <vector>

#include "vemo/attr.h"
#include "vemo/types.h"
#include "vemo/ustring.h"

// Host codes of attribute templates (block 512000..512099 of host/part).
enum {
    ATTR_ERR_UNKNOWN_UNIT = 512051,  // a unit the destination part does not know
    ATTR_ERR_BAD_TEMPLATE = 512052   // a template file line that is no description
};

namespace Vemo {
class PART_part;
namespace Ship {
namespace AttributeDepositories {

struct AttributeDescription {
    UString title;
    UString category;
    Attr::Type type = Attr::TYPE_STRING;
    UString defaultValue;  // as written in the file; "" for none
    int measure = -1;      // the unit's measure (Vemo::Exp::UnitType), -1 without unit
    UString unit;          // "" for none
    bool autoSet = false;
    bool required = false;
};

class AttributeDescriptionDepository {
public:
    const std::vector<AttributeDescription>& GetDescriptions() const { return m_descriptions; }
    // The description of a title (titles compare exactly); null for none.
    const AttributeDescription* Find(const char* title) const;

private:
    friend struct DepositoryReader;
    std::vector<AttributeDescription> m_descriptions;
};

// The depository that applies to the object: the one of the template file,
// for any object of a part; null for an object of no part or when no
// template file is named. A file that cannot be read, or a line that is no
// description, raises ATTR_ERR_BAD_TEMPLATE naming the file and the line.
// The file is read again only when it changed; the reset forgets it.
const AttributeDescriptionDepository* GetShipAttributeDescriptionDepository(tag_t object);
void ResetShipAttributeDescriptionDepository();

}  // namespace AttributeDepositories
}  // namespace Ship
}  // namespace Vemo

// Whether a part knows a unit of a measure: the units of its own unit system
// and those both systems share (time, angles): "mm", "cm", "m", "kg"... in
// millimetre parts, "in", "ft", "lbm"... in inch parts. False for a null part
// or a name that is no unit of the measure.
bool PART_knows_unit(const Vemo::PART_part* part, int measure, const char* unit);
