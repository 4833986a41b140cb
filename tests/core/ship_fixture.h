// Small parts built in code for the ship utilities' tests: boxes made by a
// test feature of our own (so that bodies have root features and time
// stamps), marked faces, components and configuration folders.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "vemo/feature.h"
#include "vemo/part.h"

namespace ShipFx {

// A box x by y by z millimetres with its lowest corner at (cx, cy, cz),
// made by an included and applied record of the test feature. The feature
// reports its body as its model child.
FEATURE_RECORD* MakeBox(Vemo::PART_part* part, double x, double y, double z, double cx = 0, double cy = 0,
                        double cz = 0);
// The same box with a slot across its whole width (y) from x = slotFrom to
// slotTo, slotDepth deep from the top: its top face is split in two faces on
// one plane.
FEATURE_RECORD* MakeSlottedBox(Vemo::PART_part* part, double x, double y, double z, double slotFrom, double slotTo,
                               double slotDepth, double cx = 0, double cy = 0, double cz = 0);
// A later record that cuts a cube of the given edge (mm) off the top corner
// of the box record's body at its largest x and y, and takes the faces and
// edges of the cut as its own (they are made by it, not by the box).
FEATURE_RECORD* NotchBox(Vemo::PART_part* part, FEATURE_RECORD* box, double edge);
// Gives the box record new sizes (mm) and marks it out of date: the next
// update builds it again.
void ResizeBox(FEATURE_RECORD* box, double x, double y, double z);
// The object tag of a record.
inline tag_t TagOf(FEATURE_RECORD* record) { return OM_ask_object_tag(record); }
// The body object and the kernel body of a record.
tag_t BodyOf(FEATURE_RECORD* record);
tag_t KernelBodyOf(FEATURE_RECORD* record);
// The host face whose kernel face has its centre nearest the point (mm).
tag_t FaceNear(tag_t body, double x, double y, double z);

// A new millimetre part in the test folder, the work part.
Vemo::PART_part* NewPart(const std::string& name);
std::string TempPath(const std::string& name);

// The code of the host error the call raises, 0 when it raises none.
int CodeOf(const std::function<void()>& call);

// The configuration folder of this test process: RAREVIRE_CONFIG_DIR is set
// to it on the first call (the module keeps the folder once it has read it).
const std::string& ConfigFolder();
// Writes "rarevire_manufacturing_config.dat" of the configuration folder.
void WriteManufacturingConfig(const std::string& content);

// The customer defaults the ship utilities read, as built-in defaults:
// sheet identifier "ShipPlate", profile identifier "Stiffener", cutting-face
// name "CuttingSide", attribute dialog on creation shown, on edit not.
void SetShipDefaults();

// Writes a file (creating its folder).
void WriteFile(const std::string& path, const std::string& content);

}  // namespace ShipFx
