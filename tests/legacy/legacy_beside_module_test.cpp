// The earlier build loaded as its own library beside the module, as
// `keelform --with` loads it: each library keeps its own classes under the
// names they share, its own symbols, and the object manager keeps part files
// meaning the first class of a name. This program also holds the earlier
// build's classes itself (statically), so each shared name has three classes.
#include <dlfcn.h>

#include <algorithm>
#include <string>
#include <vector>

#include "jax_legacy_builders.h"
#include "legacy_fixture.h"
#include "vemo/error.h"
#include "vemo/jam.h"
#include "vemo/jam_registration_log.h"
#include "vemo/om.h"
#include "vemo/om_class_records.h"
#include "vemo/om_library.h"

using namespace Vemo;
using LegacyFx::LegacyRules;
using LegacyFx::Text;

using LegacyFx::BesideLegacy;
using LegacyFx::BesideModule;
using LegacyFx::FileOfAddress;

class LegacyBesideModule : public LegacyRules {
protected:
    void SetUp() override {
        LegacyRules::SetUp();
        ASSERT_NE(BesideModule().handle, nullptr) << dlerror();
        ASSERT_NE(BesideLegacy().handle, nullptr) << dlerror();
        ASSERT_NE(BesideLegacy().address, nullptr);
    }
    int ProgramClass(const char* name) { return OM::OM_ask_class_id_of_library(name, &ShipJA::DeckListItemBuilderClassId); }
    int ModuleClass(const char* name) { return OM::OM_ask_class_id_of_library(name, BesideModule().address); }
    int LegacyClass(const char* name) { return OM::OM_ask_class_id_of_library(name, BesideLegacy().address); }
};

TEST_F(LegacyBesideModule, EachLibraryHasItsOwnClassUnderASharedNameAndLookUpsByNameAnswerTheFirst) {
    const char* shared[] = {"Vemo::ShipJA::BulkHeadListItemBuilder", "Vemo::ShipJA::DeckListItemBuilder",
                            "Vemo::ShipJA::ItFrameListItemBuilder", "Vemo::ShipJA::TransFrameListItemBuilder"};
    for (const char* name : shared) {
        SCOPED_TRACE(name);
        int program = ProgramClass(name), module = ModuleClass(name), legacy = LegacyClass(name);
        ASSERT_NE(program, 0);
        ASSERT_NE(module, 0);
        ASSERT_NE(legacy, 0);
        EXPECT_NE(program, module);
        EXPECT_NE(program, legacy);
        EXPECT_NE(module, legacy);
        // Part files name classes: the name means the first registration.
        EXPECT_EQ(OM::OM_ask_class_id(name), program);
        OM::ClassLibrary second = OM::OM_ask_class_library(legacy);
        EXPECT_TRUE(second.secondRegistration);
        EXPECT_EQ(second.file, FileOfAddress(BesideLegacy().address));
        EXPECT_EQ(OM::OM_describe_class(legacy).attributes, OM::OM_describe_class(program).attributes);
        EXPECT_FALSE(OM::OM_ask_class_library(program).secondRegistration);
        EXPECT_TRUE(OM::OM_ask_class_library(module).secondRegistration);  // the program came first
    }
    // The module never registers the earlier build's frame builders.
    EXPECT_EQ(ModuleClass("Vemo::Ship::YFrameBuilder"), 0);
    EXPECT_NE(LegacyClass("Vemo::Ship::YFrameBuilder"), 0);
}

TEST_F(LegacyBesideModule, TheLibraryRegistersItsClassesInItsStartUpOrder) {
    // The host gives identifiers in the order classes register: the
    // library's classes, read back in that order, are its start-up order.
    const std::vector<std::string> order = {
        "Vemo::ShipJA::BulkHeadListItemBuilder", "Vemo::ShipJA::DeckListItemBuilder",
        "Vemo::ShipJA::ItFrameListItemBuilder",  "Vemo::ShipJA::MarkingLineBuilder",
        "Vemo::ShipJA::TransFrameListItemBuilder", "Vemo::Ship::BulkHeadsBuilder",
        "Vemo::Ship::DecksBuilder",              "Vemo::Ship::FrameBarOutBuilder",
        "Vemo::Ship::InsertFramesBuilder",       "Vemo::Ship::InsertSheetBodyBuilder",
        "Vemo::Ship::ItFramesBuilder",           "Vemo::Ship::MainDimensionsBuilder",
        "Vemo::Ship::MarkingLineData",           "Vemo::Ship::MarkingLine",
        "Vemo::Ship::TransFrameBuilder",         "Vemo::Ship::YFrameBuilder",
        "Vemo::Ship::ZFrameBuilder"};
    const std::string file = FileOfAddress(BesideLegacy().address);
    std::vector<std::string> registered;
    for (const OM::ClassDescription& d : OM::OM_ask_classes())
        if (OM::OM_ask_class_library(d.id).file == file) registered.push_back(d.name);
    EXPECT_EQ(registered, order);
    // Each class's create callback, called as the host would with no memory,
    // builds nothing.
    for (const std::string& name : order) {
        OM::CreateCallback create = OM::OM_ask_create_callback(LegacyClass(name.c_str()));
        ASSERT_NE(create, nullptr) << name;
        EXPECT_EQ(create(nullptr, LegacyClass(name.c_str()), nullptr), nullptr) << name;
    }
}

