// How a collector takes part in deletion (registered with its class).
#pragma once
#include "vemo/types.h"

namespace Vemo {
namespace OM {
class Set;
}
namespace Modeling {

// Deleting (`deleting` true): the collector drops its members among the
// objects going, or lying on a body that goes or whose building record
// goes; left with no member, it goes too (it joins the set). Only asked
// (false): the collector joins the set when a member names something gone
// or going, and keeps its members.
void CollectorDeleteLinks(tag_t collector, bool deleting, OM::Set* toDelete);

}  // namespace Modeling
}  // namespace Vemo
