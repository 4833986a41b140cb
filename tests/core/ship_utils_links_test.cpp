// Linking a face into a profile's part, the source of a linked body, and the
// minimum distance as an error code, on an assembly of a plate part and a
// profile part: the plate x 0..200, y 0..100, z 0..t (t = 10, editable), the
// profile a box x 0..100, y 0..20, z 15..65, so 5 mm above the plate's top.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "plate_fixtures.h"
#include "ship/no/ind/core/ship_utils_links.h"
#include "ship_fixture.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/link.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

// Exercises face linking, linked-body sources and distance measurement on a small assembly of
// plate, profile and empty part. SetUp models each body in its own part and then finds its
// occurrence in the assembly; the tests pass occurrences in and expect the results to be objects
// of the parts themselves. Success is mostly read from the profile part's feature records, which
// start as one box, and from its link transforms. The plate's thickness is shared with the plate's
// builder, so a test can change it, mark the plate's record out of date and update.
class ShipLinks : public ::testing::Test {
protected:
    void SetUp() override {
        // With the checking level set, bad arguments raise an error instead of coming back as a
        // code, so a value inherited from the environment would change the results.
        unsetenv("KEELFORM_CHECK_LEVEL");
        m_platePart = ShipFx::NewPart("links_plate");
        // The builder captures a copy of the shared pointer, not the number: each rebuild reads
        // the current thickness, and the value lives as long as the builder does.
        auto thickness = m_thickness;
        m_plate = PlateFx::MakeBody([thickness] { return PlateFx::FlatPlate(200, 100, *thickness); }, true);
        m_top = PlateFx::FaceFacing(m_plate, 0, 0, 1);
        m_profilePart = ShipFx::NewPart("links_profile");
        m_profile = ShipFx::BodyOf(ShipFx::MakeBox(m_profilePart, 100, 20, 50, 0, 0, 15));
        m_emptyPart = ShipFx::NewPart("links_empty");
        m_assembly = ShipFx::NewPart("links_assembly");
        // The order matters: the occurrences are picked by index below, plate 0, profile 1, empty
        // part 2.
        for (PART_part* p : {m_platePart, m_profilePart, m_emptyPart})
            ASSY_create_component(m_assembly, PART_ask_name(p).utf8_str(), nullptr);
        std::vector<tag_t> occs = ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(m_assembly));
        m_plateOcc = occs.at(0);
        m_profileOcc = occs.at(1);
        m_emptyOcc = occs.at(2);
        m_topOcc = OCC_find_occurrence(m_plateOcc, m_top);
    }
    void TearDown() override {
        unsetenv("KEELFORM_CHECK_LEVEL");
        PART_close_all();
    }

    // Holds only the box's record after SetUp, so a size of 1 means that nothing was linked.
    std::vector<FEATURE_RECORD*> ProfileRecords() const {
        return FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_profilePart));
    }
    // Scans the whole partition instead of following the links, so a transform that no link uses
    // is counted too.
    int LinkXformsOf(PART_part* part) const {
        int n = 0;
        for (OM::Object* o : OM::OM_ask_partition_objects(PART_ask_partition(part)))
            if (FERREL_is_link_xform(OM_ask_object_tag(o))) ++n;
        return n;
    }
    // Coordinates 0 to 2 are the minimum and 3 to 5 the maximum, in metres, while the modelling
    // calls take millimetres: z = 10 mm reads as 0.010.
    static QG_BOX_t BoxOf(tag_t body) {
        QG_BOX_t box{};
        QG_TOPOL_find_box(SOLID_ask_kernel_body(body), &box);
        return box;
    }

    std::shared_ptr<double> m_thickness = std::make_shared<double>(10.0);
    PART_part *m_platePart = nullptr, *m_profilePart = nullptr, *m_emptyPart = nullptr, *m_assembly = nullptr;
    tag_t m_plate = NULL_TAG, m_top = NULL_TAG, m_profile = NULL_TAG;
    tag_t m_plateOcc = NULL_TAG, m_profileOcc = NULL_TAG, m_emptyOcc = NULL_TAG, m_topOcc = NULL_TAG;
};

