// The plate builder: plates made from mould faces and datum planes bounded by
// offset planes, region keys and the filter of picked regions, the region
// preview as host bodies, validation codes, failed commits that leave
// nothing behind, and the copies each plate owns. Every commit runs with
// collaborative design off and on.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../platefx/plate_fixtures.h"
#include "../platefx/plate_sheets.h"
#include "ship/no/ind/ShipJA_PlateBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Context_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ModuleRoot_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/ja_features_ship_collection_jam.h"
#include "ship/no/ind/ja_features_ship_design_plate_builder_jam.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/commit_services.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/jam_list.h"
#include "vemo/journal.h"
#include "vemo/kernel.h"
#include "vemo/kernel_session_marks.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;
using ShipJA::PlateBuilder;

namespace {

double VolumeOf(FEATURE_RECORD* record) {
    tag_t kernel = FREC_ask_kernel_body(record);
    double volume = 0;
    QG_TOPOL_eval_mass_props(1, &kernel, 0.0, nullptr, &volume, nullptr, nullptr, nullptr, nullptr);
    return volume * 1e9;  // mm3
}

FEATURE_RECORD* RecordOf(tag_t tag) { return dynamic_cast<FEATURE_RECORD*>(OM::TAG_ask_pointer_of_tag(tag)); }
Ship::PlateParms* PlateOf(tag_t tag) {
    FEATURE_RECORD* r = RecordOf(tag);
    return r ? dynamic_cast<Ship::PlateParms*>(r->GetParms()) : nullptr;
}

bool HasPreviewMark(tag_t object) {
    Attr::UserAttribute a;
    return Attr::GetUserAttribute(object, "PLATE_PREVIEW_ENTITY", Attr::TYPE_STRING, &a) &&
           a.value.GetString().str() == "PLATE_PREVIEW_ENTITY";
}

// Collaborative design off (false) and on (true).
class PlateBuilderTest : public ::testing::TestWithParam<bool> {
public:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        CPD::ClearDesignElements();
        CPD::SetCollaborativeMode(GetParam());
        m_part = PlateFx::NewPart("plate_builder");
        if (auto* root = dynamic_cast<Ship::ModuleRoot*>(Part::AskShipModuleRoot()))
            if (Ship::Context* context = root->GetShipContext()) context->SetSystemName("HULL");
        m_sheet = PlateFx::SheetFace(0, 0, 1000, 500);
        // The plate covers x 100..900, y 50..450 once the planes at the
        // sheet's edges are offset inwards.
        m_planes = {PlateFx::DatumPlane(0, 0, 0, 1, 0, 0), PlateFx::DatumPlane(1000, 0, 0, 1, 0, 0),
                    PlateFx::DatumPlane(0, 0, 0, 0, 1, 0), PlateFx::DatumPlane(0, 500, 0, 0, -1, 0)};
        UPDATE_do_update();
    }
    void TearDown() override {
        CPD::SetCollaborativeMode(false);
        CPD::ClearDesignElements();
    }

