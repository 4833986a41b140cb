/*
 * Parses formula text into a syntax tree, computes its value together with its units, and edits
 * names and comments in the text. Constructing a Formula splits the text into tokens and builds
 * the tree, so syntax errors surface there. Unknown functions, wrong argument counts and unit
 * conflicts show up only in Evaluate, which walks the stored tree and asks the caller's resolver
 * for the value of a name. The name-rewriting helpers work on the same tokens but copy the
 * untouched text byte for byte, while the comment helpers scan characters and never tokenise.
 */
#include "vemo/exp_formula.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>

#include "vemo/cformat.h"
#include "vemo/error.h"

namespace Vemo {
namespace Exp {

namespace {

const double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------- tokens

enum TokKind { T_END, T_NUMBER, T_NAME, T_STRING, T_OP, T_LPAREN, T_RPAREN, T_COMMA };

// The byte range always refers to the formula as written, even where text differs from it: P::x
// covers 4 bytes but its text is "P"::x with quotes. Error positions and name rewriting depend on
// that range.
struct FormulaToken {
    TokKind kind;
    std::size_t begin, end;  // byte range in the formula
    std::string text;        // names: normalised; ops: the operator; texts: the text
    double number = 0.0;
};

// The cast to unsigned char is needed because the character functions are undefined for negative
// values, which a plain char can hold for bytes above 127.
bool identStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool isIdentifier(const std::string& s) {
    if (s.empty() || !identStart(s[0])) return false;
    for (char c : s)
        if (!identChar(c)) return false;
    return true;
}

// Takes a zero-based offset and reports it one-based. Callers such as Primary rely on this not
// returning, as they have no return statement after it.
[[noreturn]] void syntaxError(const std::string& text, std::size_t pos, const char* what) {
    ERROR_raisef(__FILE__, __LINE__, EXP_ERR_SYNTAX, "Syntax error at position %zu of \"%s\": %s.", pos + 1,
                 text.c_str(), what);
}

// Whether the quote at i opens the part name of a foreign name: a quoted
// text directly followed by "::". Any other quoted text is a text value.
bool quotedPartName(const std::string& s, std::size_t i) {
    std::size_t close = s.find('"', i + 1);
    // A closing quote at the very end is fine: close + 1 then equals the length, where compare
    // sees an empty rest and simply finds no match.
    return close != std::string::npos && s.compare(close + 1, 2, "::") == 0;
}

// Splits the formula into tokens; a "//" comment ends it.
std::vector<FormulaToken> tokenize(const std::string& s) {
    std::vector<FormulaToken> out;
    std::size_t i = 0, n = s.size();
    while (i < n) {
        char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        // Tested before the operators, otherwise a comment would be read as two divisions. A "//"
        // inside a text or quoted part name never gets here, since those are consumed whole.
        if (c == '/' && i + 1 < n && s[i + 1] == '/') break;
        // The end is provisional: each branch below must move it past i or raise an error, because
        // the loop continues from it.
        FormulaToken t{T_END, i, i, "", 0.0};
        // A sign is never part of the number, so 2-3 gives three tokens and the parser decides
        // whether a minus is binary or unary. A leading point counts only when a digit follows.
        if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            char* end = nullptr;
            t.number = StrtodC(s.c_str() + i, &end);
            t.kind = T_NUMBER;
            t.end = static_cast<std::size_t>(end - s.c_str());
        } else if (c == '"' && !quotedPartName(s, i)) {
            // A text: the characters between the quotes, a quote inside
            // written twice.
            std::size_t j = i + 1;
            for (;; ++j) {
                // Reports the opening quote rather than the end of the formula, as that is where
                // the unclosed text began.
                if (j >= n) syntaxError(s, i, "unterminated text");
                if (s[j] != '"') {
                    t.text += s[j];
                } else if (j + 1 < n && s[j + 1] == '"') {
                    // Keeps one quote of the pair and steps over the other, so "a""b" yields a"b,
                    // while the token still spans all six bytes.
                    t.text += '"';
                    ++j;
                } else {
                    break;
                }
            }
            t.kind = T_STRING;
            t.end = j + 1;
        } else if (identStart(c) || c == '"') {
            // A name, possibly foreign: part::local with an optionally quoted part.
            std::string part;
            std::size_t j = i;
            if (c == '"') {  // followed by "::", as quotedPartName found
                std::size_t close = s.find('"', i + 1);
                part = s.substr(i + 1, close - i - 1);
                j = close + 1;
            } else {
                while (j < n && identChar(s[j])) ++j;
                part = s.substr(i, j - i);
            }
            // Both colons are required. After a single colon the name ends here, and the colon
            // itself is refused as an unexpected character in the next round.
            if (j + 1 < n && s[j] == ':' && s[j + 1] == ':') {
                std::size_t k = j + 2;
                if (k >= n || !identStart(s[k])) syntaxError(s, k, "expected a name after \"::\"");
                std::size_t m = k;
                while (m < n && identChar(s[m])) ++m;
                // The part is quoted whether or not the formula quoted it, so both spellings of a
                // foreign name compare equal and reach the resolver as one name.
                t.text = MakeForeignName(part, s.substr(k, m - k));
                t.end = m;
            } else {
                t.text = part;
                t.end = j;
            }
            t.kind = T_NAME;
        } else if (std::strchr("+-*/^", c)) {
            t.kind = T_OP;
            t.text = std::string(1, c);
            t.end = i + 1;
        } else if (c == '(') {
            t.kind = T_LPAREN;
            t.end = i + 1;
        } else if (c == ')') {
            t.kind = T_RPAREN;
            t.end = i + 1;
        } else if (c == ',') {
            t.kind = T_COMMA;
            t.end = i + 1;
        } else {
            syntaxError(s, i, "unexpected character");
        }
        i = t.end;
        out.push_back(t);
    }
    // The closing token lets the parser look at the current token without a bounds check; nothing
    // in the parser steps past it.
    out.push_back(FormulaToken{T_END, n, n, "", 0.0});
    return out;
}

}  // namespace

// ---------------------------------------------------------------- syntax tree

struct Node {
    enum Kind { NUMBER, TEXT, NAME, UNARY_MINUS, BINARY, CALL } kind;
    double number = 0.0;
    std::string text;  // text, name, operator or function
    std::vector<std::unique_ptr<Node>> args;
    int height = 1;  // levels of the tree below and with this node
};

namespace {

// Parsing, evaluating and freeing a formula recurse once per level of
// nesting: deeper formulas (brackets, signs or chained operators) are
// refused instead of exhausting the stack. No formula a person writes comes
// near the bound.
const int kMaxNesting = 256;

// Recursive descent with one method per precedence level: Sum calls Product, then Unary, Power and
// Primary, and brackets lead back to Sum. Each method starts at m_pos and leaves it on the first
// token it did not use. The parser keeps a reference to the text, which must outlive it.
class FormulaParser {
public:
    FormulaParser(const std::string& text) : m_text(text), m_toks(tokenize(text)) {}

