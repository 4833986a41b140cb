// Reference sets of the work part, attribute searches over a part's
// objects, anchor points of sketches, the line test and reference lines near
// objects.
#include <gtest/gtest.h>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_faces.h"
#include "ship/no/ind/core/ship_utils_reference_sets.h"
#include "ship_fixture.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/jam.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"

using namespace Vemo;
using namespace Vemo::Ship;

namespace {

// Checks helpers that find objects by their attribute marks: filling reference sets, searching a
// part by type and title, collecting anchor points, testing for lines, and picking reference lines
// close to a body. Each test starts with a part of its own, makes objects, marks them through
// SHIP_UTILS_SetAttributeValue and compares the tags found with those it made. Several tests then
// place that part in an assembly to see how the helpers treat occurrences. Text is matched without
// regard to case throughout, so the marks are spelled in mixed case on purpose.
const double kOrigin[3] = {1, 2, 3};
// The nine numbers of a 3 x 3 orientation, here the identity, so the sets are not turned.
const double kMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// TearDown closes all parts, including the assemblies some tests add, so the names can be used
// again.
class ShipReferenceSets : public ::testing::Test {
protected:
    void SetUp() override { m_part = ShipFx::NewPart("refsets"); }
    void TearDown() override { PART_close_all(); }
    // Belongs to the part system and is closed by TearDown; a test must not free it.
    PART_part* m_part = nullptr;
};

TEST_F(ShipReferenceSets, NamesAreUpperCasedAndLaterCallsOnlyAddMembers) {
    tag_t a = ShipFx::BodyOf(ShipFx::MakeBox(m_part, 10, 10, 10));
    tag_t b = ShipFx::BodyOf(ShipFx::MakeBox(m_part, 20, 10, 10));
    // The set does not exist yet, so this call creates it.
    tag_t set = SHIP_UpdateReferenceSet({a}, UString("Ship_Section"), kOrigin, kMatrix);
    ASSERT_NE(set, NULL_TAG);
    EXPECT_EQ(REFSET_ask_name(set).str(), "SHIP_SECTION");
    const double elsewhere[3] = {9, 9, 9};
    // The name differs in case only, so it finds the first set. The other origin does not lead to
    // a second set either, as the count of one below confirms.
    EXPECT_EQ(SHIP_UpdateReferenceSet({b}, "ship_SECTION", elsewhere, kMatrix), set);
    // The new member is added after the old one, and the old one stays though this call did not
    // list it.
    EXPECT_EQ(REFSET_ask_members(set), (std::vector<tag_t>{a, b}));
    EXPECT_EQ(PART_ask_ref_sets(m_part).size(), 1u);
    // An empty member list still makes a set, and upper-casing has to reach beyond ASCII: ø
    // becomes Ø.
    tag_t accented = SHIP_UpdateReferenceSet({}, "Skrog_øvre", kOrigin, kMatrix);
    EXPECT_EQ(REFSET_ask_name(accented).str(), "SKROG_ØVRE");

    // Emptied so that the count of 1 below covers the refused name only.
    Error::ClearReportedErrors();
    EXPECT_EQ(SHIP_UpdateReferenceSet({a}, "", kOrigin, kMatrix), NULL_TAG);  // a set needs a name
    EXPECT_EQ(Error::AskReportedErrors().size(), 1u);
    // Kept to the end because it takes away the work part that the calls above need.
    CONTEXT_set_work_part(nullptr);
    EXPECT_EQ(SHIP_UpdateReferenceSet({a}, "OTHER", kOrigin, kMatrix), NULL_TAG);
}

TEST_F(ShipReferenceSets, ObjectsByTypeAndAttributeCompareIgnoringCase) {
    double p0[3] = {0, 0, 0}, p1[3] = {100, 0, 0};
    tag_t marked = CURVE_create_line(p0, p1);
    tag_t other = CURVE_create_line(p1, p0);
    tag_t body = ShipFx::BodyOf(ShipFx::MakeBox(m_part, 10, 10, 10));
    tag_t face = BODY_ask_faces(body).at(0);
    SHIP_UTILS_SetAttributeValue(marked, "MK_TYPE", "ReferenceLine");
    SHIP_UTILS_SetAttributeValue(other, "MK_TYPE", "Marking");
    SHIP_UTILS_SetAttributeValue(body, "MK_TYPE", "referenceline");
    SHIP_UTILS_SetAttributeValue(face, "MK_TYPE", "REFERENCELINE");
    tag_t partTag = OM_ask_object_tag(m_part);
    std::vector<tag_t> found;
    // A null subtype accepts any subtype. Title and value are both written in another case than on
    // the line, yet it must match.
    EXPECT_TRUE(SHIP_CyclePartByTypeAttribute(partTag, OBJ_TYPE_LINE, nullptr, "mk_type", "REFERENCELINE", found));
    // The body and the face carry the same mark but are not lines, and the other line has a
    // different value.
    EXPECT_EQ(found, std::vector<tag_t>{marked});
    // Cleared before each search so that every comparison sees the hits of one search only.
    found.clear();
    // Faces share the type of solid bodies and differ by subtype. Both the body and its face are
    // marked, so this filter alone keeps the body out.
    int faceSubtype = OBJ_SUBTYPE_FACE;
    EXPECT_TRUE(SHIP_CyclePartByTypeAttribute(partTag, OBJ_TYPE_SOLID_BODY, &faceSubtype, "MK_TYPE", "ReferenceLine",
                                              found));
    EXPECT_EQ(found, std::vector<tag_t>{face});
    found.clear();
    // The return value says whether anything was found; an empty result is not an error.
    EXPECT_FALSE(SHIP_CyclePartByTypeAttribute(partTag, OBJ_TYPE_CIRCLE, nullptr, "MK_TYPE", "ReferenceLine", found));
    EXPECT_TRUE(found.empty());
}

TEST_F(ShipReferenceSets, BodiesMatchingTwoTitlesComeTwice) {
    tag_t body = ShipFx::BodyOf(ShipFx::MakeBox(m_part, 10, 10, 10));
    tag_t plain = ShipFx::BodyOf(ShipFx::MakeBox(m_part, 10, 10, 10));
    SHIP_UTILS_SetAttributeValue(body, "SA_FORM", "Planar");
    SHIP_UTILS_SetAttributeValue(body, "DF_TYPE", "PLANAR");
    SHIP_UTILS_SetAttributeValue(plain, "SA_FORM", "Curved");
    std::vector<tag_t> found;
    // The body matches once under each title and is listed for each, so a caller who needs
    // distinct bodies has to drop the repeats.
    SHIP_UTILS_FindSolidsByAttribute(OM_ask_object_tag(m_part), {UString("SA_FORM"), UString("DF_TYPE")}, "planar",
                                     found);
    EXPECT_EQ(found, (std::vector<tag_t>{body, body}));
    PART_part* assembly = ShipFx::NewPart("refsets_assembly");
    ASSY_create_component(assembly, PART_ask_name(m_part).utf8_str(), nullptr);
    // The assembly's root occurrence has one child, the component just placed.
    tag_t partOcc = ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(assembly)).at(0);
    found.clear();
    SHIP_UTILS_FindSolidsByAttribute(partOcc, "SA_FORM", "CURVED", found);
    // A search that starts from an occurrence answers with occurrences in it, not with the bodies
    // of the part itself.
    EXPECT_EQ(found, std::vector<tag_t>{OCC_find_occurrence(partOcc, plain)});
}

