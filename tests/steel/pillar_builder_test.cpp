// The pillar builder and feature on library sections of ship 100 (a 100 x
// 100 pillar, caps of 200 x 200 and 300 x 300): what a commit creates, as the
// saved part gives it back, the parents of a pillar placed by a coordinate
// system, and a commit refused in collaborative design.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "ship/no/ind/ShipJA_PillarBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelFeatureSpreadsheetBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PillarParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "steel_fixtures.h"
#include "vemo/builder.h"
#include "vemo/commit_services.h"
#include "vemo/csys.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/face_label.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/journal.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/selection.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace fs = std::filesystem;
using namespace Vemo;
using Vemo::ShipJA::PillarBuilder;

namespace {

// One solid or sheet of a pillar, filled in twice: ReopenedBodies measures it from the saved part
// and the test tables write it by hand, so the two can be compared member by member.
struct PillarBuilderBody {
    double volume = 0;            // mm^3
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};  // mm
    // A face that belongs to another feature record is stored as -1, which no expected list
    // contains, so a wrong owner fails the comparison just as a wrong label does.
    std::vector<int> labels;      // face labels of the record, kernel face order
};

// Gives each test an empty ship part beside a freshly written section library. Two tests also call
// SetUp and TearDown themselves for each row of their tables, on top of the calls gtest makes, so
// both must stand being run several times in a row.
class PillarBuilderFixture : public ::testing::Test {
public:
    // Parts are closed before their directory is wiped, and the library is written before the part
    // and any builder that looks up its sections. Wiping also removes the ship.prt that an earlier
    // table row saved under the same name.
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        CPD::ClearDesignElements();
        m_dir = fs::path(::testing::TempDir()) / "pillar_builder";
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        SteelFx::WritePillarLibrary(m_dir.string());
        m_part = PlateFx::NewPart((m_dir / "ship").string());
    }
    // The two collaborative settings outlive the fixture object, so they are put back here even
    // though only one test changes them; left on, they would make later commits fail.
    void TearDown() override {
        CPD::SetCollaborativeMode(false);
        CPD::RefuseDesignElements(false);
        CPD::ClearDesignElements();
        PART_close_all();
        SteelFx::ForgetEndCutLibrary();
    }

    // Looked up from m_part on each call, because ReopenedBodies replaces that pointer.
    tag_t PartTag() const { return OM_ask_object_tag(m_part); }
    std::vector<FEATURE_RECORD*> Pillars() const { return SteelFx::RecordsOfClass(Ship::PillarParmsClassId); }

    // A builder placing by a coordinate system at (1000, 2000, 0), from
    // `start` to `end` along its z axis.
    PillarBuilder* CsysBuilder(double start, double end) {
        // The caller owns the returned builder and wraps it in a BuilderPtr. The coordinate system
        // is kept in m_csys so that a test can look for it later among the parents or after a
        // delete.
        auto* b = ShipJA::PillarBuilderFactory::Create(PART_ask_cm_part_of_part_p(m_part), nullptr);
        const double o[3] = {1000, 2000, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
        m_csys = CSYS_create(o, x, y);
        b->SetPlacementMethod(JA_PILLAR_BUILDER_CreationMethod_SpecifyCsys);
        b->SetCoordSystem(m_csys);
        // The offsets are expressions owned by the builder, so they are set by editing their text;
        // to_string writes 2600 as "2600.000000".
        EXP_edit_exp(PartTag(), b->GetStartOffset(), std::to_string(start).c_str());
        EXP_edit_exp(PartTag(), b->GetEndOffset(), std::to_string(end).c_str());
        b->SetDistanceTolerance(0.0254);
        b->SetAngleTolerance(0.5);
        return b;
    }

    // A builder placing from the start plane to the end plane where the two
    // lines cross.
    PillarBuilder* PlanesBuilder(tag_t start, tag_t end, tag_t line1, tag_t line2) {
        // The tests pass datum planes for the two lines as well. The pillar then stands where
        // those planes meet, and its length is the distance between the start and end planes. As
        // with CsysBuilder, the caller owns the result.
        auto* b = ShipJA::PillarBuilderFactory::Create(PART_ask_cm_part_of_part_p(m_part), nullptr);
        b->SetPlacementMethod(JA_PILLAR_BUILDER_CreationMethod_TwoPlanesandLines);
        b->SetStartPlane(start);
        b->SetEndPlane(end);
        b->Line1()->SetValue(line1);
        b->Line2()->SetValue(line2);
        b->SetDistanceTolerance(0.0254);
        b->SetAngleTolerance(0.5);
        return b;
    }

    // Saves the part, opens it again and measures every body of the pillar.
    std::vector<PillarBuilderBody> ReopenedBodies() {
        // The part is closed and read back so that the measurements come from what was stored, not
        // from what the commit left in memory. Record pointers taken before this call must not be
        // used after it, and a builder must be destroyed before it.
        const std::string path = (m_dir / "ship.prt").string();
        PART_save_as(m_part, path);
        PART_close_all();
        m_part = PART_open(path);
        // EXPECT is used here because the fatal ASSERT macros of gtest only compile in functions
        // returning void. The early return below gives an empty list instead, which the callers'
        // size check then stops on.
        EXPECT_NE(m_part, nullptr);
        std::vector<PillarBuilderBody> out;
        const std::vector<FEATURE_RECORD*> pillars = Pillars();
        EXPECT_EQ(pillars.size(), 1u);
        if (pillars.size() != 1) return out;
        FEATURE_RECORD* record = pillars.front();
        // The record's own body comes first and its tool bodies follow. Expected bodies are
        // matched by index, so the tables depend on this order.
        std::vector<tag_t> bodies;
        if (tag_t own = FREC_ask_body(record)) bodies.push_back(own);
        for (tag_t b : FREC_ask_tool_bodies(record)) bodies.push_back(b);
        for (tag_t body : bodies) {
            PillarBuilderBody m;
            tag_t kernel = SOLID_ask_kernel_body(body);
            double amount = 0, centre[3];
            // The kernel works in metres: a 100 x 100 x 2500 pillar measures 0.025 and becomes
            // 2.5e7 mm^3. For a sheet the amount is an area, so a 200 x 200 cap measures 0.04 and
            // becomes 4e7.
            QG_TOPOL_eval_mass_props(1, &kernel, 1.0, nullptr, &amount, nullptr, centre, nullptr, nullptr);
            m.volume = amount * 1e9;
            QG_BOX_t box{};
            QG_TOPOL_find_box(kernel, &box);
            // The box holds its three minimum coordinates first and its three maximum coordinates
            // after them, in metres.
            for (int i = 0; i < 3; ++i) m.lo[i] = box.coord[i] * 1e3, m.hi[i] = box.coord[3 + i] * 1e3;
            int n = 0;
            tag_t* faces = nullptr;
            QG_BODY_ask_faces(kernel, &n, &faces);
            for (int i = 0; i < n; ++i) {
                FEATURE_RECORD* owner = nullptr;
                int piece = 0;
                const int label = FREF_ask_face_label_of_face(faces[i], &owner, &piece);
                m.labels.push_back(owner == record ? label : -1);
            }
            // The face array was allocated by the kernel call and is released here for each body;
            // the faces themselves stay with the body.
            SM_free(faces);
            out.push_back(m);
        }
        return out;
    }

    // Holds the section library and the saved ship part; SetUp empties it.
    fs::path m_dir;
    // Replaced by the reopened part in ReopenedBodies, so it should be read afresh and not copied
    // before that call.
    PART_part* m_part = nullptr;
    tag_t m_csys = NULL_TAG;
};

