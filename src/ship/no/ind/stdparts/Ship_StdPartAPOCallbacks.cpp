#include "ship/no/ind/stdparts/Ship_StdPartAPOCallbacks.h"

#include <memory>
#include <new>

#include "vemo/om.h"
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
    // A part whose registration or configuration cannot be read cannot
    // follow this update: it is not queued, and the log says why.
    UnderMark([&] {
        if (m_ignored.count(apo)) return false;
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
        return true;
    });
}

void StdPartAPOCallbacks::AddIgnoredObject(tag_t apo) {
    if (apo) m_ignored.insert(apo);
}

void StdPartAPOCallbacks::RemoveIgnoredObject(tag_t apo) { m_ignored.erase(apo); }

}  // namespace Ship
}  // namespace Vemo
