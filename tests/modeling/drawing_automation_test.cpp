// Drawing through the automation layer: sketches with their members placed
// from the part's coordinates, fixed datum planes, and parts added as
// components, each made in the part the collection stands for whatever the
// work part is; positions off a sketch's plane, bad shapes and bad
// components are refused with nothing made.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/text.h"

using namespace Vemo;

namespace {

// Lets a unique_ptr own a text, so that one made for a single call is released by itself. The
// pointer from T(...).get() is good for the whole call it is written in, because the temporary
// lives to the end of that expression.
struct TextFree {
    void operator()(TEXT_s* t) const { TEXT_free(t); }
};
using Text = std::unique_ptr<TEXT_s, TextFree>;
Text T(const char* s) { return Text(TEXT_create(s)); }

class DrawingAutomation : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        const std::string dir = ::testing::TempDir();
        section = PART_create_part(dir + "drawing_section.prt", PART_UNITS_METRIC);
        assembly = PART_create_part(dir + "drawing_assembly.prt", PART_UNITS_METRIC);
        // The work part is the assembly while the sketches go into the section, so a call that
        // drew in the work part instead of the part it was given would be noticed.
        CONTEXT_set_work_part(assembly);
    }
    void TearDown() override { PART_close_all(); }
    // A sketch of the section part in the plane x = 100, its x axis along
    // the part's Y and its y axis along the part's Z.
    tag_t Sketch() {
        const double origin[3] = {100, 0, 0}, x[3] = {0, 1, 0}, y[3] = {0, 0, 1};
        tag_t sketch = NULL_TAG;
        EXPECT_EQ(XJA_SKETCH_COLLECTION_create_sketch(section, T("FB_100x10").get(), origin, x, y, &sketch), 0);
        return sketch;
    }
    PART_part* section = nullptr;
    PART_part* assembly = nullptr;
};

TEST_F(DrawingAutomation, MembersAreKeptInTheSketchsCoordinates) {
    tag_t sketch = Sketch();
    EXPECT_EQ(CONTEXT_ask_work_part(), assembly) << "the work part is given back";
    ASSERT_TRUE(SKETCH_is_sketch(sketch));
    EXPECT_EQ(PART_ask_part_of_object(sketch), section);
    EXPECT_EQ(OBJ_ask_name(sketch).str(), "FB_100x10");
    ASSERT_NE(SKETCH_ask_feature(sketch), nullptr) << "a sketch feature of its own";
    EXPECT_EQ(SKETCH_ask_sketch_of_feature(OM_ask_object_tag(SKETCH_ask_feature(sketch))), sketch);

    // On the plane x = 100 a sketch position is the part's (Y, Z). So a becomes (10, 0), b (10,
    // 100), the arc centre (5, 50), and at, the sketch origin, (0, 0).
    const double a[3] = {100, 10, 0}, b[3] = {100, 10, 100}, centre[3] = {100, 5, 50}, at[3] = {100, 0, 0};
    tag_t line = NULL_TAG, arc = NULL_TAG, point = NULL_TAG;
    ASSERT_EQ(XJA_SKETCH_create_line(reinterpret_cast<void*>(TAG_ask_pointer_of_tag(sketch)), a, b, &line), 0);
    ASSERT_EQ(XJA_SKETCH_create_arc(TAG_ask_pointer_of_tag(sketch), centre, 5, 0, M_PI, &arc), 0);
    ASSERT_EQ(XJA_SKETCH_create_point(TAG_ask_pointer_of_tag(sketch), at, &point), 0);
    // The members come back in the order they were drawn.
    EXPECT_EQ(SKETCH_ask_geometry(sketch), (std::vector<tag_t>{line, arc, point}));

    double s[3], e[3], c[3], r = 0, a0 = 0, a1 = 0, p[3];
    SKETCH_ask_line(line, s, e);
    EXPECT_NEAR(s[0], 10, 1e-12);
    EXPECT_NEAR(s[1], 0, 1e-12);
    EXPECT_NEAR(e[0], 10, 1e-12);
    EXPECT_NEAR(e[1], 100, 1e-12);
    SKETCH_ask_arc(arc, c, &r, &a0, &a1);
    EXPECT_NEAR(c[0], 5, 1e-12);
    EXPECT_NEAR(c[1], 50, 1e-12);
    // A radius and an angle within the sketch need no mapping, so they are compared exactly.
    EXPECT_EQ(r, 5);
    EXPECT_EQ(a1, M_PI);
    SKETCH_ask_point(point, p);
    EXPECT_NEAR(std::hypot(p[0], p[1]), 0, 1e-12);
    // And back into the part where they were given.
    double model[3];
    // Runs the mapping the other way: (10, 100) in the sketch must give b, (100, 10, 100), again.
    SKETCH_map_to_model(sketch, e, model);
    EXPECT_NEAR(model[0], b[0], 1e-12);
    EXPECT_NEAR(model[1], b[1], 1e-12);
    EXPECT_NEAR(model[2], b[2], 1e-12);
}

