// The collaborative-design utilities the builders map, link, load and
// clone through. They are asked of the host's library-callback registry on
// every use and never kept; a host without them is a failure of the caller,
// raised with its source.
#pragma once
#include "ship/no/ind/core/ship_export.h"
#include "vemo/commit_services.h"
#include "vemo/error.h"

namespace Vemo {
namespace Ship {

inline CPD::ICPDUtils* CpdUtils(const char* source) {
    CPD::ICPDUtils* utils = System::LibraryCallbackRegistrant::GetInterface<CPD::ICPDUtils>();
    if (!utils) ERROR_raise(source, __LINE__, ERROR_NULL_PTR, "The collaborative-design utilities are missing.");
    return utils;
}

// The object a builder works on in the work part for an object it was
// given: the object's prototype when that lies in the work part, else the
// work part's linked copy of it (one made before is reused). NULL_TAG for
// NULL_TAG. Raises 3685109 "An error occurred in the Ship CPD module." when
// no link can be made (a dead object, a part that is not loaded, an object
// of a kind that is never linked); nothing is written then.
KEELFORM_EXPORT tag_t LinkIntoWorkPart(tag_t object);
// The object an entity stands for: the source of a linked copy (NULL_TAG
// while that source is not loaded), any other entity itself.
KEELFORM_EXPORT tag_t ResolveLinkedEntity(tag_t entity);
// The work part's linked copy of an object; NULL_TAG when it has none.
KEELFORM_EXPORT tag_t AskLinkedCopyInWorkPart(tag_t source);
// Makes the design element of the kind ("Steel Insulation", "Pillar", ...)
// of the ship context's system the work part, made when it has none yet,
// in the context's valid container part (else in the work part), and gives
// it. Without collaborative design the element is the work part. Raises
// 3685109 "An error occurred in the Ship CPD module." when there is no
// element; the work part is then left as it was.
KEELFORM_EXPORT tag_t EnterDesignElement(const char* kind);

}  // namespace Ship
}  // namespace Vemo
