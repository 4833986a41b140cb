// The older collar plate's own operations: its names, its body, and the
// placement of its library sketch where the profile passes the plate.
#include "ship/no/ind/Ship_SteelCollarPlate_SchemaRegistrant.h"

#include <string>
#include <vector>

#include "ship/no/ind/core/ship_utils_collar_plate.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/rules/ship_library.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature_body.h"
#include "vemo/modeling.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {
// Places the library sketch that fits a profile and answers questions about the resulting plate.
// The stored profile type and plate size form one key, which selects the sketch, its size and its
// part identifier. TranslateSketch resolves the stored references to the present body and face,
// derives a frame from them and fills the caller's section. AskOwningBody reads the result back
// from the slave extrusion.
const char kCollarPlateLibrary[] = "ProfileLib";
}

char* SteelCollarPlate::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.SteelCollarPlate");
}
char* SteelCollarPlate::ask_ui_class_name() const { return SM_string_copy("Vemo::ShipUI::SteelCollarPlate"); }
char* SteelCollarPlate::ask_icon() const { return SM_string_copy("orvo_ship_sealingplate"); }

char* SteelCollarPlate::ask_name_prefix() const {
    // Stays null unless the library supplies an identifier; a supplied one goes straight to the
    // caller, who frees it like the copied fallback.
    char* id = nullptr;
    SHIP_LIBRARY_get_mk_part_id_attribute(kCollarPlateLibrary, SketchName().c_str(), &id);
    if (id) return id;
    return SM_string_copy("Collar Plate");
}

tag_t SteelCollarPlate::AskOwningBody() const {
    FEATURE_RECORD* extrude = OlderFeatureRecordOf(m_slaveExtrude);
    if (!extrude) return NULL_TAG;
    const std::vector<tag_t> bodies = EXTRUDE_SHEET_ask_bodies(extrude);
    return bodies.empty() ? NULL_TAG : bodies.front();
}

void SteelCollarPlate::AskName(char** name) const {
    if (name) *name = SM_string_copy("SteelCollarPlate");
}

// Type "A_10" with size "B" gives "A_10__B": the double underscore sets the size apart from a type
// that holds a single one.
std::string SteelCollarPlate::SketchName() const {
    return std::string(GetProfileType()) + "__" + GetPlateSize();
}

tag_t SteelCollarPlate::CurrentProfileBody() const {
    return m_profileBody ? BREF_ask_zaneid_of_bref(OM_ask_object_tag(m_profileBody)) : NULL_TAG;
}

tag_t SteelCollarPlate::CurrentPlacementFace() const {
    return m_placementFace ? MOD_UI_disp_entity_of_ref(OM_ask_object_tag(m_placementFace)) : NULL_TAG;
}

bool SteelCollarPlate::TranslateSketch(tag_t section, double* size, Math::Vector3* direction) {
    Math::Vector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    Math::Point3 origin{0, 0, 0};
    const tag_t body = CurrentProfileBody(), face = CurrentPlacementFace();
    bool found = body && face && SHIP_STEEL_COLLAR_PLATE_find_placement_data(body, face, &x, &y, &z, &origin);
    // All four values are reset together, so nothing a failed search wrote can leak into the
    // default frame.
    if (!found) {
        x = {1, 0, 0};
        y = {0, 1, 0};
        z = {0, 0, 1};
        origin = {0, 0, 0};
    }
    const std::string sketch = SketchName();
    const double xs[3] = {x.x, x.y, x.z}, ys[3] = {y.x, y.y, y.z}, os[3] = {origin.x, origin.y, origin.z};
    double width = 0, height = 0;
    SHIP_LIBRARY_get_fixed_lib_section_via_vectors(section, kCollarPlateLibrary, sketch.c_str(), xs, ys, os, &width,
                                                   &height);
    // Both outputs are written even when no placement was found; only the return value tells the
    // two cases apart.
    if (size) *size = SHIP_LIBRARY_get_mk_size_attribute(kCollarPlateLibrary, sketch.c_str());
    if (direction) *direction = z;
    return found;
}

}  // namespace Ship
}  // namespace Vemo
