// Insert frames: planes placed after a start frame of a frame system, in
// the positive direction of its axis, up to that system's next frame (or
// the ship's limit after its last frame). Limits, base position, direction
// and parent all follow the start frame, found again at every update.
#include <strings.h>

#include "ship/no/ind/Ship_InsertFrames_SchemaRegistrant.h"
#include "ship/no/ind/Ship_TransverseFrame_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/definition/ship_concept_rule_values.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "vemo/cformat.h"
#include "vemo/datum.h"
#include "vemo/env.h"
#include "vemo/klink.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

// The key stems of the frame systems' customer defaults by text type.
const char* const kCustomerStems[] = {"PMAN_Ship_Transverse_", "PMAN_Ship_Longitudinal_Z_",
                                      "PMAN_Ship_Longitudinal_Y_"};

// Texts and keys take any type but 0 and 1 for the Y frames'.
int textType(int type) { return type == 0 || type == 1 ? type : 2; }

}  // namespace

// The lookups of the start frame below use this name. A type outside 0 to 2 lands on the
// transverse frames here, while textType gives it the Y texts and keys.
UString InsertFrames::ParentConceptName() const {
    switch (m_type) {
        case 1: return "Longitudinal_Z_Frames";
        case 2: return "Longitudinal_Y_Frames";
        default: return "TransverseFrames";
    }
}

UString InsertFrames::StartFrameIdentifier() const {
    UString identifier;
    // A nonzero result means the name was not found. The empty identifier then tells AskLimited,
    // AskBaseOffset and AskGSDAttribute to stop early.
    if (GetFeatureFrameIdentifierByName(ParentConceptName(), GetStartFrameName(), identifier)) return UString();
    return identifier;
}


UString InsertFrames::GetName() {
    static const char* const kNames[] = {"InsertTransverseFrames", "InsertLongitudinal_Z_Frames",
                                         "InsertLongitudinal_Y_Frames"};
    return kNames[textType(m_type)];
}

char* InsertFrames::ask_name_prefix() const {
    static const char* const kKeys[] = {"PMAN_Ship_Feature_Identifier_Insert_TFrame",
                                        "PMAN_Ship_Feature_Identifier_Insert_ZFrame",
                                        "PMAN_Ship_Feature_Identifier_Insert_YFrame"};
    return NamePrefixOfDefault(kKeys[textType(m_type)]);
}

// Type 2 gives 6; type 0 and an unknown type such as 9 both give 4.
int InsertFrames::AskType() { return m_type >= 0 && m_type <= 2 ? 4 + m_type : 4; }

void InsertFrames::AskCustomerAttribute(int* colour, int* layer, UString& category) {
    // The stem is completed by three endings, so type 0 reads PMAN_Ship_Transverse_Color for the
    // colour. An unset category text becomes an empty category.
    std::string stem = kCustomerStems[textType(m_type)];
    *colour = PMAN_ask_int((stem + "Color").c_str());
    *layer = PMAN_ask_int((stem + "Layer").c_str());
    char* text = PMAN_ask_string((stem + "Layer_Category").c_str());
    category = text ? text : "";
    SM_free(text);
}

// The last argument of the lookup is an offset from the start frame: 0 reads the frame itself, 1
// the one after it. With a start frame at 12000 and the next at 12800, lower becomes 12000 and
// upper 12800. Callers must preset both values, because an early return leaves them as they were.
void InsertFrames::AskLimited(double* upper, double* lower) {
    UString id = StartFrameIdentifier();
    if (id.str().empty()) return;
    UString concept = ParentConceptName();
    SHIP_frame_s start{}, next{};
    if (GetFeatureFrameInformation(concept, id, 0, start)) return;
    *lower = start.position;
    if (GetFeatureFrameInformation(concept, id, 1, next) == 0) {
        *upper = next.position;
        return;
    }
    // Reached when the start frame has no successor. If the ship's limit cannot be read either,
    // upper keeps the caller's value although lower is already set.
    double min = 0.0, max = 0.0;
    if (GetShipLimitation(m_type == 0 ? 0 : m_type == 1 ? 1 : 2, min, max) == 0) *upper = max;
}

