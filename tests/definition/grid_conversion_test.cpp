// Grids made by the earlier rule-language build become native grid features
// in one pass: the rule's values give extents and rows, the objects on the
// rule's knowledge links are taken over with their tags; a failure anywhere
// leaves every feature as it was and says so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "grid_fixture.h"
#include "part_compare.h"
#include "ship/no/ind/Ship_InsertFrames_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/cformat.h"
#include "vemo/datum.h"
#include "vemo/exp.h"
#include "vemo/feature_slaves.h"
#include "vemo/klink.h"
#include "vemo/listwin.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om_object.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/rule_registry.h"
#include "vemo/update.h"

using namespace Vemo;
using GridFx::Attr;
using Ship::ConceptParms;
using Ship::MainDimensions;
using Ship::TransverseFrame;

namespace {

class GridConversion : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("KEELFORM_RULE_PATH", KEELFORM_CONCEPT_RULES, 1);
        KBL_reload_rule_files();
        part = GridFx::NewPart(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ListWin::Clear();
    }
    void TearDown() override {
        PART_close_all();
        unsetenv("KEELFORM_RULE_PATH");
        KBL_reload_rule_files();
    }

    tag_t PartTag() const { return OM_ask_object_tag(part); }

    // A rule instance root:NAME: of the class, with parameters given as texts.
    IM::Instance* Instance(const char* name, const char* ruleClass,
                           const std::vector<std::pair<std::string, std::string>>& params = {}) {
        std::vector<TEXT_p_t> names, values;
        for (const auto& p : params) {
            names.push_back(TEXT_create(p.first.c_str()));
            values.push_back(TEXT_create(p.second.c_str()));
        }
        TEXT_p_t parent = TEXT_create("root:"), n = TEXT_create(name), c = TEXT_create(ruleClass);
        EXPECT_EQ(KBL_create_child_rule(PartTag(), parent, n, c, static_cast<int>(params.size()), names.data(),
                                        values.data(), nullptr),
                  0);
        for (TEXT_p_t t : names) TEXT_free(t);
        for (TEXT_p_t t : values) TEXT_free(t);
        TEXT_free(parent);
        TEXT_free(n);
        TEXT_free(c);
        return KBL_ask_part_from_name_chain(IM_ask_instance_manager(PartTag()),
                                            (std::string("root:") + name + ":").c_str());
    }

    // A datum-plane feature through `at` along the axis (0 x, 1 y, 2 z),
    // facing along it.
    static tag_t Plane(int axis, double at) {
        static const double kMatrices[3][9] = {
            {0, 1, 0, 0, 0, 1, 1, 0, 0}, {0, 0, 1, 1, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}};
        double o[3] = {0, 0, 0};
        o[axis] = at;
        FEATURE_RECORD* record = nullptr;
        EXPECT_EQ(CM_create_datum_plane_feature(DPLANE_create_fixed(o, kMatrices[axis]), &record), 0);
        return record->ask_tag();
    }

    static double Coordinate(tag_t feature, int axis) {
        double o[3], n[3];
        GridFx::Plane(feature, o, n);
        return o[axis];
    }

    static std::vector<tag_t> Frames(FEATURE_RECORD* record) {
        std::vector<tag_t> frames;
        static_cast<ConceptParms*>(record->GetParms())->GetAllFrames(frames);
        return frames;
    }

