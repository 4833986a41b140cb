// Object manager: what the host holds of a class's registration records, as
// it reads and calls them (for listings and tests). In a header of its own,
// so that a change here does not rebuild every user of the class registry.
#pragma once
#include <string>
#include <vector>

#include "vemo/om_class.h"

namespace Vemo {
namespace OM {

// The create callback a registered class gave its registrant; null for an
// unknown identifier or a class that registered none.
CreateCallback OM_ask_create_callback(int classId);

// One attribute record of a class level as the host read it.
struct AttributeRecordDescription {
    std::string name;
    unsigned int version = 0;
    unsigned int typeCode = 0;
    unsigned int typeFlags = 0;
    std::vector<std::string> referencedClasses;
};
// The records of the class's own level, in record order; empty for an
// unknown identifier.
std::vector<AttributeRecordDescription> OM_describe_attribute_records(int classId);

}  // namespace OM
}  // namespace Vemo
