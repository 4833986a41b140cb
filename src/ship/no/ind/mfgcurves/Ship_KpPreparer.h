// The preparer of knuckled profiles: reads one profile body at a time as a
// chain of marking faces from the profile's first end to its second, each
// bounded by its base line and top line, and keeps per face the limits of
// both lines and the face height, and the offset between the starts of base
// line and top line. One preparer serves a whole run of the tool and carries
// the diagram coordinate system the tool moves down after each diagram.
#pragma once
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "ship/no/ind/mfgcurves/Ship_DiagramProfile.h"
#include "ship/no/ind/mfgcurves/Ship_KpLimiter.h"
#include "vemo/csys.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {

class KnuckledProfiles;
class LogService;

class KEELFORM_EXPORT KpPreparer {
public:
    KpPreparer(tag_t workPart, const KnuckledProfiles* tool, LogService* log, const CSYS_s& csys);
    ~KpPreparer() { Reset(); }
    KpPreparer(const KpPreparer&) = delete;
    KpPreparer& operator=(const KpPreparer&) = delete;

    // Prepares one profile; false when it cannot be drawn (logged with the
    // profile's label).
    bool Prepare(tag_t body);
    // Forgets the current profile; keeps work part, tool, log and the
    // diagram coordinate system.
    void Reset();

    tag_t GetWorkPart() const { return m_workPart; }
    const KnuckledProfiles* GetTool() const { return m_tool; }
    LogService* GetLog() const { return m_log; }
    CSYS_s& DiagramCsys() { return m_csys; }
    const CSYS_s& DiagramCsys() const { return m_csys; }
    const DiagramProfileIdentity& Profile() const { return m_profile; }
    const DiagramProfileTopology& Topology() const { return m_topology; }
    const std::vector<KpSegment>& Segments() const { return m_segments; }
    double GetBaseLineStartOffset() const { return m_baseStartOffset; }
    double GetTopLineStartOffset() const { return m_topStartOffset; }

private:
    bool CollectFaces(DiagramProfileFaces* faces);
    bool ComputeStartOffsets();
    bool BuildSegments();
    void LogException(int code, const char* message);

    tag_t m_workPart;
    const KnuckledProfiles* m_tool;
    LogService* m_log;
    CSYS_s m_csys;
    DiagramProfileIdentity m_profile;
    DiagramProfileTopology m_topology;
    std::vector<KpSegment> m_segments;
    double m_baseStartOffset = 0.0;
    double m_topStartOffset = 0.0;
};

}  // namespace Ship
}  // namespace Vemo
