// Implementation functions of "Features.ShipDesign.SplitProfilePlateBuilder".
#include "ship/no/ind/ShipJA_SplitProfilePlateBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_split_profile_plate_builder_jam.h"

using Vemo::ShipJA::SplitProfilePlateBuilder;

// The list pointer comes straight from the builder, with no copy made here. The tool faces and
// tool curves are handed out in the same way.
int JAX_SHIP_SPLIT_PROFILE_PLATE_BUILDER_get_TargetProfileOrPlates(const SplitProfilePlateBuilder* object,
                                                                  Vemo::SELECT_OBJECT_list** value) {
    *value = object->GetTargetProfileOrPlates();
    return 0;
}

int JAX_SHIP_SPLIT_PROFILE_PLATE_BUILDER_get_ToolOption(const SplitProfilePlateBuilder* object, int* value) {
    *value = object->GetToolOption();
    return 0;
}

int JAX_SHIP_SPLIT_PROFILE_PLATE_BUILDER_set_ToolOption(SplitProfilePlateBuilder* object, int value) {
    // The int is converted without a range check, so a number that matches no enumerator is still
    // passed to SetToolOption. Setting the option does not clear or fill the faces, plane, curves
    // or vector from here.
    object->SetToolOption(static_cast<JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_ToolOptionType>(value));
    return 0;
}

int JAX_SHIP_SPLIT_PROFILE_PLATE_BUILDER_get_ToolFaces(const SplitProfilePlateBuilder* object,
                                                      Vemo::SELECT_OBJECT_list** value) {
    *value = object->GetToolFaces();
    return 0;
}

// The plane is exchanged as a tag and not as a pointer, so the caller receives an identifier by
// value and has nothing to free.
int JAX_SHIP_SPLIT_PROFILE_PLATE_BUILDER_get_ToolNewPlane(const SplitProfilePlateBuilder* object, tag_t* value) {
    *value = object->GetToolNewPlane();
    return 0;
}

// The tag is forwarded without being looked up, so NULL_TAG or a tag of another kind of object is
// not refused at this level.
int JAX_SHIP_SPLIT_PROFILE_PLATE_BUILDER_set_ToolNewPlane(SplitProfilePlateBuilder* object, tag_t value) {
    object->SetToolNewPlane(value);
    return 0;
}

int JAX_SHIP_SPLIT_PROFILE_PLATE_BUILDER_get_ToolCurves(const SplitProfilePlateBuilder* object,
                                                       Vemo::SELECT_OBJECT_list** value) {
    *value = object->GetToolCurves();
    return 0;
}

int JAX_SHIP_SPLIT_PROFILE_PLATE_BUILDER_get_ToolVector(const SplitProfilePlateBuilder* object, tag_t* value) {
    *value = object->GetToolVector();
    return 0;
}

// The vector follows the same rule as the plane: only the tag is passed on, without a check of its
// type.
int JAX_SHIP_SPLIT_PROFILE_PLATE_BUILDER_set_ToolVector(SplitProfilePlateBuilder* object, tag_t value) {
    object->SetToolVector(value);
    return 0;
}

int JAX_SHIP_SPLIT_PROFILE_PLATE_BUILDER_get_ReverseDirection(const SplitProfilePlateBuilder* object, bool* value) {
    *value = object->GetReverseDirection();
    return 0;
}

// The flag is stored separately from the vector; setting it does not alter the tag that
// get_ToolVector returns.
int JAX_SHIP_SPLIT_PROFILE_PLATE_BUILDER_set_ReverseDirection(SplitProfilePlateBuilder* object, bool value) {
    object->SetReverseDirection(value);
    return 0;
}

int JAX_SHIP_SPLIT_PROFILE_PLATE_BUILDER_get_SplitDirectionOption(const SplitProfilePlateBuilder* object, int* value) {
    *value = object->GetSplitDirectionOption();
    return 0;
}

int JAX_SHIP_SPLIT_PROFILE_PLATE_BUILDER_set_SplitDirectionOption(SplitProfilePlateBuilder* object, int value) {
    // This option has its own enumeration, different from that of the tool option, and its cast
    // likewise leaves the range untested.
    object->SetSplitDirectionOption(static_cast<JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_SplitDirectionOptionType>(value));
    return 0;
}
