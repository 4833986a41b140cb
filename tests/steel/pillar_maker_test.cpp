// The pillar maker on square sections in a coordinate system: where the
// caps and the main piece lie along the axis, what the kernel bodies
// measure, and that a run that fails leaves no kernel entity behind.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include "ship/no/ind/steel/Ship_PillarMaker.h"
#include "vemo/csys.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/kernel.h"
#include "vemo/kernel_types.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"

using namespace Vemo;
using Vemo::Ship::PillarMaker;

// Checks the pillar maker from its inputs to measured kernel bodies. The fixture opens a new part
// for each test and supplies sketch sections, expressions and coordinate systems. The tests hand
// these to a maker, let it calculate or build, and compare type, volume or area and box with
// values worked out by hand. Two tests also count kernel entities before the maker exists and
// after it is destroyed, so the inputs must be made before the first count. The rotation test
// calls a static method and needs neither part nor fixture.
static_assert(!std::is_copy_constructible<PillarMaker>::value, "a maker owns kernel entities: no copies");
static_assert(!std::is_copy_assignable<PillarMaker>::value, "a maker owns kernel entities: no assignment");

namespace {

const double pillarFx_mm3 = 1e-9;  // cubic millimetres in the kernel's cubic metres

struct PillarMakerMeasure {
    int type = 0;
    double amount = 0.0;  // volume (mm^3) of a solid, area (mm^2) of a sheet
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};  // box, mm
};

// The type is read first because it decides the unit of the amount: cubic metres for a solid,
// square metres for a sheet.
PillarMakerMeasure pillarFx_Measure(tag_t body) {
    PillarMakerMeasure m;
    QG_BODY_ask_type(body, &m.type);
    double amount = 0.0, mass = 0.0, cog[3];
    QG_TOPOL_eval_mass_props(1, &body, 1.0, nullptr, &amount, &mass, cog, nullptr, nullptr);
    // A 100 x 100 x 2500 solid comes back as 0.025 cubic metres, and 0.025 / 1e-9 gives 25,000,000
    // mm^3. A sheet is divided by 1e-6, the square millimetre in square metres.
    m.amount = amount / (m.type == QG_BODY_type_solid ? pillarFx_mm3 : 1e-6);
    QG_BOX_t box{};
    QG_TOPOL_find_box(body, &box);
    // The box holds its three minima first and its three maxima after them, in metres.
    for (int i = 0; i < 3; ++i) m.lo[i] = box.coord[i] * 1000.0, m.hi[i] = box.coord[3 + i] * 1000.0;
    return m;
}

// Every body and free geometry the kernel holds.
int pillarFx_KernelCount() {
    // Bodies and geometries go into one sum, so a construction curve left behind shows up just as
    // a body does.
    int bodies = 0, geoms = 0;
    QG_SESSION_ask_bodies(&bodies, nullptr);
    QG_SESSION_ask_geoms(&geoms, nullptr);
    return bodies + geoms;
}

class PillarMakerFixture : public ::testing::Test {
protected:
    // Parts left open by an earlier test are closed first, and the test's own name goes into the
    // file name so that tests do not share a part.
    void SetUp() override {
        PART_close_all();
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_partObj = PART_create_part(::testing::TempDir() + "pillar_maker_" + name + ".prt", PART_UNITS_METRIC);
        m_part = OM_ask_object_tag(m_partObj);
        m_cm = PART_ask_cm_part_of_part_p(m_partObj);
    }
    void TearDown() override { PART_close_all(); }