    PlateBuilder* NewBuilder(FEATURE_RECORD* record = nullptr) {
        return ShipJA::PlateBuilderFactory::Create(PART_ask_cm_part_of_part_p(m_part), record);
    }
    static void Fill(SC_collector* collector, const std::vector<tag_t>& facesAndPlanes) {
        std::vector<tag_t> refs;
        for (tag_t t : facesAndPlanes) {
            double o[3], n[3];
            refs.push_back(DPLANE_ask(t, o, n) ? DATUM_create_fref(t) : FACEREF_create(t));
        }
        SC_add_references_rule(OM_ask_object_tag(collector), refs);
    }
    // One item per plane, offsets 100, -100, 50, 50 (the plate above).
    void AddPlaneBoundaries(PlateBuilder* b, int count = 4) {
        const char* offsets[] = {"100", "-100", "50", "50"};
        for (int j = 0; j < count; ++j) AddBoundary(b, m_planes[j], offsets[j]);
    }
    void AddBoundary(PlateBuilder* b, tag_t plane, const char* offset) {
        UICOMPJA_expression_collector_set* item = UICOMPJA_expression_collector_set_create(m_part);
        Fill(item->GetCollector(), {plane});
        EXP_edit_exp(OM_ask_object_tag(m_part), item->GetExpression(), offset);
        b->GetFacePlaneBoundary()->Append(OM_ask_object_tag(item));
    }
    void SetStock(PlateBuilder* b, const char* thickness) {
        EXP_edit_exp(OM_ask_object_tag(m_part), b->GetPlateStockBuilder()->GetThickness(), thickness);
        b->SetDistanceTolerance(0.01);
    }
    // A builder of the plate above: the sheet as mould face, the four
    // planes as boundaries, 10 thick.
    PlateBuilder* PanelBuilder() {
        PlateBuilder* b = NewBuilder();
        SetStock(b, "10");
        Fill(b->GetMoldFace(), {m_sheet});
        AddPlaneBoundaries(b);
        return b;
    }
    // The panel's plate, committed by a builder that is gone again.
    FEATURE_RECORD* CommittedPanel() {
        PlateBuilder* b = PanelBuilder();
        const int code = Commit(b);
        FEATURE_RECORD* plate = code == 0 && b->GetFeatObjectsCount() == 1 ? RecordOf(b->GetFeatObjects(0)) : nullptr;
        JAX_destroy_builder(b);
        EXPECT_NE(plate, nullptr) << "commit code " << code;
        return plate;
    }
    // Gives the builder editing a plate a new thickness, commits it and
    // updates; the builder goes.
    void CommitEditedThickness(PlateBuilder* edit, const char* thickness) {
        const tag_t plate = edit->get_frec()->ask_tag();
        EXP_edit_exp(OM_ask_object_tag(PART_ask_part_of_object(plate)), edit->GetPlateStockBuilder()->GetThickness(),
                     thickness);
        EXPECT_EQ(Commit(edit), 0);
        JAX_destroy_builder(edit);
        EXPECT_EQ(UPDATE_do_update(), 0);
    }
    // Commits the builder as a journal's commit does; the error code or 0.
    int Commit(PlateBuilder* b) {
        return PlateFx::CodeOf([b] { JAX_commit_builder(b); });
    }
    std::vector<FEATURE_RECORD*> Plates() const {
        std::vector<FEATURE_RECORD*> out;
        for (PART_part* p : PART_ask_loaded_parts())
            for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(p)))
                if (dynamic_cast<Ship::PlateParms*>(r->GetParms())) out.push_back(r);
        return out;
    }
    std::size_t ObjectCount() const { return OM::OM_ask_partition_objects(PART_ask_partition(m_part)).size(); }

    PART_part* m_part = nullptr;
    tag_t m_sheet = NULL_TAG;
    std::vector<tag_t> m_planes;
};

TEST_P(PlateBuilderTest, MouldFaceBoundedByFourPlanesMakesOnePlate) {
    PlateBuilder* b = PanelBuilder();
    ASSERT_EQ(b->validate_nothrow(), 0);
    ASSERT_EQ(Commit(b), 0);
    ASSERT_EQ(b->GetFeatObjectsCount(), 1);
    FEATURE_RECORD* plate = RecordOf(b->GetFeatObjects(0));
    ASSERT_NE(plate, nullptr);
    EXPECT_NEAR(VolumeOf(plate), 800.0 * 400 * 10, 1e-3);
    // The plate lives in a design element of its own with collaborative design.
    EXPECT_EQ(CM_ask_part(plate->GetPart()) != m_part, GetParam());
    // The plate owns copies: the builder's inputs are not the plate's.
    Ship::PlateParms* parms = PlateOf(b->GetFeatObjects(0));
    EXPECT_NE(parms->GetMoldFace(), b->GetMoldFace());
    EXPECT_NE(parms->GetMoldFaceOffset(), b->GetMoldFaceOffset());
    EXPECT_NE(parms->GetPlateStock(), b->GetPlateStockBuilder()->GetPlateStockObject());
    JAX_destroy_builder(b);
    EXPECT_EQ(UPDATE_do_update(), 0);
    EXPECT_NEAR(VolumeOf(plate), 800.0 * 400 * 10, 1e-3);
}

