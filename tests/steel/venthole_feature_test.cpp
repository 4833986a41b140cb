// Steel vent holes on a 1000 x 200 x 10 plate of a millimetre part (x
// 0..1000, y 0..200, z 0..10) along a guide line on its top at y = 100 from
// x = 0, holes 20 beside it, with a 40 x 20 library rectangle as hole: the layout of the holes
// and what each cuts from the reopened part, the limits of the cuts, the
// pass they are placed on, edits of the number of holes and of the sketch,
// the attributes of the holes' faces, the expressions reported, bad input,
// the conversion of old rule-language vent holes; and the newer ventilation
// holes' parameters and their builder in the work part and in a component.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "marking_fixtures.h"
#include "plate_fixtures.h"
#include "rule_fixtures.h"
#include "ship/no/ind/ShipJA_SketchExpressionModifierBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelVentHolesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_VentilationHoles2Builder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelFeatureSpreadsheetParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelVentHoles_SchemaRegistrant.h"
#include "ship/no/ind/Ship_VentilationHoles2Parms_SchemaRegistrant.h"
#include "ship/no/ind/core/Ship_ConvertFeatures.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/steel/Ship_SteelVentHoles_method.h"
#include "steel_fixtures.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/object.h"
#include "vemo/body_topology.h"
#include "vemo/diagnostic.h"
#include "vemo/exp.h"
#include "vemo/exp_zr.h"
#include "vemo/extrude.h"
#include "vemo/kernel.h"
#include "vemo/klink.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/journal.h"
#include "vemo/modeling.h"
#include "vemo/occurrence.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/point_feature.h"
#include "vemo/rule.h"
#include "vemo/sc.h"
#include "vemo/sketch_expressions.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/temp_markers.h"
#include "vemo/update.h"

using Vemo::EXP_expression;
using Vemo::FEATURE_RECORD;
using Vemo::UString;
using Vemo::Ship::SteelVentHoles;
using Vemo::ShipJA::SteelVentHolesBuilder;
using Vemo::ShipJA::SteelVentHolesBuilderFactory;

namespace {

// What one hole of the 40 x 20 rectangle takes from the 10 thick plate.
const double kVentHoleCut = 40.0 * 20.0 * 10.0;

// The work part saved to its file, every part closed and the file opened
// again: the volume of its largest solid body (the plate), -1 for none.
double ReopenedLargestSolidMm3(const std::string& file) {
    PART_save(CONTEXT_ask_work_part());
    PART_close_all();
    PART_part* part = PART_open(file.c_str());
    EXPECT_NE(part, nullptr);
    double largest = -1;
    if (!part) return largest;
    for (Vemo::OM::Object* o : Vemo::OM::OM_ask_partition_objects(PART_ask_partition(part))) {
        const tag_t t = OM_ask_object_tag(o);
        int type = 0, subtype = 0;
        OBJ_ask_type_and_subtype(t, &type, &subtype);
        if (type != OBJ_TYPE_SOLID_BODY || subtype != OBJ_SUBTYPE_BODY) continue;
        const tag_t k = SOLID_ask_kernel_body(t);
        if (k) largest = std::max(largest, PlateFx::VolumeMm3(k));
    }
    return largest;
}

class VentHoles : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        file = ::testing::TempDir() + "venthole_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".prt";
        std::remove(file.c_str());
        PlateFx::NewPart(file);
        cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
        plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(1000, 200, 10); }, true);
        top = PlateFx::FaceFacing(plate, 0, 0, 1);
        hole = Library("RECTANGULAR", 40, 20);
        volume0 = Volume();
    }
    void TearDown() override { PART_close_all(); }

    tag_t Library(const char* name, double width, double height) {
        const tag_t sketch = SteelFx::RectangleSketch(cm, width, height);
        for (EXP_expression* e : SKET_ask_exps_of_sketch(sketch))
            EXP_rename_exp(e, (std::string(name) + "_" + EXP_ask_name(e)).c_str());
        FEATURE_RECORD* feature = SKETCH_ask_feature(sketch);
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(OM_ask_object_tag(feature), "SKETCH_NAME", UString(name));
        if (FEATURE_RECORD* set = FREC_ask_frec_from_name(cm, "RAREVIRE_CUTOUT_LIB")) {
            std::vector<FEATURE_RECORD*> members = FSET_ask_group_members(set);
            members.push_back(feature);
            FSET_populate_feature(set, members.data(), static_cast<int>(members.size()), 0, nullptr);
        } else {
            FSET_create_group(cm, "RAREVIRE_CUTOUT_LIB", 1, &feature);
        }
        return sketch;
    }
    static tag_t PartTag() { return OM_ask_object_tag(CONTEXT_ask_work_part()); }
    double Volume() const { return PlateFx::VolumeMm3(SOLID_ask_kernel_body(plate)); }
    // Where the plate's mass centre lies along x (mm), and where it would
    // lie with one hole cut at each of the xs.
    double CentreX() const {
        tag_t k = SOLID_ask_kernel_body(plate);
        double amount = 0, mass = 0, c[3] = {0, 0, 0};
        QG_TOPOL_eval_mass_props(1, &k, 1.0, nullptr, &amount, &mass, c, nullptr, nullptr);
        return c[0] * 1000.0;
    }
    double CentreXWithHolesAt(const std::vector<double>& xs) const {
        double moment = volume0 * 500.0, volume = volume0;
        for (double x : xs) {
            moment -= kVentHoleCut * x;
            volume -= kVentHoleCut;
        }
        return moment / volume;
    }
    void Edit(EXP_expression* e, const std::string& rhs) { ASSERT_EQ(0, EXP_edit_exp(PartTag(), e, rhs.c_str())); }

    SteelFx::BuilderPtr<SteelVentHolesBuilder> NewBuilder(FEATURE_RECORD* edit = nullptr) {
        return SteelFx::BuilderPtr<SteelVentHolesBuilder>(SteelVentHolesBuilderFactory::Create(cm, edit));
    }
    // The builder on the top face along a guide of the length from x0, the
    // rectangle chosen.
    SteelFx::BuilderPtr<SteelVentHolesBuilder> Placed(double length, double x0 = 0) {
        auto b = NewBuilder();
        b->GetSelectTargetFace()->Add(top);
        const double a[3] = {x0, 100, 10}, e[3] = {x0 + length, 100, 10};
        SC_section_add_element(OM_ask_object_tag(b->GetSectionGuide()), {CURVE_create_line(a, e)});
        b->GetSketchBlock()->SetSketchTag(hole);
        b->GetSketchBlock()->SetExpressions();
        // The holes run 20 beside the guide.
        Edit(b->GetGuideOffset(), "20");
        return b;
    }
    FEATURE_RECORD* Commit(SteelVentHolesBuilder& b) {
        FEATURE_RECORD* record = nullptr;
        const int code = b.commit_feature(&record);
        EXPECT_EQ(code, 0) << ERROR_decode(code);
        return record;
    }
    static SteelVentHoles* Parms(FEATURE_RECORD* r) { return static_cast<SteelVentHoles*>(r->GetParms()); }
    static std::vector<double> OriginsX(const SteelVentHoles* p) {
        std::vector<double> xs;
        for (int i = 0; i < p->GetNumVentOrigins(); ++i) {
            Vemo::Math::Point3 o;
            p->GetVentOrigin(i, o);
            xs.push_back(o.x);
        }
        return xs;
    }
    static std::vector<tag_t> Extrudes(const SteelVentHoles* p) {
        std::vector<tag_t> e;
        for (int i = 0; i < p->GetSlaveExtrudeCount(); ++i) e.push_back(p->GetSlaveExtrude(i));
        return e;
    }
    // The plate's volume in the part saved and opened again.
    double ReopenedVolume() { return ReopenedLargestSolidMm3(file); }

    std::string file;
    Vemo::CM_part* cm = nullptr;
    tag_t plate = NULL_TAG, top = NULL_TAG, hole = NULL_TAG;
    double volume0 = 0;
};