    std::unique_ptr<Node> Parse() {
        if (m_toks[m_pos].kind == T_END) syntaxError(m_text, 0, "empty formula");
        auto n = Sum();
        // Sum stops quietly at a token it cannot use, so this check is what refuses leftovers such
        // as the second number in "1 2".
        if (m_toks[m_pos].kind != T_END) syntaxError(m_text, m_toks[m_pos].begin, "unexpected text");
        return n;
    }

private:
    const FormulaToken& peek() const { return m_toks[m_pos]; }
    bool isOp(const char* op) const { return peek().kind == T_OP && peek().text == op; }

    std::unique_ptr<Node> binary(const std::string& op, std::unique_ptr<Node> l, std::unique_ptr<Node> r) {
        auto n = std::make_unique<Node>();
        n->kind = Node::BINARY;
        n->text = op;
        n->args.push_back(std::move(l));
        n->args.push_back(std::move(r));
        return measured(std::move(n));
    }

    // The node with its height, refused beyond the nesting bound.
    std::unique_ptr<Node> measured(std::unique_ptr<Node> n) const {
        // Children are complete before their parent, so their heights are final and one level of
        // lookup is enough. A leaf keeps height 1, and a chain of 256 operands joined by + just
        // reaches the bound.
        for (const auto& a : n->args) n->height = std::max(n->height, a->height + 1);
        if (n->height > kMaxNesting) tooDeep();
        return n;
    }