// A journal picks the mould face by its tag and the boundary planes by their
// names, one boundary item each, as a user's recorded session would.
TEST_P(PlateBuilderTest, AJournalPicksTheMouldFaceAndNamedBoundaryPlanes) {
    const char* offsets[] = {"100", "-100", "50", "50"};
    std::string journal = "$pb = Features.ShipCollection(@work).CreatePlateBuilder(plate=null)\n"
                          "$mould = $pb.MoldFace\n"
                          "$mould.AddObjects(objects=[#" + std::to_string(m_sheet) + "])\n"
                          "$bounds = $pb.FacePlaneBoundary\n";
    for (int j = 0; j < 4; ++j) {
        const std::string n = std::to_string(j);
        OBJ_set_name(m_planes[j], ("B" + n).c_str());
        journal += "$p" + n + " = DatumCollection(@work).FindObject(name=\"B" + n + "\")\n"
                   "$i" + n + " = $bounds.CreateItem()\n"
                   "$c" + n + " = $i" + n + ".Collector\n"
                   "$c" + n + ".AddObjects(objects=[$p" + n + "])\n"
                   "$e" + n + " = $i" + n + ".Expression\n"
                   "$e" + n + ".Value = " + offsets[j] + "\n"
                   "$bounds.Append(object=$i" + n + ")\n";
    }
    journal += "$stock = $pb.PlateStock\n"
               "$t = $stock.Thickness\n"
               "$t.Value = 10\n"
               "$pb.DistanceTolerance = 0.01\n"
               "$made = $pb.Commit()\n"
               "$pb.Destroy()\n";
    Journal::ReplayResult r = Journal::ReplayText(journal, "plate.jou");
    ASSERT_EQ(r.code, 0) << r.message;
    ASSERT_EQ(Plates().size(), 1u);
    EXPECT_NEAR(VolumeOf(Plates()[0]), 800.0 * 400 * 10, 1e-3);
}

TEST_P(PlateBuilderTest, ThreeDatumPlanesMakeThreePlatesThatOwnTheirOffsets) {
    const std::vector<tag_t> decks = {PlateFx::DatumPlane(0, 0, 1000, 0, 0, 1), PlateFx::DatumPlane(0, 0, 2000, 0, 0, 1),
                                      PlateFx::DatumPlane(0, 0, 3000, 0, 0, 1)};
    PlateBuilder* b = NewBuilder();
    SetStock(b, "10");
    Fill(b->GetMoldFace(), decks);
    AddPlaneBoundaries(b);
    ASSERT_EQ(Commit(b), 0);
    ASSERT_EQ(b->GetFeatObjectsCount(), 3);
    std::vector<Ship::PlateParms*> plates;
    for (int i = 0; i < 3; ++i) {
        plates.push_back(PlateOf(b->GetFeatObjects(i)));
        ASSERT_NE(plates.back(), nullptr);
        EXPECT_NEAR(VolumeOf(RecordOf(b->GetFeatObjects(i))), 800.0 * 400 * 10, 1e-3);
    }
    JAX_destroy_builder(b);
    // A new offset of the first plate moves it alone.
    EXP_expression* first = plates[0]->GetMoldFaceOffset();
    ASSERT_NE(first, nullptr);
    PART_part* part = PART_ask_part_of_object(OM_ask_object_tag(first));
    EXP_edit_exp(OM_ask_object_tag(part), first, "5");
    ASSERT_EQ(UPDATE_do_update(), 0);
    for (int i = 1; i < 3; ++i) {
        EXPECT_NE(plates[i]->GetMoldFaceOffset(), first);
        EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(plates[i]->GetMoldFaceOffset()), 0.0);
        EXPECT_NE(plates[i]->GetFacePlaneBoundaryObjects()->GetNthDistanceExps(0),
                  plates[0]->GetFacePlaneBoundaryObjects()->GetNthDistanceExps(0));
    }
}

