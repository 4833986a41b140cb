// The shell expansion made through its builder on a ship grid with frames
// TF0 to TF10 every 600 and a quarter cylinder hull of radius 3000 from x
// -300 to 6300: the developed frames, waterline, outlines and a curve in a
// frame plane, the feature's later updates, the builder's validation and a
// commit that fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "grid_fixture.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/ShipJA_ShellExpansionBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ShellExpansion_SchemaRegistrant.h"
#include "vemo/abort.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/curve_eval.h"
#include "vemo/datum.h"
#include "vemo/diagnostic.h"
#include "vemo/display_state.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_curves.h"
#include "vemo/journal.h"
#include "vemo/kernel_develop.h"
#include "vemo/kernel_ops.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/selection.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;
using ShipJA::ShellExpansionBuilder;

namespace shell_expansion_test {

const double kPi = 3.14159265358979323846;
const double R = 3000;

struct Ends {
    double start[3], end[3];
};

// A curve's ends in part units.
Ends endsOf(tag_t curve) {
    Ends e{};
    EVC_p_t evaluator = nullptr;
    EXPECT_EQ(0, EVC_initialize(curve, &evaluator));
    double limits[2];
    EVC_ask_curve_limits(evaluator, limits);
    EVC_evaluate(evaluator, 0, limits[0], e.start, nullptr);
    EVC_evaluate(evaluator, 0, limits[1], e.end, nullptr);
    EVC_free(evaluator);
    return e;
}

// Points along a curve (part units).
std::vector<std::vector<double>> along(tag_t curve, int n = 9) {
    std::vector<std::vector<double>> out;
    EVC_p_t evaluator = nullptr;
    EVC_initialize(curve, &evaluator);
    double limits[2];
    EVC_ask_curve_limits(evaluator, limits);
    for (int i = 0; i < n; ++i) {
        double p[3];
        EVC_evaluate(evaluator, 0, limits[0] + (limits[1] - limits[0]) * i / (n - 1), p, nullptr);
        out.push_back({p[0], p[1], p[2]});
    }
    EVC_free(evaluator);
    return out;
}

class ShellExpansion : public ::testing::Test {
protected:
    void SetUp() override {
        part = GridFx::NewPart(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_EQ(0, GridFx::MakeMainDimensions());
        ASSERT_EQ(0, GridFx::CommitFrames<ShipJA::TransFrameBuilderFactory>(
                         nullptr, [](ShipJA::TransFrameBuilder* b) { GridFx::AddRows(b, true, {{10, 600}}); }));
    }
    void TearDown() override { PART_close_all(); }

    // The grid plane of that object name.
    tag_t plane(const char* name) {
        for (tag_t p : OBJ_ask_objects_of_name(part, name))
            if (OBJ_ask_type(p) == OBJ_TYPE_DATUM_PLANE) return p;
        ADD_FAILURE() << "no plane " << name;
        return NULL_TAG;
    }
    // The frame plane at x (part units) of the transverse frames.
    tag_t frameAt(double x) {
        for (tag_t p : OBJ_ask_objects_of_type(part, OBJ_TYPE_DATUM_PLANE)) {
            if (GridFx::Attr(p, "GSDNUMBER").rfind("TF", 0) != 0) continue;
            double o[3], n[3];
            DPLANE_ask(p, o, n);
            if (std::fabs(o[0] - x) < 1e-6) return p;
        }
        ADD_FAILURE() << "no frame at " << x;
        return NULL_TAG;
    }

    // The hull: a quarter cylinder of radius R along x from x0 to x1 (part
    // units) from the keel line to the side, as a body of the part.
    tag_t hull(double x0 = -300, double x1 = 6300, double radius = R) {
        const double s = 0.001;
        tag_t arc = NULL_TAG, body = NULL_TAG;
        QG_AXIS2_sf_t c = {{x0 * s, 0, radius * s}, {1, 0, 0}, {0, 0, -1}};
        QG_CIRCLE_create(&c, radius * s, &arc);
        QG_INTERVAL_t interval = {{0, kPi / 2}};
        const double path[3] = {(x1 - x0) * s, 0, 0};
        QG_BODY_create_prism(1, &arc, &interval, path, &body);
        QG_ENTITY_delete(1, &arc);
        return SOLID_create_free_body(part, body);
    }
    std::vector<tag_t> facesOf(tag_t body) {
        int n = 0;
        tag_t* faces = nullptr;
        QG_BODY_ask_faces(SOLID_ask_kernel_body(body), &n, &faces);
        std::vector<tag_t> out;
        for (int i = 0; i < n; ++i) out.push_back(TOPOL_ask_object_of_kernel(faces[i]));
        SM_free(faces);
        return out;
    }
    // A line of the part from a to b (part units).
    tag_t line(const std::vector<double>& a, const std::vector<double>& b) {
        const double s = 0.001;
        double p[3], d[3];
        double length = 0;
        for (int k = 0; k < 3; ++k) length += (b[k] - a[k]) * (b[k] - a[k]);
        length = std::sqrt(length);
        for (int k = 0; k < 3; ++k) p[k] = a[k] * s, d[k] = (b[k] - a[k]) / length;
        tag_t l = NULL_TAG;
        QG_LINE_create(p, d, &l);
        const double interval[2] = {0, length * s};
        tag_t curve = CURVE_create_from_kernel(l, interval);
        return curve;
    }
    // An arc of the part on the hull in the plane x, from the keel up to
    // `degrees`.
    tag_t frameArc(double x, double degrees) {
        const double s = 0.001;
        tag_t arc = NULL_TAG;
        QG_AXIS2_sf_t c = {{x * s, 0, R * s}, {1, 0, 0}, {0, 0, -1}};
        QG_CIRCLE_create(&c, R * s, &arc);
        const double interval[2] = {0, degrees * kPi / 180};
        return CURVE_create_from_kernel(arc, interval);
    }

    // A builder on the hull's faces with the Z main plane as base, the
    // switches on and tolerance 1, changed by `edit`.
    ShellExpansionBuilder* builder(tag_t body, const std::function<void(ShellExpansionBuilder*)>& edit = {}) {
        auto* b = ShipJA::ShellExpansionBuilderFactory::Create(PART_ask_cm_part_of_part_p(part), nullptr);
        SC_add_faces_rule(OM_ask_object_tag(b->GetFacesToFlatten()), facesOf(body));
        b->GetBasePlane()->SetValue(plane("Z"));
        b->SetMapFaceEdges(true);
        b->SetMapTransverseFrames(true);
        b->SetAssociative(true);
        b->SetTolerance(1.0);
        if (edit) edit(b);
        return b;
    }
    void addCurves(ShellExpansionBuilder* b, const std::vector<tag_t>& curves) {
        const double d = MODL_ask_distance_tolerance();
        SC_section_add_curves_rule(OM_ask_object_tag(b->GetCurvesToMap()), curves, 0.95 * d, d, 0.5, nullptr);
    }
    // Commits and destroys; the record made (null when none) and the code.
    FEATURE_RECORD* commit(ShellExpansionBuilder* b, int* code = nullptr) {
        int c = 0;
        tag_t made = NULL_TAG;
        try {
            made = JAX_commit_builder(b);
        } catch (Error::Exception& e) {
            c = e.askCode();
            e.Acknowledge();
        }
        JAX_destroy_builder(b);
        if (code) *code = c;
        return made ? FREC_ask_frec_of_object(made) : nullptr;
    }
    static std::vector<tag_t> kernelBodies() {
        int n = 0;
        tag_t* all = nullptr;
        QG_SESSION_ask_bodies(&n, &all);
        std::vector<tag_t> out(all, all + n);
        SM_free(all);
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::vector<tag_t> kernelGeoms() {
        int n = 0;
        tag_t* all = nullptr;
        QG_SESSION_ask_geoms(&n, &all);
        std::vector<tag_t> out(all, all + n);
        SM_free(all);
        std::sort(out.begin(), out.end());
        return out;
    }
    static Ship::ShellExpansion* parms(FEATURE_RECORD* r) { return static_cast<Ship::ShellExpansion*>(r->GetParms()); }
    // The output curves by source.
    static std::multimap<tag_t, tag_t> outputs(FEATURE_RECORD* r) {
        std::multimap<tag_t, tag_t> out;
        Ship::ShellExpansion* p = parms(r);
        EXPECT_EQ(p->GetSourceTagsCount(), p->GetAssociatedTagsCount());
        for (int i = 0; i < p->GetSourceTagsCount(); ++i) out.insert({p->GetSourceTag(i), p->GetAssociatedTag(i)});
        return out;
    }
    static std::vector<tag_t> curvesOf(const std::multimap<tag_t, tag_t>& m, tag_t source) {
        std::vector<tag_t> out;
        for (auto [it, end] = m.equal_range(source); it != end; ++it) out.push_back(it->second);
        return out;
    }

    PART_part* part = nullptr;
};

TEST_F(ShellExpansion, TheQuarterCylinderDevelopsIntoFramesWaterlineOutlinesAndAFrameCurve) {
    tag_t body = hull();
    const double y60 = R * std::sin(kPi / 3), z60 = R - R * std::cos(kPi / 3);
    tag_t waterline = line({-300, y60, z60}, {6300, y60, z60});
    tag_t arc = frameArc(3000, 45);
    auto* b = builder(body, [&](ShellExpansionBuilder* x) { addCurves(x, {waterline, arc}); });
    FEATURE_RECORD* record = commit(b);
    ASSERT_NE(nullptr, record);
    std::multimap<tag_t, tag_t> out = outputs(record);
    const double girth = kPi * R / 2;

    // One vertical line per frame in the centre plane, as long as the girth.
    for (int i = 0; i <= 10; ++i) {
        SCOPED_TRACE(i);
        std::vector<tag_t> lines = curvesOf(out, frameAt(600.0 * i));
        ASSERT_EQ(1u, lines.size());
        Ends e = endsOf(lines[0]);
        EXPECT_NEAR(600.0 * i, e.start[0], 1e-6);
        EXPECT_NEAR(600.0 * i, e.end[0], 1e-6);
        EXPECT_NEAR(0, e.start[1], 1e-6);
        EXPECT_NEAR(0, e.start[2], 0.01);
        EXPECT_NEAR(girth, e.end[2], 0.01);
        EXPECT_EQ(PMAN_ask_int("PMAN_ShipPlanning_ShellExpansion_TransverseFramesColor"), DISPLAY_ask_color(lines[0]));
    }
    // The waterline at 60 degrees: a line at the height of its girth.
    std::vector<tag_t> mapped = curvesOf(out, waterline);
    ASSERT_EQ(1u, mapped.size());
    for (const auto& p : along(mapped[0])) EXPECT_NEAR(kPi * R / 3, p[2], 0.01);
    Ends w = endsOf(mapped[0]);
    // From the first frame to the last: the planes beyond them are left out.
    EXPECT_NEAR(0, std::min(w.start[0], w.end[0]), 1e-3);
    EXPECT_NEAR(6000, std::max(w.start[0], w.end[0]), 1e-3);
    EXPECT_EQ(PMAN_ask_int("PMAN_ShipPlanning_ShellExpansion_MappedCurveColor"), DISPLAY_ask_color(mapped[0]));
    // The curve in the frame plane at 3000, keel to 45 degrees: a vertical
    // line from 0 to pi R / 4.
    mapped = curvesOf(out, arc);
    ASSERT_EQ(1u, mapped.size());
    Ends a = endsOf(mapped[0]);
    EXPECT_NEAR(3000, a.start[0], 1e-3);
    EXPECT_NEAR(3000, a.end[0], 1e-3);
    EXPECT_NEAR(0, std::min(a.start[2], a.end[2]), 0.01);
    EXPECT_NEAR(kPi * R / 4, std::max(a.start[2], a.end[2]), 0.01);
    // The outlines: the keel at 0, the side at the full girth; the end arcs
    // lie beyond all planes and are left out.
    std::vector<double> heights;
    int outlines = 0;
    for (auto [source, curve] : out) {
        if (source == waterline || source == arc || GridFx::Attr(source, "GSDNUMBER").rfind("TF", 0) == 0) continue;
        ++outlines;
        std::vector<std::vector<double>> pts = along(curve);
        for (const auto& p : pts) EXPECT_NEAR(pts[0][2], p[2], 0.01);
        heights.push_back(pts[0][2]);
        EXPECT_EQ(PMAN_ask_int("PMAN_ShipPlanning_ShellExpansion_OutlineColor"), DISPLAY_ask_color(curve));
    }
    ASSERT_EQ(2, outlines);
    std::sort(heights.begin(), heights.end());
    EXPECT_NEAR(0, heights[0], 0.01);
    EXPECT_NEAR(girth, heights[1], 0.01);
    // Every curve is in the output reference set and linked to the feature.
    tag_t set = OCC_find_ref_set_by_name(part, "SHELL_EXPANSION");
    ASSERT_NE(NULL_TAG, set);
    std::vector<tag_t> members = REFSET_ask_members(set);
    for (auto [source, curve] : out) {
        EXPECT_NE(members.end(), std::find(members.begin(), members.end(), curve));
        EXPECT_EQ(record->ask_tag(), es_dcurve_ask_feature(curve));
    }
    EXPECT_EQ(11u + 2u + 2u, out.size());
}

TEST_F(ShellExpansion, AnotherUpdateKeepsCurvesAndFollowsDeletedSourcesAndSwitches) {
    tag_t body = hull();
    const double y60 = R * std::sin(kPi / 3), z60 = R - R * std::cos(kPi / 3);
    tag_t waterline = line({-300, y60, z60}, {6300, y60, z60});
    FEATURE_RECORD* record = commit(builder(body, [&](ShellExpansionBuilder* x) { addCurves(x, {waterline}); }));
    ASSERT_NE(nullptr, record);
    std::multimap<tag_t, tag_t> first = outputs(record);
    tag_t mappedWaterline = curvesOf(first, waterline).at(0);
    Attr::SetUserAttribute(mappedWaterline, "", "PLATE_SEAM", Attr::Value(UString("S1")));

    // Rebuilt: the same curves under the same tags, the attribute kept.
    FREC_mark_out_of_date(record);
    ASSERT_EQ(0, UPDATE_do_update());
    EXPECT_EQ(first, outputs(record));
    EXPECT_TRUE(Attr::HasUserAttribute(mappedWaterline, "PLATE_SEAM", Attr::TYPE_STRING));

    // The waterline is deleted: its source entry is cleared, its line stays
    // until the next update deletes it.
    UPDATE_log_entity_to_delete(waterline);
    ASSERT_EQ(0, UPDATE_do_update());
    ASSERT_FALSE(OBJ_is_alive(waterline));
    EXPECT_EQ(1u, outputs(record).count(NULL_TAG));
    EXPECT_TRUE(OBJ_is_alive(mappedWaterline));
    FREC_mark_out_of_date(record);
    ASSERT_EQ(0, UPDATE_do_update());
    EXPECT_EQ(0u, outputs(record).count(NULL_TAG));
    EXPECT_EQ(0u, outputs(record).count(waterline));
    EXPECT_FALSE(OBJ_is_alive(mappedWaterline));

    // Frame lines off: the old ones go.
    std::vector<tag_t> frameLines = curvesOf(outputs(record), frameAt(3000));
    ASSERT_EQ(1u, frameLines.size());
    auto* edit = ShipJA::ShellExpansionBuilderFactory::Create(PART_ask_cm_part_of_part_p(part), record);
    edit->SetMapTransverseFrames(false);
    int code = -1;
    commit(edit, &code);
    ASSERT_EQ(0, code);
    EXPECT_FALSE(OBJ_is_alive(frameLines[0]));
    EXPECT_EQ(2u, outputs(record).size());
}

TEST_F(ShellExpansion, ASourceGoesWithAnyReferenceNamingIt) {
    tag_t body = hull();
    FEATURE_RECORD* record = commit(builder(body));
    ASSERT_NE(nullptr, record);
    tag_t frame = frameAt(3000), edge = NULL_TAG;
    for (const auto& [source, curve] : outputs(record))
        if (OBJ_ask_type(source) != OBJ_TYPE_DATUM_PLANE) edge = source;
    ASSERT_NE(NULL_TAG, edge);
    // The oldest references exist; the sets hold newer ones.
    FACEREF_create(facesOf(body)[0]);
    EDGEREF_create(edge);
    DATUM_create_fref(frame);
    struct Case {
        const char* name;
        std::function<tag_t()> member;
        tag_t source;
    } cases[] = {
        {"the edge itself", [&] { return edge; }, edge},
        {"a newer reference of the edge", [&] { return EDGEREF_create(edge); }, edge},
        {"the frame plane itself", [&] { return frame; }, frame},
        {"a newer face reference of the frame plane", [&] { return DATUM_create_fref(frame); }, frame},
        {"the datum feature of the frame plane", [&] { return DATUM_ask_feature_of_entity(frame); }, frame},
        {"a reference of another face", [&] { return FACEREF_create(facesOf(body)[0]); }, NULL_TAG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tag_t member = c.member();
        ASSERT_NE(NULL_TAG, member);
        const std::multimap<tag_t, tag_t> out = outputs(record);
        OM::Set* doomed = OM::OM_create_set();
        doomed->Insert(member);
        ASSERT_EQ(0, FMI_invoke_process_delete_links(record, true, doomed));
        OM::OM_delete_object(doomed);
        std::multimap<tag_t, tag_t> expected;
        for (const auto& [source, curve] : out) expected.insert({source == c.source ? NULL_TAG : source, curve});
        EXPECT_EQ(expected, outputs(record));
        // The next run draws the cleared source's curve anew.
        FREC_mark_out_of_date(record);
        ASSERT_EQ(0, UPDATE_do_update());
        EXPECT_EQ(out.size(), outputs(record).size());
        EXPECT_EQ(0u, outputs(record).count(NULL_TAG));
    }
}

TEST_F(ShellExpansion, ANonAssociativeCommitLeavesOnlyTheCurves) {
    tag_t body = hull();
    int code = -1;
    FEATURE_RECORD* record = commit(builder(body, [](ShellExpansionBuilder* x) { x->SetAssociative(false); }), &code);
    EXPECT_EQ(0, code);
    EXPECT_EQ(nullptr, record);
    tag_t set = OCC_find_ref_set_by_name(part, "SHELL_EXPANSION");
    ASSERT_NE(NULL_TAG, set);
    std::vector<tag_t> curves;
    for (tag_t m : REFSET_ask_members(set))
        if (CURVE_is_curve(m)) curves.push_back(m);
    EXPECT_EQ(13u, curves.size());
    for (tag_t c : curves) {
        EXPECT_TRUE(OBJ_is_alive(c));
        EXPECT_EQ(0, es_dcurve_ask_num_links(c));
    }
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
        EXPECT_FALSE(r->GetParms() && OM::IsSubClass(r->GetParms()->GetClassId(), Ship::ShellExpansionClassId));
}

TEST_F(ShellExpansion, ValidationAnswersTheFirstFailingCheck) {
    tag_t body = hull();
    tag_t other = hull(0, 100, 500);
    // Planes that carry grid attributes but are not in the grid's set.
    auto gridLike = [](double z, const char* dimension) {
        tag_t p = DATUM_ask_plane_of_feature(GridFx::LoosePlane(2, z));
        Ship::SHIP_UTILS_SetAttributeValue(p, "GSDNUMBER", UString("Z_X"));
        Ship::SHIP_UTILS_SetAttributeValue(p, "GSDDIR", UString("Z"));
        Ship::SHIP_UTILS_SetAttributeValue(p, "GSDDIMENSION", UString(dimension));
        return p;
    };
    tag_t stray = gridLike(0, "0.0"), justAbove = gridLike(1e-9, "1e-9");
    tag_t strayX = DATUM_ask_plane_of_feature(GridFx::LoosePlane(0, 1800));
    Ship::SHIP_UTILS_SetAttributeValue(strayX, "GSDNUMBER", UString("X_X"));
    Ship::SHIP_UTILS_SetAttributeValue(strayX, "GSDDIR", UString("X"));
    Ship::SHIP_UTILS_SetAttributeValue(strayX, "GSDDIMENSION", UString("1800"));
    // The one just above the base belongs to the grid.
    REFSET_add_members(OCC_find_ref_set_by_name(part, "GSD_GRID"), 1, &justAbove);
    struct Case {
        const char* name;
        std::function<void(ShellExpansionBuilder*)> edit;
        int code;
    } cases[] = {
        {"valid", [](ShellExpansionBuilder*) {}, 0},
        {"no faces", [&](ShellExpansionBuilder* b) { SC_collector_reset(OM_ask_object_tag(b->GetFacesToFlatten())); },
         672057},
        {"faces of two bodies",
         [&](ShellExpansionBuilder* b) { SC_add_faces_rule(OM_ask_object_tag(b->GetFacesToFlatten()), facesOf(other)); },
         670063},
        {"no base plane", [](ShellExpansionBuilder* b) { b->GetBasePlane()->SetValue(NULL_TAG); }, 3685066},
        {"an X base plane", [&](ShellExpansionBuilder* b) { b->GetBasePlane()->SetValue(plane("X")); }, 3685066},
        {"a base plane of no grid",
         [&](ShellExpansionBuilder* b) { b->GetBasePlane()->SetValue(DATUM_ask_plane_of_feature(GridFx::LoosePlane(2, 0))); },
         3685066},
        {"a grid-like base plane outside the grid set", [&](ShellExpansionBuilder* b) { b->GetBasePlane()->SetValue(stray); },
         3685076},
        {"an upper plane outside the grid set", [&](ShellExpansionBuilder* b) { b->GetUpperLimitPlane()->SetValue(stray); },
         3685076},
        {"a fore plane outside the grid set", [&](ShellExpansionBuilder* b) { b->GetForeLimitPlane()->SetValue(strayX); },
         3685076},
        {"an aft plane outside the grid set", [&](ShellExpansionBuilder* b) { b->GetAftLimitPlane()->SetValue(strayX); },
         3685076},
        {"an upper plane 1e-9 above the base passes",
         [&](ShellExpansionBuilder* b) { b->GetUpperLimitPlane()->SetValue(justAbove); }, 0},
        {"an upper plane along y", [&](ShellExpansionBuilder* b) { b->GetUpperLimitPlane()->SetValue(plane("Y_MAX")); },
         3685067},
        {"an upper plane at the base", [&](ShellExpansionBuilder* b) { b->GetUpperLimitPlane()->SetValue(plane("Z_MIN")); },
         3685068},
        {"a fore plane along z", [&](ShellExpansionBuilder* b) { b->GetForeLimitPlane()->SetValue(plane("Z_MAX")); },
         3685069},
        {"an aft plane along y", [&](ShellExpansionBuilder* b) { b->GetAftLimitPlane()->SetValue(plane("Y_MIN")); },
         3685070},
        {"fore and aft at one position",
         [&](ShellExpansionBuilder* b) {
             b->GetForeLimitPlane()->SetValue(frameAt(600));
             b->GetAftLimitPlane()->SetValue(frameAt(600));
         },
         3685072},
        {"tolerance 0", [](ShellExpansionBuilder* b) { b->SetTolerance(0); }, 670403},
        {"additional planes -1", [](ShellExpansionBuilder* b) { b->SetAdditionalPlanesPerFrame(-1); }, 3685071},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellExpansionBuilder* b = builder(body, c.edit);
        EXPECT_EQ(c.code, b->validate_nothrow());
        JAX_destroy_builder(b);
    }
    EXPECT_FALSE(ERROR_decode(672057) == std::string("Unknown error code 672057"));
    EXPECT_STREQ("The limit planes delete the body. Select different planes.", ERROR_decode(3685072));
}

TEST_F(ShellExpansion, AFailedCommitLeavesThePartAsItWas) {
    tag_t body = hull();
    // Keeping what lies beyond y -2500 (on the negative side) trims the
    // whole hull away.
    ShellExpansionBuilder* b =
        builder(body, [&](ShellExpansionBuilder* x) { x->GetBasePlane()->SetValue(plane("Y_MIN")); });
    ASSERT_EQ(0, b->validate_nothrow());
    const std::size_t before = OBJ_ask_objects_of_type(part, OBJ_TYPE_NONE).size();
    const std::size_t records = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)).size();
    const std::size_t curves = OBJ_ask_objects_of_type(part, OBJ_TYPE_LINE).size() +
                               OBJ_ask_objects_of_type(part, OBJ_TYPE_SPLINE).size();
    const std::vector<tag_t> bodies = kernelBodies(), geoms = kernelGeoms();
    int code = 0;
    FEATURE_RECORD* record = commit(b, &code);
    EXPECT_EQ(3685072, code);
    EXPECT_EQ(nullptr, record);
    EXPECT_EQ(records, FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)).size());
    EXPECT_EQ(NULL_TAG, OCC_find_ref_set_by_name(part, "SHELL_EXPANSION"));
    EXPECT_EQ(curves, OBJ_ask_objects_of_type(part, OBJ_TYPE_LINE).size() +
                          OBJ_ask_objects_of_type(part, OBJ_TYPE_SPLINE).size());
    EXPECT_EQ(before, OBJ_ask_objects_of_type(part, OBJ_TYPE_NONE).size());
    // Every kernel entity the run made (working sheet, sections, girths)
    // is released again.
    EXPECT_EQ(bodies, kernelBodies());
    EXPECT_EQ(geoms, kernelGeoms());
}