// The three ways of spreading the holes; each hole cuts its rectangle
// through the plate, also in the part saved and opened again.
TEST_F(VentHoles, LayoutsPlaceTheHolesAndEachCutsItsArea) {
    struct Case {
        const char* name;
        double length;
        bool equal, symmetric;
        int count;
        double spacing, start, end;
        std::vector<double> xs;
    } cases[] = {
        {"given spacing", 420, false, false, 10, 100, 50, 0, {50, 150, 250, 350}},
        {"equal and symmetric", 400, true, true, 4, 0, 0, 0, {50, 150, 250, 350}},
        {"equal from the offsets", 400, true, false, 5, 0, 20, 30, {20, 107.5, 195, 282.5, 370}},
        {"equal, one hole", 400, true, false, 1, 0, 20, 30, {20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PART_close_all();
        SetUp();
        auto b = Placed(c.length);
        b->SetToggleEqualSpacing(c.equal);
        b->SetToggleSymmetricOffset(c.symmetric);
        b->SetNumVents(c.count);
        Edit(b->GetVentSpacing(), std::to_string(c.spacing));
        Edit(b->GetOnPathStartOffset()->GetExpression(), std::to_string(c.start));
        Edit(b->GetOnPathEndOffset()->GetExpression(), std::to_string(c.end));
        FEATURE_RECORD* record = Commit(*b);
        ASSERT_NE(record, nullptr);
        const SteelVentHoles* p = Parms(record);
        const std::vector<double> xs = OriginsX(p);
        ASSERT_EQ(xs.size(), c.xs.size());
        for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], c.xs[i], 1e-6) << i;
        EXPECT_EQ(p->GetSlaveExtrudeCount(), static_cast<int>(c.xs.size()));
        const double removed = kVentHoleCut * static_cast<double>(c.xs.size());
        EXPECT_NEAR(Volume(), volume0 - removed, 1e-6 * volume0);
        // The builder lives in the part: it goes before the part is closed.
        b.reset();
        EXPECT_NEAR(ReopenedVolume(), volume0 - removed, 1e-6 * volume0);
    }
}

// The guide offset is measured on the face from the guide: 0 (the
// builder's default) puts the holes on the guide itself, 20 beside it; each
// hole cuts its area either way.
TEST_F(VentHoles, GuideOffsetZeroPlacesTheHolesOnTheGuide) {
    for (double offset : {0.0, 20.0}) {
        SCOPED_TRACE(offset);
        PART_close_all();
        SetUp();
        auto b = Placed(400);
        Edit(b->GetGuideOffset(), std::to_string(offset));
        b->SetToggleEqualSpacing(true);
        b->SetToggleSymmetricOffset(true);
        b->SetNumVents(4);
        FEATURE_RECORD* record = Commit(*b);
        ASSERT_NE(record, nullptr);
        const SteelVentHoles* p = Parms(record);
        ASSERT_EQ(p->GetNumVentOrigins(), 4);
        for (int i = 0; i < 4; ++i) {
            Vemo::Math::Point3 o;
            p->GetVentOrigin(i, o);
            EXPECT_NEAR(o.x, 50 + 100 * i, 1e-6) << i;
            EXPECT_NEAR(std::fabs(o.y - 100), offset, 1e-6) << i;
            EXPECT_NEAR(o.z, 10, 1e-6) << i;
        }
        EXPECT_NEAR(Volume(), volume0 - 4 * kVentHoleCut, 1e-6 * volume0);
    }
}

// A placement face that is gone, or an entity that is no face, is refused
// with 3685060 naming it, at preview and at commit; nothing is made.
TEST_F(VentHoles, InvalidPlacementFaceRaisesAndMakesNothing) {
    const tag_t edge = PlateFx::EdgeBetween(plate, {1, 0, 0}, {0, 0, 1});
    // A second plate whose body is then deleted from the kernel.
    const tag_t other = PlateFx::MakeBody([] { return PlateFx::FlatPlate(100, 100, 10); }, true);
    const tag_t gone = PlateFx::FaceFacing(other, 0, 0, 1);
    tag_t kernel = SOLID_ask_kernel_body(other);
    QG_ENTITY_delete(1, &kernel);
    const struct {
        const char* name;
        tag_t face;
    } cases[] = {{"an edge", edge}, {"a face of a deleted body", gone}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = Placed(400);
        b->GetSelectTargetFace()->Add(c.face);
        b->SetToggleEqualSpacing(true);
        b->SetToggleSymmetricOffset(true);
        b->SetNumVents(2);
        std::string text;
        const int previewed = PlateFx::CodeOf([&] {
            int count = 0;
            int* bodies = nullptr;
            double angle = 0, origin[3], x[3], y[3];
            try {
                b->PreviewBody(&count, &bodies, &angle, origin, x, y);
            } catch (Vemo::Error::Exception& e) {
                text = e.what();
                throw;
            }
        });
        EXPECT_EQ(previewed, 3685060);
        EXPECT_NE(text.find("The placement face " + std::to_string(c.face) + " was invalid."), std::string::npos)
            << text;
        FEATURE_RECORD* none = nullptr;
        EXPECT_EQ(b->commit_feature(&none), 3685060);
        EXPECT_EQ(none, nullptr);
        EXPECT_TRUE(SteelFx::RecordsOfClass(Vemo::Ship::SteelVentHolesClassId).empty());
        EXPECT_NEAR(Volume(), volume0, 1e-9 * volume0);
    }
}

// Each cut runs from o - t to o + 2t: t the plate's 10 widened to the
// sketch's 40, o the far side of the plate 10 below the hole's origin; the
// holes' extrusions are placed on the second pass of an update only.
TEST_F(VentHoles, CutsRunFromTheFarSideOverThreeTimesTheirDepth) {
    auto b = Placed(420);
    b->SetToggleEqualSpacing(false);
    b->SetNumVents(2);
    Edit(b->GetVentSpacing(), "100");
    Edit(b->GetOnPathStartOffset()->GetExpression(), "50");
    FEATURE_RECORD* record = Commit(*b);
    ASSERT_NE(record, nullptr);
    for (tag_t e : Extrudes(Parms(record))) {
        EXTRUDE_limit_s limits[2];
        EXTRUDE_ask_limits(EXTRUDE_ask_parms(FREC_ask_frec_of_object(e)), limits, nullptr);
        EXPECT_EQ(limits[0].distance_text, "-50.000000");
        EXPECT_EQ(limits[1].distance_text, "70.000000");
    }
    const std::vector<double> before = OriginsX(Parms(record));
    Edit(Parms(record)->GetOnPathStartOffset(), "80");
    int body = 0;
    auto create = reinterpret_cast<FMI_create_body_fn>(FMI_ask_entry(Vemo::Ship::SteelVentHolesClassId, "create_body"));
    ASSERT_NE(create, nullptr);
    for (int pass : {0, 1, 3}) {
        EXPECT_EQ(create(record, pass, &body), 0);
        EXPECT_EQ(OriginsX(Parms(record)), before) << pass;
    }
    EXPECT_EQ(create(record, 2, &body), 0);
    const std::vector<double> after = OriginsX(Parms(record));
    ASSERT_EQ(after.size(), 2u);
    EXPECT_NEAR(after[0], 80, 1e-6);
    EXPECT_NEAR(after[1], 180, 1e-6);
}

