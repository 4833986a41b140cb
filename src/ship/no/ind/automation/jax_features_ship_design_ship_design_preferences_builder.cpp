// Implementation functions of "Features.ShipDesign.ShipDesignPreferencesBuilder".
#include "ship/no/ind/ShipJA_BasicDesign_ShipDesignPreferencesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_ship_design_preferences_builder_jam.h"

using Vemo::ShipJA::BasicDesign::ShipDesignPreferencesBuilder;

// Moves the ship design preferences between automation and the builder: the kind being edited, and
// its color option, color, font, width and layer. The choices cross as ints and are cast to enums
// on the way in, while color and layer are plain ints on both sides. The values belong to the
// current kind, so the kind is to be set before the others are read or changed.
int JAX_SHIP_DESIGN_PREFERENCES_BUILDER_get_ColorOption(const ShipDesignPreferencesBuilder* object, int* coloroption) {
    *coloroption = static_cast<int>(object->GetColorOption());
    return 0;
}

int JAX_SHIP_DESIGN_PREFERENCES_BUILDER_set_ColorOption(ShipDesignPreferencesBuilder* object, int coloroption) {
    object->SetColorOption(static_cast<JA_SHIP_DESIGN_PREFERENCES_BUILDER_ColorType>(coloroption));
    return 0;
}

int JAX_SHIP_DESIGN_PREFERENCES_BUILDER_get_Color(const ShipDesignPreferencesBuilder* object, int* color) {
    *color = object->GetColor();
    return 0;
}

int JAX_SHIP_DESIGN_PREFERENCES_BUILDER_set_Color(ShipDesignPreferencesBuilder* object, int color) {
    object->SetColor(color);
    return 0;
}

int JAX_SHIP_DESIGN_PREFERENCES_BUILDER_get_Font(const ShipDesignPreferencesBuilder* object, int* font) {
    *font = static_cast<int>(object->GetFont());
    return 0;
}

int JAX_SHIP_DESIGN_PREFERENCES_BUILDER_set_Font(ShipDesignPreferencesBuilder* object, int font) {
    // Font and width use the enums of the part object preferences, not enums of this builder, so
    // their numbers are the ones used there.
    object->SetFont(static_cast<JA_PART_OBJECT_PREFERENCES_line_font_type>(font));
    return 0;
}

int JAX_SHIP_DESIGN_PREFERENCES_BUILDER_get_Width(const ShipDesignPreferencesBuilder* object, int* width) {
    *width = static_cast<int>(object->GetWidth());
    return 0;
}

int JAX_SHIP_DESIGN_PREFERENCES_BUILDER_set_Width(ShipDesignPreferencesBuilder* object, int width) {
    object->SetWidth(static_cast<JA_PART_OBJECT_PREFERENCES_width_type>(width));
    return 0;
}

int JAX_SHIP_DESIGN_PREFERENCES_BUILDER_get_Layer(const ShipDesignPreferencesBuilder* object, int* layer) {
    *layer = object->GetLayer();
    return 0;
}

int JAX_SHIP_DESIGN_PREFERENCES_BUILDER_set_Layer(ShipDesignPreferencesBuilder* object, int layer) {
    // Layer is passed on as given, with no range check in this function.
    object->SetLayer(layer);
    return 0;
}

int JAX_SHIP_DESIGN_PREFERENCES_BUILDER_get_type(const ShipDesignPreferencesBuilder* object, int* type) {
    *type = static_cast<int>(object->GetType());
    return 0;
}

// Setting the kind loads its row into the builder.
int JAX_SHIP_DESIGN_PREFERENCES_BUILDER_set_type(ShipDesignPreferencesBuilder* object, int type) {
    // Because this loads stored values, color, font, width or layer set earlier may be replaced.
    // Set the kind first and the individual values after it.
    object->SetType(static_cast<JA_SHIP_DESIGN_PREFERENCES_BUILDER_types>(type));
    return 0;
}
