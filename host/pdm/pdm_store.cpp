// The folder store of product-data management.
//
//   $KEELFORM_PDM_DIR/items/<item>/type                  the item type
//   $KEELFORM_PDM_DIR/items/<item>/revisions             one revision a line, oldest first
//   $KEELFORM_PDM_DIR/items/<item>/<rev>/datasets        "name<TAB>type<TAB>relation" a line
//   $KEELFORM_PDM_DIR/items/<item>/<rev>/<dataset>/<reference type>/<reference name>
//   $KEELFORM_PDM_DIR/counters/<item type>               the last number taken
//
// Every name that becomes a path component is checked first, so that no id
// can reach outside the store. Files are written under a temporary name in
// their final folder and renamed into place.
#include <fcntl.h>
#include <sys/stat.h>
#include <pwd.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vemo/assy_options.h"
#include "vemo/cformat.h"
#include "vemo/commit_services.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/part.h"
#include "vemo/pdm.h"
#include "vemo/sm.h"

namespace fs = std::filesystem;
using Vemo::FormatC;
using Vemo::PDM::Dataset;
using Vemo::PDM::FolderEntry;
using Vemo::PDM::NamedReference;
using Vemo::PDM::ReferenceFile;

namespace {

// Stored in upper case because splitManaged compares against upper-cased text; joinManaged writes
// this spelling whatever the input used.
const char kPrefix[] = "@DB";

// An unset variable gives an empty string, which ZANMGR_is_active takes as no store. The variable
// is asked for on each call; nothing is cached here.
std::string storeDir() {
    const char* dir = ENV_translate_variable("KEELFORM_PDM_DIR");
    return dir ? std::string(dir) : std::string();
}

// Besides path separators this refuses tabs and line breaks, which would split the lines of the
// store's own record files. The limit counts bytes and is inclusive. Bytes above 0x7f pass, so
// UTF-8 names are accepted.
int checkName(const char* name, std::size_t limit) {
    if (!name || !*name) return PDM_ERR_BAD_NAME;
    std::string s(name);
    if (s == "." || s == "..") return PDM_ERR_BAD_NAME;
    for (unsigned char c : s)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return PDM_ERR_BAD_NAME;
    if (s.size() > limit) return PDM_ERR_NAME_TOO_LONG;
    return 0;
}

// Joins without checking, so the item must have passed checkName before.
fs::path itemDir(const std::string& item) { return fs::path(storeDir()) / "items" / item; }

// Appends to the vector without clearing it and drops empty lines. False means the file could not
// be opened; an empty file gives true and no lines.
bool readLines(const fs::path& file, std::vector<std::string>* lines) {
    std::ifstream in(file);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) lines->push_back(line);
    return true;
}

// Writes the text to the file through a temporary file of the same folder.
int writeAtomically(const fs::path& file, const std::string& text) {
    // The temporary file lies in the target's own folder because rename replaces a file in one
    // step only within a single file system.
    std::string temp = (file.parent_path() / ".tmp.XXXXXX").string();
    int fd = mkstemp(temp.data());
    if (fd < 0) return PDM_ERR_IO;
    // A short write counts as a failure and is not continued.
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // The text is flushed to disk before the rename makes it visible. The calls stand ahead of "&&
    // ok" so that the descriptor is closed even after a failed write.
    ok = (::fsync(fd) == 0) && ok;
    ok = (::close(fd) == 0) && ok;
    // On failure the temporary file goes and the previous file stays as it was.
    if (!ok || std::rename(temp.c_str(), file.c_str()) != 0) {
        std::remove(temp.c_str());
        return PDM_ERR_IO;
    }
    return 0;
}

// Copies a file to a new file of unique name in the folder (suffix after the
// random part); the new file's path in *out. No file is left on failure.
int copyToUnique(const std::string& from, const fs::path& folder, const std::string& prefix,
                 const std::string& suffix, std::string* out) {
    std::ifstream in(from, std::ios::binary);
    if (!in) return PDM_ERR_IO;
    // The six X are replaced by mkstemps, which creates a file that did not exist before; it needs
    // the suffix length to find them.
    std::string temp = (folder / (prefix + "XXXXXX" + suffix)).string();
    int fd = mkstemps(temp.data(), static_cast<int>(suffix.size()));
    if (fd < 0) return PDM_ERR_IO;
    char buffer[65536];
    bool ok = true;
    // The last read ends the stream but still delivers its bytes: 70000 bytes are written as 65536
    // and then 4464.
    while (ok && in) {
        in.read(buffer, sizeof buffer);
        std::streamsize n = in.gcount();
        if (n > 0 && ::write(fd, buffer, static_cast<std::size_t>(n)) != n) ok = false;
    }
    // Tells a read error from the normal end of the file, which also ends the loop.
    if (in.bad()) ok = false;
    ok = (::fsync(fd) == 0) && ok;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        std::remove(temp.c_str());
        return PDM_ERR_IO;
    }
    *out = temp;
    return 0;
}