    // The main dimensions of the earlier build: the thirteen planes its
    // links hold, in the native feature's order, with its axes, coordinate
    // system and position expressions.
    struct RuleMainDimensions {
        FEATURE_RECORD* record = nullptr;
        std::vector<tag_t> planes;
        tag_t spare = NULL_TAG;  // a slave of the rule feature that is no grid plane
    };
    RuleMainDimensions MakeRuleMainDimensions() {
        RuleMainDimensions md;
        IM::Instance* instance = Instance("MainDimension", "orvo_ship_maindimension_01");
        // The earlier build's classes made the planes and reference
        // positions of a part they wrote (examples/legacy_rules), and the
        // feature: the conversion takes those; the update adds the rest.
        IM::Instance* madePlanes =
            KBL_ask_part_from_name_chain(IM_ask_instance_manager(PartTag()), "root:MainDimension:Main_Planes:");
        KBL_clear_error();
        if (madePlanes) {
            md.record = GridFx::RuleFeature(instance);
            return md;
        }
        struct PlaneRow {
            const char* rule;
            int axis;
            double at;
        };
        const PlaneRow rows[] = {
            {"MainPlane_x", 0, 0},         {"MainPlane_y", 1, 0},          {"MainPlane_z", 2, 0},
            {"MainPlane_x_min", 0, -1000}, {"MainPlane_x_max", 0, 30000},  {"MainPlane_y_min", 1, -3000},
            {"MainPlane_y_max", 1, 3000},  {"MainPlane_z_min", 2, 0},      {"MainPlane_z_max", 2, 4000},
            {"MainPlane_app", 0, 0},       {"MainPlane_fpp", 0, 28000},    {"MainPlane_base", 2, 0},
            {"MainPlane_cwl", 2, 2000},
        };
        for (const PlaneRow& r : rows) {
            md.planes.push_back(Plane(r.axis, r.at));
            // Link names are matched without regard to letter case.
            std::string path = std::string(r.axis == 1 ? "ROOT:MAINDIMENSION:MAIN_PLANES:" : "Root:MainDimension:Main_Planes:") +
                                r.rule + ":";
            KLINK_create(instance, path.c_str(), KLINK_KIND_DATUM_PLANE, md.planes.back(), KLINK_CREATE_MODE_CREATED);
        }
        const double origin[3] = {0, 0, 0}, ends[3][3] = {{30000, 0, 0}, {0, 3000, 0}, {0, 0, 4000}};
        const char* const axes[] = {"Main_xAxis", "Main_yAxis", "Main_zAxis"};
        for (int i = 0; i < 3; ++i)
            KLINK_create(instance, (std::string("Root:MainDimension:Main_Planes:") + axes[i] + ":").c_str(),
                         KLINK_KIND_LINE, CURVE_create_line(origin, ends[i]), KLINK_CREATE_MODE_CREATED);
        const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        KLINK_create(instance, "Root:MainDimension:Main_Planes:Main_Origin:", KLINK_KIND_CSYS,
                     CSYS_create_from_matrix(ES_create_matrix_in_part(part, identity), origin),
                     KLINK_CREATE_MODE_CREATED);
        const UNIT_unit* mm = UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH);
        for (auto [rule, value] : {std::pair<const char*, const char*>{"appCoord", "0"}, {"fppCoord", "28000"},
                                   {"baseCoord", "0"}, {"cwlCoord", "2000"}})
            KLINK_create(instance, (std::string("Root:MainDimension:") + rule + ":").c_str(), KLINK_KIND_EXPRESSION,
                         OM_ask_object_tag(EXP_create_sys_exp_with_units_all_errors(PartTag(), value, mm)),
                         KLINK_CREATE_MODE_CREATED);
        md.record = GridFx::RuleFeature(instance);
        md.spare = Plane(0, 123);
        FREC_add_slave_feature(md.record, static_cast<FEATURE_RECORD*>(TAG_ask_pointer_of_tag(md.spare)), false);
        return md;
    }

    // Transverse frames of the earlier build: frames 1-10 and -1, -2 and the
    // null frame, each plane on its link.
    struct RuleFrames {
        FEATURE_RECORD* record = nullptr;
        std::vector<tag_t> positive, negative;
        tag_t null = NULL_TAG;
    };
    RuleFrames MakeRuleTransverse(const std::vector<std::pair<std::string, std::string>>& params = {}) {
        RuleFrames f;
        IM::Instance* instance = Instance("TransverseFrames", "orvo_ship_transverseframes_01", params);
        for (int k = 1; k <= 10; ++k) {
            f.positive.push_back(Plane(0, 100.0 * k));
            KLINK_create(instance, FormatC("Root:TransverseFrames:posTransverseFramePlanes_%d:", k).c_str(),
                         KLINK_KIND_DATUM_PLANE, f.positive.back(), KLINK_CREATE_MODE_CREATED);
        }
        for (int k = 1; k <= 2; ++k) {
            f.negative.push_back(Plane(0, -100.0 * k));
            KLINK_create(instance, FormatC("root:transverseframes:negTransverseFramePlanes_%d:", k).c_str(),
                         KLINK_KIND_DATUM_PLANE, f.negative.back(), KLINK_CREATE_MODE_CREATED);
        }
        f.null = Plane(0, 0);
        KLINK_create(instance, "Root:TransverseFrames:nullFrame:", KLINK_KIND_DATUM_PLANE, f.null,
                     KLINK_CREATE_MODE_CREATED);
        f.record = GridFx::RuleFeature(instance);
        return f;
    }

    PART_part* part = nullptr;
};

