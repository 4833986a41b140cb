// Distances, boxes, mass properties, clashes and classification against
// values worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "kernel_bodies.h"
#include "vemo/error.h"
#include "vemo/kernel_placed_range.h"

using namespace kt;

namespace {

const double kPi = M_PI;

struct MassCase {
    const char* name;
    tag_t (*make)();
    double amount;
    double cog[3];
};

}  // namespace

TEST(KernelMeasure, MassPropertiesOfTheTestBodies) {
    const MassCase cases[] = {
        {"box", MakeBox, 24.0, {0, 0, 2}},
        {"box with hole", MakeBoxWithHole, 8.0 - kPi * 0.25, {2, 1, 0.5}},
        {"cylinder", MakeCyl, 2 * kPi, {0, 0, 1}},
        // area of the sheet: 2 * (2 + pi/2 + 2)
        {"bent sheet", MakeBentSheet, 2 * (4 + kPi / 2), {0, 1, 0}},
    };
    for (const MassCase& c : cases) {
        tag_t b = c.make();
        for (double accuracy : {0.2, 0.96}) {
            double amount = 0, mass = 0, cog[3];
            QG_TOPOL_eval_mass_props(1, &b, accuracy, nullptr, &amount, &mass, cog, nullptr, nullptr);
            EXPECT_NEAR(amount, c.amount, 1e-6 * c.amount) << c.name << " at " << accuracy;
            EXPECT_NEAR(mass, c.amount, 1e-6 * c.amount) << c.name;
            if (std::string(c.name) != "bent sheet")
                for (int k = 0; k < 3; ++k) EXPECT_NEAR(cog[k], c.cog[k], 1e-6) << c.name << " axis " << k;
            else
                EXPECT_NEAR(cog[1], 1, 1e-6);
        }
        QG_ENTITY_delete(1, &b);
    }
}

TEST(KernelMeasure, MassPropertiesOfFacesTogetherAndOptions) {
    tag_t box = MakeBox();
    std::vector<tag_t> faces = Faces(box);
    const QG_TOPOL_eval_mass_props_o_t opts = {2, QG_mass_amount_mass, QG_mass_c_of_g_yes, QG_mass_m_of_i_yes, 0};
    double area, cog[3], moi[9], perim;
    QG_TOPOL_eval_mass_props(6, faces.data(), 0.5, &opts, &area, nullptr, cog, moi, &perim);
    EXPECT_NEAR(area, 2 * (6 + 8 + 12), 1e-9);
    EXPECT_NEAR(cog[2], 2, 1e-9);
    // Perimeters: two 2x3, two 2x4, two 3x4 rectangles.
    EXPECT_NEAR(perim, 2 * (10 + 12 + 14), 1e-9);
    double vol, surf;
    QG_TOPOL_eval_mass_props(1, &box, 0.5, nullptr, &vol, nullptr, nullptr, nullptr, &surf);
    EXPECT_NEAR(surf, 52, 1e-9);
    // Inertia about the centre of a 2x3x4 block of density 1: m(b^2+c^2)/12 about x.
    double m[9];
    QG_TOPOL_eval_mass_props(1, &box, 0.5, nullptr, nullptr, nullptr, nullptr, m, nullptr);
    EXPECT_NEAR(m[0], 24 * (9 + 16) / 12.0, 1e-9);
    EXPECT_NEAR(m[4], 24 * (4 + 16) / 12.0, 1e-9);
    EXPECT_NEAR(m[8], 24 * (4 + 9) / 12.0, 1e-9);
    // Mixed dimensions and out-of-range accuracy are refused.
    tag_t mixed[2] = {box, faces[0]};
    EXPECT_THROW(QG_TOPOL_eval_mass_props(2, mixed, 0.5, nullptr, &vol, nullptr, nullptr, nullptr, nullptr),
                 Vemo::Error::Exception);
    EXPECT_THROW(QG_TOPOL_eval_mass_props(1, &box, 1.5, nullptr, &vol, nullptr, nullptr, nullptr, nullptr),
                 Vemo::Error::Exception);
    QG_ENTITY_delete(1, &box);
}

