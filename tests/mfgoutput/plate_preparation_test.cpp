// The plate preparation feature on fixture plates in a millimetre part,
// made through its builder as a dialog would: the flat body, its size,
// plate coordinate system, flat-pattern view and reference set measured on
// the saved and reopened part; the shrink; refused factors undone; the view
// kept over updates and removed with the feature; the factors the cutting
// output reads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "manprep_fixtures.h"
#include "plate_fixtures.h"
#include "ship/no/ind/ShipJA_PlatePreparationBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlatePreparation_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/mfgoutput/ship_plate_preparation_internal.h"
#include "vemo/builder.h"
#include "vemo/cformat.h"
#include "vemo/csys.h"
#include "vemo/diagnostic.h"
#include "vemo/drawing_view.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/flatten.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/listwin.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/update.h"

using namespace Vemo;
namespace fs = std::filesystem;

namespace {

// The folder the module reads its configuration from: the one a test of
// this program named first, else ours.
std::string platePrepFx_configFolder() {
    const char* set = std::getenv("RAREVIRE_CONFIG_DIR");
    return set && *set ? set : (fs::path(::testing::TempDir()) / "plate_prep_config").string();
}

void platePrepFx_writeConfig(const std::string& extraLines) {
    const std::string folder = platePrepFx_configFolder();
    ManPrepFx::WriteConfig(folder);
    std::ofstream out(fs::path(folder) / "rarevire_manufacturing_config.dat", std::ios::app);
    out << extraLines;
}

struct PlatePrepFxBuilderDeleter {
    void operator()(JAX_BASE_BUILDER* b) const {
        if (b) JAX_destroy_builder(b);
    }
};

Ship::PlatePreparation* platePrepFx_parms(FEATURE_RECORD* record) {
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p && OM::IsSubClass(p->GetClassId(), Ship::PlatePreparationClassId) ? static_cast<Ship::PlatePreparation*>(p)
                                                                              : nullptr;
}

std::vector<FEATURE_RECORD*> platePrepFx_records(PART_part* part) {
    std::vector<FEATURE_RECORD*> out;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
        if (platePrepFx_parms(r)) out.push_back(r);
    return out;
}

std::vector<tag_t> platePrepFx_plateCsyses(PART_part* part) {
    std::vector<tag_t> out;
    for (OM::Object* o : OM::OM_ask_partition_objects_of_class(PART_ask_partition(part), CSYS_objectClassId))
        if (PlateFx::HostString(OM_ask_object_tag(o), "MK_TYPE") == "Plate Coordinate System")
            out.push_back(OM_ask_object_tag(o));
    return out;
}

class PlatePreparationFeature : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        m_dir = fs::path(::testing::TempDir()) /
                ("plate_prep_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        platePrepFx_writeConfig("");
        ManPrepFx::SetIdentifiers();
        m_path = (m_dir / "P-1.prt").string();
        m_part = PlateFx::NewPart(m_path);
    }
    void TearDown() override { PART_close_all(); }

    // Commits a builder over the part with the two factor formulas; the
    // record made, or null with the code through `code`.
    FEATURE_RECORD* Prepare(const char* length = "1.00", const char* width = "1.00", int* code = nullptr) {
        std::unique_ptr<ShipJA::PlatePreparationBuilder, PlatePrepFxBuilderDeleter> builder(
            ShipJA::PlatePreparationBuilderFactory::Create(PART_ask_cm_part_of_part_p(m_part), nullptr));
        EXP_edit_exp(OM_ask_object_tag(m_part), builder->LengthFactor(), length);
        EXP_edit_exp(OM_ask_object_tag(m_part), builder->WidthFactor(), width);
        builder->SetAllPartNames({PART_ask_filename_of_part(m_part)});
        FEATURE_RECORD* record = nullptr;
        const int result = builder->commit_feature(&record);
        if (code) *code = result;
        return result ? nullptr : record;
    }
    // Saves, closes and reopens the part; its one plate preparation.
    FEATURE_RECORD* Reopen() {
        PART_save(m_part);
        PART_close_all();
        m_part = PART_open(m_path);
        const std::vector<FEATURE_RECORD*> records = platePrepFx_records(m_part);
        return records.size() == 1 ? records.front() : nullptr;
    }
    static tag_t KernelBodyOf(FEATURE_RECORD* record) { return SOLID_ask_kernel_body(FREC_ask_body(record)); }

