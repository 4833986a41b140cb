// The steel insulation feature through the feature manager: the layer it
// lays on a deck face, which of its faces lie on the steel, the labels of its
// faces, the quantities written after the update, what a failing update
// leaves, and the feature after saving and reopening its part.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../platefx/plate_fixtures.h"
#include "../platefx/plate_sheets.h"
#include "../platefx/steel_fixtures.h"
#include "ship/no/ind/Ship_SteelInsulation_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/steel/Ship_SteelInsulationUtils.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/display_state.h"
#include "vemo/diagnostic.h"
#include "vemo/env.h"
#include "vemo/exp.h"
#include "vemo/face_label.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/update.h"

namespace fs = std::filesystem;
using namespace Vemo;
using Ship::SteelInsulation;

namespace {

// Deck plate 2000 x 1000 x 10 with its top at z = 10.
constexpr double kLength = 2000, kWidth = 1000, kPlate = 10;

double VolumeMm3(tag_t body) { return PlateFx::VolumeMm3(SOLID_ask_kernel_body(body)); }

// The kernel faces of the body whose every vertex lies at height z (mm).
bool FaceLiesAtHeight(tag_t face, double z) {
    QG_BOX_t box{};
    QG_TOPOL_find_box(face, &box);
    return std::fabs(box.coord[2] * 1000 - z) < 1e-6 && std::fabs(box.coord[5] * 1000 - z) < 1e-6;
}

std::vector<tag_t> ContactFacesOf(tag_t kernelBody) {
    std::set<tag_t> faces;
    Ship::SHIP_INSULATION_UTILS_FindContactFaces(kernelBody, faces);
    return std::vector<tag_t>(faces.begin(), faces.end());
}

double RealAttr(tag_t object, const char* title) {
    Attr::UserAttribute a;
    return Attr::GetUserAttribute(object, title, Attr::TYPE_REAL, &a) ? a.value.GetReal() : -1.0;
}

std::string TextAttr(tag_t object, const char* title) {
    Attr::UserAttribute a;
    return Attr::GetUserAttribute(object, title, Attr::TYPE_STRING, &a) ? a.value.GetString().str() : "<none>";
}

class SteelInsulationFeature : public ::testing::Test {
public:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        m_part = PlateFx::NewPart("insulation");
        m_plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(kLength, kWidth, kPlate); }, true);
        UPDATE_do_update();
        m_deck = PlateFx::FaceFacing(m_plate, 0, 0, 1);
    }

    tag_t PartTag() const { return OM_ask_object_tag(m_part); }
    EXP_expression* Length(const char* rhs) {
        return EXP_create_sys_exp_with_units_all_errors(PartTag(), rhs,
                                                        UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH));
    }
    // An insulation record of the faces, not yet in the history.
    SteelInsulation* NewInsulation(const std::vector<tag_t>& faces, const char* thickness = "50") {
        CM_part* cm = PART_ask_cm_part_of_part_p(m_part);
        EXPECT_EQ(CM_create_frec(cm, Ship::SteelInsulationClassId, &m_record), 0);
        auto* p = static_cast<SteelInsulation*>(m_record->GetParms());
        p->SetInsulationFace(static_cast<SC_collector*>(OM::TAG_ask_pointer_of_tag(PlateFx::Collector(faces))));
        p->SetThickness(Length(thickness));
        p->SetMaterialDensity(Length("2e-7"));
        p->SetInsulationHeight(Length("0"));
        p->SetDistanceTolerance(0.01);
        p->SetMaterialName("Rockwool");
        p->SetMaterialAttributeCount(4);
        return p;
    }
    int Include() {
        CM_include_frec(m_record, false);
        return UPDATE_do_update();
    }
    std::vector<int> Diagnostics() const {
        std::vector<int> codes;
        for (const auto& d : Diagnostic::AskDiagnostics(OM_ask_object_tag(m_record))) codes.push_back(d.code);
        return codes;
    }
    tag_t Body() const { return FREC_ask_body(m_record); }
    tag_t KernelBody() const { return FREC_ask_kernel_body(m_record); }

    PART_part* m_part = nullptr;
    tag_t m_plate = NULL_TAG;
    tag_t m_deck = NULL_TAG;
    FEATURE_RECORD* m_record = nullptr;
};

