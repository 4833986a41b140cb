// Offset curves in faces as a service without a feature: application data
// naming the faces, data sets of curves (each a section with a direction
// sign) and, per data set, result sets of signed distances. Creating the
// offsets fills each result set with free kernel curves (kernel units) and
// marks what could not be made with OCF_STATE_FAILED, so that a caller takes
// what was made and passes over the rest.
//
// A positive distance goes to the left of a chain looking down the faces'
// normals (as offset curves in faces do); a data set's direction sign -1
// turns every distance of it to the other side.
#pragma once
#include <vector>

#include "vemo/kernel_types.h"
#include "vemo/types.h"

// States of data sets and result sets.
enum {
    OCF_STATE_PENDING = 0,  // not made yet
    OCF_STATE_MADE = 1,     // made; a result set holds its curves
    OCF_STATE_FAILED = 2    // could not be made: no curves, passed over
};

// How the offsets of an open chain end.
enum {
    OCF_OPEN_SECTION_AS_GIVEN = 0,  // where the chain's ends are
    OCF_OPEN_SECTION_EXTEND = 2     // the chain runs on along its end tangents to the faces' edges
};

// Host codes of the service (block 641000..641999 of host/modeling, next to
// those of offset curves in faces, whose codes it also raises).
enum {
    OCF_ERR_BAD_DATA = 641851,  // null data, a data set or result set that does not exist, an unknown option
    OCF_ERR_NO_OFFSET = 641852  // no result set of any data set could be made
};

struct OCF_result_set_s {
    double offset = 0.0;  // signed distance, part units
    int state = OCF_STATE_PENDING;
    std::vector<tag_t> curves;  // free kernel curves (kernel units), the data's
    std::vector<QG_INTERVAL_t> intervals;
};

struct OCF_data_set_s {
    tag_t section = NULL_TAG;  // the caller's
    int direction = 1;         // +1 or -1
    int state = OCF_STATE_PENDING;
    bool closed = false;  // every chain of the section closed (set when made)
    std::vector<OCF_result_set_s> results;
};

struct OCF_appl_data_s {
    tag_t part = NULL_TAG;   // the PART_part the distances are measured in
    tag_t faces = NULL_TAG;  // a face collector, the caller's
    double distanceTolerance = 0.0;  // part units
    double angleTolerance = 0.0;     // degrees
    int openSection = OCF_OPEN_SECTION_AS_GIVEN;
    std::vector<OCF_data_set_s> dataSets;
};

// New data for the part (a PART_part tag) over the faces (a face
// collector, the caller's), tolerances 0 until the caller sets them; free it
// with OCF_free_appl_data. Raises PART_ERR_INVALID_PART for no part.
OCF_appl_data_s* OCF_create_appl_data(tag_t part, tag_t faces);
// Deletes the kernel curves the data still hold, then the data.
void OCF_free_appl_data(OCF_appl_data_s* data);
// A data set over the section with a direction sign (+1 or -1): its index.
// Raises OCF_ERR_BAD_DATA for null data, no section or another sign.
int OCF_add_data_set(OCF_appl_data_s* data, tag_t section, int direction);
// A result set of the data set at the signed distance: its index. Raises
// OCF_ERR_BAD_DATA for a data set that does not exist.
int OCF_add_result_set(OCF_appl_data_s* data, int dataSet, double offset);
// Sets how the offsets of open chains end (OCF_OPEN_SECTION_*); raises
// OCF_ERR_BAD_DATA for anything else.
void OCF_set_open_section(OCF_appl_data_s* data, int option);
// The section's reference point and direction (part units): where its first
// chain starts and the unit tangent there, the way the chain runs. False
// when the data set has no chain or its start lies off the faces (further
// than the distance tolerance).
bool OCF_ask_reference_point_and_direction(const OCF_appl_data_s* data, int dataSet, double point[3],
                                           double direction[3]);
// Makes the offsets of every result set of every data set: 0 when at least
// one result set was made; OCF_ERR_NO_OFFSET when none could be (every set
// is then marked failed); AOCS_ERR_BAD_INPUT for no faces or tolerances not
// above 0; OCF_ERR_BAD_DATA for null data. A data set whose section gives
// no chain, and a result set whose offset the faces cannot hold, are marked
// OCF_STATE_FAILED and hold no curve; curves made by an earlier call are
// deleted first.
int OCF_create_offset_curves_on_surface(OCF_appl_data_s* data);