// An edited start offset moves the holes' cuts with the holes at the next
// update.
TEST_F(VentHoles, EditedOffsetMovesTheCutsAtTheUpdate) {
    auto b = Placed(420);
    b->SetToggleEqualSpacing(false);
    b->SetNumVents(2);
    Edit(b->GetVentSpacing(), "100");
    Edit(b->GetOnPathStartOffset()->GetExpression(), "50");
    FEATURE_RECORD* record = Commit(*b);
    ASSERT_NE(record, nullptr);
    EXPECT_NEAR(CentreX(), CentreXWithHolesAt({50, 150}), 1e-6);
    Edit(Parms(record)->GetOnPathStartOffset(), "80");
    ASSERT_EQ(UPDATE_do_update(), 0);
    const std::vector<double> xs = OriginsX(Parms(record));
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_NEAR(xs[0], 80, 1e-6);
    EXPECT_NEAR(xs[1], 180, 1e-6);
    EXPECT_NEAR(Volume(), volume0 - 2 * kVentHoleCut, 1e-6 * volume0);
    EXPECT_NEAR(CentreX(), CentreXWithHolesAt(xs), 1e-6);
}

// A spacing edited so that fewer holes fit: the update re-places the cuts of
// the holes there are, leaves the others where they were and warns on the
// record that the count differs.
TEST_F(VentHoles, UpdateWarnsWhenTheHolesNoLongerMatchTheCuts) {
    auto b = Placed(420);
    b->SetToggleEqualSpacing(false);
    b->SetNumVents(10);
    Edit(b->GetVentSpacing(), "100");
    Edit(b->GetOnPathStartOffset()->GetExpression(), "50");
    FEATURE_RECORD* record = Commit(*b);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(Extrudes(Parms(record)).size(), 4u);
    Edit(Parms(record)->GetVentSpacing(), "200");
    ASSERT_EQ(UPDATE_do_update(), 0);
    const std::vector<double> xs = OriginsX(Parms(record));
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_NEAR(xs[1], 250, 1e-6);
    EXPECT_EQ(Extrudes(Parms(record)).size(), 4u);
    int warnings = 0;
    for (const Vemo::Diagnostic::Entry& d : Vemo::Diagnostic::AskDiagnostics(OM_ask_object_tag(record)))
        if (d.type == Vemo::Diagnostic::TYPE_WARNING && d.text.find("place 2 holes but have 4 cuts") != std::string::npos)
            ++warnings;
    EXPECT_GE(warnings, 1);
}

// Five holes down to three: the first two extrusions go and the last three
// serve the holes in their order; back up to five: the three are kept and
// two new ones cut, every hole cutting its own area.
TEST_F(VentHoles, FewerHolesKeepTheLastExtrusionsMoreAddNewOnes) {
    auto b = Placed(400);
    b->SetToggleEqualSpacing(true);
    b->SetToggleSymmetricOffset(true);
    b->SetNumVents(5);
    FEATURE_RECORD* record = Commit(*b);
    ASSERT_NE(record, nullptr);
    const std::vector<tag_t> five = Extrudes(Parms(record));
    ASSERT_EQ(five.size(), 5u);

    auto down = NewBuilder(record);
    down->SetNumVents(3);
    ASSERT_EQ(Commit(*down), record);
    ASSERT_EQ(UPDATE_do_update(), 0);
    const std::vector<tag_t> three = Extrudes(Parms(record));
    EXPECT_EQ(three, (std::vector<tag_t>{five[2], five[3], five[4]}));
    for (int i = 0; i < 2; ++i) EXPECT_EQ(FREC_ask_frec_of_object(five[i]), nullptr) << i;
    EXPECT_NEAR(Volume(), volume0 - 3 * kVentHoleCut, 1e-6 * volume0);
    // The kept extrusions cut where the three holes now are.
    EXPECT_NEAR(CentreX(), CentreXWithHolesAt(OriginsX(Parms(record))), 1e-6);

    auto up = NewBuilder(record);
    up->SetNumVents(5);
    ASSERT_EQ(Commit(*up), record);
    ASSERT_EQ(UPDATE_do_update(), 0);
    const std::vector<tag_t> again = Extrudes(Parms(record));
    ASSERT_EQ(again.size(), 5u);
    EXPECT_EQ(std::vector<tag_t>(again.begin(), again.begin() + 3), three);
    EXPECT_NEAR(Volume(), volume0 - 5 * kVentHoleCut, 1e-6 * volume0);
    std::vector<double> xs = OriginsX(Parms(record));
    const double want[5] = {40, 120, 200, 280, 360};
    ASSERT_EQ(xs.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(xs[i], want[i], 1e-6) << i;
    EXPECT_NEAR(CentreX(), CentreXWithHolesAt(xs), 1e-6);
}

// Another library sketch in the sketch block replaces the slave sketch: the
// old copy is deleted and a copy of the new one cuts the holes.
TEST_F(VentHoles, AnotherSketchReplacesTheSlaveSketch) {
    auto b = Placed(400);
    b->SetToggleEqualSpacing(true);
    b->SetToggleSymmetricOffset(true);
    b->SetNumVents(2);
    FEATURE_RECORD* record = Commit(*b);
    ASSERT_NE(record, nullptr);
    const tag_t old = Parms(record)->GetSlaveSketch();
    const tag_t square = Library("CIRCULAR", 30, 30);
    auto edit = NewBuilder(record);
    edit->GetSketchBlock()->SetSketchTag(square);
    edit->GetSketchBlock()->SetExpressions();
    ASSERT_EQ(Commit(*edit), record);
    UPDATE_do_update();
    const tag_t now = Parms(record)->GetSlaveSketch();
    EXPECT_NE(now, old);
    EXPECT_EQ(FREC_ask_frec_of_object(old), nullptr);
    EXPECT_NE(FREC_ask_frec_of_object(now), SKETCH_ask_feature(square));
    const std::vector<FEATURE_RECORD*> slaves = FREC_ask_slave_features(record);
    ASSERT_FALSE(slaves.empty());
    EXPECT_EQ(slaves.front(), FREC_ask_frec_of_object(now));
    EXPECT_NEAR(Volume(), volume0 - 2 * 30.0 * 30.0 * 10.0, 1e-6 * volume0);
}

// Every top face of each hole carries six attributes; the "%f,%f,%f" ones
// give back the hole's stored frame.
TEST_F(VentHoles, HoleFacesCarryTheirFrameTypeSizeAndParameters) {
    auto b = Placed(400);
    b->SetToggleEqualSpacing(true);
    b->SetToggleSymmetricOffset(true);
    b->SetNumVents(3);
    Edit(b->GetAngularDim(), "30");
    FEATURE_RECORD* record = Commit(*b);
    ASSERT_NE(record, nullptr);
    const SteelVentHoles* p = Parms(record);
    ASSERT_EQ(p->GetNumVentOrigins(), 3);
    char* type = PMAN_ask_string("PMAN_Ship_Feature_Identifier_Ventilation_Hole");
    const std::string ventType = type ? type : "";
    SM_free(type);
    for (int i = 0; i < 3; ++i) {
        Vemo::Math::Point3 o;
        Vemo::Math::Vector3 x, y;
        p->GetVentOrigin(i, o);
        p->GetVentXVec(i, x);
        p->GetVentYVec(i, y);
        const std::vector<tag_t> faces = FREC_ask_top_faces(FREC_ask_frec_of_object(p->GetSlaveExtrude(i)));
        ASSERT_FALSE(faces.empty()) << i;
        for (tag_t f : faces) {
            struct Triple {
                const char* title;
                double want[3];
            } triples[] = {{"VUZ_INSERTPOINT", {o.x, o.y, o.z}},
                           {"VUZ_INSERTXAXIS", {x.x, x.y, x.z}},
                           {"VUZ_INSERTYAXIS", {y.x, y.y, y.z}}};
            for (const Triple& t : triples) {
                double got[3] = {0, 0, 0};
                ASSERT_EQ(std::sscanf(PlateFx::HostString(f, t.title).c_str(), "%lf,%lf,%lf", &got[0], &got[1],
                                      &got[2]),
                          3)
                    << t.title;
                for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], t.want[k], 1e-6) << t.title;
            }
            EXPECT_EQ(PlateFx::HostString(f, "VUZ_TYPE"), ventType);
            EXPECT_EQ(PlateFx::HostString(f, "VUZ_SIZE"), "RECTANGULAR");
            EXPECT_NE(PlateFx::HostString(f, "VUZ_PARAMETER").find("WIDTH (L)"), std::string::npos);
        }
    }
    // The X axis is the reverse of the guide turned 30 degrees about the face
    // normal.
    Vemo::Math::Vector3 x;
    p->GetVentXVec(0, x);
    EXPECT_NEAR(std::fabs(x.x), std::cos(30 * M_PI / 180), 1e-9);
}