double InsertFrames::AskBaseOffset() {
    SHIP_frame_s start{};
    UString id = StartFrameIdentifier();
    if (id.str().empty() || GetFeatureFrameInformation(ParentConceptName(), id, 0, start)) return 0.0;
    return start.position;
}

SHIP_FrameDir_e InsertFrames::AskDirection(int, bool) {
    // The struct starts zeroed because the result code is not tested: a lookup that fails without
    // writing gives the enumeration's zero value.
    SHIP_frame_s start{};
    GetFeatureFrameInformation(ParentConceptName(), StartFrameIdentifier(), 0, start);
    return start.direction;
}

void InsertFrames::SetParentFeature() {
    FEATURE_RECORD* parent = nullptr;
    // Without a parent record the reference set earlier stays in place.
    if (GetFeatureRecordByIdentifier(ParentConceptName(), StartFrameIdentifier(), &parent) == 0 && parent)
        SetReferenceParent(parent->ask_tag());
}

// Values are told apart by their position in the list, so the order of the pushes matters:
// identifier, name, number, coordinate, direction and, for type 2, the suffix. The list is cleared
// first, so a missing start frame or parent gives an empty one.
void InsertFrames::AskGSDAttribute(tag_t plane, int frameNumber, std::vector<UString>& values) {
    values.clear();
    UString concept = ParentConceptName(), id = StartFrameIdentifier();
    FEATURE_RECORD* parentRecord = nullptr;
    int s = 0;
    if (id.str().empty() || GetFeatureRecordByIdentifier(concept, id, &parentRecord) || !parentRecord ||
        GetFeatureFrameIndex(concept, id, &s))
        return;
    // The naming settings come from the parent feature, so its parameters must be of the
    // TransverseFrame class.
    auto* parent = dynamic_cast<TransverseFrame*>(parentRecord->GetParms());
    if (!parent) return;
    // The axis indexes x, y, z: type 0 reads x, type 1 reads z and type 2 reads y.
    int type = textType(m_type), axis = type == 0 ? 0 : type == 1 ? 2 : 1;
    Math::Point3 point;
    Math::Vector3 normal;
    GetFrameThroughPointAndDirection(plane, &point, &normal);
    const double c[3] = {point.x, point.y, point.z}, n[3] = {normal.x, normal.y, normal.z};
    // Names carry the coordinate divided by 1000 in a metric part: 12400 is written as 12.40. The
    // separate coordinate value further down is not divided and reads 12400.0.
    double d = PART_ask_units(CONTEXT_ask_work_part()) == PART_UNITS_METRIC ? 1000.0 : 1.0;
    std::string a = parent->GetAttributeName().str(), suffix = parent->GetSuffixName().str();
    bool indexNaming = !strcasecmp(parent->GetAttributeReference().utf8_str(), "Index");
    int i = frameNumber;
    const char* letter[3] = {"X", "Y", "Z"};
    // A normal component of exactly zero counts as "-".
    UString dir = std::string(n[axis] > 0 ? "+" : "-") + letter[axis];
    if (type == 2) {
        values.push_back(FormatC("LFY_%d.%d_%s", s, i, suffix.c_str()));
        values.push_back(indexNaming ? FormatC("%s_%d.%d_%s", a.c_str(), s, i, suffix.c_str())
                                     : FormatC("%s_%.2f_%s", a.c_str(), c[axis] / d, suffix.c_str()));
    } else {
        values.push_back(FormatC("%s.%d", id.utf8_str(), i));
        // With attribute name FR, start index 10 and insert 2, index naming gives FR10.2;
        // otherwise a metric plane at 12400 gives FR12.40. Type 2 adds underscores and the suffix,
        // as in FR_10.2_P.
        values.push_back(indexNaming ? FormatC("%s%d.%d", a.c_str(), s, i) : FormatC("%s%.2f", a.c_str(), c[axis] / d));
    }
    values.push_back(FormatC("%d.%d", s, i));
    values.push_back(FormatC("%.1f", c[axis]));
    values.push_back(dir);
    if (type == 2) values.push_back(suffix);
}

