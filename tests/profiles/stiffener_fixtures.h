// Fixtures of the stiffener maker's tests: a maker whose construction steps
// and derived data a test can reach one at a time, and the plates, paths and
// sketches the steps work on (millimetre parts).
#pragma once
#include <set>
#include <vector>

#include "ship/no/ind/profiles/Ship_StiffenerMaker.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/types.h"

namespace StiffenerFx {

// A maker whose steps run one at a time.
struct Maker : Vemo::Ship::StiffenerMaker {
    using StiffenerMaker::ApplyFaceThicknessOffset;
    using StiffenerMaker::ApplyPlacementFaceOffset;
    using StiffenerMaker::CreatePlacementQgSheetBody;
    using StiffenerMaker::FindOppositeEdgeOfFace;
    using StiffenerMaker::PopulatePlacementFaceSet;
    using StiffenerMaker::ReadPlacementFaceThickness;
    using StiffenerMaker::CreateQgAbsoluteCrossSectionWireBody;
    using StiffenerMaker::CreateDerivedPathSection;
    using StiffenerMaker::OffsetPathOnPlacementFaceBody;
    using StiffenerMaker::CreateQgPathWirebody;
    using StiffenerMaker::AddAttributesToPath;
    using StiffenerMaker::TrimOrExtendPathToLimit;
    using StiffenerMaker::CreateCrossSectionQgBodies;
    using StiffenerMaker::CopyBodyTrackingVertex;
    using StiffenerMaker::FindClosestNormalOnBody;
    using StiffenerMaker::CreateQgSweptBody;
    using StiffenerMaker::AddEndCapsToSweptSheet;
    using StiffenerMaker::SetEdgeReinforcementOffset;
    using StiffenerMaker::ExtendPlacementBodyToPathEnds;
    using StiffenerMaker::FindAnchorPointOnBody;
    using StiffenerMaker::FindPathMidPoint;
    using StiffenerMaker::ApplyComplexMountingOffset;

    // The placement steps up to the offset sheet, then the path steps up to
    // the path wire (with `limited`, the path limited before it).
    void RunToPathWire(bool limited = false) {
        PopulatePlacementFaceSet();
        CreatePlacementQgSheetBody();
        CreateDerivedPathSection();
        ApplyPlacementFaceOffset();
        OffsetPathOnPlacementFaceBody();
        if (limited) TrimOrExtendPathToLimit();
        CreateQgPathWirebody();
    }
    void RunToLimitedPathWire() { RunToPathWire(true); }

    // The section, the placement and path steps, the mounting sheet and the
    // stations.
    void RunToStations(bool forBody) {
        CreateQgAbsoluteCrossSectionWireBody();
        PopulatePlacementFaceSet();
        ReadPlacementFaceThickness();
        CreatePlacementQgSheetBody();
        CreateDerivedPathSection();
        ApplyPlacementFaceOffset();
        OffsetPathOnPlacementFaceBody();
        TrimOrExtendPathToLimit();
        CreateQgPathWirebody();
        ApplyFaceThicknessOffset();
        CreateCrossSectionQgBodies(forBody);
    }

    const std::set<tag_t>& FaceSet() const { return m_placementFaceSet; }
    tag_t Sheet() const { return m_placementSheetBody; }
    tag_t SheetCopy() const { return m_placementSheetCopy; }
    tag_t MountingSheet() const { return m_mountingPlacementBody; }
    bool Planar() const { return m_placementIsPlanar; }
    bool ApplyMounting() const { return m_applyMountingOffset; }
    bool SimpleMounting() const { return m_simpleMountingOffset; }
    void SetPlacementFaceThickness(double t) { m_placementFaceThickness = t; }
    double PlacementFaceThickness() const { return m_placementFaceThickness; }
    tag_t SectionWire() const { return m_sectionWireBody; }
    tag_t BaseLineEdge() const { return m_baseLineEdge; }
    tag_t BaseLineWire() const { return m_baseLineWireBody; }
    double BaseLineLength() const { return m_baseLineLength; }
    double AnchorMoldingOffset() const { return m_anchorMoldingOffset; }
    double AnchorBaseOffset() const { return m_anchorBaseOffset; }
    tag_t DerivedSection() const { return m_derivedPathSection; }
    tag_t OffsetSection() const { return m_offsetPathSection; }
    tag_t LimitedSection() const { return m_limitedPathSection; }
    double EdgeReinforcementOffset() const { return m_edgeReinforcementOffset; }
    Vemo::Math::Vector3 AnchorPoint() const { return m_anchorPoint; }
    tag_t PathWire() const { return m_pathWireBody; }
    bool PathIsG1() const { return m_derivedPathIsG1; }
    Vemo::Math::Vector3 ReferenceDir() const { return m_referenceDir; }
    const std::vector<tag_t>& CrossSections() const { return m_crossSectionBodies; }
    const std::vector<tag_t>& PathStations() const { return m_pathStationVertices; }
    const std::vector<tag_t>& SectionStations() const { return m_sectionStationVertices; }
    const std::vector<double>& Twists() const { return m_twistAngles; }
    void SetPathIsG1(bool g1) { m_derivedPathIsG1 = g1; }
    void SetPlanar(bool planar) { m_placementIsPlanar = planar; }
    void SetResultBody(tag_t body) { m_resultBody = body; }
    tag_t ResultBody() const { return m_resultBody; }
    // Gives the maker a path wire of its own making.
    void SetPathWire(tag_t wire) { m_pathWireBody = wire; }
    void SetMountingFlags(bool apply, bool simple) {
        m_applyMountingOffset = apply;
        m_simpleMountingOffset = simple;
    }
    void ForgetBaseLineEdge() { m_baseLineEdge = NULL_TAG; }
    double MountingAngle() const { return m_mountingAngle; }
    tag_t TrialSweep() const { return m_trialSweptBody; }
    // Puts a wire of the curves over their intervals (kernel units) in
    // place of the path wire, its edges numbered.
    void SetPathWire(const std::vector<tag_t>& curves, const std::vector<QG_INTERVAL_t>& intervals) {
        QG_ENTITY_delete(1, &m_pathWireBody);
        m_pathWireBody = NULL_TAG;
        QG_CURVE_make_wire_body(static_cast<int>(curves.size()), curves.data(), intervals.data(), nullptr,
                                &m_pathWireBody, nullptr, nullptr, nullptr);
        AddAttributesToPath();
    }
    // Deletes the placement sheet (the path wire stays).
    void DropSheet() {
        QG_ENTITY_delete(1, &m_placementSheetBody);
        m_placementSheetBody = NULL_TAG;
    }
    // Replaces the placement sheet (the maker owns the new one).
    void ReplaceSheet(tag_t sheet);

