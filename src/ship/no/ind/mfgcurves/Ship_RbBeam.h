// The inverse-bending engine of one bent profile: its marking face bounded by
// a base curve and a rim curve, the bending segments between them and the
// straight bending lines placed on them. The feature builds one per update,
// runs it and reads what it found; the details record (Ship_RbDetails.h)
// turns the result into the table rows.
#pragma once
#include <string>
#include <vector>

#include "ship/no/ind/Ship_InverseBendingLines_SchemaRegistrant.h"
#include "ship/no/ind/profiles/Ship_ProfileTopology.h"
#include "vemo/part.h"

namespace Vemo {
namespace Ship {

// One row of the bending-line table.
struct RbTable {
    double distance = 0.0;   // along the measuring curve, 0 at the diagram's left end
    double height = 0.0;     // of the bending line above the base curve
    double parameter = 0.0;  // on the measuring curve
    tag_t curve = NULL_TAG;  // the bending line the row belongs to
    std::string distanceGridText, heightGridText, distanceTableText, heightTableText;
    unsigned char lineParity = 0;
};

class RbBeam {
public:
    RbBeam(PART_part* workPart, InverseBendingLines* feature, const InverseBendingLines::Csys& csys);
    ~RbBeam();
    RbBeam(const RbBeam&) = delete;
    RbBeam& operator=(const RbBeam&) = delete;

    // Back to the constructed state; kernel bodies the run still holds are
    // deleted, curves are logged for deletion at the end of the update.
    void Reset();
    // The run: 0 or the code of the failure. The work part and layer are
    // those before the run on every return, and a failing run leaves no
    // kernel body of its own behind.
    int Run();

    // The record (read by the feature and the details).
    PART_part* workPart = nullptr;
    InverseBendingLines* feature = nullptr;
    InverseBendingLines::Csys diagramCsys{};
    tag_t profileBody = NULL_TAG;
    tag_t profilePart = NULL_TAG;
    std::string profileName, partFileName, messageHeader;
    std::vector<tag_t> baselineFaces, cutFaces, markingFaces;
    double cutFaceBox[6] = {0, 0, 0, 0, 0, 0};
    tag_t crossSection = NULL_TAG;
    std::vector<tag_t> bendingLines;
    std::vector<tag_t> diagramSplines, diagramLines, diagramTexts;
    std::vector<RbTable> tableRows;
    std::vector<unsigned> rowsPerSpline;
    tag_t tableNote = NULL_TAG;
    tag_t markingFaceBaseCurve = NULL_TAG;
    tag_t neutralCurve = NULL_TAG;
    SptCurveEvaluator rimEvaluator, baseEvaluator, neutralEvaluator;
    std::vector<SptCurveEvaluator> rimSegments, baseSegments;
    double markingFaceHeight = 0.0;
    double directionSign = 1.0;
    std::vector<int> warnings;
    bool profileTwisted = false;
    // Kernel bodies made for one step and deleted before the run returns.
    std::vector<tag_t> temporaryBodies;

    // The curve bending lines are measured along: the neutral curve unless
    // the method measures along the base line.
    const SptCurveEvaluator& MeasuringEvaluator() const;
    // The faces of the profile body whose "MK_TYPE" names the baseline
    // faces and the marking faces (ignoring case): 0, or 670016 without a
    // kernel body or faces.
    int CollectProfileFaces(tag_t profile, std::vector<tag_t>* baseline, std::vector<tag_t>* marking) const;
    // The string without its "%" characters.
    static std::string StripPercentSigns(const std::string& text);

private:
    void Prepare(tag_t profile);
    void DeleteTemporaryBodies();
};

}  // namespace Ship
}  // namespace Vemo
