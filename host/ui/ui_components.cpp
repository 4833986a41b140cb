// Dimension and end-cut option components of the ship dialogs.
#include "vemo/ui_components.h"

#include <charconv>
#include <cstdlib>

#include "vemo/error.h"

namespace Vemo {

namespace {
// The shortest text of the number that reads back to it.
std::string shortest(double value) {
    char buffer[64];
    // Without a precision argument to_chars picks the shortest form that round-trips, so 0.1 gives
    // "0.1". It writes no terminator, hence the string is built up to r.ptr.
    std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}
}  // namespace

// The text is kept whatever it holds, but the number changes only when all of it parses. After
// "12.5" the value is 12.5; a following "12.5 mm" changes the text and leaves the value.
void UICOMP_dimension::SetValueText(const char* text, int updateMode) {
    m_text = text ? text : "";
    m_updateMode = updateMode;
    char* end = nullptr;
    double v = std::strtod(m_text.c_str(), &end);
    // strtod on an empty text also stops at the terminator, so without the first test clearing the
    // field would set the value to 0.
    if (!m_text.empty() && end && *end == '\0') m_value = v;
}

void UICOMP_dimension::SetValue(double value, int updateMode) {
    m_value = value;
    m_text = shortest(value);
    m_updateMode = updateMode;
}

void UICOMP_linear_dim::GetDirection(double direction[3]) const {
    for (int k = 0; k < 3; ++k) direction[k] = m_direction[k];
}

void UICOMP_linear_dim::SetDirection(const double direction[3]) {
    for (int k = 0; k < 3; ++k) m_direction[k] = direction[k];
}

const char* UICOMP_SHIP_endcut_options::GetFieldText(Field field) const {
    if (field < 0 || field >= FIELD_COUNT)
        ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "No such end-cut field.");
    // Points into the stored string, so a later SetFieldText on the same field can invalidate it.
    return m_fields[field].c_str();
}

void UICOMP_SHIP_endcut_options::SetFieldText(Field field, const char* text) {
    if (field < 0 || field >= FIELD_COUNT)
        ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "No such end-cut field.");
    m_fields[field] = text ? text : "";
}

}  // namespace Vemo
