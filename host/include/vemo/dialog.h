// Dialog enumerations: the choice lists of dialogs. An enumeration is a plain
// object of the dialog that shows it, not stored in parts; its members are
// shown by their titles, which the dialog's owner may replace.
#pragma once
#include <string>
#include <vector>

#include "vemo/ustring.h"

namespace Vemo {

class DIALOG_enumeration {
public:
    DIALOG_enumeration() = default;
    explicit DIALOG_enumeration(std::vector<UString> titles);

    // Replaces the member titles with copies of `count` texts in the user's
    // locale encoding, in array order; a null text is an empty title.
    // ERROR_INVALID_ARGUMENT for a negative count, or a null array with a
    // count above 0.
    void SetMemberTitles(int count, const char* const* localeTitles);

    int AskNumMembers() const { return static_cast<int>(m_titles.size()); }
    // The member's title (the object manager's index error outside
    // 0 .. count - 1).
    UString AskMemberTitle(int index) const;
    std::vector<UString> AskMemberTitles() const { return m_titles; }

private:
    std::vector<UString> m_titles;
};

}  // namespace Vemo