TEST_P(PlateBuilderTest, FailedCommitsLeaveNothingBehind) {
    struct Case {
        const char* name;
        std::function<void(PlateBuilderTest&, PlateBuilder*)> setUp;
        int code;
        bool cpdOnly;
    } cases[] = {
        {"boundaries that close no region",
         [](PlateBuilderTest& t, PlateBuilder* b) {
             t.Fill(b->GetMoldFace(), {t.m_sheet});
             t.AddPlaneBoundaries(b, 1);
         },
         3685206, false},
        {"no boundary at all",
         [](PlateBuilderTest& t, PlateBuilder* b) { t.Fill(b->GetMoldFace(), {t.m_sheet}); }, 3685206, false},
        {"the design element refused",
         [](PlateBuilderTest& t, PlateBuilder* b) {
             t.Fill(b->GetMoldFace(), {t.m_sheet});
             t.AddPlaneBoundaries(b);
             CPD::RefuseDesignElements(true);
         },
         3685109, true},
    };
    for (const Case& c : cases) {
        for (bool journal : {false, true}) {
            if (c.cpdOnly && !GetParam()) continue;
            SCOPED_TRACE(std::string(c.name) + (journal ? ", a journal's commit" : ", the builder's own commit"));
            PlateBuilder* b = NewBuilder();
            SetStock(b, "10");
            c.setUp(*this, b);
            const std::size_t objects = ObjectCount();
            const int bodies = PlateFx::SessionBodyCount();
            // The builder's own commit, without the validation in front of it,
            // and a journal's, whose check leaves the plates to the commit.
            FEATURE_RECORD* made = nullptr;
            EXPECT_EQ(journal ? Commit(b) : b->commit_feature(&made), c.code);
            EXPECT_EQ(made, nullptr);
            EXPECT_TRUE(Plates().empty());
            EXPECT_EQ(ObjectCount(), objects);
            EXPECT_EQ(PlateFx::SessionBodyCount(), bodies);
            EXPECT_EQ(b->GetFeatObjectsCount(), 0);
            CPD::RefuseDesignElements(false);
            JAX_destroy_builder(b);
        }
    }
}

TEST_P(PlateBuilderTest, ValidationCodes) {
    struct Case {
        const char* name;
        std::function<void(PlateBuilderTest&, PlateBuilder*)> setUp;
        int code;
    } cases[] = {
        {"closed by four planes", [](PlateBuilderTest& t, PlateBuilder* b) { t.AddPlaneBoundaries(b); }, 0},
        {"no boundary", [](PlateBuilderTest&, PlateBuilder*) {}, 3685206},
        {"opposite thickness not below the thickness",
         [](PlateBuilderTest& t, PlateBuilder* b) {
             t.AddPlaneBoundaries(b);
             b->GetPlateStockBuilder()->SetThickenOption(JA_PLATE_STOCK_BUILDER_ThickenOptions_TwoSided);
             EXP_edit_exp(OM_ask_object_tag(t.m_part), b->GetPlateStockBuilder()->GetOppositeThickness(), "10");
         },
         3685212},
        {"no projection data",
         [](PlateBuilderTest& t, PlateBuilder* b) {
             t.AddPlaneBoundaries(b);
             OM::SetReferencedObject(b, PlateBuilder::m_projectionDirectionAttId, static_cast<OM::Object*>(nullptr));
         },
         670380},
        {"projection along a vector without one",
         [](PlateBuilderTest& t, PlateBuilder* b) {
             t.AddPlaneBoundaries(b);
             b->GetProjectionDirection()->SetType(PROJDIR_TYPE_VECTOR);
         },
         670333},
        {"boundaries that close no region",
         [](PlateBuilderTest& t, PlateBuilder* b) { t.AddPlaneBoundaries(b, 1); }, 3685206},
        // The thickness is at fault, not the boundary the preview would
        // thicken to nothing.
        {"negative thickness",
         [](PlateBuilderTest& t, PlateBuilder* b) {
             t.AddPlaneBoundaries(b);
             EXP_edit_exp(OM_ask_object_tag(t.m_part), b->GetPlateStockBuilder()->GetThickness(), "-10");
         },
         3685204},
        {"zero thickness",
         [](PlateBuilderTest& t, PlateBuilder* b) {
             t.AddPlaneBoundaries(b);
             EXP_edit_exp(OM_ask_object_tag(t.m_part), b->GetPlateStockBuilder()->GetThickness(), "0");
         },
         3685204},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlateBuilder* b = NewBuilder();
        SetStock(b, "10");
        Fill(b->GetMoldFace(), {m_sheet});
        c.setUp(*this, b);
        const int bodies = PlateFx::SessionBodyCount();
        const int code = b->validate_nothrow();
        EXPECT_EQ(code, c.code);
        if (code) {
            EXPECT_EQ(std::string(ERROR_decode(code)).find("Unknown error code"), std::string::npos) << code;
        }
        EXPECT_EQ(PlateFx::SessionBodyCount(), bodies);
        JAX_destroy_builder(b);
    }
    EXPECT_STREQ(ERROR_decode(3685204), "The plate thickness entered must be greater than zero.");
}

