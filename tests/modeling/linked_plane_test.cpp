// Linked datum planes: a plane of another part copied as a datum plane of
// the link's part that follows its source (a datum feature of the history,
// or a slave datum plane of a feature) through edits, renames, saving and
// loading; refused sources; and linked parts that carry the planes of a
// reference set in a reference set of their own.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "vemo/attr.h"
#include "vemo/body_features.h"
#include "vemo/datum.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/link.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/update.h"

namespace linked_plane_test {

using namespace Vemo;

const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

std::string Number(tag_t object) {
    Attr::UserAttribute a;
    return Attr::GetUserAttribute(object, "GSDNUMBER", Attr::TYPE_STRING, &a) ? a.value.GetString().str() : "";
}

double Height(tag_t plane) {
    double origin[3], normal[3];
    return DPLANE_ask(plane, origin, normal) ? origin[2] : -1;
}

class LinkedPlane : public ::testing::Test {
protected:
    // The source part: a block with two slave planes (at 100 and 200), and
    // a datum feature of the history at 300; the target part is the work part.
    void SetUp() override {
        PART_close_all();
        m_sourcePath = ::testing::TempDir() + "plane_source.prt";
        m_targetPath = ::testing::TempDir() + "plane_target.prt";
        std::remove(m_sourcePath.c_str());
        std::remove(m_targetPath.c_str());
        m_source = PART_create_part(m_sourcePath.c_str(), PART_UNITS_METRIC);
        const double lo[3] = {0, 0, 0}, hi[3] = {1000, 1000, 1000};
        m_block = BLOCK_create(PART_ask_cm_part_of_part_p(m_source), BLOCK_KIND_TWO_POINTS, lo, hi);
        m_planes.push_back(Plane("LOW", 100, m_block));
        m_planes.push_back(Plane("HIGH", 200, m_block));
        m_planes.push_back(Plane("TOP", 300, nullptr));
        m_target = PART_create_part(m_targetPath.c_str(), PART_UNITS_METRIC);
    }
    void TearDown() override { PART_close_all(); }

    // A named plane at the height with a GSDNUMBER, a slave of the master or
    // (null) a datum feature of the history.
    tag_t Plane(const char* name, double z, FEATURE_RECORD* master) {
        const double origin[3] = {0, 0, z};
        tag_t plane = DPLANE_create_fixed(origin, kIdentity);
        OBJ_set_name(plane, name);
        Attr::SetUserAttribute(plane, "", "GSDNUMBER", Attr::Value(UString(std::string("N_") + name)));
        FEATURE_RECORD* datum = nullptr;
        EXPECT_EQ(CM_create_datum_plane_feature(plane, &datum), 0);
        if (master)
            FREC_add_slave_feature(master, datum, false);
        else
            EXPECT_EQ(CM_include_frec(datum, true), 0);
        return plane;
    }

