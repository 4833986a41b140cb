// Rule classes: the host's own, those of the rule files in KEELFORM_RULE_PATH,
// the built-in functions, and the registrations modules make at start-up
// (folders whose rule files are left alone, classes not to offer).
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "rule_internal.h"
#include "vemo/error.h"
#include "vemo/rule_registry.h"
#include "vemo/sm.h"
#include "vemo/output_file.h"

namespace Vemo {
namespace Rule {
namespace {

// The most planes frame_numbers lists: as many frames as a side of a frame
// system may hold.
constexpr int kMaxFrameNumber = 100000;

// The classes the host itself offers: the ship module's parameter instance,
// feature sets, rule expressions, datum planes and reference sets, and the
// template library, whose kind lists
// keep what earlier loads gave while a later load gives another kind.
const char kHostClasses[] = R"(# The host's own rule classes.
class orvo_ship_parameter
end

class orvo_ship_fset_01
parameter sketches = {}
end

class zan_expression
parameter formula = ""
parameter type = "Number"
parameter unit = ""
end

class zan_datum_plane
parameter origin = point(0.0, 0.0, 0.0)
parameter normal = vector(0.0, 0.0, 1.0)
parameter offset = 0.0
end

class zan_reference_set
parameter name = ""
end

class orvo_ship_template_lib
parameter newProfiles = {}
parameter newProfiles? = false
parameter newBelts = {}
parameter newBelts? = false
parameter newSupports = {}
parameter newSupports? = false
parameter newSupportCaps = {}
parameter newSupportCaps? = false
rule profileLib = rule newProfiles
rule profileTypes = call ids_types(rule newProfiles)
rule profileSizes = call ids_sizes(rule newProfiles)
rule beltLib = rule newBelts
rule beltTypes = call ids_types(rule newBelts)
rule beltSizes = call ids_sizes(rule newBelts)
rule supportLib = rule newSupports
rule supportTypes = call ids_types(rule newSupports)
rule supportSizes = call ids_sizes(rule newSupports)
rule supportCapLib = rule newSupportCaps
rule supportCapTypes = call ids_types(rule newSupportCaps)
rule supportCapSizes = call ids_sizes(rule newSupportCaps)
end
)";

// Folders and class names as the modules gave them, in order and with duplicates. Folders are
// trimmed only when they are compared, and names are matched without regard to case.
struct Registry {
    std::vector<std::string> appDirs;
    std::vector<std::string> classes;
};
Registry& registry() {
    static Registry r;
    return r;
}

// The cache of loaded classes together with the inputs it was read under. The loader compares path
// and excluded with the present settings to decide whether the cache still holds.
struct Classes {
    bool loaded = false;
    std::string path;                 // KEELFORM_RULE_PATH when read
    std::vector<std::string> excluded;  // excluded folders when read
    std::map<std::string, std::unique_ptr<RuleClass>> byName;  // lower-case name
    std::vector<std::string> errors;
};
Classes& classes() {
    static Classes c;
    return c;
}

// Thrown inside the reader and caught in addClasses, which adds the file name. It carries a line
// of its own because some errors belong to an earlier line than the one being read.
struct FileError {
    int line;
    std::string message;
};

// Reads one rule text line by line, one statement to a line. A class is built in m_current and
// moves to m_done at its end statement. Classes known from earlier files are only looked at, never
// changed, so the caller decides whether the result is merged.
class FileReader {
public:
    // Keeps a reference to the known classes, so that map must outlive the reader and stay
    // unchanged while it reads.
    FileReader(const std::string& file, const std::map<std::string, std::unique_ptr<RuleClass>>& known)
        : m_file(file), m_known(known) {}

    // The classes of the text; raises FileError at the first error.
    std::vector<std::unique_ptr<RuleClass>> Read(const std::string& text) {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            ++m_line;
            statement(stripComment(line));
        }
        // Names the line where the open class began, since the end of the text would not show
        // which class lacks its end.
        if (m_current) throw FileError{m_current->line, "class " + m_current->name + " has no end"};
        return std::move(m_done);
    }

private:
    std::string m_file;
    const std::map<std::string, std::unique_ptr<RuleClass>>& m_known;
    int m_line = 0;
    std::unique_ptr<RuleClass> m_current;
    std::vector<std::unique_ptr<RuleClass>> m_done;

