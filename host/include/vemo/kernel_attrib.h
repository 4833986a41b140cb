// Geometric kernel (QG_): attribute definitions and attributes.
//
// A definition has a unique name, a class, the entity classes that may own
// its attributes and typed fields. Attributes hang on entities; they follow
// their owners through modelling operations (a face split into pieces gives
// each piece a copy, faces merged into one keep the first face's, a deleted
// face takes its attributes with it), through copies, transforms and storage.
// Results and failures follow the conventions of vemo/kernel.h.
#pragma once
#include "vemo/kernel_types.h"

int QG_ATTDEF_create(const QG_ATTDEF_sf_t* sf, tag_t* attdef);
// The definition of that name, or a null tag.
int QG_ATTDEF_find(const char* name, tag_t* attdef);
// Properties of a definition; the name and arrays are host memory.
int QG_ATTDEF_ask(tag_t attdef, char** name, int* attdef_class, int* n_owner_types, int** owner_types,
                  int* n_field_types, int** field_types);

// A new attribute of the definition on the entity, every field empty.
int QG_ATTRIB_create_empty(tag_t owner, tag_t attdef, tag_t* attrib);
int QG_ATTRIB_ask_owner(tag_t attrib, tag_t* owner);
int QG_ATTRIB_ask_attdef(tag_t attrib, tag_t* attdef);

// Field values. Setting replaces the whole field; asking an empty field
// gives 0 values (or a null string).
int QG_ATTRIB_set_ints(tag_t attrib, int field, int n_values, const int* values);
int QG_ATTRIB_ask_ints(tag_t attrib, int field, int* n_values, int** values);
int QG_ATTRIB_set_doubles(tag_t attrib, int field, int n_values, const double* values);
int QG_ATTRIB_ask_doubles(tag_t attrib, int field, int* n_values, double** values);
int QG_ATTRIB_set_vectors(tag_t attrib, int field, int n_vectors, const double* vectors);
int QG_ATTRIB_ask_vectors(tag_t attrib, int field, int* n_vectors, double** vectors);
int QG_ATTRIB_set_string(tag_t attrib, int field, const char* string);
int QG_ATTRIB_ask_string(tag_t attrib, int field, char** string);
// Fields 0 to n_fields - 1, integer fields each holding one value (a record
// of numbers such as a label), read or set in one call: asking gives 0 for
// an empty field; setting replaces each field with its one value.
int QG_ATTRIB_ask_int_fields(tag_t attrib, int n_fields, int* values);
int QG_ATTRIB_set_int_fields(tag_t attrib, int n_fields, const int* values);

// The entity's attributes of the definition (all definitions for a null
// one), oldest first.
int QG_ENTITY_ask_attribs(tag_t entity, tag_t attdef, int* n_attribs, tag_t** attribs);
// The entity's oldest attribute of the definition, or a null tag.
int QG_ENTITY_ask_first_attrib(tag_t entity, tag_t attdef, tag_t* attrib);
// Deletes the entity's attributes of the definition (all for a null one).
int QG_ENTITY_delete_attribs(tag_t entity, tag_t attdef, int* n_deleted);
// The entities of a body (the body itself, then its faces, edges, vertices,
// loops, fins and shells) carrying attributes of the definition; a face or
// edge gives the entities of its body.
int QG_TOPOL_ask_entities_by_attdef(tag_t topol, tag_t attdef, int* n_entities, tag_t** entities);