// Both names are checked before they are used in a path. An item whose revision list is missing or
// empty reports PDM_ERR_NO_REVISION.
int checkItemRevision(const char* item, const char* revision) {
    int code = checkName(item, PDM_MAX_ITEM_ID);
    if (code == 0) code = checkName(revision, PDM_MAX_REVISION);
    if (code != 0) return code;
    if (!fs::is_directory(itemDir(item))) return PDM_ERR_NO_ITEM;
    std::vector<std::string> revisions;
    readLines(itemDir(item) / "revisions", &revisions);
    for (const std::string& r : revisions)
        if (r == revision) return 0;
    return PDM_ERR_NO_REVISION;
}

// Names, types and relations come from the datasets file, the references from the folders on disk.
// A missing datasets file means no datasets and is not an error. The item and revision must be
// checked by the caller.
int readDatasets(const std::string& item, const std::string& revision, std::vector<Dataset>* out) {
    std::vector<std::string> lines;
    readLines(itemDir(item) / revision / "datasets", &lines);
    for (const std::string& line : lines) {
        Dataset d;
        std::istringstream fields(line);
        std::getline(fields, d.name, '\t');
        std::getline(fields, d.type, '\t');
        std::getline(fields, d.relation, '\t');
        std::error_code ec;
        fs::path dir = itemDir(item) / revision / d.name;
        // A dataset that is listed but has no folder yet is still returned, with no references.
        if (fs::is_directory(dir, ec)) {
            std::vector<NamedReference> refs;
            for (const auto& typeDir : fs::directory_iterator(dir, ec)) {
                if (!typeDir.is_directory()) continue;
                for (const auto& file : fs::directory_iterator(typeDir.path(), ec)) {
                    std::string leaf = file.path().filename().string();
                    // Leaves starting with ".tmp." are copies that ZANMGR_ORVO_import_named_refs
                    // has not yet renamed into place.
                    if (file.is_regular_file() && leaf.rfind(".tmp.", 0) != 0)
                        refs.push_back({typeDir.path().filename().string(), leaf});
                }
            }
            // Directory iteration has no defined order; sorting by type and then name gives
            // callers the same list each time.
            std::sort(refs.begin(), refs.end(), [](const NamedReference& a, const NamedReference& b) {
                return a.type != b.type ? a.type < b.type : a.name < b.name;
            });
            d.references = std::move(refs);
        }
        out->push_back(std::move(d));
    }
    return 0;
}

// Changes ASCII letters only and does not depend on the locale.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Splits "@DB/a/b[/c/d]" into its names, each checked.
int splitManaged(const char* text, std::vector<std::string>* parts) {
    if (!text) return PDM_ERR_NOT_MANAGED_NAME;
    std::string s(text);
    // The length test comes first so that s[3] exists. The shortest text to pass is "@DB/", whose
    // single empty name is refused below.
    if (s.size() < 4 || upper(s.substr(0, 3)) != kPrefix || s[3] != '/') return PDM_ERR_NOT_MANAGED_NAME;
    std::vector<std::string> out;
    // "@DB/100/A" gives "100" and "A". A trailing or doubled slash gives an empty name, which
    // checkName refuses.
    std::size_t at = 4;
    while (true) {
        std::size_t slash = s.find('/', at);
        out.push_back(s.substr(at, slash == std::string::npos ? std::string::npos : slash - at));
        if (slash == std::string::npos) break;
        at = slash + 1;
    }
    static const std::size_t limits[] = {PDM_MAX_ITEM_ID, PDM_MAX_REVISION, PDM_MAX_TYPE, PDM_MAX_NAME};
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Names past the fourth use the last limit, which keeps the index in range. Their number
        // is judged after this loop, so a bad name is reported before a wrong count.
        int code = checkName(out[i].c_str(), limits[i < 4 ? i : 3]);
        if (code != 0) return code;
    }
    // Two names stand for a part, four for a file in a dataset. *parts is written only after this
    // test.
    if (out.size() != 2 && out.size() != 4) return PDM_ERR_NOT_MANAGED_NAME;
    *parts = std::move(out);
    return 0;
}

std::string joinManaged(const std::vector<std::string>& parts) {
    std::string s = kPrefix;
    for (const std::string& p : parts) s += "/" + p;
    return s;
}

}  // namespace

// The error_code form makes a folder that cannot be examined count as inactive instead of
// throwing.
bool ZANMGR_is_active() {
    std::string dir = storeDir();
    std::error_code ec;
    return !dir.empty() && fs::is_directory(dir, ec);
}

bool RTENV_ask_zanmanager_active() { return ZANMGR_is_active(); }

// Returns from the function that uses it, so it fits only functions that return an error code. It
// expands to a bare if, so it belongs in a statement of its own and not directly before an else.
#define PDM_REQUIRE_ACTIVE() \
    if (!ZANMGR_is_active()) return PDM_ERR_NOT_ACTIVE

// Checks the name and writes it back in the store's spelling: "@db/100/A" becomes "@DB/100/A". The
// caller frees the result.
int ZANMGR_decode_cli_part_file(const char* cli, char** managed) {
    PDM_REQUIRE_ACTIVE();
    if (!managed) return ERROR_NULL_PTR;
    std::vector<std::string> parts;
    int code = splitManaged(cli, &parts);
    if (code != 0) return code;
    *managed = SM_string_copy(joinManaged(parts).c_str());
    return 0;
}

