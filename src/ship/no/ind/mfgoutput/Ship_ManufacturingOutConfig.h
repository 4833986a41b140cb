// The cutting output's configuration: an XML file of `Directive` elements
// (file names, texts, formats, tolerances, fonts, update policy) and
// `Property` templates copied into the output, whose `Value`s are filled
// from attributes and run-time values level by level.
#pragma once
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"
#include "vemo/xml_edit.h"

namespace Vemo {
namespace Ship {
namespace MfgOut {

// Module codes of the configuration.
enum { kMfgOutConfigNotParsed = 3685077, kMfgOutConfigMissing = 3685078 };

enum Destination { DestRoot, DestPart, DestLoop, DestMarking, DestLabel, DestCurve, DestLine, DestArc, DestTextBlock };
enum Subtype {
    SubNone,
    SubInnerLoop,
    SubOuterLoop,
    SubMarkingLine,
    SubReferenceLine,
    SubUser,
    SubNotUser,
    SubLoopsOnly,
    SubMarkingOnly
};

// Parses the file into the run's configuration document; an unparsable
// file is logged and raises 3685077 with the reader's message.
KEELFORM_EXPORT void ParseConfiguration(const std::string& path);
// Reloads the first group of directives; with `all` also the second group
// (formats, tolerances, fonts, update policy, translations, debug). A
// format or a numeric setting outside what a cutting file can carry is
// logged and raises 3685077 naming it.
KEELFORM_EXPORT void LoadDirectives(bool all);
// Every Directive element of the name, at any depth, in document order.
KEELFORM_EXPORT std::vector<XML_node_t> Directives(const char* name);
// The concatenated Value texts of the first directive of the name.
KEELFORM_EXPORT std::string DirectiveValue(const char* name);
// Fills the Values of the root's Property and first-group Directive
// children from the objects' attributes (the first object the part when
// firstIsPart) and the dynamic values; then reloads the first group.
KEELFORM_EXPORT void FillLevel(const char* level, bool firstIsPart, const std::vector<tag_t>& objects);
// Clears what FillLevel(level) filled.
KEELFORM_EXPORT void ResetLevel(const char* level);
// Appends to the element copies of the Property templates of the
// destination whose subtype is empty or the given one.
KEELFORM_EXPORT void CopyProperties(XML_node_t element, Destination destination, Subtype subtype);
// An object's attribute of the title as text: integers through
// `integerFormat`, reals through `realFormat`, texts and dates as they are;
// a logical value as "TRUE" or "FALSE" when `logicalAsText`, else it raises
// the unexpected-type error. False (the text left alone) when the object has
// no attribute of the title.
KEELFORM_EXPORT bool AttributeText(tag_t object, const std::string& title, const std::string& integerFormat,
                                   const std::string& realFormat, bool logicalAsText, std::string* text);
// The current text of the dynamic value of the name (an exact name), or
// null when the name is none of them or the value is not set.
KEELFORM_EXPORT const std::string* DynamicValue(const std::string& name);
// The word, or its CustomText replacement "(word,replacement)".
KEELFORM_EXPORT std::string Translate(const std::string& word);
// Appends the summary sheet's header row (with its column widths) or the
// current part's row.
KEELFORM_EXPORT void SpreadsheetLine(bool header);
// The current part's row of the summary sheet (the Value texts of the
// SpreadsheetLine directive as they stand now); false, and no row, without
// that directive or an open summary.
KEELFORM_EXPORT bool SpreadsheetPartRow(std::vector<std::string>* row);
// Appends a row made by SpreadsheetPartRow to the open summary.
KEELFORM_EXPORT void AppendSpreadsheetRow(const std::vector<std::string>& row);
// The widest field and the most digits a configured print format may ask
// for.
enum { kFormatMaxWidth = 40, kFormatMaxPrecision = 17 };

// Whether a configured print format holds exactly one conversion of the
// kind ('f' reals: f, e, g, E, G; 'd' integers: d, i) with only flags, a
// width of at most kFormatMaxWidth and a precision of at most
// kFormatMaxPrecision, and no other conversion ("%%" is a percent sign).
KEELFORM_EXPORT bool FormatIsSafe(const std::string& format, char kind);

}  // namespace MfgOut
}  // namespace Ship
}  // namespace Vemo
