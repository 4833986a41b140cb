// The older marking-line feature saved with its assembly: its record holds
// the bar seen through its component and faces of the plate, and the
// reopened assembly finds them again, with the curves where they were; an
// update after reopening keeps the record and its curve tags.
#include "older_marking_line_fixture.h"

#include "vemo/cross_part_reference.h"

using namespace Vemo;
using namespace OlderFx;

namespace {

class OlderMarkingLineReopen : public OlderMarkingLine {
protected:
    std::vector<tag_t> References() const { return CrossPartReferencesOf(m_part); }

    // The curves of every record, by the part name of the body it marks.
    std::map<std::string, std::vector<std::array<double, 7>>> Curves() const {
        std::map<std::string, std::vector<std::array<double, 7>>> out;
        for (MarkingLineData* d : m_parms->DataRecords()) {
            const tag_t body = d->MarkedBody();
            const std::string name =
                body ? PART_ask_name(PART_ask_part_of_object(OCC_is_occurrence(body) ? OCC_ask_prototype(body) : body))
                           .str()
                     : std::string("(none)");
            for (tag_t c : Marks(d)) {
                StraightLine l{};
                EXPECT_TRUE(LineOf(c, &l));
                out[name].push_back({l.a[0], l.a[1], l.a[2], l.b[0], l.b[1], l.b[2], l.length});
            }
        }
        return out;
    }

};

// Before, the save refused the record (it held the bar's occurrence). Now
// the reopened assembly holds the feature with the bar's record: the same
// body through the same component, the plate's bottom as its cutting side,
// the curves where they were with their attributes; an update then keeps
// the record, its curve tags and their lines.
TEST_F(OlderMarkingLineReopen, TheReopenedAssemblyKeepsTheRecordAndItsCurves) {
    BuildShip();
    ASSERT_EQ(NewFeature(), 0);
    const auto curves = Curves();
    ASSERT_EQ(curves.size(), 1u);
    ASSERT_EQ(curves.begin()->second.size(), 1u);
    const std::string source = PlateFx::HostString(Marks(RecordOf("BAR")).at(0), "MK_SOURCE");
    SaveAndReopen();
    ASSERT_EQ(m_parms->DataRecords().size(), 1u);
    MarkingLineData* record = RecordOf("BAR");
    ASSERT_NE(record, nullptr);
    const std::vector<tag_t> refs = record->CuttingSideFaceReferences();
    ASSERT_EQ(refs.size(), 1u);
    ASSERT_NE(m_plate, NULL_TAG);
    EXPECT_EQ(MOD_UI_disp_entity_of_ref(refs[0]), PlateFx::FaceFacing(m_plate, 0, 0, -1));
    EXPECT_EQ(Curves(), curves);
    const std::vector<tag_t> tags = record->MarkingCurves();
    const std::vector<tag_t> marks = Marks(record);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(PlateFx::HostString(marks[0], "MK_TYPE"), "MARKING_LINE");
    EXPECT_EQ(PlateFx::HostString(marks[0], "MK_SOURCE"), source);

    ASSERT_EQ(Update(), 0);
    EXPECT_EQ(m_parms->DataRecords(), std::vector<MarkingLineData*>{record});
    EXPECT_EQ(record->MarkingCurves(), tags);
    EXPECT_EQ(Curves(), curves);
}

// A record written as files before held it, the marked body a body of the
// assembly's own, stores its tag as it is and is read back as it was;
// opened without its components, the bar's record answers no body rather
// than one of another part.
TEST_F(OlderMarkingLineReopen, PlainBodiesStayTagsAndMissingComponentsGiveNoBody) {
    BuildShip();
    ASSERT_EQ(NewFeature(), 0);
    auto* own = static_cast<MarkingLineData*>(OM_create_object(Ship::MarkingLineDataClassId));
    m_parms->SetMarkingLineData(m_parms->GetNumMarkingLineData(), own);
    const tag_t bottom = PlateFx::FaceFacing(m_plate, 0, 0, -1);
    ASSERT_TRUE(own->SetData(m_plate, MOD_UI_ask_fref_of_disp_entity(bottom)));
    EXPECT_EQ(own->MarkedBody(), m_plate);
    // One cross-part reference, the bar's: the plate stays a plain tag.
    EXPECT_EQ(References().size(), 1u);
    SaveAndReopen();
    ASSERT_EQ(m_parms->DataRecords().size(), 2u);
    EXPECT_EQ(m_parms->DataRecords()[1]->MarkedBody(), m_plate);
    EXPECT_EQ(References().size(), 1u);
    EXPECT_NE(RecordOf("BAR"), nullptr);

    const std::string path = m_prefix + "_assembly.prt";
    PART_close_all();
    PART_load_status_s status{};
    m_part = PART_open_assembly(path.c_str(), PART_COMPONENTS_NOT_LOADED, &status);
    PART_free_load_status(&status);
    ASSERT_TRUE(m_part);
    m_parms = nullptr;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)))
        if (auto* p = dynamic_cast<MarkingLine*>(FREC_ask_parms_of_frec(r))) m_parms = p;
    ASSERT_TRUE(m_parms);
    ASSERT_EQ(References().size(), 1u);
    tag_t body = References()[0];
    std::string why;
    EXPECT_EQ(XREF_ask_target(References()[0], &body, &why), XREF_ERR_PART_NOT_LOADED);
    EXPECT_NE(why.find("BAR"), std::string::npos) << why;
    EXPECT_EQ(m_parms->DataRecords().at(0)->MarkedBody(), NULL_TAG);
}

}  // namespace
