// Loading library parts: records of sketch kinds written into the template
// library rule, rejected sketches, roles found at the origin, the default,
// conversion and update loads, assembly options, and feature kinds copied
// into their feature set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/rules/ship_library.h"
#include "ship/no/ind/rules/ship_library_internal.h"
#include "ship/no/ind/rules/shipzr_library_lists.h"
#include "shipzr_fixture.h"
#include "vemo/commit_services.h"
#include "vemo/datum.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"

using Vemo::FEATURE_RECORD;
using Vemo::PART_part;
using Vemo::UString;

namespace {

struct Pt {
    double x, y;
};

// These tests build a library part on disk and load it into the fixture's part. NewPart makes its
// part the work part, Sketch draws into whatever the work part is, and SaveAndClose writes the
// file and hands the work part back to m_part, so the helpers have to be called in that order.
// Results are then read through the library queries and the system log.
class LibraryLoad : public ShipZrTest::BridgeFixture {
protected:
    void SetUp() override {
        BridgeFixture::SetUp();
        // The log is shared between tests, so without this a message left by an earlier one could
        // satisfy a search.
        Vemo::Error::ClearSystemLog();
    }
    void TearDown() override {
        // The built-ins would outlive the test. An empty path makes a default load do nothing, so
        // later tests start without a default library.
        PMAN_set_builtin("PMAN_Steel_Features_Libraries_part_profile_MU_WIN", "");
        PMAN_set_builtin("PMAN_Steel_Features_Libraries_part_cutout_MU_WIN", "");
        BridgeFixture::TearDown();
    }

    // A new part (the work part while it is built).
    PART_part* NewPart(const std::string& stem, int units = PART_UNITS_METRIC) {
        const std::string path = ::testing::TempDir() + stem + ".prt";
        // A file left by an earlier run would stand in the way of the new part. The result is
        // ignored because the file is usually absent.
        std::remove(path.c_str());
        return PART_create_part(path.c_str(), units);
    }
    // A sketch feature of the work part whose lines join the points in turn
    // (closed back to the first when `closed`), each with its role.
    FEATURE_RECORD* Sketch(const char* name, const std::vector<Pt>& pts, bool closed,
                           const std::vector<const char*>& roles = {}) {
        // With the origin at zero and the axes along x and y, sketch points equal part
        // coordinates. The tests on lines at the origin rely on this.
        const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
        const tag_t sketch = SKETCH_create(o, x, y);
        OBJ_set_name(sketch, name);
        // Three points give three lines when closed and two when open. The size is unsigned, so an
        // open sketch needs at least one point.
        const std::size_t n = closed ? pts.size() : pts.size() - 1;
        for (std::size_t i = 0; i < n; ++i) {
            const Pt& a = pts[i];
            const Pt& b = pts[(i + 1) % pts.size()];
            const double s[2] = {a.x, a.y}, e[2] = {b.x, b.y};
            const tag_t line = SKETCH_add_line(sketch, s, e, false);
            // Role i goes to the line from point i to the next one. A null entry, or a list
            // shorter than the lines, leaves the line without MK_TYPE.
            if (i < roles.size() && roles[i]) Vemo::Ship::SHIP_UTILS_SetAttributeValue(line, "MK_TYPE", roles[i]);
        }
        return SKETCH_create_feature(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), sketch);
    }
    static void Attr(FEATURE_RECORD* r, const char* title, const char* value) {
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(OM_ask_object_tag(r), title, value);
    }
    // Saves and closes the part, making the fixture's part the work part.
    std::string SaveAndClose(PART_part* part) {
        // The name is copied first because the part pointer must not be used once the part is
        // closed.
        const std::string path = PART_ask_filename_of_part(part);
        PART_save(part);
        PART_close(part);
        CONTEXT_set_work_part(m_part);
        return path;
    }
    // The profile library of the fixture: an L profile with its roles, a flat
    // bar whose roles are found at the origin, a bar away from the origin
    // without roles, one whose size part holds an underscore, an open
    // sketch, names without and beginning with an underscore.
    std::string ProfileLibrary(int units = PART_UNITS_METRIC, const char* stem = "lib_profiles") {
        PART_part* lib = NewPart(stem, units);
        // The base line runs from (0,0) to (90,0); the molding line is the sixth one, which closes
        // the outline from (0,90) back to the origin. BaseLine is in mixed case on purpose: the
        // role has to count in any letter case.
        FEATURE_RECORD* l = Sketch("L_90x9", {{0, 0}, {90, 0}, {90, 9}, {9, 9}, {9, 90}, {0, 90}}, true,
                                   {"BaseLine", nullptr, nullptr, nullptr, nullptr, "MOLDINGLINE"});
        Attr(l, "MK_SIZE", "12.5");
        Attr(l, "MK_PART_ID", "P\"7");
        Sketch("FB_100x10", {{0, 0}, {10, 0}, {10, 100}, {0, 100}}, true);
        // No roles are set and no line touches the origin, so none can be found either. That alone
        // makes it fail as a profile.
        Sketch("T_50x5", {{50, 50}, {60, 50}, {60, 60}}, true);
        // It has the outline of T_50x5 and no roles either, yet the tests expect it to load as a
        // profile. The two differ only in their names.
        Sketch("HP_80x6_sym", {{50, 50}, {60, 50}, {60, 60}}, true);
        Sketch("OPEN_1", {{0, 0}, {10, 0}, {10, 10}}, false);
        Sketch("NOUNDERSCORE", {{0, 0}, {10, 0}, {10, 10}}, true);
        // The section is closed and both roles are set, so only the id can fail.
        // RAREVIRE_PROFILE_ID takes the place of the sketch name, and _LEAD has nothing before its
        // underscore.
        FEATURE_RECORD* renamed = Sketch("Sketch7", {{0, 0}, {10, 0}, {10, 10}}, true, {"BASELINE", nullptr, "MOLDINGLINE"});
        Attr(renamed, "RAREVIRE_PROFILE_ID", "_LEAD");
        return SaveAndClose(lib);
    }
    // Entries are joined with nothing between them, so a searched text has to include the newline
    // a message ends with, if it is to be checked.
    static std::string Log() {
        std::string all;
        for (const std::string& line : Vemo::Error::AskSystemLog()) all += line;
        return all;
    }
};

