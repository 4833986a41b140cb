// Dynamic sections: a view of a part cut open by a plane, for looking into
// the model. The host's unjournalled interface
// "Display.DynamicSectionCollection" (Vemo::JAM::ClassInitializer::
// GetUnjournalledInterface) makes section builders; a committed builder
// keeps its section (origin and normal, in part units) in the part's list
// for the view it was made in. Sections are display state: kept for the
// session, not saved with the part. Calls are never journalled.
#pragma once
#include <vector>

#include "vemo/jam.h"
#include "vemo/types.h"

struct DYNAMIC_SECTION_s {
    tag_t view;  // 0: the work view
    double origin[3];
    double normal[3];  // unit
};

namespace Vemo {
namespace JAM {

class DynamicSectionCollection_Interface : public IJAInterface {
public:
    // A new section builder in the part (the tag of a PART_part) for the
    // view (0: the work view), with origin (0, 0, 0) and normal (0, 0, 1).
    // Raises PART_ERR_INVALID_PART for a tag that is no part.
    virtual tag_t CreateSectionBuilder(tag_t part, tag_t view) = 0;
    virtual void SetOrigin(tag_t builder, const double origin[3]) = 0;
    // Raises ERROR_INVALID_ARGUMENT for a zero normal, leaving the builder's.
    virtual void SetNormal(tag_t builder, const double normal[3]) = 0;
    // Adds the builder's section to its part's sections; returns its index.
    virtual int Commit(tag_t builder) = 0;
    // Deletes the builder (its committed section stays).
    virtual void Destroy(tag_t builder) = 0;
    // The part's sections, in the order committed.
    virtual std::vector<DYNAMIC_SECTION_s> AskSections(tag_t part) = 0;

protected:
    ~DynamicSectionCollection_Interface() = default;
};

}  // namespace JAM
}  // namespace Vemo
