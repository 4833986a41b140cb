// The stiffener maker's kernel attributes: construction data fields, the
// spreadsheet parameters of a body, and the hand-over of construction data
// from the sources of a sweep to what it made.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ship/no/ind/profiles/Ship_StiffenerMaker.h"
#include "stiffener_fixtures.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/sm.h"

using StiffenerFx::FieldOf;
using Vemo::Ship::StiffenerMaker;

namespace {

// Gives 0 when the call returns normally and the error's code when it throws the host's exception.
// An exception of another type passes through and fails the test.
int CodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (Vemo::Error::Exception& e) {
        // The exception is acknowledged before its code is read, so the error counts as handled
        // and does not linger into later calls.
        e.Acknowledge();
        return e.askCode();
    }
    return 0;
}

// Takes over an array the kernel allocated: the elements are copied and the array is freed, so the
// caller must not use it afterwards.
std::vector<tag_t> Take(int n, tag_t* a) {
    std::vector<tag_t> v(a, a + n);
    SM_free(a);
    return v;
}

// A wire body of straight lines through the points.
tag_t Polyline(const std::vector<std::array<double, 3>>& points, std::vector<tag_t>* edges) {
    // n points give n - 1 edges. The lines serve only to build the wire and are deleted at the
    // end, so the caller owns just the body and must delete it.
    std::vector<tag_t> lines;
    std::vector<QG_INTERVAL_t> intervals;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        double d[3], l = 0;
        // Sums the squares of the three differences in the same pass. The points used in this file
        // lie 1 apart, so d has length 1 and the interval below runs from 0 to 1.
        for (int k = 0; k < 3; ++k) d[k] = points[i + 1][k] - points[i][k], l += d[k] * d[k];
        l = std::sqrt(l);
        tag_t line = NULL_TAG;
        QG_LINE_create(points[i].data(), d, &line);
        lines.push_back(line);
        intervals.push_back({{0.0, l}});
    }
    tag_t body = NULL_TAG;
    int n = 0;
    tag_t* e = nullptr;
    QG_CURVE_make_wire_body(static_cast<int>(lines.size()), lines.data(), intervals.data(), nullptr, &body, &n, &e,
                            nullptr);
    *edges = Take(n, e);
    QG_ENTITY_delete(static_cast<int>(lines.size()), lines.data());
    return body;
}

// The wire has two edges meeting at a corner, and most tests put their attributes on the wire or
// its edges. These are kernel bodies outside any part, so closing parts would not remove them:
// tests add further bodies to m_bodies and TearDown deletes them.
class StiffenerAttributes : public ::testing::Test {
protected:
    void SetUp() override { m_wire = Polyline({{{0, 0, 0}}, {{1, 0, 0}}, {{1, 1, 0}}}, &m_edges); }
    void TearDown() override {
        for (tag_t b : m_bodies) {
            // Asks whether the tag still stands for an entity, so a body that is already gone is
            // not deleted twice.
            logical is = 0;
            QG_ENTITY_is(b, &is);
            if (is) QG_ENTITY_delete(1, &b);
        }
        QG_ENTITY_delete(1, &m_wire);
    }
    tag_t m_wire = NULL_TAG;
    std::vector<tag_t> m_edges;
    std::vector<tag_t> m_bodies;
};

TEST_F(StiffenerAttributes, FieldsAreSetOneAtATimeAndReadersAnswerFalseWhenUnset) {
    tag_t e = m_edges[0];
    EXPECT_EQ(FieldOf(e, StiffenerMaker::kSectionEdgeNumber), -1);  // no attribute yet
    StiffenerMaker::AddStiffenerQgAttr(e, StiffenerMaker::kSectionEdgeNumber, 3);
    StiffenerMaker::AddStiffenerQgAttr(e, StiffenerMaker::kSectionRole, 2);
    StiffenerMaker::AddStiffenerQgThicknessAttr(e, 12.5);
    StiffenerMaker::AddStiffenerQgAttr(e, StiffenerMaker::kSectionEdgeNumber, 4);  // changes only that field
    // The role and the thickness written in between must survive the second write of the edge
    // number.
    EXPECT_EQ(FieldOf(e, StiffenerMaker::kSectionEdgeNumber), 4);
    EXPECT_EQ(FieldOf(e, StiffenerMaker::kSectionRole), 2);
    EXPECT_EQ(FieldOf(e, StiffenerMaker::kPathEdgeNumber), -1);  // empty field
    double t = -1;
    EXPECT_TRUE(StiffenerMaker::GetStiffenerQgThicknessAttr(e, t));
    EXPECT_DOUBLE_EQ(t, 12.5);
    // The second edge never got a thickness. The reader answers false and also sets the output to
    // 0, so the 12.5 read before does not stay behind.
    EXPECT_FALSE(StiffenerMaker::GetStiffenerQgThicknessAttr(m_edges[1], t));
    EXPECT_EQ(t, 0.0);

    // Entity 0: writers do nothing, readers answer false.
    StiffenerMaker::AddStiffenerQgAttr(NULL_TAG, 0, 1);
    StiffenerMaker::AddStiffenerQgThicknessAttr(NULL_TAG, 1.0);
    EXPECT_EQ(FieldOf(NULL_TAG, 0), -1);

    // Deleting from the body reaches its edges; vertices keep theirs.
    tag_t vertices[2] = {NULL_TAG, NULL_TAG};
    QG_EDGE_ask_vertices(e, vertices);
    // The mark goes on a vertex of the same edge, so the delete on the body shows how far it
    // reaches: the edge loses its field and the vertex keeps its own.
    StiffenerMaker::AddStiffenerQgAttr(vertices[0], StiffenerMaker::kPathEndMark, 1);
    StiffenerMaker::DeleteStiffenerQgAttrs(m_wire);
    EXPECT_EQ(FieldOf(e, StiffenerMaker::kSectionEdgeNumber), -1);
    EXPECT_EQ(FieldOf(vertices[0], StiffenerMaker::kPathEndMark), 1);
}

