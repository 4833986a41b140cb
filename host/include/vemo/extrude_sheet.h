// Sheet extrusions: extrude records whose body the host builds. Every chain
// of the section's output (SC_section_ask_output) is swept along the
// direction from the start distance to the end distance into a sheet of its
// own; where the two distances meet (within the distance tolerance) a closed
// planar chain gives instead the flat sheet it bounds, in its plane moved to
// that distance (an open chain then gives nothing). The first sheet is the
// record's body, the others are bodies the record keeps besides it
// (FREC_set_extra_bodies), one per chain, in output order. The direction
// follows a direction object when the record has one. Chains can be left out
// by their place in the output.
//
// Limits are distances (in the part's length unit): "UNTIL_..." limits and
// "THROUGH_ALL" are refused with EXTRUDE_ERR_BAD_LIMIT when the sheet is
// built.
#pragma once
#include <vector>

#include "vemo/extrude.h"

// Host code of sheet extrusions (block 641000..641999 of host/modeling).
enum { EXTRUDE_ERR_NO_SHEET = 641203 };  // no chain of the section gave a sheet

namespace Vemo {
struct ExtrudeSheetAccess;

class EXTRUDE_SHEET_parms : public EXTRUDE_parms {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    EXTRUDE_SHEET_parms(int classId, void* context) : EXTRUDE_parms(classId, context) {}
    ~EXTRUDE_SHEET_parms() override;

private:
    friend struct ExtrudeSheetAccess;
    tag_t m_directionObject = NULL_TAG;
    double m_tolerances[3] = {0, 0, 0};  // distance (part units), angle (degrees), chaining (part units)
    OM::IntVla* m_leftOut = nullptr;     // places in the section's output left out
    OM::TagVla* m_bodies = nullptr;      // the bodies besides the record's own
};

extern int EXTRUDE_SHEET_parmsClassId;
}  // namespace Vemo

struct EXTRUDE_SHEET_inputs_s {
    tag_t section = NULL_TAG;
    tag_t directionObject = NULL_TAG;  // a direction object (DIRR_create)
    const char* startText = "0";
    const char* endText = "0";
    double distanceTolerance = 0.0;
    double angleTolerance = 0.0;
    double chainingTolerance = 0.0;
    std::vector<int> leftOut;
};

// A new sheet extrusion of the part, included after the current feature and
// built. Raises EXTRUDE_ERR_BAD_LIMIT for limit texts that are no distances,
// MODL_ERR_NO_SECTION without a section and MODL_ERR_NO_DIRECTION without a
// direction object (nothing is made), and the build's failure (the record
// then stays, failed).
FEATURE_RECORD* EXTRUDE_SHEET_create(Vemo::CM_part* part, const EXTRUDE_SHEET_inputs_s& inputs);
bool EXTRUDE_is_sheet_extrusion(const FEATURE_RECORD* record);
void EXTRUDE_SHEET_ask_inputs(const FEATURE_RECORD* record, tag_t* directionObject, double tolerances[3],
                              std::vector<int>* leftOut);
// The record's body first, then its other bodies, live ones only.
std::vector<tag_t> EXTRUDE_SHEET_ask_bodies(const FEATURE_RECORD* record);
