// Deleting plain objects (curves, planes, selections; no records) tells the
// features about it as deleting records does.
#pragma once
#include <vector>

#include "vemo/types.h"

namespace Vemo {

// Before plain objects are deleted: every record of their parts gets its
// process-delete-links callback with the set of the objects, so that it can
// drop what it names among them. Records are not deleted with them: one
// that cannot do without an object fails at its next update, as before.
// Records and dead tags in the list are skipped; the objects themselves are
// left for the caller to delete.
void FREC_process_delete_links_of_objects(const std::vector<tag_t>& objects);

}  // namespace Vemo

namespace Vemo {
class CM_part;
namespace OM {
class Set;
}

// The records of the loaded assemblies that use one of the parts (anywhere
// below their root) get their process-delete-links callback with the set:
// they may name the objects going through their components. The parts'
// own records are not called.
void FREC_process_delete_links_in_assemblies(const std::vector<CM_part*>& parts, OM::Set* toDelete);

}  // namespace Vemo