// The expressions reported with the distribution: 2, 4 or 5.
TEST_F(VentHoles, ExpressionsFollowTheDistribution) {
    struct Case {
        bool equal, symmetric;
        std::vector<std::string> names;
    } cases[] = {
        {true, true, {"Section Guide Offset", "Angle"}},
        {true, false, {"Section Guide Offset", "Angle", "Start Offset", "End Offset"}},
        {false, false, {"Section Guide Offset", "Angle", "Start Offset", "End Offset", "Vent Spacing"}},
    };
    auto b = Placed(400);
    b->SetToggleEqualSpacing(true);
    b->SetToggleSymmetricOffset(true);
    b->SetNumVents(1);
    FEATURE_RECORD* record = Commit(*b);
    ASSERT_NE(record, nullptr);
    for (const Case& c : cases) {
        Parms(record)->SetEqualSpacing(c.equal);
        Parms(record)->SetSymmetricOffset(c.symmetric);
        EXP_expression** exps = nullptr;
        TEXT_p_t* names = nullptr;
        int count = 0;
        ASSERT_EQ(FMI_invoke_ask_exps(record, &exps, &names, &count), 0);
        std::vector<std::string> got;
        for (int i = 0; i < count; ++i) {
            got.push_back(TEXT_ask_utf8(names[i]));
            EXPECT_NE(exps[i], nullptr);
            TEXT_free(names[i]);
        }
        SM_free(names);
        SM_free(exps);
        EXPECT_EQ(got, c.names);
    }
}

// A spacing that is not positive where one is used: 3685403, nothing made;
// the preview shows a marker and a triad per hole, erased at commit.
TEST_F(VentHoles, BadSpacingRaisesAndThePreviewIsErasedAtCommit) {
    auto bad = Placed(420);
    bad->SetToggleEqualSpacing(false);
    bad->SetNumVents(3);
    FEATURE_RECORD* none = nullptr;
    EXPECT_EQ(bad->commit_feature(&none), 3685403);
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(SteelFx::RecordsOfClass(Vemo::Ship::SteelVentHolesClassId).empty());
    EXPECT_NEAR(Volume(), volume0, 1e-9 * volume0);
    EXPECT_EQ(PlateFx::CodeOf([&] {
                  int count = 0;
                  int* bodies = nullptr;
                  bad->PreviewBody(&count, &bodies, nullptr, nullptr, nullptr, nullptr);
              }),
              3685403);

    auto b = Placed(400);
    b->SetToggleEqualSpacing(true);
    b->SetToggleSymmetricOffset(true);
    b->SetNumVents(4);
    int count = 0;
    int* bodies = nullptr;
    double angle = -1, origin[3], x[3], y[3];
    EXPECT_EQ(b->PreviewBody(&count, &bodies, &angle, origin, x, y), 4);
    EXPECT_EQ(angle, 0);
    EXPECT_NEAR(origin[0], 50, 1e-6);
    EXPECT_EQ(DSS_TEMP_ask_markers().size(), 4u);
    ASSERT_EQ(DSS_TEMP_ask_triads().size(), 4u);
    EXPECT_EQ(DSS_TEMP_ask_triads()[0].labels[2], "Z");
    EXPECT_EQ(DSS_TEMP_ask_triads()[0].scale, 0.5);
    EXPECT_GT(count, 0);
    for (int i = 0; i < count; ++i) {
        tag_t body = static_cast<tag_t>(bodies[i]);
        if (tag_t object = TOPOL_ask_object_of_kernel(body)) UPDATE_log_object_to_delete(object);
        QG_ENTITY_delete(1, &body);
    }
    SM_free(bodies);
    ASSERT_NE(Commit(*b), nullptr);
    EXPECT_TRUE(DSS_TEMP_ask_markers().empty());
    EXPECT_TRUE(DSS_TEMP_ask_triads().empty());
}

