// End-cut utilities: the parameter texts of end-cut faces, the writer of
// spreadsheet values across sheets, face rotations and moves on a flat bar,
// and the tool boolean.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../kernel/kernel_bodies.h"
#include "ship/no/ind/endcuts/Ship_EndCutAttr.h"
#include "ship/no/ind/endcuts/Ship_EndCutUtils.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/kru_spreadsheet.h"
#include "vemo/modeling.h"
#include "vemo/sm.h"

namespace endcut_utils_test {

using Vemo::UString;
using Vemo::Tooling::KRUParameterValue;
using Vemo::Tooling::KRUSpreadsheetData;

using kt::CodeOf;
using kt::Normal;

std::vector<std::string> Strings(const std::vector<UString>& v) {
    std::vector<std::string> out;
    for (const UString& u : v) out.push_back(u.str());
    return out;
}

TEST(EndCutParameterString, ItemsSplitAtEveryComma) {
    struct Case {
        const char* text;
        std::vector<std::string> names, values;
    } cases[] = {
        {"WEB_ANGLE = 30, TOE_SIZE = 12.5", {"WEB_ANGLE", "TOE_SIZE"}, {"30", "12.5"}},
        {"WEB_ANGLE=30,TOE_SIZE=12.5", {"WEB_ANGLE", "TOE_SIZE"}, {"30", "12.5"}},
        {"  SNIPE  , R = 5", {"SNIPE", "R"}, {" ", "5"}},
        {"R = 5,", {"R", ""}, {"5", " "}},
        {"R = 5", {"R"}, {"5"}},
        {"NAME", {"NAME"}, {" "}},
        {"EXPR = a = b", {"EXPR"}, {"a = b"}},
        {"A = , = 3", {"A", ""}, {"", "3"}},
    };
    for (const Case& c : cases) {
        // The lists are appended to, not replaced.
        std::vector<UString> names{"kept"}, values{"kept"};
        SHIP_ENDCUT_UTILS_parse_parameter_string(c.text, names, values);
        std::vector<std::string> wantNames{"kept"}, wantValues{"kept"};
        wantNames.insert(wantNames.end(), c.names.begin(), c.names.end());
        wantValues.insert(wantValues.end(), c.values.begin(), c.values.end());
        EXPECT_EQ(Strings(names), wantNames) << c.text;
        EXPECT_EQ(Strings(values), wantValues) << c.text;
    }
}

KRUParameterValue* Add(KRUSpreadsheetData* sheet, const char* name, bool key, std::vector<const char*> cells) {
    KRUParameterValue* p = sheet->AddParameter(name, key ? KRUParameterValue::STATUS_KEY : 0);
    for (const char* c : cells) p->AppendCell(Vemo::Tooling::KRUSpreadSheetCell(UString(c)));
    p->SetValue(cells.front());
    return p;
}

// Main sheet: key SIZE choosing HEIGHT and WIDTH; a toe sheet with its own
// WIDTH; a third sheet keyed by HEIGHT.
struct Workbook {
    KRUSpreadsheetData data;
    Workbook() {
        Add(&data, "SIZE", true, {"100", "200"});
        Add(&data, "HEIGHT", false, {"50", "80"});
        Add(&data, "WIDTH", false, {"5", "7"});
        KRUSpreadsheetData* toe = data.AddSheet();
        Add(toe, "TOE", true, {"10"});
        Add(toe, "WIDTH", false, {"3"});
        KRUSpreadsheetData* third = data.AddSheet();
        Add(third, "HEIGHT", true, {"50", "66"});
    }
    std::vector<std::string> state() const {
        const KRUSpreadsheetData* toe = data.GetSheet(0);
        const KRUSpreadsheetData* third = data.GetSheet(1);
        return {data.FindParameter("SIZE")->GetValue().str(), data.FindParameter("HEIGHT")->GetValue().str(),
                data.FindParameter("WIDTH")->GetValue().str(), toe->FindParameter("WIDTH")->GetValue().str(),
                third->FindParameter("HEIGHT")->GetValue().str()};
    }
};

TEST(EndCutSpreadsheetWriter, ChangedValuesReachTheSheetsOwningThem) {
    struct Case {
        const char* what;
        std::vector<UString> names, values;
        std::vector<bool> changed;
        // main SIZE, HEIGHT, WIDTH; toe WIDTH; third HEIGHT
        std::vector<std::string> state;
    } cases[] = {
        {"unchanged", {"WIDTH"}, {"9"}, {false}, {"100", "50", "5", "3", "50"}},
        {"unknown name", {"DEPTH"}, {"9"}, {true}, {"100", "50", "5", "3", "50"}},
        {"later sheet wins", {"WIDTH"}, {"9"}, {true}, {"100", "50", "5", "9", "50"}},
        // The key pass chooses the main row (HEIGHT 80) before the ordinary
        // pass writes HEIGHT, listed first; the third sheet keys on HEIGHT.
        {"keys first, both sheets written", {"HEIGHT", "SIZE"}, {"66", "200"}, {true, true},
         {"200", "66", "7", "3", "66"}},
        {"flags shorter than names", {"WIDTH", "SIZE"}, {"9", "200"}, {true}, {"100", "50", "5", "9", "50"}},
    };
    for (const Case& c : cases) {
        Workbook book;
        SHIP_ENDCUT_UTILS_update_spreadsheet_parameters(&book.data, c.names, c.values, c.changed);
        EXPECT_EQ(book.state(), c.state) << c.what;
    }
    SHIP_ENDCUT_UTILS_update_spreadsheet_parameters(nullptr, {"WIDTH"}, {"9"}, {true});
}

// --- Geometry on a flat bar 200 x 12 x 1000 (kernel metres), its end face at z = 1.

tag_t Block(double x, double y, double z, double z0 = 0) {
    QG_AXIS2_sf_t frame = {{0, 0, z0}, {0, 0, 1}, {1, 0, 0}};
    tag_t body = NULL_TAG;
    QG_BODY_create_solid_block(x, y, z, &frame, &body);
    return body;
}

std::vector<tag_t> Faces(tag_t body) {
    std::vector<tag_t> f;
    SHIP_ENDCUT_UTILS_ask_body_faces(body, f);
    return f;
}

tag_t FaceFacing(tag_t body, const double dir[3]) {
    for (tag_t f : Faces(body)) {
        double n[3];
        Normal(f, n);
        if (n[0] * dir[0] + n[1] * dir[1] + n[2] * dir[2] > 0.999) return f;
    }
    return NULL_TAG;
}

double Volume(tag_t body) {
    double amount = 0, mass = 0, centre[3];
    QG_TOPOL_eval_mass_props(1, &body, 1.0, nullptr, &amount, &mass, centre, nullptr, nullptr);
    return amount;
}

class FlatBar : public ::testing::Test {
protected:
    void SetUp() override {
        bar = Block(0.2, 0.012, 1.0);
        end = FaceFacing(bar, up);
        ASSERT_NE(end, NULL_TAG);
    }
    void TearDown() override {
        for (tag_t b : {bar, tool})
            if (b) {
                logical alive = 0;
                QG_ENTITY_is(b, &alive);
                if (alive) QG_ENTITY_delete(1, &b);
            }
    }
    const double up[3] = {0, 0, 1};
    const double pivot[3] = {0, 0, 1};
    const double alongY[3] = {0, 3, 0};  // not unit: the functions normalise
    tag_t bar = NULL_TAG, tool = NULL_TAG, end = NULL_TAG;
};

TEST_F(FlatBar, RotatingTheEndFaceTurnsItsNormal) {
    const double kDeg = 0.01745329251994328;
    struct Case {
        double angle;
        bool nullFace;
        double turned;  // degrees between the end normal and z afterwards
    } cases[] = {{10 * kDeg, false, 10}, {-25 * kDeg, false, 25}, {1e-11, false, 0}, {10 * kDeg, true, 0}};
    for (const Case& c : cases) {
        SetUp();
        SHIP_ENDCUT_UTILS_rotate_face(c.nullFace ? NULL_TAG : end, c.angle, pivot, alongY);
        double n[3];
        Normal(end, n);
        EXPECT_NEAR(std::acos(std::fmin(1.0, n[2])) / kDeg, c.turned, 1e-6) << c.angle;
        TearDown();
        bar = NULL_TAG;
    }
}

// A face transform the kernel refuses (here: the face of a body already
// gone) is the rotation fault, with its own text.
TEST_F(FlatBar, ARefusedRotationRaisesTheRotationFault) {
    QG_ENTITY_delete(1, &bar);
    bar = NULL_TAG;
    try {
        SHIP_ENDCUT_UTILS_rotate_face(end, 10 * 0.01745329251994328, pivot, alongY);
        ADD_FAILURE() << "no error";
    } catch (Vemo::Error::Exception& e) {
        e.Acknowledge();
        EXPECT_EQ(e.askCode(), 3686158);
        EXPECT_EQ(e.askText(), "Failed to rotate the face. Check adjacent faces or angle value.");
    }
}

TEST_F(FlatBar, TranslatingFacesMovesTheEndAlongTheDirection) {
    const double area = 0.2 * 0.012;
    struct Case {
        double distance;
        int count;
        double volume;
    } cases[] = {{0.005, 1, area * 1.005}, {-0.005, 1, area * 0.995}, {0.005, 0, area}, {1e-11, 1, area}};
    for (const Case& c : cases) {
        SetUp();
        SHIP_ENDCUT_UTILS_translate_faces(c.count, &end, c.distance, up);
        EXPECT_NEAR(Volume(bar), c.volume, 1e-9) << c.distance << " " << c.count;
        TearDown();
        bar = NULL_TAG;
    }
}

TEST_F(FlatBar, SubtractingToolsAppendsTheNewFaces) {
    tool = Block(0.1, 0.1, 0.1, 0.95);  // notches the middle of the end
    std::vector<tag_t> faces{42};
    const std::vector<tag_t> old = Faces(bar);
    SHIP_ENDCUT_UTILS_boolean_tools(bar, {tool}, SHIP_ENDCUT_UTILS_subtract, faces);
    ASSERT_GT(faces.size(), 1u);
    EXPECT_EQ(faces[0], 42u);
    for (std::size_t i = 1; i < faces.size(); ++i)
        EXPECT_EQ(std::find(old.begin(), old.end(), faces[i]), old.end()) << "face " << i << " was there before";
    EXPECT_NEAR(Volume(bar), 0.2 * 0.012 * 1.0 - 0.1 * 0.012 * 0.05, 1e-9);
    logical alive = 1;
    QG_ENTITY_is(tool, &alive);
    EXPECT_FALSE(alive);

    // Tools that are gone, or a target that is gone, do nothing.
    faces.clear();
    SHIP_ENDCUT_UTILS_boolean_tools(bar, {tool}, SHIP_ENDCUT_UTILS_subtract, faces);
    EXPECT_TRUE(faces.empty());
}

TEST_F(FlatBar, RefusedAndEmptyingSubtractions) {
    // A tool far from the bar: the kernel refuses, and the tool goes anyway.
    tool = Block(0.1, 0.1, 0.1, 5);
    std::vector<tag_t> faces;
    EXPECT_NE(CodeOf([&] { SHIP_ENDCUT_UTILS_boolean_tools(bar, {tool}, SHIP_ENDCUT_UTILS_subtract, faces); }), 0);
    logical alive = 1;
    QG_ENTITY_is(tool, &alive);
    EXPECT_FALSE(alive);
    EXPECT_NEAR(Volume(bar), 0.2 * 0.012, 1e-9);

    // A tool swallowing the whole bar.
    tool = Block(1, 1, 2, -0.5);
    EXPECT_EQ(CodeOf([&] { SHIP_ENDCUT_UTILS_boolean_tools(bar, {tool}, SHIP_ENDCUT_UTILS_subtract, faces); }),
              MODL_ERR_SUBTRACT_EMPTY);
    EXPECT_TRUE(faces.empty());
}

// Faces of a tool flagged to go are deleted after a subtraction; a notch's
// faces cannot be healed away one by one, so each stays and is reported
// after the ordinary new faces.
TEST_F(FlatBar, FlaggedToolFacesThatStayAreReportedLast) {
    tool = Block(0.1, 0.1, 0.1, 0.95);
    SHIP_ENDCUT_UTILS_label_body_faces(tool, 20, 7);
    SHIP_ENDCUT_UTILS_mark_faces_for_deletion(tool);
    for (tag_t f : Faces(tool)) {
        EXPECT_EQ(SHIP_ENDCUT_ATTR_ask_tool_label(f), 20);
        EXPECT_EQ(SHIP_ENDCUT_ATTR_ask_sketch_curve(f), 7u);
        EXPECT_TRUE(SHIP_ENDCUT_ATTR_is_delete_after_boolean(f));
    }
    std::vector<tag_t> faces;
    SHIP_ENDCUT_UTILS_boolean_tools(bar, {tool}, SHIP_ENDCUT_UTILS_subtract, faces);
    EXPECT_NEAR(Volume(bar), 0.2 * 0.012 * 1.0 - 0.1 * 0.012 * 0.05, 1e-9);
    std::vector<bool> flagged;
    for (tag_t f : faces) flagged.push_back(SHIP_ENDCUT_ATTR_is_delete_after_boolean(f));
    // The end face's new piece, then the notch's bottom and two sides.
    EXPECT_EQ(flagged, (std::vector<bool>{false, true, true, true}));

    // In a union the flag means nothing: the faces are reported in place.
    tag_t lump = Block(0.1, 0.1, 0.1, 0.95);
    SHIP_ENDCUT_UTILS_mark_faces_for_deletion(lump);
    faces.clear();
    SHIP_ENDCUT_UTILS_boolean_tools(bar, {lump}, SHIP_ENDCUT_UTILS_unite, faces);
    EXPECT_NEAR(Volume(bar), 0.2 * 0.012 * 1.0 - 0.1 * 0.012 * 0.05 + 0.1 * 0.1 * 0.1, 1e-9);
    EXPECT_FALSE(faces.empty());
}

TEST(EndCutFlangeTool, ABlockTenTimesTheDepthLabelledOnEveryFace) {
    const double c1[3] = {0, 0, 0}, c2[3] = {0, 0.1, 0}, across[3] = {1, 0, 0}, out[3] = {0, 0, 2};
    struct Case {
        double width, depth, volume;
    } cases[] = {{0.02, 0.01, 0.02 * 0.1 * 0.1}, {-0.02, 0.01, 0.02 * 0.1 * 0.1}, {0, 0.01, 0}, {0.02, 1e-11, 0}};
    int bodiesBefore = 0;
    QG_SESSION_ask_bodies(&bodiesBefore, nullptr);
    for (const Case& c : cases) {
        tag_t tool = SHIP_ENDCUT_UTILS_create_flange_tool(c1, c2, across, out, c.width, c.depth, 30, 0);
        if (c.volume == 0) {
            EXPECT_EQ(tool, NULL_TAG) << c.width << " " << c.depth;
            continue;
        }
        ASSERT_NE(tool, NULL_TAG);
        EXPECT_NEAR(Volume(tool), c.volume, 1e-12) << c.width;
        std::vector<tag_t> faces = Faces(tool);
        EXPECT_EQ(faces.size(), 6u);
        for (tag_t f : faces) {
            EXPECT_EQ(SHIP_ENDCUT_ATTR_ask_tool_label(f), 30);
            EXPECT_FALSE(SHIP_ENDCUT_ATTR_is_clearance_face(f));
        }
        QG_ENTITY_delete(1, &tool);
    }
    // The quads the tools were made from are gone with them.
    int bodiesAfter = 0;
    QG_SESSION_ask_bodies(&bodiesAfter, nullptr);
    EXPECT_EQ(bodiesAfter, bodiesBefore);
}

TEST(EndCutPlane, AxisIsTheNormalisedNormalAndReferenceIsPerpendicular) {
    const double point[3] = {1, 2, 3}, normal[3] = {0, 0, 5}, reference[3] = {1, 0, 1};
    tag_t plane = SHIP_ENDCUT_UTILS_create_plane(point, normal, reference);
    // At (0, 0) a plane is at its location, its u derivative the reference direction.
    double p[6], n[3];
    QG_SURF_eval_with_normal(plane, 0, 0, 1, 0, false, p, n);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], point[i], 1e-12);
    EXPECT_NEAR(n[2], 1, 1e-12);
    EXPECT_NEAR(p[3], 1, 1e-12);
    EXPECT_NEAR(p[4], 0, 1e-12);
    EXPECT_NEAR(p[5], 0, 1e-12);
    QG_ENTITY_delete(1, &plane);
}

}  // namespace endcut_utils_test
