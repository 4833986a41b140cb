// Linking geometry of placed standard parts: selections sorted into usages
// by name attributes, narrowed by intersection and distance checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <filesystem>
#include <string>
#include <vector>

#include "../core/ship_fixture.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/stdparts/Ship_StandardPartXMLConfigParser.h"
#include "ship/no/ind/stdparts/Ship_StdPartUtils.h"
#include "stdpart_fixture.h"
#include "vemo/attr.h"
#include "vemo/body_features.h"
#include "vemo/body_topology.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/link.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/assy_options.h"
#include "vemo/modeling_measure.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/tooling.h"
#include "vemo/update.h"

using namespace Vemo;
using namespace Vemo::Ship;
using Parser = StandardPartXMLConfigParser;

namespace {

// One usage in literal form; Config copies it field by field. Each entry of refs pairs a check
// type with the name of the selection checked against: in these tests 2 goes with the plane
// intersection and 4 with the nearest distance.
struct UsageSpec {
    const char* attr;
    const char* from;
    const char* to;
    const char* valueType;
    const char* destination;
    std::vector<std::pair<int, const char*>> refs;
};
// One selection with its usages. Objects and planes share this list but take their picks from
// separate slot arrays.
struct SelectionSpec {
    const char* name;
    int selType;  // 0 object, 1 plane
    std::vector<UsageSpec> usages;
};

// A configuration written in code, of the selections given.
std::unique_ptr<Parser::_StdConfigInfo> Config(const std::vector<SelectionSpec>& selections) {
    auto info = std::make_unique<Parser::_StdConfigInfo>();
    info->nSelConfig = static_cast<int>(selections.size());
    // The count and the array come from the same vector, so they always agree. The arrays belong
    // to the returned configuration and are released with it.
    info->pSelConfig.reset(new Parser::_StdConfigRecord[selections.size()]);
    for (std::size_t s = 0; s < selections.size(); ++s) {
        Parser::_StdConfigRecord& r = info->pSelConfig[s];
        r.strName = selections[s].name;
        r.nSelType = selections[s].selType;
        r.nUsage = static_cast<int>(selections[s].usages.size());
        r.pUsage.reset(new Parser::_StdSelUsageInfo[r.nUsage]);
        for (int m = 0; m < r.nUsage; ++m) {
            const UsageSpec& spec = selections[s].usages[static_cast<std::size_t>(m)];
            Parser::_StdSelUsageInfo& u = r.pUsage[m];
            u.strAttrName = spec.attr;
            u.strFromName = spec.from;
            u.strToName = spec.to;
            u.strValueType = spec.valueType;
            u.strDestination = spec.destination;
            // A usage without references gets the count 0 and arrays of length zero, which are
            // valid to allocate and release.
            u.nRefSource = static_cast<int>(spec.refs.size());
            u.pRefType.reset(new int[spec.refs.size()]);
            u.strRefGeometry.reset(new UString[spec.refs.size()]);
            for (std::size_t k = 0; k < spec.refs.size(); ++k) {
                u.pRefType[k] = spec.refs[k].first;
                u.strRefGeometry[k] = spec.refs[k].second;
            }
        }
    }
    return info;
}

class StdPartLinking : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        folder = StdPartFx::ScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The plates' part is created first. A later test relies on it being the root part until
        // another one is set.
        part = PART_create_part(folder + "/plates.prt", PART_UNITS_METRIC);
    }
    void TearDown() override {
        PART_close_all();
        std::filesystem::remove_all(folder);
    }
    // A 10 x 20 x 30 box at the corner, its faces named by the title
    // "FACE_NAME" after the side they face: "TOP", "Bottom", the others "side".
    tag_t NamedBox(double cz = 0) {
        FEATURE_RECORD* box = ShipFx::MakeBox(part, 10, 20, 30, 0, 0, cz);
        UPDATE_do_update();
        tag_t body = FREC_ask_body(box);
        // The box of a face is its lowest corner followed by its highest. Equal z values at 2 and
        // 5 mean a horizontal face, and the height then tells top from bottom: with cz 35 the top
        // lies at 65 and the bottom at 35.
        for (tag_t f : BODY_ask_faces(body)) {
            double b[6];
            MODL_ask_object_box(f, b);
            const char* name = "side";
            if (std::fabs(b[2] - b[5]) < 1e-9) name = std::fabs(b[2] - (cz + 30)) < 1e-9 ? "TOP" : "Bottom";
            Attr::SetUserAttribute(f, "Names", "FACE_NAME", Attr::Value(UString(name)));
        }
        return body;
    }
    // For a horizontal face the lowest z is its height, which is how the tests tell the faces
    // apart.
    static double LowZ(tag_t f) {
        double b[6];
        EXPECT_TRUE(MODL_ask_object_box(f, b));
        return b[2];
    }
    std::string folder;
    PART_part* part = nullptr;
};