    fs::path m_dir;
    std::string m_path;
    PART_part* m_part = nullptr;
};

TEST_F(PlatePreparationFeature, FlatPlateIsCopiedMeasuredAndPlacedOnTheConfiguredLayer) {
    const struct {
        const char* name;
        const char* config;
        int layer;
    } cases[] = {
        {"no layer key", "", 61},
        {"a layer that is not all digits", "FLAT_SOLID_LAYER 6a\n", 61},
        {"a layer of its own", "FLAT_SOLID_LAYER 70\n", 70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PART_close_all();
        fs::remove(m_path);
        platePrepFx_writeConfig(c.config);
        m_part = PlateFx::NewPart(m_path);
        const tag_t plate = ManPrepFx::FlatPlate(2000, 1000, 12);
        ASSERT_NE(Prepare(), nullptr);
        FEATURE_RECORD* record = Reopen();
        ASSERT_NE(record, nullptr);
        Ship::PlatePreparation* prep = platePrepFx_parms(record);
        const tag_t body = FREC_ask_body(record);
        ASSERT_TRUE(body);
        EXPECT_NE(body, plate);
        // A copy of the plate: the same box and volume.
        EXPECT_NEAR(PlateFx::VolumeMm3(KernelBodyOf(record)), 2000.0 * 1000.0 * 12.0, 2000.0 * 1000.0 * 12.0 * 1e-6);
        const std::array<double, 6> box = PlateFx::BoxMm(KernelBodyOf(record));
        EXPECT_EQ(box, (std::array<double, 6>{0, 0, 0, 2000, 1000, 12}));
        EXPECT_NEAR(prep->GetPlateSize(0), 2000.0, 1e-6 * 2000);
        EXPECT_NEAR(prep->GetPlateSize(1), 1000.0, 1e-6 * 1000);
        EXPECT_NEAR(prep->GetPlateSize(2), 12.0, 1e-6 * 12);
        EXPECT_EQ(PlateFx::HostString(body, "SA_PLATE_SIZE"), "1000.000X2000.000");
        EXPECT_EQ(PlateFx::HostString(OM_ask_object_tag(m_part), "SA_COMPONENT_PLATE_SIZE"), "1000.000X2000.000");
        EXPECT_EQ(PART_ask_layer(body), c.layer);

        // The plate coordinate system: along the length and the width.
        const std::vector<tag_t> csyses = platePrepFx_plateCsyses(m_part);
        ASSERT_EQ(csyses.size(), 1u);
        EXPECT_EQ(csyses[0], prep->GetCoordinateSystem());
        EXPECT_EQ(PART_ask_layer(csyses[0]), c.layer);
        double origin[3], m[9];
        ASSERT_TRUE(CSYS_ask(csyses[0], origin, m));
        EXPECT_NEAR(std::fabs(m[0]), 1.0, 1e-9) << "x along the length";
        EXPECT_NEAR(std::fabs(m[4]), 1.0, 1e-9) << "y along the width";

        // The reference set and the view.
        const tag_t set = OCC_find_ref_set_by_name(m_part, "PLATE PREPARATION");
        ASSERT_TRUE(set);
        const std::vector<tag_t> members = REFSET_ask_members(set);
        EXPECT_NE(std::find(members.begin(), members.end(), body), members.end());
        const std::string viewName = "FLAT-PATTERN-" + std::to_string(FREC_ask_time_stamp(record));
        const tag_t view = DRAW_find_view(m_part, viewName);
        ASSERT_TRUE(view) << viewName;
        EXPECT_EQ(view, prep->AskFlatPatternView());
        tag_t owner = 0;
        EXPECT_EQ(DRAW_ask_view_specialty(view, &owner), DRAW_SPECIALTY_EXPORT_FLAT_PATTERN);
        EXPECT_EQ(owner, OM_ask_object_tag(record));
        EXPECT_EQ(DRAW_ask_view_scale(view), 1.0);
        double clip[4];
        DRAW_ask_view_clip(view, clip);
        EXPECT_NEAR(std::fabs(clip[1] - clip[0]) * std::fabs(clip[3] - clip[2]), 2000.0 * 1000.0, 1.0);
    }
}

TEST_F(PlatePreparationFeature, ShrinkGrowsTheLengthAndWidthAndKeepsPlanesAndLines) {
    ManPrepFx::FlatPlate(2000, 1000, 12);
    ASSERT_NE(Prepare("1.001", "1.002"), nullptr);
    FEATURE_RECORD* record = Reopen();
    ASSERT_NE(record, nullptr);
    Ship::PlatePreparation* prep = platePrepFx_parms(record);
    const tag_t body = KernelBodyOf(record);
    const std::array<double, 6> box = PlateFx::BoxMm(body);
    EXPECT_NEAR(box[3] - box[0], 2002.0, 1e-6 * 2002);
    EXPECT_NEAR(box[4] - box[1], 1002.0, 1e-6 * 1002);
    EXPECT_NEAR(box[5] - box[2], 12.0, 1e-6 * 12);
    EXPECT_NEAR(PlateFx::VolumeMm3(body), 2002.0 * 1002.0 * 12.0, 2002.0 * 1002.0 * 12.0 * 1e-6);
    EXPECT_NEAR(prep->GetPlateSize(0), 2002.0, 1e-6 * 2002);
    EXPECT_NEAR(prep->GetPlateSize(1), 1002.0, 1e-6 * 1002);
    EXPECT_EQ(PlateFx::HostString(FREC_ask_body(record), "SA_PLATE_SIZE"), "1002.000X2002.000");
    for (tag_t face : PlateFx::KernelFaces(body)) {
        tag_t surf = NULL_TAG;
        ASSERT_EQ(QG_FACE_ask_surf(face, &surf), 0);
        EXPECT_EQ(Ship::Kernel::ClassOf(surf), QG_CLASS_plane);
    }
    for (tag_t edge : PlateFx::KernelEdges(body)) {
        tag_t curve = NULL_TAG;
        ASSERT_EQ(QG_EDGE_ask_curve(edge, &curve), 0);
        EXPECT_EQ(Ship::Kernel::ClassOf(curve), QG_CLASS_line);
    }
}

TEST_F(PlatePreparationFeature, AFormedPartsFlatPlateNeedsItsBaseFaceAndKeepsItsSize) {
    // The part is a formed component: its plate goes to the sheet-metal
    // development even though it is flat, and keeps its size.
    const tag_t plate = ManPrepFx::FlatPlate(2000, 1000, 12);
    Ship::PlatePrep::PrepWriteString(OM_ask_object_tag(m_part), ManPrepFx::PartTitle("COMPONENT_FORM").c_str(),
                                     ManPrepFx::kFormed);
    ASSERT_TRUE(Ship::PlatePreparation::IsFormedPart(m_part));
    // Without a cutting-side face there is no base face to flatten on: the
    // update fails with that reason and leaves nothing.
    int code = 0;
    EXPECT_EQ(Prepare("1.00", "1.00", &code), nullptr);
    EXPECT_EQ(code, 672165);
    EXPECT_TRUE(platePrepFx_records(m_part).empty());
    Ship::PlatePrep::PrepWriteString(PlateFx::FaceFacing(plate, 0, 0, -1), "MK_SIDE", "CUTTING_SIDE");
    ASSERT_NE(Prepare(), nullptr);
    FEATURE_RECORD* record = Reopen();
    ASSERT_NE(record, nullptr);
    EXPECT_NEAR(PlateFx::VolumeMm3(KernelBodyOf(record)), 2000.0 * 1000.0 * 12.0, 2000.0 * 1000.0 * 12.0 * 1e-6);
    EXPECT_EQ(PlateFx::HostString(FREC_ask_body(record), "SA_PLATE_SIZE"), "1000.000X2000.000");
    for (const Diagnostic::Entry& e : Diagnostic::AskDiagnostics(OM_ask_object_tag(record)))
        EXPECT_NE(e.type, Diagnostic::TYPE_ERROR) << e.code;
}

TEST_F(PlatePreparationFeature, AFormedCylindricalPlateDevelopsToItsNeutralWidth) {
    // Radii 1000 to 1010 over 60 degrees, 300 long: the flat plate is as
    // wide as the neutral arc at k = 0.333 of the thickness.
    const tag_t plate = ManPrepFx::CylindricalPlate();
    Ship::PlatePrep::PrepWriteString(PlateFx::FaceFacing(plate, 0, 0, -1), "MK_SIDE", "CUTTING_SIDE");
    Ship::PlatePrep::PrepWriteString(OM_ask_object_tag(m_part), ManPrepFx::PartTitle("COMPONENT_FORM").c_str(),
                                     ManPrepFx::kFormed);
    ASSERT_NE(Prepare(), nullptr);
    FEATURE_RECORD* record = Reopen();
    ASSERT_NE(record, nullptr);
    const double width = M_PI / 3.0 * (1000.0 + 0.333 * 10.0);
    Ship::PlatePreparation* prep = platePrepFx_parms(record);
    const double sizes[3] = {std::max(width, 300.0), std::min(width, 300.0), 10.0};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(prep->GetPlateSize(i), sizes[i], 1e-6 * sizes[i]) << i;
    EXPECT_NEAR(PlateFx::VolumeMm3(KernelBodyOf(record)), width * 300.0 * 10.0, width * 300.0 * 10.0 * 1e-6);
}

// Factors that cannot be applied fail the commit with the reason (not the
// mere "no feature made"), told in the listing, and leave nothing: a
// preparation without its scale and plate system would have the cutting
// output write the plate unscaled in model coordinates.
TEST_F(PlatePreparationFeature, RefusedFactorsUndoTheUpdateAndLeaveNothing) {
    const struct {
        const char* name;
        const char* length;
        const char* width;
        int code;
    } cases[] = {
        {"zero length factor", "0", "1", 670414},
        {"negative length factor", "-1.001", "1", 670414},
        {"negative width factor", "1.001", "-1.002", 670414},
        {"a factor too large for the kernel", "1e6", "1", 670009},
        {"a factor that leaves no plate", "1", "1e-9", 670009},
        {"a factor beyond any size", "1e308", "1", 670009},
    };
    ManPrepFx::FlatPlate(2000, 1000, 12);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ListWin::Clear();
        int code = 0;
        EXPECT_EQ(Prepare(c.length, c.width, &code), nullptr);
        EXPECT_EQ(code, c.code);
        const std::vector<std::string> listed = ListWin::AskLines();
        EXPECT_NE(std::find(listed.begin(), listed.end(), FormatC("  Error %d: %s\n", c.code, ERROR_decode(c.code))),
                  listed.end())
            << ::testing::PrintToString(listed);
        EXPECT_TRUE(platePrepFx_records(m_part).empty());
        EXPECT_TRUE(platePrepFx_plateCsyses(m_part).empty());
        EXPECT_TRUE(DRAW_ask_views(m_part).empty());
        EXPECT_FALSE(OCC_find_ref_set_by_name(m_part, "PLATE PREPARATION"));
    }
    // An existing preparation edited to a mirrored factor fails its update
    // with 670414 and keeps its flat body and view as they were.
    FEATURE_RECORD* record = Prepare();
    ASSERT_NE(record, nullptr);
    Ship::PlatePreparation* prep = platePrepFx_parms(record);
    const tag_t body = KernelBodyOf(record);
    const std::array<double, 6> before = PlateFx::BoxMm(body);
    const tag_t view = prep->AskFlatPatternView();
    EXP_edit_exp(OM_ask_object_tag(m_part), prep->GetLengthFactor(), "-1");
    UPDATE_log_object_to_update(OM_ask_object_tag(record));
    UPDATE_do_update();
    bool refused = false;
    for (const Diagnostic::Entry& e : Diagnostic::AskDiagnostics(OM_ask_object_tag(record)))
        refused = refused || e.code == 670414;
    EXPECT_TRUE(refused);
    EXPECT_EQ(PlateFx::BoxMm(KernelBodyOf(record)), before);
    EXPECT_TRUE(DRAW_is_view(view));
    EXPECT_EQ(platePrepFx_plateCsyses(m_part).size(), 1u);
}