TEST_F(ShellExpansion, AnUpdateWithoutMainPlanesFailsThroughItsBodyCallback) {
    tag_t body = hull();
    FEATURE_RECORD* record = commit(builder(body));
    ASSERT_NE(nullptr, record);
    const std::multimap<tag_t, tag_t> before = outputs(record);
    // The X main plane leaves the grid: the grid knows no ship axes.
    tag_t mainX = plane("X");
    REFSET_remove_members(OCC_find_ref_set_by_name(part, "GSD_GRID"), 1, &mainX);
    const std::vector<tag_t> bodies = kernelBodies(), geoms = kernelGeoms();
    int made = -1;
    EXPECT_EQ(3685440, FMI_invoke_create_body(record, 0, &made));
    EXPECT_EQ(0, made);
    EXPECT_EQ(bodies, kernelBodies());
    EXPECT_EQ(geoms, kernelGeoms());
    // Through the update: the feature is failed with that code, its curves
    // are left as they were.
    FREC_mark_out_of_date(record);
    UPDATE_do_update();
    bool failed = false;
    for (const Diagnostic::Entry& d : Diagnostic::AskDiagnostics(record->ask_tag()))
        if (d.code == 3685440 && d.type == Diagnostic::TYPE_ERROR) failed = true;
    EXPECT_TRUE(failed);
    EXPECT_EQ(before, outputs(record));
    for (const auto& [source, curve] : before) EXPECT_TRUE(OBJ_is_alive(curve));
}

