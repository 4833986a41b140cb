// How a collector keeps a body of another part seen through an assembly (a
// body occurrence) in its part file. Occurrences are session objects and are
// never stored; the collector stores instead a small object of its own part
// that names the occurrence: the assembly's root part by name, the
// component at each level down by its place among its parent's components,
// and the body by its part's name and the time stamp of the feature that
// builds it (what stays the same when the parts are saved and loaded).
#pragma once
#include "vemo/types.h"

namespace Vemo {
namespace Modeling {

// A stored name of the body occurrence, made in the collector's part;
// NULL_TAG for anything that cannot be named so (no body occurrence, a body
// of no feature), which the caller keeps as it is.
tag_t NameBodyOccurrence(tag_t collector, tag_t occurrence);
// Whether the tag is such a stored name.
bool IsBodyOccurrenceName(tag_t tag);
// The occurrence a stored name stands for in the session: NULL_TAG while
// its parts are not loaded or no longer hold it (a component or the body
// gone), never another body.
tag_t FindNamedBodyOccurrence(tag_t name);

}  // namespace Modeling
}  // namespace Vemo
