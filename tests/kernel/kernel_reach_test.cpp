// Reaching across other geometry: a body swept in place, and the local
// minima of the distance between a body and a curve.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "kernel_ops_fixtures.h"
#include "vemo/error.h"
#include "vemo/kernel_reach.h"
#include "vemo/om_undo.h"
#include "vemo/sm.h"

using namespace kt;

namespace kernel_reach_test {

// Exercises two kernel operations on small bodies from the fixtures: a sweep that changes a body
// in place, and the search for local minima of the distance from a body to a curve. The tests run
// tables of cases and compare tags, marks, boxes and measures with values worked out by hand.
// Refused calls go through this helper, which catches the kernel's exception and hands back its
// code. A call that returns normally gives 0, whatever value it returned.
int CodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Vemo::Error::Exception& e) {
        return e.askCode();
    }
    return 0;
}

// Marks are set before the sweep and read back afterwards, so both inheritance by the new faces
// and survival on the old entities are checked by tag.
TEST(KernelReach, ASweptBodyKeepsItsTagsAndItsNewEntitiesTakeTheirSourcesAttributes) {
    struct Case {
        const char* name;
        bool sheet;
        int type;        // afterwards
        // Worked from the sizes: 0.1 * 0.2 * 0.3 = 0.006 for the solid, and (0.1 + 0.2) * 0.3 =
        // 0.09 for the sheet swept from two legs.
        double measure;  // volume of a solid, area of a sheet
    } cases[] = {
        {"a sheet becomes a solid", true, QG_BODY_type_solid, 0.1 * 0.2 * 0.3},
        {"a wire becomes a sheet", false, QG_BODY_type_sheet, (0.1 + 0.2) * 0.3},
    };
    for (const Case& c : cases) {
        const tag_t body = c.sheet ? Polygon({{0, 0, 0}, {0.1, 0, 0}, {0.1, 0.2, 0}, {0, 0.2, 0}})
                                   : Polyline({{0, 0, 0}, {0.1, 0, 0}, {0.1, 0.2, 0}});
        const std::vector<tag_t> facesBefore = Faces(body), edgesBefore = Edges(body);
        // Edge marks start at 10 so that none can equal the face's mark 1: 10 to 13 on the sheet's
        // four edges, 10 and 11 on the wire's two.
        for (std::size_t i = 0; i < edgesBefore.size(); ++i) Mark(edgesBefore[i], 10 + static_cast<int>(i));
        // A wire has no face, so front() may be called only in the sheet case.
        if (c.sheet) Mark(facesBefore.front(), 1);
        // The length 5 must not enter the result: the box below has to end at 0.3, not at 1.5.
        const double direction[3] = {0, 0, 5};  // any length
        QG_TRACK_r_t tracking{};
        ASSERT_EQ(0, QG_BODY_sweep_in_place(body, direction, 0.3, &tracking, nullptr)) << c.name;
        EXPECT_EQ(BodyType(body), c.type) << c.name;
        const double measure = c.sheet ? Volume(body) : Area(body);
        // The tolerance is relative, about 6e-12 for the solid's volume and 9e-11 for the sheet's
        // area.
        EXPECT_NEAR(measure, c.measure, c.measure * 1e-9) << c.name;
        // Indices 2 and 5 are the lowest and highest z, so the two checks pin the start and the
        // far end of the sweep.
        const std::vector<double> box = Box(body);
        EXPECT_NEAR(box[2], 0, 1e-12) << c.name;
        EXPECT_NEAR(box[5], 0.3, 1e-12) << c.name;
        // The start of the sweep is the old body: same tags, same marks.
        const std::vector<tag_t> facesAfter = Faces(body), edgesAfter = Edges(body);
        for (tag_t e : edgesBefore) EXPECT_NE(std::find(edgesAfter.begin(), edgesAfter.end(), e), edgesAfter.end());
        for (std::size_t i = 0; i < edgesBefore.size(); ++i) EXPECT_EQ(MarkOf(edgesBefore[i]), 10 + static_cast<int>(i));
        if (c.sheet) {
            EXPECT_EQ(MarkOf(facesBefore.front()), 1);
        }
        // Each face swept from an edge carries that edge's mark, the far end
        // of a sheet its face's.
        if (c.sheet) {
            // Counts the faces created from the sheet's own face. Exactly one is expected, the far
            // end, as the old face itself stays at the start.
            int ends = 0;
            for (const Rec& r : Records(tracking, QG_TRACK_create))
                if (r.originals[0] == facesBefore.front())
                    for (tag_t product : r.products) {
                        int cls = 0;
                        QG_ENTITY_ask_class(product, &cls);
                        // The check concerns faces, so products of another class are passed over.
                        if (cls != QG_CLASS_face) continue;
                        EXPECT_EQ(MarkOf(product), 1) << c.name;
                        ++ends;
                    }
            EXPECT_EQ(ends, 1) << c.name;
        }
        const std::vector<Rec> made = Records(tracking, QG_TRACK_create);
        int sideFaces = 0;
        for (const Rec& r : made) {
            // The lookup below reads originals[0] as the one source, so a record with none or
            // several must stop the test here.
            ASSERT_EQ(r.originals.size(), 1u);
            for (tag_t product : r.products) {
                int cls = 0;
                QG_ENTITY_ask_class(product, &cls);
                if (cls != QG_CLASS_face) continue;
                const auto it = std::find(edgesBefore.begin(), edgesBefore.end(), r.originals[0]);
                // Records whose source is not an old edge, such as the one for the sheet's face,
                // do not describe a side face.
                if (it == edgesBefore.end()) continue;
                EXPECT_EQ(MarkOf(product), MarkOf(r.originals[0])) << c.name;
                ++sideFaces;
            }
        }
        // One side face per old edge: four for the sheet, two for the wire. Without this count,
        // missing records would let the loop pass with nothing compared.
        EXPECT_EQ(sideFaces, static_cast<int>(edgesBefore.size())) << c.name;
        QG_TRACK_r_f(&tracking);
        QG_ENTITY_delete(1, &body);
    }
}