TEST_F(StdPartLinking, UsagesCollectTheNamedFacesOfTheSelection) {
    tag_t body = NamedBox();
    // Two template usages and one that goes to the registration take two
    // usage numbers; the second usage takes the object itself.
    auto config = Config({{"Plate", 0,
                           {{"FACE_NAME", "top|BOTTOM", "PLATE_FACE", "face", "", {}},
                            {"FACE_NAME", "TOP", "REG", "face", "Registration", {}},
                            {"", "Self", "PLATE_BODY", "", "template", {}}}}});
    StandardPartSelectionUsage usage;
    usage.Init(config.get());
    // The destination decides who gets a number: the empty one and "template" count,
    // "Registration" does not. The body usage is therefore number 1, although it is third in the
    // configuration.
    ASSERT_EQ(usage.GetSize(), 2);
    std::vector<UString> messages;
    // One entry for each object selection. There is no plane selection here, so the planes may be
    // null.
    tag_t objects[] = {body};
    ASSERT_TRUE(SHIP_STDPART_UTILS_prepare_linking_geometries(config.get(), &usage, objects, nullptr, messages));
    EXPECT_TRUE(messages.empty());
    // The bar separates alternative names, and case does not matter: "top|BOTTOM" finds the faces
    // named "TOP" and "Bottom" and none of the sides.
    const std::vector<tag_t>& faces = *usage.GetEntityVector(0);
    ASSERT_EQ(faces.size(), 2u);
    // The faces may come in any order, so their heights are sorted before they are compared.
    std::vector<double> z{LowZ(faces[0]), LowZ(faces[1])};
    std::sort(z.begin(), z.end());
    EXPECT_NEAR(z[0], 0, 1e-9);
    EXPECT_NEAR(z[1], 30, 1e-9);
    EXPECT_EQ(usage.GetLinkingEntity(0), NULL_TAG);  // two faces: not yet one
    EXPECT_EQ(usage.GetNameString(0).str(), "PLATE_FACE");
    EXPECT_EQ(usage.GetAttrName(0).str(), "FACE_NAME");
    EXPECT_EQ(usage.GetSelEntity(0), body);
    // "Self" takes the picked object without looking for names. One entity is unambiguous, so it
    // becomes the linking entity at once.
    EXPECT_EQ(*usage.GetEntityVector(1), std::vector<tag_t>{body});
    EXPECT_EQ(usage.GetLinkingEntity(1), body);
    EXPECT_EQ(usage.GetNameString(1).str(), "PLATE_BODY");
}

TEST_F(StdPartLinking, SelectionsThatYieldNothingAreReported) {
    tag_t body = NamedBox();
    // Three ways to come out empty: no face carries the name "Deck", a face named "TOP" does not
    // satisfy the value type "vertex", and the plane slot is null.
    auto config = Config({{"Plate", 0,
                           {{"FACE_NAME", "Deck", "A", "face", "", {}},
                            {"FACE_NAME", "TOP", "B", "vertex", "", {}}}},
                          {"Frame", 1, {{"", "", "FRAME_PLANE", "", "", {}}}}});
    StandardPartSelectionUsage usage;
    usage.Init(config.get());
    ASSERT_EQ(usage.GetSize(), 3);
    std::vector<UString> messages;
    tag_t objects[] = {body};
    // Planes are counted on their own: "Frame" is the second selection but the first plane, so it
    // reads slot 0.
    tag_t planes[] = {NULL_TAG};
    // Usages without a result do not make the call fail. It returns true and leaves one message
    // for each, in the order of the configuration.
    ASSERT_TRUE(SHIP_STDPART_UTILS_prepare_linking_geometries(config.get(), &usage, objects, planes, messages));
    std::vector<std::string> texts;
    for (const UString& m : messages) texts.push_back(m.str());
    EXPECT_EQ(texts, (std::vector<std::string>{"Cannot find geomtry with name Deck in the selection.",
                                               "Selected object for TOP is invalid.",
                                               "Missing datum plane for FRAME_PLANE."}));
    // A missing object ends the preparation.
    tag_t none[] = {NULL_TAG};
    EXPECT_FALSE(SHIP_STDPART_UTILS_prepare_linking_geometries(config.get(), &usage, none, planes, messages));
    // A missing configuration is refused in the same way as a missing object.
    EXPECT_FALSE(SHIP_STDPART_UTILS_prepare_linking_geometries(nullptr, &usage, objects, planes, messages));
}

