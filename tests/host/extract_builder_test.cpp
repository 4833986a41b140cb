// The extract builder: a fixed body link made where the current feature
// stands copies the body as the history had made it there, keeps that copy
// while later records cut the source, and maps the source's faces and edges
// to the copy's by their labels, also after saving and reopening; the
// options it does not make are refused with nothing made.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "vemo/body_features.h"
#include "vemo/modeling.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/error.h"
#include "vemo/extract_face_builder.h"
#include "vemo/face_label.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/jam.h"
#include "vemo/jam_host_interfaces.h"
#include "vemo/kernel.h"
#include "vemo/link.h"
#include "vemo/object.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

double VolumeMm3(tag_t body) {
    tag_t kernel = TOPOL_ask_kernel_entity(body);
    double amount = 0, mass = 0, centre[3];
    QG_TOPOL_eval_mass_props(1, &kernel, 1.0, nullptr, &amount, &mass, centre, nullptr, nullptr);
    return amount * 1e9;
}

QG_BOX_t Box(tag_t object) {
    QG_BOX_t box{};
    EXPECT_EQ(QG_TOPOL_find_box(TOPOL_ask_kernel_entity(object), &box), 0);
    return box;
}

struct DestroyBuilder {
    void operator()(EXTRACT_FACE_BUILDER* b) const {
        if (b) JAX_destroy_builder(b);
    }
};
using Builder = std::unique_ptr<EXTRACT_FACE_BUILDER, DestroyBuilder>;

class ExtractBuilder : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        m_path = ::testing::TempDir() + "extract_builder.prt";
        std::remove(m_path.c_str());
        m_part = PART_create_part(m_path.c_str(), PART_UNITS_METRIC);
        m_cm = PART_ask_cm_part_of_part_p(m_part);
        // A 100 x 50 x 20 block, then its end x 90..100 cut away by a
        // later extrusion that subtracts from it.
        const double lo[3] = {0, 0, 0}, hi[3] = {100, 50, 20};
        m_block = BLOCK_create(m_cm, BLOCK_KIND_TWO_POINTS, lo, hi);
        m_cut = PlateFx::ExtrudedCut(FREC_ask_body(m_block), {{90, -1}, {101, -1}, {101, 51}, {90, 51}}, "-10", "30");
        ASSERT_EQ(UPDATE_do_update(), 0);
    }
    void TearDown() override { PART_close_all(); }

    Builder NewBuilder() {
        auto* features = static_cast<JAM::FeatureCollection_Interface*>(
            JAM::ClassInitializer::GetUnjournalledInterface("Features.FeatureCollection"));
        return Builder(features->CreateExtractFaceBuilder(OM_ask_object_tag(m_part), nullptr));
    }
    // The face of the body whose box has that x extent.
    static tag_t FaceAtX(tag_t body, double x0, double x1) {
        for (tag_t f : BODY_ask_faces(body)) {
            QG_BOX_t b = Box(f);
            if (std::abs(b.coord[0] * 1000 - x0) < 1e-6 && std::abs(b.coord[3] * 1000 - x1) < 1e-6) return f;
        }
        return NULL_TAG;
    }

    std::string m_path;
    PART_part* m_part = nullptr;
    CM_part* m_cm = nullptr;
    FEATURE_RECORD *m_block = nullptr, *m_cut = nullptr;
};

