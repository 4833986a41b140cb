// Texts of the host codes of developing a hull sheet flat that lie outside
// the blocks of the modelling and feature tables.
#include "vemo/sheet_development_errors.h"

#include "vemo/error.h"

namespace {

const ERROR_table_entry_s kSheetDevelopmentTable[] = {
    {MODL_ERR_NO_FACES_SELECTED, "No faces are selected."},
    {MODL_ERR_TRANSFORM_FAILED, "The body could not be transformed."},
    {MODL_ERR_PLANE_NOT_ON_AXIS, "The plane is not normal to one of the ship's axes."},
    {0, nullptr}};

struct SheetDevelopmentErrorsRegistrar {
    SheetDevelopmentErrorsRegistrar() {
        for (int code : {MODL_ERR_NO_FACES_SELECTED, MODL_ERR_TRANSFORM_FAILED, MODL_ERR_PLANE_NOT_ON_AXIS})
            ERROR_register_decoder_fn(code, 1, ERROR_decode_in_table, kSheetDevelopmentTable);
    }
} g_sheetDevelopmentErrorsRegistrar;

}  // namespace
