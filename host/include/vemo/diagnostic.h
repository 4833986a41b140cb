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
};

void LogDiagnostic(tag_t object, int code, const char* text, const void* display_data, int owner_token,
                   int type);
std::vector<Entry> AskDiagnostics(tag_t object);
void ClearDiagnostics(tag_t object);
void ClearAllDiagnostics();

}  // namespace Diagnostic
}  // namespace Vemo
