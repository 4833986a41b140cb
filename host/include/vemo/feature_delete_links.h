// Deleting plain objects (curves, planes, selections; no records) tells the
// features about it as deleting records does.
#pragma once
#include <vector>

#include "vemo/types.h"

namespace Vemo {

// Before plain objects are deleted: every record of their parts that is not
// among them gets its process-delete-links callback with the set of the
// objects, so that it can clear what it names among them or join the set.
// The records that joined are deleted (as FREC_delete_features deletes
// them); the objects themselves are left for the caller to delete. Records
// and dead tags in the list are skipped. True when records were deleted.
bool FREC_process_delete_links_of_objects(const std::vector<tag_t>& objects);

}  // namespace Vemo