// The selections are the parameter object's five object and two plane
// slots; a configuration asking for more reads no further than the slots.
TEST_F(StdPartLinking, SelectionsBeyondTheSlotsHaveNothingSelected) {
    tag_t body = NamedBox();
    std::vector<SelectionSpec> selections;
    // Three plane selections are one more than there are plane slots.
    for (int p = 0; p < 3; ++p) selections.push_back({"Frame", 1, {{"", "", "FRAME_PLANE", "", "", {}}}});
    auto planesOnly = Config(selections);
    StandardPartSelectionUsage planeUsage;
    planeUsage.Init(planesOnly.get());
    // The array has exactly the number of slots and lies on the heap, so a read past the end would
    // leave the allocation instead of landing in a neighbouring local variable.
    auto planeSlots = std::make_unique<tag_t[]>(Tooling::APO_NUM_PLANES);
    for (int p = 0; p < Tooling::APO_NUM_PLANES; ++p) planeSlots[p] = NULL_TAG;
    std::vector<UString> messages;
    ASSERT_TRUE(SHIP_STDPART_UTILS_prepare_linking_geometries(planesOnly.get(), &planeUsage, nullptr, planeSlots.get(),
                                                              messages));
    // Two messages stem from the null slots and the third from the selection without a slot. A
    // missing plane is only reported, so the call still succeeded.
    EXPECT_EQ(messages.size(), 3u);

    selections.clear();
    for (int k = 0; k < 6; ++k) selections.push_back({"Plate", 0, {{"FACE_NAME", "any", "A", "face", "", {}}}});
    auto objectsOnly = Config(selections);
    StandardPartSelectionUsage usage;
    usage.Init(objectsOnly.get());
    auto objectSlots = std::make_unique<tag_t[]>(Tooling::APO_NUM_SELECTIONS);
    for (int k = 0; k < Tooling::APO_NUM_SELECTIONS; ++k) objectSlots[k] = body;
    messages.clear();
    // The sixth selection has no slot: nothing is selected for it.
    EXPECT_FALSE(SHIP_STDPART_UTILS_prepare_linking_geometries(objectsOnly.get(), &usage, objectSlots.get(), nullptr,
                                                               messages));
    // The selections are worked through in order: the five with a slot have taken their object
    // before the sixth ends the preparation.
    for (int k = 0; k < Tooling::APO_NUM_SELECTIONS; ++k) EXPECT_EQ(usage.GetSelEntity(k), body);
}

TEST_F(StdPartLinking, IntersectionKeepsTheFacesThatCrossThePlane) {
    tag_t body = NamedBox();
    // The reference names the other selection, "Frame", whose plane then filters the faces
    // collected here. All six faces are candidates, as the three names cover every face of the
    // box.
    auto config = Config({{"Plate", 0, {{"FACE_NAME", "TOP|Bottom|side", "FACES", "face", "", {{2, "Frame"}}}}},
                          {"Frame", 1, {{"", "", "FRAME", "", "", {}}}}});
    struct Case {
        // The height of a horizontal plane against a box from z 0 to 30. At 15 it cuts the four
        // sides; at 30 it also touches the top, which makes 5; at 0 it touches the bottom instead;
        // at 40 it misses everything.
        double z;
        std::size_t crossing;  // 0: the check fails
    } cases[] = {{15, 4}, {30, 5}, {0, 5}, {40, 0}};  // a face touching the plane crosses it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        double origin[3] = {0, 0, c.z}, matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        tag_t plane = DPLANE_create_fixed(origin, matrix);
        // The check narrows the collected faces in place, so each plane height starts with a new
        // usage.
        StandardPartSelectionUsage usage;
        usage.Init(config.get());
        std::vector<UString> messages;
        tag_t objects[] = {body};
        tag_t planes[] = {plane};
        if (!c.crossing) {
            // When no face is left the preparation throws, unlike an unmatched name, which only
            // adds a message. The failure line is reached only if nothing was thrown.
            try {
                SHIP_STDPART_UTILS_prepare_linking_geometries(config.get(), &usage, objects, planes, messages);
                ADD_FAILURE() << "no face crosses the plane";
            } catch (Error::Exception& e) {
                EXPECT_EQ(e.askCode(), STDPART_ERR_INTERSECTION);
            }
            continue;
        }
        ASSERT_TRUE(SHIP_STDPART_UTILS_prepare_linking_geometries(config.get(), &usage, objects, planes, messages));
        // The plane itself is the single entity of its usage, so it is already the linking entity.
        EXPECT_EQ(usage.GetLinkingEntity(1), plane);
        EXPECT_EQ(usage.GetEntityVector(0)->size(), c.crossing);
    }
}

