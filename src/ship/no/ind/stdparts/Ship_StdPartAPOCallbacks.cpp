#include "ship/no/ind/stdparts/Ship_StdPartAPOCallbacks.h"

#include <memory>
#include <new>

#include "vemo/cformat.h"
#include "vemo/error.h"
#include "vemo/om.h"
#include "vemo/om_undo.h"
#include "vemo/update.h"
#include "vemo/update_report.h"

namespace Vemo {
namespace Ship {
namespace {

StdPartAPOCallbacks* g_instance = nullptr;


}  // namespace

const char* const StdPartAPOCallbacks::kClassName = "Ship Std Part";
bool StdPartAPOCallbacks::s_savedShowReport = false;

StdPartAPOCallbacks::DirtyAssoParamObj::~DirtyAssoParamObj() = default;

StdPartAPOCallbacks* StdPartAPOCallbacks::GetInstance() {
    if (!g_instance) g_instance = new (std::nothrow) StdPartAPOCallbacks;
    return g_instance;
}

void StdPartAPOCallbacks::DestroyInstance() {
    RemoveUpdateEndCallback();
    delete g_instance;
    g_instance = nullptr;
}

StdPartAPOCallbacks::~StdPartAPOCallbacks() {
    for (DirtyAssoParamObj* entry : m_queue) delete entry;
}

OM::UpdateResult StdPartAPOCallbacks::OnUpdate(void*) { return OM::UpdateResult(); }

void StdPartAPOCallbacks::OnObjectChanged(tag_t apo, tag_t object) {
    if (!apo || !object || !OM::TAG_ask_pointer_of_tag(object)) return;
    int mark = 0;
    try {
        mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, nullptr);
    } catch (Error::Exception& e) {
        ERROR_note(__FILE__, __LINE__, e.askCode(), FormatC("Failed  to set mark = code %d", e.askCode()).c_str());
        e.Acknowledge();
        return;
    }
    try {
        if (!m_ignored.count(apo)) {
            DirtyAssoParamObj* queued = nullptr;
            for (DirtyAssoParamObj* entry : m_queue)
                if (entry->GetApo() == apo) queued = entry;
            if (!queued) {
                // The host's own failure report waits for the end of the
                // update, where the parts' failures are told with them.
                const bool first = m_queue.empty();
                std::unique_ptr<DirtyAssoParamObj> entry(CreateEntry(apo));
                if (first) {
                    s_savedShowReport = CM_update_get_show_report_preference();
                    CM_update_set_show_report_preference(false);
                }
                queued = entry.release();
                m_queue.push_back(queued);
            }
            queued->AddChangedObject(object);
        }
    } catch (Error::Exception& e) {
        if (e.askCode()) UNDO_ZAN_undo_to_mark(mark, nullptr);
        UNDO_ZAN_delete_mark(mark, nullptr);
        if (ERROR_should_be_reraised(e.askCode(), e.askKind())) throw;
        // The part cannot follow this update (its registration or
        // configuration cannot be read): the log says why.
        ERROR_note(__FILE__, __LINE__, e.askCode(), e.askText().c_str());
        e.Acknowledge();
        return;
    }
    UNDO_ZAN_delete_mark(mark, nullptr);
}

void StdPartAPOCallbacks::AddIgnoredObject(tag_t apo) {
    if (apo) m_ignored.insert(apo);
}

void StdPartAPOCallbacks::RemoveIgnoredObject(tag_t apo) { m_ignored.erase(apo); }

}  // namespace Ship
}  // namespace Vemo
