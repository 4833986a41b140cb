// A part holding a swept feature, an offset curve in faces and a
// curve-length feature is saved, closed and opened again: the features come
// back with their inputs and build again on update as they built before.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "vemo/body_feature_builders.h"
#include "vemo/body_topology.h"
#include "vemo/curve_length_builder.h"
#include "vemo/curve_length_feature.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/offset_curve_in_face_builder.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/swept_builder.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

// Gives the volume in mm^3: the kernel measures in metres, so its amount is multiplied by 1e9. A
// bar of 10 x 100 x 900 mm comes back as 0.0009 m^3, which makes 900000.
double Volume(tag_t kernel) {
    double amount = 0;
    QG_TOPOL_eval_mass_props(1, &kernel, 1.0, nullptr, &amount, nullptr, nullptr, nullptr, nullptr);
    return amount * 1e9;
}

// Each call makes a new section with one rule holding all the given curves, so a closed profile
// has to be passed in a single call.
tag_t Section(const std::vector<tag_t>& curves) {
    tag_t s = SC_create_section();
    SC_section_add_curves_rule(s, curves, 0.01, 0.01, 0.5, nullptr);
    return s;
}

tag_t Line(double x0, double y0, double z0, double x1, double y1, double z1) {
    const double a[3] = {x0, y0, z0}, b[3] = {x1, y1, z1};
    return CURVE_create_line(a, b);
}

// Gives the first record of the part that the predicate accepts, or null when there is none. The
// part below holds one record of each kind asked for, so the first one found is the one meant.
FEATURE_RECORD* Of(CM_part* cm, bool (*is)(const FEATURE_RECORD*)) {
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(cm))
        if (is(r)) return r;
    return nullptr;
}

