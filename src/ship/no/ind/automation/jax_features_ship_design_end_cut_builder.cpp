// Implementation functions of "Features.ShipDesign.EndCutBuilder".
#include "ship/no/ind/ShipJA_EndCutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_end_cut_builder_jam.h"
#include "vemo/error.h"

using Vemo::ShipJA::EndCutBuilder;

// Gives automation callers plain functions over an end cut builder: a getter writes its result
// through the out pointer, a setter forwards its argument, and both then return 0. That 0 is a
// constant, so a failure inside the builder can reach the caller only as an exception. Options
// such as the limit type cross as int and are cast to and from the builder's enumerations.
// Selections, expressions and sketch data cross as the pointers the builder returns and have no
// setter here, so a caller works on the object it receives. The functions keep no state of their
// own and use both pointers without a null test.
int JAX_END_CUT_BUILDER_get_SelectionType(const EndCutBuilder* object, int* selectiontype) {
    *selectiontype = static_cast<int>(object->GetSelectionType());
    return 0;
}

int JAX_END_CUT_BUILDER_set_SelectionType(EndCutBuilder* object, int selectiontype) {
    // The cast does not compare the number with the enumerators, so an unknown value is left for
    // the builder to deal with.
    object->SetSelectionType(static_cast<JA_END_CUT_BUILDER_SelectionTypes>(selectiontype));
    return 0;
}

int JAX_END_CUT_BUILDER_get_PlacementFaces(const EndCutBuilder* object, Vemo::SELECT_OBJECT_list** placementfaces) {
    *placementfaces = object->GetPlacementFaces();
    return 0;
}

int JAX_END_CUT_BUILDER_get_PlacementEdge(const EndCutBuilder* object, Vemo::SELECT_OBJECT** placementedge) {
    *placementedge = object->GetPlacementEdge();
    return 0;
}

// The tag is forwarded without a lookup, so a null or stale face tag is not caught at this level.
int JAX_END_CUT_BUILDER_InheritParametersFromEndcutFace(EndCutBuilder* object, tag_t endcutface) {
    object->InheritParametersFromEndcutFace(endcutface);
    return 0;
}

int JAX_END_CUT_BUILDER_get_LimitType(const EndCutBuilder* object, int* limittype) {
    *limittype = static_cast<int>(object->GetLimitType());
    return 0;
}

int JAX_END_CUT_BUILDER_set_LimitType(EndCutBuilder* object, int limittype) {
    object->SetLimitType(static_cast<JA_END_CUT_BUILDER_LimitTypes>(limittype));
    return 0;
}

int JAX_END_CUT_BUILDER_get_Plane(const EndCutBuilder* object, tag_t* plane) {
    *plane = object->GetPlane();
    return 0;
}

// The plane crosses as a tag, which is copied by value; changing the caller's copy does nothing
// until it is passed back through this setter.
int JAX_END_CUT_BUILDER_set_Plane(EndCutBuilder* object, tag_t plane) {
    object->SetPlane(plane);
    return 0;
}

int JAX_END_CUT_BUILDER_get_TiltAngle(const EndCutBuilder* object, Vemo::EXP_expression** tiltangle) {
    *tiltangle = object->GetTiltAngle();
    return 0;
}

int JAX_END_CUT_BUILDER_get_ShearAngle(const EndCutBuilder* object, Vemo::EXP_expression** shearangle) {
    *shearangle = object->GetShearAngle();
    return 0;
}

int JAX_END_CUT_BUILDER_get_Offset(const EndCutBuilder* object, Vemo::EXP_expression** offset) {
    *offset = object->GetOffset();
    return 0;
}

int JAX_END_CUT_BUILDER_get_WebSketchData(const EndCutBuilder* object,
                                         Vemo::ShipJA::SteelFeatureSpreadsheetBuilder** websketchdata) {
    *websketchdata = object->GetWebSketchData();
    return 0;
}

int JAX_END_CUT_BUILDER_get_ToeSketchData(const EndCutBuilder* object,
                                         Vemo::ShipJA::SteelFeatureSpreadsheetBuilder** toesketchdata) {
    *toesketchdata = object->GetToeSketchData();
    return 0;
}

int JAX_END_CUT_BUILDER_get_DraftType(const EndCutBuilder* object, int* drafttype) {
    *drafttype = static_cast<int>(object->GetDraftType());
    return 0;
}

int JAX_END_CUT_BUILDER_set_DraftType(EndCutBuilder* object, int drafttype) {
    // As with the other options, the int is cast without a range check.
    object->SetDraftType(static_cast<JA_END_CUT_BUILDER_DraftTypes>(drafttype));
    return 0;
}

int JAX_END_CUT_BUILDER_get_DraftAngle(const EndCutBuilder* object, Vemo::EXP_expression** draftangle) {
    *draftangle = object->GetDraftAngle();
    return 0;
}

int JAX_END_CUT_BUILDER_get_DraftOffset(const EndCutBuilder* object, Vemo::EXP_expression** draftoffset) {
    *draftoffset = object->GetDraftOffset();
    return 0;
}

int JAX_END_CUT_BUILDER_get_LimitGeometry(const EndCutBuilder* object, Vemo::SELECT_OBJECT** limitgeometry) {
    *limitgeometry = object->GetLimitGeometry();
    return 0;
}
