// Quantities of insulation bodies: contact area, volume and mass on each
// body, their sums on the part under the configured titles, face colours
// and material attributes, and the size written as text. Results are read
// back from the saved part.
#include <gtest/gtest.h>

#include <map>

#include "insulation_fixture.h"
#include "ship/no/ind/steel/Ship_SteelInsulationUtils.h"
#include "vemo/commit_services.h"
#include "vemo/display_state.h"

using namespace Vemo;
using namespace Vemo::Ship;
using namespace InsulationFx;
namespace IU = Vemo::Ship::InsulationUtils;

namespace {

// Checks the attributes and colours that insulation leaves on bodies, faces and the part, using
// plain 50 mm blocks whose areas and volumes are known beforehand. Layer makes such a block with
// its bottom marked as the contact face, InsulationUtils measures or marks it, and Real and Text
// read the result back. The first test saves, closes and reopens the part before it reads. The
// tests work out mass themselves as volume times this density, in kg/mm^3.
constexpr double kDensity = 1.2e-07;

// Each test gets a folder and a part named after it, so the files of different tests do not
// overwrite one another.
class InsulationQuantities : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        dir = std::filesystem::path(::testing::TempDir()) /
              ("insulation_quantities_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir);
        // The configuration file outlives a test, and one test below replaces it by a shorter one,
        // so the full set of titles is written again before each test.
        WriteConfigFolder();
        partPath = (dir / "layers.prt").string();
        part = PART_create_part(partPath, PART_UNITS_METRIC);
        CONTEXT_set_work_part(part);
    }
    void TearDown() override { PART_close_all(); }

    // A 50 mm layer over the rectangle (mm) on the deck at z = 10: its
    // bottom face carries the contact attribute.
    tag_t Layer(double x0, double y0, double x1, double y1) {
        // z runs from 10 to 60, so the volume is 50 times the area: 1000 x 1000 gives 1e6 mm^2 and
        // 5e7 mm^3.
        tag_t kernel = BlockMm(x0, y0, 10, x1, y1, 60);
        tag_t attrib = NULL_TAG;
        // This one face alone is marked: the area measured for a 1000 x 1000 layer must be the
        // bottom's 1e6, not the 2.2e6 of the block's whole surface.
        QG_ATTRIB_create_empty(FaceFacing(kernel, 0, 0, -1), IU::ContactFaceAttdef(), &attrib);
        return SOLID_create_free_body(part, kernel);
    }

    std::filesystem::path dir;
    std::string partPath;
    PART_part* part = nullptr;
};

// Answers for reals alone: a missing title and a title held by a text both give -1, which no area,
// volume or mass can be.
double Real(tag_t object, const char* title) {
    Attr::UserAttribute a;
    if (!Attr::GetUserAttribute(object, title, Attr::TYPE_REAL, &a)) return -1;
    return a.value.GetReal();
}

std::string Text(tag_t object, const char* title) {
    Attr::UserAttribute a;
    if (!Attr::GetUserAttribute(object, title, Attr::TYPE_STRING, &a)) return "<none>";
    return a.value.GetString().str();
}

