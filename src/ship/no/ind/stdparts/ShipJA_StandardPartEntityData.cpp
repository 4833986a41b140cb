// The standard-part dialog's named tag list.
#include "ship/no/ind/ShipJA_StandardPartFrameworkBuilder_SchemaRegistrant.h"

namespace Vemo {
namespace ShipJA {

void StandardPartEntityData::InitCreate() {}

void StandardPartEntityData::implement_destroy() {
    Vemo::OM::OM__delete_utf8_string(m_strAttrName);
    m_strAttrName = Vemo::OM::Utf8String();
}

}  // namespace ShipJA
}  // namespace Vemo
