// Excess material on a plate 1000 x 500 x 10 whose top is its cutting side:
// the offset of the selected edge faces and the marking curve along the
// design edge, measured on the part saved and opened again; an edit of the
// amount, the cutting-side face itself, a face of a component, the preview,
// and what bad input and failing slaves leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "marking_fixtures.h"
#include "plate_fixtures.h"
#include "ship/no/ind/ShipJA_ExcessMaterialBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ExcessMaterial_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/composite_curve.h"
#include "vemo/curve_eval.h"
#include "vemo/display_state.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/face_features.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;
using ShipJA::ExcessMaterialBuilder;

namespace {

// The plate and where its faces look.
struct ExcessFxPlate {
    PART_part* part = nullptr;
    // Tests that reopen the part take the body from BodyOf instead, because closing all parts ends
    // the use of this tag.
    tag_t body = NULL_TAG;
    // The face is looked up by the way it looks on each call, so (1, 0, 0) gives the 500 x 10 end
    // at x = 1000 and (0, 0, 1) the top at z = 10.
    tag_t face(double x, double y, double z) const { return PlateFx::FaceFacing(body, x, y, z); }
};

// A plate body of the work part, its top marked as the cutting side.
tag_t excessFx_MarkedPlate() {
    tag_t body = PlateFx::MakeBody([] { return PlateFx::FlatPlate(1000, 500, 10); }, true);
    // The attribute on the top face is what makes it the cutting side. The edge that a selected
    // end face shares with it is where the marking curve is expected.
    MarkFx::Mark(PlateFx::FaceFacing(body, 0, 0, 1), "MK_SIDE", "RAREVIRE/MK_SIDE", "CUTTING_SIDE");
    return body;
}

// Slave features are in this list as well as their masters, so its length tells whether a commit
// left or lost a record of either kind.
std::vector<FEATURE_RECORD*> excessFx_Records(PART_part* part) {
    return FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part));
}

std::vector<FEATURE_RECORD*> excessFx_ExcessRecords(PART_part* part) {
    std::vector<FEATURE_RECORD*> out;
    // A record can have no parameters, so they are tested before their class is asked. The choice
    // goes by class, not by the feature's name.
    for (FEATURE_RECORD* r : excessFx_Records(part))
        if (r->GetParms() && OM::IsSubClass(r->GetParms()->GetClassId(), Ship::ExcessMaterialClassId)) out.push_back(r);
    return out;
}

// The cast is unchecked, so pass only records that excessFx_ExcessRecords has picked by class.
Ship::ExcessMaterial* excessFx_Parms(FEATURE_RECORD* r) { return static_cast<Ship::ExcessMaterial*>(r->GetParms()); }

FEATURE_RECORD* excessFx_Record(tag_t tag) {
    // Tag 0 stands for no slave. That, a tag without an object and an object of another class all
    // come back as null, so one null test in the caller covers the three.
    OM::Object* o = tag ? OM::TAG_ask_pointer_of_tag(tag) : nullptr;
    return o && OM::IsSubClass(o->GetClassId(), FEATURE_RECORDClassId) ? static_cast<FEATURE_RECORD*>(o) : nullptr;
}

// The curves of the part's composite-curve features.
std::vector<tag_t> excessFx_CompositeCurves(PART_part* part) {
    // Every record of the part is searched rather than the slaves of one feature, so a curve left
    // behind without its master is found too.
    std::vector<tag_t> out;
    for (FEATURE_RECORD* r : excessFx_Records(part))
        if (CCURVE_is_composite_curve(r))
            for (tag_t c : CCURVE_ask_curves(r)) out.push_back(c);
    return out;
}