// Consecutive labels from the first face label, one for each face: 6 faces give the first label up
// to the first plus 5. Each body starts again from the first label.
std::vector<int> pillarBuilderFx_Labels(int faces) {
    std::vector<int> labels;
    for (int i = 0; i < faces; ++i) labels.push_back(Ship::PillarParms::kFirstFaceLabel + i);
    return labels;
}

TEST_F(PillarBuilderFixture, CommittedPillarsReopenWithTheirBodies) {
    // Section areas in mm^2: 10000 for the pillar and 40000 for the 200 x 200 cap.
    const double a = 100 * 100, b = 200 * 200;
    struct Case {
        const char* what;
        int caps;
        const char* startCap;
        const char* endCap;
        int endCapSection;  // 0: CAP200, 1: CAP300
        std::vector<PillarBuilderBody> bodies;
    };
    // Builds an expected body centred on the coordinate system's origin (1000, 2000). The half
    // width is that of the widest section in the body: 50 gives x from 950 to 1050, and 100 gives
    // 900 to 1100 as soon as a cap is joined on.
    auto solid = [](double volume, double z0, double z1, double half, int faces) {
        PillarBuilderBody m;
        m.volume = volume;
        m.lo[0] = 1000 - half, m.hi[0] = 1000 + half, m.lo[1] = 2000 - half, m.hi[1] = 2000 + half;
        m.lo[2] = z0, m.hi[2] = z1;
        m.labels = pillarBuilderFx_Labels(faces);
        return m;
    };
    // The caps lie inside the span from 100 to 2600. Two caps of 20 leave 2460 of the 2500 for the
    // shaft, which gives 1.6e6 + 2.46e7 = 2.62e7 mm^3. That single body has 16 faces: 6 on each
    // cap, counting the face the shaft stands on, and 4 shaft sides. In the last row only the end
    // cap takes length, so the shaft runs from 100 to 2580.
    const Case cases[] = {
        {"no caps", JA_PILLAR_BUILDER_CapOptions_None, "0", "0", 0, {solid(a * 2500, 100, 2600, 50, 6)}},
        // The end cap sub-builder chose CAP300 and 50: symmetric caps take
        // the start cap's section and thickness at both ends.
        {"symmetric caps", JA_PILLAR_BUILDER_CapOptions_Symmetric, "20", "50", 1,
         {solid(b * 40 + a * 2460, 100, 2600, 100, 16)}},
        // A cap of no thickness stays a sheet (its measure is its area, in
        // square metres times 1e9): three bodies, each labelled from the
        // first label.
        {"a cap of 0", JA_PILLAR_BUILDER_CapOptions_TwoSided, "0", "20", 0,
         {solid(b * 1e3, 100, 100, 100, 1), solid(a * 2480, 100, 2580, 50, 6), solid(b * 20, 2580, 2600, 100, 6)}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Starts each row from an empty part, so that exactly one pillar can be expected. If an
        // ASSERT leaves the loop early, the TearDown that gtest calls still cleans up.
        SetUp();
        PillarBuilder* builder = CsysBuilder(100, 2600);
        SteelFx::BuilderPtr<PillarBuilder> keep(builder);
        ASSERT_TRUE(builder->MainStock()->IsSteelTypeValid());
        builder->SetSupportCapOptions(static_cast<JA_PILLAR_BUILDER_CapOptions>(k.caps));
        EXP_edit_exp(PartTag(), builder->GetStartCapThickness(), k.startCap);
        EXP_edit_exp(PartTag(), builder->GetEndCapThickness(), k.endCap);
        // Set in every row, also where it must have no effect. If symmetric caps took CAP300 from
        // here, the box would reach 150 from the axis instead of 100.
        builder->EndCapStock()->SetSectionType(k.endCapSection);
        JAX_commit_builder(builder);
        // The builder goes while its part is still open, since ReopenedBodies closes every part.
        keep.reset();
        ASSERT_EQ(Pillars().size(), 1u);
        const std::vector<PillarBuilderBody> bodies = ReopenedBodies();
        // Fatal on purpose, because the loop below indexes both lists with the same counter.
        ASSERT_EQ(bodies.size(), k.bodies.size());
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            SCOPED_TRACE("body " + std::to_string(i));
            // The tolerance is relative, one part in a million: 25 mm^3 on a volume of 2.5e7. The
            // floor of 1.0 keeps it from shrinking to nothing for a tiny expected volume.
            EXPECT_NEAR(bodies[i].volume, k.bodies[i].volume, 1e-6 * std::max(1.0, k.bodies[i].volume));
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(bodies[i].lo[j], k.bodies[i].lo[j], 1e-3) << "axis " << j;
                EXPECT_NEAR(bodies[i].hi[j], k.bodies[i].hi[j], 1e-3) << "axis " << j;
            }
            // Comparing whole vectors checks the number of faces, their kernel order and their
            // owner at once.
            EXPECT_EQ(bodies[i].labels, k.bodies[i].labels);
        }
        TearDown();
    }
}