    // A sketch feature of a rectangle [x0, x1] x [y0, y1] in its own frame,
    // with extra members when asked.
    tag_t Section(double x0, double y0, double x1, double y1, bool withPointAndReference = false) {
        // The sketch lies in the global xy plane at the origin; moving the section onto the
        // pillar's axis is left to the maker.
        const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
        tag_t sketch = SKETCH_create(o, x, y);
        // The corners run round the rectangle, and the modulo in the loop joins the fourth back to
        // the first, so the outline is closed.
        const double c[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (int i = 0; i < 4; ++i) {
            SKETCH_add_line(sketch, c[i], c[(i + 1) % 4], false);
            // The extra members go in after the second side, between real outline curves, so a
            // maker that merely ignored leading or trailing members would still trip over them.
            // The last argument of true marks the line as a reference.
            if (withPointAndReference && i == 1) {
                const double p[2] = {x0, y0}, r0[2] = {x0, y0}, r1[2] = {x1, y1};
                SKETCH_add_point(sketch, p, false);
                SKETCH_add_line(sketch, r0, r1, true);
            }
        }
        SKETCH_create_feature(m_cm, sketch);
        // The maker's stocks are given as tags of sketch features, not of the sketches themselves.
        return OM_ask_object_tag(SKETCH_ask_feature(sketch));
    }
    // Centred on the sketch origin, so a piece made from it reaches side / 2 to either side of the
    // pillar's axis.
    tag_t Square(double side) { return Section(-side / 2, -side / 2, side / 2, side / 2); }

    EXP_expression* Value(double v) {
        // The counter keeps names distinct within the part, since one test makes many expressions.
        // Angles come through here as well, as a plain number of degrees.
        const std::string name = "pillarMaker_" + std::to_string(++m_expressions);
        return EXP_create_exp(m_part, name.c_str(), std::to_string(v).c_str(), "mm");
    }

    tag_t Csys(double ox, double oy, double oz) {
        const double o[3] = {ox, oy, oz}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
        return CSYS_create(o, x, y);
    }

    PART_part* m_partObj = nullptr;
    tag_t m_part = NULL_TAG;
    CM_part* m_cm = nullptr;
    int m_expressions = 0;
};

struct PillarMakerCase {
    const char* what;
    // 0 makes no caps, 1 gives each end a cap from its own stock, and 2 uses the start cap's stock
    // and thickness at both ends.
    int caps;
    double startOffset, endOffset;    // along the system's z
    double startCap, endCap;          // thicknesses
    // Measured from the origin that Calculate returns, which sits at the start offset, and signed
    // along the system's z. A pillar from 100 to 2600 therefore has positions 0 to 2500, while the
    // boxes below keep the absolute 100 to 2600.
    double positions[4];              // path start, main start, main end, path end
    std::vector<PillarMakerMeasure> bodies;  // type, amount, box
};

// The half width is that of the widest piece in the body, because a united body has a single box
// round main piece and caps.
PillarMakerMeasure pillarFx_Solid(double volume, double z0, double z1, double half) {
    PillarMakerMeasure m;
    m.type = QG_BODY_type_solid;
    m.amount = volume;
    m.lo[0] = m.lo[1] = -half, m.hi[0] = m.hi[1] = half;
    m.lo[2] = z0, m.hi[2] = z1;
    return m;
}
// A sheet has no height, so both z limits are the same, and the amount is an area.
PillarMakerMeasure pillarFx_Sheet(double area, double z, double half) {
    PillarMakerMeasure m = pillarFx_Solid(area, z, z, half);
    m.type = QG_BODY_type_sheet;
    return m;
}

TEST_F(PillarMakerFixture, PiecesAlongTheAxisAndTheBodiesTheyMake) {
    // Main section 100 x 100, caps 200 x 200 (the start cap) and 300 x 300
    // (the end cap), so that each piece shows in the volume and the box.
    const double a = 100 * 100, b = 200 * 200, c = 300 * 300;
    // Positive thicknesses cut into the length: 20 and 30 on 3000 leave 2950 of main piece, so the
    // volume is 40,000 * 20 + 10,000 * 2950 + 90,000 * 30 = 33,000,000. Negative ones add outside
    // it: an end cap of -30 puts the path's end at 3030 and leaves the main piece 2980. The
    // symmetric case gives an end cap of 50 that must not count, so the main piece is 3000 - 2 *
    // 20 = 2960.
    const PillarMakerCase cases[] = {
        {"no caps, csys 100 to 2600", 0, 100, 2600, 0, 0, {0, 0, 2500, 2500},
         {pillarFx_Solid(a * 2500, 100, 2600, 50)}},
        {"two-sided 20 and 30 on 3000, united", 1, 0, 3000, 20, 30, {0, 20, 2970, 3000},
         {pillarFx_Solid(b * 20 + a * 2950 + c * 30, 0, 3000, 150)}},
        {"end cap -30 lies beyond the end", 1, 0, 3000, 20, -30, {0, 20, 3000, 3030},
         {pillarFx_Solid(b * 20 + a * 2980 + c * 30, 0, 3030, 150)}},
        {"start cap -20 lies before the start", 1, 0, 3000, -20, 30, {-20, 0, 2970, 3000},
         {pillarFx_Solid(b * 20 + a * 2970 + c * 30, -20, 3000, 150)}},
        {"symmetric: start cap for both ends", 2, 0, 3000, 20, 50, {0, 20, 2980, 3000},
         {pillarFx_Solid(b * 40 + a * 2960, 0, 3000, 100)}},
        {"end behind the start reverses", 1, 0, -3000, 20, 30, {0, -20, -2970, -3000},
         {pillarFx_Solid(b * 20 + a * 2950 + c * 30, -3000, 0, 150)}},
        {"cap of 0: three bodies, no union", 1, 0, 3000, 0, 30, {0, 0, 2970, 3000},
         {pillarFx_Sheet(b, 0, 100), pillarFx_Solid(a * 2970, 0, 2970, 50), pillarFx_Solid(c * 30, 2970, 3000, 150)}},
        {"start and end coincide: a copied sheet", 0, 500, 500, 0, 0, {0, 0, 0, 0},
         {pillarFx_Sheet(a, 500, 50)}},
    };
    // The system and sections serve all the cases and exist before the first count, so whatever
    // they hold in the kernel is not mistaken for something the maker left.
    const tag_t csys = Csys(0, 0, 0), main = Square(100), startCap = Square(200), endCap = Square(300);
    for (const PillarMakerCase& k : cases) {
        SCOPED_TRACE(k.what);
        EXP_expression* values[5] = {Value(0), Value(k.startOffset), Value(k.endOffset), Value(k.startCap),
                                     Value(k.endCap)};
        const int before = pillarFx_KernelCount();
        // Declared outside the maker's scope because the bodies handed out must outlive the maker;
        // they are measured after it is gone.
        std::vector<tag_t> bodies;
        {
            PillarMaker maker;
            maker.SetPlacementMethod(JA_PILLAR_BUILDER_CreationMethod_SpecifyCsys);
            maker.SetCoordSystem(csys);
            maker.SetMainStock(main);
            // Cap stocks are given in every case: without caps they are
            // not read, symmetric caps read only the start cap's.
            maker.SetStartCapStock(startCap);
            maker.SetEndCapStock(endCap);
            maker.SetSupportCapOptions(k.caps);
            maker.SetAngularDim(values[0]);
            maker.SetStartOffset(values[1]);
            maker.SetEndOffset(values[2]);
            maker.SetStartCapThickness(values[3]);
            maker.SetEndCapThickness(values[4]);
            maker.SetDistanceTolerance(0.0254);

            Math::Point3 o;
            Math::Vector3 x, y, z;
            double p[4];
            // Calculate gives the numbers without making the bodies. It is not a required first
            // step: the next two tests go straight to CreateQgBody.
            maker.Calculate(o, x, y, z, p[0], p[1], p[2], p[3]);
            EXPECT_NEAR(o.z, k.startOffset, 1e-9);
            for (int i = 0; i < 4; ++i) EXPECT_NEAR(p[i], k.positions[i], 1e-9) << "position " << i;

            maker.CreateQgBody(bodies);
        }
        // The loop indexes both lists together, so a differing count has to stop the test here.
        // The order counts too: start cap, main piece, end cap.
        ASSERT_EQ(bodies.size(), k.bodies.size());
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            SCOPED_TRACE("body " + std::to_string(i));
            const PillarMakerMeasure m = pillarFx_Measure(bodies[i]);
            const PillarMakerMeasure& e = k.bodies[i];
            EXPECT_EQ(m.type, e.type);
            // The margin is relative, 33 mm^3 on a volume of 33,000,000, since the amounts differ
            // widely between sheets and solids.
            EXPECT_NEAR(m.amount, e.amount, e.amount * 1e-6);
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(m.lo[j], e.lo[j], 1e-3) << "axis " << j;
                EXPECT_NEAR(m.hi[j], e.hi[j], 1e-3) << "axis " << j;
            }
        }
        // The maker released its work state: only the handed-out bodies are new.
        EXPECT_EQ(pillarFx_KernelCount(), before + static_cast<int>(bodies.size()));
        // The bodies belong to the caller once handed out, so each case deletes its own.
        QG_ENTITY_delete(static_cast<int>(bodies.size()), bodies.data());
    }
}

