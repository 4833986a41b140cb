// What the bridge's readers share: a value the engine handed out, freed on
// every path, and the first steps of every reader (the ASCII test, the
// evaluation in the work part, the clearing of the engine's error).
#pragma once
#include "vemo/rule_value.h"
#include "vemo/text.h"

namespace Vemo {
namespace Ship {

class OwnedValue {
public:
    OwnedValue() = default;
    ~OwnedValue() { KBL_free_value(m_value); }
    OwnedValue(const OwnedValue&) = delete;
    OwnedValue& operator=(const OwnedValue&) = delete;
    ZRK_value_s** Out() { return &m_value; }
    ZRK_value_s* Get() const { return m_value; }
    int Kind() const { return m_value ? strip_owner(m_value->kind) : ZRK_KIND_NONE; }

private:
    ZRK_value_s* m_value = nullptr;
};

// True when the rule gave a value to read. Otherwise `code` is the reader's
// result: -1 for a text that is not plain ASCII (unless the reader skips the
// test), the evaluation's code, or 0 for no value; the engine's error is
// cleared.
bool EvaluateForReader(const TEXT_s* rule, OwnedValue& value, int* code, bool asciiTest = true);

}  // namespace Ship
}  // namespace Vemo
