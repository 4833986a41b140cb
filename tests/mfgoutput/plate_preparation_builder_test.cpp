// The plate preparation builder over fixture plate parts: a new feature per
// listed part with clones of the factors, an edit that writes the feature's
// own factors, the last of several preparations edited, the part list of
// the automation functions, and parts it cannot prepare reported while the
// next goes on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "manprep_fixtures.h"
#include "plate_fixtures.h"
#include "ship/no/ind/ShipJA_PlatePreparationBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlatePreparation_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/ja_features_ship_design_plate_preparation_builder_jam.h"
#include "vemo/builder.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/listwin.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/update.h"

using namespace Vemo;
using ShipJA::PlatePreparationBuilder;
namespace fs = std::filesystem;

namespace {

// Builders are released through JAX_destroy_builder, so a unique_ptr holding one needs this
// deleter instead of a plain delete. The parameter is the base class, to which the derived builder
// pointer converts by itself. Builders held in a test body are destroyed when the body ends, so
// before TearDown closes the parts they work on.
struct PlatePrepBuilderFxDeleter {
    void operator()(JAX_BASE_BUILDER* b) const {
        if (b) JAX_destroy_builder(b);
    }
};
using PlatePrepBuilderFxPtr = std::unique_ptr<PlatePreparationBuilder, PlatePrepBuilderFxDeleter>;

// Selects by the class of the parameters, not by the record's name: records without parameters are
// skipped, subclasses of the plate preparation count too. The order is the one the part gives its
// records in, which the tests rely on when they take the front.
std::vector<FEATURE_RECORD*> platePrepBuilderFx_records(PART_part* part) {
    std::vector<FEATURE_RECORD*> out;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part))) {
        FEATURE_PARMS* p = r->GetParms();
        if (p && OM::IsSubClass(p->GetClassId(), Ship::PlatePreparationClassId)) out.push_back(r);
    }
    return out;
}

// The cast is unchecked, so pass only a record from platePrepBuilderFx_records or one made as a
// plate preparation; a null record is dereferenced.
Ship::PlatePreparation* platePrepBuilderFx_parms(FEATURE_RECORD* r) {
    return static_cast<Ship::PlatePreparation*>(r->GetParms());
}

// Each test starts with no part open, an empty listing and a folder named after the test. It gets
// two parts holding a 400 x 200 x 10 plate each and a third, empty part that stands for the
// assembly.
class PlatePreparationBuilderCommit : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        ListWin::Clear();
        m_dir = fs::path(::testing::TempDir()) /
                ("plate_prep_builder_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // A folder named in the environment wins over the temporary one; a variable that is set
        // but empty counts as not set.
        const char* set = std::getenv("RAREVIRE_CONFIG_DIR");
        ManPrepFx::WriteConfig(set && *set ? set : (fs::path(::testing::TempDir()) / "plate_prep_config").string());
        ManPrepFx::SetIdentifiers();
        // FlatPlate is given no part, so it has to follow the NewPart call whose part it fills.
        for (const char* name : {"P-1", "P-2"}) {
            m_parts.push_back(PlateFx::NewPart((m_dir / (std::string(name) + ".prt")).string()));
            ManPrepFx::FlatPlate(400, 200, 10);
        }
        // Made last, after both plate parts: the first test sets no work part itself and expects
        // this one to be the work part after its commit.
        m_assembly = PlateFx::NewPart((m_dir / "ASSY.prt").string());
    }
    void TearDown() override { PART_close_all(); }

    // Without a record the builder is for new features; with one it edits that feature. The caller
    // owns the result.
    PlatePrepBuilderFxPtr Builder(PART_part* part, FEATURE_RECORD* record = nullptr) {
        return PlatePrepBuilderFxPtr(ShipJA::PlatePreparationBuilderFactory::Create(PART_ask_cm_part_of_part_p(part), record));
    }
    static std::string FileOf(PART_part* part) { return PART_ask_filename_of_part(part); }

    fs::path m_dir;
    std::vector<PART_part*> m_parts;
    PART_part* m_assembly = nullptr;
};

