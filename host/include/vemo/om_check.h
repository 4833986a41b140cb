// Object manager: checks of an object's data. A check visits an object and
// reports what is wrong with it through the check control, naming the field
// and the severity; it changes nothing.
#pragma once
#include <string>
#include <vector>

#include "vemo/types.h"

namespace Vemo {

namespace OM {
class Object;
class AttributeId;
}  // namespace OM

// What a check reports: one text per finding in `messages`, and each
// finding with its object, field and severity in `findings`.
struct OM_check_control_s {
    struct Finding {
        tag_t object = NULL_TAG;
        std::string field;  // attribute name, "" when the finding names none
        int severity = 0;
        std::string message;
    };
    std::vector<std::string> messages;
    std::vector<Finding> findings;
};

// Records a finding on the object's attribute (null for none).
void OM_check_report(OM_check_control_s* control, const OM::Object* object, const OM::AttributeId* field,
                     int severity, const std::string& message);
// Runs the object's check_validity (methodic objects; others have no check).
void OM_check_object(OM::Object* object, OM_check_control_s* control);

}  // namespace Vemo
