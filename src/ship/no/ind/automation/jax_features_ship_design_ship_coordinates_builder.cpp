// Implementation functions of "Features.ShipDesign.ShipCoordinatesBuilder".
#include "ship/no/ind/ShipJA_ShipCoordinatesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_ship_coordinates_builder_jam.h"
#include "ship/no/ind/core/ship_utils_attributes.h"

#include "vemo/error.h"
#include "vemo/om_host.h"

using Vemo::ShipJA::ShipCoordinatesBuilder;

namespace {

// The command methods act on the builder of the tag and answer its result;
// tag 0, a deleted builder and an object of another class are refused with
// the host's codes.
template <typename Method>
int RunShipCoordinatesCommand(tag_t tag, Method method) {
    // The lookup turns the tag into a typed pointer, using the class id for the check and the
    // class name as text. The pointer is used on the next line without a null test, so a refusal
    // has to leave this function from inside the lookup.
    auto* b = SHIP_UTILS_ask_object_of_tag<ShipCoordinatesBuilder>(tag, ShipCoordinatesBuilder::ThisClassId,
                                                                   "Vemo::ShipJA::ShipCoordinatesBuilder");
    // Calls the member function passed in on the builder that was found. The inner parentheses are
    // required because the call operator binds tighter than ->*. The method's own result is
    // returned here, unlike in the property functions below, which return 0.
    return (b->*method)();
}

}  // namespace

// The automation name is point, while the builder's accessors say SelectPoint. The point crosses
// as a tag, so this getter and the setter below exchange a number and not an object pointer.
int JAX_SHIP_COORDINATES_BUILDER_get_point(const ShipCoordinatesBuilder* object, tag_t* selectpoint) {
    *selectpoint = object->GetSelectPoint();
    return 0;
}

int JAX_SHIP_COORDINATES_BUILDER_set_point(ShipCoordinatesBuilder* object, tag_t selectpoint) {
    object->SetSelectPoint(selectpoint);
    return 0;
}

// Unlike the point above, this is a selection object given out by pointer. It has no setter here:
// the caller changes the selection through the object itself.
int JAX_SHIP_COORDINATES_BUILDER_get_RoutingComponent(const ShipCoordinatesBuilder* object,
                                                      Vemo::SELECT_OBJECT** routingcomponent) {
    *routingcomponent = object->GetRoutingComponent();
    return 0;
}

// The commands take a tag where the property functions take a builder pointer, so the builder is
// looked up and its class checked at run time, on each call.
int JAX_SHIP_COORDINATES_BUILDER_CycleRoutingPorts(tag_t object) {
    return RunShipCoordinatesCommand(object, &ShipCoordinatesBuilder::CycleRoutingPorts);
}

// Goes through the same lookup as the port command. There is no output argument for the new point,
// so the caller gets just the method's result code.
int JAX_SHIP_COORDINATES_BUILDER_CreatePointByCoordinates(tag_t object) {
    return RunShipCoordinatesCommand(object, &ShipCoordinatesBuilder::CreatePointByCoordinates);
}

// First of the coordinate values, which repeat in the same form for X, Y and Z: an absolute value,
// a delta and a distance, each a double with a getter and a setter. A change to the form of one
// axis has to be made in the other two as well.
int JAX_SHIP_COORDINATES_BUILDER_get_AbsXValue(const ShipCoordinatesBuilder* object, double* doubleabsx) {
    *doubleabsx = object->GetAbsXValue();
    return 0;
}

// Stores the absolute value and calls nothing else from here. Whether the delta or the distance
// follows is up to the builder, so read them back through their getters instead of computing them
// outside.
int JAX_SHIP_COORDINATES_BUILDER_set_AbsXValue(ShipCoordinatesBuilder* object, double doubleabsx) {
    object->SetAbsXValue(doubleabsx);
    return 0;
}

int JAX_SHIP_COORDINATES_BUILDER_get_DeltaX(const ShipCoordinatesBuilder* object, double* deltax) {
    *deltax = object->GetDeltaX();
    return 0;
}