TEST_P(PlateBuilderTest, RegionPreviewBodiesAreMarkedAndGoAgain) {
    PlateBuilder* b = PanelBuilder();
    const int bodies = PlateFx::SessionBodyCount();
    const std::vector<tag_t> preview = b->CreateRegions();
    ASSERT_EQ(preview.size(), 1u);
    const tag_t body = preview[0];
    ASSERT_NE(body, NULL_TAG);
    EXPECT_TRUE(HasPreviewMark(body));
    EXPECT_TRUE(DISP_is_shaded(body));
    for (tag_t f : BODY_ask_faces(body)) {
        EXPECT_TRUE(HasPreviewMark(f));
        EXPECT_EQ(DISP_ask_partial_shading(f), DISP_PARTIAL_SHADING_ON | DISP_PARTIAL_SHADING_INHERIT);
    }
    for (tag_t e : BODY_ask_edges(body)) EXPECT_TRUE(HasPreviewMark(e));
    // The kernel preview bodies are gone; the host body holds a copy.
    EXPECT_EQ(b->GetNumPreviewBodies(), 0);
    EXPECT_EQ(PlateFx::SessionBodyCount(), bodies + 1);
    // Picking the region and committing makes its plate and no preview stays.
    b->GetRegions()->Add(body);
    ASSERT_EQ(Commit(b), 0);
    EXPECT_EQ(b->GetRegionIdCount(), 1);
    EXPECT_EQ(b->GetNthRegionId(0), 0);  // region 0 of mould face 0
    EXPECT_EQ(b->GetFeatObjectsCount(), 1);
    EXPECT_EQ(b->GetNumPreviewZanBodies(), 0);
    EXPECT_FALSE(OBJ_is_alive(body));
    JAX_destroy_builder(b);
}

TEST_P(PlateBuilderTest, EditedPlateKeepsItsInputsWhenTheBuilderGoes) {
    FEATURE_RECORD* plate = CommittedPanel();
    ASSERT_NE(plate, nullptr);
    Ship::PlateParms* parms = PlateOf(plate->ask_tag());
    const tag_t mould = OM_ask_object_tag(parms->GetMoldFace());
    const tag_t boundary = OM_ask_object_tag(parms->GetFacePlaneBoundaryObjects()->GetNthOffsetBoundaryObjs(0));

    PlateBuilder* edit = NewBuilder(plate);
    EXPECT_NE(OM_ask_object_tag(edit->GetMoldFace()), mould);
    JAX_destroy_builder(edit);
    UPDATE_do_update();
    EXPECT_TRUE(OM::TAG_ask_pointer_of_tag(mould));
    EXPECT_TRUE(OM::TAG_ask_pointer_of_tag(boundary));
    EXPECT_EQ(UPDATE_do_update(), 0);
    EXPECT_NEAR(VolumeOf(plate), 800.0 * 400 * 10, 1e-3);

    // An edit that commits writes the new thickness into the same plate.
    CommitEditedThickness(NewBuilder(plate), "12");
    EXPECT_NEAR(VolumeOf(plate), 800.0 * 400 * 12, 1e-3);
    EXPECT_EQ(Plates().size(), 1u);
}