TEST_F(LegacyBesideModule, ALibrarysSubclassDerivesFromItsOwnClassOfTheBaseName) {
    // The earlier build registers its inserted-frames builder before its own
    // transverse-frames builder; both end up on the library's own base.
    for (const char* sub : {"Vemo::Ship::InsertFramesBuilder", "Vemo::Ship::YFrameBuilder", "Vemo::Ship::ZFrameBuilder"}) {
        SCOPED_TRACE(sub);
        OM::ClassDescription d = OM::OM_describe_class(LegacyClass(sub));
        EXPECT_TRUE(d.complete);
        EXPECT_EQ(d.superclassId, LegacyClass("Vemo::Ship::TransFrameBuilder"));
        EXPECT_NE(d.superclassId, ProgramClass("Vemo::Ship::TransFrameBuilder"));
    }
}

TEST_F(LegacyBesideModule, ANameRegisteredTwiceByOneLibraryIsRefused) {
    static int again = 0;
    try {
        OM::ClassRegistrant r("Vemo::ShipJA::DeckListItemBuilder", 0, nullptr, &again, 0x80000000, 4096, 0, nullptr,
                              "Vemo::JAX_BASE_BUILDER", "Vemo::ShipJA::DeckListItemBuilder", 0, nullptr, 0, nullptr,
                              nullptr, nullptr, nullptr);
        FAIL() << "registered twice from one program";
    } catch (const Error::Exception& e) {
        EXPECT_NE(std::string(e.askText()).find("already registered"), std::string::npos) << e.askText();
    }
    EXPECT_EQ(again, 0);
    EXPECT_EQ(ProgramClass("Vemo::ShipJA::DeckListItemBuilder"), ShipJA::DeckListItemBuilderClassId);
}

TEST_F(LegacyBesideModule, EachHandleReachesItsOwnFactoriesAndTheirObjectsAreOfItsOwnClasses) {
    // The item factories of the two libraries (their parameters differ).
    const char* moduleFactory = "_ZN4Vemo6ShipJA26DeckListItemBuilderFactory6CreateEPNS_9PART_partEb";
    const char* legacyFactory = "_ZN4Vemo6ShipJA26DeckListItemBuilderFactory6CreateEPNS_9PART_partEPK6TEXT_sdib";
    void* fromModule = dlsym(BesideModule().handle, moduleFactory);
    void* fromLegacy = dlsym(BesideLegacy().handle, legacyFactory);
    ASSERT_NE(fromModule, nullptr);
    ASSERT_NE(fromLegacy, nullptr);
    EXPECT_EQ(FileOfAddress(fromModule), FileOfAddress(BesideModule().address));
    EXPECT_EQ(FileOfAddress(fromLegacy), FileOfAddress(BesideLegacy().address));
    // Neither handle reaches the other's export.
    EXPECT_EQ(dlsym(BesideModule().handle, legacyFactory), nullptr);
    EXPECT_EQ(dlsym(BesideLegacy().handle, moduleFactory), nullptr);
    // Nor the classes' other members: only the listed exports leave the library.
    EXPECT_EQ(dlsym(BesideLegacy().handle, "_ZN4Vemo6ShipJA21DeckListItemBuilderClassIdE"), nullptr);

    // Both factories return the class by its (shared) name: the pointer types
    // say so, or the call would go through a function type of another kind.
    using Item = ShipJA::DeckListItemBuilder;
    using ModuleCreate = Item* (*)(PART_part*, bool);
    using LegacyCreate = Item* (*)(PART_part*, const TEXT_s*, double, int, bool);
    OM::Object* moduleItem = reinterpret_cast<ModuleCreate>(fromModule)(m_part, true);
    OM::Object* legacyItem = reinterpret_cast<LegacyCreate>(fromLegacy)(m_part, Text("DK_2"), 5400.0, 2, true);
    ASSERT_NE(moduleItem, nullptr);
    ASSERT_NE(legacyItem, nullptr);
    EXPECT_EQ(moduleItem->GetClassId(), ModuleClass("Vemo::ShipJA::DeckListItemBuilder"));
    EXPECT_EQ(legacyItem->GetClassId(), LegacyClass("Vemo::ShipJA::DeckListItemBuilder"));
}