std::vector<std::string> FailureReport() {
    const std::string rule(104, '-');
    return {"", rule,
            "Error detected in ship concept feature conversion. None of the ZR ship concept features will be converted.",
            rule, ""};
}

TEST_F(GridConversion, MainDimensionsAndTransverseFramesTakeTheirRuleObjectsOverWithTheirTags) {
    // Nothing to convert: nothing done, nothing said.
    EXPECT_EQ(ConceptParms::ConvertConceptZRFeatures(nullptr, 0), 0);
    EXPECT_TRUE(ListWin::AskLines().empty());

    RuleMainDimensions md = MakeRuleMainDimensions();
    RuleFrames tf = MakeRuleTransverse();
    // The pass is the main-dimension rule class's conversion; it converts
    // every grid feature of the part.
    ASSERT_EQ(KBL_convert_instance(PartTag(), "root:MainDimension:", 0), 0);
    EXPECT_TRUE(ListWin::AskLines().empty());

    auto* dims = dynamic_cast<MainDimensions*>(md.record->GetParms());
    ASSERT_NE(dims, nullptr);
    EXPECT_FALSE(ZR_is_rule_feature(md.record));
    EXPECT_EQ(ZR_ask_instance_of_object(md.record->ask_tag()), nullptr);
    // Thirteen planes before the update: MID is not made yet.
    EXPECT_EQ(Frames(md.record), md.planes);
    for (tag_t plane : md.planes) EXPECT_EQ(KLINK_ask_klink_of_object(plane), nullptr);
    tag_t xMin = md.planes[3], zMax = md.planes[8];
    EXPECT_EQ(Attr(xMin, "GSDNAME"), "X_MIN");
    EXPECT_EQ(Attr(xMin, "GSDDIMENSION"), "-1000.0");
    EXPECT_EQ(Attr(DATUM_ask_plane_of_feature(zMax), "GSDDIR"), "Z");
    EXPECT_EQ(Attr(DATUM_ask_plane_of_feature(zMax), "GSDDIMENSION"), "4000.0");
    Ship::SHIP_Boundary_s b;
    ASSERT_EQ(dims->GetBoundary(b), 0);
    EXPECT_DOUBLE_EQ(b.x_min, -1000);
    EXPECT_DOUBLE_EQ(b.x_max, 30000);
    EXPECT_DOUBLE_EQ(b.y_min, -3000);
    EXPECT_DOUBLE_EQ(b.z_max, 4000);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(dims->GetMidship()), 14000);
    EXPECT_EQ(Attr(PartTag(), "SA_COMPONENT_GRID_ID"), "GRID");
    EXPECT_EQ(FREC_ask_master_feature(static_cast<FEATURE_RECORD*>(TAG_ask_pointer_of_tag(xMin))), md.record);

    auto* frames = dynamic_cast<TransverseFrame*>(tf.record->GetParms());
    ASSERT_NE(frames, nullptr);
    EXPECT_FALSE(ZR_is_rule_feature(tf.record));
    EXPECT_EQ(frames->GetAttributeName().str(), "FR");
    EXPECT_EQ(frames->GetReferenceParent(), md.record->ask_tag());

    ASSERT_EQ(UPDATE_do_update(), 0);
    // The update makes MID and moves the taken-over planes in place.
    std::vector<tag_t> all = Frames(md.record);
    ASSERT_EQ(all.size(), 14u);
    EXPECT_EQ(std::vector<tag_t>(all.begin(), all.begin() + 13), md.planes);
    EXPECT_EQ(Attr(all[13], "GSDNUMBER"), "MID");
    EXPECT_DOUBLE_EQ(Coordinate(all[13], 0), 14000);
    EXPECT_DOUBLE_EQ(Coordinate(md.planes[10], 0), 28000);
    // The rule feature's own slave went with the conversion.
    EXPECT_EQ(TAG_ask_pointer_of_tag(md.spare), nullptr);

    std::vector<tag_t> expected(tf.negative.rbegin(), tf.negative.rend());
    expected.push_back(tf.null);
    expected.insert(expected.end(), tf.positive.begin(), tf.positive.end());
    ASSERT_EQ(Frames(tf.record), expected);
    const double at[] = {-1000, -500, 0, 700, 1400, 2100, 2800, 3500, 4100, 4700, 5300, 5900, 6500};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_DOUBLE_EQ(Coordinate(expected[i], 0), at[i]) << i;
    EXPECT_EQ(Attr(tf.positive[9], "GSDNUMBER"), "TF10");
    EXPECT_EQ(Attr(tf.positive[9], "GSDNAME"), "FR10");
}

