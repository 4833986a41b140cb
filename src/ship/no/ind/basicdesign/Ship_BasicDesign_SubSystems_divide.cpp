// The plate path of the sub-systems feature: the division of the parent's
// bodies along the seams by the host's divide-face parameters, the face sets
// it leaves, the strip between the two seams of a plate crossing, and weld
// attributes following the divided edges.
#include <string>
#include <vector>

#include "ship/no/ind/Ship_BasicDesign_SubSystems_SchemaRegistrant.h"
#include "vemo/error.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {

namespace {

const char* const kSubSystemsDivideSource = "src/ship/no/ind/basicdesign/Ship_BasicDesign_SubSystems_divide";

[[noreturn]] void SubSystemsDivisionMissing(int line) {
    ERROR_raise(kSubSystemsDivideSource, line, 670156, "The host's face division is not available.");
}

}  // namespace

bool SubSystems::DivideAndFindFaceSets(const FEATURE_RECORD*, std::vector<std::vector<int>>&) {
    SubSystemsDivisionMissing(__LINE__);
}
void SubSystems::PassUndividedBodies(const FEATURE_RECORD*) { SubSystemsDivisionMissing(__LINE__); }
void SubSystems::SetDivisionSeams(const std::vector<tag_t>&, double, double, bool) {
    SubSystemsDivisionMissing(__LINE__);
}
void SubSystems::CopyWeldAttributesOfSeams(FEATURE_RECORD*) {}
void SubSystems::AddSeamsToDivision(const std::vector<tag_t>&) { SubSystemsDivisionMissing(__LINE__); }
void SubSystems::AddDivisionParents(const FEATURE_RECORD*, int, OM::Set*) const {}
void SubSystems::AddDivisionBodyParents(const FEATURE_RECORD*, OM::Set*) const {}
void SubSystems::DeleteDivisionData() {}
std::vector<tag_t> SubSystems::FindMappedEdgesProducedBySeamCurve(tag_t) const { SubSystemsDivisionMissing(__LINE__); }
void SubSystems::FindEdgesProducedBySeamCurve(tag_t, const FEATURE_RECORD*, const std::vector<int>&, std::vector<int>&,
                                              EdgeMap*) const {
    SubSystemsDivisionMissing(__LINE__);
}
void SubSystems::FlagFacesBetweenIntersectionSeams(EdgeMap&) const { SubSystemsDivisionMissing(__LINE__); }
void SubSystems::FlagFacesBetweenEdges(const std::vector<int>&, const std::vector<int>&) const {
    SubSystemsDivisionMissing(__LINE__);
}
void SubSystems::CopyWeldAttributes(const std::vector<std::string>&, const std::vector<int>&) const {
    SubSystemsDivisionMissing(__LINE__);
}

}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
