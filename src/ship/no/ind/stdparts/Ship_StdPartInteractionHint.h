// Interaction hints: when a placed standard part is updated, an object the
// designer selected may have been replaced in the model (a face split or
// made again, a body rebuilt) and its tag no longer stands for a live
// object. A hint remembers, per object selection, the selection's attribute
// filters from the configuration and finds the object that took the old
// one's place: one of the requested kind, in the part that held the old
// object, that passes the filters the old object's attributes choose.
#pragma once
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/selection.h"
#include "vemo/types.h"
#include "vemo/ustring.h"

namespace Vemo {
namespace Ship {

class KEELFORM_EXPORT StdPartInteractionHint {
public:
    virtual ~StdPartInteractionHint();
    // The attribute-filter texts of object selection `index` (0-4), copied;
    // other indices do nothing.
    virtual void SetFilters(int index, const std::vector<UString>& filterTexts) = 0;
    // The object to use for selection `index` in place of `tag`: the tag
    // itself while its object (an occurrence's prototype) is awake or when
    // the filters give nothing to look for, else the first object of the
    // triple's type and subtype that the filters accept (the tag when there
    // is none). Filter texts are attribute values: "V" (an object that
    // carried V is replaced by one carrying V), "V::W" (by a face or edge
    // carrying V of a solid body carrying W), or a list whose first item
    // begins with "!" (by the first object carrying none of the values).
    // 0 for tag 0 and for an index beyond 4.
    virtual tag_t FindObject(int index, tag_t tag, const SEL_filter_triple_s& triple) = 0;
};

// A new hint with no filters for its five selections; the caller deletes it.
KEELFORM_EXPORT StdPartInteractionHint* CreateStdPartInteractionHint();

}  // namespace Ship
}  // namespace Vemo