TEST_F(PillarBuilderFixture, ACoordinateSystemIsTheOnlyParentAndGoesWithThePillar) {
    PillarBuilder* builder = CsysBuilder(0, 1000);
    SteelFx::BuilderPtr<PillarBuilder> keep(builder);
    JAX_commit_builder(builder);
    keep.reset();
    const std::vector<FEATURE_RECORD*> pillars = Pillars();
    ASSERT_EQ(pillars.size(), 1u);
    // Equality with a list of one tag also rules out further parents, such as the section feature.
    EXPECT_EQ(FREC_ask_parents(pillars.front()), std::vector<tag_t>{m_csys});
    auto* parms = dynamic_cast<Ship::PillarParms*>(pillars.front()->GetParms());
    ASSERT_NE(parms, nullptr);
    // The tag is read while the pillar still exists, because the parameters it comes from cannot
    // be asked once the record is deleted.
    const tag_t main = parms->GetMainStock();
    ASSERT_NE(main, NULL_TAG);
    // The section is a feature of its own with the pillar as its master, which is why deleting the
    // pillar is expected to take it along.
    EXPECT_EQ(FREC_ask_master_feature(FREC_ask_frec_of_object(main)), pillars.front());

    FREC_delete_features(pillars);
    // The tags are checked only after the update has run without errors. A tag whose object is
    // gone resolves to a null pointer, so the saved values can still be asked about.
    EXPECT_EQ(UPDATE_do_update(), 0);
    EXPECT_TRUE(Pillars().empty());
    EXPECT_EQ(OM::TAG_ask_pointer_of_tag(m_csys), nullptr) << "the coordinate system went with the pillar";
    EXPECT_EQ(OM::TAG_ask_pointer_of_tag(main), nullptr) << "the section feature went with the pillar";
}

