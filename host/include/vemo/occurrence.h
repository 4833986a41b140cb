// Components and occurrences: how an assembly shows its child parts.
//
// A component is a parent part's use of a child part (named by its part
// name, loaded or not) under one of the child's reference sets; it is stored
// with the parent part. The component also lists the child among the
// parent's component names (ASSY_ask_component_names).
//
// Occurrences are the session's view of the assembly: an assembly part (one
// with components) has a root part occurrence; every component whose child
// part is loaded gives a part occurrence under the occurrence of its parent,
// and so on down. An object of a child part is seen in the assembly through
// an object occurrence: the object (its prototype) in one part occurrence.
// Occurrences are made when first asked for and keep their tags while the
// parts stay loaded; closing a part drops every occurrence. They carry no data
// of their own: names, types and attributes are their prototypes'; the
// geometry a body occurrence answers is its prototype's, in the coordinates
// of the prototype's part. Each component places its child part in the
// parent part with a rigid transform; OCC_ask_placement composes them from
// the root down, mapping a part occurrence's coordinates into the root part's.
#pragma once
#include <cstdint>
#include <vector>

#include "vemo/types.h"
#include "vemo/ustring.h"

namespace Vemo {
class PART_part;
// A part occurrence as an object handle (for interfaces that pass one
// instead of its tag).
class OCC_part_occurrence;
}

// --- Components -------------------------------------------------------------
// A new component of the child (by part name) in the parent; an empty or
// null reference-set name stands for the whole part ("Entire Part").
tag_t ASSY_create_component(Vemo::PART_part* parent, const char* childName, const char* refSetName);
std::vector<tag_t> ASSY_ask_components(const Vemo::PART_part* parent);
// The loaded parts that have components, in the order of
// PART_ask_loaded_parts, found without asking every loaded part.
std::vector<Vemo::PART_part*> ASSY_ask_loaded_assemblies();
Vemo::UString ASSY_ask_component_part_name(tag_t component);
Vemo::UString ASSY_ask_component_ref_set_name(tag_t component);
void ASSY_set_component_ref_set_name(tag_t component, const char* refSetName);

// A component of another child part, in place (same placement, reference
// set and states); raises ERROR_INVALID_ARGUMENT for an empty name.
void ASSY_set_component_part_name(tag_t component, const char* childName);
// Removes the component from its parent part (undone with the part).
void ASSY_delete_component(tag_t component);
// The parent's components whose child part is not loaded, in component order.
std::vector<tag_t> ASSY_ask_unloaded_components(const Vemo::PART_part* parent);

// States of a component, stored with the parent part and undone with it. A
// suppressed component stays in the assembly (its occurrence still exists)
// but takes no part in it. A non-geometric component brings its part into
// the assembly's structure without geometry (a document, a kit list).
void ASSY_set_component_suppressed(tag_t component, bool suppressed);
bool ASSY_is_component_suppressed(tag_t component);
void ASSY_set_component_non_geometric(tag_t component, bool nonGeometric);
bool ASSY_is_component_non_geometric(tag_t component);

// --- Placements ---------------------------------------------------------------
// A placement is a 4x4 matrix, row-major: the upper 3x3 block a rotation (no
// scale, no mirror), the last column's first three values the translation in
// the parent's part units, the last row 0 0 0 1. A point p of the child part
// lies at M p in the parent part. Anything else is refused with
// ERROR_INVALID_ARGUMENT, so that no assembly ever holds a distorted part.
//
// A new component of the child placed by `placement` (null: the identity).
tag_t ASSY_create_component(Vemo::PART_part* parent, const char* childName, const char* refSetName,
                            const double placement[16]);
// A new component starts at the identity; the placement is stored with the
// parent part and undone with it.
void ASSY_ask_component_placement(tag_t component, double placement[16]);
void ASSY_set_component_placement(tag_t component, const double placement[16]);
// Whether a matrix is a placement as defined above (tolerance 1e-9).
bool ASSY_is_rigid_placement(const double placement[16]);
// a·b: first b, then a.
void ASSY_multiply_placements(const double a[16], const double b[16], double out[16]);
// The inverse of a placement.
void ASSY_invert_placement(const double placement[16], double out[16]);

// A new component of a loaded child part in the parent, placed by the
// placement, with an instance name (null or empty: none), the reference set
// it shows (null or empty: the whole part) and a layer (-1: the child's
// objects keep their own layers, else 1..256). Returns 0 and the component,
// or ERROR_INVALID_ARGUMENT with nothing made for a null part, a child that
// is the parent, a matrix that is no placement or a layer out of range.
int ASSY_add_part_to_assembly(Vemo::PART_part* parent, Vemo::PART_part* child, const char* instanceName,
                              const char* refSetName, int layer, const double placement[16], tag_t* component);
Vemo::UString ASSY_ask_component_instance_name(tag_t component);
int ASSY_ask_component_layer(tag_t component);
// Deletes a component from its parent part, with one entry of the parent's
// component names; the occurrences it gave go. Undone with the part. 0, or
// OM_ERR_WRONG_CLASS for a tag that is no component.
int OCC_delete_component(tag_t component);