TEST_F(ExtractBuilder, AFixedExtractionCopiesTheBodyAsItWasWhereItStands) {
    const tag_t design = FREC_ask_body(m_block);
    ASSERT_NEAR(VolumeMm3(design), 90.0 * 50 * 20, 1e-6);
    // The extraction goes in right after the block, before the cut.
    FREC_make_current_feature(m_block);
    Builder b = NewBuilder();
    b->SetType(EXTRACT_TYPE_BODY);
    b->SetFaceOption(EXTRACT_FACE_OPTION_BODY_FACES);
    b->SetFixAtCurrentTimestamp(true);
    b->AddBody(design);
    const tag_t made = JAX_commit_builder(b.get());
    auto* link = dynamic_cast<FEATURE_RECORD*>(OM::TAG_ask_pointer_of_tag(made));
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(FERREL_ask_link_fixed(link));
    EXPECT_EQ(FREC_compare(link, m_block), 1);
    EXPECT_EQ(FREC_compare(link, m_cut), -1);
    const tag_t copy = FREC_ask_body(link);
    EXPECT_NEAR(VolumeMm3(copy), 100.0 * 50 * 20, 1e-6);

    // The cut comes back once the history is active to its end; the copy
    // stays whole and still answers for the design body's faces.
    FREC_make_current_feature(m_cut);
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_NEAR(VolumeMm3(design), 90.0 * 50 * 20, 1e-6);
    EXPECT_NEAR(VolumeMm3(copy), 100.0 * 50 * 20, 1e-6);

    std::vector<tag_t> sources, extracted;
    ASSERT_EQ(FERREL_ask_extract_map(link, &sources, &extracted), 0);
    ASSERT_FALSE(sources.empty());
    EXPECT_EQ(sources.front(), design);
    EXPECT_EQ(extracted.front(), copy);
    // The start face stands for the copy's start face; a long face the cut
    // shortened to x 0..90 for its whole copy, x 0..100.
    struct Row {
        const char* what;
        double x0, x1, copyX0, copyX1;
    } rows[] = {{"shortened face", 0, 90, 0, 100}, {"start face", 0, 0, 0, 0}};
    for (const Row& r : rows) {
        const tag_t face = FaceAtX(design, r.x0, r.x1);
        ASSERT_NE(face, NULL_TAG) << r.what;
        const tag_t mapped = FERREL_map_extracted_entity(link, face);
        ASSERT_NE(mapped, NULL_TAG) << r.what;
        EXPECT_EQ(TOPOL_ask_body(mapped), copy) << r.what;
        EXPECT_NEAR(Box(mapped).coord[0] * 1000, r.copyX0, 1e-6) << r.what;
        EXPECT_NEAR(Box(mapped).coord[3] * 1000, r.copyX1, 1e-6) << r.what;
    }
    // An edge of the start face maps to the edge where the copies of its two
    // faces meet, lying where it lies.
    const tag_t start = FaceAtX(design, 0, 0);
    const tag_t edge = FACE_ask_edges(start).front();
    const tag_t mappedEdge = FERREL_map_extracted_entity(link, edge);
    ASSERT_NE(mappedEdge, NULL_TAG);
    QG_BOX_t a = Box(edge), c = Box(mappedEdge);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(a.coord[k], c.coord[k], 1e-9) << k;

    // Saved and reopened: the copy, the flag and the map are as they were.
    // The builder goes first: closing the part takes its objects with it.
    b.reset();
    FREC_set_name(link, "Mfg Data");
    PART_save(m_part);
    PART_close_all();
    m_part = PART_open(m_path.c_str());
    FEATURE_RECORD* reopened = FREC_ask_frec_from_name(PART_ask_cm_part_of_part_p(m_part), "Mfg Data");
    ASSERT_NE(reopened, nullptr);
    EXPECT_TRUE(FERREL_ask_link_fixed(reopened));
    EXPECT_NEAR(VolumeMm3(FREC_ask_body(reopened)), 100.0 * 50 * 20, 1e-6);
    ASSERT_EQ(UPDATE_do_update(), 0);
    std::vector<tag_t> sources2, extracted2;
    ASSERT_EQ(FERREL_ask_extract_map(reopened, &sources2, &extracted2), 0);
    EXPECT_EQ(sources2.size(), sources.size());
}

TEST_F(ExtractBuilder, OptionsItDoesNotMakeAreRefusedWithNothingMade) {
    const std::size_t records = FREC_ask_all_frecs_of_part(m_cm).size();
    struct Row {
        const char* what;
        int type, option;
        bool fixed;
        int bodies;
    } rows[] = {
        {"another type", 1, EXTRACT_FACE_OPTION_BODY_FACES, true, 1},
        {"another face option", EXTRACT_TYPE_BODY, 1, true, 1},
        {"following the latest body", EXTRACT_TYPE_BODY, EXTRACT_FACE_OPTION_BODY_FACES, false, 1},
        {"no body", EXTRACT_TYPE_BODY, EXTRACT_FACE_OPTION_BODY_FACES, true, 0},
        {"two bodies", EXTRACT_TYPE_BODY, EXTRACT_FACE_OPTION_BODY_FACES, true, 2},
    };
    for (const Row& r : rows) {
        Builder b = NewBuilder();
        b->SetType(r.type);
        b->SetFaceOption(r.option);
        b->SetFixAtCurrentTimestamp(r.fixed);
        if (r.bodies > 0) b->AddBody(FREC_ask_body(m_block));
        if (r.bodies > 1) b->AddBody(FREC_ask_body(m_block));
        EXPECT_EQ(b->validate_nothrow(), FERREL_ERR_BAD_EXTRACT) << r.what;
        int code = 0;
        try {
            JAX_commit_builder(b.get());
        } catch (Error::Exception& e) {
            e.Acknowledge();
            code = e.askCode();
        }
        EXPECT_EQ(code, FERREL_ERR_BAD_EXTRACT) << r.what;
        EXPECT_EQ(FREC_ask_all_frecs_of_part(m_cm).size(), records) << r.what;
    }
}

}  // namespace
