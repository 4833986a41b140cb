// Curves of the end-cut toolbox: the wire body of a library sketch with the
// sketch curve behind each of its edges, and lines made in a part through
// the host's curve collection.
#include <cmath>
#include <map>
#include <vector>

#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/endcuts/Ship_EndCutUtils.h"
#include "vemo/curve_eval.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/jam.h"
#include "vemo/jam_host_interfaces.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/sc.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"

using namespace Vemo;
namespace K = Vemo::Ship::Kernel;

namespace {

constexpr int kCurvesFeatureFailed = 3686151;
constexpr double kWireTolerance = 1e-6;
constexpr double kTwoPi = 6.283185307179586;

// Kernel curves made for one wire, deleted however the scope is left.
struct Curves {
    std::vector<tag_t> curves;
    std::vector<QG_INTERVAL_t> intervals;
    std::vector<tag_t> sketchCurves;
    ~Curves() {
        for (tag_t c : curves)
            if (K::Alive(c)) QG_ENTITY_delete(1, &c);
    }
};

// The kernel curve of one curve of the sketch (kernel units, in the sketch's
// own axes for a sketch member), its interval on it; 0 or the host's code.
int KernelCurveOf(tag_t curve, double scale, tag_t* kernelCurve, QG_INTERVAL_t* interval) {
    *kernelCurve = NULL_TAG;
    if (SKETCH_is_curve(curve)) {
        double start[3], end[3];
        if (int code = SKETCH_ask_kernel_curve(curve, scale, kernelCurve, start, end)) return code;
        try {
            QG_CURVE_parameterise_vector(*kernelCurve, start, &interval->value[0]);
            QG_CURVE_parameterise_vector(*kernelCurve, end, &interval->value[1]);
            // An arc across the circle's seam runs on past a full turn.
            if (interval->value[1] <= interval->value[0]) interval->value[1] += kTwoPi;
        } catch (Error::Exception& e) {
            e.Acknowledge();
            QG_ENTITY_delete(1, kernelCurve);
            *kernelCurve = NULL_TAG;
            return e.askCode();
        }
        return 0;
    }
    if (int code = pxcvpr1(curve, kernelCurve)) return code;
    double limits[2];
    CURVE_ask_interval(curve, limits);
    interval->value[0] = limits[0];
    interval->value[1] = limits[1];
    return 0;
}

}  // namespace

tag_t SHIP_ENDCUT_UTILS_create_sketch_wire_body(tag_t sketch, std::map<tag_t, tag_t>& curveOfEdge) {
    FEATURE_RECORD* record = frec_by_eid(sketch);
    int n = 0;
    tag_t* list = nullptr;
    int status = SC_CURVE_ask_feature_curves(record, &n, &list);
    std::vector<tag_t> members = K::Take(n, list);
    if (status != 0 || members.empty())
        ERROR_raise(__FILE__, __LINE__, kCurvesFeatureFailed, ERROR_decode(SC_ERR_NO_FEATURE_CURVES));

    const double scale = Ship::Units::PartToKernel();
    Curves made;
    for (tag_t member : members) {
        tag_t curve = NULL_TAG;
        QG_INTERVAL_t interval{};
        const int code = KernelCurveOf(member, scale, &curve, &interval);
        // Points and construction lines are no part of the outline.
        if (code == SKETCH_ERR_POINT_MEMBER || code == ERROR_CONSTRUCTION_GEOMETRY || code == 16) continue;
        if (code != 0 || !curve)
            ERROR_raise(__FILE__, __LINE__, FEATURE_ERR_CURVE_CONVERSION, ERROR_decode(FEATURE_ERR_CURVE_CONVERSION));
        made.curves.push_back(curve);
        made.intervals.push_back(interval);
        made.sketchCurves.push_back(member);
    }
    if (made.curves.empty())
        ERROR_raise(__FILE__, __LINE__, kCurvesFeatureFailed, ERROR_decode(SC_ERR_NO_FEATURE_CURVES));

    QG_make_wire_body_o_t options{1, kWireTolerance, 0, 0};
    tag_t body = NULL_TAG;
    int nEdges = 0;
    tag_t* edges = nullptr;
    int* index = nullptr;
    try {
        QG_CURVE_make_wire_body(static_cast<int>(made.curves.size()), made.curves.data(), made.intervals.data(),
                                &options, &body, &nEdges, &edges, &index);
    } catch (Error::Exception& e) {
        e.SetLocation(__FILE__, __LINE__);
        throw;
    }
    for (int i = 0; i < nEdges; ++i) curveOfEdge[edges[i]] = made.sketchCurves[static_cast<std::size_t>(index[i])];
    SM_free(edges);
    SM_free(index);
    return body;
}

void SHIP_ENDCUT_UTILS_create_line(tag_t part, const double start[3], const double end[3], tag_t* line) {
    auto* curves =
        static_cast<JAM::CurveCollection_Interface*>(JAM::ClassInitializer::GetUnjournalledInterface("CurveCollection"));
    if (!curves) ERROR_raise(__FILE__, __LINE__, ERROR_INTERNAL, "The host offers no curve collection.");
    curves->CreateLine(part, start, end, line);
}
