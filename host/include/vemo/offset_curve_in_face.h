// Offset curves in faces: curves that run within a set of faces at a
// distance across chains of input curves lying on those faces, kept as a
// feature of the part that makes them again on every update.
//
// Each input is an expression-section set: a section (its output chains are
// offset), a distance expression of the part (the set's own, whose formula
// names what it follows, such as another expression) and a reverse flag. A
// chain is offset to its left looking down the faces' normals along the way
// it runs (the running way of its first member), to its right when the set
// is reversed; a negative distance goes the other way.
//
// The offsets are made on a copy of the faces: the chain is brought onto the
// faces along their normals (QG_BODY_imprint_cus_normal), offset within them
// (QG_EDGE_offset_on_body) and the offset edges become curves of the part
// tied to the feature (CM_ask_curves_of_feature): a rebuild gives the curves
// it keeps their new geometry in place, makes those it needs beyond them and
// deletes the rest.
//
// Options (AOCS_options_s):
// - method: AOCS_METHOD_ALONG_FACES, the only one this host makes;
// - associative: a feature that does not follow its inputs keeps the curves
//   of its first build;
// - projectInput: input curves off the faces are brought onto them along the
//   faces' normals; without it every input curve must lie on the faces
//   within the distance tolerance (AOCS_ERR_OFF_FACES otherwise);
// - joinOutput: the offset pieces of a chain that run on within the angle
//   tolerance are joined into one curve (a corner beyond it starts another);
// - skipFailedChains: a chain whose offset cannot be made is left out (the
//   others are kept) instead of failing the whole;
// - approximateOutput: curves that are not joined are made B-curves within
//   the distance tolerance.
#pragma once
#include <vector>

#include "vemo/feature.h"
#include "vemo/kernel_types.h"
#include "vemo/om_attribute.h"

// Host codes of offset curves in faces (block 641000..641999 of host/modeling).
enum {
    AOCS_ERR_NOT_OFFSET = 641841,   // a record that is no offset curve in faces, or a tag that is no set
    AOCS_ERR_BAD_INPUT = 641842,    // no faces, no set, a set without section or distance, a tolerance not above 0
    AOCS_ERR_OFF_FACES = 641843,    // an input curve off the faces, with projection off
    AOCS_ERR_FAILED = 641844,       // the kernel could not offset a chain within the faces
    AOCS_ERR_NO_CURVES = 641845,    // the offsets give no curve at all
    AOCS_ERR_UNSUPPORTED = 641846   // an offset method this host does not make
};

enum { AOCS_METHOD_ALONG_FACES = 0 };

namespace Vemo {
struct OffsetCurveAccess;

// An input of an offset curve: a section, its distance expression and the
// side. Stored with the part. A set belongs to whoever made it; a feature
// keeps copies of its own.
class AOCS_expression_section_set : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    AOCS_expression_section_set(int classId, void* context) : TaggedObject(classId, context) {}
    ~AOCS_expression_section_set() override;
    // A set goes with its section and its distance expression.
    void cascade_destroy() override;

private:
    friend struct OffsetCurveAccess;
    tag_t m_section = NULL_TAG;
    tag_t m_distance = NULL_TAG;  // an expression of the part
    int m_reverse = 0;
};

extern int AOCS_expression_section_setClassId;
}  // namespace Vemo

// A new set in the part (a PART_part tag) over the section (which it takes
// over: deleting the set deletes the section and the expression too), with a new hidden length expression of the part whose formula is
// `formula` (a number, or the name of the expression it follows) and whose
// name is made from `name` (with a number added while the part has that
// name already). Raises AOCS_ERR_BAD_INPUT for no section, the expression's
// code for a bad formula; nothing is made then.
tag_t AOCS_create_expression_section_set(tag_t part, tag_t section, const char* formula, const char* name);
bool AOCS_is_expression_section_set(tag_t set);
// Raise AOCS_ERR_NOT_OFFSET for a tag that is no set.
tag_t AOCS_set_ask_section(tag_t set);
Vemo::EXP_expression* AOCS_set_ask_distance(tag_t set);
bool AOCS_set_ask_reverse(tag_t set);
void AOCS_set_set_reverse(tag_t set, bool reverse);

struct AOCS_options_s {
    int method = AOCS_METHOD_ALONG_FACES;
    bool associative = true;
    bool projectInput = true;
    bool joinOutput = true;
    bool skipFailedChains = false;
    bool approximateOutput = true;
    double distanceTolerance = 0.0;  // part units
    double angleTolerance = 0.0;     // degrees
};

struct AOCS_data_s {
    tag_t faces = NULL_TAG;    // a face collector
    std::vector<tag_t> sets;   // expression-section sets
    AOCS_options_s options;
};

// A new record of the part with copies of the collector and the sets (the
// caller's stay the caller's), included after the current feature and built. Raises AOCS_ERR_BAD_INPUT or
// AOCS_ERR_UNSUPPORTED before anything is made, the build's failure after
// (nothing is left then either).
FEATURE_RECORD* AOCS_create(Vemo::CM_part* part, const AOCS_data_s& data);
// New data for a record: the record keeps its own collector and sets where
// the data name them and takes copies of any others; its own that the data
// no longer name are deleted. The record is rebuilt by the next update.
void AOCS_edit(FEATURE_RECORD* record, const AOCS_data_s& data);
AOCS_data_s AOCS_ask(const FEATURE_RECORD* record);
bool AOCS_is_offset_curve(const FEATURE_RECORD* record);
// The curves of the record's last build, set by set and chain by chain.
std::vector<tag_t> AOCS_ask_curves(const FEATURE_RECORD* record);
// The offsets of the data without a feature: free kernel curves (kernel
// units; the caller deletes them) with their intervals, set by set and chain
// by chain. Raises the codes above.
void AOCS_evaluate(Vemo::CM_part* part, const AOCS_data_s& data, std::vector<tag_t>* curves,
                   std::vector<QG_INTERVAL_t>* intervals);
