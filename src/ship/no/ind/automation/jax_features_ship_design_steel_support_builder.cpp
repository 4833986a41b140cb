// Implementation functions of "Features.ShipDesign.SteelSupportBuilder".
#include "ship/no/ind/ShipJA_SteelSupportBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_steel_support_builder_jam.h"
#include "vemo/error.h"

using Vemo::ShipJA::SteelSupportBuilder;

// Reads the placement method as a plain int, so a caller needs no knowledge of the enum type. Both
// pointers are dereferenced without a test and must not be null, which holds for the other
// functions here too. The result is the constant 0, so it says nothing about how the call inside
// the builder went.
int JAX_STEEL_SUPPORT_BUILDER_get_PlacementMethod(const SteelSupportBuilder* object, int* placementmethod) {
    *placementmethod = static_cast<int>(object->GetPlacementMethod());
    return 0;
}

// Takes the same int that get_PlacementMethod hands out, so a value read from one builder can be
// written straight to another.
int JAX_STEEL_SUPPORT_BUILDER_set_PlacementMethod(SteelSupportBuilder* object, int placementmethod) {
    // C++ has no implicit conversion from int to an enum, hence the cast. The cast makes no range
    // check, so the caller must pass the number of an existing enumerator.
    object->SetPlacementMethod(static_cast<JA_STEEL_SUPPORT_BUILDER_CreationMethod>(placementmethod));
    return 0;
}

// The plane is handed over as a tag_t copied into the caller's variable. Changing that variable
// later has no effect on the builder until it goes back through set_StartPlane.
int JAX_STEEL_SUPPORT_BUILDER_get_StartPlane(const SteelSupportBuilder* object, tag_t* startplane) {
    *startplane = object->GetStartPlane();
    return 0;
}

