// Links into the work part and design elements through the host's
// collaborative-design utilities (ship_cpd_utils.h).
#include "ship/no/ind/Ship_Context_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ModuleRoot_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "vemo/error.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"

namespace Vemo {
namespace Ship {

namespace {

const char kCpdLinksSource[] = "ship/no/ind/core/ship_cpd_links";
const int kCpdFailed = 3685109;

// A missing module root, or one of another type, gives null, so callers must be ready to work
// without a context.
Context* CpdShipContext() {
    auto* root = dynamic_cast<ModuleRoot*>(Part::AskShipModuleRoot());
    return root ? root->GetShipContext() : nullptr;
}

}  // namespace

tag_t LinkIntoWorkPart(tag_t object) {
    if (!object) return NULL_TAG;
    // The link is made to the prototype, so occurrences of one body lead to the same source
    // object.
    const tag_t prototype = OCC_is_occurrence(object) ? OCC_ask_prototype(object) : object;
    // A dead prototype is not asked for its part. It falls through to the link call, where the
    // failure is reported.
    PART_part* part = prototype && OBJ_is_alive(prototype) ? PART_ask_part_of_object(prototype) : nullptr;
    if (part && part == CONTEXT_ask_work_part()) return prototype;
    try {
        return CpdUtils(kCpdLinksSource)->LinkObjectIntoWorkPart(prototype);
    } catch (Error::Exception& e) {
        // Exceptions the host wants passed on go through unchanged; others are reported under the
        // one module error code.
        if (ERROR_should_be_reraised(e.askCode(), e.askKind())) throw;
        ERROR_raise(kCpdLinksSource, __LINE__, kCpdFailed, "An error occurred in the Ship CPD module.");
    }
    return NULL_TAG;
}

tag_t ResolveLinkedEntity(tag_t entity) { return CpdUtils(kCpdLinksSource)->ResolveLinkedEntity(entity); }

tag_t AskLinkedCopyInWorkPart(tag_t source) { return CpdUtils(kCpdLinksSource)->AskLinkedCopy(source, NULL_TAG); }

tag_t EnterDesignElement(const char* kind) {
    CPD::ICPDUtils* cpd = CpdUtils(kCpdLinksSource);
    Context* context = CpdShipContext();
    PART_part* container = nullptr;
    // Without a context, or when its container is not valid, the current work part serves as the
    // container.
    if (!context || !context->HasValidContainer(&container)) container = CONTEXT_ask_work_part();
    const UString system = context ? context->GetSystemName() : UString();
    const tag_t element =
        cpd->FindDesignElement(system.utf8_str(), kind, container ? OM_ask_object_tag(container) : NULL_TAG, true);
    if (!element)
        ERROR_raise(kCpdLinksSource, __LINE__, kCpdFailed, "An error occurred in the Ship CPD module.");
    // Set only once the element is known, so that a failed search does not move the creation part.
    cpd->SetCreationPart(element);
    return element;
}

}  // namespace Ship
}  // namespace Vemo
