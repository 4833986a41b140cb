// The plate feature through the feature manager: validation codes, the body
// a created or adopted plate builds, the attributes written after the
// update, its region record and the expressions it lists.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "../platefx/plate_fixtures.h"
#include "../platefx/plate_sheets.h"
#include "ship/no/ind/Ship_PlateParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/rules/Ship_MaterialData.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/commit_services.h"
#include "vemo/datum.h"
#include "vemo/diagnostic.h"
#include "vemo/env.h"
#include "vemo/exp.h"
#include "vemo/exp_formula.h"
#include "vemo/face_label.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/om_host.h"
#include "vemo/parent_select.h"
#include "vemo/point_feature.h"
#include "vemo/sc.h"
#include "vemo/smart_object.h"
#include "vemo/spreadsheet.h"
#include "vemo/ship_plate_info.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace fs = std::filesystem;
using namespace Vemo;
using Ship::PlateParms;

namespace {

UString StringAttr(tag_t object, const char* title) {
    Attr::UserAttribute a;
    return Attr::GetUserAttribute(object, title, Attr::TYPE_STRING, &a) ? a.value.GetString() : UString("<none>");
}

// False both for an unlocked attribute and for one that is missing, so a test that expects false
// should also check the value, as is done for VUZ_THICKNESS.
bool IsLocked(tag_t object, const char* title) {
    Attr::UserAttribute a;
    return Attr::GetUserAttribute(object, title, Attr::TYPE_STRING, &a) && a.locked;
}

// The helpers share m_part and m_record. NewPlate replaces m_record, and Include and Diagnostics
// work on whichever record it holds, so a test with several plates must finish with one before it
// makes the next.
class PlateFeature : public ::testing::Test {
public:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        // Collaborative mode is global to the process. It is switched off here and again in
        // TearDown, so a test that turned it on and then stopped at a failed ASSERT cannot change
        // the next one.
        CPD::SetCollaborativeMode(false);
        m_part = PlateFx::NewPart("plate_feature");
        m_sheet = PlateFx::SheetFace(0, 0, 1000, 500);
        // Planes at the sheet's edges, each offset inwards: the plate covers
        // x 100..900, y 50..450.
        m_planes = {PlateFx::DatumPlane(0, 0, 0, 1, 0, 0), PlateFx::DatumPlane(1000, 0, 0, 1, 0, 0),
                    PlateFx::DatumPlane(0, 0, 0, 0, 1, 0), PlateFx::DatumPlane(0, 500, 0, 0, -1, 0)};
        // Brings the sheet and planes up to date before a plate uses them, so a later result of
        // Include is about the plate.
        UPDATE_do_update();
    }
    void TearDown() override { CPD::SetCollaborativeMode(false); }

    tag_t PartTag() const { return OM_ask_object_tag(m_part); }
    // Makes an expression in the test part from its right-hand side as text, in the default length
    // unit. A string such as "-100" is therefore passed as written.
    EXP_expression* Length(const char* rhs) {
        return EXP_create_sys_exp_with_units_all_errors(PartTag(), rhs,
                                                        UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH));
    }
    // Turns a list of objects into a new collector and hands back its pointer, the form the
    // setters take. An empty list gives a collector that exists but names nothing, which
    // validation has to tell from one with faces.
    SC_collector* CollectorOf(const std::vector<tag_t>& members) {
        return static_cast<SC_collector*>(OM::TAG_ask_pointer_of_tag(PlateFx::Collector(members)));
    }
    // A plate record, not yet in the history, with a 10 mm stock of S235.
    PlateParms* NewPlate(JA_PLATE_BUILDER_types type) {
        CM_part* cm = PART_ask_cm_part_of_part_p(m_part);
        // The record is created but not included, so a test can still change its parameters, or
        // just validate it, before Include starts an update.
        EXPECT_EQ(CM_create_frec(cm, Ship::PlateParmsClassId, &m_record), 0);
        auto* p = static_cast<PlateParms*>(m_record->GetParms());
        p->SetPlateType(type);
        // The tolerance is 0.01 against a stock of 10, which passes validation. The stock and
        // tolerance cases below break this pair on purpose.
        p->SetDistanceTolerance(0.01);
        p->SetMoldFaceOffset(Length("0"));
        Ship::PlateStock* stock = Ship::PlateStockFactory::Create(PartTag());
        // The factory supplies the stock with its expressions already in place, so the values are
        // set by editing those expressions instead of replacing them.
        EXP_edit_exp(PartTag(), stock->GetThickness(), "10");
        EXP_edit_exp(PartTag(), stock->GetMassDensity(), "7.85e-6");
        stock->SetMaterialName("S235");
        stock->SetMaterialGradeName("A");
        p->SetPlateStock(stock);
        // The plate gets a region record of its own, empty at first. The PlateRegion tests fetch
        // this same object and fill it directly.
        p->SetPlateRegionData(static_cast<Ship::PlateRegionData*>(OM_create_object(Ship::PlateRegionDataClassId)));
        return p;
    }
    // The four planes as boundaries offset by 100 (x) and 50 (y), each in a
    // collector of its own.
    void AddPlaneBoundaries(PlateParms* p) {
        auto* list = static_cast<Ship::PlateBoundaryList*>(OM_create_object(Ship::PlateBoundaryListClassId));
        // Offsets run along each plane's normal. The plane at x 1000 points outwards (+x) and
        // needs -100 to reach 900, while the plane at y 500 already points inwards (-y) and needs
        // +50 to reach 450.
        const char* offsets[] = {"100", "-100", "50", "50"};
        for (int j = 0; j < 4; ++j) {
            // Collector, distance and flip flag with the same index j describe one boundary, so
            // the three lists have to be filled, and later shortened, together.
            list->SetNthOffsetBoundaryObjs(j, CollectorOf({m_planes[j]}));
            list->SetNthDistanceExps(j, Length(offsets[j]));
            list->SetNthFlipFlags(j, false);
        }
        p->SetFacePlaneBoundaryObjects(list);
    }
    // A complete single-sided plate that is still outside the history: the usual starting point,
    // which a test may alter before it calls Include.
    PlateParms* CreatedPlate() {
        PlateParms* p = NewPlate(JA_PLATE_BUILDER_types_Create);
        p->SetMoldFace(CollectorOf({m_sheet}));
        AddPlaneBoundaries(p);
        return p;
    }
    // Puts the record into the history, lets its parameters run Create on it, then updates. The
    // return value is the update's code: 0 on success, the plate's own error code in the failure
    // tests.
    int Include() {
        CM_include_frec(m_record, false);
        static_cast<PlateParms*>(m_record->GetParms())->Create(m_record);
        return UPDATE_do_update();
    }
    // The codes left on the record, in the order the diagnostics are listed, so that a test can
    // compare the whole list and notice an extra one.
    std::vector<int> Diagnostics() const {
        std::vector<int> codes;
        for (const auto& d : Diagnostic::AskDiagnostics(OM_ask_object_tag(m_record))) codes.push_back(d.code);
        return codes;
    }

    PART_part* m_part = nullptr;
    FEATURE_RECORD* m_record = nullptr;
    tag_t m_sheet = NULL_TAG;
    std::vector<tag_t> m_planes;
};

