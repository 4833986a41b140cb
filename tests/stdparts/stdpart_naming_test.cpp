// Names of new standard parts: the deck number from the ship's system name
// and the first free name of the library folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ship/no/ind/Ship_Context_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ModuleRoot_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/stdparts/Ship_StdPartUtils.h"
#include "stdpart_fixture.h"
#include "vemo/error.h"
#include "vemo/part.h"
#include "vemo/sm.h"

using namespace Vemo;
using namespace Vemo::Ship;

namespace {

std::string TakeName(char* text) {
    std::string s = text ? text : "<null>";
    SM_free(text);
    return s;
}

int NamingCodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (Error::Exception& e) {
        return e.askCode();
    }
    return 0;
}

TEST(StdPartNaming, DeckNumbersFromTheSystemName) {
    KEELFORM_init_zanqkun();
    Context* context = static_cast<ModuleRoot*>(Part::AskShipModuleRoot())->GetShipContext();
    const UString saved = context->GetSystemName();
    context->SetSystemName(UString("S100_D3"));
    struct Case {
        const char *prefix, *deck;
    };
    const Case cases[] = {{"s100", "D3"}, {"S100_D3", ""}, {"X", "S100_D3"}, {"S100_", "D3"}};
    for (const Case& c : cases) {
        UString deck("before");
        SHIP_STDPART_UTILS_read_deck_no(UString(c.prefix), deck);
        EXPECT_EQ(deck.str(), c.deck) << c.prefix;
    }
    context->SetSystemName(saved);
}

// Numbers whose files exist, in any extension or case, or whose part is
// loaded, are passed over; the folder is all the naming looks at.
TEST(StdPartNaming, TheFirstFreeNumberOfTheFolder) {
    const std::string folder = StdPartFx::ScratchFolder("naming");
    std::ofstream(folder + "/S100_D3_PL121.prt") << "x";
    std::ofstream(folder + "/s100_d3_pl122.PRT") << "x";
    PART_part* loaded = PART_create_part((folder + "/S100_D3_PL123.prt").c_str(), PART_UNITS_METRIC);
    ASSERT_NE(loaded, nullptr);  // loaded, never saved: no file
    char* name = nullptr;
    SHIP_STDPART_UTILS_generate_std_part_name(folder.c_str(), "S100", "D3", "PL12", true, &name);
    EXPECT_EQ(TakeName(name), folder + "/S100_D3_PL124.prt");
    SHIP_STDPART_UTILS_generate_std_part_name(folder.c_str(), "S100", "D3", "PL12", false, &name);
    EXPECT_EQ(TakeName(name), "PL124");
    SHIP_STDPART_UTILS_generate_std_part_name(folder.c_str(), "S100", "D4", "PL12", false, &name);
    EXPECT_EQ(TakeName(name), "PL121");
    PART_close_all();
    std::filesystem::remove_all(folder);
}

// A name that would leave the folder or carry control characters is
// refused before anything is named.
TEST(StdPartNaming, NamesThatLeaveTheFolderAreRefused) {
    const std::string folder = StdPartFx::ScratchFolder("naming_bad");
    struct Case {
        const char *ship, *deck, *plate;
    };
    const Case cases[] = {{"S100", "D3", "../PL12"}, {"S100", "D3/x", "PL12"}, {"S1\\00", "D3", "PL12"},
                          {"S100", "D3", "PL\t12"},  {"..", "D3", "PL12"}};
    for (const Case& c : cases) {
        char* name = nullptr;
        EXPECT_EQ(NamingCodeOf([&] { SHIP_STDPART_UTILS_generate_std_part_name(folder.c_str(), c.ship, c.deck, c.plate,
                                                                          true, &name); }),
                  3685273)
            << c.ship << "/" << c.deck << "/" << c.plate;
        EXPECT_EQ(name, nullptr);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