TEST_F(ShellExpansion, AnUpdateAskedToBeAbortableOpensTheAbortLockForItsRunOnly) {
    tag_t body = hull();
    FEATURE_RECORD* record = commit(builder(body));
    ASSERT_NE(nullptr, record);
    const std::multimap<tag_t, tag_t> before = outputs(record);
    struct Case {
        const char* name;
        int mode;
        int level;      // the caller's abort lock level
        bool dropped;   // an abort asked before the run is dropped by it
    } cases[] = {
        {"mode 1 under the caller's lock runs abortable", 1, 2, true},
        {"mode 0 under the caller's lock leaves the request waiting", 0, 2, false},
        {"mode 0 without a lock runs abortable", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ABORT_reset_lock_level(c.level);
        ABORT_request();
        int made = -1;
        EXPECT_EQ(0, FMI_invoke_create_body(record, c.mode, &made));
        EXPECT_EQ(0, made);
        EXPECT_EQ(c.level, ABORT_ask_lock_level());
        EXPECT_EQ(!c.dropped, ABORT_is_requested());
        EXPECT_EQ(before, outputs(record));
        ABORT_clear_request();
    }
    // A run that fails gives the caller's level back too.
    tag_t mainX = plane("X");
    REFSET_remove_members(OCC_find_ref_set_by_name(part, "GSD_GRID"), 1, &mainX);
    ABORT_reset_lock_level(3);
    int made = -1;
    EXPECT_EQ(3685440, FMI_invoke_create_body(record, 1, &made));
    EXPECT_EQ(3, ABORT_ask_lock_level());
    ABORT_reset_lock_level(0);
}

TEST_F(ShellExpansion, PairsOutOfStepFailTheUpdateWithTheirOwnTextAndKeepTheCurves) {
    tag_t body = hull();
    FEATURE_RECORD* record = commit(builder(body));
    ASSERT_NE(nullptr, record);
    Ship::ShellExpansion* p = parms(record);
    const std::multimap<tag_t, tag_t> before = outputs(record);
    ASSERT_FALSE(before.empty());
    // One source more than curves, as a damaged part may hold.
    const int sources = p->GetSourceTagsCount();
    p->SetSourceTag(sources, before.begin()->first);
    FREC_mark_out_of_date(record);
    UPDATE_do_update();
    bool failed = false;
    for (const Diagnostic::Entry& d : Diagnostic::AskDiagnostics(record->ask_tag()))
        if (d.type == Diagnostic::TYPE_ERROR) {
            EXPECT_EQ(670156, d.code);
            EXPECT_EQ("Source and Associated Tags are out of synch.", d.text);
            failed = true;
        }
    EXPECT_TRUE(failed);
    EXPECT_EQ(sources + 1, p->GetSourceTagsCount());
    EXPECT_EQ(sources, p->GetAssociatedTagsCount());
    for (const auto& [source, curve] : before) EXPECT_TRUE(OBJ_is_alive(curve));
}

TEST_F(ShellExpansion, WithoutTheGridNoBuilderIsMade) {
    OCC_delete_ref_set(OCC_find_ref_set_by_name(part, "GSD_GRID"));
    int code = 0;
    try {
        ShipJA::ShellExpansionBuilderFactory::Create(PART_ask_cm_part_of_part_p(part), nullptr);
    } catch (Error::Exception& e) {
        code = e.askCode();
        e.Acknowledge();
    }
    EXPECT_EQ(3685057, code);
}

}  // namespace shell_expansion_test

