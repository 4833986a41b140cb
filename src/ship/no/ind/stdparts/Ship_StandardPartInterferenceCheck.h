// The clearance check of one placed standard part. The part's model carries
// check sheets (sheet bodies with "MK_TYPE" = "GEOMCHECK") that outline the
// space the part needs; each is tested against the solid bodies of the parts
// the caller names and against the holes of the face the part stands on.
// Every interference found gives one record; finding one is a result, not
// an error.
//
// Geometry of different parts is compared where the assembly places it: an
// occurrence is taken through its placement from the root down, so parts
// placed anywhere in the assembly meet as the designer sees them.
#pragma once
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {

// One interference of a check sheet.
struct StandardPartInterference {
    // The standard part's solid (an occurrence in the instance's part
    // occurrence) nearest the offending entity; 0 when the part has none.
    tag_t stdPartSolid = NULL_TAG;
    // The interfering body (kind 0) or an edge of the hole's boundary (kind 1).
    tag_t entity = NULL_TAG;
    int kind = 0;
    // Least distance between the two, in part units; 1e10 (both tags 0) when
    // the part has no solid to measure from.
    double distance = 0.0;
};

enum StandardPartInterferenceKind { kBodyInterference = 0, kHoleInterference = 1 };

// Records are allocated one by one; the list's owner deletes them
// (DeleteStandardPartInterferences).
using StandardPartInterferences = std::vector<StandardPartInterference*>;
KEELFORM_EXPORT void DeleteStandardPartInterferences(StandardPartInterferences& records);

class KEELFORM_EXPORT StandardPartInterferenceCheck {
public:
    // An empty check: no instance, no sheets, no solids.
    StandardPartInterferenceCheck();
    // The check of a placed instance (the component of the standard part in
    // the assembly): its check sheets and its solids. The instance's part becomes the
    // work part; the caller restores its own.
    explicit StandardPartInterferenceCheck(tag_t instance);
    ~StandardPartInterferenceCheck();
    StandardPartInterferenceCheck(const StandardPartInterferenceCheck&) = delete;
    StandardPartInterferenceCheck& operator=(const StandardPartInterferenceCheck&) = delete;

    tag_t GetInstance() const { return m_instance; }
    // Number of check sheets: 0 means the template defines no clearance
    // criteria.
    int GetCriteriaSheetSize() const { return static_cast<int>(m_checkSheets.size()); }
    const std::vector<tag_t>& GetCheckSheets() const { return m_checkSheets; }
    const std::vector<tag_t>& GetPartSolids() const { return m_partSolids; }

    // Attachment point and direction of a check sheet (part units of the
    // instance's part, in its own coordinates): the sheet's first face at its
    // midpoint, turned to point the way the linked placement face points.
    // False when there is no instance, the sheet has no face, or no linked
    // placement sheet decides the direction.
    bool FindAttachmentNormal(tag_t sheet, double point[3], double normal[3]) const;
    // Appends a record for every body of the given parts (part tags or part
    // occurrence tags) that a check sheet interferes with, and for every hole
    // of the face the part stands on that a check sheet crosses.
    void CheckSolidInterference(const std::vector<tag_t>& parts, StandardPartInterferences& records) const;
    // Appends a record for every hole boundary loop of the face (a host face,
    // an occurrence in the assembly or a face of a part) and the faces
    // tangent-connected to it that the check sheet crosses.
    void CheckHoleInterference(tag_t sheet, tag_t face, StandardPartInterferences& records) const;

    // Appends the boundary edges of a set of kernel faces: edges with one
    // face, or with two of which one is outside the set.
    static void FindBoundaryEdges(const std::vector<tag_t>& faces, std::vector<tag_t>& edges);
    // Moves one connected loop of kernel edges from `edges` into `loop`, in
    // chain order; false when `edges` is empty.
    static bool FindEdgeLoopInBoundaries(std::vector<tag_t>& edges, std::vector<tag_t>& loop);

private:
    tag_t m_instance = NULL_TAG;
    std::vector<tag_t> m_checkSheets;  // prototype sheet bodies
    std::vector<tag_t> m_partSolids;   // solid occurrences in the instance
};

}  // namespace Ship
}  // namespace Vemo
