// Checked readers of customer defaults: each reads one key, checks the value
// against the kind of setting it is, stores it only when valid and otherwise
// writes one message through the log service and leaves the output alone.
#pragma once
#include <string>

#include "ship/no/ind/core/ship_export.h"

namespace Vemo {
namespace Ship {

class LogService;

class KEELFORM_EXPORT PmanAccessors {
public:
    enum RealKind { REAL_ANY = 0, REAL_NOT_NEGATIVE = 1, REAL_TEXT_HEIGHT = 2, REAL_OPEN_UNIT = 3,
                    REAL_CLOSED_UNIT = 4, REAL_POSITIVE = 5 };
    enum IntKind { INT_ANY = 0, INT_COLOUR = 1, INT_LINE_FONT = 2, INT_LAYER = 3, INT_LINE_WIDTH = 4,
                   INT_NOT_NEGATIVE = 5, INT_POSITIVE = 6, INT_PLANE_INDEX = 7 };
    enum StringKind { STRING_ANY = 0, STRING_ATTRIBUTE_NAME = 1, STRING_ATTRIBUTE_VALUE = 2,
                      STRING_OBJECT_NAME = 3 };

    explicit PmanAccessors(LogService* log = nullptr) : m_log(log) {}

    bool GetReal(const char* key, int kind, double* output) const;
    bool GetInteger(const char* key, int kind, int* output) const;
    bool GetString(const char* key, int kind, std::string* output) const;
    bool GetLogical(const char* key, bool* output) const;

private:
    void Log(const char* format, ...) const;
    void LogReadError(const char* key) const;

    LogService* m_log;
};

}  // namespace Ship
}  // namespace Vemo
