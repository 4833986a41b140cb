// The registration data of a ship number and steel feature type, the live
// parameter spreadsheets of its rows, and the sketches those spreadsheets
// drive.
#pragma once
#include "ship/no/ind/core/ship_export.h"
#include "ship/no/ind/rules/Ship_SteelFeatureSpreadsheetData.h"
#include "vemo/feature.h"
#include "vemo/kru_spreadsheet.h"
#include "vemo/text.h"
#include "vemo/ustring.h"

namespace Vemo {
namespace Ship {

enum { SPREADSHEET_ERR_SKETCH = 3685263 };  // "Failed to add sketch to work part:"

// The rows of the ship number and steel feature type for the work part's
// unit kind, from the shared registration table; *rowCount is their number
// (0 is possible). Raises 3685262 when the table gives no data.
KEELFORM_EXPORT void SteelFeatureSpreadsheetUtils_LoadSteelFeatureSpreadsheetData(
    SteelFeatureRegistrationTable* table, UString shipNumber, UString steelType, SteelFeatureSpreadsheetData** data,
    int* rowCount);
// The same from a workbook, held only for the load; raises 3685261 when it
// cannot be taken as the shared table.
KEELFORM_EXPORT void SteelFeatureSpreadsheetUtils_LoadSteelFeatureSpreadsheetData(const char* registrationFile,
                                                                                  UString shipNumber,
                                                                                  UString steelType,
                                                                                  SteelFeatureSpreadsheetData** data,
                                                                                  int* rowCount);

// A new live spreadsheet for the row of a steel spreadsheet feature (its
// stored context attribute and section type) or, without a record, of the
// section index among the context attribute's section types. *spreadsheet is
// the caller's as soon as it is made; it stays empty when no row or no data
// file is found.
KEELFORM_EXPORT void SteelFeatureSpreadsheetUtils_LoadKRUData(SteelFeatureSpreadsheetData* data,
                                                              FEATURE_RECORD* record, UString contextAttribute,
                                                              int sectionIndex,
                                                              Tooling::KRUSpreadsheetData** spreadsheet);

// Imports the library sketch of the section type (by name, or the one at the
// section index) for the context attribute, drives it from the spreadsheet
// and marks it with the context attribute and section type it was imported
// for. False, with nothing changed, when the sketch the spreadsheet drives is
// that one already; true when imported or when the row names no model (a
// sketch in place then stays). The sketch in place is given up only once the
// new one is in: a failed import leaves the model as it was.
KEELFORM_EXPORT bool SteelFeatureSpreadsheetUtils_ImportSketch(Tooling::KRUSpreadsheetData* spreadsheet,
                                                               SteelFeatureSpreadsheetData* data,
                                                               UString contextAttribute, bool byName,
                                                               UString sectionType, int sectionIndex);

// Loads the data file into the spreadsheet data through "Tooling.SpreadsheetData";
// the service's code is raised.
KEELFORM_EXPORT void ToolingSpreadsheetData_SetDataFile(Tooling::KRUSpreadsheetData* spreadsheet, const char* file);

// Queues the features the spreadsheet drives for deletion, newest first, each
// given up by its master first; the spreadsheet then drives nothing. With
// `update` (and something queued) the host's update runs. Raises 3685261
// without a spreadsheet.
KEELFORM_EXPORT void SteelFeatureSpreadsheetUtils_DeleteImportedSketch(Tooling::KRUSpreadsheetData* spreadsheet,
                                                                       bool update);

}  // namespace Ship
}  // namespace Vemo
