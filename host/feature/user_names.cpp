// Objects and features of a part by user name.
#include "vemo/user_names.h"

#include <algorithm>
#include <cstring>

#include "vemo/feature.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/part.h"

namespace Vemo {
namespace Part {

// Gathers the tags of a part's objects and features with the given user name at construction; Next
// then hands them out in ascending order, ending with NULL_TAG.
UserNameIterator::UserNameIterator(PART_part* part, int nameType, const char* name) {
    if (!part || nameType != USER_NAME_TYPE || !name || !*name) return;
    m_found = OBJ_ask_objects_of_name(part, name);
    if (CM_part* cm = PART_ask_cm_part_of_part_p(part))
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(cm))
            if (FREC_ask_name(r).str() == name) m_found.push_back(OM_ask_object_tag(r));
    // std::unique drops only neighbouring duplicates, so the sort must come first.
    std::sort(m_found.begin(), m_found.end());
    m_found.erase(std::unique(m_found.begin(), m_found.end()), m_found.end());
}

tag_t UserNameIterator::Next() { return m_at < m_found.size() ? m_found[m_at++] : NULL_TAG; }

}  // namespace Part
}  // namespace Vemo
