// The collaborative-design utilities' links and design-element parts
// (vemo/commit_services.h, ICPDUtils): what the session's utilities answer
// with, kept apart from the session's other commit services.
#pragma once
#include <string>
#include <vector>

#include "vemo/types.h"

namespace Vemo {
namespace CPD {
namespace Links {

// ICPDUtils::LinkObjectIntoWorkPart, ResolveLinkedEntity and AskLinkedCopy.
tag_t LinkIntoWorkPart(tag_t object);
tag_t ResolveLinkedEntity(tag_t entity);
tag_t AskLinkedCopy(tag_t source, tag_t part);

// The path of the element part number `index` (from 1) of the system and
// kind: beside the container's file, named after it.
std::string ElementPartPath(tag_t containerPart, const char* systemName, const char* kind, int index);
// The part of an element at the path: the loaded part of that file, else
// the file loaded, else with `create` a new part in the container's units;
// the work part stays as it was. NULL_TAG when there is none or the file
// cannot be loaded.
tag_t ElementPartAt(const std::string& path, tag_t containerPart, bool create);
// The live part of an element of the session's list (`parts`, which it
// keeps up to date) at the index (from 0): the listed part while it is
// loaded, else found or made at its path as ElementPartAt does.
tag_t ElementPart(std::vector<tag_t>& parts, int index, tag_t containerPart, const char* systemName,
                  const char* kind, bool create);

}  // namespace Links
}  // namespace CPD
}  // namespace Vemo