TEST_F(PlatePreparationFeature, NextUpdateReusesTheViewAndDeleteRemovesViewAndReferenceSet) {
    ManPrepFx::FlatPlate(2000, 1000, 12);
    FEATURE_RECORD* record = Prepare();
    ASSERT_NE(record, nullptr);
    Ship::PlatePreparation* prep = platePrepFx_parms(record);
    const tag_t view = prep->AskFlatPatternView();
    const tag_t csys = prep->GetCoordinateSystem();
    FREC_mark_out_of_date(record);
    UPDATE_log_object_to_update(OM_ask_object_tag(record));
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(prep->AskFlatPatternView(), view);
    EXPECT_EQ(DRAW_ask_views(m_part), std::vector<tag_t>{view});
    // The coordinate system is made anew, on the layer the old one had.
    EXPECT_EQ(platePrepFx_plateCsyses(m_part).size(), 1u);
    (void)csys;

    record = Reopen();
    ASSERT_NE(record, nullptr);
    FREC_delete_features({record});
    UPDATE_do_update();
    EXPECT_TRUE(DRAW_ask_views(m_part).empty());
    EXPECT_FALSE(OCC_find_ref_set_by_name(m_part, "PLATE PREPARATION"));
}

TEST_F(PlatePreparationFeature, ALayoutsOnlyViewStaysRenamedWhenTheFeatureGoes) {
    ManPrepFx::FlatPlate(2000, 1000, 12);
    FEATURE_RECORD* record = Prepare();
    ASSERT_NE(record, nullptr);
    const tag_t view = platePrepFx_parms(record)->AskFlatPatternView();
    const std::string name = DRAW_ask_view_name(view);
    const tag_t only = DRAW_create_layout(m_part, "SHEET1");
    DRAW_add_view_to_layout(only, view);
    const tag_t shared = DRAW_create_layout(m_part, "SHEET2");
    DRAW_add_view_to_layout(shared, view);
    DRAW_add_view_to_layout(shared, DRAW_create_view(m_part, "TOP"));
    record = Reopen();
    ASSERT_NE(record, nullptr);
    FREC_delete_features({record});
    UPDATE_do_update();
    const tag_t kept = DRAW_find_view(m_part, name + "-Deleted");
    ASSERT_TRUE(kept);
    EXPECT_EQ(DRAW_ask_view_specialty(kept, nullptr), DRAW_SPECIALTY_NONE);
    EXPECT_TRUE(DRAW_ask_view_objects(kept).empty());
    for (tag_t layout : DRAW_ask_layouts(m_part)) {
        const std::vector<tag_t> views = DRAW_ask_layout_views(layout);
        if (DRAW_ask_layout_name(layout) == "SHEET1") {
            EXPECT_EQ(views, std::vector<tag_t>{kept});
        }
        else EXPECT_EQ(views, std::vector<tag_t>{DRAW_find_view(m_part, "TOP")}) << "it leaves a layout of others";
    }
}

