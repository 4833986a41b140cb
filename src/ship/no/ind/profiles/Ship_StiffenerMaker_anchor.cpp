// The stiffener maker's last step: where the stock's anchor point lies on the
// finished body at the middle of the path, kept on the body with the
// mounting method the body was built with.
#include <vector>

#include "ship/no/ind/profiles/Ship_StiffenerMaker.h"
#include "ship/no/ind/profiles/Ship_StiffenerMaker_internal.h"
#include "vemo/debug.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_qgp.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace SM = StiffenerMakerDetail;

// Walks the path edges from its open start, adds up their curve lengths, and evaluates the edge on
// which half the total is reached. The point is zeroed first, so a false return, given when no
// edge passes the half, leaves the origin in it.
bool StiffenerMaker::FindPathMidPoint(double point[3]) const {
    point[0] = point[1] = point[2] = 0.0;
    struct Stretch {
        tag_t curve;
        QG_INTERVAL_t interval;
        bool sense;
        double length;
    };
    std::vector<Stretch> stretches;
    double total = 0.0;
    tag_t startVertex, endVertex, edge, endEdge;
    FindOpenPathEnds(m_pathWireBody, startVertex, endVertex, edge, endEdge);
    const std::size_t edgeCount = SM::Edges(m_pathWireBody).size();
    // The edge count bounds the walk, so it ends even if the neighbour search keeps returning an
    // edge.
    while (edge && stretches.size() < edgeCount) {
        Stretch s{NULL_TAG, {}, true, 0.0};
        logical sense = 1;
        int curveClass = 0;
        double ends[2][3];
        QG_EDGE_ask_geometry(edge, 1, &s.curve, &curveClass, ends, &s.interval, &sense);
        s.sense = sense != 0;
        QG_CURVE_find_length(s.curve, s.interval, &s.length);
        total += s.length;
        stretches.push_back(s);
        edge = FindAdjacentEdgeAtEnd(edge, true);
    }
    double before = 0.0;
    for (const Stretch& s : stretches) {
        // The first edge whose end lies beyond the half is taken, so its length is above zero and
        // the division below holds. With lengths 40 and 60 the half is 50: the first edge ends at
        // 40 and is passed over, the second gives f = (50 - 40) / 60 = 1/6. Over an interval 0 to
        // 60 that is parameter 10, or 50 for an edge running against its curve.
        if (before + s.length - total / 2 > 1e-10) {
            // The fraction runs along the edge; an edge running against its
            // curve counts it from the curve's far end.
            const double a = s.interval.value[0], b = s.interval.value[1];
            const double f = (total / 2 - before) / s.length;
            double p[3];
            QG_CURVE_eval(s.curve, s.sense ? a + f * (b - a) : b - f * (b - a), 0, p);
            for (int i = 0; i < 3; ++i) point[i] = p[i];
            return true;
        }
        before += s.length;
    }
    return false;
}

// Needs the swept body with its section roles already on the faces, since those roles pick the
// molding and base faces. Without a path wire it returns and writes no attribute.
void StiffenerMaker::FindAnchorPointOnBody() {
    if (!m_pathWireBody) return;
    double mid[3] = {0, 0, 0};
    try {
        FindPathMidPoint(mid);
    } catch (Vemo::Error::Exception& e) {
        if (ERROR_should_be_reraised(e.askCode(), e.askKind())) throw;
        e.Acknowledge();
        SM::RaiseHost(__LINE__, SM::kAnchorNotFound, e.askText().c_str());
    } catch (const std::exception& e) {
        SM::RaiseHost(__LINE__, SM::kAnchorNotFound, e.what());
    }

    try {
        std::vector<tag_t> molding, base;
        for (tag_t face : SM::Faces(m_resultBody)) {
            int role = 0;
            if (!GetStiffenerQgAttr(face, kSectionRole, role)) continue;
            if (role == kMoldingLine) molding.push_back(face);
            if (role == kBaseLine) base.push_back(face);
        }
        if (molding.empty() || base.empty())
            SM::RaiseHost(__LINE__, SM::kAnchorNotFound, "the body has no molding or no base face");
        double pM[3], nM[3], pB[3], nB[3];
        QGP_FACE_eval_closest_pt_normal_on_faces_2(static_cast<int>(molding.size()), molding.data(), mid, pM, nM,
                                                   nullptr);
        QGP_FACE_eval_closest_pt_normal_on_faces_2(static_cast<int>(base.size()), base.data(), mid, pB, nB, nullptr);
        // The base-face point brought into the molding face's tangent plane,
        // then off both faces by the section's anchor offsets.
        double d[3] = {pB[0] - pM[0], pB[1] - pM[1], pB[2] - pM[2]};
        // Signed distance of the base point from the molding plane. With nM = (0,0,1), nB =
        // (0,1,0), pM at the origin, pB = (0,2,5) and offsets 3 (molding) and 4 (base), along is 5
        // and the anchor becomes (0,6,3).
        const double along = SM::Dot(d, nM);
        double anchor[3];
        for (int i = 0; i < 3; ++i)
            anchor[i] = pB[i] - nM[i] * along + m_anchorMoldingOffset * nM[i] + m_anchorBaseOffset * nB[i];
        AddAnchorPtOnStiffenerAttr(m_resultBody, anchor);
        AddMountingMethodAttr(m_resultBody, m_mountingMethod);
        // Only the printed coordinates are converted to part units; the attribute keeps kernel
        // units.
        if (SM::Debugging()) {
            const double k = SM::InverseScale();
            ERROR_lprintf("Ship_StiffenerMaker: Anchor Point on body (%g, %g, %g)\n", anchor[0] * k, anchor[1] * k,
                          anchor[2] * k);
        }
    } catch (Vemo::Error::Exception& e) {
        if (!SM::ToBeMapped(e)) throw;
        e.Acknowledge();
        SM::RaiseHost(__LINE__, SM::kAnchorNotFound, e.askText().c_str());
    }
}

}  // namespace Ship
}  // namespace Vemo
