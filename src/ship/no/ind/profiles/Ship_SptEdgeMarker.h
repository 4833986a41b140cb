// The edge marker of a profile body: finds, on the body's marking faces, the
// base line, the top line, the edges of both profile ends, the order of the
// faces from one end to the other and the direction the profile runs. The
// caller owns the four lists the marker fills and reads its results from
// them; each step answers false (and logs with the caller's header) when it
// fails, and the caller stops there.
#pragma once
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "ship/no/ind/profiles/Ship_SptFaceLoop.h"
#include "ship/no/ind/profiles/Ship_SptMlfBoundry.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {

class LogService;

class KEELFORM_EXPORT SptEdgeMarker {
public:
    SptEdgeMarker() = default;
    SptEdgeMarker(const SptEdgeMarker&) = delete;
    SptEdgeMarker& operator=(const SptEdgeMarker&) = delete;
    ~SptEdgeMarker();

    // `headerFormat` is printed before each message with one %s for the
    // profile name. Ready, and the four lists emptied, only when every input
    // is given.
    bool Initialize(LogService* log, const char* headerFormat, const char* profileName,
                    std::vector<tag_t>* baseLineFaces, std::vector<SptFaceLoop>* faceLoops,
                    std::vector<SptMlfBoundry>* boundaries, std::vector<unsigned>* faceOrder);
    bool CreateMarkingFaces(const std::vector<tag_t>& markingFaces);
    void MatchProfileEnds(const std::vector<tag_t>& end1Faces, const std::vector<tag_t>& end2Faces);
    bool FindAdjacentMarkingFaces(bool lastOnly);
    bool AssignBaseLineEdges();
    bool DeriveBaseAndTopLines();
    bool FindAdjacentMarkingFacesBySmoothEdges(double angleDegrees);
    bool AssignProfileEnds();
    bool OrderMarkingFaces();
    bool OrientMarkingFaces(bool reverse);

    bool IsReady() const { return m_ready; }
    unsigned End1Face() const { return m_end1Face; }
    unsigned End2Face() const { return m_end2Face; }
    bool End1Found() const { return m_end1Found; }
    bool End2Found() const { return m_end2Found; }

    // Whether the point is the face's extreme point along D (along -D with
    // `side`), -H and then N deciding among equal candidates, within the
    // tolerance.
    static bool IsFaceExtremeAt(tag_t face, const Math::Point3& point, bool side, const Math::Vector3& d,
                                const Math::Vector3& h, const Math::Vector3& n, double tolerance);

private:
    bool CreateMarkingFace(tag_t face);
    bool AddMarkingFace(tag_t face);
    bool AssignBaseLineEdgesOfFace(unsigned index);
    bool DeriveBaseLineFromNeighbours(unsigned index);
    void PointBoundariesAtLoops();
    void Log(const char* format, ...) const;

    bool m_ready = false;
    LogService* m_log = nullptr;
    std::string m_header;
    std::string m_profileName;
    std::vector<tag_t>* m_baseLineFaces = nullptr;
    std::vector<SptFaceLoop>* m_loops = nullptr;
    std::vector<SptMlfBoundry>* m_boundaries = nullptr;
    std::vector<unsigned>* m_order = nullptr;
    unsigned m_end1Face = 0, m_end2Face = 0;
    bool m_end1Found = false, m_end2Found = false;
};

}  // namespace Ship
}  // namespace Vemo
