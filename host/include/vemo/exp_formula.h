// Formulas of expressions: parsing, the names they use, renaming, and
// evaluation with dimension checking.
//
// A formula is arithmetic over numbers, names of other expressions and
// functions: + - * / ^, unary minus, parentheses, sin cos tan asin acos atan
// atan2 sqrt abs min max floor ceiling round exp ln log pi. Angles are in
// degrees. "//" starts a comment that runs to the end of the formula.
// A text is written in double quotes, a quote inside it twice ("say ""hi""");
// a formula whose value is a text is a text itself or the name of an
// expression whose value is one (in parentheses or not). Texts take part in
// no arithmetic and no function (EXP_ERR_TYPE_MISMATCH).
// A name is an identifier, or a foreign name naming an expression of another
// part: "part name"::local (the quotes may be left out when the part name is
// an identifier).
//
// Values are evaluated in the units of a unit system (the part's: millimetres
// or inches for length, degrees for angles, kilograms or pounds for mass,
// seconds); each system is coherent, so products of its units are again its
// units (mm * mm is mm^2, kg / mm^3 is its density unit). A plain number takes the dimension of what it is added to, so
// "a + 5" in a millimetre part adds 5 mm.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Vemo {
namespace Exp {

// Host codes of the expression system (block 3270000..3270999).
enum {
    EXP_ERR_SYNTAX = 3270001,
    EXP_ERR_UNKNOWN_NAME = 3270002,
    EXP_ERR_CYCLE = 3270003,
    EXP_ERR_UNIT_MISMATCH = 3270004,
    EXP_ERR_UNKNOWN_UNIT = 3270005,
    EXP_ERR_DIVISION_BY_ZERO = 3270006,
    EXP_ERR_DOMAIN = 3270007,
    EXP_ERR_NAME_EXISTS = 3270008,
    EXP_ERR_BAD_NAME = 3270009,
    EXP_ERR_TYPE_MISMATCH = 3270010,
    EXP_ERR_REFUSED = 3270094
};

// Unit types, numbered as the host's measures.
enum UnitType {
    UNIT_NONE = -1,
    UNIT_LENGTH = 0,
    UNIT_AREA = 1,
    UNIT_VOLUME = 2,
    UNIT_MASS = 3,
    UNIT_DENSITY = 4,
    UNIT_TIME = 5,
    UNIT_ANGLE = 7
};

enum UnitSystem { SYSTEM_METRIC = 0, SYSTEM_ENGLISH = 1 };

// Exponents of length, mass, time and angle.
struct Dimension {
    int length = 0, mass = 0, time = 0, angle = 0;
    bool operator==(const Dimension& o) const {
        return length == o.length && mass == o.mass && time == o.time && angle == o.angle;
    }
    bool operator!=(const Dimension& o) const { return !(*this == o); }
    bool IsNone() const { return length == 0 && mass == 0 && time == 0 && angle == 0; }
};

struct Unit {
    const char* name;  // "mm", "in", "deg", "kg/mm^3"…
    UnitType type;
    double toSI;  // one of this unit in SI (m, kg, s, rad based)
};

const Unit* FindUnit(const char* name);
Dimension DimensionOf(UnitType type);
UnitType UnitTypeOf(const Dimension& d);  // UNIT_NONE for a dimension without a type
// The unit a system evaluates a type in ("mm"/"in", "deg", "kg"/"lbm"…).
const Unit* SystemUnit(UnitSystem system, UnitType type);
// Converts a value between two units of the same type; raises
// EXP_ERR_UNIT_MISMATCH for units of different types.
double Convert(double value, const Unit* from, const Unit* to);

// A formula's value: a number with its dimension, or a text.
struct Quantity {
    double value = 0.0;
    Dimension dim;
    bool plain = false;  // a bare number, which takes the dimension it meets
    bool isText = false;
    std::string text;
};

// Looks up a name while a formula is evaluated: the value in the evaluating
// unit system, or raises EXP_ERR_UNKNOWN_NAME.
using NameResolver = std::function<Quantity(const std::string& name)>;

struct Node;

class Formula {
public:
    // Parses text; raises EXP_ERR_SYNTAX with the position and the text.
    explicit Formula(const std::string& text);
    ~Formula();
    Formula(const Formula&) = delete;
    Formula& operator=(const Formula&) = delete;

    const std::string& Text() const { return m_text; }
    // Names the formula uses, in order of first use, each once, as written
    // (foreign names with their part).
    std::vector<std::string> Variables() const;
    Quantity Evaluate(const NameResolver& resolve) const;

private:
    std::string m_text;
    std::unique_ptr<Node> m_root;
};

// Text helpers on formulas and names.
bool IsValidName(const std::string& name);
bool IsForeignName(const std::string& name);
// Splits "part"::local; false for a plain name.
bool SplitForeignName(const std::string& name, std::string* part, std::string* local);
std::string MakeForeignName(const std::string& part, const std::string& local);
// Replaces every use of a name (plain or foreign, as written) by another.
std::string ReplaceName(const std::string& formula, const std::string& from, const std::string& to);
// Writes foreign names without the quotes around their part names where the
// part name is an identifier.
std::string StripNameQuotes(const std::string& formula);
// The comment of a formula ("" when none) and the formula without blanks and
// comment.
std::string ExtractComment(const std::string& formula);
std::string RemoveBlankAndComment(const std::string& formula);

}  // namespace Exp
}  // namespace Vemo