// Holes spread so close that their 40 wide cuts overlap, or touch, would cut
// one slot: the row is refused with its code and the plate keeps its
// volume. Holes that fit each cut their own area, also in the reopened part.
TEST_F(VentHoles, HolesThatWouldOverlapAreRefused) {
    const struct {
        const char* what;
        int count;
        bool fits;
    } cases[] = {{"8 holes, 50 apart", 8, true}, {"10 holes touching", 10, false}, {"12 holes overlapping", 12, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PART_close_all();
        SetUp();
        auto b = Placed(400);
        b->SetToggleEqualSpacing(true);
        b->SetToggleSymmetricOffset(true);
        b->SetNumVents(c.count);
        FEATURE_RECORD* record = nullptr;
        const int code = b->commit_feature(&record);
        const double removed = c.fits ? kVentHoleCut * c.count : 0.0;
        EXPECT_EQ(code, c.fits ? 0 : 3686745) << ERROR_decode(code);
        EXPECT_EQ(record != nullptr, c.fits);
        EXPECT_EQ(SteelFx::RecordsOfClass(Vemo::Ship::SteelVentHolesClassId).size(), c.fits ? 1u : 0u);
        EXPECT_NEAR(Volume(), volume0 - removed, 1e-6 * volume0);
        if (!c.fits) {
            EXPECT_EQ(PlateFx::CodeOf([&] {
                          int count = 0;
                          int* bodies = nullptr;
                          b->PreviewBody(&count, &bodies, nullptr, nullptr, nullptr, nullptr);
                      }),
                      3686745);
        }
        b.reset();
        EXPECT_NEAR(ReopenedVolume(), volume0 - removed, 1e-6 * volume0);
    }
}

// A row that places no hole would make a vent-holes feature that cuts
// nothing: a start beyond the guide's end, or a guide on the top of the
// neighbouring plate (x 1000..2000), beside the placement face. It is
// refused with the code of its reason, at preview and at commit, and the
// plates keep their volume.
TEST_F(VentHoles, ARowThatPlacesNoHoleIsRefusedWithItsReason) {
    const tag_t neighbour = PlateFx::MakeBody(
        [] { return PlateFx::PolygonPrism({{1000, 0}, {2000, 0}, {2000, 10}, {1000, 10}}, 200); }, true);
    const double neighbour0 = PlateFx::VolumeMm3(SOLID_ask_kernel_body(neighbour));
    const struct {
        const char* what;
        bool equal;
        const char* start;
        double guideFrom;
        int code;
    } cases[] = {{"given spacing, start at 500 on a guide of 420", false, "500", 0, 3686749},
                 {"equal spacing, start at 500 on a guide of 420", true, "500", 0, 3686749},
                 {"guide on the neighbouring plate", false, "0", 1200, 3686753},
                 {"guide on the neighbouring plate, equal spacing", true, "0", 1200, 3686753}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = Placed(420, c.guideFrom);
        b->SetToggleEqualSpacing(c.equal);
        b->SetToggleSymmetricOffset(false);
        b->SetNumVents(1);
        Edit(b->GetVentSpacing(), "100");
        Edit(b->GetOnPathStartOffset()->GetExpression(), c.start);
        EXPECT_EQ(PlateFx::CodeOf([&] {
                      int count = 0;
                      int* bodies = nullptr;
                      b->PreviewBody(&count, &bodies, nullptr, nullptr, nullptr, nullptr);
                  }),
                  c.code);
        FEATURE_RECORD* record = nullptr;
        EXPECT_EQ(b->commit_feature(&record), c.code);
        EXPECT_NEAR(PlateFx::VolumeMm3(SOLID_ask_kernel_body(neighbour)), neighbour0, 1e-9 * neighbour0);
        EXPECT_EQ(record, nullptr);
        EXPECT_TRUE(SteelFx::RecordsOfClass(Vemo::Ship::SteelVentHolesClassId).empty());
        EXPECT_NEAR(Volume(), volume0, 1e-9 * volume0);
    }
}

// Vent holes edited onto the top of another plate (500 above, half as
// long): their cuts still subtract from the first plate, so the edit would
// leave both plates whole while the feature counts as made. It is refused
// at preview and at commit; the holes keep cutting the first plate, also
// after an update and in the reopened part.
TEST_F(VentHoles, AnEditOntoAnotherBodysFaceIsRefused) {
    const tag_t other = PlateFx::MakeBody([] { return PlateFx::FlatPlate(500, 200, 10, 500); }, true);
    const double other0 = PlateFx::VolumeMm3(SOLID_ask_kernel_body(other));
    auto b = Placed(400);
    b->SetToggleEqualSpacing(true);
    b->SetToggleSymmetricOffset(true);
    b->SetNumVents(4);
    FEATURE_RECORD* record = Commit(*b);
    ASSERT_NE(record, nullptr);
    b.reset();
    const double cut = volume0 - 4 * kVentHoleCut;
    ASSERT_NEAR(Volume(), cut, 1e-6 * volume0);

    auto edit = NewBuilder(record);
    edit->GetSelectTargetFace()->Clear();
    edit->GetSelectTargetFace()->Add(PlateFx::FaceFacing(other, 0, 0, 1));
    EXPECT_EQ(PlateFx::CodeOf([&] {
                  int count = 0;
                  int* bodies = nullptr;
                  edit->PreviewBody(&count, &bodies, nullptr, nullptr, nullptr, nullptr);
              }),
              3686754);
    EXPECT_EQ(PlateFx::CodeOf([&] {
                  FEATURE_RECORD* edited = nullptr;
                  edit->commit_feature(&edited);
              }),
              3686754);
    edit.reset();
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(Parms(record)->TargetFaces(), std::vector<tag_t>{top});
    const std::vector<double> xs = OriginsX(Parms(record));
    ASSERT_EQ(xs.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(xs[i], 50 + 100 * i, 1e-6) << i;
    EXPECT_NEAR(Volume(), cut, 1e-6 * volume0);
    EXPECT_NEAR(CentreX(), CentreXWithHolesAt(xs), 1e-6);
    EXPECT_NEAR(PlateFx::VolumeMm3(SOLID_ask_kernel_body(other)), other0, 1e-9 * other0);
    EXPECT_NEAR(ReopenedVolume(), cut, 1e-6 * volume0) << "the first plate, the largest";
}

// A journal giving a negative number of holes is told what is wrong.
TEST_F(VentHoles, ANegativeNumberOfHolesIsRefusedWithItsReason) {
    const Vemo::Journal::ReplayResult result = Vemo::Journal::ReplayText(
        "$b = Features.ShipCollection(@work).CreateSteelVentHolesBuilder(steelVentHoles=null)\n"
        "$b.NumVents = -3\n",
        "vents.jou");
    EXPECT_EQ(result.line, 2);
    EXPECT_NE(result.code, 0);
    EXPECT_NE(result.message.find("The number of vent holes cannot be negative: -3 was given."), std::string::npos)
        << result.message;
}

// The callbacks are registered once, whatever calls the registration again.
TEST_F(VentHoles, InitMethodRegistersOnce) {
    const int c = Vemo::Ship::SteelVentHolesClassId;
    void* before = FMI_ask_entry(c, "create_body");
    ASSERT_NE(before, nullptr);
    SteelVentHoles_init_method();
    EXPECT_EQ(FMI_ask_entry(c, "create_body"), before);
    for (const char* name : {"ask_rm_children", "ask_parents", "ask_name", "process_delete_links", "delete",
                             "post_update", "ask_exps"})
        EXPECT_NE(FMI_ask_entry(c, name), nullptr) << name;
}

// The newer parameters: the face list appends at its count and raises
// beyond it; trims of edges are stored as their references and read back as
// the edges; two slaves answer no sketch and no attributes are written; a
// builder whose face is no live face raises 3685060 and makes nothing.
TEST_F(VentHoles, NewerParametersListsTrimsSlavesAndDeadFaces) {
    // The builder's section sub-builder reads the ship's registration workbook.
    Vemo::PART_part* work = CONTEXT_ask_work_part();
    const std::string library = ::testing::TempDir() + "venthole_library";
    std::filesystem::create_directories(library);
    SteelFx::WritePillarLibrary(library);
    CONTEXT_set_work_part(work);
    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(CM_create_frec(cm, Vemo::Ship::VentilationHoles2ParmsClassId, &record), 0);
    auto* p = static_cast<Vemo::Ship::VentilationHoles2Parms*>(record->GetParms());
    EXPECT_EQ(p->GetName().str(), "VentilationHoles");
    p->SetTargetFace(0, top);
    EXPECT_EQ(p->GetTargetFaceCount(), 1);
    EXPECT_EQ(p->GetTargetFace(0), top);
    EXPECT_NE(PlateFx::CodeOf([&] { p->SetTargetFace(2, top); }), 0);
    EXPECT_NE(PlateFx::CodeOf([&] { p->GetTargetFace(1); }), 0);
    EXPECT_EQ(p->GetTargetFaceCount(), 1);

    const tag_t edge = PlateFx::EdgeBetween(plate, {1, 0, 0}, {0, 0, 1});
    ASSERT_NE(edge, NULL_TAG);
    p->SetStartTrim(edge);
    EXPECT_NE(p->GetStartTrimRef(), edge);
    EXPECT_EQ(p->GetStartTrim(), edge);
    p->SetEndTrim(NULL_TAG);
    EXPECT_EQ(p->GetEndTrim(), NULL_TAG);

    Vemo::Math::Point3 o{1, 2, 3};
    p->SetVentOrigin(0, o);
    EXPECT_EQ(p->GetNumVentOrigins(), 1);
    EXPECT_NE(PlateFx::CodeOf([&] { p->SetVentOrigin(2, o); }), 0);

    // Two slaves: no slave sketch, nothing written on the extrusion's faces.
    FEATURE_RECORD* cut = SteelFx::SquareCut(plate, 500, 100);
    FREC_add_slave_feature(record, SKETCH_ask_feature(hole), false);
    FREC_add_slave_feature(record, cut, false);
    p->SetSlaveExtrude(0, OM_ask_object_tag(cut));
    EXPECT_EQ(p->GetSlaveSketch(), NULL_TAG);
    p->AssignAttributes(record);
    for (tag_t f : FREC_ask_top_faces(cut)) EXPECT_EQ(PlateFx::HostString(f, "VUZ_INSERTPOINT"), "<none>");

    auto* b = Vemo::ShipJA::VentilationHoles2BuilderFactory::Create(cm, nullptr);
    SteelFx::BuilderPtr<Vemo::ShipJA::VentilationHoles2Builder> owned(b);
    const tag_t dead[1] = {NULL_TAG};
    const auto before = SteelFx::RecordsOfClass(Vemo::Ship::VentilationHoles2ParmsClassId);
    EXPECT_EQ(PlateFx::CodeOf([&] { b->CreateOneFrec(1, dead); }), 3685060);
    EXPECT_EQ(SteelFx::RecordsOfClass(Vemo::Ship::VentilationHoles2ParmsClassId), before);
    int count = -1;
    int* bodies = reinterpret_cast<int*>(1);
    b->PreviewBody(&count, &bodies);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(bodies, nullptr);
    owned.reset();
    SteelFx::ForgetEndCutLibrary();
}

// The older generation's vent holes: the instance holding the faces, the
// guide and the distribution, its expressions given as objects.
const char* const kVentHolesRules = R"(class orvo_ship_vent_holes_04
parameter cutType = 1
parameter faces = {}
parameter curves = {}
parameter sectionStartPoint = point(0.0, 0.0, 0.0)
parameter bound1FromUI = {}
parameter bound2FromUI = {}
parameter switchCurveSegment = false
parameter equalSpacing = false
parameter count = 1
parameter guide_offset
parameter cutout_spacing
parameter cutout_angle
parameter Start_Offset
parameter End_Offset
parameter cutout_width
parameter cutout_height
end
)";

class VentHolesConversion : public VentHoles {
protected:
    void SetUp() override {
        m_rules = std::make_unique<RuleFx::RuleFolder>(
            std::string("vent_holes_rules_") + ::testing::UnitTest::GetInstance()->current_test_info()->name(),
            kVentHolesRules);
        VentHoles::SetUp();
    }
    void TearDown() override {
        VentHoles::TearDown();
        m_rules.reset();
    }
    std::string Exp(const char* name, const char* formula) {
        return RuleFx::Pointer(OM_ask_object_tag(EXP_create_exp(PartTag(), name, formula, "mm")));
    }
    std::unique_ptr<RuleFx::RuleFolder> m_rules;
};

// An old row of two rectangular holes, equally spaced from 20 to 30 before
// the end of a guide 400 long, 20 beside it and 50 wide by the rule:
// converted, the rule's two extrusions take the copy of the library
// rectangle (50 x 20) at 20 and 370, the other slave is gone, the copy
// takes the rule's width, the distribution its flags and expressions, and
// there are no trims even though the rule had a bound.
TEST_F(VentHolesConversion, TakesOverTheExtrusionsAndTheRulesDistribution) {
    const double a[3] = {0, 100, 10}, e[3] = {400, 100, 10};
    const tag_t guide = CURVE_create_line(a, e);
    const tag_t bound = PlateFx::EdgeBetween(plate, {1, 0, 0}, {0, 0, 1});
    ASSERT_EQ(RuleFx::CreateChildRule(PartTag(), "root:", "vh", "orvo_ship_vent_holes_04",
                                      {{"cutType", "2"},
                                       {"faces", "{" + RuleFx::Pointer(top) + "}"},
                                       {"curves", "{" + RuleFx::Pointer(guide) + "}"},
                                       {"sectionStartPoint", "point(0.0, 100.0, 10.0)"},
                                       {"bound1FromUI", "{" + RuleFx::Pointer(bound) + "}"},
                                       {"equalSpacing", "true"},
                                       {"count", "2"},
                                       {"guide_offset", Exp("vh_go", "20")},
                                       {"cutout_angle", Exp("vh_a", "0")},
                                       {"Start_Offset", Exp("vh_so", "20")},
                                       {"End_Offset", Exp("vh_eo", "30")},
                                       {"cutout_width", Exp("vh_w", "50")}}),
              0);
    FEATURE_RECORD* record =
        ZR_create_feature(cm, KBL_ask_part_from_name_chain(IM_ask_instance_manager(PartTag()), "root:vh:"));
    ASSERT_NE(record, nullptr);
    // The rule's two cuts, small squares off the holes' path.
    FEATURE_RECORD* first = PlateFx::ExtrudedCut(plate, {{290, 10}, {310, 10}, {310, 30}, {290, 30}}, "-10", "20");
    FEATURE_RECORD* second = PlateFx::ExtrudedCut(plate, {{690, 10}, {710, 10}, {710, 30}, {690, 30}}, "-10", "20");
    FEATURE_RECORD* leftover = SKETCH_ask_feature(SteelFx::RectangleSketch(cm, 10, 10));
    for (FEATURE_RECORD* slave : {first, leftover, second}) FREC_add_slave_feature(record, slave, true);
    const tag_t leftoverTag = OM_ask_object_tag(leftover);
    // Converted as the user converts a part: the model rolled forward again
    // and every feature updated afterwards.
    int found = 0, converted = 0;
    Vemo::Ship::ConvertFeatures(PartTag(), &found, &converted);
    ASSERT_EQ(found, 1);
    ASSERT_EQ(converted, 1);

    auto* p = dynamic_cast<SteelVentHoles*>(record->GetParms());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Extrudes(p), (std::vector<tag_t>{OM_ask_object_tag(first), OM_ask_object_tag(second)}));
    EXPECT_EQ(TAG_ask_pointer_of_tag(leftoverTag), nullptr);
    EXPECT_EQ(p->GetStartTrim(), NULL_TAG);
    EXPECT_EQ(p->GetEndTrim(), NULL_TAG);
    EXPECT_EQ(p->GetNumVents(), 2);
    EXPECT_TRUE(p->GetEqualSpacing());
    EXPECT_FALSE(p->GetSymmetricOffset());
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(p->GetGuideOffset()), 20);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(p->GetVentSpacing()), 0) << "a new spacing of 0";
    const tag_t copy = SKETCH_ask_sketch_of_feature(p->GetSlaveSketch());
    ASSERT_NE(copy, NULL_TAG);
    EXPECT_NE(copy, hole);
    for (EXP_expression* x : SKET_ask_exps_of_sketch(copy))
        if (Vemo::ExpZr::ExtractComment(x).str() == "WIDTH (L)") {
            EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(x), 50);
        }

    UPDATE_log_object_to_update(OM_ask_object_tag(record));
    ASSERT_EQ(UPDATE_do_update(), 0);
    const std::vector<double> xs = OriginsX(p);
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_NEAR(xs[0], 20, 1e-6);
    EXPECT_NEAR(xs[1], 370, 1e-6);
    // Each rule extrusion's section now holds the 50 x 20 rectangle about
    // its hole, 20 beside the guide.
    const std::vector<tag_t> extrudes = Extrudes(p);
    for (std::size_t i = 0; i < extrudes.size(); ++i) {
        const tag_t section = EXTRUDE_ask_section(EXTRUDE_ask_parms(FREC_ask_frec_of_object(extrudes[i])));
        double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
        for (tag_t m : SC_section_ask_all_members(section)) {
            double range[2], at[3];
            CURVE_ask_interval(m, range);
            for (double t : range) {
                QG_CURVE_eval(CURVE_ask_kernel_curve(m), t, 0, at);
                for (int k = 0; k < 3; ++k) {
                    lo[k] = std::min(lo[k], at[k] * 1000);
                    hi[k] = std::max(hi[k], at[k] * 1000);
                }
            }
        }
        EXPECT_NEAR(hi[0] - lo[0], 50, 1e-6) << i;
        EXPECT_NEAR(hi[1] - lo[1], 20, 1e-6) << i;
        EXPECT_NEAR((hi[0] + lo[0]) / 2, xs[i], 1e-6) << i;
        EXPECT_NEAR(std::fabs((hi[1] + lo[1]) / 2 - 100), 20, 1e-6) << i;
    }
    // The rule's extrusions now cut the two holes out of the plate, and the
    // plate rebuilt from its own feature keeps them, in the reopened part too.
    // The first hole (x -5..45) runs 5 over the plate's edge.
    const double removed = (45.0 + 50.0) * 20.0 * 10.0;
    EXPECT_NEAR(Volume(), volume0 - removed, 1e-6 * volume0);
    UPDATE_log_object_to_update(OM_ask_object_tag(PlateFx::RecordOfBody(plate)));
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_NEAR(Volume(), volume0 - removed, 1e-6 * volume0);
    EXPECT_NEAR(ReopenedVolume(), volume0 - removed, 1e-6 * volume0);
}

