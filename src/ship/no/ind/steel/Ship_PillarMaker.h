// The pillar maker: the solid of one straight pillar of constant section
// between two end positions, optionally ended by a start cap and an end cap of
// their own sections, built with the geometric kernel.
//
// A plain object, neither persisted nor registered: construct it, set its
// inputs, call CreateQgBody once and destroy it. It owns the kernel entities
// of its work state (the path wire, the section wires and their sheets) and
// releases them when destroyed, on success and on failure alike; the bodies
// CreateQgBody hands out belong to the caller. Because it owns kernel
// entities, a maker is neither copied nor assigned.
//
// Lengths are part units, angles degrees; the maker scales to kernel units
// at the kernel boundary. Expressions are read, never owned.
#pragma once
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "ship/no/ind/steel/ship_pillar_types.h"
#include "vemo/math.h"
#include "vemo/types.h"

namespace Vemo {
class EXP_expression;
namespace Ship {

class KEELFORM_EXPORT PillarMaker {
public:
    PillarMaker();
    ~PillarMaker();
    PillarMaker(const PillarMaker&) = delete;
    PillarMaker& operator=(const PillarMaker&) = delete;

    // --- inputs (stored as given, no check) ------------------------------------
    // Sketch features of the sections; a cap stock of 0 means no such cap.
    void SetMainStock(tag_t value) { m_mainStock = value; }
    void SetStartCapStock(tag_t value) { m_startCapStock = value; }
    void SetEndCapStock(tag_t value) { m_endCapStock = value; }
    // Placement objects of the three methods.
    void SetCoordSystem(tag_t value) { m_coordSystem = value; }
    void SetStartPlane(tag_t value) { m_startPlane = value; }
    void SetEndPlane(tag_t value) { m_endPlane = value; }
    void SetLine1(tag_t value) { m_line1 = value; }
    void SetLine2(tag_t value) { m_line2 = value; }
    void SetGuideCurve(tag_t value) { m_guideCurve = value; }
    void SetOrientationLine(tag_t value) { m_orientationLine = value; }
    void SetReverseLine1Offset(bool value) { m_reverseLine1Offset = value; }
    void SetReverseLine2Offset(bool value) { m_reverseLine2Offset = value; }
    void SetReverseStartOffset(bool value) { m_reverseStartOffset = value; }
    void SetReverseEndOffset(bool value) { m_reverseEndOffset = value; }
    // 0 None, 1 TwoSided, 2 Symmetric (JA_PILLAR_BUILDER_CapOptions).
    void SetSupportCapOptions(int value) { m_supportCapOptions = value; }
    // Rotation of the section about the pillar axis (degrees); every method
    // needs it.
    void SetAngularDim(EXP_expression* value) { m_angularDim = value; }
    // Start shift along the axis, and end shift (SpecifyLine) or end position
    // along the axis (SpecifyCsys); null reads as 0.
    void SetStartOffset(EXP_expression* value) { m_startOffset = value; }
    void SetEndOffset(EXP_expression* value) { m_endOffset = value; }
    // Distances of the start point from the two lines (TwoPlanesandLines).
    void SetLine1Offset(EXP_expression* value) { m_line1Offset = value; }
    void SetLine2Offset(EXP_expression* value) { m_line2Offset = value; }
    // The start cap thickness serves both caps when the caps are symmetric.
    void SetStartCapThickness(EXP_expression* value) { m_startCapThickness = value; }
    void SetEndCapThickness(EXP_expression* value) { m_endCapThickness = value; }
    // 0 TwoPlanesandLines, 1 SpecifyLine, 2 SpecifyCsys
    // (JA_PILLAR_BUILDER_CreationMethod); any other value places as 2.
    void SetPlacementMethod(int value) { m_placementMethod = value; }
    // Part units: the degenerate-path test and the section placement.
    void SetDistanceTolerance(double value) { m_distanceTolerance = value; }
    // Kept with the inputs; the construction does not read them.
    void SetAngularTolerance(double value) { m_angularTolerance = value; }
    void SetAlgorithmVersion(int value) { m_algorithmVersion = value; }

    // --- results ---------------------------------------------------------------
    // Builds the pillar: on return `bodies` (cleared first) holds the united
    // body, or the separate pieces when they were not united; they belong to
    // the caller. Raises 671385 when no body was made, 671397 for a section
    // sketch without curves or with a curve end off its curve, 690027 for a
    // curve that cannot be converted; on every failure the kernel entities
    // made on the way are released.
    void CreateQgBody(std::vector<tag_t>& bodies);

    // The placement: the start point, the axes (z along the pillar) and the
    // four axial positions (part units from the start point along z): where
    // the path starts, where the main piece starts and ends, where the path
    // ends. A cap of positive thickness is taken out of the pillar's length,
    // one of negative thickness added beyond its end.
    void Calculate(Math::Point3& startPoint, Math::Vector3& xAxis, Math::Vector3& yAxis, Math::Vector3& zAxis,
                   double& pathStart, double& mainStart, double& mainEnd, double& pathEnd) const;

    // Rotates the vector about the axis (null: the z axis) by the angle
    // (radians).
    static void RotateVector(double angle, const Math::Vector3* axis, Math::Vector3& vector);

    // The work state, for callers that look at a run's pieces.
    tag_t GetPathWireBody() const { return m_pathWireBody; }
    const std::vector<tag_t>& GetProfileList() const { return m_profileList; }
    tag_t GetResultBody() const { return m_resultBody; }

private:
    // The construction steps, in the order CreateQgBody runs them.
    void CreateQgStartCapSectionWireBody();
    void CreateQgMainSectionWireBody();
    void CreateQgEndCapSectionWireBody();
    tag_t CreateQgSectionWireBody(tag_t stock);
    void CreateQgPathWirebody();
    void CreateCrossSectionQgBodies();
    void CreateCrossSectionQgBody(tag_t& wire);
    void GetCrossSectionOrientationVector(double origin[3], double orientation[3]) const;
    void TransformBodyToPathUsingVector(tag_t sheet, const double origin[3], const double orientation[3]);
    tag_t CreateCrossSectionTransform(const double origin[3], const double orientation[3],
                                      const double tangent[3]) const;
    void CreateQgExtrudeBody(std::vector<tag_t>& bodies);
    // Releases every kernel entity the maker still owns.
    void ReleaseWorkState();

    // Inputs.
    tag_t m_mainStock;
    tag_t m_startCapStock;
    tag_t m_endCapStock;
    tag_t m_coordSystem;
    tag_t m_startPlane;
    tag_t m_endPlane;
    tag_t m_line1;
    tag_t m_line2;
    tag_t m_guideCurve;
    tag_t m_orientationLine;
    bool m_reverseLine1Offset;
    bool m_reverseLine2Offset;
    bool m_reverseStartOffset;
    bool m_reverseEndOffset;
    int m_supportCapOptions;
    EXP_expression* m_angularDim;
    EXP_expression* m_startOffset;
    EXP_expression* m_endOffset;
    EXP_expression* m_line1Offset;
    EXP_expression* m_line2Offset;
    EXP_expression* m_startCapThickness;
    EXP_expression* m_endCapThickness;
    int m_placementMethod;
    double m_distanceTolerance;
    double m_angularTolerance;
    double m_algorithmVersion;

    // Work state: kernel entities owned until the destructor.
    tag_t m_pathWireBody;
    tag_t m_startCapWireBody;
    tag_t m_mainWireBody;
    tag_t m_endCapWireBody;
    std::vector<tag_t> m_profileList;  // start cap, main, end cap: those that exist
    tag_t m_resultBody;
};

}  // namespace Ship
}  // namespace Vemo
