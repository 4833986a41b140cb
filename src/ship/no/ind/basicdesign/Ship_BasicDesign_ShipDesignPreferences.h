// Display preferences of basic-design features: one row of colour, line
// font, line width and layer per kind of feature, filled once from customer
// defaults ("PMAN_Ship_<key word>_Color", "_Font", "_Width", "_Layer") and
// edited through the preferences builder. One table serves the whole run and
// every part; edits are never written back to the customer defaults.
#pragma once
#include <climits>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

// The kinds of feature, the rows of the table
// ("Features.ShipDesign.ShipDesignPreferencesBuilder.Types"). Based on int:
// callers and journals may pass any number, which the table checks.
enum JA_SHIP_DESIGN_PREFERENCES_BUILDER_types : int {
    JA_SHIP_DESIGN_PREFERENCES_BUILDER_types_Hull = 0,
    JA_SHIP_DESIGN_PREFERENCES_BUILDER_types_Deck = 1,
    JA_SHIP_DESIGN_PREFERENCES_BUILDER_types_TransverseBulkhead = 2,
    JA_SHIP_DESIGN_PREFERENCES_BUILDER_types_LongitudinalBulkhead = 3,
    JA_SHIP_DESIGN_PREFERENCES_BUILDER_types_GenericPlateSystem = 4,
    JA_SHIP_DESIGN_PREFERENCES_BUILDER_types_StiffenerSystem = 5,
    JA_SHIP_DESIGN_PREFERENCES_BUILDER_types_EdgeReinforcementSystem = 6,
    JA_SHIP_DESIGN_PREFERENCES_BUILDER_types_PillarSystem = 7,
    JA_SHIP_DESIGN_PREFERENCES_BUILDER_types_ScantlingSeam = 8,
    JA_SHIP_DESIGN_PREFERENCES_BUILDER_types_ErectionSeam = 9,
    JA_SHIP_DESIGN_PREFERENCES_BUILDER_types_StrakingSeam = 10,
    JA_SHIP_DESIGN_PREFERENCES_BUILDER_types_IntersectionSeam = 11
};

// One row. A colour, font or width of INT_MAX and a layer of 0 are unset:
// the feature keeps what the host gives it.
struct SHIP_BASICDESIGN_display_pref_s {
    int color = INT_MAX;
    int font = INT_MAX;
    int width = INT_MAX;
    int layer = 0;
};

const int SHIP_BASICDESIGN_PREFERENCE_TYPES = 12;
const int SHIP_BASICDESIGN_PREFERENCE_UNSET = INT_MAX;

KEELFORM_EXPORT bool SHIP_BASICDESIGN_IsPrefereneceInitialized();
// Fills every row from the customer defaults the first time; later calls do
// nothing. A key nobody defined leaves its field unset.
KEELFORM_EXPORT void SHIP_BASICDESIGN_PrefereneceInitialize();
// The row of a kind; a kind outside 0 to 11 raises 670156.
KEELFORM_EXPORT SHIP_BASICDESIGN_display_pref_s SHIP_BASICDESIGN_AskPreferenceValue(
    JA_SHIP_DESIGN_PREFERENCES_BUILDER_types type);
// The row of a basic-design parameter class, by its exact identifier (a
// derived class does not take its base's row); any other class the hull row.
KEELFORM_EXPORT SHIP_BASICDESIGN_display_pref_s SHIP_BASICDESIGN_AskPreferenceValue(int classId);
// The row of a feature: the hull row for tag 0, a tag of no feature record or
// a feature whose parameters are not basic-design parameters; else the row
// of its parameter class.
KEELFORM_EXPORT SHIP_BASICDESIGN_display_pref_s SHIP_BASICDESIGN_AskPreferenceValue(unsigned int featureTag);
// Replaces a row (670156 for a kind outside 0 to 11, the table unchanged).
// The table is filled first, so customer defaults never overwrite a set row.
KEELFORM_EXPORT void SHIP_BASICDESIGN_SetPreferenceValue(JA_SHIP_DESIGN_PREFERENCES_BUILDER_types type,
                                                         const SHIP_BASICDESIGN_display_pref_s& row);
// Forgets the table: the next read fills it from the customer defaults again.
// The module's cache reset (tests; the table otherwise lives for the run).
KEELFORM_EXPORT void SHIP_BASICDESIGN_PreferenceReset();
