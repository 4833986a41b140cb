// Journals: the line syntax, the replay of a journal through the automation
// registry, and the recorder that writes every journalled call of a session.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <unordered_map>

#include "jam_internal.h"
#include "vemo/cformat.h"
#include "vemo/error_convert.h"
#include "vemo/journal.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/om.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/property.h"

namespace Vemo {
namespace JAM {
namespace Internal {

// ---- Values ---------------------------------------------------------------------

std::string JournalValue::PlainText() const {
    // The text form serves messages and the property setters that parse text. Texts come out
    // without quotes, so the result is not always a value the lexer would read back. Tuples and
    // arrays recurse, so a tuple of the numbers 1, 2.5 and 0 gives "(1, 2.5, 0)".
    switch (kind) {
    case NUMBER:
    case TEXT:
    case NAME: return text;
    case BOOLEAN: return boolean ? "true" : "false";
    case NULL_VALUE: return "null";
    case OBJECT: return RefText(object);
    case TUPLE:
    case ARRAY: {
        std::string s = kind == TUPLE ? "(" : "[";
        for (std::size_t i = 0; i < items.size(); ++i) s += (i ? ", " : "") + items[i].PlainText();
        return s + (kind == TUPLE ? ")" : "]");
    }
    }
    return text;
}

namespace {

// ---- Lexer -------------------------------------------------------------------------

enum TokenKind { T_END, T_VAR, T_AT, T_HASH, T_IDENT, T_NUMBER, T_STRING, T_PUNCT };

// The text leaves out what the kind already says: $part1 is a T_VAR with the text "part1", #12 a
// T_HASH with "12", and a quoted text is held with its escapes resolved. The column is the
// zero-based byte offset of the token's first character in the line.
struct JournalToken {
    TokenKind kind = T_END;
    std::string text;
    std::size_t column = 0;
};

// Raising is the way out of here, so callers need no return after it. The attribute lets the
// compiler check the arguments against the format as it does for printf.
[[noreturn]] void syntax(std::size_t column, const char* format, ...) __attribute__((format(printf, 2, 3)));
void syntax(std::size_t column, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = Vemo::VFormatC(format, args);
    va_end(args);
    // Columns count from 0 inside the reader and from 1 in messages, so an error at the first
    // character reads "column 1".
    Raise(JAM_ERR_JOURNAL_SYNTAX, "column %zu: %s", column + 1, text.c_str());
}

// What the reader takes at most: a line of this many bytes (a journal line
// is one call; this leaves room for arrays of many thousand objects), and
// brackets nested this deep.
constexpr std::size_t kMaxLineBytes = std::size_t(1) << 20;
constexpr int kMaxNesting = 100;

// A character as a message shows it: control and other bytes as \xNN.
std::string shown(char c) {
    // A plain char may be signed. Without the cast a byte such as 0xE9 would be negative, take the
    // control-character path for the wrong reason and print as \xffffffe9 rather than \xe9.
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7f) return std::string(1, c);
    return Vemo::FormatC("\\x%02x", u);
}

// The ctype functions are defined for unsigned char values and EOF, so these three wrappers cast
// first. A byte of a UTF-8 sequence would otherwise be passed as a negative number.
bool identStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Splits a line into tokens and closes the list with a T_END token, which the parser relies on to
// look ahead without a bounds check. For example, $a = @work.Name gives T_VAR a, T_PUNCT =, T_AT
// work, T_PUNCT ., T_IDENT Name and T_END.
std::vector<JournalToken> lex(const std::string& line) {
    std::vector<JournalToken> out;
    std::size_t i = 0, n = line.size();
    // A text with a NUL would be cut short where the host reads it.
    std::size_t nul = line.find('\0');
    if (nul != std::string::npos) syntax(nul, "a NUL character cannot stand in a journal line");
    while (i < n) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        JournalToken t;
        t.column = i;
        if (c == '#') {
            // The character after '#' decides: a digit makes it an object tag, anything else
            // starts a comment. The recorder puts a space after the '#' of its comments, so a note
            // that begins with a number is not taken for a tag.
            if (i + 1 < n && digit(line[i + 1])) {
                std::size_t j = i + 1;
                while (j < n && digit(line[j])) ++j;
                t.kind = T_HASH;
                t.text = line.substr(i + 1, j - i - 1);
                i = j;
            } else {
                break;  // the rest of the line is a comment
            }
        } else if (c == '$' || c == '@') {
            std::size_t j = i + 1;
            // The name has to follow the sign at once; "$ a" is refused with the column of the
            // sign.
            if (j >= n || !identStart(line[j])) syntax(i, "a name must follow '%c'", c);
            while (j < n && identChar(line[j])) ++j;
            t.kind = c == '$' ? T_VAR : T_AT;
            t.text = line.substr(i + 1, j - i - 1);
            i = j;
        } else if (c == '"') {
            std::string s;
            std::size_t j = i + 1;
            // Walks to the closing quote. An unterminated text is reported at its opening quote,
            // where the mistake can be seen, and an unknown escape at the character after the
            // backslash. Bytes outside ASCII are copied as they are.
            for (;; ++j) {
                if (j >= n) syntax(i, "unterminated text");
                char d = line[j];
                if (d == '"') break;
                if (d == '\\') {
                    // A backslash as the last character has nothing after it to read, so the index
                    // is checked again before the escape is looked at.
                    if (++j >= n) syntax(i, "unterminated text");
                    switch (line[j]) {
                    case 'n': s += '\n'; break;
                    case 't': s += '\t'; break;
                    case 'r': s += '\r'; break;
                    case '"': s += '"'; break;
                    case '\\': s += '\\'; break;
                    default: syntax(j, "unknown escape '\\%s'", shown(line[j]).c_str());
                    }
                } else {
                    s += d;
                }
            }
            t.kind = T_STRING;
            t.text = s;
            i = j + 1;
        } else if (digit(c) || ((c == '-' || c == '+' || c == '.') && i + 1 < n &&
                                (digit(line[i + 1]) || (line[i + 1] == '.' && c != '.')))) {
            // The scan is loose on purpose of simplicity: "1.2.3" becomes one number token and is
            // refused later, when its text is converted. A sign continues a number just after an e
            // or E, so 1e-5 is one token while 3-4 is split into 3 and -4.
            std::size_t j = i + 1;
            while (j < n && (digit(line[j]) || line[j] == '.' || line[j] == 'e' || line[j] == 'E' ||
                             ((line[j] == '-' || line[j] == '+') && (line[j - 1] == 'e' || line[j - 1] == 'E'))))
                ++j;
            t.kind = T_NUMBER;
            t.text = line.substr(i, j - i);
            i = j;
        } else if (identStart(c)) {
            std::size_t j = i;
            while (j < n && identChar(line[j])) ++j;
            t.kind = T_IDENT;
            t.text = line.substr(i, j - i);
            i = j;
        } else if (std::string("()[],=.").find(c) != std::string::npos) {
            t.kind = T_PUNCT;
            t.text = std::string(1, c);
            ++i;
        } else {
            syntax(i, "unexpected character '%s'", shown(c).c_str());
        }
        out.push_back(t);
    }
    // The end token stands one past the last byte, so "expected" errors on a line that stops too
    // early point behind its end.
    JournalToken end;
    end.column = n;
    out.push_back(end);
    return out;
}

// ---- Parser ---------------------------------------------------------------------------

// Digits only, at most `limit`.
bool wholeNumber(const std::string& text, unsigned long limit, unsigned long* out) {
    // strtoul skips leading blanks and accepts a sign, turning "-1" into a huge value, so
    // everything but digits is refused first. On false *out is left as it was.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    // strtoul reports overflow through errno and does not clear it on success, so an old ERANGE
    // would make a good number fail. With the limit INT_MAX, "2147483648" converts well and is
    // then refused by the comparison.
    errno = 0;
    unsigned long v = std::strtoul(text.c_str(), nullptr, 10);
    if (errno == ERANGE || v > limit) return false;
    *out = v;
    return true;
}

// One parsed line, still without any contact with the session. The args belong to a CALL and the
// value to a SET; targets stay empty when the line binds nothing, and otherwise match the results
// by position.
struct Line {
    enum Kind { CALL, GET, SET } kind = CALL;
    std::vector<std::string> targets;  // "_" discards a result
    ObjectRef object;
    std::string member;
    std::vector<Argument> args;
    JournalValue value;
};

// A recursive descent parser for one line, with one token of lookahead and in a few places two. It
// only builds references; whether a variable, tag or feature exists is decided when the Replayer
// resolves them.
class JournalParser {
public:
    explicit JournalParser(std::vector<JournalToken> tokens) : m_t(std::move(tokens)) {}

    Line ParseLine() {
        Line line;
        // The targets have to be recognised before anything is consumed, because $a also starts an
        // ordinary object. For $a, _ = @work.M() the loop leaves the targets "a" and "_", and the
        // name "_" later means that nothing is bound.
        if (startsTargets()) {
            for (;;) {
                const JournalToken& t = next();
                line.targets.push_back(t.kind == T_VAR ? t.text : "_");
                if (isPunct(",")) {
                    next();
                    continue;
                }
                expect("=");
                break;
            }
        }
        line.object = parseObject();
        expect(".");
        if (peek().kind != T_IDENT) syntax(peek().column, "a member name must follow '.'");
        line.member = next().text;
        if (isPunct("(")) {
            next();
            line.kind = Line::CALL;
            if (!isPunct(")")) {
                for (;;) {
                    Argument a;
                    // An identifier is an argument name only when '=' follows; otherwise it is a
                    // value such as an enumeration member or a class name. Looking one token
                    // further is within bounds, as an identifier is not the T_END that closes the
                    // list.
                    if (peek().kind == T_IDENT && m_t[m_p + 1].kind == T_PUNCT && m_t[m_p + 1].text == "=") {
                        a.name = next().text;
                        next();
                    }
                    a.value = parseValue();
                    line.args.push_back(std::move(a));
                    if (isPunct(",")) {
                        next();
                        continue;
                    }
                    break;
                }
            }
            expect(")");
        } else if (isPunct("=")) {
            // Such a line would read $a = @work.Name = 5. It is refused here because a SET hands
            // out nothing that could be bound.
            if (!line.targets.empty()) syntax(peek().column, "a property write has no results");
            next();
            line.kind = Line::SET;
            line.value = parseValue();
        } else {
            line.kind = Line::GET;
        }
        // What is left over must be refused rather than ignored, or a mistyped line would run with
        // part of its text dropped.
        if (peek().kind != T_END) syntax(peek().column, "unexpected \"%s\" at the end of the line", peek().text.c_str());
        return line;
    }

private:
    // One level of the parser's own recursion (a bracket, an object named by
    // others): a line of thousands of them must not exhaust the stack.
    struct Level {
        // Refers to the parser's own counter, so nested levels add up. The constructor raises
        // before it counts, and the destructor does not run for an object whose constructor threw,
        // so the counter stays balanced on that path too.
        int& depth;
        Level(JournalParser& p, std::size_t column) : depth(p.m_depth) {
            if (depth >= kMaxNesting) syntax(column, "brackets nest deeper than %d levels", kMaxNesting);
            ++depth;
        }
        ~Level() { --depth; }
    };