// Ends and length are in the part's millimetres, unlike kernel points and boxes, which the tests
// multiply by 1000 before comparing.
struct ExcessFxLine {
    std::array<double, 3> start{}, end{};
    double length = 0;
};
ExcessFxLine excessFx_Line(tag_t curve) {
    ExcessFxLine l;
    EVC_p_t ev = nullptr;
    // EXPECT is used here because ASSERT can only stand in a function that returns void. The early
    // return below keeps a null evaluator from being read, and the caller then gets a line of
    // length 0.
    EXPECT_EQ(EVC_initialize(curve, &ev), 0);
    if (!ev) return l;
    EXPECT_EQ(EVC_ask_line_data(ev, l.start.data(), l.end.data(), &l.length), 0);
    // The evaluator belongs to this function once initialized, so it is freed before the values
    // are handed back.
    EVC_free(ev);
    return l;
}

double excessFx_Volume(tag_t body) { return PlateFx::VolumeMm3(TOPOL_ask_kernel_entity(body)); }

// The mark is returned as the text stored on the curve, so the tests check its format, six
// decimals, along with its number.
std::string excessFx_Mark(tag_t curve) {
    UString value;
    Ship::SHIP_UTILS_GetAttributeValue(curve, "MK_EXCESS_MATERIAL", &value);
    return value.str();
}

class ExcessMaterialFixture : public ::testing::Test {
protected:
    // Each test starts and ends with no part open, so records, bodies and the work part of one
    // test cannot reach the next.
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
    }
    void TearDown() override { PART_close_all(); }

    ExcessFxPlate NewPlate(const std::string& name) {
        ExcessFxPlate p;
        // The new part becomes the work part, and the plate is then made in the work part, so
        // these two steps cannot change places.
        p.part = PlateFx::NewPart(MarkFx::ScratchPath("excess_" + name + ".prt"));
        p.body = excessFx_MarkedPlate();
        return p;
    }

    // A builder of the work part with the faces and the amount.
    ExcessMaterialBuilder* Builder(const std::vector<tag_t>& faces, const char* amount,
                                   FEATURE_RECORD* record = nullptr) {
        PART_part* work = CONTEXT_ask_work_part();
        // A null record makes a builder for a new feature, while a given one opens that feature
        // for editing.
        ExcessMaterialBuilder* b = ShipJA::ExcessMaterialBuilderFactory::Create(PART_ask_cm_part_of_part_p(work), record);
        // With no faces given, the selection stays as the builder read it. The edit test depends
        // on this to find the feature's own face still selected.
        if (!faces.empty()) SC_add_faces_rule(OM_ask_object_tag(b->GetSelectFaces()), faces);
        if (amount) {
            // The amount is set as expression text in the work part, as a user would type it. A
            // null amount leaves the builder's value alone.
            EXPECT_EQ(EXP_edit_exp(OM_ask_object_tag(work), b->GetOffsetDistance(), amount), 0);
        }
        return b;
    }
    int Commit(ExcessMaterialBuilder* b) {
        // The record goes in as the one being edited, or null for a new feature, and the commit
        // may replace it. Only the local pointer changes, so tests look the feature up again in
        // the part.
        FEATURE_RECORD* record = b->get_frec();
        const int code = b->commit_feature(&record);
        // The builder is destroyed whether the commit worked or failed, so a caller must not touch
        // it after this call.
        JAX_destroy_builder(b);
        return code;
    }

    // Saves the part, closes everything and opens it again.
    PART_part* Reopen(PART_part* part) {
        // The path is read first because the part pointer is of no use once everything is closed.
        // Pointers and tags taken before this call must be fetched again from the part it returns.
        const std::string path = PART_ask_filename_of_part(part);
        PART_save(part);
        PART_close_all();
        return PART_open(path);
    }
    // The plate: the body of the part's first feature, the fixture's.
    static tag_t BodyOf(PART_part* part) {
        // This holds as long as the plate is the first feature made in the part, since the excess
        // feature and its slaves are added after it. A part without features gives the null tag.
        std::vector<FEATURE_RECORD*> records = excessFx_Records(part);
        return records.empty() ? NULL_TAG : FREC_ask_body(records.front());
    }
};

