// The stiffener maker's sweep: the stations swept along the path into a solid
// whose faces carry their section edge, role and label; several wire
// sections closed by end caps; the trial sheet of the base line; and what a
// rejected or failing sweep leaves behind.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "plate_sheets.h"
#include "ship/no/ind/core/ship_error_table.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "stiffener_fixtures.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/kernel_ops.h"
#include "vemo/kernel_qgp.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/sm.h"

using namespace StiffenerFx;
using Vemo::Ship::StiffenerMaker;

namespace {

std::string KernelType(tag_t entity) {
    char* text = SHIP_UTILS_get_qg_attr_value(entity, "RAREVIRE/MK_TYPE", 0);
    std::string value = text ? text : "<none>";
    SM_free(text);
    return value;
}

int BodyType(tag_t body) {
    int type = 0;
    QG_BODY_ask_type(body, &type);
    return type;
}

// Labels of the body's faces, sorted.
std::multiset<int> Labels(tag_t body) {
    std::multiset<int> labels;
    for (tag_t f : PlateFx::KernelFaces(body)) labels.insert(FieldOf(f, StiffenerMaker::kLabel));
    return labels;
}

class StiffenerSweep : public ::testing::Test {
protected:
    void SetUp() override {
        SHIP_init_error_table();
        PlateFx::NewPart("stiffener_sweep");
        m_plate = RolePlate();
        m_top = PlateFx::Collector({Face(m_plate, 0, 0, 1)});
    }
    void TearDown() override { PART_close_all(); }
    tag_t Line800() const { return PlateFx::LineSection({{100, 250, 12}, {900, 250, 12}}, false); }

