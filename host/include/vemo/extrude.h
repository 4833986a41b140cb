// Extrude features of the host: the parameters of an extrusion of a section
// (the section, a direction, a start and an end limit, a symmetric flag) and
// the extrude data record through which callers turn limit texts into limits.
//
// A limit is a distance (an expression of the part, in the part's length
// unit) or a limit object reached along the direction. Limit texts:
//   "<formula>"            a distance ("25", "p3 + 4")
//   "UNTIL_NEXT"           up to the next face met
//   "UNTIL_SELECTED <tag>" up to the object of that tag
//   "THROUGH_ALL"          through everything
// A start text "SYMMETRIC" makes the limits symmetric: the end limit is
// used on both sides.
//
// The record keeps the parameters; its body is built by the callers that
// own the extrusion (the host builds none for it).
#pragma once
#include <string>

#include "vemo/feature.h"

namespace Vemo {
struct ExtrudeAccess;

class EXTRUDE_parms : public FEATURE_PARMS {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    EXTRUDE_parms(int classId, void* context) : FEATURE_PARMS(classId, context) {}
    ~EXTRUDE_parms() override;

private:
    friend struct ExtrudeAccess;
    tag_t m_section = NULL_TAG;
    double m_direction[3] = {0, 0, 1};
    int m_startType = 0;
    int m_endType = 0;
    EXP_expression* m_startDistance = nullptr;
    EXP_expression* m_endDistance = nullptr;
    tag_t m_startObject = NULL_TAG;
    tag_t m_endObject = NULL_TAG;
    int m_startFlags = 0;
    int m_endFlags = 0;
    bool m_symmetric = false;
};

extern int EXTRUDE_parmsClassId;
}  // namespace Vemo

enum {
    EXTRUDE_LIMIT_DISTANCE = 0,
    EXTRUDE_LIMIT_UNTIL_NEXT = 1,
    EXTRUDE_LIMIT_UNTIL_SELECTED = 2,
    EXTRUDE_LIMIT_THROUGH_ALL = 3
};

// Host codes of extrusions (block 641000..641999 of host/modeling).
enum {
    EXTRUDE_ERR_NOT_EXTRUDE = 641201,
    EXTRUDE_ERR_BAD_LIMIT = 641202
};

// One limit as the data record reads it back.
struct EXTRUDE_limit_s {
    int type = EXTRUDE_LIMIT_DISTANCE;
    std::string distance_text;                  // the formula of a distance limit ("" otherwise)
    Vemo::EXP_expression* distance = nullptr;  // its expression, once the limit is in parameters
    tag_t object = NULL_TAG;                    // the limit object (UNTIL_SELECTED only)
    int flags = 0;                              // 1: the limit is measured from the far side of the section
};

// The host's extrude data record: limit texts in, limits out.
struct EXTRUDE_data_s {
    std::string start_text;
    std::string end_text;
    EXTRUDE_limit_s limits[2];
    bool symmetric = false;
};

// A fresh record: texts "0" and "0", two zero distance limits.
void EXTRUDE_init_data(EXTRUDE_data_s* data);
// Reads the texts into the limits (EXTRUDE_ERR_BAD_LIMIT for a text that is
// no formula or limit keyword, or a selected limit without a live object).
void EXTRUDE_read_data(EXTRUDE_data_s* data);

// A new extrude record in the work part for the section along the direction,
// with the limits of the texts. Returns the record.
FEATURE_RECORD* EXTRUDE_create(tag_t section, const double direction[3], const char* startText,
                               const char* endText);
// The same for a class derived from the extrude parameters (whose record is
// made with them); EXTRUDE_ERR_NOT_EXTRUDE for another class.
FEATURE_RECORD* EXTRUDE_create_of_class(int classId, tag_t section, const double direction[3], const char* startText,
                                        const char* endText);
// The parameters of an extrude record; null for other records and null.
Vemo::EXTRUDE_parms* EXTRUDE_ask_parms(const FEATURE_RECORD* record);
tag_t EXTRUDE_ask_section(const Vemo::EXTRUDE_parms* parms);
void EXTRUDE_ask_direction(const Vemo::EXTRUDE_parms* parms, double direction[3]);
// The limits of the parameters (start, end) and the symmetric flag.
void EXTRUDE_ask_limits(const Vemo::EXTRUDE_parms* parms, EXTRUDE_limit_s limits[2], bool* symmetric);
// Writes limits into the parameters (logged for undo): the first `count`
// limits (1: only the start, which a symmetric extrusion uses on both
// sides; 2: both), each distance into the limit's expression (created when
// the limit has none), and the symmetric flag.
void EXTRUDE_update_limits(Vemo::EXTRUDE_parms* parms, int count, const EXTRUDE_limit_s* limits, bool symmetric);
