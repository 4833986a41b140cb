// The manufacturing-preparation utilities on typed fixture steel held by
// body objects of a millimetre part.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "manprep_fixtures.h"
#include "plate_fixtures.h"
#include "ship/no/ind/mfgoutput/Ship_ManPrepUtils.h"
#include "ship/no/ind/rules/Ship_MaterialData.h"
#include "ship/no/ind/steel/Ship_SteelInsulationUtils.h"
#include "vemo/attr.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/link.h"
#include "vemo/part.h"
#include "vemo/env.h"
#include "vemo/spreadsheet.h"

using namespace Vemo;
namespace MP = Vemo::Ship::ManPrepUtils;

namespace {

// Gives each test one new part in m_part, into which the fixture bodies go. Tests that need
// several parts close the old one and assign m_part again.
class ManPrep : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        m_dir = std::filesystem::path(::testing::TempDir()) /
                ("manprep_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(m_dir);
        // The configuration is written anew before each test, because its folder is shared by the
        // whole fixture and one test writes a changed version.
        ManPrepFx::WriteConfig((std::filesystem::path(::testing::TempDir()) / "manprep_config").string());
        m_part = PlateFx::NewPart((m_dir / "component.prt").string());
        ManPrepFx::SetIdentifiers();
    }
    void TearDown() override { PART_close_all(); }

    // Looks the tag up on every call, so it follows m_part when a test replaces the part.
    tag_t PartTag() const { return OM_ask_object_tag(m_part); }
    static void SetString(tag_t object, const char* title, const char* value) {
        Attr::SetUserAttribute(object, "Test", title, Attr::Value(UString(value)));
    }

    std::filesystem::path m_dir;
    PART_part* m_part = nullptr;
};

// One row of the body search table. The make function must run after the case's new part exists,
// because the tags it returns belong to that part.
struct SearchCase {
    const char* name;
    // Makes the part's bodies; returns those expected in the output, in order.
    std::function<std::vector<tag_t>()> make;
    // The type goes in and out through the same string: it is set to typeIn before the call and
    // compared with typeOut afterwards, for refused searches too.
    const char* typeIn;
    int code;
    const char* typeOut;
};

TEST_F(ManPrep, BodySearchFindsTheBodiesToPrepareAndTheirCommonType) {
    using namespace ManPrepFx;
    const SearchCase cases[] = {
        {"no body", [] { return std::vector<tag_t>{}; }, "", 3686521, ""},
        {"one plate", [] { return std::vector<tag_t>{FlatPlate(200, 100, 10)}; }, "", 0, kSheetType},
        {"plate typed in any case",
         [] { return std::vector<tag_t>{FlatPlate(200, 100, 10, "pLaTe")}; }, "", 0, "pLaTe"},
        {"plate of the type asked", [] { return std::vector<tag_t>{FlatPlate(200, 100, 10)}; }, "SHEET", 0, "SHEET"},
        {"plate where a profile is asked",
         [] {
             // The plate is made but not returned, because a body of the wrong type must not reach
             // the output. The type asked for stays unchanged.
             FlatPlate(200, 100, 10);
             return std::vector<tag_t>{};
         },
         kProfileType, 3686522, kProfileType},
        {"two plates",
         [] { return std::vector<tag_t>{FlatPlate(200, 100, 10), FlatPlate(300, 100, 10)}; }, "", 3686527,
         kSheetType},
        {"two profiles", [] { return std::vector<tag_t>{CutLProfile(), CutLProfile()}; }, "", 3686528, kProfileType},
        {"two insulation blocks",
         [] { return std::vector<tag_t>{InsulationBlock(0), InsulationBlock(500)}; }, "", 0, kInsulationType},
        {"plate then insulation",
         [] {
             // The plate comes first and sets the common type. The insulation block then does not
             // match, so the search returns 3686522 with the plate already in the output.
             const tag_t plate = FlatPlate(200, 100, 10);
             InsulationBlock(500);
             return std::vector<tag_t>{plate};
         },
         "", 3686522, kSheetType},
        {"untyped bodies only",
         [] {
             // Bodies without a usable type give 3686525, which differs from the 3686521 of a part
             // that has no body at all.
             FlatPlate(200, 100, 10, "");
             PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
             return std::vector<tag_t>{};
         },
         "", 3686525, ""},
        {"an untyped body beside a plate",
         [] {
             // The untyped body is made first, so the search has to pass over it and still take
             // its type from the plate.
             PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
             return std::vector<tag_t>{FlatPlate(200, 100, 10)};
         },
         "", 0, kSheetType},
        {"a type nobody prepares",
         [] { return std::vector<tag_t>{FlatPlate(200, 100, 10, "Bracket")}; }, "", 3686526, "Bracket"},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        PART_close_all();
        // Each case starts from an empty part, otherwise bodies of the case before would be found
        // as well. PartTag below reads the new m_part.
        m_part = PlateFx::NewPart((m_dir / "search.prt").string());
        const std::vector<tag_t> expected = c.make();
        UString type(c.typeIn);
        std::vector<tag_t> bodies;
        // A failure code does not imply an empty output. Two plates give 3686527 and two profiles
        // 3686528, yet both bodies are returned each time, while two insulation blocks are
        // accepted with 0.
        EXPECT_EQ(c.code, MP::GetBodiesForManufacturing(PartTag(), type, bodies));
        EXPECT_EQ(std::string(c.typeOut), type.str());
        EXPECT_EQ(expected, bodies);
    }
}

