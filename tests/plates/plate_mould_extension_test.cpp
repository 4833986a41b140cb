// Extending a mould sheet past its rim. A flat sheet with straight edges is
// extended by the kernel directly; the sheet it gives must be, face by face,
// edge by edge and vertex by vertex, the one a thin slab of the sheet with
// its walls moved out gives, carrying the same attributes. Sheets the direct
// road does not take still extend.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "../platefx/plate_fixtures.h"
#include "ship/no/ind/plates/Ship_PlateUtil.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/kernel_ops.h"
#include "vemo/kernel_sheet_extend.h"
#include "vemo/part.h"
#include "vemo/sm.h"

using namespace Vemo::Ship;

namespace {

constexpr double kDistance = 0.2;  // metres: 20 thicknesses of 10 mm

std::vector<tag_t> Take(int n, tag_t* array) {
    std::vector<tag_t> out(array, array + n);
    SM_free(array);
    return out;
}
std::vector<tag_t> Faces(tag_t body) {
    int n = 0;
    tag_t* a = nullptr;
    QG_BODY_ask_faces(body, &n, &a);
    return Take(n, a);
}
std::vector<tag_t> Edges(tag_t body) {
    int n = 0;
    tag_t* a = nullptr;
    QG_BODY_ask_edges(body, &n, &a);
    return Take(n, a);
}
std::vector<tag_t> Vertices(tag_t body) {
    int n = 0;
    tag_t* a = nullptr;
    QG_BODY_ask_vertices(body, &n, &a);
    return Take(n, a);
}

// An integer attribute any face, edge or vertex may carry.
tag_t Index() {
    tag_t d = NULL_TAG;
    QG_ATTDEF_find("TEST_SHEET_INDEX", &d);
    if (d) return d;
    const int owners[3] = {QG_CLASS_face, QG_CLASS_edge, QG_CLASS_vertex};
    const int field = QG_ATTRIB_field_integer;
    QG_ATTDEF_sf_t sf = {"TEST_SHEET_INDEX", QG_ATTDEF_class_01, 3, owners, 1, &field, nullptr};
    QG_ATTDEF_create(&sf, &d);
    return d;
}
void SetIndex(tag_t entity, int value) {
    tag_t a = NULL_TAG;
    QG_ATTRIB_create_empty(entity, Index(), &a);
    QG_ATTRIB_set_ints(a, 0, 1, &value);
}
int IndexOf(tag_t entity) {
    tag_t a = NULL_TAG;
    QG_ENTITY_ask_first_attrib(entity, Index(), &a);
    if (!a) return -1;
    int n = 0;
    int* v = nullptr;
    QG_ATTRIB_ask_ints(a, 0, &n, &v);
    const int out = n ? v[0] : -1;
    SM_free(v);
    return out;
}

// Every face, edge and vertex of the sheet numbered: faces from 0, edges
// from 1000, vertices from 2000.
void Number(tag_t sheet) {
    int i = 0;
    for (tag_t f : Faces(sheet)) SetIndex(f, i++);
    i = 1000;
    for (tag_t e : Edges(sheet)) SetIndex(e, i++);
    i = 2000;
    for (tag_t v : Vertices(sheet)) SetIndex(v, i++);
}

// What a sheet is: per numbered entity its box (and a face's area and the
// way it faces), in kernel order; a count of entities without a number.
struct Look {
    std::map<int, std::vector<double>> entities;
    std::vector<int> faceOrder;
    int unnumbered = 0;
};
Look LookAt(tag_t sheet) {
    Look look;
    auto add = [&](tag_t t, std::vector<double> extra) {
        const int i = IndexOf(t);
        if (i < 0) {
            ++look.unnumbered;
            return;
        }
        QG_BOX_t box;
        QG_TOPOL_find_box(t, &box);
        std::vector<double> v(box.coord, box.coord + 6);
        v.insert(v.end(), extra.begin(), extra.end());
        EXPECT_TRUE(look.entities.emplace(i, v).second) << "number " << i << " twice";
    };
    for (tag_t f : Faces(sheet)) {
        double area = 0, centre[3] = {0, 0, 0};
        QG_TOPOL_eval_mass_props(1, &f, 0.0, nullptr, &area, nullptr, centre, nullptr, nullptr);
        // The way a flat face faces: its plane's normal, turned with it.
        tag_t surf = NULL_TAG;
        logical same = true;
        QG_FACE_ask_oriented_surf(f, &surf, &same);
        double p[3], normal[3] = {0, 0, 0};
        QG_SURF_eval_with_normal(surf, 0, 0, 0, 0, false, p, normal);
        const double s = same ? 1 : -1;
        add(f, {area, centre[0], centre[1], centre[2], s * normal[0], s * normal[1], s * normal[2]});
        look.faceOrder.push_back(IndexOf(f));
    }
    for (tag_t e : Edges(sheet)) add(e, {});
    for (tag_t v : Vertices(sheet)) add(v, {});
    return look;
}

void ExpectSame(const Look& direct, const Look& walls) {
    EXPECT_EQ(direct.unnumbered, 0);
    EXPECT_EQ(walls.unnumbered, 0);
    EXPECT_EQ(direct.faceOrder, walls.faceOrder);
    ASSERT_EQ(direct.entities.size(), walls.entities.size());
    for (const auto& [i, v] : direct.entities) {
        auto w = walls.entities.find(i);
        ASSERT_NE(w, walls.entities.end()) << "number " << i;
        ASSERT_EQ(v.size(), w->second.size());
        for (std::size_t k = 0; k < v.size(); ++k)
            EXPECT_NEAR(v[k], w->second[k], 1e-7 * std::max(1.0, std::fabs(v[k]))) << "number " << i << " value " << k;
    }
}

// The slab road written out: a thin slab of a copy of the sheet, its walls
// moved out by the distance, the faces on the sheet taken as a new sheet.
tag_t ThroughWalls(tag_t sheet, double distance) {
    tag_t copy = NULL_TAG;
    QG_ENTITY_copy(sheet, &copy);
    const std::vector<tag_t> sheetFaces = Faces(copy);
    const std::set<tag_t> onSheet(sheetFaces.begin(), sheetFaces.end());
    EXPECT_EQ(ThickenSheetBodyWithDifferentOption(copy, 0.0, 1e-6, 1e-7, nullptr, nullptr), 0);
    std::set<tag_t> walls;
    for (tag_t e : Edges(copy)) {
        int n = 0;
        tag_t* a = nullptr;
        QG_EDGE_ask_faces(e, &n, &a);
        std::vector<tag_t> ef = Take(n, a);
        if (ef.size() == 2 && onSheet.count(ef[0]) != onSheet.count(ef[1]))
            walls.insert(onSheet.count(ef[0]) ? ef[1] : ef[0]);
    }
    std::vector<tag_t> list(walls.begin(), walls.end());
    std::vector<double> distances(list.size(), distance);
    EXPECT_EQ(PlateUtil_OffsetFaces(static_cast<int>(list.size()), list.data(), distances.data()), 0);
    const tag_t made = PlateUtil_MakeSheetFromFaces(sheetFaces);
    QG_ENTITY_delete(1, &copy);
    return made;
}

// A planar sheet of n strips along x, 1 x 0.5 m, as a prism of lines.
tag_t Strips(int n) {
    std::vector<tag_t> lines;
    std::vector<QG_INTERVAL_t> intervals;
    for (int i = 0; i < n; ++i) {
        const double p[3] = {1.0 * i / n, 0, 0}, d[3] = {1, 0, 0};
        tag_t l = 0;
        QG_LINE_create(p, d, &l);
        lines.push_back(l);
        intervals.push_back({{0, 1.0 / n}});
    }
    const double width[3] = {0, 0.5, 0};
    tag_t sheet = 0;
    QG_BODY_create_prism(n, lines.data(), intervals.data(), width, &sheet);
    QG_ENTITY_delete(n, lines.data());
    return sheet;
}

tag_t Polygon(const std::vector<std::array<double, 3>>& points) {
    std::vector<double[3]> v(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        for (int k = 0; k < 3; ++k) v[i][k] = points[i][k];
    tag_t sheet = 0;
    QG_BODY_create_sheet_planar(static_cast<int>(points.size()), v.data(), &sheet);
    return sheet;
}

int CodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Vemo::Error::Exception& e) {
        return e.askCode();
    }
    return 0;
}