TEST_F(PillarMakerFixture, SectionIsTurnedOntoTheAxisAndSkipsPointsAndReferences) {
    // An off-centre section 100 x 60 with a point and a reference line among
    // its members, on a system at (1000, 2000, 300) turned 30 degrees: the
    // sketch's y follows the pillar's y, its x runs along the pillar's -x.
    const double o[3] = {1000, 2000, 300}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    struct Case {
        const char* what;
        double angle;
        // Limits in x and y only; the turn about z leaves the height alone, so both cases share
        // the z checks at the end.
        double lo[2], hi[2];
    };
    // The expected corners need radians, while the maker is given the same angle as 30 degrees.
    const double s = std::sin(M_PI / 6), c = std::cos(M_PI / 6);
    // Square to the system, the section's x of 0 to 100 becomes 1000 down to 900. Turned, corner
    // (-100, 60) gives the lowest x, 1000 - 86.6 - 30 = 883.4, and corner (-100, 0) the lowest y,
    // 2000 - 50 = 1950.
    const Case cases[] = {
        {"square to the system", 0, {900, 2000}, {1000, 2060}},
        // Turned by 30 degrees about z: the corners (0,0), (-100,0), (0,60),
        // (-100,60) of the pillar's plane.
        {"turned 30 degrees", 30, {1000 - 100 * c - 60 * s, 2000 - 100 * s}, {1000, 2000 + 60 * c}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<tag_t> bodies;
        PillarMaker maker;
        maker.SetPlacementMethod(JA_PILLAR_BUILDER_CreationMethod_SpecifyCsys);
        maker.SetCoordSystem(CSYS_create(o, x, y));
        maker.SetMainStock(Section(0, 0, 100, 60, true));
        maker.SetAngularDim(Value(k.angle));
        // No start offset and no cap options are set: the pillar then starts at the system's
        // origin, z 300, and has no caps.
        maker.SetEndOffset(Value(1000));
        maker.SetDistanceTolerance(0.0254);
        maker.CreateQgBody(bodies);
        ASSERT_EQ(bodies.size(), 1u);
        const PillarMakerMeasure m = pillarFx_Measure(bodies[0]);
        EXPECT_EQ(m.type, QG_BODY_type_solid);
        // The plain 100 x 60 area times the length: the point and the reference line have added
        // nothing to the profile.
        EXPECT_NEAR(m.amount, 100.0 * 60 * 1000, 1e-2);
        for (int j = 0; j < 2; ++j) {
            EXPECT_NEAR(m.lo[j], k.lo[j], 1e-3) << "axis " << j;
            EXPECT_NEAR(m.hi[j], k.hi[j], 1e-3) << "axis " << j;
        }
        EXPECT_NEAR(m.lo[2], 300, 1e-3);
        EXPECT_NEAR(m.hi[2], 1300, 1e-3);
        QG_ENTITY_delete(1, bodies.data());
    }
}

TEST_F(PillarMakerFixture, BadInputRaisesAndReleasesEverythingItMade) {
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    const tag_t empty = OM_ask_object_tag(SKETCH_create_feature(m_cm, SKETCH_create(o, x, y)));
    // A line, then an ellipse this host cannot convert: the line's kernel
    // curve made before must go too.
    tag_t oddSketch = SKETCH_create(o, x, y);
    const double l0[2] = {0, 0}, l1[2] = {100, 0}, centre[2] = {50, 0};
    SKETCH_add_line(oddSketch, l0, l1, false);
    SKETCH_add_ellipse(oddSketch, centre, 50, 20, 0, 0, M_PI, false);
    const tag_t odd = OM_ask_object_tag(SKETCH_create_feature(m_cm, oddSketch));
    const tag_t square = Square(100);

    struct Case {
        const char* what;
        tag_t main, startCap, endCap;
        int caps;
        int code;
    };
    // The third case fails at the last section, when there is earlier work to release. The fourth
    // shows that a missing cap stock is an error once caps are on, whereas the first two leave
    // both cap stocks out without caps and fail for their main section alone.
    const Case cases[] = {
        {"a sketch without curves", empty, NULL_TAG, NULL_TAG, 0, MODL_ERR_SECTION_SKETCH},
        {"a curve that cannot be converted", odd, NULL_TAG, NULL_TAG, 0, FEATURE_ERR_CURVE_CONVERSION},
        {"an unconvertible end cap after good sections", square, square, odd, 1, FEATURE_ERR_CURVE_CONVERSION},
        {"caps on, the end cap stock missing", square, square, NULL_TAG, 1, MODL_ERR_KERNEL_QUERY},
        {"no main stock", NULL_TAG, NULL_TAG, NULL_TAG, 0, MODL_ERR_KERNEL_QUERY},
    };
    const tag_t csys = Csys(0, 0, 0);
    EXP_expression* const angle = Value(0);
    EXP_expression* const length = Value(1000);
    EXP_expression* const cap = Value(10);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const int before = pillarFx_KernelCount();
        std::vector<tag_t> bodies;
        // Stays 0 if nothing is raised, so a run that wrongly succeeds shows up in the comparison
        // with the case's code.
        int code = 0;
        {
            // The maker sits in its own scope and the exception is caught inside it, so its
            // destructor has run by the time the entities are counted.
            PillarMaker maker;
            maker.SetPlacementMethod(JA_PILLAR_BUILDER_CreationMethod_SpecifyCsys);
            maker.SetCoordSystem(csys);
            maker.SetMainStock(k.main);
            maker.SetStartCapStock(k.startCap);
            maker.SetEndCapStock(k.endCap);
            maker.SetSupportCapOptions(k.caps);
            maker.SetAngularDim(angle);
            maker.SetEndOffset(length);
            maker.SetStartCapThickness(cap);
            maker.SetEndCapThickness(cap);
            try {
                maker.CreateQgBody(bodies);
            } catch (Error::Exception& e) {
                e.Acknowledge();
                code = e.askCode();
            }
        }
        EXPECT_EQ(code, k.code);
        // Nothing is handed out on failure, not even pieces whose own sections were good.
        EXPECT_TRUE(bodies.empty());
        EXPECT_EQ(pillarFx_KernelCount(), before);
    }
}

