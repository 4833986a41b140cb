// printf-style formatting that always uses the C locale, whatever locale the
// user's process runs in: numbers in files, logs and messages read the same
// everywhere.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <string>

namespace Vemo {
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VFormatC(const char* format, va_list args);
// Formats into buf (size bytes, always terminated); returns the length the
// full text would have had, like vsnprintf.
int VFormatCInto(char* buf, std::size_t size, const char* format, va_list args);
// strtod in the C locale.
double StrtodC(const char* text, char** end);
// "a" or "an" for a noun that a message puts a name or kind into ("an
// enumeration", "a Part"): by the first letter; of the words on "u", only
// "un..." other than "uni..." takes "an" ("an unknown", "a unit").
const char* IndefiniteArticle(const char* noun);
}  // namespace Vemo
