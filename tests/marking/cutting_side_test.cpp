// The cutting-side faces builder on ship assemblies built in code: plates in
// components of their own, bars standing on them. Which face of each plate
// becomes the cutting side (host and kernel marks on both faces), what the
// options change, what bad input leaves, and what a failed automatic run
// leaves behind.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "marking_fixtures.h"
#include "plate_fixtures.h"
#include "ship/no/ind/ShipJA_CuttingSideFacesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/known_errors.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;
using ShipJA::CuttingSideFacesBuilder;

namespace {

// A decided plate carries this name on one of its two broad faces and kOpposing on the other, both
// on the host face and on its kernel face.
const char* const kCut = "CUTTING_SIDE";
const char* const kOpposing = "OPPOSING_CUTTING_SIDE";

// Plates 1000 long in y, made at x = 0 and moved into place by their
// component. A trapezoid section makes one side the larger.
enum class Section { Even, BottomLarger, TopLarger };

// The section lies in x and z and is drawn out along y. With the default width, BottomLarger has a
// bottom from x = 0 to 2000 and a top from 10 to 1990, so 2000 against 1980. Just the rims slant;
// top and bottom stay square to z, which lets Top and Bottom find them by direction.
tag_t Plate(Section section, double width = 2000) {
    return PlateFx::MakeBody([section, width] {
        switch (section) {
            case Section::BottomLarger:
                return PlateFx::PolygonPrism({{0, 0}, {width, 0}, {width - 10, 12}, {10, 12}}, 1000);
            case Section::TopLarger:
                return PlateFx::PolygonPrism({{10, 0}, {width - 10, 0}, {width, 12}, {0, 12}}, 1000);
            default: return PlateFx::FlatPlate(width, 1000, 12);
        }
    }, true);
}

// A plate whose square -x rim goes on from another plate's +x rim, its top
// 2000 long, its bottom 2100.
tag_t RunningOn() {
    return PlateFx::MakeBody([] { return PlateFx::PolygonPrism({{0, 0}, {2100, 0}, {2000, 12}, {0, 12}}, 1000); },
                             true);
}

// A web plate standing on z = 12 (or hanging from z = 0), 12 thick in x.
tag_t Web(bool below) {
    // The web above fills z = 12 to 162 and the one below z = -150 to 0, so either touches a 12
    // thick plate lying on z = 0 without cutting into it.
    return PlateFx::MakeBody([below] { return PlateFx::FlatPlate(12, 1000, 150, below ? -150 : 12); }, true);
}

// The host face's and its kernel face's side marks ("" for none).
struct Side {
    std::string host, kernel;
};
Side SideOf(tag_t face) {
    Side s;
    UString value;
    if (Ship::SHIP_UTILS_GetAttributeValue(face, "MK_SIDE", &value)) s.host = value.str();
    // The string returned is released here with SM_free once it has been copied; a null result
    // leaves the kernel mark empty.
    if (char* k = SHIP_UTILS_get_qg_attr_value(TOPOL_ask_kernel_entity(face), "RAREVIRE/MK_SIDE", 0)) {
        s.kernel = k;
        SM_free(k);
    }
    return s;
}

// Tests fill the assembly m_part through Add and Place. The face lookups, the mark count and the
// boxes all go through m_components, so a body that is not entered there goes unchecked.
class CuttingSides : public ::testing::Test {
public:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PMAN_set_builtin("PMAN_Ship_Feature_Identifier_Profile", "PROFILE");
        // The counter outlives the fixture object, so each SetUp in a run of the program gets its
        // own file prefix, also when one test calls SetUp several times.
        static int parts = 0;
        m_prefix = Scratch("cutting_" + std::to_string(++parts));
        m_part = PlateFx::NewPart(m_prefix + "_assembly.prt");
    }
    // Closing the parts leaves m_part and the tags in m_components stale. A test that carries on
    // afterwards has to clear the map and call SetUp again before it touches them.
    void TearDown() override {
        PART_close_all();
        PMAN_set_builtin("PMAN_Ship_Feature_Identifier_Profile", "");
    }

    static std::string Scratch(const std::string& name) { return MarkFx::ScratchPath("cutting_side_" + name); }

