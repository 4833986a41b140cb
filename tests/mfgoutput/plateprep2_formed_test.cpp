// The plate preparation of a formed part's bent plate: an L-bent plate
// develops to its flanges and the neutral length of its bend, the marking
// curves on its skin are carried onto the flat pattern with their developed
// lengths, and the flat body is turned onto the world axes, or, for a
// converted feature, left where the flatten put it; all measured on the
// saved and reopened part.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "manprep_fixtures.h"
#include "plate_fixtures.h"
#include "plate_zigzag.h"
#include "ship/no/ind/ShipJA_PlatePreparationBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlatePreparation_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/mfgoutput/ship_plate_preparation_internal.h"
#include "vemo/builder.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/update.h"

using namespace Vemo;
namespace fs = std::filesystem;

namespace {

constexpr double plateprep2Fx_Mm = 0.001;
constexpr double plateprep2Fx_Pi = 3.14159265358979323846;
constexpr double plateprep2Fx_K = 0.333;

// A line of the xz plane (millimetres) as a kernel curve and its interval.
tag_t plateprep2Fx_Line(double x0, double z0, double x1, double z1, QG_INTERVAL_t* interval) {
    const double p[3] = {x0 * plateprep2Fx_Mm, 0, z0 * plateprep2Fx_Mm};
    const double d[3] = {(x1 - x0) * plateprep2Fx_Mm, 0, (z1 - z0) * plateprep2Fx_Mm};
    tag_t line = NULL_TAG;
    QG_LINE_create(p, d, &line);
    interval->value[0] = 0;
    interval->value[1] = std::sqrt(d[0] * d[0] + d[2] * d[2]);
    return line;
}

// An arc of the xz plane about (cx, cz): angle a gives (cx + r cos a, cz + r sin a).
tag_t plateprep2Fx_Arc(double cx, double cz, double r, double a0, double a1, QG_INTERVAL_t* interval) {
    const QG_AXIS2_sf_t basis = {{cx * plateprep2Fx_Mm, 0, cz * plateprep2Fx_Mm}, {0, -1, 0}, {1, 0, 0}};
    tag_t circle = NULL_TAG;
    QG_CIRCLE_create(&basis, r * plateprep2Fx_Mm, &circle);
    interval->value[0] = a0;
    interval->value[1] = a1;
    return circle;
}

// An L-bent plate (kernel body): flange a along x from -a to 0 with its
// outer side on z = 0, a quarter bend of inner radius r about (0, r + t)
// turning up, flange b straight up from z = r + t for b; t thick, swept
// `depth` along y.
tag_t plateprep2Fx_LBent(double a, double b, double r, double t, double depth) {
    const double cz = r + t;
    std::vector<QG_INTERVAL_t> iv(8);
    std::vector<tag_t> curves = {
        plateprep2Fx_Line(-a, 0, 0, 0, &iv[0]),          plateprep2Fx_Arc(0, cz, r + t, -plateprep2Fx_Pi / 2, 0, &iv[1]),
        plateprep2Fx_Line(r + t, cz, r + t, cz + b, &iv[2]), plateprep2Fx_Line(r + t, cz + b, r, cz + b, &iv[3]),
        plateprep2Fx_Line(r, cz + b, r, cz, &iv[4]),     plateprep2Fx_Arc(0, cz, r, -plateprep2Fx_Pi / 2, 0, &iv[5]),
        plateprep2Fx_Line(0, t, -a, t, &iv[6]),          plateprep2Fx_Line(-a, t, -a, 0, &iv[7])};
    const double path[3] = {0, depth * plateprep2Fx_Mm, 0};
    tag_t body = NULL_TAG;
    QG_BODY_create_prism(static_cast<int>(curves.size()), curves.data(), iv.data(), path, &body);
    QG_ENTITY_delete(static_cast<int>(curves.size()), curves.data());
    return body;
}

// A zigzag plate (kernel body): `bends` + 1 flanges 200 long joined by
// bends of 20 degrees turning left and right in turn, inner radius 50,
// swept 300 along y and thickened 10.
tag_t plateprep2Fx_Zigzag(int bends) {
    return PlateFx::ZigzagPlate(bends, 200 * plateprep2Fx_Mm, 50 * plateprep2Fx_Mm, 20.0 * plateprep2Fx_Pi / 180.0,
                                300 * plateprep2Fx_Mm, 10 * plateprep2Fx_Mm);
}

std::string plateprep2Fx_ConfigFolder() {
    const char* set = std::getenv("RAREVIRE_CONFIG_DIR");
    return set && *set ? set : (fs::path(::testing::TempDir()) / "plate_prep_config").string();
}

struct Plateprep2FxBuilderDeleter {
    void operator()(JAX_BASE_BUILDER* b) const {
        if (b) JAX_destroy_builder(b);
    }
};

Ship::PlatePreparation* plateprep2Fx_Parms(FEATURE_RECORD* record) {
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p && OM::IsSubClass(p->GetClassId(), Ship::PlatePreparationClassId) ? static_cast<Ship::PlatePreparation*>(p)
                                                                              : nullptr;
}

// Length (millimetres) of a curve object and points along it (millimetres).
double plateprep2Fx_LengthMm(tag_t curve) {
    QG_INTERVAL_t range{};
    CURVE_ask_interval(curve, range.value);
    double length = 0;
    QG_CURVE_find_length(CURVE_ask_kernel_curve(curve), range, &length);
    return length / plateprep2Fx_Mm;
}
std::vector<std::array<double, 3>> plateprep2Fx_PointsMm(tag_t curve) {
    QG_INTERVAL_t range{};
    CURVE_ask_interval(curve, range.value);
    std::vector<std::array<double, 3>> out;
    for (int k = 0; k <= 8; ++k) {
        double p[3];
        QG_CURVE_eval(CURVE_ask_kernel_curve(curve), range.value[0] + (range.value[1] - range.value[0]) * k / 8, 0, p);
        out.push_back({p[0] / plateprep2Fx_Mm, p[1] / plateprep2Fx_Mm, p[2] / plateprep2Fx_Mm});
    }
    return out;
}

class PlatePrep2Formed : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        m_dir = fs::path(::testing::TempDir()) /
                ("plateprep2_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        ManPrepFx::WriteConfig(plateprep2Fx_ConfigFolder());
        ManPrepFx::SetIdentifiers();
    }
    void TearDown() override { PART_close_all(); }

