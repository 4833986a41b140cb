/*
 * Flattens an ordered tag set into one host-allocated block, checking both out pointers before
 * writing either.
 */
#include "ship/no/ind/mfgcurves/Ship_TagSetToArray.h"

#include "vemo/error.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

void TagSetToArray(const std::set<tag_t>& tags, int* count, tag_t** array) {
    if (!count || !array) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, ERROR_decode(ERROR_NULL_PTR));
    *count = static_cast<int>(tags.size());
    *array = nullptr;
    // Both outputs are already set, so SM_alloc is never asked for zero bytes.
    if (tags.empty()) return;
    *array = static_cast<tag_t*>(SM_alloc(tags.size() * sizeof(tag_t)));
    int i = 0;
    // Set iteration sorts: {7, 3} fills 3, then 7.
    for (tag_t tag : tags) (*array)[i++] = tag;
}

}  // namespace Ship
}  // namespace Vemo
