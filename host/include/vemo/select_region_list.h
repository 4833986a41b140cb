// Regions picked on bodies: each region is a point object on the region and
// the body it was picked on; a builder keeps its picks in a region list, an
// automation list ("SelectRegionList", an "ObjectList" of "SelectRegion")
// that dialogs and journals fill. Regions are made through the journalled
// "Part" call CreateRegion, and appended through "ObjectList" Append, so a
// recorded session replays its picks.
#pragma once
#include <vector>

#include "vemo/jam_list.h"

namespace Vemo {
class PART_part;
struct SelectRegionAccess;

namespace ModlUtilsJA {

class SelectRegion : public OM::TaggedObject {
public:
    // The point object and the body (NULL_TAG once either is deleted).
    tag_t GetPoint() const;
    tag_t GetBody() const;
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    SelectRegion(int classId, void* context) : TaggedObject(classId, context) {}
    ~SelectRegion() override;

private:
    friend struct Vemo::SelectRegionAccess;
    tag_t m_point = NULL_TAG;
    tag_t m_body = NULL_TAG;
};

// The items are regions. While a region body is shown for picking, the list
// also knows that body, the kernel copy of it with the boundaries imprinted
// and those edges: the working state of a dialog, neither stored nor undone.
class SelectRegionList : public UICOMPJA_list {
public:
    // The point objects of the regions in the list's order; with a body, of
    // the regions picked on it only.
    std::vector<tag_t> GetPoints(tag_t body = NULL_TAG) const;
    // Removes the regions picked on the body (logged for undo; the regions
    // themselves stay until their owner deletes them).
    void RemoveRegionsOnBody(tag_t body);
    void SetTargets(tag_t body, tag_t kernelBody, const std::vector<tag_t>& kernelEdges);
    tag_t GetTargetBody() const { return m_targetBody; }
    tag_t GetTargetKernelBody() const { return m_targetKernelBody; }
    const std::vector<tag_t>& GetTargetKernelEdges() const { return m_targetKernelEdges; }

    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    SelectRegionList(int classId, void* context) : UICOMPJA_list(classId, context) {}
    ~SelectRegionList() override;

private:
    tag_t m_targetBody = NULL_TAG;
    tag_t m_targetKernelBody = NULL_TAG;
    std::vector<tag_t> m_targetKernelEdges;
};

extern int SelectRegionClassId;
extern int SelectRegionListClassId;

// A new region in the part (the work part for null) on the body at the
// point object. Raises ERROR_INVALID_ARGUMENT for a tag that is no point
// object or no body.
SelectRegion* SelectRegion_create(PART_part* part, tag_t point, tag_t body);
// A new empty region list in the part (the work part for null).
SelectRegionList* SelectRegionList_create(PART_part* part);

class SelectRegionListFactory {
public:
    static SelectRegionList* object(PART_part* part);
};

}  // namespace ModlUtilsJA
}  // namespace Vemo

// The journalled "Part" call CreateRegion(point, body): a region of the
// part. Returns 0 or the code of its failure.
int XJA_PART_create_region(void* part, tag_t point, tag_t body, tag_t* region);