    [[noreturn]] void tooDeep() const {
        syntaxError(m_text, peek().begin, "the formula nests more than 256 levels deep");
    }

    // Counts the parser's own recursion, which brackets and signs deepen
    // without adding levels to the tree.
    struct Nesting {
        // Works as a scope guard: the count goes up on entry and down when the caller's scope
        // ends, whichever return it takes.
        explicit Nesting(FormulaParser& p) : parser(p) {
            if (++parser.m_depth > kMaxNesting) parser.tooDeep();
        }
        ~Nesting() { --parser.m_depth; }
        FormulaParser& parser;
    };

    std::unique_ptr<Node> Sum() {
        auto l = Product();
        // Looping instead of recursing makes the operators left-associative: 8-3-2 becomes (8-3)-2
        // = 3, not 8-(3-2) = 7. The tree still grows one level per operator, which measured
        // bounds.
        while (isOp("+") || isOp("-")) {
            std::string op = m_toks[m_pos++].text;
            l = binary(op, std::move(l), Product());
        }
        return l;
    }

    std::unique_ptr<Node> Product() {
        auto l = Unary();
        while (isOp("*") || isOp("/")) {
            std::string op = m_toks[m_pos++].text;
            l = binary(op, std::move(l), Unary());
        }
        return l;
    }

    std::unique_ptr<Node> Unary() {
        // Every recursive path of the parser, through brackets, arguments, signs or exponents,
        // passes through here, so counting in this one method covers them all.
        Nesting nesting(*this);
        if (isOp("-")) {
            ++m_pos;
            auto n = std::make_unique<Node>();
            n->kind = Node::UNARY_MINUS;
            // The operand includes any power, so -2^2 is -(2^2) = -4.
            n->args.push_back(Unary());
            return measured(std::move(n));
        }
        if (isOp("+")) {
            ++m_pos;
            // A plus sign leaves no node, so only the recursion count limits a long run of them.
            return Unary();
        }
        return Power();
    }

    // Right-associative: 2^3^2 = 2^9.
    std::unique_ptr<Node> Power() {
        auto base = Primary();
        if (isOp("^")) {
            ++m_pos;
            // Reading the exponent with Unary permits a sign, as in 2^-1, and leads back to Power,
            // which groups repeated powers from the right.
            return binary("^", std::move(base), Unary());
        }
        return base;
    }

    std::unique_ptr<Node> Primary() {
        // The reference stays valid while m_pos advances, because the token list does not change
        // during parsing.
        const FormulaToken& t = peek();
        if (t.kind == T_NUMBER) {
            ++m_pos;
            auto n = std::make_unique<Node>();
            n->kind = Node::NUMBER;
            n->number = t.number;
            return n;
        }
        if (t.kind == T_STRING) {
            ++m_pos;
            auto n = std::make_unique<Node>();
            n->kind = Node::TEXT;
            n->text = t.text;
            return n;
        }
        if (t.kind == T_LPAREN) {
            ++m_pos;
            auto n = Sum();
            expect(T_RPAREN, "expected \")\"");
            return n;
        }
        if (t.kind == T_NAME) {
            ++m_pos;
            auto n = std::make_unique<Node>();
            n->text = t.text;
            // Only a bracket makes a name a function: pi() is a call, while pi alone is a variable
            // for the resolver. A foreign name is never called, so a bracket after it is left over
            // and refused.
            if (peek().kind == T_LPAREN && !IsForeignName(t.text)) {
                ++m_pos;
                n->kind = Node::CALL;
                if (peek().kind != T_RPAREN) {
                    n->args.push_back(Sum());
                    while (peek().kind == T_COMMA) {
                        ++m_pos;
                        // Each comma must be followed by an argument, so f(1,) fails in Primary at
                        // the closing bracket.
                        n->args.push_back(Sum());
                    }
                }
                expect(T_RPAREN, "expected \")\" after function arguments");
                return measured(std::move(n));
            } else {
                n->kind = Node::NAME;
            }
            return n;
        }
        syntaxError(m_text, t.begin,
                    t.kind == T_END ? "formula ends too early" : "expected a number, text, name or \"(\"");
    }

