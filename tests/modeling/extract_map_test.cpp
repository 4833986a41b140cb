// The extract map of linked faces and bodies: which source entity each
// entity of a copy stands for, checked against the geometry (a copy without
// a transform lies exactly on its source), through rebuilds of the source,
// saving and loading, and the refusals of records it cannot answer for.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "vemo/body_features.h"
#include "vemo/body_topology.h"
#include "vemo/datum.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/link.h"
#include "vemo/part.h"
#include "vemo/update.h"

namespace extract_map_test {

using namespace Vemo;

const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

QG_BOX_t Box(tag_t object) {
    QG_BOX_t box{};
    EXPECT_EQ(QG_TOPOL_find_box(TOPOL_ask_kernel_entity(object), &box), 0);
    return box;
}

// Every pair of the map lies on the same place; the first pair of a body
// link is the bodies themselves.
void ExpectPairsCoincide(const std::vector<tag_t>& sources, const std::vector<tag_t>& extracted) {
    ASSERT_EQ(sources.size(), extracted.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        QG_BOX_t a = Box(sources[i]), b = Box(extracted[i]);
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(a.coord[k], b.coord[k], 1e-9) << "pair " << i << " coord " << k;
    }
}

class ExtractMap : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        m_sourcePath = ::testing::TempDir() + "extract_source.prt";
        m_targetPath = ::testing::TempDir() + "extract_target.prt";
        std::remove(m_sourcePath.c_str());
        std::remove(m_targetPath.c_str());
        m_source = PART_create_part(m_sourcePath.c_str(), PART_UNITS_METRIC);
        m_block = Block(m_source, 100);
    }
    void TearDown() override { PART_close_all(); }

    static FEATURE_RECORD* Block(PART_part* part, double length) {
        const double lo[3] = {0, 0, 0}, hi[3] = {length, 50, 20};
        return BLOCK_create(PART_ask_cm_part_of_part_p(part), BLOCK_KIND_TWO_POINTS, lo, hi);
    }
    static void Stretch(FEATURE_RECORD* block, double length) {
        const double lo[3] = {0, 0, 0}, hi[3] = {length, 50, 20};
        BLOCK_edit(block, BLOCK_KIND_TWO_POINTS, lo, hi);
    }

    std::string m_sourcePath, m_targetPath;
    PART_part* m_source = nullptr;
    FEATURE_RECORD* m_block = nullptr;
};

// The manufacturing copy of a design body: a body link in the same part,
// found by its name, whose map follows every rebuild of the design body.
TEST_F(ExtractMap, ABodyLinkPairsTheBodiesAndEveryFaceThroughRebuilds) {
    FEATURE_RECORD* link = nullptr;
    tag_t design = FREC_ask_body(m_block);
    ASSERT_EQ(FERREL_create_linked_body(m_source, design, NULL_TAG, &link), 0);
    FREC_set_name(link, "Mfg Data");
    FEATURE_RECORD* mfg = FREC_ask_frec_from_name(PART_ask_cm_part_of_part_p(m_source), "Mfg Data");
    ASSERT_EQ(mfg, link);

    std::vector<tag_t> sources, extracted;
    ASSERT_EQ(FERREL_ask_extract_map(mfg, &sources, &extracted), 0);
    std::vector<tag_t> faces = BODY_ask_faces(design);
    ASSERT_EQ(faces.size(), 6u);
    ASSERT_EQ(sources.size(), 7u);
    EXPECT_EQ(sources.front(), design);
    EXPECT_EQ(extracted.front(), FREC_ask_body(link));
    EXPECT_EQ(std::vector<tag_t>(sources.begin() + 1, sources.end()), faces);
    for (std::size_t i = 1; i < extracted.size(); ++i) EXPECT_EQ(TOPOL_ask_body(extracted[i]), extracted.front());
    ExpectPairsCoincide(sources, extracted);

    // The design body grows: the copy is built again and the map pairs the
    // faces as they are now.
    Stretch(m_block, 300);
    ASSERT_EQ(UPDATE_do_update(), 0);
    ASSERT_EQ(FERREL_ask_extract_map(mfg, &sources, &extracted), 0);
    ASSERT_EQ(sources.size(), 7u);
    EXPECT_NEAR(Box(extracted.front()).coord[3], 0.3, 1e-9);
    ExpectPairsCoincide(sources, extracted);
}