TEST_F(ManPrep, BodySearchTakesTheTypeFromTheManufacturingAttributeWhenTheBodyHasNoSourceType) {
    // MakeBody sets no source type here, so the SA_TYPE set on the next line is the only type the
    // search can find.
    const tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
    SetString(plate, "SA_TYPE", "PLATE");
    UString type;
    std::vector<tag_t> bodies;
    EXPECT_EQ(0, MP::GetBodiesForManufacturing(PartTag(), type, bodies));
    EXPECT_EQ("PLATE", type.str());
    EXPECT_EQ(std::vector<tag_t>{plate}, bodies);
}

TEST_F(ManPrep, BodySearchKeepsOnlyTheDesignBodiesWhenSomeAreMarked) {
    // After the switch to manufacturing mode the part holds the design body
    // and its manufacturing copy, both typed: only the design body counts.
    for (const char* mark : {"DesignBody", "SHIP_MK_TYPE_DESIGN_BODY_TEXT"}) {
        SCOPED_TRACE(mark);
        PART_close_all();
        m_part = PlateFx::NewPart((m_dir / "switched.prt").string());
        // Two equal plates would normally be refused with 3686527, as in the table above. The
        // search succeeds only if the marks remove the copy before the bodies are counted.
        const tag_t design = ManPrepFx::FlatPlate(200, 100, 10);
        const tag_t copy = ManPrepFx::FlatPlate(200, 100, 10);
        // Both spellings in the loop must be recognised as the design body's mark.
        SetString(design, "MK_TYPE", mark);
        SetString(copy, "MK_TYPE", "ManufacturingBody");
        UString type;
        std::vector<tag_t> bodies;
        EXPECT_EQ(0, MP::GetBodiesForManufacturing(PartTag(), type, bodies));
        EXPECT_EQ(std::vector<tag_t>{design}, bodies);
    }
}

TEST_F(ManPrep, BodySearchFindsNoSolidWhenTheOnlySolidIsExtracted) {
    const tag_t source = ManPrepFx::FlatPlate(200, 100, 10);
    PART_part* target = PlateFx::NewPart((m_dir / "target.prt").string());
    FEATURE_RECORD* link = nullptr;
    ASSERT_EQ(0, FERREL_create_linked_body(target, source, NULL_TAG, &link));
    // Shows that the target really holds a body. The 3686521 below therefore comes from the search
    // leaving out the linked body, not from an empty part.
    ASSERT_NE(NULL_TAG, FREC_ask_body(link));
    UString type;
    std::vector<tag_t> bodies;
    EXPECT_EQ(3686521, MP::GetBodiesForManufacturing(OM_ask_object_tag(target), type, bodies));
    EXPECT_TRUE(bodies.empty());
}

}  // namespace

