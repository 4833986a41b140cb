// Kernel ellipses.
#include <Geom_Ellipse.hxx>

#include "../kernel/kernel_internal.h"
#include "vemo/curve_conic.h"

using namespace Vemo;

// Builds a kernel ellipse from an axis frame and two radii, raising on unusable arguments and
// returning 0 once the new curve's tag is stored.
int CURVE_make_ellipse(const QG_AXIS2_sf_t* basis, double majorRadius, double minorRadius, tag_t* ellipse) {
    static const char* fn = "CURVE_make_ellipse";
    Kernel::ExpectPtr(fn, basis, "basis");
    Kernel::ExpectPtr(fn, ellipse, "ellipse");
    Kernel::ExpectFinite(fn, majorRadius, "major radius");
    Kernel::ExpectFinite(fn, minorRadius, "minor radius");
    // Equal radii pass, so a circular ellipse is accepted; 5 and 3 pass, while 3 and 5 are
    // refused.
    if (!(minorRadius > 0.0) || majorRadius < minorRadius)
        QG_RAISE(QG_ERROR_bad_value, "%s: radii %g and %g are no ellipse's", fn, majorRadius, minorRadius);
    gp_Ax2 frame = Kernel::ToAx2(fn, basis);
    QG_TRY
    *ellipse = Kernel::CreateCurve(new Geom_Ellipse(frame, majorRadius, minorRadius));
    QG_CATCH
    return 0;
}