TEST(PillarMakerRotation, VectorsTurnAboutTheAxisOrZ) {
    struct Case {
        const char* what;
        // In radians, unlike the maker's angular dimension, which is in degrees.
        double angle;
        bool haveAxis;
        Math::Vector3 axis, in, out;
    };
    // The axis (2, 0, 0) is not of unit length, yet the result must be, so the axis gives a
    // direction and no scale. A third turn about the diagonal carries x onto y.
    const Case cases[] = {
        {"no axis turns about z", M_PI / 2, false, {}, {1, 0, 0}, {0, 1, 0}},
        {"about x, right-handed", M_PI / 2, true, {2, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"about the diagonal a third turn", 2 * M_PI / 3, true, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}},
        {"a zero axis leaves the vector", 1.0, true, {0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Math::Vector3 v = k.in;
        // A null axis and a zero axis differ: null means z, while zero has no direction and leaves
        // the vector as it is. The vector is turned in place, hence the copy.
        PillarMaker::RotateVector(k.angle, k.haveAxis ? &k.axis : nullptr, v);
        EXPECT_NEAR(v.x, k.out.x, 1e-12);
        EXPECT_NEAR(v.y, k.out.y, 1e-12);
        EXPECT_NEAR(v.z, k.out.z, 1e-12);
    }
}

}  // namespace
