// Four-point surfaces: the planar quadrilateral and the bilinear patch
// through their corners, refused corners, and the builder that programs
// reach through the automation layer (create, set the corners, commit,
// edit, destroy).
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "../part/error_code.h"
#include "vemo/builder.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/four_point_surface.h"
#include "vemo/jam.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

// Makes sheet bodies from four corner points and checks their surface, their vertices and the
// refused inputs, both by calling FPS_create and through the automation layer. On the second path
// a test opens a builder for a new or an existing feature, sets corners, commits and then destroys
// the builder, in that order. Call raises the code an automation member returns, so CodeOf reads
// failures in the same way on both paths. Positions are given in millimetres, while the kernel
// holds metres.
class FourPointSurface : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        m_part = PART_create_part((::testing::TempDir() + "four_point.prt").c_str(), PART_UNITS_METRIC);
        m_cm = PART_ask_cm_part_of_part_p(m_part);
    }
    void TearDown() override { PART_close_all(); }
    // The parameter is a pointer to rows of three, so the compiler does not check their number;
    // the caller must supply four.
    std::vector<tag_t> Points(const double (*at)[3]) {
        std::vector<tag_t> p;
        for (int i = 0; i < 4; ++i) p.push_back(POINT_create(at[i]));
        return p;
    }
    // The body's vertices in millimetres, sorted.
    static std::set<std::vector<long>> Corners(tag_t body) {
        int n = 0;
        tag_t* vertices = nullptr;
        QG_BODY_ask_vertices(body, &n, &vertices);
        std::set<std::vector<long>> out;
        for (int i = 0; i < n; ++i) {
            tag_t point = 0;
            double q[3];
            QG_VERTEX_ask_point(vertices[i], &point);
            QG_POINT_ask(point, q);
            // Rounding to whole millimetres removes numerical noise, so 0.05 becomes exactly 50
            // and the sets can be compared for equality. The set also makes the order of the
            // vertices irrelevant.
            out.insert({std::lround(q[0] * 1000), std::lround(q[1] * 1000), std::lround(q[2] * 1000)});
        }
        // The kernel allocates the array, and the caller has to free it.
        SM_free(vertices);
        return out;
    }
    static int SurfaceClass(tag_t body) {
        int n = 0, cls = 0;
        tag_t* faces = nullptr;
        QG_BODY_ask_faces(body, &n, &faces);
        tag_t surf = 0;
        if (n == 1) QG_FACE_ask_surf(faces[0], &surf);
        SM_free(faces);
        QG_ENTITY_ask_class(surf, &cls);
        // A body without exactly one face returns its negated face count, such as -2 for two
        // faces, so the failure message shows what went wrong.
        return n == 1 ? cls : -n;
    }
    // Runs an automation member unjournalled, raising its code.
    static void Call(const char* cls, int type, const char* member, JAM::Call& call) {
        if (int code = JAM::CallMember(cls, type, member, call, false)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    }
    tag_t Builder(tag_t feature) {
        JAM::ProgramCall create(OM_ask_object_tag(m_part));
        create.AddTag(feature);
        Call("Features.BodyCollection", 0, "CreateFourPointSurfaceBuilder", create);
        // Slot 0 holds the feature passed in, so the builder comes back in slot 1. Members called
        // without arguments return their result in slot 0.
        return *create.Out<tag_t>(1);
    }
    void SetPoints(tag_t builder, const std::vector<tag_t>& points) {
        const char* names[4] = {"Point1", "Point2", "Point3", "Point4"};
        for (int i = 0; i < 4; ++i) {
            JAM::ProgramCall set(builder);
            set.AddTag(points[i]);
            // The second argument tells the kind of access: 0 calls a method, 1 reads a property
            // and 2 sets it.
            Call("Features.FourPointSurfaceBuilder", 2, names[i], set);
        }
    }
    tag_t Commit(tag_t builder) {
        JAM::ProgramCall commit(builder);
        Call("Features.FourPointSurfaceBuilder", 0, "Commit", commit);
        return *commit.Out<tag_t>(0);
    }
    void Destroy(tag_t builder) {
        JAM::ProgramCall destroy(builder);
        Call("Builder", 0, "Destroy", destroy);
    }
    PART_part* m_part = nullptr;
    CM_part* m_cm = nullptr;
};

