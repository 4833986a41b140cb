// Older extruded features: the extrusions of parts made before sections
// existed. Such a feature extrudes the chain of a profile (vemo/profile.h):
// the profile's first section builder once it has one, the profile's own
// curves before that. Otherwise it is a solid extrusion of the host
// (vemo/extrude_sheet.h), built on every update: its own solid from the
// start to the end limit along its direction object when it has one, along
// its direction attribute otherwise, or with the subtract boolean a cut of
// its target body in place.
//
// Its faces carry its face labels: the side face swept from output curve i
// of the chain (curves counted through the chains in output order) the
// lateral label i (i + 1 unless the feature was given others), the face at
// the start limit SWEEP_LABEL_START and the face at the end limit
// SWEEP_LABEL_END. A cut leaves them on the faces the tool leaves in its
// target.
#pragma once
#include <vector>

#include "vemo/extrude_sheet.h"
#include "vemo/om_attribute.h"
#include "vemo/om_vla.h"

namespace Vemo {
class CM_profile;
struct SweepExtrudedAccess;

class SWEEP_extruded_parms : public EXTRUDE_SHEET_parms {
public:
    static OM::Object* Create(void* memory, int classId, void* context);
    // The extrusion's direction (three reals, part axes), written with
    // OM_set_reals; the direction object, when the feature has one, leads.
    static const OM::AttributeId& ext_dirAttId;

protected:
    SWEEP_extruded_parms(int classId, void* context) : EXTRUDE_SHEET_parms(classId, context) {}
    ~SWEEP_extruded_parms() override;

private:
    friend struct SweepExtrudedAccess;
    tag_t m_profile = NULL_TAG;
    OM::IntVla* m_lateralLabels = nullptr;
};

extern int SWEEP_extruded_parmsClassId;
}  // namespace Vemo

// The labels of the faces at the limits.
enum { SWEEP_LABEL_START = EXTRUDE_LABEL_START_CAP, SWEEP_LABEL_END = EXTRUDE_LABEL_END_CAP };
// Host code (block 641000..641999 of host/modeling).
enum { SWEEP_ERR_NOT_EXTRUDED = 641207 };  // a record that is no older extruded feature

struct SWEEP_extruded_inputs_s {
    Vemo::CM_profile* profile = nullptr;
    double direction[3] = {0, 0, 1};
    tag_t directionObject = NULL_TAG;  // optional (DIRR_create)
    const char* startText = "0";
    const char* endText = "0";
    double distanceTolerance = 0.0;
    int booleanType = EXTRUDE_BOOLEAN_NONE;  // EXTRUDE_BOOLEAN_SUBTRACT cuts the target
    tag_t target = NULL_TAG;
    std::vector<int> lateralLabels;  // empty: 1, 2, ...
};

// A new older extruded feature of the part, included after the current
// feature and built. Raises ERROR_INVALID_ARGUMENT without a profile,
// MODL_ERR_BAD_VECTOR for a zero direction without a direction object, and
// what a solid extrusion's build raises; nothing is made then.
FEATURE_RECORD* SWEEP_create_extruded(Vemo::CM_part* part, const SWEEP_extruded_inputs_s& inputs);
bool SWEEP_is_an_extruded_frec(const FEATURE_RECORD* record);
// The profile of an older extruded feature; SWEEP_ERR_NOT_EXTRUDED for
// another record.
Vemo::CM_profile* SWEEP_ask_profile(const FEATURE_RECORD* record);
// Its start and end limit expressions.
void SWEEP_ask_limits(const FEATURE_RECORD* record, Vemo::EXP_expression** start, Vemo::EXP_expression** end);
// The lateral label of each output curve of its chain, in order (those it
// was not given counting on from their place, 1 first).
std::vector<int> SWEEP_ask_lateral_labels(const FEATURE_RECORD* record);
