// The profile list of an assembly of two stiffener parts (one holding two
// profile bodies), written by the builder and read back with the workbook
// reader: the column file's headers, a row per part, the length with its
// additional material, the tables of the marked tabular notes under their
// part; a list that cannot be written fails with its code and leaves no
// file behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "manprep_fixtures.h"
#include "plate_fixtures.h"
#include "ship/no/ind/ShipJA_ProfileListBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/attr.h"
#include "vemo/builder.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/spreadsheet.h"
#include "vemo/tabular_note.h"

using namespace Vemo;
using ShipJA::ProfileListBuilder;
namespace fs = std::filesystem;

namespace {

using ProfileListFxRows = std::vector<std::vector<std::string>>;

class ProfileListFixture : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        m_dir = fs::path(::testing::TempDir()) /
                ("profile_list_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // The module reads its configuration folder once per program: the
        // one a test of this program named first, else ours.
        const char* set = std::getenv("RAREVIRE_CONFIG_DIR");
        const fs::path config = set && *set ? fs::path(set) : fs::path(::testing::TempDir()) / "profile_list_config";
        ManPrepFx::WriteConfig(config.string());
        std::ofstream columns(config / "rarevire_profilelist_config.dat");
        columns << "# the profile list's columns\n\nCOLUMN $PART_NAME Part\nCOLUMN " << ManPrepFx::PartTitle("COMPONENT_LENGTH")
                << " Length\nCOLUMN SA_NOWHERE Absent\nCOLUMN $ASSEMBLY_NAME Assembly\n";
        columns.close();
        ManPrepFx::SetIdentifiers();
        PMAN_set_builtin("PMAN_Ship_Manufacturing_Inverse_Bending_Line_Reference_Set_Name", "IBL");
        PMAN_set_builtin("PMAN_Ship_Manufacturing_Knuckled_Profiles_Reference_Set_Name", "KNUCKLED");

        m_first = PlateFx::NewPart((m_dir / "stiffener_a.prt").string());
        ManPrepFx::CutLProfile();
        ManPrepFx::CutLProfile();
        SetPartText(m_first, ManPrepFx::PartTitle("COMPONENT_LENGTH").c_str(), "1200");
        SetPartText(m_first, "SA_ADDITIONAL_MATERIAL", "50");
        EXP_create_exp(OM_ask_object_tag(m_first), "bend", "7.5", nullptr);
        // An inverse-bending table marked on the note, a knuckle table
        // marked on a section, and an unmarked note.
        Table("InverseBendingTabularNote", false, {{"12.50<$s>AS", "<W@bend>"}, {"R<$s>1<$s>2", "plain"}});
        Table("knuckledProfileTabularNote", true, {{"K1", "30"}});
        Table("", false, {{"not", "listed"}});

        m_second = PlateFx::NewPart((m_dir / "stiffener_b.prt").string());
        ManPrepFx::CutLProfile();
        SetPartText(m_second, ManPrepFx::PartTitle("COMPONENT_LENGTH").c_str(), "800");

        m_assembly = PlateFx::NewPart((m_dir / "assembly.prt").string());
        for (PART_part* child : {m_first, m_second})
            ASSY_create_component(m_assembly, PART_ask_name(child).str().c_str(), nullptr);
        CONTEXT_set_user_root_part(m_assembly);
        CONTEXT_set_work_part(m_assembly);
    }
    void TearDown() override { PART_close_all(); }

    static void SetPartText(PART_part* part, const char* title, const char* value) {
        Attr::SetUserAttribute(OM_ask_object_tag(part), "", title, Attr::Value(UString(value)));
    }
    // A note of the work part, its mark on the note or its first section,
    // with a column of no width after the cells given.
    static void Table(const char* mark, bool onSection, const std::vector<std::vector<const char*>>& rows) {
        tag_t note = TABNOT_create_note();
        TABNOT_add_column(note, 40);
        TABNOT_add_column(note, 30);
        TABNOT_add_column(note, 0);
        for (const auto& row : rows) {
            const std::vector<tag_t> cells = TABNOT_ask_cells(TABNOT_add_section(note, 8));
            for (std::size_t c = 0; c < row.size(); ++c) TABNOT_set_cell_text(cells[c], UString(row[c]));
            TABNOT_set_cell_text(cells[2], UString("hidden"));
        }
        if (*mark)
            Attr::SetUserAttribute(onSection ? TABNOT_ask_section(note, 0) : note, "", "MK_TYPE",
                                   Attr::Value(UString(mark)));
    }