    const JournalToken& peek() const { return m_t[m_p]; }
    // Steps forward but stays on T_END once there, so m_p cannot leave the vector. The returned
    // reference remains valid after the step, since m_t is not changed while parsing.
    const JournalToken& next() { return m_t[m_p < m_t.size() - 1 ? m_p++ : m_p]; }
    bool isPunct(const char* p) const { return peek().kind == T_PUNCT && peek().text == p; }
    void expect(const char* p) {
        if (!isPunct(p)) syntax(peek().column, "'%s' expected", p);
        next();
    }

    // The second token settles it: $a = and $a, start targets, while $a.Name = 3 has a '.' there
    // and is a property write. The second token exists whenever the first is a variable or an
    // identifier, because T_END follows at the latest.
    bool startsTargets() const {
        bool first = m_t[0].kind == T_VAR || (m_t[0].kind == T_IDENT && m_t[0].text == "_");
        return first && m_t[1].kind == T_PUNCT && (m_t[1].text == "=" || m_t[1].text == ",");
    }

    // Parses an object reference; faces, edges and bodies hold the objects that name them in `of`
    // and so recurse. An example is @edge(@face(@feature(3), 1), @face(@feature(3), 2)), which
    // nests two levels.
    ObjectRef parseObject() {
        const JournalToken& t = peek();
        ObjectRef r;
        if (t.kind == T_VAR) {
            r.kind = ObjectRef::VARIABLE;
            r.name = next().text;
        } else if (t.kind == T_AT) {
            std::size_t column = t.column;
            std::string word = next().text;
            if (word == "work") {
                r.kind = ObjectRef::WORK;
            } else if (word == "session") {
                r.kind = ObjectRef::SESSION;
            } else if (word == "feature") {
                r.kind = ObjectRef::FEATURE;
                expect("(");
                if (peek().kind != T_NUMBER) syntax(peek().column, "a history position is expected");
                const JournalToken& n = next();
                unsigned long position = 0;
                if (!wholeNumber(n.text, INT_MAX, &position) || position == 0)
                    syntax(n.column, "@feature(%s): a history position is a whole number from 1 to %d",
                           n.text.c_str(), INT_MAX);
                // History positions count from 1, and 0 was refused above. The upper limit of
                // INT_MAX makes the narrowing lossless.
                r.index = static_cast<int>(position);
                expect(")");
            } else if (word == "face") {
                // @face(FEATURE, number[, piece]): the face the feature's
                // face label names.
                Level level(*this, column);
                // `of` receives the feature. When no piece is written the reference keeps its
                // initial piece, and RefText leaves a piece of 0 out again.
                r.kind = ObjectRef::FACE;
                expect("(");
                r.of.push_back(parseObject());
                expect(",");
                r.number = labelPart("number");
                if (isPunct(",")) {
                    next();
                    r.piece = labelPart("piece");
                }
                expect(")");
            } else if (word == "edge") {
                // @edge(FACE, FACE): the one edge the two faces share.
                Level level(*this, column);
                r.kind = ObjectRef::EDGE;
                expect("(");
                r.of.push_back(parseObject());
                expect(",");
                r.of.push_back(parseObject());
                expect(")");
            } else if (word == "body") {
                // @body(FEATURE): the body the feature builds.
                Level level(*this, column);
                r.kind = ObjectRef::BODY;
                expect("(");
                r.of.push_back(parseObject());
                expect(")");
            } else {
                syntax(column,
                       "unknown object @%s (@work, @session, @feature(n), @face(...), @edge(...) and @body(...) are "
                       "known)",
                       word.c_str());
            }
        } else if (t.kind == T_HASH) {
            const JournalToken& n = next();
            unsigned long tag = 0;
            if (!wholeNumber(n.text, UINT32_MAX, &tag) || tag == 0)
                syntax(n.column, "#%s: a tag is a whole number from 1 to %u", n.text.c_str(), UINT32_MAX);
            // Tags are written by number as the last resort of the recorder, and a tag has a
            // meaning only within the session that gave it.
            r.kind = ObjectRef::TAG;
            r.tag = static_cast<tag_t>(tag);
        } else if (t.kind == T_IDENT) {
            std::size_t column = t.column;
            std::string cls = next().text;
            // Class names may be qualified. In Features.Feature($a) the loop joins "Features" and
            // "Feature" with the dot before the parenthesis opens the object.
            while (isPunct(".")) {
                next();
                if (peek().kind != T_IDENT) syntax(peek().column, "a class name is expected");
                cls += "." + next().text;
            }
            expect("(");
            // A class around a class is refused, so this branch can recurse once at most and needs
            // no nesting level of its own.
            if (peek().kind == T_IDENT) syntax(column, "one class name per object");
            r = parseObject();
            // The class is set after the inner object has been parsed, because the assignment
            // above replaces the whole reference.
            r.className = cls;
            expect(")");
        } else {
            syntax(t.column, "an object is expected ($name, @work, @session, @feature(n), @face(...), @edge(...), "
                             "@body(...), #tag or Class(object))");
        }
        return r;
    }

    // A number or piece of a face label: a whole number from 0.
    int labelPart(const char* what) {
        // Zero is valid here, unlike for a history position. `what` names the part in both
        // messages.
        if (peek().kind != T_NUMBER) syntax(peek().column, "the label's %s is expected", what);
        const JournalToken& n = next();
        unsigned long v = 0;
        if (!wholeNumber(n.text, INT_MAX, &v))
            syntax(n.column, "%s: a face label's %s is a whole number from 0 to %d", n.text.c_str(), what, INT_MAX);
        return static_cast<int>(v);
    }

    JournalValue parseValue() {
        const JournalToken& t = peek();
        // The level is held until this value is complete, so brackets inside brackets count up
        // while neighbours in one array do not. An array of many thousand items therefore stays at
        // the same depth.
        Level level(*this, t.column);
        JournalValue v;
        switch (t.kind) {
        case T_NUMBER:
            v.kind = JournalValue::NUMBER;
            v.text = next().text;
            return v;
        case T_STRING:
            v.kind = JournalValue::TEXT;
            v.text = next().text;
            return v;
        case T_VAR:
        case T_AT:
        case T_HASH:
            v.kind = JournalValue::OBJECT;
            v.object = parseObject();
            return v;
        case T_IDENT: {
            const JournalToken& after = m_t[m_p + 1];
            // A following "(" or "." means a class name in front of an object. Any other
            // identifier is one of the words below or an enumeration member.
            if (after.kind == T_PUNCT && (after.text == "(" || after.text == ".")) {
                v.kind = JournalValue::OBJECT;
                v.object = parseObject();
                return v;
            }
            std::string word = next().text;
            // The words are compared exactly, so True is not a logical but a NAME, which fails
            // later unless an enumeration member is wanted.
            if (word == "true" || word == "false") {
                v.kind = JournalValue::BOOLEAN;
                v.boolean = word == "true";
            } else if (word == "null") {
                v.kind = JournalValue::NULL_VALUE;
            } else {
                v.kind = JournalValue::NAME;
                v.text = word;
            }
            return v;
        }
        case T_PUNCT:
            if (t.text == "(" || t.text == "[") {
                bool tuple = t.text == "(";
                next();
                v.kind = tuple ? JournalValue::TUPLE : JournalValue::ARRAY;
                const char* close = tuple ? ")" : "]";
                // Empty brackets are accepted and give no items. A comma must be followed by
                // another value: for [1,] the loop asks for a value at the closing bracket and the
                // line is refused.
                if (!isPunct(close)) {
                    for (;;) {
                        v.items.push_back(parseValue());
                        if (isPunct(",")) {
                            next();
                            continue;
                        }
                        break;
                    }
                }
                expect(close);
                return v;
            }
            break;
        default: break;
        }
        // Reached for the end of the line and for punctuation that cannot open a value.
        syntax(t.column, "a value is expected");
    }

    std::vector<JournalToken> m_t;
    std::size_t m_p = 0;
    int m_depth = 0;
};

// The whole text has to be used up: 3.0 and 1e3 are number tokens but stop strtol at '.' and 'e',
// so neither counts as an integer. *out is written on success alone.
bool isInteger(const std::string& s, long* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s.c_str(), &end, 10);
    if (!end || *end || errno == ERANGE) return false;
    *out = v;
    return true;
}

// The phrases are worded to fit after "is" or "gives" in the error messages. The contents of a
// text are left out, so a long one does not fill the message.
std::string describe(const JournalValue& v) {
    switch (v.kind) {
    case JournalValue::NUMBER: return "the number " + v.text;
    case JournalValue::TEXT: return "a text";
    case JournalValue::BOOLEAN: return "a logical";
    case JournalValue::NULL_VALUE: return "null";
    case JournalValue::NAME: return "the name " + v.text;
    case JournalValue::OBJECT: return "an object";
    case JournalValue::TUPLE: return "a structure";
    case JournalValue::ARRAY: return "an array";
    }
    return "a value";
}

}  // namespace

// ---- Replayed calls ------------------------------------------------------------------

ReplayCall::ReplayCall(const ResolvedObject& object, std::vector<Argument> inputs, ObjectResolver& resolver)
    : Call(object.pointer, object.tag), m_inputs(std::move(inputs)), m_resolver(resolver) {}

// Frees the texts made by InText and InTextArray. The pointers those two return thus last as long
// as this call object and must not be kept beyond it.
ReplayCall::~ReplayCall() {
    for (TEXT_s* t : m_texts) TEXT_free(t);
}

// The common entrance of the In... accessors. Positions count from 0 in the code and from 1 in the
// message; `kind` says what the member wanted there, which helps when the journal gives too few
// arguments.
const JournalValue& ReplayCall::Input(int position, const char* kind) const {
    if (position < 0 || static_cast<std::size_t>(position) >= m_inputs.size())
        Raise(JAM_ERR_ARGUMENTS, "the member takes more arguments than the journal gives (%zu); argument %d (%s) is missing",
              m_inputs.size(), position + 1, kind);
    return m_inputs[position].value;
}

namespace {
[[noreturn]] void wrongKind(int position, const JournalValue& v, const char* wanted) {
    Raise(JAM_ERR_WRONG_VALUE_KIND, "argument %d is %s where %s is wanted", position + 1, describe(v).c_str(), wanted);
}

// The range check against int is what lets callers cast the returned long without losing bits. A
// number with a fraction or an exponent is refused, even 2.0.
long integerOf(int position, const JournalValue& v, const char* wanted) {
    long l = 0;
    if (v.kind != JournalValue::NUMBER || !isInteger(v.text, &l) || l < INT_MIN || l > INT_MAX)
        wrongKind(position, v, wanted);
    return l;
}

// The conversion must reach the end of the text. The lexer lets "1.2.3" through as a number; here
// the conversion stops at the second dot and the value is refused.
double doubleOf(int position, const JournalValue& v) {
    if (v.kind != JournalValue::NUMBER) wrongKind(position, v, "a number");
    char* end = nullptr;
    double d = Vemo::StrtodC(v.text.c_str(), &end);
    if (!end || *end) wrongKind(position, v, "a number");
    // Beyond the range of a double the text would be read as infinite.
    if (!std::isfinite(d)) wrongKind(position, v, "a number within the range of a double");
    return d;
}
}  // namespace

