/*
 * Checks the host's tracked memory blocks and counted texts by comparing live counts before and
 * after each step. A mark splits the blocks into older and newer ones, and freeing to it releases
 * the newer ones that are still live. Texts keep their own count apart from the blocks, while
 * strings made from them are released as blocks. The counts are compared with a base read at the
 * start of the test, so whatever was live beforehand does not matter.
 */
#include <gtest/gtest.h>

#include <vector>

#include "vemo/error.h"
#include "vemo/sm.h"
#include "vemo/text.h"
#include "vemo/ustring.h"

namespace {

TEST(HostMemory, FreeToMarkFreesOnlyBlocksAllocatedAfterTheMark) {
    std::size_t base = SM_ask_live_count();
    void* before = SM_alloc(16);
    SM_mark_t mark = SM_set_mark();
    void* a = SM_alloc(8);
    char* s = SM_string_copy("abc");
    SM_free(a);  // already freed blocks are not freed twice
    (void)s;
    SM_mark_t inner = SM_set_mark();
    SM_calloc(4, 4);
    SM_free_to_mark(inner);
    // Only the calloc block came after the inner mark, so before and s remain: base + 2.
    EXPECT_EQ(SM_ask_live_count(), base + 2);
    SM_free_to_mark(mark);
    EXPECT_EQ(SM_ask_live_count(), base + 1);
    SM_free(before);
    EXPECT_EQ(SM_ask_live_count(), base);
}

TEST(HostMemory, ReallocKeepsContentsAndMarkOrder) {
    std::size_t base = SM_ask_live_count();
    SM_mark_t mark = SM_set_mark();
    char* p = static_cast<char*>(SM_alloc(4));
    p[0] = 'k';
    // Growing from 4 to 4096 bytes may move the block, yet it must still count as newer than the
    // mark, or the free below would leave it live.
    p = static_cast<char*>(SM_realloc(p, 4096));
    EXPECT_EQ(p[0], 'k');
    SM_free_to_mark(mark);
    EXPECT_EQ(SM_ask_live_count(), base);
}

TEST(HostMemory, MarksStayExactWhenBlocksAreFreedAndMovedInAnyOrder) {
    std::size_t base = SM_ask_live_count();
    std::vector<char*> before, after;
    for (int i = 0; i < 300; ++i) before.push_back(static_cast<char*>(SM_alloc(8)));
    SM_mark_t mark = SM_set_mark();
    for (int i = 0; i < 300; ++i) after.push_back(static_cast<char*>(SM_alloc(8)));
    // Free every third block on both sides, the newest first on one side;
    // grow the others far enough to move them.
    for (int i = 0; i < 300; i += 3) SM_free(before[static_cast<std::size_t>(i)]);
    for (int i = 297; i >= 0; i -= 3) SM_free(after[static_cast<std::size_t>(i)]);
    for (int i = 1; i < 300; i += 3) {
        before[static_cast<std::size_t>(i)] = static_cast<char*>(SM_realloc(before[static_cast<std::size_t>(i)], 1 << 16));
        before[static_cast<std::size_t>(i)][0] = 'b';
        after[static_cast<std::size_t>(i)] = static_cast<char*>(SM_realloc(after[static_cast<std::size_t>(i)], 1 << 16));
    }
    // Each side lost 100 of its 300 blocks, and realloc replaces a block without adding one, so
    // 200 + 200 remain.
    EXPECT_EQ(SM_ask_live_count(), base + 400);
    SM_free_to_mark(mark);
    EXPECT_EQ(SM_ask_live_count(), base + 200);  // a block moved after the mark is still older than it
    // The mark already released this block, so its address is no longer known and freeing it
    // throws.
    EXPECT_THROW(SM_free(after[1]), Vemo::Error::Exception);
    EXPECT_THROW(SM_free(before[0]), Vemo::Error::Exception);  // freed twice
    for (int i = 0; i < 300; ++i)
        if (i % 3) {
            // Only blocks with i % 3 == 1 were moved and written; those with remainder 2 were
            // never filled, so their contents are not read.
            if (i % 3 == 1) {
                EXPECT_EQ(before[static_cast<std::size_t>(i)][0], 'b');
            }
            SM_free(before[static_cast<std::size_t>(i)]);
        }
    EXPECT_EQ(SM_ask_live_count(), base);
    SM_free_to_mark(mark);  // nothing left after it
    EXPECT_EQ(SM_ask_live_count(), base);
}

TEST(HostMemory, ForeignPointersAreRefused) {
    int local = 0;
    EXPECT_THROW(SM_free(&local), Vemo::Error::Exception);
    EXPECT_THROW(SM_realloc(&local, 8), Vemo::Error::Exception);
    // Null is accepted without an exception, unlike an unknown address.
    SM_free(nullptr);
}

TEST(HostMemory, SprintfUsesTheCLocale) {
    char* s = SM_sprintf("%.3f", 2.25);
    EXPECT_STREQ(s, "2.250");
    SM_free(s);
}

TEST(HostTexts, CreateCopyCompareFree) {
    std::size_t base = TEXT_ask_live_count();
    TEXT_p_t a = TEXT_create("Plate\xC3\xA4");
    TEXT_p_t b = TEXT_copy(a);
    TEXT_p_t c = TEXT_create("PLATE\xC3\xA4");
    EXPECT_EQ(TEXT_strcmp(a, b), 0);
    EXPECT_NE(TEXT_strcmp(a, c), 0);
    EXPECT_EQ(TEXT_compare_i(a, c), 0);
    EXPECT_FALSE(TEXT_is_ascii(a));
    // The length counts UTF-8 bytes: five letters plus two bytes for the last character.
    EXPECT_EQ(a->length, 7u);
    Vemo::UString u(a);
    TEXT_p_t d = u.copy();
    EXPECT_STREQ(TEXT_ask_utf8(d), "Plate\xC3\xA4");
    for (TEXT_p_t t : {a, b, c, d}) TEXT_free(t);
    // The UString u is still in scope here, so its own storage does not count as a live text; only
    // the copy it handed out had to be freed.
    EXPECT_EQ(TEXT_ask_live_count(), base);
    TEXT_s foreign{nullptr, 0};
    EXPECT_THROW(TEXT_free(&foreign), Vemo::Error::Exception);
}

// Digit runs compare by value, so 2 sorts before 10. Equal values fall back to the spelling, which
// puts FR7 before FR07, while FR007 still precedes FR8. The last pair has 20 and 21 digits, too
// large for a 64-bit integer.
TEST(HostTexts, NamesCompareByTheNumbersInThem) {
    const struct {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"FR2", "FR10", -1},  {"FR10", "FR2", 1},   {"FR10", "FR10", 0}, {"A2B", "A10A", -1},
        {"FR", "FR1", -1},    {"FR07", "FR7", 1},   {"FR7", "FR07", -1}, {"FR007", "FR8", -1},
        {"fr2", "FR2", 1},    {nullptr, "", 0},     {"", "0", -1},       {"FR99999999999999999999", "FR100000000000000000000", -1},
    };
    for (const auto& c : cases) {
        int r = ZAN_STRING_compare_num(c.a, c.b);
        // Only the sign of the result is compared, since its size is not part of the expectation.
        // The message replaces a null name because streaming a null char pointer is not allowed.
        EXPECT_EQ((r > 0) - (r < 0), c.order) << (c.a ? c.a : "(null)") << " vs " << c.b;
    }
}

TEST(HostTexts, TextsInTheCLocaleKeepTheirUtf8Bytes) {
    TEXT_p_t t = TEXT_create("Deck \xC3\xA4\"1\"");
    char* local = TEXT_to_locale(t);
    EXPECT_STREQ(local, "Deck \xC3\xA4\"1\"");
    SM_free(local);
    TEXT_free(t);
    EXPECT_EQ(TEXT_to_locale(nullptr), nullptr);
}

}  // namespace
