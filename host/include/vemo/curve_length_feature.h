// Curve-length features: the chains of a section lengthened or shortened at
// their ends (vemo/curve_length.h), kept as curves of the part tied to the
// feature (CM_ask_curves_of_feature) that follow the section and the distance
// expressions on every update. The start and end distances are expressions
// of the part that the feature owns (hidden, named, so that other formulas
// can name them); editing them, or what they name, builds the feature again.
// A rebuild gives the curves it keeps their new geometry in place, in chain
// order, makes the curves it needs beyond those and deletes the rest.
// Deleting the feature deletes its curves, its section and its expressions
// (an expression another formula still names stays, as a plain value).
//
// The builder that makes and edits them is CRVLENGTH_BUILDER
// (vemo/curve_length_builder.h).
#pragma once
#include <string>
#include <vector>

#include "vemo/feature.h"

// Host codes of curve-length features (block 641000..641999 of host/modeling).
enum { CURVELENGTH_ERR_NOT_FEATURE = 641961 };  // a record that is no curve-length feature

struct CURVELENGTH_feature_s {
    tag_t section = NULL_TAG;               // the feature's own section
    Vemo::EXP_expression* start = nullptr;  // distance at the chains' starts
    Vemo::EXP_expression* end = nullptr;    // distance at their ends
    int shape = 0;                          // CURVELENGTH_extension_shape
    int kind = 0;                           // CURVELENGTH_distance_kind
    int output = 0;                         // CURVELENGTH_output_kind
};

// A new record of the part over the section (which it takes over), its
// distance expressions `start` and `end` (taken over, their formulas edited
// to `startFormula`/`endFormula` when those are given; null: new ones with
// the formulas), included after the current feature and built. Raises
// CURVELENGTH_ERR_NO_SECTION for a section without curves,
// CURVELENGTH_ERR_BAD_DISTANCE for a formula that gives no value,
// ERROR_INVALID_ARGUMENT for an option out of its range, and the build's
// code; the part is then as it was.
FEATURE_RECORD* CURVELENGTH_create(Vemo::CM_part* part, tag_t section, Vemo::EXP_expression* start,
                                   Vemo::EXP_expression* end, const char* startFormula, const char* endFormula,
                                   int shape, int kind, int output);
// The same with new expressions of the formulas (part units), each chain
// running on straight along its end tangents and joined into one curve.
FEATURE_RECORD* CURVELENGTH_create_feature(Vemo::CM_part* part, tag_t section, const char* start, const char* end);
// New data: another section (the old one goes unless it is the same; null
// keeps it), the formulas edited into the record's expressions (null keeps
// one), the options. Rebuilt by the next update. Raises as the creation does,
// the record unchanged.
void CURVELENGTH_edit(FEATURE_RECORD* record, tag_t section, const char* startFormula, const char* endFormula,
                      int shape, int kind, int output);
// New distance formulas, the section and options kept.
void CURVELENGTH_edit_feature(FEATURE_RECORD* record, const char* start, const char* end);
CURVELENGTH_feature_s CURVELENGTH_ask(const FEATURE_RECORD* record);
bool CURVELENGTH_is_feature(const FEATURE_RECORD* record);
// The curves of the record's last build, chain by chain in running order.
std::vector<tag_t> CURVELENGTH_ask_curves(const FEATURE_RECORD* record);
// A new hidden length expression of the part with the formula, its name
// made from `name` (a number added while the part has that name already).
Vemo::EXP_expression* CURVELENGTH_create_distance_exp(tag_t part, const char* name, const char* formula);
