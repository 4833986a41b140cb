// The details of one engine run: the grid positions along the measuring
// curve and the table rows of distance and height of each bending line.
#pragma once
#include <vector>

#include "ship/no/ind/mfgcurves/Ship_RbBeam.h"

namespace Vemo {
namespace Ship {

// One grid position: parameter on the measuring curve (or 0/1 at the ends),
// distance along it, and the point and unit tangent that define the cutting
// plane there.
struct RbGridPoint {
    double parameter = 0.0;
    double distance = 0.0;
    Math::Point3 point;
    Math::Vector3 tangent;
};

class KEELFORM_EXPORT RbDetails {
public:
    RbDetails(InverseBendingLines* parms, RbBeam* beam);

    // The table rows of the engine's bending lines; the diagram and the
    // table note are drawn by the feature's update, so the height they take
    // is 0 here. 0 or the code of the failure.
    int Compute(double& totalHeight);

    // Grid records along the measuring curve every grid spacing (from its
    // end when reversed), and its length.
    std::vector<RbGridPoint> ComputeGridPoints(const SptCurveEvaluator& measuring, const SptCurveEvaluator& base,
                                               bool reversed, double* length) const;
    void ComputeTableRows();
    // Adds a row unless it goes back or repeats the last one's distance:
    // mode 0 always adds, mode 1 drops a conflicting row, mode 2 replaces the
    // last row by it. True when added without conflict.
    bool AddTableRow(tag_t curve, double distance, double height, double parameter, unsigned char parity,
                     bool reversed, int mode);
    // A distance within the tolerance of 0 or L lands there, its parameter
    // on the nearer end.
    double SnapDistance(double distance, double length, double* parameter) const;
    // A height at a margin within the tolerance lands on it; negative ones
    // become 0, ones above the marking face's height that height.
    double ClampHeight(double height) const;

    InverseBendingLines* parms;
    RbBeam* beam;
    std::vector<RbTable> rows;
    std::vector<unsigned> rowCounts;
    std::vector<tag_t> splines, lines, texts, sections;
    bool applyExtension = false;
    double extension = 0.0;
    double diagramLength = 0.0;

private:
    double Tolerance() const { return parms->GetDistanceTolerance(); }
};

}  // namespace Ship
}  // namespace Vemo
