// The curves a feature holds: a sketch feature's members, or the curves
// tied to any other feature.
#include <vector>

#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/sc.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"

// Gathers the curves of a feature into a count and an SM_alloc array: a sketch feature gives its
// sketch's geometry, any other the curves tied to it. This short form takes reference members too,
// by passing true for `all`.
int SC_CURVE_ask_feature_curves(const FEATURE_RECORD* record, int* n_curves, tag_t** curves) {
    return SC_CURVE_ask_feature_curves(record, true, n_curves, curves);
}

int SC_CURVE_ask_feature_curves(const FEATURE_RECORD* record, bool all, int* n_curves, tag_t** curves) {
    // The count is required and the array optional. Past this test both are cleared first, so the
    // later error returns leave zero and null behind.
    if (!n_curves) return ERROR_NULL_PTR;
    *n_curves = 0;
    if (curves) *curves = nullptr;
    if (!record) return SC_ERR_NO_FEATURE_CURVES;
    std::vector<tag_t> found;
    if (SKET_is_a_sketch_frec(record)) {
        tag_t sketch = SKETCH_ask_sketch_of_feature(OM_ask_object_tag(record));
        if (sketch)
            for (tag_t member : SKETCH_ask_geometry(sketch))
                if (all || !SKETCH_is_reference(member)) found.push_back(member);
    } else {
        found = CM_ask_curves_of_feature(record);
    }
    if (found.empty()) return SC_ERR_NO_FEATURE_CURVES;
    *n_curves = static_cast<int>(found.size());
    // Without an array pointer the call just counts.
    if (curves) {
        *curves = static_cast<tag_t*>(SM_alloc(found.size() * sizeof(tag_t)));
        for (std::size_t i = 0; i < found.size(); ++i) (*curves)[i] = found[i];
    }
    return 0;
}
