// The list of curves a curve feature produced, kept in a tag-list attribute
// of its parameters: linking new curves to the feature, letting go of the
// curves it no longer produces, and reusing old curves' identities when the
// feature recomputes them. The two curve bases keep their own lists and share
// these functions.
#pragma once
#include <functional>
#include <vector>

#include "vemo/feature.h"

namespace Vemo {
namespace Ship {

struct OutputCurveList {
    OM::Object* parms;
    const OM::AttributeId& attribute;
    OM::TagVla* const& list;
    tag_t feature;  // the record that owns the parameters
};

std::vector<tag_t> ReadOutputCurves(const OutputCurveList& l);
void SetOutputCurves(const OutputCurveList& l, const std::vector<tag_t>& curves);
bool AddOutputCurve(const OutputCurveList& l, tag_t curve);
// `replaceData(old, new)` gives an old curve the new one's data, after which
// the new curve is deleted; `update` sees the stored and the merged list
// before they are stored.
void ReplaceOutputCurves(const OutputCurveList& l, const std::vector<tag_t>& curves,
                         const std::function<void(tag_t, tag_t)>& replaceData,
                         const std::function<void(const std::vector<tag_t>&, const std::vector<tag_t>&)>& update);

// Errors of curve and solid features, raised with the file that names them.
void RaiseIfAborted(const char* source);
void RaiseWithDiagnostic(const char* source, int code);
void AddWarningDiagnostic(int code, const char* text);

}  // namespace Ship
}  // namespace Vemo