TEST_F(LibraryLoad, RecordsOfValidSketchesMatchTheirTextExactly) {
    PART_part* lib = NewPart("lib_golden");
    FEATURE_RECORD* l = Sketch("L_90x9", {{0, 0}, {90, 0}, {90, 9}, {0, 9}}, true, {"BASELINE", nullptr, nullptr, "MOLDINGLINE"});
    Attr(l, "MK_SIZE", "12.5");
    Attr(l, "MK_PART_ID", "P\"7");
    // No roles are given here, yet the expected text has them: the first line leaves the origin
    // along x and becomes the base line, and the last one comes back to the origin and becomes the
    // molding line.
    Sketch("FB_100x10", {{0, 0}, {10, 0}, {10, 100}, {0, 100}}, true);
    // The library part stays open but is no longer the work part. The call has to read it all the
    // same and leave the work part as it was, which the last check confirms.
    CONTEXT_set_work_part(m_part);
    int count = 0;
    UString invalid;
    const std::string text = library_sketch_records_text(lib, 0, &count, &invalid);
    // A record is the id, the list of curves and then only those attributes that are set, so
    // FB_100x10 ends after its curves. Coordinates and MK_SIZE are written with six decimals,
    // MK_SIZE as a number although it was set as text, and the quote in the part id is escaped.
    const std::string golden =
        "{{\"L_90x9\",{"
        "{zan_line, {0.000000,0.000000,0.000000}, {90.000000,0.000000,0.000000},101,257,\"BASELINE\"},"
        "{zan_line, {90.000000,0.000000,0.000000}, {90.000000,9.000000,0.000000},101,257,\"\"},"
        "{zan_line, {90.000000,9.000000,0.000000}, {0.000000,9.000000,0.000000},101,257,\"\"},"
        "{zan_line, {0.000000,9.000000,0.000000}, {0.000000,0.000000,0.000000},101,257,\"MOLDINGLINE\"}}"
        ", {\"MK_SIZE\", 12.500000}, {\"MK_PART_ID\", \"P\\\"7\"}},"
        "{\"FB_100x10\",{"
        "{zan_line, {0.000000,0.000000,0.000000}, {10.000000,0.000000,0.000000},101,257,\"BASELINE\"},"
        "{zan_line, {10.000000,0.000000,0.000000}, {10.000000,100.000000,0.000000},101,257,\"\"},"
        "{zan_line, {10.000000,100.000000,0.000000}, {0.000000,100.000000,0.000000},101,257,\"\"},"
        "{zan_line, {0.000000,100.000000,0.000000}, {0.000000,0.000000,0.000000},101,257,\"MOLDINGLINE\"}}}}";
    EXPECT_EQ(text, golden);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(invalid.str(), "");
    EXPECT_EQ(CONTEXT_ask_work_part(), m_part);
}

