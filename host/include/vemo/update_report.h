// The update-failure report: the records whose builds failed in updates are
// gathered in one pool, and the report of the pool is shown to the user
// (written to the listing window) at the end of an update when the session's
// show-report preference is on. Code that updates on the user's behalf
// (a module following the model at the end of an update) may switch the
// preference off meanwhile, take the failures of the parts it handles out of
// the pool, and report them itself.
#pragma once
#include <string>
#include <vector>

#include "vemo/types.h"

namespace Vemo {
class PART_part;
}

// Whether an update that ends with failures in the pool shows the report;
// off until the session turns it on.
bool CM_update_get_show_report_preference();
void CM_update_set_show_report_preference(bool show);

namespace Vemo {
namespace Diagnostic {

// One failed build: the record and the code it failed with.
struct UpdateFailure {
    tag_t record = NULL_TAG;
    int code = 0;
};

// Empties the pool.
void ResetUpdateFailurePool();
// Adds the record (a feature record) with the code; a record in the pool
// already takes the new code. A null tag or a tag of no record is skipped.
void RecordUpdateFailure(tag_t record, int code);
std::vector<UpdateFailure> AskUpdateFailurePool();
// The failures of records of the part, in pool order, taken out of the pool.
std::vector<UpdateFailure> TakeUpdateFailuresOfPart(const PART_part* part);
// The report of the pool: a heading, then one line per failure naming the
// record and the failure's text; empty for an empty pool.
std::vector<std::string> CreateUpdateFailureReport();
// Writes the report to the listing window (opening it when it is closed and
// closing it again) and empties the pool: a failure is reported once. An
// empty pool shows nothing. The reports shown are kept for queries.
void ShowUpdateFailureReport();
std::vector<std::vector<std::string>> AskShownUpdateFailureReports();
void ClearShownUpdateFailureReports();

}  // namespace Diagnostic
}  // namespace Vemo
