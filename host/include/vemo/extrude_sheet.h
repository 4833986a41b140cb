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
//
// Solid extrusions: with the solid body type every chain of the output must
// be closed and planar (EXTRUDE_ERR_NOT_CLOSED otherwise); the flat face it
// bounds is swept from the start to the end distance into a solid (distances
// that meet make nothing: EXTRUDE_ERR_NO_SHEET). With boolean type 0 the
// solids are the record's bodies as sheets are. With boolean type 2 the
// extrusion cuts a target body instead (a body object another feature
// builds): every solid is subtracted from the target's kernel body in place,
// each face of a tool labelled with the record (number: its place among the
// tool's faces, from 1) so that the faces it leaves in the target can be
// found again; the record builds no body, its top faces (FREC_ask_top_faces)
// are the target's faces the cut made, and the target's body reference is
// its body parent, so that the update starts it from the target as the
// features before it leave it. A target that is no live body with a kernel
// body raises EXTRUDE_ERR_NO_TARGET, a cut that misses the target or fails
// in the kernel EXTRUDE_ERR_CUT_FAILED; the build then fails as a whole and
// leaves the target as it was.
#pragma once
#include <vector>

#include "vemo/extrude.h"

// Host code of sheet extrusions (block 641000..641999 of host/modeling).
enum {
    EXTRUDE_ERR_NO_SHEET = 641203,    // no chain of the section gave a sheet (or solid)
    EXTRUDE_ERR_NOT_CLOSED = 641204,  // a solid extrusion of a chain that is open or not planar
    EXTRUDE_ERR_NO_TARGET = 641205,   // a cutting extrusion without a live target body
    EXTRUDE_ERR_CUT_FAILED = 641206   // the cut missed its target or the kernel could not make it
};
// Labels of the faces of an extrusion: each side face carries the lateral
// label of the section curve it was swept from
// (EXTRUDE_SHEET_ask_lateral_labels), a solid's cap at the start distance
// and its cap at the end distance the two cap labels. A cut's faces left in
// its target carry the labels of the tool faces they came from.
enum { EXTRUDE_LABEL_START_CAP = 9999999, EXTRUDE_LABEL_END_CAP = 10000000 };
struct EXTRUDE_lateral_label_s {
    tag_t curve = NULL_TAG;  // an output curve of the section
    int label = 0;           // the label of the side faces swept from it
};

// What an extrusion makes, and what it does with it.
enum { EXTRUDE_BODY_SHEET = 0, EXTRUDE_BODY_SOLID = 1 };
enum { EXTRUDE_BOOLEAN_NONE = 0, EXTRUDE_BOOLEAN_SUBTRACT = 2 };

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
    tag_t m_target = NULL_TAG;           // the body object a cutting extrusion cuts
    int m_bodyType = EXTRUDE_BODY_SHEET;
    int m_booleanType = EXTRUDE_BOOLEAN_NONE;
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
    int bodyType = EXTRUDE_BODY_SHEET;
    int booleanType = EXTRUDE_BOOLEAN_NONE;  // EXTRUDE_BOOLEAN_SUBTRACT makes solids whatever the body type
    tag_t target = NULL_TAG;                 // the body object a cutting extrusion cuts
};

// A new extrusion of the part, included after the current feature and
// built. Raises EXTRUDE_ERR_BAD_LIMIT for limit texts that are no distances,
// MODL_ERR_NO_SECTION without a section, MODL_ERR_NO_DIRECTION without a
// direction object, ERROR_INVALID_ARGUMENT for a body or boolean type it
// does not know and EXTRUDE_ERR_NO_TARGET for a cut without a target
// (nothing is made), and the build's failure (the record then stays,
// failed).
FEATURE_RECORD* EXTRUDE_SHEET_create(Vemo::CM_part* part, const EXTRUDE_SHEET_inputs_s& inputs);
// The same extrusion included but not built: it is out of date and the next
// update builds it (after a master that sets it up from its own build, which
// then measures what it cuts as the records before it leave it). Raises as
// EXTRUDE_SHEET_create does for faulty inputs; a failing build is the
// update's failure of the record.
FEATURE_RECORD* EXTRUDE_SHEET_create_unbuilt(Vemo::CM_part* part, const EXTRUDE_SHEET_inputs_s& inputs);
bool EXTRUDE_is_sheet_extrusion(const FEATURE_RECORD* record);
void EXTRUDE_SHEET_ask_inputs(const FEATURE_RECORD* record, tag_t* directionObject, double tolerances[3],
                              std::vector<int>* leftOut);
// The record's body first, then its other bodies, live ones only.
std::vector<tag_t> EXTRUDE_SHEET_ask_bodies(const FEATURE_RECORD* record);
// The body and boolean type and the target body object (NULL_TAG when it
// cuts nothing).
void EXTRUDE_SHEET_ask_boolean(const FEATURE_RECORD* record, int* bodyType, int* booleanType, tag_t* target);
// A cutting extrusion's new target (logged for undo, marked for the next
// update); NULL_TAG raises EXTRUDE_ERR_NO_TARGET.
void EXTRUDE_SHEET_set_target(FEATURE_RECORD* record, tag_t target);
// The new kernel bodies the inputs make, in the work part's units, without
// any record: the previews of builders. Raises as a build does. The caller
// owns (and deletes) the bodies.
std::vector<tag_t> EXTRUDE_SHEET_make_kernel_bodies(const EXTRUDE_SHEET_inputs_s& inputs);
// The output curves of the record's section, chain after chain, with the
// lateral label of the side faces swept from each (1, 2, ... in that order,
// chains left out keeping their numbers).
std::vector<EXTRUDE_lateral_label_s> EXTRUDE_SHEET_ask_lateral_labels(const FEATURE_RECORD* record);
// The host faces of the record's bodies carrying the label, in the bodies'
// order (empty when none does).
std::vector<tag_t> EXTRUDE_SHEET_ask_faces_of_label(const FEATURE_RECORD* record, int label);
