// The pool of failed builds and the report the update shows of it.
#include "vemo/update_report.h"

#include <algorithm>

#include "feature_internal.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/listwin.h"
#include "vemo/om.h"
#include "vemo/part.h"

namespace {

// Pools one failure code per feature record and turns the pool into text for the listing window.
// Everything works on one shared state: RecordUpdateFailure fills the pool,
// TakeUpdateFailuresOfPart moves one part's entries out, and ShowUpdateFailureReport prints what
// is left, empties the pool and keeps the lines. Resetting the pool leaves the kept reports and
// the preference alone.
struct ReportState {
    bool show = false;
    std::vector<Vemo::Diagnostic::UpdateFailure> pool;
    std::vector<std::vector<std::string>> shown;
};

// Built on the first call and never deleted, so it outlasts static destructors at exit.
ReportState& reportState() {
    static auto* s = new ReportState;
    return *s;
}

Vemo::FEATURE_RECORD* recordOf(tag_t tag) {
    return tag ? dynamic_cast<Vemo::FEATURE_RECORD*>(Vemo::OM::TAG_ask_pointer_of_tag(tag)) : nullptr;
}

}  // namespace

bool CM_update_get_show_report_preference() { return reportState().show; }

void CM_update_set_show_report_preference(bool show) { reportState().show = show; }

namespace Vemo {
namespace Diagnostic {

void ResetUpdateFailurePool() { reportState().pool.clear(); }

void RecordUpdateFailure(tag_t record, int code) {
    if (!recordOf(record)) return;
    auto& pool = reportState().pool;
    // A repeated failure overwrites the code in place: (A,1), (B,2), (A,3) leaves (A,3), (B,2).
    for (UpdateFailure& f : pool)
        if (f.record == record) {
            f.code = code;
            return;
        }
    pool.push_back({record, code});
}

std::vector<UpdateFailure> AskUpdateFailurePool() { return reportState().pool; }

std::vector<UpdateFailure> TakeUpdateFailuresOfPart(const PART_part* part) {
    std::vector<UpdateFailure> taken;
    if (!part) return taken;
    auto& pool = reportState().pool;
    // Compacts in place: kept never passes the entry being read, so no unread entry is overwritten
    // and order holds. Taking B from A, B, C moves C into B's slot, and the erase drops the
    // leftover tail.
    auto kept = pool.begin();
    for (UpdateFailure& f : pool) {
        if (PART_ask_part_of_object(f.record) == part)
            taken.push_back(f);
        else
            *kept++ = f;
    }
    pool.erase(kept, pool.end());
    return taken;
}

std::vector<std::string> CreateUpdateFailureReport() {
    std::vector<std::string> lines;
    const auto& pool = reportState().pool;
    if (pool.empty()) return lines;
    lines.push_back("Update failures:");
    for (const UpdateFailure& f : pool) {
        FEATURE_RECORD* r = recordOf(f.record);
        const std::string name = r ? FREC_ask_name(r).str() : std::string("(deleted feature)");
        const char* text = ERROR_decode(f.code);
        // A code with null or empty text prints as its number, such as "error 7".
        lines.push_back(name + ": " + (text && *text ? text : "error " + std::to_string(f.code)));
    }
    return lines;
}

void ShowUpdateFailureReport() {
    std::vector<std::string> lines = CreateUpdateFailureReport();
    reportState().pool.clear();
    if (lines.empty()) return;
    // A window that was open beforehand stays open.
    const bool wasOpen = BASE_LISTWIN_is_open();
    if (!wasOpen) BASE_LISTWIN_open_device();
    for (const std::string& line : lines) base_ListWin_AddLine(line.c_str());
    if (!wasOpen) BASE_LISTWIN_close_device();
    reportState().shown.push_back(std::move(lines));
}

std::vector<std::vector<std::string>> AskShownUpdateFailureReports() { return reportState().shown; }

void ClearShownUpdateFailureReports() { reportState().shown.clear(); }

}  // namespace Diagnostic
}  // namespace Vemo
