// The transverse frames: rows of end frame and spacing on the positive and
// negative side of the origin give numbered frames; those within the ship's
// limits become datum planes, stamped with the grid-plane attributes,
// coloured, layered and put into the grid reference set after each update.
#include <strings.h>

#include <cmath>

#include "ship/no/ind/Ship_MainDimensions_SchemaRegistrant.h"
#include "ship/no/ind/Ship_TransverseFrame_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_customer_defaults.h"
#include "ship/no/ind/core/ship_grid_slaves.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "vemo/cformat.h"
#include "vemo/commit_services.h"
#include "vemo/datum.h"
#include "vemo/display_state.h"
#include "vemo/env.h"
#include "vemo/feature_slaves.h"
#include "vemo/object.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

const char kTransverseFrameSource[] = "src/ship/no/ind/Ship_TransverseFrame";
// Slack both for comparing frame positions with the ship's limits and for reading the sign of a
// normal's component.
const double kTransverseFrameTolerance = 1e-10;
// Construction geometry that stays in the part unseen.
const int kTransverseFrameHiddenLayer = 257;

// The order is a contract with the values vector, which SetGSDAttribute stamps by position.
// FrameAttributes gives five values, so GSDINDEX is not written for these frames.
const char* const kGsdTitles[] = {"GSDNUMBER", "GSDNAME", "GSDOBJNUMBER", "GSDDIMENSION", "GSDDIR", "GSDINDEX"};

std::vector<tag_t> tagsOf(int count, const std::function<tag_t(int)>& at) {
    std::vector<tag_t> out;
    for (int i = 0; i < count; ++i) out.push_back(at(i));
    return out;
}

}  // namespace

void TransverseFrameListItem::InitCreate(int endFrame, EXP_expression* const spacing) {
    SetEndFrame(endFrame);
    SetFrameSpacing(spacing);
}

// --- Numbering, limits, directions ----------------------------------------------------

std::vector<double> TransverseFrame::FramePositions(bool positive) const {
    // Positions of one side by frame number, entry 0 being frame 1 or -1. Each row runs from the
    // frame after the previous row's end up to its own end frame. Rows (3, 700) and (5, 800) give
    // 700, 1400, 2100, 2900, 3700; on the negative side the same values with a minus sign.
    std::vector<double> out;
    int rows = positive ? GetNumPositiveTransFrameListItems() : GetNumNegativeTransFrameListItems();
    double sum = 0.0;
    // Frame numbers counted wide: a row may end at the largest int.
    long long previous = 0;
    // One more than a side may hold: enough for CountFramesInLimits to see that there are too
    // many, without building a huge list for a mistyped end frame.
    const std::size_t most = static_cast<std::size_t>(kMaxFrames) + 1;
    for (int r = 0; r < rows && out.size() < most; ++r) {
        TransverseFrameListItem* row =
            positive ? GetNthPositiveTransFrameListItem(r) : GetNthNegativeTransFrameListItem(r);
        if (!row) continue;
        long long end = row->GetEndFrame();
        // A row without an expression counts as spacing 0, so its frames all fall on the last
        // position reached.
        double spacing = row->GetFrameSpacing() ? SHIP_UTILS_EvaluateExpressionRHS(row->GetFrameSpacing()) : 0.0;
        for (long long n = previous + 1; n <= end && out.size() < most; ++n) {
            sum += spacing;
            out.push_back(sum);
        }
        // The number only grows. With end frames 10, 5 and 12 the second row adds nothing and the
        // third adds 11 and 12; taking over the 5 would number frames 6 to 10 twice.
        if (end > previous) previous = end;
    }
    // The base offset shifts the positive side only; the negative side is measured from 0. The
    // cast is needed because AskBaseOffset is not a const member.
    double base = positive ? const_cast<TransverseFrame*>(this)->AskBaseOffset() : 0.0;
    for (double& p : out) p = positive ? base + p : -p;
    return out;
}

