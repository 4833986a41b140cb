// The stiffener maker's runs: the whole construction of the body, and the
// wireframe preview that stops at the placed sections and shows them with
// the path as curves of the work part.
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
    for (tag_t edge : edges) {
        tag_t host = SHIP_UTILS_CurveAlongEdge(edge, Tol());
        if (host) curves.push_back(host);
    }
}

}  // namespace Ship
}  // namespace Vemo