TEST_F(LegacyBesideModule, ObjectsOfAClassRegisteredAgainAreNeverSaved) {
    using LegacyCreate = ShipJA::DeckListItemBuilder* (*)(PART_part*, const TEXT_s*, double, int, bool);
    auto fromLegacy = reinterpret_cast<LegacyCreate>(dlsym(
        BesideLegacy().handle, "_ZN4Vemo6ShipJA26DeckListItemBuilderFactory6CreateEPNS_9PART_partEPK6TEXT_sdib"));
    ASSERT_NE(fromLegacy, nullptr);
    ASSERT_NE(fromLegacy(m_part, Text("DK_LIB"), 5400.0, 2, true), nullptr);
    ASSERT_NE(ShipJA::DeckListItemBuilderFactory::Create(m_part, Text("DK_OWN"), 7200.0, 1, true), nullptr);
    EXPECT_TRUE(OM::OM_describe_class(LegacyClass("Vemo::ShipJA::DeckListItemBuilder")).flags & OM::OM_CLASS_TRANSIENT);

    Reopen();
    // The saved part holds neither item: the class registered again is
    // transient, and a row builder, the program's own too, lives for its
    // builder's dialog and is never saved.
    std::uint32_t partition = PART_ask_partition(m_part);
    EXPECT_TRUE(OM::OM_ask_partition_objects_of_class(partition, LegacyClass("Vemo::ShipJA::DeckListItemBuilder")).empty());
    EXPECT_TRUE(OM::OM_ask_partition_objects_of_class(partition, ShipJA::DeckListItemBuilderClassId).empty());
}

// A suite of its own (its own process): it makes the program's classes
// transient for the rest of the run.
class LegacyUnsavedLibrary : public LegacyRules {};

TEST_F(LegacyUnsavedLibrary, ALibraryMarkedUnsavedKeepsItsObjectsOutOfThePartFile) {
    ASSERT_NE(ShipJA::DeckListItemBuilderFactory::Create(m_part, Text("DK_BEFORE"), 7200.0, 1, true), nullptr);
    OM::OM_set_library_unsaved(&ShipJA::DeckListItemBuilderClassId);
    EXPECT_TRUE(OM::OM_describe_class(ShipJA::DeckListItemBuilderClassId).flags & OM::OM_CLASS_TRANSIENT);
    EXPECT_TRUE(OM::OM_describe_class(Ship::YFrameBuilderClassId).flags & OM::OM_CLASS_TRANSIENT);
    for (const char* name : {"Vemo::ShipJA::MarkingLineBuilder", "Vemo::Ship::InsertSheetBodyBuilder",
                             "Vemo::Ship::MarkingLineData", "Vemo::Ship::MarkingLine"})
        EXPECT_TRUE(OM::OM_describe_class(OM::OM_ask_class_id(name)).flags & OM::OM_CLASS_TRANSIENT) << name;
    Reopen();
    EXPECT_TRUE(OM::OM_ask_partition_objects_of_class(PART_ask_partition(m_part), ShipJA::DeckListItemBuilderClassId)
                    .empty());
}

