// The cutting output's configuration: parsing, directives, fill and reset
// of Values per level, Property copies, word translation and the summary
// sheet's rows.
#include "ship/no/ind/mfgoutput/Ship_ManufacturingOutConfig.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "ship/no/ind/mfgoutput/Ship_ManufacturingOutState.h"
#include "vemo/attr.h"
#include "vemo/attr_value_errors.h"
#include "vemo/cformat.h"
#include "vemo/error.h"
#include "vemo/om_host.h"
#include "vemo/part.h"

namespace Vemo {
namespace Ship {
namespace MfgOut {

namespace {

const char kConfigSource[] = "src/ship/no/ind/Ship_ManufacturingOutConfig";

// Indexed by the Destination value in CopyProperties, so the order must stay that of the
// enumeration; a shifted entry would send Properties to the wrong element.
const char* const kDestinationNames[] = {"Root", "Part", "Loop", "Marking", "Label",
                                         "Curve", "Line", "Arc",  "TextBlock"};
// Indexed by the Subtype value in the same way. The texts are also what the configuration writes
// in a Property's "subtype" attribute, compared with case.
const char* const kSubtypeNames[] = {"None",   "InnerLoop", "OuterLoop", "MarkingLine", "ReferenceLine",
                                     "User",   "NotUser",   "LoopsOnly", "MarkingOnly"};
// Directives loaded once per run; their Values are never filled.
const char* const kSecondGroup[] = {"RealFormat",          "IntegerFormat", "LinearCharFormat", "IntegerCharFormat",
                                    "AngularCharFormat",   "CurveSimplification", "XMLUpdate", "FontSizeScale",
                                    "CustomText",          "Debug"};

// Keeps these names out of configFillable, so FillLevel and ResetLevel pass them over. A directive
// whose Values should follow the level must not be listed here.
bool configInSecondGroup(const std::string& name) {
    for (const char* n : kSecondGroup)
        if (name == n) return true;
    return false;
}

bool configIsElement(XML_node_t node, const char* name) {
    return XML_ask_node_type(node) == XML_NODE_ELEMENT && XML_ask_node_name(node) == name;
}

// Direct children only, unlike configValues, which searches at any depth; text and other
// non-element nodes are dropped.
std::vector<XML_node_t> configChildren(XML_node_t node) {
    std::vector<XML_node_t> out;
    for (XML_node_t c = XML_ask_first_child(node); c; c = XML_ask_next_sibling(c))
        if (XML_ask_node_type(c) == XML_NODE_ELEMENT) out.push_back(c);
    return out;
}

// The Value elements inside an element, at any depth, in document order.
std::vector<XML_node_t> configValues(XML_node_t element) { return XML_find_elements_by_tag_name(element, "Value"); }

// The first Directive of the name anywhere in the document.
XML_node_t configDirective(const char* name) {
    const std::vector<XML_node_t> all = Directives(name);
    // When a directive is written twice, the first in document order counts and the later ones are
    // ignored. Without a parsed configuration the list is empty and the result is null.
    return all.empty() ? nullptr : all.front();
}

// Text after a leading number is not looked at. A text that reads as 0 for want of a number still
// goes through the range test in configBounded: it is refused for "tolerance", whose low is 1e-4,
// but taken as 0 for "minstep", whose low is 0.
double configReal(const std::string& text) {
    char* end = nullptr;
    const double v = StrtodC(text.c_str(), &end);
    // A malformed real reads as 0.
    return end && end != text.c_str() ? v : 0.0;
}

// Refuses the configuration, naming the key and why; nothing of the run
// has been done yet.
[[noreturn]] void configRefuse(const std::string& why) {
    // Logged before raising, so the reason is in the log whatever the caller does with the error.
    // configBounded ends in this call without a return value, so it must not come back.
    Log(why.c_str(), 0);
    ERROR_raise(kConfigSource, __LINE__, kMfgOutConfigNotParsed, why.c_str());
}

// The range a numeric setting may take, in part units, degrees or plain
// numbers: what a cutting file can carry and the run can finish with.
// `zero` also lets 0 through for the settings where it means "not set".
struct ConfigRange {
    const char* name;
    // Both bounds are inclusive, and they apply to the value as written in the file, before a unit
    // conversion.
    double low, high;
    bool zero;
};

// A real of a setting of the range, or the configuration refused.
double configBounded(const ConfigRange& range, const std::string& text) {
    const double v = configReal(text);
    // The finite test keeps infinities and NaN out of the run state. With "maxarcangle" (1 to 360,
    // zero allowed), 0 and 1 pass while 0.5 and 361 are refused.
    if (std::isfinite(v) && ((v >= range.low && v <= range.high) || (range.zero && v == 0.0))) return v;
    configRefuse(FormatC("%s \"%s\" is outside %g to %g%s", range.name, text.c_str(), range.low, range.high,
                         range.zero ? " (or 0)" : ""));
}

// A checked format, or the configuration refused naming the directive.
std::string configFormat(const char* directive, char kind, const std::string& fallback) {
    // An absent directive and one with empty Values look the same here, and both take the
    // fallback. The fallback itself is not checked again: it is a literal or a format that has
    // already passed this function.
    const std::string text = DirectiveValue(directive);
    if (text.empty()) return fallback;
    if (!FormatIsSafe(text, kind))
        configRefuse(FormatC("%s \"%s\" is not a single %s conversion of at most %d characters and %d digits", directive,
                             text.c_str(), kind == 'f' ? "real" : "integer", kFormatMaxWidth, kFormatMaxPrecision));
    return text;
}

// The chordal tolerance and the steps bound how many pieces one curve
// gives; the arc angle how many pieces one arc gives (0: arcs unsplit).
const ConfigRange kCurveRanges[] = {
    {"tolerance", 1e-4, 100, false},      {"smallarclength", 0, 1e4, false}, {"largeradius", 0, 1e9, false},
    {"maxarcangle", 1, 360, true},        {"atol", 1e-3, 3.1416, false},     {"ptol", 0, 1, false},
    {"minstep", 0, 1e5, false},           {"maxstep", 1, 1e6, false}};

// Font scales (0: the scale of 1), character sizes and margins: a text
// must have a width and a height for its search to end.
const ConfigRange kFontRanges[] = {{"FontSizeScaleBlock", 1e-3, 1e3, true},
                                   {"FontSizeScaleUser", 1e-3, 1e3, true},
                                   {"FontSizeScaleReference", 1e-3, 1e3, true},
                                   {"FontSizeScaleMarking", 1e-3, 1e3, true},
                                   {"FontSizeScaleBendCenter", 1e-3, 1e3, true},
                                   {"FontSizeScaleXBasis", 1e-3, 1e4, false},
                                   {"FontSizeScaleYBasis", 1e-3, 1e4, false},
                                   {"FontSizeScaleYCharHeight", 0, 1e4, false},
                                   {"MarginToEdges", 0, 1e4, false},
                                   {"MarginToMarkings", 0, 1e4, false},
                                   {"MarginToLabels", 0, 1e4, false}};
// The name is a prefix, not a whole key: the key's last character tells which character the width
// belongs to. It is therefore kept out of the table and matched separately in
// configLoadFontSizeScale.
const ConfigRange kCharWidthRange = {"FontSizeScaleCharWidth_", 0, 1e4, false};

// Null means the setting is unknown. The loaders then skip the Value silently, so a misspelt name
// leaves the setting as it was and does not refuse the configuration.
const ConfigRange* configRange(const ConfigRange* table, std::size_t count, const std::string& name) {
    for (std::size_t k = 0; k < count; ++k)
        if (name == table[k].name) return &table[k];
    return nullptr;
}

// Settings that the directive does not mention keep what the run state already holds, so the
// defaults must be in place before this runs.
void configLoadCurveSimplification() {
    RunState& s = State();
    XML_node_t d = configDirective("CurveSimplification");
    if (!d) return;
    for (XML_node_t v : configValues(d)) {
        const std::string name = XML_ask_attribute(v, "name"), text = XML_ask_text(v);
        // The one setting that is text; it must be taken before the range lookup, which would not
        // find it and would skip it.
        if (name == "algorithm") {
            s.algorithm = text;
            continue;
        }
        const ConfigRange* range = configRange(kCurveRanges, std::size(kCurveRanges), name);
        if (!range) continue;
        const double value = configBounded(*range, text);
        // The angle is checked in degrees and kept in radians: 90 becomes about 1.5708, and 0
        // stays 0, so "arcs unsplit" survives the conversion.
        if (name == "tolerance") s.tolerance = value;
        else if (name == "smallarclength") s.smallArcLength = value;
        else if (name == "largeradius") s.largeRadius = value;
        else if (name == "maxarcangle") s.maxArcAngle = value * 0.01745329251994328;
        else if (name == "atol") s.atol = value;
        else if (name == "ptol") s.ptol = value;
        else if (name == "minstep") s.minStep = value;
        else if (name == "maxstep") s.maxStep = value;
    }
}

void configLoadFontSizeScale() {
    RunState& s = State();
    XML_node_t d = configDirective("FontSizeScale");
    if (!d) return;
    // The position in this list is the index into the run state's fontScale, so the order matters,
    // and the loop bound of 5 below must follow its length.
    const char* const scales[] = {"FontSizeScaleBlock", "FontSizeScaleUser", "FontSizeScaleReference",
                                  "FontSizeScaleMarking", "FontSizeScaleBendCenter"};
    const std::string widthKey = "FontSizeScaleCharWidth_";
    for (XML_node_t v : configValues(d)) {
        const std::string name = XML_ask_attribute(v, "name");
        // Exactly one character must follow the prefix: "FontSizeScaleCharWidth_A" gives the width
        // of 'A'. The bare prefix or a longer ending is not in kFontRanges either, so such a Value
        // is skipped.
        const bool charWidth = name.size() == widthKey.size() + 1 && name.compare(0, widthKey.size(), widthKey) == 0;
        const ConfigRange* range =
            charWidth ? &kCharWidthRange : configRange(kFontRanges, std::size(kFontRanges), name);
        if (!range) continue;
        const double value = configBounded(*range, XML_ask_text(v));
        bool done = false;
        for (int k = 0; k < 5 && !done; ++k)
            if (name == scales[k]) s.fontScale[k] = value, done = true;
        if (done) continue;
        if (name == "FontSizeScaleXBasis") s.xBasis = value;
        else if (name == "FontSizeScaleYBasis") s.yBasis = value;
        else if (name == "FontSizeScaleYCharHeight") s.yCharHeight = value;
        else if (name == "MarginToEdges") s.marginToEdges = value;
        else if (name == "MarginToMarkings") s.marginToMarkings = value;
        else if (name == "MarginToLabels") s.marginToLabels = value;
        else if (charWidth) s.charWidths.emplace_back(name.back(), value);
    }
}

void configLoadTextBlock() {
    RunState& s = State();
    // This runs again after each FillLevel, so the text is rebuilt from the current Values;
    // without the clear it would grow with every level. It comes before the directive test so that
    // a missing directive leaves an empty block. Location and preferences are not cleared and keep
    // their earlier setting.
    s.textBlock.clear();
    XML_node_t d = configDirective("TextBlock");
    if (!d) return;
    for (XML_node_t v : configValues(d)) {
        const std::string name = XML_ask_attribute(v, "name"), text = XML_ask_text(v);
        if (name == "TextBlockLocation") s.textBlockLocation = text;
        else if (name == "TextBlockXLocationPreference") {
            // Another text than "+" or "-" leaves the earlier preference unchanged.
            if (text == "+") s.xPreference = 1;
            else if (text == "-") s.xPreference = -1;
        } else if (name == "TextBlockYLocationPreference") {
            if (text == "+") s.yPreference = 1;
            else if (text == "-") s.yPreference = -1;
        } else {
            // Values under other names, or without one, are joined in document order with nothing
            // between them; spaces or line breaks must be in the Values themselves.
            s.textBlock += text;
        }
    }
}

// Whether the file starts with an XML declaration that names its encoding.
bool configDeclaresEncoding(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[256] = {};
    // At most 255 bytes are read, enough for a declaration at the start. A file that cannot be
    // opened gives an empty text and so false.
    in.read(head, sizeof head - 1);
    const std::string text(head, static_cast<std::size_t>(in.gcount()));
    // A UTF-8 byte order mark may stand before the declaration and is stepped over.
    const std::size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    if (text.compare(start, 5, "<?xml") != 0) return false;
    const std::size_t end = text.find("?>", start);
    // The word must come before the closing "?>", so an "encoding" later in the document does not
    // count. When neither is found, both positions are npos and the comparison is false.
    return text.find("encoding", start) < end;
}

// An object's attribute of the title as text in the configuration's
// formats; false when it has none. A part's attributes are read as their
// texts, logical ones too.
bool configAttributeText(tag_t object, bool isPart, const std::string& title, std::string* text) {
    const RunState& s = State();
    return AttributeText(object, title, s.integerFormat, s.realFormat, isPart, text);
}

// Root children that take fills: Properties and first-group Directives.
std::vector<XML_node_t> configFillable() {
    std::vector<XML_node_t> out;
    const RunState& s = State();
    if (!s.configRoot) return out;
    // Only children of the root are considered, whereas Directives and CopyProperties search the
    // whole document. A Directive or Property nested deeper is therefore still read or copied, but
    // its Values are not filled per level.
    for (XML_node_t c : configChildren(s.configRoot)) {
        if (configIsElement(c, "Property")) out.push_back(c);
        else if (configIsElement(c, "Directive") && !configInSecondGroup(XML_ask_attribute(c, "name")))
            out.push_back(c);
    }
    return out;
}

// The control attributes steer the filling and copying and have no place in the output, so
// CopyProperties removes them from its copies. A new control attribute must be added to this list
// or it will show up in the cutting file.
void configStripControls(XML_node_t element) {
    for (const char* a : {"orvoattribute", "orvodynamic", "destination", "subtype", "found_level"})
        XML_remove_attribute(element, a);
}

}  // namespace

bool AttributeText(tag_t object, const std::string& title, const std::string& integerFormat,
                   const std::string& realFormat, bool logicalAsText, std::string* text) {
    for (const Attr::UserAttribute& a : Attr::GetUserAttributes(object)) {
        // Titles are compared with case, and the first attribute of the title decides. `text` is
        // left untouched when the result is false.
        if (a.title.str() != title) continue;
        switch (a.value.GetType()) {
            case Attr::TYPE_STRING: *text = a.value.GetString().str(); return true;
            case Attr::TYPE_INTEGER: *text = FormatInteger(integerFormat, a.value.GetInteger()); return true;
            case Attr::TYPE_REAL: *text = FormatRealWith(realFormat, a.value.GetReal()); return true;
            // Dates are kept as their day text.
            case Attr::TYPE_DATE: *text = a.value.GetString().str(); return true;
            default:
                if (logicalAsText) {
                    *text = a.value.GetLogical() ? "TRUE" : "FALSE";
                    return true;
                }
                // Without logicalAsText, a type not handled above raises an error instead of
                // counting as "attribute not found".
                ERROR_raisef(kConfigSource, __LINE__, ATTR_ERR_UNEXPECTED_TYPE, "unexpected attribute value type %d",
                             static_cast<int>(a.value.GetType()));
        }
    }
    return false;
}

// Null stands both for an unknown name and for a value not set at present; FillLevel then leaves
// the Value's text alone. The pointer leads into the run state, so use it before that value
// changes.
const std::string* DynamicValue(const std::string& name) {
    const RunState& s = State();
    for (int k = 0; k < DynamicCount; ++k)
        if (name == kDynamicNames[k]) return s.dynamic[k] ? &*s.dynamic[k] : nullptr;
    return nullptr;
}

// The format is later given one number, so it must hold exactly one conversion that fits `kind`;
// literal text and "%%" may surround it. " %.5f" has width 0, precision 5 and one 'f', and passes
// for 'f'. "%d %d" counts two conversions and fails, as does a text with none.
bool FormatIsSafe(const std::string& format, char kind) {
    int conversions = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        ++i;
        if (i < format.size() && format[i] == '%') continue;
        while (i < format.size() && std::strchr("-+ #0", format[i])) ++i;
        // Width and precision are read as numbers of a few digits: a larger
        // one writes no number a cutting machine could read.
        auto number = [&](int limit) {
            long value = 0;
            while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) {
                // Capping at 1000000 keeps a long run of digits from overflowing while the digits
                // are still consumed. An absent number stays 0.
                value = std::min(10L * value + (format[i] - '0'), 1000000L);
                ++i;
            }
            return value <= limit;
        };
        if (!number(kFormatMaxWidth)) return false;
        if (i < format.size() && format[i] == '.') {
            ++i;
            if (!number(kFormatMaxPrecision)) return false;
        }
        // The text ended before a conversion letter, as in "%5" or a lone "%".
        if (i >= format.size()) return false;
        const char c = format[i];
        // A '*' or a length letter such as 'l' lands here and is refused, because either would
        // make the format expect other arguments than the single double or int.
        const bool fits = kind == 'f' ? std::strchr("feEgG", c) != nullptr : (c == 'd' || c == 'i');
        if (!fits) return false;
        ++conversions;
    }
    return conversions == 1;
}

void ParseConfiguration(const std::string& path) {
    RunState& s = State();
    XML_document_t doc = nullptr;
    // Read in the encoding the file declares (UTF-8 without a declaration);
    // a file that declares none and is no UTF-8 was written as Latin-1.
    int code = XML_parse_file(path.c_str(), nullptr, &doc);
    // The second reading is tried only when the file itself names no encoding; a declared one is
    // respected, and its failure is reported below.
    if ((code != 0 || !doc) && !configDeclaresEncoding(path)) {
        // Taken before the second parse, which could replace the last error text with its own.
        const std::string first = XML_ask_last_error_text();
        if (XML_parse_file(path.c_str(), "ISO-8859-1", &doc) == 0 && doc) {
            code = 0;
        } else {
            // Not XML in either reading: the first reading says why.
            Log(FormatC("Can't open configuration file -- error %s -- ", first.c_str()).c_str(), code);
            ERROR_raise(kConfigSource, __LINE__, kMfgOutConfigNotParsed, first.c_str());
        }
    }
    // A failure that gets this far belongs to a file that declares its encoding.
    if (code != 0 || !doc) {
        const std::string reason = XML_ask_last_error_text();
        Log(FormatC("Can't open configuration file -- error %s -- ", reason.c_str()).c_str(), code);
        ERROR_raise(kConfigSource, __LINE__, kMfgOutConfigNotParsed, reason.c_str());
    }
    // Set only after a successful parse, so a refused file leaves the run state's document and
    // root as they were.
    s.config = doc;
    s.configRoot = XML_ask_root(doc);
}

std::vector<XML_node_t> Directives(const char* name) {
    const RunState& s = State();
    std::vector<XML_node_t> out;
    if (!s.configRoot) return out;
    // The name is compared with case, and the result is in document order, on which
    // configDirective relies.
    for (XML_node_t d : XML_find_elements_by_tag_name(XML_ask_document_node(s.config), "Directive"))
        if (XML_ask_attribute(d, "name") == name) out.push_back(d);
    return out;
}

std::string DirectiveValue(const char* name) {
    XML_node_t d = configDirective(name);
    std::string value;
    // The texts of the first directive's Values are joined without a separator: "Part-" and "12"
    // give "Part-12". That lets a name be composed of fixed and filled Values.
    if (d)
        for (XML_node_t v : configValues(d)) value += XML_ask_text(v);
    return value;
}

void LoadDirectives(bool all) {
    RunState& s = State();
    s.xmlFileName = DirectiveValue("XMLFileName");
    s.xmlSubdirectoryName = DirectiveValue("XMLSubdirectoryName");
    s.userElement = DirectiveValue("UserElement");
    configLoadTextBlock();
    s.alternateTextBlock = DirectiveValue("AlternateTextBlock");
    s.markingLineDisplay = DirectiveValue("MarkingLineDisplay");
    s.markingLineLabel = DirectiveValue("MarkingLineLabel");
    s.bendCenterLineLabel = DirectiveValue("BendCenterLineLabel");
    s.alternateBendCenterLineLabel = DirectiveValue("AlternateBendCenterLineLabel");
    // What stands above can change with the level and is read again after each FillLevel. What
    // follows belongs to the second group, whose Values are not filled, so reading it once with
    // `all` is enough.
    if (!all) return;
    // RealFormat and IntegerFormat must be loaded before the character formats, which fall back on
    // them: with RealFormat "%.3f" and no LinearCharFormat, linear texts use "%.3f" too.
    s.realFormat = configFormat("RealFormat", 'f', " %.5f");
    s.integerFormat = configFormat("IntegerFormat", 'd', " %d");
    s.linearCharFormat = configFormat("LinearCharFormat", 'f', s.realFormat);
    s.integerCharFormat = configFormat("IntegerCharFormat", 'd', s.integerFormat);
    s.angularCharFormat = configFormat("AngularCharFormat", 'f', s.realFormat);
    s.xmlUpdate = DirectiveValue("XMLUpdate");
    s.customText = DirectiveValue("CustomText");
    s.textFit = DirectiveValue("Debug").find("textfit") != std::string::npos;
    configLoadCurveSimplification();
    configLoadFontSizeScale();
}

// Values that find nothing at this level keep their text, so what an outer level wrote stays
// visible further in. Where an attribute and a dynamic value are both named, the dynamic one is
// written last and wins.
void FillLevel(const char* level, bool firstIsPart, const std::vector<tag_t>& objects) {
    for (XML_node_t holder : configFillable()) {
        for (XML_node_t v : configValues(holder)) {
            const std::string title = XML_ask_attribute(v, "orvoattribute");
            if (!title.empty()) {
                for (std::size_t i = 0; i < objects.size(); ++i) {
                    std::string text;
                    const bool isPart = i == 0 && firstIsPart;
                    if (isPart) {
                        auto* part = static_cast<PART_part*>(TAG_ask_pointer_of_tag(objects[0]));
                        // A part that is not fully loaded is passed over, and the remaining
                        // objects are still tried.
                        if (!part || !PART_is_fully_loaded(part)) continue;
                    }
                    if (!objects[i] || !configAttributeText(objects[i], isPart, title, &text)) continue;
                    // Every object is tried: the last that has it wins.
                    XML_set_text(v, text.c_str());
                    // Records which level wrote the text, so ResetLevel can clear that level
                    // alone.
                    XML_set_attribute(v, "found_level", level);
                }
            }
            const std::string dynamic = XML_ask_attribute(v, "orvodynamic");
            if (const std::string* value = dynamic.empty() ? nullptr : DynamicValue(dynamic)) {
                XML_set_text(v, value->c_str());
                XML_set_attribute(v, "found_level", level);
            }
        }
    }
    // The run state holds copies of the directive texts; without this reload it would still carry
    // those from before the fill.
    LoadDirectives(false);
}

// Clears the Values this level was the last to write. One that an inner level has since
// overwritten carries the inner level's name and is left for that level's reset; the outer text it
// replaced does not come back. The run state's directive strings are not reloaded here and stay
// until the next LoadDirectives.
void ResetLevel(const char* level) {
    for (XML_node_t holder : configFillable())
        for (XML_node_t v : configValues(holder)) {
            // A Value without a control attribute holds fixed text from the configuration and must
            // survive, whatever its found_level says.
            const bool controlled =
                !XML_ask_attribute(v, "orvoattribute").empty() || !XML_ask_attribute(v, "orvodynamic").empty();
            if (controlled && XML_ask_attribute(v, "found_level") == level) XML_set_text(v, nullptr);
        }
}

// The copies take the Value texts as they are at the moment of the call, so the levels concerned
// must be filled first and not yet reset.
void CopyProperties(XML_node_t element, Destination destination, Subtype subtype) {
    RunState& s = State();
    if (!s.config || !s.out || !element) return;
    for (XML_node_t p : XML_find_elements_by_tag_name(XML_ask_document_node(s.config), "Property")) {
        // A Property without a destination matches none of the names and is not copied.
        if (XML_ask_attribute(p, "destination") != kDestinationNames[destination]) continue;
        const std::string sub = XML_ask_attribute(p, "subtype");
        // An empty subtype fits every subtype; otherwise it must be the same word.
        if (!sub.empty() && sub != kSubtypeNames[subtype]) continue;
        // The control attributes are stripped from the imported copy, not from the configuration's
        // own node, which needs them for the next fill and the next copy.
        XML_node_t copy = XML_import_node(s.out, p);
        configStripControls(copy);
        for (XML_node_t v : configValues(copy)) configStripControls(v);
        XML_append_child(element, copy);
    }
}

// The custom text holds entries of the form "(word,translation)". With "(Part,Teil)", "Part" is
// found at 0, the translation starts at 0 + 4 + 2 = 6, the bracket is at 10, and the four
// characters "Teil" are returned. The first entry for a word wins, and case and spaces must match.
std::string Translate(const std::string& word) {
    const std::string& custom = State().customText;
    const std::size_t at = custom.find("(" + word + ",");
    if (at == std::string::npos) return word;
    const std::size_t from = at + word.size() + 2;
    const std::size_t close = custom.find(')', from);
    // An entry without a closing bracket, or with more than 100 characters before it, is ignored
    // and the word comes back unchanged.
    if (close == std::string::npos || close - from > 100) return word;
    return custom.substr(from, close - from);
}

// The header row takes the names of the directive's Values and a part's row takes their texts.
// Both go through the same Values in the same order, which keeps the columns aligned.
void SpreadsheetLine(bool header) {
    RunState& s = State();
    std::vector<std::string> row;
    if (!header) {
        if (SpreadsheetPartRow(&row)) AppendSpreadsheetRow(row);
        return;
    }
    XML_node_t d = configDirective("SpreadsheetLine");
    if (!d || !s.summary) return;
    int column = 0;
    for (XML_node_t v : configValues(d)) {
        const std::string name = XML_ask_attribute(v, "name");
        row.push_back(name);
        // The width follows the header name alone, with room for one more character: a name of 9
        // characters gives (9 + 1) * 1.2 = 12. Longer part texts do not widen the column.
        Spreadsheet::SetAppendColumnWidth(s.summary, column++, (static_cast<double>(name.size()) + 1.0) * 1.2);
    }
    Spreadsheet::AppendRow(s.summary, row);
}

// The row is emptied even when the result is false. On success it holds copies of the current
// texts, so a later fill or reset does not change a row already taken.
bool SpreadsheetPartRow(std::vector<std::string>* row) {
    row->clear();
    XML_node_t d = configDirective("SpreadsheetLine");
    if (!d || !State().summary) return false;
    for (XML_node_t v : configValues(d)) row->push_back(XML_ask_text(v));
    return true;
}

void AppendSpreadsheetRow(const std::vector<std::string>& row) {
    // Without a summary sheet the row is dropped silently, so callers need no test of their own.
    if (Spreadsheet::AppendSheet* summary = State().summary) Spreadsheet::AppendRow(summary, row);
}

}  // namespace MfgOut
}  // namespace Ship
}  // namespace Vemo