    ProfileListBuilder* Builder(bool tables) {
        ProfileListBuilder* b =
            ShipJA::ProfileListBuilderFactory::Create(PART_ask_cm_part_of_part_p(m_assembly), nullptr);
        const std::string file = (m_dir / "profiles.xlsx").string();
        TEXT_s* name = UString(file).copy();
        b->SetListFileName(name);
        TEXT_free(name);
        b->SetInverseBending(tables);
        b->SetKnuckledProfile(tables);
        b->SetVentilationHoles(tables);
        return b;
    }

    static ProfileListFxRows Read(const fs::path& file) {
        KRU_sheet_table_t* table = nullptr;
        EXPECT_EQ(KRU_read_spreadsheet((file.string() + "::Sheet1").c_str(), &table), 0);
        ProfileListFxRows rows;
        for (int r = 0; table && r < table->n_rows; ++r) {
            std::vector<std::string> row;
            const KRU_sheet_row_s* in = table->rows[r];
            for (int c = 0; in && c < in->n_cells; ++c) row.push_back(in->cells[c] ? in->cells[c] : "");
            while (!row.empty() && row.back().empty()) row.pop_back();
            rows.push_back(row);
        }
        TOOLING_SHEET_release_memo(table);
        return rows;
    }

    fs::path m_dir;
    PART_part* m_first = nullptr;
    PART_part* m_second = nullptr;
    PART_part* m_assembly = nullptr;
};

TEST_F(ProfileListFixture, ARowPerPartWithItsTablesBelowIt) {
    ProfileListBuilder* b = Builder(true);
    EXPECT_EQ(b->validate_nothrow(), 0);
    JAX_commit_builder(b);
    JAX_destroy_builder(b);
    const ProfileListFxRows expected = {
        {"Part", "Length", "Absent", "Assembly"},
        {"stiffener_a", "1250", "", "assembly"},
        {"IBL", "12.50 AS", "7.5"},
        {"", "R 1<$s>2", "plain"},
        {"KNUCKLED", "K1", "30"},
        {"stiffener_b", "800", "", "assembly"},
    };
    EXPECT_EQ(Read(m_dir / "profiles.xlsx"), expected);
}

TEST_F(ProfileListFixture, WithTheFlagsOffOnlyThePartsAreListed) {
    ProfileListBuilder* b = Builder(false);
    JAX_commit_builder(b);
    JAX_destroy_builder(b);
    const ProfileListFxRows expected = {
        {"Part", "Length", "Absent", "Assembly"},
        {"stiffener_a", "1250", "", "assembly"},
        {"stiffener_b", "800", "", "assembly"},
    };
    EXPECT_EQ(Read(m_dir / "profiles.xlsx"), expected);
}

// A column file written by an older tool in Latin-1: its keys find the
// parts' attributes and its headers reach the workbook as the words they
// are (a workbook holds UTF-8 only; its reader refuses other bytes).
TEST_F(ProfileListFixture, ALatin1ColumnFileGivesItsWordsInTheWorkbook) {
    std::ofstream(fs::path(std::getenv("RAREVIRE_CONFIG_DIR")) / "rarevire_profilelist_config.dat")
        << "COLUMN $PART_NAME Teil\nCOLUMN PART_L\xC4NGE L\xE4nge\n";
    SetPartText(m_first, "PART_L\xC3\x84NGE", "gr\xC3\xB6\xC3\x9F");
    ProfileListBuilder* b = Builder(false);
    JAX_commit_builder(b);
    JAX_destroy_builder(b);
    const ProfileListFxRows expected = {
        {"Teil", "L\xC3\xA4nge"},
        {"stiffener_a", "gr\xC3\xB6\xC3\x9F"},
        {"stiffener_b"},
    };
    EXPECT_EQ(Read(m_dir / "profiles.xlsx"), expected);
}

