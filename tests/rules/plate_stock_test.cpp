// The plate stock and its sub-builder: validity findings and thickness
// codes, clones within and across parts, the builder's conversions, its
// equality and what its destruction does to a stock nobody owns.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_PlateStockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/builder.h"
#include "vemo/exp.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace fs = std::filesystem;
using namespace Vemo;
using Ship::PlateStock;
using ShipJA::PlateStockBuilder;

namespace {

// An object of the tests' own that owns a stock, as a plate's parameters do.
class Holder : public OM::TaggedObject {
public:
    // Zero until Make runs for the first time. The registration there receives this field's
    // address, and Make reads the id straight afterwards to create the object.
    static int ClassId;
    // Filled through its address in the attribute table that Make registers; Own needs it, so a
    // holder has to come from Make before it can own anything.
    static OM::AttributeId m_stockAttId;
    // Registered as a sub-object attribute at this member's offset, and set through the attribute
    // id in Own rather than by plain assignment.
    OM::Object* m_stock = nullptr;
    // The object manager supplies the memory and this only constructs in place. Null memory gives
    // a null result instead of a construction at address zero.
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) Holder(classId, context) : nullptr;
    }
    // The tables and the registration are function-local statics, so the class is registered once,
    // on the first call, and later calls go straight to creating an object.
    static Holder* Make() {
        static const char* const refs[] = {"Vemo::Ship::PlateStock"};
        // The object manager stores members by offset, as the host's own
        // classes do, though the class is not of standard layout.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        static OM::ClassAttributeStruct attrs[] = {
            OM::HostAttribute(&ClassId, &m_stockAttId, "m_stock", offsetof(Holder, m_stock), OM::OM_TYPE_OBJECT, 1,
                              OM::OM_ATTR_SUB_OBJECT, refs, 1),
        };
#pragma GCC diagnostic pop
        // Has to be constructed before ClassId is read below. The size callback reports
        // sizeof(Holder), which keeps the memory handed to Create large enough if members are
        // added.
        static OM::HostClassRegistration registration("PlateStockTest::Holder", "Vemo::OM::TaggedObject", &ClassId, 0,
                                                      attrs, 1, &Create,
                                                      [](void*) -> unsigned int { return sizeof(Holder); });
        return static_cast<Holder*>(OM_create_object(ClassId));
    }
    // Goes through the object manager so that the stock gets an owner. The tests rely on that
    // twice: the finding's text then names this holder, and a destroyed builder leaves the stock
    // alive.
    void Own(PlateStock* stock) { OM::SetReferencedSubObject(this, m_stockAttId, stock); }

protected:
    Holder(int classId, void* context) : OM::TaggedObject(classId, context) {}
};
int Holder::ClassId = 0;
OM::AttributeId Holder::m_stockAttId;

// Gives each test a scratch directory and a metric part that is also the work part. The tests of
// cloning and of destruction depend on which part is current and on who owns a stock, so neither
// may carry over from another test.
class PlateStocks : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        // Process id and test name together keep the directories of tests running side by side
        // apart.
        dir = fs::temp_directory_path() / ("plate_stock_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        part = PART_create_part((dir / "plate.prt").string(), PART_UNITS_METRIC);
        // CloneToWorkOcc clones into whatever part is current, so the starting point is set
        // explicitly; one test later switches to a second part.
        CONTEXT_set_work_part(part);
    }
    void TearDown() override {
        // Parts go first, while their directory still exists. This also closes the second part
        // that the cloning test creates and keeps no hold on.
        PART_close_all();
        fs::remove_all(dir);
    }
    tag_t PartTag() const { return OM_ask_object_tag(part); }
    // The right-hand side is text, so a test can pass a formula such as "base*2" or "1e308*10" as
    // well as a number. It is evaluated in the fixture's part, so expressions of another part
    // should not be edited through here.
    void Edit(EXP_expression* e, const char* rhs) { EXP_edit_exp(PartTag(), e, rhs); }
    // The stock belongs to the part but has no owner; tests that need one call Holder::Own.
    PlateStock* NewStock() { return Ship::PlateStockFactory::Create(PartTag()); }
    fs::path dir;
    PART_part* part = nullptr;
};

