// Datum coordinate systems and the datum planes kept at a distance from one
// of their planes: where they are put, that they follow the coordinate
// system and the expression on update, and what they refuse. Also the slave
// settings and marks the features that own them set, and the expression
// flags that keep a formula from being edited.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../../host/modeling/datum_internal.h"
#include "plate_fixtures.h"
#include "vemo/csys.h"
#include "vemo/datum.h"
#include "vemo/datum_csys.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_slaves.h"
#include "vemo/known_errors.h"
#include "vemo/modeling.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

using PlateFx::CodeOf;

// The tolerance is absolute, so it serves unit vectors and coordinates alike. EXPECT rather than
// ASSERT lets the loop go on after a miss and report the other components too.
void ExpectNear3(const double* got, const double* want, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << what << " [" << i << "]";
}

// Gives each test a metric part of its own. Csys puts a frame in it, Offset describes a plane
// against that frame, OffsetPlane turns the description into a feature and PlaneOf reads back
// where the plane came to lie.
class DatumCsys : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        m_file = ::testing::TempDir() + "datum_csys.prt";
        m_part = PART_create_part(m_file.c_str(), PART_UNITS_METRIC);
    }
    void TearDown() override { PART_close_all(); }

    // A datum coordinate system at (10, 20, 30) turned a quarter about z:
    // x along +Y, y along -X, z along +Z.
    tag_t Csys() {
        // z is not given; it follows as x cross y: (0,1,0) x (-1,0,0) = (0,0,1). The scale is 1
        // because a scaled transform is refused as the source of a coordinate system.
        const double origin[3] = {10, 20, 30}, x[3] = {0, 1, 0}, y[3] = {-1, 0, 0};
        return DATUM_CSYS_create_feature(CSYSTEM_xform_create(XFORM_create_doubles(origin, x, y, 1.0)));
    }
    // Describes a plane parallel to the frame's XY plane by a single distance constraint. The
    // distance goes in twice, as the expression's tag and as a copy of its formula text; with a
    // null distance both stay empty.
    CONSTR_MNGMT_data_s Offset(tag_t csysFeature, EXP_expression* distance, bool reversed) {
        CONSTR_MNGMT_data_s d;
        CONSTR_MNGMT_init_data(&d);
        d.planeKind = CONSTR_PLANE_KIND_OFFSET;
        d.planeSubkind = CONSTR_PLANE_SUBKIND_OFFSET;
        d.reversed = reversed;
        CONSTR_MNGMT_constraint_s c;
        c.kind = CONSTR_KIND_DISTANCE;
        c.subkind = CONSTR_SUBKIND_FACE;
        // The constraint names the plane through the reference the frame's feature hands out for
        // it, not through the plane's own tag, so the component is looked up first and then
        // exchanged for its reference.
        tag_t xy = DATUM_CSYS__ask_feature_components(csysFeature)[DATUM_CSYS_COMPONENT_XY_PLANE];
        c.reference = DATUM_CSYS_ask_fref_of_dplane(csysFeature, xy);
        c.expression = distance ? OM_ask_object_tag(distance) : NULL_TAG;
        c.formula = distance ? EXP_ask_rhs(distance) : "";
        d.constraints.push_back(c);
        return d;
    }
    // Works out the position from the constraint data first, makes a plain datum plane there and
    // hands both to the feature, so the first position and later updates rest on the same data.
    tag_t OffsetPlane(tag_t csysFeature, EXP_expression* distance, bool reversed) {
        CONSTR_MNGMT_data_s d = Offset(csysFeature, distance, reversed);
        double point[3], matrix[9];
        EXPECT_EQ(CONSTR_MNGMT_plane_evaluate(&d, point, matrix), 0);
        return DATUM_CONSTR_plane_create_feature(DPLANE_create_doubles(point, matrix), &d);
    }
    // The result comes back through arrays because ASSERT_TRUE needs a function that returns void.
    // A failure there leaves this helper but not the test that called it.
    static void PlaneOf(tag_t feature, double origin[3], double normal[3]) {
        ASSERT_TRUE(DPLANE_ask(DATUM_CONSTR_ask_plane(feature), origin, normal));
    }
    EXP_expression* Exp(const char* name, const char* rhs) {
        return EXP_create_exp(OM_ask_object_tag(m_part), name, rhs, "mm");
    }

    std::string m_file;
    PART_part* m_part = nullptr;
};