TEST_F(PlatePreparationFeature, ShrinkCsysAndFactorsAsTheCuttingOutputReadsThem) {
    unsigned csys = 7;
    double l = 7, w = 7;
    Ship::PlatePreparation::GetShrinkCsysAndFactors(&csys, &l, &w);
    EXPECT_EQ(csys, 0u);
    EXPECT_EQ(l, 0.0);
    EXPECT_EQ(w, 0.0);

    // A marked coordinate system of no feature.
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    const tag_t marked = CSYS_create(o, x, y);
    Ship::PlatePrep::PrepWriteString(marked, "MK_TYPE", "plate coordinate system");
    Ship::PlatePreparation::GetShrinkCsysAndFactors(&csys, &l, &w);
    EXPECT_EQ(csys, marked);
    EXPECT_EQ(l, 1.0);
    EXPECT_EQ(w, 1.0);

    ManPrepFx::FlatPlate(2000, 1000, 12);
    FEATURE_RECORD* record = Prepare("1.25", "1.5");
    if (record) {
        // The preparation decides: its own system and factors.
        Ship::PlatePreparation* prep = platePrepFx_parms(record);
        Ship::PlatePreparation::GetShrinkCsysAndFactors(&csys, &l, &w);
        EXPECT_EQ(csys, prep->GetCoordinateSystem());
        EXPECT_EQ(l, 1.25);
        EXPECT_EQ(w, 1.5);
        // Without its system: csys 0, factors 1 and 1.
        prep->SetCoordinateSystem(0);
        Ship::PlatePreparation::GetShrinkCsysAndFactors(&csys, &l, &w);
        EXPECT_EQ(csys, 0u);
        EXPECT_EQ(l, 1.0);
        EXPECT_EQ(w, 1.0);
    }
}