TEST_F(StdPartLinking, DistanceCheckPairsTheNearestFaces) {
    // The plate's faces at z 0 and 30; the bracket's at z 35 and 65.
    tag_t plate = NamedBox();
    tag_t bracket = NamedBox(35);
    // The two selections refer to each other, so the chosen faces have to form one pair. The
    // distances are 35 from 0 to 35, 65 from 0 to 65, 5 from 30 to 35 and 35 from 30 to 65, and
    // the pair 5 apart wins.
    auto config = Config({{"Plate", 0, {{"FACE_NAME", "TOP|Bottom", "PLATE", "face", "", {{4, "Bracket"}}}}},
                          {"Bracket", 0, {{"FACE_NAME", "TOP|bottom", "BRACKET", "face", "", {{4, "Plate"}}}}}});
    StandardPartSelectionUsage usage;
    usage.Init(config.get());
    std::vector<UString> messages;
    tag_t objects[] = {plate, bracket};
    ASSERT_TRUE(SHIP_STDPART_UTILS_prepare_linking_geometries(config.get(), &usage, objects, nullptr, messages));
    // Each usage collected two faces and had no linking entity of its own; it is the distance
    // check that settles on one for each side.
    ASSERT_NE(usage.GetLinkingEntity(0), NULL_TAG);
    ASSERT_NE(usage.GetLinkingEntity(1), NULL_TAG);
    EXPECT_NEAR(LowZ(usage.GetLinkingEntity(0)), 30, 1e-9);  // the plate's top
    EXPECT_NEAR(LowZ(usage.GetLinkingEntity(1)), 35, 1e-9);  // the bracket's bottom
}

TEST_F(StdPartLinking, DistanceCheckAgainstAnEmptyUsagePairsNothing) {
    tag_t plate = NamedBox();
    tag_t bracket = NamedBox(35);
    // The bracket has no face of that name: its usage stays empty.
    auto config = Config({{"Plate", 0, {{"FACE_NAME", "TOP|Bottom", "PLATE", "face", "", {{4, "Bracket"}}}}},
                          {"Bracket", 0, {{"FACE_NAME", "Web", "BRACKET", "face", "", {{4, "Plate"}}}}}});
    StandardPartSelectionUsage usage;
    usage.Init(config.get());
    std::vector<UString> messages;
    tag_t objects[] = {plate, bracket};
    ASSERT_TRUE(SHIP_STDPART_UTILS_prepare_linking_geometries(config.get(), &usage, objects, nullptr, messages));
    // With no partner no distance can be measured, so neither side gets a linking entity. The
    // plate keeps both of its collected faces, and the call still succeeds.
    EXPECT_EQ(usage.GetLinkingEntity(0), NULL_TAG);
    EXPECT_EQ(usage.GetLinkingEntity(1), NULL_TAG);
    EXPECT_EQ(usage.GetEntityVector(0)->size(), 2u);
}

}  // namespace