TEST_F(PlateFeature, ValidationCodesInOrder) {
    struct Case {
        const char* name;
        // The step receives the fixture as well as the plate, because building collectors and
        // editing expressions needs its sheet, part and helpers.
        std::function<void(PlateFeature&, PlateParms*)> setUp;
        int code;
    } cases[] = {
        {"created without mould faces", [](PlateFeature&, PlateParms*) {}, 3685215},
        {"created with an empty mould collector",
         [](PlateFeature& f, PlateParms* p) { p->SetMoldFace(f.CollectorOf({})); }, 3685215},
        {"created without any boundary",
         [](PlateFeature& f, PlateParms* p) { p->SetMoldFace(f.CollectorOf({f.m_sheet})); }, 3685206},
        {"created with an empty boundary list",
         [](PlateFeature& f, PlateParms* p) {
             p->SetMoldFace(f.CollectorOf({f.m_sheet}));
             p->SetFacePlaneBoundaryObjects(
                 static_cast<Ship::PlateBoundaryList*>(OM_create_object(Ship::PlateBoundaryListClassId)));
         },
         3685206},
        {"created with a set but empty section",
         [](PlateFeature& f, PlateParms* p) {
             // A section that is set counts as a boundary here even though it holds no curves,
             // hence code 0. The update is what refuses it, as SetButEmptySectionEndsWithoutBody
             // shows.
             p->SetMoldFace(f.CollectorOf({f.m_sheet}));
             p->SetCurveBoundary(static_cast<SC_section*>(OM::TAG_ask_pointer_of_tag(SC_create_section())));
         },
         0},
        {"adopted without a body, empty mould collector",
         [](PlateFeature& f, PlateParms* p) {
             // Body and mould faces are both lacking here. The expected code is the one for the
             // body, so the body is checked before the mould collector; the next case supplies the
             // body and gets the collector's code.
             p->SetPlateType(JA_PLATE_BUILDER_types_Adopt);
             p->SetAdoptionBodiesMoldFace(f.CollectorOf({}));
         },
         3685211},
        {"adopted body, empty mould collector",
         [](PlateFeature& f, PlateParms* p) {
             p->SetPlateType(JA_PLATE_BUILDER_types_Adopt);
             p->SetAdoptionBody(TOPOL_ask_body(f.m_sheet));
             p->SetAdoptionBodiesMoldFace(f.CollectorOf({}));
         },
         3685215},
        {"stock thinner than the tolerance",
         [](PlateFeature& f, PlateParms* p) {
             f.AddPlaneBoundaries(p);
             p->SetMoldFace(f.CollectorOf({f.m_sheet}));
             // 0.001 is below the distance tolerance of 0.01 that NewPlate sets. Planes and mould
             // face are valid, so the thickness is the one thing left to complain about.
             EXP_edit_exp(f.PartTag(), p->GetPlateStock()->GetThickness(), "0.001");
         },
         3685204},
        {"two-sided stock thinner than its opposite",
         [](PlateFeature& f, PlateParms* p) {
             f.AddPlaneBoundaries(p);
             p->SetMoldFace(f.CollectorOf({f.m_sheet}));
             p->GetPlateStock()->SetThickenOption(JA_PLATE_STOCK_BUILDER_ThickenOptions_TwoSided);
             // The stock's own thickness stays 10, so an opposite thickness of 12 makes the main
             // side the thinner one, which a two-sided stock may not have.
             EXP_edit_exp(f.PartTag(), p->GetPlateStock()->GetOppositeThickness(), "12");
         },
         3685212},
        {"tolerance 9e-11 with a bad stock: the stock's code first",
         [](PlateFeature& f, PlateParms* p) {
             f.AddPlaneBoundaries(p);
             p->SetMoldFace(f.CollectorOf({f.m_sheet}));
             // This tolerance alone would give 670403, as the next case shows. With the stock also
             // wrong, the stock's code comes out, which fixes the order of the two checks.
             p->SetDistanceTolerance(9e-11);
             p->GetPlateStock()->SetThickenOption(JA_PLATE_STOCK_BUILDER_ThickenOptions_TwoSided);
             EXP_edit_exp(f.PartTag(), p->GetPlateStock()->GetOppositeThickness(), "12");
         },
         3685212},
        {"tolerance 9e-11",
         [](PlateFeature& f, PlateParms* p) {
             f.AddPlaneBoundaries(p);
             p->SetMoldFace(f.CollectorOf({f.m_sheet}));
             p->SetDistanceTolerance(9e-11);
         },
         670403},
        {"tolerance 1e-10",
         [](PlateFeature& f, PlateParms* p) {
             f.AddPlaneBoundaries(p);
             p->SetMoldFace(f.CollectorOf({f.m_sheet}));
             // Together with the case before, this places the lower limit: 9e-11 is refused and
             // 1e-10 is accepted.
             p->SetDistanceTolerance(1e-10);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh record with valid stock and tolerance, so no fault carries
        // over from the case before. None of these records enters the history.
        PlateParms* p = NewPlate(JA_PLATE_BUILDER_types_Create);
        c.setUp(*this, p);
        EXPECT_EQ(p->ValidateParms(), c.code);
    }
}

TEST_F(PlateFeature, CreatedPlateIsBuiltLabelledAndStamped) {
    CreatedPlate();
    ASSERT_EQ(Include(), 0);
    // Version 2 is what a newly built record carries. PlateSurvivesSavingAndLoading expects the
    // same number from the file.
    EXPECT_EQ(FREC_ask_version(m_record), 2);
    const tag_t body = FREC_ask_body(m_record);
    ASSERT_NE(body, 0u);
    const tag_t kernel = TOPOL_ask_kernel_entity(body);
    double volume = 0;
    QG_TOPOL_eval_mass_props(1, &kernel, 0.0, nullptr, &volume, nullptr, nullptr, nullptr, nullptr);
    // The kernel measures in metres, so the volume is scaled by 1e9 to cubic millimetres: 0.0032
    // becomes 3200000, the 800 x 400 x 10 the offset planes leave.
    EXPECT_NEAR(volume * 1e9, 800.0 * 400 * 10, 1e-3);

    // Labels from the engine's map; roles by where the faces face.
    std::map<tag_t, int> numbers;
    for (tag_t f : PlateFx::KernelFaces(kernel)) {
        FEATURE_RECORD* owner = nullptr;
        // The owner comes back next to the label. It starts as null, so the check below fails for
        // a face that has no feature behind it.
        numbers[f] = FREF_ask_face_label_of_face(f, &owner, nullptr);
        EXPECT_EQ(owner, m_record);
    }
    // The plate lies on the sheet at z 0 and grows upwards, so the face looking down is the mould
    // side and the face looking up the opposite one.
    const tag_t bottom = PlateFx::FaceFacing(body, 0, 0, -1), top = PlateFx::FaceFacing(body, 0, 0, 1);
    // The labels fall into separate ranges: 1 for the mould side, 200000 for the opposite side,
    // and 300000 upwards for the sides. References to faces rest on these numbers, so changing
    // them breaks saved parts.
    EXPECT_EQ(numbers[TOPOL_ask_kernel_entity(bottom)], 1);
    EXPECT_EQ(numbers[TOPOL_ask_kernel_entity(top)], 200000);
    EXPECT_EQ(StringAttr(bottom, "MK_TYPE").str(), "MOLDINGLINE");
    EXPECT_EQ(StringAttr(top, "MK_TYPE").str(), "OPPOSINGMOLDINGLINE");
    EXPECT_TRUE(IsLocked(bottom, "MK_TYPE"));
    EXPECT_EQ(StringAttr(bottom, "VUZ_THICKNESS").str(), "10.000000");
    // On a created plate the thickness on the face stays open to editing, while MK_TYPE is locked.
    // An adopted plate locks the thickness too, as the AdoptedPlate test checks.
    EXPECT_FALSE(IsLocked(bottom, "VUZ_THICKNESS"));
    int sides = 0;
    for (tag_t f : BODY_ask_faces(body)) {
        if (f == top || f == bottom) continue;
        ++sides;
        EXPECT_EQ(StringAttr(f, "MK_TYPE").str(), "<none>");
        EXPECT_GE(FREF_ask_face_label_of_face(TOPOL_ask_kernel_entity(f), nullptr, nullptr), 300000);
    }
    EXPECT_EQ(sides, 4);
    // Edges around the mould face are moulding line, around the opposite
    // face opposing; the side edges between side faces carry nothing.
    std::map<std::string, int> edgeRoles;
    for (tag_t e : BODY_ask_edges(body)) ++edgeRoles[StringAttr(e, "MK_TYPE").str()];
    EXPECT_EQ(edgeRoles["MOLDINGLINE"], 4);
    EXPECT_EQ(edgeRoles["OPPOSINGMOLDINGLINE"], 4);
    EXPECT_EQ(edgeRoles["<none>"], 4);

    EXPECT_EQ(StringAttr(body, "VUZ_THICKNESS").str(), "10.000000");
    EXPECT_EQ(StringAttr(body, "VUZ_SIZE").str(), "10.000000");
    EXPECT_EQ(StringAttr(body, "VUZ_MATERIAL").str(), "S235");
    EXPECT_EQ(StringAttr(body, "VUZ_MATERIAL_GRADE").str(), "A");
    // The density appears as the text given to its expression, not with six decimals like the
    // measured numbers around it.
    EXPECT_EQ(StringAttr(body, "VUZ_MATERIAL_DENSITY").str(), "7.85e-6");
    EXPECT_EQ(StringAttr(body, "VUZ_VOLUME").str(), "3200000.000000");
    // 3200000 mm3 times 7.85e-6 gives 25.12. The centre of gravity in the next check is the middle
    // of x 100..900, y 50..450 and z 0..10.
    EXPECT_EQ(StringAttr(body, "VUZ_MASS").str(), "25.120000");
    EXPECT_EQ(StringAttr(body, "VUZ_COG").str(), "500.000000,250.000000,5.000000");
    EXPECT_TRUE(IsLocked(body, "VUZ_TYPE"));
    // Part attributes only in collaborative design.
    EXPECT_EQ(StringAttr(PartTag(), "VUZ_THICKNESS").str(), "<none>");

    // No temporary kernel attribute is left on the finished body.
    for (const char* name : {"QG_MOLD_FACE_ATTR", "QG_IMPRINT_EDGE_ATTR", "QG_COMMON_EDGE_ATTR",
                             "QG_TEMP_PLATE_REGION_ENTITY", "QG_TEMP_MOLD_FACE_ATTR"}) {
        // Reset for each name, so a definition that is not found cannot be mistaken for the one
        // found in the previous round.
        tag_t attdef = NULL_TAG;
        QG_ATTDEF_find(name, &attdef);
        // Without a definition no entity can carry the attribute, so there is nothing to look for.
        if (!attdef) continue;
        int n = 0;
        tag_t* entities = nullptr;
        QG_TOPOL_ask_entities_by_attdef(kernel, attdef, &n, &entities);
        SM_free(entities);
        EXPECT_EQ(n, 0) << name;
    }
    bool found = false;
    double thickness = 0;
    char *material = nullptr, *grade = nullptr;
    // Reads the plate back through the body alone, without the record. The two strings belong to
    // the caller and are released with SM_free below.
    EXPECT_EQ(get_ship_plate_info_from_body(body, &found, &material, &grade, &thickness), 0);
    EXPECT_TRUE(found);
    EXPECT_STREQ(material, "S235");
    EXPECT_STREQ(grade, "A");
    EXPECT_EQ(thickness, 10.0);
    SM_free(material);
    SM_free(grade);
}

TEST_F(PlateFeature, CollaborativeDesignStampsThePartToo) {
    CreatedPlate();
    // The mode has to be on before Include, because the attributes are written as part of that
    // update. The part then gets the same thickness and mass text as the body.
    CPD::SetCollaborativeMode(true);
    ASSERT_EQ(Include(), 0);
    EXPECT_EQ(StringAttr(PartTag(), "VUZ_THICKNESS").str(), "10.000000");
    EXPECT_EQ(StringAttr(PartTag(), "VUZ_MASS").str(), "25.120000");
}

TEST_F(PlateFeature, FailedUpdateLeavesItsCodeAndNoBody) {
    PlateParms* p = CreatedPlate();
    // Two planes enclose no region.
    p->GetFacePlaneBoundaryObjects()->SetNumOffsetBoundaryObjs(2);
    // Objects, distances and flip flags are cut to the same length. What remains are the parallel
    // planes at x 100 and x 900, a strip that is open in y.
    p->GetFacePlaneBoundaryObjects()->SetNumDistanceExps(2);
    p->GetFacePlaneBoundaryObjects()->SetNumFlipFlags(2);
    // Counted before the update, so that a tool body or half-built plate left behind by the
    // failure shows up as a difference.
    const int bodies = PlateFx::SessionBodyCount();
    // The same code must arrive twice: as the result of the update and as the one diagnostic on
    // the record, from which a user learns what went wrong.
    EXPECT_EQ(Include(), 3685211);
    EXPECT_EQ(Diagnostics(), std::vector<int>{3685211});
    EXPECT_EQ(FREC_ask_body(m_record), 0u);
    EXPECT_EQ(PlateFx::SessionBodyCount(), bodies);
}

TEST_F(PlateFeature, SetButEmptySectionEndsWithoutBody) {
    PlateParms* p = NewPlate(JA_PLATE_BUILDER_types_Create);
    p->SetMoldFace(CollectorOf({m_sheet}));
    p->SetCurveBoundary(static_cast<SC_section*>(OM::TAG_ask_pointer_of_tag(SC_create_section())));
    const int bodies = PlateFx::SessionBodyCount();
    // Validation lets this plate through with 0, so the code comes from the build itself, once the
    // section turns out to have no curves to bound a region.
    EXPECT_EQ(Include(), 3685206);
    EXPECT_EQ(Diagnostics(), std::vector<int>{3685206});
    EXPECT_EQ(FREC_ask_body(m_record), 0u);
    EXPECT_EQ(PlateFx::SessionBodyCount(), bodies);
}

TEST_F(PlateFeature, ExpressionLists) {
    struct Case {
        const char* name;
        JA_PLATE_BUILDER_types type;
        // The thicken option as a number: 0 single-sided, 1 two-sided, 2 symmetric. Two-sided adds
        // "Opposite Thickness" for a created plate but not for an adopted one.
        int thicken;
        // When the thickness is restricted to the material table it is no longer free to edit, so
        // "Plate Thickness" drops out of the list.
        bool restricted;
        // Names in the exact order expected. An adopted plate lists its thickness at most: the
        // offset and boundary expressions are still set on the record in those cases, yet must not
        // appear.
        std::vector<std::string> names;
    } cases[] = {
        {"created single-sided", JA_PLATE_BUILDER_types_Create, 0, false,
         {"Plate Thickness", "Mold Face Offset", "Boundary Offset 0", "Boundary Offset 1", "Boundary Offset 2",
          "Boundary Offset 3"}},
        {"created two-sided", JA_PLATE_BUILDER_types_Create, 1, false,
         {"Plate Thickness", "Mold Face Offset", "Opposite Thickness", "Boundary Offset 0", "Boundary Offset 1",
          "Boundary Offset 2", "Boundary Offset 3"}},
        {"created symmetric, thickness from the table", JA_PLATE_BUILDER_types_Create, 2, true,
         {"Mold Face Offset", "Boundary Offset 0", "Boundary Offset 1", "Boundary Offset 2", "Boundary Offset 3"}},
        {"adopted", JA_PLATE_BUILDER_types_Adopt, 1, false, {"Plate Thickness"}},
        {"adopted, thickness from the table", JA_PLATE_BUILDER_types_Adopt, 0, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlateParms* p = CreatedPlate();
        p->SetPlateType(c.type);
        p->GetPlateStock()->SetThickenOption(static_cast<JA_PLATE_STOCK_BUILDER_ThickenOptions>(c.thicken));
        p->GetPlateStock()->SetFlagRestrictThicknessToMaterial(c.restricted);
        EXP_expression** exps = nullptr;
        TEXT_p_t* names = nullptr;
        int n = -1;
        // Asked of a record that was never included or built, so the list depends on the
        // parameters alone.
        ASSERT_EQ(FMI_invoke_ask_exps(m_record, &exps, &names, &n), 0);
        std::vector<std::string> got;
        for (int i = 0; i < n; ++i) {
            got.emplace_back(TEXT_ask_utf8(names[i]));
            EXPECT_NE(exps[i], nullptr);
            // Each name is released on its own, after its text has been copied, and the two arrays
            // holding names and expressions are released after the loop.
            TEXT_free(names[i]);
        }
        SM_free(exps);
        SM_free(names);
        EXPECT_EQ(got, c.names);
    }
}

}  // namespace

namespace {

// Adds nothing to the fixture; it gives the region record tests a suite name of their own.
class PlateRegion : public PlateFeature {};

TEST_F(PlateRegion, SetDataRoundTripsAndDropsDeadObjects) {
    PlateParms* p = CreatedPlate();
    Ship::PlateRegionData* region = p->GetPlateRegionData();
    const tag_t gone = PlateFx::DatumPlane(0, 0, 7, 0, 0, 1);
    // The plane is deleted before SetData sees its tag, so the record is handed a reference to an
    // object that no longer exists.
    OM_delete_object(OM::TAG_ask_pointer_of_tag(gone));
    Ship::PlateUtil_RegionData_t in;
    in.regionNumber = 3;
    in.boundaries = {{m_planes[0], true}, {gone, true}, {m_planes[2], false}};
    region->SetData(&in);
    Ship::PlateUtil_RegionData_t out;
    out.boundaries = {{m_planes[3], false}};  // replaced, not added to
    region->GetData(&out);
    EXPECT_EQ(out.regionNumber, 3);
    ASSERT_EQ(out.boundaries.size(), 3u);
    // The dead object keeps its place as a null tag. Removing the entry instead would shift the
    // later ones and pair plane 2 with the wrong flip flag.
    const tag_t expected[] = {m_planes[0], NULL_TAG, m_planes[2]};
    const bool flips[] = {true, true, false};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(out.boundaries[i].object, expected[i]) << i;
        EXPECT_EQ(out.boundaries[i].flip, flips[i]) << i;
    }
    Ship::PlateUtil_RegionData_t empty;
    empty.regionNumber = 5;
    // Empty data is a valid input: it clears the three boundaries stored before and still takes
    // over the region number.
    region->SetData(&empty);
    EXPECT_EQ(region->GetNumBoundaryObjects(), 0);
    EXPECT_EQ(region->GetRegionId(), 5);
}

TEST_F(PlateRegion, MappedDataPointsAtThePlatesOwnBoundaries) {
    PlateParms* p = CreatedPlate();
    // Two boundary bodies of the same sheet: equal keys, the first one wins.
    const tag_t first = PlateFx::SheetFace(0, 0, 100, 100, 20), second = PlateFx::SheetFace(0, 0, 100, 100, 20);
    // The region must name the plate's reference to the face, not the face itself, so the first
    // sheet's reference is kept for the comparison below.
    const tag_t firstRef = FACEREF_create(first);
    FACEREF_create(second);
    p->SetNthBodyBoundary(0, TOPOL_ask_body(first));
    p->SetNthBodyBoundary(1, TOPOL_ask_body(second));
    // What a builder cloned: planes and a face of the same geometry.
    const tag_t clonePlane = PlateFx::DatumPlane(0, 500, 0, 0, -1, 0);
    const tag_t cloneFace = PlateFx::SheetFace(0, 0, 100, 100, 20);
    // Nothing in the plate lies at z 33, so this plane finds no partner. It is expected to be
    // stored as given instead of being dropped.
    const tag_t unmatched = PlateFx::DatumPlane(0, 0, 33, 0, 0, 1);
    Ship::PlateUtil_RegionData_t in;
    in.regionNumber = 1;
    in.boundaries = {{clonePlane, true}, {cloneFace, false}, {unmatched, true}};
    p->GetPlateRegionData()->SetMappedRegionData(&in, p);
    Ship::PlateUtil_RegionData_t out;
    p->GetPlateRegionData()->GetData(&out);
    ASSERT_EQ(out.boundaries.size(), 3u);
    tag_t plane = NULL_TAG;
    // The cloned plane has the point and normal of the fixture's fourth plane. What is stored must
    // be a datum reference that leads to that plane, with the flip flag carried over from the
    // input.
    EXPECT_TRUE(DATUM_is_a_datum_fref(out.boundaries[0].object, &plane));
    EXPECT_EQ(plane, m_planes[3]);
    EXPECT_TRUE(out.boundaries[0].flip);
    EXPECT_EQ(out.boundaries[1].object, firstRef);
    EXPECT_EQ(out.boundaries[2].object, unmatched);
}

}  // namespace

namespace {

// A plate adopting a 12 mm fixture plate (x 0..200, y 0..100, z 0..12)
// with a 10 mm stock; the material workbook lists S235 grade A.
class AdoptedPlate : public PlateFeature {
public:
    void SetUp() override {
        PlateFeature::SetUp();
        // Process id and test name are both in the directory name, so tests running at the same
        // time do not overwrite each other's workbook.
        m_dir = fs::temp_directory_path() / ("adopted_plate_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
        // The material data sits in one shared manager. It is emptied before and after each test,
        // or a table read from an earlier workbook could decide this one's result.
        Ship::MaterialDataManager::GetInstance().ClearMaterialData();
    }
    void TearDown() override {
        Ship::MaterialDataManager::GetInstance().ClearMaterialData();
        // The path setting outlives the test, so it is emptied before the directory it points into
        // is removed.
        PMAN_set_builtin("PMAN_Ship_Materials_Spreadsheet_WIN", "");
        fs::remove_all(m_dir);
        PlateFeature::TearDown();
    }
    // Writes a material table with a header and one row, then points the settings at it. It has to
    // run before Include, because the update compares the body with the table. It returns void, as
    // ASSERT_EQ requires.
    void Workbook(const char* thicknesses) {
        std::vector<Spreadsheet::Sheet> sheets(1);
        sheets[0].name = "SteelMaterials_mm";
        sheets[0].rows = {{Spreadsheet::Cell::Text("#Material name"), Spreadsheet::Cell::Text("Grade"),
                           Spreadsheet::Cell::Text("Mass Density"), Spreadsheet::Cell::Text("Thickness")},
                          {Spreadsheet::Cell::Text("S235"), Spreadsheet::Cell::Text("A"),
                           Spreadsheet::Cell::Number(7.85e-06), Spreadsheet::Cell::Text(thicknesses)}};
        const std::string path = (m_dir / "materials.xlsx").string();
        ASSERT_EQ(Spreadsheet::WriteWorkbook(path, sheets), 0);
        PMAN_set_builtin("PMAN_Ship_Materials_Spreadsheet_WIN", path.c_str());
        PMAN_set_builtin("PMAN_Steel_Features_Plate_Material_Thicknesses_Source_Option", "0");
    }
    PlateParms* Adopt() {
        const tag_t body = PlateFx::MakeBody([] { return PlateFx::FlatPlate(200, 100, 12); }, true);
        PlateParms* p = NewPlate(JA_PLATE_BUILDER_types_Adopt);
        p->SetAdoptionBody(body);
        // The mould side is the downward face of the adopted body, so its upward face becomes the
        // opposite side. The body is 12 thick against a stock of 10, the mismatch both tests are
        // about.
        p->SetAdoptionBodiesMoldFace(CollectorOf({PlateFx::FaceFacing(body, 0, 0, -1)}));
        return p;
    }
    fs::path m_dir;
};

TEST_F(AdoptedPlate, StockFollowsABodyThicknessTheTableLists) {
    Workbook("8,10,12");
    PlateParms* p = Adopt();
    ASSERT_EQ(Include(), 0);
    // The stock began at 10. The body measures 12 and the table lists 12, so the stock is changed
    // to fit and no diagnostic is left.
    EXPECT_EQ(EXP_ask_value_of_exp(p->GetPlateStock()->GetThickness()), 12.0);
    EXPECT_EQ(p->GetPlateStock()->GetThicknessOption(), 2);
    EXPECT_TRUE(Diagnostics().empty());
    const tag_t body = FREC_ask_body(m_record);
    std::vector<int> labels;
    for (tag_t f : PlateFx::KernelFaces(TOPOL_ask_kernel_entity(body)))
        labels.push_back(FREF_ask_face_label_of_face(f, nullptr, nullptr));
    // An adopted plate does not use the 1, 200000 and 300000 scheme of a created one. Its six
    // faces carry 20 to 25, in the kernel's own face order.
    EXPECT_EQ(labels, (std::vector<int>{20, 21, 22, 23, 24, 25}));
    const tag_t bottom = PlateFx::FaceFacing(body, 0, 0, -1), top = PlateFx::FaceFacing(body, 0, 0, 1);
    EXPECT_EQ(StringAttr(bottom, "MK_TYPE").str(), "MOLDINGLINE");
    EXPECT_EQ(StringAttr(top, "MK_TYPE").str(), "OPPOSINGMOLDINGLINE");
    EXPECT_TRUE(IsLocked(bottom, "VUZ_THICKNESS"));
    EXPECT_EQ(StringAttr(bottom, "VUZ_THICKNESS").str(), "12.000000");
}

TEST_F(AdoptedPlate, ThicknessTheTableDoesNotListIsReported) {
    Workbook("8,10");
    PlateParms* p = Adopt();
    // A mismatch the table cannot settle is a report, not a failure: the update returns 0, the
    // stock keeps its 10, and the plate still has a body.
    ASSERT_EQ(Include(), 0);
    EXPECT_EQ(EXP_ask_value_of_exp(p->GetPlateStock()->GetThickness()), 10.0);
    const auto diagnostics = Diagnostic::AskDiagnostics(OM_ask_object_tag(m_record));
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics[0].code, 3685219);
    EXPECT_EQ(diagnostics[0].text, "The stock thickness 10.000000 does not match the body thickness 12.000000.");
    EXPECT_NE(FREC_ask_body(m_record), 0u);
}

TEST_F(PlateFeature, MouldAttributeWithoutIntegerDoesNotStopThePass) {
    CreatedPlate();
    ASSERT_EQ(Include(), 0);
    const tag_t body = FREC_ask_body(m_record);
    const std::vector<tag_t> faces = PlateFx::KernelFaces(TOPOL_ask_kernel_entity(body));
    // As a body whose first face lost its side while a later one is marked.
    tag_t attdef = NULL_TAG;
    QG_ATTDEF_find("QG_MOLD_FACE_ATTR", &attdef);
    // The finished plate carries no such attribute, but the definition stays in the session after
    // the build, which lets the test put marks back by hand.
    ASSERT_NE(attdef, 0u);
    tag_t attrib = NULL_TAG;
    // The mark on the first face is created without an integer, so the pass meets it before it
    // comes to the good one on the last face.
    QG_ATTRIB_create_empty(faces.front(), attdef, &attrib);
    const tag_t last = faces.back();
    const UString before = StringAttr(TOPOL_ask_object_of_kernel(last), "MK_TYPE");
    // The side is picked so that the role has to change: a face that is MOLDINGLINE now is marked
    // 1 for the opposite side, any other is marked 0. An unchanged role would mean the pass never
    // reached this face.
    const int side = before.str() == "MOLDINGLINE" ? 1 : 0;
    QG_ATTRIB_create_empty(last, attdef, &attrib);
    QG_ATTRIB_set_ints(attrib, 0, 1, &side);
    // Runs the attribute pass by itself on the built plate, with no update around it, so the two
    // marks are all it has to work from.
    PlateParms::AssignAttribute(m_record, false);
    EXPECT_EQ(StringAttr(TOPOL_ask_object_of_kernel(last), "MK_TYPE").str(),
              side == 0 ? "MOLDINGLINE" : "OPPOSINGMOLDINGLINE");
    // The pass must also clear its marks, including the one it could not read, or they would stay
    // on the finished body.
    for (tag_t f : faces) {
        tag_t left = NULL_TAG;
        QG_ENTITY_ask_first_attrib(f, attdef, &left);
        EXPECT_EQ(left, 0u);
    }
}

TEST_F(PlateFeature, PlateSurvivesSavingAndLoading) {
    CreatedPlate();
    ASSERT_EQ(Include(), 0);
    const fs::path file = fs::temp_directory_path() / ("plate_feature_" + std::to_string(::getpid()) + ".prt");
    PART_save_as(m_part, file.string());
    PART_close_all();
    PART_part* loaded = PART_open(file.string());
    ASSERT_NE(loaded, nullptr);
    FEATURE_RECORD* plate = nullptr;
    // Closing the part ends the life of m_record and the fixture's tags, so the plate is looked up
    // again by the class of its parameters.
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(loaded)))
        if (OM::IsSubClass(r->GetParms()->GetClassId(), Ship::PlateParmsClassId)) plate = r;
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(FREC_ask_version(plate), 2);
    // A loaded record counts as current. Marking it forces a rebuild from the stored parameters,
    // which shows that they, and not just the finished body, came through the file.
    FREC_mark_out_of_date(plate);
    EXPECT_EQ(UPDATE_do_update(), 0);
    const tag_t kernel = FREC_ask_kernel_body(plate);
    double volume = 0;
    QG_TOPOL_eval_mass_props(1, &kernel, 0.0, nullptr, &volume, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NEAR(volume * 1e9, 800.0 * 400 * 10, 1e-3);
    EXPECT_EQ(StringAttr(PlateFx::FaceFacing(FREC_ask_body(plate), 0, 0, -1), "MK_TYPE").str(), "MOLDINGLINE");
    PART_close_all();
    fs::remove(file);
}

// A planar kernel sheet of n strips along x, 1 x 0.5 m.
tag_t FeatureStripSheet(int n) {
    std::vector<tag_t> lines;
    std::vector<QG_INTERVAL_t> intervals;
    for (int i = 0; i < n; ++i) {
        // For four strips the lines start at 0, 0.25, 0.5 and 0.75. The direction has unit length,
        // so the interval 0..1/n is a length in metres and each line ends where the next begins.
        const double p[3] = {1.0 * i / n, 0, 0}, d[3] = {1, 0, 0};
        tag_t l = 0;
        QG_LINE_create(p, d, &l);
        lines.push_back(l);
        intervals.push_back({{0, 1.0 / n}});
    }
    const double width[3] = {0, 0.5, 0};
    tag_t sheet = 0;
    QG_BODY_create_prism(n, lines.data(), intervals.data(), width, &sheet);
    // The lines served as input for the sweep and are deleted once the sheet exists. The caller
    // receives the sheet.
    QG_ENTITY_delete(n, lines.data());
    return sheet;
}

// A plate as a user finds it: its volume (mm3), and per face its label, its
// moulding-line role and its box, per edge its role and box (micrometres).
std::pair<double, std::multiset<std::string>> PlateLook(FEATURE_RECORD* plate) {
    const tag_t body = FREC_ask_body(plate);
    const tag_t kernel = TOPOL_ask_kernel_entity(body);
    double volume = 0;
    QG_TOPOL_eval_mass_props(1, &kernel, 0.0, nullptr, &volume, nullptr, nullptr, nullptr, nullptr);
    // A multiset makes the comparison independent of the order in which faces and edges are
    // listed, yet still counts two that look alike.
    std::multiset<std::string> look;
    auto boxText = [](tag_t object) {
        double box[6] = {0, 0, 0, 0, 0, 0};
        MODL_ask_object_box(object, box);
        std::string text;
        // Rounding to whole micrometres keeps tiny differences of a rebuild out of the text: 900
        // mm becomes 900000, and so does 899.9999999.
        for (double c : box) text += " " + std::to_string(static_cast<long>(std::lround(c * 1000)));
        return text;
    };
    for (tag_t f : BODY_ask_faces(body)) {
        const int label = FREF_ask_face_label_of_face(TOPOL_ask_kernel_entity(f), nullptr, nullptr);
        look.insert("face " + std::to_string(label) + " " + StringAttr(f, "MK_TYPE").str() + boxText(f));
    }
    for (tag_t e : BODY_ask_edges(body)) look.insert("edge " + StringAttr(e, "MK_TYPE").str() + boxText(e));
    return {volume * 1e9, look};
}

// Plates on flat moulds of one, four and sixteen faces: each is the same
// 800 x 400 x 10 plate with one mould-side face, and each comes back from the
// saved part as it was made, also when built again.
TEST_F(PlateFeature, PlatesOnMouldsOfSeveralFacesSurviveSavingAndLoading) {
    // The loop makes one plate per count in the same part, so the saved file holds three plates,
    // in this order.
    const int counts[] = {1, 4, 16};
    std::vector<std::pair<double, std::multiset<std::string>>> made;
    for (int n : counts) {
        SCOPED_TRACE(testing::Message() << n << " faces");
        const std::vector<tag_t> mould =
            n == 1 ? std::vector<tag_t>{m_sheet} : BODY_ask_faces(PlateFx::MakeBody([n] { return FeatureStripSheet(n); }));
        PlateParms* p = NewPlate(JA_PLATE_BUILDER_types_Create);
        p->SetMoldFace(CollectorOf(mould));
        AddPlaneBoundaries(p);
        ASSERT_EQ(Include(), 0);
        made.push_back(PlateLook(m_record));
        // A relative tolerance of one in a million, which is 3.2 mm3 here.
        EXPECT_NEAR(made.back().first, 800.0 * 400 * 10, 800.0 * 400 * 10 * 1e-6);
        // Six faces whatever the mould's faces: the strips' pieces of the
        // mould side are one face, as the one face's piece is.
        std::size_t faces = 0, mouldSide = 0;
        for (const std::string& t : made.back().second) {
            if (t.rfind("face", 0) != 0) continue;
            ++faces;
            // Adds 1 when the text starts with this prefix. The spaces around the label and role
            // make it match label 1 exactly, not a longer number that begins with 1.
            mouldSide += t.rfind("face 1 MOLDINGLINE ", 0) == 0;
        }
        EXPECT_EQ(faces, 6u);
        EXPECT_EQ(mouldSide, 1u);
        // Each face keeps its label and place whichever road the kernel takes
        // to imprint the boundaries (the labels of plates saved before).
        const std::string z = n == 1 ? "10000" : "-10000", lo = n == 1 ? "0" : z, hi = n == 1 ? z : "0";
        // Each line gives the lowest corner, then the highest. The plate on the single sheet grows
        // up to z 10000, those on the strips grow down to -10000, so lo and hi swap to keep the
        // lower value first.
        const std::multiset<std::string> expected = {
            "face 1 MOLDINGLINE 100000 50000 0 900000 450000 0",
            "face 200000 OPPOSINGMOLDINGLINE 100000 50000 " + z + " 900000 450000 " + z,
            "face 300000 <none> 100000 50000 " + lo + " 100000 450000 " + hi,
            "face 300001 <none> 100000 50000 " + lo + " 900000 50000 " + hi,
            "face 300002 <none> 100000 450000 " + lo + " 900000 450000 " + hi,
            "face 300003 <none> 900000 50000 " + lo + " 900000 450000 " + hi};
        std::multiset<std::string> faceLook;
        for (const std::string& t : made.back().second)
            if (t.rfind("face", 0) == 0) faceLook.insert(t);
        EXPECT_EQ(faceLook, expected);
    }
    const fs::path file = fs::temp_directory_path() / ("plate_moulds_" + std::to_string(::getpid()) + ".prt");
    PART_save_as(m_part, file.string());
    PART_close_all();
    PART_part* loaded = PART_open(file.string());
    ASSERT_NE(loaded, nullptr);
    std::vector<FEATURE_RECORD*> plates;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(loaded)))
        if (OM::IsSubClass(r->GetParms()->GetClassId(), Ship::PlateParmsClassId)) plates.push_back(r);
    // The loops below pair plates with the looks in made by index, so the count has to agree, and
    // the records have to come in the order in which the plates were made.
    ASSERT_EQ(plates.size(), made.size());
    for (std::size_t i = 0; i < plates.size(); ++i) {
        SCOPED_TRACE(testing::Message() << counts[i] << " faces, loaded");
        // Compares the volume exactly as well, since loading alone computes nothing anew. After
        // the rebuild below the volume gets a small relative tolerance instead.
        EXPECT_EQ(PlateLook(plates[i]), made[i]);
    }
    for (FEATURE_RECORD* r : plates) FREC_mark_out_of_date(r);
    EXPECT_EQ(UPDATE_do_update(), 0);
    for (std::size_t i = 0; i < plates.size(); ++i) {
        SCOPED_TRACE(testing::Message() << counts[i] << " faces, loaded and built again");
        const auto again = PlateLook(plates[i]);
        EXPECT_NEAR(again.first, made[i].first, made[i].first * 1e-9);
        EXPECT_EQ(again.second, made[i].second);
    }
    PART_close_all();
    fs::remove(file);
}

}  // namespace

