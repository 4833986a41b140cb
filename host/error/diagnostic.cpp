#include "vemo/diagnostic.h"

#include <map>

namespace {
std::map<tag_t, std::vector<Vemo::Diagnostic::Entry>>& store() {
    static std::map<tag_t, std::vector<Vemo::Diagnostic::Entry>> s;
    return s;
}
}  // namespace

namespace Vemo {
namespace Diagnostic {

void LogDiagnostic(tag_t object, int code, const char* text, const void* /*display_data*/, int owner_token,
                   int type) {
    store()[object].push_back(Entry{code, text ? text : "", owner_token, type});
}

std::vector<Entry> AskDiagnostics(tag_t object) {
    auto it = store().find(object);
    return it == store().end() ? std::vector<Entry>() : it->second;
}

void ClearDiagnostics(tag_t object) { store().erase(object); }
void ClearAllDiagnostics() { store().clear(); }

}  // namespace Diagnostic
}  // namespace Vemo
