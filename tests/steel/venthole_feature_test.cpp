// Steel vent holes on a 1000 x 200 x 10 plate of a millimetre part (x
// 0..1000, y 0..200, z 0..10) along a guide line on its top at y = 100 from
// x = 0, holes 20 beside it, with a 40 x 20 library rectangle as hole: the layout of the holes
// and what each cuts from the reopened part, the limits of the cuts, the
// pass they are placed on, edits of the number of holes and of the sketch,
// the attributes of the holes' faces, the expressions reported, bad input;
// and the newer ventilation holes' parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "ship/no/ind/ShipJA_SketchExpressionModifierBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelVentHolesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_VentilationHoles2Builder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelVentHoles_SchemaRegistrant.h"
#include "ship/no/ind/Ship_VentilationHoles2Parms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/steel/Ship_SteelVentHoles_method.h"
#include "steel_fixtures.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/object.h"
#include "vemo/body_topology.h"
#include "vemo/exp.h"
#include "vemo/extrude.h"
#include "vemo/kernel.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/modeling.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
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
    void Edit(EXP_expression* e, const std::string& rhs) { ASSERT_EQ(0, EXP_edit_exp(PartTag(), e, rhs.c_str())); }

    SteelFx::BuilderPtr<SteelVentHolesBuilder> NewBuilder(FEATURE_RECORD* edit = nullptr) {
        return SteelFx::BuilderPtr<SteelVentHolesBuilder>(SteelVentHolesBuilderFactory::Create(cm, edit));
    }
    // The builder on the top face along a guide of the length, the
    // rectangle chosen.
    SteelFx::BuilderPtr<SteelVentHolesBuilder> Placed(double length) {
        auto b = NewBuilder();
        b->GetSelectTargetFace()->Add(top);
        const double a[3] = {0, 100, 10}, e[3] = {length, 100, 10};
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
    double ReopenedVolume() {
        PART_save(CONTEXT_ask_work_part());
        PART_close_all();
        PART_part* part = PART_open(file.c_str());
        EXPECT_NE(part, nullptr);
        // The plate is the largest solid body of the part.
        double largest = -1;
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

}  // namespace