TEST_F(PillarBuilderFixture, ACommitWithoutDesignElementCreatesNothing) {
    CPD::SetCollaborativeMode(true);
    CPD::RefuseDesignElements(true);
    // Counted before the builder exists, so anything that the builder or its failed commit adds
    // and leaves behind shows up as a difference. The coordinate system is created after this
    // count too, so the test relies on it adding no feature record.
    const std::size_t records = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)).size();
    PillarBuilder* builder = CsysBuilder(0, 1000);
    SteelFx::BuilderPtr<PillarBuilder> keep(builder);
    // Stays 0 if the commit does not throw, and the check of the code then fails.
    int code = 0;
    try {
        JAX_commit_builder(builder);
    } catch (Error::Exception& e) {
        e.Acknowledge();
        code = e.askCode();
    }
    EXPECT_EQ(code, 3685109);
    EXPECT_TRUE(Pillars().empty());
    // The builder is still alive at this point, so the failed commit itself must have removed what
    // it made, without help from the builder's destruction.
    EXPECT_EQ(FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)).size(), records)
        << "no section feature is left either";
}

// A datum plane feature through the point, the matrix's rows its x and y
// axes and its normal, put at the end of the history; the plane's tag.
tag_t pillarBuilderFx_Plane(const double origin[3], const double matrix[9], FEATURE_RECORD** feature) {
    // The plane is only an object until a feature is made for it, and that feature joins the
    // history in the last step. The order of calls to this helper is therefore the order of the
    // features, which the edit test relies on.
    const tag_t plane = DPLANE_create_fixed(origin, matrix);
    EXPECT_EQ(CM_create_datum_plane_feature(plane, feature), 0);
    EXPECT_EQ(CM_include_frec(*feature, true), 0);
    return plane;
}