TEST_F(ExcessMaterialFixture, EdgeFaceGetsItsStockAndAMarkedCurveAlongTheDesignEdge) {
    ExcessFxPlate plate = NewPlate("edge");
    ASSERT_EQ(Commit(Builder({plate.face(1, 0, 0)}, "5")), 0);

    PART_part* part = Reopen(plate.part);
    ASSERT_NE(part, nullptr);
    // The end face moves out by 5, so the volume is 1005 x 500 x 10 = 5025000 cubic millimetres,
    // checked to one part in a million.
    EXPECT_NEAR(excessFx_Volume(BodyOf(part)), 5025000.0, 5025000.0 * 1e-6);
    std::vector<FEATURE_RECORD*> excess = excessFx_ExcessRecords(part);
    ASSERT_EQ(excess.size(), 1u);
    Ship::ExcessMaterial* p = excessFx_Parms(excess[0]);
    // The slaves are found through the tags kept in the feature, read after reopening, so this
    // also shows that the links survive the save.
    FEATURE_RECORD* curveSlave = excessFx_Record(p->GetSlaveCompositeCurve());
    FEATURE_RECORD* offsetSlave = excessFx_Record(p->GetSlaveOffsetFace());
    ASSERT_NE(curveSlave, nullptr);
    ASSERT_NE(offsetSlave, nullptr);
    EXPECT_TRUE(OFFSET_FACE_is_offset_face(offsetSlave));
    EXPECT_EQ(FREC_ask_master_feature(curveSlave), excess[0]);
    EXPECT_EQ(FREC_ask_master_feature(offsetSlave), excess[0]);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test
    // and whatever follows the name is left free.
    EXPECT_EQ(FREC_ask_name(excess[0]).str().rfind("Excess Material", 0), 0u);
    EXPECT_EQ(EXP_ask_value_of_exp(p->GetOffsetDistance()), 5.0);

    std::vector<tag_t> curves = CCURVE_ask_curves(curveSlave);
    ASSERT_EQ(curves.size(), 1u);
    ExcessFxLine line = excessFx_Line(curves[0]);
    // The selected end face meets the cutting side in one edge that runs across the plate's width,
    // hence one curve of length 500.
    EXPECT_NEAR(line.length, 500.0, 500.0 * 1e-6);
    for (const auto& end : {line.start, line.end}) {
        // The curve stays at x = 1000 although the face now lies at x = 1005, because it marks the
        // design edge and not the grown one.
        EXPECT_NEAR(end[0], 1000.0, 1e-6);
        EXPECT_NEAR(end[2], 10.0, 1e-6);
    }
    EXPECT_EQ(excessFx_Mark(curves[0]), "5.000000");
    // Colour, font and width are compared with the defaults in force, not with fixed numbers, so
    // changing a default does not break the test.
    EXPECT_EQ(DISPLAY_ask_color(curves[0]), PMAN_ask_int("PMAN_Ship_Manufacturing_Excess_Material_Line_Color"));
    EXPECT_EQ(DISPLAY_ask_line_font(curves[0]), PMAN_ask_int("PMAN_Ship_Manufacturing_Excess_Material_Line_Font"));
    EXPECT_EQ(DISPLAY_ask_line_width(curves[0]), PMAN_ask_int("PMAN_Ship_Manufacturing_Excess_Material_Line_Width"));
}