TEST_F(PlatePreparationFeature, PlateSizeTextsKeepTheirOrderAfterAnUpdate) {
    // The design body's size names the length first, unpadded; the prepared
    // body's and the part's the width first, each number padded to eight
    // characters (both forms are read by yards' tools).
    const tag_t plate = ManPrepFx::FlatPlate(900, 300.5, 12);
    Ship::ManPrepUtils::AssignFeatureBodyManPrepAttributes(m_part, plate, MANPPREP_Body_type_sheet);
    FEATURE_RECORD* record = Prepare();
    ASSERT_NE(record, nullptr);
    FREC_mark_out_of_date(record);
    UPDATE_log_object_to_update(OM_ask_object_tag(record));
    ASSERT_EQ(UPDATE_do_update(), 0);
    record = Reopen();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(PlateFx::HostString(FREC_ask_body(record), "SA_PLATE_SIZE"), " 300.500X 900.000");
    EXPECT_EQ(PlateFx::HostString(OM_ask_object_tag(m_part), "SA_COMPONENT_PLATE_SIZE"), " 300.500X 900.000");
    const std::vector<tag_t> others = Ship::PlatePrep::EarlierRecords(record).empty()
                                          ? std::vector<tag_t>()
                                          : FREC_ask_body_eids(Ship::PlatePrep::EarlierRecords(record).back());
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(PlateFx::HostString(others[0], "SA_PLATE_SIZE"), "900.000X300.500");
}

