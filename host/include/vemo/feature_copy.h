// Copying features: what a set of feature records depends on from outside
// the set, and copies of the records in their part that depend on what the
// caller maps their outside objects to.
#pragma once
#include <unordered_map>
#include <vector>

#include "vemo/feature.h"

// Objects a copy names in place of the originals' objects.
typedef std::unordered_map<tag_t, tag_t> CMCP_tag_map;

namespace Vemo {

// What a copy hands the copy entry of each record's class (FMI_set_copy):
// the transformation, and the map from every object the originals name to
// the object the copies name instead: the caller's map, and each record
// copied so far, its sketch, the sketch's members and expressions, to their
// copies.
struct CMCP_closure {
    MTX4_s transform;
    CMCP_tag_map map;
    // The object the copy names for `object`: its mapped object, or the
    // object itself when it is not mapped.
    tag_t Map(tag_t object) const;
};

}  // namespace Vemo

// What CMCP_ask_ext_parents_of_frecs reports.
enum {
    CMCP_EXT_PARENTS_NAMED = 1,        // the parents the records name (their ask-parents entries)
    CMCP_EXT_PARENTS_BODIES = 2,       // the body parents of the records
    CMCP_EXT_PARENTS_EXPRESSIONS = 4,  // expressions the formulas of the records' expressions use
    CMCP_EXT_PARENTS_RECORDS = 8       // a parent that a feature record owns is given as that record
};
// The objects the records depend on from outside the set, each once, in the
// order found: what the options ask for, leaving out the records and what
// they own (their parameters, bodies, labels and references, their sketches
// with their members, and their expressions and those of their sketches).
std::vector<tag_t> CMCP_ask_ext_parents_of_frecs(const std::vector<FEATURE_RECORD*>& records, int options);

// The reference object that a displayed entity implies: a body's body
// reference; NULL_TAG for anything else.
tag_t CMCP_ask_imply_object(tag_t entity);
// Maps the reference object `from` implies to the one `to` implies (the same
// object when both are one); false, with nothing mapped, when either implies
// none.
bool CMCP_add_imply_object_to_map(tag_t from, tag_t to, CMCP_tag_map* map);

// Copies the records, all of one part, into that part, in the order given,
// each included into the history after the current feature (and made
// current): a record of the original's parameters class filled by the
// class's copy entry (FMI_invoke_copy, given the closure; the host's default
// copies the name), the original's string attributes, and a copy of the
// sketch the original owns (its placement
// moved by the transformation; its members with their names and string
// attributes; its expressions as new expressions of the part whose formulas
// name the copies of the sketch's expressions and the objects the map gives
// for mapped expressions, keeping comments, units and visibility).
//
// Every outside parent (named and body parents; a face, edge or body
// reference counts as its face, edge or body) must be a key of the map, else
// FEATURE_ERR_COPY_PARENT. The transformation must be rigid (a rotation or
// reflection and a translation, last row 0 0 0 1), else
// ERROR_INVALID_ARGUMENT; records of two parts, none, or a null record give
// FEATURE_ERR_BAD_RECORD. Returns 0 and the copies in order, or the code of
// the failure with nothing made.
int FREC_copy_features(const std::vector<FEATURE_RECORD*>& records, const Vemo::MTX4_s& transform,
                       const CMCP_tag_map& map, std::vector<FEATURE_RECORD*>* copies);

// The same into another part (`target`): the copies and their sketches and
// expressions are made there. Objects of the originals' part that the copies
// would name (outside parents, expressions the formulas use) must be mapped
// onto objects of the target part, else FEATURE_ERR_COPY_PARENT with nothing
// made; a null target gives FEATURE_ERR_BAD_RECORD.
int FREC_copy_features_to_part(const std::vector<FEATURE_RECORD*>& records, const Vemo::MTX4_s& transform,
                               const CMCP_tag_map& map, CM_part* target, std::vector<FEATURE_RECORD*>* copies);
