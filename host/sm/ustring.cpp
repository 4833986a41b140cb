// Encoding conversions of the host's string class.
#include "vemo/ustring.h"

#include "vemo/sm.h"

namespace Vemo {

UString UString::FromNative(const char* native) { return UString(native); }

char* UString::ToLocale() const { return SM_string_copy(m_text.c_str()); }

}  // namespace Vemo