TEST_F(SteelInsulationFeature, LayerOnOneFaceLiesOnTheDeckWithLabelledFaces) {
    NewInsulation({m_deck});
    ASSERT_EQ(Include(), 0);
    ASSERT_TRUE(Diagnostics().empty());
    const tag_t kernel = KernelBody();
    ASSERT_NE(kernel, 0u);
    EXPECT_NEAR(VolumeMm3(Body()), kLength * kWidth * 50, 1e-6 * kLength * kWidth * 50);
    EXPECT_EQ(PlateFx::BoxMm(kernel), (std::array<double, 6>{0, 0, kPlate, kLength, kWidth, kPlate + 50}));

    const std::vector<tag_t> contact = ContactFacesOf(kernel);
    ASSERT_EQ(contact.size(), 1u);
    EXPECT_TRUE(FaceLiesAtHeight(contact[0], kPlate));

    // Contact faces 10000..., the top 20000..., the sides 30000...
    std::vector<int> labels;
    for (tag_t f : PlateFx::KernelFaces(kernel)) labels.push_back(FREF_ask_face_label(f).number);
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels, (std::vector<int>{10000, 20000, 30000, 30001, 30002, 30003}));
    EXPECT_EQ(FREF_ask_face_label(contact[0]).number, 10000);
    EXPECT_EQ(FREF_ask_face_label(PlateFx::KernelFaceFacing(kernel, 0, 0, 1)).number, 20000);
}

// Flipped, or of a negative thickness, the layer grows into the other side of
// the deck face; its face on the steel is still the one on the deck.
TEST_F(SteelInsulationFeature, FlippedLayerGrowsOnTheOtherSideAndStillTouchesTheDeck) {
    struct Case {
        bool flip;
        const char* thickness;
        double low, high;
    };
    const std::vector<Case> cases = {
        {true, "50", kPlate - 50, kPlate},
        {false, "-50", kPlate - 50, kPlate},
        {true, "-50", kPlate, kPlate + 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.flip ? "flipped, " : "") + c.thickness);
        NewInsulation({m_deck}, c.thickness)->SetFlipThickenDirection(c.flip);
        ASSERT_EQ(Include(), 0);
        const tag_t kernel = KernelBody();
        ASSERT_NE(kernel, 0u);
        EXPECT_NEAR(VolumeMm3(Body()), kLength * kWidth * 50, 1e-6 * kLength * kWidth * 50);
        EXPECT_EQ(PlateFx::BoxMm(kernel), (std::array<double, 6>{0, 0, c.low, kLength, kWidth, c.high}));
        const std::vector<tag_t> contact = ContactFacesOf(kernel);
        ASSERT_EQ(contact.size(), 1u);
        EXPECT_TRUE(FaceLiesAtHeight(contact[0], kPlate));
        FREC_delete_features({m_record});
        UPDATE_do_update();
    }
}

// Every failure leaves the model as it was before the update: no body of
// the feature, no kernel body more, no attribute written.
TEST_F(SteelInsulationFeature, FailingUpdatesLeaveNothingBehind) {
    // A plate far off the deck, and a curved shell whose outer face a
    // layer thicker than its radius cannot be thickened towards the axis.
    const tag_t apart = PlateFx::FaceFacing(
        PlateFx::MakeBody([] { return PlateFx::FlatPlate(100, 100, 10, 500); }), 0, 0, 1);
    const tag_t shell = PlateFx::FaceFacing(PlateFx::MakeBody([] { return PlateFx::CurvedPlate(1000, 10, 300); }),
                                            0, 0, 1);
    UPDATE_do_update();
    struct Case {
        const char* name;
        std::vector<tag_t> faces;
        const char* thickness;
        bool flip;
        int code;
    };
    const std::vector<Case> cases = {
        {"no face", {}, "50", false, 3685804},
        {"faces in two patches", {m_deck, apart}, "50", false, 3685801},
        {"zero thickness", {m_deck}, "0", false, 3685806},
        {"thickness below the kernel's smallest", {m_deck}, "1e-9", false, 3685806},
        {"thickening fails", {shell}, "2000", true, 3685808},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int bodies = PlateFx::SessionBodyCount();
        const auto plateAttributes = Attr::GetUserAttributes(m_plate).size();
        NewInsulation(c.faces, c.thickness)->SetFlipThickenDirection(c.flip);
        Include();
        EXPECT_EQ(Diagnostics(), std::vector<int>{c.code});
        EXPECT_EQ(Body(), 0u);
        EXPECT_EQ(PlateFx::SessionBodyCount(), bodies);
        EXPECT_EQ(Attr::GetUserAttributes(m_plate).size(), plateAttributes);
        EXPECT_EQ(Attr::GetUserAttributes(PartTag()).size(), 0u);
        FREC_delete_features({m_record});
        UPDATE_do_update();
    }
}

