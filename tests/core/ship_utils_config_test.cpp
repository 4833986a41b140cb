// The configuration reader: the key is a line's first word, the value its
// second; files are found only inside the configuration folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_utils_config.h"
#include "ship_fixture.h"
#include "vemo/error.h"
#include "vemo/sm.h"

namespace {

std::string read(const char* file, const char* key) {
    char* v = SHIP_UTILS_get_value_from_file(file, key);
    EXPECT_NE(v, nullptr);
    std::string s = v ? v : "";
    SM_free(v);
    return s;
}

TEST(ShipConfigReader, TheKeyMustBeTheFirstWordOfTheLine) {
    ShipFx::WriteManufacturingConfig(
        "# COMPONENT_TYPE is written first by the exporter\n"
        "COMPONENT_TYPES wrong_longer_key\n"
        "SHEET_NAME COMPONENT_TYPE\n"
        "\n"
        "   COMPONENT_TYPE\tPLATE extra words\n"
        "COMPONENT_TYPE second_line_loses\n"
        "FLAT_SOLID_LAYER 241\r\n"
        "PLYKON_LAYER\n"
        "COMPONENT_MASS   \n"
        "PLANAR_FORM " + std::string(120, 'x') + "\n"
        "CURVED_FORM " + std::string(98, 'x') + "é\n"
        "COMPONENT_LENGTH L\xE4nge\n"
        "COMPONENT_WIDTH Br\xC3\xA4ite\n");
    struct Case {
        const char* key;
        std::string value;
    } cases[] = {
        {"COMPONENT_TYPE", "PLATE"},  // not the comment, the longer key or the value that holds it
        {"COMPONENT_TYPES", "wrong_longer_key"},
        {"FLAT_SOLID_LAYER", "241"},  // a carriage return ends the word
        {"PLYKON_LAYER", ""},         // one word: no value
        {"COMPONENT_MASS", ""},
        {"COMPONENT_AREA", ""},       // no such line
        {"#", "COMPONENT_TYPE"},      // a comment line is a line like any other for its own first word
        {"", ""},
        {"PLANAR_FORM", std::string(99, 'x')},
        {"CURVED_FORM", std::string(98, 'x')},  // not a half character
        {"COMPONENT_LENGTH", "L\xC3\xA4nge"},   // a Latin-1 file is read as Latin-1
        {"COMPONENT_WIDTH", "Br\xC3\xA4ite"},   // UTF-8 as it is
    };
    for (const Case& c : cases)
        EXPECT_EQ(read("rarevire_manufacturing_config.dat", c.key), c.value) << "key \"" << c.key << "\"";
}

TEST(ShipConfigReader, NamesThatLeaveTheFolderAreRefusedAndMissingFilesGiveNothing) {
    ShipFx::WriteManufacturingConfig("COMPONENT_TYPE PLATE\n");
    // A file outside the folder that a careless name would reach.
    ShipFx::WriteFile(ShipFx::ConfigFolder() + "_outside.dat", "COMPONENT_TYPE OUTSIDE\n");
    ShipFx::WriteFile(ShipFx::ConfigFolder() + "/rules/rule_values.dat", "COMPONENT_TYPE NESTED\n");
    std::string outsideAbsolute = ShipFx::ConfigFolder() + "_outside.dat";
    std::string leaf = outsideAbsolute.substr(outsideAbsolute.find_last_of('/') + 1);
    std::string upAndOut = "../" + leaf;
    std::string hidden = "rules/../../" + leaf;
    // Links inside the folder that lead out of it, to the file or to its folder.
    std::remove((ShipFx::ConfigFolder() + "/linked_out.dat").c_str());
    std::remove((ShipFx::ConfigFolder() + "/linked_folder").c_str());
    ASSERT_EQ(symlink(outsideAbsolute.c_str(), (ShipFx::ConfigFolder() + "/linked_out.dat").c_str()), 0);
    const std::string parent = ShipFx::ConfigFolder().substr(0, ShipFx::ConfigFolder().find_last_of('/'));
    ASSERT_EQ(symlink(parent.c_str(), (ShipFx::ConfigFolder() + "/linked_folder").c_str()), 0);
    // A link that stays inside is followed.
    std::remove((ShipFx::ConfigFolder() + "/linked_in.dat").c_str());
    ASSERT_EQ(symlink("rules/rule_values.dat", (ShipFx::ConfigFolder() + "/linked_in.dat").c_str()), 0);
    Vemo::Error::ClearSystemLog();
    struct Case {
        std::string file;
        const char* value;
    } cases[] = {
        {"rarevire_manufacturing_config.dat", "PLATE"},
        {"rules/rule_values.dat", "NESTED"},
        {"./rarevire_manufacturing_config.dat", "PLATE"},
        {outsideAbsolute, ""},
        {upAndOut, ""},
        {hidden, ""},
        {"no_such_file.dat", ""},
        {"", ""},
        {"linked_out.dat", ""},
        {"linked_folder/" + leaf, ""},
        {"linked_in.dat", "NESTED"},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.file.c_str(), "COMPONENT_TYPE"), c.value) << c.file;
    int refusals = 0;
    for (const std::string& line : Vemo::Error::AskSystemLog())
        if (line.find("leaves the configuration folder") != std::string::npos) ++refusals;
    EXPECT_EQ(refusals, 5);
    char* none = SHIP_UTILS_get_value_from_file(nullptr, "COMPONENT_TYPE");
    EXPECT_STREQ(none, "");
    SM_free(none);
}