// For a name of two parts, type and name come back empty, which is how callers tell a part from a
// dataset file. Null outputs are skipped, and on failure none is written.
int ZANMGR_decode_part_filename(const char* managed, std::string* item, std::string* revision, std::string* type,
                                std::string* name) {
    PDM_REQUIRE_ACTIVE();
    std::vector<std::string> parts;
    int code = splitManaged(managed, &parts);
    if (code != 0) return code;
    if (item) *item = parts[0];
    if (revision) *revision = parts[1];
    if (type) *type = parts.size() == 4 ? parts[2] : std::string();
    if (name) *name = parts.size() == 4 ? parts[3] : std::string();
    return 0;
}

int ZANMGR_encode_part_filename(const char* item, const char* revision, const char* type, const char* name,
                                char** managed) {
    PDM_REQUIRE_ACTIVE();
    if (!managed) return ERROR_NULL_PTR;
    int code = checkName(item, PDM_MAX_ITEM_ID);
    if (code == 0) code = checkName(revision, PDM_MAX_REVISION);
    if (code != 0) return code;
    std::vector<std::string> parts = {item, revision};
    // Type and name go together: giving just one of them makes checkName fail on the other with
    // PDM_ERR_BAD_NAME.
    bool withFile = (type && *type) || (name && *name);
    if (withFile) {
        if ((code = checkName(type, PDM_MAX_TYPE)) != 0 || (code = checkName(name, PDM_MAX_NAME)) != 0) return code;
        parts.push_back(type);
        parts.push_back(name);
    }
    *managed = SM_string_copy(joinManaged(parts).c_str());
    return 0;
}

// The command-line form is the managed form, so this checks the name and settles the prefix's
// case.
int ZANMGR_convert_to_cli_name(const char* managed, char** cli) {
    PDM_REQUIRE_ACTIVE();
    if (!cli) return ERROR_NULL_PTR;
    std::vector<std::string> parts;
    int code = splitManaged(managed, &parts);
    if (code != 0) return code;
    *cli = SM_string_copy(joinManaged(parts).c_str());
    return 0;
}

// Builds an item from its folder, its first revision's folder and the two record files. The type
// file is what ZANMGR_ask_part_tag looks for, so the item is not found until that file is written.
int ZANMGR_create_item(const char* item, const char* itemType, const char* revision) {
    PDM_REQUIRE_ACTIVE();
    int code = checkName(item, PDM_MAX_ITEM_ID);
    if (code == 0) code = checkName(itemType, PDM_MAX_TYPE);
    if (code == 0) code = checkName(revision, PDM_MAX_REVISION);
    if (code != 0) return code;
    fs::path dir = itemDir(item);
    std::error_code ec;
    // The error is not looked at because the mkdir below fails as well when the parent is missing.
    fs::create_directories(dir.parent_path(), ec);
    // mkdir fails when the folder exists, so of two callers creating one id just one succeeds.
    // create_directories would accept the existing folder.
    if (::mkdir(dir.c_str(), 0777) != 0) return errno == EEXIST ? PDM_ERR_ITEM_EXISTS : PDM_ERR_IO;
    fs::create_directories(dir / revision, ec);
    if (ec) return PDM_ERR_IO;
    if ((code = writeAtomically(dir / "type", std::string(itemType) + "\n")) != 0) return code;
    return writeAtomically(dir / "revisions", std::string(revision) + "\n");
}

// Creating a revision that is already listed succeeds and changes nothing, so the call can be
// repeated.
int ZANMGR_create_revision(const char* item, const char* revision) {
    PDM_REQUIRE_ACTIVE();
    int code = checkName(item, PDM_MAX_ITEM_ID);
    if (code == 0) code = checkName(revision, PDM_MAX_REVISION);
    if (code != 0) return code;
    if (!fs::is_directory(itemDir(item))) return PDM_ERR_NO_ITEM;
    std::vector<std::string> revisions;
    readLines(itemDir(item) / "revisions", &revisions);
    std::string text;
    for (const std::string& r : revisions) {
        if (r == revision) return 0;
        text += r + "\n";
    }
    std::error_code ec;
    // The folder is made before the revision is listed, so a listed revision already has its
    // folder.
    fs::create_directories(itemDir(item) / revision, ec);
    if (ec) return PDM_ERR_IO;
    // The file is rewritten whole with the new revision at the end;
    // ZANMGR_convert_part_number_to_name relies on the last line being the newest.
    return writeAtomically(itemDir(item) / "revisions", text + revision + "\n");
}

// Also serves as the existence test for items, with a null itemType. An item folder without a
// readable type file counts as no item.
int ZANMGR_ask_part_tag(const char* item, std::string* itemType) {
    PDM_REQUIRE_ACTIVE();
    int code = checkName(item, PDM_MAX_ITEM_ID);
    if (code != 0) return code;
    std::vector<std::string> type;
    if (!fs::is_directory(itemDir(item)) || !readLines(itemDir(item) / "type", &type)) return PDM_ERR_NO_ITEM;
    if (itemType) *itemType = type.empty() ? std::string() : type[0];
    return 0;
}

