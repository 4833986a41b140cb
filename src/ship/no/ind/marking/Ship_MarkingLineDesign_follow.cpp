// Marking lines follow what they mark: a marked body lives in another
// component, whose move, removal or rebuild the plate part's own update
// never sees. After every update the features whose marked bodies stand
// otherwise than when they were last built are built again, in their plate
// component, so that their marks go where the bodies went or go with them.
#include <map>
#include <utility>
#include <vector>

#include "ship/no/ind/Ship_MarkingLineDesign_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/marking/Ship_MarkingLineDesignData_marks.h"
#include "ship/no/ind/marking/Ship_MarkingLineDesign_run.h"
#include "vemo/commit_services.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/update.h"

namespace K = Vemo::Ship::Kernel;

namespace Vemo {
namespace Ship {
namespace MarkingRun {

namespace {

// How a feature's marked bodies stand, as its plate's component sees them:
// per data entry the body, its kernel body (a rebuild gives a new one) and
// where it lies.
struct Standing {
    std::vector<tag_t> bodies, kernels;
    std::vector<double> placements;
    bool operator==(const Standing& o) const {
        return bodies == o.bodies && kernels == o.kernels && placements == o.placements;
    }
};

struct Built {
    const PART_part* part = nullptr;
    Standing standing;
};

// What each feature's marked bodies were when it was last built, for this
// session; a part that closes takes its features' entries along.
std::map<tag_t, Built>& builtFrom() {
    static auto* m = new std::map<tag_t, Built>;
    return *m;
}

Standing StandingNow(MarkingLineDesign* parms) {
    Standing s;
    for (int i = 0; i < parms->GetNumMarkingLineData(); ++i) {
        MarkingLineDesignData* data = parms->GetMarkingLineData(i);
        if (!data) continue;
        // The entry's body as its collector selects it now (not the one the
        // entry held during its last run, which may have gone since).
        tag_t body = NULL_TAG;
        if (const tag_t collector = data->ProfileBodyCollector())
            for (tag_t b : SC_ask_bodies(collector))
                if (b && K::Of(b)) {
                    body = b;
                    break;
                }
        double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        if (body) MarkSteps::WorkPlacement(body, m);
        s.bodies.push_back(body);
        s.kernels.push_back(body ? K::Of(body) : NULL_TAG);
        for (const auto& row : m) s.placements.insert(s.placements.end(), row, row + 4);
    }
    return s;
}

// Where the plate part's feature builds its marks: the part's first
// component under the root part (the marking-line builder builds it there),
// or the root part itself; NULL_TAG when the root part does not show it.
tag_t PlateContext(PART_part* part) {
    PART_part* root = CONTEXT_ask_user_root_part_p();
    if (!root) return NULL_TAG;
    if (part == root) return OM_ask_object_tag(part);
    const std::vector<tag_t> shown = OCC_ask_occs_of_part_in_assy(root, part);
    return shown.empty() ? NULL_TAG : shown.front();
}

// The work occurrence the follow-up found, back however it ends.
struct WorkOccurrenceKept {
    tag_t start = CONTEXT_ask_work_occ();
    ~WorkOccurrenceKept() {
        if (start && CONTEXT_ask_work_occ() != start) CONTEXT_set_work_occ_quiet(start);
    }
};

void FollowMarkedBodies(void*) {
    WorkOccurrenceKept kept;
    std::vector<std::pair<tag_t, tag_t>> stale;  // record, where to build it
    // Most parts of a ship hold no marking lines: only those the class index
    // names are read.
    for (PART_part* part : PART_ask_loaded_parts_holding(MarkingLineDesignClassId)) {
        if (!PART_is_fully_loaded(part)) continue;
        const std::vector<OM::Object*> features =
            OM::OM_ask_partition_objects_of_class(PART_ask_partition(part), MarkingLineDesignClassId);
        if (features.empty()) continue;
        const tag_t context = PlateContext(part);
        if (!context) continue;
        for (OM::Object* o : features) {
            auto* parms = static_cast<MarkingLineDesign*>(o);
            FEATURE_RECORD* record = parms->AskOwningRecord();
            if (!record || FREC_is_suppressed(record) || !(record->GetState() & FREC_STATE_BUILT)) continue;
            const tag_t tag = OM_ask_object_tag(record);
            Built now{part, {}};
            try {
                CONTEXT_set_work_occ_quiet(context);
                now.standing = StandingNow(parms);
            } catch (Error::Exception& e) {
                // A feature whose bodies cannot be told is left as it is.
                if (ERROR_should_be_reraised(e.askCode(), e.askKind())) throw;
                ERROR_note(__FILE__, __LINE__, e.askCode(), e.what());
                e.Acknowledge();
                continue;
            }
            auto known = builtFrom().find(tag);
            // A feature of a part loaded since was built from what is there.
            if (known == builtFrom().end() || known->second.part != part) {
                builtFrom()[tag] = now;
                continue;
            }
            if (known->second.standing == now.standing) continue;
            // Noted before it is built: a build that fails is not tried again
            // until the bodies move once more.
            known->second = now;
            stale.emplace_back(tag, context);
        }
    }
    // Each in its plate component, as the marking-line builder builds it; a
    // build that fails says so on its feature and leaves it as it was.
    for (const auto& [record, context] : stale) {
        CONTEXT_set_work_occ_quiet(context);
        UPDATE_log_object_to_update(record);
        UPDATE_do_update();
    }
}

}  // namespace

void NoteMarkedBodies(FEATURE_RECORD* record, MarkingLineDesign* parms) {
    static const bool registered = [] {
        UPDATE_add_end_cb(&FollowMarkedBodies, nullptr);
        PART_add_start_delete_part_cb(
            [](tag_t partTag, void*) {
                const PART_part* part = PART_ask_part_of_object(partTag);
                for (auto it = builtFrom().begin(); it != builtFrom().end();)
                    it = it->second.part == part ? builtFrom().erase(it) : std::next(it);
            },
            nullptr);
        return true;
    }();
    (void)registered;
    if (!record || !parms) return;
    builtFrom()[OM_ask_object_tag(record)] = Built{PART_ask_part_of_object(OM_ask_object_tag(record)), StandingNow(parms)};
}

}  // namespace MarkingRun
}  // namespace Ship
}  // namespace Vemo