TEST_F(ShipLinks, FaceWithinReachBecomesASheetOfTheProfilesPartShownLikeTheFace) {
    // Colour and layer go on the face before the linking, since the new sheet is expected to take
    // both over.
    DISPLAY_set_color(m_top, 36);
    PART_set_layer(m_top, 42);
    tag_t feature = NULL_TAG;
    // The maximum of 6 leaves 1 mm to spare over the 5 mm gap between z = 10 and z = 15.
    ASSERT_EQ(SHIP_UTILS_LinkFaceToProfile(m_profileOcc, m_topOcc, 6.0, &feature), 0);

    FEATURE_RECORD* link = FREC_ask_frec_of_object(feature);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(ProfileRecords().back(), link);
    EXPECT_TRUE(FERREL_is_extraction(link));
    EXPECT_EQ(FERREL_ask_linking_kind(link), FERREL_LINK_FACE);
    // An occurrence was passed in, but the link records the face in the plate's own part.
    EXPECT_EQ(FERREL_ask_link_source(link), m_top);

    tag_t sheet = FREC_ask_body(link);
    EXPECT_EQ(PART_ask_part_of_object(sheet), m_profilePart);
    int type = 0;
    QG_BODY_ask_type(SOLID_ask_kernel_body(sheet), &type);
    EXPECT_EQ(type, QG_BODY_type_sheet);
    ASSERT_EQ(BODY_ask_faces(sheet).size(), 1u);
    QG_BOX_t box = BoxOf(sheet);
    // Equal lowest and highest z show a flat sheet at the plate's top, and the x extent of 0.200
    // shows that it spans the full 200 mm.
    EXPECT_NEAR(box.coord[2], 0.010, 1e-9);
    EXPECT_NEAR(box.coord[5], 0.010, 1e-9);
    EXPECT_NEAR(box.coord[3] - box.coord[0], 0.200, 1e-9);
    EXPECT_EQ(DISPLAY_ask_color(sheet), 36);
    EXPECT_EQ(PART_ask_layer(sheet), 42);

    tag_t xform = FERREL_ask_link_xform(link);
    EXPECT_EQ(PART_ask_part_of_object(xform), m_profilePart);
    double m[16];
    ASSERT_TRUE(FERREL_ask_link_xform_matrix(xform, m));
    // In a 4 x 4 matrix stored as 16 numbers the diagonal is at 0, 5, 10 and 15, the multiples of
    // 5. The identity is expected because both components were created without a placement.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], i % 5 == 0 ? 1.0 : 0.0) << i;

    // The profile's first solid is still the one measured against: the
    // sheet is no solid, so a second link works alike.
    EXPECT_EQ(SHIP_UTILS_LinkFaceToProfile(m_profileOcc, m_top, 6.0, nullptr), 0);
    // The box and two links. The second call gave the face itself instead of its occurrence, and
    // no output tag.
    EXPECT_EQ(ProfileRecords().size(), 3u);
}

TEST_F(ShipLinks, TheMaximumDistanceIsInclusiveWithinTheSlackOnly) {
    tag_t profileOcc = OCC_find_occurrence(m_profileOcc, m_profile);
    double d = 0;
    // The measured value, not a literal 5.0, feeds the table below, so that the case at the
    // maximum is exact even if the result is off in its last digits.
    ASSERT_EQ(SHIP_UTILS_ask_min_distance(m_topOcc, profileOcc, &d), 0);
    EXPECT_NEAR(d, 5.0, 1e-9);
    struct Case {
        const char* what;
        double maximum;
        bool links;
    } cases[] = {
        {"beyond the maximum by 2e-10", d - 2e-10, false},
        {"farther than the maximum", 4.0, false},
        {"exactly at the maximum", d, true},
        {"nearer than the maximum", 100.0, true},
    };
    for (const Case& c : cases) {
        // Counted anew in each pass because earlier cases may have linked: the records go 1, 1, 2,
        // 3 over the four cases.
        std::size_t before = ProfileRecords().size();
        tag_t feature = NULL_TAG;
        // Being too far away is no error: the call returns 0 either way, and only the feature tag
        // tells whether a link was made.
        EXPECT_EQ(SHIP_UTILS_LinkFaceToProfile(m_profileOcc, m_topOcc, c.maximum, &feature), 0) << c.what;
        EXPECT_EQ(ProfileRecords().size(), before + (c.links ? 1 : 0)) << c.what;
        EXPECT_EQ(feature != NULL_TAG, c.links) << c.what;
        // One transform per link, the box having none. A face out of reach must therefore leave no
        // transform behind.
        EXPECT_EQ(LinkXformsOf(m_profilePart), static_cast<int>(ProfileRecords().size()) - 1) << c.what;
    }
}

