// The stiffener maker's life cycle: construction, release of its derived data.
#include "ship/no/ind/profiles/Ship_StiffenerMaker.h"

#include "ship/no/ind/profiles/Ship_StiffenerMaker_internal.h"

#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace SM = StiffenerMakerDetail;

// Starts a maker with null tags, zero values and default methods, and takes its derived data down
// again. Destruction and a reset between runs share one release path, which forgets a tag before
// trying to release what it names, so a failed release leaves no stale tag behind. Host objects
// are logged with the update for later deletion, while kernel entities are deleted directly. Input
// fields are left alone, so a reset maker can run again with the same settings.
StiffenerMaker::StiffenerMaker()
    : m_type(JA_STIFFENER_BUILDER_types_Stiffener),
      m_sectionType(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Profile),
      m_profileSketch(NULL_TAG),
      m_plateHeightValue(0.0),
      m_plateThicknessValue(0.0),
      m_placementGeometry(NULL_TAG),
      m_faceOffsetValue(0.0),
      m_faceReverseDirection(false),
      m_mountingMethod(JA_STIFFENER_BUILDER_MountingMethods_NoOffset),
      m_edgeReinforcementAlignment(JA_STIFFENER_BUILDER_EdgeReinforcementAlignmentMethod_Center),
      m_pathGeometry(NULL_TAG),
      m_pathOffsetValue(0.0),
      m_pathReverseDirection(false),
      m_flipPathDatum(false),
      m_startLimitMethod(JA_STIFFENER_LIMIT_BUILDER_LimitType_Value),
      m_startLimitValue(0.0),
      m_startSquareCutClearance(0.0),
      m_startLimitGeometry(NULL_TAG),
      m_endLimitMethod(JA_STIFFENER_LIMIT_BUILDER_LimitType_Value),
      m_endLimitValue(0.0),
      m_endSquareCutClearance(0.0),
      m_endLimitGeometry(NULL_TAG),
      m_orientType(JA_STIFFENER_BUILDER_OrientationMethod_FaceNormal),
      m_orientVector(NULL_TAG),
      m_mountingAngle(0.0),
      m_distanceTolerance(0.0),
      m_angularTolerance(0.0),
      m_algorithmVersion(0.0),
      m_derivedPathSection(NULL_TAG),
      m_offsetPathSection(NULL_TAG),
      m_limitedPathSection(NULL_TAG),
      m_derivedPathIsG1(false),
      m_placementIsPlanar(false),
      m_placementSheetBody(NULL_TAG),
      m_placementSheetCopy(NULL_TAG),
      m_pathWireBody(NULL_TAG),
      m_sectionWireBody(NULL_TAG),
      m_sectionFirstVertex(NULL_TAG),
      m_resultBody(NULL_TAG),
      m_placementFaceThickness(0.0),
      m_edgeReinforcementOffset(0.0),
      m_applyMountingOffset(false),
      m_simpleMountingOffset(false),
      m_mountingPlacementBody(NULL_TAG),
      m_baseLineLength(0.0),
      m_baseLineWireBody(NULL_TAG),
      m_trialSweptBody(NULL_TAG),
      m_baseLineEdge(NULL_TAG),
      m_anchorMoldingOffset(0.0),
      m_anchorBaseOffset(0.0) {}

StiffenerMaker::~StiffenerMaker() { ResetDerivedData(); }

// Yields zero until the caller has set a distance tolerance, since the constructor starts it at
// 0.0.
double StiffenerMaker::Tol() const { return m_distanceTolerance * StiffenerMakerDetail::Scale(); }

// Takes the tag by reference and clears it before the delete, so the member is null even when the
// delete raises. The liveness test skips an entity that has already gone, for instance through a
// copy of this maker.
void StiffenerMaker::DeleteKernelEntity(tag_t& entity) {
    tag_t e = entity;
    entity = NULL_TAG;
    if (SM::Alive(e)) QG_ENTITY_delete(1, &e);
}

void StiffenerMaker::ResetDerivedData() {
    // Runs from the destructor and after failed runs: each release stands on
    // its own, and a release that fails only leaves that entity behind.
    auto guarded = [](auto&& release) {
        // Nothing may escape from here: an exception leaving the destructor would end the program,
        // and one leaving a release would skip those after it.
        try {
            release();
        } catch (Vemo::Error::Exception& e) {
            e.Acknowledge();
        } catch (...) {
        }
    };
    m_placementFaceSet.clear();
    // Pointers to the members let the loop null the fields themselves; the lambda holds its own
    // copy of the tag.
    for (tag_t* section : {&m_derivedPathSection, &m_offsetPathSection, &m_limitedPathSection}) {
        tag_t s = *section;
        *section = NULL_TAG;
        if (s) guarded([s] { UPDATE_log_object_to_delete(s); });
    }
    // The guard sits inside the loop, so one object that cannot be logged does not keep the others
    // from being logged.
    for (tag_t object : m_hostEntitiesToDelete) guarded([object] { UPDATE_log_entity_to_delete(object); });
    m_hostEntitiesToDelete.clear();
    // The set is copied out and emptied first; one guard then covers the whole batch.
    std::vector<tag_t> temporaries(m_qgEntitiesToDelete.begin(), m_qgEntitiesToDelete.end());
    m_qgEntitiesToDelete.clear();
    guarded([&] { SM::DeleteLive(temporaries); });
    for (tag_t* body : {&m_placementSheetBody, &m_placementSheetCopy, &m_mountingPlacementBody, &m_pathWireBody,
                        &m_sectionWireBody, &m_baseLineWireBody, &m_trialSweptBody})
        guarded([this, body] { DeleteKernelEntity(*body); });
    std::vector<tag_t> sections;
    // The swap empties the member before the delete is tried.
    sections.swap(m_crossSectionBodies);
    guarded([&] { SM::DeleteLive(sections); });
    // Station vertices are only forgotten; no delete is issued for them here.
    m_pathStationVertices.clear();
    m_sectionStationVertices.clear();
    m_twistAngles.clear();
    m_placementFaceThickness = 0.0;
    m_edgeReinforcementOffset = 0.0;
    m_anchorMoldingOffset = 0.0;
    m_anchorBaseOffset = 0.0;
    m_resultBody = NULL_TAG;  // the caller's
    // The base-line edge and first vertex belong to the section wire released above, so their tags
    // must not outlive it.
    m_baseLineEdge = NULL_TAG;
    m_sectionFirstVertex = NULL_TAG;
    m_derivedPathIsG1 = false;
    m_placementIsPlanar = false;
    m_applyMountingOffset = false;
    m_simpleMountingOffset = false;
}

}  // namespace Ship
}  // namespace Vemo
