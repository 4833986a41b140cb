// Sheet metal on the kernel: conversion of one-thickness plates, flat
// patterns and the curves carried through a flatten.
#include "vemo/sheet_metal.h"

#include "vemo/error.h"

namespace {
[[noreturn]] void sheetMetalNotBuilt(const char* fn) {
    ERROR_raisef(__FILE__, __LINE__, SM_ERR_NOT_BUILT, "%s is not provided by this host yet.", fn);
}
}  // namespace

int ZAN_WRAP_convert_to_SM(tag_t, tag_t, double, double, double, double, int, double* thickness) {
    if (thickness) *thickness = 0.0;
    sheetMetalNotBuilt(__func__);
}
int SBSM_UTIL_ask_sheet_metal(tag_t, SBSM_sheet_metal_s*) { sheetMetalNotBuilt(__func__); }
int SBSM_UTIL_get_feature_alg_ver_for_preview(int, int*) { sheetMetalNotBuilt(__func__); }
int SBSM_UTIL_FlattenAsSolid(tag_t, tag_t, int, int, int, double, double, int, int, double, double, int, int) {
    sheetMetalNotBuilt(__func__);
}
int SBSM_UTIL_ask_bend_lines(tag_t, std::vector<SBSM_bend_line_s>*) { sheetMetalNotBuilt(__func__); }
bool SBSM_UTIL_ask_face_bend_data(tag_t, SBSM_bend_data_s*) { sheetMetalNotBuilt(__func__); }
int SBSM_UTIL_AddGeometryToUnfold(tag_t, int, const tag_t*, double) { sheetMetalNotBuilt(__func__); }
int SBSM_UTIL_GetAddedUnfoldedGeometry(tag_t, int*, tag_t**) { sheetMetalNotBuilt(__func__); }
int SBSM_UTIL_DeleteAddedUnfoldedGeometry(tag_t) { sheetMetalNotBuilt(__func__); }
