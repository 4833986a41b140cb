// Hand-written members of Vemo::ShipJA::BasicDesign::ShipDesignPreferencesBuilder:
// edits one row of the basic-design display preferences. It makes no feature.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "ship/no/ind/basicdesign/Ship_BasicDesign_ShipDesignPreferences.h"
// Whether the row sets a colour ("Features.ShipDesign.ShipDesignPreferencesBuilder.ColorType").
enum JA_SHIP_DESIGN_PREFERENCES_BUILDER_ColorType : int {
    JA_SHIP_DESIGN_PREFERENCES_BUILDER_ColorType_Default = 0,
    JA_SHIP_DESIGN_PREFERENCES_BUILDER_ColorType_Set = 1
};
#ifndef JA_PART_OBJECT_PREFERENCES_LINE_FONT_TYPE_DEFINED
#define JA_PART_OBJECT_PREFERENCES_LINE_FONT_TYPE_DEFINED
// The host's line fonts and widths as automation gives them
// ("Preferences.PartObject.LineFontType", ".WidthType"), numbered from 1;
// 1 is the part's default. Based on int: any number is kept as it came.
enum JA_PART_OBJECT_PREFERENCES_line_font_type : int {
    JA_PART_OBJECT_PREFERENCES_line_font_type_PartDefault = 1,
    JA_PART_OBJECT_PREFERENCES_line_font_type_Solid = 2,
    JA_PART_OBJECT_PREFERENCES_line_font_type_Dashed = 3,
    JA_PART_OBJECT_PREFERENCES_line_font_type_Phantom = 4,
    JA_PART_OBJECT_PREFERENCES_line_font_type_Centerline = 5,
    JA_PART_OBJECT_PREFERENCES_line_font_type_Dotted = 6,
    JA_PART_OBJECT_PREFERENCES_line_font_type_LongDashed = 7,
    JA_PART_OBJECT_PREFERENCES_line_font_type_DottedDashed = 8
};
enum JA_PART_OBJECT_PREFERENCES_width_type : int {
    JA_PART_OBJECT_PREFERENCES_width_type_PartDefault = 1,
    JA_PART_OBJECT_PREFERENCES_width_type_ThinWidth = 2,
    JA_PART_OBJECT_PREFERENCES_width_type_NormalWidth = 3,
    JA_PART_OBJECT_PREFERENCES_width_type_ThickWidth = 4
};
#endif
#else
public:
    JA_SHIP_DESIGN_PREFERENCES_BUILDER_types GetType() const {
        return static_cast<JA_SHIP_DESIGN_PREFERENCES_BUILDER_types>(m_type);
    }
    // Loads the row of the kind into the builder (each field undo-logged):
    // colour option Default with the colour left as it is for an unset
    // colour, else Set with the row's colour; font and width converted to
    // their automation values; the layer; the kind. A kind outside 0 to 11
    // raises 670156 and changes nothing.
    virtual void SetType(JA_SHIP_DESIGN_PREFERENCES_BUILDER_types type);
    char* ask_journal_class_name() const override;
    int validate_nothrow() override { return 0; }
    // A new builder edits the stored row of its kind: the class's defaults
    // would overwrite the stored colour option and layer.
    bool needs_defaults() const override { return false; }
    // Stores the builder's row for its kind; creates nothing and returns 0.
    tag_t commit() override;

    // Between the builder's automation values and the table's display values.
    static int ConvertDispObjectFontFromPartJAFont(JA_PART_OBJECT_PREFERENCES_line_font_type font);
    static JA_PART_OBJECT_PREFERENCES_line_font_type ConvertDispObjectFontToPartJAFont(int font);
    static int ConvertDispObjectWidthFromPartJAWidth(JA_PART_OBJECT_PREFERENCES_width_type width);
    static JA_PART_OBJECT_PREFERENCES_width_type ConvertDispObjectWidthToPartJAWidth(int width);
#endif
