/*
 * Keeps diagnostics in memory, listed per object in the order they were logged. Display data is
 * made first and handed to LogDiagnostic, which copies the object tags out of it, so an entry does
 * not depend on the display data afterwards. Everything lives in one shared store until it is
 * cleared.
 */
#include "vemo/diagnostic.h"

#include <map>
#include <memory>

namespace {
struct Store {
    std::map<tag_t, std::vector<Vemo::Diagnostic::Entry>> entries;
    // Held by pointer so that growth of the vector does not move the objects callers point to.
    // They stay valid until ClearAllDiagnostics.
    std::vector<std::unique_ptr<Vemo::Diagnostic::DisplayData>> displayData;
};
Store& store() {
    static Store s;
    return s;
}
}  // namespace

namespace Vemo {
namespace Diagnostic {

const DisplayData* CreatePersistentDisplayData(tag_t object) {
    if (!object) return nullptr;
    store().displayData.push_back(std::make_unique<DisplayData>(DisplayData{object}));
    return store().displayData.back().get();
}

// display_data must be null or point to a DisplayData, since the cast cannot check it.
void LogDiagnostic(tag_t object, int code, const char* text, const void* display_data, int owner_token,
                   int type) {
    std::vector<const DisplayData*> data;
    if (display_data) data.push_back(static_cast<const DisplayData*>(display_data));
    LogDiagnostic(object, code, text, data, owner_token, type);
}

void LogDiagnostic(tag_t object, int code, const char* text, const std::vector<const DisplayData*>& display_data,
                   int owner_token, int type) {
    Entry e{code, text ? text : "", owner_token, type, {}};
    for (const DisplayData* d : display_data)
        if (d) e.highlighted.push_back(d->object);
    store().entries[object].push_back(e);
}

std::vector<Entry> AskDiagnostics(tag_t object) {
    // Uses find because operator[] would add an empty list for each object merely asked about.
    auto it = store().entries.find(object);
    return it == store().entries.end() ? std::vector<Entry>() : it->second;
}

void ClearDiagnostics(tag_t object) { store().entries.erase(object); }
void ClearAllDiagnostics() {
    store().entries.clear();
    store().displayData.clear();
}

}  // namespace Diagnostic
}  // namespace Vemo