    [[noreturn]] void fail(const std::string& message) const { throw FileError{m_line, message}; }

    // A # inside a string is text and not a comment. In the line parameter a = "x # y" # z only
    // the part from the second # on is dropped. A backslash within a string skips the next
    // character, so an escaped quote does not close the string.
    static std::string stripComment(const std::string& line) {
        bool inString = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            char c = line[i];
            if (inString && c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = !inString;
            } else if (c == '#' && !inString) {
                return line.substr(0, i);
            }
        }
        return line;
    }

    static void skipBlanks(const std::string& s, std::size_t* pos) {
        while (*pos < s.size() && (s[*pos] == ' ' || s[*pos] == '\t' || s[*pos] == '\r')) ++*pos;
    }

    // The next word (letters, digits, '_' and '?'); empty when none.
    static std::string word(const std::string& s, std::size_t* pos) {
        skipBlanks(s, pos);
        std::size_t start = *pos;
        while (*pos < s.size() && (std::isalnum(static_cast<unsigned char>(s[*pos])) || s[*pos] == '_' ||
                                   s[*pos] == '?'))
            ++*pos;
        return s.substr(start, *pos - start);
    }

    // Reads a word and insists that it is an identifier. The text in what goes only into the
    // message.
    std::string name(const std::string& s, std::size_t* pos, const char* what) const {
        std::string n = word(s, pos);
        if (!IsIdentifier(n)) fail(std::string("a name of ") + what + " expected");
        return n;
    }

    void expect(const std::string& s, std::size_t* pos, char c, const char* what) const {
        skipBlanks(s, pos);
        if (*pos >= s.size() || s[*pos] != c) fail(std::string("'") + c + "' expected " + what);
        ++*pos;
    }

    // Takes the position by value, so the check does not move the caller's place. Blanks may
    // follow a statement; anything else makes the whole file fail.
    void expectEnd(const std::string& s, std::size_t pos) const {
        skipBlanks(s, &pos);
        if (pos != s.size()) fail("unexpected text after the statement: " + s.substr(pos));
    }

    // Turns an error of the value parser into a FileError, so that it is reported with file and
    // line like the reader's own errors.
    Value literal(const std::string& s, std::size_t* pos) const {
        try {
            return ParseValueAt(s, pos);
        } catch (const Error::Exception& e) {
            fail(e.askText());
        }
    }

    // An argument is either a reference, as in rule width, or a literal. The look-ahead uses
    // copies of the position and moves the real one only once a reference is certain. Otherwise
    // the literal parser starts again at the first character.
    RuleArg argument(const std::string& s, std::size_t* pos) const {
        RuleArg a;
        std::size_t at = *pos;
        if (word(s, &at) == "rule") {
            skipBlanks(s, &at);
            std::size_t probe = at;
            std::string other = word(s, &probe);
            if (IsIdentifier(other)) {
                a.isRule = true;
                a.rule = other;
                *pos = probe;
                return a;
            }
        }
        a.literal = literal(s, pos);
        return a;
    }

    // Parameters and rules of a class share one set of names, compared without case: a rule Len is
    // refused when there is a parameter len. References could not tell the two apart otherwise.
    void nameFree(const std::string& n) const {
        if (m_current->FindParam(n) || m_current->FindRule(n))
            fail(m_current->name + " has " + n + " already");
    }