TEST_F(InsulationQuantities, BodiesCarryTheirOwnQuantitiesAndThePartTheSumsAfterReopening) {
    // Two regions of one deck: 1000 x 1000 and 1000 x 500, 50 thick.
    tag_t a = Layer(0, 0, 1000, 1000), b = Layer(1000, 0, 2000, 500);
    const std::map<tag_t, double> areas{{a, 1e6}, {b, 5e5}};
    tag_t holder = ES_get_part_attribute_from_part(OM_ask_object_tag(part));
    // Sizes written before as reals are replaced by the text.
    Attr::SetUserAttribute(a, "", "VUZ_SIZE", Attr::Value(50.0));
    Attr::SetUserAttribute(holder, "", "PART_SIZE", Attr::Value(50.0));

    IU::InsulationTotals sums{"Rockwool", 0, 0, 0, "50", "INSULATION"};
    for (tag_t body : {a, b}) {
        IU::BodyQuantities q = IU::MeasureInsulationBody(SOLID_ask_kernel_body(body));
        EXPECT_NEAR(areas.at(body), q.area, 1e-6 * areas.at(body));
        EXPECT_NEAR(areas.at(body) * 50, q.volume, 1e-6 * areas.at(body) * 50);
        IU::InsulationTotals one{"Rockwool", q.area, q.volume, q.volume * kDensity, "50", "INSULATION"};
        IU::WriteBodyQuantities(body, one);
        sums.area += q.area;
        sums.volume += q.volume;
    }
    // The layers hold 5e7 and 2.5e7 mm^3, so the part's mass is 7.5e7 * 1.2e-07 = 9 kg, the sum of
    // the bodies' 6 and 3.
    sums.mass = sums.volume * kDensity;
    IU::WritePartQuantities(holder, sums);

    PART_save(part);
    PART_close_all();
    part = PART_open(partPath);
    // Closing the part ended the objects behind a, b and the old holder, so the holder is asked
    // for again and the bodies are found by walking the partition.
    holder = ES_get_part_attribute_from_part(OM_ask_object_tag(part));
    int bodies = 0;
    for (OM::Object* o : OM::OM_ask_partition_objects(PART_ask_partition(part))) {
        tag_t t = OM_ask_object_tag(o);
        if (!OM::IsSubClass(o->GetClassId(), Solid::BodyClassId) || !SOLID_ask_kernel_body(t)) continue;
        ++bodies;
        const double area = Real(t, "VUZ_AREA");
        SCOPED_TRACE(area);
        // With the old tags gone, a body is recognised by its area: within 1 mm^2 of 1e6 it is the
        // large layer, otherwise the small one. A missing area reads as -1, is taken for the small
        // layer and fails the next check.
        const double expected = std::abs(area - 1e6) < 1 ? 1e6 : 5e5;
        EXPECT_NEAR(expected, area, 1e-6 * expected);
        EXPECT_NEAR(expected * 50, Real(t, "VUZ_VOLUME"), 1e-6 * expected * 50);
        EXPECT_NEAR(expected * 50 * kDensity, Real(t, "VUZ_MASS"), 1e-6 * expected * 50 * kDensity);
        EXPECT_EQ("Rockwool", Text(t, "VUZ_MATERIAL"));
        EXPECT_EQ("50", Text(t, "VUZ_SIZE"));
        EXPECT_EQ(-1, Real(t, "VUZ_SIZE"));
        EXPECT_EQ("INSULATION", Text(t, "VUZ_TYPE"));
    }
    // Without this count the loop would pass on a part that reopened with no bodies.
    EXPECT_EQ(2, bodies);
    EXPECT_EQ("Rockwool", Text(holder, "PART_MATERIAL"));
    EXPECT_NEAR(1.5e6, Real(holder, "PART_AREA"), 1e-6 * 1.5e6);
    EXPECT_NEAR(7.5e7, Real(holder, "PART_VOLUME"), 1e-6 * 7.5e7);
    EXPECT_NEAR(7.5e7 * kDensity, Real(holder, "PART_MASS"), 1e-6 * 7.5e7 * kDensity);
    EXPECT_EQ("50", Text(holder, "PART_SIZE"));
    EXPECT_EQ(-1, Real(holder, "PART_SIZE"));
    // The type's title is the value of the key "COMPONENT_TYPE" names.
    EXPECT_EQ("INSULATION", Text(holder, "PART_TYPE"));
    EXPECT_EQ("<none>", Text(holder, "TYPE_TITLE_KEY"));
}