namespace {

TEST_F(StdPartLinking, ALinkRepointedToTheChosenFaceMovesThePlacedBodyOntoIt) {
    // Two plates in their own part; the library model links the first
    // plate's top face.
    tag_t first = NamedBox();
    // The second plate starts at x 100, y 50 and z 5, so its top lies at 35 and cannot be mistaken
    // for the first plate's top at 30.
    FEATURE_RECORD* secondBox = ShipFx::MakeBox(part, 10, 20, 30, 100, 50, 5);
    UPDATE_do_update();
    tag_t second = FREC_ask_body(secondBox);
    for (tag_t f : BODY_ask_faces(second)) Attr::SetUserAttribute(f, "Names", "FACE_NAME", Attr::Value(UString("side")));
    // Returns the highest horizontal face of a body, or the null tag when there is none. The comma
    // keeps the height and the face in step under the one condition.
    auto topOf = [](tag_t body) {
        tag_t top = NULL_TAG;
        double best = -1e30;
        for (tag_t f : BODY_ask_faces(body)) {
            double b[6];
            MODL_ask_object_box(f, b);
            if (std::fabs(b[2] - b[5]) < 1e-9 && b[2] > best) best = b[2], top = f;
        }
        return top;
    };
    const std::string modelPath = folder + "/lib/bracket.prt";
    PART_part* model = PART_create_part(modelPath, PART_UNITS_METRIC);
    FEATURE_RECORD* link = nullptr;
    ASSERT_EQ(FERREL_create_linked_face(model, topOf(first), NULL_TAG, &link), 0);
    // The name on the link's body is what ties the link to a usage. The configuration below spells
    // it "plate_face", so the match has to ignore case.
    OBJ_set_name(FREC_ask_body(link), "PLATE_FACE");
    // The model is saved and closed so that the placement loads it, and its link, from the file.
    PART_save(model);
    PART_close(model);

    PART_part* ship = PART_create_part(folder + "/ship.prt", PART_UNITS_METRIC);
    tag_t instance = SHIP_STDPART_UTILS_create_std_part(OM_ask_object_tag(ship), modelPath.c_str());
    ASSERT_NE(instance, NULL_TAG);
    PART_part* placed = OCC_ask_child_part_of_instance(instance);
    ASSERT_NE(placed, nullptr);
    FEATURE_RECORD* placedLink = nullptr;
    // The link is looked up again in the placed part, because the record made in the model went
    // away when the model was closed.
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(placed)))
        if (FERREL_is_extraction(r)) placedLink = r;
    ASSERT_NE(placedLink, nullptr);
    EXPECT_TRUE(SHIP_STDPART_UTILS_is_ferrel_link_feature(OM_ask_object_tag(placedLink)));

    // The designer chose the second plate's top face.
    tag_t chosen = topOf(second);
    // The picked face is taken as it is, and the usage name points it to the link it should drive.
    auto config = Config({{"Plate", 0, {{"", "Self", "plate_face", "", "", {}}}}});
    StandardPartSelectionUsage usage;
    usage.Init(config.get());
    std::vector<UString> messages;
    tag_t objects[] = {chosen};
    ASSERT_TRUE(SHIP_STDPART_UTILS_prepare_linking_geometries(config.get(), &usage, objects, nullptr, messages));
    // Not shown under the root part (the plates' part): nothing to tell.
    EXPECT_FALSE(SHIP_STDPART_UTILS_is_references_changed(instance, &usage));
    // With the ship as the root part the instance is displayed. The link still copies the first
    // plate's top while the second's is chosen, so a change is reported.
    CONTEXT_set_user_root_part(ship);
    EXPECT_TRUE(SHIP_STDPART_UTILS_is_references_changed(instance, &usage));

    ASSERT_TRUE(SHIP_STDPART_UTILS_update_references(instance, &usage, messages, true));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(CONTEXT_ask_work_part(), ship);
    EXPECT_EQ(ASSY_ask_component_ref_set_name(instance).str(), "Entire Part");  // the model has no "STDPART" set
    double want[6], got[6];
    // The update has to rebuild the copy as well as repoint the link, so the box of the copied
    // face is compared with the chosen face. The tolerance grows with the coordinate.
    ASSERT_TRUE(MODL_ask_object_box(chosen, want));
    ASSERT_TRUE(MODL_ask_object_box(FREC_ask_body(placedLink), got));
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(got[k], want[k], 1e-6 * (1 + std::fabs(want[k]))) << k;
    // Once link and choice agree the question answers false, so a caller can use it to skip an
    // update that is not needed.
    EXPECT_FALSE(SHIP_STDPART_UTILS_is_references_changed(instance, &usage));

    // The face seen through a component of the plates placed elsewhere is
    // not what the link copies: the link has no transform to put it there.
    tag_t* shown = nullptr;
    // The occurrences come in an allocated array. The one entry is copied out before the array is
    // freed.
    ASSERT_EQ(SHIP_STDPART_UTILS_get_displayed_occ_of_instance(instance, &shown), 1);
    const tag_t placedOcc = shown[0];
    SM_free(shown);
    // The plates are added to the ship 500 up, so the chosen face now also exists as an occurrence
    // in a different place.
    const double moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 500, 0, 0, 0, 1};
    tag_t platesComponent = NULL_TAG;
    ASSERT_EQ(ASSY_add_part_to_assembly(ship, part, "PLATES", "", -1, moved, &platesComponent), 0);
    const std::vector<tag_t> platesOccs = OCC_ask_occs_of_part_in_assy(ship, part);
    ASSERT_EQ(platesOccs.size(), 1u);
    const tag_t chosenSeen = OCC_find_occurrence(platesOccs[0], chosen);
    ASSERT_NE(chosenSeen, NULL_TAG);
    const tag_t placedLinkTag = OM_ask_object_tag(placedLink);
    // Only the chosen face itself is the source. Its occurrence 500 higher is not, nor is the
    // first plate's top, which the link has left. The null tag and an ordinary box feature are no
    // links and give false.
    EXPECT_TRUE(SHIP_STDPART_UTILS_is_link_source_geom(placedLinkTag, chosen, placedOcc));
    EXPECT_FALSE(SHIP_STDPART_UTILS_is_link_source_geom(placedLinkTag, chosenSeen, placedOcc));
    EXPECT_FALSE(SHIP_STDPART_UTILS_is_link_source_geom(placedLinkTag, topOf(first), placedOcc));
    EXPECT_FALSE(SHIP_STDPART_UTILS_is_link_source_geom(NULL_TAG, chosen, placedOcc));
    EXPECT_FALSE(SHIP_STDPART_UTILS_is_link_source_geom(OM_ask_object_tag(secondBox), chosen, placedOcc));
    // The component was needed only for the question above and goes before the next update.
    ASSY_delete_component(platesComponent);

    // A target no link can follow is reported and changes nothing.
    auto bodyConfig = Config({{"Plate", 0, {{"", "Self", "PLATE_FACE", "", "", {}}}}});
    StandardPartSelectionUsage bodyUsage;
    bodyUsage.Init(bodyConfig.get());
    // A whole body is offered to a link that copies a face. The call returns true with one
    // message, and the link keeps its former source.
    tag_t bodies[] = {first};
    ASSERT_TRUE(SHIP_STDPART_UTILS_prepare_linking_geometries(bodyConfig.get(), &bodyUsage, bodies, nullptr, messages));
    ASSERT_TRUE(SHIP_STDPART_UTILS_update_references(instance, &bodyUsage, messages, true));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].str(), "There is unsupported ferrel link type in the template model");
    EXPECT_EQ(FERREL_ask_link_source(placedLink), chosen);
    // Without an instance there is no placed part to update, and the call answers false.
    EXPECT_FALSE(SHIP_STDPART_UTILS_update_references(NULL_TAG, &usage, messages, true));
}