TEST_F(PlatePreparationBuilderCommit, NewFeaturesReferToFactorsClonedIntoEachPart) {
    PlatePrepBuilderFxPtr builder = Builder(m_assembly);
    EXPECT_EQ(std::string(EXP_ask_name(builder->LengthFactor())), "lengthfactor");
    EXPECT_EQ(EXP_ask_value_of_exp(builder->LengthFactor()), 1.0);
    // The builder's expressions live in the assembly, hence its tag here. The edits must come
    // before the commit, because the clones are expected to carry 1.001 and 1.002 and not the
    // initial 1.0.
    EXP_edit_exp(OM_ask_object_tag(m_assembly), builder->LengthFactor(), "1.001");
    EXP_edit_exp(OM_ask_object_tag(m_assembly), builder->WidthFactor(), "1.002");
    ASSERT_EQ(XJA_PLATE_PREPARATION_BUILDER_add_part(builder->ask_tag(), FileOf(m_parts[0]).c_str()), 0);
    ASSERT_EQ(XJA_PLATE_PREPARATION_BUILDER_add_part(builder->ask_tag(), FileOf(m_parts[1]).c_str()), 0);
    FEATURE_RECORD* first = nullptr;
    ASSERT_EQ(builder->commit_feature(&first), 0);
    for (PART_part* part : m_parts) {
        const std::vector<FEATURE_RECORD*> records = platePrepBuilderFx_records(part);
        ASSERT_EQ(records.size(), 1u) << FileOf(part);
        Ship::PlatePreparation* prep = platePrepBuilderFx_parms(records[0]);
        for (EXP_expression* e : {prep->GetLengthFactor(), prep->GetWidthFactor()}) {
            ASSERT_TRUE(e);
            EXPECT_EQ(PART_ask_part_of_object(OM_ask_object_tag(e)), part) << "a clone in the component part";
        }
        // A different expression object under the same name: later edits of the builder's factor
        // and of the part's factor stay apart.
        EXPECT_NE(prep->GetLengthFactor(), builder->LengthFactor());
        EXPECT_EQ(std::string(EXP_ask_name(prep->GetLengthFactor())), "lengthfactor");
        EXPECT_EQ(std::string(EXP_ask_name(prep->GetWidthFactor())), "widthfactor");
        EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(prep->GetLengthFactor()), 1.001);
        EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(prep->GetWidthFactor()), 1.002);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test and leaves room for whatever follows the name.
        EXPECT_EQ(std::string(FREC_ask_name(records[0]).str()).rfind("Plate Preparation", 0), 0u);
    }
    // Two features are made but one record is handed back: that of the first part in the list.
    EXPECT_EQ(first, platePrepBuilderFx_records(m_parts[0]).front());
    EXPECT_EQ(CONTEXT_ask_work_part(), m_assembly) << "the work part comes back";
}

TEST_F(PlatePreparationBuilderCommit, AnEditWritesTheFeaturesOwnFactorsAndVisitsNoOtherPart) {
    CONTEXT_set_work_part(m_parts[0]);
    PlatePrepBuilderFxPtr maker = Builder(m_parts[0]);
    maker->SetAllPartNames({FileOf(m_parts[0])});
    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(maker->commit_feature(&record), 0);
    // The first builder is destroyed before the second one opens on the feature it made.
    maker.reset();

    PlatePrepBuilderFxPtr editor = Builder(m_parts[0], record);
    EXPECT_EQ(editor->PartNames(), std::vector<std::string>{FileOf(m_parts[0])});
    Ship::PlatePreparation* prep = platePrepBuilderFx_parms(record);
    // The same objects, not clones: in an edit the builder hands out the feature's own
    // expressions, so the change to 1.5 below goes straight into the feature.
    EXPECT_EQ(editor->LengthFactor(), prep->GetLengthFactor());
    EXPECT_EQ(editor->WidthFactor(), prep->GetWidthFactor());
    EXP_edit_exp(OM_ask_object_tag(m_parts[0]), editor->LengthFactor(), "1.5");
    // Another part in the list is not visited by an edit.
    XJA_PLATE_PREPARATION_BUILDER_add_part(editor->ask_tag(), FileOf(m_parts[1]).c_str());
    FEATURE_RECORD* edited = nullptr;
    ASSERT_EQ(editor->commit_feature(&edited), 0);
    EXPECT_EQ(edited, record);
    UPDATE_do_update();
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(prep->GetLengthFactor()), 1.5);
    EXPECT_TRUE(platePrepBuilderFx_records(m_parts[1]).empty());
}

