// The sketch expression modifier on sketches built in code: the order in
// which it shows a sketch's expressions, the values it writes back, the copy
// it makes for a feature with measurements moved onto it, and the taper line
// it looks for.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_SketchExpressionModifierBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/builder.h"
#include "vemo/datum.h"
#include "vemo/exp.h"
#include "vemo/exp_zr.h"
#include "vemo/feature.h"
#include "vemo/measure.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/property.h"
#include "vemo/sketch.h"
#include "vemo/sketch_expressions.h"
#include "vemo/sketch_feature.h"
#include "vemo/update.h"

using Vemo::EXP_expression;
using Vemo::ShipJA::SketchExpressionModifierBuilder;
using Vemo::ShipJA::SketchExpressionModifierBuilderFactory;

namespace {

struct BuilderDeleter {
    void operator()(Vemo::JAX_BASE_BUILDER* b) const { Vemo::JAX_destroy_builder(b); }
};
using Block = std::unique_ptr<SketchExpressionModifierBuilder, BuilderDeleter>;

std::string CommentOf(const EXP_expression* e) { return Vemo::ExpZr::ExtractComment(e).str(); }

class SketchBlock : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        m_part = PART_create_part((::testing::TempDir() + "sketch_block.prt").c_str(), PART_UNITS_METRIC);
        const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
        m_sketch = SKETCH_create(o, x, y);
        m_feature = SKETCH_create_feature(PART_ask_cm_part_of_part_p(m_part), m_sketch);
        const double s[2] = {0, 0}, e[2] = {10, 0};
        m_line = SKETCH_add_line(m_sketch, s, e, false);
    }
    void TearDown() override { PART_close_all(); }

    tag_t PartTag() const { return OM_ask_object_tag(m_part); }
    EXP_expression* SketchExp(const std::string& name, const std::string& rhs, const char* unit = "mm") {
        EXP_expression* e = EXP_create_exp(PartTag(), name.c_str(), rhs.c_str(), unit);
        SKET_add_exp_to_sketch(m_sketch, e);
        return e;
    }
    Block Load() {
        Block b(SketchExpressionModifierBuilderFactory::Create(m_part));
        b->SetSketchTag(m_sketch);
        b->SetExpressions();
        return b;
    }
    static std::vector<tag_t> Listed(const SketchExpressionModifierBuilder& b) {
        std::vector<tag_t> out;
        for (int i = 0; i < b.GetNumSketchExps(); ++i) out.push_back(b.GetSketchExp(i));
        return out;
    }
    static tag_t Tag(const EXP_expression* e) { return OM_ask_object_tag(e); }

    Vemo::PART_part* m_part = nullptr;
    tag_t m_sketch = NULL_TAG;
    Vemo::FEATURE_RECORD* m_feature = nullptr;
    tag_t m_line = NULL_TAG;
};

// The reference expression first, the other commented ones by comment, the
// uncommented ones last; the editable ones show in the slots with their
// values and comments.
TEST_F(SketchBlock, ShowsTheReferenceFirstThenTheCommentedByName) {
    EXP_expression* plain = SketchExp("p_plain", "7");
    EXP_expression* b = SketchExp("p_b", "2 // b");
    EXP_expression* ref = SketchExp("p_ref", "3 // ref");
    EXP_expression* a = SketchExp("p_a", "4 // a");
    Block block = Load();
    EXPECT_EQ(Listed(*block), (std::vector<tag_t>{Tag(ref), Tag(a), Tag(b), Tag(plain)}));
    EXPECT_EQ(block->GetNumEditableSketchExps(), 3);
    struct Slot {
        int slot;
        double value;
        const char* comment;
    } slots[] = {{1, 3, "ref"}, {2, 4, "a"}, {3, 2, "b"}};
    for (const Slot& s : slots) {
        EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(block->GetExp(s.slot)), s.value) << s.slot;
        EXPECT_EQ(CommentOf(block->GetExp(s.slot)), s.comment) << s.slot;
    }
    EXPECT_EQ(block->GetReferenceExp(), Tag(block->GetExp(1)));
    EXPECT_FALSE(block->GetHasTaper());
}

TEST_F(SketchBlock, TwelveOfFifteenCommentedAreEditable) {
    for (int i = 0; i < 15; ++i) {
        char name[16], rhs[32];
        std::snprintf(name, sizeof name, "c%02d", i);
        std::snprintf(rhs, sizeof rhs, "%d // k%02d", i, 14 - i);
        SketchExp(name, rhs);
    }
    SketchExp("u", "1");
    Block block = Load();
    EXPECT_EQ(block->GetNumSketchExps(), 16);
    EXPECT_EQ(block->GetNumEditableSketchExps(), 12);
    // "k00" is the last expression made: the first shown.
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(block->GetExp(1)), 14);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(block->GetExp(12)), 3);
    EXPECT_EQ(block->GetReferenceExp(), NULL_TAG);
}

TEST_F(SketchBlock, TaperLineAndNoSketch) {
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(m_line, "MK_TYPE", Vemo::UString("taper"));
    EXPECT_TRUE(Load()->GetHasTaper());
    Block none(SketchExpressionModifierBuilderFactory::Create(m_part));
    none->SetHasTaper(false);
    none->SetExpressions();
    EXPECT_TRUE(none->GetHasTaper());
    EXPECT_EQ(none->GetNumSketchExps(), 0);
    EXPECT_EQ(none->CopySketch(), NULL_TAG);
    EXPECT_EQ(none->GetReferenceExp(), NULL_TAG);
}

