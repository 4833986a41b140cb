// The working records of a shell expansion: one cutting plane with the girths
// found on it, one curve to map into the drawing, and the ordered map of the
// planes by their X position.
#pragma once

#include <map>
#include <memory>
#include <set>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/math.h"
#include "vemo/types.h"

namespace Vemo {
namespace Memory {
template <typename T>
using SharedPtr = std::shared_ptr<T>;
}  // namespace Memory

namespace Ship {

// One cutting plane of the hull at an X position of ship space (kernel
// units), with the accepted section pieces (girths) found on it. Girth i is
// parametrised by its length from its lower end; developed start i first
// holds that lower end in ship space, later its developed position in
// absolute coordinates.
class KEELFORM_EXPORT ShellExpansionPlaneData {
public:
    // Makes the kernel plane through (position, 0, 0) with normal +X and
    // reference direction +Z.
    ShellExpansionPlaneData(double position, tag_t framePlane, int additionalIndex);
    // Deletes the plane and the girths.
    ~ShellExpansionPlaneData();
    ShellExpansionPlaneData(const ShellExpansionPlaneData&) = delete;
    ShellExpansionPlaneData& operator=(const ShellExpansionPlaneData&) = delete;

    double GetPosition() const { return m_position; }
    tag_t GetFramePlane() const { return m_framePlane; }
    int GetAdditionalIndex() const { return m_additionalIndex; }
    tag_t GetPlane() const { return m_plane; }
    bool IsTwoPieces() const { return m_twoPieces; }
    void SetTwoPieces(bool twoPieces) { m_twoPieces = twoPieces; }
    // Girth 1 or 2 (index 0 or 1); 0 when absent.
    tag_t GetGirth(int i) const { return m_girths[i]; }
    // Takes the girth over (deleting one held there before).
    void SetGirth(int i, tag_t girth);
    // Deletes both girths and clears the two-pieces flag.
    void ClearGirths();
    // Swaps girths 1 and 2 with their points.
    void SwapGirths();
    int CountGirths() const { return (m_girths[0] ? 1 : 0) + (m_girths[1] ? 1 : 0); }
    // The end of girth i's parameter interval: its length.
    double GirthLength(int i) const;

    Math::Point3& DevelopedStart(int i) { return *m_developedStart[i]; }
    Math::Point3& DevelopedEnd(int i) { return *m_developedEnd[i]; }
    const Math::Point3& DevelopedStart(int i) const { return *m_developedStart[i]; }
    const Math::Point3& DevelopedEnd(int i) const { return *m_developedEnd[i]; }

private:
    double m_position;
    tag_t m_framePlane;
    int m_additionalIndex;
    tag_t m_plane = NULL_TAG;
    bool m_twoPieces = false;
    tag_t m_girths[2] = {NULL_TAG, NULL_TAG};
    std::unique_ptr<Math::Point3> m_developedStart[2];
    std::unique_ptr<Math::Point3> m_developedEnd[2];
};

// One curve to map into the drawing: a kernel curve in ship space, owned,
// with the X range the cutting planes are chosen by.
class KEELFORM_EXPORT ShellExpansionCurveData {
public:
    // With a source of 0 nothing else is filled. The X values are read only
    // when the entity is a kernel curve; a kernel failure on the way leaves
    // what was filled so far.
    ShellExpansionCurveData(tag_t source, tag_t curve, bool outline, double precision);
    // Deletes the curve.
    ~ShellExpansionCurveData();
    ShellExpansionCurveData(const ShellExpansionCurveData&) = delete;
    ShellExpansionCurveData& operator=(const ShellExpansionCurveData&) = delete;

    tag_t GetSource() const { return m_source; }
    tag_t GetCurve() const { return m_curve; }
    double GetStartX() const { return m_startX; }
    double GetEndX() const { return m_endX; }
    double GetMinX() const { return m_minX; }
    double GetMaxX() const { return m_maxX; }
    bool IsCurve() const { return m_isCurve; }
    bool IsClosed() const { return m_closed; }
    bool IsOutline() const { return m_outline; }
    double GetPrecision() const { return m_precision; }

private:
    tag_t m_source = NULL_TAG;
    tag_t m_curve = NULL_TAG;
    double m_startX = 0, m_endX = 0, m_minX = 0, m_maxX = 0;
    bool m_isCurve = true;
    bool m_closed = false;
    bool m_outline = false;
    double m_precision = 0;
};

// The order of cutting planes: a position orders before another when it lies
// more than the comparator's tolerance below it, so positions closer than
// that are one key. The tolerance lives in the comparator of each map, so
// maps of computations that run side by side (a dialog's builder and the
// builder of a commit's update) keep their own order.
struct KEELFORM_EXPORT ShellExpansionPlaneLess {
    double tolerance = 0.0;
    bool operator()(double a, double b) const { return a < b - tolerance; }
};

using ShellExpansionPlaneMap =
    std::map<double, Memory::SharedPtr<ShellExpansionPlaneData>, ShellExpansionPlaneLess>;
using ShellExpansionCurveSet = std::set<Memory::SharedPtr<ShellExpansionCurveData>>;

// A new empty plane map whose positions are one key within the tolerance
// (0.99 T, kernel units).
KEELFORM_EXPORT ShellExpansionPlaneMap* ShellExpansionCreatePlaneMap(double tolerance);
// Inserts a plane record at the position unless a plane exists within the
// map's tolerance; true when it was inserted.
KEELFORM_EXPORT bool ShellExpansionInsertPlane(ShellExpansionPlaneMap& map, double position, tag_t framePlane,
                                               int additionalIndex);
// The plane at the position within the map's tolerance, or null.
KEELFORM_EXPORT ShellExpansionPlaneData* ShellExpansionFindPlane(ShellExpansionPlaneMap& map, double position);

// Joins sections split into two pieces with their neighbours (first pass of
// the drawing): developed start Z values of the planes with girths are
// lifted so that the drawing stays continuous across a run of two-piece
// sections. The starts still hold ship-space positions.
KEELFORM_EXPORT void ShellExpansionJoinTwoPieceRuns(ShellExpansionPlaneMap& map);

}  // namespace Ship
}  // namespace Vemo
