// Texts of the host codes of developing a hull sheet flat that lie outside
// the blocks of the modelling and feature tables.
#include "vemo/sheet_development_errors.h"

#include "vemo/error.h"
#include "vemo/sheet_metal.h"

namespace {

const ERROR_table_entry_s kSheetDevelopmentTable[] = {
    {MODL_ERR_NO_FACES_SELECTED, "No faces are selected."},
    {MODL_ERR_TRANSFORM_FAILED, "The body could not be transformed."},
    {MODL_ERR_PLANE_NOT_ON_AXIS, "The plane is not normal to one of the ship's axes."},
    {0, nullptr}};

// Plate preparation: turning the flat body, flattening, the forming solver.
const ERROR_table_entry_s kPlatePreparationTable[] = {
    {SM_ERR_CANNOT_ROTATE, "The body could not be rotated for scaling."},
    {SM_ERR_NO_FLATTEN_BASE, "No base body or base face to be flattened."},
    {SMREGION_ERR_NO_MATERIAL, "The material of the forming region could not be created."},
    {SMREGION_ERR_NO_PDATA, "The data of the forming region could not be created."},
    {SMREGION_ERR_NO_OPTIONS, "The options of the forming region could not be created."},
    {SMREGION_ERR_NO_RESULT, "Unable to flatten plate using Plykon."},
    {0, nullptr}};

struct SheetDevelopmentErrorsRegistrar {
    SheetDevelopmentErrorsRegistrar() {
        for (int code : {MODL_ERR_NO_FACES_SELECTED, MODL_ERR_TRANSFORM_FAILED, MODL_ERR_PLANE_NOT_ON_AXIS})
            ERROR_register_decoder_fn(code, 1, ERROR_decode_in_table, kSheetDevelopmentTable);
        for (int code : {SM_ERR_CANNOT_ROTATE, SM_ERR_NO_FLATTEN_BASE, SMREGION_ERR_NO_MATERIAL, SMREGION_ERR_NO_PDATA,
                         SMREGION_ERR_NO_OPTIONS, SMREGION_ERR_NO_RESULT})
            ERROR_register_decoder_fn(code, 1, ERROR_decode_in_table, kPlatePreparationTable);
    }
} g_sheetDevelopmentErrorsRegistrar;

}  // namespace
