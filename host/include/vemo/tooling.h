// The tooling layer's associative parameter objects: a module that keeps
// parameter objects of its own kind (standard parts and the like) registers
// one callbacks object per parameter-object class, by class name, and the
// host calls it when something such an object depends on changes.
#pragma once
#include "vemo/feature_body.h"
#include "vemo/types.h"

// Host codes of the tooling layer (block 780000..780999).
enum {
    TOOLING_ERR_BASE = 780000,
    TOOLING_ERR_NO_CLASS_NAME = 780001,  // a null or empty class name
    TOOLING_ERR_CLASS_TAKEN = 780002     // the class already has other callbacks
};

namespace Vemo {
namespace Tooling {

// The callbacks of one class of associative parameter objects. The module
// owns the object; the host only keeps the pointer while it is registered.
class IAssoParamObjCallbacks {
public:
    virtual ~IAssoParamObjCallbacks();
    // The host's first call when an update reaches objects of the class; the
    // argument is the host's and may be ignored.
    virtual OM::UpdateResult OnUpdate(void* context) = 0;
    // An object that the parameter object `apo` depends on has changed.
    virtual void OnObjectChanged(tag_t apo, tag_t object) = 0;
};

// Registers the callbacks of the class. Registering the same object again
// changes nothing; other callbacks for a class that has some raise
// TOOLING_ERR_CLASS_TAKEN, a null or empty name TOOLING_ERR_NO_CLASS_NAME.
// Null callbacks remove the registration (a module does so when it unloads).
void APO_register_class_callbacks(const char* className, IAssoParamObjCallbacks* callbacks);
// The registered callbacks of the class, or null.
IAssoParamObjCallbacks* APO_ask_class_callbacks(const char* className);

}  // namespace Tooling
}  // namespace Vemo

// Deletes the features (records of any part; null tags and tags of no
// record are skipped) with everything their deletion takes along; a group
// whose parameters allow it (FSET_parms::allow_delete_members) takes its
// members too. Returns the number of records deleted.
int TOOLING_delete_feature(int count, const tag_t* features);