TEST_F(PlateStocks, ValidityFindingsAndThicknessCodes) {
    // Compared whole against the findings, so any change to the wording has to be made here too.
    // The ending "unknown owner" stands for a stock that nobody owns.
    const char* nonZero = "The m_Thickness should have non-zero value for unknown owner";
    const char* opposite = "The m_Thickness should be great than m_oppositeThickness for unknown owner";
    // Two separate checks are described by one row: the code comes from ValidateThickness with the
    // given minimum, the findings from the object check. They need not agree. Two-sided 10/10
    // gives code 0 yet one finding, 10/12 gives both a code and a finding, and 5 under a minimum
    // of 6 gives a code and no finding.
    struct Case {
        const char* name;
        JA_PLATE_STOCK_BUILDER_ThickenOptions thicken;
        const char *thickness, *oppositeThickness;
        double minimum;
        int code;
        std::vector<std::string> findings;
    } cases[] = {
        {"fresh", JA_PLATE_STOCK_BUILDER_ThickenOptions_SingleSided, "0", "0", 0, 0, {nonZero}},
        {"two-sided, equal", JA_PLATE_STOCK_BUILDER_ThickenOptions_TwoSided, "10", "10", 0, 0, {opposite}},
        {"two-sided, thinner", JA_PLATE_STOCK_BUILDER_ThickenOptions_TwoSided, "10", "12", 0, 3685212, {opposite}},
        {"two-sided, thicker", JA_PLATE_STOCK_BUILDER_ThickenOptions_TwoSided, "12", "10", 0, 0, {}},
        {"single-sided ignores the opposite", JA_PLATE_STOCK_BUILDER_ThickenOptions_SingleSided, "10", "20", 0, 0, {}},
        {"below the minimum", JA_PLATE_STOCK_BUILDER_ThickenOptions_SingleSided, "5", "0", 6, 3685204, {}},
        {"zero two-sided", JA_PLATE_STOCK_BUILDER_ThickenOptions_TwoSided, "0", "0", 0, 0, {nonZero, opposite}},
    };
    for (const Case& c : cases) {
        // A new stock per row, so no option or formula is left from the row before.
        PlateStock* stock = NewStock();
        stock->SetThickenOption(c.thicken);
        Edit(stock->GetThickness(), c.thickness);
        Edit(stock->GetOppositeThickness(), c.oppositeThickness);
        // A thickness equal to the minimum passes here: 0 against 0 gives code 0, while 5 against
        // 6 is refused. The builder's check, tested further down, refuses equality.
        EXPECT_EQ(stock->ValidateThickness(c.minimum), c.code) << c.name;
        OM_check_control_s control;
        OM_check_object(stock, &control);
        // Vector comparison also fixes the order: when both findings apply, as for zero two-sided,
        // the non-zero one comes first.
        EXPECT_EQ(control.messages, c.findings) << c.name;
        // Both kinds of finding are reported on the thickness field, the one about the opposite
        // side included. For rows that expect no findings the loop has nothing to check.
        for (const OM_check_control_s::Finding& f : control.findings) {
            EXPECT_EQ(f.field, "m_thickness") << c.name;
            EXPECT_EQ(f.severity, 5) << c.name;
            EXPECT_EQ(f.object, OM_ask_object_tag(stock)) << c.name;
        }
    }
    // With an owner the findings name the top of its owner chain.
    Holder* holder = Holder::Make();
    // Its thickness is still the initial zero, which is what provokes the finding whose text is
    // examined.
    PlateStock* owned = NewStock();
    holder->Own(owned);
    OM_check_control_s control;
    OM_check_object(owned, &control);
    // Must stop the test on a mismatch, since the next line indexes the first message.
    ASSERT_EQ(control.messages.size(), 1u);
    EXPECT_EQ(control.messages[0], "The m_Thickness should have non-zero value for " + OM::OM_ask_debug_name(holder));
}

