// Flat accessors of the ship dialogs' dimension and end-cut option
// components, the end-cut expressions of a rule instance, and the
// normalising of a kernel B-curve's knots.
#pragma once
#include "ship/no/ind/core/ship_export.h"
#include "vemo/ui_components.h"
#include "vemo/ustring.h"

extern "C" {
// The value field's own text (not a copy).
KEELFORM_EXPORT const char* SHIPZR_get_linear_dim_string(Vemo::UICOMP_linear_dim* dimension);
KEELFORM_EXPORT const char* SHIPZR_get_angular_dim_string(Vemo::UICOMP_angular_dim* dimension);
KEELFORM_EXPORT const char* SHIPZR_get_on_path_dim_string(Vemo::UICOMP_on_path_dim* dimension);
KEELFORM_EXPORT double SHIPZR_get_linear_dim_value(Vemo::UICOMP_linear_dim* dimension);
KEELFORM_EXPORT double SHIPZR_get_angular_dim_value(Vemo::UICOMP_angular_dim* dimension);
KEELFORM_EXPORT double SHIPZR_get_on_path_dim_value(Vemo::UICOMP_on_path_dim* dimension);
KEELFORM_EXPORT void SHIPZR_set_linear_dim_value(Vemo::UICOMP_linear_dim* dimension, double value);
KEELFORM_EXPORT void SHIPZR_set_on_path_dim_value(Vemo::UICOMP_on_path_dim* dimension, double value);
KEELFORM_EXPORT void SHIPZR_set_on_path_dim_string(Vemo::UICOMP_on_path_dim* dimension, const char* text);
KEELFORM_EXPORT void SHIPZR_reverse_linear_dim_orientation(Vemo::UICOMP_linear_dim* dimension);
// A copy of the B-curve whose knots run from 0 to 1 (a periodic curve is
// copied unchanged); *result 0 when the curve cannot be normalised (no
// B-curve, or its first and last knots are equal).
KEELFORM_EXPORT void SHIPZR_normalize_wq_bcurve(int curve, int* result);
}

KEELFORM_EXPORT Vemo::UString SHIPZR_get_linear_dimension_string(Vemo::UICOMP_linear_dim* dimension);
// Writes the shape fields of the end cuts into the instance's end-cut
// expressions ("endcut_radius", ... and "...2" for the second end), as the
// end-cut types ask; with firstOnly the second component is not read.
KEELFORM_EXPORT void SHIPZR_edit_endcut_ZR_exps(Vemo::UICOMP_SHIP_endcut_options* first,
                                                Vemo::UICOMP_SHIP_endcut_options* second, bool firstOnly,
                                                const Vemo::UString& instance);
KEELFORM_EXPORT void SHIPZR_edit_endcut_ZR_exps(Vemo::UICOMP_SHIP_endcut_options* first,
                                                Vemo::UICOMP_SHIP_endcut_options* second, bool firstOnly,
                                                const char* instance);
