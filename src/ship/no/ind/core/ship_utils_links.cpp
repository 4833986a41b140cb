/*
 * Measures how close a face lies to the first solid body of a profile's part and, when it is near
 * enough, links the face into that part as a feature. The link function resolves the part, then
 * that body's occurrence, and passes the measured distance through the same error-code wrapper
 * that outside callers use. A separate lookup goes the other way, from a linked body back to its
 * source. Failed assertions are raised outside the wrapper's try block, so they reach the caller
 * as exceptions.
 */
#include "ship/no/ind/core/ship_utils_links.h"

#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "vemo/debug.h"
#include "vemo/error.h"
#include "vemo/feature_body.h"
#include "vemo/link.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

// Slack on the maximum distance, so that a face measured at the maximum is
// not refused for the last bits of the kernel's arithmetic.
constexpr double kDistanceSlack = 1e-10;

// Assertions are checked only with the host's checking on; a failed one is a
// caller's fault and is raised, not returned as a code.
void checkAssertion(bool holds, const char* expression, const char* file, int line) {
    // With a check level of 0 a failed assertion passes silently, so callers must still cope with
    // the bad value themselves.
    if (!holds && RDEBUG_ask_check_level() > 0)
        ERROR_raisef(file, line, ERROR_INTERNAL, "Assertion failed: %s", expression);
}

tag_t firstSolidBody(PART_part* part) {
    if (!part) return NULL_TAG;
    for (tag_t body : OBJ_ask_objects_of_type(part, OBJ_TYPE_SOLID_BODY))
        if (Ship::IsSolidBody(body)) return body;
    return NULL_TAG;
}

// The linked body shows as the face it came from.
void takeDisplayOf(tag_t face, tag_t body) {
    tag_t source = Ship::Kernel::Prototype(face);
    DISPLAY_set_color(body, DISPLAY_ask_color(source));
    PART_set_layer(body, PART_ask_layer(source));
}

}  // namespace

int SHIP_UTILS_ask_min_distance(tag_t ent1, tag_t ent2, double* distance) {
    checkAssertion(ent1 != NULL_TAG && ent2 != NULL_TAG, "ent1 != NULL_TAG && ent2 != NULL_TAG", __FILE__, __LINE__);
    try {
        MEASURE_ask_minimum_distance(ent1, ent2, distance, nullptr, nullptr);
    } catch (Error::Exception& e) {
        e.SetLocation(__FILE__, __LINE__);
        ERROR_report(e);
        // An exception that carries code 0 would read as success, so it is turned into
        // ERROR_INTERNAL.
        return e.askCode() ? e.askCode() : ERROR_INTERNAL;
    }
    return 0;
}

int SHIP_UTILS_LinkFaceToProfile(tag_t partOcc, tag_t face, double maximumDistance, tag_t* linkedFeature) {
    if (!partOcc || !face) return 0;
    checkAssertion(OCC_is_part_occurrence(partOcc), "OCC_is_part_occurrence(part_occ_tag)", __FILE__, __LINE__);
    // Tested again because the assertion does not stop a wrong tag when checking is off; the null
    // part then ends in a return of 0 below.
    PART_part* part = OCC_is_part_occurrence(partOcc) ? OCC_ask_part_of_part_occ(partOcc) : nullptr;
    tag_t body = firstSolidBody(part);
    // The face is measured against the body's occurrence under this part occurrence, not against
    // the prototype body.
    tag_t bodyOcc = body ? OCC_find_occurrence(partOcc, body) : NULL_TAG;
    if (!bodyOcc) return 0;

    double distance = 0.0;
    if (int code = SHIP_UTILS_ask_min_distance(face, bodyOcc, &distance)) return code;
    // With a maximum of 5.0, a distance of 5.00000000005 still passes, since the excess of 5e-11
    // is below the slack.
    if (distance - maximumDistance > kDistanceSlack) return 0;

    SHIP_UTILS_loadPartOfObject(body);
    tag_t xform = NULL_TAG;
    FEATURE_RECORD* link = nullptr;
    int code = FERREL_create_link_xform(face, part, &xform);
    if (!code) code = FERREL_create_linked_face(part, face, xform, &link);
    if (code) {
        // The transform may already exist when the link fails, so it is logged for deletion rather
        // than left behind in the part.
        if (xform) UPDATE_log_object_to_delete(xform);
        return code;
    }
    takeDisplayOf(face, FREC_ask_body(link));
    if (linkedFeature) *linkedFeature = OM_ask_object_tag(link);
    return 0;
}

bool SHIP_UTILS_ask_source_of_ferrel_body(tag_t bodyOcc, tag_t* source) {
    PART_part* part = PART_ask_part_of_object(Ship::Kernel::Prototype(bodyOcc));
    if (!part) return false;
    for (FEATURE_RECORD* record : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
        if (FERREL_is_extraction(record) && FERREL_ask_linking_kind(record) == FERREL_LINK_BODY) {
            if (source) *source = FERREL_ask_link_source(record);
            return true;
        }
    return false;
}
