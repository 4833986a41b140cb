// keelform info --automation: the module's automation classes with what the
// loaded library registered, checked against the automation tables, and the
// listing of a library that misses a class marked built; one class's
// members with their types.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app_support.h"
#include "automation_table_rows.h"

namespace {

using namespace AppTest;

// Runs the keelform program's info command and compares its text with what the automation classes
// should show. The first test rebuilds the whole expected listing from the table files, so it
// follows the tables when they change; this helper joins the items of one listing line. The second
// swaps in a small module with a class that is marked built but not registered, and expects
// failure. The last two ask for single classes, known and unknown.
std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& i : items) out += (out.empty() ? "" : ", ") + i;
    return out;
}

TEST_F(App, AutomationListingHasEveryClassOfTheTablesWithWhatTheLibraryRegistered) {
    using namespace AutomationTableRows;
    const std::string dir = KEELFORM_AUTOMATION_TABLES;
    struct Cls {
        std::string name;
        bool on = false, members = false;
    };
    std::vector<Cls> classes;
    // The listing is compared as one text, so the classes must be kept in the order in which the
    // program prints them.
    for (const Row& r : ClassesInBindingFileOrder(dir))
        classes.push_back(Cls{r[kClassName], r[kClassBuilt] == "1", r[kClassMembers] != "0"});
    // Stops here if the tables were read as nearly empty, before a long and unhelpful text
    // difference.
    ASSERT_GT(classes.size(), 100u);
    std::map<std::string, std::string> owner;  // class -> built flag
    for (const Row& r : Read(dir, "automation_owners_14.tsv")) owner[r[0]] = r[4];
    std::map<std::string, std::pair<std::string, bool>> creator;  // created class -> "Class.Method", built
    for (const Row& r : Read(dir, "ship_collection_creators.tsv"))
        if (r[4] == "1") creator[r[2]] = {r[1] + "." + r[0], r[7] == "1"};

    std::string expected, missing;
    int on = 0, interfaces = 0, owners = 0, creators = 0, missingRows = 0;
    for (const Cls& c : classes) {
        std::vector<std::string> have, lack;
        // Sorts one item into the registered or the missing side. An item the tables do not give
        // the class appears on neither; one they mark off is listed as missing with "(off)".
        auto item = [&](bool wanted, bool built, const std::string& what) {
            if (!wanted) return;
            if (built)
                have.push_back(what);
            else
                lack.push_back(what + " (off)");
        };
        item(true, c.on, "file initializer");
        item(c.members, c.on, "interfaces");
        auto ow = owner.find(c.name);
        bool ownerOn = ow != owner.end() && ow->second == "1";
        item(ow != owner.end(), ownerOn, "owner");
        auto cr = creator.find(c.name);
        // The arguments are evaluated even when the item is not wanted, so each use of cr->second
        // needs its own test against end().
        item(cr != creator.end(), cr != creator.end() && cr->second.second,
             cr != creator.end() ? "creator " + cr->second.first : "");
        on += c.on;
        interfaces += c.on && c.members;
        owners += ownerOn;
        creators += cr != creator.end() && cr->second.second;
        expected += "  " + c.name + ": " + (have.empty() ? "nothing" : joined(have)) + "\n";
        // Counts classes, not items: a class lacking both its initializer and its owner adds one
        // row. Such a class can also appear above, with "nothing" or with what it does have.
        if (!lack.empty()) {
            missing += "  " + c.name + ": " + joined(lack) + "\n";
            ++missingRows;
        }
    }
    // The heading is put in front only now, because its counts are complete only after the loop.
    expected = "automation classes of the tables: " + std::to_string(classes.size()) + ", " + std::to_string(on) +
               " on\nregistered: " + std::to_string(on) + " classes, " + std::to_string(interfaces) +
               " with interfaces, " + std::to_string(owners) + " owners, " + std::to_string(creators) +
               " creator names\n" + expected + "not registered: " + std::to_string(missingRows) + "\n" + missing;

    // Only what the tables mark off may be missing, so the listing ends well.
    Outcome r = keelform({"info", "--automation"});
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, expected);
}

