// A stand-in for an automation class of another subsystem that the ship
// utilities drive by name: the reference-line builder, with the ship
// collection's creator of it. It records what it is asked and makes one test
// feature per profile, built on the profile's feature.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "vemo/types.h"

namespace ShipTest {

struct JamDoubleLog {
    // Calls in order: "CreateReferenceLineBuilder".
    std::vector<std::string> calls;
    std::vector<tag_t> profiles;                 // the reference-line builder's list at commit
    std::vector<tag_t> faces;                    // its collector's faces at commit
    std::set<tag_t> liveBuilders;                // doubles made and not yet destroyed
    int failCommitCode = 0;                      // the reference-line builder's commit answers it
};

JamDoubleLog& JamDoubles();
// Registers the classes once and clears the log.
void RegisterJamDoubles();

}  // namespace ShipTest
