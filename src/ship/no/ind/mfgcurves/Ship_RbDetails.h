// The details of one engine run: the grid positions along the measuring
// curve, the table rows of distance and height of each bending line, and
// the shop drawing made of them: a flat diagram in the plane of the
// feature's coordinate system (frame, station lines, value texts, one
// spline per bending line, a label), a tabular note of the same rows, and
// the reference set that gathers what was drawn.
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

    // The table rows of the engine's bending lines, the diagram and the
    // table note drawn in the profile's part, and the reference set that
    // holds them; totalHeight the height of diagram plus table. 0 or the
    // code of the failure: nothing drawn stays then, and the lists are
    // empty. The work part, layer, coordinate system and lettering
    // preferences are as before on every return.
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

    // The diagram: label, frame, splines, the bending lines' display and
    // per row a station line and two value texts; the diagram's height.
    double DrawDiagram();
    // One spline per bending line through its rows' diagram points (a line
    // of two or three rows refined first); 0 for a line that keeps fewer
    // than four points.
    void CreateDiagramSplines(double baseY);
    // A diagram point of a bending line: where it is drawn and the
    // measuring curve's parameter of its row.
    struct SplinePoint {
        double x = 0.0, y = 0.0, parameter = 0.0;
    };
    // Inserts points measured at the middle of the longest chord until the
    // line has four (from two or three); false when a chord is too short or
    // the middle's plane misses the base or the line.
    bool RefineSplinePoints(tag_t curve, double baseY, std::vector<SplinePoint>* points) const;
    // The tabular note of the rows below the diagram of height D; the
    // table's height. Raises 672271 without rows, 690034 when the host
    // makes no note.
    double CreateTableNote(double diagramHeight);
    // Header row "Distance"/"Height", then the rows down the column pairs,
    // a new pair for each bending line and each full column.
    void FillTableCells();
    // Lines, texts, sections and splines into the work part's reference set
    // of the name; nothing for an empty name. The set, or 0.
    tag_t UpdateReferenceSet(const char* name);
    // A one-line note at the diagram point, lettered with the alignment,
    // turned upright when vertical, in header or grid style.
    tag_t CreateText(const std::string& text, double x, double y, bool vertical, bool header, double height,
                     int alignment);
    // A line between two diagram points with the frame's display; listed
    // unless the host made none.
    tag_t CreateLine(double x1, double y1, double x2, double y2);
    // The model point of the diagram point (x, y).
    Math::Point3 DiagramPoint(double x, double y) const;
    // The diagram's label: "<SA_SECTIONNO>_<SA_GROUPNUMBER>_<SA_POSITIONSNO>"
    // of the profile body, "XXX" for each one missing or empty.
    std::string DiagramLabel() const;
    // Column pairs and rows of the table for the rows per column `t` (at
    // least 1, at most the number of rows): every bending line leaves the
    // rest of its last column empty (a full one a whole column).
    static void TableSize(const std::vector<unsigned>& rowCounts, std::size_t rowCount, int rowsPerColumn,
                          int* columns, int* tableRowCount);

    InverseBendingLines* parms;
    RbBeam* beam;
    // The part the diagram is drawn in: the profile's (the work part when
    // the engine names none).
    tag_t part = NULL_TAG;
    std::vector<RbTable> rows;
    std::vector<unsigned> rowCounts;
    std::vector<tag_t> splines, lines, texts, sections;
    // The table's cells row by row (header row first) and its size.
    std::vector<std::vector<tag_t>> cells;
    int tableColumns = 0, tableRows = 0;
    tag_t tableNote = NULL_TAG;
    tag_t referenceSet = NULL_TAG;
    bool applyExtension = false;
    double extension = 0.0;
    double diagramLength = 0.0;

private:
    // Deletes what was drawn and empties the lists.
    void DeleteDrawn();
    double Tolerance() const { return parms->GetDistanceTolerance(); }
};

}  // namespace Ship
}  // namespace Vemo