// A part the earlier build's builders wrote (a CTest fixture writes it and
// names it in KEELFORM_LEGACY_GRID_PART) converts into the grid the
// hand-written instances above give: the same boundary, frames and names.
TEST_F(GridConversion, APartTheEarlierBuildWroteConvertsAsTheHandWrittenInstances) {
    const char* written = std::getenv("KEELFORM_LEGACY_GRID_PART");
    if (!written) GTEST_SKIP() << "KEELFORM_LEGACY_GRID_PART names no part";
    // A copy of the shared part, so that the test changes only its own.
    part = GridFx::OpenCopyOfWrittenPart(written, "legacy_grid_copy.prt", KEELFORM_LEGACY_CONVERSION_RULES);
    ASSERT_NE(part, nullptr) << written;

    // The planes the rule classes make hang on the same links as above; the
    // instances keep the parameters the builders wrote.
    RuleMainDimensions md = MakeRuleMainDimensions();
    RuleFrames tf = MakeRuleTransverse();
    ASSERT_EQ(KBL_convert_instance(PartTag(), "root:MainDimension:", 0), 0);
    EXPECT_TRUE(ListWin::AskLines().empty());
    auto* dims = dynamic_cast<MainDimensions*>(md.record->GetParms());
    ASSERT_NE(dims, nullptr);
    Ship::SHIP_Boundary_s b;
    ASSERT_EQ(dims->GetBoundary(b), 0);
    EXPECT_DOUBLE_EQ(b.x_min, -1000);
    EXPECT_DOUBLE_EQ(b.x_max, 30000);
    EXPECT_DOUBLE_EQ(b.y_min, -3000);
    EXPECT_DOUBLE_EQ(b.z_max, 4000);
    auto* frames = dynamic_cast<TransverseFrame*>(tf.record->GetParms());
    ASSERT_NE(frames, nullptr);
    EXPECT_EQ(frames->GetAttributeName().str(), "FR");
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(dims->GetMidship()), 14000);
    std::vector<tag_t> expected(tf.negative.rbegin(), tf.negative.rend());
    expected.push_back(tf.null);
    expected.insert(expected.end(), tf.positive.begin(), tf.positive.end());
    ASSERT_EQ(Frames(tf.record), expected);
    const double at[] = {-1000, -500, 0, 700, 1400, 2100, 2800, 3500, 4100, 4700, 5300, 5900, 6500};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_DOUBLE_EQ(Coordinate(expected[i], 0), at[i]) << i;
    EXPECT_EQ(Attr(tf.positive[9], "GSDNUMBER"), "TF10");
    EXPECT_EQ(Attr(tf.positive[9], "GSDNAME"), "FR10");
}