    // Handles one line with its comment removed. The order of the tests matters: blank lines and
    // class are allowed outside a class, and everything after the check for an open class may use
    // m_current freely.
    void statement(const std::string& s) {
        std::size_t pos = 0;
        std::string keyword = word(s, &pos);
        // No leading word means a blank line or one that starts with some other character.
        // expectEnd lets the first pass and refuses the second.
        if (keyword.empty()) {
            expectEnd(s, pos);
            return;
        }
        if (keyword == "class") {
            if (m_current) fail("class " + m_current->name + " has no end before this class");
            std::string n = name(s, &pos, "a class");
            expectEnd(s, pos);
            std::string key = Lower(n);
            // Names are unique across all files and the host's classes. The first definition
            // stays, and the later file fails as a whole.
            if (m_known.count(key)) fail("class " + n + " is defined already in " + describe(*m_known.at(key)));
            // Classes of this same text are not yet in the known map, because they are merged only
            // after the whole text was read. They have to be searched separately.
            for (const auto& c : m_done)
                if (Lower(c->name) == key) fail("class " + n + " is defined already at line " + std::to_string(c->line));
            m_current = std::make_unique<RuleClass>();
            m_current->name = n;
            m_current->file = m_file;
            m_current->line = m_line;
            return;
        }
        if (!m_current) fail("statement outside a class: " + keyword);
        if (keyword == "end") {
            expectEnd(s, pos);
            // References are checked only at the end of the class, so a rule may name one that is
            // defined further down. Errors give the line of the rule and not of the end statement.
            // Child classes, their parameter names and called functions are not checked here.
            for (const RuleDef& r : m_current->rules) {
                if (r.kind == RuleDef::Ref && !m_current->FindParam(r.other) && !m_current->FindRule(r.other))
                    throw FileError{r.line, "rule " + r.name + " names no rule or parameter " + r.other};
                auto checkArg = [&](const RuleArg& a) {
                    if (a.isRule && !m_current->FindParam(a.rule) && !m_current->FindRule(a.rule))
                        throw FileError{r.line, "rule " + r.name + " names no rule or parameter " + a.rule};
                };
                for (const RuleArg& a : r.args) checkArg(a);
                for (const auto& b : r.bindings) checkArg(b.second);
            }
            m_done.push_back(std::move(m_current));
            return;
        }
        if (keyword == "feature") {
            expectEnd(s, pos);
            m_current->feature = true;
            return;
        }
        if (keyword == "parameter") {
            ParamDef p;
            p.name = name(s, &pos, "a parameter");
            nameFree(p.name);
            skipBlanks(s, &pos);
            // The default is optional. hasDefault keeps a parameter without one apart from a
            // parameter whose default happens to be an empty value.
            if (pos < s.size() && s[pos] == '=') {
                ++pos;
                p.hasDefault = true;
                p.defaultValue = literal(s, &pos);
            }
            expectEnd(s, pos);
            m_current->params.push_back(std::move(p));
            return;
        }
        if (keyword == "rule") {
            RuleDef r;
            r.line = m_line;
            r.name = name(s, &pos, "a rule");
            nameFree(r.name);
            expect(s, &pos, '=', "after the rule's name");
            // Looks ahead on a copy of the position. The words rule, child and call open a special
            // form only when an identifier follows; otherwise the text is parsed as a literal from
            // its beginning. In rule a = rule b the second rule is such a form and b the name it
            // refers to.
            std::size_t at = pos;
            std::string form = word(s, &at);
            if (form == "rule" || form == "child" || form == "call") {
                std::size_t probe = at;
                skipBlanks(s, &probe);
                bool named = probe < s.size() && IsIdentifier(word(s, &probe));
                if (named) {
                    pos = at;
                    ruleBody(form, s, &pos, &r);
                    expectEnd(s, pos);
                    m_current->rules.push_back(std::move(r));
                    return;
                }
            }
            r.kind = RuleDef::Literal;
            r.literal = literal(s, &pos);
            expectEnd(s, pos);
            m_current->rules.push_back(std::move(r));
            return;
        }
        fail("unknown statement " + keyword);
    }

