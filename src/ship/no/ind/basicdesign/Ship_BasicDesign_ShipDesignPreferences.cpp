// The display-preference table of basic-design features.
#include "ship/no/ind/basicdesign/Ship_BasicDesign_ShipDesignPreferences.h"

#include <cstdio>

#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/known_errors.h"
#include "vemo/om_class.h"
#include "vemo/om_object.h"

namespace {

const char kPreferencesSource[] = "Ship_BasicDesign_ShipDesignPreferences.cpp";
const char kInvalidType[] = "Input ship design preference feature type is invalid.";

// The customer-default key word of each row.
const char* const kKeyWords[SHIP_BASICDESIGN_PREFERENCE_TYPES] = {
    "Hull",    "Deck",           "TrnsBkhd",    "LongBkhd",          "Generic",          "StiffenerSystem",
    "EdgeReinforcementSystem", "PillarSystem", "ScantlingSeam", "ErectionSeam", "StrakingSeam",
    "IntersectionSeam"};

// The parameter classes that have a row of their own (all others take the
// hull row). Seams take the row of their seam type instead.
struct ClassRow {
    const char* className;
    // Index into the table, in the order shared by kKeyWords and the enumeration of kinds; the
    // three must stay in step.
    int row;
};
// Several classes may share a row, as plate systems do with decks. Looked up by class, a seam gets
// row 8; rows 9 to 11 are reached only by passing the kind itself.
const ClassRow kClassRows[] = {
    {"Vemo::Ship::BasicDesign::Hull", 0},
    {"Vemo::Ship::BasicDesign::Deck", 1},
    {"Vemo::Ship::BasicDesign::PlateSystem", 1},
    {"Vemo::Ship::BasicDesign::TransverseBulkhead", 2},
    {"Vemo::Ship::BasicDesign::LongitudinalBulkhead", 3},
    {"Vemo::Ship::BasicDesign::GenericPlateSystem", 4},
    {"Vemo::Ship::BasicDesign::StiffenerSystem", 5},
    {"Vemo::Ship::BasicDesign::ProfileSystem", 5},
    {"Vemo::Ship::BasicDesign::EdgeReinforcement", 6},
    {"Vemo::Ship::BasicDesign::PillarSystem", 7},
    {"Vemo::Ship::BasicDesign::Seam", 8},
};

struct Table {
    SHIP_BASICDESIGN_display_pref_s rows[SHIP_BASICDESIGN_PREFERENCE_TYPES];
    // Set only after all rows are filled, and cleared by the reset.
    bool initialised = false;
};

Table& TheTable() {
    // Built on the first call, so it does not depend on the order in which other static objects
    // are constructed.
    static Table table;
    return table;
}

// The integer customer default, or `unset` when nobody defined the key.
int Default(const char* keyWord, const char* field, int unset) {
    char key[128];
    // For the second bulkhead key word this gives, for example, "PMAN_Ship_TrnsBkhd_Color".
    std::snprintf(key, sizeof key, "%s%s_%s", "PMAN_Ship_", keyWord, field);
    try {
        return PMAN_ask_int(key);
    } catch (const Vemo::Error::Exception& e) {
        // Only an unknown key counts as unset. Other errors go on to the caller, which during
        // filling happens before the table is changed.
        if (e.askCode() != ERROR_PMAN_UNKNOWN_KEY) throw;
        return unset;
    }
}

// The line is passed in so that the error names the place of the calling function. With 12 rows,
// both -1 and 12 are refused.
void CheckType(int type, int line) {
    if (type < 0 || type >= SHIP_BASICDESIGN_PREFERENCE_TYPES)
        ERROR_raise(kPreferencesSource, line, MODL_ERR_BAD_INPUT, kInvalidType);
}

}  // namespace

// Only reports the state; unlike the functions that read or set a row, it does not fill the table.
bool SHIP_BASICDESIGN_IsPrefereneceInitialized() { return TheTable().initialised; }

