// The end cut feature on a flat bar 200 x 12 x 1000 built by a fixture
// feature of a millimetre part: the texts it writes on the end, what its
// update does with bad inputs, its slaves as dependees, what it reports to
// the host, and the reference values it gives its library sketches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "steel_fixtures.h"
#include "ship/no/ind/Ship_EndCutParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelFeatureSpreadsheetParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/endcuts/Ship_EndCutAttr.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/env.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/face_label.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/kernel_qgp.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/om_set.h"
#include "vemo/parent_select.h"
#include "vemo/part.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using Vemo::FEATURE_RECORD;
using Vemo::UString;
using Vemo::Ship::EndCutParms;
using Vemo::Ship::SteelFeatureSpreadsheetParms;

namespace {

constexpr double kOneDegree = 0.01745329251994328;

void Role(tag_t body, double x, double y, double z, const char* value) {
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(body, x, y, z), "MK_TYPE", value);
}

// The flat bar: x 0..12 (molding face at x = 0), z 0..200 (base line at
// z = 0), y 0..1000; the end cut sits on its end face towards +y.
class EndCutFeature : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        static int parts = 0;
        part = PlateFx::NewPart("endcut_feature_" + std::to_string(++parts));
        partTag = OM_ask_object_tag(part);
        bar = SteelFx::MarkedFlatBar();
        kbar = SOLID_ask_kernel_body(bar);
        endFace = PlateFx::FaceFacing(bar, 0, 1, 0);
        sideEdge = PlateFx::EdgeBetween(bar, {0, 1, 0}, {0, 0, -1});
        // An edge of the bar's other end: on no face of the end.
        farEdge = PlateFx::EdgeBetween(bar, {0, -1, 0}, {0, 0, -1});
    }
    void TearDown() override { PART_close_all(); }

    // An end cut on the face and edge with `slaves` sketch features (none
    // of which has a sketch) and the three values, not yet built.
    FEATURE_RECORD* NewEndCut(tag_t face, tag_t edge, int slaves, const char* tilt = "0", const char* shear = "0",
                              const char* offset = "0") {
        return SteelFx::NewEndCut(face, edge, slaves, std::to_string(++count), tilt, shear, offset);
    }
    // Gives the end cut's web (0) or toe (1) slave the library sketch.
    static void GiveSketch(FEATURE_RECORD* record, int slave, tag_t sketch) {
        FREC_add_slave_feature(FREC_ask_slave_features(record)[slave], SKETCH_ask_feature(sketch), false);
    }
    // The labels of the end cut's faces on the bar by the face's middle.
    std::vector<std::pair<int, std::vector<double>>> LabelledFaces(FEATURE_RECORD* record) const {
        std::vector<std::pair<int, std::vector<double>>> out;
        for (tag_t f : PlateFx::KernelFaces(kbar)) {
            FEATURE_RECORD* owner = nullptr;
            int number = FREF_ask_face_label_of_face(f, &owner, nullptr);
            if (owner != record) continue;
            double p[3], n[3];
            QGP_FACE_GetMidFaceNormal(f, p, n);
            out.push_back({number, {p[0] * 1000, p[1] * 1000, p[2] * 1000}});
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    int Build(FEATURE_RECORD* record) {
        CM_include_frec(record, true);
        return CM_apply_frec(record, true);
    }
    static EndCutParms* Parms(FEATURE_RECORD* r) { return static_cast<EndCutParms*>(r->GetParms()); }
    tag_t EndNow() const { return PlateFx::KernelFaceFacing(kbar, 0, 1, 0); }

    Vemo::PART_part* part = nullptr;
    tag_t partTag = NULL_TAG, bar = NULL_TAG, kbar = NULL_TAG, endFace = NULL_TAG, sideEdge = NULL_TAG,
          farEdge = NULL_TAG;
    int count = 0;
};

// The texts of the end: the perpendicular defaults without sketches and
// values, the values with their labels otherwise, approximate angles for a
// neat trim; a toe text left from before goes.
TEST_F(EndCutFeature, WritesTheManufacturingTextsOnTheEnd) {
    struct Case {
        const char* name;
        const char* tilt;
        JA_END_CUT_BUILDER_LimitTypes limit;
        const char* parameter;
        const char* size;
    };
    const Case cases[] = {
        {"no sketch, all values 0", "0", JA_END_CUT_BUILDER_LimitTypes_Value, "PERPENDICULAR", "SQUARE"},
        {"tilted", "10", JA_END_CUT_BUILDER_LimitTypes_Value,
         "PERPENDICULAR, TAPER_ANGLE =  0.00, TAPER_OFFSET =  0.00, TILT_ANGLE = 10.00, SHEAR_ANGLE =  0.00, "
         "OFFSET =  0.00",
         "SQUARE"},
        {"neat trim", "10", JA_END_CUT_BUILDER_LimitTypes_NeatTrim,
         "PERPENDICULAR, TAPER_ANGLE =  0.00, TAPER_OFFSET =  0.00, TILT_ANGLE = 10.00 (APPROXIMATE), "
         "SHEAR_ANGLE =  0.00 (APPROXIMATE), OFFSET =  0.00",
         "SQUARE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(endFace, "VUZ_SIZE2", UString("OLD"));
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(endFace, "VUZ_PARAMETER2", UString("OLD"));
        FEATURE_RECORD* r = NewEndCut(endFace, sideEdge, 2, c.tilt);
        Parms(r)->SetLimitType(c.limit);
        ASSERT_EQ(0, Build(r));
        std::vector<tag_t> top = FREC_ask_top_faces(r);
        ASSERT_FALSE(top.empty());
        for (tag_t face : top) {
            EXPECT_EQ(PlateFx::HostString(face, "VUZ_TYPE"), "ENDCUT");
            EXPECT_EQ(PlateFx::HostString(face, "VUZ_PARAMETER"), c.parameter);
            EXPECT_EQ(PlateFx::HostString(face, "VUZ_SIZE"), c.size);
            EXPECT_EQ(PlateFx::HostString(face, "VUZ_SIZE2"), "<none>");
            EXPECT_EQ(PlateFx::HostString(face, "VUZ_PARAMETER2"), "<none>");
        }
        // Nothing of the cut's temporary facts stays on the bar.
        for (tag_t f : PlateFx::KernelFaces(kbar)) EXPECT_EQ(SHIP_ENDCUT_ATTR_ask_attribute(f, false), NULL_TAG);
        TearDown();
    }
}

// A tilt turns the end about the side edge: the end normal turns by the
// tilt; the bar keeps its volume only untilted.
TEST_F(EndCutFeature, TiltTurnsTheEnd) {
    FEATURE_RECORD* r = NewEndCut(endFace, sideEdge, 2, "10");
    ASSERT_EQ(0, Build(r));
    double p[3], n[3];
    QGP_FACE_GetMidFaceNormal(EndNow(), p, n);
    EXPECT_NEAR(std::acos(std::max(-1.0, std::min(1.0, n[1]))) / kOneDegree, 10.0, 1e-6);
}

// The web and toe sketches are cut out of the end: each notch's faces
// carry the labels of their sketch lines (1000 up for the web, 5000 up for
// the toe): 20 for a taper and 30 for a flange line, the others 40, 50...
// in walking order from the line beyond the end, which leaves no face. A
// flange wider than the web cuts nothing more of a flat bar. A sketch whose
// slave is still being rebuilt cuts nothing.
TEST_F(EndCutFeature, UpdateCutsTheNotchesOfTheSketches) {
    struct Case {
        const char* name;
        bool toe;
        bool toeOutOfDate;
        std::vector<int> labels;
        double removed;  // mm3
    };
    const Case cases[] = {
        {"web", false, false, {1020, 1030, 1050}, 40 * 40 * 12},
        {"web and toe", true, false, {1020, 1030, 1050, 5050, 5060, 5070}, 40 * 40 * 12 + 40 * 30 * 12},
        {"toe out of date", true, true, {1020, 1030, 1050}, 40 * 40 * 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const double before = PlateFx::VolumeMm3(kbar);
        FEATURE_RECORD* r = NewEndCut(endFace, sideEdge, 2);
        GiveSketch(r, 0, SteelFx::NotchSketch(PART_ask_cm_part_of_part_p(part), 20, 60, "30"));
        if (c.toe) GiveSketch(r, 1, SteelFx::NotchSketch(PART_ask_cm_part_of_part_p(part), 150, 180));
        if (c.toeOutOfDate)
            static_cast<SteelFeatureSpreadsheetParms*>(FREC_ask_slave_features(r)[1]->GetParms())
                ->SetSketchOutOfDate(true);
        ASSERT_EQ(0, Build(r));
        EXPECT_NEAR(before - PlateFx::VolumeMm3(kbar), c.removed, 1e-3);
        std::vector<int> labels;
        for (const auto& f : LabelledFaces(r))
            if (f.first != 1) labels.push_back(f.first);
        labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
        EXPECT_EQ(labels, c.labels);
        for (const auto& f : LabelledFaces(r)) {
            // The flange line is the notch's deep face, the taper line its top.
            const double at = f.first == 1030 ? f.second[1] : f.second[2];
            const double expected = f.first == 1030 ? 1000 - 40 : f.first == 1020 ? 60 : f.first == 1050 ? 20 : at;
            EXPECT_NEAR(at, expected, 1e-6) << "face labelled " << f.first;
        }
        // A toe sketch gives the end its toe texts.
        const std::string toeText = PlateFx::HostString(PlateFx::FaceFacing(bar, 0, 1, 0), "VUZ_PARAMETER2");
        EXPECT_EQ(toeText != "<none>", c.toe);
        TearDown();
    }
}

// An edited end cut cuts the end as the bar was before it, not the end it
// cut before: a tilt edited from 10 to 20 degrees turns the end by 20, and
// back to 10 gives the bar of the first build.
TEST_F(EndCutFeature, AnEditedTiltStartsFromTheUncutBar) {
    FEATURE_RECORD* r = NewEndCut(endFace, sideEdge, 0, "10");
    ASSERT_EQ(0, Build(r));
    const double first = PlateFx::VolumeMm3(kbar);
    const struct {
        const char* tilt;
        double degrees;
    } edits[] = {{"20", 20}, {"10", 10}};
    for (const auto& e : edits) {
        SCOPED_TRACE(e.tilt);
        ASSERT_EQ(0, EXP_edit_exp(partTag, Parms(r)->GetTiltAngle(), e.tilt));
        ASSERT_EQ(0, UPDATE_do_update());
        kbar = SOLID_ask_kernel_body(bar);
        double p[3], n[3];
        QGP_FACE_GetMidFaceNormal(EndNow(), p, n);
        EXPECT_NEAR(std::acos(std::max(-1.0, std::min(1.0, n[1]))) / kOneDegree, e.degrees, 1e-6);
        EXPECT_FALSE(FREC_ask_state(r) & Vemo::FREC_STATE_FAILED);
    }
    EXPECT_NEAR(PlateFx::VolumeMm3(kbar), first, 1e-3);
}

// Bad inputs end the update with the end cut's code and leave the bar as
// it was, without the temporary attribute: an end the kernel cannot move
// as asked (moved past the bar's other end, turned so far that its
// neighbours cannot follow) fails instead of keeping the old end, and a
// long face of the bar is no end to cut.
TEST_F(EndCutFeature, FailedUpdatesKeepTheBar) {
    enum Input {
        kFarEdge,
        kDeletedFace,
        kLimitOfThreeSheets,
        kOffsetLongerThanBar,
        kPlaneBehindBar,
        kPlaneAlongBar,
        kTilt80,
        kTilt89_9,
        kMouldingFace
    };
    struct Case {
        const char* name;
        Input input;
        int code;
    };
    const Case cases[] = {
        {"edge not on the placement face", kFarEdge, 3686152},
        {"placement face deleted", kDeletedFace, 3686151},
        // A limiting profile whose side faces are three separate sheets:
        // a plate with two holes, its caps marked as top and base.
        {"limiting body of three sheets", kLimitOfThreeSheets, 3686159},
        {"offset longer than the bar", kOffsetLongerThanBar, 3686151},
        {"limit plane behind the bar", kPlaneBehindBar, 3686151},
        {"limit plane along the bar", kPlaneAlongBar, 3686158},
        {"tilt of 80 degrees", kTilt80, 3686158},
        {"tilt of 89.9 degrees", kTilt89_9, 3686158},
        {"moulding face", kMouldingFace, 3686160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const double before = PlateFx::VolumeMm3(kbar);
        FEATURE_RECORD* r = nullptr;
        if (c.input == kOffsetLongerThanBar) {
            r = NewEndCut(endFace, sideEdge, 2, "0", "0", "-1500");
        } else if (c.input == kTilt80 || c.input == kTilt89_9) {
            r = NewEndCut(endFace, sideEdge, 2, c.input == kTilt80 ? "80" : "89.9");
        } else if (c.input == kMouldingFace) {
            r = NewEndCut(PlateFx::FaceFacing(bar, -1, 0, 0), PlateFx::EdgeBetween(bar, {-1, 0, 0}, {0, 0, -1}), 2);
        } else if (c.input == kPlaneBehindBar || c.input == kPlaneAlongBar) {
            const bool behind = c.input == kPlaneBehindBar;
            const std::vector<double> origin = behind ? std::vector<double>{0, -500, 0} : std::vector<double>{100, 0, 0};
            const std::vector<double> normal = behind ? std::vector<double>{0, 1, 0} : std::vector<double>{1, 0, 0};
            r = NewEndCut(endFace, sideEdge, 2);
            Parms(r)->SetLimitType(JA_END_CUT_BUILDER_LimitTypes_Plane);
            Parms(r)->SetLimitObject(DPLANE_create(origin.data(), normal.data()));
        } else if (c.input == kDeletedFace) {
            // A face of a second bar that is deleted before the update.
            tag_t other = PlateFx::MakeBody([] { return PlateFx::FlatPlate(); });
            tag_t face = PlateFx::FaceFacing(other, 0, 0, 1);
            tag_t edge = TOPOL_ask_object_of_kernel(PlateFx::KernelEdges(SOLID_ask_kernel_body(other))[0]);
            r = NewEndCut(face, edge, 2, "10");
            FREC_delete_features({PlateFx::RecordOfBody(other)});
        } else {
            r = NewEndCut(endFace, c.input == kFarEdge ? farEdge : sideEdge, 2, "10");
        }
        if (c.input == kLimitOfThreeSheets) {
            tag_t holes = PlateFx::MakeBody([] { return PlateFx::HolePlate(2); });
            Role(holes, 0, 0, 1, "TOPLINE");
            Role(holes, 0, 0, -1, "BASELINE");
            Parms(r)->SetLimitType(JA_END_CUT_BUILDER_LimitTypes_NeatTrim);
            Parms(r)->SetLimitObject(holes);
        }
        EXPECT_EQ(Build(r), c.code);
        EXPECT_NEAR(PlateFx::VolumeMm3(kbar), before, 1e-6);
        double p[3], n[3];
        QGP_FACE_GetMidFaceNormal(EndNow(), p, n);
        EXPECT_NEAR(n[1], 1.0, 1e-9);
        for (tag_t f : PlateFx::KernelFaces(kbar)) EXPECT_EQ(SHIP_ENDCUT_ATTR_ask_attribute(f, false), NULL_TAG);
        TearDown();
    }
}

// Only an end cut with exactly a web and a toe slave cuts, writes texts and
// reports its slaves, web first, as dependees.
TEST_F(EndCutFeature, OnlyTwoSlavesCount) {
    for (int slaves : {1, 2, 3}) {
        SCOPED_TRACE(slaves);
        SetUp();
        FEATURE_RECORD* r = NewEndCut(endFace, sideEdge, slaves);
        // The first slave holds the web notch: only a record of two slaves
        // cuts it.
        GiveSketch(r, 0, SteelFx::NotchSketch(PART_ask_cm_part_of_part_p(part), 20, 60, "30"));
        const double before = PlateFx::VolumeMm3(kbar);
        ASSERT_EQ(0, Build(r));
        EXPECT_NEAR(before - PlateFx::VolumeMm3(kbar), slaves == 2 ? 40 * 40 * 12 : 0, 1e-3);
        std::vector<tag_t> reported;
        Parms(r)->ask_more_dependees(
            0, [](tag_t t, int, void* list) { static_cast<std::vector<tag_t>*>(list)->push_back(t); }, &reported);
        std::vector<tag_t> expected;
        if (slaves == 2)
            for (FEATURE_RECORD* s : FREC_ask_slave_features(r)) expected.push_back(OM_ask_object_tag(s));
        EXPECT_EQ(reported, expected);
        const std::string type = PlateFx::HostString(PlateFx::FaceFacing(bar, 0, 1, 0), "VUZ_TYPE");
        EXPECT_EQ(type, slaves == 2 ? "ENDCUT" : "<none>");
        TearDown();
    }
}

// What the feature tells the host: its parents, expressions and the parents
// offered for reselection, its names.
TEST_F(EndCutFeature, AnswersTheHost) {
    FEATURE_RECORD* r = NewEndCut(endFace, sideEdge, 2);
    EndCutParms* p = Parms(r);
    Vemo::OM::Set* parents = static_cast<Vemo::OM::Set*>(OM_create_object(Vemo::OM::SetClassId));
    p->GetParents(r, 0, parents);
    EXPECT_TRUE(parents->Contains(OM_ask_object_tag(p->GetPlacementFace())));
    EXPECT_TRUE(parents->Contains(OM_ask_object_tag(p->GetPlacementEdge())));

    std::vector<Vemo::EXP_expression*> exps;
    std::vector<UString> labels;
    p->AskExps(nullptr, nullptr, exps, labels);
    std::vector<std::string> own;
    for (std::size_t i = exps.size() - 5; i < labels.size(); ++i) own.push_back(labels[i].str());
    EXPECT_EQ(own, (std::vector<std::string>{"Tilt Angle", "Shear Angle", "Offset", "Draft Offset", "Draft Angle"}));

    int n = 0;
    Vemo::CMCP_parent_select_c* entries = nullptr;
    p->AskUiParents(r, &n, &entries);
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(entries[0].label, "Placement Face");
    EXPECT_STREQ(entries[1].label, "Placement Edge");
    SM_free(entries);

    EXPECT_EQ(p->GetName().str(), "End Cut");
    char* journal = p->ask_journal_class_name();
    EXPECT_STREQ(journal, "Features.ShipDesign.EndCut");
    SM_free(journal);
}

// The library sketches get the end's height; other values stay.
TEST_F(EndCutFeature, GivesTheSketchesTheEndsReferenceValues) {
    FEATURE_RECORD* r = NewEndCut(endFace, sideEdge, 2);
    std::vector<UString> names = {UString("HEIGHT_REF"), UString("WIDTH")};
    std::vector<UString> values = {UString("0"), UString("35")};
    Parms(r)->ValidateAndUpdateParameters(names, values, nullptr);
    EXPECT_EQ(values[0].str(), "200.000000");
    EXPECT_EQ(values[1].str(), "35");
}

}  // namespace