TEST_F(ShipLinks, MissingArgumentsAndPartsWithoutSolidsLinkNothing) {
    struct Case {
        const char* what;
        tag_t partOcc, face;
    } cases[] = {
        {"no part occurrence", NULL_TAG, m_topOcc},
        {"no face", m_profileOcc, NULL_TAG},
        {"a part without a solid body", m_emptyOcc, m_topOcc},
        {"a body occurrence instead of a part occurrence", OCC_find_occurrence(m_profileOcc, m_profile), m_topOcc},
    };
    for (const Case& c : cases) {
        // A value that is no result of the call, to show that the output stays unwritten when
        // nothing is linked. The maximum of 1000 rules out distance as the reason.
        tag_t feature = 77;
        EXPECT_EQ(SHIP_UTILS_LinkFaceToProfile(c.partOcc, c.face, 1000.0, &feature), 0) << c.what;
        EXPECT_EQ(feature, 77u) << c.what;
        EXPECT_EQ(ProfileRecords().size(), 1u) << c.what;
    }
    // With the host's checking on, a tag that is no part occurrence is a
    // caller's fault.
    setenv("KEELFORM_CHECK_LEVEL", "1", 1);
    // The same body occurrence was quietly ignored in the table above; now the call raises, and
    // the helper turns the raised error into its code.
    EXPECT_EQ(ShipFx::CodeOf([&] {
                  SHIP_UTILS_LinkFaceToProfile(OCC_find_occurrence(m_profileOcc, m_profile), m_topOcc, 1000.0, nullptr);
              }),
              ERROR_INTERNAL);
    // An empty part is still a valid part occurrence, so checking does not object and nothing is
    // raised.
    EXPECT_EQ(ShipFx::CodeOf([&] { SHIP_UTILS_LinkFaceToProfile(m_emptyOcc, m_topOcc, 1000.0, nullptr); }), 0);
}

TEST_F(ShipLinks, MeasurementErrorsComeBackAsCodesAndAreLogged) {
    // Drops messages of earlier tests, so that the count below covers just the three failing
    // measurements.
    Error::ClearReportedErrors();
    double d = -1;
    struct Case {
        const char* what;
        tag_t a, b;
    } cases[] = {
        {"a part, which has no geometry", OM_ask_object_tag(m_platePart), m_profile},
        {"a feature record", m_profile, OM_ask_object_tag(FREC_ask_frec_of_object(m_profile))},
        {"no second entity", m_top, NULL_TAG},
    };
    for (const Case& c : cases) EXPECT_EQ(SHIP_UTILS_ask_min_distance(c.a, c.b, &d), FERREL_ERR_NO_GEOMETRY) << c.what;
    // No failed call wrote the distance, so the starting value is still there.
    EXPECT_EQ(d, -1);
    ASSERT_EQ(Error::AskReportedErrors().size(), 3u);
    // A search that may only match at position 0 is a test for the prefix.
    for (const std::string& line : Error::AskReportedErrors())
        EXPECT_EQ(line.rfind("Error 650001: ", 0), 0u) << line;

    // A face without geometry fails the link with the measurement's code.
    EXPECT_EQ(SHIP_UTILS_LinkFaceToProfile(m_profileOcc, OM_ask_object_tag(m_platePart), 1000.0, nullptr),
              FERREL_ERR_NO_GEOMETRY);
    EXPECT_EQ(ProfileRecords().size(), 1u);

    setenv("KEELFORM_CHECK_LEVEL", "1", 1);
    // With checking on, a missing entity raises instead of returning the no-geometry code seen
    // above, while a valid pair still measures 5.
    EXPECT_EQ(ShipFx::CodeOf([&] { SHIP_UTILS_ask_min_distance(m_top, NULL_TAG, &d); }), ERROR_INTERNAL);
    EXPECT_EQ(ShipFx::CodeOf([&] { SHIP_UTILS_ask_min_distance(m_top, m_profile, &d); }), 0);
    EXPECT_NEAR(d, 5.0, 1e-9);
}

