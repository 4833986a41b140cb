// The scallop-size check of a placed standard part.
#include "ship/no/ind/stdparts/Ship_StdPartScallopCheck.h"

#include <vector>

#include "vemo/assy_options.h"
#include "vemo/check_objects.h"
#include "vemo/error.h"
#include "vemo/kru_spreadsheet.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/ustring.h"

namespace Vemo {
namespace Ship {

namespace {

int SetScallopCheck(PART_part* part, const char* value, bool update) {
    return KRU_expression_update(part, {UString(kScallopCheckExpression)}, {UString(value)}, update);
}

// Puts the part back as the caller had it, whatever ended the check: the
// checks still off switched on, "Scallop_Check" at 0 once it was touched,
// the caller's work part.
class ScallopCheckRestore {
public:
    ScallopCheckRestore(PART_part* part, PART_part* previous) : m_part(part), m_previous(previous) {}
    ~ScallopCheckRestore() {
        try {
            for (tag_t check : m_switchedOff) CHECK_switch(check, true);
            // Its code is of no use here: the check's own error is raised.
            if (m_scallopTouched) SetScallopCheck(m_part, "0", false);
        } catch (Error::Exception& e) {
            e.Acknowledge();
        }
        if (CONTEXT_ask_work_part() != m_previous) CONTEXT_set_work_part(m_previous);
    }
    ScallopCheckRestore(const ScallopCheckRestore&) = delete;
    ScallopCheckRestore& operator=(const ScallopCheckRestore&) = delete;

    std::vector<tag_t> m_switchedOff;
    bool m_scallopTouched = false;

private:
    PART_part* m_part;
    PART_part* m_previous;
};

}  // namespace

void CheckScallopSize(tag_t instance, bool* passed) {
    if (passed) *passed = false;
    tag_t partOcc = instance ? OCC_ask_part_occ_of_instance(instance) : NULL_TAG;
    PART_part* part = partOcc ? OCC_ask_part_of_part_occ(partOcc) : nullptr;
    if (!part) return;
    ScallopCheckRestore restore(part, CONTEXT_ask_work_part());
    if (CONTEXT_ask_work_part() != part) CONTEXT_set_work_part(part);
    const std::vector<tag_t> checks = RM_ask_all_entities_by_type(part, CHECK_OBJECT_TYPE);
    for (tag_t check : checks) {
        CHECK_switch(check, false);
        restore.m_switchedOff.push_back(check);
    }
    // A model without the expression cannot be checked: its code is raised.
    restore.m_scallopTouched = true;
    int code = SetScallopCheck(part, "1", true);
    if (code) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    bool result = true;
    for (tag_t check : checks) {
        if (CHECK_has_failed(check)) result = false;
        CHECK_switch(check, true);
        restore.m_switchedOff.erase(restore.m_switchedOff.begin());
    }
    code = SetScallopCheck(part, "0", false);
    if (code == 0) restore.m_scallopTouched = false;
    if (code) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    if (passed) *passed = result;
}

}  // namespace Ship
}  // namespace Vemo