// The delta goes to its own setter, separate from the absolute value of the same axis.
int JAX_SHIP_COORDINATES_BUILDER_set_DeltaX(ShipCoordinatesBuilder* object, double deltax) {
    object->SetDeltaX(deltax);
    return 0;
}

int JAX_SHIP_COORDINATES_BUILDER_get_AbsYValue(const ShipCoordinatesBuilder* object, double* doubleabsy) {
    *doubleabsy = object->GetAbsYValue();
    return 0;
}

int JAX_SHIP_COORDINATES_BUILDER_set_AbsYValue(ShipCoordinatesBuilder* object, double doubleabsy) {
    object->SetAbsYValue(doubleabsy);
    return 0;
}

int JAX_SHIP_COORDINATES_BUILDER_get_DeltaY(const ShipCoordinatesBuilder* object, double* deltay) {
    *deltay = object->GetDeltaY();
    return 0;
}

int JAX_SHIP_COORDINATES_BUILDER_set_DeltaY(ShipCoordinatesBuilder* object, double deltay) {
    object->SetDeltaY(deltay);
    return 0;
}

int JAX_SHIP_COORDINATES_BUILDER_get_AbsZValue(const ShipCoordinatesBuilder* object, double* doubleabsz) {
    *doubleabsz = object->GetAbsZValue();
    return 0;
}

int JAX_SHIP_COORDINATES_BUILDER_set_AbsZValue(ShipCoordinatesBuilder* object, double doubleabsz) {
    object->SetAbsZValue(doubleabsz);
    return 0;
}

int JAX_SHIP_COORDINATES_BUILDER_get_DeltaZ(const ShipCoordinatesBuilder* object, double* deltaz) {
    *deltaz = object->GetDeltaZ();
    return 0;
}

int JAX_SHIP_COORDINATES_BUILDER_set_DeltaZ(ShipCoordinatesBuilder* object, double deltaz) {
    object->SetDeltaZ(deltaz);
    return 0;
}

// The distance is a third value for the axis, read through its own accessor and not worked out
// here from the absolute value and the delta.
int JAX_SHIP_COORDINATES_BUILDER_get_XDistance(const ShipCoordinatesBuilder* object, double* doublexdistance) {
    *doublexdistance = object->GetXDistance();
    return 0;
}

int JAX_SHIP_COORDINATES_BUILDER_set_XDistance(ShipCoordinatesBuilder* object, double doublexdistance) {
    object->SetXDistance(doublexdistance);
    return 0;
}

int JAX_SHIP_COORDINATES_BUILDER_get_YDistance(const ShipCoordinatesBuilder* object, double* doubleydistance) {
    *doubleydistance = object->GetYDistance();
    return 0;
}

int JAX_SHIP_COORDINATES_BUILDER_set_YDistance(ShipCoordinatesBuilder* object, double doubleydistance) {
    object->SetYDistance(doubleydistance);
    return 0;
}

int JAX_SHIP_COORDINATES_BUILDER_get_ZDistance(const ShipCoordinatesBuilder* object, double* doublezdistance) {
    *doublezdistance = object->GetZDistance();
    return 0;
}

int JAX_SHIP_COORDINATES_BUILDER_set_ZDistance(ShipCoordinatesBuilder* object, double doublezdistance) {
    object->SetZDistance(doublezdistance);
    return 0;
}

// The frame option is text, so the getter returns a copy that stays apart from the builder's
// string: a later set_XFrameOption does not alter text already handed out.
int JAX_SHIP_COORDINATES_BUILDER_get_XFrameOption(const ShipCoordinatesBuilder* object, TEXT_s** xframe) {
    *xframe = object->GetXFrameOption().copy();
    return 0;
}

int JAX_SHIP_COORDINATES_BUILDER_set_XFrameOption(ShipCoordinatesBuilder* object, const TEXT_s* xframe) {
    // The raw text is wrapped in a UString because that is the form in which the builder's setter
    // is given it.
    object->SetXFrameOption(Vemo::UString(xframe));
    return 0;
}