// The axes are given neither of unit length nor square. x = (2,0,0) becomes (1,0,0); y = (1,3,0)
// loses its part along x, leaving (0,3,0), and becomes (0,1,0); z is their cross product (0,0,1).
TEST_F(DatumCsys, TransformsMakeCoordinateSystemsOnlyWithoutScale) {
    const double origin[3] = {1, 2, 3}, x[3] = {2, 0, 0}, y[3] = {1, 3, 0};
    tag_t xform = XFORM_create_doubles(origin, x, y, 1.0);
    double o[3], m[9], scale = 0;
    ASSERT_TRUE(XFORM_ask(xform, o, m, &scale));
    const double ux[3] = {1, 0, 0}, uy[3] = {0, 1, 0}, uz[3] = {0, 0, 1};
    ExpectNear3(m, ux, "x");
    ExpectNear3(m + 3, uy, "y made square to x");
    ExpectNear3(m + 6, uz, "z");
    tag_t csys = CSYSTEM_xform_create(xform);
    ASSERT_TRUE(CSYS_ask(csys, o, m));
    ExpectNear3(o, origin, "origin");

    // Four different refusals: a scale other than 1 when a coordinate system is wanted, a y axis
    // parallel to x that leaves nothing once squared, a scale of zero, and a coordinate system
    // passed where a transform belongs.
    EXPECT_EQ(CodeOf([&] { CSYSTEM_xform_create(XFORM_create_doubles(origin, x, y, 2.0)); }), XFORM_ERR_SCALED);
    EXPECT_EQ(CodeOf([&] { XFORM_create_doubles(origin, x, x, 1.0); }), CSYS_ERR_BAD_AXES);
    EXPECT_EQ(CodeOf([&] { XFORM_create_doubles(origin, x, y, 0.0); }), ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(CodeOf([&] { CSYSTEM_xform_create(csys); }), XFORM_ERR_NOT_XFORM);
}

TEST_F(DatumCsys, ComponentsArePlacedAndMovedInPlace) {
    tag_t feature = Csys();
    std::vector<tag_t> parts = DATUM_CSYS__ask_feature_components(feature);
    ASSERT_EQ(parts.size(), static_cast<std::size_t>(DATUM_CSYS_COMPONENT_COUNT));
    for (tag_t c : parts) EXPECT_EQ(DATUM_CSYS_ask_feature_of_component(c), feature);

    // Each principal plane's normal is the axis it does not contain.
    struct Case {
        // The component is an index into the list of parts. In this frame x runs along +Y and y
        // along -X, so the YZ plane has the normal (0,1,0) and the ZX plane (-1,0,0).
        int component;
        double normal[3];
    } cases[] = {{DATUM_CSYS_COMPONENT_XY_PLANE, {0, 0, 1}},
                 {DATUM_CSYS_COMPONENT_YZ_PLANE, {0, 1, 0}},
                 {DATUM_CSYS_COMPONENT_ZX_PLANE, {-1, 0, 0}}};
    const double origin[3] = {10, 20, 30};
    for (const Case& c : cases) {
        double o[3], n[3];
        ASSERT_TRUE(DPLANE_ask(parts[c.component], o, n));
        ExpectNear3(o, origin, "plane origin");
        ExpectNear3(n, c.normal, "plane normal");
    }
    tag_t ref = DATUM_CSYS_ask_fref_of_dplane(feature, parts[DATUM_CSYS_COMPONENT_YZ_PLANE]);
    EXPECT_EQ(DATUM_CSYS_ask_fref_of_dplane(feature, parts[DATUM_CSYS_COMPONENT_YZ_PLANE]), ref);
    tag_t plane = NULL_TAG;
    EXPECT_TRUE(DATUM_is_a_datum_fref(ref, &plane));
    EXPECT_EQ(plane, parts[DATUM_CSYS_COMPONENT_YZ_PLANE]);
    EXPECT_EQ(CodeOf([&] { DATUM_CSYS_ask_fref_of_dplane(feature, parts[DATUM_CSYS_COMPONENT_X_AXIS]); }),
              DATUM_CSYS_ERR_NOT_CSYS);

    // The new frame stands on its side: x cross y = (1,0,0) x (0,0,1) = (0,-1,0) is its z axis,
    // and so also the normal expected of the XY plane.
    const double to[3] = {0, 0, 5}, x[3] = {1, 0, 0}, y[3] = {0, 0, 1};
    DATUM_CSYS_edit_feature(feature, CSYS_create(to, x, y));
    // The tags must be the same and in the same order, because references held by other features
    // go through them.
    EXPECT_EQ(DATUM_CSYS__ask_feature_components(feature), parts);
    double o[3], m[9];
    ASSERT_TRUE(DATUM_CSYS_ask_placement(feature, o, m));
    ExpectNear3(o, to, "moved origin");
    const double z[3] = {0, -1, 0};
    ExpectNear3(m + 6, z, "moved z");
    double n[3];
    ASSERT_TRUE(DPLANE_ask(parts[DATUM_CSYS_COMPONENT_XY_PLANE], o, n));
    ExpectNear3(n, z, "the XY plane turned with it");
    double start[3], end[3];
    // The axis is a segment one unit long from the origin: (0,0,5) plus the y direction (0,0,1)
    // ends at (0,0,6).
    ASSERT_TRUE(DAXIS_ask(parts[DATUM_CSYS_COMPONENT_Y_AXIS], start, end));
    ExpectNear3(start, to, "axis start");
    const double yEnd[3] = {0, 0, 6};
    ExpectNear3(end, yEnd, "axis end");
    ASSERT_TRUE(POINT_ask(parts[DATUM_CSYS_COMPONENT_ORIGIN], o));
    ExpectNear3(o, to, "origin point");
}

// The plane lies along the reference plane's normal at the distance, or on
// its back facing the other way when reversed.
TEST_F(DatumCsys, OffsetPlanesFollowDistanceReversalCsysAndExpression) {
    // The XY plane lies at z = 30 facing +Z, and the distance is measured along the normal as
    // turned: 5 gives 35, or 30 - 5 = 25 when reversed. A negative distance moves the plane back
    // to 27.5 but keeps its normal, and a distance of 0 can still be turned over.
    tag_t feature = Csys();
    struct Case {
        const char* name;
        const char* rhs;
        bool reversed;
        double z;
        double nz;
    } cases[] = {{"d1", "5", false, 35, 1}, {"d2", "5", true, 25, -1}, {"d3", "-2.5", false, 27.5, 1},
                 {"d4", "0", true, 30, -1}};
    for (const Case& c : cases) {
        tag_t plane = OffsetPlane(feature, Exp(c.name, c.rhs), c.reversed);
        double o[3], n[3];
        PlaneOf(plane, o, n);
        const double wo[3] = {10, 20, c.z}, wn[3] = {0, 0, c.nz};
        ExpectNear3(o, wo, c.name);
        ExpectNear3(n, wn, c.name);
    }

    EXP_expression* d = Exp("d", "4");
    tag_t plane = OffsetPlane(feature, d, false);
    // The plane is read after an update, which carries the new value through to the feature: 30 +
    // 7 = 37.
    EXP_edit_exp(OM_ask_object_tag(m_part), d, "7");
    UPDATE_do_update();
    double o[3], n[3];
    PlaneOf(plane, o, n);
    EXPECT_NEAR(o[2], 37, 1e-9) << "the plane follows its expression";

    // The frame moves to z = 100 and loses its turn about z. The plane keeps its distance of 7, so
    // it comes to 107, and its x and y go from 10 and 20 to 0.
    const double to[3] = {0, 0, 100}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    DATUM_CSYS_edit_feature(feature, CSYS_create(to, x, y));
    UPDATE_do_update();
    PlaneOf(plane, o, n);
    const double moved[3] = {0, 0, 107};
    ExpectNear3(o, moved, "the plane follows the coordinate system");

    CONSTR_MNGMT_data_s data;
    // The stored data are read, changed in one field and put back, so the reference and the
    // expression stay as they were. Reversed at distance 7 the plane lies at 100 - 7 = 93 and
    // faces down.
    ASSERT_EQ(DATUM_CONSTR_get_constraint_data(plane, &data), 0);
    EXPECT_FALSE(data.reversed);
    data.reversed = true;
    ASSERT_EQ(DATUM_CONSTR_replace_constraint_data(plane, &data), 0);
    UPDATE_do_update();
    PlaneOf(plane, o, n);
    const double back[3] = {0, 0, 93}, down[3] = {0, 0, -1};
    ExpectNear3(o, back, "reversed origin");
    ExpectNear3(n, down, "reversed normal");
}

// The datum feature that wraps an entity is the oldest live record whose
// parameters wrap it, as the part stands after each change: a datum plane's
// and a datum axis's entity, the frame's own plane that no datum feature
// wraps and nothing; a feature made after the first question; a second
// record on a plane already wrapped; parameters given another plane; features
// deleted, and that deletion and that new plane undone.
TEST_F(DatumCsys, AnEntityGivesTheOldestLiveDatumFeatureThatWrapsIt) {
    const tag_t feature = Csys();
    const double origin[3] = {0, 0, 0}, matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, end[3] = {0, 0, 10};
    Vemo::FEATURE_RECORD *plane = nullptr, *axis = nullptr;
    ASSERT_EQ(CM_create_datum_plane_feature(DPLANE_create_fixed(origin, matrix), &plane), 0);
    ASSERT_EQ(CM_create_datum_axis_feature(DAXIS_create(origin, end), &axis), 0);
    const tag_t planeTag = OM_ask_object_tag(plane), planeEntity = DATUM_ask_plane_of_feature(planeTag);
    const struct Case {
        const char* what;
        tag_t entity, owner;
    } cases[] = {{"a datum plane", planeEntity, planeTag},
                 {"a datum axis", DATUM_ask_axis_of_feature(OM_ask_object_tag(axis)), OM_ask_object_tag(axis)},
                 {"the frame's plane", DATUM_CSYS__ask_feature_components(feature)[DATUM_CSYS_COMPONENT_XY_PLANE],
                  NULL_TAG},
                 {"nothing", NULL_TAG, NULL_TAG}};
    for (const Case& c : cases) EXPECT_EQ(DATUM_ask_feature_of_entity(c.entity), c.owner) << c.what;

    // The lookups above have already run, so an answer remembered from then would miss this
    // feature. The second record is made on planeEntity itself, which gives that entity two owners
    // to choose from.
    Vemo::FEATURE_RECORD *later = nullptr, *again = nullptr;
    ASSERT_EQ(CM_create_datum_plane_feature(DPLANE_create_fixed(end, matrix), &later), 0);
    const tag_t laterTag = OM_ask_object_tag(later), laterEntity = DATUM_ask_plane_of_feature(laterTag);
    EXPECT_EQ(DATUM_ask_feature_of_entity(laterEntity), laterTag) << "made after the first question";
    ASSERT_EQ(CM_create_datum_plane_feature(planeEntity, &again), 0);
    EXPECT_EQ(DATUM_ask_feature_of_entity(planeEntity), planeTag) << "the older of two records on one plane";

    // The mark goes before the new plane is made and set, so one undo takes back that change and
    // the deletion together.
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "datum owners");
    const tag_t moved = DPLANE_create_fixed(end, matrix);
    Vemo::Modeling::SetDatumPlaneOfParms(later->GetParms(), moved);
    EXPECT_EQ(DATUM_ask_feature_of_entity(moved), laterTag) << "parameters given another plane";
    EXPECT_EQ(DATUM_ask_feature_of_entity(laterEntity), NULL_TAG) << "the plane they wrapped before";
    // The record made second on planeEntity is not in this list. The entity still ends up with no
    // owner, as it goes together with the older feature.
    FREC_delete_features({plane, later});
    EXPECT_EQ(DATUM_ask_feature_of_entity(planeEntity), NULL_TAG) << "a feature deleted with its plane";
    EXPECT_EQ(DATUM_ask_feature_of_entity(laterEntity), NULL_TAG) << "a feature deleted, its old plane kept";
    UNDO_ZAN_undo_to_mark(mark, "datum owners");
    EXPECT_EQ(DATUM_ask_feature_of_entity(planeEntity), planeTag) << "the deletion undone";
    EXPECT_EQ(DATUM_ask_feature_of_entity(laterEntity), laterTag) << "the deletion and the new plane undone";
}

