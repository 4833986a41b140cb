// The part of preparing a profile for a manufacturing diagram that the
// knuckled-profile and vent-hole tools do alike: who the profile is (name,
// part, part file, the label every message carries), its faces sorted by
// their marks, and the lists the profile-topology edge marker fills.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "ship/no/ind/profiles/Ship_SptEdgeMarker.h"
#include "ship/no/ind/profiles/Ship_SptFaceLoop.h"
#include "ship/no/ind/profiles/Ship_SptMlfBoundry.h"
#include "vemo/types.h"
#include "vemo/ustring.h"

namespace Vemo {
namespace Ship {

class LogService;

// The profile a diagram is drawn for.
struct KEELFORM_EXPORT DiagramProfileIdentity {
    tag_t body = NULL_TAG;
    tag_t part = NULL_TAG;  // the body's part, its prototype's for an occurrence
    UString name;           // "SA_NAME", else the body's object name
    UString fileName;       // the part's file name
    UString label;          // name and file name joined by "; "

    void Clear() { *this = DiagramProfileIdentity(); }
    // Fills every member from the body. The label is joined, never used as a
    // format, so a "%" in a name or file name stays as it is.
    void Identify(tag_t profileBody);
};

// The body's faces by their marks: "MK_TYPE" equal to the base-line or to the
// molding-line type, "VUZ_TYPE" equal to "EndCut", all ignoring case; a face
// may be in several lists. Faces are host faces, occurrences in the body's
// part occurrence when the body is an occurrence.
struct KEELFORM_EXPORT DiagramProfileFaces {
    std::vector<tag_t> baseLine, moldingLine, endCut;
    void Clear() { baseLine.clear(); moldingLine.clear(); endCut.clear(); }
};

enum DiagramFacesResult { DIAGRAM_FACES_OK = 0, DIAGRAM_FACES_NO_KERNEL_BODY = 1, DIAGRAM_FACES_MISSING = 2 };

// Sorts the body's faces into `faces` (emptied first). `visit`, when given,
// sees every face too (in the kernel's order), after it was sorted.
KEELFORM_EXPORT DiagramFacesResult DiagramCollectProfileFaces(tag_t body, const std::string& baseLineType,
                                                               const std::string& moldingLineType,
                                                               DiagramProfileFaces* faces,
                                                               const std::function<void(tag_t face)>& visit = {});

// The lists the edge marker fills for one profile and the end-cut faces split
// by profile end.
struct KEELFORM_EXPORT DiagramProfileTopology {
    std::vector<tag_t> baseLineFaces, end1Faces, end2Faces;
    std::vector<SptFaceLoop> faceLoops;
    std::vector<unsigned> faceOrder;
    std::vector<SptMlfBoundry> boundaries;

    void Clear();
    // Initialises the marker on these lists (which it empties) with the
    // header (one %s for the label) and the label.
    bool StartMarker(SptEdgeMarker& marker, LogService* log, const char* header, const UString& label);
    // The boundary of the marking face at position i of the face order.
    SptMlfBoundry& OrderedBoundary(unsigned i) { return boundaries.at(faceOrder.at(i)); }
};

}  // namespace Ship
}  // namespace Vemo