// A commit builds each plate once: the kernel work it does is one search
// for the mould face's regions and one build of the plate's record, the
// entities each makes counted by the kernel's tags (no preview of the plate
// is built and thrown away first). The plate the commit made is the plate its
// record builds again.
TEST_P(PlateBuilderTest, ACommitBuildsThePlateOnce) {
    auto mark = [] {
        tag_t m = NULL_TAG;
        QG_SESSION_ask_mark(&m);
        return m;
    };
    // The session's first plate also makes the kernel attribute definitions
    // every later plate uses.
    PlateBuilder* first = PanelBuilder();
    ASSERT_EQ(Commit(first), 0);
    JAX_destroy_builder(first);

    PlateBuilder* b = PanelBuilder();
    std::vector<Ship::PlateUtil_OffsetBoundaryData_t> boundaries(4);
    const double offsets[] = {100, -100, 50, 50};
    for (int j = 0; j < 4; ++j) boundaries[j] = {{m_planes[j]}, offsets[j], false};
    std::vector<Ship::PlateUtil_RegionData_t> regions;
    const tag_t beforeSearch = mark();
    Ship::PlateUtil_SubDivide(Ship::PlateUtil_GetObjectVectorFromSc(OM_ask_object_tag(b->GetMoldFace())), NULL_TAG,
                              0, NULL_TAG, boundaries, Ship::PlateUtil_RegionAll, 0.01 * 1e-3, regions);
    const tag_t beforeCommit = mark();
    ASSERT_EQ(regions.size(), 1u);
    ASSERT_EQ(Commit(b), 0);
    const tag_t afterCommit = mark();
    ASSERT_EQ(b->GetFeatObjectsCount(), 1);
    FEATURE_RECORD* plate = RecordOf(b->GetFeatObjects(0));
    JAX_destroy_builder(b);
    const double committed = VolumeOf(plate);
    const std::size_t faces = BODY_ask_faces(FREC_ask_body(plate)).size();

    UPDATE_log_object_to_update(plate->ask_tag());
    ASSERT_EQ(UPDATE_do_update(), 0);
    const tag_t afterBuild = mark();
    ASSERT_EQ(Update::AskLastReport().rebuilt, std::vector<tag_t>{plate->ask_tag()});
    EXPECT_EQ(afterCommit - beforeCommit, (beforeCommit - beforeSearch) + (afterBuild - afterCommit));
    EXPECT_NEAR(committed, 800.0 * 400 * 10, 1e-3);
    EXPECT_NEAR(VolumeOf(plate), committed, 1e-6);
    EXPECT_EQ(BODY_ask_faces(FREC_ask_body(plate)).size(), faces);
}

