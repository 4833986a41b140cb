// The update of a marking-line design feature on a ship assembly built in
// code: the marked plate in the assembly part, and bars and plates in
// components of their own around it. What each body gives (data entries of
// which kind), what an update again keeps, what moving a bar changes, and
// what a failed update leaves.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fresh_process.h"
#include "marking_fixtures.h"
#include "plate_fixtures.h"
#include "ship/no/ind/Ship_MarkingLineDesign_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/marking/Ship_MarkingLineDesign_run.h"
#include "vemo/abort.h"
#include "vemo/body_topology.h"
#include "vemo/curve_eval.h"
#include "vemo/curve_join.h"
#include "vemo/env.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;
using Data = Ship::MarkingLineDesignData;

namespace {

struct UpdateDesignPeek : Ship::MarkingLineDesign {
    using MarkingLineDesign::GetTransientAttributedFaces;
    using MarkingLineDesign::GetValidCuttingSideFaces;
};

// What one data entry is: attachment or match mark, of which profile type
// or attach type, marking the far side, for an abutting profile.
struct Entry {
    int lineType;
    int type;  // profile type of an attachment, attach type of a match mark
    bool farSide;
    bool abutment;
    bool operator<(const Entry& o) const {
        return std::tie(lineType, type, farSide, abutment) < std::tie(o.lineType, o.type, o.farSide, o.abutment);
    }
    bool operator==(const Entry& o) const { return !(*this < o) && !(o < *this); }
};

std::string Describe(const std::multiset<Entry>& entries) {
    std::string s;
    for (const Entry& e : entries)
        s += "{" + std::string(e.lineType ? "match" : "attachment") + " " + std::to_string(e.type) +
             (e.farSide ? " far" : "") + (e.abutment ? " abutting" : "") + "} ";
    return s.empty() ? "none" : s;
}

class MarkingUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PMAN_set_builtin("PMAN_Ship_Feature_Identifier_Profile", "PROFILE");
        static int parts = 0;
        m_prefix = Scratch("update_" + std::to_string(++parts));
        m_part = PlateFx::NewPart(m_prefix + "_assembly.prt");
        m_plate = MarkFx::MarkedPlate();
        Ship::SHIP_UTILS_SetAttributeValue(m_plate, "VUZ_TYPE", UString("PLATE"));
    }
    void TearDown() override {
        PART_close_all();
        PMAN_set_builtin("PMAN_Ship_Feature_Identifier_Profile", "");
    }

    static std::string Scratch(const std::string& name) { return MarkFx::ScratchPath("marking_update_" + name); }

    MarkFx::Component Add(const char* name, const char* type, const std::function<tag_t()>& make, double dx = 0,
                          double dy = 0, double dz = 0) {
        MarkFx::Component c = MarkFx::AddComponent(m_prefix + "_" + name + ".prt", name, type, make, dx, dy, dz);
        EXPECT_NE(c.occurrence, NULL_TAG) << name;
        m_components[name] = c;
        return c;
    }

    // The ship around the plate (x 0..2000, y 0..1000, z 0..12, cutting side
    // below): bars made at x = 0 in their parts and moved into place.
    void BuildShip() {
        Add("FARSIDE", "Profile", [] { return MarkFx::Bar(MarkFx::Pose::FarSide, 0); }, 600);
        Add("STANDING", "Profile", [] { return MarkFx::Bar(MarkFx::Pose::Standing, 0); }, 1000);
        // A web leaning 60 degrees on a foot lying flat on the plate.
        Add("LEANING", "Profile", [] { return MarkFx::Bar(MarkFx::Pose::Leaning, 0); }, 1400);
        // A web leaning 60 degrees, square across its end: it stands on the
        // plate's top along one edge only.
        Add("CANTED", "Profile", [] { return CantedBar(); }, 1800);
        // A bar hanging under the plate, its end against the cutting side.
        Add("ENDON", "Profile", [] {
            tag_t bar = PlateFx::MakeBody([] { return PlateFx::FlatPlate(12, 150, 800, -800); }, true);
            MarkFx::Mark(PlateFx::FaceFacing(bar, -1, 0, 0), "MK_TYPE", "RAREVIRE/MK_TYPE", "MOLDINGLINE");
            MarkFx::Mark(PlateFx::FaceFacing(bar, 1, 0, 0), "MK_TYPE", "RAREVIRE/MK_TYPE", "OPPOSINGMOLDINGLINE");
            MarkFx::Mark(PlateFx::FaceFacing(bar, 0, -1, 0), "MK_TYPE", "RAREVIRE/MK_TYPE", "BASELINE");
            return bar;
        }, 1700, 100);
        // A plate standing on top, its cutting side towards -x.
        Add("WEB", "PLATE", [] { return WebPlate(true); }, 300);
        // The same plate without a cutting side.
        Add("BARE", "PLATE", [] { return WebPlate(false); }, 150);
        // The marked plate going on beyond its +y rim.
        Add("CONTINUATION", "PLATE", [] { return MarkFx::MarkedPlate(); }, 0, 1000);
        CONTEXT_set_work_part(m_part);
        const double a[3] = {-100, 400, 0}, b[3] = {2100, 400, 0};
        m_line = CURVE_create_line(a, b);
        Ship::SHIP_UTILS_SetAttributeValue(m_line, "MK_TYPE", UString("ReferenceLine"));
        Ship::SHIP_UTILS_SetAttributeValue(m_line, "MK_SOURCE", UString("FR7"));
    }

    static tag_t CantedBar() {
        const double c = std::cos(M_PI / 3), s = std::sin(M_PI / 3);
        // p0 on the plate; the web runs along (c, s), its thickness along (-s, c).
        const std::vector<std::pair<double, double>> xz = {
            {0, 12}, {150 * c, 12 + 150 * s}, {150 * c - 12 * s, 12 + 150 * s + 12 * c}, {-12 * s, 12 + 12 * c}};
        tag_t bar = PlateFx::MakeBody([xz] { return PlateFx::PolygonPrism(xz, 800); }, true);
        MarkFx::Mark(PlateFx::FaceFacing(bar, -s, 0, c), "MK_TYPE", "RAREVIRE/MK_TYPE", "MOLDINGLINE");
        MarkFx::Mark(PlateFx::FaceFacing(bar, s, 0, -c), "MK_TYPE", "RAREVIRE/MK_TYPE", "OPPOSINGMOLDINGLINE");
        MarkFx::Mark(PlateFx::FaceFacing(bar, -c, 0, -s), "MK_TYPE", "RAREVIRE/MK_TYPE", "BASELINE");
        return bar;
    }

    static tag_t WebPlate(bool cuttingSide) {
        tag_t web = PlateFx::MakeBody(
            [] { return PlateFx::PolygonPrism({{0, 12}, {12, 12}, {12, 312}, {0, 312}}, 800); }, true);
        if (cuttingSide) {
            MarkFx::Mark(PlateFx::FaceFacing(web, -1, 0, 0), "MK_SIDE", "RAREVIRE/MK_SIDE", "CUTTING_SIDE");
            MarkFx::Mark(PlateFx::FaceFacing(web, 1, 0, 0), "MK_SIDE", "RAREVIRE/MK_SIDE", "OPPOSING_CUTTING_SIDE");
        }
        return web;
    }

    // The marking-line design feature of the plate, with the reference
    // line when there is one; not yet updated.
    FEATURE_RECORD* NewFeature() {
        auto* parms = Ship::MarkingLineDesignFactory::Create();
        CM_part* cm = PART_ask_cm_part_of_part_p(m_part);
        EXPECT_EQ(CM_create_frec_using_parms(cm, parms, &m_record), 0);
        const tag_t plateRef = BREF_ask_bref_of_eidbody(m_plate);
        parms->SetPlateBody(static_cast<BREF*>(TAG_ask_pointer_of_tag(plateRef)));
        parms->SetDistanceTolerance(0.5);
        parms->SetAngleTolerance(1.0);
        if (m_line) parms->SetReferenceLines(0, m_line);
        EXPECT_EQ(CM_include_frec(m_record, false), 0);
        m_parms = parms;
        return m_record;
    }

    int Apply(int mode = 0) {
        OM::Set* set = OM::OM_create_set();
        const int code = FMI_invoke_apply_feature(m_record, mode, 0, 0, set);
        OM::OM_delete_object(set);
        return code;
    }

    std::vector<Data*> Entries() const {
        std::vector<Data*> out;
        for (int i = 0; i < m_parms->GetNumMarkingLineData(); ++i) out.push_back(m_parms->GetMarkingLineData(i));
        return out;
    }

    std::multiset<Entry> EntriesOf(tag_t occurrence) const {
        std::multiset<Entry> out;
        for (Data* d : Entries()) {
            if (!d || d->GetBodyFromCollector() != occurrence) continue;
            const bool match = d->GetMarkingLineType() == Data::MatchMark;
            out.insert({match ? 1 : 0, match ? int(d->GetMatchMarkAttachType()) : int(d->GetProfileType()),
                        d->OppositeFaceCount() > 0, d->IsAbutment()});
        }
        return out;
    }

    // Every face of every body of the assembly that still carries one of
    // the update's temporary kernel attributes.
    int TemporaryMarks() const {
        int n = 0;
        std::vector<tag_t> bodies{m_plate};
        for (const auto& c : m_components) bodies.push_back(c.second.body);
        for (tag_t body : bodies) {
            for (tag_t face : BODY_ask_faces(body)) {
                const tag_t k = TOPOL_ask_kernel_entity(face);
                for (const char* temp : {"RAREVIRE/MK_QG_TEMP", "RAREVIRE/MK_CANTED_QG_TEMP"})
                    if (char* v = SHIP_UTILS_get_qg_attr_value(k, temp, 0)) {
                        SM_free(v);
                        ++n;
                    }
            }
        }
        return n;
    }

    std::map<std::string, std::array<double, 6>> Boxes() const {
        std::map<std::string, std::array<double, 6>> boxes;
        for (const auto& c : m_components)
            boxes[c.first] = PlateFx::BoxMm(TOPOL_ask_kernel_entity(c.second.body));
        return boxes;
    }

    std::string m_prefix;
    PART_part* m_part = nullptr;
    tag_t m_plate = NULL_TAG, m_line = NULL_TAG;
    FEATURE_RECORD* m_record = nullptr;
    Ship::MarkingLineDesign* m_parms = nullptr;
    std::map<std::string, MarkFx::Component> m_components;
};