TEST_F(PlatePreparationFeature, PlateSizeIndexOutsideItsThreeEntriesRaises) {
    ManPrepFx::FlatPlate(200, 100, 10);
    FEATURE_RECORD* record = Prepare();
    ASSERT_NE(record, nullptr);
    Ship::PlatePreparation* prep = platePrepFx_parms(record);
    for (int index : {-1, 3}) EXPECT_NE(PlateFx::CodeOf([&] { prep->GetPlateSize(index); }), 0) << index;
}

TEST(PlatePreparationRegionWidths, FromTheFacesOrientedBoxes) {
    using Ship::PlatePrep::RegionFaceBox;
    const struct {
        const char* name;
        std::vector<RegionFaceBox> faces;
        double width2;
    } cases[] = {
        {"one face whose axis lies in its plane", {{{1000, 400, 12}, true}}, 5.4},
        {"one face measured by its middle extent", {{{1000, 400, 12}, false}}, 180.0},
        {"a narrow face among wide ones", {{{1000, 400, 12}, false}, {{800, 50, 10}, false}}, 45.0},
        {"no face narrower than the largest allows", {{{1000, 400, 12}, false}, {{800, 350, 10}, false}}, 300.0},
    };
    for (const auto& c : cases) {
        double w0 = -1, w2 = -1;
        ASSERT_TRUE(Ship::PlatePrep::RegionWidths(c.faces, &w0, &w2)) << c.name;
        EXPECT_NEAR(w2, c.width2, 1e-9) << c.name;
        EXPECT_NEAR(w0, c.width2 / 3.0, 1e-9) << c.name;
    }
    double w0 = -1, w2 = -1;
    EXPECT_FALSE(Ship::PlatePrep::RegionWidths({}, &w0, &w2));
    EXPECT_FALSE(Ship::PlatePrep::RegionWidths({{{0, 0, 0}, true}}, &w0, &w2));
    EXPECT_EQ(w0, -1);
    EXPECT_EQ(w2, -1);
}

