// The stiffener maker's runs: the whole construction of the body, and the
// wireframe preview that stops at the placed sections and shows them with
// the path as curves of the work part.
#include <algorithm>
#include <vector>

#include "ship/no/ind/core/ship_utils_geometry.h"
#include "ship/no/ind/profiles/Ship_StiffenerMaker.h"
#include "ship/no/ind/profiles/Ship_StiffenerMaker_internal.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"

namespace Vemo {
namespace Ship {

namespace SM = StiffenerMakerDetail;

void StiffenerMaker::RunSectionPlacementAndPathSteps() {
    CreateQgAbsoluteCrossSectionWireBody();
    PopulatePlacementFaceSet();
    ReadPlacementFaceThickness();
    CreatePlacementQgSheetBody();
    SetEdgeReinforcementOffset();
    CreateDerivedPathSection();
    ApplyPlacementFaceOffset();
    OffsetPathOnPlacementFaceBody();
    TrimOrExtendPathToLimit();
    CreateQgPathWirebody();
}

int StiffenerMaker::CreateQgBody() {
    m_simpleMountingOffset = false;
    try {
        RunSectionPlacementAndPathSteps();
        AddAttributesToPath();
        ExtendPlacementBodyToPathEnds();
        ApplyFaceThicknessOffset();
        CreateCrossSectionQgBodies(true);
        ApplyComplexMountingOffset();
        m_resultBody = CreateQgSweptBody(true);
        FindAnchorPointOnBody();
    } catch (...) {
        // A body that never reached the caller is as temporary as the rest.
        tag_t body = m_resultBody;
        m_resultBody = NULL_TAG;
        SM::DeleteLive({body});
        throw;
    }
    if (!m_resultBody) SM::RaiseHost(__LINE__, MODL_ERR_KERNEL_QUERY, "the sweep gave no stiffener body");
    return static_cast<int>(m_resultBody);
}

void StiffenerMaker::CreateWireframePreview(std::vector<tag_t>& curves) {
    m_simpleMountingOffset = true;
    RunSectionPlacementAndPathSteps();
    ExtendPlacementBodyToPathEnds();
    ApplyFaceThicknessOffset();
    CreateCrossSectionQgBodies(false);
    CreateWireframePreviewOrvoCurves(curves);
}

void StiffenerMaker::CreateWireframePreviewOrvoCurves(std::vector<tag_t>& curves) {
    if (!m_pathWireBody || !m_placementSheetBody || m_crossSectionBodies.empty() || m_pathStationVertices.empty() ||
        m_sectionStationVertices.empty())
        return;
    std::vector<tag_t> edges = SM::Edges(m_pathWireBody);
    for (tag_t section : m_crossSectionBodies) {
        std::vector<tag_t> more = SM::Edges(section);
        edges.insert(edges.end(), more.begin(), more.end());
    }
    const QG_CURVE_make_bcurve_o_t options{1, Tol(), 0, 0};
    for (tag_t edge : edges) {
        tag_t curve = NULL_TAG;
        int curveClass = 0;
        double ends[2][3];
        QG_INTERVAL_t interval{};
        logical sense = 1;
        QG_EDGE_ask_geometry(edge, 1, &curve, &curveClass, ends, &interval, &sense);
        if (!curve) continue;
        tag_t bcurve = NULL_TAG;
        QG_CURVE_make_bcurve(curve, interval, &options, &bcurve, nullptr);
        tag_t host = NULL_TAG;
        try {
            double t[2];
            QG_CURVE_parameterise_vector(bcurve, ends[0], &t[0]);
            QG_CURVE_parameterise_vector(bcurve, ends[1], &t[1]);
            // The stretch between the ends, whichever way the edge runs; a
            // closed edge's ends meet, and it is the whole curve.
            if (t[0] > t[1]) std::swap(t[0], t[1]);
            if (!(t[1] - t[0] > 1e-10)) {
                QG_INTERVAL_t whole{};
                QG_CURVE_ask_interval(bcurve, &whole);
                t[0] = whole.value[0];
                t[1] = whole.value[1];
            }
            host = SHIP_UTILS_GetTrimmedZanCurveFromQGCurve(bcurve, t);
        } catch (...) {
            SM::DeleteLive({bcurve});
            throw;
        }
        SM::DeleteLive({bcurve});
        if (host) curves.push_back(host);
    }
}

}  // namespace Ship
}  // namespace Vemo
