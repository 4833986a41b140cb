// User names of a part's objects, found by name: the names users give to
// objects (OBJ_set_name) and to features (FREC_set_name).
#pragma once
#include <cstddef>
#include <vector>

#include "vemo/types.h"

namespace Vemo {
class PART_part;
namespace Part {

// The name type of user names.
enum { USER_NAME_TYPE = 134 };

// Yields the objects of a part that carry a name, of one name type: named
// objects and named feature records, in tag order, each once. A name type
// other than USER_NAME_TYPE, a null part or an empty name yields nothing.
class UserNameIterator {
public:
    UserNameIterator(PART_part* part, int nameType, const char* name);
    // The next object; NULL_TAG when there is none left.
    tag_t Next();

private:
    std::vector<tag_t> m_found;
    std::size_t m_at = 0;
};

}  // namespace Part
}  // namespace Vemo