TEST_F(App, AutomationListingFailsForAClassMarkedBuiltThatTheLibraryMisses) {
    Outcome r = keelform({"--module", AUTOMATION_LIST_MODULE, "info", "--automation"});
    EXPECT_EQ(r.rc, 1) << r.err;
    // Test.Missing and Test.Off both appear as not registered, but only the items of Test.Off
    // carry "(off)". The unmarked ones of Test.Missing are what turns the exit code to 1.
    // Test.Announced shows that a class with no more than an initializer counts as registered: 3
    // are on, 2 registered.
    EXPECT_EQ(r.out,
              "automation classes of the tables: 4, 3 on\n"
              "registered: 2 classes, 1 with interfaces, 1 owners, 1 creator names\n"
              "  Test.Registered: file initializer, interfaces, owner, creator Test.Collection.CreateRegistered\n"
              "  Test.Announced: file initializer\n"
              "  Test.Missing: nothing\n"
              "  Test.Off: nothing\n"
              "not registered: 2\n"
              "  Test.Missing: file initializer, interfaces, owner, creator Test.Collection.CreateMissing\n"
              "  Test.Off: file initializer (off), owner (off)\n");
    // A part file is still what a word other than --automation names.
    Outcome part = keelform({"--module", AUTOMATION_LIST_MODULE, "info", path("none.prt")});
    EXPECT_EQ(part.rc, 1);
    EXPECT_NE(part.err.find("none.prt"), std::string::npos) << part.err;
}

TEST_F(App, ClassListingGivesAClassesMembersWithTheirTypesAndWhatItInherits) {
    Outcome r = keelform({"info", "--class", "Features.ShipDesign.PlateBuilder"});
    ASSERT_EQ(r.rc, 0) << r.err;
    // Searching backwards from position 0 can match only at the very start, so this tests how the
    // output begins.
    EXPECT_EQ(r.out.rfind("class Features.ShipDesign.PlateBuilder\n"
                          "superclasses: Features.FeatureBuilder, Builder, TaggedObject\n",
                          0),
              0u)
        << r.out;
    // The leading line break ties each text to the start of a line, indentation included. The
    // order of the entries is not checked, but texts within one entry must follow each other
    // directly, as CreateRegions and DeleteRegions do.
    for (const char* line : {
             // A property read and written, one only read, an enumeration, a
             // builder another builder holds.
             "\n  FlipDirection: logical (get, set)\n",
             "\n  MoldFace: ScCollector (get)\n",
             "\n  RegionOption: enum Features.ShipDesign.PlateBuilder.RegionOptions (get, set)\n",
             "\n  PlateStock: Features.ShipDesign.PlateStockBuilder (get)\n",
             // A method with its result, one without.
             "\n  CreateRegions() -> regionbodies: Body[]\n  DeleteRegions()\n",
             // What the builders' base gives, under the class that declares it.
             "\ninherited from Builder:\n  methods: 3\n    Commit() -> object: TaggedObject\n",
             "\n  Features.ShipDesign.PlateBuilder.RegionOptions: All = 0, InsideBody = 1, OutsideBody = 2\n",
         })
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;

    // A class's own method with inputs: each with its journal name and type.
    r = keelform({"info", "--class", "BasePart"});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(r.out.find("\n  CreateReferenceSet(name: text, objects: TaggedObject[]) -> referenceset: TaggedObject\n"),
              std::string::npos)
        << r.out;
}

TEST_F(App, ClassListingOfAnUnknownClassFailsNamingIt) {
    // The second name differs from an existing class only in its letter case, so it shows that the
    // lookup is case sensitive.
    for (const char* name : {"Features.ShipDesign.NoSuchBuilder", "features.shipdesign.platebuilder"}) {
        SCOPED_TRACE(name);
        Outcome r = keelform({"info", "--class", name});
        EXPECT_EQ(r.rc, 1);
        // The failure must leave standard output empty, so a script reading it never takes the
        // message for a listing.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string("keelform: info --class: no library registers an automation class \"") + name +
                             "\" (keelform info --automation lists the module's classes)\n");
    }
}

}  // namespace
