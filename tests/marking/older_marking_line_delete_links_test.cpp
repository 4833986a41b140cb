// The older marking-line feature when what it names is deleted: the plate
// whose face is its cutting side (in the assembly, or in a component whose
// face the feature holds by reference), and the marked bar in its
// component. The feature stays sound, names nothing that is gone, and the
// assembly saves and opens again.
#include "older_marking_line_fixture.h"

#include "vemo/cross_part_reference.h"
#include "vemo/sc.h"

using namespace Vemo;
using namespace OlderFx;

namespace {

class OlderMarkingLineDeletion : public OlderMarkingLine {
protected:
    void Delete(tag_t body) {
        FEATURE_RECORD* builder = FREC_ask_frec_of_object(body);
        ASSERT_TRUE(builder);
        FREC_delete_features({builder});
        ASSERT_FALSE(OBJ_is_alive(body));
    }
};

// The cutting-side plate deleted: the feature's collector lets its face go
// (the feature itself stays, its collector empty rather than naming a face
// that is gone), and the assembly saves and opens again. With the plate in
// the assembly the deletion is heard there; with the plate in a component
// the assembly hears of it through the component.
TEST_F(OlderMarkingLineDeletion, DeletingTheCuttingSidePlateDropsItsFace) {
    for (bool plateInComponent : {false, true}) {
        SCOPED_TRACE(plateInComponent ? "plate in a component" : "plate in the assembly");
        CONTEXT_set_work_part(m_part);
        tag_t face = NULL_TAG, plate = NULL_TAG;
        if (plateInComponent) {
            plate = Add("PLATE", "Plate", [] { return MarkFx::MarkedPlate(); }).body;
            face = FACEREF_create(PlateFx::FaceFacing(plate, 0, 0, -1));
        } else {
            plate = m_plate = MarkFx::MarkedPlate();
            face = MOD_UI_ask_fref_of_disp_entity(PlateFx::FaceFacing(plate, 0, 0, -1));
        }
        Add("BAR", "Profile", [] {
            tag_t bar = MarkFx::Bar(MarkFx::Pose::Standing, 1000);
            Ship::SHIP_UTILS_SetAttributeValue(bar, "SA_TYPE", UString("PROFILE"));
            return bar;
        });
        CONTEXT_set_work_part(m_part);
        CM_part* cm = PART_ask_cm_part_of_part_p(m_part);
        ASSERT_EQ(CM_create_frec(cm, Ship::MarkingLineClassId, &m_record), 0);
        m_parms = static_cast<MarkingLine*>(m_record->GetParms());
        m_parms->SetTolerance(0.5);
        m_parms->SetAngleTolerance(1.0);
        const tag_t collector = SC_create_face_collector();
        SC_add_references_rule(collector, {face});
        m_parms->SetCuttingSideFaces(static_cast<SC_collector*>(TAG_ask_pointer_of_tag(collector)));
        ASSERT_EQ(CM_include_frec(m_record, true), 0);
        ASSERT_EQ(CM_apply_frec(m_record, true), 0);
        ASSERT_NE(RecordOf("BAR"), nullptr);
        const size_t records = m_parms->DataRecords().size();
        ASSERT_EQ(SC_ask_stored_members(collector).size(), 1u);

        Delete(plate);
        EXPECT_TRUE(SC_ask_stored_members(collector).empty());
        EXPECT_EQ(m_parms->GetCuttingSideFaces(), TAG_ask_pointer_of_tag(collector));
        EXPECT_TRUE(OBJ_is_alive(OM_ask_object_tag(m_record)));
        SaveAndReopen();
        ASSERT_NE(m_parms->GetCuttingSideFaces(), nullptr);
        EXPECT_TRUE(SC_ask_stored_members(OM_ask_object_tag(m_parms->GetCuttingSideFaces())).empty());
        EXPECT_EQ(m_parms->DataRecords().size(), records);

        PART_close_all();
        m_part = PlateFx::NewPart(m_prefix + (plateInComponent ? "_b" : "_a") + "_assembly.prt");
        m_prefix += plateInComponent ? "_b" : "_a";
        m_components.clear();
    }
}

// The marked bar's body deleted in its component: the record names no
// body rather than another object and keeps its curves; an update finds no
// profile to mark (3685054) and keeps the record; saved and opened again,
// the record still names no body and says why.
TEST_F(OlderMarkingLineDeletion, DeletingTheMarkedBarLeavesTheRecordNamingNothing) {
    BuildShip();
    ASSERT_EQ(NewFeature(), 0);
    MarkingLineData* record = RecordOf("BAR");
    ASSERT_NE(record, nullptr);
    const std::vector<tag_t> curves = record->MarkingCurves();
    Delete(m_components["BAR"].body);
    EXPECT_EQ(record->MarkedBody(), NULL_TAG);
    EXPECT_EQ(record->MarkingCurves(), curves);
    EXPECT_EQ(Update(), 3685054);
    EXPECT_EQ(m_parms->DataRecords(), std::vector<MarkingLineData*>{record});

    SaveAndReopen();
    ASSERT_EQ(m_parms->DataRecords().size(), 1u);
    MarkingLineData* again = m_parms->DataRecords()[0];
    EXPECT_EQ(again->MarkedBody(), NULL_TAG);
    const std::vector<tag_t> references = CrossPartReferencesOf(m_part);
    ASSERT_EQ(references.size(), 1u);
    std::string why;
    tag_t body = NULL_TAG;
    EXPECT_EQ(XREF_ask_target(references[0], &body, &why), XREF_ERR_TARGET_GONE);
    EXPECT_NE(why.find("no longer"), std::string::npos) << why;
}

}  // namespace
