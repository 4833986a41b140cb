// The manufacturing preparation builder on an assembly of a plate part (used
// twice) and a profile part, each holding typed fixture steel.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "manprep_fixtures.h"
#include "plate_fixtures.h"
#include "ship/no/ind/ShipJA_ManufacturingPreparationBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/mfgoutput/Ship_ManPrepUtils.h"
#include "vemo/attr.h"
#include "vemo/builder.h"
#include "vemo/error.h"
#include "vemo/journal.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"

using namespace Vemo;
using ShipJA::ManufacturingPreparationBuilder;
namespace fs = std::filesystem;

namespace {

// Lets unique_ptr release a builder through JAX_destroy_builder instead of delete. unique_ptr
// skips its deleter when it holds null, so the null test matters only when the operator is called
// directly.
struct DestroyBuilder {
    void operator()(JAX_BASE_BUILDER* b) const {
        if (b) JAX_destroy_builder(b);
    }
};
using BuilderPtr = std::unique_ptr<ManufacturingPreparationBuilder, DestroyBuilder>;

// Gives each test a fresh assembly with three occurrences, two of the plate part and one of the
// profile part, plus a builder on that assembly. Tests reach the bodies through m_plate and
// m_profile, and the components through m_plateOccs and m_profileOcc.
class ManPrepBuilder : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        // The test's name is part of the folder, so tests do not share files. The folder is
        // emptied first because an earlier run may have left saved parts in it.
        m_dir = fs::path(::testing::TempDir()) /
                ("manprep_builder_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        ManPrepFx::WriteConfig((fs::path(::testing::TempDir()) / "manprep_builder_config").string());
        m_platePart = PlateFx::NewPart((m_dir / "plate.prt").string());
        ManPrepFx::SetIdentifiers();
        // FlatPlate is not told which part to use, so it has to come after the plate part is made
        // and before the profile part is.
        m_plate = ManPrepFx::FlatPlate(2000, 1000.5, 12);
        m_profilePart = PlateFx::NewPart((m_dir / "profile.prt").string());
        m_profile = ManPrepFx::CutLProfile();
        m_assembly = PlateFx::NewPart((m_dir / "assembly.prt").string());
        // The plate part is listed twice on purpose: this gives the two occurrences that the
        // sharing and journal tests rely on.
        for (PART_part* child : {m_platePart, m_platePart, m_profilePart})
            ASSY_create_component(m_assembly, PART_ask_name(child).str().c_str(), nullptr);
        m_plateOccs = OCC_ask_occs_of_part_in_assy(m_assembly, m_platePart);
        const std::vector<tag_t> profiles = OCC_ask_occs_of_part_in_assy(m_assembly, m_profilePart);
        // A fatal failure here ends SetUp before front() or a later m_plateOccs[0] can read an
        // empty vector. The test body is then skipped, but TearDown still runs, with m_builder
        // null.
        ASSERT_EQ(2u, m_plateOccs.size());
        ASSERT_EQ(1u, profiles.size());
        m_profileOcc = profiles.front();
        m_builder.reset(ShipJA::ManufacturingPreparationBuilderFactory::Create(m_assembly));
    }
    void TearDown() override {
        // The builder was created on the assembly, so it is destroyed before the parts are closed.
        m_builder.reset();
        PART_close_all();
    }

    // Returns a copy as plain strings, which is empty when the component has no entry. Indexing
    // the result is therefore valid only after a successful initialisation.
    std::vector<std::string> Values(tag_t component) const {
        std::vector<std::string> out;
        if (const std::vector<UString>* v = m_builder->ValuesOf(component))
            for (const UString& s : *v) out.push_back(s.str());
        return out;
    }
    static std::string PartValue(PART_part* part, const char* key) {
        return PlateFx::HostString(OM_ask_object_tag(part), ManPrepFx::PartTitle(key).c_str());
    }
    // The plate initialised and completed with a material.
    void ReadyPlate() {
        // Initialising must come first because it creates the list indexed on the next line, where
        // position 3 is the material. ASSERT returns only from this helper, so a test calling it
        // goes on after a failure.
        ASSERT_EQ(0, m_builder->InitializeDesignElementAttributes(m_plateOccs[0]));
        (*m_builder->ValuesOf(m_plateOccs[0]))[3] = UString("S355");
        m_builder->GetSteelComponents()->Add(m_plateOccs[0]);
    }

    fs::path m_dir;
    PART_part *m_platePart = nullptr, *m_profilePart = nullptr, *m_assembly = nullptr;
    tag_t m_plate = NULL_TAG, m_profile = NULL_TAG, m_profileOcc = NULL_TAG;
    std::vector<tag_t> m_plateOccs;
    BuilderPtr m_builder;
};

