// The vent-hole marking engine: one process-wide instance, built when the
// library loads, with its settings record. It shares the design of the
// knuckled-profiles tool (Ship_KnuckledProfiles.h) and adds the grid planes
// the user chose.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/mfgcurves/Ship_DiagramTool.h"
#include "vemo/math.h"

namespace Vemo {
namespace Ship {

struct KEELFORM_EXPORT VhmSettings {
    double blockOffsetEnglish = 4.0;
    double blockOffsetMetric = 100.0;
    int numberOfTableRows = 5;
    int referencePlane = 0;
    bool deletePreviousDiagrams = true;
    std::string profileIdentifier = "PROFILE";
    std::string curvedForm = "NONPLANAR";
    std::string planarForm = "PLANAR";
    std::string baseLineType = "baseLine";
    std::string moldingLineType = "moldingLine";
    bool measurementSide = false;
    std::string referenceSetName = "VentilationHoles";
    std::string circleTypeName = "Kreis";
    std::string ellipseTypeName = "Ellipse";
    std::string manholeTypeName = "Mannloch";
    std::string rectangleTypeName = "Rechteck";
    int sketchLineLayer = 2;
    int sketchLineColour = 2;
    int sketchLineFont = 1;
    int sketchLineWidth = 0;
    int sketchTextLayer = 155;
    int sketchTextColour = 5;
    double sketchTextHeightEnglish = 0.8;
    double sketchTextHeightMetric = 20.0;
    int sketchTextWidth = 2;
    int sketchTextPrecision = 3;
    bool sketchTextKeepsTrailingZeroes = true;
    int tableLineColour = 3;
    int tableLineFont = 4;
    int tableLineWidth = 2;
    int tableTextLayer = 255;
    int tableTextColour = 13;
    double tableTextHeightEnglish = 0.6;
    double tableTextHeightMetric = 15.0;
    int tableTextWidth = 1;
    int tableTextPrecision = 3;
    bool tableTextKeepsTrailingZeroes = true;
    bool needsReading = true;
    bool readSuccessfully = false;
};

// A grid plane the diagrams mark where it crosses a profile: a point of the
// plane, its normal and its grid name.
struct KEELFORM_EXPORT VhmGridPlane {
    Math::Point3 point;
    Math::Vector3 normal;
    std::string name;
};

class KEELFORM_EXPORT VentHoles : public DiagramTool {
public:
    // Not initialised, the run values of no settings, no grid planes, an
    // empty body list and no log server.
    VentHoles();

    // Clears the run, attaches the server, reads the settings the first time
    // after load and clears again with them; whether the settings were read
    // successfully (the tool stays uninitialised otherwise).
    bool Initialize(const LogServer* server);
    // The run values afresh (the vent-hole settings when they were read, else
    // block offset 100.0, 5 rows and deleting earlier diagrams), no profile
    // bodies and no grid planes.
    void Clear();
    // Hands the server to the tool's log and to the profile-topology engine;
    // null detaches both.
    void SetLogServer(const LogServer* server);
    // The stiffener bodies of the work part whose "SA_FORM" is the curved or
    // the planar form.
    void FindProfileBodies();
    // One diagram per profile that has vent holes, stacked downwards from the
    // reference coordinate system; true when no profile failed.
    bool CreateMfgItems() const;
    // Empties the grid planes and inserts every tag (a null array leaves
    // the set empty).
    void SetGridPlanes(const tag_t* planes, int count);
    const std::set<tag_t>& GetGridPlanes() const { return m_gridPlanes; }
    bool HasSomeProfileBody() const { return !m_profileBodies.empty(); }
    const std::vector<tag_t>& GetProfileBodies() const { return m_profileBodies; }
    const LogService& GetLog() const { return m_log; }
    int GetRefPlaneType() const;
    // The diagrams the last CreateMfgItems drew (also those that failed
    // while drawing).
    int GetDrawnDiagramCount() const { return m_drawnDiagrams; }
    // The grid records of the chosen planes: datum planes with a non-empty
    // "GSDNUMBER", in ascending tag order.
    std::vector<VhmGridPlane> MakeGridRecords() const;

private:
    std::set<tag_t> m_gridPlanes;
    std::vector<tag_t> m_profileBodies;
    // Runs log through it from const members.
    mutable LogService m_log;
    mutable int m_drawnDiagrams = 0;
};

KEELFORM_EXPORT VhmSettings& VENT_HOLES_get_settings();
// Reads the settings from the customer defaults the first time after load
// (every key, in order, each failure logged and counted); whether they were
// read successfully, then and ever after while the module stays loaded.
KEELFORM_EXPORT bool VENT_HOLES_read_settings(LogService* log);
// The module's vent-hole marking engine.
KEELFORM_EXPORT VentHoles* VENT_HOLES_get_class_mutator();

}  // namespace Ship
}  // namespace Vemo
