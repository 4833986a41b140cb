// Dialog enumerations.
#include "vemo/dialog.h"

#include <utility>

#include "vemo/error.h"
#include "vemo/om_attribute.h"

namespace Vemo {

DIALOG_enumeration::DIALOG_enumeration(std::vector<UString> titles) : m_titles(std::move(titles)) {}

// Replaces the whole list. A null entry becomes an empty title instead of being dropped, so later
// titles keep their index: {"A", null, "C"} still has "C" at 2.
void DIALOG_enumeration::SetMemberTitles(int count, const char* const* localeTitles) {
    if (count < 0 || (count > 0 && !localeTitles))
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "%d member titles from %s", count,
                     localeTitles ? "an array" : "no array");
    // Built aside and moved in at the end, so an exception while copying leaves the old titles in
    // place.
    std::vector<UString> titles;
    titles.reserve(static_cast<std::size_t>(count));
    // The locale encoding of this host is UTF-8, the encoding of UString.
    for (int i = 0; i < count; ++i) titles.emplace_back(localeTitles[i] ? localeTitles[i] : "");
    m_titles = std::move(titles);
}

UString DIALOG_enumeration::AskMemberTitle(int index) const {
    // Valid indexes run from 0 to the member count less one; with no members the upper bound
    // reported is -1.
    if (index < 0 || index >= AskNumMembers()) OM::ThrowIndexOutOfRange(index, 0, AskNumMembers() - 1);
    return m_titles[static_cast<std::size_t>(index)];
}

}  // namespace Vemo
