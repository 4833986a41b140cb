// The cutting output's configuration: parsing, directives, fill and reset
// of Values per level, Property copies, word translation and the summary
// sheet's rows.
#include "ship/no/ind/mfgoutput/Ship_ManufacturingOutConfig.h"

#include <cctype>
#include <cstring>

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

const char* const kDestinationNames[] = {"Root", "Part", "Loop", "Marking", "Label",
                                         "Curve", "Line", "Arc",  "TextBlock"};
const char* const kSubtypeNames[] = {"None",   "InnerLoop", "OuterLoop", "MarkingLine", "ReferenceLine",
                                     "User",   "NotUser",   "LoopsOnly", "MarkingOnly"};
// Directives loaded once per run; their Values are never filled.
const char* const kSecondGroup[] = {"RealFormat",          "IntegerFormat", "LinearCharFormat", "IntegerCharFormat",
                                    "AngularCharFormat",   "CurveSimplification", "XMLUpdate", "FontSizeScale",
                                    "CustomText",          "Debug"};

bool configInSecondGroup(const std::string& name) {
    for (const char* n : kSecondGroup)
        if (name == n) return true;
    return false;
}

bool configIsElement(XML_node_t node, const char* name) {
    return XML_ask_node_type(node) == XML_NODE_ELEMENT && XML_ask_node_name(node) == name;
}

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
    return all.empty() ? nullptr : all.front();
}

double configReal(const std::string& text) {
    char* end = nullptr;
    const double v = StrtodC(text.c_str(), &end);
    // A malformed real reads as 0.
    return end && end != text.c_str() ? v : 0.0;
}

// A checked format, or the default with a log line naming the directive.
std::string configFormat(const char* directive, char kind, const std::string& fallback) {
    const std::string text = DirectiveValue(directive);
    if (text.empty()) return fallback;
    if (FormatIsSafe(text, kind)) return text;
    Log(FormatC("%s \"%s\" is not a single %s conversion; the default is used", directive, text.c_str(),
                kind == 'f' ? "real" : "integer")
            .c_str(),
        0);
    return fallback;
}

void configLoadCurveSimplification() {
    RunState& s = State();
    XML_node_t d = configDirective("CurveSimplification");
    if (!d) return;
    for (XML_node_t v : configValues(d)) {
        const std::string name = XML_ask_attribute(v, "name"), text = XML_ask_text(v);
        if (name == "tolerance") s.tolerance = configReal(text);
        else if (name == "smallarclength") s.smallArcLength = configReal(text);
        else if (name == "largeradius") s.largeRadius = configReal(text);
        else if (name == "maxarcangle") s.maxArcAngle = configReal(text) * 0.01745329251994328;
        else if (name == "atol") s.atol = configReal(text);
        else if (name == "ptol") s.ptol = configReal(text);
        else if (name == "minstep") s.minStep = configReal(text);
        else if (name == "maxstep") s.maxStep = configReal(text);
        else if (name == "algorithm") s.algorithm = text;
    }
}

void configLoadFontSizeScale() {
    RunState& s = State();
    XML_node_t d = configDirective("FontSizeScale");
    if (!d) return;
    const char* const scales[] = {"FontSizeScaleBlock", "FontSizeScaleUser", "FontSizeScaleReference",
                                  "FontSizeScaleMarking", "FontSizeScaleBendCenter"};
    for (XML_node_t v : configValues(d)) {
        const std::string name = XML_ask_attribute(v, "name");
        const double value = configReal(XML_ask_text(v));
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
        else if (name.size() == std::strlen("FontSizeScaleCharWidth_") + 1 &&
                 name.compare(0, name.size() - 1, "FontSizeScaleCharWidth_") == 0)
            s.charWidths.emplace_back(name.back(), value);
    }
}

void configLoadTextBlock() {
    RunState& s = State();
    s.textBlock.clear();
    XML_node_t d = configDirective("TextBlock");
    if (!d) return;
    for (XML_node_t v : configValues(d)) {
        const std::string name = XML_ask_attribute(v, "name"), text = XML_ask_text(v);
        if (name == "TextBlockLocation") s.textBlockLocation = text;
        else if (name == "TextBlockXLocationPreference") {
            if (text == "+") s.xPreference = 1;
            else if (text == "-") s.xPreference = -1;
        } else if (name == "TextBlockYLocationPreference") {
            if (text == "+") s.yPreference = 1;
            else if (text == "-") s.yPreference = -1;
        } else {
            s.textBlock += text;
        }
    }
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
    for (XML_node_t c : configChildren(s.configRoot)) {
        if (configIsElement(c, "Property")) out.push_back(c);
        else if (configIsElement(c, "Directive") && !configInSecondGroup(XML_ask_attribute(c, "name")))
            out.push_back(c);
    }
    return out;
}

void configStripControls(XML_node_t element) {
    for (const char* a : {"orvoattribute", "orvodynamic", "destination", "subtype", "found_level"})
        XML_remove_attribute(element, a);
}

}  // namespace

