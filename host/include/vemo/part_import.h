// Importing a part into the work part: copies of the source part's
// expressions and of the features of its history with the sketches they own,
// gathered into one feature group. Library parts of sketches reach the parts
// that use them this way.
#pragma once
#include <string>
#include <vector>

#include "vemo/exp.h"
#include "vemo/feature.h"

// Where the import places the source part's geometry: its origin and axes at
// this origin and along these axes of the work part (part units; the axes
// are made orthonormal as a sketch's are). The import does not scale.
struct PART_import_placement_s {
    double origin[3] = {0, 0, 0};
    double xAxis[3] = {1, 0, 0};
    double yAxis[3] = {0, 1, 0};
};

// Imports `source` into the work part. Every expression of the source becomes
// an expression of the work part under its own name, or under the first free
// "<name>_<n>" when the work part has an expression of that name already;
// either way the copy keeps its source name (EXP_ask_import_source_name), and
// formulas name the copies. Every record of the source's history is copied in
// order with the sketch it owns (placement moved, members with their names
// and string attributes, the sketch's expressions being the copies), included
// after the work part's current feature; with `group` they become the members
// of a new feature group named after the source part, returned in
// *groupRecord (none when the source has no feature).
// *imported receives the copies in order.
//
// Records that depend on anything outside the source's history are refused
// (FEATURE_ERR_COPY_PARENT); a source of other units than the work part
// (PART_ERR_UNITS) and no work part or no source (ERROR_NULL_PTR) too. A
// failing import leaves the work part as it was. Returns 0 or the code.
int PART_import_part(Vemo::PART_part* source, const PART_import_placement_s& placement, bool group,
                     FEATURE_RECORD** groupRecord, std::vector<FEATURE_RECORD*>* imported);

// The name an imported expression had in its source part; "" for an
// expression that was not imported.
std::string EXP_ask_import_source_name(const Vemo::EXP_expression* exp);