void InsertFrames::ConvertZRData(const UString& ruleName) {
    TransverseFrame::ConvertZRData(ruleName);
    TEXT_p_t chain = TEXT_create(ruleName.utf8_str());
    TEXT_s* cls = SHIPZR_ask_instance_class(chain);
    TEXT_free(chain);
    // The text is copied before the class object is freed. A missing class becomes an empty
    // string, which matches neither name below and so ends as type 2.
    std::string ruleClass = cls ? TEXT_ask_utf8(cls) : "";
    if (cls) TEXT_free(cls);
    int type = !strcasecmp(ruleClass.c_str(), "orvo_ship_inserttransverseframes_01")       ? 0
               : !strcasecmp(ruleClass.c_str(), "orvo_ship_insertlongitudinalzframes_01") ? 1
                                                                                           : 2;
    SetType(type);
    UString start = ConceptRuleString(ruleName, "tFrame");
    if (type != 1) {
        SetStartFrameName(start);
        return;
    }
    // A Z start frame may be given by its identifier: the plane's grid name
    // stands for it.
    const char kZ[] = "Longitudinal_Z_Frames";
    std::vector<UString> names;
    // Names are tried before identifiers, so a text that is both is taken as a name. The
    // comparison ignores letter case and the rule's own spelling is stored.
    GetFeatureFrameNames(kZ, names);
    for (const UString& n : names)
        if (!strcasecmp(n.utf8_str(), start.utf8_str())) {
            SetStartFrameName(start);
            return;
        }
    tag_t frame = NULL_TAG;
    if (GetFeatureFrameTag(kZ, start, &frame) == 0) {
        UString gsdName;
        // A frame that was found but has no GSDNAME leaves the start frame name unchanged; the
        // first-name fallback below is not used for it.
        if (SHIP_UTILS_GetAttributeValue(DATUM_ask_plane_of_feature(frame), "GSDNAME", &gsdName)) SetStartFrameName(gsdName);
        return;
    }
    // Neither a name nor an identifier matched, so the system's first frame stands in. With no
    // frames at all the name stays as it was.
    if (!names.empty()) SetStartFrameName(names.front());
}

void InsertFrames::AskZRDatumPlaneNumber(const UString& ruleName, int* positive, int* negative) {
    *positive = ConceptRuleListLength(ruleName, "InsertFrames");
    *negative = 0;
}

// Fills the positive plane slots from the instance's links. The stem may sit anywhere in a link's
// name, and matching uses the part from the stem onwards.
void InsertFrames::TransverseZRObject(IM::Instance* instance) {
    static const char kStem[] = "InsertFramePlanes_";
    for (KLINK* link : KLINK_ask_links_of_instance(instance)) {
        std::string name = KLINK_ask_name(link);
        std::size_t at = name.find(kStem);
        if (at == std::string::npos) continue;
        UString tail(name.substr(at));
        for (int k = 1; k <= GetNumPositiveSlaveFeatures(); ++k) {
            unsigned int tag = 0;
            // The colon closes the number, so the text for plane 1 is not a prefix of the one for
            // plane 12. Plane k goes to slot k - 1, and a link fills at most one slot.
            if (!AskInstanceTagByRules(link, tail, FormatC("%s%d:", kStem, k), KLINK_KIND_DATUM_PLANE, &tag)) continue;
            SetNthPositiveSlaveFeature(k - 1, tag);
            break;
        }
    }
}

}  // namespace Ship
}  // namespace Vemo