TEST_F(ExcessMaterialFixture, EditingTheAmountMovesTheFacesThroughTheSameSlaves) {
    ExcessFxPlate plate = NewPlate("edit");
    ASSERT_EQ(Commit(Builder({plate.face(1, 0, 0)}, "5")), 0);
    std::vector<FEATURE_RECORD*> excess = excessFx_ExcessRecords(plate.part);
    ASSERT_EQ(excess.size(), 1u);
    const unsigned int curveSlave = excessFx_Parms(excess[0])->GetSlaveCompositeCurve();
    const unsigned int offsetSlave = excessFx_Parms(excess[0])->GetSlaveOffsetFace();
    // Counted after the first commit, so the feature and both slaves are included and an edit that
    // added a second set would raise the number.
    const std::size_t records = excessFx_Records(plate.part).size();

    // The edit reads the feature back: its faces and its own amount.
    ExcessMaterialBuilder* b = Builder({}, nullptr, excess[0]);
    // This compares the expressions themselves, not their values: the builder must work on the
    // feature's own expression, or the change to 8 below would miss it.
    EXPECT_EQ(b->GetOffsetDistance(), excessFx_Parms(excess[0])->GetOffsetDistance());
    EXPECT_EQ(SC_ask_faces(OM_ask_object_tag(b->GetSelectFaces())).size(), 1u);
    ASSERT_EQ(EXP_edit_exp(OM_ask_object_tag(plate.part), b->GetOffsetDistance(), "8"), 0);
    ASSERT_EQ(Commit(b), 0);

    PART_part* part = Reopen(plate.part);
    ASSERT_NE(part, nullptr);
    // The new amount replaces the old one: 1008 x 500 x 10 = 5040000. Added on top of the earlier
    // 5, it would give 1013 x 500 x 10 = 5065000.
    EXPECT_NEAR(excessFx_Volume(BodyOf(part)), 5040000.0, 5040000.0 * 1e-6);
    EXPECT_EQ(excessFx_Records(part).size(), records);
    excess = excessFx_ExcessRecords(part);
    ASSERT_EQ(excess.size(), 1u);
    Ship::ExcessMaterial* p = excessFx_Parms(excess[0]);
    EXPECT_EQ(FREC_ask_slave_features(excess[0]).size(), 2u);
    EXPECT_NE(p->GetSlaveCompositeCurve(), 0u);
    EXPECT_NE(p->GetSlaveOffsetFace(), 0u);
    std::vector<tag_t> curves = excessFx_CompositeCurves(part);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(excessFx_Mark(curves[0]), "8.000000");
    // The curve must be taken from the design edge again. Measured on the face already moved by
    // the first commit, it would lie at x = 1005.
    EXPECT_NEAR(excessFx_Line(curves[0]).start[0], 1000.0, 1e-6);
    (void)curveSlave;
    (void)offsetSlave;
}

TEST_F(ExcessMaterialFixture, TheCuttingSideFaceIsMovedAndMarksNothing) {
    ExcessFxPlate plate = NewPlate("top");
    ASSERT_EQ(Commit(Builder({plate.face(0, 0, 1)}, "5")), 0);
    PART_part* part = Reopen(plate.part);
    ASSERT_NE(part, nullptr);
    // Moving the top by 5 makes the plate 15 thick, so the volume is 7500000.
    EXPECT_NEAR(excessFx_Volume(BodyOf(part)), 1000.0 * 500.0 * 15.0, 7500000.0 * 1e-6);
    std::vector<FEATURE_RECORD*> excess = excessFx_ExcessRecords(part);
    ASSERT_EQ(excess.size(), 1u);
    // A curve slave tag of 0 is the valid state when the selection gives no edge to mark. The
    // offset slave must still be there.
    EXPECT_EQ(excessFx_Parms(excess[0])->GetSlaveCompositeCurve(), 0u);
    EXPECT_NE(excessFx_Parms(excess[0])->GetSlaveOffsetFace(), 0u);
    EXPECT_TRUE(excessFx_CompositeCurves(part).empty());
}