TEST_F(PlatePreparationBuilderCommit, OfSeveralPreparationsTheLastIsEdited) {
    std::vector<FEATURE_RECORD*> made;
    for (int i = 0; i < 2; ++i) {
        // A second preparation is added directly, as an older session or a
        // copy would leave it.
        CONTEXT_set_work_part(m_parts[0]);
        Ship::PlatePreparation* parms = nullptr;
        {
            // The parameters must be created in the plate part's partition; the scope ends with
            // the block, right after the object is made.
            OM::PartitionScope scope(PART_ask_partition(m_parts[0]));
            parms = Ship::PlatePreparationFactory::Create();
        }
        const tag_t part = OM_ask_object_tag(m_parts[0]);
        // Each preparation gets its own pair of expressions. Were they shared, an edit of the last
        // would also move the first, and the 1.25 against 1.0 check at the end could not tell them
        // apart.
        parms->SetLengthFactor(EXP_create_sys_exp_with_units_all_errors(part, "1", nullptr));
        parms->SetWidthFactor(EXP_create_sys_exp_with_units_all_errors(part, "1", nullptr));
        FEATURE_RECORD* r = nullptr;
        ASSERT_EQ(CM_create_frec_using_parms(PART_ask_cm_part_of_part_p(m_parts[0]), parms, &r), 0);
        ASSERT_EQ(CM_include_frec(r, false), 0);
        made.push_back(r);
    }
    // No record is passed, so the commit itself has to find the existing preparations in the
    // listed part. It takes made[1], copies 1.25 into its factor and adds no third feature.
    PlatePrepBuilderFxPtr builder = Builder(m_assembly);
    EXP_edit_exp(OM_ask_object_tag(m_assembly), builder->LengthFactor(), "1.25");
    builder->SetAllPartNames({FileOf(m_parts[0])});
    FEATURE_RECORD* edited = nullptr;
    ASSERT_EQ(builder->commit_feature(&edited), 0);
    EXPECT_EQ(edited, made[1]);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(platePrepBuilderFx_parms(made[1])->GetLengthFactor()), 1.25);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(platePrepBuilderFx_parms(made[0])->GetLengthFactor()), 1.0);
    EXPECT_EQ(platePrepBuilderFx_records(m_parts[0]).size(), 2u);
}

TEST_F(PlatePreparationBuilderCommit, APartItCannotPrepareIsReportedAndTheNextGoesOn) {
    PlatePrepBuilderFxPtr builder = Builder(m_assembly);
    const std::string missing = (m_dir / "NOT-LOADED.prt").string();
    // A part without a plate body: its update fails and is undone.
    PART_part* bare = PlateFx::NewPart((m_dir / "BARE.prt").string());
    // The good part stands last on purpose: its feature can exist only if the loop went on after
    // both failures. The commit still returns 0 and hands back the one record made.
    builder->SetAllPartNames({missing, FileOf(bare), FileOf(m_parts[1])});
    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(builder->commit_feature(&record), 0);
    ASSERT_EQ(platePrepBuilderFx_records(m_parts[1]).size(), 1u);
    EXPECT_EQ(record, platePrepBuilderFx_records(m_parts[1]).front());
    EXPECT_TRUE(platePrepBuilderFx_records(bare).empty());
    for (const std::string& name : {missing, FileOf(bare)}) {
        bool reported = false;
        for (const std::string& line : ListWin::AskLines())
            reported = reported || line == "Plate Preparation: did not process " + name + " correctly.\n";
        EXPECT_TRUE(reported) << name;
    }

    // A list of nothing makes nothing: 690000 when the record is asked for.
    PlatePrepBuilderFxPtr empty = Builder(m_assembly);
    // A non-null marker that is never dereferenced: finding null afterwards proves that the commit
    // clears the output even when it fails.
    FEATURE_RECORD* none = reinterpret_cast<FEATURE_RECORD*>(1);
    EXPECT_EQ(empty->commit_feature(&none), 690000);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(empty->commit_feature(nullptr), 0);
}

TEST_F(PlatePreparationBuilderCommit, PartListOfTheAutomationFunctions) {
    PlatePrepBuilderFxPtr builder = Builder(m_assembly);
    const tag_t b = builder->ask_tag();
    // Plain names are enough here, since adding does not need the part to exist; the list keeps
    // the order of the calls.
    for (const char* name : {"P-1", "P-10", "XP-1A", "Q-2"}) ASSERT_EQ(XJA_PLATE_PREPARATION_BUILDER_add_part(b, name), 0);
    EXPECT_EQ(builder->PartNames(), (std::vector<std::string>{"P-1", "P-10", "XP-1A", "Q-2"}));
    // Removal matches any name that contains the text, not just the equal one: "P-1" also takes
    // out "P-10" and "XP-1A", and only "Q-2" stays.
    EXPECT_EQ(XJA_PLATE_PREPARATION_BUILDER_remove_part(b, "P-1"), 0);
    EXPECT_EQ(builder->PartNames(), std::vector<std::string>{"Q-2"});
    // The null builder is refused with a code, nothing changes.
    EXPECT_EQ(XJA_PLATE_PREPARATION_BUILDER_add_part(NULL_TAG, "P-3"), 68);
    EXPECT_EQ(XJA_PLATE_PREPARATION_BUILDER_remove_part(NULL_TAG, "Q"), 68);
    EXPECT_EQ(builder->PartNames(), std::vector<std::string>{"Q-2"});
    // The builder's own operations leave the list alone.
    EXPECT_EQ(builder->AddPart(), 0);
    EXPECT_EQ(builder->RemovePart(), 0);
    EXPECT_EQ(builder->PartNames(), std::vector<std::string>{"Q-2"});
}

}  // namespace
