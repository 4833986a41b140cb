// Workbooks: the input is a workbook file (xlsx or xls, told by its bytes).
// Its sheet names are asked, and each sheet is read into a raw table whose
// header is asked, as the material and registration readers do.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "vemo/sm.h"
#include "vemo/spreadsheet.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string path = FuzzSupport::WriteInput("book.xlsx", data, size);
    int count = 0;
    char** names = nullptr;
    if (TOOLING_SHEET_ask_sheetnames(path.c_str(), SHEET_APPLICATION_WORKBOOK, &count, &names) == 0) {
        for (int i = 0; i < count; ++i) {
            if (i < 8) {
                KRU_sheet_table_t* table = nullptr;
                if (KRU_read_spreadsheet((path + "::" + names[i]).c_str(), &table) == 0) {
                    int fields = 0;
                    char** header = nullptr;
                    TOOLING_SHEET_ask_field_name_list(table, &fields, &header);
                    for (int f = 0; f < fields; ++f) SM_free(header[f]);
                    SM_free(header);
                    TOOLING_SHEET_release_memo(table);
                }
            }
            SM_free(names[i]);
        }
        SM_free(names);
    }
    FuzzSupport::Reset();
    return 0;
}
