// One profile body prepared for its vent-hole diagram: its faces sorted into
// base-line, marking and end-cut faces, its vent holes read from the
// attributes the steel features leave on the hole faces, and its base line
// and top line along the whole profile, which the diagram measures holes and
// grid crossings against.
#pragma once
#include <string>
#include <vector>

#include "ship/no/ind/mfgcurves/Ship_DiagramProfile.h"
#include "ship/no/ind/mfgoutput/Ship_VhmHoleShape.h"
#include "ship/no/ind/profiles/Ship_ProfileTopology.h"
#include "ship/no/ind/profiles/Ship_SptFaceLoop.h"
#include "ship/no/ind/profiles/Ship_SptMlfBoundry.h"

namespace Vemo {
namespace Ship {

class LogService;
class VentHoles;
struct VhmGridPlane;

class KEELFORM_EXPORT VhmProfile {
public:
    VhmProfile(tag_t workPart, const VentHoles* engine, LogService* log, const CSYS_s& csys,
               const std::vector<VhmGridPlane>* gridPlanes);
    ~VhmProfile();
    VhmProfile(const VhmProfile&) = delete;
    VhmProfile& operator=(const VhmProfile&) = delete;

    // Prepares the body; true on success, also for a body without holes
    // (then nothing else is read and HasHoles is false).
    bool Prepare(tag_t body);
    // Forgets the current profile; its base and top lines go at the next
    // update.
    void Reset();

    bool HasHoles() const { return !m_holes.empty(); }
    tag_t GetProfileBody() const { return m_identity.body; }
    tag_t GetProfilePart() const { return m_identity.part; }
    tag_t GetWorkPart() const { return m_workPart; }
    const UString& GetLabel() const { return m_identity.label; }
    const std::vector<VhmHoleRecord>& GetHoles() const { return m_holes; }
    const std::vector<VhmGridPlane>& GetGridPlanes() const { return *m_gridPlanes; }
    const SptCurveEvaluator& GetBaseLine() const { return m_baseLine; }
    const SptCurveEvaluator& GetTopLine() const { return m_topLine; }
    double GetProfileHeight() const { return m_height; }
    const std::vector<SptFaceLoop>& GetFaceLoops() const { return m_topology.faceLoops; }
    const std::vector<unsigned>& GetFaceOrder() const { return m_topology.faceOrder; }
    const CSYS_s& GetDiagramCsys() const { return m_csys; }
    // The next diagram starts below this one: the origin goes down by the
    // height drawn and the offset between diagrams.
    void MoveOrigin(double height, double offset);

    // Reads a hole from a face's six vent-hole texts: false (and the system
    // log line) when the point or an axis is not three numbers.
    static bool ReadHole(tag_t face, const std::string texts[6], VhmHoleRecord* hole);

private:
    bool CollectFacesAndHoles(DiagramProfileFaces* faces);
    bool BuildProfileLines();
    // Whether the surface rule turns a planar face's lines round.
    bool SurfaceRuleReverses(tag_t face) const;
    // The base and top pieces of a bent face; false when its splines are
    // missing or an extension line cannot be made.
    bool AddBentFacePieces(unsigned index, bool first, bool last, const SptFacePoint& baseBegin,
                           const SptFacePoint& baseEnd, std::vector<tag_t>* basePieces,
                           std::vector<tag_t>* topPieces, std::vector<tag_t>* kept);
    tag_t JoinPieces(const std::vector<tag_t>& pieces, SptCurveEvaluator* line);
    void Error(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    tag_t m_workPart = NULL_TAG;
    const VentHoles* m_engine = nullptr;
    LogService* m_log = nullptr;
    CSYS_s m_csys;
    const std::vector<VhmGridPlane>* m_gridPlanes = nullptr;
    DiagramProfileIdentity m_identity;
    DiagramProfileTopology m_topology;
    SptCurveEvaluator m_baseLine, m_topLine;
    double m_height = 0.0;
    std::vector<VhmHoleRecord> m_holes;
};

}  // namespace Ship
}  // namespace Vemo
