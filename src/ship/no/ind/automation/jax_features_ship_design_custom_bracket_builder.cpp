// Implementation functions of "Features.ShipDesign.CustomBracketBuilder".
#include "ship/no/ind/ShipJA_CustomBracketBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_custom_bracket_builder_jam.h"
#include "vemo/error.h"

using Vemo::ShipJA::CustomBracketBuilder;

// The properties of a CustomBracketBuilder are exposed here as get and set functions that each
// make one call on the builder and return 0. Planes, the heel point and the coordinate system
// travel as tags, and switches as bool. The trim face collector, expressions and sketch block are
// handed out as pointers and have no setter. object and the out parameters must be valid, since
// they are dereferenced directly.
int JAX_CUSTOM_BRACKET_BUILDER_get_placement_plane(const CustomBracketBuilder* object, tag_t* placementplane) {
    *placementplane = object->GetPlacementPlane();
    return 0;
}

// Only the plane is set here. The matching keep flag is a property of its own, so a caller who
// wants both changed has to make both calls.
int JAX_CUSTOM_BRACKET_BUILDER_set_placement_plane(CustomBracketBuilder* object, tag_t placementplane) {
    object->SetPlacementPlane(placementplane);
    return 0;
}

int JAX_CUSTOM_BRACKET_BUILDER_get_keep_placement_plane(const CustomBracketBuilder* object, bool* keepplacementplane) {
    *keepplacementplane = object->GetKeepPlacementPlane();
    return 0;
}

int JAX_CUSTOM_BRACKET_BUILDER_set_keep_placement_plane(CustomBracketBuilder* object, bool keepplacementplane) {
    object->SetKeepPlacementPlane(keepplacementplane);
    return 0;
}

// The result is a tag, a handle to the plane and not a pointer to it, so it must be resolved
// before the object can be used.
int JAX_CUSTOM_BRACKET_BUILDER_get_reference_plane(const CustomBracketBuilder* object, tag_t* referenceplane) {
    *referenceplane = object->GetReferencePlane();
    return 0;
}

int JAX_CUSTOM_BRACKET_BUILDER_set_reference_plane(CustomBracketBuilder* object, tag_t referenceplane) {
    object->SetReferencePlane(referenceplane);
    return 0;
}

int JAX_CUSTOM_BRACKET_BUILDER_get_keep_reference_plane(const CustomBracketBuilder* object, bool* keepreferenceplane) {
    *keepreferenceplane = object->GetKeepReferencePlane();
    return 0;
}

// This passes on the flag alone; the reference plane is neither read nor changed by this function.
int JAX_CUSTOM_BRACKET_BUILDER_set_keep_reference_plane(CustomBracketBuilder* object, bool keepreferenceplane) {
    object->SetKeepReferencePlane(keepreferenceplane);
    return 0;
}

int JAX_CUSTOM_BRACKET_BUILDER_get_heel_point(const CustomBracketBuilder* object, tag_t* heelpoint) {
    *heelpoint = object->GetHeelPoint();
    return 0;
}

// The tag is forwarded without a look at what it refers to, so the kind of object accepted as a
// heel point is up to SetHeelPoint.
int JAX_CUSTOM_BRACKET_BUILDER_set_heel_point(CustomBracketBuilder* object, tag_t heelpoint) {
    object->SetHeelPoint(heelpoint);
    return 0;
}

int JAX_CUSTOM_BRACKET_BUILDER_get_keep_heel_point(const CustomBracketBuilder* object, bool* keepheelpoint) {
    *keepheelpoint = object->GetKeepHeelPoint();
    return 0;
}

int JAX_CUSTOM_BRACKET_BUILDER_set_keep_heel_point(CustomBracketBuilder* object, bool keepheelpoint) {
    object->SetKeepHeelPoint(keepheelpoint);
    return 0;
}

// Faces are exchanged through the collector whose pointer is stored here. No copy is made, and
// only the keep flag beside it has a setter.
int JAX_CUSTOM_BRACKET_BUILDER_get_SelectTrimFace(const CustomBracketBuilder* object, Vemo::SC_collector** selecttrimface) {
    *selecttrimface = object->GetSelectTrimFace();
    return 0;
}

int JAX_CUSTOM_BRACKET_BUILDER_get_KeepSelectTrimFace(const CustomBracketBuilder* object, bool* keepselecttrimface) {
    *keepselecttrimface = object->GetKeepSelectTrimFace();
    return 0;
}

int JAX_CUSTOM_BRACKET_BUILDER_set_KeepSelectTrimFace(CustomBracketBuilder* object, bool keepselecttrimface) {
    object->SetKeepSelectTrimFace(keepselecttrimface);
    return 0;
}

// The offset is an expression object and not a number, so the caller gets a pointer to it and must
// ask the expression for its value.
int JAX_CUSTOM_BRACKET_BUILDER_get_heel_offset(const CustomBracketBuilder* object, Vemo::EXP_expression** heeloffset) {
    *heeloffset = object->GetHeelOffset();
    return 0;
}