// Tries the numbers from 1 upwards: with X_1 and X_2 taken, base "X" gives "X_3". It only finds
// the id; creating the item is left to the caller.
int ZANMGR_ask_unique_item_id(const char* base, std::string* item) {
    PDM_REQUIRE_ACTIVE();
    if (!base || !item) return ERROR_NULL_PTR;
    for (long n = 1; n <= 999999; ++n) {
        const std::string id = std::string(base) + "_" + std::to_string(n);
        int code = ZANMGR_ask_part_tag(id.c_str(), nullptr);
        // Here "no item" is the wanted answer. Other errors, such as an id that is too long or has
        // a forbidden character, end the search.
        if (code == PDM_ERR_NO_ITEM) {
            *item = id;
            return 0;
        }
        if (code != 0) return code;
    }
    return ERROR_INVALID_ARGUMENT;  // every number of the base is taken
}

// Points to a string literal, so the caller must not free it.
const char* ZANMGR_ask_part_rev_prefix() { return "/"; }

// An item that does not exist yet is created with the default type and revision "A"; an existing
// one is used as it is. The part is then renamed to that item's revision A.
int ZANMGR_rename_part_as_item(PART_part* part, const char* item) {
    PDM_REQUIRE_ACTIVE();
    if (!part || !item) return ERROR_NULL_PTR;
    int code = ZANMGR_ask_part_tag(item, nullptr);
    if (code == PDM_ERR_NO_ITEM) {
        std::string type;
        if ((code = ZANMGR_ask_default_part_type(&type)) != 0) return code;
        code = ZANMGR_create_item(item, type.c_str(), "A");
    }
    if (code != 0) return code;
    // For item "100" this gives "@DB/100/A".
    const std::string name = std::string(kPrefix) + ZANMGR_ask_part_rev_prefix() + item + ZANMGR_ask_part_rev_prefix() + "A";
    return PART_rename_part(part, name.c_str());
}

// The item is looked up first, so a missing item and an unreadable revision list give different
// codes. A null output just checks both.
int ZANMGR_list_part_revisions(const char* item, std::vector<std::string>* revisions) {
    PDM_REQUIRE_ACTIVE();
    int code = ZANMGR_ask_part_tag(item, nullptr);
    if (code != 0) return code;
    std::vector<std::string> list;
    if (!readLines(itemDir(item) / "revisions", &list)) return PDM_ERR_IO;
    if (revisions) *revisions = std::move(list);
    return 0;
}

namespace {
// The collaborative-design utilities number new parts through the store: the
// next number of the type of the item the given number names.
int NewPartNumber(const char* partNumber, std::string* newNumber) {
    // Takes the number as an item id. Without such an item the lookup fails, and no counter moves.
    std::string itemType;
    if (int code = ZANMGR_ask_part_tag(partNumber, &itemType)) return code;
    return ZANMGR_assign_part_number(itemType.c_str(), newNumber);
}
// Its global instance hands the function over during static initialisation, before main runs.
struct NumberingRegistrar {
    NumberingRegistrar() { Vemo::CPD::SetPartNumbering(&NewPartNumber); }
} g_numberingRegistrar;

// Parts are opened and saved by their managed names: "@DB/<item>/<rev>" (in
// any case) is the part file the store keeps for that revision, named
// "<item>/<rev>". The item and its revision must exist; a name of a file in a
// dataset is no part. Other names are not the store's.
int ResolveManagedPart(const char* name, std::string* file, std::string* partName) {
    // -1 says that the name is not the store's and stands apart from the error codes. It is
    // returned before the store is consulted, so plain file names get it with or without a store.
    if (!name || strncasecmp(name, "@DB/", 4) != 0) return -1;
    char* managed = nullptr;
    if (int code = ZANMGR_decode_cli_part_file(name, &managed)) return code;
    std::string item, revision, type, dataset;
    int code = ZANMGR_decode_part_filename(managed, &item, &revision, &type, &dataset);
    // A type is present only in the four-name form, which names a dataset file.
    if (!code && !type.empty()) code = PDM_ERR_NOT_MANAGED_NAME;
    std::vector<std::string> revisions;
    if (!code) code = ZANMGR_list_part_revisions(item.c_str(), &revisions);
    // Needed here because ZANMGR_decode_part_file_spec checks the form of a name, not whether its
    // revision exists.
    if (!code && std::find(revisions.begin(), revisions.end(), revision) == revisions.end())
        code = PDM_ERR_NO_REVISION;
    char* spec = nullptr;
    if (!code) code = ZANMGR_decode_part_file_spec(managed, &spec);
    // The steps above skip themselves once code is set, so success and failure both arrive here
    // and the name is freed once.
    SM_free(managed);
    if (code) return code;
    *file = spec;
    *partName = item + "/" + revision;
    SM_free(spec);
    return 0;
}
struct ManagedNameRegistrar {
    ManagedNameRegistrar() { PART_set_managed_name_resolver(&ResolveManagedPart); }
} g_managedNameRegistrar;
}  // namespace