    // A new formed part holding the L plate (flanges 500 and 300, inner
    // radius 50, 10 thick, 200 deep) whose outer side is the cutting side,
    // and three marking curves across the bend on that side at y = 100: on
    // flange a, round the bend, up flange b.
    void MakeFormedLPlate(const std::string& file) {
        m_path = (m_dir / file).string();
        m_part = PlateFx::NewPart(m_path);
        const tag_t plate = PlateFx::MakeBody([] { return plateprep2Fx_LBent(500, 300, 50, 10, 200); });
        Ship::PlatePrep::PrepWriteString(PlateFx::FaceFacing(plate, 0, 0, -1), "MK_SIDE", "CUTTING_SIDE");
        Ship::PlatePrep::PrepWriteString(OM_ask_object_tag(m_part), ManPrepFx::PartTitle("COMPONENT_FORM").c_str(),
                                         ManPrepFx::kFormed);
        const double a0[3] = {-400, 100, 0}, a1[3] = {0, 100, 0};
        const double b0[3] = {60, 100, 60}, b1[3] = {60, 100, 260};
        // Round the bend's outer side, radius 60 about (0, 100, 60).
        const QG_AXIS2_sf_t basis = {{0, 100 * plateprep2Fx_Mm, 60 * plateprep2Fx_Mm}, {0, -1, 0}, {1, 0, 0}};
        tag_t arc = NULL_TAG;
        QG_CIRCLE_create(&basis, 60 * plateprep2Fx_Mm, &arc);
        const QG_INTERVAL_t quarter = {{-plateprep2Fx_Pi / 2, 0}};
        for (tag_t c : {CURVE_create_line(a0, a1), CURVE_create_from_kernel(arc, quarter.value), CURVE_create_line(b0, b1)})
            Ship::PlatePrep::PrepWriteString(c, "MK_TYPE", "MARKING");
    }
    FEATURE_RECORD* Prepare() {
        std::unique_ptr<ShipJA::PlatePreparationBuilder, Plateprep2FxBuilderDeleter> builder(
            ShipJA::PlatePreparationBuilderFactory::Create(PART_ask_cm_part_of_part_p(m_part), nullptr));
        builder->SetAllPartNames({PART_ask_filename_of_part(m_part)});
        FEATURE_RECORD* record = nullptr;
        return builder->commit_feature(&record) == 0 ? record : nullptr;
    }
    FEATURE_RECORD* Reopen() {
        PART_save(m_part);
        PART_close_all();
        m_part = PART_open(m_path);
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)))
            if (plateprep2Fx_Parms(r)) return r;
        return nullptr;
    }

    fs::path m_dir;
    std::string m_path;
    PART_part* m_part = nullptr;
};