TEST(KernelMeasure, BoxesAreTight) {
    struct Case {
        const char* name;
        tag_t (*make)();
        double box[6];
    };
    const Case cases[] = {
        {"box", MakeBox, {-1, -1.5, 0, 1, 1.5, 4}},
        {"box with hole", MakeBoxWithHole, {0, 0, 0, 4, 2, 1}},
        {"cylinder", MakeCyl, {-1, -1, 0, 1, 1, 2}},
        {"bent sheet", MakeBentSheet, {-2, 0, 0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        tag_t b = c.make();
        QG_BOX_t box;
        QG_TOPOL_find_box(b, &box);
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(box.coord[k], c.box[k], 1e-6) << c.name << " " << k;
        QG_ENTITY_delete(1, &b);
    }
}

TEST(KernelMeasure, NonAlignedBoxInAGivenFrameAndATightOne) {
    tag_t box = MakeBox();
    // Turn the block 30 degrees about z: its tight frame finds 2 x 3 x 4 again.
    const double origin[3] = {0, 0, 0}, z[3] = {0, 0, 1};
    tag_t rot;
    QG_TRANSF_create_rotation(origin, z, kPi / 6, &rot);
    QG_BODY_transform(box, rot, 1e-8);
    QG_NABOX_t nb;
    QG_TOPOL_find_nabox(1, &box, nullptr, nullptr, &nb);
    std::vector<double> ext = {nb.box[3] - nb.box[0], nb.box[4] - nb.box[1], nb.box[5] - nb.box[2]};
    std::sort(ext.begin(), ext.end());
    EXPECT_NEAR(ext[0], 2, 1e-6);
    EXPECT_NEAR(ext[1], 3, 1e-6);
    EXPECT_NEAR(ext[2], 4, 1e-6);
    // In a frame turned with the block, the limits are the block's own.
    QG_TOPOL_find_nabox_o_t o = {1, true, {{0, 0, 0}, {0, 0, 1}, {std::cos(kPi / 6), std::sin(kPi / 6), 0}}};
    QG_TOPOL_find_nabox(1, &box, nullptr, &o, &nb);
    const double want[6] = {-1, -1.5, 0, 1, 1.5, 4};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(nb.box[k], want[k], 1e-9) << k;
    // The transform array moves the topology first: turn it back.
    tag_t back;
    QG_TRANSF_create_rotation(origin, z, -kPi / 6, &back);
    o.basis_set.ref_direction[0] = 1;
    o.basis_set.ref_direction[1] = 0;
    QG_TOPOL_find_nabox(1, &box, &back, &o, &nb);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(nb.box[k], want[k], 1e-9) << k;
    tag_t all[3] = {box, rot, back};
    QG_ENTITY_delete(3, all);
}

TEST(KernelMeasure, RangesToPositions) {
    tag_t box = MakeBox();
    struct Case {
        const char* name;
        double p[3];
        double distance;
        int type;
        unsigned char inside;
    };
    const Case cases[] = {
        {"off a face", {3, 0, 2}, 2, QG_CLASS_face, 0},
        {"off an edge", {2, 2.5, 2}, std::sqrt(2.0), QG_CLASS_edge, 0},
        {"off a corner", {2, 2.5, 5}, std::sqrt(3.0), QG_CLASS_vertex, 0},
        {"inside", {0, 0, 1}, 1, QG_CLASS_face, 1},
    };
    QG_TOPOL_range_o_t o = {2, QG_range_bound_none, 0, 0, 0, QG_range_inside_test_yes};
    for (const Case& c : cases) {
        int result;
        QG_range_1_t r;
        QG_TOPOL_range_vector(box, c.p, &o, &result, &r);
        ASSERT_EQ(result, QG_range_result_found) << c.name;
        EXPECT_NEAR(r.distance, c.distance, 1e-9) << c.name;
        EXPECT_EQ(r.end.type, c.type) << c.name;
        EXPECT_EQ(ClassOf(r.end.entity), c.type) << c.name;
        EXPECT_EQ(r.inside, c.inside) << c.name;
        // The inside flag is the 58th byte of the record.
        EXPECT_EQ(reinterpret_cast<const unsigned char*>(&r)[57], c.inside) << c.name;
    }
    // An upper bound below the distance finds nothing.
    o.bound = QG_range_bound_upper;
    o.bound_distance = 1.5;
    int result;
    QG_range_1_t r;
    QG_TOPOL_range_vector(box, cases[0].p, &o, &result, &r);
    EXPECT_EQ(result, QG_range_result_none);
    QG_ENTITY_delete(1, &box);
}

// Ranging keeps a body's distance solver between positions: a body moved,
// a tolerance changed, a face of the body and a copy each range from their
// own shape.
TEST(KernelMeasure, RangesFollowTheBodyAsItChanges) {
    tag_t box = MakeBox();
    const QG_TOPOL_range_o_t o = {2, QG_range_bound_none, 0, 0, 0, QG_range_inside_test_yes};
    // The distance, or -1 when nothing lies within the bound (0: unbounded).
    auto range = [&](tag_t topol, double x, double tolerance = 0, double bound = 0) {
        QG_TOPOL_range_o_t options = o;
        options.tolerance = tolerance;
        if (bound > 0) {
            options.bound = QG_range_bound_upper;
            options.bound_distance = bound;
        }
        const double p[3] = {x, 0, 2};
        int result = 0;
        QG_range_1_t r{};
        QG_TOPOL_range_vector(topol, p, &options, &result, &r);
        EXPECT_EQ(result, bound > 0 && result == QG_range_result_none ? QG_range_result_none : QG_range_result_found);
        return result == QG_range_result_none ? -1.0 : r.distance;
    };
    EXPECT_NEAR(range(box, 3), 2, 1e-9);
    EXPECT_NEAR(range(box, 5), 4, 1e-9);
    EXPECT_NEAR(range(box, 1.5, 0, 0.6), 0.5, 1e-9) << "within the bound";
    EXPECT_EQ(range(box, 3, 0, 0.6), -1) << "beyond the bound";
    const double shift[4][4] = {{1, 0, 0, 1.5}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    tag_t move = NULL_TAG;
    QG_TRANSF_create(shift, &move);
    tag_t copy = NULL_TAG;
    QG_ENTITY_copy(box, &copy);
    QG_BODY_transform(box, move, 1e-8);
    EXPECT_NEAR(range(box, 3, 0, 0.6), 0.5, 1e-9) << "moved, within the bound";
    EXPECT_EQ(range(box, -1.2, 0, 0.6), -1) << "moved, beyond the bound";
    EXPECT_NEAR(range(box, 3), 0.5, 1e-9) << "moved";
    EXPECT_NEAR(range(box, 3, 1e-6), 0.5, 1e-9) << "moved, another tolerance";
    EXPECT_NEAR(range(copy, 3), 2, 1e-9) << "the copy left where it was";
    tag_t far = FaceFacing(box, -1, 0, 0);
    EXPECT_NEAR(range(far, 3), 2.5, 1e-9) << "the moved body's far face";
    QG_ENTITY_delete(1, &move);
    tag_t bodies[2] = {box, copy};
    QG_ENTITY_delete(2, bodies);
}

TEST(KernelMeasure, RangesBetweenTopologiesAndArrays) {
    tag_t box = MakeBox();
    tag_t cyl = MakeCylinder(5);
    int result;
    QG_range_2_t r;
    QG_TOPOL_range(box, cyl, nullptr, &result, &r);
    ASSERT_EQ(result, QG_range_result_found);
    EXPECT_NEAR(r.distance, 3, 1e-9);
    EXPECT_NEAR(r.ends[0].vector[0], 1, 1e-9);
    EXPECT_NEAR(r.ends[1].vector[0], 4, 1e-9);
    // Nearest face of the box to a position, by array index.
    std::vector<tag_t> faces = Faces(box);
    const double p[3] = {0, 0, 10};
    QG_range_array_1_t ra;
    QG_TOPOL_range_array_vector(6, faces.data(), p, nullptr, &result, &ra);
    ASSERT_EQ(result, QG_range_result_found);
    EXPECT_NEAR(ra.range.distance, 6, 1e-9);
    EXPECT_EQ(faces[ra.index], FaceFacing(box, 0, 0, 1));
    // Two arrays: the cylinder's faces against the box's faces.
    std::vector<tag_t> cf = Faces(cyl);
    QG_range_array_2_t r2;
    QG_TOPOL_range_array(6, faces.data(), static_cast<int>(cf.size()), cf.data(), nullptr, &result, &r2);
    ASSERT_EQ(result, QG_range_result_found);
    EXPECT_NEAR(r2.range.distance, 3, 1e-9);
    EXPECT_EQ(faces[r2.index[0]], FaceFacing(box, 1, 0, 0));
    int cls;
    QG_ENTITY_ask_class(cf[r2.index[1]], &cls);
    EXPECT_EQ(cls, QG_CLASS_face);
    tag_t both[2] = {box, cyl};
    QG_ENTITY_delete(2, both);
}

// A bounded range between topologies finds the least distance when it lies
// within the bound and nothing beyond it, whether the bodies' boxes already
// lie beyond the bound (side by side), lie within it while the bodies do
// not (across a corner), or the bodies are moved into reach.
TEST(KernelMeasure, ABoundedRangeBetweenTopologiesFindsOnlyWhatLiesWithinTheBound) {
    tag_t box = MakeBox();  // x from -1 to 1, y from -1.5 to 1.5
    tag_t side = MakeCylinder(5);  // 3 from the box's side
    QG_AXIS2_sf_t f = Frame(3, 3, 0);
    tag_t corner = NULL_TAG;  // 1.5 from the box's corner edge, its box 1.12 from the box's
    QG_BODY_create_solid_cyl(1, 2, &f, &corner);
    const double back[4][4] = {{1, 0, 0, -2}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    tag_t move = NULL_TAG;
    QG_TRANSF_create(back, &move);
    struct Case {
        const char* name;
        tag_t a, b, moveB;
        double bound;
        double distance;  // -1: nothing within the bound
    };
    const tag_t face = FaceFacing(box, 1, 0, 0);
    const Case cases[] = {
        {"side by side, within", box, side, NULL_TAG, 3.5, 3},
        {"side by side, just within", box, side, NULL_TAG, 3 + 1e-9, 3},
        {"side by side, just beyond", box, side, NULL_TAG, 3 - 1e-9, -1},
        {"side by side, boxes beyond", box, side, NULL_TAG, 2.5, -1},
        {"across a corner, within", box, corner, NULL_TAG, 1.6, 1.5},
        {"across a corner, boxes within, bodies beyond", box, corner, NULL_TAG, 1.3, -1},
        {"moved into reach", box, side, move, 1.5, 1},
        {"a face, within", face, side, NULL_TAG, 3.5, 3},
        {"a face, beyond", face, side, NULL_TAG, 2.5, -1},
    };
    for (const Case& c : cases) {
        QG_TOPOL_range_o_t o = {2, QG_range_bound_upper, c.bound, 0, 0, 0};
        int result = 0;
        QG_range_2_t r{};
        QG_TOPOL_range_transformed(c.a, NULL_TAG, c.b, c.moveB, &o, &result, &r);
        if (c.distance < 0) {
            EXPECT_EQ(result, QG_range_result_none) << c.name;
            continue;
        }
        ASSERT_EQ(result, QG_range_result_found) << c.name;
        EXPECT_NEAR(r.distance, c.distance, 1e-9) << c.name;
    }
    QG_ENTITY_delete(1, &move);
    tag_t bodies[3] = {box, side, corner};
    QG_ENTITY_delete(3, bodies);
}

TEST(KernelMeasure, ClashKinds) {
    tag_t box = MakeBox();
    struct Case {
        const char* name;
        double x;
        bool clash;
        int firstType;
    };
    // The cylinder (radius 1) at x: crossing the box's side at 1.5, touching
    // it at 2, clear of it at 3, inside a bigger block at 0.
    const Case cases[] = {
        {"crossing", 1.5, true, QG_CLASH_interferes},
        {"touching", 2.0, true, QG_CLASH_touches},
        {"apart", 3.0, false, 0},
    };
    QG_TOPOL_clash_o_t all = {2, 0, 0, 1, 1, {0, 0}};
    QG_TOPOL_clash_o_t any = {2, 0, 0, 0, 1, {0, 0}};
    for (const Case& c : cases) {
        tag_t cyl = MakeCylinder(c.x);
        int n;
        QG_TOPOL_clash_t* clashes = nullptr;
        QG_TOPOL_clash(1, &box, nullptr, 1, &cyl, nullptr, &all, &n, &clashes);
        EXPECT_EQ(n > 0, c.clash) << c.name;
        bool seen = false;
        for (int i = 0; i < n; ++i) {
            if (clashes[i].clash_type == c.firstType) seen = true;
            EXPECT_EQ(ClassOf(clashes[i].topols[0]), QG_CLASS_face) << c.name;
        }
        if (c.clash) {
            EXPECT_TRUE(seen) << c.name;
        }
        SM_free(clashes);
        QG_TOPOL_clash(1, &box, nullptr, 1, &cyl, nullptr, &any, &n, nullptr);
        EXPECT_EQ(n, c.clash ? 1 : 0) << c.name;
        QG_ENTITY_delete(1, &cyl);
    }
    // Contained: a small cylinder inside the block.
    QG_AXIS2_sf_t f = Frame(0, 0, 1);
    tag_t small;
    QG_BODY_create_solid_cyl(0.5, 1, &f, &small);
    int n;
    QG_TOPOL_clash_t* clashes;
    QG_TOPOL_clash(1, &box, nullptr, 1, &small, nullptr, &all, &n, &clashes);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(clashes[0].clash_type, QG_CLASH_b_in_a);
    SM_free(clashes);
    QG_TOPOL_clash(1, &small, nullptr, 1, &box, nullptr, &all, &n, &clashes);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(clashes[0].clash_type, QG_CLASH_a_in_b);
    SM_free(clashes);
    // Default options: existence only.
    tag_t crossing = MakeCylinder(1.5);
    QG_TOPOL_clash(1, &box, nullptr, 1, &crossing, nullptr, nullptr, &n, &clashes);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(clashes[0].clash_type, QG_CLASH_exists);
    EXPECT_EQ(clashes[0].topols[0], box);
    SM_free(clashes);
    tag_t rest[3] = {box, small, crossing};
    QG_ENTITY_delete(3, rest);
}

TEST(KernelMeasure, ClassificationPickingAndExtremes) {
    tag_t plate = MakeBoxWithHole();
    struct Case {
        double p[3];
        int cls;
    };
    const Case cases[] = {{{0.5, 0.5, 0.5}, QG_TOPOL_class_inside},
                          {{2, 1, 0.5}, QG_TOPOL_class_outside},  // in the hole
                          {{4, 1, 0.5}, QG_TOPOL_class_on},
                          {{5, 1, 0.5}, QG_TOPOL_class_outside}};
    for (const Case& c : cases) {
        int cls;
        QG_BODY_contains_vector(plate, c.p, &cls);
        EXPECT_EQ(cls, c.cls) << c.p[0] << " " << c.p[1];
    }
    // A ray down through the plate beside the hole hits top then bottom.
    const double origin[3] = {0.5, 1, 5}, down[3] = {0, 0, -1};
    int n;
    tag_t* faces;
    double *points, *dist;
    QG_BODY_pick_faces(1, &plate, origin, down, 0, &n, &faces, &points, &dist);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(faces[0], FaceFacing(plate, 0, 0, 1));
    EXPECT_EQ(faces[1], FaceFacing(plate, 0, 0, -1));
    EXPECT_NEAR(dist[0], 4, 1e-9);
    EXPECT_NEAR(points[5], 0, 1e-9);
    SM_free(faces);
    SM_free(points);
    SM_free(dist);
    // Through the hole: it meets the hole's wall only when aimed at it.
    const double hole[3] = {2, 1, 5};
    QG_BODY_pick_faces(1, &plate, hole, down, 0, &n, nullptr, nullptr, nullptr);
    EXPECT_EQ(n, 0);
    // Extreme of the block in +z, ties to +x then +y: the corner (1, 1.5, 4).
    tag_t box = MakeBox();
    const double z[3] = {0, 0, 1}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    double pos[3];
    tag_t topol;
    QG_BODY_find_extreme(box, z, x, y, pos, &topol);
    EXPECT_NEAR(pos[0], 1, 1e-9);
    EXPECT_NEAR(pos[1], 1.5, 1e-9);
    EXPECT_NEAR(pos[2], 4, 1e-9);
    EXPECT_EQ(ClassOf(topol), QG_CLASS_vertex);
    // Of the cylinder in +x: a point on its side face at x = 1.
    tag_t cyl = MakeCylinder();
    QG_BODY_find_extreme(cyl, x, z, y, pos, &topol);
    EXPECT_NEAR(pos[0], 1, 1e-6);
    EXPECT_NEAR(pos[2], 2, 1e-6);
    tag_t all[3] = {plate, box, cyl};
    QG_ENTITY_delete(3, all);
}

// Blocks of planar faces against a plate (x, y -5..5, z 0..1), the clash
// asked for every pair with a tolerance of 1e-3: the face pairs it names are
// exactly those the distance between the two faces puts within the
// tolerance, measured face by face; pairs that cross are said to interfere,
// and faces that lie on one another to abut.
TEST(KernelMeasure, ClashOfBlocksNamesEveryFacePairWithinTheTolerance) {
    auto block = [](double x0, double x1, double y0, double y1, double z0, double z1) {
        QG_AXIS2_sf_t f = {{(x0 + x1) / 2, (y0 + y1) / 2, z0}, {0, 0, 1}, {1, 0, 0}};
        tag_t b = NULL_TAG;
        EXPECT_EQ(QG_BODY_create_solid_block(x1 - x0, y1 - y0, z1 - z0, &f, &b), 0);
        return b;
    };
    constexpr double kTol = 1e-3;
    struct Case {
        const char* name;
        double box[6];
        int interferes, abuts;
    } cases[] = {
        {"a bar through the plate", {-0.5, 0.5, -1, 1, -3, 4}, 8, 0},
        {"a bar through the plate's side", {4.5, 5.5, -1, 1, -3, 4}, 8, 0},
        {"a bar through the plate's corner", {4.5, 5.5, 4.5, 5.5, -3, 4}, 6, 0},
        {"a bar standing on the plate", {-0.5, 0.5, -1, 1, 1, 4}, 0, 1},
        {"a bar short of the plate by less than the tolerance", {-0.5, 0.5, -1, 1, 1 + kTol / 2, 4}, 0, 1},
        {"a bar short of the plate by more than the tolerance", {-0.5, 0.5, -1, 1, 1 + 2 * kTol, 4}, 0, 0},
        {"a block across the plate's edge", {4, 6, -1, 1, 0.5, 0.75}, 4, 0},
    };
    const tag_t plate = block(-5, 5, -5, 5, 0, 1);
    QG_TOPOL_clash_o_t all = {2, 0, kTol, 1, 1, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tag_t bar = block(c.box[0], c.box[1], c.box[2], c.box[3], c.box[4], c.box[5]);
        std::vector<std::pair<tag_t, tag_t>> expected;
        for (tag_t a : Faces(plate))
            for (tag_t b : Faces(bar)) {
                int result = 0;
                QG_range_2_t range{};
                ASSERT_EQ(QG_TOPOL_range_transformed(a, NULL_TAG, b, NULL_TAG, nullptr, &result, &range), 0);
                if (result == QG_range_result_found && range.distance <= kTol) expected.emplace_back(a, b);
            }
        int n = 0;
        QG_TOPOL_clash_t* clashes = nullptr;
        QG_TOPOL_clash(1, &plate, nullptr, 1, &bar, nullptr, &all, &n, &clashes);
        std::vector<std::pair<tag_t, tag_t>> named;
        int interferes = 0, abuts = 0;
        for (int i = 0; i < n; ++i) {
            named.emplace_back(clashes[i].topols[0], clashes[i].topols[1]);
            interferes += clashes[i].clash_type == QG_CLASH_interferes;
            abuts += clashes[i].clash_type == QG_CLASH_abuts;
        }
        SM_free(clashes);
        std::sort(expected.begin(), expected.end());
        std::sort(named.begin(), named.end());
        EXPECT_EQ(named, expected);
        EXPECT_EQ(interferes, c.interferes);
        EXPECT_EQ(abuts, c.abuts);
        QG_ENTITY_delete(1, &bar);
    }
    tag_t p = plate;
    QG_ENTITY_delete(1, &p);
}

// A sheet lying face to face on the holed plate's top, over its hole, abuts
// it however the faces' sample points fall: some of the sheet's lie over the
// hole, some of the plate's beyond the sheet.
// A wire (one straight edge along z) against a plate (x, y -5..5, z 0..1):
// the clash names the edge against exactly the faces within the tolerance,
// says whether it crosses them or only touches, and finds the wire inside
// the plate when no face is near it.
TEST(KernelMeasure, ClashOfAWireWithAPlate) {
    constexpr double kTol = 1e-3;
    QG_AXIS2_sf_t frame = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    tag_t plate = NULL_TAG;
    ASSERT_EQ(QG_BODY_create_solid_block(10, 10, 1, &frame, &plate), 0);
    struct Case {
        const char* name;
        double z0, z1;
        int interferes, touches, inside;
    } cases[] = {
        {"through the plate", -3, 4, 2, 0, 0},
        {"ending on the plate", 1, 4, 0, 1, 0},
        {"ending short of the plate within the tolerance", 1 + kTol / 2, 4, 0, 1, 0},
        {"ending short of the plate beyond the tolerance", 1 + 2 * kTol, 4, 0, 0, 0},
        {"inside the plate", 0.25, 0.75, 0, 0, 1},
    };
    QG_TOPOL_clash_o_t all = {2, 0, kTol, 1, 1, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double at[3] = {1, 2, 0}, along[3] = {0, 0, 1};
        tag_t line = NULL_TAG, wire = NULL_TAG;
        ASSERT_EQ(QG_LINE_create(at, along, &line), 0);
        QG_INTERVAL_t interval{{c.z0, c.z1}};
        ASSERT_EQ(QG_CURVE_make_wire_body(1, &line, &interval, nullptr, &wire, nullptr, nullptr, nullptr), 0);
        int n = 0;
        QG_TOPOL_clash_t* clashes = nullptr;
        QG_TOPOL_clash(1, &plate, nullptr, 1, &wire, nullptr, &all, &n, &clashes);
        int interferes = 0, touches = 0, inside = 0;
        for (int i = 0; i < n; ++i) {
            interferes += clashes[i].clash_type == QG_CLASH_interferes;
            touches += clashes[i].clash_type == QG_CLASH_touches;
            inside += clashes[i].clash_type == QG_CLASH_b_in_a;
            if (clashes[i].clash_type != QG_CLASH_b_in_a) {
                EXPECT_EQ(ClassOf(clashes[i].topols[0]), QG_CLASS_face);
                EXPECT_EQ(ClassOf(clashes[i].topols[1]), QG_CLASS_edge);
            }
        }
        SM_free(clashes);
        EXPECT_EQ(n, interferes + touches + inside);
        EXPECT_EQ(interferes, c.interferes);
        EXPECT_EQ(touches, c.touches);
        EXPECT_EQ(inside, c.inside);
        tag_t both[2] = {wire, line};
        QG_ENTITY_delete(2, both);
    }
    QG_ENTITY_delete(1, &plate);
}

TEST(KernelMeasure, FacesOverlappingInPartAbut) {
    tag_t plate = MakeBoxWithHole();
    const double corners[4][3] = {{1.4, 0.4, 1}, {1.4, 1.6, 1}, {2.6, 1.6, 1}, {2.6, 0.4, 1}};  // facing down
    tag_t sheet = NULL_TAG;
    ASSERT_EQ(QG_BODY_create_sheet_planar(4, corners, &sheet), 0);
    QG_TOPOL_clash_o_t all = {2, 0, 0, 1, 1, {0, 0}};
    int n = 0;
    QG_TOPOL_clash_t* clashes = nullptr;
    QG_TOPOL_clash(1, &sheet, nullptr, 1, &plate, nullptr, &all, &n, &clashes);
    const tag_t top = FaceFacing(plate, 0, 0, 1);
    int abutsTop = 0;
    for (int i = 0; i < n; ++i)
        if (clashes[i].topols[1] == top) {
            EXPECT_EQ(clashes[i].clash_type, QG_CLASH_abuts);
            ++abutsTop;
        }
    EXPECT_EQ(abutsTop, 1);
    SM_free(clashes);
    tag_t both[2] = {plate, sheet};
    QG_ENTITY_delete(2, both);
}

TEST(KernelMeasure, RangesBetweenPlacedTopologies) {
    tag_t box = MakeBox();  // x -1..1
    const double moveMatrix[4][4] = {{1, 0, 0, 10}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    tag_t move = NULL_TAG;
    ASSERT_EQ(QG_TRANSF_create(moveMatrix, &move), 0);
    struct Case {
        const char* name;
        tag_t first, second;
        double distance;
        double x1, x2;  // the ends' x
    } cases[] = {
        {"the second moved away", NULL_TAG, move, 8, 1, 9},
        {"the first moved away", move, NULL_TAG, 8, 9, 1},
        {"both moved alike", move, move, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int result = 0;
        QG_range_2_t range{};
        ASSERT_EQ(QG_TOPOL_range_transformed(box, c.first, box, c.second, nullptr, &result, &range), 0);
        ASSERT_EQ(result, QG_range_result_found);
        EXPECT_NEAR(range.distance, c.distance, 1e-9);
        if (c.distance > 0) {
            EXPECT_NEAR(range.ends[0].vector[0], c.x1, 1e-9);
            EXPECT_NEAR(range.ends[1].vector[0], c.x2, 1e-9);
        }
        EXPECT_EQ(range.ends[0].entity, box);
    }
    EXPECT_NE(CodeOf([&] {
                  int result = 0;
                  QG_range_2_t range{};
                  QG_TOPOL_range_transformed(box, box, box, NULL_TAG, nullptr, &result, &range);
              }),
              0);  // a body is no transform
    tag_t both[2] = {box, move};
    QG_ENTITY_delete(2, both);
}