// The newer ventilation holes made by their builder from the library's
// 300 x 200 "RECTANGULAR" cutout section: two holes equally spaced and
// centred along a guide 1000 long at y = 500 on the top of a plate 1000 x
// 1000 x 10, 20 beside it; the plate in the work part or in a component of
// it.
class VentHoles2Creation : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        dir = std::filesystem::temp_directory_path() /
              ("venthole2_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        SteelFx::WriteEndCutLibrary(dir.string());
        PlateFx::NewPart((dir / "ship.prt").string());
    }
    void TearDown() override {
        PART_close_all();
        SteelFx::ForgetEndCutLibrary();
        std::filesystem::remove_all(dir);
    }
    static tag_t Plate() { return PlateFx::MakeBody([] { return PlateFx::FlatPlate(1000, 1000, 10); }, true); }
    // Commits the builder on the face (of the plate body `plate`, as the
    // work part sees them); answers what the commit made.
    FEATURE_RECORD* Make(tag_t face, tag_t plate) {
        auto b = Ready(face, plate, "RECTANGULAR");
        FEATURE_RECORD* made = nullptr;
        const int code = b->commit_feature(&made);
        EXPECT_EQ(code, 0) << ERROR_decode(code);
        return made;
    }
    // The builder on the face, the library section of the name chosen (none
    // for no name).
    static SteelFx::BuilderPtr<Vemo::ShipJA::VentilationHoles2Builder> Ready(tag_t face, tag_t plate,
                                                                              const char* section) {
        Vemo::CM_part* work = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
        SteelFx::BuilderPtr<Vemo::ShipJA::VentilationHoles2Builder> b(
            Vemo::ShipJA::VentilationHoles2BuilderFactory::Create(work, nullptr));
        b->GetSelectTargetFace()->Add(face);
        const double a[3] = {0, 500, 10}, e[3] = {1000, 500, 10};
        SC_section_add_element(OM_ask_object_tag(b->GetSectionGuide()), {CURVE_create_line(a, e)});
        EXP_edit_exp(NULL_TAG, b->GetGuideOffset(), "20");
        b->SetEnumSpacing(JA_VENTILATION_HOLES2_BUILDER_ArraySpacing_EvenDistribution);
        b->SetToggleSymmetricOffsets(true);
        b->SetIntNumVents(2);
        b->GetSketchBlock()->SetContextEntity(plate);
        if (section) b->GetSketchBlock()->SetSectionType(b->GetSketchBlock()->FindSectionType(UString(section)));
        return b;
    }
    // The record's holes: at 250 and 750, 20 beside the guide, each with one
    // extrusion whose top faces carry the hole's frame; the spreadsheet
    // feature its only slave.
    static void ExpectHoles(FEATURE_RECORD* record) {
        auto* p = static_cast<Vemo::Ship::VentilationHoles2Parms*>(record->GetParms());
        ASSERT_EQ(p->GetNumVentOrigins(), 2);
        ASSERT_EQ(p->GetSlaveExtrudeCount(), 2);
        const std::vector<FEATURE_RECORD*> slaves = FREC_ask_slave_features(record);
        ASSERT_EQ(slaves.size(), 1u);
        EXPECT_TRUE(Vemo::OM::IsSubClass(slaves[0]->GetParms()->GetClassId(),
                                         Vemo::Ship::SteelFeatureSpreadsheetParmsClassId));
        for (int i = 0; i < 2; ++i) {
            Vemo::Math::Point3 o;
            p->GetVentOrigin(i, o);
            EXPECT_NEAR(o.x, 250 + 500 * i, 1e-6) << i;
            EXPECT_NEAR(std::fabs(o.y - 500), 20, 1e-6) << i;
            const std::vector<tag_t> faces = FREC_ask_top_faces(FREC_ask_frec_of_object(p->GetSlaveExtrude(i)));
            ASSERT_FALSE(faces.empty()) << i;
            for (tag_t f : faces) {
                double got[3] = {0, 0, 0};
                ASSERT_EQ(std::sscanf(PlateFx::HostString(f, "VUZ_INSERTPOINT").c_str(), "%lf,%lf,%lf", &got[0],
                                      &got[1], &got[2]),
                          3);
                EXPECT_NEAR(got[0], o.x, 1e-6);
                EXPECT_NEAR(got[1], o.y, 1e-6);
                Vemo::Math::Vector3 x;
                p->GetVentXVec(i, x);
                ASSERT_EQ(std::sscanf(PlateFx::HostString(f, "VUZ_INSERTXAXIS").c_str(), "%lf,%lf,%lf", &got[0],
                                      &got[1], &got[2]),
                          3);
                EXPECT_NEAR(got[0], x.x, 1e-6);
                EXPECT_NEAR(std::fabs(got[0]), 1.0, 1e-6) << "along the guide";
            }
        }
    }
    static constexpr double kPlate = 1000.0 * 1000.0 * 10.0, kHole = 300.0 * 200.0 * 10.0, kHoles = 2 * kHole;
    std::filesystem::path dir;
};