namespace shell_expansion_example_test {

using namespace Vemo;

// The example journal on a new part: the saved part reopens with the
// feature, a frame line as long as the hull patch's straight section at each
// frame that cuts it, and the same curves after another update.
TEST(ShellExpansionExample, TheSavedPartReopensWithTheFeatureAndItsFrameLines) {
    const std::string path = ::testing::TempDir() + "shell_expansion_example.prt";
    std::remove(path.c_str());
    GridFx::NewPart("shell_expansion_example");
    PART_save_as(CONTEXT_ask_work_part(), path);
    Journal::ReplayResult r = Journal::ReplayFile(KEELFORM_EXAMPLES_DIR "/shell_expansion.jou");
    ASSERT_EQ(0, r.code) << r.message;
    PART_close_all();
    PART_part* part = PART_open(path);
    ASSERT_NE(nullptr, part);
    FEATURE_RECORD* record = nullptr;
    for (FEATURE_RECORD* f : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
        if (f->GetParms() && OM::IsSubClass(f->GetParms()->GetClassId(), Ship::ShellExpansionClassId)) record = f;
    ASSERT_NE(nullptr, record);
    auto* p = static_cast<Ship::ShellExpansion*>(record->GetParms());
    ASSERT_EQ(p->GetSourceTagsCount(), p->GetAssociatedTagsCount());
    EXPECT_EQ(1, p->GetAdditionalPlanesPerFrame());
    // The patch's section at x: from (x, 0, 0) on its bottom edge straight
    // to its top edge, which runs from (-300, 2000, 2500) to (6300, 2400,
    // 2600).
    auto sectionLength = [](double x) {
        const double u = (x + 300) / 6600;
        const double y = 2000 + 400 * u, z = 2500 + 100 * u;
        return std::sqrt(y * y + z * z);
    };
    int frames = 0;
    std::vector<std::pair<tag_t, tag_t>> pairs;
    for (int i = 0; i < p->GetSourceTagsCount(); ++i) {
        tag_t source = p->GetSourceTag(i), curve = p->GetAssociatedTag(i);
        pairs.push_back({source, curve});
        if (OBJ_ask_type(source) != OBJ_TYPE_DATUM_PLANE) continue;
        ++frames;
        double limits[2], a[3], b[3];
        EVC_p_t e = nullptr;
        ASSERT_EQ(0, EVC_initialize(curve, &e));
        EVC_ask_curve_limits(e, limits);
        EVC_evaluate(e, 0, limits[0], a, nullptr);
        EVC_evaluate(e, 0, limits[1], b, nullptr);
        EVC_free(e);
        SCOPED_TRACE(a[0]);
        EXPECT_NEAR(a[0], b[0], 1e-6);
        EXPECT_NEAR(0, std::min(a[2], b[2]), 0.01);
        EXPECT_NEAR(sectionLength(a[0]), std::fabs(b[2] - a[2]), 0.01);
    }
    // Frames -250, 0, 700 ... 3500, 4100 ... 5900 cut the patch; -500 and
    // 6500 lie beyond it.
    EXPECT_EQ(11, frames);
    FREC_mark_out_of_date(record);
    ASSERT_EQ(0, UPDATE_do_update());
    std::vector<std::pair<tag_t, tag_t>> again;
    for (int i = 0; i < p->GetSourceTagsCount(); ++i) again.push_back({p->GetSourceTag(i), p->GetAssociatedTag(i)});
    EXPECT_EQ(pairs, again);
    PART_close_all();
}

}  // namespace shell_expansion_example_test

namespace shell_expansion_planes_test {

using namespace Vemo;
using ShipJA::ShellExpansionBuilder;
using shell_expansion_test::endsOf;
using shell_expansion_test::Ends;
using shell_expansion_test::kPi;
using shell_expansion_test::R;
using shell_expansion_test::ShellExpansion;

class ShellExpansionRun : public ShellExpansion {
protected:
    // The plane positions (part units) of a run of the development for the
    // record, and the run's frame planes by position.
    std::vector<double> planesOfRun(FEATURE_RECORD* record, std::map<double, tag_t>* frames = nullptr) {
        auto* b = ShipJA::ShellExpansionBuilderFactory::Create(PART_ask_cm_part_of_part_p(part), record);
        b->UpdateShellExpansion();
        std::vector<double> out;
        for (auto& [at, plane] : *b->GetPlaneDataMap()) {
            out.push_back(std::round(at * 1e6) / 1e3);
            if (frames && plane->GetFramePlane() && plane->GetAdditionalIndex() == 0)
                (*frames)[std::round(at * 1e6) / 1e3] = plane->GetFramePlane();
        }
        JAX_destroy_builder(b);
        return out;
    }
    // A plane with the grid attributes of an X plane at x, in the grid.
    tag_t gridX(double x) {
        tag_t p = DATUM_ask_plane_of_feature(GridFx::LoosePlane(0, x));
        Ship::SHIP_UTILS_SetAttributeValue(p, "GSDNUMBER", UString("X_EXTRA"));
        Ship::SHIP_UTILS_SetAttributeValue(p, "GSDDIR", UString("X"));
        Ship::SHIP_UTILS_SetAttributeValue(p, "GSDDIMENSION", UString(std::to_string(x).c_str()));
        REFSET_add_members(OCC_find_ref_set_by_name(part, "GSD_GRID"), 1, &p);
        return p;
    }
};

TEST_F(ShellExpansionRun, PlanesFollowFramesAdditionalPlanesLimitsAndHullEnds) {
    tag_t body = hull();
    tag_t notAFrame = gridX(1000);
    std::vector<double> frames;
    for (int i = 0; i <= 10; ++i) frames.push_back(600.0 * i);
    struct Case {
        const char* name;
        std::function<void(ShellExpansionBuilder*)> edit;
        std::vector<double> planes;
    } cases[] = {
        {"frames and the hull ends", [](ShellExpansionBuilder*) {},
         {0, 1, 600, 1200, 1800, 2400, 3000, 3600, 4200, 4800, 5400, 5999, 6000}},
        {"one additional plane a frame gap", [](ShellExpansionBuilder* b) { b->SetAdditionalPlanesPerFrame(1); },
         {0, 1, 300, 600, 900, 1200, 1500, 1800, 2100, 2400, 2700, 3000, 3300, 3600, 3900, 4200, 4500, 4800, 5100,
          5400, 5700, 5999, 6000}},
        {"aft TF8 and fore TF2 swapped",
         [&](ShellExpansionBuilder* b) {
             b->GetAftLimitPlane()->SetValue(frameAt(4800));
             b->GetForeLimitPlane()->SetValue(frameAt(1200));
         },
         {1200, 1201, 1800, 2400, 3000, 3600, 4200, 4799, 4800}},
        // No frame at the aft bound: only the hull ends and the curves'
        // planes (the trimmed sheet's edges start at 1000).
        {"an aft plane that is no frame", [&](ShellExpansionBuilder* b) { b->GetAftLimitPlane()->SetValue(notAFrame); },
         {1000, 1001, 5999}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FEATURE_RECORD* record = commit(builder(body, c.edit));
        ASSERT_NE(nullptr, record);
        std::vector<double> planes = planesOfRun(record);
        ASSERT_EQ(c.planes.size(), planes.size());
        for (std::size_t i = 0; i < planes.size(); ++i) EXPECT_NEAR(c.planes[i], planes[i], 1e-6) << i;
    }
}

TEST_F(ShellExpansionRun, ASheetAcrossTheCentrePlaneKeepsItsPositiveSideUnlessTheOtherIsTenTimesWider) {
    // Cylinder pieces from y -3000 (90 degrees to port of the keel) over the
    // keel to an angle on the other side: the girth of the half kept.
    struct Case {
        const char* name;
        double degrees;
        double girth;
    } cases[] = {
        {"30 degrees to starboard: the positive side", 30, kPi * R / 6},
        {"5 degrees to starboard: the negative side, over ten times wider", 5, kPi * R / 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const double s = 0.001;
        tag_t arc = NULL_TAG, kernel = NULL_TAG;
        QG_AXIS2_sf_t c = {{-300 * s, 0, R * s}, {1, 0, 0}, {0, -1, 0}};
        QG_CIRCLE_create(&c, R * s, &arc);
        QG_INTERVAL_t interval = {{0, kPi / 2 + k.degrees * kPi / 180}};
        const double path[3] = {6600 * s, 0, 0};
        QG_BODY_create_prism(1, &arc, &interval, path, &kernel);
        QG_ENTITY_delete(1, &arc);
        tag_t body = SOLID_create_free_body(part, kernel);
        FEATURE_RECORD* record = commit(builder(body));
        ASSERT_NE(nullptr, record);
        std::vector<tag_t> lines = curvesOf(outputs(record), frameAt(3000));
        ASSERT_EQ(1u, lines.size());
        Ends e = endsOf(lines[0]);
        EXPECT_NEAR(0, e.start[2], 0.01);
        EXPECT_NEAR(k.girth, e.end[2], 0.01);
    }
}

TEST_F(ShellExpansionRun, ACurveOffTheHullIsNamedInTheWarningAndTheRestIsDrawn) {
    tag_t body = hull();
    tag_t off = line({-300, -5000, 5000}, {6300, -5000, 5000});
    FEATURE_RECORD* record = commit(builder(body, [&](ShellExpansionBuilder* b) { addCurves(b, {off}); }));
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(0u, outputs(record).count(off));
    EXPECT_EQ(11u + 2u, outputs(record).size());
    bool warned = false;
    for (const Diagnostic::Entry& d : Diagnostic::AskDiagnostics(record->ask_tag()))
        if (d.code == 3685073) {
            warned = true;
            EXPECT_EQ(Diagnostic::TYPE_WARNING, d.type);
            EXPECT_EQ(std::vector<tag_t>{off}, d.highlighted);
        }
    EXPECT_TRUE(warned);
}

}  // namespace shell_expansion_planes_test

namespace shell_expansion_shapes_test {

using namespace Vemo;
using ShipJA::ShellExpansionBuilder;
using shell_expansion_test::kPi;
using shell_expansion_test::R;
using shell_expansion_test::ShellExpansion;

class ShellExpansionShapes : public ShellExpansion {
protected:
    // A curve of the part on the hull through (x, angle from the keel)
    // samples; closed: a periodic spline without the repeated first sample.
    tag_t onHull(const std::vector<std::pair<double, double>>& samples, bool closed) {
        std::vector<std::array<double, 3>> p;
        for (auto [x, degrees] : samples) {
            const double a = degrees * kPi / 180;
            p.push_back({x * 0.001, R * std::sin(a) * 0.001, (R - R * std::cos(a)) * 0.001});
        }
        tag_t spline = NULL_TAG;
        const auto* positions = reinterpret_cast<const double(*)[3]>(p.data());
        if (closed)
            QG_BCURVE_create_periodic_spline(static_cast<int>(p.size()), positions, &spline);
        else
            QG_BCURVE_create_spline(static_cast<int>(p.size()), positions, nullptr, &spline);
        QG_INTERVAL_t interval;
        QG_CURVE_ask_interval(spline, &interval);
        return CURVE_create_from_kernel(spline, interval.value);
    }
    static double distanceTo(tag_t curve, const double p[3]) {
        EVC_p_t e = nullptr;
        EVC_initialize(curve, &e);
        double t = 0, closest[3];
        EVC_ask_closest_point(e, p, &t, closest);
        EVC_free(e);
        return std::sqrt((p[0] - closest[0]) * (p[0] - closest[0]) + (p[1] - closest[1]) * (p[1] - closest[1]) +
                         (p[2] - closest[2]) * (p[2] - closest[2]));
    }
};

TEST_F(ShellExpansionShapes, ASharpTurnMapsAsStraightPiecesAndAClosedCurveAsAClosedSpline) {
    tag_t body = hull();
    // A V: from x 1000 at the keel up to 60 degrees at x 3000 and back down
    // to the keel at x 5000; developed, it turns by about 115 degrees.
    std::vector<std::pair<double, double>> v;
    for (int i = 0; i <= 40; ++i) {
        const double x = 1000 + 100 * i;
        v.push_back({x, 60 * (1 - std::fabs(x - 3000) / 2000)});
    }
    tag_t sharp = onHull(v, false);
    // A loop round (3000, 45 degrees).
    std::vector<std::pair<double, double>> loop;
    for (int i = 0; i < 24; ++i) loop.push_back({3000 + 1000 * std::cos(i * kPi / 12), 45 + 20 * std::sin(i * kPi / 12)});
    tag_t closed = onHull(loop, true);
    FEATURE_RECORD* record = commit(builder(body, [&](ShellExpansionBuilder* b) { addCurves(b, {sharp, closed}); }));
    ASSERT_NE(nullptr, record);
    std::multimap<tag_t, tag_t> out = outputs(record);
    ASSERT_EQ(1u, out.count(sharp));
    ASSERT_EQ(1u, out.count(closed));
    // Straight between the developed points at the frames 2400 and 3000:
    // half way it is at the mean of their girths.
    tag_t mappedSharp = out.find(sharp)->second;
    const double mid[3] = {2700, 0, R * (42 + 60) / 2 * kPi / 180};
    EXPECT_LT(distanceTo(mappedSharp, mid), 0.01);
    const double apex[3] = {3000, 0, R * kPi / 3};
    EXPECT_LT(distanceTo(mappedSharp, apex), 0.01);
    // The loop comes back to its start smoothly.
    tag_t mappedLoop = out.find(closed)->second;
    EVC_p_t e = nullptr;
    ASSERT_EQ(0, EVC_initialize(mappedLoop, &e));
    double limits[2], a[3], b[3], da[3], db[3];
    EVC_ask_curve_limits(e, limits);
    EVC_evaluate(e, 1, limits[0], a, da);
    EVC_evaluate(e, 1, limits[1], b, db);
    EVC_free(e);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(a[k], b[k], 1e-6) << k;
        EXPECT_NEAR(da[k], db[k], 1e-6 * (1 + std::fabs(da[k]))) << k;
    }
    // Its developed points: at x 3000 the loop crosses at 25 and 65 degrees.
    const double low[3] = {3000, 0, R * 25 * kPi / 180}, high[3] = {3000, 0, R * 65 * kPi / 180};
    EXPECT_LT(distanceTo(mappedLoop, low), 0.5);
    EXPECT_LT(distanceTo(mappedLoop, high), 0.5);
}

}  // namespace shell_expansion_shapes_test

namespace shell_expansion_pieces_test {

using namespace Vemo;
using shell_expansion_planes_test::ShellExpansionRun;

TEST_F(ShellExpansionRun, ASectionOfThreePiecesKeepsNoGirthAndIsTriedOnceMoreAPlaneOn) {
    // Two holes in the hull from x 4000 to 4400 (across TF7 at 4200), one
    // reaching from 1000 to 1500 above the keel and one from 2000 to 2500:
    // the sections there fall into three pieces.
    tag_t body = hull();
    tag_t kernel = SOLID_ask_kernel_body(body);
    tag_t tools[2] = {NULL_TAG, NULL_TAG};
    const double zs[2][2] = {{1000, 1500}, {2000, 2500}};
    for (int i = 0; i < 2; ++i) {
        QG_AXIS2_sf_t at = {{4.2, 0, zs[i][0] * 0.001}, {0, 0, 1}, {1, 0, 0}};
        QG_BODY_create_solid_block(0.4, 6.0, (zs[i][1] - zs[i][0]) * 0.001, &at, &tools[i]);
    }
    QG_BODY_boolean_o_t o = {1, QG_boolean_subtract, 0};
    int n = 0;
    tag_t* made = nullptr;
    ASSERT_EQ(0, QG_BODY_boolean(kernel, 2, tools, &o, &n, &made, nullptr, nullptr));
    SM_free(made);
    FEATURE_RECORD* record = commit(builder(body));
    ASSERT_NE(nullptr, record);
    std::vector<double> planes = planesOfRun(record);
    // TF7 and the plane tried after it have no girth; the one after that
    // is not tried again.
    EXPECT_NE(planes.end(), std::find_if(planes.begin(), planes.end(), [](double x) { return std::fabs(x - 4201) < 1e-6; }));
    EXPECT_EQ(planes.end(), std::find_if(planes.begin(), planes.end(), [](double x) { return std::fabs(x - 4202) < 1e-6; }));
    std::multimap<tag_t, tag_t> out = outputs(record);
    EXPECT_EQ(0u, out.count(frameAt(4200)));
    EXPECT_EQ(1u, out.count(frameAt(3600)));
    EXPECT_EQ(1u, out.count(frameAt(4800)));
}

}  // namespace shell_expansion_pieces_test

namespace shell_expansion_two_pieces_test {

using namespace Vemo;
using ShipJA::ShellExpansionBuilder;
using shell_expansion_planes_test::ShellExpansionRun;
using shell_expansion_test::endsOf;
using shell_expansion_test::Ends;
using shell_expansion_test::kPi;
using shell_expansion_test::R;

TEST_F(ShellExpansionRun, ASectionOfTwoPiecesLiftsTheFramesAfterItByTheLowerPiecesExcess) {
    // A hole in the hull from x 4000 to 4400 (across TF7 at 4200) from 1000
    // to 1500 above the keel; measured from the centre plane, both pieces
    // of the section there are kept.
    tag_t body = hull();
    tag_t tool = NULL_TAG;
    QG_AXIS2_sf_t at = {{4.2, 0, 1.0}, {0, 0, 1}, {1, 0, 0}};
    QG_BODY_create_solid_block(0.4, 6.0, 0.5, &at, &tool);
    QG_BODY_boolean_o_t o = {1, QG_boolean_subtract, 0};
    int n = 0;
    tag_t* made = nullptr;
    ASSERT_EQ(0, QG_BODY_boolean(SOLID_ask_kernel_body(body), 1, &tool, &o, &n, &made, nullptr, nullptr));
    SM_free(made);
    FEATURE_RECORD* record =
        commit(builder(body, [&](ShellExpansionBuilder* b) { b->GetBasePlane()->SetValue(plane("Y")); }));
    ASSERT_NE(nullptr, record);
    std::multimap<tag_t, tag_t> out = outputs(record);
    // The lower piece runs from the keel to z 1000, the upper one from z
    // 1500 to the side.
    const double lower = R * std::acos(2.0 / 3), upper = R * (kPi / 2 - std::acos(0.5));
    const double excess = lower - 1000;
    std::vector<tag_t> cut = curvesOf(out, frameAt(4200));
    ASSERT_EQ(2u, cut.size());
    std::vector<std::pair<double, double>> spans;
    for (tag_t c : cut) {
        Ends e = endsOf(c);
        EXPECT_NEAR(4200, e.start[0], 1e-6);
        spans.push_back({std::min(e.start[2], e.end[2]), std::max(e.start[2], e.end[2])});
    }
    std::sort(spans.begin(), spans.end());
    // The lower piece stays on the keel; the upper one goes up by the
    // excess from its own height.
    EXPECT_NEAR(0, spans[0].first, 0.01);
    EXPECT_NEAR(lower, spans[0].second, 0.01);
    EXPECT_NEAR(1500 + excess, spans[1].first, 0.01);
    EXPECT_NEAR(1500 + excess + upper, spans[1].second, 0.01);
    // The frames before keep their place, those after go up by the excess.
    struct Frame {
        double x, start;
    } frames[] = {{3600, 0}, {4800, excess}, {6000, excess}};
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.x);
        std::vector<tag_t> lines = curvesOf(out, frameAt(f.x));
        ASSERT_EQ(1u, lines.size());
        Ends e = endsOf(lines[0]);
        EXPECT_NEAR(f.start, std::min(e.start[2], e.end[2]), 0.01);
        EXPECT_NEAR(f.start + kPi * R / 2, std::max(e.start[2], e.end[2]), 0.01);
    }
}

}  // namespace shell_expansion_two_pieces_test
