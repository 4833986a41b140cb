// What one update of a marking-line design feature works with: the
// containers the feature points at while it runs, the two adjacency values
// its contact tests share, and the move of a marked body of another
// component to where the work part sees it. Private to the feature.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

namespace Vemo {
class FEATURE_RECORD;
namespace Ship {

class MarkingLineDesign;
class MarkingLineDesignData;

namespace MarkingRun {

// The working containers of one run; the feature's transient fields point
// at them while the run lasts.
struct Containers {
    std::vector<tag_t> cuttingFaces;          // host faces of the base plate's cutting side
    std::vector<tag_t> kernelCuttingFaces;    // the same, kernel faces
    std::vector<tag_t> opposingFaces;         // host faces opposite them
    std::vector<tag_t> kernelOpposingFaces;   // kernel faces opposite them
    std::map<tag_t, tag_t> oppositeToCutting;        // host opposite face -> host cutting face
    std::map<tag_t, tag_t> kernelOppositeToCutting;  // the same, kernel faces
    // Entries in array order, each once.
    std::vector<MarkingLineDesignData*> original;
    std::vector<MarkingLineDesignData*> current;
    std::set<tag_t> referenceLines;
    std::set<tag_t> attributedFaces;  // kernel faces carrying temporary attributes
};

// Adds the entry to the list unless it is there already.
void AddEntry(std::vector<MarkingLineDesignData*>& entries, MarkingLineDesignData* entry);
bool HasEntry(const std::vector<MarkingLineDesignData*>& entries, const MarkingLineDesignData* entry);

// The weld-gap tolerance (part units) and tangent-face threshold (degrees)
// of the running update, read from the customer defaults at its start.
double WeldGap();
double TangentThreshold();
void SetAdjacentValues(double weldGap, double tangentThreshold);

// The kernel body of a marked body, moved to where the work part sees it
// while this object lives: an occurrence's prototype body is shared
// geometry, so it is moved in place and must go back. Restore moves it back
// and raises when that fails; without a Restore the destructor moves it back
// and notes a failure. A body that could not be moved back stays counted in
// DisplacedBodies, so that the update can fail and have it put back.
class KEELFORM_EXPORT PlacedBody {
public:
    // `tolerance` in kernel units.
    PlacedBody(tag_t body, double tolerance);
    ~PlacedBody();
    PlacedBody(const PlacedBody&) = delete;
    PlacedBody& operator=(const PlacedBody&) = delete;
    tag_t Kernel() const { return m_kernel; }
    bool Moved() const { return m_back != NULL_TAG; }
    void Restore();

private:
    tag_t m_kernel = NULL_TAG;
    tag_t m_back = NULL_TAG;  // the inverse transform while the body is moved
    double m_tolerance = 0.0;
};
KEELFORM_EXPORT int DisplacedBodies();
// Notes how the feature's marked bodies stand as its build leaves them; the
// first call has every later update build again, in its plate component,
// each feature whose marked bodies moved, went or were rebuilt since. Null
// arguments only start that following (a feature loaded from its part).
void NoteMarkedBodies(FEATURE_RECORD* record, MarkingLineDesign* parms);
// The customer default's cutting-face name, read once.
const std::string& CuttingFaceName();
KEELFORM_EXPORT void ForgetDisplacedBodies();

}  // namespace MarkingRun
}  // namespace Ship
}  // namespace Vemo