    // A station as the cross-section step leaves it for a path along +x on a
    // placement facing +z: a copy of the section wire (`baseLine`: of the
    // base-line wire) with its anchor at the path point (mm), the section's
    // y axis up and its z axis against the path; with `face` the copy is a
    // face. The point becomes a vertex of the path wire; `twist` (radians)
    // is recorded with it, and with `sectionCopy` false the station has no
    // section of its own.
    void AddStation(const std::vector<double>& pointMm, bool face, bool baseLine = false, double twist = 0.0,
                    bool sectionCopy = true);
    // The path, placement and section steps of a plate section h x t on
    // the plate's top face along the straight line (mm), with the path's
    // attributes.
    void RunPlateSectionToPath(tag_t placement, tag_t path, double h = 100, double t = 10);
};

// Gives the maker the distance and angular tolerances the tests work to
// (0.01 and 0.5).
void Tolerances(Vemo::Ship::StiffenerMaker& m);
// The 1000 x 500 x 12 plate (x 0..1000, y 0..500, z 0..12; or lx by ly) held by a body
// object; its top face (z = 12) carries the role "MOLDINGLINE", its bottom
// face "OPPOSINGMOLDINGLINE".
tag_t RolePlate(double lx = 1000, double ly = 500);
// A plate standing across the x axis, held by a body object: x from x0 to
// x0 + 12, y from 0 to `width`, z from -100 to 300 (through the role plate).
// Its face towards -x carries "MOLDINGLINE" and, with `opposing`, its face
// towards +x "OPPOSINGMOLDINGLINE"; without `roles` neither.
tag_t LimitPlate(double x0, double width = 500, bool opposing = true, bool roles = true);
// The cylindrical plate of radii 1000..1010 about the y axis, from 60 to 120
// degrees above the xy plane and y 0..300, held by a body object; its outer
// face carries the role "MOLDINGLINE".
tag_t RoleCylinderPlate();
// An angle-bar sketch of the work part in the xy plane: molding line x = 0
// from y 100 down to 0, base line y = 0 from x 0 to 50, the flange's end
// and top (x 50, y 0..8 and y 8, x 50..10), the opposing molding line x = 10
// from y 8 to 100 and the top line y = 100 back to x 0; with `roles` the
// lines carry their "MK_TYPE". Named points "A" at the corner (0, 0) and
// "B" at (10, 100) carry "ANCHOR_POINT".
tag_t LSketch(bool roles = true);
// A sketch of the work part with no curves.
tag_t EmptySketch();
// Faces of a body object by the direction they face.
tag_t Face(tag_t body, double x, double y, double z);
// The unit normal of a kernel face at its middle and its middle point (mm).
void MidNormal(tag_t kernelFace, double point[3], double normal[3]);
// An integer field of the entity's construction data; -1 when it has none.
int FieldOf(tag_t entity, int field);
// Volume of a kernel body in cubic millimetres.
double VolumeMm3(tag_t kernelBody);
// Box of a kernel entity in millimetres: low x, y, z, high x, y, z.
std::vector<double> Box(tag_t kernelEntity);
// Position of a kernel vertex in millimetres.
std::vector<double> VertexAt(tag_t vertex);

}  // namespace StiffenerFx