// What the earlier build announces to the automation layer at load: a
// creator method on the host's feature collection per builder class, a file
// registration per binding unit, in its start-up order.
TEST_F(LegacyBesideModule, TheLibraryAnnouncesItsCreatorsAndBindingUnitsInItsStartUpOrder) {
    const std::vector<std::string> creators = {
        "CreateBulkHeadsBuilder",   "CreateDecksBuilder",     "CreateFrameBarOutBuilder",
        "CreateInsertFramesBuilder", "CreateInsertSheetBodyBuilder", "CreateItFramesBuilder",
        "CreateMainDimensionsBuilder", "CreateMarkingLineBuilder", "CreateTransFrameBuilder",
        "CreateYFrameBuilder",      "CreateZFrameBuilder"};
    // The start-up order: each creator before the registrations of its units.
    const std::vector<std::string> order = {
        "creator Features.FeatureCollection.CreateBulkHeadsBuilder", "file initializer BulkHeadsBuilder",
        "file initializer BulkHeads", "file initializer BulkHeadListItemBuilder",
        "creator Features.FeatureCollection.CreateDecksBuilder", "file initializer DecksBuilder",
        "file initializer Decks", "file initializer DeckListItemBuilder",
        "creator Features.FeatureCollection.CreateFrameBarOutBuilder", "file initializer FrameBarOutBuilder",
        "file initializer FrameBarOut",
        "creator Features.FeatureCollection.CreateInsertFramesBuilder", "file initializer InsertFramesBuilder",
        "creator Features.FeatureCollection.CreateInsertSheetBodyBuilder", "file initializer InsertSheetBodyBuilder",
        "file initializer InsertSheetBody",
        "creator Features.FeatureCollection.CreateItFramesBuilder", "file initializer ItFramesBuilder",
        "file initializer ItFrames", "file initializer ItFrameListItemBuilder",
        "creator Features.FeatureCollection.CreateMainDimensionsBuilder", "file initializer MainDimensionsBuilder",
        "file initializer MainDimensions",
        "creator Features.FeatureCollection.CreateMarkingLineBuilder", "file initializer MarkingLineBuilder",
        "creator Features.FeatureCollection.CreateTransFrameBuilder", "file initializer TransFrameBuilder",
        "file initializer TransFrame", "file initializer TransFrameListItemBuilder",
        "creator Features.FeatureCollection.CreateYFrameBuilder", "file initializer YFrameBuilder",
        "creator Features.FeatureCollection.CreateZFrameBuilder", "file initializer ZFrameBuilder"};
    std::vector<std::string> announced;
    for (const std::string& line : JAM::AskRegistrationLog())
        if (std::find(order.begin(), order.end(), line) != order.end()) announced.push_back(line);
    EXPECT_EQ(announced, order);

    std::vector<std::string> onCollection = JAM::AskCreatorMethods("Features.FeatureCollection");
    std::vector<std::string> registered;
    for (const std::string& c : creators)
        if (std::count(onCollection.begin(), onCollection.end(), c) == 1) registered.push_back(c);
    EXPECT_EQ(registered, creators);
    // The list items are made by their builders, never by the collection.
    for (const char* item : {"CreateBulkHeadListItemBuilder", "CreateDeckListItemBuilder", "CreateItFrameListItemBuilder",
                             "CreateTransFrameListItemBuilder"})
        EXPECT_EQ(std::count(onCollection.begin(), onCollection.end(), item), 0) << item;
    // A registration name is the class without "Features.": the class itself is no file.
    EXPECT_TRUE(JAM::HasFileInitializer("BulkHeadsBuilder"));
    EXPECT_FALSE(JAM::HasFileInitializer("Features.BulkHeadsBuilder"));
}

TEST_F(LegacyBesideModule, TheModulesClassesOfTheSameRoleKeepTheirOwnForm) {
    // The module's frame row holds its spacing as an expression, the earlier
    // build's as a number, under the same class name.
    OM::ClassDescription module = OM::OM_describe_class(ModuleClass("Vemo::ShipJA::TransFrameListItemBuilder"));
    OM::ClassDescription legacy = OM::OM_describe_class(LegacyClass("Vemo::ShipJA::TransFrameListItemBuilder"));
    EXPECT_EQ(module.attributes, (std::vector<std::string>{"m_frameSpacing", "m_endFrame"}));
    EXPECT_EQ(legacy.attributes, (std::vector<std::string>{"m_spacing", "m_endFrame"}));
    // Its automation class is the module's own, with the expression's getter.
    EXPECT_TRUE(JAM::FindMember("Features.ShipDesign.TransFrameListItemBuilder", 1, "FrameSpacing"));
    EXPECT_FALSE(JAM::FindMember("Features.ShipDesign.TransFrameListItemBuilder", 1, "Spacing"));

    // One export name in both libraries: each handle reaches its own code.
    const char* shared = "XJA_TRANS_FRAME_BUILDER_get_attrib_name";
    void* fromModule = dlsym(BesideModule().handle, shared);
    void* fromLegacy = dlsym(BesideLegacy().handle, shared);
    ASSERT_NE(fromModule, nullptr);
    ASSERT_NE(fromLegacy, nullptr);
    EXPECT_NE(fromModule, fromLegacy);
    EXPECT_EQ(FileOfAddress(fromModule), FileOfAddress(BesideModule().address));
    EXPECT_EQ(FileOfAddress(fromLegacy), FileOfAddress(BesideLegacy().address));
}