TEST_F(DrawingAutomation, RefusedDrawingsMakeNothing) {
    tag_t sketch = Sketch();
    void* s = TAG_ask_pointer_of_tag(sketch);
    const double on[3] = {100, 0, 0}, on2[3] = {100, 20, 20};
    const double off[3] = {100.02, 20, 20};  // beyond the distance tolerance of millimetre parts
    const double zero[3] = {0, 0, 0}, x[3] = {1, 0, 0};
    // Each entry makes one bad call that is handed a tag to fill. std::function is needed since
    // the lambdas capture the sketch and the points. Two entries pass an object of the wrong sort:
    // a part where a sketch belongs and a sketch where a part belongs.
    struct Case {
        const char* what;
        std::function<int(tag_t*)> call;
        int code;
    } cases[] = {
        {"a line end off the plane", [&](tag_t* t) { return XJA_SKETCH_create_line(s, on, off, t); },
         SKETCH_ERR_BAD_CURVE},
        {"an arc centre off the plane", [&](tag_t* t) { return XJA_SKETCH_create_arc(s, off, 5, 0, 1, t); },
         SKETCH_ERR_BAD_CURVE},
        {"an arc without radius", [&](tag_t* t) { return XJA_SKETCH_create_arc(s, on2, 0, 0, 1, t); },
         SKETCH_ERR_BAD_CURVE},
        {"an arc ending before it starts", [&](tag_t* t) { return XJA_SKETCH_create_arc(s, on2, 5, 1, 0, t); },
         SKETCH_ERR_BAD_CURVE},
        {"a point off the plane", [&](tag_t* t) { return XJA_SKETCH_create_point(s, off, t); }, SKETCH_ERR_BAD_CURVE},
        {"a line in a part", [&](tag_t* t) { return XJA_SKETCH_create_line(section, on, on2, t); },
         SKETCH_ERR_NOT_SKETCH},
        {"a sketch without x axis",
         [&](tag_t* t) { return XJA_SKETCH_COLLECTION_create_sketch(section, T("").get(), on, zero, x, t); },
         SKETCH_ERR_BAD_CURVE},
        {"a sketch of no part",
         [&](tag_t* t) { return XJA_SKETCH_COLLECTION_create_sketch(s, T("").get(), on, x, on2, t); },
         PART_ERR_INVALID_PART},
        {"a plane without normal",
         [&](tag_t* t) { return XJA_DATUM_COLLECTION_create_fixed_datum_plane(section, on, zero, t); },
         MODL_ERR_BAD_VECTOR},
    };
    for (const Case& c : cases) {
        // The count is taken afresh for each case. A refusal must leave the section with as many
        // objects as it had, the result tag still null and the work part as it was.
        const std::size_t before = OBJ_ask_objects_of_type(section, OBJ_TYPE_NONE).size();
        tag_t made = NULL_TAG;
        EXPECT_EQ(c.call(&made), c.code) << c.what;
        EXPECT_EQ(made, NULL_TAG) << c.what;
        EXPECT_EQ(OBJ_ask_objects_of_type(section, OBJ_TYPE_NONE).size(), before) << c.what;
        EXPECT_EQ(CONTEXT_ask_work_part(), assembly) << c.what;
    }
    // The sketch that the refused lines, arcs and points were aimed at has gained no member
    // either.
    EXPECT_TRUE(SKETCH_ask_geometry(sketch).empty());
}