TEST_F(ShipLinks, ALinkThatCannotBeMadeLeavesNothingButItsTransformForTheNextUpdate) {
    // An edge is near enough but cannot be linked as a face.
    tag_t edge = BODY_ask_edges(m_plate).at(0);
    EXPECT_EQ(SHIP_UTILS_LinkFaceToProfile(m_profileOcc, edge, 1000.0, nullptr), FERREL_ERR_BAD_SOURCE);
    EXPECT_EQ(ProfileRecords().size(), 1u);
    // The transform is made before the link is tried, so the refused edge leaves one that nothing
    // uses; the update then removes it.
    EXPECT_EQ(LinkXformsOf(m_profilePart), 1);
    UPDATE_do_update();
    EXPECT_EQ(LinkXformsOf(m_profilePart), 0);
}

TEST_F(ShipLinks, SourceOfALinkedBodyIsFoundByItsPartsFirstLinkedBodyFeature) {
    tag_t profileOcc = OCC_find_occurrence(m_profileOcc, m_profile);
    tag_t source = 99;
    EXPECT_FALSE(SHIP_UTILS_ask_source_of_ferrel_body(profileOcc, &source));
    // A linked face is not a linked body.
    ASSERT_EQ(SHIP_UTILS_LinkFaceToProfile(m_profileOcc, m_topOcc, 6.0, nullptr), 0);
    EXPECT_FALSE(SHIP_UTILS_ask_source_of_ferrel_body(profileOcc, &source));
    // Neither unsuccessful query touched the output.
    EXPECT_EQ(source, 99u);

    tag_t xform = NULL_TAG;
    ASSERT_EQ(FERREL_create_link_xform(m_plate, m_profilePart, &xform), 0);
    FEATURE_RECORD* link = nullptr;
    // The profile part now holds the box, a linked face and this linked body, so the query has to
    // pass over the linked face to reach the right record.
    ASSERT_EQ(FERREL_create_linked_body(m_profilePart, OCC_find_occurrence(m_plateOcc, m_plate), xform, &link), 0);
    EXPECT_EQ(FERREL_ask_linking_kind(link), FERREL_LINK_BODY);
    // The linked body belongs to the profile's part, so its occurrence is looked up under the
    // profile's component, not the plate's.
    tag_t linkedOcc = OCC_find_occurrence(m_profileOcc, FREC_ask_body(link));
    ASSERT_NE(linkedOcc, NULL_TAG);
    EXPECT_TRUE(SHIP_UTILS_ask_source_of_ferrel_body(linkedOcc, &source));
    // The answer is the body in the plate's part, although the link was made from its occurrence.
    // The output pointer may also be null.
    EXPECT_EQ(source, m_plate);
    EXPECT_TRUE(SHIP_UTILS_ask_source_of_ferrel_body(linkedOcc, nullptr));
    EXPECT_FALSE(SHIP_UTILS_ask_source_of_ferrel_body(OCC_find_occurrence(m_plateOcc, m_plate), &source));
    EXPECT_FALSE(SHIP_UTILS_ask_source_of_ferrel_body(NULL_TAG, &source));
}