TEST_F(InsulationQuantities, KeysMissingFromTheConfigurationNameNoPartAttribute) {
    // Only the material and the type keys; the type key names a key that
    // is missing.
    WriteConfigFolder("COMPONENT_MATERIAL PART_MATERIAL\nCOMPONENT_TYPE TYPE_TITLE_KEY\n");
    tag_t holder = ES_get_part_attribute_from_part(OM_ask_object_tag(part));
    IU::WritePartQuantities(holder, {"Rockwool", 1, 2, 3, "50", "INSULATION"});
    // The whole list is read, so a quantity written under an unexpected title would also fail the
    // test.
    std::vector<Attr::UserAttribute> written = Attr::GetUserAttributes(holder);
    ASSERT_EQ(1u, written.size());
    EXPECT_EQ("PART_MATERIAL", written[0].title.str());
    EXPECT_EQ("Rockwool", written[0].value.GetString().str());
    WriteConfigFolder();
}

TEST_F(InsulationQuantities, FaceColoursFromOneTo216AndMaterialAttributesWithTitleAndValue) {
    struct Case {
        const char* name;
        int contactColour, otherColour;
        // Title and value for the contact face, then title and value for the other faces.
        std::vector<std::string> attributes;
        int contactExpected, otherExpected;  // 5: left as it was
        std::string contactAttribute, otherAttribute;  // "<none>": not written
    } cases[] = {
        {"216 and 1 written", 216, 1, {"INSUL", "CONTACT", "INSUL", "FREE"}, 216, 1, "CONTACT", "FREE"},
        {"0 and 217 leave the colours", 0, 217, {"INSUL", "CONTACT", "INSUL", "FREE"}, 5, 5, "CONTACT", "FREE"},
        {"negative colour", -3, 12, {"", "", "", ""}, 5, 12, "<none>", "<none>"},
        {"contact value empty", 3, 4, {"INSUL", "", "INSUL", "FREE"}, 3, 4, "<none>", "FREE"},
        {"title empty", 3, 4, {"", "CONTACT", "INSUL", ""}, 3, 4, "<none>", "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tag_t body = Layer(0, 0, 1000, 1000);
        tag_t kernel = SOLID_ask_kernel_body(body);
        // Colour 5 is set beforehand so that a face left alone can be told from a coloured one; no
        // case asks for 5.
        for (tag_t f : KernelFaces(kernel)) DISPLAY_set_color(TOPOL_ask_object_of_kernel(f), 5);
        IU::MarkInsulationFaces(kernel, c.contactColour, c.otherColour, c.attributes);
        int contacts = 0;
        for (tag_t f : KernelFaces(kernel)) {
            tag_t face = TOPOL_ask_object_of_kernel(f);
            bool contact = IU::IsContactFace(f);
            contacts += contact;
            EXPECT_EQ(contact ? c.contactExpected : c.otherExpected, DISPLAY_ask_color(face));
            EXPECT_EQ(contact ? c.contactAttribute : c.otherAttribute, Text(face, "INSUL"));
        }
        EXPECT_EQ(1, contacts);
    }
}

TEST_F(InsulationQuantities, SizeReplacesAnAttributeOfAnotherKindByText) {
    struct Case {
        const char* name;
        Attr::Value before;
        Attr::Type kind;
    } cases[] = {
        {"a real", Attr::Value(50.0), Attr::TYPE_REAL},
        {"an integer", Attr::Value(50), Attr::TYPE_INTEGER},
        {"a text", Attr::Value(UString("40")), Attr::TYPE_STRING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tag_t body = Layer(0, 0, 100, 100);
        Attr::SetUserAttribute(body, "", "VUZ_SIZE", c.before);
        IU::ReplaceWithTextAttribute(body, "VUZ_SIZE", "50");
        EXPECT_EQ("50", Text(body, "VUZ_SIZE"));
        int count = 0;
        // Counted by title whatever the kind, because a text written beside a leftover real would
        // satisfy the check above.
        for (const Attr::UserAttribute& a : Attr::GetUserAttributes(body)) count += a.title.str() == "VUZ_SIZE";
        EXPECT_EQ(1, count);
    }
}

}  // namespace