// The accessors from here on fetch an argument by position and convert it to what the member
// takes. A value of the wrong kind raises an error that names the argument, so the member does not
// run with a made-up default.
int ReplayCall::InInt(int p) { return static_cast<int>(integerOf(p, Input(p, "an integer"), "an integer")); }
double ReplayCall::InDouble(int p) { return doubleOf(p, Input(p, "a number")); }
bool ReplayCall::InLogical(int p) {
    const JournalValue& v = Input(p, "a logical");
    if (v.kind != JournalValue::BOOLEAN) wrongKind(p, v, "true or false");
    return v.boolean;
}
int ReplayCall::InEnum(int p, JAM_type_enum_s* e) {
    const JournalValue& v = Input(p, "an enumeration member");
    // A plain number is taken without asking whether a member has it, since the recorder writes a
    // number for a value that has no name. A name must be known to the enumeration.
    if (v.kind == JournalValue::NUMBER) return static_cast<int>(integerOf(p, v, "an enumeration member"));
    if (v.kind != JournalValue::NAME) wrongKind(p, v, "an enumeration member");
    int value = 0;
    if (e && e->ValueOf(v.text, &value)) return value;
    // Lists the known members for the message. Without an enumeration description a name cannot be
    // looked up, and the list stays empty.
    std::string known;
    if (e)
        for (const auto& m : e->members) known += (known.empty() ? "" : ", ") + m.first;
    Raise(JAM_ERR_UNKNOWN_ENUM_MEMBER, "\"%s\" is not a member of %s (%s)", v.text.c_str(),
          e ? e->name.c_str() : "the enumeration", known.c_str());
}
// The reference is resolved now, not when the line was parsed, so a feature position or @work is
// taken as the session stands at this moment. A written null becomes NULL_TAG, which is not an
// error here.
tag_t ReplayCall::InTag(int p) {
    const JournalValue& v = Input(p, "an object");
    if (v.kind == JournalValue::NULL_VALUE) return NULL_TAG;
    if (v.kind != JournalValue::OBJECT) wrongKind(p, v, "an object");
    return m_resolver.Resolve(v.object).tag;
}
void* ReplayCall::InPtr(int p) {
    const JournalValue& v = Input(p, "an object");
    if (v.kind == JournalValue::NULL_VALUE) return nullptr;
    if (v.kind != JournalValue::OBJECT) wrongKind(p, v, "an object");
    return m_resolver.Resolve(v.object).pointer;
}
const TEXT_s* ReplayCall::InText(int p) {
    const JournalValue& v = Input(p, "a text");
    if (v.kind == JournalValue::NULL_VALUE) return nullptr;
    if (v.kind != JournalValue::TEXT) wrongKind(p, v, "a text");
    // The text object is owned by m_texts from the moment it is made, so an error in a later
    // argument still frees it through the destructor.
    m_texts.push_back(TEXT_create_bytes(v.text.data(), v.text.size()));
    return m_texts.back();
}
const char* ReplayCall::InString(int p) {
    const JournalValue& v = Input(p, "a text");
    if (v.kind == JournalValue::NULL_VALUE) return nullptr;
    if (v.kind != JournalValue::TEXT) wrongKind(p, v, "a text");
    // The returned pointer leads into the stored string. m_strings must keep its elements in place
    // as it grows, because a short string may hold its characters inside the object itself and a
    // move would leave earlier pointers dangling.
    m_strings.push_back(v.text);
    return m_strings.back().c_str();
}
const double* ReplayCall::InStruct(int p) {
    const JournalValue& v = Input(p, "a structure");
    // A structure is exactly three numbers. (1, 2) and (1, 2, 3, 4) are refused, so the member can
    // read three doubles from the returned pointer.
    if (v.kind != JournalValue::TUPLE || v.items.size() != 3) wrongKind(p, v, "a structure (x, y, z)");
    std::vector<double> d;
    for (const JournalValue& item : v.items) d.push_back(doubleOf(p, item));
    // Moving the vector hands over its buffer without copying the numbers, and the call object
    // then keeps it alive for the member.
    m_doubleArrays.push_back(std::move(d));
    return m_doubleArrays.back().data();
}
const JournalValue& ReplayCall::Array(int p) const {
    const JournalValue& v = Input(p, "an array");
    if (v.kind != JournalValue::ARRAY) wrongKind(p, v, "an array [...]");
    return v;
}
// The count that goes with the array accessors for the same position. For an array of structures
// it is the number of triples, not of doubles: [(0, 0, 0), (1, 0, 0)] gives 2.
int ReplayCall::InArrayCount(int p) { return static_cast<int>(Array(p).items.size()); }
// Converts the items in order and keeps their places: a null inside the array becomes NULL_TAG and
// is not dropped, so the length still agrees with InArrayCount. For an empty array the pointer may
// be null and must not be read.
const tag_t* ReplayCall::InTagArray(int p) {
    std::vector<tag_t> tags;
    for (const JournalValue& item : Array(p).items) {
        if (item.kind == JournalValue::NULL_VALUE)
            tags.push_back(NULL_TAG);
        else if (item.kind == JournalValue::OBJECT)
            tags.push_back(m_resolver.Resolve(item.object).tag);
        else
            wrongKind(p, item, "an object");
    }
    m_tagArrays.push_back(std::move(tags));
    return m_tagArrays.back().data();
}
const int* ReplayCall::InIntArray(int p) {
    std::vector<int> ints;
    for (const JournalValue& item : Array(p).items) ints.push_back(static_cast<int>(integerOf(p, item, "an integer")));
    m_intArrays.push_back(std::move(ints));
    return m_intArrays.back().data();
}
const TEXT_s* const* ReplayCall::InTextArray(int p) {
    std::vector<const TEXT_s*> texts;
    for (const JournalValue& item : Array(p).items) {
        // Unlike InText, an item may not be null. The texts themselves are owned by m_texts, and
        // the vector built here holds just the pointers to them.
        if (item.kind != JournalValue::TEXT) wrongKind(p, item, "a text");
        m_texts.push_back(TEXT_create(item.text.c_str()));
        texts.push_back(m_texts.back());
    }
    m_textArrays.push_back(std::move(texts));
    return m_textArrays.back().data();
}
// The triples are laid out flat, so item i starts at double 3 * i and two items take six doubles.
const double* ReplayCall::InStructArray(int p) {
    std::vector<double> d;
    for (const JournalValue& item : Array(p).items) {
        if (item.kind != JournalValue::TUPLE || item.items.size() != 3) wrongKind(p, item, "a structure (x, y, z)");
        for (const JournalValue& c : item.items) d.push_back(doubleOf(p, c));
    }
    m_doubleArrays.push_back(std::move(d));
    return m_doubleArrays.back().data();
}

// Arguments are matched by position; a name in the journal is a check, not a way to reorder them.
// An argument without a name passes, which the setter path of the Replayer relies on.
void CheckReplayInput(ReplayCall& call, int position, const std::string& declaredName) {
    const auto& inputs = call.Inputs();
    if (position < 0 || static_cast<std::size_t>(position) >= inputs.size())
        Raise(JAM_ERR_ARGUMENTS, "argument %d (\"%s\") is missing in the journal", position + 1, declaredName.c_str());
    const std::string& given = inputs[position].name;
    if (!given.empty() && STR_compare_i(given.c_str(), declaredName.c_str()) != 0)
        Raise(JAM_ERR_ARGUMENTS, "argument %d is \"%s\" in the journal but \"%s\" in the member", position + 1,
              given.c_str(), declaredName.c_str());
}

void CheckReplayInputCount(ReplayCall& call, int declaredInputs) {
    // Too many arguments are refused as well as too few, as a surplus one would otherwise be
    // dropped without a word.
    if (call.Inputs().size() != static_cast<std::size_t>(declaredInputs))
        Raise(JAM_ERR_ARGUMENTS, "the journal gives %zu arguments; the member takes %d", call.Inputs().size(),
              declaredInputs);
}

// ---- Recorder ---------------------------------------------------------------------------