// The formulas are compared as text, so an initial value written as "0.0" would fail although it
// evaluates to the same number.
TEST_F(PlateStocks, ANewStockHoldsZeroExpressionsOfItsPart) {
    PlateStock* stock = NewStock();
    for (EXP_expression* e : {stock->GetThickness(), stock->GetOppositeThickness(), stock->GetMassDensity()}) {
        // Stops before a null expression reaches the calls below.
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(EXP_ask_rhs(e), "0");
        EXPECT_TRUE(EXP_is_system(e));
        EXPECT_EQ(PART_ask_part_of_object(OM_ask_object_tag(e)), part);
    }
    EXPECT_EQ(EXP_ask_unit_type(stock->GetThickness()), Exp::UNIT_LENGTH);
    EXPECT_EQ(EXP_ask_unit_type(stock->GetMassDensity()), Exp::UNIT_DENSITY);
}

// Within one part the expressions cannot be cloned into the work part: the
// clone gets new ones from the same formulas, and everything else copied.
TEST_F(PlateStocks, ClonesGetExpressionsOfTheirOwnWithTheSameFormulas) {
    // A named expression that the thickness formula refers to. If only the value were cloned, the
    // copy would hold "12" instead of "base*2".
    EXP_create_exp(PartTag(), "base", "6", "mm");
    PlateStock* stock = NewStock();
    Edit(stock->GetThickness(), "base*2");
    Edit(stock->GetMassDensity(), "7.85");
    stock->SetMaterialName(UString("Steel"));
    stock->SetMaterialGradeName(UString("AH36"));
    stock->SetThickenOption(JA_PLATE_STOCK_BUILDER_ThickenOptions_Symmetric);
    stock->SetThicknessSourceOption(JA_PLATE_STOCK_BUILDER_ThicknessSourceOptions_List);
    // The three plain options get different non-zero values, so a clone that skipped one or
    // swapped two of them would be noticed.
    stock->SetMaterialOption(2);
    stock->SetMaterialGradeOption(3);
    stock->SetThicknessOption(4);
    stock->SetFlagRestrictThicknessToMaterial(true);
    Holder* owner = Holder::Make();

    // Without a source or without an owner there is no clone, and the result is null rather than
    // an error.
    EXPECT_EQ(PlateStock::Clone(nullptr, owner), nullptr);
    EXPECT_EQ(PlateStock::Clone(stock, nullptr), nullptr);
    PlateStock* copy = PlateStock::Clone(stock, owner);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, stock);
    // Different pointers prove that the copy has expressions of its own; the next checks prove
    // that they carry the same formulas.
    EXPECT_NE(copy->GetThickness(), stock->GetThickness());
    EXPECT_NE(copy->GetMassDensity(), stock->GetMassDensity());
    EXPECT_STREQ(EXP_ask_rhs(copy->GetThickness()), "base*2");
    // base is 6, so base*2 gives 12: the copied formula still finds the expression it refers to.
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(copy->GetThickness()), 12);
    EXPECT_STREQ(EXP_ask_rhs(copy->GetMassDensity()), "7.85");
    EXPECT_EQ(EXP_ask_unit_type(copy->GetMassDensity()), Exp::UNIT_DENSITY);
    EXPECT_EQ(copy->GetMaterialName().str(), "Steel");
    EXPECT_EQ(copy->GetMaterialGradeName().str(), "AH36");
    EXPECT_EQ(copy->GetThickenOption(), JA_PLATE_STOCK_BUILDER_ThickenOptions_Symmetric);
    EXPECT_EQ(copy->GetThicknessSourceOption(), JA_PLATE_STOCK_BUILDER_ThicknessSourceOptions_List);
    EXPECT_EQ(copy->GetMaterialOption(), 2);
    EXPECT_EQ(copy->GetMaterialGradeOption(), 3);
    EXPECT_EQ(copy->GetThicknessOption(), 4);
    EXPECT_TRUE(copy->GetFlagRestrictThicknessToMaterial());
    // Editing the copy leaves the source alone.
    Edit(copy->GetThickness(), "20");
    // Still 6 * 2 = 12 after the copy went to 20, which shared expressions would not allow.
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(stock->GetThickness()), 12);
}

