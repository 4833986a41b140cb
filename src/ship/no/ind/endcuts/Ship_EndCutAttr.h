// The end-cut temporary attribute: one kernel attribute on faces and edges
// that carries, through copies, transforms and booleans of one end-cut
// computation, where an entity came from, the sketch curve and tool label of
// a tool face, and three flags. Its six integer slots are always written
// together; readers give the slot's missing value when the attribute or the
// slot is absent and never raise. Setters raise host code
// MODL_ERR_NO_ATTRIBUTE when no attribute can be had.
#pragma once
#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

// A temporary attribute definition of that title (integers on edges and
// faces), found or made; raises MODL_ERR_NO_ATTRIBUTE when neither works.
KEELFORM_EXPORT tag_t SHIP_ENDCUT_ATTR_ask_temp_attdef(const char* title);
// The entity's first attribute of that definition; with `create` an empty
// one is made when it has none (MODL_ERR_NO_ATTRIBUTE when none can be had),
// otherwise a null tag.
KEELFORM_EXPORT tag_t SHIP_ENDCUT_ATTR_ask_temp_attribute(tag_t entity, const char* title, bool create);

// The definition "Vemo/ENDCUT_TEMP_ATTR", made on first use.
KEELFORM_EXPORT tag_t SHIP_ENDCUT_ATTR_ask_attdef();
// The entity's first attribute of the definition; with `create` an empty one
// is made when it has none, otherwise a null tag.
KEELFORM_EXPORT tag_t SHIP_ENDCUT_ATTR_ask_attribute(tag_t entity, bool create);
// Removes the attribute from every face, then every edge of the body; a null
// body is left alone.
KEELFORM_EXPORT void SHIP_ENDCUT_ATTR_remove_all(tag_t body);

// Slot 0: the entity this one was made from (0 when unknown).
KEELFORM_EXPORT void SHIP_ENDCUT_ATTR_set_source_entity(tag_t entity, tag_t source);
KEELFORM_EXPORT tag_t SHIP_ENDCUT_ATTR_ask_source_entity(tag_t entity);
// Slot 1: the host tag of the sketch curve that produced the face (0 when unknown).
KEELFORM_EXPORT tag_t SHIP_ENDCUT_ATTR_ask_sketch_curve(tag_t entity);
// Slot 2: the face's label within its tool (-1 when unknown).
KEELFORM_EXPORT int SHIP_ENDCUT_ATTR_ask_tool_label(tag_t entity);
// Writes the tool label and the sketch curve in one write.
KEELFORM_EXPORT void SHIP_ENDCUT_ATTR_set_tool_label(tag_t entity, int label, tag_t sketchCurve);
// Slot 3: the face goes after a subtracting tool boolean.
KEELFORM_EXPORT void SHIP_ENDCUT_ATTR_set_delete_after_boolean(tag_t face);
KEELFORM_EXPORT bool SHIP_ENDCUT_ATTR_is_delete_after_boolean(tag_t face);
// Slot 4: the face belongs to a sketch tool made for a straight cut. The
// body form marks every face of a live body and leaves a dead one alone.
KEELFORM_EXPORT void SHIP_ENDCUT_ATTR_set_straight_cut(tag_t face, bool flag);
KEELFORM_EXPORT void SHIP_ENDCUT_ATTR_set_straight_cut_on_body(tag_t body);
KEELFORM_EXPORT bool SHIP_ENDCUT_ATTR_is_straight_cut(tag_t face);
// Slot 5: the face is to be moved by its sketch curve's clearance; a dead
// face is left alone.
KEELFORM_EXPORT void SHIP_ENDCUT_ATTR_set_clearance_face(tag_t face);
KEELFORM_EXPORT bool SHIP_ENDCUT_ATTR_is_clearance_face(tag_t face);