TEST_F(ManPrepBuilder, InitialisingFillsTypeNameAndSizeFromTheBody) {
    using ManPrepFx::kPlanar;
    using ManPrepFx::kProfileType;
    using ManPrepFx::kSheetType;
    // The values stand in the order name, type, size, material, form, description. The name starts
    // out equal to the type, and the plate's size is its thickness, 12. The profile gets no size,
    // and neither component gets a material.
    struct {
        const char* name;
        tag_t component;
        std::vector<std::string> values;
    } cases[] = {
        {"bare plate", m_plateOccs[0], {kSheetType, kSheetType, "12", "", kPlanar, ""}},
        {"profile", m_profileOcc, {kProfileType, kProfileType, "", "", kPlanar, ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(0, m_builder->InitializeDesignElementAttributes(c.component));
        EXPECT_EQ(c.values, Values(c.component));
    }
}

TEST_F(ManPrepBuilder, TwoOccurrencesOfAComponentShareOneEntry) {
    ASSERT_EQ(0, m_builder->InitializeDesignElementAttributes(m_plateOccs[0]));
    // This compares the pointers, not the texts: both occurrences must lead to the same list, so
    // an edit made through one is seen through the other.
    EXPECT_EQ(m_builder->ValuesOf(m_plateOccs[0]), m_builder->ValuesOf(m_plateOccs[1]));
    (*m_builder->ValuesOf(m_plateOccs[1]))[0] = UString("edited");
    // Initialising again through the other occurrence keeps the edit.
    EXPECT_EQ(0, m_builder->InitializeDesignElementAttributes(m_plateOccs[1]));
    EXPECT_EQ("edited", Values(m_plateOccs[0])[0]);
    // Two initialisations through different occurrences still leave a single entry, because the
    // occurrences belong to one part.
    EXPECT_EQ(1u, m_builder->AttributeMap()->size());
}

TEST_F(ManPrepBuilder, AComponentTheBodySearchRefusesGetsNoEntry) {
    PART_part* empty = PlateFx::NewPart((m_dir / "empty.prt").string());
    // The part is not placed in the assembly, so its own object tag is passed. The code is the one
    // GetBodiesForManufacturing returns for a part without a body, and the failed call must not
    // leave an entry behind.
    EXPECT_EQ(3686521, m_builder->InitializeDesignElementAttributes(OM_ask_object_tag(empty)));
    EXPECT_EQ(nullptr, m_builder->ValuesOf(OM_ask_object_tag(empty)));
}

TEST_F(ManPrepBuilder, CommitRefusesComponentsNotReadyAndWritesNothing) {
    struct {
        const char* name;
        std::function<void(ManufacturingPreparationBuilder&)> prepare;
        int code;
    } cases[] = {
        {"selected but never initialised",
         [&](ManufacturingPreparationBuilder& b) { b.GetSteelComponents()->Add(m_plateOccs[0]); }, 3686523},
        {"no material",
         [&](ManufacturingPreparationBuilder& b) {
             // The material at position 3 is not filled by initialising, so selecting the plate
             // straight afterwards is refused with 3686524.
             b.InitializeDesignElementAttributes(m_plateOccs[0]);
             b.GetSteelComponents()->Add(m_plateOccs[0]);
         },
         3686524},
        {"a profile without size",
         [&](ManufacturingPreparationBuilder& b) {
             // A profile needs both size and material typed in. Only the material is set here, so
             // the missing size alone causes the refusal.
             b.InitializeDesignElementAttributes(m_profileOcc);
             (*b.ValuesOf(m_profileOcc))[3] = UString("S235");
             b.GetSteelComponents()->Add(m_profileOcc);
         },
         3686524},
        {"a ready plate beside one not initialised",
         [&](ManufacturingPreparationBuilder& b) {
             // The plate alone could be committed. With the uninitialised profile beside it the
             // whole commit must fail, and the checks below show that the plate was not written
             // first.
             b.InitializeDesignElementAttributes(m_plateOccs[0]);
             (*b.ValuesOf(m_plateOccs[0]))[3] = UString("S355");
             b.GetSteelComponents()->Add(m_plateOccs[0]);
             b.GetSteelComponents()->Add(m_profileOcc);
         },
         3686523},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new builder for each case keeps the selection and values of the case before from
        // carrying over.
        BuilderPtr b(ShipJA::ManufacturingPreparationBuilderFactory::Create(m_assembly));
        c.prepare(*b);
        // The same code must come back from validate_nothrow as a return value and from commit as
        // an exception.
        EXPECT_EQ(c.code, b->validate_nothrow());
        try {
            b->commit();
            ADD_FAILURE() << "the commit went through";
        } catch (const Error::Exception& e) {
            EXPECT_EQ(c.code, e.askCode());
            EXPECT_STREQ(ERROR_decode(c.code), e.what());
        }
        // The cases share the same parts, so a value written by one case would show up here in
        // that case and in the ones after it.
        EXPECT_EQ("<none>", PlateFx::HostString(m_plate, "SA_TYPE"));
        EXPECT_EQ("<none>", PartValue(m_platePart, "COMPONENT_TYPE"));
        EXPECT_EQ("<none>", PlateFx::HostString(m_profile, "SA_TYPE"));
    }
}

TEST_F(ManPrepBuilder, CommitWritesEveryValueAndARecommitTheNewSectionNumber) {
    ReadyPlate();
    m_builder->SetSectionNumber(UString("S10"));
    m_builder->SetSaProject(UString("NB42"));
    EXPECT_EQ(0, m_builder->validate_nothrow()) << "an empty description passes";
    EXPECT_EQ(NULL_TAG, m_builder->commit());
    m_builder->SetSectionNumber(UString("S20"));
    m_builder->commit();
    // Initialising gives six values, and committing adds section number and project to make eight.
    // The second commit must replace the section number in place, not add another pair.
    EXPECT_EQ(8u, Values(m_plateOccs[0]).size());

    const std::string saved = (m_dir / "plate.prt").string();
    // The part is saved and closed so that the attributes below are read from the file, not from
    // the session.
    PART_save(m_platePart);
    m_builder.reset();
    PART_close_all();
    std::map<std::string, std::string> attrs;
    for (const Attr::UserAttribute& a : PART_ask_part_attrs_in_file(saved.c_str()))
        attrs[a.title.str()] = a.value.GetString().str();
    // The section number is that of the second commit. The plate size joins the 2000 by 1000.5
    // sides with an X, each with three decimals.
    const std::pair<const char*, const char*> expected[] = {
        {"COMPONENT_NAME", ManPrepFx::kSheetType},  {"COMPONENT_TYPE", ManPrepFx::kSheetType},
        {"COMPONENT_SIZE", "12"},                   {"COMPONENT_MATERIAL", "S355"},
        {"COMPONENT_FORM", ManPrepFx::kPlanar},     {"COMPONENT_DESCRIPTION", ""},
        {"COMPONENT_SECTIONNO", "S20"},             {"COMPONENT_PROJECT", "NB42"},
        {"COMPONENT_PLATE_SIZE", "2000.000X1000.500"}};
    for (const auto& e : expected) EXPECT_EQ(e.second, attrs[ManPrepFx::PartTitle(e.first)]) << e.first;
}

TEST_F(ManPrepBuilder, JournalReadsAndEditsValuesByTypeWithinTheList) {
    const std::string builder = "Features.ShipDesign.ManufacturingPreparationBuilder(#" +
                                std::to_string(m_builder->ask_tag()) + ")";
    // A journal names an object by # and its tag, so two occurrences of one part are two different
    // arguments.
    const std::string first = "#" + std::to_string(m_plateOccs[0]), second = "#" + std::to_string(m_plateOccs[1]);
    Journal::ReplayResult r = Journal::ReplayText(
        builder + ".GetDesignElementAttributeValue(designelement=" + first + ", attrtype=SaSize)\n", "early.jou");
    EXPECT_EQ(3686523, r.code) << r.message;

    // Initialises through the first occurrence and sets the material through the second, which
    // works only because both share one entry. SectionNumber is assigned as a property of the
    // builder.
    r = Journal::ReplayText(builder + ".InitializeDesignElementAttributes(designelement=" + first + ")\n" +
                                builder + ".SetDesignElementAttributeValue(designelement=" + second +
                                ", attrtype=SaMaterial, attrvalue=\"S460\")\n" + builder +
                                ".SectionNumber = \"S7\"\n",
                            "edit.jou");
    ASSERT_EQ(0, r.code) << r.message;
    EXPECT_EQ("S460", Values(m_plateOccs[0])[3]);
    EXPECT_EQ("S7", m_builder->GetSectionNumber().str());

    // The list holds six values at positions 0 to 5, so -1 and 6 are the nearest types outside it
    // on either side.
    for (int type : {-1, 6}) {
        SCOPED_TRACE(type);
        const std::string args = "(designelement=" + first + ", attrtype=" + std::to_string(type);
        for (const std::string& call :
             {".GetDesignElementAttributeValue" + args + ")", ".SetDesignElementAttributeValue" + args + ", attrvalue=\"x\")"}) {
            r = Journal::ReplayText(builder + call + "\n", "range.jou");
            EXPECT_NE(std::string::npos, r.message.find("invalid vector<T> subscript")) << r.message;
        }
    }
    // A refused set must not lengthen the list. It still has six values although a section number
    // was set, since nothing has been committed.
    EXPECT_EQ(6u, Values(m_plateOccs[0]).size());
}

}  // namespace