namespace {

// The state of the one recording in the process. `on` says whether calls are written; `file` is
// null while the recording goes to memory. After a stop the text and names stay in place until the
// next start, so the recorded text can still be asked for.
struct Recorder {
    bool on = false;
    // The journal is written to a temporary file beside the target and renamed
    // into place when the recording stops, so that a run cut short never leaves
    // a half-written journal over the one that was there.
    std::FILE* file = nullptr;
    std::string target;
    std::string temp;
    mode_t keepMode = 0;  // the replaced journal's permissions, 0 for a new file
    int writeError = 0;   // the first failure writing the file (errno), 0 while none
    // The text of a recording into memory only; one into a file is read back
    // from the file (`textFile`: the temporary file while it records, the
    // journal once in place), so that a long session does not hold it twice.
    std::string text;
    std::string textFile;
    // Maps a tag to its variable name, without the '$'. An entry lasts until ForgetRecordedName
    // removes it or a new recording starts.
    std::unordered_map<tag_t, std::string> names;
    // Holds the last number given out for a base name. It is not lowered when a name is forgotten,
    // so a later object gets a fresh number.
    std::map<std::string, int> counters;
};

Recorder& recorder() {
    // Allocated once and not deleted, so the recorder can still be used by code that runs while
    // static objects are being destroyed at exit.
    static Recorder* r = new Recorder;
    return *r;
}

void writeLine(const std::string& line);
std::string newName(const std::string& base);

// Finds the text by which a replay can reach the object again, trying the forms that survive a new
// session before the bare tag. It may write a line of its own and give out a name, so callers have
// to build their line completely before they write it.
std::string objectName(tag_t tag) {
    if (tag == NULL_TAG) return "null";
    // Comes before the look-up of names, so the work part is written as @work even if a call has
    // handed it out under a variable.
    if (tag == WorkPartTag()) return "@work";
    auto it = recorder().names.find(tag);
    if (it != recorder().names.end()) return "$" + it->second;
    // Another loaded part that no call handed out is looked up by its name,
    // which a replay with the same parts loaded finds again.
    if (auto* part = dynamic_cast<PART_part*>(Vemo::OM::TAG_ask_pointer_of_tag(tag))) {
        // The naming line goes out first and the name is stored after it, so the line that uses
        // the variable follows its definition. Later uses find the stored name and write no second
        // FindPart.
        std::string name = newName("part");
        writeLine("$" + name + " = @session.FindPart(name=" + QuoteText(PART_ask_name(part).utf8_str()) + ")");
        recorder().names[tag] = name;
        return "$" + name;
    }
    // A feature of the work part that no call handed out is named by its
    // place in the history, which a replay in a new part reproduces.
    if (auto* record = dynamic_cast<FEATURE_RECORD*>(Vemo::OM::TAG_ask_pointer_of_tag(tag))) {
        // A position is meaningful for the work part alone, because that is where @feature(n)
        // looks during a replay. A feature of another part falls through to the forms below.
        PART_part* work = CONTEXT_ask_work_part();
        if (work && record->GetPart() == PART_ask_cm_part_of_part_p(work)) {
            std::vector<FEATURE_RECORD*> history = FREC_ask_all_frecs_of_part(record->GetPart());
            // The index counts from 0 and the journal from 1: the third entry of the history is
            // written as @feature(3).
            for (std::size_t i = 0; i < history.size(); ++i)
                if (history[i] == record) return "@feature(" + std::to_string(i + 1) + ")";
        }
    }
    // The body of a feature is named by the feature, a face or edge of one by
    // the face labels that find it again in a replay of another session,
    // where its tag means nothing.
    FEATURE_RECORD* builder = nullptr;
    if (FeatureNamingBody(tag, &builder)) {
        // The body's name is only as good as the feature's. If the feature itself comes back as a
        // bare tag, wrapping it would gain nothing, so the search goes on. The result is not empty
        // on any path, which allows looking at its first character.
        const std::string feature = objectName(builder->ask_tag());
        if (feature[0] != '#') return "@body(" + feature + ")";
    }
    FEATURE_RECORD* labelled = nullptr;
    int number = 0, piece = 0;
    if (LabelNamingFace(tag, &labelled, &number, &piece)) {
        // The piece is written when it is not 0. Number 2 of the third feature gives
        // @face(@feature(3), 2), and with piece 1 it gives @face(@feature(3), 2, 1).
        const std::string feature = objectName(labelled->ask_tag());
        if (feature[0] != '#')
            return "@face(" + feature + ", " + std::to_string(number) +
                   (piece ? ", " + std::to_string(piece) : std::string()) + ")";
    }
    tag_t faceA = NULL_TAG, faceB = NULL_TAG;
    if (FacesNamingEdge(tag, &faceA, &faceB)) {
        // Both faces need a lasting name; with one bare tag the pair could not be found again in
        // another session.
        const std::string a = objectName(faceA), b = objectName(faceB);
        if (a[0] != '#' && b[0] != '#') return "@edge(" + a + ", " + b + ")";
    }
    // The last resort. The tag can be replayed in this session while the object lives.
    return "#" + std::to_string(tag);
}

std::string tripleText(const double* d) {
    return "(" + FormatDouble(d[0]) + ", " + FormatDouble(d[1]) + ", " + FormatDouble(d[2]) + ")";
}

std::string enumText(const JAM_type_enum_s* e, int value) {
    // A value without a name is written as its number, which InEnum and the setter for
    // enumerations accept.
    if (e)
        if (const std::string* name = e->NameOf(value)) return *name;
    return std::to_string(value);
}

std::string inputText(const ArgDecl& a) {
    // What the address points to depends on the kind: for a number, logical or structure it is the
    // value itself, for a Text or String input it is the text object or the characters. Output
    // arguments hold one more pointer, which is why outputText reads them differently.
    const void* p = a.address;
    switch (a.kind) {
    case ValueKind::Tag:
    case ValueKind::Ptr: return objectName(ObjectTagOf(a));
    case ValueKind::Enum: return p ? enumText(a.enumeration, *static_cast<const int*>(p)) : "0";
    case ValueKind::Int:
    case ValueKind::IdClass: return p ? std::to_string(*static_cast<const int*>(p)) : "0";
    case ValueKind::Double: return p ? FormatDouble(*static_cast<const double*>(p)) : "0.0";
    case ValueKind::Logical: return p && *static_cast<const bool*>(p) ? "true" : "false";
    case ValueKind::Text: return p ? QuoteText(TEXT_ask_utf8(static_cast<const TEXT_s*>(p))) : "null";
    case ValueKind::String: return p ? QuoteText(static_cast<const char*>(p)) : "null";
    case ValueKind::Struct: return p ? tripleText(static_cast<const double*>(p)) : "(0.0, 0.0, 0.0)";
    default: break;
    }
    // The remaining kinds are arrays, with their length in `count`. A count of 0 gives "[]" and
    // the address is not read.
    std::string s = "[";
    for (int i = 0; i < a.count; ++i) {
        if (i) s += ", ";
        switch (a.kind) {
        case ValueKind::TagArray: s += objectName(static_cast<const tag_t*>(p)[i]); break;
        case ValueKind::IntArray: s += std::to_string(static_cast<const int*>(p)[i]); break;
        case ValueKind::TextArray: s += QuoteText(TEXT_ask_utf8(static_cast<const TEXT_s* const*>(p)[i])); break;
        case ValueKind::StructArray: s += tripleText(static_cast<const double*>(p) + 3 * i); break;
        default: break;
        }
    }
    return s + "]";
}

bool isObjectResult(const ArgDecl& a) {
    // Arrays of tags do not count as object results, so they receive no variable and appear in the
    // notes by their size.
    return a.direction != ARG_IN && (a.kind == ValueKind::Tag || a.kind == ValueKind::Ptr);
}

// Writes the notes behind a recorded line. They are comments and are not read back, so an array is
// shortened to its count and a missing address to "?".
std::string outputText(const ArgDecl& a) {
    const void* p = a.address;
    if (!p) return "?";
    switch (a.kind) {
    case ValueKind::Tag:
    case ValueKind::Ptr: return objectName(ObjectTagOf(a));
    case ValueKind::Enum: return enumText(a.enumeration, *static_cast<const int*>(p));
    case ValueKind::Int:
    case ValueKind::IdClass: return std::to_string(*static_cast<const int*>(p));
    case ValueKind::Double: return FormatDouble(*static_cast<const double*>(p));
    case ValueKind::Logical: return *static_cast<const bool*>(p) ? "true" : "false";
    case ValueKind::Text: {
        const TEXT_s* t = *static_cast<TEXT_s* const*>(p);
        return t ? QuoteText(TEXT_ask_utf8(t)) : "null";
    }
    case ValueKind::String: {
        const char* s = *static_cast<char* const*>(p);
        return s ? QuoteText(s) : "null";
    }
    case ValueKind::Struct: return tripleText(static_cast<const double*>(p));
    default: return "[" + std::to_string(a.countAddress ? *a.countAddress : 0) + " items]";
    }
}

// The value a result or out parameter that is no object holds, as a journal
// line would write it; false for a kind no line can give back (pointers).
bool journalValueOf(const ArgDecl& a, JournalValue* v) {
    // The counterpart of outputText for values that later lines use as arguments. `v` has to be
    // freshly made: the structure and array cases append to its items without clearing them first.
    const void* p = a.address;
    if (!p) return false;
    const int count = a.countAddress ? *a.countAddress : 0;
    auto number = [](std::string text) {
        JournalValue n;
        n.kind = JournalValue::NUMBER;
        n.text = std::move(text);
        return n;
    };
    auto text = [](const char* utf8) {
        JournalValue t;
        if (!utf8) return t;
        t.kind = JournalValue::TEXT;
        t.text = utf8;
        return t;
    };
    switch (a.kind) {
    case ValueKind::Int:
    case ValueKind::IdClass: *v = number(std::to_string(*static_cast<const int*>(p))); return true;
    case ValueKind::Double: *v = number(FormatDouble(*static_cast<const double*>(p))); return true;
    case ValueKind::Logical:
        v->kind = JournalValue::BOOLEAN;
        v->boolean = *static_cast<const bool*>(p);
        return true;
    case ValueKind::Enum: {
        const int value = *static_cast<const int*>(p);
        const std::string* name = a.enumeration ? a.enumeration->NameOf(value) : nullptr;
        // An unnamed value becomes a NUMBER, the same choice that enumText makes for the recorder.
        if (!name) {
            *v = number(std::to_string(value));
            return true;
        }
        v->kind = JournalValue::NAME;
        v->text = *name;
        return true;
    }
    case ValueKind::Text: {
        const TEXT_s* t = *static_cast<TEXT_s* const*>(p);
        *v = text(t ? TEXT_ask_utf8(t) : nullptr);
        return true;
    }
    case ValueKind::String: *v = text(*static_cast<char* const*>(p)); return true;
    case ValueKind::Struct: {
        v->kind = JournalValue::TUPLE;
        for (int i = 0; i < 3; ++i) v->items.push_back(number(FormatDouble(static_cast<const double*>(p)[i])));
        return true;
    }
    case ValueKind::TextArray: {
        // For an output array the address holds a pointer to the array and the length is read from
        // countAddress. A null array gives an empty ARRAY, whatever the count says.
        const TEXT_s* const* texts = *static_cast<TEXT_s* const* const*>(p);
        v->kind = JournalValue::ARRAY;
        for (int i = 0; texts && i < count; ++i) v->items.push_back(text(TEXT_ask_utf8(texts[i])));
        return true;
    }
    case ValueKind::IntArray: {
        const int* ints = *static_cast<int* const*>(p);
        v->kind = JournalValue::ARRAY;
        for (int i = 0; ints && i < count; ++i) v->items.push_back(number(std::to_string(ints[i])));
        return true;
    }
    default: return false;
    }
}

// Drops the characters that cannot stand in a variable and makes sure that it does not begin with
// a digit. The base "part" gives part1, then part2; "2D curve" becomes 2Dcurve, then
// object2Dcurve, and ends as object2Dcurve1.
std::string newName(const std::string& base) {
    std::string b;
    for (char c : base)
        if (identChar(c)) b += c;
    if (b.empty() || !identStart(b[0])) b = "object" + b;
    int n = ++recorder().counters[b];
    return b + std::to_string(n);
}

// The object a call went to, with its class where the object's own class
// does not lead to the member.
std::string callObject(const Frame& f) {
    const std::string cls = f.cls ? f.cls->name : std::string();
    // A call without an object of its own is written as a call of the session.
    if (!f.hasThis) return "@session";
    tag_t tag = f.ThisTag();
    std::string base = objectName(tag);
    // @work resolves to the class Part, so a member of Part needs no class in front of it. For any
    // other class the line says which one, and the replay checks the cast.
    if (tag == NULL_TAG || tag == WorkPartTag()) return cls.empty() || cls == "Part" ? base : cls + "(" + base + ")";
    // A face or edge named by its labels, or a body by its feature, is found
    // again in a session that knows nothing of its class: the line says it.
    if (base.rfind("@face(", 0) == 0 || base.rfind("@edge(", 0) == 0 || base.rfind("@body(", 0) == 0)
        return cls.empty() ? base : cls + "(" + base + ")";
    // The class may be left out when the look-up from the object's own class ends at the very
    // adapter that ran. If a derived class has a member of the same name, the look-up would find
    // that one, so the line must name the class.
    std::string known = AskObjectClass(tag);
    bool direct = !known.empty() && IsKindOf(known.c_str(), cls.c_str()) &&
                  FindMember(known.c_str(), f.type, f.member.c_str()) == f.adapter;
    return direct || cls.empty() ? base : cls + "(" + base + ")";
}

void writeLine(const std::string& line) {
    Recorder& r = recorder();
    // A recording into memory appends here; one into a file goes on below, and its text is not
    // kept twice.
    if (!r.file) r.text += line + "\n";
    // A line that cannot be written (a full disk) fails the recording: the
    // journal would miss it, so it is not put in place.
    if (r.file && !r.writeError) {
        // The stream functions do not always set errno when they fail, so it is cleared first and
        // EIO stands in when it stays 0. The flush after each line lets RecordedText read the file
        // during the recording and brings a full disk to light at once.
        errno = 0;
        if (std::fputs(line.c_str(), r.file) == EOF || std::fputc('\n', r.file) == EOF || std::fflush(r.file) != 0)
            r.writeError = errno ? errno : EIO;
    }
}

}  // namespace

