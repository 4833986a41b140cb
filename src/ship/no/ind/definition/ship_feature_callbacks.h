// What the feature-method callbacks of the section features (and their
// builders) share: the parameters of a record read as their own class, and a
// callback's work run so that what it raises becomes the callback's return
// code, located in the callback's source.
#pragma once
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/om_class.h"
#include "vemo/om_set.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

// The record's parameters when they are of the class (or a subclass), else
// null.
template <typename P>
P* ParmsOfClass(FEATURE_RECORD* record, int classId) {
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p && OM::IsSubClass(p->GetClassId(), classId) ? static_cast<P*>(p) : nullptr;
}

template <typename F>
int TrapCallback(const char* source, int line, F body) {
    try {
        body();
    } catch (Error::Exception& e) {
        e.SetLocation(source, line);
        return e.askCode();
    }
    return 0;
}

// The delete callback of a feature whose removable children go with it:
// each is logged for deletion.
inline int DeleteRmChildren(FEATURE_RECORD* record, const char* source, int line) {
    OM::Set* children = nullptr;
    int code = TrapCallback(source, line, [&] {
        FMI_invoke_ask_rm_children(record, &children);
        if (children)
            for (tag_t child : children->Members()) UPDATE_log_object_to_delete(child);
    });
    if (children) OM::OM_delete_object(children);
    return code;
}

}  // namespace Ship
}  // namespace Vemo

// The children callback of features that own nothing the host would remove
// with them (their slaves go through their own delete): the caller's set
// pointer, when null, receives a new empty set; an existing set is left as
// it is. Returns 0.
int SHIP_FEATURE_ask_rm_children_empty(Vemo::FEATURE_RECORD* record, Vemo::OM::Set** children);
// The same callback under the name the older steel features register.
int SHIP_ask_no_rm_children(Vemo::FEATURE_RECORD* record, Vemo::OM::Set** children);

// The callbacks the slave-driven features share. The apply callback runs the
// slave operation its class registered on the record's parameters (nothing
// for a class without one); the children callback gives the caller an empty
// set when it passed none. Both return 0, or the code the operation raised.
typedef void (*SlaveFeature_apply_fn)(Vemo::FEATURE_PARMS* parms);
void SlaveFeature_register_apply(int classId, SlaveFeature_apply_fn apply);
int SlaveFeature_apply_feature(Vemo::FEATURE_RECORD* record, int a, int b, int c, Vemo::OM::Set* set);
int SlaveFeature_ask_rm_children(Vemo::FEATURE_RECORD* record, Vemo::OM::Set** children);
