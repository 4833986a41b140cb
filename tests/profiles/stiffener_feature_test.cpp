// The stiffener feature: its stored inputs across saving and reopening, the
// references it keeps of its geometry, the conversion of older parts, what
// it tells the feature manager, the labels of its body's faces, and the
// attributes applying it leaves on a body and its faces.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <set>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "plate_sheets.h"
#include "stiffener_fixtures.h"
#include "plate_sheets.h"
#include "ship/no/ind/Ship_EndCutParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelFeatureSpreadsheetParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_StiffenerParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_StiffenerStock_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/mfgoutput/Ship_ManPrepUtils.h"
#include "ship/no/ind/profiles/Ship_ProfileUtilities.h"
#include "ship/no/ind/profiles/Ship_StiffenerMaker.h"
#include "vemo/attr.h"
#include "vemo/feature.h"
#include "vemo/kernel_qgp.h"
#include "vemo/body_topology.h"
#include "vemo/diagnostic.h"
#include "vemo/display_state.h"
#include "vemo/env.h"
#include "vemo/exp.h"
#include "vemo/face_label.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;
using Vemo::Ship::StiffenerMaker;
using Vemo::Ship::StiffenerParms;
using Vemo::Ship::StiffenerStock;
namespace fs = std::filesystem;

namespace {

// The code a profile section without its spreadsheet feature gives: CM_apply_frec returns it and
// the record's first diagnostic carries it.
const int kSectionSketchMissing = 671397;
const double kPi = 3.14159265358979323846;
// The tolerances the manufacturing preparation measures profile lengths with.
const double kLengthTolerances[2] = {1e-10, 0.01};

// Makes a system expression in the work part from the text, with the default length unit, so "250"
// evaluates to 250. Each call makes a new expression, so no two inputs of a stiffener share one.
EXP_expression* Length(const char* rhs) {
    return EXP_create_sys_exp_with_units_all_errors(OM_ask_object_tag(CONTEXT_ask_work_part()), rhs,
                                                    UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH));
}

std::string StringAttr(tag_t object, const char* title, std::string* category = nullptr, bool* locked = nullptr) {
    Attr::UserAttribute a;
    if (!Attr::GetUserAttribute(object, title, Attr::TYPE_STRING, &a)) return "<none>";
    if (category) *category = a.category.str();
    if (locked) *locked = a.locked;
    return a.value.GetString().str();
}

// Every test starts with a fresh work part and ends with all parts closed, so no tag or record
// carries over from one test to the next.
class StiffenerFeature : public ::testing::Test {
protected:
    // The two built-in names are the values the tests expect back as VUZ_TYPE, "ShipPlate" for a
    // plate section and "ShipProfile" for a profile one. m_part is taken last, because the work
    // part it stands for comes from NewPart.
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PMAN_set_builtin("PMAN_Ship_Feature_Identifier_Sheet", "ShipPlate");
        PMAN_set_builtin("PMAN_Ship_Feature_Identifier_Profile", "ShipProfile");
        PlateFx::NewPart("stiffener_feature");
        m_part = OM_ask_object_tag(CONTEXT_ask_work_part());
    }
    void TearDown() override { PART_close_all(); }

    // A stiffener record, not yet in the history, with a stock of the
    // section type.
    StiffenerParms* NewStiffener(JA_STIFFENER_STOCK_BUILDER_StockSectionType section, FEATURE_RECORD** record = nullptr) {
        FEATURE_RECORD* r = nullptr;
        // EXPECT and not ASSERT here, because gtest's fatal assertions need a function that
        // returns void.
        EXPECT_EQ(0, CM_create_frec(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()),
                                    Ship::StiffenerParmsClassId, &r));
        auto* p = static_cast<StiffenerParms*>(r->GetParms());
        StiffenerStock* stock = Ship::StiffenerStockFactory::Create(m_part);
        stock->SetSectionType(section);
        // The plate stock is attached whatever the section type, so that one stock can be switched
        // between plate and profile, as PlateAndProfileSetsReplaceEachOther does. The values 12,
        // 150, "Steel" and "AH36" are compared in the tests; changing one here means changing them
        // there.
        Ship::PlateStock* plate = Ship::PlateStockFactory::Create(m_part);
        EXP_edit_exp_no_update(m_part, plate->GetThickness(), "12");
        plate->SetMaterialName(UString("Steel"));
        plate->SetMaterialGradeName(UString("AH36"));
        stock->SetPlateStockObject(plate);
        EXP_edit_exp_no_update(m_part, stock->GetPlateHeight(), "150");
        p->SetStiffenerStock(stock);
        // Tests that include, apply or convert the stiffener need the record; the others work on
        // the parameters alone.
        if (record) *record = r;
        return p;
    }

    // Saves the work part under the name, closes it, opens it again and gives
    // its stiffener record (null when there is none).
    static FEATURE_RECORD* SavedAndReopened(const char* name) {
        const std::string file = ::testing::TempDir() + name;
        // A file left by an earlier run would otherwise be in the way of the save, or be opened in
        // place of the new one.
        std::remove(file.c_str());
        PART_save_as(CONTEXT_ask_work_part(), file);
        // With every part closed, the opening below has to read the file and cannot find the part
        // still loaded. Callers go on with the returned record and not with what they held before.
        PART_close_all();
        PART_part* part = PART_open(file);
        if (!part) return nullptr;
        // The records are searched by class, subclasses included. With several stiffeners in the
        // part the last one found would win; the tests that call this put a single one in the
        // history.
        FEATURE_RECORD* back = nullptr;
        for (FEATURE_RECORD* f : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
            if (OM::IsSubClass(f->GetParms()->GetClassId(), Ship::StiffenerParmsClassId)) back = f;
        return back;
    }

    // The work part's object tag: it owns the stocks and the edited expressions, and the
    // manufacturing tests read the part's own attributes from it.
    tag_t m_part = NULL_TAG;
};

