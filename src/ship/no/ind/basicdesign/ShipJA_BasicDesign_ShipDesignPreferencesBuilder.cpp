// The preferences builder: loads one row of the basic-design display
// preferences, lets the dialog or journal change it and stores it back for
// the rest of the run.
#include "ship/no/ind/ShipJA_BasicDesign_ShipDesignPreferencesBuilder_SchemaRegistrant.h"
#include "vemo/error.h"
#include "vemo/om.h"
#include "vemo/sm.h"

namespace Vemo {
namespace ShipJA {
namespace BasicDesign {

namespace {

// Edits one row of the display preferences in memory and writes it back on commit. SetType reads
// the row of a kind and turns its table values into the builder's automation values; commit does
// the reverse and stores the result under the kind last set. The four static converters must stay
// inverse to each other for the named fonts and widths, or an unchanged commit would alter the
// row.
const char kPreferencesBuilderSource[] = "src/ship/no/ind/ShipJA_BasicDesign_ShipDesignPreferencesBuilder";

}  // namespace

void ShipDesignPreferencesBuilder::InitCreate(PART_part* part) {
    init_builder(part);
    // A new builder shows the stored row of its kind, the hull's until
    // another is set: committed as it is, it stores the row unchanged.
    SetType(JA_SHIP_DESIGN_PREFERENCES_BUILDER_types_Hull);
}

char* ShipDesignPreferencesBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.ShipDesignPreferencesBuilder");
}

// The automation fonts are numbered one above the table's: Dashed, 3, is stored as 2 and reads
// back as 3. The part's default becomes the unset mark, and a number outside 1 to 8 is stored as
// 1, which reads back as Solid.
int ShipDesignPreferencesBuilder::ConvertDispObjectFontFromPartJAFont(JA_PART_OBJECT_PREFERENCES_line_font_type font) {
    const int value = static_cast<int>(font);
    if (value == JA_PART_OBJECT_PREFERENCES_line_font_type_PartDefault) return SHIP_BASICDESIGN_PREFERENCE_UNSET;
    if (value >= 2 && value <= 8) return value - 1;
    return 1;
}

JA_PART_OBJECT_PREFERENCES_line_font_type ShipDesignPreferencesBuilder::ConvertDispObjectFontToPartJAFont(int font) {
    if (font >= 1 && font <= 7) return static_cast<JA_PART_OBJECT_PREFERENCES_line_font_type>(font + 1);
    return JA_PART_OBJECT_PREFERENCES_line_font_type_PartDefault;
}

// The widths follow a different order on each side, so they are mapped case by case: Thin, 2,
// stays 2, but Normal, 3, becomes 0 and Thick, 4, becomes 1. An unknown number is stored as normal
// width.
int ShipDesignPreferencesBuilder::ConvertDispObjectWidthFromPartJAWidth(JA_PART_OBJECT_PREFERENCES_width_type width) {
    switch (static_cast<int>(width)) {
        case JA_PART_OBJECT_PREFERENCES_width_type_PartDefault: return SHIP_BASICDESIGN_PREFERENCE_UNSET;
        case JA_PART_OBJECT_PREFERENCES_width_type_ThinWidth: return 2;
        case JA_PART_OBJECT_PREFERENCES_width_type_NormalWidth: return 0;
        case JA_PART_OBJECT_PREFERENCES_width_type_ThickWidth: return 1;
        default: return 0;
    }
}

JA_PART_OBJECT_PREFERENCES_width_type ShipDesignPreferencesBuilder::ConvertDispObjectWidthToPartJAWidth(int width) {
    switch (width) {
        case 0: return JA_PART_OBJECT_PREFERENCES_width_type_NormalWidth;
        case 1: return JA_PART_OBJECT_PREFERENCES_width_type_ThickWidth;
        case 2: return JA_PART_OBJECT_PREFERENCES_width_type_ThinWidth;
        default: return JA_PART_OBJECT_PREFERENCES_width_type_PartDefault;
    }
}

void ShipDesignPreferencesBuilder::SetType(JA_SHIP_DESIGN_PREFERENCES_BUILDER_types type) {
    // The row first: a bad kind raises before anything changes.
    const SHIP_BASICDESIGN_display_pref_s row = SHIP_BASICDESIGN_AskPreferenceValue(type);
    // The old colour may stay in the builder here, because commit ignores it while the option is
    // Default.
    if (row.color == SHIP_BASICDESIGN_PREFERENCE_UNSET) {
        SetColorOption(JA_SHIP_DESIGN_PREFERENCES_BUILDER_ColorType_Default);
    } else {
        SetColorOption(JA_SHIP_DESIGN_PREFERENCES_BUILDER_ColorType_Set);
        SetColor(row.color);
    }
    SetFont(ConvertDispObjectFontToPartJAFont(row.font));
    SetWidth(ConvertDispObjectWidthToPartJAWidth(row.width));
    SetLayer(row.layer);
    // The kind is written directly, so the object is logged first while it still holds the old
    // value.
    OM::OM__log(this);
    // From here commit stores to this kind. Setting a kind after changing the colour, font, width
    // or layer replaces those changes with the stored row.
    m_type = static_cast<int>(type);
}

tag_t ShipDesignPreferencesBuilder::commit() {
    try {
        SHIP_BASICDESIGN_display_pref_s row;
        row.color = m_colorOption == JA_SHIP_DESIGN_PREFERENCES_BUILDER_ColorType_Set
                        ? m_color
                        : SHIP_BASICDESIGN_PREFERENCE_UNSET;
        row.font = ConvertDispObjectFontFromPartJAFont(static_cast<JA_PART_OBJECT_PREFERENCES_line_font_type>(m_font));
        row.width = ConvertDispObjectWidthFromPartJAWidth(static_cast<JA_PART_OBJECT_PREFERENCES_width_type>(m_width));
        row.layer = m_layer;
        SHIP_BASICDESIGN_SetPreferenceValue(static_cast<JA_SHIP_DESIGN_PREFERENCES_BUILDER_types>(m_type), row);
    } catch (Error::Exception& e) {
        e.SetLocation(kPreferencesBuilderSource, __LINE__);
        throw;
    }
    return NULL_TAG;
}

}  // namespace BasicDesign
}  // namespace ShipJA
}  // namespace Vemo