// A face picked through a component of the ship is copied from where that
// component places it, as the placed part's own component sees it: the
// plates' block lies 500 up, and the placed part, where it is placed
// itself, gets the face where the ship shows it. The saved and reopened
// placed part keeps the copy there, and builds it there again.
TEST_F(StdPartLinking, AFaceSeenThroughAPlacedComponentIsCopiedWhereTheAssemblyShowsIt) {
    // The same pick is tried with the placed part at the origin and shifted, so that both
    // placements, the plates' and the part's own, must enter the copy's position.
    struct Case {
        const char* what;
        double placed[3];  // where the placed part's component puts it
    } cases[] = {{"placed part at the origin", {0, 0, 0}}, {"placed part moved too", {100, -40, 200}}};
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each run has a folder of its own, because both use the same part names.
        const std::string at = folder + "/" + std::to_string(++run);
        std::filesystem::create_directories(at + "/lib");
        // This also closes the part made by SetUp, so the member is set to a new one directly
        // afterwards.
        PART_close_all();
        part = PART_create_part(at + "/plates.prt", PART_UNITS_METRIC);
        // A block labels its faces, so that the link finds its face again
        // in the reopened part.
        const double origin[3] = {0, 0, 0}, corner[3] = {10, 20, 30};
        const tag_t plate =
            FREC_ask_body(BLOCK_create(PART_ask_cm_part_of_part_p(part), BLOCK_KIND_TWO_POINTS, origin, corner));
        tag_t top = NULL_TAG;
        for (tag_t f : BODY_ask_faces(plate))
            if (std::fabs(LowZ(f) - 30) < 1e-9) top = f;
        ASSERT_NE(top, NULL_TAG);
        double face[6];
        // The face in the plates' own coordinates: from (0, 0, 30) to (10, 20, 30). The expected
        // position is worked out from this further down.
        ASSERT_TRUE(MODL_ask_object_box(top, face));
        const std::string modelPath = at + "/lib/bracket.prt";
        PART_part* model = PART_create_part(modelPath, PART_UNITS_METRIC);
        FEATURE_RECORD* link = nullptr;
        // The model copies another face of the block until the part is placed.
        const std::vector<tag_t> faces = BODY_ask_faces(plate);
        // Any face but the top will do. The model must start from a different source, or
        // repointing the link would prove nothing.
        const tag_t side = faces.front() == top ? faces.back() : faces.front();
        ASSERT_EQ(FERREL_create_linked_face(model, side, NULL_TAG, &link), 0);
        OBJ_set_name(FREC_ask_body(link), "PLATE_FACE");
        PART_save(model);
        PART_close(model);

        PART_part* ship = PART_create_part(at + "/ship.prt", PART_UNITS_METRIC);
        // The ship is set as the root part early, since reference changes are only told for an
        // instance displayed under it.
        CONTEXT_set_user_root_part(ship);
        const double up[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 500, 0, 0, 0, 1};
        tag_t platesComponent = NULL_TAG;
        ASSERT_EQ(ASSY_add_part_to_assembly(ship, part, "PLATES", "", -1, up, &platesComponent), 0);
        tag_t instance = SHIP_STDPART_UTILS_create_std_part(OM_ask_object_tag(ship), modelPath.c_str());
        ASSERT_NE(instance, NULL_TAG);
        // A pure shift: the placed part's offsets stand in the fourth column and the axes are not
        // turned.
        const double there[16] = {1, 0, 0, c.placed[0], 0, 1, 0, c.placed[1], 0, 0, 1, c.placed[2], 0, 0, 0, 1};
        ASSY_set_component_placement(instance, there);
        PART_part* placed = OCC_ask_child_part_of_instance(instance);
        const std::vector<tag_t> platesOccs = OCC_ask_occs_of_part_in_assy(ship, part);
        ASSERT_EQ(platesOccs.size(), 1u);
        // This is the top face as the ship shows it, an occurrence 500 above the face in the
        // plates' part, and it is what gets selected.
        const tag_t seen = OCC_find_occurrence(platesOccs[0], top);
        ASSERT_NE(seen, NULL_TAG);

        auto config = Config({{"Plate", 0, {{"", "Self", "plate_face", "", "", {}}}}});
        StandardPartSelectionUsage usage;
        usage.Init(config.get());
        std::vector<UString> messages;
        tag_t objects[] = {seen};
        ASSERT_TRUE(SHIP_STDPART_UTILS_prepare_linking_geometries(config.get(), &usage, objects, nullptr, messages));
        EXPECT_TRUE(SHIP_STDPART_UTILS_is_references_changed(instance, &usage));
        ASSERT_TRUE(SHIP_STDPART_UTILS_update_references(instance, &usage, messages, true));
        EXPECT_TRUE(messages.empty());
        EXPECT_FALSE(SHIP_STDPART_UTILS_is_references_changed(instance, &usage));

        // The copy in the placed part's coordinates: the face 500 up in the
        // ship, less where the placed part lies.
        double want[6];
        // The remainder picks the axis for both corners of the box. At the origin the height is 30
        // + 500 - 0 = 530. Moved, it is 30 + 500 - 200 = 330, with x from -100 to -90 and y from
        // 40 to 60.
        for (int k = 0; k < 6; ++k) want[k] = face[k] + (k % 3 == 2 ? 500 : 0) - c.placed[k % 3];
        double got[6];
        ASSERT_TRUE(StdPartFx::LinkedCopyBox(placed, got));
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(got[k], want[k], 1e-6) << k;

        // Saved beside the ship (as a placed part is, under a name of its
        // own) and reopened with the components, the placed part holds the
        // copy there, and an update that builds the link again keeps it.
        ASSERT_EQ(PART_rename_part(placed, (at + "/placed.prt").c_str()), 0);
        // The two components are saved before the ship that refers to them.
        for (PART_part* p : {part, placed, ship}) PART_save(p);
        PART_close_all();
        PART_load_status_s status{};
        // All components are loaded fully, as the link needs the plates' part to be built again.
        ship = PART_open_assembly((at + "/ship.prt").c_str(), PART_COMPONENTS_FULLY_LOADED, &status);
        PART_free_load_status(&status);
        ASSERT_NE(ship, nullptr);

        // The part pointers from before the closing are dead, so the placed part is fetched again
        // under its new name.
        placed = PART_ask_part_of_name("placed");
        ASSERT_NE(placed, nullptr);
        ASSERT_TRUE(StdPartFx::LinkedCopyBox(placed, got));
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(got[k], want[k], 1e-6) << "reopened " << k;
        // The copy read so far is the stored one. Marking the link out of date forces the update
        // to build it from its source, which shows that the position was saved with the link and
        // not just the resulting shape.
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(placed)))
            if (FERREL_is_extraction(r)) FREC_mark_out_of_date(r);
        ASSERT_EQ(UPDATE_do_update(), 0);
        ASSERT_TRUE(StdPartFx::LinkedCopyBox(placed, got));
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(got[k], want[k], 1e-6) << "rebuilt " << k;
    }
}