// The update keeps no kernel body but the layer: the copies the profile
// steps work on go with the build.
TEST_F(SteelInsulationFeature, UpdateLeavesNoScratchBodies) {
    const int before = PlateFx::SessionBodyCount();
    NewInsulation({m_deck});
    ASSERT_EQ(Include(), 0);
    EXPECT_EQ(PlateFx::SessionBodyCount(), before + 1);
    FREC_mark_out_of_date(m_record);
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(PlateFx::SessionBodyCount(), before + 1);
}

TEST_F(SteelInsulationFeature, QuantitiesOnBodyAndPart) {
    SteelInsulation* p = NewInsulation({m_deck});
    p->SetContactFaceColor(216);
    p->SetNonContactFaceColor(217);
    p->SetMaterialAttributes(0, "SIDE");
    p->SetMaterialAttributes(1, "STEEL");
    p->SetMaterialAttributes(2, "SIDE");
    p->SetMaterialAttributes(3, "");
    ASSERT_EQ(Include(), 0);
    const tag_t body = Body();
    const double area = kLength * kWidth, volume = area * 50;
    EXPECT_NEAR(RealAttr(body, "VUZ_AREA"), area, 1e-6 * area);
    EXPECT_NEAR(RealAttr(body, "VUZ_VOLUME"), volume, 1e-6 * volume);
    EXPECT_NEAR(RealAttr(body, "VUZ_MASS"), volume * 2e-7, 1e-6 * volume * 2e-7);
    EXPECT_EQ(TextAttr(body, "VUZ_MATERIAL"), "Rockwool");
    EXPECT_EQ(TextAttr(body, "VUZ_SIZE"), "50");
    for (tag_t f : PlateFx::KernelFaces(KernelBody())) {
        const tag_t host = TOPOL_ask_object_of_kernel(f);
        const bool onSteel = FaceLiesAtHeight(f, kPlate);
        SCOPED_TRACE(onSteel ? "contact face" : "other face");
        EXPECT_EQ(DISPLAY_ask_color(host), onSteel ? 216 : 0);
        EXPECT_EQ(TextAttr(host, "SIDE"), onSteel ? "STEEL" : "<none>");
    }
}

// The insulation group name names the bodies: their type after the
// update, and their name when the host asks for body information.
TEST_F(SteelInsulationFeature, BodiesNamedByTheInsulationGroup) {
    PMAN_set_builtin("PMAN_Steel_Features_Insulation_Group_Name", "DECK INSULATION");
    SteelInsulation* p = NewInsulation({m_deck});
    ASSERT_EQ(Include(), 0);
    EXPECT_EQ(TextAttr(Body(), "VUZ_TYPE"), "DECK INSULATION");
    EXPECT_EQ(TextAttr(Body(), "VUZ_NAME"), "<none>");
    p->ProcessBodyInformationNoUpdate(m_part, Body());
    EXPECT_EQ(TextAttr(Body(), "VUZ_NAME"), "DECK INSULATION");
    PMAN_set_builtin("PMAN_Steel_Features_Insulation_Group_Name", "");
}

