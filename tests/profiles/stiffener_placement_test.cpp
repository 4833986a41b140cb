// The stiffener maker's placement sheet: which faces a placement gives, the
// one oriented sheet made of them, the mounting flags, and the sheet offset
// and extended for the later steps.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "plate_sheets.h"
#include "ship/no/ind/core/ship_error_table.h"
#include "stiffener_fixtures.h"
#include "vemo/body_topology.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sc_loop.h"
#include "vemo/ship_plate_info.h"
#include "ship/no/ind/core/ship_utils_attributes.h"

using namespace StiffenerFx;
using Vemo::Ship::StiffenerMaker;

namespace {

tag_t Kernel(tag_t host) { return TOPOL_ask_kernel_entity(host); }

class StiffenerPlacement : public ::testing::Test {
protected:
    void SetUp() override {
        SHIP_init_error_table();
        PlateFx::NewPart("stiffener_placement");
        m_plate = RolePlate();
        m_top = Face(m_plate, 0, 0, 1);
    }
    void TearDown() override { PART_close_all(); }
    tag_t m_plate = NULL_TAG;
    tag_t m_top = NULL_TAG;
};

// The two counts can differ: the face set holds host faces, so it stays empty when kernel faces
// are handed over directly, while the sheet still has a face.
struct PlacementCase {
    std::string name;
    std::function<void(Maker&)> fill;
    std::size_t faceSetSize;
    int sheetFaces;
    double normalZ;  // z of the normal of the sheet's first face
};

TEST_F(StiffenerPlacement, PlacementsGiveOneSheetFacingAsTheirReferenceFace) {
    const tag_t plate = m_plate, top = m_top;
    const std::vector<PlacementCase> cases = {
        {"collector of the top face", [&](Maker& m) { m.SetPlacementGeometry(PlateFx::Collector({top})); }, 1, 1, 1},
        {"plate body: its molding face", [&](Maker& m) { m.SetPlacementGeometry(plate); }, 1, 1, 1},
        {"datum plane", [&](Maker& m) { m.SetPlacementGeometry(PlateFx::DatumPlane(0, 0, 50, 0, 0, -1)); }, 1, 1, -1},
        {"kernel faces given", [&](Maker& m) { m.SetQgPlacementGeometry({Kernel(Face(plate, 0, 0, -1))}); }, 0, 1,
         -1},
        {"coplanar faces of two bodies", [&](Maker& m) {
             m.SetPlacementGeometry(PlateFx::Collector({PlateFx::SheetFace(0, 0, 500, 500, 100),
                                                        PlateFx::SheetFace(500, 0, 500, 500, 100)}));
         },
         2, 2, 1},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        Maker m;
        Tolerances(m);
        c.fill(m);
        m.PopulatePlacementFaceSet();
        m.CreatePlacementQgSheetBody();
        EXPECT_EQ(m.FaceSet().size(), c.faceSetSize);
        ASSERT_NE(m.Sheet(), NULL_TAG);
        std::vector<tag_t> faces = PlateFx::KernelFaces(m.Sheet());
        // Fatal, because the next step reads faces[0]. Two 500 x 500 faces meeting along x = 500
        // stay two faces of one sheet, and both look to +z, so it doesn't matter which comes
        // first.
        ASSERT_EQ(static_cast<int>(faces.size()), c.sheetFaces);
        double p[3], n[3];
        MidNormal(faces[0], p, n);
        EXPECT_NEAR(n[2], c.normalZ, 1e-9);
        EXPECT_TRUE(m.Planar());
        EXPECT_NE(m.SheetCopy(), NULL_TAG);
    }
}

TEST_F(StiffenerPlacement, SewnSheetFacesNameTheirHostFacesAndTheSourcesKeepNoMark) {
    tag_t a = PlateFx::SheetFace(0, 0, 500, 500, 100), b = PlateFx::SheetFace(500, 0, 500, 500, 100);
    Maker m;
    Tolerances(m);
    m.SetPlacementGeometry(PlateFx::Collector({a, b}));
    m.PopulatePlacementFaceSet();
    m.CreatePlacementQgSheetBody();
    // A set, so the order of the sheet's faces doesn't matter, while two faces naming the same
    // host would leave it one short.
    std::set<int> named;
    for (tag_t face : PlateFx::KernelFaces(m.Sheet())) {
        int host = 0;
        EXPECT_TRUE(StiffenerMaker::GetStiffenerQgAttr(face, StiffenerMaker::kHostFace, host));
        named.insert(host);
    }
    // The mark holds the host face's tag as an int, which links a sheet face back to the face it
    // came from.
    EXPECT_EQ(named, std::set<int>({static_cast<int>(a), static_cast<int>(b)}));
    int v = 0;
    // The marks belong on the maker's sheet; one left on a source face would stay in the model
    // after the maker is gone.
    EXPECT_FALSE(StiffenerMaker::GetStiffenerQgAttr(Kernel(a), StiffenerMaker::kHostFace, v));
    EXPECT_FALSE(StiffenerMaker::GetStiffenerQgAttr(Kernel(b), StiffenerMaker::kHostFace, v));
}

struct PlacementFailureCase {
    std::string name;
    std::function<void(Maker&)> fill;
    int code;
};

TEST_F(StiffenerPlacement, BadPlacementsRaiseTheirCodeAndLeaveNoBodyBehind) {
    const std::vector<PlacementFailureCase> cases = {
        {"empty collector", [](Maker& m) { m.SetPlacementGeometry(PlateFx::Collector({})); }, 3686207},
        {"an object that is no placement", [](Maker& m) { m.SetPlacementGeometry(PlateFx::LineSection({{0, 0, 0}, {1, 0, 0}}, false)); },
         3686207},
        {"crease between two bodies' faces", [](Maker& m) {
             tag_t flat = PlateFx::SheetFace(0, 0, 500, 500, 100);
             // Kernel points are in metres: the wall stands at x = 500 mm and rises from z = 100
             // to 400 mm, so it shares the flat sheet's edge at x = 500 and meets it at a right
             // angle. The two faces touch, yet can't form one smooth sheet.
             tag_t wall = BODY_ask_faces(PlateFx::MakeBody([] {
                              const double v[4][3] = {{0.5, 0, 0.1}, {0.5, 0.5, 0.1}, {0.5, 0.5, 0.4}, {0.5, 0, 0.4}};
                              tag_t body = NULL_TAG;
                              QG_BODY_create_sheet_planar(4, v, &body);
                              return body;
                          })).at(0);
             m.SetPlacementGeometry(PlateFx::Collector({flat, wall}));
         },
         3686208},
        {"edge reinforcement without a section path", [](Maker& m) {
             // A datum plane is a valid path for a plain stiffener but names no edge to reinforce,
             // so it is the type that makes this case fail.
             m.SetType(JA_STIFFENER_BUILDER_types_EdgeReinforcement);
             m.SetPathGeometry(PlateFx::DatumPlane(0, 0, 0, 1, 0, 0));
         },
         3686201},
    };
    for (const PlacementFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        int code = 0;
        int before = 0;
        {
            Maker m;
            Tolerances(m);
            c.fill(m);
            // Counted after fill, because the crease case makes sheet bodies of its own there;
            // those stay in the part and must not pass for bodies left by the maker.
            before = PlateFx::SessionBodyCount();
            code = PlateFx::CodeOf([&] {
                m.PopulatePlacementFaceSet();
                m.CreatePlacementQgSheetBody();
            });
        }
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(PlateFx::SessionBodyCount(), before);
    }
}

struct MountingCase {
    std::string name;
    JA_STIFFENER_BUILDER_MountingMethods method;
    JA_STIFFENER_BUILDER_types type;
    bool reverse;
    JA_STIFFENER_BUILDER_OrientationMethod orient;
    double angle;
    bool curved;
    bool apply, simple;
};

TEST_F(StiffenerPlacement, MountingFlagsFollowMethodSideOrientationAndShape) {
    using O = JA_STIFFENER_BUILDER_OrientationMethod;
    const O normal = JA_STIFFENER_BUILDER_OrientationMethod_FaceNormal, vector = JA_STIFFENER_BUILDER_OrientationMethod_Vector;
    const auto web = JA_STIFFENER_BUILDER_MountingMethods_AlongWeb, none = JA_STIFFENER_BUILDER_MountingMethods_NoOffset;
    const auto st = JA_STIFFENER_BUILDER_types_Stiffener;
    // The first case turns on the reasons for mounting at once (reversed side, vector orientation,
    // angle 30, curved face) and the method still wins. The second is a flat, unreversed
    // face-normal web with angle 0, which needs no mounting; the ones after it change one thing
    // from there.
    const std::vector<MountingCase> cases = {
        {"no offset never mounts", none, st, true, vector, 30, true, false, false},
        {"plane, face normal, straight: nothing to mount", web, st, false, normal, 0, false, false, false},
        {"plane, reversed: simple", web, st, true, normal, 0, false, true, true},
        {"plane, mounting angle: simple", web, st, false, normal, 15, false, true, true},
        {"plane, vector orientation: complex", web, st, false, vector, 0, false, true, false},
        {"curved placement: complex", web, st, false, normal, 0, true, true, false},
    };
    tag_t curved = PlateFx::MakeBody([] { return PlateFx::CurvedPlate(1000, 10, 300); });
    tag_t curvedTop = Face(curved, 0, 0, 1);
    for (const MountingCase& c : cases) {
        SCOPED_TRACE(c.name);
        Maker m;
        Tolerances(m);
        m.SetType(c.type);
        m.SetMountingMethod(c.method);
        m.SetFaceReverseDirection(c.reverse);
        m.SetOrientType(c.orient);
        m.SetMountingAngle(c.angle);
        m.SetPlacementGeometry(PlateFx::Collector({c.curved ? curvedTop : m_top}));
        m.PopulatePlacementFaceSet();
        m.CreatePlacementQgSheetBody();
        EXPECT_EQ(m.Planar(), !c.curved);
        EXPECT_EQ(m.ApplyMounting(), c.apply);
        EXPECT_EQ(m.SimpleMounting(), c.simple);
    }
}

TEST_F(StiffenerPlacement, OffsetsMoveTheSheetAndTheMountingCopy) {
    struct Case {
        std::string name;
        bool reverse;
        double offset, thickness;
        double sheetZ, mountingZ;
    };
    // The top face lies at z = 12. An offset of 10 lifts sheet and copy to 22, and the thickness
    // plays no part. Reversed, the sheet goes down through the 12 of the plate and then the 10 of
    // the offset: 12 - 12 - 10 = -10. The mounting copy ends at -42, 32 below the sheet, so the
    // reversed case tells the two apart where the first can't.
    const std::vector<Case> cases = {
        {"offset 10 above the molding face", false, 10, 12, 22, 22},
        {"reversed: through the plate and the offset", true, 10, 12, -10, -42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Maker m;
        Tolerances(m);
        m.SetPlacementGeometry(PlateFx::Collector({m_top}));
        m.SetFaceOffsetValue(c.offset);
        m.SetFaceReverseDirection(c.reverse);
        m.SetPathOffsetValue(100);
        m.PopulatePlacementFaceSet();
        m.SetPlacementFaceThickness(c.thickness);
        m.CreatePlacementQgSheetBody();
        m.ApplyPlacementFaceOffset();
        m.ApplyFaceThicknessOffset();
        // The box holds the low corner in values 0 to 2 and the high corner in 3 to 5. With a path
        // offset of 100 and a tolerance of 0.01 the growth is 1.1 x 100.02 = 110.022, checked at
        // the low x side and at the high y side, where the plate ends at 500.
        std::vector<double> box = Box(m.Sheet());
        EXPECT_NEAR(box[2], c.sheetZ, 1e-6);
        // The perimeter grows by 1.1 x (path offset + 2 tolerances) on each side.
        EXPECT_NEAR(box[0], -1.1 * 100.02, 1e-6);
        EXPECT_NEAR(box[4], 500 + 1.1 * 100.02, 1e-6);
        EXPECT_NEAR(Box(m.MountingSheet())[2], c.mountingZ, 1e-6);
    }
}

TEST_F(StiffenerPlacement, PlacementThicknessIsTheSmallestThePlacementFacesGive) {
    struct Case {
        std::string name;
        std::function<void(Maker&)> fill;
        double thickness;
    };
    // The thickness is stored as text, so the maker has to turn it into a number before it can
    // compare faces.
    auto faceWithThickness = [](const char* text) {
        tag_t face = PlateFx::SheetFace(0, 0, 100, 100, 0);
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(face, "PLATE_THICKNESS", text);
        return face;
    };
    const std::vector<Case> cases = {
        {"attributes 10, 8, 7.99999999995: the last is not smaller by enough",
         [&](Maker& m) {
             // The third value is below 8 by just 5e-11, too little to replace it. The check's own
             // tolerance of 1e-12 is finer than that gap, so a result of 7.99999999995 would fail.
             m.SetPlacementGeometry(PlateFx::Collector(
                 {faceWithThickness("10"), faceWithThickness("8"), faceWithThickness("7.99999999995")}));
         },
         8},
        {"the plate's own information first",
         [&](Maker& m) {
             // The information is put on the kernel body, not on the face, so the maker has to get
             // from the face to its body to find the 12.
             set_ship_plate_info_qg_body(TOPOL_ask_kernel_entity(m_plate), "S355", "A", 12);
             m.SetPlacementGeometry(PlateFx::Collector({m_top}));
         },
         12},
        {"faces without a thickness keep the previous value",
         [&](Maker& m) {
             m.SetPlacementGeometry(PlateFx::Collector({PlateFx::SheetFace(0, 0, 100, 100, 0)}));
         },
         -1},
        {"datum plane", [&](Maker& m) { m.SetPlacementGeometry(PlateFx::DatumPlane(0, 0, 0, 0, 0, 1)); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Maker m;
        Tolerances(m);
        // A thickness no real face has, so a value left alone can be told from one that was read.
        // A datum plane does write its own value, 0, over it.
        m.SetPlacementFaceThickness(-1);
        c.fill(m);
        m.PopulatePlacementFaceSet();
        m.ReadPlacementFaceThickness();
        EXPECT_NEAR(m.PlacementFaceThickness(), c.thickness, 1e-12);
    }
}

TEST_F(StiffenerPlacement, ADatumPlaneSheetIsNotExtended) {
    Maker m;
    Tolerances(m);
    m.SetPlacementGeometry(PlateFx::DatumPlane(100, 200, 50, 0, 0, 1));
    m.SetPathOffsetValue(100);
    m.PopulatePlacementFaceSet();
    m.CreatePlacementQgSheetBody();
    // With a path offset of 100 a sheet made from faces would grow by about 110 on each side here.
    // The plane's sheet must keep its width of 500000 and stay centred on the plane's origin, x =
    // 100.
    m.ApplyPlacementFaceOffset();
    std::vector<double> box = Box(m.Sheet());
    EXPECT_NEAR(box[3] - box[0], 500000.0, 1e-3);  // 500 kernel units
    EXPECT_NEAR((box[0] + box[3]) / 2, 100, 1e-6);
}

// The host edge of the body whose ends are the two points (mm), either way round.
tag_t EdgeBetween(tag_t body, const std::vector<double>& a, const std::vector<double>& b) {
    // Compares the sum of the three coordinate distances with 1e-6 mm, after taking the kernel's
    // metres to millimetres. Both orders of the ends are tried, so the edge's own direction
    // doesn't matter. With no match the caller gets a null tag and must check for it.
    for (tag_t edge : BODY_ask_edges(body)) {
        double ends[2][3];
        QG_EDGE_ask_geometry(Kernel(edge), 0, nullptr, nullptr, ends, nullptr, nullptr);
        auto at = [&](const double* p, const std::vector<double>& q) {
            return std::fabs(p[0] * 1000 - q[0]) + std::fabs(p[1] * 1000 - q[1]) + std::fabs(p[2] * 1000 - q[2]) < 1e-6;
        };
        if ((at(ends[0], a) && at(ends[1], b)) || (at(ends[0], b) && at(ends[1], a))) return edge;
    }
    return NULL_TAG;
}

TEST_F(StiffenerPlacement, EdgeReinforcementsAlignByTheWidthOfTheirEdgeFace) {
    using A = JA_STIFFENER_BUILDER_EdgeReinforcementAlignmentMethod;
    const A center = JA_STIFFENER_BUILDER_EdgeReinforcementAlignmentMethod_Center,
            guide = JA_STIFFENER_BUILDER_EdgeReinforcementAlignmentMethod_GuideEdge,
            opposite = JA_STIFFENER_BUILDER_EdgeReinforcementAlignmentMethod_OppositeGuide;
    const auto plate = JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate,
               profile = JA_STIFFENER_STOCK_BUILDER_StockSectionType_Profile;
    struct Case {
        std::string name;
        A alignment;
        JA_STIFFENER_STOCK_BUILDER_StockSectionType section;
        bool backwards;  // the path runs towards -x
        // The offset is the share of the 12 wide face that the alignment asks for, 0, 6 or 12,
        // with its sign turned round when the path runs the other way, because the face then lies
        // on the path's other side. A flat bar aligned to the guide edge or opposite it gets its
        // anchor at half its height, -100 / 2 = -50; centred bars and library sections keep the 7
        // set below.
        double offset, anchorX;
    };
    // The guide edge is the top face's edge at y = 0 along x; the face it
    // covers is the 12 thick side face, whose other edge lies 12 below.
    const std::vector<Case> cases = {
        {"guide edge: no offset, a flat bar centred on the edge", guide, plate, false, 0, -50},
        {"opposite guide: the full width", opposite, plate, false, 12, -50},
        {"opposite guide, the path the other way: the other side", opposite, plate, true, -12, -50},
        {"center: half the width, the anchor kept", center, plate, false, 6, 7},
        {"center, the path the other way", center, plate, true, -6, 7},
        {"a library section keeps its anchor", opposite, profile, false, 12, 7},
    };
    const tag_t edge = EdgeBetween(m_plate, {0, 0, 12}, {1000, 0, 12});
    ASSERT_NE(edge, NULL_TAG);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tag_t path = SC_create_section();
        SC_section_add_element(path, {EDGEREF_create(edge)});
        const double from[3] = {c.backwards ? 1000.0 : 0.0, 0, 12};
        // The same edge serves both directions: with its start at x = 1000 the path runs to -x.
        SC_section_set_start(path, SC_section_ask_all_members(path).at(0), from);
        Maker m;
        Tolerances(m);
        m.SetType(JA_STIFFENER_BUILDER_types_EdgeReinforcement);
        m.SetSectionType(c.section);
        m.SetPlateHeightValue(100);
        // 7 is neither 0 nor -50, so the check sees whether the anchor was kept or replaced.
        m.SetAnchorPoint({7, 0, 0});
        m.SetEdgeReinforcementAlignment(c.alignment);
        m.SetPathGeometry(path);
        m.PopulatePlacementFaceSet();
        m.CreatePlacementQgSheetBody();
        m.SetEdgeReinforcementOffset();
        EXPECT_NEAR(m.EdgeReinforcementOffset(), c.offset, 1e-9);
        EXPECT_NEAR(m.AnchorPoint().x, c.anchorX, 1e-12);
    }
}

TEST_F(StiffenerPlacement, AnEdgeReinforcementNeedsAPathThatNamesItsGuide) {
    struct Case {
        std::string name;
        std::function<tag_t()> path;
        int code;
    };
    // The two lines differ just in y: at 0 the line lies on the edge of the top face, at 250 it
    // runs through the middle of the 500 wide plate and follows no edge. Code 0 stands for a run
    // that raised nothing.
    const std::vector<Case> cases = {
        {"a datum plane", [] { return PlateFx::DatumPlane(0, 0, 0, 0, 1, 0); }, 3686201},
        {"an empty section", [] { return SC_create_section(); }, 3686201},
        // Placed on kernel faces, a curve along the sheet's edge finds that
        // edge and its last face guides.
        {"a curve along the sheet's edge", [] { return PlateFx::LineSection({{0, 0, 12}, {1000, 0, 12}}, false); },
         0},
        {"a curve along no edge of the sheet",
         [] { return PlateFx::LineSection({{0, 250, 12}, {1000, 250, 12}}, false); }, 3686201},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = PlateFx::SessionBodyCount();
        int code = 0;
        {
            Maker m;
            Tolerances(m);
            m.SetType(JA_STIFFENER_BUILDER_types_EdgeReinforcement);
            m.SetEdgeReinforcementAlignment(JA_STIFFENER_BUILDER_EdgeReinforcementAlignmentMethod_Center);
            // Kernel faces are given straight to the maker, so the step that fills the face set is
            // left out.
            m.SetQgPlacementGeometry({Kernel(m_top)});
            m.SetPathGeometry(c.path());
            code = PlateFx::CodeOf([&] {
                m.CreatePlacementQgSheetBody();
                m.SetEdgeReinforcementOffset();
            });
        }
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(PlateFx::SessionBodyCount(), before);
    }
}

TEST_F(StiffenerPlacement, TheSheetReachesPathEndsThatLeaveACurvedPlacement) {
    struct Case {
        std::string name;
        bool curved;
        double startValue;
        // True doesn't mean that faces were added: the path that ends on the cylinder gives true
        // as well, and the planar placement gives false.
        bool ran;
        // The first path starts at y = 50, so a lengthening of 100 puts its start at -50. The
        // planar one would reach x = 100 - 200 = -100, yet its sheet stays at the plate's edge
        // plus 1.1 x 2 x 0.01 = 0.022.
        double low;  // of the sheet's box along the path, mm
    };
    // Paths along the plates' length: y on the cylinder's top, x on the flat
    // plate; the sheets reach 0.022 past the plates (step 7's extension).
    const std::vector<Case> cases = {
        {"a path lengthened 100 off the cylinder: the sheet follows to its start", true, 100, true, -50},
        {"a path ending on the cylinder: nothing to add", true, 0, true, -0.022},
        {"a planar placement is never extended", false, 200, false, -0.022},
    };
    tag_t cylinder = PlateFx::MakeBody([] { return PlateFx::CurvedPlate(1000, 10, 300); });
    tag_t outer = Face(cylinder, 0, 0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = PlateFx::SessionBodyCount();
        {
            Maker m;
            Tolerances(m);
            m.SetPlacementGeometry(PlateFx::Collector({c.curved ? outer : m_top}));
            m.SetPathGeometry(c.curved ? PlateFx::LineSection({{0, 50, 1010}, {0, 250, 1010}}, false)
                                       : PlateFx::LineSection({{100, 250, 12}, {900, 250, 12}}, false));
            m.SetStartLimitValue(c.startValue);
            // The extension needs both the sheet and the ends of the limited path, so the run has
            // to get as far as the limited wire first.
            m.RunToLimitedPathWire();
            EXPECT_EQ(m.ExtendPlacementBodyToPathEnds(), c.ran);
            std::vector<double> box = Box(m.Sheet());
            EXPECT_NEAR(c.curved ? box[1] : box[0], c.low, 1e-3);
            // The stretch off the cylinder is joined as one more face, giving two; the other cases
            // keep their one.
            EXPECT_EQ(PlateFx::KernelFaces(m.Sheet()).size(), 1u + (c.curved && c.startValue > 0 ? 1u : 0u));
        }
        EXPECT_EQ(PlateFx::SessionBodyCount(), before);
    }
}

}  // namespace