TEST_F(PillarBuilderFixture, AnEditOntoAYoungerStartPlaneMovesThePillarBehindIt) {
    const double zero[3] = {0, 0, 0}, top[3] = {0, 0, 1200}, raised[3] = {0, 0, 200}, frame[3] = {2800, 0, 0};
    const double level[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The third row of a matrix is the normal. With acrossX at (2800, 0, 0) the plane is x = 2800,
    // and with acrossY at the origin it is y = 0. They meet in a vertical line, so the pillar
    // stands at (2800, 0).
    const double acrossX[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0}, acrossY[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
    FEATURE_RECORD *f1 = nullptr, *f2 = nullptr, *f3 = nullptr, *f4 = nullptr, *younger = nullptr;
    const tag_t bottom = pillarBuilderFx_Plane(zero, level, &f1);
    const tag_t deck = pillarBuilderFx_Plane(top, level, &f2);
    const tag_t line1 = pillarBuilderFx_Plane(frame, acrossX, &f3);
    const tag_t line2 = pillarBuilderFx_Plane(zero, acrossY, &f4);

    PillarBuilder* builder = PlanesBuilder(bottom, deck, line1, line2);
    SteelFx::BuilderPtr<PillarBuilder> keep(builder);
    JAX_commit_builder(builder);
    keep.reset();
    ASSERT_EQ(Pillars().size(), 1u);
    FEATURE_RECORD* pillar = Pillars().front();
    // Before the edit the pillar runs from z = 0 to 1200. Measuring it here shows that the shorter
    // length found later comes from the edit.
    EXPECT_NEAR(PlateFx::VolumeMm3(FREC_ask_kernel_body(pillar)), 100.0 * 100 * 1200, 1e-2);

    const tag_t start = pillarBuilderFx_Plane(raised, level, &younger);
    // FREC_compare gives 1 when its first record is the later one and -1 when it is the earlier.
    // The edit would prove nothing if the plane already came first, so the test stops here in that
    // case.
    ASSERT_EQ(FREC_compare(younger, pillar), 1) << "the new plane comes after the pillar";
    // Passing a record instead of null opens that pillar for editing. The next check shows that
    // the builder starts from the stored inputs, so only the start plane has to be set.
    auto* edit = ShipJA::PillarBuilderFactory::Create(PART_ask_cm_part_of_part_p(m_part), pillar);
    SteelFx::BuilderPtr<PillarBuilder> keepEdit(edit);
    EXPECT_EQ(edit->Line1()->GetValue(), line1);
    edit->SetStartPlane(start);
    JAX_commit_builder(edit);
    keepEdit.reset();
    // The pillar is looked up again after the commit and not taken from the earlier pointer.
    EXPECT_EQ(FREC_compare(younger, Pillars().front()), -1) << "the pillar now comes after its start plane";

    const std::vector<PillarBuilderBody> bodies = ReopenedBodies();
    ASSERT_EQ(bodies.size(), 1u);
    // The pillar now runs from 200 to 1200, which is 1000 long and 1e7 mm^3, and the tolerance
    // comes to 10 mm^3. The side limits below, 2800 - 50 and 0 + 50, show that the edit did not
    // shift its foot.
    EXPECT_NEAR(bodies[0].volume, 100.0 * 100 * 1000, 1e-6 * 1e7);
    EXPECT_NEAR(bodies[0].lo[2], 200, 1e-3);
    EXPECT_NEAR(bodies[0].hi[2], 1200, 1e-3);
    EXPECT_NEAR(bodies[0].lo[0], 2750, 1e-3);
    EXPECT_NEAR(bodies[0].hi[1], 50, 1e-3);
}

// A pillar along a guide line, its section turned by the angle about the
// guide from the orientation line: the 100 x 100 square turned 30 degrees
// spans 50 (cos 30 + sin 30) = 68.30 each way, whatever the guide's length.
TEST_F(PillarBuilderFixture, APillarAlongALineTurnsItsSectionByTheAngle) {
    // The half widths are about 68.30 for 30 degrees, 70.71 for 45 and 50 for no turn. The two
    // rows at 30 degrees differ only in length and must give the same width.
    const struct {
        const char* what;
        double length;
        const char* angle;
        double half;
    } cases[] = {
        {"30 degrees, 1200 long", 1200, "30", 50 * (std::cos(M_PI / 6) + std::sin(M_PI / 6))},
        {"30 degrees, 3000 long", 3000, "30", 50 * (std::cos(M_PI / 6) + std::sin(M_PI / 6))},
        {"45 degrees, 1200 long", 1200, "45", 50 * std::sqrt(2.0)},
        {"no turn", 1200, "0", 50},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        auto* builder = ShipJA::PillarBuilderFactory::Create(PART_ask_cm_part_of_part_p(m_part), nullptr);
        SteelFx::BuilderPtr<PillarBuilder> keep(builder);
        // The guide rises straight up from the foot, and the orientation line leaves the same
        // point along y. With no turn the sides of the square stay parallel to the axes.
        const double foot[3] = {1000, 2000, 0}, head[3] = {1000, 2000, k.length}, across[3] = {1000, 2500, 0};
        builder->SetPlacementMethod(JA_PILLAR_BUILDER_CreationMethod_SpecifyLine);
        builder->GuideCurve()->SetValue(CURVE_create_line(foot, head));
        builder->OrientationLine()->SetValue(CURVE_create_line(foot, across));
        EXP_edit_exp(PartTag(), builder->GetAngularDim(), k.angle);
        builder->SetDistanceTolerance(0.0254);
        builder->SetAngleTolerance(0.5);
        JAX_commit_builder(builder);
        keep.reset();
        const std::vector<PillarBuilderBody> bodies = ReopenedBodies();
        ASSERT_EQ(bodies.size(), 1u);
        // Turning the section does not change its area, so the volume depends on the length alone;
        // the angle shows only in the box.
        const double volume = 100.0 * 100 * k.length;
        EXPECT_NEAR(bodies[0].volume, volume, 1e-6 * volume);
        const double lo[3] = {1000 - k.half, 2000 - k.half, 0}, hi[3] = {1000 + k.half, 2000 + k.half, k.length};
        for (int j = 0; j < 3; ++j) {
            // A fixed 0.003 mm for each row, taken from the longest guide and not from the row's
            // own length.
            EXPECT_NEAR(bodies[0].lo[j], lo[j], 1e-6 * 3000) << "axis " << j;
            EXPECT_NEAR(bodies[0].hi[j], hi[j], 1e-6 * 3000) << "axis " << j;
        }
        TearDown();
    }
}

// Two locating lines that do not cross give no point to stand on: the
// commit is refused with its code and text and leaves no feature behind.
TEST_F(PillarBuilderFixture, ParallelLocatingLinesAreRefused) {
    const double zero[3] = {0, 0, 0}, top[3] = {0, 0, 1200}, frame[3] = {2800, 0, 0};
    const double level[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, acrossX[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
    FEATURE_RECORD *f1 = nullptr, *f2 = nullptr, *f3 = nullptr, *f4 = nullptr;
    const tag_t bottom = pillarBuilderFx_Plane(zero, level, &f1);
    const tag_t deck = pillarBuilderFx_Plane(top, level, &f2);
    const tag_t line1 = pillarBuilderFx_Plane(frame, acrossX, &f3);
    // Uses the same matrix as line1 from another origin, so the planes x = 2800 and x = 0 are
    // parallel and never meet.
    const tag_t line2 = pillarBuilderFx_Plane(zero, acrossX, &f4);
    // Taken after the four datum plane features are in the history, so they belong to the baseline
    // and only leftovers of the commit can change the count.
    const std::size_t records = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)).size();

    PillarBuilder* builder = PlanesBuilder(bottom, deck, line1, line2);
    SteelFx::BuilderPtr<PillarBuilder> keep(builder);
    std::string text;
    const int code = PlateFx::CodeOf([&] { JAX_commit_builder(builder); }, &text);
    EXPECT_EQ(code, 3686740);
    // The text must be the catalogue's own message for the code; the next check looks for the
    // words that tell the user what is wrong with the lines.
    EXPECT_EQ(text, ERROR_decode(3686740));
    EXPECT_NE(text.find("do not cross"), std::string::npos) << text;
    keep.reset();
    EXPECT_TRUE(Pillars().empty());
    EXPECT_EQ(FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)).size(), records)
        << "no section feature is left either";
}