TEST_F(StiffenerAttributes, SpreadsheetParametersKeepTheFirstThirtyAndSkipMalformedTexts) {
    std::vector<std::string> names, values;
    // Gives P0 = 0 up to P31 = 310, two more than the attribute keeps.
    for (int i = 0; i < 32; ++i) names.push_back("P" + std::to_string(i)), values.push_back(std::to_string(i * 10));
    StiffenerMaker::AddStiffenerQgSpreadSheetParameterAttrs(m_wire, names, values);
    std::vector<std::string> n, v;
    ASSERT_TRUE(StiffenerMaker::GetStiffenerQgSpreadSheetParameterAttrs(m_wire, n, v));
    ASSERT_EQ(n.size(), 30u);
    EXPECT_EQ(n[0], "P0");
    // The last entry kept is P29 with 29 * 10 = 290; P30 and P31 are dropped without an error.
    EXPECT_EQ(v[29], "290");

    // A second write replaces the attribute; a name holding "=" gives a text
    // with two "=" and is skipped, as is a text stored without one.
    StiffenerMaker::AddStiffenerQgSpreadSheetParameterAttrs(m_wire, {"a=b", "H", "W"}, {"1", "100", "10"});
    // The stored texts are "a=b=1", "H=100" and "W=10". Overwriting the one at index 2 through the
    // kernel leaves a text without "=", which the writer itself does not produce. Of the three,
    // only H can then be read back.
    tag_t def = NULL_TAG, attrib = NULL_TAG;
    QG_ATTDEF_find("RAREVIRE/SPREADSHEET_PARAMETERS", &def);
    QG_ENTITY_ask_first_attrib(m_wire, def, &attrib);
    QG_ATTRIB_set_string(attrib, 2, "novalue");
    // Emptied first, so that the comparison sees the result of this read alone.
    n.clear(), v.clear();
    ASSERT_TRUE(StiffenerMaker::GetStiffenerQgSpreadSheetParameterAttrs(m_wire, n, v));
    EXPECT_EQ(n, std::vector<std::string>({"H"}));
    EXPECT_EQ(v, std::vector<std::string>({"100"}));

    // Names and values go in pairs, so two names with one value are refused with an error.
    EXPECT_EQ(CodeOf([&] { StiffenerMaker::AddStiffenerQgSpreadSheetParameterAttrs(m_wire, {"a", "b"}, {"1"}); }),
              MODL_ERR_KERNEL_QUERY);
    StiffenerMaker::DeleteStiffenerQgSpreadSheetParameterAttrs(m_wire);
    EXPECT_FALSE(StiffenerMaker::GetStiffenerQgSpreadSheetParameterAttrs(m_wire, n, v));
    EXPECT_FALSE(StiffenerMaker::GetStiffenerQgSpreadSheetParameterAttrs(NULL_TAG, n, v));
}

TEST_F(StiffenerAttributes, BodyAnchorAndMountingMethodReadBackUntilDeleted) {
    // The z values differ, 0.3 against 0, so the check on q[2] fails if the reader does not fill
    // the point.
    double p[3] = {0.1, 0.2, 0.3}, q[3] = {0, 0, 0};
    int method = -1;
    EXPECT_FALSE(StiffenerMaker::GetAnchorPtOnStiffenerAttr(m_wire, q));
    StiffenerMaker::AddAnchorPtOnStiffenerAttr(m_wire, p);
    StiffenerMaker::AddMountingMethodAttr(m_wire, 2);
    // The second write replaces the first, so the method reads back as 1 and not 2.
    StiffenerMaker::AddMountingMethodAttr(m_wire, 1);
    ASSERT_TRUE(StiffenerMaker::GetAnchorPtOnStiffenerAttr(m_wire, q));
    EXPECT_DOUBLE_EQ(q[2], 0.3);
    ASSERT_TRUE(StiffenerMaker::GetMountingMethodAttr(m_wire, method));
    EXPECT_EQ(method, 1);
    StiffenerMaker::DeleteAnchorPtOnStiffenerAttr(m_wire);
    StiffenerMaker::DeleteMountingMethodAttr(m_wire);
    EXPECT_FALSE(StiffenerMaker::GetAnchorPtOnStiffenerAttr(m_wire, q));
    EXPECT_FALSE(StiffenerMaker::GetMountingMethodAttr(m_wire, method));
    EXPECT_FALSE(StiffenerMaker::GetMountingMethodAttr(NULL_TAG, method));
}