    // The body is made in the coordinates of its own part, and the offsets move just the
    // component. Adding a second component under a used name would replace the map entry and drop
    // the first body from later checks; use Place for a repeated part.
    MarkFx::Component Add(const std::string& name, const char* type, const std::function<tag_t()>& make,
                          double dx = 0, double dy = 0, double dz = 0) {
        MarkFx::Component c =
            MarkFx::AddComponent(m_prefix + "_" + name + ".prt", name.c_str(), type, make, dx, dy, dz);
        EXPECT_NE(c.occurrence, NULL_TAG) << name;
        m_components[name] = c;
        return c;
    }
    // A further placement of a component's part in the assembly.
    void Place(const std::string& name, double dx, double dy, double dz) {
        // Rows of a 4 by 4 matrix: no rotation, with the offset in the last column. The map needs
        // no new entry, since both placements show the one body of the same part.
        const double placement[16] = {1, 0, 0, dx, 0, 1, 0, dy, 0, 0, 1, dz, 0, 0, 0, 1};
        tag_t component = NULL_TAG;
        ASSERT_EQ(ASSY_add_part_to_assembly(m_part, m_components.at(name).part, (name + "_2").c_str(), "BODY", -1,
                                            placement, &component),
                  0);
    }

    // Components are shifted and not turned, so +z in the part is also +z in the assembly. An
    // unknown name throws from at().
    tag_t Top(const std::string& name) { return PlateFx::FaceFacing(m_components.at(name).body, 0, 0, 1); }
    tag_t Bottom(const std::string& name) { return PlateFx::FaceFacing(m_components.at(name).body, 0, 0, -1); }

    // Faces of every component carrying a side mark, host or kernel.
    int MarkedFaces() {
        // A face counts once whether it has one mark or both, so a stamp that reached just the
        // host or just the kernel face still shows up.
        int n = 0;
        for (auto& [name, c] : m_components)
            for (tag_t face : BODY_ask_faces(c.body)) {
                const Side s = SideOf(face);
                if (!s.host.empty() || !s.kernel.empty()) ++n;
            }
        return n;
    }

    // The kernel bodies' boxes: bodies moved into assembly position for a
    // run must be back in their parts' coordinates afterwards.
    std::map<std::string, std::array<double, 6>> Boxes() const {
        // Callers compare these maps with plain equality, without a tolerance, so a body that
        // comes back slightly displaced fails the test.
        std::map<std::string, std::array<double, 6>> boxes;
        for (const auto& [name, c] : m_components) boxes[name] = PlateFx::BoxMm(TOPOL_ask_kernel_entity(c.body));
        return boxes;
    }

    CuttingSideFacesBuilder* NewBuilder() { return ShipJA::CuttingSideFacesBuilderFactory::Create(m_part); }

    // Which side of the plate is the cutting side: "top", "bottom", or a
    // description of what is wrong.
    std::string CuttingSideOf(const std::string& name) {
        // All four marks must agree before a side is named. A half-stamped or unmarked plate
        // yields the description, which equals neither "top" nor "bottom" and so prints the marks
        // found in the failure message.
        const Side top = SideOf(Top(name)), bottom = SideOf(Bottom(name));
        if (top.host == kCut && top.kernel == kCut && bottom.host == kOpposing && bottom.kernel == kOpposing)
            return "top";
        if (bottom.host == kCut && bottom.kernel == kCut && top.host == kOpposing && top.kernel == kOpposing)
            return "bottom";
        return "top '" + top.host + "'/'" + top.kernel + "', bottom '" + bottom.host + "'/'" + bottom.kernel + "'";
    }

    std::string m_prefix;
    PART_part* m_part = nullptr;
    // Keyed by the name given to Add. SetUp does not empty it.
    std::map<std::string, MarkFx::Component> m_components;
};

struct AutomaticCase {
    const char* name;
    std::function<void(CuttingSides&)> build;
    bool tangent, coplanar, reverse;
    // Plates left out here are not checked; the case with three webs, for instance, lists P alone.
    std::map<std::string, std::string> expected;  // plate -> "top" / "bottom"
};

// P decided by the bar on its top, and a plate running on from P's +x rim.
void PlateRunningOn(CuttingSides& t) {
    t.Add("P", "PLATE", [] { return Plate(Section::Even); });
    t.Add("BAR", "Profile", [] { return MarkFx::Bar(MarkFx::Pose::Standing, 0); }, 1000);
    // The offset equals P's width, so the square rim at x = 0 of NEXT meets P's rim at x = 2000
    // and both tops lie at z = 12.
    t.Add("NEXT", "PLATE", RunningOn, 2000);
}