// The refused sweeps run first on the same sheet that is then swept and undone, so the second half
// also shows that the refusals left it usable.
TEST(KernelReach, AFailedSweepLeavesTheBodyAsItWasAndUndoTakesASweepBack) {
    const tag_t sheet = Polygon({{0, 0, 0}, {0.1, 0, 0}, {0.1, 0.1, 0}, {0, 0.1, 0}});
    const tag_t solid = Block(0, 0, 0, 0.1, 0.1, 0.1);
    const double up[3] = {0, 0, 1}, zero[3] = {0, 0, 0};
    struct Case {
        const char* name;
        tag_t body;
        const double* direction;
        double distance;
        int code;
    } cases[] = {
        {"a solid", solid, up, 0.1, QG_ERROR_wrong_class},
        {"no distance", sheet, up, 0, QG_ERROR_bad_value},
        {"backwards", sheet, up, -0.1, QG_ERROR_bad_value},
        {"no direction", sheet, zero, 0.1, QG_ERROR_bad_value},
    };
    for (const Case& c : cases) {
        const std::vector<double> box = Box(c.body);
        EXPECT_EQ(CodeOf([&] { QG_BODY_sweep_in_place(c.body, c.direction, c.distance, nullptr, nullptr); }), c.code)
            << c.name;
        // Compared exactly, without a tolerance: a refused call must not have touched the geometry
        // at all.
        EXPECT_EQ(Box(c.body), box) << c.name;
    }
    EXPECT_EQ(BodyType(sheet), QG_BODY_type_sheet);

    // The tag is taken before the mark is set, so that after the undo it can be compared with the
    // face then present.
    const tag_t face = Faces(sheet).front();
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "sweep");
    ASSERT_EQ(0, QG_BODY_sweep_in_place(sheet, up, 0.2, nullptr, nullptr));
    EXPECT_EQ(BodyType(sheet), QG_BODY_type_solid);
    ASSERT_EQ(0, UNDO_ZAN_undo_to_mark(mark, "sweep"));
    EXPECT_EQ(BodyType(sheet), QG_BODY_type_sheet);
    // The undo must bring back the same tag, not an equal face under a new one, and remove the
    // faces the sweep added.
    EXPECT_EQ(Faces(sheet), std::vector<tag_t>{face});
    EXPECT_NEAR(Area(sheet), 0.01, 1e-12);
    // Undoing to the mark leaves the mark itself in place, so it is deleted separately.
    ASSERT_EQ(0, UNDO_ZAN_delete_mark(mark, "sweep"));
    const tag_t gone[2] = {sheet, solid};
    QG_ENTITY_delete(2, gone);
}