// The region methods as a dialog or a program calls them, through the
// exports: "CreateRegions" shows each region as a host body of the part,
// "DeleteRegions" takes them away again and remembers the picks, so that the
// commit after it makes the picked region only.
TEST_P(PlateBuilderTest, RegionsShownPickedAndDeletedThroughAutomation) {
    // A plane at x = 500 divides the panel in two.
    const tag_t middle = PlateFx::DatumPlane(500, 0, 0, 1, 0, 0);
    UPDATE_do_update();
    PlateBuilder* b = PanelBuilder();
    AddBoundary(b, middle, "0");
    const int bodies = PlateFx::SessionBodyCount();
    int count = -1;
    tag_t* made = nullptr;
    ASSERT_EQ(XJA_PLATE_BUILDER_CreateRegions(b, &count, &made), 0);
    ASSERT_EQ(count, 2);
    const std::vector<tag_t> shown(made, made + count);
    SM_free(made);
    std::map<double, tag_t> byLowX;
    for (tag_t body : shown) {
        SCOPED_TRACE(body);
        ASSERT_TRUE(OBJ_is_alive(body));
        EXPECT_EQ(PART_ask_part_of_object(body), m_part);
        const tag_t kernel = SOLID_ask_kernel_body(body);
        EXPECT_NEAR(PlateFx::VolumeMm3(kernel), 400.0 * 400 * 10, 1e-3);
        const std::array<double, 6> box = PlateFx::BoxMm(kernel);
        EXPECT_EQ(box[3] - box[0], 400.0);
        EXPECT_EQ(box[4] - box[1], 400.0);
        byLowX[box[0]] = body;
    }
    ASSERT_EQ(byLowX.size(), 2u);
    EXPECT_EQ(byLowX.begin()->first, 100.0);
    EXPECT_EQ(byLowX.rbegin()->first, 500.0);
    // Only the shown bodies stay in the kernel, no preview of the kernel's own.
    EXPECT_EQ(b->GetNumPreviewBodies(), 0);
    EXPECT_EQ(PlateFx::SessionBodyCount(), bodies + 2);

    SELECT_OBJECT_list* picks = nullptr;
    ASSERT_EQ(XJA_PLATE_BUILDER_get_Regions(b, &picks), 0);
    ASSERT_NE(picks, nullptr);
    picks->Add(byLowX.rbegin()->second);
    ASSERT_EQ(XJA_PLATE_BUILDER_DeleteRegions(b), 0);
    for (tag_t body : shown) EXPECT_FALSE(OBJ_is_alive(body)) << body;
    EXPECT_EQ(b->GetNumPreviewZanBodies(), 0);
    ASSERT_EQ(b->GetRegionIdCount(), 1);
    const int picked = b->GetNthRegionId(0);

    // The pick outlives its shown body: the commit makes that region only.
    ASSERT_EQ(Commit(b), 0);
    ASSERT_EQ(b->GetRegionIdCount(), 1);
    EXPECT_EQ(b->GetNthRegionId(0), picked);
    ASSERT_EQ(Plates().size(), 1u);
    EXPECT_NEAR(VolumeOf(Plates()[0]), 400.0 * 400 * 10, 1e-3);
    const std::array<double, 6> plate = PlateFx::BoxMm(FREC_ask_kernel_body(Plates()[0]));
    EXPECT_EQ(plate[0], 500.0);
    EXPECT_EQ(plate[3], 900.0);
    JAX_destroy_builder(b);

    // A cleared pick list stands for every region again.
    b = PanelBuilder();
    AddBoundary(b, middle, "0");
    ASSERT_EQ(XJA_PLATE_BUILDER_CreateRegions(b, &count, &made), 0);
    ASSERT_EQ(count, 2);
    b->GetRegions()->Add(made[0]);
    SM_free(made);
    ASSERT_EQ(XJA_PLATE_BUILDER_DeleteRegions(b), 0);
    ASSERT_EQ(b->GetRegionIdCount(), 1);
    b->GetRegions()->Clear();
    ASSERT_EQ(Commit(b), 0);
    EXPECT_EQ(b->GetRegionIdCount(), 0);
    EXPECT_EQ(Plates().size(), 3u);
    JAX_destroy_builder(b);
}

