// The host's XML reader and writer (on libxml2): documents, elements and text
// nodes, parsing a file, finding elements by tag name, walking child nodes and
// writing a document to a file.
//
// Parsing never reaches the network, never loads an external DTD and reads
// no entities: a document that declares an entity, or refers to one it does
// not declare, is refused. Writing goes to a temporary file beside the
// target, which is then renamed over it: a reader sees the old file or the
// whole new one, never a part; what is written is always well-formed.
#pragma once
#include <string>
#include <vector>

// Host codes of the XML service (block 760000..760999).
enum {
    XML_ERR_BASE = 760000,
    XML_ERR_NO_FILE = 760001,   // the file cannot be opened
    XML_ERR_PARSE = 760002,     // the file is not well-formed XML
    XML_ERR_WRITE = 760003,     // the document cannot be written
    XML_ERR_BAD_NAME = 760004,  // not a valid XML name for an element
    XML_ERR_NULL = 760005,      // a null document or node was given
    XML_ERR_BAD_TEXT = 760008   // a text XML cannot hold: bytes that are not UTF-8, a control character
};

// Node types, numbered as the DOM numbers them.
enum XML_node_type_e {
    XML_NODE_OTHER = 0,
    XML_NODE_ELEMENT = 1,
    XML_NODE_TEXT = 3,
    XML_NODE_CDATA = 4,
    XML_NODE_ENTITY_REF = 5,
    XML_NODE_PI = 7,
    XML_NODE_COMMENT = 8,
    XML_NODE_DOCUMENT = 9
};

typedef struct XML_document_s* XML_document_t;
typedef struct XML_node_s* XML_node_t;

// Readies the XML service; later calls do nothing. Every call below readies
// it too, so calling this first is only a statement of intent.
void XML_initialize();

// A new document with encoding `encoding` ("UTF-8" when null) whose root is a
// new element `rootName`. Raises XML_ERR_BAD_NAME for a name that is not an
// XML name. The caller releases it with XML_free_document.
XML_document_t XML_create_document(const char* rootName, const char* encoding);
// Releases a document and all its nodes; null does nothing.
void XML_free_document(XML_document_t doc);
// The document's root element, null when it has none.
XML_node_t XML_ask_root(XML_document_t doc);

// A new element or text node of the document, not yet in the tree: append
// it somewhere (a node never appended is released with its document).
// Raises XML_ERR_BAD_NAME for an element name that is not an XML name,
// XML_ERR_NULL for a null document.
XML_node_t XML_create_element(XML_document_t doc, const char* name);
XML_node_t XML_create_text(XML_document_t doc, const char* text);
// Appends `child` as the last child of `parent` (an element). Raises
// XML_ERR_NULL for a null node.
void XML_append_child(XML_node_t parent, XML_node_t child);

// Sets the attribute of an element (replacing a value it had). Raises
// XML_ERR_BAD_NAME for a name that is not an XML name, XML_ERR_NULL for a
// null node or one that is no element. A null value is "".
void XML_set_attribute(XML_node_t element, const char* name, const char* value);
// The element's attribute value, "" when it has none (or for a null node).
std::string XML_ask_attribute(XML_node_t element, const char* name);
// An element's attributes in document order: their number, and the name of
// the one at `index` ("" past the end or for a node that is no element).
int XML_ask_attribute_count(XML_node_t element);
std::string XML_ask_attribute_name(XML_node_t element, int index);
// Whether the element carries the attribute (an empty value counts).
bool XML_has_attribute(XML_node_t element, const char* name);
// Parses the file at `path` (read in `encoding` when not null, else as the
// file declares: a byte-order mark, an encoding declaration). Only a regular
// file is read: a folder, a FIFO or a device is XML_ERR_NO_FILE at once. 0
// with the document in *doc, or XML_ERR_NO_FILE or XML_ERR_PARSE with *doc
// null; XML_ask_last_error_text() then tells why (naming the file), and
// XML_ask_last_error_errno() the system's reason when the file could not be
// opened (ENOENT for a missing file). A document that declares an entity,
// or refers to one it does not declare, is XML_ERR_PARSE. The file counts as
// read by the commit at work (vemo/output_file.h).
int XML_parse_file(const char* path, const char* encoding, XML_document_t* doc);
int XML_ask_last_error_errno();
// Writes the document to `path` (indented, with its declaration), replacing
// an existing file only once the whole document is written. A path where no
// output may go (vemo/output_file.h: a part file, a read-only file, a folder,
// a journal of the session, a file the commit at work read…) and a file that
// is not an earlier document of the same root element (a configuration, a
// user's notes, defaults, workbook) are XML_ERR_WRITE before anything is
// written; a text XML cannot hold (bytes that are not UTF-8, a control
// character) is XML_ERR_BAD_TEXT. 0, or the code (nothing at `path` changed)
// with the path and the reason in XML_ask_last_error_text(); a write the
// system refuses gives the system's reason ("No space left on device").
int XML_write_document(XML_document_t doc, const char* path);
// Why the last failing parse or write failed.
const char* XML_ask_last_error_text();

// The elements named `name` (case counts) below `node`, in document order;
// `node` itself is not among them.
std::vector<XML_node_t> XML_find_elements_by_tag_name(XML_node_t node, const char* name);

// Walking the tree: the first child and the next sibling (null at the end).
XML_node_t XML_ask_first_child(XML_node_t node);
XML_node_t XML_ask_next_sibling(XML_node_t node);
// The parent node: an element, or the document node above the root; null
// for a document node or null.
XML_node_t XML_ask_parent(XML_node_t node);
// The document node of a document, the node the root element hangs under;
// the elements below it can be found by name as below any node.
XML_node_t XML_ask_document_node(XML_document_t doc);
XML_node_type_e XML_ask_node_type(XML_node_t node);
// The node's name as the DOM gives it: an element's tag name, "#text",
// "#cdata-section", "#comment", "#document", a processing instruction's
// target, an entity reference's entity name.
std::string XML_ask_node_name(XML_node_t node);
// The node's own value as the DOM gives it: the text of a text, CDATA or
// comment node, the data of a processing instruction, "" for the others
// (an element's text is the value of its text children).
std::string XML_ask_node_value(XML_node_t node);
