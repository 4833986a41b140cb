// Composite-curve features: curves of a part that copy a chain of curves or
// edges, of the same part or of another one, so that the part can build on
// geometry it does not own. Each source (a curve, a host edge or an edge
// reference) gives one curve of the feature, in the order given, tied to the
// feature (CM_ask_curves_of_feature); a rebuild gives the curves their new
// geometry in place, so what is built on them keeps its inputs.
//
// An associative feature follows its sources: its part's update rebuilds it
// with the records it depends on, and a source in another part, which that
// part's own update rebuilds, is caught after every update: the feature is
// rebuilt then, and the records of its part that build on it or on its
// curves are marked for the next update (as linked features are,
// vemo/link.h). A feature that is not associative keeps the curves of its
// first build.
//
// The sources are known in the session (a part holds no reference into
// another part): a feature whose part was loaded again keeps its curves
// until CCURVE_edit gives it its sources again.
//
// The builder through which modules make and edit these features is
// Vemo::ModlCurveJA::CompositeCurveBuilder (vemo/composite_curve_builder.h).
#pragma once
#include <vector>

#include "vemo/feature.h"

// Host codes of composite curves (block 641000..641999 of host/modeling).
enum {
    CCURVE_ERR_NOT_COMPOSITE = 641821,  // a record that is no composite-curve feature
    CCURVE_ERR_BAD_INPUT = 641822,      // no source, or a source that is no curve or edge with geometry
    CCURVE_ERR_SOURCE_LOST = 641823     // a source deleted (or unloaded with its part) since the feature was made
};

// A new record of the part copying the sources, included after the current
// feature and built; its curves are curves of the part. Raises
// CCURVE_ERR_BAD_INPUT (nothing made) for no source or a source that is no
// curve, edge or edge reference with geometry.
Vemo::FEATURE_RECORD* CCURVE_create(Vemo::CM_part* part, const std::vector<tag_t>& sources, bool associative);
// 0 when every source can be copied, else CCURVE_ERR_BAD_INPUT (as
// CCURVE_create would raise it).
int CCURVE_check_sources(const std::vector<tag_t>& sources);
// Gives a record new sources and marks it for update; checks as CCURVE_create.
void CCURVE_edit(Vemo::FEATURE_RECORD* record, const std::vector<tag_t>& sources, bool associative);
// The sources as given (empty for a record of a part loaded again and not
// edited since), and whether the feature follows them.
std::vector<tag_t> CCURVE_ask_sources(const Vemo::FEATURE_RECORD* record);
bool CCURVE_ask_associative(const Vemo::FEATURE_RECORD* record);
bool CCURVE_is_composite_curve(const Vemo::FEATURE_RECORD* record);
// The curves of the record's last build, one a source, in source order.
std::vector<tag_t> CCURVE_ask_curves(const Vemo::FEATURE_RECORD* record);
