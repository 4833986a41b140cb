// The frame-table pieces both builds write: records of frames and the
// configuration file's records copied as they are.
#include "ship/no/ind/core/ship_frame_table_xml.h"

#include <strings.h>

#include <cerrno>
#include <vector>

#include "vemo/error.h"

namespace Vemo {
namespace Ship {
namespace FrameTable {

XML_node_t AppendTextElement(XML_document_t doc, XML_node_t parent, const char* name, const std::string& text) {
    XML_node_t element = XML_create_element(doc, name);
    XML_append_child(element, XML_create_text(doc, text.c_str()));
    XML_append_child(parent, element);
    return element;
}

XML_node_t AppendSection(XML_document_t doc, const char* name) {
    XML_node_t section = XML_create_element(doc, name);
    XML_append_child(XML_ask_root(doc), section);
    return section;
}

void AppendFrameRecord(XML_document_t doc, XML_node_t section, const std::string& identifier,
                       const std::string& position, const std::string& name, const std::string* direction) {
    XML_node_t record = XML_create_element(doc, "FRAME_RECORD");
    AppendTextElement(doc, record, "IDENTIFIER", identifier);
    AppendTextElement(doc, record, "ABS_POSITION", position);
    AppendTextElement(doc, record, "FRAME_NAME", name);
    if (direction) AppendTextElement(doc, record, "FRAME_DIRECTION", *direction);
    XML_append_child(section, record);
}

namespace {

// A parsed configuration released however its scope is left.
struct FrameTableConfigDocument {
    XML_document_t doc = nullptr;
    ~FrameTableConfigDocument() { XML_free_document(doc); }
};

}  // namespace

// Each child of a record becomes an element of its name holding its text.
// Text between the children is layout, and comments are no data (their DOM
// name is no element name either): both stay behind. The file is read in
// the encoding it declares. A configuration named but not read would give a
// table without its records that looks whole, so it fails instead.
void CopyConfigurationRecords(XML_document_t doc, const UString& configFile, const char* source) {
    if (configFile.empty()) return;
    FrameTableConfigDocument config;
    if (XML_parse_file(configFile.utf8_str(), nullptr, &config.doc) != 0) {
        bool missing = XML_ask_last_error_errno() == ENOENT;
        ERROR_raisef(source, __LINE__, missing ? 3685078 : 3685077, "%s (%s)",
                     missing ? "The configuration file does not exist." : "The configuration file could not be parsed.",
                     XML_ask_last_error_text());
    }
    XML_node_t configRoot = XML_ask_root(config.doc);
    for (const char* name : {"ANN_RECORD", "TIC_RECORD", "EXT_TIC_RECORD"})
        for (XML_node_t from : XML_find_elements_by_tag_name(configRoot, name)) {
            XML_node_t copy = AppendSection(doc, name);
            for (XML_node_t child = XML_ask_first_child(from); child; child = XML_ask_next_sibling(child)) {
                std::string childName = XML_ask_node_name(child);
                if (!strcasecmp(childName.c_str(), "#text")) continue;
                XML_node_type_e type = XML_ask_node_type(child);
                if (type == XML_NODE_COMMENT) continue;
                std::string text = type == XML_NODE_ELEMENT ? XML_ask_node_value(XML_ask_first_child(child))
                                                            : XML_ask_node_value(child);
                AppendTextElement(doc, copy, childName.c_str(), text);
            }
        }
}

}  // namespace FrameTable
}  // namespace Ship
}  // namespace Vemo