// A builder that adopts bodies shows no regions: "CreateRegions" makes
// nothing and leaves what an earlier call in create mode showed, which
// "DeleteRegions" then takes away.
TEST_P(PlateBuilderTest, AnAdoptingBuilderShowsNoRegionsAndDeletesTheShownOnes) {
    PlateBuilder* b = PanelBuilder();
    const int bodies = PlateFx::SessionBodyCount();
    int count = -1;
    tag_t* made = nullptr;
    ASSERT_EQ(XJA_PLATE_BUILDER_CreateRegions(b, &count, &made), 0);
    ASSERT_EQ(count, 1);
    const tag_t shown = made[0];
    SM_free(made);
    EXPECT_NEAR(PlateFx::VolumeMm3(SOLID_ask_kernel_body(shown)), 800.0 * 400 * 10, 1e-3);

    ASSERT_EQ(XJA_PLATE_BUILDER_set_type(b, JA_PLATE_BUILDER_types_Adopt), 0);
    const std::size_t objects = ObjectCount();
    count = -1;
    int sentinel = 0;
    made = reinterpret_cast<tag_t*>(&sentinel);
    ASSERT_EQ(XJA_PLATE_BUILDER_CreateRegions(b, &count, &made), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(made, nullptr);
    EXPECT_TRUE(OBJ_is_alive(shown));
    EXPECT_EQ(b->GetNumPreviewZanBodies(), 1);
    EXPECT_EQ(ObjectCount(), objects);
    EXPECT_EQ(PlateFx::SessionBodyCount(), bodies + 1);

    ASSERT_EQ(XJA_PLATE_BUILDER_DeleteRegions(b), 0);
    EXPECT_FALSE(OBJ_is_alive(shown));
    EXPECT_EQ(b->GetNumPreviewZanBodies(), 0);
    EXPECT_EQ(b->GetRegionIdCount(), 0);
    EXPECT_TRUE(Plates().empty());
    JAX_destroy_builder(b);
}

// Editing a plate: the builder made by the ship collection for the plate
// shows no regions (the preview it builds goes again at once), deletes none
// of the part's bodies, and its commit still changes the plate.
TEST_P(PlateBuilderTest, AnEditingBuilderShowsNoRegionsAndKeepsThePlate) {
    FEATURE_RECORD* plate = CommittedPanel();
    ASSERT_NE(plate, nullptr);
    ASSERT_EQ(UPDATE_do_update(), 0);

    tag_t editTag = NULL_TAG;
    ASSERT_EQ(XJA_FEATURE_create_plate_builder(OM_ask_object_tag(m_part), plate->ask_tag(), &editTag), 0);
    auto* edit = dynamic_cast<PlateBuilder*>(OM::TAG_ask_pointer_of_tag(editTag));
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(edit->get_frec(), plate);
    const int bodies = PlateFx::SessionBodyCount();
    const tag_t plateBody = FREC_ask_body(plate);
    int count = -1;
    int sentinel = 0;
    tag_t* made = reinterpret_cast<tag_t*>(&sentinel);
    ASSERT_EQ(XJA_PLATE_BUILDER_CreateRegions(edit, &count, &made), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(edit->GetNumPreviewBodies(), 0);
    EXPECT_EQ(edit->GetNumPreviewZanBodies(), 0);
    EXPECT_EQ(PlateFx::SessionBodyCount(), bodies);
    ASSERT_EQ(XJA_PLATE_BUILDER_DeleteRegions(edit), 0);
    EXPECT_TRUE(OBJ_is_alive(plateBody));
    EXPECT_EQ(PlateFx::SessionBodyCount(), bodies);
    EXPECT_NEAR(VolumeOf(plate), 800.0 * 400 * 10, 1e-3);

    CommitEditedThickness(edit, "12");
    EXPECT_NEAR(VolumeOf(plate), 800.0 * 400 * 12, 1e-3);
    EXPECT_EQ(Plates().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(CollaborativeDesign, PlateBuilderTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

// Which regions of one mould face a commit keeps: the picks are keys
// face index x 100000 + region number.
TEST(PlateBuilderRegions, FilterKeepsThePicksOfEachMouldFace) {
    KEELFORM_init_zanqkun();
    PART_close_all();
    PART_part* part = PlateFx::NewPart("plate_regions");
    PlateBuilder* b = ShipJA::PlateBuilderFactory::Create(PART_ask_cm_part_of_part_p(part), nullptr);
    struct Case {
        const char* name;
        std::vector<int> picks;
        int face;
        int regionCount;
        std::vector<int> kept;
    } cases[] = {
        {"no pick keeps all", {}, 0, 4, {1, 2, 3, 4}},
        {"two of four picked", {2, 4}, 0, 4, {2, 4}},
        {"all four picked", {1, 2, 3, 4}, 0, 4, {1, 2, 3, 4}},
        {"picks that match no region keep all", {7, 8}, 0, 4, {1, 2, 3, 4}},
        {"region 3 of face 1 is key 100003", {100003}, 1, 4, {3}},
        {"two picks on each of two faces, first face", {2, 3, 100001, 100004}, 0, 4, {2, 3}},
        {"two picks on each of two faces, second face", {2, 3, 100001, 100004}, 1, 4, {1, 4}},
        {"a face without picks of its own keeps all", {2, 3}, 1, 4, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b->SetRegionIdCount(0);
        for (std::size_t i = 0; i < c.picks.size(); ++i) b->SetNthRegionId(static_cast<int>(i), c.picks[i]);
        std::vector<Ship::PlateUtil_RegionData_t> regions(c.regionCount);
        for (int i = 0; i < c.regionCount; ++i) regions[i].regionNumber = i + 1;
        b->FilterPlateRegions(regions, c.face);
        std::vector<int> kept;
        for (const auto& r : regions) kept.push_back(r.regionNumber);
        EXPECT_EQ(kept, c.kept);
    }
    JAX_destroy_builder(b);
}

}  // namespace