TEST(ProfileSlaveFile, FeaturesComeBackFromTheFileAndBuildAgain) {
    PART_close_all();
    const std::string path = ::testing::TempDir() + "profile_slaves.prt";
    PART_part* part = PART_create_part(path.c_str(), PART_UNITS_METRIC);
    CM_part* cm = PART_ask_cm_part_of_part_p(part);
    const tag_t partTag = OM_ask_object_tag(part);
    // The offset set below names this expression as its distance, so it is created before the set.
    EXP_create_exp(partTag, "Gap", "40", "mm");

    // A bar swept along a straight guide on the top of a plate.
    const double o[3] = {0, 0, 0}, c[3] = {1000, 500, 10};
    FEATURE_RECORD* plate = BLOCK_create(cm, BLOCK_KIND_TWO_POINTS, o, c);
    tag_t top = NULL_TAG;
    for (tag_t f : BODY_ask_faces(FREC_ask_body(plate))) {
        double p[3], n[3];
        // The plate is an upright block, so only its top has a normal with z near 1; the sides
        // have 0 and the bottom -1.
        if (MODL_ask_face_point_and_normal(TOPOL_ask_kernel_entity(f), p, n) && n[2] > 0.9) top = f;
    }
    ASSERT_NE(top, NULL_TAG);
    // The deleter goes through JAX_destroy_builder, so the builder is destroyed even when a failed
    // ASSERT leaves the test early.
    std::unique_ptr<AOCS_builder, void (*)(AOCS_builder*)> offset(AOCS_builder::Create(cm, nullptr),
                                                                   [](AOCS_builder* b) { JAX_destroy_builder(b); });
    SC_add_faces_rule(offset->GetFaces(), {top});
    // The line runs from x = 100 to 900 at y = 250, so it is 800 long. Offset by the 40 of Gap it
    // lies at y = 290, where the bar's profile is placed below.
    offset->AppendSet(AOCS_create_expression_section_set(partTag, Section({Line(100, 250, 10, 900, 250, 10)}), "Gap",
                                                         "Guide_Offset"));
    FEATURE_RECORD* offsetCurve = nullptr;
    ASSERT_EQ(offset->commit_feature(&offsetCurve), 0);
    offset.reset();

    CRVLENGTH_BUILDER* length = CRVLENGTH_BUILDERFactory::create_curvelength_data(nullptr);
    tag_t guide = SC_create_section();
    // The section refers to the offset feature's curves rather than to copies of them, which
    // chains the length feature to the offset curve.
    SC_section_add_feature_curves_rule(guide, OM_ask_object_tag(offsetCurve), 0.01, 0.01, 0.5);
    length->SetSection(guide);
    // 50 more at each end turns the 800 long guide into one of 800 + 50 + 50 = 900, from x = 50 to
    // x = 950.
    length->GetExtensionData()->SetStartDistance("50");
    length->GetExtensionData()->SetEndDistance("50");
    FEATURE_RECORD* lengthened = nullptr;
    ASSERT_EQ(length->commit_feature(&lengthened), 0);
    JAX_destroy_builder(length);

    std::unique_ptr<ModlSurfaceJA::SweptBuilder, void (*)(ModlSurfaceJA::SweptBuilder*)> swept(
        ModlSurfaceJA::SweptBuilder::Create(cm, nullptr), [](ModlSurfaceJA::SweptBuilder* b) { JAX_destroy_builder(b); });
    // The profile stands at the start of the lengthened guide: x0 = 100 - 50 and y0 = 250 + 40,
    // with its foot on the plate's top at z = 10.
    const double w = 10, h = 100, x0 = 50, y0 = 290;
    swept->AppendSection(Section({Line(x0, y0 - w / 2, 10, x0, y0 + w / 2, 10), Line(x0, y0 + w / 2, 10, x0, y0 + w / 2, 10 + h),
                                  Line(x0, y0 + w / 2, 10 + h, x0, y0 - w / 2, 10 + h),
                                  Line(x0, y0 - w / 2, 10 + h, x0, y0 - w / 2, 10)}));
    tag_t along = SC_create_section();
    SC_section_add_feature_curves_rule(along, OM_ask_object_tag(lengthened), 0.01, 0.01, 0.5);
    swept->SetGuide(along);
    FEATURE_RECORD* bar = nullptr;
    ASSERT_EQ(swept->commit_feature(&bar), 0);
    swept.reset();
    // The bar runs along the offset guide lengthened at both ends: 900 long.
    const double volume = w * h * 900;
    ASSERT_NEAR(Volume(FREC_ask_kernel_body(bar)), volume, 1.0);
    // A multiset keeps how often each label occurs but not the order of the faces, so the rebuilt
    // bar may list its faces differently. The labels are collected now because the record is not
    // used once the part is closed.
    std::multiset<int> labels;
    for (const SWEPT_face_node_s& n : SWEPT_ask_face_nodes(bar)) labels.insert(n.label);

    PART_save(part);
    PART_close(part);
    part = PART_open(path.c_str());
    ASSERT_NE(part, nullptr);
    // Nothing asked from the part before it was closed is used from here on: the part, its
    // modeling part and the three records are all found afresh.
    cm = PART_ask_cm_part_of_part_p(part);
    FEATURE_RECORD* loadedBar = Of(cm, &SWEPT_is_swept);
    FEATURE_RECORD* loadedOffset = Of(cm, &AOCS_is_offset_curve);
    FEATURE_RECORD* loadedLength = Of(cm, &CURVELENGTH_is_feature);
    ASSERT_TRUE(loadedBar && loadedOffset && loadedLength);
    EXPECT_EQ(AOCS_ask(loadedOffset).sets.size(), 1u);
    EXPECT_EQ(AOCS_ask_curves(loadedOffset).size(), 1u);
    EXPECT_EQ(CURVELENGTH_ask_curves(loadedLength).size(), 1u);
    // Measured before any update, so this is the body as it came from the file and not one built
    // again.
    EXPECT_NEAR(Volume(FREC_ask_kernel_body(loadedBar)), volume, 1.0);

    // Built again from what the file holds, the guide lengthened by 100 more
    // at its end.
    EXP_edit_exp(OM_ask_object_tag(part), CURVELENGTH_ask(loadedLength).end, "150");
    // Every record is marked, not just the one whose input changed, so the plate and the offset
    // curve have to build again from their loaded inputs too.
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(cm)) FREC_mark_out_of_date(r);
    ASSERT_EQ(UPDATE_do_update(), 0);
    // The guide is now 800 + 50 + 150 = 1000 long, which makes 10 * 100 * 1000 = 1000000 mm^3.
    EXPECT_NEAR(Volume(FREC_ask_kernel_body(loadedBar)), w * h * 1000, 1.0);
    std::multiset<int> again;
    for (const SWEPT_face_node_s& n : SWEPT_ask_face_nodes(loadedBar)) again.insert(n.label);
    EXPECT_EQ(again, labels);
    // The volume alone would not show which end grew. The end face must lie at x = 900 + 150 =
    // 1050 mm; the point comes in metres, hence the factor of 1000.
    for (const SWEPT_face_node_s& node : SWEPT_ask_face_nodes(loadedBar))
        if (node.label == SWEPT_LABEL_END) {
            double p[3], n[3];
            ASSERT_TRUE(MODL_ask_face_point_and_normal(node.kernelFace, p, n));
            EXPECT_NEAR(p[0] * 1000, 1050, 1e-3);
        }
    PART_close_all();
}

}  // namespace