namespace {

using ManPrepFx::PartTitle;

// The values a plate component is prepared with.
std::vector<UString> PlateValues(const char* form = ManPrepFx::kPlanar) {
    // The position decides the meaning: name, type, size, material, form, description, section
    // number, project. The first six match the list the builder fills on initialising, and the
    // last two are those it adds on commit.
    return {UString("P1"),   UString(ManPrepFx::kSheetType), UString("12"), UString("S355"),
            UString(form),   UString("deck plate"),          UString("S10"), UString("NB42")};
}

// Uses the same eight positions as PlateValues, with a section name as the size instead of a
// thickness.
std::vector<UString> ProfileValues() {
    return {UString("L1"),       UString(ManPrepFx::kProfileType), UString("L100x80x10"), UString("S235"),
            UString("FLAT"),     UString(""),                      UString("S10"),        UString("NB42")};
}

TEST_F(ManPrep, FlatPlateGetsItsSizeLengthAndWidthOnBodyAndPart) {
    const tag_t plate = ManPrepFx::FlatPlate(2000, 1000.5, 12);
    // The thickness is the 12 between the two large faces, not one of the 2000 or 1000.5 sides.
    EXPECT_NEAR(12.0, MP::AskBodyThickness(plate), 1e-9);
    MP::AssignDesignElementManPrepAttributes(PartTag(), PlateValues());
    // Saving, closing and opening again shows that the attributes are stored with the part. The
    // old plate tag must not be used after the close, so the body is searched for again.
    const std::string saved = (m_dir / "prepared.prt").string();
    PART_save_as(m_part, saved);
    PART_close_all();

    m_part = PART_open(saved);
    ASSERT_NE(nullptr, m_part);
    std::vector<tag_t> bodies;
    UString type;
    ASSERT_EQ(0, MP::GetBodiesForManufacturing(PartTag(), type, bodies));
    ASSERT_EQ(1u, bodies.size());
    const tag_t body = bodies.front();
    // The last three rows are not in the value list. They are measured from the body, and 1000.5
    // becomes 1000.500 with three decimals.
    const struct {
        const char* title;
        const char* value;
    } onBody[] = {{"SA_NAME", "P1"},
                  {"SA_TYPE", ManPrepFx::kSheetType},
                  {"SA_SIZE", "12"},
                  {"SA_MATERIAL", "S355"},
                  {"SA_FORM", ManPrepFx::kPlanar},
                  {"SA_DESCRIPTION", "deck plate"},
                  {"SA_PLATE_SIZE", "2000.000X1000.500"},
                  {"SA_LENGTH", "2000.000"},
                  {"SA_WIDTH", "1000.500"}};
    for (const auto& row : onBody) EXPECT_EQ(row.value, PlateFx::HostString(body, row.title)) << row.title;
    // The part carries the body's values under the titles the configuration maps, and also the
    // section number and project, which are checked only here.
    const struct {
        const char* key;
        const char* value;
    } onPart[] = {{"COMPONENT_NAME", "P1"},
                  {"COMPONENT_TYPE", ManPrepFx::kSheetType},
                  {"COMPONENT_SIZE", "12"},
                  {"COMPONENT_MATERIAL", "S355"},
                  {"COMPONENT_FORM", ManPrepFx::kPlanar},
                  {"COMPONENT_DESCRIPTION", "deck plate"},
                  {"COMPONENT_SECTIONNO", "S10"},
                  {"COMPONENT_PROJECT", "NB42"},
                  {"COMPONENT_PLATE_SIZE", "2000.000X1000.500"},
                  {"COMPONENT_LENGTH", "2000.000"},
                  {"COMPONENT_WIDTH", "1000.500"}};
    for (const auto& row : onPart)
        EXPECT_EQ(row.value, PlateFx::HostString(PartTag(), PartTitle(row.key).c_str())) << row.key;
}

TEST_F(ManPrep, APlateOfAnotherFormGetsNoPlateSize) {
    const tag_t plate = ManPrepFx::FlatPlate(2000, 1000, 12);
    // The body is flat, but the form in the value list says otherwise. The value in the list
    // decides whether a plate size is written, not the geometry.
    MP::AssignDesignElementManPrepAttributes(PartTag(), PlateValues(ManPrepFx::kFormed));
    EXPECT_EQ(ManPrepFx::kFormed, PlateFx::HostString(plate, "SA_FORM"));
    EXPECT_EQ("<none>", PlateFx::HostString(plate, "SA_PLATE_SIZE"));
    EXPECT_EQ("<none>", PlateFx::HostString(PartTag(), PartTitle("COMPONENT_PLATE_SIZE").c_str()));
}

TEST_F(ManPrep, AComponentKeyTheConfigurationDoesNotMapIsNotWritten) {
    // The second argument names the key to leave out of the mapping.
    ManPrepFx::WriteConfig((std::filesystem::path(::testing::TempDir()) / "manprep_config").string(),
                           "COMPONENT_SIZE");
    ManPrepFx::FlatPlate(2000, 1000, 12);
    MP::AssignDesignElementManPrepAttributes(PartTag(), PlateValues());
    std::vector<std::string> titles;
    for (const Attr::UserAttribute& a : Attr::GetUserAttributes(PartTag())) titles.push_back(a.title.str());
    // A key without a mapping has no title, so writing it anyway would show up as an attribute
    // with an empty title.
    EXPECT_EQ(0, std::count(titles.begin(), titles.end(), std::string()));
    EXPECT_EQ(0, std::count(titles.begin(), titles.end(), PartTitle("COMPONENT_SIZE")));
    EXPECT_EQ("S355", PlateFx::HostString(PartTag(), PartTitle("COMPONENT_MATERIAL").c_str()));
    // Writes the full mapping back, since the configuration folder is shared by the tests of this
    // fixture.
    ManPrepFx::WriteConfig((std::filesystem::path(::testing::TempDir()) / "manprep_config").string());
}

TEST_F(ManPrep, AValueListWithoutItsTypeIsOutOfRange) {
    const tag_t plate = ManPrepFx::FlatPlate(200, 100, 10);
    // The list ends after position 0, so reading the type at position 1 must throw from each of
    // the three entry points.
    const std::vector<UString> nameOnly{UString("P1")};
    EXPECT_THROW(MP::AssignDesignElementManPrepAttributes(PartTag(), nameOnly), std::out_of_range);
    EXPECT_THROW(MP::AssignBodyManPrepAttributes(plate, nameOnly), std::out_of_range);
    EXPECT_THROW(MP::AssignPartManPrepAttributes(PartTag(), PartTag(), nameOnly), std::out_of_range);
    // The name was present in the list, yet it must not be written: the type has to be read before
    // the first attribute is set.
    EXPECT_EQ("<none>", PlateFx::HostString(plate, "SA_NAME"));
    EXPECT_EQ("<none>", PlateFx::HostString(PartTag(), PartTitle("COMPONENT_NAME").c_str()));
}

// Marks the faces of the block facing those ways as lying against steel, as
// the insulation feature marks them.
tag_t Contact(tag_t block, const std::vector<std::array<double, 3>>& directions) {
    const tag_t attdef = Ship::InsulationUtils::ContactFaceAttdef();
    // Each direction picks one face of the block's kernel body, which then gets an empty
    // attribute. Its presence alone marks the contact, so it carries no data.
    for (const auto& d : directions) {
        tag_t attrib = NULL_TAG;
        QG_ATTRIB_create_empty(PlateFx::KernelFaceFacing(SOLID_ask_kernel_body(block), d[0], d[1], d[2]), attdef,
                               &attrib);
    }
    // The block is handed back so that a table row can build and mark it in a single expression.
    return block;
}

// One row of the form table: make builds a body in the fixture's part and form is the text
// expected for it.
struct FormCase {
    const char* name;
    std::function<tag_t()> make;
    const char* form;
};

TEST_F(ManPrep, FormTextFollowsTheBodysKindAndFaces) {
    using namespace ManPrepFx;
    // For plates the form follows the faces: flat is planar, cylindrical or knuckled is formed,
    // and a B-surface is curved. For insulation the contact faces count: one gives planar, and two
    // at right angles give formed.
    const FormCase cases[] = {
        {"flat plate", [] { return FlatPlate(200, 100, 10); }, kPlanar},
        {"cylindrical plate", [] { return CylindricalPlate(); }, kFormed},
        {"knuckled plate", [] { return KnuckledPlate(); }, kFormed},
        {"B-surface plate", [] { return BSurfacePlate(); }, kCurved},
        {"plate typed in lower case", [] { return CylindricalPlate("plate"); }, kFormed},
        {"plate typed only by its prepared type",
         [] {
             // The body has no source type, so SA_TYPE alone makes it a plate. Its moulding face
             // is marked by hand on the side facing -z.
             const tag_t body = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
             PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
             Attr::SetUserAttribute(body, "Test", "SA_TYPE", Attr::Value(UString(kSheetType)));
             Attr::SetUserAttribute(PlateFx::FaceFacing(body, 0, 0, -1), "Test", "MK_TYPE",
                                    Attr::Value(UString("MOLDINGLINE")));
             return body;
         },
         kPlanar},
        {"untyped body", [] { return PlateFx::MakeBody([] { return PlateFx::FlatPlate(); }); }, ""},
        {"a type nobody prepares", [] { return FlatPlate(200, 100, 10, "Bracket"); }, ""},
        {"angle bar", [] { return CutLProfile(); }, kPlanar},
        {"angle bar with its moulding faces apart",
         [] {
             // The plain bar is planar. Marking a second moulding face that does not connect to
             // the first is enough to turn the result into formed.
             const tag_t bar = CutLProfile();
             // The flange end faces the same way as the web's outer side
             // faces back: parallel, never tangent-connected.
             Attr::SetUserAttribute(PlateFx::FaceFacing(bar, 1, 0, 0), "Test", "MK_TYPE",
                                    Attr::Value(UString("MOLDINGLINE")));
             return bar;
         },
         kFormed},
        {"insulation without contact faces", [] { return InsulationBlock(0); }, ""},
        {"insulation on a deck", [] { return Contact(InsulationBlock(0), {{0, 0, -1}}); }, kPlanar},
        {"insulation on a deck and a wall", [] { return Contact(InsulationBlock(0), {{0, 0, -1}, {1, 0, 0}}); },
         kFormed},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The part is not renewed between cases, so bodies pile up in it. This does no harm
        // because the form is asked of one body at a time.
        const tag_t body = c.make();
        EXPECT_EQ(c.form, MP::AskManPrepBodyFormType(body, 0.01).str());
    }
}

// One row of the end cut table: which way the moulding side faces, whether both ends are cut, and
// the MK_END text expected on each end face.
struct EndCase {
    const char* name;
    double molding[3];  // the direction the moulding face faces
    bool bothEnds;
    const char* atStart;  // "MK_END" of the end face at y = 0
    const char* atEnd;    // and of the one at y = 500
};

TEST_F(ManPrep, EndCutFacesAreMarkedByTheEndTheyCut) {
    // The moulding side decides which end is the start. Facing -x it is the end at y = 0, and
    // facing +x it is the end at y = 500. A single cut is marked START even when it lies at y =
    // 500.
    const EndCase cases[] = {
        {"moulding side facing -x", {-1, 0, 0}, true, "START", "END"},
        {"moulding side facing +x", {1, 0, 0}, true, "END", "START"},
        {"one cut only", {-1, 0, 0}, false, "<none>", "START"},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        PART_close_all();
        m_part = PlateFx::NewPart((m_dir / "profile.prt").string());
        const tag_t bar = ManPrepFx::CutLProfile();
        const tag_t start = PlateFx::FaceFacing(bar, 0, -1, 0), end = PlateFx::FaceFacing(bar, 0, 1, 0);
        // The bar comes with its moulding side facing -x, so only the +x case has to exchange the
        // two marks.
        if (c.molding[0] > 0) {
            SetString(PlateFx::FaceFacing(bar, -1, 0, 0), "MK_TYPE", "OPPOSINGMOLDINGLINE");
            SetString(PlateFx::FaceFacing(bar, 1, 0, 0), "MK_TYPE", "MOLDINGLINE");
        }
        // Overwrites the type of the face at y = 0, after which only the face at y = 500 counts as
        // an end cut.
        if (!c.bothEnds) SetString(start, "VUZ_TYPE", "");
        MP::AssignDesignElementManPrepAttributes(PartTag(), ProfileValues());
        EXPECT_EQ(c.atStart, PlateFx::HostString(start, "MK_END"));
        EXPECT_EQ(c.atEnd, PlateFx::HostString(end, "MK_END"));
        // The size and parameter of each end's cut follow its end.
        const bool startFirst = std::string(c.atStart) == "START";
        const char* firstSize = startFirst ? "SIZE0" : "SIZE500";
        EXPECT_EQ(firstSize, PlateFx::HostString(bar, "SA_ENDCUT1_SIZE"));
        EXPECT_EQ(firstSize, PlateFx::HostString(PartTag(), PartTitle("COMPONENT_ENDCUT1_SIZE").c_str()));
        EXPECT_EQ(c.bothEnds ? (startFirst ? "SIZE500" : "SIZE0") : "<none>",
                  PlateFx::HostString(bar, "SA_ENDCUT2_SIZE"));
        // The length is the full 500 of the bar in all three cases, whichever end is the start and
        // however many cuts there are.
        EXPECT_EQ("500.000", PlateFx::HostString(PartTag(), PartTitle("COMPONENT_LENGTH").c_str()));
    }
}

TEST_F(ManPrep, AFeatureUpdateRefreshesOnlyAPreparedPart) {
    const tag_t plate = ManPrepFx::FlatPlate(2000, 1000, 12);
    FEATURE_RECORD* record = PlateFx::RecordOfBody(plate);
    // The part has not been prepared yet, so an update must not add any preparation attributes to
    // the body or the part.
    MP::UpdateManufacturingPreparation(record);
    EXPECT_EQ("<none>", PlateFx::HostString(plate, "SA_TYPE"));
    EXPECT_EQ("<none>", PlateFx::HostString(plate, "SA_PLATE_SIZE"));
    EXPECT_EQ("<none>", PlateFx::HostString(PartTag(), PartTitle("COMPONENT_TYPE").c_str()));

    MP::AssignDesignElementManPrepAttributes(PartTag(), PlateValues());
    // The plate is edited: its material changes at the source.
    SetString(plate, "VUZ_MATERIAL", "S460");
    MP::UpdateManufacturingPreparation(record);
    // The new source material reaches first the body and then the part. The section number cannot
    // come from the plate, so the update has to keep the one already stored.
    EXPECT_EQ("S460", PlateFx::HostString(plate, "SA_MATERIAL"));
    EXPECT_EQ("S460", PlateFx::HostString(PartTag(), PartTitle("COMPONENT_MATERIAL").c_str()));
    EXPECT_EQ("S10", PlateFx::HostString(PartTag(), PartTitle("COMPONENT_SECTIONNO").c_str()));
    // A null record must be accepted and ignored.
    MP::UpdateManufacturingPreparation(nullptr);
}

TEST_F(ManPrep, LargestFaceSkipsTheFaceAskedAndKeepsTheFirstOfEqualOnes) {
    // This is a bare kernel body, not the body object of a part, so closing the parts is not
    // relied on to free it. The test deletes it at the end.
    const tag_t kernel = PlateFx::FlatPlate(2000, 1000, 12);
    const tag_t top = PlateFx::KernelFaceFacing(kernel, 0, 0, 1), bottom = PlateFx::KernelFaceFacing(kernel, 0, 0, -1);
    const std::vector<tag_t> faces = PlateFx::KernelFaces(kernel);
    // Top and bottom both measure 2000 by 1000, that is 2,000,000, against at most 24,000 for a
    // side face. Which of the two is met first depends on the kernel's face order, so it is looked
    // up here. The [0] reads the face the iterator points at.
    const tag_t firstBig = std::find_if(faces.begin(), faces.end(), [&](tag_t f) { return f == top || f == bottom; })[0];
    EXPECT_EQ(firstBig, MP::FindFaceWithMaxSurfaceArea(kernel, NULL_TAG));
    // With the first large face left out, the other one of equal size must be found, not a side
    // face.
    EXPECT_EQ(firstBig == top ? bottom : top, MP::FindFaceWithMaxSurfaceArea(kernel, firstBig));
    EXPECT_EQ(NULL_TAG, MP::FindFaceWithMaxSurfaceArea(NULL_TAG, NULL_TAG));
    QG_ENTITY_delete(1, &kernel);
}

TEST_F(ManPrep, PartDisplayNameIsTheFileNameWithoutFolders) {
    EXPECT_EQ("component.prt", MP::GetPartDisplayName(PartTag()).str());
    // A null tag gives an empty name instead of an error.
    EXPECT_EQ("", MP::GetPartDisplayName(NULL_TAG).str());
}

}  // namespace