    std::string m_sourcePath, m_targetPath;
    PART_part* m_source = nullptr;
    PART_part* m_target = nullptr;
    FEATURE_RECORD* m_block = nullptr;
    std::vector<tag_t> m_planes;
};

TEST_F(LinkedPlane, FollowsItsSourceThroughEditsRenamesAndReloads) {
    std::vector<FEATURE_RECORD*> links;
    std::vector<tag_t> copies;
    for (tag_t plane : m_planes) {
        FEATURE_RECORD* link = nullptr;
        ASSERT_EQ(FERREL_create_linked_datum_plane(m_target, plane, &link), 0) << OBJ_ask_name(plane).str();
        EXPECT_EQ(FERREL_ask_linking_kind(link), FERREL_LINK_PLANE);
        EXPECT_EQ(FERREL_ask_link_source(link), plane);
        tag_t copy = FERREL_ask_linked_datum_plane(link);
        ASSERT_NE(copy, NULL_TAG);
        EXPECT_EQ(PART_ask_part_of_object(copy), m_target);
        EXPECT_NE(DATUM_ask_feature_of_entity(copy), NULL_TAG);
        EXPECT_EQ(OBJ_ask_name(copy).str(), OBJ_ask_name(plane).str());
        EXPECT_EQ(Number(copy), Number(plane));
        EXPECT_DOUBLE_EQ(Height(copy), Height(plane));
        links.push_back(link);
        copies.push_back(copy);
    }

    // Moved and renamed sources: each copy follows on update, keeping its tag.
    for (std::size_t i = 0; i < m_planes.size(); ++i) {
        const double origin[3] = {0, 0, 1000.0 + 10 * i};
        DPLANE_edit(m_planes[i], origin, kIdentity);
    }
    OBJ_set_name(m_planes[1], "HIGHER");
    UPDATE_do_update();
    for (std::size_t i = 0; i < m_planes.size(); ++i) {
        EXPECT_EQ(FERREL_ask_linked_datum_plane(links[i]), copies[i]);
        EXPECT_DOUBLE_EQ(Height(copies[i]), 1000.0 + 10 * i) << i;
        EXPECT_EQ(OBJ_ask_name(copies[i]).str(), OBJ_ask_name(m_planes[i]).str()) << i;
    }

    // Saved and loaded again (new tags), each link finds its own source.
    PART_save(m_source);
    PART_save(m_target);
    PART_close_all();
    PART_part* source = PART_open(m_sourcePath.c_str());
    PART_part* target = PART_open(m_targetPath.c_str());
    std::set<std::string> found;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(target))) {
        tag_t from = FERREL_ask_link_source(r);
        ASSERT_NE(from, NULL_TAG);
        EXPECT_EQ(PART_ask_part_of_object(from), source);
        EXPECT_EQ(OBJ_ask_name(from).str(), OBJ_ask_name(FERREL_ask_linked_datum_plane(r)).str());
        found.insert(OBJ_ask_name(from).str());
    }
    EXPECT_EQ(found, (std::set<std::string>{"LOW", "HIGHER", "TOP"}));

    // Without its source part a link is broken.
    FEATURE_RECORD* link = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(target)).front();
    PART_close(source);
    EXPECT_TRUE(FERREL_is_link_broken(OM_ask_object_tag(link)));
    EXPECT_EQ(CM_apply_frec(link, true), FERREL_ERR_SOURCE_LOST);
}

TEST_F(LinkedPlane, OnlyPlanesOfDatumFeaturesOfTheHistoryAreLinked) {
    const double origin[3] = {0, 0, 50}, normal[3] = {0, 0, 1};
    PART_part* work = CONTEXT_ask_work_part();
    CONTEXT_set_work_part_quiet(m_source);
    FEATURE_RECORD* loose = nullptr;
    ASSERT_EQ(CM_create_datum_plane_feature(DPLANE_create(origin, normal), &loose), 0);
    CONTEXT_set_work_part_quiet(work);
    struct Case {
        const char* what;
        PART_part* target;
        tag_t source;
        int code;
    } cases[] = {
        {"a datum feature neither in the history nor a slave", m_target, DATUM_ask_plane_of_feature(
                                                                              OM_ask_object_tag(loose)),
         FERREL_ERR_BAD_SOURCE},
        {"a body", m_target, FREC_ask_body(m_block), FERREL_ERR_BAD_SOURCE},
        {"no target", nullptr, m_planes[0], FERREL_ERR_NO_TARGET},
    };
    std::size_t records = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_target)).size();
    for (const Case& c : cases) {
        FEATURE_RECORD* link = reinterpret_cast<FEATURE_RECORD*>(1);
        EXPECT_EQ(FERREL_create_linked_datum_plane(c.target, c.source, &link), c.code) << c.what;
        EXPECT_EQ(link, nullptr) << c.what;
    }
    EXPECT_EQ(FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_target)).size(), records);
}

// A fixed plane that no datum feature makes (as a program or a journal
// places one) is linked by its place among the part's other such planes:
// the link finds it again on every build.
TEST_F(LinkedPlane, APlaneOfNoFeatureIsLinkedByItsPlaceAmongSuchPlanes) {
    const double normal[3] = {0, 0, 1};
    PART_part* work = CONTEXT_ask_work_part();
    CONTEXT_set_work_part_quiet(m_source);
    const double low[3] = {0, 0, 50}, high[3] = {0, 0, 70};
    DPLANE_create(low, normal);
    tag_t second = DPLANE_create(high, normal);
    CONTEXT_set_work_part_quiet(work);
    ASSERT_EQ(DATUM_ask_feature_of_entity(second), NULL_TAG);
    FEATURE_RECORD* link = nullptr;
    ASSERT_EQ(FERREL_create_linked_datum_plane(m_target, second, &link), 0);
    ASSERT_NE(link, nullptr);
    EXPECT_DOUBLE_EQ(Height(FERREL_ask_linked_datum_plane(link)), 70);
    EXPECT_EQ(CM_apply_frec(link, true), 0);
    EXPECT_DOUBLE_EQ(Height(FERREL_ask_linked_datum_plane(link)), 70);
    EXPECT_FALSE(FERREL_is_link_broken(OM_ask_object_tag(link)));
}