// Each item type counts for itself, in a file named after the type. The number is taken as soon as
// this succeeds, whether or not an item is created with it.
int ZANMGR_assign_part_number(const char* itemType, std::string* item) {
    PDM_REQUIRE_ACTIVE();
    int code = checkName(itemType, PDM_MAX_TYPE);
    if (code != 0) return code;
    fs::path dir = fs::path(storeDir()) / "counters";
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::vector<std::string> last;
    readLines(dir / itemType, &last);
    // A missing or empty counter file, or one without a leading number, counts as 0, so the first
    // number is 1.
    long next = (last.empty() ? 0 : std::atol(last[0].c_str())) + 1;
    // The counter is stored before the number is handed out. If the write fails, the caller gets
    // no number.
    if ((code = writeAtomically(dir / itemType, FormatC("%ld\n", next))) != 0) return code;
    // Type "Item" and 42 give "Item000042". Six digits is the least width; larger numbers simply
    // become longer.
    if (item) *item = FormatC("%s%06ld", itemType, next);
    return 0;
}

// With a null output the call is a check that the item and its revision exist.
int ZANMGR_list_datasets(const char* item, const char* revision, std::vector<Dataset>* datasets) {
    PDM_REQUIRE_ACTIVE();
    int code = checkItemRevision(item, revision);
    if (code != 0) return code;
    std::vector<Dataset> list;
    readDatasets(item, revision, &list);
    if (datasets) *datasets = std::move(list);
    return 0;
}

// Works in three steps: check the names, put the files in place, then list the dataset if it is
// new. A bad name anywhere in the list of files is thus found before the first copy.
int ZANMGR_ORVO_import_named_refs(const char* item, const char* revision, const char* relation,
                                  const char* datasetType, const char* datasetName,
                                  const std::vector<ReferenceFile>& files) {
    PDM_REQUIRE_ACTIVE();
    int code = checkItemRevision(item, revision);
    if (code == 0) code = checkName(relation, PDM_MAX_TYPE);
    if (code == 0) code = checkName(datasetType, PDM_MAX_TYPE);
    if (code == 0) code = checkName(datasetName, PDM_MAX_NAME);
    for (const ReferenceFile& f : files) {
        // Checks run only while code is 0, so the first failure is the one reported.
        if (code == 0) code = checkName(f.type.c_str(), PDM_MAX_TYPE);
        if (code == 0) code = checkName(f.name.c_str(), PDM_MAX_NAME);
    }
    if (code != 0) return code;
    std::vector<Dataset> existing;
    readDatasets(item, revision, &existing);
    bool known = false;
    std::string lines;
    for (const Dataset& d : existing) {
        // A dataset is known by its name alone. An existing one keeps its recorded type and
        // relation, and those given here are not stored.
        known = known || d.name == datasetName;
        lines += d.name + "\t" + d.type + "\t" + d.relation + "\n";
    }
    fs::path dir = itemDir(item) / revision / datasetName;
    std::error_code ec;
    for (const ReferenceFile& f : files) {
        fs::create_directories(dir / f.type, ec);
        if (ec) return PDM_ERR_IO;
        std::string temp;
        // The copy is made in the reference's own folder under a ".tmp." name that readDatasets
        // leaves out. The rename then shows the finished file and replaces an older reference of
        // the same name.
        if ((code = copyToUnique(f.path, dir / f.type, ".tmp.", "", &temp)) != 0) return code;
        if (std::rename(temp.c_str(), (dir / f.type / f.name).c_str()) != 0) {
            std::remove(temp.c_str());
            return PDM_ERR_IO;
        }
    }
    // A new dataset is listed last, so it does not appear in listings before its files are in
    // place. An empty list of files still lists the dataset.
    if (!known)
        return writeAtomically(itemDir(item) / revision / "datasets",
                               lines + datasetName + "\t" + datasetType + "\t" + relation + "\n");
    return 0;
}

// The first variable that is set and not empty wins; an empty one is passed over like an unset
// one.
std::string ZANMGR_ask_temp_dir() {
    for (const char* name : {"ZANII_TMP_DIR", "TMPDIR"}) {
        const char* dir = ENV_translate_variable(name);
        if (dir && *dir) return dir;
    }
    return "/tmp";
}

// Copies a reference out to a file of its own, so repeated exports do not overwrite each other.
// The caller is left with the file and with the returned path, which it frees.
int ZANMGR_export_named_ref(const char* item, const char* revision, const char* datasetName, const char* refType,
                            const char* refName, const char* folder, const char* extension, char** localPath) {
    PDM_REQUIRE_ACTIVE();
    if (!localPath) return ERROR_NULL_PTR;
    int code = checkItemRevision(item, revision);
    if (code == 0) code = checkName(datasetName, PDM_MAX_NAME);
    if (code == 0) code = checkName(refType, PDM_MAX_TYPE);
    if (code == 0) code = checkName(refName, PDM_MAX_NAME);
    if (code != 0) return code;
    std::string ext = extension ? extension : "";
    // The extension becomes part of a file name, so it may hold no slash or control character.
    // Unlike the names, it may be empty.
    for (unsigned char c : ext)
        if (c == '/' || c < 0x20) return PDM_ERR_BAD_NAME;
    std::vector<Dataset> datasets;
    readDatasets(item, revision, &datasets);
    bool known = false;
    for (const Dataset& d : datasets) known = known || d.name == datasetName;
    // The dataset must be listed, not merely have a folder; a listed one without the file gets
    // PDM_ERR_NO_REFERENCE below.
    if (!known) return PDM_ERR_NO_DATASET;
    fs::path source = itemDir(item) / revision / datasetName / refType / refName;
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) return PDM_ERR_NO_REFERENCE;
    std::string out;
    // For reference "a" and extension ".prt" the file is "a_", six characters chosen by mkstemps,
    // then ".prt".
    if ((code = copyToUnique(source.string(), folder ? fs::path(folder) : fs::path(ZANMGR_ask_temp_dir()),
                             std::string(refName) + "_", ext, &out)) != 0)
        return code;
    *localPath = SM_string_copy(out.c_str());
    return 0;
}