TEST_F(SteelInsulationFeature, SavedReopenedAndUpdatedGivesTheSameLayer) {
    NewInsulation({m_deck})->SetFlipThickenDirection(true);
    ASSERT_EQ(Include(), 0);
    const double volume = VolumeMm3(Body());
    const auto box = PlateFx::BoxMm(KernelBody());
    const double area = RealAttr(Body(), "VUZ_AREA");
    const fs::path file = fs::path(::testing::TempDir()) / "insulation.prt";
    PART_save_as(m_part, file.string());
    PART_close_all();
    PART_part* loaded = PART_open(file.string());
    ASSERT_NE(loaded, nullptr);
    m_part = loaded;
    m_record = nullptr;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(loaded)))
        if (r->GetParms() && OM::IsSubClass(r->GetParms()->GetClassId(), Ship::SteelInsulationClassId)) m_record = r;
    ASSERT_NE(m_record, nullptr);
    auto* p = static_cast<SteelInsulation*>(m_record->GetParms());
    EXPECT_TRUE(p->GetFlipThickenDirection());
    EXPECT_EQ(p->GetMaterialName().str(), "Rockwool");
    EXPECT_NEAR(VolumeMm3(Body()), volume, 1e-6 * volume);
    FREC_mark_out_of_date(m_record);
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_TRUE(Diagnostics().empty());
    EXPECT_NEAR(VolumeMm3(Body()), volume, 1e-6 * volume);
    EXPECT_EQ(PlateFx::BoxMm(KernelBody()), box);
    EXPECT_NEAR(RealAttr(Body(), "VUZ_AREA"), area, 1e-6 * area);
    const std::vector<tag_t> contact = ContactFacesOf(KernelBody());
    ASSERT_EQ(contact.size(), 1u);
    EXPECT_TRUE(FaceLiesAtHeight(contact[0], kPlate));
    PART_close_all();
}

// Walls standing across the deck, x x0..x0 + 10, reaching through it; the
// face of a wall at x = x0 is a boundary of the regions below.
class SteelInsulationRegions : public SteelInsulationFeature {
public:
    tag_t WallFace(double x0) {
        const tag_t wall = PlateFx::MakeBody(
            [x0] { return PlateFx::PolygonPrism({{x0, -100}, {x0 + 10, -100}, {x0 + 10, 500}, {x0, 500}}, kWidth); });
        UPDATE_do_update();
        return PlateFx::FaceFacing(wall, -1, 0, 0);
    }
    void AddRegion(SteelInsulation* p, std::vector<tag_t> objects, const std::vector<const char*>& offsets) {
        std::vector<EXP_expression*> exps;
        for (const char* o : offsets) exps.push_back(Length(o));
        const int i = p->GetNumBoundaryItems();
        p->SetNthBoundaryItem(i, Ship::SteelInsulationBoundaryDataFactory::Create(static_cast<int>(objects.size()),
                                                                                 objects.data(), exps.data()));
    }
    // The feature's bodies: its own, then those of the further regions.
    std::vector<tag_t> Bodies() const {
        std::vector<tag_t> out{Body()};
        for (tag_t b : FREC_ask_tool_bodies(m_record)) out.push_back(b);
        return out;
    }
};

TEST_F(SteelInsulationRegions, EachRegionGivesItsOwnBody) {
    const tag_t a = WallFace(800), b = WallFace(1200);
    SteelInsulation* p = NewInsulation({m_deck});
    AddRegion(p, {a}, {"0"});
    AddRegion(p, {a, b}, {"0", "0"});
    ASSERT_EQ(Include(), 0);
    ASSERT_TRUE(Diagnostics().empty());
    const std::vector<tag_t> bodies = Bodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(PlateFx::BoxMm(SOLID_ask_kernel_body(bodies[0])), (std::array<double, 6>{0, 0, 10, 800, kWidth, 60}));
    EXPECT_EQ(PlateFx::BoxMm(SOLID_ask_kernel_body(bodies[1])), (std::array<double, 6>{800, 0, 10, 1200, kWidth, 60}));
    for (tag_t body : bodies) {
        const std::vector<tag_t> contact = ContactFacesOf(SOLID_ask_kernel_body(body));
        ASSERT_EQ(contact.size(), 1u);
        EXPECT_TRUE(FaceLiesAtHeight(contact[0], kPlate));
    }
    // The part sums the two bodies.
    const double area = 1200 * kWidth;
    EXPECT_NEAR(RealAttr(bodies[0], "VUZ_AREA") + RealAttr(bodies[1], "VUZ_AREA"), area, 1e-6 * area);
}

