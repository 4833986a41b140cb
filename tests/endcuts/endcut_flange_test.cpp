// Flange trim tools and b-surface sheets on a flat bar 200 x 12 x 1000 built
// in code (kernel metres).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../kernel/kernel_bodies.h"
#include "plate_fixtures.h"
#include "../kernel/kernel_ops_fixtures.h"
#include "ship/no/ind/endcuts/Ship_EndCutAttr.h"
#include "ship/no/ind/endcuts/Ship_EndCutUtils.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/sm.h"

namespace endcut_flange_test {

using namespace kt;

int Count(int (*query)(int*, tag_t**)) {
    int n = 0;
    query(&n, nullptr);
    return n;
}

// A cutting plane that leaves nothing of the profile in front of it makes
// no tools and leaves nothing behind.
TEST(EndCutFlangeTrim, APlaneBeyondTheEndMakesNoTools) {
    tag_t bar = Block(-0.1, -0.006, 0, 0.1, 0.006, 1);
    tag_t molding = FaceFacing(bar, 0, -1, 0), opposing = FaceFacing(bar, 0, 1, 0);
    const int bodies = Count(QG_SESSION_ask_bodies), geoms = Count(QG_SESSION_ask_geoms);
    tag_t tools[2] = {NULL_TAG, NULL_TAG};
    SHIP_ENDCUT_UTILS_flange_trim_data_t in{molding, opposing, {0, 0, 2}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, 0.048, 30,
                                            0, tools};
    SHIP_ENDCUT_UTILS_create_flange_trim_tools(&in);
    EXPECT_EQ(tools[0], NULL_TAG);
    EXPECT_EQ(tools[1], NULL_TAG);
    EXPECT_EQ(Count(QG_SESSION_ask_bodies), bodies);
    EXPECT_EQ(Count(QG_SESSION_ask_geoms), geoms);
    EXPECT_NEAR(Volume(bar), 0.2 * 0.012, 1e-12);
    QG_ENTITY_delete(1, &bar);
}

TEST(EndCutFlangeTrim, ASheetBecomesABSurfaceSheetFacingLikeItsReference) {
    const double at[3] = {0.05, 0.006, 0.5};
    for (bool facingAway : {false, true}) {
        tag_t bar = Block(-0.1, -0.006, 0, 0.1, 0.006, 1);
        tag_t opposing = FaceFacing(bar, 0, 1, 0), molding = FaceFacing(bar, 0, -1, 0);
        tag_t sheet = NULL_TAG;
        QG_FACE_make_sheet_body(1, &opposing, &sheet);
        tag_t result = SHIP_ENDCUT_UTILS_make_bsurface_sheet(sheet, facingAway ? molding : opposing, at);
        ASSERT_NE(result, NULL_TAG);
        EXPECT_NE(result, sheet);
        EXPECT_FALSE(Alive(sheet));
        std::vector<tag_t> faces = Faces(result);
        ASSERT_EQ(faces.size(), 1u);
        tag_t surf;
        QG_FACE_ask_surf(faces[0], &surf);
        EXPECT_EQ(ClassOf(surf), QG_CLASS_bsurf);
        EXPECT_NEAR(Area(result), 0.2 * 1.0, 1e-9);
        double n[3];
        Normal(faces[0], n);
        EXPECT_NEAR(n[1], facingAway ? -1 : 1, 1e-9) << facingAway;
        tag_t all[2] = {bar, result};
        QG_ENTITY_delete(2, all);
    }
}

// Sections swept 1000 along y with a web 12 thick (x -6..6) and 200 high
// (z); the T-section has a flange 100 wide and 12 thick on top. With the
// flange line 40 from the end the trim tools are the two halves of the
// flange beyond it, one on each side of the web, cut along the web's faces
// carried on; a flat bar has nothing beside its web and gets none.
TEST(EndCutFlangeTrim, TheToolsAreTheFlangeBeyondTheLineOnEachSideOfTheWeb) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> section;
        bool tools;
    };
    const Case cases[] = {
        {"T-section", {{-6, 0}, {6, 0}, {6, 200}, {50, 200}, {50, 212}, {-50, 212}, {-50, 200}, {-6, 200}}, true},
        {"flat bar", {{-6, 0}, {6, 0}, {6, 200}, {-6, 200}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tag_t profile = PlateFx::PolygonPrism(c.section, 1000);
        // The web's own faces: the large ones facing across it.
        tag_t molding = NULL_TAG, opposing = NULL_TAG;
        for (tag_t f : Faces(profile)) {
            double normal[3];
            Normal(f, normal);
            if (Area(f) < 0.15) continue;
            if (normal[0] < -0.999) molding = f;
            if (normal[0] > 0.999) opposing = f;
        }
        ASSERT_TRUE(molding && opposing);
        tag_t tools[2] = {NULL_TAG, NULL_TAG};
        SHIP_ENDCUT_UTILS_flange_trim_data_t in{molding, opposing, {0, 0.96, 0.2}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0},
                                                0.048, 30, 0, tools};
        SHIP_ENDCUT_UTILS_create_flange_trim_tools(&in);
        EXPECT_NEAR(Volume(profile), c.tools ? 0.2 * 0.012 * 1 + 0.1 * 0.012 * 1 : 0.2 * 0.012, 1e-9);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            if (!c.tools) {
                EXPECT_EQ(tools[i], NULL_TAG);
                continue;
            }
            ASSERT_NE(tools[i], NULL_TAG);
            // Half the flange beside the web over the last 40 (and the grown
            // copy's skin).
            EXPECT_NEAR(Volume(tools[i]), 0.044 * 0.012 * 0.04, 1e-6);
            const std::vector<double> box = Box(tools[i]);
            EXPECT_NEAR(box[1], 0.96, 1e-4);  // from the flange line on
            EXPECT_GT(i == 0 ? -box[0] : box[3], 0.049);  // the side of the web
            for (tag_t f : Faces(tools[i])) EXPECT_EQ(SHIP_ENDCUT_ATTR_ask_tool_label(f), 30);
            QG_ENTITY_delete(1, &tools[i]);
        }
        QG_ENTITY_delete(1, &profile);
    }
}

// An offset the kernel cannot make at all is refused with the kernel's
// code, not handed on to be healed.
}  // namespace endcut_flange_test