// In the work part: one record there, its holes cut through the plate.
TEST_F(VentHoles2Creation, BuilderMakesTheHolesInTheWorkPart) {
    const tag_t plate = Plate();
    FEATURE_RECORD* made = Make(PlateFx::FaceFacing(plate, 0, 0, 1), plate);
    ASSERT_NE(made, nullptr);
    ExpectHoles(made);
    EXPECT_EQ(SteelFx::RecordsOfClass(Vemo::Ship::VentilationHoles2ParmsClassId).size(), 1u);
    EXPECT_NEAR(PlateFx::VolumeMm3(SOLID_ask_kernel_body(plate)), kPlate - kHoles, 1e-6 * kPlate);
}

// A hole section the library does not hold: nothing to cut with, the commit
// is refused and leaves no record, no spreadsheet feature and the plate
// whole.
TEST_F(VentHoles2Creation, NoHoleSectionIsRefusedAndLeavesNothing) {
    const tag_t plate = Plate();
    const auto records = SteelFx::RecordsOfClass(Vemo::Ship::VentilationHoles2ParmsClassId);
    const auto sheets = SteelFx::RecordsOfClass(Vemo::Ship::SteelFeatureSpreadsheetParmsClassId);
    auto b = Ready(PlateFx::FaceFacing(plate, 0, 0, 1), plate, "NO-SUCH-SECTION");
    EXPECT_EQ(PlateFx::CodeOf([&] {
                  FEATURE_RECORD* made = nullptr;
                  b->commit_feature(&made);
              }),
              3685261)
        << "the library's refusal";
    EXPECT_EQ(SteelFx::RecordsOfClass(Vemo::Ship::VentilationHoles2ParmsClassId), records);
    EXPECT_EQ(SteelFx::RecordsOfClass(Vemo::Ship::SteelFeatureSpreadsheetParmsClassId), sheets);
    EXPECT_NEAR(PlateFx::VolumeMm3(SOLID_ask_kernel_body(plate)), kPlate, 1e-6 * kPlate);
}