TEST_F(ExcessMaterialFixture, AFaceOfAComponentIsWorkedOnInItsOwnPart) {
    PART_part* assembly = PlateFx::NewPart(MarkFx::ScratchPath("excess_assembly.prt"));
    MarkFx::Component c = MarkFx::AddComponent(MarkFx::ScratchPath("excess_component.prt"), "PLATE", "Plate",
                                               [] { return excessFx_MarkedPlate(); });
    ASSERT_NE(c.component, NULL_TAG);
    tag_t face = NULL_TAG;
    // The face is picked on the component's own body and then mapped to its occurrence in the
    // assembly, which is what a user working in the assembly selects.
    for (tag_t partOcc : OCC_ask_occs_of_part_in_assy(assembly, c.part))
        if (OCC_ask_component(partOcc) == c.component)
            face = OCC_find_occurrence(partOcc, PlateFx::FaceFacing(c.body, 1, 0, 0));
    ASSERT_NE(face, NULL_TAG);
    // Counted before the commit, because the feature has to land in the component and leave the
    // assembly's own records as they were.
    const std::size_t assemblyRecords = excessFx_Records(assembly).size();

    ASSERT_EQ(Commit(Builder({face}, "5")), 0);
    // The work is done in another part, so the commit has to bring the assembly back as the work
    // part.
    EXPECT_EQ(CONTEXT_ask_work_part(), assembly);
    EXPECT_EQ(excessFx_Records(assembly).size(), assemblyRecords);
    // Reopen saves only the part it is given, so the assembly is saved here before everything is
    // closed.
    PART_save(assembly);

    PART_part* component = Reopen(c.part);
    ASSERT_NE(component, nullptr);
    EXPECT_NEAR(excessFx_Volume(BodyOf(component)), 5025000.0, 5025000.0 * 1e-6);
    ASSERT_EQ(excessFx_ExcessRecords(component).size(), 1u);
    std::vector<tag_t> curves = excessFx_CompositeCurves(component);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(excessFx_Mark(curves[0]), "5.000000");
}

TEST_F(ExcessMaterialFixture, ThePreviewIsTheBodyWithTheFacesMoved) {
    ExcessFxPlate plate = NewPlate("preview");
    ExcessMaterialBuilder* b = Builder({plate.face(1, 0, 0)}, "5");
    tag_t body = NULL_TAG;
    int count = 0;
    tag_t* faces = nullptr;
    b->PreviewBody(&body, &count, &faces);
    ASSERT_NE(body, NULL_TAG);
    EXPECT_EQ(count, 1);
    QG_BOX_t box;
    ASSERT_EQ(QG_TOPOL_find_box(body, &box), 0);
    // The box comes in metres with the lowest corner in 0 to 2 and the highest in 3 to 5, so 1.005
    // x 1000 = 1005 is the far end after the offset.
    EXPECT_NEAR(box.coord[3] * 1000.0, 1005.0, 1e-6);
    EXPECT_NEAR(box.coord[0] * 1000.0, 0.0, 1e-6);
    EXPECT_NEAR(box.coord[4] * 1000.0, 500.0, 1e-6);
    // The preview body and the array of faces belong to the caller, who deletes the one and frees
    // the other.
    QG_ENTITY_delete(1, &body);
    SM_free(faces);

    // Nothing is previewed for an amount the tolerance swallows.
    ASSERT_EQ(EXP_edit_exp(OM_ask_object_tag(plate.part), b->GetOffsetDistance(), "0"), 0);
    // The variables still hold the results of the first call, so the checks below also prove that
    // the call resets them when it has nothing to show.
    b->PreviewBody(&body, &count, &faces);
    EXPECT_EQ(body, NULL_TAG);
    EXPECT_EQ(count, 0);
    JAX_destroy_builder(b);
    // The preview must work on a copy: the plate itself keeps its 1000 x 500 x 10 = 5000000.
    EXPECT_NEAR(excessFx_Volume(plate.body), 5000000.0, 5000000.0 * 1e-6);
}