TEST_F(ShipReferenceSets, AnchorPointsAreThePointsOfTheFeaturesSketchMarkedAsAnchors) {
    double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    tag_t sketch = SKETCH_create(o, x, y);
    double at0[2] = {0, 0}, at1[2] = {10, 0}, at2[2] = {5, 5}, end[2] = {10, 10};
    // This point is left without a name and is found further down under the name "point".
    tag_t unnamed = SKETCH_add_point(sketch, at0, false);
    tag_t heel = SKETCH_add_point(sketch, at1, false);
    tag_t plain = SKETCH_add_point(sketch, at2, false);
    tag_t line = SKETCH_add_line(sketch, at0, end, false);
    SHIP_UTILS_SetAttributeValue(unnamed, "MK_TYPE", "ANCHOR_POINT");
    // A second accepted value: a default anchor point counts as an anchor like any other.
    SHIP_UTILS_SetAttributeValue(heel, "MK_TYPE", "default_anchor_point");
    OBJ_set_name(heel, "Heel");
    SHIP_UTILS_SetAttributeValue(plain, "MK_TYPE", "TAPER");
    SHIP_UTILS_SetAttributeValue(line, "MK_TYPE", "ANCHOR_POINT");  // not a point
    FEATURE_RECORD* feature = ShipFx::MakeBox(m_part, 1, 1, 1);
    FEATURE_RECORD* noSketch = ShipFx::MakeBox(m_part, 1, 1, 1);
    // The search starts from a feature and reaches the points through this link; the second
    // feature gets none and so has no anchors.
    SKETCH_set_feature(sketch, feature);
    tag_t featureTag = OM_ask_object_tag(feature);

    std::vector<tag_t> anchors;
    EXPECT_TRUE(SHIP_UTILS_findTotalAnchorPointTag(featureTag, anchors));
    // The anchors come in the order they were added to the sketch. The taper point and the marked
    // line are left out.
    EXPECT_EQ(anchors, (std::vector<tag_t>{unnamed, heel}));
    std::vector<tag_t> none;
    EXPECT_FALSE(SHIP_UTILS_findTotalAnchorPointTag(OM_ask_object_tag(noSketch), none));
    EXPECT_FALSE(SHIP_UTILS_findTotalAnchorPointTag(NULL_TAG, none));
    EXPECT_TRUE(none.empty());

    struct Case {
        const char* name;
        bool found;
        tag_t point;
    } cases[] = {{"point", true, unnamed}, {"HEEL", true, heel}, {"Toe", false, NULL_TAG}};
    for (const Case& c : cases) {
        // Starts at a value other than null so that the miss for "Toe" shows the function writing
        // NULL_TAG itself.
        tag_t point = 77;
        EXPECT_EQ(SHIP_UTILS_findAnchorPointTagByName(featureTag, UString(c.name), &point), c.found) << c.name;
        EXPECT_EQ(point, c.point) << c.name;
    }
}

