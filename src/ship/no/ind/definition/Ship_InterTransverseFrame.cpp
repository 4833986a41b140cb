// The inter-transverse frames: intervals of the transverse frames divided
// into equal steps, one datum plane at each inner step. Positions are read
// from the transverse frames at every update, so the planes follow a change
// of the frame spacing.
#include <strings.h>

#include "ship/no/ind/Ship_InterTransverseFrame_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_customer_defaults.h"
#include "ship/no/ind/core/ship_grid_slaves.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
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

// Turns rows of start frame, end frame and count into datum planes between neighbouring transverse
// frames. PlaneIntervals expands the rows into an ordered interval list, and deletion, creation
// and the attribute pass each call it again, so a plane's place in that order is also its slot in
// the slave list. In the re-creation phase CreateBody removes surplus planes before
// CreateGeometries resizes the list and makes or reuses the rest. ImplementPostUpdate then walks
// the same order to set colour, layer, names and attributes, and relies on the slots filled before
// it.
const char kInterTransverseFrameSource[] = "src/ship/no/ind/Ship_InterTransverseFrame";
const char kInterTransverseBaseConcept[] = "TransverseFrames";
// Construction geometry that stays in the part unseen.
const int kInterTransverseHiddenLayer = 257;

// The position of the identifier in the list (letter case ignored), -1 when
// it is not there.
int indexOf(const std::vector<UString>& list, const UString& identifier) {
    // With duplicate identifiers the first one wins.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!strcasecmp(list[i].utf8_str(), identifier.utf8_str())) return static_cast<int>(i);
    return -1;
}

SHIP_frame_s transverseFrame(const UString& identifier) {
    // A failed read raises instead of returning a code. CreateGeometries catches that and returns
    // the code; ImplementPostUpdate has no handler, so it passes on to the caller.
    SHIP_frame_s frame{};
    if (int code = ConceptParms::GetFeatureFrameInformation(kInterTransverseBaseConcept, identifier, 0, frame))
        ERROR_raisef(kInterTransverseFrameSource, __LINE__, code, "The transverse frame %s cannot be read.",
                     identifier.utf8_str());
    return frame;
}

}  // namespace

void InterTransverseFrameListItem::InitCreate(const UString& start, const UString& end, int count) {
    SetStartFrame(start);
    SetEndFrame(end);
    SetNumInterFrames(count);
}

char* InterTransverseFrame::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.ItFrames"); }

char* InterTransverseFrame::ask_name_prefix() const {
    std::string prefix;
    return ReadCustomerDefault("PMAN_Ship_Feature_Identifier_InterTransverse_Frame", &prefix)
               ? SM_string_copy(prefix.c_str())
               : nullptr;
}

// With frames F0 to F4, a row from F1 to F3 with count 2 gives the intervals F1-F2 and F2-F3, two
// planes each. Intervals are appended, so callers pass an empty list. True with an empty list
// means that frames exist but no row yields a plane.
bool InterTransverseFrame::PlaneIntervals(std::vector<Interval>& intervals) {
    std::vector<UString> frames;
    if (GetFeatureFrameIdentifiers(kInterTransverseBaseConcept, frames) || frames.empty()) return false;
    for (int r = 0; r < GetNumInterTransverseFrameListItems(); ++r) {
        InterTransverseFrameListItem* row = GetNthInterTransverseFrameListItem(r);
        if (!row) continue;
        int s = indexOf(frames, row->GetStartFrame()), e = indexOf(frames, row->GetEndFrame());
        // A row with both ends unknown is skipped. If one end is unknown, the row stretches to the
        // first or the last frame on that side: an unknown start with end F3 covers F0 to F3.
        if (s < 0 && e < 0) continue;
        if (s < 0) s = 0;
        if (e < 0) e = static_cast<int>(frames.size()) - 1;
        int n = row->GetNumInterFrames();
        if (n <= 0) continue;
        // Equal or reversed ends add nothing. Overlapping rows are not merged, so an interval
        // covered twice gets two sets of planes.
        for (int d = s; d < e; ++d) intervals.push_back({frames[d], frames[d + 1], n});
    }
    return true;
}

// --- Update -------------------------------------------------------------------------------