    tag_t m_plate = NULL_TAG;
    tag_t m_top = NULL_TAG;
};

struct SweepCase {
    std::string name;
    std::function<void(Maker&)> stations;
};

// Whatever the stations (one face, a twisted face, or wire sections at both
// ends that the caps close), the body is the 100 x 10 plate section along
// 800 with its faces labelled by section edge and path edge, the caps 1 and 2.
TEST_F(StiffenerSweep, StationsSweepIntoTheLabelledSolid) {
    const std::vector<SweepCase> cases = {
        {"one face section (face normal)", [](Maker& m) { m.AddStation({100, 250, 12}, true); }},
        {"one face section held by a vector",
         [](Maker& m) {
             m.SetOrientType(JA_STIFFENER_BUILDER_OrientationMethod_Vector);
             const double up[3] = {0, 0, 1};
             m.SetOrientVector(DIRR_create(up));
             m.AddStation({100, 250, 12}, true);
         }},
        {"one face section with a twist law of zeros",
         [](Maker& m) {
             m.SetOrientType(JA_STIFFENER_BUILDER_OrientationMethod_DatumCSYS);
             m.AddStation({100, 250, 12}, true);
             m.AddStation({500, 250, 12}, true, false, 0.0, false);
             m.AddStation({900, 250, 12}, true, false, 0.0, false);
         }},
        {"wire sections at both ends, capped",
         [](Maker& m) {
             m.AddStation({100, 250, 12}, false);
             m.AddStation({900, 250, 12}, false);
         }},
    };
    for (const SweepCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = PlateFx::SessionBodyCount();
        tag_t body = NULL_TAG;
        {
            Maker m;
            m.RunPlateSectionToPath(m_top, Line800());
            c.stations(m);
            body = m.CreateQgSweptBody(true);
        }
        ASSERT_NE(body, NULL_TAG);
        EXPECT_EQ(BodyType(body), QG_BODY_type_solid);
        EXPECT_NEAR(VolumeMm3(body), 800000.0, 1.0);
        // A path vertex mid-way (the twist station) splits each side face
        // in two: both halves keep the side's label.
        const std::multiset<int> labels = Labels(body);
        EXPECT_EQ(std::set<int>(labels.begin(), labels.end()), (std::set<int>{1, 2, 10001, 10002, 10003, 10004}));
        EXPECT_EQ(labels.count(1), 1u);
        EXPECT_EQ(labels.count(2), 1u);
        const char* roles[5] = {"", "MOLDINGLINE", "BASELINE", "OPPOSINGMOLDINGLINE", "TOPLINE"};
        for (tag_t f : PlateFx::KernelFaces(body)) {
            int role = FieldOf(f, StiffenerMaker::kSectionRole);
            if (role < 1) continue;
            EXPECT_EQ(FieldOf(f, StiffenerMaker::kSectionEdgeNumber), role);
            EXPECT_EQ(KernelType(f), roles[role]);
        }
        // The base-line face lies on the plate's top (z = 12) and the body
        // stands above it.
        std::vector<double> box = Box(body);
        EXPECT_NEAR(box[2], 12, 1e-3);
        EXPECT_NEAR(box[5], 112, 1e-3);
        EXPECT_NEAR(box[0], 100, 1e-3);
        EXPECT_NEAR(box[3], 900, 1e-3);
        // Only the body outlives the maker.
        EXPECT_EQ(PlateFx::SessionBodyCount(), before + 1);
        QG_ENTITY_delete(1, &body);
    }
}

TEST_F(StiffenerSweep, TrialSweepOfTheBaseLineIsAnUncappedSheetTracingItsEnds) {
    Maker m;
    m.RunPlateSectionToPath(m_top, Line800());
    m.AddStation({100, 250, 12}, false, true);
    m.AddStation({900, 250, 12}, false, true);
    tag_t sheet = m.CreateQgSweptBody(false);
    ASSERT_NE(sheet, NULL_TAG);
    EXPECT_EQ(BodyType(sheet), QG_BODY_type_sheet);
    EXPECT_EQ(PlateFx::KernelFaces(sheet).size(), 1u);
    std::multiset<int> ends;
    for (tag_t e : PlateFx::KernelEdges(sheet)) {
        int mark = FieldOf(e, StiffenerMaker::kBaseLineEnd);
        if (mark > 0) ends.insert(mark);
    }
    EXPECT_EQ(ends, (std::multiset<int>{1, 2}));
    QG_ENTITY_delete(1, &sheet);
}

TEST_F(StiffenerSweep, CapsCloseOnlyASheetOfSeveralWireSections) {
    struct Case {
        std::string name;
        std::function<void(Maker&)> stations;
        bool capped;
    };
    const std::vector<Case> cases = {
        {"one section: nothing to cap", [](Maker& m) { m.AddStation({100, 250, 12}, false); }, false},
        {"a first section that is a face: left open",
         [](Maker& m) {
             m.AddStation({100, 250, 12}, true);
             m.AddStation({900, 250, 12}, false);
         },
         false},
        {"two wire sections: capped",
         [](Maker& m) {
             m.AddStation({100, 250, 12}, false);
             m.AddStation({900, 250, 12}, false);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Maker m;
        m.RunPlateSectionToPath(m_top, Line800());
        c.stations(m);
        // An open sheet swept from the first station's wire stands for the
        // sweep's result.
        tag_t sheet = NULL_TAG;
        {
            Maker w;
            w.RunPlateSectionToPath(m_top, Line800());
            w.AddStation({100, 250, 12}, false);
            w.AddStation({900, 250, 12}, false);
            sheet = w.CreateQgSweptBody(false);
        }
        const int before = PlateFx::SessionBodyCount();
        tag_t result = m.AddEndCapsToSweptSheet(sheet);
        EXPECT_EQ(result, sheet);
        EXPECT_EQ(BodyType(result), c.capped ? QG_BODY_type_solid : QG_BODY_type_sheet);
        EXPECT_EQ(Labels(result).count(1), c.capped ? 1u : 0u);
        EXPECT_EQ(Labels(result).count(2), c.capped ? 1u : 0u);
        EXPECT_EQ(PlateFx::SessionBodyCount(), before);
        QG_ENTITY_delete(1, &result);
    }
    Maker m;
    EXPECT_EQ(m.AddEndCapsToSweptSheet(NULL_TAG), NULL_TAG);
}

// Sweeps that make nothing: missing stations give no body, the kernel's
// faults become the maker's codes, and nothing temporary is left.
TEST_F(StiffenerSweep, FailedSweepsLeaveNoBodies) {
    struct Case {
        std::string name;
        std::function<void(Maker&)> stations;
        int code;
    };
    const std::vector<Case> cases = {
        {"no stations: no body", [](Maker&) {}, 0},
        {"a placement that gives the section no direction across the path",
         [](Maker& m) {
             // Lock faces whose normal runs along the path.
             const double centre[3] = {0.1, 0.25, 0.1}, normal[3] = {1, 0, 0};
             tag_t sheet = NULL_TAG;
             QGP_BODY_make_sheet_square(centre, normal, 0.5, &sheet);
             m.ReplaceSheet(sheet);
             m.SetPlanar(false);
             m.SetPathIsG1(true);
             m.AddStation({100, 250, 12}, true);
         },
         3686209},
        {"sections of mixed kinds", [](Maker& m) {
             m.AddStation({100, 250, 12}, true);
             m.AddStation({900, 250, 12}, false);
         },
         MODL_ERR_KERNEL_QUERY},
        {"vector orientation without its vector",
         [](Maker& m) {
             m.SetOrientType(JA_STIFFENER_BUILDER_OrientationMethod_Vector);
             m.AddStation({100, 250, 12}, true);
         },
         3686217},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = PlateFx::SessionBodyCount();
        tag_t body = NULL_TAG;
        int code = 0;
        {
            Maker m;
            m.RunPlateSectionToPath(m_top, Line800());
            c.stations(m);
            code = PlateFx::CodeOf([&] { body = m.CreateQgSweptBody(true); });
        }
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(body, NULL_TAG);
        EXPECT_EQ(PlateFx::SessionBodyCount(), before);
    }
}

}  // namespace