TEST_F(CuttingSides, AutomaticDecisionPerPlate) {
    const std::vector<AutomaticCase> cases = {
        {"a stiffener on the top decides against the larger bottom",
         [](CuttingSides& t) {
             // By size alone this plate would give "bottom" (2000 against 1980), so the expected
             // "top" has to come from the bar.
             t.Add("P", "PLATE", [] { return Plate(Section::BottomLarger); });
             t.Add("BAR", "Profile", [] { return MarkFx::Bar(MarkFx::Pose::Standing, 0); }, 1000);
         },
         false, false, false, {{"P", "top"}}},
        {"a stiffener below decides against the larger top",
         [](CuttingSides& t) {
             t.Add("P", "PLATE", [] { return Plate(Section::TopLarger); });
             t.Add("BAR", "Profile", [] { return MarkFx::Bar(MarkFx::Pose::FarSide, 0); }, 1000);
         },
         false, false, false, {{"P", "bottom"}}},
        {"without attachments the larger side",
         [](CuttingSides& t) { t.Add("P", "PLATE", [] { return Plate(Section::TopLarger); }); },
         false, false, false, {{"P", "top"}}},
        {"reverse side gives the opposite faces",
         [](CuttingSides& t) {
             // The same ship as in the first case, where the answer is "top"; the reverse option
             // turns it round.
             t.Add("P", "PLATE", [] { return Plate(Section::BottomLarger); });
             t.Add("BAR", "Profile", [] { return MarkFx::Bar(MarkFx::Pose::Standing, 0); }, 1000);
         },
         false, false, true, {{"P", "bottom"}}},
        // The plate running on has the larger bottom: only the run along its
        // top, tangent to the decided top of P, gives it its top.
        {"a plate running on from a decided one takes the continuing side", PlateRunningOn, true, false, false,
         {{"P", "top"}, {"NEXT", "top"}}},
        {"without tangent processing the plate running on takes its larger side", PlateRunningOn, false, false,
         false, {{"P", "top"}, {"NEXT", "bottom"}}},
        {"a plate in the plane of a decided side takes that side",
         [](CuttingSides& t) {
             t.Add("P", "PLATE", [] { return Plate(Section::Even); });
             t.Add("BAR", "Profile", [] { return MarkFx::Bar(MarkFx::Pose::Standing, 0); }, 1000);
             // P ends at x = 2000 and this plate begins at 3000. The gap of 1000 rules out a
             // tangent run, but both tops lie in the plane z = 12, while its own larger side is
             // the bottom.
             t.Add("APART", "PLATE", [] { return Plate(Section::BottomLarger); }, 3000);
         },
         false, true, false, {{"P", "top"}, {"APART", "top"}}},
        {"without coplanar processing the plate apart takes its larger side",
         [](CuttingSides& t) {
             t.Add("P", "PLATE", [] { return Plate(Section::Even); });
             t.Add("BAR", "Profile", [] { return MarkFx::Bar(MarkFx::Pose::Standing, 0); }, 1000);
             t.Add("APART", "PLATE", [] { return Plate(Section::BottomLarger); }, 3000);
         },
         false, false, false, {{"P", "top"}, {"APART", "bottom"}}},
        {"a web part placed twice below outweighs one web above",
         [](CuttingSides& t) {
             t.Add("P", "PLATE", [] { return Plate(Section::TopLarger); });
             // One web stands above at x = 500; the part below hangs at 900 and again at 1400. Two
             // placements against one give "bottom", although the plate's larger side is the top.
             // Counting parts instead of placements would leave a tie of one against one.
             t.Add("UP", "PLATE", [] { return Web(false); }, 500);
             t.Add("DOWN", "PLATE", [] { return Web(true); }, 900);
             t.Place("DOWN", 1400, 0, 0);
         },
         false, false, false, {{"P", "bottom"}}},
    };
    for (const AutomaticCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once before the test body. Each case closes that
        // assembly, drops the stale entries and starts an empty one, so no marks or components
        // carry over between cases.
        TearDown();
        m_components.clear();
        SetUp();
        c.build(*this);
        CuttingSideFacesBuilder* builder = NewBuilder();
        builder->SetProcessTangent(c.tangent);
        builder->SetProcessCoplanar(c.coplanar);
        builder->SetReverseSide(c.reverse);
        // The weld gap of the customer defaults.
        EXP_edit_exp(OM::OM_ask_object_tag(m_part), builder->GetWeldGapThreshold(), "2.0");
        // Taken after the ship is built and before the commit, as the state the kernel bodies must
        // return to.
        const auto boxes = Boxes();
        // A throw ends the whole test here, so the remaining cases do not run.
        ASSERT_NO_THROW(JAX_commit_builder(builder));
        JAX_destroy_builder(builder);
        EXPECT_EQ(Boxes(), boxes);
        for (const auto& [plate, side] : c.expected) EXPECT_EQ(CuttingSideOf(plate), side) << plate;
    }
}

