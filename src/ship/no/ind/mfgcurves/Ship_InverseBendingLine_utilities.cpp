// Untwisting a marking face through the host's sheet metal, and finding a
// face by its fabrication identifier.
#include "ship/no/ind/mfgcurves/Ship_InverseBendingLine_utilities.h"

#include <algorithm>
#include <vector>

#include "ship/no/ind/core/ship_utils_extremes.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/debug.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/kernel_qgp.h"
#include "vemo/loft.h"
#include "vemo/modeling.h"
#include "vemo/sheet_metal_unbend.h"

namespace Vemo {
namespace Ship {

namespace {

const char* const kUntwistSource = "src/ship/no/ind/Ship_InverseBendingLine_utilities";
// Conversion of the slab: faces of one side meet within this angle
// (degrees), sides meet the skin at right angles within it.
const double kUntwistSkinAngle = 5.0;
const double kUntwistSideAngle = 5.0;
const double kUntwistThicknessTolerance = 0.03;
// One constant serves both the conversion and the unbending, so the two steps name the same
// algorithm.
const int kUntwistAlgorithm = 6;

void UntwistRaise(int line, int code) { ERROR_raise(kUntwistSource, line, code, ERROR_decode(code)); }

}  // namespace

tag_t SHIP_INVERSE_BENDING_find_face_by_fab_id(tag_t body, const int id[2]) {
    for (tag_t face : Kernel::BodyFaces(body)) {
        int other[2] = {0, 0};
        // The getter's own result is tested first, so a face without an identifier cannot match a
        // wanted {0, 0} through the zeros above.
        if (SBSM_UTIL_FABAttrGetId(face, other) == 0 && other[0] == id[0] && other[1] == id[1]) return face;
    }
    return NULL_TAG;
}

tag_t SHIP_INVERSE_BENDING_untwist_face(tag_t face, tag_t edge, double neutralOffset, double thickness) {
    logical isEntity = false;
    // The order matters: the class is asked only of a tag that is known to be an entity. A nonzero
    // return of the entity query counts as a failure too.
    if (!face || QG_ENTITY_is(face, &isEntity) || !isEntity || Kernel::ClassOf(face) != QG_CLASS_face)
        UntwistRaise(__LINE__, 3685099);
    double middle[3], normal[3];
    // Taken from the original face, because the slab is built from a copy with tags of its own;
    // this point is how the copy is found again.
    QGP_FACE_GetMidFaceNormal(face, middle, normal);
    double precision = 0;
    QG_SESSION_ask_precision(&precision);
    // Written as a negated comparison, so a thickness that is not a number is refused as well.
    if (!(precision < thickness)) UntwistRaise(__LINE__, 3685103);
    if (!(neutralOffset >= 0.0 && neutralOffset <= 1.0)) UntwistRaise(__LINE__, 3685102);
    if (SHIP_UTILS_is_flat_in_box(face, precision, true, nullptr)) UntwistRaise(__LINE__, 3685100);
    bool straight = false, onFace = false;
    logical edgeIsEntity = false;
    // Each test relies on the ones before it through short-circuit evaluation: entity, class,
    // straightness, then lying on the face within ten times the precision.
    if (!edge || QG_ENTITY_is(edge, &edgeIsEntity) || !edgeIsEntity || Kernel::ClassOf(edge) != QG_CLASS_edge ||
        SBSM_UTIL_IsLinearEdge(edge, &straight) || !straight || QGP_EDGE_IsEdgeOnFace(edge, face, precision * 10, &onFace) ||
        !onFace)
        UntwistRaise(__LINE__, 3685101);
    double edgeMiddle[3];
    QGP_EDGE_get_mid_point(edge, edgeMiddle);
    tag_t slab = NULL_TAG;
    try {
        QG_FACE_make_sheet_body(1, &face, &slab);
        // The modelling tolerance is in part units and is converted, as the kernel works in its
        // own.
        if (int code = QGP_BODY_ThickenSheet(slab, thickness, TOLER_ask_distance_tol() * Units::PartToKernel()))
            ERROR_raise(kUntwistSource, __LINE__, code, ERROR_decode(code));
        tag_t base = NULL_TAG, bendEdge = NULL_TAG;
        // Finds the copies of the face and the bend edge in the slab by the middle points saved
        // above; without both there is nothing to unbend about.
        QGP_BODY_FindClosestFace(slab, middle, &base);
        QGP_EDGE_FindMatchEdge(base, edgeMiddle, precision * 10, &bendEdge);
        if (!base || !bendEdge) UntwistRaise(__LINE__, 3685101);
        // The conversion keeps the neutral surface strictly inside the
        // thickness: the ends of the offset range are taken a hair inside.
        const double k = std::min(std::max(neutralOffset, 1e-9), 1.0 - 1e-9);
        double smThickness = 0;
        if (int code = ZAN_WRAP_convert_to_SM(slab, base, kUntwistSkinAngle, kUntwistSideAngle,
                                              kUntwistThicknessTolerance, k, kUntwistAlgorithm, &smThickness))
            ERROR_raise(kUntwistSource, __LINE__, code, ERROR_decode(code));
        // The identifier is read before the unbending and searched for after it, so the result
        // does not depend on the base face keeping its tag.
        int id[2] = {0, 0};
        SBSM_UTIL_FABAttrGetId(base, id);
        if (int code = SBSM_UTIL_unbend(slab, bendEdge, thickness, 1, kUntwistAlgorithm))
            ERROR_raise(kUntwistSource, __LINE__, code, ERROR_decode(code));
        const tag_t flat = SHIP_INVERSE_BENDING_find_face_by_fab_id(slab, id);
        if (!flat) UntwistRaise(__LINE__, 3685101);
        if (RDEBUG_ask_check_level() >= 1 && RDEBUG_is_token_on("InverseBendingLine_untwisting"))
            RDEBUG_output_body(slab, "Untwisted Face");
        return flat;
    } catch (...) {
        // The slab is still null when making the sheet failed, and a failed kernel step may have
        // consumed it, hence both tests before deleting.
        if (slab && Kernel::Alive(slab)) QG_ENTITY_delete(1, &slab);
        throw;
    }
}

}  // namespace Ship
}  // namespace Vemo