// Sets inputs of different kinds (enums, flags, lengths, tolerances, strings, an array of
// objects), saves, reopens, and reads them from the record found in the file.
TEST_F(StiffenerFeature, StoredInputsSurviveSavingAndReopening) {
    FEATURE_RECORD* r = nullptr;
    StiffenerParms* p = NewStiffener(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate, &r);
    p->GetStiffenerStock()->SetAnchorPoint(UString("Heel"));
    p->SetType(JA_STIFFENER_BUILDER_types_EdgeReinforcement);
    // The lengths 5, 250, 10 and 50 all differ, so two fields swapped in storage would show in the
    // checks below.
    p->SetFaceOffset(Length("5"));
    p->SetPathOffset(Length("250"));
    p->SetPathReverseDirection(true);
    // The two limits get different methods, each with the expression that goes with it: the start
    // a square cut with clearance 10, the end a value of 50. A mix-up of start and end cannot pass
    // unnoticed.
    p->SetStartLimitMethod(JA_STIFFENER_LIMIT_BUILDER_LimitType_SquareCut);
    p->SetStartSquareCutClearance(Length("10"));
    p->SetEndLimitMethod(JA_STIFFENER_LIMIT_BUILDER_LimitType_Value);
    p->SetEndLimitValue(Length("50"));
    p->SetOrientType(JA_STIFFENER_BUILDER_OrientationMethod_DatumCSYS);
    // The orientation's objects: two datum planes of the part.
    const double origin[3] = {0, 0, 0}, alongX[3] = {1, 0, 0}, alongY[3] = {0, 1, 0};
    p->SetOrientCsysElement(0, DPLANE_create(origin, alongX));
    p->SetOrientCsysElement(1, DPLANE_create(origin, alongY));
    p->SetMountingMethod(JA_STIFFENER_BUILDER_MountingMethods_AlongWeb);
    p->SetEdgeReinforcementAlignment(JA_STIFFENER_BUILDER_EdgeReinforcementAlignmentMethod_OppositeGuide);
    p->SetDistanceTolerance(0.01);
    p->SetAngularTolerance(0.5);
    p->SetAlgorithmVersion(7);
    // NewStiffener leaves the record outside the history. It has to join it before the save, as
    // the reopened stiffener is looked up among the part's records.
    CM_include_frec(r, true);

    // From here on the checks go through back and q; p and r belong to the part that has been
    // closed.
    FEATURE_RECORD* back = SavedAndReopened("stiffener_feature_kept.prt");
    ASSERT_NE(nullptr, back);
    auto* q = static_cast<StiffenerParms*>(back->GetParms());
    StiffenerStock* stock = q->GetStiffenerStock();
    // Fatal, because the lines that follow dereference the stock.
    ASSERT_NE(nullptr, stock);
    EXPECT_EQ(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate, stock->GetSectionType());
    EXPECT_EQ("Heel", stock->GetAnchorPoint().str());
    EXPECT_DOUBLE_EQ(150, EXP_ask_value_of_exp(stock->GetPlateHeight()));
    ASSERT_NE(nullptr, stock->GetPlateStockObject());
    EXPECT_DOUBLE_EQ(12, EXP_ask_value_of_exp(stock->GetPlateStockObject()->GetThickness()));
    EXPECT_EQ("AH36", stock->GetPlateStockObject()->GetMaterialGradeName().str());
    EXPECT_EQ(JA_STIFFENER_BUILDER_types_EdgeReinforcement, q->GetType());
    EXPECT_DOUBLE_EQ(5, EXP_ask_value_of_exp(q->GetFaceOffset()));
    EXPECT_DOUBLE_EQ(250, EXP_ask_value_of_exp(q->GetPathOffset()));
    EXPECT_TRUE(q->GetPathReverseDirection());
    // Never set above, so it must still be false: the path's reverse flag, which was set, must not
    // end up in the face's.
    EXPECT_FALSE(q->GetFaceReverseDirection());
    EXPECT_EQ(JA_STIFFENER_LIMIT_BUILDER_LimitType_SquareCut, q->GetStartLimitMethod());
    EXPECT_DOUBLE_EQ(10, EXP_ask_value_of_exp(q->GetStartSquareCutClearance()));
    EXPECT_DOUBLE_EQ(50, EXP_ask_value_of_exp(q->GetEndLimitValue()));
    ASSERT_EQ(2, q->GetOrientCsysLength());
    // The order of the elements counts. Plane 0 was made with normal (1, 0, 0) and plane 1 with
    // (0, 1, 0), so the expected x and y are 1, 0 and then 0, 1.
    for (int i = 0; i < 2; ++i) {
        double at[3], normal[3];
        ASSERT_TRUE(DPLANE_ask(q->GetOrientCsysElement(i), at, normal)) << i;
        EXPECT_DOUBLE_EQ(normal[0], i == 0 ? 1 : 0) << i;
        EXPECT_DOUBLE_EQ(normal[1], i == 0 ? 0 : 1) << i;
    }
    EXPECT_EQ(JA_STIFFENER_BUILDER_MountingMethods_AlongWeb, q->GetMountingMethod());
    EXPECT_EQ(JA_STIFFENER_BUILDER_EdgeReinforcementAlignmentMethod_OppositeGuide, q->GetEdgeReinforcementAlignment());
    EXPECT_DOUBLE_EQ(0.01, q->GetDistanceTolerance());
    EXPECT_DOUBLE_EQ(0.5, q->GetAngularTolerance());
    EXPECT_EQ(7, q->GetAlgorithmVersion());
}