TEST_F(LibraryLoad, RejectedSketchesAreLoggedListedAndLeftOut) {
    const std::string path = ProfileLibrary();
    UString invalid;
    SHIP_LIBRARY_update_part_sketches(path.c_str(), 0, 0, invalid);
    // Ids are listed in drawing order, joined by a semicolon and a space. The sketch with the id
    // _LEAD appears as Sketch7, the name a user can find in the part.
    EXPECT_EQ(invalid.str(), "T_50x5; OPEN_1; NOUNDERSCORE; Sketch7");
    const std::string log = Log();
    struct Case {
        const char* message;
    } cases[] = {
        {"Sketch T_50x5 cannot be loaded - the sketch attributes are not set \n"},
        {"Sketch OPEN_1 cannot be loaded - the sketch section is not valid \n"},
        {"Sketch NOUNDERSCORE cannot be loaded - the sketch name is not valid \n"},
        {"Sketch Sketch7 cannot be loaded - the sketch name is not valid \n"},  // reported under its own name
    };
    for (const Case& c : cases) EXPECT_NE(log.find(c.message), std::string::npos) << c.message;
    for (const char* id : {"L_90x9", "FB_100x10", "HP_80x6_sym"})
        EXPECT_TRUE(SHIP_LIBRARY_sketch_exists("ProfileLib", id)) << id;
    for (const char* id : {"T_50x5", "OPEN_1", "NOUNDERSCORE", "_LEAD", "Sketch7"})
        EXPECT_FALSE(SHIP_LIBRARY_sketch_exists("ProfileLib", id)) << id;
    // The text attribute "12.5" went through the rule source as 12.500000. The value is exact in
    // binary, so plain equality works.
    EXPECT_EQ(SHIP_LIBRARY_get_mk_size_attribute("ProfileLib", "L_90x9"), 12.5);
    // The roles found at the origin are on the library part's curves, so the
    // placed flat bar knows its base line.
    double width = 0, height = 0;
    // Starting from true, the false below proves that the query wrote the flag.
    bool flipped = true;
    EXPECT_EQ(SHIP_LIBRARY_get_fixed_lib_range("ProfileLib", "FB_100x10", &width, &height, &flipped), 0);
    EXPECT_FALSE(flipped);
    EXPECT_EQ(width, 10.0);
    EXPECT_EQ(height, 100.0);
    // A belt needs roles as a profile does; a support does not.
    invalid = "";
    // Kind 4 is the support library. T_50x5 now passes because only its roles were missing, while
    // the rules on names and closed sections still turn the other three away.
    SHIP_LIBRARY_update_part_sketches(path.c_str(), 4, 0, invalid);
    EXPECT_EQ(invalid.str(), "OPEN_1; NOUNDERSCORE; Sketch7");
    EXPECT_TRUE(SHIP_LIBRARY_sketch_exists("SupportLib", "T_50x5"));
    EXPECT_TRUE(SHIP_LIBRARY_sketch_exists("ProfileLib", "L_90x9"));  // the other kind stays
}