int JAX_CUSTOM_BRACKET_BUILDER_get_thickness(const CustomBracketBuilder* object, Vemo::EXP_expression** thickness) {
    *thickness = object->GetThickness();
    return 0;
}

// The nested builder is passed out as the pointer GetSketchBlock returns; this function neither
// creates nor copies one itself.
int JAX_CUSTOM_BRACKET_BUILDER_get_sketch_block(const CustomBracketBuilder* object, Vemo::ShipJA::SketchExpressionModifierBuilder** sketchblock) {
    *sketchblock = object->GetSketchBlock();
    return 0;
}

// The creation method is an enum inside the builder and an int outside, so the numeric values of
// the enumerators are part of what callers depend on. Renumbering them would change the meaning of
// existing calls.
int JAX_CUSTOM_BRACKET_BUILDER_get_placement_type(const CustomBracketBuilder* object, int* placementtype) {
    *placementtype = static_cast<int>(object->GetPlacementType());
    return 0;
}

// The int is cast straight to the enum with no range check, so callers should pass a value that
// the getter could return.
int JAX_CUSTOM_BRACKET_BUILDER_set_placement_type(CustomBracketBuilder* object, int placementtype) {
    object->SetPlacementType(static_cast<JA_CUSTOM_BRACKET_BUILDER_CreationMethod>(placementtype));
    return 0;
}

int JAX_CUSTOM_BRACKET_BUILDER_get_coord_system(const CustomBracketBuilder* object, tag_t* coordsystem) {
    *coordsystem = object->GetCoordSystem();
    return 0;
}

// The coordinate system is set independently of the placement type; this function does not switch
// the creation method to suit it.
int JAX_CUSTOM_BRACKET_BUILDER_set_coord_system(CustomBracketBuilder* object, tag_t coordsystem) {
    object->SetCoordSystem(coordsystem);
    return 0;
}

int JAX_CUSTOM_BRACKET_BUILDER_get_keep_coord_system(const CustomBracketBuilder* object, bool* keepcoordsystem) {
    *keepcoordsystem = object->GetKeepCoordSystem();
    return 0;
}

int JAX_CUSTOM_BRACKET_BUILDER_set_keep_coord_system(CustomBracketBuilder* object, bool keepcoordsystem) {
    object->SetKeepCoordSystem(keepcoordsystem);
    return 0;
}

int JAX_CUSTOM_BRACKET_BUILDER_get_reverse_direction(const CustomBracketBuilder* object, bool* reversedirection) {
    *reversedirection = object->GetReverseDirection();
    return 0;
}

// The value replaces the setting and does not toggle it, so passing true twice in a row asks for
// the same state both times.
int JAX_CUSTOM_BRACKET_BUILDER_set_reverse_direction(CustomBracketBuilder* object, bool reversedirection) {
    object->SetReverseDirection(reversedirection);
    return 0;
}

int JAX_CUSTOM_BRACKET_BUILDER_get_keep_reverse_direction(const CustomBracketBuilder* object, bool* keepreversedirection) {
    *keepreversedirection = object->GetKeepReverseDirection();
    return 0;
}

int JAX_CUSTOM_BRACKET_BUILDER_set_keep_reverse_direction(CustomBracketBuilder* object, bool keepreversedirection) {
    object->SetKeepReverseDirection(keepreversedirection);
    return 0;
}

// Despite the parameter being called name, the value is an int and not text; the texts come from
// the function for available names.
int JAX_CUSTOM_BRACKET_BUILDER_get_attribute_name(const CustomBracketBuilder* object, int* name) {
    *name = object->GetAttributeName();
    return 0;
}

int JAX_CUSTOM_BRACKET_BUILDER_set_attribute_name(CustomBracketBuilder* object, int name) {
    object->SetAttributeName(name);
    return 0;
}

// Two results come from one call: the builder fills names itself and returns the number of
// entries, which goes into count. The object is not const here, unlike in the plain getters, so
// the builder may change during the query.
int JAX_CUSTOM_BRACKET_BUILDER_get_available_attribute_names(CustomBracketBuilder* object, int* count, char*** names) {
    *count = object->GetAvailableAttributeNames(names);
    return 0;
}

int JAX_CUSTOM_BRACKET_BUILDER_get_attribute_material(const CustomBracketBuilder* object, int* material) {
    *material = object->GetAttributeMaterial();
    return 0;
}

// The int is forwarded unchanged and is not compared here with the list of available materials.
int JAX_CUSTOM_BRACKET_BUILDER_set_attribute_material(CustomBracketBuilder* object, int material) {
    object->SetAttributeMaterial(material);
    return 0;
}

// Works like the query for names: materials receives the array and count its length, so the two
// must be read together. If the builder returns 3, count becomes 3.
int JAX_CUSTOM_BRACKET_BUILDER_get_available_attribute_materials(CustomBracketBuilder* object, int* count, char*** materials) {
    *count = object->GetAvailableAttributeMaterials(materials);
    return 0;
}