TEST_F(ShipLinks, TheLinkedSheetFollowsItsSourceThroughAnEditAndUpdate) {
    tag_t feature = NULL_TAG;
    ASSERT_EQ(SHIP_UTILS_LinkFaceToProfile(m_profileOcc, m_topOcc, 6.0, &feature), 0);
    FEATURE_RECORD* link = FREC_ask_frec_of_object(feature);
    tag_t sheet = FREC_ask_body(link);

    *m_thickness = 12;
    // Changing the number alone goes unnoticed; the record has to be marked for the update to run
    // the builder again.
    FREC_mark_out_of_date(PlateFx::RecordOfBody(m_plate));
    EXPECT_EQ(UPDATE_do_update(), 0);
    // The sheet keeps its tag through the rebuild and only its geometry moves, from z = 0.010 to
    // 0.012, so references to it stay valid.
    EXPECT_EQ(FREC_ask_body(link), sheet);
    EXPECT_NEAR(BoxOf(sheet).coord[2], 0.012, 1e-9);
    EXPECT_EQ(FERREL_ask_link_source(link), PlateFx::FaceFacing(m_plate, 0, 0, 1));

    // Within one part the source's rebuild rebuilds the link in the same update.
    tag_t xform = NULL_TAG;
    ASSERT_EQ(FERREL_create_link_xform(m_top, m_platePart, &xform), 0);
    FEATURE_RECORD* local = nullptr;
    ASSERT_EQ(FERREL_create_linked_face(m_platePart, PlateFx::FaceFacing(m_plate, 0, 0, 1), xform, &local), 0);
    *m_thickness = 8;
    FREC_mark_out_of_date(PlateFx::RecordOfBody(m_plate));
    EXPECT_EQ(UPDATE_do_update(), 0);
    // The report covers the latest update only, so it shows that the local link was rebuilt
    // together with its source and not by a later run.
    const auto& rebuilt = Update::AskLastReport().rebuilt;
    EXPECT_NE(std::find(rebuilt.begin(), rebuilt.end(), OM_ask_object_tag(local)), rebuilt.end());
    EXPECT_NEAR(BoxOf(FREC_ask_body(local)).coord[2], 0.008, 1e-9);
    EXPECT_NEAR(BoxOf(sheet).coord[2], 0.008, 1e-9);
}

TEST_F(ShipLinks, SavingAndLoadingKeepTheLink) {
    tag_t feature = NULL_TAG;
    ASSERT_EQ(SHIP_UTILS_LinkFaceToProfile(m_profileOcc, m_topOcc, 6.0, &feature), 0);
    // Taken before closing, as the fixture's part pointers and tags must not be used once all
    // parts are closed.
    std::string platePath = PART_ask_filename_of_part(m_platePart);
    std::string profilePath = PART_ask_filename_of_part(m_profilePart);
    PART_save(m_platePart);
    PART_save(m_profilePart);
    PART_close_all();

    PART_part* plate = PART_open(platePath.c_str());
    PART_part* profile = PART_open(profilePath.c_str());
    // The link was the last feature made before saving, so it is expected last in the record order
    // after loading as well.
    FEATURE_RECORD* link = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(profile)).back();
    EXPECT_TRUE(FERREL_is_extraction(link));
    EXPECT_EQ(FERREL_ask_linking_kind(link), FERREL_LINK_FACE);
    tag_t plateBody = FREC_ask_body(FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(plate)).at(0));
    EXPECT_EQ(FERREL_ask_link_source(link), PlateFx::FaceFacing(plateBody, 0, 0, 1));
    EXPECT_EQ(PART_ask_part_of_object(FERREL_ask_link_xform(link)), profile);
    tag_t sheet = FREC_ask_body(link);
    ASSERT_EQ(BODY_ask_faces(sheet).size(), 1u);
    EXPECT_NEAR(BoxOf(sheet).coord[2], 0.010, 1e-9);

    // Without its source part the link has no source and keeps its body.
    PART_close(plate);
    EXPECT_EQ(FERREL_ask_link_source(link), NULL_TAG);
    EXPECT_EQ(CM_apply_frec(link, true), FERREL_ERR_SOURCE_LOST);
    // Applying the link without its source fails with a code but does not clear the result: the
    // sheet keeps its tag and its kernel body.
    EXPECT_EQ(FREC_ask_body(link), sheet);
    EXPECT_NE(SOLID_ask_kernel_body(sheet), NULL_TAG);
}

}  // namespace
