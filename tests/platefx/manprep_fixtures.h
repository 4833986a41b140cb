// Fixture steel for the manufacturing preparation, built in code on the
// fixture bodies of plate_fixtures.h: a configuration file that maps every
// component key to a part attribute title, plates of each form, an angle
// profile cut at both ends and insulation blocks, each a body object of the
// work part typed as the features type theirs. Sizes are in millimetres on
// a millimetre work part.
#pragma once
#include <string>

#include "vemo/types.h"

namespace ManPrepFx {

// The type identifiers the fixture sets as customer defaults.
constexpr const char* kSheetType = "Sheet";
constexpr const char* kProfileType = "Profile";
constexpr const char* kInsulationType = "Insulation";
constexpr const char* kEndCutType = "EndCut";
// The form texts of the configuration file.
constexpr const char* kPlanar = "FLAT";
constexpr const char* kCurved = "CURVED";
constexpr const char* kFormed = "FORMED";

// Sets the customer defaults of the type identifiers, the end-cut
// identifier and the project number "P100".
void SetIdentifiers();

// Writes "rarevire_manufacturing_config.dat" into the folder: the three
// form texts and every component key mapped to its title, the key with
// "COMPONENT_" replaced by "PART_" ("COMPONENT_SECTIONNO" ->
// "PART_SECTIONNO"); `unmapped` names a key left out. Makes the folder the
// one RAREVIRE_CONFIG_DIR names (the module reads the variable once per
// process, so a program keeps one folder and rewrites the file).
void WriteConfig(const std::string& folder, const std::string& unmapped = "");
// The part attribute title the configuration maps the component key to.
std::string PartTitle(const std::string& componentKey);

// Plates, "VUZ_TYPE" the type given, their bottom (or inner) face the
// moulding line:
// a flat plate x 0..lx, y 0..ly, z 0..t;
tag_t FlatPlate(double lx, double ly, double t, const char* type = kSheetType);
// a cylindrical shell plate (PlateFx::CurvedPlate, radius 1000, 10 thick);
tag_t CylindricalPlate(const char* type = kSheetType);
// a plate knuckled along y = 0: two flat legs 500 long, 10 thick, at 150
// degrees to each other;
tag_t KnuckledPlate(const char* type = kSheetType);
// a plate 10 thick whose moulding face is a B-surface bulging 50 over a
// 1000 x 500 base.
tag_t BSurfacePlate(const char* type = kSheetType);
// a plate 10 thick whose moulding face is a dome: a cubic B-surface over
// 1000 x 500 (x, y from 0) whose four inner control points stand 60 high.
tag_t DomePlate(const char* type = kSheetType);

// The angle bar PlateFx::LProfile (along y 0..500) typed as a profile, its
// flange underside the base line, its web's outer side the moulding line,
// each end face an end cut with "VUZ_SIZE" "SIZE0"/"SIZE500" and
// "VUZ_PARAMETER" "PAR0"/"PAR500" (by the end's y).
tag_t CutLProfile();
// An insulation block x x0..x0 + 100, y 0..100, z 0..50.
tag_t InsulationBlock(double x0);

}  // namespace ManPrepFx
