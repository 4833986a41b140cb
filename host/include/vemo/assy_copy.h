// Copying components of an assembly as new parts. Each picked part
// occurrence's part is copied into a new part file beside the original, and
// the copy is added as a new component where the original sits, moved from a
// source plane onto a target plane. Picked occurrences below another picked
// one are copied inside that one's copy, so a picked subassembly and picked
// parts of it come out as one new subassembly; what was not picked keeps
// referring to the original parts.
//
// The move is the shortest rigid one that takes the source plane onto the
// target plane: a rotation about a point of the source plane that turns its
// normal into the target's normal, then a shift along the target's normal.
// Parallel planes give a pure shift by their distance. Without one of the two
// planes the copies stay where the originals are.
//
// Planes are datum planes, plane objects or planar faces, of the context part
// or seen through an object occurrence in the assembly; their geometry is
// taken in the coordinates of the root part (vemo/occurrence.h).
#pragma once
#include <set>
#include <vector>

#include "vemo/types.h"

namespace Vemo {
class PART_part;

// Host codes of the assembly copy (block 720200..720299).
enum {
    ASSY_COPY_ERR_NOTHING = 720200,         // no occurrence to copy
    ASSY_COPY_ERR_PLANE_KINDS = 720251,     // a target of another entity type or subtype than the source
    ASSY_COPY_ERR_NOT_A_PLANE = 720252,     // a source or target that is no plane
    ASSY_COPY_ERR_BAD_COMPONENT = 720261    // a member that is no loaded, unsuppressed part occurrence
};

namespace Assy {

// Where a command works: the work occurrence and its part, the displayed
// occurrence and its part, and the part whose assembly holds the objects the
// command picks. Occurrence tags may be 0 (no assembly context); a 0 part
// tag takes the work part.
class ContextQueryUtils {
public:
    ContextQueryUtils(tag_t workOcc, tag_t workPart, tag_t displayOcc, tag_t displayPart, tag_t contextPart);
    tag_t GetWorkOcc() const { return m_workOcc; }
    tag_t GetWorkPart() const { return m_workPart; }
    tag_t GetDisplayOcc() const { return m_displayOcc; }
    tag_t GetDisplayPart() const { return m_displayPart; }
    tag_t GetContextPart() const { return m_contextPart; }

private:
    tag_t m_workOcc, m_workPart, m_displayOcc, m_displayPart, m_contextPart;
};

// One copy: the context, the source and target planes (0 for none) and the
// part occurrences to copy. After CopyPasteNew it holds the new part
// occurrences of the copies that sit where picked originals sat (not those
// made inside a copied subassembly), in the order of the originals.
class CopyPasteNewData {
public:
    CopyPasteNewData(const ContextQueryUtils& context, tag_t from, tag_t to, const std::set<tag_t>& components);
    const ContextQueryUtils& GetContext() const { return m_context; }
    tag_t GetFrom() const { return m_from; }
    tag_t GetTo() const { return m_to; }
    const std::set<tag_t>& GetComponents() const { return m_components; }
    const std::vector<tag_t>& GetComponentsForPreSelection() const { return m_newComponents; }
    // The parts the copy made, in the order it made them.
    const std::vector<PART_part*>& GetNewParts() const { return m_newParts; }

private:
    friend void CopyPasteNew(CopyPasteNewData& data);
    ContextQueryUtils m_context;
    tag_t m_from, m_to;
    std::set<tag_t> m_components;
    std::vector<tag_t> m_newComponents;
    std::vector<PART_part*> m_newParts;
};

// Makes the copies. Raises ASSY_COPY_ERR_NOTHING for no occurrence,
// ASSY_COPY_ERR_BAD_COMPONENT for a member that is not a part occurrence of a
// loaded part or is suppressed, ASSY_COPY_ERR_NOT_A_PLANE for a given source
// or target that is no plane; a failure while copying closes the parts made,
// deletes their files and removes the components added, so the assembly is
// as it was. The work part stays the work part.
void CopyPasteNew(CopyPasteNewData& data);

}  // namespace Assy
}  // namespace Vemo
