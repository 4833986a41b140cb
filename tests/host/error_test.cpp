/*
 * Exercises raising, decoding and reporting errors, along with the diagnostics, listing window,
 * debug tokens and abort requests that go with them. Errors travel as a thrown
 * Vemo::Error::Exception, so the tests catch it and read its fields back. The logs, registrations
 * and abort state belong to the process and not to a test, so tests that count entries clear them
 * first, and the abort tests hold a guard that restores the state when they end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "vemo/abort.h"
#include "vemo/cformat.h"
#include "vemo/debug.h"
#include "vemo/diagnostic.h"
#include "vemo/error.h"
#include "vemo/listwin.h"

namespace {

// The table is handed over as a bare pointer, so the row with the null text marks its end. The gap
// at 900002 gives a code inside the registered block that has no text.
const ERROR_table_entry_s kTestTable[] = {{900001, "first"}, {900003, "third"}, {0, nullptr}};

TEST(HostErrors, RaiseCarriesFileLineCodeAndText) {
    try {
        ERROR_raise("src/x", 12, 4711, "custom text");
        FAIL() << "ERROR_raise returned";
    } catch (Vemo::Error::Exception& e) {
        EXPECT_EQ(e.askCode(), 4711);
        EXPECT_EQ(e.askText(), "custom text");
        EXPECT_EQ(e.askFile(), "src/x");
        EXPECT_EQ(e.askLine(), 12);
        EXPECT_EQ(e.askKind(), Vemo::Error::KIND_NORMAL);
    }
}

TEST(HostErrors, RaiseWithoutTextTakesTheDecodedMessage) {
    try {
        ERROR_raise("f", 1, ERROR_NULL_PTR, nullptr);
    } catch (Vemo::Error::Exception& e) {
        EXPECT_EQ(e.askText(), "null ptr");
    }
}

TEST(HostErrors, HostCodesDecode) {
    EXPECT_STREQ(ERROR_decode(ERROR_USER_ABORTED), "User aborted.");
    EXPECT_STREQ(ERROR_decode(ERROR_NULL_PTR), "null ptr");
}

TEST(HostErrors, RegisteredTableDecodesItsBlockOnly) {
    // The block starts at 900000 and is 10 codes long, so it covers 900000 to 900009, and 900010
    // is the first code outside it.
    ASSERT_EQ(ERROR_register_decoder_fn(900000, 10, ERROR_decode_in_table, kTestTable), 0);
    EXPECT_STREQ(ERROR_decode(900001), "first");
    EXPECT_STREQ(ERROR_decode(900003), "third");
    // A code of the block without an entry, and a code of no block.
    EXPECT_FALSE(ERROR_has_message(900002));
    // ERROR_decode returns a text even for an unknown code, so it takes ERROR_has_message to tell
    // a real entry from this fallback.
    EXPECT_STREQ(ERROR_decode(900002), "Unknown error code 900002");
    EXPECT_FALSE(ERROR_has_message(900010));
    // The same registration again is harmless; an overlapping one is refused.
    EXPECT_EQ(ERROR_register_decoder_fn(900000, 10, ERROR_decode_in_table, kTestTable), 0);
    // 900005 to 900014 would share 900005 to 900009 with the block already held. The refusal must
    // leave the first registration decoding as before.
    EXPECT_EQ(ERROR_register_decoder_fn(900005, 10, ERROR_decode_in_table, kTestTable), ERROR_INVALID_ARGUMENT);
    EXPECT_STREQ(ERROR_decode(900003), "third");
}

TEST(HostErrors, StandardExceptionsConvertToSevereHostErrors) {
    std::runtime_error se("disk on fire");
    Vemo::Error::Exception e = Vemo::Error::Severe::Convert(se);
    EXPECT_EQ(e.askCode(), ERROR_STANDARD_EXCEPTION);
    EXPECT_EQ(e.askKind(), Vemo::Error::KIND_SEVERE);
    EXPECT_NE(e.askText().find("disk on fire"), std::string::npos);

    // A host exception passes through unchanged.
    Vemo::Error::Exception host("a", 2, 77, "seventy-seven");
    EXPECT_EQ(Vemo::Error::Severe::Convert(host).askCode(), 77);
}

TEST(HostErrors, CatchSitesAndRethrow) {
    try {
        try {
            ERROR_raise("inner", 1, 5, "x");
        } catch (Vemo::Error::Exception& e) {
            e.SetLocation("handler", 40);
            e.Rethrow();
        }
    } catch (Vemo::Error::Exception& e) {
        ASSERT_EQ(e.askCatchSites().size(), 1u);
        EXPECT_EQ(e.askCatchSites()[0].file, "handler");
        EXPECT_EQ(e.askCatchSites()[0].line, 40);
    }
}

TEST(HostErrors, OnlyUserAbortsAreReraised) {
    EXPECT_TRUE(ERROR_should_be_reraised(ERROR_USER_ABORTED, 0));
    EXPECT_FALSE(ERROR_should_be_reraised(3685053, 0));
    EXPECT_FALSE(ERROR_should_be_reraised(ERROR_STANDARD_EXCEPTION, Vemo::Error::KIND_SEVERE));
}

TEST(HostErrors, ReportWritesTheSystemLogAndAcknowledges) {
    Vemo::Error::ClearSystemLog();
    Vemo::Error::ClearReportedErrors();
    Vemo::Error::Exception e("src/y", 3, 70, "bad");
    ERROR_report(e);
    EXPECT_TRUE(e.isAcknowledged());
    ASSERT_EQ(Vemo::Error::AskReportedErrors().size(), 1u);
    EXPECT_EQ(Vemo::Error::AskReportedErrors()[0], "Error 70: bad (src/y:3)");
    ASSERT_EQ(Vemo::Error::AskSystemLog().size(), 1u);
}

TEST(HostErrors, SystemLogFormatsNumbersInTheCLocale) {
    Vemo::Error::ClearSystemLog();
    ERROR_lprintf("%.2f|%d\n", 1.5, 3);
    ASSERT_EQ(Vemo::Error::AskSystemLog().size(), 1u);
    EXPECT_EQ(Vemo::Error::AskSystemLog()[0], "1.50|3\n");
}

TEST(HostErrors, MessagesPutTheRightArticleBeforeANameOrKind) {
    const std::pair<const char*, const char*> cases[] = {
        {"enumeration", "an"}, {"integer", "an"}, {"Expression", "an"}, {"object", "an"},
        {"attribute definition", "an"}, {"unknown class", "an"}, {"unit", "a"},
        {"Part", "a"}, {"text", "a"}, {"B-curve", "a"}, {"", "a"}, {nullptr, "a"},
    };
    // The first letter alone does not settle the article: "unknown class" takes "an" but "unit"
    // takes "a". An empty or null name falls back to "a".
    for (const auto& [noun, article] : cases) EXPECT_STREQ(Vemo::IndefiniteArticle(noun), article) << (noun ? noun : "null");
}

TEST(HostDiagnostics, KeptPerObjectUntilCleared) {
    Vemo::Diagnostic::ClearAllDiagnostics();
    Vemo::Diagnostic::LogDiagnostic(7, 3685053, "No cutting side face found.", nullptr, 40, 0);
    Vemo::Diagnostic::LogDiagnostic(7, 12, "second", nullptr, 40, 1);
    auto d = Vemo::Diagnostic::AskDiagnostics(7);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].code, 3685053);
    EXPECT_EQ(d[1].type, 1);
    EXPECT_TRUE(Vemo::Diagnostic::AskDiagnostics(8).empty());
    Vemo::Diagnostic::ClearDiagnostics(7);
    EXPECT_TRUE(Vemo::Diagnostic::AskDiagnostics(7).empty());
}

TEST(HostListingWindow, CapturesLines) {
    Vemo::ListWin::Clear();
    BASE_LISTWIN_open_device_no_header();
    EXPECT_TRUE(BASE_LISTWIN_is_open());
    base_ListWin_AddLine("one");
    base_ListWin_AddLine("two");
    EXPECT_EQ(Vemo::ListWin::AskLines(), (std::vector<std::string>{"one", "two"}));
}

TEST(HostDebugTokens, RegistrationsKeptInOrderAndSwitchedByEnvironment) {
    Vemo::Debug::ClearRegistrations();
    RDEBUG_register_token("Ship_A");
    RDEBUG_register_token("Ship_B");
    RDEBUG_register_token("Ship_A");
    EXPECT_EQ(Vemo::Debug::AskRegistrations(), (std::vector<std::string>{"Ship_A", "Ship_B", "Ship_A"}));

    struct Case {
        const char* env;
        const char* token;
        bool on;
    } cases[] = {
        {"", "Ship_A", false},           {"Ship_A", "Ship_A", true},       {"Ship_B, Ship_A", "Ship_A", true},
        {"Ship_AB", "Ship_A", false},    {"all", "anything", true},        {"Ship_B", "Ship_A", false},
    };
    for (const Case& c : cases) {
        // The variable is overwritten before each query and the answer must follow, so it cannot
        // be read just once per process. The list splits at commas with blanks skipped and matches
        // whole tokens, so "Ship_AB" does not switch on Ship_A, while "all" covers even a token
        // that was not registered.
        setenv("KEELFORM_DEBUG", c.env, 1);
        EXPECT_EQ(RDEBUG_is_token_on(c.token), c.on) << "KEELFORM_DEBUG=\"" << c.env << "\" token " << c.token;
    }
    unsetenv("KEELFORM_DEBUG");
}

}  // namespace

namespace {

// The abort state is the process's; every case leaves it unlocked and clear.
struct AbortStateGuard {
    ~AbortStateGuard() {
        // The lock level goes to 0 first because ABORT_check raises nothing while locked. A
        // request still pending is then used up by the raise, which is swallowed here since an
        // exception leaving a destructor would end the program.
        ABORT_reset_lock_level(0);
        try {
            ABORT_check("guard", 0);
        } catch (Vemo::Error::Exception&) {
        }
    }
};

// Gives the code ABORT_check raises, or 0 when it returns normally. A raise also uses up the
// pending request, so two calls in a row can differ.
int CheckCode() {
    try {
        ABORT_check("op", 7);
    } catch (Vemo::Error::Exception& e) {
        return e.askCode();
    }
    return 0;
}

TEST(HostAbort, ARequestWaitsWhileLockedAndIsRaisedOnceUnlocked) {
    AbortStateGuard guard;
    EXPECT_EQ(CheckCode(), 0) << "nothing requested";
    ABORT_lock();
    ABORT_lock();
    EXPECT_EQ(ABORT_ask_lock_level(), 2);
    ABORT_request();
    EXPECT_EQ(CheckCode(), 0);
    ABORT_unlock();
    EXPECT_EQ(CheckCode(), 0) << "still locked once";
    EXPECT_TRUE(ABORT_is_requested());
    ABORT_unlock();
    EXPECT_EQ(CheckCode(), ERROR_USER_ABORTED);
    EXPECT_FALSE(ABORT_is_requested()) << "the raise uses the request up";
    EXPECT_EQ(CheckCode(), 0);
}

TEST(HostAbort, ResetLetsAnOperationBeAbortableUnderItsCallersLockAndSetsTheLevelBack) {
    AbortStateGuard guard;
    ABORT_lock();
    ABORT_request();
    // The caller's level, 1 here, is kept so that it can be set back after the check. Otherwise
    // the ABORT_unlock at the end would start from 0 and be refused.
    const int kept = ABORT_ask_lock_level();
    ABORT_reset_lock_level(0);
    EXPECT_EQ(CheckCode(), ERROR_USER_ABORTED);
    ABORT_reset_lock_level(kept);
    EXPECT_EQ(ABORT_ask_lock_level(), 1);
    ABORT_unlock();
    EXPECT_EQ(ABORT_ask_lock_level(), 0);
}

TEST(HostAbort, BadLevelsAreRefusedAndLeaveTheLevel) {
    AbortStateGuard guard;
    ABORT_lock();
    try {
        ABORT_reset_lock_level(-1);
        FAIL() << "a negative level was taken";
    } catch (Vemo::Error::Exception& e) {
        EXPECT_EQ(e.askCode(), ERROR_INVALID_ARGUMENT);
    }
    EXPECT_EQ(ABORT_ask_lock_level(), 1);
    ABORT_unlock();
    try {
        // The level is already 0, and the refused unlock has to leave it there instead of taking
        // it to -1.
        ABORT_unlock();
        FAIL() << "an unlock below 0 was taken";
    } catch (Vemo::Error::Exception& e) {
        EXPECT_EQ(e.askCode(), ERROR_INTERNAL);
    }
    EXPECT_EQ(ABORT_ask_lock_level(), 0);
}

}  // namespace
