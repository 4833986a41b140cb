// The standard parts' callbacks of the tooling layer: one object, created on
// first use and registered when the library loads for the class of
// associative parameter objects "Ship Std Part". The host reports through it
// which placed standard parts saw the objects they depend on change; each
// such part is queued, once, with the objects that changed.
#pragma once
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/tooling.h"

namespace Vemo {
namespace Ship {

class KEELFORM_EXPORT StdPartAPOCallbacks : public Tooling::IAssoParamObjCallbacks {
public:
    // One standard part waiting for its update.
    class KEELFORM_EXPORT DirtyAssoParamObj {
    public:
        explicit DirtyAssoParamObj(tag_t apo) : m_apo(apo) {}
        virtual ~DirtyAssoParamObj();
        tag_t GetApo() const { return m_apo; }
        void SetApo(tag_t apo) { m_apo = apo; }
        const std::set<tag_t>& GetChangedObjects() const { return m_changed; }
        void AddChangedObject(tag_t object) { m_changed.insert(object); }

    private:
        tag_t m_apo;
        std::set<tag_t> m_changed;
    };

    // The class of associative parameter objects the callbacks serve.
    static const char* const kClassName;  // "Ship Std Part"

    // The one object, made on the first call; null only when it cannot be
    // allocated.
    static StdPartAPOCallbacks* GetInstance();
    // Deletes the object (the library does so as it unloads).
    static void DestroyInstance();

    ~StdPartAPOCallbacks() override;

    // Registers the end-of-update handler with the host's update (module
    // start-up does so once; registering again changes nothing).
    static void RegisterUpdateEndCallback();
    // Takes the handler back (the library does so as it unloads).
    static void RemoveUpdateEndCallback();
    // The end-of-update handler: brings every queued standard part up to
    // date and lists what happened in the listing window. Does nothing
    // while it is running already (an update run by a part's update).
    static void OnUpdateEnd(void* callbacks);

    OM::UpdateResult OnUpdate(void* context) override;
    // Queues the parameter object with the changed object: nothing for a 0
    // tag, an object that is not alive or a parameter object that is being
    // ignored; a queued one gathers the further objects.
    void OnObjectChanged(tag_t apo, tag_t object) override;

    // Parameter objects whose changes are not queued (while a builder edits
    // them itself).
    void AddIgnoredObject(tag_t apo);
    void RemoveIgnoredObject(tag_t apo);
    void ClearIgnoredObjects() { m_ignored.clear(); }
    const std::set<tag_t>& GetIgnoredObjects() const { return m_ignored; }

    const std::deque<DirtyAssoParamObj*>& GetQueue() const { return m_queue; }

private:
    StdPartAPOCallbacks() = default;
    // A new entry for the parameter object, with everything its update
    // needs read now; raises when that cannot be read.
    static DirtyAssoParamObj* CreateEntry(tag_t apo);
    void ProcessQueue();
    // Runs the work under an undo mark: a failure takes the model back to
    // the mark and is noted in the log (codes that must pass are raised
    // again); the mark goes in every case. A mark that cannot be set is
    // noted and nothing runs. The work's answer, false after a failure.
    static bool UnderMark(const std::function<bool()>& work);

    std::deque<DirtyAssoParamObj*> m_queue;  // owned
    bool m_running = false;
    // The host's show-report setting as the first queued part found it,
    // switched off until the end of the update.
    static bool s_savedShowReport;
    std::set<tag_t> m_ignored;
};

}  // namespace Ship
}  // namespace Vemo