TEST_F(CuttingSides, ReverseTypeSwapsTheNamesOfPickedCuttingFaces) {
    Add("P", "PLATE", [] { return Plate(Section::Even); });
    Add("Q", "PLATE", [] { return Plate(Section::Even); }, 3000);
    // Both plates start out decided with the top as cutting side, marked by hand on host and
    // kernel, so the outcome does not depend on an automatic run.
    MarkFx::Mark(Top("P"), "MK_SIDE", "RAREVIRE/MK_SIDE", kCut);
    MarkFx::Mark(Bottom("P"), "MK_SIDE", "RAREVIRE/MK_SIDE", kOpposing);
    MarkFx::Mark(Top("Q"), "MK_SIDE", "RAREVIRE/MK_SIDE", kCut);
    MarkFx::Mark(Bottom("Q"), "MK_SIDE", "RAREVIRE/MK_SIDE", kOpposing);
    // Supplies the face off the plates for the last case; its own faces must stay without a host
    // mark.
    Add("BAR", "Profile", [] { return MarkFx::Bar(MarkFx::Pose::Standing, 0); }, 1000);

    struct Case {
        const char* name;
        JA_CUTTING_SIDE_FACES_BUILDER_types type;
        // A function rather than a tag, so the face is looked up when its case runs.
        std::function<tag_t()> picked;
        std::string expected;
    };
    // Each pick on P; Q, not picked, keeps its top.
    const std::vector<Case> cases = {
        {"reverse of the cutting face", JA_CUTTING_SIDE_FACES_BUILDER_types_Reverse, [&] { return Top("P"); },
         "bottom"},
        {"reverse of a face not marked as cutting side changes nothing",
         JA_CUTTING_SIDE_FACES_BUILDER_types_Reverse, [&] { return Top("P"); }, "bottom"},
        {"manual pick of the top", JA_CUTTING_SIDE_FACES_BUILDER_types_Manual, [&] { return Top("P"); }, "top"},
        {"manual pick of a face off the plates stamps nothing", JA_CUTTING_SIDE_FACES_BUILDER_types_Manual,
         [&] { return PlateFx::FaceFacing(m_components.at("BAR").body, 1, 0, 0); }, "top"},
    };
    // The cases share one assembly and each starts from what the previous one left, so their order
    // matters. P goes from top to bottom, stays at bottom, is picked back to top and stays there.
    // The second case picks the same top face as the first, which by then carries the opposing
    // name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CuttingSideFacesBuilder* builder = NewBuilder();
        builder->SetType(c.type);
        SC_add_faces_rule(builder->GetCuttingSideFaces(), {c.picked()});
        ASSERT_NO_THROW(JAX_commit_builder(builder));
        JAX_destroy_builder(builder);
        EXPECT_EQ(CuttingSideOf("P"), c.expected);
        EXPECT_EQ(CuttingSideOf("Q"), "top");
        for (tag_t face : BODY_ask_faces(m_components.at("BAR").body)) EXPECT_EQ(SideOf(face).host, "");
    }
}

