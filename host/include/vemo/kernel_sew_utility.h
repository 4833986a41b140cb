// The host's sheet-sewing utility: sheets sewn into the first of them, with
// the mode saying what must come out and an option token saying what a
// closed result becomes. It stands on QG_BODY_sew_bodies (vemo/kernel_ops.h)
// and follows the conventions of vemo/kernel.h.
#pragma once
#include "vemo/kernel_types.h"

enum {
    QG_SEW_mode_any = 1,      // sew what meets; sheets that meet no other stay as they were
    QG_SEW_mode_into_one = 2  // every sheet must join the first one into one body
};
enum {
    QG_SEW_option_solids = 18070,      // a closed sewn shell becomes a solid
    QG_SEW_option_keep_sheets = 18071  // the sewn body stays a sheet even when closed
};

// Sews the sheets whose edges meet within the tolerance (kernel units,
// positive). The first sheet keeps its tag and receives the sheets sewn to
// it, which are consumed; *result is that body. Mode QG_SEW_mode_any also
// sews groups apart from the first (each into its first sheet) and leaves
// the rest alone. Mode QG_SEW_mode_into_one fails with QG_ERROR_failed and
// leaves every sheet as it was when the sheets do not make one body. A
// single sheet is its own result. Raises QG_ERROR_bad_value for an unknown
// mode, QG_ERROR_bad_option for an unknown option, QG_ERROR_wrong_class for a
// body that is no sheet and QG_ERROR_bad_tolerance for a tolerance that is
// not positive.
int QG_SHEET_sew_utility(int mode, int n_sheets, const tag_t* sheets, double tolerance, int option, tag_t* result);