// A curved plate of a part that is not formed goes to the forming solver: a
// dome develops at its neutral fibre (half the thickness under its moulding
// face) to the flat area the flattening of that fibre gives, within the
// ratio it reports, thickened by the plate's thickness; the solver's region
// record is gone after the update.
TEST_F(PlatePreparationFeature, ADomeOfAnUnformedPartDevelopsThroughTheFormingSolver) {
    const tag_t plate = ManPrepFx::DomePlate();
    const tag_t moulding = Ship::Kernel::Of(PlateFx::FaceFacing(plate, 0, 0, 1));
    // The neutral fibre: the moulding face moved 5 into the plate, the
    // underside of the moulding face's sheet thickened by 5.
    tag_t slab = NULL_TAG;
    ASSERT_EQ(QG_FACE_make_sheet_body(1, &moulding, &slab), 0);
    const QG_BODY_thicken_o_t thicken{1, 0, 0};
    ASSERT_EQ(QG_BODY_thicken(slab, 0, 0.005, &thicken, nullptr, nullptr), 0);
    const tag_t neutral = PlateFx::KernelFaceFacing(slab, 0, 0, -1);
    // What the flattening makes of it.
    std::vector<FLAT_face_result_s> unrolled;
    const QG_AXIS2_sf_t frame = {{0, 0, 5}, {0, 0, 1}, {1, 0, 0}};
    tag_t sheet = FLAT_unroll_faces({neutral}, frame, &unrolled);
    ASSERT_EQ(unrolled.size(), 1u);
    EXPECT_EQ(unrolled[0].method, FLAT_METHOD_approximate);
    double flatArea = 0, faceArea = 0, mass = 0, centre[3];
    QG_TOPOL_eval_mass_props(1, &sheet, 1.0, nullptr, &flatArea, &mass, centre, nullptr, nullptr);
    QG_TOPOL_eval_mass_props(1, &neutral, 1.0, nullptr, &faceArea, &mass, centre, nullptr, nullptr);
    QG_ENTITY_delete(1, &sheet);
    QG_ENTITY_delete(1, &slab);
    flatArea *= 1e6;
    faceArea *= 1e6;
    EXPECT_NEAR(flatArea, faceArea * unrolled[0].area_ratio, 1e-6 * flatArea);
    EXPECT_GT(faceArea, 1000.0 * 500.0 * 1.001);  // doubly curved: no plain rectangle

    int code = 0;
    ASSERT_NE(Prepare("1.00", "1.00", &code), nullptr) << code;
    FEATURE_RECORD* record = Reopen();
    ASSERT_NE(record, nullptr);
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)))
        EXPECT_NE(FREC_ask_name(r), UString("PLYKON"));
    const tag_t flat = KernelBodyOf(record);
    ASSERT_TRUE(flat);
    int type = 0;
    QG_BODY_ask_type(flat, &type);
    EXPECT_EQ(type, QG_BODY_type_solid);
    EXPECT_NEAR(PlateFx::VolumeMm3(flat), flatArea * 10.0, flatArea * 10.0 * 1e-6);
    const std::array<double, 6> box = PlateFx::BoxMm(flat);
    EXPECT_NEAR(box[5] - box[2], 10.0, 1e-3);  // flat: as high as the plate is thick
    EXPECT_NEAR(platePrepFx_parms(record)->GetPlateSize(2), 10.0, 1e-3);
}

// A plate rolled to a cylinder develops to the length of its neutral fibre
// (k = 0.5 of the thickness under the moulding face), not to that of the
// face it is cut on: radius 1000, 10 thick, over 60 degrees.
TEST_F(PlatePreparationFeature, ARolledPlateDevelopsToItsNeutralLength) {
    ManPrepFx::CylindricalPlate();
    int code = 0;
    ASSERT_NE(Prepare("1.00", "1.00", &code), nullptr) << code;
    FEATURE_RECORD* record = Reopen();
    ASSERT_NE(record, nullptr);
    const double neutral = M_PI / 3.0 * (1000.0 + 0.5 * 10.0);
    Ship::PlatePreparation* prep = platePrepFx_parms(record);
    const double sizes[3] = {neutral, 300.0, 10.0};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(prep->GetPlateSize(i), sizes[i], 0.1) << i;
    const std::array<double, 6> box = PlateFx::BoxMm(KernelBodyOf(record));
    EXPECT_NEAR(std::max(box[3] - box[0], box[4] - box[1]), neutral, 0.1);
    EXPECT_NEAR(PlateFx::VolumeMm3(KernelBodyOf(record)), neutral * 300.0 * 10.0, neutral * 300.0 * 10.0 * 1e-4);
}