void NameCallInputs(Frame& f) {
    // Stores the texts in the frame, and RecordFinishedCall writes the line from them once the
    // call has ended. Naming an object may itself write a line, for instance for a part not seen
    // before, and that line then stands before the call.
    Recorder& r = recorder();
    if (!r.on || RecordingPaused()) return;
    // Named now, before the call runs, as a replay resolves them before it
    // runs the call: what the call does to them afterwards (the part it makes
    // the work part, the features it adds before a named one) must not change
    // what the line says it was given.
    f.objectText = callObject(f);
    f.inputTexts.clear();
    for (const ArgDecl& a : f.args)
        if (a.direction == ARG_IN) f.inputTexts.push_back(inputText(a));
    // Tells RecordFinishedCall that the stored texts are valid, even when the call has no inputs
    // and the list is empty.
    f.named = true;
}

void RecordFinishedCall(const Frame& f) {
    Recorder& r = recorder();
    if (!r.on || RecordingPaused()) return;
    // A frame that was not named before the call, as when recording began while it ran, is named
    // now from the state after it.
    std::string object = f.named ? f.objectText : callObject(f);
    std::vector<const ArgDecl*> inputs, outputs;
    // Splits the arguments but keeps their order, so index i below counts among the inputs and not
    // among all arguments of the frame.
    for (const ArgDecl& a : f.args) (a.direction == ARG_IN ? inputs : outputs).push_back(&a);
    auto input = [&](std::size_t i) {
        return f.named && i < f.inputTexts.size() ? f.inputTexts[i] : inputText(*inputs[i]);
    };

    // A failed call is kept as a comment with its code and reason. A replay skips it, so it does
    // not stop at an error that the session had already gone past.
    if (f.code != 0) {
        std::string call = object + "." + f.member;
        writeLine("# error " + std::to_string(f.code) + ": " + call + (f.errorText.empty() ? "" : " (" + f.errorText + ")"));
        return;
    }
    // The types are 0 for a method, 1 for a property read and 2 for a property write. A write has
    // its value as first input and nothing to bind.
    if (f.type == 2) {
        writeLine(object + "." + f.member + " = " + (inputs.empty() ? "null" : input(0)));
        return;
    }
    // Objects that come out of the call get names for the lines after it.
    std::vector<std::string> targets;
    std::string notes;
    for (const ArgDecl* a : outputs) {
        if (isObjectResult(*a)) {
            tag_t t = ObjectTagOf(*a);
            if (t == NULL_TAG) {
                // A null result keeps its place in the list. Without the "_" the names after it
                // would be bound to the wrong results in a replay.
                targets.push_back("_");
                continue;
            }
            // An object that has a name keeps it, so the same variable appears as a target again.
            // A new one is named after the result argument that handed it out.
            auto it = r.names.find(t);
            std::string name = it != r.names.end() ? it->second : newName(a->name);
            r.names[t] = name;
            targets.push_back("$" + name);
        } else {
            notes += (notes.empty() ? "" : ", ") + a->name + "=" + outputText(*a);
        }
    }
    bool anyTarget = false;
    for (const std::string& t : targets)
        if (t != "_") anyTarget = true;
    // When no result was an object worth a name, a row of "_" would say nothing, so the line is
    // written without targets.
    if (!anyTarget) targets.clear();

    // A read that gives no object to name changes nothing for the lines after it, so it is written
    // as a comment that shows the value.
    if (f.type == 1 && targets.empty()) {
        writeLine("# " + object + "." + f.member + " -> " + notes);
        return;
    }
    std::string line;
    // Puts the line together from its parts, for example: $a1, _ = $b1.M(x=3)  # n=2. The argument
    // names let the replay check the order of the arguments.
    for (std::size_t i = 0; i < targets.size(); ++i) line += (i ? ", " : "") + targets[i];
    if (!line.empty()) line += " = ";
    line += object + "." + f.member;
    if (f.type == 0) {
        line += "(";
        for (std::size_t i = 0; i < inputs.size(); ++i)
            line += (i ? ", " : "") + inputs[i]->name + "=" + input(i);
        line += ")";
    }
    // The lexer stops at a '#' that no digit follows, so the notes do not reach the parser.
    if (!notes.empty()) line += "  # " + notes;
    writeLine(line);
}

// The counter for the base name stays, so the forgotten name is not given to another object in the
// same recording.
void ForgetRecordedName(tag_t tag) { recorder().names.erase(tag); }

namespace {

// A property read that the property owners answered (the name in another
// letter case, or its snake_case alias) runs no journalled getter: it is
// written here as the journal gave it, so that the object it handed out has
// a name in the lines after it, as one read through its getter has.
void RecordOwnersRead(const ResolvedObject& object, const std::string& member, tag_t result) {
    Recorder& r = recorder();
    if (!r.on || RecordingPaused()) return;
    // Builds a frame with just the fields callObject looks at, so that this line names its object
    // by the same rules as a recorded call.
    Frame f;
    f.cls = EnsureClass(object.className);
    f.type = 1;
    f.member = member;
    f.hasThis = true;
    f.thisTag = object.tag;
    const std::string read = callObject(f) + "." + member;
    // A null gives no object to name, so the read is kept as a comment.
    if (result == NULL_TAG) {
        writeLine("# " + read + " -> null");
        return;
    }
    auto it = r.names.find(result);
    // The base name is the property name in lower case without underscores, so both spellings of a
    // property lead to the same base: WorkPlane and work_plane give workplane1 and then
    // workplane2.
    std::string lower;
    for (char c : member)
        if (c != '_') lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string name = it != r.names.end() ? it->second : newName(lower);
    r.names[result] = name;
    writeLine("$" + name + " = " + read);
}

}  // namespace

// ---- Replay ---------------------------------------------------------------------------------

std::string RefText(const ObjectRef& ref) {
    // The way back from a parsed reference to its text, used in messages. The class of a cast is
    // left out, and a "?" stands in where the naming objects are missing, so that building a
    // message does not fail.
    switch (ref.kind) {
    case ObjectRef::VARIABLE: return "$" + ref.name;
    case ObjectRef::WORK: return "@work";
    case ObjectRef::SESSION: return "@session";
    case ObjectRef::TAG: return "#" + std::to_string(ref.tag);
    case ObjectRef::FEATURE: return "@feature(" + std::to_string(ref.index) + ")";
    case ObjectRef::FACE:
        return "@face(" + (ref.of.empty() ? std::string("?") : RefText(ref.of[0])) + ", " + std::to_string(ref.number) +
               (ref.piece ? ", " + std::to_string(ref.piece) : std::string()) + ")";
    case ObjectRef::EDGE:
        return ref.of.size() == 2 ? "@edge(" + RefText(ref.of[0]) + ", " + RefText(ref.of[1]) + ")" : "@edge(?)";
    case ObjectRef::BODY: return "@body(" + (ref.of.empty() ? std::string("?") : RefText(ref.of[0])) + ")";
    }
    return "the object";
}

namespace {

// Says whether a line before the current one bound the variable; null where
// the journal cannot be read again.
using BoundBefore = std::function<bool(const std::string& variable)>;

// Holds the variables of one replay and runs its lines. A name stands in m_vars or in m_values but
// not in both: whichever one binds it erases it from the other. It also resolves the object
// arguments that a ReplayCall asks for.
class Replayer : public ObjectResolver {
public:
    explicit Replayer(BoundBefore boundBefore) : m_boundBefore(std::move(boundBefore)) {}

    ResolvedObject Resolve(const ObjectRef& ref) override {
        // Turns a reference into pointer, tag and class as the session stands now. It is called
        // anew for each use, so nothing found for an earlier line is relied on.
        ResolvedObject o;
        switch (ref.kind) {
        case ObjectRef::VARIABLE: {
            auto it = m_vars.find(ref.name);
            if (it == m_vars.end()) {
                // The name exists but holds a number, text or the like. Saying so is more helpful
                // than calling the variable undefined.
                if (m_values.count(ref.name))
                    Raise(JAM_ERR_WRONG_VALUE_KIND, "$%s holds values, not an object", ref.name.c_str());
                // A variable released with its object reads as before.
                if (m_released && m_boundBefore(ref.name))
                    Raise(JAM_ERR_UNKNOWN_OBJECT, "$%s no longer exists", ref.name.c_str());
                Raise(JAM_ERR_UNKNOWN_OBJECT, "$%s is not defined", ref.name.c_str());
            }
            o = it->second;
            // The object may have gone since the line that named it (a
            // destroyed builder): its tag says so, a kept pointer would not.
            if (o.tag != NULL_TAG) {
                o.pointer = Vemo::OM::TAG_ask_pointer_of_tag(o.tag);
                if (!o.pointer) Raise(JAM_ERR_UNKNOWN_OBJECT, "$%s no longer exists", ref.name.c_str());
            }
            // The class is asked again and replaces the one stored with the variable, which
            // remains as the fallback when the object's class is not known.
            std::string known = AskObjectClass(o.tag);
            if (!known.empty()) o.className = known;
            break;
        }
        case ObjectRef::WORK:
            o.tag = WorkPartTag();
            if (o.tag == NULL_TAG) Raise(JAM_ERR_NO_WORK_PART, "@work: there is no work part");
            o.pointer = Vemo::OM::TAG_ask_pointer_of_tag(o.tag);
            o.className = "Part";
            break;
        // The session has neither tag nor pointer here; the members are found by the class alone.
        case ObjectRef::SESSION: o.className = "Session"; break;
        case ObjectRef::FEATURE: {
            PART_part* work = CONTEXT_ask_work_part();
            if (!work) Raise(JAM_ERR_NO_WORK_PART, "@feature(%d): there is no work part", ref.index);
            // The history is read at each use, so a position means the feature that stands there
            // now. Recorded lines name their objects before the call runs, which fits this.
            std::vector<FEATURE_RECORD*> history = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(work));
            if (ref.index < 1 || ref.index > static_cast<int>(history.size()))
                Raise(JAM_ERR_UNKNOWN_OBJECT, "the work part has no feature %d (it has %zu)", ref.index, history.size());
            // The position was checked to lie from 1 to the size of the history, so taking 1 off
            // is a valid index.
            o.pointer = history[ref.index - 1];
            o.tag = history[ref.index - 1]->ask_tag();
            o.className = AskObjectClass(o.tag);
            if (o.className.empty()) o.className = "Features.Feature";
            break;
        }
        case ObjectRef::TAG:
            o.tag = ref.tag;
            o.pointer = Vemo::OM::TAG_ask_pointer_of_tag(ref.tag);
            if (!o.pointer) Raise(JAM_ERR_UNKNOWN_OBJECT, "#%u is no object", ref.tag);
            o.className = AskObjectClass(ref.tag);
            break;
        case ObjectRef::FACE: {
            // The feature is resolved first, by the same rules, and may be a variable, a position
            // or a tag. If it is no feature the cast gives null, and the finder receives that
            // together with the text for its message.
            const ResolvedObject feature = Resolve(ref.of.at(0));
            auto* record = dynamic_cast<FEATURE_RECORD*>(Vemo::OM::TAG_ask_pointer_of_tag(feature.tag));
            o.tag = FindLabelledFace(record, ref.number, ref.piece, RefText(ref));
            o.pointer = Vemo::OM::TAG_ask_pointer_of_tag(o.tag);
            o.className = AskObjectClass(o.tag);
            break;
        }
        case ObjectRef::EDGE:
            // Both faces are resolved before the edge is looked for, so an error in one of them is
            // reported for that face.
            o.tag = FindEdgeBetween(Resolve(ref.of.at(0)).tag, Resolve(ref.of.at(1)).tag, RefText(ref));
            o.pointer = Vemo::OM::TAG_ask_pointer_of_tag(o.tag);
            o.className = AskObjectClass(o.tag);
            break;
        case ObjectRef::BODY: {
            const ResolvedObject feature = Resolve(ref.of.at(0));
            auto* record = dynamic_cast<FEATURE_RECORD*>(Vemo::OM::TAG_ask_pointer_of_tag(feature.tag));
            o.tag = FindBodyOfFeature(record, RefText(ref));
            o.pointer = Vemo::OM::TAG_ask_pointer_of_tag(o.tag);
            o.className = AskObjectClass(o.tag);
            break;
        }
        }
        // From here the cast is checked for every kind of reference that carries one. Once it
        // holds, the written class replaces the object's own, which is how a line reaches a member
        // that a derived class has under the same name.
        if (!ref.className.empty()) {
            if (!EnsureClass(ref.className)) Raise(JAM_ERR_UNKNOWN_CLASS, "unknown class %s", ref.className.c_str());
            // A cast says what the members may take the object for: it must be
            // so, or the member would work on memory of another class.
            if (ref.kind == ObjectRef::SESSION && !IsKindOf(o.className.c_str(), ref.className.c_str()))
                Raise(JAM_ERR_WRONG_CLASS, "@session is %s %s, not %s %s", Vemo::IndefiniteArticle(o.className.c_str()),
                      o.className.c_str(), Vemo::IndefiniteArticle(ref.className.c_str()), ref.className.c_str());
            RequireObjectOfClass(o.pointer, ref.className, RefText(ref), o.className);
            o.className = ref.className;
        }
        return o;
    }