// Spoils good data in one way at a time and gives them to three calls that take such data.
// Evaluating and replacing return the code, while creating raises it and so goes through CodeOf.
TEST_F(DatumCsys, ConstraintDataThatDoNotPlaceAPlaneAreRefused) {
    tag_t feature = Csys();
    EXP_expression* d = Exp("d", "5");
    struct Case {
        const char* what;
        void (*spoil)(CONSTR_MNGMT_data_s&);
        int code;
    } cases[] = {
        {"another plane kind", [](CONSTR_MNGMT_data_s& x) { x.planeKind = 3; }, CONSTR_ERR_UNSUPPORTED},
        {"another constraint", [](CONSTR_MNGMT_data_s& x) { x.constraints[0].kind = 7; }, CONSTR_ERR_UNSUPPORTED},
        {"two constraints", [](CONSTR_MNGMT_data_s& x) { x.constraints.push_back(x.constraints[0]); },
         CONSTR_ERR_UNSUPPORTED},
        {"no reference", [](CONSTR_MNGMT_data_s& x) { x.constraints[0].reference = NULL_TAG; },
         CONSTR_ERR_NO_REFERENCE},
        {"no expression nor formula",
         [](CONSTR_MNGMT_data_s& x) {
             // Both have to go, because a formula without an expression is still enough to place a
             // plane.
             x.constraints[0].expression = NULL_TAG;
             x.constraints[0].formula.clear();
         },
         CONSTR_ERR_NO_EXPRESSION},
    };
    // This good plane is made once and offered all five spoiled replacements, so the check after
    // the loop shows that none of them left a trace.
    tag_t plane = OffsetPlane(feature, d, false);
    for (const Case& c : cases) {
        CONSTR_MNGMT_data_s data = Offset(feature, d, false);
        c.spoil(data);
        double p[3], m[9];
        EXPECT_EQ(CONSTR_MNGMT_plane_evaluate(&data, p, m), c.code) << c.what;
        EXPECT_EQ(DATUM_CONSTR_replace_constraint_data(plane, &data), c.code) << c.what;
        EXPECT_EQ(CodeOf([&] { DATUM_CONSTR_plane_create_feature(DATUM_CONSTR_ask_plane(plane), &data); }), c.code)
            << c.what;
    }
    CONSTR_MNGMT_data_s kept;
    ASSERT_EQ(DATUM_CONSTR_get_constraint_data(plane, &kept), 0);
    EXPECT_EQ(kept.constraints.size(), 1u);
    EXPECT_EQ(kept.constraints[0].expression, OM_ask_object_tag(d)) << "a refused replacement changes nothing";
    EXPECT_EQ(DATUM_CONSTR_get_constraint_data(feature, &kept), DATUM_CONSTR_ERR_NOT_FEATURE);
}

