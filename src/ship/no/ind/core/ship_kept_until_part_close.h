// Module-wide values read once (customer defaults, the configuration folder)
// and kept until a part is closed: the part-close path puts the value back
// as it starts, so that the next use reads it again.
#pragma once
#include "vemo/part.h"

namespace Vemo {
namespace Ship {

// The module's one value of type T, set back to T() whenever a part closes.
template <typename T>
T& KeptUntilAPartIsClosed() {
    static T value;
    static const bool watching = [] {
        PART_add_start_delete_part_cb([](tag_t, void*) { value = T(); }, nullptr);
        return true;
    }();
    (void)watching;
    return value;
}

}  // namespace Ship
}  // namespace Vemo