TEST_F(ExtractMap, AFaceLinkPairsItsFaceWithItsSheetAcrossPartsAndReloads) {
    PART_part* target = PART_create_part(m_targetPath.c_str(), PART_UNITS_METRIC);
    tag_t top = BODY_ask_faces(FREC_ask_body(m_block)).back();
    FEATURE_RECORD* faceLink = nullptr;
    FEATURE_RECORD* bodyLink = nullptr;
    ASSERT_EQ(FERREL_create_linked_face(target, top, NULL_TAG, &faceLink), 0);
    ASSERT_EQ(FERREL_create_linked_body(target, FREC_ask_body(m_block), NULL_TAG, &bodyLink), 0);
    std::vector<tag_t> sources, extracted;
    ASSERT_EQ(FERREL_ask_extract_map(faceLink, &sources, &extracted), 0);
    ASSERT_EQ(sources, std::vector<tag_t>{top});
    ASSERT_EQ(extracted.size(), 1u);
    EXPECT_EQ(TOPOL_ask_body(extracted.front()), FREC_ask_body(faceLink));
    ExpectPairsCoincide(sources, extracted);

    // The source rebuilt on its own, the links of the other part not yet:
    // their copies no longer answer for it.
    Stretch(m_block, 200);
    ASSERT_EQ(CM_apply_frec(m_block, true), 0);
    EXPECT_EQ(FERREL_ask_extract_map(bodyLink, &sources, &extracted), FERREL_ERR_OUT_OF_DATE);
    EXPECT_TRUE(sources.empty() && extracted.empty());
    ASSERT_EQ(UPDATE_do_update(), 0);
    ASSERT_EQ(FERREL_ask_extract_map(bodyLink, &sources, &extracted), 0);
    ExpectPairsCoincide(sources, extracted);

    // Saved and loaded: the maps are found again from the loaded entities.
    PART_save(m_source);
    PART_save(target);
    PART_close_all();
    PART_part* source = PART_open(m_sourcePath.c_str());
    target = PART_open(m_targetPath.c_str());
    int links = 0;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(target))) {
        if (!FERREL_is_extraction(r)) continue;
        ++links;
        ASSERT_EQ(FERREL_ask_extract_map(r, &sources, &extracted), 0);
        EXPECT_EQ(PART_ask_part_of_object(sources.front()), source);
        ExpectPairsCoincide(sources, extracted);
    }
    EXPECT_EQ(links, 2);

    // Without its source part a link has nothing to pair.
    PART_close(source);
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(target)))
        if (FERREL_is_extraction(r)) {
            EXPECT_EQ(FERREL_ask_extract_map(r, &sources, &extracted), FERREL_ERR_SOURCE_LOST);
            EXPECT_TRUE(sources.empty() && extracted.empty());
        }
}

TEST_F(ExtractMap, RecordsWithoutACopiedFaceOrBodyAreRefused) {
    const double origin[3] = {0, 0, 10};
    tag_t plane = DPLANE_create_fixed(origin, kIdentity);
    FEATURE_RECORD* datum = nullptr;
    ASSERT_EQ(CM_create_datum_plane_feature(plane, &datum), 0);
    ASSERT_EQ(CM_include_frec(datum, true), 0);
    PART_part* target = PART_create_part(m_targetPath.c_str(), PART_UNITS_METRIC);
    FEATURE_RECORD* planeLink = nullptr;
    ASSERT_EQ(FERREL_create_linked_datum_plane(target, plane, &planeLink), 0);

    struct Case {
        const char* what;
        FEATURE_RECORD* record;
    } cases[] = {{"no record", nullptr}, {"a block", m_block}, {"a plane link", planeLink}};
    for (const Case& c : cases) {
        std::vector<tag_t> sources{1}, extracted{2};
        EXPECT_EQ(FERREL_ask_extract_map(c.record, &sources, &extracted), FERREL_ERR_NOT_A_LINK) << c.what;
        EXPECT_TRUE(sources.empty() && extracted.empty()) << c.what;
    }
}

}  // namespace extract_map_test