// The direction leaves as an int, which keeps the builder's enum type out of the automation
// signature.
int JAX_SHIP_COORDINATES_BUILDER_get_XDirection(const ShipCoordinatesBuilder* object, int* xdirection) {
    *xdirection = static_cast<int>(object->GetXDirection());
    return 0;
}

int JAX_SHIP_COORDINATES_BUILDER_set_XDirection(ShipCoordinatesBuilder* object, int xdirection) {
    // Each axis has its own direction enum. C++ does not convert one enum type to another
    // implicitly, so the cast must name the type of the same axis when this code is copied.
    object->SetXDirection(static_cast<JA_SHIP_COORDINATES_BUILDER_XDirectionType>(xdirection));
    return 0;
}

int JAX_SHIP_COORDINATES_BUILDER_get_YFrameOption(const ShipCoordinatesBuilder* object, TEXT_s** yframe) {
    *yframe = object->GetYFrameOption().copy();
    return 0;
}

int JAX_SHIP_COORDINATES_BUILDER_set_YFrameOption(ShipCoordinatesBuilder* object, const TEXT_s* yframe) {
    object->SetYFrameOption(Vemo::UString(yframe));
    return 0;
}

int JAX_SHIP_COORDINATES_BUILDER_get_YDirection(const ShipCoordinatesBuilder* object, int* ydirection) {
    *ydirection = static_cast<int>(object->GetYDirection());
    return 0;
}

int JAX_SHIP_COORDINATES_BUILDER_set_YDirection(ShipCoordinatesBuilder* object, int ydirection) {
    // Uses the Y enum, the counterpart of the cast in set_XDirection.
    object->SetYDirection(static_cast<JA_SHIP_COORDINATES_BUILDER_YDirectionType>(ydirection));
    return 0;
}

int JAX_SHIP_COORDINATES_BUILDER_get_ZFrameOption(const ShipCoordinatesBuilder* object, TEXT_s** zframe) {
    *zframe = object->GetZFrameOption().copy();
    return 0;
}

int JAX_SHIP_COORDINATES_BUILDER_set_ZFrameOption(ShipCoordinatesBuilder* object, const TEXT_s* zframe) {
    object->SetZFrameOption(Vemo::UString(zframe));
    return 0;
}

int JAX_SHIP_COORDINATES_BUILDER_get_ZDirection(const ShipCoordinatesBuilder* object, int* zdirection) {
    *zdirection = static_cast<int>(object->GetZDirection());
    return 0;
}

int JAX_SHIP_COORDINATES_BUILDER_set_ZDirection(ShipCoordinatesBuilder* object, int zdirection) {
    // Uses the Z enum. The number is passed on unchanged, so a value read by get_ZDirection can be
    // given back here as it is.
    object->SetZDirection(static_cast<JA_SHIP_COORDINATES_BUILDER_ZDirectionType>(zdirection));
    return 0;
}

// The selection type follows the same int and enum exchange as the directions, with one enum for
// the whole builder and not one per axis.
int JAX_SHIP_COORDINATES_BUILDER_get_selection_type(const ShipCoordinatesBuilder* object, int* type) {
    *type = static_cast<int>(object->GetSelectionType());
    return 0;
}

int JAX_SHIP_COORDINATES_BUILDER_set_selection_type(ShipCoordinatesBuilder* object, int type) {
    object->SetSelectionType(static_cast<JA_SHIP_COORDINATES_BUILDER_Selection>(type));
    return 0;
}

// The position is write-only in these bindings: it has a setter and no getter. The caller passes a
// pointer to the point.
int JAX_SHIP_COORDINATES_BUILDER_set_position(ShipCoordinatesBuilder* object, const Vemo::Math::Point3* position) {
    // The pointer is dereferenced here without a test, so position must point to a valid point for
    // the length of the call.
    object->SetPosition(*position);
    return 0;
}