// Bad input is refused before anything is made.
TEST_F(ExcessMaterialFixture, BadInputIsRefusedAndLeavesThePartAsItWas) {
    ExcessFxPlate plate = NewPlate("bad");
    tag_t other = PlateFx::MakeBody([] { return PlateFx::FlatPlate(100, 100, 10, 100); }, true);
    struct Case {
        const char* name;
        std::vector<tag_t> faces;
        const char* amount;
        int code;
    };
    const Case cases[] = {
        {"faces of two bodies", {plate.face(1, 0, 0), PlateFx::FaceFacing(other, 1, 0, 0)}, "5",
         MODL_ERR_OFFSET_FACES_OF_BODIES},
        {"no offset", {plate.face(1, 0, 0)}, "0", MODL_ERR_OFFSET_DISTANCE_TOO_SMALL},
        {"offset within the tolerance", {plate.face(1, 0, 0)}, "0.000001", MODL_ERR_OFFSET_DISTANCE_TOO_SMALL},
        {"negative offset", {plate.face(1, 0, 0)}, "-5", MODL_ERR_OFFSET_DISTANCE_TOO_SMALL},
    };
    // Taken once, after both plates are made. One count serves every case because each has to
    // leave the part unchanged for the next.
    const std::size_t records = excessFx_Records(plate.part).size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExcessMaterialBuilder* b = Builder(c.faces, c.amount);
        // Validation alone and the commit must give the same code, so a caller that skips
        // validation is refused in the same way.
        EXPECT_EQ(b->validate_nothrow(), c.code);
        EXPECT_EQ(Commit(b), c.code);
        EXPECT_TRUE(ERROR_has_message(c.code)) << c.code;
        EXPECT_EQ(excessFx_Records(plate.part).size(), records);
        EXPECT_NEAR(excessFx_Volume(plate.body), 5000000.0, 5000000.0 * 1e-6);
    }
}

// A slave that cannot be built ends the commit with its code: no feature
// with one slave, no curve, no record is left.
TEST_F(ExcessMaterialFixture, AFailingSlaveLeavesNothingBehind) {
    PlateFx::NewPart(MarkFx::ScratchPath("excess_failing.prt"));
    PART_part* part = CONTEXT_ask_work_part();
    // A shell about the y axis, radii 1000..1010: its outer face is the
    // cutting side; its inner face, offset along its normal (towards the
    // axis) by more than its radius, cannot be made.
    tag_t shell = PlateFx::MakeBody([] { return PlateFx::CurvedPlate(1000, 10, 300); }, true);
    tag_t outer = NULL_TAG, inner = NULL_TAG, end = PlateFx::FaceFacing(shell, 0, -1, 0);
    for (tag_t f : BODY_ask_faces(shell)) {
        double p[3], n[3];
        if (!MODL_ask_face_point_and_normal(TOPOL_ask_kernel_entity(f), p, n)) continue;
        // The shell's axis is y, so the distance from it comes from x and z, turned from metres
        // into millimetres.
        const double r = std::hypot(p[0], p[2]) * 1000.0;
        // Faces that look along the axis are the ends. They are skipped because a point on one
        // could also lie near either radius.
        if (std::fabs(n[1]) > 0.5) continue;
        // The radii are 10 apart, so a margin of 1 cannot confuse the outer face at 1010 with the
        // inner one at 1000.
        if (std::fabs(r - 1010.0) < 1.0) outer = f;
        if (std::fabs(r - 1000.0) < 1.0) inner = f;
    }
    ASSERT_NE(outer, NULL_TAG);
    ASSERT_NE(inner, NULL_TAG);
    MarkFx::Mark(outer, "MK_SIDE", "RAREVIRE/MK_SIDE", "CUTTING_SIDE");
    const std::size_t records = excessFx_Records(part).size();
    const double volume = excessFx_Volume(shell);

    // The end face borders the cutting side, so there is an edge to mark, while the inner face
    // cannot move 1500 with a radius of 1000. The commit therefore has more than one piece of work
    // to undo.
    const int code = Commit(Builder({end, inner}, "1500"));
    EXPECT_NE(code, 0);
    EXPECT_TRUE(ERROR_has_message(code)) << code;
    // Equal counts mean that master and slaves are gone alike. The two checks below name the kind
    // that stayed if this ever fails.
    EXPECT_EQ(excessFx_Records(part).size(), records);
    EXPECT_TRUE(excessFx_ExcessRecords(part).empty());
    EXPECT_TRUE(excessFx_CompositeCurves(part).empty());
    EXPECT_NEAR(excessFx_Volume(shell), volume, volume * 1e-6);
}

}  // namespace