    void expect(TokKind kind, const char* what) {
        if (peek().kind != kind) syntaxError(m_text, peek().begin, what);
        ++m_pos;
    }

    const std::string& m_text;
    std::vector<FormulaToken> m_toks;
    std::size_t m_pos = 0;
    int m_depth = 0;
};

// Lists each variable once, in order of first appearance from left to right. Function names are
// not included, as they sit in CALL nodes.
void collectNames(const Node& n, std::vector<std::string>& out) {
    if (n.kind == Node::NAME) {
        for (const auto& s : out)
            if (s == n.text) return;
        out.push_back(n.text);
    }
    for (const auto& a : n.args) collectNames(*a, out);
}

// Texts are values of their own: no arithmetic or function takes one.
const Quantity& numeric(const Quantity& q, const char* what) {
    // The result refers to the argument itself, often a temporary, so callers must copy it within
    // the same expression.
    if (q.isText) ERROR_raisef(__FILE__, __LINE__, EXP_ERR_TYPE_MISMATCH, "A text cannot be used in %s.", what);
    return q;
}

[[noreturn]] void mismatch(const char* what) {
    ERROR_raisef(__FILE__, __LINE__, EXP_ERR_UNIT_MISMATCH, "Units do not match: %s.", what);
}

// Combines the exponents of two dimensions: sign 1 for a product, -1 for a quotient. Length times
// length gives 1 + 1 = 2, an area.
Dimension add(const Dimension& a, const Dimension& b, int sign) {
    Dimension d;
    d.length = a.length + sign * b.length;
    d.mass = a.mass + sign * b.mass;
    d.time = a.time + sign * b.time;
    d.angle = a.angle + sign * b.angle;
    return d;
}

// Marks the value as plain, meaning a bare number that may still take on the dimension of whatever
// it is added to or compared with.
Quantity number(double v) {
    Quantity q;
    q.value = v;
    q.plain = true;
    return q;
}

// For results that are numbers by nature, such as a sine. Unlike number(), it does not mark the
// value as plain.
Quantity pure(double v) {
    Quantity q;
    q.value = v;
    return q;
}

Quantity angle(double degrees) {
    Quantity q;
    q.value = degrees;
    q.dim.angle = 1;
    return q;
}

// Accepts a bare number, a dimensionless value or an angle, in degrees.
double asDegrees(const Quantity& q, const char* fn) {
    if (q.plain || q.dim.IsNone()) return q.value;
    Dimension a;
    a.angle = 1;
    if (q.dim == a) return q.value;
    ERROR_raisef(__FILE__, __LINE__, EXP_ERR_UNIT_MISMATCH, "Units do not match: %s takes an angle.", fn);
}

// Also accepts a value whose units have cancelled out, such as one length divided by another.
double asNumber(const Quantity& q, const char* fn) {
    if (q.plain || q.dim.IsNone()) return q.value;
    ERROR_raisef(__FILE__, __LINE__, EXP_ERR_UNIT_MISMATCH, "Units do not match: %s takes a number.", fn);
}

[[noreturn]] void domain(const char* fn) {
    ERROR_raisef(__FILE__, __LINE__, EXP_ERR_DOMAIN, "Argument of %s out of range.", fn);
}

void argCount(const Node& n, std::size_t count) {
    if (n.args.size() != count)
        ERROR_raisef(__FILE__, __LINE__, EXP_ERR_SYNTAX, "Function %s takes %zu argument(s), not %zu.", n.text.c_str(),
                     count, n.args.size());
}

Quantity eval(const Node& n, const NameResolver& resolve);

// Checks that two operands may be combined and returns the dimension of the result. The value is
// not filled in, so the caller must set it. The operands are copies, so adapting a bare number
// here leaves the caller's own unchanged.
Quantity sameDimension(Quantity a, Quantity b, const char* what) {
    // A bare number takes the other side's dimension.
    if (a.plain && !b.plain) a.dim = b.dim;
    if (b.plain && !a.plain) b.dim = a.dim;
    if (a.dim != b.dim) mismatch(what);
    Quantity r;
    r.dim = a.dim;
    // Stays plain only if both sides are, so in 1 + 2 + x the sum 3 can still take the dimension
    // of x.
    r.plain = a.plain && b.plain;
    return r;
}

Quantity call(const Node& n, const NameResolver& resolve) {
    const std::string& f = n.text;
    std::vector<Quantity> a;
    // Arguments are evaluated before the function name is looked at, so an error inside an
    // argument is reported ahead of an unknown function or a wrong count.
    for (const auto& arg : n.args) a.push_back(numeric(eval(*arg, resolve), "a function"));
    const char* fn = f.c_str();
    if (f == "pi") {
        argCount(n, 0);
        return number(kPi);
    }
    if (f == "sin" || f == "cos" || f == "tan") {
        argCount(n, 1);
        // Angles are held in degrees while the library works in radians: sin(30) computes the sine
        // of 30 * pi / 180, which is 0.5.
        double rad = asDegrees(a[0], fn) * kPi / 180.0;
        return pure(f == "sin" ? std::sin(rad) : f == "cos" ? std::cos(rad) : std::tan(rad));
    }
    if (f == "asin" || f == "acos") {
        argCount(n, 1);
        double x = asNumber(a[0], fn);
        if (x < -1.0 || x > 1.0) domain(fn);
        return angle((f == "asin" ? std::asin(x) : std::acos(x)) * 180.0 / kPi);
    }
    if (f == "atan") {
        argCount(n, 1);
        return angle(std::atan(asNumber(a[0], fn)) * 180.0 / kPi);
    }
    if (f == "atan2") {
        argCount(n, 2);
        // Called only for its check; the result is dropped because the quotient of two like values
        // has no dimension.
        sameDimension(a[0], a[1], "atan2 takes two values of one kind");
        return angle(std::atan2(a[0].value, a[1].value) * 180.0 / kPi);
    }
    if (f == "sqrt") {
        argCount(n, 1);
        if (a[0].value < 0) domain(fn);
        Quantity r = a[0];
        const Dimension& d = r.dim;
        // Halving an odd power would lose the remainder in integer division, so it is refused: an
        // area (length 2) gives a length (1), but a volume (3) has no root. Negative odd powers
        // are caught too, as their remainder is -1.
        if (d.length % 2 || d.mass % 2 || d.time % 2 || d.angle % 2) mismatch("square root of an odd power");
        r.dim.length /= 2;
        r.dim.mass /= 2;
        r.dim.time /= 2;
        r.dim.angle /= 2;
        r.value = std::sqrt(r.value);
        return r;
    }
    if (f == "abs" || f == "floor" || f == "ceiling" || f == "round") {
        argCount(n, 1);
        Quantity r = a[0];
        r.value = f == "abs" ? std::fabs(r.value) : f == "floor" ? std::floor(r.value)
                  : f == "ceiling"                              ? std::ceil(r.value)
                                                                : std::round(r.value);
        return r;
    }
    if (f == "min" || f == "max") {
        // With no arguments this call always raises the error, which protects the access to a[0]
        // below. Any count from one upwards is accepted.
        if (a.empty()) argCount(n, 1);
        Quantity r = a[0];
        for (std::size_t i = 1; i < a.size(); ++i) {
            Quantity d = sameDimension(r, a[i], "min and max take values of one kind");
            // Computed before r is overwritten, since d carries the common dimension but no value.
            // In min(3, x) the bare 3 takes the dimension of x, and later arguments are then held
            // to it.
            double v = f == "min" ? std::fmin(r.value, a[i].value) : std::fmax(r.value, a[i].value);
            r = d;
            r.value = v;
        }
        return r;
    }
    if (f == "exp" || f == "ln" || f == "log") {
        argCount(n, 1);
        double x = asNumber(a[0], fn);
        // Logarithms need a positive argument; exp accepts any number.
        if (f != "exp" && x <= 0) domain(fn);
        return pure(f == "exp" ? std::exp(x) : f == "ln" ? std::log(x) : std::log10(x));
    }
    ERROR_raisef(__FILE__, __LINE__, EXP_ERR_SYNTAX, "Unknown function %s.", fn);
}

Quantity eval(const Node& n, const NameResolver& resolve) {
    switch (n.kind) {
        case Node::NUMBER:
            return number(n.number);
        case Node::TEXT: {
            Quantity q;
            q.isText = true;
            q.text = n.text;
            return q;
        }
        case Node::NAME: {
            Quantity q = resolve(n.text);
            // A variable never counts as a bare number, even without a dimension. Adding a
            // dimensionless variable to a length is therefore a mismatch, while adding a literal 2
            // is allowed.
            q.plain = false;
            return q;
        }
        case Node::UNARY_MINUS: {
            Quantity q = numeric(eval(*n.args[0], resolve), "a negation");
            q.value = -q.value;
            return q;
        }
        case Node::CALL:
            return call(n, resolve);
        case Node::BINARY:
            break;
    }
    // The two declarations run in order, so if both operands are faulty the error of the left one
    // is reported.
    Quantity l = numeric(eval(*n.args[0], resolve), "arithmetic"), r = numeric(eval(*n.args[1], resolve), "arithmetic");
    const char op = n.text[0];
    Quantity out;
    switch (op) {
        case '+':
        case '-':
            out = sameDimension(l, r, op == '+' ? "adding values of different kinds" : "subtracting values of different kinds");
            out.value = op == '+' ? l.value + r.value : l.value - r.value;
            return out;
        case '*':
            out.dim = add(l.dim, r.dim, 1);
            // A product of bare numbers remains bare, so 2*3 + x works like 6 + x.
            out.plain = l.plain && r.plain;
            out.value = l.value * r.value;
            return out;
        case '/':
            // Tested before dividing, as floating-point division would not fail by itself but
            // yield an infinity or NaN.
            if (r.value == 0.0)
                ERROR_raisef(__FILE__, __LINE__, EXP_ERR_DIVISION_BY_ZERO, "Division by zero.");
            out.dim = add(l.dim, r.dim, -1);
            out.plain = l.plain && r.plain;
            out.value = l.value / r.value;
            return out;
        default: {  // '^'
            double e = asNumber(r, "an exponent");
            // Takes the dimension and the plain mark from the base alone; the exponent must be a
            // number without units.
            out = l;
            if (!l.dim.IsNone()) {
                // Dimensions have whole exponents, so a length to the power 2 becomes 1 * 2 = 2. A
                // power of 0.5 is refused for any value with units, even an area, for which sqrt
                // does work.
                if (e != std::floor(e)) mismatch("a non-integer power of a value with units");
                int k = static_cast<int>(e);
                out.dim.length *= k;
                out.dim.mass *= k;
                out.dim.time *= k;
                out.dim.angle *= k;
            }
            out.value = std::pow(l.value, e);
            // Covers the cases pow cannot answer: a negative base with a fractional exponent gives
            // NaN, while 0^-1 and an overflow give an infinity.
            if (!std::isfinite(out.value)) domain("^");
            return out;
        }
    }
}

}  // namespace

// The parser is a temporary that refers to m_text, not to the argument. Members are initialised in
// the order of their declaration, so m_text must be declared before m_root.
Formula::Formula(const std::string& text) : m_text(text), m_root(FormulaParser(m_text).Parse()) {}

// Defined here, after Node, because destroying the tree needs the complete type.
Formula::~Formula() = default;

std::vector<std::string> Formula::Variables() const {
    std::vector<std::string> out;
    collectNames(*m_root, out);
    return out;
}

Quantity Formula::Evaluate(const NameResolver& resolve) const { return eval(*m_root, resolve); }

// ---------------------------------------------------------------- name helpers

bool IsValidName(const std::string& name) { return isIdentifier(name); }

bool IsForeignName(const std::string& name) { return name.find("::") != std::string::npos; }

// Undoes MakeForeignName and also accepts an unquoted part. Returns false and leaves the outputs
// untouched for a name without "::"; either output may be null if the caller does not need it.
bool SplitForeignName(const std::string& name, std::string* part, std::string* local) {
    // Searches from the end because a quoted part may itself contain "::": "A::B"::x splits into
    // A::B and x.
    std::size_t sep = name.rfind("::");
    if (sep == std::string::npos) return false;
    std::string p = name.substr(0, sep);
    if (p.size() >= 2 && p.front() == '"' && p.back() == '"') p = p.substr(1, p.size() - 2);
    if (part) *part = p;
    if (local) *local = name.substr(sep + 2);
    return true;
}

std::string MakeForeignName(const std::string& part, const std::string& local) {
    return "\"" + part + "\"::" + local;
}

namespace {
// The formula with each name token that rewrite maps to a text replaced by
// it (a name mapped to nullopt stays as written); a comment is copied
// unchanged, as tokens stop at it.
template <typename F>
std::string rewriteNames(const std::string& formula, F rewrite) {
    std::string out;
    std::size_t last = 0;
    for (const FormulaToken& t : tokenize(formula)) {
        if (t.kind != T_NAME) continue;
        std::optional<std::string> to = rewrite(t.text);
        if (!to) continue;
        // Copies what lies between the previous replacement and this name. Replacing P::x by y in
        // "P::x + 2" copies nothing, adds y and sets last to 4; the final return then appends " +
        // 2".
        out += formula.substr(last, t.begin - last);
        out += *to;
        last = t.end;
    }
    return out + formula.substr(last);
}
}  // namespace

// The new text is inserted exactly as given, without normalising it. A formula that cannot be
// split into tokens raises a syntax error.
std::string ReplaceName(const std::string& formula, const std::string& from, const std::string& to) {
    // Compare names in their normal form so that quoting does not matter.
    std::string key = from;
    std::string p, l;
    if (SplitForeignName(from, &p, &l)) key = MakeForeignName(p, l);
    return rewriteNames(formula, [&](const std::string& name) -> std::optional<std::string> {
        if (name != key) return std::nullopt;
        return to;
    });
}

std::string StripNameQuotes(const std::string& formula) {
    return rewriteNames(formula, [](const std::string& name) -> std::optional<std::string> {
        std::string part, local;
        // Quotes go only where the part can be read without them: "P"::x becomes P::x, but "my
        // part"::x keeps its quotes, since the blank would end the name.
        if (!SplitForeignName(name, &part, &local) || !isIdentifier(part)) return std::nullopt;
        return part + "::" + local;
    });
}

namespace {
// Position of a "//" outside a quoted part name, or npos.
std::size_t commentStart(const std::string& f) {
    bool quoted = false;
    for (std::size_t i = 0; i + 1 < f.size(); ++i) {
        // A doubled quote inside a text flips the state twice and so leaves it unchanged, which
        // lets this simple toggle handle texts as well as part names.
        if (f[i] == '"') quoted = !quoted;
        if (!quoted && f[i] == '/' && f[i + 1] == '/') return i;
    }
    return std::string::npos;
}
}  // namespace

// Returns everything after the slashes, including a leading blank. An empty result can mean either
// no comment or an empty one.
std::string ExtractComment(const std::string& formula) {
    std::size_t c = commentStart(formula);
    return c == std::string::npos ? std::string() : formula.substr(c + 2);
}

std::string RemoveBlankAndComment(const std::string& formula) {
    std::size_t c = commentStart(formula);
    std::string body = c == std::string::npos ? formula : formula.substr(0, c);
    std::string out;
    bool quoted = false;
    for (char ch : body) {
        // Toggled before the blank test so that blanks between quotes survive: "a b" + c becomes
        // "a b"+c.
        if (ch == '"') quoted = !quoted;
        if (!quoted && std::isspace(static_cast<unsigned char>(ch))) continue;
        out += ch;
    }
    return out;
}

}  // namespace Exp
}  // namespace Vemo