namespace {

// The x range (part units) of an object's box.
std::pair<double, double> XRange(tag_t object) {
    double box[6] = {0, 0, 0, 0, 0, 0};
    MODL_ask_object_box(object, box);
    // The box holds the lowest corner in places 0 to 2 and the highest in 3 to 5, so 0 and 3 are
    // the two ends in x.
    return {box[0], box[3]};
}

// These plates are bounded by curves instead of the fixture's four offset planes, which is what
// selects a different way of trimming.
class CurvePlate : public PlateFeature {
public:
    // Two rectangles side by side on the sheet, x 100..500 and 500..900, y
    // 100..400; the middle line carries a weld attribute.
    PlateParms* Plate() {
        PlateParms* p = NewPlate(JA_PLATE_BUILDER_types_Create);
        p->SetMoldFace(CollectorOf({m_sheet}));
        auto line = [](double x0, double y0, double x1, double y1) {
            const double a[3] = {x0, y0, 0}, b[3] = {x1, y1, 0};
            return CURVE_create_line(a, b);
        };
        const tag_t middle = line(500, 100, 500, 400);
        // The attribute goes onto the curve before the plate is built, because the build is what
        // passes it from the curve to the edges it cuts.
        Attr::SetUserAttribute(middle, "Weld", "WELD_TYPE", Attr::Value(UString("FILLET")));
        const tag_t section = SC_create_section();
        // The first four lines close the outer rectangle. The middle one joins its long sides and
        // splits it into two regions of 400 x 300.
        for (tag_t c : {line(100, 100, 900, 100), line(900, 100, 900, 400), line(900, 400, 100, 400),
                        line(100, 400, 100, 100), middle})
            SC_section_add_element(section, {c});
        p->SetCurveBoundary(static_cast<SC_section*>(OM::TAG_ask_pointer_of_tag(section)));
        return p;
    }
};

TEST_F(CurvePlate, CurvesAloneTakeTheRegionPathAndHandOnTheirAttributes) {
    Plate();
    ASSERT_EQ(Include(), 0);
    const tag_t body = FREC_ask_body(m_record);
    ASSERT_NE(body, 0u);
    const tag_t kernel = TOPOL_ask_kernel_entity(body);
    double volume = 0;
    QG_TOPOL_eval_mass_props(1, &kernel, 0.0, nullptr, &volume, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NEAR(volume * 1e9, 400.0 * 300 * 10, 1e-3);  // one of the two regions
    int welded = 0, common = 0;
    for (tag_t e : BODY_ask_edges(body)) {
        const auto x = XRange(e);
        // True for an edge that lies wholly in the plane x 500: the two along the line's direction
        // and also the upright ones at its ends.
        const bool middle = std::fabs(x.first - 500) < 1e-3 && std::fabs(x.second - 500) < 1e-3;
        if (StringAttr(e, "WELD_TYPE").str() == "FILLET") {
            ++welded;
            EXPECT_TRUE(middle) << "edge at x " << x.first << ".." << x.second;
        }
        if (Attr::HasUserAttribute(e, "VUZ_COMMON_EDGE", Attr::TYPE_INTEGER)) {
            ++common;
            EXPECT_TRUE(middle) << "edge at x " << x.first << ".." << x.second;
        }
    }
    // The checks in the loop pass trivially when no edge carries the attributes, so these two make
    // sure that some do.
    EXPECT_GT(welded, 0);
    EXPECT_GT(common, 0);
}

TEST_F(CurvePlate, OneBoundaryPlaneMoreTakesTheNeatTrimPath) {
    PlateParms* p = Plate();
    auto* list = static_cast<Ship::PlateBoundaryList*>(OM_create_object(Ship::PlateBoundaryListClassId));
    list->SetNthOffsetBoundaryObjs(0, CollectorOf({m_planes[0]}));
    // The plane stands at x 0 with its normal along +x, so it moves to x 300 and runs through the
    // left rectangle.
    list->SetNthDistanceExps(0, Length("300"));
    list->SetNthFlipFlags(0, false);
    p->SetFacePlaneBoundaryObjects(list);
    // The neat trim cuts along curves only in a projection direction (the
    // region path needs none): without one the boundaries enclose nothing.
    EXPECT_EQ(Include(), 3685206);
    EXPECT_EQ(FREC_ask_body(m_record), 0u);
}

}  // namespace

namespace {

TEST_F(PlateFeature, BodyHandedOverWithoutUpdateGetsItsManufacturingData) {
    const fs::path dir = fs::temp_directory_path() / ("plate_manprep_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        // The inner block closes the stream, and with it writes the file out, before anything
        // reads the configuration.
        std::ofstream config(dir / "rarevire_manufacturing_config.dat");
        config << "PLANAR_FORM FLAT\nCURVED_FORM CURVED\nFORMED_FORM FORMED\n"
                  "COMPONENT_TYPE PART_TYPE\nCOMPONENT_NAME PART_NAME\nCOMPONENT_PLATE_SIZE PART_PLATE_SIZE\n";
    }
    // Set before the call that needs the configuration and removed at the end, because the
    // environment is shared with the tests that follow.
    setenv("RAREVIRE_CONFIG_DIR", dir.c_str(), 1);
    const tag_t body = PlateFx::MakeBody([] { return PlateFx::FlatPlate(2000, 1000.5, 12); });
    Attr::SetUserAttribute(body, "Plate Attributes", "VUZ_TYPE", Attr::Value(UString("plate")));
    PlateParms* p = NewPlate(JA_PLATE_BUILDER_types_Adopt);
    // The record is never included and no update runs. The call works on the body it is handed and
    // writes to that body and to the part.
    p->ProcessBodyInformationNoUpdate(m_part, body);
    EXPECT_EQ(StringAttr(body, "VUZ_NAME").str(), "PLATE");
    EXPECT_EQ(StringAttr(body, "SA_NAME").str(), "PLATE");
    EXPECT_EQ(StringAttr(body, "SA_TYPE").str(), "plate");
    // FLAT is the word the configuration gives for PLANAR_FORM, and this body is a flat plate. The
    // size below is length, X, width, each with three decimals.
    EXPECT_EQ(StringAttr(body, "SA_FORM").str(), "FLAT");
    EXPECT_EQ(StringAttr(body, "SA_PLATE_SIZE").str(), "2000.000X1000.500");
    EXPECT_EQ(StringAttr(body, "SA_LENGTH").str(), "2000.000");
    EXPECT_EQ(StringAttr(body, "SA_WIDTH").str(), "1000.500");
    // The COMPONENT_ lines of the configuration supply the names of the part attributes, so
    // PART_TYPE is found under the name written there and not under a fixed one.
    EXPECT_EQ(StringAttr(PartTag(), "PART_TYPE").str(), "plate");
    EXPECT_EQ(StringAttr(PartTag(), "PART_NAME").str(), "PLATE");
    EXPECT_EQ(StringAttr(PartTag(), "PART_PLATE_SIZE").str(), "2000.000X1000.500");
    unsetenv("RAREVIRE_CONFIG_DIR");
    fs::remove_all(dir);
}

}  // namespace

namespace {

TEST_F(PlateFeature, ParentsAndDialogParents) {
    PlateParms* p = CreatedPlate();
    const tag_t boundaryBody = PlateFx::MakeBody([] { return PlateFx::FlatPlate(50, 50, 5, 100); });
    p->SetNthBodyBoundary(0, boundaryBody);
    OM::Set* parents = OM::OM_create_set();
    ASSERT_EQ(FMI_invoke_ask_parents(m_record, 0, parents), 0);
    const std::vector<tag_t> members = parents->Members();
    // Taken as a set, because the order of the parents does not matter here. The comparison below
    // is still exact, so an unexpected extra parent fails it too.
    const std::set<tag_t> got(members.begin(), members.end());
    OM_delete_object(parents);
    // The mould collector and the sheet's body it names, each boundary
    // collector and its plane, the boundary body.
    std::set<tag_t> wanted{OM_ask_object_tag(p->GetMoldFace()), TOPOL_ask_body(m_sheet), boundaryBody};
    for (int j = 0; j < 4; ++j) {
        wanted.insert(OM_ask_object_tag(p->GetFacePlaneBoundaryObjects()->GetNthOffsetBoundaryObjs(j)));
        wanted.insert(m_planes[j]);
    }
    // The mould face and the planes sit inside collectors, yet both the collector and what it
    // names are expected, so a change to either reaches the plate.
    EXPECT_EQ(got, wanted);

    CMCP_parent_select_c* list = nullptr;
    int count = 0;
    ASSERT_EQ(FMI_invoke_ui_parents(m_record, &list, &count), 0);
    std::vector<std::string> labels;
    // The labels are copied into strings first, since the list that holds them is released right
    // after the loop.
    for (int i = 0; i < count; ++i) labels.emplace_back(list[i].label);
    SM_free(list);
    // Here the order counts, as it is what a dialog shows: the mould faces, then the boundary
    // collectors one by one, then the boundary bodies.
    EXPECT_EQ(labels, (std::vector<std::string>{"Mold Face", "Boundary Face or Plane", "Boundary Face or Plane",
                                                "Boundary Face or Plane", "Boundary Face or Plane",
                                                "Body Boundary"}));
}

// A projection direction that is a smart direction between two points made
// by point features: the plate depends on the direction and, for an update,
// on the features that made its points, for an edit on the points
// themselves; the direction follows its points.
TEST_F(PlateFeature, SmartDirectionBringsItsPointsOrTheirFeaturesAsParents) {
    PlateParms* p = CreatedPlate();
    CM_part* cm = PART_ask_cm_part_of_part_p(m_part);
    const double a[3] = {0, 0, 0}, b[3] = {0, 0, 10};
    const tag_t from = POINT_create(a), to = POINT_create(b);
    // Each point gets a feature that makes it, so there are two possible parents for one end: the
    // point itself or its feature.
    FEATURE_RECORD* fromFeature = PNTF_create(cm, from);
    FEATURE_RECORD* toFeature = PNTF_create(cm, to);
    const tag_t direction = SO_create_direction_two_points(from, to);
    ASSERT_TRUE(SO_is_smart_object(direction));
    p->SetVectorTag(direction);
    struct Case {
        const char* name;
        // The mode passed to the parent query: 0 asks on behalf of an update, 3 on behalf of an
        // edit.
        int mode;
        std::set<tag_t> wanted;
    } cases[] = {
        {"an update", 0, {direction, OM_ask_object_tag(fromFeature), OM_ask_object_tag(toFeature)}},
        {"an edit", 3, {direction, from, to}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OM::Set* parents = OM::OM_create_set();
        ASSERT_EQ(FMI_invoke_ask_parents(m_record, c.mode, parents), 0);
        const std::vector<tag_t> members = parents->Members();
        OM_delete_object(parents);
        // Checks for presence instead of equality, because the mould and boundary parents of the
        // plate are in the same list.
        for (tag_t t : c.wanted)
            EXPECT_NE(std::find(members.begin(), members.end(), t), members.end()) << "tag " << t;
        // Of points and features, the pair that was not asked for must be absent. Otherwise an
        // update would name the points next to the features that already stand for them.
        for (tag_t t : {from, to, OM_ask_object_tag(fromFeature), OM_ask_object_tag(toFeature)}) {
            if (!c.wanted.count(t)) {
                EXPECT_EQ(std::find(members.begin(), members.end(), t), members.end()) << "tag " << t;
            }
        }
    }

    double d[3] = {0, 0, 0};
    ASSERT_TRUE(DIRR_ask_direction(direction, d));
    // From the origin to (0, 0, 10) the result is (0, 0, 1): the direction comes back with length
    // 1, whatever the distance between the points.
    EXPECT_DOUBLE_EQ(d[2], 1.0);
    const double side[3] = {10, 0, 0};
    // Moving the end point to (10, 0, 0) must turn the direction to +x at the next question, with
    // no update in between.
    POINT_set_position(to, side);
    ASSERT_TRUE(DIRR_ask_direction(direction, d));
    EXPECT_DOUBLE_EQ(d[0], 1.0);
    EXPECT_DOUBLE_EQ(d[2], 0.0);
    // Points at one place give no direction, not the last one.
    POINT_set_position(to, a);
    EXPECT_FALSE(DIRR_ask_direction(direction, d));
    // Two equal points are refused when the direction is created, while points that come together
    // later merely leave it without an answer.
    EXPECT_THROW(SO_create_direction_two_points(from, from), Error::Exception);
}

// A smart direction is stored with the part: after saving and loading, the
// plate's direction still follows its points.
TEST_F(PlateFeature, SmartDirectionSurvivesSavingAndLoading) {
    PlateParms* p = CreatedPlate();
    const double a[3] = {0, 0, 0}, b[3] = {0, 0, 10};
    const tag_t from = POINT_create(a), to = POINT_create(b);
    // The two points have no features of their own here, so the file has to carry the points and
    // their link to the direction.
    p->SetVectorTag(SO_create_direction_two_points(from, to));
    ASSERT_EQ(Include(), 0);
    const fs::path file = fs::temp_directory_path() / ("plate_direction_" + std::to_string(::getpid()) + ".prt");
    PART_save_as(m_part, file.string());
    PART_close_all();
    PART_part* loaded = PART_open(file.string());
    ASSERT_NE(loaded, nullptr);
    // The loaded part becomes the work part before one of its points is moved.
    CONTEXT_set_work_part(loaded);
    PlateParms* plate = nullptr;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(loaded)))
        if (auto* q = dynamic_cast<PlateParms*>(r->GetParms())) plate = q;
    ASSERT_NE(plate, nullptr);
    const tag_t direction = plate->GetVectorTag();
    ASSERT_TRUE(SO_is_smart_object(direction));
    // The points come back in the order they were given, start first, so index 1 is the end point.
    // Moving it to (0, 10, 0) must turn the direction to +y.
    const std::vector<tag_t> points = SO_ask_parents(direction);
    ASSERT_EQ(points.size(), 2u);
    const double side[3] = {0, 10, 0};
    POINT_set_position(points[1], side);
    double d[3] = {0, 0, 0};
    ASSERT_TRUE(DIRR_ask_direction(direction, d));
    EXPECT_DOUBLE_EQ(d[1], 1.0);
    PART_close_all();
    fs::remove(file);
}

}  // namespace