    // Parses what follows the form word and fills in the kind and the fields that belong to it.
    // The position ends just behind the form, and the caller checks that nothing follows.
    void ruleBody(const std::string& form, const std::string& s, std::size_t* pos, RuleDef* r) const {
        if (form == "rule") {
            r->kind = RuleDef::Ref;
            r->other = name(s, pos, "a rule");
            return;
        }
        if (form == "child") {
            r->kind = RuleDef::Child;
            r->childClass = name(s, pos, "a class");
            expect(s, pos, '(', "after the child's class");
            skipBlanks(s, pos);
            // Empty brackets are accepted here, before the loop, because the loop expects a
            // parameter at the start of every round. For the same reason a comma right before the
            // closing bracket is an error.
            if (*pos < s.size() && s[*pos] == ')') {
                ++*pos;
                return;
            }
            for (;;) {
                std::string p = name(s, pos, "a parameter");
                expect(s, pos, '=', "after the parameter's name");
                // The parameter's name was read on an earlier line, before argument moves the
                // position, so the order does not depend on how call arguments are evaluated.
                r->bindings.emplace_back(p, argument(s, pos));
                skipBlanks(s, pos);
                if (*pos < s.size() && s[*pos] == ',') {
                    ++*pos;
                    continue;
                }
                expect(s, pos, ')', "after the child's parameters");
                return;
            }
        }
        r->kind = RuleDef::Call;
        r->function = name(s, pos, "a function");
        expect(s, pos, '(', "after the function's name");
        skipBlanks(s, pos);
        if (*pos < s.size() && s[*pos] == ')') {
            ++*pos;
        } else {
            for (;;) {
                r->args.push_back(argument(s, pos));
                skipBlanks(s, pos);
                if (*pos < s.size() && s[*pos] == ',') {
                    ++*pos;
                    continue;
                }
                expect(s, pos, ')', "after the function's arguments");
                break;
            }
        }
        // Built-in functions have a fixed number of arguments, checked while the file is read:
        // nth(rule list) has one where two are needed and fails with its line. For functions from
        // a library the count is not known here and is left unchecked.
        const std::size_t arity = r->function == "nth" ? 2 : 1;
        if (IsBuiltin(r->function) && r->args.size() != arity)
            fail("the built-in " + r->function + " takes " + (arity == 2 ? "two arguments" : "one argument"));
    }

    // An empty file name marks the host's own text, which has no path to show.
    static std::string describe(const RuleClass& c) {
        return c.file.empty() ? std::string("the host's classes") : c.file + ":" + std::to_string(c.line);
    }
};

std::string trimSlash(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

// Splits at colons and drops empty items, so "/a/::/b" gives "/a" and "/b". Trimming here and in
// excludedFolders lets the two lists be compared as plain text.
std::vector<std::string> pathFolders(const std::string& path) {
    std::vector<std::string> out;
    std::string item;
    std::istringstream in(path);
    while (std::getline(in, item, ':'))
        if (!item.empty()) out.push_back(trimSlash(item));
    return out;
}

// A folder that cannot be opened gives no files and no error. The name must be longer than the
// suffix, so a file called just .rules is left out. stat follows links, so a link to a regular
// file counts and a broken one does not.
std::vector<std::string> ruleFilesOf(const std::string& folder) {
    std::vector<std::string> out;
    DIR* d = opendir(folder.c_str());
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n.size() > 6 && n.compare(n.size() - 6, 6, ".rules") == 0) {
            std::string full = folder + "/" + n;
            struct stat st;
            if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) out.push_back(full);
        }
    }
    closedir(d);
    // readdir promises no order. Sorting makes it the same on each load which of two files that
    // define one class comes first and so keeps it.
    std::sort(out.begin(), out.end());
    return out;
}

// Merges the classes of one text, or none of them: Read returns only after the whole text was
// accepted, so an error on the last line also discards the classes before it. The error is kept
// for KBL_ask_rule_file_errors and loading goes on with the next file.
void addClasses(Classes& c, const std::string& file, const std::string& text) {
    try {
        FileReader reader(file, c.byName);
        for (auto& cls : reader.Read(text)) {
            std::string key = Lower(cls->name);
            c.byName[key] = std::move(cls);
        }
    } catch (const FileError& e) {
        std::string line = (file.empty() ? std::string("host rule classes") : file) + ":" + std::to_string(e.line) +
                           ": " + e.message;
        c.errors.push_back(line);
        // The error goes to the host's error reporting; the file defines nothing.
        try {
            ERROR_raise(__FILE__, __LINE__, KBL_ERR_RULE_FILE, line.c_str());
        } catch (Error::Exception& raised) {
            ERROR_report(raised);
        }
    }
}

std::vector<std::string> excludedFolders() {
    std::vector<std::string> out;
    for (const std::string& d : registry().appDirs)
        if (!d.empty()) out.push_back(trimSlash(d));
    return out;
}