// The lines have unit directions, so t is the distance from the starting point. The first line
// starts at z = -0.2 and meets the block at t = 0.2 and t = 0.3.
TEST(KernelReach, LocalMinimaOfABodysDistanceToACurve) {
    // A block 0.1 on each side from the origin.
    const tag_t block = Block(0, 0, 0, 0.1, 0.1, 0.1);
    struct Case {
        const char* name;
        double x, y, z, dx, dy, dz;  // an infinite line, taken over [0, 1]
        // Minima further away than this are left out: the line at x = 0.12 runs 0.02 from the face
        // at x = 0.1, which is reported at 0.03 but not at 0.01.
        double limit;
        std::vector<std::vector<double>> at;  // positions on the curve, in order
        // Parallel to the positions, one distance for each.
        std::vector<double> distances;
    } cases[] = {
        {"through a solid: both sides", 0.05, 0.05, -0.2, 0, 0, 1, 0, {{0.05, 0.05, 0}, {0.05, 0.05, 0.1}}, {0, 0}},
        // Alongside a face over a stretch: the stretch's ends.
        {"alongside a face", 0.12, -0.5, 0.05, 0, 1, 0, 0.03, {{0.12, 0, 0.05}, {0.12, 0.1, 0.05}}, {0.02, 0.02}},
        {"alongside a face, beyond the limit", 0.12, -0.5, 0.05, 0, 1, 0, 0.01, {}, {}},
        // The end of the interval where the distance grows into it.
        {"an end nearest", 0.05, 0.05, 0.15, 0, 0, 1, 0.06, {{0.05, 0.05, 0.15}}, {0.05}},
    };
    for (const Case& c : cases) {
        const tag_t line = LineThrough(c.x, c.y, c.z, c.dx, c.dy, c.dz);
        const QG_INTERVAL_t interval = {{0, 1}};
        int n = 0;
        QG_BODY_curve_minimum_t* minima = nullptr;
        ASSERT_EQ(0, QG_BODY_find_curve_local_minima(block, line, interval, c.limit, &n, &minima)) << c.name;
        // Must stop the test on a mismatch, because the loop below indexes the expected lists by
        // the number returned.
        ASSERT_EQ(n, static_cast<int>(c.at.size())) << c.name;
        for (int i = 0; i < n; ++i) {
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(minima[i].position_on_curve[k], c.at[i][k], 1e-9) << c.name;
            EXPECT_NEAR(minima[i].distance, c.distances[i], 1e-9) << c.name;
            if (i > 0) {
                // Strictly increasing parameters: the minima come in order along the curve and
                // none is given twice.
                EXPECT_LT(minima[i - 1].t, minima[i].t) << c.name;
            }
        }
        // The array is allocated by the call and belongs to the caller.
        SM_free(minima);
        QG_ENTITY_delete(1, &line);
    }
    const tag_t line = LineThrough(0, 0, 0, 1, 0, 0);
    const QG_INTERVAL_t interval = {{0, 1}};
    int n = 0;
    EXPECT_EQ(CodeOf([&] { QG_BODY_find_curve_local_minima(block, line, interval, -1, &n, nullptr); }),
              QG_ERROR_bad_value);
    // A curve passed where the body belongs is refused by its class; the limit 0 is valid here, as
    // the first case above shows.
    EXPECT_EQ(CodeOf([&] { QG_BODY_find_curve_local_minima(line, line, interval, 0, &n, nullptr); }),
              QG_ERROR_wrong_class);
    const tag_t gone[2] = {block, line};
    QG_ENTITY_delete(2, gone);
}

}  // namespace kernel_reach_test