void TransverseFrame::CountFramesInLimits(int* positive, int* negative, int* nullFrame) {
    // The zeros matter: AskLimited leaves them alone when there is no boundary, and then no frame
    // at a real distance from the origin is counted.
    double upper = 0.0, lower = 0.0;
    AskLimited(&upper, &lower);
    *positive = *negative = 0;
    std::vector<double> ahead = FramePositions(true), behind = FramePositions(false);
    // More frames than a side holds are refused, not made by the hundred
    // thousand (nor cut to a number the user never asked for).
    if (ahead.size() > static_cast<std::size_t>(kMaxFrames) || behind.size() > static_cast<std::size_t>(kMaxFrames))
        ERROR_raisef(kTransverseFrameSource, __LINE__, 3685402,
                     "Frames exceed Ship Limits: the rows give more than %d frames on a side.", kMaxFrames);
    // CreateGeometries uses this count as a prefix and builds the first so many positions. That
    // holds as long as the frames within the limits come first on their side, as they do when
    // positions start inside and move away from the origin.
    for (double p : ahead)
        if (lower + kTransverseFrameTolerance <= p && p <= upper + kTransverseFrameTolerance) ++*positive;
    // A frame right on the lower limit still counts. With a limit of -5000 and a spacing of 800,
    // frames -1 to -6 are in (-4800) and -7 is out (-5600).
    for (double p : behind)
        if (lower - kTransverseFrameTolerance <= p && p <= kTransverseFrameTolerance) ++*negative;
    *nullFrame = AskExistNullFrame();
}

SHIP_FrameDir_e TransverseFrame::DirectionOf(int index, bool positive, SHIP_FrameDir_e plus,
                                             SHIP_FrameDir_e minus) const {
    // Turns the side's index into the signed frame number, 0 being left to the null frame. With a
    // reverse index of 4, index 3 on the positive side is frame 4 and gets minus; frame 3 and all
    // negative frames get plus.
    int number = positive ? index + 1 : -(index + 1);
    return number >= m_attributeReverseIndex ? minus : plus;
}

int TransverseFrame::AskType() { return 0; }

char* TransverseFrame::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.TransFrame"); }

char* TransverseFrame::NamePrefixOfDefault(const char* key) {
    std::string prefix;
    // Gives null, not an empty text, when the default cannot be read; otherwise the caller owns
    // the copy.
    return ReadCustomerDefault(key, &prefix) ? SM_string_copy(prefix.c_str()) : nullptr;
}

char* TransverseFrame::ask_name_prefix() const {
    return NamePrefixOfDefault("PMAN_Ship_Feature_Identifier_Transverse_Frame");
}

void TransverseFrame::AskCustomerAttribute(int* colour, int* layer, UString& category) {
    *colour = PMAN_ask_int("PMAN_Ship_Transverse_Color");
    *layer = PMAN_ask_int("PMAN_Ship_Transverse_Layer");
    category = CustomerDefault("PMAN_Ship_Transverse_Layer_Category");
}

void TransverseFrame::AskLimited(double* upper, double* lower) {
    SHIP_Boundary_s b;
    // A nonzero code means no boundary, and both results stay untouched, so the caller must set
    // them beforehand.
    if (GetShipBoundary(b)) return;
    *upper = b.x_max;
    *lower = b.x_min;
}

SHIP_FrameDir_e TransverseFrame::AskDirection(int index, bool positive) {
    return DirectionOf(index, positive, SHIP_FRAME_DIR_PLUS_X, SHIP_FRAME_DIR_MINUS_X);
}

double TransverseFrame::AskBaseOffset() { return 0.0; }
// Frame 0 is made for this class even when neither side has rows.
int TransverseFrame::AskExistNullFrame() { return 1; }

void TransverseFrame::SetParentFeature() {
    FEATURE_RECORD** records = nullptr;
    int count = 0;
    // A parent that is already set is kept, and the record array is read only after a zero code.
    if (GetFeatureRecord("MainDimensions", &records, &count) == 0 && !m_referenceParent)
        SetReferenceParent(records[0]->ask_tag());
    SM_free(records);
}

// --- Grid-plane attributes -------------------------------------------------------------

bool TransverseFrame::IsCoordinateNaming() const { return !strcasecmp(m_attributeReference.GetChars(), "Coordinate"); }

