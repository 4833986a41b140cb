// The host's sheet-sewing utility over the kernel's sewing.
#include <BRepBuilderAPI_Sewing.hxx>

#include <cmath>
#include <vector>

#include "kernel_ops_internal.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/kernel_sew_utility.h"
#include "vemo/sm.h"

using namespace Vemo::Kernel;

namespace {

// Whether sewing the sheets at the tolerance gives one connected piece: the
// same sewing the kernel runs, on the shapes only, so that a refusal leaves
// no trace on the bodies.
bool SewsIntoOne(const std::vector<tag_t>& sheets, double tolerance) {
    BRepBuilderAPI_Sewing sew(tolerance);
    for (tag_t b : sheets) sew.Add(At(b).shape);
    sew.Perform();
    return ConnectedPieces(sew.SewedShape()).size() == 1;
}

}  // namespace

int QG_SHEET_sew_utility(int mode, int n_sheets, const tag_t* sheets, double tolerance, int option,
                         tag_t* result) try {
    const char* fn = __func__;
    ExpectPtr(fn, result, "the result");
    *result = NULL_TAG;
    if (mode != QG_SEW_mode_any && mode != QG_SEW_mode_into_one)
        QG_RAISE(QG_ERROR_bad_value, "%s: unknown sewing mode %d.", fn, mode);
    if (option != QG_SEW_option_solids && option != QG_SEW_option_keep_sheets)
        QG_RAISE(QG_ERROR_bad_option, "%s: unknown sewing option %d.", fn, option);
    if (!(tolerance > 0) || !std::isfinite(tolerance))
        QG_RAISE(QG_ERROR_bad_tolerance, "%s: the tolerance must be positive.", fn);
    std::vector<tag_t> inputs = ExpectBodies(fn, n_sheets, sheets, "the sheet array");
    if (inputs.empty()) QG_RAISE(QG_ERROR_bad_count, "%s: no sheet to sew.", fn);
    for (tag_t b : inputs)
        if (BodyType(At(b).shape) != QG_BODY_type_sheet)
            QG_RAISE(QG_ERROR_wrong_class, "%s: body %u is not a sheet.", fn, b);
    if (inputs.size() == 1) {
        *result = inputs.front();
        return 0;
    }
    QG_TRY
    if (mode == QG_SEW_mode_into_one && !SewsIntoOne(inputs, tolerance))
        QG_RAISE(QG_ERROR_failed, "%s: the %zu sheets do not sew into one body within %g.", fn, inputs.size(),
                 tolerance);
    QG_CATCH
    QG_BODY_sew_bodies_o_t options{6, option == QG_SEW_option_keep_sheets};
    int nSewn = 0;
    tag_t* sewn = nullptr;
    QG_BODY_sew_bodies(n_sheets, sheets, tolerance, &options, &nSewn, &sewn, nullptr, nullptr);
    SM_free(sewn);
    // The first sheet keeps its tag whether it was sewn to others or left
    // alone; in one-body mode the check above made it the whole result.
    *result = inputs.front();
    return 0;
} catch (...) {
    RaiseForeign(__func__);
}