// The body of the second region is kept by the record across saving and
// reopening; an update rebuilds both regions into the same bodies.
TEST_F(SteelInsulationRegions, RegionBodiesSurviveSavingAndReopening) {
    const tag_t a = WallFace(800), b = WallFace(1200);
    SteelInsulation* p = NewInsulation({m_deck});
    AddRegion(p, {a}, {"0"});
    AddRegion(p, {a, b}, {"0", "0"});
    ASSERT_EQ(Include(), 0);
    const std::vector<tag_t> before = Bodies();
    ASSERT_EQ(before.size(), 2u);
    const fs::path file = fs::path(::testing::TempDir()) / "insulation_regions.prt";
    PART_save_as(m_part, file.string());
    PART_close_all();
    m_part = PART_open(file.string());
    ASSERT_NE(m_part, nullptr);
    m_record = nullptr;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)))
        if (r->GetParms() && OM::IsSubClass(r->GetParms()->GetClassId(), Ship::SteelInsulationClassId)) m_record = r;
    ASSERT_NE(m_record, nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass ? "updated" : "reopened");
        const std::vector<tag_t> bodies = Bodies();
        ASSERT_EQ(bodies.size(), 2u);
        EXPECT_EQ(PlateFx::BoxMm(SOLID_ask_kernel_body(bodies[0])), (std::array<double, 6>{0, 0, 10, 800, kWidth, 60}));
        EXPECT_EQ(PlateFx::BoxMm(SOLID_ask_kernel_body(bodies[1])),
                  (std::array<double, 6>{800, 0, 10, 1200, kWidth, 60}));
        EXPECT_NEAR(RealAttr(bodies[1], "VUZ_VOLUME"), 400 * kWidth * 50, 1e-6 * 400 * kWidth * 50);
        FREC_mark_out_of_date(m_record);
        ASSERT_EQ(UPDATE_do_update(), 0);
        EXPECT_TRUE(Diagnostics().empty());
    }
    PART_close_all();
}