// This calls the role search directly on the curves, without a load. The base line needs an end at
// the origin and a course along x; the molding line is the other line that meets the origin.
TEST_F(LibraryLoad, RolesAreFoundOnlyAlongXAtTheOrigin) {
    PART_part* lib = NewPart("lib_roles");
    struct Case {
        const char* name;
        std::vector<Pt> pts;
        bool found;
        int base, mould;  // line positions that take the roles
    } cases[] = {
        {"along_x", {{0, 0}, {10, 0}, {10, 100}, {0, 100}}, true, 0, 3},
        {"ends_along_x", {{0, 100}, {10, 100}, {10, 0}, {0, 0}}, true, 2, 3},  // the qualifying end is a line's end
        {"slanted", {{0, 0}, {10, 5}, {10, 100}, {0, 100}}, false, -1, -1},
        {"off_origin", {{5, 0}, {15, 0}, {15, 100}, {5, 100}}, false, -1, -1},
    };
    for (const Case& c : cases) {
        FEATURE_RECORD* r = Sketch(c.name, c.pts, true);
        const tag_t sketch = SKETCH_ask_sketch_of_feature(OM_ask_object_tag(r));
        // The comparison below goes by index, so it relies on the curves coming back in the order
        // they were drawn.
        const std::vector<tag_t> curves = SKETCH_ask_geometry(sketch);
        const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0};
        EXPECT_EQ(library_assign_base_and_molding_lines(curves, o, x), c.found) << c.name;
        for (std::size_t i = 0; i < curves.size(); ++i) {
            UString role;
            // A line without the attribute leaves role empty, which is what the last branch of the
            // expected value stands for.
            Vemo::Ship::SHIP_UTILS_GetAttributeValue(curves[i], "MK_TYPE", &role);
            const char* want = static_cast<int>(i) == c.base ? "BASELINE" : static_cast<int>(i) == c.mould ? "MOLDINGLINE" : "";
            EXPECT_EQ(role.str(), want) << c.name << " line " << i;
        }
    }
    (void)lib;
}

TEST_F(LibraryLoad, DefaultLoadGoesIntoTheTemplatePartOnce) {
    const std::string path = ProfileLibrary();
    PART_part* templ = NewPart("lib_template");
    // The attribute marks the part as the template and the component puts it into the assembly of
    // the work part. The load looks for both, so without either the records would go into the work
    // part.
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(OM_ask_object_tag(templ), "MK_PART_TYPE", "LIB_PART");
    CONTEXT_set_work_part(m_part);
    ASSY_add_component(m_part, "lib_template");

    EXPECT_EQ(SHIP_LIBRARY_get_default_part_sketches(0), 0);  // an empty default loads nothing
    PMAN_set_builtin("PMAN_Steel_Features_Libraries_part_profile_MU_WIN", path.c_str());
    // The answer is the number of records written: L_90x9, FB_100x10 and HP_80x6_sym. The four
    // rejected sketches are not counted.
    EXPECT_EQ(SHIP_LIBRARY_get_default_part_sketches(0), 3);
    EXPECT_EQ(CONTEXT_ask_work_part(), m_part);
    EXPECT_EQ(SHIP_LIBRARY_get_default_part_sketches(0), 0);  // present already
    // This query looks into the template part, whereas SHIPZR_is_library_loaded looks only at the
    // work part. Hence the two opposite answers.
    EXPECT_TRUE(SHIP_LIBRARY_sketch_exists("ProfileLib", "FB_100x10"));
    EXPECT_FALSE(SHIPZR_is_library_loaded("profileLib"));  // the work part holds nothing
    EXPECT_EQ(PART_ask_part_of_filename(path.c_str()), nullptr);  // opened for the load only
    EXPECT_EQ(SHIP_LIBRARY_get_default_part_sketches(8), 0);  // no default for this option
}