// Builds the values in the order of kGsdTitles; axis picks the letter, the coordinate and the
// normal component. A plane at x = 9600 with normal (-1, 0, 0) and axis 0 gives "9600.000000" and
// "-X", the texts by which ShipGridSorter finds coordinate and side.
void TransverseFrame::FrameAttributes(tag_t plane, int axis, const UString& identifier, const UString& indexName,
                                      const UString& coordinateName, std::vector<UString>& values) const {
    Math::Point3 point;
    Math::Vector3 normal;
    GetFrameThroughPointAndDirection(plane, &point, &normal);
    const double c[3] = {point.x, point.y, point.z};
    const double n[3] = {normal.x, normal.y, normal.z};
    const char* letter[3] = {"X", "Y", "Z"};
    values.clear();
    values.push_back(identifier);
    values.push_back(IsCoordinateNaming() ? coordinateName : indexName);
    values.push_back(UString());  // the frame number, filled by the caller's format
    values.push_back(FormatC("%.6f", c[axis]));
    // A component within the tolerance of 0 gives the bare letter, which the sorter files on the
    // plus side.
    values.push_back(n[axis] > kTransverseFrameTolerance    ? UString(std::string("+") + letter[axis])
                     : n[axis] < -kTransverseFrameTolerance ? UString(std::string("-") + letter[axis])
                                                            : UString(letter[axis]));
}

void TransverseFrame::AskGSDAttribute(tag_t plane, int frameNumber, std::vector<UString>& values) {
    Math::Point3 point;
    GetFrameThroughPointAndDirection(plane, &point, nullptr);
    bool metric = PART_ask_units(CONTEXT_ask_work_part()) == PART_UNITS_METRIC;
    // Only the coordinate in the name is scaled: in a metric part 9600 becomes "9.60" after the
    // attribute name, while GSDDIMENSION keeps the part's own units.
    double c = metric ? point.x * 0.001 : point.x;
    std::string a = GetAttributeName().str();
    // The number keeps its sign, so frame -3 is "TF-3". The prefix must stay "TF": the sorter
    // recognises the family by it.
    FrameAttributes(plane, 0, FormatC("%s%d", "TF", frameNumber), a + FormatC("%d", frameNumber),
                    a + FormatC("%.2f", c), values);
    values[2] = FormatC("%d", frameNumber);
}

void TransverseFrame::SetGSDAttribute(tag_t feature, tag_t plane, const std::vector<UString>& values) {
    for (std::size_t i = 0; i < values.size() && i < 6; ++i) {
        // Both objects need the attributes: the sorter reads them from the plane,
        // GetFrameIndexByIdentifier from the feature.
        SHIP_UTILS_SetAttributeValue(plane, kGsdTitles[i], values[i]);
        SHIP_UTILS_SetAttributeValue(feature, kGsdTitles[i], values[i]);
    }
    if (values.size() < 2) return;
    OBJ_set_name(plane, values[1].utf8_str());
    OBJ_set_name(feature, GetName().utf8_str());
}

// --- Update ---------------------------------------------------------------------------------

int TransverseFrame::CreateBody(const FEATURE_RECORD* record, int mode, int* body) {
    if (body) *body = 0;
    try {
        if (mode == FREC_BUILD_PHASE_RECREATE) DeleteSurplusSlaveFeatures(const_cast<FEATURE_RECORD*>(record));
    } catch (Error::Exception& e) {
        // The planes that could not go stay; the build goes on.
        e.SetLocation(kTransverseFrameSource, __LINE__);
        ERROR_report(e);
    }
    // If the frame count was refused in the step above, it is refused again in here, and its code
    // becomes the result of the build.
    return CreateGeometries(const_cast<FEATURE_RECORD*>(record));
}

void TransverseFrame::DeleteSlaveFeature(FEATURE_RECORD* record, tag_t slave) {
    SHIP_DeleteGridSlaveFeature(record, slave);
}

void TransverseFrame::DeleteSurplusSlaveFeatures(FEATURE_RECORD* record) {
    int p = 0, n = 0, null = 0;
    CountFramesInLimits(&p, &n, &null);
    // Has to run before CreateGeometries sets the slave lists to the new counts, since the tags
    // beyond them are then out of reach. When 12 positive frames shrink to 10, the slaves at index
    // 10 and 11 go; without rows the count is 0 and all go.
    for (int i = p; i < GetNumPositiveSlaveFeatures(); ++i) DeleteSlaveFeature(record, GetNthPositiveSlaveFeature(i));
    for (int i = n; i < GetNumNegativeSlaveFeatures(); ++i) DeleteSlaveFeature(record, GetNthNegativeSlaveFeature(i));
    if (m_nullFrame && !null) {
        DeleteSlaveFeature(record, m_nullFrame);
        // Cleared at once, because the post update and the queries take a nonzero tag for an
        // existing frame.
        SetNullFrame(NULL_TAG);
    }
}