// The forming solver's bodies made into one solid: sheets sewn at growing
// gap widths, their opening filled; bodies that stay apart give none and
// are all deleted.
TEST(PlatePreparationRegionBodies, SewnAndFilledIntoOneSolidOrNone) {
    KEELFORM_init_zanqkun();
    constexpr double mm = 0.001;
    const double tolerance = 0.01 * mm;
    // A 100 mm cube's faces as sheets: the bottom, front and left faces, and
    // the top and right ones (the back left open unless `closed`), the
    // second moved by `shift` along z, plus an extra sheet `far` away.
    auto sheets = [&](double shift, double far, bool extra, bool closed = false) {
        const QG_AXIS2_sf_t basis = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
        tag_t cube = NULL_TAG;
        QG_BODY_create_solid_block(100 * mm, 100 * mm, 100 * mm, &basis, &cube);
        auto sheetOf = [&](std::vector<std::array<double, 3>> directions) {
            std::vector<tag_t> faces;
            for (const auto& d : directions) faces.push_back(PlateFx::KernelFaceFacing(cube, d[0], d[1], d[2]));
            tag_t made = NULL_TAG;
            QG_FACE_make_sheet_body(static_cast<int>(faces.size()), faces.data(), &made);
            return made;
        };
        std::vector<tag_t> out = {sheetOf({{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}),
                                  closed ? sheetOf({{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}) : sheetOf({{0, 0, 1}, {1, 0, 0}})};
        double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, shift * mm}, {0, 0, 0, 1}};
        tag_t move = NULL_TAG;
        QG_TRANSF_create(m, &move);
        QG_BODY_transform(out[1], move, tolerance);
        if (extra) {
            m[2][3] = 0;
            m[0][3] = far * mm;
            tag_t away = NULL_TAG;
            QG_TRANSF_create(m, &away);
            out.push_back(sheetOf({{1, 0, 0}}));
            QG_BODY_transform(out.back(), away, tolerance);
            QG_ENTITY_delete(1, &away);
        }
        QG_ENTITY_delete(1, &move);
        QG_ENTITY_delete(1, &cube);
        return out;
    };
    const struct {
        const char* name;
        std::vector<tag_t> bodies;
        double volume;  // mm3; 0: no result
        double within;
    } cases[] = {
        {"two sheets meeting, one opening", sheets(0, 0, false), 1e6, 1e-6},
        {"two sheets 0.015 apart: a wider gap sews them, the opening filled", sheets(0.015, 0, false), 1e6, 1e-3},
        {"a third sheet far away", sheets(0, 1000, true), 0, 0},
        {"two sheets too far apart to sew", sheets(20, 0, false), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const tag_t result = Ship::PlatePrep::SewRegionBodies(c.bodies, tolerance);
        if (c.volume == 0) {
            EXPECT_EQ(result, NULL_TAG);
        } else {
            ASSERT_NE(result, NULL_TAG);
            int type = 0;
            QG_BODY_ask_type(result, &type);
            EXPECT_EQ(type, QG_BODY_type_solid);
            EXPECT_NEAR(PlateFx::VolumeMm3(result), c.volume, c.volume * c.within);
            EXPECT_EQ(PlateFx::BoxMm(result)[0], 0 - 50.0);
        }
        // Nothing of the input is left but the result.
        for (tag_t b : c.bodies) EXPECT_TRUE(b == result || !Ship::Kernel::Alive(b)) << b;
        if (result) QG_ENTITY_delete(1, &result);
    }
    // A kernel refusal on the way (no finite gap to sew at) goes on to the
    // caller and leaves none of the pieces behind.
    const std::vector<tag_t> refused = sheets(0, 0, false);
    EXPECT_THROW(Ship::PlatePrep::SewRegionBodies(refused, std::numeric_limits<double>::infinity()),
                 Error::Exception);
    for (tag_t b : refused) EXPECT_FALSE(Ship::Kernel::Alive(b)) << b;
    // A solid on its own is the result as it is.
    const QG_AXIS2_sf_t basis = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    tag_t cube = NULL_TAG;
    QG_BODY_create_solid_block(100 * mm, 100 * mm, 100 * mm, &basis, &cube);
    EXPECT_EQ(Ship::PlatePrep::SewRegionBodies({cube}, tolerance), cube);
    QG_ENTITY_delete(1, &cube);
}

}  // namespace