// The time of the last modification, following symbolic links. A null path or a failed stat gives
// -1.
std::time_t ZANMGR_ask_file_date(const char* path) {
    struct stat st;
    if (!path || ::stat(path, &st) != 0) return static_cast<std::time_t>(-1);
    return st.st_mtime;
}

namespace {
// The table is passed on without a length, so the closing entry with the null text has to stay
// last.
const ERROR_table_entry_s kPdmErrors[] = {
    {PDM_ERR_NOT_ACTIVE, "Product-data management does not manage the parts"},
    {PDM_ERR_BAD_NAME, "Not a valid name in product-data management"},
    {PDM_ERR_NO_ITEM, "No item of that id"},
    {PDM_ERR_NO_REVISION, "The item has no such revision"},
    {PDM_ERR_NO_DATASET, "No dataset of that name"},
    {PDM_ERR_NOT_MANAGED_NAME, "Not a managed part name"},
    {PDM_ERR_NAME_TOO_LONG, "A name is longer than product-data management keeps"},
    {PDM_ERR_IO, "The product-data-management store cannot be read or written"},
    {PDM_ERR_NO_REFERENCE, "The dataset has no such named reference"},
    {PDM_ERR_ITEM_EXISTS, "An item of that id exists already"},
    {PDM_ERR_NOTHING_EXPORTED, "The part has no dataset of the type"},
    {PDM_ERR_NO_FOLDER, "No folder of that name in product-data management"},
    {PDM_ERR_NO_USER, "The user of the session cannot be told"},
    {PDM_ERR_ITEM_IN_USE, "The item is in use and cannot be deleted"},
    {0, nullptr},
};
struct PdmStoreRegistrar {
    PdmStoreRegistrar() { ERROR_register_decoder_fn(PDM_ERR_BASE, 1000, ERROR_decode_in_table, kPdmErrors); }
} g_pdmStoreRegistrar;
}  // namespace

// ---- Item types, revisions, new-part settings and folders ----------------------

namespace {

// Settings for the next new part and the default container. They live in the memory of this
// process and are not written to the store.
struct NewPartStatics {
    std::string number, revision, description, container;
};
NewPartStatics& statics() {
    static NewPartStatics s;
    return s;
}

// "A" .. "Z", "AA" .. for 1, 2, ...
std::string revisionLetters(long n) {
    std::string s;
    while (n > 0) {
        // Letters count from 1 and have no zero digit, hence the step down before each division.
        // 28 becomes 27, which gives "B" and leaves 1; that gives "A", so the result is "AB". 26
        // gives "Z".
        --n;
        s.insert(s.begin(), static_cast<char>('A' + n % 26));
        n /= 26;
    }
    return s;
}

}  // namespace

// A store without an item_types file gives an empty list and success.
int ZANMGR_ask_item_types_list(std::vector<std::string>* types) {
    PDM_REQUIRE_ACTIVE();
    std::vector<std::string> list;
    readLines(fs::path(storeDir()) / "item_types", &list);
    if (types) *types = std::move(list);
    return 0;
}

// The first line of item_types is the default, so the order of that file matters. Without entries
// the type is "Item".
int ZANMGR_ask_default_part_type(std::string* itemType) {
    PDM_REQUIRE_ACTIVE();
    std::vector<std::string> list;
    readLines(fs::path(storeDir()) / "item_types", &list);
    if (itemType) *itemType = list.empty() ? std::string("Item") : list.front();
    return 0;
}

// Reserves the next revision of an item without creating it. The item need not exist; itemType is
// only checked as a name and does not affect the result.
int ZANMGR_assign_part_rev(const char* item, const char* itemType, std::string* revision) {
    PDM_REQUIRE_ACTIVE();
    int code = checkName(item, PDM_MAX_ITEM_ID);
    if (code == 0 && itemType && *itemType) code = checkName(itemType, PDM_MAX_TYPE);
    if (code != 0) return code;
    fs::path dir = fs::path(storeDir()) / "revision_counters";
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::vector<std::string> last, existing;
    readLines(dir / item, &last);
    readLines(itemDir(item) / "revisions", &existing);
    // The larger of the counter and the number of listed revisions goes on, so neither reserved
    // nor directly created revisions are counted again. With counter 1 and three listed revisions
    // the next is 4, "D".
    long next = std::max(last.empty() ? 0L : std::atol(last[0].c_str()), static_cast<long>(existing.size())) + 1;
    std::string text = revisionLetters(next);
    // Checked before the counter is written, so a refused revision does not use up a number.
    if (text.size() > PDM_MAX_REVISION) return PDM_ERR_NAME_TOO_LONG;
    if ((code = writeAtomically(dir / item, FormatC("%ld\n", next))) != 0) return code;
    if (revision) *revision = text;
    return 0;
}