// Each body around the plate gives the entries of its contact: on the
// cutting side with a match mark where the reference line crosses, on the
// far side straight or canted, abutting without match mark; a plate with a
// cutting side standing on the plate too, but neither a plate going on
// tangentially nor one without a cutting side.
TEST_F(MarkingUpdate, EachBodyMeetingThePlateGivesTheEntriesOfItsContact) {
    BuildShip();
    NewFeature();
    const auto boxes = Boxes();
    ASSERT_EQ(Apply(), 0);
    const struct {
        const char* name;
        std::multiset<Entry> want;
    } cases[] = {
        {"FARSIDE", {{0, Data::ProfileFlat, false, false}, {1, Data::MatchMarkAttachFlat, false, false}}},
        {"STANDING", {{0, Data::ProfileFlat, true, false}}},
        {"LEANING", {{0, Data::ProfileFlat, true, false}}},
        {"CANTED", {{0, Data::ProfileCanted, true, false}}},
        {"ENDON", {{0, Data::ProfileFlat, false, true}}},
        {"WEB", {{0, Data::ProfileFlat, true, false}}},
        {"BARE", {}},
        {"CONTINUATION", {}},
    };
    for (const auto& c : cases) {
        const std::multiset<Entry> got = EntriesOf(m_components[c.name].occurrence);
        EXPECT_TRUE(got == c.want) << c.name << ": got " << Describe(got) << "want " << Describe(c.want);
    }
    // The bar under the plate is marked where the assembly puts it.
    for (Data* d : Entries()) {
        if (d->GetBodyFromCollector() != m_components["FARSIDE"].occurrence ||
            d->GetMarkingLineType() != Data::AttachmentMark)
            continue;
        ASSERT_FALSE(d->MarkingCurves().empty());
        for (tag_t curve : d->MarkingCurves()) {
            if (PlateFx::HostString(curve, "MK_TYPE") != "MARKING_LINE") continue;
            EVC_p_t e = nullptr;
            ASSERT_EQ(EVC_initialize(curve, &e), 0);
            double a[3], b[3], length = 0;
            ASSERT_EQ(EVC_ask_line_data(e, a, b, &length), 0);
            EVC_free(e);
            EXPECT_NEAR(a[0], 600, 1e-6);
            EXPECT_NEAR(b[0], 600, 1e-6);
            EXPECT_NEAR(a[2], 0, 1e-6);
            EXPECT_NEAR(b[2], 0, 1e-6);
        }
    }
    // Nothing of the run stays: no temporary face marks, no displaced
    // shared geometry, the plate's own side marks kept.
    EXPECT_EQ(TemporaryMarks(), 0);
    EXPECT_EQ(Boxes(), boxes);
    // (the marked web plate's cutting side is marked for the run as well)
    const tag_t webSide = PlateFx::FaceFacing(m_components["WEB"].body, -1, 0, 0);
    char* side = SHIP_UTILS_get_qg_attr_value(TOPOL_ask_kernel_entity(webSide), "RAREVIRE/MK_SIDE", 0);
    ASSERT_NE(side, nullptr);
    EXPECT_STREQ(side, "CUTTING_SIDE");
    SM_free(side);
    EXPECT_EQ((m_parms->*&UpdateDesignPeek::GetValidCuttingSideFaces)(), nullptr);
    EXPECT_EQ((m_parms->*&UpdateDesignPeek::GetTransientAttributedFaces)(), nullptr);
}