// Values written into the sketch keep the sketch expression's comment, and a
// formula is written whole however long it is.
TEST_F(SketchBlock, WritesTheSlotsBackIntoTheSketchWhole) {
    EXP_expression* a = SketchExp("p_a", "4 // a");
    Block block = Load();
    // 10.000...01, one number of more than a thousand characters.
    const std::string longFormula = "10." + std::string(1100, '0') + "1";
    EXP_edit_exp(PartTag(), block->GetExp(1), (longFormula + " // a").c_str());
    block->UpdateSketch();
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(a), 10);
    EXPECT_EQ(CommentOf(a), "a");
    std::string written = EXP_ask_rhs(a);
    EXPECT_EQ(written.substr(0, longFormula.size()), longFormula) << "cut at " << written.size();
    EXPECT_FALSE(EXP_ask_exp_visibility(a)) << "the sketch's expressions are hidden again";
}

// A library sketch takes the slot's formula when it can hold it; a formula
// naming what only the design part has is refused by the library's part, and
// the sketch takes the formula's value in the design part instead. The
// comments stay on both.
TEST_F(SketchBlock, AFormulaTheLibraryRefusesIsWrittenAsItsValue) {
    EXP_expression* a = SketchExp("p_a", "4 // a");
    Vemo::PART_part* design = PART_create_part((::testing::TempDir() + "design.prt").c_str(), PART_UNITS_METRIC);
    EXP_create_exp(OM_ask_object_tag(design), "w", "7", "mm");
    Block block(SketchExpressionModifierBuilderFactory::Create(design));
    block->SetSketchTag(m_sketch);
    block->SetExpressions();
    struct Case {
        const char* slot;
        double value;
        const char* written;  // the sketch's formula; null: a number of the value
    } cases[] = {{"3 // a", 3, "3"}, {"w * 2 // a", 14, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        EXP_edit_exp(OM_ask_object_tag(design), block->GetExp(1), c.slot);
        block->UpdateSketch();
        EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(a), c.value);
        std::string formula = EXP_ask_rhs(a);
        formula = formula.substr(0, formula.find("//"));
        if (c.written) {
            EXPECT_EQ(formula.substr(0, formula.find_last_not_of(' ') + 1), c.written);
        } else {
            EXPECT_EQ(formula.find('w'), std::string::npos) << formula;
        }
        EXPECT_EQ(CommentOf(a), "a");
        EXPECT_EQ(CommentOf(block->GetExp(1)), "a");
    }
}

// A slot naming a measurement follows it, and the copy's expression of the
// same comment takes the measurement over.
TEST_F(SketchBlock, MeasurementsFollowTheSlotOntoTheCopy) {
    const double o[3] = {0, 0, 0}, x[3] = {10, 0, 0}, d[3] = {10, 10, 0};
    tag_t first = CURVE_create_line(o, x), second = CURVE_create_line(o, d);
    EXP_expression* a = SketchExp("p_a", "4 // a", "deg");
    SketchExp("p_ref", "1 // REF");
    Block block = Load();
    const tag_t objects[2] = {first, second};
    tag_t measure = block->CreateGeomAngleFeat(objects);
    ASSERT_NE(measure, NULL_TAG);
    const std::string name = EXP_ask_name(MEASURE_ask_expression(measure));

    EXP_edit_exp(PartTag(), a, (name + " // a").c_str());
    block->SetExpressions();
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(a), 45) << "the sketch keeps the value";
    EXPECT_EQ(std::string(EXP_ask_rhs(block->GetExp(2))).substr(0, name.size()), name) << "the slot follows";

    tag_t copy = block->CopySketch();
    ASSERT_NE(copy, NULL_TAG);
    EXP_expression* copied = nullptr;
    for (EXP_expression* e : SKET_ask_exps_of_sketch(SKETCH_ask_sketch_of_feature(copy)))
        if (CommentOf(e) == "a") copied = e;
    ASSERT_TRUE(copied);
    EXPECT_EQ(std::string(EXP_ask_rhs(copied)).substr(0, name.size()), name);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(block->GetExp(2)), 0);
    EXPECT_EQ(block->GetNumSketchExps(), 2);
}

TEST_F(SketchBlock, NoAngleMeasurementWithoutAReference) {
    SketchExp("p_a", "4 // a");
    Block block = Load();
    const double o[3] = {0, 0, 0}, x[3] = {10, 0, 0}, d[3] = {10, 10, 0};
    const tag_t objects[2] = {CURVE_create_line(o, x), CURVE_create_line(o, d)};
    EXPECT_EQ(block->CreateGeomAngleFeat(objects), NULL_TAG);
}

// Automation's "Sketch" loads the sketch it is given; another object is
// refused and the block keeps the sketch it had.
TEST_F(SketchBlock, AutomationLoadsASketchAndRefusesAnotherObject) {
    SketchExp("p_a", "4 // a");
    Block block(SketchExpressionModifierBuilderFactory::Create(m_part));
    Vemo::Property::Tag value;
    value.SetTag(m_sketch);
    EXPECT_EQ(Vemo::Property::SetPropertyOf(block.get(), "SketchExpressionModifierBuilder", "Sketch", &value), 0);
    EXPECT_EQ(block->GetNumEditableSketchExps(), 1);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(block->GetExp(1)), 4);

    value.SetTag(PartTag());
    int code = 0;
    try {
        Vemo::Property::SetPropertyOf(block.get(), "SketchExpressionModifierBuilder", "Sketch", &value);
    } catch (const Vemo::Error::Exception& e) {
        code = e.askCode();
    }
    EXPECT_EQ(code, SKETCH_ERR_NOT_SKETCH);
    EXPECT_EQ(block->GetSketchTag(), m_sketch);
    EXPECT_EQ(block->GetNumEditableSketchExps(), 1);
}

}  // namespace