TEST_F(PlateStocks, CloningIntoTheWorkPartMakesOrFillsTheTarget) {
    PlateStock* stock = NewStock();
    Edit(stock->GetThickness(), "14");
    Edit(stock->GetOppositeThickness(), "4");
    stock->SetMaterialName(UString("Steel"));
    stock->SetThickenOption(JA_PLATE_STOCK_BUILDER_ThickenOptions_TwoSided);
    PART_part* other = PART_create_part((dir / "other.prt").string(), PART_UNITS_METRIC);
    // From here on the work part is not the stock's part, which is the situation CloneToWorkOcc is
    // tested in.
    CONTEXT_set_work_part(other);

    // Null asks for a new stock; the call stores it through the pointer's address.
    PlateStock* target = nullptr;
    stock->CloneToWorkOcc(&target);
    ASSERT_NE(target, nullptr);
    // The expressions must live in the new work part, not in the source stock's part.
    EXPECT_EQ(PART_ask_part_of_object(OM_ask_object_tag(target->GetThickness())), other);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(target->GetThickness()), 14);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(target->GetOppositeThickness()), 4);
    EXPECT_EQ(target->GetMaterialName().str(), "Steel");
    EXPECT_EQ(target->GetThickenOption(), JA_PLATE_STOCK_BUILDER_ThickenOptions_TwoSided);

    // A target that exists keeps its expressions and takes the definitions.
    PlateStock* existing = Ship::PlateStockFactory::Create(OM_ask_object_tag(other));
    // Remembered before the call, because the rule tested is identity: the target's expression is
    // edited in place, so whatever already refers to it stays valid.
    EXP_expression* kept = existing->GetThickness();
    stock->CloneToWorkOcc(&existing);
    EXPECT_EQ(existing->GetThickness(), kept);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(kept), 14);
    EXPECT_EQ(existing->GetThickenOption(), JA_PLATE_STOCK_BUILDER_ThickenOptions_TwoSided);
}

TEST_F(PlateStocks, ABuilderWithoutStockHoldsZerosAndCommitsNothing) {
    // With no stock to take expressions from, the builder makes its own, starting at zero.
    PlateStockBuilder* b = ShipJA::PlateStockBuilderFactory::Create(part, nullptr);
    for (EXP_expression* e : {b->GetThickness(), b->GetOppositeThickness(), b->GetMassDensity()}) {
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(EXP_ask_rhs(e), "0");
    }
    // There is no stock to write to, so the commit has no object to report.
    EXPECT_EQ(b->commit(), NULL_TAG);
    char* name = b->ask_journal_class_name();
    EXPECT_STREQ(name, "Features.ShipDesign.PlateStockBuilder");
    // The returned name is the caller's to free.
    SM_free(name);
    // Edit mode is what turns the defaults off: an existing object that is being edited keeps its
    // values.
    EXPECT_TRUE(b->needs_defaults());
    b->SetInEditMode(true);
    EXPECT_FALSE(b->needs_defaults());
    // Validation refuses a two-sided stock no thicker than its opposite side,
    // and a thickness it would thicken by that no model can hold. The check
    // an owner makes with its tolerance (a minimum below 0: none) also
    // refuses a thickness not above the tolerance, before the opposite side
    // is compared with it.
    const auto two = JA_PLATE_STOCK_BUILDER_ThickenOptions_TwoSided;
    const auto one = JA_PLATE_STOCK_BUILDER_ThickenOptions_SingleSided;
    // In the table, 1e308*10 overflows a double and gets the same code as the plain 1e200. An
    // opposite side of 1e200 is refused when two-sided and ignored when single-sided. Zero
    // two-sided with tolerance 0.01 returns 3685204, not 3685212, because the tolerance is tested
    // first.
    struct Case {
        JA_PLATE_STOCK_BUILDER_ThickenOptions thicken;
        const char *thickness, *opposite;
        double minimum;
        int code;
    } cases[] = {
        {two, "10", "10", -1, 3685212},
        {two, "10", "5", -1, 0},
        {one, "10", "10", -1, 0},
        {one, "1e200", "0", -1, 3686680},
        {one, "1e308*10", "0", -1, 3686680},
        {two, "10", "1e200", -1, 3686681},
        {one, "10", "1e200", -1, 0},
        {one, "-10", "0", -1, 0},
        {one, "-10", "0", 0.01, 3685204},
        {one, "0.01", "0", 0.01, 3685204},
        {one, "0.02", "0", 0.01, 0},
        {two, "0", "0", 0.01, 3685204},
        {one, "1e200", "0", 0.01, 3686680},
    };
    for (const Case& c : cases) {
        // One builder serves all the rows, so each row sets all three inputs.
        b->SetThickenOption(c.thicken);
        Edit(b->GetThickness(), c.thickness);
        Edit(b->GetOppositeThickness(), c.opposite);
        // A negative minimum selects the check without a tolerance, where even -10 passes;
        // otherwise 0.01 against 0.01 is refused and 0.02 passes.
        EXPECT_EQ(c.minimum < 0 ? b->validate_nothrow() : b->ValidateThickness(c.minimum), c.code)
            << c.thickness << "/" << c.opposite << " above " << c.minimum;
    }
}