void SHIP_BASICDESIGN_PrefereneceInitialize() {
    Table& table = TheTable();
    if (table.initialised) return;
    // Read every key before touching the table, so that a malformed defaults
    // file leaves it as it was (and still uninitialised).
    SHIP_BASICDESIGN_display_pref_s rows[SHIP_BASICDESIGN_PREFERENCE_TYPES];
    for (int i = 0; i < SHIP_BASICDESIGN_PREFERENCE_TYPES; ++i) {
        rows[i].color = Default(kKeyWords[i], "Color", SHIP_BASICDESIGN_PREFERENCE_UNSET);
        rows[i].font = Default(kKeyWords[i], "Font", SHIP_BASICDESIGN_PREFERENCE_UNSET);
        rows[i].width = Default(kKeyWords[i], "Width", SHIP_BASICDESIGN_PREFERENCE_UNSET);
        // An unset layer is 0, not INT_MAX as for the other three fields.
        rows[i].layer = Default(kKeyWords[i], "Layer", 0);
    }
    // Copying plain integers cannot throw, so from here on the rows and the flag change together.
    for (int i = 0; i < SHIP_BASICDESIGN_PREFERENCE_TYPES; ++i) table.rows[i] = rows[i];
    table.initialised = true;
}

SHIP_BASICDESIGN_display_pref_s SHIP_BASICDESIGN_AskPreferenceValue(JA_SHIP_DESIGN_PREFERENCES_BUILDER_types type) {
    // The kind is checked before the table is filled, so a bad one raises without reading any
    // customer default.
    CheckType(static_cast<int>(type), __LINE__);
    SHIP_BASICDESIGN_PrefereneceInitialize();
    return TheTable().rows[static_cast<int>(type)];
}

SHIP_BASICDESIGN_display_pref_s SHIP_BASICDESIGN_AskPreferenceValue(int classId) {
    int row = 0;
    // Without this test, identifier 0 would match the first class that is not registered. The
    // identifiers are asked anew on each call, so a class registered later is found as well.
    if (classId != 0) {
        for (const ClassRow& entry : kClassRows) {
            // A class not registered (yet) has identifier 0 and matches nothing.
            if (Vemo::OM::OM_ask_class_id(entry.className) == classId) {
                row = entry.row;
                break;
            }
        }
    }
    // The cast selects the overload that takes a kind; passing the plain int would call this
    // function again without end.
    return SHIP_BASICDESIGN_AskPreferenceValue(static_cast<JA_SHIP_DESIGN_PREFERENCES_BUILDER_types>(row));
}

SHIP_BASICDESIGN_display_pref_s SHIP_BASICDESIGN_AskPreferenceValue(unsigned int featureTag) {
    const auto hull = JA_SHIP_DESIGN_PREFERENCES_BUILDER_types_Hull;
    if (featureTag == 0) return SHIP_BASICDESIGN_AskPreferenceValue(hull);
    auto* record = dynamic_cast<Vemo::FEATURE_RECORD*>(Vemo::OM::TAG_ask_pointer_of_tag(featureTag));
    Vemo::FEATURE_PARMS* parms = record ? FREC_ask_parms_of_frec(record) : nullptr;
    // An identifier of 0 means the base class is not registered, so no parameters can be matched
    // against it and the hull row is used.
    const int base = Vemo::OM::OM_ask_class_id("Vemo::Ship::BasicDesign::FeatureParms");
    if (!parms || base == 0 || !Vemo::OM::IsSubClass(parms->GetClassId(), base))
        return SHIP_BASICDESIGN_AskPreferenceValue(hull);
    // The cast to int selects the class overload; an unsigned argument would be taken for a
    // feature tag and lead back here.
    return SHIP_BASICDESIGN_AskPreferenceValue(static_cast<int>(parms->GetClassId()));
}

void SHIP_BASICDESIGN_SetPreferenceValue(JA_SHIP_DESIGN_PREFERENCES_BUILDER_types type,
                                         const SHIP_BASICDESIGN_display_pref_s& row) {
    CheckType(static_cast<int>(type), __LINE__);
    SHIP_BASICDESIGN_PrefereneceInitialize();
    // The row is copied into the table, so later changes to the caller's structure have no effect
    // on it.
    TheTable().rows[static_cast<int>(type)] = row;
}

void SHIP_BASICDESIGN_PreferenceReset() {
    Table& table = TheTable();
    // Rows set through SHIP_BASICDESIGN_SetPreferenceValue are lost here as well.
    for (auto& row : table.rows) row = SHIP_BASICDESIGN_display_pref_s();
    table.initialised = false;
}