namespace {

// Turns the tables into plain strings, keeping rows and order, so they can be compared with
// literal lists and printed when a test fails.
std::vector<std::vector<std::string>> Texts(const std::vector<std::vector<UString>>& data) {
    std::vector<std::vector<std::string>> out;
    for (const auto& entry : data) {
        out.emplace_back();
        for (const UString& s : entry) out.back().push_back(s.str());
    }
    return out;
}

TEST_F(ManPrep, MaterialSizeTablesGroupSizesByMaterial) {
    using Vemo::Spreadsheet::Cell;
    const std::string workbook = (m_dir / "materials.xlsx").string();
    std::vector<Vemo::Spreadsheet::Sheet> sheets(2);
    sheets[0].name = "SteelMaterials_mm";
    // S235 stands in two rows, with 5,6,8 and 6,12. Together they must give 5, 6, 8, 12, the
    // second 6 being dropped. The row named s235 stays a material of its own.
    sheets[0].rows = {{Cell::Text("#Material name"), Cell::Text("Grade"), Cell::Text("Mass Density"),
                       Cell::Text("Thickness")},
                      {Cell::Text("S235"), Cell::Text("A"), Cell::Number(7.85e-06), Cell::Text("5,6,8")},
                      {Cell::Text("S355"), Cell::Text("A"), Cell::Number(7.85e-06), Cell::Text("10")},
                      {Cell::Text("S235"), Cell::Text("B"), Cell::Number(7.85e-06), Cell::Text("6,12")},
                      {Cell::Text("s235"), Cell::Text("B"), Cell::Number(7.85e-06), Cell::Text("14")}};
    sheets[1].name = "InsulationMaterials_mm";
    // Of these eight columns only the name, the thickness and the modifiable flag reach the
    // result. The flag is passed on as written, so TRUE and 0 both come back unchanged.
    sheets[1].rows = {{Cell::Text("#Material name"), Cell::Text("Mass Density"), Cell::Text("Thickness"),
                       Cell::Text("Thickness Modifiable"), Cell::Text("Contact Face Color"),
                       Cell::Text("Non-contact Face Color"), Cell::Text("Contact Face Attribute"),
                       Cell::Text("Non-contact Face Attribute")},
                      {Cell::Text("Rockwool"), Cell::Text("1.2e-07"), Cell::Text("50"), Cell::Text("TRUE"),
                       Cell::Text("3"), Cell::Text("4"), Cell::Text("C"), Cell::Text("N")},
                      {Cell::Text("Glasswool"), Cell::Text("2.5e-08"), Cell::Text("25"), Cell::Text("0"),
                       Cell::Text("3"), Cell::Text("4"), Cell::Text("C"), Cell::Text("N")}};
    ASSERT_EQ(0, Vemo::Spreadsheet::WriteWorkbook(workbook, sheets));
    PMAN_set_builtin("PMAN_Ship_Materials_Spreadsheet_WIN", workbook.c_str());
    PMAN_set_builtin("PMAN_Steel_Features_Plate_Material_Thicknesses_Source_Option", "0");
    // The material data manager is a single shared object that keeps what it has loaded. It must
    // be cleared after the setting changes, or sheets read earlier could still be used.
    Ship::MaterialDataManager::GetInstance().ClearMaterialData();

    // The stale entry shows that the call replaces the caller's table and does not append to it.
    std::vector<std::vector<UString>> data{{UString("stale")}};
    MP::GetPlateMaterialSizeData(data);
    // Material names are told apart exactly; sizes in order of first
    // appearance, each once.
    const std::vector<std::vector<std::string>> plates{
        {"S235", "5", "6", "8", "12"}, {"S355", "10"}, {"s235", "14"}};
    EXPECT_EQ(plates, Texts(data));
    MP::GetInsulationMaterialSizeData(data);
    const std::vector<std::vector<std::string>> insulation{{"Rockwool", "50", "TRUE"}, {"Glasswool", "25", "0"}};
    EXPECT_EQ(insulation, Texts(data));

    // Takes the workbook out of the settings for later tests. Once the manager is cleared as well,
    // the next call has no sheet to read and must empty the table still filled from above.
    PMAN_set_builtin("PMAN_Ship_Materials_Spreadsheet_WIN", "");
    Ship::MaterialDataManager::GetInstance().ClearMaterialData();
    MP::GetInsulationMaterialSizeData(data);
    EXPECT_TRUE(data.empty());
}

}  // namespace

