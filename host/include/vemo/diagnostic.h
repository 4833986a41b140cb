// Diagnostics logged on an object (usually a feature record): kept until
// cleared, so that callers and tests can ask what was reported on a record.
#pragma once
#include <string>
#include <vector>

#include "vemo/types.h"

namespace Vemo {
namespace Diagnostic {

enum Type { TYPE_ERROR = 0, TYPE_WARNING = 1, TYPE_INFORMATION = 2 };

struct Entry {
    int code = 0;
    std::string text;
    int owner_token = 0;
    int type = TYPE_ERROR;
    std::vector<tag_t> highlighted;  // the objects its display data show
};

// What a diagnostic shows in the graphics: the object it highlights, kept
// until the diagnostics are cleared.
struct DisplayData {
    tag_t object = NULL_TAG;
};
// Display data highlighting the object; null (nothing made) for no object.
// The diagnostics store owns it until ClearAllDiagnostics.
const DisplayData* CreatePersistentDisplayData(tag_t object);

// `display_data` is null or one DisplayData.
void LogDiagnostic(tag_t object, int code, const char* text, const void* display_data, int owner_token,
                   int type);
// One diagnostic showing several display data together (null ones skipped).
void LogDiagnostic(tag_t object, int code, const char* text, const std::vector<const DisplayData*>& display_data,
                   int owner_token, int type);
std::vector<Entry> AskDiagnostics(tag_t object);
void ClearDiagnostics(tag_t object);
// Clears every diagnostic and frees every display data.
void ClearAllDiagnostics();
inline void CleanupDiagnostics() { ClearAllDiagnostics(); }

}  // namespace Diagnostic
}  // namespace Vemo