// Null or empty clears a setting. The checks come before the first assignment, so a refused call
// keeps the earlier values. The description is free text and is not checked.
int ZANMGR_set_new_part_statics(const char* number, const char* revision, const char* description) {
    PDM_REQUIRE_ACTIVE();
    int code = number && *number ? checkName(number, PDM_MAX_ITEM_ID) : 0;
    if (code == 0 && revision && *revision) code = checkName(revision, PDM_MAX_REVISION);
    if (code != 0) return code;
    statics().number = number ? number : "";
    statics().revision = revision ? revision : "";
    statics().description = description ? description : "";
    return 0;
}

int ZANMGR_ask_new_part_statics(std::string* number, std::string* revision, std::string* description) {
    PDM_REQUIRE_ACTIVE();
    if (number) *number = statics().number;
    if (revision) *revision = statics().revision;
    if (description) *description = statics().description;
    return 0;
}

// The folder of a container name ("a:b" is "<store>/folders/a/b"), each name
// checked; *folder is untouched on failure.
static int folderOf(const char* name, fs::path* folder) {
    if (!name || !*name) return PDM_ERR_BAD_NAME;
    fs::path dir = fs::path(storeDir()) / "folders";
    std::string s(name);
    std::size_t at = 0;
    while (true) {
        std::size_t colon = s.find(':', at);
        std::string leaf = s.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
        // The name is split at colons before this check, so "a:" and "a::b" yield an empty piece
        // and are refused. Checking piece by piece keeps ".." out of the path.
        if (int code = checkName(leaf.c_str(), PDM_MAX_NAME)) return code;
        dir /= leaf;
        if (colon == std::string::npos) break;
        at = colon + 1;
    }
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return PDM_ERR_NO_FOLDER;
    *folder = dir;
    return 0;
}

// Hands back the container name as given, not its path, once the folder is known to exist.
int ZANMGR_find_container(const char* name, std::string* container) {
    PDM_REQUIRE_ACTIVE();
    fs::path dir;
    if (int code = folderOf(name, &dir)) return code;
    if (container) *container = name;
    return 0;
}

// The container must exist when it is set. A failed call keeps the previous default.
int ZANMGR_set_default_container(const char* container) {
    PDM_REQUIRE_ACTIVE();
    std::string found;
    if (int code = ZANMGR_find_container(container, &found)) return code;
    statics().container = found;
    return 0;
}

int ZANMGR_ask_default_container(std::string* container) {
    PDM_REQUIRE_ACTIVE();
    if (container) *container = statics().container;
    return 0;
}

// Reads the folder's ".contents" file, not the directory itself: a subfolder that is not listed
// there does not appear.
int ZANMGR_list_folder_contents(const char* container, std::vector<FolderEntry>* entries) {
    PDM_REQUIRE_ACTIVE();
    fs::path dir;
    if (int code = folderOf(container, &dir)) return code;
    std::vector<std::string> lines;
    std::error_code ec;
    // No ".contents" file means an empty folder, while one that exists but cannot be opened is an
    // error.
    if (fs::exists(dir / ".contents", ec) && !readLines(dir / ".contents", &lines)) return PDM_ERR_IO;
    std::vector<FolderEntry> list;
    for (const std::string& line : lines) {
        std::size_t tab = line.find('\t');
        // A line without a tab is taken whole as the kind, with an empty name.
        std::string kind = line.substr(0, tab), name = tab == std::string::npos ? std::string() : line.substr(tab + 1);
        FolderEntry e;
        e.name = name;
        if (kind == "folder") {
            e.kind = FolderEntry::FOLDER;
            // Folders are returned by their full container name: "b" in "a" becomes "a:b", which
            // can be passed straight back to this function.
            e.name = std::string(container) + ":" + name;
            fs::path child;
            // A listed folder that does not exist fails the whole listing, and *entries stays as
            // it was.
            if (int code = folderOf(e.name.c_str(), &child)) return code;
        } else if (kind == "item") {
            e.kind = FolderEntry::PART_ITEM;
        }
        // An entry of another kind is still returned, with the kind FolderEntry starts with.
        list.push_back(std::move(e));
    }
    if (entries) *entries = std::move(list);
    return 0;
}

