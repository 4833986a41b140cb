// What the feature-method callbacks of the section features share: the
// parameters of a record read as their own class, and a callback's work run
// so that what it raises becomes the callback's return code, located in the
// callback's source.
#pragma once
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/om_class.h"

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

}  // namespace Ship
}  // namespace Vemo
