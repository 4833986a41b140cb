// The value syntax: parsing text into values and printing values as text,
// both independent of the user's locale.
#include <charconv>
#include <cmath>
#include <cstring>

#include "rule_value_internal.h"
#include "vemo/error.h"

namespace Vemo {
namespace Rule {
namespace {

// A recursive descent over the text builds a Value tree, and print walks such a tree back into the
// same syntax. Parser keeps the text and one cursor that its methods share and advance; each picks
// its rule from the character under the cursor, and the first mismatch leaves through fail, which
// raises. Lists recurse through parseValue with a depth count, while name chains are kept as
// written for a later step to resolve. The Make functions set a kind together with the field it
// uses, and print and operator== rely on that pairing.
bool isIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
// A '?' may stand inside or at the end of a name but not at its start: "open?" is one name,
// "?open" is no value. Parser and IsSymbol share these tests, so both agree on what a name is.
bool isIdentChar(char c) { return isIdentStart(c) || (c >= '0' && c <= '9') || c == '?'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Only a is lowered, and only its ASCII letters, so b must be given in lower case.
bool equalsNoCase(const std::string& a, const char* b) {
    std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Serves one parse and keeps a reference to the text, not a copy, so the text must outlive the
// parser. The cursor passes a character only after that character has been seen; from a start
// within the text it therefore never goes beyond the text's size.
class Parser {
public:
    Parser(const std::string& text, std::size_t pos) : m_text(text), m_pos(pos) {}

    Value ParseAll() {
        Value v = parseValue(0);
        skipBlanks();
        // Without this check "1 2" would be read as 1 and the rest silently dropped.
        if (m_pos != m_text.size()) fail("end of the value");
        return v;
    }

    // Leaves whatever follows the value to the caller, and sets *end only on success because a
    // failure raises first. Blanks after a plain word are already passed, since parseWord looks
    // for '(' there: "abc ," ends at the comma, but "12 ," ends at the blank.
    Value ParseOne(std::size_t* end) {
        Value v = parseValue(0);
        *end = m_pos;
        return v;
    }

private:
    const std::string& m_text;
    std::size_t m_pos;

    // Reports the cursor counted from 1 and quotes up to 20 characters from there; at the end of
    // the text the quotation is left out. Callers that have read past the culprit move the cursor
    // back first.
    [[noreturn]] void fail(const char* expected) const {
        std::string near = m_text.substr(m_pos, 20);
        ERROR_raisef(__FILE__, __LINE__, KBL_ERR_SYNTAX, "Rule value: %s expected at character %zu%s%s%s", expected,
                     m_pos + 1, near.empty() ? "" : " (at \"", near.c_str(), near.empty() ? "" : "\")");
    }

    // The '\0' given at the end is no digit, name character or punctuation, so loops that test
    // peek stop there without a bounds check of their own.
    char peek() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }
    bool atEnd() const { return m_pos >= m_text.size(); }

    void skipBlanks() {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++m_pos;
    }

    void expect(char c, const char* what) {
        skipBlanks();
        if (peek() != c) fail(what);
        ++m_pos;
    }

    Value parseValue(int depth) {
        skipBlanks();
        if (atEnd()) fail("a value");
        char c = peek();
        if (c == '{') return parseList(depth);
        if (c == '"') return Value::MakeString(parseString());
        if (c == '-' || isDigit(c)) return parseNumber();
        if (isIdentStart(c)) return parseWord();
        fail("a value");
    }

    Value parseList(int depth) {
        // The outermost list has depth 0, so exactly ZRK_MAX_NESTING levels are accepted. The
        // limit also bounds the recursion between parseValue and parseList.
        if (depth >= ZRK_MAX_NESTING) fail("a list nested less deeply");
        ++m_pos;
        std::vector<Value> items;
        skipBlanks();
        // The empty list is settled before the loop, so inside it a comma must be followed by
        // another value: "{}" is a list, "{1,}" fails.
        if (peek() == '}') {
            ++m_pos;
            return Value::MakeList(std::move(items));
        }
        for (;;) {
            items.push_back(parseValue(depth + 1));
            skipBlanks();
            if (peek() == ',') {
                ++m_pos;
                continue;
            }
            if (peek() == '}') {
                ++m_pos;
                return Value::MakeList(std::move(items));
            }
            fail("',' or '}'");
        }
    }

    std::string parseString() {
        ++m_pos;
        std::string out;
        for (;;) {
            if (atEnd()) fail("the closing '\"' of a string");
            char c = m_text[m_pos++];
            if (c == '"') return out;
            if (c == '\\') {
                char e = peek();
                // Only the two escapes that QuoteString writes are accepted; "\n" written as an
                // escape raises, and so does a text that ends right after the backslash.
                if (e != '"' && e != '\\') fail("\\\" or \\\\ after '\\'");
                out += e;
                ++m_pos;
                continue;
            }
            out += c;
        }
    }

    // A number token: integer when it has neither '.' nor an exponent.
    Value parseNumber() {
        // Kept for the conversion, which takes the whole token with its sign, and for errors that
        // should point at the number's first character.
        std::size_t start = m_pos;
        if (peek() == '-') ++m_pos;
        if (!isDigit(peek())) fail("a digit");
        while (isDigit(peek())) ++m_pos;
        bool real = false;
        if (peek() == '.') {
            real = true;
            ++m_pos;
            if (!isDigit(peek())) fail("a digit after '.'");
            while (isDigit(peek())) ++m_pos;
        }
        if (peek() == 'e' || peek() == 'E') {
            real = true;
            ++m_pos;
            if (peek() == '+' || peek() == '-') ++m_pos;
            if (!isDigit(peek())) fail("the digits of an exponent");
            while (isDigit(peek())) ++m_pos;
        }
        // Refuses "12abc" or "3?" as a whole instead of splitting it into a number and a name.
        if (isIdentChar(peek())) fail("a separator after a number");
        const char* first = m_text.data() + start;
        const char* last = m_text.data() + m_pos;
        if (real) {
            double d = 0;
            auto r = std::from_chars(first, last, d);
            // The token is well formed by now, so this catches range: "1e400" fits no double and
            // is reported at its start.
            if (r.ec != std::errc() || r.ptr != last || !std::isfinite(d)) {
                m_pos = start;
                fail("a finite number");
            }
            return Value::MakeNumber(d);
        }
        int i = 0;
        auto r = std::from_chars(first, last, i);
        // The minus is part of the converted token, so "-2147483648" passes while "2147483648" is
        // refused rather than turned into a real number.
        if (r.ec != std::errc() || r.ptr != last) {
            m_pos = start;
            fail("an integer of 32 bits");
        }
        return Value::MakeInteger(i);
    }

    std::string parseIdent() {
        std::size_t start = m_pos;
        while (isIdentChar(peek())) ++m_pos;
        return m_text.substr(start, m_pos - start);
    }

    // Integers are widened, so "point(1, 2.5, 3)" is valid and its coordinates are all doubles.
    double parseCoordinate() {
        skipBlanks();
        if (peek() != '-' && !isDigit(peek())) fail("a number");
        Value v = parseNumber();
        return v.kind == Value::Integer ? static_cast<double>(v.integer) : v.number;
    }

    // Takes exactly count coordinates: with too few the ',' is missed, with too many the ')'. The
    // count must not exceed the 16 places of the buffer, which a frame fills.
    Value parseCoords(Value::Kind kind, int count) {
        ++m_pos;  // '('
        double c[16];
        for (int i = 0; i < count; ++i) {
            if (i) expect(',', "','");
            c[i] = parseCoordinate();
        }
        expect(')', "')'");
        return Value::MakeCoords(kind, c);
    }

    Value parseHostPointer() {
        ++m_pos;  // '('
        skipBlanks();
        std::size_t at = m_pos;
        if (!isDigit(peek())) fail("the tag of a host object");
        while (isDigit(peek())) ++m_pos;
        unsigned long tag = 0;
        auto r = std::from_chars(m_text.data() + at, m_text.data() + m_pos, tag);
        // An unsigned long may be wider than 32 bits, so the conversion alone would let 4294967296
        // through and the cast to tag_t could cut it down.
        if (r.ec != std::errc() || tag > 0xffffffffUL) {
            m_pos = at;
            fail("a tag of 32 bits");
        }
        Value v = Value::MakeObject(static_cast<tag_t>(tag));
        skipBlanks();
        if (peek() == ',') {
            ++m_pos;
            skipBlanks();
            if (peek() != '"') fail("the part name as a string");
            v.text = parseString();
            // The flag makes text count in print and operator==. For hostpointer(42, "wing") both
            // are set; for hostpointer(42) the text stays empty and is ignored.
            v.partDependent = true;
        }
        expect(')', "')'");
        return v;
    }

    Value parseWord() {
        std::size_t start = m_pos;
        std::string word = parseIdent();
        if (peek() == ':') {
            if (!equalsNoCase(word, "root")) fail("a name chain starting at the root");
            ++m_pos;
            // Each round takes one name and its ':'. For "root:a:b:" the cursor ends after the
            // last colon and the whole spelling is kept; "root:" alone is valid, "root:a" is not.
            while (isIdentStart(peek())) {
                parseIdent();
                if (peek() != ':') fail("':' after a name of a chain");
                ++m_pos;
            }
            if (isIdentChar(peek())) fail("a name of a chain");
            Value v;
            v.kind = Value::Chain;
            v.text = m_text.substr(start, m_pos - start);
            return v;
        }
        // Blanks may separate a function's name from its '('. Without a parenthesis the same word
        // is an ordinary name, so "point" alone is a symbol.
        skipBlanks();
        if (peek() == '(') {
            if (word == "point") return parseCoords(Value::Point, 3);
            if (word == "vector") return parseCoords(Value::Vector, 3);
            if (word == "frame") return parseCoords(Value::Frame, 16);
            if (word == "hostpointer") return parseHostPointer();
            fail("a value (no function of that name)");
        }
        // Compared with case, unlike the root of a chain: "True" becomes a name, not a boolean.
        if (word == "true") return Value::MakeBoolean(true);
        if (word == "false") return Value::MakeBoolean(false);
        return Value::MakeName(word);
    }
};

void printNumber(std::string& out, double d) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    std::string s(buf, r.ptr);
    // The shortest form of 3.0 is "3", which would read back as an integer; the added ".0" keeps
    // it a Number. A form such as "1e+30" already reads as real.
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    out += s;
}

void print(std::string& out, const Value& v) {
    switch (v.kind) {
        case Value::None:
            return;
        case Value::Boolean:
            out += v.integer ? "true" : "false";
            return;
        case Value::Integer:
            out += std::to_string(v.integer);
            return;
        case Value::Number:
            printNumber(out, v.number);
            return;
        case Value::String:
            out += QuoteString(v.text);
            return;
        case Value::Name:
        // Written without quotes, as quoted text would read back as a String.
        case Value::Chain:
            out += v.text;
            return;
        case Value::List:
            out += '{';
            for (std::size_t i = 0; i < v.items.size(); ++i) {
                if (i) out += ", ";
                print(out, v.items[i]);
            }
            out += '}';
            return;
        case Value::Point:
        case Value::Vector:
        case Value::Frame:
            out += v.kind == Value::Point ? "point(" : v.kind == Value::Vector ? "vector(" : "frame(";
            for (std::size_t i = 0; i < v.coords.size(); ++i) {
                if (i) out += ", ";
                printNumber(out, v.coords[i]);
            }
            out += ')';
            return;
        case Value::Object:
            out += "hostpointer(" + std::to_string(v.tag);
            if (v.partDependent) out += ", " + QuoteString(v.text);
            out += ')';
            return;
        case Value::Instance:
            out += InstanceNameChain(v.tag);
            return;
    }
}

}  // namespace

Value Value::MakeBoolean(bool b) {
    Value v;
    v.kind = Boolean;
    v.integer = b ? 1 : 0;
    return v;
}
Value Value::MakeInteger(int i) {
    Value v;
    v.kind = Integer;
    v.integer = i;
    return v;
}
Value Value::MakeNumber(double d) {
    Value v;
    v.kind = Number;
    v.number = d;
    return v;
}
Value Value::MakeString(std::string s) {
    Value v;
    v.kind = String;
    v.text = std::move(s);
    return v;
}
Value Value::MakeName(std::string s) {
    Value v;
    v.kind = Name;
    v.text = std::move(s);
    return v;
}
Value Value::MakeList(std::vector<Value> items) {
    Value v;
    v.kind = List;
    v.items = std::move(items);
    return v;
}
Value Value::MakeObject(tag_t tag) {
    Value v;
    v.kind = Object;
    v.tag = tag;
    return v;
}
Value Value::MakeInstance(tag_t instance) {
    Value v;
    v.kind = Instance;
    v.tag = instance;
    return v;
}
// Reads 16 doubles for a Frame and 3 for any other kind, so the array must hold that many.
Value Value::MakeCoords(Kind kind, const double* values) {
    Value v;
    v.kind = kind;
    v.coords.assign(values, values + (kind == Frame ? 16 : 3));
    return v;
}

// Kinds are compared first and nothing is converted: Integer 1 and Number 1.0 differ.
bool Value::operator==(const Value& o) const {
    if (kind != o.kind) return false;
    switch (kind) {
        case None:
            return true;
        case Boolean:
        case Integer:
            return integer == o.integer;
        case Number:
            // NaN is unequal to itself in C++; here two NaN numbers count as the same value.
            return number == o.number || (std::isnan(number) && std::isnan(o.number));
        case String:
        case Name:
        case Chain:
            return text == o.text;
        case List:
            return items == o.items;
        case Point:
        case Vector:
        case Frame:
            return coords == o.coords;
        case Object:
            return tag == o.tag && partDependent == o.partDependent && (!partDependent || text == o.text);
        case Instance:
            return tag == o.tag;
    }
    return false;
}

Value ParseValue(const std::string& text) { return Parser(text, 0).ParseAll(); }

Value ParseValueAt(const std::string& text, std::size_t* pos) { return Parser(text, *pos).ParseOne(pos); }

std::string PrintValue(const Value& value) {
    std::string out;
    print(out, value);
    return out;
}

bool IsSymbol(const std::string& text) {
    if (text.empty() || !isIdentStart(text[0])) return false;
    for (char c : text)
        if (!isIdentChar(c)) return false;
    // These two words have the form of a name, but parseWord turns them into booleans.
    return text != "true" && text != "false";
}

// The inverse of parseString: a"b becomes "a\"b". Other characters, line breaks included, go
// through unchanged.
std::string QuoteString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace Rule
}  // namespace Vemo
