// The layout settings of the diagram sheets and tabular notes that some
// manufacturing builders write: where they start, in which plane, how many
// rows of blocks, how far apart, and whether earlier diagrams go first.
#include <cstring>

#include "ship/no/ind/Ship_TabNoteCfgBuilder_SchemaRegistrant.h"
#include "vemo/commit_services.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

// The X, Y and Z axes of the output in work coordinates, per reference plane.
const double kTabNotePlanes[6][9] = {
    {1, 0, 0, 0, 1, 0, 0, 0, 1},    // Xy
    {0, 1, 0, 0, 0, 1, 1, 0, 0},    // Yz
    {1, 0, 0, 0, 0, 1, 0, -1, 0},   // Zx
    {1, 0, 0, 0, -1, 0, 0, 0, -1},  // NegXy
    {0, 1, 0, 0, 0, -1, -1, 0, 0},  // NegYz
    {1, 0, 0, 0, 0, -1, 0, -1, 0},  // NegZx
};

}  // namespace

void TabNoteCfgBuilder::InitCreate(PART_part* part) {
    init_base_builder(part);
    SetBlockOffset(800.0);
    SetNumberOfRows(1);
    SetDeletePreviousDiagrams(true);
}

JA_TAB_NOTE_CFG_BUILDER_REFPLANE TabNoteCfgBuilder::GetReferencePlane() const {
    return static_cast<JA_TAB_NOTE_CFG_BUILDER_REFPLANE>(m_referencePlane);
}

void TabNoteCfgBuilder::SetReferencePlane(JA_TAB_NOTE_CFG_BUILDER_REFPLANE plane) {
    OM::OM__log(this);
    m_referencePlane = static_cast<int>(plane);
}

bool TabNoteCfgBuilder::AskCsys(double* csys) const {
    if (!csys || m_insertionPoint == NULL_TAG) return false;
    double origin[3];
    if (!SESSION_ask_point_position(m_insertionPoint, origin)) return false;
    int plane = static_cast<int>(GetReferencePlane());
    // A stored value outside the enumeration falls back to the Xy plane.
    if (plane < 0 || plane > 5) plane = 0;
    // The plane's axes are given in work coordinates.
    double wcs[9];
    CONTEXT_ask_wcs_orientation(wcs);
    MTX3_multiply_t(kTabNotePlanes[plane], wcs, csys + 3);
    std::memcpy(csys, origin, sizeof origin);
    return true;
}

char* TabNoteCfgBuilder::ask_journal_class_name() const { return SM_string_copy("Features.TabNoteCfgBuilder"); }

void TabNoteCfgBuilder::implement_destroy() {}

}  // namespace Ship
}  // namespace Vemo
