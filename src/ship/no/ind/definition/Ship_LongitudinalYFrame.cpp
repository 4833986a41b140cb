// The longitudinal Y frames: planes across the ship at distances from the
// centre plane, symmetric on both sides, told apart from other Y systems by
// their suffix, which stands in every plane's identifier.
#include <strings.h>

#include <string>
#include <utility>

#include "ship/no/ind/Ship_LongitudinalYFrame_SchemaRegistrant.h"
#include "ship/no/ind/definition/ship_concept_rule_values.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "vemo/error.h"
#include "vemo/klink.h"
#include "vemo/cformat.h"
#include "vemo/env.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

// Adapts the general frame behaviour to planes measured along Y. It supplies colours, layers,
// limits and directions, writes identifiers that end in the suffix, and converts rule data. In the
// conversion the positive rows are read by the base class and mirrored to the negative side, while
// the plane tags are sorted into the negative, null and positive slots by one running rule index.
// Those slots must have their sizes before the tags are placed.
int LongitudinalYFrame::AskType() { return 2; }

char* LongitudinalYFrame::ask_name_prefix() const {
    return NamePrefixOfDefault("PMAN_Ship_Feature_Identifier_Longitudinal_YFrame");
}

void LongitudinalYFrame::AskCustomerAttribute(int* colour, int* layer, UString& category) {
    *colour = PMAN_ask_int("PMAN_Ship_Longitudinal_Y_Color");
    *layer = PMAN_ask_int("PMAN_Ship_Longitudinal_Y_Layer");
    char* text = PMAN_ask_string("PMAN_Ship_Longitudinal_Y_Layer_Category");
    // A null preference becomes an empty category.
    category = text ? text : "";
    SM_free(text);
}

void LongitudinalYFrame::AskGSDAttribute(tag_t plane, int frameNumber, std::vector<UString>& values) {
    Math::Point3 point;
    GetFrameThroughPointAndDirection(plane, &point, nullptr);
    bool metric = PART_ask_units(CONTEXT_ask_work_part()) == PART_UNITS_METRIC;
    // Metric parts give the position in metres, others in part units: y = 12500 mm becomes 12.50
    // in the text below.
    double c = metric ? point.y * 0.001 : point.y;
    std::string a = GetAttributeName().str(), s = GetSuffixName().str();
    // For frame 3, attribute name LY, suffix A and that position, the texts are LFY_3_A, LY_3_A
    // and LY_12.50_A.
    FrameAttributes(plane, 1, FormatC("%s%d%s", "LFY_", frameNumber, "_") + s,
                    a + FormatC("%s%d%s", "_", frameNumber, "_") + s, a + FormatC("%s%.2f%s", "_", c, "_") + s,
                    values);
    // Replaces an entry that FrameAttributes filled, so it has to follow that call; the suffix
    // goes to the end of the list.
    values[2] = FormatC("%d", frameNumber);
    values.push_back(s);
}

void LongitudinalYFrame::AskLimited(double* upper, double* lower) {
    SHIP_Boundary_s b;
    // A nonzero result leaves both limits as the caller set them.
    if (GetShipBoundary(b)) return;
    *upper = b.y_max;
    *lower = b.y_min;
}

SHIP_FrameDir_e LongitudinalYFrame::AskDirection(int index, bool positive) {
    return DirectionOf(index, positive, SHIP_FRAME_DIR_PLUS_Y, SHIP_FRAME_DIR_MINUS_Y);
}

void LongitudinalYFrame::AskZRDatumPlaneNumber(const UString& ruleName, int* positive, int* negative) {
    *positive = ConceptRuleListLength(ruleName, "LongitudinalYFramePositiv");
    *negative = ConceptRuleListLength(ruleName, "LongitudinalYFrameNegativ");
}

void LongitudinalYFrame::ConvertZRData(const UString& ruleName) {
    TransverseFrame::ConvertZRData(ruleName);
    // The system is symmetric: the negative side copies the positive rows.
    int rows = GetNumPositiveTransFrameListItems();
    SetNumNegativeTransFrameListItems(0);
    for (int r = 0; r < rows; ++r) {
        TransverseFrameListItem* row = GetNthPositiveTransFrameListItem(r);
        // Each side gets an item of its own, so changing a row on one side does not touch the
        // other.
        SetNthNegativeTransFrameListItem(r, TransverseFrameListItemFactory::Create(row->GetEndFrame(), row->GetFrameSpacing()));
    }
}

void LongitudinalYFrame::TransverseZRObject(IM::Instance* instance) {
    static const char kStem[] = "LongitudinalYFramePlanes_";
    int negatives = GetNumNegativeSlaveFeatures(), positives = GetNumPositiveSlaveFeatures();
    int total = negatives + positives + AskExistNullFrame();
    for (KLINK* link : KLINK_ask_links_of_instance(instance)) {
        std::string name = KLINK_ask_name(link);
        std::size_t at = name.find(kStem);
        if (at == std::string::npos) continue;
        // Whatever precedes the stem in the link's name is cut off before the rules are compared.
        UString tail(name.substr(at));
        for (int k = 1; k <= total; ++k) {
            unsigned int tag = 0;
            if (!AskInstanceTagByRules(link, tail, FormatC("%s%d:", kStem, k), KLINK_KIND_DATUM_PLANE, &tag)) continue;
            // The index runs from the outermost negative plane across the centre to the positive
            // side. With 2 negatives, a null frame and 3 positives, k = 1 and 2 fill negative
            // slots 1 and 0, k = 3 is the null frame, and k = 4 to 6 fill positive slots 0 to 2.
            // Without a null frame k = 3 is already positive slot 0.
            if (k <= negatives)
                SetNthNegativeSlaveFeature(negatives - k, tag);
            else if (k == negatives + 1 && AskExistNullFrame())
                SetNullFrame(tag);
            else
                SetNthPositiveSlaveFeature(k - negatives - 1 - AskExistNullFrame(), tag);
            break;
        }
    }
}

}  // namespace Ship
}  // namespace Vemo