int InterTransverseFrame::CreateBody(const FEATURE_RECORD* record, int mode, int* body) {
    if (body) *body = 0;
    // Deletion has to come first: CreateGeometries cuts the slave list to the wanted length, and
    // the surplus tags could then no longer be read from it.
    if (mode == FREC_BUILD_PHASE_RECREATE) DeleteSurplusPlanes(const_cast<FEATURE_RECORD*>(record));
    return CreateGeometries(const_cast<FEATURE_RECORD*>(record));
}

void InterTransverseFrame::DeleteSurplusPlanes(FEATURE_RECORD* record) {
    std::vector<Interval> intervals;
    // Without the transverse frames no plane is remade, so none is surplus.
    try {
        if (!PlaneIntervals(intervals)) return;
    } catch (Error::Exception& e) {
        e.SetLocation(kInterTransverseFrameSource, __LINE__);
        ERROR_report(e);
        return;
    }
    // The sum is kept wide because row counts are not yet limited here; the limit is tested later,
    // in CreateGeometries.
    long long wanted = 0;
    for (const Interval& i : intervals) wanted += i.count;
    // Slots from the wanted number upwards are surplus: with six planes and four wanted, slots 4
    // and 5 go. The loop does not shorten the list itself.
    for (long long i = wanted; i < GetNumInterTransverseFrameSlaveFeatures(); ++i) {
        try {
            SHIP_DeleteGridSlaveFeature(record, GetNthInterTransverseFrameSlaveFeature(i));
        } catch (Error::Exception& e) {
            // The plane that could not go stays; the others still go.
            e.SetLocation(kInterTransverseFrameSource, __LINE__);
            ERROR_report(e);
        }
    }
}

int InterTransverseFrame::CreateGeometries(FEATURE_RECORD* record) {
    try {
        if (!record) ERROR_raise(kInterTransverseFrameSource, __LINE__, 670156, "No master feature.");
        std::vector<Interval> intervals;
        // Missing transverse frames return this code without a report and leave the slave list
        // untouched.
        if (!PlaneIntervals(intervals)) return 3685480;
        // Counted wide and refused beyond what a part holds, before any
        // plane is made.
        long long planes = 0;
        for (const Interval& i : intervals) planes += i.count;
        if (planes > kMaxPlanes)
            ERROR_raisef(kInterTransverseFrameSource, __LINE__, 3685402,
                         "Frames exceed Ship Limits: the rows give %lld planes; a part holds at most %d.", planes,
                         kMaxPlanes);
        const int wanted = static_cast<int>(planes);
        // The old tags are copied before the list is resized, so planes can be reused slot by slot
        // whatever the resize does to the entries.
        std::vector<tag_t> old;
        for (int i = 0; i < GetNumInterTransverseFrameSlaveFeatures(); ++i)
            old.push_back(GetNthInterTransverseFrameSlaveFeature(i));
        SetNumInterTransverseFrameSlaveFeatures(wanted);
        int i = 0;
        for (const Interval& interval : intervals) {
            SHIP_frame_s lower = transverseFrame(interval.lower), upper = transverseFrame(interval.upper);
            // A count of n needs n + 1 steps. Between 10000 and 10800 with count 3 the step is
            // 200, and the planes lie at 10200, 10400 and 10600.
            double step = (upper.position - lower.position) / (interval.count + 1);
            double x = lower.position;
            // j restarts in each interval while i runs on through all of them, because i is the
            // slot in the slave list.
            for (int j = 1; j <= interval.count; ++j, ++i) {
                // Positions accumulate step by step.
                x = x + step;
                unsigned int tag = i < static_cast<int>(old.size()) ? old[i] : 0;
                // A tag that no longer leads to a datum plane is treated like an empty slot.
                if (tag && !DATUM_ask_plane_of_feature(tag)) tag = 0;
                // On failure the slots filled so far keep their new tags, and the code is returned
                // without a report from here.
                if (int code = CreateDatumPlaneFeature(record, lower.direction, x, &tag)) return code;
                SetNthInterTransverseFrameSlaveFeature(i, tag);
            }
        }
        unsigned int point = m_dummyPoint;
        CreateDummyPoint(record, &point);
        SetDummyPoint(point);
    } catch (Error::Exception& e) {
        e.SetLocation(kInterTransverseFrameSource, __LINE__);
        ERROR_report(e);
        return e.askCode();
    }
    return 0;
}

