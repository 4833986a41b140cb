// The host's string class: UTF-8 text with conversions to and from TEXT_s.
#pragma once
#include <string>

#include "vemo/text.h"

namespace Vemo {

class UString {
public:
    UString() = default;
    UString(const char* utf8) : m_text(utf8 ? utf8 : "") {}
    UString(std::string utf8) : m_text(std::move(utf8)) {}
    explicit UString(const TEXT_s* text) : m_text(text && text->utf8 ? text->utf8 : "") {}

    const char* utf8_str() const { return m_text.c_str(); }
    const std::string& str() const { return m_text; }
    bool empty() const { return m_text.empty(); }
    std::size_t byte_length() const { return m_text.size(); }
    // A new text record that the caller frees with TEXT_free.
    TEXT_p_t copy() const { return TEXT_create(m_text.c_str()); }

    // Texts in the host's native encoding (what C interfaces of drafting
    // objects take) and in the user's locale encoding (what dialogs take).
    // Both are UTF-8 on this host, so the conversions copy; callers still
    // convert at those boundaries, so that only these two functions know the
    // encodings. A null native text is an empty string.
    static UString FromNative(const char* native);
    // A new string in host memory that the caller frees with SM_free.
    char* ToLocale() const;

    bool operator==(const UString& o) const { return m_text == o.m_text; }
    bool operator!=(const UString& o) const { return m_text != o.m_text; }
    bool operator<(const UString& o) const { return m_text < o.m_text; }

private:
    std::string m_text;
};

}  // namespace Vemo