int TransverseFrame::CreateGeometries(FEATURE_RECORD* record) {
    try {
        if (!record) ERROR_raise(kTransverseFrameSource, __LINE__, 670156, "No master feature.");
        int p = 0, n = 0, null = 0;
        CountFramesInLimits(&p, &n, &null);
        for (int side = 0; side < 2; ++side) {
            bool positive = side == 0;
            int rows = positive ? GetNumPositiveTransFrameListItems() : GetNumNegativeTransFrameListItems();
            int count = positive ? GetNumPositiveSlaveFeatures() : GetNumNegativeSlaveFeatures();
            // Copied before the counts are changed below, so the old features can be matched to
            // the new frames by index.
            std::vector<tag_t> old = tagsOf(count, [&](int i) {
                return positive ? GetNthPositiveSlaveFeature(i) : GetNthNegativeSlaveFeature(i);
            });
            // Without rows the side has no planes; the surplus ones went in
            // the re-creation phase.
            int wanted = rows ? (positive ? p : n) : 0;
            if (positive)
                SetNumPositiveSlaveFeatures(wanted);
            else
                SetNumNegativeSlaveFeatures(wanted);
            std::vector<double> positions = FramePositions(positive);
            for (int i = 0; i < wanted; ++i) {
                // Frame i takes over the feature that was frame i before, so a changed spacing
                // moves existing planes instead of replacing them. An index beyond the old ones
                // starts with 0.
                unsigned int tag = i < static_cast<int>(old.size()) ? old[i] : 0;
                // A feature that no longer has a plane is not reused.
                if (tag && !DATUM_ask_plane_of_feature(tag)) tag = 0;
                // A nonzero code ends the build here: later frames, the null frame and the dummy
                // point are not handled any more.
                if (int code = CreateDatumPlaneFeature(record, AskDirection(i, positive), positions[i], &tag))
                    return code;
                if (positive)
                    SetNthPositiveSlaveFeature(i, tag);
                else
                    SetNthNegativeSlaveFeature(i, tag);
            }
        }
        if (null) {
            unsigned int tag = m_nullFrame && DATUM_ask_plane_of_feature(m_nullFrame) ? m_nullFrame : 0;
            // Frame 0 has no index in DirectionOf, so it borrows a neighbour's. With a reverse
            // index of 0 or less it asks as frame 1, which gives minus; with 1 or more it asks as
            // frame -1, which gives plus. Both agree with comparing 0 itself to the reverse index.
            if (int code = CreateDatumPlaneFeature(record, AskDirection(0, m_attributeReverseIndex <= 0), 0.0, &tag))
                return code;
            SetNullFrame(tag);
        }
        unsigned int point = m_dummyPoint;
        CreateDummyPoint(record, &point);
        SetDummyPoint(point);
    } catch (Error::Exception& e) {
        e.SetLocation(kTransverseFrameSource, __LINE__);
        ERROR_report(e);
        return e.askCode();
    }
    return 0;
}

void TransverseFrame::ApplyGridPlaneAttributes(tag_t slave, int frameNumber, int colour, int layer,
                                               const UString& category, std::vector<tag_t>& planes) {
    tag_t entity = DATUM_ask_plane_of_feature(slave);
    // A slave without a plane is passed over and so does not reach the reference set either.
    if (!entity) return;
    DISPLAY_set_color(entity, colour);
    SetLayer(entity, category, layer);
    planes.push_back(entity);
    std::vector<UString> values;
    // The values are worked out from the plane as it stands after the update, so number,
    // coordinate and direction follow a frame that has moved.
    AskGSDAttribute(entity, frameNumber, values);
    SetGSDAttribute(slave, entity, values);
    DISP_regenerate(entity);
}

void TransverseFrame::ImplementPostUpdate(FEATURE_RECORD* record) {
    // While suppressed, the feature leaves attributes, layers and reference set as they were.
    if (!record || FREC_is_suppressed(record)) return;
    int colour = 0, layer = 0;
    UString category;
    AskCustomerAttribute(&colour, &layer, category);
    std::vector<tag_t> planes;
    for (int i = 0; i < GetNumPositiveSlaveFeatures(); ++i)
        ApplyGridPlaneAttributes(GetNthPositiveSlaveFeature(i), i + 1, colour, layer, category, planes);
    for (int i = 0; i < GetNumNegativeSlaveFeatures(); ++i)
        ApplyGridPlaneAttributes(GetNthNegativeSlaveFeature(i), -(i + 1), colour, layer, category, planes);
    if (m_nullFrame) ApplyGridPlaneAttributes(m_nullFrame, 0, colour, layer, category, planes);
    // The dummy point is put on the hidden layer but not among the planes, so it is not passed on
    // to the reference set.
    if (m_dummyPoint && TAG_ask_pointer_of_tag(m_dummyPoint))
        SetLayer(m_dummyPoint, category, kTransverseFrameHiddenLayer);
    SetReferenceSet(planes);
}