TEST_F(ShipReferenceSets, TheLineTestAcceptsLinesAndTheirOccurrencesOnly) {
    double p0[3] = {0, 0, 0}, p1[3] = {100, 0, 0};
    tag_t line = CURVE_create_line(p0, p1);
    double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, c[2] = {0, 0}, e[2] = {10, 0};
    tag_t sketch = SKETCH_create(o, x, y);
    tag_t sketchLine = SKETCH_add_line(sketch, c, e, false);
    tag_t arc = SKETCH_add_arc(sketch, c, 5, 0, 1, false);
    tag_t point = POINT_create(p1);
    PART_part* assembly = ShipFx::NewPart("refsets_lines");
    ASSY_create_component(assembly, PART_ask_name(m_part).utf8_str(), nullptr);
    // The line's occurrence in this component is a different tag from the line, and the test must
    // see through it.
    tag_t partOcc = ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(assembly)).at(0);
    struct Case {
        const char* what;
        tag_t tag;
        bool line;
    } cases[] = {
        {"curve line", line, true},
        {"sketch line", sketchLine, true},
        {"line occurrence", OCC_find_occurrence(partOcc, line), true},
        {"arc", arc, false},
        {"point", point, false},
        {"part", OM_ask_object_tag(m_part), false},
        {"no tag", NULL_TAG, false},
        {"dead tag", 0xFFFFFF0u, false},
    };
    // The last rows show that a null tag or one with no object behind it gives false instead of an
    // error.
    for (const Case& k : cases) EXPECT_EQ(SHIP_UTILS_is_line(k.tag), k.line) << k.what;
}