    // Releases the variables whose objects are gone for good, so that a long
    // journal holds no more variables than live objects: with no undo mark
    // open nothing brings a deleted object back, and a later line naming
    // one fails as it would have. Runs when the variables have doubled since
    // the last time, so that its cost per line stays constant.
    void ReleaseDeadVariables() {
        // Without a way to read the journal again nothing is released, because a later use could
        // no longer be told from a variable that was not defined at all.
        if (!m_boundBefore || m_vars.size() < m_releaseAt) return;
        if (UNDO_ZAN_ask_mark_count() == 0) {
            for (auto it = m_vars.begin(); it != m_vars.end();) {
                // Variables without a tag are kept, since there is no way to ask whether their
                // object still exists.
                if (it->second.tag != NULL_TAG && !Vemo::OM::TAG_ask_pointer_of_tag(it->second.tag)) {
                    it = m_vars.erase(it);
                    m_released = true;
                } else {
                    ++it;
                }
            }
        }
        // The mark moves even when open undo marks prevented the sweep, so it is not tried again
        // on the next line. If 200 variables remain the next sweep comes at 400; if 100 remain it
        // comes at 256.
        m_releaseAt = std::max<std::size_t>(kFirstRelease, 2 * m_vars.size());
    }

    // Runs one line; returns the call's code (0 for success).
    int Run(const Line& given, std::string* error) {
        // Values go in before anything is resolved, because the call then sees ordinary arguments.
        // The object of the line is left alone: calling a member on a variable that holds a number
        // ends in the error from Resolve.
        const Line line = WithBoundValues(given);
        ResolvedObject object = Resolve(line.object);
        // Members are looked up by class, so without one there is nothing to search in. A cast in
        // the line supplies it.
        if (object.className.empty())
            Raise(JAM_ERR_UNKNOWN_CLASS, "the class of the object is not known; write Class(object)");
        switch (line.kind) {
        case Line::CALL: return RunCall(line, object, 0, error);
        case Line::GET: return Get(line, object, error);
        case Line::SET: {
            // A property its class's owners do not know is set through the
            // setter's adapter when the class has one, as its export sets it
            // (and journalled like it); the others through the owners.
            if (FindMember(object.className.c_str(), 2, line.member.c_str()) &&
                !OwnersKnow(object, line.member)) {
                // The setter runs as a call with a single argument. It has no name, so the check
                // of argument names passes whatever the setter calls its parameter.
                Line call = line;
                call.args.assign(1, Argument{std::string(), line.value});
                return RunCall(call, object, 2, error);
            }
            Set(line, object);
            return 0;
        }
        }
        return 0;
    }

private:
    // The line with each value a variable holds in place of the variable.
    Line WithBoundValues(const Line& line) const {
        if (m_values.empty()) return line;
        Line out = line;
        for (Argument& a : out.args) Substitute(a.value);
        Substitute(out.value);
        return out;
    }
    void Substitute(JournalValue& v) const {
        // A plain variable is replaced as a whole; one inside a cast such as Class($a) must be an
        // object and is left for Resolve. Stored values hold no variables themselves, so the
        // inserted value need not be searched again.
        if (v.kind == JournalValue::OBJECT && v.object.kind == ObjectRef::VARIABLE && v.object.className.empty()) {
            auto it = m_values.find(v.object.name);
            if (it != m_values.end()) v = it->second;
            return;
        }
        // Looks into tuples and arrays: with $n bound to 3, [$n, 2] becomes [3, 2].
        for (JournalValue& item : v.items) Substitute(item);
    }

    // Whether the property owners of the object's class answer for the
    // property.
    static bool OwnersKnow(const ResolvedObject& object, const std::string& name) {
        // An error raised while reading the property counts as "not known" and is acknowledged
        // here, so it does not end the replay. The caller then chooses the setter's adapter.
        try {
            std::unique_ptr<Property::Value> value(
                Property::GetPropertyOf(object.pointer, object.className.c_str(), name.c_str()));
            return value != nullptr;
        } catch (Vemo::Error::Exception& e) {
            e.Acknowledge();
            return false;
        }
    }

    int RunCall(const Line& line, const ResolvedObject& object, int type, std::string* error) {
        // Gets this Replayer as its resolver, so that references among the arguments are resolved
        // when the adapter fetches them.
        ReplayCall call(object, line.args, *this);
        CallAdapter adapter = RequireMemberFor(call, object.className.c_str(), type, line.member.c_str());
        RunAdapter(adapter, call, true);
        // The message is taken from the finished call before its results are released. A nonzero
        // code goes back to the caller, which ends the replay at this line.
        if (call.Result() != 0) {
            *error = LastFinishedCall().errorText;
            ReleaseResults(call);
            return call.Result();
        }
        // A method that hands out no object binds the values it hands out, in
        // their order, for later lines to give as arguments.
        bool objects = false;
        // Asks what the member declares, not what it returned: a null object still makes this a
        // call that hands out objects.
        for (const ArgDecl& a : LastFinishedCall().args)
            if (isObjectResult(a)) objects = true;
        if (type == 0 && !objects && !line.targets.empty()) {
            std::vector<JournalValue> values;
            std::string unbound;
            for (const ArgDecl& a : LastFinishedCall().args) {
                if (a.direction == ARG_IN) continue;
                // A slot is added even for an output that cannot be written as a value, so
                // positions keep matching the targets. The first such name is remembered for the
                // message.
                values.emplace_back();
                if (!journalValueOf(a, &values.back()) && unbound.empty()) unbound = a.name;
            }
            // The values have been copied by now. Releasing before the checks below means that a
            // raised error does not leave the results behind.
            ReleaseResults(call);
            // Naming fewer targets than there are values is allowed, and the rest are dropped. Two
            // targets for three values bind the first two.
            if (line.targets.size() > values.size())
                Raise(JAM_ERR_ARGUMENTS, "%s gives %zu values, the line names %zu", line.member.c_str(), values.size(),
                      line.targets.size());
            if (!unbound.empty()) Raise(JAM_ERR_ARGUMENTS, "%s gives %s, which no line can take", line.member.c_str(), unbound.c_str());
            for (std::size_t i = 0; i < line.targets.size(); ++i) {
                if (line.targets[i] == "_") continue;
                // The name may have held an object before. Left in m_vars it would still be found
                // by Resolve, next to the new value.
                m_vars.erase(line.targets[i]);
                m_values[line.targets[i]] = values[i];
            }
            return 0;
        }
        // Bind the objects that came out of the call to the targets.
        std::vector<ResolvedObject> results;
        for (const ArgDecl& a : LastFinishedCall().args) {
            if (!isObjectResult(a)) continue;
            ResolvedObject r;
            // Null objects are collected too, so that target i belongs to object output i.
            r.tag = ObjectTagOf(a);
            // A result given as a pointer is taken directly, as it may have no tag to look it up
            // by. One given as a tag has its pointer asked from the tag.
            r.pointer = a.kind == ValueKind::Ptr ? *static_cast<void* const*>(a.address)
                                                 : Vemo::OM::TAG_ask_pointer_of_tag(r.tag);
            // Starts with the class the member declares and prefers the object's own where it is
            // known, which may be a more derived one with more members.
            r.className = a.cls ? a.cls->name : std::string();
            std::string known = AskObjectClass(r.tag);
            if (!known.empty()) r.className = known;
            results.push_back(r);
        }
        // Everything needed has been copied into `results`, so this can come before the count
        // check that may raise.
        ReleaseResults(call);
        if (line.targets.size() > results.size())
            Raise(JAM_ERR_ARGUMENTS, "%s gives %zu objects, the line names %zu", line.member.c_str(), results.size(),
                  line.targets.size());
        for (std::size_t i = 0; i < line.targets.size(); ++i)
            if (line.targets[i] != "_") Bind(line.targets[i], results[i]);
        return 0;
    }

    void Bind(const std::string& name, const ResolvedObject& object) {
        // Rebinding a name is allowed and the latest line wins, whether it held a value or an
        // object before.
        m_values.erase(name);
        m_vars[name] = object;
    }