// A formula copied into the record is kept whole however long it is, and a
// plane driven by the formula alone is placed by its value.
TEST_F(DatumCsys, LongFormulasAreKeptWholeAndSavedWithThePlane) {
    tag_t feature = Csys();
    // The pairs of + 0.5 - 0.5 add length but no value, and 0.5 is exact in binary, so no rounding
    // builds up. From 1 character the text grows by 12 at a time until it passes 1100: after 92
    // rounds it has 1105.
    std::string longFormula = "1";
    while (longFormula.size() <= 1100) longFormula += " + 0.5 - 0.5";
    // The part that counts stands at the very end, where a text cut short would lose it. The whole
    // formula has 1109 characters and the value 1 + 2 = 3, which puts the plane at 30 + 3 = 33.
    longFormula += " + 2";
    EXP_expression* d = Exp("d", longFormula.c_str());
    tag_t plane = OffsetPlane(feature, d, false);
    CONSTR_MNGMT_data_s data;
    ASSERT_EQ(DATUM_CONSTR_get_constraint_data(plane, &data), 0);
    EXPECT_EQ(data.constraints[0].formula, longFormula);

    data.constraints[0].expression = NULL_TAG;
    ASSERT_EQ(DATUM_CONSTR_replace_constraint_data(plane, &data), 0);
    UPDATE_do_update();
    double o[3], n[3];
    PlaneOf(plane, o, n);
    EXPECT_NEAR(o[2], 33, 1e-9);

    PART_save(m_part);
    // Closing the part ends the use of the tags and pointers taken from it, so the plane has to be
    // searched for again among the records of the opened part.
    PART_close_all();
    m_part = PART_open(m_file);
    ASSERT_TRUE(m_part);
    // Cleared so that the old tag cannot stand in if the search finds nothing.
    plane = NULL_TAG;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)))
        if (DATUM_CONSTR_ask_plane(OM_ask_object_tag(r))) plane = OM_ask_object_tag(r);
    ASSERT_EQ(DATUM_CONSTR_get_constraint_data(plane, &data), 0);
    EXPECT_EQ(data.constraints[0].formula, longFormula);
    PlaneOf(plane, o, n);
    EXPECT_NEAR(o[2], 33, 1e-9);
}