namespace {

// Makes a row in which every cell is text, numbers included.
std::vector<Vemo::Spreadsheet::Cell> Row(std::initializer_list<const char*> cells) {
    std::vector<Vemo::Spreadsheet::Cell> r;
    for (const char* c : cells) r.push_back(Vemo::Spreadsheet::Cell::Text(c));
    return r;
}

// A profile data file of the parameters and rows.
void WriteProfileData(const std::string& file, std::initializer_list<const char*> names,
                      std::vector<std::vector<Vemo::Spreadsheet::Cell>> rows) {
    // A data file consists of a PARAMETERS row, the parameter names, a row with one 0 for each
    // name, the data rows and a closing END row.
    std::vector<std::vector<Vemo::Spreadsheet::Cell>> all{Row({"PARAMETERS"}), Row(names)};
    all.push_back(std::vector<Vemo::Spreadsheet::Cell>(names.size(), Vemo::Spreadsheet::Cell::Text("0")));
    for (auto& r : rows) all.push_back(std::move(r));
    all.push_back(Row({"END"}));
    // ASSERT_EQ can be used because the function returns void. A failure leaves only this helper,
    // not the test that called it.
    ASSERT_EQ(0, Vemo::Spreadsheet::WriteWorkbook(file, {Vemo::Spreadsheet::Sheet{"Data", std::move(all)}}));
}

TEST_F(ManPrep, StiffenerSizesComeFromTheProfileDataFilesRegisteredForTheShip) {
    const std::string folder = m_dir.string();
    // The columns are found by name, not by position or case: here Material comes first and SIZE
    // last, while the bulb file has SIZE before MATERIAL.
    WriteProfileData(folder + "/flat.xlsx", {"Material", "Height", "SIZE"},
                     {Row({"S235", "100", "FB100x10"}), Row({"S235", "120", "FB120x10"}),
                      Row({"s235", "100", "FB100x10"}), Row({"S355", "200", "FB200x12"})});
    WriteProfileData(folder + "/bulb.xlsx", {"SIZE", "MATERIAL"}, {Row({"HP200x10", "S355"})});
    // Without a material column the sizes cannot be assigned to a material, so L100x10 must not
    // appear in the result.
    WriteProfileData(folder + "/nomaterial.xlsx", {"SIZE", "GRADE"}, {Row({"L100x10", "A"})});
    const auto registered = [&](const char* ship, const char* type, const char* data) {
        // The cells follow the header row of the registration sheet. The test for a capital N
        // picks out NONE, which names no file and so gets no data folder. The name nomaterial.xlsx
        // starts with a small n and keeps its folder.
        return Row({ship, type, "", "FB", "flat.prt", folder.c_str(), data, data[0] == 'N' ? "" : folder.c_str()});
    };
    const std::string registration = folder + "/reg.xlsx";
    ASSERT_EQ(0, Vemo::Spreadsheet::WriteWorkbook(
                     registration,
                     {Vemo::Spreadsheet::Sheet{
                         "Reg_mm",
                         {Row({"Ship_No", "FEATURE_TYPE", "CONTEXT_ATTRIBUTE", "SECTION_TYPE", "MODEL", "MODEL_PATH",
                               "DATA", "DATA_PATH"}),
                          registered("100", "Profile", "flat.xlsx"), registered("100", "Profile", "NONE"),
                          registered("100", "Profile", "nomaterial.xlsx"), registered("100", "Profile", "bulb.xlsx"),
                          registered("200", "Profile", "nomaterial.xlsx"),
                          registered("100", "Endcut_Web", "nomaterial.xlsx")}}}));
    PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", registration.c_str());
    // Selects the rows of ship 100. The sheet also holds a row of ship 200 and an Endcut_Web row,
    // which are not stiffener profiles of this ship.
    PMAN_set_builtin("PMAN_Ship_Number", "100");

    std::vector<std::vector<UString>> data{{UString("stale")}};
    MP::GetStiffenerMaterialSizeData(data);
    // Materials told apart ignoring case, sizes exactly, each once.
    const std::vector<std::vector<std::string>> expected{{"S235", "FB100x10", "FB120x10"},
                                                         {"S355", "FB200x12", "HP200x10"}};
    // The s235 row joins S235, and its repeated FB100x10 is dropped. S355 collects FB200x12 from
    // the flat bar file and then HP200x10 from the bulb file, in the order the files are
    // registered.
    EXPECT_EQ(expected, Texts(data));
    // Both settings outlive this test, so they are set back before the next one runs.
    PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", "");
    PMAN_set_builtin("PMAN_Ship_Number", "");
}

}  // namespace
