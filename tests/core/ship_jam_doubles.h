// Stand-ins for automation classes of other subsystems that the ship
// utilities drive by name: the ship attribute holder and the reference-line
// builder, with the ship collection's creators of both. They record what
// they are asked; the reference-line builder makes one test feature per
// profile, built on the profile's feature.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "vemo/types.h"

namespace ShipTest {

struct JamDoubleLog {
    // Calls in order: "CreateShipAttributeHolder", "SetAttributesToObjects",
    // "CreateReferenceLineBuilder".
    std::vector<std::string> calls;
    std::vector<std::vector<tag_t>> attributed;  // objects of each SetAttributesToObjects
    std::vector<tag_t> profiles;                 // the reference-line builder's list at commit
    std::vector<tag_t> faces;                    // its collector's faces at commit
    std::set<tag_t> liveBuilders;                // doubles made and not yet destroyed
    int failSetCode = 0;                         // SetAttributesToObjects raises it
    int failCommitCode = 0;                      // the reference-line builder's commit answers it
};

JamDoubleLog& JamDoubles();
// Registers the classes once and clears the log.
void RegisterJamDoubles();

}  // namespace ShipTest
