// Implementation functions of "Features.ShipDesign.MainDimensionsBuilder".
#include "ship/no/ind/ShipJA_MainDimensionsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_main_dimensions_builder_jam.h"

using Vemo::ShipJA::MainDimensionsBuilder;

// Hands out the expressions behind a ship's main dimensions, together with its body selection and
// grid name. The macro writes one getter per expression from a function suffix and a builder
// method: XMin with GetXMin gives JAX_MAIN_DIMENSIONS_BUILDER_get_XMin, which returns GetXMin().
// The expressions and the body have no setters here, so the grid name is the one value that is
// passed back in.
#define VEMO_MD_EXPRESSION_GETTER(NAME, GETTER)                                                             \
    int JAX_MAIN_DIMENSIONS_BUILDER_get_##NAME(const MainDimensionsBuilder* object, Vemo::EXP_expression** out) { \
        *out = object->GETTER();                                                                            \
        return 0;                                                                                           \
    }
// X and Z have a minimum and a maximum, while Y has a maximum only.
VEMO_MD_EXPRESSION_GETTER(XMin, GetXMin)
VEMO_MD_EXPRESSION_GETTER(XMax, GetXMax)
VEMO_MD_EXPRESSION_GETTER(YMax, GetYMax)
VEMO_MD_EXPRESSION_GETTER(ZMin, GetZMin)
VEMO_MD_EXPRESSION_GETTER(ZMax, GetZMax)
VEMO_MD_EXPRESSION_GETTER(AftPerpendicular, GetAftPerpendicular)
VEMO_MD_EXPRESSION_GETTER(ForwardPerpendicular, GetForwardPerpendicular)
VEMO_MD_EXPRESSION_GETTER(Baseline, GetBaseline)
VEMO_MD_EXPRESSION_GETTER(Waterline, GetWaterline)
VEMO_MD_EXPRESSION_GETTER(Midship, GetMidship)
#undef VEMO_MD_EXPRESSION_GETTER

int JAX_MAIN_DIMENSIONS_BUILDER_get_ship_body(const MainDimensionsBuilder* object, Vemo::SELECT_OBJECT** shipbody) {
    *shipbody = object->GetShipBody();
    return 0;
}

int JAX_MAIN_DIMENSIONS_BUILDER_get_GridID(const MainDimensionsBuilder* object, TEXT_s** gridid) {
    *gridid = object->GetGridID().copy();
    return 0;
}

int JAX_MAIN_DIMENSIONS_BUILDER_set_GridID(MainDimensionsBuilder* object, const TEXT_s* gridid) {
    // The setter is given a UString built from the caller's text, not the raw pointer.
    object->SetGridID(Vemo::UString(gridid));
    return 0;
}