// Passes the tag on as it came, a null tag included, so what a given tag means is decided by
// SetStartPlane and not here.
int JAX_STEEL_SUPPORT_BUILDER_set_StartPlane(SteelSupportBuilder* object, tag_t startplane) {
    object->SetStartPlane(startplane);
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_get_KeepStartPlane(const SteelSupportBuilder* object, bool* keepstartplane) {
    *keepstartplane = object->GetKeepStartPlane();
    return 0;
}

// The keep flag has its own pair of calls. set_StartPlane makes no call for it, so a caller that
// wants to change both the plane and the flag has to make both calls.
int JAX_STEEL_SUPPORT_BUILDER_set_KeepStartPlane(SteelSupportBuilder* object, bool keepstartplane) {
    object->SetKeepStartPlane(keepstartplane);
    return 0;
}

// Hands out the builder's pointer to the selection object instead of a tag. The builder is const
// here but the object pointed to is not, so the caller can change the guide curve selection
// through this pointer. That is why only a getter stands beside the keep flag functions.
int JAX_STEEL_SUPPORT_BUILDER_get_SelectGuideCurve(const SteelSupportBuilder* object, Vemo::SELECT_OBJECT** selectguidecurve) {
    *selectguidecurve = object->GetSelectGuideCurve();
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_get_KeepSelectGuideCurve(const SteelSupportBuilder* object, bool* keepselectguidecurve) {
    *keepselectguidecurve = object->GetKeepSelectGuideCurve();
    return 0;
}

// Sets the flag alone; the selection object from get_SelectGuideCurve is not involved in this
// call.
int JAX_STEEL_SUPPORT_BUILDER_set_KeepSelectGuideCurve(SteelSupportBuilder* object, bool keepselectguidecurve) {
    object->SetKeepSelectGuideCurve(keepselectguidecurve);
    return 0;
}

// Works like the guide curve getter: the first line is edited through the returned selection
// object. The out parameter must be the address of a pointer variable, which is overwritten
// whatever it held before.
int JAX_STEEL_SUPPORT_BUILDER_get_SelectLine1(const SteelSupportBuilder* object, Vemo::SELECT_OBJECT** line1) {
    *line1 = object->GetSelectLine1();
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_get_KeepSelectLine1(const SteelSupportBuilder* object, bool* keepselectline1) {
    *keepselectline1 = object->GetKeepSelectLine1();
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_set_KeepSelectLine1(SteelSupportBuilder* object, bool keepselectline1) {
    object->SetKeepSelectLine1(keepselectline1);
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_get_SelectLine2(const SteelSupportBuilder* object, Vemo::SELECT_OBJECT** line2) {
    *line2 = object->GetSelectLine2();
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_get_KeepSelectLine2(const SteelSupportBuilder* object, bool* keepselectline2) {
    *keepselectline2 = object->GetKeepSelectLine2();
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_set_KeepSelectLine2(SteelSupportBuilder* object, bool keepselectline2) {
    object->SetKeepSelectLine2(keepselectline2);
    return 0;
}

// The end plane follows the start plane pattern, a tag with a getter and a setter, and not the
// selection object pattern of the two lines.
int JAX_STEEL_SUPPORT_BUILDER_get_EndPlane(const SteelSupportBuilder* object, tag_t* endplane) {
    *endplane = object->GetEndPlane();
    return 0;
}

// Only the end plane is passed on. The start plane is left to set_StartPlane, so moving both ends
// takes two calls.
int JAX_STEEL_SUPPORT_BUILDER_set_EndPlane(SteelSupportBuilder* object, tag_t endplane) {
    object->SetEndPlane(endplane);
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_get_KeepEndPlane(const SteelSupportBuilder* object, bool* keependplane) {
    *keependplane = object->GetKeepEndPlane();
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_set_KeepEndPlane(SteelSupportBuilder* object, bool keependplane) {
    object->SetKeepEndPlane(keependplane);
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_get_CoordSystem(const SteelSupportBuilder* object, tag_t* coordsystem) {
    *coordsystem = object->GetCoordSystem();
    return 0;
}

// The coordinate system is replaced as a whole by passing another tag, since this interface takes
// no separate origin or axes.
int JAX_STEEL_SUPPORT_BUILDER_set_CoordSystem(SteelSupportBuilder* object, tag_t coordsystem) {
    object->SetCoordSystem(coordsystem);
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_get_KeepCoordSystem(const SteelSupportBuilder* object, bool* keepcoordsystem) {
    *keepcoordsystem = object->GetKeepCoordSystem();
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_set_KeepCoordSystem(SteelSupportBuilder* object, bool keepcoordsystem) {
    object->SetKeepCoordSystem(keepcoordsystem);
    return 0;
}

// Orientation can be described by this line selection as well as by the coordinate system tag. The
// two have separate functions, and neither getter looks at which one is in use.
int JAX_STEEL_SUPPORT_BUILDER_get_SelectOrientationLine(const SteelSupportBuilder* object, Vemo::SELECT_OBJECT** selectorientationline) {
    *selectorientationline = object->GetSelectOrientationLine();
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_get_KeepSelectOrientationLine(const SteelSupportBuilder* object, bool* keepselectorientationline) {
    *keepselectorientationline = object->GetKeepSelectOrientationLine();
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_set_KeepSelectOrientationLine(SteelSupportBuilder* object, bool keepselectorientationline) {
    object->SetKeepSelectOrientationLine(keepselectorientationline);
    return 0;
}

// The support type is already an int in the builder's interface, so no enum cast is needed, unlike
// the placement method.
int JAX_STEEL_SUPPORT_BUILDER_get_SupportType(const SteelSupportBuilder* object, int* supporttype) {
    *supporttype = object->GetSupportType();
    return 0;
}

// The number is forwarded without being compared with the list from get_available_support_types. A
// caller that offers a choice should fetch that list first.
int JAX_STEEL_SUPPORT_BUILDER_set_SupportType(SteelSupportBuilder* object, int supporttype) {
    object->SetSupportType(supporttype);
    return 0;
}

// One builder call yields both results: the array of strings is written through types, and the
// return value is stored as its length. Read the count before walking the array. The builder is
// not const here, in contrast to the plain getters, because the list call is made on a modifiable
// object.
int JAX_STEEL_SUPPORT_BUILDER_get_available_support_types(SteelSupportBuilder* object, int* types_count, char*** types) {
    *types_count = object->GetAvailableSupportTypes(types);
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_get_SupportSize(const SteelSupportBuilder* object, int* supportsize) {
    *supportsize = object->GetSupportSize();
    return 0;
}

// Sets the size only and does not touch the type, so a change of both takes this call and
// set_SupportType.
int JAX_STEEL_SUPPORT_BUILDER_set_SupportSize(SteelSupportBuilder* object, int supportsize) {
    object->SetSupportSize(supportsize);
    return 0;
}

// The underlying method asks for the current sizes, so fetch the list again after a change to the
// builder instead of holding on to an earlier count and array.
int JAX_STEEL_SUPPORT_BUILDER_get_available_support_sizes(SteelSupportBuilder* object, int* sizes_count, char*** sizes) {
    *sizes_count = object->GetCurrentAvailableSupportSizes(sizes);
    return 0;
}

// The angle is an expression object and not a number. The caller receives the pointer and edits
// the expression itself, which is why no double is passed and no setter is paired with this
// getter.
int JAX_STEEL_SUPPORT_BUILDER_get_AngularDim(const SteelSupportBuilder* object, Vemo::EXP_expression** angulardim) {
    *angulardim = object->GetAngularDim();
    return 0;
}

// The offset distance is an expression, while its direction is a separate bool handled by the
// ReverseLine1Offset functions. Reading the expression alone therefore does not tell which way the
// offset is reversed.
int JAX_STEEL_SUPPORT_BUILDER_get_Line1Offset(const SteelSupportBuilder* object, Vemo::EXP_expression** line1offset) {
    *line1offset = object->GetLine1Offset();
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_get_ReverseLine1Offset(const SteelSupportBuilder* object, bool* reverseline1offset) {
    *reverseline1offset = object->GetReverseLine1Offset();
    return 0;
}

// Flips the direction flag without changing the expression from get_Line1Offset, so the caller
// does not have to negate the distance.
int JAX_STEEL_SUPPORT_BUILDER_set_ReverseLine1Offset(SteelSupportBuilder* object, bool reverseline1offset) {
    object->SetReverseLine1Offset(reverseline1offset);
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_get_KeepReverseLine1Offset(const SteelSupportBuilder* object, bool* keepreverseline1offset) {
    *keepreverseline1offset = object->GetKeepReverseLine1Offset();
    return 0;
}

// This is a second flag, distinct from the reverse flag itself. Setting one makes no call for the
// other, so mixing up the two similar names changes the wrong property without a compile error, as
// both take a bool.
int JAX_STEEL_SUPPORT_BUILDER_set_KeepReverseLine1Offset(SteelSupportBuilder* object, bool keepreverseline1offset) {
    object->SetKeepReverseLine1Offset(keepreverseline1offset);
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_get_Line2Offset(const SteelSupportBuilder* object, Vemo::EXP_expression** line2offset) {
    *line2offset = object->GetLine2Offset();
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_get_ReverseLine2Offset(const SteelSupportBuilder* object, bool* reverseline2offset) {
    *reverseline2offset = object->GetReverseLine2Offset();
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_set_ReverseLine2Offset(SteelSupportBuilder* object, bool reverseline2offset) {
    object->SetReverseLine2Offset(reverseline2offset);
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_get_KeepReverseLine2Offset(const SteelSupportBuilder* object, bool* keepreverseline2offset) {
    *keepreverseline2offset = object->GetKeepReverseLine2Offset();
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_set_KeepReverseLine2Offset(SteelSupportBuilder* object, bool keepreverseline2offset) {
    object->SetKeepReverseLine2Offset(keepreverseline2offset);
    return 0;
}

// The start offset repeats the layout of the line offsets: an expression for the distance, a bool
// for the direction and a further bool for keeping that direction.
int JAX_STEEL_SUPPORT_BUILDER_get_StartOffset(const SteelSupportBuilder* object, Vemo::EXP_expression** startoffset) {
    *startoffset = object->GetStartOffset();
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_get_ReverseStartOffset(const SteelSupportBuilder* object, bool* reversestartoffset) {
    *reversestartoffset = object->GetReverseStartOffset();
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_set_ReverseStartOffset(SteelSupportBuilder* object, bool reversestartoffset) {
    object->SetReverseStartOffset(reversestartoffset);
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_get_KeepReverseStartOffset(const SteelSupportBuilder* object, bool* keepreversestartoffset) {
    *keepreversestartoffset = object->GetKeepReverseStartOffset();
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_set_KeepReverseStartOffset(SteelSupportBuilder* object, bool keepreversestartoffset) {
    object->SetKeepReverseStartOffset(keepreversestartoffset);
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_get_EndOffset(const SteelSupportBuilder* object, Vemo::EXP_expression** endoffset) {
    *endoffset = object->GetEndOffset();
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_get_ReverseEndOffset(const SteelSupportBuilder* object, bool* reverseendoffset) {
    *reverseendoffset = object->GetReverseEndOffset();
    return 0;
}

// The end has its own reverse flag, so reversing both ends takes this call and
// set_ReverseStartOffset.
int JAX_STEEL_SUPPORT_BUILDER_set_ReverseEndOffset(SteelSupportBuilder* object, bool reverseendoffset) {
    object->SetReverseEndOffset(reverseendoffset);
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_get_KeepReverseEndOffset(const SteelSupportBuilder* object, bool* keepreverseendoffset) {
    *keepreverseendoffset = object->GetKeepReverseEndOffset();
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_set_KeepReverseEndOffset(SteelSupportBuilder* object, bool keepreverseendoffset) {
    object->SetKeepReverseEndOffset(keepreverseendoffset);
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_get_SupportCapOptions(const SteelSupportBuilder* object, int* supportcapoptions) {
    *supportcapoptions = static_cast<int>(object->GetSupportCapOptions());
    return 0;
}

// The cap options are an enum inside the builder, so the int is cast back here and must match one
// of its enumerators. The cap types and sizes below are plain ints and pass through without a
// cast.
int JAX_STEEL_SUPPORT_BUILDER_set_SupportCapOptions(SteelSupportBuilder* object, int supportcapoptions) {
    object->SetSupportCapOptions(static_cast<JA_STEEL_SUPPORT_BUILDER_CapOptions>(supportcapoptions));
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_get_StartCapType(const SteelSupportBuilder* object, int* startcaptype) {
    *startcaptype = object->GetStartCapType();
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_set_StartCapType(SteelSupportBuilder* object, int startcaptype) {
    object->SetStartCapType(startcaptype);
    return 0;
}

// There is one list of cap types for both ends, whereas the cap sizes have a separate list
// function for the start and for the end.
int JAX_STEEL_SUPPORT_BUILDER_get_available_cap_types(SteelSupportBuilder* object, int* capTypes_count, char*** capTypes) {
    *capTypes_count = object->GetAvailableCapTypes(capTypes);
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_get_StartCapSize(const SteelSupportBuilder* object, int* startcapsize) {
    *startcapsize = object->GetStartCapSize();
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_set_StartCapSize(SteelSupportBuilder* object, int startcapsize) {
    object->SetStartCapSize(startcapsize);
    return 0;
}

// Reads the list for the start cap alone. The count and the array come from the same call, so they
// belong together and should be replaced together.
int JAX_STEEL_SUPPORT_BUILDER_get_available_start_cap_sizes(SteelSupportBuilder* object, int* startCapSizes_count, char*** startCapSizes) {
    *startCapSizes_count = object->GetCurrentAvailableStartCapSizes(startCapSizes);
    return 0;
}

// Thickness is edited through an expression, unlike the cap type and size, which are ints with
// setters.
int JAX_STEEL_SUPPORT_BUILDER_get_StartCapThickness(const SteelSupportBuilder* object, Vemo::EXP_expression** startcapthickness) {
    *startcapthickness = object->GetStartCapThickness();
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_get_EndCapType(const SteelSupportBuilder* object, int* endcaptype) {
    *endcaptype = object->GetEndCapType();
    return 0;
}

// Leaves the start cap type as it is. Giving both ends the same cap takes a call for each end,
// even though they share the list of types.
int JAX_STEEL_SUPPORT_BUILDER_set_EndCapType(SteelSupportBuilder* object, int endcaptype) {
    object->SetEndCapType(endcaptype);
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_get_EndCapSize(const SteelSupportBuilder* object, int* endcapsize) {
    *endcapsize = object->GetEndCapSize();
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_set_EndCapSize(SteelSupportBuilder* object, int endcapsize) {
    object->SetEndCapSize(endcapsize);
    return 0;
}

// Takes its list from the end cap method, so its count must not be used with the array of start
// cap sizes.
int JAX_STEEL_SUPPORT_BUILDER_get_available_end_cap_sizes(SteelSupportBuilder* object, int* endCapSizes_count, char*** endCapSizes) {
    *endCapSizes_count = object->GetCurrentAvailableEndCapSizes(endCapSizes);
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_get_EndCapThickness(const SteelSupportBuilder* object, Vemo::EXP_expression** endcapthickness) {
    *endcapthickness = object->GetEndCapThickness();
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_get_AttributeName(const SteelSupportBuilder* object, int* attributename) {
    *attributename = object->GetAttributeName();
    return 0;
}

// Despite the word name, the value is an int and not a string. The strings come from
// get_available_attribute_names.
int JAX_STEEL_SUPPORT_BUILDER_set_AttributeName(SteelSupportBuilder* object, int attributename) {
    object->SetAttributeName(attributename);
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_get_available_attribute_names(SteelSupportBuilder* object, int* names_count, char*** names) {
    *names_count = object->GetAvailableAttributeNames(names);
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_get_AttributeMaterial(const SteelSupportBuilder* object, int* attributematerial) {
    *attributematerial = object->GetAttributeMaterial();
    return 0;
}

int JAX_STEEL_SUPPORT_BUILDER_set_AttributeMaterial(SteelSupportBuilder* object, int attributematerial) {
    object->SetAttributeMaterial(attributematerial);
    return 0;
}

// The material is also held as an int, with its strings delivered here as an array plus a count.
// Loop while the index is below the count; with a count of 0 there is no element to read.
int JAX_STEEL_SUPPORT_BUILDER_get_available_attribute_materials(SteelSupportBuilder* object, int* materials_count, char*** materials) {
    *materials_count = object->GetAvailableAttributeMaterials(materials);
    return 0;
}
