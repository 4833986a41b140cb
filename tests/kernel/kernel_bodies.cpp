/*
 * Builds small bodies through the kernel's C interface and wraps its queries in values that tests
 * can compare directly. The makers hand the new body's tag to the caller, and the two that sweep a
 * profile delete its curves afterwards. List queries go through Take, which frees the host array,
 * so callers hold plain vectors. FaceFacing walks Faces and asks Normal about one face after
 * another until one matches, and CodeOf turns a raised kernel error into a number.
 */
#include "kernel_bodies.h"

#include <gtest/gtest.h>

#include "vemo/error.h"

namespace kt {

QG_AXIS2_sf_t Frame(double x, double y, double z) {
    QG_AXIS2_sf_t f = {{x, y, z}, {0, 0, 1}, {1, 0, 0}};
    return f;
}

tag_t MakeBox() {
    QG_AXIS2_sf_t f = Frame(0, 0, 0);
    tag_t b = NULL_TAG;
    QG_BODY_create_solid_block(2, 3, 4, &f, &b);
    return b;
}

tag_t MakeBoxWithHole() {
    const double corners[5][3] = {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}, {0, 0, 0}};
    std::vector<tag_t> curves;
    std::vector<QG_INTERVAL_t> intervals;
    for (int i = 0; i < 4; ++i) {
        double d[3] = {corners[i + 1][0] - corners[i][0], corners[i + 1][1] - corners[i][1], 0};
        double len = std::sqrt(d[0] * d[0] + d[1] * d[1]);
        tag_t line;
        QG_LINE_create(corners[i], d, &line);
        curves.push_back(line);
        // The interval ends at len although d is not scaled to unit length, so the line's
        // parameter has to measure distance: the first edge has d = (4, 0, 0) and runs from 0 to
        // 4.
        intervals.push_back({{0, len}});
    }
    QG_AXIS2_sf_t c = Frame(2, 1, 0);
    tag_t circle;
    QG_CIRCLE_create(&c, 0.5, &circle);
    curves.push_back(circle);
    intervals.push_back({{0, 2 * M_PI}});
    const double path[3] = {0, 0, 1};
    tag_t body = NULL_TAG;
    QG_BODY_create_prism(static_cast<int>(curves.size()), curves.data(), intervals.data(), path, &body);
    QG_ENTITY_delete(static_cast<int>(curves.size()), curves.data());
    return body;
}

tag_t MakeCylinder(double x) {
    QG_AXIS2_sf_t f = Frame(x, 0, 0);
    tag_t b = NULL_TAG;
    QG_BODY_create_solid_cyl(1, 2, &f, &b);
    return b;
}

tag_t MakeCyl() { return MakeCylinder(); }

tag_t MakeBentSheet() {
    tag_t l1, arc, l2;
    const double p1[3] = {-2, 0, 0}, d1[3] = {1, 0, 0};
    QG_LINE_create(p1, d1, &l1);
    // With the axis along -y and the reference direction along -z, angle 0 is (0, 0, 0) and a
    // quarter turn ends at (1, 0, 1), so the arc meets both lines.
    QG_AXIS2_sf_t c = {{0, 0, 1}, {0, -1, 0}, {0, 0, -1}};
    QG_CIRCLE_create(&c, 1, &arc);
    const double p2[3] = {1, 0, 1}, d2[3] = {0, 0, 1};
    QG_LINE_create(p2, d2, &l2);
    tag_t curves[3] = {l1, arc, l2};
    QG_INTERVAL_t intervals[3] = {{{0, 2}}, {{0, M_PI / 2}}, {{0, 2}}};
    const double path[3] = {0, 2, 0};
    tag_t body = NULL_TAG;
    QG_BODY_create_prism(3, curves, intervals, path, &body);
    QG_ENTITY_delete(3, curves);
    return body;
}

std::vector<tag_t> Take(int n, tag_t* a) {
    std::vector<tag_t> v(a, a + n);
    SM_free(a);
    return v;
}

std::vector<tag_t> Faces(tag_t body) {
    int n;
    tag_t* a;
    QG_BODY_ask_faces(body, &n, &a);
    return Take(n, a);
}

std::vector<tag_t> Edges(tag_t body) {
    int n;
    tag_t* a;
    QG_BODY_ask_edges(body, &n, &a);
    return Take(n, a);
}

std::vector<tag_t> Vertices(tag_t body) {
    int n;
    tag_t* a;
    QG_BODY_ask_vertices(body, &n, &a);
    return Take(n, a);
}

int ClassOf(tag_t entity) {
    int c = 0;
    QG_ENTITY_ask_class(entity, &c);
    return c;
}

bool Alive(tag_t entity) {
    logical is = false;
    QG_ENTITY_is(entity, &is);
    return is;
}

void Normal(tag_t face, double n[3]) {
    tag_t surf;
    logical same;
    QG_FACE_ask_oriented_surf(face, &surf, &same);
    QG_UVBOX_t box;
    QG_FACE_find_uvbox(face, &box);
    double p[3];
    QG_SURF_eval_with_normal(surf, 0.5 * (box.param[0] + box.param[2]), 0.5 * (box.param[1] + box.param[3]), 0, 0,
                             false, p, n);
    // The surface's normal can run against the face's, so it is turned round here to point out of
    // the body.
    if (!same)
        for (int i = 0; i < 3; ++i) n[i] = -n[i];
}

tag_t FaceFacing(tag_t body, double x, double y, double z) {
    for (tag_t f : Faces(body)) {
        double n[3];
        Normal(f, n);
        // The direction must have unit length. With (0, 0, 2) a normal tilted 60 degrees from z
        // would already give 1 and match.
        if (n[0] * x + n[1] * y + n[2] * z > 1 - 1e-9) return f;
    }
    return NULL_TAG;
}

int CodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Vemo::Error::Exception& e) {
        // Only kernel errors are caught. One without a text fails the running test, but its code
        // is still returned.
        EXPECT_FALSE(e.askText().empty());
        return e.askCode();
    }
    return 0;
}

}  // namespace kt
