// The default spreadsheet validator changes no value.
#include "ship/no/ind/endcuts/Ship_ISpreadsheetValidator.h"

namespace Vemo {
namespace Ship {

void ISpreadsheetValidator::ValidateAndUpdateParameters(std::vector<UString>&, std::vector<UString>&,
                                                        Tooling::KRUSpreadsheetData*) {}

ISpreadsheetValidator::~ISpreadsheetValidator() = default;

}  // namespace Ship
}  // namespace Vemo