// Every access to the classes goes through here. They are read again when the environment variable
// or the excluded folders have changed since the last load, but not when a rule file itself
// changes. A reload destroys the old classes, so a RuleClass pointer must not be kept across calls
// that may end up here.
Classes& loaded() {
    Classes& c = classes();
    const char* env = std::getenv("KEELFORM_RULE_PATH");
    std::string path = env ? env : "";
    std::vector<std::string> excluded = excludedFolders();
    if (c.loaded && c.path == path && c.excluded == excluded) return c;
    c.byName.clear();
    c.errors.clear();
    // The new inputs are recorded before any file is read. Files with errors therefore do not
    // cause another load at the next call; their errors stay in the list instead.
    c.path = path;
    c.excluded = excluded;
    c.loaded = true;
    // The host's classes come first, so a rule file that defines one of their names is refused and
    // cannot replace it.
    addClasses(c, "", kHostClasses);
    for (const std::string& folder : pathFolders(path)) {
        // The folder is compared as text after trimming only. Another spelling of the same place,
        // such as one through a link, is not recognised as excluded.
        if (std::find(excluded.begin(), excluded.end(), folder) != excluded.end()) continue;
        for (const std::string& file : ruleFilesOf(folder)) {
            std::ifstream in(file, std::ios::binary);
            OUTPUT_FILE_note_read(file.c_str());
            std::stringstream text;
            text << in.rdbuf();
            if (!in) {
                c.errors.push_back(file + ":0: cannot be read");
                continue;
            }
            addClasses(c, file, text.str());
        }
    }
    // Announced once all files are in, since what was worked out from the old classes may no
    // longer hold.
    NoteTreeChange();
    return c;
}

// The type of a record id and its size: the texts before and after the first
// '_'; false for no record, no string id or an id without '_'.
bool splitId(const Value& record, std::string* type, std::string* size) {
    if (record.kind != Value::List || record.items.empty() || record.items[0].kind != Value::String) return false;
    const std::string& id = record.items[0].text;
    std::size_t at = id.find('_');
    if (at == std::string::npos) return false;
    *type = id.substr(0, at);
    *size = id.substr(at + 1);
    return true;
}

}  // namespace

