/*
 * Reads customer defaults by key and lets a value through only if it passes the test for the kind
 * the caller names. The getters share one path: the host read runs inside a try block, the value
 * is tested, and it is then stored if an output was given. A read that throws goes to
 * LogReadError, which picks up the exception in flight, while a value out of range is logged where
 * it is tested. The log service pointer is the only state, and without it the results are the same
 * but no message appears.
 */
#include "ship/no/ind/core/Ship_PmanAccessors.h"

#include <cstdarg>

#include "ship/no/ind/core/Ship_GarbageCollector.h"
#include "ship/no/ind/core/Ship_LogService.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/sm.h"
#include "vemo/text.h"

namespace Vemo {
namespace Ship {

namespace {

const char* const kPmanAccessorsSource = "src/ship/no/ind/Ship_PmanAccessors";

// The reference-plane index selects one of six orientations (XY, YZ, ZX and
// their negatives) of the tabular-note placement.
const int kMaxPlaneIndex = 5;

}  // namespace

void PmanAccessors::Log(const char* format, ...) const {
    // Without a log service the message is dropped; the getters still return false for a bad
    // value.
    if (!m_log) return;
    va_list args;
    va_start(args, format);
    m_log->MessageV(format, args);
    va_end(args);
}

// Runs inside a catch block: reports the host error that reading the key
// raised and dismisses it.
void PmanAccessors::LogReadError(const char* key) const {
    try {
        // Rethrows the exception being handled so that it can be caught by type here. Called
        // outside a catch block, this bare throw would end the program.
        throw;
    } catch (std::exception& caught) {
        // The getters catch std::exception, which carries no error code; the conversion supplies
        // the code that the message needs.
        Error::Exception e = Error::Severe::Convert(caught);
        e.SetLocation(kPmanAccessorsSource, __LINE__);
        const char* decoded = ERROR_has_message(e.askCode()) ? ERROR_decode(e.askCode()) : "";
        Log("Error %d (%s) %s", e.askCode(), TEXT_translate(decoded), key);
        e.Acknowledge();
    }
}

bool PmanAccessors::GetReal(const char* key, int kind, double* output) const {
    double x = 0.0;
    try {
        x = PMAN_ask_real(key);
    } catch (std::exception&) {
        LogReadError(key);
        return false;
    }
    // Stays false for a kind the switch does not know, so such a call fails without a message.
    bool valid = false;
    switch (kind) {
        case REAL_ANY:
            // Even NaN passes here. The other kinds reject it, because every comparison with NaN
            // is false.
            valid = true;
            break;
        case REAL_NOT_NEGATIVE:
            valid = x >= 0.0;
            if (!valid) Log("ERROR: Key %s, invalid value %g < 0.\n", key, x);
            break;
        case REAL_TEXT_HEIGHT:
            valid = x > 0.0;
            if (!valid) Log("ERROR: Key %s, text height %g <= 0.\n", key, x);
            break;
        case REAL_OPEN_UNIT:
            // Both ends are excluded: 0.5 passes, 0 and 1 fail. REAL_CLOSED_UNIT accepts all
            // three.
            valid = x > 0.0 && x < 1.0;
            if (!valid) Log("ERROR: Key %s, value not in range 0. < %g < 1.\n", key, x);
            break;
        case REAL_CLOSED_UNIT:
            valid = x >= 0.0 && x <= 1.0;
            if (!valid) Log("ERROR: Key %s, value not in range 0. <= %g <= 1.\n", key, x);
            break;
        case REAL_POSITIVE:
            valid = x > 0.0;
            if (!valid) Log("** ERROR: Key %s, value %g <= 0.\n", key, x);
            break;
        default:
            break;
    }
    // A null output turns the call into a mere check of the setting.
    if (valid && output) *output = x;
    return valid;
}

bool PmanAccessors::GetInteger(const char* key, int kind, int* output) const {
    int v = 0;
    try {
        v = PMAN_ask_int(key);
    } catch (std::exception&) {
        LogReadError(key);
        return false;
    }
    bool valid = false;
    switch (kind) {
        case INT_ANY:
            valid = true;
            break;
        case INT_COLOUR:
            // Both limits are included, so 1 and 216 pass while 0 and 217 fail.
            valid = v >= 1 && v <= 216;
            if (!valid) Log("ERROR: Key %s, color value %d not in range[%d..%d]\n", key, v, 1, 216);
            break;
        case INT_LINE_FONT:
            valid = v >= 0 && v <= 7;
            if (!valid) Log("ERROR: Key %s, line font value %d not in range[%d..%d]\n", key, v, 0, 7);
            break;
        case INT_LAYER:
            valid = v >= 1 && v <= 256;
            if (!valid) Log("ERROR: Key %s, layer value %d not in range[1..%d]\n", key, v, 256);
            break;
        case INT_LINE_WIDTH:
            valid = v >= 0 && v <= 2;
            if (!valid) Log("ERROR: Key %s, line width value %d not in range[%d..%d]\n", key, v, 0, 2);
            break;
        case INT_NOT_NEGATIVE:
            valid = v >= 0;
            if (!valid) Log("ERROR: Key %s, invalid value %d < 01.\n", key, v);
            break;
        case INT_POSITIVE:
            valid = v >= 1;
            if (!valid) Log("ERROR: Key %s, invalid value %d < 1.\n", key, v);
            break;
        case INT_PLANE_INDEX:
            valid = v >= 0 && v <= kMaxPlaneIndex;
            if (!valid) Log("ERROR: Key %s, plane index value %d not in range[0..%d]\n", key, v, kMaxPlaneIndex);
            break;
        default:
            break;
    }
    if (valid && output) *output = v;
    return valid;
}

bool PmanAccessors::GetString(const char* key, int kind, std::string* output) const {
    char* raw = nullptr;
    try {
        raw = PMAN_ask_string(key);
    } catch (std::exception&) {
        LogReadError(key);
        return false;
    }
    GarbageCollector gc;
    gc.AddPointer(raw);
    // A null string is read as empty, which passes every known kind. The copy also keeps the text
    // independent of the block handed to the collector.
    std::string text = raw ? raw : "";
    unsigned limit = 0;
    const char* what = nullptr;
    switch (kind) {
        // Returns early, so free text has no length limit and keeps its lower-case letters.
        case STRING_ANY:
            if (output) *output = text;
            return true;
        case STRING_ATTRIBUTE_NAME:
            limit = 50;
            // Log receives key, text and limit in this order, so each format needs %s, %s and %u;
            // the variadic call does not check them.
            what = "ERROR: Key: Key %s, attribute name %s longer than %u < characters\n";
            break;
        case STRING_ATTRIBUTE_VALUE:
            limit = 132;
            what = "ERROR: Key: Key %s, attribute value %s longer than %u < characters\n";
            break;
        case STRING_OBJECT_NAME:
            limit = 30;
            what = "ERROR: Key: Key %s, object name %s longer than %u < characters\n";
            break;
        default:
            return false;
    }
    // The limit itself is allowed: an object name of 30 bytes passes and one of 31 fails. The size
    // is in bytes, so a multibyte character uses up more than one.
    if (text.size() > limit) {
        Log(what, key, text.c_str(), limit);
        return false;
    }
    // Letters a-z only: bytes of multibyte UTF-8 characters stay as they are.
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (output) *output = text;
    return true;
}

bool PmanAccessors::GetLogical(const char* key, bool* output) const {
    try {
        // The output is written only after the read has returned, so a read that throws leaves it
        // as it was.
        bool v = PMAN_ask_logical(key);
        if (output) *output = v;
        return true;
    } catch (std::exception&) {
        LogReadError(key);
        return false;
    }
}

}  // namespace Ship
}  // namespace Vemo