TEST_F(PlateStocks, ABuilderSharesItsStocksExpressionsAndCommitsItsChoices) {
    PlateStock* stock = NewStock();
    Edit(stock->GetThickness(), "8");
    stock->SetMaterialName(UString("Steel"));
    stock->SetThicknessOption(2);
    PlateStockBuilder* b = ShipJA::PlateStockBuilderFactory::Create(part, stock);
    // The same expression object, not an equal one. An edit of the thickness therefore shows in
    // the stock at once, while names and options wait for the commit.
    EXPECT_EQ(b->GetThickness(), stock->GetThickness()) << "a builder without its own takes the stock's";
    EXPECT_EQ(b->GetMaterialName().str(), "Steel");
    EXPECT_EQ(b->GetThicknessOption(), 2);
    b->SetMaterialGradeName(UString("EH36"));
    b->SetThickenOption(JA_PLATE_STOCK_BUILDER_ThickenOptions_Symmetric);
    b->SetFlagRestrictThicknessToMaterial(true);
    EXPECT_EQ(stock->GetMaterialGradeName().str(), "") << "nothing reaches the stock before the commit";
    b->commit();
    EXPECT_EQ(stock->GetMaterialGradeName().str(), "EH36");
    EXPECT_EQ(stock->GetThickenOption(), JA_PLATE_STOCK_BUILDER_ThickenOptions_Symmetric);
    EXPECT_TRUE(stock->GetFlagRestrictThicknessToMaterial());

    // A builder that holds expressions of its own copies the stock's
    // definitions into them instead of taking the stock's.
    PlateStockBuilder* own = ShipJA::PlateStockBuilderFactory::Create(part, nullptr);
    // Exists already because the builder was created without a stock, and this decides between
    // copying and sharing in ConvertObjectToBuilder.
    EXP_expression* mine = own->GetThickness();
    own->ConvertObjectToBuilder(stock);
    EXPECT_EQ(own->GetThickness(), mine);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(mine), 8);
}

