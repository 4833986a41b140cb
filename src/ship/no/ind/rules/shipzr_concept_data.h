// Concept data of the earlier, rule-based ship definition: entries of deck,
// bulkhead and frame-range lists, frame-type lists, datum names, grid
// attributes and layer categories stamped on the datum features of rule
// instances, and string attributes of host objects.
#pragma once
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/text.h"
#include "vemo/types.h"

// Size of the frame-type buffers: 132 characters and the terminator; longer
// texts are cut at the last whole UTF-8 character that fits.
enum { SHIPZR_FRAME_TYPE_BUFFER = 133 };

// Entry n (1-based) of a deck list {position, name, -, "index"}: index is
// the decimal in the fourth text minus 1.
KEELFORM_EXPORT int SHIPZR_ask_nth_deck_list(const TEXT_s* rule, int n, double* position, char** name, int* index);
// Entry n of a bulkhead list {name, position, text}.
KEELFORM_EXPORT int SHIPZR_ask_nth_bulkhead_list(const TEXT_s* rule, int n, char** name, double* position,
                                                 char** text);
// Entry n of a frame-range list {start, end, integer}.
KEELFORM_EXPORT int SHIPZR_ask_nth_frame_list(const TEXT_s* rule, int n, char** start, char** end, int* value);
// Per inner list of strings: its first string into the next `types` slot,
// the further strings into the next `others` slots (one slot of
// SHIPZR_FRAME_TYPE_BUFFER bytes per inner list in each array).
KEELFORM_EXPORT int SHIPZR_ask_zr_frame_type_lists(const TEXT_s* rule, int* count, char*** types, char*** others);
KEELFORM_EXPORT void SHIPZR_get_tf_types(int* count, char*** types, char*** others);
// System 0 transverse, 1 longitudinal Z, 2 longitudinal Y; others nothing.
KEELFORM_EXPORT void SHIPZR_get_basic_frames(int system, int* count, char*** types, char*** others);
// Appends host copies of the list's strings; count becomes its length.
KEELFORM_EXPORT int SHIPZR_append_zr_string_list(const TEXT_s* rule, int* count, std::vector<char*>& names);
KEELFORM_EXPORT void SHIPZR_get_frame_names(int system, int* count, std::vector<char*>& names);
// Adds the string attributes of entry `entry` (1-based) of an attribute list
// (pairs {title, value}) to the object.
KEELFORM_EXPORT int SHIPZR_add_zr_attribute_list(const TEXT_s* rule, int entry, tag_t object);
// Names and stamps the datum planes of an instance's list rule and puts their
// bodies into the grid reference set; then drops the set's members that no
// link adopts, unless `keep_unlinked_members` (the earlier build keeps them).
KEELFORM_EXPORT void SHIPZR_add_datum_attributes(const char* instance, const char* rule, const char* default_name,
                                                 bool keep_unlinked_members = false);
// Removes the members of the reference set that the knowledge layer cannot
// adopt.
KEELFORM_EXPORT void SHIPZR_remove_unlinked_reference_set_members(tag_t reference_set);
KEELFORM_EXPORT void SHIPZR_add_md_attributes(const char* md_instance);
// The instance's layer category (made with its one layer when missing) and
// the layer usable: a state 0 becomes 2. A layer outside 1..256 is refused.
KEELFORM_EXPORT void SHIPZR_add_layer_category(const char* instance);
// Writes a string attribute through the "OrvoObject" automation class.
KEELFORM_EXPORT void SHIPZR_set_string_attribute(tag_t object, const char* title, const char* value);