bool AttributeText(tag_t object, const std::string& title, const std::string& integerFormat,
                   const std::string& realFormat, bool logicalAsText, std::string* text) {
    for (const Attr::UserAttribute& a : Attr::GetUserAttributes(object)) {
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
                ERROR_raisef(kConfigSource, __LINE__, ATTR_ERR_UNEXPECTED_TYPE, "unexpected attribute value type %d",
                             static_cast<int>(a.value.GetType()));
        }
    }
    return false;
}

const std::string* DynamicValue(const std::string& name) {
    const RunState& s = State();
    for (int k = 0; k < DynamicCount; ++k)
        if (name == kDynamicNames[k]) return s.dynamic[k] ? &*s.dynamic[k] : nullptr;
    return nullptr;
}

bool FormatIsSafe(const std::string& format, char kind) {
    int conversions = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        ++i;
        if (i < format.size() && format[i] == '%') continue;
        while (i < format.size() && std::strchr("-+ #0", format[i])) ++i;
        while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) ++i;
        if (i < format.size() && format[i] == '.') {
            ++i;
            while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) ++i;
        }
        if (i >= format.size()) return false;
        const char c = format[i];
        const bool fits = kind == 'f' ? std::strchr("feEgG", c) != nullptr : (c == 'd' || c == 'i');
        if (!fits) return false;
        ++conversions;
    }
    return conversions == 1;
}

void ParseConfiguration(const std::string& path) {
    RunState& s = State();
    XML_document_t doc = nullptr;
    const int code = XML_parse_file(path.c_str(), "utf-8", &doc);
    if (code != 0 || !doc) {
        const std::string reason = XML_ask_last_error_text();
        Log(FormatC("Can't open configuration file -- error %s -- ", reason.c_str()).c_str(), code);
        ERROR_raise(kConfigSource, __LINE__, kMfgOutConfigNotParsed, reason.c_str());
    }
    s.config = doc;
    s.configRoot = XML_ask_root(doc);
}

std::vector<XML_node_t> Directives(const char* name) {
    const RunState& s = State();
    std::vector<XML_node_t> out;
    if (!s.configRoot) return out;
    for (XML_node_t d : XML_find_elements_by_tag_name(XML_ask_document_node(s.config), "Directive"))
        if (XML_ask_attribute(d, "name") == name) out.push_back(d);
    return out;
}

std::string DirectiveValue(const char* name) {
    XML_node_t d = configDirective(name);
    std::string value;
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
    if (!all) return;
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
                        if (!part || !PART_is_fully_loaded(part)) continue;
                    }
                    if (!objects[i] || !configAttributeText(objects[i], isPart, title, &text)) continue;
                    // Every object is tried: the last that has it wins.
                    XML_set_text(v, text.c_str());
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
    LoadDirectives(false);
}

void ResetLevel(const char* level) {
    for (XML_node_t holder : configFillable())
        for (XML_node_t v : configValues(holder)) {
            const bool controlled =
                !XML_ask_attribute(v, "orvoattribute").empty() || !XML_ask_attribute(v, "orvodynamic").empty();
            if (controlled && XML_ask_attribute(v, "found_level") == level) XML_set_text(v, nullptr);
        }
}

void CopyProperties(XML_node_t element, Destination destination, Subtype subtype) {
    RunState& s = State();
    if (!s.config || !s.out || !element) return;
    for (XML_node_t p : XML_find_elements_by_tag_name(XML_ask_document_node(s.config), "Property")) {
        if (XML_ask_attribute(p, "destination") != kDestinationNames[destination]) continue;
        const std::string sub = XML_ask_attribute(p, "subtype");
        if (!sub.empty() && sub != kSubtypeNames[subtype]) continue;
        XML_node_t copy = XML_import_node(s.out, p);
        configStripControls(copy);
        for (XML_node_t v : configValues(copy)) configStripControls(v);
        XML_append_child(element, copy);
    }
}

std::string Translate(const std::string& word) {
    const std::string& custom = State().customText;
    const std::size_t at = custom.find("(" + word + ",");
    if (at == std::string::npos) return word;
    const std::size_t from = at + word.size() + 2;
    const std::size_t close = custom.find(')', from);
    if (close == std::string::npos || close - from > 100) return word;
    return custom.substr(from, close - from);
}

void SpreadsheetLine(bool header) {
    RunState& s = State();
    XML_node_t d = configDirective("SpreadsheetLine");
    if (!d || !s.summary) return;
    std::vector<std::string> row;
    int column = 0;
    for (XML_node_t v : configValues(d)) {
        if (header) {
            const std::string name = XML_ask_attribute(v, "name");
            row.push_back(name);
            Spreadsheet::SetAppendColumnWidth(s.summary, column++, (static_cast<double>(name.size()) + 1.0) * 1.2);
        } else {
            row.push_back(XML_ask_text(v));
        }
    }
    Spreadsheet::AppendRow(s.summary, row);
}

}  // namespace MfgOut
}  // namespace Ship
}  // namespace Vemo