// Changes ASCII letters only and does not depend on the locale. Bytes of UTF-8 characters stay as
// they are, so names with such letters match only when those are written alike.
std::string Lower(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Lower keeps the length, so texts of different sizes are told apart without making the lower-case
// copies.
bool SameName(const std::string& a, const std::string& b) { return a.size() == b.size() && Lower(a) == Lower(b); }

// The words true and false are added to what IsSymbol accepts, so they can serve as names.
bool IsIdentifier(const std::string& text) { return IsSymbol(text) || text == "true" || text == "false"; }

const ParamDef* RuleClass::FindParam(const std::string& n) const {
    for (const ParamDef& p : params)
        if (SameName(p.name, n)) return &p;
    return nullptr;
}

const RuleDef* RuleClass::FindRule(const std::string& n) const {
    for (const RuleDef& r : rules)
        if (SameName(r.name, n)) return &r;
    return nullptr;
}

// May load the rule files first. The pointer belongs to the cache and lasts until the next reload.
const RuleClass* FindClass(const std::string& name) {
    Classes& c = loaded();
    auto it = c.byName.find(Lower(name));
    return it == c.byName.end() ? nullptr : it->second.get();
}

// This list and the branches of RunBuiltin belong together. A name added here without a branch
// there would fall through to the handling of record ids at the end.
bool IsBuiltin(const std::string& function) {
    return function == "ids_types" || function == "ids_sizes" || function == "nth" || function == "count" ||
           function == "frame_numbers";
}

// Arguments are read with at, so too few of them raise an exception instead of reading past the
// vector. The two functions on record ids share the code at the end.
Value RunBuiltin(const std::string& function, const std::vector<Value>& args) {
    if (function == "nth") {
        // An element of a list, counted from 1 as lists are.
        const Value& list = args.at(0);
        const Value& position = args.at(1);
        if (list.kind != Value::List || position.kind != Value::Integer)
            ERROR_raise(__FILE__, __LINE__, KBL_ERR_WRONG_KIND, "nth needs a list and a position");
        // The test for less than 1 comes first, because a negative position cast to size_t would
        // turn into a huge number. For a list of 3, the positions 1 to 3 are valid.
        if (position.integer < 1 || static_cast<std::size_t>(position.integer) > list.items.size())
            ERROR_raisef(__FILE__, __LINE__, KBL_ERR_WRONG_KIND, "nth: no element %d in a list of %zu",
                         position.integer, list.items.size());
        return list.items[static_cast<std::size_t>(position.integer) - 1];
    }
    if (function == "count") {
        // The number of elements of a list, so that a class can offer the
        // length of a list parameter as a rule of its own.
        const Value& list = args.at(0);
        if (list.kind != Value::List) ERROR_raise(__FILE__, __LINE__, KBL_ERR_WRONG_KIND, "count needs a list");
        return Value::MakeInteger(static_cast<int>(list.items.size()));
    }
    if (function == "frame_numbers") {
        // The numbers of the planes a list of frame rows ({end frame,
        // spacing}, the first row {0,0.0}) lays out: 1 to the last row's end
        // frame, so that a class can offer them without counting itself.
        const Value& rows = args.at(0);
        if (rows.kind != Value::List)
            ERROR_raise(__FILE__, __LINE__, KBL_ERR_WRONG_KIND, "frame_numbers needs a list of frame rows");
        int last = 0;
        // Only the last row is examined, and its bounds are checked before the count is used to
        // reserve memory. With the rows {0,0.0} and {3,600.0} the result is {1,2,3}; an empty
        // list, or a last end frame of 0, gives an empty list.
        if (!rows.items.empty()) {
            const Value& row = rows.items.back();
            if (row.kind != Value::List || row.items.empty() || row.items.front().kind != Value::Integer ||
                row.items.front().integer < 0 || row.items.front().integer > kMaxFrameNumber)
                ERROR_raisef(__FILE__, __LINE__, KBL_ERR_WRONG_KIND,
                             "frame_numbers: the last row is no {end frame, spacing} with an end frame of 0 to %d",
                             kMaxFrameNumber);
            last = row.items.front().integer;
        }
        std::vector<Value> out;
        out.reserve(static_cast<std::size_t>(last));
        for (int k = 1; k <= last; ++k) out.push_back(Value::MakeInteger(k));
        return Value::MakeList(std::move(out));
    }
    const Value& records = args.at(0);
    if (records.kind != Value::List)
        ERROR_raisef(__FILE__, __LINE__, KBL_ERR_WRONG_KIND, "%s needs a list", function.c_str());
    // Two parallel lists in order of first appearance: sizes[k] holds the different sizes of
    // types[k]. The ids A_1, B_2, A_3 and A_1 give the types A and B and the sizes {1,3} and {2}.
    // Callers may pair the results of ids_types and ids_sizes by position.
    std::vector<std::string> types;
    std::vector<std::vector<std::string>> sizes;
    for (const Value& r : records.items) {
        std::string type, size;
        // Records without a usable id are skipped silently, in both functions alike, so their
        // results still match.
        if (!splitId(r, &type, &size)) continue;
        auto it = std::find(types.begin(), types.end(), type);
        if (it == types.end()) {
            types.push_back(type);
            sizes.emplace_back();
            // push_back may move the elements and make the old iterator invalid, so it is taken
            // anew before its position is worked out.
            it = types.end() - 1;
        }
        auto& of = sizes[static_cast<std::size_t>(it - types.begin())];
        if (std::find(of.begin(), of.end(), size) == of.end()) of.push_back(size);
    }
    std::vector<Value> out;
    if (function == "ids_types") {
        for (const std::string& t : types) out.push_back(Value::MakeString(t));
    } else {
        for (const auto& of : sizes) {
            std::vector<Value> inner;
            for (const std::string& s : of) inner.push_back(Value::MakeString(s));
            out.push_back(Value::MakeList(std::move(inner)));
        }
    }
    return Value::MakeList(std::move(out));
}

}  // namespace Rule
}  // namespace Vemo

using namespace Vemo;

