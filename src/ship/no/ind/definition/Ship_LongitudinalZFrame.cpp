// The longitudinal Z frames: horizontal planes at heights; the plane at
// z = 0 exists only while the system has rows below it.
#include <strings.h>

#include <utility>

#include "ship/no/ind/Ship_LongitudinalZFrame_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/definition/ship_concept_rule_values.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "vemo/cformat.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/klink.h"
#include "vemo/object.h"
#include "vemo/env.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

// Answers the questions the shared frame code asks about a frame system stacked in Z: type, name
// prefix, colour and layer, plane attributes, limits, direction and row counts. Most answers come
// from customer defaults, the ship boundary or the lists of a concept rule. For data from the rule
// feature, TransverseZRObject walks the knowledge links of an instance and files each numbered
// plane as a negative, null or positive frame. That numbering relies on the negative and positive
// counts and AskExistNullFrame being right beforehand.
int LongitudinalZFrame::AskType() { return 1; }

char* LongitudinalZFrame::ask_name_prefix() const {
    return NamePrefixOfDefault("PMAN_Ship_Feature_Identifier_Longitudinal_ZFrame");
}

void LongitudinalZFrame::AskCustomerAttribute(int* colour, int* layer, UString& category) {
    *colour = PMAN_ask_int("PMAN_Ship_Longitudinal_Z_Color");
    *layer = PMAN_ask_int("PMAN_Ship_Longitudinal_Z_Layer");
    // The default may be unset, which gives an empty category; the text is freed only after the
    // category has been filled from it.
    char* text = PMAN_ask_string("PMAN_Ship_Longitudinal_Z_Layer_Category");
    category = text ? text : "";
    SM_free(text);
}

void LongitudinalZFrame::AskGSDAttribute(tag_t plane, int frameNumber, std::vector<UString>& values) {
    Math::Point3 point;
    GetFrameThroughPointAndDirection(plane, &point, nullptr);
    bool metric = PART_ask_units(CONTEXT_ask_work_part()) == PART_UNITS_METRIC;
    // In a metric part the height is divided by 1000 for the label: frame 5 at z = 12500 yields a
    // name ending in "_12.50". In other units the coordinate is used as it is.
    double c = metric ? point.z * 0.001 : point.z;
    std::string a = GetAttributeName().str();
    FrameAttributes(plane, 2, FormatC("%s%d", "LFZ_", frameNumber), a + FormatC("%s%d", "_", frameNumber),
                    a + FormatC("%s%.2f", "_", c), values);
    // Set after FrameAttributes so that the bare number is what remains here; the list must hold
    // at least three values by now.
    values[2] = FormatC("%d", frameNumber);
}

void LongitudinalZFrame::AskLimited(double* upper, double* lower) {
    SHIP_Boundary_s b;
    // A non-zero return leaves both limits untouched, so the caller has to preset them.
    if (GetShipBoundary(b)) return;
    *upper = b.z_max;
    *lower = b.z_min;
}

SHIP_FrameDir_e LongitudinalZFrame::AskDirection(int index, bool positive) {
    return DirectionOf(index, positive, SHIP_FRAME_DIR_PLUS_Z, SHIP_FRAME_DIR_MINUS_Z);
}

int LongitudinalZFrame::AskExistNullFrame() { return GetNumNegativeTransFrameListItems() > 0 ? 1 : 0; }

void LongitudinalZFrame::AskZRDatumPlaneNumber(const UString& ruleName, int* positive, int* negative) {
    *positive = ConceptRuleListLength(ruleName, "LongitudinalZFramePositiv");
    *negative = ConceptRuleListLength(ruleName, "LongitudinalZFrameNegativ");
}

// Planes are numbered from the lowest upwards, while negative slots count away from zero. With 2
// negatives, a null frame and 3 positives, k = 1 and 2 fill negative slots 1 and 0, k = 3 is the
// null frame, and k = 4 to 6 fill positive slots 0 to 2.
void LongitudinalZFrame::TransverseZRObject(IM::Instance* instance) {
    int negatives = GetNumNegativeSlaveFeatures(), positives = GetNumPositiveSlaveFeatures();
    // Without negative frames the sequence has no null frame either.
    int null = negatives ? AskExistNullFrame() : 0;
    int total = negatives + positives + null;
    for (KLINK* link : KLINK_ask_links_of_instance(instance)) {
        UString name(KLINK_ask_name(link));
        for (int k = 1; k <= total; ++k) {
            unsigned int tag = 0;
            if (!AskInstanceTagByRules(link, name, FormatC("Root:Longitudinal_Z_Frames:longitudinalZFramePlanes_%d:", k),
                                       KLINK_KIND_DATUM_PLANE, &tag))
                continue;
            if (k <= negatives)
                SetNthNegativeSlaveFeature(negatives - k, tag);
            else if (k == negatives + 1 && null)
                SetNullFrame(tag);
            else
                SetNthPositiveSlaveFeature(k - negatives - 1 - null, tag);
            // A plane whose grid name differs from its object name is named by it.
            tag_t entity = DATUM_ask_plane_of_feature(tag);
            UString gsdName;
            if (entity && SHIP_UTILS_GetAttributeValue(entity, "GSDNAME", &gsdName) &&
                strcasecmp(gsdName.utf8_str(), OBJ_ask_name(entity).utf8_str()))
                OBJ_set_name(entity, gsdName.utf8_str());
            // One link stands for one plane, so the search ends at its first match.
            break;
        }
    }
}

}  // namespace Ship
}  // namespace Vemo
