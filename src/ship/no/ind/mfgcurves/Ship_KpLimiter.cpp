/*
 * Finds where a base line or top line ends on a marking face and which way it leaves the face
 * there. Populate takes the junction vertices and edges from the boundary's face loop, then reads
 * points and tangents off the edge curves. KpDetails relies on the resulting outward directions
 * for its knuckle angles.
 */
#include "ship/no/ind/mfgcurves/Ship_KpLimiter.h"

#include "ship/no/ind/core/Ship_LogService.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/profiles/Ship_ProfileTopology.h"
#include "vemo/nat.h"

namespace Vemo {
namespace Ship {

namespace {

void kpLimiterLog(const char* format, const char* lineWord, const char* sideWord) {
    if (LogService* log = SPT_GetLogServer())
        log->Error(__FILE__, __LINE__, nat110(format), nat110(lineWord), nat110(sideWord));
}

}  // namespace

bool KpLimiter::Populate(const SptMlfBoundry& boundary, Line which) {
    const bool base = which == BASE_LINE;
    const SptEdgeRange& line = base ? boundary.baseLine : boundary.topLine;
    length = base ? boundary.baseLineLength : boundary.topLineLength;
    const unsigned edgeType = base ? SPT_EDGE_BASE_LINE : SPT_EDGE_TOP_LINE;
    const SptFaceLoop* loop = boundary.loop;
    const SptEdgeRange* sides[2] = {&boundary.begin, &boundary.end};
    const char* const sideWords[2] = {"atBegin", "atEnd"};
    Math::Point3 vertices[2];
    tag_t edges[2] = {NULL_TAG, NULL_TAG};
    bool failed = false;
    // Both sides are tried before giving up, so one call logs the problems of both. Without a face
    // loop, each side fails at the vertex. The points and directions are still untouched at that
    // stage, but the length is already set.
    for (int s = 0; s < 2; ++s) {
        unsigned index = 0;
        const Math::Point3* vertex = loop ? loop->AskJunctionVertex(line, *sides[s], &index) : nullptr;
        if (!vertex) {
            kpLimiterLog("Failed to return common vertex (%s %s)", base ? "Base" : "##36Top", sideWords[s]);
            failed = true;
            continue;
        }
        vertices[s] = *vertex;
        edges[s] = loop->AskEdgeWithFlags(index, edgeType);
        if (!edges[s]) {
            kpLimiterLog("Failed to return common edge (%s %s)", base ? "Base" : "##37Top", sideWords[s]);
            failed = true;
        }
    }
    if (failed) return false;
    Math::Point3* points[2] = {&beginPoint, &endPoint};
    Math::Vector3* directions[2] = {&beginDirection, &endDirection};
    for (int s = 0; s < 2; ++s) {
        double t = 0.0;
        if (!SPT_AskClosestPointOnCurve(edges[s], vertices[s], &t, points[s], directions[s])) return false;
    }
    // Curve tangents may run either way, so they are compared with the direction from begin to
    // end. For a line from (0,0,0) to (10,0,0) with tangent (1,0,0) at both ends, the begin
    // direction becomes (-1,0,0) and the end direction stays.
    double d[3] = {endPoint.x - beginPoint.x, endPoint.y - beginPoint.y, endPoint.z - beginPoint.z};
    Kernel::Unitise(d, 1e-10);
    const double b[3] = {beginDirection.x, beginDirection.y, beginDirection.z};
    const double e[3] = {endDirection.x, endDirection.y, endDirection.z};
    if (Kernel::Dot(b, d) > 0) beginDirection = {-b[0], -b[1], -b[2]};
    if (Kernel::Dot(e, d) < 0) endDirection = {-e[0], -e[1], -e[2]};
    return true;
}

// Negating for a reversed line lets the caller use one comparison for both directions: 2 comes
// before 5, but reversed, -5 comes before -2.
double KpLimiter::GetSignedLimit(const double values[2], bool second, bool reverse) {
    const double v = values[second ? 1 : 0];
    return reverse ? -v : v;
}

}  // namespace Ship
}  // namespace Vemo