void InterTransverseFrame::ImplementPostUpdate(FEATURE_RECORD* record) {
    if (!record || FREC_is_suppressed(record)) return;
    int colour = PMAN_ask_int("PMAN_Ship_Intertransverse_Color");
    int layer = PMAN_ask_int("PMAN_Ship_Intertransverse_Layer");
    UString category = CustomerDefault("PMAN_Ship_Intertransverse_Layer_Category");
    std::vector<Interval> intervals;
    // Without transverse frames the loop does nothing, but the hidden point and the reference set
    // are still handled, the latter with an empty list.
    if (!PlaneIntervals(intervals)) intervals.clear();
    std::vector<tag_t> planes;
    int i = 0;
    for (const Interval& interval : intervals) {
        SHIP_frame_s lower = transverseFrame(interval.lower);
        // The list length is tested as well, since the rows may now ask for more planes than were
        // made.
        for (int j = 1; j <= interval.count && i < GetNumInterTransverseFrameSlaveFeatures(); ++j, ++i) {
            tag_t feature = GetNthInterTransverseFrameSlaveFeature(i);
            tag_t plane = feature ? DATUM_ask_plane_of_feature(feature) : NULL_TAG;
            // Skipping an empty slot still advances i and j, so later planes keep their numbers.
            if (!plane) continue;
            int k = i + 1;
            planes.push_back(plane);
            DISPLAY_set_color(plane, colour);
            SetLayer(plane, category, layer);
            Math::Point3 point;
            GetFrameThroughPointAndDirection(plane, &point, nullptr);
            UString number = FormatC("%s%d", "ITF", k);
            const char* dir = lower.direction == SHIP_FRAME_DIR_PLUS_X    ? "+X"
                              : lower.direction == SHIP_FRAME_DIR_MINUS_X ? "-X"
                                                                          : "";
            SHIP_UTILS_SetAttributeValue(plane, "GSDNUMBER", number);
            SHIP_UTILS_SetAttributeValue(feature, "GSDNUMBER", number);
            OBJ_set_name(plane, number.utf8_str());
            OBJ_set_name(feature, GetName().utf8_str());
            // With lower frame FR10, count 3 and the second plane, GSDNAME becomes FR10_2/4: the
            // step number over the number of steps. j restarts per interval, while GSDOBJNUMBER
            // uses k, which runs through the whole feature.
            const std::pair<const char*, UString> values[] = {
                {"GSDDIMENSION", FormatC("%.6f", point.x)},
                {"GSDNAME", std::string(lower.name) + FormatC("%s%d%s%d", "_", j, "/", interval.count + 1)},
                {"GSDOBJNUMBER", FormatC("%d", k)},
                {"GSDDIR", UString(dir)},
            };
            // Plane and feature get the same values, so either can be asked for them.
            for (const auto& [title, value] : values) {
                SHIP_UTILS_SetAttributeValue(plane, title, value);
                SHIP_UTILS_SetAttributeValue(feature, title, value);
            }
            DISP_regenerate(plane);
        }
    }
    // The point is moved only while its tag still leads to an object. It is not added to the
    // planes of the reference set.
    if (m_dummyPoint && TAG_ask_pointer_of_tag(m_dummyPoint))
        SetLayer(m_dummyPoint, category, kInterTransverseHiddenLayer);
    SetReferenceSet(planes);
}

// --- Queries ------------------------------------------------------------------------------

int InterTransverseFrame::GetAllFrames(std::vector<tag_t>& frames) {
    // Tags are appended without clearing the list, and empty slots are left out, so a position in
    // the result need not equal the slot number.
    for (int i = 0; i < GetNumInterTransverseFrameSlaveFeatures(); ++i)
        if (tag_t t = GetNthInterTransverseFrameSlaveFeature(i)) frames.push_back(t);
    return 0;
}

void InterTransverseFrame::ImplementGetParents(const FEATURE_RECORD*, int, OM::Set* parents) const {
    // A parent whose tag no longer leads to an object is not reported.
    if (m_parentFeature && TAG_ask_pointer_of_tag(m_parentFeature)) parents->Insert(m_parentFeature);
}

void InterTransverseFrame::ImplementAskRMChildren(const FEATURE_RECORD*, OM::Set* children) const {
    for (int i = 0; i < GetNumInterTransverseFrameSlaveFeatures(); ++i)
        if (tag_t feature = GetNthInterTransverseFrameSlaveFeature(i))
            if (tag_t plane = DATUM_ask_plane_of_feature(feature)) children->Insert(plane);
    if (m_dummyPoint) children->Insert(m_dummyPoint);
}

}  // namespace Ship
}  // namespace Vemo