// --- Queries --------------------------------------------------------------------------------

int TransverseFrame::GetAllFrames(std::vector<tag_t>& frames) {
    // Counts down so that the frames come in ascending number: with two negative and three
    // positive ones -2, -1, 0, 1, 2, 3. They are appended; what the vector already holds stays.
    for (int i = GetNumNegativeSlaveFeatures() - 1; i >= 0; --i)
        if (tag_t t = GetNthNegativeSlaveFeature(i)) frames.push_back(t);
    if (m_nullFrame) frames.push_back(m_nullFrame);
    for (int i = 0; i < GetNumPositiveSlaveFeatures(); ++i)
        if (tag_t t = GetNthPositiveSlaveFeature(i)) frames.push_back(t);
    return 0;
}

int TransverseFrame::GetFrameIndexByIdentifier(const UString& identifier, int* index) {
    // Compares with the GSDNUMBER stamped on the feature, so a frame can be found only after a
    // post update has run on it. An empty slot matches nothing.
    auto is = [&](tag_t feature) {
        UString id;
        return feature && SHIP_UTILS_GetAttributeValue(feature, "GSDNUMBER", &id) && id == identifier;
    };
    for (int i = 0; i < GetNumNegativeSlaveFeatures(); ++i)
        if (is(GetNthNegativeSlaveFeature(i))) return *index = -(i + 1), 0;
    if (is(m_nullFrame)) return *index = 0, 0;
    for (int i = 0; i < GetNumPositiveSlaveFeatures(); ++i)
        if (is(GetNthPositiveSlaveFeature(i))) return *index = i + 1, 0;
    // Without a match *index is left unset, so the return code has to be checked first.
    return -1;
}

void TransverseFrame::ImplementGetParents(const FEATURE_RECORD*, int, OM::Set* parents) const {
    // A parent whose object is gone is not reported.
    if (m_referenceParent && TAG_ask_pointer_of_tag(m_referenceParent)) parents->Insert(m_referenceParent);
}

void TransverseFrame::ImplementAskRMChildren(const FEATURE_RECORD*, OM::Set* children) const {
    // Slots that are still 0 are left out; the null frame and the dummy point count as children
    // too.
    for (int i = 0; i < GetNumPositiveSlaveFeatures(); ++i)
        if (tag_t t = GetNthPositiveSlaveFeature(i)) children->Insert(t);
    for (int i = 0; i < GetNumNegativeSlaveFeatures(); ++i)
        if (tag_t t = GetNthNegativeSlaveFeature(i)) children->Insert(t);
    if (m_nullFrame) children->Insert(m_nullFrame);
    if (m_dummyPoint) children->Insert(m_dummyPoint);
}

void TransverseFrame::ImplementAskExps(const UString* prefix, const UString* suffix, std::vector<EXP_expression*>& exps,
                                       std::vector<UString>& descriptions) const {
    std::string pre = prefix ? prefix->str() : "", post = suffix ? suffix->str() : "";
    for (int r = 0; r < GetNumPositiveTransFrameListItems(); ++r)
        if (TransverseFrameListItem* row = GetNthPositiveTransFrameListItem(r)) {
            // The two vectors grow together, so entry i of one describes entry i of the other. The
            // number is the row's place from 1: if row 2 is missing, the texts read "Positive
            // Offset_1" and "Positive Offset_3".
            exps.push_back(row->GetFrameSpacing());
            descriptions.push_back(pre + FormatC("%s_%d", "Positive Offset", r + 1) + post);
        }
    for (int r = 0; r < GetNumNegativeTransFrameListItems(); ++r)
        if (TransverseFrameListItem* row = GetNthNegativeTransFrameListItem(r)) {
            exps.push_back(row->GetFrameSpacing());
            descriptions.push_back(pre + FormatC("%s_%d", "Negative Offset", r + 1) + post);
        }
}

}  // namespace Ship
}  // namespace Vemo
