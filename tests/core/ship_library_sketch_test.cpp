// Sketch extents and the chain order of section curves.
#include <gtest/gtest.h>

#include "../platefx/plate_fixtures.h"
#include "ship/no/ind/rules/ship_library_sketch.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/sketch.h"

namespace {

const double kPi = 3.14159265358979323846;

TEST(ShipLibrarySketch, DimensionsOfTheNonReferenceLinesAndArcs) {
    PART_close_all();
    PlateFx::NewPart("library_sketch_dims");
    double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    tag_t s = SKETCH_create(o, x, y);
    double minX, maxX, minY, maxY;
    EXPECT_EQ(SHIP_LIBRARY_get_sketch_dimensions(s, &minX, &maxX, &minY, &maxY), 3685058) << "an empty sketch";
    EXPECT_EQ(maxX - minX, 0.0) << "an empty sketch";
    double a[2] = {5, 2}, b[2] = {25, 2}, far[2] = {100, -80}, c[2] = {25, 12};
    SKETCH_add_line(s, a, b, false);
    SKETCH_add_line(s, a, far, true);              // reference: not measured
    SKETCH_add_arc(s, c, 10, -kPi / 2, 0, false);  // the whole circle: x 15..35, y 2..22
    SKETCH_add_spline(s, {0, 0, -40, 60, 0, 90}, false);  // ignored
    EXPECT_EQ(SHIP_LIBRARY_get_sketch_dimensions(s, &minX, &maxX, &minY, &maxY), 0);
    EXPECT_DOUBLE_EQ(minX, 5);  // the first line sets the extremes; the origin is not in them
    EXPECT_DOUBLE_EQ(maxX, 35);
    EXPECT_DOUBLE_EQ(minY, 2);
    EXPECT_DOUBLE_EQ(maxY, 22);
}

TEST(ShipLibrarySketch, OnlyUnhandledMembersAreReported) {
    PART_close_all();
    PlateFx::NewPart("library_sketch_splines");
    double o[3] = {10, 10, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    tag_t s = SKETCH_create(o, x, y);
    SKETCH_add_spline(s, {1, 1, 5, 7, 9, 2}, false);
    double pt[2] = {3, 4};
    SKETCH_add_point(s, pt, false);
    double minX = -1, maxX = -1, minY = -1, maxY = -1;
    EXPECT_EQ(SHIP_LIBRARY_get_sketch_dimensions(s, &minX, &maxX, &minY, &maxY), 3685058);
    EXPECT_EQ(minX, 0.0);
    EXPECT_EQ(maxX, 0.0);
    EXPECT_EQ(minY, 0.0);
    EXPECT_EQ(maxY, 0.0);
}

TEST(ShipLibrarySketch, SectionCurvesChainFromTheStartCurve) {
    PART_close_all();
    PlateFx::NewPart("library_sketch_sort");
    // A closed square: bottom, right, top, left; listed out of order.
    double p0[3] = {0, 0, 0}, p1[3] = {10, 0, 0}, p2[3] = {10, 10, 0}, p3[3] = {0, 10, 0};
    tag_t bottom = CURVE_create_line(p0, p1), right = CURVE_create_line(p1, p2);
    tag_t top = CURVE_create_line(p3, p2), left = CURVE_create_line(p3, p0);
    std::vector<tag_t> curves{top, left, bottom, right};
    SHIP_LIBRARY_sortSectionCurves(curves, bottom, right);
    EXPECT_EQ(curves, (std::vector<tag_t>{bottom, right, top, left}));
    curves = {top, left, bottom, right};
    SHIP_LIBRARY_sortSectionCurves(curves, bottom, left);
    EXPECT_EQ(curves, (std::vector<tag_t>{bottom, left, top, right}));
    std::vector<tag_t> none;
    SHIP_LIBRARY_sortSectionCurves(none, bottom, left);
    EXPECT_TRUE(none.empty());
}

}  // namespace
