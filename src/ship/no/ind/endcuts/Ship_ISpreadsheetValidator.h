// The hook through which a feature that owns a steel spreadsheet feature
// recomputes the spreadsheet parameters that are reference values of its own
// geometry (a profile's height, the tilt and shear of its end) each time the
// spreadsheet feature rebuilds its sketch. Feature parameter classes add it
// as a second base; the spreadsheet feature finds it on its master's
// parameters by a run-time type check.
#pragma once
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/ustring.h"

namespace Vemo {
namespace Tooling {
class KRUSpreadsheetData;
}

namespace Ship {

class KEELFORM_EXPORT ISpreadsheetValidator {
public:
    // Called with the stored property names and values, in stored order,
    // before they are applied to the spreadsheet. An implementation may
    // replace entries of `values` in place; it keeps both vectors' length and
    // order and leaves the names alone. The default changes nothing.
    virtual void ValidateAndUpdateParameters(std::vector<UString>& names, std::vector<UString>& values,
                                             Tooling::KRUSpreadsheetData* spreadsheet);
    virtual ~ISpreadsheetValidator();
};

}  // namespace Ship
}  // namespace Vemo
