// The knuckled-profiles diagram tool: one process-wide instance, built when
// the library loads, with its settings record. The builders of the
// knuckled-profile diagrams drive it; until the first initialisation reads
// the customer defaults, the settings keep their built-in values and count
// as not read.
#pragma once
#include <string>
#include <vector>

#include "ship/no/ind/mfgcurves/Ship_DiagramTool.h"

namespace Vemo {
namespace Ship {

struct KEELFORM_EXPORT KnuckledProfilesSettings {
    double blockOffsetEnglish = 4.0;
    double blockOffsetMetric = 100.0;
    int numberOfTableRows = 10;
    int referencePlane = 0;
    bool deletePreviousDiagrams = true;
    std::string profileIdentifier = "PROFILE";
    std::string formedForm = "STRAIGHTBRAKE";
    std::string baseLineType = "BASELINE";
    std::string moldingLineType = "MOLDINGLINE";
    bool measurementSide = false;
    std::string referenceSetName = "KNUCKLEDPROFILE";
    int sketchLineColour = 65;
    int sketchLineFont = 1;
    int sketchLineLayer = 100;
    int sketchLineWidth = 0;
    int sketchTextColour = 152;
    double sketchTextHeightEnglish = 0.8;
    double sketchTextHeightMetric = 20.0;
    int sketchTextWidth = 2;
    int sketchTextLayer = 100;
    int sketchTextPrecision = 1;
    bool sketchTextKeepsTrailingZeroes = true;
    int tableLineColour = 61;
    int tableLineFont = 4;
    int tableLineWidth = 2;
    int tableTextColour = 161;
    double tableTextHeightEnglish = 0.6;
    double tableTextHeightMetric = 15.0;
    int tableTextWidth = 1;
    int tableTextLayer = 100;
    int tableTextPrecision = 3;
    bool tableTextKeepsTrailingZeroes = true;
    std::string angleAwaySuffix = "AS";
    std::string angleTowardsSuffix = "DS";
    bool needsReading = true;
    bool readSuccessfully = false;
};

class KEELFORM_EXPORT KnuckledProfiles : public DiagramTool {
public:
    // Not initialised, the run values of no settings, an empty body list and
    // no log server.
    KnuckledProfiles();

    // Clears, attaches the log server, reads the settings from the customer
    // defaults (only the first time after load: a failed read leaves the
    // tool uninitialised until the module is loaded again) and clears again
    // with the settings' values. Whether the tool is ready.
    bool Initialize(const LogServer* server);
    // The run values afresh (DiagramTool::ResetRun with this tool's
    // settings) and no profile bodies.
    void Clear();
    // The tool's log and the profile-topology engine's go to the server;
    // null detaches them.
    void SetLogServer(const LogServer* server) { AttachLogServer(m_log, server); }
    // The work part's stiffener bodies whose "SA_FORM" is the formed form.
    void FindProfileBodies();
    // Draws one diagram per body, each below the one before; true when every
    // body was prepared and drawn without a failure.
    bool CreateMfgItems() const;
    // How many diagrams the last CreateMfgItems drew (a drawing that failed
    // part way counts: what it drew stays).
    int GetDrawnDiagramCount() const { return m_drawnDiagrams; }
    bool HasSomeProfileBody() const { return !m_profileBodies.empty(); }
    const std::vector<tag_t>& GetProfileBodies() const { return m_profileBodies; }
    const LogService& GetLog() const { return m_log; }
    // The reference-plane setting (valid once the tool is initialised).
    int GetRefPlaneType() const;

private:
    std::vector<tag_t> m_profileBodies;
    // Logging changes nothing the tool computes.
    mutable LogService m_log;
    mutable int m_drawnDiagrams = 0;
};

// The settings record of the knuckled-profiles tool.
KEELFORM_EXPORT KnuckledProfilesSettings& KNUCKLED_PROFILES_get_settings();
// The module's knuckled-profiles tool.
KEELFORM_EXPORT KnuckledProfiles* KNUCKLED_PROFILES_get_class_mutator();

}  // namespace Ship
}  // namespace Vemo