// Where a placement puts a point (or, with w = 0, turns a direction).
void Place(const double m[16], const double in[3], double w, double out[3]) {
    for (int r = 0; r < 3; ++r) out[r] = m[4 * r] * in[0] + m[4 * r + 1] * in[1] + m[4 * r + 2] * in[2] + w * m[4 * r + 3];
}

// Two components of an assembly: a plane of the one linked into the other
// through the transform between their occurrences lies, seen through the
// target's component, where the source plane lies seen through its own; it
// stays there when the source moves and when both parts are reloaded.
TEST_F(LinkedPlane, APlacedLinkKeepsThePlaneWhereItsSourceLiesInTheAssembly) {
    struct Case {
        const char* what;
        double source[16], target[16];
    };
    const Case cases[] = {
        {"both where their parts put them",
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"source moved up 50", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 50, 0, 0, 0, 1},
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"target turned a quarter about x and moved 700 along y",
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 0, -1, 700, 0, 1, 0, 0, 0, 0, 0, 1}},
        {"both turned and moved", {0, -1, 0, 20, 1, 0, 0, 0, 0, 0, 1, -40, 0, 0, 0, 1},
         {0, 0, 1, 0, 0, 1, 0, 300, -1, 0, 0, 0, 0, 0, 0, 1}},
    };
    const std::string assyPath = ::testing::TempDir() + "plane_assy.prt";
    std::remove(assyPath.c_str());
    PART_part* assy = PART_create_part(assyPath.c_str(), PART_UNITS_METRIC);
    tag_t sourceComponent = NULL_TAG, targetComponent = NULL_TAG;
    ASSERT_EQ(ASSY_add_part_to_assembly(assy, m_source, "", "", -1, cases[0].source, &sourceComponent), 0);
    ASSERT_EQ(ASSY_add_part_to_assembly(assy, m_target, "", "", -1, cases[0].target, &targetComponent), 0);
    const std::vector<tag_t> occs = ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(assy));
    ASSERT_EQ(occs.size(), 2u);
    const tag_t plane = m_planes[2];  // z = 300 of the source part
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSY_set_component_placement(sourceComponent, c.source);
        ASSY_set_component_placement(targetComponent, c.target);
        tag_t xform = NULL_TAG;
        ASSERT_EQ(FERREL_create_link_xform_between(OCC_find_occurrence(occs[0], plane), occs[1], m_target, &xform), 0);
        EXPECT_EQ(PART_ask_part_of_object(xform), m_target);
        FEATURE_RECORD* link = nullptr;
        ASSERT_EQ(FERREL_create_linked_datum(m_target, plane, xform, &link), 0);
        EXPECT_EQ(FERREL_ask_link_xform(link), xform);
        tag_t copy = FERREL_ask_linked_datum_plane(link);

        // Seen in the assembly, the copy lies on its source, facing alike,
        // before and after the source moves up 25.
        for (double z : {300.0, 325.0}) {
            const double origin[3] = {0, 0, z};
            DPLANE_edit(plane, origin, kIdentity);
            UPDATE_do_update();
            double o[3], n[3], at[3], facing[3], sourceAt[3], sourceFacing[3];
            ASSERT_TRUE(DPLANE_ask(copy, o, n));
            Place(c.target, o, 1, at);
            Place(c.target, n, 0, facing);
            const double sourceNormal[3] = {0, 0, 1};
            Place(c.source, origin, 1, sourceAt);
            Place(c.source, sourceNormal, 0, sourceFacing);
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(at[k], sourceAt[k], 1e-9) << z << " " << k;
                EXPECT_NEAR(facing[k], sourceFacing[k], 1e-12) << z << " " << k;
            }
        }
        const double back[3] = {0, 0, 300};
        DPLANE_edit(plane, back, kIdentity);
        UPDATE_do_update();
    }

    // Saved and loaded, the last link keeps its placement.
    std::vector<double> before;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_target))) {
        double o[3], n[3];
        if (DPLANE_ask(FERREL_ask_linked_datum_plane(r), o, n)) before.insert(before.end(), {o[0], o[1], o[2], n[0], n[1], n[2]});
    }
    PART_save(m_source);
    PART_save(m_target);
    PART_close_all();
    PART_open(m_sourcePath.c_str());
    PART_part* target = PART_open(m_targetPath.c_str());
    UPDATE_do_update();
    std::vector<double> after;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(target))) {
        double o[3], n[3];
        if (DPLANE_ask(FERREL_ask_linked_datum_plane(r), o, n)) after.insert(after.end(), {o[0], o[1], o[2], n[0], n[1], n[2]});
    }
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_NEAR(after[i], before[i], 1e-9) << i;
}

