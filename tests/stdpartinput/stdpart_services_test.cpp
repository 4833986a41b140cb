// Host services the standard parts reach by name: the ship user interface's
// information function and new part numbers of product-data management.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/stdparts/Ship_StandardPartSpreadsheetData.h"
#include "ship/no/ind/stdparts/Ship_StdPartShowInformation.h"
#include "ship/no/ind/stdparts/Ship_StdPartUtils.h"
#include "stdpart_fixture.h"
#include "vemo/env.h"
#include "vemo/nat.h"
#include "vemo/part.h"
#include "vemo/error.h"
#include "vemo/pdi.h"
#include "vemo/pdm.h"
#include "vemo/sm.h"
#include "vemo/ui_library.h"

using namespace Vemo;
using namespace Vemo::Ship;

namespace {

// Missing libraries and functions answer null and stay missing; the stub
// library is found in the folder the host is told of, its function once.
TEST(StdPartServices, TheShipUserInterfaceIsFoundByName) {
    // The value is a colon-separated list of folders. The first one does not exist, so the lookup
    // has to go on to the second to find the stub.
    setenv("KEELFORM_UI_LIBRARY_PATH", "/nonexistent:" SHIP_UI_STUB_DIR, 1);
    EXPECT_EQ(UI_ask_library_function("libno_such_ship_ui.so", kShipUiShowInformation), nullptr);
    EXPECT_EQ(UI_ask_library_function(kShipUiLibrary, "UICOMPSHIP_no_such_function"), nullptr);
    EXPECT_EQ(UI_ask_library_function(nullptr, kShipUiShowInformation), nullptr);
    void* show = UI_ask_library_function(kShipUiLibrary, kShipUiShowInformation);
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(UI_ask_library_function(kShipUiLibrary, kShipUiShowInformation), show);

    // True means the text was passed on. The null text in between is refused and must leave no
    // entry in the stub's list, which is compared below.
    EXPECT_TRUE(StdPartShowInformation("Standard part framework is triggered to update part."));
    EXPECT_FALSE(StdPartShowInformation(nullptr));
    EXPECT_TRUE(StdPartShowInformation("again"));
    // Opening a library file that is already loaded yields the same instance, so this handle
    // reaches the very list the calls above filled. The dlclose below gives back only this
    // reference.
    void* stub = dlopen(SHIP_UI_STUB_DIR "/libkeelform_ship_ui.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(stub, nullptr);
    typedef const std::vector<std::string>* (*Shown)();
    auto shown = reinterpret_cast<Shown>(dlsym(stub, "ship_ui_stub_shown"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(*shown(), (std::vector<std::string>{"Standard part framework is triggered to update part.", "again"}));
    dlclose(stub);
    unsetenv("KEELFORM_UI_LIBRARY_PATH");
}

// Without a store folder the request is refused. With a fresh one, each item type counts on its
// own from 000001.
TEST(StdPartServices, NewPartNumbersByItemType) {
    char* number = nullptr;
    unsetenv("KEELFORM_PDM_DIR");
    EXPECT_EQ(PDI_ask_new_part_number("", "", &number), PDM_ERR_NOT_ACTIVE);
    EXPECT_EQ(number, nullptr);

    // The process id keeps parallel runs apart. Clearing the folder first matters because the
    // expected numbers start at 000001 and would be off with counters left in the store.
    const std::string store = ::testing::TempDir() + "/pdi_store_" + std::to_string(getpid());
    std::filesystem::remove_all(store);
    std::filesystem::create_directories(store);
    setenv("KEELFORM_PDM_DIR", store.c_str(), 1);
    std::string type;
    // The default type is asked for, not written down, so the expected numbers follow whatever the
    // host uses.
    ASSERT_EQ(ZANMGR_ask_default_part_type(&type), 0);
    struct Case {
        const char* type;
        const char* name;
        int code;
        std::string number;
    };
    // The cases share one store, so their order counts. The default type gets 000001, null
    // arguments count as empty ones and get 000002, Valve starts its own 000001, and the default
    // goes on to 000003. A refused case expects no number.
    const Case cases[] = {
        {"", "", 0, type + "000001"},      {nullptr, nullptr, 0, type + "000002"}, {"Valve", "", 0, "Valve000001"},
        {"", "", 0, type + "000003"},      {"", "named", ERROR_INVALID_ARGUMENT, ""},
        {"Va/lve", "", PDM_ERR_BAD_NAME, ""},
    };
    for (const Case& c : cases) {
        // Without this reset a refused case would still see the pointer freed in the turn before.
        number = nullptr;
        EXPECT_EQ(PDI_ask_new_part_number(c.type, c.name, &number), c.code) << c.number;
        EXPECT_EQ(number ? std::string(number) : std::string(), c.number);
        // The caller owns the number and frees it; after a refused case this is a null pointer.
        SM_free(number);
    }
    EXPECT_EQ(PDI_ask_new_part_number("", "", nullptr), ERROR_NULL_PTR);
    unsetenv("KEELFORM_PDM_DIR");
    std::filesystem::remove_all(store);
}

// The registration's messages go through the host's translation before
// they are filled: an installed translation is what the user reads.
TEST(StdPartServices, RegistrationMessagesAreTranslated) {
    KEELFORM_init_zanqkun();
    const std::string folder = StdPartFx::ScratchFolder("translated");
    const std::string workbook = StdPartFx::WriteRegistrationWorkbook(folder);
    const std::string noConfig = StdPartFx::WriteWorkbookWithoutConfigColumn(folder);
    PMAN_set_builtin("PMAN_Ship_StandardPartFramework_Registration_retrieveFrom", "0");
    PART_create_part(folder + "/work.prt", PART_UNITS_METRIC);
    EXPECT_STREQ(nat110("Cannot open file %s."), "Cannot open file %s.");
    EXPECT_EQ(nat110(nullptr), nullptr);
    // The key is the whole unfilled message. The replacement keeps its %s, so ship 300 gives "Kein
    // Eintrag fuer Schiff 300."
    NAT_set_translation("Cannot find registration record for Ship_No=%s.", "Kein Eintrag fuer Schiff %s.");
    NAT_set_translation("Field %s is not defined in registration spreadsheet.", "Spalte %s fehlt.");
    struct Case {
        std::string workbook;
        const char* ship;
        std::string text;
    };
    // Ship 300 has no record in the complete workbook, while ship 100 meets a workbook lacking the
    // CONFIG_ATTR_1 column.
    const Case cases[] = {{workbook, "300", "Kein Eintrag fuer Schiff 300."},
                          {noConfig, "100", "Spalte CONFIG_ATTR_1 fehlt."}};
    for (const Case& c : cases) {
        PMAN_set_builtin("PMAN_Ship_StandardPartFramework_Registration_WIN", c.workbook.c_str());
        UString ship(c.ship);
        std::string text;
        try {
            // The read is expected to throw. Should it return, the record is freed, the text stays
            // empty and the search below fails.
            delete SHIP_STDPART_UTILS_ReadStdPartRegistrationData(&ship);
        } catch (Vemo::Error::Exception& e) {
            text = e.askText();
        }
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
    }
    // Translations are not tied to this test, so both are taken back, one with null and one with
    // an empty text. The check below shows that the empty text restores the original message.
    NAT_set_translation("Cannot find registration record for Ship_No=%s.", nullptr);
    NAT_set_translation("Field %s is not defined in registration spreadsheet.", "");
    EXPECT_STREQ(nat110("Field %s is not defined in registration spreadsheet."),
                 "Field %s is not defined in registration spreadsheet.");
    PMAN_set_builtin("PMAN_Ship_StandardPartFramework_Registration_WIN", "");
    PART_close_all();
    std::filesystem::remove_all(folder);
}

}  // namespace