// One created record of the table: the product is the first edge of a fresh
// wire, the sources are set up with the given fields.
struct SweptCase {
    const char* name;
    // One inner list stands for one source entity. Several sources may have made the same product,
    // and their fields are then combined on it.
    std::vector<std::vector<std::pair<int, int>>> sources;  // per source: (field, value)
    // A side face gets 20000 plus its section edge number, so section edge 3 gives 20003; the path
    // number does not enter into it. An end mark takes the label's place, which is why the third
    // case expects 2 and not 20004. A section number without a path number gives no label.
    int label;                                              // field 5 expected, -1 none
    // The smallest number among the sources: from 3 and 2 the product takes 2.
    int pathNumber;                                         // field 1 expected, -1 none
};

TEST_F(StiffenerAttributes, SweptEntitiesTakeTheirSourcesDataAndLabel) {
    const std::vector<SweptCase> cases = {
        {"side face: section edge 3 along path edge 2", {{{0, 3}, {3, 3}}, {{1, 2}}}, 20003, 2},
        {"smallest path number wins", {{{0, 1}}, {{1, 3}}, {{1, 2}}}, 20001, 2},
        {"end mark replaces the label", {{{0, 4}}, {{1, 1}}, {{2, 2}}}, 2, 1},
        {"section number alone gives no label", {{{0, 4}}}, -1, -1},
    };
    for (const SweptCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<tag_t> productEdges;
        tag_t product = Polyline({{{0, 0, 5}}, {{1, 0, 5}}}, &productEdges);
        // Handed to m_bodies at once, so TearDown deletes it whatever the checks below find.
        m_bodies.push_back(product);
        std::vector<tag_t> sources;
        for (const auto& fields : c.sources) {
            std::vector<tag_t> e;
            m_bodies.push_back(Polyline({{{0, 0, 9}}, {{1, 0, 9}}}, &e));
            // Each source is a wire of its own with the fields on its single edge, so the fields
            // of one source cannot mix with those of another before the sweep data is merged.
            for (auto [f, value] : fields) StiffenerMaker::AddStiffenerQgAttr(e[0], f, value);
            sources.push_back(e[0]);
        }
        // A single record says that all the sources together created one product. It only points
        // at the vectors here, so they must stay alive and unchanged until the call has returned.
        QG_TRACK_record_t record{QG_TRACK_create, static_cast<int>(sources.size()), sources.data(), 1,
                                 &productEdges[0]};
        QG_TRACK_r_t tracking{1, &record};
        StiffenerMaker::AddAttributesToSweptBody(tracking);
        EXPECT_EQ(FieldOf(productEdges[0], StiffenerMaker::kLabel), c.label);
        EXPECT_EQ(FieldOf(productEdges[0], StiffenerMaker::kPathEdgeNumber), c.pathNumber);
    }
}

TEST_F(StiffenerAttributes, RolesOfSweptFacesNameTheirCurveAndCarryTheThickness) {
    // The source carries a role and a thickness but no section or path number. Both must reach the
    // product all the same.
    StiffenerMaker::AddStiffenerQgAttr(m_edges[0], StiffenerMaker::kSectionRole, StiffenerMaker::kMoldingLine);
    StiffenerMaker::AddStiffenerQgThicknessAttr(m_edges[0], 10.0);
    std::vector<tag_t> productEdges;
    m_bodies.push_back(Polyline({{{0, 0, 5}}, {{1, 0, 5}}}, &productEdges));
    QG_TRACK_record_t record{QG_TRACK_create, 1, &m_edges[0], 1, &productEdges[0]};
    QG_TRACK_r_t tracking{1, &record};
    StiffenerMaker::AddAttributesToSweptBody(tracking);
    double t = 0;
    EXPECT_TRUE(StiffenerMaker::GetStiffenerQgThicknessAttr(productEdges[0], t));
    EXPECT_EQ(t, 10.0);
    tag_t def = NULL_TAG, attrib = NULL_TAG;
    // The role is stored on the product as text in a separate attribute, not as a numbered field,
    // so it is read through its own definition. That definition must exist before an attribute can
    // be asked for.
    QG_ATTDEF_find("RAREVIRE/MK_TYPE", &def);
    ASSERT_NE(def, NULL_TAG);
    QG_ENTITY_ask_first_attrib(productEdges[0], def, &attrib);
    char* text = nullptr;
    QG_ATTRIB_ask_string(attrib, 0, &text);
    EXPECT_STREQ(text, "MOLDINGLINE");
    // The kernel allocated the text for the caller, so it is freed once compared.
    SM_free(text);
}

}  // namespace