// A body link of the model follows the plate the designer chose: the placed
// part's copy lies where that plate lies.
TEST_F(StdPartLinking, ABodyLinkRepointedToTheChosenPlateCopiesIt) {
    tag_t first = NamedBox();
    // The second plate is 40 long instead of 10, so the copy's box shows by size as well as by
    // place which plate was copied.
    FEATURE_RECORD* secondBox = ShipFx::MakeBox(part, 40, 20, 30, 100, 50, 5);
    UPDATE_do_update();
    tag_t second = FREC_ask_body(secondBox);
    const std::string modelPath = folder + "/lib/clip.prt";
    PART_part* model = PART_create_part(modelPath, PART_UNITS_METRIC);
    FEATURE_RECORD* link = nullptr;
    ASSERT_EQ(FERREL_create_linked_body(model, first, NULL_TAG, &link), 0);
    // The link's body is named "PLATE" and the usage below "plate"; they meet without regard to
    // case.
    OBJ_set_name(FREC_ask_body(link), "PLATE");
    PART_save(model);
    PART_close(model);

    PART_part* ship = PART_create_part(folder + "/ship.prt", PART_UNITS_METRIC);
    // Set before the placement is questioned, because an instance not shown under the root part
    // reports no change.
    CONTEXT_set_user_root_part(ship);
    tag_t instance = SHIP_STDPART_UTILS_create_std_part(OM_ask_object_tag(ship), modelPath.c_str());
    ASSERT_NE(instance, NULL_TAG);
    FEATURE_RECORD* placedLink = nullptr;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(OCC_ask_child_part_of_instance(instance))))
        if (FERREL_is_extraction(r)) placedLink = r;
    ASSERT_NE(placedLink, nullptr);

    auto config = Config({{"Plate", 0, {{"", "Self", "plate", "", "", {}}}}});
    StandardPartSelectionUsage usage;
    usage.Init(config.get());
    std::vector<UString> messages;
    // The picked object is the whole body, which suits a body link just as a face suits a face
    // link.
    tag_t objects[] = {second};
    ASSERT_TRUE(SHIP_STDPART_UTILS_prepare_linking_geometries(config.get(), &usage, objects, nullptr, messages));
    EXPECT_TRUE(SHIP_STDPART_UTILS_is_references_changed(instance, &usage));
    ASSERT_TRUE(SHIP_STDPART_UTILS_update_references(instance, &usage, messages, true));
    EXPECT_TRUE(messages.empty());
    // The link refers to the chosen plate itself, as it was picked in its own part and not through
    // a component.
    EXPECT_EQ(FERREL_ask_link_source(placedLink), second);
    double want[6], got[6];
    // The chosen plate runs from (100, 50, 5) to (140, 70, 35), and the copy has to lie in the
    // same place.
    ASSERT_TRUE(MODL_ask_object_box(second, want));
    ASSERT_TRUE(MODL_ask_object_box(FREC_ask_body(placedLink), got));
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(got[k], want[k], 1e-6 * (1 + std::fabs(want[k]))) << k;
    EXPECT_FALSE(SHIP_STDPART_UTILS_is_references_changed(instance, &usage));
}