    int Get(const Line& line, const ResolvedObject& object, std::string* error) {
        // A getter with an adapter runs as its export does (and is journalled
        // like it); other names go through the property owners.
        if (FindMember(object.className.c_str(), 1, line.member.c_str())) return RunCall(line, object, 1, error);
        // The returned value is owned here and freed on each way out, including the errors below.
        std::unique_ptr<Property::Value> value(
            Property::GetPropertyOf(object.pointer, object.className.c_str(), line.member.c_str()));
        if (!value) Raise(JAM_ERR_UNKNOWN_PROPERTY, "unknown property %s", line.member.c_str());
        // The property has still been read, so an unknown name is reported even when the line
        // keeps no result.
        if (line.targets.empty()) return 0;
        if (line.targets.size() > 1) Raise(JAM_ERR_ARGUMENTS, "a property read gives one value");
        ResolvedObject r;
        // A sub-object may have no tag, so its pointer and class come from the value itself.
        // Without a tag, Resolve later uses the stored pointer as it is.
        if (auto* so = dynamic_cast<Property::Subobject*>(value.get())) {
            r.pointer = so->GetSubobject();
            r.tag = TagOfPointer(r.pointer);
            r.className = so->GetClassName();
        } else if (value->GetKind() == Property::Kind::Tag) {
            r.tag = value->GetTag();
            r.pointer = Vemo::OM::TAG_ask_pointer_of_tag(r.tag);
            r.className = AskObjectClass(r.tag);
        } else {
            Raise(JAM_ERR_ARGUMENTS, "%s is %s %s property, not an object", line.member.c_str(),
                  Vemo::IndefiniteArticle(value->KindName()), value->KindName());
        }
        if (line.targets[0] != "_") Bind(line.targets[0], r);
        // Recorded after the binding and also for a "_" target, since the recorder gives out names
        // of its own that do not depend on the variables of this journal.
        RecordOwnersRead(object, line.member, r.tag);
        return 0;
    }

    void Set(const Line& line, const ResolvedObject& object) {
        const char* cls = object.className.c_str();
        // The current value is fetched to learn the kind of the property. It is then changed in
        // this copy and handed to SetPropertyOf at the end, so a mismatch on the way leaves the
        // property as it was.
        std::unique_ptr<Property::Value> value(Property::GetPropertyOf(object.pointer, cls, line.member.c_str()));
        if (!value) Raise(JAM_ERR_UNKNOWN_PROPERTY, "unknown property %s", line.member.c_str());
        const JournalValue& v = line.value;
        using K = Property::Kind;
        // Raises, so the cases that call it do not go on to use a value of the wrong kind.
        auto mismatch = [&](const char* wanted) {
            Raise(JAM_ERR_WRONG_VALUE_KIND, "%s is %s %s property; the line gives %s where %s is wanted",
                  line.member.c_str(), Vemo::IndefiniteArticle(value->KindName()), value->KindName(), describe(v).c_str(), wanted);
        };
        switch (value->GetKind()) {
        case K::Subobject: Raise(JAM_ERR_UNKNOWN_PROPERTY, "%s holds a sub-object and cannot be set", line.member.c_str());
        case K::Tag:
            // A null clears the reference; an object is resolved first, so one that is gone raises
            // an error and nothing is set.
            if (v.kind == JournalValue::NULL_VALUE)
                value->SetTag(NULL_TAG);
            else if (v.kind == JournalValue::OBJECT)
                value->SetTag(Resolve(v.object).tag);
            else
                mismatch("an object");
            break;
        case K::UtfString:
        case K::String:
            if (v.kind != JournalValue::TEXT) mismatch("a text");
            value->SetFromText(v.text.c_str());
            break;
        case K::Logical:
            if (v.kind != JournalValue::BOOLEAN) mismatch("true or false");
            // PlainText gives "true" or "false" here, so the value receives the word and not a
            // number.
            value->SetFromText(v.PlainText().c_str());
            break;
        case K::Integer:
        case K::Double:
            if (v.kind != JournalValue::NUMBER) mismatch("a number");
            value->SetFromText(v.text.c_str());
            break;
        case K::Enum:
            if (v.kind == JournalValue::NAME) {
                value->SetFromText(v.text.c_str());
            } else if (v.kind == JournalValue::NUMBER) {
                // A member's value, as the recorder writes a value no member has.
                long l = 0;
                if (!isInteger(v.text, &l) || l < INT_MIN || l > INT_MAX) mismatch("an enumeration member");
                // The cast holds because the switch runs on the kind that the value itself
                // reports. The range was checked, so the narrowing keeps the number.
                static_cast<Property::Enum*>(value.get())->SetValue(static_cast<int>(l));
            } else {
                mismatch("an enumeration member");
            }
            break;
        case K::Point:
        case K::Vector:
            if (v.kind != JournalValue::TUPLE) mismatch("(x, y, z)");
            // The tuple goes over as text with brackets and commas, for example "(0, 0, 1)".
            value->SetFromText(v.PlainText().c_str());
            break;
        }
        Property::SetPropertyOf(object.pointer, cls, line.member.c_str(), value.get());
    }

    // Below this many variables no sweep is made, so a short journal does not pay for one.
    static constexpr std::size_t kFirstRelease = 256;
    std::unordered_map<std::string, ResolvedObject> m_vars;
    // Variables that hold the values a call handed out instead of objects.
    std::unordered_map<std::string, JournalValue> m_values;
    BoundBefore m_boundBefore;
    std::size_t m_releaseAt = kFirstRelease;
    bool m_released = false;
};

}  // namespace

}  // namespace Internal
}  // namespace JAM