TEST_F(DrawingAutomation, PlanesAndComponentsOfTheAssembly) {
    const double origin[3] = {0, 0, 700}, normal[3] = {0, 0, 2};
    tag_t plane = NULL_TAG;
    // The roles are swapped against SetUp: the work part is now the section and the plane is asked
    // for in the assembly, which must receive it.
    CONTEXT_set_work_part(section);
    ASSERT_EQ(XJA_DATUM_COLLECTION_create_fixed_datum_plane(assembly, origin, normal, &plane), 0);
    EXPECT_EQ(PART_ask_part_of_object(plane), assembly);
    EXPECT_EQ(CONTEXT_ask_work_part(), section);
    double m[9];
    ASSERT_TRUE(DPLANE_ask_matrix(plane, m));
    // The normal is the third row of the matrix, so m[8] is its z: the given length of 2 comes
    // down to 1.
    EXPECT_NEAR(m[8], 1, 1e-12) << "the normal unitised";

    const double base[3] = {5, 6, 7};
    tag_t occ = NULL_TAG;
    ASSERT_EQ(XJA_COMPONENT_ASSEMBLY_add_component(assembly, OM_ask_object_tag(section), T("").get(),
                                                   T("FB").get(), base, 3, &occ),
              0);
    ASSERT_TRUE(OCC_is_part_occurrence(occ)) << "the component as assembly commands pick it";
    EXPECT_EQ(OCC_ask_part_occ(occ), ASSY_ask_root_part_occ(assembly));
    EXPECT_EQ(OCC_ask_part_of_part_occ(occ), section);
    // The name and the layer are asked of the component, so the occurrence is first traded for it.
    tag_t component = OCC_ask_component(occ);
    EXPECT_EQ(ASSY_ask_component_instance_name(component).str(), "FB");
    EXPECT_EQ(ASSY_ask_component_layer(component), 3);
    double placement[16];
    OCC_ask_placement(occ, placement);
    // The placement is a 4 x 4 matrix stored row by row; the shift stands in the fourth column, at
    // 3, 7 and 11.
    EXPECT_EQ(placement[3], 5);
    EXPECT_EQ(placement[7], 6);
    EXPECT_EQ(placement[11], 7);

    // The arguments that are not on trial are good ones, so the code returned comes from the one
    // that is. An assembly added to itself would contain itself without end, and layer 0 lies
    // outside the accepted range.
    struct Case {
        const char* what;
        void* assembly;
        tag_t part;
        int layer;
        int code;
    } refused[] = {
        {"the assembly itself", assembly, OM_ask_object_tag(assembly), 1, ERROR_INVALID_ARGUMENT},
        {"a layer out of range", assembly, OM_ask_object_tag(section), 0, ERROR_INVALID_ARGUMENT},
        {"no part to add", assembly, plane, 1, PART_ERR_INVALID_PART},
        {"no assembly part", TAG_ask_pointer_of_tag(plane), OM_ask_object_tag(section), 1, PART_ERR_INVALID_PART},
    };
    for (const Case& c : refused) {
        tag_t made = NULL_TAG;
        EXPECT_EQ(XJA_COMPONENT_ASSEMBLY_add_component(c.assembly, c.part, T("").get(), T("").get(), base, c.layer,
                                                       &made),
                  c.code)
            << c.what;
        EXPECT_EQ(made, NULL_TAG) << c.what;
    }
    // The one component is the good one added above, so the refusals left nothing behind in the
    // assembly.
    EXPECT_EQ(ASSY_ask_components(assembly).size(), 1u);
}

}  // namespace