TEST_F(DatumCsys, UndoTakesBackTheFeatures) {
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "datums");
    tag_t feature = Csys();
    tag_t plane = OffsetPlane(feature, Exp("d", "5"), false);
    std::vector<tag_t> parts = DATUM_CSYS__ask_feature_components(feature);
    UNDO_ZAN_undo_to_mark(mark, "datums");
    UNDO_ZAN_delete_mark(mark, "datums");
    // The tags are still at hand after what they stood for is gone, so these queries must answer
    // no for them.
    EXPECT_FALSE(DATUM_CSYS_is_feature(feature));
    EXPECT_EQ(DATUM_CONSTR_ask_plane(plane), NULL_TAG);
    double o[3], n[3];
    EXPECT_FALSE(DPLANE_ask(parts[DATUM_CSYS_COMPONENT_XY_PLANE], o, n));
}

TEST_F(DatumCsys, SlaveSettingsAndMarks) {
    CM_part* cm = PART_ask_cm_part_of_part_p(m_part);
    FEATURE_RECORD* master = FREC_ask_frec_of_object(Csys());
    FEATURE_RECORD* slave = FREC_ask_frec_of_object(Csys());
    ASSERT_TRUE(master && slave && cm);
    FREC_add_slave_feature(master, slave, true);
    // Settings are numbered from 1 to 4, and a new slave starts with the first two on and the last
    // two off. The loop flips each, so after it 1 and 2 are off and 3 and 4 are on.
    struct Case {
        int setting;
        bool fresh;
    } cases[] = {{1, true}, {2, true}, {3, false}, {4, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(FREC_ask_slave_setting(slave, c.setting), c.fresh) << c.setting;
        FREC_set_slave_setting(slave, c.setting, !c.fresh);
        EXPECT_EQ(FREC_ask_slave_setting(slave, c.setting), !c.fresh) << c.setting;
    }
    EXPECT_EQ(CodeOf([&] { FREC_set_slave_setting(slave, 5, true); }), ERROR_INVALID_ARGUMENT);
    // The fourth setting is the feature mark.
    FREC_set_slave_setting(slave, 4, false);
    EXPECT_FALSE(FREC_has_feature_mark(slave));

    FREC_set_datum_mark(slave, true);
    EXPECT_TRUE(FREC_has_datum_mark(slave));
    EXPECT_FALSE(FREC_has_feature_mark(slave));
    // Taken as a slave again, the record starts with fresh settings but keeps its marks.
    FREC_release_slave_feature(master, slave);
    // Setting 1 was off and setting 3 on after the loop, so reading them as on and off shows that
    // the fresh values came back, while the datum mark set just before survives.
    FREC_add_slave_feature(master, slave, true);
    EXPECT_TRUE(FREC_has_datum_mark(slave));
    EXPECT_TRUE(FREC_ask_slave_setting(slave, 1));
    EXPECT_FALSE(FREC_ask_slave_setting(slave, 3));
    FREC_set_feature_mark(slave, true);
    FREC_set_datum_mark(slave, false);
    EXPECT_TRUE(FREC_has_feature_mark(slave));
    EXPECT_FALSE(FREC_has_datum_mark(slave));
}

TEST_F(DatumCsys, LockedAndOwnedExpressionsRefuseEditsUntilCleared) {
    EXP_expression* e = Exp("e", "1");
    const tag_t part = OM_ask_object_tag(m_part);
    // Locked and owned are two flags, and either one is enough to refuse an edit. The order tries
    // them singly: first locked alone, then owned alone, since owned is set before locked is
    // cleared.
    EXP_set_locked(e, true);
    EXPECT_EQ(CodeOf([&] { EXP_edit_exp(part, e, "2"); }), Exp::EXP_ERR_REFUSED);
    EXP_set_owned(e, true);
    EXP_set_locked(e, false);
    EXPECT_EQ(CodeOf([&] { EXP_edit_exp(part, e, "2"); }), Exp::EXP_ERR_REFUSED);
    EXP_set_owned(e, false);
    EXP_edit_exp(part, e, "2");
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(e), 2.0);
    EXPECT_FALSE(EXP_is_locked(e) || EXP_is_owned(e));
}