// A placed part rolls back to its last link and forward to its end.
TEST_F(StdPartLinking, APlacedPartRollsBackToItsLinksAndForwardToItsEnd) {
    tag_t plate = NamedBox();
    const std::string modelPath = folder + "/lib/rolled.prt";
    PART_part* model = PART_create_part(modelPath, PART_UNITS_METRIC);
    FEATURE_RECORD* link = nullptr;
    // The link is made before the box, so the model's history has a link followed by an ordinary
    // feature.
    ASSERT_EQ(FERREL_create_linked_body(model, plate, NULL_TAG, &link), 0);
    ShipFx::MakeBox(model, 5, 5, 5);
    UPDATE_do_update();
    PART_save(model);
    PART_close(model);
    PART_part* ship = PART_create_part(folder + "/ship.prt", PART_UNITS_METRIC);
    tag_t instance = SHIP_STDPART_UTILS_create_std_part(OM_ask_object_tag(ship), modelPath.c_str());
    ASSERT_NE(instance, NULL_TAG);
    CM_part* placed = PART_ask_cm_part_of_part_p(OCC_ask_child_part_of_instance(instance));
    // The records come in the order of creation: the link at 0 and the box at 1. The checks below
    // depend on that order.
    const std::vector<FEATURE_RECORD*> records = FREC_ask_all_frecs_of_part(placed);
    ASSERT_EQ(records.size(), 2u);
    ASSERT_TRUE(FERREL_is_extraction(records[0]));
    // With false the part rolls back to its last link, which leaves the box after it out of the
    // current state.
    SHIP_STDPART_UTILS_set_current_feature(instance, false);
    EXPECT_EQ(CM_part_get_current_feature(placed), records[0]);
    // With true it rolls forward to the last feature, here the box, so that the whole part is in
    // effect again.
    SHIP_STDPART_UTILS_set_current_feature(instance, true);
    EXPECT_EQ(CM_part_get_current_feature(placed), records[1]);
    SHIP_STDPART_UTILS_set_current_feature(NULL_TAG, true);  // nothing to roll
}

}  // namespace