TEST_F(ProfileListFixture, NoProfileAndAnUnwritableFileFailWithTheirCodes) {
    PART_part* empty = PlateFx::NewPart((m_dir / "empty.prt").string());
    CONTEXT_set_work_part(empty);
    ProfileListBuilder* none = ShipJA::ProfileListBuilderFactory::Create(PART_ask_cm_part_of_part_p(empty), nullptr);
    EXPECT_EQ(none->validate_nothrow(), 3685079);
    EXPECT_STREQ(ERROR_decode(3685079), "No Profile List generated. \nThere is no Profile in the part.");
    JAX_destroy_builder(none);

    CONTEXT_set_work_part(m_assembly);
    ProfileListBuilder* b = Builder(true);
    const std::string missing = (m_dir / "no_such_folder" / "profiles.xlsx").string();
    TEXT_s* name = UString(missing).copy();
    b->SetListFileName(name);
    TEXT_free(name);
    try {
        JAX_commit_builder(b);
        ADD_FAILURE() << "an unwritable list was reported written";
    } catch (const Error::Exception& e) {
        EXPECT_EQ(e.askCode(), 3715003);
    }
    JAX_destroy_builder(b);
    EXPECT_FALSE(fs::exists(missing));
    std::size_t left = 0;
    for (const auto& entry : fs::directory_iterator(m_dir)) left += entry.path().extension() == ".tmp";
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(CONTEXT_ask_work_part(), m_assembly);
}

// A list goes only where an earlier list or nothing is: another part, the
// work part's own file, the column file the commit reads, a user's notes and
// a read-only list are refused by name and reason, and stay byte for byte;
// the work part, named as the list, still saves and opens whole.
TEST_F(ProfileListFixture, AListNeverTakesThePlaceOfAPartOrAUsersFile) {
    const std::string work = PART_ask_filename_of_part(m_assembly);
    PART_save(m_first);
    PART_save(m_assembly);
    fs::copy_file(PART_ask_stored_file(PART_ask_filename_of_part(m_first)), m_dir / "other.prt");
    std::ofstream(m_dir / "notes.txt") << "stiffener_a 1250\n";
    ProfileListBuilder* b = Builder(false);
    JAX_commit_builder(b);
    JAX_destroy_builder(b);
    fs::rename(m_dir / "profiles.xlsx", m_dir / "kept.xlsx");
    fs::permissions(m_dir / "kept.xlsx", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The column file of the configuration folder the fixture set up (an
    // earlier suite of the program may have named another one).
    const std::string columns =
        (fs::path(std::getenv("RAREVIRE_CONFIG_DIR")) / "rarevire_profilelist_config.dat").string();
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {(m_dir / "other.prt").string(), "it is a part file"},
        {PART_ask_stored_file(work.c_str()), "it is the file of the part"},
        {columns, "it is read by this commit"},
        {(m_dir / "notes.txt").string(), "it is not an xlsx workbook"},
        {(m_dir / "kept.xlsx").string(), "it is read-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::ifstream in(c.path, std::ios::binary);
        const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ProfileListBuilder* list = Builder(false);
        TEXT_s* name = UString(c.path).copy();
        list->SetListFileName(name);
        TEXT_free(name);
        try {
            JAX_commit_builder(list);
            ADD_FAILURE() << "the list was reported written";
        } catch (const Error::Exception& e) {
            EXPECT_EQ(e.askCode(), 3715003);
            EXPECT_NE(e.askText().find("Cannot write the workbook " + c.path + ": " + c.reason), std::string::npos)
                << e.askText();
        }
        JAX_destroy_builder(list);
        std::ifstream after(c.path, std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()), before);
    }
    // The assembly saves and reopens with its two components.
    PART_save(m_assembly);
    PART_close_all();
    PART_part* opened = PART_open(work.c_str());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(ASSY_ask_components(opened).size(), 2u);
}

}  // namespace