TEST_F(ShipReferenceSets, ReferenceLinesAreTakenByTheDistanceOfTheirMiddleToAnObject) {
    // A box 100 x 50 x 10 at the origin; lines above its top face (z = 10).
    tag_t body = ShipFx::BodyOf(ShipFx::MakeBox(m_part, 100, 50, 10));
    // The middle of each line is (50, 25, z), straight above the box, so its distance to the top
    // face is z - 10.
    auto line = [](double z, bool reference) {
        double a[3] = {0, 25, z}, b[3] = {100, 25, z};
        tag_t l = CURVE_create_line(a, b);
        if (reference) SHIP_UTILS_SetAttributeValue(l, "MK_TYPE", "referenceLINE");
        return l;
    };
    tag_t touching = line(10, true);
    tag_t atLimit = line(15, true);
    // At 5.001 from the top, just past the limit of 5 used below, while the line at 15 sits
    // exactly on it.
    tag_t beyond = line(15.001, true);
    line(10, false);  // not a reference line
    double o[3] = {0, 0, 20}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, c[2] = {50, 25}, e[2] = {60, 25};
    tag_t sketchLine = SKETCH_add_line(SKETCH_create(o, x, y), c, e, false);  // 10 above the top
    SHIP_UTILS_SetAttributeValue(sketchLine, "MK_TYPE", "ReferenceLine");

    tag_t objects[] = {body};
    // The limit is inclusive: a distance of 5 is accepted and 5.001 is not.
    EXPECT_EQ(SHIP_UTILS_find_reference_lines_near_objects(1, objects, 5.0), (std::set<tag_t>{touching, atLimit}));
    // The sketch line has its middle at (55, 25, 20), exactly 10 from the top, so it joins here.
    // The unmarked line touching the box never does.
    EXPECT_EQ(SHIP_UTILS_find_reference_lines_near_objects(1, objects, 10.0),
              (std::set<tag_t>{touching, atLimit, beyond, sketchLine}));

    PART_part* assembly = ShipFx::NewPart("refsets_near");
    ASSY_create_component(assembly, PART_ask_name(m_part).utf8_str(), nullptr);
    tag_t partOcc = ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(assembly)).at(0);
    tag_t viaOccurrence[] = {OCC_find_occurrence(partOcc, body)};
    // The filter looks only at the candidates it is given: the touching line is near enough but
    // not listed, so it is missing. 12345 is dropped without an error.
    EXPECT_EQ(SHIP_UTILS_filter_reference_lines_near_objects(1, viaOccurrence, {atLimit, beyond, 12345}, 5.0),
              std::set<tag_t>{atLimit});
    EXPECT_EQ(viaOccurrence[0], body);  // the array now holds the prototype
}

TEST_F(ShipReferenceSets, AttributeHoldingSetsTheDialogFlagFromTheDefaults) {
    ShipFx::SetShipDefaults();  // dialog on creation, none on edit
    tag_t body = ShipFx::BodyOf(ShipFx::MakeBox(m_part, 10, 10, 10));
    tag_t partTag = OM_ask_object_tag(m_part);
    bool show = false;
    // A count of 0 returns success before the flag is touched, though the body pointer is valid.
    EXPECT_EQ(SHIP_UTILS_addAttribute(partTag, 0, &body, true, &show), 0);
    EXPECT_FALSE(show);  // nothing done at all
    Error::ClearReportedErrors();
    // Without attribute templates the ship attribute holder sets nothing and
    // all goes well.
    EXPECT_EQ(SHIP_UTILS_addAttribute(partTag, 1, &body, true, &show), 0);
    EXPECT_TRUE(show);
    EXPECT_TRUE(Error::AskReportedErrors().empty());
    EXPECT_TRUE(Attr::GetUserAttributes(body).empty());
    // Reset because the call before set it; otherwise the edit call could not show that it leaves
    // the flag alone.
    show = false;
    // The fourth argument tells creation (true) from editing (false) and so selects which of the
    // two dialog defaults applies.
    EXPECT_EQ(SHIP_UTILS_addAttribute(partTag, 1, &body, false, &show), 0);
    EXPECT_FALSE(show);  // editing with the edit default off leaves it
}

}  // namespace
