// Conversion of rule-language features into the older features, and what
// the conversions of end cuts, cutouts, weld cuts and profiles share: the
// library sketch of a name, a datum coordinate system from a stored frame, a
// datum plane at an expression's distance from a coordinate system's plane,
// and the frame a rule stores.
#pragma once
#include "ship/no/ind/core/ship_export.h"
#include "vemo/datum_csys.h"
#include "vemo/exp.h"
#include "vemo/types.h"

// The sketch of the first sketch feature of the work part's feature set of
// that name whose "SKETCH_NAME" is the name (case counts), skipping
// features marked "MK_TYPE" "COPY"; the library of the kind is loaded
// first. NULL_TAG without the set, the name or a match.
KEELFORM_EXPORT tag_t SHIP_CONVERSION_find_library_sketch(const char* name, int libraryKind,
                                                          const char* featureSetName);
// The same search in the feature set as it stands, no library loaded.
KEELFORM_EXPORT tag_t SHIP_CONVERSION_find_sketch_in_set(const char* name, const char* featureSetName);
// A datum coordinate-system feature of the work part at the origin with the
// x and y axes; its tag.
KEELFORM_EXPORT tag_t SHIP_CONVERSION_create_datum_csys(const double origin[3], const double x[3],
                                                        const double y[3]);
// The plane-constraint record of a plane at the expression's distance from
// the XY plane of the datum coordinate-system feature, facing against it
// when reversed (the end cut's divide datum).
KEELFORM_EXPORT void SHIP_END_CUT_offset_plane_data(tag_t csysFeature, Vemo::EXP_expression* offset, bool reversed,
                                                    CONSTR_MNGMT_data_s* data);
// A datum plane feature at the expression's distance from the XY plane of
// the datum coordinate-system feature; its tag.
KEELFORM_EXPORT tag_t SHIP_CONVERSION_create_angled_datum_plane(tag_t csysFeature, Vemo::EXP_expression* offset);
// The frame a rule holds as a list of origin, x axis and y axis: 0 and the
// three, -1 for a value that is no such list, or the engine's code (its
// error cleared); the outputs change only on success.
KEELFORM_EXPORT int SHIP_CONVERSION_ask_rule_csys(const char* rule, double origin[3], double x[3], double y[3]);