// Puts one object of each kind into the four geometry inputs and checks that the getters and the
// parents give back that very object, whatever the record holds internally.
TEST_F(StiffenerFeature, GeometryIsKeptThroughTheHostsReferences) {
    // One flat plate supplies the face, the edge and the body of the cases; the datum plane and
    // the section stand on their own.
    const tag_t body = PlateFx::MakeBody([] { return PlateFx::FlatPlate(1000, 500, 12); });
    const tag_t face = PlateFx::FaceFacing(body, 0, 0, 1);
    const tag_t edge = BODY_ask_edges(body).front();
    const double o[3] = {0, 0, 0}, n[3] = {1, 0, 0};
    const tag_t plane = DPLANE_create(o, n);
    const tag_t section = SC_create_section();
    struct Case {
        const char* what;
        tag_t object;
        std::function<bool(tag_t)> isReference;
    };
    const std::vector<Case> cases = {
        {"face", face, [&](tag_t t) { return FACEREF_ask_face(t) == face; }},
        {"datum plane", plane, [&](tag_t t) { tag_t p = NULL_TAG; return DATUM_is_a_datum_fref(t, &p) && p == plane; }},
        {"edge", edge, [&](tag_t t) { return EDGEREF_ask_edge(t) == edge; }},
        {"body", body, [&](tag_t t) { return BREF_ask_zaneid_of_bref(t) == body; }},
        {"section", section, [&](tag_t t) { return t == section; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StiffenerParms* p = NewStiffener(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate);
        // The same object goes into all four inputs, so each setter and getter pair is tried with
        // each kind of geometry.
        p->SetPlacementGeometry(c.object);
        p->SetPathGeometry(c.object);
        p->SetStartLimitGeometry(c.object);
        p->SetEndLimitGeometry(c.object);
        for (tag_t got : {p->GetPlacementGeometry(), p->GetPathGeometry(), p->GetStartLimitGeometry(),
                          p->GetEndLimitGeometry()})
            EXPECT_EQ(c.object, got);
        // Two stiffeners on one object share its reference.
        StiffenerParms* other = NewStiffener(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate);
        other->SetPlacementGeometry(c.object);
        // The caller makes the set, GetParents adds to it, and the caller deletes it again. The
        // set must hold the object itself, since that is what the tag of the case names.
        OM::Set* parents = OM::OM_create_set();
        p->GetParents(p->AskOwningRecord(), 0, parents);
        EXPECT_TRUE(parents->Contains(c.object));
        OM_delete_object(parents);
    }
}

// Converts records in memory by calling the part conversion with an older version number, so no
// old part file is needed. Stored method 3 becomes 1 for versions 47 and 48 but stays 3 for 49,
// and methods 2 and 0 pass through version 48 unchanged.
TEST_F(StiffenerFeature, OlderPartsMapTheirSquareCutLimitMethod) {
    struct Case {
        int version;
        // Plain numbers, cast to the enum when set, because the conversion works on the stored
        // value.
        int stored;
        int expected;
    };
    for (const Case& c : std::vector<Case>{{48, 3, 1}, {47, 3, 1}, {49, 3, 3}, {48, 2, 2}, {48, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " method " << c.stored);
        FEATURE_RECORD* r = nullptr;
        StiffenerParms* p = NewStiffener(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate, &r);
        p->SetStartLimitMethod(static_cast<JA_STIFFENER_LIMIT_BUILDER_LimitType>(c.stored));
        p->SetEndLimitMethod(static_cast<JA_STIFFENER_LIMIT_BUILDER_LimitType>(c.stored));
        // One call converts both limits; the start and the end are checked against the same
        // expected number.
        EXPECT_EQ(0, FMI_invoke_part_convert(r, c.version));
        EXPECT_EQ(c.expected, p->GetStartLimitMethod());
        EXPECT_EQ(c.expected, p->GetEndLimitMethod());
    }
}

// Checks which expressions the stiffener reports, and under which labels, for two combinations of
// section, limit methods and orientation.
TEST_F(StiffenerFeature, ExpressionsFollowSectionLimitsAndOrientation) {
    struct Case {
        const char* what;
        JA_STIFFENER_STOCK_BUILDER_StockSectionType section;
        JA_STIFFENER_LIMIT_BUILDER_LimitType start, end;
        JA_STIFFENER_BUILDER_OrientationMethod orient;
        // Compared as a whole vector, so the order of the labels is part of what is expected.
        std::vector<std::string> labels;
    };
    const auto P = JA_STIFFENER_STOCK_BUILDER_StockSectionType_Profile;
    const auto Pl = JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate;
    const auto V = JA_STIFFENER_LIMIT_BUILDER_LimitType_Value;
    const auto S = JA_STIFFENER_LIMIT_BUILDER_LimitType_SquareCut;
    const auto N = JA_STIFFENER_LIMIT_BUILDER_LimitType_NeatTrim;
    // In the first case both limits go by value and the face normal orientation adds the mounting
    // angle. In the second the plate section adds thickness and height in front, the square cut
    // start is labelled "Start Limit" without "Value", the neat trim end adds nothing, and the
    // datum csys drops the mounting angle.
    const std::vector<Case> cases = {
        {"profile, values", P, V, V, JA_STIFFENER_BUILDER_OrientationMethod_FaceNormal,
         {"Placement Geometry Offset", "Path Offset", "Start Limit Value", "End Limit Value", "Mounting Angle"}},
        {"plate, square cut and neat trim, datum csys", Pl, S, N, JA_STIFFENER_BUILDER_OrientationMethod_DatumCSYS,
         {"Plate Thickness", "Plate Height", "Placement Geometry Offset", "Path Offset", "Start Limit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StiffenerParms* p = NewStiffener(c.section);
        // All seven expressions are set in both cases. A label missing from the result is
        // therefore left out because of the section, limit or orientation method, and not because
        // its expression was never there.
        for (auto set : {&StiffenerParms::SetFaceOffset, &StiffenerParms::SetPathOffset,
                         &StiffenerParms::SetStartLimitValue, &StiffenerParms::SetEndLimitValue,
                         &StiffenerParms::SetStartSquareCutClearance, &StiffenerParms::SetEndSquareCutClearance,
                         &StiffenerParms::SetMountingAngle})
            (p->*set)(Length("1"));
        p->SetStartLimitMethod(c.start);
        p->SetEndLimitMethod(c.end);
        p->SetOrientType(c.orient);
        std::vector<EXP_expression*> exps;
        std::vector<UString> labels;
        // AskExps fills two vectors, the expressions and their labels; the labels are what this
        // test compares.
        p->AskExps(nullptr, nullptr, exps, labels);
        std::vector<std::string> got;
        for (const UString& l : labels) got.push_back(l.str());
        EXPECT_EQ(c.labels, got);
    }
}

// Geometry that is stored but not used by the current methods must not count as a parent, since it
// would tie the stiffener to an object it does not depend on.
TEST_F(StiffenerFeature, ParentsAreTheGeometryTheMethodsUse) {
    StiffenerParms* p = NewStiffener(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate);
    // Four separate sections, so each tag in the result names exactly one input.
    const tag_t a = SC_create_section(), b = SC_create_section(), start = SC_create_section(),
                end = SC_create_section();
    const double d[3] = {0, 0, 1};
    const tag_t vector = DIRR_create(d);
    p->SetPlacementGeometry(a);
    p->SetPathGeometry(b);
    p->SetStartLimitGeometry(start);
    p->SetEndLimitGeometry(end);
    p->SetOrientVector(vector);
    // A limit by value needs no geometry, so the start section, though set above, must be missing
    // from the parents. The neat trim end does need its section, and the vector orientation its
    // vector.
    p->SetStartLimitMethod(JA_STIFFENER_LIMIT_BUILDER_LimitType_Value);
    p->SetEndLimitMethod(JA_STIFFENER_LIMIT_BUILDER_LimitType_NeatTrim);
    p->SetOrientType(JA_STIFFENER_BUILDER_OrientationMethod_Vector);
    OM::Set* parents = OM::OM_create_set();
    p->GetParents(p->AskOwningRecord(), 0, parents);
    // The members are compared in order: placement, path, end limit, orientation vector.
    EXPECT_EQ((std::vector<tag_t>{a, b, end, vector}), parents->Members());
    OM_delete_object(parents);
}

// The type changes the name prefix, while GetName stays "Stiffener" for an edge reinforcement too.
TEST_F(StiffenerFeature, NamesTellEdgeReinforcementsApartOnlyInThePrefix) {
    StiffenerParms* p = NewStiffener(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate);
    p->SetType(JA_STIFFENER_BUILDER_types_EdgeReinforcement);
    // The caller owns the returned prefix and gives it back with SM_free, once per call; the icon
    // name below is used without freeing.
    char* prefix = p->ask_name_prefix();
    EXPECT_STREQ("Edge Reinforcement", prefix);
    SM_free(prefix);
    EXPECT_STREQ("orvo_ship_edge_reinforcement", p->ask_icon());
    EXPECT_EQ("Stiffener", p->GetName().str());
    p->SetType(JA_STIFFENER_BUILDER_types_Stiffener);
    prefix = p->ask_name_prefix();
    EXPECT_STREQ("Stiffener", prefix);
    SM_free(prefix);
}

// Faces with a construction label keep it, and the others are numbered upwards from 999001 in face
// order. Faces 0, 2 and 3 have none and become 999001, 999002 and 999003; faces 1, 4 and 5 keep 1,
// 2 and 20003.
TEST_F(StiffenerFeature, FacesTakeTheirConstructionLabelOrTheNextFreeNumber) {
    FEATURE_RECORD* r = nullptr;
    NewStiffener(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate, &r);
    CM_include_frec(r, true);
    // The body is a plain plate and not one the record built: LabelBodyFaces works on the body it
    // is handed.
    const tag_t body = SOLID_ask_kernel_body(PlateFx::MakeBody([] { return PlateFx::FlatPlate(); }));
    const std::vector<tag_t> faces = PlateFx::KernelFaces(body);
    // The two tables below have one entry per face and are indexed by face number, so the count is
    // checked first.
    ASSERT_EQ(6u, faces.size());
    // 0 stands for a face that gets no construction label at all.
    const std::vector<int> construction = {0, 1, 0, 0, 2, 20003};
    for (std::size_t i = 0; i < faces.size(); ++i)
        if (construction[i]) StiffenerMaker::AddStiffenerQgAttr(faces[i], StiffenerMaker::kLabel, construction[i]);
    StiffenerParms::LabelBodyFaces(r, body);
    const std::vector<int> expected = {999001, 1, 999002, 999003, 2, 20003};
    for (std::size_t i = 0; i < faces.size(); ++i) {
        FEATURE_RECORD* of = nullptr;
        // The label and the feature that owns it are read in one call. Kept and newly numbered
        // faces alike must belong to the record that was passed in.
        EXPECT_EQ(expected[i], FREF_ask_face_label_of_face(faces[i], &of, nullptr)) << "face " << i;
        EXPECT_EQ(r, of);
    }
}

// The failure has to reach three places: the returned code, the record's diagnostics, and the
// body, which must not exist.
TEST_F(StiffenerFeature, AProfileSectionWithoutItsSpreadsheetFeatureFailsItsUpdate) {
    FEATURE_RECORD* r = nullptr;
    NewStiffener(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Profile, &r);
    CM_include_frec(r, true);
    EXPECT_EQ(kSectionSketchMissing, CM_apply_frec(r, true));
    const auto diagnostics = Diagnostic::AskDiagnostics(OM_ask_object_tag(r));
    // Fatal, because front() on an empty list is undefined.
    ASSERT_FALSE(diagnostics.empty());
    EXPECT_EQ(kSectionSketchMissing, diagnostics.front().code);
    EXPECT_EQ(NULL_TAG, FREC_ask_kernel_body(r));
}

// The attributes a body carries for each section type: switching the stock
// replaces one set by the other.
TEST_F(StiffenerFeature, PlateAndProfileSetsReplaceEachOther) {
    // Two handles to one body: the attributes are written through the kernel body and read back
    // from the host object.
    const tag_t host = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
    const tag_t body = SOLID_ask_kernel_body(host);
    StiffenerParms* p = NewStiffener(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate);

    // The spreadsheet feature supplies the profile's values. It is not put into the history; the
    // stock finds it through the tag set below.
    FEATURE_RECORD* sheet = nullptr;
    ASSERT_EQ(0, CM_create_frec(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()),
                                Ship::SteelFeatureSpreadsheetParmsClassId, &sheet));
    auto* spreadsheet = static_cast<Ship::SteelFeatureSpreadsheetParms*>(sheet->GetParms());
    spreadsheet->SetSectionType(UString("L_100x10"));
    // The names come in mixed case on purpose. "material", "GRADE" and "size" must still turn into
    // VUZ_MATERIAL, VUZ_MATERIAL_GRADE and VUZ_SIZE, while "Web" matches no title and shows up
    // only among the kernel body's parameters.
    spreadsheet->WriteSpreadsheetProperties({UString("material"), UString("GRADE"), UString("size"), UString("Web")},
                                            {UString("Steel"), UString("A"), UString("100x10"), UString("90")});
    spreadsheet->WriteSpreadsheetObjectAttributes({UString("Supplier")}, {UString("Yard")});
    p->GetStiffenerStock()->SetSpreadsheetSketchFeature(OM_ask_object_tag(sheet));

    struct Expect {
        const char* title;
        const char* value;
        const char* category;
        bool locked;
    };
    const std::vector<Expect> plate = {{"VUZ_TYPE", "ShipPlate", "Plate Attributes", true},
                                       {"VUZ_MATERIAL", "Steel", "Plate Attributes", false},
                                       {"VUZ_MATERIAL_GRADE", "AH36", "Plate Attributes", false},
                                       {"VUZ_THICKNESS", "12.000000", "Plate Attributes", false},
                                       {"VUZ_SIZE", "12.000000", "Plate Attributes", false},
                                       {"VUZ_PARAMETER", "<none>", "", false},
                                       {"Supplier", "<none>", "", false}};
    // VUZ_SIZE and VUZ_MATERIAL_GRADE occur in both sets with different values, so a value left
    // over from the plate would be noticed. VUZ_THICKNESS belongs to the plate alone and must go.
    const std::vector<Expect> profile = {{"VUZ_TYPE", "ShipProfile", "Profile Attributes", true},
                                         {"VUZ_PARAMETER", "L_100x10", "Profile Attributes", false},
                                         {"VUZ_MATERIAL", "Steel", "Profile Attributes", false},
                                         {"VUZ_MATERIAL_GRADE", "A", "Profile Attributes", false},
                                         {"VUZ_SIZE", "100x10", "Profile Attributes", false},
                                         {"VUZ_THICKNESS", "<none>", "", false},
                                         {"Supplier", "Yard", "Object Attributes", false}};
    // For an attribute expected to be absent the check stops after the value, because StringAttr
    // then leaves category and locked unset.
    auto check = [&](const std::vector<Expect>& expected) {
        for (const Expect& e : expected) {
            SCOPED_TRACE(e.title);
            std::string category;
            bool locked = false;
            EXPECT_EQ(e.value, StringAttr(host, e.title, &category, &locked));
            if (std::string(e.value) == "<none>") continue;
            EXPECT_EQ(e.category, category);
            EXPECT_EQ(e.locked, locked);
        }
    };
    // Plate, profile, plate: the first pass starts from a clean body, the second must remove the
    // plate's attributes and the third the profile's.
    for (auto section : {JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate,
                         JA_STIFFENER_STOCK_BUILDER_StockSectionType_Profile,
                         JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate}) {
        SCOPED_TRACE(section);
        p->GetStiffenerStock()->SetSectionType(section);
        p->AddOrvoAttributesToBody(static_cast<int>(body));
        check(section == JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate ? plate : profile);
    }
    // Every spreadsheet parameter, matched or not, reaches the kernel body.
    std::vector<std::string> names, values;
    // Read after the last pass, which was for a plate: the parameters written to the kernel body
    // in the profile pass are still there, in the spreadsheet's order and spelling.
    ASSERT_TRUE(StiffenerMaker::GetStiffenerQgSpreadSheetParameterAttrs(body, names, values));
    EXPECT_EQ((std::vector<std::string>{"material", "GRADE", "size", "Web"}), names);
    EXPECT_EQ((std::vector<std::string>{"Steel", "A", "100x10", "90"}), values);
}

// Face 0 is the base line and takes the path's attributes, face 1 takes those of its sketch curve,
// and face 2 has a leftover to lose. Both paths are applied to the same body in turn.
TEST_F(StiffenerFeature, FacesTakeTheirRoleAndTheAttributesOfPathAndSketchCurve) {
    const tag_t host = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
    const tag_t body = SOLID_ask_kernel_body(host);
    const std::vector<tag_t> faces = PlateFx::KernelFaces(body);
    const double a[3] = {0, 0, 0}, b[3] = {100, 0, 0}, c[3] = {0, 50, 0};
    // Each curve carries one attribute of its own, FRAME on the path and EDGE_KIND on the sketch
    // curve, so the faces show which curve they took from.
    const tag_t path = CURVE_create_line(a, b), curve = CURVE_create_line(a, c);
    Attr::SetUserAttribute(path, "Trace", "FRAME", Attr::Value(UString("FR12")));
    Attr::SetUserAttribute(curve, "Sketch", "EDGE_KIND", Attr::Value(UString("web")));
    // Face 0 needs both marks: the section role in the stiffener's own attributes, and the MK_TYPE
    // text that is expected later on the face's object.
    StiffenerMaker::AddStiffenerQgAttr(faces[0], StiffenerMaker::kSectionRole, StiffenerMaker::kBaseLine);
    SHIP_UTILS_set_qg_type_attr(faces[0], "RAREVIRE/MK_TYPE", 0, "BASELINE");
    SHIP_UTILS_set_qg_type_attr(faces[1], "RAREVIRE/MK_TYPE", 0, "TOPLINE");
    // The sketch curve is stored on the face as its tag in an int.
    StiffenerMaker::AddStiffenerQgAttr(faces[1], StiffenerMaker::kSketchCurve, static_cast<int>(curve));
    // Left over from an earlier application: goes.
    Attr::SetUserAttribute(TOPOL_ask_object_of_kernel(faces[2]), "path attributes", "OLD", Attr::Value(UString("x")));

    const double o[3] = {0, 0, 0}, n[3] = {0, 1, 0};
    // The order matters. The curve comes first and leaves FR12 on face 0; the datum plane has no
    // such attribute, so the second pass must take FR12 away again.
    for (tag_t pathObject : {path, DPLANE_create(o, n)}) {
        const bool datum = pathObject != path;
        SCOPED_TRACE(datum ? "datum plane path" : "curve path");
        StiffenerParms* p = NewStiffener(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate);
        p->SetPathGeometry(pathObject);
        p->AddOrvoAttributesToFaces(static_cast<int>(body));
        std::string category;
        EXPECT_EQ("BASELINE", StringAttr(TOPOL_ask_object_of_kernel(faces[0]), "MK_TYPE"));
        EXPECT_EQ(datum ? "<none>" : "FR12", StringAttr(TOPOL_ask_object_of_kernel(faces[0]), "FRAME", &category));
        // On the datum pass FRAME is absent and StringAttr has not filled in the category, so
        // there is nothing to compare.
        if (!datum) {
            EXPECT_EQ("Path Attributes", category);
        }
        EXPECT_EQ("TOPLINE", StringAttr(TOPOL_ask_object_of_kernel(faces[1]), "MK_TYPE"));
        // The path's attributes must not reach the top line face.
        EXPECT_EQ("<none>", StringAttr(TOPOL_ask_object_of_kernel(faces[1]), "FRAME"));
        EXPECT_EQ("web", StringAttr(TOPOL_ask_object_of_kernel(faces[1]), "EDGE_KIND", &category));
        EXPECT_EQ("Sketch Attributes", category);
        // The leftover was stored under "path attributes" in lower case, while the feature writes
        // "Path Attributes"; it must go all the same.
        EXPECT_EQ("<none>", StringAttr(TOPOL_ask_object_of_kernel(faces[2]), "OLD"));
    }
}

// Tries three states of one body in turn: no thickness at all, a thickness on a base line face,
// and one on an opposing moulding line face. The third alone gives a result.
TEST_F(StiffenerFeature, ThicknessComesFromAMoldingLineFaceOfTheBody) {
    const tag_t host = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
    const std::vector<tag_t> faces = PlateFx::KernelFaces(SOLID_ask_kernel_body(host));
    double t = -1;
    EXPECT_FALSE(StiffenerParms::GetThicknessFromStiffenerBody(host, &t));
    // A thickness on a face of another role does not count.
    StiffenerMaker::AddStiffenerQgAttr(faces[0], StiffenerMaker::kSectionRole, StiffenerMaker::kBaseLine);
    StiffenerMaker::AddStiffenerQgThicknessAttr(faces[0], 30);
    EXPECT_FALSE(StiffenerParms::GetThicknessFromStiffenerBody(host, &t));
    // Face 0 still carries its 30 here, so the 11.5 also shows that the role decides and not the
    // first thickness met.
    StiffenerMaker::AddStiffenerQgAttr(faces[3], StiffenerMaker::kSectionRole, StiffenerMaker::kOpposingMoldingLine);
    StiffenerMaker::AddStiffenerQgThicknessAttr(faces[3], 11.5);
    EXPECT_TRUE(StiffenerParms::GetThicknessFromStiffenerBody(host, &t));
    EXPECT_DOUBLE_EQ(11.5, t);
}

}  // namespace

namespace {

// A flat bar 800 long and 100 high standing 10 thick along x, its end at
// x = 800 sniped to 60 high.
tag_t SnipedFlatBar() { return PlateFx::PolygonPrism({{0, 0}, {800, 0}, {800, 60}, {760, 100}, {0, 100}}, 10); }

// Writes a text attribute to the face's object, which is where the manufacturing preparation finds
// the roles and end cuts in these tests.
void Mark(tag_t face, const char* title, const char* value) {
    Attr::SetUserAttribute(face, "Marking", title, Attr::Value(UString(value)));
}

// Roles as the feature leaves them: the moulding face on the side the
// direction gives, the base line at the bottom (or the face the second
// direction gives).
void MarkRoles(tag_t body, const double molding[3], const double baseLine[3] = nullptr) {
    const double down[3] = {0, 0, -1};
    // Without a second direction the base line is the face looking down. The bent bars pass their
    // own, as their moulding face already looks down.
    const double* b = baseLine ? baseLine : down;
    Mark(PlateFx::FaceFacing(body, molding[0], molding[1], molding[2]), "MK_TYPE", "MOLDINGLINE");
    Mark(PlateFx::FaceFacing(body, b[0], b[1], b[2]), "MK_TYPE", "BASELINE");
}

// Adds to the stiffener fixture what the manufacturing preparation needs: the name for end cuts
// and a configuration file in a directory of its own, found through an environment variable.
class StiffenerManPrep : public StiffenerFeature {
protected:
    void SetUp() override {
        StiffenerFeature::SetUp();
        // The VUZ_TYPE value that makes a face an end cut. MarkEndCuts writes it once as "EndCut"
        // and once as "endcut", and both count.
        PMAN_set_builtin("PMAN_Ship_Feature_Identifier_End_Cut", "EndCut");
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        m_config = fs::temp_directory_path() / ("stiffener_manprep_" + std::to_string(::getpid()));
        fs::create_directories(m_config);
        // The stream is closed, and so its text written out, when SetUp returns, which is before
        // the test body can need the file.
        std::ofstream config(m_config / "rarevire_manufacturing_config.dat");
        // The first three lines give the texts for the form of a body, and "FLAT" comes back as
        // SA_FORM. The others map a component's data to the title it gets on the part, so
        // COMPONENT_LENGTH is written as PART_LENGTH.
        config << "PLANAR_FORM FLAT\nCURVED_FORM CURVED\nFORMED_FORM FORMED\n"
                  "COMPONENT_TYPE PART_TYPE\nCOMPONENT_NAME PART_NAME\nCOMPONENT_LENGTH PART_LENGTH\n"
                  "COMPONENT_ENDCUT1_SIZE PART_ENDCUT1_SIZE\nCOMPONENT_ENDCUT2_PARAMETER PART_ENDCUT2_PARAMETER\n"
                  "COMPONENT_PLATE_SIZE PART_PLATE_SIZE\n";
        setenv("RAREVIRE_CONFIG_DIR", m_config.c_str(), 1);
    }
    // The variable goes before the directory it names, and the base class closes the parts last.
    void TearDown() override {
        unsetenv("RAREVIRE_CONFIG_DIR");
        fs::remove_all(m_config);
        StiffenerFeature::TearDown();
    }
    // The end faces of the sniped bar marked as cut, with their size and
    // parameter.
    static void MarkEndCuts(tag_t body) {
        // The sniped end has two faces: the upright one up to height 60, facing (1, 0, 0), and the
        // slope from (800, 60) to (760, 100), which rises by 40 over 40 and so faces (1, 0, 1).
        for (tag_t f : {PlateFx::FaceFacing(body, 1, 0, 0), PlateFx::FaceFacing(body, 1, 0, 1)}) {
            Mark(f, "VUZ_TYPE", "EndCut");
            Mark(f, "VUZ_SIZE", "SNIPE40");
            Mark(f, "VUZ_PARAMETER", "S1");
        }
        // The square end at x = 0 gets a different size and parameter, so the tests can tell which
        // end was taken as the first.
        const tag_t square = PlateFx::FaceFacing(body, -1, 0, 0);
        Mark(square, "VUZ_TYPE", "endcut");
        Mark(square, "VUZ_SIZE", "SQ");
        Mark(square, "VUZ_PARAMETER", "S0");
    }

    // The sniped bar with its roles (moulding face at -y), its end cuts and
    // the type the feature wrote.
    static tag_t CutBar(const char* category, const char* type) {
        // The roles come before anything is measured: the order of the two ends follows from the
        // moulding and base line faces.
        const tag_t body = PlateFx::MakeBody(SnipedFlatBar);
        const double minusY[3] = {0, -1, 0};
        MarkRoles(body, minusY);
        MarkEndCuts(body);
        Attr::SetUserAttribute(body, category, "VUZ_TYPE", Attr::Value(UString(type)));
        return body;
    }

    // The configuration directory of this test, made in SetUp and removed with its contents in
    // TearDown.
    fs::path m_config;
};

// Each case builds a bar, marks its roles if it has any, and compares the measured length with one
// worked out by hand from its outline.
TEST_F(StiffenerManPrep, ProfileLengthByBoxMouldingEdgeOrEdgeChain) {
    const double minusY[3] = {0, -1, 0}, inward[3] = {0, 0, -1}, minusYBase[3] = {0, -1, 0};
    const double plusX[3] = {1, 0, 0}, plusZ[3] = {0, 0, 1};
    // Sniped at the bottom of its end: the moulding edge stops 40 short of
    // the end face.
    auto bottomSniped = [] { return PlateFx::PolygonPrism({{0, 0}, {760, 0}, {800, 40}, {800, 100}, {0, 100}}, 10); };
    // The notch runs from x = 300 to 340 and is 20 deep, which leaves bottom edges of 300 and 460.
    // With the 40 bridged the length is 800.
    auto notched = [] {
        return PlateFx::PolygonPrism({{0, 0}, {300, 0}, {300, 20}, {340, 20}, {340, 0}, {800, 0}, {800, 100}, {0, 100}},
                                     10);
    };
    // Notched twice, the bottom between the notches 10 higher.
    auto twiceNotched = [] {
        return PlateFx::PolygonPrism({{0, 0}, {200, 0}, {200, 20}, {240, 20}, {240, 10}, {600, 10}, {600, 20},
                                      {610, 20}, {610, 0}, {800, 0}, {800, 100}, {0, 100}},
                                     10);
    };
    auto shallowKnuckle = [] { return PlateFx::PolygonPrism({{0, 0}, {400, 0}, {800, 30}, {800, 130}, {0, 130}}, 10); };
    auto steepKnuckle = [] { return PlateFx::PolygonPrism({{0, 0}, {400, 0}, {800, 150}, {800, 250}, {0, 250}}, 10); };
    // The raised half of the bottom is about 401.12 long. The top corner (800, 130) lies 100
    // straight above the chain's end (800, 30); along the last edge's direction (400, 30) / 401.12
    // that is 100 * 30 / 401.12, about 7.48. The expected length is 400 + 401.12 + 7.48, about
    // 808.60.
    const double knuckle = std::hypot(400.0, 30.0), outward[3] = {0, 0, 1};
    struct Case {
        const char* name;
        std::function<tag_t()> make;
        const double* molding;      // null: no roles
        const double* baseLine;     // null: the bottom face
        const double* alsoMolding;  // a second moulding face (null: none)
        double length;
    };
    // For the two notches the pieces are 200, 360 and 190, together 750. The gaps run from (200,
    // 0) to (240, 10) and from (600, 10) to (610, 0), which adds about 41.23 and 14.14 for a total
    // near 805.37.
    const Case cases[] = {
        {"straight bar with a sniped end, by its box", SnipedFlatBar, minusY, nullptr, nullptr, 800},
        {"straight bar without roles, by its longest edge", SnipedFlatBar, nullptr, nullptr, nullptr, 800},
        // Arc of radius 1000 over 60 degrees; the ends are radial, so
        // nothing reaches beyond the moulding edge.
        {"bent bar, along its moulding edge", [] { return PlateFx::CurvedPlate(1000, 10, 100); }, inward,
         minusYBase, nullptr, 1000 * kPi / 3},
        {"bent bar without roles, along its outer arc", [] { return PlateFx::CurvedPlate(1000, 10, 100); }, nullptr,
         nullptr, nullptr, 1010 * kPi / 3},
        {"knuckled moulding faces: the edge and what reaches beyond it", bottomSniped, minusY, nullptr, plusX, 800},
        // Both bottom faces beside a notch 40 wide are base line, and the top
        // is a moulding face as well: the two pieces of the moulding edge are
        // bridged across the notch.
        {"moulding edge broken by a notch", notched, minusY, nullptr, plusZ, 800},
        // Three pieces, the longest in the middle and raised: each other
        // piece is bridged by a straight line to the end it lies nearest.
        {"moulding edge broken by two notches", twiceNotched, minusY, nullptr, plusZ,
         750 + std::hypot(40.0, 10.0) + std::hypot(10.0, 10.0)},
        // The bottom bends up by 4.3 degrees half-way: its two edges make one
        // chain, longer than the straight top, and the top corner reaches
        // beyond the chain's raised end.
        {"without roles, along a chain across a shallow knuckle", shallowKnuckle, nullptr, nullptr, nullptr,
         400 + knuckle + 3000 / knuckle},
        // Bent up by 20.6 degrees the chain breaks: the straight top is the
        // longest.
        {"without roles, a steep knuckle breaks the chain", steepKnuckle, nullptr, nullptr, nullptr, 800},
        // The roles are on faces that share no edge: there is no moulding
        // line to measure along, and the failure leaves 0.
        {"bent bar whose moulding and base-line faces do not meet", [] { return PlateFx::CurvedPlate(1000, 10, 100); },
         inward, outward, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tag_t body = PlateFx::MakeBody(c.make);
        // Bodies without roles stay unmarked, which makes the measurement fall back to the edges
        // themselves.
        if (c.molding) MarkRoles(body, c.molding, c.baseLine);
        if (c.alsoMolding)
            Mark(PlateFx::FaceFacing(body, c.alsoMolding[0], c.alsoMolding[1], c.alsoMolding[2]), "MK_TYPE",
                 "MOLDINGLINE");
        // Every bottom face lying flat (the bottom faces beside the notches,
        // not the notches' ceilings) is base line.
        for (tag_t f : BODY_ask_faces(body)) {
            double box[6];
            MODL_ask_object_box(f, box);
            // Entries 2 and 5 are the low and high z, equal for a face lying flat. The limit of 15
            // lets in the bottoms at 0 and 10 and keeps out the notch ceilings at 20.
            if (c.molding && box[2] == box[5] && box[5] < 15) Mark(f, "MK_TYPE", "BASELINE");
        }
        EXPECT_NEAR(Ship::SHIP_UTILS_GetProfileLength(body, kLengthTolerances), c.length, 1e-6);
    }
    // Only a shown solid is measured.
    const tag_t hidden = PlateFx::MakeBody(SnipedFlatBar);
    // The same bar measures 800 in the first case, so the 0 below comes from its being hidden.
    DISP_blank(hidden);
    EXPECT_EQ(Ship::SHIP_UTILS_GetProfileLength(hidden, kLengthTolerances), 0.0);
    // A sheet body has faces and edges but is no solid, and gives 0 as well.
    EXPECT_EQ(Ship::SHIP_UTILS_GetProfileLength(PlateFx::MakeBody([] { return PlateFx::KernelSheet(0, 0, 100, 50); }),
                                                kLengthTolerances),
              0.0);
}

// The expected form is 1 for a flat bar, 2 for a bent one, 3 where two moulding faces meet at a
// knuckle, and 0 when there is no base line to judge by. Three of the cases use the same bar, so
// there the marks alone decide.
TEST_F(StiffenerManPrep, FormTypeOfProfileBodies) {
    const double minusY[3] = {0, -1, 0}, inward[3] = {0, 0, -1}, minusYBase[3] = {0, -1, 0};
    struct Case {
        const char* name;
        std::function<tag_t()> make;
        std::function<void(tag_t)> mark;
        int form;
    };
    const Case cases[] = {
        {"flat bar", SnipedFlatBar, [&](tag_t b) { MarkRoles(b, minusY); }, 1},
        {"bent bar", [] { return PlateFx::CurvedPlate(1000, 10, 100); },
         [&](tag_t b) { MarkRoles(b, inward, minusYBase); }, 2},
        {"moulding faces meeting at a knuckle", SnipedFlatBar,
         [&](tag_t b) {
             MarkRoles(b, minusY);
             Mark(PlateFx::FaceFacing(b, 0, 0, 1), "MK_TYPE", "MOLDINGLINE");
         },
         3},
        {"no base line", SnipedFlatBar,
         [](tag_t b) { Mark(PlateFx::FaceFacing(b, 0, -1, 0), "MK_TYPE", "MOLDINGLINE"); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tag_t body = PlateFx::MakeBody(c.make);
        c.mark(body);
        EXPECT_EQ(Ship::ManPrepUtils::AskStiffenerBodyFormType(body, 0.01), c.form);
    }
}

// The cut at the end the moulding line runs towards (moulding normal cross
// base-line normal) is the first end.
TEST_F(StiffenerManPrep, EndCutFacesSplitIntoConnectedEndsOrientedByTheMouldingLine) {
    // With the base line facing (0, 0, -1), a moulding face towards (0, -1, 0) gives the cross
    // product (1, 0, 0), so the sniped end at x = 800 is first. Towards (0, 1, 0) it gives (-1, 0,
    // 0) and the square end is first.
    const double minusY[3] = {0, -1, 0}, plusY[3] = {0, 1, 0};
    struct Case {
        const char* name;
        const double* molding;
        bool squareEndCut;  // the end at x = 0 carries a cut too
        std::vector<std::array<double, 3>> first, second;  // faces by direction
    };
    // In the last case the moulding line runs towards x = 0, where there is no cut. The single cut
    // end still comes back as the first, and the second stays empty.
    const Case cases[] = {
        {"moulding side -y: the sniped end first", minusY, true, {{1, 0, 0}, {1, 0, 1}}, {{-1, 0, 0}}},
        {"moulding side +y: the square end first", plusY, true, {{-1, 0, 0}}, {{1, 0, 0}, {1, 0, 1}}},
        {"one cut end only", plusY, false, {{1, 0, 0}, {1, 0, 1}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tag_t body = PlateFx::MakeBody(SnipedFlatBar);
        MarkRoles(body, c.molding);
        MarkEndCuts(body);
        // Only the type is overwritten; size and parameter stay on the face. The type alone
        // decides whether a face is an end cut.
        if (!c.squareEndCut) Mark(PlateFx::FaceFacing(body, -1, 0, 0), "VUZ_TYPE", "Trimmed");
        // Sets, because the order of the faces within one end does not matter.
        std::set<tag_t> first, second, wantFirst, wantSecond;
        for (const auto& d : c.first) wantFirst.insert(PlateFx::FaceFacing(body, d[0], d[1], d[2]));
        for (const auto& d : c.second) wantSecond.insert(PlateFx::FaceFacing(body, d[0], d[1], d[2]));
        Ship::ManPrepUtils::AskProfileEndCutFaces(body, first, second);
        EXPECT_EQ(first, wantFirst);
        EXPECT_EQ(second, wantSecond);
    }
}

// The body is passed in directly and the stiffener is never applied. The data must arrive in three
// places: on the body, on the end cut faces, and on the part under the configured titles.
TEST_F(StiffenerManPrep, BodyHandedOverWithoutUpdateGetsItsManufacturingData) {
    const tag_t body = CutBar("Profile Attributes", "ShipProfile");
    Attr::SetUserAttribute(body, "Profile Attributes", "VUZ_SIZE", Attr::Value(UString("FB100x10")));
    // A length written earlier as a number gives way to the text.
    Attr::SetUserAttribute(m_part, "Old", "PART_LENGTH", Attr::Value(12.5));
    StiffenerParms* p = NewStiffener(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Profile);
    p->ProcessBodyInformationNoUpdate(CONTEXT_ask_work_part(), body);

    // The body has no VUZ_NAME yet, so it gets one from its type, and SA_NAME follows. The length
    // is text with three decimals. The moulding face is at -y, so the sniped end is end cut 1 and
    // the square one end cut 2.
    const std::map<std::string, std::string> onBody = {
        {"VUZ_NAME", "ShipProfile"},     {"SA_NAME", "ShipProfile"},   {"SA_TYPE", "ShipProfile"},
        {"SA_SIZE", "FB100x10"},         {"SA_FORM", "FLAT"},          {"SA_LENGTH", "800.000"},
        {"SA_ENDCUT1_SIZE", "SNIPE40"},  {"SA_ENDCUT1_PARAMETER", "S1"}, {"SA_ENDCUT2_SIZE", "SQ"},
        {"SA_ENDCUT2_PARAMETER", "S0"}};
    for (const auto& [title, value] : onBody) EXPECT_EQ(StringAttr(body, title.c_str()), value) << title;
    // Both faces of the sniped end are marked, the upright one and the slope; the moulding face,
    // which is no cut, gets no mark.
    for (tag_t f : {PlateFx::FaceFacing(body, 1, 0, 0), PlateFx::FaceFacing(body, 1, 0, 1)})
        EXPECT_EQ(StringAttr(f, "MK_END"), "START");
    EXPECT_EQ(StringAttr(PlateFx::FaceFacing(body, -1, 0, 0), "MK_END"), "END");
    EXPECT_EQ(StringAttr(PlateFx::FaceFacing(body, 0, -1, 0), "MK_END"), "<none>");

    // The titles are the ones in the configuration file. PART_PLATE_SIZE is configured too, but a
    // profile has no plate size, so it must not appear.
    const std::map<std::string, std::string> onPart = {{"PART_TYPE", "ShipProfile"},
                                                       {"PART_NAME", "ShipProfile"},
                                                       {"PART_LENGTH", "800.000"},
                                                       {"PART_ENDCUT1_SIZE", "SNIPE40"},
                                                       {"PART_ENDCUT2_PARAMETER", "S0"},
                                                       {"PART_PLATE_SIZE", "<none>"}};
    for (const auto& [title, value] : onPart) EXPECT_EQ(StringAttr(m_part, title.c_str()), value) << title;
    // Checked by type, because the text and the number would share the title PART_LENGTH.
    EXPECT_FALSE(Attr::HasUserAttribute(m_part, "PART_LENGTH", Attr::TYPE_REAL));

    // A name the body has is kept and read.
    Attr::SetUserAttribute(body, "Profile Attributes", "VUZ_NAME", Attr::Value(UString("L7")));
    // The second run works on a body that already has its data, and the changed name must replace
    // the earlier one on the body and on the part.
    p->ProcessBodyInformationNoUpdate(CONTEXT_ask_work_part(), body);
    EXPECT_EQ(StringAttr(body, "VUZ_NAME"), "L7");
    EXPECT_EQ(StringAttr(body, "SA_NAME"), "L7");
    EXPECT_EQ(StringAttr(m_part, "PART_NAME"), "L7");
}

// The bar has roles and end cuts like the profile's and differs in its type, so it is the type
// that keeps the profile data away.
TEST_F(StiffenerManPrep, PlateBodiesGetNoProfileData) {
    const tag_t body = CutBar("Plate Attributes", "ShipPlate");
    // A value that measuring would not give: the bar is 800 long, so an "800.000" at the end would
    // show that the length had been written.
    Attr::SetUserAttribute(body, "Manufacturing Preparation", "SA_LENGTH", Attr::Value(UString("5.000")));
    std::vector<UString> values;
    // The values are gathered from the body once and then handed to both assigning calls. Entry 4
    // is the form, which is changed below between the two.
    Ship::ManPrepUtils::GetBodyManPrepAttributes(body, values);
    Ship::ManPrepUtils::AssignStiffenerManPrepAttributes(body, m_part, values);
    EXPECT_EQ(StringAttr(m_part, "PART_LENGTH"), "<none>");
    values[4] = UString("CURVED");  // not planar: no plate data either
    Ship::ManPrepUtils::AssignBodyManPrepAttributes(body, values);
    EXPECT_EQ(StringAttr(PlateFx::FaceFacing(body, 1, 0, 0), "MK_END"), "<none>");
    EXPECT_EQ(StringAttr(body, "SA_ENDCUT1_SIZE"), "<none>");
    EXPECT_EQ(StringAttr(body, "SA_LENGTH"), "5.000");
}


// --- the update end to end ----------------------------------------------------------

class StiffenerUpdate : public StiffenerFeature {
protected:
    // A plate stiffener 100 x 10 along 800 on the role plate's top face, in
    // the history and built.
    FEATURE_RECORD* Build() {
        // Everything is set before the record is applied, so the build already uses the final
        // section and path.
        FEATURE_RECORD* r = nullptr;
        StiffenerParms* p = NewStiffener(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate, &r);
        PlaceOnPlate(p);
        // Replaces the 12 by 150 that NewStiffener gives with 10 by 100. Along the path of 800
        // that makes the volume 800 * 100 * 10 = 800000 that the tests expect.
        EXP_edit_exp_no_update(m_part, p->GetStiffenerStock()->GetPlateStockObject()->GetThickness(), "10");
        EXP_edit_exp_no_update(m_part, p->GetStiffenerStock()->GetPlateHeight(), "100");
        CM_include_frec(r, true);
        EXPECT_EQ(0, CM_apply_frec(r, true));
        return r;
    }
    void PlaceOnPlate(StiffenerParms* p) {
        const tag_t plate = StiffenerFx::RolePlate();
        p->SetPlacementGeometry(PlateFx::Collector({StiffenerFx::Face(plate, 0, 0, 1)}));
        // The path lies on the plate's top face at z = 12 and runs from x = 100 to 900 at y = 250,
        // which gives the length of 800. Positions checked in the tests follow from these numbers.
        p->SetPathGeometry(PlateFx::LineSection({{100, 250, 12}, {900, 250, 12}}, false));
        p->SetFaceOffset(Length("0"));
        p->SetPathOffset(Length("0"));
        p->SetDistanceTolerance(0.01);
        p->SetAngularTolerance(0.5);
    }
    // A multiset, so that a label given to two faces shows up as a difference instead of being
    // merged.
    static std::multiset<int> Labels(FEATURE_RECORD* r, tag_t body) {
        std::multiset<int> labels;
        for (tag_t f : PlateFx::KernelFaces(body)) labels.insert(FREF_ask_face_label_of_face(f, nullptr, nullptr));
        (void)r;
        return labels;
    }
};

TEST_F(StiffenerUpdate, APlateStiffenerIsBuiltLabelledAndAnchored) {
    // Counted before Build, which makes the role plate as well as the stiffener; hence the 2 added
    // at the end.
    const int before = PlateFx::SessionBodyCount();
    FEATURE_RECORD* r = Build();
    const tag_t body = FREC_ask_kernel_body(r);
    ASSERT_NE(NULL_TAG, body);
    EXPECT_NEAR(800000.0, StiffenerFx::VolumeMm3(body), 1.0);
    EXPECT_EQ((std::multiset<int>{1, 2, 10001, 10002, 10003, 10004}), Labels(r, body));
    double anchor[3];
    ASSERT_TRUE(StiffenerMaker::GetAnchorPtOnStiffenerAttr(body, anchor));
    // The anchor is stored in metres and compared in millimetres. The path runs from 100 to 900,
    // and its middle is at 500.
    EXPECT_NEAR(500, anchor[0] * 1000, 1e-3);
    // The maker's construction data is gone once the feature has read it.
    int value = 0;
    for (tag_t f : PlateFx::KernelFaces(body)) EXPECT_FALSE(StiffenerMaker::GetStiffenerQgAttr(f, StiffenerMaker::kLabel, value));
    // The plate's and the stiffener's are the only bodies the build leaves.
    EXPECT_EQ(before + 2, PlateFx::SessionBodyCount());
}

TEST_F(StiffenerUpdate, EditingAnOffsetRebuildsAndAFailedRebuildKeepsTheBody) {
    FEATURE_RECORD* r = Build();
    auto* p = static_cast<StiffenerParms*>(r->GetParms());
    // The edit does not start an update by itself. The record has to be marked out of date, and
    // UPDATE_do_update then rebuilds it.
    EXP_edit_exp_no_update(m_part, p->GetPathOffset(), "50");
    FREC_mark_out_of_date(r);
    EXPECT_EQ(0, UPDATE_do_update());
    tag_t body = FREC_ask_kernel_body(r);
    ASSERT_NE(NULL_TAG, body);
    // Kept for the end of the test, where the body left after the failed rebuild must have exactly
    // this box. The 300 below is the path's y of 250 plus the offset of 50.
    const std::vector<double> moved = StiffenerFx::Box(body);
    EXPECT_NEAR(300, moved[4], 1e-3);  // the molding face followed the path, 50 to its left
    EXPECT_NEAR(800000.0, StiffenerFx::VolumeMm3(body), 1.0);

    // A section without thickness cannot be built: the record keeps its
    // diagnostic and the body it had.
    EXP_edit_exp_no_update(m_part, p->GetStiffenerStock()->GetPlateStockObject()->GetThickness(), "0");
    FREC_mark_out_of_date(r);
    const int code = UPDATE_do_update();
    EXPECT_EQ(3685204, code);
    const auto diagnostics = Diagnostic::AskDiagnostics(OM_ask_object_tag(r));
    ASSERT_FALSE(diagnostics.empty());
    // The update's return value and the record's latest diagnostic must name the same failure.
    EXPECT_EQ(code, diagnostics.back().code);
    ASSERT_NE(NULL_TAG, FREC_ask_kernel_body(r));
    EXPECT_EQ(moved, StiffenerFx::Box(FREC_ask_kernel_body(r)));
}

TEST_F(StiffenerUpdate, SavingAndReopeningKeepBodyAndAttributes) {
    Build();
    // Build's record belongs to the part that gets closed, so the checks use the one found in the
    // reopened file.
    FEATURE_RECORD* back = SavedAndReopened("stiffener_update_kept.prt");
    ASSERT_NE(nullptr, back);
    const tag_t body = FREC_ask_kernel_body(back);
    ASSERT_NE(NULL_TAG, body);
    EXPECT_NEAR(800000.0, StiffenerFx::VolumeMm3(body), 1.0);
    EXPECT_EQ((std::multiset<int>{1, 2, 10001, 10002, 10003, 10004}), Labels(back, body));
    double anchor[3];
    EXPECT_TRUE(StiffenerMaker::GetAnchorPtOnStiffenerAttr(body, anchor));
    // The attribute sits on the body's object and not on the kernel body, so the object is asked
    // for first.
    EXPECT_EQ("ShipPlate", StringAttr(TOPOL_ask_object_of_kernel(body), "VUZ_TYPE"));
}

// A stock whose anchor point no sketch holds: the section is anchored at its
// origin and the update says which point it missed.
TEST_F(StiffenerUpdate, AnAnchorPointInNoSketchBuildsWithAWarning) {
    FEATURE_RECORD* r = nullptr;
    StiffenerParms* p = NewStiffener(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Profile, &r);
    PlaceOnPlate(p);
    p->GetStiffenerStock()->SetAnchorPoint(UString("Nowhere"));
    CM_part* cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
    FEATURE_RECORD* sheet = nullptr;
    ASSERT_EQ(0, CM_create_frec(cm, Ship::SteelFeatureSpreadsheetParmsClassId, &sheet));
    // The chain is built from the inside out: the sketch feature hangs under the spreadsheet
    // feature, and that one under the stiffener. It has to stand before the apply, since a profile
    // section without its spreadsheet feature fails.
    FREC_add_slave_feature(sheet, SKETCH_create_feature(cm, SKETCH_ask_sketch_of_feature(StiffenerFx::LSketch())), false);
    FREC_add_slave_feature(r, sheet, false);
    CM_include_frec(r, true);
    // The missing anchor point is no failure: the apply returns 0 and leaves a body, and the point
    // is reported through a diagnostic.
    EXPECT_EQ(0, CM_apply_frec(r, true));
    EXPECT_NE(NULL_TAG, FREC_ask_kernel_body(r));
    bool warned = false;
    // The list may hold other entries, so it is searched for a warning that has the point's name
    // in quotes.
    for (const Diagnostic::Entry& d : Diagnostic::AskDiagnostics(OM_ask_object_tag(r)))
        warned = warned || (d.type == Diagnostic::TYPE_WARNING && d.text.find("\"Nowhere\"") != std::string::npos);
    EXPECT_TRUE(warned);
}

// A stiffener built anew points the end cut it keeps for its end at the end
// face and its edge on the base line, wherever the end cut was placed
// before: the end cut placed on the start cuts the end after the rebuild.
TEST_F(StiffenerUpdate, AnEndCutFollowsTheEndOfARebuiltStiffener) {
    FEATURE_RECORD* r = Build();
    auto* p = static_cast<StiffenerParms*>(r->GetParms());
    // Finds the face with the label among the stiffener's own, then the edge it shares with a face
    // marked BASELINE. Both results stay null if there is no such face, and the edge alone if the
    // two do not meet.
    auto endAndEdge = [&](tag_t body, int label, tag_t* end, tag_t* edge) {
        *end = *edge = NULL_TAG;
        const std::vector<tag_t> ends = FREF_ask_faces_of_record_label(body, r, label);
        if (ends.empty()) return;
        *end = ends.front();
        for (tag_t f : PlateFx::KernelFaces(body)) {
            if (StringAttr(TOPOL_ask_object_of_kernel(f), "MK_TYPE") != "BASELINE") continue;
            // QG_FACE_find_edges_common allocates the array of shared edges, and it is freed on
            // every pass.
            int n = 0;
            tag_t* common = nullptr;
            QG_FACE_find_edges_common(*end, f, &n, &common);
            if (n > 0) *edge = common[0];
            SM_free(common);
        }
    };
    tag_t end = NULL_TAG, edge = NULL_TAG;
    // Label 1 is the start face, so the end cut is first placed on the wrong end on purpose.
    endAndEdge(FREC_ask_kernel_body(r), 1, &end, &edge);
    ASSERT_TRUE(end && edge);
    CM_part* cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
    FEATURE_RECORD* cut = nullptr;
    ASSERT_EQ(0, CM_create_frec(cm, Ship::EndCutParmsClassId, &cut));
    auto* c = static_cast<Ship::EndCutParms*>(cut->GetParms());
    c->SetPlacementFace(static_cast<FACE_REFERENCE*>(TAG_ask_pointer_of_tag(FACEREF_create(TOPOL_ask_object_of_kernel(end)))));
    c->SetPlacementEdge(static_cast<EDGE_REFERENCE*>(TAG_ask_pointer_of_tag(EDGEREF_create(TOPOL_ask_object_of_kernel(edge)))));
    // Only the tilt differs from 0, so the angle measured at the end of the test comes from it
    // alone.
    c->SetTiltAngle(EXP_create_exp(m_part, "tilt", "10", nullptr));
    c->SetShearAngle(EXP_create_exp(m_part, "shear", "0", nullptr));
    c->SetOffset(EXP_create_exp(m_part, "offset", "0", nullptr));
    c->SetDraftOffset(EXP_create_exp(m_part, "draftOffset", "0", nullptr));
    c->SetDraftAngle(EXP_create_exp(m_part, "draftAngle", "0", nullptr));
    // The end cut joins the history after the stiffener it cuts and is applied to its present
    // body.
    CM_include_frec(cut, true);
    ASSERT_EQ(0, CM_apply_frec(cut, true));
    // Registered as the cut of the stiffener's end although it sits on the start. The rebuild has
    // to resolve this in favour of the end.
    p->SetEndEndCutSlave(OM_ask_object_tag(cut));

    // Moved 50 to the side, the stiffener is built anew with a new end.
    EXP_edit_exp_no_update(m_part, p->GetPathOffset(), "50");
    FREC_mark_out_of_date(r);
    ASSERT_EQ(0, UPDATE_do_update());
    const tag_t body = FREC_ask_kernel_body(r);
    EXPECT_FALSE(FREC_ask_state(cut) & FREC_STATE_FAILED);
    // The end carries the end cut's own face, tilted by 10 about the base
    // line's edge; the start is square again.
    const std::vector<tag_t> own = FREF_ask_faces_of_record_label(body, cut, 1);
    // Looked up by the end cut's record, so a face of the stiffener with the same label 1 is not
    // counted.
    ASSERT_EQ(1u, own.size());
    double point[3], normal[3];
    QGP_FACE_GetMidFaceNormal(own[0], point, normal);
    // The start is at x = 100 and the end at 900, so a face beyond 800 is at the end. The point
    // comes in metres.
    EXPECT_GT(point[0] * 1000, 800);
    // The angle between the face normal and the x axis. fabs makes the sense of the normal
    // irrelevant, and the limit of 1 keeps a value rounded just above it from turning acos into
    // NaN.
    EXPECT_NEAR(10.0, std::acos(std::min(1.0, std::fabs(normal[0]))) * 180 / kPi, 1e-6);
    // The start face is the stiffener's own again, still under label 1, once the end cut has moved
    // away from it.
    EXPECT_EQ(1u, FREF_ask_faces_of_record_label(body, r, 1).size());
    EXPECT_NEAR(300, StiffenerFx::Box(body)[4], 1e-3);
}

}  // namespace