// Transforms and placed links refuse what cannot place a copy, and make
// nothing then.
TEST_F(LinkedPlane, APlacedLinkNeedsOccurrencesAndATransformOfItsOwnPart) {
    tag_t own = NULL_TAG, other = NULL_TAG, xform = 99;
    ASSERT_EQ(FERREL_create_link_xform_between(NULL_TAG, NULL_TAG, m_target, &own), 0);
    ASSERT_EQ(FERREL_create_link_xform_between(NULL_TAG, NULL_TAG, m_source, &other), 0);
    double m[16];
    ASSERT_TRUE(FERREL_ask_link_xform_matrix(own, m));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], i % 5 == 0 ? 1.0 : 0.0) << i;
    const tag_t noOccurrence = m_planes[0];
    EXPECT_EQ(FERREL_create_link_xform_between(noOccurrence, NULL_TAG, m_target, &xform), FERREL_ERR_BAD_SOURCE);
    EXPECT_EQ(xform, NULL_TAG);
    EXPECT_EQ(FERREL_create_link_xform_between(NULL_TAG, noOccurrence, m_target, &xform), FERREL_ERR_NO_TARGET);
    EXPECT_EQ(FERREL_create_link_xform_between(NULL_TAG, NULL_TAG, nullptr, &xform), FERREL_ERR_NO_TARGET);
    const std::size_t records = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_target)).size();
    FEATURE_RECORD* link = reinterpret_cast<FEATURE_RECORD*>(1);
    EXPECT_EQ(FERREL_create_linked_datum(m_target, m_planes[0], other, &link), FERREL_ERR_NO_TARGET);
    EXPECT_EQ(link, nullptr);
    EXPECT_EQ(FERREL_create_linked_datum(m_target, m_planes[0], m_planes[1], &link), FERREL_ERR_NO_TARGET);
    EXPECT_EQ(FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_target)).size(), records);
}

TEST_F(LinkedPlane, ALinkedPartShowsItsCopiesInAReferenceSetOfTheSourceSetsName) {
    const double origin[3] = {0, 0, 0};
    tag_t set = PART_create_ref_set(m_source, "SECTION", origin, kIdentity);
    tag_t body = FREC_ask_body(m_block);
    std::vector<tag_t> members = {body, m_planes[0], m_planes[2]};
    REFSET_add_members(set, static_cast<int>(members.size()), members.data());
    PART_part* made = nullptr;
    ASSERT_EQ(FERREL_create_linked_part(set, (::testing::TempDir() + "SECTION.prt").c_str(), &made), 0);
    tag_t own = OCC_find_ref_set_by_name(made, "SECTION");
    ASSERT_NE(own, NULL_TAG);
    std::vector<tag_t> copies = REFSET_ask_members(own);
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(REFSET_ask_members_by_selector(own, REFSET_SELECT_BODIES).size(), 1u);
    std::set<std::string> names;
    for (tag_t c : copies)
        if (DATUM_ask_feature_of_entity(c)) names.insert(OBJ_ask_name(c).str());
    EXPECT_EQ(names, (std::set<std::string>{"LOW", "TOP"}));
}

}  // namespace linked_plane_test