// Needs no part, so it stands outside the fixture. Being known belongs to single codes, not to a
// block of numbers, and 0, which is no failure, is not known either.
TEST(KnownErrors, ModellingFailuresAreKnownOthersAreNot) {
    struct Case {
        int code;
        bool known;
    } cases[] = {{MODL_ERR_OFFSET_FACE_GEOMETRY, true},
                 {MODL_ERR_SPECIFY_CSYS, true},
                 {MODL_ERR_FACE_NOT_LOADED, true},
                 {FEATURE_ERR_TOPOLOGY_LOST, true},
                 {MODL_ERR_BRACKET_TRIM, true},
                 {MODL_ERR_EDIT_ONE_BODY, true},
                 {670999, false},  // in a modelling block, without a message
                 {Exp::EXP_ERR_REFUSED, false},
                 {ERROR_NULL_PTR, false},
                 {0, false}};
    for (const Case& c : cases) EXPECT_EQ(MSWP_is_known_error(c.code), c.known) << c.code;
    EXPECT_STREQ(ERROR_decode(MODL_ERR_OFFSET_FACE_GEOMETRY), "The face to be offset does not have lithon geometry.");
    EXPECT_TRUE(ERROR_has_message(MODL_NOTE_OCCURRENCE_SELECTION));
    EXPECT_STREQ(ERROR_decode(MODL_ERR_BRACKET_TRIM), "Cannont create bracket with the selected optional trim");
}

}  // namespace
