// Dialog enumerations: titles from locale texts, and the arrays refused.
#include <gtest/gtest.h>

#include <vector>

#include "../part/error_code.h"
#include "vemo/dialog.h"
#include "vemo/error.h"
#include "vemo/om.h"

namespace {

TEST(DialogEnumeration, TitlesAreCopiedInOrderAndBadArraysChangeNothing) {
    Vemo::DIALOG_enumeration e;
    EXPECT_EQ(e.AskNumMembers(), 0);
    {
        char first[] = "Port";
        // The null entry comes back as an empty title and keeps its place, so "Starboard" stays at
        // index 2.
        const char* titles[] = {first, nullptr, "Starboard"};
        e.SetMemberTitles(3, titles);
        first[0] = 'X';  // the enumeration keeps its own copies
    }
    EXPECT_EQ(e.AskMemberTitles(), (std::vector<Vemo::UString>{"Port", "", "Starboard"}));
    EXPECT_EQ(CodeOf([&] { e.AskMemberTitle(3); }), OM_ERR_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(CodeOf([&] { e.SetMemberTitles(-1, nullptr); }), ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(CodeOf([&] { e.SetMemberTitles(2, nullptr); }), ERROR_INVALID_ARGUMENT);
    // Read before the next call empties the list: neither refused call may have touched the three
    // titles.
    EXPECT_EQ(e.AskNumMembers(), 3);
    // A null array is accepted here because the count is 0.
    e.SetMemberTitles(0, nullptr);
    EXPECT_EQ(e.AskNumMembers(), 0);
}

}  // namespace
