// What the frame-table writers share: text elements and sections of the
// table, one frame record, and the copy of a configuration file's records.
// Defined with the common helpers (ship_utils_common.cpp), which both builds
// compile.
#pragma once
#include <string>

#include "vemo/ustring.h"
#include "vemo/xml.h"

namespace Vemo {
namespace Ship {
namespace FrameTable {

// An element of the name holding one text, appended to `parent`.
XML_node_t AppendTextElement(XML_document_t doc, XML_node_t parent, const char* name, const std::string& text);
// An empty element of the name appended to the document's root.
XML_node_t AppendSection(XML_document_t doc, const char* name);
// A "FRAME_RECORD" appended to `section`: "IDENTIFIER", "ABS_POSITION",
// "FRAME_NAME" and, when `direction` is given, "FRAME_DIRECTION".
void AppendFrameRecord(XML_document_t doc, XML_node_t section, const std::string& identifier,
                       const std::string& position, const std::string& name, const std::string* direction);
// Copies the "ANN_RECORD", "TIC_RECORD" and "EXT_TIC_RECORD" elements of the
// configuration file, in this order, to the document's root. An empty name
// copies nothing. A missing file raises 3685078, one that cannot be read as
// XML 3685077, at `source`, naming the reason; the document is then as it
// was before the first record.
void CopyConfigurationRecords(XML_document_t doc, const UString& configFile, const char* source);

}  // namespace FrameTable
}  // namespace Ship
}  // namespace Vemo