TEST_F(GridConversion, LongitudinalSystemsPlaceTheirPlanesByTheirOneSequence) {
    MakeRuleMainDimensions();
    // Y: two rows mirrored, so the sequence runs -2, -1, 0, 1, 2.
    IM::Instance* y = Instance("Longitudinal_Y_Frames", "orvo_ship_longitudinalyframes_01");
    std::vector<tag_t> yPlanes;
    for (int k = 1; k <= 5; ++k) {
        yPlanes.push_back(Plane(1, 1000.0 * (k - 3)));
        KLINK_create(y, FormatC("Root:Longitudinal_Y_Frames:Sub:LongitudinalYFramePlanes_%d:", k).c_str(),
                     KLINK_KIND_DATUM_PLANE, yPlanes.back(), KLINK_CREATE_MODE_CREATED);
    }
    FEATURE_RECORD* yRecord = GridFx::RuleFeature(y);
    // Z without negative rows: no null frame in the sequence.
    IM::Instance* z = Instance("Longitudinal_Z_Frames", "orvo_ship_longitudinalzframes_01");
    std::vector<tag_t> zPlanes;
    for (int k = 1; k <= 3; ++k) {
        zPlanes.push_back(Plane(2, 1000.0 * k));
        KLINK_create(z, FormatC("Root:Longitudinal_Z_Frames:longitudinalZFramePlanes_%d:", k).c_str(),
                     KLINK_KIND_DATUM_PLANE, zPlanes.back(), KLINK_CREATE_MODE_CREATED);
    }
    tag_t named = DATUM_ask_plane_of_feature(zPlanes[1]);
    OBJ_set_name(named, "OLD");
    Ship::SHIP_UTILS_SetAttributeValue(named, "GSDNAME", "DECK_2");
    FEATURE_RECORD* zRecord = GridFx::RuleFeature(z);

    ASSERT_EQ(KBL_convert_instance(PartTag(), "root:MainDimension:", 0), 0);
    auto* yFrames = dynamic_cast<Ship::LongitudinalYFrame*>(yRecord->GetParms());
    ASSERT_NE(yFrames, nullptr);
    EXPECT_EQ(yFrames->GetSuffixName().str(), "A");
    ASSERT_EQ(yFrames->GetNumNegativeTransFrameListItems(), 1);
    EXPECT_EQ(yFrames->GetNthNegativeTransFrameListItem(0)->GetEndFrame(), 2);
    EXPECT_EQ(Frames(yRecord), yPlanes);
    ASSERT_NE(dynamic_cast<Ship::LongitudinalZFrame*>(zRecord->GetParms()), nullptr);
    EXPECT_EQ(Frames(zRecord), zPlanes);
    EXPECT_EQ(OBJ_ask_name(named).str(), "DECK_2");

    ASSERT_EQ(UPDATE_do_update(), 0);
    const double yAt[] = {-2000, -1000, 0, 1000, 2000};
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(Coordinate(yPlanes[i], 1), yAt[i]) << i;
    EXPECT_EQ(Frames(zRecord), zPlanes);
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(Coordinate(zPlanes[i], 2), 1000.0 * (i + 1)) << i;
}

// Longitudinal systems and a Z insert the earlier build's builders wrote (a
// CTest fixture writes the part and names it in KEELFORM_LEGACY_FRAMES_PART),
// their planes linked as above and as the inserts' tests link them, convert as
// the hand-written instances do.
TEST_F(GridConversion, LongitudinalAndInsertFramesTheEarlierBuildWroteConvertAsTheHandWrittenOnes) {
    const char* written = std::getenv("KEELFORM_LEGACY_FRAMES_PART");
    if (!written) GTEST_SKIP() << "KEELFORM_LEGACY_FRAMES_PART names no part";
    part = GridFx::OpenCopyOfWrittenPart(written, "legacy_frames_copy.prt", KEELFORM_LEGACY_CONVERSION_RULES);
    ASSERT_NE(part, nullptr) << written;

    MakeRuleMainDimensions();
    IM::Instance* y = Instance("Longitudinal_Y_Frames", "orvo_ship_longitudinalyframes_01");
    std::vector<tag_t> yPlanes;
    for (int k = 1; k <= 5; ++k) {
        yPlanes.push_back(Plane(1, 1000.0 * (k - 3)));
        KLINK_create(y, FormatC("Root:Longitudinal_Y_Frames:LongitudinalYFramePlanes_%d:", k).c_str(),
                     KLINK_KIND_DATUM_PLANE, yPlanes.back(), KLINK_CREATE_MODE_CREATED);
    }
    FEATURE_RECORD* yRecord = GridFx::RuleFeature(y);
    IM::Instance* z = Instance("Longitudinal_Z_Frames", "orvo_ship_longitudinalzframes_01");
    std::vector<tag_t> zPlanes;
    for (int k = 1; k <= 3; ++k) {
        zPlanes.push_back(Plane(2, 1000.0 * k));
        KLINK_create(z, FormatC("Root:Longitudinal_Z_Frames:longitudinalZFramePlanes_%d:", k).c_str(),
                     KLINK_KIND_DATUM_PLANE, zPlanes.back(), KLINK_CREATE_MODE_CREATED);
    }
    FEATURE_RECORD* zRecord = GridFx::RuleFeature(z);

    ASSERT_EQ(KBL_convert_instance(PartTag(), "root:MainDimension:", 0), 0);
    EXPECT_TRUE(ListWin::AskLines().empty());
    auto* yFrames = dynamic_cast<Ship::LongitudinalYFrame*>(yRecord->GetParms());
    ASSERT_NE(yFrames, nullptr);
    EXPECT_EQ(yFrames->GetSuffixName().str(), "A");
    EXPECT_EQ(yFrames->GetAttributeName().str(), "LY");
    ASSERT_EQ(yFrames->GetNumNegativeTransFrameListItems(), 1);
    EXPECT_EQ(yFrames->GetNthNegativeTransFrameListItem(0)->GetEndFrame(), 2);
    EXPECT_EQ(Frames(yRecord), yPlanes);
    auto* zFrames = dynamic_cast<Ship::LongitudinalZFrame*>(zRecord->GetParms());
    ASSERT_NE(zFrames, nullptr);
    EXPECT_EQ(zFrames->GetAttributeName().str(), "LZ");
    EXPECT_EQ(zFrames->GetNumNegativeTransFrameListItems(), 0);
    EXPECT_EQ(Frames(zRecord), zPlanes);

    ASSERT_EQ(UPDATE_do_update(), 0);
    const double yAt[] = {-2000, -1000, 0, 1000, 2000};
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(Coordinate(yPlanes[i], 1), yAt[i]) << i;
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(Coordinate(zPlanes[i], 2), 1000.0 * (i + 1)) << i;

    // The insert, on the Z system now native as in the hand-written case:
    // its start frame given by name, its two planes on links.
    IM::Instance* insert = Instance("InsertLongitudinal_Z_Frames1", "orvo_ship_insertlongitudinalzframes_01");
    std::vector<tag_t> insertPlanes;
    for (int k = 1; k <= 2; ++k) {
        insertPlanes.push_back(Plane(2, 100.0 * k));
        KLINK_create(insert, FormatC("Root:InsertLongitudinal_Z_Frames1:InsertFramePlanes_%d:", k).c_str(),
                     KLINK_KIND_DATUM_PLANE, insertPlanes.back(), KLINK_CREATE_MODE_CREATED);
    }
    FEATURE_RECORD* insertRecord = GridFx::RuleFeature(insert);

    ASSERT_EQ(ConceptParms::ConvertConceptZRFeatures(nullptr, 0), 0);
    auto* inserts = dynamic_cast<Ship::InsertFrames*>(insertRecord->GetParms());
    ASSERT_NE(inserts, nullptr);
    EXPECT_EQ(inserts->GetType(), 1);
    EXPECT_EQ(inserts->GetStartFrameName().str(), "LZ_1");
    EXPECT_EQ(inserts->GetReferenceParent(), zRecord->ask_tag());
    EXPECT_EQ(Frames(insertRecord), insertPlanes);
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_DOUBLE_EQ(Coordinate(insertPlanes[1], 2), 1500);
    EXPECT_EQ(Attr(insertPlanes[0], "GSDNUMBER"), "LFZ_1.1");
    EXPECT_EQ(Attr(insertPlanes[1], "GSDDIR"), "+Z");
}