TEST_F(LibraryLoad, PathsThatGiveNoPartLoadNothing) {
    const std::string path = ProfileLibrary();
    const std::string missing = ::testing::TempDir() + "no_such_lib.prt";
    std::remove(missing.c_str());
    // The three paths are a file that does not exist, a name with the wrong ending, and one that
    // starts with an environment variable that is not set.
    for (const std::string& p : {missing, path + ".txt", std::string("$KEELFORM_NO_SUCH_VARIABLE/lib.prt")}) {
        UString invalid;
        SHIP_LIBRARY_update_part_sketches(p.c_str(), 0, 0, invalid);
        EXPECT_FALSE(SHIPZR_is_library_loaded("profileLib")) << p;
        // No part was opened, so no sketch was judged and the list of rejected ones stays empty.
        EXPECT_EQ(invalid.str(), "") << p;
    }
    EXPECT_EQ(CONTEXT_ask_work_part(), m_part);
}

TEST_F(LibraryLoad, ConversionLibraryLiesUnderTheInstallationFolder) {
    // The path is returned with its variable still in it. It is resolved at load time, so
    // RAREVIRE_DIR has to be set before the loads below.
    EXPECT_EQ(Vemo::Ship::Library::ConversionPartPath(7), "$RAREVIRE_DIR/data/ConvertBracketLib_mm.prt");
    EXPECT_EQ(Vemo::Ship::Library::ConversionPartPath(8), "");
    const std::string dir = ::testing::TempDir() + "rarevire";
    std::system(("mkdir -p " + dir + "/data").c_str());
    const std::string path = ProfileLibrary(PART_UNITS_METRIC, "lib_convert_profiles");
    // The loader looks for this exact file name for kind 0, so the part built above is moved to
    // it.
    std::rename(path.c_str(), (dir + "/data/ConvertprofileLib_mm.prt").c_str());
    setenv("RAREVIRE_DIR", dir.c_str(), 1);
    EXPECT_EQ(SHIP_LIBRARY_get_75_conversion_part_sketches(0), 3);
    EXPECT_EQ(SHIP_LIBRARY_get_75_conversion_part_sketches(0), 3);  // no presence test
    unsetenv("RAREVIRE_DIR");
    EXPECT_TRUE(SHIP_LIBRARY_sketch_exists("ProfileLib", "L_90x9"));
}

TEST_F(LibraryLoad, MixedUnitsWriteNothing) {
    const std::string path = ProfileLibrary(PART_UNITS_ENGLISH, "lib_inch_profiles");
    UString invalid;
    SHIP_LIBRARY_update_part_sketches(path.c_str(), 0, 0, invalid);
    EXPECT_FALSE(SHIPZR_is_library_loaded("profileLib"));
    // The searched text stops before the name of the receiving part, which the fixture chooses.
    EXPECT_NE(Log().find("Mixed unit error - failed to load sketch library part lib_inch_profiles.prt in "),
              std::string::npos)
        << Log();
}

TEST_F(LibraryLoad, AssemblyOptionsChooseTheReceivingParts) {
    const std::string path = ProfileLibrary();
    PART_part* with = NewPart("comp_with_lib");
    PART_part* without = NewPart("comp_without_lib");
    PART_part* inch = NewPart("comp_inch", PART_UNITS_ENGLISH);
    // NewPart left the inch part as the work part, so the part that is to hold the profiles has to
    // be chosen explicitly.
    CONTEXT_set_work_part(with);
    UString invalid;
    SHIP_LIBRARY_update_part_sketches(path.c_str(), 0, 0, invalid);  // only this part has it
    CONTEXT_set_work_part(m_part);
    // The components come after the first load, so that load could reach only its own part. From
    // here the assembly is m_part and the three components.
    for (const char* c : {"comp_with_lib", "comp_without_lib", "comp_inch"}) ASSY_create_component(m_part, c, nullptr);
    // SHIPZR_is_library_loaded answers for the work part, so the helper switches to the part in
    // question. It has to switch back, because the loads that follow start from m_part.
    auto loaded = [&](PART_part* p, const char* kind) {
        CONTEXT_set_work_part_quiet(p);
        const bool out = SHIPZR_is_library_loaded(kind);
        CONTEXT_set_work_part_quiet(m_part);
        return out;
    };
    // Option 2: only parts that hold the kind already.
    SHIP_LIBRARY_update_part_sketches(path.c_str(), 0, 2, invalid);
    EXPECT_TRUE(loaded(with, "profileLib"));
    for (PART_part* p : {m_part, without, inch}) EXPECT_FALSE(loaded(p, "profileLib"));
    // Kind 1 is the belt library. No part holds belts yet, so option 2 finds no receiver and
    // writes nothing, even into the part that has profiles.
    SHIP_LIBRARY_update_part_sketches(path.c_str(), 1, 2, invalid);
    for (PART_part* p : {m_part, with, without, inch}) EXPECT_FALSE(loaded(p, "beltLib"));
    // Option 1: every part of the assembly of the library's units.
    SHIP_LIBRARY_update_part_sketches(path.c_str(), 1, 1, invalid);
    EXPECT_TRUE(loaded(m_part, "beltLib"));
    EXPECT_TRUE(loaded(with, "beltLib"));
    EXPECT_TRUE(loaded(without, "beltLib"));
    EXPECT_FALSE(loaded(inch, "beltLib"));
    // The inch part is passed over with a message, and the mismatch does not keep the metric parts
    // from being loaded.
    EXPECT_NE(Log().find("Mixed unit error - failed to load sketch library beltLib in comp_inch.prt"), std::string::npos);
    EXPECT_EQ(CONTEXT_ask_work_part(), m_part);
}