// Takes effect at the next access to the classes, because the loader compares the excluded folders
// each time. A null folder is stored as empty text and skipped there.
void ZRK_file_exclude_app_dir(const char* dir) { Rule::registry().appDirs.emplace_back(dir ? dir : ""); }

void KBL_register_excluded_class(const char* name) { Rule::registry().classes.emplace_back(name ? name : ""); }

// Says only whether a name was registered, not whether such a class exists. The exclusion hides a
// class from KBL_ask_class_names, while FindClass and KBL_class_exists still find it.
bool KBL_is_excluded_class(const char* name) {
    if (!name) return false;
    for (const std::string& c : Rule::registry().classes)
        if (Rule::SameName(c, name)) return true;
    return false;
}

namespace Vemo {
namespace Rule {
std::vector<std::string> AskExcludedAppDirs() { return registry().appDirs; }
std::vector<std::string> AskExcludedClassRegistrations() { return registry().classes; }
// Once the folders are gone, the loader sees a changed list of exclusions at its next call and
// reads the files again. When no folder was excluded, the cached classes stay.
void ClearRegistrations() { registry() = Registry(); }
}  // namespace Rule
}  // namespace Vemo

// Returns the names as written in their files. They are sorted again because the map is ordered by
// lower-case keys, while this order puts capital letters before small ones.
std::vector<std::string> KBL_ask_class_names() {
    std::vector<std::string> out;
    for (const auto& entry : Rule::loaded().byName)
        if (!KBL_is_excluded_class(entry.second->name.c_str())) out.push_back(entry.second->name);
    std::sort(out.begin(), out.end());
    return out;
}

bool KBL_class_exists(const char* ruleClass) { return ruleClass && Rule::FindClass(ruleClass); }

// Loads first when needed, so the errors belong to the present path. The result is a copy that a
// later reload does not change.
std::vector<std::string> KBL_ask_rule_file_errors() { return Rule::loaded().errors; }

// Needed after a rule file was edited: path and exclusions are then the same, and the loader would
// keep the cached classes.
void KBL_reload_rule_files() {
    Rule::classes().loaded = false;
    Rule::loaded();
}

// Returns the first regular file of that name along the path, in the order of the folders, as a
// copy for the caller. Null means an empty name or no such file; a name or link that leads outside
// raises an error. Folders excluded from loading are searched as well.
char* ZR_get_filename(const char* name) {
    if (!name || !*name) return nullptr;
    std::string n = name;
    // A name is looked for inside the folders only: no absolute name, no
    // step up out of a folder.
    std::istringstream parts(n);
    std::string part;
    bool leaves = n[0] == '/';
    // Looks at whole path components, so a name such as "a..b" is allowed while "a/../b" is not.
    while (std::getline(parts, part, '/'))
        if (part == "..") leaves = true;
    if (leaves) ERROR_raisef(__FILE__, __LINE__, ERROR_PATH_OUTSIDE_BASE, "The rule file name %s leaves the rule folders", name);
    const char* env = std::getenv("KEELFORM_RULE_PATH");
    for (const std::string& folder : Rule::pathFolders(env ? env : "")) {
        std::string full = folder + "/" + n;
        struct stat st;
        if (stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // A link inside the folder may lead out of it: the file must lie
        // within the folder once every link is followed.
        char* realFile = realpath(full.c_str(), nullptr);
        char* realFolder = realpath(folder.c_str(), nullptr);
        // The slash added to the folder makes the comparison stop at a component boundary: with
        // the folder "/r", the file "/rules/x" does not begin with "/r/" and is refused. If
        // realpath fails for either path its text stays empty, and the check below raises.
        std::string file = realFile ? realFile : "", base = realFolder ? std::string(realFolder) + "/" : "";
        std::free(realFile);
        std::free(realFolder);
        if (base.empty() || file.compare(0, base.size(), base) != 0)
            ERROR_raisef(__FILE__, __LINE__, ERROR_PATH_OUTSIDE_BASE, "The rule file %s leads out of the rule folder %s",
                         name, folder.c_str());
        // Gives the path as put together from folder and name, not the one with its links
        // resolved.
        return SM_string_copy(full.c_str());
    }
    return nullptr;
}