class MouldExtension : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        PlateFx::NewPart("mould_extension");
    }
};

TEST_F(MouldExtension, FlatSheetsExtendDirectlyAsTheirWallsMovedOutWould) {
    struct Case {
        const char* name;
        std::function<tag_t()> make;
    };
    const Case cases[] = {
        {"one face", [] { return Strips(1); }},
        {"4 strips", [] { return Strips(4); }},
        {"16 strips", [] { return Strips(16); }},
        {"4 strips turned over",
         [] {
             tag_t s = Strips(4);
             QG_BODY_reverse_orientation(s);
             return s;
         }},
        {"an L with a concave corner", [] { return Polygon({{0, 0, 0}, {1, 0, 0}, {1, 0.4, 0}, {0.4, 0.4, 0},
                                                           {0.4, 1, 0}, {0, 1, 0}}); }},
        {"a pentagon on a tilted plane",
         [] { return Polygon({{0, 0, 0}, {1, 0, 0.5}, {1.2, 0.6, 0.6}, {0.5, 1, 0.25}, {-0.2, 0.5, -0.1}}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tag_t sheet = c.make();
        ASSERT_NE(sheet, 0u);
        Number(sheet);
        const Look before = LookAt(sheet);
        tag_t direct = NULL_TAG;
        ASSERT_EQ(CodeOf([&] { QG_BODY_extend_flat_sheet(sheet, kDistance, &direct); }), 0);
        ASSERT_NE(direct, 0u);
        const tag_t walls = ThroughWalls(sheet, kDistance);
        ASSERT_NE(walls, 0u);
        ExpectSame(LookAt(direct), LookAt(walls));
        // The engine takes the direct road and leaves the sheet as it was.
        const tag_t engine = PlateUtil_ExtendMoldSheet(sheet, kDistance);
        ASSERT_NE(engine, 0u);
        ExpectSame(LookAt(engine), LookAt(walls));
        ExpectSame(LookAt(sheet), before);
        // Grown by the distance all round: the area grows by at least the
        // rim's length times it.
        double area[2] = {0, 0};
        QG_TOPOL_eval_mass_props(1, &sheet, 0.0, nullptr, &area[0], nullptr, nullptr, nullptr, nullptr);
        QG_TOPOL_eval_mass_props(1, &direct, 0.0, nullptr, &area[1], nullptr, nullptr, nullptr, nullptr);
        EXPECT_GT(area[1], area[0] + 2.0 * kDistance);
        std::vector<tag_t> made = {direct, walls, engine, sheet};
        QG_ENTITY_delete(4, made.data());
    }
}

TEST_F(MouldExtension, OtherSheetsTakeTheSlabRoad) {
    // A datum plane's disc: its rim is a circle. It grows to the radius plus
    // the distance.
    QG_AXIS2_sf_t frame = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    tag_t disc = 0;
    QG_BODY_create_sheet_circle(1.0, &frame, &disc);
    tag_t none = 7;
    EXPECT_EQ(CodeOf([&] { QG_BODY_extend_flat_sheet(disc, kDistance, &none); }), QG_ERROR_unsupported);
    EXPECT_EQ(none, 0u);
    const tag_t grown = PlateUtil_ExtendMoldSheet(disc, kDistance);
    ASSERT_NE(grown, 0u);
    double area = 0;
    QG_TOPOL_eval_mass_props(1, &grown, 0.0, nullptr, &area, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NEAR(area, M_PI * 1.2 * 1.2, M_PI * 1.44 * 1e-6);

    // Strips across a square whose middle edge ends at the rim's corner
    // (a fan of two triangles) are flat but left to the slab.
    tag_t fan = Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    const double a[3] = {0, 0, 0}, d[3] = {M_SQRT1_2, M_SQRT1_2, 0};
    tag_t diagonal = 0;
    QG_LINE_create(a, d, &diagonal);
    int n = 0;
    tag_t* edges = nullptr;
    QG_BODY_imprint_curves_normal(fan, 1, &diagonal, 1e-7, &n, &edges);
    SM_free(edges);
    QG_ENTITY_delete(1, &diagonal);
    ASSERT_EQ(Faces(fan).size(), 2u);
    EXPECT_EQ(CodeOf([&] { QG_BODY_extend_flat_sheet(fan, kDistance, &none); }), QG_ERROR_unsupported);

    // Bad requests.
    EXPECT_EQ(CodeOf([&] { QG_BODY_extend_flat_sheet(disc, 0.0, &none); }), QG_ERROR_bad_parameter);
    tag_t block = 0;
    QG_BODY_create_solid_block(1, 1, 1, &frame, &block);
    EXPECT_EQ(CodeOf([&] { QG_BODY_extend_flat_sheet(block, kDistance, &none); }), QG_ERROR_bad_parameter);
    std::vector<tag_t> made = {disc, grown, fan, block};
    QG_ENTITY_delete(4, made.data());
}

}  // namespace