// Kinds such as cutouts (2) and welds along (8) are not written as records: their sketch features
// are copied into the receiving part and grouped in a named feature set. The helpers build such a
// library, find the set in m_part and list its members.
class LibraryFeatureLoad : public LibraryLoad {
protected:
    // A cutout library: two sketches, the second on a datum plane of its own
    // and, with `shared`, a third on the same plane.
    std::string CutoutLibrary(const char* stem, bool shared, bool extra = false) {
        PART_part* lib = NewPart(stem);
        Sketch("Cut_A", {{0, 0}, {10, 0}, {10, 10}}, true);
        const double o[3] = {0, 0, 0}, m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        const tag_t plane = DPLANE_create_fixed(o, m);
        FEATURE_RECORD* datum = nullptr;
        // The plane gets a feature of its own ahead of Cut_B, so the sketch depends on a datum
        // that has to be copied along with it.
        CM_create_datum_plane_feature(plane, &datum);
        FEATURE_RECORD* b = Sketch("Cut_B", {{0, 0}, {20, 0}, {20, 20}}, true);
        SKETCH_set_reference_object(SKETCH_ask_sketch_of_feature(OM_ask_object_tag(b)), plane);
        if (shared) {
            FEATURE_RECORD* c = Sketch("Cut_C", {{0, 0}, {30, 0}, {30, 30}}, true);
            SKETCH_set_reference_object(SKETCH_ask_sketch_of_feature(OM_ask_object_tag(c)), plane);
        }
        // Cut_D is the only name the first library lacks, which lets the reload test tell added
        // sketches from repeated ones.
        if (extra) Sketch("Cut_D", {{0, 0}, {40, 0}, {40, 40}}, true);
        return SaveAndClose(lib);
    }
    // The search covers m_part, whatever the work part is. The answer is null when no feature has
    // the name, so check it before asking for members.
    FEATURE_RECORD* Set(const char* name) {
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)))
            if (FREC_ask_name(r).str() == name) return r;
        return nullptr;
    }
    std::vector<std::string> MemberNames(FEATURE_RECORD* set) {
        std::vector<std::string> out;
        for (FEATURE_RECORD* m : FSET_ask_group_members(set)) {
            UString name;
            // The library name is read from an attribute of the copy and not from the feature's
            // own name.
            Vemo::Ship::SHIP_UTILS_GetAttributeValue(OM_ask_object_tag(m), "SKETCH_NAME", &name);
            out.push_back(name.str());
        }
        return out;
    }
};