// The Z system and an insert standing on it converted in one pass: the insert
// finds its start frame among the Z frames the same pass made native.
TEST_F(GridConversion, AZInsertConvertedWithItsSystemInOnePassKeepsItsStartFrame) {
    const char* written = std::getenv("KEELFORM_LEGACY_FRAMES_PART");
    if (!written) GTEST_SKIP() << "KEELFORM_LEGACY_FRAMES_PART names no part";
    part = GridFx::OpenCopyOfWrittenPart(written, "legacy_frames_one_pass.prt", KEELFORM_LEGACY_CONVERSION_RULES);
    ASSERT_NE(part, nullptr) << written;

    MakeRuleMainDimensions();
    IM::Instance* z = Instance("Longitudinal_Z_Frames", "orvo_ship_longitudinalzframes_01");
    std::vector<tag_t> zPlanes;
    for (int k = 1; k <= 3; ++k) {
        zPlanes.push_back(Plane(2, 1000.0 * k));
        KLINK_create(z, FormatC("Root:Longitudinal_Z_Frames:longitudinalZFramePlanes_%d:", k).c_str(),
                     KLINK_KIND_DATUM_PLANE, zPlanes.back(), KLINK_CREATE_MODE_CREATED);
    }
    FEATURE_RECORD* zRecord = GridFx::RuleFeature(z);
    IM::Instance* insert = Instance("InsertLongitudinal_Z_Frames1", "orvo_ship_insertlongitudinalzframes_01");
    std::vector<tag_t> insertPlanes;
    for (int k = 1; k <= 2; ++k) {
        insertPlanes.push_back(Plane(2, 100.0 * k));
        KLINK_create(insert, FormatC("Root:InsertLongitudinal_Z_Frames1:InsertFramePlanes_%d:", k).c_str(),
                     KLINK_KIND_DATUM_PLANE, insertPlanes.back(), KLINK_CREATE_MODE_CREATED);
    }
    FEATURE_RECORD* insertRecord = GridFx::RuleFeature(insert);

    ASSERT_EQ(KBL_convert_instance(PartTag(), "root:MainDimension:", 0), 0);
    EXPECT_TRUE(ListWin::AskLines().empty());
    auto* inserts = dynamic_cast<Ship::InsertFrames*>(insertRecord->GetParms());
    ASSERT_NE(inserts, nullptr);
    EXPECT_EQ(inserts->GetStartFrameName().str(), "LZ_1");
    EXPECT_EQ(inserts->GetReferenceParent(), zRecord->ask_tag());
    ASSERT_EQ(UPDATE_do_update(), 0);
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(Coordinate(zPlanes[i], 2), 1000.0 * (i + 1)) << i;
    EXPECT_EQ(Frames(insertRecord), insertPlanes);
    EXPECT_DOUBLE_EQ(Coordinate(insertPlanes[1], 2), 1500);
    EXPECT_EQ(Attr(insertPlanes[0], "GSDNUMBER"), "LFZ_1.1");
}