TEST_F(CuttingSides, BadInputFailsBeforeAnyFaceIsMarked) {
    Add("P", "PLATE", [] { return Plate(Section::BottomLarger); });
    Add("BAR", "Profile", [] { return MarkFx::Bar(MarkFx::Pose::Standing, 0); }, 1000);
    struct Case {
        const char* name;
        // Applied to a fresh builder, so each case has one wrong setting and the code expected can
        // come from nothing else.
        std::function<void(CuttingSideFacesBuilder*)> spoil;
        int code;
    };
    const std::vector<Case> cases = {
        {"negative distance tolerance", [](CuttingSideFacesBuilder* b) { b->SetDistanceTolerance(-0.01); },
         MODL_ERR_DISTANCE_TOLERANCE},
        {"negative tangent threshold",
         [this](CuttingSideFacesBuilder* b) {
             EXP_edit_exp(OM::OM_ask_object_tag(m_part), b->GetTangentFaceThreshold(), "-1");
         },
         MODL_ERR_ANGLE_TOLERANCE},
        {"negative weld gap",
         [this](CuttingSideFacesBuilder* b) {
             EXP_edit_exp(OM::OM_ask_object_tag(m_part), b->GetWeldGapThreshold(), "-0.5");
         },
         MODL_ERR_WELD_GAP_TOLERANCE},
        {"manual without faces",
         [](CuttingSideFacesBuilder* b) { b->SetType(JA_CUTTING_SIDE_FACES_BUILDER_types_Manual); },
         MODL_ERR_GUIDE_NO_FACE},
        {"reverse without faces",
         [](CuttingSideFacesBuilder* b) { b->SetType(JA_CUTTING_SIDE_FACES_BUILDER_types_Reverse); },
         MODL_ERR_GUIDE_NO_FACE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CuttingSideFacesBuilder* builder = NewBuilder();
        c.spoil(builder);
        // Validation reports the code as a return value and the commit raises it; both routes have
        // to agree.
        EXPECT_EQ(builder->validate_nothrow(), c.code);
        // Stays 0 if the commit raises nothing, which then fails the comparison with the expected
        // code.
        int raised = 0;
        try {
            builder->commit();
        } catch (Error::Exception& e) {
            raised = e.askCode();
        }
        EXPECT_EQ(raised, c.code);
        EXPECT_TRUE(ERROR_has_message(c.code));
        JAX_destroy_builder(builder);
        // The assembly is shared by the cases, so a mark left by one would also fail those after
        // it.
        EXPECT_EQ(MarkedFaces(), 0);
    }
    // Zero values are valid.
    CuttingSideFacesBuilder* builder = NewBuilder();
    // Marks the limit of the check: -0.01 is refused above, 0.0 passes. The builder is validated
    // and destroyed without a commit.
    builder->SetDistanceTolerance(0.0);
    EXPECT_EQ(builder->validate_nothrow(), 0);
    JAX_destroy_builder(builder);
}

// Registered as an end-of-update callback, it makes the run fail late, when the stamping is
// already done.
void FailUpdate(void*) { ERROR_raise(__FILE__, __LINE__, ERROR_INTERNAL, "the model update failed"); }

TEST_F(CuttingSides, StaticRunMarksEveryPlateOrOnFailureNone) {
    Add("P", "PLATE", [] { return Plate(Section::BottomLarger); });
    Add("BAR", "Profile", [] { return MarkFx::Bar(MarkFx::Pose::Standing, 0); }, 1000);
    Add("Q", "PLATE", [] { return Plate(Section::TopLarger); }, 3000);
    // Kept to show that the session's angle tolerance is the same after the run, whether it fails
    // or succeeds.
    const double angle = MODL_ask_angle_tolerance();
    const auto boxes = Boxes();

    // A failure after the faces were stamped takes every stamp back.
    const int id = UPDATE_add_end_cb(FailUpdate, nullptr);
    // Starts with a face in it, so that finding it empty later proves the failed run cleared the
    // caller's list.
    std::vector<tag_t> faces{Top("P")};
    int raised = 0;
    try {
        CuttingSideFacesBuilder::GenerateCuttingSideFacesStatic(0.01, 1.0, faces);
    } catch (Error::Exception& e) {
        raised = e.askCode();
    }
    // Has to go before the second run, which would otherwise fail in the same way.
    UPDATE_remove_end_cb(id);
    EXPECT_EQ(raised, ERROR_INTERNAL);
    EXPECT_TRUE(faces.empty());
    EXPECT_EQ(MarkedFaces(), 0);
    EXPECT_EQ(MODL_ask_angle_tolerance(), angle);
    EXPECT_EQ(Boxes(), boxes);

    // The same ship again without the failing callback, which also shows that the failed run left
    // nothing that hinders a new one.
    CuttingSideFacesBuilder::GenerateCuttingSideFacesStatic(0.01, 1.0, faces);
    EXPECT_EQ(CuttingSideOf("P"), "top");
    // Q has no bar and takes its larger side, the top; P gets its top from the bar against its
    // larger bottom.
    EXPECT_EQ(CuttingSideOf("Q"), "top");
    // Two faces for the two plates; the bar adds none.
    EXPECT_EQ(faces.size(), 2u);
    EXPECT_EQ(MODL_ask_angle_tolerance(), angle);
    EXPECT_EQ(Boxes(), boxes);
}

}  // namespace