// Offsets move the sides along their boundaries: 100 on one boundary moves
// that side only, 0 moves nothing, and a side along two boundaries moves by
// the offset of the one listed first.
TEST_F(SteelInsulationRegions, BoundaryOffsetsMoveTheirSides) {
    struct Case {
        const char* name;
        std::vector<const char*> offsets;
        bool twice;  // a second boundary on the same plane as the first
        std::array<double, 6> box;
    };
    const std::vector<Case> cases = {
        {"offset 100 on the first", {"100", "0"}, false, {700, 0, 10, 1200, kWidth, 60}},
        {"offset 0 on both", {"0", "0"}, false, {800, 0, 10, 1200, kWidth, 60}},
        {"offset 100 on the second", {"0", "100"}, false, {800, 0, 10, 1300, kWidth, 60}},
        {"a side on two boundaries", {"100", "0", "30"}, true, {700, 0, 10, 1200, kWidth, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tag_t a = WallFace(800), b = WallFace(1200);
        std::vector<tag_t> objects{a, b};
        if (c.twice) objects.push_back(WallFace(800));
        SteelInsulation* p = NewInsulation({m_deck});
        p->SetEnableBoundaryAdjustment(true);
        AddRegion(p, objects, c.offsets);
        ASSERT_EQ(Include(), 0);
        EXPECT_TRUE(Diagnostics().empty());
        EXPECT_EQ(PlateFx::BoxMm(KernelBody()), c.box);
        const double volume = (c.box[3] - c.box[0]) * kWidth * 50;
        EXPECT_NEAR(VolumeMm3(Body()), volume, 1e-6 * volume);
        FREC_delete_features({m_record});
        UPDATE_do_update();
    }
}

// A side moved back past the region's other side leaves no layer: the
// offset fails with its code and the update keeps nothing.
TEST_F(SteelInsulationRegions, AnOffsetPastTheOtherSideFailsAndLeavesNothing) {
    const tag_t a = WallFace(800), b = WallFace(1200);
    const int bodies = PlateFx::SessionBodyCount();
    const auto plateAttributes = Attr::GetUserAttributes(m_plate).size();
    SteelInsulation* p = NewInsulation({m_deck});
    p->SetEnableBoundaryAdjustment(true);
    AddRegion(p, {a, b}, {"-500", "0"});
    Include();
    EXPECT_EQ(Diagnostics(), std::vector<int>{3685807});
    EXPECT_EQ(Body(), 0u);
    EXPECT_EQ(PlateFx::SessionBodyCount(), bodies);
    EXPECT_EQ(Attr::GetUserAttributes(m_plate).size(), plateAttributes);
}

TEST_F(SteelInsulationRegions, OpenBoundariesFailAndLeaveNothing) {
    // A wall that stops short of the deck's far side closes no region.
    const tag_t wall = PlateFx::MakeBody(
        [] { return PlateFx::PolygonPrism({{800, -100}, {810, -100}, {810, 500}, {800, 500}}, 400); });
    UPDATE_do_update();
    const tag_t shortFace = PlateFx::FaceFacing(wall, -1, 0, 0);
    const int bodies = PlateFx::SessionBodyCount();
    SteelInsulation* p = NewInsulation({m_deck});
    AddRegion(p, {shortFace}, {"0"});
    Include();
    EXPECT_EQ(Diagnostics(), std::vector<int>{3685809});
    EXPECT_EQ(Body(), 0u);
    EXPECT_EQ(PlateFx::SessionBodyCount(), bodies);
}

// A deck with its top at z = 0 and a flat bar 200 x 12 standing on it
// across the deck (x 1000..1012, y 0..1000), its faces marked as a
// profile's.
class SteelInsulationProfiles : public SteelInsulationFeature {
public:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        m_part = PlateFx::NewPart("insulation_profiles");
        m_plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(kLength, kWidth, kPlate, -kPlate); }, true);
        m_bar = SteelFx::MarkedFlatBar(1000, BarHeight(), BarThickness());
        UPDATE_do_update();
        m_deck = PlateFx::FaceFacing(m_plate, 0, 0, 1);
    }
    virtual double BarHeight() const { return 200; }
    virtual double BarThickness() const { return 12; }
    SteelInsulation* Insulated(const char* height) {
        SteelInsulation* p = NewInsulation({m_deck});
        p->SetInsulateProfile(true);
        p->SetInsulationHeight(Length(height));
        p->SetNthProfileBody(0, static_cast<BREF*>(OM::TAG_ask_pointer_of_tag(BREF_ask_bref_of_eidbody(m_bar))));
        return p;
    }

    struct LayerCase {
        const char* height;
        double volume;
        double top;
    };
    // Insulates the deck 50 thick with each height in turn: the layer's
    // volume and top, only its pieces left behind, and its contact faces on
    // the deck, the bar's webs or the bar's top.
    void ExpectLayersUpTheBar(const std::vector<LayerCase>& cases) {
        for (const LayerCase& c : cases) {
            SCOPED_TRACE(c.height);
            const int before = PlateFx::SessionBodyCount();
            Insulated(c.height);
            ASSERT_EQ(Include(), 0);
            EXPECT_TRUE(Diagnostics().empty());
            std::vector<tag_t> bodies{Body()};
            for (tag_t b : FREC_ask_tool_bodies(m_record)) bodies.push_back(b);
            double volume = 0, top = 0;
            for (tag_t b : bodies) {
                volume += VolumeMm3(b);
                top = std::max(top, PlateFx::BoxMm(SOLID_ask_kernel_body(b))[5]);
            }
            EXPECT_NEAR(volume, c.volume, 1e-6 * c.volume);
            EXPECT_NEAR(top, c.top, 1e-6);
            // Only the pieces of the layer outlive the build.
            EXPECT_EQ(PlateFx::SessionBodyCount(), before + static_cast<int>(bodies.size()));
            for (tag_t b : bodies)
                for (tag_t f : ContactFacesOf(SOLID_ask_kernel_body(b))) {
                    QG_BOX_t box{};
                    QG_TOPOL_find_box(f, &box);
                    const bool onDeck = FaceLiesAtHeight(f, 0);
                    const bool onWeb = std::fabs(box.coord[0] - box.coord[3]) < 1e-9 &&
                                       (std::fabs(box.coord[0] * 1000 - 1000) < 1e-6 ||
                                        std::fabs(box.coord[0] * 1000 - 1000 - BarThickness()) < 1e-6);
                    EXPECT_TRUE(onDeck || onWeb || FaceLiesAtHeight(f, BarHeight()))
                        << box.coord[0] * 1000 << " " << box.coord[1] * 1000 << " " << box.coord[2] * 1000 << " "
                        << box.coord[3] * 1000 << " " << box.coord[4] * 1000 << " " << box.coord[5] * 1000;
                }
            FREC_delete_features({m_record});
            UPDATE_do_update();
        }
    }
    tag_t m_bar = NULL_TAG;
};

