// The boundary record of one marking face of a profile body: the runs of its
// loop edges that form base line, top line, profile ends and orientation
// ranges, the lengths of base and top line, the evaluation splines of a bent
// face and the face's adjacencies to its neighbours.
#pragma once
#include <memory>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "ship/no/ind/profiles/Ship_ProfileTopology.h"
#include "ship/no/ind/profiles/Ship_SptFaceLoop.h"

namespace Vemo {
namespace Ship {

// The edges two marking faces share: this loop's run of them, the
// neighbour's, and the neighbour's record index.
struct SptMlfAdjacency {
    SptEdgeRange own;
    SptEdgeRange neighbour;
    unsigned neighbourIndex = 0;
};

// Samples the kernel curve between A and B through M (parameters in kernel
// terms, positions in part units after `scale`) until each chord's middle
// lies within tol² of the curve; appends the points after A.
KEELFORM_EXPORT void SPT_SampleCurveSegment(tag_t kernelCurve, double scale, const SptCurvePoint& a,
                                            const SptCurvePoint& m, const SptCurvePoint& b, double tol2,
                                            std::vector<Math::Point3>* points);

class KEELFORM_EXPORT SptMlfBoundry {
public:
    explicit SptMlfBoundry(SptFaceLoop* loop = nullptr) : loop(loop) {}
    // A copy evaluates the same splines with evaluators of its own; the
    // splines go when the last record naming them goes or is reset.
    SptMlfBoundry(const SptMlfBoundry&) = default;
    SptMlfBoundry& operator=(const SptMlfBoundry&) = default;
    ~SptMlfBoundry() = default;

    // Forgets everything; the evaluation splines are logged for deletion.
    void Reset();
    // The top line from the base line; true also when there is nothing to do.
    bool DeriveTopLine();
    // Logs the missing end, base and top lines; with `verbose` also a loop
    // whose edges are not all assigned.
    bool Check(const char* profileName, bool verbose) const;
    // The distance between the longest base-line and top-line edges; 1e19
    // when it cannot be measured.
    double AskHeight() const;
    // A spline along the run of edges (work layer aside: layer 254); 0 when
    // none can be made.
    tag_t CreateEvaluationSpline(const SptEdgeRange& range) const;
    void EvaluateBaseLine(bool full, bool* alongV, bool* decreasing, SptFacePoint* begin, SptFacePoint* end);
    void EvaluateTopLineFromBaseLine(SptFacePoint* begin, SptFacePoint* end);
    void EvaluateTopLine(SptFacePoint* begin, SptFacePoint* end);

    unsigned AdjacencyCount() const { return adjacencyCount; }
    const SptCurveEvaluator& BaseSpline() const { return baseSpline; }
    const SptCurveEvaluator& TopSpline() const { return topSpline; }

    SptFaceLoop* loop = nullptr;
    SptEdgeRange baseLine, topLine, end1, end2, leftEnd, rightEnd, begin, end;
    double baseLineLength = 0.0, topLineLength = 0.0;
    unsigned adjacencyCount = 0;
    SptMlfAdjacency adjacencies[2];

private:
    // Logs a spline the record made for deletion when the last record that
    // names it goes.
    struct OwnedCurve {
        tag_t curve = NULL_TAG;
        ~OwnedCurve();
    };
    void EnsureSpline(const SptEdgeRange& range, SptCurveEvaluator* spline, std::shared_ptr<OwnedCurve>* owner);
    static void DropSpline(SptCurveEvaluator* spline, std::shared_ptr<OwnedCurve>* owner);

    SptCurveEvaluator baseSpline, topSpline;
    std::shared_ptr<OwnedCurve> baseOwner, topOwner;
};

}  // namespace Ship
}  // namespace Vemo
