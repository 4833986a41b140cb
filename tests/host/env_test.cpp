#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <fstream>
#include <string>

#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/sm.h"

namespace {

// Points KEELFORM_DEFAULTS at a file with the given content for one test.
class DefaultsFile : public ::testing::Test {
protected:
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

std::string readString(const char* key) {
    char* s = PMAN_ask_string(key);
    std::string v = s;
    SM_free(s);
    return v;
}

TEST_F(DefaultsFile, ReadsKeysValuesAndComments) {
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

TEST_F(DefaultsFile, FileOverridesBuiltInDefaults) {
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

TEST_F(DefaultsFile, MissingFileRaisesNamingIt) {
    setenv("KEELFORM_DEFAULTS", "/nonexistent/keelform.defaults", 1);
    PMAN_reset();
    try {
        PMAN_ask_int("PMAN_Part_Units");
        FAIL();
    } catch (Vemo::Error::Exception& e) {
        EXPECT_EQ(e.askCode(), ERROR_FILE_NOT_FOUND);
        EXPECT_NE(e.askText().find("/nonexistent/keelform.defaults"), std::string::npos);
    }
}

TEST_F(DefaultsFile, ValuesOfTheWrongKindRaise) {
    Use("PMAN_Word = abc\nPMAN_Real = 1.5\nPMAN_Big = 99999999999\nPMAN_Nan = nan\n");
    EXPECT_THROW(PMAN_ask_int("PMAN_Word"), Vemo::Error::Exception);
    EXPECT_THROW(PMAN_ask_int("PMAN_Real"), Vemo::Error::Exception);
    EXPECT_THROW(PMAN_ask_int("PMAN_Big"), Vemo::Error::Exception);
    EXPECT_THROW(PMAN_ask_real("PMAN_Word"), Vemo::Error::Exception);
    EXPECT_THROW(PMAN_ask_logical("PMAN_Real"), Vemo::Error::Exception);
    EXPECT_TRUE(std::isnan(PMAN_ask_real("PMAN_Nan")));
}

TEST(Environment, TranslatesVariables) {
    setenv("KEELFORM_TEST_VAR", "/some/where", 1);
    EXPECT_STREQ(ENV_translate_variable("KEELFORM_TEST_VAR"), "/some/where");
    unsetenv("KEELFORM_TEST_VAR");
    EXPECT_EQ(ENV_translate_variable("KEELFORM_TEST_VAR"), nullptr);
}

}  // namespace