// The bar, standing across the whole deck, is cut out of the layer, which
// falls into the two sides of the bar. Up to the insulation height each side
// gets a layer on the bar's web, capped at the height, or, when the height
// reaches past the bar, round the bar's top.
TEST_F(SteelInsulationProfiles, LayerCarriedUpTheBarToTheHeight) {
    const double layer = kLength * kWidth * 50 - 12 * kWidth * 50;
    ExpectLayersUpTheBar({
        {"50", layer, 50},                                                // not insulated, still cut out
        {"120", layer + 2 * 50 * 70 * kWidth, 120},                       // capped at the height
        {"300", layer + 2 * 50 * 150 * kWidth + 112 * 50 * kWidth, 250},  // round the bar's top
    });
}

// The same deck with a flat bar 100 x 10.
class SteelInsulationShortBar : public SteelInsulationProfiles {
public:
    double BarHeight() const override { return 100; }
    double BarThickness() const override { return 10; }
};

// On the short bar the cap is the height while the height less the
// thickness stays within 1.1 times the bar's height (110); above that it is
// the thickness plus 110, 160 above the deck, which the layer round the
// bar's top (100 + 50) stays below.
TEST_F(SteelInsulationShortBar, LayerCappedByTheHeightOrTheThicknessAndTheBar) {
    const double layer = kLength * kWidth * 50 - 10 * kWidth * 50;
    ExpectLayersUpTheBar({
        {"120", layer + 2 * 50 * 70 * kWidth + 10 * 20 * kWidth, 120},  // capped above the bar's top
        {"140", layer + 2 * 50 * 90 * kWidth + 10 * 40 * kWidth, 140},
        {"300", layer + 2 * 50 * 50 * kWidth + 110 * 50 * kWidth, 150},  // round the bar's top, under 50 + 110
    });
}

// A bar covering the whole insulated face leaves nothing of the layer once
// it is cut out: the update fails with its code and keeps nothing.
TEST_F(SteelInsulationProfiles, ABarCoveringTheWholeFaceLeavesNoLayer) {
    const tag_t strip = PlateFx::MakeBody([] { return PlateFx::FlatPlate(12, kWidth, kPlate, -kPlate); }, true);
    const tag_t bar = SteelFx::MarkedFlatBar(0);
    UPDATE_do_update();
    const int bodies = PlateFx::SessionBodyCount();
    SteelInsulation* p = NewInsulation({PlateFx::FaceFacing(strip, 0, 0, 1)});
    p->SetInsulateProfile(true);
    p->SetInsulationHeight(Length("50"));
    p->SetNthProfileBody(0, static_cast<BREF*>(OM::TAG_ask_pointer_of_tag(BREF_ask_bref_of_eidbody(bar))));
    Include();
    EXPECT_EQ(Diagnostics(), std::vector<int>{3685802});
    EXPECT_EQ(Body(), 0u);
    EXPECT_EQ(PlateFx::SessionBodyCount(), bodies);
}

// Deleting the bar takes it off the insulation's profiles; the insulation
// stays and is rebuilt whole.
TEST_F(SteelInsulationProfiles, DeletedBarLeavesTheProfileList) {
    SteelInsulation* p = Insulated("120");
    ASSERT_EQ(Include(), 0);
    ASSERT_EQ(p->GetNumProfileBodies(), 1);
    FREC_delete_features({PlateFx::RecordOfBody(m_bar)});
    ASSERT_EQ(UPDATE_do_update(), 0);
    ASSERT_EQ(OM::TAG_ask_pointer_of_tag(OM_ask_object_tag(m_record)), m_record);
    EXPECT_EQ(p->GetNumProfileBodies(), 0);
    FREC_mark_out_of_date(m_record);
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_TRUE(FREC_ask_tool_bodies(m_record).empty());
    EXPECT_NEAR(VolumeMm3(Body()), kLength * kWidth * 50, 1e-6 * kLength * kWidth * 50);
}

