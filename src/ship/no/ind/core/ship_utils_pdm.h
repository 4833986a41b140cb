// Files moved across the boundary of product-data management: spreadsheets
// the module wrote stored as datasets, rule files and datasets fetched into
// local files, and the path of the steel-feature registration workbook.
#pragma once
#include "ship/no/ind/core/ship_export.h"
#include "vemo/ustring.h"

namespace Vemo {
namespace Ship {
namespace Utils {
// The registration workbook: the dataset of the managed part named by
// PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_JV, fetched into a local
// file, under product-data management; otherwise the path of
// PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN with its variables
// expanded. Empty when none can be had.
KEELFORM_EXPORT UString GetSteelFeatureRegistrationFileName();
// Why GetSteelFeatureRegistrationFileName gave no file, for a message: the
// customer default that names the workbook, which is not set.
KEELFORM_EXPORT UString SteelFeatureRegistrationFileMissing();
}  // namespace Utils
}  // namespace Ship
}  // namespace Vemo

// Stores the spreadsheet file as an "MSExcel" dataset of the item revision
// (the work part's own without an item; the item's last revision without a
// revision); 0 or the host's code. Over-long ids are refused, never cut.
KEELFORM_EXPORT int CreateJVExcelDataSet(const char* file, const char* datasetName, const char* item,
                                         const char* revision, const char* relation);
// Fetches the smart-rule file of a managed part into a new ".xml" file of the
// temporary folder; *path (host memory) only on success. 3685329 without
// product-data management, 3685330 when the part, its datasets or the file
// cannot be found.
KEELFORM_EXPORT int ZANMGR_fetch_smart_rule_file(const char* ruleFile, char** path);
// Exports the first dataset of the type of a managed part into a local file
// (host memory): 0, or 943001 without product-data management, 943006 for a
// name that is no managed part name, 943011 when nothing was exported, or the
// decoder's code.
KEELFORM_EXPORT int SHIP_UTILS_export_managed_dataset(const char* name, const char* datasetType, char** path);
// The client file name (host memory, in *file) of the named data file kept
// with the item revision of a managed model: 0, or the store's code with
// *file null.
KEELFORM_EXPORT int SHIP_UTILS_managed_data_file_of_model(const char* model, const char* name, char** file);
