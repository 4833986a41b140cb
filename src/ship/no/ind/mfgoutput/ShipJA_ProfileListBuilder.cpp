// The profile list builder: a workbook with a row per part that holds
// stiffeners of the work part's assembly, its columns chosen by the column
// file, each part followed by the rows of its manufacturing tables (the
// tabular notes its diagrams marked). A native list replaces the file the
// user names only once it is written whole; under product-data management
// the list is written to a unique temporary file and stored as a dataset of
// the work part's item revision, the temporary file removed however the run
// ends.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <locale>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "ship/no/ind/ShipJA_ProfileListBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_body_classification.h"
#include "ship/no/ind/core/ship_body_reduction.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_config.h"
#include "ship/no/ind/core/ship_utils_pdm.h"
#include "vemo/attr.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/pdm.h"
#include "vemo/sm.h"
#include "vemo/spreadsheet.h"
#include "vemo/tabular_note.h"
#include "vemo/output_file.h"

namespace Vemo {
namespace ShipJA {

namespace {

const char kProfileListSource[] = "src/ship/no/ind/ShipJA_ProfileListBuilder";
enum { kProfileListNoProfile = 3685079, kProfileListNoFile = SHEET_ERR_LIST_FILE };

// One column of the list: its key and header.
struct ProfileListColumn {
    std::string key;
    std::string header;
};

// The column file "rarevire_profilelist_config.dat" of the configuration
// folder: lines "COLUMN <key> <header>"; a missing file gives no columns.
std::vector<ProfileListColumn> profileListColumns() {
    std::vector<ProfileListColumn> columns;
    const char* folder = ENV_translate_variable("RAREVIRE_CONFIG_DIR");
    if (!folder || !*folder) return columns;
    const std::string file = std::string(folder) + "/rarevire_profilelist_config.dat";
    std::ifstream in(file);
    OUTPUT_FILE_note_read(file.c_str());
    std::string line;
    while (std::getline(in, line)) {
        // Older column files are Latin-1: every key and header is UTF-8 here.
        line = Ship::TextAsUtf8(line);
        if (line.empty() || line[0] == '#' || line.find("COLUMN") == std::string::npos) continue;
        std::istringstream words(line);
        std::string first;
        ProfileListColumn column;
        if (words >> first >> column.key >> column.header) columns.push_back(column);
    }
    return columns;
}

// The title under which the manufacturing preparation writes a profile
// part's length.
std::string profileListLengthKey() {
    char* value = SHIP_UTILS_get_value_from_file("rarevire_manufacturing_config.dat", "COMPONENT_LENGTH");
    std::string key = value ? value : "";
    SM_free(value);
    return key.empty() ? "SA_COMPONENT_LENGTH" : key;
}

// A part attribute read as text (a number as the host formats it); false
// when the part has none of that title.
bool profileListAttribute(PART_part* part, const std::string& title, std::string* out) {
    tag_t object = OM_ask_object_tag(part);
    Attr::UserAttribute attribute;
    if (Attr::GetUserAttribute(object, title.c_str(), Attr::TYPE_STRING, &attribute)) {
        *out = attribute.value.GetString().str();
        return true;
    }
    if (Attr::GetUserAttribute(object, title.c_str(), Attr::TYPE_REAL, &attribute)) {
        std::ostringstream text;
        text.imbue(std::locale::classic());
        text << attribute.value.GetReal();
        *out = text.str();
        return true;
    }
    if (Attr::GetUserAttribute(object, title.c_str(), Attr::TYPE_INTEGER, &attribute)) {
        *out = std::to_string(attribute.value.GetInteger());
        return true;
    }
    return false;
}

double profileListNumber(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double value = 0.0;
    in >> value;
    return in.fail() ? 0.0 : value;
}

// The kinds of tables a part's diagrams mark, with the customer default
// written before each table and the switch that enables the kind.
struct ProfileListTableKind {
    const char* name;
    const char* title;
    int flag;  // 0 inverse bending, 1 knuckled profiles, 2 vent holes
};
const ProfileListTableKind kProfileListTables[] = {
    {"InverseBendingTabularNote", "PMAN_Ship_Manufacturing_Inverse_Bending_Line_Reference_Set_Name", 0},
    {"InverseBendingLinesTabularNote", "PMAN_Ship_Manufacturing_Inverse_Bending_Line_Reference_Set_Name", 0},
    {"knuckledProfileTabularNote", "PMAN_Ship_Manufacturing_Knuckled_Profiles_Reference_Set_Name", 1},
    {"VentilationHolesTabularNoteGrid", "PMAN_Ship_Manufacturing_Vent_Hole_Marking_Reference_Set_Name", 2},
    {"VentilationHolesTabularNoteHole", "PMAN_Ship_Manufacturing_Vent_Hole_Marking_Reference_Set_Name", 2},
};

bool profileListEqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

bool profileListMarked(tag_t object, const char* kind) {
    Attr::UserAttribute mark;
    return Attr::GetUserAttribute(object, "MK_TYPE", Attr::TYPE_STRING, &mark) &&
           profileListEqualNoCase(mark.value.GetString().str(), kind);
}

// A note is of a kind when it, or one of its sections, carries the mark
// (the diagrams mark their sections).
bool profileListNoteOfKind(tag_t note, const char* kind) {
    if (profileListMarked(note, kind)) return true;
    for (int i = 0; i < TABNOT_ask_num_sections(note); ++i)
        if (profileListMarked(TABNOT_ask_section(note, i), kind)) return true;
    return false;
}

// The text a cell shows in the list: its references resolved, the first
// "<$s>" a blank; empty for a cell of no extent.
std::string profileListCellText(tag_t cell) {
    double width = 0.0, height = 0.0;
    TABNOT_ask_cell_extent(cell, &width, &height);
    if (!(width > 1e-6)) return std::string();
    std::string text = TABNOT_ask_cell_text(cell).str();
    if (text.find('<') != std::string::npos) text = TABNOT_ask_cell_evaluated_text(cell).str();
    const std::size_t symbol = text.find("<$s>");
    if (symbol != std::string::npos) text.replace(symbol, 4, " ");
    return text;
}

// A text cell; a text that is not UTF-8 (a file name, a cell of a note)
// is read as Latin-1, since a workbook holds UTF-8 only.
Spreadsheet::Cell profileListText(const std::string& text) { return Spreadsheet::Cell::Text(Ship::TextAsUtf8(text)); }

// A customer default's value; empty when it is not set.
std::string profileListDefault(const char* key) {
    std::string text;
    Ship::ReadCustomerDefault(key, &text);
    return text;
}

// A unique new file in the host's temporary folder, removed when it goes.
class ProfileListTemporaryFile {
public:
    ProfileListTemporaryFile() {
        const char* folder = ENV_translate_variable("ZANII_TMP_DIR");
        std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/profileListXXXXXX.xlsx";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = mkstemps(name.data(), 5);
        if (fd < 0)
            ERROR_raisef(kProfileListSource, __LINE__, kProfileListNoFile, "%s: %s", pattern.c_str(),
                         std::strerror(errno));
        close(fd);
        m_path = name.data();
    }
    ~ProfileListTemporaryFile() { std::remove(m_path.c_str()); }
    ProfileListTemporaryFile(const ProfileListTemporaryFile&) = delete;
    ProfileListTemporaryFile& operator=(const ProfileListTemporaryFile&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

std::time_t profileListFileTime(const char* path) {
    struct stat info;
    return path && stat(path, &info) == 0 ? info.st_mtime : 0;
}

// Puts the work part back however the listing of a part ends.
class ProfileListWorkPart {
public:
    ProfileListWorkPart() : m_work(CONTEXT_ask_work_part()) {}
    ~ProfileListWorkPart() {
        if (CONTEXT_ask_work_part() != m_work) CONTEXT_set_work_part_quiet(m_work);
    }
    ProfileListWorkPart(const ProfileListWorkPart&) = delete;
    ProfileListWorkPart& operator=(const ProfileListWorkPart&) = delete;

private:
    PART_part* m_work;
};

}  // namespace

void ProfileListBuilder::InitCreate(CM_part* cm, FEATURE_RECORD* record) { init_feat_builder(cm, record); }

void ProfileListBuilder::ConvertFrecToBuilderData(FEATURE_RECORD*) {}

char* ProfileListBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.ProfileListBuilder");
}

std::vector<tag_t> ProfileListBuilder::ProfileParts() const {
    PART_part* work = CONTEXT_ask_work_part();
    std::vector<tag_t> bodies;
    if (!work) return {};
    Ship::GetStiffenerBodies(0, OM_ask_object_tag(work), &bodies, nullptr);
    bodies = Ship::ReduceBodyVector(0, 19, get_frec(), bodies);
    std::set<tag_t> parts;
    for (tag_t body : bodies) {
        tag_t proto = OCC_is_occurrence(body) ? OCC_ask_prototype(body) : body;
        if (PART_part* part = PART_ask_part_of_object(proto)) parts.insert(OM_ask_object_tag(part));
    }
    return std::vector<tag_t>(parts.begin(), parts.end());
}

int ProfileListBuilder::validate_nothrow() {
    try {
        return ProfileParts().empty() ? kProfileListNoProfile : 0;
    } catch (Error::Exception& e) {
        e.Acknowledge();
        return e.askCode();
    }
}

int ProfileListBuilder::commit_feature(FEATURE_RECORD**) {
    PART_part* work = CONTEXT_ask_work_part();
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "ShipJA::ProfileListBuilder::commit_feature");
    try {
        const std::vector<ProfileListColumn> columns = profileListColumns();
        const std::vector<tag_t> parts = ProfileParts();
        if (parts.empty()) ERROR_raise(kProfileListSource, __LINE__, kProfileListNoProfile, nullptr);

        // Where the list goes.
        const bool managed = ZANMGR_is_active();
        std::string item, revision;
        const std::string datasetName =
            managed ? profileListDefault("PMAN_Ship_Feature_Identifier_Profile") : std::string();
        std::unique_ptr<ProfileListTemporaryFile> temporary;
        std::string target;
        if (managed) {
            std::string type, name;
            ZANMGR_decode_part_filename(PART_ask_filename_of_part(work), &item, &revision, &type, &name);
            std::time_t newest = 0;
            for (tag_t p : parts)
                newest = std::max(newest, profileListFileTime(PART_ask_stored_file(
                                                                  PART_ask_filename_of_part(static_cast<PART_part*>(
                                                                      TAG_ask_pointer_of_tag(p))))
                                                                  .c_str()));
            std::vector<PDM::Dataset> datasets;
            ZANMGR_list_datasets(item.c_str(), revision.c_str(), &datasets);
            std::time_t listed = 0;
            bool exists = false;
            for (const PDM::Dataset& d : datasets)
                // The list is the revision's workbook of its name: the
                // revision's other data workbooks share its type and relation.
                if (d.type == "MSExcel" && d.name == datasetName) {
                    // The last dataset counts, through its managed file name.
                    char* encoded = nullptr;
                    exists = false;
                    if (ZANMGR_encode_part_filename(item.c_str(), revision.c_str(), ZANMGR_MODEL_DATA_TYPE, d.name.c_str(),
                                                    &encoded) == 0 &&
                        encoded) {
                        try {
                            listed = profileListFileTime(PART_ask_stored_file(encoded).c_str());
                            exists = listed > 0;
                        } catch (Error::Exception& e) {
                            e.Acknowledge();
                        }
                    }
                    SM_free(encoded);
                }
            if (exists && listed >= newest) {
                // The list is up to date.
                UNDO_ZAN_delete_mark(mark, nullptr);
                return 0;
            }
            temporary = std::make_unique<ProfileListTemporaryFile>();
            target = temporary->Path();
        } else {
            target = GetListFileName().str();
            if (target.empty()) ERROR_raise(kProfileListSource, __LINE__, kProfileListNoFile, "No list file is named.");
        }

        Spreadsheet::Sheet sheet;
        sheet.name = "Sheet1";
        std::vector<Spreadsheet::Cell> headers;
        for (const ProfileListColumn& c : columns) {
            headers.push_back(profileListText(c.header));
            sheet.columnWidths.push_back((static_cast<double>(c.header.size()) + 1.0) * 1.2);
        }
        sheet.rows.push_back(headers);

        const std::string lengthKey = profileListLengthKey();
        PART_part* root = CONTEXT_ask_user_root_part_p();
        for (tag_t partTag : parts) {
            auto* part = static_cast<PART_part*>(TAG_ask_pointer_of_tag(partTag));
            std::vector<Spreadsheet::Cell> row;
            for (const ProfileListColumn& c : columns) {
                std::string text;
                bool has = false;
                if (c.key == "$PART_NAME") {
                    text = PART_ask_name(part).str();
                    has = true;
                } else if (c.key == "$ASSEMBLY_NAME") {
                    text = root ? PART_ask_name(root).str() : std::string();
                    has = root != nullptr;
                } else if (c.key == lengthKey) {
                    std::string length, extra;
                    if ((has = profileListAttribute(part, lengthKey, &length))) {
                        const double sum = profileListNumber(length) +
                                           (profileListAttribute(part, "SA_ADDITIONAL_MATERIAL", &extra)
                                                ? profileListNumber(extra)
                                                : 0.0);
                        // Six significant digits, in the C locale as all numbers the system writes.
                        std::ostringstream out;
                        out.imbue(std::locale::classic());
                        out << sum;
                        text = out.str();
                    }
                } else {
                    has = profileListAttribute(part, c.key, &text);
                }
                row.push_back(has ? profileListText(text) : Spreadsheet::Cell::Missing());
            }
            sheet.rows.push_back(row);

            // The part's tables, each headed by its kind's title.
            const bool flags[3] = {GetInverseBending(), GetKnuckledProfile(), GetVentilationHoles()};
            try {
                ProfileListWorkPart restore;
                for (const ProfileListTableKind& kind : kProfileListTables) {
                    if (!flags[kind.flag]) continue;
                    if (CONTEXT_ask_work_part() != part) CONTEXT_set_work_part_quiet(part);
                    bool first = true;
                    for (tag_t note : TABNOT_ask_notes(part)) {
                        if (!profileListNoteOfKind(note, kind.name)) continue;
                        for (int s = 0; s < TABNOT_ask_num_sections(note); ++s) {
                            std::vector<Spreadsheet::Cell> line;
                            line.push_back(first ? profileListText(profileListDefault(kind.title))
                                                 : Spreadsheet::Cell::Missing());
                            first = false;
                            for (tag_t cell : TABNOT_ask_cells(TABNOT_ask_section(note, s)))
                                line.push_back(profileListText(profileListCellText(cell)));
                            sheet.rows.push_back(line);
                        }
                        first = true;
                    }
                }
            } catch (Error::Exception& e) {
                // One part's tables that cannot be read leave the others listed.
                e.SetLocation(kProfileListSource, __LINE__);
                e.Acknowledge();
            }
        }

        // The writer puts the list beside its file and renames it over the
        // file only once it is whole: a failed run leaves the old list.
        if (Spreadsheet::WriteWorkbook(target, {sheet}) != 0)
            ERROR_raisef(kProfileListSource, __LINE__, kProfileListNoFile, "%s %s", ERROR_decode(kProfileListNoFile),
                         TOOLING_SHEET_ask_last_error_text());
        if (managed) {
            if (int stored = CreateJVExcelDataSet(target.c_str(), datasetName.c_str(), item.c_str(), revision.c_str(),
                                                  ZANMGR_MODEL_DATA_RELATION))
                ERROR_raise(kProfileListSource, __LINE__, stored, nullptr);
        }
        UNDO_ZAN_delete_mark(mark, nullptr);
    } catch (Error::Exception& e) {
        // Rolled back, the failure goes on with its text: which file, and
        // why, is the user's to know, not only its code.
        e.SetLocation(kProfileListSource, __LINE__);
        UNDO_ZAN_undo_to_mark(mark, nullptr);
        UNDO_ZAN_delete_mark(mark, nullptr);
        if (CONTEXT_ask_work_part() != work) CONTEXT_set_work_part_quiet(work);
        throw;
    }
    if (CONTEXT_ask_work_part() != work) CONTEXT_set_work_part_quiet(work);
    return 0;
}

}  // namespace ShipJA
}  // namespace Vemo