TEST_F(GridConversion, AFailingFeatureLeavesEveryFeatureAsItWasAndSaysSo) {
    RuleMainDimensions md = MakeRuleMainDimensions();
    // The row count is no integer: this system cannot be read.
    RuleFrames tf = MakeRuleTransverse({{"numPosFrames", "\"three\""}});
    IM::Instance* z = Instance("Longitudinal_Z_Frames", "orvo_ship_longitudinalzframes_01");
    tag_t zPlane = Plane(2, 1000);
    KLINK_create(z, "Root:Longitudinal_Z_Frames:longitudinalZFramePlanes_1:", KLINK_KIND_DATUM_PLANE, zPlane,
                 KLINK_CREATE_MODE_CREATED);
    FEATURE_RECORD* zRecord = GridFx::RuleFeature(z);
    // A fourth system fails too, for another reason: its row is no
    // {end frame, spacing}.
    FEATURE_RECORD* yRecord = GridFx::RuleFeature(
        Instance("Longitudinal_Y_Frames", "orvo_ship_longitudinalyframes_01", {{"framePosData", "{{0, 0.0}, {\"x\", 1.0}}"}}));
    std::size_t objects = OM::OM_ask_live_object_count();

    // The second feature's code, the first failure of the pass: the row
    // count reads as a value of the wrong kind.
    int code = ConceptParms::ConvertConceptZRFeatures(nullptr, 0);
    EXPECT_EQ(code, -1);
    // The window opens with its header, then the report.
    std::vector<std::string> lines = ListWin::AskLines();
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 5, lines.end()), FailureReport());
    // Above it, each failing feature names the rule it could not read; the
    // first is the conversion's own message.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 7, lines.end() - 5),
              (std::vector<std::string>{
                  "root:TransverseFrames: error -1: The rule root:TransverseFrames:numPosFrames: cannot be read: it "
                  "holds a value of another kind.",
                  "root:Longitudinal_Y_Frames: error 70: A row of root:Longitudinal_Y_Frames:framePosData: is not "
                  "{end frame, spacing}."}));
    std::string message;
    EXPECT_EQ(KBL_ask_error(&message), -1);
    EXPECT_EQ(message,
              "root:TransverseFrames: The rule root:TransverseFrames:numPosFrames: cannot be read: it holds a value of "
              "another kind.");
    for (FEATURE_RECORD* r : {md.record, tf.record, zRecord, yRecord}) {
        EXPECT_TRUE(ZR_is_rule_feature(r));
        EXPECT_NE(ZR_ask_instance_of_object(r->ask_tag()), nullptr);
    }
    // The objects stay on their links and nothing new is left behind.
    for (tag_t plane : md.planes) EXPECT_NE(KLINK_ask_klink_of_object(plane), nullptr);
    EXPECT_NE(KLINK_ask_klink_of_object(tf.positive[0]), nullptr);
    EXPECT_NE(KLINK_ask_klink_of_object(zPlane), nullptr);
    EXPECT_EQ(FREC_ask_master_feature(static_cast<FEATURE_RECORD*>(TAG_ask_pointer_of_tag(md.spare))), md.record);
    EXPECT_EQ(OM::OM_ask_live_object_count(), objects);
    EXPECT_FALSE(ConceptParms::IsFeatureExist("MainDimensions"));
}

