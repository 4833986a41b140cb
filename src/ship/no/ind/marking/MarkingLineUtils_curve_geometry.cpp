// Sheets, curve order and conversions of the marking-curve geometry.
#include "ship/no/ind/marking/MarkingLineUtils_curve_geometry.h"

#include <algorithm>
#include <cmath>

#include "ship/no/ind/core/Ship_UtilsSolids.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/body_topology.h"
#include "vemo/curve_eval.h"
#include "vemo/curve_join.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/sm.h"

namespace K = Vemo::Ship::Kernel;

namespace Vemo {
namespace Ship {
namespace MarkingLineUtils {

namespace {
const char kCurveGeometrySource[] = "src/ship/no/ind/marking/MarkingLineUtils_curve_geometry.cpp";
}

void ToKernelPoint(const double point[3], double kernelPoint[3]) { Units::ToKernel(point, kernelPoint); }

tag_t FindEntityNearestCurveMidpoint(tag_t curve, const std::set<tag_t>& entities) {
    if (entities.empty()) return NULL_TAG;
    EVC_p_t evaluator = nullptr;
    if (EVC_initialize(curve, &evaluator) != 0 || !evaluator) return NULL_TAG;
    double limits[2], middle[3];
    EVC_ask_curve_limits(evaluator, limits);
    const int code = EVC_evaluate(evaluator, 0, 0.5 * (limits[0] + limits[1]), middle, nullptr);
    EVC_free(evaluator);
    if (code != 0) return NULL_TAG;
    double k[3];
    ToKernelPoint(middle, k);
    std::vector<tag_t> all(entities.begin(), entities.end());
    int result = 0;
    QG_range_array_1_t range{};
    QG_TOPOL_range_array_vector(static_cast<int>(all.size()), all.data(), k, nullptr, &result, &range);
    return result == QG_range_result_found ? all[range.index] : NULL_TAG;
}

void MakeTangentSheetBodies(int n, const tag_t* faces, double tolerance, int* count, tag_t** bodies) {
    *count = 0;
    *bodies = nullptr;
    std::vector<tag_t> made;
    try {
        const std::set<tag_t> wanted(faces, faces + std::max(n, 0));
        std::set<tag_t> grouped;
        const double sin45 = std::sin(45.0 * 3.14159265358979323846 / 180.0);
        for (int i = 0; i < n; ++i) {
            if (grouped.count(faces[i])) continue;
            std::vector<tag_t> hostFaces, kernelFaces;
            Utils::CollectTangentFaces(TOPOL_ask_object_of_kernel(faces[i]), tolerance, sin45, hostFaces,
                                       kernelFaces);
            std::vector<tag_t> group;
            for (tag_t f : kernelFaces)
                if (wanted.count(f) && grouped.insert(f).second) group.push_back(f);
            if (group.empty()) continue;
            int m = 0;
            tag_t* sheets = nullptr;
            QG_FACE_make_sheet_bodies(static_cast<int>(group.size()), group.data(), &m, &sheets);
            made.insert(made.end(), sheets, sheets + m);
            SM_free(sheets);
        }
    } catch (Vemo::Error::Exception& e) {
        e.SetLocation(kCurveGeometrySource, __LINE__);
        ERROR_report(e);
        // The sheets of the groups made before the failure are no result.
        for (tag_t b : made)
            if (K::Alive(b)) QG_ENTITY_delete(1, &b);
        return;
    }
    if (made.empty()) return;
    *count = static_cast<int>(made.size());
    *bodies = static_cast<tag_t*>(SM_alloc(made.size() * sizeof(tag_t)));
    std::copy(made.begin(), made.end(), *bodies);
}

void OrderCurvesFromBoxCorner(std::vector<tag_t>& input, std::vector<tag_t>& output) {
    while (!input.empty()) {
        double box[6];
        std::size_t next = 0;
        if (GEN_QGTPAD_get_curves_box(static_cast<int>(input.size()), input.data(), box) == 0) {
            double best = 0;
            bool any = false;
            for (std::size_t i = 0; i < input.size(); ++i) {
                double d = 0;
                if (s392(box, input[i], &d) != 0) continue;
                if (!any || d < best - 1e-10) {
                    best = d;
                    next = i;
                    any = true;
                }
            }
        }
        output.push_back(input[next]);
        input.erase(input.begin() + static_cast<std::ptrdiff_t>(next));
    }
}

void SortCurves(tag_t* curves, int n) {
    if (!curves || n <= 1) return;
    std::vector<tag_t> input(curves, curves + n), output;
    OrderCurvesFromBoxCorner(input, output);
    std::copy(output.begin(), output.end(), curves);
}

}  // namespace MarkingLineUtils
}  // namespace Ship
}  // namespace Vemo
