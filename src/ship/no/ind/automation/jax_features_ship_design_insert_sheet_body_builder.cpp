// Implementation functions of "Features.ShipDesign.InsertSheetBodyBuilder".
#include "ship/no/ind/ShipJA_InsertSheetBodyBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_insert_sheet_body_builder_jam.h"

using Vemo::ShipJA::InsertSheetBodyBuilder;

// Hands out the two selection objects of a sheet body builder, one for the frame plane and one for
// the frame sheet; neither has a setter here, so a caller changes the selection through the
// returned object.
int JAX_INSERT_SHEET_BODY_BUILDER_get_frame_plane(const InsertSheetBodyBuilder* object,
                                                  Vemo::SELECT_OBJECT** frameplane) {
    *frameplane = object->GetFramePlane();
    return 0;
}

int JAX_INSERT_SHEET_BODY_BUILDER_get_frame_sheet(const InsertSheetBodyBuilder* object,
                                                  Vemo::SELECT_OBJECT** framesheet) {
    *framesheet = object->GetFrameSheet();
    return 0;
}