// A section whose library model holds a point feature but no sketch: the
// section is found and imported, yet brings nothing to cut with. The commit
// is refused with the library's missing-sketch code and leaves no record,
// no spreadsheet feature, nothing imported and the plate whole.
TEST_F(VentHoles2Creation, SectionWithoutASketchIsRefusedAndLeavesNothing) {
    {
        Vemo::PART_part* work = CONTEXT_ask_work_part();
        const std::string model = (dir / "rectangular.prt").string();
        std::filesystem::remove(model);
        Vemo::PART_part* lib = PART_create_part(model, PART_UNITS_METRIC);
        const double at[3] = {0, 0, 0};
        ASSERT_NE(PNTF_create(PART_ask_cm_part_of_part_p(lib), POINT_create(at)), nullptr);
        PART_save(lib);
        PART_close(lib);
        CONTEXT_set_work_part(work);
    }
    const tag_t plate = Plate();
    const auto records = SteelFx::RecordsOfClass(Vemo::Ship::VentilationHoles2ParmsClassId);
    const auto sheets = SteelFx::RecordsOfClass(Vemo::Ship::SteelFeatureSpreadsheetParmsClassId);
    const std::size_t all = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part())).size();
    auto b = Ready(PlateFx::FaceFacing(plate, 0, 0, 1), plate, "RECTANGULAR");
    EXPECT_EQ(PlateFx::CodeOf([&] {
                  FEATURE_RECORD* made = nullptr;
                  b->commit_feature(&made);
              }),
              3685059)
        << "the library's sketch is missing";
    EXPECT_EQ(SteelFx::RecordsOfClass(Vemo::Ship::VentilationHoles2ParmsClassId), records);
    EXPECT_EQ(SteelFx::RecordsOfClass(Vemo::Ship::SteelFeatureSpreadsheetParmsClassId), sheets);
    EXPECT_EQ(FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part())).size(), all);
    EXPECT_NEAR(PlateFx::VolumeMm3(SOLID_ask_kernel_body(plate)), kPlate, 1e-6 * kPlate);
}

// Rows whose 300 wide holes overlap, that place no hole from a start beyond
// the guide, or whose guide runs beside the plate (x 1200..2200, where a
// neighbouring plate would lie) are refused with their codes and leave no
// record, no spreadsheet feature and the plate whole; three holes fit and
// each cuts its own area, also in the reopened part.
TEST_F(VentHoles2Creation, RowsThatOverlapOrPlaceNoHoleAreRefused) {
    const struct {
        const char* what;
        int count;
        bool even;
        const char* start;
        double guideFrom;
        int code;
    } cases[] = {{"three holes, 333 apart", 3, true, "0", 0, 0},
                 {"four holes, 250 apart", 4, true, "0", 0, 3686745},
                 {"start at 1500 on a guide of 1000", 2, false, "1500", 0, 3686749},
                 {"guide beside the plate", 2, true, "0", 1200, 3686753}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const tag_t plate = Plate();
        auto b = Ready(PlateFx::FaceFacing(plate, 0, 0, 1), plate, "RECTANGULAR");
        const tag_t guide = OM_ask_object_tag(b->GetSectionGuide());
        SC_section_reset(guide);
        const double a[3] = {c.guideFrom, 500, 10}, e[3] = {c.guideFrom + 1000, 500, 10};
        SC_section_add_element(guide, {CURVE_create_line(a, e)});
        b->SetIntNumVents(c.count);
        if (!c.even) {
            b->SetEnumSpacing(JA_VENTILATION_HOLES2_BUILDER_ArraySpacing_CustomDefined);
            EXP_edit_exp(NULL_TAG, b->GetVentSpacing(), "400");
            EXP_edit_exp(NULL_TAG, b->StartOffsetDimension()->GetExpression(), c.start);
        }
        FEATURE_RECORD* made = nullptr;
        EXPECT_EQ(PlateFx::CodeOf([&] { b->commit_feature(&made); }), c.code);
        EXPECT_EQ(made != nullptr, c.code == 0);
        EXPECT_EQ(SteelFx::RecordsOfClass(Vemo::Ship::VentilationHoles2ParmsClassId).size(), c.code ? 0u : 1u);
        EXPECT_EQ(SteelFx::RecordsOfClass(Vemo::Ship::SteelFeatureSpreadsheetParmsClassId).size(), c.code ? 0u : 1u);
        const double removed = c.code ? 0.0 : c.count * kHole;
        EXPECT_NEAR(PlateFx::VolumeMm3(SOLID_ask_kernel_body(plate)), kPlate - removed, 1e-6 * kPlate);
        b.reset();
        EXPECT_NEAR(ReopenedLargestSolidMm3((dir / "ship.prt").string()), kPlate - removed, 1e-6 * kPlate);
    }
}

// A face of a component: the feature is made in the component's part
// through one copy of the builder made there, the component's plate is
// cut, the assembly holds no record of it and stays the work part.
TEST_F(VentHoles2Creation, FaceOfAComponentCommitsInItsPart) {
    Vemo::PART_part* assembly = CONTEXT_ask_work_part();
    const MarkFx::Component c =
        MarkFx::AddComponent((dir / "plate.prt").string(), "PLATE", "Plate", [] { return Plate(); });
    ASSERT_NE(c.occurrence, NULL_TAG);
    const std::vector<tag_t> occs = OCC_ask_occs_of_part_in_assy(assembly, c.part);
    ASSERT_EQ(occs.size(), 1u);
    const tag_t face = OCC_find_occurrence(occs[0], PlateFx::FaceFacing(c.body, 0, 0, 1));
    ASSERT_NE(face, NULL_TAG);
    FEATURE_RECORD* made = Make(face, c.occurrence);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(CONTEXT_ask_work_part(), assembly);
    EXPECT_EQ(PART_ask_part_of_object(OM_ask_object_tag(made)), c.part);
    EXPECT_TRUE(SteelFx::RecordsOfClass(Vemo::Ship::VentilationHoles2ParmsClassId).empty()) << "none in the assembly";
    CONTEXT_set_work_part(c.part);
    EXPECT_EQ(SteelFx::RecordsOfClass(Vemo::Ship::VentilationHoles2ParmsClassId).size(), 1u);
    ExpectHoles(made);
    EXPECT_NEAR(PlateFx::VolumeMm3(SOLID_ask_kernel_body(c.body)), kPlate - kHoles, 1e-6 * kPlate);
    CONTEXT_set_work_part(assembly);
}

}  // namespace