// A bar 200 x 12 leaning 30 degrees off square towards -x, its section
// square to its web, so that it touches the deck only along its toe at
// x = 500 (apart from the upright bar of the fixture). The layer on it is
// relieved round that toe by a tool of radius 1.5 x the distance
// tolerance: a face of the layer then lies within that radius of the toe.
TEST_F(SteelInsulationProfiles, InclinedBarGetsToeRelief) {
    const double s = std::sin(30 * M_PI / 180), c = std::cos(30 * M_PI / 180);
    const tag_t bar = PlateFx::MakeBody(
        [s, c] {
            return PlateFx::PolygonPrism(
                {{500, 0}, {500 + 12 * c, 12 * s}, {500 + 12 * c - 200 * s, 12 * s + 200 * c}, {500 - 200 * s, 200 * c}},
                kWidth);
        },
        true);
    UPDATE_do_update();
    const struct {
        double x, z;
        const char* role;
    } roles[] = {{-c, -s, "MOLDINGLINE"}, {c, s, "OPPOSINGMOLDINGLINE"}, {s, -c, "BASELINE"}};
    for (const auto& r : roles)
        Attr::SetUserAttribute(PlateFx::FaceFacing(bar, r.x, 0, r.z), "Profile Attributes", "MK_TYPE",
                               Attr::Value(UString(r.role)));
    SteelInsulation* p = Insulated("120");
    p->SetDistanceTolerance(2);
    p->SetNthProfileBody(0, static_cast<BREF*>(OM::TAG_ask_pointer_of_tag(BREF_ask_bref_of_eidbody(bar))));
    ASSERT_EQ(Include(), 0);
    EXPECT_TRUE(Diagnostics().empty());
    std::vector<tag_t> bodies{Body()};
    for (tag_t b : FREC_ask_tool_bodies(m_record)) bodies.push_back(b);
    const double r = 1.5 * 2;
    bool relieved = false;
    for (tag_t b : bodies)
        for (tag_t f : PlateFx::KernelFaces(SOLID_ask_kernel_body(b))) {
            QG_BOX_t box{};
            QG_TOPOL_find_box(f, &box);
            relieved = relieved || (box.coord[0] * 1000 > 500 - r - 1e-6 && box.coord[3] * 1000 < 500 + r + 1e-6 &&
                                    box.coord[2] * 1000 > -r - 1e-6 && box.coord[5] * 1000 < r + 1e-6 &&
                                    box.coord[3] - box.coord[0] > 1e-9 && box.coord[5] - box.coord[2] > 1e-9);
        }
    EXPECT_TRUE(relieved);
}

TEST_F(SteelInsulationFeature, ExpressionsAndParentsInOrder) {
    SteelInsulation* p = NewInsulation({m_deck});
    EXP_expression* offsets[2] = {Length("5"), Length("7")};
    unsigned int objects[2] = {PlateFx::FaceFacing(m_plate, 1, 0, 0), PlateFx::FaceFacing(m_plate, -1, 0, 0)};
    p->SetNthBoundaryItem(0, Ship::SteelInsulationBoundaryDataFactory::Create(2, objects, offsets));
    std::vector<EXP_expression*> exps;
    std::vector<UString> labels;
    p->AskExps(nullptr, nullptr, exps, labels);
    std::vector<std::string> texts;
    for (const UString& l : labels) texts.push_back(l.str());
    EXPECT_EQ(texts, (std::vector<std::string>{"Thickness", "Region 1 Offset 1", "Region 1 Offset 2",
                                                "Insulation Height for Profiles"}));
    ASSERT_EQ(exps.size(), 4u);
    EXPECT_EQ(exps[1], offsets[0]);
    EXPECT_EQ(exps[2], offsets[1]);
    OM::Set* parents = OM::OM_create_set();
    p->GetParents(m_record, 0, parents);
    EXPECT_TRUE(parents->Contains(objects[0]));
    EXPECT_TRUE(parents->Contains(objects[1]));
    EXPECT_TRUE(parents->Contains(OM_ask_object_tag(p->GetInsulationFace())));
    OM_delete_object(parents);
}

}  // namespace