TEST(ShipConfigReader, ManufacturingMaterialsAreTheValuesOfLinesThatStartWithTheKeyUpperCased) {
    struct Case {
        const char* what;
        const char* file;  // null: no file
        std::vector<std::string> materials;
    } cases[] = {
        {"two lines in file order", "MANUFACTURING_MATERIAL s235\nMANUFACTURING_MATERIAL\tah36 grade b\n",
         {"", "S235", "AH36 GRADE B"}},
        {"a blank value adds nothing", "MANUFACTURING_MATERIAL   \nMANUFACTURING_MATERIAL\n", {""}},
        {"the key inside a line or a longer word",
         "# MANUFACTURING_MATERIAL old\nOLD_MANUFACTURING_MATERIAL x\nMANUFACTURING_MATERIALS y\n", {""}},
        {"letters beyond ASCII", "MANUFACTURING_MATERIAL stål é\n", {"", "STÅL É"}},
        {"no key", "COMPONENT_TYPE PLATE\n", {""}},
        {"no file", nullptr, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.file)
            ShipFx::WriteManufacturingConfig(c.file);
        else
            std::remove((ShipFx::ConfigFolder() + "/rarevire_manufacturing_config.dat").c_str());
        EXPECT_EQ(SHIP_UTILS_ask_manufacturing_materials(), c.materials);
    }
}

// Every reader of the flat solids' layer (plate preparation, the cutting
// output, marking lines, the body filters) reads one value from the key: a
// value that is no user layer is the layer preparation puts them on.
TEST(ShipConfigReader, TheFlatSolidLayerIsOneValueForEveryReader) {
    const struct {
        const char* line;
        int layer;
    } cases[] = {
        {"", 0}, {"FLAT_SOLID_LAYER 7\n", 7}, {"FLAT_SOLID_LAYER 256\n", 256}, {"FLAT_SOLID_LAYER 6a\n", 61},
        {"FLAT_SOLID_LAYER 0\n", 61}, {"FLAT_SOLID_LAYER 257\n", 61}, {"FLAT_SOLID_LAYER -5\n", 61},
        {"FLAT_SOLID_LAYER\n", 0},
    };
    for (const auto& c : cases) {
        ShipFx::WriteManufacturingConfig(std::string("COMPONENT_TYPE PLATE\n") + c.line);
        EXPECT_EQ(SHIP_UTILS_ask_flat_solid_layer(), c.layer) << "\"" << c.line << "\"";
    }
}

}  // namespace