// Instances of the earlier build's own classes (examples/legacy_rules) that
// lack a parameter its builders always write: the conversion reads no made-up
// value for it, but fails whole and names the rule.
TEST_F(GridConversion, AnInstanceWithoutAParameterItsBuilderWritesFailsNamingTheRule) {
    setenv("KEELFORM_RULE_PATH", KEELFORM_EXAMPLES_DIR "/legacy_rules", 1);
    KBL_reload_rule_files();
    const std::vector<std::pair<std::string, std::string>> frames = {
        {"orvoVersion", "3"},           {"categoryLayer", "201"},
        {"categoryName", "\"GRID\""},    {"framePosData", "{{0,0.0},{10,700.000000}}"},
        {"changeMaterialSideAtFrame", "100"}, {"nameOfFrames", "\"FR\""},
        {"numberOfFrames", "\"Index\""}};
    const struct {
        const char* missing;
        const char* said;
    } cases[] = {
        {"nameOfFrames", "The rule root:TransverseFrames:nameOfFrames: cannot be read: it holds no value."},
        {"framePosData", "The rule root:TransverseFrames:numPosFrames: cannot be read: count needs a list."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        PART_close_all();
        part = GridFx::NewPart(std::string("missing_") + c.missing);
        ListWin::Clear();
        Instance("MainDimension", "orvo_ship_maindimension_01",
                 {{"shipXmin", "-500.0"}, {"shipXmax", "30000.0"}, {"shipYmax", "2500.0"}, {"shipZmin", "0.0"},
                  {"shipZmax", "2500.0"}, {"cwl", "1800.0"}, {"base", "0.0"}, {"app", "0.0"}, {"fpp", "28000.0"},
                  {"ShipOrigin", "point(0.0,0.0,0.0)"}, {"X_Direction", "vector(1.0,0.0,0.0)"},
                  {"Y_Direction", "vector(0.0,1.0,0.0)"}});
        std::vector<std::pair<std::string, std::string>> given;
        for (const auto& p : frames)
            if (p.first != c.missing) given.push_back(p);
        FEATURE_RECORD* record = GridFx::RuleFeature(Instance("TransverseFrames", "orvo_ship_transverseframes_01", given));

        EXPECT_NE(KBL_convert_instance(PartTag(), "root:MainDimension:", 0), 0);
        std::string message;
        KBL_ask_error(&message);
        EXPECT_EQ(message, std::string("root:TransverseFrames: ") + c.said);
        EXPECT_TRUE(ZR_is_rule_feature(record));
        EXPECT_FALSE(ConceptParms::IsFeatureExist("MainDimensions"));
    }
}

// Every grid family the earlier build's builders wrote (a CTest fixture runs
// tests/legacy/legacy_full_grid.jou, converts the part with the module alone
// and builds the same grid with the module's builders, native_full_grid.jou,
// saving both and naming them in KEELFORM_LEGACY_CONVERTED_GRID and
// KEELFORM_NATIVE_GRID): the saved parts, read back, hold the same datum
// planes in the same places, and every feature is built.
TEST_F(GridConversion, EveryFamilyTheEarlierBuildWroteConvertsIntoTheGridTheBuildersMake) {
    const char* converted = std::getenv("KEELFORM_LEGACY_CONVERTED_GRID");
    const char* native = std::getenv("KEELFORM_NATIVE_GRID");
    if (!converted || !native) GTEST_SKIP() << "KEELFORM_LEGACY_CONVERTED_GRID or KEELFORM_NATIVE_GRID names no part";
    keelform_test::SavedPart fromEarlier = keelform_test::ReadSavedPart(converted);
    keelform_test::SavedPart fromBuilders = keelform_test::ReadSavedPart(native);
    EXPECT_EQ(fromBuilders.planes.size(), 45u);
    for (const keelform_test::SavedPart* p : {&fromEarlier, &fromBuilders}) {
        EXPECT_EQ(p->features.size(), 8u);
        for (const std::string& f : p->features) EXPECT_NE(f.find(": built"), std::string::npos) << f;
    }
    // The features are compared by what they build: the builders name an
    // inserted family's feature by its kind only once it is made.
    fromEarlier.features.clear();
    fromBuilders.features.clear();
    EXPECT_TRUE(keelform_test::SameParts(fromBuilders, fromEarlier));
}

}  // namespace