// --- Occurrences -------------------------------------------------------------
// The root part occurrence of an assembly part; NULL_TAG for a null part or a
// part without components.
tag_t ASSY_ask_root_part_occ(Vemo::PART_part* part);
// The part occurrences directly under a part occurrence, in component order
// (components whose child part is not loaded are left out).
std::vector<tag_t> ASSY_ask_part_occ_children(tag_t partOcc);

// Visits a part occurrence and every part occurrence below it, depth first in
// component order (a part occurrence before its children), until the visitor
// answers false. A part used several times in the assembly is visited once
// per occurrence.
typedef bool (*ASSY_part_occ_visitor_t)(tag_t partOcc, void* client);
void ASSY_visit_part_occs(tag_t partOcc, ASSY_part_occ_visitor_t visitor, void* client);

bool OCC_is_occurrence(tag_t tag);
bool OCC_is_part_occurrence(tag_t tag);
// An occurrence made full from a light-weight one. This host loads every
// occurrence fully, so the occurrence comes back as it is (NULL_TAG for a tag
// that is no occurrence).
tag_t OCC_promote_lwo(tag_t occurrence);
// The prototype: the part of a part occurrence (its PART_part tag), the
// object of an object occurrence; NULL_TAG when it is gone or the tag is no
// occurrence.
tag_t OCC_ask_prototype(tag_t occurrence);
// The part a part occurrence shows (null when not loaded).
Vemo::PART_part* OCC_ask_part_of_part_occ(tag_t partOcc);
// The part occurrence an object occurrence lies in, the parent of a part
// occurrence (NULL_TAG for a root).
tag_t OCC_ask_part_occ(tag_t occurrence);
// The component of a part occurrence (NULL_TAG for a root).
tag_t OCC_ask_component(tag_t partOcc);
// The part occurrences of a part anywhere below an assembly's root
// occurrence, depth first in component order (none when the assembly has no
// components or does not use the part).
std::vector<tag_t> OCC_ask_occs_of_part_in_assy(Vemo::PART_part* assembly, const Vemo::PART_part* part);
// A count that moves whenever a component anywhere is made, deleted or
// changed (its part name, reference set, placement, states) and whenever a
// part is loaded, closed or named anew: the part occurrences below any
// assembly, the parts they show, their reference sets and placements stay as
// they were while it stays the same.
std::uint64_t ASSY_ask_structure_revision();
// OCC_ask_placement as a query that answers false for a tag that is no
// occurrence.
bool OCC_ask_transform_of_occurrence(tag_t occurrence, double transform[16]);
// Where a part occurrence (or the part occurrence of an object occurrence)
// lies in the root part: the placements of its components from the root
// down; the identity for a root. Raises OM_ERR_WRONG_CLASS for a tag that is
// no occurrence.
void OCC_ask_placement(tag_t occurrence, double placement[16]);
// The states of a part occurrence's own component (false for a root or a tag
// that is no part occurrence). Parents are not consulted.
bool OCC_is_suppressed(tag_t partOcc);
bool OCC_is_non_geometric(tag_t partOcc);
// Whether the occurrence's instance is a stub: its component lies in a part
// that is only partly loaded (false for a root).
bool OCC_is_stub(tag_t partOcc);
// The handle of a part occurrence (null for anything else) and back (NULL_TAG
// for null).
Vemo::OCC_part_occurrence* OCC_ask_part_occ_object(tag_t partOcc);
tag_t OCC_ask_part_occ_tag(const Vemo::OCC_part_occurrence* partOcc);
// The reference set the part occurrence shows: its component's reference-set
// name ("Entire Part" for a root).
Vemo::UString OCC_ask_ref_set_name(tag_t partOcc);
// The occurrence of an object of the part occurrence's part in that part
// occurrence; NULL_TAG when the object is not of that part.
tag_t OCC_find_occurrence(tag_t partOcc, tag_t prototype);
// The occurrences, in the part occurrence, of the part's objects of a type
// (vemo/object.h; OBJ_TYPE_NONE for all), in the part's order.
std::vector<tag_t> OCC_ask_objects_of_type(tag_t partOcc, int type);

// The same through the whole tree below: the part occurrence's own objects
// and, depth first in component order, those of every part occurrence under
// it.
std::vector<tag_t> OCC_ask_all_objects_of_type(tag_t partOcc, int type);

// The name that stands for a component showing the whole part.
#define ASSY_ENTIRE_PART_NAME "Entire Part"

// --- Components through the automation layer ---------------------------------
// "Assemblies.ComponentAssembly(assembly).AddComponent(parttoadd, referenceset,
// componentname, basepoint, layer)", the journalled call behind the member:
// the loaded part (its tag) added to the assembly part as
// ASSY_add_part_to_assembly adds it, moved to the base point, its axes those
// of the assembly. *component is the new component's part occurrence under
// the assembly's root. 0 or the code of the failure.
struct TEXT_s;
int XJA_COMPONENT_ASSEMBLY_add_component(void* assembly, tag_t part, const TEXT_s* referenceSet,
                                         const TEXT_s* componentName, const double basePoint[3], int layer,
                                         tag_t* component);