TEST_F(FourPointSurface, PlanarCornersGiveTheQuadrilateralAndOthersTheBilinearPatch) {
    const double square[4][3] = {{0, 0, 0}, {100, 0, 0}, {100, 50, 0}, {0, 50, 0}};
    // Three of the corners stay at z = 0 and the third is lifted by 20, so no plane holds all
    // four.
    const double twisted[4][3] = {{0, 0, 0}, {100, 0, 0}, {100, 50, 20}, {0, 50, 0}};
    struct Case {
        const char* what;
        const double (*at)[3];
        int surface;
    } cases[] = {{"four corners in a plane", square, QG_CLASS_plane}, {"one corner lifted", twisted, QG_CLASS_bsurf}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<tag_t> p = Points(c.at);
        FEATURE_RECORD* r = FPS_create(m_cm, p.data());
        tag_t body = FREC_ask_kernel_body(r);
        EXPECT_EQ(SurfaceClass(body), c.surface);
        std::set<std::vector<long>> expected;
        for (int i = 0; i < 4; ++i)
            expected.insert({std::lround(c.at[i][0]), std::lround(c.at[i][1]), std::lround(c.at[i][2])});
        EXPECT_EQ(Corners(body), expected) << "the sheet's vertices are the corners (metres in the kernel)";
        tag_t back[4];
        FPS_ask_points(r, back);
        // The tags themselves are compared, in order, so the feature must refer to the points it
        // was given and not to copies at the same places.
        EXPECT_EQ(std::vector<tag_t>(back, back + 4), p);
        EXPECT_EQ(FREC_ask_name(r).str(), "Four Point Surface");
    }
}

TEST_F(FourPointSurface, CornersThatMakeNoSurfaceAreRefusedAndNothingIsMade) {
    const double a[3] = {0, 0, 0}, b[3] = {100, 0, 0}, c[3] = {100, 50, 0}, d[3] = {200, 0, 0};
    tag_t pa = POINT_create(a), pb = POINT_create(b), pc = POINT_create(c), pd = POINT_create(d);
    // The second row makes a new point at the place of the first, so it is refused for its
    // position although its tag differs. In the third row x runs 0, 100, 200 on one line, and the
    // fourth corner off that line does not help.
    struct Case {
        const char* what;
        std::vector<tag_t> points;
    } cases[] = {
        {"a corner that is no point", {pa, pb, pc, NULL_TAG}},
        {"two corners at one place", {pa, pb, pc, POINT_create(a)}},
        {"three corners in one line", {pa, pb, pd, pc}},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(CodeOf([&] { FPS_create(m_cm, k.points.data()); }), FPS_ERR_BAD_POINTS) << k.what;
        // The part starts without features, so an empty list shows that the refused call left no
        // record.
        EXPECT_TRUE(FREC_ask_all_frecs_of_part(m_cm).empty()) << k.what;
    }
}

TEST_F(FourPointSurface, TheBuilderCreatesAndEditsThroughTheAutomationLayer) {
    const double square[4][3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    std::vector<tag_t> p = Points(square);
    tag_t builder = Builder(NULL_TAG);
    SetPoints(builder, p);
    tag_t made = Commit(builder);
    Destroy(builder);
    // The feature outlives its builder, which has already been destroyed.
    FEATURE_RECORD* r = FREC_ask_frec_of_object(made);
    ASSERT_TRUE(FPS_is_four_point_surface(r));
    EXPECT_EQ(Corners(FREC_ask_kernel_body(r)).count({10, 10, 0}), 1u);

    // Editing: the builder of the feature starts from its corners.
    builder = Builder(made);
    JAM::ProgramCall get(builder);
    Call("Features.FourPointSurfaceBuilder", 1, "Point3", get);
    EXPECT_EQ(*get.Out<tag_t>(0), p[2]);
    const double far[3] = {20, 20, 5};
    JAM::ProgramCall set(builder);
    set.AddTag(POINT_create(far));
    // Only this corner is set; the other three are those the builder took from the feature.
    Call("Features.FourPointSurfaceBuilder", 2, "Point3", set);
    // An edit returns the tag of the same feature instead of making a second one.
    EXPECT_EQ(Commit(builder), made);
    Destroy(builder);
    EXPECT_EQ(Corners(FREC_ask_kernel_body(r)).count({20, 20, 5}), 1u) << "rebuilt through the new corner";

    // A commit without every corner fails and leaves nothing behind.
    std::size_t records = FREC_ask_all_frecs_of_part(m_cm).size();
    builder = Builder(NULL_TAG);
    EXPECT_EQ(CodeOf([&] { Commit(builder); }), FPS_ERR_BAD_POINTS);
    // The failed commit does not end the builder, so it is still destroyed here.
    Destroy(builder);
    EXPECT_EQ(FREC_ask_all_frecs_of_part(m_cm).size(), records);
    // Only four-point surfaces of the part can be edited.
    EXPECT_EQ(CodeOf([&] { Builder(OM_ask_object_tag(m_part)); }), FPS_ERR_NOT_SURFACE);
}

}  // namespace