// An update again keeps every entry and curve by its tag; a bar moved away
// from the plate keeps its entry hidden on layer 257; a bar that now gives
// another kind of mark loses its old entry.
TEST_F(MarkingUpdate, UpdatesKeepWhatIsFoundAgainAndSortOutWhatMoved) {
    BuildShip();
    NewFeature();
    ASSERT_EQ(Apply(), 0);
    auto snapshot = [&] {
        std::map<tag_t, std::vector<tag_t>> s;
        for (Data* d : Entries()) s[OM_ask_object_tag(d)] = d->MarkingCurves();
        return s;
    };
    const auto first = snapshot();
    ASSERT_EQ(Apply(), 0);
    EXPECT_EQ(snapshot(), first);

    auto entryOf = [&](const char* name, int lineType) -> Data* {
        for (Data* d : Entries())
            if (d->GetBodyFromCollector() == m_components[name].occurrence && d->GetMarkingLineType() == lineType)
                return d;
        return nullptr;
    };
    Data* standing = entryOf("STANDING", Data::AttachmentMark);
    Data* farSide = entryOf("FARSIDE", Data::AttachmentMark);
    ASSERT_TRUE(standing && farSide);
    const tag_t standingTag = OM_ask_object_tag(standing), farSideTag = OM_ask_object_tag(farSide);
    const std::vector<tag_t> standingCurves = standing->MarkingCurves();
    ASSERT_FALSE(standingCurves.empty());
    std::map<tag_t, int> layers;
    for (tag_t c : standingCurves) layers[c] = PART_ask_layer(c);

    // The standing bar goes 500 up, away from the plate; the bar under the
    // plate comes up through it to stand on top.
    const double away[16] = {1, 0, 0, 1000, 0, 1, 0, 0, 0, 0, 1, 500, 0, 0, 0, 1};
    ASSY_set_component_placement(m_components["STANDING"].component, away);
    const double onTop[16] = {1, 0, 0, 600, 0, 1, 0, 0, 0, 0, 1, 162, 0, 0, 0, 1};
    ASSY_set_component_placement(m_components["FARSIDE"].component, onTop);
    ASSERT_EQ(Apply(), 0);

    std::set<tag_t> now;
    for (Data* d : Entries()) now.insert(OM_ask_object_tag(d));
    ASSERT_TRUE(now.count(standingTag)) << "the entry of the bar moved away is kept";
    EXPECT_EQ(standing->MarkingCurves(), standingCurves);
    for (tag_t c : standingCurves) {
        EXPECT_EQ(PART_ask_layer(c), Data::kHiddenLayer);
    }
    EXPECT_FALSE(now.count(farSideTag)) << "the cutting-side entry of the bar now on top is deleted";
    EXPECT_EQ(TemporaryMarks(), 0);

    // Back in place, the hidden entry is found again and shown on its layer.
    const double back[16] = {1, 0, 0, 1000, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ASSY_set_component_placement(m_components["STANDING"].component, back);
    ASSERT_EQ(Apply(), 0);
    for (tag_t c : standing->MarkingCurves()) EXPECT_EQ(PART_ask_layer(c), layers[c]);
}

// An update finds what changed in the assembly or inside a component's part
// since the last one, though the search keeps the assembly's bodies and
// their boxes between updates: a component lowered onto the plate, one added
// on it and a bar made in the part of a component whose first bar lies off
// the plate, where the component puts it on the plate, are marked; a bar
// taken out of the reference set its component shows has its marks hidden.
// Then, with the components as they were, a bar made in the part of one
// whose bar lies off the plate is marked, and one whose kernel body alone
// became a sheet (its part's objects as they were) has its marks hidden.
TEST_F(MarkingUpdate, ChangesOfTheAssemblyAndItsPartsAreFollowedByTheNextUpdate) {
    Add("OFF", "Profile", [] { return MarkFx::Bar(MarkFx::Pose::Standing, 5000); });
    Add("STANDING", "Profile", [] { return MarkFx::Bar(MarkFx::Pose::Standing, 0); }, 1000);
    Add("LIFTED", "Profile", [] { return MarkFx::Bar(MarkFx::Pose::Standing, 0); }, 1400, 0, 500);
    Add("OPENED", "Profile", [] { return MarkFx::Bar(MarkFx::Pose::Standing, 0); }, 1800);
    Add("ASIDE", "Profile", [] { return MarkFx::Bar(MarkFx::Pose::Standing, 5000); });
    CONTEXT_set_work_part(m_part);
    NewFeature();
    ASSERT_EQ(Apply(), 0);
    ASSERT_EQ(Apply(), 0);
    const MarkFx::Component off = m_components["OFF"], standing = m_components["STANDING"],
                            lifted = m_components["LIFTED"], opened = m_components["OPENED"];
    EXPECT_TRUE(EntriesOf(off.occurrence).empty());
    EXPECT_TRUE(EntriesOf(lifted.occurrence).empty());
    ASSERT_FALSE(EntriesOf(standing.occurrence).empty());
    ASSERT_FALSE(EntriesOf(opened.occurrence).empty());

    const double lowered[16] = {1, 0, 0, 1400, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ASSY_set_component_placement(lifted.component, lowered);
    Add("ADDED", "Profile", [] { return MarkFx::Bar(MarkFx::Pose::Standing, 0); }, 200);
    CONTEXT_set_work_part(off.part);
    const tag_t made = MarkFx::Bar(MarkFx::Pose::Standing, 600);
    Ship::SHIP_UTILS_SetAttributeValue(made, "VUZ_TYPE", UString("Profile"));
    REFSET_add_members(OCC_find_ref_set_by_name(off.part, "BODY"), 1, &made);
    REFSET_remove_members(OCC_find_ref_set_by_name(standing.part, "BODY"), 1, &standing.body);
    CONTEXT_set_work_part(m_part);
    ASSERT_EQ(Apply(), 0);

    const std::multiset<Entry> onTop{{0, Data::ProfileFlat, true, false}};
    const struct {
        const char* name;
        tag_t occurrence;
    } marked[] = {{"lowered", lifted.occurrence},
                  {"added", m_components["ADDED"].occurrence},
                  {"made", OCC_find_occurrence(OCC_ask_part_occ(off.occurrence), made)}};
    for (const auto& c : marked) {
        const std::multiset<Entry> got = EntriesOf(c.occurrence);
        EXPECT_TRUE(got == onTop) << c.name << ": got " << Describe(got);
    }
    auto expectHidden = [&](const char* name, tag_t occurrence) {
        std::vector<tag_t> hidden;
        for (Data* d : Entries())
            if (d->GetBodyFromCollector() == occurrence) hidden = d->MarkingCurves();
        ASSERT_FALSE(hidden.empty()) << name;
        for (tag_t curve : hidden) EXPECT_EQ(PART_ask_layer(curve), Data::kHiddenLayer) << name;
    };
    expectHidden("out of its set", standing.occurrence);
    ASSERT_FALSE(EntriesOf(opened.occurrence).empty());

    // Changes inside parts alone, the assembly's components as they were: a
    // bar made in the part of a component whose bar lies aside, untouched by
    // the updates, where the component puts it on the plate; and the top
    // face of a marked bar going in the kernel only, leaving an opening.
    const MarkFx::Component aside = m_components["ASIDE"];
    EXPECT_TRUE(EntriesOf(aside.occurrence).empty());
    CONTEXT_set_work_part(aside.part);
    const tag_t madeLater = MarkFx::Bar(MarkFx::Pose::Standing, 1600);
    Ship::SHIP_UTILS_SetAttributeValue(madeLater, "VUZ_TYPE", UString("Profile"));
    REFSET_add_members(OCC_find_ref_set_by_name(aside.part, "BODY"), 1, &madeLater);
    const tag_t openedKernel = TOPOL_ask_kernel_entity(opened.body);
    const tag_t top = PlateFx::KernelFaceFacing(openedKernel, 0, 0, 1);
    const QG_FACE_delete_o_t leaveOpen{1, QG_FACE_heal_none};
    ASSERT_EQ(QG_FACE_delete(1, &top, &leaveOpen, nullptr, nullptr), 0);
    int type = 0;
    QG_BODY_ask_type(openedKernel, &type);
    ASSERT_EQ(type, QG_BODY_type_sheet);
    CONTEXT_set_work_part(m_part);
    ASSERT_EQ(Apply(), 0);
    const std::multiset<Entry> madeLaterGot =
        EntriesOf(OCC_find_occurrence(OCC_ask_part_occ(aside.occurrence), madeLater));
    EXPECT_TRUE(madeLaterGot == onTop) << "made later: got " << Describe(madeLaterGot);
    expectHidden("opened in the kernel", opened.occurrence);
}

// What a user reopens: the saved assembly holds the feature with its
// entries, and an update of the reopened assembly finds the same entries of
// the same components again and keeps the marks where they were.
TEST_F(MarkingUpdate, TheReopenedAssemblyUpdatesToTheSameEntries) {
    BuildShip();
    NewFeature();
    ASSERT_EQ(Apply(), 0);
    // Entries and the marks' boxes, per component name.
    auto state = [&] {
        std::map<std::string, std::multiset<Entry>> entries;
        std::map<std::string, std::multiset<std::array<double, 6>>> marks;
        for (const auto& c : m_components) entries[c.first] = EntriesOf(c.second.occurrence);
        for (Data* d : Entries())
            for (const auto& c : m_components)
                if (d->GetBodyFromCollector() == c.second.occurrence)
                    for (tag_t curve : d->MarkingCurves()) {
                        double box[6];
                        EXPECT_EQ(GEN_QGTPAD_get_curves_box(1, &curve, box), 0);
                        std::array<double, 6> rounded;
                        for (int i = 0; i < 6; ++i) rounded[i] = std::round(box[i] * 1000) / 1000;
                        marks[c.first].insert(rounded);
                    }
        return std::make_pair(entries, marks);
    };
    const auto before = state();
    const size_t entryCount = Entries().size();
    for (const auto& c : m_components) PART_save(c.second.part);
    PART_save(m_part);
    const std::string path = m_prefix + "_assembly.prt";
    PART_close_all();

    m_part = PART_open_assembly(path.c_str(), PART_COMPONENTS_FULLY_LOADED, nullptr);
    ASSERT_TRUE(m_part);
    m_record = nullptr;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)))
        if (auto* p = dynamic_cast<Ship::MarkingLineDesign*>(FREC_ask_parms_of_frec(r))) m_parms = p, m_record = r;
    ASSERT_TRUE(m_record);
    EXPECT_EQ(Entries().size(), entryCount);
    // The components again, by the names their parts carry.
    for (auto& c : m_components) {
        c.second.occurrence = NULL_TAG;
        for (PART_part* part : PART_ask_loaded_parts()) {
            UString name;
            if (!Ship::SHIP_UTILS_GetAttributeValue(OM_ask_object_tag(part), "BREL_I_NAME", &name) ||
                name.str() != c.first)
                continue;
            c.second.part = part;
            for (tag_t partOcc : OCC_ask_occs_of_part_in_assy(m_part, part))
                for (tag_t body : REFSET_ask_members(OCC_find_ref_set_by_name(part, "BODY")))
                    c.second.occurrence = OCC_find_occurrence(partOcc, body);
        }
        ASSERT_NE(c.second.occurrence, NULL_TAG) << c.first;
    }
    EXPECT_TRUE(state() == before) << "as saved";
    ASSERT_EQ(Apply(), 0);
    EXPECT_TRUE(state() == before) << "updated after reopening";
    EXPECT_EQ(Entries().size(), entryCount);
}