int ZANMGR_ask_user_id(std::string* user) {
    PDM_REQUIRE_ACTIVE();
    std::string name;
    // The variable takes precedence over the account. If it yields an empty text, the account is
    // not asked and the check below refuses the name.
    if (const char* set = ENV_translate_variable("KEELFORM_PDM_USER")) {
        name = set;
    } else {
        struct passwd pw, *found = nullptr;
        char buffer[4096];
        // The name points into the local buffer, so it is copied while the buffer still exists.
        if (::getpwuid_r(::geteuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
            name = found->pw_name;
    }
    // The user id names the user's root folder and leads container names.
    if (name.find(':') != std::string::npos || checkName(name.c_str(), PDM_MAX_NAME) != 0) return PDM_ERR_NO_USER;
    if (user) *user = name;
    return 0;
}

// The root folder is the top-level container named after the user. It is looked up, not created,
// so a user without one gets PDM_ERR_NO_FOLDER.
int ZANMGR_ask_user_root_folder(std::string* container) {
    PDM_REQUIRE_ACTIVE();
    std::string user;
    if (int code = ZANMGR_ask_user_id(&user)) return code;
    return ZANMGR_find_container(user.c_str(), container);
}

int ZANMGR_convert_part_number_to_name(const char* item, char** managed) {
    PDM_REQUIRE_ACTIVE();
    if (!managed) return ERROR_NULL_PTR;
    std::vector<std::string> revisions;
    if (int code = ZANMGR_list_part_revisions(item, &revisions)) return code;
    if (revisions.empty()) return PDM_ERR_NO_REVISION;
    // The last line of the list is the newest revision: with A, B and C listed, item "100" gives
    // "@DB/100/C".
    return ZANMGR_encode_part_filename(item, revisions.back().c_str(), nullptr, nullptr, managed);
}

// Works from the name alone: "@DB/100/A" leads to items/100/A/100.prt under the store. Whether the
// item or the file exists is not checked, so the path also serves for a file still to be written.
int ZANMGR_decode_part_file_spec(const char* managed, char** fileSpec) {
    PDM_REQUIRE_ACTIVE();
    if (!fileSpec) return ERROR_NULL_PTR;
    std::vector<std::string> parts;
    if (int code = splitManaged(managed, &parts)) return code;
    if (parts.size() != 2) return PDM_ERR_NOT_MANAGED_NAME;
    *fileSpec = SM_string_copy((itemDir(parts[0]) / parts[1] / (parts[0] + ".prt")).c_str());
    return 0;
}

// ---- Deleting an unused item ----------------------------------------------------

namespace {

// Whether a folder of the store (at any depth) lists the item.
bool listedInAFolder(const std::string& item) {
    const fs::path folders = fs::path(storeDir()) / "folders";
    std::error_code ec;
    if (!fs::is_directory(folders, ec)) return false;
    for (fs::recursive_directory_iterator it(folders, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename() != ".contents") continue;
        std::vector<std::string> lines;
        readLines(it->path(), &lines);
        // Compares the whole line, so item "10" is not found in an entry for "100", nor a folder
        // of the same name.
        for (const std::string& line : lines)
            if (line == "item\t" + item) return true;
    }
    return false;
}

// Whether anything but empty folders lies below the folder.
bool holdsAFile(const fs::path& folder) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (!it->is_directory(ec)) return true;
    // A folder that cannot be walked completely counts as holding a file, which makes
    // ZANMGR_delete_item refuse rather than delete unseen content.
    return ec.value() != 0;
}

}  // namespace

// An item counts as unused when it has at most one revision, no store folder lists it and its own
// folder holds no files beyond its records. The tests come before the first change, so a refused
// item stays whole.
int ZANMGR_delete_item(const char* item) {
    PDM_REQUIRE_ACTIVE();
    if (int code = ZANMGR_ask_part_tag(item, nullptr)) return code;
    const fs::path dir = itemDir(item);
    std::vector<std::string> revisions;
    if (!readLines(dir / "revisions", &revisions)) return PDM_ERR_IO;
    if (revisions.size() > 1 || listedInAFolder(item)) return PDM_ERR_ITEM_IN_USE;
    // Only the item's own records may lie in its folder besides its
    // revision's (empty) folder.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string leaf = entry.path().filename().string();
        if (leaf == "type" || leaf == "revisions") continue;
        // Empty subfolders in the revision's folder do not stand in the way; a file at any depth
        // does.
        if (!revisions.empty() && leaf == revisions.front() && entry.is_directory(ec) && !holdsAFile(entry.path()))
            continue;
        return PDM_ERR_ITEM_IN_USE;
    }
    if (ec) return PDM_ERR_IO;
    // Out of sight first, so that no reader finds half an item.
    std::string gone = (dir.parent_path() / ".deleting.XXXXXX").string();
    // Makes a fresh folder beside the item, in the same parent, so that the rename below can move
    // the item in one step.
    if (!::mkdtemp(gone.data())) return PDM_ERR_IO;
    const fs::path moved = fs::path(gone) / "item";
    // If the move fails, the item is still in its place and just the empty folder is taken away.
    if (std::rename(dir.c_str(), moved.c_str()) != 0) {
        fs::remove(gone, ec);
        return PDM_ERR_IO;
    }
    // The item is already gone from its place, so errors while clearing up do not change the
    // result.
    fs::remove_all(gone, ec);
    // Otherwise a later item of the same id would go on counting from the old number; without the
    // file ZANMGR_assign_part_rev starts at "A" again.
    fs::remove(fs::path(storeDir()) / "revision_counters" / item, ec);
    return 0;
}