namespace Journal {

using namespace Vemo::JAM::Internal;

namespace {

using ByteReader = std::function<int()>;

// Reads one line into `raw` (without its newline), starting with the byte
// `c` already read; the byte that ended it (newline or EOF). False when the
// line is too long.
bool readLine(int& c, const ByteReader& nextByte, std::string& raw) {
    raw.clear();
    for (; c != EOF && c != '\n'; c = nextByte()) {
        // Checked before the byte is added: a line of exactly 1048576 bytes is accepted and the
        // next byte makes it too long. This also limits the memory that an endless line can take.
        if (raw.size() == kMaxLineBytes) return false;
        raw += static_cast<char>(c);
    }
    return true;
}

// The line's tokens, or none for a blank line or a comment.
std::vector<JournalToken> lineTokens(const std::string& raw) {
    // A line that starts as a comment is settled before the lexer runs. Its contents are therefore
    // not examined, and a comment may hold characters the lexer would refuse.
    std::size_t first = raw.find_first_not_of(" \t\r");
    // "#12.Commit()" names an object by tag; any other '#' starts a comment.
    bool tag = first != std::string::npos && raw[first] == '#' && first + 1 < raw.size() && digit(raw[first + 1]);
    if (first == std::string::npos || (raw[first] == '#' && !tag)) return {};
    std::vector<JournalToken> tokens = lex(raw);
    if (tokens.size() == 1) return {};  // only a comment
    return tokens;
}

// Whether one of the first `lines` lines that `nextByte` reads binds the
// variable. Those lines all ran, so each variable they name as a target was
// bound.
// A journal saved by an editor that marks UTF-8 files starts with the
// byte-order mark: it is no part of the first line.
void dropByteOrderMark(int number, std::string& raw) {
    // The mark is three bytes. A shorter first line does not compare equal and is left alone.
    if (number == 1 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) raw.erase(0, 3);
}

// Reads and parses the journal again from its start, which takes time in proportion to the lines
// before. That is acceptable because it serves to word one error, after which the replay ends.
bool bindsBefore(const ByteReader& nextByte, int lines, const std::string& variable) {
    std::string raw;
    for (int number = 1; number <= lines; ++number) {
        int c = nextByte();
        if (c == EOF || !readLine(c, nextByte, raw)) return false;
        dropByteOrderMark(number, raw);
        // A line that cannot be parsed binds nothing and is passed over, so looking for the
        // wording of one error does not raise another.
        try {
            std::vector<JournalToken> tokens = lineTokens(raw);
            if (tokens.empty()) continue;
            Line line = JournalParser(std::move(tokens)).ParseLine();
            for (const std::string& t : line.targets)
                if (t == variable) return true;
        } catch (const std::exception&) {
        }
        if (c == EOF) return false;
    }
    return false;
}

// Replays the lines of a journal as `nextByte` reads them (EOF at the end);
// `readFailure` says why reading stopped early ("" when it did not).
// `rereader`, where the journal can be read again from its start, gives a
// reader that does so without disturbing `nextByte`; the replay may then
// release variables whose objects are gone.
ReplayResult replayLines(const ByteReader& nextByte, const std::function<std::string()>& readFailure,
                         const std::function<ByteReader()>& rereader, const std::string& name) {
    // Runs line after line and stops at the first that fails, so later lines do not work on a
    // state they were not written for. callsRun counts the lines that succeeded; blank lines and
    // comments count as lines but not as calls.
    ReplayResult result;
    result.file = name;
    int number = 0;
    BoundBefore boundBefore;
    if (rereader)
        boundBefore = [&](const std::string& variable) { return bindsBefore(rereader(), number - 1, variable); };
    Replayer replayer(boundBefore);
    std::string raw;
    // Fills in the place and the code and puts them in front of the message in the form name:line:
    // error code: text, with lines counted from 1.
    auto fail = [&](int code, const std::string& text) {
        result.code = code;
        result.line = number;
        result.message = Vemo::FormatC("%s:%d: error %d: %s", name.c_str(), number, code, text.c_str());
        return result;
    };
    for (;;) {
        int c = nextByte();
        // No byte at the start of a line is either the proper end or a failed read, and
        // readFailure tells them apart. For a failure the number moves on to the line that could
        // not be read.
        if (c == EOF) {
            std::string failure = readFailure();
            if (failure.empty()) break;
            if (number < INT_MAX) ++number;
            return fail(JAM_ERR_JOURNAL_FILE, "the journal cannot be read: " + failure);
        }
        // Keeps the increment below from overflowing.
        if (number == INT_MAX) return fail(JAM_ERR_JOURNAL_SYNTAX, "the journal has too many lines");
        ++number;
        if (!readLine(c, nextByte, raw))
            return fail(JAM_ERR_JOURNAL_SYNTAX, Vemo::FormatC("the line is longer than %zu bytes", kMaxLineBytes));
        dropByteOrderMark(number, raw);
        // A last line without a newline is valid. If a read error cut it short, though, the part
        // that arrived could still parse as a different call, so it must not run.
        if (c == EOF) {
            std::string failure = readFailure();
            if (!failure.empty()) return fail(JAM_ERR_JOURNAL_FILE, "the journal cannot be read: " + failure);
        }
        int code = 0;
        std::string message;
        try {
            std::vector<JournalToken> tokens = lineTokens(raw);
            if (tokens.empty()) continue;
            JournalParser parser(std::move(tokens));
            Line line = parser.ParseLine();
            code = replayer.Run(line, &message);
            // A call may return a code without a text, so the general wording for that code is
            // used.
            if (code && message.empty()) message = ERROR_decode(code);
        } catch (const Vemo::Error::Exception& e) {
            code = e.askCode();
            message = e.askText();
        } catch (...) {
            // Whatever left the call, its line is named with a host code.
            Vemo::Error::Exception converted = Vemo::Error::ConvertCurrent();
            code = converted.askCode();
            message = converted.askText();
        }
        if (code != 0) return fail(code, message);
        ++result.callsRun;
        // Done between lines, when no resolved object or argument is in use.
        replayer.ReleaseDeadVariables();
    }
    return result;
}

}  // namespace

ReplayResult ReplayText(const std::string& text, const std::string& name) {
    std::size_t at = 0;
    auto rereader = [&text]() -> ByteReader {
        // Each reader starts at the beginning with a position of its own. It is shared because
        // copies of a std::function would otherwise each advance a separate one.
        auto from = std::make_shared<std::size_t>(0);
        // The cast matters: a byte 0xFF in a signed char would equal EOF and end the journal in
        // the middle.
        return [&text, from] { return *from < text.size() ? static_cast<unsigned char>(text[(*from)++]) : EOF; };
    };
    return replayLines([&] { return at < text.size() ? static_cast<unsigned char>(text[at++]) : EOF; },
                       [] { return std::string(); }, rereader, name);
}

namespace {

// The journals being replayed, innermost last.
std::vector<std::string>& replayedJournals() {
    // A stack and not a single name, because a replayed call may start the replay of another
    // journal.
    static std::vector<std::string>* files = new std::vector<std::string>;
    return *files;
}

struct ReplayedJournal {
    explicit ReplayedJournal(const std::string& path) { replayedJournals().push_back(path); }
    // Runs on an error as well, so a journal does not stay listed as in use. Taking off the last
    // entry is right because replays end in the reverse order of their start.
    ~ReplayedJournal() { replayedJournals().pop_back(); }
};

}  // namespace

ReplayResult ReplayFile(const std::string& path) {
    // Entered before the file is opened and removed when the function returns, so AskJournalsInUse
    // lists the journal for the whole replay.
    ReplayedJournal inUse(path);
    // Failures before the first line have no line number, so this message names just the file.
    auto refused = [&](const char* why) {
        ReplayResult result;
        result.file = path;
        result.code = JAM_ERR_JOURNAL_FILE;
        result.message =
            Vemo::FormatC("%s: error %d: the journal cannot be read: %s", path.c_str(), JAM_ERR_JOURNAL_FILE, why);
        return result;
    };
    // The deleter closes the file on each return. It has to outlive the replay below, whose
    // readers use the stream and its descriptor.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return refused(std::strerror(errno));
    // A folder opens like a file and then reads as nothing.
    struct stat st {};
    if (fstat(fileno(file.get()), &st) != 0) return refused(std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return refused("it is a folder");
    int readError = 0;
    // A regular file is read again from its start through its descriptor,
    // leaving the stream where it was; a pipe cannot be.
    std::function<ByteReader()> rereader;
    if (S_ISREG(st.st_mode)) {
        // The descriptor is borrowed from the stream and must not be closed here.
        int fd = fileno(file.get());
        rereader = [fd]() -> ByteReader {
            struct Buffer {
                char bytes[1 << 16];
                ssize_t size = 0, at = 0;
                off_t offset = 0;
            };
            // Made on the heap because of its size, and shared so that copies of the reader go on
            // from the same place.
            auto b = std::make_shared<Buffer>();
            return [fd, b]() -> int {
                if (b->at == b->size) {
                    // pread takes its own offset and leaves the file position alone, so the main
                    // stream goes on reading where it was.
                    b->size = ::pread(fd, b->bytes, sizeof b->bytes, b->offset);
                    b->at = 0;
                    // End and error are treated alike: the search then finds no binding, and the
                    // variable is reported as not defined.
                    if (b->size <= 0) {
                        b->size = 0;
                        return EOF;
                    }
                    b->offset += b->size;
                }
                return static_cast<unsigned char>(b->bytes[b->at++]);
            };
        };
    }
    return replayLines(
        [&] {
            int c = std::getc(file.get());
            // getc gives EOF for the end and for an error, and ferror tells which it was. The
            // errno is saved at once, before another call can change it.
            if (c == EOF && std::ferror(file.get())) readError = errno ? errno : EIO;
            return c;
        },
        [&] { return readError ? std::string(std::strerror(readError)) : std::string(); }, rereader, path);
}

namespace {

std::string readFile(const std::string& path) {
    // A file that cannot be opened gives an empty text and no error.
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[1 << 16];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

std::string folderOf(const std::string& path) {
    // For example "a/b" gives "a", "b" gives ".", and "/b" gives "/" and not an empty name.
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The first line of every recording.
const char kRecordedJournalHeader[] = "# keelform journal";

// Whether the file starts as a recording starts.
bool isRecordedJournal(const std::string& path) {
    // The newline belongs to the comparison, so a first line that merely begins with the same
    // words does not count.
    const std::string header = std::string(kRecordedJournalHeader) + "\n";
    // O_NOFOLLOW refuses a symbolic link and O_NONBLOCK keeps the open from waiting should the
    // path have become a pipe.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    std::string first(header.size(), '\0');
    // A file shorter than the header gives a short read and is not taken for a recording.
    bool same = ::pread(fd, &first[0], first.size(), 0) == static_cast<ssize_t>(first.size()) && first == header;
    ::close(fd);
    return same;
}

[[noreturn]] void cannotRecord(const std::string& path, const std::string& why) {
    Raise(JAM_ERR_JOURNAL_FILE, "cannot write the journal %s: %s", path.c_str(), why.c_str());
}

// Opens a new temporary file beside `path` for the recorder, after checking
// that what stands at `path` is a journal the recording may replace.
void openRecordingFile(Recorder& r, const std::string& path) {
    // The checks come before anything is created, so a refused path leaves no temporary file
    // behind.
    if (path.empty()) cannotRecord(path, "no file name");
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f) cannotRecord(path, "the name holds a control character");
    struct stat st;
    r.keepMode = 0;
    // lstat looks at the path itself. A symbolic link is therefore not a regular file and is
    // refused, as the later rename would replace the link and not the file it leads to.
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) cannotRecord(path, "it is not a regular file, and is left as it is");
        // The mode bits are tested besides access because a privileged user passes access even for
        // a file that nobody may write to.
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0)
            cannotRecord(path, "it is read-only, and is left as it is");
        // Only a journal recorded before (or an empty file) is replaced: any
        // other file, a journal written by hand, a part, a workbook, is the
        // user's.
        if (st.st_size != 0 && !isRecordedJournal(path))
            cannotRecord(path, "it is not a journal keelform recorded, and is left as it is");
        // The temporary file gets these bits before it takes the journal's place, so the journal
        // keeps its permissions.
        r.keepMode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        cannotRecord(path, std::strerror(errno));
    }
    // The temporary file must lie in the target's own folder: rename works within one file system
    // only, and there it replaces the target in a single step.
    std::string folder = folderOf(path);
    std::random_device random;
    for (int attempt = 0; attempt < 64; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".recording-%08x%08x", random(), random());
        std::string temp = path + suffix;
        // O_EXCL makes the open fail if the name exists, so the file is a new one. The mode 0666
        // is narrowed by the process's umask, which is what a new journal ends up with.
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            // The name is taken, so another random suffix is tried. Any other error would come
            // back on each attempt and is reported at once.
            if (errno == EEXIST) continue;
            cannotRecord(path, "folder " + folder + ": " + std::strerror(errno));
        }
        r.file = ::fdopen(fd, "w");
        if (!r.file) {
            // Kept aside because close and unlink may change errno before the message is made.
            int error = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            cannotRecord(path, std::strerror(error));
        }
        // Set once the file is open. An attempt that raises before this leaves the recorder
        // without a file, and a following stop has nothing to do.
        r.target = path;
        r.temp = temp;
        r.textFile = temp;
        r.writeError = 0;
        return;
    }
    cannotRecord(path, "folder " + folder + ": " + std::strerror(EEXIST));
}

// Puts the temporary file in place of the target; the reason when it cannot.
std::string closeRecordingFile(Recorder& r) {
    // The order matters: contents are flushed and synced, then the permissions set, the file
    // closed and at last renamed. After a failure the later steps that would touch the target are
    // skipped, so the journal that stood there remains.
    std::string why;
    if (r.writeError)
        why = std::strerror(r.writeError);
    else if (std::fflush(r.file) != 0 || std::ferror(r.file) || ::fsync(::fileno(r.file)) != 0)
        why = std::strerror(errno ? errno : EIO);
    // Has to come before the close, since it works on the open descriptor. A keepMode of 0 means a
    // new journal, which keeps the permissions it was created with.
    if (why.empty() && r.keepMode && ::fchmod(::fileno(r.file), r.keepMode) != 0) why = std::strerror(errno);
    // The close runs even after an earlier failure, to give the handle back, but the first reason
    // found is the one reported.
    if (std::fclose(r.file) != 0 && why.empty()) why = std::strerror(errno);
    r.file = nullptr;
    if (why.empty() && ::rename(r.temp.c_str(), r.target.c_str()) != 0) why = std::strerror(errno);
    if (!why.empty()) {
        // The text goes with the file: keep it in memory for RecordedText.
        r.text = readFile(r.temp);
        ::unlink(r.temp.c_str());
        // With no file named, RecordedText falls back to the text that was just read into memory.
        r.textFile.clear();
    } else {
        r.textFile = r.target;
    }
    r.temp.clear();
    return why;
}

}  // namespace

void StartRecording(const char* path) {
    // Ends a recording that is still running and puts its journal in place before its state is
    // cleared below.
    StopRecording();
    Recorder& r = recorder();
    r.text.clear();
    r.textFile.clear();
    r.names.clear();
    r.counters.clear();
    // Raises when the path cannot be used. Recording is switched on after it, so a failed start
    // leaves it off.
    if (path) openRecordingFile(r, path);
    r.on = true;
    // This line is what lets a later recording to the same path recognise the file as one it may
    // replace.
    writeLine(kRecordedJournalHeader);
}

int StopRecording(std::string* problem) {
    Recorder& r = recorder();
    // Switched off first, so nothing more is written while the file is closed. Calling it without
    // a recording does no harm and returns 0, as does stopping one into memory.
    r.on = false;
    if (!r.file) return 0;
    std::string why = closeRecordingFile(r);
    if (why.empty()) return 0;
    // The target is still known here, as closing clears just the temporary name. `problem` may be
    // null when the caller needs no text.
    if (problem) *problem = "cannot write the journal " + r.target + ": " + why;
    return JAM_ERR_JOURNAL_FILE;
}

bool IsRecording() { return recorder().on; }

std::vector<std::string> AskJournalsInUse() {
    std::vector<std::string> files = replayedJournals();
    const Recorder& r = recorder();
    if (r.file) {
        // Both names are in use during a recording: the temporary file is being written, and the
        // target will be replaced at the stop.
        files.push_back(r.target);
        files.push_back(r.temp);
    }
    return files;
}
std::string RecordedText() {
    const Recorder& r = recorder();
    // Works during a recording into a file too, since each line is flushed as it is written. After
    // a successful stop the text is read from the journal in its final place.
    return r.textFile.empty() ? r.text : readFile(r.textFile);
}

}  // namespace Journal
}  // namespace Vemo
