// Exceptions that are no host errors, turned into host errors where the host
// hands control back to a caller (a journal line, a feature's build, an
// automation call), so that every failure reaches the user with a code.
#pragma once
#include <exception>

#include "vemo/error.h"

namespace Vemo {
namespace Error {

// Inside a handler: the exception being handled as a host error. A host
// error or a standard exception as Severe::Convert makes it; a library's own
// exception through the translator of the service that calls the library
// (the kernel's for Open CASCADE); anything else ERROR_INTERNAL.
Exception ConvertCurrent();
// The same for an exception held (outside its handler, or passed on).
Exception Convert(const std::exception_ptr& caught);

// A translator fills `out` and answers true for the exceptions it knows.
typedef bool (*Translator)(const std::exception_ptr& caught, Exception* out);
void RegisterTranslator(Translator translator);

}  // namespace Error
}  // namespace Vemo
