/*
 * Checks how keys are read from the defaults file, how start-up refuses wrong settings, and how
 * environment variables are translated. The file tests write a file, point KEELFORM_DEFAULTS at it
 * and then ask for values or run the settings check. The environment, the values already read and
 * the system log belong to the whole process and outlive a test, so the fixtures unset their
 * variables and reset the defaults in TearDown. Refusal tests with a catch block look at both the
 * error code and a text naming the culprit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "vemo/debug.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/sm.h"

namespace {

// Points KEELFORM_DEFAULTS at a file with the given content for one test.
class DefaultsFile : public ::testing::Test {
protected:
    // Writes the file, then points the variable at it, then resets, so that the next PMAN call
    // reads the new content instead of values kept from before. A test may call it again; the file
    // is then written anew.
    void Use(const std::string& content) {
        m_path = ::testing::TempDir() + "keelform_defaults_" + std::to_string(getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
        std::ofstream(m_path) << content;
        setenv("KEELFORM_DEFAULTS", m_path.c_str(), 1);
        PMAN_reset();
    }
    void TearDown() override {
        unsetenv("KEELFORM_DEFAULTS");
        PMAN_reset();
        if (!m_path.empty()) std::remove(m_path.c_str());
    }
    std::string m_path;
};

// Copies the string before freeing it: PMAN_ask_string hands over memory that the caller releases
// with SM_free.
std::string readString(const char* key) {
    char* s = PMAN_ask_string(key);
    std::string v = s;
    SM_free(s);
    return v;
}

TEST_F(DefaultsFile, ReadsKeysValuesAndComments) {
    // Blanks around key and value are dropped, but those inside a value stay, as in "Deck 1". A
    // key with nothing after the = has an empty value and is not unknown.
    Use("# a comment\n"
        "\n"
        "PMAN_Ship_Color = 12\n"
        "  PMAN_Ship_Height=2.5  \n"
        "PMAN_Ship_Name = Deck 1\n"
        "PMAN_Ship_Empty =\n"
        "PMAN_Ship_On = Yes\n"
        "PMAN_Ship_Off = 0\n");
    EXPECT_EQ(PMAN_ask_int("PMAN_Ship_Color"), 12);
    EXPECT_DOUBLE_EQ(PMAN_ask_real("PMAN_Ship_Height"), 2.5);
    EXPECT_EQ(readString("PMAN_Ship_Name"), "Deck 1");
    EXPECT_EQ(readString("PMAN_Ship_Empty"), "");
    EXPECT_TRUE(PMAN_ask_logical("PMAN_Ship_On"));
    EXPECT_FALSE(PMAN_ask_logical("PMAN_Ship_Off"));
}

TEST_F(DefaultsFile, AByteOrderMarkIsNoPartOfTheFirstKey) {
    // The three bytes are the UTF-8 byte order mark. Were they kept, the first key would differ
    // from PMAN_Ship_Color and asking for it would raise.
    Use("\xEF\xBB\xBFPMAN_Ship_Color = 12\nPMAN_Ship_Name = Deck 1\n");
    EXPECT_EQ(PMAN_ask_int("PMAN_Ship_Color"), 12);
    EXPECT_EQ(readString("PMAN_Ship_Name"), "Deck 1");
}

TEST_F(DefaultsFile, FileOverridesBuiltInDefaults) {
    // Built-in values are set before Use, so its reset must leave them; where both define a key
    // the file's value wins, here 2 over 1.
    PMAN_set_builtin("PMAN_Test_Builtin", "1");
    PMAN_set_builtin("PMAN_Test_Overridden", "1");
    Use("PMAN_Test_Overridden = 2\n");
    EXPECT_EQ(PMAN_ask_int("PMAN_Test_Builtin"), 1);
    EXPECT_EQ(PMAN_ask_int("PMAN_Test_Overridden"), 2);
}

TEST_F(DefaultsFile, UnknownKeyRaisesNamingTheKey) {
    Use("PMAN_Known = 1\n");
    try {
        PMAN_ask_int("PMAN_Not_There");
        FAIL();
    } catch (Vemo::Error::Exception& e) {
        EXPECT_EQ(e.askCode(), ERROR_PMAN_UNKNOWN_KEY);
        EXPECT_NE(e.askText().find("PMAN_Not_There"), std::string::npos);
    }
}

TEST_F(DefaultsFile, MalformedLineRaisesNamingFileAndLine) {
    for (const char* bad : {"just words\n", "= value\n", "two words = x\n"}) {
        // The bad line comes third, after a good key and a comment, so comments must count towards
        // the number in ":3:". The key asked for is itself well formed, which shows that one bad
        // line refuses the whole file.
        Use(std::string("PMAN_Good = 1\n# fine\n") + bad);
        try {
            PMAN_ask_int("PMAN_Good");
            FAIL() << bad;
        } catch (Vemo::Error::Exception& e) {
            EXPECT_EQ(e.askCode(), ERROR_PMAN_MALFORMED_FILE) << bad;
            EXPECT_NE(e.askText().find(m_path + ":3:"), std::string::npos) << e.askText();
        }
    }
}

// Start-up refuses a wrong setting, naming it, before anything reads it.
class Settings : public ::testing::Test {
public:
    void SetUp() override {
        m_dir = ::testing::TempDir() + "keelform_settings_" + std::to_string(getpid());
        mkdir(m_dir.c_str(), 0700);
    }
    void TearDown() override {
        for (const char* v : {"KEELFORM_DEFAULTS", "KEELFORM_SYSLOG", "KEELFORM_CHECK_LEVEL"}) unsetenv(v);
        PMAN_reset();
        // Reopens the log now that the variable is gone; otherwise a log sent elsewhere by one
        // test would stay in use for the next.
        ERROR_open_system_log();
        std::remove((m_dir + "/defaults.txt").c_str());
        std::remove((m_dir + "/unreadable.txt").c_str());
        // rmdir removes only an empty folder, so the files go first.
        rmdir(m_dir.c_str());
    }
    std::string file(const char* name, const std::string& content, mode_t mode = 0600) {
        std::string path = m_dir + "/" + name;
        std::ofstream(path) << content;
        // Set after writing, so that a file with mode 0 still gets its content.
        chmod(path.c_str(), mode);
        return path;
    }
    std::string m_dir;
};

TEST_F(Settings, AWrongSettingStopsStartUpNamingIt) {
    struct Case {
        const char* what;
        const char* variable;
        // Functions and not plain strings, because some paths depend on the fixture's folder. The
        // fixture's members are public, since a test's code may not reach protected ones through a
        // Settings reference.
        std::function<std::string(Settings&)> value;
        int code;
        std::function<std::string(Settings&)> named;  // a text the message must hold
    };
    // Wraps a fixed text as such a function; the inner lambda keeps a copy, since the argument may
    // be gone when it is called.
    auto same = [](const std::string& s) { return [s](Settings&) { return s; }; };
    const Case cases[] = {
        {"missing defaults file", "KEELFORM_DEFAULTS", same("/nonexistent/keelform.defaults"), ERROR_FILE_NOT_FOUND,
         same("KEELFORM_DEFAULTS: the customer defaults file /nonexistent/keelform.defaults")},
        {"defaults file is a folder", "KEELFORM_DEFAULTS", [](Settings& s) { return s.m_dir; }, ERROR_BAD_SETTING,
         same("not a regular file")},
        {"line without =", "KEELFORM_DEFAULTS",
         [](Settings& s) { return s.file("defaults.txt", "PMAN_A = 1\njust words\n"); }, ERROR_PMAN_MALFORMED_FILE,
         [](Settings& s) { return s.m_dir + "/defaults.txt:2:"; }},
        {"empty key", "KEELFORM_DEFAULTS",
         [](Settings& s) { return s.file("defaults.txt", "# c\n\n = 1\n"); }, ERROR_PMAN_MALFORMED_FILE,
         [](Settings& s) { return s.m_dir + "/defaults.txt:3:"; }},
        {"system log in a missing folder", "KEELFORM_SYSLOG", same("/nonexistent/dir/sys.log"), ERROR_BAD_SETTING,
         same("KEELFORM_SYSLOG: the system log /nonexistent/dir/sys.log cannot be opened")},
        {"system log is a folder", "KEELFORM_SYSLOG", [](Settings& s) { return s.m_dir; }, ERROR_BAD_SETTING,
         same("KEELFORM_SYSLOG")},
        {"check level a word", "KEELFORM_CHECK_LEVEL", same("abc"), ERROR_BAD_SETTING, same("KEELFORM_CHECK_LEVEL")},
        {"check level negative", "KEELFORM_CHECK_LEVEL", same("-1"), ERROR_BAD_SETTING, same("\"-1\"")},
        {"check level too large", "KEELFORM_CHECK_LEVEL", same("10"), ERROR_BAD_SETTING, same("\"10\"")},
        {"check level with a tail", "KEELFORM_CHECK_LEVEL", same("1x"), ERROR_BAD_SETTING, same("\"1x\"")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One variable is set at a time and unset at the end of the turn, so that a case cannot
        // fail because of the one before. ADD_FAILURE lets the loop go on to the other cases,
        // where FAIL would leave the test.
        setenv(c.variable, c.value(*this).c_str(), 1);
        try {
            ENV_check_settings();
            ADD_FAILURE() << "accepted";
        } catch (Vemo::Error::Exception& e) {
            EXPECT_EQ(e.askCode(), c.code);
            EXPECT_NE(e.askText().find(c.named(*this)), std::string::npos) << e.askText();
        }
        unsetenv(c.variable);
    }
}

TEST_F(Settings, AnUnreadableDefaultsFileIsRefused) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
    setenv("KEELFORM_DEFAULTS", file("unreadable.txt", "PMAN_A = 1\n", 0).c_str(), 1);
    try {
        ENV_check_settings();
        FAIL() << "accepted";
    } catch (Vemo::Error::Exception& e) {
        EXPECT_EQ(e.askCode(), ERROR_BAD_SETTING);
        EXPECT_NE(e.askText().find("cannot be read"), std::string::npos) << e.askText();
    }
}

TEST_F(Settings, GoodSettingsAreTakenAndTheFileIsReadAtOnce) {
    std::string path = file("defaults.txt", "PMAN_Settings_Probe = 7\n");
    setenv("KEELFORM_DEFAULTS", path.c_str(), 1);
    setenv("KEELFORM_CHECK_LEVEL", "2", 1);
    ENV_check_settings();
    std::remove(path.c_str());  // read at start-up: the value stays known
    EXPECT_EQ(PMAN_ask_int("PMAN_Settings_Probe"), 7);
    EXPECT_EQ(RDEBUG_ask_check_level(), 2);
}

TEST_F(Settings, ADashSendsTheSystemLogToStandardError) {
    setenv("KEELFORM_SYSLOG", "-", 1);
    ENV_check_settings();
    ::testing::internal::CaptureStderr();
    // Capture starts after the check, so anything the check itself wrote stays out of the compared
    // text.
    ERROR_lprintf("settings probe %d\n", 42);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "settings probe 42\n");
}

TEST_F(DefaultsFile, ValuesOfTheWrongKindRaise) {
    // 1.5 is refused as an int rather than cut to 1, and 99999999999 does not fit a 32-bit int.
    // The text nan, though, is taken as a real.
    Use("PMAN_Word = abc\nPMAN_Real = 1.5\nPMAN_Big = 99999999999\nPMAN_Nan = nan\n");
    EXPECT_THROW(PMAN_ask_int("PMAN_Word"), Vemo::Error::Exception);
    EXPECT_THROW(PMAN_ask_int("PMAN_Real"), Vemo::Error::Exception);
    EXPECT_THROW(PMAN_ask_int("PMAN_Big"), Vemo::Error::Exception);
    EXPECT_THROW(PMAN_ask_real("PMAN_Word"), Vemo::Error::Exception);
    EXPECT_THROW(PMAN_ask_logical("PMAN_Real"), Vemo::Error::Exception);
    EXPECT_TRUE(std::isnan(PMAN_ask_real("PMAN_Nan")));
}

// Takes over what PMAN_ask_string_list hands out: the items are freed one by one, then the array.
// An empty list comes as a count of 0 and a null array, so the loop does not run.
std::vector<std::string> readList(const char* key) {
    int n = 0;
    char** items = nullptr;
    PMAN_ask_string_list(key, &n, &items);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(items[i]);
        SM_free(items[i]);
    }
    SM_free(items);
    return out;
}

TEST_F(DefaultsFile, AListValueGivesItsItemsInOrderWithoutBlanksOrEmptyItems) {
    // Items are split at semicolons and trimmed: ";A;; B ;" has five pieces, three of them empty,
    // so A and B remain.
    Use("PMAN_List_Three = WEB; FLANGE ;Deck plate\n"
        "PMAN_List_One = PLATE\n"
        "PMAN_List_Gaps = ;A;; B ;\n"
        "PMAN_List_Empty =\n"
        "PMAN_List_Blanks = ; ;\n");
    const struct {
        const char* key;
        std::vector<std::string> items;
    } cases[] = {
        {"PMAN_List_Three", {"WEB", "FLANGE", "Deck plate"}},
        {"PMAN_List_One", {"PLATE"}},
        {"PMAN_List_Gaps", {"A", "B"}},
        {"PMAN_List_Empty", {}},
        {"PMAN_List_Blanks", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(readList(c.key), c.items) << c.key;
    // Both outputs start with junk, 7 and a non-null pointer, so the test sees that the call
    // writes them even for an empty list.
    int n = 7;
    char** items = reinterpret_cast<char**>(&n);
    PMAN_ask_string_list("PMAN_List_Empty", &n, &items);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(items, nullptr);
    EXPECT_THROW(readList("PMAN_List_Unknown"), Vemo::Error::Exception);
}

TEST(Environment, TranslatesVariables) {
    setenv("KEELFORM_TEST_VAR", "/some/where", 1);
    EXPECT_STREQ(ENV_translate_variable("KEELFORM_TEST_VAR"), "/some/where");
    // An unset variable gives null, not an empty string, so callers can tell the two apart.
    unsetenv("KEELFORM_TEST_VAR");
    EXPECT_EQ(ENV_translate_variable("KEELFORM_TEST_VAR"), nullptr);
}

}  // namespace