TEST_F(PlateStocks, BuildersAreEqualWhenTheStocksTheyDescribeAre) {
    // The defaults describe one ordinary stock, so a row of the table writes {} for it and spells
    // out a side only where that side differs.
    struct Side {
        const char *material = "Steel", *grade = "AH36", *thickness = "10", *opposite = "0", *density = "7.85";
        JA_PLATE_STOCK_BUILDER_ThickenOptions thicken = JA_PLATE_STOCK_BUILDER_ThickenOptions_SingleSided;
        int thicknessOption = 0;
    };
    // Builders made without a stock have expressions of their own, so editing one side of a
    // comparison cannot change the other.
    auto make = [&](const Side& s) {
        PlateStockBuilder* b = ShipJA::PlateStockBuilderFactory::Create(part, nullptr);
        b->SetMaterialName(UString(s.material));
        b->SetMaterialGradeName(UString(s.grade));
        Edit(b->GetThickness(), s.thickness);
        Edit(b->GetOppositeThickness(), s.opposite);
        Edit(b->GetMassDensity(), s.density);
        b->SetThickenOption(s.thicken);
        b->SetThicknessOption(s.thicknessOption);
        return b;
    };
    const auto two = JA_PLATE_STOCK_BUILDER_ThickenOptions_TwoSided;
    // The table fixes what equality looks at. The thickness choice is left out of it, and the
    // opposite thickness counts only when two-sided: 0 against 4 is equal single-sided and
    // different two-sided. Names are compared with case, and densities 7.85 and 7.86 are already
    // different.
    struct Case {
        const char* name;
        Side a, b;
        bool equal;
    } cases[] = {
        {"same", {}, {}, true},
        {"densities 7.85 and 7.86", {}, {"Steel", "AH36", "10", "0", "7.86"}, false},
        {"thickness choices differ", {}, {"Steel", "AH36", "10", "0", "7.85", JA_PLATE_STOCK_BUILDER_ThickenOptions_SingleSided, 3}, true},
        {"single-sided, opposite differs", {}, {"Steel", "AH36", "10", "4", "7.85"}, true},
        {"two-sided, opposite differs", {"Steel", "AH36", "10", "0", "7.85", two}, {"Steel", "AH36", "10", "4", "7.85", two}, false},
        {"material case differs", {}, {"steel", "AH36", "10", "0", "7.85"}, false},
        {"grade differs", {}, {"Steel", "DH36", "10", "0", "7.85"}, false},
        {"thickness differs", {}, {"Steel", "AH36", "10.5", "0", "7.85"}, false},
        {"thicken option differs", {}, {"Steel", "AH36", "10", "0", "7.85", two}, false},
    };
    for (const Case& c : cases) {
        PlateStockBuilder* a = make(c.a);
        PlateStockBuilder* b = make(c.b);
        // Asked in both directions, so that a comparison that looks at just one side's options
        // would fail.
        EXPECT_EQ(a->IsEqual(b), c.equal) << c.name;
        EXPECT_EQ(b->IsEqual(a), c.equal) << c.name;
    }
    PlateStockBuilder* a = make(Side{});
    // A null partner is unequal rather than an error.
    EXPECT_FALSE(a->IsEqual(nullptr));
    EXPECT_TRUE(a->IsEqual(a));
}

TEST_F(PlateStocks, DestroyingABuilderDeletesOnlyAStockNobodyOwns) {
    PlateStock* loose = NewStock();
    // Tags are taken while the objects live. Afterwards the pointers may not be used, but a tag
    // can still be looked up and gives null once its object is gone.
    tag_t looseTag = OM_ask_object_tag(loose);
    tag_t looseThickness = OM_ask_object_tag(loose->GetThickness());
    JAX_destroy_builder(ShipJA::PlateStockBuilderFactory::Create(part, loose));
    EXPECT_EQ(TAG_ask_pointer_of_tag(looseTag), nullptr);
    EXPECT_EQ(TAG_ask_pointer_of_tag(looseThickness), nullptr) << "its expressions went with the update";

    Holder* holder = Holder::Make();
    PlateStock* owned = NewStock();
    // Ownership must be in place before the builder is destroyed; it is the one difference from
    // the loose stock above.
    holder->Own(owned);
    tag_t ownedTag = OM_ask_object_tag(owned);
    JAX_destroy_builder(ShipJA::PlateStockBuilderFactory::Create(part, owned));
    // Stops the test if the stock is gone, since the next line calls a method on it.
    ASSERT_EQ(TAG_ask_pointer_of_tag(ownedTag), owned);
    EXPECT_NE(owned->GetThickness(), nullptr);

    // A stock deleted before its builder is not touched again.
    PlateStock* gone = NewStock();
    PlateStockBuilder* b = ShipJA::PlateStockBuilderFactory::Create(part, gone);
    // Leaves the builder with a stock that no longer exists. The destruction that follows has no
    // expectation of its own: the test passes if it returns normally.
    OM_delete_object(gone);
    JAX_destroy_builder(b);
}

}  // namespace
