/*
 * Decides which way stiffeners on a plate should point and whether a given pair of directions must
 * be reversed to agree with the user's choices. A fixed table maps slot, plate kind and choice to
 * a direction label; the same table supplies the choices and bitmap names for display and the
 * labels for the correction. The correction works in ship axes: it picks one primary and one
 * secondary slot from the plate's normal and position, then compares each direction with its
 * label. The entry point that takes an entity reads the kind and the six choices from its plate
 * system and hands them on. Flags are changed only where a label decides them, so callers must set
 * them beforehand.
 */
#include "ship/no/ind/basicdesign/Ship_BasicDesign_StiffenerDirectionUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "ship/no/ind/Ship_BasicDesign_PlateSystem_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_grid_frames.h"
#include "vemo/cformat.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/occurrence.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {
namespace Utils {

namespace {

const int kChoices = 4;

// Direction label per slot, plate kind (deck, transverse bulkhead,
// longitudinal bulkhead, hull, generic) and choice; 0 where the choice does
// not exist.
const int kLabels[Ship_StiffenerDirection_number_direction_type][Ship_DirectionOrientation_feature_type_Count]
                 [kChoices] = {
    // Primary
    {{1, 2, 0, 0}, {3, 4, 9, 12}, {7, 8, 5, 6}, {7, 8, 0, 0}, {7, 8, 0, 0}},
    // PrimaryRef
    {{0, 0, 0, 0}, {3, 4, 0, 0}, {5, 6, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    // Secondary1
    {{5, 6, 7, 8}, {5, 6, 10, 13}, {1, 2, 0, 0}, {11, 14, 0, 0}, {11, 14, 0, 0}},
    // Secondary1Ref
    {{5, 6, 15, 16}, {5, 6, 15, 16}, {0, 0, 0, 0}, {5, 6, 15, 16}, {5, 6, 15, 16}},
    // Secondary2
    {{3, 4, 9, 12}, {1, 2, 0, 0}, {3, 4, 9, 12}, {3, 4, 9, 12}, {3, 4, 9, 12}},
    // Secondary2Ref
    {{3, 4, 17, 18}, {0, 0, 0, 0}, {3, 4, 17, 18}, {3, 4, 17, 18}, {3, 4, 17, 18}},
};

// The last part of the bitmap name, indexed by choice.
const char* const kChoiceWords[kChoices] = {"FwdPortToInUp", "AftStbdFrOutDn", "FwdPortToInCtr", "AftStbdFrOutCtr"};

// Indexed by plate kind, in the same order as the label table.
const char* const kGroupTitles[Ship_DirectionOrientation_feature_type_Count][2] = {
    {"Longitudinal", "Transverse"}, {"Vertical", "Horizontal"},     {"Longitudinal", "Vertical"},
    {"Longitudinal", "Transverse"}, {"Longitudinal", "Transverse"},
};

// Guards the table lookups, since an enumeration value can hold a number outside its named kinds.
bool ValidKind(Ship_DirectionOrientation_feature_type_t kind) {
    return kind >= 0 && kind < Ship_DirectionOrientation_feature_type_Count;
}

bool ValidSlot(StiffenerDirection_direction_type_t slot) {
    return slot >= 0 && slot < Ship_StiffenerDirection_number_direction_type;
}

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Components of a vector in the ship's axes.
void InShip(const Math::Vector3& v, const Math::Vector3 axes[3], double out[3]) {
    // Each component is the dot product with one ship axis; axes[0] points forward, axes[1] to
    // port and axes[2] up, as the labels in Decide use them.
    for (int i = 0; i < 3; ++i) out[i] = v.x * axes[i].x + v.y * axes[i].y + v.z * axes[i].z;
}

// Whether a direction (ship components) must be reversed to agree with the
// label at the point (ship x, y; x of the midship frame). Labels without a
// reference direction (0, "Centered") leave the answer untouched.
void Decide(Ship_DirectionOrientation_type_t label, const double d[3], double x, double y, double midX,
            bool* reverse, bool* centred) {
    // The direction the label asks for. It is compared at the end by the sign of the dot product,
    // so only the side matters and not the length of d.
    double ref[3] = {0, 0, 0};
    switch (label) {
        case Ship_DirectionOrientation_Up: ref[2] = 1; break;
        case Ship_DirectionOrientation_Down: ref[2] = -1; break;
        // The centred labels set the flag and then fall through to the plain label. The flag is
        // never cleared here.
        case Ship_DirectionOrientation_CenteredForward: *centred = true; [[fallthrough]];
        case Ship_DirectionOrientation_Forward: ref[0] = 1; break;
        case Ship_DirectionOrientation_CenteredAft: *centred = true; [[fallthrough]];
        case Ship_DirectionOrientation_Aft: ref[0] = -1; break;
        case Ship_DirectionOrientation_CenteredPort: *centred = true; [[fallthrough]];
        case Ship_DirectionOrientation_Port: ref[1] = 1; break;
        case Ship_DirectionOrientation_CenteredStarboard: *centred = true; [[fallthrough]];
        case Ship_DirectionOrientation_Starboard: ref[1] = -1; break;
        // The reference is the midship frame. At x = 120 with midX = 100 the label asks for aft,
        // so a direction (1,0,0) gives -1 and is reversed. A point exactly at midship counts as
        // aft of it and is pointed forward.
        case Ship_DirectionOrientation_ToReference: ref[0] = x > midX ? -1 : 1; break;
        case Ship_DirectionOrientation_FromReference: ref[0] = x > midX ? 1 : -1; break;
        // The reference is the centre line, with port at positive y. A point at y = 0 is treated
        // like one on the starboard side.
        case Ship_DirectionOrientation_ToReferenceAcross: ref[1] = y > 0 ? -1 : 1; break;
        case Ship_DirectionOrientation_FromReferenceAcross: ref[1] = y > 0 ? 1 : -1; break;
        case Ship_DirectionOrientation_Inboard:
        case Ship_DirectionOrientation_ToReferenceOrDown:
        case Ship_DirectionOrientation_Outboard:
        case Ship_DirectionOrientation_FromReferenceOrUp: {
            // Inboard and towards the reference point to the centre line;
            // sideways plates decide by y, upright ones by the vertical.
            const bool towardsCentre =
                label == Ship_DirectionOrientation_Inboard || label == Ship_DirectionOrientation_ToReferenceOrDown;
            // The sideways sense along y: to port of the centre line, towards the centre means -1
            // and away from it +1; to starboard the signs change over.
            const double s = towardsCentre ? (y > 0 ? -1 : 1) : (y > 0 ? 1 : -1);
            // The vertical sense pairs differently from the sideways one: Inboard goes with up and
            // Outboard with down, while ToReferenceOrDown goes with down and FromReferenceOrUp
            // with up.
            const bool up =
                label == Ship_DirectionOrientation_Inboard || label == Ship_DirectionOrientation_FromReferenceOrUp;
            const double v[3] = {0, 0, up ? 1.0 : -1.0};
            // The larger of the sideways and vertical parts decides, and a tie goes to the
            // vertical. For Inboard at y = 5, d = (0, 0.9, 0.1) takes the sideways branch with s =
            // -1, and -0.9 means reverse.
            if (std::fabs(d[2]) < std::fabs(d[1]))
                *reverse = s * d[1] < 0;
            else
                *reverse = Dot(d, v) <= 0;
            return;
        }
        default: return;
    }
    *reverse = Dot(d, ref) < 0;
}

}  // namespace

UString BasicDesignUtils_GetStiffenerDirectionSlotString(StiffenerDirection_direction_type_t slot) {
    static const char* const words[] = {"Primary",       "PrimaryRef", "Secondary1",
                                        "Secondary1Ref", "Secondary2", "Secondary2Ref"};
    // An unknown slot gives an empty string, not an error.
    return ValidSlot(slot) ? words[slot] : "";
}

Ship_DirectionOrientation_type_t BasicDesignUtils_AskStiffenerDirectionLabel(Ship_DirectionOrientation_feature_type_t kind,
                                                                             StiffenerDirection_direction_type_t slot,
                                                                             int choice) {
    if (!ValidKind(kind) || !ValidSlot(slot) || choice < 0 || choice >= kChoices)
        return Ship_DirectionOrientation_None;
    // For the transverse bulkhead, the Primary slot and choice 2, the table gives label 9.
    // Arguments outside the table have been answered with None above, so stored choices need no
    // check by the caller.
    return static_cast<Ship_DirectionOrientation_type_t>(kLabels[slot][kind][choice]);
}

bool BasicDesignUtils_AskDefaultStiffenerDirectionValue(Ship_DirectionOrientation_feature_type_t kind,
                                                        StiffenerDirection_direction_type_t slot, int* value) {
    *value = 0;
    // The value is already 0 at this point, so a caller that ignores the result still gets the
    // first choice.
    if (!ValidKind(kind) || !ValidSlot(slot)) return false;
    const std::string key =
        FormatC("%s%s_Stiffener%s", "PMAN_Ship_", Ship::Utils::DirectionOrientationUtils_GetFeatureTypeString(kind).utf8_str(),
                BasicDesignUtils_GetStiffenerDirectionSlotString(slot).utf8_str());
    try {
        *value = PMAN_ask_int(key.c_str());
        return true;
    } catch (const Error::Exception& e) {
        // A key that nobody defined is a normal case and gives false; other errors are passed on.
        if (e.askCode() != ERROR_PMAN_UNKNOWN_KEY) throw;
        return false;
    }
}

bool BasicDesignUtils_ReadStiffenerDirectionTable(Ship_DirectionOrientation_feature_type_t kind,
                                                  StiffenerDirection_direction_type_t slot,
                                                  std::vector<StiffenerDirection_data_t>& entries) {
    entries.clear();
    const UString word = Ship::Utils::DirectionOrientationUtils_GetFeatureTypeString(kind);
    const UString slotWord = BasicDesignUtils_GetStiffenerDirectionSlotString(slot);
    for (int choice = 0; choice < kChoices; ++choice) {
        const UString label = Ship::Utils::DirectionOrientationUtils_AskDirectionLabelString(
            BasicDesignUtils_AskStiffenerDirectionLabel(kind, slot, choice));
        // In the table the existing choices stand before the zeros, so the first empty label ends
        // the list. The index of an entry is therefore also its position in the list.
        if (label.str().empty()) break;
        StiffenerDirection_data_t entry{};
        entry.index = choice;
        // For Secondary1 and choice 1 the name ends in "_Secondary1AftStbdFrOutDn.bmp". The size
        // argument cuts a name that is too long and keeps it terminated.
        std::snprintf(entry.bitmap, sizeof entry.bitmap, "Ship_%s_%s%s.bmp", word.utf8_str(), slotWord.utf8_str(),
                      kChoiceWords[choice]);
        std::snprintf(entry.label, sizeof entry.label, "%s", label.utf8_str());
        entries.push_back(entry);
    }
    return !entries.empty();
}

void BasicDesignUtils_AskStiffenerDirectionSecondaryGroupTitles(Ship_DirectionOrientation_feature_type_t kind,
                                                                std::vector<UString>& titles) {
    titles.clear();
    // An unknown kind leaves the list empty; otherwise it holds exactly two titles.
    if (!ValidKind(kind)) return;
    titles.emplace_back(kGroupTitles[kind][0]);
    titles.emplace_back(kGroupTitles[kind][1]);
}

// Returns false, with all three flags untouched, for an unknown kind or a flat plate that is no
// bulkhead. The choices are indexed by slot. A true result says only that the labels were applied:
// a flag whose label gives no direction keeps the caller's value.
bool BasicDesignUtils_CorrectStiffenerDirections(Ship_DirectionOrientation_feature_type_t kind, const int choices[6],
                                                 const Math::Point3& point, const Math::Vector3& normal,
                                                 const Math::Vector3& primary, const Math::Vector3& secondary,
                                                 bool* reversePrimary, bool* reverseSecondary, bool* centred) {
    if (!ValidKind(kind)) return false;
    Math::Point3 origin;
    Math::Vector3 axes[3];
    AskShipCoordinateSystemDirection(&origin, &axes[0], &axes[1], &axes[2]);
    // Only the point is taken relative to the ship's origin; the normal and the two directions are
    // vectors and just need turning into ship axes.
    const Math::Vector3 relative = {point.x - origin.x, point.y - origin.y, point.z - origin.z};
    double p[3], n[3], d1[3], d2[3];
    InShip(relative, axes, p);
    InShip(normal, axes, n);
    InShip(primary, axes, d1);
    InShip(secondary, axes, d2);
    // Without a midship frame, midship is taken to be at x = 0. The frame belongs to this function
    // once returned and must be freed here.
    double midX = 0;
    if (SHIP_frame_s* frame = SHIP_UTILS_GetTransverseMidShipFrameInformation()) {
        midX = frame->position;
        SM_free(frame);
    }

    const double a = std::fabs(n[0]), b = std::fabs(n[1]), c = std::fabs(n[2]);
    bool across;
    // A plate counts as upright unless its normal is mainly vertical. It lies across the ship when
    // the normal points more along x than along y: (0.8, 0, 0.6) has 0.6 <= 0.8 and 0.8 >= 0, so
    // across is true. For a mainly vertical normal only the bulkhead kinds can still tell which
    // way the plate lies.
    if (c <= std::max(a, b))
        across = a >= b;
    else if (kind == Ship_DirectionOrientation_feature_type_TransverseBulkhead)
        across = true;
    else if (kind == Ship_DirectionOrientation_feature_type_LongitudinalBulkhead)
        across = false;
    else
        return false;  // decks, bottoms and other flat plates are not corrected

    // On the reference itself there is no side to point to or from, so the slots for plates on the
    // reference take over there.
    const bool atMid = std::fabs(p[0] - midX) <= 1e-10;
    const bool onCentre = std::fabs(p[1]) <= 1e-10;
    auto label = [&](StiffenerDirection_direction_type_t slot) {
        return BasicDesignUtils_AskStiffenerDirectionLabel(kind, slot, choices[slot]);
    };
    StiffenerDirection_direction_type_t primarySlot = Ship_StiffenerDirection_Primary_type;
    // The primary slot changes over at midship for a transverse bulkhead and at the centre line
    // for every other kind. Where the table has no label for the chosen entry, the ordinary
    // primary slot stays in use.
    if (label(Ship_StiffenerDirection_PrimaryRef_type) != Ship_DirectionOrientation_None &&
        (kind == Ship_DirectionOrientation_feature_type_TransverseBulkhead ? atMid : onCentre))
        primarySlot = Ship_StiffenerDirection_PrimaryRef_type;
    StiffenerDirection_direction_type_t secondarySlot;
    // A plate across the ship uses the first secondary slot and changes over at the centre line;
    // any other plate uses the second one and changes over at midship. Here too a missing label
    // falls back to the ordinary slot.
    if (across)
        secondarySlot = onCentre && label(Ship_StiffenerDirection_Secondary1Ref_type) != Ship_DirectionOrientation_None
                            ? Ship_StiffenerDirection_Secondary1Ref_type
                            : Ship_StiffenerDirection_Secondary1_type;
    else
        secondarySlot = atMid && label(Ship_StiffenerDirection_Secondary2Ref_type) != Ship_DirectionOrientation_None
                            ? Ship_StiffenerDirection_Secondary2Ref_type
                            : Ship_StiffenerDirection_Secondary2_type;

    // Both calls share the centred flag, so it ends up true if either label is a centred one.
    Decide(label(primarySlot), d1, p[0], p[1], midX, reversePrimary, centred);
    Decide(label(secondarySlot), d2, p[0], p[1], midX, reverseSecondary, centred);
    return true;
}

bool BasicDesignUtils_AskCorrectedStiffenerDirectionInfo(tag_t entity, const Math::Point3& point,
                                                         const Math::Vector3& normal, const Math::Vector3& primary,
                                                         const Math::Vector3& secondary, bool* reversePrimary,
                                                         bool* reverseSecondary, bool* centred) {
    // For an occurrence the plate system is looked up on its prototype; an entity without a
    // prototype is used directly.
    const tag_t prototype = entity ? OCC_ask_prototype(entity) : NULL_TAG;
    std::vector<tag_t> made;
    auto* plate = dynamic_cast<PlateSystem*>(GetCreatedFacesOrCurvesFromInputEntity(prototype ? prototype : entity,
                                                                                   false, made));
    // An entity that did not come from a plate system has no choices to apply, so the flags stay
    // as they were.
    if (!plate) return false;
    // The order must follow the slot enumeration, because the correction picks its entries by slot
    // number.
    const int choices[Ship_StiffenerDirection_number_direction_type] = {
        plate->GetPrimary(),    plate->GetPrimaryOnReference(), plate->GetSecondary1(),
        plate->GetSecondary1OnReference(), plate->GetSecondary2(), plate->GetSecondary2OnReference()};
    return BasicDesignUtils_CorrectStiffenerDirections(plate->GetFeatureType(), choices, point, normal, primary,
                                                       secondary, reversePrimary, reverseSecondary, centred);
}

}  // namespace Utils
}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
