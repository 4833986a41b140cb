// The standard-part builders' input caches: which dialog inputs changed
// since the last evaluation.
#include <gtest/gtest.h>

#include <vector>

#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/stdparts/Ship_StandardPartInputCache.h"
#include "vemo/part.h"

using namespace Vemo;
using namespace Vemo::Ship;

namespace {

// The caches are abstract; a builder fills them. These do nothing else.
struct ItemCache : StandardPartItemInputCache {
    void SynchInput() override {}
    void CollectDirtyInput() override {}
};
struct FrameworkCache : StandardPartFrameworkInputCache {
    void SynchInput() override {}
    void CollectDirtyInput() override {}
};

std::vector<UString> Names(std::initializer_list<const char*> names) {
    std::vector<UString> out;
    for (const char* n : names) out.emplace_back(n);
    return out;
}

class StdPartInputCache : public ::testing::Test {
protected:
    void SetUp() override {
        // The library is initialised before the first part is created, since the fixture calls
        // into it straight away.
        KEELFORM_init_zanqkun();
        // The temporary path string lives until the end of this statement, so the pointer from
        // c_str() stays valid for the whole call.
        part = PART_create_part(::testing::TempDir().append("input_cache.prt").c_str(), PART_UNITS_METRIC);
    }
    void TearDown() override { PART_close_all(); }
    PART_part* part = nullptr;
};

TEST_F(StdPartInputCache, DirtyInputsIgnoreCaseAndEmptyNames) {
    ItemCache c;
    c.AddDirtyInput("Width");
    // Adding the empty name is accepted but leaves nothing to find: the query for "" below still
    // answers false.
    c.AddDirtyInput("");
    EXPECT_TRUE(c.IsInputDirty("WIDTH"));
    EXPECT_FALSE(c.IsInputDirty(""));
    EXPECT_FALSE(c.IsInputDirty("Height"));
    // The reset drops the names themselves, so a name that was dirty a moment ago is clean again
    // in whatever case it is asked.
    c.ResetDirtyInput();
    EXPECT_FALSE(c.IsInputDirty("width"));
}

// Excluded: some dirty input is not among the drivers.
TEST_F(StdPartInputCache, InputsExcludedWhenADirtyInputIsNotListed) {
    // One dirty input missing from the drivers is enough. With "width" and "h" dirty and "Width"
    // the only driver, "width" matches without regard to case but "h" does not, so the answer is
    // true. With nothing dirty the answer is false whatever the drivers are.
    struct Case {
        std::vector<const char*> dirty;
        std::vector<UString> drivers;
        bool excluded;
    } cases[] = {
        {{}, {}, false},
        {{"width"}, {}, true},
        {{"width"}, Names({"WIDTH"}), false},
        {{"width", "h"}, Names({"Width"}), true},
        {{"width"}, Names({"Width", "H", "Thickness"}), false},
        {{}, Names({"Width"}), false},
    };
    for (const Case& k : cases) {
        // Dirty names add up in a cache, so each row starts with a new one.
        ItemCache c;
        for (const char* d : k.dirty) c.AddDirtyInput(d);
        EXPECT_EQ(c.IsInputsExcluded(k.drivers), k.excluded) << k.dirty.size() << " dirty, " << k.drivers.size()
                                                            << " drivers";
    }
}

TEST_F(StdPartInputCache, SelectionChanges) {
    const tag_t cached[] = {11, 12, 13};
    // The cached tags 11, 12, 13 are compared as a set with the row's tags, so order does not
    // count but a replaced, missing or extra tag does.
    struct Case {
        std::vector<tag_t> tags;
        bool changed;
    } cases[] = {
        {{13, 11, 12}, false},      // same tags in another order
        {{11, 12, 14}, true},       // one replaced
        {{11, 12}, true},           // one fewer
        {{11, 12, 13, 14}, true},   // one more
    };
    for (const Case& k : cases) {
        ItemCache c;
        c.UpdateSelectionObjs(2, cached, 3);
        EXPECT_EQ(c.IsSelectionObjsChange(2, k.tags.data(), static_cast<int>(k.tags.size())), k.changed);
        // The other selections are still empty: empty against empty is no change.
        EXPECT_FALSE(c.IsSelectionObjsChange(0, nullptr, 0));
        EXPECT_TRUE(c.IsSelectionObjsChange(0, cached, 1));
    }
    ItemCache c;
    // Plane selections are numbered apart from object selections, so plane 1 is unrelated to the
    // object ordinals used above.
    c.UpdateSelectionPlanes(1, cached, 1);
    EXPECT_FALSE(c.IsSelectionPlanesChange(1, cached, 1));
    // Ordinals past the selections a builder has are never a change and
    // store nothing.
    c.UpdateSelectionObjs(5, cached, 1);
    c.UpdateSelectionPlanes(2, cached, 1);
    EXPECT_FALSE(c.IsSelectionObjsChange(5, nullptr, 0));
    EXPECT_FALSE(c.IsSelectionPlanesChange(2, cached, 3));
    // After the reset plane 1 holds nothing, so the very tag that matched before now counts as a
    // change.
    c.ResetCache();
    EXPECT_TRUE(c.IsSelectionPlanesChange(1, cached, 1));
}

TEST_F(StdPartInputCache, ParameterAndEnumChanges) {
    FrameworkCache c;
    EXPECT_TRUE(c.IsParameterChanged("Width", "10"));  // never cached
    // "Bitmap" was never cached either, yet it is exempt and never counts as changed.
    EXPECT_FALSE(c.IsParameterChanged("Bitmap", "anything"));
    c.UpdateParameter("Width", "10");
    c.UpdateParameter("Material", "AH36");
    struct Case {
        const char* name;
        const char* value;
        bool changed;
    } cases[] = {
        {"WIDTH", "10", false},
        {"width", "10.0", false},  // equal as numbers
        {"Width", "12", true},
        {"material", "ah36", false},
        {"Material", "DH36", true},
        {"Height", "10", true},
    };
    for (const Case& k : cases) EXPECT_EQ(c.IsParameterChanged(k.name, k.value), k.changed) << k.name << "=" << k.value;
    // An update under another spelling replaces the entry of "Width" instead of adding a second
    // one, so 12 is now the unchanged value.
    c.UpdateParameter("WIDTH", "12");
    EXPECT_FALSE(c.IsParameterChanged("Width", "12"));

    c.UpdateEnum(0, "Port");
    EXPECT_FALSE(c.IsEnumChanged(0, "PORT"));
    EXPECT_TRUE(c.IsEnumChanged(0, "Starboard"));
    EXPECT_TRUE(c.IsEnumChanged(1, "Port"));
    // Ordinal 2 is past the enums that are compared: even a value different from the one just
    // given is no change.
    c.UpdateEnum(2, "Port");
    EXPECT_FALSE(c.IsEnumChanged(2, "anything"));

    c.ResetCache();
    EXPECT_TRUE(c.IsParameterChanged("Width", "12"));
    EXPECT_TRUE(c.IsEnumChanged(0, "Port"));
}

}  // namespace