// A journal names the pillar's section: a name the library offers for
// pillars is taken, a cap's section or a size the library lacks is refused
// with the library's code and a text naming what was asked for.
TEST_F(PillarBuilderFixture, AJournalNamingASectionTheLibraryLacksIsRefused) {
    const struct {
        const char* name;
        int code;
    } cases[] = {{"P100", 0}, {"CAP200", 3685059}, {"SHS_999", 3685059}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string journal = std::string("$pb = Features.ShipCollection(@work).CreatePillarBuilder(pillar=null)\n"
                                                "$stock = $pb.MainStock\n"
                                                "$stock.SetSectionType(strsectiontype=\"") +
                                    c.name + "\")\n$pb.Destroy()\n";
        const Journal::ReplayResult result = Journal::ReplayText(journal, "section.jou");
        EXPECT_EQ(result.code, c.code) << result.message;
        if (c.code) {
            EXPECT_EQ(result.line, 3);
            EXPECT_NE(result.message.find(std::string("section named \"") + c.name + "\""), std::string::npos)
                << result.message;
        }
        // Holds for the accepted name as well, because the journal never commits its builder.
        EXPECT_TRUE(Pillars().empty());
    }
}

// A line of a component part given through its occurrence is stored as the
// line itself; other objects are stored as given.
TEST_F(PillarBuilderFixture, LinesGivenAsOccurrencesAreStoredAsTheirPrototypes) {
    PART_part* child = PART_create_part((m_dir / "pillar_lines.prt").string(), PART_UNITS_METRIC);
    // New curves go into the work part, so the child is made the work part for its line, and the
    // ship again before its own line is created.
    CONTEXT_set_work_part(child);
    const double a[3] = {0, 0, 0}, b[3] = {0, 0, 1000};
    const tag_t line = CURVE_create_line(a, b);
    CONTEXT_set_work_part(m_part);
    const double here[3] = {0, 0, 0}, there[3] = {0, 0, 500};
    const tag_t own = CURVE_create_line(here, there);
    // Rows of a 4 x 4 matrix with the shift in the last column: the component is moved by 100
    // along x and not turned.
    const double placement[16] = {1, 0, 0, 100, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    tag_t component = NULL_TAG;
    ASSERT_EQ(ASSY_add_part_to_assembly(m_part, child, "LINES", nullptr, -1, placement, &component), 0);
    const std::vector<tag_t> partOccs = OCC_ask_occs_of_part_in_assy(m_part, child);
    ASSERT_EQ(partOccs.size(), 1u);
    const tag_t occurrence = OCC_find_occurrence(partOccs[0], line);
    // Makes sure the input really is an occurrence; given the line itself, the later checks would
    // pass without any conversion having taken place.
    ASSERT_TRUE(OCC_is_occurrence(occurrence));

    FEATURE_RECORD* record = nullptr;
    // The record is created directly, with no builder, so the checks concern only what the
    // parameter setters store.
    ASSERT_EQ(CM_create_frec(PART_ask_cm_part_of_part_p(m_part), Ship::PillarParmsClassId, &record), 0);
    auto* parms = dynamic_cast<Ship::PillarParms*>(record->GetParms());
    ASSERT_NE(parms, nullptr);
    parms->SetLine1(occurrence);
    parms->SetLine2(own);
    parms->SetGuideCurve(occurrence);
    parms->SetOrientationLine(NULL_TAG);
    EXPECT_EQ(parms->GetLine1Ref(), line);
    EXPECT_EQ(parms->GetGuideCurveRef(), line);
    // The plain getter must give the prototype too, not only the one ending in Ref. The ship's own
    // line and a null tag have nothing to be mapped to and come back unchanged.
    EXPECT_EQ(parms->GetLine1(), line);
    EXPECT_EQ(parms->GetLine2Ref(), own);
    EXPECT_EQ(parms->GetOrientationLine(), NULL_TAG);
}

TEST_F(PillarBuilderFixture, PreviewGivesTheBodiesOfTheCurrentValuesAndCreatesNoPillar) {
    PillarBuilder* builder = CsysBuilder(0, 1000);
    SteelFx::BuilderPtr<PillarBuilder> keep(builder);
    struct Case {
        const char* what;
        int caps;
        std::size_t bodies;
        double volume;
    };
    // Caps with a thickness are joined to the shaft, so both rows expect one body. Two caps of 20
    // leave 960 of the 1000 for the shaft: 1.6e6 + 9.6e6 = 1.12e7 mm^3.
    const Case cases[] = {
        {"no caps", JA_PILLAR_BUILDER_CapOptions_None, 1, 100.0 * 100 * 1000},
        {"two-sided caps of 20", JA_PILLAR_BUILDER_CapOptions_TwoSided, 1, 200.0 * 200 * 40 + 100.0 * 100 * 960},
    };
    // Both thicknesses are set before the loop, so the first row also shows that they are ignored
    // while the option is no caps.
    EXP_edit_exp(PartTag(), builder->GetStartCapThickness(), "20");
    EXP_edit_exp(PartTag(), builder->GetEndCapThickness(), "20");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The same builder serves both rows, so the second preview must follow the changed option
        // and not repeat the first result.
        builder->SetSupportCapOptions(static_cast<JA_PILLAR_BUILDER_CapOptions>(k.caps));
        int count = 0;
        tag_t* bodies = nullptr;
        builder->PreviewBody(&count, &bodies);
        ASSERT_EQ(static_cast<std::size_t>(count), k.bodies);
        double amount = 0, centre[3];
        // The preview hands out kernel bodies, so they are measured directly, without the lookup
        // that ReopenedBodies needs for the bodies of a part.
        QG_TOPOL_eval_mass_props(count, bodies, 1.0, nullptr, &amount, nullptr, centre, nullptr, nullptr);
        EXPECT_NEAR(amount * 1e9, k.volume, 1e-6 * k.volume);
        // The caller owns both the preview bodies and the array. The bodies are deleted first,
        // because that call still reads their tags from the array.
        QG_ENTITY_delete(count, bodies);
        SM_free(bodies);
        EXPECT_TRUE(Pillars().empty());
    }
}

}  // namespace