TEST_F(PlatePrep2Formed, LBentPlateDevelopsWithItsMarkingCurvesOnTheFlatPattern) {
    const double arc = plateprep2Fx_Pi / 2 * (50 + plateprep2Fx_K * 10);
    const double developed = 800 + arc;
    const struct {
        const char* name;
        int algorithmVersion;
        bool placed;  // turned onto the world axes, the base side up
    } cases[] = {
        {"a new feature places the flat body", 3, true},
        {"a converted feature leaves it where the flatten put it", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PART_close_all();
        MakeFormedLPlate(std::string("L-") + std::to_string(c.algorithmVersion) + ".prt");
        FEATURE_RECORD* record = Prepare();
        ASSERT_NE(record, nullptr);
        if (c.algorithmVersion != 3) {
            plateprep2Fx_Parms(record)->SetAlgorithmVersion(c.algorithmVersion);
            FREC_mark_out_of_date(record);
            UPDATE_log_object_to_update(OM_ask_object_tag(record));
            ASSERT_EQ(UPDATE_do_update(), 0);
        }
        record = Reopen();
        ASSERT_NE(record, nullptr);
        Ship::PlatePreparation* prep = plateprep2Fx_Parms(record);
        const double sizes[3] = {developed, 200, 10};
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(prep->GetPlateSize(i), sizes[i], 1e-6 * sizes[i]) << i;
        const tag_t flat = SOLID_ask_kernel_body(FREC_ask_body(record));
        EXPECT_NEAR(PlateFx::VolumeMm3(flat), developed * 200 * 10, developed * 200 * 10 * 1e-6);
        const std::array<double, 6> box = PlateFx::BoxMm(flat);
        if (c.placed) {
            // On the axes: the axis-aligned box is the flat plate itself, the
            // thickness along z.
            std::array<double, 3> extents = {box[3] - box[0], box[4] - box[1], box[5] - box[2]};
            EXPECT_NEAR(extents[2], 10, 2e-3);
            std::sort(extents.begin(), extents.end(), [](double x, double y) { return x > y; });
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(extents[i], sizes[i], 2e-3) << i;
        } else {
            // Flange a's outer side stays on z = 0, the rest unrolled along +x.
            const std::array<double, 6> expected = {-500, 0, 0, developed - 500, 200, 10};
            for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], expected[i], 2e-3) << i;
        }

        // The curves: developed lengths, on the base side of the flat body
        // (its top when placed, its underside at z = 0 when not).
        std::vector<tag_t> curves;
        prep->GetOutputCurves(curves);
        ASSERT_EQ(curves.size(), 3u);
        std::vector<double> lengths;
        for (tag_t curve : curves) {
            lengths.push_back(plateprep2Fx_LengthMm(curve));
            EXPECT_EQ(PlateFx::HostString(curve, "MK_TYPE"), "MARKING");
            const double sideZ = c.placed ? box[5] : box[2];
            for (const auto& p : plateprep2Fx_PointsMm(curve)) {
                EXPECT_NEAR(p[2], sideZ, 1e-6);
                EXPECT_GE(p[0], box[0] - 1e-6);
                EXPECT_LE(p[0], box[3] + 1e-6);
                EXPECT_GE(p[1], box[1] - 1e-6);
                EXPECT_LE(p[1], box[4] + 1e-6);
            }
        }
        std::sort(lengths.begin(), lengths.end());
        const double expected[3] = {arc, 200, 400};
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(lengths[i], expected[i], 1e-6 * expected[i]) << i;
    }
}

// Placed on the world axes, a bent plate lies flat whatever frame the
// kernel's oriented box chose: its length along x, its width along y and
// its thickness along z.
TEST_F(PlatePrep2Formed, BentPlateLiesFlatOnTheWorldAxes) {
    for (int bends : {1, 16}) {
        SCOPED_TRACE(std::to_string(bends) + " bends");
        PART_close_all();
        m_path = (m_dir / ("zigzag-" + std::to_string(bends) + ".prt")).string();
        m_part = PlateFx::NewPart(m_path);
        const tag_t plate = PlateFx::MakeBody([bends] { return plateprep2Fx_Zigzag(bends); });
        const tag_t side = PlateFx::FaceFacing(plate, 0, 0, -1);
        ASSERT_NE(side, NULL_TAG);
        Ship::PlatePrep::PrepWriteString(side, "MK_SIDE", "CUTTING_SIDE");
        Ship::PlatePrep::PrepWriteString(OM_ask_object_tag(m_part), ManPrepFx::PartTitle("COMPONENT_FORM").c_str(),
                                         ManPrepFx::kFormed);
        ASSERT_NE(Prepare(), nullptr);
        FEATURE_RECORD* record = Reopen();
        ASSERT_NE(record, nullptr);
        Ship::PlatePreparation* prep = plateprep2Fx_Parms(record);
        // Developed: every flange and the neutral arc of every bend. The
        // plate lies below its skin, so a bend turning up has the skin
        // outside (inner radius 40), one turning down inside (50).
        const int up = (bends + 1) / 2, down = bends / 2;
        const double turn = 20.0 * plateprep2Fx_Pi / 180.0;
        const double length = (bends + 1) * 200.0 + up * turn * (40 + plateprep2Fx_K * 10) +
                              down * turn * (50 + plateprep2Fx_K * 10);
        EXPECT_NEAR(prep->GetPlateSize(0), length, 1e-6 * length);
        EXPECT_NEAR(prep->GetPlateSize(1), 300, 1e-6 * 300);
        EXPECT_NEAR(prep->GetPlateSize(2), 10, 1e-6 * 10);
        const tag_t flat = SOLID_ask_kernel_body(FREC_ask_body(record));
        const std::array<double, 6> box = PlateFx::BoxMm(flat);
        const double along[3] = {length, 300, 10};
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(box[i + 3] - box[i], along[i], 2e-3) << "axis " << i;
        EXPECT_NEAR(PlateFx::VolumeMm3(flat), length * 300 * 10, length * 300 * 10 * 1e-6);
    }
}

}  // namespace