// Failed or skipped updates change nothing they should not: without a base
// plate 670422 and no container left pointed at; suppressed, 0 and the
// entries untouched; mode 2 with nothing marked 3685031; a user abort goes
// up with the temporary marks gone and every body where it was.
TEST_F(MarkingUpdate, FailedAndSkippedUpdatesLeaveThePartAsItWas) {
    BuildShip();
    NewFeature();
    ASSERT_EQ(Apply(), 0);
    const std::vector<Data*> before = Entries();
    const auto boxes = Boxes();

    FREC_suppress(m_record, true);
    EXPECT_EQ(m_parms->ApplyFeature(m_record, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(Entries(), before);
    FREC_suppress(m_record, false);

    ABORT_request();
    int code = 0;
    try {
        m_parms->ApplyFeature(m_record, 0, 0, 0, nullptr);
    } catch (Error::Exception& e) {
        code = e.askCode();
    }
    ABORT_clear_request();
    EXPECT_EQ(code, ERROR_USER_ABORTED);
    EXPECT_EQ(TemporaryMarks(), 0);
    EXPECT_EQ(Boxes(), boxes);
    EXPECT_EQ((m_parms->*&UpdateDesignPeek::GetValidCuttingSideFaces)(), nullptr);

    BREF* plate = m_parms->GetPlateBody();
    m_parms->SetPlateBody(nullptr);
    EXPECT_EQ(m_parms->ApplyFeature(m_record, 0, 0, 0, nullptr), 670422);
    EXPECT_EQ((m_parms->*&UpdateDesignPeek::GetValidCuttingSideFaces)(), nullptr);
    EXPECT_EQ((m_parms->*&UpdateDesignPeek::GetTransientAttributedFaces)(), nullptr);
    m_parms->SetPlateBody(plate);
}

// Whether a bar of another component touches the plate is told where the
// assembly puts it, turned as well as moved: bars made far from the plate
// in their parts, turned a quarter about z onto the plate's top, are marked
// standing on it and within the weld gap above it (2), not beyond the gap.
TEST_F(MarkingUpdate, BarsTurnedOntoThePlateAreMarkedUpToTheWeldGap) {
    const struct {
        const char* name;
        double y, lift;
        bool marked;
    } cases[] = {{"ON", 200, 0, true}, {"GAP", 500, 1.5, true}, {"BEYOND", 800, 2.5, false}};
    for (const auto& c : cases) {
        // Made at x 5000..5012, y 0..800 and turned (x, y) -> (-y, x): x
        // 1100..1900 across the plate, y from c.y over the bar's thickness.
        const MarkFx::Component bar =
            Add(c.name, "Profile", [] { return MarkFx::Bar(MarkFx::Pose::Standing, 5000); });
        const double turned[16] = {0, -1, 0, 1900, 1, 0, 0, c.y - 5000, 0, 0, 1, c.lift, 0, 0, 0, 1};
        ASSY_set_component_placement(bar.component, turned);
    }
    CONTEXT_set_work_part(m_part);
    NewFeature();
    ASSERT_EQ(Apply(), 0);
    for (const auto& c : cases) {
        const std::multiset<Entry> got = EntriesOf(m_components[c.name].occurrence);
        EXPECT_EQ(!got.empty(), c.marked) << c.name << ": got " << Describe(got);
    }
    EXPECT_EQ(TemporaryMarks(), 0);
}

// A bar of another component is moved to where the assembly shows it while
// the update works on it, and goes back however that work ends: at its
// Restore, and when an error leaves the work.
TEST_F(MarkingUpdate, AMovedBodyGoesBackOnEveryPath) {
    const MarkFx::Component bar =
        Add("FARSIDE", "Profile", [] { return MarkFx::Bar(MarkFx::Pose::FarSide, 0); }, 600);
    const tag_t kernel = TOPOL_ask_kernel_entity(bar.body);
    const std::array<double, 6> home = PlateFx::BoxMm(kernel);
    std::array<double, 6> placed = home;
    placed[0] += 600, placed[3] += 600;
    const double tolerance = 1e-5;
    Ship::MarkingRun::ForgetDisplacedBodies();
    {
        Ship::MarkingRun::PlacedBody moved(bar.occurrence, tolerance);
        EXPECT_EQ(PlateFx::BoxMm(kernel), placed);
        EXPECT_EQ(Ship::MarkingRun::DisplacedBodies(), 1);
        moved.Restore();
        EXPECT_EQ(PlateFx::BoxMm(kernel), home) << "restored";
    }
    try {
        Ship::MarkingRun::PlacedBody moved(bar.occurrence, tolerance);
        ERROR_raise(__FILE__, __LINE__, ERROR_INTERNAL, "the work on the body failed");
    } catch (Error::Exception&) {
    }
    EXPECT_EQ(PlateFx::BoxMm(kernel), home) << "after an error";
    EXPECT_EQ(Ship::MarkingRun::DisplacedBodies(), 0);
    // A body in its own part's coordinates is not moved at all.
    {
        Ship::MarkingRun::PlacedBody own(m_plate, tolerance);
        EXPECT_FALSE(own.Moved());
    }
}

// With nothing around the plate, an update in mode 2 fails; in another mode
// the same update succeeds.
TEST_F(MarkingUpdate, ModeTwoFailsWhenNothingIsMarked) {
    NewFeature();
    EXPECT_EQ(Apply(0), 0);
    EXPECT_TRUE(m_parms->IsEmpty());
    EXPECT_EQ(m_parms->ApplyFeature(m_record, 2, 0, 0, nullptr), 3685031);
}

}  // namespace

namespace {

// A kernel session in which the canted contact mark cannot go on a face
// (its definition, made elsewhere, names edges only): marking the canted
// bar fails half way, after the bar was moved into place and its moulding
// face marked. The other bars are still marked, the failed one keeps no
// entry, no temporary mark stays and the bar is back where it was. A new
// process: a session's definitions stay for its life.
class MarkingUpdateFailure : public MarkingUpdate {};

TEST_F(MarkingUpdateFailure, ABodyThatFailsHalfWayIsSkippedAndPutBack) {
    KEELFORM_TEST_IN_A_FRESH_PROCESS();
    const int edge = QG_CLASS_edge, fields[2] = {QG_ATTRIB_field_string, QG_ATTRIB_field_string};
    QG_ATTDEF_sf_t sf{};
    sf.name = "RAREVIRE/MK_CANTED_QG_TEMP";
    sf.attdef_class = QG_ATTDEF_class_06;
    sf.n_owner_types = 1;
    sf.owner_types = &edge;
    sf.n_field_types = 2;
    sf.field_types = fields;
    tag_t definition = NULL_TAG;
    ASSERT_EQ(QG_ATTDEF_create(&sf, &definition), 0);
    BuildShip();
    NewFeature();
    const auto boxes = Boxes();
    ASSERT_EQ(Apply(), 0);
    EXPECT_TRUE(EntriesOf(m_components["CANTED"].occurrence).empty());
    EXPECT_EQ(EntriesOf(m_components["STANDING"].occurrence).size(), 1u);
    EXPECT_EQ(TemporaryMarks(), 0);
    EXPECT_EQ(Boxes(), boxes);
}

}  // namespace