TEST_F(LibraryFeatureLoad, SketchesAreCopiedIntoTheLibrarySetOnce) {
    const std::string path = CutoutLibrary("lib_cutouts", false);
    UString invalid;
    SHIP_LIBRARY_update_part_sketches(path.c_str(), 2, 0, invalid);
    FEATURE_RECORD* set = Set("RAREVIRE_CUTOUT_LIB");
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(SHIP_UTILS_zantag_has_attribute_value(OM_ask_object_tag(set), "ShipLibrary", "ShipLibrary"));
    EXPECT_EQ(MemberNames(set), (std::vector<std::string>{"Cut_A", "Cut_B"}));
    for (FEATURE_RECORD* m : FSET_ask_group_members(set)) {
        const tag_t sketch = SKETCH_ask_sketch_of_feature(OM_ask_object_tag(m));
        // The members have to be real copies: they belong to m_part and lie on the library layer,
        // so they survive the closing of the library part.
        EXPECT_EQ(PART_ask_part_of_object(sketch), m_part);
        EXPECT_EQ(PART_ask_layer(sketch), SHIP_LIBRARY_LAYER);
    }
    EXPECT_TRUE(library_is_loaded(false, "CutoutLib"));
    EXPECT_EQ(PART_ask_part_of_filename(path.c_str()), nullptr);

    // A reload adds only what the set lacks, next to the set.
    const std::string more = CutoutLibrary("lib_cutouts_more", false, true);
    SHIP_LIBRARY_update_part_sketches(more.c_str(), 2, 0, invalid);
    // Cut_A and Cut_B are recognised by name and skipped. The record found after the first load is
    // used again here, so the reload has to extend that set and not make a new one.
    EXPECT_EQ(MemberNames(set), (std::vector<std::string>{"Cut_A", "Cut_B", "Cut_D"}));
    // With the member as the first argument, -1 places it before the set, which keeps the set
    // behind everything it groups.
    EXPECT_EQ(FREC_compare(FSET_ask_group_members(set).back(), set), -1);
    EXPECT_EQ(invalid.str(), "");
}

TEST_F(LibraryFeatureLoad, WeldAlongFillsTheWeldOnSetAndDefaultsUseTheirKey) {
    const std::string path = CutoutLibrary("lib_welds", false);
    UString invalid;
    SHIP_LIBRARY_update_part_sketches(path.c_str(), 8, 0, invalid);
    EXPECT_NE(Set("RAREVIRE_WELDON_LIB"), nullptr);
    // The built-in path for cutouts is still empty, so nothing is loaded and no empty set is left
    // behind.
    EXPECT_EQ(SHIP_LIBRARY_get_default_part_sketches(2), 0);
    EXPECT_EQ(Set("RAREVIRE_CUTOUT_LIB"), nullptr);
    PMAN_set_builtin("PMAN_Steel_Features_Libraries_part_cutout_MU_WIN", path.c_str());
    // The answer counts records only, so it is 0 for a successful copy as well. Whether the set
    // exists is what tells the two cases apart.
    EXPECT_EQ(SHIP_LIBRARY_get_default_part_sketches(2), 0);  // copies, no records
    EXPECT_NE(Set("RAREVIRE_CUTOUT_LIB"), nullptr);
}

TEST_F(LibraryFeatureLoad, DatumsUsedElsewhereEndTheCopy) {
    // Cut_B and Cut_C lie on the same datum plane, so the plane of Cut_B is also used by a feature
    // outside its copy.
    const std::string path = CutoutLibrary("lib_shared_datums", true);
    UString invalid;
    SHIP_LIBRARY_update_part_sketches(path.c_str(), 2, 0, invalid);
    // The logged text has the phrase about the datums twice, and the search has to match it in
    // full.
    EXPECT_NE(Log().find("Sketch Cut_B datums are used by other features datums are used by other features"),
              std::string::npos)
        << Log();
    EXPECT_EQ(Set("RAREVIRE_CUTOUT_LIB"), nullptr);  // the copy made before stays outside a set
    int sketches = 0;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)))
        if (SKET_is_a_sketch_frec(r)) ++sketches;
    // The one sketch is Cut_A, copied before the failure. Cut_B ends the load, so Cut_C is not
    // tried, and the set is never made.
    EXPECT_EQ(sketches, 1);
    EXPECT_EQ(CONTEXT_ask_work_part(), m_part);
}

}  // namespace
