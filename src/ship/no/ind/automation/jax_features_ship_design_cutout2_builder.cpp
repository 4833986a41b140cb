// Implementation functions of "Features.ShipDesign.Cutout2Builder".
#include "ship/no/ind/ShipJA_Cutout2Builder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_cutout2_builder_jam.h"
#include "vemo/error.h"

using Vemo::ShipJA::Cutout2Builder;

// These functions open a Cutout2Builder to callers, making one call each and returning 0.
// Selections, offsets, the angle and the sketch block come out as pointers with no setter, so they
// are reached through the object handed out. The creation method, coordinate system tag and two
// direction flags are plain values with a get and a set function. object must not be null, because
// it is dereferenced directly.
int JAX_CUTOUT2_BUILDER_get_PlacementType(const Cutout2Builder* object, int* placementtype) {
    *placementtype = static_cast<int>(object->GetPlacementType());
    return 0;
}

// The cast accepts whatever int it is given and checks no range, so the value should match an
// enumerator of the creation method.
int JAX_CUTOUT2_BUILDER_set_PlacementType(Cutout2Builder* object, int placementtype) {
    object->SetPlacementType(static_cast<JA_CUTOUT2_BUILDER_CreationMethod>(placementtype));
    return 0;
}

int JAX_CUTOUT2_BUILDER_get_SelectTargetFace(const Cutout2Builder* object, Vemo::SELECT_OBJECT** selecttargetface) {
    *selecttargetface = object->GetSelectTargetFace();
    return 0;
}

// The two lines are separate selection objects, each with its own getter, so filling one does not
// fill the other.
int JAX_CUTOUT2_BUILDER_get_SelectLine1(const Cutout2Builder* object, Vemo::SELECT_OBJECT** selectline1) {
    *selectline1 = object->GetSelectLine1();
    return 0;
}

int JAX_CUTOUT2_BUILDER_get_SelectLine2(const Cutout2Builder* object, Vemo::SELECT_OBJECT** selectline2) {
    *selectline2 = object->GetSelectLine2();
    return 0;
}

int JAX_CUTOUT2_BUILDER_get_CoordSystem(const Cutout2Builder* object, tag_t* coordsystem) {
    *coordsystem = object->GetCoordSystem();
    return 0;
}

// The system is given as a tag and passed on as it is; the face selection that follows is a
// separate property and is not touched here.
int JAX_CUTOUT2_BUILDER_set_CoordSystem(Cutout2Builder* object, tag_t coordsystem) {
    object->SetCoordSystem(coordsystem);
    return 0;
}

int JAX_CUTOUT2_BUILDER_get_SelectCSYSFace(const Cutout2Builder* object, Vemo::SELECT_OBJECT** selectcsysface) {
    *selectcsysface = object->GetSelectCSYSFace();
    return 0;
}

int JAX_CUTOUT2_BUILDER_get_LinearOffset1(const Cutout2Builder* object, Vemo::EXP_expression** linearoffset1) {
    *linearoffset1 = object->GetLinearOffset1();
    return 0;
}

int JAX_CUTOUT2_BUILDER_get_ReverseDirection1(const Cutout2Builder* object, bool* reversedirection1) {
    *reversedirection1 = object->GetReverseDirection1();
    return 0;
}

// This flag is separate from the second one, so reversing both directions takes two calls.
int JAX_CUTOUT2_BUILDER_set_ReverseDirection1(Cutout2Builder* object, bool reversedirection1) {
    object->SetReverseDirection1(reversedirection1);
    return 0;
}

// Yields the expression object and not its value, in the same way as the first offset.
int JAX_CUTOUT2_BUILDER_get_LinearOffset2(const Cutout2Builder* object, Vemo::EXP_expression** linearoffset2) {
    *linearoffset2 = object->GetLinearOffset2();
    return 0;
}

int JAX_CUTOUT2_BUILDER_get_ReverseDirection2(const Cutout2Builder* object, bool* reversedirection2) {
    *reversedirection2 = object->GetReverseDirection2();
    return 0;
}

int JAX_CUTOUT2_BUILDER_set_ReverseDirection2(Cutout2Builder* object, bool reversedirection2) {
    object->SetReverseDirection2(reversedirection2);
    return 0;
}

int JAX_CUTOUT2_BUILDER_get_AngularDimension(const Cutout2Builder* object, Vemo::EXP_expression** angulardimension) {
    *angulardimension = object->GetAngularDimension();
    return 0;
}

// The sketch block here is a SteelFeatureSpreadsheetBuilder, unlike the type the custom bracket
// functions return under the same property name, so the two are not interchangeable.
int JAX_CUTOUT2_BUILDER_get_SketchBlock(const Cutout2Builder* object,
                                        Vemo::ShipJA::SteelFeatureSpreadsheetBuilder** sketchblock) {
    *sketchblock = object->GetSketchBlock();
    return 0;
}
